#pragma once
// Modal dialogs that code below the application shell opens: message boxes,
// the one-line, number and memo input boxes, the folder chooser, the
// open-picture dialog and the rich text editor. They go through one replaceable object so that tests
// (and the shell, with its own forms) can put theirs in place: Dialogs() is
// the one in force, TQtDialogs the default on Qt widgets, TScriptedDialogs a
// fake that answers from a script and records what was asked.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Message box buttons, icon and default-button flags, and results.
enum : uint32_t {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // Text and Caption; Flags a button set (MB_OK ...) with an icon and a
    // default button. Returns the button pressed (IDOK ...); closing the box
    // gives IDCANCEL, or the only button's result.
    virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;
    // One line of text; true on OK, Value unchanged on Cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // A number with up to three decimals; true on OK, Value unchanged on Cancel.
    virtual bool InputFloat(const std::string& caption, const std::string& prompt, double& value) = 0;
    virtual bool InputInteger(const std::string& caption, const std::string& prompt, int& value) = 0;
    // Several lines of text.
    virtual bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text) = 0;
    // A folder; empty when cancelled.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    // A picture file to open, starting in InitialDir; empty when cancelled.
    // Filter lists the kinds offered as "Description|patterns" pairs joined
    // by "|" (patterns separated by ";"); empty offers every picture kind.
    virtual std::string OpenPicture(const std::string& title, const std::string& initialDir,
                                    const std::string& filter = {}) = 0;
    // The rich text editor ("Rich Text Editor") on Rtf. True when the
    // editor was shown and closed: its document then replaces Rtf (closing
    // the window keeps the edit). False, Rtf unchanged, when it could not be
    // shown.
    virtual bool EditRichText(std::string& rtf) = 0;
};

// The dialogs in force (a TQtDialogs unless replaced).
TDialogs& Dialogs();
// Replaces the dialogs in force; returns the ones replaced. Null restores the default.
std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs);

class TQtDialogs : public TDialogs {
public:
    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool InputFloat(const std::string& caption, const std::string& prompt, double& value) override;
    bool InputInteger(const std::string& caption, const std::string& prompt, int& value) override;
    bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text) override;
    std::string BrowseForFolder(const std::string& title) override;
    std::string OpenPicture(const std::string& title, const std::string& initialDir,
                            const std::string& filter = {}) override;
    bool EditRichText(std::string& rtf) override;
};

// Answers from a script, in order. Every call is recorded; a call with no
// answer left (or an answer of another kind) is recorded as unexpected and
// answered as a cancel.
class TScriptedDialogs : public TDialogs {
public:
    enum TKind { dkMessage, dkInput, dkFloat, dkInteger, dkMemo, dkFolder, dkOpenPicture, dkRichText };

    struct TCall {
        TKind Kind;
        std::string Caption;   // the title for the folder and picture choosers
        std::string Text;      // message text or prompt; the picture chooser's filter
        uint32_t Flags = 0;
        std::string Value;     // the value shown on entry, as text
    };

    // Answers: a message box result; OK with a value; Cancel.
    void AnswerMessage(int result);
    // dkInput, dkMemo, dkFolder, dkOpenPicture, dkRichText (the edited RTF)
    void AnswerText(TKind kind, const std::string& value);
    void AnswerFloat(double value);
    void AnswerInteger(int value);
    void AnswerCancel(TKind kind);

    const std::vector<TCall>& Calls() const { return calls_; }
    int Unexpected() const { return unexpected_; }
    size_t Pending() const { return script_.size(); }

    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool InputFloat(const std::string& caption, const std::string& prompt, double& value) override;
    bool InputInteger(const std::string& caption, const std::string& prompt, int& value) override;
    bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text) override;
    std::string BrowseForFolder(const std::string& title) override;
    std::string OpenPicture(const std::string& title, const std::string& initialDir,
                            const std::string& filter = {}) override;
    bool EditRichText(std::string& rtf) override;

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

// Puts a dialog object in force for the life of this guard.
class TDialogsOverride {
public:
    explicit TDialogsOverride(std::unique_ptr<TDialogs> dialogs)
        : previous_(SetDialogs(std::move(dialogs))) {}
    ~TDialogsOverride() { SetDialogs(std::move(previous_)); }
    TDialogsOverride(const TDialogsOverride&) = delete;
    TDialogsOverride& operator=(const TDialogsOverride&) = delete;

private:
    std::unique_ptr<TDialogs> previous_;
};

} // namespace orvane
