// Playing metafiles: onto a QImage (compared with the same drawing made
// directly), mirrored and turned, through the record hook, with map modes
// and saved states, and with damaged records.

#include "platform/Bitmap.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"

#include "CanvasTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MetafileTestSupport.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int Side = 200;

std::shared_ptr<TBitmap> testBitmap()
{
    auto bmp = std::make_shared<TBitmap>(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            bmp->SetPixel(x, y, x < 8 ? (y < 4 ? clRed : clBlue) : (y < 4 ? clLime : clBlack));
    return bmp;
}

// The fixed drawing sequence of the round trip.
void drawSequence(TCanvas& c)
{
    drawPenStyleLines(c, 8, 92, 8);
    c.SetGeometricPens(true);
    c.Pen().Style = psDash;
    c.Pen().SetWidth(5);
    c.MoveTo(104, 12);
    c.LineTo(192, 12);
    c.SetGeometricPens(false);
    c.Pen().SetWidth(2);
    c.Pen().Style = psSolid;
    c.Pen().Color = clBlack;

    drawBrushStyleBoxes(c, 8, 56, 78, 23);
    drawTurnedShapes(c, {150, 110}, 24, 12, 6);

    c.Pen().Color = clNavy;
    const TPoint line[] = {{8, 100}, {30, 88}, {50, 112}, {70, 94}};
    c.Polyline(line, 4);
    c.Brush().Color = clAqua;
    const TPoint poly[] = {{8, 120}, {44, 120}, {26, 146}};
    c.Polygon(poly, 3);
    const TPoint bez[] = {{50, 150}, {60, 118}, {80, 182}, {92, 150}};
    c.PolyBezier(bez, 4);
    c.Brush().Color = clFuchsia;
    c.Ellipse(100, 128, 140, 160);
    c.Arc(8, 150, 48, 190, 48, 170, 28, 150);
    c.Pie(56, 158, 92, 194, 92, 176, 74, 158);
    c.Chord(100, 162, 140, 194, 140, 178, 100, 178);

    c.StretchDraw({150, 150, 182, 166}, *testBitmap());

    c.Font().Name = "Liberation Sans";
    c.Font().Height = -18;
    c.Font().Escapement = 450;
    c.Font().Color = clMaroon;
    c.SetBkMode(TRANSPARENT);
    c.TextOut(120, 90, "Turn");
    c.Font().Escapement = 0;
    c.Font().Style = fsBold;
    c.TextOut(104, 24, "Text");
}

TMetafile recordSequence(const std::function<void(TCanvas&)>& draw, int side = Side)
{
    return RecordMetafile(side, draw);
}

QImage blank(int w = Side, int h = Side)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

// A picture of Size × Size pixels at 4 pixels per millimetre with one red
// square in its top-left quarter.
TMetafile quarterPicture(int size = 100)
{
    return recordSequence([&](TCanvas& c) {
        c.Pen().Style = psClear;
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, size / 2 + 1, size / 2 + 1);
    }, size);
}

bool isRed(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

} // namespace

TEST(MetafilePlayer, RecordedSequenceMatchesDirectDrawing)
{
    QImage direct = blank();
    {
        TQtCanvas c(direct);
        drawSequence(c);
    }

    const TMetafile recorded = recordSequence(drawSequence);
    TMetafile loaded;
    loaded.LoadFromBytes(recorded.SaveToBytes());
    ASSERT_EQ(loaded.Records(), recorded.Records());
    ASSERT_EQ(loaded.Width(), Side);

    QImage played = blank();
    {
        TQtCanvas c(played);
        TMetafilePlayer player(c);
        player.Play(loaded, {0, 0, Side, Side});
        EXPECT_EQ(player.SkippedRecords(), 0u);
    }
    // Anti-aliasing and glyph placement may differ at edges; shapes may not.
    const int diff = differingPixels(direct, played, 60);
    EXPECT_LT(diff, Side * Side / 100) << diff << " pixels differ";
    // Spot checks: the bitmap, the yellow turned rectangle, the solid brush.
    EXPECT_TRUE(isRed(played, 153, 153));
    EXPECT_EQ(played.pixel(18, 66), direct.pixel(18, 66));
    EXPECT_EQ(played.pixel(150, 110), direct.pixel(150, 110));
}

namespace {

// Dashed pens over solid, hatched and clear brushes, as the drawing code uses
// them: it sets the brush and pen and draws, leaving the background to the
// brush, and sets the background itself only now and then.
void drawDashesOverBrushes(TCanvas& c)
{
    const TPenStyle dashes[] = {psDash, psDot, psDashDot, psDashDotDot};
    const TColor fills[] = {clYellow, clAqua, clFuchsia, clLime};
    int y = 6;
    for (int i = 0; i < 4; ++i) {
        c.Brush().Style = bsSolid;
        c.Brush().Color = fills[i];
        c.Pen().Style = dashes[i];
        c.Pen().Color = clNavy;
        c.Pen().SetWidth(1);
        c.Rectangle(6, y, 90, y + 14);
        c.MoveTo(100, y + 7);
        c.LineTo(194, y + 7);
        const TPoint zigzag[] = {{100, y + 2}, {120, y + 12}, {140, y + 2}, {160, y + 12}};
        c.Polyline(zigzag, 4);
        y += 20;
    }
    // A wide geometric dash and an ellipse on a solid brush.
    c.SetGeometricPens(true);
    c.Brush().Color = clRed;
    c.Pen().Style = psDash;
    c.Pen().SetWidth(4);
    c.Ellipse(6, 90, 90, 130);
    c.MoveTo(100, 100);
    c.LineTo(194, 100);
    c.SetGeometricPens(false);
    c.Pen().SetWidth(1);
    // A hatch and a clear brush: their background is transparent.
    c.Brush().Style = bsDiagCross;
    c.Brush().Color = clGreen;
    c.Pen().Style = psDot;
    c.Rectangle(100, 110, 140, 140);
    c.Brush().Style = bsClear;
    c.Rectangle(150, 110, 194, 140);
    c.MoveTo(100, 145);
    c.LineTo(194, 145);
    // The background set after the brush wins until the brush changes.
    c.Brush().Style = bsSolid;
    c.Brush().Color = clSilver;
    c.SetBkMode(TRANSPARENT);
    c.MoveTo(6, 150);
    c.LineTo(90, 150);
    c.SetBkMode(OPAQUE);
    c.SetBkColor(clBlue);
    c.MoveTo(6, 156);
    c.LineTo(90, 156);
    c.Brush().Color = clOlive;
    c.MoveTo(6, 162);
    c.LineTo(90, 162);
    // A state saved and restored across a brush change.
    const int saved = c.SaveDC();
    c.Brush().Color = clTeal;
    c.Rectangle(6, 168, 60, 194);
    c.RestoreDC(saved);
    c.Brush().Color = clTeal;
    c.Pen().Style = psDashDot;
    c.Rectangle(70, 168, 130, 194);
    c.Brush().Color = clOlive;
    c.MoveTo(140, 180);
    c.LineTo(194, 180);
    // Dashed lines made transparent after each brush change, as a line
    // figure draws its dashes: the same mode set again each time.
    const TColor brushes[] = {clRed, clBlue, clGreen};
    int x = 140;
    for (TColor b : brushes) {
        c.Brush().Color = b;
        c.SetBkMode(TRANSPARENT);
        c.Pen().Style = psDash;
        c.MoveTo(x, 150);
        c.LineTo(x, 176);
        x += 8;
    }
}

} // namespace

// The recording of the drawing code's dashes plays back exactly as drawn:
// the gaps show the background the brush gave them, not a solid line.
TEST(MetafilePlayer, DashedPensOverBrushesPlayBackPixelForPixel)
{
    QImage direct = blank();
    {
        TQtCanvas c(direct);
        drawDashesOverBrushes(c);
    }
    const TMetafile recorded = recordSequence(drawDashesOverBrushes);
    QImage played = blank();
    {
        TQtCanvas c(played);
        TMetafilePlayer player(c);
        player.Play(recorded, {0, 0, Side, Side});
        EXPECT_EQ(player.SkippedRecords(), 0u);
        // Playback leaves the canvas's background rule as it found it.
        EXPECT_TRUE(c.BrushSetsBackground());
    }
    EXPECT_EQ(differingPixels(direct, played, 0), 0);
    // The gaps of the first dashed line are the yellow of its box's brush;
    // the ones over the clear brush stay white.
    int yellow = 0, white = 0;
    for (int x = 100; x < 194; ++x) {
        yellow += played.pixel(x, 13) == qRgb(255, 255, 0);
        white += played.pixel(x, 145) == qRgb(255, 255, 255);
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(white, 20);
    // The dashes made transparent keep white gaps after every brush change.
    for (int x : {140, 148, 156}) {
        int gaps = 0;
        for (int y = 150; y < 176; ++y)
            gaps += played.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(gaps, 4) << x;
    }
}

TEST(MetafilePlayer, DestinationMirrorsAndTheCanvasTransformTurns)
{
    const TMetafile mf = quarterPicture();
    struct TCase {
        const char* name;
        TRect dest;
        double angle; // canvas turn, degrees
        QPoint red, white;
    };
    const TCase cases[] = {
        {"upright", {0, 0, 100, 100}, 0, {20, 20}, {80, 80}},
        {"scaled", {0, 0, 200, 100}, 0, {40, 20}, {160, 20}},
        {"mirrored across", {100, 0, 0, 100}, 0, {80, 20}, {20, 20}},
        {"mirrored down", {0, 100, 100, 0}, 0, {20, 80}, {20, 20}},
        // x' = -y, y' = x: the picture's top-left quarter lands top right.
        {"turned a quarter", {0, -100, 100, 0}, 90, {75, 25}, {25, 75}},
    };
    for (const TCase& c : cases) {
        QImage img = blank(200, 200);
        {
            TQtCanvas canvas(img);
            if (c.angle != 0) {
                const double a = c.angle * M_PI / 180;
                XFORM t;
                t.eM11 = static_cast<float>(std::cos(a));
                t.eM12 = static_cast<float>(std::sin(a));
                t.eM21 = static_cast<float>(-std::sin(a));
                t.eM22 = static_cast<float>(std::cos(a));
                canvas.SetWorldTransform(t);
            }
            PlayMetafile(canvas, mf, c.dest);
            // The canvas is left as it was.
            EXPECT_EQ(canvas.WorldTransform().eM11, static_cast<float>(std::cos(c.angle * M_PI / 180))) << c.name;
        }
        EXPECT_TRUE(isRed(img, c.red.x(), c.red.y())) << c.name;
        EXPECT_EQ(img.pixel(c.white), qRgb(255, 255, 255)) << c.name;
    }
}

TEST(MetafilePlayer, HookChangesSkipsAndStops)
{
    const TMetafile mf = recordSequence([](TCanvas& c) {
        const TRect box{0, 0, 50, 20};
        c.ExtTextOut(1, 1, ETO_OPAQUE, &box, "opaque", nullptr);
        c.ExtTextOut(1, 30, ETO_OPAQUE | ETO_CLIPPED, &box, "both", nullptr);
        c.Rectangle(0, 0, 5, 5);
        c.Ellipse(0, 0, 5, 5);
    });

    // The filter of the engine's metafile drawing: opaque alone is dropped.
    TRecordingCanvas canvas;
    PlayMetafile(canvas, mf, {0, 0, Side, Side}, [](TEmfRecord& r, size_t) {
        if (r.Type() == EMR_EXTTEXTOUTW && r.U32(EMR_EXTTEXTOUT_OPTIONS_OFFSET) == ETO_OPAQUE)
            r.SetU32(EMR_EXTTEXTOUT_OPTIONS_OFFSET, 0);
        return raPlay;
    });
    const auto texts = canvas.Find("ExtTextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "opaque");
    EXPECT_EQ(texts[0]->args[2], 0);
    EXPECT_EQ(texts[1]->args[2], static_cast<int>(ETO_OPAQUE | ETO_CLIPPED));
    // The stored picture is not changed by the hook.
    for (const TEmfRecord& r : mf.Records()) {
        if (r.Type() == EMR_EXTTEXTOUTW && DecodeExtTextOut(r).Text == u"opaque") {
            EXPECT_EQ(r.U32(EMR_EXTTEXTOUT_OPTIONS_OFFSET), static_cast<uint32_t>(ETO_OPAQUE));
        }
    }

    TRecordingCanvas skipped;
    PlayMetafile(skipped, mf, {0, 0, Side, Side},
                 [](TEmfRecord& r, size_t) { return r.Type() == EMR_RECTANGLE ? raSkip : raPlay; });
    EXPECT_EQ(skipped.Count("Rectangle"), 0u);
    EXPECT_EQ(skipped.Count("Ellipse"), 1u);

    TRecordingCanvas stopped;
    PlayMetafile(stopped, mf, {0, 0, Side, Side},
                 [](TEmfRecord& r, size_t) { return r.Type() == EMR_RECTANGLE ? raStop : raPlay; });
    EXPECT_EQ(stopped.Count("ExtTextOut"), 2u);
    EXPECT_EQ(stopped.Count("Ellipse"), 0u);
}

namespace {

TMetafile handMade(std::vector<TEmfRecord> records, TRect frame = {0, 0, 2500, 2500})
{
    TMetafile mf;
    mf.Header().Device = {4000, 4000};
    mf.Header().Millimeters = {1000, 1000};
    mf.Header().Micrometers = {1000000, 1000000};
    mf.Header().Frame = frame; // 100 × 100 pixels
    records.push_back(TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(20).Finish());
    mf.Records() = std::move(records);
    return mf;
}

TEmfRecord rec(uint32_t type, std::initializer_list<int32_t> values)
{
    TEmfRecordBuilder b(type);
    for (int32_t v : values)
        b.I32(v);
    return b.Finish();
}

} // namespace

TEST(MetafilePlayer, MapModesAndWorldTransformsCombine)
{
    TEmfRecordBuilder turn(EMR_MODIFYWORLDTRANSFORM);
    turn.F32(2).F32(0).F32(0).F32(2).F32(0).F32(0).U32(MWT_LEFTMULTIPLY);
    const TMetafile mf = handMade({
        rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}),
        rec(EMR_SETWINDOWORGEX, {100, 100}),
        rec(EMR_SETWINDOWEXTEX, {1000, 1000}),
        rec(EMR_SETVIEWPORTEXTEX, {100, -100}),
        rec(EMR_SETVIEWPORTORGEX, {0, 100}),
        rec(EMR_RECTANGLE, {100, 100, 600, 600}),
        rec(EMR_SAVEDC, {}),
        turn.Finish(),
        rec(EMR_ELLIPSE, {0, 0, 10, 10}),
        rec(EMR_RESTOREDC, {-1}),
        rec(EMR_SETMAPMODE, {MM_LOMETRIC}), // 0.1 mm: 0.4 pixel, y up
        rec(EMR_LINETO, {10, 10}),
    });
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(mf, {0, 0, 200, 200}); // twice the frame
    EXPECT_EQ(player.SkippedRecords(), 0u);

    const TCanvasCall* r = canvas.Last("Rectangle");
    ASSERT_TRUE(r);
    // Logical (100, 100) is the window origin: device (0, 100), destination (0, 200).
    const XFORM& t = r->transform;
    EXPECT_FLOAT_EQ(t.eM11, 0.2f);
    EXPECT_FLOAT_EQ(t.eM22, -0.2f);
    EXPECT_FLOAT_EQ(100 * t.eM11 + t.eDx, 0);
    EXPECT_FLOAT_EQ(100 * t.eM22 + t.eDy, 200);
    const XFORM& e = canvas.Last("Ellipse")->transform;
    EXPECT_FLOAT_EQ(e.eM11, 0.4f);
    const XFORM& l = canvas.Last("LineTo")->transform;
    EXPECT_FLOAT_EQ(l.eM11, 0.8f);
    EXPECT_FLOAT_EQ(l.eM22, -0.8f);
    // The origins stay when the map mode changes: (100, 100) -> (0, 100).
    EXPECT_FLOAT_EQ(100 * l.eM11 + l.eDx, 0);
    EXPECT_FLOAT_EQ(100 * l.eM22 + l.eDy, 200);
    // Afterwards the canvas has its own transform again.
    EXPECT_EQ(canvas.WorldTransform(), XFORM());
}

TEST(MetafilePlayer, ObjectsAndStatesFollowTheRecords)
{
    const TMetafile mf = handMade({
        rec(EMR_CREATEPEN, {1, PS_DASH, 3, 0, 0x0000FF}),
        rec(EMR_CREATEBRUSHINDIRECT, {2, BS_HATCHED, 0x00FF00, HS_CROSS}),
        rec(EMR_SELECTOBJECT, {1}),
        rec(EMR_SELECTOBJECT, {2}),
        rec(EMR_SETTEXTCOLOR, {0x123456}),
        rec(EMR_SAVEDC, {}),
        rec(EMR_SELECTOBJECT, {static_cast<int32_t>(EMF_STOCK_OBJECT | NULL_PEN)}),
        rec(EMR_SELECTOBJECT, {static_cast<int32_t>(EMF_STOCK_OBJECT | BLACK_BRUSH)}),
        rec(EMR_RECTANGLE, {0, 0, 10, 10}),
        rec(EMR_RESTOREDC, {-1}),
        rec(EMR_ELLIPSE, {0, 0, 10, 10}),
        rec(EMR_DELETEOBJECT, {1}),
        rec(EMR_SELECTOBJECT, {1}),            // deleted: passed over
        rec(EMR_SELECTOBJECT, {70000}),        // outside the table
        rec(EMR_CREATEPEN, {0, PS_SOLID, 1, 0, 0}), // index 0 is reserved
        rec(EMR_RESTOREDC, {-1}),              // nothing saved
        rec(EMR_RESTOREDC, {3}),               // not relative
        rec(EMR_POLYGON16, {0, 0, 0, 0, 0x7FFFFFF}), // count beyond the record
        rec(EMR_SETMAPMODE, {99}),
        rec(EMR_SETWINDOWEXTEX, {0, 5}),
        rec(EMR_CHORD, {0, 0, 10, 10, 10, 5, 0, 5}),
    });
    TRecordingCanvas canvas;
    canvas.Pen().Color = clPurple;
    TMetafilePlayer player(canvas);
    player.Play(mf, {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), 8u);

    const TCanvasCall* rect = canvas.Last("Rectangle");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->pen.Style, psClear);
    EXPECT_EQ(rect->brush.Style, bsSolid);
    EXPECT_EQ(rect->brush.Color, clBlack);
    const TCanvasCall* ell = canvas.Last("Ellipse");
    EXPECT_EQ(ell->pen.Style, psDash);
    EXPECT_EQ(ell->pen.Color, clRed);
    EXPECT_EQ(ell->pen.Width(), 3);
    EXPECT_EQ(ell->brush.Style, bsCross);
    EXPECT_EQ(ell->brush.Color, clLime);
    EXPECT_EQ(ell->font.Color, 0x123456);
    // The chord still draws with the pen of the last good selection.
    EXPECT_EQ(canvas.Last("Chord")->pen.Style, psDash);
    EXPECT_EQ(canvas.Count("Polygon"), 0u);
    // The canvas is back as it was.
    EXPECT_EQ(canvas.Pen().Color, clPurple);
    EXPECT_EQ(canvas.SaveDC(), 1);
}

TEST(MetafilePlayer, CompoundRecordsBecomeCanvasCalls)
{
    TEmfRecordBuilder draw(EMR_POLYDRAW16);
    draw.Rect({0, 0, 9, 9}).U32(6);
    for (int v : {1, 1, 5, 1, 6, 2, 7, 3, 8, 4, 9, 9})
        draw.U16(static_cast<uint16_t>(v));
    for (int t : std::initializer_list<int>{PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE, PT_MOVETO})
        draw.U8(static_cast<uint8_t>(t));
    TEmfRecordBuilder angle(EMR_ANGLEARC);
    angle.I32(50).I32(50).U32(10).F32(0).F32(90);
    TEmfRecordBuilder polyTo(EMR_POLYLINETO16);
    polyTo.Rect({0, 0, 1, 1}).U32(2).U16(20).U16(21).U16(22).U16(23);
    const TMetafile mf = handMade({draw.Finish(), angle.Finish(), polyTo.Finish(),
                                   rec(EMR_ARCTO, {0, 0, 20, 20, 20, 10, 10, 0})});
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(mf, {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), 0u);
    // POLYDRAW: move, line, one Bezier, the closing line back to the figure's start, move.
    // ANGLEARC: a line to the arc's start and 18 chords of 5 degrees.
    // POLYLINETO: one line per point. ARCTO: a line to the start, the arc, a move to its end.
    std::string expected = "MoveTo LineTo PolyBezierTo LineTo MoveTo";
    for (int i = 0; i <= 18; ++i)
        expected += " LineTo";
    expected += " LineTo LineTo LineTo Arc MoveTo";
    std::string ops = canvas.Ops();
    ops = ops.substr(ops.find("MoveTo")); // after the player's own set-up calls
    EXPECT_EQ(ops.substr(0, expected.size()), expected);
    const auto lines = canvas.Find("LineTo");
    EXPECT_EQ(lines[1]->args, (std::vector<int>{1, 1}));        // closing line
    EXPECT_EQ(lines[2]->args, (std::vector<int>{60, 50}));      // arc start, 0 degrees
    EXPECT_EQ(lines[20]->args, (std::vector<int>{50, 40}));     // arc end, 90 degrees (y up)
    EXPECT_EQ(canvas.Last("MoveTo")->args, (std::vector<int>{10, 0}));
}

TEST(MetafilePlayer, RegionFillsPlayInDeviceUnits)
{
    const TMetafile mf = recordSequence([](TCanvas& c) {
        c.Brush().Color = clTeal;
        HRGN region = CreateRectRgn(10, 20, 30, 40);
        c.FillRgn(region);
        DeleteRgn(region);
    }, 100);
    TRecordingCanvas canvas;
    PlayMetafile(canvas, mf, {0, 0, 200, 200}); // twice the size
    const TCanvasCall* fill = canvas.Last("FillRgn");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->brush.Color, clTeal);
    EXPECT_EQ(std::vector<int>(fill->args.begin() + 1, fill->args.end()), (std::vector<int>{20, 40, 60, 80}));
}

TEST(MetafilePlayer, RunawayNestingIsBounded)
{
    std::vector<TEmfRecord> records;
    for (int i = 0; i < 3 * TMetafilePlayer::MaxSaveDepth; ++i)
        records.push_back(rec(EMR_SAVEDC, {}));
    records.push_back(rec(EMR_RESTOREDC, {-2 * TMetafilePlayer::MaxSaveDepth}));
    records.push_back(rec(EMR_RESTOREDC, {-TMetafilePlayer::MaxSaveDepth}));
    records.push_back(rec(EMR_RECTANGLE, {0, 0, 1, 1}));
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(handMade(records), {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), 2u * TMetafilePlayer::MaxSaveDepth + 1);
    EXPECT_EQ(canvas.Last("Rectangle")->saveDepth, 1);
    EXPECT_EQ(canvas.SaveDC(), 1);
}

TEST(MetafilePlayer, RecordsAfterEndOfFileAreNotPlayed)
{
    TMetafile mf = handMade({rec(EMR_RECTANGLE, {0, 0, 1, 1})});
    mf.Records().push_back(rec(EMR_ELLIPSE, {0, 0, 1, 1}));
    TRecordingCanvas canvas;
    PlayMetafile(canvas, mf, {0, 0, 10, 10});
    EXPECT_EQ(canvas.Count("Rectangle"), 1u);
    EXPECT_EQ(canvas.Count("Ellipse"), 0u);
}

TEST(MetafilePlayer, ClipRecordsStayInsideTheCanvasClip)
{
    // The picture selects a clip of its whole frame; the canvas clip to the
    // left half still holds, and is back after playback.
    std::vector<TEmfRecord> records;
    {
        TEmfRecordBuilder b(EMR_EXTSELECTCLIPRGN);
        b.U32(48).U32(RGN_COPY).U32(32).U32(1).U32(1).U32(16).I32(0).I32(0).I32(100).I32(100);
        b.I32(0).I32(0).I32(100).I32(100);
        records.push_back(b.Finish());
    }
    records.push_back(rec(EMR_SELECTOBJECT, {static_cast<int32_t>(EMF_STOCK_OBJECT | NULL_PEN)}));
    records.push_back(rec(EMR_SELECTOBJECT, {static_cast<int32_t>(EMF_STOCK_OBJECT | BLACK_BRUSH)}));
    records.push_back(rec(EMR_RECTANGLE, {0, 0, 101, 101}));
    QImage img = blank(100, 100);
    {
        TQtCanvas canvas(img);
        canvas.IntersectClipRect({0, 0, 50, 100});
        PlayMetafile(canvas, handMade(records), {0, 0, 100, 100});
        TRect box;
        canvas.GetClipBox(box);
        EXPECT_EQ(box, (TRect{0, 0, 50, 100}));
    }
    EXPECT_EQ(img.pixel(25, 50), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(75, 50), qRgb(255, 255, 255));
}

TEST(MetafilePlayer, WindowsMetafilePlaysIntoItsBox)
{
    // Placeable: box 0..1000 at 1000 units per inch; a black square over the
    // top-left quarter.
    TBytes b;
    b.u32(WMF_PLACEABLE_KEY);
    for (int v : {0, 0, 0, 1000, 1000, 1000, 0, 0, 0})
        b.u16(v);
    for (int v : {1, 9, 0x300, 0, 0, 1, 0, 0, 0})
        b.u16(v);
    wmfRecord(b, META_CREATEBRUSHINDIRECT, {BS_SOLID, 0, 0, 0});
    wmfRecord(b, META_SELECTOBJECT, {0});
    wmfRecord(b, META_RECTANGLE, {500, 500, 0, 0});
    wmfRecord(b, META_EOF, {});
    TMetafile mf;
    mf.LoadFromBytes(b.b);
    EXPECT_EQ(mf.Width(), 96);

    QImage img = blank(96, 96);
    {
        TQtCanvas canvas(img);
        PlayMetafile(canvas, mf, {0, 0, 96, 96});
    }
    EXPECT_EQ(img.pixel(24, 24), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(72, 72), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(72, 24), qRgb(255, 255, 255));
}

TEST(MetafilePlayer, EightBitTextReadsInTheFontsCharset)
{
    // A font of charset 204 (Cyrillic) selected, then TEXTOUT of the byte C0.
    auto textOf = [](uint8_t charset) {
        TBytes b;
        b.u32(WMF_PLACEABLE_KEY);
        for (int v : {0, 0, 0, 1000, 1000, 1000, 0, 0, 0})
            b.u16(v);
        for (int v : {1, 9, 0x300, 0, 0, 1, 0, 0, 0})
            b.u16(v);
        std::string flags("\0\0\0\0\0\0\0\0", 8);
        flags[3] = char(charset);
        wmfRecord(b, META_CREATEFONTINDIRECT, {-12, 0, 0, 0, 400}, flags + std::string("Arial\0", 6));
        wmfRecord(b, META_SELECTOBJECT, {0});
        wmfRecord(b, META_TEXTOUT, {1}, std::string("\xC0\0\x10\0\x10\0", 6));
        wmfRecord(b, META_EOF, {});
        TMetafile mf;
        mf.LoadFromBytes(b.b);
        std::u16string text;
        for (const TEmfRecord& r : mf.Records())
            if (r.Type() == EMR_EXTTEXTOUTW)
                text = DecodeExtTextOut(r).Text;
        return text;
    };
    EXPECT_EQ(textOf(204), u"\u0410");
    EXPECT_EQ(textOf(0), u"\u00C0");
    EXPECT_EQ(textOf(2), u"\u00C0"); // symbol: byte for byte
}

namespace {

// Converts From into Format (a file beside it, named like it) with a
// converter from the system that reads and writes metafiles: LibreOffice
// (with a profile of its own in Dir), else Inkscape.
TPeerRun convertWithPeer(const QTemporaryDir& dir, const QString& from, const QString& format)
{
    const QString to = from.left(from.lastIndexOf('.') + 1) + format;
    return RunPeerJobs({
        {{"libreoffice", "soffice"}, OfficeArguments(dir.path(), {"--convert-to", format, "--outdir", dir.path(), from}), to},
        {{"inkscape"}, {"--export-type=" + format, "--export-filename=" + to, from}, to},
    });
}

// Red and blue squares from a converted picture.
void findSquares(const QImage& img, QRect& red, QRect& blue)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb q = img.pixel(x, y);
            if (qRed(q) > 200 && qGreen(q) < 60 && qBlue(q) < 60)
                red |= QRect(x, y, 1, 1);
            else if (qBlue(q) > 200 && qRed(q) < 60 && qGreen(q) < 60)
                blue |= QRect(x, y, 1, 1);
        }
}

} // namespace

// Another program reads our files: a converter from the system, when one is
// installed, renders the recorded picture.
TEST(MetafileInterop, ConverterReadsOurFile)
{
    QTemporaryDir dir;
    const QString emf = dir.filePath("quarter.emf");
    const QString png = dir.filePath("quarter.png");

    // Red in the top-left quarter, blue in the bottom-right one.
    recordSequence([](TCanvas& c) {
        c.Pen().Style = psClear;
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, 51, 51);
        c.Brush().Color = clBlue;
        c.Rectangle(50, 50, 101, 101);
    }, 100).SaveToFile(emf.toStdString());
    const TPeerRun run = convertWithPeer(dir, emf, "png");
    if (!run.Done)
        ORVANE_SKIP_MISSING() << "no program to turn an EMF into a PNG: " << run.Reason;
    QImage img(png);
    ASSERT_FALSE(img.isNull()) << run.Program.toStdString() << " made no picture";
    // The converter may put the picture on a page: find the two squares.
    QRect red, blue;
    findSquares(img, red, blue);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_NEAR(red.width(), red.height(), 2);
    EXPECT_NEAR(blue.width(), red.width(), 2);
    EXPECT_NEAR(blue.left(), red.right() + 1, 2);
    EXPECT_NEAR(blue.top(), red.bottom() + 1, 2);
}

// Squares.svg of the tests below, as a converter from the system writes it:
// the red square in the top-left quarter, the blue one in the bottom-right.
const char* const SquaresSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
    "<rect x='0' y='0' width='50' height='50' fill='#ff0000'/>"
    "<rect x='50' y='50' width='50' height='50' fill='#0000ff'/></svg>";

static void ExpectSquaresPlay(const std::string& emfFile)
{
    TMetafile mf;
    ASSERT_NO_THROW(mf.LoadFromFile(emfFile));
    ASSERT_GT(mf.Records().size(), 2u);

    QImage img = blank(200, 200);
    {
        TQtCanvas canvas(img);
        TMetafilePlayer player(canvas);
        player.Play(mf, {0, 0, 200, 200});
        EXPECT_EQ(player.SkippedRecords(), 0u);
    }
    QRect red, blue;
    findSquares(img, red, blue);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_NEAR(red.width(), red.height(), 4);
    EXPECT_NEAR(blue.width(), red.width(), 4);
    EXPECT_LT(red.center().x(), blue.center().x());
    EXPECT_LT(red.center().y(), blue.center().y());
}

// We read other programs' files: LibreOffice's EMF of the squares (the
// fixture was made with Debian's LibreOffice 7.4 from SquaresSvg) plays here.
TEST(MetafileInterop, WeReadAnotherProgramsFile)
{
    ExpectSquaresPlay(Fixture("libreoffice-squares.emf"));
}

// And a fresh one, where a converter is installed.
TEST(MetafileInterop, WeReadTheConvertersFile)
{
    QTemporaryDir dir;
    const QString svg = dir.filePath("squares.svg");
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SquaresSvg);
    }
    const TPeerRun run = convertWithPeer(dir, svg, "emf");
    if (!run.Done)
        ORVANE_SKIP_MISSING() << "no program to turn an SVG into an EMF: " << run.Reason;
    ExpectSquaresPlay(dir.filePath("squares.emf").toStdString());
}

TEST(MetafilePlayer, TransparentBitmapsAndPatternBrushesSurviveTheRoundTrip)
{
    const auto bmp = testBitmap();
    const TMetafile mf = recordSequence([&](TCanvas& c) {
        c.TransparentBlt(10, 20, 32, 16, *bmp, 8, 0, 8, 8, clLime);
        c.Brush().Bitmap = bmp;
        c.Rectangle(0, 0, 50, 50);
    });
    TMetafile loaded;
    loaded.LoadFromBytes(mf.SaveToBytes());
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(loaded, {0, 0, Side, Side});
    EXPECT_EQ(player.SkippedRecords(), 0u);

    const TCanvasCall* blt = canvas.Last("TransparentBlt");
    ASSERT_TRUE(blt);
    // x, y, w, h, sx, sy, sw, sh, transparent colour, source width and height
    EXPECT_EQ(blt->args, (std::vector<int>{10, 20, 32, 16, 8, 0, 8, 8, clLime, 16, 8}));
    const TCanvasCall* rect = canvas.Last("Rectangle");
    ASSERT_TRUE(rect && rect->brush.Bitmap);
    const TBitmap& pattern = *rect->brush.Bitmap;
    ASSERT_EQ(pattern.Width(), 16);
    ASSERT_EQ(pattern.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(pattern.Pixel(x, y), bmp->Pixel(x, y)) << x << "," << y;
}

TEST(MetafilePlayer, WindowsMetafileBitmapsBecomeStretchedDibs)
{
    // STRETCHDIB of a 2 × 2 24-bit picture (bottom-up: green white / red blue).
    TBytes b;
    b.u32(WMF_PLACEABLE_KEY);
    for (int v : {0, 0, 0, 100, 100, 96, 0, 0, 0})
        b.u16(v);
    for (int v : {1, 9, 0x300, 0, 0, 0, 0, 0, 0})
        b.u16(v);
    const uint8_t bits[] = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    const int words = 3 + 11 + 20 + 8;
    b.u32(words).u16(META_STRETCHDIB).u32(SRCCOPY);
    for (int v : {0, 2, 2, 0, 0, 50, 60, 10, 20}) // usage, src h, w, y, x, dest h, w, y, x
        b.u16(v);
    b.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    b.b.insert(b.b.end(), std::begin(bits), std::end(bits));
    b.u32(3).u16(META_EOF);

    TMetafile mf;
    mf.LoadFromBytes(b.b);
    const TEmfRecord* dib = nullptr;
    for (const TEmfRecord& r : mf.Records())
        if (r.Type() == EMR_STRETCHDIBITS)
            dib = &r;
    ASSERT_TRUE(dib);
    const TEmrBitmap bm = DecodeBitmap(*dib);
    EXPECT_EQ(bm.XDest, 20);
    EXPECT_EQ(bm.YDest, 10);
    EXPECT_EQ(bm.CxDest, 60);
    EXPECT_EQ(bm.CyDest, 50);
    EXPECT_EQ(bm.Rop, static_cast<uint32_t>(SRCCOPY));
    ASSERT_EQ(bm.Image.size(), QSize(2, 2));
    EXPECT_EQ(bm.Image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bm.Image.pixel(1, 1), qRgb(255, 255, 255));

    QImage img = blank(100, 100);
    {
        TQtCanvas canvas(img);
        PlayMetafile(canvas, mf, {0, 0, 100, 100});
    }
    EXPECT_TRUE(isRed(img, 30, 20));
    EXPECT_EQ(img.pixel(70, 50), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(70, 20), qRgb(0, 0, 255));
}

TEST(MetafilePlayer, AlphaBlendsAndDeviceBitsPlay)
{
    // ALPHABLEND of 2 × 1 pixels, premultiplied: opaque red, then clear.
    TEmfRecordBuilder blend(EMR_ALPHABLEND);
    blend.Rect({0, 0, 19, 9}).I32(0).I32(0).I32(20).I32(10).U32(0x01FF0000); // source alpha, constant 255
    blend.I32(0).I32(0).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(DIB_RGB_COLORS);
    blend.U32(108).U32(40).U32(148).U32(8).I32(2).I32(1);
    blend.U32(40).I32(2).I32(1).U16(1).U16(32).U32(BI_RGB).U32(8).U32(0).U32(0).U32(0).U32(0);
    blend.U8(0).U8(0).U8(255).U8(255).U8(0).U8(0).U8(0).U8(0);
    // SETDIBITSTODEVICE of 2 × 2 pixels (bottom-up: green white / red blue) at (30, 40).
    TEmfRecordBuilder bits(EMR_SETDIBITSTODEVICE);
    bits.Rect({30, 40, 31, 41}).I32(30).I32(40).I32(0).I32(0).I32(2).I32(2);
    bits.U32(76).U32(40).U32(116).U32(16).U32(DIB_RGB_COLORS).U32(0).U32(2);
    bits.U32(40).I32(2).I32(2).U16(1).U16(24).U32(BI_RGB).U32(16).U32(0).U32(0).U32(0).U32(0);
    for (int v : {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0})
        bits.U8(static_cast<uint8_t>(v));
    const TMetafile mf = handMade({blend.Finish(), bits.Finish()});

    QImage img = blank(100, 100);
    {
        TQtCanvas canvas(img);
        TMetafilePlayer player(canvas);
        player.Play(mf, {0, 0, 100, 100});
        EXPECT_EQ(player.SkippedRecords(), 0u);
    }
    EXPECT_TRUE(isRed(img, 5, 5));
    EXPECT_EQ(img.pixel(15, 5), qRgb(255, 255, 255));
    EXPECT_TRUE(isRed(img, 30, 40));
    EXPECT_EQ(img.pixel(31, 40), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(30, 41), qRgb(0, 255, 0));
}

// Which records have every field their decoder reads inside them: the
// player passes over the others without decoding them.
TEST(MetafilePlayer, RecordsAreCheckedAgainstTheirSizesBeforeTheyAreDecoded)
{
    TEmfRecordBuilder userDashes(EMR_EXTCREATEPEN);
    userDashes.U32(1).U32(0).U32(0).U32(0).U32(0).U32(PS_GEOMETRIC | PS_USERSTYLE).U32(4).U32(BS_SOLID).U32(0).U32(0);
    TEmfRecordBuilder shortDashes = userDashes;
    userDashes.U32(2).U32(3).U32(1);
    shortDashes.U32(9).U32(3);
    const struct {
        const char* name;
        TEmfRecord record;
        bool fits;
    } cases[] = {
        {"polyline of 2", rec(EMR_POLYLINE, {0, 0, 0, 0, 2, 1, 1, 5, 5}), true},
        {"polyline counting 3", rec(EMR_POLYLINE, {0, 0, 0, 0, 3, 1, 1, 5, 5}), false},
        {"polyline16 of 4", rec(EMR_POLYLINE16, {0, 0, 0, 0, 4, 1, 1, 5, 5}), true},
        {"polyline without count", rec(EMR_POLYLINE, {0, 0, 0, 0}), false},
        {"polypolygon adding up", rec(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 3, 1, 2, 0, 0, 0}), true},
        {"polypolygon not adding up", rec(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 4, 1, 2, 0, 0, 0, 0}), false},
        {"polydraw with types", rec(EMR_POLYDRAW16, {0, 0, 0, 0, 1, 0, 6}), true},
        {"polydraw without types", rec(EMR_POLYDRAW16, {0, 0, 0, 0, 1, 0}), false},
        {"select", rec(EMR_SELECTOBJECT, {1}), true},
        {"select without index", rec(EMR_SELECTOBJECT, {}), false},
        {"font cut short", rec(EMR_EXTCREATEFONTINDIRECTW, {1, -12}), false},
        {"user dashes", userDashes.Finish(), true},
        {"user dashes beyond the record", shortDashes.Finish(), false},
        {"text beyond the record", rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 99, 76, 0, 0, 0, 0, 0, 0}), false},
        {"text of 2", rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 76, 0, 0, 0, 0, 0, 0, 0x00420041}), true},
        {"picture outside the record", rec(EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 40, 120, 4, 0, 0, 1, 1}),
         false},
        {"blit without picture", rec(EMR_BITBLT, {0, 0, 0, 0, 0, 0, 5, 5, 0x00F00021, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0}),
         true},
        {"region count beyond its data", rec(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 2, 32, 0, 0, 0, 0, 0, 0, 0, 0}),
         false},
        {"unknown kind", rec(200, {}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmfRecordFits(c.record), c.fits);
    }
    // Played, the records that do not fit are counted as passed over.
    std::vector<TEmfRecord> records;
    for (const auto& c : cases)
        if (!c.fits)
            records.push_back(c.record);
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(handMade(records), {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), records.size());
}

namespace {

// Appends a picture's info header and bits to B, filling the four
// offset/size fields at FieldsAt.
void appendDib(TEmfRecordBuilder& b, size_t fieldsAt, const QImage& image)
{
    std::vector<uint8_t> bmi, bits;
    EncodeDib(image, bmi, bits);
    b.Patch(fieldsAt, uint32_t(b.Offset()));
    b.Patch(fieldsAt + 4, uint32_t(bmi.size()));
    b.Bytes(bmi.data(), bmi.size());
    b.Patch(fieldsAt + 8, uint32_t(b.Offset()));
    b.Patch(fieldsAt + 12, uint32_t(bits.size()));
    b.Bytes(bits.data(), bits.size());
}

QImage filled(int w, int h, QColor left, QColor right)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, x < w / 2 ? left : right);
    return img;
}

// Zeros up to (not including) Offset.
void zerosTo(TEmfRecordBuilder& b, size_t offset)
{
    while (b.Offset() < offset)
        b.U32(0);
}

QImage play(const TMetafile& mf)
{
    QImage img = blank(100, 100);
    TQtCanvas canvas(img);
    TMetafilePlayer player(canvas);
    player.Play(mf, {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), 0u);
    canvas.EndPaint();
    return img;
}

} // namespace

// A masked blit draws its source where the mask is white and keeps the
// destination where it is black; a parallelogram blit maps the source's box
// onto three corners.
TEST(MetafilePlayer, MaskedAndParallelogramBlitsDrawTheirSources)
{
    TEmfRecordBuilder mask(EMR_MASKBLT);
    mask.Rect({10, 10, 29, 29}).I32(10).I32(10).I32(20).I32(20).U32(0xAACC0020).I32(0).I32(0);
    zerosTo(mask, EMF_MASKBLT_FIXED);
    appendDib(mask, 84, filled(20, 20, Qt::red, Qt::red));
    appendDib(mask, 112, filled(20, 20, Qt::white, Qt::black));

    TEmfRecordBuilder plg(EMR_PLGBLT);
    // The source's upper-left to (60, 60), upper-right to (60, 80), lower-left to (40, 60): turned a quarter.
    plg.Rect({40, 60, 60, 80}).I32(60).I32(60).I32(60).I32(80).I32(40).I32(60).I32(0).I32(0).I32(20).I32(20);
    zerosTo(plg, EMF_PLGBLT_FIXED);
    appendDib(plg, 96, filled(20, 20, Qt::blue, Qt::green));

    const QImage img = play(handMade({mask.Finish(), plg.Finish()}));
    EXPECT_EQ(img.pixel(14, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(25, 20), qRgb(255, 255, 255)) << "masked out";
    // The source's left half (blue) lands on the top half of the turned box.
    EXPECT_EQ(img.pixel(50, 65), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(50, 75), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(30, 70), qRgb(255, 255, 255));
}

TEST(MetafilePlayer, RegionFramesInversionsAndClipOffsets)
{
    // Region data: header (32 bytes) and one rectangle.
    const auto region = [](TEmfRecordBuilder& b, const TRect& rc) {
        b.U32(32).U32(1).U32(1).U32(16).Rect(rc).Rect(rc);
    };
    TEmfRecordBuilder frame(EMR_FRAMERGN);
    frame.Rect({10, 10, 50, 50}).U32(48).U32(1).I32(3).I32(3);
    region(frame, {10, 10, 50, 50});
    TEmfRecordBuilder invert(EMR_INVERTRGN);
    invert.Rect({60, 10, 90, 40}).U32(48);
    region(invert, {60, 10, 90, 40});

    const QImage img = play(handMade({
        rec(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(clBlue), 0}),
        frame.Finish(),
        invert.Finish(),
        // A clip moved 40 units right: only the moved box is painted.
        rec(EMR_INTERSECTCLIPRECT, {10, 60, 30, 90}),
        rec(EMR_OFFSETCLIPRGN, {40, 0}),
        rec(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, int32_t(clRed), 0}),
        rec(EMR_SELECTOBJECT, {2}),
        rec(EMR_SELECTOBJECT, {int32_t(EMF_STOCK_OBJECT | NULL_PEN)}),
        rec(EMR_RECTANGLE, {0, 55, 100, 100}),
    }));
    EXPECT_EQ(img.pixel(11, 30), qRgb(0, 0, 255)) << "the frame";
    EXPECT_EQ(img.pixel(48, 30), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255)) << "inside the frame";
    EXPECT_EQ(img.pixel(75, 25), qRgb(0, 0, 0)) << "white inverted";
    EXPECT_EQ(img.pixel(20, 75), qRgb(255, 255, 255)) << "the old clip";
    EXPECT_EQ(img.pixel(60, 75), qRgb(255, 0, 0)) << "the moved clip";
}

TEST(MetafilePlayer, PolyTextOutDrawsEachString)
{
    const std::u16string texts[] = {u"one", u"two"};
    TEmfRecordBuilder poly(EMR_POLYTEXTOUTW);
    poly.Rect({0, 0, 100, 100}).U32(1).F32(0).F32(0).U32(2);
    const size_t parts = poly.Offset();
    for (int i = 0; i < 2; ++i)
        poly.I32(10).I32(20 + 30 * i).U32(3).U32(0).U32(0).Rect({0, 0, 0, 0}).U32(0);
    for (int i = 0; i < 2; ++i) {
        poly.Patch(parts + 40 * size_t(i) + 12, uint32_t(poly.Offset()));
        for (char16_t c : texts[i])
            poly.U16(c);
        poly.Pad4();
    }
    const TEmfRecord whole = poly.Finish();
    TRecordingCanvas canvas;
    TMetafilePlayer player(canvas);
    player.Play(handMade({whole}), {0, 0, 100, 100});
    EXPECT_EQ(player.SkippedRecords(), 0u);
    const auto calls = canvas.Find("ExtTextOut");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->text, "one");
    EXPECT_EQ(calls[1]->text, "two");

    // A string past the record's end: the record is passed over.
    TEmfRecord broken = whole;
    broken.SetU32(parts + 8, 1000);
    TRecordingCanvas other;
    TMetafilePlayer again(other);
    again.Play(handMade({broken}), {0, 0, 100, 100});
    EXPECT_EQ(again.SkippedRecords(), 1u);
    EXPECT_EQ(other.Count("ExtTextOut"), 0u);
}

// A metafile from elsewhere sets its own background: selecting a solid brush
// does not make the background opaque.
TEST(MetafilePlayer, ForeignBrushesLeaveTheBackgroundAlone)
{
    const TMetafile mf = handMade({
        rec(EMR_SETBKMODE, {TRANSPARENT}),
        rec(EMR_CREATEPEN, {1, PS_DASH, 1, 0, 0x000000}),
        rec(EMR_CREATEBRUSHINDIRECT, {2, BS_SOLID, 0x0000FF, 0}),
        rec(EMR_SELECTOBJECT, {1}),
        rec(EMR_SELECTOBJECT, {2}),
        rec(EMR_MOVETOEX, {0, 50}),
        rec(EMR_LINETO, {100, 50}),
    });
    QImage img = blank(100, 100);
    {
        TQtCanvas c(img);
        PlayMetafile(c, mf, {0, 0, 100, 100});
    }
    int black = 0, white = 0;
    for (int x = 0; x < 100; ++x) {
        black += img.pixel(x, 50) == qRgb(0, 0, 0);
        white += img.pixel(x, 50) == qRgb(255, 255, 255);
    }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 20);
}

// EXTTEXTOUTA text is read in the code page of the selected font's character
// set, as WMF TEXTOUT is.
TEST(MetafilePlayer, EightBitEmfTextReadsInTheFontsCharset)
{
    auto played = [](uint8_t charset, char byte) {
        TEmfRecordBuilder font(EMR_EXTCREATEFONTINDIRECTW);
        font.U32(1).I32(-12).I32(0).I32(0).I32(0).I32(FW_NORMAL);
        font.U8(0).U8(0).U8(0).U8(charset).U8(0).U8(0).U8(0).U8(0);
        for (int i = 0; i < 32; ++i)
            font.U16(i < 5 ? static_cast<uint16_t>("Arial"[i]) : 0);
        TEmfRecordBuilder text(EMR_EXTTEXTOUTA);
        text.Rect({0, 0, 100, 100}).U32(1).F32(0).F32(0);
        const size_t fields = text.Offset();
        text.I32(10).I32(20).U32(1).U32(0).U32(0).Rect({0, 0, 0, 0}).U32(0);
        text.Patch(fields + 12, uint32_t(text.Offset()));
        text.U8(static_cast<uint8_t>(byte));
        text.Pad4();
        TRecordingCanvas canvas;
        TMetafilePlayer player(canvas);
        player.Play(handMade({font.Finish(), rec(EMR_SELECTOBJECT, {1}), text.Finish()}), {0, 0, 100, 100});
        EXPECT_EQ(player.SkippedRecords(), 0u);
        const TCanvasCall* call = canvas.Last("ExtTextOut");
        return call ? call->text : std::string("(none)");
    };
    struct TCase {
        uint8_t charset;
        char byte;
        const char* text;
    };
    const TCase cases[] = {
        {0, '\x80', "\u20AC"},   // ANSI: the euro sign, not U+0080
        {204, '\xC0', "\u0410"}, // Cyrillic: A
        {204, '\x80', "\u0402"}, // Cyrillic: Dje
        {161, '\xC1', "\u0391"}, // Greek: Alpha
        {2, '\xC0', "\u00C0"},   // symbol: byte for byte
    };
    for (const TCase& c : cases)
        EXPECT_EQ(played(c.charset, c.byte), c.text) << int(c.charset);
}

// A transparent picture stretched far past the device is read only where it
// can reach the device: the record gives just the part asked for, and the
// playback draws what it draws on a device that holds the picture whole.
TEST(MetafilePlayer, TransparentBlitFarPastTheDeviceReadsThePartItShows)
{
    const TBitmap picture(KeyedTestPattern());
    const TMetafile mf = recordSequence([&](TCanvas& c) { c.TransparentBlt(0, 0, Side, Side, picture, 0, 0, 23, 17, clLime); });

    const TEmfRecord* blit = nullptr;
    for (const TEmfRecord& r : mf.Records())
        if (r.Type() == EMR_TRANSPARENTBLT)
            blit = &r;
    ASSERT_TRUE(blit);
    TEmrBitmap whole, part;
    ASSERT_TRUE(ReadBitmapRecord(*blit, whole));
    ASSERT_TRUE(ReadBitmapRecord(*blit, part, [](const TEmrBitmap&, QSize size) {
        EXPECT_EQ(size, QSize(23, 17));
        return QRect(3, 2, 5, 4);
    }));
    EXPECT_EQ(whole.ImageOrigin, QPoint(0, 0));
    EXPECT_EQ(part.ImageOrigin, QPoint(3, 2));
    EXPECT_EQ(part.Image, whole.Image.copy(3, 2, 5, 4));

    // Enlarged four times, upright and mirrored, across every edge of a
    // 40 x 30 image; the same moved onto a large one.
    constexpr int Shift = 400;
    const TRect boxes[] = {{-200, -150, 600, 650}, {630, 645, -170, -155}, {-13, -9, 37, 27}};
    for (const TRect& box : boxes) {
        QImage small = blank(40, 30), large = blank(1100, 1100);
        {
            TQtCanvas c(small);
            PlayMetafile(c, mf, box);
        }
        {
            TQtCanvas c(large);
            PlayMetafile(c, mf, {box.Left + Shift, box.Top + Shift, box.Right + Shift, box.Bottom + Shift});
        }
        int differ = 0, drawn = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                differ += small.pixel(x, y) != large.pixel(x + Shift, y + Shift);
                drawn += small.pixel(x, y) != qRgb(255, 255, 255);
            }
        EXPECT_EQ(differ, 0) << box.Left << "," << box.Top;
        EXPECT_GT(drawn, 0) << box.Left << "," << box.Top;
    }
}
