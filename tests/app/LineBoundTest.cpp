// Arrange > Line/Polyline Bounded in the program's window: the lines a user
// picked with the mouse have each end glued to the figure it touches (the
// lowest where several overlap, figures on a hidden layer and groups
// included), the lines not picked keep theirs free, the undo list is as it
// was, and the drawing is repainted once.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/Line.h"
#include "figures/Polyline.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::test {
namespace {

class LineBound : public MainWindowFixture {};

TEST_F(LineBound, PickedLinesAreGluedAtBothEndsAndTheDrawingIsRepaintedOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Two filled rectangles, the second over the first; a circle; a group
    // of one upright line; a circle on a layer that is then hidden.
    TFigure* lower = q->Rectangle(0, 10, 10, 40, 30, 1, 0, clBlack, 0, clYellow, false);
    TFigure* upper = q->Rectangle(0, 25, 20, 55, 40, 1, 0, clBlack, 0, clAqua, false);
    TFigure* circle = q->AddCircleFigure(0, 80, 25, 10, 1, 0, clBlack, 1, clWhite, false);
    q->Line(0, 30, 50, 30, 80, 1, 0, clBlack, 0, true);
    TFigure* group = q->GroupSelection();
    ASSERT_NE(group, nullptr);
    q->DeselectAll(0);
    ASSERT_EQ(q->NewLayer("hidden"), 1);
    TFigure* hidden = q->AddCircleFigure(1, 120, 45, 10, 1, 0, clBlack, 1, clWhite, false);
    q->HideLayer(1);
    // The lines: A from inside both rectangles to the circle's ring; B from
    // E's end to the ring; E (not picked) ends where B starts; P, a
    // polyline, from B's middle to the hidden circle's ring; K from nothing
    // to the group's line.
    auto* a = dynamic_cast<TLine*>(q->Line(0, 30, 25, 70, 25, 1, 0, clBlack, 0, false));
    auto* b = dynamic_cast<TLine*>(q->Line(0, 80, 70, 80, 35, 1, 0, clBlack, 0, false));
    auto* e = dynamic_cast<TLine*>(q->Line(0, 50, 70, 80, 70, 1, 0, clBlack, 0, false));
    const double nodes[] = {80, 55, 100, 65, 110, 45};
    auto* p = dynamic_cast<TPolyline*>(q->PolyLine(0, nodes, 3, 1, 0, clBlack, 0, 1, clWhite, false, false));
    auto* k = dynamic_cast<TLine*>(q->Line(0, 10, 60, 30, 60, 1, 0, clBlack, 0, false));
    ASSERT_TRUE(a && b && e && p && k);
    QApplication::processEvents();

    // Picked with the mouse, each where no other figure lies.
    click(62, 25);
    click(80, 45, Qt::ShiftModifier);
    click(90, 60, Qt::ShiftModifier);
    click(20, 60, Qt::ShiftModifier);
    ASSERT_EQ(q->Model().Selection(), (TFigureList{a, b, p, k}));
    const int steps = q->Model().UndoStepCount(), undoIndex = q->Model().UndoIndex();

    int repaints = 0;
    q->OnSurfacePaint = [&](QObject*) { ++repaints; };
    QMenu* arrange = OpenTopMenu(*form, "Arrange");
    ASSERT_NE(arrange, nullptr);
    repaints = 0;
    ClickEntry(arrange, MenuEntry(arrange, "Line/Polyline Bounded"));
    QApplication::processEvents();
    q->OnSurfacePaint = nullptr;

    struct TEnds {
        const char* Name;
        TLine* Line;
        TFigure* Join1;
        TFigure* Join2;
    };
    const TEnds ends[] = {
        {"A: the lower rectangle, the circle", a, lower, circle},
        {"B: line E, the circle", b, e, circle},
        {"E: not picked", e, nullptr, nullptr},
        {"P: line B, the circle on the hidden layer", p, b, hidden},
        {"K: nothing, the group", k, nullptr, group},
    };
    for (const TEnds& end : ends) {
        SCOPED_TRACE(end.Name);
        EXPECT_EQ(end.Line->Join1, end.Join1);
        EXPECT_EQ(end.Line->Join2, end.Join2);
    }
    // Each figure lists the lines glued to it, in the order they were glued.
    struct TListed {
        const char* Name;
        TFigure* Figure;
        std::vector<TFigure*> Lines;
    };
    const TListed listed[] = {
        {"lower rectangle", lower, {a}},
        {"upper rectangle", upper, {}},
        {"circle", circle, {a, b}},
        {"line E", e, {b}},
        {"line B", b, {p}},
        {"hidden circle", hidden, {p}},
        {"group", group, {k}},
    };
    for (const TListed& figure : listed) {
        SCOPED_TRACE(figure.Name);
        const auto& joined = figure.Figure->JoinedLines();
        EXPECT_EQ(std::vector<TFigure*>(joined.begin(), joined.end()), figure.Lines);
    }
    EXPECT_TRUE(q->GetSlcLineBounded());
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(q->Model().UndoStepCount(), steps);
    EXPECT_EQ(q->Model().UndoIndex(), undoIndex);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

} // namespace
} // namespace orvane::test
