#pragma once
// Typed views of the enhanced metafile records: each decoder reads one record
// kind field by field, checking every count and offset against the record,
// and throws EMetafileError ("Metafile record is too short for its fields" or
// a more precise message) for a record it cannot read.

#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QImage>
#include <QPoint>
#include <QPolygonF>
#include <QRegion>

#include <functional>
#include <string>
#include <vector>

namespace orvane {

// Offset of the options field in EXTTEXTOUTW and EXTTEXTOUTA.
constexpr size_t EMR_EXTTEXTOUT_OPTIONS_OFFSET = 52;

// POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO and their 16-bit forms.
struct TEmrPoly {
    TRect Bounds;
    std::vector<TPoint> Points;
};
// POLYPOLYLINE, POLYPOLYGON and their 16-bit forms.
struct TEmrPolyPoly {
    TRect Bounds;
    std::vector<uint32_t> Counts;
    std::vector<TPoint> Points;
};
// POLYDRAW and POLYDRAW16.
struct TEmrPolyDraw {
    TRect Bounds;
    std::vector<TPoint> Points;
    std::vector<uint8_t> Types;
};
// CREATEPEN and EXTCREATEPEN.
struct TEmrPen {
    uint32_t Index = 0;
    uint32_t Style = 0;   // TEmfPenStyle bits
    int32_t Width = 0;
    TColor Color = 0;
    uint32_t BrushStyle = BS_SOLID; // extended pens
    uint32_t Hatch = 0;
    std::vector<uint32_t> Dashes;   // PS_USERSTYLE
    bool Extended = false;
};
// CREATEBRUSHINDIRECT.
struct TEmrBrush {
    uint32_t Index = 0;
    uint32_t Style = BS_SOLID;
    TColor Color = 0;
    uint32_t Hatch = 0;
};
// CREATEDIBPATTERNBRUSHPT and CREATEMONOBRUSH.
struct TEmrPatternBrush {
    uint32_t Index = 0;
    uint32_t Usage = 0;
    QImage Pattern;
};
// EXTCREATEFONTINDIRECTW (the logical font part).
struct TEmrFont {
    uint32_t Index = 0;
    int32_t Height = 0, Width = 0, Escapement = 0, Orientation = 0, Weight = 0;
    uint8_t Italic = 0, Underline = 0, StrikeOut = 0, Charset = 0;
    uint8_t OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0;
    std::string FaceName; // UTF-8, at most 32 UTF-16 units
};
// EXTTEXTOUTW and EXTTEXTOUTA.
struct TEmrExtTextOut {
    TRect Bounds;
    uint32_t GraphicsMode = 0;
    float ExScale = 0, EyScale = 0;
    TPoint Reference;
    uint32_t Options = 0;
    TRect Rect;
    std::u16string Text;        // the characters as stored (8-bit ones widened)
    std::vector<int32_t> Dx;    // one per character (the x of each pair with ETO_PDY), may be empty
};
// STRETCHDIBITS, SETDIBITSTODEVICE, BITBLT, STRETCHBLT, TRANSPARENTBLT and
// ALPHABLEND (with a source bitmap or none; Rop holds the transparent colour
// of TRANSPARENTBLT and the blend function of ALPHABLEND, whose image keeps
// its alpha).
struct TEmrBitmap {
    TRect Bounds;
    int32_t XDest = 0, YDest = 0, CxDest = 0, CyDest = 0;
    int32_t XSrc = 0, YSrc = 0, CxSrc = 0, CySrc = 0;
    // YSrc measured from the top of Image (a bottom-up DIB counts from its bottom row).
    int32_t YSrcTop = 0;
    uint32_t Rop = 0;
    uint32_t Usage = 0;
    QImage Image;   // top-down; null for a blit without a source
    // Where Image's top left pixel lies in the record's picture (a record
    // read for a part of its picture holds that part alone).
    QPoint ImageOrigin;
};
// The part of a record's picture (of Size pixels) to read, from the
// record's other fields.
using TBitmapPart = std::function<QRect(const TEmrBitmap& b, QSize size)>;
// MASKBLT and PLGBLT: a source picture drawn through an optional 1-bit mask.
struct TEmrMaskedBitmap {
    TRect Bounds;
    // MASKBLT: the destination box.
    int32_t XDest = 0, YDest = 0, CxDest = 0, CyDest = 0;
    // PLGBLT: the corners of the destination parallelogram that the source's
    // upper-left, upper-right and lower-left corners go to.
    TPoint Corners[3];
    int32_t XSrc = 0, YSrc = 0, CxSrc = 0, CySrc = 0;
    uint32_t Rop = 0;        // MASKBLT: the foreground operation in the low 24 bits
    QImage Image;            // top-down; null for a blit without a source
    QImage Mask;             // null when the record has no mask
    int32_t XMask = 0, YMask = 0;
};
// EXTSELECTCLIPRGN, FILLRGN, PAINTRGN, INVERTRGN, FRAMERGN.
struct TEmrRegion {
    TRect Bounds;
    uint32_t Mode = 0;      // EXTSELECTCLIPRGN
    uint32_t Brush = 0;     // FILLRGN, FRAMERGN
    TSize Frame;            // FRAMERGN
    std::vector<TRect> Rects;
    bool Empty = true;      // EXTSELECTCLIPRGN without data
};

// ARC, ARCTO, CHORD, PIE: the box and the points on the two radials.
struct TEmrArc {
    TRect Box;
    TPoint Start, End;
};
// ANGLEARC: centre, radius and angles in degrees (counter-clockwise).
struct TEmrAngleArc {
    TPoint Center;
    uint32_t Radius = 0;
    float StartAngle = 0, SweepAngle = 0;
};
// ROUNDRECT: the box and the corner ellipse's size.
struct TEmrRoundRect {
    TRect Box;
    TSize Corner;
};

TEmrArc DecodeArc(const TEmfRecord& r);
TEmrAngleArc DecodeAngleArc(const TEmfRecord& r);
TEmrRoundRect DecodeRoundRect(const TEmfRecord& r);
TEmrPoly DecodePoly(const TEmfRecord& r);
TEmrPolyPoly DecodePolyPoly(const TEmfRecord& r);
TEmrPolyDraw DecodePolyDraw(const TEmfRecord& r);
TEmrPen DecodePen(const TEmfRecord& r);
TEmrBrush DecodeBrush(const TEmfRecord& r);
TEmrPatternBrush DecodePatternBrush(const TEmfRecord& r);
TEmrFont DecodeFont(const TEmfRecord& r);
TEmrExtTextOut DecodeExtTextOut(const TEmfRecord& r);
// POLYTEXTOUTW and POLYTEXTOUTA: each string as its own text output.
std::vector<TEmrExtTextOut> DecodePolyTextOut(const TEmfRecord& r);
// MASKBLT and PLGBLT; false for a record that cannot be read.
bool ReadMaskedBitmapRecord(const TEmfRecord& r, TEmrMaskedBitmap& bitmap);
TEmrBitmap DecodeBitmap(const TEmfRecord& r);
// The same without an exception: false for a record that cannot be read
// (fields outside the record, a picture in a format not read here).
bool ReadBitmapRecord(const TEmfRecord& r, TEmrBitmap& bitmap, const TBitmapPart& part = {});

// Whether every field the decoders above read of the record (fixed fields,
// counted points, strings, advances, dashes, region data, the two parts of a
// picture) lies inside it, and the point counts of a poly-poly record add
// up. Cheap and without exceptions: the player passes over records that do
// not fit without decoding them.
bool EmfRecordFits(const TEmfRecord& r);
TEmrRegion DecodeRegion(const TEmfRecord& r);
XFORM DecodeXform(const TEmfRecord& r, size_t offset);

// A device-independent bitmap (info header, colour table, bits) as an image;
// a null image when the format is not one this program reads.
// With PremultipliedAlpha a 32-bit picture keeps its alpha (premultiplied,
// as ALPHABLEND gives it).
// With Only, just that part of it (within it, not empty) is read.
QImage DecodeDib(const TEmfRecord& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits,
                 bool premultipliedAlpha = false, const QRect* only = nullptr);
// The 24-bit bottom-up DIB of an image: info header in Bmi, pixels in Bits.
void EncodeDib(const QImage& image, std::vector<uint8_t>& bmi, std::vector<uint8_t>& bits);
// The same in steps, for a record that takes the pixels in place: the info
// header of Image's DIB, the size of its pixels, and the pixels written into
// that many bytes at Bits. Image is in QImage::Format_RGB32.
std::vector<uint8_t> DibInfoHeader(const QImage& image);
size_t DibBitsSize(const QImage& image);
void WriteDibBits(const QImage& image, uint8_t* bits);

} // namespace orvane
