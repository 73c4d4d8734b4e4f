// Figure interaction: handles, hit tests, snapping, handle drags, rotation by
// handle, the creation protocol and XOR drawing of tracers and drag copies.

#include "DrawingFixture.h"

#include "figures/Ellipse.h"
#include "figures/FigureRegistry.h"
#include "figures/HandleMarks.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Vertex.h"
#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>

namespace orvane::test {
namespace {

using std::numbers::pi;
constexpr double Px = 1.0 / FakeDrawing::Scale; // one device pixel in millimetres

// Shared fixture for the tests below. AddBox and AddDisc hand the new figure to the drawing, which
// owns it from then on, and return a plain pointer for the test to use. That pointer is good only
// while the figure stays in the drawing.
class FigureInteraction : public DrawingFixture {
protected:
    // Point 1 is (x1, y1) and point 2 lies across from it at the same y: for AddBox(0, 0, 10, 4)
    // the handle halfway between them is at (5, 0). The pen width is set here, while AddDisc
    // leaves its figure's pen as New made it.
    TTestBox* AddBox(double x1, double y1, double x2, double y2)
    {
        auto box = TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing);
        box->SetBox(x1, y1, x2, y2);
        box->PenWidth = 1;
        return drawing.Add(std::move(box));
    }
    TTestDisc* AddDisc(double x, double y, double r)
    {
        auto disc = TFigure::New<TTestDisc>(drawing.LayerAt(0), true, &drawing);
        disc->SetPointAt(1, DoublePoint(x, y));
        disc->Radius = r;
        return drawing.Add(std::move(disc));
    }
    // The picture Paint leaves on a white image, with the marks kept and
    // drawn in one pass or each drawn as it comes, within a clip rectangle
    // or not.
    QImage DrawMarks(bool inOnePass, bool clipped, const std::function<void()>& paint)
    {
        // Each picture starts from plain white. Without this the second of two compared pictures
        // would be drawn on top of the first, and a mark missing from it would go unseen.
        drawing.image.fill(Qt::white);
        // The clip lasts only until RestoreDC below. Left in place, it would also cut every later
        // picture of the same test, so an unclipped run after a clipped one would not show the
        // whole image.
        const int saved = drawing.canvas.SaveDC();
        if (clipped)
            drawing.canvas.IntersectClipRect(TRect{30, 20, 330, 260});
        {
            // No call here asks for the kept marks to be drawn, so they have to be out by the time
            // this object is destroyed. The inner scope ends it before RestoreDC, while the clip
            // rectangle still applies; with a wider scope the kept marks would be drawn unclipped
            // and differ from the ones drawn singly.
            std::optional<THandleMarks> marks;
            if (inOnePass)
                marks.emplace(drawing.engine);
            paint();
        }
        // Order matters: the clip is taken off, painting on the image is ended, and only then are
        // its pixels copied. The copy is a deep one, so the next fill and drawing do not change a
        // picture already returned.
        drawing.canvas.RestoreDC(saved);
        drawing.canvas.EndPaint();
        return drawing.image.copy();
    }
    // Counts pixels of a colour in the image.
    int CountPixels(TColor color)
    {
        // Painting is ended before the pixels are read. The canvas can be drawn on again
        // afterwards, which the XOR tests use when they count, draw a second time and count again.
        drawing.canvas.EndPaint();
        int n = 0;
        for (int y = 0; y < drawing.image.height(); ++y)
            for (int x = 0; x < drawing.image.width(); ++x)
                if (drawing.Pixel(x, y) == color)
                    ++n;
        return n;
    }
};

// ---- handles --------------------------------------------------------------------------------------

TEST_F(FigureInteraction, HandleCountsPerKind)
{
    // The three lists run in parallel, one entry per handle in the order of the figure's Handles.
    // For the box the first four entries are the corners, with odd numbers, and the next four the
    // midpoints, with even ones: Handles[4] has number 2. Making the figure is a function so that
    // it happens inside the loop, on an empty handle list.
    struct Case {
        const char* name;
        std::function<TFigure*()> make;
        std::vector<int> kinds;
        std::vector<int> numbers;
        std::vector<int> shapes;
    };
    const Case cases[] = {
        {"line", [&] { return AddLine(0, 0, 10, 5); }, {2, 2}, {1, 2}, {0, 0}},
        {"line without start handle", [&] {
             // A line without its start handle keeps number 2 for the end handle. Numbers name the
             // point a handle stands for, not its place in the list, so code must not take
             // Handles[0] to be point 1.
             auto* l = AddLine(0, 0, 10, 5);
             l->NoStartHandle = true;
             return l;
         }, {2}, {2}, {0}},
        {"box", [&] { return AddBox(0, 0, 10, 5); }, {4, 4, 4, 4, 4, 4, 4, 4}, {1, 3, 5, 7, 2, 4, 6, 8},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"diagonal box", [&] {
             auto* b = AddBox(0, 0, 10, 5);
             b->Diagonal = true;
             return b;
         }, {4, 4, 4, 4}, {1, 3, 5, 7}, {0, 0, 0, 0}},
        {"disc", [&] { return AddDisc(5, 5, 2); }, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"vertex", [&] { return drawing.Add(TVertex::CreateAt(nullptr, true, &drawing, 1, 1)); }, {0}, {0}, {2}},
        {"circle vertex", [&] {
             return drawing.Add(TVertex::CreateAt<TCircleVertex>(nullptr, true, &drawing, 1, 1));
         }, {0}, {0}, {0}},
        {"no shape kind", [&] { return drawing.Add(TFigure::New<TFigure>(nullptr, true, &drawing)); }, {}, {}, {}},
        {"rotation handles", [&] {
             // Rotation handles replace the ordinary ones: a line has two points but shows five
             // handles, four for turning (numbers 1 to 4) and one for the centre (number 5). The
             // flag has to be set before Select, which builds the handles.
             auto* l = AddLine(0, 0, 10, 5);
             l->RotationHandles = true;
             return l;
         }, {15, 15, 15, 15, 16}, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check below pairs drawing.handles[i] with figure->Handles[i], which works only if
        // the drawing's list holds this figure's handles alone. Clearing it keeps one failed case
        // from upsetting the ones after it.
        drawing.handles.clear();
        TFigure* figure = c.make();
        figure->Select();
        // This one is an ASSERT because the loop below indexes Handles with the expected count; a
        // shorter list would be read past its end.
        ASSERT_EQ(figure->Handles.size(), c.kinds.size());
        EXPECT_EQ(drawing.handles.size(), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            TModPoint* h = figure->Handles[i];
            EXPECT_EQ(h->Kind, c.kinds[i]);
            EXPECT_EQ(h->Index, c.numbers[i]);
            EXPECT_EQ(h->Shape, c.shapes[i]);
            EXPECT_EQ(h->Size, 3.0);
            EXPECT_EQ(h->Figure, figure);
            EXPECT_FALSE(h->Hidden);
            // The drawing's list owns the handle and the figure holds a plain pointer to the same
            // object. Both lists therefore have to be emptied together on Deselect, or the figure
            // would be left with pointers to freed handles.
            EXPECT_EQ(drawing.handles[i].get(), h);
        }
        figure->Deselect();
        EXPECT_TRUE(figure->Handles.empty());
        EXPECT_TRUE(drawing.handles.empty());
    }
}

TEST_F(FigureInteraction, HandlePositionsAndColours)
{
    auto* disc = AddDisc(5, 6, 2);
    disc->Select();
    // A disc's handles come in the order greater y, smaller y, greater x, smaller x. With centre
    // (5, 6) and radius 2 that is y = 6 + 2 = 8, y = 6 - 2 = 4, x = 5 + 2 = 7 and x = 5 - 2 = 3.
    const TDoublePoint expected[] = {DoublePoint(5, 8), DoublePoint(5, 4), DoublePoint(7, 6), DoublePoint(3, 6)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(disc->Handles[i]->Point, expected[i]);
        // Colours hold red in the low byte and blue in the third, so 0xFF0000 is blue and 0x0000FF
        // red. Only when they are compared with QImage pixels must they be turned round.
        EXPECT_EQ(disc->Handles[i]->Color, 0xFF0000);
    }
    auto* box = AddBox(0, 0, 10, 4);
    box->Select();
    EXPECT_EQ(box->Handles[4]->Point, DoublePoint(5, 0)); // midpoint of P1-P2, number 2
    auto* line = AddLine(0, 0, 10, 4);
    // The turning handles sit on the corners of the line's extent and the centre starts in its
    // middle: for (0, 0) to (10, 4) the third handle is at (10, 4) and the centre at (5, 2).
    line->SelectForRotation();
    ASSERT_EQ(line->Handles.size(), 5u);
    EXPECT_EQ(TDoublePoint(line->RotationCentre), DoublePoint(5, 2));
    EXPECT_EQ(line->Handles[2]->Point, DoublePoint(10, 4));
    EXPECT_EQ(line->Handles[4]->Point, DoublePoint(5, 2));
    EXPECT_EQ(line->Handles[0]->Color, 0x008000);
    EXPECT_EQ(line->Handles[4]->Color, 0x0000FF);
}

TEST_F(FigureInteraction, HandlesDrawnInOnePassHaveThePixelsOfEachDrawnAlone)
{
    // Filled squares of boxes, lines and discs; the circles and the centre
    // mark of rotation handles; a vertex's cross; a polyline's nodes with the
    // active one and the legs drawn over them; handles on top of each other
    // and handles cut by the image's edges and by a clip rectangle.
    std::vector<std::pair<TFigure*, bool>> figures; // with grayed
    // Each box is shifted by only 0.6 and 0.4 from the one before, so their handles pile up and
    // the order of drawing shows in the picture. Boxes 4 and 9 are drawn grayed, which puts grey
    // squares among the blue ones.
    for (int i = 0; i < 12; ++i)
        figures.push_back({AddBox(2 + i * 0.6, 3 + i * 0.4, 14 + i * 0.6, 9 + i * 0.3), i % 5 == 4});
    figures.push_back({AddDisc(50, 40, 6), false});
    figures.push_back({AddDisc(-0.2, 30, 4), false});                    // over the left edge
    figures.push_back({AddLine(95, 70, 101, 76), false});                // over the top right corner
    figures.push_back({AddLine(30, 20, 60, 25), false});
    figures.back().first->RotationHandles = true;
    figures.push_back({AddLine(31, 20.5, 59, 24), true});
    figures.back().first->RotationHandles = true;
    figures.push_back({drawing.Add(TVertex::CreateAt(nullptr, true, &drawing, 40, 22)), false});
    auto* polyline = drawing.Add(TPolyline::Create({DoublePoint(60, 10), DoublePoint(70, 12), DoublePoint(66, 20),
                                                    DoublePoint(61, 11)},
                                                   1, 0, 0, 1, 0xFFFFFF, 0, true, drawing.LayerAt(0), true, &drawing));
    polyline->SetSegmentType(2, stArc);
    figures.push_back({polyline, false});
    for (auto& [figure, grayed] : figures)
        figure->Select();
    // This has to come after the Select loop, since the polyline has no Handles before it. The
    // activated node is the one drawn in red.
    polyline->HandleActivated(polyline->Handles[1]);

    auto draw = [&](bool inOnePass, bool clipped) {
        return DrawMarks(inOnePass, clipped, [&] {
            for (auto& [figure, grayed] : figures)
                figure->DrawHandles(drawing.engine, grayed);
        });
    };
    // The handles stay selected through all four pictures; only the way of drawing and the clip
    // change, so any difference in pixels comes from keeping the marks.
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped" : "whole image");
        const QImage alone = draw(false, clipped);
        const QImage together = draw(true, clipped);
        EXPECT_EQ(together, alone);
        // The picture holds the handles: blue squares, grey ones, the red
        // active node and the rotation handles' green.
        for (TColor c : {TColor(0xFF0000), TColor(0x808080), TColor(0x0000FF), TColor(0x008000)}) {
            // Two empty pictures would also compare equal, so each colour must be found at least
            // once. The channels are taken apart and put together again because TColor has red in
            // its low byte and QRgb has it above green and blue.
            const QRgb wanted = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            bool found = false;
            for (int y = 0; y < alone.height() && !found; ++y)
                for (int x = 0; x < alone.width() && !found; ++x)
                    found = alone.pixel(x, y) == wanted;
            EXPECT_TRUE(found) << std::hex << c;
        }
    }
}

// The parts a long list of marks is worked out in, run one after the other
// from the last to the first: the picture must not depend on their order.
void runPartsBackwards(size_t parts, const std::function<void(size_t part, size_t parts)>& work)
{
    // The test comes before the decrement, so three parts run as 2, 1, 0, and a count of zero runs
    // nothing. Written as part >= 0 the loop would never end, since size_t has no negative values.
    for (size_t part = parts; part-- > 0;)
        work(part, parts);
}

// Marks crowded on a small picture, as a large selection seen whole draws
// them: the ones later squares and rounds hide are left out, and the
// picture is still the one drawing each mark on its own gives, for every
// shape (tiny squares, crosses, legs and triangles among them), marks over
// the picture's edges and within a clip rectangle. A long list is worked
// out a stripe of rows per part, on threads started for it or through a
// runner of parts.
TEST(HandleMarksInOnePass, CrowdedMarksGiveThePictureEachDrawnAloneGives)
{
    using TMark = THandleMarks::TMark;
    // Run is the runner handed to Draw; a null one leaves the division of work to Draw itself. The
    // last two cases differ in nothing else: same count, same size and same seed give the same
    // list of marks.
    struct TCase {
        const char* Name;
        int Marks, Width, Height;
        THandleMarks::TRunParts Run;
    };
    const TCase cases[] = {
        {"a few thousand", 4000, 120, 90, nullptr},
        {"many, on threads", 60000, 400, 300, nullptr},
        {"many, parts run backwards", 60000, 400, 300, runPartsBackwards},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The seed is fixed and renewed for each case, so a failure can be repeated. The numbers
        // are drawn with a remainder, not a standard distribution, because the sequence of mt19937
        // is laid down by the C++ standard while the results of distributions differ between
        // libraries.
        std::mt19937 rng(64);
        auto uniform = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
        const TColor colours[] = {TColor(0xFF0000), TColor(0x0000FF), TColor(0x808080), TColor(0x008000)};
        const int w = test.Width, h = test.Height;
        THandleMarks::TMarkList marks;
        for (int i = 0; i < test.Marks; ++i) {
            // Centres fall up to 12 pixels outside the picture on each side, so some marks are cut
            // by an edge and some miss it altogether. The half size s runs from 0 to 4; at 0 a
            // square's two corners are the same point, the smallest case Draw has to handle.
            const int x = uniform(-12, w + 12), y = uniform(-12, h + 12), s = uniform(0, 4);
            // Mostly one colour, in runs broken by the others.
            const TColor c = colours[i % 9 == 0 ? uniform(1, 3) : 0];
            // Out of ten draws four give squares, two rounds, one a cross, one a triangle and two
            // lines, so most marks are of the kinds that can hide others. A cross is stored as two
            // marks, which makes the list somewhat longer than test.Marks.
            switch (uniform(0, 9)) {
            case 0:
            case 1:
            case 2:
            case 3: marks.push_back({TRect{x - s, y - s, x + s, y + s}, c, THandleMarks::MarkSquare}); break;
            case 4:
            case 5:
                marks.push_back(
                    {TRect{x - s - 1, y - s - 1, x + s + 1, y + s + 1}, c, THandleMarks::MarkRound});
                break;
            case 6:
                // The two strokes of a cross are separate entries, the upright one first. When
                // marks are drawn singly they are drawn in two calls, so the result must not
                // depend on the pair being seen together.
                marks.push_back({TRect{x, y - s, x, y + s}, c, THandleMarks::MarkCross});
                marks.push_back({TRect{x - s, y, x + s, y}, c, THandleMarks::MarkCross});
                break;
            case 7:
                marks.push_back(
                    {TRect{x - s + 3, y - s, x + s + 3, y + s}, c, THandleMarks::MarkTriangle, 0, y});
                break;
            default:
                // The second corner may lie to the left of or above the first, or on it, as each
                // offset runs from -9 to 9. For a line the rectangle is a start and an end point,
                // so it must not be put in order or thrown away as empty.
                marks.push_back({TRect{x, y, x + uniform(-9, 9), y + uniform(-9, 9)}, c,
                                 THandleMarks::MarkLine, uint8_t(uniform(0, 1) ? psDot : psSolid)});
                break;
            }
        }
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(clipped ? "clipped" : "whole picture");
            // Both ways start from a fresh white image with the same clip and go through the same
            // list in the same order. The single way hands over one mark at a time, so no later
            // mark is known when an earlier one is drawn and nothing can be left out.
            auto draw = [&](bool together) {
                QImage image(w, h, QImage::Format_RGB32);
                image.fill(Qt::white);
                TQtCanvas canvas(image);
                if (clipped)
                    canvas.IntersectClipRect(TRect{17, 11, w - 23, h - 17});
                if (together)
                    THandleMarks::Draw(canvas, marks.data(), marks.size(), test.Run);
                else
                    for (const TMark& mark : marks)
                        THandleMarks::Draw(canvas, &mark, 1);
                canvas.EndPaint();
                return image;
            };
            EXPECT_EQ(draw(true), draw(false));
        }
    }
}

TEST_F(FigureInteraction, SelectingTwiceKeepsHandlesAndOrder)
{
    auto* a = AddLine(0, 0, 1, 1);
    auto* b = AddLine(0, 0, 2, 2);
    // The mark is cleared first, so that finding it set afterwards can only come from the Select
    // that follows.
    drawing.SetSelectionChangedMark(false);
    a->Select();
    EXPECT_TRUE(drawing.SelectionChangedMark());
    b->Select();
    EXPECT_GT(b->SelectOrder, a->SelectOrder);
    int order = a->SelectOrder;
    // Comparing the pointer shows that a second Select leaves the existing handles alone. Together
    // with the count of 4, two per line, it rules out both a rebuilt set and a doubled one, which
    // would make 6.
    TModPoint* first = a->Handles[0];
    a->Select();
    EXPECT_EQ(a->SelectOrder, order);
    EXPECT_EQ(a->Handles[0], first);
    EXPECT_EQ(drawing.handles.size(), 4u);

    a->AlignAnchor = true;
    // Deselect also resets what belongs to the selection: the order goes back to 0 and the line
    // stops being the anchor for aligning. The two handles left in the drawing are those of the
    // other line.
    a->Deselect();
    EXPECT_EQ(a->SelectOrder, 0);
    EXPECT_FALSE(a->AlignAnchor);
    EXPECT_EQ(drawing.handles.size(), 2u);

    // RefreshHandles rebuilds only while selected.
    b->SetPointAt(2, DoublePoint(7, 7));
    drawing.SetSelectionChangedMark(false);
    // Handles keep the positions they were built with, so after a point has been changed they are
    // brought up to date by this call. The set is replaced, not added to: the drawing still holds
    // 2. For the line deselected above the same call must make none.
    b->RefreshHandles();
    EXPECT_TRUE(drawing.SelectionChangedMark());
    EXPECT_EQ(b->Handles[1]->Point, DoublePoint(7, 7));
    EXPECT_EQ(drawing.handles.size(), 2u);
    a->RefreshHandles();
    EXPECT_TRUE(a->Handles.empty());
}

TEST_F(FigureInteraction, DestroyingASelectedFigureFreesItsHandles)
{
    auto* line = AddLine(0, 0, 1, 1);
    line->Select();
    EXPECT_EQ(drawing.handles.size(), 2u);
    // RemoveFigure gives the ownership back and reset() destroys the line, without the test
    // calling Deselect. Each handle points back to its figure, so one left in the drawing's list
    // would point to an object that no longer exists.
    drawing.RemoveFigure(line).reset();
    EXPECT_TRUE(drawing.handles.empty());
}

// ---- hit tests --------------------------------------------------------------------------------------

TEST_F(FigureInteraction, LineHitTestInDevicePixels)
{
    // Within 2 pixels of the line plus the pen-width allowance, inside the
    // line's box grown by 2 pixels.
    auto* flat = AddLine(10, 10, 50, 10);
    struct Case {
        double px; // distance across the line in pixels
        bool hit;
    };
    // For a horizontal line the box has no height, so the box grown by 2 pixels is what limits the
    // reach across it: 2 pixels hit and 2.5 miss, whatever the pen width would allow.
    for (Case c : {Case{0, true}, Case{2, true}, Case{-2, true}, Case{2.5, false}, Case{-4, false}, Case{20, false}}) {
        SCOPED_TRACE(c.px);
        EXPECT_EQ(flat->HitTest(30, 10 + c.px * Px), c.hit);
    }
    EXPECT_TRUE(flat->HitTest(10 - 2 * Px, 10)); // beyond the ends by the box
    EXPECT_FALSE(flat->HitTest(10 - 3 * Px, 10));

    // Across a diagonal the pen width widens the reach: 2 + width pixels.
    auto* diagonal = AddLine(10, 10, 50, 50);
    struct WidthCase {
        int width;
        double px;
        bool hit;
    };
    // A step of (-n, n) has length 1 and stands at right angles to the diagonal, so px is the true
    // distance from the line. With width 1 the reach is 2 + 1 = 3: 2.9 hits and 3.1 misses. The
    // box plays no part here, as the tested points lie around the middle of the line.
    const double n = std::sqrt(0.5);
    for (WidthCase c : {WidthCase{1, 2.9, true}, WidthCase{1, 3.1, false}, WidthCase{5, 6.9, true},
                        WidthCase{5, 7.1, false}, WidthCase{0, 1.9, true}, WidthCase{0, 2.1, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.px);
        diagonal->PenWidth = c.width;
        EXPECT_EQ(diagonal->HitTest(30 - c.px * n * Px, 30 + c.px * n * Px), c.hit);
    }

    // Without a drawing the same numbers are world units.
    auto loose = TLine::CreateTwoPoint(1, 10, 10, 50, 50, 0, 0, 0, nullptr, true, nullptr);
    // The reach is 3 again, now in world units because there is no scale to convert with. The
    // points are therefore moved by 2.9 and 3.1 without the factor Px.
    EXPECT_TRUE(loose->HitTest(30 - 2.9 * n, 30 + 2.9 * n));
    EXPECT_FALSE(loose->HitTest(30 - 3.1 * n, 30 + 3.1 * n));
}

TEST_F(FigureInteraction, BoxAndDiscHitTests)
{
    auto* box = AddBox(10, 10, 30, 20);
    box->BrushStyle = 1;
    EXPECT_TRUE(box->HitTest(20, 10 + 1 * Px)); // on an edge
    EXPECT_TRUE(box->HitTest(30 - 2 * Px, 15));
    EXPECT_FALSE(box->HitTest(20, 15));        // inside, clear brush
    box->BrushStyle = 0;
    EXPECT_FALSE(box->HitTest(20, 15));        // filled, but no region yet
    // CreateRectRgn takes left, top, right, bottom in device pixels. World y 20 is passed as the
    // top and world y 10 as the bottom, because device y grows downwards while world y grows
    // upwards.
    TPoint a = FakeDrawing::Device(10, 20), b = FakeDrawing::Device(30, 10);
    box->RgnHandle = CreateRectRgn(a.X, a.Y, b.X, b.Y);
    EXPECT_TRUE(box->HitTest(20, 15));         // inside the region
    EXPECT_FALSE(box->HitTest(40, 15));

    auto* disc = AddDisc(50, 50, 10);
    disc->BrushStyle = 1;
    // For radius 10, a distance of 9.6 gives 0.92 and 10.4 gives 1.08, both hits; 9.4 gives 0.88
    // and 10.6 gives 1.12, both misses. The reach thus grows with the radius and is not a fixed
    // number of pixels.
    struct Case {
        double distance;
        bool hit;
    };
    // (d / r)^2 strictly between 0.9 and 1.1.
    for (Case c : {Case{10, true}, Case{9.6, true}, Case{10.4, true}, Case{9.4, false}, Case{10.6, false},
                   Case{0, false}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(disc->HitTest(50 + c.distance, 50), c.hit);
        EXPECT_EQ(disc->HitTest(50, 50 - c.distance), c.hit);
    }
    // With radius 0 the quotient d / r has no value, here 0 / 0. The expected answer is a plain
    // miss, even exactly on the centre.
    disc->Radius = 0;
    EXPECT_FALSE(disc->HitTest(50, 50));
    EXPECT_FALSE(TFigure::New<TFigure>(nullptr, true, &drawing)->HitTest(0, 0));
}

TEST_F(FigureInteraction, VertexHitTests)
{
    auto* vertex = drawing.Add(TVertex::CreateAt(nullptr, true, &drawing, 20, 20));
    // The offsets are world units, not pixels, and each axis is tested on its own against a limit
    // of 1 that is itself outside. So (0.99, 0.99) hits although it is 1.4 away, while (1, 0)
    // misses.
    struct Case {
        double dx, dy;
        bool hit;
    };
    for (Case c : {Case{0.99, 0.99, true}, Case{-0.99, 0.5, true}, Case{1, 0, false}, Case{0, -1, false},
                   Case{1.5, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(vertex->HitTest(20 + c.dx, 20 + c.dy), c.hit);
    }
    // A circle vertex hits inside its drawn circle once the region exists.
    auto* circle = drawing.Add(TVertex::CreateAt<TCircleVertex>(nullptr, true, &drawing, 40, 40));
    EXPECT_EQ(circle->Radius, 4.0);
    EXPECT_EQ(circle->PenColor, 0x0000FF);
    EXPECT_TRUE(circle->RegionHitTest);
    // The point is 2.5 from the centre, well inside radius 4, and still misses, because the region
    // is only made by Draw. After drawing the same point hits, while (45, 45), about 7.1 away,
    // does not.
    EXPECT_FALSE(circle->HitTest(42.5, 40));
    circle->Draw(drawing.engine, false);
    ASSERT_NE(circle->RgnHandle, 0u);
    EXPECT_TRUE(circle->HitTest(42.5, 40));
    EXPECT_TRUE(circle->HitTest(40.5, 40.5));
    EXPECT_FALSE(circle->HitTest(45, 45));
}

// ---- snapping -----------------------------------------------------------------------------------------

TEST_F(FigureInteraction, SnapReachIsTwelvePixelsPerAxis)
{
    const double scale = FakeDrawing::Scale;
    auto* box = AddBox(10, 10, 30, 20);
    struct Case {
        double dxPx, dyPx;
        bool snaps;
    };
    const Case cases[] = {
        {11, 11, true}, {-11, 11, true}, {12, -12, true},
        {13, 0, false}, {0, 13, false}, {11, 13, false}, {-13, -11, false},
    };
    // The pointer starts near the corner (30, 20) and x and y are changed in place. Each axis is
    // compared separately, with 12 still inside: (11, 11) snaps although it is 15.6 pixels away,
    // and (11, 13) does not. Without a snap the values must come back as they went in.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dxPx << "," << c.dyPx);
        double x = 30 + c.dxPx / scale, y = 20 + c.dyPx / scale;
        EXPECT_EQ(box->SnapToPoint(x, y, scale), c.snaps);
        if (c.snaps) {
            EXPECT_EQ(x, 30);
            EXPECT_EQ(y, 20);
        } else {
            EXPECT_DOUBLE_EQ(x, 30 + c.dxPx / scale);
        }
    }
}

TEST_F(FigureInteraction, SnapToHandlesFromTheSecondWhenSelected)
{
    const double scale = FakeDrawing::Scale;
    auto* box = AddBox(0, 0, 40, 20);
    // The corners are all about 20 mm away in x, so they cannot catch this point. Before the
    // selection there are no handles to snap to and the call fails; afterwards the midpoint handle
    // at (20, 0) takes it.
    double x = 20.5, y = 0.5; // near the midpoint handle of P1-P2 (the fifth handle)
    EXPECT_FALSE(box->SnapToPoint(x, y, scale));
    box->Select();
    EXPECT_TRUE(box->SnapToPoint(x, y, scale));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 0);
}

TEST_F(FigureInteraction, LineSnapsToItsPerpendicularFootWithinEighteenPixels)
{
    const double scale = FakeDrawing::Scale;
    auto* line = AddLine(0, 0, 40, 0);
    struct Case {
        double x, yPx;
        bool snaps;
    };
    // At x = 20 both ends are far off, so only the foot of the perpendicular can catch the
    // pointer. The limit of 18 is itself outside: 17.5 snaps and 18 does not. At x = 50 the foot
    // would lie beyond the end at 40, so there is no snap although the pointer is 1 pixel off the
    // axis.
    for (Case c : {Case{20, 17, true}, Case{20, -17.5, true}, Case{20, 18, false}, Case{50, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.yPx);
        double x = c.x, y = c.yPx / scale;
        EXPECT_EQ(line->SnapToPoint(x, y, scale), c.snaps);
        if (c.snaps) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, 0, 1e-9);
        }
    }
}

// ---- rotation by handle ------------------------------------------------------------------------------------

TEST_F(FigureInteraction, RotationByHandleSnapsToRightAngles)
{
    // A turn that passes a right angle by less than 5 degrees falls back onto
    // it; the turn is the pointer's direction from the centre minus the
    // handle's, taken between -180 and 180 degrees, so that a turn across
    // angle 0 snaps as the same turn elsewhere does.
    struct Case {
        // For handle 300 and pointer -268 the turn is -268 + 360 = 92, which is 2 past the right
        // angle and becomes 90. For handle 10 and pointer 272 it is 272 - 360 = -88, which has not
        // reached -90 and stays. Falling short never snaps: 86 remains 86. At 95.5 the right angle
        // is passed by more than 5, so that stays too.
        double handleDegrees;
        double pointerDegrees; // pointer direction relative to the handle's direction
        double expectedDegrees;
    };
    const Case cases[] = {
        {30, 93, 90}, {30, 86, 86}, {120, -92, -90}, {30, -92, -90}, {30, 3, 0}, {150, -4.9, 0},
        {30, 178, 178}, {30, 182, -178}, {200, -184, 176}, {30, 45, 45}, {30, 95.5, 95.5}, {300, -271, 89},
        {300, -268, 90}, {10, 272, -88}, {350, 93, 90}, {10, -93, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handleDegrees << " " << c.pointerDegrees);
        // Every case turns a new line, since RotateByHandle changes the figure itself and the
        // turns would otherwise add up.
        auto* line = AddLine(0, 0, 10, 0);
        line->RotationCentre = DoublePoint(0, 0);
        line->ShapeChanged = false;
        const double handleAngle = c.handleDegrees * pi / 180;
        // The handle lies at distance 10 from the centre and the pointer below at distance 7, to
        // show that only directions count. Point 2 starts at (10, 0) with the centre on the
        // origin, so after a turn by an angle it must be at 10 times its cosine and sine.
        TModPoint handle(line, hkRotateCorner, 1, 0, 3, 10 * std::cos(handleAngle), 10 * std::sin(handleAngle), 2, 0);
        double a = handleAngle + c.pointerDegrees * pi / 180;
        line->RotateByHandle(&drawing, &handle, nullptr, 7 * std::cos(a), 7 * std::sin(a), 0);
        double turn = c.expectedDegrees * pi / 180;
        EXPECT_NEAR(line->GetPointAt(2).X, 10 * std::cos(turn), 1e-9);
        EXPECT_NEAR(line->GetPointAt(2).Y, 10 * std::sin(turn), 1e-9);
    }
}

TEST_F(FigureInteraction, RotationOnTheCopyAndTheCentreHandle)
{
    auto* line = AddLine(0, 0, 10, 0);
    line->RotationCentre = DoublePoint(0, 0);
    std::unique_ptr<TFigure> copy = line->CreateDragCopy();
    ASSERT_NE(copy, nullptr);
    // Only the address is kept, to be compared later. The call below puts another object into the
    // unique_ptr, so this pointer must not be followed after it.
    TFigure* before = copy.get();
    TModPoint corner(line, hkRotateCorner, 1, 0, 3, 10, 0, 2, 0);
    // The handle is at (10, 0) and the pointer at (0, 5), a quarter turn about the origin, which
    // takes point 2 of the copy from (10, 0) to (0, 10). The copy is passed as the unique_ptr
    // itself because it is replaced, not turned further; callers have to fetch copy.get() again
    // after each move.
    line->RotateByHandleOnCopy(&drawing, &corner, copy, 0, 5, 0); // 90 degrees
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), before); // a fresh copy
    EXPECT_NEAR(copy->GetPointAt(2).X, 0, 1e-9);
    EXPECT_NEAR(copy->GetPointAt(2).Y, 10, 1e-9);
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(10, 0)); // the figure waits for the release

    // The centre handle (number 5) moves only the centre.
    TModPoint centre(line, hkRotateCentre, 5, 0, 3, 0, 0, 5, 0);
    // While the centre is dragged the change shows on the copy; the release goes through
    // RotateByHandle and sets the centre of the figure. In neither step are the points turned, so
    // point 2 of the line is still (10, 0).
    line->RotateByHandleOnCopy(&drawing, &centre, copy, 3, 4, 0);
    EXPECT_EQ(TDoublePoint(copy->RotationCentre), DoublePoint(3, 4));
    line->RotateByHandle(&drawing, &centre, copy.get(), 3, 4, 0);
    EXPECT_EQ(TDoublePoint(line->RotationCentre), DoublePoint(3, 4));
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(10, 0));
}

// ---- handle drags --------------------------------------------------------------------------------------------

TEST_F(FigureInteraction, DragCopiesByShapeKind)
{
    auto* line = AddLine(1, 2, 3, 4);
    // The centre is put away from the line on purpose. One worked out afresh from the points would
    // be their middle, (2, 3), so finding (9, 9) on the copy proves that it was carried over.
    line->RotationCentre = DoublePoint(9, 9);
    auto* box = AddBox(0, 0, 10, 5);
    box->Diagonal = true;
    auto* disc = AddDisc(5, 5, 3);
    struct Case {
        const char* name;
        TFigure* figure;
        const char* copyClass;
    };
    const Case cases[] = {
        {"line", line, "TLine"},
        {"box", box, "TTestBox"},
        {"disc", disc, "TTestDisc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = c.figure->CreateDragCopy();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->ClassName(), c.copyClass);
        // The copy belongs to no drawing and no layer and has a fixed green pen of its own, so it
        // can be moved and dropped without the drawing noticing. Only shape data comes from the
        // figure: points, rotation centre, and for some kinds the Diagonal flag or the radius.
        EXPECT_FALSE(copy->InDrawing);
        EXPECT_EQ(copy->Drawing, nullptr);
        EXPECT_EQ(copy->Layer, nullptr);
        EXPECT_EQ(copy->PenWidth, 1);
        EXPECT_EQ(copy->PenStyle, 1);
        EXPECT_EQ(copy->PenColor, 0x00FF00);
        EXPECT_EQ(copy->BrushStyle, 1);
        EXPECT_EQ(copy->RotationCentre, c.figure->RotationCentre);
        for (int i = 1; i <= c.figure->PointCount; ++i)
            EXPECT_EQ(copy->GetPointAt(i), c.figure->GetPointAt(i));
    }
    EXPECT_TRUE(box->CreateDragCopy()->Diagonal);
    EXPECT_EQ(disc->CreateDragCopy()->Radius, 3);
    // A figure without a shape kind gives no copy, so a caller has to be ready for null before it
    // starts a drag.
    EXPECT_EQ(TFigure::New<TFigure>(nullptr, true, &drawing)->CreateDragCopy(), nullptr);
}

TEST_F(FigureInteraction, DragProtocolOnALine)
{
    // The drawing: press over handle 2, drag copy, moves, release, Changed.
    auto* line = AddLine(0, 0, 10, 0);
    line->Select();
    TModPoint* handle = line->Handles[1];
    ASSERT_NE(handle->Kind, 0);
    ASSERT_FALSE(line->LockModify);
    auto copy = line->CreateDragCopy();
    // During the moves only the copy changes; the line keeps (10, 0) until the release. A drag
    // given up halfway therefore needs nothing undone on the figure.
    for (double x : {11.0, 12.0, 13.0}) {
        line->HandleDragMove(&drawing, handle, copy.get(), x, 3, 0);
        EXPECT_EQ(copy->GetPointAt(2), DoublePoint(x, 3));
        EXPECT_EQ(line->GetPointAt(2), DoublePoint(10, 0));
    }
    // The flag is cleared so that finding it set afterwards proves the release changed the shape.
    // The drawing must hear of one modification for the whole drag, not one for each move.
    line->ShapeChanged = false;
    line->ApplyHandleDrag(&drawing, handle, copy.get(), 13, 3, 0);
    line->Changed();
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(13, 3));
    EXPECT_TRUE(line->ShapeChanged);
    ASSERT_EQ(drawing.modified.size(), 1u);
}

TEST_F(FigureInteraction, ApplyHandleDragByShapeKind)
{
    auto* box = AddBox(0, 0, 10, 5);
    // The copy gets corners that neither the box nor the pointer has. Since the pointer is given
    // as (0, 0), the box can end up with these points only by taking them from the copy.
    auto boxCopy = TFigure::New<TTestBox>(nullptr, false, nullptr);
    boxCopy->SetBox(1, 1, 8, 9);
    box->Select();
    box->ApplyHandleDrag(&drawing, box->Handles[2], boxCopy.get(), 0, 0, 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(box->GetPointAt(i), boxCopy->GetPointAt(i));

    auto* disc = AddDisc(5, 5, 3);
    auto discCopy = disc->CreateDragCopy();
    discCopy->Radius = 7;
    // The radius is taken from the copy too. The pointer at (0, 0) is 7.07 from the centre (5, 5),
    // so a radius measured from it would not be exactly 7. A null handle is accepted here, as a
    // disc does not need to know which handle was dragged.
    disc->ApplyHandleDrag(&drawing, nullptr, discCopy.get(), 0, 0, 0);
    EXPECT_EQ(disc->Radius, 7);

    // A copy that moves no points of its own ends the forwarding.
    box->HandleDragMove(&drawing, box->Handles[0], boxCopy.get(), 3, 3, 0);
}

TEST_F(FigureInteraction, KeepDirectionDragsAlongTheLine)
{
    auto* line = AddLine(0, 0, 10, 0);
    line->KeepDirection = true;
    line->Select();
    auto copy = line->CreateDragCopy();
    // The end is placed at the pointer's distance from the start, along the old direction. For (6,
    // 8) that is 10; a perpendicular projection onto the line would give 6.
    line->HandleDragMove(&drawing, line->Handles[1], copy.get(), 6, 8, 0);
    EXPECT_NEAR(copy->GetPointAt(2).X, 10, 1e-9); // |(6, 8)| = 10 along the horizontal
    EXPECT_NEAR(copy->GetPointAt(2).Y, 0, 1e-9);
    line->ApplyHandleDrag(&drawing, line->Handles[1], copy.get(), 6, 8, 0);
    EXPECT_NEAR(line->GetPointAt(2).Y, 0, 1e-9);
    EXPECT_NEAR(line->GetPointAt(1).X, 0, 1e-9);
}

TEST_F(FigureInteraction, CtrlShiftAtTheEndOfADragGluesTheEnd)
{
    auto* target = AddBox(20, -5, 30, 5);
    target->BrushStyle = 0;
    auto* line = AddLine(0, 0, 10, 0);
    line->Select();
    auto copy = line->CreateDragCopy();
    // Without both keys: no glue.
    line->ApplyHandleDrag(&drawing, line->Handles[1], copy.get(), 20, 0, sfShift);
    EXPECT_EQ(line->Join2, nullptr);
    line->ApplyHandleDrag(&drawing, line->Handles[1], copy.get(), 20, 0, sfShift | sfCtrl);
    EXPECT_EQ(line->Join2, target);
    EXPECT_EQ(target->JoinedLines().size(), 1u);
}

// ---- the creation protocol ----------------------------------------------------------------------------------------

TEST_F(FigureInteraction, TracerProtocolForALine)
{
    // The order the drawing drives it: first click's release creates the
    // tracer, zero ordinals copied; each move and click stores the shift
    // state; click 2 completes; the class makes the figure.
    const TFigureClass& tool = TLine::Class();
    drawing.verticalZero = vzTop;
    auto tracer = tool.CreateTracer(5, 6);
    ASSERT_NE(tracer, nullptr);
    tracer->VertZero = drawing.VerticalZero();
    tracer->HorzZero = drawing.HorizontalZero();
    EXPECT_FALSE(tool.FinishOnFirstClick());
    EXPECT_FALSE(tool.RefreshOnReselect());
    EXPECT_EQ(tool.ShapeKind(), skTwoPoint);
    EXPECT_FALSE(tracer->InDrawing);
    EXPECT_EQ(tracer->PenColor, 0x00FF00);
    EXPECT_EQ(tracer->PenStyle, 1);
    EXPECT_EQ(tracer->PenWidth, 1);
    EXPECT_EQ(tracer->RowStyle, 0);
    EXPECT_EQ(tracer->GetPointAt(2), DoublePoint(5, 6));

    tracer->TraceShift = sfLeft;
    // The first argument is the number of the click, and the result tells whether the figure is
    // complete: false after the first click of a line, true after the second. Between the two,
    // point 2 follows the pointer.
    EXPECT_FALSE(tracer->TraceClick(1, 5, 6));
    tracer->TraceShift = 0;
    tracer->TraceMove(1, 8, 9);
    EXPECT_EQ(tracer->GetPointAt(2), DoublePoint(8, 9));
    tracer->TraceMove(2, 100, 100); // moves after the second click change nothing
    EXPECT_EQ(tracer->GetPointAt(2), DoublePoint(8, 9));
    int clicks = 2;
    uint16_t key = 13;
    // This starts as true so that the call has to clear it. A line does not take the key, and it
    // is not finished by it either.
    bool finish = true;
    EXPECT_FALSE(tracer->TraceKey(clicks, key, 0, finish));
    EXPECT_FALSE(finish);
    tracer->TraceShift = sfLeft;
    // The second click places point 2 itself, at (10, 11) instead of (8, 9) where the last move
    // left it. It is an ASSERT because the figure is made from a completed tracer.
    ASSERT_TRUE(tracer->TraceClick(2, 10, 11));

    // Layer 1 is used so that a figure put on the first layer by habit would be noticed. The
    // points come from the tracer but the pen does not: its green dashes are for tracing, and the
    // new line takes the drawing's defaults.
    auto figure = tool.CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    ASSERT_NE(figure, nullptr);
    auto* line = dynamic_cast<TLine*>(figure.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->InDrawing);
    EXPECT_EQ(line->Drawing, &drawing);
    EXPECT_EQ(line->Layer, drawing.LayerAt(1));
    EXPECT_EQ(line->GetPointAt(1), DoublePoint(5, 6));
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(10, 11));
    EXPECT_EQ(line->GetBasePoint(2), DoublePoint(10, 11));
    EXPECT_EQ(line->PenWidth, drawing.defaultPenWidth);
    EXPECT_EQ(line->PenColor, drawing.defaultPenColor);
    EXPECT_EQ(line->PenStyle, drawing.defaultPenStyle);
    EXPECT_EQ(line->RowStyle, drawing.defaultRowStyle);
    EXPECT_EQ(line->VertZero, 1); // from the drawing
}

TEST_F(FigureInteraction, TracerProtocolForVertices)
{
    for (const TFigureClass* tool : {&TVertex::Class(), &TCircleVertex::Class()}) {
        SCOPED_TRACE(tool->Name());
        auto tracer = tool->CreateTracer(3, 4);
        ASSERT_NE(tracer, nullptr);
        EXPECT_FALSE(tracer->InDrawing);
        EXPECT_EQ(tracer->Drawing, nullptr);
        // A vertex is complete with one click, so its tracer never gets a move between clicks and
        // the figure is made directly from the pressed point.
        EXPECT_TRUE(tracer->TraceClick(1, 3, 4)); // complete with the first click
        auto figure = tool->CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->ClassName(), tool->Name());
        EXPECT_EQ(figure->GetPointAt(1), DoublePoint(3, 4));
        EXPECT_TRUE(figure->InDrawing);
        EXPECT_EQ(figure->PenWidth, -1); // the drawing's defaults are not applied
    }
}

TEST_F(FigureInteraction, TracersByShapeKind)
{
    // A tracer starts with no extent: all corners of the box lie on the clicked point, and the
    // disc has radius 0. It is the later moves that give it a size.
    auto box = TTestBox::Class().CreateTracer(2, 3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPointAt(4), DoublePoint(2, 3));
    EXPECT_EQ(box->PenColor, 0x00FF00);
    auto disc = TTestDisc::Class().CreateTracer(2, 3);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->Radius, 0);
    EXPECT_EQ(disc->GetPointAt(1), DoublePoint(2, 3));
    // The base class makes no figure from a tracer.
    EXPECT_EQ(TTestBox::Class().CreateFromTracer(&drawing, nullptr, *box), nullptr);
}

TEST_F(FigureInteraction, CircleVertexDragCopyTakesTheDragOffset)
{
    auto* circle = drawing.Add(TVertex::CreateAt<TCircleVertex>(nullptr, true, &drawing, 10, 10));
    drawing.SetPressPoint({11, 12.5});
    // Creating the copy writes into the drawing: the offset becomes the press point minus the
    // centre, (11 - 10, 12.5 - 10) = (1, 2.5). It is set to zero first so that this change shows.
    // The copy itself is centred on the press point, not on the vertex.
    drawing.SetDragOffset({0, 0});
    auto copy = circle->CreateDragCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(drawing.DragOffset().X, 1);
    EXPECT_EQ(drawing.DragOffset().Y, 2.5);
    EXPECT_EQ(copy->GetPointAt(1), DoublePoint(11, 12.5));
    EXPECT_EQ(copy->PenColor, 0x00FF00);
    EXPECT_FALSE(copy->InDrawing);
    // The copy follows the pointer; the release moves the vertex.
    circle->HandleDragMove(&drawing, nullptr, copy.get(), 20, 21, 0);
    EXPECT_EQ(copy->GetPointAt(1), DoublePoint(20, 21));
    circle->ApplyHandleDrag(&drawing, nullptr, copy.get(), 20, 21, 0);
    EXPECT_EQ(circle->GetPointAt(1), DoublePoint(20, 21));
}

// ---- drawing ---------------------------------------------------------------------------------------------

TEST_F(FigureInteraction, TracersDrawInXorAndFiguresInCopyMode)
{
    auto tracer = TLine::Class().CreateTracer(10, 30);
    tracer->TraceMove(1, 80, 30);
    tracer->Draw(drawing.engine, false);
    // White XOR green is magenta; a dashed pen leaves gaps.
    int marked = CountPixels(0xFF00FF);
    EXPECT_GT(marked, 40);
    // White and magenta pixels together make up the whole image, so no blended colours may appear.
    // XOR drawing relies on this: drawing the same pixels again gives back exactly what was there.
    EXPECT_EQ(CountPixels(0xFFFFFF) + marked, FakeDrawing::ImageWidth * FakeDrawing::ImageHeight);
    tracer->Draw(drawing.engine, false); // drawn again it is gone
    EXPECT_EQ(CountPixels(0xFFFFFF), FakeDrawing::ImageWidth * FakeDrawing::ImageHeight);

    struct Case {
        const char* name;
        TColor penColor;
        bool grayed;
        TColor seen;
    };
    // The layer gets a colour that no other case uses. A pen colour of -255 on the figure means
    // that the layer's colour is taken, so the third line must appear as 0x00FFFF.
    drawing.LayerAt(0)->DefaultPenColor = 0x00FFFF;
    const Case cases[] = {
        {"own colour", 0x0000FF, false, 0x0000FF},
        {"grayed", 0x0000FF, true, 0xC0C0C0},
        {"layer colour", -255, false, 0x00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawing.image.fill(Qt::white);
        auto* line = AddLine(10, 30, 80, 30);
        line->PenColor = c.penColor;
        line->Draw(drawing.engine, c.grayed);
        line->Draw(drawing.engine, c.grayed); // copy mode: still there
        TPoint mid = FakeDrawing::Device(45, 30);
        EXPECT_EQ(drawing.Pixel(mid.X, mid.Y), c.seen);
    }
}

TEST_F(FigureInteraction, DrawHandlesRecordsDevicePositions)
{
    auto* line = AddLine(10, 20, 30, 40);
    line->Select();
    // In normal drawing a hidden handle is passed over and its device position stays 0. In detail
    // mode the positions go to DetailX and DetailY instead, and even the hidden handle gets one,
    // while its DeviceX remains untouched.
    line->Handles[0]->Hidden = true;
    line->DrawHandles(drawing.engine, false);
    TPoint p2 = FakeDrawing::Device(30, 40);
    EXPECT_EQ(line->Handles[1]->DeviceX, p2.X);
    EXPECT_EQ(line->Handles[1]->DeviceY, p2.Y);
    EXPECT_EQ(line->Handles[0]->DeviceX, 0); // hidden: neither drawn nor placed
    EXPECT_EQ(drawing.Pixel(p2.X, p2.Y - 3), 0xFF0000); // the marker's edge in the handle colour

    line->DetailMode = true;
    line->DrawHandles(drawing.engine, false);
    TPoint p1 = FakeDrawing::Device(10, 20);
    EXPECT_EQ(line->Handles[0]->DetailX, p1.X);
    EXPECT_EQ(line->Handles[0]->DetailY, p1.Y);
    EXPECT_EQ(line->Handles[0]->DeviceX, 0);
}

TEST_F(FigureInteraction, GluedEndsAreMarked)
{
    auto* target = AddBox(20, 20, 40, 40);
    auto* line = AddLine(0, 0, 20, 20);
    line->SetJoin2(target);
    line->DrawDecorations(drawing.engine);
    TPoint end = FakeDrawing::Device(20, 20);
    // Two pixels to the right there is an arm of the marker, but two to the right and two down
    // there is none: it is a plus and not a filled square. The box was never drawn, so the red can
    // only come from the marker.
    EXPECT_EQ(drawing.Pixel(end.X + 2, end.Y), 0x0000FF); // the plus marker
    EXPECT_EQ(drawing.Pixel(end.X + 2, end.Y + 2), 0xFFFFFF);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// Adds nothing to its base; it gives the tests of marks, notes, pictures and regions a suite name
// of their own with the same helpers.
class FigureDecorations : public FigureInteraction {};

TEST_F(FigureDecorations, CentreMarkDrawsInXor)
{
    auto tracer = TLine::Class().CreateTracer(10, 10);
    tracer->TraceMove(1, 20, 10);
    // The centre is placed far from the traced line at y = 10, so the pixels checked below belong
    // to the mark alone. The pixel at offset (5, 5) is 7.07 from the centre, outside the ring of
    // radius 6, and must stay white.
    tracer->RotationCentre = DoublePoint(50, 40);
    tracer->DrawWithCentreMark(drawing.engine, false);
    TPoint c = FakeDrawing::Device(50, 40);
    EXPECT_EQ(drawing.Pixel(c.X, c.Y), 0xFF00FF);     // the disc: white XOR green
    EXPECT_EQ(drawing.Pixel(c.X - 6, c.Y), 0xFF00FF); // the ring of radius 6
    EXPECT_EQ(drawing.Pixel(c.X + 5, c.Y + 5), 0xFFFFFF);
    tracer->DrawWithCentreMark(drawing.engine, false);
    EXPECT_EQ(CountPixels(0xFFFFFF), FakeDrawing::ImageWidth * FakeDrawing::ImageHeight);
}

TEST_F(FigureDecorations, MarksDrawnInOnePassHaveThePixelsOfEachDrawnAlone)
{
    // Circles' centre crosses, some on top of each other and over the
    // image's edges; lines glued at one or both ends; a note and a picture
    // drawn between the marks, over the ones before them.
    std::vector<TFigure*> figures;
    // The centres run from x = -0.5 to 101, so crosses are cut by the edges. Three more kinds of
    // decoration follow, and the order of this list is the order of drawing.
    for (int i = 0; i < 30; ++i)
        figures.push_back(drawing.Add(TCircle::Create(1, -0.5 + i * 3.5, 2 + i * 2.4 + (i % 3) * 0.3, 2 + i % 4, 0,
                                                      0, 0, 0, drawing.LayerAt(0), true, &drawing)));
    auto* glued = AddLine(10, 10, 30, 20);
    glued->SetJoin1(figures[3]);
    glued->SetJoin2(figures[5]);
    figures.push_back(glued);
    auto* noted = AddLine(20, 30, 60, 30);
    noted->SetInfo("Note");
    noted->ShowInfo = true;
    figures.push_back(noted);
    auto* pictured = AddLine(37, 40, 45, 45);
    pictured->SetAttachedBitmap(std::make_unique<TBitmap>(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pictured->AttachedBitmap()->SetPixel(x, y, 0x00FF00);
    figures.push_back(pictured);
    // This circle sits at about the middle of the line with the picture and is drawn after it.
    // Marks kept for one pass must therefore be put out before the picture, and this one after it,
    // or the two ways would differ in what covers what.
    figures.push_back(drawing.Add(TCircle::Create(1, 41, 42, 2, 0, 0, 0, 0, drawing.LayerAt(0), true, &drawing)));
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped" : "whole image");
        auto draw = [&](bool inOnePass) {
            return DrawMarks(inOnePass, clipped, [&] {
                for (TFigure* figure : figures)
                    figure->DrawDecorations(drawing.engine);
            });
        };
        const QImage alone = draw(false);
        EXPECT_EQ(draw(true), alone);
        // Counting red pixels guards against two empty pictures passing as equal.
        int red = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                red += alone.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_GT(red, 200);
        // The glued end's cross.
        const TPoint end = FakeDrawing::Device(30, 20);
        EXPECT_EQ(alone.pixel(end.X, end.Y - 1), qRgb(255, 0, 0));
    }
}

TEST_F(FigureDecorations, InfoTextAndAttachedPicture)
{
    auto* line = AddLine(20, 30, 60, 30);
    line->SetInfo("Note");
    line->DrawDecorations(drawing.engine);
    EXPECT_EQ(CountPixels(0xFFFFFF), FakeDrawing::ImageWidth * FakeDrawing::ImageHeight); // ShowInfo off
    line->ShowInfo = true;
    line->DrawDecorations(drawing.engine);
    // Black text centred 3 mm beyond the extent's larger Y edge.
    drawing.canvas.EndPaint();
    // The extent of the line ends at y = 30, so the text is centred on y = 33, below the middle x
    // of 40. Black pixels are counted inside and outside a window of about 80 by 40 pixels around
    // that point; one outside would mean that the text is misplaced.
    TPoint centre = FakeDrawing::Device(40, 33);
    int dark = 0, far = 0;
    for (int y = 0; y < FakeDrawing::ImageHeight; ++y)
        for (int x = 0; x < FakeDrawing::ImageWidth; ++x)
            if (drawing.Pixel(x, y) == 0) {
                bool near = std::abs(x - centre.X) < 40 && std::abs(y - centre.Y) < 20;
                (near ? dark : far)++;
            }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(far, 0);

    drawing.image.fill(Qt::white);
    // The note is switched off and the image cleared, so that only the picture remains to be seen.
    // It has 64 green pixels, and asking for more than 30 leaves some room in how it is scaled.
    line->ShowInfo = false;
    line->SetAttachedBitmap(std::make_unique<TBitmap>(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            line->AttachedBitmap()->SetPixel(x, y, 0x00FF00);
    line->DrawDecorations(drawing.engine);
    EXPECT_GT(CountPixels(0x00FF00), 30);
}

TEST_F(FigureDecorations, RegionExtentAndRegionHits)
{
    auto* vertex = drawing.Add(TVertex::CreateAt<TCircleVertex>(nullptr, true, &drawing, 40, 40));
    // The starting values are impossible as an extent, with each maximum below its minimum, so an
    // untouched result is easy to tell from a computed one. After Draw, centre 40 and radius 4
    // give 36 to 44, within half a millimetre because the region is made of whole pixels.
    double maxX = 1, maxY = 2, minX = 3, minY = 4;
    vertex->GetRegionExtent(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 1); // no region yet: unchanged
    vertex->Draw(drawing.engine, false);
    vertex->GetRegionExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(maxX, 44, 0.5);
    EXPECT_NEAR(minX, 36, 0.5);
    EXPECT_NEAR(maxY, 44, 0.5);
    EXPECT_NEAR(minY, 36, 0.5);
    EXPECT_TRUE(vertex->HitTestRegion(42, 41));
    EXPECT_FALSE(vertex->HitTestRegion(50, 50));
    // The region is not shifted along but given up: the handle is 0, so region tests miss
    // everywhere until Draw makes a new one. Code that moves a figure and tests it before drawing
    // has to expect this.
    vertex->Move(100, 0); // the region goes with the move
    EXPECT_EQ(vertex->RgnHandle, 0u);
    EXPECT_FALSE(vertex->HitTestRegion(42, 41));
}

TEST_F(FigureDecorations, LayerVisibility)
{
    auto* line = AddLine(0, 0, 1, 1);
    EXPECT_TRUE(line->IsOnVisibleLayer());
    // Of the modes tried here only 1 hides the layer; 2 leaves it visible, as the starting mode
    // does. A figure without a layer counts as visible, so Layer may be null when this is asked.
    drawing.LayerAt(0)->Mode = 1;
    EXPECT_FALSE(line->IsOnVisibleLayer());
    drawing.LayerAt(0)->Mode = 2;
    EXPECT_TRUE(line->IsOnVisibleLayer());
    line->Layer = nullptr;
    EXPECT_TRUE(line->IsOnVisibleLayer());
}

} // namespace
} // namespace orvane::test
