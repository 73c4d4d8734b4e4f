// The metafile player: the device context mirror, point mapping, colour
// numbers, line types and what each drawing record becomes.

#include "tests/support/DxfExportSupport.h"

#include "formats/DxfMetafilePlayer.h"
#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Region.h"

#include <algorithm>
#include <map>
#include <optional>

namespace orvane::test {
namespace {

using namespace orvane::dxf;

// Packs the fields in order as 32-bit integers behind the record type. Unsigned values are cast by
// the callers, because an initializer list refuses a narrowing conversion; the bits stay the same,
// so a stock handle with its top bit set simply travels as a negative number. An empty list gives
// a record without fields, as EMR_SAVEDC needs.
TEmfRecord rec(uint32_t type, std::initializer_list<int32_t> fields)
{
    TEmfRecordBuilder b(type);
    for (int32_t f : fields)
        b.I32(f);
    return b.Finish();
}

// EMR_SETWORLDTRANSFORM carries six floats and nothing else, while EMR_MODIFYWORLDTRANSFORM has
// the mode behind them. Leaving the mode out therefore changes the length of the record and is not
// the same as passing 0.
TEmfRecord xformRecord(uint32_t type, XFORM x, std::optional<uint32_t> mode = {})
{
    TEmfRecordBuilder b(type);
    b.F32(x.eM11).F32(x.eM12).F32(x.eM21).F32(x.eM22).F32(x.eDx).F32(x.eDy);
    if (mode)
        b.U32(*mode);
    return b.Finish();
}

// The 0 after the width is the Y half of the point in which a LOGPEN stores its width; only X
// counts there. The index is the table slot that select() and EMR_DELETEOBJECT name later.
TEmfRecord pen(uint32_t index, uint32_t style, int width, TColor colour)
{
    return rec(EMR_CREATEPEN, {int32_t(index), int32_t(style), width, 0, colour});
}

// The hatch is written last although it is the last argument too: style, colour, hatch is the
// order of a LOGBRUSH. It has a meaning only with BS_HATCHED.
TEmfRecord brush(uint32_t index, uint32_t style, TColor colour, uint32_t hatch = 0)
{
    return rec(EMR_CREATEBRUSHINDIRECT, {int32_t(index), int32_t(style), colour, int32_t(hatch)});
}

// Takes a slot filled by pen() or brush(), or a stock object as EMF_STOCK_OBJECT combined with its
// number.
TEmfRecord select(uint32_t index)
{
    return rec(EMR_SELECTOBJECT, {int32_t(index)});
}

// The bounds are left empty and figures are still expected from these records, so the player must
// go by the points alone. The casts keep the low 16 bits, which is how a negative coordinate is
// stored.
TEmfRecord poly16(uint32_t type, std::initializer_list<TPoint> points)
{
    TEmfRecordBuilder b(type);
    b.Rect({0, 0, 0, 0}).U32(uint32_t(points.size()));
    for (TPoint p : points)
        b.U16(uint16_t(p.X)).U16(uint16_t(p.Y));
    return b.Finish();
}

// The same layout as poly16() with the type fixed, for the filled and closed form.
TEmfRecord polygon16(std::initializer_list<TPoint> points)
{
    TEmfRecordBuilder b(EMR_POLYGON16);
    b.Rect({0, 0, 0, 0}).U32(uint32_t(points.size()));
    for (TPoint p : points)
        b.U16(uint16_t(p.X)).U16(uint16_t(p.Y));
    return b.Finish();
}

// Gives each test a fresh writer and a player feeding it. The writer has to be declared first: the
// player is constructed from it and must be gone before the writer is destroyed.
class DxfPlayer : public ::testing::Test {
protected:
    // Nothing is reset between calls, so a second Play goes on with the position, the selections
    // and the saved states the first one left. Several tests build on that.
    void Play(std::initializer_list<TEmfRecord> records)
    {
        for (const TEmfRecord& r : records)
            player.PlayRecord(r);
    }
    // Saves the writer and parses the resulting text again at each call, so it shows what has been
    // drawn up to that moment.
    std::vector<TDxfEntity> Entities() { return DxfEntities(SavedText(writer)); }
    template <typename Figure>
    const Figure* FigureAt(size_t i)
    {
        // Null stands both for an index past the end and for a figure of another class, so one
        // null check in a test covers both. The pointer leads into writer.Figures and must not be
        // used once that list is cleared.
        return i < writer.Figures.size() ? dynamic_cast<const Figure*>(writer.Figures[i].get()) : nullptr;
    }

    TDXFWriter writer;
    TDXFMetafilePlayer player{writer};
};

TEST_F(DxfPlayer, LinesRunFromTheCurrentPositionWithYUpwards)
{
    // Device Y grows downwards and drawing Y upwards, so only the sign of Y changes: (10, 20)
    // becomes (10, -20).
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), rec(EMR_MOVETOEX, {10, 20}), rec(EMR_LINETO, {30, 40})});
    const auto* line = FigureAt<TDXFExportLine>(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Data.Point1, P(10, -20));
    EXPECT_EQ(line->Data.Point2, P(30, -40));
    EXPECT_EQ(line->Data.ColourNumber, 7);

    // A null pen draws nothing but still moves.
    Play({select(EMF_STOCK_OBJECT | NULL_PEN), rec(EMR_LINETO, {50, 50})});
    EXPECT_EQ(writer.Figures.size(), 1u);
    EXPECT_EQ(player.CurrentPos, (TPoint{50, 50}));
    // A created pen of style PS_NULL has to act like the stock null pen, although it carries a
    // width and a colour.
    Play({pen(1, PS_NULL, 1, clRed), select(1), rec(EMR_LINETO, {60, 60})});
    EXPECT_EQ(writer.Figures.size(), 1u);
    EXPECT_EQ(player.CurrentPos, (TPoint{60, 60}));
}

TEST_F(DxfPlayer, TheWindowOriginMovesFigurePoints)
{
    // The origin is subtracted before Y is turned over: (150, 120) less (100, 100) is (50, 20),
    // written as (50, -20). The pixel brings its own colour, so no pen is selected.
    Play({rec(EMR_SETWINDOWORGEX, {100, 100}), rec(EMR_SETPIXELV, {150, 120, clRed})});
    const auto* pixel = FigureAt<TDXFExportPixel>(0);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->Data.Point1, P(50, -20));
    EXPECT_EQ(pixel->Data.ColourNumber, 1);
}

TEST_F(DxfPlayer, WorldTransformsMultiplyAsTheDeviceContextDoes)
{
    // Applied to the point (1, 0), multiplying from the left shifts first, (1 + 5) * 2 = 12; from
    // the right it scales first, 1 * 2 + 5 = 7. MWT_IDENTITY ignores the matrix in the record and
    // gives 1. The unknown mode 9 puts the new matrix in place of the old one, 1 + 5 = 6.
    const XFORM scale{2, 0, 0, 2, 0, 0};
    const XFORM shift{1, 0, 0, 1, 5, 0};
    struct Case {
        uint32_t mode;
        int x;
    } cases[] = {{MWT_LEFTMULTIPLY, 12}, {MWT_RIGHTMULTIPLY, 7}, {MWT_IDENTITY, 1}, {9, 6}};
    for (const Case& c : cases) {
        // Setting the scale again at the start of each case keeps the result of the previous mode
        // out of this one.
        Play({xformRecord(EMR_SETWORLDTRANSFORM, scale), xformRecord(EMR_MODIFYWORLDTRANSFORM, shift, c.mode)});
        EXPECT_EQ(player.ToDevice(1, 0), (TPoint{c.x, 0})) << c.mode;
    }
    // Beyond 32 bits the export stops.
    Play({xformRecord(EMR_SETWORLDTRANSFORM, XFORM{1e30f, 0, 0, 1, 0, 0})});
    // The oversized matrix itself is accepted above; the exception comes when a point is mapped
    // through it, here 10 * 1e30.
    EXPECT_THROW(player.PlayRecord(rec(EMR_MOVETOEX, {10, 0})), EDXFRangeError);
}

TEST_F(DxfPlayer, APolygonWithAPenOfTheBrushColourIsAHatchOnly)
{
    Play({pen(1, PS_SOLID, 1, clRed), brush(2, BS_SOLID, clRed), select(1), select(2),
          polygon16({{0, 0}, {10, 0}, {10, 10}})});
    // Comparing the whole map also rules out entities of other types, such as an outline drawn
    // beside the hatch.
    EXPECT_EQ(CountTypes(Entities()), (std::map<std::string, int>{{"HATCH", 1}}));

    // A second writer, because the first one already holds a hatch that would be counted along.
    TDXFWriter other;
    TDXFMetafilePlayer second(other);
    for (const TEmfRecord& r : {pen(1, PS_SOLID, 1, clBlue), brush(2, BS_SOLID, clRed), select(1), select(2),
                                polygon16({{0, 0}, {10, 0}, {10, 10}})})
        second.PlayRecord(r);
    const auto entities = DxfEntities(SavedText(other));
    EXPECT_EQ(CountTypes(entities), (std::map<std::string, int>{{"HATCH", 1}, {"LWPOLYLINE", 1}}));
    // The fill comes before the outline, so the outline lies on top. Group 62 is the colour (1
    // red, 5 blue), and group 70 with 1 marks the polyline as closed.
    EXPECT_EQ(entities[0].First(62), "1");
    EXPECT_EQ(entities[1].First(62), "5");
    EXPECT_EQ(entities[1].First(70), "1");
}

TEST_F(DxfPlayer, BoxesWithinOneUnitOfSquareAreCircles)
{
    // Both edges of a box belong to it, so (0, 0, 100, 101) measures 101 by 102 and passes as a
    // circle, while (0, 0, 100, 102) measures 101 by 103, two units apart, and does not. The null
    // brush keeps hatches out of the figure count.
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), select(EMF_STOCK_OBJECT | NULL_BRUSH),
          rec(EMR_ELLIPSE, {0, 0, 100, 101}), rec(EMR_ELLIPSE, {0, 0, 100, 102}), rec(EMR_ELLIPSE, {0, 0, 200, 100})});
    const auto* circle = FigureAt<TDXFExportEllipse>(0);
    const auto* ellipse = FigureAt<TDXFExportEllipse>(1);
    const auto* wide = FigureAt<TDXFExportEllipse>(2);
    ASSERT_TRUE(circle && ellipse && wide);
    EXPECT_FALSE(circle->IsEllipse);
    EXPECT_TRUE(ellipse->IsEllipse);
    // Upright: the major axis points up; the ratio is the minor's share.
    EXPECT_EQ(ellipse->Data.Point2.X, 0);
    EXPECT_NEAR(ellipse->Data.Radius, 101.0 / 103.0, 1e-6);
    // Lying: along X, centred on the box.
    EXPECT_EQ(wide->Data.Point2, P(100.5f, 0));
    EXPECT_NEAR(wide->Data.Radius, 101.0 / 201.0, 1e-6);
    EXPECT_EQ(wide->Data.Point1, P(100.5f, -50.5f));
    EXPECT_EQ(writer.Figures.size(), 3u);
}

TEST_F(DxfPlayer, ACircleFilledWithAHatchWritesTheCircleAndAPatternedHatch)
{
    // Here the outline is written before the fill, the reverse of the polygon's order. In the
    // hatch, group 2 names the pattern, and edge type 2 in group 72 is a circular arc, so the
    // boundary stays round instead of becoming a polygon.
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), brush(1, BS_HATCHED, clBlue, HS_CROSS), select(1),
          rec(EMR_ELLIPSE, {0, 0, 100, 100})});
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type, "CIRCLE");
    EXPECT_EQ(entities[1].Type, "HATCH");
    EXPECT_EQ(entities[1].First(2), "NET");
    EXPECT_EQ(entities[1].First(72), "2");
}

TEST_F(DxfPlayer, ADashedPenAddsItsLineTypeOnce)
{
    // Four lines result: two with the same dashed pen, one with a user style and one dotted. The
    // user style has no line type of its own here, so its line goes out without group 6 and adds
    // nothing to the table.
    Play({pen(1, PS_DASH, 1, clBlack), select(1), rec(EMR_MOVETOEX, {0, 0}), rec(EMR_LINETO, {10, 0}),
          rec(EMR_LINETO, {20, 0}), pen(2, PS_USERSTYLE, 1, clBlack), select(2), rec(EMR_LINETO, {30, 0}),
          pen(3, PS_DOT, 1, clBlack), select(3), rec(EMR_LINETO, {40, 0})});
    const std::string text = SavedText(writer);
    const auto groups = DxfGroups(text);
    std::map<std::string, int> names;
    // Counts the names of LTYPE records, reading each up to the next group 0. The table's own
    // header also has LTYPE as its name, but its group 0 says TABLE, so it is not taken for an
    // entry.
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i].Code == 0 && groups[i].Value == "LTYPE")
            for (size_t j = i + 1; j < groups.size() && groups[j].Code != 0; ++j)
                if (groups[j].Code == 2)
                    ++names[groups[j].Value];
    EXPECT_EQ(names, (std::map<std::string, int>{{"BYBLOCK", 1}, {"BYLAYER", 1}, {"_DASH", 1}, {"_DOT", 1}}));
    const auto entities = DxfEntities(text);
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].First(6), "_DASH");
    EXPECT_EQ(entities[1].First(6), "_DASH");
    EXPECT_FALSE(entities[2].Has(6));
    EXPECT_EQ(entities[3].First(6), "_DOT");
}

TEST_F(DxfPlayer, SavedStatesStackAndRestoreInOrder)
{
    // The first save holds the red pen and origin (0, 0), the second the blue pen and (5, 5). What
    // is set after the second save, (9, 9) and the null pen, is lost with the first restore.
    Play({pen(1, PS_SOLID, 1, clRed), pen(2, PS_SOLID, 1, clBlue), select(1), rec(EMR_SAVEDC, {}),
          rec(EMR_SETWINDOWORGEX, {5, 5}), select(2), rec(EMR_SAVEDC, {}), rec(EMR_SETWINDOWORGEX, {9, 9}),
          select(EMF_STOCK_OBJECT | NULL_PEN)});
    EXPECT_EQ(player.SavedDepth(), 2u);
    Play({rec(EMR_RESTOREDC, {-1})});
    EXPECT_EQ(player.WindowOrigin, (TPoint{5, 5}));
    ASSERT_NE(player.Pen(), nullptr);
    EXPECT_EQ(player.Pen()->ColourNumber, 5);
    Play({rec(EMR_RESTOREDC, {-1})});
    EXPECT_EQ(player.WindowOrigin, (TPoint{0, 0}));
    EXPECT_EQ(player.Pen()->ColourNumber, 1);
    // Nothing saved: nothing happens.
    Play({rec(EMR_RESTOREDC, {-1})});
    EXPECT_EQ(player.Pen()->ColourNumber, 1);

    // Two levels at once.
    Play({rec(EMR_SAVEDC, {}), rec(EMR_SETWINDOWORGEX, {1, 1}), rec(EMR_SAVEDC, {}), rec(EMR_SETWINDOWORGEX, {2, 2}),
          rec(EMR_RESTOREDC, {-2})});
    EXPECT_EQ(player.WindowOrigin, (TPoint{0, 0}));
    EXPECT_EQ(player.SavedDepth(), 0u);

    // The stack is bounded.
    for (size_t i = 0; i < TDXFMetafilePlayer::MaxSavedStates + 10; ++i)
        player.PlayRecord(rec(EMR_SAVEDC, {}));
    EXPECT_EQ(player.SavedDepth(), TDXFMetafilePlayer::MaxSavedStates);
}

TEST_F(DxfPlayer, ObjectsDeletedOrReplacedLeaveNoDanglingSelection)
{
    Play({pen(1, PS_SOLID, 1, clRed), select(1), rec(EMR_SAVEDC, {}), rec(EMR_DELETEOBJECT, {1})});
    // Held by the saved state: kept.
    ASSERT_NE(player.Pen(), nullptr);
    // Once the state is popped nothing saved holds the pen any more, and the second delete takes
    // it away, selection included.
    Play({rec(EMR_RESTOREDC, {-1}), rec(EMR_DELETEOBJECT, {1})});
    EXPECT_EQ(player.Pen(), nullptr);

    // A new object in the slot of the selected one: the selection stays usable.
    Play({pen(2, PS_SOLID, 1, clRed), select(2), pen(2, PS_SOLID, 1, clBlue), rec(EMR_MOVETOEX, {0, 0}),
          rec(EMR_LINETO, {10, 10})});
    ASSERT_EQ(writer.Figures.size(), 1u);
    EXPECT_EQ(writer.Figures[0]->Data.ColourNumber, 1);

    // Indices beyond the table and absurd ones are passed over.
    Play({select(70000), rec(EMR_DELETEOBJECT, {-5}), pen(0x7FFFFFFF, PS_SOLID, 1, clRed), select(0x7FFFFFFF)});
    EXPECT_EQ(player.Pen()->ColourNumber, 1);
}

TEST_F(DxfPlayer, ShortRecordsArePassedOver)
{
    // A line without a point, a polygon with a single number and an ellipse with half its box are
    // skipped one after another. The complete move and line behind them must still give their one
    // figure.
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), TEmfRecordBuilder(EMR_LINETO).Finish(),
          TEmfRecordBuilder(EMR_POLYGON16).U32(0).Finish(), rec(EMR_ELLIPSE, {1, 2}), rec(EMR_MOVETOEX, {1, 1}),
          rec(EMR_LINETO, {2, 2})});
    EXPECT_EQ(writer.Figures.size(), 1u);
}

TEST_F(DxfPlayer, TextAlignmentGivesTheAttachment)
{
    TMetafile metafile;
    {
        TMetafileCanvas canvas(metafile);
        canvas.Font().Name = "DejaVu Sans";
        canvas.Font().Height = -40;
        canvas.Font().Style = fsItalic;
        canvas.SetTextAlign(TA_CENTER | TA_BASELINE);
        canvas.TextOut(100, 200, "Ab");
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        canvas.TextOut(100, 300, "Cd");
        canvas.Close();
    }
    // Goes through the writer's own playback of a whole metafile, not through the fixture's
    // player. The canvas is closed by then, so the recording is complete.
    writer.PlayMetafile(metafile);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type, "MTEXT");
    // Attachment point 8 is bottom centre, which matches centred text on its baseline. The second
    // text, left and top, is the default corner and has no group 71.
    EXPECT_EQ(entities[0].First(71), "8");
    EXPECT_EQ(entities[0].First(1), "{\\fDejaVu Sans|i1|b0;Ab}");
    // The height of the capitals: DejaVu Sans's are 0.73 of a character
    // height of 40.
    EXPECT_NEAR(entities[0].Number(40), 29.2, 0.3);
    EXPECT_EQ(entities[0].Number(10), 100);
    EXPECT_EQ(entities[0].Number(20), -200);
    EXPECT_FALSE(entities[1].Has(71));
    EXPECT_GT(writer.Figures[0]->Data.TextWidth, 0);

    // A cell height (positive) holds the ascent and the descent as well: the
    // capitals of DejaVu Sans take 0.626 of it.
    TMetafile cell;
    {
        TMetafileCanvas canvas(cell);
        canvas.Font().Name = "DejaVu Sans";
        canvas.Font().Height = 500;
        canvas.TextOut(0, 0, "H");
        canvas.Close();
    }
    // Without this the two texts played before would be counted with the new one.
    writer.Figures.clear();
    writer.PlayMetafile(cell);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_NEAR(Entities()[0].Number(40), 313, 3);
}

TEST_F(DxfPlayer, WhatAPathHoldsCountsOnlyOnceThePathIsDrawn)
{
    const TEmfRecord curve = poly16(EMR_POLYBEZIER16, {{0, 0}, {10, 10}, {20, 10}, {30, 0}});
    const TEmfRecord begin = rec(EMR_BEGINPATH, {}), end = rec(EMR_ENDPATH, {});
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), begin, curve, end, rec(EMR_STROKEPATH, {0, 0, -1, -1})});
    ASSERT_EQ(writer.Figures.size(), 1u);
    EXPECT_NE(FigureAt<TDXFExportPolyBezier>(0), nullptr);
    // A path made for a hit region, an aborted one and a clip path draw nothing.
    Play({begin, curve, end});
    Play({begin, curve, rec(EMR_ABORTPATH, {})});
    Play({begin, curve, end, rec(EMR_SELECTCLIPPATH, {RGN_COPY})});
    EXPECT_EQ(writer.Figures.size(), 1u);
    // Filled, it counts; the next path forgets what the last one held.
    Play({begin, curve, end, rec(EMR_FILLPATH, {0, 0, -1, -1}), rec(EMR_STROKEPATH, {0, 0, -1, -1})});
    EXPECT_EQ(writer.Figures.size(), 2u);

    // A path still open when the recording ends draws nothing.
    TMetafile metafile;
    // There is no EMR_ENDPATH before the end record. The end record holds no palette entries, the
    // offset where they would start, and its own size of 20 bytes.
    metafile.Records() = {select(EMF_STOCK_OBJECT | BLACK_PEN), begin, curve,
                          TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(20).Finish()};
    TDXFWriter other;
    other.PlayMetafile(metafile);
    EXPECT_TRUE(other.Figures.empty());
}

TEST_F(DxfPlayer, PolylinesComeWithWideAndNarrowPoints)
{
    // A page wider than 327 mm at 100 units per millimetre needs 32-bit points.
    TEmfRecordBuilder wide(EMR_POLYLINE);
    // In 16 bits 42000 would come back as 42000 - 65536 = -23536, so this record checks that the
    // wide form is read at full width.
    wide.Rect({0, 0, 0, 0}).U32(2).Point({1000, 2000}).Point({42000, 2000});
    Play({select(EMF_STOCK_OBJECT | BLACK_PEN), wide.Finish(), poly16(EMR_POLYLINE16, {{1, 2}, {3, 4}, {5, 6}}),
          rec(EMR_MOVETOEX, {7, 7}), poly16(EMR_POLYLINETO16, {{8, 8}})});
    const auto* first = FigureAt<TDXFExportPolyline>(0);
    const auto* second = FigureAt<TDXFExportPolyline>(1);
    const auto* third = FigureAt<TDXFExportPolyline>(2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->Points, (TDXFExportPointList{P(1000, -2000), P(42000, -2000)}));
    EXPECT_EQ(second->Points.size(), 3u);
    // The -TO form starts at the current position and moves it.
    EXPECT_EQ(third->Points, (TDXFExportPointList{P(7, -7), P(8, -8)}));
    EXPECT_EQ(player.CurrentPos, (TPoint{8, 8}));
}

TEST(DxfColourNumbers, ExactColoursAndTheNearestTable)
{
    // Colours have blue in the high byte and red in the low one, so 0x0000FF is red. Black gives 7
    // while white gives 255. A value with bits above the 24 of a colour gives 0, which is no
    // palette entry.
    struct Case {
        uint32_t colour;
        int number;
    } cases[] = {
        {0x000000, 7},   {0x0000FF, 1},   {0x00FFFF, 2},   {0x00FF00, 3},   {0xFFFF00, 4},    {0xFF0000, 5},
        {0xFF00FF, 6},   {0x808080, 8},   {0x414141, 8},   {0xC0C0C0, 9},   {0xFFFFFF, 255},  {0x1FFFFFFF, 0},
        {0xAAAAFF, 11},  {0x7E7EBD, 13},  {0x35354F, 19},  {0xBEBEBE, 254}, {0x008000, 74},
        // Not in the list: the table by the top bits (index 1: a dark red).
        {0x000021, 1},   {0x000060, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXFColourNumberOf(c.colour), c.number) << std::hex << c.colour;
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

using namespace orvane::dxf;

// A fill inside a figure's clip: the canvas records the figure's shape as
// the clip, a blit covering it becomes a solid hatch of that shape, lines
// are cut to it; a picture smaller than the shape, and blits and lines
// after the clip is gone, are not.
TEST_F(DxfPlayer, AFillInsideAFiguresClipIsAHatchOfItsShapeAndCutsItsLines)
{
    TMetafile metafile;
    {
        TMetafileCanvas canvas(metafile);
        canvas.SetExactClipOutlines(true);
        const TDevicePointF triangle[3] = {{100, 100}, {500, 100}, {300, 400}};
        const TRgnOwner region(CreateWindowedPolygonRgn(triangle, 3, ALTERNATE, {}));
        canvas.ExtSelectClipRgn(region, RGN_AND);
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = clRed;
        // The rectangle is exactly the bounding box of the triangle, so it covers the whole clip,
        // which is what turns the fill into a hatch of the clip's shape.
        canvas.FillRect({100, 100, 500, 400});
        TBitmap picture(10, 10);
        picture.Fill(clBlue);
        canvas.StretchBlt(290, 150, 20, 20, picture, 0, 0, 10, 10, SRCCOPY);
        canvas.Pen().Color = clBlack;
        canvas.MoveTo(0, 200);
        canvas.LineTo(600, 200);
        // From here on there is no clip: the same fill adds no second hatch, and the line at y =
        // 500 keeps its full length.
        canvas.SelectClipRgn(0);
        canvas.FillRect({100, 100, 500, 400});
        canvas.MoveTo(0, 500);
        canvas.LineTo(600, 500);
        canvas.Close();
    }
    writer.PlayMetafile(metafile);
    const auto entities = Entities();
    EXPECT_EQ(CountTypes(entities), (std::map<std::string, int>{{"HATCH", 1}, {"LINE", 2}}));
    // The entities are told apart by type and Y, so their order in the file does not matter. For
    // the hatch, group 70 with 1 means a solid fill and group 93 gives the three sides of the
    // triangle.
    for (const TDxfEntity& e : entities) {
        if (e.Type == "HATCH") {
            EXPECT_EQ(e.First(62), "1");
            EXPECT_EQ(e.First(70), "1");
            EXPECT_EQ(e.First(93), "3");
        } else if (e.Number(20) == -200) {
            // Cut where the triangle's sides cross y = 200 (x = 166.7 and 433.3).
            EXPECT_NEAR(std::min(e.Number(10), e.Number(11)), 166.7, 1);
            // The left side has moved 200 * 100 / 300 = 66.7 to the right at y = 200, and the
            // right side as far to the left. Taking minimum and maximum leaves open which end of
            // the line is written first.
            EXPECT_NEAR(std::max(e.Number(10), e.Number(11)), 433.3, 1);
        } else {
            EXPECT_EQ(e.Number(20), -500);
            EXPECT_EQ(std::max(e.Number(10), e.Number(11)), 600);
        }
    }
}

} // namespace
} // namespace orvane::test
