/*
 * Turns the drag of a corner handle into new layer corners and renders the layer's bitmap to fit
 * them. TransformHandles gives the start positions, DragHandles moves them with the mouse, around
 * RotationCentre for a rotation, and ApplyTransform takes both sets and changes the layer. Corners
 * run top left, top right, bottom right, bottom left throughout. Each render starts from Master,
 * not from the previous Bitmap, so repeated transforms do not add up their sampling losses.
 */
#include "plugins/tintory/Transforms.h"

#include "platform/Round.h"

#include <QGuiApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::paint {

namespace {

double distance(QPoint a, QPoint b)
{
    return std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
}

// Corners mark outer edges, while a QRect built from two points includes its last pixel, hence the
// - 1. Corners x 10 and 110 give a width of 100; corners all in one column give 0, which checkSize
// refuses.
QRect cornerBox(const std::array<QPoint, 4>& c)
{
    int l = c[0].x(), t = c[0].y(), r = l, b = t;
    for (const QPoint& p : c) {
        l = std::min(l, p.x()), t = std::min(t, p.y());
        r = std::max(r, p.x()), b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void checkSize(int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0)
        throw EPaintRefused("The layer would have no width or height");
    // The sides are tested before the product, and in 64 bits, so that the multiplication is not
    // reached with huge values.
    if (w > MaxLayerSide || h > MaxLayerSide || w * h > MaxLayerPixels)
        throw EPaintRefused("The transformed layer would be too large");
}

QImage stretched(const QImage& source, int64_t w, int64_t h)
{
    checkSize(w, h);
    // Fast scaling copies pixels and blends none, so the transparent colour stays exact. The size
    // is checked before it is narrowed to int.
    return source.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Shows the busy cursor while a long render runs (when there is a GUI).
class TBusyCursor {
public:
    TBusyCursor()
    {
        // An override cursor needs a QGuiApplication. on_ remembers whether one was set, so the
        // destructor restores just its own, also when a render throws.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            on_ = true;
        }
    }
    ~TBusyCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool on_ = false;
};

} // namespace

// The result runs from 0 up to, but not including, 2 pi. As y grows downwards, angles grow
// clockwise on screen: from (0,0) to (1,-1) is 7 pi / 4. Equal points give 0.
double PointAngle(QPoint a, QPoint b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    if (dx == 0 && dy == 0)
        return 0;
    if (dx == 0)
        return dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    if (dy == 0)
        return dx < 0 ? std::numbers::pi : 0;
    const double h = std::atan(std::abs(dy) / std::abs(dx));
    if (dx > 0 && dy > 0)
        return h;
    if (dx < 0 && dy > 0)
        return std::numbers::pi - h;
    if (dx < 0 && dy < 0)
        return std::numbers::pi + h;
    return 2 * std::numbers::pi - h;
}

// Walks the target and looks up the source pixel for each position, so no holes appear. A positive
// angle turns the picture counter-clockwise on screen. A quarter turn of 40 x 20 gives 20 x 40.
QImage RotateBitmap(const QImage& source, double angle)
{
    const QImage src = ToPaintImage(source);
    const int w = src.width();
    const int h = src.height();
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const int64_t tw = std::abs(int64_t(Round(h * s))) + std::abs(int64_t(Round(w * c)));
    const int64_t th = std::abs(int64_t(Round(w * s))) + std::abs(int64_t(Round(h * c)));
    checkSize(tw, th);
    QImage target(int(tw), int(th), QImage::Format_BGR888);
    const uint8_t* bg = src.constScanLine(0);
    const int dx0 = int((tw - w) / 2) + w / 2;
    const int dy0 = int((th - h) / 2) + h / 2;
    for (int y = 0; y < th; ++y) {
        uint8_t* t = target.scanLine(y);
        // Positions are doubled plus one, so that they stand for pixel centres in whole numbers.
        // At angle 0 and width 4, target x 1 gives ex -1, then (-1 - 1) / 2 = -1, and so source x
        // 1.
        const double ey = 2.0 * (y - dy0) + 1;
        for (int x = 0; x < tw; ++x, t += 3) {
            const double ex = 2.0 * (x - dx0) + 1;
            const int sx = w / 2 + (Round(ex * c - ey * s) - 1) / 2;
            const int sy = h / 2 + (Round(ex * s + ey * c) - 1) / 2;
            const uint8_t* p = sx >= 0 && sy >= 0 && sx < w && sy < h ? src.constScanLine(sy) + 3 * sx : bg;
            t[0] = p[0], t[1] = p[1], t[2] = p[2];
        }
    }
    return target;
}

QImage WarpBitmap(const std::array<QPoint, 4>& corners, const QImage& source)
{
    const QImage src = ToPaintImage(source);
    const auto& [tl, tr, br, bl] = corners;
    if (tl.x() == bl.x() && tr.x() == br.x() && tl.y() == tr.y() && bl.y() == br.y())
        return src.copy();
    TBusyCursor busy;
    const QRect box = cornerBox(corners);
    checkSize(box.width(), box.height());
    const int tw = box.width();
    const int th = box.height();
    QImage target(tw, th, QImage::Format_BGR888);
    // The bottom-left colour is the one a Transparent layer treats as see-through, so uncovered
    // target pixels vanish there.
    const uint8_t* bgp = src.constScanLine(src.height() - 1);
    const uint8_t bg[3] = {bgp[0], bgp[1], bgp[2]};
    // One source position per target pixel, -1 for none.
    std::vector<int32_t> from(size_t(tw) * th, -1);
    const int w = src.width();
    const int h = src.height();
    for (int i = 0; i < h; ++i) {
        // Source rows are spread evenly between the top and bottom edges, and columns between the
        // two side points found for the row. A source one pixel high or wide stays at the start
        // instead of dividing by zero.
        const double t = h > 1 ? double(i) / (h - 1) : 0.0;
        const double lx = tl.x() + t * (bl.x() - tl.x()), ly = tl.y() + t * (bl.y() - tl.y());
        const double rx = tr.x() + t * (br.x() - tr.x()), ry = tr.y() + t * (br.y() - tr.y());
        for (int j = 0; j < w; ++j) {
            const double u = w > 1 ? double(j) / (w - 1) : 0.0;
            // The last column lands on the outer edge, x 100 in a box 100 wide, and the clamp
            // brings it back to 99.
            const int x = std::clamp(Round(lx + u * (rx - lx)) - box.left(), 0, tw - 1);
            const int y = std::clamp(Round(ly + u * (ry - ly)) - box.top(), 0, th - 1);
            // Row and column are packed into one number, taken apart again below with / w and % w.
            // Where several source pixels meet, the last one wins.
            from[size_t(y) * tw + x] = i * w + j;
        }
    }
    static constexpr int nx[8] = {0, -1, -1, 0, 1, 1, 1, -1};
    static constexpr int ny[8] = {-1, 0, -1, 1, 0, 1, -1, 1};
    for (int y = 0; y < th; ++y) {
        uint8_t* t = target.scanLine(y);
        for (int x = 0; x < tw; ++x, t += 3) {
            int32_t pos = from[size_t(y) * tw + x];
            // A gap takes the first neighbour that has a source, trying above and left first.
            // Found values are not written back to from, so filled gaps do not spread.
            for (int k = 0; pos < 0 && k < 8; ++k) {
                const int ax = x + nx[k], ay = y + ny[k];
                if (ax >= 0 && ay >= 0 && ax < tw && ay < th)
                    pos = from[size_t(ay) * tw + ax];
            }
            const uint8_t* p = pos >= 0 ? src.constScanLine(pos / w) + 3 * (pos % w) : bg;
            t[0] = p[0], t[1] = p[1], t[2] = p[2];
        }
    }
    return target;
}

std::array<QPoint, 4> TransformHandles(const TPaintLayer& layer, int mode)
{
    if (mode != tmScale)
        return layer.Corners;
    const QRect b = cornerBox(layer.Corners);
    // Undoes the - 1 of cornerBox, so that the handles are outer edges again like the corners.
    const int r = b.right() + 1, bo = b.bottom() + 1;
    return {b.topLeft(), QPoint(r, b.top()), QPoint(r, bo), QPoint(b.left(), bo)};
}

QPoint RotationCentre(const std::array<QPoint, 4>& h)
{
    const double tx = (h[0].x() + h[1].x()) / 2.0, ty = (h[0].y() + h[1].y()) / 2.0;
    const double bx = (h[3].x() + h[2].x()) / 2.0, by = (h[3].y() + h[2].y()) / 2.0;
    return QPoint(Round((tx + bx) / 2), Round((ty + by) / 2));
}

// Works from the start handles each time, not from the last result, so rounding does not build up
// during a drag. The caller must keep start, centre and press fixed until the release.
std::array<QPoint, 4> DragHandles(int mode, int handle, const std::array<QPoint, 4>& start, QPoint centre,
                                  QPoint press, QPoint current)
{
    std::array<QPoint, 4> h = start;
    if (handle < 0 || handle > 3)
        return h;
    if (mode == tmRotate) {
        // Only the change since the press counts, so the layer does not jump when it is grabbed.
        // From right of the centre to below it is a quarter turn clockwise.
        const double a = PointAngle(centre, current) - PointAngle(centre, press);
        const double c = std::cos(a), s = std::sin(a);
        for (QPoint& p : h) {
            const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
            p = QPoint(centre.x() + Round(dx * c - dy * s), centre.y() + Round(dx * s + dy * c));
        }
    } else if (mode == tmScale) {
        h[size_t(handle)] = current;
        // The two neighbours follow on one axis each, which keeps the handles a rectangle; the
        // opposite corner stays put.
        switch (handle) {
        case 0: h[1].setY(current.y()), h[3].setX(current.x()); break;
        case 1: h[0].setY(current.y()), h[2].setX(current.x()); break;
        case 2: h[3].setY(current.y()), h[1].setX(current.x()); break;
        case 3: h[2].setY(current.y()), h[0].setX(current.x()); break;
        }
    } else if (mode == tmSkew) {
        h[size_t(handle)] = current;
    }
    return h;
}

void ApplyTransform(TPaintLayer& layer, int mode, int handle, const std::array<QPoint, 4>& start,
                    const std::array<QPoint, 4>& current)
{
    const double oldW = distance(start[0], start[1]);
    const double oldH = distance(start[1], start[2]);
    const double newW = distance(current[0], current[1]);
    const double newH = distance(current[1], current[2]);
    if (oldW == 0 || oldH == 0 || newW == 0 || newH == 0)
        throw EPaintRefused("The layer would have no width or height");
    // All work is done on a copy, moved into the layer at the very end, so a refused transform
    // leaves the layer as it was.
    TPaintLayer next = layer;
    if (mode == tmScale) {
        // Both factors come from lengths and are positive, so dragging past the opposite corner
        // does not mirror the layer.
        double fx = newW / oldW, fy = newH / oldH;
        if (layer.Rotated)
            fx = fy = std::min(fx, fy);
        // The corner opposite the handle stays fixed. With it at x 10 and a factor of 1.5, a
        // corner at 110 moves to 160.
        const QPoint anchor = layer.Corners[size_t((handle + 2) % 4)];
        for (QPoint& p : next.Corners) {
            if (fx != 1)
                p.setX(Round(anchor.x() - fx * (anchor.x() - p.x())));
            if (fy != 1)
                p.setY(Round(anchor.y() - fy * (anchor.y() - p.y())));
        }
        next.Scaled = true;
    } else {
        next.Corners = current;
    }
    const QRect box = cornerBox(next.Corners);
    checkSize(box.width(), box.height());
    // Skew comes first because corners that no longer form a rectangle can only be rendered by the
    // warp; a skewed layer therefore stays with it in later transforms.
    if (layer.Skewed || mode == tmSkew) {
        next.Bitmap = WarpBitmap(next.Corners, layer.Master);
        next.Skewed = true;
    } else if (layer.Rotated || mode == tmRotate) {
        // Negated because PointAngle counts clockwise and RotateBitmap turns the other way.
        const double angle = -PointAngle(next.Corners[0], next.Corners[1]);
        if (next.Scaled) {
            const double top = distance(next.Corners[0], next.Corners[1]);
            const double right = distance(next.Corners[1], next.Corners[2]);
            if (right == 0)
                throw EPaintRefused("The layer would have no width or height");
            const int64_t mh = layer.Master.height();
            // Master is first given the proportions of the layer's sides, because scaling after
            // the rotation would distort it. A 100 x 50 master with sides 300 and 100 becomes 150
            // x 50; the rotated result is then stretched to the box.
            const QImage fitted = stretched(layer.Master, Round64(mh * top / right), mh);
            next.Bitmap = stretched(RotateBitmap(fitted, angle), box.width(), box.height());
        } else {
            next.Bitmap = RotateBitmap(layer.Master, angle);
        }
        next.Rotated = true;
    } else {
        next.Scaled = true;
        next.Bitmap = stretched(layer.Master, std::abs(int64_t(next.Corners[1].x()) - next.Corners[0].x()),
                                std::abs(int64_t(next.Corners[2].y()) - next.Corners[0].y()));
    }
    layer = std::move(next);
}

} // namespace orvane::paint
