/*
 * Reads or parses small pieces of outside data and answers bad content with an empty, zero or
 * default result. The two file readers check the signature and the sizes before they decode
 * anything, while a failure to open the file goes on to the caller. The settings routines swallow
 * exceptions, and the dialog routines only forward to the object Dialogs() returns. The string
 * routines differ in how they treat the caller's list: one splitter appends to it, the other
 * replaces its contents. The one state kept here between calls is the random generator behind the
 * figure ids.
 */
#include "geometry/Utilities.h"

#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/ReadBudget.h"
#include "platform/Round.h"
#include "platform/Settings.h"
#include "platform/Stream.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>

namespace orvane {

// ---- settings -------------------------------------------------------------------

void WriteRegistryString(const std::string& name, const std::string& value, const std::string& key)
{
    try {
        TSettings::WriteString(key.empty() ? SettingsKey : key, name, value);
    } catch (...) {
    }
}

void ReadRegistryString(const std::string& name, std::string& value, const std::string& key)
{
    try {
        // The result is optional, and Value is assigned only when it holds something, so a caller
        // can put its default in Value beforehand.
        if (auto v = TSettings::ReadString(key.empty() ? SettingsKey : key, name))
            value = *v;
    } catch (...) {
    }
}

// ---- files ------------------------------------------------------------------------

namespace {

constexpr uint8_t DrawingSignature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};
// Section names longer than this read as "LONG STRING" in the drawing's own
// stream reader; they are never "Preview".
constexpr int MaxSectionNameBytes = 15000;
// The most bytes of a preview section read.
constexpr int64_t MaxPreviewBytes = MaxPreviewPixels * 4 + (1 << 16);

} // namespace

QImage ReadDrawingPreviewImage(TStream& file)
{
    // Signature, version (2 bytes), section count (1 byte), first section length (4 bytes).
    uint8_t head[15];
    // The count is tested first, because after a short read part of head is still unset and must
    // not be compared.
    if (file.Read(head, sizeof head) != int64_t(sizeof head)
        || std::memcmp(head, DrawingSignature, sizeof DrawingSignature) != 0)
        return {};
    // The length starts at byte 11, after 8 signature, 2 version and 1 count bytes, lowest byte
    // first: 00 10 00 00 is 4096.
    const uint32_t length = uint32_t(head[11]) | (uint32_t(head[12]) << 8) | (uint32_t(head[13]) << 16)
                            | (uint32_t(head[14]) << 24);
    std::string name;
    uint8_t c = 0;
    // The name ends at a zero byte. If the stream ends inside the name, c still holds its last
    // character, and the test after the loop refuses it.
    while (file.Read(&c, 1) == 1 && c != 0) {
        if (int(name.size()) >= MaxSectionNameBytes)
            return {};
        name += char(c);
    }
    if (c != 0 || name != "Preview")
        return {};
    // The declared length is only an upper limit: the buffer is never larger than what the file
    // still holds or than the cap, 4096 * 4096 * 4 + 65536 = 67174400 bytes.
    const int64_t wanted = std::min<int64_t>({int64_t(length), file.Remaining(), MaxPreviewBytes});
    if (wanted <= 0)
        return {};
    std::vector<uint8_t> bytes(size_t(wanted), 0);
    const int64_t got = file.Read(bytes.data(), wanted);
    if (got <= 0)
        return {};
    try {
        // The decoder gets the bytes really read, not those wanted. Its two known errors become a
        // null image; other exceptions pass through.
        return ReadBmpImage(bytes.data(), size_t(got), MaxPreviewPixels);
    } catch (const EBitmapFileError&) {
        return {};
    } catch (const EReadBudgetError&) {
        return {};
    }
}

QImage ReadDrawingPreviewImage(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    return ReadDrawingPreviewImage(file);
}

int GetBitmapFileDPI(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    uint8_t head[BmpFileHeaderSize + BmpInfoHeaderSize];
    const int64_t got = file.Read(head, sizeof head);
    // The info header's horizontal pixels per metre, a 32-bit field at 38.
    if (got < 42 || head[0] != 'B' || head[1] != 'M')
        return 0;
    // The info header begins with its own size. A shorter header, such as the old 12-byte one, has
    // no resolution field, and offset 38 would then fall into other data.
    const uint32_t headerSize = uint32_t(head[14]) | (uint32_t(head[15]) << 8) | (uint32_t(head[16]) << 16)
                                | (uint32_t(head[17]) << 24);
    if (headerSize < BmpInfoHeaderSize)
        return 0;
    const int32_t ppm = int32_t(uint32_t(head[38]) | (uint32_t(head[39]) << 8) | (uint32_t(head[40]) << 16)
                                | (uint32_t(head[41]) << 24));
    // An inch is 1/39.370079 metre: 3780 pixels per metre give 96.01, so 96. Zero and negative
    // values count as no resolution.
    return ppm > 0 ? Round(ppm / 39.370079) : 0;
}

// ---- ids and shift masks -----------------------------------------------------------

int NewRandomId()
{
    // Seeded once, at the first call; later calls continue the same sequence.
    static std::mt19937 generator{std::random_device{}()};
    const QTime now = QTime::currentTime();
    const int random = int(generator() % 100);
    // At 10:05:30.500 with random 42 this is 42 + 117000 + 1000 + 5 + 720 = 118767. The result
    // lies between 0 and 237640, so it fits an int and is never negative.
    return random + now.msec() * 234 + now.hour() * 100 + now.minute() + now.second() * 24;
}

namespace {

// Its own inverse, which is why both conversions below use it: 0x0B becomes 0x0D, and 0x0D becomes
// 0x0B again.
int swapBits1And2(int v)
{
    return (v & ~0x06) | ((v & 0x02) << 1) | ((v & 0x04) >> 1);
}

} // namespace

int ShiftStateToInt(TShiftState shift)
{
    // Bits above 64 are dropped before the exchange.
    return swapBits1And2(shift & 0x7F);
}

TShiftState IntToShiftState(int mask)
{
    return TShiftState(swapBits1And2(mask & 0x7F));
}

// ---- dialogs ---------------------------------------------------------------------------

void BrowseForFolder(const std::string& title, std::string& path)
{
    // Cleared before the call, so that an exception from the chooser does not leave the old folder
    // in Path.
    path.clear();
    path = Dialogs().BrowseForFolder(title);
}

bool InputFloat(const std::string& caption, const std::string& prompt, double& value)
{
    return Dialogs().InputFloat(caption, prompt, value);
}

bool InputInteger(const std::string& caption, const std::string& prompt, int& value)
{
    return Dialogs().InputInteger(caption, prompt, value);
}

bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text)
{
    return Dialogs().InputMemo(caption, prompt, text);
}

// ---- strings ------------------------------------------------------------------------------

int SplitString(const std::string& text, TStringArray& items, const std::string& separator)
{
    try {
        // With an empty separator the text is split at zero characters, so ordinary text stays one
        // item.
        const char sep = separator.empty() ? '\0' : separator[0];
        int count = 0;
        std::string current;
        for (char c : text) {
            // Replaced before the comparison, so with a blank as separator a carriage return
            // splits too.
            if (c == '\r')
                c = ' ';
            if (c == sep) {
                items.push_back(current);
                current.clear();
                ++count;
            } else {
                current += c;
            }
        }
        if (!current.empty()) {
            items.push_back(current);
            ++count;
        }
        // The loop stores an item at a separator, so a trailing one needs its last empty item
        // added here: "a;" gives "a" and "", and "a;b" gives "a" and "b".
        if (!text.empty() && text.back() == sep) {
            items.emplace_back();
            ++count;
        }
        return count;
    } catch (...) {
        return 0;
    }
}

int SplitCommand(const std::string& text, TStringArray& items)
{
    if (text.empty())
        return -1;
    const size_t blank = text.find(' ');
    // assign drops what the list held before. Without a blank, substr takes the whole text as the
    // command.
    items.assign(1, text.substr(0, blank));
    if (blank == std::string::npos)
        return 0;
    std::string current;
    for (size_t i = blank + 1; i < text.size(); ++i) {
        const char c = text[i];
        // Two separators in a row make an empty argument: "A 1, 2" gives "1", "" and "2", so 3. A
        // trailing separator adds none, unlike in SplitString.
        if (c == ',' || c == ' ') {
            items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        items.push_back(current);
    return int(items.size()) - 1;
}

void AlphaNumOnly(const std::string& text, std::string& result)
{
    result.clear();
    // Plain ranges instead of isalnum keep the result independent of the locale; bytes of
    // non-ASCII characters are dropped.
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            result += c;
}

// Checks the text by hand and copies it to plain with "." as separator, because from_chars knows
// no locale. With a decimal comma " 1,5e3 " becomes "1.5e3", so 1500.
double StrToFloatDefault(const std::string& text, double defaultValue)
{
    const QString point = QLocale::system().decimalPoint();
    // A separator that is not a single ASCII character cannot match one byte of the text, so "."
    // is used instead.
    const char decimal = point.size() == 1 && point[0].unicode() < 0x80 ? char(point[0].unicode()) : '.';
    // Blanks around the number are allowed; inside it: sign, digits, one
    // decimal separator, an exponent.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return defaultValue;
    std::string s = text.substr(b, e - b + 1);
    size_t i = 0;
    std::string plain;
    if (s[i] == '+' || s[i] == '-')
        plain += s[i++];
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        plain += s[i++], ++digits;
    if (i < s.size() && s[i] == decimal) {
        plain += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            plain += s[i++], ++digits;
    }
    // One digit on either side of the separator is enough: ".5" and "5." pass, "." does not.
    if (digits == 0)
        return defaultValue;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            plain += s[i++], ++expDigits;
        if (expDigits == 0)
            return defaultValue;
    }
    // Anything left over, such as a unit or a second separator, refuses the whole text.
    if (i != s.size())
        return defaultValue;
    const char* first = plain.c_str();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, plain.c_str() + plain.size(), value);
    // A number out of the range of double, such as 1e999, also ends in the default.
    if (ec != std::errc() || ptr != plain.c_str() + plain.size())
        return defaultValue;
    return value;
}

} // namespace orvane
