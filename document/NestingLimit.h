#pragma once
// The one limit of how deep figures nest in a drawing (MaxFigureNesting,
// counted as the record readers count it: RecordNesting), for the commands
// that put figures inside others: grouping, blocks, a picture clipped to a
// figure, curves made of a group. A command that would pass it changes
// nothing and says so, so that whatever a drawing holds reads back once
// saved.

#include "figures/Figure.h"

#include <string>

namespace orvane {

// The levels of a figure that would own Parts: one more than the deepest of them.
int NestingOver(const TFigureList& parts);

// Whether a figure of Levels levels stays within the limit. When it does
// not, tells the user, through the drawing's message box, that Command (as
// the user knows it) would nest figures too deeply and changed nothing.
bool NestingAllowed(int levels, const std::string& command);

} // namespace orvane
