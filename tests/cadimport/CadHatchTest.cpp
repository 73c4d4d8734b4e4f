/*
 * Checks how a HATCH entity read from DXF turns into boundary points, a bounding box and clipped
 * pattern lines. The helpers write group codes and values from the inside out: path and pattern
 * text go into the entity text, which is loaded inside an ENTITIES section and handed back as the
 * converter's first entity. Tests of the boundary use a solid hatch with an empty pattern, so that
 * only the paths and the box are filled. Tests of the pattern read HatchLines, where two points in
 * a row are the ends of one piece.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Hatch.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

constexpr float Eps = 1e-3f;

// One path of line edges round the polygon given as "x y" corners.
std::string LinePath(const std::vector<std::pair<double, double>>& corners, int flags = 1)
{
    // The counts after 92 and 93 must come before the edges. Four corners give four edges; the
    // first corner must not be repeated in the list, or an edge of no length is added.
    std::string s = "92\n" + std::to_string(flags) + "\n93\n" + std::to_string(corners.size()) + "\n";
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The index wraps, so the last edge of Square10 runs from (0, 10) back to (0, 0).
        const auto& b = corners[(i + 1) % corners.size()];
        s += "72\n1\n10\n" + std::to_string(a.first) + "\n20\n" + std::to_string(a.second) + "\n11\n" +
             std::to_string(b.first) + "\n21\n" + std::to_string(b.second) + "\n";
    }
    return s + "97\n0\n";
}

const std::vector<std::pair<double, double>> Square10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// pathCount must match the paths in the text, and the pattern must begin with its own line count
// (78). Nothing closes the entity, so a caller can append further groups to it, such as an
// extrusion.
std::string Hatch(const std::string& paths, int pathCount, const std::string& pattern, bool solid = false)
{
    return "0\nHATCH\n2\nP\n70\n" + std::string(solid ? "1" : "0") + "\n91\n" + std::to_string(pathCount) + "\n" + paths +
           "75\n0\n76\n1\n" + pattern;
}

// The angle is in degrees, (bx, by) is a point on the first line and (ox, oy) the step to the next
// one, in the drawing's axes and not turned by the angle. Positive dashes are drawn, negative ones
// are gaps.
std::string PatternLine(double angle, double bx, double by, double ox, double oy, const std::vector<double>& dashes = {})
{
    std::string s = "53\n" + std::to_string(angle) + "\n43\n" + std::to_string(bx) + "\n44\n" + std::to_string(by) +
                    "\n45\n" + std::to_string(ox) + "\n46\n" + std::to_string(oy) + "\n79\n" +
                    std::to_string(dashes.size()) + "\n";
    for (const double d : dashes)
        s += "49\n" + std::to_string(d) + "\n";
    return s;
}

std::string Pattern(const std::vector<std::string>& lines)
{
    std::string s = "78\n" + std::to_string(lines.size()) + "\n";
    for (const std::string& l : lines)
        s += l;
    return s;
}

// The converter goes into the caller's variable because the hatch is reached through it: it has to
// stay alive for as long as the returned pointer is used.
THatch* LoadHatch(TConverterRef& c, const std::string& hatch)
{
    c = LoadDxf(Section("ENTITIES", hatch));
    return EntityAs<THatch>(*c, 0);
}

TEST(CadHatch, ReadsLineEdgesIntoOnePath)
{
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(LinePath(Square10), 1, Pattern({}), true));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->Paths.size(), 1u);
    // Each line edge adds both its ends, 4 * 2 = 8, so shared corners appear twice.
    EXPECT_EQ(h->Paths[0].size(), 8u);
    EXPECT_TRUE(h->SolidFill);
    EXPECT_TRUE(h->HatchLines.empty());
    EXPECT_EQ(h->HatchBox, MakeBox(0, 10, 0, 10, 0, 0));
}

TEST(CadHatch, ArcEdgesBecomePoints)
{
    // A circular arc of 90 degrees gives 8 points, one of 10 degrees 4; a
    // solid hatch keeps them and makes no pattern.
    const struct {
        double start, end;
        int ccw;
        // 720 to 810 is the quarter 0 to 90 two turns on and must give the same points. At 1e30
        // adding 360 changes nothing in a double, so stepping by whole turns would never end; the
        // count has to stay bounded, here at 32.
        size_t points;
    } cases[] = {{0, 90, 1, 8}, {0, 10, 1, 4}, {0, 90, 0, 8}, {720, 810, 1, 8}, {1e30, 1e30, 1, 32}};
    for (const auto& k : cases) {
        const std::string path = "92\n1\n93\n1\n72\n2\n10\n5\n20\n5\n40\n2\n50\n" + std::to_string(k.start) + "\n51\n" +
                                 std::to_string(k.end) + "\n73\n" + std::to_string(k.ccw) + "\n97\n0\n";
        TConverterRef c;
        THatch* h = LoadHatch(c, Hatch(path, 1, Pattern({}), true));
        ASSERT_EQ(h->Paths.size(), 1u);
        EXPECT_EQ(h->Paths[0].size(), k.points) << k.start << " " << k.end;
        EXPECT_TRUE(h->HatchLines.empty());
        if (k.points == 8) {
            // Counter-clockwise from (7, 5) to (5, 7); clockwise from -90 to 0
            // walked backwards, from (7, 5) to (5, 3).
            const THatchEdge& first = h->Paths[0].front();
            const THatchEdge& last = h->Paths[0].back();
            EXPECT_NEAR(first.X, 7, Eps);
            EXPECT_NEAR(first.Y, 5, Eps);
            EXPECT_NEAR(last.X, 5, Eps);
            EXPECT_NEAR(last.Y, k.ccw ? 7 : 3, Eps);
        }
    }
}

TEST(CadHatch, EllipseEdge)
{
    // Major axis (4, 0) from (0, 0), ratio 0.5: a quarter from (4, 0) to (0, 2).
    const std::string path = "92\n1\n93\n1\n72\n3\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n50\n0\n51\n90\n73\n1\n97\n0\n";
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(path, 1, Pattern({}), true));
    // As many points as the circular quarter has. The minor half axis is 4 * 0.5 = 2, which is the
    // Y the quarter ends at.
    ASSERT_EQ(h->Paths[0].size(), 8u);
    EXPECT_NEAR(h->Paths[0].front().X, 4, Eps);
    EXPECT_NEAR(h->Paths[0].back().X, 0, Eps);
    EXPECT_NEAR(h->Paths[0].back().Y, 2, Eps);
}

TEST(CadHatch, BulgedPolylinePath)
{
    // Bulges announced (72 = 1): the bulged vertex gets 15 arc points.
    const std::string path =
        "92\n2\n72\n1\n73\n1\n93\n4\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n";
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(path, 1, Pattern({}), true));
    // 4 vertices and 15 arc points. A bulge is the tangent of a quarter of the arc's angle, so 1
    // means 180 degrees: over a chord of 10 the radius is 5. The arc points have the indices 1 to
    // 15, with 8 in the middle.
    ASSERT_EQ(h->Paths[0].size(), 19u);
    // A half circle below the edge from (0, 0) to (10, 0).
    const THatchEdge& middle = h->Paths[0][8];
    EXPECT_NEAR(middle.X, 5, Eps);
    EXPECT_NEAR(middle.Y, -5, Eps);
    // The box has to take in the arc points: the vertices alone would leave its bottom at 0.
    EXPECT_NEAR(h->HatchBox.Bottom, -5, Eps);
}

TEST(CadHatch, TwoPointPathIsClosed)
{
    const std::string path = "92\n2\n72\n0\n73\n1\n93\n2\n10\n0\n20\n0\n10\n4\n20\n3\n97\n0\n";
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(path, 1, Pattern({}), true));
    // Two points enclose nothing, so the first is repeated as the third.
    ASSERT_EQ(h->Paths[0].size(), 3u);
    EXPECT_EQ(h->Paths[0][2].X, 0);
}

// The height at which a 45 degree line through p meets the Y axis. It is the same at both ends of
// a piece, so it tells which line of the family the piece lies on.
double Cross45(const TPoint& p)
{
    return double(p.Y) - p.X;
}

TEST(CadHatch, FortyFiveDegreesClippedToTheSquare)
{
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(LinePath(Square10), 1, Pattern({PatternLine(45, 0, 0, 0, 1)})));
    EXPECT_EQ(h->LastFamilyKind, 4);
    ASSERT_EQ(h->HatchLines.size() % 2, 0u);
    std::vector<double> lines;
    for (size_t i = 0; i < h->HatchLines.size(); i += 2) {
        const TPoint& a = h->HatchLines[i];
        const TPoint& b = h->HatchLines[i + 1];
        for (const TPoint& p : {a, b}) {
            EXPECT_GE(p.X, -Eps);
            EXPECT_LE(p.X, 10 + Eps);
            EXPECT_GE(p.Y, -Eps);
            EXPECT_LE(p.Y, 10 + Eps);
        }
        // The lines y - x = 10 and y - x = -10 only touch the square at a corner. Pieces of no
        // length are left out, so the count of 19 does not depend on them.
        if (std::hypot(b.X - a.X, b.Y - a.Y) < 1e-3)
            continue;
        EXPECT_NEAR(Cross45(a), Cross45(b), Eps);
        lines.push_back(Cross45(a));
    }
    // Lines y - x = -9 .. 9, 1/sqrt(2) apart.
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 19u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i], -9.0 + double(i), Eps);
}

TEST(CadHatch, HorizontalAndVerticalFamilies)
{
    TConverterRef c;
    // The vertical family starts at x = 0.5 and steps by -2, away from the square, yet lines at
    // 2.5 to 8.5 are expected: a family extends to both sides of its base.
    THatch* h = LoadHatch(c, Hatch(LinePath(Square10), 1,
                                   Pattern({PatternLine(0, 0, 0.5, 0, 2), PatternLine(90, 0.5, 0, -2, 0)})));
    EXPECT_EQ(h->LastFamilyKind, 3);
    int horizontal = 0, vertical = 0;
    for (size_t i = 0; i < h->HatchLines.size(); i += 2) {
        const TPoint& a = h->HatchLines[i];
        const TPoint& b = h->HatchLines[i + 1];
        // The comparison is exact, so both ends of a horizontal piece must have the very same Y; a
        // rounding difference would count it as vertical.
        if (a.Y == b.Y) {
            ++horizontal;
            EXPECT_NEAR(std::fabs(b.X - a.X), 10, Eps);
        } else {
            ++vertical;
            EXPECT_FLOAT_EQ(a.X, b.X);
        }
    }
    // y = 0.5, 2.5, ..., 8.5 and x likewise.
    EXPECT_EQ(horizontal, 5);
    EXPECT_EQ(vertical, 5);
}

TEST(CadHatch, DashesFollowTheLinePhase)
{
    TConverterRef c;
    // One unit drawn and one skipped repeat every 2 units. The width of 10 holds five whole
    // dashes, from 0, 2, 4, 6 and 8, so none is cut at the boundary and each piece is 1 long.
    THatch* h = LoadHatch(c, Hatch(LinePath(Square10), 1, Pattern({PatternLine(0, 0, 0, 0, 5, {1, -1})})));
    ASSERT_FALSE(h->HatchLines.empty());
    for (size_t i = 0; i < h->HatchLines.size(); i += 2) {
        const TPoint& a = h->HatchLines[i];
        const TPoint& b = h->HatchLines[i + 1];
        EXPECT_NEAR(std::fabs(b.X - a.X), 1, Eps);
        // Dashes start at whole multiples of the pattern from the base.
        const double start = std::min(a.X, b.X);
        EXPECT_NEAR(start / 2 - std::round(start / 2), 0, Eps) << start;
    }
}

TEST(CadHatch, PatternAtOrPastHalfTurnReversesItsDashes)
{
    // Lines at 270 degrees with the dashes (1, -0.5, 0.25, -0.5) are the
    // lines at 90 degrees with those dashes reversed.
    TConverterRef c1, c2;
    // Going down from y = 0 the dashes cover 0 to -1 and -1.5 to -1.75, and the pattern repeats at
    // -2.25. Read upwards from there it is gap 0.5, dash 0.25, gap 0.5, dash 1, which is the list
    // given for 90 degrees.
    THatch* down = LoadHatch(c1, Hatch(LinePath(Square10), 1, Pattern({PatternLine(270, 0.3, 0, 2, 0, {1, -0.5, 0.25, -0.5})})));
    THatch* up = LoadHatch(c2, Hatch(LinePath(Square10), 1, Pattern({PatternLine(90, 0.3, 0, 2, 0, {-0.5, 0.25, -0.5, 1})})));
    ASSERT_FALSE(down->HatchLines.empty());
    ASSERT_EQ(down->HatchLines.size(), up->HatchLines.size());
    for (size_t i = 0; i < down->HatchLines.size(); ++i) {
        EXPECT_NEAR(down->HatchLines[i].X, up->HatchLines[i].X, Eps);
        EXPECT_NEAR(down->HatchLines[i].Y, up->HatchLines[i].Y, Eps);
    }
}

TEST(CadHatch, OffsetAlongTheLinesIsAReadError)
{
    // What counts is the part of the offset across the lines. For 45 degrees and (1, 1) it is
    // 0.7071 - 0.7071, where rounding may leave a tiny remainder that must be refused as well.
    for (const std::string& line : {PatternLine(45, 0, 0, 0, 0), PatternLine(90, 0, 0, 0, 1), PatternLine(45, 0, 0, 1, 1),
                                    PatternLine(0, 0, 0, 0, 0)}) {
        try {
            LoadDxf(Section("ENTITIES", Hatch(LinePath(Square10), 1, Pattern({line}))));
            ADD_FAILURE() << "no error for " << line;
        } catch (const EDxfReadError& e) {
            EXPECT_NE(std::string(e.what()).find("Hatch parameters error"), std::string::npos) << e.what();
        }
    }
}

TEST(CadHatch, ValuesWithoutTheirItemAreIgnored)
{
    // A bulge and an ellipse axis before any edge, dashes of a line that
    // announced none, and more pattern lines announced than given.
    TConverterRef c = LoadFixture("hatch_values_without_item.dxf");
    auto* h = EntityAs<THatch>(*c, 0);
    ASSERT_NE(h, nullptr);
    // The count keeps the number announced, while the vector holds just the line that was given,
    // so a loop over the lines must go by the vector's size.
    EXPECT_EQ(h->PatternLineCount, 5);
    ASSERT_EQ(h->PatternLines.size(), 1u);
    EXPECT_FALSE(h->PatternLines[0].HasDashes);
    EXPECT_FALSE(h->HatchLines.empty());
}

TEST(CadHatch, TinyOffsetKeepsOnlyTheBoundary)
{
    const auto start = std::chrono::steady_clock::now();
    TConverterRef c = LoadFixture("hatch_tiny_offset.dxf");
    auto* h = EntityAs<THatch>(*c, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->HatchLines.empty());
    EXPECT_EQ(h->Paths.size(), 1u);
    EXPECT_FALSE(IsBadBox(h->HatchBox));
    // The limit is wide, as it includes loading the fixture; it is there to catch a walk over a
    // huge number of lines.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Lines half a unit apart where the points' precision is 8 units (a
// boundary 1e8 from the origin): most family lines come out as one before
// them, which is clipped and kept once rather than once per offset.
TEST(CadHatch, LinesThePrecisionCannotTellApartAreKeptOnce)
{
    TConverterRef c;
    // A width of 40 at steps of 0.5 makes about 80 lines, but from 1e8 to 1e8 + 40 a float has
    // only six values, 8 apart.
    THatch* h = LoadHatch(c, Hatch(LinePath({{1e8, 0}, {1e8 + 40, 0}, {1e8 + 40, 10}, {1e8, 10}}), 1,
                                   Pattern({PatternLine(90, 0, 0, 0.5, 0)})));
    ASSERT_NE(h, nullptr);
    ASSERT_FALSE(h->HatchLines.empty());
    ASSERT_EQ(h->HatchLines.size() % 2, 0u);
    for (size_t i = 0; i < h->HatchLines.size(); i += 2)
        for (size_t j = i + 2; j < h->HatchLines.size(); j += 2)
            EXPECT_FALSE(h->HatchLines[i] == h->HatchLines[j] && h->HatchLines[i + 1] == h->HatchLines[j + 1])
                << "pieces " << i / 2 << " and " << j / 2;
}

TEST(CadHatch, SplineEdgeFollowsTheNextEdge)
{
    // A spline from (0, 0) to (10, 0) read backwards: the line edge after it
    // starts at (0, 0), so the points are taken from (10, 0) to (0, 0).
    const std::string spline = "72\n4\n94\n3\n73\n0\n74\n0\n95\n8\n96\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                               "10\n0\n20\n0\n10\n3\n20\n5\n10\n7\n20\n5\n10\n10\n20\n0\n";
    const std::string path = "92\n1\n93\n2\n" + spline + "72\n1\n10\n0\n20\n0\n11\n10\n21\n0\n97\n0\n";
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(path, 1, Pattern({}), true));
    ASSERT_EQ(h->Paths.size(), 1u);
    const std::vector<THatchEdge>& p = h->Paths[0];
    ASSERT_GT(p.size(), 4u);
    EXPECT_NEAR(p.front().X, 10, Eps);
    // The last two points are the ends of the line edge, so the third from the end is where the
    // spline stops.
    EXPECT_NEAR(p[p.size() - 3].X, 0, Eps);
    // With these knots the spline is a single Bezier curve whose highest point is 0.75 * 5 = 3.75.
    // The limit of 3 leaves room for sampling, while a straight chord would stay at 0.
    EXPECT_GT(h->HatchBox.Top, 3);
}

TEST(CadHatch, ExtrusionCarriesTheWalk)
{
    TConverterRef c;
    THatch* h = LoadHatch(c, Hatch(LinePath(Square10), 1, Pattern({}), true) + "210\n0\n220\n0\n230\n-1\n");
    struct Seen {
        TConverter* c;
        TMatrix m;
        int n = 0;
    } seen{c.get(), IdentityMatrix()};
    TDrawParams params;
    c->IterateEntities(params, [](void* data, TEntity&) {
        auto* s = static_cast<Seen*>(data);
        // Copied during the call, since the hatch's matrix is in force only while the walk is at
        // the hatch.
        s->m = s->c->DrawParams->Matrix;
        ++s->n;
    }, &seen);
    ASSERT_EQ(seen.n, 1);
    EXPECT_EQ(seen.m, h->HatchMatrix);
    // Seen from below, X runs the other way.
    EXPECT_FLOAT_EQ(TransformPoint({1, 0, 0}, seen.m).X, -1);
    // Once the walk is over the identity is back, so the hatch's matrix does not carry over to
    // what is drawn next with these parameters.
    EXPECT_EQ(params.Matrix, IdentityMatrix());
}

} // namespace
} // namespace orvane::cad
