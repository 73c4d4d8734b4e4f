// Text figures: 2,000 texts (plain, turned, outlined) drawn into a 2000 × 1500
// image through the rendering engine, and 100,000 text records written and
// read back through the class registry.

#include "bench/BenchSupport.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Text.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// Times text figures in two ways: drawing them into an image through the engine, and passing their
// records through the shared write and read run. Both take their figures from one generator, which
// derives every property from the index, so each run sees the same texts. The figures are built
// before the measured part begins.
constexpr int ImageWidth = 2000;
constexpr int ImageHeight = 1500;
constexpr double Scale = 4; // pixels per millimetre
constexpr int DrawnCount = 2000;
constexpr int RecordCount = 100000;

std::vector<std::unique_ptr<TText>> makeTexts(int count)
{
    std::vector<std::unique_ptr<TText>> texts;
    texts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // At 4 pixels per millimetre the image spans 500 by 375, so anchors of 0 to 479 and 0 to
        // 359 start inside it.
        auto t =
            TText::Create("Text figure " + std::to_string(i), DoublePoint((i * 37) % 480, (i * 53) % 360),
                          {double(2 + i % 5), i % 3 == 0 ? 1.5 : 0, "DejaVu Sans", 0, TColor(0x102030 + i)},
                          {nullptr, true, nullptr});
        // The cycles of 4, 7 and 5 share no factor, so every mix of angle, spacing and outline
        // occurs within 140 texts. Text 10 gets angle 0.8, spacing 0.3 and an outline.
        t->Angle = (i % 4) * 0.4;
        t->Spacing = (i % 7) * 0.1;
        t->Outlined = i % 5 == 0;
        t->PenWidth = 1;
        t->BrushStyle = 0;
        t->BrushColor = 0x00C0FF;
        texts.push_back(std::move(t));
    }
    return texts;
}

void BM_TextDraw(benchmark::State& state)
{
    // Qt needs its GUI application before fonts can be used, so this comes first.
    bench::EnsureGuiApplication();
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    test::InstallMapping(engine, Scale, ImageHeight);
    auto texts = makeTexts(DrawnCount);
    for (auto _ : state) {
        image.fill(Qt::white);
        for (auto& t : texts)
            t->Draw(engine, false);
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * DrawnCount);
}
BENCHMARK(BM_TextDraw)->Unit(benchmark::kMillisecond);

void BM_TextRecordsWriteRead(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    auto texts = makeTexts(RecordCount);
    bench::RunRecordsWriteRead(state, texts, "texts lost on the way");
}
BENCHMARK(BM_TextRecordsWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
