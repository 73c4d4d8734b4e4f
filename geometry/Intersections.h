#pragma once
// Intersections of segments, lines, circles, turned ellipses and Bezier
// segments; hit tests of points against segments, circles, ellipses and arcs;
// the overlap of world rectangles; and the device hit regions of the
// rendering engine. Infinite true means the inputs are whole lines; false
// means segments, and a found point must then lie on them. The caller owns
// and deletes the regions.

#include "geometry/WorldTypes.h"
#include "platform/Region.h"

namespace orvane {

// P lies within Tol + Allowance of the line AB and inside the box of AB grown by Tol.
bool PointNearSegment(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p, double tol,
                      int allowance);
// Normalised and grown by Inflate on every side.
TDoubleRect InflatedRect(double left, double top, double right, double bottom, double inflate);

bool IsPointOnCircle(double px, double py, double cx, double cy, double r);
bool IsPointOnEllipse(double px, double py, double cx, double cy, double rx, double ry, double angle);
bool IsPointOnArc(const TDoublePoint& pt, const TDoublePoint& center, TArcStyle style, double r, double startAngle,
                  double endAngle);

bool IntersectLines(const TDoublePoint& a1, const TDoublePoint& a2, const TDoublePoint& b1, const TDoublePoint& b2,
                    TDoublePoint& p, bool infinite, bool acceptSharedEnds);
bool IntersectLineCircle(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& center, double r,
                         TDoublePoint& p1, TDoublePoint& p2, int& count, bool infinite);
bool IntersectLineEllipse(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& center, double rx,
                          double ry, double angle, TDoublePoint& p1, TDoublePoint& p2, int& count, bool infinite);
bool IntersectCircles(const TDoublePoint& c1, const TDoublePoint& c2, TDoublePoint& p1, double r1, double r2,
                      TDoublePoint& p2, int& count);
// Appends the crossings to Points (its length becomes Count), in the order
// of the segment's parameter; true when Count > 0. Each is where the segment
// meets the line (BezierZeros, as exact as a double allows), moved onto the
// line. A crossing is reported once: where the same point is found again
// (about a tangent, or where a curve whose control points lie on one line
// turns back on itself) it is not added again; a segment that runs along
// the line (every control point within SameCoord of it) has no crossing.
bool IntersectBezierLine(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c0,
                         const TDoublePoint& c1, const TDoublePoint& c2, const TDoublePoint& c3, int& count,
                         TDoublePointArr& points, bool infinite);

// Appends P to Points unless a point already there is the same point
// (SamePoint): a crossing that two segments of a figure report (at their
// joint, or both of two short neighbours) is one crossing. True when added.
bool AddCrossing(TDoublePointArr& points, const TDoublePoint& p);

// An axis-parallel edge AB crosses the perpendicular edge CD.
bool AxisEdgesCross(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c, const TDoublePoint& d);
// The rectangles overlap or touch.
bool DoubleRectsIntersect(const TDoubleRect& r1, const TDoubleRect& r2);

// Device pixels. Both regions are cut to the square of +-8192 pixels around
// the device origin (beyond any surface the mouse can hit).
// A band 4 pixels wide around AB reaching 2 pixels beyond each end.
HRGN SegmentHitRegion(const TDoublePoint& a, const TDoublePoint& b);
// The rectangle Origin + (Width, Height) turned about Origin by Angle.
HRGN RectHitRegion(const TDoublePoint& origin, double width, double height, double angle);

} // namespace orvane
