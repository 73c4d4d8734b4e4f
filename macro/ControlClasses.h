#pragma once
// The standard and extra controls, forms, timers and common dialogs, each
// a thin wrapper of one class-library name over its Qt widget.

#include "macro/Controls.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QListWidget;
class QScrollBar;
class QGroupBox;
class QButtonGroup;
class QFrame;
class QStackedWidget;
class QTabWidget;
class QHeaderView;
class QScrollArea;
class QTimer;
class QStandardItemModel;
class QMdiArea;
class QMdiSubWindow;

namespace orvane {

// ---- graphic controls ----------------------------------------------------------------------

class TGraphicControl : public TControl {
public:
    ORVANE_CLASS_NAME(TGraphicControl)

protected:
    TGraphicControl(TComponent* owner, QWidget* widget);
};

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomLabel)
    std::string Text() const override;
    void SetText(const std::string& text) override;
    uint8_t Alignment() const noexcept { return alignment_; }
    void SetAlignment(uint8_t a);
    bool AutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool on);
    bool WordWrap() const;
    void SetWordWrap(bool on);
    bool Transparent = false;
    bool ShowAccelChar = true;
    THandle FocusControl = 0;
    QLabel* Label() const;

private:
    uint8_t alignment_ = 0;
    bool autoSize_ = true;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
    ORVANE_CLASS_NAME(TLabel)
};

// A widget that paints through a function (shapes, paint boxes, images, bevels, panels).
class TPaintedWidget : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> Paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ORVANE_CLASS_NAME(TShape)
    TPenObject& Pen() noexcept { return pen_; }
    TBrushObject& Brush() noexcept { return brush_; }
    uint8_t Shape() const noexcept { return shape_; }
    void SetShape(uint8_t s);
    void StyleChanged() { Invalidate(); }

private:
    void Draw(QPainter& p);
    TPenObject pen_;
    TBrushObject brush_;
    uint8_t shape_ = 0;
};

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    ORVANE_CLASS_NAME(TPaintBox)
    TCanvasObject& Canvas() noexcept { return canvas_; }

private:
    TCanvasObject canvas_;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ORVANE_CLASS_NAME(TImage)
    TPictureObject& Picture() noexcept { return picture_; }
    // An empty picture first gets a white bitmap of the image's size.
    TCanvasObject& Canvas();
    bool AutoSize = false;
    bool Center = false;
    bool Stretch = false;

private:
    TPictureObject picture_;
    TCanvasObject canvas_;
};

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    ORVANE_CLASS_NAME(TBevel)
    uint8_t Shape = 0; // bsBox .. bsRightLine
    uint8_t Style = 0; // bsLowered, bsRaised
    void Changed() { Invalidate(); }
};

// ---- edits ---------------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
public:
    ORVANE_CLASS_NAME(TCustomEdit)
    virtual void Clear() = 0;
    virtual void ClearSelection() = 0;
    virtual void CopyToClipboard() = 0;
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void SelectAll() = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool on) = 0;
    virtual int32_t SelStart() const = 0;
    virtual int32_t SelLength() const = 0;
    virtual void SetSel(int32_t start, int32_t length) = 0;
    virtual std::string SelText() const = 0;
    virtual void SetSelText(const std::string& text) = 0;

protected:
    TCustomEdit(TComponent* owner, QWidget* widget);
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner);
    ORVANE_CLASS_NAME(TEdit)
    QLineEdit* Line() const;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Clear() override;
    void ClearSelection() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void SelectAll() override;
    bool Modified() const override;
    void SetModified(bool on) override;
    int32_t SelStart() const override;
    int32_t SelLength() const override;
    void SetSel(int32_t start, int32_t length) override;
    std::string SelText() const override;
    void SetSelText(const std::string& text) override;

    // The character shown for each one typed; "" when none.
    const std::string& PasswordChar() const noexcept { return passwordChar_; }
    // The first character of Text; '' and #0 remove it.
    void SetPasswordChar(const std::string& text);
    int32_t MaxLength() const;
    void SetMaxLength(int32_t n);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    uint8_t CharCase() const noexcept { return charCase_; }
    void SetCharCase(uint8_t c);
    uint8_t BorderStyle() const;
    void SetBorderStyle(uint8_t s);
    bool AutoSelect = true;
    bool AutoSize = true;
    bool OEMConvert = false;

private:
    std::string passwordChar_;
    uint8_t charCase_ = 0;
};

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomMemo)
    QPlainTextEdit* Edit() const;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Clear() override;
    void ClearSelection() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void SelectAll() override;
    bool Modified() const override;
    void SetModified(bool on) override;
    int32_t SelStart() const override;
    int32_t SelLength() const override;
    void SetSel(int32_t start, int32_t length) override;
    std::string SelText() const override;
    void SetSelText(const std::string& text) override;

    TControlStrings& Lines() noexcept { return lines_; }
    uint8_t Alignment = 0;
    uint8_t ScrollBars() const noexcept { return scrollBars_; }
    void SetScrollBars(uint8_t s);
    bool WantReturns = true;
    bool WantTabs() const;
    void SetWantTabs(bool on);
    bool WordWrap() const;
    void SetWordWrap(bool on);

private:
    TControlStrings lines_;
    uint8_t scrollBars_ = 0;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    ORVANE_CLASS_NAME(TMemo)
};

// ---- lists ---------------------------------------------------------------------------------

class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomComboBox)
    QComboBox* Combo() const;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    TControlStrings& Items() noexcept { return items_; }
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);
    bool DroppedDown() const noexcept { return dropped_; }
    void SetDroppedDown(bool on);
    void SelectAll();
    int32_t SelStart() const;
    int32_t SelLength() const;
    void SetSel(int32_t start, int32_t length);
    std::string SelText() const;
    void SetSelText(const std::string& text);
    uint8_t Style() const noexcept { return style_; }
    void SetStyle(uint8_t s);
    int32_t ItemHeight = 16;
    int32_t MaxLength() const;
    void SetMaxLength(int32_t n);
    bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool on);

private:
    void Reload();
    TControlStrings items_;
    bool dropped_ = false;
    uint8_t style_ = 0;
    bool sorted_ = false;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    ORVANE_CLASS_NAME(TComboBox)
};

class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomListBox)
    QListWidget* List() const;
    TControlStrings& Items() noexcept { return items_; }
    void Clear() { items_.Clear(); }
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);
    int32_t TopIndex() const;
    void SetTopIndex(int32_t index);
    int32_t Columns = 0;
    bool ExtendedSelect = true;
    bool IntegralHeight = false;
    int32_t ItemHeight = 13;
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool on);
    uint8_t Style = 0;
    int32_t TabWidth = 0;

private:
    void Reload();
    TControlStrings items_;
    bool sorted_ = false;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    ORVANE_CLASS_NAME(TListBox)
};

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);
    ORVANE_CLASS_NAME(TScrollBar)
    QScrollBar* Bar() const;
    uint8_t Kind() const;
    void SetKind(uint8_t kind);
    uint16_t LargeChange() const;
    void SetLargeChange(int32_t v);
    uint16_t SmallChange() const;
    void SetSmallChange(int32_t v);
    int32_t Min() const;
    void SetMin(int32_t v);
    int32_t Max() const;
    void SetMax(int32_t v);
    int32_t Position() const;
    void SetPosition(int32_t v);
};

// ---- buttons -------------------------------------------------------------------------------

class TButtonControl : public TWinControl {
public:
    ORVANE_CLASS_NAME(TButtonControl)
    std::string Text() const override;
    void SetText(const std::string& text) override;

protected:
    TButtonControl(TComponent* owner, QWidget* widget);
    bool ClickOnRelease() const override { return false; }
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
    ORVANE_CLASS_NAME(TButton)
    QPushButton* Button() const;
    // As the user's click: the click event, then the modal result.
    void Click();
    bool Cancel = false;
    bool Default() const;
    void SetDefault(bool on);
    int32_t ModalResult = 0;
};

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomCheckBox)
    QCheckBox* Box() const;
    bool Checked() const;
    void SetChecked(bool on);
    uint8_t State() const;
    void SetState(uint8_t state);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool on);
    uint8_t Alignment() const;
    void SetAlignment(uint8_t a);
};

class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
    ORVANE_CLASS_NAME(TCheckBox)
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);
    ORVANE_CLASS_NAME(TRadioButton)
    bool Checked() const;
    void SetChecked(bool on);
    uint8_t Alignment() const;
    void SetAlignment(uint8_t a);
};

// ---- containers ----------------------------------------------------------------------------

class TCustomControl : public TWinControl {
public:
    ORVANE_CLASS_NAME(TCustomControl)

protected:
    using TWinControl::TWinControl;
};

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomPanel)
    void SetText(const std::string& text) override;
    uint8_t Alignment = 2; // centred
    uint8_t BevelInner = 0;
    uint8_t BevelOuter = 2; // raised
    uint32_t BevelWidth = 1;
    uint32_t BorderWidth = 0;
    uint8_t BorderStyle = 0;
    bool Locked = false;
    void Changed() { Invalidate(); }

private:
    void Draw(QPainter& p);
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    ORVANE_CLASS_NAME(TPanel)
};

class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* owner);
    ORVANE_CLASS_NAME(TCustomGroupBox)
    QGroupBox* Box() const;
    std::string Text() const override;
    void SetText(const std::string& text) override;
};

class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
    ORVANE_CLASS_NAME(TGroupBox)
};

class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    ORVANE_CLASS_NAME(TCustomRadioGroup)
    TControlStrings& Items() noexcept { return items_; }
    int32_t ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int32_t index);
    int32_t Columns() const noexcept { return columns_; }
    void SetColumns(int32_t n);

private:
    void Rebuild();
    void Arrange();
    TControlStrings items_;
    std::unique_ptr<QButtonGroup> group_;
    std::vector<QRadioButton*> buttons_;
    int32_t itemIndex_ = -1;
    int32_t columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    using TCustomRadioGroup::TCustomRadioGroup;
    ORVANE_CLASS_NAME(TRadioGroup)
};

class TPage : public TCustomControl {
public:
    explicit TPage(TComponent* owner);
    ORVANE_CLASS_NAME(TPage)
};

class TNotebook : public TCustomControl {
public:
    explicit TNotebook(TComponent* owner);
    ORVANE_CLASS_NAME(TNotebook)
    QStackedWidget* Stack() const;
    QWidget* Container() const override;
    TControlStrings& Pages() noexcept { return pages_; }
    std::string ActivePage() const;
    void SetActivePage(const std::string& name);
    int32_t PageIndex() const;
    void SetPageIndex(int32_t index);

private:
    void Rebuild();
    TControlStrings pages_;
};

class THeader : public TCustomControl {
public:
    explicit THeader(TComponent* owner);
    ~THeader() override;
    ORVANE_CLASS_NAME(THeader)
    TControlStrings& Sections() noexcept { return sections_; }
    bool AllowResize() const;
    void SetAllowResize(bool on);
    uint8_t BorderStyle = 1;

private:
    void Rebuild();
    TControlStrings sections_;
    std::unique_ptr<QStandardItemModel> model_;
    QHeaderView* header_ = nullptr;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ORVANE_CLASS_NAME(TPageControl)
    QTabWidget* Tabs() const;
};

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ORVANE_CLASS_NAME(TTabSheet)
    void SetParent(TWinControl* parent) override;
    void SetText(const std::string& text) override;
};

// ---- forms ---------------------------------------------------------------------------------

class TScrollingWinControl : public TWinControl {
public:
    ORVANE_CLASS_NAME(TScrollingWinControl)

protected:
    using TWinControl::TWinControl;
};

class TCustomForm;

// The top-level window of a form: closing it asks the form.
class TFormWidget : public QWidget {
public:
    TCustomForm* Form = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    // A form over one of the program's own windows: it does not own it.
    struct TProgramWindow {
        QWidget* Window;
    };
    explicit TCustomForm(TProgramWindow window);
    ~TCustomForm() override;
    ORVANE_CLASS_NAME(TCustomForm)
    bool IsForm() const override { return true; }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void SetClientWidth(int32_t v) override;
    void SetClientHeight(int32_t v) override;
    void SetVisible(bool visible) override;

    // Asks the form to close: its close query, then its close event with
    // the close action (caHide; a modal form ends with mrCancel).
    void Close();
    bool CloseQuery();
    // Frees the form once the events already queued are handled.
    void Release();
    // "Cannot make a visible window modal" when shown already.
    int32_t ShowModal();
    int32_t ModalResult() const noexcept { return modalResult_; }
    void SetModalResult(int32_t result);
    bool Modal() const noexcept { return modal_; }
    bool Active() const;
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    // Prints an image of the form on the printer in force.
    void Print();
    uint8_t FormStyle() const noexcept { return formStyle_; }
    // fsMDIForm makes the form a frame whose client area holds child
    // windows; fsMDIChild puts the form into a frame: its owner when that
    // is one, else the frame opened last ("Cannot create form. No MDI
    // forms are currently active" when there is none). A frame that goes
    // lets its children go back to windows of their own.
    void SetFormStyle(uint8_t style);
    // The frame's children: how many, the active one, and arranging them.
    // On a form that is no frame they find nothing and do nothing.
    int32_t MDIChildCount() const;
    TCustomForm* ActiveMDIChild() const;
    void Cascade();
    void Tile();
    // Lines the minimized children up along the bottom of the frame.
    void ArrangeIcons();
    void Next();
    void Previous();
    uint8_t BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(uint8_t style);
    uint8_t Position = 0;
    bool KeyPreview = false;
    THandle Menu = 0;
    int32_t PixelsPerInch = 96;
    bool ProgramWindow() const noexcept { return programWindow_; }

private:
    int32_t modalResult_ = 0;
    bool modal_ = false;
    bool closing_ = false;
    bool programWindow_ = false;
    uint8_t formStyle_ = 0;
    uint8_t borderStyle_ = 2;
    // As a frame, the area of its children; as a child, its window there.
    QPointer<QMdiArea> mdiArea_;
    QPointer<QMdiSubWindow> mdiWindow_;
    void EnterFrame();
    void LeaveFrame();
    void CloseFrame();
    std::vector<TCustomForm*> MDIChildren() const;
    friend class TFormWidget;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    ORVANE_CLASS_NAME(TForm)
};

class TMacroScrollBox : public TScrollingWinControl {
public:
    explicit TMacroScrollBox(TComponent* owner);
    std::string ClassName() const override { return "TScrollBox"; }
    QScrollArea* Area() const;
    QWidget* Container() const override;
};

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* owner) : TComponent(owner) {}
    ORVANE_CLASS_NAME(TDataModule)
};

// ---- components ----------------------------------------------------------------------------

class TTimer : public TComponent, public TEventHost {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    ORVANE_CLASS_NAME(TTimer)
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool on);
    uint32_t Interval() const noexcept { return interval_; }
    void SetInterval(uint32_t ms);
    // Starts or stops the timer after a change of its handler.
    void Restart();

private:
    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};

// The forms open now: every live form of ours, then a form for each other
// top-level window of the program (unowned, not freed with the list).
std::vector<TCustomForm*> ScreenForms();
// Registers every control class with its ancestors (once); the concrete
// ones with a factory, so that form files can name them.
void RegisterControlClasses();
// The form that shows Control, nullptr when none.
TCustomForm* FormOf(TControl* control);

} // namespace orvane
