#pragma once
// Tool-button glyphs drawn enabled, or embossed as disabled.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace orvane {

// Draws Graphic at (X, Y); when Enabled is false, embossed: the W × H
// rectangle filled with the button face colour, the glyph's shape (every pixel
// that is not white) in the highlight colour one pixel down and right, then in
// the shadow colour at (X, Y).
void DrawGlyph(TCanvas& canvas, const TBitmap& graphic, int x, int y, bool enabled);

} // namespace orvane
