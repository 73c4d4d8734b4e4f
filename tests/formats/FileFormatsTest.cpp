// The table of file formats, and the imports as changes of a drawing
// document with no view: one undo step each, the drawing marked changed and
// the figures found where they lie at once.

#include "DxfFixture.h"

#include "document/DrawingModel.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "formats/DxfWriter.h"
#include "formats/Formats.h"
#include "formats/MetafileImport.h"
#include "tests/support/MetafileTestSupport.h"
#include "tests/support/RecordingDxf.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>

namespace orvane::test {
namespace {

// Every main window registers the formats as it is built: each extension
// is in the table once however many windows came before.
TEST(FileFormats, RegisteringAgainKeepsOneEntryPerExtension)
{
    std::vector<std::optional<TFileFormat>> saved;
    for (const char* extension : {".dxf", ".emf", ".wmf"})
        saved.push_back(UnregisterFileFormat(extension));
    const size_t others = FileFormats().size();
    for (int window = 0; window < 3; ++window)
        RegisterFileFormats();
    EXPECT_EQ(FileFormats().size(), others + 3);

    const TFileFormat* dxf = FindFileFormat(".DXF");
    ASSERT_NE(dxf, nullptr);
    EXPECT_EQ(dxf->Extension, ".dxf");
    EXPECT_TRUE(dxf->Import && dxf->Export);
    for (const char* metafile : {".emf", ".wmf"}) {
        const TFileFormat* format = FindFileFormat(metafile);
        ASSERT_NE(format, nullptr) << metafile;
        EXPECT_TRUE(format->Import && !format->Export) << metafile;
    }
    EXPECT_EQ(FindFileFormat(".qvd"), nullptr);
    EXPECT_EQ(FindFileFormat(""), nullptr);

    // A registration replaces the entry of its extension and hands it back.
    std::optional<TFileFormat> real = RegisterFileFormat({"Mine", ".DXF", nullptr, nullptr});
    ASSERT_TRUE(real);
    EXPECT_EQ(real->Name, "AutoCad DXF File");
    EXPECT_EQ(FindFileFormat(".dxf")->Name, "Mine");
    EXPECT_EQ(FileFormats().size(), others + 3);

    for (const char* extension : {".dxf", ".emf", ".wmf"})
        UnregisterFileFormat(extension);
    EXPECT_EQ(FindFileFormat(".dxf"), nullptr);
    for (auto& format : saved)
        if (format)
            RegisterFileFormat(std::move(*format));
}

TEST(FileFormats, TheDrawingsExportSetsTheWriterUp)
{
    dxf::TDXFWriter writer;
    EXPECT_EQ(writer.PenWidthScale, -1.0L);
    EXPECT_FALSE(writer.ClipUnderFills);
    EXPECT_FALSE(writer.Hundredths);
    dxf::SetUpDrawingExport(writer);
    EXPECT_TRUE(writer.ClipUnderFills);
    EXPECT_TRUE(writer.Hundredths);
    EXPECT_EQ(writer.PenWidthScale, 0.3L);
}

// What an import must leave in a drawing with no view: one more undo step,
// the drawing changed, what came in found where it lies; an undo takes all
// of it out, a redo brings it back.
class ImportIntoModel : public DxfTest {
protected:
    ImportIntoModel()
    {
        model.SetWorkWidth(297);
        model.SetWorkHeight(210);
        model.Updated = false;
        auto mine = TLine::CreateTwoPoint(1, 1, 1, 3, 3, 0, clBlack, 0, model.LayerAt(0), true, nullptr);
        model.AppendFigure(std::move(mine));
    }

    bool Found(TFigure* figure)
    {
        TDoubleRect extent;
        figure->GetExtentRect(extent);
        const auto& near = model.FiguresNear(extent);
        return std::find(near.begin(), near.end(), figure) != near.end();
    }

    // Import runs the import, which brings BroughtIn figures on top.
    void ExpectOneUndoStep(const std::function<void()>& import, size_t broughtIn)
    {
        model.Updated = false;
        const int before = model.FigureCount();
        const int steps = model.UndoStepCount();
        import();
        ASSERT_EQ(size_t(model.FigureCount()), before + broughtIn);
        EXPECT_EQ(model.UndoStepCount(), steps + 1);
        EXPECT_TRUE(model.Updated);
        std::vector<TFigure*> brought;
        for (int i = before; i < model.FigureCount(); ++i) {
            brought.push_back(model.FigureAt(i));
            EXPECT_TRUE(Found(model.FigureAt(i))) << "figure " << i;
        }
        model.UnDo();
        EXPECT_EQ(model.FigureCount(), before);
        const auto& everywhere = model.FiguresNear({-1e6, -1e6, 1e6, 1e6});
        EXPECT_EQ(everywhere.size(), size_t(before));
        model.ReDo();
        ASSERT_EQ(size_t(model.FigureCount()), before + broughtIn);
        for (size_t i = 0; i < brought.size(); ++i) {
            EXPECT_EQ(model.FigureAt(before + int(i)), brought[i]);
            EXPECT_TRUE(Found(brought[i])) << "figure " << before + i << " after the redo";
        }
    }

    std::string Write(const std::string& text)
    {
        const std::string path = dir.filePath("in.dxf").toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TDrawingModel model;
    QTemporaryDir dir;
};

TEST_F(ImportIntoModel, ADxfImportIsOneUndoStep)
{
    const std::string file =
        Write(File({Section("ENTITIES", Join({LinePairs(0, 0, 10, 10, "A"), LinePairs(0, 10, 10, 0, "B"),
                                              LinePairs(5, 0, 5, 10, "B")}))}));
    struct Case {
        bool PerLayer;
        size_t Figures; // the one group, or the three lines
    };
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.PerLayer ? "one layer per DXF layer" : "one group");
        TImportRequest request;
        request.PerLayer = c.PerLayer;
        ExpectOneUndoStep(
            [&] {
                const TImportResult result = ImportDxfFile(model, file, request);
                EXPECT_TRUE(result.Read);
            },
            c.Figures);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ImportIntoModel, AMetafileImportIsOneUndoStep)
{
    const TMetafile picture = RecordMetafile(100, [](TCanvas& canvas) {
        canvas.Rectangle(10, 10, 50, 30);
        canvas.Rectangle(60, 60, 90, 80);
    });
    TImportRequest request;
    TFigure* group = nullptr;
    ExpectOneUndoStep([&] { group = ImportMetafile(model, picture, request); }, 1);
    auto* asGroup = dynamic_cast<TFigureGrp*>(group);
    ASSERT_NE(asGroup, nullptr);
    EXPECT_EQ(asGroup->Members.size(), 2u);
    EXPECT_TRUE(group->Selected);
}

} // namespace
} // namespace orvane::test
