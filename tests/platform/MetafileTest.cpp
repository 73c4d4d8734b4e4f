// Enhanced and Windows metafiles: recording, the file image, the Windows
// metafile conversion and hostile input.

#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/QtRegion.h"

#include "tests/support/MetafileTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace {

// Reduces the picture to its record types in file order, so a whole sequence can be compared in
// one assertion. The closing EOF record is part of the list; the header is not, as it is kept
// apart from Records().
std::vector<uint32_t> typesOf(const TMetafile& mf)
{
    std::vector<uint32_t> t;
    for (const TEmfRecord& r : mf.Records())
        t.push_back(r.Type());
    return t;
}

// The pointers lead into mf.Records(), so they hold while the metafile lives and its records stay
// unchanged. Matches keep file order, which lets callers take [0] as the first one drawn.
std::vector<const TEmfRecord*> find(const TMetafile& mf, uint32_t type)
{
    std::vector<const TEmfRecord*> out;
    for (const TEmfRecord& r : mf.Records())
        if (r.Type() == type)
            out.push_back(&r);
    return out;
}

// Vector drawing without bitmaps: every kind of record the canvas writes.
void drawVectors(TCanvas& c)
{
    drawPenStyleLines(c, 10, 90, 10);
    // Geometric mode covers just the dashed line that follows and is switched off again before the
    // next shape. Leaving it on would turn later pens into extended ones, and the test that
    // expects exactly one EMR_EXTCREATEPEN would fail.
    c.SetGeometricPens(true);
    c.Pen().Style = psDash;
    c.Pen().SetWidth(4);
    c.MoveTo(100, 10);
    c.LineTo(190, 10);
    c.SetGeometricPens(false);
    c.Pen().SetWidth(1);
    c.Pen().Style = psSolid;

    drawBrushStyleBoxes(c, 10, 60, 80, 22);
    // The first world transform recorded here is checked later: it must shift by 140 in x and have
    // the sine of 0.5 as its eM12.
    drawTurnedShapes(c, {140, 120}, 20, 10, 5);

    const TPoint line[] = {{10, 100}, {30, 90}, {50, 110}, {70, 95}};
    c.Polyline(line, 4);
    const TPoint poly[] = {{10, 120}, {40, 120}, {25, 145}};
    c.Polygon(poly, 3);
    const TPoint bez[] = {{50, 150}, {60, 120}, {80, 180}, {90, 150}};
    c.PolyBezier(bez, 4);
    c.Ellipse(100, 130, 140, 160);
    c.Arc(10, 150, 50, 190, 50, 170, 30, 150);
    c.Pie(60, 160, 90, 190, 90, 175, 75, 160);
    c.Chord(100, 160, 140, 190, 140, 175, 100, 175);
    c.RoundRect(150, 150, 190, 190, 10, 10);
    c.SetPixel(195, 195, clBlue);

    c.Font().Name = "Liberation Sans";
    c.Font().Height = -14;
    // Escapement counts tenths of a degree, so 300 turns the text by 30 degrees. Setting it back
    // to 0 before the second string makes the canvas write a second font record; the tests rely on
    // exactly two fonts, the turned one first.
    c.Font().Escapement = 300;
    c.Font().Color = clNavy;
    c.SetBkMode(TRANSPARENT);
    c.TextOut(120, 60, "Turned");
    c.Font().Escapement = 0;
    c.TextOut(20, 30, "Level");
}

// Records into a metafile of preset size. The reference device has 4000 pixels over 1000 mm, which
// is 4 pixels per millimetre and agrees with the default ppmm; a caller that passes another ppmm
// no longer matches this header.
TMetafile record(const std::function<void(TMetafileCanvas&)>& draw, double ppmm = 4)
{
    TMetafile mf;
    mf.Header().Device = {4000, 4000};
    mf.Header().Millimeters = {1000, 1000};
    mf.Header().Micrometers = {1000000, 1000000};
    mf.SetWidth(200);
    mf.SetHeight(200);
    {
        // The canvas writes into mf, so it gets a block of its own and is gone before mf is
        // returned. Header and records are examined by the tests after that point.
        TMetafileCanvas canvas(mf, ppmm, ppmm);
        draw(canvas);
    }
    return mf;
}

} // namespace

// ---- recording and the file image ------------------------------------------------

TEST(MetafileRecording, SavedFileReadsBackTheSameRecordsAndHeader)
{
    TMetafile mf = record([](TMetafileCanvas& c) { drawVectors(c); });
    ASSERT_FALSE(mf.Empty());
    EXPECT_EQ(mf.Records().back().Type(), EMR_EOF);

    const std::vector<uint8_t> bytes = mf.SaveToBytes();
    TMetafile back;
    back.LoadFromBytes(bytes);
    EXPECT_TRUE(back.Enhanced());
    // Records are compared whole, so a change in any parameter byte shows up here, not just a
    // change of type or order.
    EXPECT_EQ(back.Records(), mf.Records());
    EXPECT_EQ(back.Header().Bounds, mf.Header().Bounds);
    EXPECT_EQ(back.Header().Frame, mf.Header().Frame);
    EXPECT_EQ(back.Header().Device, mf.Header().Device);
    EXPECT_EQ(back.Header().Micrometers, mf.Header().Micrometers);
    EXPECT_EQ(back.Header().Handles, mf.Header().Handles);
    EXPECT_EQ(back.Header().Description, u"Orvane");
    // Saving what was loaded must give the same bytes again, which also covers header fields that
    // are not compared one by one above.
    EXPECT_EQ(back.SaveToBytes(), bytes);

    // The header's byte count and record count describe the file.
    TEmfRecord head(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 108));
    // Offsets count from the start of the record, with its type and size included: the signature
    // lies at 40, the byte count at 48 and the record count at 52. The count is one more than
    // Records().size() because the header is itself a record.
    EXPECT_EQ(head.U32(40), EMF_SIGNATURE);
    EXPECT_EQ(head.U32(48), bytes.size());
    EXPECT_EQ(head.U32(52), mf.Records().size() + 1);

    QTemporaryDir dir;
    const std::string path = dir.filePath("picture.emf").toStdString();
    mf.SaveToFile(path);
    TMetafile fromFile;
    fromFile.LoadFromFile(path);
    EXPECT_EQ(fromFile.Records(), mf.Records());
}

TEST(MetafileRecording, FrameAndBoundsFollowTheReferenceDevice)
{
    // Preset size: the frame is the metafile's size; bounds cover what was drawn.
    TMetafile sized = record([](TMetafileCanvas& c) { c.Rectangle(10, 20, 50, 60); });
    // 200 pixels at 4 per millimetre are 50 mm, and the frame counts hundredths of a millimetre:
    // 5000.
    EXPECT_EQ(sized.Header().Frame, (TRect{0, 0, 5000, 5000}));
    EXPECT_EQ(sized.Width(), 200);
    // Bounds are inclusive. The rectangle fills pixels 10 to 49 across and 20 to 59 down, and the
    // pen adds one pixel on each side, giving 9, 19, 50, 60.
    EXPECT_EQ(sized.Header().Bounds, (TRect{9, 19, 50, 60}));

    // No size: the frame is the bounds at 4 pixels per millimetre.
    TMetafile free;
    {
        TMetafileCanvas c(free, 4, 4);
        // Without a pen the bounds get no extra pixel, so they end at 79 and 119, the last pixels
        // filled. The frame takes the outer edge instead: 40 / 4 = 10 mm gives 1000 and (79 + 1) /
        // 4 = 20 mm gives 2000.
        c.Pen().Style = psClear;
        c.Rectangle(40, 80, 80, 120);
        // 4 pixels per millimetre times 25.4 is 101.6, rounded to 102.
        EXPECT_EQ(c.DpiX(), 102);
    }
    EXPECT_EQ(free.Header().Bounds, (TRect{40, 80, 79, 119}));
    EXPECT_EQ(free.Header().Frame, (TRect{1000, 2000, 2000, 3000}));

    // The map mode and the world transform move the bounds to device units.
    TMetafile mapped;
    {
        TMetafileCanvas c(mapped, 4, 4);
        c.Pen().Style = psClear;
        c.SetMapMode(MM_LOMETRIC); // 0.1 mm, y up
        c.Rectangle(0, 0, 100, -50);
    }
    // 100 units of 0.1 mm are 10 mm or 40 pixels, hence 0 to 39. With y pointing up, -50 lies 5 mm
    // or 20 pixels below the origin, hence 0 to 19.
    EXPECT_EQ(mapped.Header().Bounds, (TRect{0, 0, 39, 19}));
}

TEST(MetafileRecording, WritesTheRecordsOfEachDrawingCall)
{
    TMetafile mf = record([](TMetafileCanvas& c) { drawVectors(c); });

    // One pen per style; the geometric dashed pen is an extended pen.
    std::set<uint32_t> penStyles;
    for (const TEmfRecord* r : find(mf, EMR_CREATEPEN))
        penStyles.insert(DecodePen(*r).Style);
    // The numbers run from PS_SOLID (0) to PS_INSIDEFRAME (6). A set is compared, so it does not
    // matter how often a pen is created again, but a style outside the range would fail.
    EXPECT_EQ(penStyles, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    auto ext = find(mf, EMR_EXTCREATEPEN);
    ASSERT_EQ(ext.size(), 1u);
    const TEmrPen geometric = DecodePen(*ext[0]);
    EXPECT_EQ(geometric.Style, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL | PS_DASH);
    EXPECT_EQ(geometric.Width, 4);

    // Brushes: solid, null and the six hatches.
    std::set<std::pair<uint32_t, uint32_t>> brushes;
    for (const TEmfRecord* r : find(mf, EMR_CREATEBRUSHINDIRECT)) {
        const TEmrBrush b = DecodeBrush(*r);
        // The hatch field has a meaning for hatched brushes alone. Others are entered with 0, so
        // that the lookups of the solid and null brush below do not depend on what the record
        // holds there.
        brushes.insert({b.Style, b.Style == BS_HATCHED ? b.Hatch : 0});
    }
    for (uint32_t h = 0; h <= 5; ++h)
        EXPECT_TRUE(brushes.count({BS_HATCHED, h})) << h;
    EXPECT_TRUE(brushes.count({BS_SOLID, 0}));
    EXPECT_TRUE(brushes.count({BS_NULL, 0}));

    // The turned font and its text.
    auto fonts = find(mf, EMR_EXTCREATEFONTINDIRECTW);
    ASSERT_EQ(fonts.size(), 2u);
    const TEmrFont turned = DecodeFont(*fonts[0]);
    EXPECT_EQ(turned.FaceName, "Liberation Sans");
    EXPECT_EQ(turned.Height, -14);
    EXPECT_EQ(turned.Escapement, 300);
    auto texts = find(mf, EMR_EXTTEXTOUTW);
    ASSERT_EQ(texts.size(), 2u);
    const TEmrExtTextOut t = DecodeExtTextOut(*texts[0]);
    EXPECT_EQ(t.Text, u"Turned");
    EXPECT_EQ(t.Reference, (TPoint{120, 60}));
    // One advance for each of the six letters of "Turned". The exact widths depend on the
    // installed font, so the loop asks just for a plausible minimum.
    ASSERT_EQ(t.Dx.size(), 6u);
    for (int32_t a : t.Dx)
        EXPECT_GT(a, 2);
    EXPECT_EQ(DecodeFont(*find(mf, EMR_EXTCREATEFONTINDIRECTW)[1]).Escapement, 0);
    auto colour = find(mf, EMR_SETTEXTCOLOR);
    ASSERT_FALSE(colour.empty());
    // Offset 8 is the first field behind the type and size that open each record. The font's
    // colour is not part of the font record; it travels as a record of its own.
    EXPECT_EQ(colour[0]->U32(8), static_cast<uint32_t>(clNavy));

    // Shapes in 16-bit form, transforms, saved states.
    const std::vector<uint32_t> t16 = typesOf(mf);
    auto has = [&](uint32_t type) { return std::find(t16.begin(), t16.end(), type) != t16.end(); };
    for (uint32_t type : {EMR_POLYLINE16, EMR_POLYGON16, EMR_POLYBEZIER16, EMR_ELLIPSE, EMR_RECTANGLE, EMR_ROUNDRECT,
                          EMR_ARC, EMR_PIE, EMR_CHORD, EMR_SETPIXELV, EMR_SAVEDC, EMR_RESTOREDC, EMR_SETWORLDTRANSFORM,
                          EMR_MODIFYWORLDTRANSFORM, EMR_SETBKMODE, EMR_MOVETOEX, EMR_LINETO})
        EXPECT_TRUE(has(type)) << type;
    // Each coordinate in drawVectors fits in 16 bits, so the wide form must not appear.
    EXPECT_FALSE(has(EMR_POLYLINE));
    EXPECT_EQ(find(mf, EMR_RESTOREDC)[0]->I32(8), -1);
    // The transform's six floats fill bytes 8 to 31, which is why the mode of the modify record is
    // read at 32 further down.
    const XFORM x = DecodeXform(*find(mf, EMR_SETWORLDTRANSFORM)[0], 8);
    EXPECT_FLOAT_EQ(x.eDx, 140);
    EXPECT_FLOAT_EQ(x.eM12, std::sin(0.5f));
    EXPECT_EQ(find(mf, EMR_MODIFYWORLDTRANSFORM)[0]->U32(32), static_cast<uint32_t>(MWT_LEFTMULTIPLY));
    const TEmrPoly bez = DecodePoly(*find(mf, EMR_POLYBEZIER16)[0]);
    EXPECT_EQ(bez.Points, (std::vector<TPoint>{{50, 150}, {60, 120}, {80, 180}, {90, 150}}));
    // This is the box of the control points, not of the curve: y runs from 120 to 180, the heights
    // of the two inner points, although the curve itself does not reach them.
    EXPECT_EQ(bez.Bounds, (TRect{50, 120, 90, 180}));
}

// Readers that draw what came before at each object selection lose a move
// followed by a new pen: every line's pen is selected before its move.
TEST(MetafileRecording, PenIsSelectedBeforeTheMoveOfItsLine)
{
    TMetafile mf = record([](TMetafileCanvas& c) {
        test::drawPenStyleLines(c, 10, 90, 10);
        // The pen changed between the move and the line.
        c.MoveTo(10, 80);
        // A pen change is not written at once but when something is drawn with it. The canvas must
        // then select the pen and write the move again, or the line would follow a selection with
        // no move in between.
        c.Pen().Color = clRed;
        c.LineTo(90, 80);
        const TPoint curve[] = {{40, 60}, {60, 100}, {90, 90}};
        c.Pen().Color = clBlue;
        c.PolyBezierTo(curve, 3);
    });
    // Tracks whether a move has been seen since the last object selection. A line does not reset
    // the flag, so several lines in a row may share one move as long as no object is selected
    // between them.
    bool moved = false;
    int lines = 0;
    for (const TEmfRecord& r : mf.Records()) {
        switch (r.Type()) {
        case EMR_MOVETOEX: moved = true; break;
        case EMR_SELECTOBJECT: moved = false; break;
        case EMR_LINETO:
        case EMR_POLYBEZIERTO16:
            EXPECT_TRUE(moved) << "a line with no move after its pen";
            ++lines;
            break;
        default: break;
        }
    }
    // Seven from drawPenStyleLines, then the red line and the blue curve.
    EXPECT_EQ(lines, 9);
    // The second move of the changed pen goes where the first went.
    const auto moves = find(mf, EMR_MOVETOEX);
    ASSERT_GE(moves.size(), 2u);
    // The curve starts where the red line ended, so the move repeated after the blue pen goes to
    // (90, 80), not back to the last MoveTo.
    EXPECT_EQ(moves[moves.size() - 1]->PointL(8), (TPoint{90, 80}));
    EXPECT_EQ(moves[moves.size() - 2]->PointL(8), (TPoint{10, 80}));
}

TEST(MetafileRecording, LargeCoordinatesUseThe32BitForms)
{
    TMetafile mf = record([](TMetafileCanvas& c) {
        // Signed 16-bit values end at -32768 and 32767. One coordinate beyond that is enough to
        // force the wide form for the whole record, even though the other points are small.
        const TPoint far[] = {{0, 0}, {40000, 10}, {-40000, 20}};
        c.Polyline(far, 3);
        c.Polygon(far, 3);
        const TPoint bez[] = {{0, 0}, {1, 1}, {2, 2}, {70000, 3}};
        c.PolyBezier(bez, 4);
        c.MoveTo(0, 0);
        // The first point is left out because the current position, set by the MoveTo, already
        // supplies the start of the curve. Three points make one segment.
        c.PolyBezierTo(bez + 1, 3);
    });
    for (uint32_t type : {EMR_POLYLINE, EMR_POLYGON, EMR_POLYBEZIER, EMR_POLYBEZIERTO}) {
        auto r = find(mf, type);
        ASSERT_EQ(r.size(), 1u) << type;
        // The last point carries the large value. Cut to 16 bits, -40000 would come back as 25536
        // and 70000 as 4464, so the comparison catches a record of the right type with narrowed
        // contents.
        EXPECT_EQ(DecodePoly(*r[0]).Points.back().X, type == EMR_POLYLINE || type == EMR_POLYGON ? -40000 : 70000);
    }
}

// Walks the records like a player: every selected or deleted object exists,
// and no object is deleted while a saved state still holds it.
TEST(MetafileRecording, ObjectTableStaysConsistentThroughSavedStates)
{
    TMetafile mf = record([](TMetafileCanvas& c) {
        // Each round saves twice, so the loop ends six levels deep. RestoreDC(2) returns to the
        // state saved second and leaves one level, which the RestoreDC(-1) after it takes off.
        for (int round = 0; round < 3; ++round) {
            c.Pen().Color = RGB(10 * round, 0, 0);
            c.Brush().Color = RGB(0, 10 * round, 0);
            c.Rectangle(0, 0, 10, 10);
            c.SaveDC();
            c.Pen().Color = clLime;
            c.Brush().Style = bsCross;
            c.Font().Height = -20 - round;
            c.TextOut(5, 5, "x");
            c.Rectangle(0, 0, 20, 20);
            c.SaveDC();
            c.Pen().Color = clAqua;
            c.Ellipse(0, 0, 5, 5);
        }
        c.RestoreDC(2); // back to depth 1: two levels dropped at once
        c.Rectangle(1, 1, 2, 2);
        c.RestoreDC(-1);
        c.Rectangle(1, 1, 3, 3);
        // Nothing is saved any more, so a relative and an absolute restore both fail. They must
        // not write a record either, since the walk below would find a restore with no state to
        // match it.
        EXPECT_FALSE(c.RestoreDC(-1));
        EXPECT_FALSE(c.RestoreDC(5));
    });

    // The walk keeps its own model of a player: the filled table slots, the current selection and
    // a stack of saved selections.
    std::set<uint32_t> live;
    struct TSel {
        // 0 stands for nothing selected yet. It cannot clash with a real object, because index 0
        // of the table is reserved for the metafile itself.
        uint32_t pen = 0, brush = 0, font = 0;
    } sel;
    std::map<uint32_t, int> kind; // 1 pen, 2 brush, 3 font
    std::vector<TSel> stack;
    for (const TEmfRecord& r : mf.Records()) {
        switch (r.Type()) {
        case EMR_CREATEPEN:
        case EMR_EXTCREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t index = r.U32(8);
            EXPECT_FALSE(live.count(index)) << "index in use " << index;
            // Handles counts the reserved slot 0 too, so the highest valid index is Handles - 1.
            EXPECT_LT(index, mf.Header().Handles);
            live.insert(index);
            kind[index] = r.Type() == EMR_CREATEBRUSHINDIRECT ? 2 : r.Type() == EMR_EXTCREATEFONTINDIRECTW ? 3 : 1;
            break;
        }
        case EMR_SELECTOBJECT: {
            const uint32_t index = r.U32(8);
            // A stock object would fail here as well: the canvas is expected to create each object
            // it selects. ASSERT stops the test, since the lines after it would work on a slot of
            // unknown kind.
            ASSERT_TRUE(live.count(index)) << "selects a dead object " << index;
            (kind[index] == 1 ? sel.pen : kind[index] == 2 ? sel.brush : sel.font) = index;
            break;
        }
        case EMR_DELETEOBJECT: {
            const uint32_t index = r.U32(8);
            ASSERT_TRUE(live.count(index));
            EXPECT_TRUE(index != sel.pen && index != sel.brush && index != sel.font) << "deletes a selected object";
            // Checking the current selection is not enough. A pen replaced after SaveDC is no
            // longer selected, yet a later restore brings it back, so it has to stay in the table
            // until that level is gone.
            for (const TSel& s : stack)
                EXPECT_TRUE(index != s.pen && index != s.brush && index != s.font) << "deletes a saved object";
            live.erase(index);
            break;
        }
        case EMR_SAVEDC: stack.push_back(sel); break;
        case EMR_RESTOREDC: {
            const int32_t rel = r.I32(8);
            // The file must hold relative restores, even where the canvas was called with an
            // absolute level such as 2.
            ASSERT_LT(rel, 0);
            ASSERT_LE(static_cast<size_t>(-rel), stack.size());
            // rel is negative, and the unsigned sum wraps to the right index: with six states and
            // rel = -5 it is 1, the second state saved. The state is read before resize drops it
            // along with those above it.
            sel = stack[stack.size() + rel];
            stack.resize(stack.size() + rel);
            for (uint32_t i : {sel.pen, sel.brush, sel.font})
                EXPECT_TRUE(i == 0 || live.count(i)) << "restored a deleted object";
            break;
        }
        default: break;
        }
    }
    // The saves and restores in the file must balance, so that a player ends where it began.
    EXPECT_TRUE(stack.empty());
}

TEST(MetafileRecording, PathsAndClipsAreRecordedAndReadBack)
{
    TMetafile mf = record([](TMetafileCanvas& c) {
        c.BeginPath();
        c.MoveTo(10, 10);
        c.LineTo(50, 10);
        c.LineTo(50, 40);
        c.CloseFigure();
        const TPoint bez[] = {{60, 60}, {70, 50}, {80, 70}};
        c.PolyBezierTo(bez, 3);
        c.EndPath();
        std::vector<TPoint> pts;
        std::vector<uint8_t> types;
        // Inside the lambda a failed ASSERT leaves only the lambda; the checks after record()
        // still run.
        ASSERT_TRUE(c.GetPath(pts, types));
        // CloseFigure adds no point; it sets a flag on the last one. The curve then opens a new
        // figure with a move to where the pen stood, so (50, 40) appears twice, first as the end
        // of a line and then as a start.
        EXPECT_EQ(pts, (std::vector<TPoint>{{10, 10}, {50, 10}, {50, 40}, {50, 40}, {60, 60}, {70, 50}, {80, 70}}));
        EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO,
                                               PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO}));
        c.StrokeAndFillPath();
        // Drawing a path uses it up, so there is nothing left to read back.
        EXPECT_FALSE(c.GetPath(pts, types));

        c.BeginPath();
        c.Rectangle(0, 0, 40, 20);
        c.EndPath();
        HRGN r = c.PathToRegion();
        ASSERT_NE(r, 0u);
        TRect box;
        GetRgnBox(r, box);
        EXPECT_EQ(box, (TRect{0, 0, 40, 20}));
        EXPECT_EQ(c.SelectClipRgn(r), SIMPLEREGION);
        // The region is deleted while it is still the clip. The calls below expect the clip to be
        // intact, so the canvas must not depend on the caller's handle after SelectClipRgn.
        DeleteRgn(r);
        EXPECT_EQ(c.IntersectClipRect({10, 5, 100, 100}), SIMPLEREGION);
        ASSERT_EQ(c.GetClipBox(box), SIMPLEREGION);
        // The overlap of (0, 0, 40, 20) with (10, 5, 100, 100).
        EXPECT_EQ(box, (TRect{10, 5, 40, 20}));
        c.SaveDC();
        // Selecting 0 removes the clip. It happens between a save and a restore, so GetClipRgn
        // must report 0 (no clip) here and 1 again once the state is back.
        c.SelectClipRgn(0);
        HRGN probe = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.GetClipRgn(probe), 0);
        c.RestoreDC(-1);
        EXPECT_EQ(c.GetClipRgn(probe), 1);
        DeleteRgn(probe);
    });
    auto clips = find(mf, EMR_EXTSELECTCLIPRGN);
    // One record for the region and one for its removal. RestoreDC brings the old clip back
    // without writing it again, as a player restores it by itself.
    ASSERT_EQ(clips.size(), 2u);
    const TEmrRegion g = DecodeRegion(*clips[0]);
    EXPECT_EQ(g.Mode, static_cast<uint32_t>(RGN_COPY));
    ASSERT_EQ(g.Rects.size(), 1u);
    EXPECT_EQ(g.Rects[0], (TRect{0, 0, 40, 20}));
    EXPECT_TRUE(DecodeRegion(*clips[1]).Empty);
    EXPECT_EQ(find(mf, EMR_INTERSECTCLIPRECT).size(), 1u);
    EXPECT_EQ(find(mf, EMR_POLYBEZIERTO16).size(), 1u);
    EXPECT_EQ(find(mf, EMR_STROKEANDFILLPATH).size(), 1u);
}

TEST(MetafileRecording, TextMetricsComeFromTheFontAtTheReferenceResolution)
{
    TMetafile mf;
    TMetafileCanvas c(mf, 4, 4);
    c.Font().Name = "Liberation Sans";
    c.Font().Height = -40;
    const TTextMetric m = c.TextMetrics();
    // A negative height asks for the size of the letters without the space above them, so the full
    // line comes out taller than 40. The tolerance leaves room for rounding and for the version of
    // the font.
    EXPECT_NEAR(m.Ascent, 36, 3);
    EXPECT_NEAR(m.Height, 46, 3);
    const TSize one = c.TextExtent("MMMM");
    c.SetTextCharacterExtra(2);
    // The extra space is added to each of the four letters: 4 × 2 = 8.
    EXPECT_EQ(c.TextExtent("MMMM").cx, one.cx + 8);
    c.Font().Height = 46; // cell height
    EXPECT_NEAR(c.TextMetrics().Height, 46, 1);
    TRect rc{0, 0, 1000, 0};
    // DT_CALCRECT measures instead of drawing, and the return value is the height of both lines.
    EXPECT_EQ(c.DrawText("one\ntwo", rc, DT_CALCRECT), 2 * c.TextMetrics().Height);
    // A metafile has no pixels to read, so the answer is the invalid colour.
    EXPECT_EQ(c.GetPixel(1, 1), -1);
}

// Text put in a rectangle at the ends of the integer range (a dimension far
// off the page copied as a metafile): each line is placed where the sums
// say, held to the range, never wrapped round to its other end.
TEST(MetafileRecording, DrawTextAtTheEndsOfTheRangeIsHeldThere)
{
    // The sums are done in 64 bits and cut back at the end, as they would overflow in 32. The
    // limits are static because std::clamp takes references and the lambda captures nothing.
    static constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    const auto held = [](int64_t v) { return int32_t(std::clamp(v, lo, hi)); };
    struct Case {
        const char* Name;
        TRect Box;
        uint32_t Flags;
        const char* Text;
    };
    const Case cases[] = {
        {"three lines down to the high end", {0, INT32_MAX - 10, 100, INT32_MAX}, 0, "a\nb\nc"},
        {"right-aligned at the low end", {INT32_MIN, 0, INT32_MIN + 5, 100}, DT_RIGHT, "wide"},
        {"centred across the whole range", {INT32_MIN, 0, INT32_MAX, 100}, DT_CENTER, "ab"},
        {"one line centred in a box upside down",
         {0, INT32_MAX, 100, INT32_MIN},
         DT_SINGLELINE | DT_VCENTER,
         "ab"},
        {"one line at the bottom of the low end",
         {0, INT32_MIN, 100, INT32_MIN + 3},
         DT_SINGLELINE | DT_BOTTOM,
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int64_t h = 0;
        // Filled in the order a, b, c, wide, ab, so "wide" is at index 3 and "ab" at 4. They are
        // measured on the recording canvas, with the font that draws the text.
        std::vector<int64_t> widths;
        const TMetafile mf = RecordMetafile(200, [&](TCanvas& canvas) {
            canvas.Font().Name = "Liberation Sans";
            canvas.Font().Height = -14;
            h = canvas.TextMetrics().Height;
            for (const char* line : {"a", "b", "c", "wide", "ab"})
                widths.push_back(canvas.TextExtent(line).cx);
            // DrawText takes the rectangle as a variable it may change, hence the copy of the
            // constant case.
            TRect box = c.Box;
            canvas.DrawText(c.Text, box, c.Flags);
        });
        ASSERT_GT(h, 0);
        const int64_t w = std::string_view(c.Text) == "wide" ? widths[3] : widths[4];
        const TRect& b = c.Box;
        std::vector<TPoint> expected;
        // Expected positions, one branch for each case. With "ab" 15 wide, the centred text starts
        // at -2147483648 + (4294967295 - 15) / 2 = -8; the width of that box alone does not fit in
        // 32 bits. In the first case the sum is held after each line, so once a line has reached
        // the end the next one stays there.
        if (c.Flags == 0)
            expected = {{0, b.Top}, {0, held(b.Top + h)}, {0, held(held(b.Top + h) + h)}};
        else if (c.Flags == DT_RIGHT)
            expected = {{held(b.Right - w), 0}};
        else if (c.Flags == DT_CENTER)
            expected = {{held(b.Left + (int64_t(b.Right) - b.Left - w) / 2), 0}};
        else if (c.Flags & DT_VCENTER)
            expected = {{0, held(b.Top + (int64_t(b.Bottom) - b.Top - h) / 2)}};
        else
            expected = {{0, held(b.Bottom - h)}};
        std::vector<TPoint> placed;
        for (const TEmfRecord* r : find(mf, EMR_EXTTEXTOUTW))
            placed.push_back(DecodeExtTextOut(*r).Reference);
        EXPECT_EQ(placed, expected);
    }

    // Measured: the rectangle grows to the end of the range and no further.
    const TMetafile mf = RecordMetafile(200, [](TCanvas& canvas) {
        canvas.Font().Name = "Liberation Sans";
        canvas.Font().Height = -14;
        TRect box{INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX};
        // The returned height is the true one, although the rectangle has no room left to show it.
        EXPECT_EQ(canvas.DrawText("one\ntwo", box, DT_CALCRECT), 2 * canvas.TextMetrics().Height);
        EXPECT_EQ(box, (TRect{INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}));
    });
    EXPECT_TRUE(find(mf, EMR_EXTTEXTOUTW).empty());
}

// ---- Windows metafiles ----------------------------------------------------------------------

namespace {

// A placeable Windows metafile with the common records, built byte by byte.
std::vector<uint8_t> sampleWmf(bool placeable)
{
    TBytes body;
    wmfRecord(body, META_SETMAPMODE, {MM_ANISOTROPIC});
    wmfRecord(body, META_SETWINDOWORG, {-50, 100});         // y, x
    wmfRecord(body, META_SETWINDOWEXT, {1000, 2000});       // y, x
    // Colours are split into two words, low word first, with red in the lowest byte: 0x00FF and
    // 0x0000 make pure red. The brush in the next record has 0xFF00 in its low word, pure green.
    wmfRecord(body, META_CREATEPENINDIRECT, {PS_DASH, 3, 0, 0x00FF, 0x0000}); // style, width x, y, colour
    wmfRecord(body, META_CREATEBRUSHINDIRECT, {BS_HATCHED, 0xFF00, 0x0000, HS_CROSS});
    std::string face("Arial");
    face.resize(32, '\0');
    // Small fields share words: 0x0001 is italic in the low byte and underline in the high one,
    // 0x0100 is no strikeout and character set 1. The face is cut to seven bytes, "Arial" and two
    // zeros, so the reader must cope with a name field shorter than the full 32.
    wmfRecord(body, META_CREATEFONTINDIRECT, {-120, 0, 900, 900, 700, 0x0001, 0x0100, 0, 0}, face.substr(0, 7));
    // Windows metafiles give objects no numbers. Each creation takes the lowest free slot, so 0, 1
    // and 2 are the pen, the brush and the font in the order created above.
    wmfRecord(body, META_SELECTOBJECT, {0});
    wmfRecord(body, META_SELECTOBJECT, {1});
    wmfRecord(body, META_SELECTOBJECT, {2});
    wmfRecord(body, META_SETTEXTCOLOR, {0x3412, 0x0056});
    wmfRecord(body, META_POLYLINE, {3, 100, -50, 600, 450, 1100, -50});
    wmfRecord(body, META_POLYGON, {4, 200, 0, 400, 0, 400, 200, 200, 200});
    // First the number of polygons, then the point count of each, then the points of both in one
    // run.
    wmfRecord(body, META_POLYPOLYGON, {2, 3, 3, 0, 0, 10, 0, 5, 10, 20, 20, 30, 20, 25, 30});
    wmfRecord(body, META_ELLIPSE, {900, 1900, 500, 1500}); // b, r, t, l
    wmfRecord(body, META_RECTANGLE, {300, 800, 100, 600});
    wmfRecord(body, META_MOVETO, {20, 10});
    wmfRecord(body, META_LINETO, {40, 30});
    // Parameters run backwards: the end point, the start point, then bottom, right, top and left,
    // each pair with y before x.
    wmfRecord(body, META_ARC, {0, 0, 10, 10, 50, 50, 0, 0});
    // TEXTOUT keeps its position behind the padded string.
    body.u32(3 + 1 + 3 + 2).u16(META_TEXTOUT).i16(5).bytes("Hello").b.push_back(0);
    // The size of nine words given for this record is made up of three for the record head, one
    // for the length, three for five letters and a padding byte, and two for this position.
    body.i16(700).i16(150); // y, x
    wmfRecord(body, META_EXTTEXTOUT, {800, 160, 2, ETO_OPAQUE, 150, 700, 300, 900}, "Ab");
    wmfRecord(body, META_SAVEDC, {});
    wmfRecord(body, META_RESTOREDC, {-1});
    wmfRecord(body, META_DELETEOBJECT, {0});
    wmfRecord(body, META_CREATEPENINDIRECT, {PS_SOLID, 1, 0, 0, 0}); // takes the freed slot 0
    wmfRecord(body, META_EOF, {});

    TBytes file;
    if (placeable) {
        // The box runs from (100, -50) to (2100, 950) at 1000 units per inch. The last field, the
        // checksum, is left at 0, and the file is still expected to load.
        file.u32(WMF_PLACEABLE_KEY).u16(0).i16(100).i16(-50).i16(2100).i16(950).u16(1000).u32(0).u16(0);
    }
    // Sizes in this header are in 16-bit words: nine for the header itself, then half the bytes of
    // the body.
    file.u16(1).u16(9).u16(0x0300).u32(static_cast<uint32_t>(9 + body.b.size() / 2)).u16(3).u32(16).u16(0);
    file.b.insert(file.b.end(), body.b.begin(), body.b.end());
    return file.b;
}

} // namespace

TEST(WindowsMetafile, CommonRecordsBecomeTheirEnhancedEquivalents)
{
    TMetafile mf;
    mf.LoadFromBytes(sampleWmf(true));
    EXPECT_FALSE(mf.Enhanced());

    // The box of 2000 × 1000 units at 1000 units per inch: 2 × 1 inch.
    EXPECT_EQ(mf.Header().Frame, (TRect{0, 0, 5080, 2540}));
    // 2 inches at 96 pixels per inch. The frame above is the same size in hundredths of a
    // millimetre, 2 × 2540.
    EXPECT_EQ(mf.Width(), 192);
    // Three slots and the reserved index 0. The pen created at the end reuses a freed slot and
    // does not raise the count.
    EXPECT_EQ(mf.Header().Handles, 4u);

    // The first five records are put in by the conversion to map the box to the viewport; the
    // file's own records follow from index 5. The checks below address records by position, so a
    // new record in the sample shifts the later indices.
    const std::vector<uint32_t> expected = {
        EMR_SETMAPMODE, EMR_SETWINDOWORGEX, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTORGEX, EMR_SETVIEWPORTEXTEX, // box
        EMR_SETMAPMODE, EMR_SETWINDOWORGEX, EMR_SETWINDOWEXTEX, EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT,
        EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_SETTEXTCOLOR,
        EMR_POLYLINE16, EMR_POLYGON16, EMR_POLYPOLYGON16, EMR_ELLIPSE, EMR_RECTANGLE, EMR_MOVETOEX, EMR_LINETO,
        EMR_ARC, EMR_EXTTEXTOUTW, EMR_EXTTEXTOUTW, EMR_SAVEDC, EMR_RESTOREDC, EMR_DELETEOBJECT, EMR_CREATEPEN,
        EMR_EOF};
    ASSERT_EQ(typesOf(mf), expected);
    const auto& r = mf.Records();

    EXPECT_EQ(r[1].PointL(8), (TPoint{100, -50}));
    EXPECT_EQ(r[2].PointL(8), (TPoint{2000, 1000}));
    // The box in pixels at 96 per inch, 2 × 1 inches.
    EXPECT_EQ(r[4].PointL(8), (TPoint{192, 96}));
    EXPECT_EQ(r[6].PointL(8), (TPoint{100, -50}));
    EXPECT_EQ(r[7].PointL(8), (TPoint{2000, 1000}));

    const TEmrPen pen = DecodePen(r[8]);
    // Slot numbers move up by one, because index 0 is reserved in an enhanced metafile: slot 0
    // becomes index 1. Selections and deletions have to shift in the same way.
    EXPECT_EQ(pen.Index, 1u);
    EXPECT_EQ(pen.Style, static_cast<uint32_t>(PS_DASH));
    EXPECT_EQ(pen.Width, 3);
    EXPECT_EQ(pen.Color, clRed);
    const TEmrBrush brush = DecodeBrush(r[9]);
    EXPECT_EQ(brush.Index, 2u);
    EXPECT_EQ(brush.Style, static_cast<uint32_t>(BS_HATCHED));
    EXPECT_EQ(brush.Color, clLime);
    EXPECT_EQ(brush.Hatch, static_cast<uint32_t>(HS_CROSS));
    const TEmrFont font = DecodeFont(r[10]);
    EXPECT_EQ(font.Index, 3u);
    EXPECT_EQ(font.FaceName, "Arial");
    EXPECT_EQ(font.Height, -120);
    EXPECT_EQ(font.Escapement, 900);
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.Italic, 1);
    EXPECT_EQ(font.Underline, 0);
    EXPECT_EQ(font.Charset, 1);
    EXPECT_EQ(r[11].U32(8), 1u);
    EXPECT_EQ(r[13].U32(8), 3u);
    EXPECT_EQ(r[14].U32(8), 0x563412u);

    EXPECT_EQ(DecodePoly(r[15]).Points, (std::vector<TPoint>{{100, -50}, {600, 450}, {1100, -50}}));
    EXPECT_EQ(DecodePoly(r[16]).Points.size(), 4u);
    const TEmrPolyPoly pp = DecodePolyPoly(r[17]);
    EXPECT_EQ(pp.Counts, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(pp.Points[3], (TPoint{20, 20}));
    // The sample gave bottom, right, top, left; the enhanced record has them in the usual order.
    EXPECT_EQ(r[18].RectL(8), (TRect{1500, 500, 1900, 900}));
    EXPECT_EQ(r[19].RectL(8), (TRect{600, 100, 800, 300}));
    EXPECT_EQ(r[20].PointL(8), (TPoint{10, 20}));
    EXPECT_EQ(r[22].RectL(8), (TRect{0, 0, 50, 50}));
    EXPECT_EQ(r[22].PointL(24), (TPoint{10, 10}));

    const TEmrExtTextOut hello = DecodeExtTextOut(r[23]);
    EXPECT_EQ(hello.Text, u"Hello");
    EXPECT_EQ(hello.Reference, (TPoint{150, 700}));
    const TEmrExtTextOut ab = DecodeExtTextOut(r[24]);
    EXPECT_EQ(ab.Text, u"Ab");
    EXPECT_EQ(ab.Reference, (TPoint{160, 800}));
    EXPECT_EQ(ab.Options, static_cast<uint32_t>(ETO_OPAQUE));
    EXPECT_EQ(ab.Rect, (TRect{150, 700, 300, 900}));

    EXPECT_EQ(r[26].I32(8), -1);
    EXPECT_EQ(r[27].U32(8), 1u);
    // The new pen took the slot freed by the deletion just before, so its index is 1 again.
    EXPECT_EQ(DecodePen(r[28]).Index, 1u);

    // The converted picture saves and reads back as an enhanced metafile.
    TMetafile back;
    back.LoadFromBytes(mf.SaveToBytes());
    EXPECT_TRUE(back.Enhanced());
    EXPECT_EQ(back.Records(), mf.Records());
}

TEST(WindowsMetafile, PlainFileTakesItsBoxFromTheWindow)
{
    TMetafile mf;
    mf.LoadFromBytes(sampleWmf(false));
    EXPECT_FALSE(mf.Enhanced());
    // Window (100, -50) extent (2000, 1000) at 96 units per inch.
    EXPECT_EQ(mf.Width(), 2000);
    // At 96 units per inch one window unit is one pixel, so the extent of 2000 × 1000 is also the
    // size.
    EXPECT_EQ(mf.Height(), 1000);
    EXPECT_EQ(mf.Records()[1].PointL(8), (TPoint{100, -50}));

    // A clipboard picture gives its box and resolution.
    const std::vector<uint8_t> bytes = sampleWmf(false);
    const TRect box{0, 0, 1440, 720};
    TMetafile clip;
    // 1440 units at 1440 per inch are one inch and 720 are half an inch: 2540 and 1270 hundredths
    // of a millimetre. The values passed in win over the window records inside the file.
    clip.LoadFromWmfBytes(bytes.data(), bytes.size(), &box, 1440);
    EXPECT_EQ(clip.Header().Frame, (TRect{0, 0, 2540, 1270}));
}

TEST(WindowsMetafile, DamagedRecordsAreSkippedAndDamagedFilesRefused)
{
    // A polyline claiming more points than its record holds is passed over;
    // a selection of a slot that was never filled writes nothing.
    TBytes body;
    wmfRecord(body, META_POLYLINE, {30000, 1, 2, 3, 4});
    wmfRecord(body, META_SELECTOBJECT, {2});
    // Stored as a signed word, this is slot 40000, far outside the table of three objects.
    wmfRecord(body, META_SELECTOBJECT, {40000 - 65536});
    wmfRecord(body, META_CREATEPENINDIRECT, {0, 1}); // too short
    wmfRecord(body, META_RESTOREDC, {-3});           // nothing saved
    wmfRecord(body, META_LINETO, {5, 6});
    wmfRecord(body, META_EOF, {});
    TBytes file;
    // The file size and largest record size are left at 0. The picture must load all the same, so
    // the reader has to go by the records themselves.
    file.u16(1).u16(9).u16(0x0300).u32(0).u16(3).u32(0).u16(0);
    file.b.insert(file.b.end(), body.b.begin(), body.b.end());
    TMetafile mf;
    mf.LoadFromBytes(file.b);
    std::vector<uint32_t> types = typesOf(mf);
    // The five box records are skipped. Of the seven records in the body just the line and the end
    // survive, which shows that reading goes on behind a damaged one.
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + 5, types.end()), (std::vector<uint32_t>{EMR_LINETO, EMR_EOF}));

    // Structural damage: the file is refused and the metafile kept.
    struct TCase {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<TCase> cases;
    {
        TBytes f;
        f.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
        // Sizes are in words and the record head alone takes three, so 2 cannot be right. A reader
        // that trusted it would step into the middle of the record.
        f.u32(2).u16(META_SAVEDC); // size below the record header
        cases.push_back({"size too small", f.b});
    }
    {
        TBytes f;
        f.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
        f.u32(0x7FFFFFFF).u16(META_SAVEDC);
        cases.push_back({"size beyond the file", f.b});
    }
    {
        TBytes f;
        f.u32(WMF_PLACEABLE_KEY).u16(0).u16(0);
        cases.push_back({"placeable header cut", f.b});
    }
    {
        TBytes f;
        f.u16(1).u16(12).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
        cases.push_back({"header size wrong", f.b});
    }
    TMetafile keep = record([](TMetafileCanvas& c) { c.Rectangle(0, 0, 5, 5); });
    // A copy, not a reference: it has to keep the old records for comparison even if a failed load
    // disturbs those in keep.
    const auto before = keep.Records();
    for (const TCase& c : cases) {
        EXPECT_THROW(keep.LoadFromBytes(c.bytes), EMetafileError) << c.name;
        EXPECT_EQ(keep.Records(), before) << c.name;
    }
}

// ---- hostile enhanced metafiles ------------------------------------------------------------------

namespace {

// Wraps the given records into a file image. Saving supplies the header and, where the list has
// none, the closing EOF record.
std::vector<uint8_t> emfWith(const std::vector<TEmfRecord>& records)
{
    TMetafile mf;
    mf.Records() = records;
    return mf.SaveToBytes();
}

// Writes the value low byte first, as the file format stores it. There is no range check: at + 4
// must not exceed the size of b.
void setU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(MetafileInput, BrokenFilesGiveAClearError)
{
    const std::vector<uint8_t> good = emfWith({TEmfRecordBuilder(EMR_MOVETOEX).I32(1).I32(2).Finish()});
    const size_t first = EMF_HEADER_EXT2_SIZE; // a header without description
    // Makes sure the first record starts where the header ends. The damage below is aimed at
    // offsets relative to first and would otherwise hit the wrong field.
    ASSERT_EQ(TEmfRecord(std::vector<uint8_t>(good.begin() + first, good.end())).Type(), EMR_MOVETOEX);

    struct TCase {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    // Offset 4 is the header's size field and first + 4 that of the record behind it. A size of 0
    // would keep a reader on the same spot; 18 is not a multiple of four. 0xFFFFFFF0 is one, so it
    // gets past that check and must be caught against the length of the file.
    const TCase cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "Not a metafile"},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(80); }, "Metafile header is truncated"},
        {"header size beyond the file", [](std::vector<uint8_t>& b) { setU32(b, 4, 0x10000); }, "Metafile header is truncated"},
        {"header size below its fields", [](std::vector<uint8_t>& b) { setU32(b, 4, 40); }, "Metafile header is truncated"},
        {"record size zero", [&](std::vector<uint8_t>& b) { setU32(b, first + 4, 0); }, "Metafile record has an invalid size"},
        {"record size odd", [&](std::vector<uint8_t>& b) { setU32(b, first + 4, 18); }, "Metafile record has an invalid size"},
        {"record beyond the file", [&](std::vector<uint8_t>& b) { setU32(b, first + 4, 0xFFFFFFF0); }, "Metafile record is truncated"},
        {"record head cut", [&](std::vector<uint8_t>& b) { b.resize(first + 4); }, "Metafile record is truncated"},
        {"second header", [&](std::vector<uint8_t>& b) { setU32(b, first, EMR_HEADER); }, "Metafile has a second header"},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        TMetafile mf;
        // EXPECT_THROW would check the type of the exception alone; the message is compared as
        // well, to show that each kind of damage is told apart.
        try {
            mf.LoadFromBytes(bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EMetafileError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }

    // Damage that can be read around: a description outside the header is
    // dropped, a missing EOF is supplied.
    std::vector<uint8_t> odd = good;
    // Offsets 60 and 64 hold the length and the position of the description. With the EOF cut off
    // too, the header's byte and record counts no longer fit the file, and loading must still go
    // through.
    setU32(odd, 60, 5);
    setU32(odd, 64, 0x7FFFFFF0);
    odd.resize(odd.size() - EMF_EOF_SIZE);
    TMetafile mf;
    mf.LoadFromBytes(odd);
    EXPECT_TRUE(mf.Header().Description.empty());
    EXPECT_EQ(typesOf(mf), (std::vector<uint32_t>{EMR_MOVETOEX, EMR_EOF}));

    QTemporaryDir dir;
    EXPECT_THROW(mf.LoadFromFile(dir.filePath("missing.emf").toStdString()), EMetafileError);
    EXPECT_THROW(mf.SaveToFile(dir.filePath("no/such/folder.emf").toStdString()), EMetafileError);
}

TEST(MetafileInput, DecodersCheckCountsAndOffsetsAgainstTheRecord)
{
    struct TCase {
        const char* name;
        TEmfRecord record;
        std::function<void(const TEmfRecord&)> decode;
    };
    const TRect b{0, 0, 1, 1};
    // Each record has an honest size; the fault lies in a count or offset inside it. Several are
    // picked to look right when 32-bit arithmetic wraps: 0x40000000 points of 4 bytes give 0,
    // 0x80000001 characters of 2 bytes give 2, and polygon counts 0xFFFFFFFF and 3 add up to the
    // stated total of 2.
    const TCase cases[] = {
        {"poly count beyond the record", TEmfRecordBuilder(EMR_POLYLINE16).Rect(b).U32(0x40000000).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodePoly(r); }},
        {"poly count overflowing", TEmfRecordBuilder(EMR_POLYLINE).Rect(b).U32(0xFFFFFFFF).Finish(),
         [](const TEmfRecord& r) { DecodePoly(r); }},
        {"poly smaller than its fixed part", TEmfRecordBuilder(EMR_POLYGON).U32(1).Finish(),
         [](const TEmfRecord& r) { DecodePoly(r); }},
        {"polypoly counts beyond the record",
         TEmfRecordBuilder(EMR_POLYPOLYGON16).Rect(b).U32(0xFFFFFFFF).U32(1).U32(1).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodePolyPoly(r); }},
        {"polypoly counts not adding up",
         TEmfRecordBuilder(EMR_POLYPOLYGON16).Rect(b).U32(2).U32(2).U32(0xFFFFFFFF).U32(3).U32(0).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodePolyPoly(r); }},
        {"polydraw types missing", TEmfRecordBuilder(EMR_POLYDRAW16).Rect(b).U32(2).U32(0).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodePolyDraw(r); }},
        {"text string beyond the record",
         TEmfRecordBuilder(EMR_EXTTEXTOUTW).Rect(b).U32(1).F32(0).F32(0).I32(0).I32(0).U32(4).U32(0xFFFFFFF0).U32(0).Rect(b).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodeExtTextOut(r); }},
        {"text count overflowing",
         TEmfRecordBuilder(EMR_EXTTEXTOUTW).Rect(b).U32(1).F32(0).F32(0).I32(0).I32(0).U32(0x80000001).U32(76).U32(0).Rect(b).U32(0).Finish(),
         [](const TEmfRecord& r) { DecodeExtTextOut(r); }},
        {"text advances beyond the record",
         TEmfRecordBuilder(EMR_EXTTEXTOUTW).Rect(b).U32(1).F32(0).F32(0).I32(0).I32(0).U32(2).U32(76).U32(0).Rect(b).U32(76).U16('a').U16('b').Finish(),
         [](const TEmfRecord& r) { DecodeExtTextOut(r); }},
        {"font without its face", TEmfRecordBuilder(EMR_EXTCREATEFONTINDIRECTW).U32(1).I32(-12).Finish(),
         [](const TEmfRecord& r) { DecodeFont(r); }},
        {"pen dashes beyond the record",
         TEmfRecordBuilder(EMR_EXTCREATEPEN).U32(1).U32(0).U32(0).U32(0).U32(0).U32(PS_USERSTYLE).U32(1).U32(0).U32(0).U32(0).U32(0x10000000).Finish(),
         [](const TEmfRecord& r) { DecodePen(r); }},
        {"region rectangles beyond the data",
         TEmfRecordBuilder(EMR_EXTSELECTCLIPRGN).U32(32).U32(RGN_COPY).U32(32).U32(1).U32(1000).U32(16000).Rect(b).Finish(),
         [](const TEmfRecord& r) { DecodeRegion(r); }},
        {"region data beyond the record",
         TEmfRecordBuilder(EMR_EXTSELECTCLIPRGN).U32(0x7FFFFFFF).U32(RGN_COPY).Finish(),
         [](const TEmfRecord& r) { DecodeRegion(r); }},
        {"bitmap header beyond the record",
         TEmfRecordBuilder(EMR_STRETCHDIBITS).Rect(b).I32(0).I32(0).I32(0).I32(0).I32(1).I32(1).U32(80).U32(40).U32(120).U32(4)
             .U32(0).U32(SRCCOPY).I32(1).I32(1).Finish(),
         [](const TEmfRecord& r) { DecodeBitmap(r); }},
    };
    for (const TCase& c : cases)
        EXPECT_THROW(c.decode(c.record), EMetafileError) << c.name;

    // A DIB whose size asks for more pixels than its bits hold reads as no image.
    TEmfRecordBuilder dib(EMR_STRETCHDIBITS);
    // The record's own offsets are in order: 80 bytes of fixed part, the 40-byte bitmap header at
    // 80 and 4 bytes of bits at 120. What does not fit is the picture: at 24 bits a row takes
    // 300000 bytes, and there would be 100000 rows.
    dib.Rect(b).I32(0).I32(0).I32(0).I32(0).I32(1).I32(1).U32(80).U32(40).U32(120).U32(4).U32(0).U32(SRCCOPY).I32(1).I32(1);
    dib.U32(40).I32(100000).I32(100000).U16(1).U16(24).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    dib.U32(0);
    EXPECT_THROW(DecodeBitmap(dib.Finish()), EMetafileError);

    // Field access past the end.
    const TEmfRecord tiny = TEmfRecordBuilder(EMR_SAVEDC).Finish();
    // The record is just its eight-byte head, so offset 8 is the first byte past the end.
    EXPECT_THROW(tiny.U32(8), EMetafileError);
    EXPECT_THROW(tiny.Utf16(4, 0xFFFFFFFFull), EMetafileError);
}

TEST(MetafileInput, DibsOfEachDepthDecode)
{
    // 2 × 2 pictures, bottom-up, of each depth: top row red, blue; bottom row green, white.
    struct TCase {
        int bpp;
        std::vector<uint8_t> palette;
        std::vector<uint8_t> bits; // bottom row first, rows padded to 4 bytes
    };
    const std::vector<uint8_t> pal = {0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0}; // red, blue, green, white (BGRX)
    // Two 24-bit pixels take 6 bytes and are padded to 8. At 4 bits one byte holds both pixels,
    // the left one in the high half: 0x23 is green (2) then white (3).
    const TCase cases[] = {
        {24, {}, {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}},
        {32, {}, {0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0}},
        {8, pal, {2, 3, 0, 0, 0, 1, 0, 0}},
        {4, pal, {0x23, 0, 0, 0, 0x01, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        TEmfRecordBuilder r(EMR_STRETCHDIBITS);
        // The palette follows the 40-byte header and counts as part of it, so the bits start later
        // for the indexed depths: 80 + 40 + 16 = 136.
        const uint32_t cbBmi = 40 + static_cast<uint32_t>(c.palette.size());
        r.Rect({0, 0, 1, 1}).I32(0).I32(0).I32(0).I32(0).I32(2).I32(2).U32(80).U32(cbBmi).U32(80 + cbBmi)
            .U32(static_cast<uint32_t>(c.bits.size())).U32(0).U32(SRCCOPY).I32(2).I32(2);
        // The number of colours used must be stated as 4. Left at 0 it would mean the full palette
        // of the depth, 256 or 16 entries, more than the record carries.
        r.U32(40).I32(2).I32(2).U16(1).U16(static_cast<uint16_t>(c.bpp)).U32(0).U32(0).U32(0).U32(0)
            .U32(c.palette.empty() ? 0 : 4).U32(0);
        r.Bytes(c.palette.data(), c.palette.size()).Bytes(c.bits.data(), c.bits.size());
        const TEmrBitmap bm = DecodeBitmap(r.Finish());
        ASSERT_FALSE(bm.Image.isNull()) << c.bpp;
        EXPECT_EQ(bm.Image.pixel(0, 0), qRgb(255, 0, 0)) << c.bpp;
        EXPECT_EQ(bm.Image.pixel(1, 0), qRgb(0, 0, 255)) << c.bpp;
        EXPECT_EQ(bm.Image.pixel(0, 1), qRgb(0, 255, 0)) << c.bpp;
        EXPECT_EQ(bm.Image.pixel(1, 1), qRgb(255, 255, 255)) << c.bpp;
    }
}

TEST(MetafileInput, EnumerationStopsAtEndOfFileOrWhenAsked)
{
    TMetafile mf;
    mf.Records() = {TEmfRecordBuilder(EMR_SAVEDC).Finish(), TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(20).Finish(),
                    TEmfRecordBuilder(EMR_SAVEDC).Finish()};
    std::vector<size_t> seen;
    EnumerateRecords(mf, [&](const TEmfRecord&, size_t i) {
        seen.push_back(i);
        return true;
    });
    // The EOF record is still handed to the callback; the record after it is not.
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1}));
    seen.clear();
    EnumerateRecords(mf, [&](const TEmfRecord&, size_t i) {
        seen.push_back(i);
        return false;
    });
    // Returning false ends the walk after the current record, so the first one has been seen.
    EXPECT_EQ(seen, (std::vector<size_t>{0}));
}

TEST(MetafileInput, PolygonRegionsStayBounded)
{
    // Upright rectangles keep their full extent.
    EXPECT_EQ(PolygonRegion(QPolygonF(QRectF(10, 20, 1e6, 5))).boundingRect(), QRect(10, 20, 1000000, 5));
    // Turned shapes are cut to ±16384 pixels, however far they reach, and
    // to the device when it has a size.
    const QPolygonF huge{{0, 0}, {4e9, 1e9}, {3e9, 5e9}, {-1e9, 3e9}};
    const QRect box = PolygonRegion(huge).boundingRect();
    EXPECT_GE(box.left(), -16384);
    EXPECT_LE(box.right(), 16384);
    EXPECT_LE(box.bottom(), 16384);
    EXPECT_GT(box.width(), 16000);
    const QRect onDevice = PolygonRegion(huge, Qt::OddEvenFill, QRect(0, 0, 100, 50)).boundingRect();
    // A margin of two pixels round the 100 × 50 device is allowed. The width check after it makes
    // sure the cut does not take away the part that covers the device.
    EXPECT_TRUE(QRect(-2, -2, 104, 54).contains(onDevice)) << onDevice.left() << " " << onDevice.bottom();
    EXPECT_GT(onDevice.width(), 90);
    // Points on one line cover nothing; a bow tie covers its two halves.
    EXPECT_TRUE(PolygonRegion(QPolygonF{{0, 0}, {-2e6, -2e6}, {-2e6, -2e6}, {0, 0}}).isEmpty());
    // The edges cross at (5, 5), which leaves a left and a right triangle. (1, 5) is inside the
    // left one, while (5, 1) lies in the gap above the crossing.
    const QRegion bow = PolygonRegion(QPolygonF{{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_TRUE(bow.contains(QPoint(1, 5)));
    EXPECT_FALSE(bow.contains(QPoint(5, 1)));
    EXPECT_TRUE(PolygonRegion(QPolygonF{{0, 0}, {std::nan(""), 1}, {5, 5}}).isEmpty());
}

TEST(MetafileRecording, TextOutlinesWidenedPathsAndLaidOutText)
{
    TMetafile mf = record([](TMetafileCanvas& c) {
        c.Font().Name = "Liberation Sans";
        c.Font().Height = -40;
        std::vector<TPoint> pts;
        std::vector<uint8_t> types;

        // Glyph outlines: closed figures round the letter, below the top line.
        c.BeginPath();
        c.TextOut(10, 10, "O");
        c.EndPath();
        ASSERT_TRUE(c.GetPath(pts, types));
        ASSERT_GT(pts.size(), 8u);
        // An O has an outer and an inner contour, each opened by one move.
        EXPECT_EQ(std::count_if(types.begin(), types.end(), [](uint8_t t) { return t == PT_MOVETO; }), 2);
        EXPECT_TRUE(types.back() & PT_CLOSEFIGURE);
        for (const TPoint& p : pts) {
            EXPECT_GE(p.Y, 10);
            EXPECT_LE(p.Y, 60);
            EXPECT_GE(p.X, 10);
        }
        c.AbortPath();

        // A widened horizontal line: the outline of a band as wide as the pen.
        c.Pen().SetWidth(10);
        c.BeginPath();
        c.MoveTo(100, 100);
        c.LineTo(200, 100);
        c.EndPath();
        c.WidenPath();
        ASSERT_TRUE(c.GetPath(pts, types));
        int top = INT32_MAX, bottom = INT32_MIN;
        for (const TPoint& p : pts)
            top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        // The pen is 10 wide and centred on y = 100, so the band reaches 5 to either side.
        EXPECT_EQ(top, 95);
        EXPECT_EQ(bottom, 105);
        c.FlattenPath();
        ASSERT_TRUE(c.GetPath(pts, types));
        EXPECT_EQ(std::count(types.begin(), types.end(), PT_BEZIERTO), 0);
        c.AbortPath();

        // DrawText: centred lines, clipped to the rectangle.
        TRect box{0, 200, 400, 300};
        // The double ampersand is the escape for a single one, as DrawText otherwise reads it as a
        // prefix.
        c.DrawText("a&&b\nwide line", box, DT_CENTER);
    });
    auto texts = find(mf, EMR_EXTTEXTOUTW);
    ASSERT_EQ(texts.size(), 3u); // the first inside the path
    const TEmrExtTextOut first = DecodeExtTextOut(*texts[1]), second = DecodeExtTextOut(*texts[2]);
    EXPECT_EQ(first.Text, u"a&b");
    EXPECT_EQ(second.Text, u"wide line");
    EXPECT_EQ(first.Options, static_cast<uint32_t>(ETO_CLIPPED));
    EXPECT_EQ(first.Rect, (TRect{0, 200, 400, 300}));
    EXPECT_GT(first.Reference.X, second.Reference.X); // the shorter line starts further right
    EXPECT_GT(second.Reference.Y, first.Reference.Y);
    int32_t width = 0;
    for (int32_t a : second.Dx)
        width += a;
    // The advances add up to the width of the line, so its start plus half of that must be the
    // middle of the box, 200. One unit is allowed for rounding.
    EXPECT_NEAR(second.Reference.X + width / 2.0, 200, 1);
    // The outlines and the widened path drew nothing.
    EXPECT_GE(mf.Header().Bounds.Top, 200);
}

TEST(WindowsMetafile, PatternBrushesAndBitBlitsCarryTheirBitmaps)
{
    // A 2 × 2 24-bit DIB, bottom-up: green white / red blue.
    TBytes dib;
    dib.u32(40).u32(2).u32(2).u16(1).u16(24).u32(BI_RGB).u32(16).u32(0).u32(0).u32(0).u32(0);
    // Each row is two pixels of 3 bytes and 2 bytes of padding, 8 in all, which makes the 16 given
    // in the header.
    for (int v : {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0})
        dib.b.push_back(static_cast<uint8_t>(v));
    const std::string dibBytes(dib.b.begin(), dib.b.end());

    TBytes body;
    wmfRecord(body, META_DIBCREATEPATTERNBRUSH, {BS_DIBPATTERNPT, DIB_RGB_COLORS}, dibBytes);
    wmfRecord(body, META_DIBCREATEPATTERNBRUSH, {BS_PATTERN, 0}, dibBytes); // device-dependent: slot taken, not read
    wmfRecord(body, META_CREATEPENINDIRECT, {PS_SOLID, 1, 0, 0, 0});
    wmfRecord(body, META_SELECTOBJECT, {0});
    wmfRecord(body, META_SELECTOBJECT, {1});
    wmfRecord(body, META_SELECTOBJECT, {2});
    wmfRecord(body, META_DIBBITBLT, {0x0020, 0x00CC, 0, 0, 2, 2, 30, 40}, dibBytes); // SRCCOPY, ySrc, xSrc, h, w, y, x
    wmfRecord(body, META_EOF, {});
    TBytes file;
    file.u16(1).u16(9).u16(0x0300).u32(0).u16(3).u32(0).u16(0);
    file.b.insert(file.b.end(), body.b.begin(), body.b.end());
    TMetafile mf;
    mf.LoadFromBytes(file.b);

    const std::vector<uint32_t> types = typesOf(mf);
    // The second brush and the selection of its slot leave no record. The slot stays taken even
    // so, which is why the pen created next has index 3 and not 2; giving it index 2 would shift
    // each later selection.
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + 5, types.end()),
              (std::vector<uint32_t>{EMR_CREATEDIBPATTERNBRUSHPT, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_SELECTOBJECT,
                                     EMR_STRETCHDIBITS, EMR_EOF}));
    const TEmrPatternBrush brush = DecodePatternBrush(*find(mf, EMR_CREATEDIBPATTERNBRUSHPT)[0]);
    EXPECT_EQ(brush.Index, 1u);
    ASSERT_EQ(brush.Pattern.size(), QSize(2, 2));
    EXPECT_EQ(brush.Pattern.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(DecodePen(*find(mf, EMR_CREATEPEN)[0]).Index, 3u);
    EXPECT_EQ(find(mf, EMR_SELECTOBJECT)[1]->U32(8), 3u);
    const TEmrBitmap blit = DecodeBitmap(*find(mf, EMR_STRETCHDIBITS)[0]);
    EXPECT_EQ(blit.XDest, 40);
    EXPECT_EQ(blit.YDest, 30);
    EXPECT_EQ(blit.CxDest, 2);
    EXPECT_EQ(blit.CySrc, 2);
    // The rows are stored bottom-up, so the second row of the data is the top one and its right
    // pixel is blue.
    EXPECT_EQ(blit.Image.pixel(1, 0), qRgb(0, 0, 255));
}

// Brush blits and clip offsets of Windows metafiles become their enhanced
// equivalents (a blit without a source, OFFSETCLIPRGN).
TEST(WindowsMetafile, BrushBlitsAndClipOffsetsConvert)
{
    TBytes wmf;
    wmf.u16(1).u16(9).u16(0x300).u32(0).u16(0).u32(9).u16(0);
    wmfRecord(wmf, META_SETWINDOWEXT, {100, 200});
    wmfRecord(wmf, META_OFFSETCLIPRGN, {-4, 7});
    // The raster operation comes first, low word before high word, then height, width, y and x.
    wmfRecord(wmf, META_PATBLT, {int(PATCOPY & 0xFFFF), int(PATCOPY >> 16), 30, 40, 20, 10});
    wmfRecord(wmf, META_EOF, {});
    TMetafile mf;
    mf.LoadFromBytes(wmf.b);
    const auto& r = mf.Records();
    // The records are counted from the end, where EOF is last, so the test does not depend on how
    // many box records the conversion puts in front.
    ASSERT_GE(r.size(), 3u);
    const TEmfRecord& offset = r[r.size() - 3];
    const TEmfRecord& blit = r[r.size() - 2];
    ASSERT_EQ(offset.Type(), uint32_t(EMR_OFFSETCLIPRGN));
    EXPECT_EQ(offset.PointL(8), (TPoint{7, -4}));
    ASSERT_EQ(blit.Type(), uint32_t(EMR_BITBLT));
    EXPECT_TRUE(EmfRecordFits(blit));
    TEmrBitmap b;
    // A blit without a source is a valid record: reading succeeds and leaves the image null,
    // unlike the damaged bitmaps above, which throw.
    ASSERT_TRUE(ReadBitmapRecord(blit, b));
    EXPECT_TRUE(b.Image.isNull());
    EXPECT_EQ(b.Rop, uint32_t(PATCOPY));
    EXPECT_EQ((std::vector<int>{b.XDest, b.YDest, b.CxDest, b.CyDest}), (std::vector<int>{10, 20, 40, 30}));
}
