#pragma once
// The side-by-side figure of the DXF export (bench/DxfExportBench.cpp), kept
// here so that the DXF tests can check it once at a small size: a drawing of
// lines exported through the drawing's export entry, against the same
// entities written by the writer's group writers straight from a list of
// their coordinates (taken once, up front, from the recording).

#include "formats/DxfExportData.h"
#include "formats/DxfWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane {
class TQVDrawing;
} // namespace orvane

namespace orvane::scenes {

class TDxfExportScene {
public:
    // Count lines; or, Filled, Count closed figures with fills (solid
    // triangles, cross-hatched rectangles, solid circles), whose fills come
    // as hatches and hatch lines.
    TDxfExportScene(int count, const std::string& folder, bool filled = false);
    ~TDxfExportScene();

    // Subject: the drawing painted, recorded, played into figures, clipped
    // and written as a file.
    void Export();
    // Baseline: the same lines handed to a writer with the same settings
    // from the list, clipped and written as a file (filled: the figures the
    // recording played into, written as a file).
    void WriteList();

    const std::string& ExportPath() const { return path_; }
    const std::string& ListPath() const { return listPath_; }
    // The figures the recording plays into.
    size_t Entities() const { return listWriter_ ? listWriter_->Figures.size() : lines_.size(); }

private:
    std::unique_ptr<TQVDrawing> drawing_;
    std::vector<dxf::TDXFExportData> lines_;
    // Filled: the writer holding what the recording played into.
    std::unique_ptr<dxf::TDXFWriter> listWriter_;
    std::string path_, listPath_;
};

} // namespace orvane::scenes
