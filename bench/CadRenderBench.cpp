// The CAD picture drawing the million-entity drawing (bench/MillionDxf.h)
// on a 1920 x 1080 image, against a bare QPainter drawing the same mapped
// primitives (the polylines, pixels and texts the picture drew, captured
// once beforehand) on an image of the same size: the difference is what the
// walk, the visibility and clip tests, the mapping and the canvas cost.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "bench/MillionDxf.h"
#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"
#include "plugins/cadimport/Picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// What the picture drew, kept compactly.
class TCapture : public TRecordingCanvas {
public:
    explicit TCapture(TSize size) : TRecordingCanvas(size) {}

    // One polyline as a run in the shared Points list: First is the index of its first point.
    // Keeping all points in one vector spares an allocation per polyline and lets the replay pass
    // a plain pointer and a count.
    struct TLine {
        TColor Color;
        int Width;
        uint32_t First;
        uint32_t Count;
    };
    struct TText {
        int X, Y;
        // A copy, since the canvas font can change before the next text is drawn.
        TFont Font;
        std::string Text;
    };
    struct TPixel {
        int X, Y;
        TColor Color;
    };
    std::vector<TLine> Lines;
    std::vector<QPoint> Points;
    std::vector<TText> Texts;
    std::vector<TPixel> Pixels;
    // Calls that are counted but not kept. PaintCaptured cannot replay them, so a figure above
    // zero in other_calls means that the baseline drew less than the picture did.
    int64_t Other = 0;

    void Polyline(const TPoint* points, int count) override
    {
        // The run must be entered before its points are added, while Points.size() is still its
        // start. Polylines of 2 and then 5 points give First 0, Count 2 and First 2, Count 5.
        Lines.push_back({Pen().Color, Pen().Width(), uint32_t(Points.size()), uint32_t(count)});
        for (int i = 0; i < count; ++i)
            Points.emplace_back(points[i].X, points[i].Y);
    }
    void TextOut(int32_t x, int32_t y, std::string_view text) override
    {
        Texts.push_back({x, y, Font(), std::string(text)});
    }
    void SetPixel(int32_t x, int32_t y, TColor color) override { Pixels.push_back({x, y, color}); }
    void Polygon(const TPoint*, int) override { ++Other; }
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override { ++Other; }
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override { ++Other; }
};

// Loads as many entities as count says, not always a million. The text lives until the function
// returns, so the span stays valid for the whole load.
void LoadMillionEntities(cad::TImage& picture, int count)
{
    const std::string text = MillionEntityDxf(count, true);
    TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    picture.LoadFromStream(stream);
}

QColor ToQt(TColor c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The same primitives with the painter alone.
void PaintCaptured(const TCapture& captured, QImage& image)
{
    image.fill(Qt::white);
    QPainter p(&image);
    // Starting values that no real pen width matches, so the first polyline sets the pen.
    TColor penColor = -1;
    int penWidth = -1;
    for (const TCapture::TLine& line : captured.Lines) {
        // A new pen is made only when colour or width changes, so a run of polylines with the same
        // pen pays for it once.
        if (line.Color != penColor || line.Width != penWidth) {
            penColor = line.Color;
            penWidth = line.Width;
            QPen pen(ToQt(penColor));
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform; captured widths of
            // 0 and 1 both use it.
            pen.setWidth(penWidth <= 1 ? 0 : penWidth);
            p.setPen(pen);
        }
        p.drawPolyline(&captured.Points[line.First], int(line.Count));
    }
    // Pixels follow all the polylines, and texts follow all the pixels, whatever order the picture
    // drew them in. Where different kinds overlap, the topmost one can therefore differ from the
    // picture's.
    for (const TCapture::TPixel& px : captured.Pixels) {
        p.setPen(ToQt(px.Color));
        p.drawPoint(px.X, px.Y);
    }
    QFont font;
    int fontHeight = -1;
    std::string fontName;
    for (const TCapture::TText& t : captured.Texts) {
        // Only height and name are compared and passed on; the font's other attributes do not
        // reach the painter. The colour is set for each text below.
        if (t.Font.Height != fontHeight || t.Font.Name != fontName) {
            fontHeight = t.Font.Height;
            fontName = t.Font.Name;
            font = QFont(QString::fromStdString(fontName));
            // Qt wants a pixel size above zero, so smaller heights are raised to 1.
            font.setPixelSize(std::max(1, fontHeight));
            p.setFont(font);
        }
        p.setPen(ToQt(t.Font.Color));
        // drawText takes the baseline, so the text is moved down by its font height: y 100 with
        // height 12 puts the baseline at 112.
        p.drawText(QPoint(t.X, t.Y + fontHeight), QString::fromStdString(t.Text));
    }
}

void Compare_CadRenderMillionEntities(benchmark::State& state)
{
    // Qt needs its GUI application before fonts are used to draw text, even on an image.
    EnsureGuiApplication();
    const int count = int(state.range(0));
    cad::TImage picture;
    LoadMillionEntities(picture, count);
    TCapture captured({kWidth, kHeight});
    captured.SetLogQueries(false);
    // The capture uses the same rectangle as the later drawings, so its coordinates fit the
    // baseline image without further mapping.
    picture.Draw(captured, Rect(0, 0, kWidth, kHeight));

    QImage subjectImage(kWidth, kHeight, QImage::Format_RGB32);
    QImage baseImage(kWidth, kHeight, QImage::Format_RGB32);
    TComparison c;
    c.Baseline = "bare QPainter drawing the same mapped primitives";
    c.Aim = 1.5;
    c.Rounds = 5;
    c.Subject = {[&] { subjectImage.fill(Qt::white); },
                 [&] {
                     // The canvas is made, used and ended in one step, so its setup and finishing
                     // count with the drawing.
                     TQtCanvas canvas(subjectImage);
                     picture.Draw(canvas, Rect(0, 0, kWidth, kHeight));
                     canvas.EndPaint();
                 }};
    c.Base = {nullptr, [&] { PaintCaptured(captured, baseImage); }};
    // Both sides are drawn once before the comparison runs, to count the pixels in which they
    // disagree. The count has to be in c before RunComparison is called.
    int64_t differ = 0;
    {
        TQtCanvas canvas(subjectImage);
        subjectImage.fill(Qt::white);
        picture.Draw(canvas, Rect(0, 0, kWidth, kHeight));
        canvas.EndPaint();
        PaintCaptured(captured, baseImage);
        for (int y = 0; y < kHeight; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(subjectImage.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(baseImage.constScanLine(y));
            for (int x = 0; x < kWidth; ++x)
                differ += a[x] != b[x];
        }
    }
    c.PixelsDiffer = differ;
    RunComparison(state, c);
    state.counters["polylines"] = double(captured.Lines.size());
    state.counters["texts"] = double(captured.Texts.size());
    state.counters["other_calls"] = double(captured.Other);
    // Looks at polylines alone: a picture that drew nothing but pixels or texts would be reported
    // as an error too.
    if (captured.Lines.empty())
        state.SkipWithError("the picture drew nothing");
}
BENCHMARK(Compare_CadRenderMillionEntities)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A canvas that takes every drawing call and draws nothing.
class TNullCanvas : public TRecordingCanvas {
public:
    explicit TNullCanvas(TSize size) : TRecordingCanvas(size) {}
    // The empty bodies keep these calls from reaching the recording base class, whose work would
    // otherwise be timed with the walk. Ellipse and Rectangle are not overridden and still go to
    // the base.
    void Polyline(const TPoint*, int) override {}
    void TextOut(int32_t, int32_t, std::string_view) override {}
    void SetPixel(int32_t, int32_t, TColor) override {}
    void Polygon(const TPoint*, int) override {}
    void SetTextAlign(uint32_t) override {}
    void SetBkMode(TBkMode) override {}
};

// The picture's own share: the walk, the tests, the mapping and the pens,
// onto a canvas that draws nothing.
void BM_CadRenderWalkOnly(benchmark::State& state)
{
    EnsureGuiApplication();
    cad::TImage picture;
    LoadMillionEntities(picture, int(state.range(0)));
    TNullCanvas canvas({kWidth, kHeight});
    canvas.SetLogQueries(false);
    for (auto _ : state)
        picture.Draw(canvas, Rect(0, 0, kWidth, kHeight));
    // Items are entities, so the reported rate is entities per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CadRenderWalkOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The picture alone on the image, for profiling.
void BM_CadRenderOnImage(benchmark::State& state)
{
    EnsureGuiApplication();
    cad::TImage picture;
    LoadMillionEntities(picture, int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // The clearing, the canvas setup and EndPaint all lie inside the timed loop, so a profile
        // shows them beside the drawing.
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        picture.Draw(canvas, Rect(0, 0, kWidth, kHeight));
        canvas.EndPaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CadRenderOnImage)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
