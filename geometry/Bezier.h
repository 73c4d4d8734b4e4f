#pragma once
// Cubic Bezier segments (P0, P1, P2, P3) and chains of them (3n + 1 points,
// consecutive segments share their end point): evaluation, sampling at
// t = i/500, hit tests, extents, parameter search, splitting, offsets and the
// walk by straight-line distance that the rendering engine uses.

#include "geometry/WorldTypes.h"

#include <vector>

namespace orvane {

// The point at T; (0, 0, 0) when T is outside 0 ... 1. Z is 0.
void BezierPoint(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                 double t, TDoublePoint& r);
void BezierPointAtStep(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                       const TDoublePoint& p3, int step, int steps, TDoublePoint& r);

// Some sample lies within 0.3 of Pt in X and in Y.
bool IsPointOnBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                     const TDoublePoint& pt);
bool IsPointOnBezierChain(const TDoublePointArr& points, const TDoublePoint& pt);

void GetBezierExtents(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      double& minX, double& minY, double& maxX, double& maxY);
// An empty chain leaves the outputs unchanged.
void GetChainExtents(const TDoublePointArr& points, double& minX, double& minY, double& maxX, double& maxY);
// The Bezier chain of an arc (as EllipseArcToBezier gives it) followed by its
// pie or chord closing lines as straight segments; empty for an empty arc.
TDoublePointArr ClosedArcChain(const T2DPointArray& arc, const TDoublePoint& center, TArcStyle style);
// The box of an elliptic arc with its pie or chord closing lines.
void GetArcExtents(const TDoublePoint& center, TArcStyle style, double& maxX, double rx, double ry, double startAngle,
                   double endAngle, double rotation, double& maxY, double& minX, double& minY);

// Scan modes.
enum : int { sbBoth = 0, sbX = 1, sbY = 2 };
// 0 nothing found, 1 exact hit (at TStart), 2 bracket found (TStart, TEnd).
// Mode 0 takes a sample within 1e-9 of Target in X and in Y as a hit.
int ScanBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
               double& tEnd, double& tStart, int mode, const TDoublePoint& target);
// Parameter of the first crossing with the segment AB, or -1.
double BezierLineParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                       const TDoublePoint& a, const TDoublePoint& b);
// Parameter at which the segment passes Pt, or -1.
double BezierPointParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, const TDoublePoint& pt);

// The parameters in 0 ... 1, ascending and each once, where the cubic whose
// Bezier coefficients are D0 ... D3 is zero (for the signed distances of a
// segment's control points from a line: where the segment meets the line).
// The cubic is cut at its turning points into runs where it only rises or
// only falls, and a run whose ends lie on both sides of zero is halved down
// to the precision of a double: crossings are told apart however close they
// lie, on a segment of any size. A run that ends exactly at zero gives that
// end; a turning point that comes near zero without reaching it gives
// nothing. Nothing when every coefficient is zero.
void BezierZeros(double d0, double d1, double d2, double d3, std::vector<double>& params);
// The parameters, as BezierZeros gives them, where the segment meets the
// whole line through A and B (nothing when A and B coincide). The segment
// is turned about A as IntersectBezierLine turns it, so both find the same
// parameters.
void BezierLineParams(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                      const TDoublePoint& p3, const TDoublePoint& a, const TDoublePoint& b,
                      std::vector<double>& params);
// The parameter of the segment's point nearest to Pt (of equals, the first).
double BezierNearestParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                          const TDoublePoint& p3, const TDoublePoint& pt);

// Splits at T, or (T outside 0 ... 1) where the segment crosses AB / passes
// Pt. The halves are (P0, Q1, R1, S) and (S, R2, Q3, P3).
bool SplitBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                 const TDoublePoint& a, const TDoublePoint& b, double t, TDoublePoint& q1, TDoublePoint& r1,
                 TDoublePoint& s, TDoublePoint& r2, TDoublePoint& q3);
bool SplitBezierAtPoint(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double t, const TDoublePoint& pt, TDoublePoint& q1, TDoublePoint& r1,
                        TDoublePoint& s, TDoublePoint& r2, TDoublePoint& q3);

// The parallel curve at Dist (left of the direction of travel) as 501 points.
void OffsetBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                  double dist, TDoublePointArr& points);

// The parallel curve at Dist (left of the direction of travel) as a Bezier
// chain of 3n + 1 points. It is cut at its cusps, where it turns back inside
// a bend tighter than Dist (the first MaxParallelCusps of them), and each
// part is halved until one cubic, whose ends and end directions are the
// parallel curve's, keeps within Tolerance of it, at most MaxParallelDepth
// times. A smooth bend gives one or two cubics, an S bend up to four, and
// each cusp one more. Empty for a segment that is a point, or not finite.
constexpr int MaxParallelCusps = 8;
constexpr int MaxParallelDepth = 5;
void OffsetBezierCurves(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double dist, double tolerance, TDoublePointArr& chain);

void BezierPointFromStart(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                          const TDoublePoint& p3, double dist, int steps, TDoublePoint& r);
void BezierPointFromEnd(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double dist, int steps, TDoublePoint& r);
// The samples i/Steps from Index on, measured by plane distance from sample
// Index (stored in Last): the first one at Dist or more becomes R and Index,
// and the result is that distance rounded to a whole number. With NoStop, or
// when no sample is far enough, Index becomes Steps, R the last sample and the
// result the last distance, unrounded. Starting at or past Steps measures
// nothing: the result is 0 and R the sample at Steps.
double BezierWalk(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                  double dist, int& index, TDoublePoint& last, TDoublePoint& r, bool noStop, int steps);

} // namespace orvane
