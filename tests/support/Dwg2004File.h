#pragma once
// Builds R2004 DWG files ("AC1018") around given section contents, the way
// the format stores them: every section cut into pages of 0x7400 bytes and
// compressed, a section map and a page map as compressed system pages, and
// the second header scrambled. Tests, fuzz seeds and benchmarks use it.

#include "tests/support/Dwg2004Pages.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {

struct Dwg2004Options {
    uint8_t SecurityFlags = 0; // byte 0x18
    uint32_t PreviewAddress = 0; // at 0x0D
    // A free gap in the file, listed in the page map with a negative number.
    bool GapEntry = false;
    // Further sections (name without "AcDb:", content) placed between the
    // four the reader takes.
    std::vector<std::pair<std::string, std::string>> ExtraSections;
    // Leaves section I (0 Header .. 3 AcDbObjects) out of the section map.
    int OmitSection = -1;
    // Overrides the section map's page number in the second header.
    int64_t SectionMapId = -1;
    Dwg2004Coding Coding;
    // Bytes placed before the pages (a preview, for instance), at 0x100.
    std::string Prefix;
};

struct Dwg2004File {
    std::string Bytes;
    size_t PageMapAt = 0;    // start of the page map's system page
    size_t SectionMapAt = 0; // start of the section map's system page
};

// Sections: Header, Classes, Handles, AcDbObjects as the rebuilt stream is to
// hold them (the Classes section is stored 8 bytes longer, as files do).
Dwg2004File BuildDwg2004(const std::array<std::string, 4>& sections, const Dwg2004Options& options = {});

} // namespace orvane::test
