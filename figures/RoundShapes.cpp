/*
 * Small steps that the round shapes share: adding handles, reading and writing brush tags, fitting
 * point lists and turning a Bezier chain into a polyline. The functions keep no state; they work
 * on the figure or list passed in. The record readers change their target only after the payload
 * has been decoded, so a malformed one leaves the earlier value standing.
 */
#include "figures/RoundShapes.h"

#include "figures/Polyline.h"
#include "figures/PropertyValues.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"

namespace orvane::roundshape {

// Outside a drawing there is nothing to hold handles, so the list stays as it was; a null result
// from AddModPoint is not listed either, which keeps the list free of null entries.
void AddSizedHandle(TFigure& figure, std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
               double size, const TDoublePoint& p, int index)
{
    if (!figure.Drawing)
        return;
    TModPoint* handle =
        figure.Drawing->AddModPoint(&figure, {kind, shape, color, size, DoublePoint(p.X, p.Y), index});
    if (handle)
        list.push_back(handle);
}

double PlaneDistance(const TDoublePoint& a, double x, double y)
{
    return PointDistance(a, DoublePoint(x, y), true);
}

void PointsFromChain(const T2DPointArray& chain, TDoublePointArr& points)
{
    // Counts the points already there, since the chain is appended: 3 present and 4 new reserve 7.
    points.reserve(points.size() + chain.size());
    for (const T2DPoint& p : chain)
        points.push_back(DoublePoint(p.X, p.Y));
}

bool ReadTenths(const void* data, int64_t size, double& value)
{
    int32_t tenths;
    if (!record::ReadInt(data, size, tenths))
        return false;
    // Divided by 10.0 to keep the fraction: 125 becomes 12.5, where an integer division would give
    // 12.
    value = tenths / 10.0;
    return true;
}

// The result tells whether the tag belongs to the brush, not whether its payload was good: a brush
// tag of the wrong size still returns true and leaves the figure's value alone.
bool ReadBrush(TFigure& figure, uint8_t tag, const void* data, int64_t size)
{
    if (tag == rtBrushStyle) {
        uint8_t v;
        if (record::ReadByte(data, size, v))
            figure.BrushStyle = v;
        return true;
    }
    if (tag == rtBrushColor) {
        int32_t v;
        if (record::ReadInt(data, size, v))
            figure.BrushColor = v;
        return true;
    }
    return false;
}

void WriteBrush(const TFigure& figure, TStream& stream)
{
    WriteTaggedByte(rtBrushStyle, stream, static_cast<uint8_t>(figure.BrushStyle & 0xFF));
    WriteTaggedInt(rtBrushColor, stream, figure.BrushColor);
}

// Both first points are read before the resize, as they fill the gaps. With count 4, a figure of 2
// points gets points 3 and 4 equal to point 1, and one of 6 loses its last two. Without base
// points, the current first point stands in for the base one.
void FitPoints(TFigure& figure, int count)
{
    TDoublePoint first = figure.GetPointAt(1);
    TDoublePoint firstBase = figure.BasePointCount() == 0 ? first : figure.GetBasePoint(1);
    figure.Points.resize(size_t(count), first);
    figure.ResizeBasePoints(size_t(count), firstBase);
    figure.PointCount = count;
}

std::unique_ptr<TFigure> ChainPolyline(const TFigure& shape, const TDoublePointArr& chain, bool closed)
{
    // One cubic Bezier segment takes four points, so a shorter chain holds no curve and gives
    // null.
    if (chain.size() < 4)
        return nullptr;
    return TPolyline::CreateFromBezierChain(chain, StrokeOf(shape), FillOf(shape), 0, closed, BesideOf(shape));
}

void CopyTurnState(const TFigure& from, TFigure& to)
{
    to.Angle = from.Angle;
    to.RotationCentre = from.RotationCentre;
    to.SetRotationAngle(from.RotationAngle());
}

} // namespace orvane::roundshape
