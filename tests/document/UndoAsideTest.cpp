// The members a group's scale takes out of their slots (a circle stretched
// becomes an ellipse) live on aside while an undo step names them, and go
// with the last one, whichever way it goes; and a step that can no longer
// be applied leaves the undo list with a message instead of blocking it.

#include "ModelFixture.h"

#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "tests/support/ScriptedDialogs.h"

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// A host that serves the model as its figures' drawing, as a view does:
// groups ungroup into it and scale their members in it.
class ServingHost : public RecordingHost {
public:
    TDrawingModel* Model = nullptr;
    TDrawingServices* Services() override { return Model; }
};

class UndoModel : public ::testing::Test {
protected:
    UndoModel() { host.Model = &model; }

    TFigure* AddLine(double x1, double y1, double x2, double y2)
    {
        auto line = TFigure::New<TrackedLine>(model.LayerAt(0), true, &model);
        line->SetPointAt(1, DoublePoint(x1, y1));
        line->SetBasePoint(1, DoublePoint(x1, y1));
        line->SetPointAt(2, DoublePoint(x2, y2));
        line->SetBasePoint(2, DoublePoint(x2, y2));
        TFigure* raw = line.get();
        model.AppendFigure(std::move(line));
        return raw;
    }
    std::vector<TFigure*> Listed() const
    {
        std::vector<TFigure*> list;
        for (int i = 0; i < model.FigureCount(); ++i)
            list.push_back(model.FigureAt(i));
        return list;
    }
    void SelectOnly(TFigure* figure)
    {
        for (TFigure* listed : Listed())
            listed->Deselect();
        model.SelectFigure(figure);
        model.RelistSelection();
    }

    ServingHost host;
    TDrawingModel model{host};
};

// A circle that tells when it is freed.
class TrackedCircle : public TCircle {
public:
    using TCircle::TCircle;
    ~TrackedCircle() override { ++*Freed; }
    std::shared_ptr<int> Freed = std::make_shared<int>(0);
};

struct TAsideCase {
    const char* Name;
    // What makes the last step naming the circle go; true when the circle
    // is back in its group by then (and the ellipse the one aside).
    std::function<bool(TDrawingModel& model, TFigure* group)> Go;
};

const TAsideCase AsideCases[] = {
    {"the undo list cleared (a save)", [](TDrawingModel& m, TFigure*) { m.ClearUndoList(); return false; }},
    {"the steps trimmed to the newest",
     [](TDrawingModel& m, TFigure* g) {
         m.UndoCount = 1;
         m.CommitModify(g, [&] { g->Move(1, 0); });
         return false;
     }},
    {"the group's layer deleted",
     [](TDrawingModel& m, TFigure*) {
         m.DeleteLayerWithNbr(1);
         return false;
     }},
    {"the stretch undone and a new step taking its place",
     [](TDrawingModel& m, TFigure* g) {
         m.UnDo();
         m.CommitModify(g, [&] { g->Move(1, 0); });
         return true;
     }},
};

class UndoAside : public UndoModel, public ::testing::WithParamInterface<TAsideCase> {};

TEST_P(UndoAside, ACircleStretchedInItsGroupLivesAsideWhileAStepNamesIt)
{
    model.NewLayer("stuff");
    auto made = TFigure::New<TrackedCircle>(model.LayerAt(1), true, &model);
    made->SetPointAt(1, DoublePoint(50, 50));
    made->SetBasePoint(1, DoublePoint(50, 50));
    made->Radius = 5;
    TrackedCircle* circle = made.get();
    auto circleFreed = circle->Freed;
    model.AppendFigure(std::move(made));
    model.CommitInserted(circle);
    model.SelectFigure(circle);
    auto* group = static_cast<TFigureGrp*>(model.GroupSelection());
    ASSERT_NE(group, nullptr);
    model.CommitModify(group, [&] { group->Scale(DoublePoint(45, 45), 2, 1); });
    host.Flush();
    ASSERT_NE(dynamic_cast<TEllipse*>(group->Members[0].get()), nullptr);
    EXPECT_EQ(model.UndoStepCount(), 3);
    EXPECT_EQ(*circleFreed, 0);
    EXPECT_TRUE(model.IsAsideFigure(circle));
    EXPECT_TRUE(circle->Deleted);
    EXPECT_EQ(model.CheckFigureReferences(), "");

    const bool circleBack = GetParam().Go(model, group);
    host.Flush();
    EXPECT_EQ(model.CheckFigureReferences(), "");
    EXPECT_EQ(model.AsideFigureCount(), 0u);
    EXPECT_EQ(*circleFreed, circleBack ? 0 : 1);
    if (circleBack) {
        EXPECT_EQ(group->Members[0].get(), circle);
        EXPECT_FALSE(circle->Deleted);
    }
}

INSTANTIATE_TEST_SUITE_P(Model, UndoAside, ::testing::ValuesIn(AsideCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Two lines grouped, the group moved, ungrouped; then one line deleted with
// recording off. Undoing the ungrouping groups the line that is left; the
// move's step names both lines, so it cannot be undone any more: it goes,
// with a message, and the next undo takes the grouping back.
TEST_F(UndoModel, AStepThatCannotBeAppliedAnyMoreLeavesTheListWithAMessage)
{
    auto scripted = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = scripted.get();
    TDialogsOverride guard(std::move(scripted));
    dialogs->AnswerMessage(IDOK);

    TFigure* a = AddLine(0, 0, 10, 0);
    TFigure* b = AddLine(0, 10, 10, 10);
    model.SelectFigure(a);
    model.SelectFigure(b);
    TFigure* group = model.GroupSelection();
    ASSERT_NE(group, nullptr);
    model.CommitModify(group, [&] { group->Move(5, 0); });
    model.UngroupSelection();
    ASSERT_EQ(model.UndoStepCount(), 3);
    model.SetRecordUndo(false);
    SelectOnly(a);
    model.RemoveSelection();
    model.SetRecordUndo(true);
    ASSERT_EQ(Listed(), std::vector<TFigure*>{b});
    EXPECT_EQ(model.CheckFigureReferences(), "");

    model.UnDo();
    ASSERT_EQ(Listed(), std::vector<TFigure*>{group});
    EXPECT_EQ(model.CheckFigureReferences(), "");
    EXPECT_TRUE(dialogs->Calls().empty());

    model.UnDo();
    EXPECT_EQ(dialogs->MessageTexts(),
              std::vector<std::string>{"This action can no longer be undone: the figures it changed are gone. "
                                       "It was removed from the undo list."});
    EXPECT_EQ(model.UndoStepCount(), 2);
    EXPECT_EQ(model.UndoIndex(), 1);
    // Nothing of the step was applied: the line stays where the move put it.
    EXPECT_EQ(b->GetPointAt(1), DoublePoint(5, 10));
    EXPECT_EQ(Listed(), std::vector<TFigure*>{group});
    EXPECT_EQ(model.CheckFigureReferences(), "");

    model.UnDo();
    EXPECT_EQ(Listed(), std::vector<TFigure*>{b});
    EXPECT_EQ(model.CheckFigureReferences(), "");
    model.ReDo();
    EXPECT_EQ(Listed(), std::vector<TFigure*>{group});
    model.ReDo();
    EXPECT_EQ(Listed(), std::vector<TFigure*>{b});
    EXPECT_EQ(b->GetPointAt(1), DoublePoint(5, 10));
    EXPECT_EQ(model.CheckFigureReferences(), "");
    EXPECT_EQ(dialogs->MessageTexts().size(), 1u);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::test
