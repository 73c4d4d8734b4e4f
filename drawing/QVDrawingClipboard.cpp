// Copying figures to the clipboard and pasting them back.

#include "drawing/QVDrawing.h"

namespace orvane {

void TQVDrawing::CopyToClipBoard() {}
void TQVDrawing::CutToClipBoard() {}
void TQVDrawing::PasteFromClipBoard(int) {}

} // namespace orvane
