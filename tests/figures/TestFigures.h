#pragma once
// Figure classes for the tests of the base operations: a four-corner box
// (shape kind 2) and a centre-and-radius disc (kind 3), plus a guard that
// installs them as the primitive tracers and drag copies of their kinds.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

#include <cstring>

namespace orvane::test {

class TTestBox : public TFigure {
    ORVANE_FIGURE_CLASS(TTestBox)
public:
    using TFigure::TFigure;
    uint8_t ShapeKind() const override { return skBox; }
    void InitDefaults() override
    {
        TFigure::InitDefaults();
        PointCount = 4;
    }
    // The corners of the box (X1, Y1)-(X2, Y2), counter-clockwise from (X1, Y1).
    void SetBox(double x1, double y1, double x2, double y2)
    {
        SetPointAt(1, DoublePoint(x1, y1));
        SetPointAt(2, DoublePoint(x2, y1));
        SetPointAt(3, DoublePoint(x2, y2));
        SetPointAt(4, DoublePoint(x1, y2));
    }
};

class TTestDisc : public TFigure {
    ORVANE_FIGURE_CLASS(TTestDisc)
public:
    using TFigure::TFigure;
    uint8_t ShapeKind() const override { return skCentreRadius; }
    void InitDefaults() override
    {
        TFigure::InitDefaults();
        PointCount = 1;
    }
};

// A figure with no shape kind that keeps every class-section property it is
// handed, to see what the record reader passes on.
class TTestRecorder : public TFigure {
    ORVANE_FIGURE_CLASS(TTestRecorder)
public:
    using TFigure::TFigure;
    struct TSeen {
        uint8_t Tag;
        int64_t Size;
        std::vector<uint8_t> Bytes;
    };
    std::vector<TSeen> Seen;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        int64_t n = size > 0 ? size : (p ? int64_t(std::strlen(reinterpret_cast<const char*>(p))) : 0);
        Seen.push_back({tag, size, std::vector<uint8_t>(p, p + n)});
    }
};

inline std::unique_ptr<TFigure> MakeBoxPrimitive(const TDoublePointArr& points, double)
{
    auto box = TFigure::New<TTestBox>(nullptr, false, nullptr);
    for (size_t i = 0; i < points.size(); ++i)
        box->SetPointAt(int(i + 1), points[i]);
    return box;
}

inline std::unique_ptr<TFigure> MakeDiscPrimitive(const TDoublePointArr& points, double radius)
{
    auto disc = TFigure::New<TTestDisc>(nullptr, false, nullptr);
    if (!points.empty())
        disc->SetPointAt(1, points[0]);
    disc->Radius = radius;
    return disc;
}

// Installs the test box and disc as primitives and registers the test classes.
class PrimitiveGuard {
public:
    PrimitiveGuard()
    {
        // The library's own primitives first, so that the test ones win.
        RegisterBaseFigureClasses();
        SetPrimitiveMaker(skBox, MakeBoxPrimitive);
        SetPrimitiveMaker(skCentreRadius, MakeDiscPrimitive);
        RegisterFigureClass(TTestBox::Class());
        RegisterFigureClass(TTestDisc::Class());
        RegisterFigureClass(TTestRecorder::Class());
    }
    ~PrimitiveGuard()
    {
        SetPrimitiveMaker(skBox, nullptr);
        SetPrimitiveMaker(skCentreRadius, nullptr);
        UnregisterFigureClass(TTestBox::Class());
        UnregisterFigureClass(TTestDisc::Class());
        UnregisterFigureClass(TTestRecorder::Class());
    }
    PrimitiveGuard(const PrimitiveGuard&) = delete;
    PrimitiveGuard& operator=(const PrimitiveGuard&) = delete;
};

} // namespace orvane::test
