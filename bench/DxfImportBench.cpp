// The DXF import of a million-entity R12 file (lines, circles, arcs, texts,
// polylines and inserts, written here from a fixed seed) into a drawing,
// against a raw scan of the same bytes: the file read in the same blocks and
// every line end found with memchr.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "bench/MillionDxf.h"
#include "drawing/QVDrawing.h"
#include "formats/Formats.h"
#include "platform/Dialogs.h"
#include "tests/support/RecordingDxf.h"
#include "tests/support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The million-entity text written to Path.
std::string writeR12(const std::string& path, int count)
{
    const std::string out = MillionEntityDxf(count);
    std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
    return path;
}

// The file read in the reader's blocks, every line end found.
size_t scanLines(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::vector<char> block(size_t(1) << 20);
    size_t lines = 0, got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
        for (const char *at = block.data(), *end = block.data() + got;
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
            ++lines;
    std::fclose(file);
    return lines;
}

void Compare_DxfImportMillionEntities(benchmark::State& state)
{
    EnsureGuiApplication();
    TDialogsOverride quiet{std::make_unique<test::TQuietDialogs>()};
    test::TFormatOverride dxf{DxfFileFormat()};
    QTemporaryDir folder;
    const std::string path = writeR12(folder.filePath("million.dxf").toStdString(), int(state.range(0)));
    std::unique_ptr<TQVDrawing> drawing;
    size_t lines = 0;
    bool imported = true;
    TComparison c;
    c.Baseline = "raw scan of the same bytes (memchr)";
    c.Aim = 13;
    c.Rounds = 5;
    c.Subject = {[&] {
                     drawing.reset();
                     drawing = std::make_unique<TQVDrawing>();
                 },
                 [&] { imported = drawing->ImportDXF(path, false, false) && imported; }};
    c.Base = {nullptr, [&] { lines = scanLines(path); }};
    RunComparison(state, c);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
    state.counters["file_mb"] = double(QFileInfo(QString::fromStdString(path)).size()) / (1024 * 1024);
    if (!imported || lines == 0 || !drawing || drawing->FigureCount() != 1)
        state.SkipWithError("the file was not imported");
    drawing.reset();
}
BENCHMARK(Compare_DxfImportMillionEntities)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
