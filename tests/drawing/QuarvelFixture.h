/*
 * Turns world coordinates into Qt mouse events on a shown component and keeps what the component
 * did with them. QuarvelTest owns the component through doc, which is null until Make runs, so a
 * test calls Make before the other helpers. Press, Move and Release send whole pixels from Px, and
 * At gives the world point such a pixel stands for, which is what expected values should use. The
 * buttons held are remembered between these calls, so that a move in the middle of a drag reports
 * them.
 */
#pragma once
// The drawing component on screen (offscreen platform) driven with real
// mouse events, with the operations it hands to the rest of the drawing
// recorded.

#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "platform/Bitmap.h"
#include "platform/Round.h"
#include "support/ShownDrawing.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

// Ordering, grouping, welding, dimension lines and the wand are only logged, so no figure changes.
// Locks and moves are logged and then passed to TQuarvel, so tests can check both the call and its
// effect on the figures.
class TestQuarvel : public TQuarvel {
public:
    std::vector<int> Orders;
    int Groups = 0, Welds = 0;
    std::vector<bool> Locks, DimLines;
    std::vector<std::pair<double, double>> Moves, MovesAll, Wands;
    std::vector<std::string> BlockFiles;
    // Makes the figure a block insert gives (none when unset).
    std::function<TFigure*(double x, double y)> MakeBlock;
    std::string ChosenBlock;
    using TQuarvel::RemoveSelectedFigures;

    void OrderSelectedFigures(int how) override { Orders.push_back(how); }
    void GroupSelectedFigures() override { ++Groups; }
    void WeldSelectedFigures() override { ++Welds; }
    void LockSelectedFigures(bool lock) override
    {
        Locks.push_back(lock);
        TQuarvel::LockSelectedFigures(lock);
    }
    void DimensionLinesOfSelection(bool create) override { DimLines.push_back(create); }
    void MoveSelectedFigures(double dx, double dy) override
    {
        Moves.emplace_back(dx, dy);
        TQuarvel::MoveSelectedFigures(dx, dy);
    }
    void MoveAllFigures(double dx, double dy) override
    {
        MovesAll.emplace_back(dx, dy);
        TQuarvel::MoveAllFigures(dx, dy);
    }
    void MagicWand(int, double x, double y) override { Wands.emplace_back(x, y); }
    TFigure* InsertBlockFile(int, const std::string& file, double x, double y) override
    {
        BlockFiles.push_back(file);
        return MakeBlock ? MakeBlock(x, y) : nullptr;
    }
    std::string ChooseBlockFile() override { return ChosenBlock; }
};

class QuarvelTest : public ::testing::Test {
public:
    TestQuarvel& Make(int width = 700, int height = 500)
    {
        doc = std::make_unique<TestQuarvel>();
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this
        // function has to return a reference.
        EXPECT_TRUE(ShowPlainDrawing(*doc, width, height));
        // The menu is read, never shown.
        doc->PopupHook = [this](QMenu& menu, QPoint) {
            ++popups;
            lastMenu = &menu;
        };
        return *doc;
    }

    QWidget* surface() { return doc->Surface(); }

    QPoint Px(double x, double y)
    {
        double z = 0;
        doc->ConvertXY(x, y, z);
        return QPoint(Round(x), Round(y));
    }
    // The world point of the pixel a world point falls on.
    TDoublePoint At(double x, double y)
    {
        // Px has rounded to a pixel, so converting back gives that pixel's point, which may differ
        // slightly from x, y.
        const QPoint p = Px(x, y);
        double wx = p.x(), wy = p.y(), wz = 0;
        doc->DeConvertXY(wx, wy, wz);
        return DoublePoint(wx, wy);
    }

    void Press(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(surface(), b, m, Px(x, y));
        buttons |= b;
    }
    void Release(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(surface(), b, m, Px(x, y));
        buttons &= ~b;
    }
    // A move event to the surface itself (the application drops a move to
    // where it believes the pointer already is).
    void Move(double x, double y, Qt::KeyboardModifiers m = {})
    {
        const QPointF p = Px(x, y);
        // A move names no button of its own; the held ones go in the next argument, without which
        // a drag would look like plain hovering.
        QMouseEvent event(QEvent::MouseMove, p, surface()->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(surface(), &event);
    }
    void Click(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        Press(x, y, b, m);
        Release(x, y, b, m);
    }
    // Press, a few moves on the way, release.
    void Drag(double x1, double y1, double x2, double y2, Qt::KeyboardModifiers m = {})
    {
        Press(x1, y1, Qt::LeftButton, m);
        // Quarter steps, the last one on the release point: from 50 to 60 the moves go to 52.5,
        // 55, 57.5 and 60.
        for (int i = 1; i <= 4; ++i)
            Move(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, m);
        Release(x2, y2, Qt::LeftButton, m);
    }

    TLine* AddLine(double x1, double y1, double x2, double y2)
    {
        auto line =
            TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, clBlack, 0, doc->LayerAt(0), true, &doc->Model());
        TLine* raw = line.get();
        doc->Model().AppendFigure(std::move(line));
        doc->Refresh();
        return raw;
    }

    std::vector<std::string> Captions(QMenu& menu)
    {
        std::vector<std::string> list;
        for (QAction* a : menu.actions())
            list.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return list;
    }
    std::vector<int> Ids(QMenu& menu)
    {
        std::vector<int> list;
        // Only this level is listed. An entry that opens a sub-menu is included, with 0 when it
        // carries no number.
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                list.push_back(a->data().toInt());
        return list;
    }

    Qt::MouseButtons buttons;
    int popups = 0;
    QMenu* lastMenu = nullptr;
    // Declared last and so destroyed first, while the members its PopupHook refers to still exist.
    std::unique_ptr<TestQuarvel> doc;
};

} // namespace orvane::test
