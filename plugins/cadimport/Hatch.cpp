/*
 * Turns a hatch as read from the drawing into closed boundary polygons and the clipped segments of
 * its fill pattern. ReadProperty gathers edges and pattern lines from a stream of coded values,
 * keeping its place between calls in EdgeState, EdgesLeft and CurrentPath. Loaded then replaces
 * arcs, bulges and splines by plain points in Paths, measures HatchBox and lets GeneratePattern
 * fill HatchLines, one family of parallel lines at a time. Each step needs the one before it,
 * since the box and the clipping read just the X and Y of the edges. Pattern work is charged to a
 * budget the whole drawing shares through the converter. Iterate hands the result on, under
 * HatchMatrix when the hatch lies in a plane of its own.
 */
#include "plugins/cadimport/Hatch.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Spline.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane::cad {

namespace {

const TPoint DefaultExtrusion{0, 0, 1};
constexpr double PiD = 3.14159265358979323846;

// Points an arc or elliptic arc edge of that sweep (degrees) is drawn with.
int ArcSteps(double sweepDeg)
{
    // A half turn gets 16 points, so 90 degrees gives 8 and a full circle 32. The minimum of 4
    // also keeps the division by n - 1 in ExpandArcs away from zero.
    return std::max(4, RoundTo<int>(sweepDeg * PiD / 180 / PiD * 16));
}

} // namespace

// Defined here, where Spline.h is included, because destroying the unique_ptr to a TSpline needs
// the complete type.
THatchEdge::THatchEdge() = default;
THatchEdge::~THatchEdge() = default;
THatchEdge::THatchEdge(THatchEdge&&) noexcept = default;
THatchEdge& THatchEdge::operator=(THatchEdge&&) noexcept = default;

THatch::THatch() = default;
THatch::~THatch() = default;

// Appends an edge to the path being read, stamped with the current EdgeState and Outermost. Paths
// must not be empty, which the callers make sure of. The reference holds until the next edge is
// added to that path.
THatchEdge& THatch::NewEdge()
{
    THatchEdge& e = Paths.back().emplace_back();
    e.Kind = EdgeState;
    e.EdgeBulge = 0;
    e.OutermostPath = Outermost;
    return e;
}

// The edge that later values complete, or null when no path has begun or the newest one has no
// edge yet.
THatchEdge* THatch::LastEdge()
{
    if (Paths.empty() || Paths.back().empty())
        return nullptr;
    return &Paths.back().back();
}

// Takes one coded value per call, so its meaning depends on what came before. An X value creates
// an edge and the Y value of a later call completes it, which works because the last edge is
// looked up afresh each time. EdgeState 0 to 3 accepts edge points, 4 passes values on to a
// spline, and 5 ignores further points until the next edge type arrives.
void THatch::ReadProperty(TConverter& c)
{
    TPenLine::ReadProperty(c);
    const int code = c.Code();
    // Looked up before the switch, so an edge created by this very value is not what last points
    // to.
    THatchEdge* last = LastEdge();
    switch (code) {
    case 2:
        PatternName = std::string(c.Value());
        break;
    case 70:
        SolidFill = (c.IntValue() & 1) != 0;
        break;
    case 78:
        PatternLineCount = c.IntValue();
        break;
    case 91:
        PathCount = c.IntValue();
        break;
    case 210:
    case 220:
    case 230:
        ReadCoordinate(c, 210, HatchExtrusion);
        break;
    // Announces a path without creating it: CurrentPath = -1 makes the next code 72 add the entry
    // to Paths. The flags come first because NewEdge copies Outermost into every edge.
    case 92:
        PathFlags = c.IntValue();
        Outermost = (PathFlags & 16) != 0;
        CurrentPath = -1;
        break;
    case 93:
        EdgesLeft = c.IntValue();
        break;
    // Either an edge type or, for a polyline path, its bulge flag. A 0 leaves EdgeState as it was,
    // which is 0 for a path just opened.
    case 72: {
        if (CurrentPath < 0) {
            Paths.emplace_back();
            CurrentPath = int(Paths.size()) - 1;
            EdgeState = 0;
        }
        const int v = c.IntValue();
        if (v >= 1 && v <= 3) {
            EdgeState = uint8_t(v);
        } else if (v == 4) {
            EdgeState = 4;
            THatchEdge& e = NewEdge();
            e.EdgeSpline = std::make_unique<TSpline>();
        }
        break;
    }
    // Before the path count (code 91) has come, codes 10, 20 and 30 give the elevation point;
    // after it, 10 and 20 belong to edges.
    case 10:
        if (PathCount <= 0)
            ElevationPoint.X = float(c.FloatValue());
        else if (EdgeState <= 3 && EdgesLeft > 0 && !Paths.empty())
            NewEdge().X = float(c.FloatValue());
        break;
    case 20:
        if (PathCount <= 0) {
            ElevationPoint.Y = float(c.FloatValue());
        } else if (EdgeState < 2 && last) {
            // EdgesLeft drops with each finished point of a polyline or line edge. Once it reaches
            // 0, code 10 creates no more of them.
            if (EdgesLeft > 0)
                last->Y = float(c.FloatValue());
            --EdgesLeft;
        } else if ((EdgeState == 2 || EdgeState == 3) && last) {
            last->Y = float(c.FloatValue());
        }
        break;
    case 30:
        if (PathCount <= 0)
            ElevationPoint.Z = float(c.FloatValue());
        break;
    // The end of a line edge becomes an entry of its own, so one line adds two points to the path.
    // GeneratePattern later merges the end with the equal start of the next line. For an ellipse
    // the value goes into X2 of the edge already there.
    case 11:
        if (EdgeState == 1 && !Paths.empty())
            NewEdge().X = float(c.FloatValue());
        else if (EdgeState == 3 && last)
            last->X2 = float(c.FloatValue());
        break;
    case 21:
        if (EdgeState == 1 && last) {
            last->Y = float(c.FloatValue());
            // The line is complete; points are ignored until the next code 72 names another edge.
            EdgeState = 5;
        } else if (EdgeState == 3 && last) {
            last->Y2 = float(c.FloatValue());
        }
        break;
    case 40:
        if (last)
            last->RadiusOrRatio = float(c.FloatValue());
        break;
    case 42:
        if (last)
            last->EdgeBulge = float(c.FloatValue());
        break;
    case 50:
        if (last)
            last->EdgeStart = float(c.FloatValue());
        break;
    case 51:
        if (last)
            last->EdgeEnd = float(c.FloatValue());
        break;
    case 73:
        if (last)
            last->CounterClockwise = c.IntValue() == 1;
        // The direction is the last value used of an arc or ellipse, so the edge is closed here.
        if (EdgeState == 2 || EdgeState == 3)
            EdgeState = 5;
        break;
    // Ends the boundary data of a path, so that later points, such as the seed points of the
    // hatch, do not become edges.
    case 97:
        EdgeState = 5;
        break;
    // The angle opens a new pattern line; the base, offset and dash values that follow apply to
    // the newest one.
    case 53: {
        THatchPatternLine& line = PatternLines.emplace_back();
        line.PatternAngle = float(c.FloatValue());
        break;
    }
    case 43:
    case 44:
    case 45:
    case 46:
        if (!PatternLines.empty()) {
            THatchPatternLine& line = PatternLines.back();
            const float v = float(c.FloatValue());
            (code == 43 ? line.LineBaseX : code == 44 ? line.LineBaseY : code == 45 ? line.LineOffsetX : line.LineOffsetY) = v;
        }
        break;
    case 79:
        if (!PatternLines.empty()) {
            THatchPatternLine& line = PatternLines.back();
            line.DashCount = c.IntValue();
            line.HasDashes = line.DashCount > 0;
            line.LineDashes = line.HasDashes ? std::make_unique<TLines>() : nullptr;
            line.DashLengths.clear();
        }
        break;
    case 49:
        // A dash of a pattern line that announced none is ignored.
        if (!PatternLines.empty() && PatternLines.back().LineDashes) {
            THatchPatternLine& line = PatternLines.back();
            const float v = float(c.FloatValue());
            line.LineDashes->AddTick(v);
            // Each length is kept beside the TLines because GenerateFamily needs the plain values
            // to sum a pattern and to build it in reverse order.
            line.DashLengths.push_back(v);
        }
        break;
    default:
        break;
    }
    // Runs after the switch, so the spline created by code 72 sees that value too, while a 97 has
    // already set EdgeState to 5 and is not passed on.
    if (EdgeState == 4) {
        THatchEdge* spline = LastEdge();
        if (spline && spline->EdgeSpline)
            spline->EdgeSpline->ReadProperty(c);
    }
}

// Runs once all values are read. The box and the pattern are worked out in the hatch's own plane;
// HatchMatrix is not applied to them here but in Iterate.
void THatch::Loaded(TConverter& c)
{
    if (HatchExtrusion != DefaultExtrusion)
        HatchMatrix = MultiplyMatrix(ScaleTranslateMatrix({1, 1, 1}, ElevationPoint), ExtrusionMatrix(HatchExtrusion, 0));
    TPenLine::Loaded(c);
    // Arcs go before splines: an arc edge holds its centre in X and Y, and ExpandSplines compares
    // the ends of a curve with the point of the next edge.
    ExpandArcs();
    ExpandSplines(c);
    for (std::vector<THatchEdge>& path : Paths) {
        if (path.size() != 2)
            continue;
        const THatchEdge& first = path.front();
        const THatchEdge& last = path.back();
        if (last.Kind <= THatchEdge::ekLine && std::fabs(double(first.X) - last.X) > 1e-6 &&
            std::fabs(double(first.Y) - last.Y) > 1e-6) {
            // Edges own their spline through a unique_ptr and cannot be copied, so the fields that
            // matter are carried over one by one. The path then has three points and ends where it
            // began.
            THatchEdge copy;
            copy.X = first.X;
            copy.Y = first.Y;
            copy.Kind = first.Kind;
            copy.OutermostPath = first.OutermostPath;
            path.push_back(std::move(copy));
        }
    }
    HatchBox = EmptyBox();
    for (const std::vector<THatchEdge>& path : Paths)
        for (const THatchEdge& e : path)
            ExpandBox(HatchBox, MakePoint(e.X, e.Y, 0));
    // Cleared ahead of the box test, so a hatch with an unusable box ends up without pattern
    // lines.
    HatchLines.clear();
    if (IsBadBox(HatchBox))
        return;
    GeneratePattern(c);
    if (!Layer)
        Layer = c.GetLayer("0");
}

// Replaces arc and ellipse edges by points along them and adds points along bulged lines. Paths
// are walked from the back, so insertions do not shift the edges still to come, and the next edge
// of a bulge has already been turned into points, except when the last edge wraps round to the
// first.
void THatch::ExpandArcs()
{
    for (std::vector<THatchEdge>& path : Paths) {
        for (size_t i = path.size(); i-- > 0;) {
            THatchEdge& e = path[i];
            std::vector<THatchEdge> points;
            if (e.Kind == THatchEdge::ekArc || e.Kind == THatchEdge::ekEllipse) {
                double s = e.EdgeStart, en = e.EdgeEnd;
                // A clockwise edge measures its angles the other way round. Start 0 and end 90
                // become the sweep from -90 to 0; the points are made counterclockwise and
                // reversed below, so they run from 0 down to -90.
                if (!e.CounterClockwise) {
                    s = -e.EdgeEnd;
                    en = -e.EdgeStart;
                }
                s = ReduceDegrees(s);
                en = ReduceDegrees(en);
                // Keeps the sweep positive: 350 to 10 becomes 350 to 370. Equal angles give a full
                // turn.
                if (en <= s)
                    en += 360;
                const int n = ArcSteps(en - s);
                const double sr = s * PiD / 180, er = en * PiD / 180;
                double rx = e.RadiusOrRatio, ry = e.RadiusOrRatio, rot = 0;
                if (e.Kind == THatchEdge::ekEllipse) {
                    // X2 and Y2 are the end of the major axis as seen from the centre. With (3, 4)
                    // and a ratio of 0.5 the half axes are 5 and 2.5, turned by about 53 degrees.
                    rx = std::hypot(double(e.X2), double(e.Y2));
                    ry = rx * e.RadiusOrRatio;
                    rot = std::atan2(double(e.Y2), double(e.X2));
                }
                const double rc = std::cos(rot), rs = std::sin(rot);
                for (int k = 0; k < n; ++k) {
                    // Dividing by n - 1 puts a point on both ends of the arc: 8 points cut a
                    // quarter turn into 7 equal parts.
                    const double t = sr + k * (er - sr) / (n - 1);
                    const double x = rx * std::cos(t), y = ry * std::sin(t);
                    THatchEdge& p = points.emplace_back();
                    p.X = float(e.X + x * rc - y * rs);
                    p.Y = float(e.Y + x * rs + y * rc);
                    p.OutermostPath = e.OutermostPath;
                }
                if (!e.CounterClockwise)
                    std::reverse(points.begin(), points.end());
                // The reference e is dead from here on, so everything needed from it is already in
                // points.
                path.erase(path.begin() + std::ptrdiff_t(i));
                path.insert(path.begin() + std::ptrdiff_t(i), std::make_move_iterator(points.begin()),
                            std::make_move_iterator(points.end()));
            } else if (e.Kind == THatchEdge::ekLine && e.EdgeBulge != 0) {
                const THatchEdge& next = path[i + 1 < path.size() ? i + 1 : 0];
                const TPoint P = MakePoint(e.X, e.Y, 0), Q = MakePoint(next.X, next.Y, 0);
                const TBulgeArc a = BulgeArc(P, Q, e.EdgeBulge);
                // Adds the 15 inner points of 16 equal steps. Both ends are left out because this
                // edge holds the first and the next edge the second.
                for (int k = 1; k < 16; ++k) {
                    const double t = a.Start + k * (a.End - a.Start) / 16;
                    THatchEdge& p = points.emplace_back();
                    p.X = float(a.CX + a.Radius * std::cos(t));
                    p.Y = float(a.CY + a.Radius * std::sin(t));
                    p.OutermostPath = e.OutermostPath;
                }
                path.insert(path.begin() + std::ptrdiff_t(i) + 1, std::make_move_iterator(points.begin()),
                            std::make_move_iterator(points.end()));
            }
        }
    }
}

// Replaces each spline edge by the points of its loaded curve. It walks forward and must step over
// what it inserts.
void THatch::ExpandSplines(TConverter& c)
{
    for (std::vector<THatchEdge>& path : Paths) {
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i].Kind != THatchEdge::ekSpline)
                continue;
            // Taken out of the edge first, since the edge is erased below while the curve is still
            // needed.
            std::unique_ptr<TSpline> spline = std::move(path[i].EdgeSpline);
            const bool outermost = path[i].OutermostPath;
            std::vector<TPoint> curve;
            if (spline) {
                spline->Loaded(c);
                curve = spline->Points.ToVector();
            }
            // Points follow the spline's own order unless the next edge lies
            // nearer to where the spline starts.
            if (path.size() > 1 && i + 1 < path.size() && !curve.empty()) {
                const THatchEdge& next = path[i + 1];
                const TPoint& first = curve.front();
                const TPoint& last = curve.back();
                const bool forward = std::fabs(double(next.X) - last.X) < std::fabs(double(next.X) - first.X) &&
                                     std::fabs(double(next.Y) - last.Y) < std::fabs(double(next.Y) - first.Y);
                if (!forward)
                    std::reverse(curve.begin(), curve.end());
            }
            std::vector<THatchEdge> points(curve.size());
            for (size_t k = 0; k < curve.size(); ++k) {
                points[k].X = curve[k].X;
                points[k].Y = curve[k].Y;
                points[k].OutermostPath = outermost;
            }
            path.erase(path.begin() + std::ptrdiff_t(i));
            path.insert(path.begin() + std::ptrdiff_t(i), std::make_move_iterator(points.begin()),
                        std::make_move_iterator(points.end()));
            // Moves to the last inserted point, from where the loop's own step goes on: 3 points
            // put in at index 2 leave i at 4, and the next edge is at 5.
            i += points.size();
            if (i > 0)
                --i;
        }
    }
}

// Builds the closed polygons and lays out each pattern family over them. A square of four line
// edges arrives as A B B C C D D A, is reduced to A B C D, and gets A again at the end, five
// points in all.
void THatch::GeneratePattern(TConverter& c)
{
    std::vector<std::vector<TPoint>> boundary;
    for (const std::vector<THatchEdge>& path : Paths) {
        if (path.empty())
            continue;
        // A line edge ends where the next begins: the point is listed once,
        // so that a pattern line through a corner sees the corner's true
        // neighbours.
        std::vector<TPoint>& polygon = boundary.emplace_back();
        polygon.reserve(path.size() + 1);
        const auto same = [](const TPoint& a, const TPoint& b) {
            return std::fabs(double(a.X) - b.X) < 1e-6 && std::fabs(double(a.Y) - b.Y) < 1e-6;
        };
        for (const THatchEdge& e : path) {
            const TPoint p = MakePoint(e.X, e.Y, 0);
            if (polygon.empty() || !same(polygon.back(), p))
                polygon.push_back(p);
        }
        if (polygon.size() > 1 && same(polygon.back(), polygon.front()))
            polygon.pop_back();
        polygon.push_back(polygon.front());
    }
    // Stays 0 for a solid fill or when no family is laid out. Otherwise each family overwrites it,
    // so the last one laid out decides.
    LastFamilyKind = 0;
    if (SolidFill)
        return;
    // Takes the smaller of the announced and the read number of pattern lines, with a negative
    // announcement counting as none.
    const size_t families = std::min(size_t(std::max(PatternLineCount, 0)), PatternLines.size());
    int64_t linesMade = 0, work = 0;
    // The converter's own limit can lower the drawing's budget but not raise it; a negative one
    // means it sets none. This hatch may then use its own maximum or what earlier hatches have
    // left, whichever is less.
    const int64_t drawingLimit =
        c.HatchWorkLimit >= 0 ? std::min(c.HatchWorkLimit, MaxDrawingHatchWork) : MaxDrawingHatchWork;
    const int64_t workLimit = std::min(MaxHatchWork, drawingLimit - c.HatchWork);
    for (size_t i = 0; i < families; ++i) {
        if (!GenerateFamily(PatternLines[i], boundary, linesMade, work, workLimit)) {
            // More than a hatch may make: it keeps its boundary only.
            HatchLines.clear();
            HatchLines.shrink_to_fit();
            break;
        }
    }
    // Charged even when the pattern was dropped, because the work was done all the same.
    c.HatchWork += work;
}

// Lays parallel lines over HatchBox and adds the parts inside the boundary to HatchLines as pairs
// of points. It returns false when a limit is passed, after which the caller drops all lines of
// the hatch, and throws EHatchError when the offset does not lead from one line to the next.
// linesMade and work run on across the families of one hatch.
bool THatch::GenerateFamily(const THatchPatternLine& line, const std::vector<std::vector<TPoint>>& boundary,
                            int64_t& linesMade, int64_t& work, int64_t workLimit)
{
    const TBox& box = HatchBox;
    if (box.Top == box.Bottom)
        return true;
    const double bx = line.LineBaseX, by = line.LineBaseY;
    double ox = line.LineOffsetX, oy = line.LineOffsetY;
    // The angle is taken within one turn: a pattern given at 450 degrees
    // runs as one at 90.
    const double deg = double(line.PatternAngle) - 360 * std::floor(double(line.PatternAngle) / 360);
    const double a = deg * PiD / 180;
    const bool alongY = std::fabs(PiD / 2 - a) < 1e-6;
    // An offset along the line's own direction would put every line on top of the first. At 45
    // degrees an offset of (1, 1) has slope 1, equal to the tangent, and is refused.
    if ((ox == 0 && (alongY || oy == 0)) || (ox != 0 && !alongY && std::fabs(oy / ox - std::tan(a)) < 1e-5))
        throw EHatchError(SHatchParametersError);

    double dashLength = 0;
    // Gaps are negative lengths, so absolute values give the period: 0.5 and -0.25 repeat every
    // 0.75. A sum of 0 draws plain lines and keeps the division by dashLength below from being
    // reached.
    for (const float d : line.DashLengths)
        dashLength += std::fabs(d);
    const bool dashed = line.HasDashes && line.LineDashes && dashLength > 0;
    const double ca = std::cos(a), sa = std::sin(a);
    // Angles within about 0.06 degrees of an axis are treated as lying on it, which keeps the
    // divisions by ca and ta in the slanted case away from zero.
    const bool vertical = std::fabs(ca) < 0.001;
    const bool horizontal = std::fabs(sa) < 0.001;

    // The family line nearest to the corner (Left, Top), and the phase
    // point on it where the dashes of every line start.
    const double cx = box.Left, cy = box.Top;
    double jx = cx, jy = cy;
    if (vertical) {
        if (ox != 0) {
            const double t = (cx - bx) / ox;
            jx = bx + t * ox;
            jy = by + t * oy;
        }
    } else {
        // Finds where the line through the corner, in the pattern's direction, meets the line
        // through the base along the offset. With angle 0, base (0, 0), offset (0, 2) and corner
        // (10, 8.6), t is 4.3 and the point is (0, 8.6).
        const double den = ox * sa - oy * ca;
        if (den != 0) {
            const double t = ((cx - bx) * sa - (cy - by) * ca) / den;
            jx = bx + t * ox;
            jy = by + t * oy;
        }
    }
    const double olen = std::hypot(ox, oy);
    // Rounds to whole offsets so that the start lies on a real line of the family. In that example
    // 4.3 becomes 4 and the start is (0, 8). The distance has no sign, so the point on the other
    // side of the base is tried too.
    const double k = std::round(std::hypot(jx - bx, jy - by) / olen);
    double sx = bx + k * ox, sy = by + k * oy;
    if (std::hypot(bx - k * ox - jx, by - k * oy - jy) < std::hypot(sx - jx, sy - jy)) {
        sx = bx - k * ox;
        sy = by - k * oy;
    }
    // A dashed line is shifted by whole periods, which keeps its dashes in step with the base.
    // Continuing the example with a period of 0.75, the distance 10 becomes 13 periods, or 9.75,
    // and the phase point is (9.75, 8).
    const double shift = dashed ? std::round(std::hypot(cx - jx, cy - jy) / dashLength) * dashLength
                                : std::hypot(jx - sx, jy - sy);
    const double plusX = sx + shift * ca, plusY = sy + shift * sa;
    const double minusX = sx - shift * ca, minusY = sy - shift * sa;
    const bool plusNearer = std::hypot(plusX - cx, plusY - cy) < std::hypot(minusX - cx, minusY - cy);
    const double p0x = plusNearer ? plusX : minusX, p0y = plusNearer ? plusY : minusY;

    std::unique_ptr<TLines> reversed;
    TLines* dashes = dashed ? line.LineDashes.get() : nullptr;
    // From 180 degrees on, the dashes are fed in reverse order into a separate TLines. The pattern
    // line keeps its own as read, and reversed owns the copy until the method returns.
    if (dashed && deg >= 180) {
        reversed = std::make_unique<TLines>();
        reversed->Scale = line.LineDashes->Scale;
        for (auto it = line.DashLengths.rbegin(); it != line.DashLengths.rend(); ++it)
            reversed->AddTick(*it);
        dashes = reversed.get();
    }

    size_t edges = 0;
    for (const std::vector<TPoint>& polygon : boundary)
        edges += polygon.size();
    std::vector<TPoint> hits, pieces;
    // The line before, as clipped.
    float lastSegment[4] = {};
    TPoint lastPhase{};
    bool anyBefore = false;
    // One family line: clipped, and its inside pieces kept. False once the
    // hatch has made all it may.
    const auto emit = [&](double x1, double y1, double x2, double y2, double phaseX, double phaseY) {
        // Counted before the test for repeated lines, so that even a run of lines that no longer
        // move comes to an end.
        if (++linesMade > MaxHatchPatternLines)
            return false;
        const float segment[4] = {float(x1), float(y1), float(x2), float(y2)};
        const TPoint phase = MakePoint2D(phaseX, phaseY);
        // Lines of a box far longer than their offset can tell apart (a
        // boundary reaching 1e30) come out the same line again and again
        // in the points' precision: it is clipped and kept once.
        if (anyBefore && std::equal(segment, segment + 4, lastSegment) && (!dashes || phase == lastPhase))
            return true;
        std::copy(segment, segment + 4, lastSegment);
        lastPhase = phase;
        anyBefore = true;
        // Clipping costs one unit per boundary point plus one: 6 for each line over a single
        // square. What is kept is charged on top.
        work += int64_t(edges) + 1;
        if (work > workLimit)
            return false;
        hits.clear();
        ParseLinesHatch(boundary, segment, hits);
        // Crossings are taken two by two as the ends of an inside stretch; a single one left over
        // is ignored.
        for (size_t h = 0; h + 1 < hits.size(); h += 2) {
            if (dashes) {
                pieces.clear();
                dashes->Line(hits[h], hits[h + 1], pieces, phase);
                HatchLines.insert(HatchLines.end(), pieces.begin(), pieces.end());
                work += int64_t(pieces.size());
            } else {
                HatchLines.push_back(MakePoint(hits[h].X, hits[h].Y, 0));
                HatchLines.push_back(MakePoint(hits[h + 1].X, hits[h + 1].Y, 0));
            }
            work += 2;
            if (HatchLines.size() > MaxHatchPoints || work > workLimit)
                return false;
        }
        return true;
    };

    if (vertical) {
        LastFamilyKind = 3;
        // The whole offset is turned round, not just its X, so the family stays the same while
        // rising i moves right. The first loop can then stop at the right side and the second at
        // the left.
        if (ox < 0) {
            ox = -ox;
            oy = -oy;
        }
        for (int64_t i = 0;; ++i) {
            // Computed from i each time instead of adding up, so rounding errors do not grow from
            // line to line.
            const double x = p0x + double(i) * ox;
            if (x > box.Right)
                break;
            if (!emit(x, box.Bottom, x, box.Top, x, p0y + double(i) * oy))
                return false;
        }
        for (int64_t i = -1;; --i) {
            const double x = p0x + double(i) * ox;
            if (x < box.Left)
                break;
            if (!emit(x, box.Bottom, x, box.Top, x, p0y + double(i) * oy))
                return false;
        }
        return true;
    }
    if (horizontal) {
        LastFamilyKind = 2;
        // As for vertical lines, with rising i moving up. In the example above, with the bottom at
        // 0, the first loop makes y = 8 and stops at 10; the second makes 6, 4, 2 and 0.
        if (oy < 0) {
            ox = -ox;
            oy = -oy;
        }
        for (int64_t i = 0;; ++i) {
            const double y = p0y + double(i) * oy;
            if (y > box.Top)
                break;
            if (!emit(box.Left, y, box.Right, y, p0x + double(i) * ox, y))
                return false;
        }
        for (int64_t i = -1;; --i) {
            const double y = p0y + double(i) * oy;
            if (y < box.Bottom)
                break;
            if (!emit(box.Left, y, box.Right, y, p0x + double(i) * ox, y))
                return false;
        }
        return true;
    }
    const double ta = sa / ca;
    LastFamilyKind = ta > 0 ? 4 : 5;
    // Each line between its crossings with the box's bottom and top; the
    // lines step along X by this much, and stop once they pass the box.
    const double step = ox - oy / ta;
    for (const int dir : {1, -1}) {
        for (int64_t i = dir > 0 ? 0 : -1;; i += dir) {
            const double px = p0x + double(i) * ox, py = p0y + double(i) * oy;
            const double xb = px + (box.Bottom - py) / ta;
            const double xt = px + (box.Top - py) / ta;
            const double lo = std::min(xb, xt), hi = std::max(xb, xt);
            const bool movesRight = step * dir > 0;
            if (movesRight ? lo > box.Right : hi < box.Left)
                break;
            // The ends are ordered so that each segment runs from left to right: a rising line
            // starts at the bottom of the box, a falling one at the top.
            const bool ok = ta > 0 ? emit(xb, box.Bottom, xt, box.Top, px, py) : emit(xt, box.Top, xb, box.Bottom, px, py);
            if (!ok)
                return false;
        }
    }
    return true;
}

// Passes the hatch to proc, with HatchMatrix worked into the current drawing matrix when the
// extrusion is not the default. Without DrawParams there is no matrix to change and the plain walk
// is used.
void THatch::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    if (HatchExtrusion == DefaultExtrusion || !c.DrawParams) {
        TEntity::Iterate(c, proc, userData);
        return;
    }
    TDrawParams& params = *c.DrawParams;
    // The parameters belong to the converter and are changed in place, so the whole set is saved
    // and put back on both ways out, including when proc throws.
    const TDrawParams saved = params;
    params.Matrix = MultiplyMatrix(HatchMatrix, params.Matrix);
    params.Insert = nullptr;
    params.ScaleX = 0;
    params.ScaleY = 0;
    try {
        TEntity::Iterate(c, proc, userData);
    } catch (...) {
        params = saved;
        throw;
    }
    params = saved;
}

} // namespace orvane::cad
