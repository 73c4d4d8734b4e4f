/*
 * Adds one to a single counter for each drawing call and ignores the arguments, so pattern code
 * can run without drawing anything.
 */
#pragma once
// A line pattern painter that only counts the drawing calls it receives.

#include "figures/LinePattern.h"

#include <cstdint>

namespace orvane::test {

class CountingPainter : public TPatternPainter {
public:
    // Nothing here sets it back, so the count runs on over several patterns until the caller
    // clears it.
    int64_t Calls = 0;
    void MoveToPoint(const TDoublePoint&) override { ++Calls; }
    void LineToPoint(const TDoublePoint&) override { ++Calls; }
    void BezierTo(const TDoublePoint&, const TDoublePoint&, const TDoublePoint&) override { ++Calls; }
    void DrawSegment(const TDoublePoint&, const TDoublePoint&) override { ++Calls; }
    void DrawBezier(const TDoublePoint&, const TDoublePoint&, const TDoublePoint&, const TDoublePoint&) override
    {
        ++Calls;
    }
    void DrawRotatedEllipse(const TDoublePoint&, double, double, double) override { ++Calls; }
    void DrawCircleAt(const TDoublePoint&, double) override { ++Calls; }
    // Adds 1 however many points the array holds.
    void DrawPoints(const TDoublePointArr&, bool) override { ++Calls; }
    void DrawDot(const TDoublePoint&) override { ++Calls; }
};

} // namespace orvane::test
