#pragma once
// Magic wand: the area of similar colour round a pixel of a bitmap, and the
// outline of a marked area. Both work in pixel coordinates (x to the right, y
// downwards, row 0 at the top).

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <vector>

namespace orvane {

// Mask[x][y]: one column per pixel of the bitmap's width, one entry per pixel
// of its height; true marks a pixel of the area.
using tbool2darray = std::vector<std::vector<bool>>;
using TPointArray = std::vector<TPoint>;

// The largest channel difference accepted at Tolerance 1.
constexpr double MagicWandToleranceScale = 150.0;

// Marks in Mask every pixel connected to the seed (X, Y) through 4-neighbours
// whose red, green and blue each differ from SeedColor's by at most
// Tolerance x 150. The flood runs breadth-first from the seed; the seed
// itself is marked only when a neighbour's examination accepts it. Pixels of
// any format are read as RGB; only the part of the bitmap that the mask
// covers is examined, and a seed outside it marks nothing.
// What the bitmap's canvas drew so far is part of the picture read.
void MagicWand(TBitmap& bitmap, int X, int Y, tbool2darray& Mask, double Tolerance,
               TColor SeedColor);
void MagicWand(const TBitmap& bitmap, int X, int Y, tbool2darray& Mask, double Tolerance,
               TColor SeedColor);

// Outline := the walk along the edge pixels of the marked area (marked pixels
// with an unmarked 4-neighbour, never on the mask's outermost rows and
// columns), from the topmost, then leftmost edge pixel; Closed := whether the
// walk ended next to its start. A mask smaller than 3 x 3, or with no edge
// pixel, gives an empty outline.
void TraceMaskOutline(const tbool2darray& Mask, TPointArray& Outline, bool& Closed);

} // namespace orvane
