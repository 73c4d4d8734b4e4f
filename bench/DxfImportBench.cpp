// The DXF import of a million-entity R12 file (lines, circles, arcs, texts,
// polylines and inserts, written here from a fixed seed) into a drawing,
// against a raw scan of the same bytes: the file read in the same blocks and
// every line end found with memchr.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/QVDrawing.h"
#include "dxf/DxfImport.h"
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

// A DXF file of Count entities in ENTITIES, one block of three entities for the inserts.
std::string writeR12(const std::string& path, int count)
{
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> kind(0, 5), colour(1, 255);
    std::string out;
    out.reserve(size_t(count) * 110);
    char number[64];
    auto pair = [&](int code, const char* value) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    };
    auto real = [&](int code, double value) {
        std::snprintf(number, sizeof number, "%.6f", value);
        pair(code, number);
    };
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(9, "$EXTMIN");
    real(10, 0);
    real(20, 0);
    pair(9, "$EXTMAX");
    real(10, 1000);
    real(20, 1000);
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (const char* name : {"Walls", "Doors", "Text"}) {
        pair(0, "LAYER");
        pair(2, name);
        pair(70, "0");
        pair(62, "3");
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    pair(0, "BLOCK");
    pair(8, "0");
    pair(2, "Door");
    pair(70, "0");
    real(10, 0);
    real(20, 0);
    pair(0, "LINE");
    pair(8, "0");
    real(10, 0);
    real(20, 0);
    real(11, 1);
    real(21, 0);
    pair(0, "ARC");
    pair(8, "0");
    real(10, 0);
    real(20, 0);
    real(40, 1);
    real(50, 0);
    real(51, 90);
    pair(0, "CIRCLE");
    pair(8, "0");
    real(10, 0.5);
    real(20, 0.5);
    real(40, 0.1);
    pair(0, "ENDBLK");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    static const char* layers[] = {"Walls", "Doors", "Text"};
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
            pair(0, "CIRCLE");
            pair(8, layer);
            pair(62, std::to_string(colour(random)).c_str());
            real(10, x);
            real(20, y);
            real(40, 5);
            break;
        case 2:
            pair(0, "ARC");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 7);
            real(50, 30);
            real(51, 200);
            break;
        case 3:
            pair(0, "TEXT");
            pair(8, layer);
            real(10, x);
            real(20, y);
            real(40, 2.5);
            pair(1, "Room 12");
            break;
        case 4:
            pair(0, "POLYLINE");
            pair(8, layer);
            pair(66, "1");
            pair(70, "1");
            for (int v = 0; v < 4; ++v) {
                pair(0, "VERTEX");
                pair(8, layer);
                real(10, x + v * 3);
                real(20, y + (v % 2) * 3);
            }
            pair(0, "SEQEND");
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
    test::TDXFOverride dxf{std::make_unique<TDxfImportInterchange>()};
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
