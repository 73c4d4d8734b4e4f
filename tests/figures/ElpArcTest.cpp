// The elliptic arc: the four-click tool, drawing and its ends, handles and
// their drags, turning, mirroring, scaling and flipping the page, hit tests,
// the knife (its own and the ellipse's), curves, offset copies, copies and
// records; and the start and end points that arcs answer.

#include "tests/support/FakeDrawing.h"

#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// The tolerance applies to X and Y separately, not to the distance between the points. Passing 0
// demands exact equality, which suits points that should be copied rather than computed anew.
void ExpectPoint(const TDoublePoint& p, const TDoublePoint& q, double tol = 1e-3)
{
    EXPECT_NEAR(p.X, q.X, tol);
    EXPECT_NEAR(p.Y, q.Y, tol);
}

// The world point at polar angle A (in the ellipse's frame) of the ellipse
// about C with radii RA, RB turned by Rot.
TDoublePoint OnEllipse(const TDoublePoint& c, double ra, double rb, double rot, double a)
{
    // This is the polar form of the ellipse, so A is the true direction from the centre and not
    // the parameter of (ra cos t, rb sin t). With radii 10 and 5, angle 0 gives 50 / 5 = 10 and
    // angle pi / 2 gives 50 / 10 = 5. Two zero radii would give 0 / 0.
    const double r = ra * rb / std::hypot(rb * std::cos(a), ra * std::sin(a));
    // The point is first placed in the unturned frame and then rotated about C, so A is counted
    // from the ellipse's own axis and not from the world's X axis.
    return RotatedPoint(c, DoublePoint(c.X + r * std::cos(a), c.Y + r * std::sin(a)), rot);
}

// The range is half open: 0 passes, while 2 * pi, negative angles and NaN fail.
bool InTurn(double a)
{
    return a >= 0 && a < 2 * pi;
}

class ElpArcs : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, so the registration has to stand being
    // repeated within one process.
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;
    // X and Y differ, so a swap of the coordinates shows up as a wrong point.
    const TDoublePoint C = DoublePoint(50, 40);

    // S and F are the start and finish angles in radians, measured in the turned frame of the
    // ellipse. The default radii 10 and 5 differ, so exchanged radii or a missing rotation change
    // the expected points.
    TElpArc* Add(double s, double f, double rot = 0, TArcStyle style = asOpen, int brushStyle = 1, double a = 10,
                 double b = 5)
    {
        return drawing.Add(TElpArc::Create(DoublePoint(C.X, C.Y), a, b, s, f, rot, style, {1, 0, 0},
                                           {brushStyle, 0x00FFFF}, {drawing.LayerAt(0), true, &drawing}));
    }
    void Draw(TFigure& figure) { figure.Draw(drawing.engine, false); }
    // The drawn start and end (points 2 and 3 after a drawing).
    std::pair<TDoublePoint, TDoublePoint> DrawnEnds(TElpArc& arc)
    {
        // The drawing has to come before the points are read: after a mirror, for instance, the
        // angles are not settled until the arc is drawn.
        Draw(arc);
        return {arc.GetPointAt(2), arc.GetPointAt(3)};
    }
};

// ---- creation ----------------------------------------------------------------------------------

TEST_F(ElpArcs, FourClicksGiveCentreRadiiAndAngles)
{
    // The tracer is created at the centre, which counts as the first click. TraceClick therefore
    // starts at step 2, while the step given to TraceMove is the number of clicks already made.
    auto tracer = TElpArc::Class().CreateTracer(0, 0);
    auto* arc = dynamic_cast<TElpArc*>(tracer.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->InDrawing);
    EXPECT_DOUBLE_EQ(arc->ElpALen, 0.1);
    EXPECT_DOUBLE_EQ(arc->ElpBLen, 0.1);
    EXPECT_EQ(arc->PenColor, TracerColor);
    EXPECT_EQ(arc->PenStyle, 1);

    // Until the second click both radii follow the distance from the centre, here hypot(3, 4) = 5,
    // so the preview is a circle.
    arc->TraceMove(1, 3, 4);
    EXPECT_DOUBLE_EQ(arc->ElpALen, 5);
    EXPECT_DOUBLE_EQ(arc->ElpBLen, 5);
    EXPECT_FALSE(arc->TraceClick(2, 10, 0));
    // The pointer now sets two values at once: its distance from the centre is the B radius, and
    // its direction, straight up, is the start angle pi / 2. The A radius stays at the 10 fixed by
    // the click before.
    arc->TraceMove(2, 0, 4);
    EXPECT_DOUBLE_EQ(arc->ElpBLen, 4);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, pi / 2);
    EXPECT_FALSE(arc->TraceClick(3, 0, 5));
    arc->TraceMove(3, -1, -1);
    // The direction (-1, -1) is -3 * pi / 4 by atan2; the arc holds it brought into one turn, as 5
    // * pi / 4. The radii no longer follow the pointer at this step.
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 5 * pi / 4);
    EXPECT_FALSE(arc->TraceClick(5, 1, 1)); // no such step
    // The last click returns true, which ends the tracing. Its distance of 5 from the centre is
    // ignored, so the A radius remains 10 and the direction alone gives the finish angle pi.
    EXPECT_TRUE(arc->TraceClick(4, -5, 0));
    EXPECT_DOUBLE_EQ(arc->ElpALen, 10);
    EXPECT_DOUBLE_EQ(arc->ElpBLen, 5);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, pi);
    EXPECT_DOUBLE_EQ(arc->Angle, 0);

    // The new figure takes its geometry from the tracer but not its pen: the tracer has pen style
    // 1 and the tracer colour, while the result has style 3 and another colour.
    auto made = TElpArc::Class().CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* result = dynamic_cast<TElpArc*>(made.get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->InDrawing);
    EXPECT_EQ(result->Layer, drawing.LayerAt(1));
    EXPECT_EQ(result->PenWidth, 2);
    EXPECT_EQ(result->PenColor, 0x123456);
    EXPECT_EQ(result->PenStyle, 3);
    EXPECT_EQ(result->BrushStyle, 0);
    EXPECT_DOUBLE_EQ(result->ElpALen, 10);
    EXPECT_DOUBLE_EQ(result->ElpBLen, 5);
    EXPECT_DOUBLE_EQ(result->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(result->ArcFAngle, pi);
    EXPECT_DOUBLE_EQ(result->AxisAngle(), 0);
    // The ends stand where the arc begins and ends before any drawing.
    ExpectPoint(result->GetPointAt(2), DoublePoint(0, 5));
    ExpectPoint(result->GetPointAt(3), DoublePoint(-10, 0));
    std::string name;
    result->GetTypeName(name);
    EXPECT_EQ(name, "ElpArc");
}

// ---- drawing and the frame ----------------------------------------------------------------------

TEST_F(ElpArcs, DrawingPlacesTheEndsOnTheTurnedEllipse)
{
    // The axis point straight above the centre: a rotation of pi / 2.
    auto* arc = Add(0.5, 2, pi / 2);
    // Point 4 is the axis point. Its direction from the centre gives the rotation and its
    // distance, here 3, has no effect on the radii. The X difference is zero, so a plain quotient
    // dY / dX would fail here.
    arc->SetPointAt(4, DoublePoint(C.X, C.Y + 3));
    const auto [start, end] = DrawnEnds(*arc);
    EXPECT_DOUBLE_EQ(arc->Angle, pi / 2);
    ExpectPoint(start, OnEllipse(C, 10, 5, pi / 2, 0.5));
    ExpectPoint(end, OnEllipse(C, 10, 5, pi / 2, 2));
    // The start point is converted from world to device coordinates before its pixel is read; any
    // colour but white shows that the arc left ink there.
    EXPECT_NE(drawing.Pixel(FakeDrawing::Device(start.X, start.Y).X, FakeDrawing::Device(start.X, start.Y).Y),
              TColor(0xFFFFFF));

    // Turning by 90 degrees turns the whole arc; its angles stay.
    arc->Rotate(C, pi / 2);
    // The angles are relative to the axis, so a rotation has to move the axis point and leave them
    // alone. Adding the turn to them as well would turn the arc twice.
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 0.5);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 2);
    const auto [start2, end2] = DrawnEnds(*arc);
    EXPECT_NEAR(arc->Angle, pi, 1e-12);
    ExpectPoint(start2, RotatedPoint(C, start, pi / 2));
    ExpectPoint(end2, RotatedPoint(C, end, pi / 2));
}

// The axis angle is signed, unlike the arc's own angles: a point straight below gives -pi / 2 and
// not 3 * pi / 2. An axis point on the centre has no direction, and the fixed answer for it is pi.
// Angle has to agree with AxisAngle once the arc is drawn.
TEST_F(ElpArcs, AxisAngleFollowsTheAxisPoint)
{
    struct Case {
        const char* name;
        TDoublePoint axis;
        double angle;
    } cases[] = {
        {"above", DoublePoint(50, 45), pi / 2},    {"below", DoublePoint(50, 30), -pi / 2},
        {"left", DoublePoint(45, 40), pi},         {"on the centre", DoublePoint(50, 40), pi},
        {"right", DoublePoint(51, 40), 0},         {"slanted", DoublePoint(51, 41), pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* arc = Add(0.5, 1);
        arc->SetPointAt(4, c.axis);
        EXPECT_NEAR(arc->AxisAngle(), c.angle, 1e-12);
        Draw(*arc);
        EXPECT_NEAR(arc->Angle, c.angle, 1e-12);
    }
}

TEST_F(ElpArcs, MirrorDerivesTheAnglesFromTheExchangedEnds)
{
    auto* arc = Add(0.5, 2);
    // The ends can be read without a drawing here, because creation has already placed them from
    // the angles.
    const TDoublePoint oldStart = arc->GetPointAt(2);
    const TDoublePoint oldEnd = arc->GetPointAt(3);
    arc->Mirror(C, DoublePoint(C.X + 1, C.Y)); // across the horizontal through the centre
    // Between the mirroring and the next drawing both angles are 0, and the exchanged end points
    // carry the arc. The drawing then derives the angles from those points, so reading the angles
    // before it gives no usable sweep.
    EXPECT_EQ(arc->ArcSAngle, 0);
    EXPECT_EQ(arc->ArcFAngle, 0);
    const auto [start, end] = DrawnEnds(*arc);
    // The reflection reverses the sense: the mirrored end is the new start.
    EXPECT_NEAR(arc->ArcSAngle, 2 * pi - 2, 1e-4);
    // Reflecting in the axis negates the angles: 0.5 becomes 2 * pi - 0.5, about 5.783, and 2
    // becomes 2 * pi - 2, about 4.283. With the ends exchanged the arc runs from 4.283 to 5.783
    // and keeps its sweep of 1.5.
    EXPECT_NEAR(arc->ArcFAngle, 2 * pi - 0.5, 1e-4);
    ExpectPoint(start, DoublePoint(oldEnd.X, 2 * C.Y - oldEnd.Y));
    ExpectPoint(end, DoublePoint(oldStart.X, 2 * C.Y - oldStart.Y));
}

TEST_F(ElpArcs, TransformsBeforeTheFirstDrawingKeepTheArc)
{
    // Each transform of a new arc, then its first drawing, against the same
    // transform of the arc's drawn ends.
    struct Case {
        const char* name;
        std::function<void(TFigure&)> apply;
        // This applies to a single point the same transform that the first function applies to the
        // figure, which gives an expected result independent of the arc's code.
        std::function<TDoublePoint(const TDoublePoint&)> map;
        // True where the transform is a reflection, as with a mirror or one negative scale factor.
        // The image of the old end is then the new start.
        bool reverses;
    } cases[] = {
        {"rotate", [&](TFigure& f) { f.Rotate(DoublePoint(0, 0), 0.3); },
         [](const TDoublePoint& p) { return RotatedPoint(DoublePoint(0, 0), p, 0.3); }, false},
        {"mirror", [&](TFigure& f) { f.Mirror(DoublePoint(0, 10), DoublePoint(1, 11)); },
         [](const TDoublePoint& p) {
             TDoublePoint r;
             MirrorPoint(p, DoublePoint(0, 10), DoublePoint(1, 11), r);
             return r;
         },
         true},
        {"scale", [&](TFigure& f) { f.Scale(DoublePoint(10, 10), 2, 2); },
         [](const TDoublePoint& p) { return DoublePoint(10 + 2 * (p.X - 10), 10 + 2 * (p.Y - 10)); }, false},
        {"scale -1, 1", [&](TFigure& f) { f.Scale(DoublePoint(50, 0), -1, 1); },
         [](const TDoublePoint& p) { return DoublePoint(100 - p.X, p.Y); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is drawn and left untransformed, while the second arc is transformed
        // before its first drawing. An arc that relied on values set by an earlier drawing would
        // differ here.
        auto* reference = Add(0.5, 2, 0.4);
        const auto [s0, e0] = DrawnEnds(*reference);
        auto* arc = Add(0.5, 2, 0.4);
        c.apply(*arc);
        const auto [s1, e1] = DrawnEnds(*arc);
        ExpectPoint(s1, c.map(c.reverses ? e0 : s0));
        ExpectPoint(e1, c.map(c.reverses ? s0 : e0));
        EXPECT_NE(arc->ArcSAngle, arc->ArcFAngle); // not turned into a whole ellipse
    }
}

// Reflecting the sweep from 4 to 5 by negation alone would give -5 and -4, so the flip also has to
// bring the angles back into one turn.
TEST_F(ElpArcs, FlippingThePageKeepsAnglesInATurnAndTheArcHittable)
{
    struct Case {
        const char* name;
        bool vert, horz;
    } cases[] = {{"horizontal zero", false, true}, {"vertical zero", true, false}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* arc = Add(4, 5, 0.3);
        // Angle 4.5 lies inside the sweep from 4 to 5 and angle 2 outside it, though both points
        // are on the ellipse. The second one catches a flip that leaves the complementary arc or
        // the whole ellipse.
        const TDoublePoint on = OnEllipse(C, 10, 5, 0.3, 4.5);
        const TDoublePoint off = OnEllipse(C, 10, 5, 0.3, 2);
        ASSERT_TRUE(arc->HitTest(on.X, on.Y));
        const auto [s0, e0] = DrawnEnds(*arc);
        // FlipAxes takes the wanted state of both zeros and not a request to toggle. Passing the
        // present value leaves that direction as it is, and 1 minus the value changes it.
        arc->FlipAxes(uint8_t(c.vert ? 1 - arc->VertZero : arc->VertZero),
                      uint8_t(c.horz ? 1 - arc->HorzZero : arc->HorzZero));
        auto flip = [&](const TDoublePoint& p) {
            // Moving the zero to the other side of the page turns X into WorkWidth - X, or Y into
            // WorkHeight - Y, so the same place on the page has a new coordinate.
            return DoublePoint(c.horz ? drawing.WorkWidth() - p.X : p.X, c.vert ? drawing.WorkHeight() - p.Y : p.Y);
        };
        EXPECT_TRUE(InTurn(arc->ArcSAngle)) << arc->ArcSAngle;
        EXPECT_TRUE(InTurn(arc->ArcFAngle)) << arc->ArcFAngle;
        // The hit tests come before the redraw below, so the flip itself has to leave the arc in a
        // state that can be hit.
        EXPECT_TRUE(arc->HitTest(flip(on).X, flip(on).Y));
        EXPECT_FALSE(arc->HitTest(flip(off).X, flip(off).Y));
        // The flipped arc is the reflection of the old one: one flip
        // reverses its sense, two restore it.
        const bool reversed = c.vert != c.horz;
        const auto [s1, e1] = DrawnEnds(*arc);
        ExpectPoint(s1, flip(reversed ? e0 : s0));
        ExpectPoint(e1, flip(reversed ? s0 : e0));
    }
}

// Changing X to WorkWidth - X sends the direction a to pi - a. The sweep from 4 to 5 becomes
// -1.858 to -0.858, and adding a turn gives 4.425 to 5.425, which InTurn accepts.
TEST_F(ElpArcs, CircularArcFlippedOnTheHorizontalZeroStaysHittable)
{
    auto* arc = drawing.Add(TArc::Create(1, C.X, C.Y, 10, 4, 5, 0, 0, 1, 0, asOpen, drawing.LayerAt(0), true,
                                         &drawing));
    const TDoublePoint on = DoublePoint(C.X + 10 * std::cos(4.5), C.Y + 10 * std::sin(4.5));
    arc->FlipAxes(uint8_t(arc->VertZero), uint8_t(1 - arc->HorzZero));
    EXPECT_TRUE(InTurn(arc->ArcSAngle)) << arc->ArcSAngle;
    EXPECT_TRUE(InTurn(arc->ArcFAngle)) << arc->ArcFAngle;
    EXPECT_TRUE(arc->HitTest(drawing.WorkWidth() - on.X, on.Y));
}

// ---- handles -------------------------------------------------------------------------------------

TEST_F(ElpArcs, HandlesAndTheirDrags)
{
    // The axis points straight up, so the A radius lies along Y and the B radius points to the
    // left. The expected places of handles 4 to 6 follow from that.
    auto* arc = Add(0.5, 2, pi / 2);
    std::vector<TModPoint*> handles;
    arc->BuildHandles(handles);
    ASSERT_EQ(handles.size(), 6u);
    struct Expect {
        int index;
        uint8_t kind;
        TColor color;
        uint8_t shape;
        double size;
        TDoublePoint at;
    } expected[] = {
        {1, hkPoint, 0xFF0000, 2, 3, C},
        {2, hkAxis, 0xFF0000, 0, 3, arc->GetPointAt(2)},
        {3, hkAxis, 0xFF0000, 0, 3, arc->GetPointAt(3)},
        {4, hkAxis, 0x0000FF, 0, 2, DoublePoint(C.X, C.Y - 10)},
        {5, hkAxis, 0x0000FF, 0, 2, DoublePoint(C.X - 5, C.Y)},
        {6, hkAxis, 0x008000, 1, 4, DoublePoint(C.X, C.Y + 10)},
    };
    // The list is in index order, so element i holds handle i + 1. Handle numbers match the
    // figure's points up to 3 and then part: the axis is handle 6 but point 4.
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handles[i]->Index, expected[i].index);
        EXPECT_EQ(handles[i]->Kind, expected[i].kind);
        EXPECT_EQ(handles[i]->Color, expected[i].color);
        EXPECT_EQ(handles[i]->Shape, expected[i].shape);
        EXPECT_EQ(handles[i]->Size, expected[i].size);
        ExpectPoint(handles[i]->Point, expected[i].at);
    }

    // Start angle in the arc's own frame: the pointer straight left of the
    // centre is at frame angle pi / 2 for an axis turned by pi / 2.
    auto copy = arc->CreateDragCopy();
    ASSERT_NE(dynamic_cast<TElpArc*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->InDrawing);
    // The world direction pi minus the axis angle pi / 2 gives pi / 2. A move during the drag
    // changes the drag copy alone.
    arc->HandleDragMove(&drawing, handles[1], copy.get(), C.X - 7, C.Y, 0);
    EXPECT_NEAR(dynamic_cast<TElpArc&>(*copy).ArcSAngle, pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 0.5); // the figure waits for the release
    arc->ApplyHandleDrag(&drawing, handles[1], copy.get(), C.X - 7, C.Y, 0);
    EXPECT_NEAR(arc->ArcSAngle, pi / 2, 1e-12);
    // The pointer was 7 away from the centre, but the end snaps to the ellipse: at frame angle pi
    // / 2 the radius is 5, so it stands at (45, 40).
    ExpectPoint(arc->GetPointAt(2), OnEllipse(C, 10, 5, pi / 2, pi / 2));
    // The radii, then the axis.
    arc->ApplyHandleDrag(&drawing, handles[3], nullptr, C.X + 3, C.Y + 4, 0);
    // The new radius is the plain distance of the pointer from the centre, hypot(3, 4) = 5,
    // whatever its direction. The drags of the radii and of the axis work without a drag copy.
    EXPECT_DOUBLE_EQ(arc->ElpALen, 5);
    arc->ApplyHandleDrag(&drawing, handles[4], nullptr, C.X, C.Y - 2, 0);
    EXPECT_DOUBLE_EQ(arc->ElpBLen, 2);
    arc->ApplyHandleDrag(&drawing, handles[5], nullptr, C.X + 1, C.Y + 1, 0);
    EXPECT_NEAR(arc->AxisAngle(), pi / 4, 1e-12);
    EXPECT_NEAR(arc->ArcSAngle, pi / 2, 1e-12); // the angles stay in the turned frame
    // All three drags combine here: the B radius is now 2 and the frame angle pi / 2 on an axis at
    // pi / 4, so the start lies 2 away from the centre in the direction 3 * pi / 4.
    ExpectPoint(arc->GetPointAt(2), OnEllipse(C, 5, 2, pi / 4, pi / 2));

    // With both radii zero the handles would coincide, and a single one is built. It is numbered
    // 4, like the A radius, but has the shape of the axis handle.
    auto* point = Add(0, 0, 0, asOpen, 1, 0, 0);
    std::vector<TModPoint*> one;
    point->BuildHandles(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->Index, 4);
    EXPECT_EQ(one[0]->Shape, 1);
}

// ---- hit tests and extents -------------------------------------------------------------------------

TEST_F(ElpArcs, HitTestsAndExtent)
{
    auto* open = Add(0, pi / 2, 0, asOpen, 0);
    // Both ends of the sweep belong to the arc: this point is at angle 0 and the next one at pi /
    // 2.
    EXPECT_TRUE(open->HitTest(C.X + 10, C.Y));
    EXPECT_TRUE(open->HitTest(C.X, C.Y + 5));
    EXPECT_FALSE(open->HitTest(C.X - 10, C.Y)); // on the ellipse, outside the sweep
    Draw(*open);
    // The point is well within the ellipse, since (2 / 10)^2 + (1 / 5)^2 = 0.08. The same offset
    // is a hit for the pie below, so the style makes the difference.
    EXPECT_FALSE(open->HitTest(C.X + 2, C.Y + 1)); // an open arc is never hit inside

    auto* pie = Add(0, pi / 2, 0, asPie, 0);
    Draw(*pie);
    EXPECT_TRUE(pie->HitTest(C.X + 2, C.Y + 1));
    // This point is as deep inside the ellipse as the last one but lies in the opposite quadrant,
    // outside the wedge.
    EXPECT_FALSE(pie->HitTest(C.X - 2, C.Y - 1));

    double maxX, maxY, minX, minY;
    // The outputs come with both maxima first and then both minima. The quarter pie fills the box
    // from its centre (50, 40) to (60, 45).
    pie->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(maxX, C.X + 10, 1e-6);
    EXPECT_NEAR(minX, C.X, 1e-6);
    EXPECT_NEAR(maxY, C.Y + 5, 1e-6);
    EXPECT_NEAR(minY, C.Y, 1e-6);

    // Equal angles: the whole ellipse.
    auto* whole = Add(1, 1);
    EXPECT_TRUE(whole->AngleInArc(4));
    EXPECT_TRUE(whole->HitTest(C.X - 10, C.Y));
    // A start greater than the finish means that the sweep passes through 0: from 5 up to 2 * pi
    // and on to 1. Angle 0.5 is inside it and 3 is not.
    EXPECT_TRUE(Add(5, 1)->AngleInArc(0.5));
    EXPECT_FALSE(Add(5, 1)->AngleInArc(3));
}

// ---- knife --------------------------------------------------------------------------------------------

TEST_F(ElpArcs, EllipseSplitsIntoOneWholeArc)
{
    auto* ellipse = drawing.Add(TEllipse::Create(DoublePoint(C.X, C.Y), 10, 5, 0.3, {1, 2, 0x112233},
                                                 {0, 0x445566}, {drawing.LayerAt(1), true, &drawing}));
    TOwnedFigureList pieces;
    // The centre is not on the curve, so the cut is refused and the list stays empty.
    EXPECT_FALSE(ellipse->SplitAt(DoublePoint(C.X, C.Y), pieces));
    EXPECT_TRUE(pieces.empty());
    const TDoublePoint p = OnEllipse(C, 10, 5, 0.3, 2);
    // One cut opens a closed curve without dividing it, so there is one piece, which starts and
    // ends at the cut.
    ASSERT_TRUE(ellipse->SplitAt(p, pieces));
    ASSERT_EQ(pieces.size(), 1u);
    auto* arc = dynamic_cast<TElpArc*>(pieces[0].get());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->ArcSAngle, 2, 1e-9);
    // The comparison is exact on purpose: equal angles stand for the whole ellipse, and even a
    // rounding difference between them would describe a different sweep.
    EXPECT_EQ(arc->ArcSAngle, arc->ArcFAngle);
    EXPECT_EQ(arc->ArcStyle, asOpen);
    EXPECT_EQ(arc->PenColor, 0x112233);
    EXPECT_EQ(arc->BrushColor, 0x445566);
    EXPECT_EQ(arc->Layer, drawing.LayerAt(1));
    EXPECT_TRUE(arc->InDrawing);
    ExpectPoint(arc->GetPointAt(2), p);
    // Drawn whole: the far side of the ellipse is hit and inked.
    Draw(*arc);
    const TDoublePoint far = OnEllipse(C, 10, 5, 0.3, 2 + pi);
    EXPECT_TRUE(arc->HitTest(far.X, far.Y));
    double maxX, maxY, minX, minY;
    arc->GetExtent(maxX, maxY, minX, minY);
    double eMaxX, eMaxY, eMinX, eMinY;
    ellipse->GetExtent(eMaxX, eMaxY, eMinX, eMinY);
    // Both boxes come from Bezier chains that start at different angles.
    EXPECT_NEAR(maxX, eMaxX, 0.01);
    EXPECT_NEAR(minY, eMinY, 0.01);
}

// Both pieces keep the outer angle of the original and share the cut as their inner one: 0.5 to
// 2.5 cut at 1.5 gives 0.5 to 1.5 and 1.5 to 2.5. The style passes to both.
TEST_F(ElpArcs, ArcSplitsIntoTwoAndIntersectsOnlyItsSweep)
{
    auto* arc = Add(0.5, 2.5, 0.2, asChord);
    const TDoublePoint p = OnEllipse(C, 10, 5, 0.2, 1.5);
    TOwnedFigureList pieces;
    ASSERT_TRUE(arc->SplitAt(p, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    auto& a = dynamic_cast<TElpArc&>(*pieces[0]);
    auto& b = dynamic_cast<TElpArc&>(*pieces[1]);
    EXPECT_DOUBLE_EQ(a.ArcSAngle, 0.5);
    EXPECT_NEAR(a.ArcFAngle, 1.5, 1e-9);
    EXPECT_NEAR(b.ArcSAngle, 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(b.ArcFAngle, 2.5);
    EXPECT_EQ(a.ArcStyle, asChord);
    ExpectPoint(a.GetPointAt(3), b.GetPointAt(2)); // they meet at P
    // The list is emptied first, so that the check below shows that the two refused cuts added
    // nothing.
    pieces.clear();
    EXPECT_FALSE(arc->SplitAt(OnEllipse(C, 10, 5, 0.2, 4), pieces)); // off the sweep
    // A cut at an end would make a piece with equal angles, and that would mean a whole ellipse
    // instead of an empty arc.
    EXPECT_FALSE(arc->SplitAt(arc->GetPointAt(2), pieces));          // at an end
    EXPECT_TRUE(pieces.empty());

    // A horizontal line through the centre meets the ellipse twice; only the
    // crossing inside the sweep counts.
    auto* upper = Add(0, pi);
    TDoublePointArr hits;
    // The segment runs along x = 50 from y = 20 to y = 60 and meets the ellipse at y = 35 and y =
    // 45. Those are the angles 3 * pi / 2 and pi / 2, and the sweep from 0 to pi holds just the
    // second.
    EXPECT_TRUE(upper->IntersectSegment(DoublePoint(C.X, C.Y - 20), DoublePoint(C.X, C.Y + 20), hits));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], DoublePoint(C.X, C.Y + 5));
    EXPECT_FALSE(upper->IntersectSegment(DoublePoint(0, 0), DoublePoint(1, 0), hits));
}

// ---- conversions and copies --------------------------------------------------------------------------

TEST_F(ElpArcs, ConversionToCurves)
{
    auto* open = Add(0, pi / 2);
    auto curve = open->ConvertToCurves();
    auto* polyline = dynamic_cast<TPolyline*>(curve.get());
    ASSERT_NE(polyline, nullptr);
    EXPECT_FALSE(polyline->Closed);
    EXPECT_TRUE(polyline->InDrawing);
    // The curve begins at the arc's start, so its direction is kept: angle 0 with radius 10 gives
    // (60, 40).
    ExpectPoint(polyline->GetPointAt(1), DoublePoint(C.X + 10, C.Y));

    auto* pie = Add(0, pi / 2, 0, asPie);
    auto closed = pie->ConvertToCurves();
    auto* closedLine = dynamic_cast<TPolyline*>(closed.get());
    ASSERT_NE(closedLine, nullptr);
    EXPECT_TRUE(closedLine->Closed);
    // The radius back to the centre is one of its nodes.
    bool throughCentre = false;
    // The nodes are searched rather than addressed by number, so the test does not depend on where
    // in the chain the centre stands.
    for (const TDoublePoint& q : closedLine->GetPoints())
        throughCentre = throughCentre || (std::fabs(q.X - C.X) < 1e-9 && std::fabs(q.Y - C.Y) < 1e-9);
    EXPECT_TRUE(throughCentre);
}

TEST_F(ElpArcs, OffsetCopies)
{
    // The distance is added to both radii when VertZero is 0 and subtracted when it is 1: 10 and 5
    // with distance 2 give 12 and 7, or 8 and 3. No copy is made once a radius is zero or less, as
    // with 5 - 5 = 0 and 5 + (-6) = -1.
    struct Case {
        int vertZero;
        double distance;
        double a, b; // expected radii; 0 for no copy
    } cases[] = {{0, 2, 12, 7}, {1, 2, 8, 3}, {1, 5, 0, 0}, {0, -6, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertZero << " " << c.distance);
        auto* arc = Add(0.5, 2, 0.3, asPie);
        // The field is set directly and not through FlipAxes, so the arc is not reflected and its
        // angles and axis can be expected unchanged in the copy.
        arc->VertZero = c.vertZero;
        auto copy = arc->CreateOffsetCopy(c.distance);
        if (c.a == 0) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        auto* result = dynamic_cast<TElpArc*>(copy.get());
        ASSERT_NE(result, nullptr);
        EXPECT_DOUBLE_EQ(result->ElpALen, c.a);
        EXPECT_DOUBLE_EQ(result->ElpBLen, c.b);
        EXPECT_DOUBLE_EQ(result->ArcSAngle, 0.5);
        EXPECT_EQ(result->ArcStyle, asPie);
        EXPECT_NEAR(result->AxisAngle(), 0.3, 1e-12);
    }
}

TEST_F(ElpArcs, PopupItems)
{
    auto* arc = Add(0.5, 2, 0, asPie);
    TPopupItems menu;
    int id = 100;
    arc->AddPopupItems(menu, id);
    // The id is passed by reference and comes back as the next free one: four items take 100 to
    // 103. PopupItemClick is then called with these numbers.
    EXPECT_EQ(id, 104);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].Caption, "Pie Arc");
    EXPECT_TRUE(menu[1].Checked);
    arc->PopupItemClick(102);
    EXPECT_EQ(arc->ArcStyle, asChord);
    arc->PopupItemClick(103);
    // The last item exchanges the two angles, which selects the rest of the ellipse: a sweep of
    // 1.5 becomes 2 * pi - 1.5, about 4.783.
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 2);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 0.5);
    // No drawing comes in between, so the click itself has to move the end points along with the
    // angles.
    ExpectPoint(arc->GetPointAt(2), OnEllipse(C, 10, 5, 0, 2));
}

// Arcs keep the centre as point 1, so their ends are points 2 and 3, while a polyline answers its
// first and last points. The zero tolerance demands the stored points themselves.
TEST_F(ElpArcs, StartAndEndPoints)
{
    auto* elp = Add(0.5, 2);
    auto* arc = drawing.Add(TArc::Create(1, C.X, C.Y, 10, 0, pi / 2, 0, 0, 1, 0, asOpen, nullptr, true, &drawing));
    auto* line = drawing.Add(TPolyline::Create({DoublePoint(1, 1), DoublePoint(2, 2), DoublePoint(3, 3),
                                                DoublePoint(4, 4), DoublePoint(5, 5)},
                                               1, 0, 0, 1, 0, 0, false, nullptr, true, &drawing));
    struct Case {
        TFigure* figure;
        int start, end;
    } cases[] = {{elp, 2, 3}, {arc, 2, 3}, {line, 1, 5}};
    for (const Case& c : cases) {
        TDoublePoint s, e;
        c.figure->GetStartPoint(s);
        c.figure->GetEndPoint(e);
        ExpectPoint(s, c.figure->GetPointAt(c.start), 0);
        ExpectPoint(e, c.figure->GetPointAt(c.end), 0);
    }
    TDoublePoint s;
    arc->GetStartPoint(s);
    ExpectPoint(s, DoublePoint(C.X + 10, C.Y));
}

// ---- records ------------------------------------------------------------------------------------------

std::unique_ptr<TFigure> ReadBack(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    // The stream gets a view of the caller's bytes. The tests pass temporary vectors, which live
    // until the whole call expression ends, and that covers the reading.
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    return ReadFigure(stream, nullptr, drawing, true);
}

std::vector<uint8_t> Hex(std::string_view hex)
{
    std::vector<uint8_t> out;
    // The condition i + 1 < size drops an odd last digit and also copes with an empty text, where
    // size - 1 would wrap around. Characters that are not hex digits make stoi throw or stop
    // early.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST_F(ElpArcs, RecordBytesAndOlderTags)
{
    auto arc = TElpArc::Create(DoublePoint(1, 2), 3, 2, 0, 0.5, 0, asChord, {1, 0, 0x0000FF}, {1, 0x00FF00},
                               {nullptr, true, nullptr});
    const std::vector<uint8_t> bytes = FigureRecordBytes(*arc);
    const std::vector<uint8_t> tail = Hex("b442617365456e6400"
                                          "5a01"                 // brush style 1
                                          "5b02"                 // chord
                                          "1400ff0000"           // brush colour
                                          "de0000000000000840"   // ALen 3
                                          "df0000000000000040"   // BLen 2
                                          "dc0000000000000000"   // start 0
                                          "dd000000000000e03f"); // end 0.5
    // This has to be a fatal check: with a record shorter than the tail, the iterator below would
    // point before its beginning.
    ASSERT_GT(bytes.size(), tail.size());
    // Comparing from the end pins the arc's own fields, their order and their encoding without
    // fixing the bytes that come before them.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - long(tail.size())));

    // An older record's tag 21 sets the base radius; every field survives
    // the reading and a copy.
    TMemoryStream extra;
    extra.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    // A tag can simply be appended, since the fields are read on to the end of the stream. The old
    // radius is stored in tenths, so 125 is read as 12.5.
    WriteTaggedInt(TElpArc::tagOldRadius, extra, 125);
    auto read = ReadBack({extra.Bytes().begin(), extra.Bytes().end()}, &drawing);
    auto* r = dynamic_cast<TElpArc*>(read.get());
    ASSERT_NE(r, nullptr);
    // The row style is set after the reading, so that the loop below can tell whether Clone
    // carries it over.
    r->RowStyle = 2;
    auto clone = r->Clone();
    for (TElpArc* f : {r, dynamic_cast<TElpArc*>(clone.get())}) {
        ASSERT_NE(f, nullptr);
        EXPECT_DOUBLE_EQ(f->Radius, 12.5);
        EXPECT_DOUBLE_EQ(f->ElpALen, 3);
        EXPECT_DOUBLE_EQ(f->ElpBLen, 2);
        EXPECT_DOUBLE_EQ(f->ArcSAngle, 0);
        EXPECT_DOUBLE_EQ(f->ArcFAngle, 0.5);
        EXPECT_EQ(f->ArcStyle, asChord);
        EXPECT_EQ(f->BrushColor, 0x00FF00);
        EXPECT_EQ(f->BrushStyle, 1);
        EXPECT_EQ(f->PenColor, 0x0000FF);
        EXPECT_EQ(f->RowStyle, 2);
        for (int i = 1; i <= 4; ++i)
            ExpectPoint(f->GetPointAt(i), arc->GetPointAt(i), 0);
    }
}

TEST_F(ElpArcs, HostileAndShortRecords)
{
    auto arc = TElpArc::Create(DoublePoint(5, 5), 3, 2, 0.5, 1, 0, asOpen, {1, 0, 0}, {1, 0},
                               {nullptr, true, nullptr});
    const std::vector<uint8_t> good = FigureRecordBytes(*arc);
    TMemoryStream bad;
    bad.WriteBuffer(good.data(), int64_t(good.size()));
    // The bad values follow the good ones under the same tags. A reader that accepted them would
    // overwrite the valid fields, so the old values below show that infinity, NaN and an unknown
    // style are each passed over.
    WriteTaggedDouble(TElpArc::tagALen, bad, std::numeric_limits<double>::infinity());
    WriteTaggedDouble(TElpArc::tagStartAngle, bad, std::numeric_limits<double>::quiet_NaN());
    WriteTaggedByte(TElpArc::tagArcStyle, bad, 7);
    auto read = ReadBack({bad.Bytes().begin(), bad.Bytes().end()});
    auto* r = dynamic_cast<TElpArc*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->ElpALen, 3);
    EXPECT_DOUBLE_EQ(r->ArcSAngle, 0.5);
    EXPECT_EQ(r->ArcStyle, asOpen);

    // A record with the centre alone gets its axis from the stored rotation
    // and its ends from the angles.
    TMemoryStream shortRecord;
    // The record is built by hand in reading order: the class name comes first, then a second
    // string, then the base's tagged fields and at last the arc's own.
    WriteStreamString(shortRecord, "TElpArc");
    WriteStreamString(shortRecord, "E");
    WriteTaggedDouble(221, shortRecord, pi / 2); // the base's Angle
    TMemoryStream centre;
    centre.WriteDouble(5);
    centre.WriteDouble(5);
    // The block of points holds two doubles, one point in place of the arc's four. The other three
    // have to be worked out after the reading.
    WriteTaggedBlock(152, shortRecord, centre.Bytes().data(), centre.Size());
    // This string closes the base's part, so the arc's own tags have to come after it.
    WriteTaggedString(180, shortRecord, "BaseEnd");
    WriteTaggedDouble(TElpArc::tagALen, shortRecord, 3);
    WriteTaggedDouble(TElpArc::tagBLen, shortRecord, 2);
    WriteTaggedDouble(TElpArc::tagStartAngle, shortRecord, 0);
    WriteTaggedDouble(TElpArc::tagFinishAngle, shortRecord, pi / 2);
    auto fromShort = ReadBack({shortRecord.Bytes().begin(), shortRecord.Bytes().end()});
    auto* s = dynamic_cast<TElpArc*>(fromShort.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PointCount, 4);
    EXPECT_NEAR(s->AxisAngle(), pi / 2, 1e-12);
    // The axis points straight up, so frame angle 0 lies 3 above the centre (5, 5), at (5, 8).
    // Frame angle pi / 2 then points left with the B radius 2, which gives (3, 5) for the end.
    ExpectPoint(s->GetPointAt(2), DoublePoint(5, 8));
    ExpectPoint(s->GetPointAt(3), DoublePoint(3, 5));
}

} // namespace
} // namespace orvane::test
