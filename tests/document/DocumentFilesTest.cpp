// The model's files with no widget and no QApplication: the native drawing
// file saved and read back, damaged files refused with the open drawing
// untouched, the clipboard's figure records, and block files.

#include "ModelFixture.h"

#include "document/FigureBlock.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "figures/Rectangle.h"
#include "geometry/TaggedStream.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <tuple>

namespace orvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A folder of its own under the system's temporary folder, removed with its
// files at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-document-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    bool Valid() const { return !path_.empty(); }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A host whose model's figures belong to the model itself (they then save
// the index of their layer).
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

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Valid()); }

    ServedModel own;
    ServingHost& host = own.host;
    TDrawingModel& model = own.model;

    TFigure* AddBox(TDrawingModel& m, double x1, double y1, double x2, double y2, int layer = 0,
                    const std::string& name = {})
    {
        auto box = TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, clBlack},
                                      {bsSolid, clBlue}, {m.LayerAt(layer), true, m.Services()});
        box->Name = name;
        TFigure* raw = box.get();
        m.AppendFigure(std::move(box));
        return raw;
    }

    static Bytes Save(TDrawingModel& m)
    {
        TMemoryStream out;
        m.SaveToStream(out);
        auto bytes = out.Bytes();
        return {bytes.begin(), bytes.end()};
    }

    static void Load(TDrawingModel& m, const Bytes& bytes)
    {
        TViewStream in(bytes);
        m.LoadFromStream(in);
    }

    static std::vector<std::string> Names(const TDrawingModel& m)
    {
        std::vector<std::string> names;
        for (int i = 0; i < m.FigureCount(); ++i)
            names.push_back(m.FigureAt(i)->Name);
        return names;
    }

    // Two layers, a box, a line glued to it, owner data, a map scale, a
    // page size and a guide.
    void Populate()
    {
        model.NewLayer("Walls");
        TFigure* box = AddBox(model, 0, 0, 20, 10, 1, "box");
        TFigure* line = model.Line(MakingOf(model, 0, {.Pen = {2, 0, clRed}, .Brush = {}}),
                                   DoublePoint(30, 30), DoublePoint(50, 30), false);
        line->Name = "line";
        static_cast<TLine*>(line)->SetJoin1(box);
        model.SetMapScale(100);
        host.SetWorkWidth(420);
        const uint8_t owner[] = {1, 2, 3};
        model.SetCustomStream(3, owner);
        host.AddGuideLines({TGuideLine(1, 12.5)});
    }

    TempFolder folder;
};

TEST_F(DocumentFiles, ARoundTripThroughASecondModelKeepsEverythingAndRaisesTheLoadEvents)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Populate();
    const Bytes saved = Save(model);
    EXPECT_FALSE(model.Updated);

    ServedModel served;
    ServingHost& otherHost = served.host;
    TDrawingModel& other = served.model;
    std::vector<std::string> events;
    other.OnLayerInitData = [&](TLayer* layer) { events.push_back("init " + layer->Name); };
    other.OnObjectInserted = [&](TInsertReason reason) { events.push_back("inserted " + std::to_string(reason)); };
    other.OnCustomStreamLoaded = [&] { events.push_back("owner data"); };
    other.Updated = true;
    Load(other, saved);

    EXPECT_EQ(other.LayerCount(), 2);
    EXPECT_EQ(other.GetLayerName(1), "Walls");
    EXPECT_EQ(Names(other), (std::vector<std::string>{"box", "line"}));
    EXPECT_EQ(other.FigureAt(0)->Layer, other.LayerAt(1));
    EXPECT_EQ(other.FigureAt(0)->Drawing, &other); // not the scratch it was read with
    EXPECT_EQ(static_cast<TLine*>(other.FigureAt(1))->Join1, other.FigureAt(0));
    EXPECT_EQ(other.MapScale(), 100);
    EXPECT_EQ(other.WorkWidth(), 420);
    ASSERT_EQ(otherHost.PageSettings().Guides.size(), 1u);
    EXPECT_EQ(otherHost.PageSettings().Guides[0].Position, 12.5);
    EXPECT_EQ(other.GetCustomStream(), (Bytes{1, 2, 3}));
    EXPECT_FALSE(other.Updated);
    // Each layer read asks for its owner's data, then the figures come in
    // as one run, the owner data last: on the filled model, in file order.
    EXPECT_EQ(events, (std::vector<std::string>{"init Base Layer", "init Walls", "inserted 2", "inserted 2",
                                                "owner data"}));
    // The file the second model writes is the one it read.
    EXPECT_EQ(Save(other), saved);
}

// A mixed drawing where few figures are joined: lines glued at one or both
// ends, a polyline glued (written as a line and as a polyline), a figure
// pasted inside a closed polyline, joined figures that share a name or have
// none (named afresh on save), among plain figures of every common kind.
TEST_F(DocumentFiles, TheJoinsOfAMixedDrawingSaveTheSameWhetherOrNotEachFigureSavedIsReported)
{
    const double square[8] = {100, 100, 140, 100, 140, 140, 100, 140};
    const double bend[6] = {60, 60, 70, 60, 70, 70};
    std::vector<TFigure*> lines;
    TFigure* container = nullptr;
    TFigure* pasted = nullptr;
    TFigure* polyline = nullptr;
    for (int i = 0; i < 40; ++i) {
        const double x = i * 3;
        switch (i % 5) {
        case 0:
            lines.push_back(model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}),
                                       DoublePoint(x, 0), DoublePoint(x + 2, 1), false));
            break;
        case 1:
            model.AddPolylineFigure(MakingOf(model, 0, {.Pen = {1, 0, clBlue}, .Brush = {0, clWhite}}),
                                    PointsOf(bend, 3), false);
            break;
        case 2: AddBox(model, x, 10, x + 2, 12, 0, "box"); break;
        case 3:
            model.AddCircleFigure(MakingOf(model, 0, {.Pen = {1, 0, clRed}, .Brush = {0, clWhite}}),
                                  DoublePoint(x, 20), 1, false);
            break;
        default:
            model.TextOut(TextMaking(model, 0, 2, "DejaVu Sans", clBlack), "T" + std::to_string(i),
                          DoublePoint(x, 30), 0, false);
            break;
        }
        if (i == 21)
            polyline = model.AddPolylineFigure(
                MakingOf(model, 0, {.Pen = {1, 0, clBlue}, .Brush = {0, clWhite}}), PointsOf(bend, 3), false);
        if (i == 27) {
            container = model.AddPolylineFigure(
                MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {1, clYellow}}, true),
                PointsOf(square, 4), false);
            container->Name = "";
            pasted = AddBox(model, 110, 110, 120, 120, 0, "box");
            container->EditInsideObjects().push_back(pasted);
            pasted->IsInside = true;
        }
    }
    ASSERT_NE(polyline, nullptr);
    ASSERT_GE(lines.size(), 4u);
    TFigure* boxes[2] = {model.FigureAt(2), model.FigureAt(7)};
    static_cast<TLine*>(lines[0])->SetJoin1(boxes[0]);
    static_cast<TLine*>(lines[0])->SetJoin2(boxes[1]);
    static_cast<TLine*>(lines[3])->SetJoin2(boxes[0]);
    static_cast<TLine*>(polyline)->SetJoin1(lines[2]);

    const Bytes quiet = Save(model);
    int reported = 0;
    model.OnObjectSaved = [&](TFigure*) { ++reported; };
    const Bytes told = Save(model);
    EXPECT_EQ(reported, model.FigureCount());
    EXPECT_EQ(told, quiet);

    // Read back, every join is there and the file comes out the same.
    ServedModel served;
    TDrawingModel& other = served.model;
    Load(other, quiet);
    ASSERT_EQ(other.FigureCount(), model.FigureCount());
    auto at = [&](const TFigure* figure) { return other.FigureAt(model.IndexOfFigure(figure)); };
    EXPECT_EQ(static_cast<TLine*>(at(lines[0]))->Join1, at(boxes[0]));
    EXPECT_EQ(static_cast<TLine*>(at(lines[0]))->Join2, at(boxes[1]));
    EXPECT_EQ(static_cast<TLine*>(at(lines[3]))->Join2, at(boxes[0]));
    EXPECT_EQ(static_cast<TLine*>(at(polyline))->Join1, at(lines[2]));
    EXPECT_EQ(static_cast<TLine*>(at(lines[1]))->Join1, nullptr);
    ASSERT_EQ(at(container)->InsideObjects().size(), 1u);
    EXPECT_EQ(at(container)->InsideObjects()[0], at(pasted));
    EXPECT_EQ(Save(other), quiet);

    // A figure joined while the save reports the figures still has its join written.
    TFigure* late = lines[1];
    late->Name = "late";
    model.OnObjectSaved = [&](TFigure* figure) {
        if (figure == late)
            static_cast<TLine*>(late)->SetJoin2(boxes[1]);
    };
    Load(other, Save(model));
    EXPECT_EQ(static_cast<TLine*>(at(late))->Join2, at(boxes[1]));
}

// Figures pasted into closed figures that are members of groups now: a
// frame grouped alone, a frame in a group that is grouped again beside a
// line, a frame in an inserted block, and that block grouped with a box.
// Saved and read back, each pasted figure is drawn inside the same member
// again (not a figure of its own), moves with the group and comes back with
// it, and the file reads back to the same bytes.
TEST_F(DocumentFiles, FiguresInsideMembersOfGroupsAndBlocksComeBackInsideThem)
{
    // A line drawn into Container, as a paste into it puts it.
    auto pasteLineInto = [&](TFigure* container) {
        ServedModel source;
        source.model.Line(MakingOf(source.model, 0, {.Pen = {1, 0, clRed}, .Brush = {}}), DoublePoint(2, 2),
                          DoublePoint(6, 6), true);
        model.PasteFigureBlock(source.model.SelectionBlock(), -1, container, nullptr);
        return model.FigureAt(model.FigureCount() - 1);
    };
    auto selectOnly = [&](std::initializer_list<TFigure*> figures) {
        for (int i = 0; i < model.FigureCount(); ++i)
            model.FigureAt(i)->Deselect();
        for (TFigure* figure : figures)
            model.SelectFigure(figure);
    };
    const std::string blockFile = folder.File("Frame.qvb");
    {
        ServedModel maker;
        AddBox(maker.model, 0, 0, 10, 10, 0, "frame");
        maker.model.SelectFigure(maker.model.FigureAt(0));
        maker.model.MakeSelectionBlock(blockFile);
    }
    struct TCase {
        const char* Name;
        // Builds the drawing; the top-level group, the member the pasted
        // figure is inside, and the pasted figure.
        std::function<std::tuple<TFigure*, TFigure*, TFigure*>()> Build;
    };
    const TCase cases[] = {
        {"a frame grouped alone",
         [&] {
             TFigure* frame = AddBox(model, 0, 0, 10, 10, 0, "frame");
             TFigure* pasted = pasteLineInto(frame);
             selectOnly({frame});
             return std::tuple{model.GroupSelection(), frame, pasted};
         }},
        {"a frame in a group grouped again beside a line",
         [&] {
             TFigure* box = AddBox(model, 20, 0, 30, 10, 0, "box");
             TFigure* frame = AddBox(model, 0, 0, 10, 10, 0, "frame");
             TFigure* pasted = pasteLineInto(frame);
             selectOnly({box, frame});
             TFigure* inner = model.GroupSelection();
             TFigure* line = model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}),
                                        DoublePoint(0, 40), DoublePoint(30, 40), false);
             selectOnly({line, inner});
             return std::tuple{model.GroupSelection(), frame, pasted};
         }},
        {"a frame in an inserted block",
         [&] {
             auto* block = dynamic_cast<TFigureGrp*>(model.InsertBlockwithFileName(0, blockFile, 5, 5));
             TFigure* frame = block->Members[0].get();
             return std::tuple{static_cast<TFigure*>(block), frame, pasteLineInto(frame)};
         }},
        {"that block grouped with a box",
         [&] {
             TFigure* box = AddBox(model, 20, 0, 30, 10, 0, "box");
             auto* block = dynamic_cast<TFigureGrp*>(model.InsertBlockwithFileName(0, blockFile, 5, 5));
             TFigure* frame = block->Members[0].get();
             TFigure* pasted = pasteLineInto(frame);
             selectOnly({box, block});
             return std::tuple{model.GroupSelection(), frame, pasted};
         }},
    };
    // The members' places that lead from Top down to Member.
    std::function<bool(TFigure*, TFigure*, std::vector<size_t>&)> placesOf =
        [&](TFigure* top, TFigure* member, std::vector<size_t>& places) {
            auto* group = dynamic_cast<TFigureGrp*>(top);
            if (!group)
                return false;
            for (size_t i = 0; i < group->Members.size(); ++i) {
                places.push_back(i);
                if (group->Members[i].get() == member || placesOf(group->Members[i].get(), member, places))
                    return true;
                places.pop_back();
            }
            return false;
        };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        model.ClearFigures(0, false);
        model.ClearUndoList();
        const auto [top, container, pasted] = c.Build();
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(pasted->IsInside);
        ASSERT_EQ(container->InsideObjects(), TFigureList{pasted});
        ASSERT_EQ(model.CheckFigureReferences(), "");
        std::vector<size_t> places;
        ASSERT_TRUE(placesOf(top, container, places));
        const Bytes saved = Save(model);

        ServedModel served;
        TDrawingModel& other = served.model;
        Load(other, saved);
        ASSERT_EQ(other.FigureCount(), model.FigureCount());
        EXPECT_EQ(other.CheckFigureReferences(), "");
        TFigure* otherTop = other.FigureAt(model.IndexOfFigure(top));
        TFigure* otherPasted = other.FigureAt(model.IndexOfFigure(pasted));
        TFigure* otherContainer = otherTop;
        for (const size_t place : places)
            otherContainer = static_cast<TFigureGrp*>(otherContainer)->Members.at(place).get();
        EXPECT_TRUE(otherPasted->IsInside);
        EXPECT_EQ(otherContainer->InsideObjects(), TFigureList{otherPasted});
        EXPECT_EQ(Save(other), saved);

        other.SelectFigure(otherTop);
        const TDoublePoint was = otherPasted->GetPointAt(1);
        other.MoveSelection(5, 0);
        EXPECT_EQ(otherPasted->GetPointAt(1).X, was.X + 5);
        other.UnDo();
        EXPECT_EQ(otherPasted->GetPointAt(1), was);
        EXPECT_EQ(other.CheckFigureReferences(), "");
    }
}

// The entry that puts a pasted figure inside a member, damaged: a member
// that is not there, an open figure (a line) as the member, a place that is
// no number, the tag of a figure inside another figure of the drawing (whose
// entries name two figures only); and two groups whose members each hold the
// other group, which no figure could draw. The drawing reads, with each
// figure the entry names standing on its own.
TEST_F(DocumentFiles, DamagedEntriesOfFiguresInsideMembersLeaveThemOnTheirOwn)
{
    TFigure* line = model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 20),
                               DoublePoint(10, 20), false);
    line->Name = "edge";
    TFigure* frame = AddBox(model, 0, 0, 10, 10, 0, "frame");
    TFigure* pasted = AddBox(model, 2, 2, 4, 4, 0, "bit");
    frame->EditInsideObjects().push_back(pasted);
    pasted->IsInside = true;
    model.SelectFigure(line);
    model.SelectFigure(frame);
    TFigure* group = model.GroupSelection();
    group->Name = "pair";
    ASSERT_EQ(static_cast<TFigureGrp*>(group)->Members[1].get(), frame);
    const Bytes saved = Save(model);
    const std::string entry = "bit,pair,1";
    const auto at = std::search(saved.begin(), saved.end(), entry.begin(), entry.end());
    ASSERT_NE(at, saved.end());
    const size_t place = size_t(at - saved.begin()) + entry.size() - 1;
    ASSERT_EQ(saved[place - entry.size()], 185) << "the entry's tag";

    struct TDamage {
        const char* Name;
        size_t At;
        uint8_t Byte;
    };
    const TDamage damages[] = {
        {"no member 2", place, '2'},
        {"the line as the member", place, '0'},
        {"no number", place, 'x'},
        {"the tag of a figure inside a figure of the drawing", place - entry.size(), 184},
    };
    for (const TDamage& d : damages) {
        SCOPED_TRACE(d.Name);
        Bytes damaged = saved;
        damaged[d.At] = d.Byte;
        ServedModel served;
        TDrawingModel& other = served.model;
        Load(other, damaged);
        ASSERT_EQ(other.FigureCount(), 2);
        EXPECT_FALSE(other.FigureAt(1)->IsInside);
        EXPECT_EQ(other.CheckFigureReferences(), "");
    }
    {
        ServedModel served;
        TDrawingModel& other = served.model;
        Load(other, saved);
        ASSERT_EQ(other.FigureCount(), 2);
        EXPECT_TRUE(other.FigureAt(1)->IsInside);
    }

    // Each group drawn inside the other's frame: the file says so of both,
    // the reader takes the first.
    model.ClearFigures(0, false);
    model.ClearUndoList();
    TFigure* groups[2] = {};
    TFigure* frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        frames[i] = AddBox(model, 20.0 * i, 0, 20.0 * i + 10, 10, 0, "frame");
        for (int k = 0; k < model.FigureCount(); ++k)
            model.FigureAt(k)->Deselect();
        model.SelectFigure(frames[i]);
        groups[i] = model.GroupSelection();
        groups[i]->Name = i == 0 ? "one" : "two";
    }
    for (int i = 0; i < 2; ++i) {
        frames[i]->EditInsideObjects().push_back(groups[1 - i]);
        groups[1 - i]->IsInside = true;
    }
    ServedModel served;
    TDrawingModel& other = served.model;
    Load(other, Save(model));
    ASSERT_EQ(other.FigureCount(), 2);
    EXPECT_EQ(other.CheckFigureReferences(), "");
    EXPECT_NE(other.FigureAt(0)->IsInside, other.FigureAt(1)->IsInside) << "one inside the other, not both";
    for (int i = 0; i < 2; ++i)
        frames[i]->ClearInsideObjects();
}

TEST_F(DocumentFiles, DamagedFilesAreRefusedAndTheOpenDrawingStaysAsItWas)
{
    Populate();
    const Bytes good = Save(model);
    const Bytes before = good;
    TFigure* first = model.FigureAt(0);
    TLayer* walls = model.LayerAt(1);

    Bytes wrongSignature = good;
    wrongSignature[0] ^= 1;
    Bytes hugeSection = good;
    hugeSection[11 + 3] = 0x7F; // the first section's length
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"wrong signature", wrongSignature},
        {"header cut", Bytes(good.begin(), good.begin() + 9)},
        {"section past the end", hugeSection},
        {"cut in the middle", Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2))},
        {"last byte missing", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Load(model, c.bytes), EReadError) << c.name;
        EXPECT_EQ(model.FigureAt(0), first) << c.name;
        EXPECT_EQ(model.LayerAt(1), walls) << c.name;
        EXPECT_EQ(model.MapScale(), 100) << c.name;
    }
    EXPECT_EQ(Save(model), before);
}

TEST_F(DocumentFiles, LoadFromFileReportsDamageAndSaveToFileCommitsOnlyAWrittenFile)
{
    Populate();
    model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
               DoublePoint(5, 5),
               false); // an undo step
    ASSERT_GT(model.UndoStepCount(), 0);
    const std::string path = folder.File("drawing.qvd");
    model.SaveToFile(path);
    EXPECT_EQ(model.UndoStepCount(), 0);
    EXPECT_FALSE(model.Updated);

    // A file that cannot be written raises, and the drawing is still unsaved.
    model.Updated = true;
    model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
               DoublePoint(5, 5), false);
    EXPECT_THROW(model.SaveToFile(folder.File("missing/drawing.qvd")), EStreamError);
    EXPECT_TRUE(model.Updated);
    EXPECT_GT(model.UndoStepCount(), 0);

    ServedModel served;
    ServingHost& otherHost = served.host;
    TDrawingModel& other = served.model;
    EXPECT_TRUE(other.LoadFromFile(path));
    EXPECT_EQ(other.FigureCount(), 3);
    EXPECT_GT(otherHost.Refreshes, 0);

    const Bytes bytes = ReadWholeFile(path);
    const std::string damaged = folder.File("damaged.qvd");
    WriteBytes(damaged, Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() - 3)));
    auto dialogs = std::make_unique<TScriptedDialogs>();
    dialogs->AnswerMessage(IDOK);
    TScriptedDialogs* script = dialogs.get();
    {
        TDialogsOverride scripted(std::move(dialogs));
        EXPECT_FALSE(other.LoadFromFile(damaged));
        ASSERT_EQ(script->Calls().size(), 1u);
        EXPECT_EQ(script->Calls()[0].Caption, "Error");
    }
    EXPECT_EQ(other.FigureCount(), 3);
    EXPECT_THROW(other.LoadFromFile(folder.File("none.qvd")), EFOpenError);
}

// A file is read a piece at a time (not held whole): records that span two
// pieces, one larger than a piece, and damage anywhere read as they do from
// the whole bytes in memory.
TEST_F(DocumentFiles, AFileReadPieceByPieceGivesWhatItsWholeBytesGive)
{
    Populate();
    for (int i = 0; i < 4000; ++i)
        AddBox(model, i % 200, i / 200, i % 200 + 3, i / 200 + 2, i % 2);
    TDoublePointArr points;
    for (int i = 0; i < 12000; ++i)
        points.push_back(DoublePoint(i * 0.01, std::sin(i * 0.1)));
    model.AddPolylineFigure(MakingOf(model, 1, {.Pen = {1, 0, clGreen}, .Brush = {}}), points, false);
    AddBox(model, 1, 1, 2, 2, 0, "last");
    const Bytes bytes = Save(model);
    ASSERT_GT(bytes.size(), size_t(3 * 128 * 1024)); // several pieces
    const std::string path = folder.File("large.qvd");
    WriteBytes(path, bytes);

    ServedModel whole;
    Load(whole.model, bytes);
    const Bytes expected = Save(whole.model);
    EXPECT_EQ(expected, bytes);
    ServedModel fromFile;
    ASSERT_TRUE(fromFile.model.LoadFromFile(path));
    EXPECT_EQ(Save(fromFile.model), expected);
    ServedModel fromStream;
    {
        // A stream that holds no bytes in memory, left at its end.
        TFileStream in(path, TFileStream::fmOpenRead);
        fromStream.model.LoadFromStream(in);
        EXPECT_EQ(in.Position(), int64_t(bytes.size()));
    }
    EXPECT_EQ(Save(fromStream.model), expected);

    // Cut short in the header, among the boxes, inside the polyline's
    // points, in the last sections: damage every way, the open drawing kept.
    const Bytes kept = Save(fromFile.model);
    const size_t cuts[] = {5, 20, bytes.size() / 3, bytes.size() - 100000, bytes.size() - 40, bytes.size() - 1};
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const Bytes part(bytes.begin(), bytes.begin() + ptrdiff_t(cut));
        const std::string damaged = folder.File("cut.qvd");
        WriteBytes(damaged, part);
        EXPECT_THROW(Load(fromStream.model, part), EReadError);
        {
            TFileStream in(damaged, TFileStream::fmOpenRead);
            EXPECT_THROW(fromStream.model.LoadFromStream(in), EReadError);
        }
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->AnswerMessage(IDOK);
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride scripted(std::move(dialogs));
        EXPECT_FALSE(fromFile.model.LoadFromFile(damaged));
        EXPECT_EQ(script->Calls().size(), 1u);
        EXPECT_EQ(Save(fromFile.model), kept);
    }
}

TEST_F(DocumentFiles, ReadingAFigureSectionGivesTheLayersBackAlsoWhenItFails)
{
    Populate();
    const Bytes good = Save(model);
    ServedModel served;
    TDrawingModel& other = served.model;
    other.NewLayer("A");
    other.NewLayer("B");
    TLayer* base = other.LayerAt(0);

    const auto figures = other.ReadFigureSection(good);
    ASSERT_TRUE(figures.has_value());
    ASSERT_EQ(figures->size(), 2u);
    // Records name layers by index: "box" was on layer 1, here "A".
    EXPECT_EQ((*figures)[0]->Layer, other.LayerAt(1));
    EXPECT_EQ((*figures)[0]->Drawing, &other);
    EXPECT_EQ(other.FigureCount(), 0);

    // Cut inside the figure records.
    const Bytes cut(good.begin(), good.end() - 40);
    EXPECT_THROW(other.ReadFigureSection(cut), EReadError);
    ASSERT_EQ(other.LayerCount(), 3);
    EXPECT_EQ(other.LayerAt(0), base);
    EXPECT_EQ(other.GetLayerName(2), "B");
}

// ---- the clipboard's records ------------------------------------------------------------------

TEST_F(DocumentFiles, TheSelectionsRecordsPasteIntoAnotherModelSelectedAndUndoable)
{
    TFigure* box = AddBox(model, 0, 0, 10, 10, 0, "box");
    TFigure* line = model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
                               DoublePoint(5, 5), false);
    line->Name = "line";
    EXPECT_TRUE(model.SelectionBlock().empty());
    model.SelectFigure(box);
    model.SelectFigure(line);
    const Bytes block = model.SelectionBlock();

    ServedModel served;
    TDrawingModel& other = served.model;
    other.NewLayer("Target");
    AddBox(other, 50, 50, 60, 60, 0, "box"); // the name is taken there
    int inserted = 0;
    other.OnObjectInserted = [&](TInsertReason reason) { inserted += reason == irPaste; };
    TUndoAction step(ukInsert);
    other.PasteFigureBlock(block, 1, nullptr, &step);

    ASSERT_EQ(other.FigureCount(), 3);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(step.Items.size(), 2u);
    TFigure* pastedBox = other.FigureAt(1);
    EXPECT_NE(pastedBox->Name, "box");
    EXPECT_EQ(other.FigureAt(2)->Name, "line");
    for (TFigure* pasted : {pastedBox, other.FigureAt(2)}) {
        EXPECT_TRUE(pasted->Selected);
        EXPECT_EQ(pasted->Layer, other.LayerAt(1));
        EXPECT_EQ(pasted->Drawing, &other);
    }
}

TEST_F(DocumentFiles, RecordsPastedWithOneClosedFigureSelectedGoInsideIt)
{
    TFigure* line = model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(1, 1),
                               DoublePoint(4, 4), true);
    (void)line;
    const Bytes block = model.SelectionBlock();

    ServedModel served;
    TDrawingModel& other = served.model;
    TFigure* frame = AddBox(other, 0, 0, 10, 10);
    other.SelectFigure(frame);
    TFigure* container = other.PasteContainer();
    ASSERT_EQ(container, frame);
    other.PasteFigureBlock(block, -1, container, nullptr);
    ASSERT_EQ(other.FigureCount(), 2);
    EXPECT_TRUE(other.FigureAt(1)->IsInside);
    EXPECT_FALSE(other.FigureAt(1)->Selected);
    EXPECT_EQ(frame->InsideObjects(), TFigureList{other.FigureAt(1)});
}

TEST_F(DocumentFiles, ADamagedBlockOfRecordsPastesNothing)
{
    AddBox(model, 0, 0, 10, 10);
    model.SelectFigure(model.FigureAt(0));
    const Bytes good = model.SelectionBlock();
    Bytes hugeCount = good;
    hugeCount[3] = 0x7F;
    Bytes hugeLength = good;
    hugeLength[7] = 0x7F;
    for (const Bytes& bad : {Bytes{}, Bytes(good.begin(), good.end() - 1), hugeCount, hugeLength}) {
        ServedModel served;
        TDrawingModel& other = served.model;
        TUndoAction step(ukInsert);
        EXPECT_THROW(other.PasteFigureBlock(bad, 0, nullptr, &step), std::exception);
        EXPECT_EQ(other.FigureCount(), 0);
        EXPECT_TRUE(step.Items.empty());
    }
}

// ---- block files ------------------------------------------------------------------------------

TEST_F(DocumentFiles, ABlockFileWrittenFromTheSelectionIsInsertedCentredCountedAndUndoable)
{
    AddBox(model, 0, 0, 10, 10);
    AddBox(model, 20, 0, 30, 10);
    const std::string path = folder.File("Door.qvb");
    model.MakeSelectionBlock(path); // nothing selected: no file
    EXPECT_FALSE(IsExistingFile(path));
    model.SelectFigure(model.FigureAt(0));
    model.SelectFigure(model.FigureAt(1));
    model.MakeSelectionBlock(path);
    ASSERT_TRUE(IsExistingFile(path));
    EXPECT_EQ(model.FigureCount(), 1); // grouped first

    ServedModel served;
    ServingHost& otherHost = served.host;
    TDrawingModel& other = served.model;
    otherHost.SetWorkWidth(200);
    otherHost.SetWorkHeight(100);
    TFigure* block = other.InsertBlockwithFileName(0, path, -1, -1);
    ASSERT_NE(block, nullptr);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    block->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR((minX + maxX) / 2, 100, 1e-9);
    EXPECT_NEAR((minY + maxY) / 2, 50, 1e-9);
    EXPECT_TRUE(block->Selected);
    EXPECT_EQ(other.CountBlock("Door"), 1);
    EXPECT_TRUE(other.Updated);
    other.UnDo();
    EXPECT_EQ(other.FigureCount(), 0);
    EXPECT_EQ(other.CountBlock("Door"), 0);
}

TEST_F(DocumentFiles, DamagedForeignAndMissingBlockFiles)
{
    AddBox(model, 0, 0, 10, 10);
    model.SelectFigure(model.FigureAt(0));
    const std::string good = folder.File("Box.qvb");
    model.MakeSelectionBlock(good);
    const Bytes bytes = ReadWholeFile(good);

    struct Case {
        const char* name;
        Bytes bytes;
        bool reported; // a damaged block is reported; a file that is no block is not
    };
    const std::vector<Case> cases = {
        {"not a block", Bytes{'T', 'L', 'i', 'n', 'e', 0}, false},
        {"empty", {}, false},
        {"cut at the end", Bytes(bytes.begin(), bytes.end() - 2), true},
        {"cut in the middle", Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 2)), true},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File("bad.qvb");
        WriteBytes(path, c.bytes);
        auto dialogs = std::make_unique<TScriptedDialogs>();
        if (c.reported)
            dialogs->AnswerMessage(IDOK);
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride scripted(std::move(dialogs));
        ServedModel served;
        TDrawingModel& other = served.model;
        EXPECT_EQ(other.InsertBlockwithFileName(0, path, 0, 0), nullptr) << c.name;
        EXPECT_EQ(other.FigureCount(), 0) << c.name;
        EXPECT_EQ(script->Calls().size(), c.reported ? 1u : 0u) << c.name;
        EXPECT_EQ(script->Unexpected(), 0) << c.name;
    }
    TDrawingModel other;
    EXPECT_THROW(other.InsertBlockwithFileName(0, folder.File("none.qvb"), 0, 0), EFOpenError);
}

// ---- figures that lie nowhere -----------------------------------------------------------------

bool FiniteExtent(const TFigure& figure)
{
    TDoubleRect r;
    figure.GetExtentRect(r);
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// A figure with a point that is no finite number, or whose extent is not
// finite (a circle far out whose radius takes it past the largest double),
// lies nowhere: a drawing file, a paste and a block file alike leave it out
// and take the rest. A figure far out whose extent is finite comes in,
// even when its width is beyond any double.
TEST_F(DocumentFiles, FiguresThatLieNowhereAreLeftOutOfDrawingsPastesAndBlocks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto line = [](TDoublePoint a, TDoublePoint b) {
        return [a, b](TDrawingModel& m) {
            TFigure* figure = m.Line(MakingOf(m, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
                                     DoublePoint(1, 1), false);
            figure->SetPointAt(1, a);
            figure->SetPointAt(2, b);
            return figure;
        };
    };
    const auto circle = [](TDoublePoint centre, double radius) {
        return [centre, radius](TDrawingModel& m) {
            auto figure =
                TCircle::Create(centre, radius, {1, 0, clBlack}, {}, {m.LayerAt(0), true, m.Services()});
            TFigure* raw = figure.get();
            m.AppendFigure(std::move(figure));
            return raw;
        };
    };
    struct Case {
        const char* name;
        std::function<TFigure*(TDrawingModel&)> add;
        bool kept;
    };
    const Case cases[] = {
        {"starts at no number", line(DoublePoint(nan, 0), DoublePoint(8, 8)), false},
        {"ends at no number", line(DoublePoint(0, 0), DoublePoint(8, nan)), false},
        {"ends at infinity", line(DoublePoint(0, 0), DoublePoint(-inf, 8)), false},
        {"circle past the largest double", circle(DoublePoint(1.5e308, 0), 1e308), false},
        {"line wider than any double", line(DoublePoint(-1.5e308, 0), DoublePoint(1.5e308, 0)), true},
        {"circle far out", circle(DoublePoint(1e308, -1e308), 5e307), true},
    };
    // Each reader takes the bytes of a drawing whose figures are a box and the
    // case's figure, and gives the names of the figures that came in.
    struct Reader {
        const char* name;
        std::function<std::vector<std::string>(TDrawingModel& from, TDrawingModel& to)> read;
    };
    const Reader readers[] = {
        {"drawing file",
         [](TDrawingModel& from, TDrawingModel& to) {
             Load(to, Save(from));
             return Names(to);
         }},
        {"paste",
         [](TDrawingModel& from, TDrawingModel& to) {
             TUndoAction step(ukInsert);
             to.PasteFigureBlock(from.SelectionBlock(), 0, nullptr, &step);
             EXPECT_EQ(step.Items.size(), size_t(to.FigureCount()));
             return Names(to);
         }},
        {"block file",
         [this](TDrawingModel& from, TDrawingModel& to) {
             const std::string path = folder.File("nowhere.qvb");
             from.MakeSelectionBlock(path);
             TFigure* block = to.InsertBlockwithFileName(0, path, -1, -1);
             std::vector<std::string> names;
             if (!block)
                 return names;
             // The block is placed by its extent: one that lies somewhere.
             EXPECT_TRUE(FiniteExtent(*block));
             for (const auto& member : static_cast<TBlock*>(block)->Members)
                 names.push_back(member->Name);
             return names;
         }},
    };
    for (const Case& c : cases) {
        for (const Reader& r : readers) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.name);
            ServedModel source;
            TFigure* box = AddBox(source.model, 0, 0, 10, 10, 0, "box");
            TFigure* figure = c.add(source.model);
            figure->Name = "odd";
            source.model.SelectFigure(box);
            source.model.SelectFigure(figure);
            ServedModel target;
            const std::vector<std::string> names = r.read(source.model, target.model);
            EXPECT_EQ(names,
                      c.kept ? std::vector<std::string>({"box", "odd"}) : std::vector<std::string>({"box"}));
            for (int i = 0; i < target.model.FigureCount(); ++i)
                EXPECT_TRUE(FiniteExtent(*target.model.FigureAt(i)));
        }
    }
}

// ---- the model as its figures' drawing ---------------------------------------------------------

// A line whose record gives its two points and then a count of fewer (a
// damaged or foreign writer) is pasted as it shows: both points, drawn,
// measured and saved, so that the drawing saved and opened again has the
// same line.
TEST_F(DocumentFiles, APastedLineWhoseRecordMiscountsItsPointsSavesThePointsItShows)
{
    for (int32_t claimed : {0, -5, 1}) {
        SCOPED_TRACE(claimed);
        TMemoryStream record;
        WriteStreamString(record, "TLine");
        WriteStreamString(record, "odd");
        TMemoryStream points;
        for (double v : {10.0, 20.0, 30.0, 40.0})
            points.WriteDouble(v);
        WriteTaggedBlock(btPoints, record, points.Bytes().data(), points.Size());
        WriteTaggedInt(btPointCount, record, claimed);
        WriteTaggedString(btBaseEnd, record, FigureBaseEnd);
        TMemoryStream block;
        block.WriteInt32(1);
        block.WriteInt32(int32_t(record.Size()));
        record.SaveToStream(block);
        const Bytes bytes(block.Bytes().begin(), block.Bytes().end());

        ServedModel pasted;
        TUndoAction step(ukInsert);
        pasted.model.PasteFigureBlock(bytes, 0, nullptr, &step);
        ASSERT_EQ(pasted.model.FigureCount(), 1);
        const TFigure& line = *pasted.model.FigureAt(0);
        EXPECT_EQ(line.PointCount, 2);
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        line.GetExtent(maxX, maxY, minX, minY);
        EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({10, 20, 30, 40}));

        ServedModel reopened;
        Load(reopened.model, Save(pasted.model));
        ASSERT_EQ(reopened.model.FigureCount(), 1);
        const TFigure& back = *reopened.model.FigureAt(0);
        EXPECT_EQ(back.PointCount, 2);
        EXPECT_EQ(back.GetPointAt(1), DoublePoint(10, 20));
        EXPECT_EQ(back.GetPointAt(2), DoublePoint(30, 40));
    }
}

TEST_F(DocumentFiles, AModelWithNoViewKeepsTheHandlesAndPressPointAskedOfIt)
{
    // What a file's figures may ask of the model while they are read.
    TDrawingModel alone;
    TFigure* line = alone.Line(MakingOf(alone, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
                               DoublePoint(10, 0), false);
    THandleSpec spec;
    spec.At = DoublePoint(10, 0);
    TModPoint* handle = alone.AddModPoint(line, spec);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Figure, line);
    alone.RemoveModPoint(handle);
    alone.RemoveModPoint(handle); // gone already: nothing
    alone.SetPressPoint(T2DPoint{3, 4});
    EXPECT_EQ(alone.PressPoint(), (T2DPoint{3, 4}));
    EXPECT_FALSE(alone.NativeFill());
    EXPECT_EQ(alone.ImportEnhMetafile(0, TMetafile(), 0, 0, 0), nullptr);
}

} // namespace
} // namespace orvane::test
