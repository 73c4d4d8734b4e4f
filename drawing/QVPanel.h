#pragma once
// The panel at the root of the drawing component (panel, view, document,
// component). It owns the scroll box in which the view lays out its drawing
// surface, the zero corner and ruler switches, the zoom events, the screen
// origin, the optional foreign window the view may draw into instead of its
// own surface, the key hook, and the numbered property notifiers through
// which the commands, dialogs and the host interface watch the drawing.

#include "drawing/ViewTypes.h"
#include "figures/CommandIds.h"
#include "geometry/EventEngine.h"
#include "platform/Handles.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;

namespace orvane {

class TCanvas;
class TForeignWindow;

// The panel's client box: it tells its owner when its size changes.
class TScrollBox : public QWidget {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class TQVPanel : public QWidget {
    Q_OBJECT
public:
    enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
    enum TBorderStyle : uint8_t { bsNone, bsSingle };

    // Notifier of RulerVisible.
    static constexpr int32_t RulerVisibleNotifier = evRulerVisible;
    // ScreenOrigin's X while the origin is unknown.
    static constexpr int32_t OriginUnset = -5000;

    explicit TQVPanel(QWidget* parent = nullptr);
    ~TQVPanel() override;

    // ---- published ---------------------------------------------------------
    bool RulerVisible() const { return rulerVisible_; }
    void SetRulerVisible(bool value);
    TVertZero VerticalZero() const { return verticalZero_; }
    void SetVerticalZero(TVertZero value);
    THorzZero HorizontalZero() const { return horizontalZero_; }
    void SetHorizontalZero(THorzZero value);

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

    TNotifyEvent OnZoomIn;
    TNotifyEvent OnZoomOut;
    TNotifyEvent OnZoomArea;
    TNotifyEvent OnZoomActualSize;
    TNotifyEvent OnZoomFitToWindow;
    // Keys the key hook leaves to normal processing.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

    // ---- public state ------------------------------------------------------
    // Screen pixels per world millimetre at the current zoom.
    double DotsPerMil() const { return dotsPerMil_; }
    void SetScale(double value) { dotsPerMil_ = value; }
    // Painting suspended.
    bool Locked = false;
    // The drawing's modified flag.
    bool Updated = false;
    // Setters repaint after a change only while this is on.
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool value) { autoRefresh_ = value; }
    // Ruler tick level 0..5.
    uint8_t RulerDetail() const { return rulerDetail_; }
    void SetRulerDetail(uint8_t value);

    TScrollBox* ScrollBox() const { return scrollBox_; }

    // The cached screen origin (X = OriginUnset while unknown); the view
    // keeps the surface pixel of the world origin here while it paints.
    TPoint ScreenOrigin() const { return screenOrigin_; }
    void SetScreenOrigin(TPoint point) { screenOrigin_ = point; }
    // While the origin is unknown, it becomes the screen position of the
    // panel's client point (0, 0).
    void UpdateScreenOrigin();

    // Through the foreign window when one is attached, else the panel.
    TPoint ClientToScreenPt(TPoint point) const;
    TPoint ScreenToClientPt(TPoint point) const;

    // The foreign window and its canvas (null while none is attached).
    QWidget* ForeignWindow() const;
    TCanvas* ForeignCanvas() const;

    // ---- notifiers ---------------------------------------------------------
    // Creates a notifier with these values (enabled) and appends it.
    TEventEngine* AddPropertyEngine(int32_t id, int32_t intValue, const std::string& text, double floatValue);
    // The first notifier with that id subscribes the callback (which it calls
    // at once); null when no notifier has that id.
    TEventItem* AddPropertyListener(int32_t id, void* target, TPropertyCallback callback);
    // The first notifier with that id drops the item; nothing when none has
    // that id or the item is null.
    void RemovePropertyListener(int32_t id, TEventItem* item);
    // The first notifier with that id, or null.
    TEventEngine* PropertyEngine(int32_t id) const;
    // All notifiers in creation order.
    size_t PropertyEngineCount() const { return engines_.size(); }
    TEventEngine* PropertyEngineAt(size_t index) const;

    // ---- virtual operations --------------------------------------------------
    // Each fires its event when assigned.
    virtual void ZoomIn();
    virtual void ZoomOut();
    virtual void DoZoomArea();
    virtual void ZoomActualSize();
    virtual void ZoomFitToWindow();
    // Called after view property changes; nothing here.
    virtual void SettingsChanged() {}
    // Called after VerticalZero or HorizontalZero changed; nothing here.
    virtual void ZeroChanged() {}
    // A key press before normal processing: true when it was taken.
    virtual bool KeyMessage(QKeyEvent& event);
    // The colour behind the page.
    virtual TColor GetBackColor() { return clSilver; }
    // A status text; nothing here.
    virtual void PrintMessage(const std::string& text) { (void)text; }
    // Repaints; nothing here.
    virtual void Refresh() {}
    // Window and Canvas are handle-registry ids of a widget of this program
    // and of a canvas. With a known window the view draws into it: on Canvas
    // when that is a known canvas, on the window itself when Canvas is 0.
    // Window 0 or an id that is not known detaches.
    virtual void AttachWindow(THandle window, THandle canvas);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    // The wheel over the panel itself, at a point of the panel. Nothing here;
    // the view zooms.
    virtual void PanelWheel(TShiftState shift, int delta, TPoint position, bool& handled);
    // The panel got the input focus; nothing here.
    virtual void PanelEnter() {}
    // RulerVisible changed (before the repaint); nothing here, the view lays
    // itself out again.
    virtual void RulerVisibilityChanged() {}
    // The attached foreign window while it exists.
    TForeignWindow* Foreign() const;

    // The ruler level as the view's layout chooses it (no repaint).
    uint8_t rulerDetail_ = 2;

private:
    void layoutScrollBox();
    int frameWidth() const;
    void keyDown(QKeyEvent& event);

    bool rulerVisible_ = true;
    TVertZero verticalZero_ = vzTop;
    THorzZero horizontalZero_ = hzLeft;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
    double dotsPerMil_ = 4.0;
    bool autoRefresh_ = false;
    TScrollBox* scrollBox_ = nullptr;
    TPoint screenOrigin_{OriginUnset, 0};
    std::unique_ptr<TForeignWindow> foreign_;
    std::vector<std::unique_ptr<TEventEngine>> engines_;
    // The key whose press the key hook already saw while shortcuts were
    // looked up, and whether it took it.
    int askedKey_ = 0;
    int askedModifiers_ = 0;
    bool askedTaken_ = false;
};

} // namespace orvane
