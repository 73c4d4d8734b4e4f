// Plots drawn by hp2xx and by us, each fitted to its ink: most of either
// side's ink lies within 2 pixels of the other's. Skipped when hp2xx is not
// installed or cannot write PNG here (under CI that fails).

#include "platform/Bitmap.h"
#include "plugins/cadimport/HpglImage.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

struct TInk {
    int Width = 0;
    int Height = 0;
    std::vector<bool> Dark;
    int Left = 0, Top = 0, Right = -1, Bottom = -1;

    TInk(int w, int h, const std::function<bool(int, int)>& dark) : Width(w), Height(h), Dark(size_t(w) * h)
    {
        Left = w;
        Top = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dark(x, y)) {
                    Dark[size_t(y) * w + x] = true;
                    Left = std::min(Left, x);
                    Right = std::max(Right, x);
                    Top = std::min(Top, y);
                    Bottom = std::max(Bottom, y);
                }
    }
    bool Empty() const { return Right < Left; }
    bool Near(int x, int y, int radius) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < Width && py < Height && Dark[size_t(py) * Width + px])
                    return true;
            }
        return false;
    }
};

// The share of A's ink that lies within Radius pixels of B's, each fitted
// to the box of its own ink.
double ShareNear(const TInk& a, const TInk& b, int radius)
{
    int total = 0, near = 0;
    const double sx = double(b.Right - b.Left) / std::max(1, a.Right - a.Left);
    const double sy = double(b.Bottom - b.Top) / std::max(1, a.Bottom - a.Top);
    for (int y = a.Top; y <= a.Bottom; ++y)
        for (int x = a.Left; x <= a.Right; ++x) {
            if (!a.Dark[size_t(y) * a.Width + x])
                continue;
            ++total;
            const int bx = b.Left + int(std::lround((x - a.Left) * sx));
            const int by = b.Top + int(std::lround((y - a.Top) * sy));
            near += b.Near(bx, by, radius);
        }
    return total ? double(near) / total : 0;
}

// The plot drawn by hp2xx and by us into a picture of hp2xx's size. Empty
// with the reason in Skip when hp2xx cannot draw it here.
struct TBothDrawn {
    std::string Skip;
    std::unique_ptr<TInk> Theirs, Ours;
};

TBothDrawn DrawBoth(const std::string& plot)
{
    TBothDrawn both;
    QTemporaryDir dir;
    const QString plt = dir.filePath("peer.plt");
    std::ofstream(plt.toStdString(), std::ios::binary) << plot;
    const QString png = dir.filePath("peer.png");
    const test::TPeerRun run = test::RunPeerJobs({{{"hp2xx"}, {"-q", "-m", "png", "-d", "75", "-f", png, plt}, png}});
    if (!run.Done) {
        both.Skip = run.Reason;
        return both;
    }
    const QImage theirs(png);
    if (theirs.isNull()) {
        both.Skip = "hp2xx wrote no picture Qt reads";
        return both;
    }
    both.Theirs = std::make_unique<TInk>(theirs.width(), theirs.height(),
                                         [&](int x, int y) { return qGray(theirs.pixel(x, y)) < 128; });

    THPGLImage picture;
    picture.UseLineWeights = false;
    picture.SetWithoutMargins(true);
    picture.LoadFromFile(plt.toStdString());
    // A margin round the rectangle keeps the lines on its far edges.
    TBitmap bitmap(theirs.width() + 8, theirs.height() + 8);
    bitmap.Fill(clWhite);
    picture.Draw(bitmap.Canvas(), Rect(4, 4, theirs.width() + 4, theirs.height() + 4));
    both.Ours = std::make_unique<TInk>(bitmap.Width(), bitmap.Height(), [&](int x, int y) {
        const TColor c = bitmap.Pixel(x, y);
        return qGray(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)) < 128;
    });
    if (const char* keep = std::getenv("ORVANE_KEEP_PEER_IMAGES")) {
        theirs.save(QString(keep) + "/hp2xx.png");
        bitmap.Image().save(QString(keep) + "/ours.png");
    }
    return both;
}

// Labels lower the share: hp2xx strokes its own font, we draw a TrueType
// face.
void ExpectTheSameInk(const TBothDrawn& both, double share = 0.95)
{
    ASSERT_FALSE(both.Theirs->Empty());
    ASSERT_FALSE(both.Ours->Empty());
    EXPECT_GE(ShareNear(*both.Ours, *both.Theirs, 2), share);
    EXPECT_GE(ShareNear(*both.Theirs, *both.Ours, 2), share);
}

TEST(HpglPeer, Hp2xxAndWeDrawTheSameInk)
{
    const TBothDrawn both =
        DrawBoth("IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU1000,1000;CI500;"
                 "PU3000,500;PD;AA3000,1000,180;PU100,100;PD3900,1900;PU2000,200;PR;PD300,0,0,300,-300,0;"
                 "PA;PU500,1800;EA1500,1500;");
    if (!both.Skip.empty())
        ORVANE_SKIP_MISSING() << both.Skip;
    ExpectTheSameInk(both);
}

// Real plots put other bytes than commas and blanks between the numbers
// ("PD:" in the plots hp2xx ships, tabs and line ends), and draw cubic
// curves: the drawing after them is all there, the curve bends as it does
// in hp2xx's picture.
TEST(HpglPeer, SeparatorsAndCurvesDrawAsHp2xxDrawsThem)
{
    const TBothDrawn both = DrawBoth("IN;\r\nSP1;\r\nPA0,0;\r\nPD:\r\n4000,0:4000\t2000 0,2000;\r\nPD:0,0;\r\n"
                                     "PU500,500;\r\nBZ500,2500,3500,-500,3500,1500;\r\nSP0;");
    if (!both.Skip.empty())
        ORVANE_SKIP_MISSING() << both.Skip;
    ExpectTheSameInk(both);
}

// A polygon drawn one vertex per pen-down command, as plots often draw
// them, fills as hp2xx fills it.
TEST(HpglPeer, PolygonDrawnVertexByVertexFills)
{
    const TBothDrawn both = DrawBoth("IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU1000,500;PM0;PD3000,500;"
                                     "PD2000,1800;PD1000,500;PM2;FP;EP;SP0;");
    if (!both.Skip.empty())
        ORVANE_SKIP_MISSING() << both.Skip;
    ExpectTheSameInk(both);
}

// A plot turned by RO on a page of its own size (PS): the frame turns, and
// the label with it, upright along the turned X axis and as high as its
// relative size makes it. The label alone is drawn, in both pictures taller
// than wide, and the frame around it in the same proportions.
TEST(HpglPeer, TurnedPlotTurnsItsLabels)
{
    const std::string plot = "IN;PS11440,7700;RO90;IP0,0,7700,11440;SC-3850,3850,-5720,5720;SP1;"
                             "PU-3000,-5000;PD3000,-5000,3000,5000,-3000,5000,-3000,-5000;"
                             "PU-500,-4000;SR2,3;DI1,0;LBTURNED\x03;SP0;";
    const TBothDrawn both = DrawBoth(plot);
    if (!both.Skip.empty())
        ORVANE_SKIP_MISSING() << both.Skip;
    ExpectTheSameInk(both, 0.8);
    // Inside the frame: what is left when the frame's lines are cut away.
    const auto labelBox = [](const TInk& ink) {
        const int w = ink.Right - ink.Left, h = ink.Bottom - ink.Top;
        const int left = ink.Left + w / 10, right = ink.Right - w / 10;
        const int top = ink.Top + h / 10, bottom = ink.Bottom - h / 10;
        int l = right, r = left, t = bottom, b = top;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (ink.Dark[size_t(y) * ink.Width + x]) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
        return std::array<double, 2>{double(r - l + 1) / (w + 1), double(b - t + 1) / (h + 1)};
    };
    const auto theirs = labelBox(*both.Theirs);
    const auto ours = labelBox(*both.Ours);
    EXPECT_GT(theirs[1], theirs[0]);
    EXPECT_GT(ours[1], ours[0]) << "the label runs across the frame, not along the turned axis";
    EXPECT_NEAR(ours[1], theirs[1], 0.2);
    EXPECT_NEAR(ours[0], theirs[0], 0.1);
}

} // namespace
} // namespace orvane::cad
