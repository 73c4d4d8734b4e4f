// The figure base on the rendering engine: device conversions for hit tests,
// the hit test by shape kind, handles and decorations.

#include "figures/Figure.h"
#include "figures/HandleMarks.h"

#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>

namespace orvane {

TDoublePoint TFigure::ToDevice(const TDoublePoint& p) const
{
    if (!Drawing)
        return p;
    TDoublePoint d = p;
    Drawing->Engine().ConvertPoint(d.X, d.Y, d.Z);
    return d;
}

// Graying wins over everything. The layer-default marker resolves to the layer's pen colour;
// without a layer it is returned as it is.
TColor TFigure::EffectivePenColor(bool grayed) const
{
    if (grayed)
        return GrayedColor;
    if (PenColor == LayerDefaultColor && Layer)
        return Layer->DefaultPenColor;
    return PenColor;
}

bool TFigure::IsOnVisibleLayer() const
{
    return !Layer || Layer->Mode != 1;
}

// Builds the region on first use, after DeferRegion has noted its kind. Without a drawing the
// request stays pending, as there is no engine to build it.
HRGN TFigure::HitRegion()
{
    if (RgnHandle || RegionOnRequest == rdNone || !Drawing)
        return RgnHandle;
    const uint8_t kind = RegionOnRequest;
    // Cleared before the build, so a build that yields no region is not tried again until
    // DeferRegion asks anew.
    RegionOnRequest = rdNone;
    const TQVDrawEngine& engine = Drawing->Engine();
    switch (kind) {
    case rdFourCorners:
        RgnHandle = engine.PolygonDrawnRegion({GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)});
        break;
    case rdPolygon: RgnHandle = engine.PolygonDrawnRegion(GetPoints()); break;
    case rdCircle: RgnHandle = engine.CircleDrawnRegion(GetPointAt(1), Radius); break;
    case rdTextBox: RgnHandle = engine.CreatePolygonRegion(GetPointsUpTo(4)); break;
    default: break;
    }
    return RgnHandle;
}

void TFigure::DeferRegion(uint8_t kind)
{
    RgnHandle.Reset();
    RegionOnRequest = kind & 7;
}

bool TFigure::HitTestRegion(double x, double y)
{
    if (!Drawing || !HitRegion())
        return false;
    // The region is in device pixels, so the world point is converted before the test.
    TDoublePoint d = ToDevice(DoublePoint(x, y));
    return PtInRegion(RgnHandle, Round(d.X), Round(d.Y));
}

bool TFigure::HitTest(double x, double y)
{
    if (RegionHitTest && HitTestRegion(x, y))
        return true;
    switch (ShapeKind()) {
    case skTwoPoint: {
        const TDoublePoint pt = ToDevice(DoublePoint(x, y));
        return PointNearSegment(ToDevice(GetPointAt(1)), ToDevice(GetPointAt(2)), pt, 2, PenWidth);
    }
    case skBox: {
        const TDoublePoint pt = ToDevice(DoublePoint(x, y));
        const TDoublePoint p1 = ToDevice(GetPointAt(1)), p2 = ToDevice(GetPointAt(2));
        const TDoublePoint p3 = ToDevice(GetPointAt(3)), p4 = ToDevice(GetPointAt(4));
        if (PointNearSegment(p1, p2, pt, 2, PenWidth) || PointNearSegment(p2, p3, pt, 2, PenWidth) ||
            PointNearSegment(p3, p4, pt, 2, PenWidth) || PointNearSegment(p4, p1, pt, 2, PenWidth))
            return true;
        // Without a brush the inside does not count as a hit here, just the four sides tested
        // above.
        if (BrushStyle == 1)
            return false;
        return HitTestRegion(x, y);
    }
    case skCentreRadius: {
        if (Radius == 0)
            return false;
        TDoublePoint c = GetPointAt(1);
        // A ratio of squared distances, so no root is needed: 0.9 to 1.1 accepts about 94.9 to
        // 104.9 from the centre for a radius of 100. It works in world units, hence no ToDevice.
        double d = ((y - c.Y) * (y - c.Y) + (x - c.X) * (x - c.X)) / (Radius * Radius);
        if (0.9 < d && d < 1.1)
            return true;
        return BrushStyle != 1 && HitTestRegion(x, y);
    }
    default:
        return false;
    }
}

// Takes pixels, unlike HitTest, and measures the outline at a fixed pixel distance whatever the
// pen width.
bool TFigure::HitTestDevice(int x, int y)
{
    // Inside the hit region of the last drawing, or within 3 pixels of the
    // outline through the mapping the drawing's engine has now.
    if (HitRegion() && PtInRegion(RgnHandle, x, y))
        return true;
    if (!Drawing)
        return false;
    constexpr double tolerance = 3;
    const TDoublePoint pt = DoublePoint(x, y);
    switch (ShapeKind()) {
    case skCentreRadius: {
        double r = Radius;
        Drawing->Engine().ConvertDim(r);
        const double d = Distance(ToDevice(GetPointAt(1)), pt, true);
        // A radius converted to 50 is hit at 52.5 pixels from the centre and missed at 54. The
        // absolute value allows for a conversion that turns the sign.
        return std::isfinite(r) && std::fabs(d - std::fabs(r)) <= tolerance;
    }
    default: {
        const int count = int(Points.size());
        if (count == 0)
            return false;
        if (count == 1)
            return Distance(ToDevice(Points[0]), pt, true) <= tolerance;
        TDoublePoint previous = ToDevice(Points[0]);
        // The last pass wraps to point 0 through i % count: 4 box corners give 4 sides, while 4
        // points of another shape give 3.
        for (int i = 1; i <= count; ++i) {
            // Boxes close their outline.
            if (i == count && ShapeKind() != skBox)
                break;
            const TDoublePoint next = ToDevice(Points[size_t(i % count)]);
            if (DistanceToSegment(previous, next, pt) <= tolerance)
                return true;
            previous = next;
        }
        return false;
    }
    }
}

// Leaves all four outputs as the caller set them when there is no region, so they need a value
// beforehand. The cast is there because HitRegion may build the region on this call.
void TFigure::GetRegionExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    if (!Drawing || !const_cast<TFigure*>(this)->HitRegion())
        return;
    TRect box;
    if (GetRgnBox(RgnHandle, box) == RGN_ERROR)
        return;
    double x1 = box.Left, y1 = box.Top, z1 = 0;
    double x2 = box.Right, y2 = box.Bottom, z2 = 0;
    TQVDrawEngine& engine = Drawing->Engine();
    engine.DeConvertPoint(x1, y1, z1);
    engine.DeConvertPoint(x2, y2, z2);
    // Converting back can swap the corners, for instance where the Y axis is flipped, so they are
    // sorted again.
    maxX = std::max(x1, x2);
    minX = std::min(x1, x2);
    maxY = std::max(y1, y2);
    minY = std::min(y1, y2);
}

void TFigure::DrawHandle(TQVDrawEngine& engine, bool grayed, TModPoint* handle)
{
    if (!handle || !handle->Visible)
        return;
    const TColor color = grayed ? TColor(0x808080) : handle->Color;
    THandleMarks::Marker(engine, handle->Shape, color, handle->Point, handle->Size);
}

void TFigure::DrawHandles(TQVDrawEngine& engine, bool grayed)
{
    for (TModPoint* handle : Handles) {
        if (!DetailMode && handle->Hidden)
            continue;
        DrawHandle(engine, grayed, handle);
        // The pixel position is noted even for a handle that DrawHandle left out as invisible.
        // Detail and normal view have their own pair, so that drawing one does not displace the
        // other.
        TDoublePoint d = handle->Point;
        engine.ConvertPoint(d.X, d.Y, d.Z);
        if (DetailMode) {
            handle->DetailX = Round(d.X);
            handle->DetailY = Round(d.Y);
        } else {
            handle->DeviceX = Round(d.X);
            handle->DeviceY = Round(d.Y);
        }
    }
}

void TFigure::DrawWithCentreMark(TQVDrawEngine& engine, bool grayed)
{
    TDoublePoint d = RotationCentre;
    engine.ConvertPoint(d.X, d.Y, d.Z);
    int x = Round(d.X), y = Round(d.Y);
    // The value 1 asks the engine for no region.
    HRGN none = 1;
    engine.Canvas->Pen().Mode = pmXor;
    engine.DrawScreenCircle(x, y, 6, TracerColor, 1, 0, clNone, bsClear, none);
    engine.Canvas->Pen().Mode = pmXor;
    engine.DrawScreenCircle(x, y, 3, TracerColor, 1, 0, TracerColor, bsSolid, none);
    Draw(engine, grayed);
}

void TFigure::DrawDecorations(TQVDrawEngine& engine)
{
    const bool info = !Info().empty() && ShowInfo;
    // Most figures have neither: the drawing asks every figure on each repaint of the marks.
    const TBitmap* bitmap = AttachedBitmap();
    if (!bitmap && !info)
        return;
    // Over the marks drawn before it.
    THandleMarks::Flush(engine);
    TDoubleRect box;
    GetExtentRect(box);
    if (bitmap) {
        const TBitmapPlacement at = BitmapPlacement();
        engine.DrawAlignedGraphic(box, at.AlignV, at.OffsetX, at.OffsetY, at.AlignH, *bitmap);
    }
    // Centred below the box: for Left 10, Right 30 and Bottom 20 the text stands at (20, 23).
    if (info)
        engine.DrawCenteredText(DoublePoint((box.Left + box.Right) / 2, box.Bottom + 3.0), 0, Info(),
                                "Tahoma", 4.0);
}

void TFigure::DrawDecorationsDetail(TQVDrawEngine& engine)
{
    DrawDecorations(engine);
}

} // namespace orvane
