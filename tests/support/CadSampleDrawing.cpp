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
        std::snprintf(buf, sizeof buf, "%.17g", v);
        Pair(code, buf);
    }
    void Int(int code, int v) { Pair(code, std::to_string(v)); }
    std::string Out;
};

void DxfTextFields(DxfText& t, const CadText& x, bool attribute)
{
    t.Real(10, x.X), t.Real(20, x.Y), t.Real(30, 0);
    t.Real(40, x.Height);
    t.Pair(1, x.Value);
    if (x.Rotation != 0)
        t.Real(50, x.Rotation);
    if (x.WidthFactor != 1)
        t.Real(41, x.WidthFactor);
    if (x.Oblique != 0)
        t.Real(51, x.Oblique);
    if (x.Flags != 0)
        t.Int(71, x.Flags);
    if (x.HAlign != 0)
        t.Int(72, x.HAlign);
    if (x.HasAlign)
        t.Real(11, x.AlignX), t.Real(21, x.AlignY), t.Real(31, 0);
    if (attribute) {
        if (!x.Prompt.empty())
            t.Pair(3, x.Prompt);
        t.Pair(2, x.Tag);
        t.Int(70, x.AttFlags);
        if (x.VAlign != 0)
            t.Int(74, x.VAlign);
    } else if (x.VAlign != 0) {
        t.Int(73, x.VAlign);
    }
}

void DxfHatch(DxfText& t, const CadHatch& h)
{
    t.Real(10, 0), t.Real(20, 0), t.Real(30, h.Elevation);
    t.Real(210, 0), t.Real(220, 0), t.Real(230, 1);
    t.Pair(2, h.PatternName);
    t.Int(70, h.Solid ? 1 : 0);
    t.Int(71, 0);
    t.Int(91, int(h.Paths.size()));
    for (const CadHatch::Path& p : h.Paths) {
        t.Int(92, p.Flags);
        if (p.Flags & 2) {
            t.Int(72, p.Bulges ? 1 : 0);
            t.Int(73, 1);
            t.Int(93, int(p.Vertices.size()));
            for (const CadHatch::Vertex& v : p.Vertices) {
                t.Real(10, v.X), t.Real(20, v.Y);
                if (p.Bulges)
                    t.Real(42, v.Bulge);
            }
        } else if (p.EdgeType == 1) {
            const size_t n = p.Vertices.size();
            t.Int(93, int(n));
            for (size_t k = 0; k < n; ++k) {
                const CadHatch::Vertex& to = p.Vertices[(k + 1) % n];
                t.Int(72, 1);
                t.Real(10, p.Vertices[k].X), t.Real(20, p.Vertices[k].Y);
                t.Real(11, to.X), t.Real(21, to.Y);
            }
        } else if (p.EdgeType == 4) {
            t.Int(93, 1);
            t.Int(72, 4);
            t.Int(94, p.Degree);
            t.Int(73, 0);
            t.Int(74, 0);
            t.Int(95, int(p.Knots.size()));
            t.Int(96, int(p.Vertices.size()));
            for (double k : p.Knots)
                t.Real(40, k);
            for (const CadHatch::Vertex& v : p.Vertices)
                t.Real(10, v.X), t.Real(20, v.Y);
        } else {
            t.Int(93, 1);
            t.Int(72, p.EdgeType);
            t.Real(10, p.CenterX), t.Real(20, p.CenterY);
            if (p.EdgeType == 3) {
                t.Real(11, p.AxisX), t.Real(21, p.AxisY);
                t.Real(40, p.Ratio);
            } else {
                t.Real(40, p.Radius);
            }
            t.Real(50, p.Start), t.Real(51, p.End);
            t.Int(73, p.CounterClockwise ? 1 : 0);
        }
        t.Int(97, 0);
    }
    t.Int(75, 0);
    t.Int(76, 1);
    if (!h.Solid) {
        t.Real(52, 0);
        t.Int(77, 0);
        t.Int(78, int(h.Lines.size()));
        for (const CadHatch::PatternLine& l : h.Lines) {
            t.Real(53, l.Angle);
            t.Real(43, l.BaseX), t.Real(44, l.BaseY);
            t.Real(45, l.OffsetX), t.Real(46, l.OffsetY);
            t.Int(79, int(l.Dashes.size()));
            for (double d : l.Dashes)
                t.Real(49, d);
        }
    }
    t.Int(98, 0);
}

void DxfEntity(DxfText& t, const CadSample& s, const CadSample::Entity& e)
{
    static const char* names[] = {"LINE", "CIRCLE", "ARC", "POINT", "POLYLINE", "INSERT", "TEXT", "ATTDEF", "MTEXT", "HATCH"};
    t.Pair(0, names[e.Type]);
    t.Pair(8, s.Layers[size_t(e.Layer)].Name);
    if (e.Color != 256)
        t.Int(62, e.Color);
    switch (e.Type) {
    case CadSample::Text:
    case CadSample::Attdef:
        DxfTextFields(t, *e.Words, e.Type == CadSample::Attdef);
        break;
    case CadSample::MText: {
        const CadMText& m = *e.Paragraph;
        t.Real(10, m.X), t.Real(20, m.Y), t.Real(30, m.Z);
        t.Real(40, m.Height);
        t.Real(41, m.RefWidth);
        t.Int(71, m.Attachment);
        t.Int(72, 1);
        // Contents longer than a DXF line are cut into chunks of 250.
        size_t at = 0;
        for (; m.Contents.size() - at > 250; at += 250)
            t.Pair(3, m.Contents.substr(at, 250));
        t.Pair(1, m.Contents.substr(at));
        t.Real(11, m.DirX), t.Real(21, m.DirY), t.Real(31, 0);
        t.Real(44, m.LineSpacing);
        break;
    }
    case CadSample::Hatch:
        DxfHatch(t, *e.Fill);
        break;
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
        if (!e.Attribs.empty())
            t.Int(66, 1);
        t.Pair(2, s.BlockName);
        t.Real(10, e.X1), t.Real(20, e.Y1), t.Real(30, 0);
        t.Real(41, e.Scale), t.Real(42, e.Scale), t.Real(43, e.Scale);
        t.Real(50, e.Rotation);
        if (e.Attribs.empty())
            break;
        for (const CadText& a : e.Attribs) {
            t.Pair(0, "ATTRIB");
            t.Pair(8, s.Layers[size_t(e.Layer)].Name);
            DxfTextFields(t, a, true);
        }
        t.Pair(0, "SEQEND");
        break;
    }
}

// ---- R11/R12 ----

// A text (7), attribute definition (15) or attribute (16) record.
std::string Dwg12Text(int type, int color, int layer, const CadText& t)
{
    Dwg12Bytes b;
    const int flags = color != 256 ? 0x01 : 0;
    if (flags)
        b.Byte(color);
    b.Point(t.X, t.Y).Double(t.Height).Text(t.Value);
    int options = 0;
    if (type == 7) {
        if (t.Rotation != 0)
            options |= 0x01, b.Double(Rad(t.Rotation));
        if (t.WidthFactor != 1)
            options |= 0x02, b.Double(t.WidthFactor);
        if (t.Oblique != 0)
            options |= 0x04, b.Double(Rad(t.Oblique));
        if (t.Flags != 0)
            options |= 0x10, b.Byte(t.Flags);
        if (t.HAlign != 0)
            options |= 0x20, b.Byte(t.HAlign);
        if (t.HasAlign)
            options |= 0x40, b.Point(t.AlignX, t.AlignY);
        if (t.VAlign != 0)
            options |= 0x100, b.Byte(t.VAlign);
    } else {
        if (type == 15)
            b.Text(t.Prompt);
        b.Text(t.Tag).Byte(t.AttFlags);
        if (t.Rotation != 0)
            options |= 0x02, b.Double(Rad(t.Rotation));
        if (t.WidthFactor != 1)
            options |= 0x04, b.Double(t.WidthFactor);
        if (t.Oblique != 0)
            options |= 0x08, b.Double(Rad(t.Oblique));
        if (t.Flags != 0)
            options |= 0x20, b.Byte(t.Flags);
        if (t.HAlign != 0)
            options |= 0x40, b.Byte(t.HAlign);
        if (t.HasAlign)
            options |= 0x80, b.Point(t.AlignX, t.AlignY);
    }
    return Dwg12FileWriter::Record(type, flags, layer, options, b.Bytes());
}

std::string Dwg12Entity(const CadSample::Entity& e, int blockIndex)
{
    Dwg12Bytes b;
    int flags = 0;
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
        std::string out = Dwg12FileWriter::Record(19, flags, e.Layer, 0x01, b.Byte(e.Closed ? 1 : 0).Bytes());
        for (const auto& [x, y] : e.Vertices)
            out += Dwg12FileWriter::Record(20, 0, e.Layer, 0, Dwg12Bytes().Point(x, y).Bytes());
        return out + Dwg12FileWriter::Record(17, 0, e.Layer, 0, "");
    }
    case CadSample::Insert: {
        type = 14;
        options = 0x01 | 0x02 | 0x04 | 0x08;
        b.Word(blockIndex).Point(e.X1, e.Y1).Double(e.Scale).Double(e.Scale).Double(Rad(e.Rotation)).Double(e.Scale);
        std::string out = Dwg12FileWriter::Record(type, flags, e.Layer, options, b.Bytes());
        if (e.Attribs.empty())
            return out;
        for (const CadText& a : e.Attribs)
            out += Dwg12Text(16, 256, e.Layer, a);
        return out + Dwg12FileWriter::Record(17, 0, e.Layer, 0, "");
    }
    case CadSample::Text:
    case CadSample::Attdef:
        return Dwg12Text(e.Type == CadSample::Text ? 7 : 15, e.Color, e.Layer, *e.Words);
    case CadSample::MText:
    case CadSample::Hatch:
        return {}; // not in an R11/R12 file
    }
    return Dwg12FileWriter::Record(type, flags, e.Layer, options, b.Bytes());
}

// ---- R13 to R2004 ----

constexpr uint32_t LineTypeBase = 0x08, LayerBase = 0x10, BlockHandle = 0x30, BlockEntityBase = 0x40;
constexpr uint32_t EntityBase = 0x100;
// The class number hatches are written with.
constexpr int HatchClass = 500;

// The handles First..Last an entity owns: all of them from R2004 on, the
// first and the last before.
void OwnedHandles(DwgBitWriter& b, int version, uint32_t first, uint32_t last)
{
    if (version >= 3) {
        for (uint32_t k = first; k <= last; ++k)
            b.H(4, k);
    } else {
        b.H(4, first);
        b.H(4, last);
    }
}

// The head of an entity that Owner owns (a vertex, an attribute).
DwgEntityHead OwnedHead(uint32_t owner, uint32_t layer)
{
    DwgEntityHead head;
    head.Layer = layer;
    head.Mode = 0;
    head.Owner = owner;
    return head;
}

// Writes E (and, for a polyline, its vertices) from handle H on; gives the
// next free handle.
uint32_t DwgEntity(DwgFileWriter& w, const CadSample::Entity& e, uint32_t h, bool inBlock)
{
    const int v = w.Version;
    DwgEntityHead head;
    head.Layer = LayerBase + uint32_t(e.Layer);
    head.Color = e.Color;
    if (inBlock) {
        head.Mode = 0;
        head.Owner = BlockHandle;
    }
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
                               if (v >= 3)
                                   b.BL(int32_t(e.Vertices.size()));
                           },
                           [&](DwgBitWriter& b) { OwnedHandles(b, v, first, last); }));
        const DwgEntityHead vertexHead = OwnedHead(h, head.Layer);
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
    case CadSample::Insert: {
        const bool attribs = !e.Attribs.empty();
        const uint32_t first = h + 1;
        const uint32_t last = h + uint32_t(e.Attribs.size());
        w.AddObject(h, w.BuildEntity(
                           7, h, head,
                           [&](DwgBitWriter& b) {
                               b.BD3(e.X1, e.Y1, 0);
                               if (v >= 2) {
                                   b.BB(2);
                                   b.RD(e.Scale);
                               } else {
                                   b.BD3(e.Scale, e.Scale, e.Scale);
                               }
                               b.BD(Rad(e.Rotation));
                               b.BD3(0, 0, 1);
                               b.B(attribs);
                               if (v >= 3 && attribs)
                                   b.BL(int32_t(e.Attribs.size()));
                           },
                           [&](DwgBitWriter& b) {
                               b.H(5, BlockHandle);
                               if (attribs)
                                   OwnedHandles(b, v, first, last);
                           }));
        const DwgEntityHead attribHead = OwnedHead(h, head.Layer);
        uint32_t k = first;
        for (const CadText& a : e.Attribs) {
            w.AddObject(k, w.Text(2, k, attribHead, a));
            ++k;
        }
        return last + 1;
    }
    case CadSample::Text:
    case CadSample::Attdef:
        w.AddObject(h, w.Text(e.Type == CadSample::Text ? 1 : 3, h, head, *e.Words));
        return h + 1;
    case CadSample::MText:
        w.AddObject(h, w.MText(h, head, *e.Paragraph));
        return h + 1;
    case CadSample::Hatch:
        w.AddObject(h, w.Hatch(HatchClass, h, head, *e.Fill, 2));
        return h + 1;
    }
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
    if (kind == CadSample::Text || kind == CadSample::Attdef)
        e.Words = std::make_shared<CadText>();
    else if (kind == CadSample::MText)
        e.Paragraph = std::make_shared<CadMText>();
    else if (kind == CadSample::Hatch)
        e.Fill = std::make_shared<CadHatch>();
    return e;
}

} // namespace

CadSample StandardCadSample()
{
    CadSample s;
    s.LineTypes = {{"CONTINUOUS", {}}, {"DASHED", {0.5, -0.25}}};
    s.Layers = {{"0", 7, 0}, {"Walls", 3, 0}, {"Doors", 5, 1}};
    using E = CadSample::Entity;
    E bl = MakeEntity(CadSample::Line);
    bl.X2 = 1;
    E bc = MakeEntity(CadSample::Circle);
    bc.X1 = 0.5, bc.Y1 = 0.5, bc.Radius = 0.1;
    s.BlockEntities = {bl, bc};

    E line = MakeEntity(CadSample::Line, 1);
    line.X1 = 1, line.Y1 = 2, line.X2 = 40.25, line.Y2 = -3.5;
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
    E insert = MakeEntity(CadSample::Insert, 2, 6);
    insert.X1 = 20, insert.Y1 = 30, insert.Scale = 2, insert.Rotation = 90;
    insert.Attribs.resize(2);
    insert.Attribs[0].X = 21, insert.Attribs[0].Y = 31, insert.Attribs[0].Height = 0.5;
    insert.Attribs[0].Value = "D-101", insert.Attribs[0].Tag = "NUMBER";
    insert.Attribs[1].X = 21, insert.Attribs[1].Y = 29, insert.Attribs[1].Height = 0.5;
    insert.Attribs[1].Value = "secret", insert.Attribs[1].Tag = "OWNER", insert.Attribs[1].AttFlags = 1;

    E attdef = MakeEntity(CadSample::Attdef);
    attdef.Words->X = 0.2, attdef.Words->Y = 1.2, attdef.Words->Height = 0.25;
    attdef.Words->Value = "D-000", attdef.Words->Tag = "NUMBER", attdef.Words->Prompt = "Door number";
    s.BlockEntities.push_back(attdef);

    E text = MakeEntity(CadSample::Text, 1, 3);
    text.Words->X = 5, text.Words->Y = -2, text.Words->Height = 2.5, text.Words->Value = "Ground floor %%c25";
    E rotated = MakeEntity(CadSample::Text, 2);
    rotated.Words->X = 12, rotated.Words->Y = 4, rotated.Words->Height = 1.25, rotated.Words->Rotation = 30;
    rotated.Words->WidthFactor = 0.8, rotated.Words->Oblique = 15, rotated.Words->Value = "Plan 1:50";
    E centred = MakeEntity(CadSample::Text);
    centred.Words->X = 0, centred.Words->Y = 50, centred.Words->Height = 3, centred.Words->Value = "Title";
    centred.Words->HAlign = 1, centred.Words->VAlign = 2, centred.Words->HasAlign = true;
    centred.Words->AlignX = 20, centred.Words->AlignY = 50;
    E fitted = MakeEntity(CadSample::Text, 1);
    fitted.Words->X = 0, fitted.Words->Y = 60, fitted.Words->Height = 2, fitted.Words->Value = "Fit";
    fitted.Words->HAlign = 5, fitted.Words->HasAlign = true, fitted.Words->AlignX = 12, fitted.Words->AlignY = 60;
    fitted.Words->Flags = 2;
    s.Entities = {line, line3d, circle, arc, point, poly, insert, text, rotated, centred, fitted};
    return s;
}

CadSample ModernCadSample()
{
    CadSample s = StandardCadSample();
    using E = CadSample::Entity;
    E note = MakeEntity(CadSample::MText, 1, 5);
    note.Paragraph->X = 30, note.Paragraph->Y = 40, note.Paragraph->Height = 1.5, note.Paragraph->RefWidth = 12;
    note.Paragraph->Attachment = 5;
    note.Paragraph->Contents = "{\\H2x;Doors} open\\Pinwards to the left side of the hall";
    E turned = MakeEntity(CadSample::MText, 2);
    turned.Paragraph->X = -10, turned.Paragraph->Y = 5, turned.Paragraph->DirX = 0, turned.Paragraph->DirY = 1;
    turned.Paragraph->Contents = std::string(300, 'w') + " end";
    E solid = MakeEntity(CadSample::Hatch, 1, 4);
    CadHatch::Path square;
    square.Flags = 2 | 16;
    square.Vertices = {{0, 0, 0}, {10, 0, 0.5}, {10, 10, 0}, {0, 10, 0}};
    square.Bulges = true;
    solid.Fill->Paths = {square};
    E pattern = MakeEntity(CadSample::Hatch, 2);
    pattern.Fill->Solid = false;
    pattern.Fill->PatternName = "ANSI31";
    CadHatch::Path outer;
    outer.Flags = 2 | 16;
    outer.Vertices = {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}};
    CadHatch::Path hole;
    hole.Flags = 0;
    hole.CenterX = 30, hole.CenterY = 10, hole.Radius = 4;
    pattern.Fill->Paths = {outer, hole};
    CadHatch::PatternLine diagonal;
    diagonal.Angle = 45, diagonal.OffsetX = -2, diagonal.OffsetY = 2;
    CadHatch::PatternLine dashed;
    dashed.Angle = 270, dashed.BaseX = 1, dashed.OffsetX = 3, dashed.OffsetY = 0, dashed.Dashes = {1.5, -0.5};
    pattern.Fill->Lines = {diagonal, dashed};
    for (const E& e : {note, turned, solid, pattern})
        s.Entities.push_back(e);
    return s;
}

CadSample RandomCadSample(int count, uint32_t seed)
{
    CadSample s = StandardCadSample();
    s.Entities.clear();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> kind(0, 5), colour(1, 255);
    for (int i = 0; i < count; ++i) {
        CadSample::Entity e;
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
    for (const auto& lt : s.LineTypes)
        w.AddLineType(lt.Name, lt.Dashes);
    for (const auto& l : s.Layers)
        w.AddLayer(l.Name, l.Color, l.LineType);
    w.AddBlockName(s.BlockName);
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
    w.Classes.push_back({HatchClass, "HATCH"});
    for (size_t i = 0; i < s.LineTypes.size(); ++i)
        w.AddObject(LineTypeBase + uint32_t(i),
                    w.LineType(LineTypeBase + uint32_t(i), s.LineTypes[i].Name, s.LineTypes[i].Dashes));
    for (size_t i = 0; i < s.Layers.size(); ++i)
        w.AddObject(LayerBase + uint32_t(i), w.Layer(LayerBase + uint32_t(i), s.Layers[i].Name, s.Layers[i].Color, 0,
                                                     LineTypeBase + uint32_t(s.Layers[i].LineType)));
    std::vector<uint32_t> owned;
    uint32_t h = BlockEntityBase;
    for (const auto& e : s.BlockEntities) {
        owned.push_back(h);
        h = DwgEntity(w, e, h, true);
    }
    w.AddObject(BlockHandle, w.BlockHeader(BlockHandle, s.BlockName, 0, 0, 0, owned));
    h = EntityBase;
    for (const auto& e : s.Entities)
        h = DwgEntity(w, e, h, false);
    w.RunLength = 500;
    return w.Build();
}

} // namespace orvane::test
