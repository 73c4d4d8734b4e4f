/*
 * Checks the two steps that turn an AC1018 drawing into the layout of the earlier versions:
 * Decompress2004, which unpacks one page onto the end of a string, and Rebuild2004, which finds
 * the sections through the file's maps and joins them behind a new header. The decoder is tried
 * first on pages spelled out byte by byte, then on pages from the test coder. The rebuild tests
 * take whole files from BuildDwg2004 and compare the sections byte for byte. Damaged input must
 * end in EdwgError with one fixed message.
 */
#include "plugins/cadimport/Dwg2004.h"
#include "plugins/cadimport/DwgBits.h"
#include "tests/support/Dwg2004File.h"
#include "tests/support/Dwg2004Pages.h"
#include "tests/support/DwgBitWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

using test::ByteString;
using test::CompressDwg2004;
using test::Dwg2004LiteralRun;
using test::Dwg2004Match;

// The letters depend only on the seed, so a shorter pattern is the start of a longer one with the
// same seed. The far-match input of the round trip relies on that. Unsigned arithmetic wraps by
// rule, so the growing product is no overflow error.
std::string Pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char('a' + (seed >> 16) % 26);
    }
    return s;
}

// The page and what it holds after decompression into a share of MaxOut.
std::string Inflate(const std::string& page, size_t maxOut, size_t* produced = nullptr)
{
    std::string out;
    const size_t n = Decompress2004(out, reinterpret_cast<const uint8_t*>(page.data()), page.size(), maxOut);
    if (produced)
        *produced = n;
    return out;
}

// Literal code 0x01 means 1 + 3 = 4 bytes. A zero code starts a long count, where each further
// zero adds 0xFF: 0x0F + 0xFF + 5 + 3 = 0x116. In 0x45 0x0A the high digit gives 4 - 1 = 3 bytes,
// the distance is (0x0A * 4 + 1) + 1 = 42, and the low two bits of 0x45 announce one literal. In
// 0x21 0x10 0x00 the count is 1 + 2 = 3 and the distance 0x10 / 4 + 1 = 5. A match may overlap its
// own output, which is how distance 1 repeats a byte.
TEST(CadDwg2004Decompress, CodesTable)
{
    const std::string forty2 = Pattern(42);
    const std::string long0x116 = Pattern(0x116, 7);
    struct Case {
        const char* what;
        std::string page;
        std::string want;
    } cases[] = {
        {"literal code 0x00 0x00 0x05 is a run of 0x116", ByteString({0x00, 0x00, 0x05}) + long0x116,
         long0x116},
        {"literal code 0x01 is a run of 4", ByteString({0x01}) + "WXYZ", "WXYZ"},
        {"0x45 0x0A copies 3 bytes from 42 back, then a literal",
         ByteString({0x00, 42 - 0x12}) + forty2 + ByteString({0x45, 0x0A}) + "!",
         forty2 + forty2.substr(0, 3) + "!"},
        {"0x21 with word 0x0010 copies 3 bytes from 5 back",
         ByteString({0x02}) + "ABCDE" + ByteString({0x21, 0x10, 0x00}), "ABCDEABC"},
        {"distance 1, count 8 repeats one byte", ByteString({0x01}) + "WXYZ" + ByteString({0x90, 0x00}),
         "WXYZZZZZZZZZ"},
        {"0x20 with a long count", ByteString({0x01}) + "WXYZ" + ByteString({0x20, 0x00, 0x01, 0x00, 0x00}),
         "WXYZ" + std::string(0x21 + 0xFF + 1, 'Z')},
        {"match literals ride on the word's low bits",
         ByteString({0x01}) + "WXYZ" + ByteString({0x21, 0x0A, 0x00}) + "!?", "WXYZXYZ!?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t produced = 0;
        EXPECT_EQ(Inflate(c.page, c.want.size(), &produced), c.want);
        EXPECT_EQ(produced, c.want.size());
    }
}

TEST(CadDwg2004Decompress, FarMatchFormReachesPast0x4000)
{
    const std::string head = Pattern(0x5000, 3);
    // The match starts 0x4800 back from 0x5000, so its 20 bytes must equal those at 0x800 of the
    // head.
    std::string page = Dwg2004LiteralRun(head) + Dwg2004Match(1, 20, 0x4800);
    const std::string out = Inflate(page, 0x5000 + 20);
    EXPECT_EQ(out.substr(0x5000), head.substr(0x5000 - 0x4800, 20));
}

// A section of 0x9000 bytes comes as two pages: the first gives a full share,
// the second the rest.
TEST(CadDwg2004Decompress, SectionOverTwoPages)
{
    const std::string data = Pattern(0x9000, 5);
    std::string out;
    size_t remaining = data.size();
    for (size_t at = 0; at < data.size(); at += PageShare2004) {
        const std::string page = CompressDwg2004(data.substr(at, PageShare2004));
        const size_t before = out.size();
        // The first call is offered all 0x9000 bytes but may fill only PageShare2004 of them.
        // Without that limit the zero fill would run on to 0x9000 and push the second page out of
        // place.
        Decompress2004(out, reinterpret_cast<const uint8_t*>(page.data()), page.size(), remaining);
        remaining -= std::min(remaining, PageShare2004);
        EXPECT_EQ(out.size() - before, at == 0 ? 0x7400u : 0x1C00u);
    }
    EXPECT_EQ(out, data);
}

TEST(CadDwg2004Decompress, ShortPageLeavesZeroGap)
{
    // Text already in the string must survive, as earlier pages lie there. The page yields 4 bytes
    // of a share of 10: the return value counts those 4, while the string grows by all 10 so that
    // the next page starts at its right offset.
    std::string out = "prior";
    const std::string page = ByteString({0x01}) + "WXYZ";
    const size_t n = Decompress2004(out, reinterpret_cast<const uint8_t*>(page.data()), page.size(), 10);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(out, "priorWXYZ" + std::string(6, '\0'));
}

TEST(CadDwg2004Decompress, FaultsThrow)
{
    // The share of 100 is larger than what these pages yield, so the fault is met before the share
    // is full. In the second row the distance is 5 with 4 bytes written; in the fourth, code 0x05
    // asks for 8 literals and finds 2.
    struct Case {
        const char* what;
        std::string page;
        size_t maxOut;
    } cases[] = {
        {"match before the output", ByteString({0x21, 0x10, 0x00}), 100},
        {"match before this page's output", ByteString({0x01}) + "WXYZ" + ByteString({0x21, 0x10, 0x00}),
         100},
        {"far match on a short page", ByteString({0x01}) + "WXYZ" + ByteString({0x11, 0x00, 0x00}), 100},
        {"literals past the source", ByteString({0x05}) + "ab", 100},
        {"match literals past the source", ByteString({0x01}) + "WXYZ" + ByteString({0x43, 0x00}) + "a", 100},
        {"long length past the source", ByteString({0x00, 0x00, 0x00}), 100},
        {"word cut short", ByteString({0x01}) + "WXYZ" + ByteString({0x21, 0x10}), 100},
        {"offset byte cut short", ByteString({0x01}) + "WXYZ" + ByteString({0x45}), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Inflate(c.page, c.maxOut);
            ADD_FAILURE() << "no error";
        } catch (const EdwgError& e) {
            EXPECT_STREQ(e.what(), "Damaged DWG file");
        }
    }
}

// Codes that run past the share are cut at it: a stored section may be
// compressed with bytes behind the share its locator gives.
TEST(CadDwg2004Decompress, RunsPastTheShareAreCut)
{
    // The share is the bound here, not the source. 0xF0 asks for 14 bytes after WXYZ, but only 10
    // - 4 = 6 fit. In the last row the match fills 4 + 3 = 7 of 8 places, which leaves room for
    // one of its three literals.
    struct Case {
        const char* what;
        std::string page;
        size_t maxOut;
        std::string want;
    } cases[] = {
        {"match past the share", ByteString({0x01}) + "WXYZ" + ByteString({0xF0, 0x00}), 10, "WXYZZZZZZZ"},
        {"literals past the share", ByteString({0x05}) + "abcdefgh", 4, "abcd"},
        {"match literals past the share", ByteString({0x01}) + "WXYZ" + ByteString({0x43, 0x00}) + "abc", 8,
         "WXYZZZZa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t produced = 0;
        EXPECT_EQ(Inflate(c.page, c.maxOut, &produced), c.want);
        EXPECT_EQ(produced, c.maxOut);
    }
}

// The coder of the tests gives back what it took, in each form it prefers,
// and the decoder stops at the page's share before the end code.
TEST(CadDwg2004Decompress, CoderRoundTrips)
{
    std::string repetitive;
    for (int i = 0; i < 400; ++i)
        repetitive += "LINE\n  8\n0\n 10\n" + std::to_string(i % 37) + "\n";
    // The second part repeats the first 0x40 bytes at a distance of 0x4100, just beyond the 0x4000
    // where the far form begins.
    const std::string far = Pattern(0x4100, 9) + Pattern(0x40, 9);
    const std::vector<std::string> inputs = {"abcd",
                                             Pattern(100),
                                             repetitive,
                                             std::string(5000, 'q'),
                                             repetitive.substr(0, PageShare2004),
                                             far,
                                             "ab" + std::string(30, 'x') + "ab"};
    for (int form : {0, 1, 2, 3}) {
        for (const auto& data : inputs) {
            SCOPED_TRACE(testing::Message() << "form " << form << " size " << data.size());
            const std::string page = CompressDwg2004(data, {form});
            EXPECT_EQ(Inflate(page, data.size()), data);
        }
    }
    EXPECT_LT(CompressDwg2004(repetitive.substr(0, PageShare2004)).size(), PageShare2004 / 4);
}

} // namespace
} // namespace orvane::cad

namespace orvane::cad {
namespace {

using test::BuildDwg2004;
using test::Dwg2004Options;

// Options with one change.
template <typename F>
Dwg2004Options With(F change)
{
    // Starts from the default options, so a case differs from the plain file in its one change.
    Dwg2004Options o;
    change(o);
    return o;
}

uint32_t LocatorWord(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // Goes from the highest byte down, because the word is stored lowest byte first. The cast to
    // uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes already
    // gathered.
    for (int k = 3; k >= 0; --k)
        v = v << 8 | uint8_t(s[at + size_t(k)]);
    return v;
}

// The section that locator I of a rebuilt stream points at.
std::string RebuiltSection(const std::string& rebuilt, int i)
{
    // A locator takes 9 bytes: its number, then the offset and size words. Locator 1 therefore
    // starts at 34, with its offset at 35 and its size at 39.
    const size_t at = 25 + 9 * size_t(i);
    EXPECT_EQ(uint8_t(rebuilt[at]), i);
    return rebuilt.substr(LocatorWord(rebuilt, at + 1), LocatorWord(rebuilt, at + 5));
}

std::array<std::string, 4> FourSections()
{
    // The order is the locator order: 0 is Header, 1 Classes, 2 Handles. The third is longer than
    // PageShare2004 and needs two pages. Each has its own seed, so sections swapped by the rebuild
    // would be noticed.
    return {Pattern(300, 11), Pattern(1000, 12), Pattern(0x9000, 13), Pattern(5000, 14)};
}

// Every section comes back whole, in the layout of the earlier versions,
// whatever match form the pages use and whatever else the maps list.
TEST(CadDwg2004Rebuild, SectionsComeBackInOrder)
{
    const auto sections = FourSections();
    struct Case {
        const char* what;
        Dwg2004Options options;
    } cases[] = {
        {"plain", {}},
        {"far matches", With([](auto& o) { o.Coding.PreferForm = 1; })},
        {"near matches", With([](auto& o) { o.Coding.PreferForm = 3; })},
        {"a gap entry in the page map", With([](auto& o) { o.GapEntry = true; })},
        {"other sections between", With([](auto& o) {
             o.ExtraSections = {{"Preview", Pattern(200, 3)}, {"SummaryInfo", "abcdef"}};
         })},
        {"a prefix before the pages", With([](auto& o) { o.Prefix = Pattern(77, 4); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rebuilt = Rebuild2004(BuildDwg2004(sections, c.options).Bytes);
        EXPECT_EQ(rebuilt.substr(0, 6), "AC1018");
        EXPECT_EQ(rebuilt[0x15], 4);
        EXPECT_EQ(LocatorWord(rebuilt, 26), Rebuilt2004HeaderSize);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(RebuiltSection(rebuilt, i), sections[size_t(i)]) << "section " << i;
        // The sections lie end to end behind the header with no padding, so the sizes must add up
        // to the whole stream.
        size_t total = Rebuilt2004HeaderSize;
        for (const auto& s : sections)
            total += s.size();
        EXPECT_EQ(rebuilt.size(), total);
    }
}

// The Classes section is stored 8 bytes longer than the stream takes.
TEST(CadDwg2004Rebuild, ClassesLoseEightBytes)
{
    auto sections = FourSections();
    sections[1] = Pattern(992, 2);
    const std::string rebuilt = Rebuild2004(BuildDwg2004(sections).Bytes);
    // This is the size word of locator 1, at 39. It must give the 992 bytes handed to the builder,
    // without the 8 stored behind them.
    EXPECT_EQ(LocatorWord(rebuilt, 25 + 9 + 5), 992u);
}

// A large drawing has more than 512 pages: every page number the page map
// lists is found.
TEST(CadDwg2004Rebuild, MorePagesThan512)
{
    auto sections = FourSections();
    std::string big;
    // The fill letter repeats every 26 pages and the last byte every 256, so no two of the 520
    // pages are alike and a page taken from the wrong place is detected.
    for (int page = 0; page < 520; ++page)
        big += std::string(PageShare2004 - 1, char('a' + page % 26)) + char(page);
    sections[3] = big;
    const std::string rebuilt = Rebuild2004(BuildDwg2004(sections).Bytes);
    EXPECT_EQ(RebuiltSection(rebuilt, 3), big);
}

TEST(CadDwg2004Rebuild, FaultsThrow)
{
    const auto sections = FourSections();
    // Builds a fresh intact file for each patch, so that the damage of one case does not reach
    // another.
    auto patched = [&](auto patch) {
        test::Dwg2004File f = BuildDwg2004(sections);
        patch(f);
        return f.Bytes;
    };
    auto setWord = [](std::string& s, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            s[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
    };
    // The files are built in this table, outside the try block below, so an error from the builder
    // cannot pass for the one expected from Rebuild2004.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than its second header", BuildDwg2004(sections).Bytes.substr(0, 0xF0)},
        {"a missing Handles section", BuildDwg2004(sections, With([](auto& o) { o.OmitSection = 2; })).Bytes},
        {"a missing Header section", BuildDwg2004(sections, With([](auto& o) { o.OmitSection = 0; })).Bytes},
        {"a section map id of 512", BuildDwg2004(sections, With([](auto& o) { o.SectionMapId = 512; })).Bytes},
        {"a section map id the page map does not list", BuildDwg2004(sections, With([](auto& o) { o.SectionMapId = 400; })).Bytes},
        {"a page map past the file", patched([](test::Dwg2004File& f) { f.Bytes.resize(f.PageMapAt + 10); })},
        {"a system page with a compressed size below 3",
         patched([&](test::Dwg2004File& f) { setWord(f.Bytes, f.PageMapAt + 8, 2); })},
        {"a system page whose codes run past the file",
         patched([&](test::Dwg2004File& f) { setWord(f.Bytes, f.PageMapAt + 8, 0x100000); })},
        {"pages cut off", patched([](test::Dwg2004File& f) {
             // Moves everything behind 0x200 down by 0x100 bytes, so addresses recorded for later
             // parts of the file no longer fit.
             f.Bytes.erase(0x200, 0x100);
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Rebuild2004(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EdwgError& e) {
            EXPECT_STREQ(e.what(), "Damaged DWG file");
        }
    }
}

} // namespace
} // namespace orvane::cad
