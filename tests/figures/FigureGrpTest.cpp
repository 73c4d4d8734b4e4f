// Groups and blocks: the cached frame, handles and the scaling drag, the
// combined outline, transforms (circles that turn into ellipses), the popup
// with Ungroup, the record with nested members (reloading in place, damaged
// and unknown members, nesting to the limit), block records, counting
// blocks, texts to curves and groups as line pattern motifs.

#include "RecordingDrawing.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "geometry/TaggedStream.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace orvane::test {
namespace {

// A figure class that no registry lists.
class TUnlisted : public TFigure {
    ORVANE_FIGURE_CLASS(TUnlisted)
public:
    using TFigure::TFigure;
};
// A record of this class can be written but not read back, because reading looks the class up by
// its registered name. The test of unknown members relies on that, so the class must stay
// unregistered.
ORVANE_DEFINE_FIGURE_CLASS(TUnlisted)

class Groups : public ::testing::Test {
protected:
    // Reading a record creates figures from the class names it holds, so the classes have to be
    // registered before a test calls ReadBack. Doing it here covers every test of the fixture,
    // whatever order they run in.
    void SetUp() override { RegisterBaseFigureClasses(); }

    // GoogleTest builds a new fixture object for each test, so the log, the figure list and the
    // discarded figures all start afresh. Tests can therefore compare absolute counts such as
    // d.figures.size().
    RecordingDrawing d;

    TLayer* L() { return d.LayerAt(0); }

    // The defaults give a black pen and brush style 1. Tests that look at filled pixels pass style
    // 0 and a colour of their own.
    std::unique_ptr<TRectangle> Rect(double x1, double y1, double x2, double y2, TColor pen = 0,
                                     int brushStyle = 1, TColor brush = 0xFFFFFF)
    {
        return TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, pen}, {brushStyle, brush},
                                  {L(), true, &d});
    }
    std::unique_ptr<TCircle> Circle(double x, double y, double r)
    {
        return TCircle::Create(2, x, y, r, 0, 0x112233, 1, 0xFFFFFF, L(), true, &d);
    }
    // The caller owns the group, and the drawing doesn't list it until it is passed to d.Add.
    // Tests of selecting, popup clicks or ungrouping add it first; those that only measure, copy
    // or write it keep the pointer.
    std::unique_ptr<TFigureGrp> Group() { return TFigureGrp::Create(L(), &d); }

    static TDoubleRect Extent(const TFigure& f)
    {
        TDoubleRect r;
        f.GetExtentRect(r);
        return r;
    }
};

// Top is the smaller Y and Bottom the larger one, in drawing coordinates. The comparison allows
// only a few units in the last place, so expected values have to be exact or computed the same
// way.
void ExpectRect(const TDoubleRect& r, double l, double t, double right, double b)
{
    EXPECT_DOUBLE_EQ(r.Left, l);
    EXPECT_DOUBLE_EQ(r.Top, t);
    EXPECT_DOUBLE_EQ(r.Right, right);
    EXPECT_DOUBLE_EQ(r.Bottom, b);
}

// Without a drawing the figure is read with neither layer nor services, which is enough for tests
// that look only at the members. Pass the drawing where the layer or later drawing services
// matter.
std::unique_ptr<TFigure> ReadBack(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    TMemoryStream s{std::span<const uint8_t>(bytes)};
    return ReadFigure(s, drawing ? drawing->LayerAt(0) : nullptr, drawing, true);
}

// The class-section properties of a record (after "BaseEnd").
std::vector<TTaggedProperty> ClassSection(const std::vector<uint8_t>& bytes)
{
    TMemoryStream s{std::span<const uint8_t>(bytes)};
    // Two strings, the first of them the class name, stand before the tagged properties. Both must
    // be consumed here, or the property reader would take text for tags.
    ReadStreamString(s);
    ReadStreamString(s);
    // The base properties are read and dropped up to the marker. This leaves the stream at the
    // first property that the class itself wrote.
    ReadTaggedPropertiesToMarker(s, FigureBaseEnd, [](const TTaggedProperty&) {});
    std::vector<TTaggedProperty> out;
    ReadTaggedProperties(s, [&](const TTaggedProperty& p) { out.push_back(p); });
    return out;
}

// ---- frame -------------------------------------------------------------------------------------

TEST_F(Groups, SmallGroupsMeasureTheirMembersLargeOnesAnswerFromTheFrame)
{
    // The two counts lie on either side of the limit of four members. Up to four, the extent is
    // measured from the members on each call; above that, the cached frame answers.
    for (int count : {3, 6}) {
        SCOPED_TRACE(count);
        auto g = Group();
        // The rectangles are 5 wide and start 10 apart. Three of them cover 0 to 5, 10 to 15 and
        // 20 to 25, so the right side is 3 * 10 - 5 = 25.
        for (int i = 0; i < count; ++i)
            g->AddFigure(Rect(i * 10, 0, i * 10 + 5, 5));
        // Adding a member only marks the frame as out of date. The first question for the extent
        // derives it, which is why the flag is true after the next line.
        EXPECT_FALSE(g->FrameValid);
        ExpectRect(Extent(*g), 0, 0, count * 10 - 5, 5);
        EXPECT_TRUE(g->FrameValid);
        EXPECT_EQ(g->GetPointAt(3), DoublePoint(count * 10 - 5, 5));
        // A member moved on its own, behind the group's back.
        g->Members[0]->Move(-10, 0);
        // With three members the extent follows the moved one to -10. With six, the frame derived
        // earlier still answers and the left side stays at 0, so code that moves a member directly
        // can't count on the group noticing.
        if (count <= 4)
            ExpectRect(Extent(*g), -10, 0, count * 10 - 5, 5);
        else
            ExpectRect(Extent(*g), 0, 0, count * 10 - 5, 5);
        // Adding and transforming re-derive the frame.
        g->AddFigure(Rect(0, 20, 1, 21));
        ExpectRect(Extent(*g), -10, 0, count * 10 - 5, 21);
        // This second move takes the first member to -20..-15, again without telling the group.
        // Mirroring about the Y axis then puts it at 15..20, so a right side of 20 proves that the
        // frame came from the members; mirroring the old frame would give 10.
        g->Members[0]->Move(-10, 0);
        g->Mirror(DoublePoint(0, 0), DoublePoint(0, 1));
        ExpectRect(Extent(*g), 5 - count * 10, 0, 20, 21);
    }
    auto empty = Group();
    // An empty group reports a zero rectangle at the origin, yet the origin must not count as a
    // hit.
    ExpectRect(Extent(*empty), 0, 0, 0, 0);
    EXPECT_FALSE(empty->HitTest(0, 0));
}

TEST_F(Groups, MovingKeepsTheFrameInStepWithTheMembers)
{
    auto g = Group();
    for (int i = 0; i < 6; ++i)
        g->AddFigure(Rect(i, 0, i + 1, 1));
    // The frame is derived before the move on purpose. With six members the cache answers, so a
    // Move that left it alone would still report 0, 0, 6, 1 below.
    Extent(*g);
    g->Move(10, 20);
    ExpectRect(Extent(*g), 10, 20, 16, 21);
    EXPECT_EQ(g->Members[5]->GetPointAt(3), DoublePoint(16, 21));
}

// ---- handles and the scaling drag --------------------------------------------------------------

TEST_F(Groups, EightRedHandlesAroundTheFrame)
{
    // d.Add takes ownership and returns the plain pointer, which stays usable while the drawing
    // holds the group.
    auto* g = d.Add(Group());
    g->AddFigure(Rect(0, 0, 10, 20));
    g->Select();
    ASSERT_EQ(g->Handles.size(), 8u);
    // The handles start at the corner with the smallest X and Y, run along that side towards
    // larger X and go on round the frame. Odd handle numbers are therefore corners and even ones
    // the middles of sides.
    const TDoublePoint expected[8] = {DoublePoint(0, 0),  DoublePoint(5, 0),   DoublePoint(10, 0),
                                      DoublePoint(10, 10), DoublePoint(10, 20), DoublePoint(5, 20),
                                      DoublePoint(0, 20),  DoublePoint(0, 10)};
    for (int i = 0; i < 8; ++i) {
        const TModPoint* h = g->Handles[size_t(i)];
        // Handle numbers count from 1 while the vector counts from 0, so handle 5 is Handles[4].
        // The drag tests convert between the two in the same way.
        EXPECT_EQ(h->Index, i + 1);
        EXPECT_EQ(h->Kind, hkGroup);
        EXPECT_EQ(h->Color, TColor(255));
        EXPECT_EQ(h->Point, expected[i]) << i;
    }
}

TEST_F(Groups, DraggingAHandleScalesAwayFromTheOppositeSide)
{
    struct Case {
        int handle;
        // The order here is right, left, top, bottom, unlike the left, top, right, bottom of
        // result. Mixing them up when adding a case gives a mirrored copy.
        double copyRight, copyLeft, copyTop, copyBottom; // the copy's sides after the drag
        TDoubleRect result;
    } cases[] = {
        {4, 15, 0, 0, 10, {0, 0, 15, 10}},   // right side out by 5: (1.5, 1) about (0, 5)
        {8, 10, -10, 0, 10, {-10, 0, 10, 10}}, // left side out by 10
        {2, 10, 0, -5, 10, {0, -5, 10, 10}},   // the MinY side down by 5
        {6, 10, 0, 0, 12, {0, 0, 10, 12}},     // the MaxY side up by 2
        {5, 20, 0, 0, 20, {0, 0, 20, 20}},     // a corner scales both ways
    };
    // Each factor is the copy's new size over the old one, applied about the opposite side. For
    // handle 8 the copy is 20 wide instead of 10, so the factor is 2 about X = 10: the left side
    // goes from 0 to 10 - 2 * 10 = -10 and the right side stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        auto* g = d.Add(Group());
        g->AddFigure(Rect(0, 0, 10, 10));
        g->Select();
        TModPoint* handle = g->Handles[size_t(c.handle - 1)];
        // During a drag a green rectangle stands in for the group, and the members keep their
        // places until ApplyHandleDrag is called.
        auto copy = g->CreateDragCopy();
        ASSERT_NE(dynamic_cast<TRectangle*>(copy.get()), nullptr);
        EXPECT_EQ(copy->PenColor, TColor(65280));
        // The copy's points 1 to 4 go round from the smallest X and Y: left top, right top, right
        // bottom, left bottom. All four are set so that the copy stays a proper rectangle.
        copy->SetPointAt(1, DoublePoint(c.copyLeft, c.copyTop));
        copy->SetPointAt(2, DoublePoint(c.copyRight, c.copyTop));
        copy->SetPointAt(3, DoublePoint(c.copyRight, c.copyBottom));
        copy->SetPointAt(4, DoublePoint(c.copyLeft, c.copyBottom));
        // The trailing numbers are zero in every case, so the expected sizes can come only from
        // the corners of the copy.
        g->ApplyHandleDrag(&d, handle, copy.get(), 0, 0, 0);
        const TDoubleRect r = Extent(*g->Members[0]);
        ExpectRect(r, c.result.Left, c.result.Top, c.result.Right, c.result.Bottom);
        // The groups of earlier cases stay in the drawing, so each one is deselected before the
        // next is added and selected.
        g->Deselect();
    }
}

TEST_F(Groups, AGroupWithoutWidthKeepsItsSizeInThatDirection)
{
    auto* g = d.Add(Group());
    // A vertical line makes the frame 0 wide and 10 high. The X factor would be 3 / 0 when the
    // copy's right side goes from 5 to 8, so X has to stay as it is, while Y is scaled by 12 / 10.
    g->AddFigure(TLine::CreateTwoPoint(1, 5, 0, 5, 10, 0, 0, 0, L(), true, &d));
    g->Select();
    auto copy = g->CreateDragCopy();
    copy->SetPointAt(2, DoublePoint(8, 0));
    copy->SetPointAt(3, DoublePoint(8, 12));
    g->ApplyHandleDrag(&d, g->Handles[4], copy.get(), 8, 12, 0); // handle 5: both ways
    const TDoublePoint a = g->Members[0]->GetPointAt(1), b = g->Members[0]->GetPointAt(2);
    EXPECT_EQ(a, DoublePoint(5, 0));
    EXPECT_DOUBLE_EQ(b.X, 5);
    EXPECT_DOUBLE_EQ(b.Y, 12);
}

// ---- transforms ----------------------------------------------------------------------------------

TEST_F(Groups, UnevenScalingTurnsACircleIntoAnEllipseInItsSlot)
{
    auto* g = d.Add(Group());
    g->AddFigure(Rect(20, 20, 30, 30));
    auto owned = Circle(0, 0, 5);
    TCircle* circle = owned.get();
    g->AddFigure(std::move(owned));
    // A rectangle on either side of the circle shows that the replacement takes the circle's own
    // slot and isn't appended at the end.
    g->AddFigure(Rect(40, 40, 50, 50));
    g->Scale(DoublePoint(0, 0), 2, 2);
    // Equal factors keep a circle a circle, so the same object is changed in place and its radius
    // goes from 5 to 10.
    EXPECT_EQ(g->Members[1].get(), circle);
    EXPECT_DOUBLE_EQ(circle->Radius, 10);
    EXPECT_TRUE(d.log.empty());

    // The first line brings the radius back to 5. The second stretches X alone, which a circle
    // can't represent: an ellipse with half axes 5 * 2 = 10 and 5 * 1 = 5 takes over its centre,
    // pen and layer.
    g->Scale(DoublePoint(0, 0), 1.0 / 2, 1.0 / 2);
    g->Scale(DoublePoint(0, 0), 2, 1);
    ASSERT_EQ(g->Members.size(), 3u);
    auto* ellipse = dynamic_cast<TEllipse*>(g->Members[1].get());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->ElpALen, 10, 1e-9);
    EXPECT_NEAR(ellipse->ElpBLen, 5, 1e-9);
    EXPECT_EQ(ellipse->GetPointAt(1), DoublePoint(0, 0));
    EXPECT_EQ(ellipse->PenWidth, 2);
    EXPECT_EQ(ellipse->PenColor, TColor(0x112233));
    EXPECT_EQ(ellipse->Layer, L());
    // The undo list stays; the circle went to the drawing (to keep aside for
    // the undo steps that name it), not freed under their feet.
    EXPECT_TRUE(d.log.empty());
    // The drawing now owns the replaced circle, so the plain pointer taken at the start is still
    // valid to compare with.
    ASSERT_EQ(d.discarded.size(), 1u);
    EXPECT_EQ(d.discarded[0].get(), circle);
    // The left and top sides come from the ellipse, -10 and -5. The right and bottom sides come
    // from the last rectangle, which ends at (50, 50) before the stretch and at (100, 50) after
    // it.
    ExpectRect(Extent(*g), -10, -5, 100, 50);
}

TEST_F(Groups, RotationAddsToTheAngleAndTurnsTheMembers)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 10, 10));
    g->Rotate(DoublePoint(0, 0), 0.5);
    g->Rotate(DoublePoint(0, 0), 0.5);
    // The group adds up its turns, 0.5 + 0.5 radians, and the members are turned as well. Point 2
    // started at (10, 0), so it now lies at (10 cos 1, 10 sin 1).
    EXPECT_DOUBLE_EQ(g->Angle, 1.0);
    const TDoublePoint p = g->Members[0]->GetPointAt(2);
    EXPECT_NEAR(p.X, 10 * std::cos(1.0), 1e-9);
    EXPECT_NEAR(p.Y, 10 * std::sin(1.0), 1e-9);
    double maxX, maxY, minX, minY;
    // GetExtent returns the maxima before the minima, so the arguments are swapped round for
    // ExpectRect. The member's own extent serves as the reference because a turned rectangle no
    // longer fills its old frame.
    g->Members[0]->GetExtent(maxX, maxY, minX, minY);
    ExpectRect(Extent(*g), minX, minY, maxX, maxY);
}

// ---- combined outline ----------------------------------------------------------------------------

TEST_F(Groups, ACombinedGroupFillsAlternatelyAndStrokesOneOutline)
{
    const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    auto* g = d.Add(Group());
    g->AddFigure(Rect(10, 10, 40, 40, 0, 0, red));
    // Green brush and blue pen differ from those of the first member, so any pixel in either
    // colour would show that this member was drawn with its own settings.
    g->AddFigure(Rect(25, 25, 55, 55, blue, 0, RGB(0, 255, 0)));
    g->SetCombinedOutline(true);
    EXPECT_TRUE(g->Members[1]->Combined);
    g->Draw(d.engine, false);

    // Positions are given in drawing coordinates and converted to the device pixel that the engine
    // painted.
    auto at = [&](double x, double y) {
        const TPoint p = FakeDrawing::Device(x, y);
        return d.Pixel(p.X, p.Y);
    };
    EXPECT_EQ(at(15, 15), red);             // the first member alone
    EXPECT_EQ(at(50, 50), red);             // the second alone, in the group's brush
    // The point (32, 32) lies inside both rectangles, which overlap from 25 to 40. Two outlines
    // around a point make an even count, which alternate filling leaves empty, and HitTest has to
    // follow the same rule.
    EXPECT_EQ(at(32, 32), RGB(255, 255, 255)); // the overlap is a hole
    EXPECT_TRUE(g->HitTest(15, 15));
    EXPECT_TRUE(g->HitTest(50, 50));
    EXPECT_FALSE(g->HitTest(32, 32));
    // The members' own brushes are back after drawing.
    EXPECT_EQ(g->Members[1]->BrushStyle, 0);
    // One outline, in the pen of the first member: nothing blue anywhere.
    int black = 0;
    for (int y = 0; y < FakeDrawing::ImageHeight; ++y)
        for (int x = 0; x < FakeDrawing::ImageWidth; ++x) {
            const TColor c = d.Pixel(x, y);
            EXPECT_NE(c, blue);
            if (c == 0)
                ++black;
            // EXPECT_NE doesn't end the test, so the scan stops at the first blue pixel instead of
            // reporting each one.
            if (c == blue)
                return;
        }
    // This is a loose lower bound, there to show that an outline was stroked at all; without it
    // the search for blue would also pass on a drawing with no lines.
    EXPECT_GT(black, 4 * 100);
}

TEST_F(Groups, MembersOnHiddenLayersAreNotDrawn)
{
    auto* g = d.Add(Group());
    g->AddFigure(Rect(10, 10, 20, 20, 0, 0, RGB(255, 0, 0)));
    // The group lies on layer 0 and this member on layer 1, so its visibility has to be decided by
    // its own layer, not by that of the group.
    auto hidden = TRectangle::Create(DoublePoint(30, 10), DoublePoint(40, 20), {1, 0, 0}, {0, RGB(0, 0, 255)},
                                     {d.LayerAt(1), true, &d});
    g->AddFigure(std::move(hidden));
    d.LayerAt(1)->Mode = lmHidden;
    g->Draw(d.engine, false);
    const TPoint shown = FakeDrawing::Device(15, 15), gone = FakeDrawing::Device(35, 15);
    EXPECT_EQ(d.Pixel(shown.X, shown.Y), RGB(255, 0, 0));
    EXPECT_EQ(d.Pixel(gone.X, gone.Y), RGB(255, 255, 255));
}

TEST_F(Groups, OnlyTheOutermostCombinedGroupStaysCombined)
{
    auto inner = Group();
    inner->AddFigure(Rect(0, 0, 1, 1));
    inner->SetCombinedOutline(true);
    auto* innerRaw = inner.get();
    auto outer = Group();
    outer->AddFigure(std::move(inner));
    // The outer group takes over the outline. The inner one gives up its own CombinedOutline and
    // becomes a combined member itself, and the rectangle two levels down stays marked.
    outer->SetCombinedOutline(true);
    EXPECT_FALSE(innerRaw->CombinedOutline);
    EXPECT_TRUE(innerRaw->Combined);
    EXPECT_TRUE(innerRaw->Members[0]->Combined);
    // Switching off reaches down to the innermost rectangle. The inner group doesn't resume its
    // earlier outline.
    outer->SetCombinedOutline(false);
    EXPECT_FALSE(innerRaw->Members[0]->Combined);
}

TEST_F(Groups, MembersLinkToTheOutermostGroup)
{
    auto inner = Group();
    inner->AddFigure(Rect(0, 0, 1, 1));
    // Adding a figure to a group passes on its ownership and doesn't copy it, so these plain
    // pointers stay valid while the groups are nested and taken apart.
    TFigure* leaf = inner->Members[0].get();
    TFigureGrp* innerRaw = inner.get();
    EXPECT_EQ(leaf->TopLevel(), innerRaw);
    auto* outer = d.Add(Group());
    outer->AddFigure(std::move(inner));
    // The rectangle was linked to the inner group before that group was added. Adding a group
    // therefore has to relink everything below it, not just the group itself.
    EXPECT_EQ(leaf->TopLevel(), outer);
    EXPECT_EQ(innerRaw->TopLevel(), outer);
    // Read back and cloned groups link their members too.
    auto copy = outer->Clone();
    auto* c = static_cast<TFigureGrp*>(copy.get());
    EXPECT_EQ(static_cast<TFigureGrp*>(c->Members[0].get())->Members[0]->TopLevel(), c);
    auto back = ReadBack(FigureRecordBytes(*outer));
    auto* r = static_cast<TFigureGrp*>(back.get());
    EXPECT_EQ(static_cast<TFigureGrp*>(r->Members[0].get())->Members[0]->TopLevel(), r);
    // Ungrouped, the inner group stands for its own members again.
    outer->Ungroup();
    EXPECT_EQ(innerRaw->TopLevel(), innerRaw);
    EXPECT_EQ(leaf->TopLevel(), innerRaw);
}

// ---- popup, ungroup --------------------------------------------------------------------------------

TEST_F(Groups, PopupItemsAndTheirClicks)
{
    auto* g = d.Add(Group());
    g->AddFigure(Rect(0, 0, 1, 1));
    g->AddFigure(Rect(2, 2, 3, 3));
    TPopupItems menu;
    int id = 100;
    g->AddPopupItems(menu, id);
    // The id moves on by four although three items were added, so the number of items can't be
    // used to work out the next free id.
    EXPECT_EQ(id, 104);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].Caption, "Combined");
    EXPECT_EQ(menu[1].Caption, "Ungroup");
    EXPECT_EQ(menu[2].Caption, "Keep Ratio");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu[size_t(i)].Tag, 100 + i);
    g->PopupItemClick(100);
    EXPECT_TRUE(g->CombinedOutline);
    g->PopupItemClick(102);
    EXPECT_TRUE(g->Diagonal);

    // The members are noted before the click, because ungrouping empties the group's own list.
    TFigure* a = g->Members[0].get();
    TFigure* b = g->Members[1].get();
    g->PopupItemClick(101);
    // The members stand in the drawing on their own, selected and no longer
    // combined; the shell went to the drawing's discard, not freed in the click.
    ASSERT_EQ(d.figures.size(), 2u);
    EXPECT_EQ(d.figures[0].get(), a);
    EXPECT_EQ(d.figures[1].get(), b);
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_FALSE(a->Combined);
    ASSERT_EQ(d.discarded.size(), 1u);
    auto* shell = dynamic_cast<TFigureGrp*>(d.discarded[0].get());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->Ungrouped);
    EXPECT_TRUE(shell->Members.empty());
}

TEST_F(Groups, UngroupAndRegroupHandTheMembersBackAndForth)
{
    // This unrelated figure makes the positions visible. It is at index 0 and the group at 1, so
    // the members that are handed over start at index 2.
    d.Add(Rect(90, 90, 91, 91));
    auto* g = d.Add(Group());
    g->AddFigure(Rect(0, 0, 1, 1));
    g->AddFigure(Rect(2, 2, 3, 3));
    g->Select();
    TFigure* a = g->Members[0].get();
    g->Ungroup();
    EXPECT_FALSE(g->Selected);
    // Called directly, Ungroup leaves the empty shell in the drawing: one rectangle, the shell and
    // two members make four. A click in the popup also moves the shell to the discard.
    EXPECT_EQ(d.figures.size(), 4u);
    EXPECT_EQ(d.figures[2].get(), a);
    // The group remembers which figures it gave away. Regroup needs this list to find them in the
    // drawing and take them back in the same order.
    EXPECT_EQ(g->HandedOver.size(), 2u);
    g->Regroup();
    EXPECT_FALSE(g->Ungrouped);
    EXPECT_EQ(d.figures.size(), 2u);
    ASSERT_EQ(g->Members.size(), 2u);
    EXPECT_EQ(g->Members[0].get(), a);
    EXPECT_FALSE(a->Selected);
}

// ---- walking the members --------------------------------------------------------------------------

TEST_F(Groups, CollectFiguresAndReplaceTextWalkNestedGroups)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 1, 1));
    auto nested = Group();
    nested->AddFigure(
        TText::Create("Hello NAME", DoublePoint(0, 0), {5, 0, "DejaVu Sans", 0, 0}, {L(), true, &d}));
    nested->AddFigure(Rect(2, 2, 3, 3));
    auto combined = Group();
    combined->AddFigure(Rect(4, 4, 5, 5));
    combined->SetCombinedOutline(true);
    TFigure* text = nested->Members[0].get();
    TFigure* combinedRaw = combined.get();
    g->AddFigure(std::move(nested));
    g->AddFigure(std::move(combined));

    TFigureList list;
    g->CollectFigures(list);
    // The four entries are the rectangle, the text, the second rectangle and the combined group. A
    // plain nested group is replaced by its members, while a combined one is listed as a single
    // figure and its rectangle is not.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], text);
    EXPECT_EQ(list[3], combinedRaw);

    g->ReplaceText("NAME", "World");
    EXPECT_EQ(static_cast<TText*>(text)->Text, "Hello World");
}

TEST_F(Groups, CountBlocksSearchesPlainGroupsButNotBlocks)
{
    auto block = [&](const char* name) {
        auto b = TBlock::Create(L(), &d);
        b->BlockName = name;
        b->AddFigure(Rect(0, 0, 1, 1));
        return b;
    };
    auto g = Group();
    g->AddFigure(block("Door"));
    auto nested = Group();
    nested->AddFigure(block("Door"));
    g->AddFigure(std::move(nested));
    auto other = block("Other");
    other->AddFigure(block("Door"));
    g->AddFigure(std::move(other));
    g->AddFigure(block("door"));
    // One "Door" is a direct member and one sits in the plain nested group. The one inside "Other"
    // isn't counted, because blocks aren't searched, and "door" differs in case.
    EXPECT_EQ(g->CountBlocks("Door"), 2);
    EXPECT_EQ(g->CountBlocks("Other"), 1);
    EXPECT_EQ(g->CountBlocks("Window"), 0);
}

// ---- copies ------------------------------------------------------------------------------------------

TEST_F(Groups, CloneCopiesEveryMemberInOrder)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 1, 1));
    g->AddFigure(Circle(5, 5, 2));
    g->SetCombinedOutline(true);
    g->Angle = 0.25;
    auto copy = g->Clone();
    auto* c = dynamic_cast<TFigureGrp*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Members.size(), 2u);
    EXPECT_NE(c->Members[0].get(), g->Members[0].get());
    EXPECT_STREQ(c->Members[1]->ClassName(), "TCircle");
    EXPECT_TRUE(c->CombinedOutline);
    EXPECT_TRUE(c->Members[0]->Combined);
    EXPECT_DOUBLE_EQ(c->Angle, 0.25);
    // The circle reaches from 3 to 7 in both directions, so the far corner of the copied frame is
    // (7, 7).
    EXPECT_EQ(c->GetPointAt(3), DoublePoint(7, 7));
}

// ---- records ---------------------------------------------------------------------------------------

TEST_F(Groups, TheRecordNestsTheMembersInOrder)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 10, 10));
    g->AddFigure(Circle(5, 5, 2));
    g->AddFigure(TLine::CreateTwoPoint(1, 0, 0, 3, 4, 0, 0, 0, L(), true, &d));
    g->SetCombinedOutline(true);
    Extent(*g); // the frame as the drawing keeps it
    const auto bytes = FigureRecordBytes(*g);
    const auto section = ClassSection(bytes);
    // The five properties are the member count (tag 20), the combined flag (tag 90) and one tag
    // 150 for each of the three members. Their order is part of what is checked.
    ASSERT_EQ(section.size(), 5u);
    EXPECT_EQ(section[0].Tag, 20);
    EXPECT_EQ(section[0].IntValue, 3);
    EXPECT_EQ(section[1].Tag, 90);
    EXPECT_EQ(section[1].ByteValue, 1);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(section[size_t(i)].Tag, 150);

    auto back = ReadBack(bytes, &d);
    auto* r = dynamic_cast<TFigureGrp*>(back.get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Members.size(), 3u);
    EXPECT_STREQ(r->Members[0]->ClassName(), "TRectangle");
    EXPECT_STREQ(r->Members[1]->ClassName(), "TCircle");
    EXPECT_STREQ(r->Members[2]->ClassName(), "TLine");
    EXPECT_TRUE(r->CombinedOutline);
    EXPECT_TRUE(r->Members[2]->Combined);
    EXPECT_EQ(r->Members[0]->Layer, L());
    ExpectRect(Extent(*r), 0, 0, 10, 10);
    // Writing the read group again has to give the same bytes, which catches a property that is
    // written but lost in reading even if no line above looks at it.
    EXPECT_EQ(FigureRecordBytes(*r), bytes);
}

TEST_F(Groups, ReloadingWhileRestoringChangesTheMembersInPlace)
{
    auto g = Group();
    auto nested = Group();
    nested->AddFigure(Rect(20, 20, 30, 30));
    g->AddFigure(Rect(0, 0, 10, 10));
    g->AddFigure(std::move(nested));
    const auto bytes = FigureRecordBytes(*g);
    TFigure* first = g->Members[0].get();
    auto* inner = static_cast<TFigureGrp*>(g->Members[1].get());
    TFigure* innerMember = inner->Members[0].get();

    // The group is moved away from the recorded place so that the reload has something to put
    // back.
    g->Move(5, 5);
    g->SetRestoring(true);
    // The restoring state has to reach nested groups too. Otherwise the inner group would build
    // new members instead of changing the ones it has.
    EXPECT_TRUE(inner->Restoring);
    TMemoryStream s{std::span<const uint8_t>(bytes)};
    ReloadFigure(*g, s);
    g->SetRestoring(false);
    ASSERT_EQ(g->Members.size(), 2u);
    // The objects must be the same ones, not equal copies, because undo steps and other holders
    // refer to figures by pointer.
    EXPECT_EQ(g->Members[0].get(), first);
    EXPECT_EQ(g->Members[1].get(), inner);
    ASSERT_EQ(inner->Members.size(), 1u);
    EXPECT_EQ(inner->Members[0].get(), innerMember);
    EXPECT_EQ(first->GetPointAt(1), DoublePoint(0, 0));
    EXPECT_EQ(innerMember->GetPointAt(1), DoublePoint(20, 20));
    ExpectRect(Extent(*g), 0, 0, 30, 30);

    // A record with more members than the group: the extra one is ignored.
    g->AddFigure(Rect(40, 40, 41, 41));
    const auto longer = FigureRecordBytes(*g);
    // The record was written with three members and the group now has two, so the last member
    // record has no figure to go into.
    g->Members.pop_back();
    g->SetRestoring(true);
    TMemoryStream s2{std::span<const uint8_t>(longer)};
    ReloadFigure(*g, s2);
    g->SetRestoring(false);
    EXPECT_EQ(g->Members.size(), 2u);
}

TEST_F(Groups, UnknownMembersAreLeftOutAndDeepNestingIsRefused)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 1, 1));
    // The unlisted figure stands between two known ones. After skipping it the reader has to be at
    // the start of the next member record, so the second member read is the rectangle at (2, 2).
    g->AddFigure(TFigure::New<TUnlisted>(L(), true, &d));
    g->AddFigure(Rect(2, 2, 3, 3));
    auto back = ReadBack(FigureRecordBytes(*g));
    auto* r = dynamic_cast<TFigureGrp*>(back.get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Members.size(), 2u);
    EXPECT_EQ(r->Members[1]->GetPointAt(1), DoublePoint(2, 2));

    // Groups nested beyond the cap: a clear error, nothing half read.
    std::unique_ptr<TFigure> deep = Rect(0, 0, 1, 1);
    for (int i = 0; i < MaxFigureNesting + 2; ++i) {
        auto outer = Group();
        outer->AddFigure(std::move(deep));
        deep = std::move(outer);
    }
    // The record is written outside the try block, so only the reading can supply the expected
    // error.
    const auto deepBytes = FigureRecordBytes(*deep);
    // The exception is caught by hand because the message matters as well as the type. ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        ReadBack(deepBytes);
        ADD_FAILURE() << "read";
    } catch (const EFigureRecordError& e) {
        EXPECT_STREQ(e.what(), SFigureNestingTooDeep);
    }
}

// The levels of Figure's record, found by walking what it holds: a group's
// members, children and a picture's clip figure.
int LevelsHeld(const TFigure& figure)
{
    int deepest = 0;
    for (const auto& child : figure.Children)
        deepest = std::max(deepest, LevelsHeld(*child));
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            deepest = std::max(deepest, LevelsHeld(*member));
    if (const auto* picture = dynamic_cast<const TBMPObject*>(&figure); picture && picture->ClipFigure)
        deepest = std::max(deepest, LevelsHeld(*picture->ClipFigure));
    // Siblings don't add up; only the deepest branch counts. A lone rectangle is 1 level, and a
    // group holding any number of rectangles is 2.
    return 1 + deepest;
}

// How many figures Figure is, with all it holds.
int FiguresHeld(const TFigure& figure)
{
    // Unlike the levels, this is a sum over all branches, so it shows a lost sibling that would
    // leave the depth unchanged.
    int count = 1;
    for (const auto& child : figure.Children)
        count += FiguresHeld(*child);
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            count += FiguresHeld(*member);
    if (const auto* picture = dynamic_cast<const TBMPObject*>(&figure); picture && picture->ClipFigure)
        count += FiguresHeld(*picture->ClipFigure);
    return count;
}

// Every way figures nest, to the limit: whatever the program makes that deep
// reads back whole (no level short), also in place as undo reloads it, and
// the limit counts the levels the reader counts; one level more is refused
// with the reader's message.
TEST_F(Groups, FiguresNestedToTheLimitReadBackWholeAndOneLevelMoreIsRefused)
{
    using TMake = std::function<std::unique_ptr<TFigure>(int levels)>;
    // Groups (or blocks) around Inner until the whole is Levels deep.
    const auto wrap = [this](std::unique_ptr<TFigure> inner, int innerLevels, int levels, bool blocks) {
        // The inner figure already has innerLevels levels, and each pass adds one. From 2 to 5
        // levels takes three passes, with level at 2, 3 and 4.
        for (int level = innerLevels; level < levels; ++level) {
            std::unique_ptr<TFigureGrp> outer = blocks ? TBlock::Create(L(), &d) : Group();
            outer->AddFigure(std::move(inner));
            // Every third wrapper also gets a rectangle after the nested figure, so the reader has
            // to come back from a deep member and carry on with the next one.
            if (level % 3 == 0)
                outer->AddFigure(Rect(level, 0, level + 1, 1));
            inner = std::move(outer);
        }
        return inner;
    };
    const TBitmap pixels(8, 6);
    struct TCase {
        const char* Name;
        TMake Make;
    };
    const TCase cases[] = {
        {"groups around a rectangle", [&](int levels) { return wrap(Rect(0, 0, 1, 1), 1, levels, false); }},
        {"blocks around a rectangle", [&](int levels) { return wrap(Rect(0, 0, 1, 1), 1, levels, true); }},
        {"groups around a line with its dimension",
         [&](int levels) {
             std::unique_ptr<TFigure> line = TLine::CreateTwoPoint(1, 0, 0, 20, 0, 0, 0, 0, L(), true, &d);
             line->RebuildChildren();
             EXPECT_EQ(line->Children.size(), 1u);
             // The dimension must have no children of its own. The line then counts as exactly two
             // levels, which is the value passed to wrap below.
             EXPECT_TRUE(line->Children.empty() || line->Children[0]->Children.empty());
             return wrap(std::move(line), 2, levels, false);
         }},
        {"a picture clipped to groups",
         [&](int levels) {
             auto picture = TBMPObject::CreateFromBitmap(pixels, 0, 0, L(), true, &d);
             // The picture is the outermost level itself, so its clip figure gets one level less.
             // The block of groups further down is built in the same way.
             picture->AttachClipFigure(wrap(Rect(0, 0, 1, 1), 1, levels - 1, false));
             return std::unique_ptr<TFigure>(std::move(picture));
         }},
        {"a block of groups",
         [&](int levels) {
             auto block = TBlock::Create(L(), &d);
             block->BlockName = "Deep";
             block->AddFigure(wrap(Rect(0, 0, 1, 1), 1, levels - 1, false));
             return std::unique_ptr<TFigure>(std::move(block));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TFigure> deep = c.Make(MaxFigureNesting);
        // The levels are counted here by a walk that doesn't use the record code. If the case was
        // built to the wrong depth, the checks that follow would prove nothing.
        ASSERT_EQ(LevelsHeld(*deep), MaxFigureNesting);
        EXPECT_EQ(RecordNesting(*deep), MaxFigureNesting);
        const auto bytes = FigureRecordBytes(*deep);
        std::unique_ptr<TFigure> back;
        ASSERT_NO_THROW(back = ReadBack(bytes, &d));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LevelsHeld(*back), MaxFigureNesting);
        EXPECT_EQ(FiguresHeld(*back), FiguresHeld(*deep));
        ExpectRect(Extent(*back), Extent(*deep).Left, Extent(*deep).Top, Extent(*deep).Right,
                   Extent(*deep).Bottom);
        // Undo reloads the record into the figure in place.
        const TDoubleRect was = Extent(*deep);
        const int figures = FiguresHeld(*deep);
        deep->Move(5, 5);
        deep->SetRestoring(true);
        TMemoryStream record{std::span<const uint8_t>(bytes)};
        EXPECT_NO_THROW(ReloadFigure(*deep, record));
        deep->SetRestoring(false);
        EXPECT_EQ(FiguresHeld(*deep), figures);
        ExpectRect(Extent(*deep), was.Left, was.Top, was.Right, was.Bottom);

        std::unique_ptr<TFigure> deeper = c.Make(MaxFigureNesting + 1);
        ASSERT_EQ(LevelsHeld(*deeper), MaxFigureNesting + 1);
        EXPECT_EQ(RecordNesting(*deeper), MaxFigureNesting + 1);
        try {
            ReadBack(FigureRecordBytes(*deeper), &d);
            ADD_FAILURE() << "read";
        } catch (const EFigureRecordError& e) {
            EXPECT_STREQ(e.what(), SFigureNestingTooDeep);
        }
    }
}

TEST_F(Groups, ARecordWithoutTheCountReadsByItsMemberRecords)
{
    auto g = Group();
    g->AddFigure(Rect(0, 0, 1, 1));
    g->AddFigure(Rect(2, 2, 3, 3));
    auto bytes = FigureRecordBytes(*g);
    // Tag 20 with its four bytes follows "BaseEnd": overwrite the count with 7.
    const std::string marker = std::string(FigureBaseEnd) + '\0';
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    const size_t tag = size_t(at - bytes.begin()) + marker.size();
    ASSERT_EQ(bytes[tag], 20);
    bytes[tag + 1] = 7;
    auto back = ReadBack(bytes);
    // The count says 7 but only two member records follow, and exactly two members come back. The
    // records decide, not the announced number.
    EXPECT_EQ(static_cast<TFigureGrp*>(back.get())->Members.size(), 2u);
    // Without the tag at all.
    bytes.erase(bytes.begin() + long(tag), bytes.begin() + long(tag) + 5);
    // Five bytes were removed, the tag and its four-byte value, so the member records now follow
    // without any count.
    back = ReadBack(bytes);
    EXPECT_EQ(static_cast<TFigureGrp*>(back.get())->Members.size(), 2u);
}

// ---- blocks ------------------------------------------------------------------------------------------

TEST_F(Groups, BlocksKeepTheirNameScaleAndAxes)
{
    // Without a drawing there is no scale to take over, and the block falls back to 1. With one,
    // the scale is taken at creation, which is why it is set before the next block is made.
    EXPECT_EQ(TBlock::Create(nullptr, nullptr)->MapScale, 1);
    d.mapScale = 250;
    d.verticalZero = vzTop;
    auto b = TBlock::Create(L(), &d);
    EXPECT_EQ(b->MapScale, 250);
    b->BlockName = "Door";
    b->AddFigure(Rect(0, 0, 1, 2));
    b->AddFigure(Circle(0, 0, 1));
    b->SetInfo("note");
    std::string type;
    b->GetTypeName(type);
    EXPECT_EQ(type, "Block");
    b->Name = b->MakeDefaultName();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the default name begins with the block name, whatever follows it.
    EXPECT_EQ(b->Name.rfind("Door", 0), 0u);

    const auto bytes = FigureRecordBytes(*b);
    const std::string head(bytes.begin(), bytes.begin() + 7);
    // The length is given explicitly because the seventh character is the zero that ends the class
    // name; without it the string would stop at six.
    EXPECT_EQ(head, std::string("TBlock\0", 7));
    // The drawing's scale is changed before reading, so the 250 found below can come only from the
    // record.
    d.mapScale = 1;
    auto back = ReadBack(bytes, &d);
    auto* r = dynamic_cast<TBlock*>(back.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BlockName, "Door");
    EXPECT_EQ(r->MapScale, 250);
    EXPECT_EQ(r->SavedVerticalZero, 1);
    EXPECT_EQ(r->SavedHorizontalZero, 0);
    EXPECT_EQ(r->Members.size(), 2u);

    auto copy = b->Clone();
    auto* c = dynamic_cast<TBlock*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->BlockName, "Door");
    EXPECT_EQ(c->MapScale, 250);
    EXPECT_EQ(c->Info(), "note");
    EXPECT_EQ(c->Members.size(), 2u);
}

// ---- texts to curves and pattern motifs ----------------------------------------------------------------

TEST_F(Groups, ATextConvertsToAGroupOfClosedPolylines)
{
    TText* t = d.Add(TText::Create("O", DoublePoint(10, 50), {20, 0, "DejaVu Sans", 0, 0}, {L(), true, &d}));
    auto curves = t->ConvertToCurves();
    auto* g = dynamic_cast<TFigureGrp*>(curves.get());
    ASSERT_NE(g, nullptr);
    // The letter O has an outer and an inner contour, and each becomes a closed polyline of its
    // own.
    ASSERT_EQ(g->Members.size(), 2u);
    for (auto& m : g->Members) {
        auto* p = dynamic_cast<TPolyline*>(m.get());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Closed);
    }
    EXPECT_EQ(g->Layer, L());
    const TDoubleRect r = Extent(*g);
    EXPECT_GT(r.Right - r.Left, 5);

    // A group converts member by member; what gives no curves (polylines
    // are curves already) is left out, and a group of nothing is nothing.
    EXPECT_EQ(curves->ConvertToCurves(), nullptr);
    auto nested = Group();
    nested->AddFigure(Rect(20, 20, 30, 30));
    auto outer = Group();
    outer->AddFigure(Rect(0, 0, 10, 10));
    outer->AddFigure(std::move(curves));
    outer->AddFigure(std::move(nested));
    auto converted = outer->ConvertToCurves();
    auto* cg = dynamic_cast<TFigureGrp*>(converted.get());
    ASSERT_NE(cg, nullptr);
    // Of three members two remain: the group of polylines yields nothing and is dropped without
    // leaving a gap, so the nested group moves up from index 2 to 1.
    ASSERT_EQ(cg->Members.size(), 2u);
    EXPECT_NE(dynamic_cast<TPolyline*>(cg->Members[0].get()), nullptr);
    auto* ng = dynamic_cast<TFigureGrp*>(cg->Members[1].get());
    ASSERT_NE(ng, nullptr);
    EXPECT_NE(dynamic_cast<TPolyline*>(ng->Members[0].get()), nullptr);
}

TEST_F(Groups, AnOldLinePatternTakesItsMotifFromAnEmbeddedGroup)
{
    // The motif is built without layer or drawing, and everything down to reading the pattern has
    // to work that way.
    auto g = TFigureGrp::Create(nullptr, nullptr);
    g->AddFigure(TRectangle::Create(DoublePoint(0, 0), DoublePoint(4, 2), {1, 0, 0}, {1, 0},
                                    {nullptr, true, nullptr}));
    g->AddFigure(TLine::CreateTwoPoint(1, 0, 1, 4, 1, 0, 0, 0, nullptr, true, nullptr));
    TMemoryStream old;
    old.WriteDouble(10);   // gap, tenths of millimetres
    old.WriteDouble(0);    // not read
    old.WriteDouble(0);    // unit length: from the figure
    old.WriteUInt8(2);     // the motif is an embedded figure
    const auto record = FigureRecordBytes(*g);
    old.Write(record.data(), int64_t(record.size()));
    // The same stream is used for writing and reading, so it has to be set back to the start
    // first.
    old.SetPosition(0);
    TPattern pattern;
    pattern.LoadFromStream(old);
    ASSERT_TRUE(pattern.HasObjects());
    std::vector<TVectorObject> expected;
    // The expected motif comes from the group itself, so the comparison doesn't depend on how many
    // vector objects a rectangle yields. The minimum of two keeps it from passing on two empty
    // lists.
    g->AddToVector(expected, DoublePoint(0, 0));
    EXPECT_EQ(pattern.Vector->Objects.size(), expected.size());
    EXPECT_GE(expected.size(), 2u);
    // The stored unit length was 0, so the width of the motif is used: both the rectangle and the
    // line run from X = 0 to 4.
    EXPECT_DOUBLE_EQ(pattern.UnitLength, 4);
}

} // namespace
} // namespace orvane::test
