/*
 * Checks how a stack of paint layers is composed into one picture and how its editing operations
 * treat order, names, pixels and the transform target. The tests build small stacks from solid
 * colours, so that each expected pixel can be worked out by hand. A new layer goes on top at index
 * 0 and pushes the others down, which the index checks rely on.
 */
#include "plugins/tintory/PaintLayers.h"

#include "PaintImages.h"

#include <gtest/gtest.h>

namespace orvane::paint {
namespace {

using namespace test;

constexpr Bgr White{255, 255, 255};

// Half of each channel comes from the layer and half from the white page, rounded down: (100 +
// 255) / 2 = 177.5 gives 177, 0 gives 127 and 200 gives 227. The layer covers 5 to 14 in both
// directions, so 4 and 15 lie just outside it.
TEST(Compose, OpacityFiftyOverWhite)
{
    TLayerStack s(40, 30);
    TPaintLayer& l = s.AddLayer(Solid(10, 10, {100, 0, 200}), "A", 5, 5);
    l.Opacity = 50;
    const QImage c = s.Compose(false);
    EXPECT_EQ(At(c, 5, 5), (Bgr{177, 127, 227}));
    EXPECT_EQ(At(c, 14, 14), (Bgr{177, 127, 227}));
    EXPECT_EQ(At(c, 15, 15), White);
    EXPECT_EQ(At(c, 4, 4), White);
}

TEST(Compose, TransparentColourIsLeftOutEverywhere)
{
    // The bottom-left colour fills the top row and the left column too.
    QImage img = Solid(8, 8, {0, 0, 255});
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 8; ++x)
            Put(img, x, y, {0, 255, 0});
    // Runs at full and at half opacity, since left-out pixels must show the layer below unchanged
    // in both cases, not a half-blended key colour.
    for (int opacity : {100, 50}) {
        SCOPED_TRACE(opacity);
        TLayerStack s(20, 20);
        s.AddLayer(Solid(20, 20, {10, 10, 10}), "bottom", 0, 0);
        TPaintLayer& l = s.AddLayer(img, "top", 2, 2);
        l.Transparent = true;
        l.Opacity = opacity;
        const QImage c = s.Compose(false);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(At(c, 2 + i, 2), (Bgr{10, 10, 10})) << "top row " << i;
            EXPECT_EQ(At(c, 2, 2 + i), (Bgr{10, 10, 10})) << "left column " << i;
            // The image starts at y = 2 and is 8 high, so its bottom row lands on y = 9.
            EXPECT_EQ(At(c, 2 + i, 9), (Bgr{10, 10, 10})) << "bottom row " << i;
        }
        // At 50 the green blends with the 10s below: (10 + 255) / 2 gives 132 and (10 + 0) / 2
        // gives 5.
        const Bgr inner = opacity == 100 ? Bgr{0, 255, 0} : Bgr{5, 132, 5};
        EXPECT_EQ(At(c, 5, 5), inner);
    }
}

// Squares are 10 pixels wide, and a square is grey when x / 10 + y / 10 is even in whole numbers.
// At (44, 34) that is 4 + 3 = 7, so white; at (40, 20) it is 6, so grey. The 45 by 35 size leaves
// cut-off squares at the right and bottom edges.
TEST(Compose, CheckerboardSquares)
{
    TLayerStack s(45, 35);
    const QImage c = s.Compose(true);
    const Bgr grey{220, 220, 220};
    EXPECT_EQ(At(c, 0, 0), grey);
    EXPECT_EQ(At(c, 9, 9), grey);
    EXPECT_EQ(At(c, 10, 0), White);
    EXPECT_EQ(At(c, 20, 0), grey);
    EXPECT_EQ(At(c, 0, 10), White);
    EXPECT_EQ(At(c, 10, 10), grey);
    EXPECT_EQ(At(c, 0, 20), grey);
    EXPECT_EQ(At(c, 44, 34), White); // (40, 30) band: shifted rows start at 10
    EXPECT_EQ(At(c, 40, 20), grey);
    EXPECT_EQ(At(s.Compose(false), 0, 0), White);
}

TEST(Compose, HiddenLayersAreNotDrawnAndTheBottomGoesFirst)
{
    TLayerStack s(10, 10);
    s.AddLayer(Solid(10, 10, {1, 1, 1}), "bottom", 0, 0);
    s.AddLayer(Solid(5, 5, {2, 2, 2}), "top", 0, 0);
    EXPECT_EQ(At(s.Compose(false), 0, 0), (Bgr{2, 2, 2}));
    EXPECT_EQ(At(s.Compose(false), 7, 7), (Bgr{1, 1, 1}));
    // Index 0 is the layer added last, so this hides the top one and uncovers the 1s.
    s.At(0).Visible = false;
    EXPECT_EQ(At(s.Compose(false), 0, 0), (Bgr{1, 1, 1}));
}

TEST(Compose, ClipsToTheCornerPolygon)
{
    TLayerStack s(40, 40);
    TPaintLayer& l = s.AddLayer(Solid(20, 20, {0, 0, 0}), "d", 0, 0);
    // A diamond whose bounding box is 40 by 40. The bitmap below is given that size, so (1, 1) and
    // (38, 38) lie inside the bitmap but outside the polygon, and must stay white.
    l.Corners = {QPoint(20, 0), QPoint(40, 20), QPoint(20, 40), QPoint(0, 20)};
    l.Bitmap = Solid(40, 40, {0, 0, 0});
    const QImage c = s.Compose(false);
    EXPECT_EQ(At(c, 20, 20), (Bgr{0, 0, 0}));
    EXPECT_EQ(At(c, 1, 1), White);
    EXPECT_EQ(At(c, 38, 38), White);
}

TEST(BlendBitmap, OnlyInsideTheTarget)
{
    QImage t = Solid(4, 4, {0, 0, 0});
    // At offset (2, -2) only columns 2 and 3 and rows 0 and 1 of the target are covered; the rest
    // of the source falls outside and must be skipped.
    BlendBitmap(t, Solid(4, 4, {200, 100, 50}), 2, -2, false, 50);
    EXPECT_EQ(At(t, 2, 0), (Bgr{100, 50, 25}));
    EXPECT_EQ(At(t, 3, 1), (Bgr{100, 50, 25}));
    EXPECT_EQ(At(t, 1, 0), (Bgr{0, 0, 0}));
    EXPECT_EQ(At(t, 2, 2), (Bgr{0, 0, 0}));
}

// The hidden bottom layer still gives its name to the result but none of its pixels: (15, 15),
// where only that layer lies, comes out white instead of 9.
TEST(LayerStack, FlattenWithHiddenBottomLayer)
{
    TLayerStack s(30, 30);
    s.AddLayer(Solid(30, 30, {9, 9, 9}), "Bottom", 0, 0).Visible = false;
    s.AddLayer(Solid(10, 10, {1, 2, 3}), "Middle", 0, 0);
    s.AddLayer(Solid(5, 5, {4, 5, 6}), "Top", 20, 20);
    ASSERT_TRUE(s.Flatten());
    ASSERT_EQ(s.Count(), 1);
    const TPaintLayer& l = s.At(0);
    EXPECT_EQ(l.Name, "Bottom");
    EXPECT_EQ(l.Bitmap.size(), QSize(30, 30));
    EXPECT_EQ(At(l.Bitmap, 0, 0), (Bgr{1, 2, 3}));
    EXPECT_EQ(At(l.Bitmap, 22, 22), (Bgr{4, 5, 6}));
    EXPECT_EQ(At(l.Bitmap, 15, 15), White);
    EXPECT_EQ(s.CurrentIndex(), 0);
    TLayerStack empty(5, 5);
    // With no layers there is nothing to flatten, which is reported as false.
    EXPECT_FALSE(empty.Flatten());
}

// The merged layer takes the name of the lowest visible layer and ends up above the hidden one,
// even though Lowest began beneath it. Top has opacity 0, so it is merged away without changing
// the 9s.
TEST(LayerStack, MergeVisibleKeepsHiddenLayers)
{
    TLayerStack s(30, 30);
    s.AddLayer(Solid(30, 30, {9, 9, 9}), "Lowest", 0, 0);
    s.AddLayer(Solid(10, 10, {1, 2, 3}), "Hidden", 0, 0).Visible = false;
    TPaintLayer& top = s.AddLayer(Solid(5, 5, {4, 5, 6}), "Top", 1, 1);
    top.Opacity = 0;
    ASSERT_TRUE(s.MergeVisible());
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.At(0).Name, "Lowest");
    EXPECT_EQ(At(s.At(0).Bitmap, 2, 2), (Bgr{9, 9, 9}));
    EXPECT_EQ(s.At(1).Name, "Hidden");
    for (int i = 0; i < s.Count(); ++i)
        s.At(i).Visible = false;
    // With every layer hidden the merge reports false and leaves the stack as it was.
    EXPECT_FALSE(s.MergeVisible());
    EXPECT_EQ(s.Count(), 2);
}

TEST(LayerStack, DuplicateGoesDirectlyAboveAndCopiesThePixels)
{
    TLayerStack s(30, 30);
    s.AddLayer(Solid(10, 10, {1, 1, 1}), "A", 0, 0);
    TPaintLayer& b = s.AddLayer(Solid(10, 10, {2, 2, 2}), "B", 3, 4);
    b.Opacity = 40;
    b.Visible = false;
    b.TransformMode = tmSkew;
    s.SetCurrentIndex(1);
    TPaintLayer* copy = s.Duplicate();
    ASSERT_NE(copy, nullptr);
    // The copy takes the index of its source and becomes current, while the source moves down to
    // index 2.
    EXPECT_EQ(s.CurrentIndex(), 1);
    EXPECT_EQ(copy->Name, "A Copy");
    EXPECT_EQ(s.At(2).Name, "A");
    s.SetCurrentIndex(0);
    copy = s.Duplicate();
    EXPECT_EQ(copy->Name, "B Copy");
    EXPECT_EQ(copy->Opacity, 40);
    // Opacity and position are copied, but the copy starts visible and with no transform under
    // way, even though B is hidden and in tmSkew.
    EXPECT_TRUE(copy->Visible);
    EXPECT_EQ(copy->TransformMode, tmNone);
    EXPECT_EQ(copy->Left(), 3);
    // Painting on the copy must not reach B, which is now at index 1.
    Put(copy->Bitmap, 0, 0, {7, 7, 7});
    EXPECT_EQ(At(s.At(1).Bitmap, 0, 0), (Bgr{2, 2, 2}));
}

TEST(LayerStack, TransformTargetFollowsItsLayerOrEndsWithIt)
{
    // Gives a at index 0, b at 1 and c at 2, as each added layer goes on top.
    auto three = [] {
        auto s = std::make_unique<TLayerStack>(20, 20);
        s->AddLayer(Solid(5, 5, {1, 1, 1}), "c", 0, 0);
        s->AddLayer(Solid(5, 5, {2, 2, 2}), "b", 0, 0);
        s->AddLayer(Solid(5, 5, {3, 3, 3}), "a", 0, 0);
        return s;
    };
    {
        auto s = three();
        // The target is c throughout this block. Deleting a moves it from 2 to 1, adding a layer
        // moves it back to 2, and Move takes it to 0.
        s->SetTransformTarget(&s->At(2));
        s->SetCurrentIndex(0);
        s->DeleteCurrent();
        EXPECT_EQ(s->TransformTargetIndex(), 1);
        EXPECT_EQ(s->TransformTarget()->Name, "c");
        s->AddLayer(Solid(5, 5, {0, 0, 0}), "new", 0, 0);
        EXPECT_EQ(s->TransformTargetIndex(), 2);
        s->Move(2, 0);
        EXPECT_EQ(s->TransformTargetIndex(), 0);
    }
    {
        auto s = three();
        s->SetTransformTarget(&s->At(2));
        s->SetCurrentIndex(2);
        s->DeleteCurrent();
        EXPECT_EQ(s->TransformTarget(), nullptr);
        EXPECT_EQ(s->CurrentIndex(), 1); // the last row
    }
    {
        auto s = three();
        s->SetTransformTarget(&s->At(1));
        // Flatten replaces the layers, so the target ends even though b was visible and
        // contributed to the result.
        s->Flatten();
        EXPECT_EQ(s->TransformTarget(), nullptr);
    }
    {
        // A hidden layer survives the merge, so b remains the target, at index 1 below the merged
        // layer.
        auto s = three();
        s->At(1).Visible = false;
        s->SetTransformTarget(&s->At(1));
        s->MergeVisible();
        EXPECT_EQ(s->TransformTarget()->Name, "b");
        EXPECT_EQ(s->TransformTargetIndex(), 1);
        // Merging again replaces the merged layer although it is the only visible one, so its role
        // as target ends.
        s->SetTransformTarget(&s->At(0));
        s->MergeVisible();
        EXPECT_EQ(s->TransformTarget(), nullptr);
    }
}

TEST(LayerStack, CommitMakesTheCornersUpright)
{
    TPaintLayer l = *MakeLayer(Solid(4, 4, {0, 0, 0}), "x", 0, 0);
    // A tilted square with a 6 by 6 bounding box, the size of the bitmap set next. Commit keeps
    // that bitmap as the new Master and resets the corners to the upright box from (0, 0) to (6,
    // 6).
    l.Corners = {QPoint(2, 0), QPoint(6, 2), QPoint(4, 6), QPoint(0, 4)};
    l.Bitmap = Solid(6, 6, {1, 1, 1});
    l.Commit();
    EXPECT_EQ(l.Corners[0], QPoint(0, 0));
    EXPECT_EQ(l.Corners[2], QPoint(6, 6));
    EXPECT_EQ(l.Master.size(), QSize(6, 6));
}

} // namespace
} // namespace orvane::paint
