/*
 * Turns numbers and dates into text for macros and reads them back. A double first becomes decimal
 * digits with ToDecimal, is rounded in decimal by RoundAt and is then laid out digit by digit, so
 * the layouts share one rounding rule. FormatText works through the % specifications of a format
 * with its argument list, while FormatFloatText picks a section of a picture format and fills its
 * places. Dates are day counts from 1899-12-30 with the time as the fraction. The short date
 * format and the month and day names are process-wide state, filled on first use and replaced by
 * the setters. Text that cannot be used raises EFormatError or EConvertError, except in ValText,
 * which reports a position.
 */
#include "macro/RtlFormat.h"

#include "macro/ScriptOps.h"
#include "platform/Round.h"
#include "platform/Settings.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>

namespace orvane {

namespace {

// ---- decimal digits of a double ------------------------------------------------------------

// Value = 0.Digits x 10^Exponent; no digits is zero.
struct TDecimal {
    // Also set for -0.0 and kept when rounding leaves no digits, so a writer checks Digits as well
    // before it puts a minus.
    bool Negative = false;
    // Significant digits with no zeros at the end: 1234.5 is "12345" with Exponent 4, and 0.05 is
    // "5" with Exponent -1.
    std::string Digits;
    int Exponent = 0;
};

// Run after every change to the digits. GeneralText takes its number of decimals from the digit
// count, so a zero left at the end would be printed.
void TrimZeros(TDecimal& d)
{
    // 1200 comes in as "1200" and becomes "12"; Exponent stays 4, since the value is read from the
    // left.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // Zero has one form only, no digits and Exponent 0, which the layouts rely on when they count
    // integer places.
    if (d.Digits.empty())
        d.Exponent = 0;
}

// Lets snprintf do the binary to decimal conversion in the form d.ddde+xx and takes that text
// apart. 1234.5 at 15 digits prints as 1.23450000000000e+03, which gives "12345" and Exponent 4.
// The value must be finite; callers sort out the others with NonFinite first.
TDecimal ToDecimal(double v, int precision)
{
    TDecimal d;
    d.Negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a == 0)
        return d;
    // 17 significant digits are enough to tell any two doubles apart. At least 1 keeps the
    // precision passed to snprintf from going negative.
    precision = std::clamp(precision, 1, 17);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, a);
    d.Digits += buffer[0];
    const char* p = buffer + 1;
    // With a precision of 1 snprintf writes no point, and the exponent follows the first digit
    // directly.
    if (*p == '.')
        for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            d.Digits += *p;
    // The printed exponent belongs to d.ddd; one is added because TDecimal has its point in front
    // of the first digit.
    d.Exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    TrimZeros(d);
    return d;
}

// Keeps the first Keep digits, rounding half away from zero.
void RoundAt(TDecimal& d, int keep)
{
    // Nothing to cut. Past this test and the next one, Digits[keep] is a valid index.
    if (keep >= int(d.Digits.size()))
        return;
    // The value is below a tenth of the last place kept, so it cannot round up: 0.001 to one
    // decimal has Exponent -2, Keep is -1 and the result is zero.
    if (keep < 0) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    // Keep may be 0, where the first digit alone decides: 0.05 to one decimal has Exponent -1 and
    // Keep 0, and its 5 rounds up to 0.1.
    const bool up = d.Digits[size_t(keep)] >= '5';
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through nines.
        while (i >= 0 && d.Digits[size_t(i)] == '9')
            d.Digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.Digits[size_t(i)];
        } else {
            // Every kept digit was a nine, or none was kept, so a new leading 1 moves the point.
            // 9.96 to two digits goes from "99" to "00" to "100" with Exponent 2, which trims to
            // "1" and means 10.
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    TrimZeros(d);
}

// The digit of the 10^K place.
char DigitAt(const TDecimal& d, int k)
{
    // Index 0 is the place 10^(Exponent-1). For 1234.5, K = 3 gives index 0 and K = -1 gives index
    // 4, the 5. Places outside the digits read as 0, so callers can pad on either side without a
    // range check.
    const int i = d.Exponent - 1 - k;
    return i >= 0 && i < int(d.Digits.size()) ? d.Digits[size_t(i)] : '0';
}

// True when V has no digits to lay out, with its name in Text. For a finite V, Text stays as it
// was.
bool NonFinite(double v, std::string& text)
{
    if (std::isnan(v))
        text = "NAN";
    else if (std::isinf(v))
        text = v < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

// Fixed-point text with the given number of decimals. Only 15 significant digits are taken from
// the value, and places beyond them show 0.
std::string FixedText(double v, int decimals, bool thousands)
{
    std::string text;
    if (NonFinite(v, text))
        return text;
    TDecimal d = ToDecimal(v, 15);
    // Exponent counts the digits before the point, so the sum is how many digits to keep: 1234.5
    // with no decimals keeps 4 and becomes 1235.
    RoundAt(d, d.Exponent + decimals);
    // Tested after rounding, so -0.001 with two decimals gives 0.00 and not -0.00.
    if (d.Negative && !d.Digits.empty())
        text += '-';
    // One integer place at least, so 0.5 starts with a 0.
    const int top = std::max(d.Exponent, 1);
    for (int k = top - 1; k >= 0; --k) {
        text += DigitAt(d, k);
        // A comma follows the places 3, 6, 9 and so on, but not the units: 1234567 becomes
        // 1,234,567.
        if (thousands && k > 0 && k % 3 == 0)
            text += ',';
    }
    if (decimals > 0) {
        text += '.';
        for (int k = -1; k >= -decimals; --k)
            text += DigitAt(d, k);
    }
    return text;
}

// The exponent with its sign, filled with zeros up to MinDigits. 5 with three digits and Plus
// gives "+005"; with no minimum and no Plus it gives "5". A negative exponent has its minus either
// way.
std::string ExponentText(int e, int minDigits, bool plus)
{
    std::string digits = std::to_string(std::abs(e));
    if (int(digits.size()) < minDigits)
        digits.insert(0, size_t(minDigits) - digits.size(), '0');
    return (e < 0 ? "-" : plus ? "+" : "") + digits;
}

// Precision counts all significant digits, the one before the point included: 1234.5 at 15 gives
// 1.23450000000000E+003.
std::string ScientificText(double v, int precision)
{
    std::string text;
    if (NonFinite(v, text))
        return text;
    precision = std::clamp(precision, 1, 18);
    // Up to 15 digits are taken from the 15-digit form. The 17-digit form, which shows the binary
    // error of numbers like 0.1, is used only when more digits are asked for.
    TDecimal d = ToDecimal(v, precision <= 15 ? 15 : 17);
    RoundAt(d, precision);
    if (d.Negative && !d.Digits.empty())
        text += '-';
    // The leading digit stands before the point here, hence one less than Exponent. Zero has no
    // leading digit and takes exponent 0 instead of -1.
    const int e = d.Digits.empty() ? 0 : d.Exponent - 1;
    std::string digits = d.Digits;
    // Puts back the zeros that TrimZeros took, and gives zero its first digit, so digits[0]
    // exists.
    digits.resize(size_t(precision), '0');
    text += digits[0];
    if (precision > 1)
        text += "." + digits.substr(1);
    return text + "E" + ExponentText(e, 3, true);
}

// The shortest layout: as many digits as the value has, up to Precision, in fixed form or with an
// exponent when the value is too large or too small for that.
std::string GeneralText(double v, int precision, int minExponentDigits)
{
    std::string text;
    if (NonFinite(v, text))
        return text;
    precision = std::clamp(precision, 1, 18);
    TDecimal d = ToDecimal(v, std::min(precision, 17));
    RoundAt(d, precision);
    // Returns before the sign is written, so negative zero gives plain "0".
    if (d.Digits.empty())
        return "0";
    if (d.Negative)
        text += '-';
    // Fixed form needs every integer digit to lie within Precision and at most three zeros after
    // the point. At precision 15, 1E14 is written out and 1E15 has Exponent 16 and gets an
    // exponent; 0.0001 has Exponent -3 and stays fixed, while 0.00001 becomes 1E-5.
    if (d.Exponent > precision || d.Exponent < -3) {
        text += d.Digits[0];
        if (d.Digits.size() > 1)
            text += "." + d.Digits.substr(1);
        return text + "E" + ExponentText(d.Exponent - 1, minExponentDigits, false);
    }
    for (int k = std::max(d.Exponent, 1) - 1; k >= 0; --k)
        text += DigitAt(d, k);
    // The digits right of the point: 1234.5 has 5 - 4 = 1 and 0.05 has 1 + 1 = 2. For 1200 the
    // result is negative and no point is written.
    const int decimals = int(d.Digits.size()) - d.Exponent;
    if (decimals > 0) {
        text += '.';
        for (int k = -1; k >= -decimals; --k)
            text += DigitAt(d, k);
    }
    return text;
}

// Counts UTF-8 characters by their first bytes; bytes of the form 10xxxxxx only continue a
// character. Widths and string precisions are measured this way.
size_t CodePointCount(const std::string& s)
{
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first Count characters of S.
std::string CodePointPrefix(const std::string& s, size_t count)
{
    size_t i = 0, n = 0;
    while (i < s.size()) {
        // The loop can stop only in front of a first byte, so the cut does not fall inside a
        // character. A Count beyond the text returns all of it.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == count)
                break;
            ++n;
        }
        ++i;
    }
    return s.substr(0, i);
}

// Upper-case hexadecimal, filled with zeros to MinDigits; longer numbers are not cut, and a
// minimum of zero or less adds nothing.
std::string HexText(uint64_t v, int minDigits)
{
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    // The body runs once before the test, so 0 gives one digit.
    do {
        text.insert(text.begin(), hex[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (int(text.size()) < minDigits)
        text.insert(0, size_t(minDigits) - text.size(), '0');
    return text;
}

} // namespace

// ---- Format ---------------------------------------------------------------------------------

std::string FormatText(const std::string& format, const std::vector<ScriptValue>& args)
{
    std::string out;
    // The argument the next specification takes. An explicit index moves it and later ones go on
    // from there: "%1:s %s" shows arguments 1 and 2.
    size_t next = 0;
    const size_t n = format.size();
    // Builds the exception and leaves the throw to the caller, so the compiler sees that those
    // paths end.
    auto invalid = [&]() -> EFormatError {
        return EFormatError("Format '" + format + "' invalid or incompatible with argument");
    };
    // Used for "*" widths and precisions as well as for the values, so all of them advance the
    // same index.
    auto take = [&](const std::string& spec) -> const ScriptValue& {
        if (next >= args.size())
            throw EFormatError("No argument for format '" + spec + "'");
        return args[next++];
    };
    size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const size_t start = i++;
        if (i < n && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // The specification as far as it has been read, for messages raised while a "*" is being
        // resolved.
        auto spec = [&] { return format.substr(start, std::min(i + 1, n) - start); };
        // A number or "*" (an Integer argument); None when neither stands here.
        constexpr int64_t None = INT64_MIN;
        auto number = [&]() -> int64_t {
            if (i < n && format[i] == '*') {
                ++i;
                // The argument is used up here, before the value of the specification: "%*d" with
                // 5 and 42 takes 5 as the width and shows 42.
                const ScriptValue& v = take(spec());
                if (!v.IsInteger())
                    throw invalid();
                // Far beyond any width allowed, but safe to negate.
                return std::clamp<int64_t>(v.IntBits(), -(int64_t(1) << 40), int64_t(1) << 40);
            }
            if (i >= n || !std::isdigit(static_cast<unsigned char>(format[i])))
                return None;
            int64_t value = 0;
            while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) {
                // Held at 2^40 on each digit, so any length of digits passes without overflow and
                // is refused later by the width limit.
                value = std::min<int64_t>(value * 10 + (format[i] - '0'), int64_t(1) << 40);
                ++i;
            }
            return value;
        };
        // This number can be an argument index or a width; only a colon after it tells which.
        int64_t width = number();
        if (i < n && format[i] == ':') {
            ++i;
            // None is the lowest int64, so the first test also catches a colon with no number
            // before it. An index that passes here but lies beyond the arguments fails in take.
            if (width < 0 || width > MaxFormatWidth * 16)
                throw invalid();
            next = size_t(width);
            width = None;
        }
        bool left = false;
        if (i < n && format[i] == '-') {
            left = true;
            ++i;
        }
        // Reached with None after an index, or when "-" stood where the first number was looked
        // for, as in "%-8s".
        if (width == None)
            width = number();
        if (width == None) {
            width = 0;
        } else if (width < 0) { // a negative "*" width justifies left
            left = true;
            width = -width;
        }
        // -1 means that no precision was given, and each type then uses its own default. A point
        // without a number means 0.
        int64_t precision = -1;
        if (i < n && format[i] == '.') {
            ++i;
            precision = number();
            if (precision == None)
                precision = 0;
            else if (precision < 0)
                throw invalid();
        }
        if (i >= n)
            throw invalid();
        // Checked after both are known and before any text is built, which limits the padding a
        // format can ask for.
        if (width > MaxFormatWidth || precision > MaxFormatWidth)
            throw invalid();
        const char type = char(std::toupper(static_cast<unsigned char>(format[i])));
        const std::string thisSpec = format.substr(start, i + 1 - start);
        ++i;
        // Taken after any "*" arguments of this specification, which therefore stand before the
        // value in the list.
        const ScriptValue& arg = take(thisSpec);
        // Accepts an integer, or a string that reads as a whole number. A real argument is refused
        // even when it has no fraction.
        auto integer = [&](int64_t& v) {
            if (arg.IsInteger()) {
                v = arg.IntBits();
                return;
            }
            TScriptNumber number;
            if (arg.Kind() == TScriptKind::String && ParseScriptNumber(arg.StringRef(), number) && !number.IsReal) {
                v = number.Int;
                return;
            }
            throw invalid();
        };
        // Wider than the integer reader: any number will do, and so will a string that reads as
        // one.
        auto real = [&]() -> double {
            if (arg.IsNumber())
                return arg.AsDouble();
            TScriptNumber number;
            if (arg.Kind() == TScriptKind::String && ParseScriptNumber(arg.StringRef(), number))
                return number.IsReal ? number.Real : double(number.Int);
            throw invalid();
        };
        // Decides how many bits U and X show. An Int64 of -1 in hexadecimal gives 16 F digits;
        // other arguments, a number in a string included, are cut to 32 bits and give 8.
        const bool wide = arg.Kind() == TScriptKind::Int64;
        std::string text;
        switch (type) {
        case 'D': {
            int64_t v = 0;
            integer(v);
            // Negating the lowest int64 would overflow, so one is added before the negation and
            // put back as unsigned: -5 goes to 4 and then to 5.
            std::string digits = std::to_string(v < 0 ? -(v + 1) + uint64_t(1) : uint64_t(v));
            // The precision is the least number of digits, and the sign does not count: "%.3d" of
            // -5 gives -005.
            if (precision > int64_t(digits.size()))
                digits.insert(0, size_t(precision) - digits.size(), '0');
            text = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'U': case 'X': {
            int64_t v = 0;
            integer(v);
            const uint64_t u = wide ? uint64_t(v) : uint64_t(uint32_t(v));
            if (type == 'X') {
                text = HexText(u, int(std::max<int64_t>(precision, 0)));
            } else {
                text = std::to_string(u);
                if (precision > int64_t(text.size()))
                    text.insert(0, size_t(precision) - text.size(), '0');
            }
            break;
        }
        // For E and G the precision is a count of significant digits, 15 by default; for F, N and
        // M it is the number of decimals, 2 by default.
        case 'E': text = ScientificText(real(), precision < 0 ? 15 : int(precision)); break;
        case 'F': text = FixedText(real(), precision < 0 ? 2 : int(precision), false); break;
        case 'G': text = GeneralText(real(), precision < 0 ? 15 : int(precision), 0); break;
        case 'N': case 'M': text = FixedText(real(), precision < 0 ? 2 : int(precision), true); break;
        case 'P': {
            if (arg.Kind() != TScriptKind::Object && !arg.IsInteger() && !arg.IsEmpty())
                throw invalid();
            // The low 32 bits of an object's id or an integer, as eight digits at least; Empty
            // shows as zeros.
            text = HexText(uint32_t(arg.IsEmpty() ? 0 : arg.Kind() == TScriptKind::Object ? arg.ObjectId() : arg.IntBits()), 8);
            break;
        }
        case 'S': {
            if (arg.Kind() == TScriptKind::Array)
                throw invalid();
            // Empty, Null and objects leave the text empty instead of failing; only an array is
            // refused.
            if (arg.Kind() != TScriptKind::Empty && arg.Kind() != TScriptKind::Null && arg.Kind() != TScriptKind::Object)
                text = arg.AsString();
            // For strings the precision is the greatest number of characters, where for integers
            // it is a minimum.
            if (precision >= 0 && CodePointCount(text) > size_t(precision))
                text = CodePointPrefix(text, size_t(precision));
            break;
        }
        default: throw invalid();
        }
        // Counted in characters and not in bytes, so accented text lines up in columns.
        const size_t shown = CodePointCount(text);
        if (width > int64_t(shown)) {
            const std::string pad(size_t(width) - shown, ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// ---- FormatFloat ----------------------------------------------------------------------------

namespace {

// Splits at semicolons outside quotes. The quote marks stay in the sections, because Layout and
// the output loop have to skip or copy the quoted text themselves. There is at least one section,
// and an empty one is kept as such so that the caller can fall back.
std::vector<std::string> FloatSections(const std::string& format)
{
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// What a first pass over a section finds, needed before any digit is written. "#,##0.0#" gives
// IntPlaces 4, FirstIntZero 3, FracPlaces 2, LastFracZero 1, Point and Thousands.
struct TFloatLayout {
    int IntPlaces = 0;      // 0 and # before the point
    int FirstIntZero = -1;  // index of the first 0 among them
    int FracPlaces = 0;     // 0 and # after the point
    int LastFracZero = 0;   // 1-based index of the last 0 after the point
    bool Point = false;
    bool Thousands = false;
    bool Scientific = false;
};

// Must agree with the output loop of FormatFloatText on quotes and on what counts as an exponent,
// or digits would go to the wrong places.
TFloatLayout Layout(const std::string& s)
{
    TFloatLayout l;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        switch (c) {
        case '"': case '\'': quote = c; break;
        case '.': l.Point = l.Point || !l.Scientific; break;
        case ',': l.Thousands = !l.Scientific || l.Thousands; break;
        case '0': case '#':
            // Zeros after the exponent mark set the width of the exponent and are not places of
            // the number.
            if (l.Scientific)
                break;
            if (!l.Point) {
                if (c == '0' && l.FirstIntZero < 0)
                    l.FirstIntZero = l.IntPlaces;
                ++l.IntPlaces;
            } else {
                ++l.FracPlaces;
                if (c == '0')
                    l.LastFracZero = l.FracPlaces;
            }
            break;
        case 'E': case 'e':
            // Only an E with a sign right after it is an exponent; any other E is plain text.
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && !l.Scientific)
                l.Scientific = true;
            break;
        default: break;
        }
    }
    return l;
}

} // namespace

std::string FormatFloatText(const std::string& format, double value)
{
    if (format.empty())
        return FloatToStrText(value);
    std::string special;
    if (NonFinite(value, special))
        return special;
    // The message quotes the first 64 bytes only, since the format itself is over the limit here.
    if (format.size() > size_t(MaxFormatWidth))
        throw EFormatError("Format '" + format.substr(0, 64) + "...' invalid or incompatible with argument");
    const std::vector<std::string> sections = FloatSections(format);
    std::string section = sections[0];
    bool showMinus = value < 0;
    // A section that is left out or empty does not count, and the value then uses the first one.
    auto usable = [&](size_t k) { return k < sections.size() && !sections[k].empty(); };
    // A negative section brings its own sign or brackets, so the automatic minus goes: "0.0;(0.0)"
    // shows -2.5 as (2.5).
    if (value < 0 && usable(1)) {
        section = sections[1];
        showMinus = false;
    }
    TFloatLayout layout = Layout(section);
    // The zero section counts what rounds to zero with the chosen layout.
    {
        // Rounded on a copy. With "0.00;(0.00);-", -0.001 first selects the second section, rounds
        // to no digits there and ends in the third, giving "-". A scientific layout is not rounded
        // here, so only an exact zero moves to the zero section.
        TDecimal probe = ToDecimal(value, 15);
        if (!layout.Scientific)
            RoundAt(probe, probe.Exponent + layout.FracPlaces);
        if (probe.Digits.empty() && usable(2)) {
            section = sections[2];
            layout = Layout(section);
            showMinus = false;
        }
    }

    // Converted afresh because the section, and with it the number of places, may have changed.
    TDecimal d = ToDecimal(value, 15);
    int exponent = 0;
    if (layout.Scientific) {
        const int places = std::max(layout.IntPlaces, 1);
        if (!d.Digits.empty()) {
            // Rounding comes before the exponent is worked out, because a carry can raise it. With
            // "0.00E+00", 12345 keeps "123" and gets 5 - 1 = 4, shown as 1.23E+04; 9.999 carries
            // to "1" with Exponent 2 and becomes 1.00E+01.
            RoundAt(d, places + layout.FracPlaces);
            exponent = d.Exponent - places;
            // The exponent has been split off, so the remaining number has exactly as many integer
            // digits as the layout has places.
            d.Exponent = places;
        }
    } else {
        RoundAt(d, d.Exponent + layout.FracPlaces);
    }
    // A value that rounds to nothing is shown without a minus.
    if (d.Digits.empty())
        showMinus = false;

    // The integer digits: every digit of the value, at least as many as the
    // places from the first 0 on.
    const int minInt = layout.FirstIntZero < 0 ? 0 : layout.IntPlaces - layout.FirstIntZero;
    // 5 with "000" gives "005". 0.5 with "#.0" has no integer digits at all and comes out as ".5".
    std::string intDigits;
    for (int k = std::max(d.Exponent, minInt) - 1; k >= 0; --k)
        intDigits += DigitAt(d, k);
    // The fraction: its places, then trailing zeros dropped down to the last 0 place.
    std::string fracDigits;
    for (int k = -1; k >= -layout.FracPlaces; --k)
        fracDigits += DigitAt(d, k);
    // "0.0##" shows 1.5 as 1.5 and 2 as 2.0: the places after the last 0 appear only when they
    // hold a digit.
    while (int(fracDigits.size()) > layout.LastFracZero && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    if (showMinus)
        out += '-';
    int intSeen = 0;
    size_t fracAt = 0;
    bool inFraction = false, exponentDone = false;
    char quote = 0;
    // Integer digits go out at their places: the surplus at the first place.
    const int surplus = int(intDigits.size()) - layout.IntPlaces;
    size_t intAt = 0;
    // Commas follow from the distance to the units, not from where a comma stands in the format.
    auto putIntDigit = [&](size_t index) {
        out += intDigits[index];
        const size_t fromRight = intDigits.size() - index - 1;
        if (layout.Thousands && fromRight > 0 && fromRight % 3 == 0)
            out += ',';
    };
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        switch (c) {
        case '"': case '\'': quote = c; break;
        case '0': case '#':
            if (exponentDone)
                break;
            if (!inFraction) {
                // Place intSeen of IntPlaces; its digit is the one at index intSeen + surplus.
                const int index = intSeen + surplus;
                // The first place takes all digits that have no place of their own: 12345 with
                // "0-00" has a surplus of 2 and gives 123-45.
                if (intSeen == 0)
                    while (int(intAt) < index)
                        putIntDigit(intAt++);
                // With fewer digits than places the index is negative at first, and those places
                // write nothing.
                if (index >= 0 && size_t(index) < intDigits.size() && intAt == size_t(index))
                    putIntDigit(intAt++);
                ++intSeen;
            } else if (fracAt < fracDigits.size()) {
                out += fracDigits[fracAt++];
            }
            break;
        case '.':
            if (!inFraction && !exponentDone) {
                // A format such as ".00" has no integer place, so the integer digits are still
                // waiting here: 12.5 gives 12.50.
                while (intAt < intDigits.size())
                    putIntDigit(intAt++);
                inFraction = true;
                // The point goes when every optional decimal was dropped: 3 with "0.##" is just 3.
                if (!fracDigits.empty())
                    out += '.';
            }
            break;
        // Layout has already noted the comma; it leaves no mark at its own position.
        case ',':
            break;
        case 'E': case 'e':
            if (layout.Scientific && !exponentDone && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
                while (intAt < intDigits.size())
                    putIntDigit(intAt++);
                const bool plus = section[i + 1] == '+';
                ++i;
                int zeros = 0;
                // The zeros are counted as the least width of the exponent and skipped, so the
                // loop does not take them for places.
                while (i + 1 < section.size() && section[i + 1] == '0') {
                    ++zeros;
                    ++i;
                }
                out += c;
                out += ExponentText(exponent, zeros, plus);
                // From here on further places and points write nothing, while other characters
                // still go out as text.
                exponentDone = true;
                inFraction = true;
                fracAt = fracDigits.size();
                break;
            }
            out += c;
            break;
        default: out += c;
        }
    }
    while (intAt < intDigits.size())
        putIntDigit(intAt++);
    return out;
}

std::string FloatToStrText(double value)
{
    return GeneralText(value, 15, 0);
}

// Fixed-width scientific text of 23 characters for two- to four-digit exponents: a blank or minus,
// one digit, the point, 14 digits, E, a sign and four exponent digits. 1234.5 gives "
// 1.23450000000000E+0003".
std::string StrOfReal(double value)
{
    std::string special;
    // Aligned right to the same 23 characters, so columns stay straight.
    if (NonFinite(value, special))
        return std::string(23 - std::min<size_t>(23, special.size()), ' ') + special;
    TDecimal d = ToDecimal(value, 15);
    std::string digits = d.Digits.empty() ? "0" : d.Digits;
    const int e = d.Digits.empty() ? 0 : d.Exponent - 1;
    digits.resize(15, '0');
    return std::string(d.Negative && !d.Digits.empty() ? "-" : " ") + digits[0] + "." + digits.substr(1) + "E" +
           ExponentText(e, 4, true);
}

std::string IntToHexText(int64_t value, int digits)
{
    if (digits > MaxFormatWidth)
        throw EFormatError("IntToHex: " + std::to_string(digits) + " digits is more than " +
                           std::to_string(MaxFormatWidth));
    // Keeps the low 32 bits only: -1 gives FFFFFFFF, and the upper half of a larger value is
    // dropped.
    return HexText(uint64_t(uint32_t(int32_t(value))), digits);
}

// ---- numbers from text -------------------------------------------------------------------

void ValText(const std::string& text, ScriptValue& value, int32_t& code)
{
    // Code becomes 0 when the whole text is a number, otherwise the position, counted from 1, of
    // the first character that does not fit. The number read up to there is still returned:
    // "12abc" gives 12 with code 3, and an empty text gives 0 with code 1.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers and "." alone is not.
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    size_t end = i;
    if (digits > 0 && i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t expStart = j;
        while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        end = j;
        if (j == expStart) // "1e" stops at the end, where the exponent is missing
            end = j;
        i = j;
        // An exponent mark without digits gives 0 and not the number before it: "1e" ends with
        // value 0 and code 3.
        if (j == expStart) {
            code = int32_t(std::min<size_t>(j, INT32_MAX - 1) + 1);
            value = ScriptValue(int32_t(0));
            return;
        }
    }
    double v = 0;
    if (digits > 0) {
        const std::string number = text.substr(start, end - start);
        // strtod sees only characters checked above, so other forms it knows, such as hexadecimal
        // or "inf", do not get in.
        v = std::strtod(number.c_str(), nullptr);
    }
    if (digits == 0)
        code = int32_t(std::min<size_t>(i, INT32_MAX - 1) + 1);
    else
        code = i < n ? int32_t(std::min<size_t>(i, INT32_MAX - 1) + 1) : 0;
    // Whole numbers come back as integers however they were written: "1e3" gives the Integer 1000
    // and "3000000000" an Int64, while "1.5" stays real. The limit is 2^63, beyond which the cast
    // to int64 is undefined.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2233720368547758e18) {
        const int64_t whole = int64_t(v);
        if (whole >= INT32_MIN && whole <= INT32_MAX)
            value = ScriptValue(int32_t(whole));
        else
            value = ScriptValue::Int64(whole);
    } else {
        value = ScriptValue(v);
    }
}

int32_t StrToIntText(const std::string& text)
{
    auto fail = [&]() -> EConvertError { return EConvertError("'" + text + "' is not a valid integer value"); };
    size_t i = 0;
    const size_t n = text.size();
    // Blanks are skipped in front only; one at the end is not a digit and fails below.
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    // "$" is the one hexadecimal form ("0x1F" is no integer text).
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    }
    // Catches empty text as well as a sign or "$" with nothing after it.
    if (i >= n)
        throw fail();
    uint64_t v = 0;
    for (; i < n; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            throw fail();
        v = v * uint64_t(base) + uint64_t(digit);
        // Tested after each digit, so V is below 2^32 before every multiplication and cannot
        // overflow its 64 bits.
        if (v > 0xFFFFFFFFull)
            throw fail();
    }
    // Hexadecimal text may give the whole 32 bits ($FFFFFFFF is -1).
    if (base == 16) {
        const int32_t bits = int32_t(uint32_t(v));
        // Negated as unsigned, because the lowest int32 has no positive counterpart.
        return negative ? int32_t(0u - uint32_t(bits)) : bits;
    }
    // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
    if ((!negative && v > uint64_t(INT32_MAX)) || (negative && v > uint64_t(INT32_MAX) + 1))
        throw fail();
    return negative ? int32_t(-int64_t(v)) : int32_t(v);
}

double StrToFloatText(const std::string& text)
{
    std::string trimmed = text;
    // ValText passes over leading blanks but stops at trailing ones, so both ends are trimmed
    // first, control characters included. The message still quotes the text as given.
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ')
        trimmed.pop_back();
    size_t start = 0;
    while (start < trimmed.size() && static_cast<unsigned char>(trimmed[start]) <= ' ')
        ++start;
    trimmed = trimmed.substr(start);
    ScriptValue value;
    int32_t code = 0;
    ValText(trimmed, value, code);
    if (trimmed.empty() || code != 0)
        throw EConvertError("'" + text + "' is not a valid floating point value");
    // ValText may have delivered an integer, as for "12", so the result is converted here.
    return value.AsDouble();
}

// ---- dates ----------------------------------------------------------------------------------

namespace {

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// M must be 1..12; it indexes the table without a check.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1899-12-30 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // The year is taken to start in March, which puts the leap day at its end, so January and
    // February count to the year before.
    y -= m <= 2;
    // Division rounded down, so years before 0 fall into the right block of 400.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the year from March, where the months follow a regular pattern of lengths: 1
    // March gives 0 and 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years. 2000-01-01 comes out as 4 * 146097 + 146037 -
    // 719468 + 25569 = 36526.
    return era * 146097 + doe - 719468 + 25569; // 1970-01-01 is day 25569
}

// The exact inverse of DaysFromCivil, with the same year from March.
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468 - 25569;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three corrections take out the leap days, so that the last day of a 4-year, 100-year or
    // 400-year span does not count as the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the calendar year after the one that began in March.
    year = int(yoe + era * 400 + (month <= 2));
}

// The locale is asked once, on first use; after that the text changes only through the reference
// returned here.
std::string& ShortDateFormatStore()
{
    static std::string format = LocaleShortDateFormat();
    return format;
}

TDateNames EnglishDateNames()
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    TDateNames names;
    for (size_t m = 0; m < 12; ++m) {
        names.LongMonths[m] = months[m];
        names.ShortMonths[m] = names.LongMonths[m].substr(0, 3);
    }
    for (size_t d = 0; d < 7; ++d) {
        names.LongDays[d] = days[d];
        names.ShortDays[d] = names.LongDays[d].substr(0, 3);
    }
    return names;
}

TDateNames LocaleDateNames()
{
    TDateNames names;
    for (int m = 1; m <= 12; ++m) {
        names.LongMonths[size_t(m - 1)] = LocaleMonthName(m, true);
        names.ShortMonths[size_t(m - 1)] = LocaleMonthName(m, false);
    }
    // The locale counts Monday as 1 and Sunday as 7; the names here start on Sunday.
    for (int d = 0; d < 7; ++d) {
        names.LongDays[size_t(d)] = LocaleDayName(d == 0 ? 7 : d, true);
        names.ShortDays[size_t(d)] = LocaleDayName(d == 0 ? 7 : d, false);
    }
    return names;
}

// Empty means that no choice has been made yet, and DateNames then makes it.
std::optional<TDateNames>& DateNameStore()
{
    static std::optional<TDateNames> names;
    return names;
}

// The first character that is not a letter: "dd.mm.yyyy" gives the point. A format of letters
// alone gives a slash.
char DateSeparatorOf(const std::string& format)
{
    for (char c : format)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return c;
    return '/';
}

std::string Pad2(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

bool TryEncodeDate(int year, int month, int day, double& date)
{
    // The month is tested before DaysInMonth uses it as an index, so the order matters. Date is
    // left alone when the result is false.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = double(DaysFromCivil(year, month, day));
    return true;
}

double EncodeDateValue(int year, int month, int day)
{
    double date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode: " + std::to_string(year) + "-" + std::to_string(month) +
                            "-" + std::to_string(day));
    return date;
}

void DecodeDateValue(double date, int& year, int& month, int& day)
{
    // Gives zeros instead of raising an error, and keeps values out of the cast that int64 could
    // not hold.
    if (!std::isfinite(date) || std::fabs(date) > 3e6) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(int64_t(std::floor(date + 0.0)), year, month, day);
    // A negative date counts its fraction from its own day: -1.25 is 1899-12-29 6:00.
    if (date < 0 && date != std::floor(date))
        CivilFromDays(int64_t(std::trunc(date)), year, month, day);
}

const TDateNames& DateNames()
{
    std::optional<TDateNames>& names = DateNameStore();
    // Without the setting the names are English. The reference returned points into the store, so
    // it does not outlive UseDateNameSetting.
    if (!names)
        names = TSettings::ReadBool(SettingsKey, "LocaleDateNames").value_or(false) ? LocaleDateNames()
                                                                                     : EnglishDateNames();
    return *names;
}

void SetLocaleDateNames(bool fromLocale)
{
    // Replaces the names for this process only; the setting is not written.
    DateNameStore() = fromLocale ? LocaleDateNames() : EnglishDateNames();
}

void UseDateNameSetting()
{
    // The next call of DateNames reads the setting again.
    DateNameStore().reset();
}

std::string ShortDateFormat()
{
    return ShortDateFormatStore();
}

void SetShortDateFormat(const std::string& format)
{
    // An empty format goes back to the one of the locale.
    ShortDateFormatStore() = format.empty() ? LocaleShortDateFormat() : format;
}

double StrToDateText(const std::string& text)
{
    auto fail = [&]() -> EConvertError { return EConvertError("'" + text + "' is not a valid date"); };
    // The order of day, month and year in the short date format.
    const std::string format = ShortDateFormat();
    // Each letter counts at its first appearance: "yyyy-mm-dd" gives "ymd". A format that lacks
    // one of the three falls back to day, month, year.
    std::string order;
    for (char c : format) {
        const char l = char(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos)
            order += l;
    }
    if (order.size() != 3)
        order = "dmy";
    std::vector<int> numbers;
    std::vector<size_t> lengths;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            throw fail();
        int v = 0;
        size_t len = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Four digits at most, which also keeps V from overflowing.
            if (++len > 4)
                throw fail();
            v = v * 10 + (text[i++] - '0');
        }
        numbers.push_back(v);
        lengths.push_back(len);
        if (i >= text.size())
            break;
        // One separator between numbers: the format's, or any of / - . and a blank.
        const char sep = text[i];
        if (sep != DateSeparatorOf(format) && sep != '/' && sep != '-' && sep != '.' && sep != ' ')
            throw fail();
        // One separator and then any blanks, so "1. 2. 2024" is read. As a blank is itself a
        // separator, blanks at the end pass too.
        ++i;
        while (i < text.size() && text[i] == ' ')
            ++i;
    }
    if (numbers.size() < 2 || numbers.size() > 3)
        throw fail();
    int year = 0, month = 0, day = 0;
    if (numbers.size() == 2) {
        // Day and month of this year, in the format's order.
        std::string dm;
        for (char c : order)
            if (c != 'y')
                dm += c;
        day = numbers[dm[0] == 'd' ? 0 : 1];
        month = numbers[dm[0] == 'd' ? 1 : 0];
        int y, m, d;
        DecodeDateValue(std::floor(NowValue()), y, m, d);
        year = y;
    } else {
        for (size_t k = 0; k < 3; ++k) {
            if (order[k] == 'd')
                day = numbers[k];
            else if (order[k] == 'm')
                month = numbers[k];
            else {
                year = numbers[k];
                // Goes by the digits typed, not by the value: "49" is 2049, "50" is 1950 and
                // "0049" stays year 49.
                if (lengths[k] <= 2)
                    year += year < 50 ? 2000 : 1900;
            }
        }
    }
    double date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw fail();
    return date;
}

std::string DateToStrText(double date)
{
    return FormatDateTimeText("ddddd", date);
}

double NowValue()
{
    // Read once, so the seconds and the milliseconds belong to the same moment.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const double days = double(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // The time of day as a part of 24 hours, in local time: 18:00 adds 0.75.
    return days + (local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 + double(ms)) / 86400000.0;
}

std::string FormatDateTimeText(const std::string& format, double dateTime)
{
    // Tighter than the limit in DecodeDateValue, so the month is 1..12 below and can index the
    // names.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 2958466.0)
        throw EConvertError("Invalid date: " + FormatReal(dateTime, 15));
    int year, month, day;
    DecodeDateValue(dateTime, year, month, day);
    // Milliseconds of the day, rounded.
    const double fraction = std::fabs(dateTime - std::trunc(dateTime));
    int64_t ms = Round64(fraction * 86400000.0);
    // A time that rounds up to midnight stays at the last millisecond, because the date has
    // already been taken from the same value.
    if (ms >= 86400000)
        ms = 86399999;
    const int hour = int(ms / 3600000), minute = int(ms / 60000 % 60), second = int(ms / 1000 % 60),
              milli = int(ms % 1000);
    const int64_t dayNumber = int64_t(std::floor(dateTime));
    // Day 1, 1899-12-31, gives 0. The second modulo brings negative remainders back into 0..6.
    const int weekday = int(((dayNumber - 1) % 7 + 7) % 7); // 1899-12-30 was a Saturday; Sunday is 0
    const std::string shortDate = ShortDateFormat();
    const char dateSep = DateSeparatorOf(shortDate);
    const TDateNames& names = DateNames();

    std::string out;
    const std::string fmt = format.empty() ? "c" : format;
    // Makes an M after an hour mean minutes: in "hh:mm" the colon does not clear it, so mm is the
    // minute, while in "dd/mm" it is the month. Nested formats share it.
    bool lastWasHour = false;
    bool twelveHour = false;
    // AM/PM anywhere makes the hours 12-hour ones.
    {
        std::string upper;
        for (char c : fmt)
            upper += char(std::toupper(static_cast<unsigned char>(c)));
        twelveHour = upper.find("AM/PM") != std::string::npos || upper.find("A/P") != std::string::npos ||
                     upper.find("AMPM") != std::string::npos;
    }
    // In 12-hour form 0 and 12 both show as 12, and 13 shows as 1.
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    int depth = 0;
    // A std::function, because the body calls itself for formats within formats. The nesting limit
    // matters when the short date format itself contains "ddddd", which would otherwise expand
    // without end.
    std::function<void(const std::string&)> emit = [&](const std::string& f) {
        if (++depth > 4) { // "c" and "ddddd" name formats of their own: bounded
            --depth;
            return;
        }
        size_t k = 0;
        while (k < f.size()) {
            const char c = f[k];
            const char u = char(std::toupper(static_cast<unsigned char>(c)));
            // Length of the run of one letter in either case; the run chooses the form, as in d,
            // dd, ddd.
            size_t run = 1;
            while (k + run < f.size() && std::toupper(static_cast<unsigned char>(f[k + run])) == u)
                ++run;
            auto startsWith = [&](const char* word) {
                const size_t len = std::char_traits<char>::length(word);
                if (k + len > f.size())
                    return false;
                for (size_t j = 0; j < len; ++j)
                    if (std::toupper(static_cast<unsigned char>(f[k + j])) != word[j])
                        return false;
                return true;
            };
            switch (u) {
            case '"': case '\'': {
                // Quoted text is copied as it is; without a closing mark it runs to the end of the
                // format.
                const size_t end = f.find(c, k + 1);
                out += f.substr(k + 1, (end == std::string::npos ? f.size() : end) - k - 1);
                k = end == std::string::npos ? f.size() : end + 1;
                continue;
            }
            case 'C':
                emit("ddddd");
                // The time is left out at midnight, so a pure date shows as a date alone.
                if (ms != 0)
                    out += " ", emit("tt");
                k += 1;
                continue;
            case 'D':
                // Takes at most six letters; any further D starts a new run.
                if (run >= 6) {
                    out += names.LongDays[size_t(weekday)] + ", " + names.LongMonths[size_t(month - 1)] + " " +
                           std::to_string(day) +
                           ", " + std::to_string(year);
                    run = 6;
                } else if (run == 5) {
                    emit(shortDate);
                } else if (run == 4) {
                    out += names.LongDays[size_t(weekday)];
                } else if (run == 3) {
                    out += names.ShortDays[size_t(weekday)];
                } else {
                    out += run == 2 ? Pad2(day) : std::to_string(day);
                }
                lastWasHour = false;
                k += run;
                continue;
            case 'M': {
                run = std::min<size_t>(run, 4);
                if (lastWasHour && run <= 2) {
                    out += run == 2 ? Pad2(minute) : std::to_string(minute);
                } else if (run == 4) {
                    out += names.LongMonths[size_t(month - 1)];
                } else if (run == 3) {
                    out += names.ShortMonths[size_t(month - 1)];
                } else {
                    out += run == 2 ? Pad2(month) : std::to_string(month);
                }
                lastWasHour = false;
                k += run;
                continue;
            }
            case 'Y': {
                const std::string y = std::to_string(year);
                // Up to two letters give two digits, more give at least four: year 800 shows as
                // 0800.
                if (run <= 2)
                    out += Pad2(year % 100);
                else
                    out += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y;
                k += run;
                lastWasHour = false;
                continue;
            }
            case 'H':
                run = std::min<size_t>(run, 2);
                out += run == 2 ? Pad2(shownHour) : std::to_string(shownHour);
                lastWasHour = true;
                k += run;
                continue;
            case 'N':
                run = std::min<size_t>(run, 2);
                out += run == 2 ? Pad2(minute) : std::to_string(minute);
                lastWasHour = false;
                k += run;
                continue;
            case 'S':
                run = std::min<size_t>(run, 2);
                out += run == 2 ? Pad2(second) : std::to_string(second);
                lastWasHour = false;
                k += run;
                continue;
            case 'Z': {
                const std::string z = std::to_string(milli);
                // Seven milliseconds give "7" for z and "007" for zzz.
                out += run >= 3 ? std::string(3 - z.size(), '0') + z : z;
                k += std::min<size_t>(run, 3);
                continue;
            }
            case 'T':
                if (run >= 2)
                    emit("h:nn:ss");
                else
                    emit("h:nn");
                k += std::min<size_t>(run, 2);
                continue;
            case 'A':
                // Uses the 24-hour value, since shownHour no longer tells morning from afternoon.
                // An A that starts none of the three forms is plain text.
                if (startsWith("AM/PM")) {
                    out += hour < 12 ? "AM" : "PM";
                    k += 5;
                } else if (startsWith("A/P")) {
                    out += hour < 12 ? "A" : "P";
                    k += 3;
                } else if (startsWith("AMPM")) {
                    out += hour < 12 ? "AM" : "PM";
                    k += 4;
                } else {
                    out += c;
                    ++k;
                }
                continue;
            case '/':
                // A slash stands for the separator of the short date format, so "d/m" gives 5.3
                // where that format uses points.
                out += dateSep;
                ++k;
                continue;
            default:
                out += c;
                ++k;
                continue;
            }
        }
        --depth;
    };
    emit(fmt);
    return out;
}

} // namespace orvane
