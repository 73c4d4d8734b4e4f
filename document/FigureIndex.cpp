#include "document/FigureIndex.h"

#include "document/Stripes.h"
#include "figures/ClassMemo.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace orvane {

namespace {

// A figure spanning more cells than this goes aside: it would crowd the
// cells and cost a long removal when it moves.
constexpr int MaxCellsPerFigure = 64;
// Pens wider than this (device pixels) go aside too: their width would
// widen every query.
constexpr int MaxIndexedPen = 32;
// A refit of at least this many figures finds where they lie on several
// threads.
constexpr size_t kRefitOnThreads = 16384;

TDoubleRect extentOf(const TFigure& figure)
{
    TDoubleRect r;
    figure.GetExtentRect(r);
    return DoubleRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                      std::max(r.Top, r.Bottom));
}

bool finite(const TDoubleRect& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// The cells of an entry in one number (a grid has at most 2048 cells a
// side), or Aside for a figure kept aside.
constexpr uint64_t Aside = ~uint64_t(0);

uint64_t packed(int x0, int y0, int x1, int y1)
{
    return uint64_t(uint16_t(x0)) | uint64_t(uint16_t(y0)) << 16 | uint64_t(uint16_t(x1)) << 32
           | uint64_t(uint16_t(y1)) << 48;
}

} // namespace

bool TFigureIndex::Bounded(const TFigure& figure)
{
    // Exact classes only: a class derived from these (a figure drawn and
    // hit-tested by its owner) may answer anywhere.
    static thread_local TClassMemo<bool> bounded;
    return bounded.Of(figure, [](const TFigure& f) {
        const std::type_info& type = typeid(f);
        return type == typeid(TLine) || type == typeid(TRectangle) || type == typeid(TCircle)
               || type == typeid(TEllipse) || type == typeid(TPolyline) || type == typeid(TText);
    });
}

TDoubleRect TFigureIndex::Grown(const TDoubleRect& e)
{
    // A circle's or an ellipse's ring reaches about 5 % of the radius
    // beyond it, a curve's test 0.3 units: a tenth of the larger side and
    // half a unit cover both.
    const double pad = 0.1 * std::max(e.Right - e.Left, e.Bottom - e.Top) + 0.5;
    return DoubleRect(e.Left - pad, e.Top - pad, e.Right + pad, e.Bottom + pad);
}

// A place that is no number (a figure or a query at NaN) falls in the first
// column or row; places beyond the grid in the nearest one.
int TFigureIndex::cellX(double x) const
{
    return std::clamp(Round(std::floor((x - originX_) / cellW_)), 0, columns_ - 1);
}

int TFigureIndex::cellY(double y) const
{
    return std::clamp(Round(std::floor((y - originY_) / cellH_)), 0, rows_ - 1);
}

bool TFigureIndex::cellsOf(const TFigure& figure, const TDoubleRect& extent, TCells& cells) const
{
    if (columns_ == 0 || !Bounded(figure) || figure.PenWidth > MaxIndexedPen || !finite(extent))
        return false;
    const TDoubleRect g = Grown(extent);
    cells = {cellX(g.Left), cellY(g.Top), cellX(g.Right), cellY(g.Bottom)};
    return int64_t(cells.X1 - cells.X0 + 1) * (cells.Y1 - cells.Y0 + 1) <= MaxCellsPerFigure;
}

void TFigureIndex::putInCell(size_t cell, uint32_t order)
{
    if (end_[cell] < start_[cell + 1]) {
        flat_[end_[cell]++] = order;
        return;
    }
    if (more_.empty())
        more_.resize(end_.size());
    more_[cell].push_back(order);
}

template <class TMatch>
int64_t TFigureIndex::dropFromCell(size_t cell, TMatch match)
{
    for (uint32_t i = start_[cell]; i < end_[cell]; ++i) {
        if (match(flat_[i])) {
            const uint32_t found = flat_[i];
            flat_[i] = flat_[--end_[cell]];
            return found;
        }
    }
    if (more_.empty())
        return -1;
    std::vector<uint32_t>& list = more_[cell];
    const auto it = std::find_if(list.begin(), list.end(), match);
    if (it == list.end())
        return -1;
    const uint32_t found = *it;
    *it = list.back();
    list.pop_back();
    return found;
}

void TFigureIndex::insert(uint32_t order, const TDoubleRect& extent)
{
    TFigure* figure = byOrder_[order];
    if (placed_.size() < byOrder_.size())
        placed_.resize(byOrder_.size(), Aside);
    TCells c;
    if (!cellsOf(*figure, extent, c)) {
        placed_[order] = Aside;
        aside_.push_back(order);
        return;
    }
    placed_[order] = packed(c.X0, c.Y0, c.X1, c.Y1);
    maxPenWidth_ = std::max(maxPenWidth_, figure->PenWidth);
    for (int y = c.Y0; y <= c.Y1; ++y)
        for (int x = c.X0; x <= c.X1; ++x)
            putInCell(size_t(y) * size_t(columns_) + size_t(x), order);
}

int64_t TFigureIndex::remove(TFigure* figure, const TDoubleRect& extent)
{
    int64_t found = -1;
    auto isFigure = [&](uint32_t o) { return byOrder_[o] == figure; };
    TCells c;
    if (!cellsOf(*figure, extent, c)) {
        const auto it = std::find_if(aside_.begin(), aside_.end(), isFigure);
        if (it != aside_.end()) {
            found = *it;
            *it = aside_.back();
            aside_.pop_back();
        }
        return found;
    }
    for (int y = c.Y0; y <= c.Y1; ++y)
        for (int x = c.X0; x <= c.X1; ++x) {
            const int64_t o = dropFromCell(size_t(y) * size_t(columns_) + size_t(x), isFigure);
            if (o >= 0)
                found = o;
        }
    return found;
}

void TFigureIndex::Build(const TOwnedFigureList& figures)
{
    ++version_;
    aside_.clear();
    maxPenWidth_ = 0;
    byOrder_.clear();
    byOrder_.reserve(figures.size());
    placed_.assign(figures.size(), Aside);
    // Each extent is asked twice, for the grid's bounds and then for the
    // cells, rather than kept: a rebuild after every move or undo of a large
    // drawing would otherwise fault in megabytes of fresh pages each time.
    double left = 0, top = 0, right = 0, bottom = 0;
    double sides = 0;
    size_t sized = 0;
    bool any = false;
    for (const auto& figure : figures) {
        byOrder_.push_back(figure.get());
        const TDoubleRect e = extentOf(*figure);
        if (!finite(e))
            continue;
        const TDoubleRect g = Grown(e);
        sides += std::max(g.Right - g.Left, g.Bottom - g.Top);
        ++sized;
        if (!any) {
            left = g.Left, top = g.Top, right = g.Right, bottom = g.Bottom;
            any = true;
        } else {
            left = std::min(left, g.Left), top = std::min(top, g.Top);
            right = std::max(right, g.Right), bottom = std::max(bottom, g.Bottom);
        }
    }
    // About two figures per cell, in cells as square as the area allows, at
    // most 2048 a side; but no smaller than half the figures' mean size: in
    // a crowded drawing smaller cells would put each figure into more cells
    // than it may take, and it would go aside.
    const double width = std::max(right - left, 1e-9), height = std::max(bottom - top, 1e-9);
    const double wanted = std::max(1.0, double(figures.size()) / 2);
    double side = std::sqrt(width * height / wanted);
    if (sized > 0 && std::isfinite(sides))
        side = std::max(side, sides / double(sized) / 2);
    int columns = any && std::isfinite(side) && side > 0 ? Trunc(std::clamp(width / side, 1.0, 2048.0)) : 1;
    int rows = any && std::isfinite(side) && side > 0 ? Trunc(std::clamp(height / side, 1.0, 2048.0)) : 1;
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    originX_ = left;
    originY_ = top;
    cellW_ = width / columns_;
    cellH_ = height / rows_;
    if (!(cellW_ > 0) || !std::isfinite(cellW_))
        cellW_ = 1;
    if (!(cellH_ > 0) || !std::isfinite(cellH_))
        cellH_ = 1;
    // One pass puts each figure in its cells' counts, the next lays the
    // entries out, cell after cell, in figure order; the arrays keep their
    // storage from one build to the next.
    const size_t cellCount = size_t(columns_) * size_t(rows_);
    more_.clear();
    more_.shrink_to_fit();
    start_.assign(cellCount + 1, 0);
    end_.assign(cellCount, 0);
    for (size_t i = 0; i < figures.size(); ++i) {
        const TFigure& figure = *figures[i];
        TCells c;
        if (!cellsOf(figure, extentOf(figure), c)) {
            aside_.push_back(uint32_t(i));
            continue;
        }
        placed_[i] = packed(c.X0, c.Y0, c.X1, c.Y1);
        maxPenWidth_ = std::max(maxPenWidth_, figure.PenWidth);
        for (int y = c.Y0; y <= c.Y1; ++y)
            for (int x = c.X0; x <= c.X1; ++x)
                ++end_[size_t(y) * size_t(columns_) + size_t(x)];
    }
    uint32_t total = 0;
    for (size_t cell = 0; cell < cellCount; ++cell) {
        start_[cell] = total;
        total += end_[cell];
        end_[cell] = start_[cell];
    }
    start_[cellCount] = total;
    if (total > flatCapacity_ || total < flatCapacity_ / 4) {
        flat_.reset();
        flat_.reset(new uint32_t[total]);
        flatCapacity_ = total;
    }
    for (size_t i = 0; i < figures.size(); ++i) {
        const uint64_t at = placed_[i];
        if (at == Aside)
            continue;
        const int x0 = uint16_t(at), y0 = uint16_t(at >> 16), x1 = uint16_t(at >> 32), y1 = uint16_t(at >> 48);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t cell = size_t(y) * size_t(columns_) + size_t(x);
                flat_[end_[cell]++] = uint32_t(i);
            }
    }
}

bool TFigureIndex::Holds(const TOwnedFigureList& figures) const
{
    if (figures.size() != byOrder_.size() || placed_.size() < byOrder_.size())
        return false;
    for (size_t i = 0; i < figures.size(); ++i) {
        const TFigure* figure = figures[i].get();
        if (figure != byOrder_[i])
            return false;
        TCells c;
        if (!cellsOf(*figure, extentOf(*figure), c)) {
            if (placed_[i] != Aside)
                return false;
        } else if (placed_[i] != packed(c.X0, c.Y0, c.X1, c.Y1) || figure->PenWidth > maxPenWidth_) {
            return false;
        }
    }
    return true;
}

void TFigureIndex::removeOrder(uint32_t order)
{
    const uint64_t at = placed_[order];
    if (at == Aside) {
        const auto it = std::find(aside_.begin(), aside_.end(), order);
        if (it != aside_.end()) {
            *it = aside_.back();
            aside_.pop_back();
        }
        return;
    }
    const int x0 = uint16_t(at), y0 = uint16_t(at >> 16), x1 = uint16_t(at >> 32), y1 = uint16_t(at >> 48);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            dropFromCell(size_t(y) * size_t(columns_) + size_t(x), [order](uint32_t o) { return o == order; });
}

void TFigureIndex::Shift(double dx, double dy)
{
    ++version_;
    if (std::isfinite(originX_ + dx) && std::isfinite(originY_ + dy)) {
        originX_ += dx;
        originY_ += dy;
    }
}

bool TFigureIndex::Refit(const TOwnedFigureList& figures)
{
    ++version_;
    if (figures.size() != byOrder_.size() || placed_.size() < byOrder_.size())
        return false;
    const size_t count = figures.size();
    // Where each figure of the classes whose extent reads only their points
    // lies now, and whether its entry holds it so (in the cells it was put
    // in, its pen within the widest indexed), worked out a stretch of the
    // list per thread for a long list. The entries change only below.
    enum : uint8_t { Unknown = 0, Holds = 1, Found = 2 };
    thread_local std::vector<uint64_t> cellsNow;
    thread_local std::vector<uint8_t> known;
    cellsNow.resize(count);
    known.resize(count);
    uint64_t* now = cellsNow.data();
    uint8_t* state = known.data();
    const int widest = maxPenWidth_;
    RunStripes(StripesFor(count, kRefitOnThreads), [&](size_t part, size_t parts) {
        for (size_t i = count * part / parts, end = count * (part + 1) / parts; i < end; ++i) {
            const TFigure* figure = figures[i].get();
            if (figure != byOrder_[i] || !Bounded(*figure)) {
                state[i] = Unknown;
                continue;
            }
            TCells c;
            const uint64_t cells =
                cellsOf(*figure, extentOf(*figure), c) ? packed(c.X0, c.Y0, c.X1, c.Y1) : Aside;
            if (cells == placed_[i] && (cells == Aside || figure->PenWidth <= widest)) {
                state[i] = Holds;
                continue;
            }
            now[i] = cells;
            state[i] = Found;
        }
    });
    // More changes than this cost more one by one than a build.
    const size_t most = count / 8;
    size_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        // (The widest pen only grows below: an entry that held stays held.)
        if (state[i] == Holds)
            continue;
        TFigure* figure = figures[i].get();
        if (figure != byOrder_[i])
            return false;
        uint64_t cells = now[i];
        if (state[i] == Unknown) {
            TCells c;
            cells = cellsOf(*figure, extentOf(*figure), c) ? packed(c.X0, c.Y0, c.X1, c.Y1) : Aside;
        }
        if (cells == placed_[i] && (cells == Aside || figure->PenWidth <= maxPenWidth_))
            continue;
        if (++changed > most)
            return false;
        removeOrder(uint32_t(i));
        insert(uint32_t(i), extentOf(*figure));
    }
    return true;
}

void TFigureIndex::Add(TFigure* figure)
{
    ++version_;
    byOrder_.push_back(figure);
    insert(uint32_t(byOrder_.size() - 1), extentOf(*figure));
}

void TFigureIndex::Moved(TFigure* figure, const TDoubleRect& was)
{
    ++version_;
    const TDoubleRect oldExtent = DoubleRect(std::min(was.Left, was.Right), std::min(was.Top, was.Bottom),
                                             std::max(was.Left, was.Right), std::max(was.Top, was.Bottom));
    const TDoubleRect now = extentOf(*figure);
    TCells before, after;
    const bool wasInCells = cellsOf(*figure, oldExtent, before);
    const bool inCells = cellsOf(*figure, now, after);
    if (wasInCells && inCells && before.X0 == after.X0 && before.Y0 == after.Y0 && before.X1 == after.X1
        && before.Y1 == after.Y1)
        return;
    const int64_t order = remove(figure, oldExtent);
    if (order >= 0)
        insert(uint32_t(order), now);
    else
        Add(figure);
}

uint64_t TFigureIndex::QueryKey(const TDoubleRect& rect) const
{
    if (columns_ == 0 || !finite(rect))
        return Aside;
    return packed(cellX(rect.Left), cellY(rect.Top), cellX(rect.Right), cellY(rect.Bottom));
}

void TFigureIndex::Query(const TDoubleRect& rect, std::vector<uint32_t>& out) const
{
    out.clear();
    out.insert(out.end(), aside_.begin(), aside_.end());
    if (columns_ == 0)
        return;
    auto take = [&](size_t cell) {
        out.insert(out.end(), flat_.get() + start_[cell], flat_.get() + end_[cell]);
        if (!more_.empty())
            out.insert(out.end(), more_[cell].begin(), more_[cell].end());
    };
    if (!finite(rect)) {
        for (size_t cell = 0; cell < end_.size(); ++cell)
            take(cell);
    } else {
        const int x0 = cellX(rect.Left), x1 = cellX(rect.Right);
        const int y0 = cellY(rect.Top), y1 = cellY(rect.Bottom);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                take(size_t(y) * size_t(columns_) + size_t(x));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace orvane
