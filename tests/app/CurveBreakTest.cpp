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
#include "support/CurveCrossings.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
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
    // Where a click at (X, Y) mm lands on the page: the pixel it falls on,
    // read back as the drawing reads the mouse.
    TDoublePoint clicked(double x, double y) { return pixelsFrom(x, y, 0, 0); }
    // The circle at (80, 80) of radius 40 drawn with its tool and made
    // curves by Ctrl+R; its outline.
    TDoublePointArr circleMadeCurves()
    {
        use(4, "TCircle", {DoublePoint(80, 80), DoublePoint(120, 80)});
        click(120, 80);
        key(Qt::Key_R);
        auto* curve = q->FigureCount() == 1 ? dynamic_cast<TPolyline*>(q->FigureAt(0)) : nullptr;
        if (!curve) {
            ADD_FAILURE() << "no circle made curves";
            return {};
        }
        return curve->BuildBezierChain();
    }
    // Every end of the polylines lies within 0.01 mm of one of Crossings,
    // and every crossing within 0.01 mm of such an end.
    void expectCurvesCutAt(const std::vector<TDoublePoint>& crossings)
    {
        std::vector<TDoublePoint> ends;
        for (TFigure* f : figures())
            if (dynamic_cast<TPolyline*>(f))
                for (const TDoublePoint& e : {f->GetPointAt(1), f->GetPointAt(f->PointCount)})
                    ends.push_back(e);
        auto nearest = [](const std::vector<TDoublePoint>& points, const TDoublePoint& p) {
            double best = std::numeric_limits<double>::infinity();
            for (const TDoublePoint& q : points)
                best = std::min(best, std::hypot(p.X - q.X, p.Y - q.Y));
            return best;
        };
        for (const TDoublePoint& e : ends)
            EXPECT_LT(nearest(crossings, e), 0.01) << e.X << ", " << e.Y;
        for (const TDoublePoint& c : crossings)
            EXPECT_LT(nearest(ends, c), 0.01) << c.X << ", " << c.Y;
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

// A curve cut by the knife tool where the knife crosses one of its
// segments twice: the circle drawn and made curves by Ctrl+R, cut across
// one of its four curves; a circle of radius 500 mm put in as a file
// would and made curves by Ctrl+R, cut across its top on the page; and an
// arch of one curve put in as a file would, cut level; each way. The figure
// falls into the pieces due, which meet where the knife crossed it (worked
// out here from the curves' control points and the points the clicks fell
// on), and together are the figure.
TEST_F(CurveBreak, TheKnifeToolCutsACurveTwiceWhereItCrossesOneSegmentTwice)
{
    enum TShape { Drawn, Large, Arch };
    struct Case {
        const char* Name;
        TShape Shape;
        TDoublePoint From, To;
        int Pieces;
    };
    const Case cases[] = {
        {"the circle, across its first curve", Drawn, DoublePoint(125, 83), DoublePoint(83, 125), 2},
        {"the circle, the other way", Drawn, DoublePoint(83, 125), DoublePoint(125, 83), 2},
        {"the large circle, level", Large, DoublePoint(40, 101), DoublePoint(160, 101), 2},
        {"the large circle, level, the other way", Large, DoublePoint(160, 101), DoublePoint(40, 101), 2},
        {"the large circle, aslant", Large, DoublePoint(40, 102), DoublePoint(160, 100.5), 2},
        {"the large circle, aslant, the other way", Large, DoublePoint(160, 100.5), DoublePoint(40, 102), 2},
        {"the arch, low", Arch, DoublePoint(58, 62.5), DoublePoint(72, 62.5), 3},
        {"the arch, low, the other way", Arch, DoublePoint(72, 62.5), DoublePoint(58, 62.5), 3},
        {"the arch, high", Arch, DoublePoint(58, 66.825), DoublePoint(72, 66.825), 3},
        {"the arch, high, the other way", Arch, DoublePoint(72, 66.825), DoublePoint(58, 66.825), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        TDoublePointArr chain;
        if (c.Shape == Drawn) {
            chain = circleMadeCurves();
            ASSERT_EQ(chain.size(), 13u);
            click(120, 80);
        } else if (c.Shape == Large) {
            // Its top at (100, 100), the rest below the page.
            q->AddCircleFigure(0, 100, 600, 500, 1, 0, clBlack, 0, clWhite, true);
            key(Qt::Key_R);
            ASSERT_EQ(count("TPolyline"), 1);
            chain = static_cast<TPolyline*>(q->FigureAt(0))->BuildBezierChain();
        } else {
            // (60,60) C (60,70) (70,70) (70,60): 7.5 mm high.
            auto arch = TPolyline::Create({DoublePoint(60, 60), DoublePoint(70, 60)}, TStroke{1, 0, clBlack},
                                          TFill{}, 0, false, {q->LayerAt(0), true, &q->Model()});
            arch->SetSegmentType(1, stCurve);
            arch->SetSegmentControls(1, DoublePoint(60, 70), DoublePoint(70, 70));
            chain = arch->BuildBezierChain();
            q->Model().AppendFigure(std::move(arch));
            click(65, 67.5);
        }
        ASSERT_TRUE(q->FigureAt(0)->Selected);
        const TDoublePoint from = clicked(c.From.X, c.From.Y), to = clicked(c.To.X, c.To.Y);
        const std::vector<TDoublePoint> crossings = ChainCrossings(chain, from, to);
        ASSERT_EQ(crossings.size(), 2u);
        use(5, "TKnife", {c.From, c.To});
        EXPECT_EQ(count("TPolyline"), c.Pieces);
        std::vector<TDoublePoint> due = crossings;
        if (c.Shape == Arch) {
            due.push_back(chain.front());
            due.push_back(chain.back());
        }
        expectCurvesCutAt(due);
        double length = 0;
        for (TFigure* f : figures())
            length += ChainLength(static_cast<TPolyline*>(f)->BuildBezierChain());
        EXPECT_NEAR(length, ChainLength(chain), 1e-9 * ChainLength(chain));
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        close();
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// The circle made curves and two lines across it, put in as a file or a
// plug-in would: one through its middle, one that grazes it, crossing it
// twice 0.3 mm apart. Everything selected with Ctrl+A and broken from the
// Arrange menu, the circle is cut at its four crossings and each line at
// its two.
TEST_F(CurveBreak, InterBreakCutsACurveWhereALineGrazesIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const TDoublePointArr chain = circleMadeCurves();
    ASSERT_EQ(chain.size(), 13u);
    // The grazing line through two points of the first curve 0.3 mm apart.
    auto at = [&](double t) { return ChainPoint(&chain[0], t); };
    double lo = 0.37, hi = 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (std::hypot(at(mid).X - at(0.37).X, at(mid).Y - at(0.37).Y) < 0.3 ? lo : hi) = mid;
    }
    const TDoublePoint p = at(0.37), r = at(lo);
    const double dx = (r.X - p.X) / 0.3, dy = (r.Y - p.Y) / 0.3;
    const TDoublePoint grazeFrom = DoublePoint(p.X - 20 * dx, p.Y - 20 * dy),
                       grazeTo = DoublePoint(r.X + 20 * dx, r.Y + 20 * dy);
    addLine(grazeFrom.X, grazeFrom.Y, grazeTo.X, grazeTo.Y);
    addLine(30, 60, 130, 50);
    ASSERT_FALSE(LinesCross(grazeFrom, grazeTo, DoublePoint(30, 60), DoublePoint(130, 50)));
    std::vector<TDoublePoint> crossings = ChainCrossings(chain, grazeFrom, grazeTo);
    ASSERT_EQ(crossings.size(), 2u);
    const std::vector<TDoublePoint> across = ChainCrossings(chain, DoublePoint(30, 60), DoublePoint(130, 50));
    ASSERT_EQ(across.size(), 2u);
    crossings.insert(crossings.end(), across.begin(), across.end());

    key(Qt::Key_A);
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "InterBreak"));
    EXPECT_EQ(count("TPolyline"), 4);
    EXPECT_EQ(count("TLine"), 6);
    expectCurvesCutAt(crossings);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// Three lines drawn with the line tool through about one point of the
// page, as a hand draws an asterisk (the clicks fall on whole pixels, so
// the level line passes a little off the crossing of the other two), broken
// with Ctrl+I: each line is cut where the others cross it, the crossings
// closer than 0.02 mm cut once, and nothing else is cut.
TEST_F(CurveBreak, AnAsteriskDrawnByHandBreaksOnlyWhereItsLinesCross)
{
    for (double level : {100.0, 100.1, 100.4}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(start());
        draw("TLine", 80, 80, 120, 120);
        draw("TLine", 80, 120, 120, 80);
        draw("TLine", 78, level, 122, level);
        ASSERT_EQ(count("TLine"), 3);
        std::vector<std::pair<TDoublePoint, TDoublePoint>> lines;
        for (TFigure* f : figures())
            lines.push_back({f->GetPointAt(1), f->GetPointAt(2)});
        size_t due = 0;
        std::vector<TDoublePoint> crossings;
        for (size_t i = 0; i < 3; ++i) {
            std::vector<TDoublePoint> on;
            for (size_t j = 0; j < 3; ++j)
                if (j != i)
                    if (auto c =
                            LinesCross(lines[i].first, lines[i].second, lines[j].first, lines[j].second)) {
                        on.push_back(*c);
                        crossings.push_back(*c);
                    }
            due += Merged(on, 0.02).size() + 1;
        }
        key(Qt::Key_A);
        key(Qt::Key_I);
        EXPECT_EQ(size_t(q->FigureCount()), due);
        for (TFigure* f : figures())
            for (const TDoublePoint& e : {f->GetPointAt(1), f->GetPointAt(2)}) {
                double best = std::numeric_limits<double>::infinity();
                for (const auto& l : lines)
                    best = std::min({best, std::hypot(e.X - l.first.X, e.Y - l.first.Y),
                                     std::hypot(e.X - l.second.X, e.Y - l.second.Y)});
                for (const TDoublePoint& c : crossings)
                    best = std::min(best, std::hypot(e.X - c.X, e.Y - c.Y));
                EXPECT_LT(best, 1e-3) << e.X << ", " << e.Y;
            }
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        close();
    }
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
