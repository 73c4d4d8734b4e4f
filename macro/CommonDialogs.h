/*
 * Declares the objects whose properties a macro fills in before Execute and reads afterwards.
 * TCommonDialog joins component ownership and naming with the event hosting that the find dialogs
 * use to publish OnFind and the like. Saving reuses the open dialog's properties and its Chosen
 * step, and replacing reuses the find window, changed through one virtual question. The find
 * dialog keeps its window between runs, while the others hold no window.
 */
#pragma once
// The common dialogs macros use as objects: open, save, colour, font,
// printer set-up, print (through the replaceable dialogs), and find and
// replace (a modeless window of ours).

#include "macro/Controls.h"

#include <QDialog>
#include <QPointer>

namespace orvane {

class TCommonDialog : public TComponent, public TEventHost {
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    ORVANE_CLASS_NAME(TCommonDialog)
    bool Ctl3D = true;
    int32_t HelpContext = 0;
};

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
    ORVANE_CLASS_NAME(TOpenDialog)
    virtual bool Execute();
    TStringList& Files() noexcept { return files_; }
    TStringList& HistoryList() noexcept { return history_; }
    std::string DefaultExt, FileName, Filter, InitialDir, Title;
    uint8_t FileEditStyle = 0;
    int32_t FilterIndex = 1;

protected:
    // Records an accepted file in both places a macro may look: FileName, and Files() as its sole
    // entry.
    void Chosen(const std::string& file);

private:
    TStringList files_;
    TStringList history_;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    ORVANE_CLASS_NAME(TSaveDialog)
    bool Execute() override;
};

class TColorDialog : public TCommonDialog {
public:
    explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) {}
    ORVANE_CLASS_NAME(TColorDialog)
    bool Execute();
    int32_t Color = 0;
    TStringList& CustomColors() noexcept { return custom_; }

private:
    TStringList custom_;
};

class TFontDialog : public TCommonDialog {
public:
    explicit TFontDialog(TComponent* owner) : TCommonDialog(owner) {}
    ORVANE_CLASS_NAME(TFontDialog)
    bool Execute();
    TFontObject& Font() noexcept { return font_; }
    uint8_t Device = 0;
    // Limits applied to the chosen size after the dialog; 0 leaves that end open.
    int32_t MinFontSize = 0;
    int32_t MaxFontSize = 0;

private:
    TFontObject font_;
};

class TPrinterSetupDialog : public TCommonDialog {
public:
    explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
    ORVANE_CLASS_NAME(TPrinterSetupDialog)
    void Execute();
};

class TPrintDialog : public TCommonDialog {
public:
    explicit TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}
    ORVANE_CLASS_NAME(TPrintDialog)
    bool Execute();
    bool Collate = false, PrintToFile = false;
    int32_t Copies = 1, FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
    uint8_t PrintRange = 0;
};

class TFindDialog : public TCommonDialog {
public:
    explicit TFindDialog(TComponent* owner);
    ~TFindDialog() override;
    ORVANE_CLASS_NAME(TFindDialog)
    // Opens the modeless window (or brings it up); true.
    bool Execute();
    void CloseDialog();
    QDialog* Window() const { return window_; }
    const std::string& FindText() const noexcept { return findText_; }
    void SetFindText(const std::string& text);
    std::string ReplaceText;
    // The position last asked for, not where the user has dragged the window.
    int32_t Left() const noexcept { return left_; }
    int32_t Top() const noexcept { return top_; }
    void SetLeft(int32_t v);
    void SetTop(int32_t v);

protected:
    // Decides, when the window is built, its title and whether it gets the replace row.
    virtual bool Replacing() const { return false; }

private:
    void Build();
    // Not an owning pointer: it becomes null by itself when Qt deletes the dialog, and Execute
    // then builds a new one.
    QPointer<QDialog> window_;
    std::string findText_;
    // -1 means not set, and Execute then leaves the window where it is.
    int32_t left_ = -1, top_ = -1;
};

class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(TComponent* owner) : TFindDialog(owner) { Publish("OnReplace", "TNotifyEvent"); }
    ORVANE_CLASS_NAME(TReplaceDialog)

protected:
    bool Replacing() const override { return true; }
};

} // namespace orvane
