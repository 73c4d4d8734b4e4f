#include "figures/HandleMarks.h"

#include "platform/QtCanvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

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
    if (open && &open->engine_ == &engine)
        open->flush();
}

bool THandleMarks::Add(TQVDrawEngine& engine, uint8_t shape, TColor color, const TDoublePoint& at, double size)
{
    THandleMarks* marks = open;
    if (!marks || &marks->engine_ != &engine || !engine.Canvas)
        return false;
    if (shape > 2) {
        // Drawn at once, after the ones kept.
        marks->flush();
        return false;
    }
    if (marks->canvas_ != engine.Canvas) {
        marks->flush();
        marks->canvas_ = engine.Canvas;
    }
    const TDoublePoint d = engine.ConvertedPoint(at);
    const double x = d.X, y = d.Y, s = size;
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

void THandleMarks::flush()
{
    if (marks_.empty())
        return;
    TCanvas& c = *canvas_;
    auto* lines = dynamic_cast<TQtCanvas*>(canvas_);
    for (size_t i = 0; i < marks_.size();) {
        const TColor color = marks_[i].Color;
        const TShape shape = marks_[i].Shape;
        run_.clear();
        for (; i < marks_.size() && marks_[i].Color == color && marks_[i].Shape == shape; ++i)
            run_.push_back(marks_[i].Box);
        // The pen and brush the marker sets.
        c.Pen().Color = color;
        c.Pen().SetWidth(1);
        c.Pen().Style = psSolid;
        c.Pen().Mode = pmCopy;
        c.Brush().Color = color;
        c.Brush().Style = bsSolid;
        if (shape == MarkSquare) {
            c.Rectangles(run_.data(), run_.size());
        } else if (shape == MarkRound) {
            c.Ellipses(run_.data(), run_.size());
        } else if (lines) {
            ends_.clear();
            for (const TRect& line : run_) {
                ends_.push_back({line.Left, line.Top});
                ends_.push_back({line.Right, line.Bottom});
            }
            lines->Lines(ends_.data(), run_.size());
        } else {
            for (const TRect& line : run_) {
                c.MoveTo(line.Left, line.Top);
                c.LineTo(line.Right, line.Bottom);
            }
        }
    }
    marks_.clear();
}

} // namespace orvane
