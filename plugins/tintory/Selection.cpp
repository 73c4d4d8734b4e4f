/*
 * Builds a region from the list of selection shapes and applies it to a layer's pixels. Shapes are
 * kept as canvas points, and Region folds them in order into one QRegion each time it is called.
 * The pixel functions take that region, bring it into the layer's own coordinates through
 * LayerRegion and then work on its rectangles row by row, three bytes per pixel. SelectLayerBounds
 * goes the other way and makes shapes from a layer.
 */
#include "plugins/tintory/Selection.h"

#include "platform/QtRegion.h"

#include <QPolygonF>

#include <algorithm>

namespace orvane::paint {

namespace {

// The first two points are opposite corners in either order, so a shape dragged up or to the left
// gives the same rectangle. Fewer than two points give an empty one.
QRectF spanned(const std::vector<QPoint>& p)
{
    if (p.size() < 2)
        return {};
    return QRectF(QPointF(std::min(p[0].x(), p[1].x()), std::min(p[0].y(), p[1].y())),
                  QPointF(std::max(p[0].x(), p[1].x()), std::max(p[0].y(), p[1].y())));
}

QRegion shapeRegion(const TSelObject& o)
{
    switch (o.Kind) {
    case skRectangle: {
        // Points (2,3) and (5,7) select columns 2 to 4 and rows 3 to 6.
        const QRectF r = spanned(o.Points); // right and bottom edges left out
        return r.isEmpty() ? QRegion() : QRegion(r.toRect());
    }
    case skEllipse: {
        const QRectF r = spanned(o.Points);
        return r.isEmpty() ? QRegion() : EllipseRegion(r);
    }
    case skPolygon: {
        QPolygonF poly;
        for (const QPoint& p : o.Points)
            poly << QPointF(p);
        // With the odd-even rule, an area that a freehand outline encloses twice is left out.
        return poly.size() < 3 ? QRegion() : PolygonRegion(poly, Qt::OddEvenFill);
    }
    default: return {};
    }
}

} // namespace

// The Mode the object arrives with is overwritten; the cursor alone decides it.
void TSelection::Add(TSelObject object, int cursor)
{
    if (cursor == crSelAdd) {
        object.Mode = smUnion;
    } else if (cursor == crSelSubtract) {
        object.Mode = smDifference;
    } else {
        objects_.clear();
        object.Mode = smFirst;
    }
    objects_.push_back(std::move(object));
}

void TSelection::Offset(int dx, int dy)
{
    for (TSelObject& o : objects_)
        for (QPoint& p : o.Points)
            p += QPoint(dx, dy);
}

QRegion TSelection::Region() const
{
    QRegion region;
    bool first = true;
    for (const TSelObject& o : objects_) {
        const QRegion r = shapeRegion(o);
        // The first shape is the starting region whatever its Mode, so a list that begins with a
        // smUnion shape, as SelectLayerBounds makes, works too.
        if (first)
            region = r;
        else if (o.Mode == smDifference)
            region -= r;
        else if (o.Mode == smUnion)
            region += r;
        else
            region = r;
        first = false;
    }
    return region;
}

// With the layer at (10,5), canvas pixel (12,8) becomes (2,3). The cut to the bitmap is what keeps
// the scan-line access of the callers within range.
QRegion LayerRegion(const QRegion& canvasRegion, const TPaintLayer& layer)
{
    return canvasRegion.translated(-layer.Left(), -layer.Top()) & QRect(QPoint(0, 0), layer.Bitmap.size());
}

QImage SelectedBitmap(const TPaintLayer& layer, const QRegion& canvasRegion)
{
    const QRegion local = LayerRegion(canvasRegion, layer);
    const QRect box = local.boundingRect();
    if (box.isEmpty())
        return {};
    QImage out = NewPaintImage(box.width(), box.height());
    for (const QRect& r : local) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(layer.Bitmap.constScanLine(y) + 3 * r.left(), size_t(3) * r.width(),
                        out.scanLine(y - box.top()) + 3 * (r.left() - box.left()));
    }
    return out;
}

bool DeleteSelection(TPaintLayer& layer, const QRegion& canvasRegion)
{
    const QRegion local = LayerRegion(canvasRegion, layer);
    if (local.isEmpty())
        return false;
    const uint8_t* bl = layer.Bitmap.constScanLine(layer.Bitmap.height() - 1);
    // The colour is copied out because scanLine below may detach the image and leave bl pointing
    // at the old data.
    const uint8_t c[3] = {bl[0], bl[1], bl[2]};
    for (const QRect& r : local)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* p = layer.Bitmap.scanLine(y) + 3 * r.left();
            for (int i = 0; i < r.width(); ++i, p += 3)
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    layer.Commit();
    // The filled pixels have the bottom-left colour, which counts as transparent once this flag is
    // set.
    layer.Transparent = true;
    return true;
}

void SelectLayerBounds(TSelection& selection, const TPaintLayer& layer)
{
    selection.Clear();
    const int left = layer.Left();
    const int top = layer.Top();
    if (!layer.Transparent) {
        TSelObject o;
        o.Kind = skPolygon;
        o.Points.assign(layer.Corners.begin(), layer.Corners.end());
        selection.Add(std::move(o), crSelNew);
        return;
    }
    const QImage& bmp = layer.Bitmap;
    const uint32_t key = BottomLeftKey(bmp);
    for (int y = 0; y < bmp.height(); ++y) {
        const uint8_t* row = bmp.constScanLine(y);
        int x = 0;
        while (x < bmp.width()) {
            while (x < bmp.width() && PixelKey(row + 3 * x) == key)
                ++x;
            if (x >= bmp.width())
                break;
            const int start = x;
            while (x < bmp.width() && PixelKey(row + 3 * x) != key)
                ++x;
            TSelObject o;
            o.Kind = skRectangle;
            // The second point is exclusive. With the layer at (10,5), pixels 3 to 6 of row 2 give
            // (13,7) and (17,8), a strip 4 wide and 1 high. crSelAdd keeps the earlier runs, which
            // crSelNew would clear.
            o.Points = {QPoint(start + left, y + top), QPoint(x + left, y + top + 1)};
            selection.Add(std::move(o), crSelAdd);
        }
    }
}

} // namespace orvane::paint
