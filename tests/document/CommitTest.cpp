// The model's one commit point with no widget and no QApplication: each
// operation's change goes in as one undo step that undo takes back to the
// drawing as it was and redo makes again; with recording off no step stays
// and nothing is held; a tool's figure takes the drawing's style and the
// active layer in the same call that records it.

#include "ModelFixture.h"

#include "document/DrawingChange.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <QCoreApplication>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <numbers>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// What the drawing is: each listed figure's record, bottom first. (Undo
// leaves the selection as it finds it.)
std::vector<std::vector<uint8_t>> Records(const TDrawingModel& model)
{
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < model.FigureCount(); ++i) {
        TMemoryStream stream;
        model.FigureAt(i)->SaveToStream(stream);
        const auto record = stream.Bytes();
        records.emplace_back(record.begin(), record.end());
    }
    return records;
}

// A host that does what a view does for the model: the model serves its
// figures as their drawing, and deselecting takes the marks off.
class ViewlikeHost : public RecordingHost {
public:
    TDrawingModel* Model = nullptr;
    TDrawingServices* Services() override { return Model; }
    void DeselectAll(int layerIndex) override
    {
        RecordingHost::DeselectAll(layerIndex);
        for (int i = 0; i < Model->FigureCount(); ++i)
            if (Model->IsOnLayer(Model->FigureAt(i), layerIndex))
                Model->FigureAt(i)->Deselect();
        Model->RelistSelection();
    }
};

class Commit : public ::testing::Test {
protected:
    ViewlikeHost host;
    TDrawingModel model{host};
    std::shared_ptr<int> freed = std::make_shared<int>(0);

    void SetUp() override
    {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        host.Model = &model;
        // Two crossing lines, a box and a nearly straight polyline, all
        // selected; made by the factories, whose own steps are dropped.
        model.Line(MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {}}), DoublePoint(0, 0),
                   DoublePoint(20, 20), true);
        model.Line(MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {}}), DoublePoint(0, 20),
                   DoublePoint(20, 0), true);
        model.Rectangle(MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
                        DoublePoint(30, 0), DoublePoint(40, 10), true);
        model.AddPolylineFigure(
            MakingOf(model, 0, {.Pen = {1, psSolid, clBlack}, .Brush = {bsClear, clWhite}}),
            {DoublePoint(0, 30), DoublePoint(5, 30.2), DoublePoint(10, 30), DoublePoint(15, 30.1),
             DoublePoint(20, 30)},
            true);
        model.RelistSelection();
        model.ClearUndoList();
    }

    // A line that tells when it is freed, appended to the model.
    TrackedLine* AddLine(double x1, double y1, double x2, double y2)
    {
        auto line = TFigure::New<TrackedLine>(model.LayerAt(0), true, &model);
        line->SetPointAt(1, DoublePoint(x1, y1));
        line->SetPointAt(2, DoublePoint(x2, y2));
        line->Freed = freed;
        TrackedLine* raw = line.get();
        model.AppendFigure(std::move(line));
        return raw;
    }
};

struct StepCase {
    const char* Name;
    std::function<void(TDrawingModel&)> Run;
    // What the drawing is made into first (no step kept).
    std::function<void(TDrawingModel&)> Prepare = nullptr;
};

void PrintTo(const StepCase& step, std::ostream* out) { *out << step.Name; }

// One change of each kind whose undo the other tests do not reach.
const StepCase StepCases[] = {
    {"Mirror", [](TDrawingModel& m) { m.MirrorSelection(DoublePoint(0, 50), DoublePoint(50, 50), false); }},
    {"MirrorCopy",
     [](TDrawingModel& m) { m.MirrorSelection(DoublePoint(0, 50), DoublePoint(50, 50), true); }},
    {"Rotate", [](TDrawingModel& m) { m.RotateSelection(DoublePoint(10, 10), 0.5); }},
    {"Knife", [](TDrawingModel& m) { m.KnifeSelection(DoublePoint(5, -5), DoublePoint(5, 50)); }},
    {"BreakAtCrossings", [](TDrawingModel& m) { m.InterBreakSelection(); }},
    {"RectangularArray", [](TDrawingModel& m) { m.ArrayRectSelection(2, 2, 50, 50); }},
    {"PolarArray",
     [](TDrawingModel& m) { m.ArrayPolarSelection(DoublePoint(100, 100), std::numbers::pi / 2); }},
    {"Offset", [](TDrawingModel& m) { m.OffSetSelection(2); }},
    {"ToCurves", [](TDrawingModel& m) { m.ConvertSelectionToBezier(); }},
    {"DuplicateAsCurves", [](TDrawingModel& m) { m.DuplicateSelectionAsBezier(5, 5); }},
    {"Simplify", [](TDrawingModel& m) { m.SimplfySelectedPolyline(); }},
    {"ClearLayer", [](TDrawingModel& m) { m.ClearFigures(0, true); }},
    {"Group", [](TDrawingModel& m) { m.GroupSelection(); }},
    {"OpenPolyline", [](TDrawingModel& m) { m.OpenSelectedPolyline(); },
     [](TDrawingModel& m) { m.CloseSelectedPolyline(); }},
    {"Ungroup", [](TDrawingModel& m) { m.UngroupSelection(); }, [](TDrawingModel& m) { m.GroupSelection(); }},
};

class CommitStep : public Commit, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CommitStep, IsOneStepThatUndoAndRedoTakeBackAndMakeAgain)
{
    if (GetParam().Prepare) {
        GetParam().Prepare(model);
        model.ClearUndoList();
    }
    const auto before = Records(model);
    GetParam().Run(model);
    const auto after = Records(model);
    ASSERT_NE(after, before) << "the change changed nothing";
    ASSERT_EQ(model.UndoStepCount(), 1);

    model.UnDo();
    EXPECT_EQ(Records(model), before);
    model.ReDo();
    EXPECT_EQ(Records(model), after);
    model.UnDo();
    EXPECT_EQ(Records(model), before);
    EXPECT_EQ(*freed, 0);
}

TEST_P(CommitStep, RecordsNothingAndHoldsNothingWithRecordingOff)
{
    if (GetParam().Prepare) {
        GetParam().Prepare(model);
        model.ClearUndoList();
    }
    model.SetRecordUndo(false);
    const auto before = Records(model);
    GetParam().Run(model);
    EXPECT_NE(Records(model), before);
    EXPECT_EQ(model.UndoStepCount(), 0);
    EXPECT_EQ(model.HeldFigureCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitStep, ::testing::ValuesIn(StepCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- TDrawingChange --------------------------------------------------------------------------------

TEST_F(Commit, AChangeLeftUncommittedFreesWhatItTookOut)
{
    TrackedLine* line = AddLine(0, 50, 10, 50);
    {
        TDrawingChange change(model, ukDelete);
        ASSERT_TRUE(change.Recording());
        change.Remove(line);
        EXPECT_TRUE(model.IsHeldFigure(line));
        // An exception here would leave the change as it is.
    }
    EXPECT_EQ(*freed, 1);
    EXPECT_EQ(model.HeldFigureCount(), 0u);
    EXPECT_EQ(model.UndoStepCount(), 0);
    EXPECT_EQ(model.FigureCount(), 4);
}

TEST_F(Commit, AnEmptyStepIsDroppedUnlessKept)
{
    EXPECT_FALSE(TDrawingChange(model, ukInsert).Commit());
    EXPECT_EQ(model.UndoStepCount(), 0);
    EXPECT_TRUE(TDrawingChange(model, ukDelete).Commit(TDrawingChange::esKeep));
    EXPECT_EQ(model.UndoStepCount(), 1);
    // Not asked to record: no step, kept or not.
    EXPECT_FALSE(TDrawingChange(model, ukDelete, false).Commit(TDrawingChange::esKeep));
    EXPECT_EQ(model.UndoStepCount(), 1);
}

TEST_F(Commit, FiguresAReaderPutInAreOneStep)
{
    const int first = model.FigureCount();
    AddLine(0, 60, 10, 60);
    AddLine(0, 70, 10, 70);
    model.CommitListedFrom(first);
    ASSERT_EQ(model.UndoStepCount(), 1);
    model.UnDo();
    EXPECT_EQ(model.FigureCount(), first);
    model.ReDo();
    EXPECT_EQ(model.FigureCount(), first + 2);
}

TEST_F(Commit, AFigureItsInsertCommittedIsNotCommittedTwice)
{
    // The block tool inserts a block file, which commits its own step, and
    // then commits the figure it was given.
    std::string folder = (std::filesystem::temp_directory_path() / "orvane-commit-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/Door.qvb";
    model.MakeSelectionBlock(path);
    model.ClearUndoList();
    TFigure* block = model.InsertBlockwithFileName(0, path, 10, 10);
    std::filesystem::remove_all(folder);
    ASSERT_NE(block, nullptr);
    model.CommitInserted(block);
    EXPECT_EQ(model.UndoStepCount(), 1);
    model.UnDo();
    EXPECT_EQ(model.IndexOfFigure(block), -1);
    // A figure the newest step does not hold yet is committed.
    TrackedLine* line = AddLine(0, 80, 10, 80);
    model.CommitInserted(line);
    EXPECT_EQ(model.UndoStepCount(), 1) << "the undone step went";
    EXPECT_EQ(model.UndoStep(0)->Items, std::vector<TFigure*>{line});
}

// ---- a tool's figure ---------------------------------------------------------------------------------

class CommitTraced : public Commit {
protected:
    void SetUp() override
    {
        Commit::SetUp();
        RegisterBaseFigureClasses();
        model.NewLayer("Upper");
        host.SetCurrentLayer(1);
        model.Defaults.Style.Pen = {5, psDash, clRed};
        tracer = TLine::Class().CreateTracer(0, 0);
        ASSERT_TRUE(tracer);
        tracer->TraceClick(2, 30, 40);
    }

    std::unique_ptr<TFigure> tracer;
};

TEST_F(CommitTraced, TakesTheDrawingsStyleAndTheActiveLayerAndItsStepInOneCall)
{
    TFigure* figure = model.CommitTracedFigure(TLine::Class(), *tracer, nullptr);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(model.FigureAt(model.FigureCount() - 1), figure);
    EXPECT_EQ(figure->Layer, model.LayerAt(1));
    EXPECT_EQ(figure->PenWidth, 5);
    EXPECT_EQ(figure->PenStyle, psDash);
    EXPECT_EQ(figure->PenColor, clRed);
    EXPECT_EQ(figure->GetPointAt(2).X, 30);
    ASSERT_EQ(model.UndoStepCount(), 1);
    model.UnDo();
    EXPECT_EQ(model.FigureCount(), 4);
    model.ReDo();
    EXPECT_EQ(model.FigureAt(4), figure);
}

TEST_F(CommitTraced, TheInsertHandlerMayKeepTheFigureOut)
{
    struct Decision {
        TInsertState State;
        bool Taken;
    };
    for (const Decision decision : {Decision{isDelete, false}, Decision{isDontInsert, true}}) {
        std::unique_ptr<TFigure> taken;
        TFigure* figure =
            model.CommitTracedFigure(TLine::Class(), *tracer, [&](TFigure* made, TInsertState& state) {
                EXPECT_EQ(made->PenWidth, 5);
                state = decision.State;
                if (decision.Taken)
                    taken.reset(made);
            });
        EXPECT_EQ(figure, nullptr);
        EXPECT_EQ(model.FigureCount(), 4);
        EXPECT_EQ(model.UndoStepCount(), 0);
        EXPECT_EQ(bool(taken), decision.Taken);
    }
}

TEST_F(Commit, ChangesInPlaceAreKeptBeforeTheyRun)
{
    TFigure* box = model.FigureAt(2);
    const int width = box->PenWidth;
    model.CommitModify(box, [&] { box->PenWidth = width + 3; });
    ASSERT_EQ(model.UndoStepCount(), 1);
    model.UnDo();
    EXPECT_EQ(box->PenWidth, width);
    model.ReDo();
    EXPECT_EQ(box->PenWidth, width + 3);
}

// Changes in place, recorded or not, and writes that record no step: the
// index of where figures lie finds each figure where it landed at once, and
// the drawing is marked changed.
TEST_F(Commit, ChangesInPlaceReachTheIndexAndTheChangedFlag)
{
    const auto foundWhereItLies = [&](TFigure* figure) {
        TDoubleRect e;
        figure->GetExtentRect(e);
        const auto& near = model.FiguresNear(e);
        return std::find(near.begin(), near.end(), figure) != near.end();
    };
    TFigure* box = model.FigureAt(2);
    // Figures far apart, so that the index has cells of its own for each.
    AddLine(300, 300, 310, 310);
    AddLine(600, 0, 610, 5);
    for (bool record : {true, false}) {
        SCOPED_TRACE(record ? "recording" : "not recording");
        model.SetRecordUndo(record);
        model.ClearUndoList();
        ASSERT_TRUE(foundWhereItLies(box));

        model.Updated = false;
        model.CommitModify(box, [&] { box->Move(280, 290); });
        EXPECT_TRUE(foundWhereItLies(box));
        EXPECT_TRUE(model.Updated);
        EXPECT_EQ(model.UndoStepCount(), record ? 1 : 0);

        model.Updated = false;
        model.CommitUnrecorded([&] { box->Move(-280, -290); });
        EXPECT_TRUE(foundWhereItLies(box));
        EXPECT_TRUE(model.Updated);
        EXPECT_EQ(model.UndoStepCount(), record ? 1 : 0);
        // A write that changed nothing leaves the flag alone.
        model.Updated = false;
        model.CommitUnrecorded([] { return false; });
        EXPECT_FALSE(model.Updated);

        {
            TDrawingChange change(model, ukModify);
            change.Keep(box);
            box->Move(580, 0);
            change.Commit();
        }
        EXPECT_TRUE(foundWhereItLies(box));

        // The operations on the selection that commit their change.
        model.ScaleSelection(3, 3, DoublePoint(0, 0));
        model.RotateSelection(DoublePoint(300, 300), std::numbers::pi);
        model.MirrorSelection(DoublePoint(0, 400), DoublePoint(1, 400), false);
        model.MirrorSelection(DoublePoint(900, 0), DoublePoint(900, 1), true);
        for (int i = 0; i < model.FigureCount(); ++i)
            EXPECT_TRUE(foundWhereItLies(model.FigureAt(i))) << i;
    }
}

} // namespace
} // namespace orvane::test
