#pragma once
// World coordinates: millimetres on the page, X to the right, Y upwards,
// angles in radians counter-clockwise from the positive X axis.

#include "platform/Round.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct TDoublePoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};
using TDoublePointArr = std::vector<TDoublePoint>;

struct T2DPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const T2DPoint&, const T2DPoint&) = default;
};
using T2DPointArray = std::vector<T2DPoint>;

// Left <= Right and Top <= Bottom when normalised: Top holds the smaller Y,
// which with Y upwards is the lower edge.
struct TDoubleRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const TDoubleRect&, const TDoubleRect&) = default;
};

// How an arc is closed: the curve alone, by the two radii, or by the chord.
enum TArcStyle : uint8_t { asOpen = 0, asPie = 1, asChord = 2 };

// Two points are the same within this distance in X and in Y; two coordinates
// within CoordTolerance.
constexpr double PointTolerance = 0.02;
constexpr double CoordTolerance = 0.001;

inline TDoublePoint DoublePoint(double x, double y) { return {x, y, 0}; }
inline TDoublePoint DoublePoint3(double x, double y, double z) { return {x, y, z}; }
inline TDoublePoint PointToDoublePoint(TPoint p) { return {double(p.X), double(p.Y), 0}; }
inline TDoubleRect DoubleRect(double l, double t, double r, double b) { return {l, t, r, b}; }

bool SamePoint(const TDoublePoint& a, const TDoublePoint& b);
bool SameCoord(double a, double b);
int SignOf(double v);
bool InRange(double v, double a, double b);
bool PointInDoubleRect(const TDoublePoint& p, const TDoubleRect& r);

TPoint RoundPoint(const TDoublePoint& p);
TPoint RoundXY(double x, double y);
TRect RoundToRect(double left, double top, double right, double bottom);
TDoublePoint TruncPoint4(const TDoublePoint& p);

double PointDistance(const TDoublePoint& a, const TDoublePoint& b, bool force2D = false);
inline double Distance(const TDoublePoint& a, const TDoublePoint& b, bool force2D = false)
{
    return PointDistance(a, b, force2D);
}
double LineAngle(const TDoublePoint& a, const TDoublePoint& b);
TDoublePoint MidPoint(const TDoublePoint& a, const TDoublePoint& b);
// R may be the same object as P.
void RotatePoint(const TDoublePoint& center, const TDoublePoint& p, TDoublePoint& r, double angle);
TDoublePoint RotatedPoint(const TDoublePoint& center, const TDoublePoint& p, double angle);

} // namespace orvane
