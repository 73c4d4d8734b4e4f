// The drawing document's painting, read back from the surface pixels:
// locked painting, grayed and hidden layers, figure decorations, the clean
// picture under the selection marks and painting only what is in view.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <QImage>

#include <cstdlib>

namespace orvane::test {
namespace {

using DocumentPaint = DocumentTest;

// Pixels of Area (surface coordinates) that are not white.
int inkIn(TQVDrawing& d, int left, int top, int right, int bottom)
{
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (d.Screen()->Pixel(x, y) != clWhite)
                ++ink;
    return ink;
}

TEST_F(DocumentPaint, LinesArePaintedInTheirColour)
{
    auto& d = Make();
    AddLine(10, 20, 60, 20, 0, clRed);
    d.Refresh();
    EXPECT_EQ(ScreenPixel(Device(30, 20)), clRed);
    EXPECT_EQ(ScreenPixel(Device(30, 25)), clWhite);
}

TEST_F(DocumentPaint, LockedPaintsNothing)
{
    auto& d = Make();
    d.Refresh();
    const QImage before = d.Screen()->Image().copy();
    d.Locked = true;
    AddLine(10, 20, 60, 20);
    d.RefreshSurface();
    EXPECT_EQ(d.Screen()->Image(), before);
    d.Locked = false;
    d.RefreshSurface();
    EXPECT_EQ(ScreenPixel(Device(30, 20)), clBlack);
}

TEST_F(DocumentPaint, GrayedAndHiddenLayers)
{
    auto& d = Make();
    d.NewLayer("Grayed");
    d.NewLayer("Hidden");
    TLine* grayed = AddLine(10, 20, 60, 20, 1);
    TLine* hidden = AddLine(10, 40, 60, 40, 2);
    d.GrayLayer(1);
    d.HideLayer(2);
    d.SelectFigure(grayed);
    d.SelectFigure(hidden);
    EXPECT_EQ(ScreenPixel(Device(30, 20)), GrayedColor);
    EXPECT_EQ(ScreenPixel(Device(30, 40)), clWhite);
    // The grayed figure shows its handles (grayed), the hidden one none.
    const TPoint handle = Device(10, 20);
    EXPECT_EQ(ScreenPixel(Point(handle.X + 2, handle.Y + 2)), TColor(0x808080));
    EXPECT_EQ(inkIn(d, Device(60, 40).X - 4, Device(60, 40).Y - 4, Device(60, 40).X + 5, Device(60, 40).Y + 5),
              0);
    // A figure on a layer the drawing does not have is painted normally.
    TLayer stranger("Stranger");
    TLine* loose = AddLine(10, 60, 60, 60);
    loose->Layer = &stranger;
    d.Refresh();
    EXPECT_EQ(ScreenPixel(Device(30, 60)), clBlack);
    d.ClearFigures(0, false);
}

TEST_F(DocumentPaint, FigureGuidesOffHidesTheInfo)
{
    auto& d = Make();
    TLine* line = AddLine(20, 20, 60, 20);
    line->Info = "Info text";
    // The text sits 3 mm below the figure's extent, centred.
    const TPoint below = Device(40, 23);
    auto ink = [&] { return inkIn(d, below.X - 40, below.Y - 20, below.X + 40, below.Y + 20); };
    d.Refresh();
    const int lineAlone = ink();
    line->ShowInfo = true;
    d.Refresh();
    EXPECT_GT(ink(), lineAlone + 10);
    d.SetFigureGuides(false);
    EXPECT_EQ(ink(), lineAlone);
}

TEST_F(DocumentPaint, SelectionChangeKeepsEveryPixelButTheMarks)
{
    auto& d = Make();
    TLine* a = AddLine(10, 20, 60, 20);
    AddLine(10, 30, 60, 50, 0, clBlue);
    d.Refresh();
    const QImage clean = d.Screen()->Image().copy();
    int rebuilds = 0;
    d.OnSurfacePaint = [&](QObject*) { ++rebuilds; };
    d.SelectFigure(a);
    EXPECT_EQ(rebuilds, 0); // only the marks were repainted
    const QImage& marked = d.Screen()->Image();
    const TPoint h1 = Device(10, 20), h2 = Device(60, 20);
    int changed = 0;
    for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x) {
            if (clean.pixel(x, y) == marked.pixel(x, y))
                continue;
            ++changed;
            const bool nearHandle = (std::abs(x - h1.X) <= 4 && std::abs(y - h1.Y) <= 4)
                                    || (std::abs(x - h2.X) <= 4 && std::abs(y - h2.Y) <= 4);
            EXPECT_TRUE(nearHandle) << x << "," << y;
        }
    EXPECT_GT(changed, 0);
    // Deselecting gives the clean picture back exactly.
    d.DeSelectFigure(a);
    EXPECT_EQ(d.Screen()->Image(), clean);
    EXPECT_EQ(d.CleanBitmap().Image(), clean);
}

TEST_F(DocumentPaint, RangeCheckSkipsFiguresOutOfViewUntilScrolledIn)
{
    auto& d = Make();
    d.SetWorkWidth(1000);
    d.SetWorkHeight(1000);
    d.SetRangeCheck(true);
    TrackedLine* far = AddTracked(900, 500, 920, 500);
    TrackedLine* near = AddTracked(0, 0, 10, 10);
    d.CenterLocation(5, 5);
    const int farDraws = far->Draws, nearDraws = near->Draws;
    d.RefreshSurface();
    EXPECT_EQ(far->Draws, farDraws);
    EXPECT_EQ(near->Draws, nearDraws + 1);
    d.CenterLocation(910, 500);
    d.RefreshSurface();
    EXPECT_GT(far->Draws, farDraws);
    EXPECT_EQ(ScreenPixel(Device(910, 500)), clBlack);
    // Without the range check every figure is drawn.
    d.SetRangeCheck(false);
    const int before = near->Draws;
    d.RefreshSurface();
    EXPECT_EQ(near->Draws, before + 1);
}

TEST_F(DocumentPaint, GroupMembersTheViewCannotShowAreNotDrawn)
{
    // Range check off: the group is drawn, but of its members only those
    // that reach into the view (or its margin), however far the rest of
    // them lies outside.
    auto& d = Make();
    d.SetWorkWidth(5000);
    d.SetWorkHeight(5000);
    d.CenterLocation(50, 50);
    auto group = TFigureGrp::Create(d.LayerAt(0), &d);
    auto member = [&](double x1, double y1, double x2, double y2) {
        auto line = TFigure::New<TrackedLine>(d.LayerAt(0), true, &d);
        for (int i = 1; i <= 2; ++i) {
            const TDoublePoint p = i == 1 ? DoublePoint(x1, y1) : DoublePoint(x2, y2);
            line->SetBasePoint(i, p);
            line->SetPointAt(i, p);
        }
        line->PenWidth = 1;
        line->PenColor = clBlack;
        TrackedLine* raw = line.get();
        group->AddFigure(std::move(line));
        return raw;
    };
    TrackedLine* near = member(40, 40, 60, 40);
    TrackedLine* far = member(4000, 4000, 4020, 4000);
    TrackedLine* crossing = member(4900, 60, 30, 60);
    group->RecalcFrame();
    d.AppendFigure(std::move(group));
    d.RefreshSurface();
    EXPECT_GT(near->Draws, 0);
    EXPECT_GT(crossing->Draws, 0);
    EXPECT_EQ(far->Draws, 0);
    EXPECT_EQ(ScreenPixel(Device(50, 40)), clBlack);
    EXPECT_EQ(ScreenPixel(Device(45, 60)), clBlack);
    // Scrolled to it, the far member is drawn.
    d.CenterLocation(4010, 4000);
    d.RefreshSurface();
    EXPECT_GT(far->Draws, 0);
    EXPECT_EQ(ScreenPixel(Device(4010, 4000)), clBlack);
    // A picture made outside the view (an export, a print) has every member.
    EXPECT_FALSE(d.Engine().VisibleArea.has_value());
}

TEST_F(DocumentPaint, SurfacePaintEventAndBitmapHandle)
{
    auto& d = Make();
    int painted = 0;
    d.OnSurfacePaint = [&](QObject*) { ++painted; };
    d.Refresh();
    EXPECT_EQ(painted, 1);
    d.SetAutoRefresh(false);
    d.Refresh();
    EXPECT_EQ(painted, 1);
    d.ManualRefresh();
    EXPECT_EQ(painted, 2);
    const THandle handle = d.GetSurfaceBitmapHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(HandleRegistry::Find<TBitmap>(handle), &d.SurfaceBitmap());
    EXPECT_EQ(d.GetSurfaceBitmapHandle(), handle);
}

TEST_F(DocumentPaint, SelectedFiguresAndFaces)
{
    auto& d = Make();
    TrackedLine* a = AddTracked(10, 10, 20, 20);
    TrackedLine* b = AddTracked(10, 30, 20, 40);
    d.SelectFigure(b);
    d.UseViewBitmapMapping();
    const int drawsA = a->Draws, drawsB = b->Draws;
    d.DrawSelectedFigures();
    EXPECT_EQ(a->Draws, drawsA);
    EXPECT_EQ(b->Draws, drawsB + 1);
    int perFigure = 0, total = 0;
    d.OnCollectFigureFaces = [&](QObject*, TFigure*, TFigureList&) { ++perFigure; };
    d.OnCollectFaces = [&](QObject*, TFigureList&) { ++total; };
    d.CollectFaces();
    EXPECT_EQ(perFigure, 2);
    EXPECT_EQ(total, 1);
}

// A drawing as a person sees it: figures on the base layer, one on a grayed
// layer, two selected. With ORVANE_GRAB_DIR set the picture is saved there
// as document.png.
TEST_F(DocumentPaint, APictureOfADrawing)
{
    auto& d = Make(900, 700);
    d.SetPageLayout(plA4);
    d.NewLayer("Grayed");
    TLine* line = AddLine(20, 30, 120, 60, 0, clRed, 2);
    auto box = TRectangle::Create(1, 40, 80, 140, 140, 0, clBlue, 0, RGB(255, 240, 180), d.LayerAt(0), true, &d);
    TRectangle* rectangle = box.get();
    d.AppendFigure(std::move(box));
    d.AppendFigure(TCircle::Create(3, 150, 60, 25, 0, RGB(0, 128, 0), 1, clWhite, d.LayerAt(1), true, &d));
    d.AppendFigure(TText::Create("Orvane", 30, 170, 12, 0, "DejaVu Sans", 1, clBlack, d.LayerAt(0), true, &d));
    d.GrayLayer(1);
    d.SelectFigure(line);
    d.SelectFigure(rectangle);
    d.CenterLocation(100, 100);
    d.Refresh();
    EXPECT_EQ(ScreenPixel(Device(70, 45)), clRed);
    EXPECT_EQ(ScreenPixel(Device(150, 35)), GrayedColor);
    if (const char* dir = std::getenv("ORVANE_GRAB_DIR"))
        d.Screen()->Image().save(QString::fromUtf8(dir) + "/document.png");
}

} // namespace
} // namespace orvane::test
