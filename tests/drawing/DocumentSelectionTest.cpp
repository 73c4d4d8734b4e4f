// The drawing document's selection: by point, area, figure, all and
// inverted; handles under the mouse; the notifiers and the status text.

#include "DocumentFixture.h"

#include "figures/BMPObject.h"
#include "figures/ModPoint.h"
#include "figures/Text.h"

#include <map>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using DocumentSelection = DocumentTest;

TEST_F(DocumentSelection, EmptyClickWithAndWithoutAdd)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 40, 10);
    // The name is set because the status text checked below is built from the class name, a ">"
    // and this name.
    line->Name = "Line1";
    EXPECT_TRUE(d.SelectByPoint(0, 25, 10, false));
    EXPECT_TRUE(line->Selected);
    EXPECT_EQ(d.Status, "TLine>Line1");
    EXPECT_EQ(d.CurrentClassText, "TLine");
    EXPECT_EQ(d.Selection(), std::vector<TFigure*>{line});

    // With Add an empty spot changes nothing.
    d.Status = "(none)";
    // The return value tells whether the click selected something, not whether a selection exists:
    // it is false here although the line stays selected.
    EXPECT_FALSE(d.SelectByPoint(0, 25, 60, true));
    EXPECT_TRUE(line->Selected);
    // "(none)" was put there by the test, so even an empty text written by the click would show
    // up.
    EXPECT_EQ(d.Status, "(none)");
    // Without Add it deselects everything and reports an empty status.
    EXPECT_FALSE(d.SelectByPoint(0, 25, 60, false));
    EXPECT_FALSE(line->Selected);
    EXPECT_EQ(d.Status, "");
    EXPECT_FALSE(d.SelectionActive());
    // The handles go with the selection: a deselected line leaves none behind in the document's
    // list.
    EXPECT_EQ(d.ModPointCount(), 0u);
    // A layer out of range selects nothing.
    EXPECT_FALSE(d.SelectByPoint(3, 25, 10, false));
    EXPECT_FALSE(line->Selected);
}

TEST_F(DocumentSelection, ClickTakesTheTopmostAndAddsOrToggles)
{
    auto& d = Make();
    d.NewLayer("One");
    // The first two lines have the same coordinates, so only their place in the drawing decides
    // which one a click takes. The third lies 20 lower, out of reach of a click at y 10.
    TLine* low = AddLine(10, 10, 40, 10, 0);
    TLine* high = AddLine(10, 10, 40, 10, 1);
    TLine* other = AddLine(10, 30, 40, 30, 0);
    std::vector<TFigure*> selected;
    d.OnFigureSelect = [&](QObject*, TFigure* f) { selected.push_back(f); };
    // Layer 0 as the argument searches across the layers, not just the base layer: the figure
    // found here is on layer 1. A higher number limits the search to that layer.
    d.SelectByPoint(0, 20, 10, false);
    EXPECT_TRUE(high->Selected);
    EXPECT_FALSE(low->Selected);
    d.SelectByPoint(0, 20, 30, true);
    EXPECT_TRUE(high->Selected && other->Selected);
    // One event per figure newly selected, in click order. The second click added to the selection
    // and did not report the first figure again.
    EXPECT_EQ(selected, (std::vector<TFigure*>{high, other}));
    // Toggling a selected figure deselects it.
    EXPECT_FALSE(d.SelectByPoint(0, 20, 30, true));
    EXPECT_FALSE(other->Selected);
    // Layer 1 only: the base layer's figure is not found.
    EXPECT_FALSE(d.SelectByPoint(1, 20, 30, false));
    EXPECT_EQ(d.FigureAtPoint(1, 20, 10), high);
    EXPECT_EQ(d.FigureAtPoint(5, 20, 10), nullptr);
    // A hidden layer's figure is never hit.
    d.HideLayer(1);
    // The same spot as the first click; with layer 1 hidden the click goes through to the line
    // beneath.
    d.SelectByPoint(0, 20, 10, false);
    EXPECT_TRUE(low->Selected);
    // A locked figure is not selected; the click counts as empty.
    low->LockSelect = true;
    // The line is still selected from the click before. It is deselected by hand so that a
    // selected state afterwards could only come from the next click.
    low->Deselect();
    d.SelectByPoint(0, 20, 10, false);
    EXPECT_FALSE(low->Selected);
}

TEST_F(DocumentSelection, AreaOnLayerTwoMarksTheFirst)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    TLine* a = AddLine(10, 10, 20, 20, 2);
    // It starts inside the area but runs to x 90, beyond the area's 30. A figure must lie wholly
    // inside to be taken.
    TLine* outside = AddLine(10, 10, 90, 20, 2);
    TLine* b = AddLine(12, 12, 18, 18, 2);
    TLine* otherLayer = AddLine(12, 12, 18, 18, 1);
    // The corners are put in order first, giving 10 to 30 on both axes. The first line starts
    // exactly at (10, 10) and still counts, so the border belongs to the area.
    EXPECT_TRUE(d.SelectWithInArea(2, DoubleRect(30, 30, 10, 10), false)); // reversed rectangle
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
    EXPECT_FALSE(outside->Selected);
    EXPECT_FALSE(otherLayer->Selected);
    // The first figure selected carries the align mark, and just that one.
    EXPECT_TRUE(a->AlignAnchor);
    EXPECT_FALSE(b->AlignAnchor);
    EXPECT_EQ(d.Selection(), (std::vector<TFigure*>{a, b}));
    // Two lines selected, each with a handle at both ends: 2 * 2 = 4.
    EXPECT_EQ(d.ModPointCount(), 4u);
    // Adding more keeps the first mark where it was.
    EXPECT_TRUE(d.SelectWithInArea(1, DoubleRect(0, 0, 50, 50), true));
    EXPECT_TRUE(otherLayer->Selected);
    EXPECT_FALSE(otherLayer->AlignAnchor);
    // DeselectAll(2) keeps the other layers' selection.
    d.DeselectAll(2);
    EXPECT_FALSE(a->Selected || b->Selected);
    EXPECT_FALSE(a->AlignAnchor);
    EXPECT_TRUE(otherLayer->Selected);
    EXPECT_TRUE(d.SelectionActive());
    // An empty area without Add deselects on its layer only.
    EXPECT_FALSE(d.SelectWithInArea(2, DoubleRect(100, 100, 110, 110), false));
    EXPECT_TRUE(otherLayer->Selected);
    // The rectangle would cover lines on layers 1 and 2, but layer 7 does not exist, so nothing is
    // found.
    EXPECT_FALSE(d.SelectWithInArea(7, DoubleRect(0, 0, 50, 50), true));
}

TEST_F(DocumentSelection, SelectAllSkipsInsideObjectsInvertTakesThem)
{
    auto& d = Make();
    TLine* container = AddLine(0, 0, 50, 50);
    TLine* inside = AddLine(10, 10, 20, 20);
    TLine* locked = AddLine(30, 10, 40, 20);
    TLine* plain = AddLine(30, 30, 40, 40);
    // The link has two sides, the container's list and the figure's own flag. Both are set by hand
    // here and both are taken back at the end of the test.
    container->EditInsideObjects().push_back(inside);
    inside->IsInside = true;
    locked->LockSelect = true;
    d.InvertSelection(); // nothing selected: nothing happens
    EXPECT_FALSE(plain->Selected);
    d.SelectAll(0);
    EXPECT_TRUE(container->Selected && plain->Selected);
    EXPECT_FALSE(inside->Selected);
    EXPECT_FALSE(locked->Selected);
    // This leaves the container as the one selected figure, so the inversion must give exactly the
    // other three.
    plain->Deselect();
    d.InvertSelection();
    EXPECT_FALSE(container->Selected);
    EXPECT_TRUE(inside->Selected);
    EXPECT_TRUE(locked->Selected); // as the inversion takes every figure
    EXPECT_TRUE(plain->Selected);
    d.SelectAll(9); // out of range: ignored
    container->EditInsideObjects().clear();
    inside->IsInside = false;
}

TEST_F(DocumentSelection, SelectAndDeselectFigure)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 10);
    // Built without a layer or a drawing and never appended. The document has to ignore a figure
    // that is not in its list.
    TLine stray(nullptr, true, nullptr);
    d.SelectFigure(&stray);
    EXPECT_FALSE(stray.Selected);
    EXPECT_FALSE(d.DeSelectFigure(&stray));
    d.SelectFigure(line);
    EXPECT_TRUE(line->Selected);
    EXPECT_EQ(d.SelectedCount(), 1);
    // Positions in the selection count from 0; one past the last gives null rather than failing.
    EXPECT_EQ(d.GetSelectedHandle(0), line);
    EXPECT_EQ(d.GetSelectedHandle(1), nullptr);
    EXPECT_TRUE(d.DeSelectFigure(line));
    EXPECT_FALSE(line->Selected);
    line->LockSelect = true;
    d.SelectFigure(line);
    EXPECT_FALSE(line->Selected);
}

TEST_F(DocumentSelection, ClickOrderFollowsSelectOrder)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(0, 10, 10, 10);
    TLine* c = AddLine(0, 20, 10, 20);
    d.SelectFigure(c);
    d.SelectFigure(a);
    d.SelectFigure(b);
    // The list starts with an entry on purpose: the call replaces the content. Appending would
    // give a, c, a, b. The expected order also differs from the z-order a, b, c.
    TFigureList list{a};
    d.GetSelectionInClickOrder(list);
    EXPECT_EQ(list, (TFigureList{c, a, b}));
    d.DeselectAll(0);
    d.SelectFigure(b);
    EXPECT_EQ(b->SelectOrder, 1); // DeselectAll starts the counter again
    // A null list must be accepted; the call just has to return.
    d.GetSelectionList(nullptr);
}

TEST_F(DocumentSelection, HandleExactlyThreePixelsAwayIsHitAHiddenOneNever)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 40, 10);
    d.SelectFigure(line);
    ASSERT_EQ(d.ModPointCount(), 2u);
    // The size of one screen pixel in drawing units, so that the offsets below are the same number
    // of pixels at whatever resolution the test runs.
    const double px = 1 / d.DotsPerMil();
    TModPoint* first = d.ModPoints()[0];
    // The reach is measured on each axis separately. An offset of 3 pixels on both axes is about
    // 4.2 pixels away in a straight line and still hits.
    EXPECT_EQ(d.ModPointAt(10 + 3 * px, 10 - 3 * px), first);
    EXPECT_EQ(d.ModPointAt(10 - 3 * px, 10 + 3 * px), first);
    EXPECT_EQ(d.ModPointAt(10 + 3.5 * px, 10), nullptr);
    first->Hidden = true;
    EXPECT_EQ(d.ModPointAt(10, 10), nullptr);
    // Hiding works per handle: the other end of the same line still answers.
    EXPECT_EQ(d.ModPointAt(40, 10), d.ModPoints()[1]);
    // Device positions from the last drawing of the handles.
    const TPoint p = Device(40, 10);
    // Device positions are whole pixels, so 3 is the last offset that hits and 4 the first that
    // misses.
    EXPECT_EQ(d.ModPointAtDevice(p.X + 3, p.Y - 3), d.ModPoints()[1]);
    EXPECT_EQ(d.ModPointAtDevice(p.X + 4, p.Y), nullptr);
}

TEST_F(DocumentSelection, RemovedHandlesLeaveTheViewsLink)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 40, 10);
    d.SelectFigure(line);
    // Stands for a handle held down by the mouse. Reselect replaces the handles, and a link kept
    // to the old one would point at an object that is gone.
    d.PressedHandle = d.ModPoints()[1];
    d.Reselect(); // handles are rebuilt
    EXPECT_EQ(d.PressedHandle, nullptr);
    // Many selections and deselections keep the list compact.
    for (int i = 0; i < 200; ++i) {
        // Each round drops two handles and makes two new ones, 400 in all. If removed entries kept
        // their slots, the list would grow far beyond 2, which is why its size is checked beside
        // the count.
        line->Deselect();
        line->Select();
    }
    EXPECT_EQ(d.ModPointCount(), 2u);
    EXPECT_EQ(d.ModPoints().size(), 2u);
}

TEST_F(DocumentSelection, NotifiersDescribeTheSelection)
{
    auto& d = Make();
    TLine* wide = AddLine(10, 10, 40, 10, 0, clRed, 4);
    // The engine is looked up at every call, so each check reads the state after the latest
    // selection change.
    auto value = [&](int32_t id) { return d.PropertyEngine(id)->IntValue(); };
    auto enabled = [&](int32_t id) { return d.PropertyEngine(id)->Enabled(); };
    d.SelectFigure(wide);
    EXPECT_EQ(value(97), 3); // width - 1
    EXPECT_EQ(value(92), int32_t(clRed));
    EXPECT_TRUE(enabled(176));
    EXPECT_FALSE(enabled(177));
    EXPECT_TRUE(enabled(179));
    EXPECT_FALSE(enabled(175));
    EXPECT_FALSE(enabled(50));
    EXPECT_EQ(value(52), 0); // line bound: no end glued
    // Two widths: the default pen width.
    TLine* thin = AddLine(10, 30, 40, 30, 0, clRed, 2);
    // SelectFigure adds to the selection and does not clear it first, so both lines are selected
    // now.
    d.SelectFigure(thin);
    EXPECT_EQ(value(97), d.DefaultPenWidth() - 1);
    // Each property is settled by itself: the widths 4 and 2 differ and fall back to the default,
    // while the shared red is still shown.
    EXPECT_EQ(value(92), int32_t(clRed));
    d.DeselectAll(0);
    EXPECT_FALSE(enabled(179));
    EXPECT_FALSE(enabled(52));
    EXPECT_FALSE(enabled(176));
}

TEST_F(DocumentSelection, TextNotifiers)
{
    auto& d = Make();
    auto one = TText::Create("Abc", DoublePoint(10, 50), {5, 0, "DejaVu Sans", 162, clBlue},
                             {d.LayerAt(0), true, &d.Model()});
    one->Font.Style = fsBold | fsUnderline;
    // AppendFigure takes over the ownership, so the plain pointer has to be fetched before the
    // move.
    TText* first = one.get();
    d.Model().AppendFigure(std::move(one));
    auto two = TText::Create("Def", DoublePoint(10, 80), {0, 0, "Liberation Sans", 204, clGreen},
                             {d.LayerAt(0), true, &d.Model()});
    TText* second = two.get();
    d.Model().AppendFigure(std::move(two));
    auto value = [&](int32_t id) { return d.PropertyEngine(id)->IntValue(); };

    d.SelectFigure(first);
    EXPECT_EQ(d.PropertyEngine(98)->Text(), "DejaVu Sans");
    EXPECT_EQ(value(91), int32_t(clBlue));
    EXPECT_EQ(value(125), 12); // charset 162 is index 12
    // Of the three style notifiers, 28 and 30 follow the two style bits set above, and 29 stays 0.
    EXPECT_EQ(value(28), 1);
    EXPECT_EQ(value(29), 0);
    EXPECT_EQ(value(30), 1);
    EXPECT_DOUBLE_EQ(d.PropertyEngine(126)->FloatValue(), 5.0);

    d.DeselectAll(0);
    d.SelectFigure(second);
    second->Height = 0;
    // The height was written straight into the figure, so the selection is gone over again before
    // the notifier is read.
    d.ReDrawSelection();
    EXPECT_DOUBLE_EQ(d.PropertyEngine(126)->FloatValue(), 80.0); // height not above 0
    EXPECT_EQ(value(125), 15);

    // Two texts: the drawing's Font.
    d.SelectFigure(first);
    EXPECT_EQ(d.PropertyEngine(98)->Text(), d.Font().Name);
    EXPECT_EQ(value(91), int32_t(d.Font().Color));
    // 28 read 1 while the first text was selected alone; its style no longer decides once the
    // second is selected with it.
    EXPECT_EQ(value(28), 0);
}

TEST_F(DocumentSelection, BitmapNotifiers)
{
    auto& d = Make();
    TBitmap picture(8, 8);
    auto bitmap = TBMPObject::CreateFromBitmap(picture, 10, 50, d.LayerAt(0), true, &d.Model());
    bitmap->SetTransparent(true);
    TBMPObject* raw = bitmap.get();
    d.Model().AppendFigure(std::move(bitmap));
    // What a listener hears last: the value and the enabled flag.
    struct Heard {
        // -1 is none of the values expected below, so a listener that was never called fails the
        // value checks.
        int32_t value = -1;
        bool enabled = false;
    };
    std::map<int32_t, Heard> heard;
    for (int32_t id : {50, 51, 175})
        d.AddPropertyListener(id, nullptr, [&](void*, int32_t id, int32_t v, const std::string&, double, bool on) {
            heard[id] = {v, on};
        });
    d.SelectFigure(raw);
    EXPECT_TRUE(heard[175].enabled);
    EXPECT_TRUE(heard[50].enabled);
    EXPECT_EQ(heard[50].value, 1);
    EXPECT_TRUE(heard[51].enabled);
    EXPECT_EQ(heard[51].value, 0);
    EXPECT_EQ(d.ClassCounts[TQVDrawing::ccBitmap], 1);
    d.DeSelectFigure(raw);
    // These flags were true a moment ago, so false proves that the listeners were called again on
    // deselecting.
    EXPECT_FALSE(heard[175].enabled);
    EXPECT_FALSE(heard[50].enabled);
    EXPECT_FALSE(heard[51].enabled);
}

TEST_F(DocumentSelection, SelectionChangeEventRunsWithoutRepaints)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 40, 10);
    int calls = 0;
    // Starts as true so that the false checked below can only have been stored by the handler.
    // Repainting is off while the handler runs and back on when SelectFigure returns.
    bool autoRefreshSeen = true;
    d.OnSelectionChange = [&](QObject*) {
        ++calls;
        autoRefreshSeen = d.AutoRefresh();
    };
    d.SelectFigure(line);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(autoRefreshSeen);
    EXPECT_TRUE(d.AutoRefresh());
    d.LockSelChange = true;
    // A click on an empty spot without Add would deselect the line; with LockSelChange set, no
    // event is raised for it.
    d.SelectByPoint(0, 0, 90, false);
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentSelection, DefaultStyleSettersAndTheSelection)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 40, 10);
    // With nothing selected the setter changes the drawing's default, and notifier 97 shows the
    // width less one: 3 gives 2.
    d.SetDefaultPenWidth(3);
    EXPECT_EQ(d.DefaultPenWidth(), 3);
    EXPECT_EQ(d.PropertyEngine(97)->IntValue(), 2);
    d.SelectFigure(line);
    // With a selection the same setter restyles the selected figures instead and leaves the
    // default at 3.
    d.SetDefaultPenWidth(5);
    EXPECT_EQ(d.DefaultPenWidth(), 3);
    EXPECT_EQ(line->PenWidth, 5);
    // One step in all: the change of the line was recorded, the earlier change of the default was
    // not.
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_EQ(d.Model().UndoStep(0)->Kind, ukModify);
    d.UnDo();
    EXPECT_EQ(line->PenWidth, 1);
}

} // namespace
} // namespace orvane::test
