#include "widgets/ToolBar.h"

#include "platform/CanvasPath.h"
#include "widgets/MenuPaint.h"

#include <QChildEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace orvane {

namespace {

QColor sysColor(TColor c)
{
    return ToQColor(ColorToRGB(c));
}

// Shown, or will be when its parent shows (not hidden on purpose).
bool takesPart(const QWidget* w)
{
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

} // namespace

// ---- TQVSep ----------------------------------------------------------------------------

TQVSep::TQVSep(QWidget* bar) : QWidget(bar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TQVSep::paintEvent(QPaintEvent*)
{
    if (Blank || width() <= 0)
        return;
    QPainter p(this);
    auto* bar = qobject_cast<TQVOfficeBar*>(parentWidget());
    const bool vertical = bar && bar->DockedTo() && bar->DockedTo()->Vertical();
    if (vertical) {
        const int y = height() / 2;
        p.setPen(sysColor(clBtnShadow));
        p.drawLine(0, y - 1, width() - 1, y - 1);
        p.setPen(sysColor(clBtnHighlight));
        p.drawLine(0, y, width() - 1, y);
    } else {
        const int x = width() / 2;
        p.setPen(sysColor(clBtnShadow));
        p.drawLine(x - 1, 0, x - 1, height() - 1);
        p.setPen(sysColor(clBtnHighlight));
        p.drawLine(x, 0, x, height() - 1);
    }
}

// ---- TQVOfficeBar ----------------------------------------------------------------------

TQVOfficeBar::TQVOfficeBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    if (auto* dock = qobject_cast<TQVDock*>(parent))
        dock->addBar(this);
    Arrange();
}

TQVDock* TQVOfficeBar::DockedTo() const
{
    return qobject_cast<TQVDock*>(parentWidget());
}

void TQVOfficeBar::SetDockedTo(TQVDock* dock)
{
    TQVDock* old = DockedTo();
    if (dock == old)
        return;
    if (dock && dock->Vertical() && !CanDockLeftRight)
        return;
    const bool shown = takesPart(this);
    if (old)
        old->removeBar(this);
    setParent(dock);
    if (dock) {
        dock->addBar(this);
        setVisible(shown);
        dock->ArrangeBars();
    } else {
        Arrange();
    }
    if (old)
        old->ArrangeBars();
}

void TQVOfficeBar::SetBarVisible(bool visible)
{
    setVisible(visible);
    if (TQVDock* dock = DockedTo())
        dock->ArrangeBars();
}

bool TQVOfficeBar::SetOrderIndex(QWidget* control, int index)
{
    auto it = std::find(orderList_.begin(), orderList_.end(), control);
    if (it == orderList_.end())
        return false;
    const int count = int(orderList_.size());
    index = std::clamp(index, 0, count - 1);
    const int current = int(it - orderList_.begin());
    if (current == index)
        return true;
    orderList_.erase(it);
    orderList_.insert(orderList_.begin() + index, control);
    Relayout();
    return true;
}

int TQVOfficeBar::type() const
{
    TQVDock* dock = DockedTo();
    return dock ? DockTypeOf(dock->Position()) : 0;
}

bool TQVOfficeBar::grip() const
{
    TQVDock* dock = DockedTo();
    return !dock || dock->AllowDrag();
}

std::vector<TBarControl> TQVOfficeBar::collect() const
{
    std::vector<TBarControl> controls;
    controls.reserve(orderList_.size());
    for (QWidget* w : orderList_) {
        TBarControl c;
        c.Visible = takesPart(w);
        if (auto* sep = qobject_cast<TQVSep*>(w)) {
            c.Separator = true;
            c.Blank = sep->Blank;
            c.SizeHorz = sep->SizeHorz;
            c.SizeVert = sep->SizeVert;
        } else {
            c.Width = w->width();
            c.Height = w->height();
        }
        controls.push_back(c);
    }
    return controls;
}

TControlsLayout TQVOfficeBar::Measure(const TRowSize* row) const
{
    std::vector<TBarControl> controls = collect();
    return ArrangeControls(controls, type(), grip(), 0, row);
}

TControlsLayout TQVOfficeBar::Arrange(const TRowSize* row)
{
    if (arranging_)
        return metrics_;
    arranging_ = true;
    std::vector<TBarControl> controls = collect();
    metrics_ = ArrangeControls(controls, type(), grip(), 0, row);
    for (size_t i = 0; i < controls.size(); ++i) {
        const TBarControl& c = controls[i];
        if (!c.Visible)
            continue;
        if (c.Separator)
            orderList_[i]->setGeometry(c.X, c.Y, c.W, c.H);
        else
            orderList_[i]->move(c.X, c.Y);
    }
    resize(metrics_.ClientWidth, metrics_.ClientHeight);
    arranging_ = false;
    update();
    return metrics_;
}

void TQVOfficeBar::Relayout()
{
    if (TQVDock* dock = DockedTo())
        dock->ArrangeBars();
    else
        Arrange();
}

void TQVOfficeBar::StretchTaggedControl(int32_t width)
{
    QWidget* tagged = nullptr;
    for (QWidget* w : orderList_) {
        const int tag = w->property("barTag").toInt();
        if (tag == 168 || tag == 169)
            tagged = w;
    }
    if (!tagged)
        return;
    int64_t others = 0;
    for (QWidget* w : orderList_)
        if (w != tagged && !qobject_cast<TQVSep*>(w))
            others += w->width();
        else if (w != tagged)
            others += static_cast<TQVSep*>(w)->SizeHorz;
    const int32_t wanted = StretchedWidth(width, others);
    if (tagged->width() != wanted) {
        tagged->resize(wanted, tagged->height());
        Relayout();
    }
}

bool TQVOfficeBar::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
        // A child being destroyed is no longer a widget by now: compare as objects.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        orderList_.erase(std::remove_if(orderList_.begin(), orderList_.end(),
                                        [child](QWidget* w) { return static_cast<QObject*>(w) == child; }),
                         orderList_.end());
        if (e->type() == QEvent::ChildAdded && child->isWidgetType())
            orderList_.push_back(static_cast<QWidget*>(child));
    }
    return QWidget::event(e);
}

void TQVOfficeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), sysColor(clBtnFace));
    // Raised inner edge.
    p.setPen(sysColor(clBtnHighlight));
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(sysColor(clBtnShadow));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    TQVDock* dock = DockedTo();
    if (!dock || !dock->AllowDrag())
        return;
    // The grip: two raised 3-pixel bars.
    for (int start : {4, 7}) {
        if (dock->Vertical()) {
            p.fillRect(2, start, w - 4, 3, sysColor(clBtnFace));
            p.setPen(sysColor(clBtnHighlight));
            p.drawLine(2, start, w - 3, start);
            p.drawPoint(w - 3, start);
            p.setPen(sysColor(clBtnShadow));
            p.drawLine(2, start + 2, w - 3, start + 2);
        } else {
            p.fillRect(start, 2, 3, h - 4, sysColor(clBtnFace));
            p.setPen(sysColor(clBtnHighlight));
            p.drawLine(start, 2, start, h - 3);
            p.setPen(sysColor(clBtnShadow));
            p.drawLine(start + 2, 2, start + 2, h - 3);
            p.setPen(sysColor(clBtnHighlight));
            p.drawPoint(start, h - 3);
        }
    }
}

// ---- TQVDock ---------------------------------------------------------------------------

TQVDock::TQVDock(TDockPosition position, QWidget* parent) : QWidget(parent), position_(position)
{
    ArrangeBars();
}

void TQVDock::SetAllowDrag(bool value)
{
    if (allowDrag_ == value)
        return;
    allowDrag_ = value;
    ArrangeBars();
    for (auto& bar : bars_)
        if (bar)
            bar->update();
}

void TQVDock::SetFixAlign(bool value)
{
    if (fixAlign_ == value)
        return;
    fixAlign_ = value;
    ArrangeBars();
}

std::vector<TQVOfficeBar*> TQVDock::DockList() const
{
    std::vector<TQVOfficeBar*> list;
    for (const auto& bar : bars_)
        if (bar && bar->parentWidget() == this && takesPart(bar))
            list.push_back(bar);
    return list;
}

void TQVDock::addBar(TQVOfficeBar* bar)
{
    removeBar(bar);
    bars_.emplace_back(bar);
}

void TQVDock::removeBar(TQVOfficeBar* bar)
{
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(),
                               [bar](const QPointer<TQVOfficeBar>& b) { return !b || b == bar; }),
                bars_.end());
}

std::vector<int32_t> TQVDock::RowThickness() const
{
    std::vector<int32_t> rows;
    for (const TRowSize& r : layout_.Rows)
        rows.push_back(std::max(8, Vertical() ? r.RowWidth : r.RowHeight));
    return rows;
}

void TQVDock::ArrangeBars()
{
    if (DisableArrange > 0 || arranging_)
        return;
    arranging_ = true;
    const std::vector<TQVOfficeBar*> list = DockList();
    std::vector<TDockedBar> bars;
    bars.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TControlsLayout m = list[i]->Measure(nullptr);
        TDockedBar d;
        d.Key = int(i);
        d.DockRow = list[i]->DockRow;
        d.DockPos = list[i]->DockPos;
        d.Length = Vertical() ? m.ClientHeight : m.ClientWidth;
        d.MaxItemHeight = m.MaxItemHeight;
        d.MaxItemWidth = m.MaxItemWidth;
        bars.push_back(d);
    }
    layout_ = orvane::ArrangeBars(bars, Vertical(), Vertical() ? height() : width(), fixAlign_, LimitToOneRow);
    for (const TDockedBar& d : bars) {
        TQVOfficeBar* bar = list[size_t(d.Key)];
        bar->DockRow = d.DockRow;
        bar->DockPos = d.DockPos;
        bar->Arrange(&layout_.Rows[size_t(d.DockRow)]);
        bar->setGeometry(d.X, d.Y, d.Width, d.Height);
    }
    const int32_t old = thickness_;
    thickness_ = layout_.Thickness;
    arranging_ = false;
    if (old != thickness_) {
        // Keep the anchored edge when nobody lays the dock out.
        QRect g = geometry();
        if (Vertical()) {
            if (position_ == dpRight)
                g.setLeft(g.right() + 1 - thickness_);
            g.setWidth(thickness_);
        } else {
            if (position_ == dpBottom)
                g.setTop(g.bottom() + 1 - thickness_);
            g.setHeight(thickness_);
        }
        setGeometry(g);
        if (OnThicknessChanged)
            OnThicknessChanged(*this);
    }
    update();
}

void TQVDock::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ArrangeBars();
    if (OnResize)
        OnResize(*this);
}

void TQVDock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), sysColor(clBtnFace));
}

// ---- TDockFrame ------------------------------------------------------------------------

TDockFrame::TDockFrame(QWidget* parent) : QWidget(parent)
{
    const char* names[4] = {"qvDockTop", "qvDockBottom", "qvDockLeft", "qvDockRight"};
    for (int i = 0; i < 4; ++i) {
        docks_[i] = new TQVDock(TDockPosition(i), this);
        docks_[i]->setObjectName(names[i]);
        docks_[i]->OnThicknessChanged = [this](TQVDock&) { LayoutDocks(); };
    }
    docks_[dpBottom]->SetAllowDrag(true);
}

void TDockFrame::SetCentre(QWidget* centre)
{
    centre_ = centre;
    if (centre) {
        centre->setParent(this);
        centre->show();
    }
    LayoutDocks();
}

void TDockFrame::LayoutDocks()
{
    const int w = width(), h = height();
    const int t = std::min(docks_[dpTop]->Thickness(), h);
    const int b = std::min(docks_[dpBottom]->Thickness(), std::max(0, h - t));
    const int middle = std::max(0, h - t - b);
    const int l = std::min(docks_[dpLeft]->Thickness(), w);
    const int r = std::min(docks_[dpRight]->Thickness(), std::max(0, w - l));
    docks_[dpTop]->setGeometry(0, 0, w, t);
    docks_[dpBottom]->setGeometry(0, h - b, w, b);
    docks_[dpLeft]->setGeometry(0, t, l, middle);
    docks_[dpRight]->setGeometry(w - r, t, r, middle);
    if (centre_)
        centre_->setGeometry(l, t, std::max(0, w - l - r), middle);
}

void TDockFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutDocks();
}

} // namespace orvane
