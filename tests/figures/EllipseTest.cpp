// The round shapes: ellipse, circle and arc. Creation by tracer, drawing,
// handles and their drags, transforms, hit tests, extents, splitting and
// intersections, records (golden bytes, older tags, hostile values).

#include "tests/support/FakeDrawing.h"

#include "figures/Ellipse.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "geometry/TaggedStream.h"
#include "platform/RecordingCanvas.h"
#include "render/DrawEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;
// Compares unequal to everything, itself included, so the tests below pass it in as an angle,
// radius, coordinate or record value but never name it as an expected result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Checks X and Y apart, so the tolerance is a square around the point rather than a distance.
// Failures are reported at these two lines, which is why callers in loops set SCOPED_TRACE. Arc
// ends need a wider tolerance such as 1e-4, because drawing cuts them to four decimals.
void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

// Holds one drawing per test. The Add helpers hand the figure to that drawing and return a plain
// pointer, which is good only while the figure stays in its list: clearing the list, or scaling a
// circle by unequal factors, ends that.
class RoundShapes : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registration has to bear being repeated within one
    // process.
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    TLayer* layer() { return drawing.LayerAt(0); }
    // Brush style 1 leaves the inside clear and 0 fills it. The choice decides whether a click at
    // the centre is a hit, so the hit tests depend on this default.
    TEllipse* AddEllipse(double cx, double cy, double a, double b, double angle, int brushStyle = 1)
    {
        return drawing.Add(TEllipse::Create(DoublePoint(cx, cy), a, b, angle, {1, 0, 0},
                                            {brushStyle, 0x00FFFF}, {layer(), true, &drawing}));
    }
    TCircle* AddCircle(double cx, double cy, double r, int brushStyle = 1)
    {
        return drawing.Add(TCircle::Create(1, cx, cy, r, 0, 0, brushStyle, 0x00FFFF, layer(), true, &drawing));
    }
    // The sweep runs counter-clockwise from s to f, in radians. With f below s it passes through
    // angle 0, and with s equal to f it is the whole circle.
    TArc* AddArc(double cx, double cy, double r, double s, double f, TArcStyle style = asOpen, int brushStyle = 1)
    {
        return drawing.Add(TArc::Create(1, cx, cy, r, s, f, 0, 0, brushStyle, 0x00FFFF, style, layer(), true,
                                        &drawing));
    }
    // Keeps the order in which BuildHandles adds the handles. Tests pick them by position, such as
    // handles[3] for the ellipse's rotation handle.
    std::vector<TModPoint*> Handles(TFigure& figure)
    {
        std::vector<TModPoint*> list;
        figure.BuildHandles(list);
        return list;
    }
};

// ---- creation ------------------------------------------------------------------------------

TEST_F(RoundShapes, EllipseToolTakesCentreAxisAndCrossRadius)
{
    auto tracer = TEllipse::Class().CreateTracer(10, 10);
    auto* ellipse = dynamic_cast<TEllipse*>(tracer.get());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_FALSE(ellipse->InDrawing);
    EXPECT_EQ(ellipse->PenColor, TracerColor);
    EXPECT_EQ(ellipse->PenStyle, 1);
    // The ellipse's tracer has brush style 0, where the circle's tracer has 1.
    EXPECT_EQ(ellipse->BrushStyle, 0);

    // The pointer is 3 and 4 away from the centre (10, 10), so the distance is a whole 5. The
    // click after it uses 6 and 8 for 10.
    ellipse->TraceMove(1, 13, 14); // D = 5: both radii follow
    EXPECT_DOUBLE_EQ(ellipse->ElpALen, 5);
    EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 5);
    EXPECT_FALSE(ellipse->TraceClick(2, 16, 18)); // D = 10
    EXPECT_DOUBLE_EQ(ellipse->ElpALen, 10);
    EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 10);
    // From the second step on, the pointer's distance sets the cross radius alone: (10, 13) is 3
    // from the centre, and the axis radius keeps the 10 fixed by the click.
    ellipse->TraceMove(2, 10, 13);
    EXPECT_DOUBLE_EQ(ellipse->ElpALen, 10);
    EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 3);
    EXPECT_FALSE(ellipse->TraceClick(4, 0, 0)); // no such step
    EXPECT_TRUE(ellipse->TraceClick(3, 10, 14));
    EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 4);

    auto made = TEllipse::Class().CreateFromTracer(&drawing, layer(), *tracer);
    auto* result = dynamic_cast<TEllipse*>(made.get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->InDrawing);
    EXPECT_EQ(result->Layer, layer());
    // The tracer hands over its geometry but not its pen: it was drawn with TracerColor and style
    // 1, while the made figure has another colour and style 3.
    EXPECT_EQ(result->PenWidth, 2);
    EXPECT_EQ(result->PenColor, 0x123456);
    EXPECT_EQ(result->PenStyle, 3);
    EXPECT_EQ(result->BrushColor, 0xFFFFFF);
    EXPECT_EQ(result->BrushStyle, 0);
    EXPECT_DOUBLE_EQ(result->ElpALen, 10);
    EXPECT_DOUBLE_EQ(result->ElpBLen, 4);
    EXPECT_DOUBLE_EQ(result->AxisAngle(), 0); // the tool makes unturned ellipses
    ExpectPoint(result->GetPointAt(1), 10, 10);
    // Point 2 is the end of the axis: centre X 10 plus the axis radius 10 at angle 0.
    ExpectPoint(result->GetPointAt(2), 20, 10);
}

TEST_F(RoundShapes, CircleToolUsesTheBaseTracer)
{
    auto tracer = TCircle::Class().CreateTracer(5, 5);
    auto* circle = dynamic_cast<TCircle*>(tracer.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Radius, 0);
    EXPECT_EQ(circle->PenColor, TracerColor);
    EXPECT_EQ(circle->PenStyle, 1);
    EXPECT_EQ(circle->BrushColor, 0xFFFFFF);
    EXPECT_EQ(circle->BrushStyle, 1);
    EXPECT_FALSE(circle->InDrawing);
    // The step number plays no part for a circle: any move sets the radius to the pointer's
    // distance from the centre, here (5 + moves) - 5.
    for (int moves : {1, 2, 7}) {
        circle->TraceMove(moves, 5 + moves, 5);
        EXPECT_DOUBLE_EQ(circle->Radius, moves);
    }
    // The first click number does not end the tool and the second does. Neither call may read its
    // coordinates.
    EXPECT_FALSE(circle->TraceClick(1, 0, 0));
    EXPECT_TRUE(circle->TraceClick(2, 0, 0));
    // Taking the click's point (0, 0) would have given about 7.07, so an exact 7 shows that it was
    // ignored.
    EXPECT_DOUBLE_EQ(circle->Radius, 7); // the click leaves the radius of the last move

    auto made = TCircle::Class().CreateFromTracer(&drawing, layer(), *tracer);
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->Radius, 7);
    EXPECT_EQ(made->PenColor, 0x123456);
    EXPECT_TRUE(made->InDrawing);
}

TEST_F(RoundShapes, ArcToolTakesRadiusStartAndEnd)
{
    auto tracer = TArc::Class().CreateTracer(0, 0);
    auto* arc = dynamic_cast<TArc*>(tracer.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcStyle, asOpen);
    // Until the start is clicked, both angles follow the pointer together, along with the radius:
    // (0, 4) is straight up at distance 4, hence pi / 2 twice.
    arc->TraceMove(1, 0, 4);
    EXPECT_DOUBLE_EQ(arc->Radius, 4);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, pi / 2);
    EXPECT_FALSE(arc->TraceClick(2, 5, 0));
    EXPECT_DOUBLE_EQ(arc->Radius, 5);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 0);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 0);
    // Once the start is fixed, a move turns just the end angle. The pointer is 1 away from the
    // centre, yet the radius has to stay 5.
    arc->TraceMove(2, -1, 0);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, pi);
    EXPECT_DOUBLE_EQ(arc->Radius, 5);
    EXPECT_TRUE(arc->TraceClick(3, 0, 1));
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, pi / 2);

    auto made = TArc::Class().CreateFromTracer(&drawing, layer(), *tracer);
    auto* result = dynamic_cast<TArc*>(made.get());
    ASSERT_NE(result, nullptr);
    EXPECT_DOUBLE_EQ(result->Radius, 5);
    EXPECT_DOUBLE_EQ(result->ArcSAngle, 0);
    EXPECT_DOUBLE_EQ(result->ArcFAngle, pi / 2);
    EXPECT_EQ(result->ArcStyle, asOpen); // the drawing's default
    // The three points are the centre, the start and the end of the arc.
    EXPECT_EQ(result->PointCount, 3);
}

// ---- the ellipse's axis ------------------------------------------------------------------------

TEST_F(RoundShapes, AxisAngleFollowsTheAxisPoint)
{
    struct Case {
        const char* name;
        TDoublePoint axis;
        double angle;
    };
    // An axis point on the centre has no direction. The expected angle is pi, the same as for a
    // point to the left, and not the 0 one might assume.
    const Case cases[] = {
        {"above", DoublePoint(10, 15), pi / 2},     {"below", DoublePoint(10, 5), -pi / 2},
        {"left", DoublePoint(4, 10), pi},           {"on the centre", DoublePoint(10, 10), pi},
        {"right", DoublePoint(12, 10), 0},          {"up right", DoublePoint(11, 11), pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 0.3, which is none of the expected angles, so a case cannot pass because the
        // angle was left as it was.
        auto* ellipse = AddEllipse(10, 10, 6, 3, 0.3);
        ellipse->SetPointAt(2, c.axis);
        TRecordingCanvas canvas;
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        // Moving point 2 is followed by a draw before Angle is read: drawing has to bring the
        // field into line with the point.
        ellipse->Draw(engine, false);
        EXPECT_NEAR(ellipse->Angle, c.angle, 1e-12);
    }
}

TEST_F(RoundShapes, EllipseWithoutAxisRadiusKeepsItsTurn)
{
    // With radius 0 the axis point lies on the centre and gives no direction, so the angle has to
    // come from the stored turn. Deriving it from the point would lose pi / 3.
    auto* ellipse = AddEllipse(0, 0, 0, 0, pi / 3);
    EXPECT_NEAR(ellipse->AxisAngle(), pi / 3, 1e-12);
    auto handles = Handles(*ellipse);
    ASSERT_EQ(handles.size(), 1u); // both radii 0: only the rotation handle
    EXPECT_EQ(handles[0]->Index, 4);
    EXPECT_EQ(handles[0]->Kind, hkAxis);
    EXPECT_EQ(handles[0]->Color, 0x0000FF);
    EXPECT_EQ(handles[0]->Shape, 1);
    EXPECT_EQ(handles[0]->Size, 2);
    // The rotation handle stands one axis radius from the centre, which is no distance at all
    // here.
    ExpectPoint(handles[0]->Point, 0, 0);
}

// ---- drawing -----------------------------------------------------------------------------------

struct RecordingEngine {
    // Declared before the engine that draws on it, so it is destroyed after the engine.
    TRecordingCanvas canvas;
    TQVDrawEngine engine;
    RecordingEngine()
    {
        engine.SetCanvas(canvas);
        // Scales by 10 and turns Y over at height 100, so the figure point (10, 10) lands on (100,
        // 900).
        engine.OnConvertPoint = [](double& x, double& y, double&) {
            x *= 10;
            y = (100 - y) * 10;
        };
        // Lengths are scaled by the same 10 but not turned over, so a radius stays positive.
        engine.OnConvertDim = [](double& v) { v *= 10; };
    }
    // The pen of the last drawing call that used one.
    const TCanvasCall* LastShape() const
    {
        // The ops are tried in this order and the first one present wins, even if a call of a
        // later op was recorded after it. A canvas with none of them gives nullptr, so callers
        // check before they use the result.
        for (const char* op : {"StrokePath", "StrokeAndFillPath", "PolyBezier", "Ellipse", "Polygon"}) {
            if (const TCanvasCall* call = canvas.Last(op))
                return call;
        }
        return nullptr;
    }
};

TEST_F(RoundShapes, DrawingColoursAndPenModes)
{
    struct Case {
        const char* name;
        bool inDrawing, grayed, layerDefault;
        TColor pen;
        TPenMode mode;
    };
    // The rubber band differs from the figure in the XOR pen mode alone, because it is not in the
    // drawing. Graying replaces the colour and leaves the mode as it was.
    const Case cases[] = {
        {"figure", true, false, false, 0x112233, pmCopy},
        {"rubber band", false, false, false, 0x112233, pmXor},
        {"grayed", true, true, false, GrayedColor, pmCopy},
        {"layer default", true, false, true, 0x445566, pmCopy},
    };
    layer()->DefaultPenColor = 0x445566;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLayer* onLayer = c.layerDefault ? layer() : nullptr;
        // LayerDefaultColor is a marker, not a colour to draw with: the figure has to look up its
        // layer's DefaultPenColor, 0x445566. The other cases have no layer, so their colour must
        // be their own.
        TColor penColor = c.layerDefault ? LayerDefaultColor : 0x112233;
        std::vector<std::unique_ptr<TFigure>> figures;
        figures.push_back(TEllipse::Create(DoublePoint(10, 10), 5, 3, 0, {1, 0, penColor}, {1, 0},
                                           {onLayer, c.inDrawing, nullptr}));
        figures.push_back(TCircle::Create(1, 10, 10, 5, 0, penColor, 1, 0, onLayer, c.inDrawing, nullptr));
        figures.push_back(TArc::Create(1, 10, 10, 5, 0, 1, 0, penColor, 1, 0, asPie, onLayer, c.inDrawing, nullptr));
        for (auto& figure : figures) {
            SCOPED_TRACE(figure->ClassName());
            // A fresh canvas for each figure, so that LastShape cannot find a call made by the one
            // before.
            RecordingEngine r;
            figure->Draw(r.engine, c.grayed);
            const TCanvasCall* call = r.LastShape();
            ASSERT_NE(call, nullptr) << r.canvas.Ops();
            EXPECT_EQ(call->pen.Color, c.pen);
            EXPECT_EQ(call->pen.Mode, c.mode);
        }
    }
}

TEST_F(RoundShapes, ArcDrawingPlacesItsEndsAndAngles)
{
    // Points 2 and 3 become the drawn ends, cut to four decimals.
    auto* arc = AddArc(1, 2, 3, pi / 6, pi);
    // Moves the start away from the arc on purpose: if the point is right afterwards, it was the
    // draw that put it back from radius and angle.
    arc->SetPointAt(2, DoublePoint(0, 0));
    RecordingEngine r;
    arc->Draw(r.engine, false);
    const TDoublePoint start = arc->GetPointAt(2);
    // The start is at 1 + 3 * 0.8660 = 3.598 and 2 + 3 * 0.5 = 3.5. The tolerance leaves room for
    // the cut digits.
    ExpectPoint(start, 1 + 3 * std::cos(pi / 6), 2 + 3 * std::sin(pi / 6), 2e-4);
    for (double v : {start.X, start.Y})
        EXPECT_DOUBLE_EQ(v * 1e4, std::trunc(v * 1e4)); // four decimals at most
    // The end angle pi points left: 1 - 3 = -2 at the centre's height.
    ExpectPoint(arc->GetPointAt(3), -2, 2, 1e-4);

    // Both angles 0: the arc takes them from its points.
    auto* fresh = AddArc(0, 0, 5, 0, 0);
    // Angles of 0 and 0 count as not set here, so the points lead and the angles follow, the
    // reverse of the arc above. Straight up from the centre gives pi / 2, straight left gives pi.
    fresh->SetPointAt(2, DoublePoint(0, 5));
    fresh->SetPointAt(3, DoublePoint(-5, 0));
    fresh->Draw(r.engine, false);
    EXPECT_DOUBLE_EQ(fresh->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(fresh->ArcFAngle, pi);
}

TEST_F(RoundShapes, CircleMarksItsCentre)
{
    auto* circle = AddCircle(10, 10, 5);
    RecordingEngine r;
    // The centre mark is drawn by its own call and not by Draw, so this canvas holds nothing but
    // the decoration.
    circle->DrawDecorations(r.engine);
    EXPECT_GT(r.canvas.Calls().size(), 0u);
    bool red = false;
    // Either the pen or the brush may carry the red, so the test does not tie down how the mark is
    // drawn. Colours keep red in the low byte, hence 0x0000FF.
    for (const TCanvasCall& call : r.canvas.Calls())
        red = red || call.pen.Color == 0x0000FF || call.brush.Color == 0x0000FF;
    EXPECT_TRUE(red) << r.canvas.Ops();
}

// ---- handles -----------------------------------------------------------------------------------

TEST_F(RoundShapes, HandlesOfEachShape)
{
    struct Expected {
        int index;
        uint8_t kind;
        TColor color;
        uint8_t shape;
        double size;
        double x, y;
    };
    auto check = [](const std::vector<TModPoint*>& handles, const std::vector<Expected>& expected) {
        // A wrong count leaves the lambda here, before the loop could read past the shorter list.
        // It does not end the calling test, whose later blocks still run.
        ASSERT_EQ(handles.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(handles[i]->Index, expected[i].index);
            EXPECT_EQ(handles[i]->Kind, expected[i].kind);
            EXPECT_EQ(handles[i]->Color, expected[i].color);
            EXPECT_EQ(handles[i]->Shape, expected[i].shape);
            EXPECT_EQ(handles[i]->Size, expected[i].size);
            ExpectPoint(handles[i]->Point, expected[i].x, expected[i].y, 1e-9);
        }
    };
    {
        SCOPED_TRACE("ellipse turned by 90 degrees");
        // Turned by 90 degrees the axis points up, so its end is at 10 + 6 = 16. The cross radius
        // lies a quarter turn further on, to the left at 10 - 3 = 7. The rotation handle takes the
        // far end of the axis, 10 - 6 = 4.
        check(Handles(*AddEllipse(10, 10, 6, 3, pi / 2)), {
                                                            {1, hkPoint, 0xFF0000, 2, 3, 10, 10},
                                                            {2, hkAxis, 0x0000FF, 0, 2, 10, 16},
                                                            {3, hkAxis, 0x0000FF, 0, 2, 7, 10},
                                                            {4, hkAxis, 0x008000, 1, 4, 10, 4},
                                                        });
    }
    {
        SCOPED_TRACE("circle");
        // The four handles share index 0 because dragging any of them does the same thing, setting
        // the radius. Their order is top, bottom, right, left.
        check(Handles(*AddCircle(10, 10, 4)), {
                                                 {0, hkRadius, 0xFF0000, 0, 3, 10, 14},
                                                 {0, hkRadius, 0xFF0000, 0, 3, 10, 6},
                                                 {0, hkRadius, 0xFF0000, 0, 3, 14, 10},
                                                 {0, hkRadius, 0xFF0000, 0, 3, 6, 10},
                                             });
    }
    {
        SCOPED_TRACE("arc through angle 0");
        // From 3 pi / 2 to pi / 2 counter-clockwise: the middle is at angle 0 (2 pi).
        auto* arc = AddArc(0, 0, 2, 3 * pi / 2, pi / 2);
        // The plain mean of 3 pi / 2 and pi / 2 is pi, which would put the middle handle at (-2,
        // 0), outside the sweep. Counting the end as 5 pi / 2 gives 2 pi and the point (2, 0).
        check(Handles(*arc), {
                                 {1, hkPoint, 0xFF0000, 2, 3, 0, 0},
                                 {2, hkAxis, 0xFF0000, 0, 3, 0, -2},
                                 {3, hkAxis, 0xFF0000, 0, 3, 0, 2},
                                 {4, hkAxis, 0x0000FF, 1, 2, 2, 0},
                             });
    }
    {
        SCOPED_TRACE("full arc");
        auto handles = Handles(*AddArc(0, 0, 2, 1, 1));
        ASSERT_EQ(handles.size(), 4u);
        // For a whole circle the fourth handle is expected at angle 0, and not opposite the common
        // start and end at angle 1.
        ExpectPoint(handles[3]->Point, 2, 0);
    }
    {
        SCOPED_TRACE("arc of radius 0");
        // With radius 0 the centre, start and end would lie on top of each other, so a single
        // handle is left, the one that can pull the arc open.
        check(Handles(*AddArc(3, 3, 0, 0, pi)), {{4, hkAxis, 0x0000FF, 1, 2, 3, 3}});
    }
}

TEST_F(RoundShapes, EllipseHandleDrags)
{
    struct Case {
        int index;
        double x, y;
        double a, b, angle;
    };
    // Handle 2 sets the axis radius from the pointer's distance, 18 - 10 = 8. Handle 3 sets the
    // cross radius, from offsets 3 and 4 to 5. Handle 4 is the axis's far end, so pulling it up
    // turns the axis down to 3 pi / 2. Index 9 belongs to no handle and changes nothing.
    const Case cases[] = {
        {2, 10, 18, 8, 3, 0},
        {3, 13, 14, 6, 5, 0},
        // The rotation handle (the far end of the axis) follows the pointer.
        {4, 10, 20, 6, 3, 3 * pi / 2},
        {9, 0, 0, 6, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto* ellipse = AddEllipse(10, 10, 6, 3, 0);
        auto copyFigure = ellipse->CreateDragCopy();
        auto* copy = dynamic_cast<TEllipse*>(copyFigure.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->InDrawing);
        EXPECT_EQ(copy->PenColor, TracerColor);
        // Built by hand, so the drag depends on the index alone, and an index that BuildHandles
        // does not produce can be tried too.
        TModPoint handle(ellipse, hkAxis, 0, 0, 2, 0, 0, c.index, 0);
        // The move reshapes the copy shown while dragging, and applying reshapes the figure
        // itself. For the ellipse both have to end up the same, so they are checked together.
        ellipse->HandleDragMove(&drawing, &handle, copy, c.x, c.y, 0);
        ellipse->ApplyHandleDrag(&drawing, &handle, copy, c.x, c.y, 0);
        for (TEllipse* e : {copy, ellipse}) {
            EXPECT_DOUBLE_EQ(e->ElpALen, c.a);
            EXPECT_DOUBLE_EQ(e->ElpBLen, c.b);
            // The remainder takes out whole turns, so -pi / 2 passes for 3 pi / 2.
            EXPECT_NEAR(std::remainder(e->AxisAngle() - c.angle, 2 * pi), 0, 1e-12);
        }
        if (c.index == 4) {
            // The rotation handle now stands where the pointer is.
            auto handles = Handles(*ellipse);
            ASSERT_EQ(handles.size(), 4u);
            // The handle has the pointer's direction but not its distance: the pointer is 10 above
            // the centre, while the axis radius stays 6, so the handle is at 10 + 6 = 16.
            ExpectPoint(handles[3]->Point, 10, 16);
        }
    }
}

TEST_F(RoundShapes, ArcHandleDragsOnCopyAndFigure)
{
    struct Case {
        int index;
        double x, y;
        double copyR, copyS, copyF;
        double r, s, f;
    };
    // Handles 2 and 3 turn one end to the pointer's direction and ignore its distance: (0, 7)
    // gives pi / 2 and (0, -1) gives 3 pi / 2. Handles 4 and 5 set both angles of the copy to 0
    // and leave those of the figure. Handle 5 also gives the copy radius 10, from (6, 8), while
    // the figure keeps 5. Index 6 changes neither.
    const Case cases[] = {
        {2, 0, 7, 5, pi / 2, pi, 5, pi / 2, pi},
        {3, 0, -1, 5, 0, 3 * pi / 2, 5, 0, 3 * pi / 2},
        {4, 3, 4, 5, 0, 0, 5, 0, pi},
        {5, 6, 8, 10, 0, 0, 5, 0, pi},
        {6, 6, 8, 5, 0, pi, 5, 0, pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto* arc = AddArc(0, 0, 5, 0, pi);
        auto copyFigure = arc->CreateDragCopy();
        auto* copy = dynamic_cast<TArc*>(copyFigure.get());
        ASSERT_NE(copy, nullptr);
        TModPoint handle(arc, hkAxis, 0, 0, 2, 0, 0, c.index, 0);
        arc->HandleDragMove(&drawing, &handle, copy, c.x, c.y, 0);
        // The copy is checked before the drag is applied, so these values come from the move
        // alone.
        EXPECT_DOUBLE_EQ(copy->Radius, c.copyR);
        EXPECT_DOUBLE_EQ(copy->ArcSAngle, c.copyS);
        EXPECT_DOUBLE_EQ(copy->ArcFAngle, c.copyF);
        arc->ApplyHandleDrag(&drawing, &handle, copy, c.x, c.y, 0);
        EXPECT_DOUBLE_EQ(arc->Radius, c.r);
        EXPECT_DOUBLE_EQ(arc->ArcSAngle, c.s);
        EXPECT_DOUBLE_EQ(arc->ArcFAngle, c.f);
    }
}

TEST_F(RoundShapes, CircleDragsThroughTheBaseCopy)
{
    auto* circle = AddCircle(10, 10, 4);
    // Set apart from the centre, so that the copy can match it only by taking the field over.
    circle->RotationCentre = DoublePoint(1, 2);
    auto copy = circle->CreateDragCopy();
    ASSERT_NE(dynamic_cast<TCircle*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->InDrawing);
    EXPECT_EQ(copy->PenColor, TracerColor);
    EXPECT_DOUBLE_EQ(copy->Radius, 4);
    EXPECT_EQ(TDoublePoint(copy->RotationCentre), DoublePoint(1, 2));
    TModPoint handle(circle, hkRadius, 0, 0, 3, 0, 0, 0, 0);
    circle->HandleDragMove(&drawing, &handle, copy.get(), 16, 18, 0);
    // The pointer is 6 and 8 from the centre, hence 10. The figure keeps its 4 until the drag is
    // applied.
    EXPECT_DOUBLE_EQ(copy->Radius, 10);
    EXPECT_DOUBLE_EQ(circle->Radius, 4);
    circle->ApplyHandleDrag(&drawing, &handle, copy.get(), 16, 18, 0);
    EXPECT_DOUBLE_EQ(circle->Radius, 10);
    EXPECT_TRUE(circle->ShapeChanged);
}

// ---- transforms ----------------------------------------------------------------------------------

TEST_F(RoundShapes, ArcTransformsCarryTheAngles)
{
    {
        SCOPED_TRACE("mirror across the horizontal through the centre");
        auto* arc = AddArc(3, 3, 2, 0, pi / 2);
        arc->Mirror(DoublePoint(0, 3), DoublePoint(10, 3));
        // Mirroring reverses the direction of the sweep, so the ends change places to keep it
        // counter-clockwise: the old end pi / 2 becomes -pi / 2, that is 3 pi / 2, and is now the
        // start.
        EXPECT_NEAR(arc->ArcSAngle, 3 * pi / 2, 1e-12);
        EXPECT_NEAR(arc->ArcFAngle, 0, 1e-12);
    }
    {
        SCOPED_TRACE("rotate a quarter about the centre");
        auto* arc = AddArc(3, 3, 2, 0, pi / 2);
        arc->Rotate(DoublePoint(3, 3), pi / 2);
        EXPECT_NEAR(arc->ArcSAngle, pi / 2, 1e-9);
        EXPECT_NEAR(arc->ArcFAngle, pi, 1e-9);
    }
    {
        SCOPED_TRACE("radius 0: the angles turn by themselves");
        // With radius 0 the ends fall on the centre and no angle can be found from them, so the
        // transforms have to work on the stored angles.
        auto* arc = AddArc(3, 3, 0, 0.5, 1.5);
        arc->Rotate(DoublePoint(0, 0), 1);
        EXPECT_NEAR(arc->ArcSAngle, 1.5, 1e-12);
        EXPECT_NEAR(arc->ArcFAngle, 2.5, 1e-12);
        arc->Mirror(DoublePoint(0, 0), DoublePoint(1, 0)); // across the x axis
        // Across the x axis the angles 1.5 and 2.5 change sign and then swap, so that start stays
        // below end. They are left negative here and not brought into [0, 2 pi).
        EXPECT_NEAR(arc->ArcSAngle, -2.5, 1e-12);
        EXPECT_NEAR(arc->ArcFAngle, -1.5, 1e-12);
    }
    {
        SCOPED_TRACE("flip the vertical zero");
        auto* arc = AddArc(3, 3, 2, 0, pi / 2);
        // Turns over the vertical zero and passes the horizontal one as it is, so X has to stay 3
        // while Y is measured from the other edge.
        arc->FlipAxes(uint8_t(arc->VertZero == 0 ? 1 : 0), uint8_t(arc->HorzZero));
        // 2 pi - 0 is brought back to 0: the angles stay in [0, 2 pi).
        EXPECT_NEAR(arc->ArcSAngle, 2 * pi - pi / 2, 1e-12);
        EXPECT_NEAR(arc->ArcFAngle, 0, 1e-12);
        ExpectPoint(arc->GetPointAt(1), 3, drawing.WorkHeight() - 3);
    }
}

TEST_F(RoundShapes, ScalingRoundShapes)
{
    {
        SCOPED_TRACE("circle, equal factors");
        auto* circle = AddCircle(10, 10, 3);
        circle->Scale(DoublePoint(0, 0), 2, 2);
        EXPECT_EQ(drawing.FigureAt(0), circle);
        EXPECT_DOUBLE_EQ(circle->Radius, 6);
        ExpectPoint(circle->GetPointAt(1), 20, 20);
        circle->Scale(DoublePoint(0, 0), -0.5, -0.5); // half round: still a radius, not a negative length
        EXPECT_DOUBLE_EQ(circle->Radius, 3);
        double maxX, maxY, minX, minY;
        circle->GetExtent(maxX, maxY, minX, minY);
        // A negative radius would turn the box inside out, with its least X above its greatest.
        EXPECT_LT(minX, maxX);
        ExpectPoint(circle->GetPointAt(1), -10, -10);
    }
    // Empties the list so that the next block can count on indexes from 0. The circle pointer of
    // the block above ends here.
    drawing.figures.clear();
    {
        SCOPED_TRACE("circle, unequal factors: an ellipse takes its place");
        // Stands in front of the scaled circle, so the ellipse has to turn up at index 1, the
        // circle's own place, to pass.
        AddCircle(1, 1, 1);
        TCircle* circle = AddCircle(10, 10, 3);
        circle->Select();
        EXPECT_EQ(drawing.handles.size(), 4u);
        // From here on `circle` is no longer in the list and must not be used. The test goes on
        // with the figure found at its index.
        circle->Scale(DoublePoint(10, 10), 2, 1);
        ASSERT_EQ(drawing.FigureCount(), 2);
        auto* ellipse = dynamic_cast<TEllipse*>(drawing.FigureAt(1));
        ASSERT_NE(ellipse, nullptr);
        // The axis radius takes the X factor, 3 * 2 = 6, and the cross radius the Y factor, 3 * 1
        // = 3.
        EXPECT_DOUBLE_EQ(ellipse->ElpALen, 6);
        EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 3);
        EXPECT_EQ(ellipse->Layer, layer());
        EXPECT_TRUE(ellipse->InDrawing);
        EXPECT_TRUE(drawing.handles.empty()); // the circle's handles went with it
    }
    {
        SCOPED_TRACE("circle outside the figure list stays");
        // Knows the drawing but was not added to its list, so there is no place for an ellipse to
        // take. The unequal scaling then leaves the radius as it was.
        auto loose = TCircle::Create(1, 0, 0, 2, 0, 0, 1, 0, layer(), true, &drawing);
        loose->Scale(DoublePoint(0, 0), 3, 1);
        EXPECT_DOUBLE_EQ(loose->Radius, 2);
    }
    {
        SCOPED_TRACE("turned ellipse");
        auto* ellipse = AddEllipse(0, 0, 4, 2, pi / 2);
        ellipse->Scale(DoublePoint(0, 0), 3, 0.5);
        EXPECT_NEAR(ellipse->ElpALen, 2, 1e-9); // the axis is vertical: it takes SY
        // The cross radius runs along X and takes that factor, 2 * 3 = 6. It may end up longer
        // than the axis radius, and the two are not swapped.
        EXPECT_NEAR(ellipse->ElpBLen, 6, 1e-9);
    }
}

// ---- hit tests, extents ----------------------------------------------------------------------------

TEST_F(RoundShapes, HitTests)
{
    auto* ellipse = AddEllipse(20, 20, 10, 5, 0);
    auto* circle = AddCircle(60, 30, 8);
    auto* arc = AddArc(20, 50, 8, 0, pi / 2);
    struct Case {
        const char* name;
        TFigure* figure;
        double x, y;
        bool hit;
    };
    // The figures here have clear insides, so a hit needs the outline. The point (12, 50) is on
    // the arc's circle, 8 from its centre at angle pi, but the sweep ends at pi / 2.
    const Case cases[] = {
        {"ellipse axis end", ellipse, 30, 20, true},
        {"ellipse cross end", ellipse, 20, 25, true},
        {"ellipse centre, clear", ellipse, 20, 20, false},
        {"circle ring", circle, 68, 30, true},
        {"circle centre, clear", circle, 60, 30, false},
        {"arc in its sweep", arc, 20 + 8 * std::cos(pi / 4), 50 + 8 * std::sin(pi / 4), true},
        {"arc on the circle outside its sweep", arc, 12, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.figure->HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(RoundShapes, FilledShapesAreHitThroughTheirRegion)
{
    struct Case {
        const char* name;
        TArcStyle style;
        double s, f;
        bool inside;
    };
    // An open half arc encloses nothing and is not hit inside, even with a filling brush. An open
    // arc whose angles are equal is a whole circle, so it does have an inside.
    const Case cases[] = {
        {"open arc", asOpen, 0, pi, false},
        {"pie", asPie, 0, pi, true},
        {"chord", asChord, 0, pi, true},
        {"open full circle", asOpen, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* arc = AddArc(40, 30, 10, c.s, c.f, c.style, 0);
        // Keep the draw before the hit test: the inside is tested through the figure's region, and
        // these figures have not been drawn until now.
        arc->Draw(drawing.Engine(), false);
        // Three above the centre of a circle of radius 10, the point is well away from the ring,
        // so a hit can come only from the inside.
        EXPECT_EQ(arc->HitTest(40, 33), c.inside);
    }
    auto* circle = AddCircle(20, 20, 5, 0);
    auto* ellipse = AddEllipse(60, 20, 8, 4, 0.3, 0);
    circle->Draw(drawing.Engine(), false);
    ellipse->Draw(drawing.Engine(), false);
    EXPECT_TRUE(circle->HitTest(21, 21));
    EXPECT_TRUE(ellipse->HitTest(61, 20));
    EXPECT_FALSE(ellipse->HitTest(80, 40));
}

TEST_F(RoundShapes, AngleInArc)
{
    struct Case {
        double s, f, a;
        bool in;
    };
    // From 5 to 1 the sweep passes 0, so 0.5 and 5.5 are in and 3 is out. The ends count as in.
    // Equal angles take in any angle, even -7. NaN has to be out for both orders: testing 5 to 1
    // as "not between 1 and 5" would let it in.
    const Case cases[] = {
        {5, 1, 0.5, true}, {5, 1, 5.5, true}, {5, 1, 3, false},  {1, 5, 3, true},    {1, 5, 5, true},
        {1, 5, 5.5, false}, {2, 2, -7, true}, {1, 5, NaN, false}, {5, 1, NaN, false}, {NaN, 1, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.f << " " << c.a);
        // No layer and no drawing are given: the question is pure geometry and must not need them.
        auto arc = TArc::Create(1, 0, 0, 1, c.s, c.f, 0, 0, 1, 0, asOpen, nullptr, true, nullptr);
        EXPECT_EQ(arc->AngleInArc(c.a), c.in);
    }
}

TEST_F(RoundShapes, Extents)
{
    struct Case {
        const char* name;
        std::unique_ptr<TFigure> figure;
        double maxX, maxY, minX, minY;
    };
    // A pie's box takes in the centre, and the quarter fills just the square from (0, 0) to (2,
    // 2). The half chord reaches from -2 to 2 but no lower than its straight edge at 0. Upright,
    // the ellipse's radii change places: 1 across and 4 up.
    Case cases[] = {
        {"circle", TCircle::Create(1, 5, 6, 2, 0, 0, 1, 0, nullptr, true, nullptr), 7, 8, 3, 4},
        {"ellipse turned upright",
         TEllipse::Create(DoublePoint(0, 0), 4, 1, pi / 2, {1, 0, 0}, {1, 0}, {nullptr, true, nullptr}), 1, 4,
         -1, -4},
        {"quarter pie", TArc::Create(1, 0, 0, 2, 0, pi / 2, 0, 0, 1, 0, asPie, nullptr, true, nullptr), 2, 2,
         0, 0},
        {"half chord", TArc::Create(1, 0, 0, 2, 0, pi, 0, 0, 1, 0, asChord, nullptr, true, nullptr), 2, 2, -2,
         0},
        // Angles that are no number: the box shrinks to the centre.
        {"arc without angles", TArc::Create(1, 1, 1, 2, NaN, 1, 0, 0, 1, 0, asOpen, nullptr, true, nullptr),
         1, 1, 1, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is no expected value, so an output that GetExtent leaves unset fails. Mind the order
        // of the arguments: both maxima come before the minima.
        double maxX = 99, maxY = 99, minX = 99, minY = 99;
        c.figure->GetExtent(maxX, maxY, minX, minY);
        EXPECT_NEAR(maxX, c.maxX, 1e-6);
        EXPECT_NEAR(maxY, c.maxY, 1e-6);
        EXPECT_NEAR(minX, c.minX, 1e-6);
        EXPECT_NEAR(minY, c.minY, 1e-6);
    }
}

// ---- splitting and intersections --------------------------------------------------------------------

TEST_F(RoundShapes, SplittingCirclesAndArcs)
{
    auto* circle = AddCircle(0, 0, 5);
    circle->PenWidth = 3;
    TOwnedFigureList pieces;
    EXPECT_FALSE(circle->SplitAt(DoublePoint(1, 1), pieces));
    EXPECT_TRUE(pieces.empty());
    ASSERT_TRUE(circle->SplitAt(DoublePoint(0, 5), pieces));
    // One cut opens a circle without dividing it, so there is one piece, whose start and end are
    // both at the cut, pi / 2.
    ASSERT_EQ(pieces.size(), 1u);
    auto* opened = dynamic_cast<TArc*>(pieces[0].get());
    ASSERT_NE(opened, nullptr);
    EXPECT_DOUBLE_EQ(opened->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(opened->ArcFAngle, pi / 2);
    EXPECT_EQ(opened->ArcStyle, asOpen);
    // Set to 3 on the circle before the split, since the helper's own width of 1 could not be told
    // from a default.
    EXPECT_EQ(opened->PenWidth, 3);
    EXPECT_EQ(opened->Layer, layer());
    EXPECT_TRUE(opened->InDrawing);

    auto* arc = AddArc(0, 0, 5, 0, pi, asChord);
    // Emptied so that the count below is of this arc's pieces alone.
    pieces.clear();
    EXPECT_FALSE(arc->SplitAt(DoublePoint(0, -5), pieces)); // on the circle, outside the arc
    EXPECT_FALSE(arc->SplitAt(DoublePoint(5, 0), pieces));  // at its start: nothing to cut
    ASSERT_TRUE(arc->SplitAt(DoublePoint(0, 5), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    auto* first = dynamic_cast<TArc*>(pieces[0].get());
    auto* second = dynamic_cast<TArc*>(pieces[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->ArcSAngle, 0);
    // The cut at (0, 5) is at pi / 2: the first piece ends there and the second starts there, so
    // together they cover the old sweep from 0 to pi.
    EXPECT_DOUBLE_EQ(first->ArcFAngle, pi / 2);
    EXPECT_DOUBLE_EQ(second->ArcSAngle, pi / 2);
    EXPECT_DOUBLE_EQ(second->ArcFAngle, pi);
    EXPECT_EQ(first->ArcStyle, asChord);
    ExpectPoint(first->GetPointAt(3), 0, 5, 1e-4); // the pieces meet at the cut
    ExpectPoint(second->GetPointAt(2), 0, 5, 1e-4);
}

TEST_F(RoundShapes, Intersections)
{
    struct Case {
        const char* name;
        TFigure* figure;
        TDoublePoint a, b;
        size_t count;
    };
    auto* circle = AddCircle(0, 0, 5);
    auto* ellipse = AddEllipse(0, 0, 10, 5, 0);
    auto* arc = AddArc(0, 0, 5, 0, pi);
    // Crossings count only within the segment: from the centre to (10, 0) there is one, and to (1,
    // 0) none. For the arc they must also lie in its sweep: the line at Y -3 meets the full circle
    // at X -4 and 4, but both points are below the upper half.
    const Case cases[] = {
        {"circle, through", circle, DoublePoint(-10, 0), DoublePoint(10, 0), 2},
        {"circle, from inside", circle, DoublePoint(0, 0), DoublePoint(10, 0), 1},
        {"circle, short", circle, DoublePoint(0, 0), DoublePoint(1, 0), 0},
        {"ellipse, across", ellipse, DoublePoint(0, -10), DoublePoint(0, 10), 2},
        {"ellipse, along", ellipse, DoublePoint(-20, 0), DoublePoint(20, 0), 2},
        {"arc, vertical", arc, DoublePoint(0, -10), DoublePoint(0, 10), 1},
        {"arc, below", arc, DoublePoint(-10, -3), DoublePoint(10, -3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a point already in the list. As the size must then equal the count, the call
        // has to replace the old content, and to empty it when nothing is crossed.
        TDoublePointArr points = {DoublePoint(99, 99)};
        EXPECT_EQ(c.figure->IntersectSegment(c.a, c.b, points), c.count > 0);
        EXPECT_EQ(points.size(), c.count);
    }
    TDoublePointArr points;
    ASSERT_TRUE(arc->IntersectSegment(DoublePoint(0, -10), DoublePoint(0, 10), points));
    ExpectPoint(points[0], 0, 5, 1e-9);
}

// ---- Bezier chains ------------------------------------------------------------------------------------

TEST_F(RoundShapes, CurveChains)
{
    auto* circle = AddCircle(0, 0, 2);
    TDoublePointArr chain = circle->CurveChain();
    // A chain is a first point and three more for each Bezier segment, so four quarters make 1 + 4
    // * 3 = 13.
    ASSERT_EQ(chain.size(), 13u);
    ExpectPoint(chain.front(), chain.back().X, chain.back().Y, 1e-12);

    auto* pie = AddArc(0, 0, 2, 0, pi / 2, asPie);
    chain = pie->CurveChain();
    // A quarter arc is one segment of 4 points, and the two straight sides add 3 points each.
    ASSERT_EQ(chain.size(), 4u + 6u);
    // The last two segments are straight: out of the arc's end to the centre and back.
    const TDoublePoint last = chain[3];
    ExpectPoint(chain[6], 0, 0);
    // Straight sides are segments too. The first control point is a quarter of the way from the
    // arc's end to the centre, so three quarters of the end's offset remain.
    ExpectPoint(chain[4], last.X * 0.75, last.Y * 0.75, 1e-12);
    // Tolerance 0: the chain has to close on the very point it began with, not on one computed
    // again.
    ExpectPoint(chain[9], chain[0].X, chain[0].Y, 0);

    auto* chord = AddArc(0, 0, 2, 0, pi, asChord);
    // A half circle takes two segments, 7 points, and the chord closing it one more segment of 3.
    EXPECT_EQ(chord->CurveChain().size(), 7u + 3u);

    auto* ellipse = AddEllipse(0, 0, 4, 2, 0);
    ellipse->SetPointAt(2, DoublePoint(0, 1)); // turned upright since
    chain = ellipse->CurveChain();
    ASSERT_EQ(chain.size(), 13u);
    // Asking for the chain also brings Angle into line with the moved point, without a draw. The
    // point gives the direction only: it is 1 from the centre, yet the chain starts at the radius,
    // 4.
    EXPECT_NEAR(ellipse->Angle, pi / 2, 1e-12);
    ExpectPoint(chain.front(), 0, 4, 1e-9);
}

TEST_F(RoundShapes, ConversionToCurves)
{
    struct Case {
        const char* name;
        TFigure* figure;
        int nodes;
        bool closed;
    };
    auto* circle = AddCircle(0, 0, 2);
    auto* ellipse = AddEllipse(0, 0, 4, 2, 0.5);
    auto* open = AddArc(0, 0, 2, 0, pi);
    auto* pie = AddArc(0, 0, 2, 0, pi / 2, asPie);
    auto* chord = AddArc(0, 0, 2, 0, 3 * pi / 2, asChord);
    for (TFigure* f : {static_cast<TFigure*>(circle), static_cast<TFigure*>(ellipse), static_cast<TFigure*>(open),
                       static_cast<TFigure*>(pie), static_cast<TFigure*>(chord)}) {
        // Pen values the shapes were not created with, so finding them on the polyline means they
        // were carried over.
        f->PenWidth = 3;
        f->PenColor = 0x0A0B0C;
        f->BrushStyle = 0;
    }
    // A closed polyline does not repeat its first node: four quarters give 4 nodes, while the open
    // half arc's two segments give 3. The pie has the arc's two ends and the centre. The chord's
    // three quarters give 4, and its straight edge adds none.
    const Case cases[] = {
        {"circle", circle, 4, true},  {"ellipse", ellipse, 4, true}, {"open arc", open, 3, false},
        {"pie", pie, 3, true},        {"chord", chord, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto converted = c.figure->ConvertToCurves();
        auto* polyline = dynamic_cast<TPolyline*>(converted.get());
        ASSERT_NE(polyline, nullptr);
        EXPECT_EQ(polyline->Closed, c.closed);
        EXPECT_EQ(polyline->PointCount, c.nodes);
        EXPECT_TRUE(polyline->InDrawing);
        EXPECT_EQ(polyline->Layer, layer());
        EXPECT_EQ(polyline->PenWidth, 3);
        EXPECT_EQ(polyline->PenColor, 0x0A0B0C);
        EXPECT_EQ(polyline->BrushStyle, 0);
    }
    // A pie's last two segments are straight: to the centre and back out.
    auto converted = pie->ConvertToCurves();
    auto* polyline = dynamic_cast<TPolyline*>(converted.get());
    ASSERT_NE(polyline, nullptr);
    // Nodes 1 and 2 are the ends of the quarter arc, so the centre comes third.
    ExpectPoint(polyline->GetPointAt(3), 0, 0, 1e-12);
    // A shape without a chain gives no polyline.
    auto broken = TArc::Create(1, 0, 0, 2, NaN, 1, 0, 0, 1, 0, asPie, nullptr, true, nullptr);
    EXPECT_EQ(broken->ConvertToCurves(), nullptr);
}

// ---- popup -------------------------------------------------------------------------------------------------

TEST_F(RoundShapes, ArcPopupItems)
{
    auto* arc = AddArc(0, 0, 2, 0, 1, asPie);
    TPopupItems menu;
    // Goes in as the first free id and comes back as the next one, so that several sources can
    // fill one menu. Four items use up 40 to 43.
    int id = 40;
    arc->AddPopupItems(menu, id);
    EXPECT_EQ(id, 44);
    ASSERT_EQ(menu.size(), 4u);
    const char* captions[] = {"Open Arc", "Pie Arc", "fmChordArc", "Invert Arc"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu[size_t(i)].Caption, captions[i]);
        EXPECT_EQ(menu[size_t(i)].Tag, 40 + i);
        // Only the item of the present style is checked, the pie in second place. Inverting is an
        // action and carries no mark.
        EXPECT_EQ(menu[size_t(i)].Checked, i == 1);
    }
    // Gives the arc a region to drop. Without one the check for 0 would prove nothing.
    arc->RgnHandle = CreateRectRgn(0, 0, 5, 5);
    // The click brings the menu's id, not the item's place, so the arc has to remember the first
    // id it was given: 42 - 40 is the third item, the chord.
    arc->PopupItemClick(42);
    EXPECT_EQ(arc->ArcStyle, asChord);
    EXPECT_EQ(arc->RgnHandle, 0); // the region follows the new closing
    // Inverting swaps start and end, 0 to 1 becoming 1 to 0, which leaves the other part of the
    // circle.
    arc->PopupItemClick(43);
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 1);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 0);
    // The ids just beyond both ends of the arc's range belong to other items and must change
    // nothing.
    arc->PopupItemClick(44);
    arc->PopupItemClick(39);
    EXPECT_EQ(arc->ArcStyle, asChord);
}

// ---- copies and records ---------------------------------------------------------------------------------

std::unique_ptr<TFigure> ReadBack(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    // Passes no layer, so a layer on the figure read can come only by way of the drawing.
    return ReadFigure(stream, nullptr, drawing, true);
}

TEST_F(RoundShapes, ClonesAndRecordsKeepEveryField)
{
    auto* ellipse = AddEllipse(1, 2, 6, 3, 0.25, 0);
    auto* circle = AddCircle(3, 4, 5, 2);
    auto* arc = AddArc(5, 6, 7, 0.5, 2.5, asPie, 6);
    for (TFigure* figure : {static_cast<TFigure*>(ellipse), static_cast<TFigure*>(circle),
                            static_cast<TFigure*>(arc)}) {
        // Turning by 0.5 gives coordinates and angles without a short decimal form, so a copy that
        // rounds them would show.
        figure->Rotate(DoublePoint(0, 0), 0.5);
        figure->BrushColor = 0x0A0B0C;
        // Drawing rewrites the arc's ends, cut to four decimals, so it comes before the copies are
        // taken and all of them see the settled points.
        figure->Draw(drawing.Engine(), false);
    }
    auto check = [&](TFigure& original, TFigure& copy, bool fromRecord) {
        SCOPED_TRACE(original.ClassName());
        EXPECT_STREQ(copy.ClassName(), original.ClassName());
        EXPECT_EQ(copy.BrushColor, original.BrushColor);
        EXPECT_EQ(copy.BrushStyle, original.BrushStyle);
        EXPECT_EQ(copy.PointCount, original.PointCount);
        EXPECT_DOUBLE_EQ(copy.Angle, original.Angle);
        EXPECT_DOUBLE_EQ(copy.Radius, original.Radius);
        for (int i = 1; i <= original.PointCount; ++i)
            EXPECT_EQ(copy.GetPointAt(i), original.GetPointAt(i)) << i;
        // The rotation centre, and further down the arc's base points, are compared for clones
        // only. A figure read from a record is not held to them.
        if (!fromRecord) {
            EXPECT_EQ(copy.RotationCentre, original.RotationCentre);
        }
        if (auto* e = dynamic_cast<TEllipse*>(&original)) {
            // A copy of the wrong class makes this cast throw, which fails the test.
            EXPECT_DOUBLE_EQ(dynamic_cast<TEllipse&>(copy).ElpALen, e->ElpALen);
            EXPECT_DOUBLE_EQ(dynamic_cast<TEllipse&>(copy).ElpBLen, e->ElpBLen);
        }
        if (auto* a = dynamic_cast<TArc*>(&original)) {
            auto& b = dynamic_cast<TArc&>(copy);
            EXPECT_EQ(b.ArcStyle, a->ArcStyle);
            EXPECT_DOUBLE_EQ(b.ArcSAngle, a->ArcSAngle);
            EXPECT_DOUBLE_EQ(b.ArcFAngle, a->ArcFAngle);
            if (!fromRecord) {
                for (int i = 1; i <= 3; ++i)
                    EXPECT_EQ(b.GetBasePoint(i), a->GetBasePoint(i));
            }
        }
    };
    for (TFigure* figure : {static_cast<TFigure*>(ellipse), static_cast<TFigure*>(circle),
                            static_cast<TFigure*>(arc)}) {
        auto clone = figure->Clone();
        check(*figure, *clone, false);
        auto read = ReadBack(FigureRecordBytes(*figure), &drawing);
        ASSERT_NE(read, nullptr);
        check(*figure, *read, true);
        // ReadBack passes a null layer, so this shows that the record names its layer and that the
        // drawing finds it.
        EXPECT_EQ(read->Layer, layer());
    }
}

TEST_F(RoundShapes, ArcCloneKeepsItsArrowHeads)
{
    auto* arc = AddArc(10, 10, 5, 0, pi / 2);
    arc->RowStyle = rsBothSolid;
    auto clone = arc->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->RowStyle, rsBothSolid);
    // The copy draws what the original draws, heads included.
    RecordingEngine original, copy;
    arc->Draw(original.engine, false);
    clone->Draw(copy.engine, false);
    EXPECT_EQ(copy.canvas.Ops(), original.canvas.Ops());
    RecordingEngine plain;
    arc->RowStyle = rsNone;
    arc->Draw(plain.engine, false);
    EXPECT_NE(plain.canvas.Ops(), original.canvas.Ops()); // the heads show in the calls
}

// Takes the digits in pairs and drops an odd one at the end. A pair that does not begin with a hex
// digit makes std::stoi throw.
std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST_F(RoundShapes, ArcGoldenBytes)
{
    // Made without layer and drawing, so the bytes depend on nothing but the values given here.
    auto arc = TArc::Create(1, 1, 2, 3, 0, pi, 0, 0x0000FF, 1, 0x00FF00, asChord, nullptr, true, nullptr);
    arc->Name = "A1";
    arc->Id = 1234;
    const std::vector<uint8_t> bytes = FigureRecordBytes(*arc);
    // Class name, name and the base section as every figure writes them ...
    const std::vector<uint8_t> head = FromHex("544172630041310000");
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end() - 1, bytes.begin()));
    // ... then the arc's own section after "BaseEnd".
    const std::vector<uint8_t> tail = FromHex("b442617365456e6400"
                                              "5a01"             // brush style 1
                                              "5b02"             // chord
                                              "1400ff0000"       // brush colour
                                              "de0000000000000840" // radius 3
                                              "dc0000000000000000" // start 0
                                              "dd182d4454fb210940"); // end pi
    // Must hold before the comparison, which counts back from the end and would otherwise start in
    // front of the first byte.
    ASSERT_GT(bytes.size(), tail.size());
    // Compared from the end, so the length of the base section in between does not matter.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - long(tail.size())));
    // The ends stand in the point block: (1, 2), (4, 2), (-2, 2).
    auto read = ReadBack(bytes);
    ASSERT_NE(read, nullptr);
    // Centre X 1 and radius 3 put the start at 4 and the end at -2.
    ExpectPoint(read->GetPointAt(2), 4, 2);
    ExpectPoint(read->GetPointAt(3), -2, 2, 1e-4);
}

// Builds records by hand, as an older or a hostile writer would.
class Record {
public:
    // Writes the class name and then a figure name, the order in which a record begins. The tagged
    // values follow in the order of the calls, so a chain of calls reads like the record itself.
    explicit Record(std::string_view className)
    {
        WriteStreamString(stream, className);
        WriteStreamString(stream, "R");
    }
    Record& Int(uint8_t tag, int32_t v) { WriteTaggedInt(tag, stream, v); return *this; }
    Record& Byte(uint8_t tag, uint8_t v) { WriteTaggedByte(tag, stream, v); return *this; }
    Record& Double(uint8_t tag, double v) { WriteTaggedDouble(tag, stream, v); return *this; }
    Record& Block(uint8_t tag, const std::vector<uint8_t>& v)
    {
        WriteTaggedBlock(tag, stream, v.data(), int64_t(v.size()));
        return *this;
    }
    // Takes X and Y by turns, so the list needs an even number of values to make whole points.
    // They go into one block under tag 152.
    Record& Points(std::initializer_list<double> coords)
    {
        TMemoryStream s;
        for (double v : coords)
            s.WriteDouble(v);
        return Block(152, {s.Bytes().begin(), s.Bytes().end()});
    }
    // Parts the base section from the class's own values. The side of it on which a tag stands
    // matters: tag 222 is a base radius before it and the arc's own radius after it.
    Record& End() { WriteTaggedString(180, stream, "BaseEnd"); return *this; }
    // Returns a copy, so the bytes outlast a Record built as a temporary within the expression.
    std::vector<uint8_t> Bytes() const { return {stream.Bytes().begin(), stream.Bytes().end()}; }

private:
    TMemoryStream stream;
};

TEST_F(RoundShapes, OlderRecords)
{
    {
        SCOPED_TRACE("ellipse radii in tenths");
        // Tags 21 and 22 hold whole numbers of tenths: 125 becomes 12.5 and 80 becomes 8.
        auto read = ReadBack(Record("TEllipse").Points({1, 1, 5, 1}).End().Int(21, 125).Int(22, 80).Bytes());
        auto* ellipse = dynamic_cast<TEllipse*>(read.get());
        ASSERT_NE(ellipse, nullptr);
        EXPECT_DOUBLE_EQ(ellipse->ElpALen, 12.5);
        EXPECT_DOUBLE_EQ(ellipse->ElpBLen, 8.0);
    }
    {
        SCOPED_TRACE("three-point ellipse");
        auto read = ReadBack(
            Record("TEllipse").Double(221, pi / 2).Points({1, 1, 9, 9, 8, 8}).End().Double(220, 4).Bytes());
        auto* ellipse = dynamic_cast<TEllipse*>(read.get());
        ASSERT_NE(ellipse, nullptr);
        EXPECT_EQ(ellipse->PointCount, 2);
        EXPECT_EQ(ellipse->Points.size(), 2u);
        EXPECT_EQ(ellipse->BasePointCount(), 2u);
        // Neither stored extra point, (9, 9) or (8, 8), is used. The axis end is worked out again
        // from angle pi / 2 and radius 4, and for this old form it lies below the centre, at 1 - 4
        // = -3, not above.
        ExpectPoint(ellipse->GetPointAt(2), 1, -3);
    }
    {
        SCOPED_TRACE("circle and arc radius in tenths");
        auto circle = ReadBack(Record("TCircle").Points({0, 0}).End().Int(21, 45).Bytes());
        ASSERT_NE(circle, nullptr);
        EXPECT_DOUBLE_EQ(circle->Radius, 4.5);
        // Tag 22 is a radius to the ellipse but nothing to the arc, so the 99 must leave no trace.
        auto arc = ReadBack(Record("TArc").Points({0, 0, 1, 0, 0, 1}).End().Int(21, 30).Int(22, 99).Bytes());
        ASSERT_NE(arc, nullptr);
        EXPECT_DOUBLE_EQ(arc->Radius, 3);
    }
}

TEST_F(RoundShapes, HostileRecords)
{
    {
        SCOPED_TRACE("values that are no number and wrong sizes are skipped");
        auto read = ReadBack(Record("TArc")
                                 .Points({0, 0, 1, 0, 0, 1})
                                 .End()
                                 .Double(222, NaN)
                                 .Double(220, std::numeric_limits<double>::infinity())
                                 .Double(221, 2)
                                 .Byte(91, 7)
                                 .Bytes());
        auto* arc = dynamic_cast<TArc*>(read.get());
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->Radius, 0);
        EXPECT_EQ(arc->ArcSAngle, 0);
        // This value follows two rejected ones, so it also shows that skipping a bad value keeps
        // the reader in step with the stream.
        EXPECT_EQ(arc->ArcFAngle, 2);
        // 7 is no arc style, so the style stays open and the number is not cast to the enum.
        EXPECT_EQ(arc->ArcStyle, asOpen);
        // Values of the wrong size are not taken.
        const double wide = 5;
        const int32_t colour = 0x123456;
        // Brush style takes one byte, brush colour four and the radius eight, so these three calls
        // bring the wrong size. The fourth has the right size but no data.
        arc->SetStreamProperty(90, &colour, 4);
        arc->SetStreamProperty(20, &wide, 8);
        arc->SetStreamProperty(222, &colour, 4);
        arc->SetStreamProperty(222, nullptr, 8);
        // The record had no brush tags, so -1 is what reading left, and the rejected calls must
        // leave it standing.
        EXPECT_EQ(arc->BrushStyle, -1);
        EXPECT_EQ(arc->BrushColor, -1);
        EXPECT_EQ(arc->Radius, 0);
    }
    {
        SCOPED_TRACE("a base radius that is no number");
        // The tag comes before the end of the base section here, so it is the base's own reader
        // that has to turn NaN away.
        auto read = ReadBack(Record("TCircle").Double(222, NaN).Points({0, 0}).End().Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Radius, 0);
    }
    {
        SCOPED_TRACE("points missing or too many");
        struct Case {
            const char* className;
            int points;
            int expected;
        };
        // Whatever number of points a record brings, missing ones are added and extra ones dropped
        // until the class has its own count: 2 for the ellipse, 1 for the circle, 3 for the arc.
        for (Case c : {Case{"TEllipse", 0, 2}, Case{"TEllipse", 1, 2}, Case{"TEllipse", 6, 2}, Case{"TCircle", 0, 1},
                       Case{"TCircle", 5, 1}, Case{"TArc", 1, 3}, Case{"TArc", 9, 3}}) {
            SCOPED_TRACE(testing::Message() << c.className << " " << c.points);
            TMemoryStream s;
            for (int i = 0; i < c.points; ++i) {
                s.WriteDouble(i + 1);
                s.WriteDouble(i + 2);
            }
            auto read = ReadBack(Record(c.className)
                                     .Block(152, {s.Bytes().begin(), s.Bytes().end()})
                                     .End()
                                     .Double(222, 2)
                                     .Double(220, 1)
                                     .Double(221, 2)
                                     .Bytes());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->PointCount, c.expected);
            EXPECT_EQ(read->Points.size(), size_t(c.expected));
            // The base points are a list of their own beside Points. Both have to be fitted, or an
            // operation that walks them together would run past the shorter one.
            EXPECT_EQ(read->BasePointCount(), size_t(c.expected));
            // Every operation works on the fitted points.
            RecordingEngine r;
            // The results of these calls are not looked at. What counts is that none of them
            // reaches for a point the record did not bring.
            read->Draw(r.engine, false);
            read->Move(1, 1);
            read->Rotate(DoublePoint(0, 0), 1);
            read->HitTest(1, 1);
            TOwnedFigureList pieces;
            read->SplitAt(DoublePoint(1, 1), pieces);
            auto clone = read->Clone();
            EXPECT_EQ(clone->PointCount, c.expected);
        }
    }
}

TEST_F(RoundShapes, DegenerateShapesDrawAndTestSafely)
{
    std::vector<std::unique_ptr<TFigure>> figures;
    figures.push_back(
        TEllipse::Create(DoublePoint(0, 0), 0, 0, NaN, {1, 0, 0}, {0, 0}, {nullptr, true, nullptr}));
    // A radius of 1e308 is still a finite double, but the engine's factor of 10 takes it to
    // infinity, so the overflow happens during the drawing.
    figures.push_back(
        TEllipse::Create(DoublePoint(NaN, 0), 1e308, -5, 0, {1, 0, 0}, {0, 0}, {nullptr, true, nullptr}));
    figures.push_back(TCircle::Create(1, 0, 0, NaN, 0, 0, 0, 0, nullptr, true, nullptr));
    figures.push_back(TArc::Create(1, 0, 0, 5, NaN, NaN, 0, 0, 0, 0, asPie, nullptr, true, nullptr));
    // At 1e300 taking off 2 pi changes nothing in a double, so bringing such an angle into range
    // by repeated steps would never end.
    figures.push_back(TArc::Create(1, 0, 0, 5, 1e300, -1e300, 0, 0, 0, 0, asChord, nullptr, true, nullptr));
    figures.push_back(TArc::Create(1, 0, 0, 0, 1, 2, 0, 0, 0, 0, asPie, nullptr, true, nullptr));
    for (auto& figure : figures) {
        RecordingEngine r;
        figure->Draw(r.engine, false);
        figure->HitTest(0, 0);
        double a = 0, b = 0, c = 0, d = 0;
        figure->GetExtent(a, b, c, d);
        TDoublePointArr points;
        figure->IntersectSegment(DoublePoint(-1, -1), DoublePoint(1, 1), points);
        // A straight line meets a circle or an ellipse in at most two points, so more would mean
        // made-up crossings, whatever the radius or angles.
        EXPECT_LE(points.size(), 2u);
        TOwnedFigureList pieces;
        figure->SplitAt(DoublePoint(0, 0), pieces);
        // One cut leaves no more than two pieces. The return value is left open, as a broken shape
        // may refuse the split.
        EXPECT_LE(pieces.size(), 2u);
    }
}

} // namespace
} // namespace orvane::test
