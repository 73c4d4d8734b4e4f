// Any bytes as a CAD drawing handed to the flat walk the import reads: the
// first byte picks the kind of file ('h' an HP-GL/2 plot, anything else a
// DXF drawing), the rest is the file. A drawing that loads is walked with
// and without its hidden layers; every record's spans and counts agree,
// its texts are UTF-8, and each of its points can be read.

#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "plugins/cadimport/FlatExport.h"

#include <QGuiApplication>
#include <QUtf8StringView>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>

using namespace orvane::cad;

namespace {

void CheckText(const char* text)
{
    if (text && !QUtf8StringView(text, std::strlen(text)).isValidUtf8())
        std::abort();
}

// Reads every point, so that one outside its span shows.
double Touch(std::span<const TPoint> points)
{
    double sum = 0;
    for (const TPoint& p : points)
        sum += double(p.X) + p.Y + p.Z;
    return sum;
}

void CheckRecord(const TCADEntityRecord& r, void* sink)
{
    if (r.Kind > ckImage || r.DashCount != r.Dashes.size())
        std::abort();
    switch (r.Kind) {
    case ckPolyline:
    case ckLWPolyline:
        if (r.Count != r.Data.size())
            std::abort();
        break;
    case ckHatch:
        if (r.Count != r.PathCounts.size()
            || std::accumulate(r.PathCounts.begin(), r.PathCounts.end(), uint64_t(0)) != r.Data.size())
            std::abort();
        break;
    case ckSpline:
        if (r.Count != r.Data.size())
            std::abort();
        break;
    case ckImage:
        if (!r.Image.empty() && (r.Image.size() < 2 || r.Image[0] != 'B' || r.Image[1] != 'M'))
            std::abort();
        break;
    default:
        break;
    }
    CheckText(r.LayerName);
    CheckText(r.Name);
    CheckText(r.FontName);
    double& sum = *static_cast<double*>(sink);
    sum += Touch(r.Points) + Touch(r.Data) + Touch(r.FitPoints) + Touch(r.Curve);
    for (float d : r.Dashes)
        sum += d;
    for (float k : r.Knots)
        sum += k;
}

} // namespace

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* name = data[0] == 'h' ? "drawing.plt" : "drawing.dxf";
    const std::string path = orvane::fuzz::WriteScratchFile(name, data + 1, size - 1);
    std::unique_ptr<TCADImage> image(CreateCADImage(path));
    if (!image) {
        std::string text;
        if (GetCADLastError(&text) == 0)
            std::abort();
        return 0;
    }
    // A fuzzed drawing expands few inserts: each one is walked several times.
    image->Converter().MaxExpansions = 1 << 14;
    double sum = 0;
    for (bool hidden : {false, true})
        EnumCADEntities(image.get(), hidden, CheckRecord, &sum);
    static volatile double kept;
    kept = sum;
    return 0;
}
