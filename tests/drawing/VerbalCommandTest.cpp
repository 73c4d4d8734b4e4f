// The typed command line: units, relative values, each command's figure,
// the scale, rotation, and the messages for what cannot run.

#include "QuarvelFixture.h"

#include "figures/Ellipse.h"
#include "figures/Polyline.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

// Runs typed commands against a drawing while scripted dialogs collect the messages. Units, scale
// and the current point carry over from one command to the next, so the order of the lines in a
// test matters.
class VerbalCommand : public QuarvelTest {
public:
    TestQuarvel& Start()
    {
        // Ends an earlier override before the next one is made. Assigning alone would build the
        // new override first and destroy the old one after it, so the two would overlap.
        guard.reset();
        auto dialogs = std::make_unique<TScriptedDialogs>();
        script = dialogs.get();
        guard = std::make_unique<TDialogsOverride>(std::move(dialogs));
        auto& d = Make();
        d.SetAutoRefresh(true);
        return d;
    }
    // An empty drawing in the default units, without a new window.
    void Reset()
    {
        // Puts back by hand each setting that a command can leave changed: mode 1 is centimetres
        // and degrees, and the current point returns to the origin. Messages are not cleared, so a
        // test with several cases has to count from where it stood.
        doc->Clear(0);
        doc->MetricMode = 1;
        doc->AngularMode = 1;
        doc->RealScale = false;
        doc->SetMapScale(50);
        doc->LastX = doc->LastY = 0;
    }
    // Runs each line in turn.
    void Run(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            doc->ExecuteVerbalCommand(line);
    }
    // Null for an empty drawing, so that a command which made nothing fails a test's check instead
    // of reading past the end.
    TFigure* Last() { return doc->FigureCount() ? doc->FigureAt(doc->FigureCount() - 1) : nullptr; }
    std::vector<std::string> Messages() { return script->MessageTexts(); }

    // Points into the dialogs that guard owns, so it is good only as long as that guard is.
    TScriptedDialogs* script = nullptr;
    std::unique_ptr<TDialogsOverride> guard;
};

TEST_F(VerbalCommand, LinesInEachUnitAndRelativeForm)
{
    struct Case {
        std::vector<const char*> Lines;
        TDoublePointArr Points;
    };
    // The relative cases start from (3, 4), where the line before them ended: >5 7 gives (3 + 5, 4
    // + 7) = (8, 11), and <1 1 subtracts from both to give (2, 3). With real scale 50, a typed
    // 1000 becomes 1000 / 50 = 20 on paper, until PSC switches the scale off again.
    const std::vector<Case> cases = {
        // Centimetres by default; case and commas do not matter.
        {{"line 10,20 30 40"}, {DoublePoint(100, 200), DoublePoint(300, 400)}},
        {{"SETMM", "LINE 0 0 >10 >5"}, {DoublePoint(0, 0), DoublePoint(10, 5)}},
        // The relative mode lasts to the end of the text: 7 is added to Y too.
        {{"MM", "LINE 1 2 3 4", "LINE >5 7"}, {DoublePoint(3, 4), DoublePoint(8, 11)}},
        {{"MM", "LINE 1 2 3 4", "LINE <1 1"}, {DoublePoint(3, 4), DoublePoint(2, 3)}},
        // Two parameters: from the current point before the text.
        {{"MM", "LINE 1 2 3 4", "LINE 9 9"}, {DoublePoint(3, 4), DoublePoint(9, 9)}},
        // An empty parameter is an unreadable one: 0.
        {{"SETMM", "LINE 1,,2 3"}, {DoublePoint(1, 0), DoublePoint(2, 3)}},
        {{"SETMM", "REALSCALE 50", "LINE 0 0 1000 0"}, {DoublePoint(0, 0), DoublePoint(20, 0)}},
        {{"SETMM", "RSC", "PSC", "LINE 0 0 1000 0"}, {DoublePoint(0, 0), DoublePoint(1000, 0)}},
        {{"SETMM", "SETCM", "LINE 0 0 1.5 0"}, {DoublePoint(0, 0), DoublePoint(15, 0)}},
    };
    auto& d = Start();
    for (const Case& c : cases) {
        Reset();
        for (const char* line : c.Lines)
            d.ExecuteVerbalCommand(line);
        auto* line = dynamic_cast<TLine*>(Last());
        // Last may give null or another kind of figure; the cast turns both into null, and the
        // test stops before using it.
        ASSERT_NE(line, nullptr) << c.Lines.back();
        const TDoublePointArr points = line->GetPoints();
        ASSERT_EQ(points.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(points[i].X, c.Points[i].X, 1e-9) << c.Lines.back();
            EXPECT_NEAR(points[i].Y, c.Points[i].Y, 1e-9) << c.Lines.back();
        }
        EXPECT_TRUE(line->Selected);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VerbalCommand, ShapesTakeTheirParameters)
{
    auto& d = Start();
    // Counted through the whole test and compared with the number of figures at its end: one event
    // for each figure made, and none for the command that makes nothing.
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    Run({"CIRCLE 1 1 2"});
    ASSERT_NE(dynamic_cast<TCircle*>(Last()), nullptr);
    const TFigure* circle = Last();
    // The default unit is the centimetre, so 2 is stored as 20 and the centre 1 1 as (10, 10).
    EXPECT_DOUBLE_EQ(circle->Radius, 20);
    EXPECT_DOUBLE_EQ(circle->GetCenter().X, 10);
    EXPECT_DOUBLE_EQ(circle->GetCenter().Y, 10);
    // The third parameter is an X: relative to LastX (5), so radius 7 cm.
    Run({"SETMM", "CIRCLE 5 5 >2"});
    EXPECT_DOUBLE_EQ(Last()->Radius, 7);

    // Seven numbers make three pairs; the odd 5 at the end is dropped without a message.
    Run({"POLYGON 0 0 10 0 10 10 5"});
    auto* polygon = dynamic_cast<TPolyline*>(Last());
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->Closed);
    EXPECT_EQ(polygon->GetPoints(), (TDoublePointArr{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}));
    Run({"POLYLINE 0 0 4 4"});
    auto* polyline = dynamic_cast<TPolyline*>(Last());
    ASSERT_NE(polyline, nullptr);
    EXPECT_FALSE(polyline->Closed);
    // No pair: the factory makes nothing, without a message.
    const int before = d.FigureCount();
    Run({"POLYLINE"});
    EXPECT_EQ(d.FigureCount(), before);

    Run({"RECT 1 2 11 7"});
    EXPECT_EQ(std::string(Last()->ClassName()), "TRectangle");
    Run({"ELP 5 5 4 2"});
    EXPECT_EQ(std::string(Last()->ClassName()), "TEllipse");
    const auto* ellipse = dynamic_cast<const TEllipse*>(Last());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_DOUBLE_EQ(ellipse->ElpALen, 4);
    EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 2);

    // A single angle is the end of the arc, and the start is then 0. With two angles, as below,
    // the first is the start.
    Run({"ARC 5 5 2 90"});
    auto* arc = dynamic_cast<TArc*>(Last());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcStyle, asOpen);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 0);
    EXPECT_NEAR(arc->ArcFAngle, std::numbers::pi / 2, 1e-12);
    // Angles are never relative: the text is read again without its sign.
    Run({"SETRAD", "ARC 5 5 2 >0.5 <1.5"});
    arc = dynamic_cast<TArc*>(Last());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->ArcSAngle, 0.5, 1e-12);
    EXPECT_NEAR(arc->ArcFAngle, 1.5, 1e-12);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(inserted, d.FigureCount());
    // Only the line factory records undo.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

TEST_F(VerbalCommand, RotationRoundsOnlyDegrees)
{
    struct Case {
        std::vector<const char*> Lines;
        double Radians;
    };
    // 45.6 degrees is rounded to 46 before it is converted, while 1.57 radians is used as typed.
    // The angle unit set last is the one that counts.
    const std::vector<Case> cases = {
        {{"ROT 45.6"}, 46 * std::numbers::pi / 180},
        {{"SETRAD", "ROT 1.57"}, 1.57},
        {{"RAD", "DEG", "ROTATE 90"}, std::numbers::pi / 2},
        // Not readable: a message, and the turn goes on with 0.
        {{"ROT abc"}, 0},
    };
    auto& d = Start();
    for (const Case& c : cases) {
        Reset();
        // The message list grows over all the cases, so each one is judged by what it adds.
        const size_t before = Messages().size();
        Run({"SETMM", "LINE 0 0 10 0"});
        TFigure* line = Last();
        ASSERT_TRUE(line->Selected);
        for (const char* text : c.Lines)
            d.ExecuteVerbalCommand(text);
        const TDoublePointArr p = line->GetPoints();
        // About the centre of the selection, (5, 0); either sense of turn.
        EXPECT_NEAR(std::abs(std::atan2(p[1].Y - p[0].Y, p[1].X - p[0].X)), c.Radians, 1e-9) << c.Lines.back();
        EXPECT_NEAR((p[0].X + p[1].X) / 2, 5, 1e-9);
        // An expected angle of 0 occurs only in the unreadable case, so it also marks the one that
        // must give a message.
        EXPECT_EQ(Messages().size() - before, c.Radians == 0 ? 1u : 0u);
    }
}

TEST_F(VerbalCommand, MoveSelectAllAndScale)
{
    auto& d = Start();
    Run({"MM", "LINE 0 0 10 0"});
    TFigure* line = Last();
    // A new line comes selected; clearing that first makes SALL the only thing that can select it
    // again.
    d.DeselectAll(0);
    Run({"SALL"});
    EXPECT_TRUE(line->Selected);
    Run({"MOVE 2 3"});
    EXPECT_EQ(line->GetPoints().front().X, 2);
    EXPECT_EQ(line->GetPoints().front().Y, 3);

    Run({"REALSCALE 25"});
    EXPECT_TRUE(d.RealScale);
    EXPECT_EQ(d.MapScale(), 25);
    Run({"PAGESCALE 7 7"}); // parameters are ignored
    EXPECT_FALSE(d.RealScale);
    // Still the millimetres set by MM at the start; going back to page scale does not touch the
    // unit.
    EXPECT_EQ(d.MetricMode, 0);
    // The numbers do not affect the scale, but reading them still moves the current point, here
    // from the 2 left by MOVE to 7.
    EXPECT_EQ(d.LastX, 7);
}

TEST_F(VerbalCommand, WhatCannotRunSaysSoAndChangesNothing)
{
    struct Case {
        const char* Text;
        const char* Message;
    };
    // For REALSCALE the count is checked apart from the value: two parameters are a wrong count,
    // while a fraction, a number too large for a 32-bit integer and a word are each a single
    // invalid parameter.
    const std::vector<Case> cases = {
        {"FOO", "Unknown Command"},
        {">", "Unknown Command"},
        {"LINE 1", "Wrong Parameter count for the command"},
        {"LINE 1 2 3", "Wrong Parameter count for the command"},
        {"RECT 1 2", "Wrong Parameter count for the command"},
        {"POLYGON 1", "Wrong Parameter count for the command"},
        {"CIRCLE 1 2", "Wrong Parameter count for the command"},
        {"ELLIPSE 1 2 3", "Wrong Parameter count for the command"},
        {"ARC 1 2 3", "Wrong Parameter count for the command"},
        {"ROT 1 2", "Wrong Parameter count for the command"},
        {"MOVE 1", "Wrong Parameter count for the command"},
        {"SALL 1", "Wrong Parameter count for the command"},
        {"REALSCALE 1 2", "Wrong Parameter count for the command"},
        {"REALSCALE 2.5", "Invalid parameter"},
        {"REALSCALE 99999999999", "Invalid parameter"},
        {"REALSCALE x", "Invalid parameter"},
    };
    auto& d = Start();
    Run({"LINE 0 0 1 1"});
    d.DeselectAll(0);
    const int figures = d.FigureCount();
    int refreshes = 0;
    d.OnRefresh = [&](QObject*) { ++refreshes; };
    for (const Case& c : cases) {
        const size_t before = Messages().size();
        refreshes = 0;
        d.ExecuteVerbalCommand(c.Text);
        const std::vector<std::string> all = Messages();
        // Compares only the messages added by this text, so a second message would fail as surely
        // as a missing one.
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), std::vector<std::string>{c.Message})
            << c.Text;
        EXPECT_EQ(d.FigureCount(), figures) << c.Text;
        EXPECT_FALSE(d.RealScale) << c.Text;
        EXPECT_EQ(d.MapScale(), 50) << c.Text;
        // Even a refused command repaints, at least once; the counter is set back for each case so
        // that earlier repaints do not help it pass.
        EXPECT_GE(refreshes, 1) << c.Text;
    }
    // An empty text does nothing at all, not even a repaint.
    const size_t before = Messages().size();
    refreshes = 0;
    d.ExecuteVerbalCommand("");
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(Messages().size(), before);
}

TEST_F(VerbalCommand, HostileNumbersReadAsZero)
{
    auto& d = Start();
    // 1e400 and -1e999 are beyond the range of a double, about 1.8e308, and would become infinite.
    // The second line holds texts that only begin like numbers, or carry two signs.
    Run({"SETMM", "LINE 1e400 nan inf -1e999", "LINE 0x10 .5. --1 +-2"});
    auto* line = dynamic_cast<TLine*>(Last());
    ASSERT_NE(line, nullptr);
    for (const TDoublePoint& p : line->GetPoints()) {
        EXPECT_TRUE(std::isfinite(p.X));
        EXPECT_TRUE(std::isfinite(p.Y));
    }
    EXPECT_EQ(line->GetPoints().front().X, 0);
    // The last Y typed was +-2; a current point of 0 shows that it was read as unreadable, not as
    // -2.
    EXPECT_EQ(d.LastY, 0);
}

} // namespace
} // namespace orvane::test
