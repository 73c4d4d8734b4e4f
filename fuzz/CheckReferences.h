#pragma once
// The check the fuzz targets that change a drawing run after each change:
// every reference the drawing keeps is good (TDrawingModel::
// CheckFigureReferences: the layers of its figures and undo records, and
// every figure a figure, an undo step or the selection names). A fault stops
// the run where it is made, named with what came just before it, also when
// the freed figure's memory has been taken again and nothing would read it
// as freed.

#include "document/DrawingModel.h"

#include <cstdio>
#include <cstdlib>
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

} // namespace orvane::fuzz
