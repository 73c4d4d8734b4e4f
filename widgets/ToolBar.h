#pragma once
// Dock sites, tool bars and their separators as widgets. The window keeps
// four docks around its drawing (TDockFrame: top and bottom the full width,
// left and right between them). A dock holds bars in rows; a bar holds
// controls (any widgets) and separators in the order they were added. The
// arithmetic is BarLayout.h; these classes measure their children, call it
// and apply the result. Bars here are always docked (floating bars come later).

#include "widgets/BarLayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane {

class TQVDock;

// A gap between groups of controls; draws an etched line unless Blank.
class TQVSep : public QWidget {
    Q_OBJECT
public:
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
    explicit TQVOfficeBar(QWidget* parent = nullptr);

    // The dock this bar lies in, or null.
    TQVDock* DockedTo() const;
    // Moves the bar into Dock (its row and position kept); null takes it out.
    void SetDockedTo(TQVDock* dock);
    int32_t DockRow = 0;
    int32_t DockPos = -1;
    bool CanDockLeftRight = true;
    QString Caption;
    // Shows or hides the bar; its dock closes or opens the gap.
    void SetBarVisible(bool visible);

    // The children in layout order (every widget child, as added).
    const std::vector<QWidget*>& OrderList() const { return orderList_; }
    // Moves Control to Index (clamped); false when it is not a child.
    bool SetOrderIndex(QWidget* control, int index);

    // Lays the controls out and sizes the bar (Row: its row record in its
    // dock, or null for its own metrics). Measure computes the same without
    // touching anything.
    TControlsLayout Arrange(const TRowSize* row = nullptr);
    TControlsLayout Measure(const TRowSize* row = nullptr) const;
    const TControlsLayout& Metrics() const { return metrics_; }
    // Lays out the dock it is in (or the bar alone).
    void Relayout();

    // The stretched control (tags via the property "barTag" 168 or 169) gets
    // what Width leaves after the bar's other controls.
    void StretchTaggedControl(int32_t width);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    int type() const;
    bool grip() const;
    std::vector<TBarControl> collect() const;
    std::vector<QWidget*> orderList_;
    TControlsLayout metrics_;
    bool arranging_ = false;
};

class TQVDock : public QWidget {
    Q_OBJECT
public:
    TQVDock(TDockPosition position, QWidget* parent = nullptr);
    TDockPosition Position() const { return position_; }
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

    std::function<void(TQVDock&)> OnResize;
    std::function<void(TQVDock&)> OnThicknessChanged;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class TQVOfficeBar;
    void addBar(TQVOfficeBar* bar);
    void removeBar(TQVOfficeBar* bar);
    TDockPosition position_;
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
