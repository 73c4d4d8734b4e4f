#pragma once
// Affine transforms in double precision and the page mapping of the map
// modes (window and viewport), shared by the metafile player and the
// metafile canvas.

#include "platform/Canvas.h"
#include "platform/EmfFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

// x' = x·M11 + y·M21 + Dx; y' = x·M12 + y·M22 + Dy (the XFORM convention).
struct TAffine {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

    static TAffine From(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
    XFORM ToXform() const
    {
        return {static_cast<float>(M11), static_cast<float>(M12), static_cast<float>(M21),
                static_cast<float>(M22), static_cast<float>(Dx), static_cast<float>(Dy)};
    }
    double X(double x, double y) const { return x * M11 + y * M21 + Dx; }
    double Y(double x, double y) const { return x * M12 + y * M22 + Dy; }
    double Determinant() const { return M11 * M22 - M12 * M21; }
};

// A first, then B.
inline TAffine Then(const TAffine& a, const TAffine& b)
{
    return {a.M11 * b.M11 + a.M12 * b.M21, a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21, a.M21 * b.M12 + a.M22 * b.M22,
            a.Dx * b.M11 + a.Dy * b.M21 + b.Dx, a.Dx * b.M12 + a.Dy * b.M22 + b.Dy};
}

// Window and viewport of a map mode: page space (after the world transform)
// to device pixels of a device with the given resolution.
struct TPageMapping {
    uint32_t Mode = MM_TEXT;
    TPoint WindowOrg, ViewportOrg;
    TSize WindowExt{1, 1}, ViewportExt{1, 1};

    TAffine ToDevice(double pixelsPerMMX, double pixelsPerMMY) const
    {
        double sx = 1, sy = 1;
        switch (Mode) {
        case MM_LOMETRIC: sx = pixelsPerMMX / 10, sy = -pixelsPerMMY / 10; break;
        case MM_HIMETRIC: sx = pixelsPerMMX / 100, sy = -pixelsPerMMY / 100; break;
        case MM_LOENGLISH: sx = pixelsPerMMX * 0.254, sy = -pixelsPerMMY * 0.254; break;
        case MM_HIENGLISH: sx = pixelsPerMMX * 0.0254, sy = -pixelsPerMMY * 0.0254; break;
        case MM_TWIPS: sx = pixelsPerMMX * 25.4 / 1440, sy = -pixelsPerMMY * 25.4 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            sx = static_cast<double>(ViewportExt.cx) / (WindowExt.cx == 0 ? 1 : WindowExt.cx);
            sy = static_cast<double>(ViewportExt.cy) / (WindowExt.cy == 0 ? 1 : WindowExt.cy);
            if (Mode == MM_ISOTROPIC) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -m : m;
                sy = sy < 0 ? -m : m;
            }
            break;
        default: break;
        }
        return {sx, 0, 0, sy, ViewportOrg.X - WindowOrg.X * sx, ViewportOrg.Y - WindowOrg.Y * sy};
    }
};

// A + B held to the 32-bit range (coordinates from files may be anything).
inline int32_t AddSat(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Pen modes and the binary raster operations of SETROP2.
inline TPenMode PenModeFromRop2(uint32_t rop2)
{
    static const TPenMode modes[16] = {pmBlack, pmNotMerge, pmMaskNotPen, pmNotCopy, pmMaskPenNot, pmNot,
                                       pmXor, pmNotMask, pmMask, pmNotXor, pmNop, pmMergeNotPen,
                                       pmCopy, pmMergePenNot, pmMerge, pmWhite};
    return rop2 >= 1 && rop2 <= 16 ? modes[rop2 - 1] : pmCopy;
}

inline uint32_t Rop2FromPenMode(TPenMode mode)
{
    static const uint32_t rops[16] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                                      R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                                      R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN,
                                      R2_XORPEN, R2_NOTXORPEN};
    return mode < 16 ? rops[mode] : R2_COPYPEN;
}

} // namespace orvane
