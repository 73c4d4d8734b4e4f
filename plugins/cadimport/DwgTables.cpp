// The non-graphic objects of an R13 to R2004 DWG file that the model keeps:
// block headers, layers, line types, text styles, the active viewport
// record, image definitions, layouts and viewport entity headers.

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Viewport.h"

#include <cmath>

namespace orvane::cad {

namespace {

// Reads handles up to and including the first with Code (each takes at
// least a byte, so the object's end bounds the loop).
void SkipHandlesUntilCode(const TdwgObject& obj, TBitStream& s, int wanted)
{
    // The start value -1 matches neither code wanted here (3 or 5), so at least one handle is
    // read. The matching handle is consumed as well, and the caller's next ReadHandle gets the one
    // after it.
    for (int code = -1; code != wanted;)
        obj.ReadHandle(s, &code);
}

// The head every table record starts with: its name and the flags for
// "referenced" (64) and "from an external reference" (16).
void ReadTableEntryHeader(TBitStream& s, int version, int& flags, std::string& name)
{
    if (version <= dvR14)
        s.ReadRL();
    // The bit stream has no field marks. A value that is not kept must still be read with its
    // exact type, or every later field starts at the wrong bit.
    s.ReadBL();
    if (version >= dvR2004)
        s.Skip(1);
    name = s.ReadTV();
    // This assigns rather than adds, so whatever the caller had in flags is lost. With both bits
    // set in the file the result is 64 + 16 = 80.
    flags = s.ReadB() ? 64 : 0;
    s.ReadBS();
    if (s.ReadB())
        flags |= 16;
}

// Fills a TBlock with its name, flags, base point and external path, then leaves the handles of
// the entities it owns to ReadOwnedRange. The casts of Entity hold because the constructor passes
// a TBlock to the base.
class TdwgBlock : public TdwgObject {
public:
    explicit TdwgBlock(TdwgReader& r) : TdwgObject(r, new TBlock) {}
    TEntity* GetOwner() override { return Reader.Converter.BlocksSection(); }
    void ReadBody(TBitStream& s) override
    {
        auto& b = *static_cast<TBlock*>(Entity);
        int flags = 0;
        ReadTableEntryHeader(s, Version, flags, b.BlockName);
        // Four separate bits, lowest value first: the bits 0, 1, 0, 0 on a referenced block give
        // 64 + 2 = 66. The largest sum is 64 + 16 + 15 = 95, so the narrowing to a byte below
        // loses nothing.
        for (int bit : {1, 2, 4, 8})
            if (s.ReadB())
                flags |= bit;
        b.BlockFlags = uint8_t(flags);
        if (Version >= dvR2000)
            s.Skip(1);
        const bool external = (flags & (4 | 8)) != 0;
        // The count stands in the stream only for these blocks, and before the base point. Reading
        // it for an external block would shift the base point and the path.
        if (Version >= dvR2004 && !external)
            OwnedCount = s.ReadBL();
        b.BasePoint = s.Read3BD();
        b.XrefPath = s.ReadTV();
        // An external reference keeps no entities of its own.
        if (external)
            return;
        if (Version >= dvR2000) {
            // Passes a run of nonzero bytes together with the zero that ends it.
            while (s.ReadRC() != 0) {
            }
            s.ReadTV();
            const int32_t preview = s.ReadBL();
            // A negative size would turn into a huge unsigned number in the skip below, so it has
            // to be refused first. The product is formed in 64 bits: 300000000 gives 2400000000,
            // more than a signed 32-bit integer holds.
            if (preview < 0)
                RaiseDamagedDwg();
            s.Skip(8 * uint64_t(preview));
        }
        // The order matters: the handles through the first with code 5, one more handle, and only
        // then does the stream stand at the owned range.
        SkipHandlesUntilCode(*this, s, 5);
        ReadHandle(s);
        ReadOwnedRange(s);
    }
};

// Works in two steps: ReadBody keeps the colour index and the line type handle as plain numbers,
// and ResolveReferences turns them into the pen colour and the dash list.
class TdwgLayer : public TdwgObject {
public:
    explicit TdwgLayer(TdwgReader& r) : TdwgObject(r, new TLayer) {}
    TEntity* GetOwner() override { return Reader.Converter.Layers; }
    void ReadBody(TBitStream& s) override
    {
        auto& l = *static_cast<TLayer*>(Entity);
        int flags = 0;
        ReadTableEntryHeader(s, Version, flags, l.Name);
        if (Version >= dvR2004) {
            s.Skip(1);
            // This bit must be taken before the flags byte but applied after it: 2 bits are passed
            // when it is set, 10 when it is clear.
            const int skip = s.ReadB() ? 2 : 10;
            // Replaces the flags from the table header, as the R2000 branch also does. The mask
            // keeps the low five bits, so 0x23 becomes 3. The R13 and R14 branch adds to the
            // header's flags instead.
            flags = s.ReadRC() & 0x1F;
            s.Skip(uint64_t(skip));
        } else if (Version == dvR2000) {
            flags = s.ReadBS() & 0x1F;
        } else {
            for (int bit : {1, 2, 4, 8})
                if (s.ReadB())
                    flags |= bit;
        }
        Colour = s.ReadBS();
        // A layer switched off keeps its colour negated.
        if (flags & 2)
            Colour = -Colour;
        // Value 2 is now carried by the sign of Colour and is removed here: flags 3 with colour 7
        // become Flags 1 and Colour -7.
        l.Flags = uint8_t(flags & ~2);
        // The handles before the line type are read only to reach it, and their number depends on
        // the version.
        ReadHandle(s);
        if (Version >= dvR2004)
            ReadHandle(s);
        else
            SkipHandlesUntilCode(*this, s, 3);
        ReadHandle(s);
        if (Version >= dvR2000)
            ReadHandle(s);
        int code = 0;
        const uint32_t lineType = ReadHandle(s, &code);
        // With another code LineTypeHandle stays 0, and ResolveReferences leaves the layer's Lines
        // as they were.
        if (code == 5)
            LineTypeHandle = lineType;
    }
    void ResolveReferences() override
    {
        auto& l = *static_cast<TLayer*>(Entity);
        l.Pen.Color = ColorFromIndex(Colour);
        if (LineTypeHandle != 0)
            if (auto* lineType = dynamic_cast<TLineType*>(Reader.GetObject(LineTypeHandle)))
                l.Lines = lineType->Lines.get();
    }
    int Colour = 0;
    uint32_t LineTypeHandle = 0;
};

// Keeps the name and the length of each dash; the description and the other dash fields are read
// and dropped.
class TdwgLType : public TdwgObject {
public:
    explicit TdwgLType(TdwgReader& r) : TdwgObject(r, new TLineType) {}
    TEntity* GetOwner() override { return Reader.Converter.LTypes; }
    void ReadBody(TBitStream& s) override
    {
        auto& t = *static_cast<TLineType*>(Entity);
        int flags = 0;
        ReadTableEntryHeader(s, Version, flags, t.Name);
        s.ReadTV();
        s.ReadBD();
        s.ReadRC();
        // The count is one byte, so the loop runs at most 255 times.
        const int dashes = s.ReadRC();
        for (int k = 0; k < dashes; ++k) {
            // The other five reads of the round keep the stream aligned: without them the next
            // dash length would be read from the middle of this dash.
            t.Lines->AddTick(float(s.ReadBD()));
            s.ReadBS();
            s.Read2RD();
            s.ReadBD();
            s.ReadBD();
            s.ReadBS();
        }
    }
};

// The body gives the name, sizes and font files; the face name comes from the extended data.
class TdwgStyle : public TdwgEntity {
public:
    explicit TdwgStyle(TdwgReader& r) : TdwgEntity(r, new TStyle) {}
    TEntity* GetOwner() override { return Reader.Converter.Styles; }
    void ReadBody(TBitStream& s) override
    {
        auto& st = *static_cast<TStyle*>(Entity);
        int flags = 0;
        ReadTableEntryHeader(s, Version, flags, st.Name);
        if (s.ReadB())
            flags |= 1;
        if (s.ReadB())
            flags |= 8;
        st.StyleFlags = flags & 0xFF;
        st.FixedHeight = float(s.ReadBD());
        st.WidthFactor = float(s.ReadBD());
        st.ObliqueAngle = float(s.ReadBD());
        st.GenerationFlags = s.ReadRC();
        st.LastHeight = float(s.ReadBD());
        st.FontFile = s.ReadTV();
        st.BigFontFile = s.ReadTV();
        ReadHandle(s);
        if (Version >= dvR2004)
            ReadHandle(s);
        else
            SkipHandlesUntilCode(*this, s, 3);
    }
    // ReadBody keeps no handle, so nothing is left to look up.
    void ResolveReferences() override {}
    void ReadExtendedData(TBitStream& s, uint64_t end) override
    {
        // Each code 0 item with text overwrites FaceName, so the last one stored stands. An empty
        // text leaves the name alone and returns false.
        WalkXData(s, end, [&](const TDwgXDataItem& item) {
            if (item.Code != 0)
                return true;
            if (item.Text.empty())
                return false;
            static_cast<TStyle*>(Entity)->FaceName = item.Text;
            return true;
        });
    }
};

// ReadBody has to run before GetOwner, which hands the stored view to the converter.
class TdwgVPort : public TdwgObject {
public:
    explicit TdwgVPort(TdwgReader& r) : TdwgObject(r, new TVport) {}
    void ReadBody(TBitStream& s) override
    {
        int flags = 0;
        std::string name;
        ReadTableEntryHeader(s, Version, flags, name);
        Name = UpperAscii(name);
        static_cast<TVport*>(Entity)->VPortName = Name;
        // Other records stop here with ViewDir and Twist at their defaults. The name was put in
        // upper case first, so "*Active" matches too.
        if (Name != "*ACTIVE")
            return;
        s.ReadBD();
        s.ReadBD();
        s.Read2RD();
        s.Read3BD();
        ViewDir = s.Read3BD();
        // The file holds radians and the converter gets degrees: 1.5707963 becomes 90.
        Twist = float(s.ReadBD() * 180 / 3.14159265358979323846);
    }
    // Only the first active record sets the view; the record itself is not
    // kept.
    TEntity* GetOwner() override
    {
        TConverter& c = Reader.Converter;
        if (Name == "*ACTIVE" && !c.ActiveVPortRead) {
            // A view direction of no length is an error of the read, not
            // of the extents computed after it.
            ViewMatrix(ViewDir, Twist);
            c.ActiveVPortRead = true;
            c.ViewTwist = Twist;
            c.ViewDir = ViewDir;
        }
        return nullptr;
    }
    std::string Name;
    TPoint ViewDir;
    float Twist = 0;
};

class TdwgImageDef : public TdwgEntity {
public:
    explicit TdwgImageDef(TdwgReader& r) : TdwgEntity(r, new TImageDef) {}
    void ReadBody(TBitStream& s) override
    {
        if (Version <= dvR14)
            s.ReadRL();
        s.ReadBL();
        if (s.ReadBB() == 3)
            s.Skip(1);
        // Nothing before the file name is kept, but these widths decide where ReadTV starts.
        s.Skip(128);
        static_cast<TImageDef*>(Entity)->FileName = s.ReadTV();
    }
    void ResolveReferences() override {}
};

// Of this long record only the layout name and the block handle are kept. All other reads serve to
// reach them, so a type or a version test changed in between spoils both.
class TdwgLayout : public TdwgEntity {
public:
    explicit TdwgLayout(TdwgReader& r) : TdwgEntity(r, new TLayout(false)) {}
    bool IsLayout() const override { return true; }
    void ReadBody(TBitStream& s) override
    {
        if (Version <= dvR14)
            s.ReadRL();
        s.ReadBL();
        if (Version >= dvR2004)
            s.Skip(1);
        s.ReadTV();
        s.ReadTV();
        s.ReadBS();
        for (int k = 0; k < 6; ++k)
            s.ReadBD();
        s.ReadTV();
        s.Read2BD();
        for (int k = 0; k < 3; ++k)
            s.ReadBS();
        s.Read2BD();
        s.Read2BD();
        if (Version <= dvR2000)
            s.ReadTV();
        s.Read2BD();
        s.ReadTV();
        s.ReadBS();
        for (int k = 0; k < 3; ++k)
            s.ReadBD();
        if (Version >= dvR2004)
            for (int k = 0; k < 3; ++k)
                s.ReadBS();
        static_cast<TLayout*>(Entity)->LayoutName = s.ReadTV();
        s.ReadBS();
        s.ReadBS();
        s.Read3BD();
        s.Read2RD();
        s.Read2RD();
        for (int k = 0; k < 3; ++k)
            s.Read3BD();
        s.ReadBD();
        s.ReadBS();
        s.Read3BD();
        s.Read3BD();
        if (Version >= dvR2004)
            s.ReadBS();
        // The list ends with a null handle, which is consumed, and the next handle is the block's:
        // 1F, 2A, 0, 22 gives BlockHandle 22.
        while (ReadHandle(s) != 0) {
        }
        BlockHandle = ReadHandle(s);
    }
    void ResolveReferences() override
    {
        // If the handle is not that of a block, Block becomes null and TLayout::Loaded looks for
        // the block by name instead.
        if (BlockHandle != 0)
            static_cast<TLayout*>(Entity)->Block = dynamic_cast<TBlock*>(Reader.GetObject(BlockHandle));
        ResolveEntityRefs();
    }
    uint32_t BlockHandle = 0;
};

class TdwgViewportEntHeader : public TdwgEntity {
public:
    explicit TdwgViewportEntHeader(TdwgReader& r) : TdwgEntity(r, new TDwgViewportEntHeader) {}
    void ReadBody(TBitStream& s) override
    {
        if (Version <= dvR14)
            s.ReadRL();
        s.ReadBL();
        s.ReadTV();
        // One bit in the file sets both 64 and 1, or neither.
        static_cast<TDwgViewportEntHeader*>(Entity)->Flags = s.ReadB() ? 65 : 0;
        s.ReadB();
        s.ReadB();
        for (int k = 0; k < 3; ++k)
            ReadHandle(s);
    }
};

} // namespace

// Returns null for a type that has no reader here; CreateDwgObject passes that null on to its
// caller.
std::unique_ptr<TdwgObject> CreateDwgTableObject(TdwgReader& r, int type)
{
    switch (type) {
    case 49: return std::make_unique<TdwgBlock>(r);
    case 51: return std::make_unique<TdwgLayer>(r);
    case 53: return std::make_unique<TdwgStyle>(r);
    case 55: return std::make_unique<TdwgImageDef>(r);
    case 57: return std::make_unique<TdwgLType>(r);
    case 65: return std::make_unique<TdwgVPort>(r);
    case 71: return std::make_unique<TdwgViewportEntHeader>(r);
    case 82: return std::make_unique<TdwgLayout>(r);
    default: return nullptr;
    }
}

std::unique_ptr<TdwgObject> CreateDwgObject(TdwgReader& reader, int type)
{
    if (type < 0 || type > TdwgReader::MaxObjectType)
        return nullptr;
    // The graphic types are asked first, so the table readers see only what CreateDwgEntity
    // declines.
    std::unique_ptr<TdwgObject> obj = CreateDwgEntity(reader, type);
    if (!obj)
        obj = CreateDwgTableObject(reader, type);
    // The callback gets the entity as constructed, before ReadBody has filled it. If it throws,
    // the unique_ptr frees the reader object.
    if (obj && reader.Converter.OnCreate)
        reader.Converter.OnCreate(reader.Converter, *obj->Entity);
    return obj;
}

} // namespace orvane::cad
