#pragma once
// Regions with handle semantics: a region is created, combined, queried and
// deleted through its 32-bit handle (an id of the handle registry). A stale or
// forged handle behaves as no region.

#include "platform/Handles.h"
#include "platform/Types.h"

#include <vector>

namespace orvane {

using HRGN = THandle;

enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Results of the region queries.
enum TRegionKind { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// Regions are lists of rectangles, one band per scan line: building one for a
// slanted polygon costs the square of its height, and the platform fails
// beyond 16-bit coordinates. So every polygon and ellipse region is cut to a
// window: the caller's, and never more than this square around the origin.
constexpr double RegionLimit = 16384;

// A device point and rectangle in pixels not yet rounded. A rectangle with
// Right <= Left or Bottom <= Top is empty; as a window, an empty one is none.
struct TDevicePointF {
    double X = 0;
    double Y = 0;
};
struct TDeviceRectF {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// The window round a device of Width x Height pixels, grown by Margin; none
// when the device has no size.
TDeviceRectF DeviceRegionWindow(int32_t width, int32_t height, double margin = 2);
// The region of a polygon in device pixels, cut to Window and to the square.
// An upright rectangle is taken directly, without scan conversion, and with
// no window may reach beyond the square. A polygon with non-finite points, or
// whose points lie on one line, covers nothing.
HRGN CreateWindowedPolygonRgn(const TDevicePointF* points, int count, TPolyFillMode mode,
                              const TDeviceRectF& window);
// The region of the ellipse in Box, cut to Window and to the square.
HRGN CreateWindowedEllipticRgn(const TDeviceRectF& box, const TDeviceRectF& window);

// What a windowed polygon (under ALTERNATE) or ellipse region is made from,
// so that the same region can be made without a handle (QtRegion.h,
// ShapeRegion): a thread other than the GUI thread may make such regions of
// its own, where it may not touch the handle registry.
struct TRegionShape {
    bool Ellipse = false;
    std::vector<TDevicePointF> Points;
    TDeviceRectF Box;
    TDeviceRectF Window;
};
// The region handle of Shape (CreateWindowedPolygonRgn or
// CreateWindowedEllipticRgn).
HRGN CreateShapeRgn(const TRegionShape& shape);

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreatePolygonRgn(const TPoint* points, int count, TPolyFillMode mode);
// Combines A and B into Dest (all three existing regions; Dest may be A or B).
int CombineRgn(HRGN dest, HRGN a, HRGN b, TRegionCombine mode);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
int GetRgnBox(HRGN region, TRect& box);
bool OffsetRgn(HRGN region, int32_t dx, int32_t dy);
bool EqualRgn(HRGN a, HRGN b);
// Frees the region; false for 0 or a handle that is not a live region.
bool DeleteRgn(HRGN region);

// Owns one region handle and deletes it when it goes or is replaced. It reads
// as the handle it holds, and its handle can be filled in where a call takes
// an HRGN& to make a region into (it then owns what was made). 1, the "no
// region" request of the hit-region protocol, is held but never deleted.
class TRgnOwner {
public:
    TRgnOwner() noexcept = default;
    explicit TRgnOwner(HRGN region) noexcept : handle_(region) {}
    TRgnOwner(const TRgnOwner&) = delete;
    TRgnOwner& operator=(const TRgnOwner&) = delete;
    TRgnOwner(TRgnOwner&& other) noexcept : handle_(other.Release()) {}
    TRgnOwner& operator=(TRgnOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    // Takes Region, deleting the one held before.
    TRgnOwner& operator=(HRGN region) noexcept
    {
        Reset(region);
        return *this;
    }
    ~TRgnOwner() { Reset(); }

    HRGN Get() const noexcept { return handle_; }
    operator HRGN() const noexcept { return handle_; }
    operator HRGN&() noexcept { return handle_; }
    // Deletes the region held (unless it is Region) and holds Region.
    void Reset(HRGN region = 0) noexcept
    {
        if (handle_ != region && handle_ > 1)
            DeleteRgn(handle_);
        handle_ = region;
    }
    // Gives the handle up without deleting it.
    HRGN Release() noexcept
    {
        const HRGN h = handle_;
        handle_ = 0;
        return h;
    }

private:
    HRGN handle_ = 0;
};

} // namespace orvane
