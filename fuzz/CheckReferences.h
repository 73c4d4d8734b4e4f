#pragma once
// The check the fuzz targets that change a drawing run after each change:
// every reference the drawing keeps is good (TDrawingModel::
// CheckFigureReferences: the layers of its figures and undo records, and
// every figure a figure, an undo step or the selection names). A fault stops
// the run where it is made, named with what came just before it, also when
// the freed figure's memory has been taken again and nothing would read it
// as freed. CheckNesting stops it where a figure comes to nest deeper than
// the readers take; CheckReadsBack, run once the calls are made, where the
// drawing saved does not read back.

#include "document/DrawingModel.h"
#include "figures/FigureRecord.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace orvane::fuzz {

inline void CheckReferences(TDrawingModel& model, std::string_view after,
                            std::string_view which = "the drawing")
{
    const std::string fault = model.CheckFigureReferences();
    if (fault.empty())
        return;
    std::fprintf(stderr, "after %.*s, in %.*s: %s\n", int(after.size()), after.data(), int(which.size()),
                 which.data(), fault.c_str());
    std::abort();
}

// Stops the run when a figure of the drawing nests deeper than the record
// readers take (MaxFigureNesting): saved, the drawing would not read back.
inline void CheckNesting(TDrawingModel& model, std::string_view after, std::string_view which = "the drawing")
{
    for (int i = 0; i < model.FigureCount(); ++i) {
        TFigure& figure = *model.FigureAt(i);
        if (const int levels = RecordNesting(figure); levels > MaxFigureNesting) {
            std::fprintf(stderr, "after %.*s, in %.*s: figure %d nests %d levels deep, more than %d\n",
                         int(after.size()), after.data(), int(which.size()), which.data(), i, levels,
                         MaxFigureNesting);
            std::abort();
        }
    }
}

// Stops the run when the drawing, saved, does not read back: whatever the
// program let a drawing hold, its file reader takes.
inline void CheckReadsBack(TDrawingModel& model, std::string_view after)
{
    TMemoryStream saved;
    model.SaveToStream(saved);
    try {
        model.ReadFigureSection(saved.Bytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "after %.*s: the saved drawing does not read back: %s\n", int(after.size()),
                     after.data(), e.what());
        std::abort();
    }
}

} // namespace orvane::fuzz
