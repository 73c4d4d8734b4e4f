#include "figures/HandleMarks.h"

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
    if (shape != 0 && shape != 1) {
        // Drawn at once, after the ones kept.
        marks->flush();
        return false;
    }
    if (marks->canvas_ != engine.Canvas) {
        marks->flush();
        marks->canvas_ = engine.Canvas;
    }
    // The boxes the marker's rectangle and circle take.
    const TDoublePoint d = engine.ConvertedPoint(at);
    const double s = size + (shape == 1 ? 1 : 0);
    marks->marks_.push_back({RoundToRect(d.X - s, d.Y - s, d.X + s, d.Y + s), color, shape == 1});
    return true;
}

void THandleMarks::flush()
{
    if (marks_.empty())
        return;
    TCanvas& c = *canvas_;
    for (size_t i = 0; i < marks_.size();) {
        const TColor color = marks_[i].Color;
        const bool round = marks_[i].Round;
        run_.clear();
        for (; i < marks_.size() && marks_[i].Color == color && marks_[i].Round == round; ++i)
            run_.push_back(marks_[i].Box);
        // The pen and brush the marker sets.
        c.Pen().Color = color;
        c.Pen().SetWidth(1);
        c.Pen().Style = psSolid;
        c.Pen().Mode = pmCopy;
        c.Brush().Color = color;
        c.Brush().Style = bsSolid;
        round ? c.Ellipses(run_.data(), run_.size()) : c.Rectangles(run_.data(), run_.size());
    }
    marks_.clear();
}

} // namespace orvane
