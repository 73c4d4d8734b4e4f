#include "platform/CodePages.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(CodePages, KnownCharactersOfEachPage)
{
    const struct {
        int codePage;
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {1252, 0x80, "€"}, {1252, 0xE9, "é"}, {1252, 0x9F, "Ÿ"}, {1250, 0x8A, "Š"}, {1250, 0xB9, "ą"},
        {1251, 0xC0, "А"}, {1251, 0xFF, "я"}, {1253, 0xC1, "Α"}, {1254, 0xD0, "Ğ"}, {1257, 0xC0, "Ą"},
        {1255, 0xE0, "א"}, {874, 0xA1, "ก"}, {437, 0x82, "é"}, {437, 0xDB, "█"}, {850, 0x9B, "ø"},
        {866, 0x80, "А"}, {28591, 0xE9, "é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string byte(1, char(c.byte));
        EXPECT_EQ(AnsiToWideCP(byte, c.codePage), c.utf8);
        EXPECT_EQ(WideToAnsiCP(c.utf8, c.codePage), byte);
    }
}

TEST(CodePages, EveryDefinedByteRoundTrips)
{
    for (int cp : {437, 850, 852, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 28591}) {
        SCOPED_TRACE(cp);
        ASSERT_TRUE(IsCodePageSupported(cp));
        for (int b = 1; b < 256; ++b) {
            const std::string in(1, char(b));
            const std::string wide = AnsiToWideCP(in, cp);
            ASSERT_FALSE(wide.empty()) << b;
            if (wide == "\xEF\xBF\xBD") // undefined in this page
                continue;
            EXPECT_EQ(WideToAnsiCP(wide, cp), in) << b;
        }
        const std::string text = "Plain ASCII 123 ~";
        EXPECT_EQ(AnsiToWideCP(text, cp), text);
    }
}

TEST(CodePages, EdgesOfConversion)
{
    EXPECT_EQ(AnsiToWideCP("", 1252), "");
    EXPECT_EQ(WideToAnsiCP("", 1252), "");
    // Characters the page lacks become "?"; malformed UTF-8 too.
    EXPECT_EQ(WideToAnsiCP("a€Жb", 1252), std::string("a\x80?b"));
    EXPECT_EQ(WideToAnsiCP("x\xFF", 1252), "x?");
    EXPECT_EQ(WideToAnsiCP("😀", 1251), "?");
    // A terminated string ends at its first zero byte.
    EXPECT_EQ(AnsiToWideCP(std::string("ab\0cd", 5), 1252), "ab");
    EXPECT_EQ(WideToAnsiCP(std::string("ab\0cd", 5), 1252), "ab");
    // Unsupported pages give nothing; the ANSI page is UTF-8.
    EXPECT_FALSE(IsCodePageSupported(12345));
    EXPECT_EQ(AnsiToWideCP("abc", 12345), "");
    EXPECT_EQ(WideToAnsiCP("abc", 12345), "");
    EXPECT_EQ(GetACP(), CP_UTF8);
    EXPECT_EQ(AnsiToWideCP("Grüße", CP_ACP), "Grüße");
    EXPECT_EQ(WideToAnsiCP("Grüße", CP_UTF8), "Grüße");
    // The multi-byte pages when Qt has them.
    if (IsCodePageSupported(932)) {
        EXPECT_EQ(AnsiToWideCP(WideToAnsiCP("日本語", 932), 932), "日本語");
    }
}

TEST(CodePages, LocalesCodePagesAndCharsets)
{
    const struct {
        uint16_t langId;
        const char* name;
        int codePage;
        uint8_t charset;
    } cases[] = {
        {0x0409, "English (United States)", 1252, 0}, {0x0407, "German (Germany)", 1252, 0},
        {0x0419, "Russian (Russia)", 1251, 204},      {0x0405, "Czech (Czech Republic)", 1250, 238},
        {0x0408, "Greek (Greece)", 1253, 161},        {0x041F, "Turkish (Turkey)", 1254, 162},
        {0x0426, "Latvian (Latvia)", 1257, 186},      {0x0411, "Japanese (Japan)", 932, 128},
        {0x0C1A, "Serbian (Cyrillic, Serbia)", 1251, 204}, {0x0019, "Russian (Russia)", 1251, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.langId);
        EXPECT_EQ(GetLanguageName(c.langId), c.name);
        EXPECT_EQ(GetLocaleCodePage(c.langId), c.codePage);
        EXPECT_EQ(GetLocaleCharset(c.langId), c.charset);
    }
    // An identifier nobody knows: no name, the ANSI page, the default charset.
    EXPECT_EQ(GetLanguageName(0x7FFF), "");
    EXPECT_EQ(GetLocaleCodePage(0x7FFF), GetACP());
    EXPECT_EQ(GetLocaleCharset(0x7FFF), 1);
    EXPECT_FALSE(GetLanguageName(0x0400).empty());
}

namespace orvane {
namespace {

// 8-bit metafile text is read in the code page of its font's character set.
TEST(CharsetText, DecodesThroughTheCharsetsCodePage)
{
    struct Case {
        std::string bytes;
        uint8_t charset;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"\x80", 0, u"\u20AC"},                 // ANSI: the euro sign, not U+0080
        {"\x80", 1, u"\u20AC"},                 // DEFAULT reads as the Western page
        {"\xC0\xE1", 204, u"\u0410\u0431"},     // RUSSIAN: Cyrillic, not Latin letters
        {"\xE1", 161, u"\u03B1"},               // GREEK
        {"\x41\x80", 2, u"\u0041\u0080"},       // SYMBOL: byte for byte
        {std::string("a\0b", 3), 0, std::u16string(u"a\0b", 3)},
        {"", 204, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCharsetText(c.bytes, c.charset), c.text) << int(c.charset);
    EXPECT_EQ(CharsetCodePage(204), 1251);
    EXPECT_EQ(CharsetCodePage(2), 0);
}

} // namespace
} // namespace orvane
