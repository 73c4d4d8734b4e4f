// The set-ups of the side-by-side benchmarks do the same work on both sides:
// the same bytes written and read, the same pixels drawn.

#include "tests/support/BenchScenes.h"
#include "drawing/QVDrawing.h"
#include "figures/FigureRecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvane;

namespace {

// The pixels not white among those sampled every Step pixels across and down.
int InkedSamples(const QImage& image, int step)
{
    // The comparison adds 0 or 1 for each sample, so the result counts samples and not pixels:
    // with step 3 an image 10 wide is read at x = 0, 3, 6 and 9, about one pixel in nine over the
    // whole image. The step has to be above zero or the loops never end.
    int inked = 0;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

} // namespace

TEST(BenchScenes, RecordSaveLoadAndRawSideMoveTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    scenes::TRecordScene scene(200, folder.path().toStdString());
    scene.SaveAndLoad();
    scene.RawWriteAndRead();
    const auto saved = scene.SavedBytes();
    // An empty file would equal an empty raw source, and the comparison below would then pass
    // without anything having been moved.
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), scene.RawSource().begin(), scene.RawSource().end()));
    EXPECT_EQ(scene.RawBytes(), scene.RawSource());
    ASSERT_EQ(scene.Loaded().size(), scene.Figures().size());
    // Takes figures 0, 37, 74, 111, 148 and 185 of the 200. Each pair is turned back into record
    // bytes, which compares all that a record stores without naming the fields.
    for (size_t i = 0; i < scene.Figures().size(); i += 37)
        EXPECT_EQ(FigureRecordBytes(*scene.Loaded()[i]), FigureRecordBytes(*scene.Figures()[i])) << i;
    // One call has to empty both the loaded figures and the saved bytes.
    scene.DropLoaded();
    EXPECT_TRUE(scene.Loaded().empty());
    EXPECT_TRUE(scene.SavedBytes().empty());
}

TEST(BenchScenes, CurveFirstDrawAfterAChangeAndRedrawGiveTheSamePixels)
{
    scenes::TCurveScene scene(2000);
    scene.Draw(true);
    // Held by value, because the second draw goes through the same scene and its image is compared
    // with this one.
    const QImage first = scene.Image();
    ASSERT_NE(scene.Figure().RgnHandle.Get(), 0u);
    scene.Draw(false);
    EXPECT_EQ(scenes::PixelsDiffer(first, scene.Image()), 0);
    // An image of another size counts as differing in every pixel of the first. The zero above
    // therefore cannot come from two images whose sizes merely failed to match.
    EXPECT_EQ(scenes::PixelsDiffer(first, QImage(10, 10, QImage::Format_RGB32)),
              int64_t(first.width()) * first.height());
    // The region the draw made covers the filled inside, and nothing far off
    // (a few probes: each looks through every band of the region).
    int inside = 0;
    // Each hit adds 1. Probes stand 40 pixels apart from row 700 down, and more than ten of them
    // have to land inside.
    for (int y = 700; y < first.height(); y += 40)
        for (int x = 20; x < first.width(); x += 40)
            inside += scene.HitRegion(x, y);
    EXPECT_GT(inside, 10);
    EXPECT_FALSE(scene.HitRegion(-3000, -3000));
}

TEST(BenchScenes, LabelsThroughTheEngineAndStraightGiveTheSamePixels)
{
    scenes::TTextScene scene(300);
    scene.DrawEngine();
    scene.DrawRaw();
    const QImage& drawn = scene.EngineImage();
    // Two blank images would also be equal, so enough ink is asked for before the comparison means
    // anything.
    EXPECT_GT(InkedSamples(drawn, 3), 1000);
    EXPECT_EQ(scenes::PixelsDiffer(drawn, scene.RawImage()), 0);
}

TEST(BenchScenes, EllipseFrameWithAndWithoutHitRegionsGivesTheSamePixels)
{
    scenes::TEllipseFrameScene scene(400);
    scene.DrawWithRegions();
    const QImage with = scene.Image();
    ASSERT_EQ(scene.Regions().size(), 400u);
    int hits = 0;
    for (const TRgnOwner& region : scene.Regions()) {
        ASSERT_NE(region.Get(), 0u);
        TRect box;
        // GetRgnBox fills the box and returns the kind of region, with NULLREGION for an empty
        // one. A handle that is not zero can still stand for an empty region, hence the second
        // check.
        hits += GetRgnBox(region, box) != NULLREGION;
    }
    EXPECT_EQ(hits, 400);
    // Has to come after the region checks, since this draw leaves the scene's list of regions
    // empty.
    scene.DrawWithoutRegions();
    EXPECT_TRUE(scene.Regions().empty());
    EXPECT_EQ(scenes::PixelsDiffer(with, scene.Image()), 0);
}

TEST(BenchScenes, DrawingSaveLoadAndRawSideMoveTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    scenes::TDrawingFileScene scene(300, folder.path().toStdString());
    // The second round starts with a figure loaded already and a file at the same path, so it
    // shows that dropping and saving again leave nothing over from the first.
    for (int round = 0; round < 2; ++round) {
        scene.DropLoaded();
        EXPECT_EQ(scene.Loaded().FigureCount(), 0);
        scene.SaveAndLoad();
        scene.RawWriteAndRead();
        QFile saved(QString::fromStdString(scene.Path()));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // QByteArray holds char, which is signed on many platforms: a byte 0xB4 would be read as
        // -76 and never equal the 180 of the raw side. The cast brings both to the same type.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), scene.RawSource().begin(), scene.RawSource().end(),
                               [](char a, uint8_t b) { return uint8_t(a) == b; }));
        EXPECT_TRUE(std::equal(scene.RawBytes().begin(), scene.RawBytes().end(), scene.RawSource().begin(),
                               scene.RawSource().end()));
        ASSERT_EQ(scene.Loaded().FigureCount(), 300);
        for (int i = 0; i < 300; i += 37)
            EXPECT_EQ(FigureRecordBytes(*scene.Loaded().FigureAt(i)), FigureRecordBytes(*scene.Source().FigureAt(i)))
                << i;
    }
}

TEST(BenchScenes, MixedFrameThroughTheEngineAndStraightGiveTheSamePixels)
{
    scenes::TMixedFrameScene scene(1200);
    scene.DrawEngine();
    scene.DrawRaw();
    const QImage& drawn = scene.EngineImage();
    EXPECT_GT(InkedSamples(drawn, 3), 5000);
    EXPECT_EQ(scenes::PixelsDiffer(drawn, scene.RawImage()), 0);
    // Every filled shape and label has its region, and each holds the
    // shape's first corner or the label's top left.
    ASSERT_EQ(scene.Regions().size(), 400u);
    int boxed = 0;
    for (const TRgnOwner& region : scene.Regions()) {
        TRect box;
        // A width above 2 also rules out regions that exist but have shrunk to a sliver.
        boxed += GetRgnBox(region, box) != NULLREGION && box.Right - box.Left > 2;
    }
    EXPECT_EQ(boxed, 400);
}

TEST(BenchScenes, MetafilePlayedAndShapesDrawnStraightGiveTheSamePixels)
{
    scenes::TMetafilePlayScene scene(600);
    EXPECT_GT(scene.Records(), 600u);
    scene.Play();
    scene.DrawStraight();
    const QImage& played = scene.PlayedImage();
    EXPECT_GT(InkedSamples(played, 2), 5000);
    EXPECT_EQ(scenes::PixelsDiffer(played, scene.StraightImage()), 0);
}
