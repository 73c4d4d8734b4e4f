// Figure creation, import and custom data through the host functions:
// every factory on the layer asked for (layer 0 for a bad number), undo
// only for lines, pictures by file and by handle, metafiles, other
// drawings, DXF files and block files, and the caller's own data kept in
// figures and in the document.

#include "QvDocFixture.h"

#include "formats/Formats.h"
#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Text.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Handles.h"
#include "platform/Metafile.h"
#include "support/BlockFiles.h"
#include "support/RecordingDxf.h"

#include <QImage>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

namespace orvane::test {
namespace {

using QvCreate = QvDoc;

// A small 24-bit BMP file of a red square.
std::string WriteBmp(const std::string& path, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(Qt::red);
    const std::vector<uint8_t> bytes = WriteBmpImage(image);
    // The bytes are built in memory and written in binary mode, so no newline byte is altered. The
    // stream is a temporary, closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Every factory, by the layer it is given.
struct Factory {
    // Besides labelling failures, the name picks out the one factory that is due to record an undo
    // step, so it must stay spelled as that test compares it.
    const char* name;
    const char* className;
    std::function<int32_t(int32_t layer)> make;
};

std::vector<Factory> Factories()
{
    // Static storage lets the captureless lambda for the polyline use the points, and keeps them
    // alive after this function has returned the list.
    static const double points[] = {0, 0, 10, 0, 10, 10};
    return {
        {"qvLine", "TLine", [](int32_t l) { return qvLine(l, 0, 0, 10, 10, 1, 0, 0, 0, 0); }},
        {"qvVertex", "TVertex", [](int32_t l) { return qvVertex(l, 5, 5, 0); }},
        {"qvPolyLine", "TPolyline", [](int32_t l) { return qvPolyLine(l, points, 3, 1, 0, 0, 0, 1, 0, 0, 0); }},
        {"qvDrawCircle", "TCircle", [](int32_t l) { return qvDrawCircle(l, 5, 5, 3, 1, 0, 0, 1, 0, 0); }},
        {"qvEllipse", "TEllipse", [](int32_t l) { return qvEllipse(l, 5, 5, 4, 2, 0.5, 1, 0, 0, 1, 0, 0); }},
        {"qvArc", "TArc", [](int32_t l) { return qvArc(l, 5, 5, 3, 0, 1, 1, 0, 0, 1, 0, 0, 0); }},
        {"qvElpArc", "TElpArc", [](int32_t l) { return qvElpArc(l, 5, 5, 4, 2, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0); }},
        {"qvRectangle", "TRectangle", [](int32_t l) { return qvRectangle(l, 0, 0, 10, 5, 1, 0, 0, 1, 0, 0); }},
        {"qvTextOut", "TText", [](int32_t l) { return qvTextOut(l, 5, 5, 0, 4, 0, "abc", "Arial", 0, 0, 0); }},
    };
}

TEST_F(QvCreate, EveryFactoryPutsItsFigureOnTheLayerAskedForElseLayerZero)
{
    qvNewLayer("Second");
    ASSERT_EQ(D().LayerCount(), 2);
    struct Case {
        int32_t layer;
        int expected;
    };
    for (const Factory& f : Factories()) {
        // With two layers the good numbers are 0 and 1. The others must fall back to layer 0: 2 is
        // the first number past the end, 5 lies well past it and -1 below it.
        for (Case c : {Case{1, 1}, Case{0, 0}, Case{5, 0}, Case{-1, 0}, Case{2, 0}}) {
            // Figures pile up through the whole test, 45 by the end (nine factories, five layer
            // numbers each), so the count is compared with the one just before the call.
            const int before = D().FigureCount();
            const int32_t h = f.make(c.layer);
            ASSERT_NE(h, 0) << f.name << " on " << c.layer;
            ASSERT_NE(Fig(h), nullptr) << f.name;
            EXPECT_STREQ(Fig(h)->ClassName(), f.className);
            EXPECT_EQ(LayerOfFigure(h), c.expected) << f.name << " on " << c.layer;
            EXPECT_EQ(D().FigureCount(), before + 1);
        }
    }
}

TEST_F(QvCreate, OnlyLinesRecordUndoAndEveryFactoryAnnouncesItsFigure)
{
    int inserted = 0;
    D().OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    for (const Factory& f : Factories()) {
        // The undo list, the changed flag and the counter are all reset before each factory, so
        // that what is checked below comes from that one call.
        D().ClearUndoList();
        D().Updated = false;
        inserted = 0;
        ASSERT_NE(f.make(0), 0) << f.name;
        // The name is a plain character pointer; wrapping it in a string compares the text and not
        // the addresses.
        EXPECT_EQ(D().Model().UndoStepCount(), std::string(f.name) == "qvLine" ? 1 : 0) << f.name;
        EXPECT_EQ(inserted, 1) << f.name;
        EXPECT_TRUE(D().Updated) << f.name;
    }
}

TEST_F(QvCreate, SelectFlagSelectsTheNewFigure)
{
    const int32_t a = qvLine(0, 0, 0, 10, 10, 1, 0, 0, 0, 0x100); // low byte 0: not selected
    const int32_t b = qvVertex(0, 1, 1, 1);
    EXPECT_FALSE(Fig(a)->Selected);
    EXPECT_TRUE(Fig(b)->Selected);
}

// A figure made with the select flag is in the selection at once, as after
// a click on it: listed and counted, in the selection's bounds and fills,
// with the selection's notifiers and event; what was selected stays so.
TEST_F(QvCreate, AFigureMadeSelectedIsInTheSelectionAtOnce)
{
    static const double points[] = {0, 0, 10, 0, 10, 10};
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        // The order is that of the out-values of qvGetSelectionBoundS, as the two are compared
        // item by item. The circle at 5, 5 with radius 3 gives 8, 8, 2, 2.
        double extent[4];      // maxX, maxY, minX, minY
        int32_t classNotifier; // enabled for this class, else 0
        bool fills;
    };
    const Case cases[] = {
        {"qvLine",
         [] { return qvLine(0, 0, 0, 10, 20, 1, 0, 0, 0, 1); },
         {10, 20, 0, 0},
         TQVDrawing::LinesSelectedNotifier,
         false},
        {"qvRectangle",
         [] { return qvRectangle(0, 20, 5, 40, 25, 1, 0, 0, 1, 0, 1); },
         {40, 25, 20, 5},
         0,
         true},
        {"qvDrawCircle", [] { return qvDrawCircle(0, 5, 5, 3, 1, 0, 0, 1, 0, 1); }, {8, 8, 2, 2}, 0, true},
        {"qvPolyLine",
         [] { return qvPolyLine(0, points, 3, 1, 0, 0, 0, 1, 0, 1, 1); },
         {10, 10, 0, 0},
         TQVDrawing::PolylinesSelectedNotifier,
         true},
        // A point's extent reaches 1 mm round it.
        {"qvVertex", [] { return qvVertex(0, 7, 9, 1); }, {8, 10, 6, 8}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case from an empty drawing fixes the places in the selection: the earlier
        // line is at 0 and the new figure at 1.
        qvClear(0);
        const int32_t other = Line(100, 100, 110, 110);
        qvSelectFigure(other);
        int changes = 0;
        // The handler is set only after the first line is selected, so that this selection is not
        // counted. It is taken off right after the figure is made, because it refers to a counter
        // that lives for one pass of the loop.
        D().OnSelectionChange = [&](QObject*) { ++changes; };
        const int32_t h = c.make();
        D().OnSelectionChange = nullptr;
        ASSERT_NE(h, 0);
        EXPECT_TRUE(qvFigureGetSelected(h));
        EXPECT_EQ(qvGetPropSelectedCount(), 2);
        // The figure selected before keeps its place and the new one is added behind it.
        EXPECT_EQ(qvGetSelectedHandle(0), other);
        EXPECT_EQ(qvGetSelectedHandle(1), h);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(D().PropertyEngine(TQVDrawing::SelectionNotifier)->Enabled());
        if (c.classNotifier)
            EXPECT_TRUE(D().PropertyEngine(c.classNotifier)->Enabled());
        // The earlier line reaches to 110, 110 and would widen the bounds, so it leaves the
        // selection before they are read. That also leaves the hatch below to the new figure
        // alone.
        qvDeSelectFigure(other);
        // No expected extent holds -1, so an out-value that was not written shows up as a
        // mismatch.
        double v[4] = {-1, -1, -1, -1};
        qvGetSelectionBoundS(&v[0], &v[1], &v[2], &v[3]);
        EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>(c.extent, c.extent + 4)));
        if (c.fills) {
            // The hatch goes through the selection and is read back from the figure itself, which
            // shows that the figure is really in the list that selection commands work on, not
            // just flagged. The style passed as 3 reads back as 21.
            qvSetSelectionHatch(3, 0xFF, 0, 2.0);
            EXPECT_EQ(qvFigureGetBrushStyle(h), 21);
        }
    }
}

TEST_F(QvCreate, PolylineWithFewerThanTwoPointsIsMinusOneAndNothingIsMade)
{
    const double points[] = {1, 2, 3, 4};
    EXPECT_EQ(qvPolyLine(0, points, 1, 1, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(qvPolyLine(0, points, 0, 1, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(qvPolyLine(0, points, -5, 1, 0, 0, 0, 0, 0, 0, 0), -1);
    // Missing points with a good count give 0, unlike a count that is too small, which gives -1. A
    // caller can tell the two apart.
    EXPECT_EQ(qvPolyLine(0, nullptr, 2, 1, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(D().FigureCount(), 0);
    // -1 is no handle: passed on, it gives the zero result.
    EXPECT_EQ(Fig(-1), nullptr);
    // Selecting by a number that is no handle leaves the selection empty, so asking for its first
    // handle gives 0.
    qvSelectFigure(-1);
    EXPECT_EQ(qvGetSelectedHandle(0), 0);

    // Two points are the least that is accepted, and the array holds just those two.
    const int32_t closed = qvPolyLine(0, points, 2, 1, 0, 0, 0, 0, 0, 1, 0);
    ASSERT_NE(closed, 0);
    // Closing is a property of the polyline: the first point is not repeated at the end, so the
    // count stays 2.
    EXPECT_EQ(Fig(closed)->PointCount, 2);
}

TEST_F(QvCreate, PicturesByFileAndByHandle)
{
    const std::string bmp = WriteBmp(Path("red.bmp"));
    const int32_t byFile = qvInsertBitmap(0, 10, 10, bmp.c_str(), 1, 0);
    ASSERT_NE(byFile, 0);
    auto* picture = dynamic_cast<TBMPObject*>(Fig(byFile));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Transparent);
    // A name that is no file makes nothing; so does a folder or no name.
    for (const std::string& name : {Path("missing.bmp"), Path(""), std::string()})
        EXPECT_EQ(qvInsertBitmap(0, 10, 10, name.c_str(), 0, 0), 0) << name;
    EXPECT_EQ(qvInsertBitmap(0, 10, 10, nullptr, 0, 0), 0);
    // Of the five calls so far only the one with the real file may have added a figure.
    ASSERT_EQ(D().FigureCount(), 1);

    // A bitmap the host gave out is taken over: its handle is released, and
    // a second insert of it gives nothing.
    const THandle given = OwnedHandles::Give(std::make_unique<TBitmap>(6, 4));
    // Checked before the insert, so that finding the handle gone afterwards shows that the insert
    // released it.
    ASSERT_TRUE(OwnedHandles::Held(given));
    const int32_t byHandle = qvInsertBitmapHandle(0, 30, 30, int32_t(given), 0, 1);
    ASSERT_NE(byHandle, 0);
    EXPECT_NE(dynamic_cast<TBMPObject*>(Fig(byHandle)), nullptr);
    EXPECT_TRUE(Fig(byHandle)->Selected);
    EXPECT_FALSE(OwnedHandles::Held(given));
    // The same number again is now stale, and the next one was not handed out here. Both give 0,
    // and the count of 2 below shows that neither added a figure.
    EXPECT_EQ(qvInsertBitmapHandle(0, 30, 30, int32_t(given), 0, 0), 0);
    EXPECT_EQ(qvInsertBitmapHandle(0, 30, 30, 0x7FFFFFF0, 0, 0), 0);
    EXPECT_EQ(D().FigureCount(), 2);

    // The drawing's own selection picture goes back in by handle.
    qvDeselectAll(0);
    // The picture inserted by handle was made selected, which is why the selection is emptied
    // first. The bitmap made next then shows the picture from the file alone.
    qvSelectFigure(byFile);
    const int32_t selection = qvSelectionAsBmpHandle(96);
    ASSERT_NE(selection, 0);
    // The insert takes over this bitmap as it did the one given out above, so the test has nothing
    // to release itself.
    EXPECT_NE(qvInsertBitmapHandle(0, 50, 50, selection, 0, 0), 0);
    EXPECT_FALSE(OwnedHandles::Held(THandle(selection)));
}

TEST_F(QvCreate, MetafilesAsOneFigureOrAsEditableFigures)
{
    // The override is a local that lasts to the end of the test, so it covers the export as well
    // as both ways of reading the file back.
    TFormatOverride wmf{WmfFileFormat()};
    Line(0, 0, 40, 0);
    qvDrawCircle(0, 20, 20, 10, 1, 0, 0, 1, 0, 0);
    const std::string emf = Path("page.emf");
    qvExportAsWmf(emf.c_str());
    qvClear(0);
    ASSERT_EQ(D().FigureCount(), 0);

    const int32_t one = qvInsertWMF(0, 10, 10, emf.c_str(), 0);
    ASSERT_NE(one, 0);
    EXPECT_STREQ(Fig(one)->ClassName(), "TWMFObject");
    const int32_t group = qvImportWMF(0, emf.c_str(), 0);
    ASSERT_NE(group, 0);
    EXPECT_NE(dynamic_cast<TFigureGrp*>(Fig(group)), nullptr);
    // A line and a circle were exported, so at least two members are due. The exact number is left
    // open, as it depends on how the circle is recorded and read back.
    EXPECT_GE(dynamic_cast<TFigureGrp*>(Fig(group))->Members.size(), 2u);

    EXPECT_EQ(qvInsertWMF(0, 0, 0, Path("none.emf").c_str(), 0), 0);
    EXPECT_EQ(qvImportWMF(0, Path("none.emf").c_str(), 0), 0);
    EXPECT_EQ(D().FigureCount(), 2);
}

TEST_F(QvCreate, AnotherDrawingComesInAsOneGroupAndABadFileChangesNothing)
{
    Line(0, 0, 10, 10);
    Line(5, 5, 20, 5);
    const std::string saved = Path("other.qvd");
    qvSaveToFile(0, saved.c_str());
    qvClear(0);
    // The drawing is not empty when the other one comes in, so the member count below also shows
    // that this line is not drawn into the group.
    Line(1, 1, 2, 2);

    qvNewLayer("In");
    const int32_t group = qvImportDrawing(1, 100, 100, saved.c_str(), 7);
    ASSERT_NE(group, 0);
    auto* grp = dynamic_cast<TFigureGrp*>(Fig(group));
    ASSERT_NE(grp, nullptr);
    EXPECT_EQ(grp->Members.size(), 2u);
    EXPECT_EQ(LayerOfFigure(group), 1);

    // Not a drawing: the message, 0, and the drawing as it was.
    const std::string bad = Path("bad.qvd");
    std::ofstream(bad, std::ios::binary) << "This is not a drawing at all";
    // The answer has to be waiting before the import runs, because the message comes up inside
    // that call.
    dialogs->AnswerMessage(IDOK);
    const int before = D().FigureCount();
    // Cleared here because the successful import and the lines before it may have set it; it must
    // still be clear after the failed import.
    D().Updated = false;
    EXPECT_EQ(qvImportDrawing(0, 0, 0, bad.c_str(), 0), 0);
    EXPECT_EQ(D().FigureCount(), before);
    EXPECT_FALSE(D().Updated);
    // Exactly one message in the whole test so far means the good import raised none. The check
    // also guards the index used on the next line.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text, SNotValidStream);
    EXPECT_EQ(qvImportDrawing(0, 0, 0, Path("missing.qvd").c_str(), 0), 0);
}

TEST_F(QvCreate, DxfFilesComeInOnTheirOwnLayers)
{
    TFormatOverride importer{DxfFileFormat()};
    const std::string dxf = Path("in.dxf");
    // Three entities on two layers: a line on A, then a point and a line on B. Code 8 names the
    // layer, 10 and 20 the first point, 11 and 21 the second.
    std::ofstream(dxf, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n"
                                            "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n10\n21\n10\n"
                                            "0\nPOINT\n8\nB\n10\n5\n20\n5\n"
                                            "0\nLINE\n8\nB\n10\n0\n20\n10\n11\n10\n21\n0\n"
                                            "0\nENDSEC\n0\nEOF\n";
    // One layer "DXFLayer", points skipped.
    qvImportDXF(dxf.c_str(), 0, 0);
    EXPECT_EQ(qvGetLayerNbr("DXFLayer"), 1);
    // The two lines arrive inside one group, so the drawing counts a single figure, and the group
    // has two members because the point was left out.
    ASSERT_EQ(D().FigureCount(), 1);
    auto* group = dynamic_cast<TFigureGrp*>(D().FigureAt(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Members.size(), 2u);

    // One layer per DXF layer, points kept; the low byte of the flags counts.
    qvClear(0);
    // Clearing the figures is not enough: the layer made by the first import goes too, so the
    // second import starts from the same state.
    qvDeleteAllUserLayers();
    qvImportDXF(dxf.c_str(), 0x101, 1);
    EXPECT_NE(qvGetLayerNbr("A"), -1);
    EXPECT_NE(qvGetLayerNbr("B"), -1);
    // This time the entities come in as separate figures, in the order of the file, and the point
    // becomes a TVertex.
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"TLine", "TVertex", "TLine"}));

    // A file that is not there brings nothing, without a word.
    qvClear(0);
    qvImportDXF(Path("missing.dxf").c_str(), 0, 0);
    EXPECT_EQ(D().FigureCount(), 0);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(QvCreate, BlockFilesNamesAndFields)
{
    const int32_t a = Line(0, 0, 10, 0);
    // Made without the select flag, so the text stays out of the block and is still in the drawing
    // when its field is filled in below.
    const int32_t text = qvTextOut(0, 0, 5, 0, 4, 0, "Room {no}", "Arial", 0, 0, 0);
    // The selection (grouped first) becomes the block.
    Line(0, 20, 10, 20, 0, 1);
    qvVertex(0, 5, 25, 1);
    const std::string block = Path("Door.qvb");
    qvMakeSelectionBlock(block.c_str());
    qvDeselectAll(0);

    // The block takes its name from the file, Door.qvb giving "Door". Writing the file does not
    // count as a use, so the count starts at 0 and becomes 1 with the insert.
    EXPECT_EQ(qvCountBlock("Door"), 0);
    const int32_t inserted = qvInsertBlockwithFileName(0, block.c_str(), 50, 50);
    ASSERT_NE(inserted, 0);
    EXPECT_EQ(qvCountBlock("Door"), 1);
    qvSetBlockInfo(inserted, "front door");
    EXPECT_EQ(Fig(inserted)->Info(), "front door");
    // A number that belongs to no figure must simply be passed over.
    qvSetBlockInfo(0x7FFFFFF5, "nothing");
    EXPECT_EQ(qvInsertBlockwithFileName(0, Path("none.qvb").c_str(), 0, 0), 0);

    const int32_t picture = qvBlockAsMetafile(block.c_str());
    ASSERT_NE(picture, 0);
    EXPECT_NE(HandleRegistry::Find<TMetafile>(THandle(picture)), nullptr);
    // The metafile handle belongs to the caller, so the test has to release it; a true result
    // shows that it was still held.
    EXPECT_TRUE(OwnedHandles::Release(THandle(picture)));
    EXPECT_EQ(qvBlockAsMetafile(Path("none.qvb").c_str()), 0);

    EXPECT_EQ(qvFindFigureByName(Fig(a)->Name.c_str()), a);
    EXPECT_EQ(qvFindFigureByName("no such figure"), 0);

    // Only the matching part of the text is replaced, so "Room {no}" becomes "Room 12".
    qvSetFieldText("{no}", "12");
    auto* t = dynamic_cast<TText*>(Fig(text));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, "Room 12");
    qvSetFieldText(nullptr, "x");
    EXPECT_EQ(t->Text, "Room 12");
}

// A block file whose every figure lies nowhere (left out as it is read)
// gives 0, says why and adds nothing, not even an undo step; one that keeps
// a figure goes in.
TEST_F(QvCreate, ABlockFileWithNoFigureThatCanBePlacedGivesZero)
{
    // A single coordinate that is not a number is enough for a line to lie nowhere, even though
    // its other end is at 8, 8.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The factory returns a plain pointer; it is wrapped at once so that the member list owns the
    // line and can be moved into the block file.
    const auto line = [](double x1, double y1, double x2, double y2) {
        return std::unique_ptr<TFigure>(
            TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, nullptr, true, nullptr));
    };
    struct Case {
        const char* name;
        bool withPlacedLine;
    };
    for (const Case c : {Case{"nowhere.qvb", false}, Case{"somewhere.qvb", true}}) {
        SCOPED_TRACE(c.name);
        TOwnedFigureList members;
        members.push_back(line(nan, 0, 8, 8));
        if (c.withPlacedLine)
            members.push_back(line(0, 0, 20, 10));
        WriteBlockFile(Path(c.name), "b", std::move(members));

        // The drawing is not cleared between the two files, so figures, undo steps and messages
        // are all measured against their values just before the insert.
        const int figures = D().FigureCount();
        const int steps = D().Model().UndoStepCount();
        const size_t calls = dialogs->Calls().size();
        if (!c.withPlacedLine)
            dialogs->AnswerMessage(IDOK);
        const int32_t inserted = qvInsertBlockwithFileName(0, Path(c.name).c_str(), 50, 50);
        EXPECT_EQ(dialogs->Unexpected(), 0);
        if (c.withPlacedLine) {
            ASSERT_NE(inserted, 0);
            ASSERT_NE(Fig(inserted), nullptr);
            // The file held two lines; the one that lies nowhere was dropped and the other kept,
            // so the block has one member.
            EXPECT_EQ(static_cast<TBlock*>(Fig(inserted))->Members.size(), 1u);
            EXPECT_EQ(D().FigureCount(), figures + 1);
            // The insert as a whole is a single undo step.
            EXPECT_EQ(D().Model().UndoStepCount(), steps + 1);
            EXPECT_EQ(dialogs->Calls().size(), calls);
            continue;
        }
        EXPECT_EQ(inserted, 0);
        EXPECT_EQ(D().FigureCount(), figures);
        EXPECT_EQ(D().Model().UndoStepCount(), steps);
        // One new message is due, and this must hold before the last one is read on the next line.
        ASSERT_EQ(dialogs->Calls().size(), calls + 1);
        EXPECT_EQ(dialogs->Calls().back().Text, "Damaged block file: no figure in it can be placed");
    }
}

TEST_F(QvCreate, CustomDataOfAFigureSetGotAndCleared)
{
    const int32_t a = Line(0, 0, 10, 0);
    // Set to something other than 0, so that the zero read below must have been written by the
    // call.
    int32_t size = 77;
    EXPECT_EQ(qvGetFigureCustomStream(a, &size), nullptr);
    EXPECT_EQ(size, 0);

    // The zero byte in the middle shows that the length rules and not the end of a string. The
    // size is 11: five letters, the zero, four letters and the closing zero.
    const char data[] = "owner\0data";
    qvSetFigureCustomStream(a, sizeof data, data);
    const void* first = qvGetFigureCustomStream(a, &size);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(size, int32_t(sizeof data));
    // The bytes are copied out because the next call to the same function may replace the block
    // that the pointer refers to.
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(first), static_cast<const uint8_t*>(first) + size);
    EXPECT_EQ(std::memcmp(first, data, sizeof data), 0);
    // A second get gives equal bytes; the block holds until the next call.
    const void* second = qvGetFigureCustomStream(a, &size);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(second), static_cast<const uint8_t*>(second) + size),
              copy);
    // The caller's data was copied: changing it later changes nothing.
    char mine[4] = {'a', 'b', 'c', 'd'};
    const int32_t b = Line(0, 5, 10, 5);
    qvSetFigureCustomStream(b, 4, mine);
    mine[0] = 'z';
    const void* got = qvGetFigureCustomStream(b, &size);
    // The four bytes have no closing zero, so the string is built with the size that was returned.
    EXPECT_EQ(std::string(static_cast<const char*>(got), size_t(size)), "abcd");

    // Size 0 removes it; a null block too; figure 0 or a stale one gives 0 and size 0.
    qvSetFigureCustomStream(a, 0, data);
    EXPECT_EQ(qvGetFigureCustomStream(a, &size), nullptr);
    EXPECT_EQ(size, 0);
    qvSetFigureCustomStream(b, 4, nullptr);
    EXPECT_EQ(qvGetFigureCustomStream(b, &size), nullptr);
    size = 5;
    EXPECT_EQ(qvGetFigureCustomStream(0, &size), nullptr);
    EXPECT_EQ(size, 0);
    qvSetFigureCustomStream(0, 4, data);
    // The size pointer may be null. The figure's data was removed above, so the result is null
    // here for that reason.
    EXPECT_EQ(qvGetFigureCustomStream(a, nullptr), nullptr);
}

TEST_F(QvCreate, CustomDataOfTheDocumentSurvivesSavingAndLoading)
{
    int32_t size = 9;
    EXPECT_EQ(qvGetCustomStream(&size), nullptr);
    EXPECT_EQ(size, 0);
    // A zero and a 255 among the bytes show that the data is stored as raw bytes and not as text.
    const uint8_t data[] = {1, 2, 3, 0, 255};
    qvSetCustomStream(sizeof data, data);
    const void* block = qvGetCustomStream(&size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(block, data, sizeof data), 0);

    const std::string file = Path("custom.qvd");
    qvSaveToFile(0, file.c_str());
    // The data is removed from the open document before loading, so that the bytes found
    // afterwards can only have come from the file.
    qvSetCustomStream(0, nullptr);
    EXPECT_EQ(qvGetCustomStream(&size), nullptr);
    qvLoadFromFile(file.c_str());
    block = qvGetCustomStream(&size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(block, data, sizeof data), 0);
}

TEST_F(QvCreate, AMillionCustomDataCallsKeepOneBlockEach)
{
    // Each function keeps only its last block: nothing piles up (the
    // sanitizer build would report a leak).
    const int32_t a = Line(0, 0, 10, 0);
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    qvSetFigureCustomStream(a, int32_t(data.size()), data.data());
    qvSetCustomStream(int32_t(data.size()), data.data());
    int32_t size = 0;
    const void* last = nullptr;
    for (int i = 0; i < 1'000'000; ++i) {
        // Odd passes ask for the figure's data and even ones for the document's; both hold the
        // same 64 bytes, so one check serves. The last pass, 999999, is odd, and its block is
        // still good below because no call follows it.
        last = (i % 2) ? qvGetFigureCustomStream(a, &size) : qvGetCustomStream(&size);
        ASSERT_EQ(size, 64);
    }
    EXPECT_EQ(std::memcmp(last, data.data(), data.size()), 0);
}

TEST_F(QvCreate, UserFigureEventsReachTheHandlers)
{
    // Only the low byte counts on the way in: 256 has a low byte of 0 and comes back as 0, while
    // 257 has 1 and comes back as 1.
    int32_t test = 256;
    EXPECT_FALSE(qvPointInUserFigureEvent("TUserCircle", 0, 1, 2, &test));
    EXPECT_EQ(test, 0) << "no handler: the low byte comes back as 0 or 1";
    test = 257;
    EXPECT_FALSE(qvPointInUserFigureEvent("TUserCircle", 0, 1, 2, &test));
    EXPECT_EQ(test, 1);

    const int32_t a = Line(0, 0, 10, 0);
    std::string name;
    THandle seen = 99;
    bool testIn = false;
    D().OnUserHitTest = [&](QObject*, const std::string& cname, THandle figure, double, double, bool& t,
                            bool& tested) {
        name = cname, seen = figure, testIn = t;
        // The handler turns the value round: 0x201 goes in as true, from its low byte 1, and must
        // come back as 0. The other flag becomes the function's result.
        t = false;
        tested = true;
    };
    test = 0x201;
    EXPECT_TRUE(qvPointInUserFigureEvent("TUserCircle", a, 1, 2, &test));
    EXPECT_EQ(name, "TUserCircle");
    EXPECT_EQ(seen, THandle(a));
    EXPECT_TRUE(testIn);
    EXPECT_EQ(test, 0);
    // A missing name and a missing test value are both accepted, and the handler is still called.
    EXPECT_TRUE(qvPointInUserFigureEvent(nullptr, 0x7FFFFFF4, 1, 2, nullptr));
    EXPECT_EQ(seen, 0u) << "a stale figure reaches the handler as 0";

    bool grayedSeen = false;
    // A made-up non-null start value, compared but not followed, so that the null canvas expected
    // later must have been passed by the call.
    TCanvas* canvasSeen = reinterpret_cast<TCanvas*>(1);
    D().OnUserDraw = [&](QObject*, const std::string&, TCanvas* canvas, THandle, bool grayed, bool& drawn) {
        canvasSeen = canvas, grayedSeen = grayed;
        drawn = true;
    };
    TBitmap target(20, 20);
    // The canvas gets a number through the registry, since the function takes one in place of a
    // pointer. It is unregistered before the bitmap that owns the canvas goes out of scope.
    const THandle dc = HandleRegistry::Add<TCanvas>(&target.Canvas());
    EXPECT_TRUE(qvDrawUserFigureEvent("TUserCircle", int32_t(dc), a, 0x100));
    EXPECT_EQ(canvasSeen, &target.Canvas());
    EXPECT_FALSE(grayedSeen);
    // An unknown canvas number does not stop the call: the handler runs with a null canvas and its
    // answer is still returned. The last argument also counts by its low byte, so 0x100 above was
    // not grayed and 1 here is.
    EXPECT_TRUE(qvDrawUserFigureEvent("TUserCircle", 0x7FFFFFF3, a, 1));
    EXPECT_EQ(canvasSeen, nullptr);
    EXPECT_TRUE(grayedSeen);
    HandleRegistry::Unregister(dc);
    D().OnUserDraw = nullptr;
    EXPECT_FALSE(qvDrawUserFigureEvent("TUserCircle", 0, a, 0));
}

TEST(QvUnbound, TestValueIsWrittenBackEvenUnbound)
{
    // This test uses no fixture, so it takes the control off itself; the calls below then have no
    // drawing to work on.
    BindPluginControl(nullptr);
    int32_t test = 256;
    EXPECT_FALSE(qvPointInUserFigureEvent("TUserCircle", 0, 0, 0, &test));
    EXPECT_EQ(test, 0);
    // A low byte other than 0 comes back as exactly 1, so 3 is turned into 1.
    test = 3;
    qvPointInUserFigureEvent("TUserCircle", 0, 0, 0, &test);
    EXPECT_EQ(test, 1);
    int32_t size = 42;
    EXPECT_EQ(qvGetCustomStream(&size), nullptr);
    EXPECT_EQ(size, 42) << "unbound: the out-value is left as it was";
    EXPECT_EQ(qvLine(0, 0, 0, 1, 1, 1, 0, 0, 0, 0), 0);
    // One point would give -1 with a drawing bound. Here the missing control decides first, so the
    // count is not what sets the result.
    const double points[] = {0, 0};
    EXPECT_EQ(qvPolyLine(0, points, 1, 1, 0, 0, 0, 0, 0, 0, 0), 0) << "unbound: the zero result, not -1";
}

} // namespace
} // namespace orvane::test
