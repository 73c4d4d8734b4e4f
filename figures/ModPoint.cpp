/*
 * Builds the handles of selected figures and answers whether a position falls on one. Each test
 * uses its own stored position: the world point, the main view's pixels or the detail window's
 * pixels, the last two through one shared integer box test.
 */
#include "figures/ModPoint.h"

namespace orvane {

namespace {

// In 64 bits, so that positions near the ends of the integer range do not wrap.
bool inBox(int64_t x, int64_t y, int64_t cx, int64_t cy, int64_t tolerance)
{
    return cx - tolerance <= x && x <= cx + tolerance && cy - tolerance <= y && y <= cy + tolerance;
}

} // namespace

TModPoint::TModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x, double y,
                     int index, double z)
    : Point(DoublePoint3(x, y, z)), Figure(figure), Size(size), Index(index), Color(color), Kind(kind),
      Shape(shape)
{
}

bool TModPoint::HitTest(double x, double y, double tolerance) const
{
    if (Hidden)
        return false;
    return Point.X - tolerance <= x && x <= Point.X + tolerance && Point.Y - tolerance <= y &&
           y <= Point.Y + tolerance;
}

bool TModPoint::HitTestDevice(int x, int y, int tolerance) const
{
    // DeviceX and DeviceY start at 0, so a handle that was not yet drawn tests as if it lay at
    // pixel (0, 0).
    return !Hidden && inBox(x, y, DeviceX, DeviceY, tolerance);
}

bool TModPoint::HitTestDetail(int x, int y, int tolerance) const
{
    return inBox(x, y, DetailX, DetailY, tolerance);
}

} // namespace orvane
