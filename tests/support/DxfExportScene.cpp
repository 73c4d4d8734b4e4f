/*
 * Sets up two ways of writing the same drawing to DXF, so that their cost and output can be
 * compared. The constructor fills the drawing and plays it once through a writer, keeping either
 * the finished writer or a list of line data. Export then goes through the drawing each time,
 * while WriteList starts from what was kept. Both can be called repeatedly and in either order,
 * since they write to separate paths.
 */
#include "tests/support/DxfExportScene.h"

#include "drawing/QVDrawing.h"
#include "formats/DxfExportFigures.h"
#include "formats/DxfWriter.h"
#include "formats/Formats.h"
#include "figures/Line.h"
#include "platform/Canvas.h"

#include <stdexcept>

namespace orvane::scenes {

namespace {

// The writer as the drawing's export sets it up.
void setUp(dxf::TDXFWriter& writer)
{
    dxf::SetUpDrawingExport(writer);
}

} // namespace

TDxfExportScene::TDxfExportScene(int count, const std::string& folder, bool filled)
    : drawing_(std::make_unique<TQVDrawing>()), path_(folder + "/export.dxf"), listPath_(folder + "/list.dxf")
{
    if (const TFileFormat* dxf = FindFileFormat(".dxf"); !dxf || !dxf->Export)
        RegisterFileFormat(DxfFileFormat());
    drawing_->SetAutoRefresh(false);
    drawing_->SetWorkWidth(420);
    drawing_->SetWorkHeight(297);
    if (filled) {
        TQVDrawing& d = *drawing_;
        for (int i = 0; i < count; ++i) {
            // Cells are 10 apart, 40 to a row and 28 rows: figure 45 starts at (55, 15), and
            // figure 1120 lands on figure 0 again.
            const double x = 5 + (i % 40) * 10, y = 5 + (i / 40) % 28 * 10;
            const TColor colour = TColor(0x102030 + 0x10 * (i % 13));
            switch (i % 3) {
            case 0:
                d.AddPolylineFigure(0, {DoublePoint(x, y), DoublePoint(x + 8, y), DoublePoint(x + 4, y + 7)},
                                    1, 0, clBlack, 0, 0, colour, true, false);
                break;
            case 1: d.Rectangle(0, x, y, x + 8, y + 8, 1, 0, clBlack, 6, colour, false); break;
            default: d.AddCircleFigure(0, x + 4, y + 4, 4, 1, 0, clBlack, 0, colour, false); break;
            }
        }
        // Kept as a member because WriteList saves this writer directly; lines_ stays empty in
        // this mode.
        listWriter_ = std::make_unique<dxf::TDXFWriter>();
        setUp(*listWriter_);
        drawing_->DrawToCanvas(listWriter_->GetCanvas(), 0, 0, 25);
        listWriter_->FinishCanvas();
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Even the largest offsets stay inside the 420 x 297 work area: x + 5 + i % 11 is at most
        // 415.5 and y + 3 at most 292.5.
        const double x = (i % 400) + 0.25 * (i % 7), y = (i / 400) % 290 + 0.5;
        drawing_->Model().AppendFigure(TLine::CreateTwoPoint(1 + i % 3, x, y, x + 5 + i % 11, y + 3, 0,
                                                             0x102030 + i, 0, drawing_->LayerAt(0), true,
                                                             &drawing_->Model()));
    }
    // The list: what the recording of the drawing holds, taken once.
    dxf::TDXFWriter writer;
    setUp(writer);
    drawing_->DrawToCanvas(writer.GetCanvas(), 0, 0, 25);
    writer.FinishCanvas();
    for (const auto& figure : writer.Figures) {
        // WriteList replays the list through AddLine alone, so another figure type would make the
        // two outputs differ.
        if (!dynamic_cast<const dxf::TDXFExportLine*>(figure.get()))
            throw std::runtime_error("the recording holds more than lines");
        lines_.push_back(figure->Data);
    }
}

// Defined here, where TQVDrawing is complete; the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
TDxfExportScene::~TDxfExportScene() = default;

void TDxfExportScene::Export()
{
    drawing_->ExportAsDxf(path_);
}

void TDxfExportScene::WriteList()
{
    if (listWriter_) {
        listWriter_->SaveToFile(listPath_);
        return;
    }
    dxf::TDXFWriter writer;
    setUp(writer);
    writer.Figures.reserve(lines_.size());
    for (const dxf::TDXFExportData& line : lines_)
        writer.AddLine(line);
    writer.SaveToFile(listPath_);
}

} // namespace orvane::scenes
