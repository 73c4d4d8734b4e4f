/*
 * Builds the dimensions that lines, polylines and rectangles carry as children. A rebuild empties
 * Children and makes them again from the current points and flags, so it has to run after either
 * changes, as the segment toggle does. Every dimension comes from one maker that needs a second
 * segment to know the outer side: rectangles pass their opposite side, while lines and polylines
 * pass a helper segment beside their own.
 */
#include "figures/FigureChildren.h"

#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "geometry/PointGeometry.h"

namespace orvane {

namespace {

// How far the helper segment of a dimension lies from its side.
constexpr double HelperOffset = 5.0;

// An aligned dimension of A-B on the right of the direction A -> B.
std::unique_ptr<TADimLine> DimensionRightOf(const TDoublePoint& a, const TDoublePoint& b,
                                            TDrawingServices* drawing)
{
    TDoublePoint c, d;
    OffsetSegment(a, b, c, d, HelperOffset);
    return MakeAlignedDim(a, b, c, d, drawing);
}

} // namespace

std::unique_ptr<TADimLine> MakeAlignedDim(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c,
                                          const TDoublePoint& d, TDrawingServices* drawing)
{
    auto dim = TFigure::New<TADimLine>(nullptr, true, drawing);
    TDoublePoint third;
    // The negative distance runs away from C-D: with middles (5, 0) and (5, 10), point 3 lands at
    // (5, -6).
    PointAtDistance(MidPoint(a, b), MidPoint(c, d), true, -6, third);
    const TDoublePoint points[] = {a, b, third};
    for (int n = 1; n <= 3; ++n) {
        const TDoublePoint p = DoublePoint(points[n - 1].X, points[n - 1].Y);
        dim->SetPointAt(n, p);
        dim->SetBasePoint(n, p);
    }
    return dim;
}

void TLine::RebuildChildren()
{
    ClearChildren();
    Children.push_back(DimensionRightOf(GetPointAt(1), GetPointAt(2), Drawing));
}

void TPolyline::RebuildChildren()
{
    ClearChildren();
    for (int k = 0; k < SegmentCount() && k < PointCount; ++k) {
        if (!Segments[size_t(k)].DimensionLine)
            continue;
        const TDoublePoint a = GetPointAt(k + 1);
        // A segment after the last point closes the outline: with 4 points, k = 3 runs from point
        // 4 back to point 1.
        const TDoublePoint b = GetPointAt(k + 2 > PointCount ? 1 : k + 2);
        Children.push_back(DimensionRightOf(a, b, Drawing));
    }
}

void TPolyline::ToggleSegmentDimension(int n)
{
    TPlSegment* segment = Segment(n + 1);
    if (!segment)
        return;
    segment->DimensionLine = !segment->DimensionLine;
    RebuildChildren();
}

void TRectangle::RebuildChildren()
{
    ClearChildren();
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2), p3 = GetPointAt(3), p4 = GetPointAt(4);
    // Just the middle of the opposite side counts, so the order of its two ends is free.
    if (DimSide12)
        Children.push_back(MakeAlignedDim(p1, p2, p4, p3, Drawing));
    if (DimSide34)
        Children.push_back(MakeAlignedDim(p3, p4, p1, p2, Drawing));
    if (DimSide14)
        Children.push_back(MakeAlignedDim(p1, p4, p2, p3, Drawing));
    if (DimSide23)
        Children.push_back(MakeAlignedDim(p3, p2, p1, p4, Drawing));
}

} // namespace orvane
