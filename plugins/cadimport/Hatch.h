#pragma once
// HATCH: the boundary paths as points, and the pattern lines clipped to the
// boundary, made once when the hatch is loaded. A solid hatch is filled
// from its boundary; a patterned one is drawn as its pattern segments.

#include "plugins/cadimport/Lines.h"
#include "plugins/cadimport/PenLines.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::cad {

class TSpline;

// A pattern whose lines cannot be laid out (an offset of no length, or along
// the lines); ends the read of the drawing.
class EHatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SHatchParametersError = "Hatch parameters error";

// What one hatch may make of its pattern, and all hatches of one drawing
// together. A pattern that would make more (a tiny offset over a large
// boundary, a boundary of very many edges, dashes of no length to speak of)
// is left out: the hatch keeps its boundary. Work counts each pattern line
// once per boundary edge it is clipped against, and each point made.
inline constexpr int64_t MaxHatchPatternLines = int64_t(1) << 17;
inline constexpr size_t MaxHatchPoints = size_t(1) << 21;
inline constexpr int64_t MaxHatchWork = int64_t(1) << 25;
inline constexpr int64_t MaxDrawingHatchWork = int64_t(1) << 27;

struct THatchEdge {
    enum TKind : uint8_t { ekPoint = 0, ekLine = 1, ekArc = 2, ekEllipse = 3, ekSpline = 4 };
    THatchEdge();
    ~THatchEdge();
    THatchEdge(THatchEdge&&) noexcept;
    THatchEdge& operator=(THatchEdge&&) noexcept;

    float X = 0;
    float Y = 0;
    float X2 = 0;
    float Y2 = 0;
    uint8_t Kind = ekPoint;
    float EdgeBulge = 0;
    float RadiusOrRatio = 0;
    float EdgeStart = 0;
    float EdgeEnd = 0;
    bool CounterClockwise = false;
    bool OutermostPath = false;
    std::unique_ptr<TSpline> EdgeSpline;
};

struct THatchPatternLine {
    float PatternAngle = 0;
    float LineBaseX = 0;
    float LineBaseY = 0;
    float LineOffsetX = 0;
    float LineOffsetY = 0;
    int DashCount = 0;
    std::unique_ptr<TLines> LineDashes;
    bool HasDashes = false;
    // The dash lengths as read, for laying them out in reverse.
    std::vector<float> DashLengths;
};

class THatch : public TPenLine {
public:
    THatch();
    ~THatch() override;
    void GetBox(TBox& box) override { box = HatchBox; }
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "HATCH"; }

    int PathCount = 0;
    int PathFlags = 0;
    TBox HatchBox = EmptyBox();
    int CurrentPath = -1; // index into Paths; none after a group 92
    TPoint ElevationPoint;
    TPoint HatchExtrusion{0, 0, 1};
    std::string PatternName;
    std::vector<THatchPatternLine> PatternLines;
    uint8_t LastFamilyKind = 0;
    uint8_t EdgeState = 0;
    TMatrix HatchMatrix = IdentityMatrix();
    bool Outermost = false;
    // Two points per pattern segment.
    std::vector<TPoint> HatchLines;
    int EdgesLeft = -1;
    std::vector<std::vector<THatchEdge>> Paths;
    int PatternLineCount = 0;
    bool SolidFill = false;

private:
    THatchEdge& NewEdge();
    THatchEdge* LastEdge();
    void ExpandArcs();
    void ExpandSplines(TConverter& converter);
    void GeneratePattern(TConverter& converter);
    // Lays out one pattern line's family over the box and clips it; False
    // when the hatch would make more than it may.
    bool GenerateFamily(const THatchPatternLine& line, const std::vector<std::vector<TPoint>>& boundary,
                        int64_t& linesMade, int64_t& work, int64_t workLimit);
};

} // namespace orvane::cad
