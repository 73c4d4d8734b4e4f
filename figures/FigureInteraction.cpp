// How a figure meets the mouse: its handles, snapping, the handle drag
// through a primitive copy (rotation with snapping to right angles included)
// and the rubber-band tracer of the creation protocol.

#include "figures/Figure.h"
#include "figures/FigureStyle.h"

#include "figures/Line.h"
#include "figures/ModPoint.h"

#include <cmath>
#include <numbers>

namespace orvane {

// ---- handles -------------------------------------------------------------------------------

TModPoint* TFigure::AddHandle(std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
                              double x, double y, int index)
{
    // A figure outside a drawing gets no handles, and a handle the drawing does not give is not
    // listed, so the list holds no null pointers and its loops need no check.
    if (!Drawing)
        return nullptr;
    TModPoint* handle =
        Drawing->AddModPoint(this, {kind, shape, color, HandleSize, DoublePoint(x, y), index});
    if (handle)
        list.push_back(handle);
    return handle;
}

// Forgets the active handle first, so that it does not go on pointing at one the drawing has taken
// out. Selected and SelectOrder stay as they are, which lets RefreshHandles use this in the middle
// of a selection.
void TFigure::RemoveHandles()
{
    // The list keeps its room: a selected figure makes its handles again on
    // every repaint of the selection.
    SetActiveHandle(nullptr);
    if (Drawing)
        for (size_t i = 0; i < Handles.size(); ++i)
            Drawing->RemoveModPoint(Handles[i]);
    if (!Handles.empty())
        Handles.Items().clear();
}

void TFigure::Select()
{
    // A figure already selected stops here; building again would add a second set of handles to
    // the drawing.
    if (!BeginSelect())
        return;
    if (RotationHandles)
        BuildRotateHandles(Handles.Items());
    else
        BuildHandles(Handles.Items());
    if (Drawing)
        Drawing->SetSelectionChangedMark(true);
}

bool TFigure::BeginSelect()
{
    if (Selected)
        return false;
    Selected = true;
    Handles.clear();
    // Each selection draws a new number, so a figure deselected and selected again changes its
    // place in the order. Deselect puts it back to 0.
    SelectOrder = NextSelectOrder();
    return true;
}

void TFigure::Deselect()
{
    if (!Selected)
        return;
    Selected = false;
    SelectOrder = 0;
    AlignAnchor = false;
    // Must come before the list is cleared: the drawing is told which handles to remove from the
    // pointers in it.
    RemoveHandles();
    Handles.clear();
}

// Builds the handles anew from the present shape. Unlike Deselect followed by Select, it keeps
// SelectOrder, AlignAnchor and a rotation centre the user has moved.
void TFigure::RefreshHandles()
{
    if (!Selected)
        return;
    RemoveHandles();
    if (RotationHandles)
        BuildRotateHandles(Handles.Items());
    else
        BuildHandles(Handles.Items());
    if (Drawing)
        Drawing->SetSelectionChangedMark(true);
}

void TFigure::SelectForRotation()
{
    // Select does nothing on a selected figure, so ordinary handles have to go before the rotation
    // handles can be built.
    if (Selected)
        Deselect();
    RotationHandles = true;
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    // The centre starts in the middle of the extent: x from 10 to 30 gives 20. It is set before
    // Select, because BuildRotateHandles places handle 5 on it.
    RotationCentre.X = (maxX + minX) / 2;
    RotationCentre.Y = (maxY + minY) / 2;
    Select();
}

void TFigure::BuildHandles(std::vector<TModPoint*>& list)
{
    TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2), p3 = GetPointAt(3), p4 = GetPointAt(4);
    switch (ShapeKind()) {
    case skTwoPoint:
        AddHandle(list, hkLineEnd, 0, HandleColor, p1.X, p1.Y, 1);
        AddHandle(list, hkLineEnd, 0, HandleColor, p2.X, p2.Y, 2);
        break;
    case skBox:
        // Handle numbers run around the box: corner k has number 2k - 1 and the middle of the side
        // after it 2k. Corner 3 is thus handle 5, and the side from corner 4 back to corner 1 is
        // handle 8. The list holds the corners first, so a place in it is not the handle's number.
        AddHandle(list, hkBox, 0, HandleColor, p1.X, p1.Y, 1);
        AddHandle(list, hkBox, 0, HandleColor, p2.X, p2.Y, 3);
        AddHandle(list, hkBox, 0, HandleColor, p3.X, p3.Y, 5);
        AddHandle(list, hkBox, 0, HandleColor, p4.X, p4.Y, 7);
        if (!Diagonal) {
            AddHandle(list, hkBox, 0, HandleColor, (p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, 2);
            AddHandle(list, hkBox, 0, HandleColor, (p2.X + p3.X) / 2, (p2.Y + p3.Y) / 2, 4);
            AddHandle(list, hkBox, 0, HandleColor, (p3.X + p4.X) / 2, (p3.Y + p4.Y) / 2, 6);
            AddHandle(list, hkBox, 0, HandleColor, (p4.X + p1.X) / 2, (p4.Y + p1.Y) / 2, 8);
        }
        break;
    case skCentreRadius:
        // All four carry index 0, since none stands for a point of the figure: ApplyHandleDrag
        // takes the radius from the copy and does not look at the index.
        AddHandle(list, hkRadius, 0, HandleColor, p1.X, p1.Y + Radius, 0);
        AddHandle(list, hkRadius, 0, HandleColor, p1.X, p1.Y - Radius, 0);
        AddHandle(list, hkRadius, 0, HandleColor, p1.X + Radius, p1.Y, 0);
        AddHandle(list, hkRadius, 0, HandleColor, p1.X - Radius, p1.Y, 0);
        break;
    default:
        break;
    }
}

void TFigure::BuildRotateHandles(std::vector<TModPoint*>& list)
{
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    AddHandle(list, hkRotateCorner, 1, RotateHandleColor, minX, minY, 1);
    AddHandle(list, hkRotateCorner, 1, RotateHandleColor, maxX, minY, 2);
    AddHandle(list, hkRotateCorner, 1, RotateHandleColor, maxX, maxY, 3);
    AddHandle(list, hkRotateCorner, 1, RotateHandleColor, minX, maxY, 4);
    AddHandle(list, hkRotateCentre, 5, RotateCentreColor, RotationCentre.X, RotationCentre.Y, 5);
}

// ---- snapping --------------------------------------------------------------------------------

namespace {

// The reach is a square, edges included, and is measured after scaling: at scale 4 a point may be
// up to 3 figure units away on each axis.
bool withinSnap(double scale, double x, double y, const TDoublePoint& p)
{
    return scale * std::fabs(p.X - x) <= 12 && scale * std::fabs(p.Y - y) <= 12;
}

} // namespace

// The first point within reach wins, in point order, even if a later one is nearer. When nothing
// is in reach x and y are left untouched.
bool TFigure::SnapToPoint(double& x, double& y, double scale)
{
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint p = GetPointAt(i);
        if (withinSnap(scale, x, y, p)) {
            x = p.X;
            y = p.Y;
            return true;
        }
    }
    if (Selected) {
        for (size_t i = 1; i < Handles.size(); ++i) {
            const TDoublePoint& p = Handles[i]->Point;
            if (withinSnap(scale, x, y, p)) {
                x = p.X;
                y = p.Y;
                return true;
            }
        }
    }
    return false;
}

// ---- primitive copies, tracers and handle drags ----------------------------------------------------

namespace {

std::unique_ptr<TFigure> makePrimitive(uint8_t kind, const TDoublePointArr& points, double radius)
{
    // Missing points still give a line: with one point both ends lie on it, with none both lie at
    // the default point.
    if (kind == skTwoPoint) {
        TDoublePoint a = points.size() > 0 ? points[0] : TDoublePoint{};
        TDoublePoint b = points.size() > 1 ? points[1] : a;
        return TLine::CreateTwoPoint(a, b, TracerStroke, 0, {});
    }
    // A kind without a maker gives null, which callers must expect.
    const TPrimitiveMaker& maker = PrimitiveMaker(kind);
    if (!maker)
        return nullptr;
    return maker(points, radius);
}

} // namespace

// CreateDragCopy and ApplyHandleDrag both switch on this kind, so what is read back from the copy
// matches what was put into it. BuildHandles and CreateTracer go by ShapeKind instead.
uint8_t TFigure::DragKind() const
{
    return ShapeKind();
}

std::unique_ptr<TFigure> TFigure::CreateDragCopy()
{
    uint8_t kind = DragKind();
    TDoublePointArr points;
    switch (kind) {
    case skTwoPoint: points = {GetPointAt(1), GetPointAt(2)}; break;
    case skBox: points = {GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)}; break;
    case skCentreRadius: points = {GetPointAt(1)}; break;
    case skFreeQuad: points = GetPoints(); break;
    default: return nullptr;
    }
    auto copy = makePrimitive(kind, points, Radius);
    if (!copy)
        return nullptr;
    SetPrimitiveSettings(*copy);
    if (kind == skBox)
        copy->Diagonal = Diagonal;
    if (kind == skCentreRadius)
        copy->Radius = Radius;
    // RotateByHandleOnCopy turns the copy about the copy's own centre, so it has to start with the
    // figure's.
    copy->RotationCentre = RotationCentre;
    return copy;
}

// The rubber band starts with no size: every point lies at (x, y), and a radius is 0. Null for
// kinds not drawn this way.
std::unique_ptr<TFigure> TFigure::CreateTracer(double x, double y) const
{
    uint8_t kind = ShapeKind();
    TDoublePoint p = DoublePoint(x, y);
    TDoublePointArr points;
    switch (kind) {
    case skTwoPoint: points = {p, p}; break;
    case skBox: points = {p, p, p, p}; break;
    case skCentreRadius: points = {p}; break;
    default: return nullptr;
    }
    auto tracer = makePrimitive(kind, points, 0);
    if (tracer) {
        SetPrimitiveSettings(*tracer);
        if (kind == skCentreRadius)
            tracer->Radius = 0;
    }
    return tracer;
}

std::unique_ptr<TFigure> TFigure::CreateFromTracer(const TFigureMaking&, TFigure&) const
{
    return nullptr;
}

TFigureMaking MakingFor(TDrawingServices* drawing, TLayer* layer)
{
    TFigureMaking making{drawing, layer, {}, {}};
    // Without a drawing the style and options keep their defaults; the layer is still passed on.
    if (!drawing)
        return making;
    making.Style = drawing->DefaultStyle();
    making.Options = {drawing->DefaultPLineClosed(), drawing->DefaultTextHeight(), drawing->Font(),
                      drawing->DefaultPictureFolder(), drawing->UserFigureName()};
    return making;
}

bool TFigure::TraceClick(int, double, double) { return false; }
void TFigure::TraceMove(int, double, double) {}

bool TFigure::TraceKey(int&, uint16_t&, uint8_t, bool& finish)
{
    // Set even though the key is not taken, so the caller does not read an old value.
    finish = false;
    return false;
}

void TFigure::HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                             uint8_t flags)
{
    // A copy of a class that moves no points of its own ends the chain here.
    if (copy && copy != this)
        copy->HandleDragMove(drawing, handle, copy, x, y, flags);
}

void TFigure::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    switch (DragKind()) {
    case skTwoPoint:
    case skFreeQuad:
        // The handle's index is the number of the point it moves, so the pointer's position goes
        // straight into that point.
        if (handle)
            SetPointAt(handle->Index, DoublePoint(x, y));
        break;
    case skBox:
        // All the points come from the copy, because one box handle can move several of them.
        if (copy) {
            for (int i = 1; i <= PointCount; ++i)
                SetPointAt(i, copy->GetPointAt(i));
        }
        break;
    case skCentreRadius:
        if (copy)
            Radius = copy->Radius;
        break;
    default:
        break;
    }
    // The region and the changed mark follow the new geometry, so this comes after the switch.
    InvalidateRegion();
    ShapeChanged = true;
}

double SnappedTurn(double from, double to)
{
    using std::numbers::pi;
    // The turn as the handle made it, in (-180, 180] degrees: a turn that
    // passes angle 0 is no turn of nearly a whole circle.
    double d = std::remainder(to - from, 2 * pi);
    // The remainder can be either -pi or pi for a half turn; both become 180 degrees. Going from
    // 170 to -170 degrees gives -340, which the remainder makes a turn of 20.
    if (d <= -pi)
        d += 2 * pi;
    double s = SignOf(d);
    double g = std::fabs(d);
    // A turn up to 5 degrees past a right angle falls back onto it (93 and
    // -92 degrees turn by 90 and -90; 86 stays 86).
    const double snap = pi / 36;
    // Quarter 0 counts too: a turn of 3 degrees either way becomes none, so a slight move of the
    // mouse does not tilt the figure.
    for (int quarter = 0; quarter <= 4; ++quarter) {
        double right = quarter * pi / 2;
        if (g >= right && g - right < snap) {
            g = right;
            break;
        }
    }
    return s * g;
}

void TFigure::RotateByHandleOnCopy(TDrawingServices*, TModPoint* handle, std::unique_ptr<TFigure>& copy,
                                   double x, double y, uint8_t)
{
    if (!handle || !copy)
        return;
    // Handle 5 is the centre. Dragging it moves only the copy's centre and turns nothing.
    if (handle->Index == 5) {
        copy->RotationCentre.X = x;
        copy->RotationCentre.Y = y;
        return;
    }
    TDoublePoint c = copy->RotationCentre;
    double turn = SnappedTurn(LineAngle(c, handle->Point), LineAngle(c, DoublePoint(x, y)));
    // The turn is the whole angle from the handle's own position to the pointer, so each move
    // starts from a fresh, unturned copy. Turning the previous copy again would add the turns up:
    // 20 and then 30 degrees would show 50. The copy can come back null.
    copy = CreateDragCopy();
    if (copy)
        copy->Rotate(copy->RotationCentre, turn);
}

void TFigure::RotateByHandle(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    if (!handle)
        return;
    if (handle->Index == 5) {
        // The drag moved the centre on the copy only; here the figure takes it over, its points
        // unchanged.
        if (copy)
            RotationCentre = copy->RotationCentre;
        return;
    }
    TDoublePoint c = RotationCentre;
    // Computed as for the copy, snapping included, so with the same centre and pointer position
    // the figure turns by the angle the copy showed.
    double turn = SnappedTurn(LineAngle(c, handle->Point), LineAngle(c, DoublePoint(x, y)));
    Rotate(RotationCentre, turn);
}

} // namespace orvane
