#pragma once
// A drawing for the DXF import that records what it is asked to make, and
// a helper that writes DXF text from group-code / value pairs.

#include "formats/DxfImport.h"

#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

class TDxfFakeDrawing : public TDxfDrawing {
public:
    struct TMade {
        std::string Kind; // "Vertex", "Line", "Text", "Circle", "Arc", "Polyline", "Mesh"
        int Layer = 0;
        TDoublePointArr Points; // vertices; the centre or position first
        double Radius = 0;      // the circle's and arc's radius, the text's height
        double Start = 0, End = 0; // the arc's angles, the text's angle in Start
        std::string Text;
        TColor Colour = 0;
        bool Closed = false;
        int Group = -1; // the group it went into (index into Groups)

        TMade(std::string kind, int layer, TDoublePointArr points, double radius = 0, double start = 0,
              double end = 0)
            : Kind(std::move(kind)), Layer(layer), Points(std::move(points)), Radius(radius), Start(start), End(end)
        {
        }
    };

    double Width = 297, Height = 210;
    TVertZero VZero = vzBottom;
    THorzZero HZero = hzLeft;
    std::vector<std::string> Layers{"0"};
    std::vector<TMade> Made;
    std::vector<int> Groups; // the layer of each group
    bool Finished = false;

    double WorkWidth() const override { return Width; }
    double WorkHeight() const override { return Height; }
    TVertZero VerticalZero() const override { return VZero; }
    THorzZero HorizontalZero() const override { return HZero; }
    int NewLayer(const std::string& name) override
    {
        Layers.push_back(name);
        return int(Layers.size()) - 1;
    }
    void Vertex(int layer, double x, double y) override { Made.push_back({"Vertex", layer, {{x, y, 0}}}); }
    void Line(int layer, double x1, double y1, double x2, double y2, int, int, TColor penColor, int) override
    {
        TMade m{"Line", layer, {{x1, y1, 0}, {x2, y2, 0}}};
        m.Colour = penColor;
        Made.push_back(m);
    }
    void TextOut(int layer, double x, double y, double angle, double height, double, const std::string& text,
                 const std::string&, int, TColor color) override
    {
        TMade m{"Text", layer, {{x, y, 0}}, height, angle};
        m.Text = text;
        m.Colour = color;
        Made.push_back(m);
    }
    void AddCircleFigure(int layer, double x, double y, double radius, int, int, TColor penColor, int,
                         TColor) override
    {
        TMade m{"Circle", layer, {{x, y, 0}}, radius};
        m.Colour = penColor;
        Made.push_back(m);
    }
    void Arc(int layer, double x, double y, double radius, double startAngle, double endAngle, int, int,
             TColor penColor, int, TColor, int) override
    {
        TMade m{"Arc", layer, {{x, y, 0}}, radius, startAngle, endAngle};
        m.Colour = penColor;
        Made.push_back(m);
    }
    void AddPolylineFigure(int layer, const TDoublePointArr& points, int, int, TColor penColor, int, int, TColor,
                           bool closed) override
    {
        if (points.size() < 2)
            return;
        TMade m{"Polyline", layer, points};
        m.Colour = penColor;
        m.Closed = closed;
        Made.push_back(m);
    }
    void AddPolygonMesh(int layer, const TDoublePointArr& points, int, int, TColor penColor, int, TColor) override
    {
        if (points.size() < 2)
            return;
        TMade m{"Mesh", layer, points};
        m.Colour = penColor;
        m.Closed = true;
        Made.push_back(m);
    }
    void GroupLayer(int layer) override
    {
        bool any = false;
        for (TMade& m : Made)
            if (m.Layer == layer && m.Group < 0) {
                m.Group = int(Groups.size());
                any = true;
            }
        if (any)
            Groups.push_back(layer);
    }
    void Finish() override { Finished = true; }

    // The figures of one kind.
    std::vector<const TMade*> Of(const std::string& kind) const
    {
        std::vector<const TMade*> found;
        for (const TMade& m : Made)
            if (m.Kind == kind)
                found.push_back(&m);
        return found;
    }
};

// DXF text of the pairs, each line ended by Eol.
inline std::string DxfText(const std::vector<std::pair<int, std::string>>& pairs, const std::string& eol = "\n")
{
    std::string text;
    for (const auto& [code, value] : pairs)
        text += std::to_string(code) + eol + value + eol;
    return text;
}

} // namespace orvane::test
