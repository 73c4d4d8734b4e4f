/*
 * Checks clipping, saved states and world transforms of a canvas by drawing on small images and
 * reading pixels back. A test that looks at pixels with c.At first sets the state and draws
 * through c->, then calls EndPaint. Region handles come from CreateRectRgn and are deleted by the
 * test that made them. Return values are compared as well, since they tell an empty clip, a
 * missing one and a bad handle apart.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

// With a clear pen a rectangle stops one pixel short of its right and bottom, so 41 covers columns
// and rows 0 to 39. The pen and brush stay changed for the caller.
void fillAll(TQtCanvas& c, TColor color)
{
    c.Brush().Color = color;
    c.Pen().Style = psClear;
    c.Rectangle(0, 0, 41, 41);
}

} // namespace

TEST(QtCanvasClip, IntersectThenRestoreWithSavedState)
{
    TImageCanvas c(40, 40);
    const int depth = c->SaveDC();
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(c->IntersectClipRect(Rect(10, 10, 20, 20)), SIMPLEREGION);
    fillAll(*c, clRed);
    c->Pen().Color = clBlue; // restored with the state
    EXPECT_TRUE(c->RestoreDC(depth));
    EXPECT_EQ(c->Pen().Color, clBlack);
    EXPECT_EQ(c->Pen().Style, psSolid);
    c->Brush().Color = clLime;
    c->Pen().Style = psClear;
    c->Rectangle(0, 30, 41, 41);
    c->EndPaint();
    EXPECT_EQ(c.At(10, 10), clRed);
    EXPECT_EQ(c.At(19, 19), clRed);
    EXPECT_EQ(c.At(20, 19), clWhite);
    EXPECT_EQ(c.At(9, 15), clWhite);
    EXPECT_EQ(c.At(5, 35), clLime); // the clip is gone
    // The one saved state is used up, so there is nothing left for -1, the latest level.
    EXPECT_FALSE(c->RestoreDC(-1));
}

TEST(QtCanvasClip, SelectCopiesTheRegionAndCombines)
{
    TImageCanvas c(40, 40);
    HRGN a = CreateRectRgn(0, 0, 20, 40);
    EXPECT_EQ(c->SelectClipRgn(a), SIMPLEREGION);
    DeleteRgn(a); // the canvas holds its own copy
    HRGN b = CreateRectRgn(10, 0, 40, 20);
    EXPECT_EQ(c->ExtSelectClipRgn(b, RGN_AND), SIMPLEREGION);
    TRect box;
    EXPECT_EQ(c->GetClipBox(box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(10, 0, 20, 20));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c->GetClipRgn(got), 1);
    GetRgnBox(got, box);
    EXPECT_EQ(box, Rect(10, 0, 20, 20));
    // b contains the square that the AND left, so the union is b itself, still a single rectangle.
    EXPECT_EQ(c->ExtSelectClipRgn(b, RGN_OR), SIMPLEREGION);
    c->GetClipBox(box);
    EXPECT_EQ(box, Rect(10, 0, 40, 20));
    fillAll(*c, clRed);
    c->EndPaint();
    EXPECT_EQ(c.At(35, 5), clRed);
    EXPECT_EQ(c.At(5, 5), clWhite);
    EXPECT_EQ(c->SelectClipRgn(0), SIMPLEREGION);
    EXPECT_EQ(c->GetClipRgn(got), 0);
    c->GetClipBox(box);
    EXPECT_EQ(box, Rect(0, 0, 40, 40));
    EXPECT_EQ(c->SelectClipRgn(0x7FFFFFF0u), RGN_ERROR);
    EXPECT_EQ(c->GetClipRgn(0x7FFFFFF0u), -1);
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    // An empty region is a clip that lets nothing through, while handle 0 above removed the clip.
    EXPECT_EQ(c->SelectClipRgn(empty), NULLREGION);
    fillAll(*c, clBlue);
    c->EndPaint();
    EXPECT_EQ(c.At(35, 35), clWhite);
    DeleteRgn(b);
    DeleteRgn(got);
    DeleteRgn(empty);
}

TEST(QtCanvasClip, ClipIsInDevicePixelsAndIntersectRectInLogicalUnits)
{
    TImageCanvas c(60, 60);
    XFORM shift;
    shift.eDx = 20;
    c->SetWorldTransform(shift);
    c->IntersectClipRect(Rect(0, 0, 10, 10)); // device 20..29
    TRect box;
    c->GetClipBox(box);
    // The box comes back in logical units: 0 to 10 under the shift, 20 to 30 once the transform is
    // identity.
    EXPECT_EQ(box, Rect(0, 0, 10, 10));
    c->ModifyWorldTransform({}, MWT_IDENTITY);
    c->GetClipBox(box);
    EXPECT_EQ(box, Rect(20, 0, 30, 10));
    fillAll(*c, clRed);
    c->EndPaint();
    EXPECT_EQ(c.At(20, 5), clRed);
    EXPECT_EQ(c.At(29, 9), clRed);
    EXPECT_EQ(c.At(19, 5), clWhite);
    EXPECT_EQ(c.At(30, 5), clWhite);
}

TEST(QtCanvasClip, StateSurvivesEndPaint)
{
    TImageCanvas c(30, 30);
    c->IntersectClipRect(Rect(0, 0, 10, 10));
    c->EndPaint();
    fillAll(*c, clRed);
    c->EndPaint();
    EXPECT_EQ(c.At(5, 5), clRed);
    EXPECT_EQ(c.At(15, 15), clWhite);
}

TEST(QtCanvasClip, RestoreToAnAbsoluteDepth)
{
    TImageCanvas c(10, 10);
    c->SaveDC();
    c->Pen().Color = clRed;
    c->SaveDC();
    c->Pen().Color = clBlue;
    EXPECT_EQ(c->SaveDC(), 3);
    c->Pen().Color = clLime;
    // Levels 3 and 2 both go, leaving only level 1 with the black pen for -1 below.
    EXPECT_TRUE(c->RestoreDC(2)); // the state SaveDC number 2 kept
    EXPECT_EQ(c->Pen().Color, clRed);
    EXPECT_FALSE(c->RestoreDC(2)); // that level is gone now
    EXPECT_FALSE(c->RestoreDC(0));
    EXPECT_TRUE(c->RestoreDC(-1));
    EXPECT_EQ(c->Pen().Color, clBlack);
}

TEST(QtCanvasClip, WorldTransformsCompose)
{
    TImageCanvas c(50, 50);
    XFORM scale;
    scale.eM11 = 2;
    scale.eM22 = 2;
    XFORM move;
    move.eDx = 10;
    c->SetWorldTransform(scale);
    // The offset of 10 is doubled to 20 here; multiplied on the right it stays 10.
    c->ModifyWorldTransform(move, MWT_LEFTMULTIPLY); // move first, then scale
    EXPECT_EQ(c->WorldTransform().eDx, 20);
    c->SetWorldTransform(scale);
    c->ModifyWorldTransform(move, MWT_RIGHTMULTIPLY); // scale first, then move
    EXPECT_EQ(c->WorldTransform().eDx, 10);
    c->Brush().Color = clRed;
    c->FillRect(Rect(0, 0, 5, 5)); // device 10..19
    c->EndPaint();
    EXPECT_EQ(c.At(10, 0), clRed);
    EXPECT_EQ(c.At(19, 9), clRed);
    EXPECT_EQ(c.At(20, 9), clWhite);
    EXPECT_EQ(c.At(9, 0), clWhite);
}
