/*
 * Replays the records of an enhanced metafile onto a canvas. Begin works out the transform that
 * carries the picture's frame onto the destination rectangle, saves the canvas's state and resets
 * it to defaults; PlayRecord then hands one record at a time to apply, whose switch drives the
 * canvas directly or through helpers for text, bitmaps, regions and clips; End puts the canvas
 * back. These steps share the picture's transform and page mapping, its stack of saved states, its
 * object table and the clip in force before playback. Code that changes the world transform or the
 * mapping must call updateTransform afterwards, or the canvas goes on drawing with the old one.
 */
#include "platform/MetafilePlayer.h"

#include "platform/CodePages.h"

#include "platform/Bitmap.h"
#include "platform/BlitGeometry.h"
#include "platform/CanvasState.h"
#include "platform/EmfRecords.h"
#include "platform/QtCanvas.h"
#include "platform/QtRegion.h"
#include "platform/Round.h"

#include <QString>

#include <functional>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace orvane {

// An entry of the object table, filled by the create records and copied to the canvas by select.
// Kind tells which member counts; okOther, which palettes get, occupies an index but changes
// nothing when selected.
struct TMetafilePlayer::TObject {
    enum TKind { okPen, okBrush, okFont, okOther } Kind = okOther;
    TPen Pen;
    // Set for an extended pen of type PS_GEOMETRIC; select passes it to the canvas together with
    // the pen.
    bool Geometric = false;
    TBrush Brush;
    TFont Font;
};

namespace {

// Stands for "no clip": everything a canvas can address.
constexpr int32_t Huge = 1 << 28;

// Looks at the style bits alone, since the same word also carries the pen's type, caps and joins.
// A custom dash pattern is drawn as a plain dash, and an unknown style as a solid line.
TPenStyle penStyle(uint32_t style)
{
    switch (style & PS_STYLE_MASK) {
    case PS_SOLID: return psSolid;
    case PS_DASH: return psDash;
    case PS_DOT: return psDot;
    case PS_DASHDOT: return psDashDot;
    case PS_DASHDOTDOT: return psDashDotDot;
    case PS_NULL: return psClear;
    case PS_INSIDEFRAME: return psInsideFrame;
    case PS_USERSTYLE: return psDash;
    case PS_ALTERNATE: return psDot;
    default: return psSolid;
    }
}

TBrush brushOf(uint32_t style, TColor color, uint32_t hatch)
{
    TBrush b;
    b.Color = color;
    switch (style) {
    case BS_NULL: b.Style = bsClear; break;
    // Adding the hatch number relies on the canvas's hatch styles following bsHorizontal in the
    // order of the HS_ constants. A number past HS_DIAGCROSS would leave that range, so it gives a
    // solid brush.
    case BS_HATCHED: b.Style = hatch <= HS_DIAGCROSS ? static_cast<TBrushStyle>(bsHorizontal + hatch) : bsSolid; break;
    default: b.Style = bsSolid; break;
    }
    return b;
}

// The canvas takes point counts as int. A larger size throws, and PlayRecord turns that into a
// skipped record instead of a wrapped count.
int countOf(size_t n)
{
    if (n > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw EMetafileError("Metafile record has too many points");
    return static_cast<int>(n);
}

// A poly record's points drawn by DRAW. A Bezier's point count must leave
// BEZIERREST when divided by 3 (3n + 1 for PolyBezier, 3n for PolyBezierTo).
bool drawPoly(TCanvas& canvas, const TEmfRecord& r, void (TCanvas::*draw)(const TPoint*, int),
              std::optional<size_t> bezierRest = std::nullopt)
{
    const TEmrPoly p = DecodePoly(r);
    // With a rest of 1, 7 points pass as two joined curves, while 8 points leave 2 and the record
    // is refused.
    if (bezierRest && p.Points.size() % 3 != *bezierRest)
        return false; // a Bezier with a wrong number of points
    (canvas.*draw)(p.Points.data(), countOf(p.Points.size()));
    return true;
}

// Passes VALUE to SET when it is one of the two values A and B the setting
// knows; any other value leaves the setting alone.
template <typename E>
void setEither(TCanvas& canvas, void (TCanvas::*set)(E), uint32_t value, E a, E b)
{
    if (value == static_cast<uint32_t>(a) || value == static_cast<uint32_t>(b))
        (canvas.*set)(static_cast<E>(value));
}

// UTF-16 text as UTF-8, with the advances of the UTF-16 units summed per character.
void textAndAdvances(const std::u16string& text, const std::vector<int32_t>& dx, std::string& utf8,
                     std::vector<int32_t>& advances)
{
    utf8 = Utf16ToUtf8(text);
    advances.clear();
    // Without advances the output stays empty, and textOut then passes a null pointer to the
    // canvas.
    if (dx.empty())
        return;
    for (size_t i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one is a single character in UTF-8, so their advances
        // are added: D83D DE00 with advances 12 and 3 gives one entry of 15. An unpaired surrogate
        // keeps an entry of its own. Once dx is not empty it must hold an entry for each UTF-16
        // unit.
        const bool pair = (text[i] & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00;
        int64_t a = dx[i];
        if (pair) {
            a += dx[i + 1];
            ++i;
        }
        // The sum of two 32-bit advances may leave the 32-bit range, so it is made in 64 bits and
        // clamped.
        advances.push_back(static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX)));
    }
}

// IMG with every pixel that CLEAR says is left out in a key colour the
// picture does not use otherwise (the canvas leaves that colour out).
QImage keyedImage(const QImage& img, const std::function<bool(int, int)>& clear, bool& anyClear, TColor& key)
{
    // In this format each pixel is one 32-bit word, which lets the rows be read and written as
    // QRgb.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    anyClear = false;
    // One flag for each of the 2^24 colours, so a single pass over the pixels is enough to find a
    // free one.
    std::vector<bool> used(1u << 24); // colours of the drawn pixels, 0xRRGGBB
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (clear(x, y))
                anyClear = true;
            else
                used[row[x] & 0xFFFFFF] = true;
        }
    }
    // The search goes upwards from 0xFF00FF and wraps after 0xFFFFFF. If drawn pixels use 0xFF00FF
    // but not 0xFF0100, the key is 0xFF0100. The count of tries ends the loop after one full
    // round.
    uint32_t k = 0xFF00FF;
    for (uint32_t tries = 0; used[k] && tries < (1u << 24); ++tries)
        k = (k + 1) & 0xFFFFFF;
    // Here k is 0xRRGGBB as in QRgb. It is split into bytes for RGB because a TColor need not have
    // the same byte order.
    key = RGB(static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k));
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Alpha is dropped at this point: a half transparent pixel that is kept is drawn in its
        // full colour.
        for (int x = 0; x < out.width(); ++x)
            row[x] = clear(x, y) ? (0xFF000000 | k) : (row[x] | 0xFF000000);
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The canvas must outlive the player, whose destructor may still have to restore it.
TMetafilePlayer::TMetafilePlayer(TCanvas& canvas) : canvas_(canvas) {}

TMetafilePlayer::~TMetafilePlayer()
{
    // Reached when End was not called, for instance because a hook threw out of Play. The canvas
    // is still put back, and exceptions are swallowed because one leaving a destructor would end
    // the program.
    if (active_) {
        try {
            End();
        } catch (...) {
        }
    }
}

// Plays the records in order until one of them or the hook ends the playback, then calls End. If
// something throws on the way, the destructor does the restoring.
void TMetafilePlayer::Play(const TMetafile& metafile, const TRect& dest, const TRecordHook& hook)
{
    Begin(metafile, dest);
    const auto& records = metafile.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (hook) {
            // Whatever the hook leaves in this object is what PlayRecord gets, so a hook can alter
            // a record before it is played.
            TEmfRecord copy = records[i];
            const TRecordAction action = hook(copy, i);
            if (action == raStop)
                break;
            if (action == raSkip) {
                // The type is taken from the stored record, not from the hook's object, so a
                // skipped end-of-file record still ends the playback.
                if (records[i].Type() == EMR_EOF)
                    break;
                continue;
            }
            if (!PlayRecord(copy))
                break;
        } else if (!PlayRecord(records[i])) {
            break;
        }
    }
    End();
}

// Prepares the canvas for PlayRecord. Each setting that End puts back must be read before it is
// changed here.
void TMetafilePlayer::Begin(const TMetafile& metafile, const TRect& dest)
{
    // A playback still under way is ended first. Otherwise its transform and clip would be taken
    // for the canvas's own starting values.
    if (active_)
        End();
    const TMetafileHeader& h = metafile.Header();
    ppmmX_ = h.PixelsPerMMX();
    ppmmY_ = h.PixelsPerMMY();
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // The fallback is 96 pixels per inch, about 3.78 per millimetre.
    if (!(ppmmX_ > 0) || !std::isfinite(ppmmX_))
        ppmmX_ = 96 / 25.4;
    if (!(ppmmY_ > 0) || !std::isfinite(ppmmY_))
        ppmmY_ = 96 / 25.4;

    // The frame (in reference device pixels) onto the destination.
    double fl = h.Frame.Left / 100.0 * ppmmX_, fr = h.Frame.Right / 100.0 * ppmmX_;
    // Frame edges are in hundredths of a millimetre: an edge at 21000 is 210 mm, or about 794
    // pixels at 3.78 pixels per millimetre.
    double ft = h.Frame.Top / 100.0 * ppmmY_, fb = h.Frame.Bottom / 100.0 * ppmmY_;
    // An axis on which the frame has no extent uses the bounds instead. Bounds include their last
    // pixel, hence the 1 added: 0 to 99 covers 100 pixels. The sum is made in double, so the
    // largest coordinate does not overflow.
    if (!(std::abs(fr - fl) > 1e-9)) {
        fl = h.Bounds.Left;
        fr = static_cast<double>(h.Bounds.Right) + 1;
    }
    if (!(std::abs(fb - ft) > 1e-9)) {
        ft = h.Bounds.Top;
        fb = static_cast<double>(h.Bounds.Bottom) + 1;
    }
    // If the bounds have no extent either, the scale is 1 and nothing is divided by zero. A
    // destination whose right edge lies left of its left edge gives a negative scale, which
    // mirrors the picture.
    const double sx = std::abs(fr - fl) > 1e-9 ? (static_cast<double>(dest.Right) - dest.Left) / (fr - fl) : 1.0;
    const double sy = std::abs(fb - ft) > 1e-9 ? (static_cast<double>(dest.Bottom) - dest.Top) / (fb - ft) : 1.0;
    // The offset brings the frame's corner onto the destination's. A frame from 100 to 300 drawn
    // to 50 to 450 has scale 2 and offset 50 - 200 = -150, so 100 lands on 50 and 300 on 450.
    const TAffine frameToDest{sx, 0, 0, sy, dest.Left - fl * sx, dest.Top - ft * sy};

    startTransform_ = canvas_.WorldTransform();
    startGeometric_ = canvas_.GeometricPens();
    // The transform the canvas already had is applied last, so a picture on a turned or zoomed
    // canvas turns and zooms with it.
    outer_ = Then(frameToDest, TAffine::From(startTransform_));
    // End returns to this depth. With the GDI meaning of RestoreDC, that also undoes the saves the
    // picture leaves unmatched.
    startDepth_ = canvas_.SaveDC();
    // The picture's records set the background; selecting a brush does not.
    startBrushRule_ = canvas_.BrushSetsBackground();
    canvas_.SetBrushSetsBackground(false);

    // The clip in force before playback bounds every clip the picture sets.
    originalClip_ = CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means that a clip is set. In the other case originalClip_ becomes 0, which the
    // clip code below reads as no outer limit.
    if (canvas_.GetClipRgn(originalClip_) != 1) {
        DeleteRgn(originalClip_);
        originalClip_ = 0;
    }

    // Objects and saved states of an earlier playback must not show through when the same player
    // is used again.
    state_ = TState();
    saved_.clear();
    objects_.clear();
    skipped_ = 0;
    active_ = true;

    // The default state of a new device context.
    canvas_.Pen() = TPen();
    // In GDI the default pen has width 0, which is one device pixel at every scale.
    canvas_.Pen().SetRawWidth(0);
    canvas_.Brush() = TBrush();
    canvas_.Font() = TFont();
    canvas_.SetGeometricPens(false);
    canvas_.SetTextAlign(TA_LEFT | TA_TOP);
    canvas_.SetBkMode(OPAQUE);
    canvas_.SetBkColor(clWhite);
    canvas_.SetPolyFillMode(ALTERNATE);
    canvas_.SetArcDirection(AD_COUNTERCLOCKWISE);
    canvas_.SetTextCharacterExtra(0);
    // A picture may draw before it sets a transform of its own, so the placement on the
    // destination has to be in force before the first record.
    updateTransform();
}

// Undoes Begin. Without an active playback it does nothing, so a second call is harmless.
void TMetafilePlayer::End()
{
    if (!active_)
        return;
    // Cleared first, so that the destructor does not run End again if one of the calls below
    // throws.
    active_ = false;
    // The separate settings follow RestoreDC, so their starting values win over whatever the
    // restored state holds.
    canvas_.RestoreDC(startDepth_);
    canvas_.SetBrushSetsBackground(startBrushRule_);
    canvas_.SetWorldTransform(startTransform_);
    canvas_.SetGeometricPens(startGeometric_);
    if (originalClip_)
        DeleteRgn(originalClip_);
    originalClip_ = 0;
    objects_.clear();
    saved_.clear();
}

// Returns false when playback should stop: at the end-of-file record, or when no playback is
// active. A record that fails is counted in skipped_ and still gives true, so one bad record does
// not cost the rest of the picture.
bool TMetafilePlayer::PlayRecord(const TEmfRecord& record)
{
    if (!active_)
        return false;
    if (record.Type() == EMR_EOF)
        return false;
    // A record too short for its fields, or whose values cannot be applied,
    // is passed over without an exception: a file may hold millions of them.
    if (!EmfRecordFits(record)) {
        ++skipped_;
        return true;
    }
    // EMetafileError means a bad record, such as one refused by countOf. Other exceptions go on to
    // the caller.
    try {
        if (!apply(record))
            ++skipped_;
    } catch (const EMetafileError&) {
        ++skipped_;
    }
    return true;
}

// A logical point goes through the picture's world transform, then the page mapping, then the
// placement on the canvas, and the order matters. With a world scale of 2 and a viewport origin of
// 10 in MM_TEXT, x = 5 becomes 20; the other way round it would be 30. The product stays in double
// and is cut to float once, at the end.
void TMetafilePlayer::updateTransform()
{
    const TAffine total = Then(Then(state_.World, state_.Mapping.ToDevice(ppmmX_, ppmmY_)), outer_);
    canvas_.SetWorldTransform(total.ToXform());
}

bool TMetafilePlayer::store(uint32_t index, TObject object)
{
    // Index 0 stands for the metafile itself in EMF, so no object may take it. MaxObjects limits
    // how far a single record can make the table grow.
    if (index == 0 || index >= MaxObjects)
        return false;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    // An object already stored under this index is replaced, without affecting a tool that select
    // has copied to the canvas.
    objects_[index] = std::make_unique<TObject>(std::move(object));
    return true;
}

// Copies an object of the table, or a stock object marked by EMF_STOCK_OBJECT, into the canvas's
// pen, brush or font. Because it is a copy, the tool in use survives when the picture deletes the
// object. Returns false for an index that holds no object.
bool TMetafilePlayer::select(uint32_t index)
{
    if (index & EMF_STOCK_OBJECT) {
        const uint32_t stock = index & ~EMF_STOCK_OBJECT;
        TBrush& brush = canvas_.Brush();
        TPen& pen = canvas_.Pen();
        // Starting from a new TBrush drops the hatch or pattern of the brush selected before.
        auto solid = [&](TColor c) {
            brush = TBrush();
            brush.Color = c;
        };
        switch (stock) {
        case WHITE_BRUSH: solid(clWhite); break;
        case LTGRAY_BRUSH: solid(clSilver); break;
        case GRAY_BRUSH: solid(clGray); break;
        case DKGRAY_BRUSH: solid(RGB(0x40, 0x40, 0x40)); break;
        case BLACK_BRUSH: solid(clBlack); break;
        // White is the DC brush's default colour in GDI; DC_PEN below likewise gets its default,
        // black.
        case DC_BRUSH: solid(clWhite); break;
        case NULL_BRUSH:
            brush = TBrush();
            brush.Style = bsClear;
            break;
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
        case DC_PEN: {
            // The mode belongs to EMR_SETROP2 and not to the pen, so it has to carry over from one
            // pen to the next.
            const TPenMode mode = pen.Mode;
            pen = TPen();
            pen.Mode = mode;
            pen.SetRawWidth(0);
            pen.Color = stock == WHITE_PEN ? clWhite : clBlack;
            pen.Style = stock == NULL_PEN ? psClear : psSolid;
            // Stock pens are cosmetic. A geometric pen selected earlier must not leave its setting
            // behind.
            canvas_.SetGeometricPens(false);
            break;
        }
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case SYSTEM_FIXED_FONT:
        case DEFAULT_GUI_FONT: {
            // The font's colour holds the text colour of EMR_SETTEXTCOLOR, which selecting a font
            // must not change. The stock fonts are all drawn with the canvas's default font.
            const TColor color = canvas_.Font().Color;
            canvas_.Font() = TFont();
            canvas_.Font().Color = color;
            break;
        }
        // Other stock numbers, such as the default palette, change nothing and count as applied.
        default: break;
        }
        return true;
    }
    if (index >= objects_.size() || !objects_[index])
        return false;
    const TObject& o = *objects_[index];
    switch (o.Kind) {
    case TObject::okPen: {
        const TPenMode mode = canvas_.Pen().Mode;
        canvas_.Pen() = o.Pen;
        canvas_.Pen().Mode = mode;
        canvas_.SetGeometricPens(o.Geometric);
        break;
    }
    case TObject::okBrush: canvas_.Brush() = o.Brush; break;
    case TObject::okFont: {
        const TColor color = canvas_.Font().Color;
        canvas_.Font() = o.Font;
        canvas_.Font().Color = color;
        break;
    }
    // Objects of kind okOther end here: selecting one succeeds without effect.
    default: break;
    }
    return true;
}

// The box in canvas device units that is handed on when polygons are turned into regions: the
// bounds of the clip found by Begin, else the canvas's size. A canvas with neither gives a null
// rectangle.
QRect TMetafilePlayer::deviceBox() const
{
    // Every clip the picture sets ends inside the canvas's own clip.
    if (originalClip_) {
        // An empty clip gives a box of one pixel, which keeps "nothing is visible" apart from the
        // null rectangle returned for a canvas without a size.
        if (const TRegion* clip = RegionFromHandle(originalClip_))
            return clip->Region().boundingRect().isEmpty() ? QRect(0, 0, 1, 1)
                                                           : clip->Region().boundingRect();
    }
    const TSize size = canvas_.Size();
    return size.cx > 0 && size.cy > 0 ? QRect(0, 0, size.cx, size.cy) : QRect();
}

// Returns a region in canvas device units that the caller must delete. Empty rectangles are left
// out.
HRGN TMetafilePlayer::deviceRegion(const std::vector<TRect>& rects)
{
    // Region data is in device units of the picture: map each rectangle onto
    // the canvas's device (a polygon when the canvas is turned).
    std::vector<QRegion> parts;
    for (const TRect& rc : rects) {
        if (rc.IsEmpty())
            continue;
        // The corners go round the rectangle in order, so that the mapped outline does not cross
        // itself.
        const double xs[4] = {double(rc.Left), double(rc.Right), double(rc.Right), double(rc.Left)};
        const double ys[4] = {double(rc.Top), double(rc.Top), double(rc.Bottom), double(rc.Bottom)};
        QPolygonF poly;
        for (int i = 0; i < 4; ++i)
            poly << QPointF(std::round(outer_.X(xs[i], ys[i])), std::round(outer_.Y(xs[i], ys[i])));
        parts.push_back(PolygonRegion(poly, Qt::OddEvenFill, RegionWindow(deviceBox())));
    }
    // United pairwise, so that many rectangles cost n log n.
    while (parts.size() > 1) {
        // Five parts become three, then two, then one: neighbours are united and an odd last part
        // moves on as it is. Adding the parts one by one would go through the growing union each
        // time.
        std::vector<QRegion> next;
        next.reserve(parts.size() / 2 + 1);
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            next.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts.swap(next);
    }
    return CreateRegion(parts.empty() ? QRegion() : parts.front());
}

// Sets the clip from the picture's rectangles and the current clip, then cuts it to originalClip_,
// so the picture cannot draw outside the clip its canvas came with. An unknown mode gives false
// and leaves the clip alone.
bool TMetafilePlayer::selectClipRegion(const std::vector<TRect>& rects, uint32_t mode, bool empty)
{
    // The combine modes are consecutive numbers from RGN_AND to RGN_COPY, so a range check is
    // enough for the cast further down.
    if (mode < RGN_AND || mode > RGN_COPY)
        return false;
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    // With no clip set, a rectangle that covers everything takes its place, so that the combine
    // modes have something to work on: RGN_DIFF then cuts a hole into it.
    if (canvas_.GetClipRgn(current) != 1) {
        DeleteRgn(current);
        current = CreateRectRgn(-Huge, -Huge, Huge, Huge);
    }
    HRGN result;
    if (mode == RGN_COPY) {
        // RGN_COPY without region data takes the picture's clip away. That means everything here,
        // and the cut below brings it back to the original clip if there is one.
        result = empty ? CreateRectRgn(-Huge, -Huge, Huge, Huge) : deviceRegion(rects);
    } else {
        HRGN region = deviceRegion(rects);
        result = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(result, current, region, static_cast<TRegionCombine>(mode));
        DeleteRgn(region);
    }
    if (originalClip_)
        CombineRgn(result, result, originalClip_, RGN_AND);
    // Without an original clip the clip is removed altogether, rather than set to the covering
    // rectangle.
    if (mode == RGN_COPY && empty && !originalClip_)
        canvas_.SelectClipRgn(0);
    else
        canvas_.SelectClipRgn(result);
    DeleteRgn(result);
    DeleteRgn(current);
    return true;
}

// Draws one string of a text record. The canvas is given UTF-8 with one advance per character, so
// the text is decoded and the advances of the UTF-16 units are merged first. The record comes by
// value because its text and advances are changed here.
void TMetafilePlayer::textOut(TEmrExtTextOut t, bool eightBit)
{
    if (t.Options & ETO_GLYPH_INDEX)
        return; // glyph indices: no text to draw
    if (eightBit) {
        // 8-bit text is in the code page of the selected font's character set.
        std::string bytes;
        bytes.reserve(t.Text.size());
        for (char16_t c : t.Text)
            bytes.push_back(static_cast<char>(c));
        t.Text = DecodeCharsetText(bytes, canvas_.Font().Charset);
        // A double-byte page joins bytes into one character: the per-byte
        // advances no longer match the characters.
        if (t.Text.size() != bytes.size())
            t.Dx.clear();
    }
    std::string utf8;
    std::vector<int32_t> advances;
    textAndAdvances(t.Text, t.Dx, utf8, advances);
    // The rectangle matters for filling and clipping. With neither flag set, a null pointer is
    // passed in its place.
    const uint32_t options = t.Options & (ETO_OPAQUE | ETO_CLIPPED);
    canvas_.ExtTextOut(t.Reference.X, t.Reference.Y, options, options ? &t.Rect : nullptr, utf8,
                       advances.empty() ? nullptr : advances.data());
}

// Carries out the raster operations that need no source picture, for bitmap records without an
// image and for region inversion. An operation not listed here draws nothing.
void TMetafilePlayer::sourcelessBlt(const TRect& rc, uint32_t rop)
{
    if (rop == PATCOPY) {
        canvas_.FillRect(rc);
    } else if (rop == BLACKNESS || rop == WHITENESS) {
        // FillRect paints with the canvas's brush, so the picture's brush is set aside for the
        // fill and put back for the records that follow.
        const TBrush keep = canvas_.Brush();
        canvas_.Brush() = TBrush();
        canvas_.Brush().Color = rop == BLACKNESS ? clBlack : clWhite;
        canvas_.FillRect(rc);
        canvas_.Brush() = keep;
    } else if (rop == DSTINVERT || rop == PATINVERT) {
        // These operations do not read a source, but StretchBlt takes one, so a shared bitmap of
        // one pixel fills the place.
        static const TBitmap none(1, 1);
        canvas_.StretchBlt(rc.Left, rc.Top, rc.Width(), rc.Height(), none, 0, 0, 1, 1, rop);
    }
}

// Draws the bitmap records. One without an image goes to sourcelessBlt, an alpha blend is reduced
// to drawn and undrawn pixels, and the rest pass to the canvas's own blits. Returns false when the
// record cannot be read.
bool TMetafilePlayer::bitmap(const TEmfRecord& r)
{
    // A picture keyed onto an image or a page is read only where it can
    // reach the device: the canvas keys no more of it than that (a picture
    // stretched far past the view need not be read whole).
    TBitmapPart part;
    // The visible part can be worked out for a TQtCanvas with a size; in other cases part stays
    // unset.
    const auto* device = dynamic_cast<const TQtCanvas*>(&canvas_);
    const TSize size = canvas_.Size();
    if (r.Type() == EMR_TRANSPARENTBLT && device && size.cx > 0 && size.cy > 0) {
        part = [&](const TEmrBitmap& f, QSize picture) {
            TBlitGeometry g;
            // When the rectangles give no usable geometry, the whole picture is asked for.
            if (!BlitGeometry(f.XDest, f.YDest, f.CxDest, f.CyDest, f.XSrc, f.YSrc, f.CxSrc, f.CySrc, g))
                return QRect(QPoint(0, 0), picture);
            return SeenSource(g, QRectF(0, 0, size.cx, size.cy), XformToQt(canvas_.WorldTransform()));
        };
    }
    TEmrBitmap b;
    if (!ReadBitmapRecord(r, b, part))
        return false;
    if (b.Image.isNull()) {
        // The far edges are held to 32 bits: x = 2147483000 with a width of 1000 ends at
        // 2147483647 instead of wrapping to a negative edge.
        sourcelessBlt({b.XDest, b.YDest, AddSat(b.XDest, b.CxDest), AddSat(b.YDest, b.CyDest)}, b.Rop);
        return true;
    }
    if (r.Type() == EMR_ALPHABLEND) {
        // The canvas's bitmaps have no alpha: pixels at least half covered
        // are drawn (scaled by the constant alpha), the rest left out through
        // a key colour the picture does not use.
        const uint32_t constant = (b.Rop >> 16) & 0xFF;
        QImage img = b.Image.convertToFormat(QImage::Format_ARGB32);
        // For this record Rop carries the blend function, with the constant alpha in its third
        // byte. With a constant of 160, a pixel of alpha 200 gives 200 * 160 / 255 = 125 and is
        // left out, while one of alpha 255 gives 160 and is drawn.
        const auto clearAt = [&](int x, int y) {
            return qAlpha(img.pixel(x, y)) * static_cast<int>(constant) / 255 < 128;
        };
        bool anyClear = false;
        TColor key = 0;
        const TBitmap source(keyedImage(img, clearAt, anyClear, key));
        // If no pixel was left out there is no need to compare with a key, and a plain copy does.
        if (anyClear)
            canvas_.TransparentBlt(b.XDest, b.YDest, b.CxDest, b.CyDest, source, b.XSrc, b.YSrcTop, b.CxSrc, b.CySrc, key);
        else
            canvas_.StretchBlt(b.XDest, b.YDest, b.CxDest, b.CyDest, source, b.XSrc, b.YSrcTop, b.CxSrc, b.CySrc, SRCCOPY);
        return true;
    }
    // The decoded pixels pass to the bitmap rather than being copied.
    const TBitmap source(std::move(b.Image));
    if (r.Type() == EMR_TRANSPARENTBLT) {
        // The source measured from the part read.
        const int64_t sx = int64_t(b.XSrc) - b.ImageOrigin.x(), sy = int64_t(b.YSrcTop) - b.ImageOrigin.y();
        // The difference was made in 64 bits because it can fall below the 32-bit range. A source
        // that starts so far left or above ends before the first pixel, so there is nothing to
        // draw and the record counts as applied.
        if (sx < INT32_MIN || sy < INT32_MIN)
            return true;
        // For this record Rop holds the transparent colour instead of a raster operation.
        canvas_.TransparentBlt(b.XDest, b.YDest, b.CxDest, b.CyDest, source, int32_t(sx), int32_t(sy), b.CxSrc,
                               b.CySrc, static_cast<TColor>(b.Rop & 0x00FFFFFF));
        return true;
    }
    canvas_.StretchBlt(b.XDest, b.YDest, b.CxDest, b.CyDest, source, b.XSrc, b.YSrcTop, b.CxSrc, b.CySrc, b.Rop);
    return true;
}

// Draws the MASKBLT and PLGBLT records. The mask is worked into the picture beforehand by painting
// the excluded pixels in a key colour, which TransparentBlt leaves out. A parallelogram is reached
// by changing the world transform for the time of the blit.
bool TMetafilePlayer::maskedBitmap(const TEmfRecord& r)
{
    TEmrMaskedBitmap b;
    if (!ReadMaskedBitmapRecord(r, b))
        return false;
    const bool parallelogram = r.Type() == EMR_PLGBLT;
    // The foreground operation, and whether the background one keeps the destination.
    const uint32_t fore = parallelogram ? SRCCOPY : (b.Rop & 0x00FFFFFF);
    // A MASKBLT operation holds the background raster operation in its top byte, where 0xAA is the
    // code that leaves the destination as it is. PLGBLT has no operation of its own and acts as a
    // masked copy.
    const bool keepBackground = parallelogram || ((b.Rop >> 24) & 0xFF) == 0xAA;
    if (b.Image.isNull()) {
        if (parallelogram)
            return false; // nothing to draw into the parallelogram
        sourcelessBlt({b.XDest, b.YDest, AddSat(b.XDest, b.CxDest), AddSat(b.YDest, b.CyDest)}, fore);
        return true;
    }
    // Where the mask is black the destination stays.
    bool anyClear = false;
    TColor key = 0;
    std::optional<TBitmap> keyed;
    if (!b.Mask.isNull() && keepBackground) {
        const QImage& mask = b.Mask;
        // The mask's pixel under each source pixel, its offsets as a file gives them.
        const auto clearAt = [&](int x, int y) {
            // Source and mask each have their own origin: source pixel 12 with XSrc 10 and XMask 3
            // lies under mask pixel 5. Positions outside the mask count as black, so nothing is
            // drawn there.
            const int64_t mx = int64_t(x) - b.XSrc + b.XMask, my = int64_t(y) - b.YSrc + b.YMask;
            return mx < 0 || my < 0 || mx >= mask.width() || my >= mask.height()
                   || qGray(mask.pixel(int(mx), int(my))) < 128;
        };
        keyed.emplace(keyedImage(b.Image, clearAt, anyClear, key));
    }
    // One of the two bitmaps holds the picture. As source and draw refer to these locals, both
    // must live until the last blit.
    const TBitmap plain(keyed ? QImage() : b.Image);
    const TBitmap& source = keyed ? *keyed : plain;
    const auto draw = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        if (anyClear)
            canvas_.TransparentBlt(x, y, w, h, source, b.XSrc, b.YSrc, b.CxSrc, b.CySrc, key);
        else
            canvas_.StretchBlt(x, y, w, h, source, b.XSrc, b.YSrc, b.CxSrc, b.CySrc, fore);
    };
    if (!parallelogram) {
        draw(b.XDest, b.YDest, b.CxDest, b.CyDest);
        return true;
    }
    // The source's box onto the parallelogram through the transform.
    if (b.CxSrc == 0 || b.CySrc == 0)
        return false;
    const TPoint p0 = b.Corners[0], p1 = b.Corners[1], p2 = b.Corners[2];
    const double cx = b.CxSrc, cy = b.CySrc;
    // The three corners are where the source's upper left, upper right and lower left corners
    // land; the fourth follows from them. For a 50 by 25 source and the corners (10, 10), (110,
    // 30) and (10, 60), M11 is 2, M12 is 0.4, M21 is 0 and M22 is 2.
    const TAffine box{(double(p1.X) - p0.X) / cx, (double(p1.Y) - p0.Y) / cx,
                      (double(p2.X) - p0.X) / cy, (double(p2.Y) - p0.Y) / cy, double(p0.X), double(p0.Y)};
    if (!std::isfinite(box.Determinant()) || box.Determinant() == 0)
        return false; // a flat parallelogram covers nothing
    // The box transform comes first because it turns source pixels into logical units, which the
    // transform in force then maps to the device. That transform is put back afterwards, so the
    // canvas agrees with state_ again.
    const XFORM keep = canvas_.WorldTransform();
    canvas_.SetWorldTransform(Then(box, TAffine::From(keep)).ToXform());
    draw(0, 0, b.CxSrc, b.CySrc);
    canvas_.SetWorldTransform(keep);
    return true;
}

// Runs paint with the clip narrowed to region and without a world transform, because region is
// already in device units. Saving and restoring the canvas brings back both. An empty region
// paints nothing, and the handle stays with the caller.
void TMetafilePlayer::paintInRegion(HRGN region, const std::function<void(const TRect& box)>& paint)
{
    TRect box;
    if (!region || GetRgnBox(region, box) == 0 || box.IsEmpty())
        return;
    const int depth = canvas_.SaveDC();
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // If no clip is in force, combining region with itself simply copies it into clip.
    if (canvas_.GetClipRgn(clip) == 1)
        CombineRgn(clip, clip, region, RGN_AND);
    else
        CombineRgn(clip, region, region, RGN_AND);
    canvas_.SelectClipRgn(clip);
    DeleteRgn(clip);
    canvas_.SetWorldTransform(XFORM());
    paint(box);
    canvas_.RestoreDC(depth);
}

// Draws a region's border as an area filled with the record's brush. The area is worked out in the
// picture's device units, and deviceRegion then maps it to the canvas.
bool TMetafilePlayer::frameRegion(const TEmfRecord& r)
{
    const TEmrRegion g = DecodeRegion(r);
    // In GDI's numbering the stock objects up to NULL_BRUSH are brushes, and the pens follow them.
    const bool stockBrush = (g.Brush & EMF_STOCK_OBJECT) && (g.Brush & ~EMF_STOCK_OBJECT) <= NULL_BRUSH;
    const bool ownBrush = g.Brush < objects_.size() && objects_[g.Brush] && objects_[g.Brush]->Kind == TObject::okBrush;
    if (!stockBrush && !ownBrush)
        return false; // the picture frames with an object that is not a brush
    // The stroke's width and height are logical: in the picture's device units here.
    const TAffine toPicture = Then(state_.World, state_.Mapping.ToDevice(ppmmX_, ppmmY_));
    // A stroke is at least one pixel wide, so a thin one does not vanish at a small scale, and at
    // most 65536.
    const auto units = [](double v) { return std::clamp(Round(std::abs(v)), 1, 1 << 16); };
    // The hypotenuse is the length of one logical unit after the transform, which a rotation does
    // not change: a width of 3 at a scale of 2 gives 6.
    const int w = units(g.Frame.cx * std::hypot(toPicture.M11, toPicture.M12));
    const int h = units(g.Frame.cy * std::hypot(toPicture.M21, toPicture.M22));
    // The frame is what the region loses when it shrinks by the stroke.
    const QRegion area = RegionFromRects(g.Rects);
    // A point stays inside when the region also covers the points w to its left and right and h
    // above and below it. A 100 by 50 rectangle with w = 5 and h = 3 keeps 90 by 44 inside.
    const QRegion inner = area & area.translated(w, 0) & area.translated(-w, 0) & area.translated(0, h) &
                          area.translated(0, -h);
    std::vector<TRect> rects;
    // QRect's right and bottom name the last pixel inside, while TRect's name the first one
    // outside.
    for (const QRect& q : area - inner)
        rects.push_back({q.left(), q.top(), q.right() + 1, q.bottom() + 1});
    const TBrush keep = canvas_.Brush();
    if (!select(g.Brush))
        return false;
    HRGN region = deviceRegion(rects);
    paintInRegion(region, [&](const TRect&) { canvas_.FillRgn(region); });
    DeleteRgn(region);
    canvas_.Brush() = keep;
    return true;
}

// Moves the picture's clip and cuts it to the original clip again. A current clip equal to the
// original counts as none, since the picture has not narrowed it.
void TMetafilePlayer::offsetClip(TPoint offset)
{
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    // Without a clip of the picture's own there is nothing to move.
    if (canvas_.GetClipRgn(current) == 1 && !(originalClip_ && EqualRgn(current, originalClip_))) {
        // The offset is logical: turned and scaled as the canvas maps it.
        const XFORM t = canvas_.WorldTransform();
        // The transform's translation is left out because an offset is a distance, not a position.
        const double dx = offset.X * double(t.eM11) + offset.Y * double(t.eM21);
        const double dy = offset.X * double(t.eM12) + offset.Y * double(t.eM22);
        OffsetRgn(current, Round(dx), Round(dy));
        if (originalClip_)
            CombineRgn(current, current, originalClip_, RGN_AND);
        canvas_.SelectClipRgn(current);
    }
    DeleteRgn(current);
}

// Draws a mixed run of moves, lines and curves. An invalid type gives false, but what came before
// it has already been drawn.
bool TMetafilePlayer::polyDraw(const TEmfRecord& r)
{
    const TEmrPolyDraw p = DecodePolyDraw(r);
    // Where the current figure began, needed to close it by hand. Until the first move that is the
    // current position.
    TPoint start = canvas_.PenPos();
    for (size_t i = 0; i < p.Points.size(); ++i) {
        // The close flag is combined with the type, so it is removed before the types are
        // compared.
        const uint8_t type = p.Types[i] & ~PT_CLOSEFIGURE;
        if (type == PT_MOVETO) {
            canvas_.MoveTo(p.Points[i].X, p.Points[i].Y);
            start = p.Points[i];
        } else if (type == PT_LINETO) {
            canvas_.LineTo(p.Points[i].X, p.Points[i].Y);
        } else if (type == PT_BEZIERTO && i + 2 < p.Points.size()) {
            canvas_.PolyBezierTo(&p.Points[i], 3);
            // With the loop's own step this uses up the curve's three points. It also puts i on
            // the last of them, whose flag the close test below reads.
            i += 2;
        } else {
            return false; // an invalid point type
        }
        if (p.Types[i] & PT_CLOSEFIGURE) {
            // Inside a path the canvas closes the figure itself; drawn directly, a line back to
            // its start does it.
            if (state_.InPath)
                canvas_.CloseFigure();
            else
                canvas_.LineTo(start.X, start.Y);
        }
    }
    return true;
}

// Carries out one record whose length PlayRecord has checked. A false result or an EMetafileError
// marks it as skipped. Fields begin at offset 8, after the record's type and size.
bool TMetafilePlayer::apply(const TEmfRecord& r)
{
    switch (r.Type()) {
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: return drawPoly(canvas_, r, &TCanvas::PolyBezier, 1);
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: return drawPoly(canvas_, r, &TCanvas::PolyBezierTo, 0);
    case EMR_POLYGON:
    case EMR_POLYGON16: return drawPoly(canvas_, r, &TCanvas::Polygon);
    case EMR_POLYLINE:
    case EMR_POLYLINE16: return drawPoly(canvas_, r, &TCanvas::Polyline);
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        const TEmrPoly p = DecodePoly(r);
        // Drawing line by line moves the current position along, so the next record continues from
        // the last point.
        for (const TPoint& pt : p.Points)
            canvas_.LineTo(pt.X, pt.Y);
        break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
        const TEmrPolyPoly p = DecodePolyPoly(r);
        size_t at = 0;
        // The polygons share one point array: counts of 4 and 3 draw points 0 to 3 and then 4 to
        // 6. The counts must not add up to more points than there are.
        for (uint32_t n : p.Counts) {
            canvas_.Polyline(p.Points.data() + at, countOf(n));
            at += n;
        }
        break;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: {
        const TEmrPolyPoly p = DecodePolyPoly(r);
        // One fill over all polygons, so that holes stay holes.
        const bool ownPath = !state_.InPath;
        // Within a path of the picture the polygons simply join it. Beginning another one would,
        // as in GDI, discard what has been collected.
        if (ownPath)
            canvas_.BeginPath();
        size_t at = 0;
        for (uint32_t n : p.Counts) {
            canvas_.Polygon(p.Points.data() + at, countOf(n));
            at += n;
        }
        if (ownPath) {
            canvas_.EndPath();
            canvas_.StrokeAndFillPath();
        }
        break;
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: return polyDraw(r);
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
        const TSize ext{r.I32(8), r.I32(12)};
        if (ext.cx == 0 || ext.cy == 0)
            return false; // the picture sets an empty extent
        // The other map modes have a fixed scale, so the extent is ignored and the record still
        // counts as applied.
        if (state_.Mapping.Mode != MM_ISOTROPIC && state_.Mapping.Mode != MM_ANISOTROPIC)
            break;
        (r.Type() == EMR_SETWINDOWEXTEX ? state_.Mapping.WindowExt : state_.Mapping.ViewportExt) = ext;
        updateTransform();
        break;
    }
    // Unlike the extents, the origins take effect in every map mode.
    case EMR_SETWINDOWORGEX:
        state_.Mapping.WindowOrg = r.PointL(8);
        updateTransform();
        break;
    case EMR_SETVIEWPORTORGEX:
        state_.Mapping.ViewportOrg = r.PointL(8);
        updateTransform();
        break;
    case EMR_SCALEWINDOWEXTEX:
    case EMR_SCALEVIEWPORTEXTEX: {
        if (state_.Mapping.Mode != MM_ISOTROPIC && state_.Mapping.Mode != MM_ANISOTROPIC)
            break;
        const int64_t xNum = r.I32(8), xDen = r.I32(12), yNum = r.I32(16), yDen = r.I32(20);
        if (xDen == 0 || yDen == 0)
            return false; // the picture scales by zero
        TSize& ext = r.Type() == EMR_SCALEWINDOWEXTEX ? state_.Mapping.WindowExt : state_.Mapping.ViewportExt;
        // Multiplying first keeps the fraction: 1000 scaled by 3/2 is 3000 / 2 = 1500, while 3 / 2
        // alone would be cut to 1. The 64-bit operands hold the product of two 32-bit values.
        const int64_t cx = ext.cx * xNum / xDen, cy = ext.cy * yNum / yDen;
        // Both axes are checked before ext, which refers into state_, is written, so a refused
        // record leaves the mapping unchanged.
        if (cx == 0 || cy == 0 || cx > INT32_MAX || cx < INT32_MIN || cy > INT32_MAX || cy < INT32_MIN)
            return false; // the picture sets an empty extent
        ext = {static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
        updateTransform();
        break;
    }
    case EMR_SETMAPMODE: {
        const uint32_t mode = r.U32(8);
        if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
            return false; // the picture sets an unknown map mode
        state_.Mapping.Mode = mode;
        // The fixed modes do not read the extents. The reset matters when the picture later
        // returns to a scalable mode, which then starts at 1 to 1 and not with the old extents.
        if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
            state_.Mapping.WindowExt = state_.Mapping.ViewportExt = {1, 1};
        updateTransform();
        break;
    }
    case EMR_SETPIXELV: {
        const TPoint p = r.PointL(8);
        canvas_.SetPixel(p.X, p.Y, static_cast<TColor>(r.U32(16) & 0x00FFFFFF));
        break;
    }
    case EMR_SETBKMODE: setEither(canvas_, &TCanvas::SetBkMode, r.U32(8), TRANSPARENT, OPAQUE); break;
    case EMR_SETPOLYFILLMODE: setEither(canvas_, &TCanvas::SetPolyFillMode, r.U32(8), ALTERNATE, WINDING); break;
    case EMR_SETROP2: canvas_.Pen().Mode = PenModeFromRop2(r.U32(8)); break;
    case EMR_SETTEXTALIGN: canvas_.SetTextAlign(r.U32(8)); break;
    case EMR_SETTEXTCOLOR: canvas_.Font().Color = static_cast<TColor>(r.U32(8) & 0x00FFFFFF); break;
    case EMR_SETBKCOLOR: canvas_.SetBkColor(static_cast<TColor>(r.U32(8) & 0x00FFFFFF)); break;
    case EMR_SETARCDIRECTION:
        setEither(canvas_, &TCanvas::SetArcDirection, r.U32(8), AD_COUNTERCLOCKWISE, AD_CLOCKWISE);
        break;
    case EMR_MOVETOEX: {
        const TPoint p = r.PointL(8);
        canvas_.MoveTo(p.X, p.Y);
        break;
    }
    case EMR_LINETO: {
        const TPoint p = r.PointL(8);
        canvas_.LineTo(p.X, p.Y);
        break;
    }
    case EMR_EXCLUDECLIPRECT: {
        const TRect rc = r.RectL(8);
        const TPoint pts[4] = {{rc.Left, rc.Top}, {rc.Right, rc.Top}, {rc.Right, rc.Bottom}, {rc.Left, rc.Bottom}};
        // This rectangle is logical, unlike region data, so it goes through the canvas's whole
        // transform. All four corners are mapped because the result may be turned.
        const TAffine t = TAffine::From(canvas_.WorldTransform());
        QPolygonF poly;
        for (const TPoint& p : pts)
            poly << QPointF(std::round(t.X(p.X, p.Y)), std::round(t.Y(p.X, p.Y)));
        HRGN region = CreateRegion(PolygonRegion(poly, Qt::OddEvenFill, RegionWindow(deviceBox())));
        HRGN current = CreateRectRgn(0, 0, 0, 0);
        if (canvas_.GetClipRgn(current) != 1) {
            DeleteRgn(current);
            current = CreateRectRgn(-Huge, -Huge, Huge, Huge);
        }
        // Taking something away cannot widen the clip, so no further cut to originalClip_ is
        // needed.
        CombineRgn(current, current, region, RGN_DIFF);
        canvas_.SelectClipRgn(current);
        DeleteRgn(current);
        DeleteRgn(region);
        break;
    }
    case EMR_INTERSECTCLIPRECT: canvas_.IntersectClipRect(r.RectL(8)); break;
    case EMR_EXTSELECTCLIPRGN: {
        const TEmrRegion g = DecodeRegion(r);
        return selectClipRegion(g.Rects, g.Mode, g.Empty);
    }
    case EMR_SAVEDC: {
        if (static_cast<int>(saved_.size()) >= MaxSaveDepth)
            return false; // the picture saves too many states
        TState s = state_;
        // The player's state and the canvas's are saved as a pair; the depth kept in the entry
        // lets EMR_RESTOREDC bring back both together.
        s.CanvasDepth = canvas_.SaveDC();
        saved_.push_back(s);
        break;
    }
    case EMR_RESTOREDC: {
        const int32_t rel = r.I32(8);
        // The value counts back from the newest state: with three saved, -1 restores index 2 and
        // -3 restores index 0. Negating in 64 bits keeps the smallest 32-bit value from
        // overflowing.
        if (rel >= 0 || static_cast<int64_t>(-static_cast<int64_t>(rel)) > static_cast<int64_t>(saved_.size()))
            return false; // the picture restores a state that was not saved
        const size_t keep = saved_.size() - static_cast<size_t>(-static_cast<int64_t>(rel));
        // Copied out first, because the resize drops this entry along with the newer ones.
        const TState s = saved_[keep];
        saved_.resize(keep);
        canvas_.RestoreDC(s.CanvasDepth);
        // InPath follows the path records and is carried across the restore.
        const bool inPath = state_.InPath;
        state_ = s;
        state_.InPath = inPath;
        updateTransform();
        break;
    }
    case EMR_SETWORLDTRANSFORM:
        state_.World = TAffine::From(DecodeXform(r, 8));
        updateTransform();
        break;
    case EMR_MODIFYWORLDTRANSFORM: {
        const TAffine x = TAffine::From(DecodeXform(r, 8));
        switch (r.U32(32)) {
        case MWT_IDENTITY: state_.World = TAffine(); break;
        // The left product applies the new transform before the one in force, the right product
        // after it. For a shift by 10 and a world scale of 2, x = 5 goes to 30 with the left and
        // to 20 with the right.
        case MWT_LEFTMULTIPLY: state_.World = Then(x, state_.World); break;
        case MWT_RIGHTMULTIPLY: state_.World = Then(state_.World, x); break;
        case 4: state_.World = x; break; // set
        default: return false; // the picture transform record has an invalid mode
        }
        updateTransform();
        break;
    }
    case EMR_SELECTOBJECT: return select(r.U32(8));
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
        const TEmrPen p = DecodePen(r);
        TObject o;
        o.Kind = TObject::okPen;
        o.Pen.Color = p.Color;
        o.Pen.Style = penStyle(p.Style);
        o.Pen.SetRawWidth(p.Width < 0 ? 0 : p.Width);
        o.Geometric = p.Extended && (p.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
        // A null brush leaves nothing to stroke with, whatever line style the pen has.
        if (p.Extended && p.BrushStyle == BS_NULL)
            o.Pen.Style = psClear;
        return store(p.Index, std::move(o));
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const TEmrBrush b = DecodeBrush(r);
        TObject o;
        o.Kind = TObject::okBrush;
        o.Brush = brushOf(b.Style, b.Color, b.Hatch);
        return store(b.Index, std::move(o));
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        TEmrPatternBrush b = DecodePatternBrush(r);
        TObject o;
        o.Kind = TObject::okBrush;
        // The pattern is shared, so selecting the brush copies a pointer and not the pixels.
        // Without a pattern a default brush is stored, which keeps the index valid for later
        // records.
        if (!b.Pattern.isNull())
            o.Brush.Bitmap = std::make_shared<const TBitmap>(std::move(b.Pattern));
        return store(b.Index, std::move(o));
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const TEmrFont f = DecodeFont(r);
        TObject o;
        o.Kind = TObject::okFont;
        o.Font.Name = f.FaceName;
        o.Font.Height = f.Height;
        o.Font.Width = f.Width;
        o.Font.Escapement = f.Escapement;
        o.Font.Orientation = f.Orientation;
        o.Font.Charset = f.Charset;
        // Weight is reduced to bold or not: 600 is drawn regular, 700 and above bold.
        o.Font.Style = static_cast<uint8_t>((f.Weight >= FW_BOLD ? fsBold : 0) | (f.Italic ? fsItalic : 0) |
                                            (f.Underline ? fsUnderline : 0) | (f.StrikeOut ? fsStrikeOut : 0));
        return store(f.Index, std::move(o));
    }
    case EMR_CREATEPALETTE: {
        // The colours are not used, but the index has to be taken so that later select and delete
        // records find an object there.
        TObject o;
        return store(r.U32(8), std::move(o));
    }
    case EMR_DELETEOBJECT: {
        const uint32_t index = r.U32(8);
        if (index == 0 || index >= objects_.size() || !objects_[index])
            return false; // the picture deletes an object that does not exist
        // The slot is emptied and not erased, because the other objects are addressed by their
        // position.
        objects_[index].reset();
        break;
    }
    case EMR_ANGLEARC: {
        const TEmrAngleArc a = DecodeAngleArc(r);
        const double radius = a.Radius;
        const double start = a.StartAngle * std::numbers::pi / 180;
        const double sweep = a.SweepAngle * std::numbers::pi / 180;
        if (!std::isfinite(start) || !std::isfinite(sweep))
            return false; // the picture arc has an invalid angle
        // A line to the start of the arc, then the arc as short chords.
        const int steps = std::clamp(Round(std::abs(sweep) / (std::numbers::pi / 36)), 1, 720);
        // One chord for every 5 degrees, so a sweep of 90 degrees takes 18. The pass with i = 0
        // draws the line to the arc's start.
        for (int i = 0; i <= steps; ++i) {
            const double angle = start + sweep * i / steps;
            // Angles run counterclockwise while y grows downwards, so the sine is subtracted.
            canvas_.LineTo(Round(a.Center.X + radius * std::cos(angle)), Round(a.Center.Y - radius * std::sin(angle)));
        }
        break;
    }
    case EMR_ELLIPSE: {
        const TRect rc = r.RectL(8);
        canvas_.Ellipse(rc.Left, rc.Top, rc.Right, rc.Bottom);
        break;
    }
    case EMR_RECTANGLE: {
        const TRect rc = r.RectL(8);
        canvas_.Rectangle(rc.Left, rc.Top, rc.Right, rc.Bottom);
        break;
    }
    case EMR_ROUNDRECT: {
        const TEmrRoundRect rr = DecodeRoundRect(r);
        canvas_.RoundRect(rr.Box.Left, rr.Box.Top, rr.Box.Right, rr.Box.Bottom, rr.Corner.cx, rr.Corner.cy);
        break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        const TEmrArc arc = DecodeArc(r);
        const TRect rc = arc.Box;
        const TPoint s = arc.Start, e = arc.End;
        if (r.Type() == EMR_ARC)
            canvas_.Arc(rc.Left, rc.Top, rc.Right, rc.Bottom, s.X, s.Y, e.X, e.Y);
        else if (r.Type() == EMR_CHORD)
            canvas_.Chord(rc.Left, rc.Top, rc.Right, rc.Bottom, s.X, s.Y, e.X, e.Y);
        else if (r.Type() == EMR_PIE)
            canvas_.Pie(rc.Left, rc.Top, rc.Right, rc.Bottom, s.X, s.Y, e.X, e.Y);
        else {
            // A line to the start of the arc, the arc, and the position at its end.
            const double cx = (double(rc.Left) + rc.Right) / 2, cy = (double(rc.Top) + rc.Bottom) / 2;
            const double a = (double(rc.Right) - rc.Left) / 2, b = (double(rc.Bottom) - rc.Top) / 2;
            // Moves a point along its ray from the centre onto the ellipse; q is 1 for a point
            // already on it. With the centre at (50, 50), both half axes 50 and the point (150,
            // 50), q is 2 and the result is (100, 50). When q is 0 there is no direction, and the
            // centre is returned.
            auto onEllipse = [&](TPoint p) {
                const double dx = p.X - cx, dy = p.Y - cy;
                const double q = std::sqrt((a != 0 ? dx * dx / (a * a) : 0) + (b != 0 ? dy * dy / (b * b) : 0));
                return q > 0 ? TPoint{Round(cx + dx / q), Round(cy + dy / q)} : TPoint{Round(cx), Round(cy)};
            };
            const TPoint ps = onEllipse(s), pe = onEllipse(e);
            canvas_.LineTo(ps.X, ps.Y);
            canvas_.Arc(rc.Left, rc.Top, rc.Right, rc.Bottom, s.X, s.Y, e.X, e.Y);
            // As in GDI, Arc leaves the current position alone, so it is moved to the arc's end
            // for the records that follow.
            canvas_.MoveTo(pe.X, pe.Y);
        }
        break;
    }
    case EMR_BEGINPATH:
        // polyDraw and the polypolygon case read this to choose between adding to the path and
        // drawing directly.
        state_.InPath = true;
        canvas_.BeginPath();
        break;
    case EMR_ENDPATH:
        state_.InPath = false;
        canvas_.EndPath();
        break;
    case EMR_ABORTPATH:
        state_.InPath = false;
        canvas_.AbortPath();
        break;
    case EMR_CLOSEFIGURE: canvas_.CloseFigure(); break;
    case EMR_FILLPATH: canvas_.FillPath(); break;
    case EMR_STROKEPATH: canvas_.StrokePath(); break;
    case EMR_STROKEANDFILLPATH: canvas_.StrokeAndFillPath(); break;
    case EMR_FLATTENPATH: canvas_.FlattenPath(); break;
    case EMR_WIDENPATH: canvas_.WidenPath(); break;
    case EMR_SELECTCLIPPATH: {
        const uint32_t mode = r.U32(8);
        if (mode < RGN_AND || mode > RGN_COPY)
            return false; // the picture clip record has an invalid mode
        // The region belongs to this code and is deleted below. Without one the clip stays as it
        // is, and the record counts as applied.
        HRGN region = canvas_.PathToRegion();
        if (region) {
            // Modes such as RGN_OR and RGN_COPY can widen the clip, so the result is built here
            // and cut to the original clip before it is set. RGN_AND can go straight to the
            // canvas, as it can only shrink the clip.
            if (originalClip_ && mode != RGN_AND) {
                HRGN current = CreateRectRgn(0, 0, 0, 0);
                if (canvas_.GetClipRgn(current) != 1) {
                    DeleteRgn(current);
                    current = CreateRectRgn(-Huge, -Huge, Huge, Huge);
                }
                CombineRgn(current, current, region, static_cast<TRegionCombine>(mode));
                CombineRgn(current, current, originalClip_, RGN_AND);
                canvas_.SelectClipRgn(current);
                DeleteRgn(current);
            } else {
                canvas_.ExtSelectClipRgn(region, static_cast<TRegionCombine>(mode));
            }
            DeleteRgn(region);
        }
        break;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: textOut(DecodeExtTextOut(r), r.Type() == EMR_EXTTEXTOUTA); break;
    case EMR_POLYTEXTOUTW:
    case EMR_POLYTEXTOUTA:
        for (TEmrExtTextOut& t : DecodePolyTextOut(r))
            textOut(std::move(t), r.Type() == EMR_POLYTEXTOUTA);
        break;
    case EMR_MASKBLT:
    case EMR_PLGBLT: return maskedBitmap(r);
    case EMR_FRAMERGN: return frameRegion(r);
    case EMR_INVERTRGN: {
        const TEmrRegion g = DecodeRegion(r);
        HRGN region = deviceRegion(g.Rects);
        // The whole bounding box is inverted, and the clip that paintInRegion sets limits the
        // effect to the region.
        paintInRegion(region, [&](const TRect& box) { sourcelessBlt(box, DSTINVERT); });
        DeleteRgn(region);
        break;
    }
    case EMR_OFFSETCLIPRGN: offsetClip(r.PointL(8)); break;
    case EMR_STRETCHDIBITS:
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_TRANSPARENTBLT:
    case EMR_ALPHABLEND:
    case EMR_SETDIBITSTODEVICE: return bitmap(r);
    case EMR_PAINTRGN: {
        const TEmrRegion g = DecodeRegion(r);
        HRGN region = deviceRegion(g.Rects);
        // As in GDI, FillRgn takes logical units. The region is already in device units and would
        // be mapped twice if the transform stayed.
        const XFORM current = canvas_.WorldTransform();
        canvas_.SetWorldTransform(XFORM());
        canvas_.FillRgn(region);
        canvas_.SetWorldTransform(current);
        DeleteRgn(region);
        break;
    }
    case EMR_FILLRGN: {
        const TEmrRegion g = DecodeRegion(r);
        const bool stockBrush = (g.Brush & EMF_STOCK_OBJECT) && (g.Brush & ~EMF_STOCK_OBJECT) <= NULL_BRUSH;
        const bool ownBrush = g.Brush < objects_.size() && objects_[g.Brush] && objects_[g.Brush]->Kind == TObject::okBrush;
        if (!stockBrush && !ownBrush)
            return false; // the picture fills with an object that is not a brush
        // The check above lets only brushes through, so select changes nothing but the brush, and
        // putting the brush back is enough.
        const TBrush keep = canvas_.Brush();
        if (!select(g.Brush))
            return false;
        HRGN region = deviceRegion(g.Rects);
        // The region is in device units of the picture: fill it untransformed.
        const XFORM current = canvas_.WorldTransform();
        canvas_.SetWorldTransform(XFORM());
        canvas_.FillRgn(region);
        canvas_.SetWorldTransform(current);
        DeleteRgn(region);
        canvas_.Brush() = keep;
        break;
    }
    // Records without a case, such as the header and comments, change nothing and are not counted
    // as skipped.
    default:
        break;
    }
    return true;
}

// The temporary player lives for this one playback, and its destructor restores the canvas if Play
// throws.
void PlayMetafile(TCanvas& canvas, const TMetafile& metafile, const TRect& dest, const TRecordHook& hook)
{
    TMetafilePlayer(canvas).Play(metafile, dest, hook);
}

} // namespace orvane
