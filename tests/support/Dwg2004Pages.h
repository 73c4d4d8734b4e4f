#pragma once
// Compresses page data the way an R2004 DWG file stores it, so that tests,
// fuzz seeds and benchmarks can build compressed pages of their own. The
// coder uses long and short literal runs, literals carried by a match, and
// all three match forms, each where its range fits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::test {

// One match form to prefer where several fit: 0 picks the shortest.
struct Dwg2004Coding {
    int PreferForm = 0; // 1: 0x10..0x1F, 2: 0x20..0x3F, 3: 0x40..0xFF
};

// The compressed form of Data (at most one page of 0x7400 bytes), ending
// with the three-byte end code 0x11 0x00 0x00.
std::string CompressDwg2004(std::string_view data, Dwg2004Coding coding = {});

// The codes for single pieces, for hand-made pages.
std::string Dwg2004LiteralRun(std::string_view bytes); // four bytes or more
// A match of Count bytes from Distance back, then up to three literals.
std::string Dwg2004Match(int form, size_t count, size_t distance, std::string_view literals = {});

} // namespace orvane::test
