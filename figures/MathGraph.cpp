/*
 * Draws a function typed as text, with its axes and optional ticks and labels, inside an upright
 * rectangle. The base rectangle supplies the four corners and the common record handling; a fifth
 * point holds the origin of the axes and can be dragged on its own. While the automatic centring
 * flag is on, reshaping the box puts that origin back in the middle. Drawing goes from box to axes
 * to curve, with a separate pen for each. Copies are made by writing the figure's record and
 * reading it back, so saving and loading have to agree.
 */
#include "figures/MathGraph.h"

#include "figures/BoxFigure.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "figures/PropertyValues.h"
#include "figures/ShapeDraw.h"
#include "figures/ShellServices.h"
#include "geometry/TaggedStream.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TMathGraph)

namespace {

constexpr TColor OriginHandleColor = 0x0000FF;
constexpr double OriginHandleSize = 2;
constexpr uint8_t OriginHandleShape = 1;

} // namespace

TMathGraph::TMathGraph(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TRectangle(layer, inDrawing, drawing)
{
}

std::unique_ptr<TMathGraph> TMathGraph::Create(const TDoublePoint& a, const TDoublePoint& b,
                                               const TStroke& stroke, const TFill& fill,
                                               const TCreation& creation)
{
    // Corners 1 and 3 are opposite, so their midpoint is the centre: (0, 0) and (40, 20) give an
    // origin of (20, 10). It is set both as a point and as a base point, as SetOriginToCenter does
    // too.
    auto graph = CreateBoxFigure<TMathGraph>(a, b, stroke, fill, creation);
    const TDoublePoint origin = MidPoint(graph->GetPointAt(1), graph->GetPointAt(3));
    graph->SetPointAt(OriginPoint, origin);
    graph->SetBasePoint(OriginPoint, origin);
    return graph;
}

void TMathGraph::GetTypeName(std::string& text) const
{
    text = "MathGraph";
}
uint8_t TMathGraph::ShapeKind() const
{
    return skBox;
}

void TMathGraph::InitDefaults()
{
    // The base runs first so that it cannot undo the values below, and because the box, axis and
    // label settings are copied from the pen as it stands afterwards. From then on the pens are
    // independent: PenColor and its companions draw the curve only.
    TRectangle::InitDefaults();
    PointCount = 5;
    Expression = DefaultExpression;
    UnitLength = DefaultUnitLength;
    BoxPenColor = PenColor;
    BoxPenStyle = PenStyle;
    BoxPenWidth = PenWidth;
    AxisPenColor = PenColor;
    AxisPenStyle = PenStyle;
    AxisPenWidth = PenWidth;
    AutoCentre = true;
    Marks = mkTicksAndLabels;
    PiUnits = false;
    LabelColor = PenColor;
    LabelStep = 1;
}

std::unique_ptr<TFigure> TMathGraph::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Only the box is taken from the tracer; Create works out a centred origin.
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint b = tracer.GetPointAt(3);
    return Create(a, b, making.Style.Pen, making.Style.Brush, making.Creation());
}

// ---- editing ----------------------------------------------------------------------------------

int TMathGraph::Edit()
{
    // The dialog edits a copy, so cancelling leaves Expression as it was and returns 0. The text
    // is not checked here; an empty one is accepted and makes Draw stop after the box and axes.
    std::string value = Expression;
    if (!Shell().InputQuery("Math Graph Source", "Enter the function to be drawn. Use x as variable", value))
        return 0;
    Expression = value;
    return 1;
}

void TMathGraph::SetOriginToCenter()
{
    // Besides moving the origin, this turns AutoCentre back on, so later drags of the box handles
    // keep the origin centred until the origin itself is dragged.
    const TDoublePoint origin = MidPoint(GetPointAt(1), GetPointAt(3));
    SetPointAt(OriginPoint, origin);
    SetBasePoint(OriginPoint, origin);
    AutoCentre = true;
}

void TMathGraph::ZoomIn()
{
    // The step is added, not multiplied, so each zoom changes the scale by the same length.
    UnitLength += ZoomStep;
}

void TMathGraph::ZoomOut()
{
    // The test below is written as a negated >= because every comparison with NaN is false; a
    // plain < would let NaN through.
    UnitLength -= ZoomStep;
    // A length that is no number (from a damaged record) also comes back.
    if (!(UnitLength >= MinZoomedUnit))
        UnitLength = MinZoomedUnit;
}

void TMathGraph::AddPopupItems(TPopupItems& menu, int& id)
{
    // The first id is remembered so that PopupItemClick can turn an id back into an offset. With
    // id 100 the items get 100, 101 and 102, and the caller goes on at 103.
    SetFirstPopupId(id);
    menu.push_back({"Set Origin To Center", id, false, 0});
    menu.push_back({"Zoom In", id + 1, false, 0});
    menu.push_back({"Zoom Out", id + 2, false, 0});
    id += 3;
}

void TMathGraph::PopupItemClick(int id)
{
    // The offsets follow the order in which AddPopupItems adds its items; change both together.
    // Ids outside the three are ignored.
    switch (id - FirstPopupId()) {
    case 0: SetOriginToCenter(); break;
    case 1: ZoomIn(); break;
    case 2: ZoomOut(); break;
    default: break;
    }
}

// ---- transforms -------------------------------------------------------------------------------

void TMathGraph::Rotate(const TDoublePoint&, double)
{
    // A graph is never turned.
}

// Leaving the corners alone here and in Rotate keeps the box upright, which Draw relies on when it
// takes the axis ends from single corner coordinates.
void TMathGraph::Mirror(const TDoublePoint&, const TDoublePoint&)
{
    // Nor mirrored.
}

// ---- handles -----------------------------------------------------------------------------------

void TMathGraph::BuildHandles(std::vector<TModPoint*>& list)
{
    if (!Drawing)
        return;
    // Corner k gets the odd index 2k - 1 and the middle of the side after it the even index 2k.
    // For k = 4 the corner is 7, and k % 4 + 1 wraps to corner 1, so the last side's middle is 8.
    for (int k = 1; k <= 4; ++k) {
        const TDoublePoint corner = GetPointAt(k);
        const TDoublePoint mid = MidPoint(corner, GetPointAt(k % 4 + 1));
        AddHandle(list, hkBox, 0, HandleColor, corner.X, corner.Y, 2 * k - 1);
        AddHandle(list, hkBox, 0, HandleColor, mid.X, mid.Y, 2 * k);
    }
    const TDoublePoint origin = GetPointAt(OriginPoint);
    // The origin's handle has its own index, by which HandleDragMove tells it from the box
    // handles. It is listed only when the drawing returns one.
    if (TModPoint* handle =
            Drawing->AddModPoint(this, {hkBox, OriginHandleShape, OriginHandleColor, OriginHandleSize,
                                        DoublePoint(origin.X, origin.Y), OriginHandleIndex}))
        list.push_back(handle);
}

std::unique_ptr<TFigure> TMathGraph::CreateDragCopy()
{
    const TDoublePoint a = GetPointAt(1);
    const TDoublePoint b = GetPointAt(3);
    // Create centres the origin, so the loop below copies all five points to bring over an origin
    // that was moved by hand.
    auto copy = Create(a, b, {1, psDash, TracerColor}, {bsClear, 0xFFFFFF}, {});
    for (int i = 1; i <= 5; ++i)
        copy->SetPointAt(i, GetPointAt(i));
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TMathGraph::HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x,
                                double y, uint8_t flags)
{
    // The base goes first because the centring below needs the copy's corners in their new place.
    TRectangle::HandleDragMove(drawing, handle, copy, x, y, flags);
    if (!handle || !copy)
        return;
    // The flag is cleared on this figure, not on the copy, and before the test below; otherwise
    // the copy's origin would jump back to the centre at once.
    if (handle->Index == OriginHandleIndex) {
        copy->SetPointAt(OriginPoint, DoublePoint(x, y));
        AutoCentre = false;
    }
    // Reached with the flag on only for other handles: widening a box from (0, 0)-(40, 20) to (0,
    // 0)-(60, 20) moves the copy's origin from (20, 10) to (30, 10).
    if (AutoCentre) {
        if (auto* graph = dynamic_cast<TMathGraph*>(copy))
            graph->SetOriginToCenter();
    }
}

bool TMathGraph::HitTest(double x, double y)
{
    return TRectangle::HitTest(x, y) || HitTestRegion(x, y);
}

// ---- drawing ------------------------------------------------------------------------------------

void TMathGraph::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2), p3 = GetPointAt(3), p4 = GetPointAt(4);
    const TDoublePoint origin = GetPointAt(OriginPoint);
    // The colour of one of the graph's pens: silver when grayed, the layer's
    // default pen colour for -255.
    auto penColour = [&](TColor colour) {
        // Graying is tested first, so it also overrides the layer's default colour.
        if (grayed)
            return GrayedColor;
        if (colour == LayerDefaultColor && Layer)
            return Layer->DefaultPenColor;
        return colour;
    };

    // The box, filled like any closed shape.
    const TDoublePointArr box = {p1, p2, p3, p4};
    const TColor boxColour = penColour(BoxPenColor);
    // The callback leaves its first colour unnamed and uses boxColour, since the border has its
    // own pen. The box comes before the axes and curve so that its fill does not cover them.
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawFilledPolygon(box, boxColour, BoxPenWidth, BoxPenStyle, brushColor,
                                                      brushStyle, region, nullptr);
                         });

    // The axes through the origin, without arrow heads.
    const TColor axisColour = penColour(AxisPenColor);
    const TStroke axisPen{AxisPenWidth, AxisPenStyle, axisColour};
    const TArrowHeads noHeads{rsNone, 0, 0};
    engine.DrawArrowLineXY(DoublePoint(p1.X, origin.Y), DoublePoint(p2.X, origin.Y), axisPen, noHeads);
    engine.DrawArrowLineXY(DoublePoint(origin.X, p1.Y), DoublePoint(origin.X, p3.Y), axisPen, noHeads);

    // A figure that is not in a drawing, or has no expression, shows just its box and axes.
    if (!InDrawing || Expression.empty())
        return;
    // The axes leave a solid brush of their colour on the canvas, which would
    // put every label on a box of that colour (by default the labels' own);
    // the labels are written on the graph as it is.
    engine.Canvas->Brush().Style = bsClear;
    // Any other value of Marks gives neither ticks nor labels, which matters because a record's
    // byte is stored unchecked.
    const bool ticks = Marks == mkTicks || Marks == mkTicksAndLabels;
    const bool labels = Marks == mkLabels || Marks == mkTicksAndLabels;
    TGraphSpec graph;
    graph.Expression = Expression;
    graph.Origin = origin;
    graph.Scale = UnitLength;
    graph.AxisColor = LabelColor;
    graph.Ticks = ticks;
    graph.Labels = labels;
    graph.PiUnits = PiUnits;
    graph.LabelStep = LabelStep;
    engine.DrawFunctionGraph(DoubleRect(p1.X, p1.Y, p3.X, p3.Y), {PenWidth, PenStyle, penColour(PenColor)},
                             graph);
}

// ---- copies and records ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TMathGraph::Clone()
{
    // Through the record, which carries every stored field; what the record
    // does not keep is copied after.
    TMemoryStream stream;
    SaveToStream(stream);
    // Writing leaves the position at the end of the stream, so it is rewound before reading.
    stream.SetPosition(0);
    auto copy = TFigure::New<TMathGraph>(Layer, true, Drawing);
    ReloadFigure(*copy, stream);
    // SaveToStream writes neither of these two. A new field without a tag must be copied here as
    // well, or clones lose it.
    copy->AutoCentre = AutoCentre;
    copy->PiUnits = PiUnits;
    return copy;
}

void TMathGraph::SaveToStream(TStream& stream)
{
    // The base's tags must come first: where a number is shared, the graph's later value is the
    // one that remains after reading.
    TRectangle::SaveToStream(stream);
    // Styles are stored in one byte, so only their low eight bits survive.
    WriteTaggedByte(tagBrushStyle, stream, uint8_t(BrushStyle & 0xFF));
    WriteTaggedByte(tagAxisPenStyle, stream, uint8_t(AxisPenStyle & 0xFF));
    WriteTaggedByte(tagBoxPenStyle, stream, uint8_t(BoxPenStyle & 0xFF));
    WriteTaggedByte(tagMarks, stream, Marks);
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    WriteTaggedInt(tagAxisPenColor, stream, AxisPenColor);
    WriteTaggedInt(tagBoxPenColor, stream, BoxPenColor);
    WriteTaggedInt(tagAxisPenWidth, stream, AxisPenWidth);
    WriteTaggedInt(tagBoxPenWidth, stream, BoxPenWidth);
    WriteTaggedDouble(tagUnitLength, stream, UnitLength);
    WriteTaggedInt(tagLabelColor, stream, LabelColor);
    WriteTaggedInt(tagLabelStep, stream, LabelStep);
    WriteTaggedString(tagExpression, stream, Expression);
}

void TMathGraph::LoadProperties(TStream& stream)
{
    // The corners have to be loaded before the centre can be worked out from them.
    TRectangle::LoadProperties(stream);
    // A record without its origin gets it in the centre of the box.
    if (PointCount < OriginPoint) {
        const TDoublePoint origin = MidPoint(GetPointAt(1), GetPointAt(3));
        Points.resize(OriginPoint, origin);
        ResizeBasePoints(OriginPoint, origin);
        // resize fills only the elements it adds, so an array that was already long enough gets
        // its origin from this assignment.
        Points[OriginPoint - 1] = origin;
        SetBasePoint(OriginPoint, origin);
        PointCount = OriginPoint;
    }
}

void TMathGraph::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // The rectangle's own tags are not passed on: those among them that share
    // a number with the graph's are read with the graph's meaning, and then
    // overwritten by the graph's own, which follow them.
    int32_t i = 0;
    uint8_t b = 0;
    double d = 0;
    // The tag's kind decides how the data is read, then the tag picks the field. Unknown tags and
    // values that cannot be read leave the fields unchanged.
    switch (TagKind(tag)) {
    case TTagKind::tkByte:
        if (!record::ReadByte(data, size, b))
            return;
        switch (tag) {
        case tagBrushStyle: BrushStyle = b; break;
        case tagAxisPenStyle: AxisPenStyle = b; break;
        case tagBoxPenStyle: BoxPenStyle = b; break;
        case tagMarks: Marks = b; break;
        default: break;
        }
        break;
    case TTagKind::tkInt:
        if (!record::ReadInt(data, size, i))
            return;
        switch (tag) {
        case tagBrushColor: BrushColor = i; break;
        case tagAxisPenColor: AxisPenColor = i; break;
        case tagBoxPenColor: BoxPenColor = i; break;
        case tagAxisPenWidth: AxisPenWidth = i; break;
        case tagBoxPenWidth: BoxPenWidth = i; break;
        // A length in tenths is accepted but no longer written by SaveToStream. Dividing by 10.0
        // keeps the fraction: 55 becomes 5.5, where integer division would give 5.
        case tagUnitLengthTenths: UnitLength = i / 10.0; break;
        case tagLabelColor: LabelColor = i; break;
        case tagLabelStep: LabelStep = i; break;
        default: break;
        }
        break;
    case TTagKind::tkDouble:
        if (tag == tagUnitLength && record::ReadDouble(data, size, d))
            UnitLength = d;
        break;
    case TTagKind::tkString:
        if (tag == tagExpression)
            record::ReadString(data, Expression);
        break;
    default: break;
    }
}

} // namespace orvane
