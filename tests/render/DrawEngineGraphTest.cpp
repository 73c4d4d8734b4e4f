// Function graphs: ticks and labels (plain and in multiples of π), label
// steps, zero scales and steps, bad formulas, and sampling of the visible
// columns only.

#include "DrawEngineTestSupport.h"

#include "platform/QtCanvas.h"

#include <QImage>

#include <algorithm>
#include <map>

namespace orvane::test {
namespace {

// The engine fixture maps 10 pixels per millimetre, Y up from 600. The box
// (0, 0) - (80, 60) mm is the device box (0, 0) - (800, 600); the origin
// (40, 30) mm is the pixel (400, 300).
class GraphTest : public EngineTest {
protected:
    struct TPlot {
        std::vector<TPoint> curve;              // points of the curve, in order
        std::vector<int> xTicks, yTicks;        // positions of the tick marks
        std::map<std::string, TPoint> labels;   // text to top-left corner
        std::vector<std::pair<std::string, TPoint>> all; // every label in drawing order
    };

    TPlot Plot(std::string_view formula, double scale, bool ticks, bool labels, bool pi, double step,
               TDoubleRect box = {0, 60, 80, 0}, double ox = 40, double oy = 30)
    {
        canvas.Clear();
        engine.DrawFunctionGraph(box, clRed, ox, oy, 1, 0, clBlue, scale, formula, ticks, labels, pi, step);
        TPlot p;
        bool inCurve = true;
        for (const TCanvasCall& c : canvas.Calls()) {
            if (c.op == "MoveTo" && c.pen.Color == clRed)
                p.curve.push_back({c.args[0], c.args[1]});
            if (c.op != "LineTo" && c.op != "TextOut")
                continue;
            if (c.op == "TextOut") {
                inCurve = false;
                p.labels[c.text] = {c.args[0], c.args[1]};
                p.all.push_back({c.text, {c.args[0], c.args[1]}});
                EXPECT_EQ(c.font.Charset, 161);
                EXPECT_EQ(c.font.Name, "Tahoma");
                EXPECT_EQ(c.font.Height, 40);
                continue;
            }
            if (c.pen.Color == clRed) {
                EXPECT_TRUE(inCurve);
                p.curve.push_back({c.args[0], c.args[1]});
            } else if (c.pos.X == c.args[0] && std::abs(c.args[1] - c.pos.Y) == 4) {
                p.xTicks.push_back(c.args[0]);
            } else if (c.pos.Y == c.args[1] && std::abs(c.args[0] - c.pos.X) == 4) {
                p.yTicks.push_back(c.args[1]);
            } else {
                ADD_FAILURE() << "unexpected line " << c.pos.X << "," << c.pos.Y << " - " << c.args[0] << ","
                              << c.args[1];
            }
        }
        std::sort(p.xTicks.begin(), p.xTicks.end());
        p.xTicks.erase(std::unique(p.xTicks.begin(), p.xTicks.end()), p.xTicks.end());
        std::sort(p.yTicks.begin(), p.yTicks.end());
        p.yTicks.erase(std::unique(p.yTicks.begin(), p.yTicks.end()), p.yTicks.end());
        return p;
    }

    static std::vector<int> Steps(int from, int to, int step)
    {
        std::vector<int> v;
        for (int i = from; i <= to; i += step)
            v.push_back(i);
        return v;
    }
};

TEST_F(GraphTest, TicksEveryUnitAlongBothAxes)
{
    const TPlot p = Plot("Sin(x)", 1.0, true, false, false, 1.0);
    EXPECT_EQ(p.xTicks, Steps(0, 800, 10));
    EXPECT_EQ(p.yTicks, Steps(0, 600, 10));
    EXPECT_TRUE(p.labels.empty());
}

TEST_F(GraphTest, LabelsInUnitsAndInHalvesOfPi)
{
    using TLabel = std::pair<std::string, TPoint>;
    struct TCase {
        const char* name;
        double scale, step;
        bool pi;
        std::vector<TLabel> present;
        std::vector<std::string> absent;
        int tickStep;
    };
    // y axis: the text of r div S, top-left at (ox + 4, oy - r - h / 2) with
    // h = 40 pixels; x axis: centred on the tick (20 pixels a character on
    // the recording canvas), top at oy + 2.
    const std::string pi = "\xCF\x80";
    const TCase cases[] = {
        {"units", 1.0, 1.0, false,
         {{"1", {404, 270}}, {"30", {404, -20}}, {"-1", {404, 290}}, {"-30", {404, 580}},
          {"1", {410 - 10, 302}}, {"-1", {390 - 20, 302}}, {"40", {800 - 20, 302}}, {"-40", {0 - 30, 302}}},
         {"0", "-0", "41", "-41"}, 10},
        {"half step counts as one", 1.0, 0.5, false, {{"1", {404, 270}}, {"2", {404, 260}}, {"1", {400, 302}}},
         {"0"}, 10},
        {"every second tick", 1.0, 2.0, false,
         {{"2", {404, 260}}, {"-2", {404, 300}}, {"2", {420 - 10, 302}}, {"-2", {380 - 20, 302}}},
         {"1", "-1", "3"}, 10},
        // 100 pixels a unit: ticks every round(100 π / 2) = 157 pixels along
        // x, labels every second tick in whole multiples of π.
        {"pi", 10.0, 1.0, true,
         {{"1" + pi, {714 - 20, 302}}, {"-1" + pi, {86 - 30, 302}}, {"1", {404, 180}}, {"-3", {404, 580}}},
         {"0" + pi, "2" + pi, "0"}, 157},
    };
    for (const TCase& c : cases) {
        const TPlot p = Plot("Sin(x)", c.scale, true, true, c.pi, c.step);
        for (const TLabel& l : c.present)
            EXPECT_NE(std::find(p.all.begin(), p.all.end(), l), p.all.end())
                << c.name << ": " << l.first << " at " << l.second.X << "," << l.second.Y;
        for (const std::string& text : c.absent)
            EXPECT_FALSE(p.labels.count(text)) << c.name << " " << text;
        ASSERT_FALSE(p.xTicks.empty());
        EXPECT_EQ(p.xTicks.front() % c.tickStep, 400 % c.tickStep) << c.name;
        for (size_t i = 1; i < p.xTicks.size(); ++i)
            EXPECT_EQ(p.xTicks[i] - p.xTicks[i - 1], c.tickStep) << c.name;
    }
}

TEST_F(GraphTest, ZeroScaleAndZeroStepsDrawWithoutFailing)
{
    struct TCase {
        const char* name;
        double scale, step;
        bool pi;
    };
    const TCase cases[] = {
        {"zero scale", 0.0, 1.0, false},
        {"scale below half a pixel", 0.04, 1.0, false},
        {"zero scale in pi", 0.0, 1.0, true},
        {"pi step below half a pixel", 0.03, 1.0, true},
        {"negative scale", -1.0, 1.0, false},
        {"not a number", std::nan(""), std::nan(""), true},
    };
    for (const TCase& c : cases) {
        const TPlot p = Plot("Sin(x)", c.scale, true, true, c.pi, c.step);
        if (c.scale == 0) {
            EXPECT_TRUE(p.xTicks.empty()) << c.name;
            EXPECT_TRUE(p.labels.empty()) << c.name;
        }
    }
}

TEST_F(GraphTest, BadFormulaDrawsAFlatLine)
{
    for (const char* formula : {"Sin(", "x +", "Foo(x)", "", "1/0", "((((x"}) {
        const TPlot p = Plot(formula, 1.0, false, false, false, 1.0);
        ASSERT_FALSE(p.curve.empty()) << formula;
        for (const TPoint& q : p.curve)
            EXPECT_EQ(q.Y, 300) << formula;
    }
    // A formula failing for part of the range repeats the last value there.
    const TPlot p = Plot("Sqrt(x)", 1.0, false, false, false, 1.0);
    EXPECT_EQ(p.curve.front().Y, 300); // x < 0: no value yet
    EXPECT_EQ(p.curve.back().Y, 300 - Round(std::sqrt(40.0) * 10));
}

TEST_F(GraphTest, CurveFollowsTheFormulaColumnByColumn)
{
    const TPlot p = Plot("x*x/10", 1.0, false, false, false, 1.0);
    // The first point twice (move and line), then one point per column.
    ASSERT_EQ(p.curve.size(), 802u);
    for (size_t i = 1; i < p.curve.size(); ++i) {
        const int x = p.curve[i].X;
        EXPECT_EQ(x, int(i) - 1);
        const double X = (x - 400) / 10.0;
        const int expected = std::clamp(300 - Round(X * X / 10 * 10), -1, 601);
        EXPECT_EQ(p.curve[i].Y, expected) << x;
    }
}

TEST_F(GraphTest, OnlyVisibleColumnsAndRowsAreWalked)
{
    // A box a hundred kilometres wide at the fixture's 10 pixels a millimetre:
    // a billion device columns, of which 800 are on the canvas.
    const TPlot p = Plot("Sin(x)", 1.0, true, true, false, 1.0, {-5e7, 5e7, 5e7, -5e7}, 40, 30);
    EXPECT_LE(p.curve.size(), 805u);
    EXPECT_GE(p.curve.size(), 800u);
    EXPECT_LE(p.xTicks.size(), 82u);
    EXPECT_LE(p.yTicks.size(), 62u);
    for (const TPoint& q : p.curve) {
        EXPECT_GE(q.X, -1);
        EXPECT_LE(q.X, 801);
    }
    EXPECT_EQ(p.labels.at("40"), (TPoint{800 - 20, 302}));
}

TEST_F(GraphTest, ZeroWidthBoxDrawsNothing)
{
    const TPlot p = Plot("Sin(x)", 1.0, true, true, false, 1.0, {10, 60, 10, 0});
    EXPECT_TRUE(p.curve.empty());
    EXPECT_TRUE(p.xTicks.empty());
    EXPECT_TRUE(p.labels.empty());
}

TEST(DrawEngineGraphPixels, CurveStaysInsideTheBox)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        InstallMapping(engine, 10, 200);
        // Box (5, 5) - (15, 15) mm = pixels (50, 50) - (150, 150); a steep
        // parabola leaves it at the top.
        engine.DrawFunctionGraph({5, 15, 15, 5}, clRed, 10, 10, 1, 0, clBlue, 1, "x*x*x", false, false, false,
                                 1);
        canvas.EndPaint();
    }
    int inside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool drawn = (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            const bool in = x >= 50 && x < 150 && y >= 50 && y < 150;
            if (drawn && !in)
                ADD_FAILURE() << "pixel outside the box at " << x << "," << y;
            inside += drawn && in;
        }
    EXPECT_GT(inside, 40);
    EXPECT_NE(image.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu); // through the origin
}

} // namespace
} // namespace orvane::test
