// The vertex figures: one click, one handle, drawing, record and clone.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/Vertex.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// Pixels of Color in the 5 x 5 square around P.
int Around(FakeDrawing& drawing, TPoint p, TColor color)
{
    // Each matching pixel adds 1, so the result runs from 0 to 25, and 25 means the whole square
    // has that colour.
    int n = 0;
    for (int y = p.Y - 2; y <= p.Y + 2; ++y)
        for (int x = p.X - 2; x <= p.X + 2; ++x)
            n += drawing.Pixel(x, y) == color;
    return n;
}

TEST(Vertex, DrawsADotAndATarget)
{
    FakeDrawing drawing;
    auto vertex = TVertex::CreateAt(nullptr, true, &drawing, 20, 20);
    vertex->Draw(drawing.engine, true); // the dot keeps its colour even grayed
    TPoint p = FakeDrawing::Device(20, 20);
    EXPECT_GT(Around(drawing, p, 0xFF0000), 0);
    // Blue and white together fill all 25 pixels, so no blended or gray pixel slipped in.
    EXPECT_EQ(Around(drawing, p, 0xFF0000) + Around(drawing, p, 0xFFFFFF), 25);

    auto circle = TVertex::CreateAt<TCircleVertex>(nullptr, true, &drawing, 50, 40);
    circle->PenWidth = 1;
    circle->PenStyle = 0;
    circle->Draw(drawing.engine, false);
    TPoint centre = FakeDrawing::Device(50, 40);
    // At 4 pixels a millimetre this is 16; the ticks then run from 4 to 20 pixels off the point,
    // which puts the probes at 8 and 18 on a tick.
    const int r = int(4 * FakeDrawing::Scale);
    // The circle of radius 4 mm, the ticks from 1 mm off the point to 1 mm beyond it.
    EXPECT_EQ(drawing.Pixel(centre.X, centre.Y - r), 0x0000FF);
    EXPECT_EQ(drawing.Pixel(centre.X + 2 * int(FakeDrawing::Scale), centre.Y), 0x0000FF);
    EXPECT_EQ(drawing.Pixel(centre.X + r + 2, centre.Y), 0x0000FF);
    EXPECT_EQ(drawing.Pixel(centre.X, centre.Y), 0xFFFFFF); // the middle stays clear
    EXPECT_EQ(drawing.Pixel(centre.X + 2, centre.Y + 2), 0xFFFFFF);

    // Grayed: silver.
    drawing.image.fill(Qt::white);
    circle->Draw(drawing.engine, true);
    EXPECT_EQ(drawing.Pixel(centre.X, centre.Y - r), 0xC0C0C0);
}

TEST(Vertex, TracerAndDragCopyDrawInXor)
{
    FakeDrawing drawing;
    auto tracer = TVertex::Class().CreateTracer(20, 20);
    // XOR drawing undoes itself: blue 0xFF0000 on white gives 0x00FFFF, and the second pass over
    // 0x00FFFF gives 0xFFFFFF again.
    tracer->Draw(drawing.engine, false);
    TPoint p = FakeDrawing::Device(20, 20);
    EXPECT_GT(Around(drawing, p, 0x00FFFF), 0); // white XOR blue
    tracer->Draw(drawing.engine, false);
    EXPECT_EQ(Around(drawing, p, 0xFFFFFF), 25);
}

TEST(Vertex, RecordIsTheBaseRecordOnly)
{
    RegisterBaseFigureClasses();
    auto vertex = TVertex::CreateAt(nullptr, true, nullptr, 1.5, 2.5);
    auto bytes = FigureRecordBytes(*vertex);
    const std::string end = "BaseEnd";
    // Guards the iterator arithmetic below: the 7 letters are looked for just before the final
    // byte, so at least 8 bytes are needed.
    ASSERT_GE(bytes.size(), end.size() + 1);
    EXPECT_EQ(std::string(bytes.end() - int(end.size()) - 1, bytes.end() - 1), end);
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    auto read = ReadFigure(stream, nullptr, nullptr, true);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->ClassName(), "TVertex");
    EXPECT_EQ(read->PointCount, 1);
    EXPECT_EQ(read->GetPointAt(1), DoublePoint(1.5, 2.5));

    auto circle = TVertex::CreateAt<TCircleVertex>(nullptr, true, nullptr, 3, 4);
    // Differs from the 4 mm a new circle vertex starts with, so 6 after reading must come from the
    // record. The red pen colour is not set here and is the class's own.
    circle->Radius = 6;
    auto bytes2 = FigureRecordBytes(*circle);
    TMemoryStream stream2{std::span<const uint8_t>(bytes2)};
    auto read2 = ReadFigure(stream2, nullptr, nullptr, true);
    ASSERT_NE(read2, nullptr);
    EXPECT_STREQ(read2->ClassName(), "TCircleVertex");
    EXPECT_EQ(read2->Radius, 6);
    EXPECT_EQ(read2->PenColor, 0x0000FF);
    std::string type;
    read2->GetTypeName(type);
    EXPECT_EQ(type, "CircleVertex");
}

} // namespace
} // namespace orvane::test
