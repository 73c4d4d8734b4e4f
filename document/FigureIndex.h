#pragma once
// Where the figures of a drawing lie: a uniform grid over the figures'
// extents, so that a click, a band or a repaint of part of the page looks at
// the few figures near it instead of every figure of the drawing.
//
// A plain grid rather than a tree: the figures of a drawing are small next
// to the page and spread over it, a grid is built in one pass, moving a
// figure touches only the cells it leaves and enters, and it needs no
// library.
//
// The index answers with candidates: every figure whose hit test or extent
// can meet the asked rectangle is among them, and a few more. Each entry is
// the figure's extent grown by what its hit test may reach beyond it (a
// circle's ring, a curve's tolerance); the pen width and the hit test's
// pixel tolerance are added to the asked rectangle by the caller. Figures
// whose hit test may reach beyond their extent in ways the index cannot
// bound (groups, dimensions, pictures, figures drawn by their owner) and
// figures with extents too large or not finite are kept aside and given
// with every answer.
//
// The index never dereferences a figure it answers with after the figure
// was indexed: callers filter the answer against the live figure list, so a
// figure that left the drawing meanwhile does no harm.

#include "figures/Figure.h"
#include "geometry/WorldTypes.h"

#include <cstdint>
#include <vector>

namespace orvane {

class TFigureIndex {
public:
    // Indexes every figure of the list, dropping what was indexed before.
    void Build(const TOwnedFigureList& figures);
    // Adds one figure (not indexed yet) by its current extent.
    void Add(TFigure* figure);
    // The figure's extent changed from Old (what it was when indexed) to
    // its current one: its entry moves with it.
    void Moved(TFigure* figure, const TDoubleRect& oldExtent);
    // Candidates for Rect (normalised world rectangle), each once, in no
    // particular order.
    void Query(const TDoubleRect& rect, std::vector<TFigure*>& out) const;
    // The widest pen of the indexed figures, in device pixels.
    int MaxPenWidth() const { return maxPenWidth_; }

    // Whether the index can answer for a figure of this class: its hit test
    // stays within its extent grown as the index grows it.
    static bool Bounded(const TFigure& figure);
    // The rectangle a figure with this extent is indexed by.
    static TDoubleRect Grown(const TDoubleRect& extent);

private:
    struct TCells {
        int X0, Y0, X1, Y1;
    };
    // False: the figure goes aside.
    bool cellsOf(const TFigure& figure, const TDoubleRect& extent, TCells& cells) const;
    void insert(TFigure* figure, const TDoubleRect& extent);
    void remove(TFigure* figure, const TDoubleRect& extent);
    int cellX(double x) const;
    int cellY(double y) const;

    double originX_ = 0, originY_ = 0;
    double cellW_ = 1, cellH_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<TFigure*>> cells_;
    std::vector<TFigure*> aside_;
    int maxPenWidth_ = 0;
};

} // namespace orvane
