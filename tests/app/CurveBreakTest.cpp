// Breaking figures at the crossings of lines, through the program's window
// as a user does it: a line and a circle drawn, the circle made Bezier and
// given a parallel copy, everything selected and broken by the keys, then
// made all curves and broken again from the Arrange menu. And the commands
// that make figures (InterBreak, the knife, the rectangular and polar
// arrays, offset copies) refusing, with a message, what would make more
// figures than a drawing needs, or endless copies: the drawing, its
// selection and its undo list stay as they were.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

class CurveBreak : public MainWindowFixture {
protected:
    // A line put into the drawing as a file or a plug-in would, not selected.
    void addLine(double x1, double y1, double x2, double y2)
    {
        q->Model().AppendFigure(
            TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, clBlack, 0, q->LayerAt(0), true, &q->Model()));
    }
    // The point of the page DX, DY pixels of the drawing's surface from the
    // pixel of (X, Y) mm: clicks there lie whole pixels apart.
    TDoublePoint pixelsFrom(double x, double y, int dx, int dy)
    {
        const QPoint p = px(x, y) + QPoint(dx, dy);
        double wx = p.x(), wy = p.y(), z = 0;
        q->DeConvertXY(wx, wy, z);
        return DoublePoint(wx, wy);
    }
};

// The line (10,10)-(50,40) crosses the circle at (30,30), radius 10, and its
// parallel copy 2 mm inside twice each. Made Bezier, copied and broken, the
// drawing holds the line in five pieces and each closed curve in two: the
// crossings that the curve's segments and the copy's many short segments
// find more than once cut once. Made all curves and broken again, the
// curves' ends lie on the line pieces' ends and nothing new is cut, but
// for where the curves, reshaped at their ends, cross a line again near
// them: the pieces stay in proportion to the crossings.
TEST_F(CurveBreak, ALineAcrossACircleMadeBezierAndItsParallelCopyBreaksAtItsFourCrossings)
{
    ASSERT_NO_FATAL_FAILURE(start());
    use(4, "TLine", {DoublePoint(10, 10), DoublePoint(50, 40)});
    use(4, "TCircle", {DoublePoint(30, 30), DoublePoint(40, 30)});
    ASSERT_EQ(q->FigureCount(), 2);
    auto* circle = dynamic_cast<TCircle*>(q->FigureAt(1));
    ASSERT_NE(circle, nullptr);
    ASSERT_NEAR(circle->Radius, 10, 1e-9);

    click(40, 30); // the circle, not the line 2.5 mm above
    ASSERT_TRUE(circle->Selected);
    ASSERT_FALSE(q->FigureAt(0)->Selected);
    key(Qt::Key_R); // Convert To Bezier
    ASSERT_EQ(q->FigureCount(), 2);
    ASSERT_EQ(count("TPolyline"), 1);
    dialogs->AnswerFloat(2);
    key(Qt::Key_D); // Offset Selection... 2 mm
    ASSERT_EQ(q->FigureCount(), 3);
    ASSERT_EQ(count("TPolyline"), 2);

    key(Qt::Key_A);
    key(Qt::Key_I); // InterBreak
    EXPECT_EQ(q->FigureCount(), 9);
    EXPECT_EQ(count("TLine"), 5);
    EXPECT_EQ(count("TPolyline"), 4);
    double lineLength = 0;
    for (TFigure* f : figures())
        if (std::string(f->ClassName()) == "TLine")
            lineLength += f->GetLength();
    EXPECT_NEAR(lineLength, 50, 1e-6);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "Make All segments Curve"));
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "InterBreak"));
    EXPECT_GE(q->FigureCount(), 9);
    EXPECT_LE(q->FigureCount(), 20);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// One step drawn with the line tool, then many figures put in and all
// selected with Ctrl+A: each command that would make more than 10000
// figures says so and changes nothing; Ctrl+Z then still takes back the
// line that was drawn. So do the arrays of the line alone in 200 columns
// and 100 rows, and turned by no angle (endless copies).
TEST_F(CurveBreak, CommandsThatWouldMakeMoreFiguresThanADrawingNeedsChangeNothing)
{
    struct Case {
        const char* Name;
        std::function<void()> Put;
        std::function<void()> Run;
        // The command the message names, when not Name.
        const char* Command = nullptr;
    };
    // 5001 short upright lines crossed by a long level one: 10002 pieces.
    auto ladder = [this](bool withRail) {
        if (withRail)
            addLine(5, 50, 170, 50);
        for (int i = 0; i < 5001; ++i)
            addLine(10 + i * 0.03, 40, 10 + i * 0.03, 60);
    };
    auto ok = [this] { dialogs->AnswerMessage(IDOK); };
    const Case cases[] = {
        {"InterBreak", [&] { ladder(true); },
         [&] {
             ok();
             key(Qt::Key_I);
         }},
        {"The knife", [&] { ladder(false); },
         [&] {
             ok();
             use(5, "TKnife", {DoublePoint(5, 50), DoublePoint(170, 50)});
         }},
        // Four lines (the one drawn too) in 60 columns and 60 rows 1 mm
        // apart: 4 x 3599 copies.
        {"Rectangular Array",
         [this] {
             for (double y : {150.0, 160.0, 170.0})
                 addLine(100, y, 110, y);
         },
         [&] {
             ok();
             use(5, "TArrayRect",
                   {DoublePoint(20, 20), DoublePoint(21, 20), DoublePoint(20, 21), DoublePoint(79, 20),
                    DoublePoint(20, 79)});
         }},
        // The ladder's 5001 lines and the one drawn, turned a quarter at a
        // time about (100, 100): 3 x 5002 copies.
        {"Polar Array", [&] { ladder(false); },
         [&] {
             ok();
             use(5, "TArrayPol", {DoublePoint(100, 100), DoublePoint(120, 100), DoublePoint(100, 120)});
         }},
        // The line alone in 200 columns and 100 rows 2 pixels apart: 19999
        // copies.
        {"Rectangular Array of one line, 200 x 100", [] {},
         [&] {
             ok();
             use(5, "TArrayRect",
                 {pixelsFrom(20, 40, 0, 0), pixelsFrom(20, 40, 2, 0), pixelsFrom(20, 40, 0, 2),
                  pixelsFrom(20, 40, 199 * 2, 0), pixelsFrom(20, 40, 0, 99 * 2)});
         },
         "Rectangular Array"},
        // The second and third clicks on one ray from the centre.
        {"Polar Array by no angle", [] {},
         [&] {
             ok();
             use(5, "TArrayPol", {DoublePoint(100, 100), DoublePoint(120, 100), DoublePoint(140, 100)});
         },
         "Polar Array"},
        // 10002 parallel copies.
        {"Offset Selection",
         [this] {
             for (int i = 0; i < 10001; ++i)
                 addLine(10, 100 + i * 0.01, 30, 100 + i * 0.01);
         },
         [&] {
             dialogs->AnswerFloat(2);
             ok();
             key(Qt::Key_D);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        use(4, "TLine", {DoublePoint(120, 20), DoublePoint(150, 20)});
        ASSERT_EQ(q->Model().UndoStepCount(), 1);
        c.Put();
        key(Qt::Key_A);
        const std::vector<TFigure*> before = figures();
        for (TFigure* f : before)
            ASSERT_TRUE(f->Selected);

        const size_t shown = dialogs->MessageTexts().size();
        c.Run();
        const std::vector<std::string> texts = dialogs->MessageTexts();
        EXPECT_EQ(
            std::vector<std::string>(texts.begin() + std::ptrdiff_t(shown), texts.end()),
            std::vector<std::string>{std::string(c.Command ? c.Command : c.Name)
                                     + " would make more than 10000 figures or more than 1000000 points, "
                                       "more than a drawing needs. Nothing was changed."});
        EXPECT_EQ(dialogs->Pending(), 0u);
        EXPECT_EQ(figures(), before);
        int selected = 0;
        for (TFigure* f : before)
            selected += f->Selected ? 1 : 0;
        EXPECT_EQ(selected, int(before.size()));
        EXPECT_EQ(q->Model().UndoStepCount(), 1);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");

        key(Qt::Key_Z);
        EXPECT_EQ(figures(), std::vector<TFigure*>(before.begin() + 1, before.end()));
        form.reset();
        q = nullptr;
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::test
