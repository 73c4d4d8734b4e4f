#include "figures/HandleMarks.h"

#include "platform/Processors.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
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
        // The words and masks of the span, worked out once for all its rows.
        const TSpan s(x0, x1);
        const uint64_t* row = bits_.data() + size_t(y0) * words_;
        if (s.First == s.Last) {
            const uint64_t mask = s.Head & s.Tail;
            for (int64_t y = y0; y < y1; ++y, row += words_)
                if ((row[s.First] & mask) != mask)
                    return false;
            return true;
        }
        for (int64_t y = y0; y < y1; ++y, row += words_) {
            if ((row[s.First] & s.Head) != s.Head || (row[s.Last] & s.Tail) != s.Tail)
                return false;
            for (size_t word = s.First + 1; word < s.Last; ++word)
                if (row[word] != ~uint64_t(0))
                    return false;
        }
        return true;
    }
    // Marks [x0, x1) x [y0, y1) filled (the part within the box).
    void Fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        x0 = std::max<int64_t>(x0 - left_, 0), x1 = std::min(x1 - left_, width_);
        y0 = std::max<int64_t>(y0 - top_, 0), y1 = std::min(y1 - top_, height_);
        if (x0 >= x1 || y0 >= y1)
            return;
        const TSpan s(x0, x1);
        uint64_t* row = bits_.data() + size_t(y0) * words_;
        if (s.First == s.Last) {
            const uint64_t mask = s.Head & s.Tail;
            for (int64_t y = y0; y < y1; ++y, row += words_)
                row[s.First] |= mask;
            return;
        }
        for (int64_t y = y0; y < y1; ++y, row += words_) {
            row[s.First] |= s.Head;
            for (size_t word = s.First + 1; word < s.Last; ++word)
                row[word] = ~uint64_t(0);
            row[s.Last] |= s.Tail;
        }
    }

private:
    // The bits x0 to x1 - 1 of a row: the words they lie in, the mask of
    // those bits in the first word and in the last.
    struct TSpan {
        TSpan(int64_t x0, int64_t x1)
            : First(size_t(x0) / 64), Last(size_t(x1 - 1) / 64), Head(~uint64_t(0) << (x0 % 64)),
              Tail(~uint64_t(0) >> (63 - (x1 - 1) % 64))
        {
        }
        size_t First, Last;
        uint64_t Head, Tail;
    };

    int64_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    size_t words_ = 0;
    std::vector<uint64_t> bits_;
};

// The device pixels a mark may touch, edges included (THandleMarks::PixelBox).
inline TRect pixelBoxOf(const THandleMarks::TMark& mark)
{
    // A pen of one pixel on the box's edges, a round's smoothing and a
    // line's end pixel: two pixels round the box hold them all.
    constexpr int64_t margin = 2;
    const TRect& b = mark.Box;
    auto side = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return TRect{side(std::min(b.Left, b.Right) - margin), side(std::min(b.Top, b.Bottom) - margin),
                 side(std::max(b.Left, b.Right) + margin), side(std::max(b.Top, b.Bottom) + margin)};
}

// The pixels a square or a round fills whole, as Rectangles and Ellipses
// fill them: the box's pixels but its right and bottom edges, or the round's
// row runs, each given to Act until it returns false; false for a mark
// drawn another way.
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
        if (!act(int64_t(b.Left) + run.Left, int64_t(b.Top) + run.Top, int64_t(b.Left) + run.Right,
                 int64_t(b.Top) + run.Bottom))
            break;
    return true;
}

// The marks of several lists as one: a mark's place counts through the
// lists one after the other.
class TMarkLists {
public:
    explicit TMarkLists(const std::vector<std::pair<const THandleMarks::TMark*, size_t>>& lists)
        : lists_(lists)
    {
        for (const auto& [marks, n] : lists)
            count_ += n;
    }
    size_t Count() const { return count_; }
    // Calls Act(place, mark) for the marks at the places [From, To), in order.
    template <typename Act>
    void ForEach(size_t from, size_t to, Act act) const
    {
        size_t start = 0;
        for (const auto& [marks, n] : lists_) {
            const size_t end = start + n;
            for (size_t at = std::max(from, start); at < std::min(to, end); ++at)
                act(at, marks[at - start]);
            start = end;
            if (start >= to)
                break;
        }
    }
    // The same from the last mark back to the first.
    template <typename Act>
    void ForEachBack(Act act) const
    {
        size_t at = count_;
        for (size_t list = lists_.size(); list-- > 0;) {
            const auto& [marks, n] = lists_[list];
            for (size_t i = n; i-- > 0;)
                act(--at, marks[i]);
        }
    }

private:
    const std::vector<std::pair<const THandleMarks::TMark*, size_t>>& lists_;
    size_t count_ = 0;
};

// Finds, for the rows [From, To) of the marks' box, the marks that squares
// and rounds after them fill again there: Cover holds those rows, and a mark
// with a pixel of these rows that is not filled again is flagged in Shown.
// A pixel takes the last mark's colour that fills it, whatever was drawn on
// it before; filling what is filled already changes nothing, so a stripe of
// rows is worked out whole without the others (and a square or round found
// filled again already need not fill it).
void findShownInRows(const TMarkLists& lists, TCover& cover, int64_t from, int64_t to, bool first, bool last,
                     uint8_t* shown)
{
    // The first and last stripes answer for the rows beyond the box too
    // (no pixel there is filled).
    const int64_t lo = first ? INT64_MIN : from, hi = last ? INT64_MAX : to;
    lists.ForEachBack([&](size_t at, const THandleMarks::TMark& m) {
        // The rows of the mark's pixel box, as PixelBox gives them.
        const int32_t top = int32_t(
            std::clamp<int64_t>(int64_t(std::min(m.Box.Top, m.Box.Bottom)) - 2, INT32_MIN, INT32_MAX));
        const int32_t bottom = int32_t(
            std::clamp<int64_t>(int64_t(std::max(m.Box.Top, m.Box.Bottom)) + 2, INT32_MIN, INT32_MAX));
        if (int64_t(bottom) + 1 <= lo || top >= hi)
            return;
        bool covered = true;
        auto rows = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
            y0 = std::max(y0, lo), y1 = std::min(y1, hi);
            if (y0 < y1)
                covered = cover.Covered(x0, y0, x1, y1);
            return covered;
        };
        if (forFilledRows(m, rows)) {
            if (!covered)
                forFilledRows(m, [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
                    cover.Fill(x0, y0, x1, y1);
                    return true;
                });
        } else {
            const TRect box = pixelBoxOf(m);
            rows(box.Left, box.Top, int64_t(box.Right) + 1, int64_t(box.Bottom) + 1);
        }
        if (!covered)
            std::atomic_ref<uint8_t>(shown[at]).store(1, std::memory_order_relaxed);
    });
}

// Runs Work(part, parts) for every part below Parts: through Run when
// given, else on threads started for the call (part 0 on this one).
void runParts(THandleMarks::TRunParts run, size_t parts, const std::function<void(size_t, size_t)>& work)
{
    if (run && parts > 1) {
        run(parts, work);
        return;
    }
    std::vector<std::thread> others;
    try {
        for (size_t k = 1; k < parts; ++k)
            others.emplace_back(work, k, parts);
    } catch (const std::system_error&) {
        // No thread to be had: the parts not started are worked out here.
        for (size_t k = others.size() + 1; k < parts; ++k)
            work(k, parts);
    }
    work(0, parts);
    for (std::thread& t : others)
        t.join();
}

// The marks of the lists, in order, but those whose every pixel a square or
// a round after them fills again (the picture is the same without them).
// A long list is worked out a stripe of rows per thread. False when the
// lists are not worth it.
bool leaveOutHidden(const std::vector<std::pair<const THandleMarks::TMark*, size_t>>& markLists,
                    THandleMarks::TMarkList& shown, THandleMarks::TRunParts run)
{
    const TMarkLists lists(markLists);
    const size_t count = lists.Count();
    if (count < kHiddenMarksWorthFinding)
        return false;
    const bool many = count >= kMarksWorthThreads;
    const size_t threads = many ? THandleMarks::Threads() : 1;
    // The box of the squares and rounds: only they fill pixels whole. A
    // long list is looked through a stretch per thread.
    struct TBox {
        int64_t Left = INT64_MAX, Top = INT64_MAX, Right = INT64_MIN, Bottom = INT64_MIN;
    };
    std::vector<TBox> boxes(threads);
    runParts(run, threads, [&](size_t part, size_t parts) {
        TBox b;
        lists.ForEach(
            count * part / parts, count * (part + 1) / parts, [&](size_t, const THandleMarks::TMark& m) {
                if (m.Shape != THandleMarks::MarkSquare && m.Shape != THandleMarks::MarkRound)
                    return;
                const TRect box = pixelBoxOf(m);
                b.Left = std::min<int64_t>(b.Left, box.Left), b.Top = std::min<int64_t>(b.Top, box.Top);
                b.Right = std::max<int64_t>(b.Right, int64_t(box.Right) + 1);
                b.Bottom = std::max<int64_t>(b.Bottom, int64_t(box.Bottom) + 1);
            });
        boxes[part] = b;
    });
    TBox all;
    for (const TBox& b : boxes)
        all = {std::min(all.Left, b.Left), std::min(all.Top, b.Top), std::max(all.Right, b.Right),
               std::max(all.Bottom, b.Bottom)};
    const int64_t left = all.Left, top = all.Top, right = all.Right, bottom = all.Bottom;
    if (left >= right || right - left > kMaxCoverSide || bottom - top > kMaxCoverSide)
        return false;
    thread_local std::vector<uint8_t> kept;
    kept.assign(count, 0);
    uint8_t* flags = kept.data();
    const int64_t height = bottom - top;
    const size_t stripes =
        !many ? 1 : size_t(std::clamp<int64_t>(height / kMinStripeRows, 1, int64_t(threads)));
    runParts(run, stripes, [&](size_t k, size_t) {
        const int64_t from = top + height * int64_t(k) / int64_t(stripes);
        const int64_t to = top + height * int64_t(k + 1) / int64_t(stripes);
        thread_local TCover cover;
        cover.Reset(left, from, right, to);
        findShownInRows(lists, cover, from, to, k == 0, k + 1 == stripes, flags);
    });
    shown.clear();
    shown.reserve(size_t(std::count(kept.begin(), kept.end(), uint8_t(1))));
    lists.ForEach(0, count, [&](size_t at, const THandleMarks::TMark& m) {
        if (flags[at])
            shown.push_back(m);
    });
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

void THandleMarks::UseRoomOf(TMarkList* room)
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

void THandleMarks::KeepInto(TMarkList* kept, bool draw)
{
    flush();
    kept_ = kept;
    draw_ = draw;
    // An empty list lends its room to the marks: they come back into it.
    if (kept->empty())
        marks_.swap(*kept);
}

void THandleMarks::KeepAside(TMarkList* kept)
{
    KeepInto(kept, false);
    aside_ = true;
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

void THandleMarks::Draw(TCanvas& canvas, const TMark* marks, size_t count, TRunParts run)
{
    DrawLists(canvas, {{marks, count}}, run);
}

void THandleMarks::DrawLists(TCanvas& canvas, const std::vector<std::pair<const TMark*, size_t>>& lists,
                             TRunParts run)
{
    // Only a picture's canvas: a recording keeps every mark.
    thread_local TMarkList shown;
    if (dynamic_cast<TQtCanvas*>(&canvas) && leaveOutHidden(lists, shown, run)) {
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
    return pixelBoxOf(mark);
}

} // namespace orvane
