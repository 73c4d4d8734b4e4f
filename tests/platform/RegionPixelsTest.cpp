// Regions take the pixels the canvas fills: a polygon region, the region of
// the same polygon as a path, and the canvas's fill of it agree pixel for
// pixel. Also the owning handle and regions built on first read.

#include "platform/QtRegion.h"
#include "platform/Region.h"
#include "tests/platform/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

constexpr int Side = 64;

struct TPolygonCase {
    std::string Name;
    std::vector<TPoint> Points;
};

std::vector<TPolygonCase> polygonCases()
{
    std::vector<TPolygonCase> cases = {
        {"slanted triangle", {{3, 2}, {60, 17}, {21, 58}}},
        {"thin sliver", {{1, 1}, {62, 9}, {62, 10}}},
        {"diagonal square", {{32, 2}, {62, 32}, {32, 62}, {2, 32}}},
        {"concave arrow", {{2, 30}, {40, 2}, {30, 25}, {62, 40}, {30, 35}, {40, 60}}},
        {"bow tie", {{4, 4}, {60, 60}, {60, 4}, {4, 60}}},
        {"star", {{32, 1}, {44, 60}, {2, 22}, {62, 22}, {20, 60}}},
        {"upright rectangle", {{5, 7}, {50, 7}, {50, 40}, {5, 40}}},
        {"reaching off the canvas", {{-30, 10}, {90, -5}, {70, 80}}},
    };
    std::mt19937 random(27);
    std::uniform_int_distribution<int> at(-4, Side + 4);
    for (int i = 0; i < 12; ++i) {
        TPolygonCase c{"random " + std::to_string(i), {}};
        const int n = 3 + i % 7;
        for (int k = 0; k < n; ++k)
            c.Points.push_back({at(random), at(random)});
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace

TEST(RegionPixels, PolygonRegionPathRegionAndFillAgree)
{
    for (const TPolygonCase& c : polygonCases()) {
        for (TPolyFillMode mode : {ALTERNATE, WINDING}) {
            SCOPED_TRACE(c.Name + (mode == WINDING ? " winding" : " alternate"));
            const int n = int(c.Points.size());
            TImageCanvas canvas(Side, Side);
            canvas->SetPolyFillMode(mode);
            canvas->Pen().Style = psClear;
            canvas->Brush().Color = clBlack;
            canvas->Polygon(c.Points.data(), n);
            TRgnOwner polygon(CreatePolygonRgn(c.Points.data(), n, mode));
            canvas->BeginPath();
            canvas->Polygon(c.Points.data(), n);
            canvas->EndPath();
            TRgnOwner path(canvas->PathToRegion());
            canvas->EndPaint();
            ASSERT_NE(path.Get(), 0u);

            int filled = 0, polygonDiffers = 0, pathDiffers = 0;
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x) {
                    const bool dark = canvas.Dark(x, y);
                    filled += dark;
                    polygonDiffers += PtInRegion(polygon, x, y) != dark;
                    pathDiffers += PtInRegion(path, x, y) != dark;
                }
            }
            EXPECT_GT(filled, 0);
            EXPECT_EQ(polygonDiffers, 0);
            EXPECT_EQ(pathDiffers, 0);
            EXPECT_TRUE(EqualRgn(polygon, path) || c.Name == "reaching off the canvas");
        }
    }
}

TEST(RegionPixels, FractionalPolygonsTakeThePixelsWhoseCentresAreInside)
{
    // Edges through pixel centres: a centre on an edge belongs to the pixel
    // right of it or below it, as the painter fills.
    const QPolygonF triangle{{0.5, 0.5}, {8.25, 0.5}, {0.5, 8.25}};
    const QRegion r = PolygonRegion(triangle);
    const struct {
        int X, Y;
        bool In;
    } cases[] = {
        {0, 0, false},                // centre on the top edge
        {1, 1, true},  {0, 3, false}, // centre on the left edge
        {6, 1, true},  {7, 1, false}, // the slanted edge crosses row 1 at 7.25
        {3, 4, true},  {4, 4, false}, // and row 4 at 4.25
        {1, 6, true},  {1, 7, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.contains(QPoint(c.X, c.Y)), c.In) << c.X << "," << c.Y;
    // Half-pixel squares: the centres on the right and bottom edges are in.
    const QRegion half =
        PolygonRegion(QPolygonF{{2.5, 2.5}, {12.5, 2.5}, {12.5, 12.5}, {2.5, 12.5}, {2.5, 3.5}});
    EXPECT_EQ(half.boundingRect(), QRect(3, 3, 10, 10));
}

TEST(RegionPixels, OwnerDeletesWhatItHoldsOnce)
{
    HRGN first = CreateRectRgn(0, 0, 10, 10);
    HRGN second = CreateRectRgn(0, 0, 5, 5);
    {
        TRgnOwner owner(first);
        EXPECT_TRUE(PtInRegion(owner, 7, 7));
        owner = second; // the first goes
        EXPECT_FALSE(PtInRegion(first, 1, 1));
        TRect box;
        EXPECT_EQ(GetRgnBox(first, box), RGN_ERROR);
        EXPECT_TRUE(PtInRegion(owner, 1, 1));

        TRgnOwner moved(std::move(owner));
        EXPECT_EQ(owner.Get(), 0u);
        EXPECT_EQ(moved.Get(), second);
    }
    EXPECT_FALSE(PtInRegion(second, 1, 1)) << "deleted with its owner";

    // Filled in through an HRGN& as the engine's calls do.
    TRgnOwner out;
    auto make = [](HRGN& region) { region = CreateRectRgn(0, 0, 3, 3); };
    make(out);
    EXPECT_TRUE(PtInRegion(out, 2, 2));
    const HRGN kept = out.Release();
    EXPECT_EQ(out.Get(), 0u);
    EXPECT_TRUE(DeleteRgn(kept)) << "released, not deleted";

    // The "no region" request is held, never deleted.
    TRgnOwner request(HRGN(1));
    request.Reset();
    EXPECT_EQ(request.Get(), 0u);
}

TEST(RegionPixels, PolygonRegionsAreBuiltWhenFirstRead)
{
    const TPoint triangle[] = {{0, 0}, {4000, 100}, {100, 4000}};
    TRgnOwner region(CreatePolygonRgn(triangle, 3, ALTERNATE));
    const TDevicePointF windowed[] = {{0, 0}, {400, 10}, {10, 400}};
    TRgnOwner cut(CreateWindowedPolygonRgn(windowed, 3, ALTERNATE, DeviceRegionWindow(100, 100)));
    ASSERT_NE(RegionFromHandle(region), nullptr);
    EXPECT_FALSE(RegionFromHandle(region)->Built());
    EXPECT_FALSE(RegionFromHandle(cut)->Built());
    EXPECT_TRUE(PtInRegion(region, 50, 50));
    EXPECT_TRUE(RegionFromHandle(region)->Built());
    TRect box;
    GetRgnBox(cut, box);
    EXPECT_TRUE(RegionFromHandle(cut)->Built());
    EXPECT_EQ(box.Left, 0);
    EXPECT_LE(box.Right, 102);
    EXPECT_LE(box.Bottom, 102);
}
