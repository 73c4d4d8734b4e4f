// The drawing document's groups: grouping and ungrouping the selection, and
// taking apart the groups that conversions to curves make.

#include "drawing/QVDrawing.h"

namespace orvane {

void TQVDrawing::takeGroupMembers(TFigure&, TOwnedFigureList&)
{
}

} // namespace orvane
