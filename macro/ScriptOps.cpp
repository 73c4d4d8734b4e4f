/*
 * Evaluates script operators on values of mixed kinds and turns reals, currency and dates into
 * text. A binary operation first settles Null, arrays, text joining and pairs of Booleans; what
 * remains is read into TScriptNumber by ToNumber and goes to Arithmetic, which picks the result
 * kind. Ordering and loose matching share CompareOrdered, so both follow the same conversion
 * rules. No state is kept between calls. Bad operands raise an exception, except in the loose
 * match, which answers false instead.
 */
#include "macro/ScriptOps.h"

#include "platform/Round.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orvane {

namespace {

[[noreturn]] void RaiseOverflow()
{
    throw EScriptValueError("Integer overflow");
}

[[noreturn]] void RaiseDivisionByZero()
{
    throw EScriptValueError("Division by zero");
}

// Folds ASCII letters only; other bytes must match exactly, so the result does not depend on a
// locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view s)
{
    // The cast to unsigned char matters where char is signed: bytes from 128 up would otherwise be
    // negative, count as blanks and be cut from the ends of non-ASCII text.
    while (!s.empty() && (unsigned char)s.front() <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && (unsigned char)s.back() <= ' ')
        s.remove_suffix(1);
    return s;
}

// An integer result: Integer when it fits 32 bits and no operand was Int64.
ScriptValue IntResult(int64_t v, bool wide)
{
    // A result too big for 32 bits widens instead of failing: 2147483647 + 1 gives the Int64
    // 2147483648. Once an operand is wide, even a small result stays Int64.
    if (!wide && v >= INT32_MIN && v <= INT32_MAX)
        return ScriptValue(int32_t(v));
    return ScriptValue::Int64(v);
}

int64_t AsWhole(const TScriptNumber& n)
{
    return n.IsReal ? Round64(n.Real) : n.Int;
}

double AsReal(const TScriptNumber& n)
{
    return n.IsReal ? n.Real : double(n.Int);
}

bool IsLogicalPair(const ScriptValue& a, const ScriptValue& b)
{
    return a.Kind() == TScriptKind::Boolean && b.Kind() == TScriptKind::Boolean;
}

ScriptValue Arithmetic(TScriptOp op, const TScriptNumber& x, const TScriptNumber& y)
{
    const bool wide = x.Wide || y.Wide;
    if (op == TScriptOp::Divide) {
        // Division works in reals even for two integers, so 7 / 2 is 3.5.
        const double d = AsReal(y);
        if (d == 0)
            RaiseDivisionByZero();
        return ScriptValue(AsReal(x) / d);
    }
    if (op == TScriptOp::Add || op == TScriptOp::Sub || op == TScriptOp::Mul) {
        if (!x.IsReal && !y.IsReal) {
            int64_t r = 0;
            bool overflow = op == TScriptOp::Add   ? __builtin_add_overflow(x.Int, y.Int, &r)
                            : op == TScriptOp::Sub ? __builtin_sub_overflow(x.Int, y.Int, &r)
                                                   : __builtin_mul_overflow(x.Int, y.Int, &r);
            // Only leaving the 64-bit range is an error here; passing 32 bits is handled by
            // IntResult.
            if (overflow)
                RaiseOverflow();
            return IntResult(r, wide);
        }
        const double a = AsReal(x), b = AsReal(y);
        const double r = op == TScriptOp::Add ? a + b : op == TScriptOp::Sub ? a - b : a * b;
        const bool xDate = x.Kind == TScriptKind::Date, yDate = y.Kind == TScriptKind::Date;
        // A date moved by a number stays a date, while the difference of two dates falls through
        // to a plain real: 10.5 - 8 as dates is 2.5 days. Multiplying never gives a date.
        if (op != TScriptOp::Mul && xDate != yDate)
            return ScriptValue::Date(r);
        if (op == TScriptOp::Add && xDate && yDate)
            return ScriptValue::Date(r);
        return ScriptValue(r);
    }
    // The integer operators.
    const int64_t a = AsWhole(x), b = AsWhole(y);
    switch (op) {
    case TScriptOp::IntDiv:
    case TScriptOp::Mod:
        if (b == 0)
            RaiseDivisionByZero();
        // The quotient 2^63 does not fit in an int64_t, and C++ leaves both / and % undefined for
        // this pair. The remainder is mathematically 0, so Mod can still answer.
        if (a == INT64_MIN && b == -1) {
            if (op == TScriptOp::Mod)
                return IntResult(0, wide);
            RaiseOverflow();
        }
        // C++ division truncates toward zero, and the remainder takes the sign of the dividend: -7
        // div 2 is -3 and -7 mod 2 is -1.
        return IntResult(op == TScriptOp::IntDiv ? a / b : a % b, wide);
    case TScriptOp::Shl:
    case TScriptOp::Shr:
        if (wide) {
            const unsigned n = unsigned(b) & 63;
            const uint64_t u = uint64_t(a);
            return ScriptValue::Int64(int64_t(op == TScriptOp::Shl ? u << n : u >> n));
        } else {
            // Masking keeps the count below the operand width, as larger shifts are undefined in
            // C++; a count of 33 shifts by 1. Shifting unsigned bits makes Shr fill with zeros: -1
            // shr 28 is 15.
            const unsigned n = unsigned(b) & 31;
            const uint32_t u = uint32_t(a);
            return ScriptValue(int32_t(op == TScriptOp::Shl ? u << n : u >> n));
        }
    case TScriptOp::And: return IntResult(a & b, wide);
    case TScriptOp::Or: return IntResult(a | b, wide);
    case TScriptOp::Xor: return IntResult(a ^ b, wide);
    default: RaiseInvalidOperation();
    }
}

// -1, 0, 1; Unordered when a real is NaN.
enum class TOrder { Less, Equal, Greater, Unordered };

TOrder CompareOrdered(const ScriptValue& a, const ScriptValue& b)
{
    const bool aText = a.Kind() == TScriptKind::String || a.IsEmpty();
    const bool bText = b.Kind() == TScriptKind::String || b.IsEmpty();
    // Text order applies when both sides are strings, or one is a string and the other Empty. So
    // "10" is less than "9", yet "10" against the number 9 is compared as a number and is greater.
    // Two Empty values go on to the numeric path as 0 and 0.
    if (aText && bText && (a.Kind() == TScriptKind::String || b.Kind() == TScriptKind::String)) {
        const int c = a.AsString().compare(b.AsString());
        return c < 0 ? TOrder::Less : c > 0 ? TOrder::Greater : TOrder::Equal;
    }
    const TScriptNumber x = ToNumber(a, b.Kind() == TScriptKind::String ? TScriptKind::Double : b.Kind());
    const TScriptNumber y = ToNumber(b, a.Kind() == TScriptKind::String ? TScriptKind::Double : a.Kind());
    if (!x.IsReal && !y.IsReal)
        return x.Int < y.Int ? TOrder::Less : x.Int > y.Int ? TOrder::Greater : TOrder::Equal;
    const double p = AsReal(x), q = AsReal(y);
    // Needed because both tests below are false for NaN, which would then pass as Equal.
    if (std::isnan(p) || std::isnan(q))
        return TOrder::Unordered;
    return p < q ? TOrder::Less : p > q ? TOrder::Greater : TOrder::Equal;
}

} // namespace

bool ParseScriptNumber(std::string_view text, TScriptNumber& out)
{
    std::string_view s = Trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    out = TScriptNumber{};
    out.Kind = TScriptKind::String;
    if (s.front() == '$' || (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))) {
        s.remove_prefix(s.front() == '$' ? 1 : 2);
        uint64_t u = 0;
        // The unsigned parse takes no sign, so "$-5" fails, and the end check refuses trailing
        // characters. "$FFFFFFFF" becomes -1, while "$100000000" becomes 4294967296.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), u, 16);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            return false;
        // Up to eight digits read as a 32-bit integer, as hex constants are.
        int64_t v = u <= UINT32_MAX ? int64_t(int32_t(uint32_t(u))) : int64_t(u);
        out.Int = negative ? -v : v;
        // Width is judged after the sign is applied: "-$80000000" negates -2147483648 to
        // 2147483648, which is wide.
        out.Wide = out.Int < INT32_MIN || out.Int > INT32_MAX;
        return true;
    }
    // Keeps out a second sign and words such as "inf" and "nan", which from_chars would accept as
    // a double further down.
    if (!(s.front() >= '0' && s.front() <= '9') && s.front() != '.')
        return false;
    int64_t i = 0;
    // Text that is not wholly an integer, or is too big for 64 bits, falls through to the real
    // parse. "1e5" therefore becomes the real 100000, not an integer.
    auto [iend, iec] = std::from_chars(s.data(), s.data() + s.size(), i);
    if (iec == std::errc() && iend == s.data() + s.size()) {
        out.Int = negative ? -i : i;
        out.Wide = out.Int < INT32_MIN || out.Int > INT32_MAX;
        return true;
    }
    double d = 0;
    auto [dend, dec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (dec != std::errc() || dend != s.data() + s.size())
        return false;
    out.IsReal = true;
    out.Real = negative ? -d : d;
    return true;
}

// Target only names the wanted kind in the conversion error; it does not change the result.
TScriptNumber ToNumber(const ScriptValue& v, TScriptKind target)
{
    TScriptNumber n;
    n.Kind = v.Kind();
    switch (v.Kind()) {
    case TScriptKind::Empty:
    case TScriptKind::Object: n.Int = 0; break;
    // True is all bits set, so True and 6, worked out on bits, gives 6.
    case TScriptKind::Boolean: n.Int = v.IntBits() ? -1 : 0; break;
    case TScriptKind::Int64:
        n.Int = v.IntBits();
        n.Wide = true;
        break;
    case TScriptKind::Single:
    case TScriptKind::Double:
    case TScriptKind::Date:
        n.IsReal = true;
        n.Real = v.RealBits();
        break;
    case TScriptKind::Currency:
        n.IsReal = true;
        // Currency is held in ten-thousandths: 12345 becomes 1.2345. Arithmetic on it therefore
        // yields a real, not a Currency.
        n.Real = double(v.IntBits()) / 10000.0;
        break;
    case TScriptKind::String:
        if (!ParseScriptNumber(v.StringRef(), n))
            RaiseConversionError(TScriptKind::String, target);
        break;
    case TScriptKind::Null:
    case TScriptKind::Array: RaiseConversionError(v.Kind(), target);
    default: n.Int = v.IntBits(); break;
    }
    return n;
}

ScriptValue ScriptBinary(TScriptOp op, const ScriptValue& a, const ScriptValue& b)
{
    // Null is tested before arrays, so Null with an array gives Null rather than an error.
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    if (a.Kind() == TScriptKind::Array || b.Kind() == TScriptKind::Array)
        RaiseInvalidOperation();
    const bool aString = a.Kind() == TScriptKind::String, bString = b.Kind() == TScriptKind::String;
    // Only Add joins text, and only when neither side is a number: "12" + "3" is "123", but "12" +
    // 3 is 15 and "12" * "3" is 36.
    if (op == TScriptOp::Add && (aString || bString)) {
        const bool aBlank = a.IsEmpty() || a.Kind() == TScriptKind::Object;
        const bool bBlank = b.IsEmpty() || b.Kind() == TScriptKind::Object;
        if ((aString || aBlank) && (bString || bBlank))
            return ScriptValue(a.AsString() + b.AsString());
    }
    // Two Booleans give a Boolean; a Boolean with another kind is combined bit by bit as a number.
    if ((op == TScriptOp::And || op == TScriptOp::Or || op == TScriptOp::Xor) && IsLogicalPair(a, b)) {
        const bool x = a.IntBits() != 0, y = b.IntBits() != 0;
        return ScriptValue(op == TScriptOp::And ? x && y : op == TScriptOp::Or ? x || y : x != y);
    }
    // A string meeting another kind is read as a number; the error names the other kind.
    const TScriptNumber x = ToNumber(a, bString ? TScriptKind::Double : b.Kind());
    const TScriptNumber y = ToNumber(b, aString ? TScriptKind::Double : a.Kind());
    return Arithmetic(op, x, y);
}

ScriptValue ScriptNot(const ScriptValue& a)
{
    if (a.IsNull())
        return ScriptValue::Null();
    if (a.Kind() == TScriptKind::Boolean)
        return ScriptValue(a.IntBits() == 0);
    if (a.Kind() == TScriptKind::Array)
        RaiseInvalidOperation();
    const TScriptNumber n = ToNumber(a, TScriptKind::Integer);
    // Anything but a Boolean is inverted bit by bit: not 5 is -6.
    return IntResult(~AsWhole(n), n.Wide);
}

ScriptValue ScriptNegate(const ScriptValue& a)
{
    switch (a.Kind()) {
    case TScriptKind::Null: return ScriptValue::Null();
    case TScriptKind::Single:
    case TScriptKind::Double: return ScriptValue(-a.RealBits());
    case TScriptKind::Date: return ScriptValue::Date(-a.RealBits());
    case TScriptKind::Currency:
        // The lowest 64-bit value has no positive counterpart. Negating the stored integer keeps
        // Currency exact, with no detour through a double.
        if (a.IntBits() == INT64_MIN)
            RaiseOverflow();
        return ScriptValue::Currency(-a.IntBits());
    case TScriptKind::Array: RaiseInvalidOperation();
    default: break;
    }
    const TScriptNumber n = ToNumber(a, TScriptKind::Integer);
    if (n.IsReal)
        return ScriptValue(-n.Real);
    if (n.Int == INT64_MIN)
        RaiseOverflow();
    // Negating the lowest 32-bit integer gives 2147483648, which IntResult returns as Int64.
    return IntResult(-n.Int, n.Wide);
}

bool ScriptOrder(TScriptRelation relation, const ScriptValue& a, const ScriptValue& b)
{
    // With Null, as with NaN, every relation is false. A caller must not derive "greater or equal"
    // by inverting "less".
    if (a.IsNull() || b.IsNull())
        return false;
    if (a.Kind() == TScriptKind::Array || b.Kind() == TScriptKind::Array)
        RaiseInvalidOperation();
    const TOrder o = CompareOrdered(a, b);
    switch (relation) {
    case TScriptRelation::Less: return o == TOrder::Less;
    case TScriptRelation::LessEqual: return o == TOrder::Less || o == TOrder::Equal;
    case TScriptRelation::Greater: return o == TOrder::Greater;
    case TScriptRelation::GreaterEqual: return o == TOrder::Greater || o == TOrder::Equal;
    }
    return false;
}

bool ScriptLooseMatch(const ScriptValue& a, const ScriptValue& b) noexcept
{
    // Answers only for values of different kinds; two of the same kind get false even when equal,
    // so the caller has to compare those itself.
    if (a.Kind() == b.Kind() || a.IsNull() || b.IsNull())
        return false;
    if (a.Kind() == TScriptKind::Array || b.Kind() == TScriptKind::Array)
        return false;
    // An object and the number of its id: the same object reached two ways.
    if (a.Kind() == TScriptKind::Object || b.Kind() == TScriptKind::Object) {
        // Objects must be settled here because ToNumber reads each one as 0, which would make any
        // object match the number 0.
        const ScriptValue& o = a.Kind() == TScriptKind::Object ? a : b;
        const ScriptValue& n = a.Kind() == TScriptKind::Object ? b : a;
        if (n.IsEmpty())
            return o.ObjectId() == 0;
        return n.IsInteger() && n.IntBits() == int64_t(o.ObjectId());
    }
    // The function is noexcept, so an escaping conversion error would end the program. Text such
    // as "abc" against 5 just does not match.
    try {
        return CompareOrdered(a, b) == TOrder::Equal;
    } catch (...) {
        return false;
    }
}

bool IsScriptFalse(const ScriptValue& v, bool strict)
{
    switch (v.Kind()) {
    case TScriptKind::Empty:
    case TScriptKind::Object: return true;
    case TScriptKind::Null:
        // Strict matters for Null alone: it raises, where a lenient caller is told that Null is
        // not false.
        if (strict)
            RaiseConversionError(TScriptKind::Null, TScriptKind::Boolean);
        return false;
    case TScriptKind::Boolean: return v.IntBits() == 0;
    case TScriptKind::Single:
    case TScriptKind::Double:
    case TScriptKind::Date: return v.RealBits() == 0;
    case TScriptKind::String: {
        const std::string_view s = Trimmed(v.StringRef());
        if (EqualsNoCase(s, "False"))
            return true;
        if (EqualsNoCase(s, "True"))
            return false;
        TScriptNumber n;
        // Text other than the two words must be a number, so "0.0" is false, "2" is not, and blank
        // text raises.
        if (!ParseScriptNumber(s, n))
            RaiseConversionError(TScriptKind::String, TScriptKind::Boolean);
        return n.IsReal ? n.Real == 0 : n.Int == 0;
    }
    case TScriptKind::Array: RaiseConversionError(TScriptKind::Array, TScriptKind::Boolean);
    default: return v.IntBits() == 0;
    }
}

std::string FormatReal(double v, int digits)
{
    // Handled before printf, whose spelling of these values, such as a signed NaN, varies by
    // platform.
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, v);
    // 1E+20 is written 1E20, 1E-5 stays.
    std::string s = buffer;
    const size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                sign = "-";
            exponent.erase(0, 1);
        }
        // Strips the padding printf puts in the exponent but keeps the last digit: "1E-05" becomes
        // "1E-5".
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        s = mantissa + "E" + sign + exponent;
    }
    return s;
}

std::string FormatCurrency(int64_t tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, where
    // signed negation would overflow.
    const uint64_t u = negative ? 0 - uint64_t(tenThousandths) : uint64_t(tenThousandths);
    std::string s = std::to_string(u / 10000);
    uint64_t fraction = u % 10000;
    if (fraction) {
        char buffer[8];
        // The zero padding holds the decimal place: 500 gives "0500", trimmed to "05", so the
        // result is "0.05".
        std::snprintf(buffer, sizeof buffer, "%04u", unsigned(fraction));
        std::string f = buffer;
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return negative ? "-" + s : s;
}

std::string FormatDate(double days)
{
    // Also guards the cast to int64_t below, which is undefined for NaN, infinities and huge
    // values.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return FormatReal(days, 15);
    // Days from 1899-12-30 to a civil date (proleptic Gregorian).
    const double whole = std::floor(days);
    int64_t z = int64_t(whole) - 25569 + 719468; // to days from 0000-03-01
    // Splits the days into 400-year cycles of 146097 days; the adjustment makes the division round
    // down for negative z. Years run from March, so the leap day comes last. For days = 2, z is
    // 693901, era 4, yoe 299 and doy 306, giving month 1, day 1.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the example's 1899 becomes
    // 1900-01-01.
    if (m <= 2)
        ++y;
    char buffer[128];
    const int64_t seconds = Round64((days - whole) * 86400.0);
    // A whole day prints without a time: 2.0 gives "1900-01-01", and 2.5 gives "1900-01-01
    // 12:00:00".
    if (seconds <= 0 || seconds >= 86400) {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", (long long)y, (long long)m, (long long)d);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)y,
                      (long long)m, (long long)d, (long long)(seconds / 3600), (long long)(seconds / 60 % 60),
                      (long long)(seconds % 60));
    }
    return buffer;
}

} // namespace orvane
