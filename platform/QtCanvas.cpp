#include "platform/QtCanvas.h"

#include "platform/Bitmap.h"
#include "platform/BlitGeometry.h"
#include "platform/CanvasState.h"
#include "platform/EllipseRaster.h"
#include "platform/QtRegion.h"
#include "platform/Region.h"
#include "platform/Round.h"
#include "platform/TextWidthCache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPathStroker>
#include <QPrinter>
#include <QTextLayout>

#include <cmath>
#include <map>

namespace orvane {

namespace {

constexpr TColor CLR_INVALID = -1;

QPainter::CompositionMode compositionOf(TPenMode m)
{
    switch (m) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

bool isDashed(TPenStyle s)
{
    return s == psDash || s == psDot || s == psDashDot || s == psDashDotDot;
}

// Dash pattern of a geometric pen in units of its width: 3 widths per dash,
// 1 per dot and per gap.
QList<qreal> geometricDashes(TPenStyle s)
{
    switch (s) {
    case psDash: return {3, 1};
    case psDot: return {1, 1};
    case psDashDot: return {3, 1, 1, 1};
    case psDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

// A rectangle as Qt's, right and bottom edges excluded. Qt's rectangles hold
// no width beyond 31 bits, so the edges are kept within ±2^30 (far beyond any
// device).
QRect qtRect(const TRect& r)
{
    static constexpr int64_t kFar = (int64_t(1) << 30) - 1;
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kFar, kFar)); };
    return QRect(QPoint(clamp(r.Left), clamp(r.Top)), QPoint(clamp(int64_t(r.Right) - 1), clamp(int64_t(r.Bottom) - 1)));
}

QRectF qtRectF(const TRect& r)
{
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Whether two texts are the same, looking at the characters only when they
// are not shared.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Whether two fonts make the same Qt font: the colour, the angle and the
// character set do not enter it.
bool sameQtFont(const TFont& a, const TFont& b)
{
    return a.Height == b.Height && a.Width == b.Width && a.Style == b.Style && a.Name == b.Name;
}

} // namespace

// ---- construction ------------------------------------------------------------

TQtCanvas::TQtCanvas(QImage& image) : device_(&image), image_(&image)
{
}

TQtCanvas::TQtCanvas(QPrinter& printer) : device_(&printer), printer_(&printer)
{
}

TQtCanvas::~TQtCanvas()
{
    EndPaint();
}

void TQtCanvas::EndPaint()
{
    beginFailed_ = false;
    if (started_) {
        painter_.end();
        started_ = false;
    }
}

bool TQtCanvas::NewPage()
{
    if (!printer_ || !ensure())
        return false;
    return printer_->newPage();
}

void TQtCanvas::invalidate()
{
    penValid_ = false;
    penNone_ = false;
    brushValid_ = false;
    bkApplied_ = false;
    painterFont_ = 0;
    textPenSet_ = false;
    composition_ = QPainter::CompositionMode_SourceOver;
}

void TQtCanvas::begin()
{
    if (started_ || !device_)
        return;
    if (image_ && image_->isNull())
        return;
    if (beginFailed_)
        return;
    if (!painter_.begin(device_)) {
        // Not again for every call (EndPaint tries afresh).
        beginFailed_ = true;
        return;
    }
    started_ = true;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    invalidate();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    applyClip();
    applyTransform();
}

bool TQtCanvas::ensure()
{
    if (!started_)
        begin();
    return started_;
}

QPainter& TQtCanvas::Painter()
{
    ensure();
    invalidate();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return painter_;
}

TSize TQtCanvas::Size() const
{
    if (!device_)
        return {};
    return {device_->width(), device_->height()};
}

int TQtCanvas::DpiX() const
{
    return device_ ? device_->logicalDpiX() : 96;
}

int TQtCanvas::DpiY() const
{
    return device_ ? device_->logicalDpiY() : 96;
}

// ---- pens, brushes and state ------------------------------------------------

QTransform TQtCanvas::qtTransform() const
{
    return XformToQt(st_.xform);
}

void TQtCanvas::applyTransform()
{
    if (started_)
        painter_.setWorldTransform(qtTransform());
}

void TQtCanvas::applyClip()
{
    if (!started_)
        return;
    painter_.setWorldTransform(QTransform());
    // (Qt 6.4's raster engine ignores a clip region set after
    // setClipping(false) once it has clipped to a rectangle; turning the clip
    // off through NoClip does not have that fault.)
    if (st_.clip)
        painter_.setClipRegion(*st_.clip);
    else
        painter_.setClipRegion(QRegion(), Qt::NoClip);
    painter_.setWorldTransform(qtTransform());
}

void TQtCanvas::setComposition(QPainter::CompositionMode mode)
{
    if (printer_)
        mode = QPainter::CompositionMode_SourceOver;
    if (mode != composition_) {
        painter_.setCompositionMode(mode);
        composition_ = mode;
    }
}

// Pens wider and text taller than twice the device show nothing more on it,
// but cost the stroker and the glyph rasteriser in proportion to their size
// (a width from a file may be two thousand million units). Both are bounded
// by twice the device's larger side, in device pixels (at least 64; 65536 for
// a device without a size), whatever the transform.
double TQtCanvas::deviceSizeLimit() const
{
    // An image keeps its size until it is made anew (a view's surface is,
    // when its window is resized): the size is part of what the limit is for.
    const QSize imageSize = image_ ? image_->size() : QSize();
    if (image_ && limitKnown_ && limitXform_ == st_.xform && limitSize_ == imageSize)
        return limit_;
    limitXform_ = st_.xform;
    limitSize_ = imageSize;
    limitKnown_ = image_ != nullptr;
    limit_ = sizeLimitNow();
    return limit_;
}

double TQtCanvas::sizeLimitNow() const
{
    const TSize size = Size();
    const double device = size.cx > 0 && size.cy > 0 ? 2.0 * std::max(size.cx, size.cy) : 65536.0;
    const double limit = std::clamp(device, 64.0, 65536.0);
    // The transform's largest stretch is at most the root of the sum of its
    // four squared factors.
    const XFORM& x = st_.xform;
    const double stretch = std::sqrt(double(x.eM11) * x.eM11 + double(x.eM12) * x.eM12 + double(x.eM21) * x.eM21
                                     + double(x.eM22) * x.eM22);
    if (!(stretch > 1e-12) || !std::isfinite(stretch))
        return limit;
    return limit / stretch;
}

QPen TQtCanvas::buildPen() const
{
    if (pen_.Style == psClear)
        return QPen(Qt::NoPen);
    QColor color = pen_.Mode == pmBlack ? QColor(Qt::black)
                 : pen_.Mode == pmWhite ? QColor(Qt::white)
                                        : ToQColor(pen_.Color);
    const double w = std::min<double>(pen_.Width(), std::max(deviceSizeLimit(), 1e-6));
    const bool dashed = isDashed(pen_.Style);
    if (pen_.Width() <= 1) {
        QPen p(color, 0);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        if (dashed) {
            QList<qreal> d;
            for (double v : CosmeticDashes(pen_.Style))
                d << v;
            p.setDashPattern(d);
        }
        return p;
    }
    if (dashed && geometricPens_ && pen_.Mode != pmXor) {
        // Square caps would grow every dash by a width and close the gaps of
        // dotted pens, so the dashes end flat; joins are bevelled.
        QPen p(color, w);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::BevelJoin);
        p.setDashPattern(geometricDashes(pen_.Style));
        return p;
    }
    // A wide cosmetic pen draws solid lines with round ends and joins.
    return QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush TQtCanvas::buildBrush() const
{
    if (brush_.Bitmap && !brush_.Bitmap->Empty())
        return QBrush(brush_.Bitmap->Image());
    QColor color = pen_.Mode == pmBlack ? QColor(Qt::black)
                 : pen_.Mode == pmWhite ? QColor(Qt::white)
                                        : ToQColor(brush_.Color);
    switch (brush_.Style) {
    case bsSolid: return QBrush(color);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(color, Qt::HorPattern);
    case bsVertical: return QBrush(color, Qt::VerPattern);
    case bsFDiagonal: return QBrush(color, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(color, Qt::BDiagPattern);
    case bsCross: return QBrush(color, Qt::CrossPattern);
    case bsDiagCross: return QBrush(color, Qt::DiagCrossPattern);
    }
    return QBrush(color);
}

void TQtCanvas::realizeBrushBackground()
{
    if (!bkBrushKnown_ || !(brush_ == bkBrush_)) {
        if (brushSetsBackground_) {
            if (brush_.Style == bsSolid && !brush_.Bitmap) {
                st_.bkMode = OPAQUE;
                st_.bkColor = brush_.Color;
            } else {
                st_.bkMode = TRANSPARENT;
            }
        }
        bkBrush_ = brush_;
        bkBrushKnown_ = true;
    }
}

TBkMode TQtCanvas::BkMode() const
{
    if (brushSetsBackground_ && (!bkBrushKnown_ || !(brush_ == bkBrush_)))
        return brush_.Style == bsSolid && !brush_.Bitmap ? OPAQUE : TRANSPARENT;
    return st_.bkMode;
}

void TQtCanvas::SetBkMode(TBkMode mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return;
    // The brush rule, were it pending, comes first.
    realizeBrushBackground();
    st_.bkMode = mode;
}

TColor TQtCanvas::BkColor() const
{
    if (brushSetsBackground_ && (!bkBrushKnown_ || !(brush_ == bkBrush_))
        && brush_.Style == bsSolid && !brush_.Bitmap)
        return brush_.Color;
    return st_.bkColor;
}

void TQtCanvas::SetBkColor(TColor color)
{
    realizeBrushBackground();
    st_.bkColor = color;
}

bool TQtCanvas::prepare(TUse use)
{
    if (pen_.Mode == pmNop || !ensure())
        return false;
    realizeBrushBackground();
    // The painter's opaque background only where something shows it (dashes
    // it strokes, hatches): it slows every other stroke down.
    const bool hatch = !brush_.Bitmap && brush_.Style >= bsHorizontal && use != TUse::Stroke;
    const TBkMode bk = st_.bkMode == OPAQUE && (hatch || isDashed(pen_.Style)) ? OPAQUE : TRANSPARENT;
    if (!bkApplied_ || bkModeOf_ != bk || (bk == OPAQUE && bkColorOf_ != st_.bkColor)) {
        painter_.setBackgroundMode(bk == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_.setBackground(QBrush(ToQColor(st_.bkColor)));
        bkModeOf_ = bk;
        bkColorOf_ = st_.bkColor;
        bkApplied_ = true;
    }
    // The painter's pen and brush are made when the painter draws with them
    // (painterPen, painterBrush): the pixels laid here need neither.
    if (use == TUse::Fill && !penNone_) {
        painter_.setPen(Qt::NoPen);
        penValid_ = false;
        penNone_ = true;
        textPenSet_ = false;
    }
    if (use == TUse::Stroke && brushValid_) {
        painter_.setBrush(Qt::NoBrush);
        brushValid_ = false;
    }
    setComposition(compositionOf(pen_.Mode));
    if (use == TUse::Stroke)
        return pen_.Style != psClear;
    if (use == TUse::Fill)
        return brush_.Style != bsClear || brush_.Bitmap;
    return pen_.Style != psClear || brush_.Style != bsClear || brush_.Bitmap;
}

void TQtCanvas::painterPen()
{
    const double limit = pen_.Width() > 1 ? deviceSizeLimit() : 0;
    if (!penValid_ || !(pen_ == qtPenOf_) || geometricPens_ != qtPenGeometric_
        || (limit != qtPenLimit_ && (limit < pen_.Width() || qtPenLimit_ < pen_.Width()))) {
        qtPen_ = buildPen();
        qtPenOf_ = pen_;
        qtPenGeometric_ = geometricPens_;
        qtPenLimit_ = limit;
        painter_.setPen(qtPen_);
        penValid_ = true;
        penNone_ = false;
        textPenSet_ = false;
    }
}

void TQtCanvas::painterBrush()
{
    if (!brushValid_ || !(brush_ == qtBrushOf_) || pen_.Mode != qtModeOf_) {
        qtBrush_ = buildBrush();
        qtBrushOf_ = brush_;
        qtModeOf_ = pen_.Mode;
        painter_.setBrush(qtBrush_);
        brushValid_ = true;
    }
}

void TQtCanvas::fillOnly(const std::function<void()>& draw)
{
    painterBrush();
    painter_.setPen(Qt::NoPen);
    draw();
    // The pen the painter held goes back; none known, it keeps none.
    if (penValid_) {
        painter_.setPen(qtPen_);
    } else {
        penNone_ = true;
        textPenSet_ = false;
    }
}

double TQtCanvas::insideFrameInset() const
{
    if (pen_.Style != psInsideFrame || pen_.Width() <= 1)
        return 0;
    return (pen_.Width() - 1) / 2.0;
}

void TQtCanvas::SetPolyFillMode(TPolyFillMode mode)
{
    if (mode == ALTERNATE || mode == WINDING)
        st_.fillMode = mode;
}

void TQtCanvas::SetArcDirection(TArcDirection dir)
{
    if (dir == AD_COUNTERCLOCKWISE || dir == AD_CLOCKWISE)
        st_.arcDir = dir;
}

// ---- lines and shapes --------------------------------------------------------

void TQtCanvas::MoveTo(int32_t x, int32_t y)
{
    if (pathState_ == TPathState::Open)
        path_.MoveTo(QPointF(x, y));
    st_.pos = {x, y};
}

void TQtCanvas::LineTo(int32_t x, int32_t y)
{
    if (pathState_ == TPathState::Open) {
        path_.LineTo(QPointF(x, y), QPointF(st_.pos.X, st_.pos.Y));
    } else if (geometricDashed()) {
        const TPoint line[] = {st_.pos, {x, y}};
        TGdiPath p;
        p.AddPolyline(line, 2);
        drawGdiPath(p, true, false);
    } else if (prepare(TUse::Stroke)) {
        if (pixelLines()) {
            rasterStart();
            rasterSegment(QPoint(st_.pos.X, st_.pos.Y), QPoint(x, y));
            rasterFlush();
        } else {
            painterPen();
            painter_.drawLine(QPoint(st_.pos.X, st_.pos.Y), QPoint(x, y));
        }
    }
    st_.pos = {x, y};
}

void TQtCanvas::Lines(const TPoint* ends, size_t pairs)
{
    if (pairs == 0)
        return;
    // A solid pen that copies puts the same colour on every pixel it
    // touches: the lines' pixels may be written together.
    if (pathState_ != TPathState::Open && pen_.Style == psSolid && pen_.Mode == pmCopy && !geometricDashed()
        && pixelLines() && prepare(TUse::Stroke) && pixelLines()) {
        rasterStart();
        for (size_t i = 0; i < pairs; ++i)
            rasterSegment(QPoint(ends[2 * i].X, ends[2 * i].Y), QPoint(ends[2 * i + 1].X, ends[2 * i + 1].Y));
        rasterFlush();
        st_.pos = ends[2 * pairs - 1];
        return;
    }
    for (size_t i = 0; i < pairs; ++i) {
        MoveTo(ends[2 * i].X, ends[2 * i].Y);
        LineTo(ends[2 * i + 1].X, ends[2 * i + 1].Y);
    }
}

void TQtCanvas::Polyline(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (pathState_ == TPathState::Open) {
        path_.AddPolyline(points, count);
        return;
    }
    if (geometricDashed()) {
        TGdiPath p;
        p.AddPolyline(points, count);
        drawGdiPath(p, true, false);
        return;
    }
    if (!prepare(TUse::Stroke))
        return;
    scratch_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch_[i] = QPoint(points[i].X, points[i].Y);
    openThinLine(count);
}

bool TQtCanvas::geometricDashed() const
{
    // The geometric pen: its dashes end flat and the line ends square.
    return geometricPens_ && pen_.Width() > 1 && isDashed(pen_.Style) && pen_.Mode != pmXor;
}

void TQtCanvas::Polygon(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (pathState_ == TPathState::Open) {
        path_.AddPolygon(points, count);
        return;
    }
    if (!prepare(TUse::StrokeFill))
        return;
    scratch_.resize(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        scratch_[i] = QPoint(points[i].X, points[i].Y);
    const Qt::FillRule rule = st_.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (pen_.Style != psClear && pen_.Width() <= 1) {
        // A thin outline as a polyline back to the start: every pixel once.
        if (brush_.Style != bsClear || brush_.Bitmap)
            fillOnly([&] { painter_.drawPolygon(scratch_.data(), count, rule); });
        closedThinOutline(count);
        return;
    }
    painterPen();
    painterBrush();
    painter_.drawPolygon(scratch_.data(), count, rule);
}

void TQtCanvas::PolyBezier(const TPoint* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    TGdiPath p;
    p.MoveTo(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i + 2 < count; i += 3)
        p.BezierTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                   QPointF(points[i + 2].X, points[i + 2].Y), {});
    if (pathState_ == TPathState::Open)
        path_.Append(p);
    else
        drawShape(p, false);
}

void TQtCanvas::PolyBezierTo(const TPoint* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return;
    const QPointF from(st_.pos.X, st_.pos.Y);
    if (pathState_ == TPathState::Open) {
        for (int i = 0; i + 2 < count; i += 3)
            path_.BezierTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                           QPointF(points[i + 2].X, points[i + 2].Y), from);
    } else {
        TGdiPath p;
        p.MoveTo(from);
        for (int i = 0; i + 2 < count; i += 3)
            p.BezierTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                       QPointF(points[i + 2].X, points[i + 2].Y), {});
        drawShape(p, false);
    }
    st_.pos = points[count - 1];
}

bool TQtCanvas::pixelLines() const
{
    // Thin lines are laid pixel by pixel here (the device's rule: every
    // segment from its start up to, not including, its end) when logical and
    // device pixels coincide; otherwise the painter strokes them.
    if (!image_ || pen_.Width() > 1 || pen_.Style == psClear)
        return false;
    const XFORM& x = st_.xform;
    return x.eM11 == 1 && x.eM22 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eDx == std::trunc(x.eDx)
        && x.eDy == std::trunc(x.eDy) && std::abs(x.eDx) < 1e9 && std::abs(x.eDy) < 1e9;
}

void TQtCanvas::rasterStart()
{
    on_.clear();
    off_.clear();
    styleStep_ = 0;
    dashes_.clear();
    for (double d : CosmeticDashes(pen_.Style))
        dashes_.push_back(static_cast<int>(d));
    dashPeriod_ = 0;
    for (int d : dashes_)
        dashPeriod_ += d;
    // The device area in logical pixels, a pixel wider on each side.
    const int64_t dx = static_cast<int64_t>(st_.xform.eDx), dy = static_cast<int64_t>(st_.xform.eDy);
    rasterBounds_[0] = -1 - dx;
    rasterBounds_[1] = -1 - dy;
    rasterBounds_[2] = image_->width() + 1 - dx;
    rasterBounds_[3] = image_->height() + 1 - dy;
}

bool TQtCanvas::dashDrawnAt(int64_t step) const
{
    int64_t at = step % dashPeriod_;
    for (size_t k = 0; k < dashes_.size(); ++k) {
        if (at < dashes_[k])
            return k % 2 == 0;
        at -= dashes_[k];
    }
    return true;
}

void TQtCanvas::rasterSegment(QPoint a, QPoint b)
{
    const int64_t ax = a.x(), ay = a.y();
    const int64_t dx = int64_t(b.x()) - ax, dy = int64_t(b.y()) - ay;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    if (n == 0)
        return;
    const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    const int64_t sMajor = dMajor > 0 ? 1 : -1, sMinor = dMinor >= 0 ? 1 : -1;
    const int64_t aMajor = xMajor ? ax : ay, aMinor = xMajor ? ay : ax;
    // Only the steps whose major coordinate lies on the device.
    const int64_t lo = xMajor ? rasterBounds_[0] : rasterBounds_[1];
    const int64_t hi = xMajor ? rasterBounds_[2] : rasterBounds_[3];
    int64_t first = 0, last = n - 1;
    if (sMajor > 0) {
        first = std::max<int64_t>(first, lo - aMajor);
        last = std::min<int64_t>(last, hi - aMajor);
    } else {
        first = std::max<int64_t>(first, aMajor - hi);
        last = std::min<int64_t>(last, aMajor - lo);
    }
    const int64_t absMinor = std::abs(dMinor);
    // A line of less than 2^30 pixels each way (any on a device) keeps every
    // product below 2^62: 64-bit division gives the same quotients.
    constexpr int64_t Short = int64_t(1) << 30;
    const bool shortLine = n < Short && absMinor < Short;
    // How far the minor coordinate has moved at step I (never less at a later
    // step). 128-bit: the product passes 64 bits for lines across the whole range.
    auto minorStep = [&](int64_t i) {
        if (shortLine)
            return (2 * i * absMinor + n) / (2 * n);
        return static_cast<int64_t>((__int128(2) * i * absMinor + n) / (__int128(2) * n));
    };
    // And only those whose minor coordinate lies on the device too: the steps
    // are cut by bisection, so a line reaching far off the device along its
    // minor direction costs no more than the part on it. (A line whose minor
    // coordinate stays on the device from end to end has nothing to cut.)
    const int64_t minorLo = xMajor ? rasterBounds_[1] : rasterBounds_[0];
    const int64_t minorHi = xMajor ? rasterBounds_[3] : rasterBounds_[2];
    const int64_t minorEnd = aMinor + sMinor * absMinor;
    if (first <= last
        && !(aMinor >= minorLo && aMinor <= minorHi && minorEnd >= minorLo && minorEnd <= minorHi)) {
        const int64_t stepLo = sMinor > 0 ? minorLo - aMinor : aMinor - minorHi;
        const int64_t stepHi = sMinor > 0 ? minorHi - aMinor : aMinor - minorLo;
        // The first step at or past StepLo, the last at or before StepHi.
        int64_t lo = first, hi = last + 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (minorStep(mid) >= stepLo)
                hi = mid;
            else
                lo = mid + 1;
        }
        const int64_t cutFirst = lo;
        lo = first - 1;
        hi = last;
        while (lo < hi) {
            const int64_t mid = hi - (hi - lo) / 2;
            if (minorStep(mid) <= stepHi)
                lo = mid;
            else
                hi = mid - 1;
        }
        first = cutFirst;
        last = lo;
    }
    const bool styled = dashPeriod_ > 0;
    if (first > last) {
        if (styled)
            styleStep_ = (styleStep_ + n) % dashPeriod_;
        return;
    }
    // The minor step is walked on, not divided out at every step: the
    // numerator 2 * I * |dMinor| + N grows by 2 * |dMinor| a step, which is
    // at most one more 2 * N, so the quotient rises by one at most.
    const int64_t twoN = 2 * n, twoMinor = 2 * absMinor;
    int64_t quotient = minorStep(first);
    int64_t remainder =
        shortLine ? 2 * first * absMinor + n - twoN * quotient
                  : static_cast<int64_t>(__int128(2) * first * absMinor + n - __int128(twoN) * quotient);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t major = aMajor + i * sMajor;
        const int64_t minor = aMinor + sMinor * quotient;
        remainder += twoMinor;
        if (remainder >= twoN) {
            remainder -= twoN;
            ++quotient;
        }
        const QPoint p = xMajor ? QPoint(static_cast<int>(major), static_cast<int>(minor))
                                : QPoint(static_cast<int>(minor), static_cast<int>(major));
        if (!styled) {
            on_.push_back(p);
            continue;
        }
        // The style runs on along the whole line, steps off the device included.
        (dashDrawnAt(styleStep_ + i) ? on_ : off_).push_back(p);
    }
    if (styled)
        styleStep_ = (styleStep_ + n) % dashPeriod_;
}

namespace {

// The pen's raster operation on one 0xRRGGBB pixel.
uint32_t ropPixel(TPenMode m, uint32_t d, uint32_t p)
{
    switch (m) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return d;
    case pmNot: return ~d;
    case pmCopy: return p;
    case pmNotCopy: return ~p;
    case pmMergePenNot: return p | ~d;
    case pmMaskPenNot: return p & ~d;
    case pmMergeNotPen: return ~p | d;
    case pmMaskNotPen: return ~p & d;
    case pmMerge: return p | d;
    case pmNotMerge: return ~(p | d);
    case pmMask: return p & d;
    case pmNotMask: return ~(p & d);
    case pmXor: return p ^ d;
    case pmNotXor: return ~(p ^ d);
    }
    return p;
}

} // namespace

bool TQtCanvas::directArea(QRect& area, bool& wide) const
{
    const QImage::Format f = image_->format();
    wide = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    const bool narrow = f == QImage::Format_BGR888 || f == QImage::Format_RGB888;
    // A shared image would be copied by the write, away from the painter.
    if ((!wide && !narrow) || !image_->isDetached())
        return false;
    area = image_->rect();
    if (st_.clip) {
        if (st_.clip->rectCount() > 1)
            return false;
        area &= st_.clip->boundingRect();
    }
    return true;
}

bool TQtCanvas::writePixels(const std::vector<QPoint>& pts, TColor color)
{
    // Straight into the image when nothing but a rectangle clips.
    QRect area;
    bool wide = false;
    if (!directArea(area, wide))
        return false;
    const QImage::Format f = image_->format();
    const int dx = static_cast<int>(st_.xform.eDx), dy = static_cast<int>(st_.xform.eDy);
    const TColor rgb = ColorToRGB(color);
    const uint32_t pen = (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
    const TPenMode mode = pen_.Mode;
    uchar* bits = image_->bits();
    const qsizetype stride = image_->bytesPerLine();
    if (wide && mode == pmCopy) {
        // The common pen: each pixel simply takes its colour.
        const uint32_t value = 0xFF000000u | pen;
        const uint64_t width = uint64_t(std::max(0, area.width())), height = uint64_t(std::max(0, area.height()));
        const int64_t left = int64_t(area.left()) - dx, top = int64_t(area.top()) - dy;
        for (const QPoint& q : pts) {
            const uint64_t col = uint64_t(q.x() - left), row = uint64_t(q.y() - top);
            if (col >= width || row >= height)
                continue;
            reinterpret_cast<uint32_t*>(bits + stride * (int64_t(q.y()) + dy))[int64_t(q.x()) + dx] = value;
        }
        return true;
    }
    for (const QPoint& q : pts) {
        const int x = q.x() + dx, y = q.y() + dy;
        if (!area.contains(x, y))
            continue;
        uchar* row = bits + stride * y;
        if (wide) {
            uint32_t* px = reinterpret_cast<uint32_t*>(row) + x;
            *px = 0xFF000000u | (ropPixel(mode, *px & 0xFFFFFF, pen) & 0xFFFFFF);
        } else {
            uchar* px = row + 3 * x;
            const int r = f == QImage::Format_RGB888 ? 0 : 2, b = 2 - r;
            const uint32_t d = (uint32_t(px[r]) << 16) | (uint32_t(px[1]) << 8) | px[b];
            const uint32_t v = ropPixel(mode, d, pen);
            px[r] = static_cast<uchar>(v >> 16);
            px[1] = static_cast<uchar>(v >> 8);
            px[b] = static_cast<uchar>(v);
        }
    }
    return true;
}

void TQtCanvas::rasterFlush()
{
    const bool gaps = !off_.empty() && st_.bkMode == OPAQUE && pen_.Mode != pmNop;
    if (!on_.empty() && !writePixels(on_, pen_.Color)) {
        painterPen();
        painter_.drawPoints(on_.data(), static_cast<int>(on_.size()));
    }
    if (gaps && !writePixels(off_, st_.bkColor)) {
        painterPen();
        painter_.setPen(QPen(ToQColor(st_.bkColor), 0));
        painter_.drawPoints(off_.data(), static_cast<int>(off_.size()));
        painter_.setPen(qtPen_);
    }
}

void TQtCanvas::closedThinOutline(int count)
{
    if (count < 2)
        return;
    if (pixelLines()) {
        rasterStart();
        for (int i = 0; i < count; ++i)
            rasterSegment(scratch_[i], scratch_[(i + 1) % count]);
        rasterFlush();
        return;
    }
    scratch_.resize(static_cast<size_t>(count) + 1);
    scratch_[count] = scratch_[0];
    painterPen();
    painter_.drawPolyline(scratch_.data(), count + 1);
}

void TQtCanvas::openThinLine(int count)
{
    if (count < 2)
        return;
    if (pixelLines()) {
        rasterStart();
        for (int i = 0; i + 1 < count; ++i)
            rasterSegment(scratch_[i], scratch_[i + 1]);
        rasterFlush();
        return;
    }
    painterPen();
    painter_.drawPolyline(scratch_.data(), count);
}

void TQtCanvas::strokeThin(const TGdiPath& p)
{
    const auto& pts = p.Points();
    const auto& types = p.Types();
    size_t i = 0;
    while (i < pts.size()) {
        scratch_.clear();
        bool closed = false;
        size_t j = i;
        do {
            scratch_.emplace_back(Trunc(pts[j].x()), Trunc(pts[j].y()));
            closed = types[j] & PT_CLOSEFIGURE;
            ++j;
        } while (j < pts.size() && types[j] != PT_MOVETO && !closed);
        i = j;
        // A closed figure may come back to its start explicitly.
        int count = static_cast<int>(scratch_.size());
        if (closed && count > 2 && scratch_[count - 1] == scratch_[0])
            --count;
        if (closed)
            closedThinOutline(count);
        else
            openThinLine(count);
    }
}

void TQtCanvas::drawShape(const TGdiPath& shape, bool closed)
{
    drawGdiPath(shape, true, closed);
}

void TQtCanvas::drawGdiPath(const TGdiPath& path, bool stroke, bool fill)
{
    const TUse use = stroke && fill ? TUse::StrokeFill : stroke ? TUse::Stroke : TUse::Fill;
    if (!prepare(use))
        return;
    // Curves become integer polylines, as the device draws them: the outline
    // then lies on the nearest pixels on every side, and fill and outline
    // agree. A wide pen strokes the curve itself: corners rounded to whole
    // pixels would show along its edges. A pen wider than any such edge
    // could show (a hostile file's) strokes the whole-pixel polyline, which
    // Qt's stroker takes in half the time.
    constexpr int FinestWidePen = 64;
    const bool thin = stroke && pen_.Style != psClear && pen_.Width() <= 1;
    const bool wide = stroke && pen_.Style != psClear && pen_.Width() > 1 && pen_.Width() <= FinestWidePen;
    TGdiPath p = path;
    if (stroke && !fill)
        dropUnseenPieces(p);
    p.Flatten();
    if (!wide)
        p.RoundPoints();
    if (stroke && geometricDashed())
        p.ExtendOpenEnds(pen_.Width() / 2.0);
    if (thin) {
        // The fill, then the outline as integer polylines.
        if (fill && (brush_.Style != bsClear || brush_.Bitmap))
            fillOnly([&] { painter_.drawPath(p.ToPainterPath(st_.fillMode)); });
        painter_.setBrush(Qt::NoBrush);
        brushValid_ = false;
        strokeThin(p);
        return;
    }
    if (use != TUse::Fill)
        painterPen();
    if (use != TUse::Stroke)
        painterBrush();
    painter_.drawPath(p.ToPainterPath(st_.fillMode));
}

// A stroke shows only near the device: the lines and curves of a long path
// (a line pattern laid far beyond the view, a hostile file's) that lie
// further off than the pen reaches are left out before the path is
// flattened and stroked, so its cost is that of what the device can show.
// The margin holds half the pen's width beyond a line, its round ends and
// joins, mitred joins (a width) and the rounding to whole pixels. Dashes
// run on along a figure, so a dashed pen strokes all of it.
void TQtCanvas::dropUnseenPieces(TGdiPath& p)
{
    if (isDashed(pen_.Style) || pen_.Style == psClear || p.Count() < 2)
        return;
    const TSize size = Size();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const XFORM& x = st_.xform;
    const double stretch = std::sqrt(double(x.eM11) * x.eM11 + double(x.eM12) * x.eM12 + double(x.eM21) * x.eM21
                                     + double(x.eM22) * x.eM22);
    const double width = pen_.Width() > 1 ? std::min<double>(pen_.Width(), deviceSizeLimit()) : 1;
    const double margin = (width + 2) * stretch + 4;
    if (!std::isfinite(margin))
        return;
    const QRectF keep = QRectF(0, 0, size.cx, size.cy).adjusted(-margin, -margin, margin, margin);
    // A curve reaching further than this past the device is cut first,
    // into the parts that can show and those beyond: its flattening would
    // otherwise lay hundreds of lines along its whole length.
    constexpr double FarReach = 4096;
    p.CutFarCurves(keep, FarReach, qtTransform());
    p.DropPiecesOutside(keep, qtTransform());
    // What is left of figures that differ only far off (a line pattern
    // laid where the device's coordinates end, its repetitions all clamped
    // to the same points) may repeat: a figure stroked again covers the
    // same pixels (the painter's strokes are not blended), unless thin
    // lines in a mode that undoes itself draw it figure by figure.
    if (pen_.Width() > 1 || pen_.Mode == pmCopy)
        p.DropRepeatedFigures();
}

void TQtCanvas::shape(int32_t l, int32_t t, int32_t r, int32_t b,
                      const std::function<void(TGdiPath&, const QRectF&)>& add, bool closed)
{
    if (pathState_ == TPathState::Open) {
        add(path_, ShapeBox(l, t, r, b));
        return;
    }
    if (l == r || t == b)
        return;
    TGdiPath p;
    add(p, ShapeBox(l, t, r, b, insideFrameInset()));
    drawShape(p, closed);
}

namespace {

// The pixels a one-colour ellipse in a box of W x H pixels covers, as row
// runs relative to the box's top left corner, found once per size by drawing
// it as a shape onto a scratch image (the shape's pixels do not depend on
// where the box lies on the device grid).
const std::vector<QRect>& ellipseRuns(int w, int h)
{
    thread_local std::map<std::pair<int, int>, std::vector<QRect>> cache;
    auto it = cache.find({w, h});
    if (it != cache.end())
        return it->second;
    constexpr int Margin = 2;
    QImage image(w + 2 * Margin, h + 2 * Margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas scratch(image);
        scratch.Pen().Color = clBlack;
        scratch.Brush().Color = clBlack;
        scratch.Brush().Style = bsSolid;
        // A pen other than psSolid takes the shape's own way.
        scratch.Pen().Style = psInsideFrame;
        scratch.Ellipse(Margin, Margin, Margin + w, Margin + h);
        scratch.EndPaint();
    }
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < image.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            runs.emplace_back(from - Margin, y - Margin, x - from, 1);
        }
    }
    return cache.emplace(std::pair(w, h), std::move(runs)).first->second;
}

// Circles up to this size in pixels are drawn from their row runs.
constexpr int MaxRunEllipse = 16;

} // namespace

const std::vector<TRect>* TQtCanvas::EllipseRuns(int w, int h)
{
    if (w <= 0 || w > MaxRunEllipse || h != w)
        return nullptr;
    thread_local std::map<std::pair<int, int>, std::vector<TRect>> known;
    auto it = known.find({w, h});
    if (it == known.end()) {
        std::vector<TRect> runs;
        for (const QRect& run : ellipseRuns(w, h))
            runs.push_back(TRect{run.x(), run.y(), run.x() + run.width(), run.y() + run.height()});
        it = known.emplace(std::pair(w, h), std::move(runs)).first;
    }
    return &it->second;
}

namespace {

// Pen and brush of one solid colour, copied: a filled shape is then whole
// blocks of that colour.
bool oneColour(const TPen& pen, const TBrush& brush)
{
    return pen.Style == psSolid && pen.Mode == pmCopy && brush.Style == bsSolid && !brush.Bitmap
        && brush.Color == pen.Color;
}

} // namespace

void TQtCanvas::fillBlock(const int64_t bounds[4], int64_t x, int64_t y, int64_t w, int64_t h)
{
    // Cut to Bounds (the device in logical pixels, a pixel wider on each
    // side) so that coordinates stay in range.
    const int64_t left = std::max(x, bounds[0]), top = std::max(y, bounds[1]);
    const int64_t right = std::min(x + w, bounds[2]), bottom = std::min(y + h, bounds[3]);
    if (right <= left || bottom <= top)
        return;
    const TRect rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    if (!ensure())
        return;
    realizeBrushBackground();
    if (!writeBlock(rect, brush_.Color))
        FillRect(rect);
}

bool TQtCanvas::writeBlock(const TRect& rect, TColor color)
{
    // Straight into the image when nothing but a rectangle clips, the pixels
    // the painter's fill of one opaque colour would write.
    QRect area;
    bool wide = false;
    if (!directArea(area, wide))
        return false;
    fillArea(area, wide, rect, color);
    return true;
}

void TQtCanvas::fillArea(QRect area, bool wide, const TRect& rect, TColor color)
{
    const QImage::Format f = image_->format();
    const int dx = static_cast<int>(st_.xform.eDx), dy = static_cast<int>(st_.xform.eDy);
    area &= QRect(QPoint(rect.Left + dx, rect.Top + dy), QPoint(rect.Right - 1 + dx, rect.Bottom - 1 + dy));
    if (area.isEmpty())
        return;
    const TColor rgb = ColorToRGB(color);
    uchar* bits = image_->bits();
    const qsizetype stride = image_->bytesPerLine();
    if (wide) {
        const uint32_t value =
            0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(bits + stride * y) + area.left(), area.width(), value);
        return;
    }
    const int r = f == QImage::Format_RGB888 ? 0 : 2, b = 2 - r;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* px = bits + stride * y + 3 * area.left();
        for (int x = 0; x < area.width(); ++x, px += 3) {
            px[r] = GetRValue(rgb);
            px[1] = GetGValue(rgb);
            px[b] = GetBValue(rgb);
        }
    }
}

void TQtCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Small one-colour circles on device pixels (the handles of a selection,
    // thousands at a time) are filled from their row runs.
    if (l < r && int64_t(r) - l <= MaxRunEllipse && int64_t(b) - t == int64_t(r) - l
        && pathState_ != TPathState::Open && pixelLines() && oneColour(pen_, brush_)) {
        const int64_t dx = int64_t(st_.xform.eDx), dy = int64_t(st_.xform.eDy);
        const int64_t bounds[4] = {-1 - dx, -1 - dy, image_->width() + 1 - dx, image_->height() + 1 - dy};
        for (const QRect& run : ellipseRuns(r - l, b - t))
            fillBlock(bounds, int64_t(l) + run.x(), int64_t(t) + run.y(), run.width(), run.height());
        return;
    }
    if (pixelEllipse(l, t, r, b))
        return;
    shape(l, t, r, b, [](TGdiPath& p, const QRectF& box) { AddEllipseFigure(p, box); }, true);
}

namespace {

// A dashed ellipse is laid pixel by pixel round its whole outline (the
// dashes run on where it leaves the device) up to this width plus height;
// a larger one is drawn as a shape.
constexpr int64_t MaxStyledEllipse = int64_t(1) << 16;

} // namespace

bool TQtCanvas::pixelEllipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (pathState_ == TPathState::Open || !pixelLines())
        return false;
    const int64_t left = std::min(l, r), right = std::max(l, r), top = std::min(t, b), bottom = std::max(t, b);
    const bool styled = isDashed(pen_.Style);
    if (styled && (right - left) + (bottom - top) > MaxStyledEllipse)
        return false;
    if (left == right || top == bottom || !prepare(TUse::StrokeFill))
        return true;
    rasterStart();
    // Only the rows and columns on the device (a pixel wider on each side)
    // cost anything: an ellipse far larger than the device is as quick.
    const int64_t colLo = rasterBounds_[0], rowLo = rasterBounds_[1];
    const int64_t colHi = rasterBounds_[2], rowHi = rasterBounds_[3];
    const TEllipseRaster raster{double(left), double(top), double(right), double(bottom)};
    const int64_t firstRow = std::max(raster.FirstRow(), rowLo), lastRow = std::min(raster.LastRow(), rowHi);
    // The outline's rows on the device, for the fill and a solid outline.
    const bool filled = brush_.Style != bsClear || brush_.Bitmap;
    if (filled || !styled)
        raster.OutlineRows(firstRow, lastRow, ellipseRows_);

    // The fill: the pixels inside the outline, rows of equal runs in one block.
    if (filled) {
        std::vector<QRect>& blocks = ellipseBlocks_;
        blocks.clear();
        int64_t blockTop = 0, blockX0 = 0, blockX1 = -1;
        auto flush = [&](int64_t blockBottom) {
            if (blockX1 >= blockX0)
                blocks.emplace_back(int(blockX0), int(blockTop), int(blockX1 - blockX0 + 1),
                                    int(blockBottom - blockTop));
        };
        for (int64_t y = firstRow; y <= lastRow; ++y) {
            const TEllipseRaster::TOutlineRow& row = ellipseRows_[size_t(y - firstRow)];
            int64_t in0 = 0, in1 = -1;
            if (row.Has) {
                in0 = std::max(row.InnerX0, colLo);
                in1 = std::min(row.InnerX1, colHi);
            }
            if (in1 < in0)
                in0 = 0, in1 = -1;
            if (in0 != blockX0 || in1 != blockX1) {
                flush(y);
                blockTop = y;
                blockX0 = in0;
                blockX1 = in1;
            }
        }
        flush(lastRow + 1);
        QRect area;
        bool wide = false;
        if (pen_.Mode == pmCopy && brush_.Style == bsSolid && !brush_.Bitmap && directArea(area, wide)) {
            for (const QRect& q : blocks)
                fillArea(area, wide, TRect{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()},
                         brush_.Color);
        } else if (!blocks.empty()) {
            fillOnly([&] { painter_.drawRects(blocks.data(), int(blocks.size())); });
        }
    }

    // The outline: the raster's pixels with a neighbour outside it.
    if (!styled) {
        auto lay = [&](int64_t y, int64_t from, int64_t to) {
            for (int64_t x = std::max(from, colLo); x <= std::min(to, colHi); ++x)
                on_.emplace_back(int(x), int(y));
        };
        for (int64_t y = firstRow; y <= lastRow; ++y) {
            const TEllipseRaster::TOutlineRow& row = ellipseRows_[size_t(y - firstRow)];
            if (!row.Has)
                continue;
            lay(y, row.X0, row.InnerX0 - 1);
            lay(y, row.InnerX1 + 1, row.X1);
        }
        rasterFlush();
        return true;
    }
    // A dashed pen takes the pixels in their order round the ellipse,
    // counter-clockwise from the right end of the middle row, its pattern
    // running on a pixel a step. Each row's outline is a left and a right
    // part (a row that is all outline is split in the middle).
    auto parts = [&](int64_t y, int64_t& leftEnd, int64_t& rightStart, int64_t& x0, int64_t& x1) {
        int64_t in0 = 0, in1 = -1;
        if (!raster.OutlineRow(y, x0, x1, in0, in1)) {
            x0 = 0, x1 = -1, leftEnd = -1, rightStart = 0;
            return;
        }
        if (in0 > in1) {
            leftEnd = (x0 + x1) >> 1;
            rightStart = leftEnd + 1;
        } else {
            leftEnd = in0 - 1;
            rightStart = in1 + 1;
        }
    };
    int64_t step = 0;
    auto lay = [&](int64_t y, int64_t from, int64_t to, bool leftwards) {
        if (to < from)
            return;
        if (y < rowLo || y > rowHi || to < colLo || from > colHi) {
            step += to - from + 1;
            return;
        }
        for (int64_t i = 0; i <= to - from; ++i, ++step) {
            const int64_t x = leftwards ? to - i : from + i;
            if (x < colLo || x > colHi)
                continue;
            (dashDrawnAt(step) ? on_ : off_).emplace_back(int(x), int(y));
        }
    };
    const int64_t first = raster.FirstRow(), last = raster.LastRow(), middle = first + (last - first) / 2;
    int64_t leftEnd = 0, rightStart = 0, x0 = 0, x1 = -1;
    for (int64_t y = middle; y >= first; --y) {
        parts(y, leftEnd, rightStart, x0, x1);
        lay(y, rightStart, x1, true);
    }
    for (int64_t y = first; y <= last; ++y) {
        parts(y, leftEnd, rightStart, x0, x1);
        lay(y, x0, leftEnd, y <= middle);
    }
    for (int64_t y = last; y > middle; --y) {
        parts(y, leftEnd, rightStart, x0, x1);
        lay(y, rightStart, x1, false);
    }
    rasterFlush();
    return true;
}

void TQtCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Outline and fill in one colour on device pixels: one block of pixels,
    // the same the outline and the fill cover.
    if (std::abs(int64_t(r) - l) >= 2 && std::abs(int64_t(b) - t) >= 2 && pathState_ != TPathState::Open
        && pixelLines() && oneColour(pen_, brush_)) {
        const int64_t dx = int64_t(st_.xform.eDx), dy = int64_t(st_.xform.eDy);
        const int64_t bounds[4] = {-1 - dx, -1 - dy, image_->width() + 1 - dx, image_->height() + 1 - dy};
        const int64_t x0 = std::min(l, r), y0 = std::min(t, b);
        fillBlock(bounds, x0, y0, int64_t(std::max(l, r)) - x0, int64_t(std::max(t, b)) - y0);
        return;
    }
    shape(l, t, r, b, [](TGdiPath& p, const QRectF& box) { AddRectangleFigure(p, box); }, true);
}

void TQtCanvas::Rectangles(const TRect* boxes, size_t count)
{
    marks(boxes, count, false);
}

void TQtCanvas::Ellipses(const TRect* boxes, size_t count)
{
    marks(boxes, count, true);
}

void TQtCanvas::marks(const TRect* boxes, size_t count, bool round)
{
    // The blocks Rectangle and Ellipse fill one by one, with the checks and
    // the writable area found once for the whole list; a box they would
    // draw another way is drawn by them.
    QRect area;
    bool wide = false;
    const bool direct = count > 0 && pathState_ != TPathState::Open && pixelLines() && oneColour(pen_, brush_)
                        && ensure() && directArea(area, wide);
    if (direct)
        realizeBrushBackground();
    const int64_t dx = int64_t(st_.xform.eDx), dy = int64_t(st_.xform.eDy);
    const int64_t bounds[4] = {-1 - dx, -1 - dy, (image_ ? image_->width() : 0) + 1 - dx,
                               (image_ ? image_->height() : 0) + 1 - dy};
    const TColor color = brush_.Color;
    auto block = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        const int64_t left = std::max(x, bounds[0]), top = std::max(y, bounds[1]);
        const int64_t right = std::min(x + w, bounds[2]), bottom = std::min(y + h, bounds[3]);
        if (right > left && bottom > top)
            fillArea(area, wide, TRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, color);
    };
    for (size_t i = 0; i < count; ++i) {
        const int32_t l = boxes[i].Left, t = boxes[i].Top, r = boxes[i].Right, b = boxes[i].Bottom;
        if (!direct) {
            round ? Ellipse(l, t, r, b) : Rectangle(l, t, r, b);
        } else if (round) {
            if (l < r && int64_t(r) - l <= MaxRunEllipse && int64_t(b) - t == int64_t(r) - l) {
                for (const QRect& run : ellipseRuns(r - l, b - t))
                    block(int64_t(l) + run.x(), int64_t(t) + run.y(), run.width(), run.height());
            } else {
                Ellipse(l, t, r, b);
            }
        } else if (std::abs(int64_t(r) - l) >= 2 && std::abs(int64_t(b) - t) >= 2) {
            const int64_t x0 = std::min(l, r), y0 = std::min(t, b);
            block(x0, y0, int64_t(std::max(l, r)) - x0, int64_t(std::max(t, b)) - y0);
        } else {
            Rectangle(l, t, r, b);
        }
    }
}

void TQtCanvas::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    shape(l, t, r, b, [w, h](TGdiPath& p, const QRectF& box) { AddRoundRectFigure(p, box, w, h); }, true);
}

void TQtCanvas::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape(l, t, r, b, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akArc);
    }, false);
}

void TQtCanvas::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape(l, t, r, b, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akPie);
    }, true);
}

void TQtCanvas::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape(l, t, r, b, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akChord);
    }, true);
}

void TQtCanvas::FillRect(const TRect& rect)
{
    if (rect.IsEmpty() || !ensure())
        return;
    if (brush_.Style == bsClear && !brush_.Bitmap)
        return;
    realizeBrushBackground();
    setComposition(QPainter::CompositionMode_SourceOver);
    painter_.fillRect(qtRect(rect), buildBrush());
}

void TQtCanvas::FillRgn(HRGN region)
{
    TRegion* r = RegionFromHandle(region);
    if (!r || !ensure() || (brush_.Style == bsClear && !brush_.Bitmap))
        return;
    realizeBrushBackground();
    setComposition(QPainter::CompositionMode_SourceOver);
    const QBrush brush = buildBrush();
    for (const QRect& rc : r->Region())
        painter_.fillRect(rc, brush);
}

void TQtCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    if (!ensure())
        return;
    setComposition(QPainter::CompositionMode_SourceOver);
    painter_.fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

TColor TQtCanvas::GetPixel(int32_t x, int32_t y) const
{
    if (!image_ || image_->isNull())
        return CLR_INVALID;
    const QPointF d = qtTransform().map(QPointF(x, y));
    const QPoint p(Round(d.x()), Round(d.y()));
    if (!image_->rect().contains(p) || (st_.clip && !st_.clip->contains(p)))
        return CLR_INVALID;
    return FromQRgb(image_->pixel(p));
}

// ---- text --------------------------------------------------------------------

const QFont& TQtCanvas::font()
{
    const double limit = deviceSizeLimit();
    if (fontValid_ && sameQtFont(font_, fontOf_) && st_.charExtra == fontExtraOf_ && limit == fontLimitOf_)
        return qtFont_;
    QFont f(QString::fromStdString(font_.Name));
    f.setKerning(false);
    f.setBold(font_.Style & fsBold);
    f.setItalic(font_.Style & fsItalic);
    f.setUnderline(font_.Style & fsUnderline);
    f.setStrikeOut(font_.Style & fsStrikeOut);
    int px = 12;
    if (font_.Height < 0) {
        px = font_.Height == INT32_MIN ? INT32_MAX : -font_.Height;
    } else if (font_.Height > 0) {
        // A cell height: find the character height whose ascent and descent add up to it.
        QFont probe = f;
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        px = cell > 0 ? Round(font_.Height * 1000.0 / cell) : font_.Height;
    }
    // Drawn, a character is no taller than the device can show; measured,
    // it keeps its own height (see unboundedMetrics).
    wantedPixels_ = std::clamp(px, 1, 32767);
    px = std::clamp(px, 1, std::clamp(Trunc(limit), 1, 32767));
    f.setPixelSize(px);
    if (font_.Width > 0) {
        const double natural = QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(Round(font_.Width * 100.0 / natural), 1, 4000));
    }
    if (st_.charExtra != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, st_.charExtra);
    qtFont_ = f;
    ++fontMade_;
    fontOf_ = font_;
    fontExtraOf_ = st_.charExtra;
    fontLimitOf_ = limit;
    fontValid_ = true;
    return qtFont_;
}

QFont TQtCanvas::QtFont()
{
    return font();
}

const QFontMetrics& TQtCanvas::metrics()
{
    const QFont& f = font();
    if (metricsFont_ != fontMade_) {
        metrics_.emplace(f, device_);
        metricsF_.emplace(f, device_);
        metricsFont_ = fontMade_;
        ascent_ = metrics_->ascent();
        descent_ = metrics_->descent();
        exactAscent_ = metricsF_->ascent();
    }
    return *metrics_;
}

const QFontMetrics* TQtCanvas::unboundedMetrics()
{
    const QFont& f = font();
    if (f.pixelSize() == wantedPixels_)
        return nullptr;
    if (unboundedFont_ != fontMade_ || !unboundedMetrics_) {
        QFont wanted = f;
        wanted.setPixelSize(wantedPixels_);
        unboundedMetrics_.emplace(wanted, device_);
        unboundedFont_ = fontMade_;
    }
    return &*unboundedMetrics_;
}

const QFontMetricsF& TQtCanvas::metricsF()
{
    metrics();
    return *metricsF_;
}

int TQtCanvas::textWidth(const QString& text)
{
    const QFontMetrics& fm = metrics();
    if (measuredFont_ == fontMade_ && sameText(measuredText_, text))
        return measuredWidth_;
    TTextWidthCache::TFont& known = widths();
    int width = known.Find(text);
    if (width < 0) {
        width = fm.horizontalAdvance(text);
        known.Insert(text, width);
    }
    rememberWidth(text, width);
    return width;
}

QString TQtCanvas::FontCacheKey()
{
    const int dpi = device_ ? device_->logicalDpiY() : 0;
    return font().key() + QString::fromLatin1(printer_ ? "/printer/" : "/image/") + QString::number(dpi);
}

TTextWidthCache::TFont& TQtCanvas::widths()
{
    TTextWidthCache& cache = TTextWidthCache::ForThread();
    if (!widths_ || widthsFont_ != fontMade_ || widthsCache_ != &cache || widthsGeneration_ != cache.Generation()) {
        widths_ = &cache.Font(FontCacheKey());
        widthsCache_ = &cache;
        widthsFont_ = fontMade_;
        widthsGeneration_ = cache.Generation();
    }
    return *widths_;
}

const QString& TQtCanvas::qtText(std::string_view text)
{
    if (!(std::string_view(textUtf8_) == text)) {
        textQt_ = toQString(text);
        textUtf8_.assign(text);
    }
    return textQt_;
}

void TQtCanvas::rememberWidth(const QString& text, int width)
{
    measuredWidth_ = width;
    measuredText_ = text;
    measuredFont_ = fontMade_;
}

bool TQtCanvas::plainLatinText(const QString& text)
{
    if (text.isEmpty() || text.back() == u' ' || text.back() == QChar(0xA0))
        return false;
    // (The text's caller has made the font's metrics.)
    const QFontMetrics& fm = *metrics_;
    if (latinFont_ != fontMade_) {
        std::fill(std::begin(latinInFont_), std::end(latinInFont_), uint8_t(0));
        latinFont_ = fontMade_;
    }
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Controls (C0, DEL, C1) are laid out differently by the two text paths.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return false;
        uint8_t& known = latinInFont_[u];
        if (known == 0)
            known = fm.inFont(ch) ? 1 : 2;
        if (known != 1)
            return false;
    }
    return true;
}

namespace {

// The endings' overhangs by font (its key and the device), kept per thread
// for the fonts used last.
std::shared_ptr<QHash<quint64, double>> overhangsOf(const QString& font)
{
    struct TEntry {
        QString Font;
        std::shared_ptr<QHash<quint64, double>> Overhangs;
    };
    constexpr size_t MaxFonts = 16;
    thread_local std::vector<TEntry> fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].Font == font) {
            // The most recent first.
            std::rotate(fonts.begin(), fonts.begin() + std::ptrdiff_t(i), fonts.begin() + std::ptrdiff_t(i) + 1);
            return fonts.front().Overhangs;
        }
    }
    if (fonts.size() == MaxFonts)
        fonts.pop_back();
    fonts.insert(fonts.begin(), TEntry{font, std::make_shared<QHash<quint64, double>>()});
    return fonts.front().Overhangs;
}

} // namespace

double TQtCanvas::lastGlyphOverhang(const QString& text)
{
    // The ending takes in the characters a ligature or a contextual form of
    // the last glyph may draw on; its key holds them and their count.
    const QStringView tail = QStringView(text).right(3);
    quint64 key = quint64(tail.size());
    for (const QChar ch : tail)
        key = key << 16 | ch.unicode();
    if (overhangFont_ != fontMade_ || !overhangs_) {
        overhangs_ = overhangsOf(FontCacheKey());
        overhangFont_ = fontMade_;
    }
    const auto known = overhangs_->constFind(key);
    if (known != overhangs_->constEnd())
        return *known;
    QTextLayout layout(tail.toString(), font(), device_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const double overhang = line.isValid() ? line.naturalTextWidth() - line.horizontalAdvance() : 0;
    // A bounded memory: the endings of one font are few in practice.
    if (overhangs_->size() >= 8192)
        overhangs_->clear();
    overhangs_->insert(key, overhang);
    return overhang;
}

TSize TQtCanvas::TextExtent(std::string_view text)
{
    if (const QFontMetrics* m = unboundedMetrics())
        return {m->horizontalAdvance(qtText(text)), m->ascent() + m->descent()};
    metrics();
    return {textWidth(qtText(text)), ascent_ + descent_};
}

TTextMetric TQtCanvas::TextMetrics()
{
    metrics();
    if (textMetricFont_ == fontMade_)
        return textMetric_;
    const QFontMetrics* unbounded = unboundedMetrics();
    const QFontMetrics& fm = unbounded ? *unbounded : *metrics_;
    TTextMetric& m = textMetric_;
    textMetricFont_ = fontMade_;
    m.Ascent = fm.ascent();
    m.Descent = fm.descent();
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = std::max(0, m.Height - wantedPixels_);
    m.ExternalLeading = std::max(0, fm.leading());
    m.AveCharWidth = fm.averageCharWidth();
    m.MaxCharWidth = fm.maxWidth();
    return m;
}

void TQtCanvas::textRun(double x, double y, const QString& text, const int32_t* dx, uint32_t options,
                        const TRect* rect, bool useAlign)
{
    // Whole-pixel metrics, as TextMetrics and TextExtent report them.
    const QFontMetrics& fm = metrics();
    const QFont& f = qtFont_;
    const QList<uint> chars = dx ? text.toUcs4() : QList<uint>();
    const uint32_t align = useAlign ? st_.textAlign : 0;
    const bool boxed = rect && (options & (ETO_CLIPPED | ETO_OPAQUE));
    // The width is needed before drawing to align the text, fill its
    // background or draw it in the box; otherwise a plain text is measured by
    // the drawing itself (see below).
    const bool widthFirst = dx || (align & TA_RIGHT) || st_.bkMode == OPAQUE || boxed
        || pathState_ == TPathState::Open;
    double width = 0;
    bool measured = widthFirst;
    if (dx) {
        for (qsizetype i = 0; i < chars.size(); ++i)
            width += dx[i];
    } else if (widthFirst) {
        width = textWidth(text);
    }
    if (align & TA_UPDATECP) {
        x = st_.pos.X;
        y = st_.pos.Y;
    }
    double ox = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -width / 2;
    else if (align & TA_RIGHT)
        ox = -width;
    double baseline = ascent_;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (align & TA_BOTTOM)
        baseline = -descent_;
    const double angle = -static_cast<double>(font_.Escapement) / 10.0;
    QTransform local;
    local.translate(x, y);
    local.rotate(angle);

    if (pathState_ == TPathState::Open) {
        QPainterPath tp;
        if (dx) {
            double at = ox;
            for (qsizetype i = 0; i < chars.size(); ++i) {
                const char32_t c = chars[i];
                tp.addText(QPointF(at, baseline), f, QString::fromUcs4(&c, 1));
                at += dx[i];
            }
        } else {
            tp.addText(QPointF(ox, baseline), f, text);
        }
        path_.AddPainterPath(local.map(tp));
    } else if (ensure()) {
        realizeBrushBackground();
        const QTransform base = qtTransform();
        const QTransform m = local * base;
        // Qt caches glyphs as bitmaps by their size under the transform's
        // area; a transform that stretches one way and squeezes the other
        // makes cached glyphs far wider than the cache expects, which Qt's
        // font engine cannot render. Glyphs larger than that along either
        // direction are filled as outlines instead.
        const double stretch = std::sqrt(m.m11() * m.m11() + m.m12() * m.m12() + m.m21() * m.m21() + m.m22() * m.m22());
        const bool outlined = !(stretch * f.pixelSize() <= 256);
        if (dx || boxed || outlined) {
            painter_.save();
            painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter_.setBackgroundMode(Qt::TransparentMode);
            painter_.setWorldTransform(base);
            if (rect && (options & ETO_CLIPPED)) {
                painter_.setClipRect(qtRect(*rect), Qt::IntersectClip);
            }
            if (rect && (options & ETO_OPAQUE))
                painter_.fillRect(qtRect(*rect), ToQColor(BkColor()));
            painter_.setWorldTransform(m);
            if (st_.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
                painter_.fillRect(QRectF(ox, baseline - fm.ascent(), width, fm.ascent() + fm.descent()),
                                  ToQColor(st_.bkColor));
            painter_.setFont(f);
            painter_.setPen(ToQColor(font_.Color));
            if (outlined) {
                QPainterPath outline;
                if (dx) {
                    double at = ox;
                    for (qsizetype i = 0; i < chars.size(); ++i) {
                        const char32_t c = chars[i];
                        outline.addText(QPointF(at, baseline), f, QString::fromUcs4(&c, 1));
                        at += dx[i];
                    }
                } else {
                    outline.addText(QPointF(ox, baseline), f, text);
                }
                painter_.fillPath(outline, ToQColor(font_.Color));
            } else if (dx) {
                double at = ox;
                for (qsizetype i = 0; i < chars.size(); ++i) {
                    const char32_t c = chars[i];
                    painter_.drawText(QPointF(at, baseline), QString::fromUcs4(&c, 1));
                    at += dx[i];
                }
            } else {
                painter_.drawText(QPointF(ox, baseline), text);
            }
            painter_.restore();
        } else {
            plainRun(x, y, ox, baseline, m, base, text, measured, width);
        }
    }
    if (align & TA_UPDATECP) {
        if (!measured)
            width = textWidth(text);
        const QPointF end = local.map(QPointF(width, 0));
        st_.pos = {Round(end.x()), Round(end.y())};
    }
}

void TQtCanvas::plainRun(double x, double y, double ox, double baseline, const QTransform& m, const QTransform& base,
                         const QString& text, bool& measured, double& width)
{
    // The painter's state is set as far as it differs, not saved and
    // restored around every text.
    setComposition(QPainter::CompositionMode_SourceOver);
    if (!bkApplied_ || bkModeOf_ != TRANSPARENT) {
        painter_.setBackgroundMode(Qt::TransparentMode);
        bkModeOf_ = TRANSPARENT;
        bkApplied_ = true;
    }
    if (painterFont_ != fontMade_) {
        painter_.setFont(qtFont_);
        painterFont_ = fontMade_;
    }
    if (!textPenSet_ || textPenColor_ != font_.Color) {
        painter_.setPen(ToQColor(font_.Color));
        textPenSet_ = true;
        textPenColor_ = font_.Color;
    }
    // The shape pen goes back on for the next shape.
    penValid_ = false;
    penNone_ = false;
    // A text on whole pixels under at most a whole-pixel shift is drawn
    // where it lands, under the transform the painter holds.
    const bool shifted = m.type() <= QTransform::TxTranslate && base.type() <= QTransform::TxTranslate
        && x == std::trunc(x) && y == std::trunc(y) && base.dx() == std::trunc(base.dx())
        && base.dy() == std::trunc(base.dy()) && painter_.worldTransform() == base;
    QPointF at(ox, baseline);
    if (shifted)
        at += QPointF(x, y);
    else
        painter_.setWorldTransform(m);
    if (st_.bkMode == OPAQUE) {
        painter_.fillRect(QRectF(at.x(), at.y() - ascent_, width, ascent_ + descent_),
                          ToQColor(st_.bkColor));
    }
    if (!measured) {
        // A text measured before in this font is drawn at its point.
        const int known = widths().Find(text);
        if (known >= 0) {
            width = known;
            rememberWidth(text, known);
            measured = true;
        }
    }
    if (!measured && st_.charExtra >= 0 && plainLatinText(text)) {
        // Drawn as a laid-out line, the text is shaped once, and its width
        // comes back with the box it took. The line's top is put where its
        // baseline (at the font's exact ascent) falls where a text drawn at a
        // point would have it.
        QRectF box(0, 0, -1, -1);
        const QRectF top(at.x(), at.y() - exactAscent_, 0, 0);
        painter_.drawText(top,
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip
                              | Qt::TextIncludeTrailingSpaces,
                          text, &box);
        if (box.width() >= 0) {
            // The line's width takes in the last glyph's overhang, the
            // advance does not; rounded as the font metrics round it: halves up.
            width = Trunc(std::floor(box.width() - lastGlyphOverhang(text) + 0.5));
            rememberWidth(text, int(width));
            widths().Insert(text, int(width));
            measured = true;
        }
    } else {
        painter_.drawText(at, text);
    }
    if (!shifted)
        painter_.setWorldTransform(base);
}

void TQtCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    textRun(x, y, qtText(text), nullptr, 0, nullptr, true);
}

void TQtCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, std::string_view text,
                           const int32_t* dx)
{
    textRun(x, y, qtText(text), dx, options, rect, true);
}

namespace {

// Removes the '&' prefix marks ("&&" stands for one '&').
QString stripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size())
            ++i;
        else if (s[i] == u'&')
            continue;
        out += s[i];
    }
    return out;
}

} // namespace

int TQtCanvas::DrawText(std::string_view text, TRect& rect, uint32_t flags)
{
    QString s = toQString(text);
    if (!(flags & DT_NOPREFIX))
        s = stripPrefix(s);
    const QFontMetrics& fm = metrics();
    if (flags & DT_EXPANDTABS)
        s.replace(u'\t', QString(8, u' '));
    s.remove(u'\r');
    QStringList paragraphs;
    if (flags & DT_SINGLELINE)
        paragraphs << QString(s).replace(u'\n', u' ');
    else
        paragraphs = s.split(u'\n');
    const double maxWidth = double(rect.Right) - rect.Left;
    QStringList lines;
    for (const QString& para : paragraphs) {
        if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE)) {
            lines << para;
            continue;
        }
        // Greedy breaking at spaces; a word wider than the box keeps its own line.
        const QStringList words = para.split(u' ');
        QString line;
        bool any = false;
        for (const QString& w : words) {
            const QString candidate = any ? line + u' ' + w : w;
            if (any && fm.horizontalAdvance(candidate) > maxWidth) {
                lines << line;
                line = w;
            } else {
                line = candidate;
            }
            any = true;
        }
        lines << line;
    }
    const int lineHeight = fm.ascent() + fm.descent();
    const int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, fm.horizontalAdvance(l));
    // Rectangles from files may sit at the ends of the integer range.
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (flags & DT_CALCRECT) {
        rect.Right = clamp32(int64_t(rect.Left) + widest);
        rect.Bottom = clamp32(int64_t(rect.Top) + total);
        return total;
    }
    int32_t y = rect.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = Round(rect.Top + (double(rect.Bottom) - rect.Top - lineHeight) / 2);
        else if (flags & DT_BOTTOM)
            y = Round(double(rect.Bottom) - lineHeight);
    }
    const uint32_t options = (flags & DT_NOCLIP) ? 0u : static_cast<uint32_t>(ETO_CLIPPED);
    for (const QString& l : lines) {
        const int w = fm.horizontalAdvance(l);
        int x = rect.Left;
        if (flags & DT_CENTER)
            x = Round(rect.Left + (double(rect.Right) - rect.Left - w) / 2);
        else if (flags & DT_RIGHT)
            x = Round(double(rect.Right) - w);
        textRun(x, y, l, nullptr, options, &rect, false);
        y = clamp32(int64_t(y) + lineHeight);
    }
    return total;
}

// ---- paths -------------------------------------------------------------------

void TQtCanvas::BeginPath()
{
    path_.Clear();
    pathState_ = TPathState::Open;
}

void TQtCanvas::EndPath()
{
    if (pathState_ == TPathState::Open)
        pathState_ = TPathState::Closed;
}

void TQtCanvas::AbortPath()
{
    path_.Clear();
    pathState_ = TPathState::None;
}

void TQtCanvas::CloseFigure()
{
    if (pathState_ == TPathState::Open)
        path_.CloseFigure();
}

void TQtCanvas::drawPathNow(bool stroke, bool fill)
{
    if (pathState_ != TPathState::Closed)
        return;
    TGdiPath p = path_;
    path_.Clear();
    pathState_ = TPathState::None;
    if (fill)
        p.CloseAll();
    drawGdiPath(p, stroke, fill);
}

void TQtCanvas::StrokePath()
{
    drawPathNow(true, false);
}

void TQtCanvas::FillPath()
{
    drawPathNow(false, true);
}

void TQtCanvas::StrokeAndFillPath()
{
    drawPathNow(true, true);
}

void TQtCanvas::FlattenPath()
{
    if (pathState_ == TPathState::Closed)
        path_.Flatten();
}

QPainterPath TQtCanvas::widenedOutline(const QPainterPath& p)
{
    QPen pen = buildPen();
    if (pen.style() == Qt::NoPen)
        pen = QPen(Qt::black, 1);
    if (pen.widthF() < 1)
        pen.setWidthF(1);
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(p).simplified();
}

void TQtCanvas::WidenPath()
{
    if (pathState_ != TPathState::Closed)
        return;
    const QPainterPath outline = widenedOutline(path_.ToPainterPath(st_.fillMode));
    path_.Clear();
    path_.AddPainterPath(outline);
    path_.CloseAll();
    path_.Flatten();
}

bool TQtCanvas::GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types)
{
    points.clear();
    types.clear();
    if (pathState_ != TPathState::Closed)
        return false;
    points.reserve(path_.Count());
    for (const QPointF& p : path_.Points())
        points.push_back({Round(p.x()), Round(p.y())});
    types = path_.Types();
    return true;
}

HRGN TQtCanvas::PathToRegion()
{
    if (pathState_ != TPathState::Closed)
        return 0;
    const HRGN region = RegionOfClosedPath(std::move(path_), qtTransform(), st_.fillMode);
    path_.Clear();
    pathState_ = TPathState::None;
    return region;
}

// ---- clipping ----------------------------------------------------------------

QRegion TQtCanvas::surfaceRegion() const
{
    const TSize s = Size();
    if (bandLimit_)
        return QRegion(bandLimit_->intersected(QRect(0, 0, s.cx, s.cy)));
    return QRegion(0, 0, s.cx, s.cy);
}

void TQtCanvas::LimitTo(const QRect& limit)
{
    bandLimit_ = limit;
    setClip(st_.clip);
}

int TQtCanvas::clipKind() const
{
    return st_.clip ? RegionKind(*st_.clip) : SIMPLEREGION;
}

void TQtCanvas::setClip(std::optional<QRegion> clip)
{
    if (bandLimit_)
        clip = clip ? clip->intersected(surfaceRegion()) : surfaceRegion();
    st_.clip = std::move(clip);
    applyClip();
}

int TQtCanvas::SelectClipRgn(HRGN region)
{
    if (region == 0) {
        setClip(std::nullopt);
        return SIMPLEREGION;
    }
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return RGN_ERROR;
    setClip(r->Region());
    return clipKind();
}

int TQtCanvas::ExtSelectClipRgn(HRGN region, TRegionCombine mode)
{
    if (mode == RGN_COPY)
        return SelectClipRgn(region);
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return RGN_ERROR;
    QRegion combined;
    if (!CombineClip(st_.clip ? *st_.clip : surfaceRegion(), r->Region(), mode, combined))
        return RGN_ERROR;
    setClip(std::move(combined));
    return clipKind();
}

int TQtCanvas::IntersectClip(const QRegion& region)
{
    QRegion combined;
    if (!CombineClip(st_.clip ? *st_.clip : surfaceRegion(), region, RGN_AND, combined))
        return RGN_ERROR;
    setClip(std::move(combined));
    return clipKind();
}

int TQtCanvas::IntersectClipRect(const TRect& rect)
{
    QRegion area;
    if (!rect.IsEmpty()) {
        const QTransform t = qtTransform();
        if (t.type() <= QTransform::TxScale) {
            const QRectF d = t.mapRect(qtRectF(rect));
            area = QRegion(EdgesToPixelRect(d));
        } else {
            // Turned: scan-converted within the device only (the clip never
            // reaches beyond it), whatever the size of the rectangle.
            const TSize size = Size();
            area = PolygonRegion(t.map(QPolygonF(qtRectF(rect))), Qt::OddEvenFill,
                                 RegionWindow(QRect(0, 0, size.cx, size.cy)));
        }
    }
    const QRegion current = st_.clip ? *st_.clip : surfaceRegion();
    setClip(current.intersected(area));
    return clipKind();
}

int TQtCanvas::GetClipRgn(HRGN dest)
{
    return CopyClipTo(st_.clip, dest);
}

int TQtCanvas::GetClipBox(TRect& box)
{
    if (!LogicalClipBox(st_.clip ? *st_.clip : surfaceRegion(), qtTransform(), box))
        return NULLREGION;
    return clipKind();
}

// ---- saved states and transforms ----------------------------------------------

int TQtCanvas::SaveDC()
{
    saved_.push_back({st_, pen_, brush_, font_, geometricPens_, bkBrush_, bkBrushKnown_});
    return static_cast<int>(saved_.size());
}

bool TQtCanvas::RestoreDC(int saved)
{
    std::optional<TSaved> s = TakeSavedState(saved_, saved);
    if (!s)
        return false;
    st_ = std::move(s->state);
    pen_ = s->pen;
    brush_ = std::move(s->brush);
    font_ = std::move(s->font);
    geometricPens_ = s->geometric;
    bkBrush_ = std::move(s->bkBrush);
    bkBrushKnown_ = s->bkBrushKnown;
    applyClip();
    applyTransform();
    return true;
}

void TQtCanvas::SetWorldTransform(const XFORM& xf)
{
    st_.xform = xf;
    applyTransform();
}

void TQtCanvas::ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode)
{
    if (ModifyXform(st_.xform, xf, mode))
        applyTransform();
}

// ---- bitmaps -------------------------------------------------------------------

namespace {

// Whether an upright transform turns an axis over.
bool flipsAnAxis(const QTransform& m)
{
    return m.type() <= QTransform::TxScale && (m.m11() < 0 || m.m22() < 0);
}

} // namespace

void TQtCanvas::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx, int32_t sy,
                           int32_t sw, int32_t sh, uint32_t rop)
{
    StretchImage(x, y, w, h, src.Image(), sx, sy, sw, sh, rop);
}

void TQtCanvas::StretchImage(int32_t x, int32_t y, int32_t w, int32_t h, const QImage& src, int32_t sx,
                             int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    TBlitGeometry g;
    if (!BlitGeometry(x, y, w, h, sx, sy, sw, sh, g) || !ensure())
        return;
    switch (rop) {
    case DSTINVERT:
        setComposition(QPainter::RasterOp_NotDestination);
        painter_.fillRect(g.dest, Qt::black);
        return;
    case BLACKNESS:
        setComposition(QPainter::CompositionMode_SourceOver);
        painter_.fillRect(g.dest, Qt::black);
        return;
    case WHITENESS:
        setComposition(QPainter::CompositionMode_SourceOver);
        painter_.fillRect(g.dest, Qt::white);
        return;
    case PATCOPY:
    case PATINVERT:
        realizeBrushBackground();
        setComposition(rop == PATCOPY ? QPainter::CompositionMode_SourceOver
                                      : QPainter::RasterOp_SourceXorDestination);
        painter_.fillRect(g.dest, buildBrush());
        return;
    default:
        break;
    }
    if (src.isNull())
        return;
    // The part of the source inside the image (only what can reach the
    // device where it is copied to be turned over).
    QRect inside = g.source.intersected(src.rect());
    if (flipsAnAxis(qtTransform()))
        inside = seenSource(g, inside);
    if (inside.isEmpty())
        return;
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (rop) {
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
    default: break;
    }
    setComposition(mode);
    drawPicture(TargetOf(g, inside), src, inside, g.mirrorX, g.mirrorY);
}

QRect TQtCanvas::seenSource(const TBlitGeometry& g, const QRect& inside) const
{
    const TSize size = Size();
    if (inside.isEmpty() || size.cx <= 0 || size.cy <= 0)
        return inside;
    QRectF seen(0, 0, size.cx, size.cy);
    if (st_.clip)
        seen = seen.intersected(st_.clip->boundingRect());
    return SeenSource(g, seen, qtTransform()).intersected(inside);
}

// Qt's scaled drawing of a picture under a transform that turns an axis
// over misreads its source, far outside the picture, where the clip cuts
// the picture less than a pixel from its edge: it crashes. Under such a
// transform the picture is turned over in a copy of the part instead and
// drawn upright, with no transform, over the target's place on the device.
void TQtCanvas::drawPicture(const QRectF& target, const QImage& picture, const QRect& part, bool mirrorX,
                            bool mirrorY)
{
    QTransform m = qtTransform();
    QRectF place = target;
    if (flipsAnAxis(m)) {
        place = m.mapRect(target);
        mirrorX = mirrorX != (m.m11() < 0);
        mirrorY = mirrorY != (m.m22() < 0);
        m = QTransform();
    }
    painter_.setWorldTransform(m);
    if (mirrorX || mirrorY)
        painter_.drawImage(place, picture.copy(part).mirrored(mirrorX, mirrorY));
    else
        painter_.drawImage(place, picture, QRectF(part));
    painter_.setWorldTransform(qtTransform());
}

void TQtCanvas::TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                               int32_t sy, int32_t sw, int32_t sh, TColor transparent)
{
    TBlitGeometry g;
    if (src.Empty() || !BlitGeometry(x, y, w, h, sx, sy, sw, sh, g) || !ensure())
        return;
    // The pixels are keyed one by one: only those of the part of the source
    // that can reach the device (a picture stretched far past it).
    const QRect inside = seenSource(g, g.source.intersected(src.Image().rect()));
    if (inside.isEmpty())
        return;
    QImage piece = src.Image().copy(inside).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    for (int row = 0; row < piece.height(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(piece.scanLine(row));
        for (int col = 0; col < piece.width(); ++col)
            if ((line[col] & 0xFFFFFF) == key)
                line[col] = 0;
    }
    setComposition(QPainter::CompositionMode_SourceOver);
    drawPicture(TargetOf(g, inside), piece, piece.rect(), g.mirrorX, g.mirrorY);
}

} // namespace orvane
