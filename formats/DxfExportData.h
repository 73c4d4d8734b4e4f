#pragma once
// What the metafile player hands the DXF writer for one drawable record: the
// pen or fill colour as a DXF colour number, the pen's width and line type,
// one or two points and, by kind, the point lists, the circle or arc values
// or the text values. Coordinates are 32-bit floats in the writer's figure
// space (device units, Y upwards), as the file prints them.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::dxf {

// A coordinate that does not fit 32 bits after mapping: the export stops.
class EDXFRangeError : public std::range_error {
public:
    using std::range_error::range_error;
};
inline constexpr const char* SDXFRangeError = "Range check error";

struct TDXFExportPoint {
    float X = 0, Y = 0, Z = 0;
    friend bool operator==(const TDXFExportPoint&, const TDXFExportPoint&) = default;
};

using TDXFExportPointList = std::vector<TDXFExportPoint>;
using TDXFExportParts = std::vector<TDXFExportPointList>;

struct TDXFExportData {
    // Number of point lists in Parts (1 for a single outline).
    uint16_t PartCount = 0;
    // 1 when the outline is closed; for texts, the font is italic.
    uint8_t Closed = 0;
    // 0 a solid fill; 2 to 7 the hatches horizontal, vertical, forward
    // diagonal, backward diagonal, cross and diagonal cross.
    uint8_t BrushHatch = 0;
    // Hatches: the boundary, 0 polygons, 1 a circle, 2 an ellipse.
    // Arcs: 0 circular, 1 elliptic.
    uint8_t Kind = 0;
    int32_t ColourNumber = 0;
    float PenWidth = 0;
    // Text rotation in degrees; a hatch's pattern angle.
    float Angle = 0;
    // Constant width of a polyline (the player never sets it).
    float ConstantWidth = 0;
    // The pen's line-type name; for texts the formatted text.
    std::string Text;
    TDXFExportPoint Point1, Point2;

    // Polylines, polygons and hatches: the player's point lists, read only
    // while the figure is made from this record (a figure keeps its own copy
    // of the points it needs, never this pointer).
    const TDXFExportParts* Parts = nullptr;

    // Circles, ellipses and arcs. A hatch takes StartAngle as its pattern
    // scale.
    float Radius = 0, StartAngle = 0, EndAngle = 0;

    // Texts.
    uint8_t Attachment = 0;
    float TextWidth = 0, TextHeight = 0, WidthFactor = 0;
};

} // namespace orvane::dxf
