// File > Import of DXF files in a shown view: what comes in stays where the
// import puts it (centred on the page, whatever its size), the view goes to
// it when it is out of sight, and one undo takes it out again. Checked on a
// drawing several metres wide and on every real file of the corpus.

#include "DxfFixture.h"

#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/Text.h"
#include "tests/support/NeedsOutside.h"
#include "formats/Formats.h"
#include "tests/support/RecordingDxf.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace orvane::test {
namespace {

struct TBox {
    double Left = INFINITY, Bottom = INFINITY, Right = -INFINITY, Top = -INFINITY;
    bool Finite() const
    {
        return std::isfinite(Left) && std::isfinite(Right) && std::isfinite(Bottom) && std::isfinite(Top);
    }
};

class DxfImportView : public DxfTest {
protected:
    DxfImportView()
    {
        view.SetWorkWidth(420);
        view.SetWorkHeight(297);
        view.resize(900, 650);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        view.ZoomFitToWindow();
    }

    // File > Import with the dialog answering File under the DXF filter.
    void ImportThroughTheMenu(const std::string& file)
    {
        drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, file, 2);
        view.CmdImportDxf();
    }

    // The box of the figures from First on.
    TBox FiguresFrom(int first)
    {
        TBox box;
        for (int i = first; i < view.FigureCount(); ++i) {
            double x1 = 0, y1 = 0, x0 = 0, y0 = 0;
            view.FigureAt(i)->GetExtent(x1, y1, x0, y0);
            box.Left = std::min({box.Left, x0, x1});
            box.Right = std::max({box.Right, x0, x1});
            box.Bottom = std::min({box.Bottom, y0, y1});
            box.Top = std::max({box.Top, y0, y1});
        }
        return box;
    }

    // The part of the surface beside the rulers, in world coordinates.
    TBox Shown()
    {
        const int rulers = view.RulerVisible() ? TQVDrawBox::RulerSize : 0;
        double x0 = rulers, y0 = rulers, x1 = view.SurfaceWidth(), y1 = view.SurfaceHeight(), z = 0;
        view.DeConvertXY(x0, y0, z);
        view.DeConvertXY(x1, y1, z);
        return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }

    static bool Inside(const TBox& inner, const TBox& outer)
    {
        return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Bottom >= outer.Bottom
               && inner.Top <= outer.Top;
    }

    std::string Write(const std::string& text, const QString& name = "wide.dxf")
    {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The kinds of the members of the one group an import made, or "none".
    std::multiset<std::string> GroupMembers()
    {
        std::multiset<std::string> kinds;
        if (view.FigureCount() != 1)
            return {"none"};
        auto* group = dynamic_cast<TFigureGrp*>(view.FigureAt(0));
        if (!group)
            return {"none"};
        for (const auto& member : group->Members)
            kinds.insert(dynamic_cast<TText*>(member.get()) ? "text" : "other");
        return kinds;
    }

    // The warnings that a file goes on with entities past the end of its
    // ENTITIES section.
    std::vector<TScriptedDialogs::TCall> UnreadWarnings(size_t from = 0)
    {
        std::vector<TScriptedDialogs::TCall> found;
        for (size_t i = from; i < dialogs->Calls().size(); ++i)
            if (const auto& call = dialogs->Calls()[i];
                call.Caption == SDxfWarningCaption && call.Text.rfind(UnreadEntities, 0) == 0)
                found.push_back(call);
        return found;
    }
    static constexpr const char* UnreadEntities = "The file goes on after its ENTITIES section, which ended at line ";

    TFormatOverride registered{DxfFileFormat()};
    TDrawingDialogsOverride drawingDialogs;
    TShellOverride shell;
    TQuarvel view;
    QTemporaryDir dir;
};

TEST_F(DxfImportView, AGroupWiderThanThePageIsZoomedToAndStaysWhereItWasPlaced)
{
    // A door-sized drawing in file units taken as millimetres: 5 m wide.
    const std::string file = Write(File(
        {Section("HEADER",
                 {{9, "$EXTMIN"}, {10, "9208"}, {20, "3508"}, {9, "$EXTMAX"}, {10, "14330"}, {20, "7488"}}),
         Section("ENTITIES",
                 Join({LinePairs(9208, 3508, 14330, 7488), LinePairs(9208, 7488, 14330, 3508)}))}));
    const int zoom = view.ZoomScale();
    ImportThroughTheMenu(file);
    ASSERT_EQ(view.FigureCount(), 1);
    const TBox box = FiguresFrom(0);
    // Centred on the page's middle, at its own size.
    EXPECT_NEAR((box.Left + box.Right) / 2, 210, 0.5);
    EXPECT_NEAR((box.Bottom + box.Top) / 2, 148.5, 0.5);
    EXPECT_NEAR(box.Right - box.Left, 14330 - 9208, 1);
    EXPECT_LT(view.ZoomScale(), zoom);
    EXPECT_TRUE(Inside(box, Shown()));
    // The view is no step of its own: one undo takes the import out.
    view.UnDo();
    EXPECT_EQ(view.FigureCount(), 0);

    // A group the view already shows leaves the zoom alone.
    view.ZoomFitToWindow();
    const int fitted = view.ZoomScale();
    ImportThroughTheMenu(Write(File({Section("ENTITIES", LinePairs(0, 0, 100, 50))})));
    ASSERT_EQ(view.FigureCount(), 1);
    EXPECT_EQ(view.ZoomScale(), fitted);
    EXPECT_TRUE(Inside(FiguresFrom(0), Shown()));
}

TEST_F(DxfImportView, TheFilesUnitsLeaveTheNumbersAsMillimetres)
{
    // $INSUNITS 1 (inches), 4 (millimetres), 6 (metres): the import reads
    // the numbers as millimetres whatever the file says.
    for (const char* units : {"1", "4", "6"}) {
        SCOPED_TRACE(units);
        ImportThroughTheMenu(Write(File({Section("HEADER", {{9, "$INSUNITS"},
                                                            {70, units},
                                                            {9, "$EXTMIN"},
                                                            {10, "9208"},
                                                            {20, "3508"},
                                                            {9, "$EXTMAX"},
                                                            {10, "14330"},
                                                            {20, "7488"}}),
                                         Section("ENTITIES", LinePairs(9208, 3508, 14330, 7488))})));
        ASSERT_EQ(view.FigureCount(), 1);
        const TBox box = FiguresFrom(0);
        EXPECT_NEAR(box.Right - box.Left, 14330 - 9208, 1);
        EXPECT_NEAR(box.Top - box.Bottom, 7488 - 3508, 1);
        EXPECT_TRUE(Inside(box, Shown()));
        view.UnDo();
        view.ZoomFitToWindow();
    }
}

TEST_F(DxfImportView, AFileThatGoesOnPastItsEntitiesSectionComesInInPartWithOneWarning)
{
    // Two texts in an ENTITIES section; header pairs and a stray ENDSEC
    // after it; then another ENTITIES section with a line.
    const TPairs texts = {{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "10"}, {40, "5"}, {1, "first"},
                          {0, "TEXT"}, {8, "0"}, {10, "60"}, {20, "40"}, {40, "5"}, {1, "second"}};
    const TPairs tail = Join({{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "60"}, {20, "40"},
                               {0, "ENDSEC"}},
                              Section("ENTITIES", LinePairs(0, 0, 60, 40))});
    const std::string split = Write(File({Section("ENTITIES", texts), tail}), "split.dxf");

    // OK: what the reader read comes in, the texts without the line.
    dialogs->AnswerMessage(IDOK);
    ImportThroughTheMenu(split);
    EXPECT_EQ(GroupMembers(), (std::multiset<std::string>{"text", "text"}));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(UnreadWarnings().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, SDxfWarningCaption);
    EXPECT_EQ(dialogs->Calls()[0].Flags, uint32_t(MB_OKCANCEL));
    EXPECT_NE(dialogs->Calls()[0].Text.find("ended at line 30, with 1 more entity: it was not read"),
              std::string::npos)
        << dialogs->Calls()[0].Text;
    view.UnDo();
    EXPECT_EQ(view.FigureCount(), 0);

    // Cancel: nothing comes in, as with the reader's other warnings.
    dialogs->AnswerMessage(IDCANCEL);
    dialogs->AnswerMessage(IDOK);
    ImportThroughTheMenu(split);
    EXPECT_EQ(view.FigureCount(), 0);
    ASSERT_EQ(dialogs->Calls().size(), 3u);
    EXPECT_EQ(dialogs->Calls()[1].Caption, SDxfWarningCaption);
    EXPECT_EQ(dialogs->Calls()[2].Text, "User aborted");
    EXPECT_EQ(dialogs->Calls()[2].Caption, SDxfReadErrorCaption);

    // The same file whole, with a section after its entities that holds no
    // entity, comes in without a word.
    ImportThroughTheMenu(Write(File({Section("ENTITIES", texts), Section("OBJECTS", {{0, "DICTIONARY"}})}),
                               "whole.dxf"));
    EXPECT_EQ(GroupMembers(), (std::multiset<std::string>{"text", "text"}));
    EXPECT_EQ(dialogs->Calls().size(), 3u);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(DxfImportView, TheCorpusFileWithEntitiesPastItsFirstSectionBringsItsTextsAndSaysSo)
{
    const std::filesystem::path corpus = CorpusFolder("dxf");
    if (corpus.empty())
        ORVANE_SKIP_MISSING() << "the real-file corpus is not beside the checkout";
    const std::filesystem::path file = corpus / "integration_tests_data_recover01.dxf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    dialogs->AnswerMessage(IDOK);
    ImportThroughTheMenu(file.string());
    // Its first ENTITIES section: 63 texts; its 1,441 lines come after.
    const std::multiset<std::string> kinds = GroupMembers();
    EXPECT_EQ(kinds.count("text"), 63u);
    EXPECT_EQ(kinds.size(), 63u);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    ASSERT_EQ(UnreadWarnings().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Flags, uint32_t(MB_OKCANCEL));
    EXPECT_NE(dialogs->Calls()[0].Text.find("ended at line 1140, with 1441 more entities"), std::string::npos)
        << dialogs->Calls()[0].Text;
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(DxfImportView, EveryCorpusFileImportedLiesInTheViewAfterwards)
{
    const std::filesystem::path corpus = CorpusFolder("dxf");
    if (corpus.empty())
        ORVANE_SKIP_MISSING() << "the real-file corpus is not beside the checkout";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".dxf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int imported = 0;
    std::string refused, warned;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const size_t messagesBefore = dialogs->Calls().size();
        view.ZoomFitToWindow();
        const int first = view.FigureCount();
        ImportThroughTheMenu(file.string());
        if (!UnreadWarnings(messagesBefore).empty())
            warned += " " + file.filename().string();
        if (view.FigureCount() == first) {
            // Refused: the reader or the import said why.
            EXPECT_GT(dialogs->Calls().size(), messagesBefore);
            refused += " " + file.filename().string();
            continue;
        }
        ++imported;
        const TBox box = FiguresFrom(first);
        ASSERT_TRUE(box.Finite());
        EXPECT_TRUE(Inside(box, Shown())) << "figures " << box.Left << ".." << box.Right << " x "
                                          << box.Bottom << ".." << box.Top << " at zoom " << view.ZoomScale();
        view.UnDo();
        EXPECT_EQ(view.FigureCount(), first);
    }
    RecordProperty("imported", imported);
    RecordProperty("refused", refused);
    EXPECT_GT(imported, 0);
    // Only the file that goes on with entities past its first ENTITIES
    // section is said to (the others end with OBJECTS, THUMBNAILIMAGE,
    // ACDSDATA sections or EOF); unanswered, its warning is a Cancel.
    EXPECT_EQ(warned, " integration_tests_data_recover01.dxf");
}

} // namespace
} // namespace orvane::test
