#pragma once
// Pictures and picture headers read from files: the preview picture at the
// head of a drawing file, and the resolution of a BMP file.

#include "platform/Bitmap.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

class TStream;

// The largest preview picture read from a drawing file.
constexpr int64_t MaxPreviewPixels = int64_t(4096) * 4096;

// The bytes of a drawing's head before its first section's name: the
// signature, the version, the section count and the first section's length.
constexpr int64_t PreviewHeaderSize = 15;

// The preview picture at the head of a native drawing file, or a null image
// when the file is not a drawing, has no preview first, or the preview is
// malformed. A file that cannot be opened raises EFOpenError, one shorter
// than PreviewHeaderSize EReadError.
QImage ReadDrawingPreviewImage(const std::string& fileName);
// The same from a stream positioned at the head of a drawing file.
QImage ReadDrawingPreviewImage(TStream& stream);
// The preview as a bitmap, or null when there is none.
std::unique_ptr<TBitmap> LoadDrawingPreview(const std::string& fileName);

// The horizontal resolution of a BMP file in dots per inch, 0 when the file is
// not a BMP file or keeps no resolution. Reads the headers only. A file that
// cannot be opened raises EFOpenError.
int GetBitmapFileDPI(const std::string& fileName);

} // namespace orvane
