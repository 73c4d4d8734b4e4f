#pragma once
// The object coordinate system of DXF entities: the arbitrary-axis rule that
// turns an entity's normal (groups 210/220/230) into its X, Y and Z axes,
// rotation about an axis, and the extrusion and view matrices.

#include "plugins/cadimport/CadTypes.h"

namespace orvane::cad {

TPoint CrossProduct(const TPoint& a, const TPoint& b);
// V over its length; a zero vector raises EFloatError.
TPoint Normalize(const TPoint& v);

struct TAxes {
    TPoint Ax;
    TPoint Ay;
    TPoint Az;
};
// The arbitrary-axis rule: world Z crossed with the normal, unless the normal
// lies within 1/64 of the Z axis, where world Y is used instead.
TAxes ArbitraryAxes(const TPoint& normal);

void WCSToOCS(TPoint& p, const TPoint& normal);
void OCSToWCS(TPoint& p, const TPoint& normal);
// Rotation by AngleDeg about the object's own Z axis, then the mapping into
// world coordinates.
TMatrix ExtrusionMatrix(const TPoint& normal, long double angleDeg);
// P rotated by AngleRad about Axis through the origin (right-handed).
TPoint RotateAroundAxis(const TPoint& p, const TPoint& axis, long double angleRad);
// World to view coordinates (right, up, depth) for a view along Direction
// twisted by TwistDeg.
TMatrix ViewMatrix(const TPoint& direction, long double twistDeg);

} // namespace orvane::cad
