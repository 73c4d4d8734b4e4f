/*
 * Checks how TPairReader cuts DXF text into pairs of a code line and a value line, and how it
 * converts values to numbers. NextPair leaves its result in Code and Value, and FloatValue and
 * IntValue then work on Value, so a test either calls NextPair first or sets Value by hand. Text
 * that does not convert raises EConvertError, which RaiseReadError restates as an EDxfReadError
 * with the line and value. Handles are the exception: bad ones give 0.
 */
#include "plugins/cadimport/DxfPairs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::cad {
namespace {

// Collects pairs up to and including the closing SEQEND. The limit of 100 keeps a reader that
// never delivers it from hanging the test; the overlong list then fails the comparison.
std::vector<std::pair<int, std::string>> Pairs(std::string_view text)
{
    TPairReader r(text);
    std::vector<std::pair<int, std::string>> out;
    for (int guard = 0; guard < 100; ++guard) {
        r.NextPair();
        out.emplace_back(r.Code, std::string(r.Value));
        if (r.Value == "SEQEND")
            break;
    }
    return out;
}

// Both an EOF pair and the plain end of the text come out as code 0 with SEQEND. In "0\nLINE\n8\n"
// the code 8 has no value line, so it is dropped and SEQEND follows LINE. Blanks around a value
// are kept, as " A " shows.
TEST(CadDxfPairs, LineEndsTable)
{
    using P = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char* what;
        std::string text;
        P want;
    } cases[] = {
        {"LF", "0\nLINE\n8\nA\n0\nEOF\n", P{{0, "LINE"}, {8, "A"}, {0, "SEQEND"}}},
        {"CR LF", "0\r\nLINE\r\n8\r\nA\r\n0\r\nEOF\r\n", P{{0, "LINE"}, {8, "A"}, {0, "SEQEND"}}},
        {"CR", "0\rLINE\r8\rA\r0\rEOF\r", P{{0, "LINE"}, {8, "A"}, {0, "SEQEND"}}},
        {"blank lines before a code", "0\nLINE\n\n\n8\n A \n0\nEOF\n", P{{0, "LINE"}, {8, " A "}, {0, "SEQEND"}}},
        {"leading blanks in a code", "  0\nLINE\n 10\n1.5\n0\nEOF\n", P{{0, "LINE"}, {10, "1.5"}, {0, "SEQEND"}}},
        {"EOF without a line end", "0\nLINE\n0\nEOF", P{{0, "LINE"}, {0, "SEQEND"}}},
        {"text ends after a code", "0\nLINE\n8\n", P{{0, "LINE"}, {0, "SEQEND"}}},
        {"empty text", "", P{{0, "SEQEND"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pairs(c.text), c.want);
    }
}

// Only CR LF counts as one line end. Here LF ends "a", CR ends an empty line, and reading past "b"
// returns "" with the position staying at the end.
TEST(CadDxfPairs, LfCrIsTwoLineEnds)
{
    TPairReader r("a\n\rb");
    EXPECT_EQ(r.ReadLine(), "a");
    EXPECT_EQ(r.ReadLine(), "");
    EXPECT_EQ(r.ReadLine(), "b");
    EXPECT_EQ(r.ReadLine(), "");
    EXPECT_EQ(r.ReadPos, r.TextEnd);
}

TEST(CadDxfPairs, LineNumbersCountEveryLineRead)
{
    TPairReader r("0\nSECTION\n\n2\nHEADER\n0\nEOF\n");
    r.NextPair();
    EXPECT_EQ(r.LineNo, 2);
    r.NextPair();
    EXPECT_EQ(r.LineNo, 5);
    EXPECT_EQ(r.PairStart, 10u);
}

// Covers a blank after the code, a non-digit and a number too large for an int. Blanks before a
// code are allowed, as the line end table shows.
TEST(CadDxfPairs, BadCodeLinesAreConversionErrors)
{
    for (const char* text : {"0 \nLINE\n0\nEOF\n", "x\nLINE\n0\nEOF\n", "99999999999\nLINE\n0\nEOF\n"}) {
        TPairReader r(text);
        EXPECT_THROW(r.NextPair(), EConvertError) << text;
    }
}

// A comma serves as decimal point, but not beside a real one. 1e39 is refused because it exceeds
// the single-precision range of about 3.4e38, though a double could hold it. Integers accept both
// 32-bit limits and refuse the next value up.
TEST(CadDxfPairs, NumbersTable)
{
    struct Case {
        const char* value;
        bool ok;
        double want;
    } floats[] = {
        {"1.5", true, 1.5}, {"1,5", true, 1.5},   {" -2.5 ", true, -2.5}, {"1e3", true, 1000},
        {"+4", true, 4},    {"1,5.2", false, 0}, {"abc", false, 0},     {"inf", false, 0},
        {"nan", false, 0},  {"1e39", false, 0},  {"", false, 0},        {"1.5x", false, 0},
    };
    for (const Case& c : floats) {
        TPairReader r;
        r.Value = c.value;
        if (c.ok)
            EXPECT_DOUBLE_EQ(r.FloatValue(), c.want) << c.value;
        else
            EXPECT_THROW(r.FloatValue(), EConvertError) << c.value;
    }
    struct IntCase {
        const char* value;
        bool ok;
        int want;
    } ints[] = {
        {"66", true, 66},  {"  1 ", true, 1}, {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {"1.0", false, 0}, {"", false, 0},             {"0x10", false, 0},
    };
    for (const IntCase& c : ints) {
        TPairReader r;
        r.Value = c.value;
        if (c.ok)
            EXPECT_EQ(r.IntValue(), c.want) << c.value;
        else
            EXPECT_THROW(r.IntValue(), EConvertError) << c.value;
    }
}

// HexValue never throws in these cases: empty, malformed or blank-led text gives 0, and so does
// "100000000", which needs 33 bits. A caller cannot tell these from a handle of 0.
TEST(CadDxfPairs, HandlesAreHexOrZero)
{
    EXPECT_EQ(TPairReader::HexValue("1F"), 0x1Fu);
    EXPECT_EQ(TPairReader::HexValue("ffffffff"), 0xFFFFFFFFu);
    EXPECT_EQ(TPairReader::HexValue("100000000"), 0u);
    EXPECT_EQ(TPairReader::HexValue(""), 0u);
    EXPECT_EQ(TPairReader::HexValue("G1"), 0u);
    EXPECT_EQ(TPairReader::HexValue(" 1"), 0u);
}

TEST(CadDxfPairs, ReadErrorNamesTheLineAndValue)
{
    TPairReader r("0\nLINE\n10\nxyz\n0\nEOF\n");
    r.NextPair();
    r.NextPair();
    try {
        r.FloatValue();
        FAIL();
    } catch (const EConvertError& e) {
        try {
            r.RaiseReadError(e.what());
        } catch (const EDxfReadError& read) {
            EXPECT_EQ(std::string(read.what()),
                      "DXF read error on line 4: xyz\r\n'xyz' is not a valid floating point value");
        }
    }
}

} // namespace
} // namespace orvane::cad
