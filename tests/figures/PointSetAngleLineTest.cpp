// Point sets and angle lines: how they are made from the rubber band, how
// they are drawn and hit, the measured angle and its label, and their records.

#include "tests/support/FakeDrawing.h"

#include "figures/AngleLine.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/PointSet.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

// Checks two figure classes built on the polyline code, one drawn as separate dots and one as a
// measured angle with a label. Figures come either from replayed clicks through a prototype's
// tracer or directly from points, and are then measured, hit, drawn or written to a record and
// read back. Drawing is checked by putting a recording canvas into the shared fixture's engine and
// looking at the calls it collected. That swap must come before the draw, and the recorder must be
// cleared between two draws that are judged separately.
constexpr double pi = std::numbers::pi;

class PointSetsAndAngles : public ::testing::Test {
protected:
    // Runs before each test, so registering the classes has to bear being repeated within one
    // process.
    void SetUp() override { RegisterBaseFigureClasses(); }
    FakeDrawing drawing;
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};

    // The figure of the class of Prototype made by clicking at Clicks, then
    // moving to Last; Enter ends a tracer that has not completed.
    std::unique_ptr<TFigure> Trace(const TFigure& prototype, const TDoublePointArr& clicks, const TDoublePoint& last)
    {
        // The first click creates the tracer, so the loop starts at the second. Each later click
        // is preceded by a move to the same place, as with a real pointer: click 2 is TraceMove(1)
        // and then TraceClick(2).
        auto tracer = prototype.CreateTracer(clicks[0].X, clicks[0].Y);
        bool complete = false;
        for (size_t i = 1; i < clicks.size() && !complete; ++i) {
            tracer->TraceMove(int(i), clicks[i].X, clicks[i].Y);
            complete = tracer->TraceClick(int(i + 1), clicks[i].X, clicks[i].Y);
        }
        // A tracer that completed by itself gets no further move, so the last position has no
        // effect then. Whether there are enough points is left to CreateFromTracer, which returns
        // null if not.
        if (!complete)
            tracer->TraceMove(int(clicks.size()), last.X, last.Y);
        return prototype.CreateFromTracer(MakingFor(&drawing, drawing.LayerAt(0)), *tracer);
    }
    // The vertex is the middle argument. The drawing owns the figure; the returned pointer only
    // borrows it.
    TAngleLine* Angle(const TDoublePoint& a, const TDoublePoint& v, const TDoublePoint& b)
    {
        return drawing.Add(TPolyline::CreateAs<TAngleLine>({a, v, b}, {1, 0, 0x0000FF}, {bsClear, 0}, 0,
                                                           false, {drawing.LayerAt(0), true, &drawing}));
    }
    // The texts drawn since the recorder was cleared.
    std::vector<std::string> Texts() const
    {
        // Holds copies in drawing order, so the result outlasts a later Clear of the recorder.
        std::vector<std::string> texts;
        for (const TCanvasCall& call : recorder.Calls())
            if (!call.text.empty())
                texts.push_back(call.text);
        return texts;
    }
};

TEST_F(PointSetsAndAngles, AnglesAreMeasuredUpToAHalfTurnAndCut)
{
    // The expected labels are built with the system's separator, so they hold under a decimal
    // comma as well.
    const std::string dot(1, SystemDecimalSeparator());
    struct Case {
        double degrees;
        double expected;
        std::string label;
    } cases[] = {
        {90, 90, "90\xC2\xB0"},
        {359.9, 0.1, "0" + dot + "1\xC2\xB0"},
        {45.67, 45.6, "45" + dot + "6\xC2\xB0"},
        {180, 180, "180\xC2\xB0"},
        {270, 90, "90\xC2\xB0"},
    };
    // The first arm lies along the x axis and the second is turned by the given degrees. Turns
    // beyond 180 count the other way round: 270 gives 90, and 359.9 gives 0.1. Tenths are cut, not
    // rounded, so 45.67 gives 45.6; a whole number shows no decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * pi / 180;
        TAngleLine* angle = Angle(DoublePoint(20, 0), DoublePoint(0, 0), DoublePoint(20 * std::cos(a), 20 * std::sin(a)));
        EXPECT_NEAR(angle->AngleDegrees(), c.expected, 1e-9);
        EXPECT_EQ(angle->AngleLabel(), c.label);
    }
}

TEST_F(PointSetsAndAngles, AngleLineIsMadeByThreeClicksAndLabelledInTheDrawingOnly)
{
    // The prototype has neither layer nor drawing; the new figure gets both from Trace.
    TAngleLine prototype(nullptr, false, nullptr);
    auto figure = Trace(prototype, {DoublePoint(20, 0), DoublePoint(0, 0), DoublePoint(0, 20)}, DoublePoint(5, 5));
    auto* angle = dynamic_cast<TAngleLine*>(figure.get());
    ASSERT_NE(angle, nullptr);
    ASSERT_EQ(angle->PointCount, 3);
    EXPECT_EQ(angle->GetPointAt(2), DoublePoint(0, 0));
    EXPECT_TRUE(angle->InDrawing);
    std::string name;
    angle->GetTypeName(name);
    EXPECT_EQ(name, "AngleLine");

    drawing.engine.SetCanvas(recorder);
    angle->Draw(drawing.engine, false);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(Texts().empty());
    for (const std::string& text : Texts())
        EXPECT_EQ(text, "90\xC2\xB0");
    recorder.Clear();
    // The drag copy is outside the drawing, and that alone must suppress its label.
    auto copy = angle->CreateDragCopy();
    ASSERT_NE(dynamic_cast<TAngleLine*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->InDrawing);
    copy->Draw(drawing.engine, false);
    EXPECT_TRUE(Texts().empty());

    // Enter before the third click: no angle line.
    EXPECT_EQ(Trace(prototype, {DoublePoint(20, 0), DoublePoint(0, 0)}, DoublePoint(0, 20)), nullptr);
    // A single click with a move gives only two positions, also too few.
    EXPECT_EQ(Trace(prototype, {DoublePoint(20, 0)}, DoublePoint(0, 0)), nullptr);
}

TEST_F(PointSetsAndAngles, PointSetsAreDotsThatHitBetweenThem)
{
    TPointSet prototype(nullptr, false, nullptr);
    // Two clicks (the tracer then has three points): one node.
    auto one = Trace(prototype, {DoublePoint(10, 10), DoublePoint(20, 10)}, DoublePoint(30, 10));
    auto* set = dynamic_cast<TPointSet*>(one.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->PointCount, 1);
    // One click and a move leave no node at all, so no figure is made.
    EXPECT_EQ(Trace(prototype, {DoublePoint(10, 10)}, DoublePoint(20, 10)), nullptr);

    TPointSet* pair = drawing.Add(TPolyline::CreateAs<TPointSet>({DoublePoint(10, 10), DoublePoint(30, 10)},
                                                                 {1, 0, 0x0000FF}, {bsClear, 0}, 0, false,
                                                                 {drawing.LayerAt(0), true, &drawing}));
    // The middle is 10 away from either dot and nothing is drawn there, yet it hits; 10 off the
    // joining line misses.
    EXPECT_TRUE(pair->HitTest(20, 10));
    EXPECT_FALSE(pair->HitTest(20, 20));
    drawing.engine.SetCanvas(recorder);
    pair->Draw(drawing.engine, false);
    // No joining line is drawn, just one ellipse per node.
    EXPECT_EQ(recorder.Count("Polyline"), 0u);
    EXPECT_EQ(recorder.Count("Ellipse"), 2u);
    std::string name;
    pair->GetTypeName(name);
    EXPECT_EQ(name, "PointSet");
}

TEST_F(PointSetsAndAngles, RecordsKeepTheClass)
{
    TAngleLine* angle = Angle(DoublePoint(20, 0), DoublePoint(0, 0), DoublePoint(0, 20));
    TPointSet* set = drawing.Add(TPolyline::CreateAs<TPointSet>({DoublePoint(1, 2), DoublePoint(3, 4)},
                                                                {1, 0, 0}, {bsClear, 0}, 0, false,
                                                                {drawing.LayerAt(0), true, &drawing}));
    for (TFigure* figure : {static_cast<TFigure*>(angle), static_cast<TFigure*>(set)}) {
        TMemoryStream stream;
        WriteFigureRecord(*figure, stream);
        // A fresh stream over the written bytes, so reading starts at the beginning.
        TMemoryStream in{stream.Bytes()};
        auto copy = ReadFigureRecord(in, drawing.LayerAt(0), &drawing, true);
        ASSERT_NE(copy, nullptr);
        // Compares the characters of the names, not their addresses; a plain polyline with the
        // same points would fail here.
        EXPECT_STREQ(copy->ClassName(), figure->ClassName());
        EXPECT_EQ(copy->GetPoints(), figure->GetPoints());
    }
}

} // namespace
} // namespace orvane::test
