// The mixed frame and the metafile picture of the side-by-side benchmarks
// (declared in BenchScenes.h).

#include "tests/support/BenchScenes.h"

#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <random>

namespace orvane::scenes {

// ---- a mixed frame ---------------------------------------------------------------

namespace {

constexpr int FrameWidth = 2000;
constexpr int FrameHeight = 1500;
constexpr double FrameScale = 4.0; // pixels per millimetre
constexpr double FrameLabelHeight = 3.0;
constexpr int WidePen = 3;

// ikKinds counts the kinds and is the divisor that deals them out in turn. Labels are handled by
// the default branch of each switch, so a kind added without its own case in the constructor and
// both draw methods would be treated as a label.
enum TItemKind { ikThinLine, ikWideLine, ikDashedLine, ikPolyline, ikPolygon, ikLabel, ikKinds };

// World millimetres of a device pixel (exact: a quarter of a whole number).
TDoublePoint worldOf(QPoint p)
{
    // Device y grows downwards and world y upwards, hence the subtraction from the height: pixel
    // (100, 1400) becomes (25, 25) millimetres.
    return DoublePoint(p.x() / FrameScale, (FrameHeight - p.y()) / FrameScale);
}

QPoint step(std::mt19937& rng, int reach)
{
    std::uniform_int_distribution<int> d(-reach, reach);
    // Taking dx in its own statement fixes the order of the two draws. As two arguments of one
    // call they could be evaluated either way round, which would swap the x and y of the step.
    const int dx = d(rng);
    return QPoint(dx, d(rng));
}

TFont frameLabelFont()
{
    TFont font;
    font.Name = "DejaVu Sans";
    font.Color = 0x202020;
    return font;
}

QColor qtColor(TColor c)
{
    return ToQColor(c);
}

// The pixels of a thin line from A up to, not including, B, by the device's
// rule (the engine's): one per step along the major axis, the minor
// coordinate rounded halves away from A. Qt's cosmetic lines choose their
// pixels otherwise, so the raw side lays these with drawPoints.
void thinLinePixels(QPoint a, QPoint b, std::vector<QPoint>& out)
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int n = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        // Integer form of i * minor / n rounded to the nearest, halves up; the signs are applied
        // afterwards, so halves move away from A. From (0, 0) to (4, 2), n is 4 and minor 2, and m
        // runs 0, 1, 1, 2, giving (0, 0), (1, 1), (2, 1), (3, 2). Equal points give n = 0, and the
        // loop never reaches the division.
        const int m = (2 * i * minor + n) / (2 * n);
        out.push_back(xMajor ? QPoint(a.x() + sx * i, a.y() + sy * m) : QPoint(a.x() + sx * m, a.y() + sy * i));
    }
}

void drawThin(QPainter& painter, TColor color, const QPoint* points, int count, std::vector<QPoint>& scratch)
{
    scratch.clear();
    // Each segment leaves out its end, which the next one supplies as its start, so a joint is
    // laid once. The last point of an open line stays undrawn, while a polygon's repeated first
    // point closes its outline.
    for (int i = 0; i + 1 < count; ++i)
        thinLinePixels(points[i], points[i + 1], scratch);
    painter.setPen(QPen(qtColor(color), 0));
    painter.drawPoints(scratch.data(), int(scratch.size()));
}

} // namespace

// Holds the input of both sides, prepared once by the constructor: DrawEngine reads World and
// Text, DrawRaw reads Device, Dashed, QtText and Baseline. The two forms must describe the same
// shape, or the two images stop being comparable.
struct TMixedFrameScene::TItem {
    TItemKind Kind;
    TColor Pen = clBlack;
    TColor Brush = clWhite;
    std::vector<QPoint> Device; // polygons: closed by repeating the first point
    TDoublePointArr World;
    QPainterPath Dashed; // the wide dashed line as the raw side strokes it
    std::string Text;
    QString QtText;
    QPointF Baseline;
};

TMixedFrameScene::TMixedFrameScene(int count)
    : engineImage_(FrameWidth, FrameHeight, QImage::Format_RGB32),
      rawImage_(FrameWidth, FrameHeight, QImage::Format_RGB32)
{
    {
        // A short-lived canvas turns the label font, 3 mm * 4 = 12 pixels high, into the QFont
        // that DrawRaw uses. The block ends it before anything else paints on rawImage_.
        TQtCanvas canvas(rawImage_);
        canvas.Font() = frameLabelFont();
        canvas.Font().Height = Round(FrameLabelHeight * FrameScale);
        font_ = canvas.QtFont();
    }
    const int ascent = QFontMetrics(font_, &rawImage_).ascent();
    std::mt19937 rng(2718);
    // Only the starting points keep 40 pixels from the edges; a step of up to 60 can still lead
    // outside the image.
    std::uniform_int_distribution<int> px(40, FrameWidth - 40), py(40, FrameHeight - 40);
    std::uniform_int_distribution<int> shade(0, 0xFFFFFF);
    items_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TItem it;
        it.Kind = TItemKind(i % ikKinds);
        // The mask holds each pen channel to 127 at most, and the OR below lifts each brush
        // channel to at least 64.
        it.Pen = TColor(shade(rng) & 0x7F7F7F);
        it.Brush = TColor(shade(rng) | 0x404040);
        QPoint at(px(rng), py(rng));
        it.Device.push_back(at);
        switch (it.Kind) {
        case ikThinLine:
        case ikWideLine:
        case ikDashedLine:
            it.Device.push_back(at + step(rng, 60));
            break;
        case ikPolyline:
            for (int k = 0; k < 7; ++k) {
                at += step(rng, 25);
                it.Device.push_back(at);
            }
            break;
        case ikPolygon:
            for (int k = 0; k < 4; ++k)
                it.Device.push_back(it.Device.back() + step(rng, 20));
            it.Device.push_back(it.Device.front());
            break;
        default:
            it.Text = "Item " + std::to_string(i);
            it.QtText = QString::fromStdString(it.Text);
            // QPainter places text by its baseline, while the item's point is the top of the
            // label, so the ascent is added.
            it.Baseline = QPointF(at.x(), at.y() + ascent);
            break;
        }
        for (const QPoint& p : it.Device)
            it.World.push_back(worldOf(p));
        if (it.Kind == ikPolygon)
            it.World.pop_back(); // the engine closes it
        if (it.Kind == ikDashedLine) {
            // The engine's geometric pen ends the line square: each end half
            // a width further out along the line.
            QPointF a = it.Device[0], b = it.Device[1];
            const QPointF v = b - a;
            const double len = std::hypot(v.x(), v.y());
            // A random step can be (0, 0); the test avoids dividing by a zero length. Otherwise
            // each end moves 1.5 pixels, so a line from x = 10 to 20 becomes 8.5 to 21.5.
            if (len > 0) {
                a -= v * (WidePen / 2.0 / len);
                b += v * (WidePen / 2.0 / len);
            }
            it.Dashed.moveTo(a);
            it.Dashed.lineTo(b);
        }
        items_.push_back(std::move(it));
    }
}

// Defined here because destroying items_ needs the complete TItem, which only this source file
// has.
TMixedFrameScene::~TMixedFrameScene() = default;

void TMixedFrameScene::DrawEngine()
{
    engineImage_.fill(Qt::white);
    TQtCanvas canvas(engineImage_);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    // Scale and height must be those worldOf used, so that the engine's world points come back to
    // the pixels in Device.
    test::InstallMapping(engine, FrameScale, FrameHeight);
    regions_.clear();
    // Polygons and labels, two kinds of the six, add one region each, so a third of the items plus
    // one is enough room.
    regions_.reserve(items_.size() / 3 + 1);
    const TFont font = frameLabelFont();
    for (const TItem& it : items_) {
        switch (it.Kind) {
        case ikThinLine:
            engine.DrawArrowLine(it.World[0], it.World[1], it.Pen, 1, 0, rsNone, 3.5, 1.2, false);
            break;
        case ikWideLine:
            engine.DrawArrowLine(it.World[0], it.World[1], it.Pen, WidePen, 0, rsNone, 3.5, 1.2, false);
            break;
        case ikDashedLine:
            engine.DrawArrowLine(it.World[0], it.World[1], it.Pen, WidePen, 1, rsNone, 3.5, 1.2, false);
            break;
        case ikPolyline:
            // DrawPoints takes no pen of its own, so the canvas pen is set for each item; earlier
            // items may have left another colour or width.
            canvas.Pen().Color = it.Pen;
            canvas.Pen().SetWidth(1);
            canvas.Pen().Style = psSolid;
            engine.DrawPoints(it.World, false);
            break;
        case ikPolygon: {
            canvas.Pen().Color = it.Pen;
            canvas.Pen().SetWidth(1);
            canvas.Pen().Style = psSolid;
            canvas.Brush().Color = it.Brush;
            canvas.Brush().Style = bsSolid;
            HRGN region = 0;
            engine.PolygonWithRegion(it.World, region);
            regions_.emplace_back(region);
            break;
        }
        default: {
            int h = 0, w = 0;
            const TDoublePoint p = it.World[0];
            // The call fills h and w in pixels. They are divided by FrameScale before use as world
            // lengths, and the height is subtracted because world y points up: 40 pixels of width
            // make 10 mm.
            engine.DrawText(p, p, p, p, 0, it.Text, font, FrameLabelHeight, 0, 0, h, w);
            // The label's box, as its figure keeps it for hit tests.
            const TDoublePoint q = DoublePoint(p.X + w / FrameScale, p.Y - h / FrameScale);
            regions_.emplace_back(engine.CreateQuadRegion(p, DoublePoint(q.X, p.Y), q, DoublePoint(p.X, q.Y)));
            break;
        }
        }
    }
    canvas.EndPaint();
}

void TMixedFrameScene::DrawRaw()
{
    rawImage_.fill(Qt::white);
    QPainter painter(&rawImage_);
    painter.setFont(font_);
    // The buffer is a member, so its capacity survives from item to item and from frame to frame.
    std::vector<QPoint>& scratch = rawPixels_;
    for (const TItem& it : items_) {
        switch (it.Kind) {
        case ikThinLine:
            drawThin(painter, it.Pen, it.Device.data(), 2, scratch);
            break;
        case ikWideLine:
            painter.setPen(QPen(qtColor(it.Pen), WidePen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(it.Device[0], it.Device[1]);
            break;
        case ikDashedLine: {
            QPen pen(qtColor(it.Pen), WidePen);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::BevelJoin);
            // Qt counts dash lengths in pen widths: at width 3 this is 9 pixels on and 3 off. Flat
            // caps matter, since square or round ones would add 1.5 pixels to both sides of a gap
            // and close it.
            pen.setDashPattern({3, 1});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(it.Dashed);
            break;
        }
        case ikPolyline:
            drawThin(painter, it.Pen, it.Device.data(), int(it.Device.size()), scratch);
            break;
        case ikPolygon: {
            // The fill goes first without a pen; the outline is then laid over it by drawThin, so
            // it follows the same pixel rule as the thin lines.
            painter.setPen(Qt::NoPen);
            painter.setBrush(qtColor(it.Brush));
            painter.drawPolygon(it.Device.data(), int(it.Device.size()), Qt::OddEvenFill);
            drawThin(painter, it.Pen, it.Device.data(), int(it.Device.size()), scratch);
            break;
        }
        default:
            painter.setPen(qtColor(frameLabelFont().Color));
            painter.drawText(it.Baseline, it.QtText);
            break;
        }
    }
}

// ---- a metafile picture ----------------------------------------------------------

namespace {

constexpr int PictureSide = 1000;

void drawPictureShapes(TCanvas& c, int count)
{
    for (int i = 0; i < count; ++i) {
        // The remainder keeps x and y within 0 to 899, leaving 100 pixels to the right and below.
        // For i = 25, 925 and 1325 become 25 and 425.
        const int x = (i * 37) % (PictureSide - 100), y = (i * 53) % (PictureSide - 100);
        c.Pen().Color = RGB(static_cast<uint8_t>(i % 7 * 30), 0, static_cast<uint8_t>(i % 3 * 60));
        c.Pen().Style = psSolid;
        c.Pen().SetWidth(i % 6 == 0 ? 3 : 1);
        c.Brush().Color = RGB(0, static_cast<uint8_t>(i % 3 * 80), 200);
        c.Brush().Style = i % 5 == 0 ? bsClear : bsSolid;
        DrawMixedShape(c, i, x, y);
    }
}

} // namespace

struct TMetafilePlayScene::TPicture {
    TMetafile Metafile;
};

TMetafilePlayScene::TMetafilePlayScene(int count)
    : count_(count), picture_(std::make_unique<TPicture>()),
      played_(PictureSide, PictureSide, QImage::Format_RGB32),
      straight_(PictureSide, PictureSide, QImage::Format_RGB32)
{
    // A frame of exactly the image, at the image's pixels (4 per millimetre):
    // played into the whole image, a picture pixel is an image pixel.
    TMetafile& mf = picture_->Metafile;
    // The size is in hundredths of a millimetre: 1000 * 25 is 250 mm, which at 4 pixels per
    // millimetre is 1000 pixels.
    mf.SetMMWidth(PictureSide * 25);
    mf.SetMMHeight(PictureSide * 25);
    TMetafileCanvas canvas(mf, 4, 4);
    drawPictureShapes(canvas, count_);
    // Recording has to be finished before Records or Play reads the metafile.
    canvas.Close();
}

TMetafilePlayScene::~TMetafilePlayScene() = default;

size_t TMetafilePlayScene::Records() const
{
    return picture_->Metafile.Records().size();
}

void TMetafilePlayScene::Play()
{
    played_.fill(Qt::white);
    TQtCanvas canvas(played_);
    PlayMetafile(canvas, picture_->Metafile, {0, 0, PictureSide, PictureSide});
    canvas.EndPaint();
}

void TMetafilePlayScene::DrawStraight()
{
    straight_.fill(Qt::white);
    TQtCanvas canvas(straight_);
    // Uses the same shapes and count as the recording, so straight_ shows what played_ is to be
    // compared with.
    drawPictureShapes(canvas, count_);
    canvas.EndPaint();
}

} // namespace orvane::scenes
