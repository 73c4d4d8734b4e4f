#include "drawing/SmallPicture.h"

#include "figures/ClassMemo.h"
#include "figures/Ellipse.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/ShapeFill.h"
#include "figures/Text.h"
#include "render/DrawEngine.h"
#include "render/TextHeight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace orvane {

namespace {

enum TShapeKind : uint8_t { skLineShape = 1, skOpenPolyline, skClosedPolyline, skRectangleShape, skCircleShape };

// The widest pen a stamped figure may have (device pixels).
constexpr int MaxStampPen = 3;

// How far beyond a picture of its own (in pixels) a stamped shape may lie.
constexpr int ShapeNearPicture = 16;

// Colours for the scratch picture's background: a figure is learnt on the
// first that is neither its pen's nor its brush's.
constexpr TColor ScratchColors[3] = {0x00FE01FD, 0x0002FD03, 0x0003FC04};

// Set in a shape key's style when its pixels are kept by the colour they
// come from.
constexpr uint32_t ByRole = 1u << 24;

// A colour that is one and the same on every picture: no palette index, no
// system or layer colour.
bool plainRgb(TColor colour)
{
    return colour >= 0 && colour <= 0xFFFFFF;
}

bool noHeads(int rowStyle)
{
    return rowStyle <= rsNone || rowStyle > rsBothLight;
}

// A fill that depends on nothing but the outline and the brush colour: clear
// or solid, through the figure fill or the platform brush.
bool plainFill(const TFigure& figure)
{
    return figure.BrushStyle == 0 || figure.BrushStyle == 1;
}

// The kinds of figure a painter tells apart; pkOther for the rest.
enum TPaintKind : uint8_t { pkOther, pkLine, pkPolyline, pkRectangle, pkCircle, pkArc, pkText };

// The figure's kind; a painter asks it of every figure.
TPaintKind kindOf(const TFigure& figure)
{
    return TPaintKind(ExactClassNumber(figure, {&typeid(TLine), &typeid(TPolyline), &typeid(TRectangle),
                                                &typeid(TCircle), &typeid(TArc), &typeid(TText)}));
}

bool wideDashes(const TFigure& figure)
{
    if (figure.PenWidth > 1 && figure.PenStyle >= 1 && figure.PenStyle <= 4)
        return true;
    for (const auto& child : figure.Children)
        if (wideDashes(*child))
            return true;
    // The common kinds are no groups: spared the cast.
    if (kindOf(figure) != pkOther)
        return false;
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            if (wideDashes(*member))
                return true;
    return false;
}

// A text that draws no glyph on Engine: its cell is below the engine's
// smallest text height (the outline of a combined text is its glyphs too).
// The painter tells them so (Paint).
bool leftOutText(const TFigure& figure, const TQVDrawEngine& engine)
{
    if (!figure.Children.empty() || !figure.InDrawing || kindOf(figure) != pkText)
        return false;
    const auto& text = static_cast<const TText&>(figure);
    return (!text.Outlined || text.Combined) && !(engine.ConvertedDim(text.Height) >= MinTextHeight);
}

} // namespace

namespace {

struct TSpareLayer {
    std::vector<TColor> Colors;
    std::vector<uint8_t> Flags;
};

TSpareLayer& spareLayer()
{
    static thread_local TSpareLayer spare;
    return spare;
}

} // namespace

bool TSmallPicturePainter::StampsExactly(const TOwnedFigureList& figures)
{
    // One look at every figure before each paint, most of them far apart in
    // memory: the fields of figures a little ahead are fetched while this
    // one is looked at.
    constexpr size_t Ahead = 8;
    const size_t count = figures.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + Ahead < count) {
            const TFigure* next = figures[i + Ahead].get();
            __builtin_prefetch(next);
            __builtin_prefetch(&next->PenWidth);
            __builtin_prefetch(&next->Children);
        }
        if (wideDashes(*figures[i]))
            return false;
    }
    return true;
}

size_t TSmallPicturePainter::TShapeHash::operator()(const TShapeKey& key) const
{
    // The key's bytes as whole words, each mixed in with one multiply: a
    // painter looks up a shape for every figure it stamps.
    static_assert(sizeof(key.Geometry) % 4 == 0);
    uint64_t words[sizeof(key.Geometry) / 8 + 2] = {};
    std::memcpy(words, key.Geometry.data(), sizeof(key.Geometry));
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    for (uint64_t w : words)
        mix(w);
    mix(uint64_t(uint32_t(key.Pen)) | uint64_t(uint32_t(key.Brush)) << 32);
    mix(uint32_t(key.Style));
    return size_t(h ^ (h >> 29));
}

const TSmallPicturePainter::TStamp* TSmallPicturePainter::findStamp(const TShapeKey& key) const
{
    if (stampSlots_.empty())
        return nullptr;
    const size_t mask = stampSlots_.size() - 1;
    for (size_t at = TShapeHash()(key) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = stampSlots_[at];
        if (slot == 0)
            return nullptr;
        if (stampKeys_[slot - 1] == key)
            return &stamps_[slot - 1];
    }
}

const TSmallPicturePainter::TStamp* TSmallPicturePainter::addStamp(const TShapeKey& key, TStamp stamp)
{
    stamps_.push_back(std::move(stamp));
    stampKeys_.push_back(key);
    auto place = [this](size_t index) {
        const size_t mask = stampSlots_.size() - 1;
        size_t at = TShapeHash()(stampKeys_[index]) & mask;
        while (stampSlots_[at] != 0)
            at = (at + 1) & mask;
        stampSlots_[at] = uint32_t(index + 1);
    };
    if (stampSlots_.size() < 2 * stamps_.size()) {
        stampSlots_.assign(std::bit_ceil(std::max<size_t>(64, 4 * stamps_.size())), 0);
        for (size_t i = 0; i < stamps_.size(); ++i)
            place(i);
    } else {
        place(stamps_.size() - 1);
    }
    return &stamps_.back();
}

TSmallPicturePainter::TSmallPicturePainter(TQVDrawEngine& engine, TBitmap& target, TTarget kind)
    : engine_(engine), target_(target), view_(kind == TTarget::View), width_(target.Width()),
      height_(target.Height()), maxSpan_(view_ ? MaxSpan : MaxPictureSpan),
      trueColor_(target.PixelFormat() == pf24bit || target.PixelFormat() == pf32bit)
{
    bounds_ = {0, 0, width_, height_};
    if (view_) {
        // The mapping's scale, for telling large shapes before mapping
        // them: a plain view scales both ways alike, as its lengths.
        const double scale = std::fabs(engine_.ConvertedDim(1.0));
        worldScale_ = std::isfinite(scale) && scale > 0 && !engine_.Isometric ? scale : 0;
        // Stamps go only where nothing but a rectangle clips, unmapped.
        TRect clip;
        const int clipKind = engine_.Canvas->GetClipBox(clip);
        if (engine_.Isometric || clipKind == COMPLEXREGION || clipKind == RGN_ERROR)
            Stamping = false;
        else if (clipKind == NULLREGION)
            bounds_ = {0, 0, 0, 0};
        else
            bounds_ = {std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, width_),
                       std::min(clip.Bottom, height_)};
    }
    // The pending layer holds the rows stamps may reach (a band of the
    // view's picture holds its own rows only).
    layerTop_ = std::max(bounds_.Top, 0);
    layerRows_ = std::max(std::min(bounds_.Bottom, height_) - layerTop_, 0);
    const size_t pixels = size_t(std::max(width_, 0)) * size_t(layerRows_);
    // The pending layer of the last painter on this thread is taken over,
    // all clear, when it holds as many pixels and not many more (the view
    // repaints its large picture again and again, a band of it a different
    // number of rows each time): only its first Pixels are used.
    TSpareLayer& spare = spareLayer();
    const size_t spareSize = spare.Flags.size();
    if (spareSize >= pixels && spareSize <= 2 * pixels && spare.Colors.size() == spareSize) {
        pending_.swap(spare.Colors);
        isPending_.swap(spare.Flags);
    } else {
        pending_.resize(pixels);
        isPending_.resize(pixels);
    }
}

TSmallPicturePainter::~TSmallPicturePainter()
{
    // Handed on only when every pending pixel went out.
    if (finished_ && pendingAt_.empty()) {
        TSpareLayer& spare = spareLayer();
        spare.Colors.swap(pending_);
        spare.Flags.swap(isPending_);
    }
}

// The shape of Figure and the corner of its geometry, when its pixels follow
// from them alone; false for a figure to paint the usual way.
bool TSmallPicturePainter::stampKey(TFigure& figure, TShapeKey& key, TPoint& corner, TShapeColors& colors,
                                    const TRect& bounds)
{
    if (!figure.InDrawing || !figure.Children.empty() || !figure.InsideObjects().empty()
        || figure.PenStyle != 0 || figure.PenWidth > MaxStampPen)
        return false;
    // Learning would draw the fill clipped to the view's region elsewhere.
    if (LeaveFigures && figure.BrushStyle != 1 && figure.ExtendedFillOn())
        return false;
    TPoint points[MaxNodes];
    int count = 0;
    uint8_t kind = 0;
    bool filled = false;
    const TPaintKind type = kindOf(figure);
    // A shape plainly larger than a stamp is told from its own points,
    // before they are mapped (rounding takes a pixel off a span at most).
    if (worldScale_ > 0) {
        const double limit = (maxSpan_ + 2) / worldScale_;
        if (type == pkCircle) {
            if (!(std::fabs(figure.Radius) * 2 <= limit))
                return false;
        } else if (figure.PointCount >= 1 && (type == pkLine || type == pkPolyline || type == pkRectangle)) {
            const int nodes = std::min(figure.PointCount, MaxNodes);
            const TDoublePoint first = figure.GetPointAt(1);
            double minX = first.X, maxX = first.X, minY = first.Y, maxY = first.Y;
            for (int i = 2; i <= nodes; ++i) {
                const TDoublePoint p = figure.GetPointAt(i);
                minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
                minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
            }
            if (maxX - minX > limit || maxY - minY > limit)
                return false;
        }
    }
    if (type == pkLine) {
        if (!noHeads(figure.RowStyle))
            return false;
        kind = skLineShape;
        points[count++] = engine_.DevicePoint(figure.GetPointAt(1));
        points[count++] = engine_.DevicePoint(figure.GetPointAt(2));
    } else if (type == pkPolyline) {
        auto& polyline = static_cast<TPolyline&>(figure);
        const int nodes = polyline.PointCount;
        if (nodes < 2 || nodes > MaxNodes || polyline.PenPattern() || polyline.HandleDragging
            || polyline.SegmentCount() > nodes)
            return false;
        for (int s = 1; s <= polyline.SegmentCount(); ++s)
            if (const TPlSegment* segment = polyline.Segment(s); !segment || segment->SegmentType != stLine)
                return false;
        if (polyline.Closed) {
            if (polyline.BrushPattern() || polyline.HatchEdge() >= 0 || !plainFill(polyline))
                return false;
            kind = skClosedPolyline;
            filled = true;
        } else {
            if (!noHeads(polyline.RowStyle))
                return false;
            kind = skOpenPolyline;
        }
        for (int i = 1; i <= nodes; ++i)
            points[count++] = engine_.DevicePoint(polyline.GetPointAt(i));
    } else if (type == pkRectangle) {
        if (!plainFill(figure))
            return false;
        kind = skRectangleShape;
        filled = true;
        for (int i = 1; i <= 4; ++i)
            points[count++] = engine_.DevicePoint(figure.GetPointAt(i));
    } else if (type == pkCircle) {
        if (static_cast<TCircle&>(figure).Hatched || !plainFill(figure))
            return false;
        kind = skCircleShape;
        filled = true;
        // The box the engine draws the circle in.
        const TRect box = engine_.CircleBox(figure.GetPointAt(1), figure.Radius);
        points[count++] = {box.Left, box.Top};
        points[count++] = {box.Right, box.Bottom};
    } else {
        return false;
    }

    int32_t minX = points[0].X, minY = points[0].Y, maxX = minX, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].X);
        minY = std::min(minY, points[i].Y);
        maxX = std::max(maxX, points[i].X);
        maxY = std::max(maxY, points[i].Y);
    }
    // Well inside the view's clip, pen and all: nothing of it is cut at an
    // edge. A picture of its own has no clip but its edges, which cut what
    // is drawn across them pixel by pixel (the stamp's pixels beyond them
    // are left out as well): there a shape need only lie near the picture.
    const int64_t margin = view_ ? 2 + std::max(figure.PenWidth, 1) : -ShapeNearPicture;
    if (int64_t(maxX) - minX > maxSpan_ || int64_t(maxY) - minY > maxSpan_ || minX - margin < bounds.Left
        || minY - margin < bounds.Top || int64_t(maxX) + margin >= bounds.Right
        || int64_t(maxY) + margin >= bounds.Bottom)
        return false;

    key = TShapeKey{};
    key.Geometry[0] = kind;
    key.Geometry[1] = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        key.Geometry[size_t(4 + 2 * i)] = uint8_t(points[i].X - minX);
        key.Geometry[size_t(5 + 2 * i)] = uint8_t(points[i].Y - minY);
    }
    colors.Pen = figure.EffectivePenColor(false);
    colors.Brush = filled ? shapefill::EffectiveBrushColor(figure, false) : colors.Pen;
    // The pixels are kept by the colour they come from where the picture
    // holds every colour as it was drawn and the two colours tell them apart:
    // a shape is then learnt once, whatever colours its figures have.
    const bool byRole = trueColor_ && plainRgb(colors.Pen) && plainRgb(colors.Brush)
                        && (!filled || colors.Brush != colors.Pen);
    key.Pen = byRole ? 0 : colors.Pen;
    key.Brush = byRole || !filled ? 0 : colors.Brush;
    key.Style = int32_t(uint32_t(figure.PenWidth & 0xFF) | (filled ? uint32_t(figure.BrushStyle & 0xFF) << 8 : 0)
                        | (filled && figure.ExtendedFillOn() ? 1u << 16 : 0) | (byRole ? ByRole : 0u));
    corner = {minX, minY};
    return true;
}

// The scratch picture of this size, blank in a colour that is neither the
// shape's pen nor its brush; that colour.
TColor TSmallPicturePainter::scratchFor(const TShapeColors& colors, int width, int height)
{
    TColor background = ScratchColors[0];
    for (const TColor colour : ScratchColors) {
        background = colour;
        if (colors.Pen != colour && colors.Brush != colour)
            break;
    }
    if (!scratch_ || scratchColor_ != background || scratch_->Width() != width || scratch_->Height() != height) {
        scratch_ = std::make_unique<TBitmap>(width, height, target_.PixelFormat());
        scratch_->Fill(background);
        scratchColor_ = background;
        const TBitmap& blank = *scratch_;
        std::memcpy(scratchBytes_.data(), blank.ScanLine(0),
                    std::min(scratchBytes_.size(), size_t(blank.Image().depth() / 8)));
    }
    return background;
}

namespace {

// The scratch picture a shape is learnt on, and where its corner goes
// there.
constexpr int ShiftedSide = 32;
constexpr int ShiftedCorner = 8;

// The largest even number not above V: moving the mapping by it rounds
// every point as before (ties go to the even neighbour either way).
int32_t evenFloor(int64_t v)
{
    return int32_t(v - (v & 1));
}

constexpr TPoint NoPenPos{-30000, -30000};

} // namespace

// Draws Figure alone onto a small scratch picture, the mapping moved so that
// its corner lies near the scratch's, and keeps the pixels it left and the
// canvas as its drawing left it. On the view the figure's hit region stays
// as it was.
const TSmallPicturePainter::TStamp* TSmallPicturePainter::learn(TFigure& figure, const TShapeKey& key, TPoint corner,
                                                                const TShapeColors& colors)
{
    const TColor background = scratchFor(colors, ShiftedSide, ShiftedSide);
    const int32_t sx = evenFloor(int64_t(corner.X) - ShiftedCorner);
    const int32_t sy = evenFloor(int64_t(corner.Y) - ShiftedCorner);
    const TQVDrawEngine::TPointConverter original = engine_.OnConvertPoint;
    engine_.OnConvertPoint = [&original, sx, sy](double& x, double& y, double& z) {
        if (original)
            original(x, y, z);
        x -= sx;
        y -= sy;
    };
    TCanvas& canvas = scratch_->Canvas();
    TStamp stamp;
    // The figure's region is held aside while the scratch drawing makes one
    // of its own, which goes again. (A figure left as it is holds the "no
    // region" request or a region its drawing does not read.)
    const HRGN region = LeaveFigures ? 0 : figure.RgnHandle.Release();
    auto restore = [&] {
        engine_.OnConvertPoint = original;
        engine_.SetCanvas(target_.Canvas());
        if (!LeaveFigures)
            figure.RgnHandle.Reset(region);
    };
    try {
        // The shape must come out the same there, point for point.
        TShapeKey moved;
        TPoint movedCorner;
        TShapeColors movedColors;
        const TRect scratchBounds{0, 0, ShiftedSide, ShiftedSide};
        if (!stampKey(figure, moved, movedCorner, movedColors, scratchBounds) || !(moved == key)
            || movedCorner.X != corner.X - sx || movedCorner.Y != corner.Y - sy) {
            engine_.OnConvertPoint = original;
            if (!LeaveFigures)
                figure.RgnHandle.Reset(region);
            return addStamp(key, std::move(stamp));
        }
        // Marks for what the drawing sets.
        canvas.Brush().Bitmap.reset();
        canvas.Brush().Color = background;
        canvas.Brush().Style = bsSolid;
        canvas.SetBkMode(OPAQUE);
        canvas.SetBkColor(background);
        canvas.MoveTo(NoPenPos.X, NoPenPos.Y);
        engine_.SetCanvas(canvas);
        // Drawn outside drawFigure: the region held aside above is the one
        // the figure keeps.
        figure.Draw(engine_, false);
        stamp.EndPen = canvas.Pen();
        stamp.EndBrushColor = canvas.Brush().Color;
        stamp.EndBrushStyle = canvas.Brush().Style;
        stamp.EndBkMode = canvas.BkMode();
        stamp.EndBkColor = canvas.BkColor();
        stamp.SetsBkColor = stamp.EndBkColor != background;
        const TPoint pos = canvas.PenPos();
        stamp.SetsPenPos = pos.X != NoPenPos.X || pos.Y != NoPenPos.Y;
        stamp.EndPenPos = {pos.X - movedCorner.X, pos.Y - movedCorner.Y};
        // A pattern brush would stay on the canvas: not a shape to stamp.
        const bool patterned = canvas.Brush().Bitmap != nullptr;
        restore();
        keepPixels(key, movedCorner, colors, figure.PenWidth, stamp);
        if (patterned) {
            stamp.Known = false;
            stamp.Pixels.clear();
        }
    } catch (...) {
        restore();
        throw;
    }
    return addStamp(key, std::move(stamp));
}

// The pixels the scratch picture holds beside its background, relative to
// Corner there, each by the colour it comes from where the shape is kept so;
// the scratch is cleared again. Only a shape whose pixels stay within its
// margin is whole, and the same wherever it lies; one kept by role, only
// when every pixel and every colour its drawing leaves on the canvas is the
// pen's, the brush's or one it did not set.
void TSmallPicturePainter::keepPixels(const TShapeKey& key, TPoint corner, const TShapeColors& colors, int penWidth,
                                      TStamp& stamp)
{
    scratch_->FinishDrawing();
    const TColor background = scratchColor_;
    const bool byRole = (uint32_t(key.Style) & ByRole) != 0;
    const int reach = 1 + std::max(penWidth, 1);
    int spanX = 0, spanY = 0;
    for (int i = 0; i < key.Geometry[1]; ++i) {
        spanX = std::max<int>(spanX, key.Geometry[size_t(4 + 2 * i)]);
        spanY = std::max<int>(spanY, key.Geometry[size_t(5 + 2 * i)]);
    }
    stamp.Known = true;
    auto roleOf = [&](TColor colour, bool mayBeUnset) -> uint8_t {
        if (!byRole)
            return crKept;
        if (colour == colors.Pen)
            return crPen;
        if (colour == colors.Brush)
            return crBrush;
        if (!(mayBeUnset && colour == background))
            stamp.Known = false;
        return crKept;
    };
    const TBitmap& drawn = *scratch_;
    const size_t bytes = size_t(drawn.Image().depth() / 8);
    std::vector<TPoint> touched;
    for (int y = 0; y < drawn.Height(); ++y) {
        const uint8_t* row = drawn.ScanLine(y);
        for (int x = 0; x < drawn.Width(); ++x) {
            if (std::memcmp(row + size_t(x) * bytes, scratchBytes_.data(), bytes) == 0)
                continue;
            touched.push_back({x, y});
            const int dx = x - corner.X, dy = y - corner.Y;
            if (dx < -reach || dx > spanX + reach || dy < -reach || dy > spanY + reach) {
                stamp.Known = false;
            } else {
                const TColor colour = drawn.Pixel(x, y);
                stamp.Pixels.push_back({int8_t(dx), int8_t(dy), roleOf(colour, false), colour});
            }
        }
    }
    for (const TPoint& p : touched)
        scratch_->SetPixel(p.X, p.Y, background);
    if (view_) {
        stamp.EndPenRole = roleOf(stamp.EndPen.Color, true);
        stamp.EndBrushRole = roleOf(stamp.EndBrushColor, true);
        if (stamp.SetsBkColor)
            stamp.EndBkRole = roleOf(stamp.EndBkColor, false);
    }
    if (!stamp.Known)
        stamp.Pixels.clear();
}

void TSmallPicturePainter::stamp(const TStamp& stamp, TPoint corner, const TShapeColors& colors)
{
    for (const TStampPixel& p : stamp.Pixels) {
        const int x = corner.X + p.Dx, y = corner.Y + p.Dy;
        if (x < 0 || y < layerTop_ || x >= width_ || y >= layerTop_ + layerRows_)
            continue;
        const size_t at = size_t(y - layerTop_) * size_t(width_) + size_t(x);
        pending_[at] = colors.Of(p.Role, p.Color);
        if (!isPending_[at]) {
            isPending_[at] = 1;
            pendingAt_.push_back(int32_t(at));
        }
    }
}

void TSmallPicturePainter::flush()
{
    // Straight into the picture: the canvas goes on painting after them.
    flushPoints_.clear();
    flushColors_.clear();
    for (const int32_t at : pendingAt_) {
        if (!isPending_[size_t(at)])
            continue;
        flushPoints_.push_back({at % width_, at / width_ + layerTop_});
        flushColors_.push_back(pending_[size_t(at)]);
        isPending_[size_t(at)] = 0;
    }
    pendingAt_.clear();
    if (!target_.WritePixelsWhilePainting(flushPoints_.data(), flushColors_.data(), flushPoints_.size()))
        for (size_t i = 0; i < flushPoints_.size(); ++i)
            target_.SetPixel(flushPoints_[i].X, flushPoints_[i].Y, flushColors_[i]);
}

// The canvas as the stamped figures since the last painted one would have
// left it: the last one's pen, brush and background mode, the background
// colour and position of the last that set them.
void TSmallPicturePainter::applyStampedState()
{
    if (sinceUsual_.empty())
        return;
    TCanvas& canvas = *engine_.Canvas;
    const TStamped& lastStamped = sinceUsual_.back();
    const TStamp& last = *lastStamped.Stamp;
    canvas.Pen() = last.EndPen;
    canvas.Pen().Color = lastStamped.Colors.Of(last.EndPenRole, last.EndPen.Color);
    canvas.Brush().Color = lastStamped.Colors.Of(last.EndBrushRole, last.EndBrushColor);
    canvas.Brush().Style = last.EndBrushStyle;
    canvas.SetBkMode(last.EndBkMode);
    for (auto it = sinceUsual_.rbegin(); it != sinceUsual_.rend(); ++it)
        if (it->Stamp->SetsBkColor) {
            canvas.SetBkColor(it->Colors.Of(it->Stamp->EndBkRole, it->Stamp->EndBkColor));
            break;
        }
    for (auto it = sinceUsual_.rbegin(); it != sinceUsual_.rend(); ++it)
        if (it->Stamp->SetsPenPos) {
            canvas.MoveTo(it->Corner.X + it->Stamp->EndPenPos.X, it->Corner.Y + it->Stamp->EndPenPos.Y);
            break;
        }
    sinceUsual_.clear();
}

// On the view, the hit region a stamped figure's drawing would have made:
// left to be made when a click or a caller asks for it (TFigure::HitRegion,
// through the view's engine and mapping, which stay while the region is
// valid), so that a large drawing does not hold one for every figure.
void TSmallPicturePainter::giveRegion(TFigure& figure, uint8_t kind)
{
    if (figure.RgnHandle != 0 || LeaveFigures)
        return;
    if (figure.RegionOnRequest == rdNone) {
        switch (kind) {
        case skRectangleShape: figure.DeferRegion(rdFourCorners); break;
        case skClosedPolyline: figure.DeferRegion(rdPolygon); break;
        case skCircleShape: figure.DeferRegion(rdCircle); break;
        default: break;
        }
    }
    if (!RegionsOnRequest)
        figure.HitRegion();
}

// A settled text whose region the view left to be made on request: drawn
// on a picture of its own, its drawing must neither settle the box again
// nor drop that request (which another thread may not write).
namespace {

bool deferredText(const TFigure& figure)
{
    return figure.RegionOnRequest == rdTextBox && !figure.ShapeChanged && figure.InDrawing
           && typeid(figure) == typeid(TText);
}

} // namespace

// Every drawing here starts without a hit region, as one for the picture's
// mapping is made (the view's own would clip a fill wrongly); the regions
// made go again in Finish, and the view's come back. A region whose loss
// reaches the figures drawn inside the figure is dropped.
void TSmallPicturePainter::drawFigure(TFigure& figure, bool grayed, bool children)
{
    if (!view_) {
        if (figure.InsideObjects().empty()) {
            drawn_.push_back({&figure, figure.RgnHandle.Release(), true});
        } else {
            figure.InvalidateRegion();
            drawn_.push_back({&figure, 0, false});
        }
    }
    if (DrawInstead)
        DrawInstead(figure, grayed);
    else if (!view_ && deferredText(figure))
        // Its box stays settled and its region left to be made for the view.
        static_cast<TText&>(figure).DrawUnsettled(engine_, grayed, true);
    else
        figure.Draw(engine_, grayed);
    if (children)
        figure.DrawChildren(engine_, grayed);
}

// A rectangle, circle or polygon of the view with nothing inside it, lying
// within the picture: its hit region follows from its points and the view's
// mapping alone, so the drawing need not leave it behind (one whose fill is
// clipped to it makes it for the fill, then lets it go). How it is made on
// request; rdNone for the rest.
uint8_t TSmallPicturePainter::regionOnRequest(const TFigure& figure) const
{
    if (!view_ || LeaveFigures || !RegionsOnRequest || engine_.Isometric || figure.RgnHandle != 0 || !figure.InDrawing
        || !figure.Children.empty() || !figure.InsideObjects().empty())
        return rdNone;
    TRect box;
    uint8_t kind = rdNone;
    auto boxOf = [&](int count) {
        const TPoint first = engine_.DevicePoint(figure.GetPointAt(1));
        box = {first.X, first.Y, first.X, first.Y};
        for (int i = 2; i <= count; ++i) {
            const TPoint p = engine_.DevicePoint(figure.GetPointAt(i));
            box = {std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
                   std::max(box.Bottom, p.Y)};
        }
    };
    const std::type_info& type = typeid(figure);
    if (type == typeid(TRectangle)) {
        boxOf(4);
        kind = rdFourCorners;
    } else if (type == typeid(TCircle)) {
        if (static_cast<const TCircle&>(figure).Hatched)
            return rdNone;
        box = engine_.CircleBox(figure.GetPointAt(1), figure.Radius);
        kind = rdCircle;
    } else if (type == typeid(TPolyline)) {
        // Straight legs only: a curved outline's region comes from its path.
        const auto& polyline = static_cast<const TPolyline&>(figure);
        if (!polyline.Closed || polyline.PointCount < 2 || polyline.PenPattern() || polyline.HatchEdge() >= 0
            || polyline.HandleDragging)
            return rdNone;
        for (int s = 1; s <= polyline.SegmentCount(); ++s)
            if (const TPlSegment* segment = polyline.Segment(s); segment && segment->SegmentType != stLine)
                return rdNone;
        boxOf(polyline.PointCount);
        kind = rdPolygon;
    } else {
        return rdNone;
    }
    // Within the picture, so that no window cuts the region.
    if (box.Left < bounds_.Left || box.Top < bounds_.Top || box.Right >= bounds_.Right
        || box.Bottom >= bounds_.Bottom)
        return rdNone;
    return kind;
}

// A text of the view with nothing inside it whose box lies within the
// picture: the region of its box follows from its points and the view's
// mapping alone.
bool TSmallPicturePainter::textRegionOnRequest(const TFigure& figure) const
{
    if (!view_ || LeaveFigures || !RegionsOnRequest || engine_.Isometric || !figure.InDrawing
        || typeid(figure) != typeid(TText) || !figure.Children.empty() || !figure.InsideObjects().empty())
        return false;
    for (int i = 1; i <= 4; ++i) {
        const TPoint p = engine_.DevicePoint(figure.GetPointAt(i));
        if (p.X < bounds_.Left || p.Y < bounds_.Top || p.X >= bounds_.Right || p.Y >= bounds_.Bottom)
            return false;
    }
    return true;
}

void TSmallPicturePainter::paintAsUsual(TFigure& figure, bool grayed)
{
    if (view_) {
        applyStampedState();
        flush();
        const uint8_t onRequest = regionOnRequest(figure);
        if (onRequest == rdNone) {
            const HRGN before = figure.RgnHandle;
            drawFigure(figure, grayed, true);
            // A text's drawing settles its box and makes the box's region.
            if (figure.RgnHandle != before && figure.RgnHandle > 1 && textRegionOnRequest(figure))
                figure.DeferRegion(rdTextBox);
        } else if (figure.BrushStyle != 1 && figure.ExtendedFillOn()) {
            // The fill is clipped to the region the drawing makes.
            drawFigure(figure, grayed, true);
            figure.DeferRegion(onRequest);
        } else {
            // Drawn holding the "no region" request, then left to be made
            // when asked for.
            figure.RgnHandle.Reset(1);
            try {
                drawFigure(figure, grayed, true);
            } catch (...) {
                figure.RgnHandle.Release();
                throw;
            }
            figure.RgnHandle.Release();
            figure.DeferRegion(onRequest);
        }
        ++painted_;
        return;
    }
    if (!sinceUsual_.empty()) {
        // The last figure stamped is drawn after all, in its place: its
        // pixels are the last pending ones where it lies, and the canvas is
        // left with the pen and brush its drawing leaves.
        const TStamped& last = sinceUsual_.back();
        for (const TStampPixel& p : last.Stamp->Pixels) {
            const int x = last.Corner.X + p.Dx, y = last.Corner.Y + p.Dy;
            if (x >= 0 && y >= layerTop_ && x < width_ && y < layerTop_ + layerRows_)
                isPending_[size_t(y - layerTop_) * size_t(width_) + size_t(x)] = 0;
        }
        flush();
        drawFigure(*last.Figure, false, false);
        sinceUsual_.clear();
    }
    flush();
    drawFigure(figure, grayed, true);
    ++painted_;
}

void TSmallPicturePainter::settleUnshown(TText& text)
{
    if (!TextsSettled)
        SettleUnshown(text);
}

// What drawing leaves of a text too small for any glyph: nothing measured,
// and a changed box settled from the estimate, without the hit region of the
// box it had; an unchanged box keeps the view's.
bool TSmallPicturePainter::SettleUnshown(TText& text)
{
    TDoublePoint box[4];
    for (int i = 0; i < 4; ++i)
        box[i] = text.GetPointAt(i + 1);
    text.NaturalWidthOnce = false;
    text.MeasuredWidth = 0;
    text.MeasuredHeight = 0;
    if (!text.Drawing || !text.ShapeChanged)
        return false;
    text.RecalcBox();
    text.InvalidateRegion();
    for (int i = 0; i < 4; ++i) {
        const TDoublePoint now = text.GetPointAt(i + 1);
        if (now.X != box[i].X || now.Y != box[i].Y || now.Z != box[i].Z)
            return true;
    }
    return false;
}

void TSmallPicturePainter::Paint(TFigure& figure, bool grayed)
{
    if (StopAtWideDashes && Stamping && (stopped_ || wideDashes(figure))) {
        stopped_ = true;
        return;
    }
    if (figure.Children.empty() && figure.InDrawing && !LeaveFigures && kindOf(figure) == pkText) {
        auto& text = static_cast<TText&>(figure);
        if ((!text.Outlined || text.Combined) && !(engine_.ConvertedDim(text.Height) >= MinTextHeight)) {
            TDoublePoint box[4];
            for (int i = 0; i < 4; ++i)
                box[i] = text.GetPointAt(i + 1);
            if (view_) {
                // As the text's drawing leaves the canvas and the text.
                applyStampedState();
                engine_.Canvas->Pen().Color = clBlack;
                engine_.Canvas->Pen().Mode = pmCopy;
                // Its region is made when a click or a caller asks for
                // it (the view's mapping stays while the region is valid).
                text.SettleUndrawn(engine_, RegionsOnRequest && !engine_.Isometric);
            } else {
                settleUnshown(text);
            }
            for (int i = 0; i < 4 && !boxesSettled_; ++i) {
                const TDoublePoint now = text.GetPointAt(i + 1);
                boxesSettled_ = now.X != box[i].X || now.Y != box[i].Y || now.Z != box[i].Z;
            }
            ++leftOut_;
            return;
        }
    }
    TShapeKey key;
    TPoint corner;
    TShapeColors colors;
    if (grayed || !Stamping || !stampKey(figure, key, corner, colors, bounds_)) {
        paintAsUsual(figure, grayed);
        return;
    }
    const TStamp* known = findStamp(key);
    if (!known) {
        // Learning draws the figure: its pixels go in as a stamp too, after
        // those pending.
        known = learn(figure, key, corner, colors);
    }
    if (!known->Known) {
        paintAsUsual(figure, grayed);
        return;
    }
    stamp(*known, corner, colors);
    if (view_)
        giveRegion(figure, key.Geometry[0]);
    // A picture of its own needs the last one only (paintAsUsual).
    if (!view_ && !sinceUsual_.empty())
        sinceUsual_.back() = {&figure, known, corner, colors};
    else
        sinceUsual_.push_back({&figure, known, corner, colors});
    ++(known->Pixels.empty() ? leftOut_ : stamped_);
}

void TSmallPicturePainter::Finish()
{
    if (view_)
        applyStampedState();
    flush();
    finished_ = true;
    // Last drawn first: a figure drawn twice gets the region it held first.
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        if (it->Kept)
            it->Figure->RgnHandle.Reset(it->Held);
        else
            it->Figure->InvalidateRegion();
    }
    drawn_.clear();
}

bool TSmallPicturePainter::PaintsAlongside(const TFigure& figure, const TQVDrawEngine& engine,
                                           bool& settleFirst)
{
    settleFirst = false;
    if (!figure.Children.empty() || !figure.InsideObjects().empty())
        return false;
    switch (kindOf(figure)) {
    case pkLine: return true;
    case pkPolyline: {
        const auto& polyline = static_cast<const TPolyline&>(figure);
        return !polyline.PenPattern() && !polyline.BrushPattern() && polyline.HatchEdge() < 0
               && !polyline.HandleDragging && (!polyline.Closed || plainFill(polyline));
    }
    case pkRectangle:
    case pkCircle: return plainFill(figure);
    case pkText: {
        const auto& text = static_cast<const TText&>(figure);
        const bool settling = text.Drawing && text.ShapeChanged;
        if (leftOutText(text, engine)) {
            settleFirst = settling;
            return true;
        }
        // Drawn: its box settled, with no region left to make on request or
        // with its box's (drawn without settling, which keeps the flag).
        return !settling && (text.RegionOnRequest == rdNone || deferredText(text));
    }
    default: return false;
    }
}

} // namespace orvane
