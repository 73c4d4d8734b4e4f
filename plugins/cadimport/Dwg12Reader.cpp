/*
 * Loads an R11/R12 drawing into the converter's model through one cursor over the file's bytes,
 * with a bounds check on each read. Read takes the offsets in the header, then the block names,
 * view direction, line types and layers, and then walks the block records and the drawing's
 * records with the same loop. A record's type picks the entity, its flag and option bits tell
 * which fields follow, and AttachRecord finds the owner from CurrentBlock and LastEntity. The
 * order is fixed, because layers, entities and inserts refer to earlier tables by index.
 */
#include "plugins/cadimport/Dwg12Reader.h"

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"

#include <cstring>
#include <memory>
#include <typeinfo>

namespace orvane::cad {

namespace {

constexpr double PiD = 3.14159265358979323846;
// The last table head Read takes starts at 0x4A and holds five words: 74 + 10 = 84.
constexpr size_t HeadSize = 84;
constexpr uint64_t ViewportTableAt = 0x500;
// The header variable TILEMODE (a 16-bit word): 0 when the drawing was
// saved with its paper space on the screen.
constexpr uint64_t TileModeAt = 0x631;
// A viewport of the paper space: the reader draws none, but one tells that
// the file lays its paper space out over the model.
constexpr int ViewportRecord = 24;

[[noreturn]] void RaiseReadError()
{
    throw EReadError("Stream read error");
}

} // namespace

// One entity record being read.
struct Tdwg12Reader::TRecord {
    int Type = 0;
    int Flags = 0;
    int Options = 0;
    double Elevation = 0;
    // Set for blocks and polylines, which are not complete until a later record (type 13 or 17)
    // reports them as loaded.
    bool NoFinish = false;
    TEntity* Entity = nullptr;
};

namespace {

// For a type with no entity the result is null, and ReadEntities12 steps over the record by its
// length.
TEntity* NewEntity(int type)
{
    switch (type) {
    case 1: return new TLine;
    case 2: return new TPointEntity;
    case 3: return new TCircle;
    case 7: return new TText;
    case 8: return new TArc;
    case 11: return new TSolid;
    case 12: return new TBlock;
    case 14: return new TInsert;
    case 15: return new TAttdef;
    case 16: return new TAttrib;
    case 17: return new TSeqend;
    case 19: return new TPolyline;
    case 20: return new TVertex;
    case 22: return new T3dFace;
    case 23: return new TDimension;
    default: return nullptr;
    }
}

} // namespace

Tdwg12Reader::Tdwg12Reader(TDwgConverter& converter, std::string_view bytes)
    : Converter(converter), FBytes(bytes)
{
}

void Tdwg12Reader::Seek(uint64_t at)
{
    if (at > FBytes.size())
        RaiseReadError();
    FPos = at;
}

// Compares with what is left instead of adding first, so a huge count cannot wrap; FPos never
// passes the size, so the subtraction cannot either.
void Tdwg12Reader::Skip(uint64_t count)
{
    if (count > FBytes.size() - FPos)
        RaiseReadError();
    FPos += count;
}

uint8_t Tdwg12Reader::ReadByte()
{
    if (FPos >= FBytes.size())
        RaiseReadError();
    return uint8_t(FBytes[FPos++]);
}

// The result is signed: bytes FF FF give -1. Callers that need 0 to 65535 cast it to uint16_t.
int Tdwg12Reader::ReadWord()
{
    const unsigned lo = ReadByte();
    return int(int16_t(uint16_t(lo | unsigned(ReadByte()) << 8)));
}

double Tdwg12Reader::ReadDouble()
{
    if (FBytes.size() - FPos < 8)
        RaiseReadError();
    // Built byte by byte, so the value does not depend on the byte order of the host.
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= uint64_t(uint8_t(FBytes[FPos + size_t(k)])) << (8 * k);
    FPos += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double Tdwg12Reader::ReadAngle()
{
    return ReadDouble() * 180 / PiD;
}

std::string Tdwg12Reader::ReadString12()
{
    const auto length = uint16_t(ReadWord());
    if (length > FBytes.size() - FPos)
        RaiseReadError();
    std::string s(FBytes.substr(FPos, length));
    FPos += length;
    return s;
}

// Leaves the cursor just behind the 32-byte field, which ReadLayers relies on. A name without a
// zero byte takes all 32.
std::string Tdwg12Reader::FixedName(uint64_t at)
{
    Seek(at);
    Skip(32);
    const std::string_view raw = FBytes.substr(size_t(at), 32);
    return std::string(raw.substr(0, std::min(raw.find('\0'), raw.size())));
}

// Reads ten bytes: the entry size, then count and address as low and high words. With a count of 0
// the size and address go unchecked.
Tdwg12Reader::TTableHead Tdwg12Reader::TableHead(uint64_t at)
{
    Seek(at);
    TTableHead t;
    t.EntrySize = uint16_t(ReadWord());
    const unsigned lo = uint16_t(ReadWord());
    t.Count = lo | uint32_t(uint16_t(ReadWord())) << 16;
    const unsigned alo = uint16_t(ReadWord());
    t.Address = alo | uint32_t(uint16_t(ReadWord())) << 16;
    // A table cannot list more entries than the file holds.
    if (t.Count > 0 && (t.EntrySize == 0 || t.Address > FBytes.size() ||
                        uint64_t(t.Count) * uint64_t(t.EntrySize) > FBytes.size() - t.Address))
        RaiseDamagedDwg();
    return t;
}

// Stage is 0 before the first table, 1 for each table entry or entity record, and 2 at the end.
void Tdwg12Reader::DoProgress12(int stage)
{
    if (OnProgress)
        OnProgress(stage, ProgressPosition, ProgressTotal);
}

void Tdwg12Reader::Read()
{
    if (FBytes.size() < HeadSize)
        RaiseReadError();
    auto word32 = [&](size_t at) {
        Seek(at);
        const unsigned lo = uint16_t(ReadWord());
        return uint32_t(lo | uint32_t(uint16_t(ReadWord())) << 16);
    };
    FEntitiesStart = word32(0x14);
    FEntitiesEnd = word32(0x18);
    FBlocksStart = word32(0x1C);
    FBlocksEnd = word32(0x24);
    FBlocks = TableHead(0x2C);
    FLayers = TableHead(0x36);
    FStyles = TableHead(0x40);
    FLineTypes = TableHead(0x4A);
    // A header that ends before the variable (the entities follow it), or a
    // file that does, keeps the default: the model on the screen.
    if (FEntitiesStart >= TileModeAt + 2 && FBytes.size() >= TileModeAt + 2) {
        Seek(TileModeAt);
        FTileMode = ReadWord();
    }

    ProgressPosition = 0;
    // Counted in file bytes, as ReadTable12 and ReadEntities12 advance the position; 64-bit terms
    // keep the products from wrapping.
    ProgressTotal = int64_t(FLayers.EntrySize) * FLayers.Count + int64_t(FLineTypes.EntrySize) * FLineTypes.Count +
                    (int64_t(FEntitiesEnd) - FEntitiesStart) + (int64_t(FBlocksEnd) - FBlocksStart);
    // Must precede both entity passes: blocks take their names from this list and inserts look
    // theirs up in it.
    ReadBlockNames();
    ReadActiveViewport();
    DoProgress12(0);
    // Line types first: layers name theirs by index.
    ReadLineTypes();
    ReadLayers();
    ReadEntities12(FBlocksStart, FBlocksEnd);
    // The end of a block leaves CurrentBlock set, so without this the drawing's entities would be
    // added to the last block.
    CurrentBlock = nullptr;
    FDrawingPass = true;
    ReadEntities12(FEntitiesStart, FEntitiesEnd);
    // Needs the second pass finished, since it weighs the paper-space flags and the viewport
    // records counted there.
    PlacePaperSpace();
    Converter.EntityLoaded(Converter.EntitiesSection());
    DoProgress12(2);
}

// Entities an R11/R12 file marks as paper space are shown as the paper
// space shows them only where that paper space is a layout over the model
// (it holds viewports), the model holds something and the drawing was saved
// with the model on the screen. Otherwise they are the drawing: a model
// space with nothing in it gives way to them, and without viewports they
// join the model, so that no entity is out of view. A drawing saved with
// its paper space on the screen shows that paper; the reader draws no
// viewport, so the model joins it where it lies.
void Tdwg12Reader::PlacePaperSpace()
{
    TSection* entities = Converter.EntitiesSection();
    size_t paper = 0;
    for (const TEntity* e : entities->Children)
        if (e->PaperSpace)
            ++paper;
    if (paper == 0)
        return;
    const bool modelEmpty = paper == entities->Children.size();
    const bool paperShown = FTileMode == 0;
    // With 5 entities, 2 of them on paper, one viewport and a TILEMODE of 1, the flags stay; with
    // no viewport all 5 become model entities and the view direction is kept.
    if (!modelEmpty && FViewportRecords > 0 && !paperShown)
        return;
    for (TEntity* e : entities->Children)
        e->PaperSpace = false;
    // The paper is seen from straight above, whatever the model's view.
    if (modelEmpty || paperShown)
        Converter.ViewDir = {0, 0, 1};
}

void Tdwg12Reader::ReadBlockNames()
{
    BlockNames.clear();
    for (uint32_t i = 0; i < FBlocks.Count; ++i) {
        const uint64_t at = FBlocks.Address + uint64_t(i) * uint64_t(FBlocks.EntrySize);
        Seek(at);
        const uint8_t flags = ReadByte();
        std::string name = FixedName(at + 1);
        // Anonymous blocks are told apart by their place in the table.
        if (flags & 0x01)
            name += std::to_string(i);
        // Empty names keep their slot too, so an index stored in an insert is also the index here.
        BlockNames.push_back(name);
    }
}

// Takes the view direction from the first entry named *ACTIVE; without one the converter keeps the
// direction it had.
void Tdwg12Reader::ReadActiveViewport()
{
    const TTableHead t = TableHead(ViewportTableAt);
    for (uint32_t i = 0; i < t.Count; ++i) {
        const uint64_t at = t.Address + uint64_t(i) * uint64_t(t.EntrySize);
        Seek(at);
        // The three doubles at 91 end at 91 + 24 = 115, so an entry cut short fails before its
        // name is compared.
        Skip(115);
        if (FixedName(at + 1) != "*ACTIVE")
            continue;
        Seek(at + 91);
        const double x = ReadDouble();
        const double y = ReadDouble();
        const double z = ReadDouble();
        const TPoint dir{float(x), float(y), float(z)};
        // A direction of no length is an error of the read.
        ViewMatrix(dir, 0);
        Converter.ViewDir = dir;
        return;
    }
}

template <typename F>
void Tdwg12Reader::ReadTable12(const TTableHead& head, TTable* table, F&& readEntry)
{
    for (uint32_t i = 0; i < head.Count; ++i) {
        const uint64_t at = head.Address + uint64_t(i) * uint64_t(head.EntrySize);
        ProgressPosition += head.EntrySize;
        DoProgress12(1);
        // From here the entry has no holder: either the table accepts it or DestroyEntity must
        // free it.
        TEntity* entry = readEntry(at).release();
        if (table && table->AddEntity(entry))
            Converter.EntityLoaded(entry);
        else
            DestroyEntity(entry);
    }
}

void Tdwg12Reader::ReadLineTypes()
{
    ReadTable12(FLineTypes, Converter.LTypes, [&](uint64_t at) {
        Seek(at);
        // Covers the whole entry: 93 + 12 * 8 = 189. The cap of 12 dashes below keeps the reads
        // inside it.
        Skip(189);
        auto lineType = std::make_unique<TLineType>();
        lineType->Name = FixedName(at + 1);
        Seek(at + 84);
        const int dashes = std::min<int>(ReadByte(), 12);
        Seek(at + 93);
        for (int k = 0; k < dashes; ++k)
            lineType->Lines->AddTick(float(ReadDouble()));
        return lineType;
    });
}

void Tdwg12Reader::ReadLayers()
{
    ReadTable12(FLayers, Converter.Layers, [&](uint64_t at) {
        Seek(at);
        // Flags, name and three words: 1 + 32 + 3 * 2 = 39 bytes.
        Skip(39);
        auto layer = std::make_unique<TLayer>();
        Seek(at);
        layer->Flags = ReadByte();
        layer->Name = FixedName(at + 1);
        // Consumes the word between name and colour; the reads from here on follow directly on
        // FixedName.
        ReadWord();
        // The sign is a switch of its own: a negative value sets bit 0 of Flags and leaves the
        // layer's colour as constructed.
        const int colour = ReadWord();
        if (colour < 0)
            layer->Flags |= 1;
        else
            layer->SetColor(ColorFromIndex(colour));
        // An index past the line types gives no pattern.
        const int lineType = ReadWord();
        // The layer borrows the pattern from the line type, which goes on owning it and so has to
        // outlive the layer.
        if (lineType >= 0 && Converter.LTypes && lineType < Converter.LTypes->GetCount())
            if (auto* t = dynamic_cast<TLineType*>(Converter.LTypes->GetEntity(lineType)))
                layer->Lines = t->Lines.get();
        return layer;
    });
}

// Blocks already in the section tell how many non-empty names are used up. With names "", "A", "B"
// and one block added, the result is "B"; past the last name it is empty.
std::string Tdwg12Reader::NextBlockName()
{
    int k = Converter.BlocksSection()->GetCount();
    for (const std::string& name : BlockNames) {
        if (name.empty())
            continue;
        if (k-- == 0)
            return name;
    }
    return {};
}

void Tdwg12Reader::ReadEntities12(uint64_t from, uint64_t to)
{
    // A section end past the file is cut to the file size, so a truncated drawing still gives the
    // records before the cut.
    if (to > FBytes.size())
        to = FBytes.size();
    while (from < to) {
        // Each record starts from its own offset, so fields that ReadData leaves unread do not
        // shift the next one.
        Seek(from);
        TRecord r;
        r.Type = ReadByte();
        r.Flags = ReadByte();
        const auto length = uint16_t(ReadWord());
        const int layerIndex = ReadWord();
        r.Options = uint16_t(ReadWord());
        // A record shorter than its own head would never advance.
        if (length < 8)
            RaiseDamagedDwg();
        r.Entity = NewEntity(r.Type);
        if (r.Type == ViewportRecord && FDrawingPass)
            ++FViewportRecords;
        if (r.Type == 13) {
            // The end of a block completes it.
            if (CurrentBlock)
                Converter.EntityLoaded(CurrentBlock);
        } else if (r.Entity) {
            // The callback sees the entity before its layer, colour or geometry has been read.
            if (Converter.OnCreate)
                Converter.OnCreate(Converter, *r.Entity);
            // Should a read raise an error, this frees the entity; AttachRecord empties it once
            // the entity is placed or destroyed.
            std::unique_ptr<TEntity> hold(r.Entity);
            ReadRecord(r, layerIndex);
            AttachRecord(r, hold);
        }
        ProgressPosition += length;
        DoProgress12(1);
        from += length;
    }
}

// Reads the fields common to all types. They are packed without gaps in this order, so a field
// that is present must be consumed even when its value is dropped.
void Tdwg12Reader::ReadRecord(TRecord& r, int layerIndex)
{
    TEntity& e = *r.Entity;
    if (r.Type != 13) {
        // A negative index, or one that finds no layer, falls back to layer "0".
        TLayer* layer = layerIndex >= 0 ? Converter.LayerAt(layerIndex) : nullptr;
        e.Layer = layer ? layer : Converter.GetLayer("0");
    }
    int extra = 0;
    if (r.Flags & 0x40)
        extra = ReadByte();
    // This block has a word for its length, whereas the one under flag 0x20 has a single byte.
    if (extra & 0x02)
        Skip(uint16_t(ReadWord()));
    if (r.Flags & 0x01)
        e.SetColor(ColorFromIndex(ReadByte()));
    if (r.Flags & 0x02) {
        const int index = ReadWord();
        if (index >= 0 && Converter.LTypes && index < Converter.LTypes->GetCount())
            e.SetLineType(Converter.LTypes->GetEntity(index));
    }
    // For lines, points and 3D faces the same bit means that their points have no Z, and no
    // elevation is stored; their Z then stays 0.
    if ((r.Flags & 0x04) && r.Type != 1 && r.Type != 2 && r.Type != 22)
        r.Elevation = ReadDouble();
    if (r.Flags & 0x08)
        ReadDouble();
    if (r.Flags & 0x20)
        Skip(ReadByte());
    if (extra & 0x04)
        e.PaperSpace = ReadWord() != 0;
    ReadData(r);
}

// Takes 24 bytes with threeD and 16 without, so a wrong choice shifts every field behind the
// point.
TPoint Tdwg12Reader::Point12(const TRecord& r, bool threeD)
{
    const double x = ReadDouble();
    const double y = ReadDouble();
    const double z = threeD ? ReadDouble() : r.Elevation;
    return {float(x), float(y), float(z)};
}

void Tdwg12Reader::SetInsertBlock12(TInsert& insert)
{
    const int index = ReadWord();
    // An index outside the table leaves the block unset, and the rest of the record is read as
    // usual.
    if (index >= 0 && size_t(index) < BlockNames.size())
        insert.Block = insert.FindBlock(Converter, BlockNames[size_t(index)]);
}

// Reads the fields of one type in stored order, with a bit of Options for each optional one. The
// same bit means different fields in different types.
void Tdwg12Reader::ReadData(TRecord& r)
{
    const int o = r.Options;
    const bool flat = (r.Flags & 0x04) != 0;
    switch (r.Type) {
    case 1: {
        auto& l = static_cast<TLine&>(*r.Entity);
        l.Point1 = Point12(r, !flat);
        l.Point2 = Point12(r, !flat);
        if (o & 0x01)
            l.ExtrusionDir = Point12(r, true);
        break;
    }
    case 2: {
        auto& p = static_cast<TPointEntity&>(*r.Entity);
        p.Point1 = Point12(r, !flat);
        if (o & 0x01)
            p.ExtrusionDir = Point12(r, true);
        break;
    }
    case 3:
    case 8: {
        auto& c = static_cast<TCircle&>(*r.Entity);
        c.SetCenter(Point12(r, false));
        c.Radius = float(ReadDouble());
        // An arc is a circle with two more angles, stored in radians and kept in degrees: a stored
        // pi / 2 becomes 90.
        if (r.Type == 8) {
            auto& a = static_cast<TArc&>(c);
            a.StartAngle = float(ReadAngle());
            a.EndAngle = float(ReadAngle());
        }
        if (o & 0x01)
            c.PenLine->ExtrusionDir = Point12(r, true);
        break;
    }
    case 11: {
        auto& s = static_cast<TSolid&>(*r.Entity);
        for (TPoint* p : {&s.Point1, &s.Point2, &s.Point3, &s.Point4})
            *p = Point12(r, false);
        if (o & 0x01)
            s.ExtrusionDir = Point12(r, true);
        break;
    }
    case 22: {
        auto& f = static_cast<T3dFace&>(*r.Entity);
        for (TPoint* p : {&f.Point1, &f.Point2, &f.Point3, &f.Point4})
            *p = Point12(r, !flat);
        break;
    }
    case 12: {
        auto& b = static_cast<TBlock&>(*r.Entity);
        b.PendingCount = Converter.PendingRefs;
        b.BasePoint = Point12(r, false);
        // Has to run before AttachRecord adds this block, because the name is chosen by the number
        // of blocks in the section.
        b.BlockName = NextBlockName();
        // The record's own name serves only when the block table has no name left.
        if (b.BlockName.empty() && (o & 0x04)) {
            b.BlockName = ReadString12();
        } else if (o & 0x02) {
            b.XrefPath = ReadString12();
            b.BlockFlags |= 4;
        }
        break;
    }
    case 14: {
        auto& i = static_cast<TInsert&>(*r.Entity);
        SetInsertBlock12(i);
        i.Converter = nullptr;
        i.Point = Point12(r, false);
        // A factor that is not stored stays 1: options 0x03 give X and Y from the file and a Z of
        // 1. The rotation lies between Y and Z.
        TPoint scale{1, 1, 1};
        if (o & 0x01)
            scale.X = float(ReadDouble());
        if (o & 0x02)
            scale.Y = float(ReadDouble());
        if (o & 0x04)
            i.SetRotation(float(ReadAngle()));
        if (o & 0x08)
            scale.Z = float(ReadDouble());
        i.Scale = scale;
        break;
    }
    case 19: {
        auto& p = static_cast<TPolyline&>(*r.Entity);
        r.NoFinish = true;
        if (o & 0x01) {
            p.PolyFlags = ReadByte();
            p.Closed = (p.PolyFlags & 1) != 0;
        }
        // These two optional doubles are not kept, but the extrusion direction lies behind them.
        if (o & 0x02)
            ReadDouble();
        if (o & 0x04)
            ReadDouble();
        if (o & 0x08)
            p.PenLine->ExtrusionDir = Point12(r, true);
        if (o & 0x10)
            p.MeshM = ReadWord();
        if (o & 0x20)
            p.MeshN = ReadWord();
        break;
    }
    case 20: {
        auto& v = static_cast<TVertex&>(*r.Entity);
        // Here the bit works the other way round: when it is set, the record has no position.
        if (!(o & 0x20))
            v.Point = Point12(r, false);
        if (o & 0x01)
            v.StartWidth = float(ReadDouble());
        if (o & 0x02)
            v.EndWidth = float(ReadDouble());
        if (o & 0x04)
            v.Bulge = float(ReadDouble());
        if (o & 0x08)
            v.VertexFlags = ReadByte();
        // Only the bare value 128 is a face with vertex numbers; a polyface corner has 128 + 64 =
        // 192 and stores none.
        if (v.VertexFlags == 128)
            for (int& index : v.FaceIndex)
                index = ReadWord();
        // Mesh vertices have no width, so whatever was read above is dropped.
        if (v.VertexFlags >= 64)
            v.StartWidth = v.EndWidth = 0;
        break;
    }
    case 7: {
        auto& t = static_cast<TText&>(*r.Entity);
        t.Point = Point12(r, false);
        t.Height = float(ReadDouble());
        t.SetText(ReadString12());
        if (o & 0x01)
            t.Rotation = float(ReadAngle());
        if (o & 0x02)
            t.WidthFactor = float(ReadDouble());
        if (o & 0x04)
            t.SetOblique(float(ReadAngle()));
        if (o & 0x08)
            ReadByte(); // the style
        // The generation flags mirror the text as a DXF file's group 71.
        if (o & 0x10)
            t.SetFlags(ReadByte());
        if (o & 0x20)
            t.HAlign = ReadByte();
        if (o & 0x40)
            t.AlignPoint = Point12(r, false);
        // This bit lies above the low byte, so Options has to be read as a full word.
        if (o & 0x100)
            t.VAlign = ReadByte();
        break;
    }
    case 15:
    case 16: {
        // Both types are filled through this one cast, so TAttrib has to stay derived from
        // TAttdef.
        auto& a = static_cast<TAttdef&>(*r.Entity);
        a.Point = Point12(r, false);
        a.Height = float(ReadDouble());
        a.SetText(ReadString12());
        if (r.Type == 15)
            ReadString12(); // the prompt
        a.Tag = ReadString12();
        // Kept as a DXF file keeps them: an invisible attribute shows no text.
        a.AttFlags = ReadByte();
        if (o & 0x01)
            ReadByte();
        // The bits do not match those of a text: rotation is 0x02 here and 0x01 there.
        if (o & 0x02)
            a.Rotation = float(ReadAngle());
        if (o & 0x04)
            a.WidthFactor = float(ReadDouble());
        if (o & 0x08)
            a.SetOblique(float(ReadAngle()));
        if (o & 0x10)
            ReadByte(); // the style
        if (o & 0x20)
            a.SetFlags(ReadByte());
        if (o & 0x40)
            a.HAlign = ReadByte();
        if (o & 0x80)
            a.AlignPoint = Point12(r, false);
        break;
    }
    case 23: {
        auto& d = static_cast<TDimension&>(*r.Entity);
        SetInsertBlock12(d);
        d.Converter = nullptr;
        // Two points, 24 and 16 bytes long, are read and dropped to reach the optional one.
        Point12(r, true);
        Point12(r, false);
        if (o & 0x01)
            d.Point = Point12(r, false);
        break;
    }
    default: break;
    }
}

// On return hold is empty: the entity belongs to its owner or has been destroyed.
void Tdwg12Reader::AttachRecord(TRecord& r, std::unique_ptr<TEntity>& hold)
{
    TEntity* e = r.Entity;
    TEntity* owner = nullptr;
    switch (r.Type) {
    case 12:
        r.NoFinish = true;
        CurrentBlock = static_cast<TBlock*>(e);
        owner = Converter.BlocksSection();
        break;
    case 17:
        // The exact type is compared because circles and arcs derive from TPolyline and were
        // reported as loaded when they were added. The end record itself gets no owner and is
        // destroyed below.
        if (LastEntity && typeid(*LastEntity) == typeid(TPolyline))
            Converter.EntityLoaded(LastEntity);
        break;
    case 16:
        // LastEntity is not changed here, so a run of attributes goes to the same insert; vertices
        // and their polyline work alike.
        if (dynamic_cast<TInsert*>(LastEntity))
            owner = LastEntity;
        break;
    case 20:
        if (dynamic_cast<TPolyline*>(LastEntity))
            owner = LastEntity;
        break;
    default:
        // Noted before the owner accepts it; a refusal takes it back below.
        LastEntity = e;
        owner = CurrentBlock ? static_cast<TEntity*>(CurrentBlock) : Converter.EntitiesSection();
        break;
    }
    if (!owner || !owner->AddEntity(e)) {
        // Both pointers are cleared before the entity is freed; otherwise the next vertex or
        // attribute would be added to a dead object.
        if (LastEntity == e)
            LastEntity = nullptr;
        if (CurrentBlock == e)
            CurrentBlock = nullptr;
        DestroyEntity(hold.release());
        return;
    }
    hold.release();
    // A polyline reported now would have no vertices yet, and a block no entities.
    if (!r.NoFinish)
        Converter.EntityLoaded(e);
}

} // namespace orvane::cad
