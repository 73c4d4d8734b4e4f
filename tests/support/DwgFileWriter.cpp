/*
 * Assembles whole DWG files in memory for four versions, numbered 0 to 3 for AC1012, AC1014,
 * AC1015 and AC1018. Table records and entities are made one at a time: a function passes a field
 * writer to BuildObject or BuildEntity, which put the common fields around it and return the
 * object's bytes. Build joins the sections and works out the handle map from the offsets at which
 * the objects landed; version 3 goes through BuildDwg2004, the others get a plain file with a
 * locator table. Fields carry no labels, so their order and the version tests among them are the
 * format itself.
 */
#include "tests/support/DwgFileWriter.h"

#include "tests/support/Dwg2004File.h"

#include <algorithm>
#include <array>

namespace orvane::test {

namespace {

const std::string HeaderSentinel = ByteString(
    {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F});
const std::string ClassesSentinel = ByteString(
    {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A});
const std::string PreviewSentinel = ByteString(
    {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28, 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B});

// Sentinel, the data's byte size, the data, a check sum.
std::string Section(const std::string& sentinel, DwgBitWriter& w)
{
    // Aligned first, so that the size counts whole bytes; it leaves out the sentinel, itself and
    // the two check sum bytes, which stay zero.
    w.Align();
    std::string s = sentinel;
    PutLe32(s, uint32_t(w.Bytes().size()));
    s += w.Bytes();
    s += ByteString({0, 0});
    return s;
}

} // namespace

const char* DwgVersionString(int version)
{
    static const char* names[4] = {"AC1012", "AC1014", "AC1015", "AC1018"};
    return names[std::clamp(version, 0, 3)];
}

std::string DwgFileWriter::BuildObject(int type, uint32_t handle, const DwgFieldWriter& body,
                                       const std::vector<DwgXData>& xdata) const
{
    DwgBitWriter w;
    w.BS(type);
    // The object's size in bits, left at zero. Versions 0 and 1 have it after the extended data
    // instead, where BuildEntity, TableEntryHead, Layout and ImageDef write it.
    if (Version >= 2)
        w.RL(0);
    w.H(0, handle);
    for (const auto& x : xdata) {
        // A size of zero ends the list below, so an item must hold at least one byte.
        w.BS(int32_t(x.Bytes.size()));
        w.H(5, x.AppHandle);
        w.RawBytes(x.Bytes);
    }
    w.BS(0);
    if (body)
        body(w);
    w.Align();
    return w.Bytes();
}

std::string DwgFileWriter::BuildEntity(int type, uint32_t handle, const DwgEntityHead& head,
                                       const DwgFieldWriter& data, const DwgFieldWriter& ownHandles,
                                       const std::vector<DwgXData>& xdata) const
{
    // The lambda runs inside BuildObject, before that returns, so it may hold the arguments by
    // reference. Values come first and handles last; flags among the values tell which handles
    // follow, and both halves must agree.
    const int v = Version;
    return BuildObject(
        type, handle,
        [&](DwgBitWriter& w) {
            w.B(0);
            if (v <= 1)
                w.RL(0);
            w.BB(head.Mode);
            w.BL(head.Reactors);
            // Set when no line type handle follows; later versions use LineTypeFlags for this,
            // where 3 announces the handle.
            if (v <= 1)
                w.B(head.LineType == 0);
            w.B(head.NoLinks);
            if (v == 3 && head.TrueColor >= 0) {
                // 0x8000 announces a true colour after the index: colour 7 goes out as 0x8007. The
                // explicit code keeps the colour value at four bytes even when it is small.
                w.BS(head.Color | 0x8000);
                w.BL(0, head.TrueColor);
            } else {
                w.BS(head.Color);
            }
            w.BD(head.LineTypeScale);
            if (v >= 2) {
                w.BB(head.LineTypeFlags);
                w.BB(0);
            }
            w.BS(head.Invisible);
            if (v >= 2)
                w.RC(uint8_t(head.LineWeightIndex));
            if (data)
                data(w);
            if (head.Mode == 0)
                w.H(4, head.Owner);
            for (int k = 0; k < head.Reactors; ++k)
                w.H(4, 0x7000 + uint32_t(k));
            if (v <= 2)
                w.H(3, 0); // the extension dictionary
            if (v <= 1) {
                w.H(5, head.Layer);
                if (head.LineType != 0)
                    w.H(5, head.LineType);
            }
            // The link handles are left out exactly when the NoLinks bit above is set.
            if (!head.NoLinks) {
                if (v <= 2)
                    w.H(4, head.Previous);
                w.H(4, head.Next);
            }
            if (v >= 2) {
                w.H(5, head.Layer);
                if (head.LineTypeFlags == 3)
                    w.H(5, head.LineType);
            }
            if (ownHandles)
                ownHandles(w);
        },
        xdata);
}

void DwgFileWriter::TableEntryHead(DwgBitWriter& w, const std::string& name, bool referenced,
                                   bool xrefDependent) const
{
    if (Version <= 1)
        w.RL(0);
    w.BL(0);
    if (Version >= 3)
        w.B(0);
    w.TV(name);
    w.B(referenced);
    w.BS(0);
    w.B(xrefDependent);
}

std::string DwgFileWriter::BlockHeaderCutShort(uint32_t handle, const std::string& name) const
{
    // Has the field order of BlockHeader for version 2 but stops at the block control handle, so
    // the handles that BlockHeader writes after it are absent.
    return BuildObject(49, handle, [&](DwgBitWriter& b) {
        TableEntryHead(b, name);
        for (int k = 0; k < 5; ++k)
            b.B(0);
        b.BD3(0, 0, 0);
        b.TV("");
        b.RC(0);
        b.TV("");
        b.BL(0);
        b.H(4, 1);
    });
}

std::string DwgFileWriter::Layer(uint32_t handle, const std::string& name, int color, int flags,
                                 uint32_t lineType) const
{
    return BuildObject(51, handle, [&](DwgBitWriter& w) {
        TableEntryHead(w, name);
        if (Version >= 3) {
            // A 0 bit, a 1 bit and a byte make the same bits as BS(1, flags), so the byte is there
            // even for zero flags and holds the low eight bits.
            w.B(0);
            w.B(1);
            w.RC(uint8_t(flags));
            w.Bits(0, 2);
        } else if (Version == 2) {
            w.BS(flags);
        } else {
            // One bit for each of the four lowest flags, lowest first: 5 gives 1 0 1 0.
            for (int bit : {1, 2, 4, 8})
                w.B((flags & bit) != 0);
        }
        w.BS(color);
        w.H(4, 2); // the layer control
        if (Version >= 3)
            w.H(4, 0);
        else
            w.H(3, 0);
        w.H(5, 0);
        if (Version >= 2)
            w.H(5, 0);
        w.H(5, lineType);
    });
}

std::string DwgFileWriter::LineType(uint32_t handle, const std::string& name, const std::vector<double>& dashes) const
{
    return BuildObject(57, handle, [&](DwgBitWriter& w) {
        TableEntryHead(w, name);
        w.TV("");
        double length = 0;
        // Gaps are negative, and the pattern length adds their sizes: 0.5 and -0.25 give 0.75.
        for (double d : dashes)
            length += d < 0 ? -d : d;
        w.BD(length);
        w.RC('A');
        w.RC(uint8_t(dashes.size()));
        for (double d : dashes) {
            w.BD(d);
            // The rest of a dash describes a shape or text in the line; zeros with scale 1 mean a
            // plain dash.
            w.BS(0);
            w.RD2(0, 0);
            w.BD(1);
            w.BD(0);
            w.BS(0);
        }
    });
}

std::string DwgFileWriter::BlockHeader(uint32_t handle, const std::string& name, int flags, double baseX,
                                       double baseY, const std::vector<uint32_t>& owned,
                                       const std::string& xrefPath) const
{
    return BuildObject(49, handle, [&](DwgBitWriter& w) {
        TableEntryHead(w, name, (flags & 64) != 0);
        for (int bit : {1, 2, 4, 8})
            w.B((flags & bit) != 0);
        if (Version >= 2)
            w.B(0);
        // Flags 4 and 8 mark an external reference, which ends after its path: neither the entity
        // count nor handles are written.
        const bool external = (flags & 12) != 0;
        if (Version >= 3 && !external)
            w.BL(int32_t(owned.size()));
        w.BD3(baseX, baseY, 0);
        w.TV(xrefPath);
        if (external)
            return;
        if (Version >= 2) {
            w.RC(0);
            w.TV("");
            w.BL(0);
        }
        w.H(4, 1); // the block control
        w.H(5, 0);
        w.H(3, 0); // the BLOCK entity
        // Version 3 lists each entity, as many as the count above. Earlier versions name the first
        // and last, and the entities between are reached by the links in their heads. For 0x50,
        // 0x51 and 0x52 that means three handles against 0x50 and 0x52. There a single entity is
        // named twice, and an empty block gets two zero handles.
        if (Version >= 3) {
            for (uint32_t h : owned)
                w.H(4, h);
        } else {
            w.H(4, owned.empty() ? 0 : owned.front());
            w.H(4, owned.empty() ? 0 : owned.back());
        }
    });
}

std::string DwgFileWriter::Spline(uint32_t handle, const DwgEntityHead& head, const DwgSplineData& spline) const
{
    return BuildEntity(36, handle, head, [&](DwgBitWriter& w) {
        const bool control = !spline.ControlPoints.empty(), fit = !spline.FitPoints.empty();
        // 1 for control points, 2 for fit points, 3 for both. The count and tangents of the fit
        // points go before the control data, but the points themselves after it.
        w.BS((control ? 1 : 0) | (fit ? 2 : 0));
        w.BS(3);
        if (fit) {
            w.BD(0);
            w.BD3(spline.StartTangent[0], spline.StartTangent[1], spline.StartTangent[2]);
            w.BD3(spline.EndTangent[0], spline.EndTangent[1], spline.EndTangent[2]);
            w.BL(int32_t(spline.FitPoints.size()));
        }
        const bool weighted = !spline.Weights.empty();
        if (control) {
            w.B(weighted);
            w.B(0); // open
            w.B(0);
            w.BD(0);
            w.BD(0);
            w.BL(int32_t(spline.Knots.size()));
            w.BL(int32_t(spline.ControlPoints.size()));
            // The flag again, now for a weight behind each control point; where Weights is shorter
            // than the points, 1 fills in.
            w.B(weighted);
            for (double k : spline.Knots)
                w.BD(k);
            for (size_t i = 0; i < spline.ControlPoints.size(); ++i) {
                const auto& p = spline.ControlPoints[i];
                w.BD3(p[0], p[1], p[2]);
                if (weighted)
                    w.BD(i < spline.Weights.size() ? spline.Weights[i] : 1);
            }
        }
        for (const auto& p : spline.FitPoints)
            w.BD3(p[0], p[1], p[2]);
    });
}

std::string DwgFileWriter::Line(uint32_t handle, const DwgEntityHead& head, double x1, double y1, double z1,
                                double x2, double y2, double z2) const
{
    return BuildEntity(19, handle, head, [&](DwgBitWriter& w) {
        if (Version >= 2) {
            // With both heights zero a single bit replaces them. The end is coded against the
            // start, so a vertical line from x 5 to x 5 spends two bits on its second x.
            const bool flat = z1 == 0 && z2 == 0;
            w.B(flat);
            w.RD(x1);
            w.DD(x2, x1);
            w.RD(y1);
            w.DD(y2, y1);
            if (!flat) {
                w.RD(z1);
                w.DD(z2, z1);
            }
        } else {
            w.BD3(x1, y1, z1);
            w.BD3(x2, y2, z2);
        }
        w.BT(0, Version);
        w.BE(0, 0, 1, Version);
    });
}

std::string DwgFileWriter::Circle(uint32_t handle, const DwgEntityHead& head, double x, double y, double r) const
{
    return BuildEntity(18, handle, head, [&](DwgBitWriter& w) {
        w.BD3(x, y, 0);
        w.BD(r);
        w.BT(0, Version);
        w.BE(0, 0, 1, Version);
    });
}

std::string DwgFileWriter::Layout(uint32_t handle, const std::string& name, uint32_t blockHeader) const
{
    // Plot settings with neutral values come first; the layout's own fields start at its name.
    // Nothing but the name and the two handles varies with the arguments, while several fields
    // exist in some versions only.
    return BuildObject(82, handle, [&](DwgBitWriter& w) {
        if (Version <= 1)
            w.RL(0);
        w.BL(0);
        if (Version >= 3)
            w.B(0);
        w.TV("");
        w.TV("");
        w.BS(0);
        for (int k = 0; k < 6; ++k)
            w.BD(0);
        w.TV("A4");
        w.BD2(0, 0);
        for (int k = 0; k < 3; ++k)
            w.BS(0);
        w.BD2(0, 0);
        w.BD2(0, 0);
        if (Version <= 2)
            w.TV("");
        w.BD2(1, 1);
        w.TV("");
        w.BS(0);
        for (int k = 0; k < 3; ++k)
            w.BD(0);
        if (Version >= 3)
            for (int k = 0; k < 3; ++k)
                w.BS(0);
        w.TV(name);
        w.BS(1);
        w.BS(0);
        w.BD3(0, 0, 0);
        w.RD2(0, 0);
        w.RD2(12, 9);
        for (int k = 0; k < 3; ++k)
            w.BD3(0, 0, 0);
        w.BD(0);
        w.BS(0);
        w.BD3(0, 0, 0);
        w.BD3(0, 0, 0);
        if (Version >= 3)
            w.BS(0);
        w.H(4, 0x1A); // the dictionary that owns the layout
        w.H(5, 0);
        w.H(5, blockHeader);
    });
}

std::string DwgFileWriter::Leader(uint32_t handle, const DwgEntityHead& head,
                                  const std::vector<DwgXData>& xdata) const
{
    return BuildEntity(
        45, handle, head,
        [](DwgBitWriter& b) {
            b.B(0);
            b.BS(3);
            b.BS(0);
            b.BL(2);
            b.BD3(0, 0, 0);
            b.BD3(4, 3, 0);
            b.BD3(0, 0, 0); // origin
            b.BD3(0, 0, 1); // extrusion
            b.BD3(0, 1, 0); // X direction
            b.BD3(0, 0, 0);
            b.BD3(0, 0, 0);
            b.BD(0);
            b.BD(0);
            b.B(0);
            b.B(1); // arrowhead
            b.BS(0);
            b.Bits(0, 2);
        },
        {}, xdata);
}

std::string DwgFileWriter::Image(int type, uint32_t handle, const DwgEntityHead& head,
                                 const std::vector<std::pair<double, double>>& clip, uint32_t def) const
{
    return BuildEntity(
        type, handle, head,
        [&](DwgBitWriter& b) {
            b.BL(0);
            // One drawing unit a pixel in both directions, so the 64 by 32 pixels cover 1,1 to
            // 65,33.
            b.BD3(1, 1, 0);
            b.BD3(1, 0, 0);
            b.BD3(0, 1, 0);
            b.RD2(64, 32);
            b.BS(7);
            b.Bits(0, 25);
            // Two points are opposite corners of a rectangle and need no count; any other number
            // is written as a polygon with its count before the points.
            const bool rectangle = clip.size() == 2;
            b.BS(rectangle ? 1 : 2);
            if (!rectangle)
                b.BL(int32_t(clip.size()));
            for (const auto& p : clip)
                b.RD2(p.first, p.second);
        },
        [def](DwgBitWriter& b) { b.H(5, def); });
}

std::string DwgFileWriter::ImageDef(int type, uint32_t handle, const std::string& path) const
{
    return BuildObject(type, handle, [&](DwgBitWriter& b) {
        if (Version <= 1)
            b.RL(0);
        b.BL(0);
        b.BB(0);
        b.RD2(64, 32);
        b.TV(path);
    });
}

std::string DwgFileWriter::HeaderSection() const
{
    // Zeros fill the places between the few variables taken from members: TileMode, IsoLines,
    // LtScale, DimScale and DimArrowSize. One bit too many or too few shifts what comes after, so
    // a change for one version must keep the bit count of the others.
    const int v = Version;
    DwgBitWriter w;
    w.BD3(0, 0, 0);
    w.BD(0);
    for (int k = 0; k < 4; ++k)
        w.TV("");
    w.BL(0);
    w.BL(0);
    if (v <= 1)
        w.BS(0);
    if (v <= 2)
        w.H(5, 0);
    if (v == 3) {
        // TileMode is left out here: version 3 gets 21 zero bits, while the others get it after 15
        // or 20.
        w.Bits(0, 21);
    } else {
        w.Bits(0, v <= 1 ? 20 : 15);
        w.B(TileMode);
        w.Bits(0, v <= 1 ? 5 : 4);
    }
    w.BS(0);
    if (v <= 1)
        w.BS(0);
    for (int k = 0; k < 4; ++k)
        w.BS(0);
    for (int k = 0; k < 3; ++k) {
        w.BS(0);
        if (v <= 1)
            w.BS(0);
    }
    // The explicit code 0 makes 34 bits of each value, where the shortest code would take two.
    if (v == 3)
        for (int k = 0; k < 3; ++k)
            w.BL(0, 0);
    for (int k = 0; k < 16; ++k)
        w.BS(0);
    w.BS(IsoLines);
    w.BS(0);
    w.BS(0);
    w.BD(LtScale);
    if (v < 3) {
        for (int k = 0; k < 20; ++k)
            w.BD(0);
        w.TV("acad");
        for (int k = 0; k < 8; ++k)
            w.BL(0);
        w.BS(256);
        for (int k = 0; k < 6; ++k)
            w.H(5, 0);
        if (v == 2)
            w.BD(1);
        // Twice the same block, for paper space and model space: base point, extents, limits,
        // elevation and coordinate system.
        for (int block = 0; block < 2; ++block) {
            for (int k = 0; k < 3; ++k)
                w.BD3(0, 0, 0);
            w.RD2(0, 0);
            w.RD2(12, 9);
            w.BD(0);
            w.BD3(0, 0, 0);
            w.BD3(1, 0, 0);
            w.BD3(0, 1, 0);
            w.H(5, 0);
            if (v == 2) {
                w.H(5, 0);
                w.BS(0);
                w.H(5, 0);
                for (int k = 0; k < 6; ++k)
                    w.BD3(0, 0, 0);
            }
        }
        if (v == 2) {
            w.TV("");
            w.TV("");
        } else {
            w.Bits(0, 86);
            for (int k = 0; k < 6; ++k)
                w.BS(0);
            w.H(5, 0);
        }
        w.BD(DimScale);
        w.BD(DimArrowSize);
    }
    return Section(HeaderSentinel, w);
}

std::string DwgFileWriter::ClassesSection() const
{
    DwgBitWriter w;
    if (Version == 3)
        w.Bits(0, 35);
    // The list has no count; the section's size tells where it ends. Objects name their class by
    // Number, as the type that Image and ImageDef take.
    for (const auto& c : Classes) {
        w.BS(c.Number);
        w.BS(0);
        w.TV("ObjectDBX Classes");
        w.TV("AcDb" + c.DxfName);
        w.TV(c.DxfName);
        w.B(0);
        w.BS(0x1F2);
        if (Version == 3) {
            w.BB(2);
            for (int k = 0; k < 4; ++k)
                w.BS(0);
        }
    }
    return Section(ClassesSentinel, w);
}

std::string DwgFileWriter::ObjectsArea(std::vector<uint64_t>& offsets) const
{
    std::string out;
    for (const auto& o : Objects) {
        // Points at the size in front of the object, counted from the start of this area, and
        // stays in step with Objects by index. The list must be empty at the call.
        offsets.push_back(out.size());
        DwgBitWriter size;
        size.MS(uint32_t(o.Bytes.size()));
        out += size.Bytes();
        out += o.Bytes;
        out += ByteString({0, 0});
    }
    return out;
}

std::string DwgFileWriter::MapSection(const std::vector<uint64_t>& offsets, uint64_t mapBase) const
{
    struct Entry {
        uint32_t Handle;
        uint64_t Offset;
    };
    // mapBase turns the offsets into what the map stores: it is 0 for version 3, which counts from
    // the start of the objects section, and the area's file position for the others.
    std::vector<Entry> entries;
    for (size_t i = 0; i < Objects.size(); ++i)
        entries.push_back({Objects[i].Handle, offsets[i] + mapBase});
    // Further handles for objects already listed, a repeated handle included; an index out of
    // range throws.
    for (const auto& [handle, index] : ExtraMapEntries)
        entries.push_back({handle, offsets.at(index) + mapBase});
    // Handle steps are written unsigned, so handles must not fall. A stable sort keeps equal ones
    // in the order listed, with a step of 0.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.Handle < b.Handle; });
    std::string out;
    // RunLength must be above zero, or the loop would not advance.
    for (size_t at = 0; at < entries.size(); at += RunLength) {
        DwgBitWriter run;
        // Each run starts again from zero, so its first entry is absolute: handles 0x10 and 0x12
        // at 100 and 150 become 0x10, 100, 2, 50. Offsets may go backwards, hence the signed form.
        uint32_t handle = 0;
        int64_t offset = 0;
        for (size_t k = at; k < std::min(entries.size(), at + RunLength); ++k) {
            run.MC(entries[k].Handle - handle);
            run.SignedMC(int32_t(int64_t(entries[k].Offset) - offset));
            handle = entries[k].Handle;
            offset = int64_t(entries[k].Offset);
        }
        // Stored high byte first; it counts its own two bytes but not the check sum, so 5 bytes of
        // entries give 00 07.
        const size_t length = run.Bytes().size() + 2;
        out += char(uint8_t(length >> 8));
        out += char(uint8_t(length));
        out += run.Bytes();
        out += ByteString({0, 0});
    }
    // An empty run, whose length of 2 counts just itself, ends the map.
    out += ByteString({0, 2, 0, 0});
    return out;
}

std::string DwgFileWriter::PreviewArea(uint64_t at) const
{
    if (PreviewDib.empty())
        return {};
    // At must be the file position this area will have, since the entries hold absolute addresses.
    std::string s = PreviewSentinel;
    PutLe32(s, uint32_t(PreviewDib.size() + 9 + 1));
    s += char(2);
    s += char(1); // a header entry, ignored
    PutLe32(s, 0);
    PutLe32(s, 0);
    s += char(2);
    // 31 bytes are written so far, and this address and the size take 8 more, so the DIB starts at
    // offset 39: 0x127 when at is 0x100.
    PutLe32(s, uint32_t(at + s.size() + 8));
    PutLe32(s, uint32_t(PreviewDib.size()));
    return s + PreviewDib;
}

std::string DwgFileWriter::Build() const
{
    // A section that is switched off still takes 40 zero bytes, so its place exists but holds no
    // sentinel.
    const std::string header = WriteHeader ? HeaderSection() : std::string(40, '\0');
    const std::string classes = WriteClasses ? ClassesSection() : std::string(40, '\0');
    std::vector<uint64_t> offsets;
    const std::string objects = ObjectsArea(offsets);

    if (Version == 3) {
        const std::string map = MapSection(offsets, 0);
        Dwg2004Options options;
        if (!PreviewDib.empty()) {
            // The prefix is placed at 0x100, so the addresses inside it and the one in the header
            // must use that same number.
            options.Prefix = PreviewArea(0x100);
            options.PreviewAddress = 0x100;
        }
        return BuildDwg2004({header, classes, map, objects}, options).Bytes;
    }

    // Room for the fixed fields and three locators of 9 bytes from 25 on, which end at 52.
    std::string file(64, '\0');
    file.replace(0, 6, DwgVersionString(Version));
    file[0x13] = 30;
    SetLe32(file, 0x15, 3);
    const uint64_t headerAt = file.size();
    file += header;
    const uint64_t classesAt = file.size();
    file += classes;
    const uint64_t objectsAt = file.size();
    file += objects;
    const uint64_t mapAt = file.size();
    // Made after the objects are placed, as the map holds their absolute addresses here.
    file += MapSection(offsets, objectsAt);
    const uint64_t mapEnd = file.size();
    if (!PreviewDib.empty()) {
        SetLe32(file, 0x0D, uint32_t(file.size()));
        file += PreviewArea(file.size());
    }
    const uint64_t locators[3][2] = {{headerAt, header.size()},
                                     {classesAt, classes.size()},
                                     {mapAt, mapEnd - mapAt}};
    // Number, address and size: the handle map, number 2, lands at 43.
    for (int i = 0; i < 3; ++i) {
        const size_t at = 25 + 9 * size_t(i);
        file[at] = char(i);
        SetLe32(file, at + 1, uint32_t(locators[i][0]));
        SetLe32(file, at + 5, uint32_t(locators[i][1]));
    }
    return file;
}

std::string SmallDib(int width, int height, uint32_t rgb)
{
    std::string s;
    PutLe32(s, 40);
    PutLe32(s, uint32_t(width));
    PutLe32(s, uint32_t(height));
    s += ByteString({1, 0, 24, 0});
    for (int k = 0; k < 6; ++k)
        PutLe32(s, 0);
    // Rows are padded to four bytes: width 3 needs 9 and takes 12.
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Blue comes first, taken from the low byte of rgb.
            row += char(uint8_t(rgb));
            row += char(uint8_t(rgb >> 8));
            row += char(uint8_t(rgb >> 16));
        }
        row.resize(size_t(stride), '\0');
        s += row;
    }
    return s;
}

} // namespace orvane::test

namespace orvane::test {

namespace {

double Radians(double degrees)
{
    return degrees * 3.14159265358979323846 / 180;
}

// A colour with its index and true colour, and no names.
void ColorValue(DwgBitWriter& w, int index)
{
    w.BS(index);
    w.BL(0);
    w.RC(0);
}

} // namespace

std::string DwgFileWriter::Text(int type, uint32_t handle, const DwgEntityHead& head, const CadText& t,
                                uint32_t style, int dataFlags) const
{
    const int v = Version;
    return BuildEntity(
        type, handle, head,
        [&](DwgBitWriter& w) {
            if (v >= 2) {
                int f = dataFlags;
                // Below zero the flags are worked out, each set bit leaving out a field that has
                // its default: unaligned text with nothing else set gives 0xFF, and a rotation
                // makes it 0xF7. Flags given by the caller are used as they are, even where they
                // drop a value.
                if (f < 0) {
                    f = 0x01;
                    f |= t.HasAlign ? 0 : 0x02;
                    f |= t.Oblique == 0 ? 0x04 : 0;
                    f |= t.Rotation == 0 ? 0x08 : 0;
                    f |= t.WidthFactor == 1 ? 0x10 : 0;
                    f |= t.Flags == 0 ? 0x20 : 0;
                    f |= t.HAlign == 0 ? 0x40 : 0;
                    f |= t.VAlign == 0 ? 0x80 : 0;
                }
                w.RC(uint8_t(f));
                if (!(f & 0x01))
                    w.RD(0);
                w.RD2(t.X, t.Y);
                if (!(f & 0x02)) {
                    w.DD(t.AlignX, t.X);
                    w.DD(t.AlignY, t.Y);
                }
                w.BE(0, 0, 1, v);
                w.BT(0, v);
                if (!(f & 0x04))
                    w.RD(Radians(t.Oblique));
                if (!(f & 0x08))
                    w.RD(Radians(t.Rotation));
                w.RD(t.Height);
                if (!(f & 0x10))
                    w.RD(t.WidthFactor);
                w.TV(t.Value);
                if (!(f & 0x20))
                    w.BS(t.Flags);
                if (!(f & 0x40))
                    w.BS(t.HAlign);
                if (!(f & 0x80))
                    w.BS(t.VAlign);
            } else {
                w.BD(0);
                w.RD2(t.X, t.Y);
                w.RD2(t.AlignX, t.AlignY);
                w.BD3(0, 0, 1);
                w.BD(0);
                w.BD(Radians(t.Oblique));
                w.BD(Radians(t.Rotation));
                w.BD(t.Height);
                w.BD(t.WidthFactor);
                w.TV(t.Value);
                w.BS(t.Flags);
                w.BS(t.HAlign);
                w.BS(t.VAlign);
            }
            // Type 1 is plain text; the others are attributes with a tag, and type 3, the
            // definition, adds a prompt.
            if (type == 1)
                return;
            w.TV(t.Tag);
            w.BS(0);
            w.RC(uint8_t(t.AttFlags));
            if (type == 3)
                w.TV(t.Prompt);
        },
        [&](DwgBitWriter& w) { w.H(5, style); });
}

std::string DwgFileWriter::MText(uint32_t handle, const DwgEntityHead& head, const CadMText& t) const
{
    const int v = Version;
    return BuildEntity(44, handle, head, [&](DwgBitWriter& w) {
        w.BD3(t.X, t.Y, t.Z);
        w.BD3(0, 0, 1);
        w.BD3(t.DirX, t.DirY, 0);
        w.BD(t.RefWidth);
        w.BD(t.Height);
        w.BS(t.Attachment);
        w.BS(1);
        w.BD(0);
        w.BD(0);
        w.TV(t.Contents);
        if (v >= 2) {
            w.BS(1);
            w.BD(t.LineSpacing);
            w.B(0);
        }
        if (v >= 3) {
            // A filled background: scale, colour, transparency.
            w.BL(1);
            w.BD(1.5);
            ColorValue(w, 7);
            w.BL(0);
        }
    });
}

std::string DwgFileWriter::Hatch(int type, uint32_t handle, const DwgEntityHead& head, const CadHatch& h,
                                 int gradientColours) const
{
    const int v = Version;
    return BuildEntity(type, handle, head, [&](DwgBitWriter& w) {
        if (v >= 3) {
            // The gradient block is present from version 3 on even without a gradient; its colour
            // count is then zero.
            w.BL(gradientColours > 0);
            w.BL(0);
            w.BD(0);
            w.BD(0);
            w.BL(0);
            w.BD(0);
            w.BL(gradientColours);
            for (int k = 0; k < gradientColours; ++k) {
                w.BD(k);
                ColorValue(w, k + 1);
            }
            w.TV(gradientColours > 0 ? "LINEAR" : "");
        }
        w.BD(h.Elevation);
        w.BD3(0, 0, 1);
        w.TV(h.PatternName);
        w.B(h.Solid);
        w.B(0);
        w.BL(int32_t(h.Paths.size()));
        for (const CadHatch::Path& p : h.Paths) {
            w.BL(p.Flags);
            // Flag 2 marks a polyline path; the others are lists of edges.
            if (p.Flags & 2) {
                w.B(p.Bulges);
                w.B(1);
                w.BL(int32_t(p.Vertices.size()));
                for (const CadHatch::Vertex& x : p.Vertices) {
                    w.RD2(x.X, x.Y);
                    if (p.Bulges)
                        w.BD(x.Bulge);
                }
            } else if (p.EdgeType == 1) {
                const size_t n = p.Vertices.size();
                w.BL(int32_t(n));
                // Turns the vertices into a closed ring of line edges: with four, the last runs
                // from vertex 3 back to 0.
                for (size_t k = 0; k < n; ++k) {
                    const CadHatch::Vertex& to = p.Vertices[(k + 1) % n];
                    w.RC(1);
                    w.RD2(p.Vertices[k].X, p.Vertices[k].Y);
                    w.RD2(to.X, to.Y);
                }
            } else if (p.EdgeType == 4) {
                w.BL(1);
                w.RC(4);
                w.BL(p.Degree);
                w.B(0);
                w.B(0);
                w.BL(int32_t(p.Knots.size()));
                w.BL(int32_t(p.Vertices.size()));
                for (double k : p.Knots)
                    w.BD(k);
                for (const CadHatch::Vertex& x : p.Vertices)
                    w.RD2(x.X, x.Y);
            } else {
                w.BL(1);
                w.RC(uint8_t(p.EdgeType));
                w.RD2(p.CenterX, p.CenterY);
                // Arc and ellipse share centre, angles and direction; the ellipse has its major
                // axis and ratio in place of a radius.
                if (p.EdgeType == 3) {
                    w.RD2(p.AxisX, p.AxisY);
                    w.BD(p.Ratio);
                } else {
                    w.BD(p.Radius);
                }
                w.BD(Radians(p.Start));
                w.BD(Radians(p.End));
                w.B(p.CounterClockwise);
            }
            w.BL(0);
        }
        w.BS(0);
        w.BS(1);
        // Solid fills have no pattern lines, so this test must agree with the Solid bit written
        // above.
        if (!h.Solid) {
            w.BD(0);
            w.BD(1);
            w.B(0);
            w.BS(int32_t(h.Lines.size()));
            for (const CadHatch::PatternLine& l : h.Lines) {
                w.BD(Radians(l.Angle));
                w.BD2(l.BaseX, l.BaseY);
                w.BD2(l.OffsetX, l.OffsetY);
                w.BS(int32_t(l.Dashes.size()));
                for (double d : l.Dashes)
                    w.BD(d);
            }
        }
        w.BL(0);
    });
}

} // namespace orvane::test
