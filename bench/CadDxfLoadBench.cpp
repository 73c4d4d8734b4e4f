// The CAD model's load of a million-entity DXF text (lines, LW polylines,
// circles, arcs, texts and inserts, written here from a fixed seed) against
// a raw memchr scan of the same bytes in memory, and the pair tokenizer
// alone against a plain memchr + from_chars pass over the same lines.
//
// CadDxfWriteFile writes the same text to $ORVANE_CAD_DXF_OUT, for
// bench/cad_dxf_peers.sh to time other readers on it.

#include "bench/Compare.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/DxfPairs.h"

#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

std::string CadMillionDxf(int count)
{
    std::mt19937 random(46);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> kind(0, 5);
    std::string out;
    out.reserve(size_t(count) * 120);
    char number[32];
    const auto pair = [&](int code, std::string_view value) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    const auto real = [&](int code, double value) {
        const int n = std::snprintf(number, sizeof number, "%.4f", value);
        pair(code, std::string_view(number, size_t(n)));
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$LTSCALE");
    real(40, 1);
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (const char* name : {"0", "Walls", "Doors", "Notes"}) {
        pair(0, "LAYER");
        pair(2, name);
        pair(62, "3");
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    pair(0, "BLOCK");
    pair(2, "Door");
    real(10, 0);
    real(20, 0);
    pair(0, "LINE");
    pair(8, "0");
    real(11, 1);
    pair(0, "CIRCLE");
    pair(8, "0");
    real(10, 0.5);
    real(40, 0.25);
    pair(0, "ENDBLK");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    static const char* layers[] = {"Walls", "Doors", "Notes"};
    for (int i = 0; i < count; ++i) {
        const char* layer = layers[i % 3];
        const double x = coordinate(random), y = coordinate(random);
        switch (kind(random)) {
        case 0:
            pair(0, "LINE");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(11, coordinate(random));
            real(21, coordinate(random));
            break;
        case 1:
            pair(0, "LWPOLYLINE");
            pair(8, layer);
            pair(90, "4");
            pair(70, "1");
            for (int v = 0; v < 4; ++v) {
                real(10, x + (v / 2) * 4);
                real(20, y + ((v + 1) / 2 % 2) * 3);
            }
            break;
        case 2:
            pair(0, "CIRCLE");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 5);
            break;
        case 3:
            pair(0, "ARC");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 7);
            real(50, 30);
            real(51, 200);
            break;
        case 4:
            pair(0, "TEXT");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 2.5);
            pair(1, "Room 12");
            break;
        default:
            pair(0, "INSERT");
            pair(8, layer);
            pair(2, "Door");
            real(10, x);
            real(20, y);
            real(41, 2);
            real(42, 2);
            real(50, 90);
            break;
        }
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return out;
}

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
    const std::string text = CadMillionDxf(int(state.range(0)));
    cad::TConverterRef converter;
    size_t lines = 0;
    int entities = 0;
    TComparison c;
    c.Baseline = "raw memchr scan of the same bytes in memory";
    c.Aim = 13;
    c.Rounds = 5;
    c.Subject = {[&] {
                     converter.reset();
                     converter.reset(new cad::TConverter);
                     converter->Text = text;
                 },
                 [&] {
                     converter->Load();
                     entities = converter->SectionCount(cad::TConverter::siEntities);
                 }};
    c.Base = {nullptr, [&] { lines = ScanLines(text); }};
    RunComparison(state, c);
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["text_mb"] = double(text.size()) / (1024 * 1024);
    if (lines == 0 || entities != state.range(0))
        state.SkipWithError("the text was not read whole");
}
BENCHMARK(Compare_CadDxfLoadMillionEntities)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_CadDxfTokenizer(benchmark::State& state)
{
    const std::string text = CadMillionDxf(int(state.range(0)));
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
        const std::string text = CadMillionDxf(int(state.range(0)));
        std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
}
BENCHMARK(CadDxfWriteFile)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
