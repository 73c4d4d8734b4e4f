#pragma once
// World coordinates: millimetres on the page, X to the right, Y upwards,
// angles in radians counter-clockwise from the positive X axis.

#include "platform/Round.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace orvane {

struct TDoublePoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

// Where arrays of points live: a block heap of their own with places in
// steps of one point (geometry/BlockHeap.h), beside the figures that hold
// most of them, not the general heap. A drawing of a million figures then
// takes its points from a few large blocks, packed, with one place per array
// exactly its size. Longer arrays come from the general heap.
namespace point_heap {
void* Allocate(size_t bytes);
void Free(void* place, size_t bytes) noexcept;
// The places in use and their bytes.
size_t Objects();
size_t ObjectBytes();
// Gives every empty block back to the system.
void Trim();
} // namespace point_heap

// An allocator whose room comes from one heap of places (Take and Give,
// which are told each array's bytes): every instance is alike, so containers
// move and swap their arrays freely.
template <class T, void* (*Take)(size_t), void (*Give)(void*, size_t) noexcept>
struct THeapAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    template <class U>
    struct rebind {
        using other = THeapAllocator<U, Take, Give>;
    };

    THeapAllocator() noexcept = default;
    template <class U>
    THeapAllocator(const THeapAllocator<U, Take, Give>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Take(n * sizeof(T)));
    }
    void deallocate(T* place, size_t n) noexcept { Give(place, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const THeapAllocator&, const THeapAllocator<U, Take, Give>&) noexcept
    {
        return true;
    }
};

template <class T>
using TPointAllocator = THeapAllocator<T, point_heap::Allocate, point_heap::Free>;

using TDoublePointArr = std::vector<TDoublePoint, TPointAllocator<TDoublePoint>>;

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
