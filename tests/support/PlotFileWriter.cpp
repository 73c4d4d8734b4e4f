/*
 * Builds plot data in memory, as byte vectors for raster rows and as strings for escape sequences
 * and numbers. The row encoders walk a row from left to right and keep no state between calls, so
 * the caller passes the row above as the seed where a method needs it. An encoded row then goes
 * through PclRow, which puts its length in front.
 */
#include "tests/support/PlotFileWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace orvane::test {

TBytes EncodeRunLength(const TBytes& row)
{
    TBytes out;
    for (size_t i = 0; i < row.size();) {
        // A run stops at 256 so that its count less one fits a byte: five bytes of 7 become 4, 7.
        size_t n = 1;
        while (i + n < row.size() && n < 256 && row[i + n] == row[i])
            ++n;
        out.push_back(uint8_t(n - 1));
        out.push_back(row[i]);
        i += n;
    }
    return out;
}

TBytes EncodePackBits(const TBytes& row)
{
    TBytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t n = 1;
        while (i + n < row.size() && n < 128 && row[i + n] == row[i])
            ++n;
        if (n >= 3) {
            // The negative count marks a repeat: a run of 3 gives -2 (0xFE), and the longest, 128,
            // gives -127, which stays clear of -128, the PackBits no-op.
            out.push_back(uint8_t(int8_t(1 - int(n))));
            out.push_back(row[i]);
            i += n;
            continue;
        }
        // A literal run up to the next run of three.
        size_t end = i;
        // No run of three starts at i, so end advances at least once and the count below cannot
        // wrap.
        while (end < row.size() && end - i < 128) {
            if (end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2])
                break;
            ++end;
        }
        out.push_back(uint8_t(end - i - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(end));
        i = end;
    }
    return out;
}

TBytes EncodeDeltaRow(const TBytes& seed, const TBytes& row)
{
    TBytes out;
    size_t cursor = 0;
    size_t i = 0;
    while (i < row.size()) {
        if (i < seed.size() && row[i] == seed[i]) {
            ++i;
            continue;
        }
        size_t n = 1;
        // One command replaces at most 8 bytes, as the count less one has three bits. Bytes beyond
        // the end of the seed count as changed.
        while (n < 8 && i + n < row.size() && !(i + n < seed.size() && row[i + n] == seed[i + n]))
            ++n;
        size_t offset = i - cursor;
        out.push_back(uint8_t((n - 1) << 5 | std::min<size_t>(offset, 31)));
        // A field of 31 announces more offset bytes, and a byte of 255 announces another. Offset
        // 40 gives 31, then 9; offset 31 still needs a 0 after it.
        if (offset >= 31) {
            offset -= 31;
            while (offset >= 255) {
                out.push_back(255);
                offset -= 255;
            }
            out.push_back(uint8_t(offset));
        }
        out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + n));
        i += n;
        cursor = i;
    }
    return out;
}

namespace {

uint32_t PixelAt(const TBytes& bytes, size_t x, uint32_t outside)
{
    if (x * 3 + 2 >= bytes.size())
        return outside;
    return uint32_t(bytes[x * 3]) << 16 | uint32_t(bytes[x * 3 + 1]) << 8 | bytes[x * 3 + 2];
}

// The closing byte is below 255, so an extra of exactly 255 is written as 255, 0.
void PushCount(TBytes& out, size_t extra)
{
    while (extra >= 255) {
        out.push_back(255);
        extra -= 255;
    }
    out.push_back(uint8_t(extra));
}

// A new pixel: a two-byte change of Up where it is small enough, else the
// three-byte form. Gives the pixel as it decodes.
uint32_t PushPixel(TBytes& out, uint32_t rgb, uint32_t up)
{
    const int dr = int(rgb >> 16 & 255) - int(up >> 16 & 255);
    const int dg = int(rgb >> 8 & 255) - int(up >> 8 & 255);
    const int db = int(rgb & 255) - int(up & 255);
    // Each change must fit five signed bits. Blue is stored halved, so only an even change
    // qualifies: -6 is kept as -3, bits 29.
    if (dr >= -16 && dr <= 15 && dg >= -16 && dg <= 15 && db % 2 == 0 && db / 2 >= -16 && db / 2 <= 15) {
        const unsigned v = 0x8000u | unsigned(dr & 31) << 10 | unsigned(dg & 31) << 5 | unsigned((db / 2) & 31);
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
        return rgb;
    }
    // The shift clears the top bit, which is set in the two-byte form, and drops the lowest blue
    // bit: 0xFF8001 is written as 0x7FC000 and decodes as 0xFF8000.
    const uint32_t v = rgb >> 1;
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
    return rgb & 0xFFFFFE;
}

} // namespace

TBytes EncodeNearReplacement(const TBytes& seed, const TBytes& row)
{
    TBytes out;
    const size_t pixels = row.size() / 3;
    uint32_t cache = 0xFFFFFF;
    size_t x = 0;
    size_t lastWritten = 0; // the first pixel after the last command
    while (x < pixels) {
        const uint32_t rgb = PixelAt(row, x, 0);
        // Kept pixels are only counted by the next command, so those at the end of the row write
        // nothing.
        if (x * 3 + 2 < seed.size() && rgb == PixelAt(seed, x, 0)) {
            ++x;
            continue;
        }
        const size_t keep = x - lastWritten;
        size_t run = 1;
        while (x + run < pixels && PixelAt(row, x + run, 0) == rgb)
            ++run;
        const uint32_t west = x == 0 ? 0xFFFFFF : PixelAt(row, x - 1, 0);
        int source = 0;
        if (x > 0 && rgb == west)
            source = 1;
        else if (rgb == cache)
            source = 3;
        size_t count = 1;
        const bool isRun = run >= 2;
        if (isRun) {
            count = run;
        } else {
            // Literal pixels up to the next repeat or kept pixel.
            while (x + count < pixels && count < 40) {
                const uint32_t next = PixelAt(row, x + count, 0);
                // The outside value has a bit no 24-bit pixel has, so the last pixel never looks
                // like the start of a repeat.
                if (next == PixelAt(row, x + count + 1, 1u << 31) ||
                    ((x + count) * 3 + 2 < seed.size() && next == PixelAt(seed, x + count, 0)))
                    break;
                ++count;
            }
        }
        // A run has at least two pixels and a literal at least one, so the field stores the
        // excess. Keeping 5 and then a run of 12 new pixels gives 0x9F, followed by 2 and 3: the
        // keep excess comes before the count excess.
        const size_t field = count - (isRun ? 2 : 1);
        out.push_back(uint8_t((isRun ? 0x80 : 0) | source << 5 | std::min<size_t>(keep, 3) << 3 |
                              std::min<size_t>(field, 7)));
        if (keep >= 3)
            PushCount(out, keep - 3);
        if (field >= 7)
            PushCount(out, field - 7);
        for (size_t k = 0; k < (isRun ? 1 : count); ++k) {
            const uint32_t p = PixelAt(row, x + k, 0);
            // The command already names where this pixel comes from, so no bytes follow for it and
            // the cache stays as it was.
            if (k == 0 && source != 0)
                continue;
            // The cache takes the pixel as decoded, without a lost blue bit, to match what a
            // reader holds.
            cache = PushPixel(out, p, PixelAt(seed, x + k, 0));
        }
        x += count;
        lastWritten = x;
    }
    return out;
}

std::string PclEscape(char group, const std::string& parameters)
{
    return std::string("\x1b*") + group + parameters;
}

std::string PclRow(const TBytes& data, int mode)
{
    std::string s;
    // The lowercase m lets the sequence go on and the capital W ends it: mode 3 with 5 bytes gives
    // ESC*b3m5W.
    if (mode >= 0)
        s = PclEscape('b', std::to_string(mode) + "m" + std::to_string(data.size()) + "W");
    else
        s = PclEscape('b', std::to_string(data.size()) + "W");
    s.append(data.begin(), data.end());
    return s;
}

std::string PclConfigure(uint8_t colorSpace, uint8_t encoding, uint8_t bitsPerIndex)
{
    std::string s = PclEscape('v', "6W");
    for (const uint8_t b : {colorSpace, encoding, bitsPerIndex, uint8_t(8), uint8_t(8), uint8_t(8)})
        s += char(b);
    return s;
}

std::string PclPaletteEntry(int index, int red, int green, int blue)
{
    return PclEscape('v', std::to_string(red) + "a" + std::to_string(green) + "b" + std::to_string(blue) + "c" +
                              std::to_string(index) + "I");
}

std::string EncodePENumber(int64_t value, bool base32)
{
    // The sign goes into the lowest bit: 5 becomes 10 and -5 becomes 11.
    uint64_t v = value < 0 ? uint64_t(-value) * 2 + 1 : uint64_t(value) * 2;
    const unsigned base = base32 ? 32 : 64;
    const int terminator = base32 ? 95 : 191;
    std::string s;
    // Digits go out lowest first, and the last uses a higher character range that marks the end.
    // In base 64, 100 becomes 200, written as characters 71 and 194.
    while (v >= base) {
        s += char(63 + v % base);
        v /= base;
    }
    s += char(terminator + int(v));
    return s;
}

} // namespace orvane::test
