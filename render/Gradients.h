#pragma once
// Two-colour gradient pictures for gradient fills: 23 styles, each a small
// fixed-size 24-bit picture that the fill stretches over its area.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <array>
#include <memory>

namespace orvane {

constexpr int GradientStyleCount = 23;

struct TRampEntry {
    uint8_t R, G, B;
};
using TColorRamp = std::array<TRampEntry, 256>;

// Entry i is Color1 + (i * (Color2 - Color1)) div 255 per channel (the
// division cut towards zero); system colours are resolved first.
TColorRamp MakeColorRamp(TColor Color1, TColor Color2);

// Width and height of a style's picture; (0, 0) for styles outside 1..23.
TSize GradientSize(int Style);

// The ramp index of pixel (x, y) in a style's picture.
int GradientIndex(int Style, int x, int y);

// Draws the gradient of Style into Bitmap, sized for the style. An empty
// bitmap becomes a new 24-bit picture; a 32-bit one stays 32-bit; 1- and
// 8-bit ones become 24-bit (a colour table cannot hold the ramp). The
// resolution is kept. Style 0 and styles above 23 change nothing.
void MakeGradientImage(TColor Color1, TColor Color2, int Style, TBitmap& Bitmap);

// The same on a bitmap owned by the caller; a null Bitmap becomes a new
// 24-bit bitmap.
void MakeGradientBitmap(TColor Color1, TColor Color2, int Style, std::unique_ptr<TBitmap>& Bitmap);

} // namespace orvane
