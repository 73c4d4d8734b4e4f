/*
 * Holds the arithmetic of the view and the drawing of the tools, without any widget. Tool
 * functions receive canvas points and shift them by the layer's Left and Top, or through
 * LocalPoint, before touching its Bitmap. Strokes go through QPainter, which clips them to the
 * bitmap, while fill and picker work on the raw bytes, stored as blue, green, red. None of them
 * calls Commit on the layer.
 */
#include "plugins/tintory/Tools.h"

#include "platform/Round.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace orvane::paint {

int ToolCursor(int tool)
{
    switch (tool) {
    case ptMove: return crMove;
    case ptSelectRect:
    case ptSelectEllipse:
    // The three selection tools share number 43, which is also crSelNew, so without a key a new
    // shape replaces the selection.
    case ptSelectFreehand: return crCrossNew;
    case ptBrush: return crBrush;
    case ptPen: return crPen;
    case ptFill: return crBucket;
    case ptPicker: return crDropper;
    case ptPan: return crPan;
    case ptZoom: return crZoomIn;
    default: return crMove;
    }
}

int ZoomStep(int zoom, bool ctrl)
{
    const int next = ctrl ? zoom - 30 : zoom + 10;
    // From 30, a step down would reach 0, which ScreenToCanvas would divide by; the result is 10
    // instead.
    return next <= 0 ? 10 : next;
}

// With Zoom 200 and OffsetX 10, screen x 50 is canvas x 20, and CanvasToScreen gives 50 again.
// Below 100 the way back is not exact: at Zoom 10 without offset, canvas 12 shows at 1, which maps
// to 10.
QPoint TViewMapping::ScreenToCanvas(QPoint s) const
{
    const double f = Zoom / 100.0;
    return QPoint(Round((s.x() - OffsetX) / f), Round((s.y() - OffsetY) / f));
}

QPoint TViewMapping::CanvasToScreen(QPoint c) const
{
    return QPoint(Round(c.x() * Zoom / 100.0) + OffsetX, Round(c.y() * Zoom / 100.0) + OffsetY);
}

TBrushShape BrushOfCell(int column, int row)
{
    TBrushShape b;
    // Rows 0 and 2 hold sizes 3 to 10, rows 1 and 3 sizes 11 to 18; the lower two rows are round.
    b.Size = column + (row == 1 || row == 3 ? 11 : 3);
    b.Round = row >= 2;
    return b;
}

namespace {

QPainter& solid(QPainter& p, QColor color, int width)
{
    // Antialiasing would leave blended edge pixels, which FloodFill and the transparent colour,
    // both compared exactly, would not match.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    return p;
}

} // namespace

void BrushStroke(TPaintLayer& layer, const std::vector<QPoint>& points, TBrushShape brush, QColor color)
{
    QPainter p(&layer.Bitmap);
    solid(p, color, 1);
    const QPoint origin(layer.Left(), layer.Top());
    const int s = brush.Size;
    auto stamp = [&](QPoint c) {
        const QPoint l = c - origin - QPoint(s / 2, s / 2);
        // The one-pixel pen adds the missing pixel: size 3 covers one pixel on each side of the
        // centre.
        const QRect r(l, QSize(s - 1, s - 1));
        if (brush.Round)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    };
    // A fast stroke leaves its points far apart: the brush is stamped at
    // every pixel step of the segment between two points, so that the
    // stroke is one line, not a row of dots.
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint c = points[i];
        if (i > 0) {
            const QPoint from = points[i - 1];
            // The longer axis sets the number of steps: from (0,0) to (6,3) there are 6, and step
            // 2 stamps (2,1). A repeated point gives 0 steps, so the loop with its division is
            // skipped.
            const int steps = std::max(std::abs(c.x() - from.x()), std::abs(c.y() - from.y()));
            for (int k = 1; k < steps; ++k)
                stamp(QPoint(from.x() + Round(double(c.x() - from.x()) * k / steps),
                             from.y() + Round(double(c.y() - from.y()) * k / steps)));
        }
        stamp(c);
    }
}

void PenStroke(TPaintLayer& layer, const std::vector<QPoint>& points, int width, QColor color)
{
    if (points.empty())
        return;
    QPainter p(&layer.Bitmap);
    solid(p, color, std::clamp(width, 1, 8));
    const QPoint origin(layer.Left(), layer.Top());
    QPolygon poly;
    for (const QPoint& c : points)
        poly << c - origin;
    // A polyline needs two points to draw anything, so a single click is drawn as a dot.
    if (poly.size() == 1)
        p.drawPoint(poly[0]);
    else
        p.drawPolyline(poly);
}

bool FloodFill(TPaintLayer& layer, QPoint canvas, QColor color)
{
    QPoint at;
    if (!layer.LocalPoint(canvas, at))
        return false;
    QImage& img = layer.Bitmap;
    const int w = img.width();
    const int h = img.height();
    const uint32_t from = PixelKey(img.constScanLine(at.y()) + 3 * at.x());
    const uint8_t to[3] = {uint8_t(color.blue()), uint8_t(color.green()), uint8_t(color.red())};
    // Filled pixels would still match the old colour here, and the loop below would never run out
    // of seeds.
    if (from == PixelKey(to))
        return true;
    // Scan-line fill: a stack of seeds, each filled as a horizontal run.
    std::vector<QPoint> seeds{at};
    while (!seeds.empty()) {
        const QPoint s = seeds.back();
        seeds.pop_back();
        uint8_t* row = img.scanLine(s.y());
        // Two seeds can belong to one run; the first fills it and the second is dropped here.
        if (PixelKey(row + 3 * s.x()) != from)
            continue;
        int l = s.x(), r = s.x();
        while (l > 0 && PixelKey(row + 3 * (l - 1)) == from)
            --l;
        while (r < w - 1 && PixelKey(row + 3 * (r + 1)) == from)
            ++r;
        for (int x = l; x <= r; ++x)
            row[3 * x] = to[0], row[3 * x + 1] = to[1], row[3 * x + 2] = to[2];
        for (int ny : {s.y() - 1, s.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const uint8_t* other = img.constScanLine(ny);
            bool inRun = false;
            for (int x = l; x <= r; ++x) {
                const bool match = PixelKey(other + 3 * x) == from;
                // One seed per matching stretch is enough, since its run is widened when it is
                // popped. Under a run from 2 to 6 with matches at 2, 3 and 5, the seeds are 2 and
                // 5.
                if (match && !inRun)
                    seeds.emplace_back(x, ny);
                inRun = match;
            }
        }
    }
    return true;
}

bool PickColor(const TPaintLayer& layer, QPoint canvas, QColor& color)
{
    QPoint at;
    if (!layer.LocalPoint(canvas, at))
        return false;
    const uint8_t* p = layer.Bitmap.constScanLine(at.y()) + 3 * at.x();
    color = QColor(p[2], p[1], p[0]);
    return true;
}

} // namespace orvane::paint
