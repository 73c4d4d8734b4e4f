/*
 * Builds the file front to back in one string: a blank header, the data pages of the sections, the
 * section map, then the page map. One counter numbers the pages, and each data page is noted
 * twice, in its section for the section map and in the page map's list. The two maps are written
 * after the pages they describe, and the header fields that lead to them are filled in and
 * scrambled last, once the addresses are known.
 */
#include "tests/support/Dwg2004File.h"

#include "tests/support/DwgBitWriter.h"

#include <algorithm>

namespace orvane::test {

namespace {

// A system page: type, decompressed size, compressed size, compression 2,
// checksum, then the codes (with their end code).
std::string SystemPage(uint32_t type, const std::string& data, Dwg2004Coding coding)
{
    // Compressed first because the head in front of the codes holds their size.
    const std::string codes = CompressDwg2004(data, coding);
    std::string page;
    PutLe32(page, type);
    PutLe32(page, uint32_t(data.size()));
    PutLe32(page, uint32_t(codes.size()));
    PutLe32(page, 2);
    PutLe32(page, 0);
    return page + codes;
}

struct Section {
    std::string Name;
    std::string Data;
    uint64_t Size = 0;
    std::vector<std::pair<uint32_t, uint32_t>> Pages; // number, data size
};

} // namespace

Dwg2004File BuildDwg2004(const std::array<std::string, 4>& sections, const Dwg2004Options& options)
{
    std::vector<Section> list;
    const char* names[4] = {"Header", "Classes", "Handles", "AcDbObjects"};
    for (int i = 0; i < 4; ++i) {
        // Extra sections go in between Classes and Handles, which shifts the ids of the sections
        // after them.
        if (i == 2)
            for (const auto& [name, data] : options.ExtraSections)
                list.push_back({name, data, data.size(), {}});
        std::string data = sections[size_t(i)];
        if (i == 1)
            data += std::string(8, '\0');
        list.push_back({names[i], data, data.size(), {}});
    }

    Dwg2004File file;
    std::string& out = file.Bytes;
    out.assign(0x100, '\0');
    out.replace(0, 6, "AC1018");
    out[0x18] = char(options.SecurityFlags);
    SetLe32(out, 0x0D, options.PreviewAddress);
    out += options.Prefix;

    // Page map entries: number, size of the page in the file.
    std::vector<std::pair<int32_t, uint32_t>> pageMap;
    // The page map holds sizes and no addresses, so a page's address is 0x100 plus the sizes
    // listed before it. Entry and bytes must therefore be added together and in the same order.
    auto place = [&](int32_t number, const std::string& page) {
        pageMap.push_back({number, uint32_t(page.size())});
        out += page;
    };
    // The prefix is listed as a page of its own so that addresses run on.
    uint32_t next = 1;
    if (!options.Prefix.empty())
        pageMap.push_back({int32_t(next++), uint32_t(options.Prefix.size())});
    for (auto& s : list) {
        // Data is cut every 0x7400 (29696) bytes before compression: 40000 bytes make pages of
        // 29696 and 10304. An empty section still gets one page.
        for (size_t at = 0; at < s.Data.size() || (at == 0 && s.Data.empty()); at += 0x7400) {
            const std::string codes =
                CompressDwg2004(std::string_view(s.Data).substr(at, 0x7400), options.Coding);
            const uint32_t number = next++;
            s.Pages.push_back({number, uint32_t(codes.size())});
            // The 32 bytes of page head count in the page map's size but not in the section's data
            // size.
            place(int32_t(number), std::string(32, '\0') + codes);
            // Holds once at most, as the gap itself makes the list longer: after the first data
            // page if there is a prefix, otherwise after the second.
            if (options.GapEntry && pageMap.size() == 2) {
                const std::string gap(48, '\x55');
                pageMap.push_back({-1, uint32_t(gap.size())});
                out += gap;
            }
            if (s.Data.empty())
                break;
        }
    }

    // The section map: a head, an empty first description, then each section.
    std::string map;
    PutLe32(map, uint32_t(list.size() + 1));
    PutLe32(map, 2);
    PutLe32(map, 0x7400);
    PutLe32(map, 0);
    PutLe32(map, uint32_t(list.size() + 1));
    auto describe = [&](const std::string& name, uint64_t size,
                        const std::vector<std::pair<uint32_t, uint32_t>>& pages, uint32_t id) {
        PutLe32(map, uint32_t(size));
        PutLe32(map, uint32_t(size >> 32));
        PutLe32(map, uint32_t(pages.size()));
        PutLe32(map, 0x7400);
        PutLe32(map, 1);
        PutLe32(map, 2);
        PutLe32(map, id);
        PutLe32(map, 0);
        std::string fullName = name.empty() ? std::string() : "AcDb:" + name;
        fullName.resize(64, '\0');
        map += fullName;
        uint64_t start = 0;
        for (const auto& [number, dataSize] : pages) {
            PutLe32(map, number);
            PutLe32(map, dataSize);
            PutLe32(map, uint32_t(start));
            PutLe32(map, uint32_t(start >> 32));
            // Offsets count uncompressed data, so they advance by the full page size whatever the
            // codes took.
            start += 0x7400;
        }
    };
    describe("", 0, {}, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        // The section keeps its pages and id and only its name changes, so a search by name does
        // not find it.
        const bool omitted = options.OmitSection >= 0 && s.Name == names[options.OmitSection];
        describe(omitted ? "Omitted" : s.Name, s.Size, s.Pages, uint32_t(i + 1));
    }
    const uint32_t sectionMapId = next++;
    file.SectionMapAt = out.size();
    place(int32_t(sectionMapId), SystemPage(0x4163003b, map, options.Coding));

    // The page map lists itself last.
    const uint32_t pageMapId = next++;
    // The size stays 0 because the page's compressed size depends on this very list.
    pageMap.push_back({int32_t(pageMapId), 0});
    std::string pages;
    for (const auto& [number, size] : pageMap) {
        PutLe32(pages, uint32_t(number));
        PutLe32(pages, size);
        // A negative number marks a gap, whose entry carries four more words: 24 bytes instead of
        // 8.
        if (number < 0)
            for (uint32_t w : {0u, 0u, 0u, 0u})
                PutLe32(pages, w);
    }
    file.PageMapAt = out.size();
    const std::string pageMapPage = SystemPage(0x41630e3b, pages, options.Coding);
    out += pageMapPage;

    // The second header: the fields the reader takes, then scrambled.
    SetLe32(out, 0xD4, uint32_t(file.PageMapAt - 0x100));
    SetLe32(out, 0xDC, options.SectionMapId >= 0 ? uint32_t(options.SectionMapId) : sectionMapId);
    // Each byte takes the next state, so start value and order matter: the first state is 0x29E2C0
    // and byte 0x80 is XORed with 0x29. The same pass again restores the fields, and anything
    // stored in this range must be set before it.
    uint32_t state = 1;
    for (size_t at = 0x80; at < 0x100; ++at) {
        state = state * 0x343FD + 0x269EC3;
        out[at] = char(uint8_t(out[at]) ^ uint8_t(state >> 16));
    }
    return file;
}

} // namespace orvane::test
