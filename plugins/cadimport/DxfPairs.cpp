/*
 * Cuts a DXF text into pairs of code and value and turns values into numbers or into readable
 * error messages. NextPair takes two lines through ReadLine and leaves them in Code and Value,
 * which IntValue and FloatValue then parse on request. Value is a view into the caller's text, so
 * that text must outlive the reader. SetText puts all reading state back to the start. NextPair
 * also notes how the text ended, so that a truncated file can be told from a complete one.
 */
#include "plugins/cadimport/DxfPairs.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace orvane::cad {

namespace {

// Value is pointed at this at the end of the text, so it needs static storage.
constexpr std::string_view EndOfText = "SEQEND";

// Cuts spaces and tabs only, unlike TrimBlanks, which also cuts other control bytes.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign, in 32 bits, nothing around it.
bool ParseInt(std::string_view s, int& out)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches an empty text and a lone sign. On every failure out keeps its old value.
    if (s.empty())
        return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // One more than INT32_MAX is let through so that "-2147483648" can be read; the test after
        // the sign is applied refuses "2147483648". Testing at each digit also keeps v far from
        // 64-bit overflow.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

[[noreturn]] void NotAnInteger(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

} // namespace

std::string ShownText(std::string_view raw, size_t limit)
{
    std::string shown;
    const auto escape = [&](uint8_t b) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        shown += "\\x";
        shown += Hex[b >> 4];
        shown += Hex[b & 15];
    };
    size_t i = 0;
    while (i < raw.size()) {
        // The limit is tested before a piece is added, so no escape or UTF-8 sequence is split and
        // the result may pass the limit slightly: at 79 bytes an escape makes 83, then the dots
        // follow.
        if (shown.size() >= limit) {
            shown += "...";
            break;
        }
        const auto b = uint8_t(raw[i]);
        if (b < 0x20 || b == 0x7F) {
            escape(b);
            ++i;
            continue;
        }
        if (b < 0x80) {
            shown += char(b);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of 2 to 4 bytes, no overlong form, no
        // surrogate, nothing beyond U+10FFFF.
        const size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        bool whole = length > 0 && i + length <= raw.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (uint8_t(raw[i + k]) & 0xC0) == 0x80;
        // The second byte settles what the lead byte cannot: ED A0 80 has the right shape but
        // would be the surrogate U+D800.
        if (whole && length >= 3) {
            const auto second = uint8_t(raw[i + 1]);
            whole = !(b == 0xE0 && second < 0xA0) && !(b == 0xED && second >= 0xA0) && !(b == 0xF0 && second < 0x90) &&
                    !(b == 0xF4 && second >= 0x90);
        }
        // Only the first byte is escaped; the scan goes on at the next one, which may start a
        // valid character.
        if (!whole) {
            escape(b);
            ++i;
            continue;
        }
        shown.append(raw.substr(i, length));
        i += length;
    }
    return shown;
}

std::string DxfReadErrorText(int line, std::string_view value, std::string_view message)
{
    return "DXF read error on line " + std::to_string(line) + ": " + ShownText(value) + "\r\n" +
           ShownText(message, 300);
}

void TPairReader::SetText(std::string_view text)
{
    Text = text;
    ReadPos = 0;
    PairStart = 0;
    TextEnd = text.size();
    Code = 0;
    Value = {};
    LineNo = 0;
    EndReached = false;
    EndLine = 0;
    CutShort = false;
    FLastPairCloses = false;
    FLinesRead = 0;
}

std::string_view TPairReader::ReadLine()
{
    // TextEnd may be set by a caller to stop inside the text, as TEntity::GetEntityName does.
    const size_t end = std::min(TextEnd, Text.size());
    if (ReadPos >= end)
        return {};
    const char* begin = Text.data() + ReadPos;
    const size_t left = end - ReadPos;
    // The nearer of CR and LF ends the line. Lines of pairs are short: one
    // scan for either, not a search for each.
    size_t at = 0;
    while (at < left && begin[at] != '\n' && begin[at] != '\r')
        ++at;
    std::string_view line(begin, at);
    size_t next = ReadPos + at;
    if (next < end) {
        if (Text[next] == '\r' && next + 1 < end && Text[next + 1] == '\n')
            next += 2;
        else
            next += 1;
    }
    ReadPos = next;
    ++FLinesRead;
    return line;
}

void TPairReader::NextPair()
{
    PairStart = ReadPos;
    std::string_view line;
    do {
        line = ReadLine();
        ++LineNo;
    } while (line.empty() && ReadPos < TextEnd);
    // Until the code is parsed Value holds the code line, so an error raised for a bad code shows
    // that line.
    Value = line;
    // False when no text is left for a value line; the code line is then not parsed.
    const bool whole = ReadPos < TextEnd;
    if (whole) {
        // Blanks may stand before a code, nothing after it.
        std::string_view digits = line;
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        int code = 0;
        if (!ParseInt(digits, code))
            NotAnInteger(line);
        Code = code;
    }
    Value = ReadLine();
    ++LineNo;
    // A text that ends after its EOF, or at least after a whole section,
    // is complete; anything else was cut short.
    const bool closes = Code == 0 && (Trim(Value) == "EOF" || Trim(Value) == "ENDSEC");
    // The pair that reaches the end is itself replaced by the closing pair. For "0\nEOF\n" the
    // value EOF is read, closes is true, CutShort stays false and the caller sees SEQEND.
    if (ReadPos >= TextEnd) {
        // Later calls at the end come here again and must not change the first result. With no
        // whole pair left, the pair before decides, so blank lines after ENDSEC do no harm.
        if (!EndReached) {
            EndReached = true;
            EndLine = FLinesRead;
            CutShort = !(whole ? closes : FLastPairCloses);
        }
        Code = 0;
        Value = EndOfText;
    } else {
        FLastPairCloses = closes;
    }
}

int TPairReader::IntValue() const
{
    int v = 0;
    if (!ParseInt(Trim(Value), v))
        NotAnInteger(Value);
    return v;
}

double TPairReader::FloatValue() const
{
    std::string_view s = Trim(Value);
    const auto fail = [&]() -> double {
        throw EConvertError("'" + std::string(Value) + "' is not a valid floating point value");
    };
    // A comma is the decimal separator of the value when there is one; a
    // point is then no separator.
    std::string buffer;
    if (s.find(',') != std::string_view::npos) {
        // "1.234,5" is refused, not guessed at. "1,2,3" becomes "1.2.3" and fails below because
        // the parse stops early.
        if (s.find('.') != std::string_view::npos)
            return fail();
        buffer.assign(s);
        for (char& c : buffer)
            if (c == ',')
                c = '.';
        s = buffer;
    }
    // from_chars accepts no leading plus, so one is removed here; a second one is an error.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return fail();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", hence the finite test. The FLT_MAX bound lets callers
    // narrow to float: 1e39 is refused.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return fail();
    return v;
}

uint32_t TPairReader::HexValue(std::string_view text)
{
    // Eight digits fill 32 bits. Blanks are not cut here, so callers trim first: "1F" gives 31,
    // "1F " gives 0.
    if (text.empty() || text.size() > 8)
        return 0;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return v;
}

void TPairReader::RaiseReadError(std::string_view message) const
{
    throw EDxfReadError(DxfReadErrorText(LineNo, Value, message));
}

} // namespace orvane::cad
