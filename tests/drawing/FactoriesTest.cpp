// Figure factories: one protocol for every kind (layer index, selection,
// one insert event, undo only for lines), polylines of too few points, the
// bitmap handed over once, figures made elsewhere put in.

#include "OpsFixture.h"

#include "figures/BMPObject.h"
#include "figures/ElpArc.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "platform/Bitmap.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using Factories = OpsTest;

TEST_F(Factories, EveryFactoryFollowsTheProtocol)
{
    using TMake = std::function<TFigure*(TQVDrawing&, int layer, bool select)>;
    // Wrapping each factory in the same signature lets one loop check them all. Name is the class
    // name expected of the result, so it repeats where several factories make the same class.
    struct Case {
        const char* Name;
        TMake Make;
        bool Undoable;
    };
    const TDoublePointArr points{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)};
    // Flat x, y pairs: the count given to PolyLine below is in points, so these four numbers are
    // passed as 2. The lambdas hold pairs and points by reference, so both must outlive cases.
    const double pairs[] = {0, 0, 5, 5};
    const std::vector<Case> cases = {
        {"TLine", [](TQVDrawing& d, int l, bool s) { return d.Line(l, 0, 0, 10, 10, 2, 0, clRed, 0, s); }, true},
        {"TVertex", [](TQVDrawing& d, int l, bool s) { return d.Vertex(l, 5, 5, s); }, false},
        {"TPolyline",
         [&](TQVDrawing& d, int l, bool s) {
             return d.AddPolylineFigure(l, points, 1, 0, clBlack, 0, 1, clWhite, true, s);
         },
         false},
        {"TPolyline",
         [&](TQVDrawing& d, int l, bool s) {
             return d.PolyLine(l, pairs, 2, 1, 0, clBlack, 0, 1, clWhite, false, s);
         },
         false},
        {"TPolyline",
         [&](TQVDrawing& d, int l, bool s) { return d.AddPolygonMesh(l, points, 1, 0, clBlack, 1, clWhite, s); },
         false},
        {"TEllipse",
         [](TQVDrawing& d, int l, bool s) { return d.Ellipse(l, 5, 5, 4, 2, 0.5, 1, 0, clBlack, 1, clWhite, s); },
         false},
        {"TCircle",
         [](TQVDrawing& d, int l, bool s) { return d.AddCircleFigure(l, 5, 5, 3, 1, 0, clBlack, 1, clWhite, s); },
         false},
        {"TCircle",
         [](TQVDrawing& d, int l, bool s) { return d.DrawCircle(l, 5, 5, 3, 1, 0, clBlack, 1, clWhite, s); },
         false},
        {"TArc",
         [](TQVDrawing& d, int l, bool s) { return d.Arc(l, 5, 5, 3, 0, 1, 1, 0, clBlack, 1, clWhite, asPie, s); },
         false},
        {"TElpArc",
         [](TQVDrawing& d, int l, bool s) {
             return d.ElpArc(l, 5, 5, 4, 2, 0, 0, 1, 1, 0, clBlack, 1, clWhite, asOpen, s);
         },
         false},
        {"TRectangle",
         [](TQVDrawing& d, int l, bool s) { return d.Rectangle(l, 0, 0, 10, 5, 1, 0, clBlack, 1, clWhite, s); },
         false},
        {"TText",
         [](TQVDrawing& d, int l, bool s) {
             return d.TextOut(l, 5, 5, 0.25, 4, 0, "abc", "DejaVu Sans", 0, clBlue, s);
         },
         false},
    };
    auto& d = Make();
    // With a second layer, index 1 is valid and LayerCount() is 2, the first index past the end.
    d.NewLayer("second");
    for (const Case& c : cases) {
        for (bool select : {false, true}) {
            d.ClearFigures(0, false);
            // The handler of the previous round refers to that round's inserted, which no longer
            // exists. It must be removed before AddLine, which could otherwise call it.
            d.OnObjectInserted = nullptr;
            TLine* old = AddLine(50, 50, 60, 60);
            d.SelectFigure(old);
            int inserted = 0;
            d.OnObjectInserted = [&](QObject*, TInsertReason r) {
                EXPECT_EQ(r, irCreate);
                ++inserted;
            };
            // Cleared after the setup, so that a true value further down can come only from the
            // factory.
            d.Updated = false;
            // A layer index equal to LayerCount means layer 0.
            TFigure* f = c.Make(d, d.LayerCount(), select);
            ASSERT_NE(f, nullptr) << c.Name;
            EXPECT_EQ(std::string(f->ClassName()), c.Name);
            EXPECT_EQ(f->Layer, d.LayerAt(0)) << c.Name;
            EXPECT_EQ(d.FigureAt(d.FigureCount() - 1), f) << c.Name;
            EXPECT_EQ(f->Selected, select) << c.Name;
            // Selecting the new figure adds it to the selection; even with select set, the old
            // line is not deselected.
            EXPECT_TRUE(old->Selected) << c.Name; // the selection stays as it was
            EXPECT_EQ(inserted, 1) << c.Name;
            EXPECT_TRUE(d.Updated) << c.Name;
            // The count is absolute, so ClearFigures must leave no undo step from the round
            // before, and the line added in the setup must not record one.
            EXPECT_EQ(d.Model().UndoStepCount(), c.Undoable ? 1 : 0) << c.Name;
            d.UnDo();
            // Undo takes the new figure out again only for TLine; the other kinds stay in the
            // drawing. f may be gone by now, so it serves only as a value to look up.
            EXPECT_EQ(d.Model().IndexOfFigure(f) < 0, c.Undoable) << c.Name;

            TFigure* onSecond = c.Make(d, 1, false);
            EXPECT_EQ(onSecond->Layer, d.LayerAt(1)) << c.Name;
            // A negative index falls back to layer 0, just like one past the end.
            EXPECT_EQ(c.Make(d, -3, false)->Layer, d.LayerAt(0)) << c.Name;
        }
    }
}

TEST_F(Factories, PolylinesNeedTwoPoints)
{
    auto& d = Make();
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    // Too few points give null, with no figure added and no event sent, although select is true.
    // Callers have to check the result.
    EXPECT_EQ(d.AddPolylineFigure(0, {DoublePoint(1, 1)}, 1, 0, clBlack, 0, 1, clWhite, false, true), nullptr);
    const double one[] = {1, 1};
    EXPECT_EQ(d.PolyLine(0, one, 1, 1, 0, clBlack, 0, 1, clWhite, false, true), nullptr);
    // A null array is refused whatever the count says; reading five points from it would crash.
    EXPECT_EQ(d.PolyLine(0, nullptr, 5, 1, 0, clBlack, 0, 1, clWhite, false, true), nullptr);
    EXPECT_EQ(d.FigureCount(), 0);
    EXPECT_EQ(inserted, 0);
    const double two[] = {1, 2, 3, 4};
    TFigure* p = d.PolyLine(0, two, 2, 1, 0, clBlack, 0, 1, clWhite, false, false);
    ASSERT_NE(p, nullptr);
    // The numbers 1, 2, 3, 4 are read as the points (1, 2) and (3, 4).
    EXPECT_EQ(p->GetPoints(), (TDoublePointArr{DoublePoint(1, 2), DoublePoint(3, 4)}));
}

TEST_F(Factories, ShapesTakeTheirArguments)
{
    auto& d = Make();
    TFigure* r = d.Rectangle(0, 1, 2, 11, 7, 3, 0, clRed, 0, clGreen, false);
    // Two opposite corners go in and four points come out, going round from the first: (1, 2),
    // (11, 2), (11, 7), (1, 7).
    EXPECT_EQ(r->GetPoints(),
              (TDoublePointArr{DoublePoint(1, 2), DoublePoint(11, 2), DoublePoint(11, 7), DoublePoint(1, 7)}));
    EXPECT_EQ(r->PenWidth, 3);
    EXPECT_EQ(r->BrushColor, clGreen);
    // The factory returns a plain TFigure, so the cast is needed to reach the text's own fields,
    // and it also proves the class.
    auto* t = dynamic_cast<TText*>(d.TextOut(0, 5, 6, 0.5, 4, 0, "abc", "Liberation Sans", 0, clBlue, false));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PenColor, clBlue);
    // The one colour argument has to land in both the pen and the font.
    EXPECT_EQ(t->Font.Color, clBlue);
    // An exact comparison works because 0.5 has an exact binary form and the angle is stored
    // without conversion.
    EXPECT_EQ(t->Angle, 0.5);
    EXPECT_EQ(t->Text, "abc");
    auto* arc = dynamic_cast<TArc*>(d.Arc(0, 5, 5, 3, 0, 1, 1, 0, clBlack, 1, clWhite, asChord, false));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcStyle, asChord);
}

TEST_F(Factories, ABitmapHandleIsTakenOverOnce)
{
    auto& d = Make();
    TBitmap bitmap(8, 6);
    // The registry gets the address of a local bitmap, so the handle must not be used beyond this
    // test.
    const THandle handle = HandleRegistry::Add<TBitmap>(&bitmap);
    int repaints = 0;
    d.OnSurfacePaint = [&](QObject*) { ++repaints; };
    TFigure* first = d.InsertBitmapHandle(0, 10, 10, handle, true, true);
    ASSERT_NE(first, nullptr);
    // The handler was set just before the insert, so any repaint counted here comes from the
    // insert itself.
    EXPECT_GT(repaints, 0);
    EXPECT_TRUE(dynamic_cast<TBMPObject*>(first)->Transparent);
    // The handle is still registered, but its bitmap was already taken by the first insert, so a
    // second one gets null. Handle 0 and a handle that was unregistered give null as well, and the
    // figure count stays at 1.
    EXPECT_EQ(d.InsertBitmapHandle(0, 20, 20, handle, false, false), nullptr);
    EXPECT_EQ(d.InsertBitmapHandle(0, 20, 20, 0, false, false), nullptr);
    EXPECT_EQ(d.FigureCount(), 1);
    HandleRegistry::Unregister(handle);
    EXPECT_EQ(d.InsertBitmapHandle(0, 20, 20, handle, false, false), nullptr);
}

TEST_F(Factories, FigureMadeElsewhereIsPutOnTheLayer)
{
    auto& d = Make();
    d.NewLayer("second");
    auto line = TLine::CreateTwoPoint(1, 0, 0, 5, 5, 0, clBlack, 0, nullptr, true, nullptr);
    // Ownership moves into the drawing below, so the pointer is kept to check that the same object
    // comes back and not a copy.
    TFigure* raw = line.get();
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    EXPECT_EQ(d.AddFigureOnLayer(1, std::move(line), true), raw);
    EXPECT_EQ(raw->Layer, d.LayerAt(1));
    EXPECT_EQ(raw->Drawing, &d.Model());
    EXPECT_TRUE(raw->Selected);
    EXPECT_EQ(inserted, 1);
    // Putting in a finished line records no undo step, unlike making one with Line.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    // A null figure is refused and simply gives null back.
    EXPECT_EQ(d.AddFigureOnLayer(0, nullptr, true), nullptr);

    // A group made elsewhere: it and its members at every depth.
    auto outer = TFigureGrp::Create(nullptr, nullptr);
    auto inner = TFigureGrp::Create(nullptr, nullptr);
    TFigureGrp* innerRaw = inner.get();
    // Collects the line in outer, the line in inner and inner itself, so that members one and two
    // levels deep are checked.
    std::vector<TFigure*> members;
    for (int i = 0; i < 2; ++i) {
        auto member = TLine::CreateTwoPoint(1, i, 0, 5, 5, 0, clBlack, 0, nullptr, true, nullptr);
        members.push_back(member.get());
        (i == 0 ? outer : inner)->AddFigure(std::move(member));
    }
    // inner is empty after this move, so its line has to be added before, in the loop above.
    outer->AddFigure(std::move(inner));
    members.push_back(innerRaw);
    TFigure* group = d.AddFigureOnLayer(1, std::move(outer), false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Layer, d.LayerAt(1));
    // Setting the layer and drawing on the group alone would not do: each nested figure holds its
    // own pointers, and they must point to the new place too.
    for (TFigure* member : members) {
        EXPECT_EQ(member->Layer, d.LayerAt(1));
        EXPECT_EQ(member->Drawing, &d.Model());
    }
}

} // namespace
} // namespace orvane::test
