#pragma once
// Arcs of circles and turned ellipses as chains of cubic Bezier segments of
// at most 90 degrees each: 3n + 1 points, start point then (control 1,
// control 2, end) per segment. Counts passed as High are the highest index.

#include "geometry/WorldTypes.h"

namespace orvane {

// A brought into [-pi, pi).
double NormalizeAngle(double a);
// A brought into [0, 2 pi); equal angles stay equal. An angle that is not
// finite is returned as it is.
double PositiveAngle(double a);
void RotatePoints2D(T2DPointArray& points, int high, double angle);
void ScalePoints2D(T2DPointArray& points, int high, double sx, double sy);
void TranslatePoints2D(T2DPointArray& points, int high, double dx, double dy);

// The unit circle arc from StartAngle counter-clockwise to EndAngle; equal
// angles give the full circle. A sweep too small to draw leaves Points as it was.
void UnitArcToBezier(T2DPointArray& points, double startAngle, double endAngle);
// The sweep UnitArcToBezier draws: From is StartAngle brought into
// [-pi, pi), Sweep in (0, 2 pi]. False for a sweep too small to draw (and
// for angles that are not finite).
bool UnitArcSweep(double startAngle, double endAngle, double& from, double& sweep);
// Angles are polar angles seen from the centre, before Rotation.
void EllipseArcToBezier(T2DPointArray& points, double cx, double cy, double rx, double ry, double rotation,
                        double startAngle, double endAngle);
// The ellipse's parameter angle of a polar angle seen from its centre.
double EllipseParameterAngle(double polar, double rx, double ry);
void CircleArcToBezier(T2DPointArray& points, double cx, double cy, double r, double startAngle, double endAngle);

} // namespace orvane
