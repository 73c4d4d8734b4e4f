/*
 * Stands in for the user in dialog tests: a test queues answers first, then the code it drives
 * calls the dialogs, and each call is logged and takes an answer from the front of the queue.
 * Answers are matched by kind as well as by order, so the script must follow the order in which
 * the dialogs come up. Callers' values are overwritten only after an accepted answer. At the end,
 * a test can check that no call was unexpected and no answer is still pending.
 */
#include "tests/support/ScriptedDialogs.h"

namespace orvane::test {

void TScriptedDialogs::AnswerMessage(int result)
{
    script_.push_back({dkMessage, true, result, 0, {}});
}

void TScriptedDialogs::AnswerText(TKind kind, const std::string& value)
{
    script_.push_back({kind, true, 0, 0, value});
}

void TScriptedDialogs::AnswerFloat(double value)
{
    script_.push_back({dkFloat, true, 0, value, {}});
}

void TScriptedDialogs::AnswerInteger(int value)
{
    script_.push_back({dkInteger, true, value, 0, {}});
}

void TScriptedDialogs::AnswerCancel(TKind kind)
{
    // IDCANCEL matters for dkMessage, because the message functions return Result and do not look
    // at Ok.
    script_.push_back({kind, false, IDCANCEL, 0, {}});
}

void TScriptedDialogs::AnswerHelp(bool shown)
{
    // With shown false the answer still matches the call, so ShowHelp returns false without
    // counting as unexpected.
    script_.push_back({dkHelp, shown, 0, 0, {}});
}

bool TScriptedDialogs::ShowHelp(const std::string& file, const std::string& topic)
{
    TAnswer a;
    return accepted({dkHelp, file, topic, 0, {}}, a);
}

void TScriptedDialogs::AnswerStopAfter(int polls)
{
    script_.push_back({dkMacroRunning, true, polls, 0, {}});
}

std::unique_ptr<TMacroRunningWindow> TScriptedDialogs::ShowMacroRunning()
{
    class TWindow : public TMacroRunningWindow {
    public:
        explicit TWindow(int polls) : polls_(polls) {}
        // With 2 polls the counter reads 2, 1, 0 on successive calls, so the first two return
        // false and the third returns true.
        bool StopRequested() override { return polls_-- <= 0; }

    private:
        int polls_;
    };
    calls_.push_back({dkMacroRunning, "Macro running", {}, 0, {}});
    TAnswer a;
    if (!next(dkMacroRunning, a))
        return std::make_unique<TWindow>(0);
    return std::make_unique<TWindow>(a.Result);
}

bool TScriptedDialogs::next(TKind kind, TAnswer& answer)
{
    // A mismatched answer stays at the front and blocks those behind it until a call of its kind
    // arrives. One missing dialog can therefore make several later calls unexpected.
    if (script_.empty() || script_.front().Kind != kind) {
        ++unexpected_;
        return false;
    }
    answer = script_.front();
    script_.pop_front();
    return true;
}

bool TScriptedDialogs::accepted(TCall call, TAnswer& answer)
{
    const TKind kind = call.Kind;
    // Recorded before the script is consulted, so cancelled and unexpected calls appear in the log
    // too.
    calls_.push_back(std::move(call));
    return next(kind, answer) && answer.Ok;
}

std::vector<std::string> TScriptedDialogs::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const TCall& call : calls_)
        if (call.Kind == dkMessage)
            texts.push_back(call.Text);
    return texts;
}

int TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    calls_.push_back({dkMessage, caption, text, flags, {}});
    TAnswer a;
    // With no matching answer, a box that has only an OK button gives IDOK, since it has nothing
    // to cancel; other button sets give IDCANCEL.
    if (!next(dkMessage, a))
        return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    return a.Result;
}

int TScriptedDialogs::MessageDlg(const std::string& text, int type, uint32_t buttons)
{
    // Flags: the button bits; Value: the dialog type.
    calls_.push_back({dkMessageDlg, {}, text, buttons, std::to_string(type)});
    TAnswer a;
    // Logged as dkMessageDlg but answered by dkMessage entries, so script it with AnswerMessage or
    // AnswerCancel(dkMessage). MessageTexts leaves these calls out.
    if (!next(dkMessage, a))
        return IDCANCEL;
    return a.Result;
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    TAnswer a;
    if (!accepted({dkInput, caption, prompt, 0, value}, a))
        return false;
    value = a.Text;
    return true;
}

bool TScriptedDialogs::InputFloat(const std::string& caption, const std::string& prompt, double& value)
{
    char shown[64];
    // The log holds the entry value with three decimals, so 2.5 is recorded as 2.500; the answer
    // itself is passed back unrounded.
    std::snprintf(shown, sizeof shown, "%.3f", value);
    TAnswer a;
    if (!accepted({dkFloat, caption, prompt, 0, shown}, a))
        return false;
    value = a.Number;
    return true;
}

bool TScriptedDialogs::InputInteger(const std::string& caption, const std::string& prompt, int& value)
{
    TAnswer a;
    if (!accepted({dkInteger, caption, prompt, 0, std::to_string(value)}, a))
        return false;
    value = a.Result;
    return true;
}

bool TScriptedDialogs::InputMemo(const std::string& caption, const std::string& prompt, std::string& text)
{
    TAnswer a;
    if (!accepted({dkMemo, caption, prompt, 0, text}, a))
        return false;
    text = a.Text;
    return true;
}

std::string TScriptedDialogs::BrowseForFolder(const std::string& title)
{
    TAnswer a;
    // An empty string means cancelled, so a scripted empty folder looks the same to the caller.
    if (!accepted({dkFolder, title, {}, 0, {}}, a))
        return {};
    return a.Text;
}

std::string TScriptedDialogs::OpenPicture(const std::string& title, const std::string& initialDir,
                                          const std::string& filter)
{
    TAnswer a;
    if (!accepted({dkOpenPicture, title, filter, 0, initialDir}, a))
        return {};
    return a.Text;
}

std::string TScriptedDialogs::OpenFile(const std::string& title, const std::string& initialDir,
                                       const std::string& filter)
{
    TAnswer a;
    if (!accepted({dkOpenFile, title, filter, 0, initialDir}, a))
        return {};
    return a.Text;
}

std::string TScriptedDialogs::SaveFile(const std::string& title, const std::string& fileName,
                                       const std::string& filter)
{
    TAnswer a;
    if (!accepted({dkSaveFile, title, filter, 0, fileName}, a))
        return {};
    return a.Text;
}

bool TScriptedDialogs::EditRichText(std::string& rtf)
{
    TAnswer a;
    if (!accepted({dkRichText, {}, {}, 0, rtf}, a))
        return false;
    rtf = a.Text;
    return true;
}

} // namespace orvane::test
