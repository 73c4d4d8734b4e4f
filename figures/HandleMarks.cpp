#include "figures/HandleMarks.h"

#include "platform/Processors.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <system_error>
#include <thread>

namespace orvane {

namespace {

// The marks open on the thread, innermost first through Outer.
thread_local THandleMarks* open = nullptr;

// Lists of at least this many marks leave out the ones later marks hide.
constexpr size_t kHiddenMarksWorthFinding = 512;
// Nor when the marks spread over more pixels than this a side (a view
// zoomed into a large selection has most of them far off the device).
constexpr int64_t kMaxCoverSide = 8192;
// Lists of at least this many marks are worked out on several threads, a
// stripe of at least this many rows each.
constexpr size_t kMarksWorthThreads = 32768;
constexpr int64_t kMinStripeRows = 32;

// The pixels that marks later in a list fill whole, one bit a pixel, over
// the box the marks lie in (device pixels of the canvas, before its
// offset: each mark's as it is drawn).
class TCover {
public:
    // The box [Left, Right) x [Top, Bottom), no pixel filled.
    void Reset(int64_t left, int64_t top, int64_t right, int64_t bottom)
    {
        left_ = left;
        top_ = top;
        width_ = right - left;
        height_ = bottom - top;
        words_ = size_t(width_ + 63) / 64;
        bits_.assign(words_ * size_t(height_), 0);
    }
    // Whether every pixel of [x0, x1) x [y0, y1) is filled; false for
    // pixels outside the box.
    bool Covered(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
    {
        x0 -= left_, x1 -= left_, y0 -= top_, y1 -= top_;
        if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_)
            return false;
        if (x0 >= x1 || y0 >= y1)
            return true;
        for (int64_t y = y0; y < y1; ++y) {
            const uint64_t* row = bits_.data() + size_t(y) * words_;
            bool whole = true;
            span(x0, x1, [&](size_t word, uint64_t mask) { whole = whole && (row[word] & mask) == mask; });
            if (!whole)
                return false;
        }
        return true;
    }
    // Marks [x0, x1) x [y0, y1) filled (the part within the box).
    void Fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        x0 = std::max<int64_t>(x0 - left_, 0), x1 = std::min(x1 - left_, width_);
        y0 = std::max<int64_t>(y0 - top_, 0), y1 = std::min(y1 - top_, height_);
        if (x0 >= x1)
            return;
        for (int64_t y = y0; y < y1; ++y) {
            uint64_t* row = bits_.data() + size_t(y) * words_;
            span(x0, x1, [&](size_t word, uint64_t mask) { row[word] |= mask; });
        }
    }

private:
    // Calls Act with each word of the bits x0 to x1 - 1 of a row and the
    // mask of those bits in it.
    template <typename Act>
    static void span(int64_t x0, int64_t x1, Act act)
    {
        const size_t first = size_t(x0) / 64, last = size_t(x1 - 1) / 64;
        for (size_t word = first; word <= last; ++word) {
            const int from = word == first ? int(x0 % 64) : 0;
            const int to = word == last ? int((x1 - 1) % 64) : 63;
            const uint64_t mask =
                (to == 63 ? ~uint64_t(0) : (uint64_t(1) << (to + 1)) - 1) & ~((uint64_t(1) << from) - 1);
            act(word, mask);
        }
    }

    int64_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    size_t words_ = 0;
    std::vector<uint64_t> bits_;
};

// The pixels a square or a round fills whole, as Rectangles and Ellipses
// fill them: the box's pixels but its right and bottom edges, or the round's
// row runs; false for a mark drawn another way.
template <typename Act>
bool forFilledRows(const THandleMarks::TMark& m, Act act)
{
    const TRect& b = m.Box;
    if (m.Shape == THandleMarks::MarkSquare) {
        const int64_t x0 = std::min(b.Left, b.Right), x1 = std::max(b.Left, b.Right);
        const int64_t y0 = std::min(b.Top, b.Bottom), y1 = std::max(b.Top, b.Bottom);
        if (x1 - x0 < 2 || y1 - y0 < 2)
            return false;
        act(x0, y0, x1, y1);
        return true;
    }
    if (m.Shape != THandleMarks::MarkRound || b.Left >= b.Right)
        return false;
    const int64_t w = int64_t(b.Right) - b.Left, h = int64_t(b.Bottom) - b.Top;
    // Rounds come in runs of one size.
    thread_local int64_t lastSize = -1;
    thread_local const std::vector<TRect>* lastRuns = nullptr;
    if (w != lastSize && w == h) {
        lastRuns = w <= INT_MAX ? TQtCanvas::EllipseRuns(int(w), int(h)) : nullptr;
        lastSize = w;
    }
    const std::vector<TRect>* runs = w == h ? lastRuns : nullptr;
    if (!runs)
        return false;
    for (const TRect& run : *runs)
        act(int64_t(b.Left) + run.Left, int64_t(b.Top) + run.Top, int64_t(b.Left) + run.Right,
            int64_t(b.Top) + run.Bottom);
    return true;
}

// Finds, for the rows [From, To) of the marks' box, the marks that squares
// and rounds after them fill again there: Cover holds those rows, and a mark
// with a pixel of these rows that is not filled again is flagged in Shown.
// A pixel takes the last mark's colour that fills it, whatever was drawn on
// it before; filling what is filled already changes nothing, so a stripe of
// rows is worked out whole without the others.
void findShownInRows(const std::vector<std::pair<const THandleMarks::TMark*, size_t>>& lists, TCover& cover,
                     int64_t from, int64_t to, bool first, bool last, uint8_t* shown)
{
    // The first and last stripes answer for the rows beyond the box too
    // (no pixel there is filled).
    const int64_t lo = first ? INT64_MIN : from, hi = last ? INT64_MAX : to;
    size_t at = 0;
    for (const auto& [marks, n] : lists)
        at += n;
    for (size_t list = lists.size(); list-- > 0;) {
        const auto& [marks, n] = lists[list];
        for (size_t i = n; i-- > 0;) {
            const THandleMarks::TMark& m = marks[i];
            --at;
            const TRect box = THandleMarks::PixelBox(m);
            if (int64_t(box.Bottom) + 1 <= lo || box.Top >= hi)
                continue;
            bool covered = true;
            auto rows = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
                y0 = std::max(y0, lo), y1 = std::min(y1, hi);
                if (y0 < y1 && covered)
                    covered = cover.Covered(x0, y0, x1, y1);
            };
            if (forFilledRows(m, rows))
                forFilledRows(
                    m, [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { cover.Fill(x0, y0, x1, y1); });
            else
                rows(box.Left, box.Top, int64_t(box.Right) + 1, int64_t(box.Bottom) + 1);
            if (!covered)
                std::atomic_ref<uint8_t>(shown[at]).store(1, std::memory_order_relaxed);
        }
    }
}

// The marks of the lists, in order, but those whose every pixel a square or
// a round after them fills again (the picture is the same without them).
// A long list is worked out a stripe of rows per thread. False when the
// lists are not worth it.
bool leaveOutHidden(const std::vector<std::pair<const THandleMarks::TMark*, size_t>>& lists,
                    std::vector<THandleMarks::TMark>& shown)
{
    size_t count = 0;
    for (const auto& [marks, n] : lists)
        count += n;
    if (count < kHiddenMarksWorthFinding)
        return false;
    // The box of the squares and rounds: only they fill pixels whole.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const auto& [marks, n] : lists)
        for (size_t i = 0; i < n; ++i) {
            const THandleMarks::TMark& m = marks[i];
            if (m.Shape != THandleMarks::MarkSquare && m.Shape != THandleMarks::MarkRound)
                continue;
            const TRect box = THandleMarks::PixelBox(m);
            left = std::min<int64_t>(left, box.Left), top = std::min<int64_t>(top, box.Top);
            right = std::max<int64_t>(right, int64_t(box.Right) + 1);
            bottom = std::max<int64_t>(bottom, int64_t(box.Bottom) + 1);
        }
    if (left >= right || right - left > kMaxCoverSide || bottom - top > kMaxCoverSide)
        return false;
    thread_local std::vector<uint8_t> kept;
    kept.assign(count, 0);
    uint8_t* flags = kept.data();
    const int64_t height = bottom - top;
    const size_t stripes =
        count < kMarksWorthThreads
            ? 1
            : size_t(std::clamp<int64_t>(height / kMinStripeRows, 1, int64_t(THandleMarks::Threads())));
    auto stripe = [&](size_t k) {
        const int64_t from = top + height * int64_t(k) / int64_t(stripes);
        const int64_t to = top + height * int64_t(k + 1) / int64_t(stripes);
        thread_local TCover cover;
        cover.Reset(left, from, right, to);
        findShownInRows(lists, cover, from, to, k == 0, k + 1 == stripes, flags);
    };
    std::vector<std::thread> others;
    try {
        for (size_t k = 1; k < stripes; ++k)
            others.emplace_back(stripe, k);
    } catch (const std::system_error&) {
        // No thread to be had: the stripes not started are worked out here.
        for (size_t k = others.size() + 1; k < stripes; ++k)
            stripe(k);
    }
    stripe(0);
    for (std::thread& t : others)
        t.join();
    shown.clear();
    shown.reserve(size_t(std::count(kept.begin(), kept.end(), uint8_t(1))));
    size_t at = 0;
    for (const auto& [marks, n] : lists)
        for (size_t i = 0; i < n; ++i, ++at)
            if (flags[at])
                shown.push_back(marks[i]);
    return true;
}

} // namespace

THandleMarks::THandleMarks(TQVDrawEngine& engine) : engine_(engine), outer_(open)
{
    open = this;
}

THandleMarks::~THandleMarks()
{
    try {
        flush();
    } catch (...) {
    }
    if (room_ && room_->empty()) {
        marks_.clear();
        room_->swap(marks_);
    }
    open = outer_;
}

void THandleMarks::UseRoomOf(std::vector<TMark>* room)
{
    room_ = room;
    if (marks_.empty() && room->empty())
        marks_.swap(*room);
}

void THandleMarks::Flush(TQVDrawEngine& engine)
{
    if (open && &open->engine_ == &engine) {
        // The caller draws over the marks next.
        open->drewOther_ = true;
        if (!open->aside_)
            open->flush();
    }
}

void THandleMarks::KeepInto(std::vector<TMark>* kept, bool draw)
{
    flush();
    kept_ = kept;
    draw_ = draw;
}

void THandleMarks::KeepAside(std::vector<TMark>* kept)
{
    KeepInto(kept, false);
    aside_ = true;
    // An empty list lends its room to the marks: they come back into it.
    if (kept->empty())
        marks_.swap(*kept);
}

bool THandleMarks::Add(TQVDrawEngine& engine, uint8_t shape, TColor color, const TDoublePoint& at, double size)
{
    THandleMarks* marks = open;
    if (!marks || &marks->engine_ != &engine || !engine.Canvas)
        return false;
    if (shape > 2 && shape != 4) {
        // Drawn at once, after the ones kept (left out when kept aside).
        marks->drewOther_ = true;
        if (marks->aside_)
            return true;
        marks->flush();
        return false;
    }
    if (marks->canvas_ != engine.Canvas) {
        marks->flush();
        marks->canvas_ = engine.Canvas;
    }
    const TDoublePoint d = engine.ConvertedPoint(at);
    const double x = d.X, y = d.Y, s = size;
    if (shape == 4) {
        // The points the marker's triangle joins: the upright side's foot
        // and top, then the tip.
        marks->marks_.push_back({TRect{Round(x - s + 3), Round(y - s), Round(x + s + 3), Round(y + s)}, color,
                                 MarkTriangle, 0, Round(y)});
        return true;
    }
    if (shape == 2) {
        // The upright from top to bottom, then the bar from left to right.
        marks->marks_.push_back({TRect{Round(x), Round(y - s), Round(x), Round(y + s)}, color, MarkCross});
        marks->marks_.push_back({TRect{Round(x - s), Round(y), Round(x + s), Round(y)}, color, MarkCross});
        return true;
    }
    // The boxes the marker's rectangle and circle take.
    const double r = s + (shape == 1 ? 1 : 0);
    marks->marks_.push_back({RoundToRect(x - r, y - r, x + r, y + r), color, shape == 1 ? MarkRound : MarkSquare});
    return true;
}

void THandleMarks::Marker(TQVDrawEngine& engine, uint8_t shape, TColor color, const TDoublePoint& at, double size)
{
    if (!Add(engine, shape, color, at, size))
        engine.DrawMarker(shape, color, at, size, false);
}

void THandleMarks::Leg(TQVDrawEngine& engine, TColor color, int penStyle, const TDoublePoint& a,
                       const TDoublePoint& b)
{
    THandleMarks* marks = open;
    const bool kept = marks && &marks->engine_ == &engine && engine.Canvas;
    if (!kept || penStyle < 0 || penStyle > 255) {
        if (kept) {
            // Drawn at once, over the ones kept (left out when kept aside).
            marks->drewOther_ = true;
            if (marks->aside_)
                return;
            marks->flush();
        }
        engine.DrawArrowLineXY(a, b, {1, penStyle, color}, {rsNone, 0, 0});
        return;
    }
    if (marks->canvas_ != engine.Canvas) {
        marks->flush();
        marks->canvas_ = engine.Canvas;
    }
    const TPoint from = engine.DevicePoint(a), to = engine.DevicePoint(b);
    marks->marks_.push_back({TRect{from.X, from.Y, to.X, to.Y}, color, MarkLine, uint8_t(penStyle)});
}

void THandleMarks::flush()
{
    if (marks_.empty())
        return;
    if (draw_)
        Draw(*canvas_, marks_.data(), marks_.size());
    if (kept_ && kept_->empty())
        kept_->swap(marks_);
    else if (kept_)
        kept_->insert(kept_->end(), marks_.begin(), marks_.end());
    marks_.clear();
}

void THandleMarks::Draw(TCanvas& canvas, const TMark* marks, size_t count)
{
    DrawLists(canvas, {{marks, count}});
}

void THandleMarks::DrawLists(TCanvas& canvas, const std::vector<std::pair<const TMark*, size_t>>& lists)
{
    // Only a picture's canvas: a recording keeps every mark.
    thread_local std::vector<TMark> shown;
    if (dynamic_cast<TQtCanvas*>(&canvas) && leaveOutHidden(lists, shown)) {
        drawInOrder(canvas, shown.data(), shown.size());
        return;
    }
    for (const auto& [marks, count] : lists)
        drawInOrder(canvas, marks, count);
}

void THandleMarks::drawInOrder(TCanvas& c, const TMark* marks, size_t count)
{
    thread_local std::vector<TRect> run;
    thread_local std::vector<TPoint> ends;
    auto* lines = dynamic_cast<TQtCanvas*>(&c);
    for (size_t i = 0; i < count;) {
        const TColor color = marks[i].Color;
        const TShape shape = marks[i].Shape;
        if (shape == MarkLine) {
            // As the arrow line without heads: its pen and the heads' settings after it.
            const TMark& m = marks[i++];
            c.Pen().Color = color;
            c.Pen().SetWidth(1);
            c.Brush().Color = clNone;
            c.Brush().Style = bsClear;
            c.Pen().Style = PenStyleOf(m.PenStyle);
            c.MoveTo(m.Box.Left, m.Box.Top);
            c.LineTo(m.Box.Right, m.Box.Bottom);
            c.Pen().Style = psSolid;
            c.Brush().Style = bsSolid;
            c.Brush().Color = color;
            continue;
        }
        run.clear();
        for (; i < count && marks[i].Color == color && marks[i].Shape == shape; ++i)
            run.push_back(marks[i].Box);
        // The pen and brush the marker sets.
        c.Pen().Color = color;
        c.Pen().SetWidth(1);
        c.Pen().Style = psSolid;
        c.Pen().Mode = pmCopy;
        c.Brush().Color = color;
        c.Brush().Style = bsSolid;
        if (shape == MarkTriangle) {
            for (size_t k = 0; k < run.size(); ++k) {
                const TRect& b = run[k];
                const int32_t tip = marks[i - run.size() + k].Mid;
                const TPoint pts[4] = {{b.Left, b.Bottom}, {b.Left, b.Top}, {b.Right, tip}, {b.Left, b.Bottom}};
                c.Polyline(pts, 4);
            }
        } else if (shape == MarkSquare) {
            c.Rectangles(run.data(), run.size());
        } else if (shape == MarkRound) {
            c.Ellipses(run.data(), run.size());
        } else if (lines) {
            ends.clear();
            for (const TRect& line : run) {
                ends.push_back({line.Left, line.Top});
                ends.push_back({line.Right, line.Bottom});
            }
            lines->Lines(ends.data(), run.size());
        } else {
            for (const TRect& line : run) {
                c.MoveTo(line.Left, line.Top);
                c.LineTo(line.Right, line.Bottom);
            }
        }
    }
}

size_t THandleMarks::Threads()
{
    return std::clamp<size_t>(UsableProcessors(), 1, 8);
}

TRect THandleMarks::PixelBox(const TMark& mark)
{
    // A pen of one pixel on the box's edges, a round's smoothing and a
    // line's end pixel: two pixels round the box hold them all.
    constexpr int64_t margin = 2;
    const TRect& b = mark.Box;
    auto side = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return TRect{side(std::min(b.Left, b.Right) - margin), side(std::min(b.Top, b.Bottom) - margin),
                 side(std::max(b.Left, b.Right) + margin), side(std::max(b.Top, b.Bottom) + margin)};
}

} // namespace orvane
