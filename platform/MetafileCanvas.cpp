/*
 * Records canvas drawing calls as enhanced metafile records and, at Close, moves them with a
 * finished header into the metafile given to the constructor. Pens, brushes and fonts are recorded
 * lazily: a drawing call compares the current tool with the one last recorded and writes a new
 * object into a handle slot when they differ. state_ mirrors what a player of the records would
 * hold (mapping, clip, position, selected slots), so repeated settings can be left out and points
 * turned into device pixels. Those pixels grow the picture's bounds, from which the header is
 * made. While a path is open, shapes also go into path_ in logical units and count toward the
 * bounds once that path is drawn. The metafile receives its records at Close, which the destructor
 * runs if nobody has.
 */
#include "platform/MetafileCanvas.h"

#include "platform/Bitmap.h"
#include "platform/CanvasState.h"
#include "platform/EmfRecords.h"
#include "platform/Endian.h"
#include "platform/QtRegion.h"
#include "platform/Round.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <cmath>
#include <limits>
#include <numbers>

namespace orvane {

namespace {

// Half the side of the square that stands for "no clip". Twice this value is 1 << 29, so the
// square's origin and its size both still fit an int32_t.
constexpr int32_t Huge = 1 << 28;

// Tells whether a whole record may use the compact 16-bit point form. The form is chosen per
// record, so a single coordinate of 32768 sends all of its points to the 32-bit form.
bool fits16(const TPoint* points, int count)
{
    for (int i = 0; i < count; ++i) {
        if (points[i].X < INT16_MIN || points[i].X > INT16_MAX || points[i].Y < INT16_MIN || points[i].Y > INT16_MAX)
            return false;
    }
    return true;
}

// Resolves the colour first and then clears the top byte, so that the value can go into a record's
// colour field and be compared as a plain number.
uint32_t rgb(TColor c)
{
    return static_cast<uint32_t>(ColorToRGB(c)) & 0x00FFFFFF;
}

QTransform qtransform(const TAffine& a)
{
    return QTransform(a.M11, a.M12, a.M21, a.M22, a.Dx, a.Dy);
}

// Levels out the pen mode before two pens are compared. The mode travels in its own EMR_SETROP2
// record, so a change of mode alone must not create a new pen object.
TPen comparablePen(TPen p)
{
    p.Mode = pmCopy;
    return p;
}

// Levels out the colour before two fonts are compared, since text colour is a separate record and
// not part of the font object.
TFont comparableFont(TFont f)
{
    f.Color = clBlack;
    return f;
}

// Lays a region out as region data: a 32-byte header (four counts, then the bounding box) followed
// by 16 bytes for each rectangle. Both emitClipRecord and FillRgn embed the result.
std::vector<uint8_t> regionData(const QRegion& region)
{
    std::vector<uint8_t> d;
    auto put = [&](uint32_t v) { AppendLE(d, v); };
    const QRect b = region.boundingRect();
    const uint32_t count = static_cast<uint32_t>(region.rectCount());
    put(32);
    put(1);
    put(count);
    put(count * 16);
    put(static_cast<uint32_t>(b.left()));
    put(static_cast<uint32_t>(b.top()));
    // Right and bottom are written as exclusive edges, worked out from the width because
    // QRect::right() is one less. A rectangle at 10,20 of size 5 by 5 becomes 10, 20, 15, 25.
    put(static_cast<uint32_t>(b.left() + b.width()));
    put(static_cast<uint32_t>(b.top() + b.height()));
    for (const QRect& r : region) {
        put(static_cast<uint32_t>(r.left()));
        put(static_cast<uint32_t>(r.top()));
        put(static_cast<uint32_t>(r.left() + r.width()));
        put(static_cast<uint32_t>(r.top() + r.height()));
    }
    return d;
}

} // namespace

// A resolution that is zero, negative or not finite is replaced: the vertical one falls back to
// the horizontal one, and that to 96 dots per inch (about 3.78 pixels per mm). The preset size is
// read here because Close clears the metafile before filling it. The metafile is held by reference
// and has to outlive this canvas.
TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, double pixelsPerMMX, double pixelsPerMMY)
    : metafile_(metafile),
      ppmmX_(pixelsPerMMX > 0 && std::isfinite(pixelsPerMMX) ? pixelsPerMMX : 96 / 25.4),
      ppmmY_(pixelsPerMMY > 0 && std::isfinite(pixelsPerMMY) ? pixelsPerMMY : (pixelsPerMMX > 0 && std::isfinite(pixelsPerMMX) ? pixelsPerMMX : 96 / 25.4)),
      presetMMWidth_(metafile.MMWidth()),
      presetMMHeight_(metafile.MMHeight())
{
    // Slot 0 is taken out of use here: a slot number of 0 in state_ means that no object has been
    // recorded yet, and release ignores it.
    refs_.push_back(0);
    // The bounds start inside out, so the first included point sets all four edges, and Close can
    // tell an empty picture by min being greater than max.
    minX_ = minY_ = std::numeric_limits<double>::infinity();
    maxX_ = maxY_ = -std::numeric_limits<double>::infinity();
    state_.Pen = pen_;
    state_.Brush = brush_;
    state_.Font = font_;
}

// An exception that left a destructor would end the program, so a failure to finish the picture is
// swallowed here. Call Close directly where the failure matters.
TMetafileCanvas::~TMetafileCanvas()
{
    try {
        Close();
    } catch (...) {
    }
}

int TMetafileCanvas::DpiX() const
{
    return Round(ppmmX_ * 25.4);
}

int TMetafileCanvas::DpiY() const
{
    return Round(ppmmY_ * 25.4);
}

// Ends the recording and hands it over. A second call returns at once, so an explicit Close
// followed by the destructor leaves the metafile as the first call made it. The flag is set before
// the work, so a Close that throws halfway is not tried again.
void TMetafileCanvas::Close()
{
    if (closed_)
        return;
    closed_ = true;
    put(TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(EMF_EOF_SIZE).Finish());

    TMetafileHeader h;
    if (minX_ <= maxX_ && minY_ <= maxY_) {
        const QRect pixels = EdgesToPixelRect(QRectF(QPointF(std::floor(minX_), std::floor(minY_)),
                                                     QPointF(std::ceil(maxX_), std::ceil(maxY_))));
        // Header bounds are inclusive pixels. A shape without extent in one direction could give a
        // right edge left of its left edge, which would read as empty, so the edge is pulled back
        // to one pixel.
        h.Bounds = {pixels.left(), pixels.top(), pixels.right(), pixels.bottom()};
        if (h.Bounds.Right < h.Bounds.Left)
            h.Bounds.Right = h.Bounds.Left;
        if (h.Bounds.Bottom < h.Bounds.Top)
            h.Bounds.Bottom = h.Bounds.Top;
    } else {
        h.Bounds = {0, 0, -1, -1};
    }
    // Describes the reference device as 1000 mm wide and high with the matching number of pixels,
    // which keeps the fraction of the resolution: at 96 dots per inch that is 3780 pixels per 1000
    // mm.
    h.Device = {Round(ppmmX_ * 1000), Round(ppmmY_ * 1000)};
    h.Millimeters = {1000, 1000};
    h.Micrometers = {1000000, 1000000};
    // A size preset on the metafile wins over what was drawn. Without one the frame follows the
    // bounds, and an empty picture keeps the header's default frame.
    if (presetMMWidth_ > 0 && presetMMHeight_ > 0) {
        h.Frame = {0, 0, presetMMWidth_, presetMMHeight_};
    } else if (h.Bounds.Right >= h.Bounds.Left) {
        h.Frame = FrameOfBounds(h.Bounds, ppmmX_, ppmmY_);
    }
    h.Description = u"Orvane";
    // The count includes the reserved slot 0. It is the highest number of slots in use at one time
    // plus that one, because freed slots are handed out again.
    h.Handles = static_cast<uint32_t>(refs_.size());
    // Clear comes first, as it would otherwise wipe the header and records that are set next.
    metafile_.Clear();
    metafile_.Header() = h;
    metafile_.Records() = std::move(records_);
    records_.clear();
}

// ---- helpers ---------------------------------------------------------------------

void TMetafileCanvas::emitValue(uint32_t type, uint32_t value)
{
    put(TEmfRecordBuilder(type).U32(value).Finish());
}

// Logical points pass through the world transform first and through the window and viewport
// mapping second. The result is computed afresh on each call, so a change of mapping counts from
// the next shape on.
TAffine TMetafileCanvas::toDevice() const
{
    return Then(state_.World, state_.Mapping.ToDevice(ppmmX_, ppmmY_));
}

// Takes one device point, widened by pad on all sides, into the bounds. A value that is not finite
// is dropped, since one infinity would spoil the bounds for the whole picture.
void TMetafileCanvas::include(double x, double y, double pad)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    minX_ = std::min(minX_, x - pad);
    minY_ = std::min(minY_, y - pad);
    maxX_ = std::max(maxX_, x + pad);
    maxY_ = std::max(maxY_, y + pad);
}

// Counts logical points toward the picture's bounds. Inside a path nothing is counted, because the
// figure may yet be aborted; emitPathDrawing counts it when it is drawn.
void TMetafileCanvas::includeLogical(const TPoint* points, size_t count, bool withPen)
{
    if (inPath_)
        return;
    const TAffine t = toDevice();
    double pad = 0;
    // Half the pen's width lies outside the outline. The width is scaled by the square root of the
    // determinant, the mean scale of the transform, and is at least one pixel: a pen of 3 at scale
    // 2 has determinant 4, so it is 6 pixels wide and pads by 3.
    if (withPen && pen_.Style != psClear)
        pad = std::max(1.0, pen_.Width() * std::sqrt(std::abs(t.Determinant()))) / 2;
    for (size_t i = 0; i < count; ++i)
        include(t.X(points[i].X, points[i].Y), t.Y(points[i].X, points[i].Y), pad);
}

// All four corners are passed on, not two, because under a rotation the outermost point can be any
// one of them.
void TMetafileCanvas::includeBox(int32_t l, int32_t t, int32_t r, int32_t b, bool withPen)
{
    const TPoint pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    includeLogical(pts, 4, withPen);
}

// Returns a handle slot with one reference, which belongs to the current selection. The slot freed
// last is reused first, and the table grows only when none is free.
uint32_t TMetafileCanvas::allocSlot()
{
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(refs_.size());
        refs_.push_back(0);
    }
    refs_[slot] = 1;
    return slot;
}

// Drops one reference, and when it was the last writes the delete record and frees the slot. A
// slot that a saved state still holds therefore survives, because RestoreDC will need the object
// again. Slot 0 and slots outside the table are ignored.
void TMetafileCanvas::release(uint32_t slot)
{
    if (slot == 0 || slot >= refs_.size() || refs_[slot] <= 0)
        return;
    if (--refs_[slot] == 0) {
        emitValue(EMR_DELETEOBJECT, slot);
        free_.push_back(slot);
    }
}

// The new object is selected before the old one is released, so the delete record never names an
// object that is still selected. With pens alone, slot 1 is in use, the next pen takes slot 2,
// slot 1 is deleted, and the pen after that gets slot 1 again.
void TMetafileCanvas::selectSlot(uint32_t& current, uint32_t slot)
{
    emitValue(EMR_SELECTOBJECT, slot);
    const uint32_t old = current;
    current = slot;
    release(old);
}

// True when the current brush has yet to have its effect on the background mode and colour. BkMode
// and BkColor are const and cannot write records, so they ask this and answer as if the effect had
// taken place.
bool TMetafileCanvas::pendingBrushBackground() const
{
    return brushSetsBackground_ && (!state_.BkBrushKnown || !(brush_ == state_.BkBrush));
}

// Lets a newly set brush change the background as its style demands: a plain solid brush gives an
// opaque background in its colour, others a transparent one. It runs once per brush change and is
// put off until a tool is used or the background is set, so that brushes nobody draws with leave
// no records.
void TMetafileCanvas::realizeBrushBackground()
{
    if (!drawing() || (state_.BkBrushKnown && brush_ == state_.BkBrush))
        return;
    if (brushSetsBackground_) {
        if (brush_.Style == bsSolid && !brush_.Bitmap) {
            setRecorded(state_.BkMode, OPAQUE, EMR_SETBKMODE, OPAQUE);
            setRecorded(state_.BkColor, brush_.Color, EMR_SETBKCOLOR, rgb(brush_.Color));
        } else {
            setRecorded(state_.BkMode, TRANSPARENT, EMR_SETBKMODE, TRANSPARENT);
        }
    }
    // The brush is noted even when it does not set the background. If brushSetsBackground_ is
    // switched on later, the brush already seen is not applied after the fact.
    state_.BkBrush = brush_;
    state_.BkBrushKnown = true;
}

// Brings the recorded pen in line with pen_ before a shape is written. The mode is compared and
// written separately, and the pen object is made anew only when something other than the mode
// differs or the choice between geometric and plain pen changes.
void TMetafileCanvas::usePen()
{
    realizeBrushBackground();
    const uint32_t rop = Rop2FromPenMode(pen_.Mode);
    if (rop != state_.RecRop2) {
        emitValue(EMR_SETROP2, rop);
        state_.RecRop2 = rop;
    }
    // The extended pen is kept for wide lines with a pattern. Solid and clear pens, widths up to 1
    // and xor drawing use the plain pen record.
    const bool geometric = geometricPens_ && pen_.Width() > 1 && pen_.Style != psSolid && pen_.Style != psClear &&
                           pen_.Mode != pmXor;
    if (state_.PenSlot != 0 && comparablePen(pen_) == comparablePen(state_.RecPen) && geometric == state_.RecGeometric)
        return;
    const uint32_t slot = allocSlot();
    const uint32_t style = static_cast<uint32_t>(pen_.Style);
    if (geometric) {
        // The four zeros after the slot say that no bitmap comes with the pen, and the two at the
        // end give no hatch and no custom dash list.
        put(TEmfRecordBuilder(EMR_EXTCREATEPEN)
                 .U32(slot).U32(0).U32(0).U32(0).U32(0)
                 .U32(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL | style)
                 .U32(static_cast<uint32_t>(pen_.Width()))
                 .U32(BS_SOLID).U32(rgb(pen_.Color)).U32(0).U32(0)
                 .Finish());
    } else {
        put(TEmfRecordBuilder(EMR_CREATEPEN).U32(slot).U32(style).I32(pen_.Width()).I32(0).U32(rgb(pen_.Color)).Finish());
    }
    // RecPen and RecGeometric must describe the object just written, as the next call compares
    // against them to decide whether the slot can be kept.
    state_.RecPen = pen_;
    state_.RecGeometric = geometric;
    selectSlot(state_.PenSlot, slot);
    // No line is also the stock pen, selected after the pen made for it:
    // some readers (Inkscape) keep drawing with the pen before a null pen of
    // the file's own, and readers that pass over stock objects keep this one.
    if (pen_.Style == psClear)
        emitValue(EMR_SELECTOBJECT, EMF_STOCK_OBJECT | NULL_PEN);
}

// The pen for a line from the current position: a pen selected after the
// move is followed by the move again, so that the line starts where it should
// for readers that drop the move at the selection (outside a path only: there
// a second move would start a new figure).
void TMetafileCanvas::usePenAtPosition()
{
    // A growing record list is the sign that usePen wrote something, be it a mode, a background
    // setting or a pen.
    const size_t before = records_.size();
    usePen();
    if (records_.size() != before && !inPath_)
        put(TEmfRecordBuilder(EMR_MOVETOEX).I32(state_.Pos.X).I32(state_.Pos.Y).Finish());
}

// Brings the recorded brush in line with brush_. The full brush is compared, so a change of
// colour, style or bitmap makes a new object, while drawing twice with the same brush writes
// nothing the second time.
void TMetafileCanvas::useBrush()
{
    realizeBrushBackground();
    if (state_.BrushSlot != 0 && brush_ == state_.RecBrush)
        return;
    const uint32_t slot = allocSlot();
    if (brush_.Bitmap && !brush_.Bitmap->Empty()) {
        std::vector<uint8_t> bmi, bits;
        EncodeDib(brush_.Bitmap->Image(), bmi, bits);
        TEmfRecordBuilder b(EMR_CREATEDIBPATTERNBRUSHPT);
        // The fixed part of this record takes 32 bytes, so the bitmap header starts at offset 32
        // and the pixels right behind it, at 32 plus the header's size.
        b.U32(slot).U32(DIB_RGB_COLORS).U32(32).U32(static_cast<uint32_t>(bmi.size()));
        b.U32(32 + static_cast<uint32_t>(bmi.size())).U32(static_cast<uint32_t>(bits.size()));
        b.Bytes(bmi.data(), bmi.size()).Bytes(bits.data(), bits.size());
        put(b.Finish());
    } else {
        // Hatch numbers count from bsHorizontal, which becomes 0. This relies on the hatch styles
        // being the last ones of the enumeration and in the order of the record's hatch values.
        uint32_t style = BS_SOLID, hatch = 0;
        if (brush_.Style == bsClear)
            style = BS_NULL;
        else if (brush_.Style >= bsHorizontal)
            style = BS_HATCHED, hatch = brush_.Style - bsHorizontal;
        put(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).U32(slot).U32(style).U32(rgb(brush_.Color)).U32(hatch).Finish());
    }
    state_.RecBrush = brush_;
    selectSlot(state_.BrushSlot, slot);
    // No fill likewise is also the stock brush (see usePen).
    if (brush_.Style == bsClear && !brush_.Bitmap)
        emitValue(EMR_SELECTOBJECT, EMF_STOCK_OBJECT | NULL_BRUSH);
}

// Text colour and font object are recorded apart, so recolouring text costs one small record and
// no new font.
void TMetafileCanvas::useFont()
{
    realizeBrushBackground();
    const uint32_t color = rgb(font_.Color);
    if (static_cast<uint32_t>(state_.RecTextColor) != color) {
        emitValue(EMR_SETTEXTCOLOR, color);
        // The resolved colour is kept rather than font_.Color, because the comparison above is
        // made with resolved values.
        state_.RecTextColor = static_cast<TColor>(color);
    }
    if (state_.FontSlot != 0 && comparableFont(font_) == comparableFont(state_.RecFont))
        return;
    const uint32_t slot = allocSlot();
    TEmfRecordBuilder b(EMR_EXTCREATEFONTINDIRECTW);
    b.U32(slot).I32(font_.Height).I32(font_.Width).I32(font_.Escapement).I32(font_.Orientation);
    b.I32((font_.Style & fsBold) ? FW_BOLD : FW_NORMAL);
    b.U8((font_.Style & fsItalic) ? 1 : 0).U8((font_.Style & fsUnderline) ? 1 : 0);
    b.U8((font_.Style & fsStrikeOut) ? 1 : 0).U8(font_.Charset);
    b.U8(0).U8(0).U8(0).U8(0);
    const std::u16string face = Utf8ToUtf16(font_.Name);
    // The face name fills exactly 32 units. At most 31 come from the name, so the last is a zero
    // even for a longer name, and the rest is padded with zeros.
    for (size_t i = 0; i < 32; ++i)
        b.U16(i < 31 && i < face.size() ? static_cast<uint16_t>(face[i]) : 0);
    put(b.Finish());
    state_.RecFont = font_;
    selectSlot(state_.FontSlot, slot);
}

// Builds the Qt font used to measure text and to add glyphs to a path. A negative height is the
// character size in units, a positive one the full cell height, and 0 stands for a default of 12
// units at 96 dots per inch, which grows with the resolution to 24 at 192.
QFont TMetafileCanvas::qfont() const
{
    QFont f(QString::fromStdString(font_.Name));
    f.setBold(font_.Style & fsBold);
    f.setItalic(font_.Style & fsItalic);
    f.setUnderline(font_.Style & fsUnderline);
    f.setStrikeOut(font_.Style & fsStrikeOut);
    int height = font_.Height;
    if (height == 0)
        height = -Round(12 * ppmmY_ * 25.4 / 96);
    if (height < 0) {
        f.setPixelSize(std::max(1, -height));
    } else {
        // A cell height: scale the character size so that ascent + descent match.
        QFont probe = f;
        probe.setPixelSize(100);
        const QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        f.setPixelSize(std::max(1, Round(cell > 0 ? height * 100.0 / cell : height)));
    }
    // A given width is an average character width and becomes a stretch in percent: 6 wanted
    // against a natural 8 gives 75. The clamp keeps the value in the range Qt accepts.
    if (font_.Width > 0) {
        const QFontMetricsF m(f);
        const double natural = m.averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(Round(font_.Width * 100.0 / natural), 1, 4000));
    }
    return f;
}

// ---- map mode and transforms ----------------------------------------------------------------

void TMetafileCanvas::SetMapMode(uint32_t mode)
{
    if (!drawing() || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    emitValue(EMR_SETMAPMODE, mode);
    state_.Mapping.Mode = mode;
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        state_.Mapping.WindowExt = state_.Mapping.ViewportExt = {1, 1};
}

void TMetafileCanvas::SetWindowOrgEx(int32_t x, int32_t y)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_SETWINDOWORGEX).I32(x).I32(y).Finish());
    state_.Mapping.WindowOrg = {x, y};
}

// A zero extent would leave no scale to divide by and is refused. In a fixed map mode the record
// is still written, but the mirror stays as it is because such a mode ignores extents.
void TMetafileCanvas::SetWindowExtEx(int32_t cx, int32_t cy)
{
    if (!drawing() || cx == 0 || cy == 0)
        return;
    put(TEmfRecordBuilder(EMR_SETWINDOWEXTEX).I32(cx).I32(cy).Finish());
    if (state_.Mapping.Mode == MM_ISOTROPIC || state_.Mapping.Mode == MM_ANISOTROPIC)
        state_.Mapping.WindowExt = {cx, cy};
}

void TMetafileCanvas::SetViewportOrgEx(int32_t x, int32_t y)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_SETVIEWPORTORGEX).I32(x).I32(y).Finish());
    state_.Mapping.ViewportOrg = {x, y};
}

void TMetafileCanvas::SetViewportExtEx(int32_t cx, int32_t cy)
{
    if (!drawing() || cx == 0 || cy == 0)
        return;
    put(TEmfRecordBuilder(EMR_SETVIEWPORTEXTEX).I32(cx).I32(cy).Finish());
    if (state_.Mapping.Mode == MM_ISOTROPIC || state_.Mapping.Mode == MM_ANISOTROPIC)
        state_.Mapping.ViewportExt = {cx, cy};
}

void TMetafileCanvas::GdiComment(const std::vector<uint8_t>& data)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_GDICOMMENT).U32(static_cast<uint32_t>(data.size())).Bytes(data.data(), data.size()).Finish());
}

void TMetafileCanvas::SetWorldTransform(const XFORM& xf)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_SETWORLDTRANSFORM).F32(xf.eM11).F32(xf.eM12).F32(xf.eM21).F32(xf.eM22).F32(xf.eDx).F32(xf.eDy).Finish());
    state_.World = TAffine::From(xf);
}

// Mirrors the record's effect on the world transform. With a left multiply the new transform acts
// on points before the existing one, with a right multiply after it; swapping the two would shift
// or scale figures about the wrong origin. MWT_IDENTITY ignores the passed values.
void TMetafileCanvas::ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_MODIFYWORLDTRANSFORM)
             .F32(xf.eM11).F32(xf.eM12).F32(xf.eM21).F32(xf.eM22).F32(xf.eDx).F32(xf.eDy)
             .U32(static_cast<uint32_t>(mode))
             .Finish());
    const TAffine x = TAffine::From(xf);
    switch (mode) {
    case MWT_IDENTITY: state_.World = TAffine(); break;
    case MWT_LEFTMULTIPLY: state_.World = Then(x, state_.World); break;
    case MWT_RIGHTMULTIPLY: state_.World = Then(state_.World, x); break;
    }
}

// ---- lines and shapes ----------------------------------------------------------------

void TMetafileCanvas::MoveTo(int32_t x, int32_t y)
{
    if (!drawing())
        return;
    // The pen the line will most likely take is selected before the move:
    // readers that draw what came before at each selection keep the move.
    if (!inPath_)
        usePen();
    put(TEmfRecordBuilder(EMR_MOVETOEX).I32(x).I32(y).Finish());
    state_.Pos = {x, y};
    if (inPath_)
        path_.moveTo(x, y);
}

// Draws from the current position, which afterwards is the line's end, so that calls chain.
void TMetafileCanvas::LineTo(int32_t x, int32_t y)
{
    if (!drawing())
        return;
    usePenAtPosition();
    put(TEmfRecordBuilder(EMR_LINETO).I32(x).I32(y).Finish());
    const TPoint pts[2] = {state_.Pos, {x, y}};
    includeLogical(pts, 2, true);
    if (inPath_) {
        // The path needs its own move when the current position was set before BeginPath or
        // changed by something that left path_ alone. Without it the line would start at the
        // path's last point or at the origin.
        if (path_.elementCount() == 0 || path_.currentPosition() != QPointF(state_.Pos.X, state_.Pos.Y))
            path_.moveTo(state_.Pos.X, state_.Pos.Y);
        path_.lineTo(x, y);
    }
    state_.Pos = {x, y};
}

// Writes the shared layout of the point-list records: bounds, count, then the points in the
// narrowest form that holds them. The bounds are the smallest box around the points in logical
// units, or the empty box 0, 0, -1, -1 when there are none.
void TMetafileCanvas::emitPoly(uint32_t type32, uint32_t type16, const TPoint* points, int count)
{
    TRect bounds{0, 0, -1, -1};
    if (count > 0) {
        bounds = {points[0].X, points[0].Y, points[0].X, points[0].Y};
        for (int i = 1; i < count; ++i) {
            bounds.Left = std::min(bounds.Left, points[i].X);
            bounds.Top = std::min(bounds.Top, points[i].Y);
            bounds.Right = std::max(bounds.Right, points[i].X);
            bounds.Bottom = std::max(bounds.Bottom, points[i].Y);
        }
    }
    const bool small = fits16(points, count);
    TEmfRecordBuilder b(small ? type16 : type32);
    b.Rect(bounds).U32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        if (small)
            b.U16(static_cast<uint16_t>(points[i].X)).U16(static_cast<uint16_t>(points[i].Y));
        else
            b.Point(points[i]);
    }
    put(b.Finish());
}

// Starts at its own first point and leaves the current position alone, unlike LineTo and
// PolyBezierTo. Fewer than two points make no line and record nothing.
void TMetafileCanvas::Polyline(const TPoint* points, int count)
{
    if (!drawing() || count < 2 || !points)
        return;
    usePen();
    emitPoly(EMR_POLYLINE, EMR_POLYLINE16, points, count);
    includeLogical(points, static_cast<size_t>(count), true);
    if (inPath_) {
        path_.moveTo(points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i)
            path_.lineTo(points[i].X, points[i].Y);
    }
}

void TMetafileCanvas::Polygon(const TPoint* points, int count)
{
    if (!drawing() || count < 2 || !points)
        return;
    usePen();
    useBrush();
    emitPoly(EMR_POLYGON, EMR_POLYGON16, points, count);
    includeLogical(points, static_cast<size_t>(count), true);
    if (inPath_) {
        path_.moveTo(points[0].X, points[0].Y);
        for (int i = 1; i < count; ++i)
            path_.lineTo(points[i].X, points[i].Y);
        path_.closeSubpath();
    }
}

// The count must be one start point plus three per curve, so 4, 7, 10 and so on; other counts
// record nothing. The control points are counted into the bounds as they are: a curve stays inside
// their hull, so the bounds may be somewhat too large but do not cut it.
void TMetafileCanvas::PolyBezier(const TPoint* points, int count)
{
    if (!drawing() || count < 4 || count % 3 != 1 || !points)
        return;
    usePen();
    emitPoly(EMR_POLYBEZIER, EMR_POLYBEZIER16, points, count);
    includeLogical(points, static_cast<size_t>(count), true);
    if (inPath_) {
        path_.moveTo(points[0].X, points[0].Y);
        for (int i = 1; i + 2 < count; i += 3)
            path_.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    }
}

// Here the start is the current position, so the count is a plain multiple of three. The start
// point is not among the passed ones and is added to the bounds on its own.
void TMetafileCanvas::PolyBezierTo(const TPoint* points, int count)
{
    if (!drawing() || count < 3 || count % 3 != 0 || !points)
        return;
    usePenAtPosition();
    emitPoly(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, points, count);
    includeLogical(&state_.Pos, 1, true);
    includeLogical(points, static_cast<size_t>(count), true);
    if (inPath_) {
        if (path_.elementCount() == 0 || path_.currentPosition() != QPointF(state_.Pos.X, state_.Pos.Y))
            path_.moveTo(state_.Pos.X, state_.Pos.Y);
        for (int i = 0; i + 2 < count; i += 3)
            path_.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
    }
    // This has to come last, as the steps above still need the old position as the start of the
    // first curve.
    state_.Pos = points[count - 1];
}

// Shared by Ellipse and Rectangle. The tools come first because their records must precede the
// shape that is drawn with them.
void TMetafileCanvas::emitBoxRecord(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b)
{
    usePen();
    useBrush();
    put(TEmfRecordBuilder(type).Rect({l, t, r, b}).Finish());
    includeBox(l, t, r, b, true);
}

void TMetafileCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (!drawing())
        return;
    emitBoxRecord(EMR_ELLIPSE, l, t, r, b);
    // The path takes a normalized box, so corners given in the opposite order still yield an
    // ellipse of positive size.
    if (inPath_)
        path_.addEllipse(QRectF(QPointF(l, t), QPointF(r, b)).normalized());
}

void TMetafileCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (!drawing())
        return;
    emitBoxRecord(EMR_RECTANGLE, l, t, r, b);
    if (inPath_) {
        path_.moveTo(l, t);
        path_.lineTo(r, t);
        path_.lineTo(r, b);
        path_.lineTo(l, b);
        path_.closeSubpath();
    }
}

void TMetafileCanvas::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    if (!drawing())
        return;
    usePen();
    useBrush();
    put(TEmfRecordBuilder(EMR_ROUNDRECT).Rect({l, t, r, b}).I32(w).I32(h).Finish());
    includeBox(l, t, r, b, true);
    // w and h are the full width and height of the corner ellipse, while Qt takes radii, hence the
    // halves.
    if (inPath_)
        path_.addRoundedRect(QRectF(QPointF(l, t), QPointF(r, b)).normalized(), std::abs(w) / 2.0, std::abs(h) / 2.0);
}

// Adds an arc to path_ the way Qt describes it: start angle and sweep in degrees, positive being
// counterclockwise. closeKind is 1 for a pie, drawn from the centre, 2 for a chord, closed
// straight across, and 0 for an open arc.
void TMetafileCanvas::pathArc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, int closeKind)
{
    const QRectF box = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
    const QPointF c = box.center();
    const double a = box.width() / 2, bb = box.height() / 2;
    auto angle = [&](double x, double y) {
        // The two given points only set directions and need not lie on the ellipse. Dividing by
        // the radii turns it into a unit circle, and y is negated because it grows downward. For a
        // box of 0,0 to 100,50 the point 50,0 gives 90 degrees. A box without width or height
        // counts that direction as 0.
        const double nx = a > 0 ? (x - c.x()) / a : 0, ny = bb > 0 ? (y - c.y()) / bb : 0;
        return std::atan2(-ny, nx) * 180 / std::numbers::pi;
    };
    const double start = angle(x1, y1);
    double sweep = angle(x2, y2) - start;
    // The sweep is brought to the sign of the arc direction. From 0 to 90 degrees it is 90
    // counterclockwise and 90 - 360 = -270 clockwise. Equal start and end give 0, which becomes a
    // full turn.
    if (state_.ArcDir == AD_COUNTERCLOCKWISE) {
        while (sweep <= 0)
            sweep += 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
    }
    if (closeKind == 1) { // pie
        path_.moveTo(c);
        path_.arcTo(box, start, sweep);
        path_.closeSubpath();
    } else {
        path_.arcMoveTo(box, start);
        path_.arcTo(box, start, sweep);
        if (closeKind == 2)
            path_.closeSubpath();
    }
}

void TMetafileCanvas::emitArcRecord(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1,
                                    int32_t x2, int32_t y2)
{
    usePen();
    // An open arc has no inside, so it neither needs nor selects a brush.
    if (type != EMR_ARC)
        useBrush();
    put(TEmfRecordBuilder(type).Rect({l, t, r, b}).I32(x1).I32(y1).I32(x2).I32(y2).Finish());
    includeBox(l, t, r, b, true);
    if (inPath_)
        pathArc(l, t, r, b, x1, y1, x2, y2, type == EMR_PIE ? 1 : type == EMR_CHORD ? 2 : 0);
}

void TMetafileCanvas::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (drawing())
        emitArcRecord(EMR_ARC, l, t, r, b, x1, y1, x2, y2);
}

void TMetafileCanvas::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (drawing())
        emitArcRecord(EMR_PIE, l, t, r, b, x1, y1, x2, y2);
}

void TMetafileCanvas::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (drawing())
        emitArcRecord(EMR_CHORD, l, t, r, b, x1, y1, x2, y2);
}

void TMetafileCanvas::FillRect(const TRect& rect)
{
    if (!drawing() || rect.IsEmpty())
        return;
    // The blit paints with the selected brush, so the brush must be in place before the record.
    useBrush();
    // A pattern blit without a source, as the platform records a rectangle fill.
    TEmfRecordBuilder b(EMR_BITBLT);
    // The record's bounds are inclusive, so right and bottom are one less than the rectangle's
    // edges, and the size is written separately. The size is computed in 64 bits and held to the
    // 32-bit range, since a rectangle from one end of the range to the other is wider than an
    // int32_t can say.
    b.Rect({rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
    b.I32(rect.Left).I32(rect.Top).I32(AddSat(rect.Right, -int64_t(rect.Left))).I32(AddSat(rect.Bottom, -int64_t(rect.Top))).U32(PATCOPY);
    b.I32(0).I32(0).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);
    b.U32(0).U32(DIB_RGB_COLORS).U32(0).U32(0).U32(0).U32(0);
    put(b.Finish());
    includeBox(rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1, false);
}

void TMetafileCanvas::FillRgn(HRGN region)
{
    const TRegion* rgn = RegionFromHandle(region);
    if (!drawing() || !rgn)
        return;
    // The record names its brush by slot, unlike the shape records, which use the selection.
    // useBrush must therefore run before state_.BrushSlot is read below.
    useBrush();
    const std::vector<uint8_t> data = regionData(rgn->Region());
    const QRect bb = rgn->Region().boundingRect();
    TEmfRecordBuilder b(EMR_FILLRGN);
    b.Rect({bb.left(), bb.top(), bb.right(), bb.bottom()}).U32(static_cast<uint32_t>(data.size())).U32(state_.BrushSlot);
    b.Bytes(data.data(), data.size());
    put(b.Finish());
    if (!bb.isEmpty()) {
        include(bb.left(), bb.top(), 0);
        include(bb.right(), bb.bottom(), 0);
    }
}

void TMetafileCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_SETPIXELV).I32(x).I32(y).U32(rgb(color)).Finish());
    const TPoint p{x, y};
    includeLogical(&p, 1, false);
}

TColor TMetafileCanvas::GetPixel(int32_t, int32_t) const
{
    return -1; // CLR_INVALID
}

void TMetafileCanvas::SetPolyFillMode(TPolyFillMode mode)
{
    setRecorded(state_.FillMode, mode, EMR_SETPOLYFILLMODE, mode);
}

void TMetafileCanvas::SetArcDirection(TArcDirection dir)
{
    setRecorded(state_.ArcDir, dir, EMR_SETARCDIRECTION, dir);
}

// ---- text -------------------------------------------------------------------------

void TMetafileCanvas::SetTextAlign(uint32_t align)
{
    setRecorded(state_.TextAlign, align, EMR_SETTEXTALIGN, align);
}

// Answers with the mode the next drawing call will find, including the effect of a brush that has
// been set but not yet recorded.
TBkMode TMetafileCanvas::BkMode() const
{
    if (pendingBrushBackground())
        return brush_.Style == bsSolid && !brush_.Bitmap ? OPAQUE : TRANSPARENT;
    return state_.BkMode;
}

void TMetafileCanvas::SetBkMode(TBkMode mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return;
    // The brush rule, were it pending, comes first.
    realizeBrushBackground();
    setRecorded(state_.BkMode, mode, EMR_SETBKMODE, mode);
}

TColor TMetafileCanvas::BkColor() const
{
    if (pendingBrushBackground() && brush_.Style == bsSolid && !brush_.Bitmap)
        return brush_.Color;
    return state_.BkColor;
}

// The brush's own effect is settled first. Left pending, it would run at the next drawing call and
// overwrite the colour chosen here.
void TMetafileCanvas::SetBkColor(TColor color)
{
    realizeBrushBackground();
    setRecorded(state_.BkColor, color, EMR_SETBKCOLOR, rgb(color));
}

void TMetafileCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    ExtTextOut(x, y, 0, nullptr, text, nullptr);
}

// Records text together with an advance for each UTF-16 unit, so playback keeps the layout
// measured here even if its font differs. The same advances give the text box for the bounds and
// move the current position. Inside a path the glyph outlines are added to path_ as well.
void TMetafileCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, std::string_view text,
                                 const int32_t* dx)
{
    if (!drawing())
        return;
    useFont();
    // An opaque rectangle may come with the call, so the brush and its background setting are
    // brought up to date too.
    if (options & ETO_OPAQUE)
        useBrush();
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::u16string units(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));

    // Advances per UTF-16 unit: given per character, or measured.
    std::vector<int32_t> advances(units.size(), 0);
    const QFont font = qfont();
    const QFontMetricsF metrics(font);
    {
        size_t ch = 0;
        double cum = 0;
        for (size_t i = 0; i < units.size(); ++ch) {
            // A surrogate pair is one character in two units. The first unit carries the advance
            // and the second keeps 0, so dx values of 5, 12, 5 with a pair in the middle become 5,
            // 12, 0, 5.
            const bool pair = (units[i] & 0xFC00) == 0xD800 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00;
            const int n = pair ? 2 : 1;
            if (dx) {
                advances[i] = dx[ch];
            } else {
                const double before = cum;
                cum += metrics.horizontalAdvance(q.mid(static_cast<qsizetype>(i), n)) + state_.CharExtra;
                // The running total is rounded, not the single advance, so errors do not add up.
                // Three characters of 5.4 end at 5.4, 10.8 and 16.2 and get 5, 6 and 5, together
                // 16, where rounding each alone would give 15.
                advances[i] = Round(cum) - Round(before);
            }
            i += static_cast<size_t>(n);
        }
    }
    int64_t width = 0;
    for (int32_t a : advances)
        width += a;

    // With TA_UPDATECP the text starts at the current position, and x and y are ignored for its
    // placement.
    const TPoint ref = (state_.TextAlign & TA_UPDATECP) ? state_.Pos : TPoint{x, y};
    TRect bounds{0, 0, -1, -1};
    {
        // The text box in logical units, turned by the escapement.
        double left = 0;
        // The centre flag contains the bit of the right flag, so the whole mask is compared and
        // centre is tested first. The baseline and bottom flags below are nested in the same way.
        if ((state_.TextAlign & TA_CENTER) == TA_CENTER)
            left = -width / 2.0;
        else if (state_.TextAlign & TA_RIGHT)
            left = -static_cast<double>(width);
        const double ascent = metrics.ascent(), descent = metrics.descent();
        double top = 0;
        if ((state_.TextAlign & TA_BASELINE) == TA_BASELINE)
            top = -ascent;
        else if (state_.TextAlign & TA_BOTTOM)
            top = -(ascent + descent);
        // The escapement is in tenths of a degree, counterclockwise. At 900 the sine is 1, and a
        // step to the right in the text becomes a step up, toward smaller y.
        const double e = font_.Escapement / 10.0 * std::numbers::pi / 180;
        const double ce = std::cos(e), se = std::sin(e);
        const double xs[4] = {left, left + width, left + width, left};
        const double ys[4] = {top, top, top + ascent + descent, top + ascent + descent};
        TPoint pts[4];
        for (int i = 0; i < 4; ++i)
            pts[i] = {Round(ref.X + xs[i] * ce + ys[i] * se), Round(ref.Y - xs[i] * se + ys[i] * ce)};
        if (!units.empty()) {
            includeLogical(pts, 4, false);
            bounds = {pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
            for (const TPoint& p : pts) {
                bounds.Left = std::min(bounds.Left, p.X);
                bounds.Top = std::min(bounds.Top, p.Y);
                bounds.Right = std::max(bounds.Right, p.X);
                bounds.Bottom = std::max(bounds.Bottom, p.Y);
            }
        }
        if (rect && (options & ETO_OPAQUE))
            includeBox(rect->Left, rect->Top, rect->Right, rect->Bottom, false);
        if (inPath_ && !units.empty()) {
            QPainterPath glyphs;
            // Qt places text by its baseline, which lies one ascent below the top of the box. The
            // outline is laid out around the origin and then turned and moved, with the angle
            // negated because Qt turns clockwise when y grows downward.
            glyphs.addText(QPointF(left, (top + ascent)), font, q);
            QTransform turn;
            turn.translate(ref.X, ref.Y);
            turn.rotateRadians(-e);
            path_.addPath(turn.map(glyphs));
        }
        // The position moves along the turned baseline by the sum of the advances. This comes
        // after the box and the glyphs, which are placed from the old position in ref.
        if (state_.TextAlign & TA_UPDATECP)
            state_.Pos = {Round(ref.X + width * ce), Round(ref.Y - width * se)};
    }

    TEmfRecordBuilder b(EMR_EXTTEXTOUTW);
    b.Rect(bounds).U32(2).F32(0).F32(0);
    b.I32(x).I32(y).U32(static_cast<uint32_t>(units.size()));
    // The places of the two offsets are remembered and filled in later, once the writer has
    // reached the string and the advances.
    const size_t offStringAt = b.Offset();
    b.U32(0).U32(options & (ETO_OPAQUE | ETO_CLIPPED));
    b.Rect(rect ? *rect : TRect{0, 0, -1, -1});
    const size_t offDxAt = b.Offset();
    b.U32(0);
    b.Patch(offStringAt, static_cast<uint32_t>(b.Offset()));
    for (char16_t c : units)
        b.U16(static_cast<uint16_t>(c));
    // The advances are 32-bit values and must start on a multiple of four. Three units take 6
    // bytes and get 2 of padding. Empty text has no advances, and their offset stays 0.
    b.Pad4();
    if (!units.empty()) {
        b.Patch(offDxAt, static_cast<uint32_t>(b.Offset()));
        for (int32_t a : advances)
            b.I32(a);
    }
    put(b.Finish());
}

// Measures one line. Ascent and descent are rounded separately, as in TextMetrics, so that both
// report the same height for a font.
TSize TMetafileCanvas::TextExtent(std::string_view text)
{
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetricsF m(qfont());
    const double w = m.horizontalAdvance(q) + static_cast<double>(state_.CharExtra) * q.size();
    return {Round(w), Round(m.ascent()) + Round(m.descent())};
}

TTextMetric TMetafileCanvas::TextMetrics()
{
    const QFontMetricsF m(qfont());
    TTextMetric t;
    t.Ascent = Round(m.ascent());
    t.Descent = Round(m.descent());
    t.Height = t.Ascent + t.Descent;
    // Internal leading is the part of the line height beyond the character size: ascent 15 and
    // descent 4 at 16 pixels leave 3. It is held at 0 for fonts whose metrics are smaller than
    // their size.
    t.InternalLeading = std::max(0, t.Height - qfont().pixelSize());
    t.ExternalLeading = std::max(0, Round(m.leading()));
    t.AveCharWidth = Round(m.averageCharWidth());
    t.MaxCharWidth = Round(m.maxWidth());
    return t;
}

// Breaks the text into lines, measures them and then either enlarges the rectangle or draws each
// line with ExtTextOut. The height of the lines is returned in both cases. Empty text counts as
// one empty line.
int TMetafileCanvas::DrawText(std::string_view text, TRect& rect, uint32_t flags)
{
    // The prefix character: "&x" shows x, "&&" shows "&".
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after the "&" is copied without being looked at, so "a&&b" becomes "a&b".
        // An "&" at the very end has nothing to mark and is kept.
        if (!(flags & DT_NOPREFIX) && text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown.push_back(text[i]);
    }
    std::vector<std::string> lines;
    if (flags & DT_SINGLELINE) {
        // On a single line, line breaks turn into spaces, so they still separate words.
        for (char& c : shown)
            if (c == '\n' || c == '\r')
                c = ' ';
        lines.push_back(shown);
    } else {
        size_t start = 0;
        for (;;) {
            size_t nl = shown.find('\n', start);
            std::string line = shown.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (flags & DT_WORDBREAK) {
                // Greedy breaking at spaces to the rectangle's width.
                std::string current;
                size_t pos = 0;
                while (pos <= line.size()) {
                    size_t sp = line.find(' ', pos);
                    std::string word = line.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                    std::string trial = current.empty() ? word : current + " " + word;
                    // The test for an empty line lets a word that is wider than the rectangle
                    // stand alone on its line. It is neither cut nor preceded by an empty line.
                    if (!current.empty() && TextExtent(trial).cx > rect.Width()) {
                        lines.push_back(current);
                        current = word;
                    } else {
                        current = trial;
                    }
                    if (sp == std::string::npos)
                        break;
                    pos = sp + 1;
                }
                lines.push_back(current);
            } else {
                lines.push_back(line);
            }
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
    // The rectangle may lie at the ends of the integer range (a figure far
    // off the page, drawn at its device point): every place worked out
    // from it is held to that range.
    const int lineHeight = TextMetrics().Height;
    int maxWidth = 0;
    for (const std::string& l : lines)
        maxWidth = std::max(maxWidth, TextExtent(l).cx);
    const int total = AddSat(0, int64_t(lineHeight) * static_cast<int64_t>(lines.size()));
    // Measuring comes before the check for drawing, so a size can be asked for when nothing can be
    // recorded any more. The top left corner stays and the other two edges move.
    if (flags & DT_CALCRECT) {
        rect.Right = AddSat(rect.Left, maxWidth);
        rect.Bottom = AddSat(rect.Top, total);
        return total;
    }
    if (!drawing())
        return total;
    const uint32_t keepAlign = state_.TextAlign;
    // The places below are top left corners, so the alignment is set to match. This also clears
    // TA_UPDATECP, under which each line would ignore its place. The caller's alignment is put
    // back at the end.
    SetTextAlign(TA_LEFT | TA_TOP);
    int y = rect.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = AddSat(rect.Top, (int64_t(rect.Bottom) - rect.Top - lineHeight) / 2);
        else if (flags & DT_BOTTOM)
            y = AddSat(rect.Bottom, -int64_t(lineHeight));
    }
    for (const std::string& l : lines) {
        const int w = TextExtent(l).cx;
        int x = rect.Left;
        if (flags & DT_CENTER)
            x = AddSat(rect.Left, (int64_t(rect.Right) - rect.Left - w) / 2);
        else if (flags & DT_RIGHT)
            x = AddSat(rect.Right, -int64_t(w));
        ExtTextOut(x, y, (flags & DT_NOCLIP) ? 0u : static_cast<uint32_t>(ETO_CLIPPED), (flags & DT_NOCLIP) ? nullptr : &rect, l, nullptr);
        y = AddSat(y, lineHeight);
    }
    SetTextAlign(keepAlign);
    return total;
}

// ---- paths ------------------------------------------------------------------------------

void TMetafileCanvas::BeginPath()
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_BEGINPATH).Finish());
    inPath_ = true;
    hasPath_ = false;
    path_ = QPainterPath();
    path_.setFillRule(state_.FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void TMetafileCanvas::EndPath()
{
    if (!drawing() || !inPath_)
        return;
    put(TEmfRecordBuilder(EMR_ENDPATH).Finish());
    inPath_ = false;
    hasPath_ = true;
}

void TMetafileCanvas::AbortPath()
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_ABORTPATH).Finish());
    inPath_ = false;
    hasPath_ = false;
    path_ = QPainterPath();
}

void TMetafileCanvas::CloseFigure()
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_CLOSEFIGURE).Finish());
    if (inPath_)
        path_.closeSubpath();
}

// Writes the record TYPE that draws the path, takes the path's device bounds
// widened by PAD into the picture's bounds, and uses the path up.
void TMetafileCanvas::emitPathDrawing(uint32_t type, double pad)
{
    put(TEmfRecordBuilder(type).Rect({0, 0, -1, -1}).Finish());
    if (hasPath_) {
        // The path is kept in logical units and is mapped with the transform in force now, at
        // drawing time.
        const QRectF b = qtransform(toDevice()).map(path_).boundingRect();
        include(b.left(), b.top(), pad);
        include(b.right(), b.bottom(), pad);
    }
    hasPath_ = false;
    path_ = QPainterPath();
}

void TMetafileCanvas::StrokePath()
{
    if (!drawing())
        return;
    usePen();
    emitPathDrawing(EMR_STROKEPATH, std::max(1, pen_.Width()) / 2.0);
}

void TMetafileCanvas::FillPath()
{
    if (!drawing())
        return;
    useBrush();
    emitPathDrawing(EMR_FILLPATH, 0);
}

void TMetafileCanvas::StrokeAndFillPath()
{
    if (!drawing())
        return;
    usePen();
    useBrush();
    emitPathDrawing(EMR_STROKEANDFILLPATH, std::max(1, pen_.Width()) / 2.0);
}

// Replaces curves by straight pieces both in the record and in path_, so that GetPath afterwards
// returns lines.
void TMetafileCanvas::FlattenPath()
{
    if (!drawing())
        return;
    put(TEmfRecordBuilder(EMR_FLATTENPATH).Finish());
    if (!hasPath_)
        return;
    QPainterPath flat;
    // A new path starts with Qt's default rule, so the old one is carried over; otherwise a
    // winding path would change its filled area.
    flat.setFillRule(path_.fillRule());
    for (const QPolygonF& poly : path_.toSubpathPolygons()) {
        if (poly.isEmpty())
            continue;
        flat.moveTo(poly[0]);
        for (qsizetype i = 1; i < poly.size(); ++i)
            flat.lineTo(poly[i]);
    }
    path_ = flat;
}

void TMetafileCanvas::WidenPath()
{
    if (!drawing())
        return;
    // The outline depends on the pen, so the pen must be recorded before the record that widens
    // the path.
    usePen();
    put(TEmfRecordBuilder(EMR_WIDENPATH).Finish());
    if (!hasPath_)
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1, pen_.Width()));
    stroker.setCapStyle(geometricPens_ ? Qt::SquareCap : Qt::RoundCap);
    stroker.setJoinStyle(geometricPens_ ? Qt::BevelJoin : Qt::RoundJoin);
    // Simplifying merges the parts where the stroke crosses itself into one outline without
    // overlaps, so its filled area does not depend on the fill rule.
    QPainterPath wide = stroker.createStroke(path_).simplified();
    path_ = wide;
}

// Returns the finished path as rounded logical points with one type per point. The path stays
// available, unlike after drawing or PathToRegion. Without a finished path both lists come back
// empty and the result is false.
bool TMetafileCanvas::GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types)
{
    points.clear();
    types.clear();
    if (!hasPath_)
        return false;
    size_t figureStart = 0;
    auto closeFigure = [&]() {
        // A figure that ends on its start point is a closed figure.
        if (points.size() > figureStart + 1 && points.back() == points[figureStart]) {
            points.pop_back();
            types.pop_back();
            types.back() |= PT_CLOSEFIGURE;
        }
    };
    for (int i = 0; i < path_.elementCount(); ++i) {
        const QPainterPath::Element e = path_.elementAt(i);
        const TPoint p{Round(e.x), Round(e.y)};
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeFigure();
            figureStart = points.size();
            points.push_back(p);
            types.push_back(PT_MOVETO);
            break;
        case QPainterPath::LineToElement:
            points.push_back(p);
            types.push_back(PT_LINETO);
            break;
        default:
            points.push_back(p);
            types.push_back(PT_BEZIERTO);
            break;
        }
    }
    // No move follows the last figure, so it has to be closed here.
    closeFigure();
    return true;
}

// Turns the finished path into a region in device pixels and uses the path up. No record is
// written until the region is used. With hasPath_ cleared, a following SelectClipRgn is free to
// write a clip path.
HRGN TMetafileCanvas::PathToRegion()
{
    if (!hasPath_)
        return 0;
    const QTransform device = qtransform(toDevice());
    const QPolygonF poly = path_.toFillPolygon(device);
    hasPath_ = false;
    const QRegion region = PolygonRegion(poly, path_.fillRule());
    const HRGN handle = CreateRegion(region);
    if (TRegion* made = RegionFromHandle(handle))
        made->Outline = [shape = device.map(path_)] { return shape; };
    path_ = QPainterPath();
    return handle;
}

// ---- clipping -----------------------------------------------------------------------------

void TMetafileCanvas::emitClipRecord(const QRegion* region, TRegionCombine mode)
{
    TEmfRecordBuilder b(EMR_EXTSELECTCLIPRGN);
    if (!region) {
        b.U32(0).U32(mode);
    } else {
        const std::vector<uint8_t> data = regionData(*region);
        b.U32(static_cast<uint32_t>(data.size())).U32(mode).Bytes(data.data(), data.size());
    }
    put(b.Finish());
}

// The clip now in force again as a clip path, after the region record: the
// programs that pass over region data (Inkscape, LibreOffice) take the path,
// and for those that read both it is the same clip. Not while a path is being
// made or waits to be used: the clip path would take its place.
void TMetafileCanvas::emitClipPath(const std::function<QPainterPath()>& shape)
{
    if (!state_.Clip || inPath_ || hasPath_)
        return;
    QPainterPath outline;
    if (exactClipOutlines_) {
        // Only a clip made from a figure's shape, as that shape.
        if (!shape)
            return;
        outline = shape();
        // A shape beyond what a record can hold leaves the clip unsaid.
        const QRectF box = outline.boundingRect();
        if (outline.isEmpty() || !std::isfinite(box.left()) || !std::isfinite(box.right())
            || !std::isfinite(box.top()) || !std::isfinite(box.bottom()))
            return;
    } else {
        // Without exact outlines the path is built from the region's rectangles, and simplifying
        // joins neighbours into one outline so that the record stays small.
        outline.addRegion(*state_.Clip);
        outline = outline.simplified();
    }
    bool invertible = false;
    // The clip is in device pixels, but a player maps the points of a path through the current
    // transform. They are therefore mapped back first; a transform that cannot be inverted has no
    // such points, and the region record stands alone.
    const QTransform toLogical = qtransform(toDevice()).inverted(&invertible);
    if (!invertible)
        return;
    std::vector<std::vector<TPoint>> polygons;
    for (const QPolygonF& device : outline.toSubpathPolygons()) {
        const QPolygonF logical = toLogical.map(device);
        std::vector<TPoint> points;
        for (const QPointF& p : logical)
            points.push_back({Round(p.x()), Round(p.y())});
        // The polygon record closes its figures by itself, so the repeated end point is dropped.
        // Rounding can shrink a figure to fewer than three points, which enclose nothing and are
        // left out.
        if (points.size() > 1 && points.front() == points.back())
            points.pop_back();
        if (points.size() >= 3)
            polygons.push_back(std::move(points));
    }
    if (polygons.empty()) {
        // Nothing may be drawn: a clip outside the picture.
        const QPolygonF away = toLogical.map(QPolygonF(QRectF(-3, -3, 1, 1)));
        std::vector<TPoint> points;
        for (int i = 0; i < 4; ++i)
            points.push_back({Round(away[i].x()), Round(away[i].y())});
        polygons.push_back(std::move(points));
    }
    size_t total = 0;
    for (const auto& poly : polygons)
        total += poly.size();
    bool small = true;
    TRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& poly : polygons) {
        // All polygons share one record and so one point size; a single far point makes the whole
        // record 32-bit.
        small = small && fits16(poly.data(), int(poly.size()));
        for (const TPoint& p : poly) {
            bounds.Left = std::min(bounds.Left, p.X);
            bounds.Top = std::min(bounds.Top, p.Y);
            bounds.Right = std::max(bounds.Right, p.X);
            bounds.Bottom = std::max(bounds.Bottom, p.Y);
        }
    }
    put(TEmfRecordBuilder(EMR_BEGINPATH).Finish());
    TEmfRecordBuilder b(small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON);
    b.Rect(bounds).U32(static_cast<uint32_t>(polygons.size())).U32(static_cast<uint32_t>(total));
    for (const auto& poly : polygons)
        b.U32(static_cast<uint32_t>(poly.size()));
    for (const auto& poly : polygons)
        for (const TPoint& p : poly) {
            if (small)
                b.U16(static_cast<uint16_t>(p.X)).U16(static_cast<uint16_t>(p.Y));
            else
                b.Point(p);
        }
    put(b.Finish());
    put(TEmfRecordBuilder(EMR_ENDPATH).Finish());
    emitValue(EMR_SELECTCLIPPATH, RGN_COPY);
}

// Replaces the clip by a region in device pixels, or removes it for a handle of 0. An unknown
// handle is refused before anything is written, so record and mirror stay in step.
int TMetafileCanvas::SelectClipRgn(HRGN region)
{
    if (!drawing())
        return RGN_ERROR;
    if (region == 0) {
        emitClipRecord(nullptr, RGN_COPY);
        state_.Clip.reset();
        return SIMPLEREGION;
    }
    const TRegion* rgn = RegionFromHandle(region);
    if (!rgn)
        return RGN_ERROR;
    emitClipRecord(&rgn->Region(), RGN_COPY);
    state_.Clip = rgn->Region();
    emitClipPath(rgn->Outline);
    return RegionKind(rgn->Region());
}

int TMetafileCanvas::ExtSelectClipRgn(HRGN region, TRegionCombine mode)
{
    if (!drawing())
        return RGN_ERROR;
    // Only a plain copy gives a null region a meaning, namely no clip. With other modes it fails
    // the lookup below and reports an error.
    if (region == 0 && mode == RGN_COPY)
        return SelectClipRgn(0);
    const TRegion* rgn = RegionFromHandle(region);
    if (!rgn || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    emitClipRecord(&rgn->Region(), mode);
    // Without a clip everything is visible, so the combination starts from the huge square.
    // Cutting a region out of it leaves a clip with a hole, where an empty start would leave
    // nothing.
    const QRegion current = state_.Clip ? *state_.Clip : QRegion(-Huge, -Huge, 2 * Huge, 2 * Huge);
    QRegion result = rgn->Region();
    if (mode != RGN_COPY)
        CombineClip(current, rgn->Region(), mode, result);
    state_.Clip = result;
    emitClipPath(rgn->Outline);
    return RegionKind(result);
}

// The record holds the logical rectangle, while the mirror needs device pixels. The corners are
// mapped as a polygon because a rotated rectangle is no longer a rectangle in device space.
int TMetafileCanvas::IntersectClipRect(const TRect& rect)
{
    if (!drawing())
        return RGN_ERROR;
    put(TEmfRecordBuilder(EMR_INTERSECTCLIPRECT).Rect(rect).Finish());
    const QPolygonF poly = qtransform(toDevice()).map(QPolygonF(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom))));
    const QRegion r = PolygonRegion(poly);
    state_.Clip = state_.Clip ? state_.Clip->intersected(r) : r;
    return RegionKind(*state_.Clip);
}

int TMetafileCanvas::GetClipRgn(HRGN dest)
{
    return CopyClipTo(state_.Clip, dest);
}

// Returns the clip's box in logical units, taken from the clip, else from the preset picture size,
// else from the huge square.
int TMetafileCanvas::GetClipBox(TRect& box)
{
    QRectF device;
    if (state_.Clip) {
        device = state_.Clip->boundingRect();
    } else if (presetMMWidth_ > 0 && presetMMHeight_ > 0) {
        // The preset size is in hundredths of a millimetre: 21000 is 210 mm, or about 794 pixels
        // at 96 dots per inch.
        device = QRectF(0, 0, presetMMWidth_ / 100.0 * ppmmX_, presetMMHeight_ / 100.0 * ppmmY_);
    } else {
        device = QRectF(-Huge, -Huge, 2.0 * Huge, 2.0 * Huge);
    }
    bool invertible = false;
    const QTransform inverse = qtransform(toDevice()).inverted(&invertible);
    const QRectF logical = invertible ? inverse.mapRect(device) : device;
    // The box is rounded outward, so a caller that skips what lies outside it does not lose partly
    // visible pixels.
    box = {Round(std::floor(logical.left())), Round(std::floor(logical.top())), Round(std::ceil(logical.right())),
           Round(std::ceil(logical.bottom()))};
    if (state_.Clip)
        return RegionKind(*state_.Clip);
    return SIMPLEREGION;
}

// ---- saved states -------------------------------------------------------------------------

int TMetafileCanvas::SaveDC()
{
    if (!drawing())
        return 0;
    put(TEmfRecordBuilder(EMR_SAVEDC).Finish());
    state_.Pen = pen_;
    state_.Brush = brush_;
    state_.Font = font_;
    state_.Geometric = geometricPens_;
    // Stock objects (the high bit set) are not counted.
    for (uint32_t slot : {state_.PenSlot, state_.BrushSlot, state_.FontSlot})
        if (slot != 0 && slot < refs_.size())
            ++refs_[slot];
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool TMetafileCanvas::RestoreDC(int saved)
{
    if (!drawing())
        return false;
    const int64_t size = static_cast<int64_t>(saved_.size());
    // Negative numbers count back from the newest level and positive ones are levels as returned
    // by SaveDC. With three saved, -1 gives index 2 and 1 gives index 0. The record takes the
    // relative form, here -1 and -3.
    const int64_t target = saved < 0 ? size + saved : static_cast<int64_t>(saved) - 1;
    if (saved == 0 || target < 0 || target >= size)
        return false;
    // The record goes out before the releases, so the player has reselected the old objects by the
    // time the newer ones are deleted.
    put(TEmfRecordBuilder(EMR_RESTOREDC).I32(static_cast<int32_t>(target - size)).Finish());
    // The current objects and those of the discarded levels lose a reference;
    // the restored level's references pass to the current state.
    for (uint32_t slot : {state_.PenSlot, state_.BrushSlot, state_.FontSlot})
        release(slot);
    for (int64_t i = size - 1; i > target; --i)
        for (uint32_t slot : {saved_[i].PenSlot, saved_[i].BrushSlot, saved_[i].FontSlot})
            release(slot);
    state_ = saved_[static_cast<size_t>(target)];
    // The restored level itself is removed along with the newer ones, so it cannot be restored
    // twice.
    saved_.resize(static_cast<size_t>(target));
    pen_ = state_.Pen;
    brush_ = state_.Brush;
    font_ = state_.Font;
    geometricPens_ = state_.Geometric;
    return true;
}

// ---- bitmaps --------------------------------------------------------------------------------

void TMetafileCanvas::emitBlt(uint32_t type, int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                              int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    // The pixels are written straight into the record.
    const QImage image = src.Image().convertToFormat(QImage::Format_RGB32);
    const std::vector<uint8_t> bmi = DibInfoHeader(image);
    const size_t bitsSize = DibBitsSize(image);
    const int32_t x2 = AddSat(x, w), y2 = AddSat(y, h);
    // A negative width or height mirrors the picture and puts x2 or y2 before the start, so the
    // edges are sorted first. The one less makes the far edges inclusive.
    const TRect bounds{std::min(x, x2), std::min(y, y2), AddSat(std::max(x, x2), -1), AddSat(std::max(y, y2), -1)};
    if (type == EMR_STRETCHDIBITS) {
        TEmfRecordBuilder b(EMR_STRETCHDIBITS);
        // This record counts source rows from the bottom of the image. For a height of 100, a part
        // starting at row 10 and 30 rows high begins at 100 - (10 + 30) = 60.
        b.Rect(bounds).I32(x).I32(y).I32(sx).I32(AddSat(src.Height(), -(int64_t(sy) + sh))).I32(sw).I32(sh);
        b.U32(EMF_STRETCHDIBITS_FIXED).U32(static_cast<uint32_t>(bmi.size()));
        b.U32(EMF_STRETCHDIBITS_FIXED + static_cast<uint32_t>(bmi.size())).U32(static_cast<uint32_t>(bitsSize));
        b.U32(DIB_RGB_COLORS).U32(rop).I32(w).I32(h);
        b.Bytes(bmi.data(), bmi.size());
        // Space reserves the room for the pixels inside the record, so a large image is not first
        // built in a buffer of its own. It must follow the bitmap header, as the offsets above
        // say.
        WriteDibBits(image, b.Space(bitsSize));
        put(b.Finish());
    } else {
        TEmfRecordBuilder b(type);
        b.Rect(bounds).I32(x).I32(y).I32(w).I32(h).U32(rop).I32(sx).I32(sy);
        b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(DIB_RGB_COLORS);
        b.U32(EMF_STRETCHBLT_FIXED).U32(static_cast<uint32_t>(bmi.size()));
        b.U32(EMF_STRETCHBLT_FIXED + static_cast<uint32_t>(bmi.size())).U32(static_cast<uint32_t>(bitsSize));
        b.I32(sw).I32(sh);
        b.Bytes(bmi.data(), bmi.size());
        WriteDibBits(image, b.Space(bitsSize));
        put(b.Finish());
    }
    includeBox(x, y, x2, y2, false);
}

void TMetafileCanvas::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                                 int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    if (!drawing() || src.Empty())
        return;
    emitBlt(EMR_STRETCHDIBITS, x, y, w, h, src, sx, sy, sw, sh, rop);
}

void TMetafileCanvas::TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                                     int32_t sy, int32_t sw, int32_t sh, TColor transparent)
{
    if (!drawing() || src.Empty())
        return;
    emitBlt(EMR_TRANSPARENTBLT, x, y, w, h, src, sx, sy, sw, sh, rgb(transparent));
}

} // namespace orvane
