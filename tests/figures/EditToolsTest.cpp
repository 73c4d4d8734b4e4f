// The edit tools: the clicks each takes, the operation it calls on the
// drawing with which arguments, the rotation angle across the negative X
// axis, the rectangular array's counts (tiny steps included), mirror axis
// snapping and the rubber bands they draw.

#include "RecordingDrawing.h"

#include "figures/DimLine.h"
#include "figures/EditTools.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

using TClicks = std::vector<TDoublePoint>;

class EditTools : public ::testing::Test {
protected:
    RecordingDrawing d;
    TRecordingCanvas recorder;

    // Runs the tool as the drawing does: the first click makes the tracer,
    // each further point is first a move then a click. Returns the call the
    // tool made, which must come with the last click and give no figure.
    RecordingDrawing::TCall Run(const TFigureClass& tool, const TClicks& clicks,
                                std::unique_ptr<TFigure>* keep = nullptr)
    {
        d.calls.clear();
        auto tracer = tool.CreateTracer(clicks[0].X, clicks[0].Y);
        EXPECT_NE(tracer, nullptr);
        EXPECT_FALSE(tracer->InDrawing);
        EXPECT_EQ(tracer->Drawing, nullptr);
        for (size_t i = 1; i < clicks.size(); ++i) {
            tracer->TraceMove(int(i), clicks[i].X + 1, clicks[i].Y + 1);
            const bool done = tracer->TraceClick(int(i) + 1, clicks[i].X, clicks[i].Y);
            EXPECT_EQ(done, i + 1 == clicks.size()) << "click " << i + 1;
        }
        EXPECT_EQ(tool.CreateFromTracer(&d, d.LayerAt(0), *tracer), nullptr);
        if (keep)
            *keep = std::move(tracer);
        EXPECT_EQ(d.calls.size(), 1u);
        return d.calls.empty() ? RecordingDrawing::TCall{} : d.calls.back();
    }

    void Record(TFigure& figure)
    {
        d.engine.SetCanvas(recorder);
        recorder.Clear();
        figure.Draw(d.engine, false);
        d.engine.SetCanvas(d.canvas);
    }
    int Lines() const
    {
        int n = 0;
        for (const auto& call : recorder.Calls())
            n += call.op == "LineTo" || call.op == "Polyline";
        return n;
    }
    // The XOR labels come as a picture of their text.
    bool HasLabel() const
    {
        for (const auto& call : recorder.Calls())
            if (call.op == "StretchBlt")
                return true;
        return false;
    }
};

void ExpectCall(const RecordingDrawing::TCall& call, const std::string& op, const std::vector<double>& args)
{
    EXPECT_EQ(call.Op, op);
    ASSERT_EQ(call.Args.size(), args.size()) << op;
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_NEAR(call.Args[i], args[i], 1e-9) << op << " argument " << i;
}

TEST_F(EditTools, MoveAndItsKinCallTheirOperationWithTheStep)
{
    const TClicks clicks = {DoublePoint(1, 2), DoublePoint(4, 6)};
    ExpectCall(Run(TMove::Class(), clicks), "MoveSelection", {3, 4});
    ExpectCall(Run(TDuplicate::Class(), clicks), "DuplicateSelection", {3, 4});
    ExpectCall(Run(TDuplicateAsBezier::Class(), clicks), "DuplicateSelectionAsBezier", {3, 4});
    ExpectCall(Run(TKnife::Class(), clicks), "KnifeSelection", {1, 2, 4, 6});
    ExpectCall(Run(TCalibrate::Class(), clicks), "CalibrateLayerScale", {1, 2, 4, 6, 0});
    // Both clicks on one point still move, by nothing.
    ExpectCall(Run(TMove::Class(), {DoublePoint(5, 5), DoublePoint(5, 5)}), "MoveSelection", {0, 0});
    // Without a drawing nothing is called and nothing fails.
    auto tracer = TMove::Class().CreateTracer(0, 0);
    EXPECT_EQ(TMove::Class().CreateFromTracer(nullptr, nullptr, *tracer), nullptr);
}

TEST_F(EditTools, RotationAngleIsTheShortTurnBetweenTheDirections)
{
    const double pi = std::numbers::pi;
    struct Case {
        TDoublePoint p2, p3;
        double angle;
    } cases[] = {
        {DoublePoint(10, 0), DoublePoint(0, 10), pi / 2},
        {DoublePoint(0, 10), DoublePoint(10, 0), -pi / 2},
        {DoublePoint(-10, 0.001), DoublePoint(-10, -0.001), 0.0002},
        {DoublePoint(-10, -0.001), DoublePoint(-10, 0.001), -0.0002},
        {DoublePoint(0, -10), DoublePoint(0, 10), pi},
        {DoublePoint(5, 5), DoublePoint(5, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p2.X << "," << c.p2.Y << " -> " << c.p3.X << "," << c.p3.Y);
        auto tool = TRotate::Create(DoublePoint(0, 0), c.p2, c.p3);
        EXPECT_NEAR(tool->GetRotationAngle(), c.angle, 1e-6);
        const auto call = Run(TRotate::Class(), {DoublePoint(0, 0), c.p2, c.p3});
        ExpectCall(call, "RotateSelection", {0, 0, tool->GetRotationAngle()});
        const auto polar = Run(TArrayPol::Class(), {DoublePoint(0, 0), c.p2, c.p3});
        ExpectCall(polar, "ArrayPolarSelection", {0, 0, tool->GetRotationAngle()});
    }
}

TEST_F(EditTools, RectangularArrayCountsStepsWithinTheExtent)
{
    struct Case {
        TClicks clicks;
        std::vector<double> args;
    } cases[] = {
        // 3.4 steps round to 3, 2.5 to 2 (halves to even): 4 columns, 3 rows.
        {{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(0, 20), DoublePoint(34, 0), DoublePoint(0, 50)},
         {4, 3, 10, 20}},
        // No column step: one column.
        {{DoublePoint(0, 0), DoublePoint(0, 0), DoublePoint(0, 20), DoublePoint(34, 0), DoublePoint(0, 60)},
         {1, 4, 0, 20}},
        // Steps against the extent's direction count by size.
        {{DoublePoint(5, 5), DoublePoint(-5, 5), DoublePoint(5, -15), DoublePoint(35, 5), DoublePoint(5, 45)},
         {4, 3, -10, -20}},
        // A tiny step: the counts are capped, not overflowed.
        {{DoublePoint(0, 0), DoublePoint(1e-300, 0), DoublePoint(0, 1e-9), DoublePoint(34, 0), DoublePoint(0, 50)},
         {TArrayRect::MaxSteps + 1, TArrayRect::MaxSteps + 1, 1e-300, 1e-9}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TFigure> tracer;
        ExpectCall(Run(TArrayRect::Class(), c.clicks, &tracer), "ArrayRectSelection", c.args);
    }
}

TEST_F(EditTools, TheArrayRubberBandDrawsAtMostATickPerPixel)
{
    // Ticks every 10 mm: three along X and two along Y, plus the two axes.
    auto tool = TArrayRect::Create(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(0, 20), DoublePoint(34, 0),
                                   DoublePoint(0, 50));
    Record(*tool);
    EXPECT_EQ(Lines(), 2 + 3 + 2);
    EXPECT_EQ(recorder.Calls().back().pen.Mode, pmXor);
    // A step far below a pixel: no more ticks than the extent has pixels,
    // drawn at once.
    tool->SetPointAt(2, DoublePoint(1e-12, 0));
    tool->SetPointAt(3, DoublePoint(0, 1e-12));
    const auto start = std::chrono::steady_clock::now();
    Record(*tool);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LE(Lines(), 2 + int(34 * FakeDrawing::Scale) + int(50 * FakeDrawing::Scale) + 2);
}

TEST_F(EditTools, MirrorAxisSnapsWhenStraight)
{
    struct Case {
        bool straight;
        TDoublePoint pointer, axis;
    } cases[] = {
        {true, DoublePoint(10, 3), DoublePoint(10, 0)},
        {true, DoublePoint(3, 10), DoublePoint(0, 10)},
        {true, DoublePoint(5, 5), DoublePoint(0, 5)}, // equal distances: vertical
        {false, DoublePoint(5, 7), DoublePoint(5, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer.X);
        auto tracer = TMirror::Class().CreateTracer(0, 0);
        auto* mirror = dynamic_cast<TMirror*>(tracer.get());
        ASSERT_NE(mirror, nullptr);
        mirror->MirrorStraight = c.straight;
        mirror->TraceMove(1, c.pointer.X, c.pointer.Y);
        EXPECT_EQ(mirror->GetPointAt(2), c.axis);
        EXPECT_TRUE(mirror->TraceClick(2, c.pointer.X, c.pointer.Y));
        EXPECT_EQ(mirror->GetPointAt(2), c.axis);
        d.shiftState = c.straight ? sfShift : 0;
        d.calls.clear();
        TMirror::Class().CreateFromTracer(&d, nullptr, *tracer);
        ExpectCall(d.calls.at(0), "MirrorSelection", {0, 0, c.axis.X, c.axis.Y, c.straight ? 1.0 : 0.0});
    }
}

TEST_F(EditTools, OtherClicksChangeNothing)
{
    auto move = TMove::Class().CreateTracer(1, 1);
    move->TraceMove(2, 9, 9);
    EXPECT_FALSE(move->TraceClick(3, 9, 9));
    EXPECT_FALSE(move->TraceClick(1, 9, 9));
    EXPECT_EQ(move->GetPointAt(2), DoublePoint(1, 1));
    auto rotate = TRotate::Class().CreateTracer(1, 1);
    rotate->TraceMove(3, 9, 9);
    EXPECT_FALSE(rotate->TraceClick(4, 9, 9));
    EXPECT_EQ(rotate->GetPointAt(3), DoublePoint(1, 1));
    auto array = TArrayRect::Class().CreateTracer(1, 1);
    array->TraceMove(5, 9, 9);
    EXPECT_FALSE(array->TraceClick(6, 9, 9));
    EXPECT_EQ(array->PointCount, 5);
    EXPECT_EQ(array->GetPointAt(5), DoublePoint(1, 1));
}

TEST_F(EditTools, RubberBandsOfMoveRotateAndCalibrate)
{
    auto move = TMove::Create(DoublePoint(0, 0), DoublePoint(10, 10));
    Record(*move);
    ASSERT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Calls().back().pen.Mode, pmXor);
    EXPECT_EQ(recorder.Calls().back().pen.Style, psDash);
    EXPECT_EQ(recorder.Calls().back().pen.Color, TColor(65280));
    auto rotate = TRotate::Create(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(0, 10));
    Record(*rotate);
    EXPECT_EQ(Lines(), 2);

    // The calibration line, a tick across each end and the label ("1 nm"),
    // unless both clicks fall on one point.
    RegisterBaseFigureClasses();
    auto calibrate = TCalibrate::Class().CreateTracer(10, 10);
    calibrate->TraceMove(1, 40, 10);
    Record(*calibrate);
    EXPECT_EQ(Lines(), 3);
    EXPECT_TRUE(HasLabel());
    calibrate->TraceMove(1, 10, 10);
    Record(*calibrate);
    EXPECT_EQ(Lines(), 3);
    EXPECT_FALSE(HasLabel());
    EXPECT_EQ(CalibrationUnitName(5), "km");
    EXPECT_EQ(CalibrationUnitName(6), "");
}

TEST_F(EditTools, ToolsAreRegisteredInTheDrawingsOrder)
{
    const char* order[] = {"TLine", "THellical", "TPolyline", "TFreeHand", "TEllipse", "TArc", "TElpArc",
                           "TCircle", "TRectangle", "TVertex", "TCircleVertex", "TBMPObject", "TText",
                           "TFigureGrp", "TBlock", "TRotate", "TMove", "TDuplicate", "TDuplicateAsBezier",
                           "TMirror", "TArrayPol", "TArrayRect", "TRichText", "TOLEObject", "TMathGraph",
                           "TWMFObject", "THDimLine", "TVDimLine", "TADimLine", "TCDimLine", "TArcDimLine",
                           "TUserRectangle", "TUserLine", "TUserVertex", "TUserCircle", "TUserArc",
                           "TUserEllipse", "TUserPolyline", "TKnife", "TTextPanel", "TPointSet", "TAngleLine",
                           "TCalibrate"};
    // The order of a registry filled afresh.
    RegisterBaseFigureClasses();
    for (const char* name : order)
        UnregisterFigureClass(*FindFigureClass(name));
    RegisterBaseFigureClasses();
    // The dimension base makes no figure and is no class of the registry,
    // yet a record that names it still reads, and reads back the same.
    EXPECT_EQ(FindFigureClass("TDimLine"), nullptr);
    auto base = TFigure::New<TDimLine>(nullptr, true, nullptr);
    base->Name = "DimLine7";
    const std::vector<uint8_t> bytes = FigureRecordBytes(*base);
    TMemoryStream record{std::span<const uint8_t>(bytes)};
    auto read = ReadFigure(record, nullptr, nullptr, true);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->ClassName(), "TDimLine");
    EXPECT_EQ(FigureRecordBytes(*read), bytes);
    int last = -1;
    for (const char* name : order) {
        const TFigureClass* cls = FindFigureClass(name);
        ASSERT_NE(cls, nullptr) << name;
        int index = -1;
        for (int i = 0; i < FigureClassCount(); ++i)
            if (FigureClassAt(i) == cls)
                index = i;
        // One after the other: no class between them, TCalibrate last.
        if (last >= 0)
            EXPECT_EQ(index, last + 1) << name;
        last = index;
    }
    EXPECT_EQ(last, FigureClassCount() - 1);
}

} // namespace
} // namespace orvane::test
