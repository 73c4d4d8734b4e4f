#pragma once
// The geometry of a bitmap transfer (StretchBlt, TransparentBlt): the
// destination and source rectangles made upright, which way the picture is
// mirrored, where a part of the source lands, and which part of the source
// can land on a device at all (so that a picture stretched far past the
// device is read and keyed only where it shows).

#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>

class QTransform;

namespace orvane {

struct TBlitGeometry {
    QRect dest;
    QRect source;
    bool mirrorX = false;
    bool mirrorY = false;
};

// Normalises a transfer of the source SX, SY, SW, SH to X, Y, W, H (negative
// extents mirror); false when there is nothing to transfer.
bool BlitGeometry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                  TBlitGeometry& g);

// The part of the destination that Inside, a part of the source, maps to.
QRectF TargetOf(const TBlitGeometry& g, const QRect& inside);

// The part of the source whose pixels can land on Seen (device pixels)
// under the world transform M, with two pixels to spare on every side; it
// depends on the source's place only by moving with it. Empty when none
// can; the whole source when M cannot be turned back.
QRect SeenSource(const TBlitGeometry& g, const QRectF& seen, const QTransform& m);

// The pixels of a picture of size Picture that a record's source rectangle
// X, Y, W, H covers (a negative extent reaches back from X or Y, as in a
// transfer), reckoned in 64 bits so that no corner a file gives overflows;
// empty when it covers none.
QRect SourceWithin(int32_t x, int32_t y, int32_t w, int32_t h, const QSize& picture);

} // namespace orvane
