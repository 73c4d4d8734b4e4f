#pragma once
// Shared set-up of the rendering engine tests: an engine on a recording
// canvas (geometry, not pixels) with a page mapping of Scale pixels per
// millimetre, Y flipped about Height.

#include "platform/RecordingCanvas.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::test {

class EngineTest : public ::testing::Test {
protected:
    static constexpr double Scale = 10;
    static constexpr double Height = 600;

    TRecordingCanvas canvas{TSize{800, 600}};
    TQVDrawEngine engine;

    void SetUp() override
    {
        engine.SetCanvas(canvas);
        InstallMapping(engine, Scale, Height);
    }

    // Device position of a world point under the mapping.
    static TDoublePoint Dev(double x, double y) { return {x * Scale, Height - y * Scale, 0}; }

    std::vector<const TCanvasCall*> Heads() const
    {
        std::vector<const TCanvasCall*> out;
        for (const TCanvasCall& c : canvas.Calls())
            if (c.op == "Polygon" || c.op == "Polyline")
                out.push_back(&c);
        return out;
    }

    // The lines drawn as MoveTo/LineTo pairs, as (x1, y1, x2, y2).
    std::vector<std::vector<int>> Lines() const
    {
        std::vector<std::vector<int>> out;
        for (const TCanvasCall& c : canvas.Calls())
            if (c.op == "LineTo")
                out.push_back({c.pos.X, c.pos.Y, c.args[0], c.args[1]});
        return out;
    }
};

inline double Dist(const TPoint& a, const TDoublePoint& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

inline double Dist(const TPoint& a, const TPoint& b)
{
    return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y);
}

} // namespace orvane::test
