#include "geometry/UndoAction.h"

namespace orvane {

TUndoAction::TUndoAction(uint8_t kind)
    : Kind(kind)
{
}

// Frees the lists, never their entries: the figures and snapshots belong to the document.
TUndoAction::~TUndoAction() = default;

} // namespace orvane
