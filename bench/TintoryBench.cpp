// The paint editor's effects on a 4000 x 3000 layer against a plain
// scan-line loop doing the same arithmetic on the same pixels, and a whole
// load + Invert + save of a 4000 x 3000 BMP file against ImageMagick's
// "convert in.bmp -negate out.bmp" where it is installed. Both sides start
// every timed run from the same pixels (restored untimed), and each result
// is compared with the other's.

#include "bench/Compare.h"
#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"
#include "plugins/tintory/Effects.h"
#include "plugins/tintory/PaintLayers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// Runs paint effects against reference code on the same generated picture and reports both the
// speed comparison and how far the results differ. CompareEffect pairs an effect with a plain
// loop, each working on its own copy that is restored from the shared source before a run. The
// file benchmark does the same with whole load, invert and save runs against an external process.
// The difference is taken after the runs, from what the last one on each side left behind.
constexpr int W = 4000;
constexpr int H = 3000;

const QImage& Source()
{
    // Built on the first call and then shared, so callers must copy it before changing pixels. The
    // casts wrap each channel at 256: at x = 100, y = 0 the first byte is 700 - 512 = 188.
    static const QImage image = [] {
        QImage img(W, H, QImage::Format_BGR888);
        for (int y = 0; y < H; ++y) {
            uint8_t* p = img.scanLine(y);
            for (int x = 0; x < W; ++x, p += 3)
                p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3 + x), p[2] = uint8_t((x ^ y) * 5);
        }
        return img;
    }();
    return image;
}

void Restore(QImage& target)
{
    // Once the size matches, the pixels are copied into the buffer already there, so no new image
    // is allocated between runs.
    if (target.size() != Source().size())
        target = Source().copy();
    else
        for (int y = 0; y < H; ++y)
            std::memcpy(target.scanLine(y), Source().constScanLine(y), size_t(3) * W);
}

// Counts scan lines that are not identical: a line with one wrong byte adds 1, as does a line that
// is wrong throughout. Images of different size give the pixel count of the first. Both must hold
// three bytes per pixel.
int64_t Differ(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return int64_t(a.width()) * a.height();
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        n += std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(3) * a.width()) != 0;
    return n;
}

// The plain loops: every byte of every scan line, no table, no transparency test.
void PlainInvert(QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        uint8_t* p = img.scanLine(y);
        const int n = 3 * img.width();
        for (int i = 0; i < n; ++i)
            p[i] = uint8_t(255 - p[i]);
    }
}

void PlainLightness(QImage& img, int a)
{
    for (int y = 0; y < img.height(); ++y) {
        uint8_t* p = img.scanLine(y);
        const int n = 3 * img.width();
        for (int i = 0; i < n; ++i) {
            // Moves the byte towards 255 by a/255 of the distance left, rounded down: with a =
            // 200, 55 becomes 55 + 40000 / 255 = 55 + 156 = 211. The clamp matters only for
            // amounts outside 0 to 255.
            const int v = p[i] + a * (255 - p[i]) / 255;
            p[i] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

void PlainBlur(QImage& img, int passes)
{
    const int w = img.width(), h = img.height(), ww = w + 1, wh = h + 1;
    std::vector<uint8_t> work(size_t(3) * ww * wh);
    for (int y = 0; y < wh; ++y) {
        const uint8_t* s = img.constScanLine(int(int64_t(y) * h / wh));
        for (int x = 0; x < ww; ++x)
            std::memcpy(&work[(size_t(y) * ww + x) * 3], s + 3 * int(int64_t(x) * w / ww), 3);
    }
    auto at = [&](int x, int y, int k) -> uint8_t& { return work[(size_t(y) * ww + x) * 3 + k]; };
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < wh; ++y) {
            // Edge lines and columns get substitute neighbours, so no index leaves the work image.
            const int up = y == 0 ? 0 : y - 1, down = y == wh - 1 ? 1 : y + 1;
            for (int x = 0; x < ww; ++x) {
                const int l = x == 0 ? 0 : x - 1, r = x == ww - 1 ? 1 : x + 1;
                // Averages the four diagonal neighbours in place. The line above already holds
                // this pass's results while the line below does not, so changing the loop order
                // changes the output.
                for (int k = 0; k < 3; ++k)
                    at(x, y, k) = uint8_t((at(l, up, k) + at(l, down, k) + at(r, up, k) + at(r, down, k)) >> 2);
            }
        }
    // Only the top left w by h part goes back; the extra line and column are dropped.
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), &work[size_t(y) * ww * 3], size_t(3) * w);
}

void CompareEffect(benchmark::State& state, int effect, int position, void (*plain)(QImage&))
{
    QImage subject = Source().copy();
    QImage base = Source().copy();
    TComparison c;
    c.Baseline = "plain scan-line loop, same arithmetic";
    c.Aim = 1.2;
    c.Rounds = 9;
    // The lambdas hold references to the local images, which therefore have to outlive
    // RunComparison.
    c.Subject = {[&] { Restore(subject); }, [&] { paint::ApplyEffect(subject, effect, position, false); }};
    c.Base = {[&] { Restore(base); }, [&] { plain(base); }};
    RunComparison(state, c);
    state.counters["pixels_differ"] = double(Differ(subject, base));
}

void Compare_TintoryInvert(benchmark::State& state)
{
    CompareEffect(state, paint::efInvert, 1, PlainInvert);
}
// The comparison sets its own number of rounds, so the framework runs the body just once.
BENCHMARK(Compare_TintoryInvert)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_TintoryLightness(benchmark::State& state)
{
    // The lambda captures nothing, as it must to convert to the plain function pointer.
    CompareEffect(state, paint::efLightness, 100, [](QImage& img) { PlainLightness(img, 200); });
}
BENCHMARK(Compare_TintoryLightness)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_TintoryGaussianBlur(benchmark::State& state)
{
    CompareEffect(state, paint::efGaussianBlur, 1, [](QImage& img) { PlainBlur(img, 1); });
}
BENCHMARK(Compare_TintoryGaussianBlur)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_TintoryInvertBmpFile(benchmark::State& state)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    // The folder and its files are deleted when this goes out of scope, so the results are
    // compared before the function returns.
    QTemporaryDir folder;
    const std::string in = folder.filePath("in.bmp").toStdString();
    const std::string ours = folder.filePath("ours.bmp").toStdString();
    const QString theirs = folder.filePath("theirs.bmp");
    SaveBmpImageFile(Source(), in, 24);
    // convert must do this exact job: read our BMP, write a 24-bit BMP.
    const QStringList args{QString::fromStdString(in), "-negate", "-type", "TrueColor", "BMP3:" + theirs};
    // An untimed trial: a convert that cannot start or returns an error ends the benchmark before
    // anything is measured.
    if (QProcess::execute(convert, args) != 0) {
        state.SkipWithError("convert cannot negate a BMP file here");
        return;
    }
    TComparison c;
    c.Baseline = "convert in.bmp -negate out.bmp (a process)";
    c.Aim = 1;
    c.Rounds = 5;
    // Nothing needs restoring here, since every run reads in.bmp afresh and writes to another
    // file.
    c.Subject = {nullptr, [&] {
                     TReadScope read;
                     QImage img = LoadBmpImageFile(in, paint::MaxLayerPixels);
                     paint::ApplyEffect(img, paint::efInvert, 1, false);
                     SaveBmpImageFile(img, ours, 24);
                 }};
    // Each timed run includes starting the process and waiting for it to end.
    c.Base = {nullptr, [&] { QProcess::execute(convert, args); }};
    RunComparison(state, c);
    state.counters["pixels_differ"] = double(Differ(LoadBmpImageFile(ours), LoadBmpImageFile(theirs.toStdString())));
}
BENCHMARK(Compare_TintoryInvertBmpFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
