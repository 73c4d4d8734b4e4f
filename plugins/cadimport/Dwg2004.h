#pragma once
// The page container of an R2004 DWG file: its pages are compressed one by
// one, each page's output standing alone.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::cad {

// The most one page decompresses to.
inline constexpr size_t PageShare2004 = 0x7400;

// Decompresses one page of SrcLen bytes at Src and appends its share to
// Target: MaxOut bytes, at most one page's worth. A page that ends early
// leaves the rest of its share zero. Returns the bytes the page produced.
// A code that reaches before the page's output, or copies past its share or
// past its source, fails with EdwgError.
size_t Decompress2004(std::string& target, const uint8_t* src, size_t srcLen, size_t maxOut);

} // namespace orvane::cad
