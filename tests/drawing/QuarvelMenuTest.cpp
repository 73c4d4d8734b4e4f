// The component's context menu: what it holds for the selection, the
// figure's own items and item list, the owner's items, the pop-up styles,
// and where each identifier goes.

#include "QuarvelFixture.h"

#include "figures/ModPoint.h"

#include <QAction>

namespace orvane::test {
namespace {

using QuarvelMenu = QuarvelTest;

// A line with two items of its own, one in a sub-menu.
class MenuLine : public TLine {
public:
    using TLine::TLine;
    // Each item takes the next free number, and the reference hands the first unused one back to
    // the caller. Starting from 20, Own gets 20, Deep gets 21 and id ends at 22. The last field is
    // the depth, which puts Deep in a sub-menu under Own.
    void AddPopupItems(TPopupItems& menu, int& id) override
    {
        menu.push_back({"Own", id++, false, 0});
        menu.push_back({"Deep", id++, true, 1});
    }
    void PopupItemClick(int id) override { Clicked.push_back(id); }
    std::vector<int> Clicked;
};

// Searches depth first and returns the first match, or null. Separators and entries that open a
// sub-menu are passed over, since their data is no command number and could match by chance.
QAction* actionWithId(QMenu& menu, int id)
{
    for (QAction* a : menu.actions()) {
        if (a->menu())
            if (QAction* inner = actionWithId(*a->menu(), id))
                return inner;
        if (!a->isSeparator() && !a->menu() && a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

TEST_F(QuarvelMenu, ContentsFollowTheSelection)
{
    Make();
    doc->CustomPopItems = "Info,Export";
    doc->DoPopUp(10, 10);
    ASSERT_EQ(popups, 1);
    ASSERT_EQ(lastMenu, doc->PopupMenu());
    EXPECT_EQ(Captions(*lastMenu), (std::vector<std::string>{"Zoom", "Create Dimension Lines",
                                                              "Clear Dimension Lines", "-", "Info", "Export"}));
    QMenu* zoom = lastMenu->actions().front()->menu();
    ASSERT_TRUE(zoom);
    EXPECT_EQ(Ids(*zoom), (std::vector<int>{12, 13, 14, 15, 16, 17}));
    // The owner's items are numbered from 500, so Export is 501 and reaches the event below as
    // index 501 - 500 = 1.
    EXPECT_EQ(Ids(*lastMenu).back(), 501);
    int clicked = -1;
    doc->OnPopMenuClicked = [&](QObject*, int index) { clicked = index; };
    actionWithId(*lastMenu, 501)->trigger();
    EXPECT_EQ(clicked, 1);

    // Two lines: order, group, rotation, locks and weld.
    doc->CustomPopItems.clear();
    AddLine(10, 10, 20, 10);
    AddLine(10, 20, 20, 20);
    doc->SelectAll(0);
    doc->Refresh();
    doc->DoPopUp(10, 10);
    EXPECT_EQ(Captions(*lastMenu),
              (std::vector<std::string>{"Zoom", "Order", "Group Selection", "Rotate Selection", "Lock Selection",
                                        "UnLock Selection", "Weld Into Polyline", "Create Dimension Lines",
                                        "Clear Dimension Lines"}));
    EXPECT_EQ(Ids(*lastMenu->actions()[1]->menu()), (std::vector<int>{3, 4, 5, 6}));

    // Without the drawing's items only the owner's stay.
    doc->DrawingPop = false;
    doc->CustomPopItems = "Info";
    doc->DoPopUp(10, 10);
    // The separator before the owner's items stays even when nothing stands above it.
    EXPECT_EQ(Captions(*lastMenu), (std::vector<std::string>{"-", "Info"}));
}

TEST_F(QuarvelMenu, FigureItemsAndList)
{
    Make();
    auto owned = TFigure::New<MenuLine>(doc->LayerAt(0), true, &doc->Model());
    owned->SetPointAt(1, DoublePoint(10, 10));
    owned->SetPointAt(2, DoublePoint(30, 10));
    MenuLine* line = owned.get();
    doc->Model().AppendFigure(std::move(owned));
    doc->SelectFigure(line);
    doc->Refresh();

    // Popup mode 2: its own items, then its list.
    line->SetPopItems("A, B");
    doc->DoPopUp(10, 10);
    std::vector<std::string> captions = Captions(*lastMenu);
    // Only the last four entries are compared, as the drawing's own items come before them. Deep
    // is absent because Captions does not go into sub-menus.
    const std::vector<std::string> tail(captions.end() - 4, captions.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"-", "Own", "A", "B"}));
    // The limit is one past the figure's last own item: 20 and 21 are in use, so 22.
    EXPECT_EQ(doc->FigurePopupLimit(), 22);
    QAction* deep = actionWithId(*lastMenu, 21);
    ASSERT_TRUE(deep) << "in the sub-menu of Own";
    EXPECT_TRUE(deep->isChecked());
    const int steps = doc->Model().UndoStepCount();
    deep->trigger();
    EXPECT_EQ(line->Clicked, (std::vector<int>{21}));
    EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1) << "a modify step first";

    // Mode 3: only the list, trimmed.
    line->PopStyle = 3;
    TFigure* got = nullptr;
    int index = -1;
    doc->OnFigurePopMenuClicked = [&](QObject*, TFigure* figure, int i) {
        got = figure;
        index = i;
    };
    doc->DoPopUp(10, 10);
    captions = Captions(*lastMenu);
    EXPECT_EQ(std::vector<std::string>(captions.end() - 2, captions.end()), (std::vector<std::string>{"A", "B"}));
    // List items are numbered from 110, so B is 111 and arrives as index 1.
    actionWithId(*lastMenu, 111)->trigger();
    EXPECT_EQ(got, line);
    EXPECT_EQ(index, 1);

    // Thirteen list items are shown; only the first eleven (110-120) reach
    // the figure's event, the rest go where the owner's items go.
    line->SetPopItems("1,2,3,4,5,6,7,8,9,10,11,12,13");
    doc->DoPopUp(10, 10);
    ASSERT_TRUE(actionWithId(*lastMenu, 122));
    int owner = -1;
    doc->OnPopMenuClicked = [&](QObject*, int i) { owner = i; };
    // Each row holds an identifier and the index each event should receive, -1 meaning it is not
    // called. Identifier 120, for instance, is the last to reach the figure, as 120 - 110 = 10.
    const struct {
        int id, figureIndex, ownerIndex;
    } clicks[] = {{110, 0, -1}, {120, 10, -1}, {121, -1, 121 - 500}, {122, -1, 122 - 500}, {501, -1, 1}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.id);
        // Both are reset for each click, so an index left by the previous row cannot pass for a
        // new one.
        index = owner = -1;
        // 501 is not in this menu, because no owner's items are set here, so it goes straight to
        // PopupItemClick.
        if (QAction* action = actionWithId(*lastMenu, c.id))
            action->trigger();
        else
            doc->PopupItemClick(c.id);
        EXPECT_EQ(index, c.figureIndex);
        EXPECT_EQ(owner, c.ownerIndex);
    }
    EXPECT_TRUE(line->Clicked == (std::vector<int>{21})) << "nor do they reach the figure's own items";
}

TEST_F(QuarvelMenu, PopStyles)
{
    Make();
    doc->CustomPopItems = "Info,Export,";
    doc->PopStyle = psNone;
    doc->DoPopUp(10, 10);
    // The second call shows that the menu is rebuilt each time; adding to the old one would list
    // the items twice.
    doc->DoPopUp(10, 10);
    EXPECT_EQ(Captions(*lastMenu), (std::vector<std::string>{"-", "Info", "Export"})) << "once, trailing piece none";
    EXPECT_EQ(doc->FigurePopupLimit(), 0);
    doc->PopStyle = psCancel;
    doc->DoPopUp(10, 10);
    // Still the two pop-ups from before: with psCancel the hook is not reached at all.
    EXPECT_EQ(popups, 2);
}

TEST_F(QuarvelMenu, IdentifiersRunTheirOperations)
{
    Make();
    TLine* a = AddLine(10, 10, 20, 10);
    TLine* b = AddLine(10, 20, 20, 20);
    doc->SelectAll(0);
    doc->Refresh();
    // Items 3 to 6 hand over the order codes 1, 0, 3 and 2, so code and identifier do not rise
    // together. Item 1 leaves no trace in the records checked below.
    for (int id : {3, 4, 5, 6, 7, 11, 18, 19, 1})
        doc->PopupItemClick(id);
    EXPECT_EQ(doc->Orders, (std::vector<int>{1, 0, 3, 2}));
    EXPECT_EQ(doc->Groups, 1);
    EXPECT_EQ(doc->Welds, 1);
    EXPECT_EQ(doc->DimLines, (std::vector<bool>{true, false}));
    // Locking runs the real operation as well as the log, so the figures' own flags can be
    // checked.
    doc->PopupItemClick(9);
    EXPECT_TRUE(a->LockMove && a->LockModify && b->LockMove);
    doc->PopupItemClick(10);
    EXPECT_FALSE(a->LockMove || b->LockModify);

    doc->PopupItemClick(8);
    bool rotation = false;
    for (TModPoint* h : b->Handles)
        rotation = rotation || h->Kind == hkRotateCorner;
    EXPECT_TRUE(rotation) << "the topmost selected one";

    doc->PopupItemClick(16);
    EXPECT_EQ(doc->ZoomScale(), 50);
    doc->PopupItemClick(17);
    EXPECT_EQ(doc->ZoomScale(), 200);
    // Items 16 and 17 set fixed scales, 50 and 200. Item 12 works from the current scale, so only
    // growth over 200 is checked.
    const int zoom = doc->ZoomScale();
    doc->PopupItemClick(12);
    EXPECT_GT(doc->ZoomScale(), zoom);
}

} // namespace
} // namespace orvane::test
