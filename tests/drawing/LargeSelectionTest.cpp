// Operations on a large selection, undone and redone: the saved drawing
// comes back byte for byte.

#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace orvane::test {
namespace {

// A drawing of 60,000 mixed figures (lines, polylines, rectangles, circles,
// texts), 50,000 of them selected.
class LargeSelection : public ::testing::Test {
protected:
    static constexpr int Count = 60000;
    TQVDrawing d;

    void SetUp() override
    {
        d.SetAutoRefresh(false);
        d.SaveWithPreview = false;
        d.SetRecordUndo(false);
        for (int i = 0; i < Count; ++i) {
            const double x = 5 + (i * 37 % 2000) / 10.0, y = 5 + (i * 53 % 2800) / 10.0;
            const TColor colour = TColor(0x101010 * (i % 9));
            switch (i % 5) {
            case 0: d.Line(0, x, y, x + 1.5, y + 0.7, 1, 0, colour, 0, false); break;
            case 1: {
                const double p[6] = {x, y, x + 1, y + 2, x + 2, y};
                d.PolyLine(0, p, 3, 1, 0, colour, 0, bsClear, clWhite, i % 2 == 0, false);
                break;
            }
            case 2: d.Rectangle(0, x, y, x + 2, y + 1, 1, 0, colour, bsSolid, clYellow, false); break;
            case 3: d.AddCircleFigure(0, x, y, 0.8, 1, 0, colour, bsClear, clWhite, false); break;
            default:
                d.TextOut(0, x, y, 0, 2, 0, "t" + std::to_string(i), "DejaVu Sans", 0, colour, false);
                break;
            }
        }
        d.SetRecordUndo(true);
    }
    void SelectMost()
    {
        d.SelectAll(0);
        for (int i = 0; i < Count; i += 6)
            d.FigureAt(i)->Deselect();
        d.Model().RelistSelection();
    }
    std::vector<uint8_t> Saved()
    {
        TMemoryStream s;
        d.SaveToStream(s);
        return {s.Bytes().begin(), s.Bytes().end()};
    }
};

TEST_F(LargeSelection, MoveRotateAndDeleteUndoAndRedoToTheSameBytes)
{
    const std::pair<const char*, std::function<void()>> ops[] = {
        {"move", [&] { d.MoveSelection(1.5, -2.25); }},
        {"rotate", [&] { d.RotateSelection(DoublePoint(100, 140), 0.3); }},
        {"delete", [&] { d.RemoveSelection(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        SelectMost();
        ASSERT_EQ(d.Selection().size(), size_t(Count - Count / 6));
        const std::vector<uint8_t> before = Saved();
        op();
        const std::vector<uint8_t> after = Saved();
        ASSERT_NE(before, after);
        d.UnDo();
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(d.FigureCount(), Count);
        d.ReDo();
        EXPECT_EQ(Saved(), after);
        d.UnDo();
        EXPECT_EQ(Saved(), before);
        d.DeselectAll(0);
    }
}

// Select all keeps the handles the figures made as they were selected and
// makes again those of figures selected before: the handles are then the
// ones a full remaking gives, and the selection is in list order.
TEST_F(LargeSelection, SelectAllGivesTheHandlesARemakeGives)
{
    auto handles = [&] {
        std::vector<std::tuple<TFigure*, int, uint8_t, double, double>> list;
        for (TModPoint* h : d.ModPoints())
            list.emplace_back(h->Figure, h->Index, h->Kind, h->Point.X, h->Point.Y);
        std::sort(list.begin(), list.end());
        return list;
    };
    for (int i = 0; i < Count; i += 1000)
        d.FigureAt(i)->Select();
    d.Model().RelistSelection();
    d.MoveSelection(2, 1);
    d.SelectAll(0);
    ASSERT_EQ(d.Selection().size(), size_t(Count));
    EXPECT_EQ(d.Selection().front(), d.FigureAt(0));
    EXPECT_EQ(d.Selection().back(), d.FigureAt(Count - 1));
    const auto after = handles();
    EXPECT_GE(after.size(), size_t(2 * Count));
    d.Reselect();
    EXPECT_EQ(handles(), after);
}

// A repaint of the selection after a move, its undo and its redo lists the
// handles a remake figure by figure lists: the same handles in the same
// order (the first figure's first, as a click on overlapping handles finds
// them), each in its figure's list. The figures were selected from the top
// down, so the first repaint finds the handles in another order.
TEST_F(LargeSelection, ARepaintAfterAMoveListsTheHandlesARemakeLists)
{
    using THandleRow = std::tuple<TFigure*, int, uint8_t, uint8_t, TColor, double, double, bool>;
    auto listed = [&] {
        std::vector<THandleRow> rows;
        for (TModPoint* h : d.ModPoints())
            rows.emplace_back(h->Figure, h->Index, h->Kind, h->Shape, h->Color, h->Point.X, h->Point.Y,
                              h->Hidden);
        return rows;
    };
    for (int i = Count - 1; i >= 0; i -= 7)
        d.FigureAt(i)->Select();
    d.Model().RelistSelection();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first repaint", [] {}},
        {"move", [&] { d.MoveSelection(1.25, -0.5); }},
        {"undo", [&] { d.UnDo(); }},
        {"redo", [&] { d.ReDo(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        d.ReDrawSelection();
        std::vector<TModPoint*> byFigure;
        for (TFigure* f : d.Selection())
            byFigure.insert(byFigure.end(), f->Handles.begin(), f->Handles.end());
        ASSERT_EQ(d.ModPoints(), byFigure);
        EXPECT_GE(byFigure.size(), 2 * d.Selection().size());
        const std::vector<THandleRow> repainted = listed();
        for (TFigure* f : d.Selection())
            f->RefreshHandles();
        EXPECT_EQ(listed(), repainted);
    }
}

// A repaint of a large selection after a move, its undo and its redo makes
// the handles again into the objects they had, each with what a remake
// gives; a handle held down is let go as a remake lets it go. A figure
// that makes more or fewer handles than it had has the whole selection's
// made the plain way: the list is then what a remake lists.
TEST_F(LargeSelection, HandlesAreMadeAgainIntoTheirObjectsOrThePlainWay)
{
    using THandleRow = std::tuple<TFigure*, int, uint8_t, uint8_t, TColor, double, double, bool, bool, bool>;
    auto rows = [&] {
        std::vector<THandleRow> list;
        for (TModPoint* h : d.ModPoints())
            list.emplace_back(h->Figure, h->Index, h->Kind, h->Shape, h->Color, h->Point.X, h->Point.Y,
                              h->Hidden, h->Blink, h->Visible);
        return list;
    };
    auto byFigure = [&] {
        std::vector<TModPoint*> list;
        for (TFigure* f : d.Selection())
            list.insert(list.end(), f->Handles.begin(), f->Handles.end());
        return list;
    };
    SelectMost();
    d.ReDrawSelection();
    auto* line = static_cast<TLine*>(d.FigureAt(1 * 5));
    ASSERT_TRUE(line->Selected);
    ASSERT_EQ(line->Handles.size(), 2u);
    // Whether each figure makes as many handles as it had.
    const std::tuple<const char*, std::function<void()>, bool> steps[] = {
        {"move", [&] { d.MoveSelection(0.75, 1.5); }, true},
        {"undo", [&] { d.UnDo(); }, true},
        {"redo", [&] { d.ReDo(); }, true},
        {"a line loses its start handle", [&] { line->NoStartHandle = true; }, false},
        {"and gets it back", [&] { line->NoStartHandle = false; }, false},
        {"move again", [&] { d.MoveSelection(-2, 0.25); }, true},
    };
    for (const auto& [name, step, sameCount] : steps) {
        SCOPED_TRACE(name);
        const std::vector<TModPoint*> objects = d.ModPoints();
        step();
        d.PressedHandle = objects[objects.size() / 2];
        d.ReDrawSelection();
        EXPECT_EQ(d.PressedHandle, nullptr);
        ASSERT_EQ(d.ModPoints(), byFigure());
        EXPECT_EQ(line->Handles.size(), line->NoStartHandle ? 1u : 2u);
        if (sameCount)
            EXPECT_EQ(d.ModPoints(), objects);
        const std::vector<THandleRow> repainted = rows();
        for (TFigure* f : d.Selection())
            f->RefreshHandles();
        EXPECT_EQ(rows(), repainted);
    }
}

} // namespace
} // namespace orvane::test
