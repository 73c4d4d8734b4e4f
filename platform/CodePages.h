#pragma once
// Language identifiers, code pages and font character sets, and text
// conversion between a code page and UTF-8 (the program's own text form).
//
// Language identifiers are the 16-bit Windows ones (primary language in the
// low 10 bits, sub-language above); 0x0400 and 0x0800 stand for the user's
// and the system's locale. The program's own ANSI code page is UTF-8 (65001).
// The single-byte code pages 437, 850, 852, 866, 874 and 1250 to 1258 convert
// through tables of our own; 932, 936, 949 and 950 through Qt's converters
// when Qt has them; Latin-1 (28591) and ASCII (20127) directly.

#include <cstdint>
#include <string>

namespace orvane {

constexpr int CP_ACP = 0;
constexpr int CP_UTF8 = 65001;

// Appends the code point C in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The program's ANSI code page: always UTF-8.
int GetACP();

// The English name of the language, e.g. "German (Germany)"; empty for an
// identifier that is not known. At most 255 characters.
std::string GetLanguageName(uint16_t langId);
// The default ANSI code page of the locale; GetACP() for an unknown identifier.
int GetLocaleCodePage(uint16_t langId);
// The font character set of the locale's default ANSI code page;
// DEFAULT_CHARSET (1) when that code page has none.
uint8_t GetLocaleCharset(uint16_t langId);
// The font character set of a code page, 1 (DEFAULT_CHARSET) when it has none.
uint8_t CodePageCharset(int codePage);

// The code page of a font character set's 8-bit text: 1252 for ANSI and
// DEFAULT, 0 (none) for SYMBOL and for sets not known here.
int CharsetCodePage(uint8_t charset);
// 8-bit text written with a font of Charset, as UTF-16: through the
// charset's code page; byte for byte (Latin-1) where it has none or the
// page cannot be converted. Zero bytes are kept.
std::u16string DecodeCharsetText(const std::string& bytes, uint8_t charset);

// True when text can be converted in the code page.
bool IsCodePageSupported(int codePage);

// Text in CodePage to UTF-8. The text ends at its first zero byte, as the
// system conversion of a terminated string does; bytes the code page leaves
// undefined become U+FFFD. Empty for an empty text or an unsupported page.
std::string AnsiToWideCP(const std::string& text, int codePage);
// UTF-8 text to CodePage; characters the page lacks become "?". Malformed
// UTF-8 reads as U+FFFD. Empty for an empty text or an unsupported page.
std::string WideToAnsiCP(const std::string& text, int codePage);

} // namespace orvane
