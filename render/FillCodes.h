#pragma once
// Fill codes: the figures' BrushStyle byte and what it stands for.
//   0 solid, 1 none, 2..7 the six hatches, 9..14 fixed gradients, 15..20 fixed
//   textures, 21 hatch, 22 gradient, 23 texture or picture of the figure's own
//   kind. Code 8 and codes 24..255 have no kind.

#include <cstdint>

namespace orvane {

enum TFillKind : uint8_t { fkNone = 0, fkSolid = 1, fkHatch = 2, fkGradient = 3, fkTexture = 4 };

// The fill kind of a code (0 for codes with no kind, and for "no fill").
int FillCodeKind(int Code);
// Hatch sub-kind of codes 2..7, else 0.
int FillCodeToHatch(int Code);
// Gradient style of codes 9..14, else 0.
int FillCodeToGradient(int Code);
// Texture number of codes 15..20, else 0.
int FillCodeToTexture(int Code);

} // namespace orvane
