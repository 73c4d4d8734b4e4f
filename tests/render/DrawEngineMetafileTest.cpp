// Metafiles drawn by the engine into four corners (upright, mirrored and
// turned), the clipped playback without opaque text boxes, and the record
// filter on short records.

#include "DrawEngineTestSupport.h"

#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"
#include "tests/support/MetafileTestSupport.h"

#include <QImage>

#include <functional>

namespace orvane::test {
namespace {

// 100 × 100 pixels: a red top-left quarter and a blue top-right quarter, so
// that every mirror and turn puts the two colours in a different pair of
// quarters.
TMetafile Marker()
{
    return RecordMetafile(100, [](TCanvas& c) {
        c.Pen().Style = psClear;
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, 51, 51);
        c.Brush().Color = clBlue;
        c.Rectangle(50, 0, 101, 51);
    });
}

// Centre of the named quarter of the box (100, 100) - (200, 200).
enum Quarter { TL, TR, BL, BR };
TPoint QuarterCentre(Quarter q)
{
    return {q == TL || q == BL ? 125 : 175, q == TL || q == TR ? 125 : 175};
}

struct TImage {
    QImage image{300, 300, QImage::Format_RGB32};
    TImage() { image.fill(Qt::white); }
    TColor At(TPoint p) const { return FromQRgb(image.pixel(p.X, p.Y)); }
};

bool Near(TColor a, TColor b)
{
    return std::abs(int(GetRValue(a)) - GetRValue(b)) < 40 && std::abs(int(GetGValue(a)) - GetGValue(b)) < 40 &&
           std::abs(int(GetBValue(a)) - GetBValue(b)) < 40;
}

struct TCornerCase {
    const char* name;
    TPoint c[4];
    Quarter red, blue;
    // The clipped playback puts mirrored corners back in order but does not
    // mirror the picture (a half turn is the two mirrors at once).
    Quarter clipRed, clipBlue;
};

const TCornerCase CornerCases[] = {
    {"upright", {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, TL, TR, TL, TR},
    {"mirrored across", {{200, 100}, {100, 100}, {100, 200}, {200, 200}}, TR, TL, TL, TR},
    {"mirrored up", {{100, 200}, {200, 200}, {200, 100}, {100, 100}}, BL, BR, TL, TR},
    {"turned half", {{200, 200}, {100, 200}, {100, 100}, {200, 100}}, BR, BL, TL, TR},
    {"turned left", {{100, 200}, {100, 100}, {200, 100}, {200, 200}}, BL, TL, BL, TL},
    {"turned right", {{200, 100}, {200, 200}, {100, 200}, {100, 100}}, TR, BR, TR, BR},
};

void DrawCase(const TCornerCase& k, const TMetafile& mf, bool clip, TImage& out, HRGN& region)
{
    TQtCanvas canvas(out.image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    auto P = [&](int i) { return DoublePoint(k.c[i].X, k.c[i].Y); };
    if (clip)
        DrawMetafileClip(engine, P(0), P(1), P(2), P(3), clBlack, 1, 0, mf, region);
    else
        engine.DrawMetafile(P(0), P(1), P(2), P(3), clBlack, 1, 0, mf, true, region);
    EXPECT_EQ(canvas.WorldTransform(), XFORM{}) << k.name;
    canvas.EndPaint();
}

TEST(DrawEngineMetafile, EachCornerOrderMirrorsOrTurnsThePicture)
{
    const TMetafile mf = Marker();
    for (bool clip : {false, true}) {
        for (const TCornerCase& k : CornerCases) {
            TImage out;
            HRGN region = 0;
            DrawCase(k, mf, clip, out, region);
            const std::string what = std::string(k.name) + (clip ? " (clipped playback)" : "");
            const Quarter red = clip ? k.clipRed : k.red;
            const Quarter blue = clip ? k.clipBlue : k.blue;
            EXPECT_TRUE(Near(out.At(QuarterCentre(red)), clRed)) << what;
            EXPECT_TRUE(Near(out.At(QuarterCentre(blue)), clBlue)) << what;
            for (Quarter q : {TL, TR, BL, BR}) {
                if (q != red && q != blue) {
                    EXPECT_EQ(out.At(QuarterCentre(q)), clWhite) << what << " quarter " << q;
                }
            }
            // Nothing outside the box.
            EXPECT_EQ(out.At({90, 150}), clWhite) << what;
            EXPECT_EQ(out.At({210, 150}), clWhite) << what;
            // The region of the four corners.
            ASSERT_NE(region, HRGN(0)) << what;
            EXPECT_TRUE(PtInRegion(region, 150, 150)) << what;
            EXPECT_FALSE(PtInRegion(region, 90, 150)) << what;
            DeleteRgn(region);
        }
    }
}

TEST(DrawEngineMetafile, WorldCornersGoThroughTheOwnersConversion)
{
    // World millimetres with Y up (10 pixels each, from 300): the upright
    // corners (10, 20), (20, 20), (20, 10), (10, 10) are the device box
    // (100, 100) - (200, 200); the same corners from the right edge mirror.
    const TMetafile mf = Marker();
    struct TCase {
        const char* name;
        double x[4], y[4];
        Quarter red, blue;
    };
    const TCase cases[] = {
        {"upright", {10, 20, 20, 10}, {20, 20, 10, 10}, TL, TR},
        {"mirrored across", {20, 10, 10, 20}, {20, 20, 10, 10}, TR, TL},
    };
    for (const TCase& c : cases) {
        TImage out;
        {
            TQtCanvas canvas(out.image);
            TQVDrawEngine engine;
            engine.SetCanvas(canvas);
            InstallMapping(engine, 10, 300);
            HRGN region = 1;
            engine.DrawMetafile(DoublePoint(c.x[0], c.y[0]), DoublePoint(c.x[1], c.y[1]),
                                DoublePoint(c.x[2], c.y[2]), DoublePoint(c.x[3], c.y[3]), clBlack, 1, 0, mf,
                                true, region);
            canvas.EndPaint();
        }
        EXPECT_TRUE(Near(out.At(QuarterCentre(c.red)), clRed)) << c.name;
        EXPECT_TRUE(Near(out.At(QuarterCentre(c.blue)), clBlue)) << c.name;
    }
}

TEST(DrawEngineMetafile, UnstretchedPictureKeepsItsOwnSize)
{
    const TMetafile mf = Marker();
    TImage out;
    {
        TQtCanvas canvas(out.image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        HRGN none = 1;
        engine.DrawMetafile(DoublePoint(20, 20), DoublePoint(280, 20), DoublePoint(280, 280),
                            DoublePoint(20, 280), clBlack, 1, 0, mf, false, none);
        EXPECT_EQ(none, HRGN(1));
        canvas.EndPaint();
    }
    EXPECT_TRUE(Near(out.At({45, 45}), clRed));
    EXPECT_TRUE(Near(out.At({95, 45}), clBlue));
    EXPECT_EQ(out.At({150, 45}), clWhite); // not stretched to the corners
}

TEST(DrawEngineMetafile, ClippedPlaybackLeavesOutOpaqueTextBoxes)
{
    const TMetafile mf = RecordMetafile(100, [](TCanvas& c) {
        c.SetBkColor(clBlue);
        const TRect box{10, 10, 90, 40};
        c.ExtTextOut(12, 12, ETO_OPAQUE, &box, "", nullptr);
        c.Brush().Color = clRed;
        c.Pen().Style = psClear;
        c.Rectangle(10, 60, 90, 90);
    });
    const TCornerCase upright = CornerCases[0];
    TImage plain, clipped;
    HRGN region = 1;
    DrawCase(upright, mf, false, plain, region);
    DrawCase(upright, mf, true, clipped, region);
    EXPECT_TRUE(Near(plain.At({180, 120}), clBlue));
    EXPECT_EQ(clipped.At({180, 120}), clWhite);
    EXPECT_TRUE(Near(clipped.At({150, 175}), clRed));
}

TEST(DrawEngineMetafile, EmptyMetafileGivesTheRegionOnly)
{
    TMetafile empty;
    TImage out;
    HRGN region = 0;
    DrawCase(CornerCases[0], empty, false, out, region);
    ASSERT_NE(region, HRGN(0));
    EXPECT_TRUE(PtInRegion(region, 150, 150));
    DeleteRgn(region);
    EXPECT_EQ(out.At({150, 150}), clWhite);
}

// ---- the record filter ------------------------------------------------------------------

TEmfRecord TextRecord(uint32_t type, uint32_t options, size_t size)
{
    TEmfRecordBuilder b(type);
    b.Rect({0, 0, 10, 10}).U32(1).F32(1).F32(1); // bounds, graphics mode, scales
    b.Point({5, 5}).U32(0).U32(0);               // reference, count, string offset
    b.U32(options).Rect({0, 0, 10, 10}).U32(0);  // options, rectangle, dx offset
    TEmfRecord r = b.Finish();
    r.Bytes.resize(size);
    r.SetU32(4, uint32_t(size));
    return r;
}

TEST(DrawEngineMetafile, PlayMetafileRecordOnTextAndShortRecords)
{
    TRecordingCanvas canvas(TSize{100, 100});
    const TMetafile mf = Marker();
    TMetafilePlayer player(canvas);
    player.Begin(mf, {0, 0, 100, 100});
    struct TCase {
        uint32_t type, options;
        size_t size;
        uint32_t after; // options afterwards (when the record holds them)
    };
    const TCase cases[] = {
        {EMR_EXTTEXTOUTW, ETO_OPAQUE, 76, 0},
        {EMR_EXTTEXTOUTA, ETO_OPAQUE, 76, 0},
        {EMR_EXTTEXTOUTW, ETO_OPAQUE | ETO_CLIPPED, 76, ETO_OPAQUE | ETO_CLIPPED},
        {EMR_EXTTEXTOUTW, 0, 76, 0},
        {EMR_EXTTEXTOUTW, ETO_OPAQUE, 56, 0},                 // options are the last field held
        {EMR_EXTTEXTOUTW, ETO_OPAQUE, 55, ETO_OPAQUE},        // cut inside the options
        {EMR_EXTTEXTOUTW, ETO_OPAQUE, 52, ETO_OPAQUE},        // ends before them
        {EMR_EXTTEXTOUTA, ETO_OPAQUE, 8, ETO_OPAQUE},         // type and size alone
    };
    for (const TCase& c : cases) {
        TEmfRecord r = TextRecord(c.type, c.options, c.size);
        const TEmfRecord before = r;
        EXPECT_EQ(PlayMetafileRecord(player, r), 1) << c.size;
        ASSERT_EQ(r.Size(), before.Size());
        if (r.Has(EMR_EXTTEXTOUT_OPTIONS_OFFSET, 4))
            EXPECT_EQ(r.U32(EMR_EXTTEXTOUT_OPTIONS_OFFSET), c.after) << c.size;
        else
            EXPECT_EQ(r, before) << c.size; // a short record is not touched
    }
    // Records of other kinds pass unchanged; the end record stops.
    TEmfRecord other = TEmfRecordBuilder(EMR_SETBKMODE).U32(1).Finish();
    const TEmfRecord otherBefore = other;
    EXPECT_EQ(PlayMetafileRecord(player, other), 1);
    EXPECT_EQ(other, otherBefore);
    TEmfRecord eof = TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(20).Finish();
    EXPECT_EQ(PlayMetafileRecord(player, eof), 0);
    player.End();
}

} // namespace
} // namespace orvane::test
