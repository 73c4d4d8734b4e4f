/*
 * Implements the box, point and matrix arithmetic of the model, along with tolerant number
 * parsing. Boxes are rebuilt by starting from an inverted box and expanding it point by point.
 * Matrices hold three columns per row, with the fourth column taken as 0, 0, 0, 1, and both
 * transforming and multiplying rely on that layout. The functions keep no state: they return a new
 * value or change the argument passed by reference.
 */
#include "plugins/cadimport/CadTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace orvane::cad {

void SetBox2D(TBox& box, float left, float top, float right, float bottom)
{
    box.Left = left;
    box.Top = top;
    box.Right = right;
    box.Bottom = bottom;
}

TBox EmptyBox()
{
    // Each minimum starts far above and each maximum far below ordinary coordinates, so the first
    // point expanded sets both.
    return {1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
}

TBox UnitBox()
{
    return {0, 1, 0, 1, 0, 0};
}

void OffsetBox(TBox& box, float dx, float dy, float dz)
{
    box.Left += dx;
    box.Right += dx;
    box.Top += dy;
    box.Bottom += dy;
    box.Z1 += dz;
    box.Z2 += dz;
}

// Positive angles turn counterclockwise with Y up: (1, 0) at 90 degrees lands at about (0, 1). Z
// is kept.
TPoint RotatePointZ(const TPoint& p, long double angleDeg)
{
    const long double a = DegToRad(angleDeg);
    const long double c = std::cos(a);
    const long double s = std::sin(a);
    return MakePoint3D(c * p.X - s * p.Y, s * p.X + c * p.Y, p.Z);
}

void RotateBox(TBox& box, long double angleDeg)
{
    if (angleDeg == 0)
        return;
    // The corners must come from a copy, since the box is reset before they are read. A 2 by 1 box
    // at the origin turned by 90 degrees spans about -1..0 in X and 0..2 in Y.
    const TBox old = box;
    box = EmptyBox();
    for (float x : {old.Left, old.Right})
        for (float y : {old.Bottom, old.Top})
            for (float z : {old.Z1, old.Z2})
                ExpandBox(box, RotatePointZ({x, y, z}, angleDeg));
}

long double StrToFloatDefault(std::string_view text, long double def)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so one is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return def;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "12abc" yields the default. from_chars also reads "inf"
    // and "nan", which the finite check turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return def;
    return v;
}

TMatrix IdentityMatrix()
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

TPoint TransformPoint(const TPoint& p, const TMatrix& m)
{
    const long double x = p.X, y = p.Y, z = p.Z;
    return MakePoint3D(x * m[0] + y * m[3] + z * m[6] + m[9],
                       x * m[1] + y * m[4] + z * m[7] + m[10],
                       x * m[2] + y * m[5] + z * m[8] + m[11]);
}

TMatrix MultiplyMatrix(const TMatrix& a, const TMatrix& b)
{
    TMatrix r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            long double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += (long double)a[row * 3 + k] * b[k * 3 + col];
            // Only the translation row has a 1 in the implied fourth column, so only it picks up
            // b's translation. Moving by 1, then scaling by 2 and moving by 5, gives 1 * 2 + 5 =
            // 7.
            if (row == 3)
                sum += b[9 + col];
            r[row * 3 + col] = float(sum);
        }
    return r;
}

TMatrix ScaleTranslateMatrix(const TPoint& scale, const TPoint& translation)
{
    TMatrix m{};
    m[0] = scale.X;
    m[4] = scale.Y;
    m[8] = scale.Z;
    SetTranslation(m, translation);
    return m;
}

// Replaces the translation rather than adding to it; the linear part stays.
void SetTranslation(TMatrix& m, const TPoint& p)
{
    m[9] = p.X;
    m[10] = p.Y;
    m[11] = p.Z;
}

bool HasRotation(const TMatrix& m)
{
    // Tests the off-diagonal elements exactly, so shear counts too, while pure scaling does not.
    return m[1] != 0 || m[2] != 0 || m[3] != 0 || m[5] != 0 || m[6] != 0 || m[7] != 0;
}

} // namespace orvane::cad
