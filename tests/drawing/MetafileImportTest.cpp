// Turning metafiles into figures: hand-made enhanced metafiles for each
// kind of record, map modes, pens, brushes and saved states, our own
// recording and another program's file, Windows metafiles, hostile files;
// and the metafile figure put in whole.

#include "OpsFixture.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Text.h"
#include "figures/WMFObject.h"
#include "formats/Formats.h"
#include "platform/Metafile.h"

#include "tests/support/Fixtures.h"
#include "tests/support/MetafileTestSupport.h"
#include "tests/support/RecordingDxf.h"

#include <QTemporaryDir>

#include <fstream>

namespace orvane::test {
namespace {

TEmfRecord Rec(uint32_t type, std::initializer_list<int32_t> fields = {})
{
    // The builder takes the record type first, then each value as a 32-bit field in the order the
    // record stores them. A record with 16-bit, float or patched fields can't be made here, so the
    // tests that need one use the builder directly.
    TEmfRecordBuilder b(type);
    for (int32_t v : fields)
        b.I32(v);
    return b.Finish();
}

// The corners are logical units, so their size on the page depends on the mapping in force. At the
// 4 units per millimetre of Emf, Rectangle(10, 10, 50, 30) is 40 by 20 units, or 10 by 5 mm.
TEmfRecord Rectangle(int l, int t, int r, int b) { return Rec(EMR_RECTANGLE, {l, t, r, b}); }
TEmfRecord Pen(uint32_t index, uint32_t style, int width, TColor color)
{
    // The width of a logical pen is stored as a point of which only x counts, hence the 0 between
    // width and colour. Leaving it out would put the colour in the wrong field.
    return Rec(EMR_CREATEPEN, {int32_t(index), int32_t(style), width, 0, int32_t(color)});
}
TEmfRecord Brush(uint32_t index, uint32_t style, TColor color, uint32_t hatch = 0)
{
    // The hatch has a meaning only with BS_HATCHED, so solid brushes leave it at 0.
    return Rec(EMR_CREATEBRUSHINDIRECT, {int32_t(index), int32_t(style), int32_t(color), int32_t(hatch)});
}
// The index is either one given to Pen or Brush earlier in the same metafile, or a stock object
// number with EMF_STOCK_OBJECT set in it. The cast keeps that high bit as it is.
TEmfRecord Use(uint32_t index) { return Rec(EMR_SELECTOBJECT, {int32_t(index)}); }

// A 16-bit poly record of the points.
TEmfRecord Poly16(uint32_t type, const std::vector<TPoint>& points, int32_t count = -1)
{
    TEmfRecordBuilder b(type);
    // A negative count stands for the real number of points. A count of 0 or more is written as
    // given, even if it disagrees with the points that follow: with 100000 and two points the
    // record claims far more than it holds.
    b.Rect({0, 0, 0, 0}).U32(count < 0 ? uint32_t(points.size()) : uint32_t(count));
    // Negative coordinates keep their low 16 bits: -10 is written as 65526 and is -10 again when
    // read as a signed 16-bit value. Coordinates must therefore lie from -32768 to 32767.
    for (const TPoint& p : points)
        b.U16(uint16_t(p.X)).U16(uint16_t(p.Y));
    return b.Finish();
}

// An enhanced metafile of the records (and an end) whose bounds of 100
// device units span a frame of 25 mm: 4 units per millimetre.
TMetafile Emf(std::vector<TEmfRecord> records, TRect bounds = {0, 0, 100, 100}, TRect frame = {0, 0, 2500, 2500})
{
    TMetafile mf;
    // The scale is bounds over frame. The frame counts hundredths of a millimetre, so 2500 is 25
    // mm and 100 / 25 gives 4 units per millimetre.
    mf.Header().Bounds = bounds;
    mf.Header().Frame = frame;
    // The reference device says the same as the default bounds and frame: 4000 pixels over 1000 mm
    // are 4 per millimetre. A test that passes other bounds or another frame changes only that
    // pair, not these three fields.
    mf.Header().Device = {4000, 4000};
    mf.Header().Millimeters = {1000, 1000};
    mf.Header().Micrometers = {1000000, 1000000};
    // The end record has no palette entries and closes with its own size: 8 bytes of type and size
    // and three fields of 4 make 20. It is added to the function's own copy, so a caller's list
    // stays without an end and can be used again.
    records.push_back(Rec(EMR_EOF, {0, 16, 20}));
    mf.Records() = std::move(records);
    return mf;
}

class MetafileImport : public OpsTest {
protected:
    // Each test gets a fixture object of its own and so starts with a new drawing. Tests that loop
    // over cases share that one drawing and clear it themselves.
    void SetUp() override { Make(); }

    // Leaving x and y at -1 asks for the group to be centred on the page; other values give the
    // corner of its extent. The result is null when the metafile makes no figure, so callers
    // assert it before use.
    TFigureGrp* Import(const TMetafile& mf, double x = -1, double y = -1)
    {
        TFigure* made = doc->ImportEnhMetafile(0, mf, 0, x, y);
        auto* group = dynamic_cast<TFigureGrp*>(made);
        // Both pointers must be null or neither. A figure of another class would turn into null in
        // the cast and look like an empty import, and this check tells the two apart.
        EXPECT_EQ(made == nullptr, group == nullptr) << "the result is a group";
        return group;
    }

    // The group keeps ownership; the pointer is good only while the group has the member. An index
    // past the end throws from at() instead of reading beyond the list.
    static TFigure* Member(TFigureGrp* group, size_t i) { return group->Members.at(i).get(); }

    // The tests take heights with std::abs, so they do not depend on whether Top or Bottom is the
    // larger value.
    static TDoubleRect Extent(const TFigure* f)
    {
        TDoubleRect r;
        f->GetExtentRect(r);
        return r;
    }

private:
    // As members of the fixture these are constructed before SetUp makes the drawing and last
    // until the test is over, so both formats are in place for each load and import a test does.
    TFormatOverride emf_{EmfFileFormat()};
    TFormatOverride wmf_{WmfFileFormat()};
};

// One rectangle in text mode, imported with X = Y = -1: a group holding it,
// centred on the page and selected, at 4 device units per millimetre.
TEST_F(MetafileImport, RectangleInTextModeIsCentredOnThePage)
{
    int inserted = 0;
    // Adding the comparison counts only insertions with the reason irCreate. The count must end at
    // exactly 1: the group is announced, its member is not announced separately.
    doc->OnObjectInserted = [&](QObject*, TInsertReason reason) { inserted += reason == irCreate; };
    TFigureGrp* group = Import(Emf({Rectangle(10, 10, 50, 30)}));
    ASSERT_TRUE(group);
    EXPECT_EQ(doc->FigureCount(), 1);
    EXPECT_TRUE(group->Selected);
    EXPECT_TRUE(group->Diagonal);
    ASSERT_EQ(group->Members.size(), 1u);
    EXPECT_STREQ(Member(group, 0)->ClassName(), "TRectangle");
    const TDoubleRect r = Extent(group);
    // 40 units at 4 per millimetre are 10 mm, and 20 units are 5 mm.
    EXPECT_NEAR(r.Right - r.Left, 10, 1e-9);
    EXPECT_NEAR(std::abs(r.Bottom - r.Top), 5, 1e-9);
    EXPECT_NEAR((r.Left + r.Right) / 2, doc->WorkWidth() / 2, 1e-9);
    EXPECT_NEAR((r.Top + r.Bottom) / 2, doc->WorkHeight() / 2, 1e-9);
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(doc->Updated);
}

TEST_F(MetafileImport, GivenCornerPlacesTheGroup)
{
    TFigureGrp* group = Import(Emf({Rectangle(10, 10, 50, 30)}), 20, 30);
    ASSERT_TRUE(group);
    const TDoubleRect r = Extent(group);
    // The corner of the extent lands exactly on the given point. The rectangle's own offset of 10
    // units is not added, which would give 22.5 instead of 20.
    EXPECT_NEAR(r.Left, 20, 1e-9);
    EXPECT_NEAR(r.Top, 30, 1e-9);
}

// The import is one change: one undo takes the whole group out, one redo
// brings it back where it was placed, centred on the page.
TEST_F(MetafileImport, UndoTakesTheImportOutInOneStepAndRedoPutsItBack)
{
    // The flag is cleared first so that finding it set afterwards can only come from the import.
    doc->Updated = false;
    // The steps are compared with the number before the import, so the test does not depend on
    // what a new drawing already has in its undo list.
    const int steps = doc->Model().UndoStepCount();
    TFigureGrp* group = Import(Emf({Rectangle(10, 10, 50, 30), Rectangle(60, 60, 90, 80)}));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Members.size(), 2u);
    EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1);
    EXPECT_TRUE(doc->Updated);
    const TDoubleRect placed = Extent(group);
    EXPECT_NEAR((placed.Left + placed.Right) / 2, doc->WorkWidth() / 2, 1e-9);

    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 0);
    doc->ReDo();
    ASSERT_EQ(doc->FigureCount(), 1);
    // Redo must bring back the same object, not a copy. Only then is the group pointer from before
    // the undo still right for the extents read below.
    ASSERT_EQ(doc->FigureAt(0), group);
    const TDoubleRect r = Extent(group);
    EXPECT_NEAR(r.Left, placed.Left, 1e-9);
    EXPECT_NEAR(r.Right, placed.Right, 1e-9);
    EXPECT_NEAR(r.Top, placed.Top, 1e-9);
    EXPECT_NEAR(r.Bottom, placed.Bottom, 1e-9);
}

TEST_F(MetafileImport, ClosedBezierDropsItsRepeatedNode)
{
    // A Bezier record holds a start point and then three points per curve: two controls and an
    // end. These 7 points are two curves over the nodes (0, 0), (40, 0) and (0, 0); the last
    // repeats the first, so the figure closes with 2 nodes.
    const std::vector<TPoint> closed = {{0, 0}, {10, -10}, {30, -10}, {40, 0}, {30, 10}, {10, 10}, {0, 0}};
    // The nodes here are (0, 0), (40, 40) and (70, 40). The controls of the first curve coincide
    // with its ends, which makes it a straight line; those of the second do not, so it stays a
    // curve.
    const std::vector<TPoint> open = {{0, 0}, {0, 0}, {40, 40}, {40, 40}, {50, 10}, {60, 10}, {70, 40}};
    TFigureGrp* group = Import(Emf({Poly16(EMR_POLYBEZIER16, closed), Poly16(EMR_POLYBEZIER16, open)}));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 2u);
    auto* first = dynamic_cast<TPolyline*>(Member(group, 0));
    auto* second = dynamic_cast<TPolyline*>(Member(group, 1));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->Closed);
    EXPECT_EQ(first->PointCount, 2);
    EXPECT_EQ(first->GetSegmentType(1), stCurve);
    EXPECT_FALSE(second->Closed);
    EXPECT_EQ(second->PointCount, 3);
    EXPECT_EQ(second->GetSegmentType(1), stLine) << "controls on the ends: straight";
    EXPECT_EQ(second->GetSegmentType(2), stCurve);
}

TEST_F(MetafileImport, PensAndBrushesFollowTheObjectRecords)
{
    // The four rectangles have the same corners on purpose: only the pen and brush selected at the
    // time tell them apart. Each one is imported with the state left by the records before it, and
    // index 1 is created twice to show that the second pen replaces the first.
    TFigureGrp* group = Import(Emf({
        Pen(1, PS_DASH, 3, clRed), Brush(2, BS_SOLID, clBlue), Use(1), Use(2), Rectangle(0, 0, 10, 10),
        Pen(3, PS_SOLID, 0, clGreen), Use(3), Rectangle(0, 0, 10, 10), // width 0: no outline
        Use(EMF_STOCK_OBJECT | BLACK_PEN), Use(EMF_STOCK_OBJECT | WHITE_BRUSH), Rectangle(0, 0, 10, 10),
        Brush(4, BS_HATCHED, clNavy, HS_CROSS), Use(4), Pen(1, PS_SOLID, 2, clLime), Use(1),
        Rectangle(0, 0, 10, 10), // the newest object of an index counts
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 4u);
    struct Want {
        int penStyle, penWidth;
        TColor penColor;
        int brushStyle;
        TColor brushColor;
    };
    // One row per rectangle, in drawing order. The widths 3 and 2 come out unchanged because at 4
    // units per millimetre a unit is one pixel of pen width.
    const Want want[] = {{psDash, 3, clRed, bsSolid, clBlue},
                         {psClear, 0, clGreen, bsSolid, clBlue},
                         {psClear, 0, clGreen, bsSolid, clBlue}, // stock objects keep both
                         {psSolid, 2, clLime, bsCross, clNavy}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TFigure* f = Member(group, i);
        EXPECT_EQ(f->PenStyle, want[i].penStyle);
        EXPECT_EQ(f->PenWidth, want[i].penWidth);
        EXPECT_EQ(f->PenColor, want[i].penColor);
        EXPECT_EQ(f->BrushStyle, want[i].brushStyle);
        EXPECT_EQ(f->BrushColor, want[i].brushColor);
    }
}

// Map modes: the metric and English ones keep the proportions; isotropic and
// anisotropic ones scale by viewport over window.
TEST_F(MetafileImport, MapModesScaleBothAxes)
{
    struct Case {
        const char* what;
        // These records come before the rectangle, since a mapping applies to what is drawn after
        // it.
        std::vector<TEmfRecord> setup;
        TRect box;
        double width, height;
    };
    // Sizes follow from the unit of each mode. In high metric 2000 × 0.01 mm is 20 mm, in low
    // metric 200 × 0.1 mm is the same, and 100 hundredths of an inch or 1440 twips are one inch,
    // 25.4 mm. For the anisotropic case 400 × 100 / 1000 gives 40 device units, 10 mm, and 400 ×
    // 50 / 1000 gives 20, 5 mm. The negative heights go with an axis that points up.
    const Case cases[] = {
        {"high metric", {Rec(EMR_SETMAPMODE, {MM_HIMETRIC})}, {0, 0, 2000, -1000}, 20, 10},
        {"low metric", {Rec(EMR_SETMAPMODE, {MM_LOMETRIC})}, {0, 0, 200, -100}, 20, 10},
        {"low English", {Rec(EMR_SETMAPMODE, {MM_LOENGLISH})}, {0, 0, 100, -50}, 25.4, 12.7},
        {"twips", {Rec(EMR_SETMAPMODE, {MM_TWIPS})}, {0, 0, 1440, -720}, 25.4, 12.7},
        {"anisotropic",
         {Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}), Rec(EMR_SETWINDOWEXTEX, {1000, 1000}),
          Rec(EMR_SETVIEWPORTEXTEX, {100, -50})},
         {0, 0, 400, 400},
         10,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the groups of earlier cases would stay in the drawing.
        doc->Clear(0);
        // The cases are const, so the rectangle is added to a copy of the setup.
        auto records = c.setup;
        records.push_back(Rectangle(c.box.Left, c.box.Top, c.box.Right, c.box.Bottom));
        TFigureGrp* group = Import(Emf(records));
        ASSERT_TRUE(group);
        const TDoubleRect r = Extent(group);
        EXPECT_NEAR(r.Right - r.Left, c.width, 1e-6);
        EXPECT_NEAR(std::abs(r.Bottom - r.Top), c.height, 1e-6);
    }
}

TEST_F(MetafileImport, WorldTransformScalesAndMoves)
{
    TEmfRecordBuilder set(EMR_SETWORLDTRANSFORM);
    // The six values are the matrix m11, m12, m21, m22 and then the shift in x and y: a scale by 2
    // with no shift.
    set.F32(2).F32(0).F32(0).F32(2).F32(0).F32(0);
    TEmfRecordBuilder modify(EMR_MODIFYWORLDTRANSFORM);
    // Multiplying on the right applies the shift after the scale already set. The second rectangle
    // thus moves by 40 units, 10 mm; with the order reversed the shift would be doubled too, to 20
    // mm.
    modify.F32(1).F32(0).F32(0).F32(1).F32(40).F32(0).U32(MWT_RIGHTMULTIPLY);
    TFigureGrp* group = Import(Emf({set.Finish(), Rectangle(0, 0, 10, 10), modify.Finish(), Rectangle(0, 0, 10, 10)}));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 2u);
    const TDoubleRect a = Extent(Member(group, 0)), b = Extent(Member(group, 1));
    EXPECT_NEAR(a.Right - a.Left, 5, 1e-6) << "20 units at 4 per mm";
    EXPECT_NEAR(b.Left - a.Left, 10, 1e-6);
}

// MOVETO and LINETO draw with the pen only: the polyline made of them is
// not filled; a path back to its start closes it.
TEST_F(MetafileImport, LinePathsBecomeUnfilledPolylines)
{
    // A red brush is selected throughout, so a clear brush on the results shows that the import
    // left it out. The second MOVETO ends the first path and starts another. That path has four
    // points, the last equal to the first, and closes with 3 nodes.
    TFigureGrp* group = Import(Emf({
        Brush(1, BS_SOLID, clRed), Use(1), Pen(2, PS_SOLID, 1, clBlue), Use(2),
        Rec(EMR_MOVETOEX, {0, 0}), Rec(EMR_LINETO, {40, 0}), Rec(EMR_LINETO, {40, 40}),
        Rec(EMR_MOVETOEX, {0, 80}), Rec(EMR_LINETO, {40, 80}), Rec(EMR_LINETO, {40, 120}), Rec(EMR_LINETO, {0, 80}),
        Rec(EMR_MOVETOEX, {90, 90}), // a lone point makes nothing
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 2u);
    auto* open = dynamic_cast<TPolyline*>(Member(group, 0));
    auto* closed = dynamic_cast<TPolyline*>(Member(group, 1));
    ASSERT_TRUE(open && closed);
    EXPECT_FALSE(open->Closed);
    EXPECT_EQ(open->PointCount, 3);
    EXPECT_TRUE(closed->Closed);
    EXPECT_EQ(closed->PointCount, 3);
    for (TPolyline* p : {open, closed}) {
        EXPECT_EQ(p->BrushStyle, bsClear);
        EXPECT_EQ(p->PenColor, clBlue);
    }
}

// Filled paths, region fills, several texts in one record and brush blits,
// as other programs write them.
TEST_F(MetafileImport, PathsRegionsAndSeveralTexts)
{
    TEmfRecordBuilder fill(EMR_FILLRGN);
    // The region data takes 48 bytes: a header of 32 and one rectangle of 16. The brush is named
    // in the record itself, so the region comes out black although the red brush is the selected
    // one.
    fill.Rect({0, 0, 40, 40}).U32(48).U32(EMF_STOCK_OBJECT | BLACK_BRUSH);
    fill.U32(32).U32(1).U32(1).U32(16).Rect({0, 0, 40, 20}).Rect({0, 0, 40, 20});
    // A blit of the brush alone (no source picture).
    TEmfRecordBuilder brushBlit(EMR_BITBLT);
    brushBlit.Rect({0, 0, 20, 8}).I32(0).I32(0).I32(20).I32(8).U32(PATCOPY);
    // The rest of the fixed part is filled with zeros, which leaves the offsets and sizes of a
    // source picture at 0. The loop stops at the fixed size, so the fields written above must not
    // go past it.
    while (brushBlit.Offset() < EMF_BITBLT_FIXED)
        brushBlit.U32(0);
    TEmfRecordBuilder texts(EMR_POLYTEXTOUTW);
    texts.Rect({0, 0, 100, 100}).U32(1).F32(0).F32(0).U32(2);
    // Remembers where the text descriptions begin, because their string offsets can be filled in
    // only once the strings have been placed.
    const size_t parts = texts.Offset();
    // Each description takes 40 bytes: reference point 8, character count 4, string offset 4,
    // options 4, rectangle 16 and spacing offset 4. The second text stands 40 units from the first
    // in y.
    for (int i = 0; i < 2; ++i)
        texts.I32(0).I32(40 * i).U32(2).U32(0).U32(0).Rect({0, 0, 0, 0}).U32(0);
    for (int i = 0; i < 2; ++i) {
        // The string offset sits 12 bytes into its description, after the point and the count, and
        // counts from the start of the record. It has to be patched before the string is written,
        // while Offset() is still the string's first byte.
        texts.Patch(parts + 40 * size_t(i) + 12, uint32_t(texts.Offset()));
        // Two 16-bit characters make 4 bytes, so the next string and the end of the record stay on
        // a 4-byte boundary.
        texts.U16(i ? 'b' : 'a').U16('!');
    }
    TFigureGrp* group = Import(Emf({
        Brush(1, BS_SOLID, clRed), Use(1),
        Rec(EMR_BEGINPATH), Rec(EMR_MOVETOEX, {0, 0}), Rec(EMR_LINETO, {40, 0}), Rec(EMR_LINETO, {40, 40}),
        Rec(EMR_CLOSEFIGURE), Rec(EMR_ENDPATH), Rec(EMR_FILLPATH, {0, 0, 40, 40}),
        Rec(EMR_BEGINPATH), Rec(EMR_MOVETOEX, {50, 0}), Rec(EMR_LINETO, {90, 0}), Rec(EMR_LINETO, {90, 40}),
        Rec(EMR_CLOSEFIGURE), Rec(EMR_ENDPATH), Rec(EMR_STROKEPATH, {0, 0, 40, 40}),
        fill.Finish(), texts.Finish(), brushBlit.Finish(),
    }));
    ASSERT_TRUE(group);
    // Members come in the order of the records: filled path, stroked path, region, two texts and
    // the brush blit. The checks below rely on these positions.
    ASSERT_EQ(group->Members.size(), 6u);
    auto* filled = dynamic_cast<TPolyline*>(Member(group, 0));
    auto* stroked = dynamic_cast<TPolyline*>(Member(group, 1));
    ASSERT_TRUE(filled && stroked);
    EXPECT_TRUE(filled->Closed);
    EXPECT_EQ(filled->PointCount, 3);
    EXPECT_EQ(filled->BrushStyle, bsSolid);
    EXPECT_EQ(filled->BrushColor, clRed);
    EXPECT_TRUE(stroked->Closed);
    // The red brush is still selected here, but a path that is only stroked takes no fill.
    EXPECT_EQ(stroked->BrushStyle, bsClear);
    const TFigure* region = Member(group, 2);
    EXPECT_STREQ(region->ClassName(), "TRectangle");
    EXPECT_EQ(region->BrushColor, clBlack);
    // Filling a region draws no outline, so the figure must not pick up a pen.
    EXPECT_EQ(region->PenStyle, psClear);
    const TDoubleRect r = Extent(region);
    EXPECT_NEAR(r.Right - r.Left, 10, 1e-6) << "device units, 4 per mm";
    auto* a = dynamic_cast<TText*>(Member(group, 3));
    auto* b = dynamic_cast<TText*>(Member(group, 4));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Text, "a!");
    EXPECT_EQ(b->Text, "b!");
    const TFigure* box = Member(group, 5);
    EXPECT_STREQ(box->ClassName(), "TRectangle");
    EXPECT_EQ(box->BrushColor, clRed);
    EXPECT_NEAR(Extent(box).Right - Extent(box).Left, 5, 1e-6);
}

TEST_F(MetafileImport, ShapesTextAndPicturesOfOurOwnRecording)
{
    auto bitmap = std::make_shared<TBitmap>(8, 4);
    bitmap->Fill(clRed);
    const TMetafile mf = RecordMetafile(200, [&](TCanvas& c) {
        c.Pen().Color = clNavy;
        c.Brush().Color = clYellow;
        c.Ellipse(10, 10, 50, 30);
        c.Arc(60, 10, 100, 50, 100, 30, 80, 10);
        c.Pie(110, 10, 150, 50, 150, 30, 130, 10);
        const TPoint poly[] = {{10, 60}, {50, 60}, {30, 90}};
        c.Polygon(poly, 3);
        c.Font().Name = "Liberation Sans";
        c.Font().Height = -20;
        c.TextOut(10, 120, "  Hello  ");
        c.StretchDraw({100, 100, 140, 120}, *bitmap);
    });
    // Device units per millimetre: the bounds over the frame.
    const TMetafileHeader& h = mf.Header();
    // The frame is in hundredths of a millimetre, so dividing by 100 gives millimetres. The scale
    // is taken from the recorded header and not assumed to be 4, and the expected sizes below are
    // divided by it.
    const double q = (h.Bounds.Right - h.Bounds.Left) / ((h.Frame.Right - h.Frame.Left) / 100.0);
    TFigureGrp* group = Import(mf);
    ASSERT_TRUE(group);
    // Counting by class makes the test independent of member order. A class that was not made
    // reads as 0, since the map adds a missing entry with that value.
    std::map<std::string, int> classes;
    for (const auto& m : group->Members)
        ++classes[m->ClassName()];
    EXPECT_EQ(classes["TEllipse"], 1);
    // The arc and the pie both become a TArc.
    EXPECT_EQ(classes["TArc"], 2);
    EXPECT_EQ(classes["TPolyline"], 1);
    EXPECT_EQ(classes["TText"], 1);
    EXPECT_EQ(classes["TBMPObject"], 1);
    // A check in this loop runs only if a member of its class exists; the counts above make sure
    // that one does.
    for (const auto& m : group->Members) {
        if (auto* text = dynamic_cast<TText*>(m.get())) {
            // The text was drawn with two spaces on either side, which the import drops.
            EXPECT_EQ(text->Text, "Hello");
            EXPECT_NEAR(text->Height, 20 / q, 1e-6);
        }
        if (auto* picture = dynamic_cast<TBMPObject*>(m.get())) {
            const TDoubleRect r = Extent(picture);
            // The size is that of the area drawn to, 40 by 20 units, not the 8 by 4 pixels of the
            // bitmap.
            EXPECT_NEAR(r.Right - r.Left, 40 / q, 0.3);
            EXPECT_NEAR(std::abs(r.Bottom - r.Top), 20 / q, 0.3);
        }
        if (auto* arc = dynamic_cast<TArc*>(m.get()))
            EXPECT_NEAR(arc->Radius, 20 / q, 1e-6);
    }
}

// A picture record's source rectangle is the part of the picture it
// draws, taken within the picture whatever its corners add up to (a far
// side past the 32-bit range included); one covering none of it keeps the
// whole picture.
TEST_F(MetafileImport, PictureSourceIsTakenWithinThePicture)
{
    // A 4 x 2 picture of 32-bit pixels, stretched onto 40 x 20 units.
    const auto picture = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        TEmfRecordBuilder b(EMR_STRETCHDIBITS);
        // After the bounds come the place it is drawn to, then the source corner and size. The
        // size drawn to, 40 by 20, follows only at the end of the fixed part.
        b.Rect({0, 0, 40, 20}).I32(0).I32(0).I32(x).I32(y).I32(w).I32(h);
        // The bitmap header follows the fixed part directly and takes 40 bytes; the pixels come
        // right after it. They take 4 × 2 × 4 = 32 bytes. These offsets must agree with the order
        // in which the parts are written below.
        b.U32(EMF_STRETCHDIBITS_FIXED).U32(40).U32(EMF_STRETCHDIBITS_FIXED + 40).U32(32);
        b.U32(DIB_RGB_COLORS).U32(SRCCOPY).I32(40).I32(20);
        b.U32(40).I32(4).I32(2).U16(1).U16(32).U32(0).U32(32).U32(0).U32(0).U32(0).U32(0);
        // Both rows hold the same four colours, so it makes no difference whether the picture is
        // stored from the top or from the bottom.
        for (int row = 0; row < 2; ++row)
            for (const uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x000000u})
                b.U32(c);
        return b.Finish();
    };
    const struct {
        const char* what;
        int32_t x, y, w, h;
        // The expected size in pixels. From x = 2 a width of INT32_MAX is cut at column 4 and
        // leaves 2 columns; from x = 3 a width of -2 covers columns 1 and 2. A start at INT32_MAX
        // lies beyond the picture, and INT32_MIN + INT32_MAX is -1, above its first row: both miss
        // it and keep all 4 by 2 pixels.
        int width, height;
    } cases[] = {
        {"the middle columns", 1, 0, 2, 2, 2, 2},
        {"a width past the 32-bit range", 2, 0, INT32_MAX, 2, 2, 2},
        {"a start at the end of the range", INT32_MAX, 0, INT32_MAX, 2, 4, 2},
        {"a negative width reaching back", 3, 0, -2, 2, 2, 2},
        {"a height from the bottom of the range", 0, INT32_MIN, 4, INT32_MAX, 4, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        doc->Clear(0);
        TFigureGrp* group = Import(Emf({picture(k.x, k.y, k.w, k.h)}));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->Members.size(), 1u);
        auto* made = dynamic_cast<TBMPObject*>(Member(group, 0));
        ASSERT_TRUE(made && made->Bitmap);
        // The bitmap itself is cut to the source part, so its pixel size is checked and not the
        // extent of the figure.
        EXPECT_EQ(made->Bitmap->Width(), k.width);
        EXPECT_EQ(made->Bitmap->Height(), k.height);
    }
}

// LibreOffice's file of two squares (a dual EMF+ file: its plain half is read).
TEST_F(MetafileImport, AnotherProgramsFileGivesItsSquares)
{
    TMetafile mf;
    mf.LoadFromFile(Fixture("libreoffice-squares.emf"));
    TFigureGrp* group = Import(mf);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 2u);
    // The squares are told apart by position in the group, and their colours and the left-to-right
    // order then confirm it.
    const TFigure* red = Member(group, 0);
    const TFigure* blue = Member(group, 1);
    EXPECT_EQ(red->BrushColor, clRed);
    EXPECT_EQ(blue->BrushColor, clBlue);
    const TDoubleRect r = Extent(red), b = Extent(blue);
    EXPECT_NEAR(r.Right - r.Left, b.Right - b.Left, 0.5);
    EXPECT_NEAR(r.Right - r.Left, std::abs(r.Bottom - r.Top), 0.5);
    EXPECT_LT(r.Left, b.Left);
}

// Pen widths are logical units: they go through the mapping as the points
// do, into pixels at DotsPerMilOrig per millimetre. At 40 device units per
// millimetre a pen of 40 units is one millimetre (4 pixels); in high metric
// mode a pen of 50 is half a millimetre. A width that maps to about itself
// (our own files, at 4 units per millimetre) stays.
TEST_F(MetafileImport, PenWidthsGoThroughTheMapping)
{
    struct Case {
        const char* what;
        std::vector<TEmfRecord> records;
        // Each case has its own bounds and frame because their ratio is the scale: 1000 units over
        // 25 mm are 40 per millimetre, 99 over 26.4 mm are 3.75.
        TRect bounds, frame;
        int width;
    };
    // In high metric 50 × 0.01 mm is 0.5 mm, 2 pixels. At 3.75 units per millimetre a width of 7
    // is 1.87 mm, about 7.5 pixels, close enough to stay 7. A pen of 1 unit at 40 per millimetre
    // would be 0.1 pixel and is held at 1, as a width of 0 would mean no outline.
    const Case cases[] = {
        {"40 units per mm", {Pen(1, PS_SOLID, 40, clRed), Use(1), Rectangle(0, 0, 400, 400)},
         {0, 0, 1000, 1000}, {0, 0, 2500, 2500}, 4},
        {"high metric", {Rec(EMR_SETMAPMODE, {MM_HIMETRIC}), Pen(1, PS_SOLID, 50, clRed), Use(1),
                         Rectangle(0, 0, 1000, -1000)}, {0, 0, 100, 100}, {0, 0, 2500, 2500}, 2},
        {"about our own scale", {Pen(1, PS_SOLID, 7, clRed), Use(1), Rectangle(0, 0, 40, 40)},
         {0, 0, 99, 99}, {0, 0, 2640, 2640}, 7},
        {"a thin pen stays visible", {Pen(1, PS_SOLID, 1, clRed), Use(1), Rectangle(0, 0, 400, 400)},
         {0, 0, 1000, 1000}, {0, 0, 2500, 2500}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->Clear(0);
        TFigureGrp* group = Import(Emf(c.records, c.bounds, c.frame));
        ASSERT_TRUE(group);
        EXPECT_EQ(Member(group, 0)->PenWidth, c.width);
    }
}

// A figure drawn from one move as curves and lines (a circle in four
// quarters, as Inkscape writes it) is one closed polyline, not four arcs of
// which the last is closed into a lens.
TEST_F(MetafileImport, CurvesFromOneMoveAreOneFigure)
{
    // This record type starts from the current point, so it carries only two controls and an end
    // for each curve, three points here.
    auto curveTo = [](std::vector<TPoint> points) { return Poly16(EMR_POLYBEZIERTO16, points); };
    // The circle has its centre at (40, 40) and a radius of 40 units, so it is 80 units or 20 mm
    // across. Its last curve ends at (80, 40) where the path began, and that repeated point must
    // not become a fifth node.
    TFigureGrp* group = Import(Emf({
        Brush(1, BS_SOLID, clRed), Use(1), Pen(2, PS_SOLID, 1, clBlue), Use(2),
        Rec(EMR_BEGINPATH), Rec(EMR_MOVETOEX, {80, 40}),
        curveTo({{80, 62}, {62, 80}, {40, 80}}), curveTo({{18, 80}, {0, 62}, {0, 40}}),
        curveTo({{0, 18}, {18, 0}, {40, 0}}), curveTo({{62, 0}, {80, 18}, {80, 40}}),
        Rec(EMR_CLOSEFIGURE), Rec(EMR_ENDPATH), Rec(EMR_STROKEANDFILLPATH, {0, 0, -1, -1}),
        // A line and a curve in one path.
        Rec(EMR_BEGINPATH), Rec(EMR_MOVETOEX, {0, 90}), Rec(EMR_LINETO, {40, 90}),
        curveTo({{50, 90}, {60, 100}, {60, 110}}), Rec(EMR_ENDPATH), Rec(EMR_STROKEPATH, {0, 0, -1, -1}),
    }));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Members.size(), 2u);
    auto* circle = dynamic_cast<TPolyline*>(Member(group, 0));
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->Closed);
    EXPECT_EQ(circle->PointCount, 4);
    // A closed polyline has as many segments as nodes. Segment 4 runs from the last node back to
    // the first and has to be a curve like the others, not a straight closing line.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(circle->GetSegmentType(k), stCurve) << k;
    EXPECT_EQ(circle->BrushColor, clRed);
    const TDoubleRect r = Extent(circle);
    EXPECT_NEAR(r.Right - r.Left, 20, 0.1);
    EXPECT_NEAR(std::abs(r.Bottom - r.Top), 20, 0.1);
    auto* hook = dynamic_cast<TPolyline*>(Member(group, 1));
    ASSERT_TRUE(hook);
    EXPECT_FALSE(hook->Closed);
    // The nodes are (0, 90), (40, 90) and (60, 110): the line and the curve share the middle one.
    EXPECT_EQ(hook->PointCount, 3);
    EXPECT_EQ(hook->GetSegmentType(1), stLine);
    EXPECT_EQ(hook->GetSegmentType(2), stCurve);
    EXPECT_EQ(hook->BrushStyle, bsClear);
}

// Files of other programs (made once with Debian's Inkscape 1.2.2 and
// LibreOffice 7.4 Draw and kept as fixtures): a 30 mm square at (10, 10)
// filled green, a circle of 30 mm filled red, each with a 1 mm outline, and
// an 80 mm line below them. They come in at their sizes, the square upright,
// the circle round, the outlines 1 mm (4 pixels) wide.
TEST_F(MetafileImport, OtherProgramsShapesKeepTheirSizesAndPens)
{
    struct Case {
        std::string file;
        bool outlines; // LibreOffice draws its wide outlines as filled shapes
    };
    const Case cases[] = {
        {Fixture("inkscape-shapes.emf"), true},
        {Fixture("inkscape-shapes.wmf"), true},
        {Fixture("libreoffice-shapes.emf"), false},
        {Fixture("libreoffice-shapes.wmf"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        doc->Clear(0);
        TMetafile mf;
        // A file that fails to load ends the whole test here, not just its own case.
        ASSERT_NO_THROW(mf.LoadFromFile(c.file));
        TFigureGrp* group = Import(mf);
        ASSERT_TRUE(group);
        const TFigure* square = nullptr;
        const TFigure* circle = nullptr;
        for (const auto& m : group->Members) {
            // The shapes are found by solid fill colour, since the number and order of members
            // differ between files. The last lime figure is taken as the square, but the first red
            // one as the circle.
            if (m->BrushColor == clLime && m->BrushStyle == bsSolid)
                square = m.get();
            if (m->BrushColor == clRed && m->BrushStyle == bsSolid && !circle)
                circle = m.get();
        }
        ASSERT_TRUE(square);
        ASSERT_TRUE(circle);
        const TDoubleRect s = Extent(square);
        // The size also shows that the square is not turned: turned by 45 degrees, its extent
        // would measure about 42.4 mm.
        EXPECT_NEAR(s.Right - s.Left, 30, 0.6);
        EXPECT_NEAR(std::abs(s.Bottom - s.Top), 30, 0.6);
        // Upright: every corner on the extent's sides.
        for (int i = 1; i <= square->PointCount; ++i) {
            // Nodes are numbered from 1 up to and including PointCount.
            const TDoublePoint p = square->GetPointAt(i);
            const bool onSide = std::abs(p.X - s.Left) < 0.6 || std::abs(p.X - s.Right) < 0.6;
            const bool onTopOrBottom = std::abs(p.Y - s.Top) < 0.6 || std::abs(p.Y - s.Bottom) < 0.6;
            EXPECT_TRUE(onSide || onTopOrBottom) << "node " << i;
        }
        const TDoubleRect o = Extent(circle);
        EXPECT_NEAR(o.Right - o.Left, 30, 0.6);
        EXPECT_NEAR(std::abs(o.Bottom - o.Top), 30, 0.6);
        if (c.outlines) {
            // 1 mm at 4 pixels per millimetre gives the width of 4.
            EXPECT_EQ(square->PenWidth, 4);
            EXPECT_EQ(circle->PenWidth, 4);
            EXPECT_EQ(circle->PenColor, clBlue);
        }
    }
}

TEST_F(MetafileImport, WindowsMetafileFileImportsAndInsertsWhole)
{
    TBytes wmf;
    // The placeable header: key, handle, the box (0, 0) to (1000, 500), 1000 units per inch and a
    // reserved field. With the checksum added below it takes 22 bytes.
    wmf.u32(WMF_PLACEABLE_KEY).u16(0).i16(0).i16(0).i16(1000).i16(500).u16(1000).u32(0);
    // The checksum is the exclusive or of the ten 16-bit words before it, low byte first. It must
    // be worked out now, while the buffer holds just those 20 bytes.
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < wmf.b.size(); i += 2)
        sum ^= uint16_t(wmf.b[i] | wmf.b[i + 1] << 8);
    wmf.u16(sum);
    // The standard header of 9 words follows. The file size is left at 0, and the largest record
    // is given as 3 words.
    wmf.u16(1).u16(9).u16(0x300).u32(0).u16(0).u32(3).u16(0);
    // Windows metafile records store their parameters in reverse: bottom, right, top, left. The
    // box thus runs from (100, 100) to (800, 400), 700 by 300 units.
    wmfRecord(wmf, META_RECTANGLE, {400, 800, 100, 100});
    wmfRecord(wmf, META_EOF, {});
    QTemporaryDir dir;
    const std::string file = dir.filePath("box.wmf").toStdString();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is imported. Binary mode keeps bytes that look like line ends unchanged.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wmf.b.data()), std::streamsize(wmf.b.size()));

    doc->Updated = false;
    // Importing takes the file apart into a group of figures, while InsertWMF below keeps the same
    // file as one TWMFObject with its first point at the given place.
    TFigure* group = doc->ImportWMF(0, file, false);
    ASSERT_TRUE(dynamic_cast<TFigureGrp*>(group));
    EXPECT_TRUE(doc->Updated);
    const TDoubleRect r = Extent(group);
    // 1000 units per inch.
    EXPECT_NEAR(r.Right - r.Left, 700 * 25.4 / 1000, 0.3);
    EXPECT_NEAR(std::abs(r.Bottom - r.Top), 300 * 25.4 / 1000, 0.3);

    TFigure* whole = doc->InsertWMF(0, 5, 6, file, true);
    ASSERT_TRUE(dynamic_cast<TWMFObject*>(whole));
    EXPECT_EQ(whole->GetPointAt(1), DoublePoint(5, 6));
    EXPECT_EQ(doc->FigureCount(), 2);
    EXPECT_THROW(doc->ImportWMF(0, dir.filePath("none.wmf").toStdString(), false), std::exception);
}

TEST_F(MetafileImport, NothingMadeGivesNullAndOnlyDeselects)
{
    TLine* line = AddLine(0, 0, 10, 10);
    doc->SelectFigure(line);
    // The records only set a map mode and select an index that was never created; none of them
    // draws. The existing line stays in the drawing but loses its selection all the same.
    EXPECT_EQ(Import(Emf({Rec(EMR_SETMAPMODE, {MM_HIMETRIC}), Use(7)})), nullptr);
    EXPECT_EQ(doc->FigureCount(), 1);
    EXPECT_FALSE(line->Selected);
}

// Files made to hurt: each imports what it can, with finite coordinates.
TEST_F(MetafileImport, HostileFilesAreSafe)
{
    {
        SCOPED_TRACE("10,000 pens never deleted");
        std::vector<TEmfRecord> r;
        // Numbering starts at 1 because index 0 stands for the metafile itself. Each pen has its
        // index as its colour, so the colour of the result tells which pen was used: 9999 and not
        // the last one made.
        for (int i = 1; i <= 10000; ++i)
            r.push_back(Pen(uint32_t(i), PS_SOLID, 1, TColor(i)));
        r.push_back(Use(9999));
        r.push_back(Rectangle(0, 0, 10, 10));
        TFigureGrp* group = Import(Emf(r));
        ASSERT_TRUE(group);
        EXPECT_EQ(Member(group, 0)->PenColor, TColor(9999));
    }
    {
        SCOPED_TRACE("restores beyond the saved states");
        // One state is saved, with the red pen. Restoring by -600 or to 3 matches no saved state
        // and changes nothing, so the first rectangle is blue. The next restore by -1 brings red
        // back; the last finds no state left, and the pen stays red.
        TFigureGrp* group = Import(Emf({Pen(1, PS_SOLID, 1, clRed), Use(1), Rec(EMR_SAVEDC),
                                        Pen(2, PS_SOLID, 1, clBlue), Use(2), Rec(EMR_RESTOREDC, {-600}),
                                        Rec(EMR_RESTOREDC, {3}), Rectangle(0, 0, 10, 10), Rec(EMR_RESTOREDC, {-1}),
                                        Rectangle(0, 0, 10, 10), Rec(EMR_RESTOREDC, {-1}), Rectangle(0, 0, 10, 10)}));
        ASSERT_TRUE(group);
        ASSERT_EQ(group->Members.size(), 3u);
        EXPECT_EQ(Member(group, 0)->PenColor, clBlue);
        EXPECT_EQ(Member(group, 1)->PenColor, clRed);
        EXPECT_EQ(Member(group, 2)->PenColor, clRed);
    }
    {
        SCOPED_TRACE("100,000 saves, then as many restores");
        std::vector<TEmfRecord> r{Pen(1, PS_SOLID, 1, clRed), Use(1)};
        // All these saves hold the red pen. Blue is selected only after them, so a red rectangle
        // shows that the restores took effect.
        r.insert(r.end(), 100000, Rec(EMR_SAVEDC));
        r.push_back(Pen(2, PS_SOLID, 1, clBlue));
        r.push_back(Use(2));
        r.insert(r.end(), 100000, Rec(EMR_RESTOREDC, {-1}));
        r.push_back(Rectangle(0, 0, 10, 10));
        TFigureGrp* group = Import(Emf(r));
        ASSERT_TRUE(group);
        EXPECT_EQ(Member(group, 0)->PenColor, clRed);
    }
    struct Case {
        const char* what;
        TMetafile mf;
    };
    // Each case must still make exactly one figure. A zero frame, zero bounds or a zero window
    // extent leaves a scale that can't be had by plain division, and the huge rectangle is
    // 4294967295 units wide, more than 32-bit signed arithmetic holds. In the last case the two
    // records give one member between them.
    const Case cases[] = {
        {"zero frame", Emf({Rectangle(0, 0, 40, 20)}, {0, 0, 100, 100}, {0, 0, 0, 0})},
        {"zero bounds", Emf({Rectangle(0, 0, 40, 20)}, {0, 0, 0, 0}, {0, 0, 2500, 2500})},
        {"zero window extent",
         Emf({Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}), Rec(EMR_SETWINDOWEXTEX, {0, 0}), Rectangle(0, 0, 40, 20)})},
        {"huge coordinates", Emf({Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)})},
        {"count past the record",
         Emf({Poly16(EMR_POLYGON16, {{0, 0}, {10, 0}}, 100000), Poly16(EMR_POLYLINE16, {{0, 0}, {10, 0}}, -1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->Clear(0);
        TFigureGrp* group = Import(c.mf);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->Members.size(), 1u);
        const TDoubleRect r = Extent(group);
        // A division by a zero extent would give an infinity or a NaN, so all four sides are
        // checked.
        EXPECT_TRUE(std::isfinite(r.Left) && std::isfinite(r.Right) && std::isfinite(r.Top) && std::isfinite(r.Bottom));
    }
}

} // namespace
} // namespace orvane::test
