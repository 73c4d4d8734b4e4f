#pragma once
// Dialogs for tests: a TDialogs that answers from a script and records what
// was asked. Put one in force with TDialogsOverride.

#include "platform/Dialogs.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orvane::test {

// Answers from a script, in order. Every call is recorded; a call with no
// answer left (or an answer of another kind) is recorded as unexpected and
// answered as a cancel.
class TScriptedDialogs : public TDialogs {
public:
    enum TKind { dkMessage, dkInput, dkFloat, dkInteger, dkMemo, dkFolder, dkOpenPicture, dkRichText, dkOpenFile, dkSaveFile, dkMacroRunning, dkMessageDlg, dkHelp };

    struct TCall {
        TKind Kind;
        std::string Caption;   // the title for the folder and file choosers; the help file
        std::string Text;      // message text or prompt; the file choosers' filter
        uint32_t Flags = 0;
        std::string Value;     // the value shown on entry, as text
    };

    // Answers: a message box result (also for the message dialog); OK with a value; Cancel.
    void AnswerMessage(int result);
    // dkInput, dkMemo, dkFolder, dkOpenPicture, dkRichText (the edited RTF),
    // dkOpenFile, dkSaveFile
    void AnswerText(TKind kind, const std::string& value);
    void AnswerFloat(double value);
    void AnswerInteger(int value);
    void AnswerCancel(TKind kind);
    // The macro-running window: it asks to stop once it has been asked
    // Polls times (Stop pressed then). Shown with no answer left, it asks
    // to stop at once.
    void AnswerStopAfter(int polls);
    // The help viewer: shown (true) or not.
    void AnswerHelp(bool shown);

    const std::vector<TCall>& Calls() const { return calls_; }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> MessageTexts() const;
    int Unexpected() const { return unexpected_; }
    size_t Pending() const { return script_.size(); }

    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    int MessageDlg(const std::string& text, int type, uint32_t buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool InputFloat(const std::string& caption, const std::string& prompt, double& value) override;
    bool InputInteger(const std::string& caption, const std::string& prompt, int& value) override;
    bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text) override;
    std::string BrowseForFolder(const std::string& title) override;
    std::string OpenPicture(const std::string& title, const std::string& initialDir,
                            const std::string& filter = {}) override;
    std::string OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter) override;
    std::string SaveFile(const std::string& title, const std::string& fileName, const std::string& filter) override;
    bool EditRichText(std::string& rtf) override;
    std::unique_ptr<TMacroRunningWindow> ShowMacroRunning() override;
    // Recorded with the file as Caption and the topic as Text.
    bool ShowHelp(const std::string& file, const std::string& topic) override;

private:
    struct TAnswer {
        TKind Kind;
        bool Ok = true;
        int Result = 0;
        double Number = 0;
        std::string Text;
    };
    bool next(TKind kind, TAnswer& answer);
    // Records the call; true when the next answer is of its kind and not a cancel.
    bool accepted(TCall call, TAnswer& answer);

    std::deque<TAnswer> script_;
    std::vector<TCall> calls_;
    int unexpected_ = 0;
};

// Answers every box at once without recording anything (for fuzz targets,
// which run it millions of times): No to a Yes/No question, OK to any other
// message, Cancel to every input and chooser.
class TQuietDialogs : public TDialogs {
public:
    int MessageBox(const std::string&, const std::string&, uint32_t flags) override
    {
        return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool InputFloat(const std::string&, const std::string&, double&) override { return false; }
    bool InputInteger(const std::string&, const std::string&, int&) override { return false; }
    bool InputMemo(const std::string&, const std::string&, std::string&) override { return false; }
    std::string BrowseForFolder(const std::string&) override { return {}; }
    std::string OpenPicture(const std::string&, const std::string&, const std::string&) override { return {}; }
    bool EditRichText(std::string&) override { return false; }
};

} // namespace orvane::test
