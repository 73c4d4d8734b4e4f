// The drawing document's painting, read back from the surface pixels:
// locked painting, grayed and hidden layers, figure decorations, the clean
// picture under the selection marks and painting only what is in view.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "drawing/QVDrawingExport.h"
#include "drawing/SmallPicture.h"
#include "platform/Region.h"
#include "render/DrawEngine.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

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
    line->SetInfo("Info text");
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
    auto group = TFigureGrp::Create(d.LayerAt(0), &d.Model());
    auto member = [&](double x1, double y1, double x2, double y2) {
        auto line = TFigure::New<TrackedLine>(d.LayerAt(0), true, &d.Model());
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
    d.Model().AppendFigure(std::move(group));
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

// A crowd of figures of every kind and style, most of a pixel or two on the
// page seen whole: pens up to and past the widest stamped, dotted thin
// outlines over solid fills (their gaps take the fill's colour), filled and
// clear, the layer's colours, a grayed and a hidden layer, arrow heads,
// turned boxes, texts below and above the smallest drawn height, large
// figures among them and figures across the surface's edges. With
// ColourEach, every figure has colours of its own (now and then the same
// for pen and brush, or the layer's).
void addCrowd(TQVDrawing& d, unsigned seed, int count, bool wideDashes, bool colourEach = false)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> px(-20, 230), py(-20, 317), size(0.05, 3);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    const TColor colours[] = {clBlack, clRed, clBlue, 0x00FE01FD, 0x0002FD03, LayerDefaultColor, clYellow};
    auto add = [&](std::unique_ptr<TFigure> figure) { d.Model().AppendFigure(std::move(figure)); };
    for (int i = 0; i < count; ++i) {
        const double x = px(rng), y = py(rng);
        const double s = i % 97 == 0 ? size(rng) * 15 : size(rng);
        const int r = pick(rng);
        TColor pen = colours[r % 7], brush = colours[(r / 7) % 7];
        if (colourEach && r % 13 != 0) {
            pen = TColor(rng() & 0xFFFFFF);
            brush = r % 11 == 0 ? pen : TColor(rng() & 0xFFFFFF);
        }
        const int width = (r / 49) % 6 == 0 ? 2 + (r / 294) % 4 : 1;
        const int fill = (r / 980) % 3 == 0 ? 1 : 0;
        TLayer* layer = d.LayerAt((r / 2940) % 40 == 0 ? 1 + (r / 2940) % 2 : 0);
        switch (i % 8) {
        case 0:
            add(TLine::CreateTwoPoint(width, x, y, x + s, y + s / 2, 0, pen,
                                      (r / 7000) % 9 == 0 ? rsRightSolid : 0, layer, true, &d.Model()));
            break;
        case 1:
        case 2: {
            const TDoublePointArr points = {DoublePoint(x, y), DoublePoint(x + s, y), DoublePoint(x + s, y + s),
                                            DoublePoint(x + s / 2, y + s * 1.5)};
            add(TPolyline::Create(points, width, 0, pen, fill, brush, 0, i % 8 == 2, layer, true,
                                  &d.Model()));
            break;
        }
        case 3:
            add(TRectangle::Create(DoublePoint(x, y), DoublePoint(x + s, y + s * 0.7), {width, 0, pen},
                                   {fill, brush}, {layer, true, &d.Model()}));
            break;
        case 4: add(TCircle::Create(width, x, y, s / 2, 0, pen, fill, brush, layer, true, &d.Model())); break;
        case 5: {
            const bool dotted = r % 5 == 0 && (wideDashes || width == 1);
            auto box = TRectangle::Create(DoublePoint(x, y), DoublePoint(x + s, y + s * 0.7),
                                          {width, dotted ? 2 : 0, pen}, {bsSolid, brush}, {layer, true, &d.Model()});
            box->Rotate(DoublePoint(x, y), 0.4);
            add(std::move(box));
            break;
        }
        case 6:
            // A thin dotted line right after a filled shape.
            add(TLine::CreateTwoPoint(1, x, y, x + s * 3, y + s, 2, pen, 0, layer, true, &d.Model()));
            break;
        default:
            add(TText::Create("T" + std::to_string(i), DoublePoint(x, y),
                              {i % 11 == 0 ? 9 : 1.5, 0, "DejaVu Sans", 0, pen}, {layer, true, &d.Model()}));
            break;
        }
    }
}

// A view on an A4 page holding a crowd, with its grayed and hidden layers,
// repainted only when asked.
template <typename View>
View& crowdView(View& d, unsigned seed, int count, bool wideDashes, bool colourEach = false)
{
    d.SetPageLayout(plA4);
    d.NewLayer("grayed");
    d.NewLayer("hidden");
    d.LayerAt(1)->Mode = lmGrayed;
    d.LayerAt(2)->Mode = lmHidden;
    d.SetAutoRefresh(false);
    addCrowd(d, seed, count, wideDashes, colourEach);
    return d;
}

// What a repaint leaves: the screen, every figure's points and its hit
// region (as a picture of the pixels it holds about the figure).
struct TPainted {
    QImage Screen;
    std::vector<TDoublePoint> Points;
    std::vector<std::vector<uint8_t>> Regions;
};

TPainted paintedState(TQVDrawing& d)
{
    TPainted out;
    out.Screen = d.Screen()->Image().copy();
    for (int i = 0; i < d.FigureCount(); ++i) {
        TFigure* f = d.FigureAt(i);
        for (int k = 1; k <= f->PointCount; ++k)
            out.Points.push_back(f->GetPointAt(k));
        std::vector<uint8_t> region;
        // The region as a click would find it (made now where the repaint
        // left it to be made on request).
        if (f->HitRegion() != 0) {
            TRect box;
            GetRgnBox(f->RgnHandle, box);
            region = {1, uint8_t(box.Left), uint8_t(box.Top), uint8_t(box.Right), uint8_t(box.Bottom)};
            for (int y = box.Top - 1; y <= box.Bottom; ++y)
                for (int x = box.Left - 1; x <= box.Right; ++x)
                    region.push_back(PtInRegion(f->RgnHandle, x, y) ? 1 : 0);
        }
        out.Regions.push_back(std::move(region));
    }
    return out;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The view's repaint stamps the figures of a pixel or so: the screen, the
// texts' settled boxes and every hit region are those drawing every figure
// gives, on the first repaint (no regions yet, texts not settled) and the
// next (regions kept), with figures selected, with a wide dashed pen among
// them (then nothing is stamped), zoomed in, and with colours of its own for
// every figure.
TEST_F(DocumentPaint, StampedRepaintIsTheOneDrawingEveryFigureGives)
{
    struct TCrowd {
        bool WideDashes, ColourEach;
    };
    for (const TCrowd crowd : {TCrowd{false, false}, TCrowd{true, false}, TCrowd{false, true}}) {
        const bool wideDashes = crowd.WideDashes;
        for (const bool zoomed : {false, true}) {
            SCOPED_TRACE(std::string(wideDashes ? "wide dashes" : "thin dashes") + (zoomed ? ", zoomed" : "")
                         + (crowd.ColourEach ? ", a colour each" : ""));
            std::vector<TPainted> states[2];
            for (const bool stamp : {false, true}) {
                auto& d = crowdView(Make(700, 500), 4851, 5000, wideDashes, crowd.ColourEach);
                for (int i = 0; i < d.FigureCount(); i += 37)
                    d.SelectFigure(d.FigureAt(i));
                d.ZoomFitToWindow();
                if (zoomed)
                    d.CenterLocation(100, 100);
                d.StampFigures = stamp;
                d.SetAutoRefresh(true);
                d.Refresh();
                states[stamp].push_back(paintedState(d));
                d.Refresh();
                states[stamp].push_back(paintedState(d));
            }
            for (size_t k = 0; k < 2; ++k) {
                SCOPED_TRACE(k == 0 ? "first repaint" : "second repaint");
                const TPainted& a = states[0][k];
                const TPainted& b = states[1][k];
                EXPECT_EQ(differingPixels(a.Screen, b.Screen), 0);
                EXPECT_TRUE(a.Points == b.Points);
                ASSERT_EQ(a.Regions.size(), b.Regions.size());
                int regionsDiffering = 0, regions = 0;
                for (size_t i = 0; i < a.Regions.size(); ++i) {
                    regionsDiffering += a.Regions[i] != b.Regions[i];
                    regions += !a.Regions[i].empty();
                }
                EXPECT_EQ(regionsDiffering, 0);
                EXPECT_GT(regions, 1000);
            }
        }
    }
}

// Where the view's repaint left hit regions to be made on request, clicks
// find what they find after drawing every figure: the figure a click picks
// and each nearby figure's own hit test agree at points scattered round the
// figures, after one repaint and after a second one made before any region
// was asked for, seen whole and zoomed in. The regions then made are the
// ones drawing gives.
TEST_F(DocumentPaint, RegionsMadeOnRequestAnswerClicksAsDrawnOnes)
{
    for (const bool zoomed : {false, true}) {
        for (const int repaints : {1, 2}) {
            SCOPED_TRACE(std::string(zoomed ? "zoomed" : "whole") + ", repaints " + std::to_string(repaints));
            std::vector<int> picked[2];
            std::vector<uint8_t> hits[2];
            std::vector<TPainted> painted[2];
            int onRequest = 0;
            for (const bool stamp : {false, true}) {
                auto& d = crowdView(Make(700, 500), 913, 3000, false);
                d.ZoomFitToWindow();
                if (zoomed)
                    d.CenterLocation(100, 100);
                d.StampFigures = stamp;
                d.SetAutoRefresh(true);
                for (int r = 0; r < repaints; ++r)
                    d.Refresh();
                for (int i = 0; i < d.FigureCount(); ++i)
                    onRequest += d.FigureAt(i)->RegionOnRequest != rdNone;
                std::mt19937 rng(77);
                std::uniform_int_distribution<int> which(0, d.FigureCount() - 1);
                std::uniform_real_distribution<double> offset(-1.5, 1.5);
                for (int k = 0; k < 600; ++k) {
                    const TDoublePoint at = d.FigureAt(which(rng))->GetPointAt(1);
                    const double x = at.X + offset(rng), y = at.Y + offset(rng);
                    TFigure* found = d.FigureAtPoint(0, x, y);
                    picked[stamp].push_back(found ? d.Model().IndexOfFigure(found) : -1);
                    for (int i = 0; i < d.FigureCount(); ++i) {
                        TFigure* f = d.FigureAt(i);
                        const TDoublePoint p = f->GetPointAt(1);
                        if (std::abs(p.X - x) < 3 && std::abs(p.Y - y) < 3)
                            hits[stamp].push_back(uint8_t(i % 251) ^ uint8_t(f->HitTest(x, y) ? 0x80 : 0));
                    }
                }
                painted[stamp].push_back(paintedState(d));
            }
            EXPECT_GT(onRequest, 300);
            EXPECT_TRUE(picked[0] == picked[1]);
            EXPECT_GT(std::count_if(picked[0].begin(), picked[0].end(), [](int i) { return i >= 0; }), 100);
            EXPECT_TRUE(hits[0] == hits[1]);
            EXPECT_TRUE(painted[0][0].Regions == painted[1][0].Regions);
        }
    }
}

// A change of the selection repaints only the marks. After every step of a
// run of clicks, shift-clicks, bands and deselections the surface is the one
// the plain way gives (the clean picture, the handles, then every figure
// asked for its marks), and at the end the one a full repaint gives: over
// circles' centres and glued line ends (marks only), with a grayed layer,
// and with a figure whose label is drawn among the marks.
TEST_F(DocumentPaint, SelectionRepaintIsThePlainOneAfterEachClick)
{
    for (const bool label : {false, true}) {
        SCOPED_TRACE(label ? "a label among the marks" : "marks only");
        auto& d = crowdView(Make(700, 500), 9127, 1500, false);
        // Lines glued at their ends (a blue cross each) between circles.
        for (int i = 0; i + 12 < d.FigureCount(); i += 24) {
            auto* line = dynamic_cast<TLine*>(d.FigureAt(i));
            ASSERT_NE(line, nullptr);
            line->SetJoin1(d.FigureAt(i + 4));
            if (i % 48 == 0)
                line->SetJoin2(d.FigureAt(i + 12));
        }
        if (label) {
            d.FigureAt(3)->SetInfo("label");
            d.FigureAt(3)->ShowInfo = true;
        }
        d.ZoomFitToWindow();
        d.SetAutoRefresh(true);
        d.Refresh();

        auto plain = [&] {
            d.SurfaceBitmap() = d.CleanBitmap();
            d.RefreshSelection();
            d.DrawFigureGuides();
            return d.SurfaceBitmap().Image().copy();
        };
        auto figure = [&](int i) { return d.FigureAt(i % d.FigureCount()); };
        struct TStep {
            const char* Name;
            std::function<void()> Run;
        };
        const std::vector<TStep> steps = {
            {"click", [&] { d.SelectFoundAtPoint(0, figure(4), false); }},
            {"click another", [&] { d.SelectFoundAtPoint(0, figure(100), false); }},
            {"shift-click", [&] { d.SelectFoundAtPoint(0, figure(3), true); }},
            {"shift-click a line", [&] { d.SelectFoundAtPoint(0, figure(48), true); }},
            {"shift-click a selected one", [&] { d.SelectFoundAtPoint(0, figure(100), true); }},
            {"click on nothing", [&] { d.SelectFoundAtPoint(0, nullptr, false); }},
            {"band", [&] { d.SelectWithInArea(0, DoubleRect(20, 20, 120, 160), false); }},
            {"shift-click in the band", [&] { d.SelectFoundAtPoint(0, figure(12), true); }},
            {"click a grayed one",
             [&] {
                 for (int i = 0; i < d.FigureCount(); ++i)
                     if (d.FigureAt(i)->Layer == d.LayerAt(1)) {
                         d.SelectFoundAtPoint(0, d.FigureAt(i), false);
                         break;
                     }
             }},
            {"select all", [&] { d.SelectAll(0); }},
            {"click after all", [&] { d.SelectFoundAtPoint(0, figure(4), false); }},
            {"deselect", [&] { d.DeselectAll(0); d.ReDrawSelection(); }},
        };
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.Name);
            step.Run();
            const QImage shown = d.Screen()->Image().copy();
            EXPECT_EQ(differingPixels(shown, plain()), 0);
        }
        d.SelectFoundAtPoint(0, figure(4), false);
        d.SelectFoundAtPoint(0, figure(48), true);
        const QImage shown = d.Screen()->Image().copy();
        d.Refresh();
        EXPECT_EQ(differingPixels(shown, d.Screen()->Image()), 0);
    }
}

// The stamping itself on the view's picture: most of a crowd seen whole is
// stamped or left out; within a rectangular clip stamps keep inside it and
// the picture is the one drawing every figure gives; a clip of more than a
// rectangle has every figure drawn.
TEST_F(DocumentPaint, StampingOnAViewPictureKeepsToItsClip)
{
    auto& d = Make(700, 500);
    d.SetPageLayout(plA4);
    d.NewLayer("grayed");
    d.NewLayer("hidden");
    addCrowd(d, 77, 4000, false);
    d.ZoomFitToWindow();
    d.Refresh();
    TQVDrawEngine& engine = d.Engine();
    struct Case {
        const char* name;
        int clip; // 0 none, 1 a rectangle, 2 two rectangles
        bool stamps;
    };
    for (const Case& c : {Case{"no clip", 0, true}, Case{"a rectangle", 1, true}, Case{"two rectangles", 2, false}}) {
        SCOPED_TRACE(c.name);
        TBitmap pictures[2] = {TBitmap(700, 500), TBitmap(700, 500)};
        int64_t stamped = 0, leftOut = 0;
        for (int k = 0; k < 2; ++k) {
            TBitmap& picture = pictures[k];
            picture.Fill(clWhite);
            TCanvas& canvas = picture.Canvas();
            if (c.clip >= 1) {
                TRgnOwner clip(CreateRectRgn(100, 80, 420, 330));
                if (c.clip == 2) {
                    TRgnOwner second(CreateRectRgn(500, 300, 650, 480));
                    CombineRgn(clip.Get(), clip.Get(), second.Get(), RGN_OR);
                }
                canvas.SelectClipRgn(clip.Get());
            }
            d.InvalidateFigureRegions();
            TEngineBindingKeeper keep(engine);
            engine.SetCanvas(canvas);
            if (k == 0) {
                for (int i = 0; i < d.FigureCount(); ++i)
                    d.FigureAt(i)->Draw(engine, false);
            } else {
                TSmallPicturePainter painter(engine, picture, TSmallPicturePainter::TTarget::View);
                for (int i = 0; i < d.FigureCount(); ++i)
                    painter.Paint(*d.FigureAt(i), false);
                painter.Finish();
                stamped = painter.Stamped();
                leftOut = painter.LeftOut();
            }
            canvas.SelectClipRgn(0);
        }
        EXPECT_EQ(differingPixels(pictures[0].Image(), pictures[1].Image()), 0);
        if (c.stamps)
            EXPECT_GT(stamped, c.clip ? 300 : 1000);
        else
            EXPECT_EQ(stamped, 0);
        EXPECT_GT(leftOut, 300); // texts below the smallest height, clipped or not
    }
    d.InvalidateFigureRegions();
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
    auto box = TRectangle::Create(DoublePoint(40, 80), DoublePoint(140, 140), {1, 0, clBlue},
                                  {0, RGB(255, 240, 180)}, {d.LayerAt(0), true, &d.Model()});
    TRectangle* rectangle = box.get();
    d.Model().AppendFigure(std::move(box));
    d.Model().AppendFigure(TCircle::Create(3, 150, 60, 25, 0, RGB(0, 128, 0), 1, clWhite, d.LayerAt(1), true, &d.Model()));
    d.Model().AppendFigure(TText::Create("Orvane", DoublePoint(30, 170), {12, 0, "DejaVu Sans", 1, clBlack},
                                 {d.LayerAt(0), true, &d.Model()}));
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
