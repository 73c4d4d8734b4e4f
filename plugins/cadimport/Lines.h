#pragma once
// Dash patterns of CAD line types: a line, a polyline or a curve is cut into
// dashes once, when an entity finishes its geometry; consecutive pairs of the
// points handed out are the visible dashes.

#include "plugins/cadimport/CadTypes.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace orvane::cad {

// A cut asked of a pattern that cannot make it; ends the read of the drawing.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Points one cut may hand out. A cut that would make more (a long pattern of
// many short elements on a long line) draws the line solid instead.
constexpr size_t MaxDashPoints = size_t(1) << 20;

class TLines {
public:
    // Pattern elements, at the scale in force when added: positive a dash,
    // negative a gap, 0 a dot.
    void AddTick(float value) { FTicks.push_back(float(value * Scale)); }
    void ClearTicks() { FTicks.clear(); }
    // A pattern of dots only is drawn solid.
    void CheckEmptyPattern();
    bool IsSolid() const { return FTicks.size() < 2; }
    int TickCount() const { return int(FTicks.size()); }
    float Tick(int index) const { return FTicks.at(size_t(index)); }
    std::span<const float> Ticks() const { return FTicks; }
    void Reset();

    // One 3-D segment with the pattern centred on it.
    void Line(const TPoint& start, const TPoint& end, std::vector<TPoint>& points);
    // One 2-D segment with the pattern anchored at Base (hatch lines); Z = 0.
    void Line(const TPoint& start, const TPoint& end, std::vector<TPoint>& points, const TPoint& base);
    // Every edge on its own; edges of no length are skipped but the first.
    void Poly(std::span<const TPoint> vertices, std::vector<TPoint>& points, bool closed);
    // The whole path as one (circles, arcs, ellipses, splines): the pattern
    // runs on round the corners and is centred on the path's length.
    void Curve(std::span<const TPoint> vertices, std::vector<TPoint>& points, bool closed);

    // Pattern scale of the entity being cut.
    double Scale = 1.0;
    // Every point produced by the last cut, in order.
    std::vector<TPoint> DottedSingPts;

private:
    void Check(const char* op, const std::vector<TPoint>& points) const;
    // Copies the cut's points to Points in one allocation of their size:
    // the scratch list keeps its room from one cut to the next, and what the
    // model keeps has no spare room.
    void HandOut(std::vector<TPoint>& points) const;
    // Checks, runs one cut into the scratch list and hands its points out.
    template <class TRun> void CutInto(const char* op, std::vector<TPoint>& points, TRun run);

    std::vector<float> FTicks;
    // Scratch of the path cuts, kept from one cut to the next.
    std::vector<TPoint> FPath;
    std::vector<double> FEnds;
};

// The points an entity draws; consecutive pairs are its dashes when the
// entity is dashed. Dashes are not kept point by point: a dashed entity keeps
// what its cut is made of (the pattern, the scale in force at load and the
// path) and the dashes are cut again, with the same arithmetic and so into
// the same points, whenever they are walked. A long dashed line thus costs a
// few words in place of thousands of points.
//
// The pattern belongs to a line-type entry of the same drawing, which
// outlives the entity and does not change once the entity is loaded. Walkers
// take the points whole with Expand; size, indexing and iteration cut again
// each time and serve the odd look.
class TDrawnPoints {
public:
    enum class TKind : unsigned char { Stored, Segment, LineDashes, PolyDashes, CurveDashes };

    TDrawnPoints() = default;
    TDrawnPoints(const TDrawnPoints&) = delete;
    TDrawnPoints& operator=(const TDrawnPoints&) = delete;

    // Keeps Points as they are.
    TDrawnPoints& operator=(std::vector<TPoint>&& points);
    // The segment Start..End, without an allocation: the two points are
    // referred to, and belong to the entity holding these points.
    void SetSegment(const TPoint& start, const TPoint& end);
    void SetSegment(const TPoint&&, const TPoint&) = delete;
    void SetSegment(const TPoint&, const TPoint&&) = delete;
    void SetSegment(const TPoint&&, const TPoint&&) = delete;
    // Lines' pattern centred on Start..End, at Lines' current scale; the
    // same points as TLines::Line.
    void SetLineDashes(const TLines& lines, const TPoint& start, const TPoint& end);
    // Lines' pattern along Path (kept), edge by edge (TLines::Poly) or as one
    // curve (TLines::Curve), at Lines' current scale.
    void SetPathDashes(const TLines& lines, std::vector<TPoint>&& path, bool closed, bool asCurve);
    void clear();

    TKind Kind() const { return FKind; }
    // The points kept: the drawn points themselves when stored, the path
    // the dashes are cut from when dashed, none for a segment.
    const std::vector<TPoint>& Kept() const { return FKept; }
    std::vector<TPoint>& Kept() { return FKept; }

    // Every point, in order: the stored ones in place, else made into
    // Scratch (its room reused).
    std::span<const TPoint> Expand(std::vector<TPoint>& scratch) const;
    std::vector<TPoint> ToVector() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    TPoint operator[](size_t index) const;
    TPoint front() const { return (*this)[0]; }
    TPoint back() const { return (*this)[size() - 1]; }
    friend bool operator==(const TDrawnPoints& a, const std::vector<TPoint>& b) { return a.ToVector() == b; }

    class const_iterator {
    public:
        using value_type = TPoint;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const TDrawnPoints* owner, size_t index) : FOwner(owner), FIndex(index) {}
        TPoint operator*() const { return (*FOwner)[FIndex]; }
        const_iterator& operator++()
        {
            ++FIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++FIndex;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.FIndex == b.FIndex; }

    private:
        const TDrawnPoints* FOwner = nullptr;
        size_t FIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Hands every point to Put.
    template <typename F>
    void Walk(F&& put) const;

    std::vector<TPoint> FKept;
    // A segment's ends, or a dashed cut's pattern and scale.
    union {
        struct {
            const TPoint* Start;
            const TPoint* End;
        } FSegment;
        struct {
            const TLines* Lines;
            double Scale;
        } FCut = {nullptr, 1.0};
    };
    TKind FKind = TKind::Stored;
    bool FClosed = false;
};

// Lines holds four values per pattern line: X1, Y1, X2, Y2; any other count
// raises EListError. Intersects each pattern line with every edge of the boundary paths (a
// closed path lists its first point again at its end) and appends the hits,
// line after line, each line's hits sorted along it: consecutive pairs of a
// line's hits bound the pieces inside the boundary. A line through a boundary
// vertex counts once where it crosses the boundary there and twice where it
// only touches it.
void ParseLinesHatch(std::span<const std::vector<TPoint>> paths, std::span<const float> lines,
                     std::vector<TPoint>& hits);

} // namespace orvane::cad
