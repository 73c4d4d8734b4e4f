// The view's coordinates, page layout, zoom and scroll positions.

#include "drawing/QVDrawBox.h"

#include "drawing/ForeignWindow.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/ViewMath.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

int32_t pageMargin(bool rulers)
{
    // Without centring the page starts 5 pixels after the ruler, or after the surface's edge when
    // no rulers are shown.
    return rulers ? TQVDrawBox::RulerSize + 5 : 5;
}

bool allZero(const TDoubleRect& r)
{
    // ApplyZoom takes a rectangle of four zeros to mean that there is nothing to focus on.
    return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}

} // namespace

// ---- conversions ---------------------------------------------------------------

void TQVDrawBox::ConvertDim(double& length) const
{
    // The result is not rounded, so callers can add page positions first and round once at the
    // end.
    length = length * DotsPerMil() * viewScale_.Magnification;
}

void TQVDrawBox::DeConvertDim(double& length) const
{
    length = length / (DotsPerMil() * viewScale_.Magnification);
}

void TQVDrawBox::ConvertXY(double& x, double& y, double&) const
{
    double px = x, py = y;
    ConvertDim(px);
    ConvertDim(py);
    // With the zero at the right or bottom, the distance is counted back from the page's far edge:
    // for a page top of 10, a height of 800 pixels and 2 pixels per millimetre, y = 50 gives 10 +
    // 800 - 100 = 710 before the view's offset. The sum is made in doubles, so large pages cannot
    // overflow it.
    x = HorizontalZero() == hzRight ? double(PageLeft) + PageWidthPx - px : PageLeft + px;
    y = VerticalZero() == vzTop ? PageTop + py : double(PageTop) + PageHeightPx - py;
    x += viewScale_.OffsetX;
    y += viewScale_.OffsetY;
}

void TQVDrawBox::DeConvertXY(double& x, double& y, double&) const
{
    x = HorizontalZero() == hzRight ? double(PageLeft) + PageWidthPx - x : x - PageLeft;
    y = VerticalZero() == vzTop ? y - PageTop : double(PageTop) + PageHeightPx - y;
    DeConvertDim(x);
    DeConvertDim(y);
}

// ---- surface and layout ----------------------------------------------------------

int32_t TQVDrawBox::SurfaceWidth() const
{
    // With a foreign window the size is that window's, less the margin; the margin has no effect
    // on the view's own surface. Without either the size is 0.
    if (TForeignWindow* f = Foreign())
        return AddSat(f->Window()->width(), -int64_t(surfaceMargin_));
    return surface_ ? surface_->width() : 0;
}

int32_t TQVDrawBox::SurfaceHeight() const
{
    if (TForeignWindow* f = Foreign())
        return AddSat(f->Window()->height(), -int64_t(surfaceMargin_));
    return surface_ ? surface_->height() : 0;
}

void TQVDrawBox::SetSurfaceMargin(int32_t margin)
{
    surfaceMargin_ = margin;
    ReLocate();
}

void TQVDrawBox::ReLocate()
{
    UpdateLayout();
    DrawTraceCross(TraceErased, TraceErased);
}

void TQVDrawBox::SurfaceResized()
{
    // The surface takes its new size first, because SurfaceWidth below reads it to place the
    // detail window.
    surface_->setGeometry(ScrollBox()->rect());
    DetailLeft = AddSat(int64_t(SurfaceWidth()) - detailWidth_, -20);
    DetailTop = 20;
    UpdateLayout();
    ApplyZoom(nullptr);
    DrawTraceCross(TraceErased, TraceErased);
}

void TQVDrawBox::UpdateLayout()
{
    // While locked, page position, ranges and scroll positions all keep their old values.
    if (Locked)
        return;
    InvalidateFigureRegions();
    const bool rulers = RulerVisible();
    PageLeft = PageTop = pageMargin(rulers);
    const int64_t availW = int64_t(SurfaceWidth()) - (rulers ? RulerSize : 0);
    const int64_t availH = int64_t(SurfaceHeight()) - (rulers ? RulerSize : 0);
    PageWidthPx = Round(workWidth_ * DotsPerMil());
    PageHeightPx = Round(workHeight_ * DotsPerMil());

    // A page narrower than the free space is centred and needs no bar: without rulers, 600 pixels
    // on a surface of 1000 start at 200. A page of exactly the free width already counts as too
    // wide.
    if (availW > PageWidthPx) {
        PageLeft = Saturate((availW - PageWidthPx) / 2 + (rulers ? RulerSize : 0));
        HScrollVisible = false;
        HRange = 0;
    } else if (scrollBars_) {
        HScrollVisible = true;
        // The extra 25 pixels let the view scroll past the page's edge. A page of 2000 pixels with
        // 975 visible can be scrolled to 2025 - 975 = 1050.
        HRange = AddSat(PageWidthPx, 25);
        HPage = Saturate(availW);
    } else {
        HScrollVisible = false;
        HRange = 0;
    }
    // Each new layout goes back to the start, so a caller that wants a position must set it after
    // this call, as ApplyZoom does.
    HPos = 0;

    if (availH > PageHeightPx) {
        PageTop = Saturate((availH - PageHeightPx) / 2 + (rulers ? RulerSize : 0));
        VScrollVisible = false;
        VRange = 0;
    } else if (scrollBars_) {
        VScrollVisible = true;
        VRange = AddSat(PageHeightPx, 25);
        VPage = Saturate(availH);
    } else {
        VScrollVisible = false;
        VRange = 0;
    }
    VPos = 0;

    chooseRulerDetail();
}

void TQVDrawBox::chooseRulerDetail()
{
    const double d = DotsPerMil();
    // Level 0 is the finest and 5 the coarsest. The tests run from the largest scale down and the
    // first that holds wins: 4 pixels per millimetre gives metric level 3.
    uint8_t level = 5;
    if (rulerSystem_ == rsMetric) {
        if (d > 40)
            level = 0;
        else if (d > 24)
            level = 1;
        else if (d > 12)
            level = 2;
        else if (d > 2.4)
            level = 3;
        else if (d > 1.2)
            level = 4;
    } else {
        // Pixels per inch. A division of the inch is chosen when its marks lie more than 12 pixels
        // apart: at 4 pixels per millimetre p is 101.6, sixteenths would be 6.35 apart and halves
        // 50.8, so the level is 3.
        const double p = d * 25.4;
        if (p / 128 > 12)
            level = 0;
        else if (p / 32 > 12)
            level = 1;
        else if (p / 16 > 12)
            level = 2;
        else if (p / 2 > 12)
            level = 3;
        else if (p > 12)
            level = 4;
    }
    rulerDetail_ = level;
}

TRect TQVDrawBox::GetPageRect() const
{
    return Rect(PageLeft, PageTop, AddSat(PageLeft, PageWidthPx), AddSat(PageTop, PageHeightPx));
}

void TQVDrawBox::GetVisibleRect(TDoubleRect& rect)
{
    double z = 0;
    double x0 = 0, y0 = 0, x1 = SurfaceWidth(), y1 = SurfaceHeight();
    DeConvertXY(x0, y0, z);
    DeConvertXY(x1, y1, z);
    rect = {x0, y0, x1, y1};
}

bool TQVDrawBox::PointInView(double x, double y)
{
    TDoubleRect r;
    GetVisibleRect(r);
    double z = 0;
    ConvertXY(x, y, z);
    ConvertXY(r.Left, r.Top, z);
    ConvertXY(r.Right, r.Bottom, z);
    // Compared in pixels, where left is less than right whichever side the page's zero is on. The
    // right and bottom edges themselves are outside.
    const int32_t px = Round(x), py = Round(y);
    return px >= Round(r.Left) && px < Round(r.Right) && py >= Round(r.Top) && py < Round(r.Bottom);
}

void TQVDrawBox::CenterLocation(double x, double y)
{
    // An area without size makes ApplyZoom put the point itself in the middle. At 2 pixels per
    // millimetre on a surface 1000 wide, x = 400 gives a scroll position of 800 - 500 = 300.
    const TDoubleRect r{x, y, x, y};
    ApplyZoom(&r);
}

// ---- zoom ------------------------------------------------------------------------------

int32_t TQVDrawBox::ZoomScale() const
{
    // The stored zoom may be a fraction below 1 for a very large page. Callers get at least 1, so
    // steps that are computed from it do not start at zero.
    return std::max(Round(zoomScale_), 1);
}

void TQVDrawBox::SetZoomScale(int32_t value)
{
    // Values outside the range are ignored and not clamped: ZoomIn at 2995 asks for 3005 and
    // changes nothing. ZoomFitToWindow gets below 1 by calling setZoom directly.
    if (value < 1 || value > 3000)
        return;
    setZoom(value);
}

void TQVDrawBox::setZoom(double percent)
{
    // Must be stored before ApplyZoom, which computes the scale from it again.
    zoomScale_ = percent;
    SetScale(percent / 100 * dotsPerMilOrig_);
    ApplyZoom(nullptr);
}

void TQVDrawBox::ApplyZoom(const TDoubleRect* focus)
{
    TDoubleRect r{};
    if (focus) {
        r = *focus;
    } else {
        // Without a given focus the selection is used, then the whole drawing, then the page.
        GetSelectionRect(r);
        if (allZero(r))
            GetDrawingRect(r);
        if (allZero(r))
            r = {0, 0, workWidth_, workHeight_};
    }
    SetScale(zoomScale_ / 100.0 * dotsPerMilOrig_);
    const double d = DotsPerMil();
    const bool autoRefresh = AutoRefresh();
    // Kept off while the layout resets the positions and the new ones are set, so the surface is
    // drawn once, with everything in place.
    SetAutoRefresh(false);
    UpdateLayout();
    if (HScrollVisible) {
        // The space left over beside the focus; half of it goes on each side. On a surface of
        // 1000, an area from 100 to 200 at 4 pixels per millimetre leaves 600, so the position is
        // 400 - 300 = 100.
        const int32_t c = Round(SurfaceWidth() - std::fabs(r.Right - r.Left) * d);
        const double e = HorizontalZero() == hzRight ? workWidth_ - r.Right : r.Left;
        HPos = Round(d * e - c / 2);
    }
    if (VScrollVisible) {
        const int32_t c = Round(SurfaceHeight() - std::fabs(r.Top - r.Bottom) * d);
        const double e = VerticalZero() == vzTop ? r.Top : workHeight_ - r.Bottom;
        VPos = Round(d * e - c / 2);
    }
    SetAutoRefresh(autoRefresh);
    if (autoRefresh)
        RefreshSurface();
    if (OnScaleChanged)
        OnScaleChanged(this);
    SettingsChanged();
}

void TQVDrawBox::ZoomIn()
{
    SetZoomScale(AddSat(ZoomScale(), 10));
    TQVPanel::ZoomIn();
}

void TQVDrawBox::ZoomOut()
{
    SetZoomScale(AddSat(ZoomScale(), -10));
    TQVPanel::ZoomOut();
}

void TQVDrawBox::ZoomActualSize()
{
    SetZoomScale(100);
    TQVPanel::ZoomActualSize();
}

void TQVDrawBox::ZoomFitToWindow()
{
    const int rulers = RulerVisible() ? RulerSize : 0;
    const double w = double(SurfaceWidth()) - rulers, h = double(SurfaceHeight()) - rulers;
    // The percentage at which each side of the page would just fill the free space. With 800 by
    // 600 pixels free, a page of 200 by 100 at 4 dots per millimetre gives 100 and 150, and the
    // smaller less one, 99, is used.
    const double fx = w / (workWidth_ * dotsPerMilOrig_) * 100, fy = h / (workHeight_ * dotsPerMilOrig_) * 100;
    // Rounded to 32 bits first: a page of no size gives an infinite zoom,
    // which the setter refuses, and one less must not overflow.
    const int64_t zx = int64_t(Round(fx)) - 1;
    const int64_t zy = int64_t(Round(fy)) - 1;
    const int64_t whole = std::min(zx, zy);
    // An exact fit of 0.8 per cent rounds to 1 and less one is 0, which the setter would refuse;
    // the fraction is then used as 0.792.
    const double exact = std::min(fx, fy);
    if (whole < 1 && std::isfinite(exact) && exact > 0 && exact / 100 * dotsPerMilOrig_ > 0)
        // A page too large for the surface even at 1 per cent: a hundredth
        // below the exact fit, which leaves the border and shadow inside.
        setZoom(exact * 0.99);
    else
        SetZoomScale(Saturate(whole));
    TQVPanel::ZoomFitToWindow();
}

void TQVDrawBox::ZoomBy(int32_t delta)
{
    SetZoomScale(AddSat(ZoomScale(), delta));
}

void TQVDrawBox::ZoomArea(TDoubleRect rect)
{
    // Puts the band in order, whichever way it was drawn: Left is the smaller x and Top the
    // greater y. The positions below rely on this.
    if (rect.Left > rect.Right)
        std::swap(rect.Left, rect.Right);
    if (rect.Bottom > rect.Top)
        std::swap(rect.Top, rect.Bottom);
    const double w = std::fabs(rect.Left - rect.Right) * dotsPerMilOrig_;
    const double h = std::fabs(rect.Top - rect.Bottom) * dotsPerMilOrig_;
    // Measured at 100 per cent, so the limit does not depend on the current zoom: at 4 dots per
    // millimetre a side of 7 is 28 pixels and is ignored, one of 8 passes. The negated form also
    // turns away values that are not a number.
    if (!(w > 30 && h > 30))
        return;
    const bool autoRefresh = AutoRefresh();
    SetAutoRefresh(false);
    // Keeps 35 pixels of the surface free. An area 50 wide at 4 dots per millimetre is 200 pixels,
    // and a surface of 1035 then gives a factor of 5, or 500 per cent.
    const double fx = (SurfaceWidth() - 35) / w, fy = (SurfaceHeight() - 35) / h;
    SetZoomScale(Round(std::min(fx, fy) * 100));
    // Read after the zoom, because the setter may refuse the value and leave the old scale. The
    // positions that the setter chose for the selection or drawing are replaced below by those of
    // the area.
    const double d = DotsPerMil();
    if (HScrollVisible) {
        const int32_t c = Round(SurfaceWidth() - std::fabs(rect.Right - rect.Left) * d);
        HPos = HorizontalZero() == hzRight ? Round((workWidth_ - rect.Right) * d - c / 2)
                                           : Round(rect.Left * d - c / 2);
    }
    if (VScrollVisible) {
        const int32_t c = Round(SurfaceHeight() - std::fabs(rect.Top - rect.Bottom) * d);
        VPos = VerticalZero() == vzBottom ? Round((workHeight_ - rect.Top) * d - c / 2)
                                          : Round(rect.Bottom * d - c / 2);
    }
    SetAutoRefresh(autoRefresh);
    Refresh();
    DoZoomArea();
}

void TQVDrawBox::WheelZoom(int delta)
{
    if (DetailActive) {
        DetailWheelZoom(delta);
        return;
    }
    // One wheel notch of 120 changes the zoom by a fifth of its value: 20 points at 100 per cent,
    // 10 at 50. Near 1 per cent this rounds to 0, so a step of at least one point is forced.
    int32_t step = Round(delta / 120.0 * 20 / 100 * ZoomScale());
    if (step == 0)
        step = delta > 0 ? 1 : -1;
    ZoomBy(step);
}

void TQVDrawBox::SurfaceWheel(QObject*, TShiftState, int delta, TPoint, bool& handled)
{
    handled = true;
    WheelZoom(delta);
}

void TQVDrawBox::PanelWheel(TShiftState shift, int delta, TPoint position, bool& handled)
{
    // The panel gets the position in its own coordinates, while SurfaceWheel expects surface
    // pixels.
    const QPoint p = surface_->mapFrom(this, QPoint(position.X, position.Y));
    SurfaceWheel(this, shift, delta, Point(p.x(), p.y()), handled);
}

void TQVDrawBox::DoSurfaceWheel(int, int delta, int, int)
{
    WheelZoom(delta);
}

// ---- scroll positions -----------------------------------------------------------------------

void TQVDrawBox::SetHScrollPosition(int32_t pos, bool repaint)
{
    // The upper limit is applied before the lower one. With no scroll bar the range is 0 and the
    // limit is not above 0, so the position always ends at 0.
    int64_t p = std::min<int64_t>(pos, int64_t(HRange) - HPage);
    HPos = Saturate(std::max<int64_t>(p, 0));
    if (repaint) {
        InvalidateFigureRegions();
        Repaint();
    }
}

void TQVDrawBox::SetVScrollPosition(int32_t pos, bool repaint)
{
    int64_t p = std::min<int64_t>(pos, int64_t(VRange) - VPage);
    VPos = Saturate(std::max<int64_t>(p, 0));
    if (repaint) {
        InvalidateFigureRegions();
        Repaint();
    }
}

void TQVDrawBox::SetScrollPositions(int32_t h, int32_t v)
{
    // These positions are stored as given, without the limits of SetHScrollPosition and
    // SetVScrollPosition.
    HPos = h;
    VPos = v;
    InvalidateFigureRegions();
    Repaint();
}

void TQVDrawBox::SaveScroll()
{
    SavedHPos = HPos;
    SavedVPos = VPos;
}

void TQVDrawBox::RestoreScroll()
{
    // SaveScroll must have run before. The positions go back unchecked, so a layout that has
    // changed in between is not taken into account.
    HPos = SavedHPos;
    VPos = SavedVPos;
    Refresh();
}

void TQVDrawBox::SetHScrollDelta(double delta, bool repaint)
{
    if (delta == 0)
        return;
    // Before the bars are first painted the track length is 0: the step
    // saturates (32 bits) and the position is clamped below.
    int64_t c = Round(delta * HRange / HTrackLength);
    // A movement too small for one pixel of scrolling still scrolls by one in its direction, so
    // that the page answers every move of the thumb.
    if (c > -1 && c < 1)
        c = delta > 0 ? 1 : -1;
    SetHScrollPosition(AddSat(ViewDrag().PressHPos, c), repaint);
}

void TQVDrawBox::SetVScrollDelta(double delta, bool repaint)
{
    if (delta == 0)
        return;
    // Scales the thumb's way on the track up to the whole range: with a range of 2025 and a track
    // of 405, 10 pixels of thumb scroll by 50.
    int64_t c = Round(delta * VRange / VTrackLength);
    if (c > -1 && c < 1)
        c = delta > 0 ? 1 : -1;
    SetVScrollPosition(AddSat(ViewDrag().PressVPos, c), repaint);
}

} // namespace orvane
