#pragma once
// A host drawing for the CAD import's tests: the bound host functions point
// at this fake, which records every figure made (in host coordinates) and
// keeps layers, the active layer, the selection and the page, so that the
// fitting can be followed.

#include "plugins/hostbinding/HostBinding.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace orvane::test {

struct TFakeFigure {
    std::string Kind; // Line, PolyLine, Circle, Ellipse, Arc, ElpArc, Text, Vertex
    int32_t Layer = 0;
    std::vector<double> Points; // X, Y pairs: the figure's defining points
    double A = 0, B = 0, Angle1 = 0, Angle2 = 0; // radii, angles
    int32_t PenWidth = 0, PenStyle = 0, PenColor = 0, BrushStyle = 0, BrushColor = 0, Closed = 0;
    std::string Text;
    bool Selected = false;
};

class TFakeHost {
public:
    TFakeHost();
    ~TFakeHost();

    // The figures' box: max X, max Y, min X, min Y of their points, on
    // Layer or on every layer.
    static constexpr int32_t EveryLayer = -1;
    std::vector<double> Bounds(int32_t layer) const;

    std::vector<std::string> Layers{"0"};
    int32_t Active = 0;
    std::vector<TFakeFigure> Figures;
    std::vector<std::string> Calls; // names of the calls that change the drawing
    int32_t PageLayout = 11;
    int32_t PageOrient = 0;
    double WorkWidth = 297;
    double WorkHeight = 210;
    int32_t Updated = 0;
    int32_t SaveCalls = 0;
    double ScaleFactor = 1; // of the last scaling
    int32_t SelectAlls = 0;
    // The host repaints its view after each page change, move or scale of
    // the selection while AutoRefresh is on, and on qvRefresh.
    int32_t AutoRefresh = 1;
    int32_t Paints = 0;
    void Repainted()
    {
        if (AutoRefresh)
            ++Paints;
    }

    static TFakeHost* Current;
};

} // namespace orvane::test
