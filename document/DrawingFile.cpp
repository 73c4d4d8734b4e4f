// The native drawing file: the container of sections (preview, page and
// view settings, layers, figures, joins, owner data) that frames the layer
// and figure records.
//
//   8 bytes signature, 2 bytes version (300), 1 byte section count, then per
//   section: 4-byte body length L, zero-terminated name, L bytes of body.
//
// Reading treats the file as hostile. The whole file is read into memory and
// parsed into a scratch model that stands in for this one while figures and
// layers are built: they ask it for layers and the page settings read so
// far, and it logs the load events instead of raising them. Every length
// and count is checked against what is left, and damage raises
// EDrawingFileError (or the record readers' errors) before anything of the
// open drawing has changed. Only a clean read is put in place (commitLoad),
// after which the events fire on this model, in order.

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/ReadBudget.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace orvane {

namespace {

constexpr uint8_t kSignature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};
constexpr uint16_t kVersion = 300;

constexpr const char* SSectionTruncated = "Damaged drawing file: a section runs past the end of the file";
constexpr const char* SHeaderTruncated = "Damaged drawing file: the header is cut off";
constexpr const char* SGuidesDamaged = "Damaged drawing file: the guide lines are cut off";
constexpr const char* SRecordDamaged = "Damaged drawing file: a record cannot be read";

// Join tags: ends 1 and 2 of a line, ends 1 and 2 of a polyline; a figure
// drawn clipped inside a closed one (pasted into it), "inside,container";
// and one drawn inside a member of a group (at any depth, a block's too),
// "inside,group,i,j,...": the group is a figure of the drawing, i the
// member's place among its members, j the place in that member, and so on.
// The places make more than two names, which a reader that does not know
// the tag passes by as well.
enum : uint8_t {
    jtLine1 = 180,
    jtLine2 = 181,
    jtPolyline1 = 182,
    jtPolyline2 = 183,
    jtInside = 184,
    jtInsideMember = 185
};

int32_t int32At(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)
                                | (uint32_t(p[3]) << 24));
}

double doubleAt(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

bool positiveSize(double value)
{
    return std::isfinite(value) && value > 0;
}

// A load event, fired on the drawing once the read is in place.
struct TLayerInitEvent {
    TLayer* Layer;
};
struct TLayerLoadEvent {
    TLayer* Layer;
    std::vector<uint8_t> Bytes;
};
// Figures read one after another: one event each, fired in a run.
struct TInsertedEvent {
    int64_t Count = 1;
};
struct TCustomLoadedEvent {};
using TLoadEvent = std::variant<TLayerInitEvent, TLayerLoadEvent, TInsertedEvent, TCustomLoadedEvent>;

struct TJoinEntry {
    uint8_t Tag;
    std::string First;
    std::string Second;
    // jtInsideMember: the member's places, from the group Second down.
    std::vector<uint32_t> Places;
};

} // namespace

struct TDrawingModel::TLoadedFile {
    std::vector<TPageSetting> Settings;
    std::vector<TGuideLine> GuideLines;
    std::vector<TJoinEntry> Joins;
    bool HasCustomStream = false;
    std::vector<uint8_t> CustomBytes;
    std::vector<TLoadEvent> Events;
    // The figures (by their place in the read) on no layer of the file:
    // they go to the drawing's first layer.
    std::vector<size_t> Unlayered;
};

// The host of the scratch model a file is read into: the real model's view
// (engine and view scale) and handles, its page size and user figure name,
// and the zeros and ruler the file has given so far.
class TDrawingModel::TLoadHost final : public TDrawingHost {
public:
    explicit TLoadHost(TDrawingModel& real)
        : real_(real), vertZero_(real.VerticalZero()), horzZero_(real.HorizontalZero()),
          rulerSystem_(real.RulerSystem())
    {
    }

    TDrawingView& View() override { return real_.host_.View(); }
    bool& UpdatedFlag() override { return updated_; }
    TDrawingServices* Services() override { return real_.Services(); }
    TVertZero VerticalZero() const override { return vertZero_; }
    THorzZero HorizontalZero() const override { return horzZero_; }
    double WorkWidth() const override { return real_.WorkWidth(); }
    double WorkHeight() const override { return real_.WorkHeight(); }
    void SetWorkWidth(double) override {}
    void SetWorkHeight(double) override {}
    TRulerSystem RulerSystem() const override { return rulerSystem_; }
    std::string UserFigureName() const override { return real_.UserFigureName(); }
    int ActiveLayer() const override { return 0; }
    void SetCurrentLayer(int) override {}
    void SetActiveLayerIndex(int) override {}

    void SetVerticalZero(TVertZero value) { vertZero_ = value; }
    void SetHorizontalZero(THorzZero value) { horzZero_ = value; }
    void SetRulerSystem(TRulerSystem value) { rulerSystem_ = value; }

private:
    TDrawingModel& real_;
    TVertZero vertZero_;
    THorzZero horzZero_;
    TRulerSystem rulerSystem_;
    bool updated_ = false;
};

namespace {

// Whether a setting may go to its setter: zeros, rulers, sizes, steps and
// map scales no setter can take are left out here; the view leaves out the
// layouts, orientations and zooms it has no use for.
bool acceptable(const TPageSetting& v)
{
    switch (v.Tag) {
    case dtVerticalZero: return v.Int == vzBottom || v.Int == vzTop;
    case dtHorizontalZero: return v.Int == hzLeft || v.Int == hzRight;
    case dtRulerSystem: return v.Int == rsMetric || v.Int == rsWhitworth;
    case dtOldGridStep:
    case dtOldWorkWidth:
    case dtOldWorkHeight: return v.Int > 0;
    case dtGridStep:
    case dtWorkWidth:
    case dtWorkHeight: return positiveSize(v.Double);
    case dtMapScale: return v.Int >= 1;
    default: return true;
    }
}

// The "Document" section: the settings in file order, the guides. Figures
// built later in the read take the zeros, ruler and map scale from Scratch.
template <typename Scratch>
void readDocument(TStream& body, std::vector<TPageSetting>& settings, std::vector<TGuideLine>& guides,
                  Scratch&& applyToScratch)
{
    TTaggedProperty p;
    while (ReadTaggedProperty(body, p)) {
        TPageSetting v;
        v.Tag = p.Tag;
        switch (p.Tag) {
        case dtBackGround:
        case dtGridColor:
        case dtOldGridStep:
        case dtGuideColor:
        case dtOldWorkWidth:
        case dtOldWorkHeight:
        case dtZoomScale:
        case dtMapScale:
        case dtPageColor: v.Int = p.IntValue; break;
        case dtPageLayout:
        case dtPageOrient:
        case dtVerticalZero:
        case dtHorizontalZero:
        case dtRulerSystem: v.Int = p.ByteValue; break;
        case dtGridStep:
        case dtWorkWidth:
        case dtWorkHeight: v.Double = p.DoubleValue; break;
        case dtOldGuides:
        case dtGuides: {
            const size_t size = p.Tag == dtGuides ? 9 : 5;
            if (p.Block.size() % size != 0)
                throw EDrawingFileError(SGuidesDamaged);
            for (size_t at = 0; at < p.Block.size(); at += size) {
                const uint8_t* entry = p.Block.data() + at;
                const double position = p.Tag == dtGuides ? doubleAt(entry + 1) : int32At(entry + 1) / 10.0;
                // A guide at no finite place is nowhere to be drawn or snapped to.
                if (std::isfinite(position))
                    guides.emplace_back(entry[0], position);
            }
            continue;
        }
        default: continue; // strings and unknown tags: read and ignored
        }
        if (!acceptable(v))
            continue;
        applyToScratch(v);
        settings.push_back(v);
    }
}

// Reads the figure records of Body into Figures; Adopt is told of each
// figure read, right after it (while its memory is at hand). Body is the
// section's own stream (a view of the file's bytes or the file's window),
// whose members the loop calls directly.
template <typename Body, typename Adopt>
void readFigures(Body& body, TOwnedFigureList& figures, std::vector<TLoadEvent>& events,
                 TDrawingServices& scratch, Adopt&& adopt)
{
    const int32_t count = ReadItemCount(body, 4);
    figures.reserve(figures.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // A record whose length and bytes lie whole in the bytes at hand is
        // viewed where it lies; any other is read through the checks of the
        // stream.
        std::optional<TViewStream> record;
        const std::span<const uint8_t> ahead = body.InPlaceBytes();
        if (ahead.size() >= 4) {
            const int32_t length = LoadLE<int32_t>(ahead.data());
            if (length >= 0 && size_t(length) <= ahead.size() - 4) {
                body.Skip(4 + size_t(length));
                record.emplace(ahead.subspan(4, size_t(length)));
            }
        }
        if (!record) {
            const int32_t length = ReadBlockLength(body);
            record.emplace(body, length);
        }
        if (auto figure = ReadFigure(*record, nullptr, &scratch, true)) {
            adopt(*figure, figures.size());
            figures.push_back(std::move(figure));
            TInsertedEvent* run = events.empty() ? nullptr : std::get_if<TInsertedEvent>(&events.back());
            if (run)
                ++run->Count;
            else
                events.push_back(TInsertedEvent{});
        }
    }
}

template <typename Body>
void readFigures(Body& body, TOwnedFigureList& figures, std::vector<TLoadEvent>& events,
                 TDrawingServices& scratch)
{
    readFigures(body, figures, events, scratch, [](TFigure&, size_t) {});
}

// The places of "i,j,..." (each a decimal number that fits), or nothing.
std::optional<std::vector<uint32_t>> memberPlaces(std::string_view text)
{
    std::vector<uint32_t> places;
    for (;;) {
        const size_t comma = text.find(',');
        const std::string_view place = text.substr(0, comma);
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(place.data(), place.data() + place.size(), value);
        if (place.empty() || error != std::errc() || end != place.data() + place.size())
            return std::nullopt;
        places.push_back(value);
        if (comma == std::string_view::npos)
            return places;
        text.remove_prefix(comma + 1);
    }
}

void readJoins(TStream& body, std::vector<TJoinEntry>& joins)
{
    TTaggedProperty p;
    while (ReadTaggedProperty(body, p)) {
        if (p.Tag < jtLine1 || p.Tag > jtInsideMember)
            continue;
        const size_t comma = p.Text.find(',');
        if (comma == std::string::npos)
            continue;
        const size_t next = p.Text.find(',', comma + 1);
        if (p.Tag == jtInsideMember) {
            // Two names and at least one place.
            if (next == std::string::npos)
                continue;
            std::optional<std::vector<uint32_t>> places =
                memberPlaces(std::string_view(p.Text).substr(next + 1));
            if (!places)
                continue;
            joins.push_back({p.Tag, p.Text.substr(0, comma), p.Text.substr(comma + 1, next - comma - 1),
                             std::move(*places)});
            continue;
        }
        // Exactly two names: one comma.
        if (next != std::string::npos)
            continue;
        joins.push_back({p.Tag, p.Text.substr(0, comma), p.Text.substr(comma + 1), {}});
    }
}

// The figures drawn inside Container that are figures of the drawing (the
// only ones a file can name).
TFigureList savedInsideObjects(const TDrawingModel& drawing, TFigure* container)
{
    TFigureList list;
    for (TFigure* inside : container->InsideObjects())
        if (inside != container && inside->IsInside && drawing.IndexOfFigure(inside) >= 0)
            list.push_back(inside);
    return list;
}

// Calls Visit(member, places) for every member of Figure, at any depth,
// that has figures of the drawing drawn inside it; Places leads to it.
template <typename Visit>
void forEachMemberContainer(const TDrawingModel& drawing, TFigure& figure, std::vector<uint32_t>& places,
                            Visit&& visit)
{
    auto* group = dynamic_cast<TFigureGrp*>(&figure);
    if (!group)
        return;
    for (size_t i = 0; i < group->Members.size(); ++i) {
        TFigure& member = *group->Members[i];
        places.push_back(uint32_t(i));
        if (!savedInsideObjects(drawing, &member).empty())
            visit(member, places);
        forEachMemberContainer(drawing, member, places, visit);
        places.pop_back();
    }
}

bool holdsMemberContainer(const TDrawingModel& drawing, TFigure& figure)
{
    bool found = false;
    std::vector<uint32_t> places;
    forEachMemberContainer(drawing, figure, places, [&found](TFigure&, const std::vector<uint32_t>&) {
        found = true;
    });
    return found;
}

// The member of Group the places lead to, or null.
TFigure* memberAt(TFigure* group, const std::vector<uint32_t>& places)
{
    TFigure* figure = group;
    for (const uint32_t place : places) {
        auto* owner = dynamic_cast<TFigureGrp*>(figure);
        if (!owner || place >= owner->Members.size())
            return nullptr;
        figure = owner->Members[place].get();
    }
    return figure;
}

// Inside goes into Container's inside objects, as a paste into it put it;
// Owner is the figure of the drawing that is Container or holds it as a
// member. A figure already inside another, an owner that is itself inside
// one, or a container with no outline to clip to, takes nothing: no circle
// can form.
void putInside(TFigure* inside, TFigure* container, TFigure* owner)
{
    if (inside == container || inside == owner || inside->IsInside || owner->IsInside || container->IsInside
        || !TDrawingModel::IsClosedFigure(container))
        return;
    inside->Deselect();
    container->EditInsideObjects().push_back(inside);
    inside->IsInside = true;
    container->InvalidateRegion();
}

// The kinds most figures of a large drawing are, known without a cast (a
// save or an open would make a million of them). A type's name is one
// string in the process (but where a type is met across libraries): the
// names are compared as addresses first, and whole only after.
bool commonKind(const TFigure& figure)
{
    const char* name = typeid(figure).name();
    if (name == typeid(TLine).name() || name == typeid(TPolyline).name() || name == typeid(TRectangle).name()
        || name == typeid(TCircle).name() || name == typeid(TText).name())
        return true;
    const std::type_info& type = typeid(figure);
    return type == typeid(TLine) || type == typeid(TPolyline) || type == typeid(TRectangle)
           || type == typeid(TCircle) || type == typeid(TText);
}

// The figure as a line (a polyline is one too), or null.
TLine* asLine(TFigure* figure)
{
    const char* name = typeid(*figure).name();
    if (name == typeid(TLine).name() || name == typeid(TPolyline).name())
        return static_cast<TLine*>(figure);
    if (name == typeid(TRectangle).name() || name == typeid(TCircle).name() || name == typeid(TText).name())
        return nullptr;
    return dynamic_cast<TLine*>(figure);
}

// The figure and every figure it owns (children, group members, a
// picture's clip figure) belong to Drawing from now on: none may keep the
// scratch it was read with.
void giveDrawing(TFigure& figure, TDrawingServices* drawing)
{
    figure.Drawing = drawing;
    for (auto& child : figure.Children)
        giveDrawing(*child, drawing);
    // The common kinds own nothing more.
    if (commonKind(figure))
        return;
    if (auto* group = dynamic_cast<TFigureGrp*>(&figure))
        for (auto& member : group->Members)
            giveDrawing(*member, drawing);
    if (auto* picture = dynamic_cast<TBMPObject*>(&figure); picture && picture->ClipFigure)
        giveDrawing(*picture->ClipFigure, drawing);
}

// Section framing on the writer's side: the length is patched in once the
// body is written.
class TSectionWriter {
public:
    TSectionWriter(TStream& out, const char* name) : out_(out)
    {
        lengthAt_ = out.Position();
        out.WriteInt32(0);
        WriteStreamString(out, name);
        bodyAt_ = out.Position();
    }
    ~TSectionWriter()
    {
        const int64_t end = out_.Position();
        const int64_t length = end - bodyAt_;
        out_.SetPosition(lengthAt_);
        out_.WriteInt32(int32_t(std::min<int64_t>(length, INT32_MAX)));
        out_.SetPosition(end);
    }
    TSectionWriter(const TSectionWriter&) = delete;
    TSectionWriter& operator=(const TSectionWriter&) = delete;

private:
    TStream& out_;
    int64_t lengthAt_ = 0;
    int64_t bodyAt_ = 0;
};

// An empty buffer with room for a drawing file's bytes: a guess a little on
// the large side (room never written costs no memory), so that the buffer
// is not moved as it grows.
std::vector<uint8_t> roomFor(const TOwnedFigureList& figures, const TMemoryStream* custom)
{
    size_t room = 4096 + FigureRecordsRoom(figures);
    if (custom)
        room += size_t(custom->Size());
    std::vector<uint8_t> buffer;
    buffer.reserve(room);
    return buffer;
}

// A record preceded by its 4-byte length, written in place.
template <typename Write>
void writeWithLength(TStream& out, Write&& write)
{
    const int64_t lengthAt = out.Position();
    out.WriteInt32(0);
    write();
    const int64_t end = out.Position();
    const int64_t length = end - lengthAt - 4;
    if (length > INT32_MAX)
        throw EWriteError("Record too large for a drawing file");
    out.SetPosition(lengthAt);
    out.WriteInt32(int32_t(length));
    out.SetPosition(end);
}

} // namespace

// ---- reading ----------------------------------------------------------------------------------

namespace {

// Where a window's bytes come from: a file, or any stream that does not hold
// its bytes in memory.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // The bytes there are (as far as is known at the start).
    virtual int64_t Size() const = 0;
    // Up to Count bytes into Room, from where the last read or skip ended.
    virtual size_t Read(uint8_t* room, size_t count) = 0;
    virtual void Skip(int64_t count) = 0;
};

class TFileSource final : public TByteSource {
public:
    explicit TFileSource(TFileReader& file) : file_(file) {}
    int64_t Size() const override { return file_.Size(); }
    size_t Read(uint8_t* room, size_t count) override { return file_.Read(room, count); }
    void Skip(int64_t count) override { file_.Skip(count); }

private:
    TFileReader& file_;
};

class TStreamSource final : public TByteSource {
public:
    explicit TStreamSource(TStream& stream) : stream_(stream), size_(stream.Remaining()) {}
    int64_t Size() const override { return size_; }
    size_t Read(uint8_t* room, size_t count) override
    {
        return size_t(std::max<int64_t>(0, stream_.Read(room, int64_t(count))));
    }
    void Skip(int64_t count) override { stream_.Seek(count, TSeekOrigin::soCurrent); }

private:
    TStream& stream_;
    int64_t size_;
};

// A drawing file read through a window of a few hundred kilobytes, as a
// read-only stream: a drawing of a million figures is hundreds of
// megabytes, and reading it whole would first have the system hand over
// (and clear) as many fresh pages. InPlaceBytes gives the bytes in the
// window, not the rest of the file: what lies whole in them (most records)
// is read where it lies, what does not is copied out through Read. The
// window moves on only in InPlaceBytes and Read, never while a view of its
// bytes is in use: the readers hold a view of a record only until they ask
// the stream for more. Narrow makes the next bytes (a section's body) the
// whole stream until Widen, which steps over what is left of them.
class TFileWindow final : public TStream {
public:
    explicit TFileWindow(TByteSource& file) : file_(file), size_(file.Size()), limit_(size_) {}

    int64_t Read(void* buffer, int64_t count) override
    {
        count = std::min(count, limit_ - absolute());
        auto* out = static_cast<uint8_t*>(buffer);
        int64_t done = 0;
        while (done < count) {
            if (at_ == fill_ && refill() == 0)
                break;
            const size_t n = size_t(std::min<int64_t>(count - done, int64_t(fill_ - at_)));
            std::memcpy(out + done, buffer_.get() + at_, n);
            at_ += n;
            done += int64_t(n);
        }
        return std::max<int64_t>(done, 0);
    }
    int64_t Write(const void*, int64_t count) override
    {
        if (count <= 0)
            return 0;
        throw EWriteError("Stream write error");
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        int64_t base = origin == TSeekOrigin::soBeginning ? 0
                       : origin == TSeekOrigin::soCurrent ? Position()
                                                          : Size();
        int64_t target = 0;
        if (__builtin_add_overflow(base, offset, &target) || target < 0
            || __builtin_add_overflow(target, origin_, &target))
            throw EStreamError("Invalid stream position");
        moveTo(target);
        return Position();
    }
    int64_t Size() const override { return limit_ - origin_; }
    void SetSize(int64_t) override { throw EStreamError("Invalid stream size"); }
    int64_t Position() const override { return absolute() - origin_; }
    std::span<const uint8_t> InPlaceBytes() const override
    {
        const int64_t left = limit_ - absolute();
        if (left <= 0)
            return {};
        if (fill_ - at_ < Low && int64_t(fill_ - at_) < left)
            refill();
        return {buffer_.get() + at_, size_t(std::min<int64_t>(left, int64_t(fill_ - at_)))};
    }

    // Steps over Count of the bytes InPlaceBytes gave (Count is at most their number).
    void Skip(size_t count) { at_ += count; }

    void Narrow(int64_t length)
    {
        origin_ = absolute();
        limit_ = origin_ + length;
    }
    void Widen()
    {
        const int64_t end = limit_;
        origin_ = 0;
        limit_ = size_;
        moveTo(end);
    }

private:
    // Reads of this size at a time; a refill keeps what is left of the
    // window when fewer than Low bytes are (a record seldom spans more).
    static constexpr size_t Chunk = 128 * 1024;
    static constexpr size_t Low = 16 * 1024;
    static constexpr size_t Capacity = Chunk + Low;

    int64_t absolute() const { return start_ + int64_t(at_); }

    // Moves what is left of the window to its front and reads on after it;
    // the bytes it added.
    size_t refill() const
    {
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<uint8_t[]>(Capacity);
        if (at_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + at_, fill_ - at_);
            start_ += int64_t(at_);
            fill_ -= at_;
            at_ = 0;
        }
        const size_t got = file_.Read(buffer_.get() + fill_, Capacity - fill_);
        fill_ += got;
        return got;
    }

    void moveTo(int64_t target)
    {
        const int64_t end = start_ + int64_t(fill_);
        if (target >= start_ && target <= end) {
            at_ = size_t(target - start_);
            return;
        }
        // Back past the window: no reader of the drawing file goes there.
        if (target < start_)
            throw EReadError("Stream read error");
        // Forward past it: the window starts again there (or at the file's
        // end, which reads nothing more).
        file_.Skip(target - end);
        start_ = target;
        fill_ = at_ = 0;
    }

    TByteSource& file_;
    const int64_t size_;
    int64_t origin_ = 0;
    int64_t limit_;
    // The window: the file's bytes from Start_ on, Fill_ of them, the
    // position at At_.
    mutable std::unique_ptr<uint8_t[]> buffer_;
    mutable int64_t start_ = 0;
    mutable size_t fill_ = 0;
    mutable size_t at_ = 0;
};

// The signature and the header; the number of sections.
int readHeader(TStream& in)
{
    uint8_t signature[8];
    if (in.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        throw EDrawingFileError(SNotValidStream);
    if (in.Remaining() < 3)
        throw EDrawingFileError(SHeaderTruncated);
    in.ReadUInt16(); // the version: every version reads the same
    return in.ReadUInt8();
}

// A section's name: found in place when its end lies in the bytes at hand,
// else read a byte at a time (the bytes at hand may be a window's).
std::string sectionName(TStream& in)
{
    const std::span<const uint8_t> ahead = in.InPlaceBytes();
    if (const std::optional<size_t> length = StringLengthIn(ahead)) {
        std::string name(reinterpret_cast<const char*>(ahead.data()), *length);
        in.Seek(int64_t(*length) + 1, TSeekOrigin::soCurrent);
        return name;
    }
    std::string name;
    for (;;) {
        if (in.Remaining() <= 0)
            throw ETaggedStreamError(SStringNotTerminated);
        const uint8_t c = in.ReadUInt8();
        if (c == 0)
            return name;
        name.push_back(char(c));
    }
}

// Calls Read for every section (name, body) in order; Own(name, length) may
// read a section's body from In itself first (true when it did). The record
// readers raise their own errors for damage they find (a picture that is no
// bitmap, a metafile cut short): all of them are damage of this file.
template <typename Read, typename Own>
void forEachSection(TStream& in, int sections, Read&& read, Own&& own)
{
    try {
        for (int s = 0; s < sections; ++s) {
            if (in.Remaining() < 4)
                throw EDrawingFileError(SSectionTruncated);
            const int32_t length = in.ReadInt32();
            const std::string name = sectionName(in);
            if (length < 0 || length > in.Remaining())
                throw EDrawingFileError(SSectionTruncated);
            if (own(name, length))
                continue;
            TViewStream body(in, length);
            read(name, body);
        }
    } catch (const EReadError&) {
        throw;
    } catch (const EFOpenError&) {
        throw; // the file could not be read on: no damage of its own
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw EDrawingFileError(std::string(SRecordDamaged) + ": " + e.what());
    }
}

template <typename Read>
void forEachSection(TStream& in, int sections, Read&& read)
{
    forEachSection(in, sections, read, [](const std::string&, int32_t) { return false; });
}

} // namespace

void TDrawingModel::LoadFromStream(TStream& stream)
{
    // Sections and records are read in place: in the stream's own memory
    // when it holds all its bytes there, else through a window on it.
    // Nothing is decided before the last byte is read.
    const std::span<const uint8_t> whole = stream.InPlaceBytes();
    TLoadedFile loaded;
    if (!whole.empty() && int64_t(whole.size()) == stream.Remaining()) {
        stream.Seek(int64_t(whole.size()), TSeekOrigin::soCurrent);
        TViewStream in(whole);
        const int sections = readHeader(in);
        readSections(in, sections, loaded);
        return;
    }
    // The stream is left at its end, as when it was read whole first.
    struct TToEnd {
        TStream& stream;
        int64_t end;
        ~TToEnd()
        {
            try {
                stream.SetPosition(end);
            } catch (const EStreamError&) {
            }
        }
    } toEnd{stream, stream.Position() + stream.Remaining()};
    TStreamSource source(stream);
    TFileWindow in(source);
    const int sections = readHeader(in);
    readSections(in, sections, loaded);
}

void TDrawingModel::readSections(TStream& in, int sections, TLoadedFile& loaded)
{
    TReadScope read;
    TLoadHost scratchHost(*this);
    TDrawingModel scratch(scratchHost, *this);
    scratch.OnLayerInitData = [&loaded](TLayer* layer) { loaded.Events.push_back(TLayerInitEvent{layer}); };
    scratch.OnLayerLoadData = [&loaded](TLayer* layer, TMemoryStream& data) {
        auto bytes = data.Bytes();
        loaded.Events.push_back(TLayerLoadEvent{layer, {bytes.begin(), bytes.end()}});
    };
    // Each figure belongs to this drawing as soon as it is read (none keeps
    // the scratch), and one on no layer of the file is noted: the figures
    // need not be visited again when the read is put in place.
    TDrawingServices* services = Services();
    const TLayer* lastKnown = nullptr;
    const auto adopt = [&](TFigure& figure, size_t index) {
        giveDrawing(figure, services);
        if (figure.Layer == lastKnown && lastKnown)
            return;
        const bool known = figure.Layer
                           && std::any_of(scratch.layers_.begin(), scratch.layers_.end(),
                                          [&](const auto& layer) { return layer.get() == figure.Layer; });
        if (known)
            lastKnown = figure.Layer;
        else
            loaded.Unlayered.push_back(index);
    };
    // The figures of a file read through a window are read from it record
    // by record, not gathered whole first.
    auto* window = dynamic_cast<TFileWindow*>(&in);
    const auto ownFigures = [&](const std::string& name, int32_t length) {
        if (!window || name != "Figures")
            return false;
        window->Narrow(length);
        readFigures(*window, scratch.figures_, loaded.Events, scratch, adopt);
        window->Widen();
        return true;
    };
    // A read that fails leaves the figures read so far to the scratch again,
    // which frees them.
    struct TGiveBack {
        TDrawingModel& scratch;
        bool done = false;
        ~TGiveBack()
        {
            if (!done)
                for (auto& figure : scratch.figures_)
                    giveDrawing(*figure, scratch.Services());
        }
    } giveBack{scratch};
    forEachSection(
        in, sections,
        [&](const std::string& name, TViewStream& body) {
            if (name == "Document") {
                readDocument(body, loaded.Settings, loaded.GuideLines, [&](const TPageSetting& v) {
                    switch (v.Tag) {
                    case dtVerticalZero: scratchHost.SetVerticalZero(TVertZero(v.Int)); break;
                    case dtHorizontalZero: scratchHost.SetHorizontalZero(THorzZero(v.Int)); break;
                    case dtMapScale: scratch.mapScale_ = v.Int; break;
                    case dtRulerSystem: scratchHost.SetRulerSystem(TRulerSystem(v.Int)); break;
                    default: break;
                    }
                });
            } else if (name == "Layers") {
                const int32_t count = ReadItemCount(body, 4);
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t length = ReadBlockLength(body);
                    TViewStream record(body, length);
                    scratch.layers_.push_back(TLayer::ReadLayer(record, &Engine(), &scratch));
                }
            } else if (name == "Figures") {
                readFigures(body, scratch.figures_, loaded.Events, scratch, adopt);
            } else if (name == "Joins") {
                readJoins(body, loaded.Joins);
            } else if (name == "Custom Stream") {
                auto view = body.Bytes();
                loaded.HasCustomStream = true;
                loaded.CustomBytes.assign(view.begin(), view.end());
                loaded.Events.push_back(TCustomLoadedEvent{});
            }
            // Any other section (the preview too) is stepped over.
        },
        ownFigures);
    giveBack.done = true;
    commitLoad(scratch, loaded);
}

std::optional<TOwnedFigureList> TDrawingModel::ReadFigureSection(std::span<const uint8_t> bytes)
{
    TReadScope read;
    TViewStream in(bytes);
    const int sections = readHeader(in);
    std::optional<TOwnedFigureList> figures;
    TLoadHost scratchHost(*this);
    TDrawingModel scratch(scratchHost, *this);
    // The records name this model's layers by index: the scratch holds them
    // while it reads (the layers themselves stay where they are) and hands
    // them back, also when the read fails.
    scratch.layers_ = std::move(layers_);
    struct TGiveBack {
        TDrawingModel& from;
        TDrawingModel& to;
        ~TGiveBack() { to.layers_ = std::move(from.layers_); }
    } giveBack{scratch, *this};
    std::vector<TLoadEvent> ignored;
    forEachSection(in, sections, [&](const std::string& name, TViewStream& body) {
        // The first figure section only; the file's own layers, page and
        // joins are not taken over.
        if (name != "Figures" || figures)
            return;
        readFigures(body, scratch.figures_, ignored, scratch);
        figures.emplace();
        figures->reserve(scratch.figures_.size());
        for (auto& figure : scratch.figures_) {
            giveDrawing(*figure, Services());
            figures->push_back(std::move(figure));
        }
        scratch.figures_.clear();
    });
    return figures;
}

void TDrawingModel::commitLoad(TDrawingModel& scratch, TLoadedFile& loaded)
{
    FigureIndexStale();
    host_.HoldRepaints(true);
    struct TRestore {
        TDrawingHost& host;
        ~TRestore() { host.HoldRepaints(false); }
    } restore{host_};

    // What was open goes: figures, guides and undo steps, then the layers,
    // which stay alive until the file's are in place: a figure still held
    // on one (one an event handler of the clearing added) moves to the new
    // base layer.
    ClearFigures(0, false);
    ClearUndoList();
    flushDiscarded();
    std::vector<std::unique_ptr<TLayer>> old;
    old.swap(layers_);

    // The page and view settings through their setters, in file order (a
    // layout read after the sizes sets them anew). Nothing rescales: the
    // drawing has no figures yet.
    for (const TPageSetting& v : loaded.Settings) {
        if (v.Tag == dtMapScale)
            SetMapScale(v.Int);
        else
            host_.ApplyPageSetting(v);
    }
    host_.AddGuideLines(loaded.GuideLines);

    // The layers, with the drawing's zero settings; a file without any
    // still leaves the base layer the rest of the drawing relies on.
    layers_ = std::move(scratch.layers_);
    scratch.layers_.clear();
    if (layers_.empty())
        layers_.push_back(std::make_unique<TLayer>("Base Layer"));
    for (auto& layer : layers_) {
        layer->Engine = &Engine();
        layer->VertZero = VerticalZero();
        layer->HorzZero = HorizontalZero();
    }
    if (ActiveLayer() < 0 || ActiveLayer() >= LayerCount())
        host_.SetActiveLayerIndex(0);
    std::vector<TLayer*> gone;
    for (auto& layer : old)
        gone.push_back(layer.get());
    destroyLayers(gone, layers_.front().get());
    old.clear();

    // The figures, already this drawing's; one on no layer of the file goes
    // to layer 0.
    const size_t first = figures_.size();
    if (figures_.empty()) {
        figures_ = std::move(scratch.figures_);
    } else {
        figures_.reserve(first + scratch.figures_.size());
        for (auto& figure : scratch.figures_)
            figures_.push_back(std::move(figure));
    }
    scratch.figures_.clear();
    for (const size_t index : loaded.Unlayered)
        figures_[first + index]->Layer = layers_.front().get();

    // The joins, by name (the lowest figure of a name wins).
    if (!loaded.Joins.empty()) {
        std::unordered_map<std::string, TFigure*> byName;
        for (auto& figure : figures_)
            byName.emplace(figure->Name, figure.get());
        for (const TJoinEntry& join : loaded.Joins) {
            auto first = byName.find(join.First);
            auto second = byName.find(join.Second);
            if (first == byName.end() || second == byName.end() || first->second == second->second)
                continue;
            if (join.Tag == jtInside) {
                putInside(first->second, second->second, second->second);
                continue;
            }
            if (join.Tag == jtInsideMember) {
                if (TFigure* member = memberAt(second->second, join.Places); member && member != second->second)
                    putInside(first->second, member, second->second);
                continue;
            }
            auto* line = asLine(first->second);
            if (!line)
                continue;
            if (join.Tag == jtLine1 || join.Tag == jtPolyline1)
                line->SetJoin1(second->second);
            else
                line->SetJoin2(second->second);
        }
    }

    if (loaded.HasCustomStream)
        CustomStream = std::make_unique<TMemoryStream>(std::move(loaded.CustomBytes));

    // The load events, in the order the read met them.
    for (auto& event : loaded.Events) {
        if (auto* init = std::get_if<TLayerInitEvent>(&event)) {
            FireLayerInitData(init->Layer);
        } else if (auto* data = std::get_if<TLayerLoadEvent>(&event)) {
            TMemoryStream stream(std::move(data->Bytes));
            FireLayerLoadData(data->Layer, stream);
        } else if (auto* inserted = std::get_if<TInsertedEvent>(&event)) {
            for (int64_t i = 0; i < inserted->Count && OnObjectInserted; ++i)
                OnObjectInserted(irLoad);
        } else if (OnCustomStreamLoaded) {
            OnCustomStreamLoaded();
        }
    }
    Updated = false;
    // The file's layers are the drawing's now.
    host_.LayersChanged();
}

bool TDrawingModel::LoadFromFile(const std::string& fileName)
{
    TFileReader file(fileName);
    try {
        // Read through a window, as cat reads a file: no room for the whole
        // file is asked of the system. Nothing is put in place before the
        // last byte is read.
        TFileSource source(file);
        TFileWindow in(source);
        const int sections = readHeader(in);
        TLoadedFile loaded;
        readSections(in, sections, loaded);
    } catch (const EReadError& e) {
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    Updated = false;
    Refresh();
    return true;
}

namespace {

// Whether the Joins section has anything to say of Figure: a line joined at
// an end, a closed figure with figures of the drawing drawn inside it, or a
// group with such a figure among its members.
bool writesJoins(const TDrawingModel& drawing, TFigure* figure)
{
    if (auto* line = asLine(figure); line && (line->Join1 || line->Join2))
        return true;
    if (!savedInsideObjects(drawing, figure).empty())
        return true;
    return !commonKind(*figure) && holdsMemberContainer(drawing, *figure);
}

} // namespace

// ---- writing ----------------------------------------------------------------------------------

void TDrawingModel::nameJoinedFigures()
{
    std::unordered_set<TFigure*> joined;
    for (auto& figure : figures_) {
        if (auto* line = asLine(figure.get())) {
            if (line->Join1 || line->Join2)
                joined.insert(line);
            if (line->Join1)
                joined.insert(line->Join1);
            if (line->Join2)
                joined.insert(line->Join2);
        }
        for (TFigure* inside : savedInsideObjects(*this, figure.get())) {
            joined.insert(figure.get());
            joined.insert(inside);
        }
        if (commonKind(*figure))
            continue;
        std::vector<uint32_t> places;
        forEachMemberContainer(*this, *figure, places, [&](TFigure& member, const std::vector<uint32_t>&) {
            joined.insert(figure.get());
            for (TFigure* inside : savedInsideObjects(*this, &member))
                joined.insert(inside);
        });
    }
    if (joined.empty())
        return;
    std::unordered_map<std::string, int> uses;
    for (auto& figure : figures_)
        ++uses[figure->Name];
    for (size_t index = 0; index < figures_.size(); ++index) {
        TFigure* figure = figures_[index].get();
        if (!joined.count(figure))
            continue;
        const std::string& name = figure->Name;
        if (!name.empty() && uses[name] == 1 && name.find(',') == std::string::npos)
            continue;
        --uses[name];
        // The class name without its first letter, as a default name has
        // it, and the figure's place in the drawing rather than its handle:
        // a drawing saves to the same bytes whenever and however often it
        // was read, and the name holds no comma.
        const std::string_view className = figure->ClassName();
        const std::string base =
            std::string(className.size() > 1 ? className.substr(1) : className) + std::to_string(index + 1);
        std::string fresh = base;
        for (int n = 2; uses.count(fresh) && uses[fresh] > 0; ++n)
            fresh = base + "_" + std::to_string(n);
        figure->Name = fresh;
        ++uses[fresh];
    }
}

void TDrawingModel::SaveToStream(TStream& stream)
{
    // The figures the Joins section names, found in one walk over the
    // drawing; most drawings have none, and then no figure needs a name.
    const auto findJoined = [this] {
        std::vector<TFigure*> found;
        for (auto& figure : figures_)
            if (writesJoins(*this, figure.get()))
                found.push_back(figure.get());
        return found;
    };
    std::vector<TFigure*> joined = findJoined();
    if (!joined.empty())
        nameJoinedFigures();
    // The file's bytes, from the signature on, at Out's position.
    const auto writeFile = [this, &joined, &findJoined](TStream& out) {
        out.WriteBuffer(kSignature, 8);
        out.WriteUInt16(kVersion);
        const int64_t countAt = out.Position();
        out.WriteUInt8(0);
        uint8_t sections = 0;

        // The preview comes first, but the host may paint it while the
        // figures are written: its room is kept, and its bytes go there
        // once they are made.
        int64_t previewAt = 0;
        size_t previewRoom = 0;
        const auto writeBody = [&](size_t previewBytes, TWriteProgress* written) {
            previewRoom = previewBytes;
            if (previewBytes > 0) {
                TSectionWriter section(out, "Preview");
                previewAt = out.Position();
                const std::vector<uint8_t> room(previewBytes, 0);
                out.WriteBuffer(room.data(), int64_t(room.size()));
                ++sections;
            }
            {
                const TPageSettings page = host_.PageSettings();
                TSectionWriter section(out, "Document");
                WriteTaggedInt(dtBackGround, out, page.BackGround);
                WriteTaggedInt(dtGridColor, out, page.GridColor);
                WriteTaggedDouble(dtGridStep, out, page.GridStep);
                WriteTaggedInt(dtGuideColor, out, page.GuideColor);
                WriteTaggedDouble(dtWorkWidth, out, WorkWidth());
                WriteTaggedDouble(dtWorkHeight, out, WorkHeight());
                WriteTaggedInt(dtZoomScale, out, page.ZoomScale);
                WriteTaggedInt(dtMapScale, out, MapScale());
                WriteTaggedInt(dtPageColor, out, page.PageColor);
                WriteTaggedByte(dtPageLayout, out, page.PageLayout);
                WriteTaggedByte(dtPageOrient, out, page.PageOrient);
                WriteTaggedByte(dtVerticalZero, out, VerticalZero());
                WriteTaggedByte(dtHorizontalZero, out, HorizontalZero());
                WriteTaggedByte(dtRulerSystem, out, RulerSystem());
                if (!page.Guides.empty()) {
                    std::vector<uint8_t> packed;
                    packed.reserve(page.Guides.size() * 9);
                    for (const TGuideLine& guide : page.Guides) {
                        packed.push_back(guide.Orientation);
                        uint64_t v;
                        std::memcpy(&v, &guide.Position, 8);
                        for (int i = 0; i < 8; ++i)
                            packed.push_back(uint8_t(v >> (8 * i)));
                    }
                    WriteTaggedBlock(dtGuides, out, packed.data(), int64_t(packed.size()));
                }
                ++sections;
            }
            {
                TSectionWriter section(out, "Layers");
                out.WriteInt32(LayerCount());
                for (auto& layer : layers_)
                    writeWithLength(out, [&] { TLayer::WriteLayer(*layer, out, this); });
                ++sections;
            }
            {
                TSectionWriter section(out, "Figures");
                out.WriteInt32(FigureCount());
                size_t count = 0;
                for (auto& figure : figures_) {
                    writeWithLength(out, [&] { figure->SaveToStream(out); });
                    if (OnObjectSaved)
                        OnObjectSaved(figure.get());
                    if (written && ++count % TWriteProgress::Step == 0)
                        written->Tell(count);
                }
                if (written)
                    written->Tell(figures_.size());
                ++sections;
            }
            {
                TSectionWriter section(out, "Joins");
                // A handler told of each figure saved may have joined figures
                // since: then every figure is asked again.
                if (OnObjectSaved)
                    joined = findJoined();
                for (TFigure* figure : joined) {
                    auto* line = asLine(figure);
                    if (!line || (!line->Join1 && !line->Join2))
                        continue;
                    // A polyline is a line as well: its ends go out once as a
                    // line's (180, 181), then again as a polyline's (182, 183).
                    const bool polyline = dynamic_cast<TPolyline*>(line) != nullptr;
                    for (const uint8_t first : {jtLine1, jtPolyline1}) {
                        if (first == jtPolyline1 && !polyline)
                            break;
                        for (int end = 0; end < 2; ++end)
                            if (TFigure* target = end == 0 ? line->Join1 : line->Join2)
                                WriteTaggedString(uint8_t(first + end), out, line->Name + "," + target->Name);
                    }
                }
                // What was pasted into a closed figure stays drawn inside it,
                // also when that figure is a member of a group now.
                for (TFigure* figure : joined)
                    for (TFigure* inside : savedInsideObjects(*this, figure))
                        WriteTaggedString(jtInside, out, inside->Name + "," + figure->Name);
                for (TFigure* figure : joined) {
                    if (commonKind(*figure))
                        continue;
                    std::vector<uint32_t> places;
                    forEachMemberContainer(
                        *this, *figure, places, [&](TFigure& member, const std::vector<uint32_t>& at) {
                            std::string where = figure->Name;
                            for (const uint32_t place : at)
                                where += "," + std::to_string(place);
                            for (TFigure* inside : savedInsideObjects(*this, &member))
                                WriteTaggedString(jtInsideMember, out, inside->Name + "," + where);
                        });
                }
                ++sections;
            }
        };
        // A handler told of each figure saved may change figures as they
        // are written: the preview is painted before.
        std::vector<uint8_t> bmp;
        if (OnObjectSaved) {
            bmp = host_.PreviewPicture();
            writeBody(bmp.size(), nullptr);
        } else {
            bmp = host_.PreviewPictureWhile(writeBody);
        }
        if (bmp.size() != previewRoom)
            throw EWriteError("The preview picture changed its size while the drawing was saved");
        if (!bmp.empty()) {
            const int64_t end = out.Position();
            out.SetPosition(previewAt);
            out.WriteBuffer(bmp.data(), int64_t(bmp.size()));
            out.SetPosition(end);
        }
        if (CustomStream)
            CustomStream->SetPosition(0);
        if (OnCustomStreamUpdate)
            OnCustomStreamUpdate();
        if (CustomStream) {
            TSectionWriter section(out, "Custom Stream");
            auto bytes = CustomStream->Bytes();
            out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
            ++sections;
        }
        const int64_t end = out.Position();
        out.SetPosition(countAt);
        out.WriteUInt8(sections);
        out.SetPosition(end);
    };

    // An empty memory stream is written into directly, and so is a new file
    // (SaveToFile's, which gathers the bytes in a small buffer of its own on
    // their way to the disk); else the bytes are made in a buffer with room
    // for them all and copied to the stream.
    auto* target = dynamic_cast<TMemoryStream*>(&stream);
    if (target && (target->Size() != 0 || target->Position() != 0))
        target = nullptr;
    auto* file = dynamic_cast<TSafeFileStream*>(&stream);
    if (file && (file->Size() != 0 || file->Position() != 0))
        file = nullptr;
    if (target) {
        // Nothing of a failed save stays in the caller's stream.
        try {
            writeFile(*target);
        } catch (...) {
            target->Clear();
            throw;
        }
    } else if (file) {
        // A failed save is never committed: the old file stays.
        writeFile(*file);
    } else {
        TMemoryStream own(roomFor(figures_, CustomStream.get()));
        writeFile(own);
        own.SaveToStream(stream);
    }
    Updated = false;
}

void TDrawingModel::SaveToFile(const std::string& fileName)
{
    const bool wasUpdated = Updated;
    // Written to the disk as it is made, not gathered whole in memory first.
    TSafeFileStream file(fileName);
    SaveToStream(file);
    // The drawing counts as saved only once the file is in place.
    Updated = wasUpdated;
    file.Commit();
    ClearUndoList();
    Updated = false;
}

// ---- names and owner data ---------------------------------------------------------------------

TFigure* TDrawingModel::FindFigureByName(const std::string& name) const
{
    for (const auto& figure : figures_)
        if (figure->Name == name)
            return figure.get();
    return nullptr;
}

std::vector<uint8_t> TDrawingModel::GetCustomStream() const
{
    if (!CustomStream)
        return {};
    auto bytes = CustomStream->Bytes();
    return {bytes.begin(), bytes.end()};
}

void TDrawingModel::SetCustomStream(int64_t size, const void* buffer)
{
    CustomStream.reset();
    if (size > 0 && buffer)
        CustomStream = std::make_unique<TMemoryStream>(
            std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), size_t(size)));
}

std::vector<uint8_t> TDrawingModel::GetFigureCustomStream(const TFigure* figure)
{
    if (!figure || !figure->CustomStream())
        return {};
    auto bytes = figure->CustomStream()->Bytes();
    return {bytes.begin(), bytes.end()};
}

void TDrawingModel::SetFigureCustomStream(TFigure* figure, int64_t size, const void* buffer)
{
    if (!figure)
        return;
    figure->SetCustomStream(nullptr);
    if (size > 0 && buffer)
        figure->SetCustomStream(std::make_unique<TMemoryStream>(
            std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), size_t(size))));
}

} // namespace orvane
