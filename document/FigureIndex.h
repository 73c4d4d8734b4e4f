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
// Each entry keeps the figure's place in the figure list as it was indexed
// (its order): an answer comes in z-order, bottom first, so a click asks the
// few candidates from the top down without walking the figure list. The
// index never dereferences a figure it answers with after the figure was
// indexed: callers check each answer against the live figure list (the
// figure at that place), so a figure that left the drawing meanwhile does
// no harm.

#include "figures/Figure.h"
#include "geometry/WorldTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class TFigureIndex {
public:
    // Indexes every figure of the list, dropping what was indexed before;
    // each figure's order is its place in the list.
    void Build(const TOwnedFigureList& figures);
    // Whether the index holds these figures as they lie now: each at its
    // place in the list, in the cells its extent gives, its pen within the
    // widest indexed (it then answers as one built now would).
    bool Holds(const TOwnedFigureList& figures) const;
    // Adds one figure (not indexed yet) by its current extent, above every
    // figure indexed so far.
    void Add(TFigure* figure);
    // The figure's extent changed from Old (what it was when indexed) to
    // its current one: its entry moves with it, keeping its order.
    void Moved(TFigure* figure, const TDoubleRect& oldExtent);
    // Every indexed figure moved by (DX, DY): the grid moves with them, so
    // that each still lies in the cells it was put in but where rounding
    // takes it across a cell's edge (Refit finds those).
    void Shift(double dx, double dy);
    // Brings the entries to the figures as they lie now, one by one, when the
    // index holds these figures at their places and few entries changed
    // cells (it then answers as Holds says). False otherwise: the index is
    // then to be built again.
    bool Refit(const TOwnedFigureList& figures);
    // Candidates for Rect (normalised world rectangle) by order, each once,
    // the lowest order first.
    void Query(const TDoubleRect& rect, std::vector<uint32_t>& out) const;
    // The cells a query of Rect looks at, in one number: queries with the
    // same key get the same answer while Version stays the same.
    uint64_t QueryKey(const TDoubleRect& rect) const;
    // Changes with every change of the index.
    uint64_t Version() const { return version_; }
    // The figure indexed with Order (null for an order never given).
    TFigure* FigureOf(uint32_t order) const { return order < byOrder_.size() ? byOrder_[order] : nullptr; }
    // How many figures were given an order.
    size_t Orders() const { return byOrder_.size(); }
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
    void insert(uint32_t order, const TDoubleRect& extent);
    // Drops the figure's entries; its order, or -1 when it was not found.
    int64_t remove(TFigure* figure, const TDoubleRect& extent);
    // Drops the entries of Order from where it was put.
    void removeOrder(uint32_t order);
    // Puts Order in cell Cell, and drops the first entry of cell Cell that
    // Match accepts (its order, or -1 for none).
    void putInCell(size_t cell, uint32_t order);
    template <class TMatch>
    int64_t dropFromCell(size_t cell, TMatch match);
    int cellX(double x) const;
    int cellY(double y) const;

    double originX_ = 0, originY_ = 0;
    double cellW_ = 1, cellH_ = 1;
    int columns_ = 0, rows_ = 0;
    // Entries are orders, four bytes each, the figure once in byOrder_. A
    // build lays every cell's entries out in one array, cell after cell
    // (cell C's from start_[C] up to end_[C]; a removal moves the cell's
    // last one into its place and leaves room up to start_[C + 1] for the
    // next entry put there). Entries put in a full cell go to the cell's
    // own list in more_ (made on the first such entry after a build).
    // (Not a vector: a build writes every place, so none is cleared first.)
    std::unique_ptr<uint32_t[]> flat_;
    size_t flatCapacity_ = 0;
    std::vector<uint32_t> start_, end_;
    std::vector<std::vector<uint32_t>> more_;
    std::vector<uint32_t> aside_;
    std::vector<TFigure*> byOrder_;
    // The cells each order was put in (packed), or Aside.
    std::vector<uint64_t> placed_;
    int maxPenWidth_ = 0;
    uint64_t version_ = 0;
};

} // namespace orvane
