// The numbered command table: every menu item, tool button, key and host
// call that acts on the drawing ends here with its number.

#include "drawing/Quarvel.h"

namespace orvane {

void TQuarvel::ExecuteTBCommand(int32_t command)
{
    TQVDrawing::ExecuteTBCommand(command);
}

} // namespace orvane
