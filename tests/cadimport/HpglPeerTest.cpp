// A plot drawn by hp2xx and by us, each fitted to its ink: most of either
// side's ink lies within 2 pixels of the other's. Skipped when hp2xx is not
// installed or cannot write PNG here.

#include "platform/Bitmap.h"
#include "plugins/cadimport/HpglImage.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>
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

TEST(HpglPeer, Hp2xxAndWeDrawTheSameInk)
{
    QTemporaryDir dir;
    const std::string plot = "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU1000,1000;CI500;"
                             "PU3000,500;PD;AA3000,1000,180;PU100,100;PD3900,1900;PU2000,200;PR;PD300,0,0,300,-300,0;"
                             "PA;PU500,1800;EA1500,1500;";
    const QString plt = dir.filePath("peer.plt");
    std::ofstream(plt.toStdString(), std::ios::binary) << plot;
    const QString png = dir.filePath("peer.png");
    const test::TPeerRun run = test::RunPeerJobs({{{"hp2xx"}, {"-q", "-m", "png", "-d", "75", "-f", png, plt}, png}});
    if (!run.Done)
        ORVANE_SKIP_MISSING() << run.Reason;
    const QImage theirs(png);
    ASSERT_FALSE(theirs.isNull());
    const TInk theirInk(theirs.width(), theirs.height(),
                        [&](int x, int y) { return qGray(theirs.pixel(x, y)) < 128; });

    THPGLImage picture;
    picture.UseLineWeights = false;
    picture.SetWithoutMargins(true);
    picture.LoadFromFile(plt.toStdString());
    // A margin round the rectangle keeps the lines on its far edges.
    TBitmap bitmap(theirs.width() + 8, theirs.height() + 8);
    bitmap.Fill(clWhite);
    picture.Draw(bitmap.Canvas(), Rect(4, 4, theirs.width() + 4, theirs.height() + 4));
    const TInk ourInk(bitmap.Width(), bitmap.Height(), [&](int x, int y) {
        const TColor c = bitmap.Pixel(x, y);
        return qGray(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255)) < 128;
    });
    if (const char* keep = std::getenv("ORVANE_KEEP_PEER_IMAGES")) {
        theirs.save(QString(keep) + "/hp2xx.png");
        bitmap.Image().save(QString(keep) + "/ours.png");
    }
    ASSERT_FALSE(theirInk.Empty());
    ASSERT_FALSE(ourInk.Empty());
    EXPECT_GE(ShareNear(ourInk, theirInk, 2), 0.95);
    EXPECT_GE(ShareNear(theirInk, ourInk, 2), 0.95);
}

} // namespace
} // namespace orvane::cad
