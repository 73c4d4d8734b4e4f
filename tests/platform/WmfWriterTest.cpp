// The Windows metafile writer: what it writes reads back through our own
// reader and plays as the enhanced picture it came from.

#include "platform/Bitmap.h"
#include "platform/Endian.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"
#include "platform/Region.h"

#include <cstdio>

#include "tests/support/MetafileTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orvane {
namespace {

using test::RecordMetafile;

QImage play(const TMetafile& mf, int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    TQtCanvas canvas(img);
    PlayMetafile(canvas, mf, {0, 0, side, side});
    return img;
}

TMetafile reread(const std::vector<uint8_t>& bytes)
{
    TMetafile mf;
    mf.LoadFromBytes(bytes);
    return mf;
}

// Share of pixels whose colours differ by more than a little.
double differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                ++n;
        }
    return double(n) / (a.width() * a.height());
}

// A bit of everything the drawing's export records: shapes, curves, a
// path, text, a fill through a clip region, objects made and dropped.
void scene(TCanvas& c)
{
    c.Pen().Color = clBlack;
    c.Pen().SetWidth(3);
    c.Brush().Color = clRed;
    c.Rectangle(10, 10, 90, 90);
    c.Pen().Color = clGreen;
    c.Brush().Color = clBlue;
    c.Ellipse(110, 10, 190, 90);
    c.Pen().Color = clBlack;
    c.Pen().SetWidth(1);
    const TPoint curve[] = {{10, 150}, {40, 100}, {70, 200}, {100, 150}};
    c.PolyBezier(curve, 4);
    c.BeginPath();
    c.MoveTo(120, 110);
    c.LineTo(190, 110);
    c.LineTo(155, 190);
    c.CloseFigure();
    c.EndPath();
    c.Brush().Color = clYellow;
    c.StrokeAndFillPath();
    // A hatch drawn through the clip of a square only.
    const HRGN square = CreateRectRgn(20, 120, 80, 180);
    c.SelectClipRgn(square);
    DeleteRgn(square);
    c.Brush().Color = clFuchsia;
    c.FillRect({0, 100, 100, 200});
    c.SelectClipRgn(0);
    c.Font().Name = "DejaVu Sans";
    c.Font().Height = -14;
    c.TextOut(20, 185, "Text");
}

TEST(WmfWriter, PlaceableFileReadsBackAndPlaysAsTheEnhancedPicture)
{
    const TMetafile emf = RecordMetafile(200, scene);
    const std::vector<uint8_t> bytes = emf.SaveToWmfBytes();
    ASSERT_GT(bytes.size(), 22u + 18u);
    EXPECT_EQ(LoadLE<uint32_t>(bytes.data()), WMF_PLACEABLE_KEY);
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= LoadLE<uint16_t>(bytes.data() + i);
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 20), sum);
    // The header's size counts every word after the placeable header.
    EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 22 + 2), 9);
    EXPECT_EQ(LoadLE<uint32_t>(bytes.data() + 22 + 6) * 2, bytes.size() - 22);

    const TMetafile wmf = reread(bytes);
    EXPECT_FALSE(wmf.Enhanced());
    // The same size in millimetres (50 mm at 4 pixels per millimetre).
    EXPECT_NEAR(wmf.MMWidth(), emf.MMWidth(), 30);
    EXPECT_NEAR(wmf.MMHeight(), emf.MMHeight(), 30);

    const QImage want = play(emf, 200), got = play(wmf, 200);
    EXPECT_LT(differing(want, got), 0.02);
    struct Spot {
        const char* what;
        QPoint at;
        QRgb colour;
    } spots[] = {
        {"rectangle", {50, 50}, qRgb(255, 0, 0)},
        {"ellipse", {150, 50}, qRgb(0, 0, 255)},
        {"path", {155, 130}, qRgb(255, 255, 0)},
        {"fill inside the clip", {50, 150}, qRgb(255, 0, 255)},
        {"fill outside the clip", {90, 110}, qRgb(255, 255, 255)},
        {"beside everything", {195, 195}, qRgb(255, 255, 255)},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(got.pixel(s.at), s.colour) << s.what;
}

// Coordinates far past 16 bits: a coarser grid, the same picture.
TEST(WmfWriter, LargePicturesFitTheSixteenBitGrid)
{
    TMetafile emf = RecordMetafile(200000, [](TCanvas& c) {
        c.Pen().Style = psClear;
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, 100000, 100000);
        c.Brush().Color = clBlue;
        c.Rectangle(100000, 100000, 200000, 200000);
    });
    const TMetafile wmf = reread(emf.SaveToWmfBytes());
    const QImage got = play(wmf, 100);
    EXPECT_EQ(got.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(got.pixel(75, 75), qRgb(0, 0, 255));
    EXPECT_EQ(got.pixel(75, 25), qRgb(255, 255, 255));
    EXPECT_NEAR(wmf.MMWidth(), emf.MMWidth(), emf.MMWidth() / 100);
}

// Objects made and dropped many times: each new one takes the lowest free
// slot, as the format counts them, so selections still find the right one.
TEST(WmfWriter, ReusedObjectSlotsSelectTheRightObjects)
{
    const TColor colours[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
    const TMetafile emf = RecordMetafile(120, [&](TCanvas& c) {
        c.Pen().Style = psClear;
        for (int i = 0; i < 6; ++i) {
            c.Brush().Color = colours[i];
            c.Rectangle(i * 20, 0, i * 20 + 21, 120);
        }
    });
    const QImage got = play(reread(emf.SaveToWmfBytes()), 120);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got.pixel(i * 20 + 10, 60), QColor(GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])).rgb())
            << i;
}

TEST(WmfWriter, SaveToWmfFileWritesTheBytes)
{
    const TMetafile emf = RecordMetafile(50, [](TCanvas& c) { c.Rectangle(5, 5, 45, 45); });
    const std::string name = ::testing::TempDir() + "/writer.wmf";
    emf.SaveToWmfFile(name);
    TMetafile back;
    back.LoadFromFile(name);
    EXPECT_FALSE(back.Enhanced());
    std::remove(name.c_str());
}

} // namespace
} // namespace orvane
