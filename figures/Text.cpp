#include "figures/Text.h"
#include "figures/FigureNaming.h"

#include "figures/CornerExtent.h"
#include "figures/FigureStyle.h"
#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/ShellServices.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"
#include "platform/Round.h"
#include "platform/Strings.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TText)

namespace {

TTextCurvesMaker& curvesMaker()
{
    static TTextCurvesMaker maker;
    return maker;
}

// 1 when the view's y axis points down the screen as world y grows less
// (a page whose y axis points up), else -1: the angle handed to the engine
// is this times Angle, so the text turns counter-clockwise on the page in
// either orientation.
double directionFactor(const TQVDrawEngine& engine)
{
    double x1 = 0, y1 = 100, z1 = 0;
    double x2 = 0, y2 = 200, z2 = 0;
    engine.ConvertPoint(x1, y1, z1);
    engine.ConvertPoint(x2, y2, z2);
    return y2 > y1 ? 1.0 : -1.0;
}

int32_t readInt(const void* data)
{
    return LoadLE<int32_t>(data);
}

double readDouble(const void* data)
{
    return LoadLE<double>(data);
}

// The brush of an outline: the platform brush styles; fill codes beyond them
// (gradients, textures, the unset -1) fill nothing.
TBrushStyle outlineBrushStyle(int code)
{
    return code >= bsSolid && code <= bsDiagCross ? TBrushStyle(code) : bsClear;
}

void setStyleBit(TFont& font, uint8_t bit, bool on)
{
    if (on)
        font.Style = uint8_t(font.Style | bit);
    else
        font.Style = uint8_t(font.Style & ~bit);
}

} // namespace

void SetTextCurvesMaker(TTextCurvesMaker maker)
{
    curvesMaker() = std::move(maker);
}

const TTextCurvesMaker& TextCurvesMaker()
{
    return curvesMaker();
}

// ---- life ---------------------------------------------------------------------------------

TText::TText(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

TText::~TText() = default;

void TText::InitDefaults()
{
    TFigure::InitDefaults();
    // A text just made holds the default font already (as every text does
    // that InitDefaults sees): nothing is made or copied for it then.
    static const TFont defaultFont;
    if (!(Font == defaultFont))
        Font = defaultFont;
    PointCount = 4;
    Angle = 0;
    Spacing = 0;
    NaturalWidthOnce = false;
    Outlined = false;
}

std::unique_ptr<TText> TText::Create(const std::string& text, const TDoublePoint& at, const TTextLook& look,
                                     const TCreation& creation)
{
    auto figure = NewNamedByMaker<TText>(creation.Layer, creation.InDrawing, creation.Drawing);
    TText& t = *figure;
    t.PenColor = look.Colour;
    t.Font.Color = look.Colour;
    t.Text = text;
    // A charset is one byte; other values keep the default.
    if (look.Charset >= 0 && look.Charset <= 255)
        t.Font.Charset = uint8_t(look.Charset);
    t.Font.Name = look.FontName;
    t.Height = look.Height;
    t.CharWidth = look.CharWidth;
    t.ShapeChanged = true;
    for (int i = 1; i <= 4; ++i) {
        t.SetPointAt(i, at);
        t.SetBasePoint(i, at);
    }
    if (TDrawingServices* drawing = creation.Drawing) {
        t.MeasuredWidth = 0;
        t.MeasuredHeight = 0;
        drawing->Engine().MeasureText(t.MeasuredWidth, t.MeasuredHeight, t.Text, t.Font, t.Height,
                                      t.CharWidth, t.Spacing);
        const double sx = t.HorzZero == 1 ? -1 : 1;
        const double sy = t.VertZero == 1 ? -1 : 1;
        const double w = t.MeasuredWidth, h = t.MeasuredHeight;
        const double x = at.X;
        const double y = at.Y;
        const TDoublePoint corners[3] = {DoublePoint(x + sx * w, y), DoublePoint(x + sx * w, y - sy * h),
                                         DoublePoint(x, y - sy * h)};
        for (int i = 0; i < 3; ++i)
            t.setPointWithBase(i + 2, corners[i], corners[i]);
    }
    return figure;
}

void TText::GetTypeName(std::string& text) const { text = "Text"; }
uint8_t TText::ShapeKind() const { return skBox; }

int64_t TText::characterCount() const
{
    return std::count_if(Text.begin(), Text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; });
}

// ---- editing --------------------------------------------------------------------------------

int TText::Edit()
{
    std::string value = Text;
    if (!Shell().InputQuery("Text Tool", "Enter New Text", value))
        return 0;
    Text = value;
    ShapeChanged = true;
    return 1;
}

bool ApplyTextAttribute(const TTextAttributeTarget& target, uint8_t code, const std::string& text, double x,
                        int value, bool flag)
{
    TFont& font = target.Font;
    switch (code) {
    case 6: target.Text = text; break;
    case 7: font.Name = text; break;
    case 8:
        // A height that is no number leaves the text as it is.
        if (std::isfinite(x))
            target.Height = x;
        break;
    case 9: {
        // A charset is one byte: values outside it change nothing.
        const double r = std::nearbyint(x);
        if (r >= 0 && r <= 255)
            font.Charset = uint8_t(Round(r));
        break;
    }
    case 10:
        font.Color = Round(x);
        target.PenColor = font.Color;
        return false;
    case 11: font.Style = uint8_t(value & (fsBold | fsItalic | fsUnderline | fsStrikeOut)); break;
    case 12: setStyleBit(font, fsBold, flag); break;
    case 13: setStyleBit(font, fsItalic, flag); break;
    case 14: setStyleBit(font, fsUnderline, flag); break;
    case 15: setStyleBit(font, fsStrikeOut, flag); break;
    default: return false;
    }
    return true;
}

bool ReplaceTextOnce(std::string& text, const std::string& oldText, const std::string& newText)
{
    // An empty Old occurs nowhere.
    if (oldText.empty() || text.find(oldText) == std::string::npos)
        return false;
    return ReplaceFirstIgnoringCase(text, oldText, newText);
}

bool TText::SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag)
{
    if (ApplyTextAttribute({Text, Font, Height, PenColor}, code, text, x, value, flag))
        ShapeChanged = true;
    return true;
}

void TText::ReplaceText(const std::string& oldText, const std::string& newText)
{
    if (ReplaceTextOnce(Text, oldText, newText))
        ShapeChanged = true;
}

void TText::AddPopupItems(TPopupItems& menu, int& id)
{
    SetFirstPopupId(id);
    menu.push_back({"Aspect Ratio", id, false});
    menu.push_back({"Default Spacing", id + 1, false});
    menu.push_back({"Outlined", id + 2, Outlined});
    id += 3;
}

void TText::PopupItemClick(int id)
{
    switch (id - FirstPopupId()) {
    case 0:
        CharWidth = 0;
        NaturalWidthOnce = true;
        break;
    case 1: Spacing = 0; break;
    case 2: Outlined = !Outlined; break;
    default: return;
    }
    ShapeChanged = true;
}

// ---- box ------------------------------------------------------------------------------------

void TText::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    CornerExtent(*this, maxX, maxY, minX, minY);
}

void TText::RecalcBox()
{
    if (Drawing)
        recalcBox(Drawing->Engine());
}

void TText::recalcBox(const TQVDrawEngine& engine)
{
    if (!Drawing)
        return;
    bool estimate = MeasuredWidth == 0 || MeasuredHeight == 0;
    if (!estimate && engine.OnConvertDim) {
        const double f = engine.ConvertedDim(100) / 100;
        // A view without a usable scale cannot turn pixels back into millimetres.
        if (f > 0 && std::isfinite(f)) {
            MeasuredWidth /= f;
            MeasuredHeight /= f;
        } else {
            estimate = true;
        }
    }
    if (estimate) {
        MeasuredHeight = Height;
        MeasuredWidth = double(characterCount()) * Height * 0.8;
    }
    const double sx = HorzZero == 1 ? -1 : 1;
    const double sy = VertZero == 1 ? -1 : 1;
    TDoublePoint p1 = GetPointAt(1);
    p1.Z = 0;
    SetPointAt(1, p1);
    const double w = MeasuredWidth, h = MeasuredHeight;
    const TDoublePoint corners[3] = {DoublePoint(p1.X + sx * w, p1.Y), DoublePoint(p1.X + sx * w, p1.Y - sy * h),
                                     DoublePoint(p1.X, p1.Y - sy * h)};
    for (int i = 0; i < 3; ++i) {
        TDoublePoint r;
        RotatePoint(p1, corners[i], r, Angle);
        // The base points become the points below.
        setPointWithBase(i + 2, r, r);
    }
    for (int i = 1; i <= 4; ++i)
        SetBasePoint(i, GetPointAt(i));
    RotationCentre = DoublePoint(-1000, -1000);
}

void TText::UpdateAngle()
{
    Angle = LineAngle(GetPointAt(1), GetPointAt(2));
}

void TText::Rotate(const TDoublePoint& centre, double angle)
{
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    const bool directionKnown = p1.X != p2.X || p1.Y != p2.Y;
    TFigure::Rotate(centre, angle);
    // A box without length (an empty text, one never measured) has no
    // direction to read back: it turns by the angle itself.
    if (directionKnown)
        UpdateAngle();
    else
        Angle += angle;
}

void TText::Mirror(const TDoublePoint&, const TDoublePoint&)
{
    // A text is never mirrored.
}

void TText::fitToBox()
{
    if (!Drawing)
        return;
    Drawing->Engine().FitTextToBox(GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4), Text, Font,
                                   Spacing, CharWidth, Height);
}

void TText::Scale(const TDoublePoint& centre, double sx, double sy)
{
    TFigure::Scale(centre, sx, sy);
    if (Drawing && sx == sy && sx > 0 && std::isfinite(sx)) {
        // The same scale both ways grows every measure of the text alike:
        // the text keeps its shape and fills the scaled box, with nothing
        // measured again (a natural width stays natural). Fitting it to the
        // box through the engine would round its width to the pixels of
        // whatever zoom the view has, once per text.
        Height *= sx;
        CharWidth *= sx;
        Spacing *= sx;
    } else {
        fitToBox();
    }
    ShapeChanged = true;
}

// ---- handles ----------------------------------------------------------------------------------

void TText::BuildHandles(std::vector<TModPoint*>& list)
{
    const size_t first = list.size();
    TFigure::BuildHandles(list);
    const TDoublePoint p2 = GetPointAt(2), p3 = GetPointAt(3);
    if (list.size() - first == 4) {
        // Corners only (a diagonal box): the spacing handle is added.
        AddHandle(list, hkBox, SpacingHandleShape, SpacingHandleColor, (p2.X + p3.X) / 2, (p2.Y + p3.Y) / 2,
                  SpacingHandleIndex);
        return;
    }
    for (size_t i = first; i < list.size(); ++i) {
        if (list[i]->Index == SpacingHandleIndex) {
            list[i]->Shape = SpacingHandleShape;
            list[i]->Color = SpacingHandleColor;
        }
    }
}

void TText::ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                            uint8_t flags)
{
    const double before = PointDistance(GetPointAt(1), GetPointAt(2), true);
    TFigure::ApplyHandleDrag(drawing, handle, copy, x, y, flags);
    if (handle && handle->Index == SpacingHandleIndex) {
        const double after = PointDistance(GetPointAt(1), GetPointAt(2), true);
        const int64_t n = characterCount();
        if (n >= 2)
            Spacing += (after - before) / double(n - 1);
        else
            Spacing = 0;
    } else if (copy) {
        // Without a drag copy the box did not change: the text keeps its
        // height and its natural or given width.
        fitToBox();
    }
    ShapeChanged = true;
}

// ---- hit test --------------------------------------------------------------------------------

bool TText::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    return HitTestRegion(x, y);
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {

// How the text being drawn on this thread is left: as drawing leaves it,
// or as it was (DrawUnsettled), with or without the measured size.
enum TUnsettled { usNo, usKeepMeasure, usNothing };
thread_local TUnsettled unsettled = usNo;

} // namespace

void TText::drawText(TQVDrawEngine& engine, const TFont& font)
{
    const double d = directionFactor(engine);
    const double charWidth = NaturalWidthOnce ? 0 : CharWidth;
    if (unsettled == usNo)
        NaturalWidthOnce = false;
    int height = 0, width = 0;
    const TQuad box{GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)};
    engine.DrawText(box, d * Angle, Text, font, {Height, charWidth, Spacing}, height, width);
    if (unsettled == usNothing)
        return;
    MeasuredWidth = width;
    MeasuredHeight = height;
}

void TText::DrawUnsettled(TQVDrawEngine& engine, bool grayed, bool keepMeasure)
{
    struct TScope {
        TScope(TUnsettled mode) { unsettled = mode; }
        ~TScope() { unsettled = usNo; }
    } scope(keepMeasure ? usKeepMeasure : usNothing);
    Draw(engine, grayed);
}

void TText::Draw(TQVDrawEngine& engine, bool grayed)
{
    TCanvas& canvas = *engine.Canvas;
    const bool outline = Outlined && !Combined;
    TColor colour = PenColor;
    if (colour == LayerDefaultColor && Layer)
        colour = Layer->DefaultTextColor;
    if (grayed)
        colour = GrayedColor;
    TFont font = Font;
    font.Color = colour;
    canvas.Pen().Color = clBlack;

    if (!InDrawing) {
        // The rubber band: the box alone, XOR-ed with a dashed green pen; the
        // black brush leaves the inside as it is.
        canvas.Pen().Mode = pmXor;
        HRGN none = 1;
        engine.DrawFilledPolygon(GetPointsUpTo(4), TracerColor, 1, 1, clBlack, bsSolid, none, nullptr);
        return;
    }

    canvas.Pen().Mode = pmCopy;
    if (outline)
        canvas.BeginPath();
    drawText(engine, font);
    if (outline) {
        canvas.EndPath();
        canvas.Pen().Color = colour;
        canvas.Pen().SetWidth(std::max(1, PenWidth));
        canvas.Pen().Style = PenStyleOf(PenStyle);
        TColor brushColour = BrushColor;
        if (brushColour == LayerDefaultColor && Layer)
            brushColour = Layer->DefaultBrushColor;
        if (grayed)
            brushColour = GrayedColor;
        canvas.Brush().Color = brushColour;
        canvas.Brush().Style = outlineBrushStyle(BrushStyle);
        canvas.StrokeAndFillPath();
    }

    if (unsettled == usNo)
        settleBox(engine);
}

void TText::SettleUndrawn(TQVDrawEngine& engine, bool regionOnRequest)
{
    NaturalWidthOnce = false;
    MeasuredWidth = 0;
    MeasuredHeight = 0;
    settleBox(engine, regionOnRequest);
}

void TText::SettleMeasured(TQVDrawEngine& engine)
{
    if (!Drawing || !ShapeChanged)
        return;
    const double charWidth = NaturalWidthOnce ? 0 : CharWidth;
    int height = 0, width = 0;
    engine.MeasureDrawnText(GetPointAt(1), directionFactor(engine) * Angle, Text, Font,
                            {Height, charWidth, Spacing}, height, width);
    MeasuredWidth = width;
    MeasuredHeight = height;
    settleMeasure(engine);
}

void TText::settleMeasure(const TQVDrawEngine& engine)
{
    if (!ShapeChanged)
        return;
    const bool measured = MeasuredWidth != 0 && MeasuredHeight != 0;
    // The pixels were measured on this engine: they go back to
    // millimetres through its own scale (a printed page is not the view).
    recalcBox(engine);
    if (measured)
        ShapeChanged = false;
}

void TText::settleBox(TQVDrawEngine& engine, bool regionOnRequest)
{
    if (!Drawing)
        return;
    settleMeasure(engine);
    InvalidateRegion();
    if (regionOnRequest)
        DeferRegion(rdTextBox);
    else
        RgnHandle = engine.CreatePolygonRegion(GetPointsUpTo(4));
}

void TText::TraceOutline(std::vector<TTextContour>& contours)
{
    contours.clear();
    if (!Drawing)
        return;
    TQVDrawEngine& engine = Drawing->Engine();
    TCanvas& canvas = *engine.Canvas;
    canvas.Pen().Mode = pmCopy;
    TFont font = Font;
    font.Color = PenColor;
    canvas.BeginPath();
    drawText(engine, font);
    canvas.EndPath();
    // The one walk of a platform path into contours.
    ReadPathContours(engine, contours);
    canvas.AbortPath();
}

void TText::OutlinePolylines(TOwnedFigureList& list)
{
    std::vector<TTextContour> contours;
    TraceOutline(contours);
    ContourPolylines(*this, contours, list);
}

std::unique_ptr<TFigure> TText::ConvertToCurves()
{
    const TTextCurvesMaker& maker = TextCurvesMaker();
    if (!Drawing || !maker)
        return nullptr;
    TOwnedFigureList polylines;
    OutlinePolylines(polylines);
    if (polylines.empty())
        return nullptr;
    return maker(*this, polylines);
}

// ---- creation --------------------------------------------------------------------------------

std::unique_ptr<TFigure> TText::CreateTracer(double x, double y) const
{
    return Create(std::string(), DoublePoint(x, y), {1, 1, TFont().Name, DEFAULT_CHARSET, 0}, {});
}

bool TText::TraceClick(int, double, double)
{
    return true;
}

std::unique_ptr<TFigure> TText::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // The drawing gives the height and the font of a new text.
    if (!making.Drawing)
        return nullptr;
    std::string value;
    if (!Shell().InputQuery("Text Tool", "Enter Text", value))
        return nullptr;
    const TDoublePoint p = tracer.GetPointAt(1);
    const TFont& font = making.Options.Font;
    auto text = Create(value, DoublePoint(p.X, p.Y),
                       {making.Options.TextHeight, 0, font.Name, font.Charset, font.Color},
                       {making.Layer, true, making.Drawing});
    text->Font.Style = font.Style;
    return text;
}

std::unique_ptr<TFigure> TText::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto text = Create(Text, DoublePoint(b.X, b.Y), {Height, CharWidth, Font.Name, Font.Charset, Font.Color},
                       {Layer, InDrawing, Drawing});
    for (int i = 1; i <= 4; ++i)
        text->SetPointAt(i, GetPointAt(i));
    text->Angle = Angle;
    text->Spacing = Spacing;
    text->Font.Style = Font.Style;
    text->RotationCentre.X = RotationCentre.X;
    text->RotationCentre.Y = RotationCentre.Y;
    text->PenColor = PenColor;
    text->SetRotationAngle(RotationAngle());
    // The outline setting, the pen width and style and the brush stay the
    // new text's defaults.
    return text;
}

// ---- record ---------------------------------------------------------------------------------------

namespace {

// The font styles the record keeps, one tag each.
struct TStyleTag {
    uint8_t Tag;
    uint8_t Style;
};

constexpr TStyleTag StyleTags[] = {
    {TText::tagBold, fsBold},
    {TText::tagItalic, fsItalic},
    {TText::tagStrikeOut, fsStrikeOut},
    {TText::tagUnderline, fsUnderline},
};

} // namespace

void TText::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedString(tagText, stream, Text);
    WriteTaggedString(tagFontName, stream, Font.Name);
    WriteTaggedInt(tagPenColor, stream, PenColor);
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    WriteTaggedDouble(tagHeight, stream, Height);
    WriteTaggedDouble(tagSpacing, stream, Spacing);
    WriteTaggedDouble(tagCharWidth, stream, CharWidth);
    WriteTaggedDouble(tagAngle, stream, Angle);
    for (const auto& style : StyleTags)
        if (Font.Style & style.Style)
            WriteTaggedByte(style.Tag, stream, 1);
    if (Outlined)
        WriteTaggedByte(tagOutlined, stream, 1);
    WriteTaggedByte(tagBrushStyle, stream, uint8_t(BrushStyle & 0xFF));
}

void TText::LoadProperties(TStream& stream)
{
    // The record writes only the style bits that are on: reloading a record
    // into a text (undo) must clear the others first.
    Font.Style = 0;
    Outlined = false;
    TFigure::LoadProperties(stream);
    ShapeChanged = true;
    // A text is always its four corners: a record with fewer repeats point 1,
    // one with more loses the rest. A record of exactly four (as this
    // program writes them) leaves nothing to do.
    if (PointCount == 4 && Points.size() == 4 && !OwnBasePoints())
        return;
    const TDoublePoint p1 = GetPointAt(1), b1 = GetBasePoint(1);
    for (int i = PointCount + 1; i <= 4; ++i) {
        SetPointAt(i, p1);
        SetBasePoint(i, b1);
    }
    PointCount = 4;
    FitPointArrays();
}

void TText::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (!data)
        return;
    switch (TagKind(tag)) {
    case TTagKind::tkString:
        if (tag == tagText)
            Text = static_cast<const char*>(data);
        else if (tag == tagFontName)
            Font.Name = static_cast<const char*>(data);
        break;
    case TTagKind::tkInt: {
        if (size != 4)
            return;
        const int32_t v = readInt(data);
        if (tag == tagOldHeight)
            Height = v / 10.0;
        else if (tag == tagPenColor)
            PenColor = v;
        else if (tag == tagBrushColor)
            BrushColor = v;
        break;
    }
    case TTagKind::tkDouble: {
        if (size != 8)
            return;
        const double v = readDouble(data);
        // Values that are no number would spread into every corner.
        if (!std::isfinite(v))
            return;
        switch (tag) {
        case tagOldCharWidth: {
            // Older records: a factor of the height, or (negative) a width.
            const double width = v >= 0 ? v * Height : -v;
            if (std::isfinite(width))
                CharWidth = width;
            break;
        }
        case tagHeight: Height = v; break;
        case tagSpacing: Spacing = v; break;
        case tagCharWidth: CharWidth = v; break;
        case tagAngle: Angle = v; break;
        default: break;
        }
        break;
    }
    case TTagKind::tkByte: {
        if (size != 1)
            return;
        const uint8_t v = *static_cast<const uint8_t*>(data);
        // A style tag sets its style whatever its value.
        for (const auto& style : StyleTags)
            if (style.Tag == tag)
                Font.Style |= style.Style;
        if (tag == tagOutlined)
            Outlined = v == 1;
        else if (tag == tagBrushStyle)
            BrushStyle = v;
        break;
    }
    default:
        break;
    }
}

} // namespace orvane
