#pragma once
// Dash patterns of CAD line types: a line, a polyline or a curve is cut into
// dashes once, when an entity finishes its geometry; consecutive pairs of the
// points handed out are the visible dashes.

#include "plugins/cadimport/CadTypes.h"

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
    void MeasurePattern();
    void Emit(const TPoint& start, const TPoint& end, double len, double d, bool flat = false);
    template <typename F>
    void CentredWalk(double length, F&& at);
    bool TooMany(double length) const;
    void CentredCut(const TPoint& start, const TPoint& end);
    void CurveCut(std::span<const TPoint> vertices, bool closed);
    void AnchoredCut(const TPoint& start, const TPoint& end, const TPoint& base);
    // Copies the cut's points to Points in one allocation of their size:
    // the scratch list keeps its room from one cut to the next, and what the
    // model keeps has no spare room.
    void HandOut(std::vector<TPoint>& points) const;

    std::vector<float> FTicks;
    // Scratch of the path cuts, kept from one cut to the next.
    std::vector<TPoint> FPath;
    std::vector<double> FEnds;
    int TickIndex = 0;
    float PatternLength = 0;
    int cycles_ = 0;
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
