#pragma once
// Dock sites, tool bars and their separators as widgets. The window keeps
// four docks around its drawing (TDockFrame: top and bottom the full width,
// left and right between them). A dock holds bars in rows; a bar holds
// controls (any widgets) and separators in the order they were added. The
// arithmetic is BarLayout.h; these classes measure their children, call it
// and apply the result. A bar not in a dock floats in a small window of its
// own. Misuse (a dock inside a bar, a separator outside one, hiding a dock)
// raises EInvalidOperation with a fixed message and changes nothing.

#include "widgets/BarLayout.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

#include <functional>
#include <stdexcept>
#include <vector>

namespace orvane {

class TQVDock;
class TDragOutline;

// Misuse of the docks, bars and separators by the code that builds them:
// raised before anything changes.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline constexpr const char* SDockNotOwnedByForm = "TQVDock must be owned by a form";
inline constexpr const char* SBarNotOwnedByForm = "TQVOfficeBar must be owned by a form";
inline constexpr const char* SDockInsideBarOrDock =
    "A TQVDock control cannot be placed inside a TQVOfficeBar or another TQVDock";
inline constexpr const char* SCannotHideDock = "Cannot hide a TQVDock";
inline constexpr const char* SDockPositionWithControls =
    "Cannot change Position of a TQVDock if it already contains controls";
inline constexpr const char* SBarParentNotDockOrForm =
    "TQVOfficeBar can only be placed on a TQVDock or directly on the form";
inline constexpr const char* SSepParentNotBar = "TQVSep can only be placed on a TQVOfficeBar";
inline constexpr const char* SControlNotInBar = "Control is not a child of the toolbar";

enum TDockBoundLine { blTop = 1, blBottom = 2, blLeft = 4, blRight = 8 };

// A gap between groups of controls; draws an etched line unless Blank.
class TQVSep : public QWidget {
    Q_OBJECT
public:
    // Bar is a TQVOfficeBar or null (else EInvalidOperation).
    explicit TQVSep(QWidget* bar);
    bool Blank = false;
    int32_t SizeHorz = 6;
    int32_t SizeVert = 6;

protected:
    void paintEvent(QPaintEvent*) override;
};

class TQVOfficeBar : public QWidget {
    Q_OBJECT
public:
    // A bar made with a dock as Parent lies in it; a window as Parent is the
    // form the bar floats over; null floats it over no form. Any other
    // parent is refused (EInvalidOperation).
    explicit TQVOfficeBar(QWidget* parent = nullptr);
    ~TQVOfficeBar() override;

    // The dock this bar lies in, or null (floating).
    TQVDock* DockedTo() const;
    // Moves the bar into Dock (its row and position kept); null floats it
    // at FloatRect. Refused for a side dock when !CanDockLeftRight.
    void SetDockedTo(TQVDock* dock);
    bool Floating() const { return !DockedTo(); }
    int32_t DockRow = 0;
    int32_t DockPos = -1;
    bool CanDockLeftRight = true;
    QString Caption;
    // The dock a double-click on the floating bar takes it to.
    QPointer<TQVDock> DefaultDock;
    // Shows or hides the bar; its dock closes or opens the gap.
    void SetBarVisible(bool visible);

    // The form a floating bar belongs to (and whose docks a drag looks at):
    // a window, or null (anything else: EInvalidOperation).
    QWidget* ParentForm() const { return parentForm_.data(); }
    void SetParentForm(QWidget* form);

    // ---- floating
    // The window rectangle on the screen the bar last floated at (empty until then).
    TBarRect FloatRect;
    // Wrap width of the floating layout (0: one line).
    int32_t FloatRightX = 0;
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool value);
    // The frame of the floating window, and the screen's work area.
    static TFloatFrame FloatFrame();
    TBarRect WorkArea() const;
    // While the program is inactive a floating bar sits at x = -Width; its
    // own left is kept. PlaceBar and BarBounds work with the kept left.
    bool Hidden() const { return hidden_; }
    void SetHidden(bool value);
    void PlaceBar(const TBarRect& bounds);
    TBarRect BarBounds() const;
    // Puts a floating bar into the work area (with OnlyIfFullyOffscreen
    // only when none of it shows there).
    void MoveOnScreen(bool onlyIfFullyOffscreen);
    // Floating bars of Form hide while the program is inactive or the form
    // is hidden or minimised.
    static void UpdateHidden(QWidget* form, bool active);
    // Where the caption, the close button and the borders are, in window coordinates.
    QRect CaptionRect() const;
    QRect CloseButtonRect() const;
    bool ClosePressed() const { return closePressed_; }

    // ---- the drag loops
    enum TLoop { lpNone, lpMove, lpSize, lpClose };
    TLoop Loop() const { return loop_; }
    // The outline shown on the screen (empty when none) and, while moving,
    // the dock the bar would go to.
    QRect DragOutline() const;
    TQVDock* DragTarget() const { return target_.data(); }
    // Ends a running loop without a change.
    void CancelLoop();

    std::function<void(TQVOfficeBar&)> OnClose;
    std::function<void(TQVOfficeBar&)> OnDockChanging;
    std::function<void(TQVOfficeBar&)> OnDockChanged;
    // Before and after the bar changes its parent window (docking,
    // floating, moving to another dock).
    std::function<void(TQVOfficeBar&)> OnRecreating;
    std::function<void(TQVOfficeBar&)> OnRecreated;

    // The children in layout order (every widget child, as added).
    const std::vector<QWidget*>& OrderList() const { return orderList_; }
    // Moves Control to Index (clamped); a control that is not a child of
    // the bar raises EInvalidOperation.
    void SetOrderIndex(QWidget* control, int index);

    // Lays the controls out and sizes the bar (Row: its row record in its
    // dock, or null for its own metrics). Measure computes the same without
    // touching anything; MeasureFor the client size the bar would have in
    // Dock (null: floating, wrapped at WrapWidth).
    TControlsLayout Arrange(const TRowSize* row = nullptr);
    TControlsLayout Measure(const TRowSize* row = nullptr) const;
    TControlsLayout MeasureFor(const TQVDock* dock, int32_t wrapWidth) const;
    const TControlsLayout& Metrics() const { return metrics_; }
    // Lays out the dock it is in (or the bar alone).
    void Relayout();

    // The stretched control (tags via the property "barTag" 168 or 169) gets
    // what Width leaves after the bar's other controls.
    void StretchTaggedControl(int32_t width);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    int type() const;
    bool grip() const;
    std::vector<TBarControl> collect() const;
    QPoint clientOrigin() const;
    void makeFloatingWindow();
    void changeParent(QWidget* parent, Qt::WindowFlags flags = {});
    void updateHiddenSelf(bool active);
    // The loops.
    bool onGripArea(QPoint local) const;
    void beginMoving(QPoint local, QPoint global, bool ctrl);
    void beginSizing(TFloatHit border);
    void beginClose();
    void startLoop(TLoop loop);
    void endLoop();
    void moveStep(QPoint global);
    void sizeStep(QPoint global);
    void closeStep(QPoint global);
    void commitMove();
    void dockSoon(TQVDock* dock);
    void commitSize();
    bool loopEvent(QObject* watched, QEvent* e);

    std::vector<QWidget*> orderList_;
    TControlsLayout metrics_;
    bool arranging_ = false;
    QPointer<QWidget> parentForm_;
    bool closeButton_ = true;
    bool hidden_ = true;
    int32_t hiddenLeft_ = 0;
    bool closePressed_ = false;

    TLoop loop_ = lpNone;
    // Move loop.
    struct TMoveCandidate {
        QPointer<TQVDock> Target;
        TBarSize Size;
    };
    std::vector<TMoveCandidate> candidates_;
    TBarPoint grab_, reference_;
    bool noDock_ = false;
    QPoint lastCursor_;
    QPointer<TQVDock> target_;
    TBarRect dragRect_;
    // Resize loop.
    std::unique_ptr<TBarSizing> sizing_;
    std::unique_ptr<TDragOutline> outline_;
};

class TQVDock : public QWidget {
    Q_OBJECT
public:
    // Parent: the form or a widget of it, not a bar or a dock (else
    // EInvalidOperation).
    TQVDock(TDockPosition position, QWidget* parent);
    // The edge of its parent the dock lies along. Changing it while the
    // dock holds bars raises EInvalidOperation.
    TDockPosition Position() const { return position_; }
    void SetPosition(TDockPosition position);
    // A dock stays shown: hiding a visible one raises EInvalidOperation.
    void setVisible(bool visible) override;
    bool Vertical() const { return position_ == dpLeft || position_ == dpRight; }
    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool value);
    bool FixAlign() const { return fixAlign_; }
    void SetFixAlign(bool value);
    bool LimitToOneRow = false;

    // Bars in the dock, in the order they came; DockList: the visible ones.
    const std::vector<QPointer<TQVOfficeBar>>& Bars() const { return bars_; }
    std::vector<TQVOfficeBar*> DockList() const;
    int ToolbarCount() const { return int(DockList().size()); }

    // Lays out every bar; the thickness follows the rows in use.
    void ArrangeBars();
    int32_t Thickness() const { return thickness_; }
    // Row thicknesses of the last layout (for drop rows).
    std::vector<int32_t> RowThickness() const;
    // While above 0 the dock does not lay out (a batch of changes).
    int DisableArrange = 0;

    // One-pixel lines on the named sides (TDockBoundLine bits) around the
    // bars, kept only while the area inside would be at least 2 x 2.
    int BoundLines() const { return boundLines_; }
    void SetBoundLines(int lines);
    // Where the bars' area starts inside the dock (after its top and left lines).
    QPoint ClientOrigin() const;
    // A picture tiled behind the bars, from the origin of the dock's parent
    // on, so that it runs on without a seam across the dock and its bars;
    // with BackgroundTransparent its bottom-left pixel's colour shows the
    // dock's colour.
    const QImage& Background() const { return background_; }
    void SetBackground(const QImage& image);
    bool BackgroundTransparent() const { return backgroundTransparent_; }
    void SetBackgroundTransparent(bool value);
    // Paints the background over Area of Widget (the dock or one of its bars).
    void PaintBackground(QPainter& painter, const QWidget& widget, const QRect& area) const;

    std::function<void(TQVDock&)> OnResize;
    std::function<void(TQVDock&)> OnThicknessChanged;
    // A bar came into the list of bars the dock lays out (Inserting) or left it.
    std::function<void(TQVDock&, bool inserting, TQVOfficeBar&)> OnInsertRemoveBar;
    // Moves the bars of row Row and later down by one row (a bar dropped
    // between rows makes a new one).
    void InsertRow(int32_t row);

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class TQVOfficeBar;
    void addBar(TQVOfficeBar* bar);
    void removeBar(TQVOfficeBar* bar);
    void alignToEdge();
    const QImage& tile() const;
    TDockPosition position_;
    int boundLines_ = 0;
    bool linesShown_ = false;
    QImage background_;
    bool backgroundTransparent_ = false;
    mutable QImage transparentTile_;
    bool allowDrag_ = true;
    bool fixAlign_ = false;
    bool arranging_ = false;
    int32_t thickness_ = 0;
    TDockLayout layout_;
    std::vector<QPointer<TQVOfficeBar>> bars_;
};

// The window's client area: four docks around a centre widget.
class TDockFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDockFrame(QWidget* parent = nullptr);
    // The dock made for that edge (it keeps the name even when its
    // Position is changed; the layout follows Position).
    TQVDock* Dock(TDockPosition position) const { return docks_[position]; }
    void SetCentre(QWidget* centre);
    QWidget* Centre() const { return centre_; }
    // Places docks and centre for the current size.
    void LayoutDocks();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    TQVDock* docks_[4] = {};
    QPointer<QWidget> centre_;
};

} // namespace orvane
