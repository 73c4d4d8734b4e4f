#pragma once
// One synthetic CAD drawing described once and written as DXF text, as an
// R11/R12 DWG file and as R13, R14, R2000 and R2004 DWG files, so that
// tests can check that every form loads into the same model, fuzz targets
// get seeds and benchmarks get large drawings.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test {

struct CadSample {
    struct Layer {
        std::string Name;
        int Color = 7;
        int LineType = 0; // index into LineTypes
    };
    struct LineType {
        std::string Name;
        std::vector<double> Dashes;
    };
    enum Kind { Line, Circle, Arc, Point, Polyline, Insert };
    struct Entity {
        Kind Type = Line;
        int Layer = 0;   // index into Layers
        int Color = 256; // 256 by layer
        double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
        double Radius = 0, Start = 0, End = 0;   // degrees
        std::vector<std::pair<double, double>> Vertices;
        bool Closed = false;
        double Scale = 1, Rotation = 0; // inserts of the block, degrees
    };
    std::vector<LineType> LineTypes;
    std::vector<Layer> Layers;
    std::string BlockName = "Door";
    std::vector<Entity> BlockEntities;
    std::vector<Entity> Entities;
};

// A small drawing with every kind, on several layers and colours.
CadSample StandardCadSample();
// Count entities from a fixed seed: lines, circles, arcs, points, closed
// polylines of four vertices and inserts.
CadSample RandomCadSample(int count, uint32_t seed = 20261215);

std::string CadSampleAsDxf(const CadSample& sample);
std::string CadSampleAsDwg12(const CadSample& sample);
// Version 0 R13, 1 R14, 2 R2000, 3 R2004.
std::string CadSampleAsDwg(const CadSample& sample, int version);

} // namespace orvane::test
