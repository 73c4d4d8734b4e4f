/*
 * Implements a straight segment whose two ends can each be glued to another figure. A glued figure
 * lists the line among its joined lines, and SetJoin1 and SetJoin2 keep that list in step with
 * Join1 and Join2, with one entry even when both ends are glued to the same figure. When such a
 * figure moves, JoinedFigureMoved shifts the glued ends, while Move leaves a line glued at both
 * ends where it is. Cloning, splitting and offsetting build their results through CreateTwoPoint,
 * so these begin unglued.
 */
#include "figures/Line.h"
#include "figures/FigureNaming.h"

#include "figures/HandleMarks.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "figures/ModPoint.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TLine)

TLine::TLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

TLine::~TLine()
{
    // Leave the lists of the figures the ends are glued to.
    ReleaseFrom(Join1, nullptr);
    // The other end is given as nullptr in both calls on purpose: with both ends glued to one
    // figure, naming the other join would skip the release and leave that figure with a pointer to
    // a destroyed line.
    ReleaseFrom(Join2, nullptr);
    Join1 = nullptr;
    Join2 = nullptr;
}

std::unique_ptr<TLine> TLine::CreateTwoPoint(const TDoublePoint& a, const TDoublePoint& b, const TStroke& stroke,
                                             int rowStyle, const TCreation& creation)
{
    return CreateTwoPoint(stroke.Width, a.X, a.Y, b.X, b.Y, stroke.Style, stroke.Color, rowStyle, creation.Layer,
                          creation.InDrawing, creation.Drawing);
}

std::unique_ptr<TLine> TLine::CreateTwoPoint(int penWidth, double x1, double y1, double x2, double y2,
                                             int penStyle, TColor penColor, int rowStyle, TLayer* layer,
                                             bool inDrawing, TDrawingServices* drawing)
{
    std::unique_ptr<TLine> line;
    {
        // The guard covers the constructor call alone; the name is made by MakeDefaultName after
        // its scope ends.
        const TNamedByMaker named;
        line = std::make_unique<TLine>(layer, inDrawing, drawing);
    }
    line->MakeDefaultName();
    // Defaults go in before the caller's values, which would otherwise be at risk of being
    // overwritten.
    line->InitDefaults();
    line->RowStyle = rowStyle;
    // Room for both ends at once (the array would grow twice).
    line->Points.reserve(2);
    line->SetPointAt(1, DoublePoint(x1, y1));
    line->SetPointAt(2, DoublePoint(x2, y2));
    // Current and base points start out equal; Clone relies on this and then replaces only the
    // current ones.
    line->SetBasePoint(1, DoublePoint(x1, y1));
    line->SetBasePoint(2, DoublePoint(x2, y2));
    line->PenWidth = penWidth;
    line->PenColor = penColor;
    line->PenStyle = penStyle;
    return line;
}

void TLine::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 2;
    // The setters are used rather than plain assignment, so that a line already glued also leaves
    // the other figures' lists.
    SetJoin1(nullptr);
    SetJoin2(nullptr);
    ArrowLength = 3.5;
    ArrowHalfWidth = 1.2;
    HollowArrows = false;
    KeepDirection = false;
    NoStartHandle = false;
}

// ---- joins ---------------------------------------------------------------------------------

void TLine::ReleaseFrom(TFigure* figure, TFigure* otherEnd)
{
    // One list entry stands for both ends, so it has to stay while the other end is still glued to
    // the same figure.
    if (!figure || figure == otherEnd)
        return;
    figure->ForgetJoinedLine(this);
}

void TLine::SetJoin1(TFigure* figure)
{
    if (figure == Join1)
        return;
    ReleaseFrom(Join1, Join2);
    Join1 = figure;
    // With both ends glued to F, SetJoin1(F) adds the entry and SetJoin2(F) finds Join1 equal and
    // adds none. SetJoin1(nullptr) then keeps the entry because Join2 still needs it, and
    // SetJoin2(nullptr) removes it.
    if (figure && figure != Join2)
        figure->EditJoinedLines().push_back(this);
}

void TLine::SetJoin2(TFigure* figure)
{
    if (figure == Join2)
        return;
    ReleaseFrom(Join2, Join1);
    Join2 = figure;
    if (figure && figure != Join1)
        figure->EditJoinedLines().push_back(this);
}

void TLine::Unjoin()
{
    SetJoin1(nullptr);
    SetJoin2(nullptr);
}

void TLine::ForgetJoin(TFigure* figure)
{
    // The counterpart for the figure's side: it clears the pointers without calling back into the
    // figure, whose list is left to the figure itself.
    if (Join1 == figure)
        Join1 = nullptr;
    if (Join2 == figure)
        Join2 = nullptr;
}

void TLine::JoinedFigureMoved(TFigure* figure, double dx, double dy)
{
    // A line with a free end that moves with the selection gets its shift from Move, which carries
    // the whole line; shifting the glued end here as well would move it twice. With both ends
    // glued Move shifts nothing, so the ends have to be moved here.
    if (MovingWithSelection && !(Join1 && Join2))
        return;
    // Each glued end moves once, also when both ends are glued to Figure.
    if (figure == Join1) {
        TDoublePoint p = GetPointAt(1);
        SetPointAt(1, DoublePoint3(p.X + dx, p.Y + dy, p.Z));
    }
    if (figure == Join2) {
        TDoublePoint p = GetPointAt(2);
        SetPointAt(2, DoublePoint3(p.X + dx, p.Y + dy, p.Z));
    }
    InvalidateRegion();
}

void TLine::Move(double dx, double dy)
{
    // The flag is cleared even when the line then stays put, so it does not hold back later calls
    // of JoinedFigureMoved.
    MovingWithSelection = false;
    if (!(Join1 && Join2))
        TFigure::Move(dx, dy);
}

// ---- shape -----------------------------------------------------------------------------------

void TLine::GetTypeName(std::string& text) const { text = "Line"; }
uint8_t TLine::ShapeKind() const { return skTwoPoint; }

void TLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    TDoublePoint a = GetPointAt(1);
    TDoublePoint b = GetPointAt(2);
    // The box spans the two end points only; pen width and arrowheads add nothing to it.
    maxX = std::max(a.X, b.X);
    minX = std::min(a.X, b.X);
    maxY = std::max(a.Y, b.Y);
    minY = std::min(a.Y, b.Y);
}

void TLine::BuildHandles(std::vector<TModPoint*>& list)
{
    if (!NoStartHandle) {
        TDoublePoint p = GetPointAt(1);
        AddHandle(list, hkLineEnd, 0, HandleColor, p.X, p.Y, 1);
    }
    TDoublePoint p = GetPointAt(2);
    // This end keeps number 2 even when the start has no handle, since dragging chooses the point
    // by the handle's index.
    AddHandle(list, hkLineEnd, 0, HandleColor, p.X, p.Y, 2);
}

bool TLine::SnapToPoint(double& x, double& y, double scale)
{
    if (TFigure::SnapToPoint(x, y, scale))
        return true;
    TDoublePoint a = GetPointAt(1);
    TDoublePoint b = GetPointAt(2);
    // The foot is worked out in copies, so x and y stay as they were when the method returns
    // false.
    double fx = x, fy = y;
    PerpendicularFoot(a, b, fx, fy);
    TDoublePoint f = DoublePoint(fx, fy);
    // The foot is taken on the endless line through both points, so one lying past an end of the
    // segment has to be turned down here.
    if (!PointNearSegment(a, b, f, 0.1, 1))
        return false;
    // The limit applies to the scaled distance, so the reach shrinks as scale grows: at scale 3 a
    // distance of 5 gives 15 and snaps, while 6 gives 18 and does not.
    if (scale * PointDistance(DoublePoint(x, y), f, true) >= 18)
        return false;
    x = fx;
    y = fy;
    return true;
}

// ---- drawing -----------------------------------------------------------------------------------

void TLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    // Outside a drawing the line is drawn in xor, where drawing the same pixels a second time
    // restores what was under them.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    TDoublePoint a = GetPointAt(1);
    TDoublePoint b = GetPointAt(2);
    engine.DrawArrowLineXY(a, b, {PenWidth, PenStyle, EffectivePenColor(grayed)},
                           {RowStyle, ArrowLength, ArrowHalfWidth, HollowArrows});
}

void TLine::DrawDecorations(TQVDrawEngine& engine)
{
    TFigure::DrawDecorations(engine);
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    // Each glued end gets a cross. While a THandleMarks is open on the engine the cross is kept
    // and drawn later with the other marks, otherwise it is drawn at once.
    if (Join1)
        THandleMarks::Marker(engine, 2, 0x0000FF, GetPointAt(1), 3);
    if (Join2)
        THandleMarks::Marker(engine, 2, 0x0000FF, GetPointAt(2), 3);
}

// ---- creation and dragging ---------------------------------------------------------------------

std::unique_ptr<TFigure> TLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    TDoublePoint a = tracer.GetPointAt(1);
    TDoublePoint b = tracer.GetPointAt(2);
    return CreateTwoPoint(a, b, making.Style.Pen, making.Style.RowStyle, making.Creation());
}

bool TLine::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex != 2)
        return false;
    SetPointAt(2, DoublePoint(x, y));
    return true;
}

void TLine::TraceMove(int clickIndex, double x, double y)
{
    if (clickIndex == 1)
        SetPointAt(2, DoublePoint(x, y));
}

TDoublePoint TLine::DragTarget(int index, double x, double y) const
{
    TDoublePoint t = DoublePoint(x, y);
    if (!KeepDirection)
        return t;
    TDoublePoint other = GetPointAt(index == 1 ? 2 : 1);
    // The direction comes from this line, not from the copy being dragged, so it stays the
    // original one throughout the drag.
    TDoublePoint dragged = GetPointAt(index == 1 ? 1 : 2);
    // The cursor point is turned about the other end until it lies in the old direction, so only
    // the length follows the cursor. With the other end at (0, 0), the dragged end at (10, 0) and
    // the cursor at (3, 4), the result is (5, 0).
    double turn = LineAngle(other, dragged) - LineAngle(other, t);
    return RotatedPoint(other, t, turn);
}

void TLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    if (!handle || !copy)
        return;
    copy->SetPointAt(handle->Index, DragTarget(handle->Index, x, y));
}

void TLine::ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure*, double x, double y,
                            uint8_t flags)
{
    if (!handle)
        return;
    TDoublePoint t = DragTarget(handle->Index, x, y);
    SetPointAt(handle->Index, t);
    // The end is handed to the drawing only when Shift and Ctrl are both held, and after the point
    // is set, with the position DragTarget returned rather than the raw cursor.
    if ((flags & sfShift) && (flags & sfCtrl) && drawing)
        drawing->BoundLinePoint(this, handle->Index, t);
    InvalidateRegion();
    ShapeChanged = true;
}

std::unique_ptr<TFigure> TLine::Clone()
{
    TDoublePoint b1 = GetBasePoint(1);
    TDoublePoint b2 = GetBasePoint(2);
    // Built from the base points, which sets both pairs; the current points are then put in place
    // below, leaving the base points as copied.
    auto line = CreateTwoPoint(b1, b2, StrokeOf(*this), RowStyle, CreationOf(*this));
    line->Angle = Angle;
    line->SetPointAt(1, GetPointAt(1));
    line->SetPointAt(2, GetPointAt(2));
    line->RotationCentre = RotationCentre;
    line->SetRotationAngle(RotationAngle());
    line->ArrowHalfWidth = ArrowHalfWidth;
    line->ArrowLength = ArrowLength;
    return line;
}

// ---- record ---------------------------------------------------------------------------------------

void TLine::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedDouble(tagArrowHalfWidth, stream, ArrowHalfWidth);
    WriteTaggedDouble(tagArrowLength, stream, ArrowLength);
}

void TLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // Both properties used here are 8-byte doubles; anything of another size is passed over and
    // the default stays.
    if (size != 8 || !data)
        return;
    double value;
    // Copied bytewise because data need not be aligned for a double.
    std::memcpy(&value, data, 8);
    if (tag == tagArrowHalfWidth)
        ArrowHalfWidth = value;
    else if (tag == tagArrowLength)
        ArrowLength = value;
}

void TLine::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    TDoublePoint a = GetPointAt(1), b = GetPointAt(2);
    // The vector line is given relative to origin, so an end lying at origin becomes (0, 0).
    list.push_back(TVectorObject::CreateLine(DoublePoint(a.X - origin.X, a.Y - origin.Y),
                                             DoublePoint(b.X - origin.X, b.Y - origin.Y)));
}

// ---- cross-class operations --------------------------------------------------------------------------

bool TLine::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    if (!HitTest(p.X, p.Y))
        return false;
    TDoublePoint a = GetPointAt(1);
    TDoublePoint b = GetPointAt(2);
    // At an end there is nothing to cut off (a piece where a later cutter
    // crosses where an earlier one cut): no line of no length. Beyond an
    // end the point lies on another figure (the piece that goes on there),
    // and a cut would double the line back over it.
    if (SamePoint(p, a) || SamePoint(p, b) || SegmentOvershoot(a, b, p) > 0)
        return false;
    // Both pieces keep the line's direction, from a to p and from p to b. This line itself is not
    // changed, and on the false returns above the list is left as it was.
    list.push_back(CreateTwoPoint(a, p, StrokeOf(*this), RowStyle, BesideOf(*this)));
    list.push_back(CreateTwoPoint(p, b, StrokeOf(*this), RowStyle, BesideOf(*this)));
    return true;
}

double TLine::SplitDistance(const TDoublePoint& p)
{
    if (!HitTest(p.X, p.Y))
        return std::numeric_limits<double>::infinity();
    // To the segment itself: of two pieces of one line, the one that goes
    // on past the other's end is nearer a point there.
    return DistanceToSegmentEnds(GetPointAt(1), GetPointAt(2), p);
}

bool TLine::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    TDoublePoint hit;
    const TDoublePoint a = GetPointAt(1), b = GetPointAt(2);
    if (!IntersectLines(a, b, p1, p2, hit, false, false))
        return false;
    // The crossings lie on the line: one that the segment test takes up to
    // 0.1 mm beyond an end belongs to the figure that goes on there (the
    // other piece of a line cut there), not to this one, unless it is the
    // end itself.
    if (SegmentOvershoot(a, b, hit) > PointTolerance)
        return false;
    // Replaces whatever points held; when the method returns false, points is left untouched.
    points.assign(1, hit);
    return true;
}

double TLine::GetLength()
{
    // The distance is measured in the plane, so a difference in Z between the ends does not count.
    return PointDistance(GetPointAt(1), GetPointAt(2), true);
}

std::unique_ptr<TFigure> TLine::CreateOffsetCopy(double distance)
{
    TDoublePoint a, b;
    OffsetSegment(GetPointAt(1), GetPointAt(2), a, b, distance);
    return CreateTwoPoint(a, b, StrokeOf(*this), RowStyle, BesideOf(*this));
}

std::unique_ptr<TFigure> TLine::ConvertToCurves()
{
    const TDoublePoint a = GetPointAt(1);
    const TDoublePoint b = GetPointAt(2);
    TDoublePoint q1, q3;
    // A cubic Bezier curve whose control points lie in order on the segment between its ends draws
    // that same segment. For a line from (0, 0) to (8, 0) they are at X = 2 and X = 6.
    PointAtRatio(a, b, q1, 0.25);
    PointAtRatio(a, b, q3, 0.75);
    const TDoublePointArr chain = {DoublePoint(a.X, a.Y), DoublePoint(q1.X, q1.Y), DoublePoint(q3.X, q3.Y),
                                   DoublePoint(b.X, b.Y)};
    return TPolyline::CreateFromBezierChain(chain, StrokeOf(*this), TFill{0, 0}, RowStyle, false, BesideOf(*this));
}

} // namespace orvane
