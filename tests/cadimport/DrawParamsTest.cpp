/*
 * Feeds hand-made matrices to ComputeMatrixScale and checks the scales and angle it leaves in the
 * same TDrawParams. The table covers sizes and angles; the second test covers the sign of ScaleX
 * and the reuse of values already computed.
 */
#include "plugins/cadimport/DrawParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::cad {
namespace {

TEST(CadDrawParams, MatrixScaleTable)
{
    struct Case {
        const char* what;
        TMatrix m;
        float sx, sy, angle;
    } cases[] = {
        {"identity", IdentityMatrix(), 1, 1, 0},
        {"scale 2, 3", {2, 0, 0, 0, 3, 0, 0, 0, 1, 5, 6, 0}, 2, 3, 0},
        {"quarter turn, scale 2", {0, 2, 0, -2, 0, 0, 0, 0, 1, 0, 0, 0}, 2, 2, 90},
        {"mirrored in X", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 1, 1, 180},
        {"mirrored in Y", {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}, 1, 1, 0},
        {"flattened X", {1e-12f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDrawParams p;
        p.Matrix = c.m;
        ComputeMatrixScale(p);
        EXPECT_NEAR(p.ScaleY, c.sy, 1e-6);
        EXPECT_NEAR(p.Angle, c.angle, 1e-4);
        // The table holds magnitudes only, so the sign is dropped here: both mirrored rows expect
        // 1 although their ScaleX comes out as -1.
        EXPECT_NEAR(std::fabs(p.ScaleX), c.sx, 1e-6);
    }
}

TEST(CadDrawParams, MirroringMakesScaleXNegativeAndComputedValuesStay)
{
    TDrawParams p;
    p.Matrix = {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0};
    ComputeMatrixScale(p);
    EXPECT_FLOAT_EQ(p.ScaleX, -1); // M[1]*M[3] = 0 is above M[0]*M[4] = -1
    TDrawParams plain;
    ComputeMatrixScale(plain);
    EXPECT_FLOAT_EQ(plain.ScaleX, 1);
    // Here M[1]*M[3] = 1 is above M[0]*M[4] = 0, so swapped axes count as mirrored too.
    TDrawParams q;
    q.Matrix = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    ComputeMatrixScale(q);
    EXPECT_FLOAT_EQ(q.ScaleX, -1);
    // Once computed, a changed matrix is not looked at until the scales are reset.
    q.Matrix = IdentityMatrix();
    ComputeMatrixScale(q);
    EXPECT_FLOAT_EQ(q.ScaleX, -1);
}

} // namespace
} // namespace orvane::cad
