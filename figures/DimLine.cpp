/*
 * Implements what the dimension figures share: formatting a measured length, tracing and dragging
 * their three points, the popup items and the tagged record. Points 1 and 2 span the measured
 * length, while a handle drag sets point 3 anew through an anchor function that the class passes
 * in. For drawing, PrepareDraw yields the colour and font bits, and LabelStyle joins them with the
 * text from LabelText. Handle drags and popup clicks invalidate the region, because
 * PointsOrRegionExtent prefers its box to the points. Saving and loading share tables that pair a
 * record tag with its field.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "figures/ModPoint.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/Round.h"
#include "platform/Strings.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <span>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TDimLine)

using namespace dimline;

namespace {

// Two decimals, halves to the even neighbour, without going through an
// integer: a label of a huge length keeps its value instead of saturating.
double RoundToCents(double v)
{
    const double scaled = v * 100;
    // The product can overflow to infinity although v itself is finite; v is then returned
    // unrounded. NaN takes the same way out.
    if (!std::isfinite(scaled))
        return v;
    // nearbyint follows the current rounding mode, by default halves to even: 0.125 gives 12.5,
    // then 12, then 0.12.
    double r = std::nearbyint(scaled) / 100;
    return r == 0 ? 0.0 : r; // no "-0"
}

// The shortest general form with up to 15 significant digits: fixed while
// the integer part has at most 15 digits, else "1.5E20".
std::string GeneralText(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    // to_chars writes a sign and at least two exponent digits, as in "1.5e+20". Passing the
    // exponent through an integer drops the plus and any leading zero, which gives "1.5E20".
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        int exponent = std::atoi(text.c_str() + e + 1);
        text = mantissa + "E" + std::to_string(exponent);
    }
    const char separator = SystemDecimalSeparator();
    if (separator != '.')
        std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

uint8_t ByteOf(const void* data) { return *static_cast<const uint8_t*>(data); }

// Reads a one-byte value; ok tells a stored 0 from missing data or a wrong size, which also give
// 0.
uint8_t ByteProperty(const void* data, int64_t size, bool& ok)
{
    ok = data && size == 1;
    return ok ? ByteOf(data) : 0;
}

} // namespace

// The scale is held as a double, so the product is not an integer one that could overflow. At 1 :
// 50, a drawn 50 mm stands for 2500 mm, giving "2.5 m", or 2500 / 10 / 2.54 / 12 = 8.202, giving
// "8.2 ft".
std::string FormatDimensionLength(double lengthMm, int mapScale, TRulerSystem rulers)
{
    // A scale of 1 : 0 (or below) is no scale: the drawing's own millimetres.
    const double scale = mapScale > 0 ? mapScale : 1;
    if (rulers == rsWhitworth)
        return GeneralText(RoundToCents(lengthMm * scale / 10 / 2.54 / 12)) + " ft";
    return GeneralText(RoundToCents(lengthMm * scale / 1000)) + " m";
}

// ---- TDimLine -------------------------------------------------------------------------------

TDimLine::TDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

void TDimLine::InitDefaults()
{
    // The base defaults come first so that the values below, PointCount among them, have the last
    // word.
    TFigure::InitDefaults();
    PointCount = 3;
    Label = "Label";
    Prefix.clear();
    Suffix.clear();
    AutoLabel = true;
    TextPosition = 1;
    FontName = "Courier New";
    Height = 4.0;
    Bold = false;
    Italic = false;
    TextColor = 0;
    EndType = 1;
    MapScale = Drawing ? Drawing->MapScale() : 1;
}

std::string TDimLine::LabelText()
{
    if (!InDrawing)
        return {};
    if (!AutoLabel)
        return Label;
    // Refreshes the member, which is why this method is not const. Without a drawing the last
    // known scale stays in use, with metric units.
    if (Drawing)
        MapScale = Drawing->MapScale();
    const TRulerSystem rulers = Drawing ? Drawing->RulerSystem() : rsMetric;
    return Prefix + FormatDimensionLength(MeasuredLength(), MapScale, rulers) + Suffix;
}

// Keeps a point and its base point equal. Numbers outside 1 to 3 are ignored, so TraceClick can
// pass its click index on unchecked.
void TDimLine::PlacePoint(int n, const TDoublePoint& p)
{
    if (n < 1 || n > 3)
        return;
    SetPointAt(n, p);
    SetBasePoint(n, p);
}

void TDimLine::BuildHandles(std::vector<TModPoint*>& list)
{
    const int count = PointCount >= 3 ? 3 : 2;
    for (int i = 1; i <= count; ++i) {
        TDoublePoint p = GetPointAt(i);
        AddHandle(list, hkLineEnd, 0, HandleColor, p.X, p.Y, i);
    }
}

// Returns 0 and changes nothing when the dialog is cancelled. An accepted text also switches
// AutoLabel off, since LabelText would otherwise go on showing the measured length.
int TDimLine::Edit()
{
    std::string text = Label;
    if (!Dialogs().InputQuery("Dimension Label", "Enter New Label Text", text))
        return 0;
    Label = text;
    AutoLabel = false;
    MarkChanged();
    return 1;
}

// Leaves all four outputs as the caller set them; the derived classes supply a real extent.
void TDimLine::GetExtent(double&, double&, double&, double&) const {}

// Returns true for every code, even one the switch does not handle, so the result does not tell
// whether anything changed.
bool TDimLine::SetTextAttribute(uint8_t code, const std::string& text, double x, int, bool flag)
{
    switch (code) {
    case 7:
        FontName = text;
        MarkChanged();
        break;
    case 8:
        // A height that is no number would reach the font as garbage.
        if (std::isfinite(x)) {
            Height = x;
            MarkChanged();
        }
        break;
    case 10: TextColor = Round(x); break;
    case 12:
        Bold = flag;
        MarkChanged();
        break;
    case 13:
        Italic = flag;
        MarkChanged();
        break;
    default: break;
    }
    return true;
}

bool TDimLine::HitTest(double, double) { return false; }
std::unique_ptr<TFigure> TDimLine::Clone() { return nullptr; }

std::unique_ptr<TFigure> TDimLine::CreateFromTracer(const TFigureMaking&, TFigure&) const
{
    return nullptr;
}

// The tracer has no layer or drawing and InDrawing is false, so LabelText returns nothing for it
// and PrepareDraw picks the XOR pen.
std::unique_ptr<TFigure> TDimLine::CreateTracer(double x, double y) const
{
    auto tracer = TFigure::New<TDimLine>(nullptr, false, nullptr);
    tracer->PlacePoint(1, DoublePoint(x, y));
    return tracer;
}

// Click n fixes point n; the result turns true on the third, when all the points are placed.
bool TDimLine::TraceClick(int clickIndex, double x, double y)
{
    PlacePoint(clickIndex, DoublePoint(x, y));
    return clickIndex == 3;
}

// After the first click points 2 and 3 follow the mouse together, so point 3 never keeps a stale
// position; after the second only point 3 moves.
void TDimLine::TraceMove(int clickIndex, double x, double y)
{
    const TDoublePoint p = DoublePoint(x, y);
    if (clickIndex == 1) {
        PlacePoint(2, p);
        PlacePoint(3, p);
    } else if (clickIndex == 2) {
        PlacePoint(3, p);
    }
}

void TDimLine::ApplyDimHandleDrag(TModPoint* handle, TFigure* copy, double x, double y, TPointThree anchor)
{
    const int n = HandleIndex(handle);
    if (!n)
        return;
    // The wanted point 3 is the mouse position when its own handle is dragged, else its present
    // place.
    const TDoublePoint p3 = n == 3 ? DoublePoint(x, y) : GetPointAt(3);
    if (n != 3) {
        PlacePoint(n, DoublePoint(x, y));
        if (auto* dim = dynamic_cast<TDimLine*>(copy))
            Labeling = dim->Labeling;
    }
    // Must follow the move of point 1 or 2, because the anchor reads both. With OnVerticalMid,
    // points (0,0) and (10,0) and point 3 at (5,8), dragging point 2 to (20,0) puts point 3 at
    // (10,8).
    PlacePoint(3, anchor(GetPointAt(1), GetPointAt(2), p3));
    InvalidateRegion();
    MarkChanged();
}

// Fields added by derived classes, such as AlwaysHorizontal, are not copied here, so a class's own
// Clone has to deal with them.
void TDimLine::CopyTo(TDimLine& dest) const
{
    dest.Label = Label;
    dest.Prefix = Prefix;
    dest.Suffix = Suffix;
    dest.AutoLabel = AutoLabel;
    dest.TextPosition = TextPosition;
    dest.FontName = FontName;
    dest.Height = Height;
    dest.Bold = Bold;
    dest.Italic = Italic;
    dest.EndType = EndType;
    dest.MapScale = MapScale;
    dest.Labeling = Labeling;
    AssignBase(dest);
}

void TDimLine::PrepareDraw(TQVDrawEngine& engine, bool grayed, TColor& color, uint8_t& style)
{
    // XOR drawing lets a temporary figure be erased by drawing it a second time in the same place.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    color = EffectivePenColor(grayed);
    style = uint8_t((Bold ? fsBold : 0) | (Italic ? fsItalic : 0));
}

// The given colour applies to the lines only; the text takes TextColor. Building the style can
// also update MapScale, through LabelText.
TDimLabelStyle TDimLine::LabelStyle(TColor color, uint8_t fontStyle)
{
    TDimLabelStyle style;
    style.Text = LabelText();
    style.FontName = FontName;
    style.FontStyle = fontStyle;
    style.LineColor = color;
    style.FontColor = TextColor;
    style.FontHeight = Height;
    style.Labeling = Labeling;
    style.TextPosition = TextPosition;
    style.EndType = EndType;
    return style;
}

// p3x and p3y choose which coordinates of point 3 count. For points (0,0), (10,2) and (5,8) with
// p3y alone, the extent is 0 to 10 in X and 0 to 8 in Y.
void TDimLine::PointsOrRegionExtent(double& maxX, double& maxY, double& minX, double& minY, bool p3x,
                                    bool p3y) const
{
    if (RgnHandle && Drawing) {
        GetRegionExtent(maxX, maxY, minX, minY);
        return;
    }
    const TDoublePoint a = GetPointAt(1), b = GetPointAt(2), c = GetPointAt(3);
    maxX = std::max(a.X, b.X);
    minX = std::min(a.X, b.X);
    maxY = std::max(a.Y, b.Y);
    minY = std::min(a.Y, b.Y);
    if (p3x) {
        maxX = std::max(maxX, c.X);
        minX = std::min(minX, c.X);
    }
    if (p3y) {
        maxY = std::max(maxY, c.Y);
        minY = std::min(minY, c.Y);
    }
}

// Item ids are fixed offsets from the incoming id, and DimPopupItemClick decodes the same offsets,
// so both must change together. Labelings start at offset 11 and "Always Horizontal" sits at 14,
// so an aligned class has room for three captions. On return id lies past the reserved block.
void TDimLine::AddDimPopupItems(TPopupItems& menu, int& id, const std::vector<const char*>& labelings,
                                bool aligned, bool horizontal)
{
    SetFirstPopupId(id);
    static const char* const endTypes[] = {"ClearEnd", "RowEnd", "DotEnd", "NickEnd"};
    static const char* const positions[] = {"On Line", "Above Line", "Below Line"};
    menu.push_back({"EndType", id, false, 0});
    for (int k = 0; k < 4; ++k)
        menu.push_back({endTypes[k], id + 1 + k, EndType == k, 1});
    menu.push_back({"AutoLabel", id + 5, AutoLabel, 0});
    menu.push_back({"Text Position", id + 6, false, 0});
    for (int k = 0; k < 3; ++k)
        menu.push_back({positions[k], id + 7 + k, TextPosition == k, 1});
    menu.push_back({"Labeling", id + 10, false, 0});
    for (size_t k = 0; k < labelings.size(); ++k)
        menu.push_back({labelings[k], id + 11 + int(k), Labeling == k, 1});
    if (aligned) {
        menu.push_back({"Always Horizontal", id + 14, horizontal, 0});
        id += 15;
    } else {
        id += 18;
    }
}

// k is the offset from the first id: 8 sets TextPosition to 1, 12 sets Labeling to 1. The headings
// at 0, 6 and 10 fall through to false, and nothing is then invalidated or marked.
bool TDimLine::DimPopupItemClick(int k, int labelingCount, bool* alwaysHorizontal)
{
    if (k >= 1 && k <= 4)
        EndType = uint8_t(k - 1);
    else if (k == 5)
        AutoLabel = !AutoLabel;
    else if (k >= 7 && k <= 9)
        TextPosition = uint8_t(k - 7);
    else if (k >= 11 && k < 11 + labelingCount)
        Labeling = uint8_t(k - 11);
    else if (k == 14 && alwaysHorizontal)
        *alwaysHorizontal = !*alwaysHorizontal;
    else
        return false;
    InvalidateRegion();
    MarkChanged();
    return true;
}

namespace {

// The label section and the one-byte fields after it: fields stored as
// they stand, one tag each, read and written through the same tables.
template <typename T>
struct TDimField {
    uint8_t Tag;
    T TDimLine::*Field;
};

constexpr TDimField<std::string> LabelTexts[] = {
    {TDimLine::tagLabel, &TDimLine::Label},
    {TDimLine::tagPrefix, &TDimLine::Prefix},
    {TDimLine::tagSuffix, &TDimLine::Suffix},
    {TDimLine::tagFontName, &TDimLine::FontName},
};

constexpr TDimField<bool> LabelFlags[] = {
    {TDimLine::tagBold, &TDimLine::Bold},
    {TDimLine::tagItalic, &TDimLine::Italic},
    {TDimLine::tagAutoLabel, &TDimLine::AutoLabel},
};

// TextPosition, EndType and Labeling of the horizontal and vertical
// dimensions, and of the classes that store AlwaysHorizontal before them.
constexpr TDimField<uint8_t> PlainPlacing[] = {
    {TDimLine::tagTextPosition, &TDimLine::TextPosition},
    {TDimLine::tagEndType, &TDimLine::EndType},
    {TDimLine::tagLabeling, &TDimLine::Labeling},
};

// The same fields one tag higher, as AlwaysHorizontal occupies 93. Tag 94 thus means EndType in
// one layout and TextPosition in the other, and only the class tells which applies.
constexpr TDimField<uint8_t> TurnedPlacing[] = {
    {TDimLine::tagTurnedTextPosition, &TDimLine::TextPosition},
    {TDimLine::tagTurnedEndType, &TDimLine::EndType},
    {TDimLine::tagTurnedLabeling, &TDimLine::Labeling},
};

// Finds the member stored under a tag; a null member pointer means that the table does not have
// it.
template <typename T, size_t N>
T TDimLine::*FieldOf(const TDimField<T> (&fields)[N], uint8_t tag)
{
    for (const TDimField<T>& f : fields)
        if (f.Tag == tag)
            return f.Field;
    return nullptr;
}

} // namespace

// True means the tag belongs to the label section, even if its value was dropped for a wrong size
// or a non-finite height. The caller then does not try it as another field.
bool TDimLine::SetLabelProperty(uint8_t tag, const void* data, int64_t size)
{
    if (!data)
        return false;
    if (auto field = FieldOf(LabelTexts, tag)) {
        this->*field = static_cast<const char*>(data);
        return true;
    }
    if (tag == tagHeight) {
        if (size != 8)
            return true;
        double value;
        std::memcpy(&value, data, 8);
        // A height that is no number is no height: the default stays.
        if (std::isfinite(value))
            Height = value;
        return true;
    }
    if (auto field = FieldOf(LabelFlags, tag)) {
        // Only a byte of exactly 1 reads as true; a wrong size leaves the flag as it was.
        if (size == 1)
            this->*field = ByteOf(data) == 1;
        return true;
    }
    return false;
}

void TDimLine::WriteLabelSection(TStream& stream) const
{
    for (const auto& f : LabelTexts)
        WriteTaggedString(f.Tag, stream, this->*f.Field);
    WriteTaggedDouble(tagHeight, stream, Height);
    for (const auto& f : LabelFlags)
        WriteTaggedBool(f.Tag, stream, this->*f.Field);
}

// A non-null alwaysHorizontal selects the shifted layout, so a class must pass the pointer both
// here and to SetDimStreamProperty, or its tags are read into the wrong fields.
void TDimLine::SaveDimStream(TStream& stream, const bool* alwaysHorizontal)
{
    TFigure::SaveToStream(stream);
    WriteLabelSection(stream);
    if (alwaysHorizontal)
        WriteTaggedBool(tagAlwaysHorizontal, stream, *alwaysHorizontal);
    // Both tables need the same number of entries: each span's type includes its length, and the
    // conditional needs one common type.
    for (const auto& f : alwaysHorizontal ? std::span(TurnedPlacing) : std::span(PlainPlacing))
        WriteTaggedByte(f.Tag, stream, this->*f.Field);
}

// False covers both a tag applied here and data that is not a single byte; other is then
// untouched. True hands the caller a byte to interpret by its tag, as with the circle dimension's
// guide tags 97 and 98.
bool TDimLine::SetDimStreamProperty(uint8_t tag, const void* data, int64_t size, bool* alwaysHorizontal,
                                    uint8_t& other)
{
    if (SetLabelProperty(tag, data, size))
        return false;
    bool ok;
    const uint8_t value = ByteProperty(data, size, ok);
    if (!ok)
        return false;
    if (alwaysHorizontal && tag == tagAlwaysHorizontal) {
        *alwaysHorizontal = value == 1;
        return false;
    }
    if (auto field = alwaysHorizontal ? FieldOf(TurnedPlacing, tag) : FieldOf(PlainPlacing, tag)) {
        this->*field = value;
        return false;
    }
    other = value;
    return true;
}

} // namespace orvane
