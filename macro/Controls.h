#pragma once
// The controls macros and script forms build windows from: thin objects of
// the class library's names, each a component holding its Qt widget. A
// control has a parent (the windowed control that shows it), an alignment
// its parent lays out, a font, colour, cursor and hint; a windowed control
// frees the controls it shows. Controls publish events (click, change,
// key, mouse, focus, form events) as slots that a script form's bridge or
// native code fills; firing one never lets an exception out.

#include "macro/Components.h"
#include "macro/ScriptValue.h"
#include "macro/StringList.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class QObject;
class QImage;

namespace orvane {

#define ORVANE_CLASS_NAME(N) \
    std::string ClassName() const override { return #N; }

// ---- events -------------------------------------------------------------------------------

// The event's arguments after Sender, in the order of its event type; the
// handler writes back into them.
using TEventArgs = std::vector<ScriptValue>;
using TEventHandler = std::function<void(TComponent* sender, TEventArgs& args)>;

struct TEventSlot {
    std::string Type;      // the event type's name, as the event-type table knows it
    int32_t Holder = 0;    // a form file's method-name position, until hooked
    TEventHandler Handler; // what runs; empty when unassigned
};

// What publishes events: their slots in order of publication.
class TEventHost {
public:
    virtual ~TEventHost() = default;
    // The slot of a published event (without regard to case), nullptr when none.
    TEventSlot* Event(const std::string& name);
    std::vector<std::pair<std::string, TEventSlot>>& Events() noexcept { return events_; }
    // Runs the handler of Name with Sender; false when none is assigned.
    bool Fire(const std::string& name, TComponent* sender, TEventArgs& args);
    bool Fire(const std::string& name, TComponent* sender);

protected:
    void Publish(const std::string& name, const std::string& type);

private:
    std::vector<std::pair<std::string, TEventSlot>> events_;
};

// ---- member-less graphic objects -----------------------------------------------------------

// Fonts, pens, brushes and pictures: values a control owns; setters copy
// into them, and a change tells the control.
class TGraphicsObject : public TPersistent {
public:
    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
};

class TFontObject : public TGraphicsObject {
public:
    std::string ClassName() const override { return "TFont"; }
    void Assign(const TPersistent* source) override;
    std::string Name = "DejaVu Sans";
    int32_t Size = 8;     // points
    int32_t Color = 0;    // blue, green, red bytes
    uint8_t Style = 0;    // bits: bold 0, italic 1, underline 2, strike-out 3
    void SetName(const std::string& v) { Name = v, Changed(); }
    void SetSize(int32_t v) { Size = v, Changed(); }
    void SetColor(int32_t v) { Color = v, Changed(); }
    void SetStyle(uint8_t v) { Style = v, Changed(); }
    // Height in pixels: negative for the character height (size at 96 per inch).
    void SetHeight(int32_t h);
};

class TPenObject : public TGraphicsObject {
public:
    std::string ClassName() const override { return "TPen"; }
    void Assign(const TPersistent* source) override;
    int32_t Color = 0;
    int32_t Width = 1;
    uint8_t Style = 0; // psSolid ... psClear (5)
    void Set(int32_t color, int32_t width, uint8_t style) { Color = color, Width = width, Style = style, Changed(); }
};

class TBrushObject : public TGraphicsObject {
public:
    std::string ClassName() const override { return "TBrush"; }
    void Assign(const TPersistent* source) override;
    int32_t Color = 0xFFFFFF;
    uint8_t Style = 0; // bsSolid 0, bsClear 1
    void Set(int32_t color, uint8_t style) { Color = color, Style = style, Changed(); }
};

class TPictureObject : public TGraphicsObject {
public:
    TPictureObject();
    ~TPictureObject() override;
    std::string ClassName() const override { return "TPicture"; }
    void Assign(const TPersistent* source) override;
    QImage& Image() noexcept { return *image_; }
    void SetImage(const QImage& image);

private:
    std::unique_ptr<QImage> image_;
};

// A drawing surface handed to macros (a paint box's or an image's); the
// surface's owner draws through it.
class TCanvasObject : public TPersistent {
public:
    std::string ClassName() const override { return "TCanvas"; }
    std::function<QImage*()> Surface;
};

// A colour value (blue, green, red bytes) as Qt's; system colours
// (0x80000000 and up) and other values beyond 24 bits have none: false.
bool ColorToRgb(int32_t color, uint32_t& rgb);

// ---- controls -----------------------------------------------------------------------------

// The widget new controls make their widgets in: the container a form file
// is filling (so they need not move there afterwards), nullptr otherwise (a
// hidden window of their own until they get a parent).
QWidget* NewWidgetParent();
class TNewWidgetParent {
public:
    explicit TNewWidgetParent(QWidget* parent);
    ~TNewWidgetParent();
    TNewWidgetParent(const TNewWidgetParent&) = delete;
    TNewWidgetParent& operator=(const TNewWidgetParent&) = delete;

private:
    QWidget* previous_;
};

class TControl;
// The control whose widget is Widget or holds it (the nearest one up),
// nullptr when none.
TControl* ControlOfWidget(const QWidget* widget);

class TWinControl;
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent, public TEventHost {
public:
    ~TControl() override;
    ORVANE_CLASS_NAME(TControl)

    QWidget* Widget() const noexcept { return widget_; }
    bool HasParent() const override { return parent_ != nullptr; }
    TComponent* GetParentComponent() const override;
    TWinControl* Parent() const noexcept { return parent_; }
    // Nil detaches the control; "A control cannot be its own parent" and
    // "Control %s has no parent window" for parents that cannot show it.
    virtual void SetParent(TWinControl* parent);
    virtual bool IsWindowed() const { return false; }

    virtual std::string Text() const { return text_; }
    virtual void SetText(const std::string& text) { text_ = text; }

    int32_t Left() const;
    int32_t Top() const;
    int32_t Width() const;
    int32_t Height() const;
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
    virtual int32_t ClientWidth() const { return Width(); }
    virtual int32_t ClientHeight() const { return Height(); }
    virtual void SetClientWidth(int32_t v) { SetWidth(v); }
    virtual void SetClientHeight(int32_t v) { SetHeight(v); }

    bool Visible() const noexcept { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const;
    void SetEnabled(bool enabled);

    TAlign Align() const noexcept { return align_; }
    void SetAlign(TAlign align);
    int16_t Cursor() const noexcept { return cursor_; }
    void SetCursor(int16_t cursor);
    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const noexcept { return showHint_; }
    void SetShowHint(bool show);
    bool ParentShowHint = true;

    int32_t Color() const noexcept { return color_; }
    virtual void SetColor(int32_t color);
    bool ParentColor = false;
    bool ParentFont = true;
    TFontObject& Font() noexcept { return *font_; }
    int16_t DragCursor = -12;
    uint8_t DragMode = 0; // dmManual 0, dmAutomatic 1: a left press starts dragging the control
    // Drag and drop between controls: starts dragging this control at once
    // (Immediate) or once the mouse has moved the system's drag distance
    // with the left button held. The drag follows the mouse over the
    // program's forms, asks each control it passes (OnDragOver) whether it
    // accepts, drops on the last one that did (OnDragDrop) and ends with
    // this control's OnEndDrag; Esc cancels.
    void BeginDrag(bool immediate);
    bool Dragging() const;
    // Ends the drag of this control: drops where the mouse is when Drop
    // and the control there accepts, cancels otherwise.
    void EndDrag(bool drop);
    THandle PopupMenu = 0;

    void BringToFront();
    void SendToBack();
    void Invalidate();
    void Update();
    // Messages do not exist here: nothing is sent, and the result is 0.
    int32_t Perform(uint32_t message, int32_t wParam, int32_t lParam);

protected:
    // Takes the widget over (the control frees it, unless Borrowed: a window
    // of the program's own) and watches its events.
    TControl(TComponent* owner, QWidget* widget, bool borrowed = false);
    virtual void ApplyFont();
    // The colour value alone, for controls whose widget shows it already.
    void SetColorValue(int32_t color) { color_ = color; }
    // Watches one more widget of the control (an inner viewport) for mouse and key events.
    void WatchAlso(QObject* widget);
    // Hooks of the event watch: true when the event is consumed.
    virtual bool ClickOnRelease() const { return true; }
    friend class TControlWatch;
    friend class TWinControl;

    std::string text_;

private:
    QPointer<QWidget> widget_;
    const QWidget* widgetKey_; // where the widget was, to find it by
    std::unique_ptr<QObject> watch_;
    bool borrowed_ = false;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    TAlign align_ = alNone;
    int16_t cursor_ = 0;
    std::string hint_;
    bool showHint_ = false;
    int32_t color_ = int32_t(0x8000000F); // the button face of the system
    std::unique_ptr<TFontObject> font_;
};

class TWinControl : public TControl {
public:
    // Frees the controls it shows first.
    ~TWinControl() override;
    ORVANE_CLASS_NAME(TWinControl)
    bool IsWindowed() const override { return true; }

    // The widget children go on (the control's own unless it is a frame around one).
    virtual QWidget* Container() const { return Widget(); }
    int32_t ControlCount() const noexcept { return int32_t(controls_.size()); }
    TControl* Controls(int32_t index) const;
    void InsertControl(TControl* control) { control->SetParent(this); }
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();
    bool Showing() const;
    void ScaleBy(int32_t multiplier, int32_t divisor);
    void ScrollBy(int32_t dx, int32_t dy);
    // Lays the aligned controls out: top, bottom, left and right edges,
    // then the client rest.
    void Realign();

    int16_t TabOrder() const;
    void SetTabOrder(int16_t order);
    bool TabStop() const;
    void SetTabStop(bool stop);
    bool Ctl3D = true;
    bool ParentCtl3D = true;
    int32_t HelpContext = 0;

protected:
    TWinControl(TComponent* owner, QWidget* widget, bool borrowed = false);

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};

// Kept as a control's own string list: every change goes to the widget at
// once, and the widget's changes come back before the next read.
class TControlStrings : public TStrings {
public:
    ORVANE_CLASS_NAME(TStrings)
    std::function<void(const std::vector<std::string>&)> Push;
    // Takes the widget's lines without telling it back.
    void Pull(const std::vector<std::string>& lines);

protected:
    void Changed() override;

private:
    bool pulling_ = false;
};

} // namespace orvane
