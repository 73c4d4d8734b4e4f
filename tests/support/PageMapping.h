#pragma once
// The page mapping the engine tests, benchmarks and fake drawings share:
// SCALE pixels per millimetre, Y flipped about HEIGHT pixels.

#include "render/DrawEngine.h"

namespace orvane::test {

inline void InstallMapping(TQVDrawEngine& engine, double scale, double height)
{
    engine.OnConvertPoint = [scale, height](double& x, double& y, double&) {
        x = x * scale;
        y = height - y * scale;
    };
    engine.OnConvertDim = [scale](double& v) { v *= scale; };
    engine.OnDeConvertPoint = [scale, height](double& x, double& y, double&) {
        x = x / scale;
        y = (height - y) / scale;
    };
    engine.OnDeConvertDim = [scale](double& v) { v /= scale; };
}

} // namespace orvane::test
