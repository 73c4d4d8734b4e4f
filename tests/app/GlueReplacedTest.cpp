// Glue on figures that a command replaces, through the program's window as a
// user works: a line glued by Arrange > Line/Polyline Bounded to a circle (a
// group, two lines, a polyline), then the figure it is glued to replaced by
// Convert To Bezier, InterBreak, the knife, Weld Into Polyline, UnGroup
// Selection or Group Selection, made all curves, or deleted, or the glued
// line itself converted. The glue goes over to the figure that took the place where the
// glued end lies (a move of that figure takes the end along), or is let
// go; Ctrl+Z and Ctrl+Y put it back as it was each time; and the drawing
// saved and opened again names in its Joins section only figures it holds,
// and glues the same ends to the same figures.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "geometry/TaggedStream.h"
#include "hostapi/qv.h"
#include "platform/Stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// The glued end of the line lies here, on the left of the circle at (60, 40)
// with radius 10 (or on what stands in its place).
constexpr double EndX = 50, EndY = 40;

class GlueReplaced : public MainWindowFixture {
protected:
    // The line from (20, 40) to the end, picked with the mouse and glued by
    // Line/Polyline Bounded; its first end lies on nothing.
    TLine* glueLine()
    {
        auto* line = dynamic_cast<TLine*>(q->Line(0, 20, EndY, EndX, EndY, 1, 0, clBlack, 0, false));
        EXPECT_NE(line, nullptr);
        QApplication::processEvents();
        q->DeselectAll(0);
        click(30, EndY);
        EXPECT_TRUE(line && line->Selected);
        ChooseMenu(*form, "Arrange", "Line/Polyline Bounded");
        q->DeselectAll(0);
        return line;
    }

    // The listed line or polyline with an end at (X, Y) and that end (1 or
    // 2), else null.
    TLine* lineEndingAt(double x, double y, int& end) const
    {
        for (TFigure* figure : figures()) {
            auto* line = dynamic_cast<TLine*>(figure);
            if (!line)
                continue;
            for (int e = 1; e <= 2; ++e) {
                const TDoublePoint p = line->GetPointAt(e == 1 ? 1 : line->PointCount);
                if (std::hypot(p.X - x, p.Y - y) < 1e-6) {
                    end = e;
                    return line;
                }
            }
        }
        return nullptr;
    }
    static TFigure* joinOf(const TLine* line, int end) { return end == 1 ? line->Join1 : line->Join2; }
    static TDoublePoint endOf(const TLine* line, int end)
    {
        return line->GetPointAt(end == 1 ? 1 : line->PointCount);
    }
    int indexOf(const TFigure* figure) const
    {
        for (int i = 0; i < q->FigureCount(); ++i)
            if (q->FigureAt(i) == figure)
                return i;
        return -1;
    }
    static bool extentFrom(TFigure* figure, double left, double right)
    {
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtent(maxX, maxY, minX, minY);
        return std::fabs(minX - left) < 0.05 && std::fabs(maxX - right) < 0.05;
    }
    // The one listed figure that Is takes, else null (a failure when there
    // are several).
    TFigure* theOne(const std::function<bool(TFigure*)>& is) const
    {
        TFigure* found = nullptr;
        for (TFigure* figure : figures())
            if (is(figure)) {
                EXPECT_EQ(found, nullptr) << "more than one figure fits";
                found = figure;
            }
        return found;
    }

    // The entries of the Joins section of a saved drawing: each pair of names.
    static std::vector<std::string> joinsOf(const std::string& file)
    {
        QFile in(QString::fromStdString(file));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray data = in.readAll();
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        std::vector<std::string> entries;
        TViewStream stream(bytes);
        stream.Seek(10, TSeekOrigin::soBeginning);
        const int count = stream.ReadUInt8();
        for (int i = 0; i < count; ++i) {
            const int32_t length = stream.ReadInt32();
            const std::string name = ReadStreamString(stream);
            std::vector<uint8_t> body(static_cast<size_t>(length));
            stream.ReadBuffer(body.data(), length);
            if (name != "Joins")
                continue;
            TViewStream joins(body);
            TTaggedProperty p;
            while (ReadTaggedProperty(joins, p))
                entries.push_back(p.Text);
        }
        return entries;
    }
    // Saved and opened again: the Joins section names only figures the
    // drawing holds, and each line of the drawing is glued to what it was.
    void expectSavedWithItsGlue()
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string file = folder.filePath(QStringLiteral("glue.qvd")).toStdString();
        q->SaveToFile(file);
        std::set<std::string> names;
        for (TFigure* figure : figures())
            names.insert(figure->Name);
        for (const std::string& entry : joinsOf(file)) {
            SCOPED_TRACE(entry);
            const size_t comma = entry.find(',');
            ASSERT_NE(comma, std::string::npos);
            EXPECT_TRUE(names.count(entry.substr(0, comma)));
            EXPECT_TRUE(names.count(entry.substr(comma + 1)));
        }
        TQuarvel reopened;
        ASSERT_TRUE(reopened.LoadFromFile(file));
        EXPECT_EQ(reopened.Model().CheckFigureReferences(), "");
        ASSERT_EQ(reopened.FigureCount(), q->FigureCount());
        for (int i = 0; i < q->FigureCount(); ++i) {
            auto* line = dynamic_cast<TLine*>(q->FigureAt(i));
            if (!line)
                continue;
            auto* back = dynamic_cast<TLine*>(reopened.FigureAt(i));
            ASSERT_NE(back, nullptr);
            for (int end = 1; end <= 2; ++end) {
                const TFigure* was = joinOf(line, end);
                const TFigure* now = joinOf(back, end);
                EXPECT_EQ(now ? reopened.Model().IndexOfFigure(now) : -1, was ? indexOf(was) : -1)
                    << "figure " << i << ", end " << end;
            }
        }
    }
};

// Each command with the line glued to the figure it replaces. Then the
// figure the glue went to (if any) is moved 20 mm right with Ctrl+Right,
// the move and the command undone and redone, and the drawing saved and
// opened again.
TEST_F(GlueReplaced, TheGlueGoesOverToWhatTakesThePlaceOfTheFigureOrIsLetGo)
{
    struct TCase {
        const char* Name;
        // The figure or figures the line is glued to, and the one glued to.
        std::function<TFigure*()> Draw;
        // The figures the command acts on, picked, and the command.
        std::function<void()> Run;
        // Steps to undo the command.
        int Steps;
        // What the end of the glued line at (50, 40) is glued to then.
        std::function<TFigure*()> Expected;
    };
    auto circle = [this] { return q->AddCircleFigure(0, 60, 40, 10, 1, 0, clBlack, 1, clWhite, false); };
    auto ring = [this] { click(70, 40, Qt::ShiftModifier); };
    const TCase cases[] = {
        {"Convert To Bezier (Ctrl+R)", circle,
         [&] {
             ring();
             key(Qt::Key_R);
         },
         1, [&] { return theOne([](TFigure* f) { return dynamic_cast<TPolyline*>(f) != nullptr; }); }},
        {"InterBreak, with an upright line across the circle",
         [&] {
             q->Line(0, 60, 20, 60, 60, 1, 0, clBlack, 0, false);
             return circle();
         },
         [&] {
             ring();
             click(60, 25, Qt::ShiftModifier);
             ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "InterBreak"));
         },
         1, [&] { return theOne([](TFigure* f) { return extentFrom(f, 50, 60); }); }},
        {"the knife, upright across the circle", circle,
         [&] {
             ring();
             use(5, "TKnife", {DoublePoint(60, 20), DoublePoint(60, 60)});
         },
         1, [&] { return theOne([](TFigure* f) { return extentFrom(f, 50, 60); }); }},
        {"Weld Into Polyline (Ctrl+W), of an upright line and a level one",
         [&] {
             TFigure* upright = q->Line(0, 50, 30, 50, 50, 1, 0, clBlack, 0, false);
             q->Line(0, 50, 50, 70, 50, 1, 0, clBlack, 0, false);
             return upright;
         },
         [&] {
             click(50, 32, Qt::ShiftModifier);
             click(65, 50, Qt::ShiftModifier);
             key(Qt::Key_W);
         },
         1, [&] { return theOne([](TFigure* f) { return dynamic_cast<TPolyline*>(f) != nullptr; }); }},
        {"UnGroup Selection, of the circle grouped with a rectangle",
         [&] {
             circle();
             q->Rectangle(0, 80, 30, 95, 50, 1, 0, clBlack, 0, clWhite, false);
             key(Qt::Key_A);
             key(Qt::Key_G);
             return q->FigureAt(q->FigureCount() - 1);
         },
         [&] {
             ring();
             ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "UnGroup Selection"));
         },
         1, [&] { return theOne([](TFigure* f) { return std::string(f->ClassName()) == "TCircle"; }); }},
        {"Group Selection (Ctrl+G), of the circle with a rectangle",
         [&] {
             q->Rectangle(0, 80, 30, 95, 50, 1, 0, clBlack, 0, clWhite, false);
             return circle();
         },
         [&] {
             ring();
             click(95, 40, Qt::ShiftModifier);
             key(Qt::Key_G);
         },
         1, [&] { return theOne([](TFigure* f) { return dynamic_cast<TFigureGrp*>(f) != nullptr; }); }},
        {"Make All segments Curve, of a closed polyline (in place)",
         [&] {
             const double nodes[] = {50, 30, 70, 30, 70, 50, 50, 50};
             return q->PolyLine(0, nodes, 4, 1, 0, clBlack, 0, 1, clWhite, true, false);
         },
         [&] {
             click(60, 30, Qt::ShiftModifier);
             ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Arrange", "Make All segments Curve"));
         },
         1, [&] { return theOne([](TFigure* f) { return dynamic_cast<TPolyline*>(f) != nullptr; }); }},
        {"Delete", circle,
         [&] {
             ring();
             key(Qt::Key_Delete, Qt::NoModifier);
         },
         1, [] { return nullptr; }},
        {"the glued line itself, Convert To Bezier (Ctrl+R)", circle,
         [&] {
             click(30, EndY, Qt::ShiftModifier);
             key(Qt::Key_R);
         },
         1, [&] { return theOne([](TFigure* f) { return std::string(f->ClassName()) == "TCircle"; }); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        TFigure* glued = c.Draw();
        ASSERT_NE(glued, nullptr);
        TLine* line = glueLine();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->Join2, glued);
        ASSERT_EQ(line->Join1, nullptr);
        const std::vector<TFigure*> before = figures();

        ASSERT_NO_FATAL_FAILURE(c.Run());
        int end = 0;
        TLine* now = lineEndingAt(EndX, EndY, end);
        ASSERT_NE(now, nullptr) << "no line ends at the glued place";
        TFigure* expected = c.Expected();
        EXPECT_EQ(joinOf(now, end), expected);
        EXPECT_EQ(joinOf(now, 3 - end), nullptr);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        const std::vector<TFigure*> after = figures();

        // The figure glued to moves the end with it.
        int steps = c.Steps;
        if (expected) {
            q->DeselectAll(0);
            q->SelectFigure(expected);
            key(Qt::Key_Right);
            EXPECT_EQ(endOf(now, end), DoublePoint(EndX + 20, EndY));
            EXPECT_EQ(endOf(now, 3 - end), DoublePoint(20, EndY));
            ++steps;
        }

        // Undone, the line is glued where it was; redone, as the command
        // and the move left it.
        for (int i = 0; i < steps; ++i)
            key(Qt::Key_Z);
        EXPECT_EQ(figures(), before);
        EXPECT_EQ(line->Join2, glued);
        EXPECT_EQ(line->Join1, nullptr);
        EXPECT_EQ(line->GetPointAt(2), DoublePoint(EndX, EndY));
        auto joined = glued->JoinedLines().vec();
        EXPECT_EQ(joined, std::vector<TFigure*>{line});
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        // (A group redone goes to the top.)
        for (int i = 0; i < steps; ++i)
            key(Qt::Key_Y);
        const std::vector<TFigure*> redone = figures();
        EXPECT_EQ(std::set<TFigure*>(redone.begin(), redone.end()),
                  std::set<TFigure*>(after.begin(), after.end()));
        EXPECT_EQ(joinOf(now, end), expected);
        EXPECT_EQ(joinOf(now, 3 - end), nullptr);
        EXPECT_EQ(endOf(now, end), DoublePoint(expected ? EndX + 20 : EndX, EndY));
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");

        ASSERT_NO_FATAL_FAILURE(expectSavedWithItsGlue());
        EXPECT_EQ(dialogs->Unexpected(), 0);
        close();
    }
}

// A line and a circle drawn with their tools, the line glued to the circle
// afterwards (gluing takes no undo step), then Ctrl+Z: the circle goes,
// and the line lets go of it; Ctrl+Y brings the circle back with the line
// glued to it again, and a move of the circle takes the line's end along.
// Both undone and the drawing saved, the file names no circle.
TEST_F(GlueReplaced, ACircleUndoneAwayLetsGoOfTheLineGluedSinceAndRedoneTakesItBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    use(4, "TLine", {DoublePoint(20, EndY), DoublePoint(EndX, EndY)});
    use(4, "TCircle", {DoublePoint(60, 40), DoublePoint(70, 40)});
    ASSERT_EQ(q->FigureCount(), 2);
    auto* line = dynamic_cast<TLine*>(q->FigureAt(0));
    TFigure* circle = q->FigureAt(1);
    ASSERT_NE(line, nullptr);
    q->DeselectAll(0);
    click(30, EndY);
    ASSERT_TRUE(line->Selected);
    ChooseMenu(*form, "Arrange", "Line/Polyline Bounded");
    ASSERT_EQ(line->Join2, circle);

    key(Qt::Key_Z);
    ASSERT_EQ(figures(), std::vector<TFigure*>{line});
    EXPECT_EQ(line->Join1, nullptr);
    EXPECT_EQ(line->Join2, nullptr);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    key(Qt::Key_Y);
    ASSERT_EQ(figures(), (std::vector<TFigure*>{line, circle}));
    EXPECT_EQ(line->Join2, circle);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    q->DeselectAll(0);
    q->SelectFigure(circle);
    key(Qt::Key_Right);
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(EndX + 20, EndY));
    EXPECT_EQ(line->GetPointAt(1), DoublePoint(20, EndY));

    // The move and the circle undone again, the drawing saved (which
    // empties the undo list): no join at all.
    key(Qt::Key_Z);
    key(Qt::Key_Z);
    ASSERT_EQ(figures(), std::vector<TFigure*>{line});
    EXPECT_EQ(line->Join2, nullptr);
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(EndX, EndY));
    ASSERT_NO_FATAL_FAILURE(expectSavedWithItsGlue());
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::test
