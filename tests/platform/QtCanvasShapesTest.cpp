#include "CanvasTestSupport.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::TImageCanvas;

TEST(QtCanvasShapes, RectangleCoversLeftTopToRightBottomLessOne)
{
    TImageCanvas c(14, 14);
    c->Brush().Style = bsClear;
    c->Rectangle(2, 2, 12, 12);
    c->EndPaint();
    // Outline on pixels 2 and 11, nothing on 12.
    EXPECT_EQ(c.Art(1, 1, 12, 3), "............\n"
                                  ".##########.\n"
                                  ".#........#.\n");
    EXPECT_TRUE(c.Dark(11, 11));
    EXPECT_FALSE(c.Dark(12, 11));
    EXPECT_FALSE(c.Dark(11, 12));
}

TEST(QtCanvasShapes, RectangleFillWithAndWithoutPen)
{
    const struct {
        TPenStyle pen;
        int lastFilled; // last filled column and row
    } cases[] = {{psSolid, 9}, {psClear, 8}};
    for (const auto& k : cases) {
        TImageCanvas c(12, 12);
        c->Pen().Style = k.pen;
        c->Brush().Color = clBlack;
        c->Rectangle(0, 0, 10, 10);
        c->EndPaint();
        EXPECT_TRUE(c.Dark(k.lastFilled, k.lastFilled)) << k.pen;
        EXPECT_FALSE(c.Dark(k.lastFilled + 1, 5)) << k.pen;
        EXPECT_FALSE(c.Dark(5, k.lastFilled + 1)) << k.pen;
        EXPECT_TRUE(c.Dark(0, 0)) << k.pen;
    }
}

TEST(QtCanvasShapes, LineLeavesOutItsLastPixel)
{
    TImageCanvas c(12, 4);
    c->MoveTo(1, 1);
    c->LineTo(9, 1);
    c->EndPaint();
    EXPECT_EQ(c.Art(0, 1, 12, 1), ".########...\n");
    EXPECT_EQ(c->PenPos(), Point(9, 1));
}

TEST(QtCanvasShapes, InsideFramePenStaysInsideTheBox)
{
    TImageCanvas c(30, 30);
    c->Brush().Style = bsClear;
    c->Pen().Style = psInsideFrame;
    c->Pen().SetWidth(5);
    c->Rectangle(5, 5, 25, 25);
    c->EndPaint();
    EXPECT_FALSE(c.Dark(4, 15));
    EXPECT_TRUE(c.Dark(5, 15));
    EXPECT_TRUE(c.Dark(9, 15));
    EXPECT_FALSE(c.Dark(10, 15));
    EXPECT_TRUE(c.Dark(24, 15));
    EXPECT_FALSE(c.Dark(25, 15));
    // A solid pen of the same width straddles the outline.
    TImageCanvas s(30, 30);
    s->Brush().Style = bsClear;
    s->Pen().SetWidth(5);
    s->Rectangle(5, 5, 25, 25);
    s->EndPaint();
    EXPECT_TRUE(s.Dark(3, 15));
    EXPECT_TRUE(s.Dark(26, 15));
}
