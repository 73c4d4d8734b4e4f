/*
 * Adds up the figures and points a command makes and compares both totals with the drawing model's
 * limits. Take counts one figure with all it owns, multiplies by the number of copies and adds the
 * result to the totals. The arithmetic stops at the largest value instead of wrapping round to a
 * small one that would pass.
 */
#include "document/MadeBudget.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// The figure and the figures it owns, and their points.
void Count(TFigure& figure, uint64_t& figures, uint64_t& nodes)
{
    ++figures;
    nodes += uint64_t(std::max(figure.PointCount, 0));
    figure.ForEachOwnedFigure([&](TFigure& owned) { Count(owned, figures, nodes); });
}

// A * B, at most the largest count (a count that large is past any budget).
uint64_t Times(uint64_t a, uint64_t b)
{
    // Dividing first avoids the overflow: for 3 times 2^63, the maximum divided by 3 is below
    // 2^63, so the maximum is returned.
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
        return std::numeric_limits<uint64_t>::max();
    return a * b;
}

uint64_t Plus(uint64_t a, uint64_t b)
{
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

} // namespace

bool TMadeBudget::Take(TFigure& figure, uint64_t count)
{
    uint64_t figures = 0, nodes = 0;
    Count(figure, figures, nodes);
    // The totals grow even when the budget is passed and are not taken back, so later calls keep
    // answering false.
    figures_ = Plus(figures_, Times(figures, count));
    nodes_ = Plus(nodes_, Times(nodes, count));
    return Holds();
}

bool TMadeBudget::Holds() const
{
    return figures_ <= TDrawingModel::MaxMadeFigures && nodes_ <= TDrawingModel::MaxMadeNodes;
}

void TMadeBudget::Refuse() const
{
    Dialogs().MessageBox(command_ + " would make more than " + std::to_string(TDrawingModel::MaxMadeFigures) +
                             " figures or more than " + std::to_string(TDrawingModel::MaxMadeNodes) +
                             " points, more than a drawing needs. Nothing was changed.",
                         "Error", MB_OK | MB_ICONERROR);
}

} // namespace orvane
