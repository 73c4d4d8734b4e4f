#include "geometry/WorldTypes.h"

#include "geometry/BlockHeap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace orvane {

namespace point_heap {

namespace {

// Never destroyed: points may be freed by a static destructor. Points go
// where figures go (all to the general heap with ORVANE_FIGURE_HEAP=general).
TBlockHeap& heap()
{
    static TBlockHeap* const blocks = new TBlockHeap(sizeof(TDoublePoint), 2048, !FiguresOnGeneralHeap());
    return *blocks;
}

// A few places each thread keeps back from the heap: a thread that makes and
// frees arrays of the same sizes over and over (a paint's scratch copies of
// each figure's points, on every band's thread at once) takes them again
// without waiting for the heap's lock. They count as free; a thread's
// places go back to the heap when it ends. Under AddressSanitizer a thread
// keeps none: a freed array's place waits in the heap's quarantine as every
// freed place there does, so that a read of an array freed is reported
// though arrays of its size were made since.
#ifdef ORVANE_BLOCK_HEAP_POISON
constexpr bool KeepPlaces = false;
#else
constexpr bool KeepPlaces = true;
#endif

struct TThreadPlaces {
    static constexpr int Count = 4;
    void* Place[Count] = {};
    size_t Bytes[Count] = {};
    bool Gone = false;
    ~TThreadPlaces()
    {
        for (int i = 0; i < Count; ++i)
            if (Place[i])
                heap().Free(std::exchange(Place[i], nullptr), Bytes[i]);
        Gone = true;
    }
    size_t Held(size_t& bytes) const
    {
        size_t n = 0;
        for (int i = 0; i < Count; ++i)
            if (Place[i]) {
                ++n;
                bytes += (Bytes[i] + sizeof(TDoublePoint) - 1) / sizeof(TDoublePoint) * sizeof(TDoublePoint);
            }
        return n;
    }
};

thread_local TThreadPlaces threadPlaces;

} // namespace

void* Allocate(size_t bytes)
{
    TThreadPlaces& own = threadPlaces;
    for (int i = 0; i < TThreadPlaces::Count; ++i)
        if (own.Place[i] && own.Bytes[i] == bytes) {
            TBlockHeap::Unpoison(own.Place[i], bytes);
            return std::exchange(own.Place[i], nullptr);
        }
    return heap().Allocate(bytes);
}

void Free(void* place, size_t bytes) noexcept
{
    TThreadPlaces& own = threadPlaces;
    if (KeepPlaces && place && !own.Gone && heap().ServesSize(bytes))
        for (int i = 0; i < TThreadPlaces::Count; ++i)
            if (!own.Place[i]) {
                TBlockHeap::Poison(place, bytes);
                own.Place[i] = place;
                own.Bytes[i] = bytes;
                return;
            }
    heap().Free(place, bytes);
}

size_t Objects()
{
    size_t bytes = 0;
    return heap().Usage().Objects - threadPlaces.Held(bytes);
}

size_t ObjectBytes()
{
    size_t bytes = 0;
    threadPlaces.Held(bytes);
    return heap().Usage().ObjectBytes - bytes;
}

void Trim()
{
    TThreadPlaces& own = threadPlaces;
    for (int i = 0; i < TThreadPlaces::Count; ++i)
        if (own.Place[i])
            heap().Free(std::exchange(own.Place[i], nullptr), own.Bytes[i]);
    heap().Trim();
}

} // namespace point_heap

bool SamePoint(const TDoublePoint& a, const TDoublePoint& b)
{
    return std::fabs(a.X - b.X) < PointTolerance && std::fabs(a.Y - b.Y) < PointTolerance;
}

bool SameCoord(double a, double b)
{
    return std::fabs(a - b) < CoordTolerance;
}

int SignOf(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool InRange(double v, double a, double b)
{
    return std::min(a, b) <= v && v <= std::max(a, b);
}

bool PointInDoubleRect(const TDoublePoint& p, const TDoubleRect& r)
{
    return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

TPoint RoundPoint(const TDoublePoint& p)
{
    return {Round(p.X), Round(p.Y)};
}

TPoint RoundXY(double x, double y)
{
    return {Round(x), Round(y)};
}

TRect RoundToRect(double left, double top, double right, double bottom)
{
    return {Round(left), Round(top), Round(right), Round(bottom)};
}

TDoublePoint TruncPoint4(const TDoublePoint& p)
{
    auto cut = [](double v) {
        double scaled = std::trunc(v * 10000.0);
        return std::isfinite(scaled) ? scaled / 10000.0 : v;
    };
    return {cut(p.X), cut(p.Y), 0};
}

double PointDistance(const TDoublePoint& a, const TDoublePoint& b, bool force2D)
{
    if (force2D || SameCoord(a.Z, b.Z)) {
        if (SamePoint(a, b))
            return 0;
        return std::hypot(a.X - b.X, a.Y - b.Y);
    }
    double d = PointDistance(DoublePoint(a.X, a.Y), DoublePoint(b.X, b.Y), true);
    double dz = b.Z - a.Z;
    return std::sqrt(d * d + dz * dz);
}

double LineAngle(const TDoublePoint& a, const TDoublePoint& b)
{
    using std::numbers::pi;
    double dx = std::fabs(b.X - a.X);
    double dy = std::fabs(b.Y - a.Y);
    if (dx == 0 && dy == 0)
        return 0;
    if (dx == 0)
        return b.Y > a.Y ? pi / 2 : 3 * pi / 2;
    if (dy == 0)
        return b.X > a.X ? 0 : pi;
    double t = std::atan(dy / dx);
    bool right = b.X > a.X;
    bool up = b.Y > a.Y;
    if (right && up)
        return t;
    if (!right && up)
        return pi - t;
    if (!right && !up)
        return pi + t;
    return 2 * pi - t;
}

TDoublePoint MidPoint(const TDoublePoint& a, const TDoublePoint& b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2};
}

void RotatePoint(const TDoublePoint& center, const TDoublePoint& p, TDoublePoint& r, double angle)
{
    const TDoublePoint c = center;
    const TDoublePoint q = p;
    double dx = q.X - c.X;
    double dy = q.Y - c.Y;
    double cs = std::cos(angle);
    double sn = std::sin(angle);
    r.X = c.X + dx * cs - dy * sn;
    r.Y = c.Y + dx * sn + dy * cs;
    r.Z = q.Z;
}

TDoublePoint RotatedPoint(const TDoublePoint& center, const TDoublePoint& p, double angle)
{
    TDoublePoint r;
    RotatePoint(center, p, r, angle);
    return r;
}

} // namespace orvane
