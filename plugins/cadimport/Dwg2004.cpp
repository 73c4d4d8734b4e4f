#include "plugins/cadimport/Dwg2004.h"

#include "plugins/cadimport/DwgBits.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace orvane::cad {

namespace {

// Walks one page's codes; every length and distance is checked against
// what is left of the source and of the page's share.
class TPageDecoder {
public:
    TPageDecoder(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen)
        : Src(src), SrcEnd(src + srcLen), Begin(dst), Dst(dst), DstEnd(dst + dstLen)
    {
    }

    size_t Run()
    {
        while (Dst < DstEnd && Src < SrcEnd) {
            const unsigned c = *Src++;
            if (c < 0x10) {
                const size_t count = c == 0 ? LongLength(0x12) : c + 3;
                Literals(count);
                continue;
            }
            size_t count;
            uint32_t v;
            if (c < 0x20) {
                count = c == 0x10 ? LongLength(9) : (c & 0x0F) + 2;
                v = Word() + 0xFFFC;
            } else if (c < 0x40) {
                count = c == 0x20 ? LongLength(0x21) : (c & 0x1F) + 2;
                v = Word();
            } else {
                count = (c >> 4) - 1;
                v = (c & 0x0F) + 16 * uint32_t(Byte());
            }
            Match(count, (v >> 2) + 1);
            Literals(v & 3);
        }
        return size_t(Dst - Begin);
    }

private:
    uint8_t Byte()
    {
        if (Src >= SrcEnd)
            RaiseDamagedDwg();
        return *Src++;
    }

    uint32_t Word()
    {
        const uint32_t lo = Byte();
        return lo | uint32_t(Byte()) << 8;
    }

    // Base, plus 0xFF for every zero byte, plus the first byte that is not.
    size_t LongLength(size_t base)
    {
        for (size_t n = base;; n += 0xFF)
            if (const uint8_t b = Byte())
                return n + b;
    }

    // A run that reaches past the share is cut at it, and the page ends
    // there: the stored Classes section, for one, is compressed with the
    // eight bytes behind its share.
    void Literals(size_t count)
    {
        if (count > size_t(SrcEnd - Src))
            RaiseDamagedDwg();
        const size_t n = std::min(count, size_t(DstEnd - Dst));
        std::memcpy(Dst, Src, n);
        Src += count;
        Dst += n;
    }

    // Byte by byte: a distance below the count repeats the last bytes.
    void Match(size_t count, size_t distance)
    {
        if (distance > size_t(Dst - Begin))
            RaiseDamagedDwg();
        count = std::min(count, size_t(DstEnd - Dst));
        for (const uint8_t* from = Dst - distance; count; --count)
            *Dst++ = *from++;
    }

    const uint8_t* Src;
    const uint8_t* SrcEnd;
    uint8_t* Begin;
    uint8_t* Dst;
    uint8_t* DstEnd;
};

} // namespace

namespace {

size_t DecompressShare(std::string& target, const uint8_t* src, size_t srcLen, size_t share)
{
    const size_t at = target.size();
    target.resize(at + share, '\0');
    return TPageDecoder(src, srcLen, reinterpret_cast<uint8_t*>(target.data()) + at, share).Run();
}

} // namespace

size_t Decompress2004(std::string& target, const uint8_t* src, size_t srcLen, size_t maxOut)
{
    return DecompressShare(target, src, srcLen, std::min(maxOut, PageShare2004));
}

} // namespace orvane::cad

namespace orvane::cad {

namespace {

// The rebuilt stream is kept within this many times the file: a real
// drawing compresses far less, and a forged map must not ask for gigabytes.
constexpr uint64_t MaxExpansion = 256;

uint32_t U32(std::string_view bytes, size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        RaiseDamagedDwg();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(std::string& bytes, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
}

// One section as the section map describes it.
struct TSectionDesc {
    bool Found = false;
    uint64_t Size = 0;
    struct TPage {
        uint32_t Number = 0;
        uint32_t DataSize = 0;
    };
    std::vector<TPage> Pages;
};

class TRebuilder {
public:
    explicit TRebuilder(std::string_view image) : Image(image) {}

    std::string Run()
    {
        // The second header's fields lie in its scrambled block.
        if (Image.size() < 0x101)
            RaiseDamagedDwg();
        std::string head(Image.substr(0x80, 0x81));
        uint32_t state = 1;
        for (char& c : head) {
            state = state * 0x343FD + 0x269EC3;
            c = char(uint8_t(c) ^ uint8_t(state >> 16));
        }
        const uint32_t pageMapAt = U32(head, 0xD4 - 0x80);
        const uint32_t sectionMapId = U32(head, 0xDC - 0x80);

        std::string work;
        ReadSystemPage(uint64_t(pageMapAt) + 0x100, work);
        ReadPageMap(work);
        ReadSystemPage(PageAddress(sectionMapId) - 0x20, work);
        FindSections(work);

        uint64_t total = Rebuilt2004HeaderSize;
        for (const auto& d : Sections) {
            if (!d.Found || d.Size > uint64_t(d.Pages.size()) * PageShare2004)
                RaiseDamagedDwg();
            total += d.Size;
        }
        if (total > MaxExpansion * Image.size() + Rebuilt2004HeaderSize)
            RaiseDamagedDwg();
        std::string out;
        out.reserve(size_t(total));
        out.assign(Rebuilt2004HeaderSize, '\0');
        out.replace(0, 6, "AC1018");
        out[0x15] = 4;
        for (int i = 0; i < 4; ++i)
            AppendSection(out, i);
        return out;
    }

private:
    // Where the page map placed page Number.
    uint64_t PageAddress(uint32_t number) const
    {
        const auto it = Address.find(number);
        if (it == Address.end())
            RaiseDamagedDwg();
        return it->second;
    }

    // A system page: a 20-byte head (type, decompressed size, compressed
    // size, compression, checksum), then its codes; the last three bytes are
    // the end code, which the page's length leaves out. The maps of a large
    // drawing are larger than one data page's share: a system page takes
    // the size its head gives, within what the file can hold.
    void ReadSystemPage(uint64_t at, std::string& target)
    {
        if (at > Image.size() || Image.size() - at < 20)
            RaiseDamagedDwg();
        const uint32_t decompressed = U32(Image, size_t(at) + 4);
        const uint32_t compressed = U32(Image, size_t(at) + 8);
        if (compressed < 3 || compressed - 3 > Image.size() - size_t(at) - 20 ||
            decompressed > MaxExpansion * Image.size())
            RaiseDamagedDwg();
        target.clear();
        const auto* src = reinterpret_cast<const uint8_t*>(Image.data()) + at + 20;
        DecompressShare(target, src, compressed - 3, size_t(decompressed) + 4);
        // The page's last four bytes are zero whatever it produced.
        for (size_t k = 0; k < 4 && k < target.size(); ++k)
            target[target.size() - 1 - k] = '\0';
    }

    // Entries (page number, size) in file order from 0x120 on; a negative
    // number is a gap that carries four more words.
    void ReadPageMap(std::string_view map)
    {
        Address.clear();
        uint64_t running = 0x120;
        for (size_t p = 0; map.size() - p >= 8;) {
            const auto number = int32_t(U32(map, p));
            const auto size = int32_t(U32(map, p + 4));
            p += 8;
            if (number >= 0)
                Address[uint32_t(number)] = running;
            if (size >= 0 && uint64_t(size) < Image.size())
                running += uint64_t(size);
            if (number < 0) {
                if (map.size() - p < 16)
                    break;
                p += 16;
            }
        }
    }

    void FindSections(std::string_view map)
    {
        static constexpr const char* Names[4] = {"Header", "Classes", "Handles", "AcDbObjects"};
        for (auto& d : Sections)
            d = {};
        for (size_t at = 0x74; map.size() >= 0x60 && at < map.size() - 0x60;) {
            const uint64_t size = uint64_t(U32(map, at)) | uint64_t(U32(map, at + 4)) << 32;
            const uint32_t pageCount = U32(map, at + 8);
            std::string_view name = map.substr(at + 37, 59);
            name = name.substr(0, std::min(name.find('\0'), name.size()));
            const size_t pagesAt = at + 0x60;
            if (pageCount > (map.size() - pagesAt) / 16)
                RaiseDamagedDwg();
            for (int i = 0; i < 4; ++i) {
                if (name != Names[i] || pageCount == 0)
                    continue;
                TSectionDesc& d = Sections[i];
                d.Found = true;
                // The low 32 bits of the size are the section's length.
                d.Size = uint32_t(size);
                if (i == 1)
                    d.Size = d.Size >= 8 ? d.Size - 8 : 0;
                d.Pages.clear();
                for (uint32_t k = 0; k < pageCount; ++k)
                    d.Pages.push_back({U32(map, pagesAt + 16 * k), U32(map, pagesAt + 16 * k + 4)});
            }
            at = pagesAt + 16 * size_t(pageCount);
        }
    }

    // Locator I, then the section's pages in list order, each its share.
    void AppendSection(std::string& out, int i)
    {
        const TSectionDesc& d = Sections[i];
        const size_t start = out.size();
        const size_t locator = 25 + 9 * size_t(i);
        out[locator] = char(i);
        PutU32(out, locator + 1, uint32_t(start));
        PutU32(out, locator + 5, uint32_t(d.Size));
        uint64_t remaining = d.Size;
        for (const auto& page : d.Pages) {
            if (remaining == 0)
                break;
            const uint64_t at = PageAddress(page.Number);
            if (at > Image.size() || page.DataSize > Image.size() - at)
                RaiseDamagedDwg();
            Decompress2004(out, reinterpret_cast<const uint8_t*>(Image.data()) + at, page.DataSize,
                           size_t(remaining));
            remaining -= std::min<uint64_t>(remaining, PageShare2004);
        }
    }

    std::string_view Image;
    // Page number to the file offset of its data; any number the page map
    // lists (a large drawing has more than 512 pages).
    std::unordered_map<uint32_t, uint64_t> Address;
    TSectionDesc Sections[4];
};

} // namespace

std::string Rebuild2004(std::string_view image)
{
    return TRebuilder(image).Run();
}

} // namespace orvane::cad
