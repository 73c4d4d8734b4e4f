// Figures that other figures keep hold of, through the program's window as a
// user drives it: lines drawn on a layer of their own and grouped, the
// grouping undone or the group ungrouped, the layer deleted from the Layers
// dialog, then Ctrl+Y or Ctrl+Z; a circle pasted inside a copy of itself and
// stretched by its group's side handle; a copy pasted inside a closed figure
// that is then grouped, the group moved, stretched, turned, mirrored or
// deleted, each step undone and redone, and the drawing saved and opened
// again; a paste inside a circle undone and redone; a picture clipped to a
// group, turned, the turn undone, and deleted. After each the drawing shows
// and saves only what the user made, names no figure it does not hold, and
// closes cleanly.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/CadInterface.h"
#include "app/LayerDialog.h"
#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/BMPObject.h"
#include "figures/CommandIds.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "hostapi/qv.h"
#include "platform/Round.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedDrawingDialogs.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

class FigureLinks : public MainWindowFixture {
protected:
    // The one figure selected is copied and the copy pasted: it goes
    // inside that figure. The copy, or null.
    TFigure* pasteCopyInside()
    {
        key(Qt::Key_C);
        const int before = q->FigureCount();
        key(Qt::Key_V);
        if (q->FigureCount() != before + 1)
            return nullptr;
        return q->FigureAt(before);
    }
    // A circle drawn and selected, its copy pasted inside it, then the
    // circle alone grouped (Ctrl+A does not take the copy, Ctrl+G): the
    // copy, and the circle where asked.
    void groupCircleWithCopyInside(TFigure*& pasted, TFigure** circle = nullptr)
    {
        draw("TCircle", 60, 60, 80, 60);
        if (circle)
            *circle = q->FigureAt(0);
        key(Qt::Key_A);
        pasted = pasteCopyInside();
        ASSERT_NE(pasted, nullptr);
        q->DeselectAll(0);
        key(Qt::Key_A);
        key(Qt::Key_G);
        ASSERT_EQ(q->FigureCount(), 2);
    }
    // Whether Inside is drawn inside Container (and only there).
    static bool drawnInside(TFigure* inside, TFigure* container)
    {
        return inside->IsInside && container->InsideObjects().vec() == std::vector<TFigure*>{inside};
    }
    static TDoublePoint offset(const TDoublePoint& from, const TDoublePoint& to)
    {
        return DoublePoint(to.X - from.X, to.Y - from.Y);
    }

    // ---- the Layers dialog, opened from its command ----
    TLayerD& layers()
    {
        TQuarvCommand* show = form->CadInterface1->FindCommand("Show Layers Dialog");
        EXPECT_NE(show, nullptr);
        if (show)
            show->Execute(nullptr);
        auto* dialog = dynamic_cast<TQVLayerDlg*>(form->CadInterface1->LayerDialog());
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog->Form()));
        return *dialog->Form();
    }
    void layerCell(int row, int col)
    {
        QTableWidget& grid = *layers().Grid;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, col)).center());
    }
    void layerMenu(const char* caption)
    {
        TLayerD& form = layers();
        QTest::mouseClick(form.But, Qt::LeftButton);
        for (QAction* action : form.pMenu->actions())
            if (action->text() == QLatin1String(caption)) {
                QTest::mouseClick(form.pMenu, Qt::LeftButton, {}, form.pMenu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    }

    // ---- what a drawing holds, as text ----
    // Each listed figure by its class and points (to a tenth of a
    // millimetre), a group as its members in brackets.
    static std::string describe(TFigure& figure)
    {
        std::string text = figure.ClassName();
        if (auto* group = dynamic_cast<TFigureGrp*>(&figure)) {
            text += "[";
            for (auto& member : group->Members)
                text += describe(*member) + ";";
            return text + "]";
        }
        for (int i = 1; i <= figure.PointCount; ++i) {
            const TDoublePoint p = figure.GetPointAt(i);
            text += " " + std::to_string(Round(p.X * 10)) + "," + std::to_string(Round(p.Y * 10));
        }
        return text;
    }
    static std::vector<std::string> listed(TQuarvel& drawing)
    {
        std::vector<std::string> list;
        for (int i = 0; i < drawing.FigureCount(); ++i)
            list.push_back(describe(*drawing.FigureAt(i)));
        return list;
    }
    // Saved and opened again, the drawing lists the same figures.
    void expectSavedAsShown()
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string file = folder.filePath(QStringLiteral("links.qvd")).toStdString();
        q->SaveToFile(file);
        TQuarvel reopened;
        ASSERT_TRUE(reopened.LoadFromFile(file));
        EXPECT_EQ(reopened.Model().CheckFigureReferences(), "");
        EXPECT_EQ(listed(reopened), listed(*q));
    }
};

// Lines drawn on the layer "walls", Ctrl+A, Ctrl+G, then Ctrl+Z (or
// Ctrl+Shift+G), Delete Layer of "walls" (Yes to its question), maybe two
// lines more, then Ctrl+Y (or Ctrl+Z) three times: the lines went with
// their layer, so nothing of them comes back, no group at all, and the two
// lines drawn since stay as they were drawn (undone and redone by their own
// steps only).
TEST_F(FigureLinks, AGroupingUndoneOrUndoneUngroupingAfterItsLayerWasDeletedBringsNothingBack)
{
    struct TCase {
        const char* Name;
        bool Ungroup;
        bool LinesBetween;
    };
    const TCase cases[] = {
        {"Ctrl+G, Ctrl+Z, Delete Layer, Ctrl+Y", false, false},
        {"… with two lines drawn before Ctrl+Y", false, true},
        {"Ctrl+G, Ungroup, Delete Layer, Ctrl+Z", true, false},
        {"… with two lines drawn before Ctrl+Z", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        dialogs->AnswerText(TScriptedDialogs::dkInput, "walls");
        layerMenu("New Layer");
        ASSERT_EQ(q->LayerCount(), 2);
        layerCell(1, 0);
        ASSERT_EQ(q->ActiveLayer(), 1);
        q->setFocus();
        draw("TLine", 20, 20, 80, 20);
        draw("TLine", 20, 40, 80, 40);
        ASSERT_EQ(q->FigureCount(), 2);
        key(Qt::Key_A);
        key(Qt::Key_G);
        ASSERT_EQ(q->FigureCount(), 1);
        ASSERT_NE(dynamic_cast<TFigureGrp*>(q->FigureAt(0)), nullptr);
        if (c.Ungroup)
            key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        else
            key(Qt::Key_Z);
        ASSERT_EQ(q->FigureCount(), 2);

        // The question before the layer goes with its lines, answered Yes.
        const size_t shown = dialogs->MessageTexts().size();
        dialogs->AnswerMessage(IDYES);
        layerMenu("Delete Layer");
        ASSERT_EQ(dialogs->MessageTexts().size(), shown + 1);
        EXPECT_EQ(dialogs->MessageTexts().back(),
                  "Delete layer \"walls\" and its 2 figures? This cannot be undone.");
        ASSERT_EQ(q->LayerCount(), 1);
        EXPECT_EQ(q->FigureCount(), 0);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");

        std::vector<std::string> drawn;
        q->setFocus();
        if (c.LinesBetween) {
            draw("TLine", 30, 60, 90, 70);
            draw("TLine", 30, 80, 90, 90);
            drawn = listed(*q);
            ASSERT_EQ(drawn.size(), 2u);
        }
        const int last = c.Ungroup ? Qt::Key_Z : Qt::Key_Y;
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE(press);
            key(last);
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
            for (int i = 0; i < q->FigureCount(); ++i)
                EXPECT_EQ(dynamic_cast<TFigureGrp*>(q->FigureAt(i)), nullptr) << describe(*q->FigureAt(i));
        }
        // Undone, the two lines went by their own steps; redone, they are
        // back where they were drawn.
        EXPECT_EQ(listed(*q), c.Ungroup ? std::vector<std::string>{} : drawn);
        key(Qt::Key_Y);
        key(Qt::Key_Y);
        EXPECT_EQ(listed(*q), drawn);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        ASSERT_NO_FATAL_FAILURE(expectSavedAsShown());
        close();
    }
}

// A circle copied and pasted while it is selected draws the copy inside
// itself. Grouped and stretched by the group's side handle, it becomes an
// ellipse: the copy stays inside the ellipse, moves with it, is saved
// inside it, and the drawing closes cleanly with the circle gone.
TEST_F(FigureLinks, AFigurePastedInsideACircleStaysInsideTheEllipseItIsStretchedTo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    draw("TCircle", 60, 60, 80, 60);
    ASSERT_EQ(q->FigureCount(), 1);
    TFigure* circle = q->FigureAt(0);
    key(Qt::Key_A);
    ASSERT_TRUE(circle->Selected);
    key(Qt::Key_C);
    key(Qt::Key_V);
    ASSERT_EQ(q->FigureCount(), 2);
    TFigure* pasted = q->FigureAt(1);
    ASSERT_TRUE(pasted->IsInside);

    // Ctrl+A takes the circle alone (what lies inside it is not picked).
    q->DeselectAll(0);
    key(Qt::Key_A);
    EXPECT_FALSE(pasted->Selected);
    key(Qt::Key_G);
    auto* group = dynamic_cast<TFigureGrp*>(q->FigureAt(0));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Members.size(), 1u);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    group->GetExtent(maxX, maxY, minX, minY);
    // The right side's handle, half way up, dragged 20 mm to the right.
    drag(maxX, (minY + maxY) / 2, maxX + 20, (minY + maxY) / 2);
    ASSERT_EQ(group->Members.size(), 1u);
    TFigure* ellipse = group->Members[0].get();
    ASSERT_NE(dynamic_cast<TEllipse*>(ellipse), nullptr);
    ASSERT_EQ(dynamic_cast<TCircle*>(ellipse), nullptr) << "the side handle stretches the circle into an ellipse";
    EXPECT_EQ(ellipse->InsideObjects().vec(), std::vector<TFigure*>{pasted});
    EXPECT_TRUE(pasted->IsInside);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    // The arrow keys move the group: the pasted circle goes along.
    const TDoublePoint ellipseWas = ellipse->GetPointAt(1), pastedWas = pasted->GetPointAt(1);
    key(Qt::Key_Right, Qt::NoModifier);
    key(Qt::Key_Up, Qt::NoModifier);
    const double dx = ellipse->GetPointAt(1).X - ellipseWas.X, dy = ellipse->GetPointAt(1).Y - ellipseWas.Y;
    ASSERT_TRUE(dx != 0 && dy != 0);
    EXPECT_DOUBLE_EQ(pasted->GetPointAt(1).X - pastedWas.X, dx);
    EXPECT_DOUBLE_EQ(pasted->GetPointAt(1).Y - pastedWas.Y, dy);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    ASSERT_NO_FATAL_FAILURE(expectSavedAsShown());
    // The drawing closes with the circle the ellipse replaced still waiting
    // to be freed.
    close();
}

// A closed figure copied, moved 20 mm to the right (Ctrl+Right) and the
// copy pasted inside it, grouped (once, or that group again with a line),
// then the group moved by a drag or the Move tool, stretched by its side
// handle, turned or mirrored, and moved by the arrow keys; each step undone
// with Ctrl+Z and redone with Ctrl+Y. As for a container in no group, the
// copy moves whenever its container moves as a whole, only then, and stays
// inside it: every undo and redo gives back the container and the copy
// together as they were at that step.
TEST_F(FigureLinks, AFigureInsideAGroupedContainerStaysWithItThroughEachStepUndoneAndRedone)
{
    struct TAction {
        std::function<void()> Do;
        // The container moves as a whole, the copy with it.
        bool Moves;
    };
    const TAction arrows[] = {{[&] { key(Qt::Key_Right, Qt::NoModifier); }, true},
                              {[&] { key(Qt::Key_Up, Qt::NoModifier); }, true}};
    // A press on the circle's outline, away from the group's handles and
    // from the copy.
    const TAction dragged{[&] { drag(94.14, 74.14, 110, 65); }, true};
    const TAction moveTool{[&] {
                               q->SelectTool(5, "TMove");
                               click(10, 10);
                               click(25, 5);
                               q->SelectTool(0, "");
                           },
                           true};
    const TAction stretched{[&] { drag(100, 60, 120, 60); }, false};
    const TAction turned{[&] {
                             q->SelectTool(5, "TRotate");
                             click(100, 60);
                             click(120, 60);
                             click(100, 80);
                             q->SelectTool(0, "");
                         },
                         false};
    const TAction mirrored{[&] {
                               q->SelectTool(5, "TMirror");
                               click(100, 20);
                               click(100, 90);
                               q->SelectTool(0, "");
                           },
                           false};
    struct TCase {
        const char* Name;
        // The closed figure's tool; a rectangle stretches as itself.
        const char* Container;
        int Depth;
        const TAction* First;
    };
    const TCase cases[] = {
        {"arrow keys", "TCircle", 1, nullptr},
        {"a drag, arrow keys", "TCircle", 1, &dragged},
        {"the Move tool, arrow keys", "TCircle", 1, &moveTool},
        {"a stretch by the side handle, arrow keys", "TRectangle", 1, &stretched},
        {"a turn with the Rotate tool, arrow keys", "TCircle", 1, &turned},
        {"a mirror with the Mirror tool, arrow keys", "TCircle", 1, &mirrored},
        {"nested groups: arrow keys", "TCircle", 2, nullptr},
        {"nested groups: a drag, arrow keys", "TCircle", 2, &dragged},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        if (std::string(c.Container) == "TCircle")
            draw("TCircle", 60, 60, 80, 60);
        else
            draw("TRectangle", 40, 40, 80, 80);
        ASSERT_EQ(q->FigureCount(), 1);
        TFigure* container = q->FigureAt(0);
        key(Qt::Key_A);
        key(Qt::Key_C);
        key(Qt::Key_Right);
        key(Qt::Key_V);
        ASSERT_EQ(q->FigureCount(), 2);
        TFigure* pasted = q->FigureAt(1);
        ASSERT_TRUE(drawnInside(pasted, container));
        q->DeselectAll(0);
        key(Qt::Key_A);
        key(Qt::Key_G);
        if (c.Depth == 2) {
            draw("TLine", 20, 100, 50, 100);
            key(Qt::Key_A);
            key(Qt::Key_G);
        }
        ASSERT_EQ(q->FigureCount(), 2);
        TFigure* group = q->FigureAt(q->FigureAt(0) == pasted ? 1 : 0);
        ASSERT_NE(dynamic_cast<TFigureGrp*>(group), nullptr);
        ASSERT_TRUE(group->Selected);
        ASSERT_FALSE(pasted->Selected);

        std::vector<const TAction*> actions;
        if (c.First)
            actions.push_back(c.First);
        for (const TAction& a : arrows)
            actions.push_back(&a);
        // The container and the copy after each step.
        auto state = [&] { return describe(*container) + " | " + describe(*pasted); };
        std::vector<std::string> states{state()};
        for (const TAction* action : actions) {
            const TDoublePoint containerWas = container->GetPointAt(1), pastedWas = pasted->GetPointAt(1);
            const int steps = q->Model().UndoStepCount();
            action->Do();
            ASSERT_EQ(q->Model().UndoStepCount(), steps + 1) << "one step each";
            ASSERT_NE(state(), states.back()) << "the step changed the container";
            const TDoublePoint moved = offset(pastedWas, pasted->GetPointAt(1));
            const TDoublePoint expected =
                action->Moves ? offset(containerWas, container->GetPointAt(1)) : DoublePoint(0, 0);
            EXPECT_NEAR(moved.X, expected.X, 1e-9);
            EXPECT_NEAR(moved.Y, expected.Y, 1e-9);
            EXPECT_TRUE(drawnInside(pasted, container));
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
            states.push_back(state());
        }
        for (size_t n = actions.size(); n > 0; --n) {
            SCOPED_TRACE("Ctrl+Z back to step " + std::to_string(n - 1));
            key(Qt::Key_Z);
            EXPECT_EQ(state(), states[n - 1]);
            EXPECT_TRUE(drawnInside(pasted, container));
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        }
        for (size_t n = 1; n <= actions.size(); ++n) {
            SCOPED_TRACE("Ctrl+Y to step " + std::to_string(n));
            key(Qt::Key_Y);
            EXPECT_EQ(state(), states[n]);
            EXPECT_TRUE(drawnInside(pasted, container));
            EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        }
        EXPECT_FALSE(pasted->Selected);
        close();
    }
}

// The flow of a user: a circle, Ctrl+C, the circle selected and Ctrl+V (the
// copy goes inside it), Ctrl+G, the drawing saved and opened again, by the
// File menu or by the host functions. The copy comes back inside the
// circle, not as a figure of its own: Ctrl+A does not take it, Ctrl+G does
// not group it, and it moves with the group and comes back with it.
TEST_F(FigureLinks, AFigureInsideAGroupedCircleComesBackInsideItWhenTheDrawingIsOpenedAgain)
{
    enum TRoute { rtFileMenu, rtHostFunctions };
    struct TCase {
        const char* Name;
        TRoute Route;
    };
    const TCase cases[] = {{"File > Save, File > Open", rtFileMenu},
                           {"qvSaveToFile, qvLoadFromFile", rtHostFunctions}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawingDialogsOverride fileDialogs;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string file = folder.filePath(QStringLiteral("inside.qvd")).toStdString();
        ASSERT_NO_FATAL_FAILURE(start());
        TFigure* pasted = nullptr;
        ASSERT_NO_FATAL_FAILURE(groupCircleWithCopyInside(pasted));
        const std::vector<std::string> drawn = listed(*q);

        if (c.Route == rtFileMenu) {
            fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, file);
            ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Save"));
            fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, file);
            ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Open"));
            EXPECT_EQ(fileDialogs->Pending(), 0u);
            EXPECT_EQ(fileDialogs->Unexpected(), 0);
        } else {
            qvSetControlForPlugins(int32_t(q->UserHandle()));
            qvSaveToFile(0, file.c_str());
            qvLoadFromFile(file.c_str());
            qvSetControlForPlugins(0);
        }
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        ASSERT_EQ(listed(*q), drawn);
        auto* group = dynamic_cast<TFigureGrp*>(q->FigureAt(0));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Members.size(), 1u);
        TFigure* circle = group->Members[0].get();
        pasted = q->FigureAt(1);
        ASSERT_NE(pasted, group);
        EXPECT_TRUE(drawnInside(pasted, circle));

        q->setFocus();
        q->DeselectAll(0);
        key(Qt::Key_A);
        EXPECT_TRUE(group->Selected);
        EXPECT_FALSE(pasted->Selected);
        const TDoublePoint circleWas = circle->GetPointAt(1), pastedWas = pasted->GetPointAt(1);
        key(Qt::Key_Right, Qt::NoModifier);
        const TDoublePoint moved = offset(circleWas, circle->GetPointAt(1));
        ASSERT_NE(moved.X, 0);
        EXPECT_EQ(offset(pastedWas, pasted->GetPointAt(1)), moved);
        key(Qt::Key_Z);
        EXPECT_EQ(circle->GetPointAt(1), circleWas);
        EXPECT_EQ(pasted->GetPointAt(1), pastedWas);
        key(Qt::Key_A);
        key(Qt::Key_G);
        ASSERT_EQ(q->FigureCount(), 2);
        auto* outer = dynamic_cast<TFigureGrp*>(q->FigureAt(0));
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->Members.size(), 1u) << "the copy is no member";
        EXPECT_EQ(q->FigureAt(1), pasted);
        EXPECT_TRUE(drawnInside(pasted, circle));
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        close();
    }
}

// A circle with its copy pasted inside it, grouped, and the group deleted
// with the Delete key: as when a circle in no group is deleted, the copy
// stays in the drawing on its own, drawn whole and selectable (Ctrl+A takes
// it), and undoing the deletion gives the group back beside it. With undo
// recording off (the host function), the copy goes with the group, as it
// goes with a circle in no group.
TEST_F(FigureLinks, DeletingAGroupLeavesTheFiguresInsideItsMembersAsForAContainerInNoGroup)
{
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "recording undo" : "undo recording off");
        ASSERT_NO_FATAL_FAILURE(start());
        TFigure *circle = nullptr, *pasted = nullptr;
        ASSERT_NO_FATAL_FAILURE(groupCircleWithCopyInside(pasted, &circle));
        TFigure* group = q->FigureAt(0);
        ASSERT_TRUE(drawnInside(pasted, circle));
        if (!record) {
            qvSetControlForPlugins(int32_t(q->UserHandle()));
            qvSetPropRecordUndo(0);
            qvSetControlForPlugins(0);
        }
        key(Qt::Key_Delete, Qt::NoModifier);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        if (!record) {
            EXPECT_EQ(q->FigureCount(), 0);
            close();
            continue;
        }
        ASSERT_EQ(q->FigureCount(), 1);
        ASSERT_EQ(q->FigureAt(0), pasted);
        EXPECT_FALSE(pasted->IsInside);
        EXPECT_TRUE(circle->InsideObjects().empty());
        key(Qt::Key_A);
        EXPECT_TRUE(pasted->Selected);

        key(Qt::Key_Z);
        ASSERT_EQ(q->FigureCount(), 2);
        EXPECT_EQ(q->Model().IndexOfFigure(group), 0);
        EXPECT_FALSE(pasted->IsInside);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        key(Qt::Key_Y);
        EXPECT_EQ(q->FigureCount(), 1);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        close();
    }
}

// A grouped circle with its copy inside, stretched by the group's side
// handle: the circle becomes an ellipse, and the copy is inside that. Ctrl+Z
// puts the very circle back in the group with the copy inside it, Ctrl+Y
// the very ellipse, and the moves around the stretch undo and redo with
// the copy inside whichever of the two is in the group.
TEST_F(FigureLinks, AFigureInsideAGroupedCircleStretchedIntoAnEllipseStaysInsideThroughUndoAndRedo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TFigure* pasted = nullptr;
    TFigure* circle = nullptr;
    ASSERT_NO_FATAL_FAILURE(groupCircleWithCopyInside(pasted, &circle));
    auto* group = dynamic_cast<TFigureGrp*>(q->FigureAt(0));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->Selected);
    ASSERT_TRUE(drawnInside(pasted, circle));
    auto member = [&] { return group->Members[0].get(); };

    key(Qt::Key_Right, Qt::NoModifier);
    const TDoublePoint pastedBefore = pasted->GetPointAt(1);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    group->GetExtent(maxX, maxY, minX, minY);
    drag(maxX, (minY + maxY) / 2, maxX + 20, (minY + maxY) / 2);
    TFigure* ellipse = member();
    ASSERT_NE(dynamic_cast<TEllipse*>(ellipse), nullptr);
    EXPECT_TRUE(drawnInside(pasted, ellipse));
    EXPECT_EQ(pasted->GetPointAt(1), pastedBefore) << "a stretch leaves the copy where it is";
    key(Qt::Key_Up, Qt::NoModifier);
    const TDoublePoint pastedLast = pasted->GetPointAt(1);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    struct TStep {
        int Key;
        TFigure* Member;
    };
    // Back to the group before the first move, then up again.
    const TStep steps[] = {{Qt::Key_Z, ellipse}, {Qt::Key_Z, circle}, {Qt::Key_Z, circle},
                           {Qt::Key_Y, circle},  {Qt::Key_Y, ellipse}, {Qt::Key_Y, ellipse}};
    for (const TStep& step : steps) {
        key(step.Key);
        ASSERT_EQ(q->FigureAt(0), group);
        EXPECT_EQ(member(), step.Member);
        EXPECT_TRUE(drawnInside(pasted, member()));
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    }
    EXPECT_EQ(pasted->GetPointAt(1), pastedLast);
    EXPECT_FALSE(pasted->Selected);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// A circle, Ctrl+C, the circle moved by an arrow key, Ctrl+V (the copy goes
// inside the circle), Ctrl+Z, Ctrl+Y: the copy is back inside the circle
// and unselected, as the paste left it. The next arrow key moves it once,
// with the circle, and Ctrl+G groups the circle alone.
TEST_F(FigureLinks, APasteInsideACircleRedoneLeavesTheCopyInsideAndUnselected)
{
    ASSERT_NO_FATAL_FAILURE(start());
    draw("TCircle", 60, 60, 80, 60);
    TFigure* circle = q->FigureAt(0);
    key(Qt::Key_A);
    key(Qt::Key_C);
    key(Qt::Key_Right, Qt::NoModifier);
    key(Qt::Key_V);
    ASSERT_EQ(q->FigureCount(), 2);
    TFigure* pasted = q->FigureAt(1);
    ASSERT_TRUE(drawnInside(pasted, circle));
    EXPECT_FALSE(pasted->Selected);

    key(Qt::Key_Z);
    EXPECT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    key(Qt::Key_Y);
    ASSERT_EQ(q->FigureCount(), 2);
    ASSERT_EQ(q->FigureAt(1), pasted);
    EXPECT_TRUE(drawnInside(pasted, circle));
    EXPECT_FALSE(pasted->Selected);
    EXPECT_TRUE(circle->Selected);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    const TDoublePoint circleWas = circle->GetPointAt(1), pastedWas = pasted->GetPointAt(1);
    key(Qt::Key_Right, Qt::NoModifier);
    const TDoublePoint moved = offset(circleWas, circle->GetPointAt(1));
    ASSERT_NE(moved.X, 0);
    EXPECT_EQ(offset(pastedWas, pasted->GetPointAt(1)), moved) << "moved once, with the circle";

    key(Qt::Key_G);
    ASSERT_EQ(q->FigureCount(), 2);
    auto* group = dynamic_cast<TFigureGrp*>(q->FigureAt(0));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Members.size(), 1u);
    EXPECT_EQ(group->Members[0].get(), circle);
    EXPECT_EQ(q->FigureAt(1), pasted);
    EXPECT_TRUE(drawnInside(pasted, circle));
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    close();
}

// A picture clipped to a group of a line and a circle owns the group and
// its members. Turned with the Rotate tool and the turn undone, it keeps
// that very group, back where it was, so that undoing the clip lists the
// group again; deleted, then the drawing closed, it goes with them, and
// nothing the drawing keeps names one of them on the way.
TEST_F(FigureLinks, APictureClippedToAGroupIsTurnedBackThenDeletedAndTheDrawingClosed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    draw("TLine", 20, 20, 70, 20);
    draw("TCircle", 45, 40, 60, 40);
    key(Qt::Key_A);
    key(Qt::Key_G);
    ASSERT_EQ(q->FigureCount(), 1);
    TFigure* group = q->FigureAt(0);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath("dot.bmp");
    ASSERT_NO_FATAL_FAILURE(writeRedPicture(picture, 16));
    ASSERT_NO_FATAL_FAILURE(insertPicture(picture, 30, 30));
    ASSERT_EQ(q->FigureCount(), 2);

    key(Qt::Key_A);
    // The clip command as a checked tool button runs it.
    q->SetCurrentFlag(true);
    q->ExecuteTBCommand(CommandNumber(TCommandId::cmClipImage));
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(q->Model().IndexOfFigure(group), -1) << "the group clips the picture";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    auto* bmp = dynamic_cast<TBMPObject*>(q->FigureAt(0));
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(bmp->ClipFigure.get(), group);
    TFigure* circle = static_cast<TFigureGrp*>(group)->Members[1].get();
    const TDoublePoint centre = circle->GetPointAt(1);

    // A quarter turn about (45, 30): the clip group turns with the picture.
    q->SelectTool(5, "TRotate");
    click(45, 30);
    click(65, 30);
    click(45, 50);
    q->SelectTool(0, "");
    EXPECT_GT(std::hypot(circle->GetPointAt(1).X - centre.X, circle->GetPointAt(1).Y - centre.Y), 1);
    key(Qt::Key_Z);
    EXPECT_EQ(bmp->ClipFigure.get(), group);
    EXPECT_EQ(circle->GetPointAt(1), centre);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    key(Qt::Key_Z);
    EXPECT_EQ(bmp->ClipFigure, nullptr);
    EXPECT_EQ(q->FigureCount(), 2);
    EXPECT_GE(q->Model().IndexOfFigure(group), 0) << "the clip undone lists the group again";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    key(Qt::Key_Y);
    EXPECT_EQ(bmp->ClipFigure.get(), group);
    EXPECT_EQ(q->FigureCount(), 1);

    key(Qt::Key_A);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(q->FigureCount(), 0);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    key(Qt::Key_Z);
    EXPECT_EQ(q->FigureCount(), 1);
    key(Qt::Key_Y);
    EXPECT_EQ(q->FigureCount(), 0);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    close();
}

} // namespace
} // namespace orvane::test
