#include "figures/ClassRuns.h"

#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/PropertyValues.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"

#include <array>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace orvane {

namespace {

// A run of fixed-size properties: the tags in order, where each lies and
// how many bytes the run takes.
template <uint8_t... Tags>
struct TFixedTags {
    static constexpr size_t Count = sizeof...(Tags);
    static constexpr std::array<uint8_t, Count> Tag{Tags...};
    static constexpr std::array<size_t, Count> Offset = [] {
        std::array<size_t, Count> at{};
        size_t size = 0;
        for (size_t i = 0; i < Count; ++i) {
            at[i] = size;
            size += 1 + size_t(TagPayloadSize(Tag[i]));
        }
        return at;
    }();
    static constexpr size_t Size = Offset[Count - 1] + 1 + size_t(TagPayloadSize(Tag[Count - 1]));
    static_assert([] {
        for (uint8_t tag : Tag)
            if (TagPayloadSize(tag) <= 0)
                return false;
        return true;
    }());
};

// Reads the run Run at the start of Bytes through Set(tag, payload, size),
// from its slot First on (those before it leave nothing the rest of the run
// does not set again); the bytes read, 0 when Bytes do not hold the run
// whole with its tags.
template <typename Run, size_t First = 0, typename Set>
size_t readFixedTags(std::span<const uint8_t> bytes, Set&& set)
{
    static_assert(First < Run::Count);
    if (bytes.size() < Run::Size)
        return 0;
    const uint8_t* at = bytes.data();
    const bool tagsMatch = [&]<size_t... I>(std::index_sequence<I...>)
    {
        return ((at[Run::Offset[I]] == Run::Tag[I]) & ...);
    }
    (std::make_index_sequence<Run::Count>());
    if (!tagsMatch)
        return 0;
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (set(Run::Tag[First + I], at + Run::Offset[First + I] + 1,
             int64_t(TagPayloadSize(Run::Tag[First + I]))),
         ...);
    }
    (std::make_index_sequence<Run::Count - First>());
    return Run::Size;
}

// A string property with tag Tag at the start of Bytes, its text (up to
// the zero that ends it) through Set; its bytes, 0 when it is not there
// whole.
template <typename Set>
size_t readString(std::span<const uint8_t> bytes, uint8_t tag, Set&& set)
{
    if (bytes.size() < 2 || bytes[0] != tag)
        return 0;
    const void* zero = std::memchr(bytes.data() + 1, 0, bytes.size() - 1);
    if (!zero)
        return 0;
    const size_t length = size_t(static_cast<const uint8_t*>(zero) - bytes.data()) - 1;
    set(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 1, length));
    return length + 2;
}

using TLineRun = TFixedTags<TLine::tagArrowHalfWidth, TLine::tagArrowLength>;
using TPolylineRun = TFixedTags<TLine::tagArrowHalfWidth, TLine::tagArrowLength, TPolyline::tagRowStyle,
                                TPolyline::tagBrushStyle, TPolyline::tagClosed, TPolyline::tagBrushColor,
                                TPolyline::tagHatchEdge, TPolyline::tagEdgeHatchSpacing>;
// The polyline's section opens with the line's arrow settings, which its
// own setter takes as the edge hatch spacing (the first) and ignores (the
// second); the spacing the run ends with replaces the first whatever it
// was, and only the fields between set anything else. The first setting
// would only make the polyline's block of rare settings for the moment
// between, so the two slots are checked but not set.
constexpr size_t PolylineRunSetFrom = 2;
static_assert(TPolylineRun::Tag[0] == TPolyline::tagEdgeHatchSpacing
              && TPolylineRun::Tag[TPolylineRun::Count - 1] == TPolyline::tagEdgeHatchSpacing
              && TPolylineRun::Tag[1] == TLine::tagArrowLength);
using TRectangleRun =
    TFixedTags<TRectangle::tagBrushStyle, TRectangle::tagBrushColor, TRectangle::tagDimSide14,
               TRectangle::tagDimSide23, TRectangle::tagDimSide12, TRectangle::tagDimSide34>;
using TCircleRun = TFixedTags<rtBrushStyle, rtBrushColor, TCircle::tagRadius>;
using TTextRun = TFixedTags<TText::tagPenColor, TText::tagBrushColor, TText::tagHeight, TText::tagSpacing,
                            TText::tagCharWidth, TText::tagAngle>;

// The class's own setter, called as the class itself (no look-up per property).
template <typename T>
auto setterOf(TFigure& figure)
{
    return [&figure](uint8_t tag, const void* data, int64_t size) {
        static_cast<T&>(figure).T::SetStreamProperty(tag, data, size);
    };
}

// The fields the runs of rectangles, circles and texts set, each as the
// class's own setter sets it from a payload of the right size (the run's
// tags fix the sizes), without the call and the search for the tag: the
// tags are known here when compiled.
auto rectangleSetter(TFigure& figure)
{
    return [&rectangle = static_cast<TRectangle&>(figure)](uint8_t tag, const void* data, int64_t) {
        const uint8_t* payload = static_cast<const uint8_t*>(data);
        switch (tag) {
        case TRectangle::tagBrushStyle: rectangle.BrushStyle = payload[0]; break;
        case TRectangle::tagBrushColor: rectangle.BrushColor = LoadLE<int32_t>(payload); break;
        case TRectangle::tagDimSide14: rectangle.DimSide14 = payload[0] == 1; break;
        case TRectangle::tagDimSide23: rectangle.DimSide23 = payload[0] == 1; break;
        case TRectangle::tagDimSide12: rectangle.DimSide12 = payload[0] == 1; break;
        case TRectangle::tagDimSide34: rectangle.DimSide34 = payload[0] == 1; break;
        default: break;
        }
    };
}

auto circleSetter(TFigure& figure)
{
    return [&circle = static_cast<TCircle&>(figure)](uint8_t tag, const void* data, int64_t size) {
        const uint8_t* payload = static_cast<const uint8_t*>(data);
        switch (tag) {
        case rtBrushStyle: circle.BrushStyle = payload[0]; break;
        case rtBrushColor: circle.BrushColor = LoadLE<int32_t>(payload); break;
        case TCircle::tagRadius: record::ReadDouble(data, size, circle.Radius); break;
        default: break;
        }
    };
}

auto textSetter(TFigure& figure)
{
    return [&text = static_cast<TText&>(figure)](uint8_t tag, const void* data, int64_t size) {
        const uint8_t* payload = static_cast<const uint8_t*>(data);
        switch (tag) {
        case TText::tagPenColor: text.PenColor = LoadLE<int32_t>(payload); break;
        case TText::tagBrushColor: text.BrushColor = LoadLE<int32_t>(payload); break;
        // Values that are no number leave the field as it was.
        case TText::tagHeight: record::ReadDouble(data, size, text.Height); break;
        case TText::tagSpacing: record::ReadDouble(data, size, text.Spacing); break;
        case TText::tagCharWidth: record::ReadDouble(data, size, text.CharWidth); break;
        case TText::tagAngle: record::ReadDouble(data, size, text.Angle); break;
        default: break;
        }
    };
}

// Every tag of the runs above has its field there.
static_assert(TRectangleRun::Tag
              == std::array<uint8_t, 6>{TRectangle::tagBrushStyle, TRectangle::tagBrushColor,
                                        TRectangle::tagDimSide14, TRectangle::tagDimSide23,
                                        TRectangle::tagDimSide12, TRectangle::tagDimSide34});
static_assert(TCircleRun::Tag == std::array<uint8_t, 3>{rtBrushStyle, rtBrushColor, TCircle::tagRadius});
static_assert(TTextRun::Tag
              == std::array<uint8_t, 6>{TText::tagPenColor, TText::tagBrushColor, TText::tagHeight,
                                        TText::tagSpacing, TText::tagCharWidth, TText::tagAngle});

size_t readText(TFigure& figure, std::span<const uint8_t> bytes)
{
    // The text and the font's name are what the setter makes of their
    // strings, given here with the lengths found for them.
    TText& text = static_cast<TText&>(figure);
    size_t used =
        readString(bytes, TText::tagText, [&text](std::string_view value) { text.Text.assign(value); });
    if (used == 0)
        return 0;
    const size_t font = readString(bytes.subspan(used), TText::tagFontName,
                                   [&text](std::string_view value) { text.Font.Name.assign(value); });
    if (font == 0)
        return used;
    used += font;
    return used + readFixedTags<TTextRun>(bytes.subspan(used), textSetter(figure));
}

} // namespace

size_t ReadClassRun(TFigure& figure, std::span<const uint8_t> bytes)
{
    // Only the exact classes: a class derived from one of them reads its
    // section through its own setter. The type's name is compared where it
    // lies (a class of this program has one); a type of the same name
    // elsewhere merely goes property by property.
    const char* type = typeid(figure).name();
    if (type == typeid(TLine).name())
        return readFixedTags<TLineRun>(bytes, setterOf<TLine>(figure));
    if (type == typeid(TPolyline).name())
        return readFixedTags<TPolylineRun, PolylineRunSetFrom>(bytes, setterOf<TPolyline>(figure));
    if (type == typeid(TRectangle).name())
        return readFixedTags<TRectangleRun>(bytes, rectangleSetter(figure));
    if (type == typeid(TCircle).name())
        return readFixedTags<TCircleRun>(bytes, circleSetter(figure));
    if (type == typeid(TText).name())
        return readText(figure, bytes);
    return 0;
}

} // namespace orvane
