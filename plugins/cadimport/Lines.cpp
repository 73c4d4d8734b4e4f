/*
 * Cuts segments and paths into the dashes of a line type and finds where hatch lines meet a
 * boundary. TCut does the cutting in pattern units and hands out points two by two, the start and
 * end of each dash, with a dot as the same point twice. TLines runs it at once into a list, while
 * TDrawnPoints may keep only the source geometry and run the same cut whenever its points are
 * asked for. ParseLinesHatch works apart from these and returns sorted crossings for each hatch
 * line.
 */
#include "plugins/cadimport/Lines.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace orvane::cad {

namespace {

double Dist3(const TPoint& a, const TPoint& b)
{
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, dz = double(b.Z) - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Dist2(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

// One cut of a pattern: its running state, and the points it hands to Put
// in order. The model's cuts at load and the walks of compact dashes run the
// same code, so both make the same points.
template <typename TSink>
class TCut {
public:
    // PatternLength sums the absolute values, since gaps are negative: ticks 4 and -2 give 6.
    // Lengths are divided by Scale before they are compared with it.
    TCut(std::span<const float> ticks, double scale, TSink& put) : FTicks(ticks), Scale(scale), FPut(put)
    {
        double sum = 0;
        for (float t : FTicks)
            sum += std::fabs(t);
        PatternLength = float(sum);
    }

    // One 3-D segment with the pattern centred on it.
    void CentredCut(const TPoint& start, const TPoint& end)
    {
        const double L = Dist3(start, end) / Scale;
        // A segment of no length gives a dot, and one with too many dashes a single solid dash;
        // either way exactly one pair is put.
        if (L == 0 || TooMany(L)) {
            Emit(start, start, 0, 0);
            Emit(start, L == 0 ? start : end, 1, 1);
            return;
        }
        CentredWalk(L, [&](double d) { Emit(start, end, L, d); });
    }

    // Every edge on its own; edges of no length are skipped but the first.
    void PolyCut(std::span<const TPoint> vertices, bool closed)
    {
        // A closed path gets one more edge back to its first vertex. If the last vertex already
        // equals the first, that edge has no length and is skipped, while a lone closed vertex
        // still gives a dot.
        const size_t n = vertices.size() + (closed && !vertices.empty() ? 1 : 0);
        const auto at = [&](size_t i) -> const TPoint& { return i < vertices.size() ? vertices[i] : vertices[0]; };
        for (size_t i = 1; i < n; ++i) {
            if (i > 1 && at(i - 1) == at(i))
                continue;
            CentredCut(at(i - 1), at(i));
        }
    }

    void CurveCut(std::span<const TPoint> vertices, bool closed, std::vector<TPoint>& v, std::vector<double>& ends);
    void AnchoredCut(const TPoint& start, const TPoint& end, const TPoint& base);

    // Points put since the cut began.
    size_t Count = 0;

private:
    void Put(const TPoint& p)
    {
        FPut(p);
        ++Count;
    }
    void NextTick()
    {
        if (++TickIndex >= int(FTicks.size())) {
            TickIndex = 0;
            ++Cycles;
        }
    }
    // The point at pattern distance D along Start..End (Len in pattern
    // units); moves to the next element.
    void Emit(const TPoint& start, const TPoint& end, double len, double d, bool flat = false)
    {
        const double f = len == 0 ? 0 : d / len;
        Put(MakePoint3D(start.X + (double(end.X) - start.X) * f, start.Y + (double(end.Y) - start.Y) * f,
                        flat ? 0.0 : start.Z + (double(end.Z) - start.Z) * f));
        NextTick();
    }
    template <typename F>
    void CentredWalk(double length, F&& at);
    bool TooMany(double L) const
    {
        // A negative line-type scale (read from a file as it stands) makes
        // the length negative: such a pattern is drawn solid too.
        return !(L / PatternLength >= 0 && L / PatternLength <= 1000) ||
               (std::floor(L / PatternLength) + 2) * double(FTicks.size()) > double(MaxDashPoints);
    }

    std::span<const float> FTicks;
    double Scale;
    TSink& FPut;
    float PatternLength = 0;
    int TickIndex = 0;
    int Cycles = 0;
};

// The pattern centred on a path of length L: hands each cut position, from 0
// to L, to At, which puts the point (and anything before it) and moves to
// the next element.
template <typename TSink>
template <typename F>
void TCut<TSink>::CentredWalk(double L, F&& at)
{
    const double P = PatternLength;
    const size_t count = FTicks.size();
    const double N = std::floor(L / P);
    const double t0 = FTicks[0];
    // The first and last dashes share what the whole patterns leave over, which makes the cut
    // symmetric. With ticks 4 and -2 and L = 20, N is 3 and the offset (4 + 2) / 2 = 3, so the
    // dashes are 0 to 3, 5 to 9, 11 to 15 and 17 to 20. A path shorter than one pattern becomes
    // one solid dash.
    const double offset = N == 0 ? L : (t0 + (L - N * P)) / 2;
    double d = 0;
    // Starts before the first element, so that the point at 0 moves on to element 0. From then on
    // TickIndex names the element that ends at the next point, and an even index is a dash.
    TickIndex = -1;
    Cycles = 0;
    at(0.0);
    bool first = true;
    // Every pass puts one point; the bound only guards against a pattern
    // whose offsets never reach the end.
    for (size_t guard = (size_t(N) + 3) * (count + 2); guard > 0; --guard) {
        if (first || Cycles == N) {
            // A pattern that begins with a dot puts one at both ends of the path. Ticks 0 and -2
            // with L = 7 give an offset of 0.5 and dots at 0, 2.5, 4.5 and 7.
            if (t0 == 0) {
                at(d);
                if (Cycles == N || N == 1) {
                    at(L);
                    at(L);
                    return;
                }
                ++Cycles;
                d += std::fabs(FTicks[size_t(TickIndex)]);
            }
            d += offset;
            first = false;
        } else {
            d += std::fabs(FTicks[size_t(TickIndex)]);
        }
        // Keeps an overshoot on the end of the path, where the test below then stops the walk.
        d = std::min(d, L);
        at(d);
        if (std::fabs(d - L) < 1e-6)
            return;
    }
    // Pairs stay whole: close a dash left open.
    if (Count % 2 != 0)
        at(L);
}

template <typename TSink>
void TCut<TSink>::CurveCut(std::span<const TPoint> vertices, bool closed, std::vector<TPoint>& v,
                         std::vector<double>& ends)
{
    // The closing vertex is added before the repeats are removed, so a path that already ends on
    // its first vertex gets no closing edge of zero length.
    v.assign(vertices.begin(), vertices.end());
    if (closed && !v.empty())
        v.push_back(v.front());
    // Repeated vertices go; the rest keep their edge lengths.
    for (size_t i = v.size(); i-- > 1;)
        if (v[i - 1] == v[i])
            v.erase(v.begin() + std::ptrdiff_t(i));
    ends.clear(); // path length at the end of each edge
    double S = 0;
    bool solid = false;
    for (size_t i = 1; i < v.size(); ++i) {
        const double len = Dist3(v[i - 1], v[i]) / Scale;
        // One edge longer than 1000 patterns, or a NaN length, turns the whole path solid.
        solid = solid || !(len / PatternLength <= 1000);
        S += len;
        ends.push_back(S);
    }
    if (v.size() <= 1) {
        if (!v.empty()) {
            Put(v[0]);
            Put(v[0]);
        }
        return;
    }
    // The second count allows two more points for each vertex, because corners inside dashes are
    // put twice.
    if (solid || TooMany(S) || (std::floor(S / PatternLength) + 2) * double(FTicks.size()) + 2.0 * double(v.size()) >
                                     double(MaxDashPoints)) {
        for (size_t i = 1; i < v.size(); ++i) {
            Put(v[i - 1]);
            Put(v[i]);
        }
        return;
    }
    size_t edge = 0;
    CentredWalk(S, [&](double d) {
        // Corners passed inside a dash are put twice, so that the dash
        // follows the path round them.
        while (edge + 1 < ends.size() && ends[edge] < d) {
            if (TickIndex % 2 == 0) {
                Put(v[edge + 1]);
                Put(v[edge + 1]);
            }
            ++edge;
        }
        const double from = edge == 0 ? 0 : ends[edge - 1];
        const double len = ends[edge] - from;
        const double f = len == 0 ? 0 : std::clamp((d - from) / len, 0.0, 1.0);
        const TPoint& a = v[edge];
        const TPoint& b = v[edge + 1];
        Put(MakePoint3D(a.X + (double(b.X) - a.X) * f, a.Y + (double(b.Y) - a.Y) * f, a.Z + (double(b.Z) - a.Z) * f));
        NextTick();
    });
}

// One 2-D segment with the pattern anchored at Base (hatch lines); Z = 0.
template <typename TSink>
void TCut<TSink>::AnchoredCut(const TPoint& startIn, const TPoint& endIn, const TPoint& base)
{
    const double P = PatternLength;
    const size_t count = FTicks.size();
    const double L = Dist2(startIn.X, startIn.Y, endIn.X, endIn.Y) / Scale;
    if (std::fabs(L) < 1e-4 || !(L / P <= 1000) || (L / P + 2) * double(count) > double(MaxDashPoints)) {
        Emit(startIn, startIn, 0, 0, true);
        Emit(startIn, endIn, 1, 1, true);
        return;
    }
    // Moving "down" the line lowers Y; along a horizontal line it lowers X.
    double downX = 0, downY = -1;
    const bool horizontal = std::fabs(double(startIn.Y) - base.Y) < 1e-6 && std::fabs(double(endIn.Y) - base.Y) < 1e-6;
    if (startIn.X != endIn.X) {
        const double a = std::atan((double(endIn.Y) - startIn.Y) / (double(endIn.X) - startIn.X));
        downX = std::cos(a);
        downY = std::sin(a);
        if (downY > 0 || (downY == 0 && downX > 0)) {
            downX = -downX;
            downY = -downY;
        }
    }
    // The lower end of the segment, and whether Base lies beyond it.
    TPoint low;
    bool baseAbove;
    if (horizontal) {
        low = startIn.X <= endIn.X ? startIn : endIn;
        baseAbove = base.X > startIn.X || base.X > endIn.X;
    } else {
        low = startIn.Y <= endIn.Y ? startIn : endIn;
        baseAbove = base.Y > startIn.Y || base.Y > endIn.Y;
    }
    const double D = Dist2(base.X, base.Y, low.X, low.Y) / Scale;
    // A Base above the lower end goes down one pattern more than fits, one below it comes up by as
    // many as fit, so it ends at most one pattern away. For X 5 to 20, Base X 12 and ticks 4 and
    // -2 at scale 1, D is 7, two steps of 6 bring Base to X 0, and the dashes run 6 to 10, 12 to
    // 16 and 18 to 20.
    const double steps = baseAbove ? std::floor(D / P) + 1 : -std::floor(D / P);
    const double move = steps * P * Scale;
    const double bx = base.X + downX * move, by = base.Y + downY * move;

    TPoint start = startIn, end = endIn;
    if (Dist2(bx, by, end.X, end.Y) < Dist2(bx, by, start.X, start.Y))
        std::swap(start, end);
    const double d0 = Dist2(bx, by, start.X, start.Y) / Scale;

    size_t j = 0;
    double d = 0;
    // A whole pattern away means that element 0 starts right here. Without this case the search
    // would stop in the last element with nothing left of it, or run past it through rounding.
    if (std::fabs(d0 - P) < 1e-6) {
        d = std::fabs(FTicks[0]);
    } else {
        double sum = 0;
        for (j = 0; j < count; ++j) {
            sum += std::fabs(FTicks[j]);
            if (sum >= d0)
                break;
        }
        // A distance beyond the whole pattern falls in no element, and the segment then gives no
        // points.
        if (j == count)
            return;
        d = sum - d0;
    }
    TickIndex = int(j);
    // Starting inside a dash or on a dot opens a pair at the segment's start; in a gap the first
    // point comes where the gap ends. From here each element end simply toggles, so dashes and
    // gaps must alternate in the ticks.
    if (FTicks[j] >= 0)
        Emit(start, end, L, 0, true);
    TickIndex = int(j);
    // The end of element j lies at d; points toggle between dash and gap.
    for (size_t guard = (size_t(L / P) + 3) * (count + 1); guard > 0; --guard) {
        if (d >= L) {
            // Only a dash still open needs a closing point at the end of the segment.
            if (FTicks[j] >= 0)
                Emit(start, end, L, L, true);
            return;
        }
        Emit(start, end, L, d, true);
        j = (j + 1) % count;
        d += std::fabs(FTicks[j]);
    }
    if (Count % 2 != 0)
        Emit(start, end, L, L, true);
}

} // namespace

// A pattern of zeros only has no length to repeat, so it is emptied.
void TLines::CheckEmptyPattern()
{
    if (std::all_of(FTicks.begin(), FTicks.end(), [](float t) { return t == 0.0f; }))
        FTicks.clear();
}

void TLines::Reset()
{
    DottedSingPts.clear();
}

// Raises EListError for a solid pattern and for a list that already holds points, so callers must
// pass an empty one.
void TLines::Check(const char* op, const std::vector<TPoint>& points) const
{
    if (IsSolid())
        throw EListError(std::string("TmqLines.") + op + ": FTicks.Count <= 1");
    if (!points.empty())
        throw EListError(std::string("TmqLines.") + op + ": DottedSingPts.Count > 0");
}

void TLines::HandOut(std::vector<TPoint>& points) const
{
    points.assign(DottedSingPts.begin(), DottedSingPts.end());
}

namespace {

// Puts each point of a cut at the end of a list.
struct TAppend {
    std::vector<TPoint>& Into;
    void operator()(const TPoint& p) { Into.push_back(p); }
};

} // namespace

// The cut goes into DottedSingPts first and is copied out when complete, so an exception during
// the cut leaves the caller's list empty.
template <class TRun> void TLines::CutInto(const char* op, std::vector<TPoint>& points, TRun run)
{
    Check(op, points);
    Reset();
    TAppend put{DottedSingPts};
    TCut<TAppend> cut(FTicks, Scale, put);
    run(cut);
    HandOut(points);
}

void TLines::Line(const TPoint& start, const TPoint& end, std::vector<TPoint>& points)
{
    CutInto("Line", points, [&](auto& cut) { cut.CentredCut(start, end); });
}

void TLines::Poly(std::span<const TPoint> vertices, std::vector<TPoint>& points, bool closed)
{
    CutInto("Poly", points, [&](auto& cut) { cut.PolyCut(vertices, closed); });
}

void TLines::Curve(std::span<const TPoint> vertices, std::vector<TPoint>& points, bool closed)
{
    CutInto("Curve", points, [&](auto& cut) { cut.CurveCut(vertices, closed, FPath, FEnds); });
}

void TLines::Line(const TPoint& startIn, const TPoint& endIn, std::vector<TPoint>& points, const TPoint& base)
{
    CutInto("Line", points, [&](auto& cut) { cut.AnchoredCut(startIn, endIn, base); });
}

// ---- drawn points ----

TDrawnPoints& TDrawnPoints::operator=(std::vector<TPoint>&& points)
{
    clear();
    FKept = std::move(points);
    return *this;
}

// Keeps only the addresses of the two points. They must outlive this object's use, and a later
// change to them shows in what is drawn.
void TDrawnPoints::SetSegment(const TPoint& start, const TPoint& end)
{
    clear();
    FKind = TKind::Segment;
    FSegment = {&start, &end};
}

// The ends and the scale are copied, but the ticks are read through the pointer at each walk, so
// Lines must stay alive. The solid test comes before clear, so a throw leaves the earlier contents
// as they were.
void TDrawnPoints::SetLineDashes(const TLines& lines, const TPoint& start, const TPoint& end)
{
    if (lines.IsSolid())
        throw EListError("TmqLines.Line: FTicks.Count <= 1");
    clear();
    FKind = TKind::LineDashes;
    FKept = {start, end};
    FCut = {&lines, lines.Scale};
}

void TDrawnPoints::SetPathDashes(const TLines& lines, std::vector<TPoint>&& path, bool closed, bool asCurve)
{
    if (lines.IsSolid())
        throw EListError(std::string("TmqLines.") + (asCurve ? "Curve" : "Poly") + ": FTicks.Count <= 1");
    clear();
    FKind = asCurve ? TKind::CurveDashes : TKind::PolyDashes;
    FKept = std::move(path);
    FCut = {&lines, lines.Scale};
    FClosed = closed;
}

void TDrawnPoints::clear()
{
    // Swapping with an empty vector gives the memory back, which clearing the vector alone would
    // not do.
    std::vector<TPoint>().swap(FKept);
    FKind = TKind::Stored;
    FCut = {nullptr, 1.0};
    FClosed = false;
}

// Hands the points to Put in drawing order whatever the kind. The dashed kinds are cut anew on
// each call and nothing is cached, so each pass costs a whole cut.
template <typename F>
void TDrawnPoints::Walk(F&& put) const
{
    switch (FKind) {
    case TKind::Stored:
        for (const TPoint& p : FKept)
            put(p);
        return;
    case TKind::Segment:
        put(*FSegment.Start);
        put(*FSegment.End);
        return;
    case TKind::LineDashes:
        TCut<F>(FCut.Lines->Ticks(), FCut.Scale, put).CentredCut(FKept[0], FKept[1]);
        return;
    case TKind::PolyDashes:
        TCut<F>(FCut.Lines->Ticks(), FCut.Scale, put).PolyCut(FKept, FClosed);
        return;
    case TKind::CurveDashes: {
        std::vector<TPoint> path;
        std::vector<double> ends;
        TCut<F>(FCut.Lines->Ticks(), FCut.Scale, put).CurveCut(FKept, FClosed, path, ends);
        return;
    }
    }
}

// Stored points are returned as a view of this object and Scratch is not touched; otherwise the
// view is of Scratch. It holds only until the list behind it changes.
std::span<const TPoint> TDrawnPoints::Expand(std::vector<TPoint>& scratch) const
{
    if (FKind == TKind::Stored)
        return FKept;
    scratch.clear();
    Walk([&](const TPoint& p) { scratch.push_back(p); });
    return scratch;
}

std::vector<TPoint> TDrawnPoints::ToVector() const
{
    if (FKind == TKind::Stored)
        return FKept;
    std::vector<TPoint> out;
    Expand(out);
    return out;
}

size_t TDrawnPoints::size() const
{
    switch (FKind) {
    case TKind::Stored:
        return FKept.size();
    case TKind::Segment:
        return 2;
    default: {
        size_t n = 0;
        Walk([&](const TPoint&) { ++n; });
        return n;
    }
    }
}

// Unless the points are stored, each call walks them all from the start, which makes an index loop
// quadratic; Expand suits such loops better. An index past the end raises std::out_of_range for
// every kind.
TPoint TDrawnPoints::operator[](size_t index) const
{
    if (FKind == TKind::Stored)
        return FKept.at(index);
    size_t n = 0;
    TPoint found;
    bool seen = false;
    Walk([&](const TPoint& p) {
        if (n++ == index) {
            found = p;
            seen = true;
        }
    });
    if (!seen)
        throw std::out_of_range("TDrawnPoints: index out of range");
    return found;
}

// Lines holds X1, Y1, X2, Y2 for each hatch line. Hits are appended line by line after whatever
// the list already holds, and each line's own hits are sorted. A closed path must repeat its first
// point at the end, as edges are taken only between neighbours in the list.
void ParseLinesHatch(std::span<const std::vector<TPoint>> paths, std::span<const float> lines,
                     std::vector<TPoint>& hits)
{
    if (lines.size() % 4 != 0)
        throw EListError("ParseLinesHatch: (ALines.Count mod 4) <> 0");
    const auto same = [](const TPoint& a, const TPoint& b) {
        return std::fabs(double(a.X) - b.X) < 1e-6 && std::fabs(double(a.Y) - b.Y) < 1e-6;
    };
    for (size_t l = 0; l + 3 < lines.size(); l += 4) {
        const double X1 = lines[l], Y1 = lines[l + 1], X2 = lines[l + 2], Y2 = lines[l + 3];
        const size_t g = hits.size();
        bool byY = false;
        for (const std::vector<TPoint>& path : paths) {
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const TPoint& A = path[i];
                const TPoint& B = path[i + 1];
                // U runs along the hatch line and V along the edge. For the line (0,5) to (10,5)
                // and the edge (4,0) to (4,10), den is 100, u 0.4 and v 0.5, so the hit is (4,5).
                // A den of 0 means parallel, and such an edge gives no hit.
                const float den = float((X2 - X1) * (double(B.Y) - A.Y) - (Y2 - Y1) * (double(B.X) - A.X));
                if (den == 0)
                    continue;
                const float u = float(((double(B.X) - A.X) * (Y1 - A.Y) - (double(B.Y) - A.Y) * (X1 - A.X)) / den);
                const float v = float(((X2 - X1) * (Y1 - A.Y) - (Y2 - Y1) * (X1 - A.X)) / den);
                // The small margin keeps rounding from losing a hit on a vertex. Both edges of the
                // vertex may then report it, which the repeat test below sorts out.
                if (u < -1e-6f || u > 1.000001f || v < -1e-6f || v > 1.000001f)
                    continue;
                const TPoint hit = MakePoint3D(X1 + (X2 - X1) * u, Y1 + (Y2 - Y1) * u, 0);
                // Only this line's own hits count: another family's line may
                // cross the boundary at the same point.
                const bool repeated =
                    hits.size() > g && std::any_of(hits.begin() + std::ptrdiff_t(g), hits.end(),
                                                   [&](const TPoint& h) { return same(h, hit); });
                if (repeated) {
                    // The hit lies on a boundary vertex reached again: the
                    // vertex, its two neighbours along the path.
                    TPoint V, N1, N2;
                    if (i > 0 && same(hit, A)) {
                        V = A;
                        N1 = path[i - 1];
                        // The last edge ends on the path's first point, whose other neighbour is
                        // path[1].
                        N2 = B;
                    } else if (i + 2 == path.size() && path.size() > 2 && same(hit, B)) {
                        V = B;
                        N1 = path[1];
                        N2 = A;
                    } else {
                        V = hit;
                        N1 = N2 = hit;
                    }
                    if (!(N1 == V && N2 == V)) {
                        // At the line's second end the direction to that end would be zero, so the
                        // first end is used; g1 and g2 cover both directions anyway.
                        const bool atSecondEnd = std::fabs(hit.X - X2) < 1e-6 && std::fabs(hit.Y - Y2) < 1e-6;
                        const double gx = atSecondEnd ? X1 : X2, gy = atSecondEnd ? Y1 : Y2;
                        double lo = std::atan2(double(N1.Y) - V.Y, double(N1.X) - V.X);
                        double hi = std::atan2(double(N2.Y) - V.Y, double(N2.X) - V.X);
                        if (lo > hi)
                            std::swap(lo, hi);
                        const double g1 = std::atan2(gy - V.Y, gx - V.X);
                        const double g2 = g1 > 0 ? g1 - double(Pi) : g1 + double(Pi);
                        const double w = hi - lo;
                        const auto inside = [&](double a) { return lo < a && a < hi; };
                        const auto within = [&](double a) { return lo <= a && a <= hi; };
                        // A line that passes through the boundary at the vertex keeps one hit, one
                        // that only touches it gets two, so inside and outside still alternate.
                        // For a level line through V (5,5) with neighbours (0,0) and (10,0), both
                        // lie below and the second hit is kept; with (0,0) and (5,10) the line
                        // crosses and it is dropped.
                        const bool crosses = std::fabs(w - double(Pi)) < 1e-6 ||
                                             (w < double(Pi) && (inside(g1) || inside(g2))) ||
                                             (w > double(Pi) && !(within(g1) && within(g2)));
                        if (crosses)
                            continue;
                    }
                }
                if (hits.size() > g && hit.Y != hits.back().Y)
                    byY = true;
                hits.push_back(hit);
            }
        }
        // Puts the hits in order along the line. Where their Y differs, the stable second sort
        // makes Y the main key and leaves X to settle ties; on a level line X alone decides.
        if (hits.size() - g >= 2) {
            const auto first = hits.begin() + std::ptrdiff_t(g);
            std::sort(first, hits.end(), [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
            if (byY)
                std::stable_sort(first, hits.end(), [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
        }
    }
}

} // namespace orvane::cad
