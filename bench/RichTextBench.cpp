// A rich text figure of 200 × 280 mm holding 5,000 words (paragraphs with
// bold, italic and coloured runs), drawn on a view of 4 pixels a millimetre
// that shows all of it. The figure lays the document out afresh at every
// drawing, into a metafile four units a millimetre, and draws that into its
// corners. The baseline lays the same document out afresh and straight onto
// the same view, into the same rectangle. Both report the median of nine runs and
// their range.

#include "bench/BenchSupport.h"
#include "figures/RichText.h"
#include "platform/QtCanvas.h"
#include "platform/RichText.h"
#include "render/DrawEngine.h"
#include "tests/support/FakeDrawing.h"
#include "tests/support/PageMapping.h"

#include <QImage>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;

namespace {

constexpr double BoxWidth = 200;  // mm
constexpr double BoxHeight = 280; // mm
constexpr double Scale = 4;       // pixels per millimetre
constexpr int ViewWidth = 820;
constexpr int ViewHeight = 1140;
constexpr int Words = 5000;
constexpr int WordsPerParagraph = 100;

// 5,000 words as RTF: paragraphs of 100, every seventh word bold, every
// eleventh italic, every thirteenth red.
std::string Document()
{
    static const char* const vocabulary[] = {"drawing", "figure", "layer", "handle", "metafile", "text",
                                             "panel",   "origin", "graph", "corner", "page",     "view"};
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\\pard\\plain\\f0\\fs20 ";
    for (int i = 0; i < Words; ++i) {
        const std::string word = vocabulary[(i * 7 + i / 12) % 12];
        if (i % 7 == 0)
            rtf += "{\\b " + word + "}";
        else if (i % 11 == 0)
            rtf += "{\\i " + word + "}";
        else if (i % 13 == 0)
            rtf += "{\\cf1 " + word + "}";
        else
            rtf += word;
        rtf += (i + 1) % WordsPerParagraph == 0 ? "\\par " : " ";
    }
    return rtf + "}";
}

// The view: a picture showing the whole box, y up.
struct TView {
    QImage image{ViewWidth, ViewHeight, QImage::Format_RGB32};
    std::unique_ptr<TQtCanvas> canvas;
    TQVDrawEngine engine;
    TView()
    {
        bench::EnsureGuiApplication();
        image.fill(Qt::white);
        canvas = std::make_unique<TQtCanvas>(image);
        engine.SetCanvas(*canvas);
        test::InstallMapping(engine, Scale, ViewHeight);
    }
};

void RangeOf(benchmark::internal::Benchmark* b)
{
    b->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("range", [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return *high - *low;
    });
}

void BM_RichTextFigureDraw(benchmark::State& state)
{
    TView view;
    test::FakeDrawing drawing;
    auto figure = TRichText::Create(DoublePoint(5, 5 + BoxHeight), DoublePoint(5 + BoxWidth, 5), {1, 0, 0},
                                    {1, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing});
    figure->LoadDocument(Document());
    for (auto _ : state) {
        figure->Draw(view.engine, false);
        view.canvas->EndPaint();
    }
    state.counters["words"] = Words;
}
BENCHMARK(BM_RichTextFigureDraw)->Apply(RangeOf);

void BM_RichTextDirectDraw(benchmark::State& state)
{
    TView view;
    TRichEdit98 editor;
    editor.SetFontSize(TRichText::DefaultFontSize);
    editor.LoadFromStream(Document());
    QTextDocument& document = editor.Document();
    for (auto _ : state) {
        // Laid out afresh, as the figure does.
        document.markContentsDirty(0, document.characterCount());
        view.engine.DrawRichText(&editor, *view.engine.Canvas, 5, 5 + BoxHeight, 5 + BoxWidth, 5, true);
        view.canvas->EndPaint();
    }
    state.counters["words"] = Words;
}
BENCHMARK(BM_RichTextDirectDraw)->Apply(RangeOf);

} // namespace
