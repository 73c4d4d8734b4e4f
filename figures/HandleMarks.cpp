#include "figures/HandleMarks.h"

#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <climits>

namespace orvane {

namespace {

// The marks open on the thread, innermost first through Outer.
thread_local THandleMarks* open = nullptr;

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
    open = outer_;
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

void THandleMarks::Draw(TCanvas& c, const TMark* marks, size_t count)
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
