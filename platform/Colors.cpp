#include "platform/Types.h"

#include <array>

namespace orvane {

namespace {

// The system colours, by index, as a light desktop theme shows them.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(200, 200, 200), // scroll bar
    RGB(58, 110, 165),  // background
    RGB(0, 84, 227),    // active caption
    RGB(122, 150, 223), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application workspace
    RGB(51, 153, 255),  // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(67, 78, 84),    // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(0, 0, 0),       // (unused)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

} // namespace

TColor ColorToRGB(TColor c)
{
    if (c < 0) {
        uint32_t index = static_cast<uint32_t>(c) & 0xFF;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    return c & 0xFFFFFF;
}

} // namespace orvane
