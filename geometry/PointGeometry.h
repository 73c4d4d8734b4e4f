#pragma once
// Plane geometry on world points: lines in slope form, perpendiculars and
// bisectors, points moved along or across segments, reflection, angle marks,
// areas, the isometric projection of the detail view, a small matrix product
// and the device-context transforms. Every routine is a free function without
// state; out parameters may alias the inputs.
//
// A line in slope form is (Slope, Intercept): Y = Slope·X + Intercept. The
// pair (0, 0) is the classic marker of a vertical line, which cannot be told
// from the horizontal line Y = 0; the overloads with a Vertical flag carry
// verticality separately and every routine here uses them.

#include "geometry/WorldTypes.h"
#include "platform/Canvas.h"

#include <array>
#include <cstdint>

namespace orvane {

// ---- lines, perpendiculars, projections -------------------------------------

// False when the two points (cut to four decimals) are the same point; then
// Slope = Intercept = 0. A vertical line gives (0, 0) with Vertical true.
bool LineCoefficients(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept,
                      bool& vertical);
bool LineCoefficients(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept);

// The perpendicular bisector of AB in slope form; false (outputs untouched)
// only when A and B are exactly equal.
bool PerpendicularBisector(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept,
                           bool& vertical);
bool PerpendicularBisector(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept);

// Moves (X, Y) onto the line AB (not when it already lies near the segment).
void PerpendicularFoot(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y);
double DistanceToSegment(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p);
// How far the foot of P on the line AB lies beyond the nearer end of the
// segment AB (in the plane; 0 when it lies between A and B, and when A and
// B coincide).
double SegmentOvershoot(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p);
// The plane distance from P to the nearest point of the segment AB, its
// ends included (DistanceToSegment measures to the line while the foot
// lies within 2 mm beyond an end).
double DistanceToSegmentEnds(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p);
// The unit direction (X, Y) from A to B; false when they lie no more than
// Tiny apart (or not at a finite distance).
bool UnitDirection(const TDoublePoint& a, const TDoublePoint& b, double tiny, double& x, double& y);
// Moves (X, Y) onto the perpendicular bisector of AB, in whole units.
void ProjectToLineRounded(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y);
// Moves (X, Y) parallel to AB onto the perpendicular bisector of AB.
void ProjectToBisector(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y);
// R = P reflected across the line through A and B; R.Z = 0.
void MirrorPoint(const TDoublePoint& p, const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r);
// Centre of the circular arc from A to B that sweeps Sweep radians.
void ArcCenterFromChord(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& c, double sweep);

// ---- angles ------------------------------------------------------------------

// LineAngle(B, V) - LineAngle(A, V), not normalised.
double AngleBetween(const TDoublePoint& a, const TDoublePoint& v, const TDoublePoint& b);
// End points of an angle mark at the vertex V between the arms VA and VB.
void AngleMarkPoints(const TDoublePoint& a, const TDoublePoint& v, const TDoublePoint& b, TDoublePoint& r1,
                     TDoublePoint& r2, bool doubleMark);
// Q turned about P by -Tenths/10 degrees in device pixels (Y down), rounded.
void RotateDevicePoint(int tenths, const TPoint& p, const TPoint& q, TPoint& r);

// ---- moving points -------------------------------------------------------------

// The point at distance Dist from A towards B (in the plane or along the 3-D
// segment). Coincident points give A.
void PointAtDistance(const TDoublePoint& a, const TDoublePoint& b, bool force2D, double dist, TDoublePoint& r);
void PointAtRatio(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r, double ratio);
void StepTowards(const TDoublePoint& a, const TDoublePoint& b, bool& reached, double step, TDoublePoint& r);
// The next point Step further along AB from Ref; returns Step.
double StepAlongSegment(const TDoublePoint& a, const TDoublePoint& b, double& acc, double step,
                        const TDoublePoint& ref, TDoublePoint& r);
void ApproachPoint(const TDoublePoint& a, const TDoublePoint& b, int n, TDoublePoint& r);
void QuarterPoint(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r);
void NearerPoint(const TDoublePoint& ref, const TDoublePoint& p1, const TDoublePoint& p2, TDoublePoint& r);
void OffsetPoint(const TDoublePoint& p, TDoublePoint& r, double dx, double dy);
void OffsetPointX(const TDoublePoint& p, TDoublePoint& r, double dx);
void OffsetPointY(const TDoublePoint& p, TDoublePoint& r, double dy);
void OffsetPointToward(const TDoublePoint& p, const TDoublePoint& t, TDoublePoint& r, double dx, double dy);
void ScalePoint(const TDoublePoint& base, const TDoublePoint& p, TDoublePoint& r, double sx, double sy);

// ---- segments -------------------------------------------------------------------

// A2, B2 = A, B moved by Dist perpendicular to AB, to the left of A->B for a
// positive Dist.
void OffsetSegment(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& a2, TDoublePoint& b2, double dist);
void ExtendSegment(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r, double dist);
void ShortenSegment(TDoublePoint& a, TDoublePoint& b, double dist);
void LengthenSegment(TDoublePoint& a, TDoublePoint& b, double dist);

// ---- areas and lengths -------------------------------------------------------------

double PolygonArea(const TDoublePointArr& points);
double CircleLength(double r);
double CircleArea(double r);

// ---- projection, matrices, device transforms ------------------------------------------

void IsometricProject(const TDoublePoint& p, uint8_t mode, TDoublePoint& r, double workHeight, double angle);
// Inverts mode 0 for a point whose Z is known; Mode is not looked at.
void IsometricUnproject(const TDoublePoint& p, uint8_t mode, TDoublePoint& r, double workHeight, double angle);

// 4 x 4 storage blocks, row by row; the first N rows and columns are used.
using TMatrix4 = std::array<double, 16>;
// R[i][j] += sum over k of B[i][k]·A[k][j]; R is not cleared first.
void MatrixMultiply(int n, const TMatrix4& a, const TMatrix4& b, TMatrix4& r);

// The world transforms as values.
XFORM MirrorTransform(uint8_t mode, double offset);
XFORM RotateTransform(double angle);
// Mode 1 mirrors horizontally about X = Offset/2, any other mode vertically.
void SetMirrorTransform(TCanvas& dc, uint8_t mode, double offset);
void SetRotateTransform(TCanvas& dc, double angle);
void ResetTransform(TCanvas& dc);

} // namespace orvane
