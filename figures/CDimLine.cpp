/*
 * Implements a dimension line between two measured points, labelled with a diameter prefix and
 * drawn with optional inner and outer guides. A tracer collects two clicks and is then turned into
 * the finished figure; later drags move points on a copy first and reach the figure when the drag
 * is applied. Labels, shared menu items and shared record fields go through the dimline helpers
 * and the base class, while this code adds the two guide flags to each of those paths.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "figures/FigureStyle.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TCDimLine)

using namespace dimline;

// ---- TCDimLine ----------------------------------------------------------------------------------

namespace {

// The diameter sign.
constexpr const char* DiameterSign = "\xC3\x98";

} // namespace

// The third point has no part in the length.
double TCDimLine::MeasuredLength() const
{
    return PointDistance(GetPointAt(1), GetPointAt(2), true);
}

void TCDimLine::GetTypeName(std::string& text) const { text = "CDimLine"; }

void TCDimLine::InitDefaults()
{
    // The base defaults go first so that the assignments below override them.
    TDimLine::InitDefaults();
    // Two measured points; the third (on their bisector) is carried along
    // by the tracer and the finished figure but not stored.
    PointCount = 2;
    Prefix = DiameterSign;
    Labeling = 0;
    AlwaysHorizontal = true;
    InnerGuide = false;
    OuterGuide = true;
}

// The figure has no box to offer four corners, so each end point carries two corner handles,
// numbered 1 and 2, then 3 and 4. The centre is reset to the midpoint on each call: ends (0, 0)
// and (10, 4) give (5, 2).
void TCDimLine::BuildRotateHandles(std::vector<TModPoint*>& list)
{
    if (!Drawing)
        return;
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    RotationCentre = DoublePoint((p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2);
    AddHandle(list, hkRotateCorner, 0, RotateHandleColor, p1.X, p1.Y, 1);
    AddHandle(list, hkRotateCorner, 0, RotateHandleColor, p1.X, p1.Y, 2);
    AddHandle(list, hkRotateCorner, 0, RotateHandleColor, p2.X, p2.Y, 3);
    AddHandle(list, hkRotateCorner, 0, RotateHandleColor, p2.X, p2.Y, 4);
    AddHandle(list, hkRotateCentre, 0, RotateCentreColor, RotationCentre.X, RotationCentre.Y, 5);
}

void TCDimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // The region's box; the measured points before the first drawing.
    PointsOrRegionExtent(maxX, maxY, minX, minY, false, false);
}

bool TCDimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

std::unique_ptr<TFigure> TCDimLine::Clone()
{
    auto copy = CloneAs<TCDimLine>();
    // A flag added to this class has to be copied here as well as saved and loaded below.
    copy->AlwaysHorizontal = AlwaysHorizontal;
    copy->InnerGuide = InnerGuide;
    copy->OuterGuide = OuterGuide;
    return copy;
}

void TCDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    // Fills color and style, which hold no value until then, so it must precede LabelStyle.
    PrepareDraw(engine, grayed, color, style);
    engine.DrawCDimLine(GetPointAt(1), GetPointAt(2), LabelStyle(color, style), AlwaysHorizontal, OuterGuide,
                        InnerGuide, RgnHandle);
}

std::unique_ptr<TFigure> TCDimLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    return MakeFromTracer<TCDimLine>(making.Drawing, making.Layer, tracer, OnBisector);
}

std::unique_ptr<TFigure> TCDimLine::CreateTracer(double x, double y) const
{
    auto tracer = MakeTracer<TCDimLine>(x, y);
    tracer->AlwaysHorizontal = false;
    return tracer;
}

// Returns true at the second click, when both measured points are known; other click numbers
// change nothing.
bool TCDimLine::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex < 1 || clickIndex > 2)
        return false;
    PlacePoint(clickIndex, DoublePoint(x, y));
    if (clickIndex != 2)
        return false;
    // Gives the tracer its third point too, at the same spot as the second.
    PlacePoint(3, DoublePoint(x, y));
    return true;
}

std::unique_ptr<TFigure> TCDimLine::CreateDragCopy() { return MakeDragCopy<TCDimLine>(); }

// Moves the point on the copy only; a handle with index 0 or a null copy is ignored.
void TCDimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                               uint8_t)
{
    const int n = HandleIndex(handle);
    if (n && copy)
        copy->SetPointAt(n, DoublePoint(x, y));
}

void TCDimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t)
{
    // The same OnBisector rule is passed when a figure is made from its tracer.
    ApplyDimHandleDrag(handle, copy, x, y, OnBisector);
}

void TCDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {"Inside", "Left", "Right"}, true, AlwaysHorizontal);
    // Offsets 15 and 16 must match those tested in PopupItemClick, and id is left at the next free
    // one: a first id of 100 gives 115, 116 and then 117.
    menu.push_back({"Inner Guide", FirstPopupId() + 15, InnerGuide, 0});
    menu.push_back({"Outer Guide", FirstPopupId() + 16, OuterGuide, 0});
    id = FirstPopupId() + 17;
}

void TCDimLine::PopupItemClick(int id)
{
    const int k = id - FirstPopupId();
    // The shared items get the first chance at the click; the 3 matches the three label positions
    // listed in AddPopupItems.
    if (DimPopupItemClick(k, 3, &AlwaysHorizontal) || (k != 15 && k != 16))
        return;
    bool& guide = k == 15 ? InnerGuide : OuterGuide;
    guide = !guide;
    InvalidateRegion();
    MarkChanged();
}

void TCDimLine::SaveToStream(TStream& stream)
{
    SaveDimStream(stream, &AlwaysHorizontal);
    WriteTaggedBool(tagInnerGuide, stream, InnerGuide);
    WriteTaggedBool(tagOuterGuide, stream, OuterGuide);
}

void TCDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t value;
    // On false there is nothing left to do here, and value must not be read.
    if (!SetDimStreamProperty(tag, data, size, &AlwaysHorizontal, value))
        return;
    if (tag == tagInnerGuide)
        InnerGuide = value == 1;
    else if (tag == tagOuterGuide)
        OuterGuide = value == 1;
}

} // namespace orvane
