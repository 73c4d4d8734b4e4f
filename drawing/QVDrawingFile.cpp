// The native drawing file: the container of sections (preview, page and
// view settings, layers, figures, joins, owner data) that frames the layer
// and figure records.
//
//   8 bytes signature, 2 bytes version (300), 1 byte section count, then per
//   section: 4-byte body length L, zero-terminated name, L bytes of body.
//
// Reading treats the file as hostile. The whole file is read into memory and
// parsed into a scratch drawing (TLoadScratch) that stands in for this one
// while figures and layers are built: they ask it for layers and the page
// settings read so far, and it records the load events instead of firing
// them. Every length and count is checked against what is left, and damage
// raises EDrawingFileError (or the record readers' errors) before anything
// of the open drawing has changed. Only a clean read is put in place
// (commitLoad), after which the events fire on this drawing, in order.

#include "drawing/QVDrawing.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "geometry/TaggedStream.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ReadBudget.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Document tags.
enum : uint8_t {
    dtBackGround = 21,
    dtGridColor = 22,
    dtOldGridStep = 23,
    dtGuideColor = 24,
    dtOldWorkWidth = 25,
    dtOldWorkHeight = 26,
    dtZoomScale = 27,
    dtMapScale = 28,
    dtPageColor = 29,
    dtPageLayout = 90,
    dtPageOrient = 91,
    dtVerticalZero = 92,
    dtHorizontalZero = 93,
    dtRulerSystem = 94,
    dtOldGuides = 150,
    dtGuides = 151,
    dtGridStep = 220,
    dtWorkWidth = 221,
    dtWorkHeight = 222,
};

// Join tags: ends 1 and 2 of a line, ends 1 and 2 of a polyline; and a
// figure drawn clipped inside a closed one (pasted into it), "inside,container".
enum : uint8_t { jtLine1 = 180, jtLine2 = 181, jtPolyline1 = 182, jtPolyline2 = 183, jtInside = 184 };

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

// One page or view setting read from the "Document" section; applied in
// file order once the read is clean.
struct TDocValue {
    uint8_t Tag = 0;
    int32_t Int = 0;
    double Double = 0;
};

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
};

} // namespace

struct TQVDrawing::TLoadedDrawing {
    std::vector<TDocValue> Settings;
    std::vector<TGuideLine> GuideLines;
    std::vector<std::unique_ptr<TLayer>> Layers;
    TOwnedFigureList Figures;
    std::vector<TJoinEntry> Joins;
    bool HasCustomStream = false;
    std::vector<uint8_t> CustomBytes;
    std::vector<TLoadEvent> Events;
};

namespace {

// The drawing that figures and layers see while a file is read: its own
// layer and figure lists, the page settings the file has given so far, and
// a log of the load events; everything else is the real drawing's.
class TLoadScratch final : public TDrawingServices {
public:
    // RealLayers: records name the real drawing's layers by their index
    // (figures taken from another file into this drawing).
    TLoadScratch(TQVDrawing& real, TQVDrawing::TLoadedDrawing& loaded, bool realLayers = false)
        : real_(real), loaded_(loaded), vertZero_(real.VerticalZero()), horzZero_(real.HorizontalZero()),
          mapScale_(real.MapScale()), rulerSystem_(real.RulerSystem()), realLayers_(realLayers)
    {
    }

    // The settings that figures read while they are built.
    void SetVerticalZero(TVertZero value) { vertZero_ = value; }
    void SetHorizontalZero(THorzZero value) { horzZero_ = value; }
    void SetMapScale(int value) { mapScale_ = value; }
    void SetRulerSystem(TRulerSystem value) { rulerSystem_ = value; }

    // ---- lists: the scratch's own ----
    TModPoint* AddModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x,
                           double y, int index, double z, bool hidden, bool blink) override
    {
        return real_.AddModPoint(figure, kind, shape, color, size, x, y, index, z, hidden, blink);
    }
    void RemoveModPoint(TModPoint* handle) override { real_.RemoveModPoint(handle); }
    void BoundLinePoint(TFigure*, int, const TDoublePoint&) override {}
    int FigureCount() const override { return int(loaded_.Figures.size()); }
    TFigure* FigureAt(int index) const override
    {
        return index >= 0 && index < FigureCount() ? loaded_.Figures[size_t(index)].get() : nullptr;
    }
    int IndexOfFigure(const TFigure* figure) const override
    {
        for (size_t i = loaded_.Figures.size(); i-- > 0;)
            if (loaded_.Figures[i].get() == figure)
                return int(i);
        return -1;
    }
    void AppendFigure(std::unique_ptr<TFigure> figure) override
    {
        if (figure)
            loaded_.Figures.push_back(std::move(figure));
    }
    std::unique_ptr<TFigure> ReplaceFigure(int index, std::unique_ptr<TFigure> figure) override
    {
        if (index < 0 || index >= FigureCount() || !figure)
            return figure;
        std::swap(loaded_.Figures[size_t(index)], figure);
        return figure;
    }
    std::unique_ptr<TFigure> RemoveFigure(TFigure* figure) override
    {
        const int index = IndexOfFigure(figure);
        if (index < 0)
            return nullptr;
        auto owned = std::move(loaded_.Figures[size_t(index)]);
        loaded_.Figures.erase(loaded_.Figures.begin() + index);
        return owned;
    }
    int LayerCount() const override { return realLayers_ ? real_.LayerCount() : int(loaded_.Layers.size()); }
    TLayer* LayerAt(int index) const override
    {
        if (realLayers_)
            return real_.LayerAt(index);
        return index >= 0 && index < LayerCount() ? loaded_.Layers[size_t(index)].get() : nullptr;
    }
    int IndexOfLayer(const TLayer* layer) const override
    {
        if (realLayers_)
            return real_.IndexOfLayer(layer);
        for (size_t i = 0; i < loaded_.Layers.size(); ++i)
            if (loaded_.Layers[i].get() == layer)
                return int(i);
        return -1;
    }
    int ActiveLayer() const override { return 0; }
    int GetPenPatternCount() const override { return real_.GetPenPatternCount(); }
    TPattern* GetPenPattern(int index) const override { return real_.GetPenPattern(index); }
    int GetBrushPatternCount() const override { return real_.GetBrushPatternCount(); }
    std::shared_ptr<const TBitmap> GetBrushPattern(int index) const override
    {
        return real_.GetBrushPattern(index);
    }
    void ClearUndoList() override {}

    // ---- defaults: the real drawing's, with the page settings read so far ----
    TFigureStyle DefaultStyle() const override { return real_.DefaultStyle(); }
    bool DefaultPLineClosed() const override { return real_.DefaultPLineClosed(); }
    double DefaultTextHeight() const override { return real_.DefaultTextHeight(); }
    const TFont& Font() const override { return real_.Font(); }
    std::string DefaultPictureFolder() const override { return real_.DefaultPictureFolder(); }
    TVertZero VerticalZero() const override { return vertZero_; }
    THorzZero HorizontalZero() const override { return horzZero_; }
    double WorkWidth() const override { return real_.WorkWidth(); }
    double WorkHeight() const override { return real_.WorkHeight(); }
    void SetWorkWidth(double) override {}
    void SetWorkHeight(double) override {}
    int MapScale() const override { return mapScale_; }
    TRulerSystem RulerSystem() const override { return rulerSystem_; }
    bool NativeFill() const override { return real_.NativeFill(); }
    std::string TextureFolder() const override { return real_.TextureFolder(); }
    bool MirrorStraight() const override { return real_.MirrorStraight(); }
    std::string UserFigureName() const override { return real_.UserFigureName(); }

    // ---- events: recorded, fired after the swap ----
    void FireFigureModify(TFigure*) override {}
    void FireLayerInitData(TLayer* layer) override { loaded_.Events.push_back(TLayerInitEvent{layer}); }
    void FireLayerSaveData(TLayer*, TMemoryStream&) override {}
    void FireLayerLoadData(TLayer* layer, TMemoryStream& stream) override
    {
        auto bytes = stream.Bytes();
        loaded_.Events.push_back(TLayerLoadEvent{layer, {bytes.begin(), bytes.end()}});
    }
    bool DrawUserFigureEvent(const std::string&, TCanvas*, int, THandle) override { return false; }
    bool PointInUserFigureEvent(const std::string&, THandle, bool&, double, double) override { return false; }

    // ---- operations: none while reading ----
    bool SelectionChangedMark() const override { return false; }
    void SetSelectionChangedMark(bool) override {}
    void MoveSelection(double, double) override {}
    void RotateSelection(const TDoublePoint&, double) override {}
    void MirrorSelection(const TDoublePoint&, const TDoublePoint&, bool) override {}
    void DuplicateSelection(double, double) override {}
    void DuplicateSelectionAsBezier(double, double) override {}
    void ArrayPolarSelection(const TDoublePoint&, double) override {}
    void ArrayRectSelection(int, int, double, double) override {}
    void KnifeSelection(const TDoublePoint&, const TDoublePoint&) override {}
    void CalibrateLayerScale(const TDoublePoint&, const TDoublePoint&, uint8_t) override {}
    TFigure* ImportEnhMetafile(int, const TMetafile&, int, double, double) override { return nullptr; }

    // ---- pointer and view: the real drawing's ----
    T2DPoint PressPoint() const override { return real_.PressPoint(); }
    void SetPressPoint(const T2DPoint&) override {}
    T2DPoint DragOffset() const override { return real_.DragOffset(); }
    void SetDragOffset(const T2DPoint&) override {}
    uint8_t LastShiftState() const override { return real_.LastShiftState(); }
    TQVDrawEngine& Engine() override { return real_.Engine(); }
    const TViewScale& ViewScale() const override { return real_.ViewScale(); }
    void SetViewScale(const TViewScale& scale) override { real_.SetViewScale(scale); }

private:
    TQVDrawing& real_;
    TQVDrawing::TLoadedDrawing& loaded_;
    TVertZero vertZero_;
    THorzZero horzZero_;
    int mapScale_;
    TRulerSystem rulerSystem_;
    bool realLayers_;
};

// Whether a document value may go to its setter: values no setter can take
// (layouts past the size table, sizes that are not positive, zooms the view
// refuses) are left out.
bool acceptable(const TDocValue& v)
{
    switch (v.Tag) {
    case dtPageLayout: return v.Int >= plA0 && v.Int <= plCustom;
    case dtPageOrient: return v.Int == poLandscape || v.Int == poPortrait;
    case dtVerticalZero: return v.Int == vzBottom || v.Int == vzTop;
    case dtHorizontalZero: return v.Int == hzLeft || v.Int == hzRight;
    case dtRulerSystem: return v.Int == rsMetric || v.Int == rsWhitworth;
    case dtOldGridStep:
    case dtOldWorkWidth:
    case dtOldWorkHeight: return v.Int > 0;
    case dtGridStep:
    case dtWorkWidth:
    case dtWorkHeight: return positiveSize(v.Double);
    case dtZoomScale: return v.Int >= 1 && v.Int <= 3000;
    case dtMapScale: return v.Int >= 1;
    default: return true;
    }
}

void readDocument(TStream& body, TQVDrawing::TLoadedDrawing& loaded, TLoadScratch& scratch)
{
    TTaggedProperty p;
    while (ReadTaggedProperty(body, p)) {
        TDocValue v;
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
                    loaded.GuideLines.emplace_back(entry[0], position);
            }
            continue;
        }
        default: continue; // strings and unknown tags: read and ignored
        }
        if (!acceptable(v))
            continue;
        // Figures built later in the read take these from the scratch.
        switch (v.Tag) {
        case dtVerticalZero: scratch.SetVerticalZero(TVertZero(v.Int)); break;
        case dtHorizontalZero: scratch.SetHorizontalZero(THorzZero(v.Int)); break;
        case dtMapScale: scratch.SetMapScale(v.Int); break;
        case dtRulerSystem: scratch.SetRulerSystem(TRulerSystem(v.Int)); break;
        default: break;
        }
        loaded.Settings.push_back(v);
    }
}

void readLayers(TStream& body, TQVDrawing::TLoadedDrawing& loaded, TLoadScratch& scratch, TQVDrawEngine& engine)
{
    const int32_t count = ReadItemCount(body, 4);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = ReadBlockLength(body);
        TViewStream record(body, length);
        loaded.Layers.push_back(TLayer::ReadLayer(record, &engine, &scratch));
    }
}

void readFigures(TStream& body, TQVDrawing::TLoadedDrawing& loaded, TLoadScratch& scratch)
{
    const int32_t count = ReadItemCount(body, 4);
    loaded.Figures.reserve(loaded.Figures.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = ReadBlockLength(body);
        TViewStream record(body, length);
        if (auto figure = ReadFigure(record, nullptr, &scratch, true)) {
            loaded.Figures.push_back(std::move(figure));
            TInsertedEvent* run = loaded.Events.empty() ? nullptr : std::get_if<TInsertedEvent>(&loaded.Events.back());
            if (run)
                ++run->Count;
            else
                loaded.Events.push_back(TInsertedEvent{});
        }
    }
}

void readJoins(TStream& body, TQVDrawing::TLoadedDrawing& loaded)
{
    TTaggedProperty p;
    while (ReadTaggedProperty(body, p)) {
        if (p.Tag < jtLine1 || p.Tag > jtInside)
            continue;
        const size_t comma = p.Text.find(',');
        // Exactly two names: one comma.
        if (comma == std::string::npos || p.Text.find(',', comma + 1) != std::string::npos)
            continue;
        loaded.Joins.push_back({p.Tag, p.Text.substr(0, comma), p.Text.substr(comma + 1)});
    }
}

// The figures drawn inside Container that are figures of the drawing (the
// only ones a file can name).
TFigureList savedInsideObjects(const TQVDrawing& drawing, TFigure* container)
{
    TFigureList list;
    for (TFigure* inside : container->InsideObjects)
        if (inside != container && inside->IsInside && drawing.IndexOfFigure(inside) >= 0)
            list.push_back(inside);
    return list;
}

// Inside goes into Container's inside objects, as a paste into it put it.
// A figure already inside another, a container that is itself inside one,
// or one with no outline to clip to, takes nothing: no circle can form.
void putInside(TFigure* inside, TFigure* container)
{
    if (inside == container || inside->IsInside || container->IsInside || !TQVDrawing::IsClosedFigure(container))
        return;
    inside->Deselect();
    container->InsideObjects.push_back(inside);
    inside->IsInside = true;
    container->InvalidateRegion();
}

// The figure and every figure it owns (children, group members, a
// picture's clip figure) belong to Drawing from now on: none may keep the
// scratch it was read with.
void giveDrawing(TFigure& figure, TDrawingServices* drawing)
{
    figure.Drawing = drawing;
    for (auto& child : figure.Children)
        giveDrawing(*child, drawing);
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
    TSectionWriter(TMemoryStream& out, const char* name) : out_(out)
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
    TMemoryStream& out_;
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
void writeWithLength(TMemoryStream& out, Write&& write)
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

void TQVDrawing::LoadFromStream(TStream& stream)
{
    TReadScope read;
    // The whole input in memory: sections and records are then read in
    // place, and nothing is decided before the last byte is known.
    std::vector<uint8_t> owned;
    std::span<const uint8_t> bytes = stream.InPlaceBytes();
    if (bytes.empty() || int64_t(bytes.size()) != stream.Remaining()) {
        const int64_t size = stream.Remaining();
        owned.resize(size_t(size));
        stream.ReadBuffer(owned.data(), size);
        bytes = owned;
    } else {
        stream.Seek(int64_t(bytes.size()), TSeekOrigin::soCurrent);
    }

    TViewStream in(bytes);
    uint8_t signature[8];
    if (in.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        throw EDrawingFileError(SNotValidStream);
    if (in.Remaining() < 3)
        throw EDrawingFileError(SHeaderTruncated);
    in.ReadUInt16(); // the version: every version reads the same
    const int sections = in.ReadUInt8();

    TLoadedDrawing loaded;
    TLoadScratch scratch(*this, loaded);
    // The record readers below raise their own errors for damage they find
    // (a picture that is no bitmap, a metafile cut short): all of them are
    // damage of this file.
    try {
        readSections(in, sections, loaded, scratch);
    } catch (const EReadError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw EDrawingFileError(std::string(SRecordDamaged) + ": " + e.what());
    }
    commitLoad(loaded);
}

std::optional<TOwnedFigureList> TQVDrawing::readFigureSection(std::span<const uint8_t> bytes)
{
    TReadScope read;
    TViewStream in(bytes);
    uint8_t signature[8];
    if (in.Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        throw EDrawingFileError(SNotValidStream);
    if (in.Remaining() < 3)
        throw EDrawingFileError(SHeaderTruncated);
    in.ReadUInt16();
    const int sections = in.ReadUInt8();
    std::optional<TOwnedFigureList> figures;
    try {
        for (int s = 0; s < sections; ++s) {
            if (in.Remaining() < 4)
                throw EDrawingFileError(SSectionTruncated);
            const int32_t length = in.ReadInt32();
            const std::string name = ReadStreamString(in);
            if (length < 0 || length > in.Remaining())
                throw EDrawingFileError(SSectionTruncated);
            TViewStream body(in, length);
            // The first figure section only; the file's own layers, page and
            // joins are not taken over.
            if (name != "Figures" || figures)
                continue;
            TLoadedDrawing loaded;
            TLoadScratch scratch(*this, loaded, true);
            readFigures(body, loaded, scratch);
            for (auto& figure : loaded.Figures)
                giveDrawing(*figure, this);
            figures = std::move(loaded.Figures);
        }
    } catch (const EReadError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw EDrawingFileError(std::string(SRecordDamaged) + ": " + e.what());
    }
    return figures;
}

void TQVDrawing::readSections(TStream& in, int sections, TLoadedDrawing& loaded, TDrawingServices& services)
{
    auto& scratch = static_cast<TLoadScratch&>(services);
    for (int s = 0; s < sections; ++s) {
        if (in.Remaining() < 4)
            throw EDrawingFileError(SSectionTruncated);
        const int32_t length = in.ReadInt32();
        const std::string name = ReadStreamString(in);
        if (length < 0 || length > in.Remaining())
            throw EDrawingFileError(SSectionTruncated);
        TViewStream body(in, length);
        if (name == "Document") {
            readDocument(body, loaded, scratch);
        } else if (name == "Layers") {
            readLayers(body, loaded, scratch, TQVDrawBox::Engine());
        } else if (name == "Figures") {
            readFigures(body, loaded, scratch);
        } else if (name == "Joins") {
            readJoins(body, loaded);
        } else if (name == "Custom Stream") {
            auto view = body.Bytes();
            loaded.HasCustomStream = true;
            loaded.CustomBytes.assign(view.begin(), view.end());
            loaded.Events.push_back(TCustomLoadedEvent{});
        }
        // Any other section (the preview too) is stepped over.
    }
}

void TQVDrawing::commitLoad(TLoadedDrawing& loaded)
{
    const bool autoRefresh = AutoRefresh();
    SetAutoRefresh(false);
    struct TRestore {
        TQVDrawing& d;
        bool on;
        ~TRestore() { d.SetAutoRefresh(on); }
    } restore{*this, autoRefresh};

    // What was open goes: figures, guides and undo steps, then the layers.
    ClearFigures(0, false);
    ClearUndoList();
    model_->flushDiscarded();
    model_->layers_.clear();

    // The page and view settings through their setters, in file order (a
    // layout read after the sizes sets them anew). Nothing rescales: the
    // drawing has no figures yet.
    for (const TDocValue& v : loaded.Settings) {
        switch (v.Tag) {
        case dtBackGround: SetBackGround(v.Int); break;
        case dtGridColor: SetGridColor(v.Int); break;
        case dtOldGridStep: SetGridStep(v.Int / 10.0); break;
        case dtGuideColor: SetGuideColor(v.Int); break;
        case dtOldWorkWidth: SetWorkWidth(v.Int / 10.0); break;
        case dtOldWorkHeight: SetWorkHeight(v.Int / 10.0); break;
        case dtZoomScale: SetZoomScale(v.Int); break;
        case dtMapScale: SetMapScale(v.Int); break;
        case dtPageColor: SetPageColor(v.Int); break;
        case dtPageLayout: SetPageLayout(TPageLayout(v.Int)); break;
        case dtPageOrient: SetPageOrient(TPageOrient(v.Int)); break;
        case dtVerticalZero: SetVerticalZero(TVertZero(v.Int)); break;
        case dtHorizontalZero: SetHorizontalZero(THorzZero(v.Int)); break;
        case dtRulerSystem: {
            // The step in the file is already the one for its ruler: the
            // setter's conversion between millimetres and inches would take
            // a fifth off (or add a quarter) at every open.
            const double step = GridStep();
            SetRulerSystem(TRulerSystem(v.Int));
            SetGridStep(step);
            break;
        }
        case dtGridStep: SetGridStep(v.Double); break;
        case dtWorkWidth: SetWorkWidth(v.Double); break;
        case dtWorkHeight: SetWorkHeight(v.Double); break;
        default: break;
        }
    }
    for (const TGuideLine& guide : loaded.GuideLines)
        Guides.push_back(std::make_unique<TGuideLine>(guide));

    // The layers, with the drawing's zero settings; a file without any
    // still leaves the base layer the rest of the drawing relies on.
    for (auto& layer : loaded.Layers) {
        layer->Engine = &TQVDrawBox::Engine();
        layer->VertZero = VerticalZero();
        layer->HorzZero = HorizontalZero();
        model_->layers_.push_back(std::move(layer));
    }
    if (model_->layers_.empty()) {
        auto base = std::make_unique<TLayer>("Base Layer");
        base->Engine = &TQVDrawBox::Engine();
        base->VertZero = VerticalZero();
        base->HorzZero = HorizontalZero();
        model_->layers_.push_back(std::move(base));
    }
    if (activeLayer_ < 0 || activeLayer_ >= LayerCount())
        activeLayer_ = 0;

    // The figures; one whose layer index named no layer goes to layer 0.
    std::unordered_set<const TLayer*> known;
    for (auto& layer : model_->layers_)
        known.insert(layer.get());
    model_->figures_.reserve(model_->figures_.size() + loaded.Figures.size());
    for (auto& figure : loaded.Figures) {
        giveDrawing(*figure, this);
        if (!known.count(figure->Layer))
            figure->Layer = model_->layers_.front().get();
        model_->figures_.push_back(std::move(figure));
    }

    // The joins, by name (the lowest figure of a name wins).
    if (!loaded.Joins.empty()) {
        std::unordered_map<std::string, TFigure*> byName;
        for (auto& figure : model_->figures_)
            byName.emplace(figure->Name, figure.get());
        for (const TJoinEntry& join : loaded.Joins) {
            auto first = byName.find(join.First);
            auto second = byName.find(join.Second);
            if (first == byName.end() || second == byName.end() || first->second == second->second)
                continue;
            if (join.Tag == jtInside) {
                putInside(first->second, second->second);
                continue;
            }
            auto* line = dynamic_cast<TLine*>(first->second);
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
                OnObjectInserted(this, irLoad);
        } else if (OnCustomStreamLoaded) {
            OnCustomStreamLoaded(this);
        }
    }
    Updated = false;
}

bool TQVDrawing::LoadFromFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + file.errorString().toStdString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError("Cannot read file \"" + fileName + "\". " + file.errorString().toStdString());
    file.close();
    try {
        TViewStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                                    size_t(data.size())));
        LoadFromStream(stream);
    } catch (const EReadError& e) {
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    Updated = false;
    Refresh();
    return true;
}

// ---- writing ----------------------------------------------------------------------------------

void TQVDrawing::nameJoinedFigures()
{
    std::unordered_set<TFigure*> joined;
    for (auto& figure : model_->figures_) {
        if (auto* line = dynamic_cast<TLine*>(figure.get())) {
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
    }
    if (joined.empty())
        return;
    std::unordered_map<std::string, int> uses;
    for (auto& figure : model_->figures_)
        ++uses[figure->Name];
    for (auto& owned : model_->figures_) {
        TFigure* figure = owned.get();
        if (!joined.count(figure))
            continue;
        const std::string& name = figure->Name;
        if (!name.empty() && uses[name] == 1 && name.find(',') == std::string::npos)
            continue;
        --uses[name];
        std::string fresh = figure->MakeDefaultName();
        for (int n = 2; uses.count(fresh) && uses[fresh] > 0; ++n)
            fresh = figure->Name + "_" + std::to_string(n);
        figure->Name = fresh;
        ++uses[fresh];
    }
}

void TQVDrawing::SaveToStream(TStream& stream)
{
    nameJoinedFigures();
    // The file's bytes, from the signature on, at Out's position.
    const auto writeFile = [this](TMemoryStream& out) {
        out.WriteBuffer(kSignature, 8);
        out.WriteUInt16(kVersion);
        const int64_t countAt = out.Position();
        out.WriteUInt8(0);
        uint8_t sections = 0;

        if (SaveWithPreview) {
            const std::vector<uint8_t> bmp = WriteBmp(*CreatePreviewBitmap());
            TSectionWriter section(out, "Preview");
            out.WriteBuffer(bmp.data(), int64_t(bmp.size()));
            ++sections;
        }
        {
            TSectionWriter section(out, "Document");
            WriteTaggedInt(dtBackGround, out, BackGround());
            WriteTaggedInt(dtGridColor, out, GridColor());
            WriteTaggedDouble(dtGridStep, out, GridStep());
            WriteTaggedInt(dtGuideColor, out, GuideColor());
            WriteTaggedDouble(dtWorkWidth, out, WorkWidth());
            WriteTaggedDouble(dtWorkHeight, out, WorkHeight());
            WriteTaggedInt(dtZoomScale, out, ZoomScale());
            WriteTaggedInt(dtMapScale, out, MapScale());
            WriteTaggedInt(dtPageColor, out, PageColor());
            WriteTaggedByte(dtPageLayout, out, PageLayout());
            WriteTaggedByte(dtPageOrient, out, PageOrient());
            WriteTaggedByte(dtVerticalZero, out, VerticalZero());
            WriteTaggedByte(dtHorizontalZero, out, HorizontalZero());
            WriteTaggedByte(dtRulerSystem, out, RulerSystem());
            if (!Guides.empty()) {
                std::vector<uint8_t> packed;
                packed.reserve(Guides.size() * 9);
                for (const auto& guide : Guides) {
                    packed.push_back(guide->Orientation);
                    uint64_t v;
                    std::memcpy(&v, &guide->Position, 8);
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
            for (auto& layer : model_->layers_)
                writeWithLength(out, [&] { TLayer::WriteLayer(*layer, out, this); });
            ++sections;
        }
        {
            TSectionWriter section(out, "Figures");
            out.WriteInt32(FigureCount());
            for (auto& figure : model_->figures_) {
                writeWithLength(out, [&] { figure->SaveToStream(out); });
                if (OnObjectSaved)
                    OnObjectSaved(this, figure.get());
            }
            ++sections;
        }
        {
            TSectionWriter section(out, "Joins");
            for (auto& figure : model_->figures_) {
                auto* line = dynamic_cast<TLine*>(figure.get());
                if (!line)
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
            // What was pasted into a closed figure stays drawn inside it.
            for (auto& figure : model_->figures_)
                for (TFigure* inside : savedInsideObjects(*this, figure.get()))
                    WriteTaggedString(jtInside, out, inside->Name + "," + figure->Name);
            ++sections;
        }
        if (CustomStream)
            CustomStream->SetPosition(0);
        if (OnCustomStreamUpdate)
            OnCustomStreamUpdate(this);
        if (CustomStream) {
            TSectionWriter section(out, "Custom Stream");
            auto bytes = CustomStream->Bytes();
            out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
            ++sections;
        }
        out.Memory()[countAt] = sections;
    };

    // An empty memory stream (SaveToFile's, with room made) is written into
    // directly; else the bytes are made in a buffer with room for them all
    // and copied to the stream.
    auto* target = dynamic_cast<TMemoryStream*>(&stream);
    if (target && (target->Size() != 0 || target->Position() != 0))
        target = nullptr;
    TMemoryStream own(target ? std::vector<uint8_t>() : roomFor(model_->figures_, CustomStream.get()));
    TMemoryStream& out = target ? *target : own;
    if (target) {
        // Nothing of a failed save stays in the caller's stream.
        try {
            writeFile(out);
        } catch (...) {
            target->Clear();
            throw;
        }
    } else {
        writeFile(out);
        out.SaveToStream(stream);
    }
    Updated = false;
}

void TQVDrawing::SaveToFile(const std::string& fileName)
{
    const bool wasUpdated = Updated;
    TMemoryStream bytes(roomFor(model_->figures_, CustomStream.get()));
    SaveToStream(bytes);
    // The drawing counts as saved only once the file is in place.
    Updated = wasUpdated;
    const auto data = bytes.Bytes();
    SaveFileSafely(fileName, data.data(), data.size());
    ClearUndoList();
    Updated = false;
}

// ---- names and owner data ---------------------------------------------------------------------

TFigure* TQVDrawing::FindFigureByName(const std::string& name) const
{
    for (const auto& figure : model_->figures_)
        if (figure->Name == name)
            return figure.get();
    return nullptr;
}

std::vector<uint8_t> TQVDrawing::GetCustomStream() const
{
    if (!CustomStream)
        return {};
    auto bytes = CustomStream->Bytes();
    return {bytes.begin(), bytes.end()};
}

void TQVDrawing::SetCustomStream(int64_t size, const void* buffer)
{
    CustomStream.reset();
    if (size > 0 && buffer)
        CustomStream = std::make_unique<TMemoryStream>(
            std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), size_t(size)));
}

std::vector<uint8_t> TQVDrawing::GetFigureCustomStream(const TFigure* figure)
{
    if (!figure || !figure->CustomStream)
        return {};
    auto bytes = figure->CustomStream->Bytes();
    return {bytes.begin(), bytes.end()};
}

void TQVDrawing::SetFigureCustomStream(TFigure* figure, int64_t size, const void* buffer)
{
    if (!figure)
        return;
    figure->CustomStream.reset();
    if (size > 0 && buffer)
        figure->CustomStream = std::make_unique<TMemoryStream>(
            std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), size_t(size)));
}

} // namespace orvane
