// The spiral: its half-circles as drawn, creation from two points, hit test,
// extent, handle drags, copies and the base-only record, and the operations
// it takes no part in.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Hellical.h"
#include "render/DrawEngine.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <numbers>

namespace orvane::test {
namespace {

class Spirals : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    THellical* Add(double x1, double y1, double x2, double y2, TColor penColor = 0x0000FF)
    {
        return drawing.Add(THellical::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, penColor}, 0,
                                             {drawing.LayerAt(0), true, &drawing}));
    }

    // The first and last device points of every curve the spiral draws on a
    // recording canvas without conversions (world units are pixels).
    static std::vector<std::pair<TPoint, TPoint>> DrawnCurves(THellical& spiral, TColor* color = nullptr)
    {
        TRecordingCanvas canvas;
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        spiral.Draw(engine, false);
        std::vector<std::pair<TPoint, TPoint>> curves;
        for (const TCanvasCall* call : canvas.Find("PolyBezier")) {
            if (call->points.empty())
                continue;
            curves.push_back({call->points.front(), call->points.back()});
            if (color)
                *color = call->pen.Color;
        }
        return curves;
    }
};

TEST_F(Spirals, HalfCirclesAlternateBetweenTwoCentres)
{
    struct Case {
        const char* name;
        TDoublePoint p2;
        int turns;
    } cases[] = {{"(4, 0)", DoublePoint(4, 0), 4}, {"(0, 4): only the distance counts", DoublePoint(0, 4), 4},
                 {"one turn", DoublePoint(4, 0), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* spiral = Add(0, 0, c.p2.X, c.p2.Y);
        spiral->TurnCount = c.turns;
        const auto halves = spiral->Halves();
        ASSERT_EQ(halves.size(), size_t(2 * c.turns - 1));
        for (int i = 0; i < c.turns; ++i) {
            EXPECT_TRUE(halves[size_t(i)].Lower);
            EXPECT_DOUBLE_EQ(halves[size_t(i)].Radius, 2 + 4 * i);
            EXPECT_DOUBLE_EQ(halves[size_t(i)].Centre.X, 2);
            EXPECT_DOUBLE_EQ(halves[size_t(i)].Centre.Y, 0);
        }
        for (int k = 1; k < c.turns; ++k) {
            const auto& half = halves[size_t(c.turns + k - 1)];
            EXPECT_FALSE(half.Lower);
            EXPECT_DOUBLE_EQ(half.Radius, 4 * k);
            EXPECT_DOUBLE_EQ(half.Centre.X, 0);
        }
        // As drawn: lower i from (-4i, 0) to (4 (i + 1), 0) under the axis,
        // upper k from (4k, 0) back over the top to (-4k, 0).
        TColor color = 0;
        const auto curves = DrawnCurves(*spiral, &color);
        ASSERT_EQ(curves.size(), halves.size());
        EXPECT_EQ(color, 0x0000FF);
        for (int i = 0; i < c.turns; ++i) {
            EXPECT_EQ(curves[size_t(i)].first, Point(-4 * i, 0));
            EXPECT_EQ(curves[size_t(i)].second, Point(4 * (i + 1), 0));
        }
        for (int k = 1; k < c.turns; ++k) {
            EXPECT_EQ(curves[size_t(c.turns + k - 1)].first, Point(4 * k, 0));
            EXPECT_EQ(curves[size_t(c.turns + k - 1)].second, Point(-4 * k, 0));
        }
        // The chain ends at (TurnCount d, 0).
        EXPECT_EQ(curves[size_t(c.turns - 1)].second, Point(4 * c.turns, 0));
    }
}

TEST_F(Spirals, ColoursAndCollapsedSpirals)
{
    auto* layered = Add(0, 0, 4, 0, LayerDefaultColor);
    drawing.LayerAt(0)->DefaultPenColor = 0x00AA00;
    TColor color = 0;
    DrawnCurves(*layered, &color);
    EXPECT_EQ(color, 0x00AA00);

    // Closer than 0.02: no step, every half-circle shrinks to the start.
    auto* collapsed = Add(1, 1, 1.01, 1.01);
    for (const auto& half : collapsed->Halves())
        EXPECT_EQ(half.Radius, 0);
    EXPECT_FALSE(collapsed->HitTest(1, 1));
}

TEST_F(Spirals, CreationHitTestAndExtent)
{
    auto tracer = THellical::Class().CreateTracer(10, 10);
    ASSERT_NE(tracer, nullptr); // the base's line rubber band
    tracer->TraceMove(1, 14, 10);
    auto made = THellical::Class().CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    auto* spiral = dynamic_cast<THellical*>(made.get());
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->PenWidth, 2);
    EXPECT_EQ(spiral->PenColor, 0x123456);
    EXPECT_EQ(spiral->PenStyle, 3);
    EXPECT_EQ(spiral->RowStyle, 1);
    EXPECT_EQ(spiral->TurnCount, 4);
    EXPECT_EQ(spiral->ShapeKind(), skTwoPoint);
    std::string name;
    spiral->GetTypeName(name);
    EXPECT_EQ(name, "Hellical");

    // A spiral fed clicks itself.
    EXPECT_FALSE(spiral->TraceClick(1, 0, 0));
    EXPECT_TRUE(spiral->TraceClick(2, 14, 10));

    // Points on the drawn half-circles hit; the segment between the two
    // points and the empty middle of a loop do not.
    EXPECT_TRUE(spiral->HitTest(10 + 2, 10 - 6));  // bottom of the lower half of radius 6 about (12, 10)
    EXPECT_TRUE(spiral->HitTest(10, 10 + 8));      // top of the upper half of radius 8 about (10, 10)
    EXPECT_FALSE(spiral->HitTest(10, 10 - 8));     // the upper radius 8 below the axis: not drawn there
    EXPECT_FALSE(spiral->HitTest(12, 10));
    EXPECT_FALSE(spiral->HitTest(10, 10 + 6));

    double maxX, maxY, minX, minY;
    spiral->GetExtent(maxX, maxY, minX, minY);
    EXPECT_DOUBLE_EQ(minX, 10 - 12);
    EXPECT_DOUBLE_EQ(maxX, 10 + 16);
    EXPECT_DOUBLE_EQ(minY, 10 - 14);
    EXPECT_DOUBLE_EQ(maxY, 10 + 12);
}

TEST_F(Spirals, HandleDragsMoveTheirPoint)
{
    auto* spiral = Add(0, 0, 4, 0);
    spiral->Select();
    ASSERT_EQ(spiral->Handles.size(), 2u);
    TModPoint* end = spiral->Handles[1];
    auto copy = spiral->CreateDragCopy();
    ASSERT_NE(copy, nullptr);
    spiral->HandleDragMove(&drawing, end, copy.get(), 0, 6, 0);
    EXPECT_DOUBLE_EQ(copy->GetPointAt(2).Y, 6);
    EXPECT_DOUBLE_EQ(spiral->GetPointAt(2).X, 4);
    spiral->ApplyHandleDrag(&drawing, end, copy.get(), 0, 6, 0);
    EXPECT_DOUBLE_EQ(spiral->GetPointAt(2).Y, 6);
    EXPECT_TRUE(spiral->ShapeChanged);
    spiral->Deselect();
}

TEST_F(Spirals, CopiesRecordsAndWhatASpiralIsNot)
{
    auto* spiral = Add(1, 2, 5, 2);
    spiral->TurnCount = 6;
    spiral->Rotate(DoublePoint(0, 0), 0.5);
    auto clone = spiral->Clone();
    auto* copy = dynamic_cast<THellical*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TurnCount, 6);
    EXPECT_DOUBLE_EQ(copy->RotationAngle(), 0.5);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_DOUBLE_EQ(copy->GetPointAt(i).X, spiral->GetPointAt(i).X);
        EXPECT_DOUBLE_EQ(copy->GetBasePoint(i).Y, spiral->GetBasePoint(i).Y);
    }
    EXPECT_EQ(copy->PenColor, spiral->PenColor);

    // The record is the base section alone: the turn count comes back as 4.
    const std::vector<uint8_t> bytes = FigureRecordBytes(*spiral);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(text.size() - 8), std::string("BaseEnd", 8));
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    auto read = ReadFigure(stream, nullptr, nullptr, true);
    auto* back = dynamic_cast<THellical*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TurnCount, 4);
    EXPECT_DOUBLE_EQ(back->GetPointAt(2).X, spiral->GetPointAt(2).X);

    TOwnedFigureList pieces;
    TDoublePointArr hits;
    EXPECT_FALSE(spiral->SplitAt(spiral->GetPointAt(1), pieces));
    EXPECT_FALSE(spiral->IntersectSegment(DoublePoint(-50, 0), DoublePoint(50, 0), hits));
    EXPECT_EQ(spiral->CreateOffsetCopy(1), nullptr);
    EXPECT_EQ(spiral->ConvertToCurves(), nullptr);
}

} // namespace
} // namespace orvane::test
