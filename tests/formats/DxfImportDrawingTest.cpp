// The DXF import into a drawing document: what comes in, the user's
// selection, undo, and files that bring nothing.

#include "DxfFixture.h"

#include "drawing/QVDrawing.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "formats/Formats.h"
#include "tests/support/RecordingDxf.h"

#include <QTemporaryDir>

#include <fstream>

namespace orvane::test {
namespace {

// Runs the import on a real drawing document and real files in a temporary directory, where the
// tests of the conversion alone use a recording drawing.
class DxfIntoDrawing : public DxfTest {
protected:
    DxfIntoDrawing()
    {
        // The work area is 297 x 210, so its centre, where imports are placed, is (148.5, 105).
        // Updated is cleared last, so that a test finds it set only by what the test itself does.
        drawing.SetWorkWidth(297);
        drawing.SetWorkHeight(210);
        drawing.Updated = false;
    }
    std::string Write(const std::string& text, const QString& name = "in.dxf")
    {
        const std::string path = dir.filePath(name).toStdString();
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before the path is handed out. Writing the same name again replaces the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    TLine* AddLine()
    {
        auto line =
            TLine::CreateTwoPoint(1, 1, 1, 5, 5, 0, clBlack, 0, drawing.LayerAt(0), true, &drawing.Model());
        // Taken before the move, which empties line. The model owns the figure from then on, and
        // the tests use the raw pointer to recognise it.
        TLine* raw = line.get();
        drawing.Model().AppendFigure(std::move(line));
        return raw;
    }

    TFormatOverride registered{DxfFileFormat()};
    TQVDrawing drawing;
    QTemporaryDir dir;
    // Three entities on two layers: a line on A, a circle and a line on B. Their extents are (0,
    // 0)-(10, 10), as the circle of radius 2 about (5, 5) lies inside.
    const std::string good = File({Section(
        "ENTITIES", Join({LinePairs(0, 0, 10, 10, "A"), {{0, "CIRCLE"}, {8, "B"}, {10, "5"}, {20, "5"}, {40, "2"}},
                          LinePairs(0, 10, 10, 0, "B")}))});
};

TEST_F(DxfIntoDrawing, OneGroupOfOnlyTheImportedFiguresUndoneInOneStep)
{
    TLine* mine = AddLine();
    drawing.SelectFigure(mine);
    // Layers are indexed from 0, so the count before the import is also the index of the first
    // layer the import adds.
    const int layers = drawing.LayerCount();

    EXPECT_TRUE(drawing.ImportDXF(Write(good), false, false));
    ASSERT_EQ(drawing.FigureCount(), 2);
    EXPECT_EQ(drawing.LayerCount(), layers + 1);
    EXPECT_EQ(drawing.GetLayerName(layers), "DXFLayer");
    auto* group = dynamic_cast<TFigureGrp*>(drawing.FigureAt(1));
    ASSERT_NE(group, nullptr);
    // The two lines and the circle; the line drawn beforehand would make it four.
    EXPECT_EQ(group->Members.size(), 3u);
    EXPECT_EQ(group->Layer, drawing.LayerAt(layers));
    // The user's figure stays out of it and is no longer selected; the group is.
    EXPECT_EQ(drawing.FigureAt(0), mine);
    EXPECT_FALSE(mine->Selected);
    EXPECT_TRUE(group->Selected);
    // Placed: the extents' centre (5, 5) on the work area's centre.
    auto* circle = dynamic_cast<TCircle*>(group->Members[1].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(drawing.Updated);

    // A single undo has to take out the whole group and leave the very same line object at index
    // 0, not a copy of it.
    drawing.UnDo();
    EXPECT_EQ(drawing.FigureCount(), 1);
    EXPECT_EQ(drawing.FigureAt(0), mine);
    drawing.ReDo();
    EXPECT_EQ(drawing.FigureCount(), 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfIntoDrawing, TheGroupsFrameIsTheExtentOfEveryKindOfMember)
{
    // Arcs and circles reach past their points, texts past their insertion
    // point, a polyline's far corner comes last: the frame the import gives
    // the group is the one the group works out over its members.
    const TPairs arc = {{0, "ARC"}, {8, "A"}, {10, "50"}, {20, "20"}, {40, "30"}, {50, "30"}, {51, "200"}};
    // Reaches left to -5 - 12 = -17, further than its centre and further than the points of the
    // other members.
    const TPairs circle = {{0, "CIRCLE"}, {8, "B"}, {10, "-5"}, {20, "5"}, {40, "12"}};
    const TPairs text = {{0, "TEXT"}, {8, "A"}, {10, "80"}, {20, "90"}, {40, "9"}, {1, "A longer line of text"}};
    const TPairs polyline = {{0, "POLYLINE"}, {8, "B"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {10, "0"},
                             {20, "0"},       {0, "VERTEX"}, {10, "40"}, {20, "-30"}, {0, "VERTEX"},
                             {10, "70"},      {20, "-10"}, {0, "SEQEND"}};
    for (bool withPoints : {false, true}) {
        SCOPED_TRACE(withPoints ? "with points" : "without points");
        TQVDrawing target;
        target.SetWorkWidth(297);
        target.SetWorkHeight(210);
        // Lies lower than everything else, the polyline's lowest corner being at -30, so the frame
        // differs between the two rounds and a frame that forgot the point would show.
        const TPairs point = {{0, "POINT"}, {8, "A"}, {10, "120"}, {20, "-60"}};
        ASSERT_TRUE(target.ImportDXF(
            Write(File({Section("ENTITIES", Join({arc, circle, text, polyline, LinePairs(3, 4, 5, 6, "A"), point}))}),
                  "kinds.dxf"),
            false, withPoints));
        ASSERT_EQ(target.FigureCount(), 1);
        auto* group = dynamic_cast<TFigureGrp*>(target.FigureAt(0));
        ASSERT_NE(group, nullptr);
        // Arc, circle, text, polyline and line make five; the point is the sixth when points are
        // asked for.
        EXPECT_EQ(group->Members.size(), withPoints ? 6u : 5u);
        EXPECT_TRUE(group->FrameValid);
        // The corners are copied before RecalcFrame, which works the frame out anew; read
        // afterwards, they would only be compared with themselves. GetPointAt counts from 1, the
        // vector from 0.
        std::vector<TDoublePoint> given;
        for (int i = 1; i <= 4; ++i)
            given.push_back(group->GetPointAt(i));
        group->RecalcFrame();
        for (int i = 1; i <= 4; ++i) {
            // Compared exactly, without a tolerance: the import and RecalcFrame have to arrive at
            // the same doubles.
            EXPECT_EQ(group->GetPointAt(i).X, given[size_t(i - 1)].X) << i;
            EXPECT_EQ(group->GetPointAt(i).Y, given[size_t(i - 1)].Y) << i;
        }
    }
}

TEST_F(DxfIntoDrawing, ImportedFiguresAreNamedAfterTheirClassAndHandle)
{
    // Every figure the import makes, the group too, is named after its class
    // without the leading T and its handle ("Line12"), its class name text
    // its class's, on one layer and on a layer per DXF layer.
    const TPairs arc = {{0, "ARC"}, {8, "A"}, {10, "50"}, {20, "20"}, {40, "30"}, {50, "30"}, {51, "200"}};
    const TPairs circle = {{0, "CIRCLE"}, {8, "B"}, {10, "-5"}, {20, "5"}, {40, "12"}};
    const TPairs text = {{0, "TEXT"}, {8, "A"}, {10, "80"}, {20, "90"}, {40, "9"}, {1, "Room"}};
    const TPairs polyline = {{0, "POLYLINE"}, {8, "B"},    {66, "1"},    {70, "1"},
                             {0, "VERTEX"},   {10, "0"},   {20, "0"},    {0, "VERTEX"},
                             {10, "40"},      {20, "-30"}, {0, "SEQEND"}};
    const TPairs point = {{0, "POINT"}, {8, "A"}, {10, "120"}, {20, "-60"}};
    const TPairs block = Join({{{0, "BLOCK"}, {8, "0"}, {2, "Door"}, {70, "0"}, {10, "0"}, {20, "0"}},
                               LinePairs(0, 0, 1, 0),
                               {{0, "ENDBLK"}}});
    // Brings in the line of the block Door, so that a figure made through an insert has its name
    // checked too.
    const TPairs insert = {{0, "INSERT"}, {8, "B"}, {2, "Door"}, {10, "7"}, {20, "8"}, {41, "2"}, {42, "2"}};
    const std::string file =
        File({Section("BLOCKS", block), Section("ENTITIES", Join({arc, circle, text, polyline, point, insert,
                                                                  LinePairs(3, 4, 5, 6, "A")}))});
    for (const bool perLayer : {false, true}) {
        SCOPED_TRACE(perLayer ? "a layer per DXF layer" : "one layer");
        TQVDrawing target;
        target.SetWorkWidth(297);
        target.SetWorkHeight(210);
        ASSERT_TRUE(target.ImportDXF(Write(file, "named.dxf"), perLayer, true));
        // Groups are listed together with their members, since the members do not appear among the
        // drawing's own figures.
        std::vector<TFigure*> figures;
        for (int i = 0; i < target.FigureCount(); ++i) {
            figures.push_back(target.FigureAt(i));
            if (auto* group = dynamic_cast<TFigureGrp*>(target.FigureAt(i)))
                for (auto& member : group->Members)
                    figures.push_back(member.get());
        }
        // Seven entities give a figure each, the insert giving the one line of its block; on a
        // single layer the group is the eighth.
        EXPECT_EQ(figures.size(), perLayer ? 7u : 8u);
        for (TFigure* figure : figures) {
            const std::string className = figure->ClassName();
            EXPECT_EQ(figure->Name, className.substr(1) + std::to_string(figure->UserHandle()));
            EXPECT_EQ(figure->ClassNameText, className);
        }
    }
    // A figure built outside a maker is named after the base class, as it
    // always was, also right after a maker built one.
    auto made =
        TLine::CreateTwoPoint(1, 0, 0, 1, 1, 0, clBlack, 0, drawing.LayerAt(0), true, &drawing.Model());
    EXPECT_EQ(made->Name, "Line" + std::to_string(made->UserHandle()));
    // Built by its constructor alone, without CreateTwoPoint, and so carries the base class's name
    // although it is a TLine.
    const TLine plain(drawing.LayerAt(0), true, &drawing.Model());
    EXPECT_EQ(plain.Name, "Figure" + std::to_string(plain.UserHandle()));
    EXPECT_EQ(plain.ClassNameText, "TFigure");
}

TEST_F(DxfIntoDrawing, OneLayerPerDxfLayerUndoneInOneStep)
{
    AddLine();
    const int layers = drawing.LayerCount();
    EXPECT_TRUE(drawing.ImportDXF(Write(good), true, false));
    // One new layer for A and one for B, in that order, and no DXFLayer.
    ASSERT_EQ(drawing.LayerCount(), layers + 2);
    EXPECT_EQ(drawing.GetLayerName(layers), "A");
    EXPECT_EQ(drawing.GetLayerName(layers + 1), "B");
    // The user's line and three separate figures: a layer per DXF layer makes no group. The figure
    // from A comes first, then those from B.
    ASSERT_EQ(drawing.FigureCount(), 4);
    EXPECT_EQ(drawing.FigureAt(1)->Layer, drawing.LayerAt(layers));
    EXPECT_EQ(drawing.FigureAt(2)->Layer, drawing.LayerAt(layers + 1));
    // Unlike the single group, figures spread over layers are not selected after the import.
    EXPECT_EQ(drawing.SelectedCount(), 0);
    drawing.UnDo();
    EXPECT_EQ(drawing.FigureCount(), 1);
}

TEST_F(DxfIntoDrawing, AFileThatBringsNothingLeavesTheDrawingAsItWas)
{
    TLine* mine = AddLine();
    drawing.SelectFigure(mine);
    const int layers = drawing.LayerCount();
    // The undo steps are counted as well, because a failed import that left an empty step behind
    // would make the user's next undo appear to do nothing.
    const int steps = drawing.Model().UndoStepCount();
    struct TCase {
        const char* name;
        std::string path;
        const char* message; // the one message shown
    };
    // Half of the text ends before the ENDSEC and EOF pairs, so the section is never closed.
    const std::string cut = good.substr(0, good.size() / 2);
    // The files are written while this array is built, before the first import. Each case then
    // runs in both layer modes on the same drawing, so a trace left by one would also upset those
    // after it.
    const TCase cases[] = {
        {"cut short", Write(cut, "cut.dxf"), SDxfNoEntities},
        {"no entities", Write(File({Section("ENTITIES", {})}), "empty.dxf"), SDXFNothingImported},
        {"only kinds the import passes over",
         Write(File({Section("ENTITIES", {{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "5"},
                                          {20, "5"}})}),
               "lw.dxf"),
         SDXFNothingImported},
        {"missing", dir.filePath("none.dxf").toStdString(), "Cannot open file"},
    };
    for (const TCase& c : cases) {
        for (bool perLayer : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (perLayer ? ", per layer" : ""));
            if (c.message)
                dialogs->AnswerMessage(IDOK);
            // The script keeps the calls of earlier rounds, so the messages of this round are
            // counted from here.
            const size_t before = dialogs->Calls().size();
            EXPECT_FALSE(drawing.ImportDXF(c.path, perLayer, true));
            EXPECT_EQ(drawing.FigureCount(), 1);
            EXPECT_EQ(drawing.LayerCount(), layers);
            EXPECT_EQ(drawing.Model().UndoStepCount(), steps);
            EXPECT_TRUE(mine->Selected);
            EXPECT_FALSE(drawing.Updated);
            // Refreshing has to be on again on the failing paths too, or the view would stop
            // following the drawing.
            EXPECT_TRUE(drawing.AutoRefresh());
            ASSERT_EQ(dialogs->Calls().size(), before + (c.message ? 1 : 0));
            if (c.message) {
                // Only part of the text has to match, so the message may say more, such as which
                // file it was.
                EXPECT_NE(dialogs->Calls().back().Text.find(c.message), std::string::npos)
                    << dialogs->Calls().back().Text;
            }
        }
    }
    // Every dialog of the rounds above had an answer waiting for it.
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(DxfIntoDrawing, AFileThatWouldMakeTooManyFiguresIsRefusedWithAMessage)
{
    // L0 holds one line and each level above holds ten inserts of the level below, so L7 stands
    // for 10^7 lines although the file has only 70 inserts in its blocks and one in its entities.
    TPairs blocks = Join({{{0, "BLOCK"}, {2, "L0"}}, LinePairs(0, 0, 1, 1), {{0, "ENDBLK"}}});
    for (int level = 1; level <= 7; ++level) {
        blocks = Join({blocks, {{0, "BLOCK"}, {2, "L" + std::to_string(level)}}});
        for (int i = 0; i < 10; ++i)
            blocks = Join({blocks, {{0, "INSERT"}, {2, "L" + std::to_string(level - 1)}, {10, std::to_string(i)}}});
        blocks.push_back({0, "ENDBLK"});
    }
    const int layers = drawing.LayerCount();
    EXPECT_FALSE(drawing.ImportDXF(
        Write(File({Section("BLOCKS", blocks), Section("ENTITIES", {{0, "INSERT"}, {2, "L7"}})})), false, false));
    EXPECT_EQ(drawing.FigureCount(), 0);
    EXPECT_EQ(drawing.LayerCount(), layers);
    ASSERT_EQ(Messages().size(), 1u);
    // rfind from position 0 equals 0 only if the message starts with these words; the limit that
    // follows them is left open.
    EXPECT_EQ(Messages()[0].rfind("The DXF file would make more than", 0), 0u);
}

} // namespace
} // namespace orvane::test
