// The rectangle: creation by the base tracer, drawing, handles, stretching in
// its own frame (with and without kept proportions), hit tests, extents,
// intersections, copies and records.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "geometry/TaggedStream.h"
#include "platform/RecordingCanvas.h"
#include "render/DrawEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// The tolerance absorbs rounding from sines, cosines and scaling. Where a point must come through
// untouched, the tests compare with EXPECT_EQ instead, so a needless recalculation shows up there
// and not here.
void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

// The class registry must be filled before ReadFigure can turn the class name at the head of a
// record into an object, so registration runs before each test. The drawing is built anew with the
// fixture, so figures don't pass from one test to the next.
class Rectangles : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    // The two points are opposite corners and become points 1 and 3; point 2 takes (x2, y1) and
    // point 4 takes (x1, y2). The default brush style 1 is the clear one, so a plain Add gives an
    // outline that isn't hit in its middle. The returned pointer is for use while the fixture's
    // drawing lives.
    TRectangle* Add(double x1, double y1, double x2, double y2, int brushStyle = 1)
    {
        return drawing.Add(TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, 0},
                                              {brushStyle, 0x00FFFF}, {drawing.LayerAt(0), true, &drawing}));
    }
    // Drags handle Index to (X, Y) through a drag copy and applies it.
    void Drag(TRectangle& box, int index, double x, double y)
    {
        // The move works on this copy, and the box takes the result when the drag is applied. A
        // fatal assertion leaves just this helper, so the calling test carries on with its own
        // checks after a failure here.
        auto copy = box.CreateDragCopy();
        ASSERT_NE(copy, nullptr);
        // The handle is made by hand rather than taken from BuildHandles, so a test can also pass
        // an index that no handle of the box has, such as 9.
        TModPoint handle(&box, hkBox, 0, HandleColor, 3, 0, 0, index, 0);
        // The order matters: the move stretches the copy to the pointer, and the apply step then
        // brings the box itself to that state. Both get the same handle, copy and position, as at
        // the end of a mouse drag.
        box.HandleDragMove(&drawing, &handle, copy.get(), x, y, 0);
        box.ApplyHandleDrag(&drawing, &handle, copy.get(), x, y, 0);
    }
};

// Follows one creation from the first press to the finished figure: the tracer is a rectangle
// outside the drawing, the moves shape it, and CreateFromTracer builds a second rectangle from its
// corners.
TEST_F(Rectangles, CreatedThroughTheBaseTracer)
{
    EXPECT_EQ(TRectangle::Class().ShapeKind(), skBox);
    auto tracer = TRectangle::Class().CreateTracer(2, 3);
    auto* band = dynamic_cast<TRectangle*>(tracer.get());
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->InDrawing);
    EXPECT_EQ(band->PenColor, TracerColor);
    EXPECT_EQ(band->PenStyle, 1);
    EXPECT_EQ(band->BrushStyle, 1);
    EXPECT_EQ(band->BrushColor, 0xFFFFFF);
    // Before the first move the four corners lie on the starting point, so the band has no size
    // yet.
    for (int i = 1; i <= 4; ++i)
        ExpectPoint(band->GetPointAt(i), 2, 3);

    band->TraceMove(2, 50, 50); // only the first stage moves
    ExpectPoint(band->GetPointAt(3), 2, 3);
    // The start stays as corner 1 and the pointer sets corner 3. The other two mix their
    // coordinates: with start (2, 3) and pointer (12, 8), corner 2 is (12, 3) and corner 4 is (2,
    // 8).
    band->TraceMove(1, 12, 8);
    ExpectPoint(band->GetPointAt(2), 12, 3);
    ExpectPoint(band->GetPointAt(3), 12, 8);
    ExpectPoint(band->GetPointAt(4), 2, 8);
    // The click that returns true ends the creation. That is the second one; stages before and
    // after it return false.
    EXPECT_FALSE(band->TraceClick(1, 0, 0));
    EXPECT_TRUE(band->TraceClick(2, 12, 8));
    EXPECT_FALSE(band->TraceClick(3, 12, 8));

    // Only the geometry comes from the tracer. Pen and brush are expected to differ from the
    // band's tracer colour, pen style 1 and brush style 1, so a figure that simply copied its
    // tracer would fail here.
    auto made = TRectangle::Class().CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* box = dynamic_cast<TRectangle*>(made.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->InDrawing);
    EXPECT_EQ(box->Layer, drawing.LayerAt(1));
    EXPECT_EQ(box->PenWidth, 2);
    EXPECT_EQ(box->PenColor, 0x123456);
    EXPECT_EQ(box->PenStyle, 3);
    EXPECT_EQ(box->BrushStyle, 0);
    EXPECT_EQ(box->PointCount, 4);
    ExpectPoint(box->GetPointAt(1), 2, 3);
    ExpectPoint(box->GetPointAt(2), 12, 3);
    ExpectPoint(box->GetPointAt(4), 2, 8);
    // A new box asks for dimension lines along sides 2-3 and 1-2 only.
    EXPECT_FALSE(box->DimSide14);
    EXPECT_TRUE(box->DimSide23);
    EXPECT_TRUE(box->DimSide12);
    EXPECT_FALSE(box->DimSide34);
}

// Checks what reaches the canvas: the corners after the engine's conversion, and the pen and brush
// chosen from the figure's state. Neither a layer nor a drawing is needed for this, as both are
// null.
TEST_F(Rectangles, DrawsItsPolygon)
{
    struct Case {
        const char* name;
        bool inDrawing, grayed;
        int brushStyle;
        TColor pen, brush;
        TPenMode mode;
        TBrushStyle platformBrush;
    };
    // Being outside the drawing switches the pen to xor, which lets a band be erased by drawing it
    // again. Graying replaces the colours of both pen and brush but keeps the hatch, so brush
    // style 2 still arrives as bsHorizontal.
    const Case cases[] = {
        {"figure", true, false, 0, 0x112233, 0x445566, pmCopy, bsSolid},
        {"rubber band", false, false, 1, 0x112233, 0x445566, pmXor, bsClear},
        {"grayed", true, true, 2, GrayedColor, GrayedColor, pmCopy, bsHorizontal},
        // An extended fill code is not a platform brush.
        {"extended fill", true, false, 22, 0x112233, 0x445566, pmCopy, bsClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = TRectangle::Create(DoublePoint(1, 1), DoublePoint(5, 3), {1, 0, 0x112233},
                                      {c.brushStyle, 0x445566}, {nullptr, c.inDrawing, nullptr});
        TRecordingCanvas canvas;
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        // A scale of 10 with y turned upside down about 100, so a swapped or unflipped axis can't
        // pass unnoticed. Corner (1, 1) becomes (10, 990) and corner (5, 3) becomes (50, 970).
        engine.OnConvertPoint = [](double& x, double& y, double&) {
            x *= 10;
            y = (100 - y) * 10;
        };
        box->Draw(engine, c.grayed);
        const TCanvasCall* call = canvas.Last("Polygon");
        ASSERT_NE(call, nullptr) << canvas.Ops();
        // At least four points, not exactly four, because an outline may repeat its first point to
        // close itself. The checks below read just the first four.
        ASSERT_GE(call->points.size(), 4u);
        EXPECT_EQ(call->points[0], Point(10, 990));
        EXPECT_EQ(call->points[1], Point(50, 990));
        EXPECT_EQ(call->points[2], Point(50, 970));
        EXPECT_EQ(call->points[3], Point(10, 970));
        EXPECT_EQ(call->pen.Color, c.pen);
        EXPECT_EQ(call->pen.Mode, c.mode);
        EXPECT_EQ(call->brush.Style, c.platformBrush);
        // The colour of a clear brush has no effect on the picture, so it is left unchecked.
        if (c.platformBrush != bsClear) {
            EXPECT_EQ(call->brush.Color, c.brush);
        }
    }
}

// Handle numbers start at 1 and alternate: odd ones are corners 1 to 4, even ones the middles of
// the sides that follow them. Handle 4 is thus the middle of side 2-3, at (20, 5). The stretching
// tests rely on this numbering.
TEST_F(Rectangles, HandlesRunRoundTheBox)
{
    auto* box = Add(0, 0, 20, 10);
    box->Diagonal = true; // the side handles stay
    std::vector<TModPoint*> handles;
    box->BuildHandles(handles);
    const TDoublePoint expected[] = {DoublePoint(0, 0),   DoublePoint(10, 0), DoublePoint(20, 0),
                                     DoublePoint(20, 5),  DoublePoint(20, 10), DoublePoint(10, 10),
                                     DoublePoint(0, 10),  DoublePoint(0, 5)};
    ASSERT_EQ(handles.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handles[size_t(i)]->Index, i + 1);
        EXPECT_EQ(handles[size_t(i)]->Kind, hkBox);
        EXPECT_EQ(handles[size_t(i)]->Color, 0xFF0000);
        EXPECT_EQ(handles[size_t(i)]->Shape, 0);
        EXPECT_EQ(handles[size_t(i)]->Size, 3);
        // Exact comparison works because halving 20 and 10 leaves no rounding.
        EXPECT_EQ(handles[size_t(i)]->Point, expected[i]);
    }
}

TEST_F(Rectangles, StretchingUnturned)
{
    // With kept proportions the larger of the two scale factors rules. For corner 3 at (24, 11)
    // they are 24/20 = 1.2 and 11/10 = 1.1, giving 24 by 12; at (21, 13) they are 1.05 and 1.3,
    // giving 26 by 13. For corner 1 at (-4, -1) the size is measured from corner 3: 24 wide needs
    // 12 high, so y becomes 10 - 12 = -2. Side handles use one pointer coordinate and ignore the
    // proportions.
    struct Case {
        const char* name;
        int index;
        bool diagonal;
        double x, y;
        TDoublePoint p1, p2, p3, p4;
    };
    // The box (0, 0)-(20, 10).
    const Case cases[] = {
        {"corner 3 freely", 5, false, 24, 11, DoublePoint(0, 0), DoublePoint(24, 0), DoublePoint(24, 11),
         DoublePoint(0, 11)},
        {"corner 3 kept in proportion, x wins", 5, true, 24, 11, DoublePoint(0, 0), DoublePoint(24, 0),
         DoublePoint(24, 12), DoublePoint(0, 12)},
        {"corner 3 kept in proportion, y wins", 5, true, 21, 13, DoublePoint(0, 0), DoublePoint(26, 0),
         DoublePoint(26, 13), DoublePoint(0, 13)},
        {"corner 1 kept in proportion", 1, true, -4, -1, DoublePoint(-4, -2), DoublePoint(20, -2),
         DoublePoint(20, 10), DoublePoint(-4, 10)},
        {"corner 2 kept in proportion", 3, true, 24, -1, DoublePoint(0, -2), DoublePoint(24, -2),
         DoublePoint(24, 10), DoublePoint(0, 10) /* the opposite corner stays */},
        {"corner 4 freely", 7, false, -1, 12, DoublePoint(-1, 0), DoublePoint(20, 0), DoublePoint(20, 12),
         DoublePoint(-1, 12)},
        {"side 1-2", 2, true, 7, -3, DoublePoint(0, -3), DoublePoint(20, -3), DoublePoint(20, 10),
         DoublePoint(0, 10)},
        {"side 2-3", 4, false, 25, 40, DoublePoint(0, 0), DoublePoint(25, 0), DoublePoint(25, 10),
         DoublePoint(0, 10)},
        {"side 3-4", 6, false, 3, 15, DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 15),
         DoublePoint(0, 15)},
        {"side 4-1", 8, false, 2, -9, DoublePoint(2, 0), DoublePoint(20, 0), DoublePoint(20, 10),
         DoublePoint(2, 10)},
        {"no such handle", 9, false, 2, -9, DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 10),
         DoublePoint(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh box for each case, since a drag changes the box for good and the expected
        // corners assume the size 20 by 10.
        auto* box = Add(0, 0, 20, 10);
        box->Diagonal = c.diagonal;
        Drag(*box, c.index, c.x, c.y);
        ExpectPoint(box->GetPointAt(1), c.p1.X, c.p1.Y);
        ExpectPoint(box->GetPointAt(2), c.p2.X, c.p2.Y);
        ExpectPoint(box->GetPointAt(3), c.p3.X, c.p3.Y);
        ExpectPoint(box->GetPointAt(4), c.p4.X, c.p4.Y);
        // Expected in every case, also for index 9, where the corners stay where they were.
        EXPECT_TRUE(box->ShapeChanged);
    }
}

TEST_F(Rectangles, StretchingInTheTurnedFrame)
{
    // Turned by 30 degrees: side handle 4 moves points 2 and 3 along the
    // turned x axis only.
    auto* box = Add(0, 0, 20, 10);
    // The turn is about corner 1, so that corner remains at the origin and distances along the
    // turned axis can be measured from there.
    box->Rotate(DoublePoint(0, 0), pi / 6);
    const TDoublePoint before[] = {box->GetPointAt(1), box->GetPointAt(2), box->GetPointAt(3), box->GetPointAt(4)};
    Drag(*box, 4, 40, 40);
    // Exact equality on purpose: the two corners of the opposite side must not be recalculated
    // through the turned frame, or rounding would creep in with each drag.
    EXPECT_EQ(box->GetPointAt(1), before[0]);
    EXPECT_EQ(box->GetPointAt(4), before[3]);
    // The unit vector of the turned x axis. The checks below split each corner's movement into a
    // part along it and a part across it.
    const double ux = std::cos(pi / 6), uy = std::sin(pi / 6);
    // Here i is an index into the array, which starts at 0, while GetPointAt counts from 1. So i =
    // 1 and 2 stand for points 2 and 3.
    for (int i : {1, 2}) {
        const double mx = box->GetPointAt(i + 1).X - before[i].X;
        const double my = box->GetPointAt(i + 1).Y - before[i].Y;
        // The cross product with the axis is zero when the movement has no sideways part. The dot
        // product after it is positive when the side moved outwards, from a width of 20 to about
        // 54.64.
        EXPECT_NEAR(mx * uy - my * ux, 0, 1e-9) << "across the axis, point " << i + 1;
        EXPECT_GT(mx * ux + my * uy, 0);
    }
    // The new width is the pointer's distance along the axis from side 4-1.
    EXPECT_NEAR(PointDistance(box->GetPointAt(1), box->GetPointAt(2), true), 40 * ux + 40 * uy, 1e-9);

    // Side 4->3 vertical (turned by 90 degrees): the frame angle is pi / 2.
    auto* upright = Add(0, 0, 20, 10);
    // A quarter turn sends (x, y) to (-y, x), so the corners become (0, 0), (0, 20), (-10, 20) and
    // (-10, 0). Pulling side 3-4 from x = -10 to -15 makes the height 15, and the pointer's y of 5
    // has no effect.
    upright->Rotate(DoublePoint(0, 0), pi / 2);
    Drag(*upright, 6, -15, 5); // side 3-4 now lies at x = -10
    ExpectPoint(upright->GetPointAt(3), -15, 20, 1e-9);
    ExpectPoint(upright->GetPointAt(4), -15, 0, 1e-9);
    ExpectPoint(upright->GetPointAt(1), 0, 0, 1e-9);
}

TEST_F(Rectangles, FlatBoxesStretchWithoutProportions)
{
    // No height: the proportions cannot be kept, the corner follows freely.
    auto* flat = Add(0, 0, 20, 0);
    flat->Diagonal = true;
    Drag(*flat, 5, 24, 3);
    // A division by the zero height would leave an infinity or NaN in the corners. Only corner 3
    // has its place checked afterwards, so this loop covers the others.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(std::isfinite(flat->GetPointAt(i).X));
        EXPECT_TRUE(std::isfinite(flat->GetPointAt(i).Y));
    }
    ExpectPoint(flat->GetPointAt(3), 24, 3);
}

TEST_F(Rectangles, HitTests)
{
    auto* clear = Add(10, 10, 30, 20);
    auto* solid = Add(40, 10, 60, 20, 0);
    // Both boxes are drawn before they are tested, so the hit tests run on figures in the state
    // they have on screen.
    solid->Draw(drawing.Engine(), false);
    clear->Draw(drawing.Engine(), false);
    struct Case {
        const char* name;
        TFigure* box;
        double x, y;
        bool hit;
    };
    // The fake drawing shows four pixels to a millimetre, so x = 30.25 is one pixel to the right
    // of the side at x = 30. The two middle cases differ in the brush alone: a clear one leaves
    // the inside open, a solid one makes it part of the figure.
    const Case cases[] = {
        {"on a side", clear, 20, 10, true},
        {"beside a side by a pixel", clear, 30.25, 15, true},
        {"middle, clear brush", clear, 20, 15, false},
        {"middle, solid brush", solid, 50, 15, true},
        {"outside", solid, 70, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box->HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(Rectangles, ExtentIntersectionsAndChain)
{
    auto* box = Add(0, 0, 20, 10);
    // After the quarter turn the box spans x from -10 to 0 and y from 0 to 20, so its extent must
    // come from the turned corners.
    box->Rotate(DoublePoint(0, 0), pi / 2);
    double maxX, maxY, minX, minY;
    // The maxima come before the minima in the argument list. All four are doubles, so a swapped
    // order would still compile.
    box->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(maxX, 0, 1e-9);
    EXPECT_NEAR(minX, -10, 1e-9);
    EXPECT_NEAR(maxY, 20, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);

    auto* plain = Add(0, 0, 20, 10);
    // The leftover point (9, 9) shows that the call empties the list before filling it: two points
    // come back, not three. A miss empties it as well.
    TDoublePointArr points = {DoublePoint(9, 9)};
    EXPECT_TRUE(plain->IntersectSegment(DoublePoint(5, -5), DoublePoint(5, 15), points));
    ASSERT_EQ(points.size(), 2u);
    ExpectPoint(points[0], 5, 0); // side 1-2 first
    ExpectPoint(points[1], 5, 10);
    EXPECT_FALSE(plain->IntersectSegment(DoublePoint(25, -5), DoublePoint(25, 15), points));
    EXPECT_TRUE(points.empty());

    // A chain shares the joints between its segments: one start plus three points for each of four
    // sides makes 13. The control points lie at a quarter and three quarters of a side, so side
    // 1-2 gives x = 5 and 15, and side 4-1 ends with (0, 2.5) and (0, 0).
    TDoublePointArr chain = plain->CurveChain();
    // Four whole straight segments: the closing side ends at corner 1.
    ASSERT_EQ(chain.size(), 13u);
    ExpectPoint(chain[0], 0, 0);
    ExpectPoint(chain[1], 5, 0);
    ExpectPoint(chain[2], 15, 0);
    ExpectPoint(chain[3], 20, 0);
    ExpectPoint(chain[11], 0, 2.5);
    ExpectPoint(chain[12], 0, 0);

    std::vector<TVectorObject> list;
    plain->AddToVector(list, DoublePoint(1, 1));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(Rectangles, ConversionAndSplitting)
{
    auto* box = Add(0, 0, 20, 10, 0);
    box->PenWidth = 3;
    // The result is a separate closed polyline carrying the box's pen, brush, layer and exact
    // corners. The box itself is still used for the splits below.
    auto converted = box->ConvertToCurves();
    auto* polyline = dynamic_cast<TPolyline*>(converted.get());
    ASSERT_NE(polyline, nullptr);
    EXPECT_TRUE(polyline->Closed);
    EXPECT_EQ(polyline->PointCount, 4);
    EXPECT_EQ(polyline->PenWidth, 3);
    EXPECT_EQ(polyline->BrushStyle, 0);
    EXPECT_EQ(polyline->Layer, drawing.LayerAt(0));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(polyline->GetPointAt(i), box->GetPointAt(i));

    // A split opens the outline into one polyline of six points: the split point, the four corners
    // starting with the one after the split side, and the split point again. At (5, 0) on side 1-2
    // the corners follow as 2, 3, 4, 1. The point is taken as given and not moved onto the side,
    // so (21.5, 4) appears unchanged at both ends.
    struct Case {
        const char* name;
        TDoublePoint at;
        bool split;
        std::vector<TDoublePoint> points;
    };
    const Case cases[] = {
        {"side 1-2", DoublePoint(5, 0), true,
         {DoublePoint(5, 0), DoublePoint(20, 0), DoublePoint(20, 10), DoublePoint(0, 10), DoublePoint(0, 0),
          DoublePoint(5, 0)}},
        // 1.5 mm beside side 2-3, within the side's grown box.
        {"beside side 2-3", DoublePoint(21.5, 4), true,
         {DoublePoint(21.5, 4), DoublePoint(20, 10), DoublePoint(0, 10), DoublePoint(0, 0), DoublePoint(20, 0),
          DoublePoint(21.5, 4)}},
        {"side 4-1", DoublePoint(0, 5), true,
         {DoublePoint(0, 5), DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 10), DoublePoint(0, 10),
          DoublePoint(0, 5)}},
        {"inside", DoublePoint(10, 5), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOwnedFigureList pieces;
        EXPECT_EQ(box->SplitAt(c.at, pieces), c.split);
        // A refused split adds nothing to the list, and the loop then goes on before pieces[0] is
        // read.
        ASSERT_EQ(pieces.size(), c.split ? 1u : 0u);
        if (!c.split)
            continue;
        auto* opened = dynamic_cast<TPolyline*>(pieces[0].get());
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(opened->Closed);
        EXPECT_TRUE(opened->InDrawing);
        ASSERT_EQ(opened->PointCount, 6);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(opened->GetPointAt(i), c.points[size_t(i - 1)]) << i;
    }
}

TEST_F(Rectangles, CopiesAndRecords)
{
    auto* box = Add(1, 2, 21, 12, 4);
    box->Rotate(DoublePoint(0, 0), 0.3);
    box->RotationCentre = DoublePoint(3, 4);
    // Both flags are set against their defaults, so the clone and the record can be told apart:
    // the clone goes back to the defaults, the record brings these values back.
    box->DimSide14 = true;
    box->DimSide23 = false;

    auto clone = box->Clone();
    auto* copy = dynamic_cast<TRectangle*>(clone.get());
    ASSERT_NE(copy, nullptr);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(copy->GetPointAt(i), box->GetPointAt(i));
        EXPECT_EQ(copy->GetBasePoint(i), box->GetBasePoint(i));
    }
    EXPECT_EQ(TDoublePoint(copy->RotationCentre), DoublePoint(3, 4));
    EXPECT_DOUBLE_EQ(copy->RotationAngle(), 0.3);
    // The side flags of a copy are the defaults again.
    EXPECT_FALSE(copy->DimSide14);
    EXPECT_TRUE(copy->DimSide23);
    EXPECT_TRUE(copy->DimSide12);
    EXPECT_FALSE(copy->DimSide34);

    TMemoryStream stream;
    box->SaveToStream(stream);
    // Reading starts at the current position, which is the end after saving, so the stream must be
    // rewound first.
    stream.SetPosition(0);
    auto read = ReadFigure(stream, nullptr, &drawing, true);
    auto* back = dynamic_cast<TRectangle*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BrushStyle, 4);
    EXPECT_EQ(back->BrushColor, 0x00FFFF);
    EXPECT_TRUE(back->DimSide14);
    EXPECT_FALSE(back->DimSide23);
    EXPECT_TRUE(back->DimSide12);
    EXPECT_FALSE(back->DimSide34);
    // Exact equality, because the record holds the turned corners as doubles and reading them back
    // must not turn or round them again.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(back->GetPointAt(i), box->GetPointAt(i));
}

TEST_F(Rectangles, ClassSectionBytes)
{
    auto box = TRectangle::Create(DoublePoint(0, 0), DoublePoint(2, 1), {1, 0, 0}, {1, 0x00FF00},
                                  {nullptr, true, nullptr});
    box->DimSide34 = true;
    const std::vector<uint8_t> bytes = FigureRecordBytes(*box);
    // 0xb4 is tag 180, the string that closes the base section. The colour 0x00FF00 is stored with
    // its low byte first, as 00 ff 00 00. The four flags follow in single bytes; with DimSide34
    // set, just DimSide14 under tag 91 is 0. A change of this order or of a tag changes the stored
    // format.
    const std::vector<uint8_t> tail = {0xb4, 'B', 'a', 's', 'e', 'E', 'n', 'd', 0, // base end
                                       90,   1,                                    // brush style
                                       20,   0x00, 0xff, 0x00, 0x00,               // brush colour
                                       91,   0, 92, 1, 93, 1, 94, 1};
    // Must be fatal: with fewer bytes than the tail, the subtraction below would point before the
    // start of the vector.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - long(tail.size())));
}

TEST_F(Rectangles, HostileRecords)
{
    // Builds a record by hand, so that the number of points and the bytes after the base section
    // can be chosen freely. Point i is (i, 2i), which puts the points on one line and gives no
    // proper rectangle even when four are present.
    auto record = [](int points, const std::vector<uint8_t>& section) {
        TMemoryStream s;
        WriteStreamString(s, "TRectangle");
        WriteStreamString(s, "R");
        TMemoryStream block;
        for (int i = 0; i < points; ++i) {
            block.WriteDouble(i);
            block.WriteDouble(i * 2);
        }
        WriteTaggedBlock(152, s, block.Bytes().data(), block.Size());
        WriteTaggedString(180, s, "BaseEnd");
        s.WriteBuffer(section.data(), int64_t(section.size()));
        s.SetPosition(0);
        // The bytes are copied into a vector because the stream is local and ends with the lambda.
        return s.Bytes().empty() ? std::vector<uint8_t>{} : std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().end());
    };
    {
        SCOPED_TRACE("flags other than 1 read as false; no flags keep the defaults");
        // Tag 91 holds 2 and tag 92 holds 0, and both read as false. Tags 93 and 94 are absent, so
        // DimSide12 stays true and DimSide34 false. The bytes from 150 on belong to none of the
        // flags and must not disturb them.
        auto bytes = record(4, {91, 2, 92, 0, 150, 2, 0, 0, 0, 9, 9});
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        auto read = ReadFigure(s, nullptr, nullptr, true);
        auto* box = dynamic_cast<TRectangle*>(read.get());
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->DimSide14);
        EXPECT_FALSE(box->DimSide23);
        EXPECT_TRUE(box->DimSide12);
        EXPECT_FALSE(box->DimSide34);
    }
    // Fewer points than corners must still give a figure with four, since drawing, hit testing and
    // dragging address corners 1 to 4. No positions are checked; the calls just have to run to
    // their end.
    for (int points : {0, 1, 3}) {
        SCOPED_TRACE(points);
        auto bytes = record(points, {});
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        auto read = ReadFigure(s, nullptr, nullptr, true);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->PointCount, 4);
        EXPECT_EQ(read->Points.size(), 4u);
        TRecordingCanvas canvas;
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        read->Draw(engine, false);
        read->HitTest(0, 0);
        auto* box = dynamic_cast<TRectangle*>(read.get());
        Drag(*box, 5, 3, 3);
    }
}

} // namespace
} // namespace orvane::test
