#pragma once
// The fixture of the figure tests that work in a fake drawing: the test
// figure classes installed, a drawing with two layers, and lines added to it.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/Line.h"

#include <gtest/gtest.h>

namespace orvane::test {

class DrawingFixture : public ::testing::Test {
protected:
    PrimitiveGuard guard;
    FakeDrawing drawing;

    TLine* AddLine(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, drawing.LayerAt(0), true, &drawing));
    }
};

} // namespace orvane::test
