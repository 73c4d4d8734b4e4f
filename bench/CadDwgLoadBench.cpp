// The CAD model's load of a million-entity drawing from DWG beside the load
// of the same drawing from DXF text (tests/support/CadSampleDrawing.h: lines,
// circles, arcs, points, closed polylines of four vertices and inserts of a
// block, a fixed seed): R2000 against the DXF load, and R2004 (its pages
// decompressed first) against R2000. Peak resident memory is reported.

#include "bench/Compare.h"
#include "plugins/cadimport/DwgReader.h"
#include "tests/support/CadSampleDrawing.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

struct TDrawings {
    std::string Dxf, R2000, R2004;
};

const TDrawings& Drawings(int count)
{
    static int made = -1;
    static TDrawings d;
    if (made != count) {
        const test::CadSample sample = test::RandomCadSample(count);
        d.Dxf = test::CadSampleAsDxf(sample);
        d.R2000 = test::CadSampleAsDwg(sample, 2);
        d.R2004 = test::CadSampleAsDwg(sample, 3);
        made = count;
    }
    return d;
}

using TDwgRef = std::unique_ptr<cad::TDwgConverter, cad::TConverterRelease>;

void Compare_CadDwgR2000Load(benchmark::State& state)
{
    const TDrawings& d = Drawings(int(state.range(0)));
    TDwgRef dwg;
    cad::TConverterRef dxf;
    int dwgEntities = 0, dxfEntities = 0;
    TComparison c;
    c.Baseline = "the CAD model's load of the same drawing as DXF text";
    c.Aim = 1;
    c.Rounds = 5;
    c.Subject = {[&] { dwg.reset(new cad::TDwgConverter); },
                 [&] {
                     cad::LoadDwg(*dwg, d.R2000);
                     dwgEntities = dwg->SectionCount(cad::TConverter::siEntities);
                 }};
    c.Base = {[&] {
                  dxf.reset(new cad::TConverter);
                  dxf->Text = d.Dxf;
              },
              [&] {
                  dxf->Load();
                  dxfEntities = dxf->SectionCount(cad::TConverter::siEntities);
              }};
    RunComparison(state, c);
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["dwg_mb"] = double(d.R2000.size()) / (1024 * 1024);
    state.counters["dxf_mb"] = double(d.Dxf.size()) / (1024 * 1024);
    if (dwgEntities != state.range(0) || dxfEntities != state.range(0))
        state.SkipWithError("a drawing was not read whole");
}
BENCHMARK(Compare_CadDwgR2000Load)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_CadDwgR2004Load(benchmark::State& state)
{
    const TDrawings& d = Drawings(int(state.range(0)));
    TDwgRef r2004, r2000;
    int entities2004 = 0, entities2000 = 0;
    TComparison c;
    c.Baseline = "the load of the same drawing as R2000 DWG";
    c.Aim = 1.3;
    c.Rounds = 5;
    c.Subject = {[&] { r2004.reset(new cad::TDwgConverter); },
                 [&] {
                     cad::LoadDwg(*r2004, d.R2004);
                     entities2004 = r2004->SectionCount(cad::TConverter::siEntities);
                 }};
    c.Base = {[&] { r2000.reset(new cad::TDwgConverter); },
              [&] {
                  cad::LoadDwg(*r2000, d.R2000);
                  entities2000 = r2000->SectionCount(cad::TConverter::siEntities);
              }};
    RunComparison(state, c);
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["dwg_mb"] = double(d.R2004.size()) / (1024 * 1024);
    if (entities2004 != state.range(0) || entities2000 != state.range(0))
        state.SkipWithError("a drawing was not read whole");
}
BENCHMARK(Compare_CadDwgR2004Load)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The drawing of Compare_CadDwgR2000Load as files, for a load in a process
// of its own: $ORVANE_CAD_DWG_OUT names the prefix of the two files
// (<prefix>.r2000.dwg, <prefix>.r2004.dwg); without it nothing is written.
void CadDwgWriteFiles(benchmark::State& state)
{
    const char* prefix = std::getenv("ORVANE_CAD_DWG_OUT");
    for (auto _ : state) {
        if (!prefix) {
            state.SkipWithError("ORVANE_CAD_DWG_OUT is not set");
            return;
        }
        const TDrawings& d = Drawings(int(state.range(0)));
        std::ofstream(std::string(prefix) + ".r2000.dwg", std::ios::binary) << d.R2000;
        std::ofstream(std::string(prefix) + ".r2004.dwg", std::ios::binary) << d.R2004;
        std::ofstream(std::string(prefix) + ".dxf", std::ios::binary) << d.Dxf;
    }
}
BENCHMARK(CadDwgWriteFiles)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One load of the file $ORVANE_CAD_DWG_IN (DWG, or DXF when its name ends
// in .dxf); run alone, the process's peak resident memory is that of the
// file and its model. The load alone is timed.
void CadDwgLoadFile(benchmark::State& state)
{
    const char* path = std::getenv("ORVANE_CAD_DWG_IN");
    for (auto _ : state) {
        if (!path) {
            state.SkipWithError("ORVANE_CAD_DWG_IN is not set");
            return;
        }
        state.PauseTiming();
        std::ifstream in(path, std::ios::binary);
        std::string bytes;
        in.seekg(0, std::ios::end);
        bytes.resize(size_t(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        const bool dxf = std::string(path).ends_with(".dxf");
        TDwgRef c(new cad::TDwgConverter);
        if (dxf)
            c->Text = std::move(bytes);
        state.ResumeTiming();
        if (dxf)
            c->Load();
        else
            cad::LoadDwg(*c, bytes);
        state.PauseTiming();
        state.counters["entities"] = c->SectionCount(cad::TConverter::siEntities);
        state.counters["peak_rss_mb"] = PeakRssMb();
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(CadDwgLoadFile)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
