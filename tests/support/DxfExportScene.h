#pragma once
// The side-by-side figure of the DXF export (bench/DxfExportBench.cpp), kept
// here so that the DXF tests can check it once at a small size: a drawing of
// lines exported through the drawing's export entry, against the same
// entities written by the writer's group writers straight from a list of
// their coordinates (taken once, up front, from the recording).

#include "dxf/DxfExportData.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane {
class TQVDrawing;
} // namespace orvane

namespace orvane::scenes {

class TDxfExportScene {
public:
    TDxfExportScene(int count, const std::string& folder);
    ~TDxfExportScene();

    // Subject: the drawing painted, recorded, played into figures, clipped
    // and written as a file.
    void Export();
    // Baseline: the same lines handed to a writer with the same settings
    // from the list, clipped and written as a file.
    void WriteList();

    const std::string& ExportPath() const { return path_; }
    const std::string& ListPath() const { return listPath_; }
    size_t Entities() const { return lines_.size(); }

private:
    std::unique_ptr<TQVDrawing> drawing_;
    std::vector<dxf::TDXFExportData> lines_;
    std::string path_, listPath_;
};

} // namespace orvane::scenes
