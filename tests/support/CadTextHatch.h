#pragma once
// Texts, multiline texts and hatches described once, in the units a DXF file
// uses (angles in degrees), for the writers of every format.

#include <string>
#include <vector>

namespace orvane::test {

// TEXT, ATTDEF (Tag, Prompt) and ATTRIB (Tag).
struct CadText {
    double X = 0, Y = 0;
    bool HasAlign = false; // an alignment point is written
    double AlignX = 0, AlignY = 0;
    double Height = 1;
    double Rotation = 0; // degrees
    double WidthFactor = 1;
    double Oblique = 0; // degrees
    std::string Value;
    int Flags = 0; // 2 backward, 4 upside down
    int HAlign = 0, VAlign = 0;
    std::string Tag, Prompt;
    int AttFlags = 0; // 1 invisible
};

struct CadMText {
    double X = 0, Y = 0, Z = 0;
    double DirX = 1, DirY = 0;
    double RefWidth = 0;
    double Height = 1;
    int Attachment = 1;
    double LineSpacing = 1;
    std::string Contents;
};

struct CadHatch {
    struct Vertex {
        double X = 0, Y = 0, Bulge = 0;
    };
    // A polyline path (flag 2: Vertices with their bulges), or a path of
    // edges of one kind: lines from each of Vertices to the next (1), one
    // circular arc (2), one elliptic arc (3) or one spline through the
    // control points Vertices (4).
    struct Path {
        int Flags = 2; // 2 polyline, 16 outermost
        int EdgeType = 2;
        std::vector<Vertex> Vertices;
        bool Bulges = false;
        double CenterX = 0, CenterY = 0, Radius = 0, Start = 0, End = 360; // degrees
        double AxisX = 1, AxisY = 0, Ratio = 1; // elliptic arc: major axis end, minor to major
        bool CounterClockwise = true;
        int Degree = 3;
        std::vector<double> Knots;
    };
    struct PatternLine {
        double Angle = 0; // degrees
        double BaseX = 0, BaseY = 0, OffsetX = 0, OffsetY = 1;
        std::vector<double> Dashes;
    };
    double Elevation = 0;
    std::string PatternName = "SOLID";
    bool Solid = true;
    std::vector<Path> Paths;
    std::vector<PatternLine> Lines;
};

} // namespace orvane::test
