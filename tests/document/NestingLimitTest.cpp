// How deep figures nest in a drawing: groups, blocks and a picture's clip
// figure made to the deepest level a drawing file holds save, reopen, paste
// and insert as a block whole; the commands that would nest one level more
// say so and change nothing; files one level deeper are refused with their
// message, the open drawing as it was.

#include "ModelFixture.h"

#include "document/FigureBlock.h"
#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Rectangle.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "tests/support/ScriptedDialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// What the commands say when they would pass the limit.
std::string TooDeep(const std::string& command)
{
    return command
           + " would nest figures more than 32 levels deep, more than a drawing file can hold. "
             "Nothing was changed.";
}

// A host whose model's figures belong to the model itself.
class ServingHost : public RecordingHost {
public:
    TDrawingServices* Services() override { return Served; }
    TDrawingServices* Served = nullptr;
};

struct ServedModel {
    ServedModel() { host.Served = &model; }
    ServingHost host;
    TDrawingModel model{host};
};

// The levels of Figure's record, found by walking what it holds: a group's
// members, children and a picture's clip figure.
int Levels(const TFigure& figure)
{
    int deepest = 0;
    for (const auto& child : figure.Children)
        deepest = std::max(deepest, Levels(*child));
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            deepest = std::max(deepest, Levels(*member));
    if (const auto* picture = dynamic_cast<const TBMPObject*>(&figure); picture && picture->ClipFigure)
        deepest = std::max(deepest, Levels(*picture->ClipFigure));
    return 1 + deepest;
}

// How many figures Figure is, with all it holds.
int FiguresIn(const TFigure& figure)
{
    int count = 1;
    for (const auto& child : figure.Children)
        count += FiguresIn(*child);
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            count += FiguresIn(*member);
    if (const auto* picture = dynamic_cast<const TBMPObject*>(&figure); picture && picture->ClipFigure)
        count += FiguresIn(*picture->ClipFigure);
    return count;
}

class NestingLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-nesting-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    TFigure* AddBox(TDrawingModel& m, double x)
    {
        auto box = TRectangle::Create(DoublePoint(x, 0), DoublePoint(x + 10, 10), {1, 0, clBlack},
                                      {bsSolid, clBlue}, {m.LayerAt(0), true, m.Services()});
        TFigure* raw = box.get();
        m.AppendFigure(std::move(box));
        return raw;
    }
    TFigure* AddPicture(TDrawingModel& m)
    {
        const TBitmap pixels(8, 6);
        auto picture = TBMPObject::CreateFromBitmap(pixels, 40, 40, m.LayerAt(0), true, m.Services());
        TFigure* raw = picture.get();
        m.AppendFigure(std::move(picture));
        return raw;
    }
    // Exactly these figures of M selected.
    static void Select(TDrawingModel& m, const std::vector<TFigure*>& figures)
    {
        for (int i = 0; i < m.FigureCount(); ++i)
            m.FigureAt(i)->Deselect();
        for (TFigure* figure : figures)
            figure->Select();
        m.RelistSelection();
    }
    // Figure grouped Times times over, by the group command; the outermost group.
    static TFigure* GroupOver(TDrawingModel& m, TFigure* figure, int times)
    {
        Select(m, {figure});
        for (int i = 0; i < times; ++i) {
            figure = m.GroupSelection();
            if (!figure) {
                ADD_FAILURE() << "grouping " << i + 1 << " refused";
                return nullptr;
            }
        }
        return figure;
    }
    // The figures of M, bottom first.
    static std::vector<TFigure*> Listed(const TDrawingModel& m)
    {
        std::vector<TFigure*> list;
        for (int i = 0; i < m.FigureCount(); ++i)
            list.push_back(m.FigureAt(i));
        return list;
    }
    static Bytes Save(TDrawingModel& m)
    {
        TMemoryStream out;
        m.SaveToStream(out);
        const auto bytes = out.Bytes();
        return {bytes.begin(), bytes.end()};
    }
    static void WriteBytes(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> Shown()
    {
        const std::vector<std::string> all = dialogs->MessageTexts();
        std::vector<std::string> recent(all.begin() + ptrdiff_t(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return recent;
    }

    std::string folder;
    size_t seen_ = 0;
    ServedModel own;
    TDrawingModel& model = own.model;
    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride scripted{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
};

// A box grouped over and over: the 31st group holds it 32 levels deep, the
// deepest a drawing file holds; the next grouping is refused with a message
// and changes nothing (figures, selection, undo list, changed flag), also
// with another figure selected beside the deep group. Undone and redone to
// the limit, the group comes back whole.
TEST_F(NestingLimit, GroupingStopsAtTheLimitAndChangesNothingPastIt)
{
    model.UndoCount = 2 * MaxFigureNesting;
    TFigure* box = AddBox(model, 0);
    TFigure* deep = GroupOver(model, box, MaxFigureNesting - 1);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Levels(*deep), MaxFigureNesting);
    EXPECT_EQ(model.UndoStepCount(), MaxFigureNesting - 1);

    TFigure* beside = AddBox(model, 20);
    struct TCase {
        const char* Name;
        std::vector<TFigure*> Selected;
    };
    for (const TCase& c : {TCase{"the group alone", {deep}}, TCase{"the group and a box", {deep, beside}}}) {
        SCOPED_TRACE(c.Name);
        Select(model, c.Selected);
        model.Updated = false;
        const std::vector<TFigure*> before = Listed(model);
        const int steps = model.UndoStepCount(), undone = model.UndoIndex();
        dialogs->AnswerMessage(IDOK);
        EXPECT_EQ(model.GroupSelection(), nullptr);
        EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Group Selection")});
        EXPECT_EQ(dialogs->Calls().back().Caption, "Error");
        EXPECT_EQ(dialogs->Unexpected(), 0);
        EXPECT_EQ(Listed(model), before);
        EXPECT_EQ(model.SelectedInListOrder(), c.Selected);
        EXPECT_EQ(model.UndoStepCount(), steps);
        EXPECT_EQ(model.UndoIndex(), undone);
        EXPECT_FALSE(model.Updated);
        EXPECT_EQ(Levels(*deep), MaxFigureNesting);
        EXPECT_EQ(model.CheckFigureReferences(), "");
    }

    // Every grouping undone leaves the box; redone, the group is whole.
    for (int i = 0; i < MaxFigureNesting - 1; ++i)
        model.UnDo();
    EXPECT_EQ(Listed(model), (std::vector<TFigure*>{box, beside}));
    for (int i = 0; i < MaxFigureNesting - 1; ++i)
        model.ReDo();
    EXPECT_EQ(Listed(model), (std::vector<TFigure*>{beside, deep}));
    EXPECT_EQ(Levels(*deep), MaxFigureNesting);
    EXPECT_TRUE(Shown().empty());
}

// A group at the limit saves and reopens, pastes into another drawing and
// into its own, and makes a block file that inserts whole: nothing comes
// back a level short.
TEST_F(NestingLimit, AGroupAtTheLimitSavesReopensPastesAndInsertsAsABlock)
{
    TFigure* deep = GroupOver(model, AddBox(model, 0), MaxFigureNesting - 1);
    ASSERT_NE(deep, nullptr);
    const int figures = FiguresIn(*deep);
    ASSERT_EQ(figures, MaxFigureNesting);

    ServedModel reopened;
    const Bytes saved = Save(model);
    TViewStream in(saved);
    ASSERT_NO_THROW(reopened.model.LoadFromStream(in));
    ASSERT_EQ(reopened.model.FigureCount(), 1);
    EXPECT_EQ(Levels(*reopened.model.FigureAt(0)), MaxFigureNesting);
    EXPECT_EQ(FiguresIn(*reopened.model.FigureAt(0)), figures);

    Select(model, {deep});
    const Bytes block = model.SelectionBlock();
    for (TDrawingModel* into : {&reopened.model, &model}) {
        const int before = into->FigureCount();
        TUndoAction step(ukInsert);
        ASSERT_NO_THROW(into->PasteFigureBlock(block, 0, nullptr, &step));
        ASSERT_EQ(into->FigureCount(), before + 1);
        EXPECT_EQ(Levels(*into->FigureAt(before)), MaxFigureNesting);
        EXPECT_EQ(FiguresIn(*into->FigureAt(before)), figures);
    }

    // The block takes the group's members: as deep as the group.
    const std::string path = File("Deep.qvb");
    Select(model, {deep});
    model.MakeSelectionBlock(path);
    ASSERT_TRUE(IsExistingFile(path));
    ServedModel other;
    TFigure* inserted = other.model.InsertBlockwithFileName(0, path, -1, -1);
    ASSERT_NE(inserted, nullptr);
    EXPECT_NE(dynamic_cast<TBlock*>(inserted), nullptr);
    EXPECT_EQ(Levels(*inserted), MaxFigureNesting);
    EXPECT_EQ(FiguresIn(*inserted), figures);
    EXPECT_TRUE(Shown().empty());
}

// Making a block that would be a level too deep (of two figures, one at the
// limit; of one figure at the limit that is no group, a picture clipped to
// a group) writes no file, groups nothing and records nothing.
TEST_F(NestingLimit, ABlockOneLevelTooDeepIsNotMade)
{
    TFigure* deep = GroupOver(model, AddBox(model, 0), MaxFigureNesting - 1);
    ASSERT_NE(deep, nullptr);
    TFigure* box = AddBox(model, 20);
    TFigure* picture = AddPicture(model);
    TFigure* clip = GroupOver(model, AddBox(model, 40), MaxFigureNesting - 2);
    ASSERT_NE(clip, nullptr);
    Select(model, {picture, clip});
    model.ClipSelBitmapToSelFigure();
    ASSERT_EQ(static_cast<TBMPObject*>(picture)->ClipFigure.get(), clip);
    ASSERT_EQ(Levels(*picture), MaxFigureNesting);

    struct TCase {
        const char* Name;
        std::vector<TFigure*> Selected;
    };
    for (const TCase& c : {TCase{"a group at the limit and a box", {deep, box}},
                           TCase{"a clipped picture at the limit", {picture}}}) {
        SCOPED_TRACE(c.Name);
        Select(model, c.Selected);
        const std::vector<TFigure*> before = Listed(model);
        const int steps = model.UndoStepCount();
        const std::string path = File("TooDeep.qvb");
        dialogs->AnswerMessage(IDOK);
        model.MakeSelectionBlock(path);
        EXPECT_FALSE(IsExistingFile(path));
        EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Make Block")});
        EXPECT_EQ(Listed(model), before);
        EXPECT_EQ(model.UndoStepCount(), steps);
    }
}

// A picture clipped to a group holds it a level down: to a group one level
// short of the limit it clips, to a group at the limit it is refused with a
// message and the two stay as they were.
TEST_F(NestingLimit, APictureClipsToAGroupOnlyWithinTheLimit)
{
    TFigure* picture = AddPicture(model);
    TFigure* group = GroupOver(model, AddBox(model, 0), MaxFigureNesting - 2);
    ASSERT_NE(group, nullptr);
    Select(model, {picture, group});
    model.ClipSelBitmapToSelFigure();
    ASSERT_EQ(static_cast<TBMPObject*>(picture)->ClipFigure.get(), group);
    EXPECT_EQ(Levels(*picture), MaxFigureNesting);
    model.UnDo();
    ASSERT_EQ(static_cast<TBMPObject*>(picture)->ClipFigure, nullptr);

    Select(model, {group});
    group = model.GroupSelection();
    ASSERT_NE(group, nullptr);
    Select(model, {picture, group});
    const std::vector<TFigure*> before = Listed(model);
    const int steps = model.UndoStepCount();
    dialogs->AnswerMessage(IDOK);
    model.ClipSelBitmapToSelFigure();
    EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Clipping the picture")});
    EXPECT_EQ(static_cast<TBMPObject*>(picture)->ClipFigure, nullptr);
    EXPECT_EQ(Listed(model), before);
    EXPECT_EQ(model.UndoStepCount(), steps);
    EXPECT_EQ(model.CheckFigureReferences(), "");
}

// Undone, a group hands its members back; changed meanwhile without an undo
// step (a member picture clipped to a deep group), they would take the
// group past the limit when it is redone: the group stays apart, and the
// user is told.
TEST_F(NestingLimit, ARedoneGroupDoesNotPassTheLimit)
{
    TFigure* picture = AddPicture(model);
    TFigure* box = AddBox(model, 0);
    Select(model, {picture, box});
    TFigure* pair = model.GroupSelection();
    ASSERT_NE(pair, nullptr);
    model.UnDo();
    ASSERT_EQ(Listed(model), (std::vector<TFigure*>{picture, box}));

    model.SetRecordUndo(false);
    TFigure* deep = GroupOver(model, AddBox(model, 40), MaxFigureNesting - 2);
    ASSERT_NE(deep, nullptr);
    Select(model, {picture, deep});
    model.ClipSelBitmapToSelFigure();
    ASSERT_EQ(Levels(*picture), MaxFigureNesting);
    model.SetRecordUndo(true);

    dialogs->AnswerMessage(IDOK);
    model.ReDo();
    EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Putting the group together again")});
    EXPECT_EQ(Listed(model), (std::vector<TFigure*>{picture, box}));
    EXPECT_EQ(Levels(*picture), MaxFigureNesting);
    EXPECT_EQ(model.CheckFigureReferences(), "");
}

// Files one level deeper than the limit (made by hand: the program makes
// none) are refused with the reader's message: a drawing on open, records
// on paste, a block file on insert. The open drawing stays as it was.
TEST_F(NestingLimit, InputOneLevelTooDeepIsRefusedWithItsMessage)
{
    // A box in groups, Levels deep in all.
    const auto nested = [](TDrawingModel& m, int levels, bool block) {
        std::unique_ptr<TFigure> inner =
            TRectangle::Create(DoublePoint(0, 0), DoublePoint(5, 5), {1, 0, clBlack}, {bsSolid, clRed},
                               {m.LayerAt(0), true, m.Services()});
        for (int level = 1; level < levels; ++level) {
            std::unique_ptr<TFigureGrp> outer = block && level + 1 == levels
                                                    ? TBlock::Create(m.LayerAt(0), m.Services())
                                                    : TFigureGrp::Create(m.LayerAt(0), m.Services());
            outer->AddFigure(std::move(inner));
            inner = std::move(outer);
        }
        return inner;
    };
    ServedModel source;
    source.model.AppendFigure(nested(source.model, MaxFigureNesting + 1, false));
    const Bytes tooDeepDrawing = Save(source.model);
    Select(source.model, {source.model.FigureAt(0)});
    const Bytes tooDeepRecords = source.model.SelectionBlock();
    const Bytes tooDeepBlock = FigureRecordBytes(*nested(source.model, MaxFigureNesting + 1, true));

    AddBox(model, 0);
    AddBox(model, 20);
    const Bytes open = Save(model);

    const std::string drawingFile = File("deep.qvd");
    WriteBytes(drawingFile, tooDeepDrawing);
    dialogs->AnswerMessage(IDOK);
    EXPECT_FALSE(model.LoadFromFile(drawingFile));
    EXPECT_EQ(Shown(), std::vector<std::string>{SFigureNestingTooDeep});
    EXPECT_EQ(Save(model), open);

    TUndoAction step(ukInsert);
    try {
        model.PasteFigureBlock(tooDeepRecords, 0, nullptr, &step);
        ADD_FAILURE() << "pasted";
    } catch (const EFigureRecordError& e) {
        EXPECT_STREQ(e.what(), SFigureNestingTooDeep);
    }
    EXPECT_TRUE(step.Items.empty());
    EXPECT_EQ(Save(model), open);

    const std::string blockFile = File("deep.qvb");
    WriteBytes(blockFile, tooDeepBlock);
    dialogs->AnswerMessage(IDOK);
    EXPECT_EQ(model.InsertBlockwithFileName(0, blockFile, -1, -1), nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Damaged block file: ") + SFigureNestingTooDeep});
    EXPECT_EQ(Save(model), open);
    EXPECT_EQ(model.CheckFigureReferences(), "");
}

} // namespace
} // namespace orvane::test
