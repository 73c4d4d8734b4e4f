// Importing another drawing file as one group, and the DXF import and
// export entries against a recording DXF format.

#include "DocumentFixture.h"

#include "figures/FigureGrp.h"
#include "figures/Rectangle.h"
#include "tests/support/RecordingDxf.h"
#include "tests/support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <fstream>

namespace orvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds source drawings, saves them to real files in a temporary directory, since the import
// takes a path, and replaces the dialogs by scripted ones, so that messages can be read back
// instead of shown.
class ImportDrawing : public DocumentTest {
protected:
    // The saved bytes also serve to compare whole drawings: equal bytes before and after mean that
    // nothing that is saved has changed. Tests that compare this way turn the preview off first.
    Bytes Save(TQVDrawing& d)
    {
        TMemoryStream out;
        d.SaveToStream(out);
        return {out.Bytes().begin(), out.Bytes().end()};
    }
    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a reader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // A drawing file with two boxes, the second on its layer 2 (of 3).
    Bytes SourceFile(int boxes = 2)
    {
        TestDrawing source;
        source.SaveWithPreview = false;
        source.NewLayer("Second");
        source.NewLayer("Third");
        for (int i = 0; i < boxes; ++i) {
            // Box i spans x from 10 + 30i to 30 + 30i: 10 to 30 for the first, 40 to 60 for the
            // second. Together they reach from 10 to 60, which the import test expects as the
            // group's frame.
            auto box =
                TRectangle::Create(DoublePoint(10 + 30 * i, 10), DoublePoint(30 + 30 * i, 40), {1, 0, clRed},
                                   {1, clBlue}, {source.LayerAt(i == 1 ? 2 : 0), true, &source.Model()});
            box->Name = "Box " + std::to_string(i + 1);
            source.Model().AppendFigure(std::move(box));
        }
        return Save(source);
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : dialogs->Calls())
            texts.push_back(call.Text);
        return texts;
    }

    // Must stay declared before the override, whose initializer assigns it. Declared after, its
    // own null initializer would wipe the pointer. The override's unique_ptr owns the object; this
    // one only looks at it.
    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
    QTemporaryDir dir;
};

TEST_F(ImportDrawing, EachImportAddsOneGroupOfTheFilesFigures)
{
    auto& d = Make();
    // Gives the drawing layers 0 and 1 but no layer 2, so the second box's layer number has no
    // match here.
    d.NewLayer("Second");
    std::vector<TInsertReason> reasons;
    d.OnObjectInserted = [&](QObject*, TInsertReason r) { reasons.push_back(r); };
    // Cleared so that the check below shows the import itself setting it.
    d.Updated = false;
    const std::string file = WriteFile("two.qvd", SourceFile());

    // The same file twice: each import must make a group of its own and report one insertion.
    TFigure* first = d.ImportDrawing(1, file);
    TFigure* second = d.ImportDrawing(1, file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d.FigureCount(), 2);
    EXPECT_EQ(d.FigureAt(1), second); // on top
    EXPECT_EQ(reasons, (std::vector<TInsertReason>{irLoad, irLoad}));
    EXPECT_TRUE(d.Updated);
    for (TFigure* figure : {first, second}) {
        auto* group = dynamic_cast<TFigureGrp*>(figure);
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->Selected);
        EXPECT_EQ(group->Layer, d.LayerAt(1));
        ASSERT_EQ(group->Members.size(), 2u);
        EXPECT_EQ(group->Members[0]->Name, "Box 1");
        // Layer 0 exists here; layer 2 does not: that member goes on the target layer.
        EXPECT_EQ(group->Members[0]->Layer, d.LayerAt(0));
        EXPECT_EQ(group->Members[1]->Layer, d.LayerAt(1));
        // The members were read from another drawing's file, yet must refer to this drawing's
        // model. The cast gives both pointers the same base type for the comparison.
        for (auto& member : group->Members)
            EXPECT_EQ(member->Drawing, static_cast<TDrawingServices*>(&d.Model()));
        // The frame holds the members.
        TDoubleRect r;
        group->GetExtentRect(r);
        EXPECT_DOUBLE_EQ(r.Left, 10);
        EXPECT_DOUBLE_EQ(r.Right, 60);
    }
    EXPECT_TRUE(Messages().empty());
    // Undo has nothing of it.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

TEST_F(ImportDrawing, LayerOutOfRangeMeansLayerZeroAndEmptyFileAnEmptyGroup)
{
    auto& d = Make();
    // Layer 7 doesn't exist in this drawing, and the file holds no figures. The import still
    // succeeds, with a group that has no members.
    auto* group = dynamic_cast<TFigureGrp*>(d.ImportDrawing(7, WriteFile("none.qvd", SourceFile(0))));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->Members.empty());
    EXPECT_EQ(group->Layer, d.LayerAt(0));
    EXPECT_EQ(d.FigureCount(), 1);
}

TEST_F(ImportDrawing, RefusedFilesBringNothingIn)
{
    auto& d = Make();
    AddLine(1, 1, 50, 50);
    d.SaveWithPreview = false;
    // The reference for the damaged files below: after each refusal the drawing must save to
    // exactly these bytes.
    const Bytes before = Save(d);
    const Bytes good = SourceFile();

    // A file that does not open: nothing, silently.
    EXPECT_EQ(d.ImportDrawing(0, dir.filePath("missing.qvd").toStdString()), nullptr);
    EXPECT_TRUE(Messages().empty());

    Bytes wrong = good;
    // Flipping the first byte spoils the start of the file, so it is refused as a format before
    // any figure is read.
    wrong[0] ^= 0xFF;
    EXPECT_EQ(d.ImportDrawing(0, WriteFile("wrong.qvd", wrong)), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Not a Valid Stream Format");

    // Cut anywhere in the figure records, or a count beyond them.
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes bigCount = good;
    const std::string marker = "Figures";
    auto at = std::search(bigCount.begin(), bigCount.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bigCount.end());
    // The count is found by the section's name: with the name at n, it starts at n + 7 + 1 = n +
    // 8. Setting two of its bytes to 0xFF promises far more figures than the file has.
    const size_t countAt = size_t(at - bigCount.begin()) + marker.size() + 1;
    bigCount[countAt] = 0xFF;
    bigCount[countAt + 1] = 0xFF;
    std::vector<Case> cases = {{"count", bigCount}};
    // The cuts lose the last byte, lose the last 20 bytes, end two bytes into the count, and leave
    // only the first 12 bytes.
    for (size_t cut : {good.size() - 1, good.size() - 20, countAt + 2, size_t(12)})
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut))});
    for (const Case& c : cases) {
        // The cut files share one name, so the size is added to tell them apart in a failure.
        SCOPED_TRACE(c.name + std::to_string(c.bytes.size()));
        const size_t messages = Messages().size();
        EXPECT_EQ(d.ImportDrawing(0, WriteFile("damaged.qvd", c.bytes)), nullptr);
        // One message for each damaged file, no more, and no figures left over from the part that
        // could be read.
        EXPECT_EQ(Messages().size(), messages + 1);
        EXPECT_EQ(Save(d), before);
    }
}

TEST_F(ImportDrawing, OnlyTheFirstFigureSectionComesIn)
{
    auto& d = Make();
    Bytes file = SourceFile(1);
    // The file's last section again, with its count raised.
    const std::string marker = "Figures";
    auto at = std::search(file.begin(), file.end(), marker.begin(), marker.end());
    ASSERT_NE(at, file.end());
    // The section starts 4 bytes before its name. The same step back from "Joins" gives its end,
    // so the copy holds the whole figure section and nothing of the next.
    const auto sectionStart = at - 4;
    const std::string joins = "Joins";
    auto end = std::search(at, file.end(), joins.begin(), joins.end()) - 4;
    Bytes section(sectionStart, end);
    // The section was copied out beforehand because this insertion may move the buffer. The
    // iterators into the file are not valid after it.
    file.insert(file.end(), section.begin(), section.end());
    // Byte 10 is the count of sections. Without raising it the reader would have no reason to look
    // at the appended copy, and the test would prove nothing.
    file[10] = uint8_t(file[10] + 1);
    auto* group = dynamic_cast<TFigureGrp*>(d.ImportDrawing(0, WriteFile("twice.qvd", file)));
    ASSERT_NE(group, nullptr);
    // One box and not two: the repeated section adds nothing to the group.
    EXPECT_EQ(group->Members.size(), 1u);
    EXPECT_EQ(d.FigureCount(), 1);
}

TEST_F(ImportDrawing, ImportedAndLoadedGroupsBelongToTheDrawing)
{
    // A group read from a file ungroups into the drawing it is in.
    auto& d = Make();
    TestDrawing source;
    source.SaveWithPreview = false;
    auto group = TFigureGrp::Create(source.LayerAt(0), &source.Model());
    group->AddFigure(TRectangle::Create(DoublePoint(10, 10), DoublePoint(20, 20), {1, 0, clRed}, {1, clBlue},
                                        {source.LayerAt(0), true, &source.Model()}));
    source.Model().AppendFigure(std::move(group));
    const Bytes bytes = Save(source);

    TViewStream in(bytes);
    d.LoadFromStream(in);
    ASSERT_EQ(d.FigureCount(), 1);
    auto* loaded = dynamic_cast<TFigureGrp*>(d.FigureAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Members.size(), 1u);
    EXPECT_EQ(loaded->Members[0]->Drawing, static_cast<TDrawingServices*>(&d.Model()));

    auto* imported = dynamic_cast<TFigureGrp*>(d.ImportDrawing(0, WriteFile("group.qvd", bytes)));
    ASSERT_NE(imported, nullptr);
    // The import wraps the file's figures in a new group, so the file's own group is now a member
    // and the box lies two levels down. The drawing must be set at that depth too.
    auto* nested = dynamic_cast<TFigureGrp*>(imported->Members.at(0).get());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Members.at(0)->Drawing, static_cast<TDrawingServices*>(&d.Model()));
}

// ---- DXF --------------------------------------------------------------------------------------

class DxfEntries : public ImportDrawing {
protected:
    // The order of these three matters: the plain pointer and the registered format are both made
    // from the log, so it has to come first. The tests set the converter's behaviour through dxf
    // and read what was recorded through log.
    std::shared_ptr<TRecordingDXF::TLog> log = std::make_shared<TRecordingDXF::TLog>();
    TRecordingDXF::TLog* dxf = log.get();
    TFormatOverride registered{TRecordingDXF::Format(log)};
};

TEST_F(DxfEntries, ImportPassesTheOptionsFiresOnceAndRepaints)
{
    auto& d = Make();
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason r) {
        EXPECT_EQ(r, irCreate);
        ++inserted;
    };
    bool refreshOff = false;
    // Stands in for the conversion and runs in the middle of the import, the only moment when the
    // refresh can be seen switched off.
    dxf->Convert = [&](TDrawingModel&) {
        refreshOff = !d.AutoRefresh();
        d.Model().AppendFigure(TRectangle::Create(DoublePoint(10, 10), DoublePoint(40, 40), {1, 0, clRed}, {bsSolid, clRed},
                                          {d.LayerAt(0), true, &d.Model()}));
    };
    // All four pairs of options, so that swapped or fixed arguments would show. The counter starts
    // again each time, as one import must report one insertion.
    for (bool perLayer : {false, true}) {
        for (bool withPoints : {false, true}) {
            inserted = 0;
            d.ImportDXF("in.dxf", perLayer, withPoints);
            EXPECT_EQ(log->PerLayer, perLayer);
            EXPECT_EQ(log->WithPoints, withPoints);
            EXPECT_EQ(inserted, 1);
        }
    }
    EXPECT_TRUE(refreshOff);
    EXPECT_TRUE(d.AutoRefresh());
    EXPECT_EQ(log->Calls.front(), "Create in.dxf");
    // Repainted: the figure is on the surface.
    EXPECT_EQ(ScreenPixel(Device(25, 25)), clRed);
}

TEST_F(DxfEntries, AThrowingConverterIsReportedAndCleansUp)
{
    auto& d = Make();
    dxf->Convert = [](TDrawingModel&) { throw std::runtime_error("bad entity"); };
    d.ImportDXF("in.dxf", false, true);
    // The refresh was switched off for the import, so it must come back on even when the converter
    // throws. Otherwise the drawing would stop repainting.
    EXPECT_TRUE(d.AutoRefresh());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "bad entity");

    // Nothing registered: said plainly.
    UnregisterFileFormat(".dxf");
    d.ImportDXF("in.dxf", false, true);
    EXPECT_EQ(Messages().back(), SDXFUnavailable);
    EXPECT_TRUE(d.AutoRefresh());
    // Import reports the missing format in a dialog, but export throws, so its callers have to
    // catch.
    EXPECT_THROW(d.ExportAsDxf("out.dxf"), EDXFUnavailable);
}

TEST_F(DxfEntries, ExportPaintsThePageAtZoom25AndLeavesTheDrawing)
{
    auto& d = Make();
    d.SaveWithPreview = false;
    AddLine(10, 20, 30, 20);
    const Bytes before = Save(d);
    d.ExportAsDxf("out.dxf");
    EXPECT_EQ(log->Calls, (std::vector<std::string>{"Export"}));
    EXPECT_EQ(log->SavedTo, "out.dxf");
    // The page's corner at the origin, 25 × DotsPerMilOrig pixels per millimetre.
    const double scale = 25 * d.DotsPerMilOrig();
    const TCanvasCall* move = log->Canvas->Last("MoveTo");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->args, (std::vector<int>{Round(10 * scale), Round(20 * scale)}));
    // The export paints at another zoom, and nothing of that may remain in what the drawing saves.
    EXPECT_EQ(Save(d), before);
}

} // namespace
} // namespace orvane::test
