// Kept apart from MacroDialog.cpp: the drawing component's headers and
// those of the macro components name some types alike.

#include "app/MacroDialog.h"

#include "drawing/Guard.h"
#include "drawing/Quarvel.h"

namespace orvane {

TQuarvel* MacroTargetOf(TCadControl* control)
{
    return dynamic_cast<TQuarvel*>(control);
}

void RefreshDrawing(TQuarvel& drawing)
{
    Guarded([&] { drawing.RefreshNow(); });
}

} // namespace orvane
