#pragma once
// The GUI component's glyph sheets, drawn by code: the command pictures
// (160 × 240: 10 columns by 15 rows of 16 × 16 cells), the option pictures
// (128 × 160: 4 columns by 10 rows of 32 × 16 cells: pen styles, line ends,
// brush styles, pen widths), and the gradient and texture strips (32 × 96:
// six strips of 32 × 16 each).

#include "platform/Bitmap.h"

namespace orvane {

TBitmap MakeCommandGlyphSheet();
TBitmap MakeOptionGlyphSheet();
TBitmap MakeGradientGlyphSheet();
TBitmap MakeTextureGlyphSheet();

// Whether the command cell (Column, Row), counted from 1, has a picture of its
// own rather than one of the generic shapes that fill the unused cells.
bool HasOwnCommandPicture(int column, int row);

} // namespace orvane
