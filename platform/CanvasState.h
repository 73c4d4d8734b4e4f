#pragma once
// Device-context bookkeeping that the canvases keep alike: the world
// transform as Qt's, the clip region's kind, combining and reading it back,
// and the stack of saved states.

#include "platform/Canvas.h"
#include "platform/CanvasPath.h"

#include <QRegion>
#include <QTransform>

#include <optional>
#include <utility>
#include <vector>

namespace orvane {

QTransform XformToQt(const XFORM& x);
XFORM XformFromQt(const QTransform& t);
// Applies ModifyWorldTransform's MODE to CURRENT; false (CURRENT unchanged) for
// an unknown mode.
bool ModifyXform(XFORM& current, const XFORM& xf, TModifyWorldTransformMode mode);

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const QRegion& r);
// Combines CURRENT with WITH by MODE (AND, OR, XOR, DIFF) into OUT; false for
// any other mode.
bool CombineClip(const QRegion& current, const QRegion& with, TRegionCombine mode, QRegion& out);
// GetClipRgn: -1 for a bad handle, 0 when there is no clip, else 1 with the
// clip copied into DEST.
int CopyClipTo(const std::optional<QRegion>& clip, HRGN dest);
// The bounds of the device region CLIP in logical units under TOdevice (left
// as device units when it cannot be inverted); false, BOX cleared, when CLIP
// is empty.
bool LogicalClipBox(const QRegion& clip, const QTransform& toDevice, TRect& box);
// PathToRegion: the pixels FillPath would paint for PATH (closed, flattened
// and rounded) under TODEVICE, as a new region handle.
HRGN RegionOfClosedPath(TGdiPath path, const QTransform& toDevice, TPolyFillMode fillMode);

// RestoreDC's choice from a stack of saved states: WHICH > 0 is the depth
// SaveDC returned, WHICH < 0 counts back from the top. The state is taken out
// and the stack cut below it; nothing (the stack untouched) for 0 or a depth
// the stack does not have.
template <typename T>
std::optional<T> TakeSavedState(std::vector<T>& saved, int which)
{
    const long long size = static_cast<long long>(saved.size());
    long long index;
    if (which < 0)
        index = size + which;
    else if (which > 0)
        index = static_cast<long long>(which) - 1;
    else
        return std::nullopt;
    if (index < 0 || index >= size)
        return std::nullopt;
    std::optional<T> s(std::move(saved[static_cast<size_t>(index)]));
    saved.resize(static_cast<size_t>(index));
    return s;
}

} // namespace orvane
