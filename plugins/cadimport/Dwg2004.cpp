#include "plugins/cadimport/Dwg2004.h"

#include "plugins/cadimport/DwgBits.h"

#include <algorithm>
#include <cstring>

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

    void Literals(size_t count)
    {
        if (count > size_t(SrcEnd - Src) || count > size_t(DstEnd - Dst))
            RaiseDamagedDwg();
        std::memcpy(Dst, Src, count);
        Src += count;
        Dst += count;
    }

    // Byte by byte: a distance below the count repeats the last bytes.
    void Match(size_t count, size_t distance)
    {
        if (distance > size_t(Dst - Begin) || count > size_t(DstEnd - Dst))
            RaiseDamagedDwg();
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

size_t Decompress2004(std::string& target, const uint8_t* src, size_t srcLen, size_t maxOut)
{
    const size_t share = std::min(maxOut, PageShare2004);
    const size_t at = target.size();
    target.resize(at + share, '\0');
    return TPageDecoder(src, srcLen, reinterpret_cast<uint8_t*>(target.data()) + at, share).Run();
}

} // namespace orvane::cad
