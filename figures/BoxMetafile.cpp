/*
 * Turns a box's side lengths into metafile units, has the caller's callback record the content at
 * that size, and stretches the recording into the box's corners, which carry any turn or
 * mirroring.
 */
#include "figures/BoxMetafile.h"

#include "figures/Figure.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane {

namespace {

constexpr double UnitsPerMM = 4;

} // namespace

int BoxMetafileUnits(double length)
{
    const double units = length * UnitsPerMM;
    if (!std::isfinite(units))
        return 0;
    // Held to the 32-bit range before the extra unit is added.
    return int(std::clamp<int64_t>(Round64(std::clamp(units, -1.0, double(INT32_MAX - 1))) + 1, 0, INT32_MAX));
}

void DrawBoxThroughMetafile(TFigure& figure, TQVDrawEngine& engine, TMetafile& metafile,
                            const std::function<void(TCanvas& canvas, int width, int height)>& render)
{
    const TDoublePoint c[4] = {figure.GetPointAt(1), figure.GetPointAt(2), figure.GetPointAt(3),
                               figure.GetPointAt(4)};
    // Side lengths rather than coordinate differences, so a turned box keeps its size.
    const int width = BoxMetafileUnits(PointDistance(c[0], c[1], true));
    const int height = BoxMetafileUnits(PointDistance(c[0], c[3], true));
    metafile = TMetafile();
    metafile.SetWidth(width);
    metafile.SetHeight(height);
    {
        TMetafileCanvas canvas(metafile);
        render(canvas, width, height);
        // Ends the recording before the metafile is drawn below.
        canvas.Close();
    }
    figure.InvalidateRegion();
    engine.DrawMetafile({c[0], c[1], c[2], c[3]}, {0, psClear, clWhite}, metafile, true, figure.RgnHandle);
}

} // namespace orvane
