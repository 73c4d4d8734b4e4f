#pragma once
// Regions with handle semantics: a region is created, combined, queried and
// deleted through its 32-bit handle (an id of the handle registry). A stale or
// forged handle behaves as no region.

#include "platform/Handles.h"
#include "platform/Types.h"

#include <QRegion>

namespace orvane {

using HRGN = THandle;

enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Results of the region queries.
enum TRegionKind { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// The object behind a region handle.
class TRegion : public Registered<TRegion> {
public:
    TRegion() = default;
    explicit TRegion(QRegion r) : region(std::move(r)) {}
    QRegion region;
};

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreatePolygonRgn(const TPoint* points, int count, TPolyFillMode mode);
HRGN CreateRegion(QRegion region);
// Combines A and B into Dest (all three existing regions; Dest may be A or B).
int CombineRgn(HRGN dest, HRGN a, HRGN b, TRegionCombine mode);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
int GetRgnBox(HRGN region, TRect& box);
bool OffsetRgn(HRGN region, int32_t dx, int32_t dy);
bool EqualRgn(HRGN a, HRGN b);
// Frees the region; false for 0 or a handle that is not a live region.
bool DeleteRgn(HRGN region);
// The region object behind a handle, or nullptr.
TRegion* RegionFromHandle(HRGN region);

} // namespace orvane
