#include "figures/DimLine.h"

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

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TDimLine)
ORVANE_DEFINE_FIGURE_CLASS(THDimLine)
ORVANE_DEFINE_FIGURE_CLASS(TVDimLine)
ORVANE_DEFINE_FIGURE_CLASS(TADimLine)
ORVANE_DEFINE_FIGURE_CLASS(TCDimLine)

namespace {

constexpr TColor DimTracerColor = 65280;
constexpr double LabelingThreshold = 10;

// Two decimals, halves to the even neighbour, without going through an
// integer: a label of a huge length keeps its value instead of saturating.
double RoundToCents(double v)
{
    const double scaled = v * 100;
    if (!std::isfinite(scaled))
        return v;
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

uint8_t ByteProperty(const void* data, int64_t size, bool& ok)
{
    ok = data && size == 1;
    return ok ? ByteOf(data) : 0;
}

int HandleIndex(const TModPoint* handle)
{
    return handle && handle->Index >= 1 && handle->Index <= 3 ? handle->Index : 0;
}

// Where point 3 of each class stands: for the horizontal dimension on the
// vertical through the middle of P1 and P2, for the vertical one on the
// horizontal through it, for the others moved parallel to P1P2 onto the
// perpendicular bisector of P1P2.
TDoublePoint OnVerticalMid(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    return DoublePoint((p1.X + p2.X) / 2, p3.Y);
}

TDoublePoint OnHorizontalMid(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    return DoublePoint(p3.X, (p1.Y + p2.Y) / 2);
}

TDoublePoint OnBisector(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    double x = p3.X, y = p3.Y;
    ProjectToBisector(p1, p2, x, y);
    return DoublePoint(x, y);
}

} // namespace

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
    if (Drawing)
        MapScale = Drawing->MapScale();
    const TRulerSystem rulers = Drawing ? Drawing->RulerSystem() : rsMetric;
    return Prefix + FormatDimensionLength(MeasuredLength(), MapScale, rulers) + Suffix;
}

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

void TDimLine::GetExtent(double&, double&, double&, double&) const {}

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

std::unique_ptr<TFigure> TDimLine::CreateFromTracer(TDrawingServices*, TLayer*, TFigure&) const
{
    return nullptr;
}

template <typename T>
std::unique_ptr<T> TDimLine::MakeTracer(double x, double y)
{
    auto tracer = TFigure::New<T>(nullptr, false, nullptr);
    SetPrimitiveSettings(*tracer);
    tracer->PenColor = DimTracerColor;
    const TDoublePoint p = DoublePoint(x, y);
    for (int i = 1; i <= 3; ++i)
        tracer->PlacePoint(i, p);
    tracer->PointCount = 3;
    tracer->Labeling = 0;
    return tracer;
}

std::unique_ptr<TFigure> TDimLine::CreateTracer(double x, double y) const
{
    auto tracer = TFigure::New<TDimLine>(nullptr, false, nullptr);
    tracer->PlacePoint(1, DoublePoint(x, y));
    return tracer;
}

bool TDimLine::TraceClick(int clickIndex, double x, double y)
{
    PlacePoint(clickIndex, DoublePoint(x, y));
    return clickIndex == 3;
}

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

template <typename T>
std::unique_ptr<TFigure> TDimLine::MakeDragCopy() const
{
    auto copy = TFigure::New<T>(nullptr, false, nullptr);
    SetPrimitiveSettings(*copy);
    copy->PenColor = DimTracerColor;
    for (int i = 1; i <= 3; ++i)
        copy->PlacePoint(i, GetPointAt(i));
    copy->PointCount = 3;
    copy->RotationCentre = RotationCentre;
    copy->EndType = EndType;
    copy->Labeling = Labeling;
    return copy;
}

template <typename T>
std::unique_ptr<TFigure> TDimLine::MakeFromTracer(TDrawingServices* drawing, TLayer* layer, TFigure& tracer,
                                                  TPointThree anchor)
{
    auto figure = TFigure::New<T>(layer, true, drawing);
    const TDoublePoint p1 = tracer.GetPointAt(1), p2 = tracer.GetPointAt(2);
    figure->PlacePoint(1, p1);
    figure->PlacePoint(2, p2);
    figure->PlacePoint(3, anchor(p1, p2, tracer.GetPointAt(3)));
    if (auto* dim = dynamic_cast<TDimLine*>(&tracer)) {
        figure->Labeling = dim->Labeling;
        figure->EndType = dim->EndType;
    }
    return figure;
}

void TDimLine::ApplyDimHandleDrag(TModPoint* handle, TFigure* copy, double x, double y, TPointThree anchor)
{
    const int n = HandleIndex(handle);
    if (!n)
        return;
    const TDoublePoint p3 = n == 3 ? DoublePoint(x, y) : GetPointAt(3);
    if (n != 3) {
        PlacePoint(n, DoublePoint(x, y));
        if (auto* dim = dynamic_cast<TDimLine*>(copy))
            Labeling = dim->Labeling;
    }
    PlacePoint(3, anchor(GetPointAt(1), GetPointAt(2), p3));
    InvalidateRegion();
    MarkChanged();
}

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
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    color = EffectivePenColor(grayed);
    style = uint8_t((Bold ? fsBold : 0) | (Italic ? fsItalic : 0));
}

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

void TDimLine::AddDimPopupItems(TPopupItems& menu, int& id, const std::vector<const char*>& labelings,
                                bool aligned, bool horizontal)
{
    FirstPopupId = id;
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

void TDimLine::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
}

void TDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    TFigure::SetStreamProperty(tag, data, size);
}

bool TDimLine::SetLabelProperty(uint8_t tag, const void* data, int64_t size)
{
    if (!data)
        return false;
    if (tag >= 180 && tag <= 183) {
        std::string text = static_cast<const char*>(data);
        switch (tag) {
        case 180: Label = std::move(text); break;
        case 181: Prefix = std::move(text); break;
        case 182: Suffix = std::move(text); break;
        default: FontName = std::move(text); break;
        }
        return true;
    }
    if (tag == 220) {
        if (size != 8)
            return true;
        double value;
        std::memcpy(&value, data, 8);
        // A height that is no number is no height: the default stays.
        if (std::isfinite(value))
            Height = value;
        return true;
    }
    if (tag >= 90 && tag <= 92) {
        if (size != 1)
            return true;
        const bool value = ByteOf(data) == 1;
        switch (tag) {
        case 90: Bold = value; break;
        case 91: Italic = value; break;
        default: AutoLabel = value; break;
        }
        return true;
    }
    return false;
}

void TDimLine::WriteLabelSection(TStream& stream) const
{
    WriteTaggedString(180, stream, Label);
    WriteTaggedString(181, stream, Prefix);
    WriteTaggedString(182, stream, Suffix);
    WriteTaggedString(183, stream, FontName);
    WriteTaggedDouble(220, stream, Height);
    WriteTaggedBool(90, stream, Bold);
    WriteTaggedBool(91, stream, Italic);
    WriteTaggedBool(92, stream, AutoLabel);
}

void TDimLine::SaveDimStream(TStream& stream, const bool* alwaysHorizontal)
{
    TFigure::SaveToStream(stream);
    WriteLabelSection(stream);
    uint8_t tag = 93;
    if (alwaysHorizontal)
        WriteTaggedBool(tag++, stream, *alwaysHorizontal);
    WriteTaggedByte(tag, stream, TextPosition);
    WriteTaggedByte(tag + 1, stream, EndType);
    WriteTaggedByte(tag + 2, stream, Labeling);
}

bool TDimLine::SetDimStreamProperty(uint8_t tag, const void* data, int64_t size, bool* alwaysHorizontal,
                                    uint8_t& other)
{
    if (SetLabelProperty(tag, data, size))
        return false;
    bool ok;
    const uint8_t value = ByteProperty(data, size, ok);
    if (!ok)
        return false;
    if (alwaysHorizontal && tag == 93) {
        *alwaysHorizontal = value == 1;
        return false;
    }
    const int first = alwaysHorizontal ? 94 : 93;
    uint8_t* const fields[] = {&TextPosition, &EndType, &Labeling};
    if (tag >= first && tag < first + 3) {
        *fields[tag - first] = value;
        return false;
    }
    other = value;
    return true;
}

// ---- THDimLine ----------------------------------------------------------------------------------

uint8_t THDimLine::FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2)
{
    return std::fabs(p1.X - p2.X) >= LabelingThreshold ? 0 : 2;
}

double THDimLine::MeasuredLength() const
{
    return std::fabs(GetPointAt(1).X - GetPointAt(2).X);
}

void THDimLine::GetTypeName(std::string& text) const { text = "HDimLine"; }

void THDimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    PointsOrRegionExtent(maxX, maxY, minX, minY, false, true);
}

void THDimLine::Rotate(const TDoublePoint&, double) {}
void THDimLine::Mirror(const TDoublePoint&, const TDoublePoint&) {}
bool THDimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

std::unique_ptr<TFigure> THDimLine::Clone()
{
    auto copy = TFigure::New<THDimLine>(Layer, InDrawing, Drawing);
    CopyTo(*copy);
    return copy;
}

void THDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    engine.DrawHDimLine(p1, p2, OnVerticalMid(p1, p2, GetPointAt(3)), LabelText(), FontName, style, color,
                        TextColor, Height, Labeling, TextPosition, EndType, RgnHandle);
}

std::unique_ptr<TFigure> THDimLine::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                     TFigure& tracer) const
{
    return MakeFromTracer<THDimLine>(drawing, layer, tracer, OnVerticalMid);
}

std::unique_ptr<TFigure> THDimLine::CreateTracer(double x, double y) const
{
    return MakeTracer<THDimLine>(x, y);
}

bool THDimLine::TraceClick(int clickIndex, double x, double y)
{
    return TDimLine::TraceClick(clickIndex, x, y);
}

void THDimLine::TraceMove(int clickIndex, double x, double y)
{
    TDimLine::TraceMove(clickIndex, x, y);
    if (clickIndex == 1)
        Labeling = FitLabeling(GetPointAt(1), GetPointAt(2));
}

std::unique_ptr<TFigure> THDimLine::CreateDragCopy() { return MakeDragCopy<THDimLine>(); }

void THDimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                               uint8_t)
{
    const int n = HandleIndex(handle);
    auto* dim = dynamic_cast<TDimLine*>(copy);
    if (!n || !dim)
        return;
    dim->SetPointAt(n, DoublePoint(x, y));
    if (n != 3)
        dim->Labeling = FitLabeling(dim->GetPointAt(1), dim->GetPointAt(2));
}

void THDimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t)
{
    ApplyDimHandleDrag(handle, copy, x, y, OnVerticalMid);
}

void THDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id,
                     {"Inside", "Left", "Right", "LeftTop", "LeftBottom", "RightTop", "RightBottom"}, false,
                     false);
}

void THDimLine::PopupItemClick(int id) { DimPopupItemClick(id - FirstPopupId, 7, nullptr); }

void THDimLine::SaveToStream(TStream& stream) { SaveDimStream(stream, nullptr); }

void THDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t other;
    SetDimStreamProperty(tag, data, size, nullptr, other);
}

// ---- TVDimLine ----------------------------------------------------------------------------------

uint8_t TVDimLine::FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2)
{
    return std::fabs(p1.Y - p2.Y) >= LabelingThreshold ? 0 : 1;
}

double TVDimLine::MeasuredLength() const
{
    return std::fabs(GetPointAt(1).Y - GetPointAt(2).Y);
}

void TVDimLine::GetTypeName(std::string& text) const { text = "VDimLine"; }

void TVDimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    PointsOrRegionExtent(maxX, maxY, minX, minY, true, false);
}

void TVDimLine::Rotate(const TDoublePoint&, double) {}
void TVDimLine::Mirror(const TDoublePoint&, const TDoublePoint&) {}
bool TVDimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

std::unique_ptr<TFigure> TVDimLine::Clone()
{
    auto copy = TFigure::New<TVDimLine>(Layer, InDrawing, Drawing);
    CopyTo(*copy);
    return copy;
}

void TVDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    engine.DrawVDimLine(p1, p2, OnHorizontalMid(p1, p2, GetPointAt(3)), LabelText(), FontName, style, color,
                        TextColor, Height, Labeling, TextPosition, EndType, RgnHandle);
}

std::unique_ptr<TFigure> TVDimLine::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                     TFigure& tracer) const
{
    return MakeFromTracer<TVDimLine>(drawing, layer, tracer, OnHorizontalMid);
}

std::unique_ptr<TFigure> TVDimLine::CreateTracer(double x, double y) const
{
    return MakeTracer<TVDimLine>(x, y);
}

bool TVDimLine::TraceClick(int clickIndex, double x, double y)
{
    return TDimLine::TraceClick(clickIndex, x, y);
}

void TVDimLine::TraceMove(int clickIndex, double x, double y)
{
    TDimLine::TraceMove(clickIndex, x, y);
    if (clickIndex == 1 || clickIndex == 2)
        Labeling = FitLabeling(GetPointAt(1), GetPointAt(2));
}

std::unique_ptr<TFigure> TVDimLine::CreateDragCopy() { return MakeDragCopy<TVDimLine>(); }

void TVDimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                               uint8_t)
{
    const int n = HandleIndex(handle);
    if (n && copy)
        copy->SetPointAt(n, DoublePoint(x, y));
}

void TVDimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t)
{
    ApplyDimHandleDrag(handle, copy, x, y, OnHorizontalMid);
}

void TVDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {"Inside", "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight"},
                     false, false);
}

void TVDimLine::PopupItemClick(int id) { DimPopupItemClick(id - FirstPopupId, 7, nullptr); }

void TVDimLine::SaveToStream(TStream& stream) { SaveDimStream(stream, nullptr); }

void TVDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t other;
    SetDimStreamProperty(tag, data, size, nullptr, other);
}

// ---- TADimLine ----------------------------------------------------------------------------------

double TADimLine::MeasuredLength() const
{
    return PointDistance(GetPointAt(1), GetPointAt(2), true);
}

void TADimLine::GetTypeName(std::string& text) const { text = "ADimLine"; }

void TADimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // The region's box; before the first drawing there is none, and the
    // three points stand in for it rather than leaving the extent unset.
    PointsOrRegionExtent(maxX, maxY, minX, minY, true, true);
}

bool TADimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

std::unique_ptr<TFigure> TADimLine::Clone()
{
    auto copy = TFigure::New<TADimLine>(Layer, InDrawing, Drawing);
    CopyTo(*copy);
    copy->AlwaysHorizontal = AlwaysHorizontal;
    return copy;
}

void TADimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    engine.DrawADimLine(GetPointAt(1), GetPointAt(2), GetPointAt(3), LabelText(), FontName, style, color,
                        TextColor, Height, Labeling, TextPosition, EndType, AlwaysHorizontal ? 1 : 0,
                        RgnHandle);
}

std::unique_ptr<TFigure> TADimLine::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                     TFigure& tracer) const
{
    return MakeFromTracer<TADimLine>(drawing, layer, tracer, OnBisector);
}

std::unique_ptr<TFigure> TADimLine::CreateTracer(double x, double y) const
{
    auto tracer = MakeTracer<TADimLine>(x, y);
    tracer->AlwaysHorizontal = false;
    return tracer;
}

bool TADimLine::TraceClick(int clickIndex, double x, double y)
{
    return TDimLine::TraceClick(clickIndex, x, y);
}

void TADimLine::TraceMove(int clickIndex, double x, double y)
{
    TDimLine::TraceMove(clickIndex, x, y);
}

std::unique_ptr<TFigure> TADimLine::CreateDragCopy() { return MakeDragCopy<TADimLine>(); }

void TADimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                               uint8_t)
{
    const int n = HandleIndex(handle);
    if (n && copy)
        copy->SetPointAt(n, DoublePoint(x, y));
}

void TADimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t)
{
    ApplyDimHandleDrag(handle, copy, x, y, OnBisector);
}

void TADimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {"Inside", "Left", "Right"}, true, AlwaysHorizontal);
}

void TADimLine::PopupItemClick(int id) { DimPopupItemClick(id - FirstPopupId, 3, &AlwaysHorizontal); }

void TADimLine::SaveToStream(TStream& stream) { SaveDimStream(stream, &AlwaysHorizontal); }

void TADimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t other;
    SetDimStreamProperty(tag, data, size, &AlwaysHorizontal, other);
}

// ---- TCDimLine ----------------------------------------------------------------------------------

namespace {

// The diameter sign.
constexpr const char* DiameterSign = "\xC3\x98";

} // namespace

double TCDimLine::MeasuredLength() const
{
    return PointDistance(GetPointAt(1), GetPointAt(2), true);
}

void TCDimLine::GetTypeName(std::string& text) const { text = "CDimLine"; }

void TCDimLine::InitDefaults()
{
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
    auto copy = TFigure::New<TCDimLine>(Layer, InDrawing, Drawing);
    CopyTo(*copy);
    copy->AlwaysHorizontal = AlwaysHorizontal;
    copy->InnerGuide = InnerGuide;
    copy->OuterGuide = OuterGuide;
    return copy;
}

void TCDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    engine.DrawCDimLine(GetPointAt(1), GetPointAt(2), LabelText(), FontName, style, color, TextColor, Height,
                        Labeling, TextPosition, EndType, AlwaysHorizontal ? 1 : 0, OuterGuide ? 1 : 0,
                        InnerGuide ? 1 : 0, RgnHandle);
}

std::unique_ptr<TFigure> TCDimLine::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                     TFigure& tracer) const
{
    return MakeFromTracer<TCDimLine>(drawing, layer, tracer, OnBisector);
}

std::unique_ptr<TFigure> TCDimLine::CreateTracer(double x, double y) const
{
    auto tracer = MakeTracer<TCDimLine>(x, y);
    tracer->AlwaysHorizontal = false;
    return tracer;
}

bool TCDimLine::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex < 1 || clickIndex > 2)
        return false;
    PlacePoint(clickIndex, DoublePoint(x, y));
    if (clickIndex != 2)
        return false;
    PlacePoint(3, DoublePoint(x, y));
    return true;
}

void TCDimLine::TraceMove(int clickIndex, double x, double y)
{
    TDimLine::TraceMove(clickIndex, x, y);
}

std::unique_ptr<TFigure> TCDimLine::CreateDragCopy() { return MakeDragCopy<TCDimLine>(); }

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
    ApplyDimHandleDrag(handle, copy, x, y, OnBisector);
}

void TCDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {"Inside", "Left", "Right"}, true, AlwaysHorizontal);
    menu.push_back({"Inner Guide", FirstPopupId + 15, InnerGuide, 0});
    menu.push_back({"Outer Guide", FirstPopupId + 16, OuterGuide, 0});
    id = FirstPopupId + 17;
}

void TCDimLine::PopupItemClick(int id)
{
    const int k = id - FirstPopupId;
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
    WriteTaggedBool(97, stream, InnerGuide);
    WriteTaggedBool(98, stream, OuterGuide);
}

void TCDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t value;
    if (!SetDimStreamProperty(tag, data, size, &AlwaysHorizontal, value))
        return;
    if (tag == 97)
        InnerGuide = value == 1;
    else if (tag == 98)
        OuterGuide = value == 1;
}

} // namespace orvane
