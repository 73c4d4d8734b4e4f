#pragma once
// The bitmap picture of an embedded object in its stored form: a BMP file.
// (Kept apart from the metafile headers, which name the same BMP constants.)

#include "platform/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

std::vector<uint8_t> EncodeOleBitmap(const TBitmap& bitmap);
// Raises on a damaged BMP file.
std::unique_ptr<TBitmap> DecodeOleBitmap(const std::vector<uint8_t>& bytes);

} // namespace orvane
