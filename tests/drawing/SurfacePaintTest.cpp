// The surface picture: page, border, shadow, the double buffer and the
// screen, the engine's binding and the clips.

#include "ViewFixture.h"

#include "drawing/ForeignWindow.h"
#include "platform/Canvas.h"

#include <QImage>

#include <string>
#include <vector>

namespace orvane::test {
namespace {

// Both colours differ from black and white, so a pixel read back tells background, page and
// outline apart. Their channels differ too, so a swap of red and blue would show.
constexpr TColor kBack = RGB(10, 20, 30);
constexpr TColor kPage = RGB(250, 240, 200);

using SurfacePaint = ViewTest;

TEST_F(SurfacePaint, PageWithBorderAndShadow)
{
    // The expected places come from a 700 by 500 view with 30 px rulers and a page of 400 px. The
    // left edge is 30 + (670 - 400) / 2 = 165 and the top is 30 + (470 - 400) / 2 = 65.
    auto& v = Make();
    v.SetBackGround(kBack);
    v.SetPageColor(kPage);
    // The page (165, 65)-(565, 465), outlined in black.
    EXPECT_EQ(ScreenPixel(165, 200), clBlack);
    // The right edge, 565, is exclusive, so the outline's last column is 564.
    EXPECT_EQ(ScreenPixel(564, 200), clBlack);
    EXPECT_EQ(ScreenPixel(300, 65), clBlack);
    EXPECT_EQ(ScreenPixel(300, 200), kPage);
    EXPECT_EQ(ScreenPixel(100, 200), kBack);
    // The shadow right of and below the page, 2 mm (8 px) in from the corners.
    EXPECT_EQ(ScreenPixel(566, 300), clBlack);
    // The shadow starts 8 px below the page's top, at 65 + 8 = 73, so row 71 still shows the
    // background. Along the bottom it starts at 165 + 8 = 173 in the same way.
    EXPECT_EQ(ScreenPixel(566, 73), clBlack);
    EXPECT_EQ(ScreenPixel(566, 71), kBack);
    EXPECT_EQ(ScreenPixel(300, 466), clBlack);
    EXPECT_EQ(ScreenPixel(173, 466), clBlack);
    EXPECT_EQ(ScreenPixel(171, 466), kBack);
    EXPECT_EQ(ScreenPixel(569, 300), kBack);
}

// On a black background a black outline and shadow could not be seen, so both turn white.
TEST_F(SurfacePaint, BlackBackgroundGivesWhiteOutlineAndShadow)
{
    auto& v = Make();
    v.SetPageColor(kPage);
    v.SetBackGround(clBlack);
    EXPECT_EQ(ScreenPixel(165, 200), clWhite);
    EXPECT_EQ(ScreenPixel(566, 300), clWhite);
    EXPECT_EQ(ScreenPixel(300, 466), clWhite);
    EXPECT_EQ(ScreenPixel(100, 200), clBlack);
    EXPECT_EQ(v.GetBackColor(), clBlack);
}

TEST_F(SurfacePaint, WithoutBorderThePageShowsTheBackground)
{
    auto& v = Make();
    v.SetBackGround(kBack);
    v.SetPageColor(kPage);
    v.SetDrawPageBorder(false);
    // The page colour is filled in only together with the border. Without it even the middle of
    // the page shows the background.
    EXPECT_EQ(ScreenPixel(300, 200), kBack);
    EXPECT_EQ(ScreenPixel(165, 200), kBack);
    v.SetDrawShadow(false);
    EXPECT_EQ(ScreenPixel(566, 300), kBack);
}

TEST_F(SurfacePaint, BeforePaintSeesThePageButNoShadow)
{
    auto& v = Make();
    v.SetBackGround(kBack);
    TColor border = 0, shadow = 0;
    v.OnBeforePaint = [&](QObject*) {
        // The handler runs in the middle of a rebuild, so it reads the buffer being painted; the
        // screen does not have this picture yet.
        border = v.SurfaceBitmap().Pixel(165, 200);
        shadow = v.SurfaceBitmap().Pixel(566, 300);
    };
    v.RefreshSurface();
    EXPECT_EQ(border, clBlack);
    // The variable starts at 0, so it can equal the background only if the handler really ran.
    EXPECT_EQ(shadow, kBack);
}

TEST_F(SurfacePaint, LockedViewKeepsItsPicture)
{
    auto& v = Make();
    v.RefreshSurface();
    // A deep copy, so later painting on the screen cannot change the picture compared against.
    const QImage before = v.Screen()->Image().copy();
    v.Locked = true;
    v.SetBackGround(clBlack);
    v.SetZoomScale(200);
    v.RefreshSurface();
    Settle();
    EXPECT_TRUE(v.Screen()->Image() == before);
    v.Locked = false;
    v.RefreshSurface();
    // The background and zoom were set while the view was locked. The picture changes now because
    // such settings are kept and only their painting is held back.
    EXPECT_FALSE(v.Screen()->Image() == before);
}

TEST_F(SurfacePaint, ResizedSurfaceIsRebuiltAtItsNewSize)
{
    for (bool autoRefresh : {true, false}) {
        auto& v = Make(700, 500, autoRefresh);
        Settle();
        ASSERT_NE(v.Screen(), nullptr);
        EXPECT_EQ(v.Screen()->Width(), 700);
        v.resize(520, 410);
        // The resize event has to be delivered before settling, or the old size would be measured.
        QApplication::processEvents();
        Settle();
        EXPECT_EQ(v.SurfaceBitmap().Width(), 520) << autoRefresh;
        EXPECT_EQ(v.SurfaceBitmap().Height(), 410) << autoRefresh;
        EXPECT_EQ(v.Screen()->Width(), 520);
        // The page is centred again in the new width: 520 - 30 = 490 px remain beside the ruler,
        // which puts its left edge at 75.
        EXPECT_EQ(v.PageLeft, 30 + (490 - 400) / 2);
    }
}

TEST_F(SurfacePaint, PaintingOnlyCopiesTheScreen)
{
    auto& v = Make();
    Settle();
    const int rebuilds = v.Rebuilds;
    // Feedback drawn on the screen with XOR survives repaints of the widget.
    TCanvas& screen = v.GetSurfaceCanvas();
    screen.Pen().Mode = pmXor;
    screen.Pen().Color = clWhite;
    screen.MoveTo(300, 100);
    screen.LineTo(400, 100);
    // This asks for a repaint of the widget only. The rebuild counter must stay where it was,
    // since a rebuild would wipe the line just drawn.
    v.UpdateSurface();
    Settle();
    EXPECT_EQ(v.Rebuilds, rebuilds);
    EXPECT_EQ(ScreenPixel(350, 100), clBlack); // white XOR white
    // Grabbing paints the widget, so this checks what the user sees as well as the screen bitmap
    // behind it.
    const QImage shown = v.Surface()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(350, 100), QColor(Qt::black));
    // A rebuild wipes it and leaves the pen in copy mode.
    v.RefreshSurface();
    EXPECT_EQ(ScreenPixel(350, 100), clWhite);
    EXPECT_EQ(v.GetSurfaceCanvas().Pen().Mode, pmCopy);
}

TEST_F(SurfacePaint, RebuildStepsInOrder)
{
    // The hooks record their order and sample the buffer at that moment, which shows what has
    // already been painted when each one runs.
    struct View : CountingView {
        std::vector<std::string> steps;
        TColor cornerAtContent = 0;
        void DrawSurfaceContent() override
        {
            steps.push_back("content");
            cornerAtContent = SurfaceBitmap().Pixel(5, 5);
        }
        void DrawSurfaceMarks() override
        {
            steps.push_back("marks");
            SurfaceBitmap().Canvas().Pen().Color = clRed;
            SurfaceBitmap().Canvas().MoveTo(300, 200);
            SurfaceBitmap().Canvas().LineTo(310, 200);
        }
        void SurfacePainted() override { steps.push_back("painted"); }
    };
    View v;
    v.SetBevelOuter(TQVPanel::bvNone);
    v.resize(700, 500);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // Showing the window may already have run the hooks, so only the steps from here on are
    // counted.
    v.steps.clear();
    v.SetBackGround(kBack);
    v.RefreshSurface();
    // One set of steps for both calls: setting the background does not rebuild on the spot.
    EXPECT_EQ(v.steps, (std::vector<std::string>{"content", "marks", "painted"}));
    EXPECT_EQ(v.cornerAtContent, kBack);                 // no rulers yet
    // The clean copy is taken after the rulers and before the marks. It can therefore restore the
    // view without its marks.
    EXPECT_EQ(v.CleanBitmap().Pixel(5, 5), clSilver);    // the clean copy has them
    EXPECT_EQ(v.CleanBitmap().Pixel(303, 200), clWhite); // but not the marks (305 is a grid line)
    EXPECT_EQ(v.Screen()->Pixel(303, 200), clRed);
}

TEST_F(SurfacePaint, EngineIsBoundToThePictureWithThePlainMapping)
{
    auto& v = Make();
    v.RefreshSurface();
    EXPECT_EQ(v.Engine().Canvas, &v.SurfaceBitmap().Canvas());
    // The scale is 4 px per mm from the page's corner at (165, 65), so 100 mm reaches 165 + 400 =
    // 565 and a length of 2.5 gives 10.
    EXPECT_EQ(v.Engine().DevicePoint({0, 0, 0}), Point(165, 65));
    EXPECT_EQ(v.Engine().DevicePoint({100, 100, 0}), Point(565, 465));
    EXPECT_DOUBLE_EQ(v.Engine().ConvertedDim(2.5), 10);
    EXPECT_FALSE(v.Engine().Printing);
    v.UseViewSurfaceMapping();
    EXPECT_EQ(v.Engine().Canvas, &v.GetSurfaceCanvas());
    TBitmap other(10, 10, pf32bit);
    // Bound to a bitmap that is not the view's own, the engine reports that it is printing.
    v.BindEngine(other.Canvas(), 1, &other, TQVDrawBox::TMapping::Plain);
    EXPECT_TRUE(v.Engine().Printing);
    EXPECT_EQ(v.Engine().ViewBitmap, &other);
    // The engine is taken off the local bitmap before that bitmap is destroyed, because the view
    // outlives it.
    v.UsePlainBitmapMapping();
}

TEST_F(SurfacePaint, ClipsOfTheDrawingAreaAndTheSurface)
{
    auto& v = Make();
    v.SetZoomScale(300); // both bars shown
    TCanvas& canvas = v.SurfaceBitmap().Canvas();
    TRect box;
    v.ClipToDrawingArea(&canvas);
    ASSERT_NE(v.ClipRegion, 0u);
    EXPECT_EQ(v.Engine().ClipRegion, v.ClipRegion);
    canvas.GetClipBox(box);
    // The rulers take 30 px at the left and top, and the scroll bars 15 px at the right and
    // bottom: 700 - 15 = 685 and 500 - 15 = 485.
    EXPECT_EQ(box, Rect(30, 30, 685, 485));

    // No reset is needed between clips, as each call replaces the region of the one before.
    v.ClipToSurface(&canvas);
    // This point lies on the left ruler, which the drawing area leaves out but the surface
    // includes.
    EXPECT_TRUE(PtInRegion(v.ClipRegion, 10, 100));
    EXPECT_FALSE(PtInRegion(v.ClipRegion, 10, 10));   // corner box
    EXPECT_FALSE(PtInRegion(v.ClipRegion, 690, 100)); // vertical bar

    v.ClipToDetailWindow(&canvas);
    canvas.GetClipBox(box);
    EXPECT_EQ(box, Rect(v.DetailLeft, 20, v.DetailLeft + 100, 120));
    EXPECT_EQ(v.DetailLeft, 700 - 100 - 20);

    v.ResetClip(&canvas);
    EXPECT_EQ(v.ClipRegion, 0u);
    EXPECT_EQ(v.Engine().ClipRegion, 0u);
    canvas.GetClipBox(box);
    EXPECT_EQ(box, Rect(0, 0, 700, 500));

    v.SetRulerVisible(false);
    v.SetScrollBars(false);
    // Called without a canvas, the clip goes to the screen's canvas. With no rulers or bars it
    // covers the full view.
    v.ClipToDrawingArea();
    TRect screenBox;
    v.GetSurfaceCanvas().GetClipBox(screenBox);
    EXPECT_EQ(screenBox, Rect(0, 0, 700, 500));
    v.ResetClip();
}

TEST_F(SurfacePaint, ForeignWindowReceivesThePicture)
{
    auto& v = Make();
    v.SetPageColor(kPage);
    QWidget window;
    window.resize(600, 450);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The view knows a foreign window only by its registered handle, so the widget has to be
    // registered before it is attached.
    const THandle id = HandleRegistry::Add<QWidget>(&window);
    v.AttachWindow(id, 0);
    EXPECT_EQ(v.SurfaceWidth(), 600);
    v.RefreshSurface();
    const QImage shown = window.grab().toImage();
    // Asked for after attaching, because the page is placed by the window's size and not by the
    // view's own 700 px.
    const TRect page = v.GetPageRect();
    EXPECT_EQ(shown.pixelColor(page.Left + 10, page.Top + 10), QColor(250, 240, 200));
    EXPECT_EQ(shown.pixelColor(page.Left, page.Top + 10), QColor(Qt::black));

    // On a canvas of the owner's choosing instead.
    TBitmap target(600, 450, pf32bit);
    const THandle canvasId = HandleRegistry::Add<TCanvas>(&target.Canvas());
    v.AttachWindow(id, canvasId);
    v.RefreshSurface();
    EXPECT_EQ(target.Pixel(page.Left + 10, page.Top + 10), kPage);
    EXPECT_EQ(&v.GetSurfaceCanvas(), &target.Canvas());
    // The canvas going away is noticed: the view falls back to its own screen.
    HandleRegistry::Unregister(canvasId);
    // The view finds the canvas through its handle at each use, so removing the handle is enough
    // to make it fall back.
    EXPECT_NE(&v.GetSurfaceCanvas(), &target.Canvas());
    v.RefreshSurface();
    v.AttachWindow(id, 0);
    // Binds the engine to the window's picture, so that detaching has a binding to undo.
    v.UseViewSurfaceMapping();
    v.AttachWindow(0, 0); // the window's picture goes: the engine leaves it
    EXPECT_EQ(v.Engine().Canvas, &v.SurfaceBitmap().Canvas());
    // The handle is given up only after the view has let go of the window.
    HandleRegistry::Unregister(id);
    EXPECT_EQ(v.SurfaceWidth(), 700);
}

// With automatic refresh off and no explicit refresh, the paint event alone has to create the
// screen.
TEST_F(SurfacePaint, TheFirstPaintBuildsTheMissingPicture)
{
    auto& v = Make(300, 200, false);
    Settle();
    ASSERT_NE(v.Screen(), nullptr);
    EXPECT_EQ(v.Screen()->Width(), 300);
    const QImage shown = v.Surface()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(192, 192, 192)); // the corner box
}

} // namespace
} // namespace orvane::test
