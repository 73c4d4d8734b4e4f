/*
 * Checks how a dash pattern cuts segments, separate edges and continuous paths into a flat list of
 * points, where each two consecutive points are the ends of one dash and a dot is a pair of equal
 * points. A pattern is built tick by tick, optionally scaled, and then applied to an empty output
 * list. The compact form of the dashes is compared with that direct cut, so the two must change
 * together. The last group of tests intersects hatch lines with closed boundaries and pins down
 * how touched corners count and in what order hits come out.
 */
#include "plugins/cadimport/Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orvane::cad {
namespace {

// Ticks are signed lengths along the line: positive is a dash, negative a gap, zero a dot. So
// {0.5, -0.25} repeats every 0.75. More than one tick is needed for a pattern that can be cut.
TLines Pattern(std::initializer_list<float> ticks)
{
    TLines lines;
    for (float t : ticks)
        lines.AddTick(t);
    return lines;
}

std::vector<float> Xs(const std::vector<TPoint>& points)
{
    std::vector<float> xs;
    for (const TPoint& p : points)
        xs.push_back(p.X);
    return xs;
}

// Compares X alone, so it suits cuts along the X axis. The size assertion must come first because
// the loop indexes points by the expected count; when it fails it leaves only this helper, and the
// calling test runs on.
void ExpectXs(const std::vector<TPoint>& points, std::vector<float> want)
{
    ASSERT_EQ(points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(points[i].X, want[i], 1e-5) << i;
}

// Without an anchor the cut is fitted to the segment so that it begins and ends on a dash. For
// length 2 two patterns take 1.5, and the 0.5 left over goes to the ends: dashes 0..0.5,
// 0.75..1.25 and 1.5..2.
TEST(CadDashes, CentredCutTable)
{
    struct Case {
        float length;
        std::vector<float> xs;
    } cases[] = {
        // Two whole patterns; the leftover is shared by the first and last dash.
        {2.0f, {0, 0.5f, 0.75f, 1.25f, 1.5f, 2}},
        // Shorter than one pattern: one dash over the whole segment.
        {0.6f, {0, 0.6f}},
        // No length: a dot.
        {0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        TLines lines = Pattern({0.5f, -0.25f});
        std::vector<TPoint> points;
        lines.Line(MakePoint(0, 0, 0), MakePoint(c.length, 0, 0), points);
        SCOPED_TRACE(c.length);
        ExpectXs(points, c.xs);
        // The pattern object also holds the points of its latest cut, and they must match what the
        // caller received.
        EXPECT_EQ(Xs(lines.DottedSingPts), Xs(points));
    }
}

// The pattern is 1 long, so 1000 units hold exactly the thousand patterns still allowed, while
// 1000.1 goes over and collapses to one pair. The same pattern object serves both cuts; it is the
// output list that has to be fresh.
TEST(CadDashes, ThousandPatternsAreDashedAndMoreAreSolid)
{
    TLines lines = Pattern({0.5f, -0.5f});
    std::vector<TPoint> points;
    lines.Line(MakePoint(0, 0, 0), MakePoint(1000, 0, 0), points);
    EXPECT_GT(points.size(), 1000u);
    // An odd count would leave a dash without its end and shift all pairs after it.
    EXPECT_EQ(points.size() % 2, 0u);

    std::vector<TPoint> solid;
    lines.Line(MakePoint(0, 0, 0), MakePoint(1000.1f, 0, 0), solid);
    ExpectXs(solid, {0, 1000.1f});
}

// Scale multiplies dashes and gaps alike: 0.5 and 0.25 become 1 and 0.5, a period of 1.5. Two
// periods take 3 of the 4 units, and the remaining 1 goes to the end dashes, which gives the
// length 2 case doubled.
TEST(CadDashes, ScaleStretchesThePattern)
{
    TLines lines = Pattern({0.5f, -0.25f});
    lines.Scale = 2;
    std::vector<TPoint> points;
    lines.Line(MakePoint(0, 0, 0), MakePoint(4, 0, 0), points);
    ExpectXs(points, {0, 1, 1.5f, 2.5f, 3, 4});
}

// A negative scale raises no error. Line then returns its two ends, and Curve returns one pair for
// each edge, so the corner at X = 4 appears both as an end and as a start.
TEST(CadDashes, NegativeScaleIsDrawnSolid)
{
    TLines lines = Pattern({0.5f, -0.25f});
    lines.Scale = -2;
    std::vector<TPoint> points;
    lines.Line(MakePoint(0, 0, 0), MakePoint(4, 0, 0), points);
    ExpectXs(points, {0, 4});
    TLines curve = Pattern({0.5f, -0.25f});
    curve.Scale = -2;
    std::vector<TPoint> path;
    const TPoint vertices[] = {MakePoint(0, 0, 0), MakePoint(4, 0, 0), MakePoint(4, 4, 0)};
    curve.Curve(vertices, path, false);
    ExpectXs(path, {0, 4, 4, 4});
}

TEST(CadDashes, LongPatternOfTinyElementsIsDrawnSolid)
{
    // A few thousand elements a thousand times over would be millions of
    // points: the line is drawn solid.
    TLines lines;
    // The ticks add up to about 4 units, so 3000 units hold only some 750 patterns and the limit
    // of a thousand patterns does not apply. With 2000 dashes in each pattern that would still be
    // about 3 million points, so the number of elements has to be limited as well.
    for (int i = 0; i < 4000; ++i)
        lines.AddTick(i % 2 ? -0.001f : 0.001f);
    std::vector<TPoint> points;
    lines.Line(MakePoint(0, 0, 0), MakePoint(3000, 0, 0), points);
    ExpectXs(points, {0, 3000});
}

// Three dots have no length to advance along a line. Adding the ticks does not detect this; the
// pattern counts as solid only after CheckEmptyPattern has been called.
TEST(CadDashes, AllDotsBecomeSolid)
{
    TLines lines = Pattern({0, 0, 0});
    EXPECT_FALSE(lines.IsSolid());
    lines.CheckEmptyPattern();
    EXPECT_TRUE(lines.IsSolid());
}

// Callers have to test for a solid pattern before cutting, since one tick is refused with an
// exception and not drawn as a plain line. The message texts are compared exactly, so rewording
// them breaks this test.
TEST(CadDashes, CutsRefuseSolidPatternsAndUsedLists)
{
    TLines solid = Pattern({1});
    std::vector<TPoint> points;
    const TPoint a = MakePoint(0, 0, 0), b = MakePoint(1, 0, 0);
    try {
        solid.Line(a, b, points);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TmqLines.Line: FTicks.Count <= 1");
    }
    TLines dashed = Pattern({1, -1});
    // One point already in the output list is enough for a refusal: a cut does not append to
    // earlier results.
    points.push_back(a);
    try {
        std::vector<TPoint> v{a, b};
        dashed.Poly(v, points, false);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TmqLines.Poly: DottedSingPts.Count > 0");
    }
}

// Poly starts the pattern afresh on each edge. The edge of length 2 gives 6 points, the repeated
// vertex gives none, and the edge of 0.6, shorter than one pattern, gives a single pair: 8 in all.
// A zero-length Line, by contrast, gives a dot.
TEST(CadDashes, PolyCutsEachEdgeAndSkipsRepeatedVertices)
{
    TLines lines = Pattern({0.5f, -0.25f});
    const std::vector<TPoint> v{MakePoint(0, 0, 0), MakePoint(2, 0, 0), MakePoint(2, 0, 0), MakePoint(2, 0.6f, 0)};
    std::vector<TPoint> points;
    lines.Poly(v, points, false);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[6].Y, 0, 1e-6);
    EXPECT_NEAR(points[7].Y, 0.6f, 1e-6);

    // Closed: the edge back to the first vertex is cut too.
    std::vector<TPoint> closed;
    // Two vertices closed make two edges, there and back, each shorter than a pattern and so one
    // pair each. The last point is therefore back at X = 0.
    lines.Poly(std::vector<TPoint>{MakePoint(0, 0, 0), MakePoint(0.6f, 0, 0)}, closed, true);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_NEAR(closed[3].X, 0, 1e-6);
}

// With a base point the pattern is not centred or stretched: its phase comes from the base, and
// dashes are clipped at the ends of the segment. This lets separate parallel or collinear segments
// share one rhythm.
TEST(CadDashes, AnchoredCutKeepsThePatternInStepWithTheBase)
{
    // Dash 1, gap 1 anchored at x = 0: on 0.5..3.5 the dashes are the parts
    // of [0,1] and [2,3] inside the segment.
    TLines lines = Pattern({1, -1});
    std::vector<TPoint> points;
    lines.Line(MakePoint(0.5f, 0, 0), MakePoint(3.5f, 0, 0), points, MakePoint(0, 0, 0));
    ExpectXs(points, {0.5f, 1, 2, 3});
    for (const TPoint& p : points)
        EXPECT_EQ(p.Z, 0.0f);

    // The same line walked the other way gives the same dashes.
    std::vector<TPoint> back;
    // The points come out in ascending X, not in the direction of travel, so the first point here
    // is the end of the segment and not its start.
    lines.Line(MakePoint(3.5f, 0, 0), MakePoint(0.5f, 0, 0), back, MakePoint(0, 0, 0));
    ExpectXs(back, {0.5f, 1, 2, 3});

    // A base far to the right moves down the line by whole patterns.
    std::vector<TPoint> far;
    // The period is 2, so a base at 100 is exactly 50 periods from 0 and leaves the phase
    // unchanged. An odd base such as 101 would swap dashes and gaps.
    lines.Line(MakePoint(0.5f, 0, 0), MakePoint(3.5f, 0, 0), far, MakePoint(100, 0, 0));
    ExpectXs(far, {0.5f, 1, 2, 3});

    // Pointing straight down (270 degrees): the same dashes along Y.
    std::vector<TPoint> down;
    // A vertical segment has no extent in X, so order and phase have to come from Y. The result is
    // again ascending, although the segment runs downwards.
    lines.Line(MakePoint(0, 3.5f, 0), MakePoint(0, 0.5f, 0), down, MakePoint(0, 0, 0));
    ASSERT_EQ(down.size(), 4u);
    const float ys[] = {0.5f, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(down[i].X, 0, 1e-6);
        EXPECT_NEAR(down[i].Y, ys[i], 1e-5);
    }
}

TEST(CadDashes, AnchoredCutAlongASlope)
{
    // 45 degrees through the base: dash 1, gap 1 measured along the line.
    TLines lines = Pattern({1, -1});
    // One unit along a 45 degree line advances X and Y by s, about 0.707. The dashes 0..1 and 2..3
    // therefore end at s and 3s, and the second one starts at 2s.
    const float s = float(std::sqrt(0.5));
    std::vector<TPoint> points;
    lines.Line(MakePoint(0, 0, 0), MakePoint(3 * s, 3 * s, 0), points, MakePoint(0, 0, 0));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[1].X, s, 1e-5);
    EXPECT_NEAR(points[2].Y, 2 * s, 1e-5);
    EXPECT_NEAR(points[3].Y, 3 * s, 1e-5);
}

// Unlike Poly, Curve measures the pattern along the whole path. Over length 2 the dashes are
// 0..0.5, 0.75..1.25 and 1.5..2; splitting the middle one at the corner makes four pairs. The
// repeated vertex adds neither length nor a pair.
TEST(CadDashes, CurveRunsThePatternRoundCorners)
{
    // Length 2 over two edges: the dash 0.75..1.25 turns the corner at 1 and
    // comes out as two pairs.
    TLines lines = Pattern({0.5f, -0.25f});
    const std::vector<TPoint> v{MakePoint(0, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 1, 0)};
    std::vector<TPoint> points;
    lines.Curve(v, points, false);
    const std::pair<float, float> want[] = {{0, 0},    {0.5f, 0}, {0.75f, 0}, {1, 0},
                                            {1, 0},    {1, 0.25f}, {1, 0.5f}, {1, 1}};
    ASSERT_EQ(points.size(), std::size(want));
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].X, want[i].first, 1e-5) << i;
        EXPECT_NEAR(points[i].Y, want[i].second, 1e-5) << i;
    }
    EXPECT_EQ(lines.DottedSingPts.size(), points.size());
}

TEST(CadDashes, CurveEdgeCases)
{
    TLines lines = Pattern({0.5f, -0.25f});
    // One distinct vertex: a dot.
    std::vector<TPoint> dot;
    lines.Curve(std::vector<TPoint>{MakePoint(3, 4, 0), MakePoint(3, 4, 0)}, dot, false);
    ASSERT_EQ(dot.size(), 2u);
    EXPECT_EQ(dot[0], MakePoint(3, 4, 0));
    EXPECT_EQ(dot[1], MakePoint(3, 4, 0));

    // An edge over a thousand patterns long: every edge solid.
    std::vector<TPoint> solid;
    // 800 / 0.75 is about 1067 patterns, over the limit. The short second edge turns solid with
    // the long one, so the result is two pairs meeting at (800, 0).
    lines.Curve(std::vector<TPoint>{MakePoint(0, 0, 0), MakePoint(800, 0, 0), MakePoint(800, 1, 0)}, solid, false);
    ASSERT_EQ(solid.size(), 4u);
    EXPECT_EQ(solid[1], MakePoint(800, 0, 0));
    EXPECT_EQ(solid[2], MakePoint(800, 0, 0));

    // Closed: the path returns to its first vertex, and pairs stay whole.
    std::vector<TPoint> closed;
    lines.Curve(std::vector<TPoint>{MakePoint(0, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 1, 0), MakePoint(0, 1, 0)},
                closed, true);
    // A dash split at a corner must add a full pair, so the count stays even however many corners
    // the path turns.
    EXPECT_EQ(closed.size() % 2, 0u);
    EXPECT_EQ(closed.back(), MakePoint(0, 0, 0));

    // A solid pattern is refused.
    TLines plain = Pattern({1});
    std::vector<TPoint> none;
    try {
        plain.Curve(std::vector<TPoint>{MakePoint(0, 0, 0), MakePoint(1, 0, 0)}, none, false);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "TmqLines.Curve: FTicks.Count <= 1");
    }
}

// Dashes kept compactly are cut again when walked: over the edge cases of
// the cuts, the walk gives exactly the points the cut at load hands out
// (bit for bit), whatever scale the shared pattern is left at afterwards.
TEST(CadDashes, DrawnPointsWalkTheSamePointsAsTheCutAtLoad)
{
    enum Kind { Line, Poly, Curve };
    struct Case {
        const char* name;
        Kind kind;
        std::vector<float> ticks;
        double scale;
        std::vector<TPoint> path;
        bool closed;
    } cases[] = {
        {"two patterns", Line, {0.5f, -0.25f}, 1, {MakePoint(0, 0, 0), MakePoint(2, 0, 0)}, false},
        {"shorter than a pattern", Line, {0.5f, -0.25f}, 1, {MakePoint(0, 0, 0), MakePoint(0.6f, 0, 0)}, false},
        {"no length", Line, {0.5f, -0.25f}, 1, {MakePoint(1, 1, 1), MakePoint(1, 1, 1)}, false},
        {"a thousand patterns", Line, {0.5f, -0.5f}, 1, {MakePoint(0, 0, 0), MakePoint(1000, 0, 0)}, false},
        {"just over a thousand", Line, {0.5f, -0.5f}, 1, {MakePoint(0, 0, 0), MakePoint(1000.1f, 0, 0)}, false},
        {"scaled, sloped, 3-D", Line, {0.5f, -0.25f}, 2, {MakePoint(1, 2, 3), MakePoint(7, -5, 9)}, false},
        {"pointing down (270)", Line, {0.5f, -0.25f, 0, -0.25f}, 0.3, {MakePoint(0, 9, 0), MakePoint(0, 0, 0)}, false},
        {"negative scale", Line, {0.5f, -0.25f}, -2, {MakePoint(0, 0, 0), MakePoint(4, 0, 0)}, false},
        {"starts with a dot", Line, {0, -0.25f, 0.5f, -0.25f}, 1, {MakePoint(0, 0, 0), MakePoint(3.3f, 0, 0)}, false},
        {"dot in one pattern", Line, {0, -1}, 1, {MakePoint(0, 0, 0), MakePoint(1.5f, 0, 0)}, false},
        {"edges, one repeated", Poly, {0.5f, -0.25f}, 1,
         {MakePoint(0, 0, 0), MakePoint(2, 0, 0), MakePoint(2, 0, 0), MakePoint(2, 0.6f, 0)}, false},
        {"closed edges", Poly, {0.5f, -0.25f}, 1, {MakePoint(0, 0, 0), MakePoint(0.6f, 0, 0)}, true},
        {"closed square", Poly, {0.3f, -0.1f}, 1.5,
         {MakePoint(0, 0, 0), MakePoint(4, 0, 0), MakePoint(4, 4, 0), MakePoint(0, 4, 0)}, true},
        {"round a corner", Curve, {0.5f, -0.25f}, 1,
         {MakePoint(0, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 1, 0)}, false},
        {"one distinct vertex", Curve, {0.5f, -0.25f}, 1, {MakePoint(3, 4, 0), MakePoint(3, 4, 0)}, false},
        {"an edge too long", Curve, {0.5f, -0.25f}, 1,
         {MakePoint(0, 0, 0), MakePoint(800, 0, 0), MakePoint(800, 1, 0)}, false},
        {"closed curve", Curve, {0.5f, -0.25f}, 0.7,
         {MakePoint(0, 0, 0), MakePoint(1, 0, 0), MakePoint(1, 1, 0), MakePoint(0, 1, 0)}, true},
        {"curve, negative scale", Curve, {0.5f, -0.25f}, -2,
         {MakePoint(0, 0, 0), MakePoint(4, 0, 0), MakePoint(4, 4, 0)}, false},
        {"curve, dot first", Curve, {0, -0.2f, 0.4f, -0.2f}, 1,
         {MakePoint(0, 0, 0), MakePoint(2, 1, 0), MakePoint(3, 3, 1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLines lines;
        for (float t : c.ticks)
            lines.AddTick(t);
        lines.Scale = c.scale;
        std::vector<TPoint> cut;
        TDrawnPoints drawn;
        if (c.kind == Line) {
            lines.Line(c.path[0], c.path[1], cut);
            drawn.SetLineDashes(lines, c.path[0], c.path[1]);
        } else {
            if (c.kind == Poly)
                lines.Poly(c.path, cut, c.closed);
            else
                lines.Curve(c.path, cut, c.closed);
            drawn.SetPathDashes(lines, std::vector<TPoint>(c.path), c.closed, c.kind == Curve);
        }
        EXPECT_NE(drawn.Kind(), TDrawnPoints::TKind::Stored);
        // What is kept is the path, not the dashes.
        EXPECT_EQ(drawn.Kept().size(), c.kind == Line ? 2u : c.path.size());
        // Another entity cut with the same pattern sets its own scale.
        lines.Scale = 5;
        // The scratch list starts with a stray point, so a walk that appended to it without
        // clearing would return one point too many.
        std::vector<TPoint> scratch{MakePoint(9, 9, 9)};
        const std::span<const TPoint> walked = drawn.Expand(scratch);
        ASSERT_EQ(walked.size(), cut.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            // Bit for bit, not merely near.
            EXPECT_EQ(std::memcmp(&walked[i], &cut[i], sizeof(TPoint)), 0) << i;
        }
        EXPECT_EQ(drawn, cut);
        EXPECT_EQ(drawn.size(), cut.size());
        // Calling front or back on an empty vector is undefined, so these comparisons need at
        // least one point.
        if (!cut.empty()) {
            EXPECT_EQ(drawn.front(), cut.front());
            EXPECT_EQ(drawn.back(), cut.back());
            EXPECT_EQ(drawn[cut.size() / 2], cut[cut.size() / 2]);
        }
        // The counter shows that iteration stops exactly at the end; comparing points alone would
        // not notice a walk that ended early.
        size_t n = 0;
        for (const TPoint& p : drawn)
            EXPECT_EQ(p, cut[n++]);
        EXPECT_EQ(n, cut.size());
        EXPECT_THROW(drawn[cut.size()], std::out_of_range);
    }
}

TEST(CadDashes, DrawnPointsStoredAndSegment)
{
    TDrawnPoints drawn;
    EXPECT_TRUE(drawn.empty());
    TPoint start = MakePoint(1, 2, 3), end = MakePoint(4, 5, 6);
    // The segment refers to these two variables and does not copy them, which is why the later
    // change of end.X shows through. They must outlive the segment's use, and Kept stays empty
    // because nothing is stored.
    drawn.SetSegment(start, end);
    EXPECT_EQ(drawn, (std::vector<TPoint>{MakePoint(1, 2, 3), MakePoint(4, 5, 6)}));
    EXPECT_TRUE(drawn.Kept().empty());
    // The segment is its owner's two points, as they stand.
    end.X = 7;
    EXPECT_EQ(drawn.back(), MakePoint(7, 5, 6));
    std::vector<TPoint> scratch;
    EXPECT_EQ(drawn.Expand(scratch).size(), 2u);

    // Assigning a list replaces the segment and switches the kind to Stored.
    drawn = std::vector<TPoint>{MakePoint(7, 8, 9)};
    EXPECT_EQ(drawn.Kind(), TDrawnPoints::TKind::Stored);
    // Stored points are handed out in place, not copied.
    EXPECT_EQ(drawn.Expand(scratch).data(), drawn.Kept().data());
    EXPECT_EQ(drawn.back(), MakePoint(7, 8, 9));

    // A solid pattern makes no dashes.
    TLines solid;
    solid.AddTick(1);
    // Both setters refuse a solid pattern at once, as the direct cuts do, so the error appears
    // when dashes are set and not later when they are walked.
    EXPECT_THROW(drawn.SetLineDashes(solid, MakePoint(0, 0, 0), MakePoint(1, 0, 0)), EListError);
    EXPECT_THROW(drawn.SetPathDashes(solid, std::vector<TPoint>(scratch), false, true), EListError);
}

std::vector<TPoint> Path(std::initializer_list<std::pair<float, float>> xy)
{
    std::vector<TPoint> path;
    for (auto [x, y] : xy)
        path.push_back(MakePoint(x, y, 0));
    return path;
}

// Each boundary repeats its first vertex to close itself, and a line is four floats: X and Y of
// one end, then of the other. Hits from all paths are merged and sorted by position, not by line
// direction: the line from X = 3 to -1 still reports 0 before 2. For the nested squares the order
// 0, 2, 4, 6 bounds the ring between them as 0..2 and 4..6.
TEST(CadHatchLines, TableOfBoundariesAndLines)
{
    const std::vector<TPoint> square = Path({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    // At the apex (2, 2) both edges lie below the line, so it counts twice and gives a pair of no
    // length. Where the edges lie on opposite sides, as at the diamond's (1, -1), the vertex
    // counts once. Either way the number of hits stays even. The cases starting at such a vertex
    // check that the closing edge follows the same rule.
    const std::vector<TPoint> triangle = Path({{0, 0}, {4, 0}, {2, 2}, {0, 0}});
    const std::vector<TPoint> diamond = Path({{0, 0}, {1, -1}, {2, 0}, {1, 1}, {0, 0}});
    struct Case {
        const char* what;
        std::vector<std::vector<TPoint>> paths;
        std::vector<float> line;
        std::vector<std::pair<float, float>> hits;
    } cases[] = {
        {"square, line through the middle right to left", {square}, {3, 1, -1, 1}, {{0, 1}, {2, 1}}},
        {"apex touched: counted twice", {triangle}, {-1, 2, 5, 2}, {{2, 2}, {2, 2}}},
        {"vertex crossed: counted once", {diamond}, {1, -2, 1, 2}, {{1, -1}, {1, 1}}},
        {"first point crossed again by the closing edge", {Path({{1, -1}, {2, 0}, {1, 1}, {0, 0}, {1, -1}})},
         {1, -2, 1, 2}, {{1, -1}, {1, 1}}},
        {"first point touched again by the closing edge", {Path({{2, 2}, {0, 0}, {4, 0}, {2, 2}})},
         {-1, 2, 5, 2}, {{2, 2}, {2, 2}}},
        {"outer and inner path", {Path({{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}}), Path({{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}})},
         {-1, 3, 7, 3}, {{0, 3}, {2, 3}, {4, 3}, {6, 3}}},
        {"line outside", {square}, {-1, 5, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TPoint> hits;
        ParseLinesHatch(c.paths, c.line, hits);
        ASSERT_EQ(hits.size(), c.hits.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_NEAR(hits[i].X, c.hits[i].first, 1e-5);
            EXPECT_NEAR(hits[i].Y, c.hits[i].second, 1e-5);
        }
    }
}

// Hits of all lines go into one flat list without separators, in the order of the lines. At (0, 0)
// the first line passes between edges on opposite sides and counts it once, while the second has
// both edges on its right and counts it twice. Equal points from different lines must not be
// merged.
TEST(CadHatchLines, EachLineKeepsItsOwnHitsInOrder)
{
    const std::vector<std::vector<TPoint>> diamond{Path({{0, 0}, {1, -1}, {2, 0}, {1, 1}, {0, 0}})};
    // The first line runs through the diamond from corner to corner; the
    // second only touches its left corner, where the first line also hit.
    const std::vector<float> lines{-1, 0, 3, 0, 0, -1, 0, 1};
    std::vector<TPoint> hits;
    ParseLinesHatch(diamond, lines, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0], MakePoint(0, 0, 0));
    EXPECT_EQ(hits[1], MakePoint(2, 0, 0));
    EXPECT_EQ(hits[2], MakePoint(0, 0, 0));
    EXPECT_EQ(hits[3], MakePoint(0, 0, 0));
}

// Five values leave one over after a whole line. The count is checked even though there are no
// boundaries to intersect.
TEST(CadHatchLines, LineValuesComeInFours)
{
    std::vector<TPoint> hits;
    const std::vector<float> five{0, 0, 1, 1, 2};
    try {
        ParseLinesHatch({}, five, hits);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "ParseLinesHatch: (ALines.Count mod 4) <> 0");
    }
}

} // namespace
} // namespace orvane::cad
