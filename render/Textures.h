#pragma once
// The built-in texture tiles: 24 tiles of 128 x 128 pixels, drawn by code,
// stacked top to bottom into one strip (the program's "TEXTURES" bitmap).
// Every tile is deterministic and wraps seamlessly at its edges.

#include "platform/Bitmap.h"

#include <array>
#include <memory>

namespace orvane {

constexpr int TextureTileSize = 128;
constexpr int TextureCount = 24;
// The texture number of a picture-file texture, which the caller builds.
constexpr int PictureTextureNumber = 25;

// Names of tiles 1..24 (index 0 is tile 1).
extern const std::array<const char*, TextureCount> TextureNames;

// Draws the strip afresh: 128 x 3072 pixels, 24 bits (B, G, R).
TBitmap MakeTextureStrip();
// The strip, drawn once on first use and then shared (GUI thread only).
const TBitmap& TextureStrip();

// Tile N (1..24) as a new 128 x 128 24-bit bitmap; an empty bitmap for any
// other N (25 is the caller's picture texture).
TBitmap GetTextureImage(int N);

// Tile N as a new bitmap owned by the caller; null for N outside 1..24.
std::unique_ptr<TBitmap> GetTextureBitmap(int N);

} // namespace orvane
