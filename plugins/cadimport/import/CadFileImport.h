#pragma once
// Brings one CAD file into the host's drawing through the bound host
// functions: a new layer named after the file, one host figure per record
// of the flat walk (X kept, Y negated), then the figures scaled and placed
// on a paper format (layout mode) or at a drawing scale (scale mode).

#include "plugins/cadimport/FlatExport.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvane::cad {

struct TPaperFormat {
    const char* Name;
    double Long;
    double Short;
};
// Formats 0 to 10; 11 is "automatic" and has no row.
inline constexpr std::array<TPaperFormat, 11> PaperFormats{{
    {"A0", 1189, 841}, {"A1", 841, 594}, {"A2", 594, 420}, {"A3", 420, 297}, {"A4", 297, 210}, {"A5", 210, 148},
    {"A6", 148, 105}, {"B4", 354, 250}, {"B5", 237, 182}, {"L", 430, 278}, {"T", 279, 215},
}};
inline constexpr int32_t AutomaticPaper = 11;

struct TDrawingScale {
    const char* Caption;
    double Factor;
};
inline constexpr std::array<TDrawingScale, 29> DrawingScales{{
    {"100:1", 100},     {"50:1", 50},        {"40:1", 40},         {"20:1", 20},        {"10:1", 10},
    {"5:1", 5},         {"4:1", 4},          {"2.5:1", 2.5},       {"2:1", 2},          {"1:1", 1},
    {"1:2.5", 0.4},     {"1:4", 0.25},       {"1:5", 0.2},         {"1:10", 0.1},       {"1:15", 1.0 / 15},
    {"1:20", 0.05},     {"1:25", 0.04},      {"1:40", 0.025},      {"1:50", 0.02},      {"1:75", 1.0 / 75},
    {"1:100", 0.01},    {"1:200", 0.005},    {"1:400", 0.0025},    {"1:500", 0.002},    {"1:800", 0.00125},
    {"1:1000", 0.001},  {"1:2000", 0.0005},  {"1:5000", 0.0002},   {"1:10000", 0.0001},
}};
inline constexpr int32_t OneToOneScale = 9;

struct TImportRequest {
    bool ScaleMode = false;
    std::string FileName;
    // Layout mode: the paper format 0 to 11; scale mode: the scale 0 to 28.
    int32_t Index = AutomaticPaper;
    bool ClearBefore = true;
    // Hears from the file's load (none: the load runs silently).
    TPictureProgress Progress;
};

enum class TImportResult {
    Imported,
    // A layer named like the file is there already (the user was told).
    LayerExists,
    // The user kept the drawing's unsaved changes: nothing was done.
    Cancelled,
    // The user stopped the file's load: nothing was done.
    LoadCancelled,
};

// The file's name without its folder.
std::string FileNamePart(const std::string& path);

// The layer a file's figures go to: the file name with its extension's dot
// made "_" ("plan.dxf" gives "plan_dxf").
std::string ImportLayerName(const std::string& fileName);

// Imports the file. A file that cannot be read raises std::runtime_error
// with the reader's message before anything of the drawing changes. With
// ClearBefore the drawing is emptied first; when it has unsaved changes the
// user is asked first, as File New does.
TImportResult ImportCADFile(const TImportRequest& request);

// Adds the host figure for one record (the walk's procedure).
void ImportEntityProc(const TCADEntityRecord& record, void* userData);

} // namespace orvane::cad
