#include "figures/FigureRecord.h"

#include "figures/ClassRuns.h"
#include "figures/FigureNaming.h"
#include "figures/FigureRegistry.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Endian.h"
#include "platform/RandomId.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <string_view>
#include <utility>

namespace orvane {

namespace {

// One level of record nesting in the read, refused with the figure reader's
// own error before anything of the record is read.
class TDepthGuard {
public:
    TDepthGuard() : level_((check(), MaxFigureNesting)) {}

    static void check()
    {
        if (TReadNesting::Full(MaxFigureNesting))
            throw EFigureRecordError(SFigureNestingTooDeep);
    }

private:
    TReadNesting level_;
};

int32_t readInt32(const uint8_t* p)
{
    return LoadLE<int32_t>(p);
}

double readDouble(const uint8_t* p)
{
    return LoadLE<double>(p);
}

// A 4-byte length written ahead of what follows and filled in by Finish
// once that is written.
class TLengthPatch {
public:
    explicit TLengthPatch(TStream& stream) : stream_(stream), at_(stream.Position())
    {
        stream_.WriteInt32(0);
    }
    void Finish()
    {
        const int64_t end = stream_.Position();
        const int64_t length = end - at_ - 4;
        if (length < 0 || length > std::numeric_limits<int32_t>::max())
            throw EWriteError(SBlockTooLarge);
        stream_.SetPosition(at_);
        stream_.WriteInt32(static_cast<int32_t>(length));
        stream_.SetPosition(end);
    }

private:
    TStream& stream_;
    int64_t at_;
};

// Bytes of a record collected on the stack and handed to the stream in
// runs, in the layout of the tagged writers (geometry/TaggedStream.h). Flush
// before writing to the stream directly and at the end.
class TRecordWriter {
public:
    explicit TRecordWriter(TStream& stream) : stream_(stream) {}
    TRecordWriter(const TRecordWriter&) = delete;
    TRecordWriter& operator=(const TRecordWriter&) = delete;

    void Bytes(const void* data, size_t size)
    {
        if (size > sizeof buffer_ - used_) {
            Flush();
            if (size > sizeof buffer_) {
                stream_.WriteBuffer(data, static_cast<int64_t>(size));
                return;
            }
        }
        std::memcpy(buffer_ + used_, data, size);
        used_ += size;
    }
    static constexpr size_t Capacity = 512;

    // Room for Size bytes (at most Capacity) written in place.
    uint8_t* Room(size_t size)
    {
        if (size > sizeof buffer_ - used_)
            Flush();
        uint8_t* at = buffer_ + used_;
        used_ += size;
        return at;
    }
    // The tag and a fixed payload (or a block's length).
    template <typename U>
    void Fixed(uint8_t tag, U value)
    {
        uint8_t bytes[1 + sizeof(U)];
        bytes[0] = tag;
        StoreLE(bytes + 1, value);
        Bytes(bytes, sizeof bytes);
    }
    // A stream string: the text up to its first zero byte, then a zero.
    void String(std::string_view text)
    {
        text = text.substr(0, text.find('\0'));
        Bytes(text.data(), text.size());
        const uint8_t zero = 0;
        Bytes(&zero, 1);
    }
    void Tagged(uint8_t tag, std::string_view text)
    {
        Bytes(&tag, 1);
        String(text);
    }
    void Flush()
    {
        if (used_ > 0) {
            const size_t n = used_;
            used_ = 0;
            stream_.WriteBuffer(buffer_, static_cast<int64_t>(n));
        }
    }

private:
    TStream& stream_;
    size_t used_ = 0;
    uint8_t buffer_[Capacity];
};

double tenthsOfDegree(int32_t value)
{
    return value / 10.0 / 180.0 * std::numbers::pi;
}

// The base fields that are stored as they stand, one tag each; the writer
// puts each group where the record has it, the reader looks tags up here.
// Each is read and written through its accessors (a field most figures
// leave at its default is kept out of the object).
template <typename T>
struct TBaseField {
    TBaseTag Tag;
    T (*Get)(const TFigure&);
    void (*Set)(TFigure&, T);
};

// The entry of a field the figure holds itself.
template <typename T, T TFigure::*Field>
constexpr TBaseField<T> plainField(TBaseTag tag)
{
    return {tag, [](const TFigure& f) { return f.*Field; }, [](TFigure& f, T v) { f.*Field = v; }};
}

constexpr TBaseField<uint8_t> ByteFields[] = {
    plainField<uint8_t, &TFigure::HatchStyle>(btHatchStyle),
    plainField<uint8_t, &TFigure::GradientStyle>(btGradientStyle),
    plainField<uint8_t, &TFigure::TextureStyle>(btTextureStyle),
};

constexpr TBaseField<double> DoubleFields[] = {
    {btRotationAngle, [](const TFigure& f) { return f.RotationAngle(); },
     [](TFigure& f, double v) { f.SetRotationAngle(v); }},
    plainField<double, &TFigure::Angle>(btAngle),
    plainField<double, &TFigure::Radius>(btRadius),
    {btHatchSpacing, [](const TFigure& f) { return f.HatchSpacing(); },
     [](TFigure& f, double v) { f.SetHatchSpacing(v); }},
};

constexpr TBaseField<int32_t> IntFields[] = {
    plainField<int32_t, &TFigure::PenWidth>(btPenWidth),
    plainField<int32_t, &TFigure::PenColor>(btPenColor),
    plainField<int32_t, &TFigure::PenStyle>(btPenStyle),
    plainField<int32_t, &TFigure::Id>(btId),
    {btReservedA, [](const TFigure& f) { return f.ReservedA(); },
     [](TFigure& f, int32_t v) { f.SetReservedA(v); }},
    {btReservedB, [](const TFigure& f) { return f.ReservedB(); },
     [](TFigure& f, int32_t v) { f.SetReservedB(v); }},
    {btFillColor2, [](const TFigure& f) { return f.FillColor2(); },
     [](TFigure& f, int32_t v) { f.SetFillColor2(v); }},
    {btTextureScale, [](const TFigure& f) { return f.TextureScale(); },
     [](TFigure& f, int32_t v) { f.SetTextureScale(v); }},
};

// For every tag, its entry in a field table, or -1.
template <typename T, size_t N>
constexpr std::array<int8_t, 256> fieldIndex(const TBaseField<T> (&fields)[N])
{
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < N; ++i)
        index[fields[i].Tag] = int8_t(i);
    return index;
}

constexpr auto ByteFieldAt = fieldIndex(ByteFields);
constexpr auto DoubleFieldAt = fieldIndex(DoubleFields);
constexpr auto IntFieldAt = fieldIndex(IntFields);

// Sets the field of Tag from Value, when the table has a field for Tag.
template <typename T, size_t N>
void setBaseField(TFigure& figure, const TBaseField<T> (&fields)[N], const std::array<int8_t, 256>& at,
                  uint8_t tag, T value)
{
    if (const int i = at[tag]; i >= 0)
        fields[i].Set(figure, value);
}

// One property as the record readers use it: the payload where it lies
// (in the stream's memory or in a TTaggedProperty).
struct TPropertyRef {
    uint8_t Tag = 0;
    TTagKind Kind = TTagKind::tkNone;
    int32_t IntValue = 0;
    uint8_t ByteValue = 0;
    double DoubleValue = 0;
    std::string_view Text;
    std::span<const uint8_t> Block;
    // As TTaggedProperty::Data and Size give them to the class setters.
    const void* Data = nullptr;
    int64_t Size = 0;
};

TPropertyRef RefOf(const TTaggedProperty& p)
{
    TPropertyRef r;
    r.Tag = p.Tag;
    r.Kind = p.Kind;
    r.IntValue = p.IntValue;
    r.ByteValue = p.ByteValue;
    r.DoubleValue = p.DoubleValue;
    r.Text = p.Text;
    r.Block = p.Block.Span();
    r.Data = p.Data();
    r.Size = p.Size();
    return r;
}

// Reads properties straight from the bytes of a stream that holds them in
// memory, without moving the stream; Finish moves it past what was read.
// Next gives up (false, for good) at the end of the bytes or at a property
// the bytes do not hold whole: the caller reads on through the stream.
class TInPlaceProperties {
public:
    explicit TInPlaceProperties(TStream& stream) : stream_(stream), bytes_(stream.InPlaceBytes()) {}
    TInPlaceProperties(const TInPlaceProperties&) = delete;
    TInPlaceProperties& operator=(const TInPlaceProperties&) = delete;

    bool Next(TPropertyRef& p)
    {
        if (done_)
            return false;
        if (!read(p)) {
            Finish();
            return false;
        }
        return true;
    }
    // The bytes not read yet (none once the reader has given up).
    std::span<const uint8_t> Ahead() const
    {
        return done_ ? std::span<const uint8_t>() : bytes_.subspan(used_);
    }
    // Counts N bytes of Ahead as read.
    void Consume(size_t n) { used_ += n; }
    // Reads a stream string (the bytes up to the first zero) into Text when
    // Ahead holds it whole; false, nothing read, when it does not.
    bool String(std::string& text)
    {
        const std::span<const uint8_t> ahead = Ahead();
        const std::optional<size_t> length = StringLengthIn(ahead);
        if (!length)
            return false;
        text.assign(reinterpret_cast<const char*>(ahead.data()), *length);
        used_ += *length + 1;
        return true;
    }
    // True when the reader has read every byte the stream holds (which are
    // all in memory): the stream is at its end once Finish moves it.
    bool AtEnd() const { return !done_ && !bytes_.empty() && used_ == bytes_.size(); }
    // Looks at the stream's bytes again from its position (after the
    // stream's own reader moved it); nothing may have been read here.
    void Restart()
    {
        bytes_ = stream_.InPlaceBytes();
        used_ = 0;
        done_ = false;
    }
    void Finish()
    {
        if (done_)
            return;
        done_ = true;
        if (used_ > 0)
            stream_.Seek(static_cast<int64_t>(used_), TSeekOrigin::soCurrent);
    }

private:
    bool read(TPropertyRef& p)
    {
        if (used_ >= bytes_.size())
            return false;
        const uint8_t* at = bytes_.data() + used_;
        const size_t left = bytes_.size() - used_ - 1;
        const uint8_t tag = at[0];
        const uint8_t* payload = at + 1;
        size_t size = 0;
        p.Tag = tag;
        p.Kind = TagKind(tag);
        p.Data = payload;
        switch (p.Kind) {
        case TTagKind::tkNone: p.Data = nullptr; break;
        case TTagKind::tkInt:
        case TTagKind::tkByte:
        case TTagKind::tkWord:
        case TTagKind::tkDouble:
            size = static_cast<size_t>(TagPayloadSize(tag));
            if (left < size)
                return false;
            if (p.Kind == TTagKind::tkInt)
                p.IntValue = LoadLE<int32_t>(payload);
            else if (p.Kind == TTagKind::tkByte)
                p.ByteValue = payload[0];
            else if (p.Kind == TTagKind::tkDouble)
                p.DoubleValue = LoadLE<double>(payload);
            p.Size = static_cast<int64_t>(size);
            break;
        case TTagKind::tkBlock: {
            if (left < 4)
                return false;
            const int32_t length = LoadLE<int32_t>(payload);
            if (length < 0 || static_cast<size_t>(length) > left - 4)
                return false;
            size = 4 + static_cast<size_t>(length);
            // As a view of the stream's bytes has it: no address for an
            // empty block at the very end.
            p.Block = std::span<const uint8_t>(payload + 4, static_cast<size_t>(length));
            if (length == 0 && size == left)
                p.Block = {};
            p.Data = p.Block.data();
            p.Size = length;
            break;
        }
        case TTagKind::tkString: {
            const void* zero = std::memchr(payload, 0, left);
            if (!zero)
                return false;
            const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - payload);
            p.Text = std::string_view(reinterpret_cast<const char*>(payload), length);
            p.Size = 0;
            size = length + 1;
            break;
        }
        }
        used_ += 1 + size;
        return true;
    }

    TStream& stream_;
    std::span<const uint8_t> bytes_;
    size_t used_ = 0;
    bool done_ = false;
};

// What the base section's reader keeps between properties.
struct TBaseReadState {
    int32_t LayerIndex = -1;
    bool IdRead = false;
    int32_t OldNodeCount = 0;
    bool ReadsOldNodes = false;
    // The points the last points block held (-1: none read).
    int64_t PointsInBlock = -1;
};

void applyBaseProperty(TFigure& figure, const TPropertyRef& property, TBaseReadState& state)
{
    const uint8_t tag = property.Tag;
    switch (property.Kind) {
    case TTagKind::tkInt: {
        int32_t v = property.IntValue;
        switch (tag) {
        case btLayerIndex: state.LayerIndex = v; break;
        case btOldRotationAngle: figure.SetRotationAngle(tenthsOfDegree(v)); break;
        case btOldAngle: figure.Angle = tenthsOfDegree(v); break;
        case btPointCount: figure.PointCount = v; break;
        case btOldNodeCount: state.OldNodeCount = v; break;
        case btId:
            figure.Id = v;
            state.IdRead = true;
            break;
        default: setBaseField(figure, IntFields, IntFieldAt, tag, v); break;
        }
        break;
    }
    case TTagKind::tkByte: {
        uint8_t v = property.ByteValue;
        switch (tag) {
        case btDiagonal: figure.Diagonal = v == 1; break;
        case btRowStyle: figure.RowStyle = v; break;
        case btChildCount: figure.HasChildren = v != 0; break;
        default: setBaseField(figure, ByteFields, ByteFieldAt, tag, v); break;
        }
        break;
    }
    case TTagKind::tkBlock: {
        const std::span<const uint8_t> block = property.Block;
        switch (tag) {
        case btOldPoints: {
            // Integer points in tenths of millimetres: PointCount pairs,
            // but never more than the block holds.
            int64_t count = std::min<int64_t>(std::max(0, figure.PointCount), int64_t(block.size() / 8));
            // Room for the points the block holds, not for the count the
            // record claims (the first point would make room for that).
            if (size_t(count) > figure.Points.size())
                figure.Points.reserve(size_t(count));
            for (int64_t i = 0; i < count; ++i) {
                const uint8_t* p = block.data() + i * 8;
                figure.SetPointAt(int(i + 1), DoublePoint(readInt32(p) / 10.0, readInt32(p + 4) / 10.0));
            }
            figure.OldIntPoints = true;
            break;
        }
        case btOldNodes:
            if (state.ReadsOldNodes) {
                int64_t count = std::min<int64_t>(std::max(0, state.OldNodeCount), int64_t(block.size() / 8));
                std::vector<TPoint> nodes(static_cast<size_t>(count));
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 8;
                    nodes[size_t(i)] = Point(readInt32(p), readInt32(p + 4));
                }
                figure.SetOldNodes(std::move(nodes));
            }
            break;
        case btPoints: {
            int64_t count = int64_t(block.size() / 16);
            // The block holds them all: room for them at once.
            if (size_t(count) > figure.Points.size())
                figure.Points.reserve(size_t(count));
            if (figure.Points.empty()) {
                // A figure without points yet (every one a file makes): each
                // point is appended, as SetPointAt appends it, without its
                // checks for a point already there.
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 16;
                    if (figure.NotifyPointAdded) {
                        figure.Points.push_back({});
                        figure.PointAdded();
                        figure.Points.back() = DoublePoint(readDouble(p), readDouble(p + 8));
                    } else {
                        figure.Points.push_back(DoublePoint(readDouble(p), readDouble(p + 8)));
                    }
                }
            } else {
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t* p = block.data() + i * 16;
                    figure.SetPointAt(int(i + 1), DoublePoint(readDouble(p), readDouble(p + 8)));
                }
            }
            figure.PointCount = int(count);
            state.PointsInBlock = count;
            break;
        }
        case btCustomStream: figure.SetCustomStream(std::make_unique<TMemoryStream>(block)); break;
        case btBitmap: figure.SetAttachedBitmap(ReadBmpBitmap(block.data(), block.size())); break;
        case btChildren: {
            if (block.size() == 4 && readInt32(block.data()) == 0) {
                // The block of a figure without children, as most have: it
                // nests nothing, also in a figure at the deepest level.
                figure.ClearChildren();
                break;
            }
            // Children one level deeper: refused before any of them is looked at.
            if (block.size() >= 4)
                TDepthGuard::check();
            TViewStream children(block);
            figure.LoadChildren(children, nullptr, figure.Drawing);
            break;
        }
        default: break;
        }
        break;
    }
    case TTagKind::tkString:
        switch (tag) {
        case btInfo: figure.SetInfo(property.Text); break;
        case btCName: figure.SetCName(property.Text); break;
        case btPictureFile: figure.SetPictureFile(property.Text); break;
        default: break;
        }
        break;
    case TTagKind::tkDouble:
        setBaseField(figure, DoubleFields, DoubleFieldAt, tag, property.DoubleValue);
        break;
    case TTagKind::tkWord:
    case TTagKind::tkNone: break;
    }
}

// The run of fixed-size properties that opens every base section this
// program writes (writeFixedRun), in its order: the tags at their offsets. A
// section that opens with exactly these tags is read by readFixedRun in one
// go; any other goes property by property.
struct TFixedRunLayout {
    struct TSlot {
        uint8_t Tag;
        uint8_t Offset; // of the tag byte
    };
    std::array<TSlot, 3 + std::size(ByteFields) + 1 + std::size(DoubleFields) + 1 + std::size(IntFields)>
        Slots{};
    size_t Size = 0;
};

constexpr TFixedRunLayout FixedRun = [] {
    TFixedRunLayout layout;
    size_t slot = 0;
    auto add = [&](uint8_t tag) {
        layout.Slots[slot++] = {tag, uint8_t(layout.Size)};
        layout.Size += 1 + size_t(TagPayloadSize(tag));
    };
    add(btDiagonal);
    add(btRowStyle);
    add(btChildCount);
    for (const auto& f : ByteFields)
        add(f.Tag);
    add(btLayerIndex);
    for (const auto& f : DoubleFields)
        add(f.Tag);
    add(btPointCount);
    for (const auto& f : IntFields)
        add(f.Tag);
    return layout;
}();

// The tag bytes of the fixed run where they lie in it, and a mask with
// ones on exactly those bytes: a run opens a section when its bytes under
// the mask equal the tags.
struct TFixedRunTags {
    static constexpr size_t Words = (FixedRun.Size + 7) / 8;
    std::array<uint8_t, Words * 8> Tags{};
    std::array<uint8_t, Words * 8> Mask{};
};

constexpr TFixedRunTags FixedRunTags = [] {
    TFixedRunTags tags;
    for (const auto& slot : FixedRun.Slots) {
        tags.Tags[slot.Offset] = slot.Tag;
        tags.Mask[slot.Offset] = 0xFF;
    }
    return tags;
}();

// Whether Run (FixedRun.Size bytes) holds the fixed run's tags at their offsets.
bool opensWithFixedRun(const uint8_t* run)
{
    constexpr size_t Whole = FixedRun.Size / 8;
    uint64_t differs = 0;
    for (size_t w = 0; w < Whole; ++w) {
        uint64_t bytes, tags, mask;
        std::memcpy(&bytes, run + w * 8, 8);
        std::memcpy(&tags, FixedRunTags.Tags.data() + w * 8, 8);
        std::memcpy(&mask, FixedRunTags.Mask.data() + w * 8, 8);
        differs |= (bytes & mask) ^ tags;
    }
    // The last bytes of the run, one by one (never past its end).
    for (size_t i = Whole * 8; i < FixedRun.Size; ++i)
        differs |= uint64_t((run[i] & FixedRunTags.Mask[i]) ^ FixedRunTags.Tags[i]);
    return differs == 0;
}

// The payload offset of the fixed run's slot I.
template <size_t I>
constexpr size_t fixedPayload()
{
    return size_t(FixedRun.Slots[I].Offset) + 1;
}

// Each table's fields set from their slots, from slot First on, each
// through its own setter (known when compiled, so called directly).
template <size_t First, size_t... I>
void setFixedBytes(TFigure& figure, const uint8_t* run, std::index_sequence<I...>)
{
    ((ByteFields[I].Set)(figure, run[fixedPayload<First + I>()]), ...);
}

template <size_t First, size_t... I>
void setFixedDoubles(TFigure& figure, const uint8_t* run, std::index_sequence<I...>)
{
    ((DoubleFields[I].Set)(figure, readDouble(run + fixedPayload<First + I>())), ...);
}

template <size_t First, size_t... I>
void setFixedInts(TFigure& figure, const uint8_t* run, std::index_sequence<I...>)
{
    ((IntFields[I].Set)(figure, readInt32(run + fixedPayload<First + I>())), ...);
}

// Reads the fixed run at the start of Bytes into the figure, as the
// property-by-property reader would; false (nothing read) when Bytes do not
// open with it.
bool readFixedRun(TFigure& figure, std::span<const uint8_t> bytes, TBaseReadState& state)
{
    if (bytes.size() < FixedRun.Size || !opensWithFixedRun(bytes.data()))
        return false;
    const uint8_t* at = bytes.data();
    // The slots in the order FixedRun lays them out.
    constexpr size_t FirstByte = 3;
    constexpr size_t LayerSlot = FirstByte + std::size(ByteFields);
    constexpr size_t FirstDouble = LayerSlot + 1;
    constexpr size_t PointCountSlot = FirstDouble + std::size(DoubleFields);
    constexpr size_t FirstInt = PointCountSlot + 1;
    static_assert(FixedRun.Slots[0].Tag == btDiagonal && FixedRun.Slots[1].Tag == btRowStyle
                  && FixedRun.Slots[2].Tag == btChildCount && FixedRun.Slots[LayerSlot].Tag == btLayerIndex
                  && FixedRun.Slots[PointCountSlot].Tag == btPointCount
                  && FirstInt + std::size(IntFields) == FixedRun.Slots.size());
    figure.Diagonal = at[fixedPayload<0>()] == 1;
    figure.RowStyle = at[fixedPayload<1>()];
    figure.HasChildren = at[fixedPayload<2>()] != 0;
    setFixedBytes<FirstByte>(figure, at, std::make_index_sequence<std::size(ByteFields)>());
    state.LayerIndex = readInt32(at + fixedPayload<LayerSlot>());
    setFixedDoubles<FirstDouble>(figure, at, std::make_index_sequence<std::size(DoubleFields)>());
    figure.PointCount = readInt32(at + fixedPayload<PointCountSlot>());
    setFixedInts<FirstInt>(figure, at, std::make_index_sequence<std::size(IntFields)>());
    state.IdRead = true;
    return true;
}

// How the base section of a figure without children, notes, user class
// name or picture file ends (as SaveToStream writes it): the empty
// children block, the three empty strings and the end marker.
constexpr auto PlainBaseTail = [] {
    std::array<uint8_t, 9 + 3 * 2 + 1 + std::char_traits<char>::length(FigureBaseEnd) + 1> tail{};
    size_t at = 0;
    for (uint8_t b : {uint8_t(btChildren), uint8_t(4), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0),
                      uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(btInfo), uint8_t(0), uint8_t(btCName),
                      uint8_t(0), uint8_t(btPictureFile), uint8_t(0), uint8_t(btBaseEnd)})
        tail[at++] = b;
    for (const char* c = FigureBaseEnd; *c; ++c)
        tail[at++] = uint8_t(*c);
    tail[at++] = 0;
    return tail;
}();

// Whether Bytes (PlainBaseTail.size() of them) are the plain tail: its
// first byte looked at alone (the points block comes before the tail, and
// is looked at here first), then the rest a word at a time.
bool opensWithPlainBaseTail(const uint8_t* bytes)
{
    if (bytes[0] != PlainBaseTail[0])
        return false;
    constexpr size_t Size = PlainBaseTail.size();
    static_assert(Size >= 8);
    uint64_t differs = 0;
    for (size_t at = 0; at + 8 <= Size; at += 8) {
        uint64_t a, b;
        std::memcpy(&a, bytes + at, 8);
        std::memcpy(&b, PlainBaseTail.data() + at, 8);
        differs |= a ^ b;
    }
    // The last word overlaps the one before when the size is no multiple of 8.
    uint64_t a, b;
    std::memcpy(&a, bytes + Size - 8, 8);
    std::memcpy(&b, PlainBaseTail.data() + Size - 8, 8);
    return (differs | (a ^ b)) == 0;
}

// Puts the fixed run of the figure's base section together in Run (FixedRun.Size bytes).
void writeFixedRun(const TFigure& figure, int32_t layerIndex, uint8_t* run)
{
    for (const auto& slot : FixedRun.Slots)
        run[slot.Offset] = slot.Tag;
    size_t slot = 0;
    auto payload = [&] { return run + FixedRun.Slots[slot++].Offset + 1; };
    *payload() = figure.Diagonal ? 1 : 0;
    *payload() = static_cast<uint8_t>(figure.RowStyle & 0xFF);
    // A byte: the count saturates, so that a figure with children never reads
    // back as one without.
    *payload() = static_cast<uint8_t>(std::min<size_t>(figure.Children.size(), 255));
    for (const auto& f : ByteFields)
        *payload() = f.Get(figure);
    StoreLE(payload(), static_cast<uint32_t>(layerIndex));
    for (const auto& f : DoubleFields)
        StoreLE(payload(), std::bit_cast<uint64_t>(f.Get(figure)));
    StoreLE(payload(), static_cast<uint32_t>(figure.PointCount));
    for (const auto& f : IntFields)
        StoreLE(payload(), static_cast<uint32_t>(f.Get(figure)));
}

} // namespace

// ---- writing -----------------------------------------------------------------------------

void TFigure::SaveToStream(TStream& stream)
{
    // The fixed run of the record is put together here and reaches the
    // stream in few writes; the bytes are those of the tagged writers.
    TRecordWriter out(stream);
    out.String(ClassName());
    out.String(Name);

    int32_t layerIndex = 0;
    if (Drawing)
        layerIndex = Layer ? Drawing->IndexOfLayer(Layer) : -1;
    static_assert(FixedRun.Size <= TRecordWriter::Capacity);
    writeFixedRun(*this, layerIndex, out.Room(FixedRun.Size));

    // PointCount points as GetPointAt reads them: point 1 past the end,
    // (0, 0) from an empty array.
    const int64_t count = std::max(0, PointCount);
    const int64_t size = count * 16;
    if (size > std::numeric_limits<int32_t>::max()) {
        out.Flush();
        throw EWriteError(SBlockTooLarge);
    }
    out.Fixed(btPoints, static_cast<uint32_t>(size));
    for (int64_t i = 0; i < count; ++i) {
        TDoublePoint p;
        if (!Points.empty())
            p = size_t(i) < Points.size() ? Points[size_t(i)] : Points[0];
        uint8_t pair[16];
        StoreLE(pair, p.X);
        StoreLE(pair + 8, p.Y);
        out.Bytes(pair, 16);
    }

    if (TMemoryStream* custom = CustomStream()) {
        out.Flush();
        int64_t position = custom->Position();
        WriteTaggedStream(btCustomStream, stream, *custom);
        custom->SetPosition(position);
    }
    if (const TBitmap* bitmap = AttachedBitmap()) {
        out.Flush();
        std::vector<uint8_t> bytes = WriteBmp(*bitmap);
        WriteTaggedBlock(btBitmap, stream, bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    if (Children.empty()) {
        const uint8_t none[4] = {0, 0, 0, 0};
        out.Fixed(btChildren, uint32_t(4));
        out.Bytes(none, 4);
    } else {
        // The children block is written in place, its length patched in after.
        out.Flush();
        const uint8_t tag = btChildren;
        stream.WriteBuffer(&tag, 1);
        TLengthPatch block(stream);
        stream.WriteInt32(static_cast<int32_t>(Children.size()));
        for (auto& child : Children)
            WriteFigureRecord(*child, stream);
        block.Finish();
    }

    out.Tagged(btInfo, Info());
    out.Tagged(btCName, CName());
    out.Tagged(btPictureFile, PictureFile());
    out.Tagged(btBaseEnd, FigureBaseEnd);
    out.Flush();
}

int RecordNesting(TFigure& figure)
{
    int owned = 0;
    figure.ForEachOwnedFigure([&owned](TFigure& part) { owned = std::max(owned, RecordNesting(part)); });
    return 1 + owned;
}

std::vector<uint8_t> FigureRecordBytes(TFigure& figure)
{
    TMemoryStream stream;
    figure.SaveToStream(stream);
    auto bytes = stream.Bytes();
    return {bytes.begin(), bytes.end()};
}

size_t FigureRecordSizeHint(const TFigure& figure)
{
    // The fixed run of the base section with the class's usual few
    // properties, the strings and the points.
    size_t size =
        256 + figure.Name.size() + figure.Info().size() + figure.CName().size() + figure.PictureFile().size();
    size += 16 * size_t(std::max(0, figure.PointCount));
    if (const TMemoryStream* custom = figure.CustomStream())
        size += size_t(custom->Size());
    for (const auto& child : figure.Children)
        size += FigureRecordSizeHint(*child);
    return size;
}

size_t FigureRecordsRoom(const TOwnedFigureList& figures)
{
    // Every figure up to this many; one in SampleStep beyond (a hint reads
    // a figure's memory, which a save of a large drawing would otherwise
    // walk twice).
    constexpr size_t MeasuredWhole = 4096;
    constexpr size_t SampleStep = 16;
    const size_t count = figures.size();
    size_t room = 0;
    if (count <= MeasuredWhole) {
        for (const auto& figure : figures)
            room += FigureRecordSizeHint(*figure);
        return room;
    }
    size_t sampled = 0;
    for (size_t i = 0; i < count; i += SampleStep, ++sampled)
        room += FigureRecordSizeHint(*figures[i]);
    const size_t perFigure = room / sampled;
    return (perFigure + perFigure / 8) * count;
}

void WriteFigureRecord(TFigure& figure, TStream& stream)
{
    TLengthPatch record(stream);
    figure.SaveToStream(stream);
    record.Finish();
}

// ---- reading -----------------------------------------------------------------------------

void TFigure::LoadBase(TStream& stream)
{
    // The name and the properties are read where the bytes lie when the
    // stream holds them in memory; at the end of those bytes, or at bytes
    // that do not make a whole property, the stream's own reader takes over
    // from there (and raises what it finds). The name goes into Name itself:
    // no string made and moved for it.
    TInPlaceProperties inPlace(stream);
    if (!inPlace.String(Name)) {
        ReadStreamString(stream, Name);
        inPlace.Restart();
    }
    TBaseReadState state;
    state.ReadsOldNodes = ReadsOldNodes();
    RgnHandle.Reset();
    RegionOnRequest = rdNone;

    if (readFixedRun(*this, inPlace.Ahead(), state))
        inPlace.Consume(FixedRun.Size);
    TTaggedProperty property;
    TPropertyRef ref;
    for (;;) {
        // The tail most sections end with, read in one go: what its
        // properties one by one would leave.
        if (const auto ahead = inPlace.Ahead();
            ahead.size() >= PlainBaseTail.size() && opensWithPlainBaseTail(ahead.data())) {
            // Its children block is empty: no level deeper.
            ClearChildren();
            // The empty texts change nothing on a figure that keeps none of
            // its rarely set fields.
            if (KeepsRareFields()) {
                SetInfo({});
                SetCName({});
                SetPictureFile({});
            }
            inPlace.Consume(PlainBaseTail.size());
            break;
        }
        if (!inPlace.Next(ref)) {
            if (!ReadTaggedProperty(stream, property))
                throw EFigureRecordError(SRecordMarkerMissing);
            ref = RefOf(property);
        }
        applyBaseProperty(*this, ref, state);
        // Only the marker's own tag ends the section: a note, user class
        // name or file name that reads "BaseEnd" is kept as text.
        if (ref.Tag == btBaseEnd && ref.Text == FigureBaseEnd)
            break;
    }
    inPlace.Finish();
    // A record that gives no id leaves the figure a fresh one.
    if (!state.IdRead && TIdFromRecord::Awaits(this))
        Id = NewRandomId();

    // The points block holds the figure's points, wherever a count stands
    // beside it: a smaller count would leave points the figure shows and
    // measures but never saves. A count beyond the points read would make
    // every point loop walk (and grow the arrays to) a number the record
    // merely claims.
    if (state.PointsInBlock >= 0)
        PointCount = int(std::min<int64_t>(state.PointsInBlock, INT32_MAX));
    PointCount = int(std::clamp<int64_t>(PointCount, 0, int64_t(Points.size())));

    if (Drawing && state.LayerIndex >= 0 && state.LayerIndex < Drawing->LayerCount())
        Layer = Drawing->LayerAt(state.LayerIndex);

    LoadProperties(stream);
    RecordLoaded();
}

void TFigure::LoadProperties(TStream& stream)
{
    TInPlaceProperties inPlace(stream);
    // The run a common class always writes, read in one go; the rest (and
    // any section that does not open with that run) property by property.
    inPlace.Consume(ReadClassRun(*this, inPlace.Ahead()));
    TTaggedProperty property;
    TPropertyRef ref;
    for (;;) {
        // Every byte of the section read in place: the record ends here.
        if (inPlace.AtEnd())
            break;
        if (!inPlace.Next(ref)) {
            if (stream.Position() >= stream.Size() || !ReadTaggedProperty(stream, property))
                break;
            ref = RefOf(property);
        }
        if (ref.Kind == TTagKind::tkNone)
            continue;
        SetStreamProperty(ref.Tag, ref.Data, ref.Size);
    }
    inPlace.Finish();
}

void TFigure::SetStreamProperty(uint8_t, const void*, int64_t) {}
void TFigure::RecordLoaded() {}

void TFigure::LoadChildren(TStream& stream, TLayer* layer, TDrawingServices* drawing)
{
    ClearChildren();
    if (stream.Remaining() < 4)
        return;
    int32_t count = ReadItemCount(stream, 4);
    for (int32_t i = 0; i < count; ++i) {
        if (auto child = ReadFigureRecord(stream, layer, drawing, true))
            Children.push_back(std::move(child));
    }
}

std::unique_ptr<TFigure> ReadFigureRecord(TStream& stream, TLayer* layer, TDrawingServices* drawing,
                                          bool inDrawing)
{
    // A record that lies whole in the stream's memory is read where it lies.
    const std::span<const uint8_t> ahead = stream.InPlaceBytes();
    if (ahead.size() >= 4) {
        const int32_t length = readInt32(ahead.data());
        if (length >= 0 && size_t(length) <= ahead.size() - 4) {
            stream.Seek(4 + int64_t(length), TSeekOrigin::soCurrent);
            TViewStream record(ahead.subspan(4, size_t(length)));
            return ReadFigure(record, layer, drawing, inDrawing);
        }
    }
    const int32_t length = ReadBlockLength(stream);
    TViewStream record(stream, length);
    return ReadFigure(record, layer, drawing, inDrawing);
}

namespace {

// Set while a figure already in memory is copied through its record
// (Clone): the copy is the figure as it is, and the records nested in it
// (children, members) are taken as they are too.
thread_local int copyingFigure = 0;

class TCopyingFigure {
public:
    TCopyingFigure() { ++copyingFigure; }
    ~TCopyingFigure() { --copyingFigure; }
    TCopyingFigure(const TCopyingFigure&) = delete;
    TCopyingFigure& operator=(const TCopyingFigure&) = delete;
};

// Whether a figure read lies somewhere: every point a finite number and its
// extent finite (large finite values can still overflow as it is measured,
// a circle's centre plus its radius, a curve's control points).
bool liesSomewhere(const TFigure& figure)
{
    for (const TDoublePoint& p : figure.Points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return false;
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    figure.GetExtent(maxX, maxY, minX, minY);
    return std::isfinite(maxX) && std::isfinite(maxY) && std::isfinite(minX) && std::isfinite(minY);
}

// ReadFigure on a stream of type Stream: the view streams records are read
// through take their class name without a call through the stream's table.
template <typename Stream>
std::unique_ptr<TFigure> readFigure(Stream& stream, TLayer* layer, TDrawingServices* drawing, bool inDrawing)
{
    TReadScope read;
    TDepthGuard depth;
    // The class name is looked up where it lies when the stream holds it in
    // memory (as ReadStreamString would find it), else read first. A short
    // name, as every class of this program has, is found by its key.
    const TFigureClass* figureClass = nullptr;
    const std::span<const uint8_t> ahead = stream.InPlaceBytes();
    if (const std::optional<size_t> length = StringLengthIn(ahead)) {
        // A key is taken straight from the bytes where 16 of them lie.
        figureClass = ahead.size() >= 16 && *length < 16
                          ? FindRecordClass(TClassNameKey::At(ahead.data(), *length))
                          : FindRecordClass(std::string_view(reinterpret_cast<const char*>(ahead.data()), *length));
        stream.Seek(int64_t(*length) + 1, TSeekOrigin::soCurrent);
    } else {
        figureClass = FindRecordClass(ReadStreamString(stream));
    }
    if (!figureClass)
        return nullptr;
    auto figure = figureClass->CreateForRecord(layer, inDrawing, drawing);
    figure->NotifyPointAdded = true;
    // The id comes from the record (almost every one gives it): none is
    // drawn first only to be overwritten.
    const TIdFromRecord idFromRecord(figure.get());
    figure->InitDefaults();
    figure->LoadBase(stream);
    // A figure that lies nowhere can be neither drawn nor hit, and would
    // take every extent it joins with it (a group's, a block's placed by its
    // centre, the drawing's and an export's). It is left out as a record of
    // a class not registered is; its children and members were looked at
    // one by one as they were read.
    if (!copyingFigure && !liesSomewhere(*figure))
        return nullptr;
    return figure;
}

} // namespace

std::unique_ptr<TFigure> ReadFigure(TStream& stream, TLayer* layer, TDrawingServices* drawing, bool inDrawing)
{
    return readFigure(stream, layer, drawing, inDrawing);
}

std::unique_ptr<TFigure> ReadFigure(TViewStream& stream, TLayer* layer, TDrawingServices* drawing,
                                    bool inDrawing)
{
    return readFigure(stream, layer, drawing, inDrawing);
}

void ReloadFigure(TFigure& figure, TStream& stream)
{
    TReadScope read;
    TDepthGuard depth;
    ReadStreamString(stream);
    figure.LoadBase(stream);
}

std::unique_ptr<TFigure> TFigure::Clone()
{
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SetPosition(0);
    // Our own bytes of a figure that is already in memory: its pictures were
    // paid for when they came in, so the copy reads without a pixel budget.
    TReadScope copy(INT64_MAX);
    const TCopyingFigure copying;
    return ReadFigure(stream, Layer, Drawing, true);
}

} // namespace orvane
