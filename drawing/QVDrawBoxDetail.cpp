// The detail window (a magnifier of any part of the page, or an isometric
// picture of the drawing) and the isometric main view: their placement,
// scale and mappings, and the detail window's frame, grid and guides.

#include "drawing/QVDrawBox.h"

#include "drawing/ViewMath.h"
#include "geometry/PointGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int32_t kMinDetailScale = 10, kMaxDetailScale = 3000;
// The window's distance from the surface's top and right edges.
constexpr int32_t kDetailMargin = 20;

// Callers divide by the scale or by a value made from it, so zero, negative, infinite and
// not-a-number scales are all refused here.
bool usable(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

} // namespace

// ---- properties ------------------------------------------------------------------------------

void TQVDrawBox::SetDetailWindow(bool value)
{
    detailWindow_ = value;
    // The isometric offsets depend on the window's size, scale and origin, so each setter
    // recomputes them before it asks for a repaint.
    UpdateDetailFrame(false);
    Refresh();
}

void TQVDrawBox::SetDetailWidth(int32_t value)
{
    detailWidth_ = value;
    // A new size puts the window back in its corner: on a surface 1000 pixels wide a width of 300
    // gives a left edge of 680. The difference is taken in 64 bits, so it cannot overflow before
    // it is narrowed.
    DetailLeft = AddSat(int64_t(SurfaceWidth()) - value, -kDetailMargin);
    DetailTop = kDetailMargin;
    UpdateDetailFrame(false);
    Refresh();
}

void TQVDrawBox::SetDetailHeight(int32_t value)
{
    detailHeight_ = value;
    DetailLeft = AddSat(int64_t(SurfaceWidth()) - detailWidth_, -kDetailMargin);
    DetailTop = kDetailMargin;
    UpdateDetailFrame(false);
    Refresh();
}

void TQVDrawBox::SetDetailScale(int32_t value)
{
    detailScale_ = std::clamp(value, kMinDetailScale, kMaxDetailScale);
    UpdateDetailFrame(false);
    Refresh();
}

void TQVDrawBox::SetDetailStyle(TDetailStyle value)
{
    detailStyle_ = value;
    UpdateDetailFrame(false);
    Refresh();
}

void TQVDrawBox::storeDetailScale(double value)
{
    // A scale computed from an area is held to the setter's limits too: an
    // infinite one (no extent) would make every back-conversion divide by 0.
    detailScale_ = std::clamp(Round(value), kMinDetailScale, kMaxDetailScale);
}

double TQVDrawBox::detailPixelsPerMil() const
{
    // The window's scale is a percentage of the unzoomed resolution and ignores the main view's
    // zoom. With 4 dots per millimetre a scale of 250 gives 10 pixels per millimetre.
    return detailScale_ / 100.0 * dotsPerMilOrig_;
}

// ---- mappings ------------------------------------------------------------------------------------

void TQVDrawBox::detailFrame(const TDoublePoint& point, double& x, double& y) const
{
    // Switches between world coordinates and a frame whose origin is the page's top-left corner,
    // with y growing downwards. On a page 200 high with its zero at the bottom, y = 50 becomes
    // 150.
    x = HorizontalZero() == hzRight ? workWidth_ - point.X : point.X;
    y = VerticalZero() == vzBottom ? workHeight_ - point.Y : point.Y;
}

void TQVDrawBox::DetailConvertDim(double& length) const
{
    // Lengths become whole pixels on this way only; the conversion back does not round. At 10
    // pixels per millimetre 1.26 becomes 13 pixels, which reads back as 1.3.
    length = Round(length * detailPixelsPerMil());
}

void TQVDrawBox::DetailDeConvertDim(double& length) const
{
    length = length / detailPixelsPerMil();
}

// Flips the point into the page frame, projects it if the window is isometric, then takes off the
// window's origin, scales and adds the window's corner. With the origin at 50, 10 pixels per
// millimetre and the window's left edge at 680, a frame x of 53 lands on pixel 710. The elevation
// matters only to the projection and is left unchanged.
void TQVDrawBox::DetailConvertXY(double& x, double& y, double& z) const
{
    double fx, fy;
    detailFrame(DoublePoint(x, y), fx, fy);
    if (detailStyle_ == dsIsometry) {
        TDoublePoint r;
        IsometricProject(DoublePoint3(fx, fy, z), IsoMode, r, workHeight_, IsoAngle);
        fx = r.X - DetailIsoOffsetX;
        fy = r.Y - DetailIsoOffsetY;
    }
    double dx = fx - DetailOriginX, dy = fy - DetailOriginY;
    DetailConvertDim(dx);
    DetailConvertDim(dy);
    x = DetailLeft + dx;
    y = DetailTop + dy;
}

// Undoes DetailConvertXY step by step in reverse order. In the isometric style one pixel stands
// for many points of space, so the caller must set z to the wanted elevation first; it selects
// which of them comes back.
void TQVDrawBox::DetailDeConvertXY(double& x, double& y, double& z) const
{
    double dx = x - DetailLeft, dy = y - DetailTop;
    DetailDeConvertDim(dx);
    DetailDeConvertDim(dy);
    double fx = DetailOriginX + dx, fy = DetailOriginY + dy;
    if (detailStyle_ == dsIsometry) {
        TDoublePoint r;
        IsometricUnproject(DoublePoint3(fx + DetailIsoOffsetX, fy + DetailIsoOffsetY, z), IsoMode, r,
                           workHeight_, IsoAngle);
        fx = r.X;
        fy = r.Y;
    }
    // The flips are their own inverse.
    detailFrame(DoublePoint(fx, fy), x, y);
}

void TQVDrawBox::IsoConvertDim(double& length) const
{
    length = Round(length * DotsPerMil() * viewScale_.Magnification);
}

void TQVDrawBox::IsoDeConvertDim(double& length) const
{
    DeConvertDim(length);
}

void TQVDrawBox::IsoConvertXY(double& x, double& y, double& z) const
{
    double fx, fy;
    detailFrame(DoublePoint(x, y), fx, fy);
    TDoublePoint r;
    IsometricProject(DoublePoint3(fx, fy, z), IsoMode, r, workHeight_, IsoAngle);
    // ConvertXY applies the page's flips itself, so the projected point is turned back to world
    // orientation first. Without this a page with its zero at the right or bottom would be flipped
    // twice.
    detailFrame(r, x, y);
    x += IsoShiftX;
    y += IsoShiftY;
    ConvertXY(x, y, z);
}

void TQVDrawBox::IsoDeConvertXY(double& x, double& y, double& z) const
{
    // Pixels go back to world points without undoing the projection.
    DeConvertXY(x, y, z);
}

// ---- pointing the window ---------------------------------------------------------------------------

void TQVDrawBox::ZoomDetailArea(const TDoubleRect& rect)
{
    const double w = std::fabs(rect.Left - rect.Right), h = std::fabs(rect.Top - rect.Bottom);
    // A band without width or height (or not a number) shows nothing.
    if (!(w > 0) || !(h > 0))
        return;
    // The smaller of the two ratios makes the whole area fit. A 300 by 200 window over an area of
    // 60 by 20 allows 5 and 10 pixels per millimetre; 5 is taken, which is 125 per cent at 4 dots
    // per millimetre.
    storeDetailScale(std::min(detailWidth_ / w, detailHeight_ / h) / dotsPerMilOrig_ * 100);
    // The rectangle's top-left corner as the page shows it, whichever way
    // the band was drawn.
    double x1, y1, x2, y2;
    detailFrame(DoublePoint(rect.Left, rect.Top), x1, y1);
    detailFrame(DoublePoint(rect.Right, rect.Bottom), x2, y2);
    DetailOriginX = std::min(x1, x2);
    DetailOriginY = std::min(y1, y2);
    if (detailStyle_ == dsIsometry)
        UpdateDetailFrame(true);
    Refresh();
}

void TQVDrawBox::ZoomDetailPoint(const TDoublePoint& point)
{
    // Kept so that a later change of scale can centre the window on the same point again.
    DetailCenter = point;
    double x, y;
    detailFrame(point, x, y);
    if (detailStyle_ == dsIsometry) {
        TDoublePoint r;
        IsometricProject(DoublePoint3(x, y, point.Z), IsoMode, r, workHeight_, IsoAngle);
        x = r.X - DetailIsoOffsetX;
        y = r.Y - DetailIsoOffsetY;
    }
    const double s = detailPixelsPerMil();
    if (usable(s)) {
        // The origin lies half a window before the point: 300 pixels at 10 per millimetre show 30
        // millimetres, so it goes 15 to the left. With an unusable scale the old origin stays.
        DetailOriginX = x - detailWidth_ / s / 2;
        DetailOriginY = y - detailHeight_ / s / 2;
    }
    Refresh();
}

bool TQVDrawBox::PointInDetailWindow(double x, double y) const
{
    if (!detailWindow_)
        return false;
    // With any other tool the isometric window lets the pointer through, and presses on it reach
    // the view behind.
    if (detailStyle_ == dsIsometry && ToolIdx != toolSelect)
        return false;
    const double right = double(SurfaceWidth()) - kDetailMargin;
    const TDoubleRect r =
        DoubleRect(right - detailWidth_, kDetailMargin, right, double(detailHeight_) + kDetailMargin);
    return PointInDoubleRect(DoublePoint(x, y), r);
}

// Projects the four corners of the area that the window covers, all at one elevation, and picks
// offsets that bring the middle of their bounding box to the middle of the window. With rescale
// set, the scale is first chosen so that the box fits too. It must run again whenever origin, size
// or scale changes.
void TQVDrawBox::UpdateDetailFrame(bool rescale)
{
    double s = detailPixelsPerMil();
    if (!usable(s))
        return;
    double w = detailWidth_ / s, h = detailHeight_ / s;
    const double x0 = DetailOriginX, y0 = DetailOriginY;
    const double z = GetRectElevation(x0, y0, x0 + w, y0 + h);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const TDoublePoint corner : {DoublePoint3(x0, y0, z), DoublePoint3(x0 + w, y0, z),
                                      DoublePoint3(x0 + w, y0 + h, z), DoublePoint3(x0, y0 + h, z)}) {
        TDoublePoint r;
        IsometricProject(corner, IsoMode, r, workHeight_, IsoAngle);
        minX = std::min(minX, r.X);
        minY = std::min(minY, r.Y);
        maxX = std::max(maxX, r.X);
        maxY = std::max(maxY, r.Y);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    if (rescale) {
        storeDetailScale(std::min(detailWidth_ / (maxX - minX), detailHeight_ / (maxY - minY))
                         / dotsPerMilOrig_ * 100);
        // The stored scale is rounded and clamped, so the window's extent is derived again from
        // what was really stored; the old extent would put the centre in the wrong place.
        s = detailPixelsPerMil();
        w = detailWidth_ / s;
        h = detailHeight_ / s;
    }
    // DetailConvertXY subtracts this offset and then the origin, so the box's centre ends up w / 2
    // from the left edge, which is the middle of the window.
    DetailIsoOffsetX = cx - w / 2 - x0;
    DetailIsoOffsetY = cy - h / 2 - y0;
}

void TQVDrawBox::UpdateIsoCentring()
{
    // Cleared before measuring, so that an earlier centring cannot enter the new one.
    IsoShiftX = IsoShiftY = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetFiguresExtent(minX, minY, maxX, maxY);
    // Moves the middle of the figures to the middle of the page. Figures from 40 to 140 on a page
    // 300 wide get a shift of 60 and then reach from 100 to 200.
    IsoShiftX = (workWidth_ - (maxX - minX)) / 2 - minX;
    IsoShiftY = (workHeight_ - (maxY - minY)) / 2 - minY;
}

void TQVDrawBox::GetDetailVisibleRect(TDoubleRect& rect) const
{
    double l = DetailLeft, t = DetailTop, r = double(DetailLeft) + detailWidth_,
           b = double(DetailTop) + detailHeight_, z = 0;
    DetailDeConvertXY(l, t, z);
    z = 0;
    DetailDeConvertXY(r, b, z);
    // The corners keep their place on the screen and are not sorted: with the page's zero at the
    // right, Left is greater than Right.
    rect = DoubleRect(l, t, r, b);
}

void TQVDrawBox::DetailWheelZoom(int delta)
{
    const bool autoRefresh = AutoRefresh();
    SetAutoRefresh(false);
    // The step is 10 points for each call, however large the delta. The setter leaves the origin
    // alone, so the content would drift away from the centre if ZoomDetailPoint did not follow,
    // after automatic refresh is restored.
    SetDetailScale(AddSat(detailScale_, delta > 0 ? 10 : -10));
    SetAutoRefresh(autoRefresh);
    ZoomDetailPoint(DetailCenter);
}

// ---- painting ------------------------------------------------------------------------------------------

void TQVDrawBox::paintDetailFrame(TCanvas& canvas, bool filled)
{
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().Style = psSolid;
    canvas.Pen().Color = DetailActive ? clRed : clBlack;
    canvas.Pen().SetWidth(DetailActive ? 3 : 2);
    // A bitmap left in the brush by earlier painting must not fill the frame.
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Color = pageColor_;
    canvas.Brush().Style = filled ? bsSolid : bsClear;
    canvas.Rectangle(AddSat(DetailLeft, 1), AddSat(DetailTop, 1), AddSat(DetailLeft, detailWidth_),
                     AddSat(DetailTop, detailHeight_));
    canvas.Pen().SetWidth(1);
}

void TQVDrawBox::PaintDetailWindow()
{
    if (!detailWindow_ || Locked)
        return;
    TCanvas& canvas = surfaceBitmap_->Canvas();
    UseDetailBitmapMapping();
    ClipToDetailWindow(&canvas);
    paintDetailFrame(canvas, true);
    // The window shows grid and guides whatever the main view does.
    PaintGrid(canvas);
    PaintGuides();
    DrawDetailContent();
    // Drawn a second time, now without a fill, because the content may have covered the outline.
    // The clip and the mapping are put back afterwards, so that later painting uses the main view
    // again.
    paintDetailFrame(canvas, false);
    ResetClip(&canvas);
    UseViewBitmapMapping();
}

} // namespace orvane
