// Block files: a block written from the selection, inserted again (place,
// layers, axes, map scale), counted by name, drawn as a preview, and
// damaged or foreign files refused without touching the open drawing.

#include "DocumentFixture.h"

#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Rectangle.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/ScriptedDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace orvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes a block through its file and back: figures on a small page are selected and written with
// MakeSelectionBlock, and the file is then read raw, inserted with InsertBlockwithFileName or
// turned into a metafile. The helpers work on the fixture's one open drawing, so the figures a
// block was made from stay on the page and count in later checks. The damage tests use the same
// helpers to change the bytes of a good file, insert the result and compare the drawing's records,
// undo steps and flag with a snapshot taken before.
class BlockFiles : public DocumentTest {
protected:
    // The page size matters to the tests that insert at -1, -1: they expect the middle of a 200 by
    // 100 page, which is (100, 50).
    TestDrawing& MakePage()
    {
        auto& d = Make();
        d.SetWorkWidth(200);
        d.SetWorkHeight(100);
        return d;
    }

    TRectangle* AddBox(double x1, double y1, double x2, double y2, int layer = 0, TColor fill = clBlue)
    {
        auto box = TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, clBlack},
                                      {bsSolid, fill}, {doc->LayerAt(layer), true, &doc->Model()});
        // Taken before the move, because the model owns the figure afterwards. The pointer is good
        // only as long as the drawing keeps the figure.
        TRectangle* raw = box.get();
        doc->Model().AppendFigure(std::move(box));
        return raw;
    }

    std::string Path(const std::string& name) const
    {
        // memoryDir is used only if a test class made it and the folder could be created;
        // otherwise the path falls back to dir. Within a test the same name gives the same path,
        // so writing it again replaces the earlier file.
        const QTemporaryDir& folder = memoryDir && memoryDir->isValid() ? *memoryDir : dir;
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    Bytes ReadFile(const std::string& path) const
    {
        QFile file(QString::fromStdString(path));
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. If the
        // file does not open, the failure is recorded and the caller gets no bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }

    // The file is closed when the local QFile goes out of scope, so its bytes are complete before
    // the caller opens the returned path. Truncating matters where one name is written again and
    // again with shorter or longer content.
    std::string WriteFile(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }

    // Selects exactly these figures and writes them as a block file.
    std::string MakeBlock(const std::string& name, std::initializer_list<TFigure*> figures)
    {
        // Clears what earlier steps left selected, such as a block just inserted, which would
        // otherwise be written too. The selection is not cleared afterwards. With several figures
        // the drawing then holds a group, and the figures passed in are its members.
        doc->DeselectAll(0);
        for (TFigure* figure : figures)
            doc->SelectFigure(figure);
        const std::string path = Path(name);
        doc->MakeSelectionBlock(path);
        return path;
    }

    static TDoubleRect Extent(TFigure* figure)
    {
        // GetExtent gives the maxima first, while the rectangle is built from the minima. Top is
        // therefore the smallest y and Bottom the largest, whichever way the drawing's vertical
        // axis runs.
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtent(maxX, maxY, minX, minY);
        return DoubleRect(minX, minY, maxX, maxY);
    }

    Bytes Records() { return RecordBytes(); }

    QTemporaryDir dir;
    // Set by tests that write many files (see BlockFileDamage).
    std::unique_ptr<QTemporaryDir> memoryDir;
};

TEST_F(BlockFiles, OneFigureIsWrittenAloneAndTheDrawingKeepsIt)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    const Bytes before = Records();
    const int undo = d.Model().UndoStepCount();
    const std::string path = MakeBlock("door.qvb", {box});

    const Bytes file = ReadFile(path);
    // Must stop the test when the file is shorter, as the comparison below reads seven bytes: the
    // six letters of the class name and the zero that ends it.
    ASSERT_GE(file.size(), 7u);
    EXPECT_EQ(std::memcmp(file.data(), "TBlock\0", 7), 0);
    // Nothing of the drawing changed: the same figure object, unlinked, no undo step.
    ASSERT_EQ(d.FigureCount(), 1);
    EXPECT_EQ(d.FigureAt(0), box);
    // The figure is a member of the block only while the file is written. A link left behind would
    // make it look like part of a group that is not in the drawing.
    EXPECT_EQ(box->TopLevelLink(), nullptr);
    EXPECT_EQ(d.Model().UndoStepCount(), undo);
    EXPECT_EQ(Records(), before);

    TViewStream in(file);
    // The result owns the block and its members, so read has to outlive the pointer cast from it.
    auto read = ReadFigure(in, nullptr, nullptr, false);
    auto* block = dynamic_cast<TBlock*>(read.get());
    ASSERT_NE(block, nullptr);
    // The block's name is the file name without folder and extension: door.qvb gives "door".
    EXPECT_EQ(block->BlockName, "door");
    ASSERT_EQ(block->Members.size(), 1u);
    EXPECT_STREQ(block->Members[0]->ClassName(), "TRectangle");
    EXPECT_EQ(block->MapScale, d.MapScale());
}

TEST_F(BlockFiles, SeveralFiguresAreGroupedFirstUndoably)
{
    auto& d = MakePage();
    TFigure* a = AddLine(10, 10, 20, 10);
    TFigure* b = AddLine(10, 20, 20, 20);
    TFigure* c = AddBox(30, 30, 40, 40);
    const int undo = d.Model().UndoStepCount();
    const std::string path = MakeBlock("three.qvb", {a, b, c});

    ASSERT_EQ(d.FigureCount(), 1);
    auto* group = dynamic_cast<TFigureGrp*>(d.FigureAt(0));
    ASSERT_NE(group, nullptr);
    // The figures are grouped in the drawing as a plain group; only the file holds a block.
    EXPECT_EQ(dynamic_cast<TBlock*>(group), nullptr);
    ASSERT_EQ(group->Members.size(), 3u);
    for (auto& member : group->Members)
        EXPECT_EQ(member->TopLevelLink(), group) << "the loan to the block ended";
    // The grouping is the one change to the drawing and costs one undo step. A single figure needs
    // no group, which is why the test above expects no step.
    EXPECT_EQ(d.Model().UndoStepCount(), undo + 1);

    const Bytes file = ReadFile(path);
    TViewStream in(file);
    auto read = ReadFigure(in, nullptr, nullptr, false);
    auto* block = dynamic_cast<TBlock*>(read.get());
    ASSERT_NE(block, nullptr);
    // The three figures are direct members of the block in the file, not one group nested inside
    // it.
    ASSERT_EQ(block->Members.size(), 3u);
    EXPECT_EQ(block->BlockName, "three");

    // Undoing the step dissolves the group and brings the three figures back to the top level. The
    // file is not affected.
    d.UnDo();
    EXPECT_EQ(d.FigureCount(), 3);
}

TEST_F(BlockFiles, NothingSelectedWritesNothingAndAFileThatCannotBeMadeLeavesTheDrawing)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    d.DeselectAll(0);
    // With nothing selected the call returns without an error and does not even create an empty
    // file.
    d.MakeSelectionBlock(Path("none.qvb"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("none.qvb"))));

    const Bytes before = Records();
    d.SelectFigure(box);
    // The folder does not exist, so the file cannot be created and the error reaches the caller.
    // By then the figure may already be lent to the block; the checks below make sure it has come
    // back, unlinked and unchanged.
    EXPECT_THROW(d.MakeSelectionBlock(Path("no/such/folder/x.qvb")), EStreamError);
    ASSERT_EQ(d.FigureCount(), 1);
    EXPECT_EQ(d.FigureAt(0), box);
    EXPECT_EQ(box->TopLevelLink(), nullptr);
    EXPECT_EQ(Records(), before);
}

TEST_F(BlockFiles, InsertedBlockIsCentredNamedSelectedAndUndoable)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    const std::string path = MakeBlock("door.qvb", {box});
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason reason) {
        EXPECT_EQ(reason, irCreate);
        ++inserted;
    };

    struct Case {
        double X, Y, CentreX, CentreY;
    };
    // Only -1 for both coordinates means the middle of the page. In the second case -1 is an
    // ordinary x, so the block's centre goes to (-1, 5).
    for (const Case& c : {Case{-1, -1, 100, 50}, Case{-1, 5, -1, 5}, Case{70, 20, 70, 20}}) {
        d.Updated = false;
        const int undo = d.Model().UndoStepCount();
        auto* block = dynamic_cast<TBlock*>(d.InsertBlockwithFileName(0, path, c.X, c.Y));
        ASSERT_NE(block, nullptr);
        const TDoubleRect r = Extent(block);
        EXPECT_NEAR((r.Left + r.Right) / 2, c.CentreX, 1e-9) << c.X << "," << c.Y;
        EXPECT_NEAR((r.Top + r.Bottom) / 2, c.CentreY, 1e-9);
        // Placing the block does not change its size: the box runs from 20 to 32, which stays 12
        // wide.
        EXPECT_NEAR(r.Right - r.Left, 12, 1e-9);
        EXPECT_EQ(d.FigureAt(d.FigureCount() - 1), block);
        // The figure's own name is the block name followed by its handle, so repeated inserts get
        // different names while the block name, which CountBlock looks for, stays "door".
        EXPECT_EQ(block->Name, "door" + std::to_string(block->UserHandle()));
        EXPECT_TRUE(block->Selected);
        EXPECT_TRUE(block->Diagonal);
        // MakeBlock, and later the previous insert, left a selection; inserting replaces it with
        // the new block.
        EXPECT_FALSE(box->Selected);
        EXPECT_TRUE(d.Updated);
        EXPECT_EQ(d.Model().UndoStepCount(), undo + 1);
    }
    EXPECT_EQ(inserted, 3);
    // The source box is still on the page but is no block, so only the three inserts count.
    EXPECT_EQ(d.CountBlock("door"), 3);
    d.UnDo();
    EXPECT_EQ(d.CountBlock("door"), 2);
}

TEST_F(BlockFiles, MembersOnOneLayerMoveToTheTargetOnTwoLayersStay)
{
    auto& d = MakePage();
    d.NewLayer("Second");
    d.NewLayer("Third");
    TFigure* a = AddBox(10, 10, 20, 20, 1);
    TFigure* b = AddBox(30, 10, 40, 20, 1);
    // Both figures are on layer 1, so this file has one layer throughout; the next one mixes
    // layers 0 and 1.
    const std::string same = MakeBlock("same.qvb", {a, b});
    TFigure* c = AddBox(50, 10, 60, 20, 0);
    TFigure* e = AddBox(70, 10, 80, 20, 1);
    const std::string mixed = MakeBlock("mixed.qvb", {c, e});

    auto* one = dynamic_cast<TBlock*>(d.InsertBlockwithFileName(2, same, 100, 50));
    ASSERT_NE(one, nullptr);
    // All members shared one layer in the file, so block and members move together to the
    // requested layer 2.
    EXPECT_EQ(one->Layer, d.LayerAt(2));
    for (auto& member : one->Members)
        EXPECT_EQ(member->Layer, d.LayerAt(2));

    // An index outside the layers means layer 0.
    auto* two = dynamic_cast<TBlock*>(d.InsertBlockwithFileName(7, mixed, 100, 50));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Layer, d.LayerAt(0));
    ASSERT_EQ(two->Members.size(), 2u);
    // With members on two layers only the block itself takes the target layer. The members keep 0
    // and 1, so the difference between them is not lost.
    EXPECT_EQ(two->Members[0]->Layer, d.LayerAt(0));
    EXPECT_EQ(two->Members[1]->Layer, d.LayerAt(1));
}

TEST_F(BlockFiles, BlockFromAnotherAxisIsFlipped)
{
    auto& d = MakePage();
    // The axis in force when the block is written goes with the file; changing it before the
    // insert is what makes the two differ.
    d.SetVerticalZero(vzBottom);
    // A box with a small marker box at its lowest corner.
    TFigure* big = AddBox(20, 30, 40, 50);
    TFigure* mark = AddBox(20, 30, 24, 34, 0, clRed);
    const std::string path = MakeBlock("mark.qvb", {big, mark});

    d.SetVerticalZero(vzTop);
    auto* block = dynamic_cast<TBlock*>(d.InsertBlockwithFileName(0, path, 100, 50));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Members.size(), 2u);
    // The box is 20 high and centred on y 50, so it covers 40 to 60. The marker took the lowest 4
    // of it before; after the flip it covers 56 to 60, and its left edge stays at x 90.
    const TDoubleRect whole = Extent(block->Members[0].get());
    const TDoubleRect marker = Extent(block->Members[1].get());
    // Mirrored top to bottom: the marker now sits at the largest y.
    EXPECT_NEAR(marker.Bottom, whole.Bottom, 1e-9);
    EXPECT_NEAR(marker.Left, whole.Left, 1e-9);
    EXPECT_NEAR((whole.Top + whole.Bottom) / 2, 50, 1e-9);
}

TEST_F(BlockFiles, MapScaleDifferenceFollowsRescaleToMap)
{
    auto& d = MakePage();
    d.SetMapScale(100);
    TRectangle* box = AddBox(20, 30, 30, 40); // 10 mm
    const std::string path = MakeBlock("scaled.qvb", {box});
    d.RescaleToMap = rsNever;
    // The file was written at 100 and is inserted at 50, so rescaling uses the factor 100 / 50 = 2
    // and turns the 10 mm box into 20 mm.
    d.SetMapScale(50);

    struct Case {
        TMapRescale Rule;
        int Answer; // 0: not asked
        double Width;
    };
    for (const Case& c : {Case{rsNever, 0, 10}, Case{rsAlways, 0, 20}, Case{rsAskUser, IDNO, 10},
                          Case{rsAskUser, IDYES, 20}}) {
        auto dialogs = std::make_unique<TScriptedDialogs>();
        // An answer is scripted only where a question is expected. A box shown under rsNever or
        // rsAlways would therefore be caught by the checks on the script below.
        if (c.Answer)
            dialogs->AnswerMessage(c.Answer);
        // Kept because ownership moves to the override on the next line; the pointer is good until
        // that override ends with this round of the loop.
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride scripted(std::move(dialogs));
        d.RescaleToMap = c.Rule;
        TFigure* block = d.InsertBlockwithFileName(0, path, 100, 50);
        ASSERT_NE(block, nullptr);
        const TDoubleRect r = Extent(block);
        EXPECT_NEAR(r.Right - r.Left, c.Width, 1e-9) << int(c.Rule) << " " << c.Answer;
        EXPECT_NEAR(r.Bottom - r.Top, c.Width, 1e-9);
        // The block is centred at its old size first and covers 95 to 105 and 45 to 55. Doubling
        // about (95, 45) gives 95 to 115 and 45 to 65, so its centre is no longer at (100, 50).
        if (c.Width == 20) {
            // About point 1, the corner of the smallest x and y, which stays.
            EXPECT_NEAR(r.Left, 95, 1e-9);
            EXPECT_NEAR(r.Top, 45, 1e-9);
        }
        EXPECT_EQ(script->Calls().size(), c.Answer ? 1u : 0u);
        EXPECT_EQ(script->Unexpected(), 0);
    }
}

TEST_F(BlockFiles, CountBlockSearchesPlainGroupsButNotBlocks)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    const std::string door = MakeBlock("door.qvb", {box});
    // This block stays at the top level after being written into outer.qvb, because a single
    // figure is not grouped. It is the first of the two doors counted below.
    TFigure* inserted = d.InsertBlockwithFileName(0, door, 50, 50);
    // A block holding a door block.
    const std::string outer = MakeBlock("outer.qvb", {inserted});
    d.InsertBlockwithFileName(0, outer, 150, 50);
    // A plain group holding a door block beside a line.
    TFigure* another = d.InsertBlockwithFileName(0, door, 20, 80);
    TFigure* line = AddLine(0, 0, 5, 5);
    d.DeselectAll(0);
    d.SelectFigure(another);
    d.SelectFigure(line);
    ASSERT_NE(d.GroupSelection(), nullptr);

    // The third door block sits inside the "outer" block and is left out, since the search does
    // not go into blocks.
    EXPECT_EQ(d.CountBlock("door"), 2); // the top-level one and the one in the group
    EXPECT_EQ(d.CountBlock("outer"), 1);
    // Names are compared with their case, and an empty name finds nothing.
    EXPECT_EQ(d.CountBlock("Door"), 0);
    EXPECT_EQ(d.CountBlock(""), 0);
}

TEST_F(BlockFiles, SetBlockInfoTakesAnyFigure)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    d.SetBlockInfo(box, "a note");
    EXPECT_EQ(box->Info(), "a note");
    // A null figure is accepted and nothing happens; the test passes if the call returns.
    d.SetBlockInfo(nullptr, "nothing");
}

// ---- damage ---------------------------------------------------------------------------------

class BlockFileDamage : public BlockFiles {
protected:
    BlockFileDamage()
    {
        // Hundreds of small files are written in turn: in memory where the
        // system has a memory file system, so that a busy disk does not slow them.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            memoryDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orvane-blocks-XXXXXX"));
    }

    // Inserts File; nothing may be inserted and the drawing keeps its records,
    // undo steps and modified flag. Messages: how many boxes must show.
    void ExpectRefused(const Bytes& file, size_t messages, const std::string& what)
    {
        auto& d = *doc;
        const Bytes before = Records();
        const int undo = d.Model().UndoStepCount();
        const int count = d.FigureCount();
        // Cleared so that a true value afterwards can only come from the refused insert.
        d.Updated = false;
        auto dialogs = std::make_unique<TScriptedDialogs>();
        // Each expected box gets one answer. A box too many shows up as unexpected, a box too few
        // as a shorter list of calls.
        for (size_t i = 0; i < messages; ++i)
            dialogs->AnswerMessage(IDOK);
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride scripted(std::move(dialogs));
        EXPECT_EQ(d.InsertBlockwithFileName(0, WriteFile("bad.qvb", file), -1, -1), nullptr) << what;
        EXPECT_EQ(script->Calls().size(), messages) << what;
        EXPECT_EQ(script->Unexpected(), 0) << what;
        EXPECT_EQ(d.FigureCount(), count) << what;
        EXPECT_EQ(d.Model().UndoStepCount(), undo) << what;
        EXPECT_FALSE(d.Updated) << what;
        EXPECT_EQ(Records(), before) << what;
        // The preview reads the same bad file and must refuse it as well, by returning null.
        EXPECT_EQ(d.BlockFileToMetafile(Path("bad.qvb")), nullptr) << what;
    }

    // A block of a box and a line; Single: of a line alone.
    Bytes GoodBlock(bool single = false)
    {
        // The line and the box are added to the drawing and stay there, so ExpectRefused takes its
        // snapshot with them on the page.
        TFigure* line = AddLine(0, 0, 10, 10);
        TFigure* box = single ? nullptr : AddBox(20, 30, 32, 42);
        const Bytes file = ReadFile(single ? MakeBlock("good.qvb", {line}) : MakeBlock("good.qvb", {box, line}));
        doc->DeselectAll(0);
        return file;
    }
};

TEST_F(BlockFileDamage, TruncationAtEveryByteIsRefused)
{
    MakePage();
    const Bytes good = GoodBlock(true);
    // Hundreds of refusals: no repaint of the page for each.
    doc->SetAutoRefresh(false);
    // Tries every proper beginning of the file, from no bytes to all but the last one. The first
    // seven bytes are the class name with its zero, so from n = 7 on the file counts as a block
    // and its refusal is announced with one message.
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + ptrdiff_t(n));
        // Below the class name it is no block file at all: no message.
        ExpectRefused(cut, n < 7 ? 0 : 1, "cut at " + std::to_string(n));
        // Stops at the first bad length, since each further cut would probably report the same
        // failure again.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

TEST_F(BlockFileDamage, ForgedLengthsAndForeignFilesAreRefused)
{
    MakePage();
    const Bytes good = GoodBlock();

    // The first member record's length (tag 150) made huge.
    Bytes forged = good;
    bool found = false;
    // Looks for the tag byte, four bytes of length and then the T that begins a class name. The
    // bound i + 5 keeps all six bytes inside the file, and the start at 7 skips the block's own
    // name.
    for (size_t i = 7; i + 5 < forged.size() && !found; ++i) {
        if (forged[i] != 150)
            continue;
        int32_t length = 0;
        std::memcpy(&length, &forged[i + 1], 4);
        // The byte 150 can also occur inside other data. A believable length followed by a T makes
        // it very likely that this is a real record.
        if (length > 0 && size_t(length) < forged.size() && forged[i + 5] == 'T') {
            const int32_t huge = INT32_MAX;
            std::memcpy(&forged[i + 1], &huge, 4);
            found = true;
        }
    }
    // Without this check an unchanged good file would go to ExpectRefused and the failure would
    // point to the wrong cause.
    ASSERT_TRUE(found);
    ExpectRefused(forged, 1, "member length 2^31 - 1");

    Bytes tail = good;
    // The record before these bytes is complete, yet the file is refused: a block file has to end
    // where its record ends.
    tail.insert(tail.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    ExpectRefused(tail, 1, "bytes after the record");

    // Other kinds of file: no message.
    TMemoryStream lineRecord;
    // A figure's own record, not wrapped in a block, starts with another class name and is taken
    // as a foreign file.
    AddLine(1, 1, 2, 2)->SaveToStream(lineRecord);
    doc->DeselectAll(0);
    const Bytes line(lineRecord.Bytes().begin(), lineRecord.Bytes().end());
    ExpectRefused(line, 0, "a line record");
    Bytes renamed = good;
    renamed.insert(renamed.begin() + 6, 'X'); // "TBlockX": a class that is not registered
    ExpectRefused(renamed, 0, "TBlockX");
    // The name without its closing zero is one byte short of the seven needed, so this too is a
    // foreign file.
    ExpectRefused(Bytes{'T', 'B', 'l', 'o', 'c', 'k'}, 0, "six bytes");
}

TEST_F(BlockFileDamage, AMissingFileRaisesForInsertAndGivesNoPreview)
{
    auto& d = MakePage();
    TRectangle* box = AddBox(20, 30, 32, 42);
    d.SelectFigure(box);
    EXPECT_THROW(d.InsertBlockwithFileName(0, Path("missing.qvb"), 0, 0), EFOpenError);
    // The file is opened before the old selection is cleared, so a missing file leaves the box
    // selected. A successful insert would have deselected it.
    EXPECT_TRUE(box->Selected);
    EXPECT_EQ(d.BlockFileToMetafile(Path("missing.qvb")), nullptr);
}

// ---- previews -------------------------------------------------------------------------------

TEST_F(BlockFiles, PreviewShowsTheBlockWithItsLowCornerAtTheBottomLeft)
{
    auto& d = MakePage();
    TFigure* big = AddBox(20, 30, 32, 42); // 12 mm: 49 pixels at the original scale
    TFigure* mark = AddBox(20, 30, 23, 33, 0, clRed);
    const std::string path = MakeBlock("preview.qvb", {big, mark});
    // Any point serves as a probe. Building the preview needs a mapping of its own, and this shows
    // whether the view's mapping is put back.
    const TDoublePoint before = d.Engine().ConvertedPoint(DoublePoint(12.5, 7.25));

    auto metafile = d.BlockFileToMetafile(path);
    ASSERT_NE(metafile, nullptr);
    ASSERT_EQ(metafile->Width(), 49);
    ASSERT_EQ(metafile->Height(), 49);
    // As large as the metafile, so that it plays one to one and the pixel positions below are
    // exact.
    TBitmap picture{49, 49};
    picture.Fill(clWhite);
    PlayMetafile(picture.Canvas(), *metafile, TRect{0, 0, 49, 49});
    // The 3 mm marker is a quarter of the box's 12 mm and covers about 12 pixels at the lower
    // left. This pixel and (43, 5) lie outside it and show the large box.
    EXPECT_EQ(picture.Pixel(30, 15), clBlue);
    EXPECT_EQ(picture.Pixel(5, 43), clRed); // smallest x and y: left, bottom
    EXPECT_EQ(picture.Pixel(43, 5), clBlue);
    EXPECT_EQ(picture.Pixel(0, 24), clBlack);
    EXPECT_EQ(picture.Pixel(48, 24), clBlack);
    // The view's mapping is back.
    const TDoublePoint after = d.Engine().ConvertedPoint(DoublePoint(12.5, 7.25));
    // Compared exactly: the old mapping has to be restored as it was, not worked out again with
    // rounding.
    EXPECT_EQ(after.X, before.X);
    EXPECT_EQ(after.Y, before.Y);
}

TEST_F(BlockFiles, PreviewByHandleIsTheCallers)
{
    auto& d = MakePage();
    TFigure* box = AddBox(20, 30, 32, 42);
    const THandle h = d.BlockAsMetafile(MakeBlock("door.qvb", {box}));
    const TMetafile* metafile = HandleRegistry::Find<TMetafile>(h);
    ASSERT_NE(metafile, nullptr);
    EXPECT_EQ(metafile->Width(), 49);
    // The caller owns the handle and has to release it; afterwards the registry no longer knows
    // it.
    EXPECT_TRUE(OwnedHandles::Release(h));
    EXPECT_EQ(HandleRegistry::Find<TMetafile>(h), nullptr);
    // A missing file gives handle 0, in line with the null that BlockFileToMetafile returns.
    EXPECT_EQ(d.BlockAsMetafile(Path("missing.qvb")), 0u);
}

TEST_F(BlockFiles, PreviewOfAPointBlockIsOnePixel)
{
    auto& d = MakePage();
    TFigure* line = AddLine(10, 10, 10, 10);
    auto metafile = d.BlockFileToMetafile(MakeBlock("point.qvb", {line}));
    ASSERT_NE(metafile, nullptr);
    // A line from a point to itself has no extent, but a picture needs at least one pixel each
    // way.
    EXPECT_EQ(metafile->Width(), 1);
    EXPECT_EQ(metafile->Height(), 1);
}

// A block far wider than any picture (here a line of a thousand kilometres,
// or one a forged file makes) gives no preview rather than a size that wraps.
TEST_F(BlockFiles, PreviewOfABlockBeyondAnyPictureIsNothing)
{
    auto& d = MakePage();
    struct TCase {
        double length;
        bool shown;
    };
    // The 12 mm box above gives 49 pixels, about 4 to a millimetre. So 4000 mm gives some 16000
    // pixels, while 1e9 mm gives about 4e9, more than the 2147483647 a signed 32-bit size can
    // hold.
    for (const TCase& c : {TCase{4000, true}, TCase{1e9, false}, TCase{1e12, false}}) {
        TFigure* line = AddLine(0, 10, c.length, 10);
        auto metafile = d.BlockFileToMetafile(MakeBlock("wide.qvb", {line}));
        EXPECT_EQ(metafile != nullptr, c.shown) << c.length;
        d.DeselectAll(0);
    }
}

} // namespace
} // namespace orvane::test
