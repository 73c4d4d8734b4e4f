// Copy, cut and paste through the real (offscreen) clipboard: the figure
// block with the metafile and the picture beside it, names, layers,
// containers, undo, another program's metafile, and damaged blocks.

#include "OpsFixture.h"

#include "document/FigureBlock.h"
#include "figures/WMFObject.h"
#include "platform/Clipboard.h"
#include "platform/Endian.h"
#include "platform/Metafile.h"

#include "tests/support/MetafileTestSupport.h"

#include "geometry/TaggedStream.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

namespace orvane::test {
namespace {

// Runs copy, cut and paste through the application clipboard and checks what lands there and what
// comes back into the drawing. Copying puts a figure block, an enhanced metafile and a picture on
// the clipboard; pasting reads the figure block if there is one, and otherwise takes another
// program's metafile as a single figure. Each test starts with a new drawing, an empty clipboard
// and an empty record of insert reasons. Several tests skip the copying and put hand-made bytes on
// the clipboard or into a saved drawing, so that damaged input can be tried.
class Clipboard : public OpsTest {
protected:
    void SetUp() override
    {
        Make();
        // The clipboard belongs to the whole process, so content left by an earlier test would
        // otherwise be pasted here.
        TClipboard::Clear();
        // Keeps the reasons in the order the drawing reports them, so a test can check both how
        // many figures were announced and how.
        doc->OnObjectInserted = [this](QObject*, TInsertReason reason) { reasons.push_back(reason); };
    }

    std::vector<TInsertReason> reasons;

    void PutBlock(const std::vector<uint8_t>& block)
    {
        TClipboard::Clear();
        // Offers the bytes as they are under the format the drawing itself uses, so the paste
        // takes them for its own block however damaged they are.
        ASSERT_TRUE(TClipboard::SetData(TQVDrawing::FigureClipboardFormat(), block));
    }

    // A red line reaching out of a frame, copied and taken away, and the
    // frame it will be pasted into.
    TRectangle* CopyALineOutOfAFrame()
    {
        // The line runs from x 10 to 50 and the frame starts at x 20, so the stretch from 10 to 20
        // has to be clipped once the line is inside the frame.
        TLine* line = AddLine(10, 30, 50, 30, 0, clRed, 3);
        doc->SelectFigure(line);
        doc->CopyToClipBoard();
        // With the original gone, the red seen later can only come from the pasted copy, and the
        // line's name is free again.
        doc->RemoveSelection();
        return AddRect(20, 20, 60, 40);
    }

    std::vector<TFigure*> Selected() const
    {
        // Goes through the figures in z-order, so the result does not depend on the order in which
        // they were selected.
        std::vector<TFigure*> out;
        for (int i = 0; i < doc->FigureCount(); ++i)
            if (doc->FigureAt(i)->Selected)
                out.push_back(doc->FigureAt(i));
        return out;
    }
};

TEST_F(Clipboard, CopyWithNothingSelectedLeavesTheClipboard)
{
    AddLine(10, 10, 50, 50);
    ASSERT_TRUE(TClipboard::SetData(CF_TEXT, {'h', 'i'}));
    // The text must survive, so the copy has to check for a selection before it empties the
    // clipboard.
    doc->CopyToClipBoard();
    EXPECT_TRUE(TClipboard::HasFormat(CF_TEXT));
    EXPECT_FALSE(TClipboard::HasFormat(TQVDrawing::FigureClipboardFormat()));
}

TEST_F(Clipboard, CopyOffersTheFiguresAMetafileAndAPicture)
{
    TLine* low = AddLine(10, 10, 50, 50);
    AddLine(0, 0, 5, 5);
    TRectangle* high = AddRect(20, 20, 60, 40);
    ASSERT_TRUE(TClipboard::SetData(CF_TEXT, {'h', 'i'}));
    // Selected with the upper figure first, to show that the block follows the z-order and not the
    // order of selection. The short line between them is not selected and must not be copied.
    Select({high, low});
    doc->CopyToClipBoard();

    EXPECT_FALSE(TClipboard::HasFormat(CF_TEXT)) << "copying empties the clipboard first";
    const auto block = TClipboard::GetData(TQVDrawing::FigureClipboardFormat());
    ASSERT_TRUE(block);
    const TOwnedFigureList read = ReadFigureBlock(*block, doc->LayerAt(0), nullptr);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[0]->ClassName(), "TLine") << "z-order, lowest first";
    EXPECT_STREQ(read[1]->ClassName(), "TRectangle");
    EXPECT_EQ(read[0]->Name, low->Name);

    const auto emf = TClipboard::GetData(CF_ENHMETAFILE);
    ASSERT_TRUE(emf);
    TMetafile mf;
    ASSERT_NO_THROW(mf.LoadFromBytes(*emf));
    EXPECT_GT(mf.Records().size(), 2u);
    ASSERT_TRUE(TClipboard::HasImage());
    // Together the two figures cover x 10 to 60 and y 10 to 50. At 80 dots per inch that is about
    // 157 by 126 pixels; the tolerance of 3 leaves room for line width and rounding.
    const QImage picture = QGuiApplication::clipboard()->image();
    // 50 x 40 mm at 80 dots per inch.
    EXPECT_NEAR(picture.width(), 50 / 25.4 * 80, 3);
    EXPECT_NEAR(picture.height(), 40 / 25.4 * 80, 3);
}

TEST_F(Clipboard, PasteRenamesTakenNamesKeepsPlacesAndSelects)
{
    TLine* line = AddLine(10, 10, 50, 50);
    TRectangle* rect = AddRect(20, 20, 60, 40);
    rect->Name = "Frame";
    Select({line, rect});
    doc->CopyToClipBoard();
    // The copied block already holds the name "Frame", so renaming the rectangle now frees that
    // name for the paste without changing what is on the clipboard.
    doc->DeselectAll(0);
    rect->Name = "Other"; // the rectangle's name is free again
    // One open figure is selected. It cannot hold the paste, so the copies land beside it.
    doc->SelectFigure(line);

    doc->PasteFromClipBoard(-1);
    ASSERT_EQ(doc->FigureCount(), 4);
    TFigure* pastedLine = doc->FigureAt(2);
    TFigure* pastedRect = doc->FigureAt(3);
    EXPECT_NE(pastedLine->Name, line->Name);
    // A taken name is replaced by a new one that begins with "Line", while a free one, such as
    // "Frame" below, is kept.
    EXPECT_EQ(pastedLine->Name.rfind("Line", 0), 0u) << pastedLine->Name;
    EXPECT_EQ(pastedRect->Name, "Frame");
    // Pasting adds to the selection: the line selected before is still selected beside the two
    // copies.
    EXPECT_EQ(Selected(), (std::vector<TFigure*>{line, pastedLine, pastedRect}));
    TDoubleRect before, after;
    line->GetExtentRect(before);
    pastedLine->GetExtentRect(after);
    EXPECT_DOUBLE_EQ(after.Left, before.Left);
    EXPECT_DOUBLE_EQ(after.Bottom, before.Bottom);
    // One irPaste is reported for each figure, not one for the whole paste.
    EXPECT_EQ(reasons, (std::vector<TInsertReason>{irPaste, irPaste}));
    EXPECT_TRUE(doc->Updated);

    // A second paste renames again: no two figures share a name.
    doc->PasteFromClipBoard(-1);
    std::set<std::string> names;
    for (int i = 0; i < doc->FigureCount(); ++i)
        names.insert(doc->FigureAt(i)->Name);
    // Two originals and two copies from each of the two pastes make six figures, and a repeated
    // name would make the set smaller.
    EXPECT_EQ(names.size(), 6u);
}

TEST_F(Clipboard, PasteIntoTheOneSelectedClosedFigure)
{
    TRectangle* frame = CopyALineOutOfAFrame();
    TLine* other = AddLine(0, 0, 5, 5);
    // The frame is now the only selected figure and it is closed, which is what sends the paste
    // inside it.
    doc->SelectFigure(frame);

    doc->PasteFromClipBoard(-1);
    ASSERT_EQ(doc->FigureCount(), 3);
    TFigure* pasted = doc->FigureAt(2);
    // A figure inside another still has its own place in the drawing's list, here index 2. It is
    // marked as inside and listed by its container, and it is not selected.
    EXPECT_TRUE(pasted->IsInside);
    EXPECT_FALSE(pasted->Selected);
    EXPECT_EQ(frame->InsideObjects(), TFigureList{pasted});
    // Drawn clipped by the frame.
    doc->DeselectAll(0);
    doc->ManualRefresh();
    // Both points lie on the red line. (40, 30) is within the frame, while (15, 30) is left of its
    // edge at x 20 and must be clipped away.
    EXPECT_EQ(ScreenPixel(Device(40, 30)), clRed);
    EXPECT_NE(ScreenPixel(Device(15, 30)), clRed);

    // An open figure holds nothing: the paste lands beside it.
    doc->DeselectAll(0);
    doc->SelectFigure(other);
    doc->PasteFromClipBoard(-1);
    EXPECT_FALSE(doc->FigureAt(3)->IsInside);
    EXPECT_TRUE(doc->FigureAt(3)->Selected);
}

TEST_F(Clipboard, WhatIsPastedIntoAFigureStaysInsideItInTheFile)
{
    // Paste, save, open: the page looks the same, the copy still clipped.
    TRectangle* frame = CopyALineOutOfAFrame();
    frame->Name = "Frame";
    // The file names the container of an inside figure, so two frames with one name could be mixed
    // up when it is loaded. The paste goes into the first of them.
    AddRect(70, 20, 90, 40)->Name = "Frame"; // a second of the name
    doc->SelectFigure(frame);
    doc->PasteFromClipBoard(-1);
    doc->DeselectAll(0);
    doc->ManualRefresh();
    // A deep copy, because the screen's image is drawn over after the file has been loaded.
    const QImage pasted = doc->Screen()->Image().copy();
    ASSERT_NE(ScreenPixel(Device(15, 30)), clRed) << "clipped after the paste";

    QTemporaryDir dir;
    const std::string file = dir.filePath("pasted.qvd").toStdString();
    doc->SaveWithPreview = false;
    doc->SaveToFile(file);
    // Loading replaces the figures, so frame must not be used from here on; the figures are
    // fetched again by index.
    doc->LoadFromFile(file);
    ASSERT_EQ(doc->FigureCount(), 3);
    TFigure* container = doc->FigureAt(0);
    TFigure* inside = doc->FigureAt(2);
    EXPECT_TRUE(inside->IsInside);
    EXPECT_EQ(container->InsideObjects(), TFigureList{inside});
    // The second figure called "Frame" must stay empty, so the link has to find the right one of
    // the two.
    EXPECT_TRUE(doc->FigureAt(1)->InsideObjects().empty());
    doc->ManualRefresh();
    // Compares the whole page, which also catches a difference away from the two points probed.
    EXPECT_EQ(doc->Screen()->Image(), pasted);
    EXPECT_EQ(ScreenPixel(Device(40, 30)), clRed);

    // Saved again, the same bytes.
    std::ifstream first(file, std::ios::binary);
    // Read before the next save, which overwrites the same file. Equal bytes show that a load
    // followed by a save loses and adds nothing.
    const std::string before((std::istreambuf_iterator<char>(first)), {});
    doc->SaveToFile(file);
    std::ifstream second(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), before);
}

TEST_F(Clipboard, InsideEntriesThatCouldMakeACircleOrClipToNothingAreLeftOut)
{
    // Hand-made "Joins" entries: a figure inside itself, inside an open
    // line, two figures inside each other.
    TRectangle* a = AddRect(0, 0, 10, 10);
    TRectangle* b = AddRect(20, 0, 30, 10);
    TLine* open = AddLine(0, 20, 10, 20);
    TRectangle* c = AddRect(40, 0, 50, 10);
    a->Name = "A";
    b->Name = "B";
    open->Name = "L";
    c->Name = "C";
    TMemoryStream saved;
    // Leaves the preview picture out of the saved bytes.
    doc->SaveWithPreview = false;
    doc->SaveToStream(saved);
    // The "Joins" section is the last one: its length and body are replaced.
    std::vector<uint8_t> bytes(saved.Bytes().begin(), saved.Bytes().end());
    TMemoryStream joins;
    // Each entry is "figure,container". The order matters: "A,B" is accepted, so "B,A" after it
    // would close a circle. "C,L" names an open line, which has no area to clip to. "C,A" makes no
    // circle, but A is already inside B and takes nothing in.
    WriteTaggedString(184, joins, "A,A");
    WriteTaggedString(184, joins, "C,L");
    WriteTaggedString(184, joins, "A,B");
    WriteTaggedString(184, joins, "B,A");
    WriteTaggedString(184, joins, "C,A");
    const std::string name = "Joins";
    const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(found, bytes.end());
    // A section starts with a four-byte length, then its name with a closing zero, then the body.
    // The offset found is that of the name, so the length sits at at - 4.
    const size_t at = size_t(found - bytes.begin());
    // Keeps the name and its zero and drops the old body, which is possible only because nothing
    // follows this section.
    bytes.resize(at + name.size() + 1);
    bytes.insert(bytes.end(), joins.Bytes().begin(), joins.Bytes().end());
    const uint32_t length = uint32_t(joins.Size());
    // The length counts the body alone, without the name. It has to match the new body, or the
    // reader would stop too early or run past the end.
    std::memcpy(bytes.data() + at - 4, &length, 4);
    TViewStream in(bytes);
    doc->LoadFromStream(in);
    ASSERT_EQ(doc->FigureCount(), 4);
    // The pointers a, b and c belong to the figures from before the load, so the loaded ones are
    // fetched by index; index 2 is the open line.
    TFigure* A = doc->FigureAt(0);
    TFigure* B = doc->FigureAt(1);
    TFigure* C = doc->FigureAt(3);
    // Of the five entries only "A,B" takes effect.
    EXPECT_EQ(B->InsideObjects(), TFigureList{A});
    EXPECT_TRUE(A->InsideObjects().empty());
    EXPECT_FALSE(B->IsInside);
    EXPECT_FALSE(C->IsInside);
    doc->ManualRefresh(); // and it draws, without going round in circles
}

TEST_F(Clipboard, LayerIndexKeepsOrMovesTheLayers)
{
    doc->NewLayer("one");
    doc->NewLayer("two");
    TLine* onOne = AddLine(10, 10, 20, 20, 1);
    TLine* onBase = AddLine(30, 30, 40, 40, 0);
    Select({onOne, onBase});
    doc->CopyToClipBoard();

    struct Case {
        int layerIndex;
        int first, second;
    };
    // -1 keeps the layers 1 and 0 the figures were copied from, and 2 moves both there. 7 is
    // outside the three layers and acts like -1, unlike a block insert, where such an index means
    // layer 0.
    for (const Case c : {Case{-1, 1, 0}, Case{2, 2, 2}, Case{7, 1, 0}}) {
        SCOPED_TRACE(c.layerIndex);
        // Each round leaves its two figures in the drawing, so the new ones are found from the
        // count before the paste.
        const int before = doc->FigureCount();
        doc->PasteFromClipBoard(c.layerIndex);
        ASSERT_EQ(doc->FigureCount(), before + 2);
        EXPECT_EQ(doc->Model().IndexOfLayer(doc->FigureAt(before)->Layer), c.first);
        EXPECT_EQ(doc->Model().IndexOfLayer(doc->FigureAt(before + 1)->Layer), c.second);
    }
}

TEST_F(Clipboard, OneUndoTakesThePasteAwayAndRedoBringsItBack)
{
    Select({AddLine(10, 10, 20, 20), AddRect(30, 30, 50, 50), AddLine(0, 0, 5, 5)});
    doc->CopyToClipBoard();
    const int steps = doc->Model().UndoStepCount();
    doc->PasteFromClipBoard(-1);
    EXPECT_EQ(doc->FigureCount(), 6);
    // Three figures come in but only one step is recorded, so a single undo takes all of them
    // away.
    EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1);
    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 3);
    doc->ReDo();
    EXPECT_EQ(doc->FigureCount(), 6);

    // Without undo recording nothing is recorded.
    doc->SetRecordUndo(false);
    // Read after recording is switched off, so that the comparison measures the paste alone.
    const int now = doc->Model().UndoStepCount();
    doc->PasteFromClipBoard(-1);
    EXPECT_EQ(doc->Model().UndoStepCount(), now);
    EXPECT_EQ(doc->FigureCount(), 9);
}

TEST_F(Clipboard, CutThenPasteRestoresTheFiguresInPlace)
{
    doc->NewLayer("one");
    TLine* keep = AddLine(0, 0, 5, 5);
    TLine* line = AddLine(10, 10, 30, 20);
    // Points and name are copied out now, because line must not be used once the cut has taken the
    // figure away.
    const TDoublePoint a = line->GetPointAt(1), b = line->GetPointAt(2);
    const std::string name = line->Name;
    doc->SelectFigure(line);
    doc->Updated = false;
    doc->CutToClipBoard();
    EXPECT_TRUE(doc->Updated);
    ASSERT_EQ(doc->FigureCount(), 1);
    EXPECT_EQ(doc->FigureAt(0), keep);

    // The layer argument changes only the layer: the points come back exactly as they were.
    doc->PasteFromClipBoard(1);
    ASSERT_EQ(doc->FigureCount(), 2);
    TFigure* back = doc->FigureAt(1);
    EXPECT_EQ(back->Name, name) << "the name is free again";
    EXPECT_EQ(back->GetPointAt(1), a);
    EXPECT_EQ(back->GetPointAt(2), b);
    EXPECT_EQ(back->Layer, doc->LayerAt(1));
}

TEST_F(Clipboard, AnotherProgramsMetafileBecomesOneUndoableFigure)
{
    // A Windows metafile picture only, as another program leaves it.
    TBytes wmf;
    // A metafile header made by hand. The 9 is its length in 16-bit words: the seven fields take 2
    // + 2 + 2 + 4 + 2 + 4 + 2 = 18 bytes.
    wmf.u16(1).u16(9).u16(0x300).u32(0).u16(0).u32(3).u16(0);
    wmfRecord(wmf, META_SETWINDOWEXT, {100, 200});
    wmfRecord(wmf, META_RECTANGLE, {80, 160, 10, 10});
    wmfRecord(wmf, META_EOF, {});
    TClipboard::Clear();
    ASSERT_TRUE(TClipboard::SetData(CF_METAFILEPICT, wmf.b));
    doc->NewLayer("one");
    // Both the current layer and the layer passed to the paste are 1, so finding the picture on
    // layer 0 shows that neither is used for a foreign metafile.
    doc->SetCurrentLayer(1);
    const int steps = doc->Model().UndoStepCount();

    doc->PasteFromClipBoard(1);
    ASSERT_EQ(doc->FigureCount(), 1);
    auto* picture = dynamic_cast<TWMFObject*>(doc->FigureAt(0));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->Selected);
    EXPECT_EQ(picture->Layer, doc->LayerAt(0)) << "the base layer";
    EXPECT_EQ(picture->GetPointAt(1), DoublePoint(0, 0));
    // A foreign picture is reported as created, not as pasted, since no figure was copied.
    EXPECT_EQ(reasons, std::vector<TInsertReason>{irCreate});
    EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1);
    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 0);

    // An enhanced metafile alone is taken the same way.
    TClipboard::Clear();
    ASSERT_TRUE(TClipboard::SetData(CF_ENHMETAFILE, RecordMetafile(40, [](TCanvas& c) {
                                                        c.Rectangle(2, 2, 30, 30);
                                                    }).SaveToBytes()));
    doc->PasteFromClipBoard(-1);
    ASSERT_EQ(doc->FigureCount(), 1);
    EXPECT_TRUE(dynamic_cast<TWMFObject*>(doc->FigureAt(0)));
}

// Another program's enhanced metafile whose frame cannot be its size
// (turned over, empty, or with a side beyond 32 bits, as a damaged header
// gives) comes in at the size its bounds give, pasted or inserted from a
// file; with no bounds either it is refused and the drawing stays as it was.
TEST_F(Clipboard, APictureWhoseFrameIsNoSizeTakesTheSizeOfItsBoundsOrIsRefused)
{
    // Recorded once and used for all cases; only the frame and the bounds in its header change.
    TMetafile picture = RecordMetafile(40, [](TCanvas& c) { c.Rectangle(2, 2, 30, 30); });
    // 40 × 40 pixels of the reference device at 4 a millimetre.
    const TRect bounds{0, 0, 39, 39};
    // The frame is in hundredths of a millimetre, so 2000 by 3000 means 20 by 30 mm. The bounds
    // are in pixels and include both ends: 0 to 39 is 40 pixels, or 10 mm at 4 a millimetre, and 0
    // to -1 is nothing.
    struct Case {
        const char* what;
        TRect frame, bounds;
        double width, height; // millimetres; 0: refused
    };
    // In the second case the height is 29 + 2^31, and in the third the width is 2^32 - 1. Neither
    // fits a signed 32-bit number, so a plain subtraction would overflow.
    const Case cases[] = {
        {"a frame that is a size", {0, 0, 2000, 3000}, bounds, 20, 30},
        {"top at the least 32 bits hold", {0, INT32_MIN, 1275078416, 29}, bounds, 10, 10},
        {"sides beyond 32 bits", {INT32_MIN, 0, INT32_MAX, 100}, bounds, 10, 10},
        {"turned over", {2000, 0, 0, 3000}, bounds, 10, 10},
        {"empty", {500, 500, 500, 500}, bounds, 10, 10},
        {"no bounds either", {0, INT32_MIN, 2000, 29}, {0, 0, -1, -1}, 0, 0},
    };
    QTemporaryDir dir;
    const std::string file = dir.filePath("picture.emf").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picture.Header().Frame = c.frame;
        picture.Header().Bounds = c.bounds;
        const std::vector<uint8_t> bytes = picture.SaveToBytes();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before InsertWMF reads it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        TClipboard::Clear();
        ASSERT_TRUE(TClipboard::SetData(CF_ENHMETAFILE, bytes));
        const int figures = doc->FigureCount(), steps = doc->Model().UndoStepCount();
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "inserted from its file" : "pasted");
            // Wraps both ways in one call, so that the refusal and the success below are checked
            // alike for each.
            const auto bring = [&] {
                if (fromFile)
                    doc->InsertWMF(0, 0, 0, file, true);
                else
                    doc->PasteFromClipBoard(-1);
            };
            if (c.width == 0) {
                EXPECT_THROW(bring(), std::exception);
                EXPECT_EQ(doc->FigureCount(), figures);
                EXPECT_EQ(doc->Model().UndoStepCount(), steps);
                continue;
            }
            bring();
            ASSERT_EQ(doc->FigureCount(), figures + 1);
            auto* taken = dynamic_cast<TWMFObject*>(doc->FigureAt(figures));
            ASSERT_TRUE(taken);
            // Points 1 and 3 are opposite corners. The absolute difference gives the size
            // whichever way the axes run.
            const TDoublePoint a = taken->GetPointAt(1), b = taken->GetPointAt(3);
            EXPECT_NEAR(std::abs(b.X - a.X), c.width, 1e-9);
            EXPECT_NEAR(std::abs(b.Y - a.Y), c.height, 1e-9);
            // Works because a picture just brought in is selected. Removing it brings the count
            // back to figures, which the other way of bringing it in relies on.
            doc->RemoveSelection();
            ASSERT_EQ(doc->FigureCount(), figures);
        }
    }
}

TEST_F(Clipboard, NothingToPasteChangesNothingButTheFlag)
{
    AddLine(0, 0, 5, 5);
    ASSERT_TRUE(TClipboard::SetData(CF_TEXT, {'h', 'i'}));
    const int steps = doc->Model().UndoStepCount();
    doc->Updated = false;
    doc->PasteFromClipBoard(0);
    EXPECT_EQ(doc->FigureCount(), 1);
    EXPECT_EQ(doc->Model().UndoStepCount(), steps);
    // The flag is set even though the text on the clipboard gives nothing to paste, so it does not
    // show whether a figure came in.
    EXPECT_TRUE(doc->Updated);
}

// Blocks as any process may leave them: damage inserts nothing and raises
// the reader's error; only records of unknown classes are skipped.
TEST_F(Clipboard, DamagedBlocksInsertNothing)
{
    TLine* line = AddLine(10, 10, 20, 20);
    TRectangle* rect = AddRect(30, 30, 50, 50);
    const std::vector<uint8_t> good = WriteFigureBlock({line, rect});
    // A block is a four-byte count followed by the records, each with a four-byte length before
    // it. The first length is therefore at offset 4 and the first record at 8.
    const uint32_t firstLength = LoadLE<uint32_t>(good.data() + 4);
    auto withCount = [&](uint32_t n) {
        std::vector<uint8_t> b = good;
        StoreLE(b.data(), n);
        return b;
    };
    auto withFirstLength = [&](uint32_t n) {
        std::vector<uint8_t> b = good;
        StoreLE(b.data() + 4, n);
        return b;
    };
    // One record of a class nobody registered, between the two good ones.
    std::vector<uint8_t> unknown(good.begin(), good.begin() + 8 + firstLength);
    StoreLE(unknown.data(), uint32_t(3));
    // The zero is added as a single character, because one written inside a literal would end the
    // string there. Name, zero and text make 13 + 1 + 8 = 22 bytes.
    const std::string alien = std::string("TNoSuchFigure") + '\0' + "whatever";
    AppendLE(unknown, uint32_t(alien.size()));
    unknown.insert(unknown.end(), alien.begin(), alien.end());
    unknown.insert(unknown.end(), good.begin() + 8 + firstLength, good.end());
    // A record cut short inside its own length.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 8 + 12);
    // Count and length are both made to fit the 20 bytes that are left, so the block's outer
    // checks pass and only the reader of the figure itself can notice that the record ends too
    // soon.
    StoreLE(truncated.data(), uint32_t(1));
    StoreLE(truncated.data() + 4, uint32_t(12));
    std::vector<uint8_t> trailing = good;
    // Bytes after the last counted record are ignored here, whereas a block file with such a tail
    // is refused.
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int pasted; // -1: the paste raises
    };
    // 0x80000000 is -2147483648 when read as a signed number, and {1, 0} is shorter than the count
    // itself. A count of 0 and a block with no bytes are not damage: they paste nothing and raise
    // no error.
    const Case cases[] = {
        {"count 2^32-1", withCount(0xFFFFFFFF), -1},
        {"count past the records", withCount(3), -1},
        {"length past the end", withFirstLength(0x7FFFFFF0), -1},
        {"negative length", withFirstLength(0x80000000), -1},
        {"truncated record", truncated, -1},
        {"count cut short", {1, 0}, -1},
        {"unknown class mid-way", unknown, 2},
        {"trailing bytes", trailing, 2},
        {"no records", withCount(0), 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutBlock(c.block);
        // Taken anew for each case, since the blocks that can be read leave their figures in the
        // drawing.
        const int figures = doc->FigureCount(), steps = doc->Model().UndoStepCount();
        if (c.pasted < 0) {
            EXPECT_THROW(doc->PasteFromClipBoard(-1), std::exception);
            // The good first record of a damaged block must not stay behind either: it is all of
            // the block or nothing.
            EXPECT_EQ(doc->FigureCount(), figures);
        } else {
            EXPECT_NO_THROW(doc->PasteFromClipBoard(-1));
            EXPECT_EQ(doc->FigureCount(), figures + c.pasted);
            // A paste that brings in no figure records no undo step, so the user never undoes an
            // empty change.
            EXPECT_EQ(doc->Model().UndoStepCount(), steps + (c.pasted > 0 ? 1 : 0));
        }
    }
}

} // namespace
} // namespace orvane::test
