/*
 * Checks the mapping from colour index to colour value, including the special indexes and those
 * out of range.
 */
#include "plugins/cadimport/ColorIndex.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvane::cad {
namespace {

// Red is the low byte, so index 1 gives 0x0000FF. Indexes above 256 become clByBlock, while -3
// comes back unchanged.
TEST(CadColorIndex, Table)
{
    struct Case {
        int index;
        int32_t want;
    } cases[] = {
        {0, clByBlock},    {256, clByLayer},  {257, clByBlock},  {INT_MAX, clByBlock}, {-3, -3},
        {7, clDefaultColor}, {255, clDefaultColor}, {1, 0x0000FF}, {2, 0x00FFFF},     {3, 0x00FF00},
        {4, 0xFFFF00},     {5, 0xFF0000},     {6, 0xFF00FF},     {8, 0x414141},       {9, 0x808080},
        {10, 0x0000FF},    {11, 0xAAAAFF},    {20, 0x003FFF},    {250, 0x333333},     {254, 0xBEBEBE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorFromIndex(c.index), c.want) << c.index;
}

} // namespace
} // namespace orvane::cad
