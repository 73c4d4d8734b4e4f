// Groups in the drawing document: a circle member scaled unevenly becomes an
// ellipse, the undo list stays, and the circle no step names is freed later; the
// popup's "Ungroup" hands the members to the document and the shell is
// freed after the click; groups and blocks count as groups of the selection;
// a group undone or ungrouped takes back only the members still there.

#include "DocumentFixture.h"

#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Rectangle.h"

namespace orvane::test {
namespace {

using DocumentGroups = DocumentTest;

// A circle that tells when it is freed.
class TrackedCircle : public TCircle {
public:
    using TCircle::TCircle;
    ~TrackedCircle() override { ++*Freed; }
    std::shared_ptr<int> Freed = std::make_shared<int>(0);
};

TEST_F(DocumentGroups, UnevenScalingReplacesACircleMemberAndFreesItLater)
{
    auto& d = Make();
    AddLine(0, 0, 10, 0);
    d.RecordInsertUndo(d.FigureAt(0), 0);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    auto group = TFigureGrp::Create(d.LayerAt(0), &d.Model());
    auto circle = TFigure::New<TrackedCircle>(d.LayerAt(0), true, &d.Model());
    circle->SetPointAt(1, DoublePoint(50, 50));
    circle->Radius = 5;
    auto freed = circle->Freed;
    group->AddFigure(std::move(circle));
    group->AddFigure(TRectangle::Create(DoublePoint(60, 60), DoublePoint(70, 70), {1, 0, 0}, {1, 0},
                                        {d.LayerAt(0), true, &d.Model()}));
    TFigureGrp* g = group.get();
    d.Model().AppendFigure(std::move(group));

    g->Scale(DoublePoint(50, 50), 2, 1);
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
    ASSERT_NE(dynamic_cast<TEllipse*>(g->Members[0].get()), nullptr);
    EXPECT_EQ(g->Members[0]->TopLevel(), g);
    EXPECT_EQ(*freed, 0); // not under the caller's feet
    QApplication::processEvents();
    EXPECT_EQ(*freed, 1);
}

TEST_F(DocumentGroups, UngroupFromThePopupHandsTheMembersToTheDocument)
{
    auto& d = Make();
    AddLine(0, 0, 10, 0);
    auto group = TFigureGrp::Create(d.LayerAt(0), &d.Model());
    group->AddFigure(TRectangle::Create(DoublePoint(20, 20), DoublePoint(30, 30), {1, 0, 0}, {1, 0},
                                        {d.LayerAt(0), true, &d.Model()}));
    group->AddFigure(TRectangle::Create(DoublePoint(40, 40), DoublePoint(50, 50), {1, 0, 0}, {1, 0},
                                        {d.LayerAt(0), true, &d.Model()}));
    TFigureGrp* g = group.get();
    TFigure* a = g->Members[0].get();
    TFigure* b = g->Members[1].get();
    EXPECT_EQ(a->TopLevel(), g);
    d.Model().AppendFigure(std::move(group));
    d.SelectFigure(g);
    EXPECT_TRUE(TQVDrawing::IsGroupFigure(g));
    EXPECT_TRUE(TQVDrawing::IsGroupFigure(TBlock::Create(nullptr, nullptr).get()));

    TPopupItems menu;
    int id = 1;
    g->AddPopupItems(menu, id);
    g->PopupItemClick(2);
    QApplication::processEvents();
    ASSERT_EQ(d.FigureCount(), 3);
    EXPECT_EQ(d.FigureAt(1), a);
    EXPECT_EQ(d.FigureAt(2), b);
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_EQ(a->TopLevel(), a);
    EXPECT_EQ(d.Model().IndexOfFigure(g), -1);
}

// A group that a step keeps ungrouped (the grouping undone, or the
// ungrouping done) hands its members back on redo or undo only while they
// are in the drawing. Members that left meanwhile without a step (their
// layer deleted, or removed with undo recording off) are not taken back; a
// group with none left never comes back, empty or with figures drawn since
// in the places they left.
TEST_F(DocumentGroups, AGroupTakesBackOnlyTheMembersStillThere)
{
    enum TRemoval { rmDeleteLayer, rmDeleteAllUserLayers, rmRemoveUnrecorded };
    struct TCase {
        const char* Name;
        bool Ungroup;             // else the grouping is undone
        TRemoval Removal;         // of the members on the layer "walls"
        std::vector<int> Layers;  // of the members
        bool LinesBetween;        // two lines drawn, unrecorded, before the last key
        size_t MembersBack;       // of the group put back (0: none comes back)
    };
    const std::vector<TCase> cases = {
        {"group, undo, delete layer, redo", false, rmDeleteLayer, {1, 1}, false, 0},
        {"… with lines drawn", false, rmDeleteLayer, {1, 1}, true, 0},
        {"group, undo, delete all user layers, redo", false, rmDeleteAllUserLayers, {1, 2, 1}, true, 0},
        {"group, undo, remove unrecorded, redo", false, rmRemoveUnrecorded, {1, 1}, true, 0},
        {"one member of two left", false, rmDeleteLayer, {0, 1}, true, 1},
        {"group, ungroup, delete layer, undo", true, rmDeleteLayer, {1, 1}, false, 0},
        {"… with lines drawn", true, rmDeleteLayer, {1, 1}, true, 0},
        {"group, ungroup, remove unrecorded, undo", true, rmRemoveUnrecorded, {1, 1}, true, 0},
        {"ungrouped, one member of three left", true, rmDeleteAllUserLayers, {1, 0, 2}, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Ungroup ? " (ungroup)" : " (group)"));
        auto& d = Make();
        d.NewLayer("walls");
        d.NewLayer("doors");
        TFigureList members;
        for (size_t i = 0; i < c.Layers.size(); ++i) {
            members.push_back(AddLine(10, 10 + 10 * double(i), 60, 10 + 10 * double(i), c.Layers[i]));
            members.back()->Name = "member" + std::to_string(i);
            d.SelectFigure(members.back());
        }
        TFigure* group = d.GroupSelection();
        ASSERT_NE(group, nullptr);
        if (c.Ungroup) {
            d.SelectFigure(group);
            d.UngroupSelection();
        } else {
            d.UnDo();
        }
        ASSERT_EQ(d.FigureCount(), int(c.Layers.size()));
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");

        switch (c.Removal) {
        case rmDeleteLayer: d.DeleteLayerWithNbr(1); break;
        case rmDeleteAllUserLayers: d.DeleteAllUserLayers(); break;
        case rmRemoveUnrecorded:
            d.DeselectAll(0);
            for (TFigure* member : members)
                if (member->Layer == d.LayerAt(1))
                    d.SelectFigure(member);
            d.Model().SetRecordUndo(false);
            d.RemoveSelection();
            d.Model().SetRecordUndo(true);
            break;
        }
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        std::vector<std::string> left;
        for (TFigure* figure : Figures())
            left.push_back(figure->Name);
        ASSERT_EQ(left.size(), c.MembersBack);
        if (c.LinesBetween)
            for (const char* name : {"new1", "new2"})
                AddLine(100, 100, 150, 120)->Name = name;
        d.DeselectAll(0);

        if (c.Ungroup)
            d.UnDo();
        else
            d.ReDo();
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        // What the list holds now, members of a group as "group[...]".
        std::vector<std::string> now, expected;
        for (TFigure* figure : Figures()) {
            auto* listed = dynamic_cast<TFigureGrp*>(figure);
            if (!listed) {
                now.push_back(figure->Name);
                continue;
            }
            std::string text = "group[";
            for (auto& member : listed->Members)
                text += member->Name + ";";
            now.push_back(text + "]");
        }
        if (c.LinesBetween)
            expected = {"new1", "new2"};
        if (c.MembersBack > 0) {
            std::string text = "group[";
            for (const std::string& name : left)
                text += name + ";";
            // Undoing the ungrouping puts the group back at its place, the
            // bottom; redoing the grouping puts it on top.
            expected.insert(c.Ungroup ? expected.begin() : expected.end(), text + "]");
        }
        EXPECT_EQ(now, expected);
        // The step that could not be carried out went, or did its part.
        d.UnDo();
        d.ReDo();
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
    }
}

} // namespace
} // namespace orvane::test
