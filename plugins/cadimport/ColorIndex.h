#pragma once
// Colours of the CAD model: RGB values (0x00BBGGRR) with reserved values for
// the picture's foreground colour and the colours taken from the layer or
// the block; a negative value is the colour of a layer switched off.

#include <cstdint>

namespace orvane::cad {

inline constexpr int32_t clDefaultColor = 0x1FFFFFFF;
inline constexpr int32_t clByLayer = 0x2FFFFFFF;
inline constexpr int32_t clByBlock = 0x3FFFFFFF;

// A DXF colour number as a model colour: 0 by block, 256 by layer, 7 and
// 255 the foreground colour, a negative number kept as it is.
int32_t ColorFromIndex(int index);

} // namespace orvane::cad
