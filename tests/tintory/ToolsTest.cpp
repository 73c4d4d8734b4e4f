/*
 * Checks the paint editor's view, selection, drawing and transform functions on small layers,
 * without a window. Strokes, fills and selections are given in canvas coordinates while At reads a
 * layer's own pixels, so expected positions differ by the layer's top-left corner. Pixels compare
 * as (B, G, R), whereas QColor takes red first. The transform tests share one path:
 * TransformHandles or the layer's corners give the starting handles, DragHandles moves them, and
 * ApplyTransform receives both sets and changes the layer. The starting set must belong to the
 * layer's present shape, so it is taken again after a transform.
 */
#include "plugins/tintory/Selection.h"
#include "plugins/tintory/Tools.h"
#include "plugins/tintory/Transforms.h"

#include "PaintImages.h"

#include <gtest/gtest.h>

#include <numbers>

namespace orvane::paint {
namespace {

using namespace test;

// Zooming in from 100 adds 10, zooming out takes 30 away. From 30 that would give 0, so the result
// is held at 10, and 10 stays where it is.
TEST(PaintView, ZoomSteps)
{
    EXPECT_EQ(ZoomStep(100, false), 110);
    EXPECT_EQ(ZoomStep(30, true), 10);
    EXPECT_EQ(ZoomStep(10, true), 10);
    EXPECT_EQ(ZoomStep(100, true), 70);
}

TEST(PaintView, ScreenAndCanvasAtTwoHundredPercent)
{
    // Screen = canvas * zoom / 100 + offset: 10 * 2 + 10 = 30 across and 20 * 2 + 20 = 60 down.
    const TViewMapping v{200, 10, 20};
    EXPECT_EQ(v.ScreenToCanvas(QPoint(30, 60)), QPoint(10, 20));
    EXPECT_EQ(v.CanvasToScreen(QPoint(10, 20)), QPoint(30, 60));
    // A drag of 40 screen pixels is 20 canvas pixels.
    EXPECT_EQ(v.ScreenToCanvas(QPoint(70, 60)) - v.ScreenToCanvas(QPoint(30, 60)), QPoint(20, 0));
}

TEST(PaintSelection, CursorPicksHowAShapeCombines)
{
    // A rectangle needs just two opposite corners; the right and bottom edges are not part of the
    // region.
    auto rect = [](int l, int t, int r, int b) {
        TSelObject o;
        o.Kind = skRectangle;
        o.Points = {QPoint(l, t), QPoint(r, b)};
        return o;
    };
    TSelection s;
    s.Add(rect(0, 0, 10, 10), crSelNew);
    s.Add(rect(20, 0, 30, 10), crSelAdd);
    EXPECT_TRUE(s.Region().contains(QPoint(5, 5)));
    EXPECT_TRUE(s.Region().contains(QPoint(25, 5)));
    EXPECT_FALSE(s.Region().contains(QPoint(10, 5))); // right edge left out
    // Takes x 0 to 4 out of the first rectangle, so 2 is gone while 7 remains.
    s.Add(rect(0, 0, 5, 10), crSelSubtract);
    EXPECT_FALSE(s.Region().contains(QPoint(2, 5)));
    EXPECT_TRUE(s.Region().contains(QPoint(7, 5)));
    // A new shape drops the three earlier ones and becomes the first object, with nothing to
    // combine with.
    s.Add(rect(50, 50, 60, 60), crSelNew);
    EXPECT_EQ(s.Objects().size(), 1u);
    EXPECT_FALSE(s.Region().contains(QPoint(25, 5)));
    EXPECT_TRUE(s.Region().contains(QPoint(55, 55)));
    EXPECT_EQ(s.Objects()[0].Mode, smFirst);
}

TEST(PaintSelection, EllipseAndFreehandShapes)
{
    TSelection s;
    TSelObject e;
    e.Kind = skEllipse;
    e.Points = {QPoint(0, 0), QPoint(20, 20)};
    s.Add(e, crSelNew);
    EXPECT_TRUE(s.Region().contains(QPoint(10, 10)));
    // Inside the ellipse's box but not the ellipse: (1, 1) lies about 12.7 from the centre (10,
    // 10), and the radius is 10.
    EXPECT_FALSE(s.Region().contains(QPoint(1, 1)));
    TSelObject p;
    p.Kind = skPolygon;
    // The slanted side runs along x + y = 40, so (32, 2) with sum 34 is inside and (39, 9) with
    // sum 48 is outside.
    p.Points = {QPoint(30, 0), QPoint(40, 0), QPoint(30, 10)};
    s.Add(p, crSelAdd);
    EXPECT_TRUE(s.Region().contains(QPoint(32, 2)));
    EXPECT_FALSE(s.Region().contains(QPoint(39, 9)));
}

TEST(PaintSelection, CopyCutAndDeleteOfSelectedPixels)
{
    TPaintLayer layer = *MakeLayer(Gradient(20, 20), "L", 10, 10);
    // A deep copy, so the deletion below cannot change the pixels compared against.
    const QImage before = layer.Bitmap.copy();
    // The layer starts at (10, 10), so this covers its own pixels x 5 to 8 and y 5 to 7.
    const QRegion region(QRect(15, 15, 4, 3)); // canvas pixels
    const QImage copied = SelectedBitmap(layer, region);
    ASSERT_EQ(copied.size(), QSize(4, 3));
    EXPECT_EQ(At(copied, 0, 0), At(before, 5, 5));
    EXPECT_EQ(At(copied, 3, 2), At(before, 8, 7));
    EXPECT_TRUE(SelectedBitmap(layer, QRegion(QRect(0, 0, 5, 5))).isNull()); // outside the layer

    ASSERT_TRUE(DeleteSelection(layer, region));
    // Deleted pixels take the colour of the bottom-left pixel, which a transparent layer shows as
    // see-through. Here it is (19, 95, 11), different from the (40, 40, 36) that was at (5, 5).
    const Bgr bottomLeft = At(before, 0, 19);
    EXPECT_EQ(At(layer.Bitmap, 5, 5), bottomLeft);
    EXPECT_EQ(At(layer.Bitmap, 8, 7), bottomLeft);
    // One pixel to the right of the region, hence untouched.
    EXPECT_EQ(At(layer.Bitmap, 9, 7), At(before, 9, 7));
    EXPECT_TRUE(layer.Transparent);
    // Master has to lose the pixels too: transforms draw from it, and a later one would bring them
    // back.
    EXPECT_TRUE(SamePixels(layer.Master, layer.Bitmap));
    // An empty region has nothing to delete, which is reported as false.
    EXPECT_FALSE(DeleteSelection(layer, QRegion()));
}

// Black is the blank colour here because the bottom-left pixel is black. Two neighbouring pixels
// in row 1 form one run and the single pixel in row 4 another, giving two rectangles.
TEST(PaintSelection, LayerBoundsOfATransparentLayerAreItsPaintedRuns)
{
    QImage img = Solid(10, 6, {0, 0, 0});
    Put(img, 2, 1, {9, 9, 9});
    Put(img, 3, 1, {9, 9, 9});
    Put(img, 7, 4, {5, 5, 5});
    TPaintLayer layer = *MakeLayer(img, "L", 100, 200);
    layer.Transparent = true;
    TSelection s;
    SelectLayerBounds(s, layer);
    ASSERT_EQ(s.Objects().size(), 2u);
    EXPECT_EQ(s.Objects()[0].Points[0], QPoint(102, 201));
    // The run covers x 2 and 3, so its right end is 4, moved by the layer's 100 to 104. Row 1
    // likewise ends at 202.
    EXPECT_EQ(s.Objects()[0].Points[1], QPoint(104, 202));
    const QRegion r = s.Region();
    EXPECT_TRUE(r.contains(QPoint(103, 201)));
    EXPECT_TRUE(r.contains(QPoint(107, 204)));
    EXPECT_FALSE(r.contains(QPoint(104, 201)));
    // QRect built from two points includes both, so the last pixel (107, 204) is named here and
    // not the corner after it.
    EXPECT_EQ(r.boundingRect(), QRect(QPoint(102, 201), QPoint(107, 204)));

    // An opaque layer counts as painted throughout, so one rectangle replaces the two runs.
    layer.Transparent = false;
    SelectLayerBounds(s, layer);
    ASSERT_EQ(s.Objects().size(), 1u);
    EXPECT_EQ(s.Region().boundingRect(), QRect(100, 200, 10, 6));
}

TEST(PaintTools, FillAndPickerOutsideTheLayerDoNothing)
{
    // At (5, 5) with 10 x 10 pixels the layer covers 5 to 14 both ways, so 4 and 15 are the first
    // positions outside.
    TPaintLayer layer = *MakeLayer(Solid(10, 10, {1, 2, 3}), "L", 5, 5);
    QColor c(Qt::red);
    EXPECT_FALSE(PickColor(layer, QPoint(4, 5), c));
    EXPECT_FALSE(PickColor(layer, QPoint(15, 5), c));
    // A pick that fails must leave the caller's colour as it was.
    EXPECT_EQ(c, QColor(Qt::red));
    EXPECT_FALSE(FloodFill(layer, QPoint(15, 15), Qt::green));
    EXPECT_EQ(At(layer.Bitmap, 9, 9), (Bgr{1, 2, 3}));
    EXPECT_TRUE(PickColor(layer, QPoint(14, 14), c));
    // The stored (B, G, R) triple 1, 2, 3 comes back as red 3, green 2, blue 1.
    EXPECT_EQ(c, QColor(3, 2, 1));
}

TEST(PaintTools, FillTakesTheFourConnectedAreaOfTheExactColour)
{
    QImage img = Solid(8, 8, {0, 0, 0});
    for (int i = 0; i < 8; ++i)
        Put(img, i, i, {1, 1, 1}); // a diagonal: not a wall for 8-connection, one for 4
    Put(img, 7, 0, {0, 0, 1}); // almost the same colour
    TPaintLayer layer = *MakeLayer(img, "L", 0, 0);
    // Starts in the corner below the diagonal. Pixels such as (0, 1) and (1, 0) touch just at
    // their corners, so the fill stays in the lower triangle: (6, 7) turns green, (1, 0) above
    // stays black.
    ASSERT_TRUE(FloodFill(layer, QPoint(0, 7), QColor(0, 255, 0)));
    EXPECT_EQ(At(layer.Bitmap, 0, 7), (Bgr{0, 255, 0}));
    EXPECT_EQ(At(layer.Bitmap, 6, 7), (Bgr{0, 255, 0}));
    EXPECT_EQ(At(layer.Bitmap, 1, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(At(layer.Bitmap, 3, 3), (Bgr{1, 1, 1}));
    EXPECT_EQ(At(layer.Bitmap, 7, 0), (Bgr{0, 0, 1}));
}

TEST(PaintTools, BrushAndPenDrawInLayerCoordinates)
{
    TPaintLayer layer = *MakeLayer(Solid(40, 40, {255, 255, 255}), "L", 100, 100);
    // Canvas (110, 110) is layer pixel (10, 10). The brush of cell (0, 0) is 3 wide, so it paints
    // 9 to 11; 8 and 12 stay white.
    BrushStroke(layer, {QPoint(110, 110)}, BrushOfCell(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(layer.Bitmap, 10, 10), (Bgr{0, 0, 255}));
    EXPECT_EQ(At(layer.Bitmap, 9, 9), (Bgr{0, 0, 255})); // 3 x 3 from (9, 9)
    EXPECT_EQ(At(layer.Bitmap, 11, 11), (Bgr{0, 0, 255}));
    EXPECT_EQ(At(layer.Bitmap, 12, 12), (Bgr{255, 255, 255}));
    EXPECT_EQ(At(layer.Bitmap, 8, 8), (Bgr{255, 255, 255}));
    // A pen of width 1 marks row 30 alone, so row 31 keeps its white.
    PenStroke(layer, {QPoint(100, 130), QPoint(139, 130)}, 1, QColor(0, 0, 255));
    EXPECT_EQ(At(layer.Bitmap, 20, 30), (Bgr{255, 0, 0}));
    EXPECT_EQ(At(layer.Bitmap, 20, 31), (Bgr{255, 255, 255}));
    // The first argument of BrushOfCell picks the size and the second takes part in the shape: 3
    // is a round brush, 1 is not.
    EXPECT_EQ(BrushOfCell(7, 3).Size, 18);
    EXPECT_TRUE(BrushOfCell(7, 3).Round);
    EXPECT_EQ(BrushOfCell(2, 0).Size, 5);
    EXPECT_FALSE(BrushOfCell(2, 1).Round);
}

TEST(PaintTools, AFastBrushStrokeIsOneLineNotARowOfDots)
{
    // Points far apart, as a quick move of the mouse leaves them: the brush
    // is stamped along each segment between them.
    TPaintLayer layer = *MakeLayer(Solid(100, 100, {255, 255, 255}), "L", 0, 0);
    // The path goes right, then down, then back up at 45 degrees, so the three loops check a
    // horizontal, a vertical and a diagonal segment for gaps.
    BrushStroke(layer, {QPoint(10, 10), QPoint(60, 10), QPoint(60, 80), QPoint(20, 40)}, BrushOfCell(0, 0),
                QColor(0, 0, 0));
    for (int x = 10; x <= 60; ++x)
        EXPECT_EQ(At(layer.Bitmap, x, 10), (Bgr{0, 0, 0})) << x;
    for (int y = 10; y <= 80; ++y)
        EXPECT_EQ(At(layer.Bitmap, 60, y), (Bgr{0, 0, 0})) << y;
    for (int k = 0; k <= 40; ++k)
        EXPECT_EQ(At(layer.Bitmap, 60 - k, 80 - k), (Bgr{0, 0, 0})) << k;
    // The line at y 10 is 3 thick and ends at y 11, so y 14 must stay white. In the next check the
    // diagonal passes y 60 at x 40, ten pixels away.
    EXPECT_EQ(At(layer.Bitmap, 35, 14), (Bgr{255, 255, 255})); // no wider than the brush
    EXPECT_EQ(At(layer.Bitmap, 30, 60), (Bgr{255, 255, 255}));
}

// Angles run from 0 up to a full turn instead of going negative: straight up on the canvas, (0,
// -5), is 3 pi / 2 because y grows downwards. Two equal points have no direction and give 0.
TEST(PaintTransforms, PointAngleQuadrants)
{
    const double pi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {0, 0}), 0);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {0, 5}), pi / 2);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {0, -5}), 3 * pi / 2);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {-5, 0}), pi);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {5, 5}), pi / 4);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {-5, 5}), 3 * pi / 4);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {-5, -5}), 5 * pi / 4);
    EXPECT_DOUBLE_EQ(PointAngle({0, 0}, {5, -5}), 7 * pi / 4);
}

TEST(PaintTransforms, QuarterTurnSwapsWidthAndHeight)
{
    QImage src = Gradient(30, 20);
    // Marks the top-left corner with a colour of its own, so the fill colour can be recognised
    // below.
    Put(src, 0, 0, {1, 2, 3});
    const QImage turned = RotateBitmap(src, std::numbers::pi / 2);
    // The size must be exact, although the computed cosine of pi / 2 is not quite zero; rounding
    // up would add a row or column.
    EXPECT_EQ(turned.size(), QSize(20, 30));
    // Every pixel comes from the source; those from outside it take the top-left colour.
    const QImage slanted = RotateBitmap(src, std::numbers::pi / 4);
    EXPECT_EQ(At(slanted, 0, 0), (Bgr{1, 2, 3}));
    EXPECT_EQ(At(slanted, slanted.width() - 1, slanted.height() - 1), (Bgr{1, 2, 3}));
}

TEST(PaintTransforms, RotatingTheHandlesAQuarterTurnRotatesTheLayer)
{
    TPaintLayer layer = *MakeLayer(Gradient(40, 20), "L", 0, 0);
    const auto start = TransformHandles(layer, tmRotate);
    const QPoint c = RotationCentre(start);
    EXPECT_EQ(c, QPoint(20, 10));
    // From the centre (20, 10) the pointer moves from directly right, angle 0, to directly below,
    // angle pi / 2, which makes a quarter turn.
    const auto turned = DragHandles(tmRotate, 1, start, c, QPoint(40, 10), QPoint(20, 30));
    ApplyTransform(layer, tmRotate, 1, start, turned);
    EXPECT_TRUE(layer.Rotated);
    EXPECT_EQ(layer.Bitmap.size(), QSize(20, 40));
    EXPECT_EQ(layer.Bounds().size(), QSize(20, 40));
}

TEST(PaintTransforms, ARotatedLayerScalesByTheSmallerFactor)
{
    TPaintLayer layer = *MakeLayer(Gradient(40, 20), "L", 0, 0);
    auto start = TransformHandles(layer, tmRotate);
    ApplyTransform(layer, tmRotate, 1, start, DragHandles(tmRotate, 1, start, RotationCentre(start), QPoint(40, 10), QPoint(20, 30)));
    ASSERT_TRUE(layer.Rotated);
    const QRect before = layer.Bounds();
    // Taken again because the rotation moved the corners; the earlier handles no longer describe
    // this layer.
    start = TransformHandles(layer, tmScale);
    // Twice as wide, three times as high: both axes take 2.
    const auto scaled = DragHandles(tmScale, 2, start, {}, start[2],
                                    QPoint(start[0].x() + 2 * before.width(), start[0].y() + 3 * before.height()));
    ApplyTransform(layer, tmScale, 2, start, scaled);
    EXPECT_TRUE(layer.Scaled);
    // The turned layer is 20 x 40 and becomes 40 x 80. Using both factors would have given 40 x
    // 120.
    EXPECT_EQ(layer.Bounds().size(), 2 * before.size());
}

TEST(PaintTransforms, ScaleFromTheOppositeCorner)
{
    TPaintLayer layer = *MakeLayer(Gradient(40, 20), "L", 10, 10);
    const auto start = TransformHandles(layer, tmScale);
    // Corner 2 moves from (50, 30) to (90, 30) while corner 0 stays put: the width doubles from 40
    // to 80 and the height stays 20.
    const auto moved = DragHandles(tmScale, 2, start, {}, start[2], QPoint(90, 30));
    ApplyTransform(layer, tmScale, 2, start, moved);
    EXPECT_EQ(layer.Corners[0], QPoint(10, 10));
    EXPECT_EQ(layer.Corners[2], QPoint(90, 30));
    EXPECT_EQ(layer.Bitmap.size(), QSize(80, 20));
    // At twice the width, output column 79 falls on master column 39, the last one.
    EXPECT_EQ(At(layer.Bitmap, 79, 0), At(layer.Master, 39, 0));
}

TEST(PaintTransforms, SkewBackOntoItsRectangleGivesTheMaster)
{
    TPaintLayer layer = *MakeLayer(Gradient(30, 20), "L", 5, 5);
    auto start = TransformHandles(layer, tmSkew);
    // Pulls the top-right corner from (35, 5) to (50, 0), which distorts the bitmap.
    ApplyTransform(layer, tmSkew, 1, start, DragHandles(tmSkew, 1, start, {}, start[1], QPoint(50, 0)));
    EXPECT_TRUE(layer.Skewed);
    EXPECT_FALSE(SamePixels(layer.Bitmap, layer.Master));
    start = layer.Corners;
    ApplyTransform(layer, tmSkew, 1, start, DragHandles(tmSkew, 1, start, {}, start[1], QPoint(35, 5)));
    // An exact match is possible because the bitmap is drawn from Master again; skewing the
    // already skewed pixels back would leave resampling losses.
    EXPECT_TRUE(SamePixels(layer.Bitmap, layer.Master));
}

TEST(PaintTransforms, DegenerateAndGiantShapesAreRefusedLeavingTheLayer)
{
    TPaintLayer layer = *MakeLayer(Gradient(30, 20), "L", 0, 0);
    const TPaintLayer before = layer;
    const auto start = TransformHandles(layer, tmScale);
    // Corner 2 on the top edge leaves a height of 0.
    const auto flat = DragHandles(tmScale, 2, start, {}, start[2], QPoint(30, 0));
    EXPECT_THROW(ApplyTransform(layer, tmScale, 2, start, flat), EPaintRefused);
    // 2,000,000 x 1,000,000 pixels at three bytes each would take about 6 TB, so the size has to
    // be refused before a bitmap is made.
    const auto giant = DragHandles(tmScale, 2, start, {}, start[2], QPoint(2000000, 1000000));
    EXPECT_THROW(ApplyTransform(layer, tmScale, 2, start, giant), EPaintRefused);
    // A single far corner is enough: the box around the shape would be 1,048,576 pixels on a side.
    const auto skewFar = DragHandles(tmSkew, 2, start, {}, start[2], QPoint(1 << 20, 1 << 20));
    EXPECT_THROW(ApplyTransform(layer, tmSkew, 2, start, skewFar), EPaintRefused);
    // All four starting handles in one point leave nothing to measure a rotation from.
    std::array<QPoint, 4> dot{};
    EXPECT_THROW(ApplyTransform(layer, tmRotate, 0, dot, start), EPaintRefused);
    // After four refusals corners, pixels and flags are as before, so ApplyTransform has to check
    // the shape before it changes the layer.
    EXPECT_EQ(layer.Corners, before.Corners);
    EXPECT_TRUE(SamePixels(layer.Bitmap, before.Bitmap));
    EXPECT_FALSE(layer.Scaled || layer.Skewed || layer.Rotated);
}

} // namespace
} // namespace orvane::paint
