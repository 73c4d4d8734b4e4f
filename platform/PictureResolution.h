#pragma once
// The resolution a PNG or JPEG picture file records, read from its head
// without decoding the pixels: the PNG pHYs chunk (when its unit is the
// metre) and the JPEG JFIF density (dots per inch or per centimetre). BMP
// files keep theirs in the info header, which the bitmap utilities read.
//
// The bytes are hostile: every chunk and segment length is checked against
// the file, at most a fixed number of them is walked, and a damaged head
// gives 0.

#include <string>

namespace orvane {

// Dots per inch (rounded), 0 when the file records none, is not a PNG or
// JPEG file, or its head is damaged. A file that cannot be opened raises
// EFOpenError.
int PictureFileDpi(const std::string& fileName);

} // namespace orvane
