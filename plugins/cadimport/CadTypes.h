#pragma once
// Geometry of the CAD model: single-precision 3-D points, boxes and 4 x 3
// affine matrices for row vectors. Coordinates are stored as floats to keep
// entity records small; arithmetic runs in long double and is rounded only
// when stored.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace orvane::cad {

// A floating-point operation the model cannot carry out (a zero-length
// normal, a division by zero). The readers turn it into their read error.
class EFloatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SFloatZeroDivide = "Floating point division by zero";

inline constexpr long double Pi = 3.1415926535897932385L;

struct TPoint {
    float X = 0;
    float Y = 0;
    float Z = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Y grows upwards: Top is the larger Y. (Left, Top, Z1) and (Right, Bottom, Z2)
// are the two corners.
struct TBox {
    float Left = 0;
    float Top = 0;
    float Z1 = 0;
    float Right = 0;
    float Bottom = 0;
    float Z2 = 0;
    friend bool operator==(const TBox&, const TBox&) = default;
};

// Rows 0..2 (elements 0..8) are the linear part, row 3 (9..11) the
// translation; a point transforms as P x M.
using TMatrix = std::array<float, 12>;

inline TPoint MakePoint(float x, float y, float z) { return {x, y, z}; }
inline TPoint MakePoint2D(long double x, long double y) { return {float(x), float(y), 0.0f}; }
inline TPoint MakePoint3D(long double x, long double y, long double z)
{
    return {float(x), float(y), float(z)};
}

inline TBox MakeBox(float left, float top, float z1, float right, float bottom, float z2)
{
    return {left, top, z1, right, bottom, z2};
}
void SetBox2D(TBox& box, float left, float top, float right, float bottom);
// Bad in every direction: any point widens it to that point.
TBox EmptyBox();
TBox UnitBox();
// Inline: every entity's box is grown point by point while a drawing loads.
inline bool IsBadBox(const TBox& box)
{
    return box.Right < box.Left || box.Top < box.Bottom || box.Z2 < box.Z1;
}
inline void ExpandBox(TBox& box, const TPoint& p)
{
    box.Left = std::min(box.Left, p.X);
    box.Right = std::max(box.Right, p.X);
    box.Bottom = std::min(box.Bottom, p.Y);
    box.Top = std::max(box.Top, p.Y);
    box.Z1 = std::min(box.Z1, p.Z);
    box.Z2 = std::max(box.Z2, p.Z);
}
inline TPoint BoxMin(const TBox& b) { return {b.Left, b.Bottom, b.Z1}; }
inline TPoint BoxMax(const TBox& b) { return {b.Right, b.Top, b.Z2}; }
// Widens Box by Other's corners; a bad Other changes nothing.
inline void UnionBox(TBox& box, const TBox& other)
{
    if (IsBadBox(other))
        return;
    ExpandBox(box, BoxMin(other));
    ExpandBox(box, BoxMax(other));
}
void OffsetBox(TBox& box, float dx, float dy, float dz);
// The box of the eight corners rotated about the origin in the XY plane.
void RotateBox(TBox& box, long double angleDeg);
TPoint RotatePointZ(const TPoint& p, long double angleDeg);

inline long double DegToRad(long double x) { return x * Pi / 180; }
inline long double RadToDeg(long double x) { return x * 180 / Pi; }

// Text as a number in the C locale ('.' as the separator, blanks around it
// allowed), or Default when it is none or not finite.
long double StrToFloatDefault(std::string_view text, long double def);

TMatrix IdentityMatrix();
TPoint TransformPoint(const TPoint& p, const TMatrix& m);
// Transforming by the result equals transforming by A, then by B.
TMatrix MultiplyMatrix(const TMatrix& a, const TMatrix& b);
TMatrix ScaleTranslateMatrix(const TPoint& scale, const TPoint& translation);
void SetTranslation(TMatrix& m, const TPoint& p);
bool HasRotation(const TMatrix& m);

} // namespace orvane::cad
