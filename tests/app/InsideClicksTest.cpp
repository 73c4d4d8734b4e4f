// A copy pasted inside a closed figure (a line copied, the circle selected,
// Ctrl+V) is drawn clipped to the circle's outline: of the part that lies
// outside it nothing shows. Through the program's window as a user drives
// it: clicks, bands and snapping find such a copy only where it shows, and
// the figure that shows under it everywhere else; the arrow keys move what
// the click selected, which the window shows moving. Also for a copy inside
// a circle that is itself inside another, grouped or not.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/Line.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

class InsideClicks : public MainWindowFixture {
protected:
    // The figure under CopyAt copied, the figure under ContainerAt selected
    // and Ctrl+V: the copy, which goes inside that figure (null when it
    // does not).
    TFigure* pasteCopyInside(TDoublePoint copyAt, TDoublePoint containerAt)
    {
        click(copyAt.X, copyAt.Y);
        key(Qt::Key_C);
        click(containerAt.X, containerAt.Y);
        const int before = q->FigureCount();
        key(Qt::Key_V);
        if (q->FigureCount() != before + 1 || !q->FigureAt(before)->IsInside)
            return nullptr;
        return q->FigureAt(before);
    }
    // The names of the selected figures.
    std::vector<std::string> selected() const
    {
        std::vector<std::string> list;
        for (TFigure* f : figures())
            if (f->Selected)
                list.push_back(f->Name);
        return list;
    }
    // The names of Figures (none for null).
    static std::vector<std::string> names(std::initializer_list<TFigure*> figures)
    {
        std::vector<std::string> list;
        for (TFigure* f : figures)
            if (f)
                list.push_back(f->Name);
        return list;
    }
    // What the window shows.
    QImage shown()
    {
        q->RefreshNow();
        return q->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The window opened, and what it shows of the empty page kept.
    void open()
    {
        start();
        page = shown();
    }
    // Whether the window shows anything but the empty page (its grid and
    // all) within a pixel of the point (X, Y).
    bool inked(double x, double y)
    {
        const QImage image = shown();
        const QPoint at = px(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(at + QPoint(dx, dy)) != page.pixel(at + QPoint(dx, dy)))
                    return true;
        return false;
    }
    // The arrow key pressed ten times: how far Figure moved in Y.
    double tenTimesDown(TFigure* figure)
    {
        const double was = figure->GetPointAt(1).Y;
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Down, Qt::NoModifier);
        return figure->GetPointAt(1).Y - was;
    }

    QImage page;
};

// The flow of the report: a line, a circle beside it, the line copied, the
// circle selected and Ctrl+V. Nothing of the copy shows: a click on the
// line selects the line, the arrow keys move the line (the window shows it
// gone from where it was and where it went), a click where the copy lies,
// on the page the line left, selects nothing, and a band round the copy
// takes nothing either; round the line it takes the line alone.
TEST_F(InsideClicks, ACopyPastedInsideACircleBesideItTakesNoClickAndTheLineUnderItDoes)
{
    ASSERT_NO_FATAL_FAILURE(open());
    draw("TLine", 20, 60, 60, 60);
    draw("TCircle", 100, 60, 120, 60);
    ASSERT_EQ(q->FigureCount(), 2);
    TFigure* line = q->FigureAt(0);
    TFigure* copy = pasteCopyInside({40, 60}, {120, 60});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetPointAt(1), line->GetPointAt(1));
    ASSERT_EQ(copy->GetPointAt(2), line->GetPointAt(2));

    click(40, 60);
    EXPECT_EQ(selected(), names({line}));
    const double dy = tenTimesDown(line);
    ASSERT_NEAR(std::fabs(dy), 10, 1e-9);
    EXPECT_EQ(copy->GetPointAt(1), DoublePoint(20, 60)) << "the copy stays";
    EXPECT_TRUE(inked(40, 60 + dy)) << "the line moved";
    EXPECT_FALSE(inked(40, 60)) << "the copy lies there and does not show";

    click(40, 60);
    EXPECT_EQ(selected(), names({}));
    click(40, 60 + dy);
    EXPECT_EQ(selected(), names({line}));
    drag(15, 55, 65, 65);
    EXPECT_EQ(selected(), names({})) << "a band round the copy";
    drag(15, 60 + 2 * dy, 65, 60 - dy / 2);
    EXPECT_EQ(selected(), names({line})) << "a band round the line and the copy";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

// A line across the outline of a circle, copied and pasted inside the
// circle: the copy shows inside the circle only. A click finds the copy
// there (it lies over the line), and the line outside; the copy selected
// there moves by the arrow keys, showing inside the circle where it went
// and nothing outside, where a click finds nothing. A band round the whole
// copy takes it; round only the part outside the circle it takes nothing.
TEST_F(InsideClicks, ACopyAcrossACircleOutlineIsFoundWhereItShowsAndTheLineUnderItElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(open());
    draw("TLine", 40, 60, 140, 60);
    draw("TCircle", 130, 60, 150, 60);
    ASSERT_EQ(q->FigureCount(), 2);
    TFigure* line = q->FigureAt(0);
    TFigure* circle = q->FigureAt(1);
    TFigure* copy = pasteCopyInside({60, 60}, {150, 60});
    ASSERT_NE(copy, nullptr);

    struct TCase {
        TDoublePoint At;
        TFigure* Found;
    };
    // Inside the circle the copy lies over the line: it is found there.
    const TCase clicks[] = {{{60, 60}, line},  {{100, 60}, line},    {{112, 60}, copy},  {{125, 60}, copy},
                            {{138, 60}, copy}, {{125, 66}, nullptr}, {{130, 40}, circle}};
    for (const TCase& c : clicks) {
        SCOPED_TRACE(std::to_string(c.At.X) + ", " + std::to_string(c.At.Y));
        click(c.At.X, c.At.Y);
        EXPECT_EQ(selected(), names({c.Found}));
    }

    click(125, 60);
    ASSERT_EQ(selected(), names({copy}));
    const double dy = tenTimesDown(copy);
    ASSERT_NEAR(std::fabs(dy), 10, 1e-9);
    EXPECT_EQ(line->GetPointAt(1), DoublePoint(40, 60)) << "the line stays";
    EXPECT_TRUE(inked(125, 60 + dy)) << "the copy inside the circle";
    EXPECT_FALSE(inked(60, 60 + dy)) << "the copy outside the circle";
    click(60, 60 + dy);
    EXPECT_EQ(selected(), names({}));
    click(125, 60 + dy);
    EXPECT_EQ(selected(), names({copy}));

    click(20, 20);
    drag(35, 60 + dy * 1.3, 105, 60 + dy * 0.7);
    EXPECT_EQ(selected(), names({})) << "a band round the part outside";
    drag(35, 60 + dy * 1.3, 145, 60 + dy * 0.7);
    EXPECT_EQ(selected(), names({copy})) << "a band round the whole copy";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

// Options > Snap To Near Object, then the line tool: a point near a figure
// pasted inside a closed figure snaps to it where it shows, inside the
// container's outline, and stays where it was clicked near its part
// outside. A line copy snaps by its own ends and its foot; a circle copy
// through the window's circle snapping, on its outline.
TEST_F(InsideClicks, SnappingFindsAFigureInsideAnotherOnlyWhereItShows)
{
    struct TCase {
        TDoublePoint At;
        bool Snaps;
        // Where it snaps to, as the figure's geometry gives it.
        TDoublePoint To;
    };
    auto snapped = [&](const TDoublePoint& at) {
        use(toolFigure, "TLine", {at, DoublePoint(80, 120)});
        const TDoublePoint p = q->FigureAt(q->FigureCount() - 1)->GetPointAt(1);
        key(Qt::Key_Z);
        return p;
    };

    {
        SCOPED_TRACE("a line copy");
        ASSERT_NO_FATAL_FAILURE(start());
        draw("TLine", 40, 60, 140, 60);
        draw("TCircle", 130, 60, 160, 60);
        TFigure* copy = pasteCopyInside({60, 60}, {160, 60});
        ASSERT_NE(copy, nullptr);
        // The copy moved 10 mm away from the line: the circle holds it for
        // X from 130 - √800 to its end at 140.
        click(125, 60);
        ASSERT_EQ(selected(), names({copy}));
        const double y = 60 + tenTimesDown(copy);
        click(20, 20);
        ChooseMenu(*form, QStringLiteral("Options"), QStringLiteral("Snap To Near Object"));
        ASSERT_TRUE(q->SnapToNearPoint());
        const int count = q->FigureCount();
        const TCase cases[] = {{{40.6, y + 0.6}, false, {}},
                               {{80, y + 0.8}, false, {}},
                               {{125, y + 0.8}, true, {125, y}},
                               {{140.6, y + 0.6}, true, {140, y}}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.At.X));
            const TDoublePoint p = snapped(c.At);
            if (c.Snaps) {
                EXPECT_NEAR(p.X, c.To.X, 1e-9);
                EXPECT_NEAR(p.Y, c.To.Y, 1e-9);
            } else {
                EXPECT_GT(std::fabs(p.Y - y), 0.3) << "not on the copy";
            }
            EXPECT_EQ(q->FigureCount(), count);
        }
        close();
    }
    {
        SCOPED_TRACE("a circle copy");
        ASSERT_NO_FATAL_FAILURE(start());
        draw("TCircle", 60, 60, 70, 60);
        draw("TRectangle", 65, 45, 95, 75);
        TFigure* circle = q->FigureAt(0);
        TFigure* copy = pasteCopyInside({50, 60}, {95, 60});
        ASSERT_NE(copy, nullptr);
        // The circle itself goes: its copy's left half lies outside the
        // rectangle and shows nowhere.
        click(50, 60);
        ASSERT_EQ(selected(), names({circle}));
        key(Qt::Key_Delete, Qt::NoModifier);
        ASSERT_EQ(q->FigureCount(), 2);
        ChooseMenu(*form, QStringLiteral("Options"), QStringLiteral("Snap To Near Object"));
        ASSERT_TRUE(q->SnapToNearPoint());
        const TCase cases[] = {
            {{50.8, 60.5}, false, {}}, {{60.5, 70.8}, false, {}}, {{69.2, 60.5}, true, {}}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.At.X));
            const TDoublePoint p = snapped(c.At);
            const double fromCentre = std::hypot(p.X - 60, p.Y - 60);
            if (c.Snaps)
                EXPECT_NEAR(fromCentre, 10, 1e-9) << "on the copy's outline";
            else
                EXPECT_GT(std::fabs(fromCentre - 10), 0.3) << "not on the copy's outline";
        }
        close();
    }
}

// A circle pasted inside a larger one, a line copy pasted inside that
// circle: the copy shows where both circles hold it, and a click finds it
// there only, the line under it elsewhere. The same once the larger circle
// is grouped: the container of the container is then a group's member.
TEST_F(InsideClicks, ACopyInsideACircleInsideAnotherIsFoundWhereBothHoldItAlsoWhenTheOuterIsGrouped)
{
    ASSERT_NO_FATAL_FAILURE(start());
    draw("TCircle", 100, 60, 130, 60);
    TFigure* outer = q->FigureAt(0);
    draw("TCircle", 125, 60, 145, 60);
    TFigure* inner = pasteCopyInside({145, 60}, {100, 30});
    ASSERT_NE(inner, nullptr);
    // The circle copied goes (where its copy shows nothing, a click finds it).
    click(145, 60);
    ASSERT_EQ(selected().size(), 1u);
    ASSERT_NE(selected()[0], inner->Name);
    key(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(q->FigureCount(), 2);

    draw("TLine", 60, 60, 160, 60);
    TFigure* line = q->FigureAt(2);
    // The inner circle is picked on its outline inside the outer one.
    TFigure* copy = pasteCopyInside({65, 60}, {125 - 20 / std::sqrt(2.0), 60 - 20 / std::sqrt(2.0)});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(inner->InsideObjects().vec(), std::vector<TFigure*>{copy});

    struct TCase {
        double X;
        bool Copy;
    };
    // The outer circle holds X from 70 to 130, the inner one from 105 to 145.
    const TCase clicks[] = {{65, false}, {85, false}, {110, true}, {125, true}, {138, false}, {155, false}};
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "the outer circle grouped" : "no group");
        if (grouped) {
            click(100, 30);
            ASSERT_EQ(selected(), names({outer}));
            key(Qt::Key_G);
            ASSERT_NE(outer->TopLevelLink(), nullptr);
        }
        for (const TCase& c : clicks) {
            SCOPED_TRACE(c.X);
            click(c.X, 60);
            EXPECT_EQ(selected(), names({c.Copy ? copy : line}));
        }
    }
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

// Arrange > Line/Polyline Bounded glues a line's end to a copy pasted
// inside a circle only where the copy shows: of a line drawn from where the
// copy lies outside the circle (the line it was copied from moved away) to
// where it shows inside, the first end stays free and the second is glued
// to the copy.
TEST_F(InsideClicks, ALineEndIsGluedToAFigureInsideAnotherOnlyWhereItShows)
{
    ASSERT_NO_FATAL_FAILURE(open());
    draw("TLine", 40, 60, 140, 60);
    draw("TCircle", 130, 60, 150, 60);
    ASSERT_EQ(q->FigureCount(), 2);
    TFigure* line = q->FigureAt(0);
    TFigure* copy = pasteCopyInside({60, 60}, {150, 60});
    ASSERT_NE(copy, nullptr);
    click(60, 60);
    ASSERT_EQ(selected(), names({line}));
    ASSERT_NEAR(std::fabs(tenTimesDown(line)), 10, 1e-9);

    draw("TLine", 60, 60, 125, 60);
    auto* glued = dynamic_cast<TLine*>(q->FigureAt(q->FigureCount() - 1));
    ASSERT_NE(glued, nullptr);
    ASSERT_NE(glued, copy);
    click(20, 20);
    click(90, 60);
    ASSERT_EQ(selected(), names({glued}));
    ChooseMenu(*form, QStringLiteral("Arrange"), QStringLiteral("Line/Polyline Bounded"));
    EXPECT_EQ(glued->Join1, nullptr) << "the copy does not show at (60, 60)";
    EXPECT_EQ(glued->Join2, copy) << "the copy shows at (125, 60)";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

} // namespace
} // namespace orvane::test
