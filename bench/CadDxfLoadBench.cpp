// The CAD model's load of a million-entity DXF text (lines, LW polylines,
// circles, arcs, texts and inserts: bench/MillionDxf.h, a fixed seed) against
// a raw memchr scan of the same bytes in memory, and the pair tokenizer
// alone against a plain memchr + from_chars pass over the same lines.
//
// CadDxfWriteFile writes the same text to $ORVANE_CAD_DXF_OUT, for
// bench/cad_dxf_peers.sh to time other readers on it.

#include "bench/Compare.h"
#include "bench/MillionDxf.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/DxfPairs.h"

#include <malloc.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

size_t ScanLines(const std::string& text)
{
    size_t lines = 0;
    const char* end = text.data() + text.size();
    for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));
         ++at)
        ++lines;
    return lines;
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void Compare_CadDxfLoadMillionEntities(benchmark::State& state)
{
    const std::string text = MillionEntityDxf(int(state.range(0)), true);
    cad::TConverterRef converter;
    size_t lines = 0;
    int entities = 0;
    TComparison c;
    c.Baseline = "raw memchr scan of the same bytes in memory";
    c.Aim = 13;
    c.Rounds = 5;
    size_t heapBefore = 0, heapAfter = 0;
    c.Subject = {[&] {
                     converter.reset();
                     converter.reset(new cad::TConverter);
                     converter->Text = text;
                     heapBefore = mallinfo2().uordblks;
                 },
                 [&] {
                     converter->Load();
                     heapAfter = mallinfo2().uordblks;
                     entities = converter->SectionCount(cad::TConverter::siEntities);
                 }};
    c.Base = {nullptr, [&] { lines = ScanLines(text); }};
    RunComparison(state, c);
    state.counters["peak_rss_mb"] = PeakRssMb();
    // What the loaded model holds on the heap, its text not counted (the
    // peak also holds the benchmark's own copy of the text).
    state.counters["model_mb"] = double(heapAfter - heapBefore) / (1024 * 1024);
    state.counters["text_mb"] = double(text.size()) / (1024 * 1024);
    if (lines == 0 || entities != state.range(0))
        state.SkipWithError("the text was not read whole");
}
BENCHMARK(Compare_CadDxfLoadMillionEntities)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_CadDxfTokenizer(benchmark::State& state)
{
    const std::string text = MillionEntityDxf(int(state.range(0)), true);
    int64_t sum = 0, plainSum = 0;
    TComparison c;
    c.Baseline = "memchr line ends + from_chars of every code line";
    c.Aim = 2;
    c.Rounds = 5;
    c.Subject = {nullptr, [&] {
                     cad::TPairReader reader(text);
                     int64_t s = 0;
                     while (reader.ReadPos < reader.TextEnd) {
                         reader.NextPair();
                         s += reader.Code;
                     }
                     sum = s;
                 }};
    c.Base = {nullptr, [&] {
                  int64_t s = 0;
                  const char* at = text.data();
                  const char* end = at + text.size();
                  bool codeLine = true;
                  while (at < end) {
                      const char* eol = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
                      if (!eol)
                          eol = end;
                      if (codeLine) {
                          int code = 0;
                          std::from_chars(at, eol, code);
                          s += code;
                      }
                      codeLine = !codeLine;
                      at = eol + 1;
                  }
                  plainSum = s;
              }};
    RunComparison(state, c);
    if (sum != plainSum)
        state.SkipWithError("the two passes read different codes");
}
BENCHMARK(Compare_CadDxfTokenizer)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writes the million-entity text for the peers' timing (bench/cad_dxf_peers.sh).
void CadDxfWriteFile(benchmark::State& state)
{
    const char* path = std::getenv("ORVANE_CAD_DXF_OUT");
    for (auto _ : state) {
        if (!path) {
            state.SkipWithError("ORVANE_CAD_DXF_OUT names no file");
            return;
        }
        const std::string text = MillionEntityDxf(int(state.range(0)), true);
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
}
BENCHMARK(CadDxfWriteFile)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
