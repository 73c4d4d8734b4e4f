#include "tests/support/DxfExportScene.h"

#include "drawing/QVDrawing.h"
#include "dxf/DxfExportFigures.h"
#include "dxf/DxfWriter.h"
#include "figures/Line.h"

#include <stdexcept>

namespace orvane::scenes {

namespace {

// The writer as the drawing's export sets it up.
void setUp(dxf::TDXFWriter& writer)
{
    writer.SetClipUnderFills(true);
    writer.SetRawLineweight(true);
    writer.PenWidthScale = 0.3L;
}

} // namespace

TDxfExportScene::TDxfExportScene(int count, const std::string& folder)
    : drawing_(std::make_unique<TQVDrawing>()), path_(folder + "/export.dxf"), listPath_(folder + "/list.dxf")
{
    if (!dynamic_cast<dxf::TDXFWriterInterchange*>(DXFInterchange()))
        dxf::RegisterDXFWriter();
    drawing_->SetAutoRefresh(false);
    drawing_->SetWorkWidth(420);
    drawing_->SetWorkHeight(297);
    for (int i = 0; i < count; ++i) {
        const double x = (i % 400) + 0.25 * (i % 7), y = (i / 400) % 290 + 0.5;
        drawing_->AppendFigure(TLine::CreateTwoPoint(1 + i % 3, x, y, x + 5 + i % 11, y + 3, 0, 0x102030 + i, 0,
                                                     drawing_->LayerAt(0), true, drawing_.get()));
    }
    // The list: what the recording of the drawing holds, taken once.
    dxf::TDXFWriter writer;
    setUp(writer);
    drawing_->DrawToCanvas(writer.GetCanvas(), 0, 0, 25);
    writer.FinishCanvas();
    for (const auto& figure : writer.Figures) {
        if (!dynamic_cast<const dxf::TDXFExportLine*>(figure.get()))
            throw std::runtime_error("the recording holds more than lines");
        lines_.push_back(figure->Data);
    }
}

TDxfExportScene::~TDxfExportScene() = default;

void TDxfExportScene::Export()
{
    drawing_->ExportAsDxf(path_);
}

void TDxfExportScene::WriteList()
{
    dxf::TDXFWriter writer;
    setUp(writer);
    writer.Figures.reserve(lines_.size());
    for (const dxf::TDXFExportData& line : lines_)
        writer.AddLine(line);
    writer.SaveToFile(listPath_);
}

} // namespace orvane::scenes
