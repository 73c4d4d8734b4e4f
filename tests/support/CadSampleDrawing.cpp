/*
 * Turns one in-memory CadSample into three encodings of the same drawing: DXF text, an R11/R12 DWG
 * and a later DWG. The two sample functions supply the content, the random one borrowing the
 * tables and block of the standard one. Each CadSampleAs function then writes line types, layers,
 * block and entities in that order, leaving each entity to a helper for its format that switches
 * on the kind. A sample refers to layers and line types by index; these become names in DXF, stay
 * indices in R12 and turn into handles in later DWG. Angles are degrees in the sample and in DXF,
 * radians in both DWG forms.
 */
#include "tests/support/CadSampleDrawing.h"

#include "tests/support/Dwg12FileWriter.h"
#include "tests/support/DwgFileWriter.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace orvane::test {

namespace {

constexpr double PiD = 3.14159265358979323846;

double Rad(double degrees)
{
    return degrees * PiD / 180;
}

class DxfText {
public:
    void Pair(int code, const std::string& value)
    {
        Out += std::to_string(code);
        Out += '\n';
        Out += value;
        Out += '\n';
    }
    void Real(int code, double v)
    {
        char buf[40];
        // Seventeen significant digits bring every finite double back unchanged; 0.1 becomes
        // 0.10000000000000001. The longest such text has 24 characters, well within the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        Pair(code, buf);
    }
    void Int(int code, int v) { Pair(code, std::to_string(v)); }
    std::string Out;
};

void DxfEntity(DxfText& t, const CadSample& s, const CadSample::Entity& e)
{
    // Indexed by Type, so the order must follow CadSample::Kind. A new kind needs its name here as
    // well as a case below.
    static const char* names[] = {"LINE", "CIRCLE", "ARC", "POINT", "POLYLINE", "INSERT"};
    t.Pair(0, names[e.Type]);
    t.Pair(8, s.Layers[size_t(e.Layer)].Name);
    // Colour 256 means "as the layer". The group is then left out, which a reader takes to mean
    // the same.
    if (e.Color != 256)
        t.Int(62, e.Color);
    switch (e.Type) {
    case CadSample::Line:
        t.Real(10, e.X1), t.Real(20, e.Y1), t.Real(30, e.Z1);
        t.Real(11, e.X2), t.Real(21, e.Y2), t.Real(31, e.Z2);
        break;
    case CadSample::Circle:
    case CadSample::Arc:
        t.Real(10, e.X1), t.Real(20, e.Y1), t.Real(30, 0);
        t.Real(40, e.Radius);
        if (e.Type == CadSample::Arc)
            t.Real(50, e.Start), t.Real(51, e.End);
        break;
    case CadSample::Point:
        t.Real(10, e.X1), t.Real(20, e.Y1), t.Real(30, e.Z1);
        break;
    case CadSample::Polyline:
        // Group 66 announces that vertices follow. They are entities of their own, ended by
        // SEQEND, so a polyline of four vertices becomes six entities. The point written here is
        // only a placeholder; the real coordinates are in the vertices.
        t.Int(66, 1);
        t.Int(70, e.Closed ? 1 : 0);
        t.Real(10, 0), t.Real(20, 0), t.Real(30, 0);
        for (const auto& [x, y] : e.Vertices) {
            t.Pair(0, "VERTEX");
            t.Pair(8, s.Layers[size_t(e.Layer)].Name);
            t.Real(10, x), t.Real(20, y), t.Real(30, 0);
        }
        t.Pair(0, "SEQEND");
        break;
    case CadSample::Insert:
        t.Pair(2, s.BlockName);
        t.Real(10, e.X1), t.Real(20, e.Y1), t.Real(30, 0);
        // One scale serves all three axes, as it does in both DWG forms.
        t.Real(41, e.Scale), t.Real(42, e.Scale), t.Real(43, e.Scale);
        t.Real(50, e.Rotation);
        break;
    }
}

// ---- R11/R12 ----

std::string Dwg12Entity(const CadSample::Entity& e, int blockIndex)
{
    Dwg12Bytes b;
    int flags = 0;
    // The colour byte goes into the buffer before any geometry, and flag 0x01 tells the reader it
    // is there. Setting one without the other would shift every field after it.
    if (e.Color != 256) {
        flags |= 0x01;
        b.Byte(e.Color);
    }
    int options = 0;
    int type = 0;
    switch (e.Type) {
    case CadSample::Line:
        type = 1;
        b.Point(e.X1, e.Y1, e.Z1).Point(e.X2, e.Y2, e.Z2);
        break;
    case CadSample::Circle:
        type = 3;
        b.Point(e.X1, e.Y1).Double(e.Radius);
        break;
    case CadSample::Arc:
        type = 8;
        b.Point(e.X1, e.Y1).Double(e.Radius).Double(Rad(e.Start)).Double(Rad(e.End));
        break;
    case CadSample::Point:
        type = 2;
        b.Point(e.X1, e.Y1, e.Z1);
        break;
    case CadSample::Polyline: {
        // Returns several records instead of one: a header, a record for each vertex and a closing
        // one, so the standard square gives 1 + 4 + 1 = 6. The header's option 0x01 announces the
        // closed flag byte. Vertex records carry no colour, hence their zero flags.
        std::string out = Dwg12FileWriter::Record(19, flags, e.Layer, 0x01, b.Byte(e.Closed ? 1 : 0).Bytes());
        for (const auto& [x, y] : e.Vertices)
            out += Dwg12FileWriter::Record(20, 0, e.Layer, 0, Dwg12Bytes().Point(x, y).Bytes());
        return out + Dwg12FileWriter::Record(17, 0, e.Layer, 0, "");
    }
    case CadSample::Insert:
        type = 14;
        // Each bit announces one optional field after the insertion point, in the order X scale, Y
        // scale, rotation, Z scale. The rotation thus stands between the scales, and the writes
        // below must keep that order.
        options = 0x01 | 0x02 | 0x04 | 0x08;
        b.Word(blockIndex).Point(e.X1, e.Y1).Double(e.Scale).Double(e.Scale).Double(Rad(e.Rotation)).Double(e.Scale);
        break;
    }
    return Dwg12FileWriter::Record(type, flags, e.Layer, options, b.Bytes());
}

// ---- R13 to R2004 ----

constexpr uint32_t LineTypeBase = 0x08, LayerBase = 0x10, BlockHandle = 0x30, BlockEntityBase = 0x40;
// The handle ranges are fixed and must not meet: line types from 0x08 (room for 8), layers from
// 0x10 (room for 32), the block header at 0x30, its entities from 0x40 (room for 192) and the
// drawing's entities from here on. A polyline takes one handle for itself and one for each vertex.
constexpr uint32_t EntityBase = 0x100;

// Writes E (and, for a polyline, its vertices) from handle H on; gives the
// next free handle.
uint32_t DwgEntity(DwgFileWriter& w, const CadSample::Entity& e, uint32_t h, bool inBlock)
{
    const int v = w.Version;
    DwgEntityHead head;
    head.Layer = LayerBase + uint32_t(e.Layer);
    head.Color = e.Color;
    // A block's entity names its owner, the block header, explicitly. Other entities keep the
    // head's default mode.
    if (inBlock) {
        head.Mode = 0;
        head.Owner = BlockHandle;
    }
    // Zero thickness and an extrusion along Z. Both calls get the version because their encoding
    // depends on it.
    auto thicknessAndExtrusion = [v](DwgBitWriter& b) {
        b.BT(0, v);
        b.BE(0, 0, 1, v);
    };
    switch (e.Type) {
    case CadSample::Line:
        w.AddObject(h, w.Line(h, head, e.X1, e.Y1, e.Z1, e.X2, e.Y2, e.Z2));
        return h + 1;
    case CadSample::Circle:
    case CadSample::Arc:
        // Circle and arc share their layout up to the extrusion; an arc adds its two angles, so
        // these have to come last.
        w.AddObject(h, w.BuildEntity(e.Type == CadSample::Arc ? 17 : 18, h, head, [&](DwgBitWriter& b) {
            b.BD3(e.X1, e.Y1, 0);
            b.BD(e.Radius);
            thicknessAndExtrusion(b);
            if (e.Type == CadSample::Arc) {
                b.BD(Rad(e.Start));
                b.BD(Rad(e.End));
            }
        }));
        return h + 1;
    case CadSample::Point:
        w.AddObject(h, w.BuildEntity(27, h, head, [&](DwgBitWriter& b) {
            b.BD3(e.X1, e.Y1, e.Z1);
            thicknessAndExtrusion(b);
            b.BD(0);
        }));
        return h + 1;
    case CadSample::Polyline: {
        // The vertices take the handles right after the polyline's own. With h = 0x105 and four
        // vertices, first is 0x106, last is 0x109 and the next free handle is 0x10A. At least one
        // vertex is needed for first and last to name real objects.
        const uint32_t first = h + 1;
        const uint32_t last = h + uint32_t(e.Vertices.size());
        w.AddObject(h, w.BuildEntity(
                           15, h, head,
                           [&](DwgBitWriter& b) {
                               b.BS(e.Closed ? 1 : 0);
                               b.BS(0);
                               b.BD(0);
                               b.BD(0);
                               b.BT(0, v);
                               b.BD(0);
                               b.BE(0, 0, 1, v);
                               // The count belongs with the handle list below: from version 3 on
                               // every vertex is named, so the reader must know how many to
                               // expect. Earlier versions name just the first and last.
                               if (v >= 3)
                                   b.BL(int32_t(e.Vertices.size()));
                           },
                           [&](DwgBitWriter& b) {
                               if (v >= 3) {
                                   for (uint32_t k = first; k <= last; ++k)
                                       b.H(4, k);
                               } else {
                                   b.H(4, first);
                                   b.H(4, last);
                               }
                           }));
        // Vertices lie on the polyline's layer and name the polyline as their owner, whether or
        // not it is itself in a block.
        DwgEntityHead vertexHead;
        vertexHead.Layer = head.Layer;
        vertexHead.Mode = 0;
        vertexHead.Owner = h;
        // Must hand out the same handles, in the same order, as the polyline has just listed.
        uint32_t k = first;
        for (const auto& vertex : e.Vertices) {
            w.AddObject(k, w.BuildEntity(10, k, vertexHead, [&](DwgBitWriter& b) {
                b.RC(0);
                b.BD3(vertex.first, vertex.second, 0);
                b.BD(0);
                b.BD(0);
                b.BD(0);
                b.BD(0);
            }));
            ++k;
        }
        return last + 1;
    }
    case CadSample::Insert:
        w.AddObject(h, w.BuildEntity(
                           7, h, head,
                           [&](DwgBitWriter& b) {
                               b.BD3(e.X1, e.Y1, 0);
                               // From version 2 on, the two-bit code 2 says that one scale holds
                               // for all axes, so a single value follows. Earlier versions write
                               // all three.
                               if (v >= 2) {
                                   b.BB(2);
                                   b.RD(e.Scale);
                               } else {
                                   b.BD3(e.Scale, e.Scale, e.Scale);
                               }
                               b.BD(Rad(e.Rotation));
                               // The extrusion is written here as three plain numbers, not in the
                               // short form used for the other kinds. The zero bit after it says
                               // that no attributes follow.
                               b.BD3(0, 0, 1);
                               b.B(0);
                           },
                           [](DwgBitWriter& b) { b.H(5, BlockHandle); }));
        return h + 1;
    }
    // Reached only by a kind with no case above: nothing is written, but a handle is still used
    // up.
    return h + 1;
}

} // namespace

namespace {

CadSample::Entity MakeEntity(CadSample::Kind kind, int layer = 0, int color = 256)
{
    CadSample::Entity e;
    e.Type = kind;
    e.Layer = layer;
    e.Color = color;
    return e;
}

} // namespace

CadSample StandardCadSample()
{
    CadSample s;
    // A positive number is a drawn dash and a negative one a gap. Layers refer to this list by
    // position, so in the next line "Doors" has colour 5 and line type 1, DASHED.
    s.LineTypes = {{"CONTINUOUS", {}}, {"DASHED", {0.5, -0.25}}};
    s.Layers = {{"0", 7, 0}, {"Walls", 3, 0}, {"Doors", 5, 1}};
    using E = CadSample::Entity;
    // The block holds a line from the origin to (1, 0) and a small circle, in its own coordinates.
    E bl = MakeEntity(CadSample::Line);
    bl.X2 = 1;
    E bc = MakeEntity(CadSample::Circle);
    bc.X1 = 0.5, bc.Y1 = 0.5, bc.Radius = 0.1;
    s.BlockEntities = {bl, bc};

    E line = MakeEntity(CadSample::Line, 1);
    line.X1 = 1, line.Y1 = 2, line.X2 = 40.25, line.Y2 = -3.5;
    // Has different Z values at its ends and a colour of its own, so it shows whether a reader
    // keeps both.
    E line3d = MakeEntity(CadSample::Line, 2, 1);
    line3d.X1 = -5, line3d.Y1 = 0, line3d.Z1 = 2, line3d.X2 = 5, line3d.Y2 = 7, line3d.Z2 = -1.5;
    E circle = MakeEntity(CadSample::Circle, 1, 4);
    circle.X1 = 10, circle.Y1 = 10, circle.Radius = 2.5;
    E arc = MakeEntity(CadSample::Arc, 2);
    arc.X1 = -3, arc.Y1 = 4, arc.Radius = 6, arc.Start = 30, arc.End = 200;
    E point = MakeEntity(CadSample::Point, 0, 2);
    point.X1 = 7, point.Y1 = 8, point.Z1 = 9;
    E poly = MakeEntity(CadSample::Polyline, 1);
    poly.Vertices = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    poly.Closed = true;
    // Scaled by 2, turned by 90 degrees and moved to (20, 30), the end (1, 0) of the block's line
    // lands at (20, 32).
    E insert = MakeEntity(CadSample::Insert, 2, 6);
    insert.X1 = 20, insert.Y1 = 30, insert.Scale = 2, insert.Rotation = 90;
    s.Entities = {line, line3d, circle, arc, point, poly, insert};
    return s;
}

CadSample RandomCadSample(int count, uint32_t seed)
{
    // Keeps the standard tables and block, which the layer numbers and inserts below rely on.
    CadSample s = StandardCadSample();
    s.Entities.clear();
    // One generator feeds all the draws, and the kinds draw different amounts, so an added or
    // removed draw changes everything after it. The same seed gives the same sample with one
    // standard library; the distributions may differ in another.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> kind(0, 5), colour(1, 255);
    for (int i = 0; i < count; ++i) {
        CadSample::Entity e;
        // Cycles through the three standard layers, and so must not go past the end of that list.
        e.Layer = i % 3;
        e.X1 = coordinate(random);
        e.Y1 = coordinate(random);
        switch (kind(random)) {
        case 0:
            e.Type = CadSample::Line;
            e.X2 = coordinate(random);
            e.Y2 = coordinate(random);
            break;
        case 1:
            e.Type = CadSample::Circle;
            // Circles alone draw a colour, from 1 to 255, which leaves out the special value 256.
            e.Color = colour(random);
            e.Radius = 5;
            break;
        case 2:
            e.Type = CadSample::Arc;
            e.Radius = 7;
            e.Start = 30;
            e.End = 200;
            break;
        case 3: e.Type = CadSample::Point; break;
        case 4:
            e.Type = CadSample::Polyline;
            e.Closed = true;
            // From (10, 20) this gives (10, 20), (13, 23), (16, 20) and (19, 23), a zigzag that is
            // then closed.
            for (int v = 0; v < 4; ++v)
                e.Vertices.push_back({e.X1 + v * 3, e.Y1 + (v % 2) * 3});
            break;
        default:
            e.Type = CadSample::Insert;
            e.Scale = 2;
            e.Rotation = 90;
            break;
        }
        s.Entities.push_back(e);
    }
    return s;
}

std::string CadSampleAsDxf(const CadSample& s)
{
    DxfText t;
    t.Pair(0, "SECTION");
    t.Pair(2, "TABLES");
    t.Pair(0, "TABLE");
    t.Pair(2, "LTYPE");
    for (const auto& lt : s.LineTypes) {
        t.Pair(0, "LTYPE");
        t.Pair(2, lt.Name);
        t.Int(70, 0);
        t.Pair(3, "");
        t.Int(72, 65);
        t.Int(73, int(lt.Dashes.size()));
        // The pattern length counts gaps as well as dashes, hence the absolute values: DASHED
        // gives 0.5 + 0.25 = 0.75. CONTINUOUS has no dashes, so its length is 0 and no group 49
        // follows.
        double length = 0;
        for (double d : lt.Dashes)
            length += std::fabs(d);
        t.Real(40, length);
        for (double d : lt.Dashes)
            t.Real(49, d);
    }
    t.Pair(0, "ENDTAB");
    t.Pair(0, "TABLE");
    t.Pair(2, "LAYER");
    for (const auto& l : s.Layers) {
        t.Pair(0, "LAYER");
        t.Pair(2, l.Name);
        t.Int(70, 0);
        t.Int(62, l.Color);
        t.Pair(6, s.LineTypes[size_t(l.LineType)].Name);
    }
    t.Pair(0, "ENDTAB");
    t.Pair(0, "ENDSEC");
    t.Pair(0, "SECTION");
    t.Pair(2, "BLOCKS");
    t.Pair(0, "BLOCK");
    t.Pair(8, "0");
    t.Pair(2, s.BlockName);
    t.Int(70, 0);
    t.Real(10, 0), t.Real(20, 0), t.Real(30, 0);
    // Entities between BLOCK and ENDBLK belong to the block; the ones under ENTITIES form the
    // drawing itself.
    for (const auto& e : s.BlockEntities)
        DxfEntity(t, s, e);
    t.Pair(0, "ENDBLK");
    t.Pair(0, "ENDSEC");
    t.Pair(0, "SECTION");
    t.Pair(2, "ENTITIES");
    for (const auto& e : s.Entities)
        DxfEntity(t, s, e);
    t.Pair(0, "ENDSEC");
    t.Pair(0, "EOF");
    return t.Out;
}

std::string CadSampleAsDwg12(const CadSample& s)
{
    Dwg12FileWriter w;
    // Line types and layers are added in sample order because the records refer to them by
    // position. The single block name likewise has index 0, which is passed to Dwg12Entity below.
    for (const auto& lt : s.LineTypes)
        w.AddLineType(lt.Name, lt.Dashes);
    for (const auto& l : s.Layers)
        w.AddLayer(l.Name, l.Color, l.LineType);
    w.AddBlockName(s.BlockName);
    // Records 12 and 13 enclose the block's entities as BLOCK and ENDBLK do in DXF, so they must
    // be added first and last.
    w.AddBlockEntity(Dwg12FileWriter::Record(12, 0, 0, 0, Dwg12Bytes().Point(0, 0).Bytes()));
    for (const auto& e : s.BlockEntities)
        w.AddBlockEntity(Dwg12Entity(e, 0));
    w.AddBlockEntity(Dwg12FileWriter::Record(13, 0, 0, 0, ""));
    std::string entities;
    for (const auto& e : s.Entities)
        entities += Dwg12Entity(e, 0);
    w.AddEntity(entities);
    return w.Build();
}

std::string CadSampleAsDwg(const CadSample& s, int version)
{
    DwgFileWriter w(version);
    for (size_t i = 0; i < s.LineTypes.size(); ++i)
        w.AddObject(LineTypeBase + uint32_t(i),
                    w.LineType(LineTypeBase + uint32_t(i), s.LineTypes[i].Name, s.LineTypes[i].Dashes));
    for (size_t i = 0; i < s.Layers.size(); ++i)
        w.AddObject(LayerBase + uint32_t(i), w.Layer(LayerBase + uint32_t(i), s.Layers[i].Name, s.Layers[i].Color, 0,
                                                     LineTypeBase + uint32_t(s.Layers[i].LineType)));
    // Collects the handle of each block entity before DwgEntity moves h on. A polyline's vertices
    // are not listed, since the polyline owns them. The block header needs the finished list and
    // so comes after the entities, though its handle is lower.
    std::vector<uint32_t> owned;
    uint32_t h = BlockEntityBase;
    for (const auto& e : s.BlockEntities) {
        owned.push_back(h);
        h = DwgEntity(w, e, h, true);
    }
    w.AddObject(BlockHandle, w.BlockHeader(BlockHandle, s.BlockName, 0, 0, 0, owned));
    // Numbering starts again at 0x100. The seven standard entities take 0x100 to 0x10A, because
    // the polyline uses five handles.
    h = EntityBase;
    for (const auto& e : s.Entities)
        h = DwgEntity(w, e, h, false);
    w.RunLength = 500;
    return w.Build();
}

} // namespace orvane::test
