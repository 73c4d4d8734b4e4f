/*
 * Finds out whether a figure drawn inside another shows at a point or anywhere, by climbing from
 * each figure to its container and on to the listed figure holding that. One walk over the drawing
 * fills a map from figure ids to containers, and each look-up checks its entry against the live
 * figures before using it. The search for a showing point runs the same climb for one trial point
 * after another.
 */
#include "document/InsideShowing.h"

#include "document/DrawingModel.h"
#include "platform/Region.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {

namespace {

// Somewhere looks at no more device pixels than this: beyond, its grid
// grows coarser.
constexpr double MaxSamples = 65536;

} // namespace

bool TInsideShowing::At(TFigure& figure, double x, double y)
{
    // A chain longer than the containers found is a loop of figures drawn
    // inside each other, which nothing paints.
    TFigure* current = &figure;
    for (size_t depth = 0; current->IsInside; ++depth) {
        TFigure* container = nullptr;
        TFigure* top = nullptr;
        // Two figures drawn inside each other give a map of 2 entries, so even at a point both
        // regions hold the climb ends at depth 3.
        if (!containerOf(*current, container, top) || depth > containers_.size())
            return false;
        if (!top->Visible || model_.IsOnHiddenLayer(top) || !container->HitTestRegion(x, y))
            return false;
        // The climb goes on from the listed figure, not from the container: when the container is
        // a group's member, it is the group that may be drawn inside something else.
        current = top;
    }
    return true;
}

bool TInsideShowing::Somewhere(TFigure& figure)
{
    if (!figure.IsInside)
        return true;
    TFigure* container = nullptr;
    TFigure* top = nullptr;
    if (!containerOf(figure, container, top) || !container->HitRegion())
        return false;
    TRect region;
    // GetRgnBox gives 0 on failure and NULLREGION (1) for an empty region, so one comparison turns
    // both away.
    if (GetRgnBox(container->RgnHandle, region) <= NULLREGION)
        return false;
    // A hit test may ask the drawing's owner, who may take the figure out.
    const THandle id = figure.UserHandle();
    // The registry is asked last, after the hit test that may have removed the figure: a hit on a
    // figure that is gone does not count.
    auto shows = [&](double x, double y) {
        return At(figure, x, y) && figure.HitTest(x, y) && HandleRegistry::Find<TFigure>(id) == &figure;
    };
    for (int i = 1; i <= figure.PointCount; ++i) {
        const TDoublePoint p = figure.GetPointAt(i);
        if (shows(p.X, p.Y))
            return true;
        // A miss may also mean that the figure is gone, and the loop's next step would read its
        // PointCount.
        if (HandleRegistry::Find<TFigure>(id) != &figure)
            return false;
    }

    // The figure's extent in device pixels, grown by the hit tests' reach
    // beyond an outline (two pixels, the pen, a pixel for rounding), cut to
    // the container's region.
    TQVDrawEngine& engine = model_.Engine();
    TDoubleRect extent;
    figure.GetExtentRect(extent);
    double left = 0, upper = 0, right = 0, lower = 0;
    // Bit 0 of the corner picks right over left, bit 1 bottom over top, and corner 0 starts the
    // minima and maxima. All four are converted because a mapping that turns the page can make any
    // of them the outermost.
    for (int corner = 0; corner < 4; ++corner) {
        double cx = corner & 1 ? extent.Right : extent.Left, cy = corner & 2 ? extent.Bottom : extent.Top,
               cz = 0;
        engine.ConvertPoint(cx, cy, cz);
        if (!std::isfinite(cx) || !std::isfinite(cy))
            return false;
        left = corner ? std::min(left, cx) : cx;
        right = corner ? std::max(right, cx) : cx;
        upper = corner ? std::min(upper, cy) : cy;
        lower = corner ? std::max(lower, cy) : cy;
    }
    const double reach = 3.0 + std::max(0, figure.PenWidth);
    left = std::max(left - reach, double(region.Left));
    upper = std::max(upper - reach, double(region.Top));
    right = std::min(right + reach, double(region.Right));
    lower = std::min(lower + reach, double(region.Bottom));
    if (!(left < right && upper < lower))
        return false;
    double step = 2;
    const double samples = (right - left) / step * ((lower - upper) / step);
    // An overlap of 2000 by 2000 pixels would take 1000 * 1000 samples at step 2; the step grows
    // by sqrt(1000000 / 65536) = 3.90625 to 7.8125, which gives 256 samples each way, 65536 in
    // all.
    if (samples > MaxSamples)
        step *= std::sqrt(samples / MaxSamples);
    for (double py = std::floor(upper); py < lower; py += step)
        for (double px = std::floor(left); px < right; px += step) {
            // The grid runs in device pixels, but At and the hit test take world coordinates, so
            // each sample is converted back.
            double x = px, y = py, z = 0;
            engine.DeConvertPoint(x, y, z);
            if (shows(x, y))
                return true;
            if (HandleRegistry::Find<TFigure>(id) != &figure)
                return false;
        }
    return false;
}

bool TInsideShowing::containerOf(const TFigure& inside, TFigure*& container, TFigure*& top)
{
    if (!found_) {
        findContainers();
        return resolve(inside, container, top);
    }
    if (resolve(inside, container, top))
        return true;
    // The drawing changed since the walk (a hit test's owner changed it):
    // once more, as it is now.
    if (foundAgain_)
        return false;
    // Not reset afterwards, so one object makes at most two walks however many figures fail to
    // resolve.
    foundAgain_ = true;
    findContainers();
    return resolve(inside, container, top);
}

bool TInsideShowing::resolve(const TFigure& inside, TFigure*& container, TFigure*& top) const
{
    const auto it = containers_.find(inside.UserHandle());
    if (it == containers_.end())
        return false;
    container = HandleRegistry::Find<TFigure>(it->second.Container);
    top = HandleRegistry::Find<TFigure>(it->second.Top);
    if (!container || !top || !model_.ListedAt(top, it->second.Place))
        return false;
    // The container may be alive and in its place yet have let the figure go, so its own list has
    // the last word.
    const auto& listed = container->InsideObjects();
    return std::find(listed.begin(), listed.end(), &inside) != listed.end();
}

void TInsideShowing::findContainers()
{
    found_ = true;
    containers_.clear();
    const TOwnedFigureList& figures = model_.Figures();
    std::vector<TFigure*> held;
    for (size_t place = 0; place < figures.size(); ++place) {
        TFigure* top = figures[place].get();
        if (!top)
            continue;
        held.assign(1, top);
        while (!held.empty()) {
            TFigure* figure = held.back();
            held.pop_back();
            // emplace keeps the first entry, so a figure listed by two containers belongs to the
            // one the walk meets first.
            for (TFigure* inside : figure->InsideObjects())
                if (inside)
                    containers_.emplace(inside->UserHandle(),
                                        TContainer{figure->UserHandle(), top->UserHandle(), place});
            // Owned figures go on an explicit stack while top stays the listed figure, so a
            // container at any depth is recorded with its outermost holder.
            figure->ForEachOwnedFigure([&](TFigure& owned) { held.push_back(&owned); });
        }
    }
}

} // namespace orvane
