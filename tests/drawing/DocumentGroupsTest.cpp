// Groups in the drawing document: a circle member scaled unevenly becomes an
// ellipse while the undo list is dropped and the circle freed later; the
// popup's "Ungroup" hands the members to the document and the shell is
// freed after the click; groups and blocks count as groups of the selection.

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
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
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

} // namespace
} // namespace orvane::test
