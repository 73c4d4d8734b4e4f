#pragma once
// The page container of an R2004 DWG file: its pages are compressed one by
// one, each page's output standing alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::cad {

// The most one page decompresses to.
inline constexpr size_t PageShare2004 = 0x7400;

// Decompresses one page of SrcLen bytes at Src and appends its share to
// Target: MaxOut bytes, at most one page's worth. A page that ends early
// leaves the rest of its share zero; one that runs past it is cut at it.
// Returns the bytes the page produced. A code that reaches before the page's
// output, or reads past its source, fails with EdwgError.
size_t Decompress2004(std::string& target, const uint8_t* src, size_t srcLen, size_t maxOut);

// The rebuilt stream starts its sections here, behind its locators.
inline constexpr size_t Rebuilt2004HeaderSize = 80;

// Turns the image of an R2004 file ("AC1018") into the layout of the
// earlier versions: "AC1018", the locator count 4 at 0x15, four 9-byte
// locators from 25 (number, offset, size) and, from 80 on, the sections
// Header, Classes, Handles and AcDbObjects, each as long as its locator says.
// The second header is unscrambled, the page map and the section map read,
// and every page decompressed once into its place; page numbers are not
// limited (a large drawing has thousands of pages), nor are the maps to one
// page's share. A missing section, a page the page map does not place, a
// page or map reaching past the file, sections larger than their pages can
// hold, or a stream more than 256 times the file fail with EdwgError.
std::string Rebuild2004(std::string_view image);

} // namespace orvane::cad
