// DXF colour numbers of RGB colours: a list of exact colours (the named ones
// first, then the DXF palette's numbers 11 to 249), and for every other
// colour a table indexed by the top bits of red, green and blue.

#include "formats/DxfMetafilePlayer.h"

#include <array>
#include <unordered_map>

namespace orvane::dxf {

namespace {

// Red goes in the low byte, so rgb(255, 0, 0) is 0x0000FF. Nothing is masked: each part must be 0
// to 255 or it spills into the next byte.
constexpr uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The DXF palette colour of numbers 10 to 249: 24 hues 15 degrees apart,
// each at five brightness levels, full and pale in turn.
uint32_t paletteColour(int number)
{
    static constexpr int full[5] = {255, 189, 129, 104, 79};
    static constexpr int pale[5] = {170, 126, 86, 69, 53};
    // The division comes first to drop the last digit, which picks the level and not the hue.
    // Number 35 gives hue 30, level 2, top 129 and, being odd, low 86; it ends as rgb(129, 107,
    // 86).
    const int hue = (number - 10) / 10 * 15;
    const int level = number % 10 / 2;
    const int top = full[level];
    const int low = number % 2 ? pale[level] : 0;
    const int sector = hue / 60;
    const double f = (hue % 60) / 60.0;
    // The fraction f is 0, 0.25, 0.5 or 0.75, all exact in a double. The cut to whole numbers
    // matters because these colours are looked up by equality: rounding 107.5 up would make a
    // different key.
    const int rising = int(low + (top - low) * f);
    const int falling = int(top - (top - low) * f);
    // Hues run from 0 to 345, so the default case is sector 5, from magenta back towards red.
    switch (sector) {
    case 0: return rgb(top, rising, low);
    case 1: return rgb(falling, top, low);
    case 2: return rgb(low, top, rising);
    case 3: return rgb(low, falling, top);
    case 4: return rgb(rising, low, top);
    default: return rgb(top, low, falling);
    }
}

const std::unordered_map<uint32_t, int32_t>& exactColours()
{
    // Built on the first call and shared, unchanged, by later ones.
    static const std::unordered_map<uint32_t, int32_t> table = [] {
        std::unordered_map<uint32_t, int32_t> t;
        const std::pair<uint32_t, int32_t> named[] = {
            {0x0000FF, 1},   {0x00FFFF, 2},   {0x00FF00, 3},   {0xFFFF00, 4},   {0xFF0000, 5},
            {0xFF00FF, 6},   {0x808080, 8},   {0x414141, 8},   {0xC0C0C0, 9},   {0x000080, 14},
            {0x008080, 44},  {0x008000, 74},  {0x808000, 135}, {0x800000, 154}, {0x800080, 224},
            {0x333333, 250}, {0x505050, 251}, {0x696969, 252}, {0x828282, 253}, {0xBEBEBE, 254},
            {0xFFFFFF, 255}, {0x1FFFFFFF, 0}};
        // These must go in before the palette, since emplace leaves an existing key alone. Number
        // 50 works out to 0x00FFFF, which thus stays 2.
        for (const auto& [colour, number] : named)
            t.emplace(colour, number);
        // A palette colour already named keeps the named number.
        for (int number = 11; number <= 249; ++number)
            if (number != 130 && number != 170)
                t.emplace(paletteColour(number), number);
        return t;
    }();
    return table;
}

// Red moves fastest, then green, then blue: 8 by 8 by 4 entries. The order is tied to the index
// sum in DXFColourNumberOf, so the two must change together.
constexpr std::array<uint8_t, 256> NearColours = {
    0,   1,   3,   2,   5,   6,   4,   0,   1,   251, 19,  1,   1,   22,  1,   20,  //
    116, 76,  67,  35,  34,  32,  1,   1,   86,  1,   1,   1,   44,  1,   1,   30,  //
    84,  1,   74,  64,  54,  42,  33,  1,   92,  82,  72,  1,   62,  1,   1,   40,  //
    1,   1,   1,   102, 1,   1,   1,   1,   90,  80,  1,   70,  1,   60,  1,   50,  //
    168, 196, 206, 216, 224, 232, 1,   230, 148, 251, 199, 1,   1,   1,   1,   1,   //
    138, 119, 8,   17,  15,  1,   1,   1,   126, 1,   67,  252, 25,  13,  1,   1,   //
    114, 1,   95,  75,  55,  33,  1,   1,   112, 1,   1,   93,  83,  43,  1,   1,   //
    1,   1,   1,   1,   1,   1,   1,   1,   110, 1,   1,   1,   1,   1,   1,   1,   //
    164, 182, 194, 204, 202, 212, 1,   220, 162, 1,   1,   1,   1,   1,   1,   1,   //
    152, 1,   1,   195, 215, 1,   1,   1,   144, 1,   145, 173, 163, 203, 1,   1,   //
    134, 1,   135, 163, 253, 1,   1,   1,   122, 1,   1,   103, 113, 254, 1,   11,  //
    1,   1,   1,   1,   1,   1,   1,   31,  120, 1,   1,   1,   1,   81,  71,  41,  //
    5,   180, 1,   190, 1,   200, 1,   210, 160, 1,   1,   1,   1,   1,   1,   1,   //
    1,   1,   1,   1,   1,   1,   1,   1,   150, 1,   1,   1,   1,   1,   1,   1,   //
    171, 1,   1,   1,   1,   1,   1,   1,   140, 1,   1,   1,   1,   161, 191, 201, //
    1,   1,   1,   1,   1,   151, 1,   1,   130, 1,   1,   1,   1,   111, 1,   254};

} // namespace

int32_t DXFColourNumberOf(uint32_t colour)
{
    // Black is not in the exact list and would otherwise take entry 0 of NearColours, number 0.
    if (colour == 0)
        return 7;
    const auto& exact = exactColours();
    // Exact matches must come first, as the table is coarse: rgb(129, 0, 0) is 14 here but would
    // get 5 from entry 4.
    if (const auto it = exact.find(colour); it != exact.end())
        return it->second;
    // Three bits of red, three of green and two of blue give at most 7 + 56 + 192 = 255, so the
    // index stays inside the table; bits above the blue byte are ignored. For example, rgb(240,
    // 100, 50) gives 7 + 3 * 8 + 0 = 31, which holds number 30.
    const uint32_t index = (colour >> 5 & 7) + (colour >> 13 & 7) * 8 + (colour >> 22 & 3) * 64;
    return NearColours[index];
}

} // namespace orvane::dxf
