/*
 * Turns the bytes of single metafile records into plain structs, and images into the header and
 * bits that a bitmap record carries. The Decode functions read fields at fixed offsets and call
 * Require ahead of parts whose length the record itself gives. EmfRecordFits, ReadBitmapRecord and
 * ReadMaskedBitmapRecord instead answer false through fits and its helpers. Embedded pictures all
 * go through DecodeDib, which gives a null image for a format it does not read; EncodeDib goes the
 * other way. No state is kept between calls, but the offsets in EmfRecordFits and in the decoders
 * describe the same layouts and have to change together.
 */
#include "platform/EmfRecords.h"

#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace orvane {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw EMetafileError(message);
}

// A range test, so it leans on the 16-bit poly records having consecutive type numbers, from
// EMR_POLYBEZIER16 to EMR_POLYDRAW16 with the poly-poly kinds in between.
bool is16(uint32_t type)
{
    return type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16;
}

// COUNT points from AT on: 16-bit pairs when POINTSIZE is 4, else 32-bit ones.
std::vector<TPoint> readPoints(const TEmfRecord& r, uint64_t at, uint64_t count, uint64_t pointSize)
{
    // The count comes from a 32-bit field, so times 8 it stays far below the limit of 64 bits. The
    // range is checked before the vector is sized, so that an absurd count does not first turn
    // into a huge allocation.
    r.Require(at, count * pointSize);
    std::vector<TPoint> points(static_cast<size_t>(count));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = pointSize == 4 ? r.PointS(at + 4 * i) : r.PointL(at + 8 * i);
    return points;
}

// The largest picture a bitmap record may hold, in pixels.
constexpr uint64_t MaxDibPixels = uint64_t(1) << 26;

} // namespace

// The box takes 16 bytes from offset 8 and the two points follow at 24 and 32, which makes 40
// bytes, the size EmfRecordFits asks of the arc, chord, pie and arc-to records that share this
// layout.
TEmrArc DecodeArc(const TEmfRecord& r)
{
    return {r.RectL(8), r.PointL(24), r.PointL(32)};
}

TEmrAngleArc DecodeAngleArc(const TEmfRecord& r)
{
    return {r.PointL(8), r.U32(16), r.F32(20), r.F32(24)};
}

TEmrRoundRect DecodeRoundRect(const TEmfRecord& r)
{
    return {r.RectL(8), {r.I32(24), r.I32(28)}};
}

// Serves both point widths: the record type alone decides whether the points from offset 28 on are
// 4 or 8 bytes each, as nothing in the record's fields says so.
TEmrPoly DecodePoly(const TEmfRecord& r)
{
    TEmrPoly p;
    p.Bounds = r.RectL(8);
    const uint64_t count = r.U32(24);
    p.Points = readPoints(r, 28, count, is16(r.Type()) ? 4 : 8);
    return p;
}

// The counts start at offset 32 and the points come right behind them. Two polygons of 3 and 4
// points in 16-bit form have counts at 32 to 39 and points at 40 to 67, 7 points of 4 bytes.
TEmrPolyPoly DecodePolyPoly(const TEmfRecord& r)
{
    TEmrPolyPoly p;
    p.Bounds = r.RectL(8);
    const uint64_t polys = r.U32(24);
    const uint64_t total = r.U32(28);
    const uint64_t pointSize = is16(r.Type()) ? 4 : 8;
    r.Require(32, polys * 4);
    const uint64_t pointsAt = 32 + polys * 4;
    r.Require(pointsAt, total * pointSize);
    p.Counts.resize(static_cast<size_t>(polys));
    uint64_t sum = 0;
    for (size_t i = 0; i < p.Counts.size(); ++i) {
        p.Counts[i] = r.U32(32 + 4 * i);
        sum += p.Counts[i];
    }
    // Code that walks Points by adding up Counts would run past the end, or leave points over, if
    // the two disagreed. The sum is kept in 64 bits so that large counts cannot wrap round to a
    // matching total.
    if (sum != total)
        fail("Metafile record has inconsistent point counts");
    p.Points = readPoints(r, pointsAt, total, pointSize);
    return p;
}

// One type byte per point follows the whole point array. With 4 points in 16-bit form the points
// fill 28 to 43 and the types 44 to 47.
TEmrPolyDraw DecodePolyDraw(const TEmfRecord& r)
{
    TEmrPolyDraw p;
    p.Bounds = r.RectL(8);
    const uint64_t count = r.U32(24);
    const uint64_t pointSize = r.Type() == EMR_POLYDRAW16 ? 4 : 8;
    r.Require(28, count * pointSize);
    // The second range starts where the points end, so both arrays are covered before either
    // vector is filled.
    r.Require(28 + count * pointSize, count);
    p.Points = readPoints(r, 28, count, pointSize);
    p.Types.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < p.Types.size(); ++i)
        p.Types[i] = r.U8(28 + count * pointSize + i);
    return p;
}

// Two layouts end in one struct. The plain record has its width as a point, of which only the x at
// 16 is read, with the colour behind it at 24. In the extended record the pen's own fields start
// at 28, after four fields that place a bitmap and are not read here.
TEmrPen DecodePen(const TEmfRecord& r)
{
    TEmrPen p;
    p.Index = r.U32(8);
    if (r.Type() == EMR_CREATEPEN) {
        p.Style = r.U32(12);
        p.Width = r.I32(16);
        // A colour value holds red, green and blue in its low three bytes; the top byte is a flag
        // byte and is masked off so that it does not end up in the colour.
        p.Color = static_cast<TColor>(r.U32(24) & 0x00FFFFFF);
        return p;
    }
    p.Extended = true;
    p.Style = r.U32(28);
    p.Width = r.I32(32);
    p.BrushStyle = r.U32(36);
    p.Color = static_cast<TColor>(r.U32(40) & 0x00FFFFFF);
    p.Hatch = r.U32(44);
    const uint64_t entries = r.U32(48);
    // The entry count is trusted only for a user-defined style; for other styles the dash list
    // stays empty whatever the field says. EmfRecordFits makes the same distinction, so a pen it
    // accepts has room for its dashes.
    if ((p.Style & PS_STYLE_MASK) == PS_USERSTYLE) {
        r.Require(52, entries * 4);
        p.Dashes.resize(static_cast<size_t>(entries));
        for (size_t i = 0; i < p.Dashes.size(); ++i)
            p.Dashes[i] = r.U32(52 + 4 * i);
    }
    return p;
}

TEmrBrush DecodeBrush(const TEmfRecord& r)
{
    TEmrBrush b;
    b.Index = r.U32(8);
    b.Style = r.U32(12);
    b.Color = static_cast<TColor>(r.U32(16) & 0x00FFFFFF);
    b.Hatch = r.U32(20);
    return b;
}

// The four fields from 16 on are the offset and size of the bitmap header, then of the bits. A
// picture in a format DecodeDib does not read leaves Pattern null, without an error from here, so
// the caller has to look at it.
TEmrPatternBrush DecodePatternBrush(const TEmfRecord& r)
{
    TEmrPatternBrush b;
    b.Index = r.U32(8);
    b.Usage = r.U32(12);
    b.Pattern = DecodeDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28));
    return b;
}

TEmrFont DecodeFont(const TEmfRecord& r)
{
    // Covers the font fields and the face name in one check, so the single reads below stay inside
    // a range already asked for.
    r.Require(12, EMF_LOGFONTW_SIZE);
    TEmrFont f;
    f.Index = r.U32(8);
    f.Height = r.I32(12);
    f.Width = r.I32(16);
    f.Escapement = r.I32(20);
    f.Orientation = r.I32(24);
    f.Weight = r.I32(28);
    f.Italic = r.U8(32);
    f.Underline = r.U8(33);
    f.StrikeOut = r.U8(34);
    f.Charset = r.U8(35);
    f.OutPrecision = r.U8(36);
    f.ClipPrecision = r.U8(37);
    f.Quality = r.U8(38);
    f.PitchAndFamily = r.U8(39);
    std::u16string face;
    // The name field has 32 UTF-16 units from 40 on. A zero unit ends the name early, and a name
    // that fills the field without one ends at the bound.
    for (size_t i = 0; i < 32; ++i) {
        char16_t c = static_cast<char16_t>(r.U16(40 + 2 * i));
        if (c == 0)
            break;
        face.push_back(c);
    }
    f.FaceName = Utf16ToUtf8(face);
    return f;
}

namespace {

// The text part of a text output (EMRTEXT) at At: reference, count, string
// offset, options, box and advances offset; offsets count from the record's start.
void readEmrText(const TEmfRecord& r, uint64_t at, bool wide, TEmrExtTextOut& t)
{
    r.Require(at, 40);
    t.Reference = r.PointL(at);
    const uint64_t chars = r.U32(at + 8);
    const uint64_t offString = r.U32(at + 12);
    t.Options = r.U32(at + 16);
    t.Rect = r.RectL(at + 20);
    const uint64_t offDx = r.U32(at + 36);
    // A character takes at least one byte, so a count above the record's size cannot be right.
    // This caps the count before it sizes the text and the advances.
    if (chars > r.Size())
        fail("Metafile record is too short for its fields");
    r.Require(offString, chars * (wide ? 2 : 1));
    t.Text.resize(static_cast<size_t>(chars));
    // Narrow text is widened byte by byte with no code page applied: byte 0xE9 becomes the unit
    // 0x00E9. A caller that needs another character set has to map the units itself.
    for (size_t i = 0; i < t.Text.size(); ++i)
        t.Text[i] = wide ? static_cast<char16_t>(r.U16(offString + 2 * i)) : static_cast<char16_t>(r.U8(offString + i));
    // A zero offset means that the record gives no advances; Dx then stays empty, and otherwise it
    // has one entry for each character.
    if (offDx != 0 && chars > 0) {
        // With ETO_PDY each character has a pair, across and down, and only the first of the two
        // is kept. The advance of character 2 is then read at offDx + 16 instead of offDx + 8.
        const uint64_t step = (t.Options & ETO_PDY) ? 8 : 4;
        r.Require(offDx, chars * step);
        t.Dx.resize(static_cast<size_t>(chars));
        for (size_t i = 0; i < t.Dx.size(); ++i)
            t.Dx[i] = r.I32(offDx + step * i);
    }
}

} // namespace

// The text part starts at 36, which puts its character count at 44, its string offset at 48, its
// options at 52 and its advances offset at 72. EmfRecordFits reads those absolute offsets.
TEmrExtTextOut DecodeExtTextOut(const TEmfRecord& r)
{
    r.Require(0, EMF_EXTTEXTOUT_FIXED);
    TEmrExtTextOut t;
    t.Bounds = r.RectL(8);
    t.GraphicsMode = r.U32(24);
    t.ExScale = r.F32(28);
    t.EyScale = r.F32(32);
    readEmrText(r, 36, r.Type() != EMR_EXTTEXTOUTA, t);
    return t;
}

// The bounds, the graphics mode and the two scales are stored once for the record and copied into
// each text, so that every entry can be drawn like a single text output. The text parts lie one
// after the other, 40 bytes each, while their strings and advances may be anywhere in the record.
std::vector<TEmrExtTextOut> DecodePolyTextOut(const TEmfRecord& r)
{
    r.Require(0, EMF_POLYTEXTOUT_FIXED);
    const uint64_t count = r.U32(36);
    r.Require(EMF_POLYTEXTOUT_FIXED, count * 40);
    std::vector<TEmrExtTextOut> texts(static_cast<size_t>(count));
    for (size_t i = 0; i < texts.size(); ++i) {
        TEmrExtTextOut& t = texts[i];
        t.Bounds = r.RectL(8);
        t.GraphicsMode = r.U32(24);
        t.ExScale = r.F32(28);
        t.EyScale = r.F32(32);
        readEmrText(r, EMF_POLYTEXTOUT_FIXED + 40 * uint64_t(i), r.Type() != EMR_POLYTEXTOUTA, t);
    }
    return texts;
}

namespace {

// Whether [Offset, Offset + Length) lies inside the record.
bool fits(const TEmfRecord& r, uint64_t offset, uint64_t length)
{
    // Compares the length with what is left after the offset, since a sum of the two could wrap.
    // In a record of 100 bytes, offset 90 with length 20 fails because 20 is more than 10; offset
    // 100 with length 0 passes.
    return offset <= r.Size() && length <= r.Size() - offset;
}

// Whether a DIB's two parts lie inside the record.
bool dibFits(const TEmfRecord& r, size_t fieldsAt)
{
    // These reads are not checked here, so the caller must already know that the 16 bytes at
    // fieldsAt are in the record.
    const uint64_t offBmi = r.U32(fieldsAt), cbBmi = r.U32(fieldsAt + 4);
    const uint64_t offBits = r.U32(fieldsAt + 8), cbBits = r.U32(fieldsAt + 12);
    // A header size of zero means that there is no bitmap, as in a fill-only blit, and the other
    // three fields are then ignored.
    return cbBmi == 0 || (fits(r, offBmi, cbBmi) && fits(r, offBits, cbBits));
}

// Whether region data of a record lies inside it, header and rectangles.
bool regionFits(const TEmfRecord& r, size_t sizeAt, size_t dataAt)
{
    if (!fits(r, dataAt, 0))
        return false;
    const uint64_t cbData = r.U32(sizeAt);
    // No region data is a valid record, and DecodeRegion returns early for it in the same way.
    if (cbData == 0)
        return true;
    if (!fits(r, dataAt, cbData) || cbData < 32)
        return false;
    const uint64_t headerSize = r.U32(dataAt);
    const uint64_t count = r.U32(dataAt + 8);
    // The count is compared with a quotient, at 16 bytes a rectangle. With 64 bytes of data and a
    // 32-byte header, at most 2 rectangles fit.
    return headerSize >= 32 && headerSize <= cbData && count <= (cbData - headerSize) / 16;
}

} // namespace

// Tells in advance whether the record is long enough for its kind, without decoding or throwing
// for a short one. It judges lengths and point totals only: a bitmap that passes may still have a
// format DecodeDib turns down. Types not listed need just the 8 bytes of type and size.
bool EmfRecordFits(const TEmfRecord& r)
{
    if (r.Size() < 8)
        return false;
    const uint32_t type = r.Type();
    // The fixed fields first: what the decoders and the player read of each kind.
    uint64_t fixed = 8;
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: case EMR_POLYDRAW: case EMR_POLYDRAW16:
        fixed = 28;
        break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: fixed = 32; break;
    case EMR_SETWINDOWEXTEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX: case EMR_LINETO: case EMR_EXTSELECTCLIPRGN:
        fixed = 16;
        break;
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT:
    case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_CREATEBRUSHINDIRECT:
        fixed = 24;
        break;
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_SETARCDIRECTION: case EMR_RESTOREDC: case EMR_SELECTOBJECT:
    case EMR_CREATEPALETTE: case EMR_DELETEOBJECT: case EMR_SELECTCLIPPATH:
        fixed = 12;
        break;
    case EMR_SETPIXELV: fixed = 20; break;
    case EMR_SETWORLDTRANSFORM: fixed = 32; break;
    case EMR_MODIFYWORLDTRANSFORM: fixed = 36; break;
    case EMR_CREATEPEN: fixed = 28; break;
    case EMR_EXTCREATEPEN: fixed = 52; break;
    case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: case EMR_ROUNDRECT: fixed = 32; break;
    case EMR_EXTCREATEFONTINDIRECTW: fixed = 12 + EMF_LOGFONTW_SIZE; break;
    case EMR_ANGLEARC: fixed = 28; break;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: fixed = 40; break;
    case EMR_EXTTEXTOUTW: case EMR_EXTTEXTOUTA: fixed = EMF_EXTTEXTOUT_FIXED; break;
    case EMR_STRETCHDIBITS: fixed = EMF_STRETCHDIBITS_FIXED; break;
    case EMR_SETDIBITSTODEVICE: fixed = EMF_SETDIBITSTODEVICE_FIXED; break;
    case EMR_BITBLT: fixed = EMF_BITBLT_FIXED; break;
    case EMR_STRETCHBLT: case EMR_TRANSPARENTBLT: case EMR_ALPHABLEND: fixed = EMF_STRETCHBLT_FIXED; break;
    case EMR_FILLRGN: fixed = 32; break;
    case EMR_FRAMERGN: fixed = 40; break;
    case EMR_INVERTRGN: case EMR_PAINTRGN: fixed = 28; break;
    case EMR_OFFSETCLIPRGN: fixed = 16; break;
    case EMR_MASKBLT: fixed = EMF_MASKBLT_FIXED; break;
    case EMR_PLGBLT: fixed = EMF_PLGBLT_FIXED; break;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: fixed = EMF_POLYTEXTOUT_FIXED; break;
    default: break;
    }
    // This has to come before the second switch, which reads counts and offsets out of the fixed
    // part with no further check.
    if (r.Size() < fixed)
        return false;

    // Then the parts whose size the record gives.
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        return fits(r, 28, uint64_t(r.U32(24)) * 8);
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
        return fits(r, 28, uint64_t(r.U32(24)) * 4);
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        const uint64_t count = r.U32(24);
        // Each point brings its coordinates and one type byte, so 10 points in 16-bit form need 10
        // * 5 = 50 bytes.
        return fits(r, 28, count * ((type == EMR_POLYDRAW16 ? 4 : 8) + 1));
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const uint64_t polys = r.U32(24), total = r.U32(28);
        const uint64_t pointSize = is16(type) ? 4 : 8;
        // The counts must be known to fit before the loop below reads them; this also bounds the
        // number of turns the loop can take.
        if (!fits(r, 32, polys * 4) || !fits(r, 32 + polys * 4, total * pointSize))
            return false;
        uint64_t sum = 0;
        for (uint64_t i = 0; i < polys; ++i)
            sum += r.U32(32 + 4 * i);
        return sum == total;
    }
    case EMR_EXTCREATEPEN:
        return (r.U32(28) & PS_STYLE_MASK) != PS_USERSTYLE || fits(r, 52, uint64_t(r.U32(48)) * 4);
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: return dibFits(r, 16);
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        const uint64_t chars = r.U32(44);
        const uint64_t offDx = r.U32(72);
        if (!fits(r, r.U32(48), chars * (type == EMR_EXTTEXTOUTA ? 1 : 2)))
            return false;
        return offDx == 0 || chars == 0 || fits(r, offDx, chars * ((r.U32(52) & ETO_PDY) ? 8 : 4));
    }
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: return dibFits(r, 48);
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_TRANSPARENTBLT: case EMR_ALPHABLEND: return dibFits(r, 84);
    case EMR_EXTSELECTCLIPRGN: return regionFits(r, 8, 16);
    case EMR_FILLRGN: return regionFits(r, 24, 32);
    case EMR_FRAMERGN: return regionFits(r, 24, 40);
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: return regionFits(r, 24, 28);
    // Source and mask each have their own set of four fields, and either may be absent.
    case EMR_MASKBLT: return dibFits(r, 84) && dibFits(r, 112);
    case EMR_PLGBLT: return dibFits(r, 96) && dibFits(r, 124);
    case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: {
        const uint64_t count = r.U32(36);
        if (!fits(r, EMF_POLYTEXTOUT_FIXED, count * 40))
            return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = EMF_POLYTEXTOUT_FIXED + 40 * i;
            const uint64_t chars = r.U32(at + 8), offDx = r.U32(at + 36);
            if (!fits(r, r.U32(at + 12), chars * (type == EMR_POLYTEXTOUTA ? 1 : 2)))
                return false;
            if (offDx != 0 && chars != 0 && !fits(r, offDx, chars * ((r.U32(at + 16) & ETO_PDY) ? 8 : 4)))
                return false;
        }
        return true;
    }
    default: return true;
    }
}

// On false, b may be partly filled and is not to be used. A bitmap that is absent leaves its image
// null and still gives true, while one that is present but unreadable gives false, so a null Image
// or Mask after success means that the record has none.
bool ReadMaskedBitmapRecord(const TEmfRecord& r, TEmrMaskedBitmap& b)
{
    b = TEmrMaskedBitmap();
    size_t sourceAt, maskAt;
    if (r.Type() == EMR_MASKBLT) {
        if (!fits(r, 0, EMF_MASKBLT_FIXED))
            return false;
        b.XDest = r.I32(24);
        b.YDest = r.I32(28);
        // A mask blit has no source size of its own: it copies without scaling, so the
        // destination's size stands for both.
        b.CxDest = b.CxSrc = r.I32(32);
        b.CyDest = b.CySrc = r.I32(36);
        b.Rop = r.U32(40);
        b.XSrc = r.I32(44);
        b.YSrc = r.I32(48);
        sourceAt = 84;
        b.XMask = r.I32(100);
        b.YMask = r.I32(104);
        maskAt = 112;
    } else if (r.Type() == EMR_PLGBLT) {
        if (!fits(r, 0, EMF_PLGBLT_FIXED))
            return false;
        // Three corners give the parallelogram; the fourth follows from them.
        for (int i = 0; i < 3; ++i)
            b.Corners[i] = r.PointL(24 + 8 * size_t(i));
        b.XSrc = r.I32(48);
        b.YSrc = r.I32(52);
        b.CxSrc = r.I32(56);
        b.CySrc = r.I32(60);
        // This kind of record has no raster operation field, so a plain copy is filled in.
        b.Rop = SRCCOPY;
        sourceAt = 96;
        b.XMask = r.I32(112);
        b.YMask = r.I32(116);
        maskAt = 124;
    } else {
        return false;
    }
    // Both bitmaps are checked before DecodeDib sees them, so that a bad offset comes back as
    // false and does not reach its Require calls.
    if (!dibFits(r, sourceAt) || !dibFits(r, maskAt))
        return false;
    b.Bounds = r.RectL(8);
    if (r.U32(sourceAt + 4) != 0) {
        b.Image = DecodeDib(r, r.U32(sourceAt), r.U32(sourceAt + 4), r.U32(sourceAt + 8), r.U32(sourceAt + 12));
        if (b.Image.isNull())
            return false;
    }
    if (r.U32(maskAt + 4) != 0) {
        b.Mask = DecodeDib(r, r.U32(maskAt), r.U32(maskAt + 4), r.U32(maskAt + 8), r.U32(maskAt + 12));
        if (b.Mask.isNull())
            return false;
    }
    return true;
}

// The throwing form of ReadBitmapRecord, for callers that treat an unreadable bitmap as an error.
TEmrBitmap DecodeBitmap(const TEmfRecord& r)
{
    TEmrBitmap b;
    if (!ReadBitmapRecord(r, b))
        fail("Metafile bitmap has a format that cannot be read");
    return b;
}

// Each branch reads its own layout into the same fields, and the steps after them are shared. A
// record without a bitmap succeeds with a null Image. As in ReadMaskedBitmapRecord, b holds
// nothing dependable after false.
bool ReadBitmapRecord(const TEmfRecord& r, TEmrBitmap& b, const TBitmapPart& part)
{
    b = TEmrBitmap();
    uint32_t offBmi, cbBmi, offBits, cbBits;
    if (r.Type() == EMR_STRETCHDIBITS) {
        if (!fits(r, 0, EMF_STRETCHDIBITS_FIXED))
            return false;
        b.XDest = r.I32(24);
        b.YDest = r.I32(28);
        b.XSrc = r.I32(32);
        b.YSrc = r.I32(36);
        b.CxSrc = r.I32(40);
        b.CySrc = r.I32(44);
        offBmi = r.U32(48);
        cbBmi = r.U32(52);
        offBits = r.U32(56);
        cbBits = r.U32(60);
        b.Usage = r.U32(64);
        b.Rop = r.U32(68);
        b.CxDest = r.I32(72);
        b.CyDest = r.I32(76);
    } else if (r.Type() == EMR_SETDIBITSTODEVICE) {
        if (!fits(r, 0, EMF_SETDIBITSTODEVICE_FIXED))
            return false;
        b.XDest = r.I32(24);
        b.YDest = r.I32(28);
        b.XSrc = r.I32(32);
        b.YSrc = r.I32(36);
        // The picture goes to the device pixel for pixel, so one size serves as both source and
        // destination.
        b.CxSrc = b.CxDest = r.I32(40);
        b.CySrc = b.CyDest = r.I32(44);
        offBmi = r.U32(48);
        cbBmi = r.U32(52);
        offBits = r.U32(56);
        cbBits = r.U32(60);
        b.Usage = r.U32(64);
        b.Rop = SRCCOPY;
        // Only whole pictures: the bits of a band of scan lines are not read.
        if (r.U32(68) != 0)
            return false;
    } else if (r.Type() == EMR_BITBLT || r.Type() == EMR_STRETCHBLT || r.Type() == EMR_TRANSPARENTBLT ||
               r.Type() == EMR_ALPHABLEND) {
        if (!fits(r, 0, r.Type() == EMR_BITBLT ? EMF_BITBLT_FIXED : EMF_STRETCHBLT_FIXED))
            return false;
        b.XDest = r.I32(24);
        b.YDest = r.I32(28);
        b.CxDest = r.I32(32);
        b.CyDest = r.I32(36);
        b.Rop = r.U32(40);
        b.XSrc = r.I32(44);
        b.YSrc = r.I32(48);
        b.Usage = r.U32(80);
        offBmi = r.U32(84);
        cbBmi = r.U32(88);
        offBits = r.U32(92);
        cbBits = r.U32(96);
        if (r.Type() != EMR_BITBLT) {
            b.CxSrc = r.I32(100);
            b.CySrc = r.I32(104);
        } else {
            // A plain blit ends before the source size that the stretching kinds have at 100 and
            // 104, and takes the destination's.
            b.CxSrc = b.CxDest;
            b.CySrc = b.CyDest;
        }
    } else {
        return false;
    }
    if (!dibFits(r, r.Type() == EMR_STRETCHDIBITS || r.Type() == EMR_SETDIBITSTODEVICE ? 48 : 84))
        return false;
    b.Bounds = r.RectL(8);
    if (cbBmi != 0) {
        // The part asked for, of a picture whose header gives its size.
        std::optional<QRect> only;
        if (part && cbBmi >= DIB_INFOHEADER_SIZE && r.Has(offBmi, 12)) {
            // The height is widened before abs, as the lowest 32-bit value has no positive
            // counterpart in 32 bits. It would give 2^31, which the next test rejects because a
            // QRect holds ints.
            const int64_t width = r.I32(offBmi + 4), height = std::abs(int64_t(r.I32(offBmi + 8)));
            if (width > 0 && height > 0 && height <= INT32_MAX) {
                const QRect whole(0, 0, int(width), int(height));
                // The callback gets b with its bounds, positions, sizes and raster operation
                // filled in but no image yet, and answers in top-down pixels of the whole picture.
                // What it asks for beyond the picture is cut off.
                const QRect wanted = part(b, whole.size()).intersected(whole);
                // Asking for everything leaves only unset, which is the ordinary full decode.
                // Asking for nothing still decodes one pixel, because a null image would be taken
                // for an unreadable format just below.
                if (wanted != whole)
                    only = wanted.isEmpty() ? QRect(0, 0, 1, 1) : wanted;
            }
        }
        b.Image = DecodeDib(r, offBmi, cbBmi, offBits, cbBits, r.Type() == EMR_ALPHABLEND, only ? &*only : nullptr);
        if (b.Image.isNull())
            return false;
        if (only)
            b.ImageOrigin = only->topLeft();
    }
    b.YSrcTop = b.YSrc;
    if ((r.Type() == EMR_STRETCHDIBITS || r.Type() == EMR_SETDIBITSTODEVICE) && !b.Image.isNull() && r.I32(offBmi + 8) > 0)
        b.YSrcTop = static_cast<int32_t>(static_cast<int64_t>(b.Image.height()) - b.YSrc - b.CySrc);
    return true;
}

// Gives a 32-bit image with its top row first, whichever way the rows are stored, or a null image
// when the format or the sizes are not accepted. With only, just that part is converted and the
// result has the size of the part.
QImage DecodeDib(const TEmfRecord& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits,
                 bool premultipliedAlpha, const QRect* only)
{
    r.Require(offBmi, cbBmi);
    r.Require(offBits, cbBits);
    if (cbBmi < DIB_INFOHEADER_SIZE)
        return {};
    const uint32_t headerSize = r.U32(offBmi);
    if (headerSize < DIB_INFOHEADER_SIZE || headerSize > cbBmi)
        return {};
    const int64_t width = r.I32(offBmi + 4);
    const int64_t rawHeight = r.I32(offBmi + 8);
    const uint32_t bpp = r.U16(offBmi + 14);
    const uint32_t compression = r.U32(offBmi + 16);
    const uint64_t clrUsed = r.U32(offBmi + 32);
    const bool topDown = rawHeight < 0;
    // A negative height marks rows stored from the top down. The negation is done in 64 bits,
    // where it is defined for every 32-bit value.
    const int64_t height = topDown ? -rawHeight : rawHeight;
    // The limit of 2^26 pixels admits 8192 by 8192 exactly. It also keeps both sides small enough
    // for the int conversions further down.
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MaxDibPixels)
        return {};
    // Compressed pictures are turned down, and bit-field masks are accepted only for the two
    // depths that can use them.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};

    // Colour table or bit-field masks follow the info header.
    std::vector<QRgb> palette;
    // Without masks in the record, 16-bit pixels have five bits a channel, red highest; 32-bit
    // ones have a byte a channel.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bpp <= 8) {
        // Zero stands for a full table, and a count above what the depth can index is cut to it:
        // at 4 bits both 0 and 300 give 16 entries.
        uint64_t entries = clrUsed == 0 || clrUsed > (1u << bpp) ? (1u << bpp) : clrUsed;
        uint64_t at = offBmi + headerSize;
        // A table cut short by the end of the header block is read as far as it goes. The
        // subtraction cannot wrap, because headerSize was found to be no more than cbBmi.
        if (at + entries * 4 > offBmi + cbBmi)
            entries = (offBmi + cbBmi - at) / 4;
        for (uint64_t i = 0; i < entries; ++i) {
            uint32_t q = r.U32(at + 4 * i);
            palette.push_back(qRgb((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF));
        }
        if (palette.empty())
            return {};
    } else if (compression == BI_BITFIELDS) {
        // Both branches come to 40 bytes: the masks follow a plain info header, and in the longer
        // headers they are fields at that same place.
        uint64_t at = offBmi + (headerSize == DIB_INFOHEADER_SIZE ? DIB_INFOHEADER_SIZE : 40);
        if (at + 12 > offBmi + cbBmi)
            return {};
        for (int i = 0; i < 3; ++i)
            masks[i] = r.U32(at + 4 * i);
    }

    // Rows are padded to whole 4-byte units. A row 5 pixels wide at 24 bits has 120 bits; (120 +
    // 31) / 32 is 4 units, so 16 bytes, of which 15 are pixels.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    if (stride * static_cast<uint64_t>(height) > cbBits)
        return {};

    // Moves the masked bits down to bit 0 and scales them to 0 to 255. With mask 0x7C00 and value
    // 0x4000 the shift is 10, the channel is 16 of 31, and the result is 16 * 255 / 31 = 131. The
    // test for a zero mask comes first because the search for its lowest bit would not end.
    auto channel = [](uint32_t v, uint32_t mask) -> int {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        uint32_t m = mask >> shift;
        uint32_t c = (v >> shift) & m;
        return static_cast<int>(m == 0 ? 0 : c * 255 / m);
    };

    // Alpha is taken only from plain 32-bit pixels and only on request; otherwise the fourth byte
    // is ignored and the image is opaque.
    const bool alpha = premultipliedAlpha && bpp == 32 && compression == BI_RGB;
    // The columns and rows read: all, or those of Only.
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (only) {
        const QRect area = only->intersected(QRect(0, 0, int(width), int(height)));
        if (area.isEmpty())
            return {};
        // The right and bottom of a QRect are its last column and row, so 1 is added to get ends
        // that are not included.
        x0 = area.left(), y0 = area.top(), x1 = int64_t(area.right()) + 1, y1 = int64_t(area.bottom()) + 1;
    }
    QImage image(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // From here on the bytes are read through a bare pointer. What keeps those reads inside the
    // record is the Require on the bits together with the test of stride * height against cbBits.
    const uint8_t* bits = r.Bytes.data() + offBits;
    for (int64_t y = y0; y < y1; ++y) {
        // Source rows are counted in the whole picture, output rows from the top of the part. In a
        // bottom-up picture 10 rows high, row 0 is the last one stored, 9 strides in.
        const uint8_t* row = bits + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y - y0)));
        if (bpp == 24) {
            // The common case (pictures this program writes), in a loop of its own.
            for (int64_t x = x0; x < x1; ++x)
                out[x - x0] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            continue;
        }
        for (int64_t x = x0; x < x1; ++x) {
            QRgb c;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const uint64_t bit = static_cast<uint64_t>(x) * bpp;
                const uint32_t byte = row[bit / 8];
                // Pixels fill a byte from its high bits down. At 4 bits, pixel 3 starts at bit 12,
                // so it is in byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
                const uint32_t idx = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A short colour table leaves some indexes without an entry; they become black.
                c = idx < palette.size() ? palette[idx] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const uint32_t v = LoadLE<uint16_t>(row + 2 * x);
                c = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                break;
            }
            case 24:
                c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default: {
                const uint32_t v = LoadLE<uint32_t>(row + 4 * x);
                // In a premultiplied format no channel may exceed the alpha, so larger ones are
                // cut to it: with alpha 128, a red of 200 becomes 128.
                c = alpha ? qRgba(std::min(channel(v, masks[0]), int(v >> 24)), std::min(channel(v, masks[1]), int(v >> 24)),
                                  std::min(channel(v, masks[2]), int(v >> 24)), int(v >> 24))
                          : qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
                break;
            }
            }
            out[x - x0] = c;
        }
    }
    return image;
}

namespace {

// The row length of the 24-bit form written here. The header's image size, DibBitsSize and
// WriteDibBits all take it from this function, so they cannot disagree about the padding.
uint32_t dibStride(const QImage& image)
{
    return ((static_cast<uint32_t>(image.width()) * 24 + 31) / 32) * 4;
}

} // namespace

// The height is written as a positive number, which announces bottom-up rows, the order
// WriteDibBits uses. Fields not set stay zero: no colour table and no compression.
std::vector<uint8_t> DibInfoHeader(const QImage& image)
{
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    std::vector<uint8_t> bmi(DIB_INFOHEADER_SIZE, 0);
    auto put32 = [&](size_t at, uint32_t v) { StoreLE(bmi.data() + at, v); };
    put32(0, DIB_INFOHEADER_SIZE);
    put32(4, width);
    put32(8, height);
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte, and the high
    // bytes are already zero.
    bmi[12] = 1;
    bmi[14] = 24;
    put32(16, BI_RGB);
    put32(20, dibStride(image) * height);
    // An image with no resolution gets 3780 dots per metre, which is about 96 to the inch (3780 *
    // 0.0254).
    const int ppmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const int ppmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    put32(24, static_cast<uint32_t>(ppmX));
    put32(28, static_cast<uint32_t>(ppmY));
    return bmi;
}

size_t DibBitsSize(const QImage& image)
{
    return static_cast<size_t>(dibStride(image)) * static_cast<uint32_t>(image.height());
}

// The image must have 32-bit pixels, since its rows are read as QRgb, and bits must have room for
// DibBitsSize bytes. EncodeDib sees to both.
void WriteDibBits(const QImage& image, uint8_t* bits)
{
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    const uint32_t stride = dibStride(image);
    for (uint32_t y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        // The top row of the image goes to the last row of the buffer. The offset is worked out in
        // size_t so that a large picture does not overflow 32 bits.
        uint8_t* row = bits + static_cast<size_t>(stride) * (height - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(qBlue(in[x]));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(in[x]));
        }
        // The row's padding.
        for (uint32_t x = 3 * width; x < stride; ++x)
            row[x] = 0;
    }
}

void EncodeDib(const QImage& source, std::vector<uint8_t>& bmi, std::vector<uint8_t>& bits)
{
    // The conversion comes first because the three calls below must all see the same 32-bit image.
    // Alpha is not carried into the 24-bit result.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    bmi = DibInfoHeader(image);
    bits.resize(DibBitsSize(image));
    WriteDibBits(image, bits.data());
}

// The switch only finds where the data and its size are for each kind; the data itself has one
// format and is read once below. The clip record has a mode and no bounds, the others have bounds.
TEmrRegion DecodeRegion(const TEmfRecord& r)
{
    TEmrRegion g;
    uint64_t cbData = 0, dataAt = 0;
    switch (r.Type()) {
    case EMR_EXTSELECTCLIPRGN:
        cbData = r.U32(8);
        g.Mode = r.U32(12);
        dataAt = 16;
        break;
    case EMR_FILLRGN:
        g.Bounds = r.RectL(8);
        cbData = r.U32(24);
        g.Brush = r.U32(28);
        dataAt = 32;
        break;
    case EMR_FRAMERGN:
        g.Bounds = r.RectL(8);
        cbData = r.U32(24);
        g.Brush = r.U32(28);
        g.Frame = {r.I32(32), r.I32(36)};
        dataAt = 40;
        break;
    case EMR_INVERTRGN:
    case EMR_PAINTRGN:
        g.Bounds = r.RectL(8);
        cbData = r.U32(24);
        dataAt = 28;
        break;
    default:
        fail("Metafile record is not a region record");
    }
    // Returns before Empty is cleared, so a record with no region data can be told from one whose
    // region has zero rectangles.
    if (cbData == 0)
        return g;
    r.Require(dataAt, cbData);
    if (cbData < 32)
        fail("Metafile region data is truncated");
    const uint64_t headerSize = r.U32(dataAt);
    const uint64_t count = r.U32(dataAt + 8);
    // The same limits as in regionFits, tested before count sizes the list, so that a false count
    // cannot reserve a great deal of memory.
    if (headerSize < 32 || headerSize > cbData || count > (cbData - headerSize) / 16)
        fail("Metafile region data is truncated");
    g.Empty = false;
    g.Rects.reserve(static_cast<size_t>(count));
    // The rectangles start after the size the header gives for itself, which may be more than 32.
    for (uint64_t i = 0; i < count; ++i)
        g.Rects.push_back(r.RectL(dataAt + headerSize + 16 * i));
    return g;
}

// Six floats, 24 bytes from the offset given: the two-by-two matrix row by row, then the shift.
// The caller passes the offset, so any record that holds a transform can use this.
XFORM DecodeXform(const TEmfRecord& r, size_t offset)
{
    XFORM x;
    x.eM11 = r.F32(offset);
    x.eM12 = r.F32(offset + 4);
    x.eM21 = r.F32(offset + 8);
    x.eM22 = r.F32(offset + 12);
    x.eDx = r.F32(offset + 16);
    x.eDy = r.F32(offset + 20);
    return x;
}

} // namespace orvane
