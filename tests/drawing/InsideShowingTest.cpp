// Where a figure drawn inside a closed figure shows (TInsideShowing): inside
// its container's outline only, and only while the drawing paints the
// container; and whether anything of it shows at all, which the band asks.

#include "DocumentFixture.h"

#include "document/InsideShowing.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

class InsideShowing : public DocumentTest {
protected:
    ~InsideShowing() override
    {
        // The lists name figures the drawing frees in its own order.
        for (TFigure* container : containers)
            container->ClearInsideObjects();
    }
    void putInside(TFigure* figure, TFigure* container)
    {
        container->EditInsideObjects().push_back(figure);
        figure->IsInside = true;
        containers.push_back(container);
    }
    std::vector<TFigure*> containers;
};

// Inside a circle of radius 20 about (100, 100), 3 mm (12 pixels) clear of
// its outline either way, a line drawn inside it shows; outside it does
// not; a line drawn inside no figure shows everywhere.
TEST_F(InsideShowing, AFigureShowsInsideItsContainersOutlineOnly)
{
    auto& d = Make();
    TCircle* circle = AddCircle(100, 100, 20);
    TLine* inside = AddLine(60, 100, 140, 100);
    TLine* plain = AddLine(60, 110, 140, 110);
    putInside(inside, circle);
    d.Refresh();
    TInsideShowing showing(d.Model());
    for (double x = 60; x <= 140; x += 1) {
        SCOPED_TRACE(x);
        const double fromCentre = std::fabs(x - 100);
        if (fromCentre < 17) {
            EXPECT_TRUE(showing.At(*inside, x, 100));
        } else if (fromCentre > 23) {
            EXPECT_FALSE(showing.At(*inside, x, 100));
        }
        EXPECT_TRUE(showing.At(*plain, x, 110));
    }
}

// The container as the drawing holds it: on a hidden layer, invisible,
// taken out of the figure list (for an undo step), or drawn inside a
// figure drawn inside it (neither is painted): nothing inside it shows,
// even at its centre. Shown again, its inside shows again.
TEST_F(InsideShowing, NothingShowsInsideAContainerTheDrawingDoesNotPaint)
{
    struct TCase {
        const char* Name;
        std::function<void(TestDrawing&, TCircle*)> Hide;
        std::function<void(TestDrawing&, TCircle*)> Show;
    };
    const TCase cases[] = {
        {"its layer hidden", [](TestDrawing& d, TCircle*) { d.HideLayer(1); },
         [](TestDrawing& d, TCircle*) { d.ShowLayer(1); }},
        {"invisible", [](TestDrawing&, TCircle* c) { c->Visible = false; },
         [](TestDrawing&, TCircle* c) { c->Visible = true; }},
        {"taken out", [](TestDrawing& d, TCircle* c) { d.Model().TakeOutFigure(c); },
         [](TestDrawing& d, TCircle* c) { d.Model().PutBackFigure(c, 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& d = Make();
        d.NewLayer("circles");
        TCircle* circle = AddCircle(100, 100, 20, 1);
        TLine* line = AddLine(60, 100, 140, 100);
        putInside(line, circle);
        d.Refresh();
        EXPECT_TRUE(TInsideShowing(d.Model()).At(*line, 100, 100));
        c.Hide(d, circle);
        d.Refresh();
        EXPECT_FALSE(TInsideShowing(d.Model()).At(*line, 100, 100));
        EXPECT_FALSE(TInsideShowing(d.Model()).Somewhere(*line));
        c.Show(d, circle);
        d.Refresh();
        EXPECT_TRUE(TInsideShowing(d.Model()).At(*line, 100, 100));
        EXPECT_TRUE(TInsideShowing(d.Model()).Somewhere(*line));
        for (TFigure* container : containers)
            container->ClearInsideObjects();
        containers.clear();
    }

    SCOPED_TRACE("two circles inside each other");
    auto& d = Make();
    TCircle* a = AddCircle(100, 100, 20);
    TCircle* b = AddCircle(100, 100, 10);
    TLine* line = AddLine(60, 100, 140, 100);
    putInside(b, a);
    putInside(a, b);
    putInside(line, b);
    d.Refresh();
    TInsideShowing showing(d.Model());
    EXPECT_FALSE(showing.At(*line, 100, 100));
    EXPECT_FALSE(showing.At(*a, 100, 100));
    EXPECT_FALSE(showing.Somewhere(*line));
}

// Whether anything of a line drawn inside the circle shows: a line across
// the circle with both ends outside it does, one with an end inside does;
// one beside the circle does not, nor one whose box meets the circle where
// the line itself passes it by.
TEST_F(InsideShowing, SomethingOfAFigureShowsWhenItCrossesItsContainer)
{
    auto& d = Make();
    TCircle* circle = AddCircle(100, 100, 20);
    struct TCase {
        const char* Name;
        TDoublePoint A, B;
        bool Shows;
    };
    // The last line runs on x - y + 48 = 0, 48/√2 ≈ 34 mm from the centre;
    // its box reaches into the circle's square up to (88, 118).
    const TCase cases[] = {{"across", {60, 100}, {140, 100}, true},
                           {"an end inside", {95, 105}, {160, 105}, true},
                           {"beside", {130, 60}, {130, 140}, false},
                           {"past the corner", {70, 118}, {88, 136}, false}};
    std::vector<TLine*> lines;
    for (const TCase& c : cases) {
        lines.push_back(AddLine(c.A.X, c.A.Y, c.B.X, c.B.Y));
        putInside(lines.back(), circle);
    }
    d.Refresh();
    TInsideShowing showing(d.Model());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(showing.Somewhere(*lines[i]), cases[i].Shows);
    }
}

} // namespace
} // namespace orvane::test
