/*
 * Turns a transform into X and Y scales and a rotation in degrees, kept until both scales are zero
 * again.
 */
#include "plugins/cadimport/DrawParams.h"

#include <cmath>

namespace orvane::cad {

void ComputeMatrixScale(TDrawParams& params)
{
    if (params.ScaleX != 0 || params.ScaleY != 0)
        return;
    const TMatrix& m = params.Matrix;
    double sx = std::hypot(double(m[0]), double(m[1]));
    const double sy = std::hypot(double(m[3]), double(m[4]));
    if (std::fabs(sx) < 1e-10)
        sx = 0;
    // A negative determinant means mirroring, which the X scale carries as its sign.
    if (double(m[1]) * m[3] > double(m[0]) * m[4])
        sx = -sx;
    params.ScaleX = float(sx);
    params.ScaleY = float(sy);
    params.Angle = float(RadToDeg(std::atan2((long double)m[1], (long double)m[0])));
}

} // namespace orvane::cad
