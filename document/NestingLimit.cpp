/*
 * Works out how deep a figure made of given parts would nest, and turns a command away with a
 * message when that passes the limit.
 */
#include "document/NestingLimit.h"

#include "figures/FigureRecord.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace orvane {

int NestingOver(const TFigureList& parts)
{
    // Parts of 1 and 3 levels give 4, and an empty list gives 1.
    int deepest = 0;
    for (TFigure* part : parts)
        deepest = std::max(deepest, RecordNesting(*part));
    return 1 + deepest;
}

bool NestingAllowed(int levels, const std::string& command)
{
    if (levels <= MaxFigureNesting)
        return true;
    Dialogs().MessageBox(command + " would nest figures more than " + std::to_string(MaxFigureNesting)
                             + " levels deep, more than a drawing file can hold. Nothing was changed.",
                         "Error", MB_OK | MB_ICONERROR);
    return false;
}

} // namespace orvane
