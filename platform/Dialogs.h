#pragma once
// Modal dialogs that code below the application shell opens: message boxes,
// the one-line, number and memo input boxes, the folder chooser, the
// open-picture dialog and the rich text editor. They go through one
// replaceable object so that tests (and the shell, with its own forms) can
// put theirs in place: Dialogs() is the one in force, TQtDialogs the default
// on Qt widgets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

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

// The window that lets the user stop a long macro run ("Macro running"
// with Stop): application-modal, shown while the macro goes on. Stop, Esc
// or closing the window ask to stop; the window goes with this object.
class TMacroRunningWindow {
public:
    virtual ~TMacroRunningWindow() = default;
    virtual bool StopRequested() = 0;
};

// The window a dialog opens over: the active window, else the program's
// main window (a shown window of its own with a menu bar or central
// widget), else none.
QWidget* DialogOwner();

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // Text and Caption; Flags a button set (MB_OK ...) with an icon and a
    // default button. Returns the button pressed (IDOK ...); closing the box
    // gives IDCANCEL, or the only button's result.
    virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;
    // One line of text; true on OK, Value unchanged on Cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // A number with up to three decimals; true on OK, Value unchanged on
    // Cancel. An empty entry counts as Cancel; OK is refused while the entry
    // is not a number.
    virtual bool InputFloat(const std::string& caption, const std::string& prompt, double& value) = 0;
    virtual bool InputInteger(const std::string& caption, const std::string& prompt, int& value) = 0;
    // Several lines of text; on OK each line ends with CR LF.
    virtual bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text) = 0;
    // A folder; empty when cancelled.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
    // A picture file to open, starting in InitialDir; empty when cancelled.
    // Filter lists the kinds offered as "Description|patterns" pairs joined
    // by "|" (patterns separated by ";"); empty offers every picture kind.
    virtual std::string OpenPicture(const std::string& title, const std::string& initialDir,
                                    const std::string& filter = {}) = 0;
    // A file to open or to save to, for the few windows that read and write
    // files of their own (the rich text editor). Filter as for
    // OpenPicture; FileName presets the save dialog. Empty when cancelled
    // (the defaults here always cancel). The save dialog asks before
    // replacing an existing file.
    virtual std::string OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter)
    {
        (void)title, (void)initialDir, (void)filter;
        return {};
    }
    virtual std::string SaveFile(const std::string& title, const std::string& fileName, const std::string& filter)
    {
        (void)title, (void)fileName, (void)filter;
        return {};
    }
    // The rich text editor ("Rich Text Editor") on Rtf. True when the
    // editor was shown and closed: its document then replaces Rtf (closing
    // the window keeps the edit). False, Rtf unchanged, when it could not be
    // shown.
    virtual bool EditRichText(std::string& rtf) = 0;
    // Shows the window of a long macro run; null when none can be shown
    // (the run then goes on until it ends).
    virtual std::unique_ptr<TMacroRunningWindow> ShowMacroRunning() { return nullptr; }

    // A window of the program's own (a macro's form) shown modally: events
    // are handled until Finished, asked after each, says so. The window is
    // shown already.
    virtual void RunModal(QWidget* window, const std::function<bool()>& finished);
    // The message dialog of macros: Type 0 warning, 1 error, 2 information,
    // 3 confirmation, 4 custom; Buttons a set of bits (0 Yes, 1 No, 2 OK,
    // 3 Cancel, 4 Abort, 5 Retry, 6 Ignore, 7 All, 8 No to all, 9 Yes to
    // all, 10 Help). Returns the modal result of the button (Yes 6, No 7, OK
    // 1, Cancel 2, Abort 3, Retry 4, Ignore 5, All 8, No to all 9, Yes to
    // all 10); closing gives Cancel. By default the nearest message box.
    virtual int MessageDlg(const std::string& text, int type, uint32_t buttons);
    // The colour chooser on Color (blue, green, red bytes); false when cancelled.
    virtual bool ChooseColor(int32_t& color)
    {
        (void)color;
        return false;
    }
    // The font chooser: Style bits bold 0, italic 1, underline 2, strike-out 3.
    struct TFontChoice {
        std::string Name;
        int32_t Size = 8;
        int32_t Color = 0;
        uint8_t Style = 0;
    };
    virtual bool ChooseFont(TFontChoice& font)
    {
        (void)font;
        return false;
    }
    // The printer set-up dialog on the printer in force.
    virtual void PrinterSetup() {}
    // Opens the help file File in the desktop's viewer for it, at Topic (a
    // keyword, or a context number as text) when the file is a web page,
    // at its start otherwise. False when it cannot be shown: no such
    // readable file, a program rather than a document, or no viewer.
    virtual bool ShowHelp(const std::string& file, const std::string& topic)
    {
        (void)file, (void)topic;
        return false;
    }
    // The print dialog: copies and page range in and out.
    struct TPrintChoice {
        int32_t Copies = 1;
        int32_t FromPage = 0;
        int32_t ToPage = 0;
        int32_t MinPage = 0;
        int32_t MaxPage = 0;
        uint8_t Range = 0; // all pages, selection, page numbers
        bool Collate = false;
        bool PrintToFile = false;
    };
    virtual bool Print(TPrintChoice& choice)
    {
        (void)choice;
        return false;
    }
};

// The dialogs in force (a TQtDialogs unless replaced).
TDialogs& Dialogs();
// Replaces the dialogs in force; returns the ones replaced. Null restores the default.
std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs);

// Shorthands for the dialogs in force. The folder chooser; Path is the
// chosen folder or empty.
void BrowseForFolder(const std::string& title, std::string& path);
bool InputFloat(const std::string& caption, const std::string& prompt, double& value);
bool InputInteger(const std::string& caption, const std::string& prompt, int& value);
bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text);

// Lets pending events through (paints, timers) without waiting for more.
// UserInput false holds keyboard and mouse input back, so a long run does
// not take clicks meant for after it; with the application-modal macro
// window up, input goes to that window alone. Nothing without an application object.
void ProcessPendingEvents(bool userInput);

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
    std::string OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter) override;
    bool ShowHelp(const std::string& file, const std::string& topic) override;
    std::string SaveFile(const std::string& title, const std::string& fileName, const std::string& filter) override;
    bool EditRichText(std::string& rtf) override;
    std::unique_ptr<TMacroRunningWindow> ShowMacroRunning() override;
    int MessageDlg(const std::string& text, int type, uint32_t buttons) override;
    bool ChooseColor(int32_t& color) override;
    bool ChooseFont(TFontChoice& font) override;
    void PrinterSetup() override;
    bool Print(TPrintChoice& choice) override;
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
