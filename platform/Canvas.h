#pragma once
// The canvas: what all drawing code draws on, with the semantics of the
// Windows device context and the VCL canvas it stood on (pen, brush and font
// objects held by the canvas; current position; paths; clip regions; saved
// states; world transforms). Backends: a QImage (the views draw through one),
// a printer, a metafile recorder and a recording canvas for tests.
//
// Coordinates are device pixels (logical units after the world transform).
// Text is UTF-8.

#include "platform/Region.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class TBitmap;

// ---- pens ------------------------------------------------------------------

enum TPenStyle : uint8_t {
    psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame
};

// The raster operations of a pen (binary ROP2 codes in VCL order).
enum TPenMode : uint8_t {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// Process-wide: while above 1, every pen width set on a canvas is multiplied
// by it and rounded (printing through a metafile scales the pens this way).
extern double PenWidthFactor;

class TPen {
public:
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    int Width() const { return width_; }
    // Applies PenWidthFactor.
    void SetWidth(int width);
    // Stores the width as given (restoring a saved state, reading a metafile).
    void SetRawWidth(int width) { width_ = width; }

    friend bool operator==(const TPen&, const TPen&) = default;

private:
    int width_ = 1;
};

// ---- brushes ---------------------------------------------------------------

// The fill codes 0..7 of figures are these values.
enum TBrushStyle : uint8_t {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern bitmap; when set it replaces Style and Color (tiled from the
    // canvas origin).
    std::shared_ptr<const TBitmap> Bitmap;

    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// ---- fonts -----------------------------------------------------------------

enum TFontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

constexpr uint8_t DEFAULT_CHARSET = 1;

struct TFont {
    std::string Name = "Tahoma";
    // Positive: cell height in pixels (ascent + descent). Negative: character
    // height (cell height less internal leading). 0: a default size.
    int Height = -11;
    // Average character width in pixels; 0 keeps the natural width.
    int Width = 0;
    // Angle of the base line, tenths of a degree counter-clockwise.
    int Escapement = 0;
    int Orientation = 0;
    uint8_t Charset = DEFAULT_CHARSET;
    uint8_t Style = 0; // TFontStyleBits
    TColor Color = clBlack;

    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TTextMetric {
    int Height = 0;           // ascent + descent
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Text alignment (SetTextAlign): the reference point of TextOut.
enum TTextAlign : uint32_t {
    TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
    TA_NOUPDATECP = 0, TA_UPDATECP = 1
};

enum TBkMode { TRANSPARENT = 1, OPAQUE = 2 };

// ExtTextOut options.
enum TExtTextOutOption : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

// DrawText flags.
enum TDrawTextFlag : uint32_t {
    DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800
};

// ---- paths -----------------------------------------------------------------

// Point types read back from a path.
enum TPathPointType : uint8_t {
    PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6
};

// ---- transforms ------------------------------------------------------------

// x' = x·eM11 + y·eM21 + eDx; y' = x·eM12 + y·eM22 + eDy
struct XFORM {
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
    friend bool operator==(const XFORM&, const XFORM&) = default;
};

enum TModifyWorldTransformMode { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3 };

// Arc direction of Arc, Pie and Chord.
enum TArcDirection { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };

// Raster operations of the bitmap transfers.
enum TRop : uint32_t {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
    PATCOPY = 0x00F00021, PATINVERT = 0x005A0049
};

// ---- the canvas --------------------------------------------------------------

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // The drawing objects. Changes take effect at the next drawing call.
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFont& Font() const { return font_; }

    // With geometric pens on, a pen wider than 1 pixel whose style is not
    // solid and whose mode is not XOR draws as a geometric pen (square caps,
    // bevel joins) so that its dashes scale with the width; every other pen is
    // a cosmetic pen.
    bool GeometricPens() const { return geometricPens_; }
    void SetGeometricPens(bool on) { geometricPens_ = on; }

    // Whether a changed brush sets the background when it is next used (a
    // solid brush: opaque in its colour; any other: transparent). The
    // rendering engine and the figures choose a brush and never the
    // background: a hatch then shows the figures below through its gaps,
    // and the gaps of dashed lines and the cells of text drawn after a solid
    // fill take the fill's colour. Canvases that
    // keep that rule (the image and printer canvas, the metafile recorder,
    // which writes the background it gives) answer true until a metafile
    // player, whose records set the background themselves, switches it off.
    virtual bool BrushSetsBackground() const { return false; }
    virtual void SetBrushSetsBackground(bool) {}

    // Device size of the surface (0 × 0 for an unbounded recorder).
    virtual TSize Size() const = 0;
    // Pixels per inch of the device.
    virtual int DpiX() const { return 96; }
    virtual int DpiY() const { return 96; }

    // Current position.
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual TPoint PenPos() const = 0;

    // Lines and shapes with the current pen (and brush for closed shapes).
    virtual void Polyline(const TPoint* points, int count) = 0;
    virtual void Polygon(const TPoint* points, int count) = 0;
    virtual void PolyBezier(const TPoint* points, int count) = 0;   // 3n + 1 points
    virtual void PolyBezierTo(const TPoint* points, int count) = 0; // 3n points from the pen position
    virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) = 0;
    // Each box of the list drawn in turn as Rectangle (Ellipse) draws it:
    // many small marks at once, such as the handles of a large selection. A
    // canvas may fill them faster, with the same pixels.
    virtual void Rectangles(const TRect* boxes, size_t count);
    virtual void Ellipses(const TRect* boxes, size_t count);
    // The elliptic arc in the box from the radial through (x1, y1) to the
    // radial through (x2, y2), in the current arc direction.
    virtual void Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Fills with the brush only, right and bottom edges excluded.
    virtual void FillRect(const TRect& rect) = 0;
    virtual void FillRgn(HRGN region) = 0;
    virtual void SetPixel(int32_t x, int32_t y, TColor color) = 0;
    virtual TColor GetPixel(int32_t x, int32_t y) const = 0;

    virtual TPolyFillMode PolyFillMode() const = 0;
    virtual void SetPolyFillMode(TPolyFillMode mode) = 0;
    virtual TArcDirection ArcDirection() const = 0;
    virtual void SetArcDirection(TArcDirection dir) = 0;

    // Text, in the current font.
    virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
    // Options ETO_*; Rect (may be null) is the opaque or clip box; Dx (may be
    // null, one entry per character) the advance of each character.
    virtual void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                            std::string_view text, const int32_t* dx) = 0;
    // Returns the height of the text laid out; with DT_CALCRECT only sets
    // Rect's right and bottom edges and draws nothing.
    virtual int DrawText(std::string_view text, TRect& rect, uint32_t flags) = 0;
    virtual TSize TextExtent(std::string_view text) = 0;
    virtual TTextMetric TextMetrics() = 0;
    virtual int TextCharacterExtra() const = 0;
    virtual void SetTextCharacterExtra(int extra) = 0;
    virtual uint32_t TextAlign() const = 0;
    virtual void SetTextAlign(uint32_t align) = 0;
    virtual TBkMode BkMode() const = 0;
    virtual void SetBkMode(TBkMode mode) = 0;
    virtual TColor BkColor() const = 0;
    virtual void SetBkColor(TColor color) = 0;

    // Paths: between BeginPath and EndPath the drawing calls add to the path
    // instead of drawing.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    virtual void AbortPath() = 0;
    virtual void CloseFigure() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void StrokeAndFillPath() = 0;
    virtual void FlattenPath() = 0;
    // Replaces the path by the area the current pen would paint stroking it.
    virtual void WidenPath() = 0;
    // The path's points and types (TPathPointType, PT_CLOSEFIGURE or-ed onto
    // the last point of a closed figure). False when there is no closed path.
    virtual bool GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types) = 0;
    // A region of the path's area (0 when there is none); the path is consumed.
    virtual HRGN PathToRegion() = 0;

    // Clipping. SelectClipRgn copies the region (0 removes the clip).
    virtual int SelectClipRgn(HRGN region) = 0;
    virtual int ExtSelectClipRgn(HRGN region, TRegionCombine mode) = 0;
    virtual int IntersectClipRect(const TRect& rect) = 0;
    // Copies the clip into the existing region Dest: 1 when a clip is in
    // force, 0 when there is none, -1 on error.
    virtual int GetClipRgn(HRGN dest) = 0;
    virtual int GetClipBox(TRect& box) = 0;

    // Saved states: pen, brush, font, position, clip, transform and the modes.
    // SaveDC returns the new depth; RestoreDC(-1) pops one, RestoreDC(n)
    // returns to depth n - 1.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int saved) = 0;

    virtual XFORM WorldTransform() const = 0;
    virtual void SetWorldTransform(const XFORM& xf) = 0;
    virtual void ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode) = 0;

    // Bitmaps. Negative extents mirror. Rop is one of TRop.
    virtual void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                            int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop = SRCCOPY) = 0;
    // Pixels of the transparent colour are left out.
    virtual void TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                                int32_t sx, int32_t sy, int32_t sw, int32_t sh, TColor transparent) = 0;
    // Draw and StretchDraw copy with CopyMode (SRCCOPY unless set); a bitmap
    // marked transparent leaves out its transparent colour instead.
    void Draw(int32_t x, int32_t y, const TBitmap& src);
    void StretchDraw(const TRect& dest, const TBitmap& src);
    uint32_t CopyMode() const { return copyMode_; }
    void SetCopyMode(uint32_t rop) { copyMode_ = rop; }

protected:
    TPen pen_;
    TBrush brush_;
    TFont font_;
    bool geometricPens_ = false;
    uint32_t copyMode_ = SRCCOPY;
};

} // namespace orvane
