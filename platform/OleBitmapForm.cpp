/*
 * Stores a bitmap as 24-bit BMP file bytes in memory and builds a bitmap back from them.
 */
#include "platform/OleBitmapForm.h"

#include "platform/BmpFile.h"

namespace orvane {

std::vector<uint8_t> EncodeOleBitmap(const TBitmap& bitmap)
{
    return WriteBmpImage(bitmap.Image(), 24);
}

std::unique_ptr<TBitmap> DecodeOleBitmap(const std::vector<uint8_t>& bytes)
{
    return ReadBmpBitmap(bytes.data(), bytes.size());
}

} // namespace orvane
