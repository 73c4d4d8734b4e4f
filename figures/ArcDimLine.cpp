/*
 * Dimensions an arc: an open arc with a label for its sweep in degrees and, if wanted, guide lines
 * running from it towards the centre. Geometry, tracing and the end handles come from TArc; this
 * class adds the text settings, the side of the label and the guide length with its own handle.
 * Draw passes RgnHandle to the engine, and HitTest tries that region after the arc's own test. The
 * label is worked out from the angles at drawing time while AutoLabel is on, and is the stored
 * text once the user has entered one.
 */
#include "figures/ArcDimLine.h"

#include "figures/FigureStyle.h"
#include "figures/ModPoint.h"
#include "figures/PropertyValues.h"
#include "geometry/TaggedStream.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <cmath>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TArcDimLine)

namespace {

constexpr double pi = std::numbers::pi;

// Class-section tags after the arc's.
constexpr uint8_t TagLabel = 180;
// These numbers are what stands in saved records: SaveToStream writes them and SetStreamProperty
// matches them. Renumbering one would leave that field of existing records unread. They must also
// stay clear of the arc's tags, since TArc sees each tag first.
constexpr uint8_t TagPrefix = 181;
constexpr uint8_t TagSuffix = 182;
constexpr uint8_t TagFontName = 183;
constexpr uint8_t TagHeight = 230;
constexpr uint8_t TagGuideLength = 231;
constexpr uint8_t TagBold = 100;
constexpr uint8_t TagItalic = 101;
constexpr uint8_t TagAutoLabel = 102;
constexpr uint8_t TagDrawGuides = 103;
constexpr uint8_t TagDimPosition = 104;

// Popup items, counted from the figure's first id.
constexpr int PopupDrawGuides = 0;
constexpr int PopupInsideArc = 1;
constexpr int PopupOutsideArc = 2;
constexpr int PopupInvertArc = 3;
constexpr int PopupAutoLabel = 4;
// One more than the highest offset above, so that ids handed out after this figure's do not
// collide with its own.
constexpr int PopupIdsUsed = 5;

// The index that TArc::BuildHandles gives its radius handle; the two must agree.
constexpr int HandleRadius = 4;
// TArc::DragHandle takes index 5 for a preview and refuses it otherwise, so releasing this handle
// leaves the radius alone and ApplyHandleDrag changes the guide length.
constexpr int HandleGuide = 5;
constexpr TColor GuideHandleColor = 255; // red
constexpr double GuideHandleSize = 2.0;
constexpr TColor DragColor = 65280;      // green

} // namespace

TArcDimLine::TArcDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing) : TArc(layer, inDrawing, drawing) {}

std::unique_ptr<TArcDimLine> TArcDimLine::Create(TLayer* layer, TDrawingServices* drawing, bool inDrawing, double cx,
                                                 double cy, double radius, double startAngle, double finishAngle)
{
    auto figure = TFigure::New<TArcDimLine>(layer, inDrawing, drawing);
    const TDoublePoint c = DoublePoint(cx, cy);
    for (int i = 1; i <= 3; ++i) {
        figure->SetPointAt(i, c);
        figure->SetBasePoint(i, c);
    }
    figure->Radius = radius;
    figure->ArcSAngle = startAngle;
    figure->ArcFAngle = finishAngle;
    // The look is fixed here rather than passed in; Clone and the tracers overwrite what should
    // differ.
    figure->ArcStyle = asOpen;
    figure->PenWidth = 1;
    figure->PenColor = 0;
    figure->PenStyle = 0;
    figure->BrushColor = 0xFFFFFF;
    figure->BrushStyle = 1;
    // The ends stand on the arc from the start (angles 0 and 0 are read from
    // the points when first drawn).
    if (startAngle != 0 || finishAngle != 0) {
        // As in TArc::PlaceEnds, a radius or angle that is not finite puts the end on the centre
        // instead of at a meaningless place.
        const double r = std::isfinite(radius) ? radius : 0;
        auto end = [&](double a) {
            return std::isfinite(a) ? TruncPoint4(DoublePoint(cx + r * std::cos(a), cy + r * std::sin(a))) : c;
        };
        figure->SetPointAt(2, end(startAngle));
        figure->SetPointAt(3, end(finishAngle));
        figure->SetBasePoint(2, figure->GetPointAt(2));
        figure->SetBasePoint(3, figure->GetPointAt(3));
    }
    return figure;
}

void TArcDimLine::InitDefaults()
{
    TArc::InitDefaults();
    // Shown when AutoLabel is off; until then the text comes from the sweep. The suffix is the
    // degree sign in UTF-8.
    Label = "Label";
    Prefix.clear();
    Suffix = "\xC2\xB0";
    AutoLabel = true;
    FontName = "Courier New";
    Height = 4.0;
    Bold = false;
    Italic = false;
    TextColor = 0;
    DimPosition = 0;
    GuideLength = 10.0;
    DrawGuides = true;
}

void TArcDimLine::GetTypeName(std::string& text) const { text = "ArcDimLine"; }

// ---- label and drawing ------------------------------------------------------------------------

double TArcDimLine::Sweep() const
{
    // Equal angles are the full circle, not an empty arc.
    if (ArcSAngle == ArcFAngle)
        return 2 * pi;
    // An arc that passes 0 is measured in two parts: from 270 to 90 degrees it is 90 + (360 - 270)
    // = 180.
    return ArcFAngle >= ArcSAngle ? ArcFAngle - ArcSAngle : ArcFAngle + (2 * pi - ArcSAngle);
}

std::string TArcDimLine::LabelText() const
{
    // Text entered by the user stands as it is, without prefix or suffix. The automatic label is
    // rounded to whole degrees: a sweep of pi/2 gives 90, one of 45.6 degrees gives 46.
    if (!AutoLabel)
        return Label;
    return Prefix + std::to_string(Round(Sweep() / pi * 180)) + Suffix;
}

void TArcDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    // As in TArc::Draw, a rubber band is left out, since 0 is a real pointer angle there.
    if (InDrawing && ArcSAngle == 0 && ArcFAngle == 0) {
        ArcSAngle = LineAngle(GetPointAt(1), GetPointAt(2));
        ArcFAngle = LineAngle(GetPointAt(1), GetPointAt(3));
    }
    const TColor color = EffectivePenColor(grayed);
    // In Xor mode a rubber band drawn a second time in the same place wipes itself out again. The
    // band also goes without a label.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    const uint8_t style = uint8_t((Bold ? fsBold : 0) | (Italic ? fsItalic : 0));
    const std::string label = InDrawing ? LabelText() : std::string();
    TDimLabelStyle labelStyle;
    labelStyle.Text = label;
    labelStyle.FontName = FontName;
    labelStyle.FontStyle = style;
    labelStyle.LineColor = color;
    labelStyle.FontColor = TextColor;
    labelStyle.FontHeight = Height;
    // Hidden guides are passed as length 0, so GuideLength keeps its value for when they are
    // switched on again.
    const TDimArc arc{GetPointAt(1), Radius, ArcSAngle, ArcFAngle, DrawGuides ? GuideLength : 0, DimPosition};
    TArcEnds ends{GetPointAt(2), GetPointAt(3)};
    engine.DrawArcDimLine(arc, labelStyle, RgnHandle, ends);
    // TArc::Rotate and Mirror read the angles back from these points, so they must follow the arc
    // as drawn.
    SetPointAt(2, ends.Start);
    SetPointAt(3, ends.End);
}

bool TArcDimLine::HitTest(double x, double y)
{
    // Create sets an open arc with brush style 1, for which TArc does not try the region except
    // through its base. Testing it here lets the rest of the dimension be hit as well.
    return TArc::HitTest(x, y) || HitTestRegion(x, y);
}

// ---- handles ------------------------------------------------------------------------------------

void TArcDimLine::BuildHandles(std::vector<TModPoint*>& list)
{
    if (DrawGuides && Drawing) {
        const double s = ArcSAngle, f = ArcFAngle;
        // The middle of the arc, with a turn added when it passes 0, as for the radius handle. The
        // guide handle sits on that direction at the guides' inner end: radius 20 and length 5 put
        // it 15 from the centre.
        const double mid = f >= s ? (s + f) / 2 : s + (f + 2 * pi - s) / 2;
        const TDoublePoint c = GetPointAt(1);
        const double d = Radius - GuideLength;
        const TDoublePoint at = DoublePoint(c.X + d * std::cos(mid), c.Y + d * std::sin(mid));
        if (TModPoint* handle =
                Drawing->AddModPoint(this, {hkAxis, 0, GuideHandleColor, GuideHandleSize, at, HandleGuide}))
            list.push_back(handle);
    }
    TArc::BuildHandles(list);
}

std::unique_ptr<TFigure> TArcDimLine::CreateDragCopy()
{
    const TDoublePoint c = GetPointAt(1);
    // Without a drawing and with InDrawing false the copy is drawn as a rubber band, in Xor mode
    // and without a label. Guide settings and label side are copied so that its shape matches this
    // figure.
    auto copy = Create(nullptr, nullptr, false, c.X, c.Y, Radius, ArcSAngle, ArcFAngle);
    copy->DimPosition = DimPosition;
    copy->GuideLength = GuideLength;
    copy->DrawGuides = DrawGuides;
    copy->PenColor = DragColor;
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TArcDimLine::HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                                 uint8_t flags)
{
    TArc::HandleDragMove(drawing, handle, copy, x, y, flags);
}

void TArcDimLine::ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                                  uint8_t flags)
{
    // Has to be read before the base call, which may change Radius. Guides that reached the centre
    // go on doing so: radius 20 with length 20, dragged to 30, gets length 30, while a length of 5
    // stays 5.
    const bool guideToCentre = GuideLength == Radius;
    TArc::ApplyHandleDrag(drawing, handle, copy, x, y, flags);
    if (!handle)
        return;
    if (handle->Index == HandleRadius) {
        if (guideToCentre)
            GuideLength = Radius;
    } else if (handle->Index == HandleGuide) {
        const TDoublePoint c = GetPointAt(1);
        // The guides end where the pointer is: with radius 20 and the pointer 12 from the centre
        // the length is 8.
        GuideLength = Radius - std::hypot(x - c.X, y - c.Y);
        InvalidateRegion();
    }
    // Keeps the guides from running past the centre after the arc has shrunk: length 15 with the
    // radius dragged down to 10 becomes 10.
    if (GuideLength > Radius)
        GuideLength = Radius;
}

// ---- creation -----------------------------------------------------------------------------------

std::unique_ptr<TFigure> TArcDimLine::CreateTracer(double x, double y) const
{
    // Radius and angles start at 0 and are filled in by TArc's tracing.
    auto tracer = Create(nullptr, nullptr, false, x, y, 0, 0, 0);
    tracer->PenColor = DragColor;
    return tracer;
}

bool TArcDimLine::TraceClick(int clickIndex, double x, double y) { return TArc::TraceClick(clickIndex, x, y); }

void TArcDimLine::TraceMove(int clickIndex, double x, double y) { TArc::TraceMove(clickIndex, x, y); }

std::unique_ptr<TFigure> TArcDimLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // The angles are needed from the tracer, so one that is no arc yields no figure.
    auto* source = dynamic_cast<TArc*>(&tracer);
    if (!source)
        return nullptr;
    const TDoublePoint c = tracer.GetPointAt(1);
    auto figure = Create(making.Layer, making.Drawing, true, c.X, c.Y, tracer.Radius, source->ArcSAngle, source->ArcFAngle);
    // The guide lines reach the centre.
    figure->GuideLength = tracer.Radius;
    return figure;
}

// ---- editing ------------------------------------------------------------------------------------

int TArcDimLine::Edit()
{
    std::string text = Label;
    // Cancelling returns 0 and changes nothing.
    if (!Dialogs().InputQuery("Dimension Label", "Enter New Label Text", text))
        return 0;
    Label = text;
    // Without this LabelText would go on showing the sweep and ignore the new text.
    AutoLabel = false;
    MarkChanged();
    return 1;
}

bool TArcDimLine::SetTextAttribute(uint8_t code, const std::string& text, double x, int, bool flag)
{
    switch (code) {
    case 7: FontName = text; break;
    case 8:
        // A height that is not finite is ignored and the old one stays, though the figure is still
        // marked as changed.
        if (std::isfinite(x))
            Height = x;
        break;
    case 10: TextColor = Round(x); break;
    case 12: Bold = flag; break;
    case 13: Italic = flag; break;
    // A code not handled here is answered with true as well, but without marking the figure or
    // dropping its region.
    default: return true;
    }
    MarkChanged();
    InvalidateRegion();
    return true;
}

void TArcDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    SetFirstPopupId(id);
    menu.push_back({"Draw Guides", id + PopupDrawGuides, DrawGuides, 0});
    // A heading for the two entries after it; it takes id 0 instead of one of the figure's own.
    menu.push_back({"Dim Position", 0, false, 0});
    menu.push_back({"Inside Arc", id + PopupInsideArc, DimPosition == 0, 1});
    menu.push_back({"Outside Arc", id + PopupOutsideArc, DimPosition == 1, 1});
    menu.push_back({"Invert Arc", id + PopupInvertArc, false, 0});
    menu.push_back({"AutoLabel", id + PopupAutoLabel, AutoLabel, 0});
    id += PopupIdsUsed;
}

void TArcDimLine::PopupItemClick(int id)
{
    switch (id - FirstPopupId()) {
    case PopupDrawGuides: DrawGuides = !DrawGuides; break;
    case PopupInsideArc: DimPosition = 0; break;
    case PopupOutsideArc: DimPosition = 1; break;
    // The label follows the inversion, since it is computed from the angles: 90 degrees becomes
    // 270.
    case PopupInvertArc: SwapAngles(); break;
    case PopupAutoLabel: AutoLabel = !AutoLabel; break;
    // Returns before the lines below, so a foreign id does not mark the figure as changed.
    default: return;
    }
    // The picture changed: the old hit region and the drawing's idea of the
    // figure go with it.
    InvalidateRegion();
    MarkChanged();
}

// ---- copies and records --------------------------------------------------------------------------

std::unique_ptr<TFigure> TArcDimLine::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    // Create builds the arc at the base centre with its fixed look, so pen, brush, turn state and
    // points are set afterwards. A field added to the label settings needs its line here too, or
    // copies fall back to the default.
    auto copy = Create(Layer, Drawing, InDrawing, b.X, b.Y, Radius, ArcSAngle, ArcFAngle);
    copy->PenWidth = PenWidth;
    copy->PenColor = PenColor;
    copy->PenStyle = PenStyle;
    copy->BrushColor = BrushColor;
    copy->BrushStyle = BrushStyle;
    copy->ArcStyle = ArcStyle;
    copy->Angle = Angle;
    copy->SetRotationAngle(RotationAngle());
    copy->RotationCentre = RotationCentre;
    for (int i = 1; i <= 3; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    copy->Label = Label;
    copy->Prefix = Prefix;
    copy->Suffix = Suffix;
    copy->AutoLabel = AutoLabel;
    copy->FontName = FontName;
    copy->Height = Height;
    copy->Bold = Bold;
    copy->Italic = Italic;
    copy->TextColor = TextColor;
    copy->DimPosition = DimPosition;
    copy->GuideLength = GuideLength;
    copy->DrawGuides = DrawGuides;
    return copy;
}

void TArcDimLine::SaveToStream(TStream& stream)
{
    // The arc's records come first, followed by the dimension's own.
    TArc::SaveToStream(stream);
    WriteTaggedString(TagLabel, stream, Label);
    WriteTaggedString(TagPrefix, stream, Prefix);
    WriteTaggedString(TagSuffix, stream, Suffix);
    WriteTaggedString(TagFontName, stream, FontName);
    WriteTaggedDouble(TagHeight, stream, Height);
    WriteTaggedDouble(TagGuideLength, stream, GuideLength);
    WriteTaggedBool(TagBold, stream, Bold);
    WriteTaggedBool(TagItalic, stream, Italic);
    WriteTaggedBool(TagAutoLabel, stream, AutoLabel);
    WriteTaggedBool(TagDrawGuides, stream, DrawGuides);
    WriteTaggedByte(TagDimPosition, stream, DimPosition);
}

void TArcDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // The base is offered each tag first and ignores those it does not know; the switch then picks
    // out the ones of this class. A field whose tag is absent from the record keeps the value it
    // had.
    TArc::SetStreamProperty(tag, data, size);
    switch (tag) {
    case TagLabel: record::ReadString(data, Label); break;
    case TagPrefix: record::ReadString(data, Prefix); break;
    case TagSuffix: record::ReadString(data, Suffix); break;
    case TagFontName: record::ReadString(data, FontName); break;
    case TagHeight: record::ReadDouble(data, size, Height); break;
    case TagGuideLength: record::ReadDouble(data, size, GuideLength); break;
    case TagBold: record::ReadBool(data, size, Bold); break;
    case TagItalic: record::ReadBool(data, size, Italic); break;
    case TagAutoLabel: record::ReadBool(data, size, AutoLabel); break;
    case TagDrawGuides: record::ReadBool(data, size, DrawGuides); break;
    case TagDimPosition: record::ReadByte(data, size, DimPosition); break;
    default: break;
    }
}

} // namespace orvane
