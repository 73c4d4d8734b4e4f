/*
 * Checks a canvas that logs drawing calls and keeps drawing state: tests draw on it, then compare
 * the logged arguments, text and points, and the pen, brush, font and transform held with a call.
 * Clip, saved states, paths and text sizes are read back from the canvas itself. Text sizes are
 * exact numbers here, so a change to the width or height rule breaks several tests at once.
 */
#include "platform/Bitmap.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(RecordingCanvas, LogsCallsWithArgumentsAndState)
{
    TRecordingCanvas c;
    c.Pen().Color = clRed;
    c.Pen().SetWidth(3);
    c.MoveTo(1, 2);
    c.LineTo(5, 6);
    c.Brush().Style = bsCross;
    const TPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    c.Polygon(pts, 3);
    c.Font().Escapement = 900;
    c.TextOut(7, 8, "Hi");
    EXPECT_EQ(c.Ops(), "MoveTo LineTo Polygon TextOut");
    const TCanvasCall* line = c.Last("LineTo");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->args, (std::vector<int>{5, 6}));
    // The logged position is where the pen stood before the call; LineTo then moves it to (5, 6).
    EXPECT_EQ(line->pos, Point(1, 2));
    EXPECT_EQ(line->pen.Color, clRed);
    EXPECT_EQ(line->pen.Width(), 3);
    // The entry holds the state as it was at the call, so the later switch to bsCross shows in
    // Polygon but not here.
    EXPECT_EQ(line->brush.Style, bsSolid);
    const TCanvasCall* poly = c.Last("Polygon");
    EXPECT_EQ(poly->points.size(), 3u);
    EXPECT_EQ(poly->points[1], Point(10, 0));
    EXPECT_EQ(poly->brush.Style, bsCross);
    EXPECT_EQ(c.Last()->text, "Hi");
    EXPECT_EQ(c.Last()->font.Escapement, 900);
    EXPECT_EQ(c.PenPos(), Point(5, 6));
    EXPECT_EQ(c.Count("MoveTo"), 1u);
    c.Clear();
    EXPECT_TRUE(c.Calls().empty());
}

TEST(RecordingCanvas, KeepsClipAndSavedStatesLikeADeviceContext)
{
    TRecordingCanvas c({100, 80});
    TRect box;
    EXPECT_EQ(c.GetClipBox(box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 100, 80));
    const int depth = c.SaveDC();
    EXPECT_EQ(depth, 1);
    c.IntersectClipRect(Rect(10, 20, 30, 40));
    c.Pen().Color = clBlue;
    c.GetClipBox(box);
    EXPECT_EQ(box, Rect(10, 20, 30, 40));
    EXPECT_TRUE(c.RestoreDC(-1));
    c.GetClipBox(box);
    EXPECT_EQ(box, Rect(0, 0, 100, 80));
    EXPECT_EQ(c.Pen().Color, clBlack);
    // The one saved state was used up by the restore above, so a second restore fails.
    EXPECT_FALSE(c.RestoreDC(-1));
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    c.SelectClipRgn(r);
    // The handle comes first, then the region's bounding box.
    EXPECT_EQ(c.Last("SelectClipRgn")->args, (std::vector<int>{static_cast<int>(r), 0, 0, 5, 5}));
    DeleteRgn(r);
    c.GetClipBox(box);
    EXPECT_EQ(box, Rect(0, 0, 5, 5)); // the canvas kept its own copy
}

TEST(RecordingCanvas, PathsReadBack)
{
    TRecordingCanvas c;
    c.BeginPath();
    c.MoveTo(0, 0);
    c.LineTo(10, 0);
    c.LineTo(10, 10);
    c.CloseFigure();
    c.EndPath();
    EXPECT_TRUE(c.Last("LineTo")->inPath);
    std::vector<TPoint> pts;
    std::vector<uint8_t> types;
    ASSERT_TRUE(c.GetPath(pts, types));
    EXPECT_EQ(pts, (std::vector<TPoint>{{0, 0}, {10, 0}, {10, 10}}));
    // CloseFigure adds no point; it sets a flag on the last one. GetPath leaves the path in place,
    // so it must come before PathToRegion.
    EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}));
    HRGN r = c.PathToRegion();
    ASSERT_NE(r, 0u);
    EXPECT_TRUE(PtInRegion(r, 8, 2));
    EXPECT_FALSE(PtInRegion(r, 2, 8));
    DeleteRgn(r);
    EXPECT_FALSE(c.GetPath(pts, types)); // consumed
}

TEST(RecordingCanvas, SyntheticTextMetrics)
{
    TRecordingCanvas c;
    c.Font().Height = -12;
    // Four characters of 8 give 32; the height of 12 plus 3 of internal leading gives 15. An extra
    // of 2 per character then makes 4 * (8 + 2) = 40.
    EXPECT_EQ(c.TextExtent("abcd"), (TSize{32, 15}));
    c.SetTextCharacterExtra(2);
    EXPECT_EQ(c.TextExtent("abcd").cx, 40);
    const TTextMetric m = c.TextMetrics();
    EXPECT_EQ(m.Height, 15);
    EXPECT_EQ(m.Ascent + m.Descent, 15);
    EXPECT_EQ(m.InternalLeading, 3);
    TBitmap bmp(4, 4);
    c.StretchBlt(0, 0, -8, 8, bmp, 0, 0, 4, 4, SRCINVERT);
    EXPECT_EQ(c.Last()->args, (std::vector<int>{0, 0, -8, 8, 0, 0, 4, 4, static_cast<int>(SRCINVERT), 4, 4}));
}

TEST(RecordingCanvas, TextBlitAndTransformArguments)
{
    TRecordingCanvas c;
    const TRect box = Rect(1, 2, 30, 40);
    const int32_t dx[] = {7, 8};
    c.ExtTextOut(3, 4, ETO_CLIPPED, &box, "ab", dx);
    // After the options comes 1 for a rectangle being given, then its four sides, then the dx
    // values. Without a rectangle or dx the first eight slots remain.
    EXPECT_EQ(c.Last()->args, (std::vector<int>{3, 4, ETO_CLIPPED, 1, 1, 2, 30, 40, 7, 8}));
    c.ExtTextOut(3, 4, 0, nullptr, "\xc3\xa9t\xc3\xa9", nullptr);
    EXPECT_EQ(c.Last()->args.size(), 8u);
    EXPECT_EQ(c.Last()->text, "\xc3\xa9t\xc3\xa9");
    TRect r = Rect(0, 0, 100, 0);
    c.Font().Height = 10;
    // Two lines of 10 make 20, and the wider line, "cde", is 3 * 5 = 15. The log keeps the
    // rectangle as passed in, with its right side still 100.
    EXPECT_EQ(c.DrawText("ab\ncde", r, DT_CALCRECT), 20);
    EXPECT_EQ(r, Rect(0, 0, 15, 20));
    EXPECT_EQ(c.Last()->args, (std::vector<int>{0, 0, 100, 0, DT_CALCRECT}));
    XFORM xf;
    xf.eDx = 5;
    c.SetWorldTransform(xf);
    c.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(c.Last()->transform, xf);
    EXPECT_EQ(c.Find("SetWorldTransform").front()->arg, xf);
    c.ModifyWorldTransform(xf, MWT_RIGHTMULTIPLY);
    EXPECT_EQ(c.WorldTransform().eDx, 10);
    c.SetTextAlign(TA_UPDATECP);
    c.MoveTo(0, 0);
    c.TextOut(0, 0, "abc");
    // With TA_UPDATECP the text moves the pen by its width, 3 * 5 = 15.
    EXPECT_EQ(c.PenPos(), Point(15, 0));
    c.SetLogQueries(false);
    const size_t n = c.Calls().size();
    c.TextExtent("x");
    TRect clip;
    c.GetClipBox(clip);
    EXPECT_EQ(c.Calls().size(), n);
}

TEST(RecordingCanvas, ExtremeFontsSaturate)
{
    TRecordingCanvas c;
    c.Font().Width = INT32_MAX;
    c.SetTextCharacterExtra(INT32_MAX);
    c.SetTextAlign(TA_UPDATECP);
    c.MoveTo(INT32_MAX - 5, 0);
    c.TextOut(0, 0, "abc");
    // Only 5 units remain before the limit, so the sum must clamp instead of wrapping to a
    // negative position.
    EXPECT_EQ(c.PenPos().X, INT32_MAX);
    EXPECT_EQ(c.TextExtent("abc").cx, INT32_MAX);
    TRect r = Rect(INT32_MAX, 0, 0, 0);
    c.DrawText("abc", r, DT_CALCRECT);
    EXPECT_EQ(r.Right, INT32_MAX);
}
