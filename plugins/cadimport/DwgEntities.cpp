// The graphic objects of an R13 to R2004 DWG file: the data every entity
// shares, then each type's own fields in the order the file stores them.

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"

#include <cmath>

namespace orvane::cad {

namespace {

constexpr double PiD = 3.14159265358979323846;

// The product is formed in double and rounded once, at the end: pi / 2 gives 90.
float Degrees(double radians)
{
    return float(radians * 180 / PiD);
}

// Narrows to float as the last step, so that readers can keep the doubles that the next coordinate
// is coded against.
TPoint ToPoint(double x, double y, double z)
{
    return {float(x), float(y), float(z)};
}

} // namespace

// ---- shared pieces ----

void CheckCount(const TBitStream& s, int64_t count, uint64_t minBits)
{
    // Guards loops and allocations against a count the stream cannot hold. With 100 bits left and
    // 8 bits an item, 12 items pass and 13 fail. Dividing the rest, instead of multiplying the
    // count, cannot overflow; a minBits of 0 is taken as 1. It is a lower bound only: the reads
    // that follow still check their own bits.
    if (count < 0 || (count > 0 && uint64_t(count) > s.BitsLeft() / std::max<uint64_t>(minBits, 1)))
        RaiseDamagedDwg();
}

// Index 7 gives 25. An index outside the 24 entries gives 0 instead of failing, and every entry
// fits the uint8_t that the caller stores.
int DwgLineWeight(int index)
{
    static constexpr uint8_t Table[24] = {0,  5,  9,  13, 15, 18, 20, 25,  30,  35,  40,  50,
                                          53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    return index >= 0 && index < 24 ? Table[index] : 0;
}

bool TDwgPolyline::AddEntity(TEntity* entity)
{
    // The typeid comparison takes exactly TVertex, not classes derived from it. A vertex at height
    // 0 gets the polyline's elevation, which TdwgPolyline::ReadData left in PenLine->Point1.Z; the
    // polyline must therefore be read before its vertices are added. A vertex with its own height
    // keeps it.
    if (typeid(*entity) == typeid(TVertex)) {
        auto* vertex = static_cast<TVertex*>(entity);
        if (vertex->Point.Z == 0)
            vertex->Point.Z = PenLine->Point1.Z;
    }
    return TPolyline::AddEntity(entity);
}

void ReadXDataItem(TBitStream& s, TDwgXDataItem& item)
{
    // The code byte decides how many bytes follow. Items of no use here are still stepped over by
    // their exact length, or the next code would be read from the middle of a value. Just the
    // member belonging to the code is written.
    item.Code = s.ReadRC();
    // Reads eight bytes, high byte first, into 32 bits: the first four are shifted out and the
    // last four remain as the handle.
    auto eightBytes = [&] {
        uint32_t v = 0;
        for (int k = 0; k < 8; ++k)
            v = v << 8 | s.ReadRC();
        return v;
    };
    switch (item.Code) {
    case 0: {
        const int n = s.ReadRC();
        // These two bytes stand between the length and the text; they are not part of the n bytes.
        s.ReadRS();
        item.Text.resize(size_t(n));
        if (n > 0)
            s.ReadRawBytes(item.Text.data(), size_t(n));
        break;
    }
    case 2: s.Skip(8); break;
    case 3:
    case 5: item.Handle = eightBytes(); break;
    // The length byte is read first, as the argument of Skip, and the cursor then passes that many
    // bytes.
    case 4: s.Skip(8 * uint64_t(s.ReadRC())); break;
    case 10:
    case 11:
    case 12:
    case 13:
        for (double& v : item.Point)
            v = s.ReadRD();
        break;
    case 40: item.Real = s.ReadRD(); break;
    case 41:
    case 42: s.Skip(64); break;
    case 70: item.Short = s.ReadRS(); break;
    case 71: s.Skip(32); break;
    default: break;
    }
}

uint32_t TdwgObject::ReadHandle(TBitStream& s, int* code) const
{
    int c = 0;
    // Relative codes are resolved against this object's own Handle, so Handle must be set before
    // any reference is read.
    const uint32_t h = s.ReadH(c, Handle);
    if (code)
        *code = c;
    return h;
}

void TdwgObject::ReadOwnedRange(TBitStream& s)
{
    // Up to R2000 the file names the first and last owned object. R2004 lists every one,
    // OwnedCount in number, and the list is reduced to its lowest and highest handle: 0x52, 0x50,
    // 0x55 give the range 0x50 to 0x55. ReadData must have set OwnedCount by then; with a count of
    // 0 the range stays as it was.
    if (Version < dvR2004) {
        FirstOwned = ReadHandle(s);
        LastOwned = ReadHandle(s);
        return;
    }
    // A handle takes at least its head byte, hence 8 bits an item.
    CheckCount(s, OwnedCount, 8);
    for (int32_t k = 0; k < OwnedCount; ++k) {
        const uint32_t h = ReadHandle(s);
        if (k == 0 || h < FirstOwned)
            FirstOwned = h;
        if (k == 0 || h > LastOwned)
            LastOwned = h;
    }
}

// ---- the common entity data ----

TEntity* TdwgEntity::GetOwner()
{
    // A stored owner handle comes first. Without one, mode 1 places the entity in paper space and
    // the other modes in the converter's entities section.
    if (OwnerHandle != 0)
        return Reader.GetObject(OwnerHandle);
    if (EntityMode == 1)
        return &Reader.PaperSpaceHolder();
    return Reader.Converter.EntitiesSection();
}

void TdwgEntity::ReadBody(TBitStream& s)
{
    // The type's own handles follow the common ones in the stream, so this order is fixed.
    ReadCommonEntity(s);
    ReadOwnHandles(s);
}

void TdwgEntity::ReadCommonEntity(TBitStream& s)
{
    // A set bit announces a graphic of graphicSize bytes in front of the fields. It is skipped
    // unread; a negative size is refused before the cast could turn it into a huge one.
    if (s.ReadB()) {
        const int32_t graphicSize = s.ReadRL();
        if (graphicSize < 0)
            RaiseDamagedDwg();
        s.Skip(8 * uint64_t(graphicSize));
    }
    if (Version <= dvR14)
        s.ReadRL();
    // Kept for later: mode 0 means that an owner handle is stored behind the data, and GetOwner
    // uses the mode when there is none.
    EntityMode = s.ReadBB();
    const int32_t reactors = s.ReadBL();
    // The count is needed only for R2004 below, but it is checked here for every version; a
    // reactor handle takes at least 8 bits.
    CheckCount(s, reactors, 8);
    if (Version <= dvR14)
        NoLineTypeHandle = s.ReadB() != 0;
    // Read here but used only among the handles, where it tells whether the neighbours' handles
    // are stored.
    const int links = s.ReadB();
    const int colour = s.ReadBS();
    // In R2004 the two high bits of the short are flags: 10 means that another value follows.
    // ReadBS may have returned a negative number, but the mask looks at the low 16 bits only and
    // still works.
    if (Version == dvR2004 && (colour & 0xC000) == 0x8000)
        s.ReadBL(); // the true colour
    // 256 is tested before masking, because its low byte is 0 and it would otherwise become index
    // 0.
    Color = colour == 256 ? ByLayerColorIndex : uint32_t(colour & 0xFF);
    Entity->LineTypeScale = float(s.ReadBD());
    int plotStyle = 0;
    if (Version >= dvR2000) {
        // Of the four codes only 3 has a line type handle in the stream, so the flag must be
        // settled before the handles are read. Code 2 clears the line type explicitly; 0 and 1
        // leave the entity's own setting alone.
        const int lineTypeFlags = s.ReadBB();
        NoLineTypeHandle = lineTypeFlags != 3;
        if (lineTypeFlags == 2)
            Entity->SetLineType(nullptr);
        // Code 3 means that one more handle follows the line type's; it is read and dropped at the
        // end.
        plotStyle = s.ReadBB();
    }
    Entity->Visible = s.ReadBS() == 0;
    if (Version >= dvR2000)
        LineWeight = uint8_t(DwgLineWeight(s.ReadRC()));

    // The type's own fields lie between the common fields and the handles. Counts and flags that
    // ReadOwnHandles needs, such as OwnedCount or FrozenCount, are set in here.
    ReadData(s);

    // Fields at the end of the data that this reader does not take (those
    // of later releases of a version's layout) are stepped over.
    if (HandleStreamStart > s.Cursor && HandleStreamStart <= s.EndBit())
        s.Seek(HandleStreamStart);
    // The first handle of the stream, present for mode 0 alone. In the other modes OwnerHandle is
    // not touched here and GetOwner goes by the mode.
    if (EntityMode == 0)
        OwnerHandle = ReadHandle(s);
    // The handle with code 3 that ends the run is consumed as well. If none comes, the loop ends
    // at the stream's limit, where ReadH fails. R2004 goes by the count read earlier instead.
    if (Version <= dvR2000) {
        // Reactors (soft pointers) up to the dictionary, the first owner.
        for (int code = 0; code != 3;)
            ReadHandle(s, &code);
    } else {
        for (int32_t k = 0; k < reactors; ++k)
            ReadHandle(s);
    }
    // Layer and line type stand before the neighbour handles up to R14 and behind them from R2000
    // on; hence the two blocks around the next step.
    if (Version <= dvR14) {
        LayerHandle = ReadHandle(s);
        if (!NoLineTypeHandle)
            LineTypeHandle = ReadHandle(s);
    }
    // With the bit set nothing is stored and the next entity is the one with the following handle:
    // 0x50 leads to 0x51. With it clear, versions up to R2000 hold one handle before the one that
    // is kept.
    if (links) {
        NextHandle = Handle + 1;
    } else {
        if (Version <= dvR2000)
            ReadHandle(s);
        NextHandle = ReadHandle(s);
    }
    if (Version >= dvR2000) {
        LayerHandle = ReadHandle(s);
        if (!NoLineTypeHandle)
            LineTypeHandle = ReadHandle(s);
        if (plotStyle == 3)
            ReadHandle(s);
    }
}

void TdwgEntity::ResolveEntityRefs()
{
    // Runs after reading, when the handles can be turned into objects through the Reader. An
    // object of another type gives a null line type, because dynamic_cast yields null for it.
    if (LineTypeHandle != 0) {
        TEntity* lineType = Reader.GetObject(LineTypeHandle);
        Entity->SetLineType(dynamic_cast<TLineType*>(lineType));
    }
    if (LayerHandle != 0) {
        TEntity* named = Reader.GetObject(LayerHandle);
        auto* layer = dynamic_cast<TLayer*>(named);
        // A layer handle that leads to no object leaves the layer null, while one that leads to an
        // object of another type is treated as damage.
        if (named && !layer)
            RaiseDamagedDwg();
        Entity->Layer = layer;
        if (layer)
            layer->Used = true;
        // A polyline also has PenLine, a separate object with its own Layer, which would otherwise
        // stay without one.
        if (auto* polyline = dynamic_cast<TPolyline*>(Entity))
            polyline->PenLine->Layer = layer;
    }
    // A colour by layer is left unset on the entity; any other index is converted first.
    if (Color != ByLayerColorIndex)
        Entity->SetColor(ColorFromIndex(int(Color)));
    Entity->SetLineWeight(LineWeight);
}

namespace {

// ---- texts ----

class TdwgText : public TdwgEntity {
public:
    enum TKind { tkText, tkAttrib, tkAttdef };
    // The kind chooses the entity class before the base constructor runs, which is why NewText is
    // static: no member exists yet at that point.
    TdwgText(TdwgReader& r, TKind kind) : TdwgEntity(r, NewText(kind)), Kind(kind) {}
    TText& Text() const { return *static_cast<TText*>(Entity); }

    void ReadData(TBitStream& s) override
    {
        // From R2000 on a flag byte says which fields are missing; earlier versions store them
        // all, as BD instead of RD values for the angles and sizes. With flags 0xFF there remain
        // the point, the extrusion, the thickness, the height and the text; the fields left out
        // keep the values the entity was created with, except the alignment point.
        TText& t = Text();
        if (Version >= dvR2000) {
            // Each set bit of the data flags leaves a field out.
            const int f = s.ReadRC();
            if (!(f & 0x01))
                s.ReadRD(); // the elevation
            const double x = s.ReadRD();
            const double y = s.ReadRD();
            t.Point = ToPoint(x, y, 0);
            if (!(f & 0x02)) {
                // Coded against the insertion point's doubles. The floats in t.Point have lost low
                // bits, which a partly stored double would take over.
                const double ax = s.ReadDD(x);
                const double ay = s.ReadDD(y);
                t.AlignPoint = ToPoint(ax, ay, 0);
            } else {
                // Without a stored alignment point the text aligns at its insertion point.
                t.AlignPoint = t.Point;
            }
            t.ExtrusionDir = s.ReadBE(Version);
            // The thickness is not kept, but its bits must be consumed to reach the next field.
            s.ReadBT(Version);
            if (!(f & 0x04))
                t.SetOblique(Degrees(s.ReadRD()));
            if (!(f & 0x08))
                t.Rotation = Degrees(s.ReadRD());
            t.Height = float(s.ReadRD());
            if (!(f & 0x10))
                t.WidthFactor = float(s.ReadRD());
            t.SetText(s.ReadTV());
            if (!(f & 0x20))
                t.SetFlags(s.ReadBS());
            if (!(f & 0x40))
                t.HAlign = uint8_t(s.ReadBS());
            if (!(f & 0x80))
                t.VAlign = uint8_t(s.ReadBS());
        } else {
            s.ReadBD();
            t.Point = s.Read2RD();
            t.AlignPoint = s.Read2RD();
            t.ExtrusionDir = s.Read3BD();
            s.ReadBD();
            t.SetOblique(Degrees(s.ReadBD()));
            t.Rotation = Degrees(s.ReadBD());
            t.Height = float(s.ReadBD());
            t.WidthFactor = float(s.ReadBD());
            t.SetText(s.ReadTV());
            t.SetFlags(s.ReadBS());
            t.HAlign = uint8_t(s.ReadBS());
            t.VAlign = uint8_t(s.ReadBS());
        }
        // A plain text ends here; attributes and their definitions continue with the tag, the
        // field length and the flags, and a definition with its prompt.
        if (Kind == tkText)
            return;
        auto& a = static_cast<TAttdef&>(t);
        a.Tag = s.ReadTV();
        s.ReadBS(); // the field length
        a.AttFlags = s.ReadRC();
        if (Kind == tkAttdef)
            s.ReadTV(); // the prompt
    }

    void ReadOwnHandles(TBitStream& s) override { StyleHandle = ReadHandle(s); }

    void ResolveReferences() override
    {
        // A handle that does not lead to a TStyle leaves the text's style unchanged.
        if (StyleHandle != 0)
            if (auto* style = dynamic_cast<TStyle*>(Reader.GetObject(StyleHandle)))
                Text().SetStyle(style);
        ResolveEntityRefs();
    }

    TKind Kind;
    uint32_t StyleHandle = 0;

private:
    static TText* NewText(TKind kind)
    {
        switch (kind) {
        case tkAttrib: return new TAttrib;
        case tkAttdef: return new TAttdef;
        default: return new TText;
        }
    }
};

// A colour as R2004 stores it: index, true colour, and the names its flags
// announce.
void SkipColorValue(TBitStream& s)
{
    s.ReadBS();
    s.ReadBL();
    const int names = s.ReadRC();
    // The two bits are independent: a value of 3 is followed by two strings, 0 by none.
    if (names & 1)
        s.ReadTV();
    if (names & 2)
        s.ReadTV();
}

class TdwgMText : public TdwgEntity {
public:
    explicit TdwgMText(TdwgReader& r) : TdwgEntity(r, new TMText) {}
    void ReadData(TBitStream& s) override
    {
        // Values that are not kept are read all the same, since the length of a coded value is
        // known only by reading it.
        auto& m = *static_cast<TMText*>(Entity);
        m.Point = s.Read3BD();
        s.Read3BD(); // the extrusion
        m.Direction = s.Read3BD();
        m.RefWidth = float(s.ReadBD());
        m.MTextHeight = float(s.ReadBD());
        m.Attachment = s.ReadBS();
        s.ReadBS(); // the drawing direction
        s.ReadBD();
        s.ReadBD(); // the extents
        std::string text = s.ReadTV();
        // Only one closing zero byte is removed; zeros further inside the text stay.
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        m.Contents = m.TextChunks + text;
        if (Version >= dvR2000) {
            s.ReadBS(); // the line-spacing style
            m.LineSpacing = float(s.ReadBD());
            s.ReadB();
        }
        if (Version >= dvR2004) {
            // The background: flags, then scale, colour and transparency
            // when it is filled.
            if (s.ReadBL() & 1) {
                s.ReadBD();
                SkipColorValue(s);
                s.ReadBL();
            }
        }
    }
};

// ---- simple entities ----

class TdwgInsert : public TdwgEntity {
public:
    // A multiple insert differs only by four more values at the end of its data; it becomes the
    // same TInsert and is inserted once.
    TdwgInsert(TdwgReader& r, bool multiple) : TdwgEntity(r, new TInsert), Multiple(multiple) {}
    TInsert& Insert() const { return *static_cast<TInsert*>(Entity); }

    void ReadData(TBitStream& s) override
    {
        const TPoint p = s.Read3BD();
        Insert().Point = p;
        TPoint scale{1, 1, 1};
        if (Version >= dvR2000) {
            // Code 3 stores nothing, so all factors are 1. Code 1 leaves X at 1 and codes Y and Z
            // against 1. Code 2 stores one factor for the three axes. Code 0 stores X in full,
            // then Y and Z coded against it.
            switch (s.ReadBB()) {
            case 3: break;
            case 1:
                scale.Y = float(s.ReadDD(1.0));
                scale.Z = float(s.ReadDD(1.0));
                break;
            case 2: {
                const double x = s.ReadRD();
                scale = ToPoint(x, x, x);
                break;
            }
            default: {
                const double x = s.ReadRD();
                scale.X = float(x);
                scale.Y = float(s.ReadDD(double(scale.X)));
                scale.Z = float(s.ReadDD(double(scale.X)));
                break;
            }
            }
        } else {
            scale = s.Read3BD();
        }
        Insert().Scale = scale;
        Insert().SetRotation(Degrees(s.ReadBD()));
        Insert().ExtrusionDir = s.Read3BD();
        // The bit decides whether an attribute range follows among the handles, and in R2004 also
        // whether a count follows here. ReadOwnHandles relies on both.
        HasAttributes = s.ReadB() != 0;
        Insert().HasChildren = HasAttributes;
        if (Version >= dvR2004 && HasAttributes)
            OwnedCount = s.ReadBL();
        if (Multiple) {
            // The values of the multiple insert are dropped, but passing them leaves the cursor
            // behind the data even when HandleStreamStart gives no position to seek to.
            s.ReadBS();
            s.ReadBS();
            s.ReadBD();
            s.ReadBD();
        }
    }

    void ReadOwnHandles(TBitStream& s) override
    {
        // The block comes first; the attribute handles behind it exist only when HasAttributes is
        // set.
        BlockHandle = ReadHandle(s);
        if (HasAttributes)
            ReadOwnedRange(s);
    }

    void ResolveReferences() override
    {
        // A handle to something that is not a TBlock leaves Block null. Unlike a wrong layer, it
        // does not fail the file.
        if (BlockHandle != 0)
            Insert().Block = dynamic_cast<TBlock*>(Reader.GetObject(BlockHandle));
        ResolveEntityRefs();
    }

    bool Multiple = false;
    bool HasAttributes = false;
    uint32_t BlockHandle = 0;
};

// A dimension is handled as an insert of the block that holds its drawing: position, scale,
// rotation and block handle are kept and the measuring points are passed over. ResolveReferences
// is inherited from TdwgInsert and finds the block.
class TdwgDimension : public TdwgInsert {
public:
    TdwgDimension(TdwgReader& r, int type) : TdwgInsert(r, false), Type(type)
    {
        // The base constructor has already made a TInsert. It is deleted before the pointer is
        // replaced, or it would be lost.
        delete Entity;
        Entity = new TDimension;
    }

    void ReadData(TBitStream& s) override
    {
        // Replaces the insert's reader altogether, because the fields differ in order and kind.
        // HasAttributes stays false, so the inherited code expects no attributes.
        TInsert& d = Insert();
        d.ExtrusionDir = s.Read3BD();
        s.Read2RD();
        s.ReadBD();
        s.ReadRC();
        s.ReadTV();
        s.ReadBD();
        s.ReadBD();
        d.Scale = s.Read3BD();
        d.SetRotation(Degrees(s.ReadBD()));
        if (Version >= dvR2000) {
            s.ReadBS();
            s.ReadBS();
            s.ReadBD();
            s.ReadBD();
        }
        d.Point = s.Read2RD();
        // Passes over n points. Each coordinate has a length of its own, from 2 to 66 bits, so
        // they cannot be skipped by a fixed distance.
        auto points = [&](int n) {
            for (int k = 0; k < n; ++k)
                s.Read3BD();
        };
        // The tail depends on the object type that CreateDwgEntity passed in; types 25 and 26
        // share the default, two points and a value.
        switch (Type) {
        case 20: points(3), s.ReadRC(); break;
        case 21: points(3), s.ReadBD(), s.ReadBD(); break;
        case 22: points(3), s.ReadBD(); break;
        case 23: points(4); break;
        case 24: s.Read2RD(), points(4); break;
        default: points(2), s.ReadBD(); break;
        }
    }

    void ReadOwnHandles(TBitStream& s) override
    {
        // The style's handle precedes the block's and has to be taken off the stream first.
        ReadHandle(s); // the dimension style
        BlockHandle = ReadHandle(s);
    }

    int Type;
};

class TdwgVertex : public TdwgEntity {
public:
    TdwgVertex(TdwgReader& r, bool twoD) : TdwgEntity(r, new TVertex), TwoD(twoD) {}
    void ReadData(TBitStream& s) override
    {
        auto& v = *static_cast<TVertex*>(Entity);
        v.VertexFlags = s.ReadRC();
        v.Point = s.Read3BD();
        // The other vertex kinds end with the point; widths and bulge belong to 2D vertices alone.
        if (!TwoD)
            return;
        // A negative start width stands for both widths, and no end width is stored: -2 gives 2
        // and 2. After a width of 3 the end width follows as a value of its own.
        const double w = s.ReadBD();
        v.StartWidth = float(std::fabs(w));
        v.EndWidth = w >= 0 ? float(s.ReadBD()) : float(std::fabs(w));
        v.Bulge = float(s.ReadBD());
        s.ReadBD();
    }
    bool TwoD;
};

class TdwgPolyline : public TdwgEntity {
public:
    enum TKind { pk2D, pk3D, pkMesh };
    // The three polyline kinds share TDwgPolyline, whose AddEntity supplies the elevation to
    // vertices at height 0.
    TdwgPolyline(TdwgReader& r, TKind kind) : TdwgEntity(r, new TDwgPolyline), Kind(kind) {}
    TPolyline& Poly() const { return *static_cast<TPolyline*>(Entity); }

    void ReadData(TBitStream& s) override
    {
        TPolyline& p = Poly();
        // Set for every kind: the vertices are separate objects, found through the owned range
        // read in ReadOwnHandles.
        p.HasChildren = true;
        switch (Kind) {
        case pk2D: {
            p.Closed = (s.ReadBS() & 1) != 0;
            s.ReadBS();
            s.ReadBD();
            s.ReadBD();
            p.PenLine->Thickness = float(s.ReadBT(Version));
            // The elevation is parked in the pen line's Z, where TDwgPolyline::AddEntity looks for
            // it when the vertices arrive.
            p.PenLine->Point1 = ToPoint(0, 0, s.ReadBD());
            p.PenLine->ExtrusionDir = s.ReadBE(Version);
            break;
        }
        case pk3D:
            s.ReadRC();
            // For a 3D polyline the closed bit is in the second of the two bytes.
            p.Closed = (s.ReadRC() & 1) != 0;
            break;
        case pkMesh: {
            p.Closed = (s.ReadBS() & 1) != 0;
            s.ReadBS();
            p.MeshM = s.ReadBS();
            p.MeshN = s.ReadBS();
            // A non-zero value of the second pair replaces the mesh size read before: 4 by 4
            // followed by 10 and 0 gives 10 by 4. Zeros leave the first pair in force.
            if (const int m = s.ReadBS())
                p.MeshM = m;
            if (const int n = s.ReadBS())
                p.MeshN = n;
            break;
        }
        }
        // Comes last in the data of all three kinds. Earlier versions have no count;
        // ReadOwnedRange reads two handles for them instead.
        if (Version >= dvR2004)
            OwnedCount = s.ReadBL();
    }

    void ReadOwnHandles(TBitStream& s) override { ReadOwnedRange(s); }

    TKind Kind;
};

class TdwgCircle : public TdwgEntity {
public:
    // An arc is created as a TArc but read as a TCircle first, because its data begins with the
    // circle's fields and adds two angles.
    TdwgCircle(TdwgReader& r, bool arc) : TdwgEntity(r, arc ? new TArc : new TCircle), IsArc(arc) {}
    void ReadData(TBitStream& s) override
    {
        auto& c = *static_cast<TCircle*>(Entity);
        c.SetCenter(s.Read3BD());
        c.Radius = float(s.ReadBD());
        c.PenLine->Thickness = float(s.ReadBT(Version));
        c.PenLine->ExtrusionDir = s.ReadBE(Version);
        if (IsArc) {
            // This cast is valid only because IsArc is the same value that chose TArc in the
            // constructor.
            auto& a = static_cast<TArc&>(c);
            a.StartAngle = Degrees(s.ReadBD());
            a.EndAngle = Degrees(s.ReadBD());
        }
    }
    bool IsArc;
};

class TdwgLine : public TdwgEntity {
public:
    explicit TdwgLine(TdwgReader& r) : TdwgEntity(r, new TLine) {}
    void ReadData(TBitStream& s) override
    {
        auto& l = *static_cast<TLine*>(Entity);
        if (Version >= dvR2000) {
            // A set bit means that no Z is stored and both ends lie at height 0.
            const bool flat = s.ReadB() != 0;
            const double x1 = s.ReadRD();
            // Each end coordinate is coded against the start's, so the order is x1, x2, y1, y2 and
            // not point by point. The start is kept as a double for this; code 0 then repeats it
            // exactly, as for the X of a vertical line.
            const double x2 = s.ReadDD(x1);
            const double y1 = s.ReadRD();
            const double y2 = s.ReadDD(y1);
            double z1 = 0, z2 = 0;
            if (!flat) {
                z1 = s.ReadRD();
                z2 = s.ReadDD(z1);
            }
            l.Point1 = ToPoint(x1, y1, z1);
            l.Point2 = ToPoint(x2, y2, z2);
        } else {
            l.Point1 = s.Read3BD();
            l.Point2 = s.Read3BD();
        }
        l.Thickness = float(s.ReadBT(Version));
        l.ExtrusionDir = s.ReadBE(Version);
    }
};

class TdwgPoint : public TdwgEntity {
public:
    explicit TdwgPoint(TdwgReader& r) : TdwgEntity(r, new TPointEntity) {}
    void ReadData(TBitStream& s) override
    {
        auto& p = *static_cast<TPointEntity*>(Entity);
        p.Point1 = s.Read3BD();
        p.Thickness = float(s.ReadBT(Version));
        p.ExtrusionDir = s.ReadBE(Version);
        // One more value closes the data; it is not kept.
        s.ReadBD();
    }
};

class Tdwg3DFace : public TdwgEntity {
public:
    explicit Tdwg3DFace(TdwgReader& r) : TdwgEntity(r, new T3dFace) {}
    void ReadData(TBitStream& s) override
    {
        auto& f = *static_cast<T3dFace*>(Entity);
        // The corners are gathered as pointers, so that both layouts can fill the four named
        // points in a loop.
        TPoint* corners[4] = {&f.Point1, &f.Point2, &f.Point3, &f.Point4};
        if (Version >= dvR2000) {
            const bool noFlags = s.ReadB() != 0;
            // Concerns the first corner alone: its Z is then 0 and not stored. The later corners
            // still code their Z against the corner before.
            const bool flat = s.ReadB() != 0;
            double x = s.ReadRD();
            double y = s.ReadRD();
            double z = flat ? 0.0 : s.ReadRD();
            *corners[0] = ToPoint(x, y, z);
            for (int k = 1; k < 4; ++k) {
                // x, y and z carry over from corner to corner. A face with corners at X = 0, 5, 5,
                // 0 stores the third X as a bare two-bit code.
                x = s.ReadDD(x);
                y = s.ReadDD(y);
                z = s.ReadDD(z);
                *corners[k] = ToPoint(x, y, z);
            }
            // When the leading bit says there are no flags, nothing is stored and EdgeFlags keeps
            // its initial value.
            if (!noFlags)
                f.EdgeFlags = s.ReadBS();
        } else {
            for (TPoint* c : corners)
                *c = s.Read3BD();
            f.EdgeFlags = s.ReadBS();
        }
    }
};

class TdwgSolid : public TdwgEntity {
public:
    explicit TdwgSolid(TdwgReader& r) : TdwgEntity(r, new TSolid) {}
    void ReadData(TBitStream& s) override
    {
        auto& f = *static_cast<TSolid*>(Entity);
        // Thickness comes first here and the extrusion last, unlike in lines and points, where
        // they follow each other.
        f.Thickness = float(s.ReadBT(Version));
        s.ReadBD();
        // The corners are stored flat; Read2RD sets their Z to 0, and the value read before them
        // is not applied.
        for (TPoint* c : {&f.Point1, &f.Point2, &f.Point3, &f.Point4})
            *c = s.Read2RD();
        f.ExtrusionDir = s.ReadBE(Version);
    }
};

class TdwgEllipse : public TdwgEntity {
public:
    explicit TdwgEllipse(TdwgReader& r) : TdwgEntity(r, new TEllipse) {}
    void ReadData(TBitStream& s) override
    {
        auto& e = *static_cast<TEllipse*>(Entity);
        e.SetCenter(s.Read3BD());
        e.MajorAxis = s.Read3BD();
        // Always stored in full here, so Read3BD is used and not ReadBE, which would take a
        // leading bit for the default.
        e.PenLine->ExtrusionDir = s.Read3BD();
        e.Ratio = float(s.ReadBD());
        // Parameters beyond two turns change no point; kept within a float.
        e.StartAngle = Degrees(std::fmod(s.ReadBD(), 4 * PiD));
        // The modulus is two turns, not one: an end of 2 pi stays 360 degrees. Reduced by one turn
        // it would become 0 and a full ellipse from 0 to 360 would shrink to nothing.
        e.EndAngle = Degrees(std::fmod(s.ReadBD(), 4 * PiD));
    }
};

// The one-object polyline: its vertices, bulges and widths are three lists in its own data instead
// of owned vertex objects. The flags tell which of the optional fields and lists are present.
class TdwgLWPline : public TdwgEntity {
public:
    explicit TdwgLWPline(TdwgReader& r) : TdwgEntity(r, new TDwgPolyline) {}
    void ReadData(TBitStream& s) override
    {
        auto& p = *static_cast<TDwgPolyline*>(Entity);
        // The bits are tested in the order the fields are stored, not in numerical order: 4 width,
        // 8 elevation, 2 thickness, 1 extrusion, then 16 for the bulge count and 32 for the width
        // count. 512 closes the line.
        const int flags = s.ReadBS();
        p.Closed = (flags & 512) != 0;
        if (flags & 4) {
            p.ConstantWidth = float(s.ReadBD());
            // Tiny and negative widths become exactly 0.
            if (p.ConstantWidth < 1e-6f)
                p.ConstantWidth = 0;
        }
        const double elevation = (flags & 8) ? s.ReadBD() : 0.0;
        if (flags & 2)
            p.PenLine->Thickness = float(s.ReadBD());
        if (flags & 1)
            p.PenLine->ExtrusionDir = s.Read3BD();
        const int32_t points = s.ReadBL();
        const int32_t bulges = (flags & 16) ? s.ReadBL() : 0;
        const int32_t widths = (flags & 32) ? s.ReadBL() : 0;
        // The smallest size of a point depends on the version: from R2000 on two coordinates may
        // be two-bit codes, 4 bits together, before that they are two raw doubles, 128 bits. A
        // bulge takes at least 2 bits and a pair of widths 4. All three counts are checked before
        // memory is reserved for the points.
        CheckCount(s, points, Version >= dvR2000 ? 4 : 128);
        CheckCount(s, bulges, 2);
        CheckCount(s, widths, 4);
        // Vertices present before this read shift the indices, so the bulges and widths below are
        // applied from first on.
        const int first = p.VertexCount();
        p.VertexPoints.reserve(size_t(first) + size_t(points));
        double x = 0, y = 0;
        for (int32_t k = 0; k < points; ++k) {
            // The first point is raw because there is nothing to code it against; later ones build
            // on the doubles of the one before, without float rounding in between.
            if (Version >= dvR2000 && k > 0) {
                x = s.ReadDD(x);
                y = s.ReadDD(y);
            } else {
                x = s.ReadRD();
                y = s.ReadRD();
            }
            TPoint point = ToPoint(x, y, elevation);
            // The same rule as in TDwgPolyline::AddEntity, applied here because these vertices do
            // not pass through it.
            if (point.Z == 0)
                point.Z = p.PenLine->Point1.Z;
            p.AddVertex(point);
        }
        for (int32_t k = 0; k < bulges; ++k) {
            // Read even when there are more bulges than points: the surplus is dropped, but the
            // widths and handles behind it must still be found.
            const double b = s.ReadBD();
            if (k < points)
                p.EditVertexInfo(first + k).Bulge = float(b);
        }
        for (int32_t k = 0; k < widths; ++k) {
            const double w1 = s.ReadBD();
            const double w2 = s.ReadBD();
            // The pair goes to the vertex with the same position in the list; pairs beyond the
            // last vertex are consumed without effect.
            if (k < points) {
                TVertexData& v = p.EditVertexInfo(first + k);
                v.StartWidth = float(w1);
                v.EndWidth = float(w2);
            }
        }
    }
};

// ---- complex entities ----

class TdwgSpline : public TdwgEntity {
public:
    explicit TdwgSpline(TdwgReader& r) : TdwgEntity(r, new TSpline) {}
    void ReadData(TBitStream& s) override
    {
        auto& sp = *static_cast<TSpline*>(Entity);
        // Bit 2 announces the fit data and bit 1 the knots and control points. The counts of a
        // part that is absent stay 0, so its loop below does nothing.
        const int scenario = s.ReadBS();
        s.ReadBS();
        int32_t fits = 0, knots = 0, controls = 0;
        bool weighted = false;
        if (scenario & 2) {
            s.ReadBD();
            sp.StartTangent = s.Read3BD();
            sp.EndTangent = s.Read3BD();
            fits = s.ReadBL();
        }
        if (scenario & 1) {
            s.Skip(1);
            sp.Closed = s.ReadB() != 0;
            s.Skip(1);
            s.ReadBD();
            s.ReadBD();
            knots = s.ReadBL();
            controls = s.ReadBL();
            weighted = s.ReadB() != 0;
        }
        // A knot takes at least the 2 bits of its code and a point three times that. Each count is
        // checked alone against the same rest; if they are too large together, the reads
        // themselves fail.
        CheckCount(s, knots, 2);
        CheckCount(s, controls, 6);
        CheckCount(s, fits, 6);
        for (int32_t k = 0; k < knots; ++k)
            sp.Knots.push_back(float(s.ReadBD()));
        for (int32_t k = 0; k < controls; ++k) {
            sp.ControlPoints.push_back(s.Read3BD());
            // A weight follows each control point when the flag is set. It is not kept, but left
            // unread it would be taken for the next point's X.
            if (weighted)
                s.ReadBD();
        }
        for (int32_t k = 0; k < fits; ++k)
            sp.FitPoints.push_back(s.Read3BD());
        // Fit points alone give the curve through them; control points (with
        // or without fit points) give the B-spline over the knots.
        sp.FitMode = controls == 0;
    }
};

class TdwgLeader : public TdwgEntity {
public:
    explicit TdwgLeader(TdwgReader& r) : TdwgEntity(r, new TLeader) {}
    TLeader& Leader() const { return *static_cast<TLeader*>(Entity); }

    void ReadData(TBitStream& s) override
    {
        TLeader& l = Leader();
        // The order of the fields matters even for those thrown away, since most have no fixed
        // length. There are no version branches here; CreateDwgEntity makes leaders only from
        // R2000 on.
        s.Skip(1);
        s.ReadBS();
        s.ReadBS();
        const int32_t points = s.ReadBL();
        CheckCount(s, points, 6);
        for (int32_t k = 0; k < points; ++k) {
            const TPoint p = s.Read3BD();
            // Each point is kept twice: as a control point and as a vertex of the line.
            l.ControlPoints.push_back(p);
            l.AddVertex(p);
        }
        s.Read3BD();
        l.PenLine->ExtrusionDir = s.Read3BD();
        const TPoint dir = s.Read3BD();
        // The arrow's angle is that of the direction vector, in degrees: (0, 1) gives 90 and (-1,
        // 0) gives 180. atan2 also accepts a zero X, which a division would not.
        l.Arrow->SetRotation(float(std::atan2(double(dir.Y), double(dir.X)) * 57.295779513082320877));
        s.Read3BD();
        s.Read3BD();
        s.ReadBD();
        s.ReadBD();
        s.Skip(1);
        l.HasArrow = s.ReadB() != 0;
        s.ReadBS();
        s.Skip(2);
    }

    void ReadExtendedData(TBitStream& s, uint64_t end) override
    {
        // The extended data holds pairs, a short that names a setting and then its value. The last
        // short is remembered until the next one: 70 with 41 followed by 40 with 2.5 sets the
        // arrow size to 2.5, while 40 in front of the value sets DimScale. The starting -1 matches
        // neither, so a real without a short before it is ignored.
        int last = -1;
        WalkXData(s, end, [&](const TDwgXDataItem& item) {
            if (item.Code == 70) {
                last = item.Short;
            } else if (item.Code == 40) {
                if (last == 40)
                    Leader().DimScale = float(item.Real);
                else if (last == 41)
                    Leader().ArrowSize = float(item.Real);
            } else if (item.Code == 5) {
                ArrowBlockHandle = item.Handle;
            }
            // True is returned for every item, whether used or not.
            return true;
        });
    }

    void ResolveReferences() override
    {
        ResolveEntityRefs();
        TLeader& l = Leader();
        // Decided here, after the extended data had its chance to set a size: 0 means that none
        // came, and the drawing's default is used.
        if (l.ArrowSize == 0)
            l.ArrowSize = Reader.DefaultArrowSize;
        if (ArrowBlockHandle != 0)
            if (auto* block = dynamic_cast<TBlock*>(Reader.GetObject(ArrowBlockHandle)))
                l.Arrow->Block = block;
    }

    uint32_t ArrowBlockHandle = 0;
};

class TdwgViewport : public TdwgEntity {
public:
    explicit TdwgViewport(TdwgReader& r) : TdwgEntity(r, new TViewport) {}
    TViewport& View() const { return *static_cast<TViewport*>(Entity); }

    void ReadData(TBitStream& s) override
    {
        TViewport& v = View();
        v.Center = s.Read3BD();
        v.Width = float(s.ReadBD());
        v.Height = float(s.ReadBD());
        // Up to R14 the data ends here; the view itself then comes from the extended data, in
        // ReadExtendedData.
        if (Version < dvR2000)
            return;
        v.ViewTarget = s.Read3BD();
        v.ViewDirection = s.Read3BD();
        v.Twist = Degrees(s.ReadBD());
        v.ViewHeight = float(s.ReadBD());
        s.ReadBD();
        v.FrontClip = float(s.ReadBD());
        v.BackClip = float(s.ReadBD());
        s.ReadBD();
        // Stored flat and as raw doubles, so Z is 0 and only X and Y are taken over.
        const TPoint centre = s.Read2RD();
        v.ViewCenterX = centre.X;
        v.ViewCenterY = centre.Y;
        s.Read2RD();
        s.Read2RD();
        s.Read2RD();
        s.ReadBS();
        // The handles of the frozen layers follow much later, in ReadOwnHandles, which needs this
        // count and checks it there.
        FrozenCount = s.ReadBL();
        v.StatusFlags = s.ReadBL();
        s.ReadTV();
        s.ReadRC();
        s.Skip(2);
        for (int k = 0; k < 3; ++k)
            s.Read3BD();
        s.ReadBD();
        s.ReadBS();
        if (Version >= dvR2004)
            s.ReadBS(); // the shade plot mode
    }

    void ReadOwnHandles(TBitStream& s) override
    {
        // Earlier versions hold a single handle here, with neither frozen layers nor a clip
        // entity.
        if (Version < dvR2000) {
            HeaderHandle = ReadHandle(s);
            return;
        }
        CheckCount(s, FrozenCount, 8);
        for (int32_t k = 0; k < FrozenCount; ++k)
            View().FrozenLayers.push_back(ReadHandle(s));
        View().ClipHandle = ReadHandle(s);
        // Three more handles close the list; they are read and dropped.
        for (int k = 0; k < 3; ++k)
            ReadHandle(s);
    }

    void ReadExtendedData(TBitStream& s, uint64_t end) override
    {
        TViewport& v = View();
        // The items have no names, so their meaning follows from their order among those of the
        // same code. The counters start anew with each call.
        int points = 0, reals = 0;
        WalkXData(s, end, [&](const TDwgXDataItem& item) {
            switch (item.Code) {
            case 10: {
                const TPoint p = ToPoint(item.Point[0], item.Point[1], item.Point[2]);
                // The first point is the target, the second the direction; further points are
                // counted but not used.
                if (points == 0)
                    v.ViewTarget = p;
                else if (points == 1)
                    v.ViewDirection = p;
                ++points;
                break;
            }
            case 40:
                // The counter is raised before the test, so the first real is case 1. Twist and
                // height replace what was there, while the centre values are added to it.
                switch (++reals) {
                case 1: v.Twist = Degrees(item.Real); break;
                case 2: v.ViewHeight = float(item.Real); break;
                case 3: v.ViewCenterX += float(item.Real); break;
                case 4: v.ViewCenterY += float(item.Real); break;
                default: break;
                }
                break;
            case 3: v.FrozenLayers.push_back(item.Handle); break;
            case 5: Handle = item.Handle; break;
            default: break;
            }
            return true;
        });
    }

    void ResolveReferences() override
    {
        // The handle is resolved only now and passed on as an object; 0 means that there is no
        // clip entity.
        if (View().ClipHandle != 0)
            View().SetClipEntity(Reader.GetObject(uint32_t(View().ClipHandle)));
        // The result is not used: the call is made for what it does in the Reader.
        if (HeaderHandle != 0)
            Reader.GetObject(HeaderHandle);
        ResolveEntityRefs();
    }

    int32_t FrozenCount = 0;
    uint32_t HeaderHandle = 0;
};


class TdwgHatch : public TdwgEntity {
public:
    explicit TdwgHatch(TdwgReader& r) : TdwgEntity(r, new THatch) {}
    void ReadData(TBitStream& s) override
    {
        auto& h = *static_cast<THatch*>(Entity);
        // This block stands in front of the fields common to all versions and must be passed value
        // by value, since its colours and names vary in length.
        if (Version >= dvR2004) {
            // The gradient: nothing of it is drawn.
            s.ReadBL();
            s.ReadBL();
            s.ReadBD();
            s.ReadBD();
            s.ReadBL();
            s.ReadBD();
            const int32_t colours = s.ReadBL();
            CheckCount(s, colours, 4);
            for (int32_t k = 0; k < colours; ++k) {
                s.ReadBD();
                SkipColorValue(s);
            }
            s.ReadTV();
        }
        const double elevation = s.ReadBD();
        h.Point1 = ToPoint(0, 0, elevation);
        // The elevation is kept both as the entity's point and in a field of its own; X and Y are
        // 0.
        h.ElevationPoint = h.Point1;
        h.HatchExtrusion = s.Read3BD();
        h.ExtrusionDir = h.HatchExtrusion;
        h.PatternName = s.ReadTV();
        h.SolidFill = s.ReadB() != 0;
        s.Skip(1); // associative
        const int32_t paths = s.ReadBL();
        // A negative number of paths fails here, before PathCount takes it.
        CheckCount(s, paths, 34);
        h.PathCount = paths;
        // Shared by all paths: ReadPath sets it when any one of them has flag 4 and never clears
        // it, because the value it announces is stored once, behind the pattern.
        bool pixelSize = false;
        for (int32_t p = 0; p < paths; ++p)
            ReadPath(s, h, pixelSize);
        s.ReadBS(); // the hatch style
        s.ReadBS(); // the pattern type
        // A solid fill has no pattern block at all, so the next value would be the pixel size or
        // the seeds.
        if (!h.SolidFill) {
            s.ReadBD(); // the angle and scale the lines below already carry
            s.ReadBD();
            s.Skip(1);
            const int32_t lines = s.ReadBS();
            // The smallest line takes 12 bits: 2 for the angle, 4 for the base, 4 for the offset
            // and 2 for the dash count.
            CheckCount(s, lines, 12);
            h.PatternLineCount = lines;
            for (int32_t k = 0; k < lines; ++k) {
                THatchPatternLine& line = h.PatternLines.emplace_back();
                line.PatternAngle = Degrees(s.ReadBD());
                const TPoint base = s.Read2BD();
                const TPoint offset = s.Read2BD();
                line.LineBaseX = base.X;
                line.LineBaseY = base.Y;
                line.LineOffsetX = offset.X;
                line.LineOffsetY = offset.Y;
                line.DashCount = s.ReadBS();
                // Rejects a negative count too, so that HasDashes below only has to tell zero from
                // more.
                CheckCount(s, line.DashCount, 2);
                line.HasDashes = line.DashCount > 0;
                if (line.HasDashes) {
                    // Made only for lines with dashes; for a continuous line LineDashes stays
                    // empty, and HasDashes should be asked before it is used.
                    line.LineDashes = std::make_unique<TLines>();
                    for (int d = 0; d < line.DashCount; ++d) {
                        const float v = float(s.ReadBD());
                        // Each length goes both to the tick object and to the plain list, so the
                        // two stay equally long and in the same order.
                        line.LineDashes->AddTick(v);
                        line.DashLengths.push_back(v);
                    }
                }
            }
        }
        if (pixelSize)
            s.ReadBD();
        const int32_t seeds = s.ReadBL();
        CheckCount(s, seeds, 128);
        // Each seed is two raw doubles, 128 bits, so here a fixed skip works: 3 seeds are 384
        // bits.
        s.Skip(128 * uint64_t(seeds));
    }

private:
    static void ReadPath(TBitStream& s, THatch& h, bool& pixelSize)
    {
        // The path is added even if it turns out to have no edges, so Paths grows by one with each
        // call.
        std::vector<THatchEdge>& path = h.Paths.emplace_back();
        const int32_t flags = s.ReadBL();
        if (flags & 4)
            pixelSize = true;
        const bool outermost = (flags & 16) != 0;
        // Adds an edge with its first point and returns a reference to it. The reference holds
        // only until the next edge is added, since the vector may then move its contents; the
        // cases below finish with an edge before that.
        auto edge = [&](uint8_t kind, const TPoint& at) -> THatchEdge& {
            THatchEdge& e = path.emplace_back();
            e.Kind = kind;
            e.X = at.X;
            e.Y = at.Y;
            e.OutermostPath = outermost;
            return e;
        };
        // Flag 2 means a polyline: each vertex becomes a line edge, with a bulge if the path has
        // any. Otherwise the path is a list of edges, each led by a type byte.
        if (flags & 2) {
            const bool bulges = s.ReadB() != 0;
            s.Skip(1); // closed
            const int32_t vertices = s.ReadBL();
            CheckCount(s, vertices, 128);
            for (int32_t k = 0; k < vertices; ++k) {
                THatchEdge& e = edge(THatchEdge::ekLine, s.Read2RD());
                if (bulges)
                    e.EdgeBulge = float(s.ReadBD());
            }
        } else {
            const int32_t edges = s.ReadBL();
            // 8 bits are the type byte, the least an edge can take.
            CheckCount(s, edges, 8);
            for (int32_t k = 0; k < edges; ++k) {
                switch (s.ReadRC()) {
                case 1:
                    edge(THatchEdge::ekLine, s.Read2RD());
                    s.Read2RD(); // the end: the next edge starts there
                    break;
                case 2: {
                    THatchEdge& e = edge(THatchEdge::ekArc, s.Read2RD());
                    // Centre, radius, the two angles and the direction, in this order; the angles
                    // are kept in degrees.
                    e.RadiusOrRatio = float(s.ReadBD());
                    e.EdgeStart = Degrees(s.ReadBD());
                    e.EdgeEnd = Degrees(s.ReadBD());
                    e.CounterClockwise = s.ReadB() != 0;
                    break;
                }
                case 3: {
                    THatchEdge& e = edge(THatchEdge::ekEllipse, s.Read2RD());
                    // The axis end point goes to X2 and Y2, and RadiusOrRatio holds the ratio here
                    // instead of a radius.
                    const TPoint axis = s.Read2RD();
                    e.X2 = axis.X;
                    e.Y2 = axis.Y;
                    e.RadiusOrRatio = float(s.ReadBD());
                    e.EdgeStart = Degrees(s.ReadBD());
                    e.EdgeEnd = Degrees(s.ReadBD());
                    e.CounterClockwise = s.ReadB() != 0;
                    break;
                }
                case 4: {
                    s.ReadBL(); // the degree
                    const bool rational = s.ReadB() != 0;
                    s.Skip(1); // periodic
                    const int32_t knots = s.ReadBL();
                    const int32_t controls = s.ReadBL();
                    // Both counts come before both lists. A knot takes at least 2 bits, while a
                    // control point is two raw doubles and always takes 128.
                    CheckCount(s, knots, 2);
                    CheckCount(s, controls, 128);
                    // A spline edge has no start point of its own: X and Y are 0 and the geometry
                    // is in EdgeSpline.
                    THatchEdge& e = edge(THatchEdge::ekSpline, TPoint{});
                    e.EdgeSpline = std::make_unique<TSpline>();
                    for (int32_t j = 0; j < knots; ++j)
                        e.EdgeSpline->Knots.push_back(float(s.ReadBD()));
                    for (int32_t j = 0; j < controls; ++j) {
                        e.EdgeSpline->ControlPoints.push_back(s.Read2RD());
                        // The weight behind each point is passed over, so that the next point
                        // starts at the right bit.
                        if (rational)
                            s.ReadBD();
                    }
                    break;
                }
                default: break;
                }
            }
        }
        const int32_t sources = s.ReadBL();
        // The count of source objects closes the path. It is checked but not kept, and no handles
        // are read for it here.
        CheckCount(s, sources, 0);
    }
};

class TdwgImageEnt : public TdwgEntity {
public:
    explicit TdwgImageEnt(TdwgReader& r) : TdwgEntity(r, new TImageEnt) {}
    void ReadData(TBitStream& s) override
    {
        auto& im = *static_cast<TImageEnt*>(Entity);
        s.ReadBL();
        im.Point1 = s.Read3BD();
        im.Point2 = s.Read3BD();
        im.Point3 = s.Read3BD();
        im.Point4 = s.Read2RD();
        s.ReadBS();
        s.Skip(25);
        const int clipType = s.ReadBS();
        // The clip outline is not kept: where the head tells where the
        // handles start, it is not walked either.
        if (HandleStreamStart > s.Cursor)
            return;
        // Type 1 is a rectangle given by two corners; any other type stores a count and that many
        // points. They are walked only to bring the cursor to the handles.
        if (clipType == 1) {
            s.Read2RD();
            s.Read2RD();
        } else {
            const int32_t n = s.ReadBL();
            CheckCount(s, n, 128);
            for (int32_t k = 0; k < n; ++k)
                s.Read2RD();
        }
    }
    void ReadOwnHandles(TBitStream& s) override
    {
        // Only the number is kept; this class does not resolve it to an object.
        static_cast<TImageEnt*>(Entity)->ImageDefHandle = ReadHandle(s);
    }
};

} // namespace

std::unique_ptr<TdwgObject> CreateDwgEntity(TdwgReader& r, int type)
{
    // Maps the object type of the file to its reader. Null means that no graphic reader exists for
    // the type, so the caller must test the result. Types that differ only in a detail share a
    // class and pass it as an argument.
    switch (type) {
    case 1: return std::make_unique<TdwgText>(r, TdwgText::tkText);
    case 2: return std::make_unique<TdwgText>(r, TdwgText::tkAttrib);
    case 3: return std::make_unique<TdwgText>(r, TdwgText::tkAttdef);
    case 7: return std::make_unique<TdwgInsert>(r, false);
    case 8: return std::make_unique<TdwgInsert>(r, true);
    case 10: return std::make_unique<TdwgVertex>(r, true);
    // These three vertex types consist of flags and a point, without the widths and bulge of type
    // 10.
    case 11:
    case 12:
    case 13: return std::make_unique<TdwgVertex>(r, false);
    case 15: return std::make_unique<TdwgPolyline>(r, TdwgPolyline::pk2D);
    case 16: return std::make_unique<TdwgPolyline>(r, TdwgPolyline::pk3D);
    case 17: return std::make_unique<TdwgCircle>(r, true);
    case 18: return std::make_unique<TdwgCircle>(r, false);
    case 19: return std::make_unique<TdwgLine>(r);
    // The type is passed on because TdwgDimension::ReadData needs it to know how the data ends.
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return std::make_unique<TdwgDimension>(r, type);
    case 27: return std::make_unique<TdwgPoint>(r);
    case 28: return std::make_unique<Tdwg3DFace>(r);
    case 30: return std::make_unique<TdwgPolyline>(r, TdwgPolyline::pkMesh);
    // Both types have the same fields and become a TSolid.
    case 31:
    case 32: return std::make_unique<TdwgSolid>(r);
    case 34: return std::make_unique<TdwgViewport>(r);
    case 35: return std::make_unique<TdwgEllipse>(r);
    case 36: return std::make_unique<TdwgSpline>(r);
    case 44: return std::make_unique<TdwgMText>(r);
    case 45:
        // TdwgLeader::ReadData knows the later layout only, so earlier leaders get no reader.
        if (r.VersionIndex < dvR2000)
            return nullptr;
        return std::make_unique<TdwgLeader>(r);
    case 54: return std::make_unique<TdwgImageEnt>(r);
    case 77: return std::make_unique<TdwgLWPline>(r);
    case 78: return std::make_unique<TdwgHatch>(r);
    default: return nullptr;
    }
}

} // namespace orvane::cad
