// System and SysUtils routines for macros: macro files, output, strings,
// values and arrays, the command line, the members of every object, and
// number and date conversion and formatting.
#include "macro/Bindings.h"
#include "macro/MacroComp.h"
#include "macro/RtlFormat.h"
#include "macro/ScriptOps.h"
#include "platform/Strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace orvane {

using namespace bind;

// ---- script forms and the command line -------------------------------------------------------

namespace {

// The function-local static exists from the first call on, so a runner can be set at any point of
// start-up. It stays empty until SetScriptFormRunner fills it, and RunForm tests for that before
// calling it.
std::function<void(const std::string&)>& FormRunner()
{
    static std::function<void(const std::string&)> runner;
    return runner;
}

// Element 0 stands for the program and the rest are its arguments, which is the layout PARAMCOUNT
// and PARAMSTR rely on. The list is read from /proc once, at the first call; later calls return
// the same vector, which SetMacroCommandLine may have replaced.
std::vector<std::string>& CommandLine()
{
    static std::vector<std::string> args = [] {
        std::vector<std::string> a;
        std::error_code error;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
        // An unreadable link still adds an entry, an empty one, so that the arguments keep their
        // places from index 1 up.
        a.push_back(error ? std::string() : exe.string());
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        bool first = true;
        // The kernel ends each argument with a zero byte. The first is skipped because the
        // resolved path above takes its place: "app\0a.txt\0-x\0" gives the path, "a.txt" and
        // "-x". The last zero byte adds no empty argument, since getline fails when nothing
        // follows it, while an empty argument in the middle is kept.
        while (std::getline(in, arg, '\0')) {
            if (!first)
                a.push_back(arg);
            first = false;
        }
        return a;
    }();
    return args;
}

} // namespace

void SetScriptFormRunner(std::function<void(const std::string&)> runner)
{
    FormRunner() = std::move(runner);
}

// The new list replaces all of the old one, so args must carry the program's own entry at index 0:
// PARAMCOUNT takes one off the size.
void SetMacroCommandLine(std::vector<std::string> args)
{
    CommandLine() = std::move(args);
}

// ---- strings by character -------------------------------------------------------------------

namespace {

bool IsAscii(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// In UTF-8 a byte whose top two bits are 10 continues a character and any other byte starts one.
// For the two bytes of é, 0xC3 masks to 0xC0 and counts as a lead, while 0xA9 masks to 0x80 and
// does not.
bool IsLead(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The continuation bytes (10xxxxxx) among a word's eight, counted with a
// multiply: the build assumes no population-count instruction.
inline int64_t Continuations(uint64_t w)
{
    // Shifting left by one brings bit 6 of each byte under bit 7, so the top bit survives only
    // where bit 7 is set and bit 6 is clear. The bit that crosses into the next byte lands in its
    // bit 0, which the mask drops. The final shift leaves a 1 or 0 in each byte.
    const uint64_t marks = (w & ~(w << 1) & 0x8080808080808080ull) >> 7;
    // The multiply adds up all eight bytes in the top byte, which the shift then brings down. The
    // sum is at most 8, so no byte carries into the next.
    return int64_t((marks * 0x0101010101010101ull) >> 56);
}

[[gnu::always_inline]] inline int64_t CharCount(const std::string& s)
{
    // The characters are the bytes that start one: all but the continuation
    // bytes, counted eight at a time.
    const char* const p = s.data();
    const size_t n = s.size();
    // Short strings are counted byte by byte, because the tail step further down loads the eight
    // bytes that end the string and needs at least that many.
    if (n < 8) {
        int64_t count = 0;
        for (size_t i = 0; i < n; ++i)
            count += IsLead(p[i]);
        return count;
    }
    int64_t continuation = 0;
    size_t i = 0;
    uint64_t w;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + i, 8);
        continuation += Continuations(w);
    }
    if (i < n) {
        // The last eight bytes, without those counted already (the low ones).
        std::memcpy(&w, p + n - 8, 8);
        // With 11 bytes the loop stops at i = 8 with three left, and the load starts at byte 3.
        // Its low five bytes were counted already, so the shift is 8 * (8 - 3) = 40 bits. The
        // zeros shifted in are not continuation bytes and add nothing. This depends on
        // little-endian order.
        continuation += Continuations(w >> (8 * (8 - (n - i))));
    }
    return int64_t(n) - continuation;
}

// The byte offset of the character at Index (0-based); the size past the end.
size_t ByteOf(const std::string& s, int64_t index, bool ascii)
{
    if (index <= 0)
        return 0;
    if (ascii)
        return size_t(std::min<int64_t>(index, int64_t(s.size())));
    int64_t n = 0;
    // The counter moves only on lead bytes, since && skips n++ for the others. In "éa" (C3 A9 61)
    // index 1 passes the lead at 0, ignores the byte at 1 and returns 2, so a cut at the result
    // never splits a character.
    for (size_t i = 0; i < s.size(); ++i)
        if (IsLead(s[i]) && n++ == index)
            return i;
    return s.size();
}

// The reverse of ByteOf: the lead bytes before the offset give the 0-based character index, and
// Pos adds one to it.
int64_t CharIndexOf(const std::string& s, size_t byte)
{
    int64_t n = 0;
    for (size_t i = 0; i < byte && i < s.size(); ++i)
        n += IsLead(s[i]);
    return n;
}

// The characters Copy takes, in place.
std::string_view CopyView(const std::string& s, int64_t position, int64_t count)
{
    if (count <= 0)
        return {};
    // Positions count from 1, and one below that is moved up without shortening the count:
    // position 0 with count 2 on "abcd" gives "ab".
    position = std::max<int64_t>(position, 1);
    const bool ascii = IsAscii(s);
    const size_t from = ByteOf(s, position - 1, ascii);
    if (from >= s.size())
        return {};
    const size_t to = ascii ? size_t(std::min<int64_t>(int64_t(from) + count, int64_t(s.size())))
                            : ByteOf(s, position - 1 + count, false);
    // The view points into s and is good only while s lives unchanged, so callers must use it up
    // before they touch the text.
    return std::string_view(s).substr(from, to - from);
}

// SetLength holds this limit against a length in characters, Insert against the joined size in
// bytes. Both test it before the string grows.
constexpr int64_t MaxMacroString = int64_t(256) << 20;

std::string TrimText(const std::string& s, bool left, bool right)
{
    // Everything up to and including the blank is cut, so tabs and line ends go too. The unsigned
    // cast keeps bytes of 0x80 and above from comparing as negative, which would trim accented
    // letters. In a string of blanks only, b reaches e and the result is empty.
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
            ++b;
    if (right)
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
            --e;
    return s.substr(b, e - b);
}

// ---- values ---------------------------------------------------------------------------------

uint16_t VarTypeCode(const ScriptValue& v)
{
    // An object shares code 0 with an empty value, so VARTYPE cannot tell the two apart;
    // VARISEMPTY answers in the same way for both.
    switch (v.Kind()) {
    case TScriptKind::Empty: case TScriptKind::Object: return 0;
    case TScriptKind::Null: return 1;
    case TScriptKind::SmallInt: return 2;
    case TScriptKind::Integer: return 3;
    case TScriptKind::Single: return 4;
    case TScriptKind::Double: return 5;
    case TScriptKind::Currency: return 6;
    case TScriptKind::Date: return 7;
    case TScriptKind::Boolean: return 11;
    case TScriptKind::ShortInt: return 16;
    case TScriptKind::Byte: return 17;
    case TScriptKind::Word: return 18;
    case TScriptKind::LongWord: return 19;
    case TScriptKind::Int64: return 20;
    case TScriptKind::String: return 256;
    case TScriptKind::Array: return 8204;
    }
    return 0;
}

// Not an exact mirror of VarTypeCode: 8 and 256 both lead to String, and the array code is absent,
// so converting to an array is refused. On false, kind is left unset and must not be read.
bool KindOfCode(int32_t code, TScriptKind& kind)
{
    static const std::pair<int32_t, TScriptKind> codes[] = {
        {0, TScriptKind::Empty},    {1, TScriptKind::Null},     {2, TScriptKind::SmallInt}, {3, TScriptKind::Integer},
        {4, TScriptKind::Single},   {5, TScriptKind::Double},   {6, TScriptKind::Currency}, {7, TScriptKind::Date},
        {8, TScriptKind::String},   {11, TScriptKind::Boolean}, {16, TScriptKind::ShortInt}, {17, TScriptKind::Byte},
        {18, TScriptKind::Word},    {19, TScriptKind::LongWord}, {20, TScriptKind::Int64},  {256, TScriptKind::String},
    };
    for (const auto& [c, k] : codes)
        if (c == code) {
            kind = k;
            return true;
        }
    return false;
}

ScriptValue VarAsType(const ScriptValue& v, int32_t code)
{
    TScriptKind kind;
    if (!KindOfCode(code, kind))
        throw EScriptValueError("Invalid variant type " + std::to_string(code));
    switch (kind) {
    case TScriptKind::Empty: return ScriptValue();
    case TScriptKind::Null: return ScriptValue::Null();
    case TScriptKind::String: return ScriptValue(v.AsString());
    case TScriptKind::Boolean: return ScriptValue(v.AsBoolean());
    case TScriptKind::Single: case TScriptKind::Double: return ScriptValue::Real(kind, v.AsDouble());
    case TScriptKind::Currency: return ScriptValue::CurrencyOf(v.AsDouble());
    case TScriptKind::Date:
        // Text is parsed as a date here, while other kinds are taken as the number of a date.
        if (v.Kind() == TScriptKind::String)
            return ScriptValue::Date(StrToDateText(v.StringRef()));
        return ScriptValue::Date(v.AsDouble());
    default: {
        const int64_t n = v.AsInt64();
        const ScriptValue converted = ScriptValue::Int(kind, n);
        // A number that does not read back unchanged did not fit the narrower kind: 300 cannot be
        // held in a Byte, so the conversion raises an error instead of giving a cut value. Int64
        // has the width of n and needs no check.
        if (kind != TScriptKind::Int64 && converted.IntBits() != n)
            RaiseConversionError(v.Kind(), kind);
        return converted;
    }
    }
}

// The 16 bytes a value occupies in the class library's layout: type code,
// six reserved bytes, eight bytes of data. Only values that own nothing.
bool PlainKind(TScriptKind k)
{
    // Strings, arrays and objects refer to storage outside the 16 bytes, so a part of one copied
    // into another value would have no meaning. MoveValue tests both sides with this before it
    // splits anything.
    return k != TScriptKind::String && k != TScriptKind::Array && k != TScriptKind::Object;
}

void ValueBytes(const ScriptValue& v, uint8_t (&bytes)[16])
{
    // Cleared first, so that the reserved bytes and the data bytes a narrow kind leaves unused are
    // zero whatever the array held before.
    std::memset(bytes, 0, 16);
    const uint16_t code = VarTypeCode(v);
    std::memcpy(bytes, &code, 2);
    uint8_t* data = bytes + 8;
    switch (v.Kind()) {
    case TScriptKind::Single: {
        const float f = float(v.RealBits());
        std::memcpy(data, &f, 4);
        break;
    }
    case TScriptKind::Double: case TScriptKind::Date: {
        const double d = v.RealBits();
        std::memcpy(data, &d, 8);
        break;
    }
    case TScriptKind::Boolean: {
        // True is stored as 16 bits all set; reading back takes any non-zero pattern as true, so a
        // partly overwritten Boolean still gives a valid value.
        const int16_t b = v.IntBits() ? -1 : 0;
        std::memcpy(data, &b, 2);
        break;
    }
    default: {
        const int64_t i = v.IntBits();
        std::memcpy(data, &i, 8); // little-endian: the low bytes first
        break;
    }
    }
}

ScriptValue ValueOfBytes(const uint8_t (&bytes)[16])
{
    uint16_t code;
    std::memcpy(&code, bytes, 2);
    TScriptKind kind;
    if (!KindOfCode(code, kind) || !PlainKind(kind) || code == 8)
        throw EScriptValueError("MOVE made a value of type code " + std::to_string(code) + ", which is not one");
    const uint8_t* data = bytes + 8;
    // The argument only names a type: the lambda loads as many bytes as that type has from the
    // start of the data. Going through memcpy avoids any alignment rule for the byte array.
    auto read = [&](auto sample) {
        decltype(sample) x;
        std::memcpy(&x, data, sizeof x);
        return x;
    };
    switch (kind) {
    case TScriptKind::Empty: return ScriptValue();
    case TScriptKind::Null: return ScriptValue::Null();
    case TScriptKind::ShortInt: return ScriptValue::Int(kind, read(int8_t()));
    case TScriptKind::SmallInt: return ScriptValue::Int(kind, read(int16_t()));
    case TScriptKind::Integer: return ScriptValue(read(int32_t()));
    case TScriptKind::Int64: return ScriptValue::Int64(read(int64_t()));
    case TScriptKind::Byte: return ScriptValue::Int(kind, read(uint8_t()));
    case TScriptKind::Word: return ScriptValue::Int(kind, read(uint16_t()));
    case TScriptKind::LongWord: return ScriptValue::Int(kind, read(uint32_t()));
    case TScriptKind::Single: return ScriptValue::Real(kind, double(read(float())));
    case TScriptKind::Double: return ScriptValue(read(double()));
    case TScriptKind::Date: return ScriptValue::Date(read(double()));
    case TScriptKind::Currency: return ScriptValue::Currency(read(int64_t()));
    case TScriptKind::Boolean: return ScriptValue(read(int16_t()) != 0);
    default: return ScriptValue();
    }
}

void MoveValue(const ScriptValue& source, ScriptValue& destination, int32_t count)
{
    if (count <= 0)
        return;
    if (count > 16)
        throw EScriptValueError("MOVE of " + std::to_string(count) + " bytes: a value has 16");
    if (count == 16) {
        // A whole value is assigned instead of copied as bytes, so this is the one size at which
        // strings, arrays and objects can be moved too.
        destination = source;
        return;
    }
    if (!PlainKind(source.Kind()) || !PlainKind(destination.Kind()))
        throw EScriptValueError("MOVE of " + std::to_string(count) +
                                " bytes would split a value that holds a String, an array or an object");
    uint8_t from[16], to[16];
    ValueBytes(source, from);
    ValueBytes(destination, to);
    // The bytes run from the type code upwards, so a short move takes the type first and then the
    // low data bytes. Moving 9 bytes of Integer 258 (data 02 01 00 00) over Integer 0 copies code
    // 3 and the byte 02, and the destination becomes 2.
    std::memcpy(to, from, size_t(count));
    destination = ValueOfBytes(to);
}

std::string JoinValues(const ScriptValue& array)
{
    // The sum starts as an empty String, so the first Add already has text on its left. An empty
    // array gives an empty string, and Print then writes a bare line end.
    ScriptValue text{std::string()};
    for (const ScriptValue& item : ScriptArrayToConstArray(array))
        text = ScriptBinary(TScriptOp::Add, text, item);
    return text.AsString();
}

// Lets the date routines accept either text or a number, so a script can pass what the user typed
// without calling StrToDate first.
double DateArgument(const ScriptValue& v)
{
    if (v.Kind() == TScriptKind::String)
        return StrToDateText(v.StringRef());
    return v.AsDouble();
}

// One nested run of a macro file or a script form, counted while it lasts:
// a file that runs or opens itself from its own start would otherwise go on
// until the stack runs out.
class TNestedRun {
public:
    TNestedRun(int32_t& depth, int32_t limit, const char* routine, const char* what, const std::string& file)
        : depth_(depth)
    {
        // The test comes before the increment: when the constructor throws, the destructor does
        // not run, so the count must not have changed yet. With a limit of 64, a run that finds 64
        // others active is refused.
        if (depth_ >= limit)
            throw EMacroRunError(std::string(routine) + " nested more than " + std::to_string(limit) + " deep: " +
                                 what + " without end? (" + file + ")");
        ++depth_;
    }
    // This also runs when the nested macro or form throws, so a failed run does not use up a level
    // for good.
    ~TNestedRun() { --depth_; }
    // A copy would take the same level off twice.
    TNestedRun(const TNestedRun&) = delete;
    TNestedRun& operator=(const TNestedRun&) = delete;

private:
    int32_t& depth_;
};

// Macros and forms have separate counters, so each kind of nesting is held to its own limit even
// when the two are mixed.
int32_t& RunMacroDepth()
{
    static int32_t depth = 0;
    return depth;
}

int32_t& RunFormDepth()
{
    static int32_t depth = 0;
    return depth;
}

} // namespace

constexpr int32_t MaxRunMacroNesting = 64;
// A form opened from another's OnCreate is built, compiled and run before
// the outer one returns: each level costs far more stack than a macro call.
constexpr int32_t MaxRunFormNesting = 16;

// Each lambda finds its arguments in a, in the order of the parameter list beside the name.
// Assigning to an element declared pkVar is how a result reaches the script's variable; a returned
// value becomes the function's result.
void RegisterSystemBindings()
{
    Global("RunMacro", {pkValue}, [](TScriptArgs& a) {
        const std::string file = Str(a[0]);
        // The guard needs a name: as an unnamed temporary it would end with this statement and the
        // run below would not be counted.
        const TNestedRun nested(RunMacroDepth(), MaxRunMacroNesting, "RunMacro", "a macro running itself", file);
        // Empty when the file is missing; else what the nested macro left in
        // the process-wide Result.
        ScriptValue result;
        RunScriptFileUnowned(file, result);
        return result;
    });
    Global("RunForm", {pkValue}, [](TScriptArgs& a) {
        const std::string file = Str(a[0]);
        // Tested before the nesting guard because calling an empty std::function would throw
        // std::bad_function_call, which says nothing about the form.
        if (!FormRunner())
            throw EMacroRunError("Script forms are not available yet: cannot open " + file);
        const TNestedRun nested(RunFormDepth(), MaxRunFormNesting, "RunForm", "a form opening itself", file);
        FormRunner()(file);
    });
    Global("Print", {pkOpenArray}, [](TScriptArgs& a) {
        const std::string text = JoinValues(a[0]);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        // Standard output is buffered in blocks when it goes to a pipe or file, so without the
        // flush a line could appear long after the macro printed it.
        std::fflush(stdout);
    });
    Global("PrintError", {pkOpenArray}, [](TScriptArgs& a) {
        const std::string text = JoinValues(a[0]);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    });
    Const("pi", ScriptValue(3.141592653589793));
    Global("SetLength", {pkVar, pkValue}, [](TScriptArgs& a) {
        std::string s = Str(a[0]);
        // A negative length counts as 0 and empties the string.
        const int64_t length = std::max<int64_t>(Int(a[1]), 0);
        if (length > MaxMacroString)
            throw EScriptValueError("String too long");
        const bool ascii = IsAscii(s);
        const int64_t have = CharCount(s);
        // Lengths are in characters: cutting "éa" to 1 keeps the two bytes of é. When the length
        // equals what is there, ByteOf returns the full size and nothing changes.
        if (length <= have)
            s.resize(ByteOf(s, length, ascii));
        else
            s.append(size_t(length - have), ' '); // blanks, never undefined characters
        a[0] = RStr(std::move(s));
    });
    // Length, Pos and Copy are called in tight loops: the machine hands them
    // its own values (each reads its arguments before it writes the result).
    RegisterDirectFunction("Length", [](const ScriptValue* const* a, ScriptValue& result) {
        // A String is counted where it lies, without a copy; any other kind is turned into text
        // first and the length of that text is given.
        const ScriptValue& s = *a[0];
        result.SetInteger(int32_t(s.Kind() == TScriptKind::String ? CharCount(s.StringRef()) : CharCount(Str(s))));
    }, 1);
    Global("Insert", {pkValue, pkVar, pkValue}, [](TScriptArgs& a) {
        const std::string insert = Str(a[0]);
        std::string s = Str(a[1]);
        const int64_t position = std::max<int64_t>(Int(a[2]), 1);
        if (int64_t(s.size() + insert.size()) > MaxMacroString)
            throw EScriptValueError("String too long");
        // ByteOf turns the character position into a byte offset and stops at the end of the text,
        // so a position past the end appends, and one below 1, raised above, inserts at the front.
        s.insert(ByteOf(s, position - 1, IsAscii(s)), insert);
        a[1] = RStr(std::move(s));
    });
    RegisterDirectFunction("Pos", [](const ScriptValue* const* a, ScriptValue& result) {
        // Strings are read in place; any other kind as its text.
        std::string subText, sText;
        // The conversion is assigned to a local declared before the reference, so the text lives
        // as long as sub does. A String takes the other branch and is not copied.
        const std::string& sub = a[0]->Kind() == TScriptKind::String ? a[0]->StringRef() : (subText = Str(*a[0]));
        const std::string& s = a[1]->Kind() == TScriptKind::String ? a[1]->StringRef() : (sText = Str(*a[1]));
        // std::string::find reports an empty search text as found at 0, which would come out as
        // position 1; the test makes it 0, not found.
        const size_t at = sub.empty() ? std::string::npos : s.find(sub);
        // The search works on bytes but the answer is in characters: "a" in "éa" is found at byte
        // 2, one lead byte comes before it, and the result is 2. For ASCII text the two counts
        // agree and the second scan is saved.
        result.SetInteger(at == std::string::npos ? 0 : int32_t(IsAscii(s) ? int64_t(at) + 1 : CharIndexOf(s, at) + 1));
    }, 2);
    RegisterDirectFunction("Copy", [](const ScriptValue* const* a, ScriptValue& result) {
        const int64_t position = Int(*a[1]), count = Int(*a[2]);
        // Straight from the text into the result's own storage (which may
        // hold the text itself).
        if (a[0]->Kind() == TScriptKind::String) {
            result.SetString(CopyView(a[0]->StringRef(), position, count));
        } else {
            const std::string text = Str(*a[0]);
            result.SetString(CopyView(text, position, count));
        }
    }, 3);
    Global("Delete", {pkVar, pkValue, pkValue}, [](TScriptArgs& a) {
        std::string s = Str(a[0]);
        const int64_t position = Int(a[1]);
        const int64_t count = Int(a[2]);
        const int64_t length = CharCount(s);
        // Unlike Copy, a position below 1 is not moved up: the text stays as it is. A count that
        // runs too far stops at the end, so deleting 10 from position 2 of "abcd" leaves "a".
        if (position >= 1 && position <= length && count > 0) {
            const bool ascii = IsAscii(s);
            const size_t from = ByteOf(s, position - 1, ascii);
            const size_t to = ByteOf(s, std::min(position - 1 + count, length), ascii);
            s.erase(from, to - from);
        }
        a[0] = RStr(std::move(s));
    });
    Global("Str", {pkValue, pkVar}, [](TScriptArgs& a) { a[1] = RStr(StrOfReal(Real(a[0]))); });

    Method<TPersistent>("TOBJECT.CLASSNAME", None, [](TPersistent& o, TScriptArgs&) { return RStr(o.ClassName()); });
    // Free on nil does nothing; the variable keeps the id, which is stale from now on.
    RegisterProcedure(
        "TOBJECT.FREE", [](THandle instance, const std::string&, TScriptArgs&, ScriptValue&) { FreeObject(ObjectOfId(instance)); },
        None);
    Method<TPersistent>("TOBJECT.CLASSNAMEIS", {pkValue}, [](TPersistent& o, TScriptArgs& a) {
        // Only the object's own class name is compared, without regard to case; a parent class
        // does not match.
        return RBool(MacroUpper(o.ClassName()) == MacroUpper(Str(a[0])));
    });
    Method<TPersistent>("TOBJECT.INSTANCESIZE", None, [](TPersistent& o, TScriptArgs&) { return RInt(o.InstanceSize()); });
    // Message records have no meaning here: the value stays as it is.
    Method<TPersistent>("TOBJECT.DISPATCH", {pkVar}, [](TPersistent&, TScriptArgs&) {});
    Method<TPersistent>("TOBJECT.DEFAULTHANDLER", {pkVar}, [](TPersistent&, TScriptArgs&) {});
    // Finalizing the fields of a live object would break it: nothing.
    Method<TPersistent>("TOBJECT.CLEANUPINSTANCE", None, [](TPersistent&, TScriptArgs&) {});
    Global("IORESULT", None, [](TScriptArgs&) { return RInt(0); });
    Global("MOVE", {pkValue, pkVar, pkValue}, [](TScriptArgs& a) { MoveValue(a[0], a[1], Int(a[2])); });
    Global("PARAMCOUNT", None, [](TScriptArgs&) { return RInt(int32_t(CommandLine().size()) - 1); });
    Global("PARAMSTR", {pkValue}, [](TScriptArgs& a) {
        const int32_t i = Int(a[0]);
        const auto& args = CommandLine();
        // An index outside the list gives an empty string instead of an error, and index 0 gives
        // the program's entry.
        return RStr(i >= 0 && size_t(i) < args.size() ? args[size_t(i)] : std::string());
    });
    // The seed is the time in whole seconds, so two calls within one second start the same
    // sequence.
    Global("RANDOMIZE", None, [](TScriptArgs&) { std::srand(unsigned(std::time(nullptr))); });
    Global("UPCASE", {pkValue}, [](TScriptArgs& a) {
        std::string c = Char(a[0]);
        // Only a single ASCII letter is changed; a character of several bytes comes back as it
        // was.
        if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z')
            c[0] = char(c[0] - 'a' + 'A');
        return RStr(c);
    });
    Global("VARCLEAR", {pkVar}, [](TScriptArgs& a) { a[0] = ScriptValue(); });
    Global("VARCOPY", {pkVar, pkValue}, [](TScriptArgs& a) { a[0] = a[1]; });
    Global("VARTYPE", {pkValue}, [](TScriptArgs& a) { return RWord(VarTypeCode(a[0])); });
    Global("VARASTYPE", {pkValue, pkValue}, [](TScriptArgs& a) { return VarAsType(a[0], Int(a[1])); });
    Global("VARISEMPTY", {pkValue}, [](TScriptArgs& a) {
        return RBool(a[0].IsEmpty() || a[0].Kind() == TScriptKind::Object);
    });
    Global("VARISNULL", {pkValue}, [](TScriptArgs& a) { return RBool(a[0].IsNull()); });
    Global("VARTOSTR", {pkValue}, [](TScriptArgs& a) {
        const TScriptKind k = a[0].Kind();
        // Kinds without a text of their own give an empty string here and never reach Str.
        return RStr(k == TScriptKind::Null || k == TScriptKind::Empty || k == TScriptKind::Object ? std::string()
                                                                                                  : Str(a[0]));
    });
    Global("VARFROMDATETIME", {pkValue}, [](TScriptArgs& a) { return RDate(Real(a[0])); });
    Global("VARTODATETIME", {pkValue}, [](TScriptArgs& a) { return RDate(DateArgument(a[0])); });
    Global("VARARRAYOF", {pkValue}, [](TScriptArgs& a) {
        ScriptValue array = ScriptValue::NewArray(0);
        array.SetElement(0, a[0]);
        return array;
    });
    Global("VARARRAYDIMCOUNT", {pkValue}, [](TScriptArgs& a) { return RInt(a[0].Kind() == TScriptKind::Array ? 1 : 0); });
    auto bound = [](TScriptArgs& a, bool high) {
        // Reading the length first lets a value that is no array fail with that message before the
        // dimension is looked at. Arrays have the single dimension 1 and start at 0: three
        // elements give bounds 0 and 2, and an empty array gives 0 and -1, so a loop between them
        // does not run.
        const int32_t length = a[0].ArrayLength(); // "Variant is not an array"
        if (Int(a[1]) != 1)
            throw EScriptValueError("Variant or safe array index out of bounds");
        return RInt(high ? length - 1 : 0);
    };
    Global("VARARRAYLOWBOUND", {pkValue, pkValue}, [bound](TScriptArgs& a) { return bound(a, false); });
    Global("VARARRAYHIGHBOUND", {pkValue, pkValue}, [bound](TScriptArgs& a) { return bound(a, true); });
    Global("VARARRAYREF", {pkValue}, [](TScriptArgs&) { return ScriptValue(); });
    Global("VARISARRAY", {pkValue}, [](TScriptArgs& a) { return RBool(a[0].Kind() == TScriptKind::Array); });
    Global("UNIQUESTRING", {pkVar}, [](TScriptArgs& a) { a[0] = RStr(Str(a[0])); });
    Global("FPOWER10", None, [](TScriptArgs&) {});
    Global("TEXTSTART", None, [](TScriptArgs&) {});
}

// Most entries only unpack their arguments, call one conversion routine and wrap its answer as a
// script value. The rules of parsing and formatting live in those routines, not here.
void RegisterSysUtilsBindings()
{
    Global("IntToHex", {pkValue, pkValue}, [](TScriptArgs& a) { return RStr(IntToHexText(Int(a[0]), Int(a[1]))); });
    Global("IntToStr", {pkValue}, [](TScriptArgs& a) { return RStr(std::to_string(Int(a[0]))); });
    Global("Format", {pkValue, pkOpenArray}, [](TScriptArgs& a) {
        return RStr(FormatText(Str(a[0]), ScriptArrayToConstArray(a[1])));
    });
    Global("AnsiUpperCase", {pkValue}, [](TScriptArgs& a) { return RStr(LocaleUpperCase(Str(a[0]))); });
    Global("AnsiLowerCase", {pkValue}, [](TScriptArgs& a) { return RStr(LocaleLowerCase(Str(a[0]))); });
    Global("FloatToStr", {pkValue}, [](TScriptArgs& a) { return RStr(FloatToStrText(Real(a[0]))); });
    Global("AnsiCompareStr", {pkValue, pkValue}, [](TScriptArgs& a) {
        return RInt(LocaleCompare(Str(a[0]), Str(a[1]), false));
    });
    Global("AnsiCompareText", {pkValue, pkValue}, [](TScriptArgs& a) {
        return RInt(LocaleCompare(Str(a[0]), Str(a[1]), true));
    });
    Global("Trim", {pkValue}, [](TScriptArgs& a) { return RStr(TrimText(Str(a[0]), true, true)); });
    Global("TrimLeft", {pkValue}, [](TScriptArgs& a) { return RStr(TrimText(Str(a[0]), true, false)); });
    Global("TrimRight", {pkValue}, [](TScriptArgs& a) { return RStr(TrimText(Str(a[0]), false, true)); });
    Global("Val", {pkValue, pkVar, pkVar}, [](TScriptArgs& a) {
        int32_t code = 0;
        // ValText is handed the script's variable itself for the number, while the code goes
        // through a local because it is a plain integer and must be wrapped as a script value.
        ValText(Str(a[0]), a[1], code);
        a[2] = RInt(code);
    });
    // The whole part of a date value is the day and the fraction is the time of day: 45000.75
    // gives 45000 here and 0.75 from Time.
    Global("Date", None, [](TScriptArgs&) { return RDate(std::floor(NowValue())); });
    Global("Time", None, [](TScriptArgs&) {
        // The clock is read once for both terms. With two reads, midnight could fall between them
        // and the difference would be negative.
        const double now = NowValue();
        return RDate(now - std::floor(now));
    });
    Global("Now", None, [](TScriptArgs&) { return RDate(NowValue()); });
    Global("StrToDate", {pkValue}, [](TScriptArgs& a) { return RDate(StrToDateText(Str(a[0]))); });
    Global("DateToStr", {pkValue}, [](TScriptArgs& a) { return RStr(DateToStrText(DateArgument(a[0]))); });
    Global("DecodeDate", {pkValue, pkVar, pkVar, pkVar}, [](TScriptArgs& a) {
        const double date = DateArgument(a[0]);
        // The variables must hold numbers first.
        (void)Int(a[1]), (void)Int(a[2]), (void)Int(a[3]);
        int y = 0, m = 0, d = 0;
        // Decoding goes into locals, and the script's variables are assigned only after it has
        // returned, so an exception from it leaves all three as they were.
        DecodeDateValue(date, y, m, d);
        a[1] = RWord(uint16_t(y));
        a[2] = RWord(uint16_t(m));
        a[3] = RWord(uint16_t(d));
    });
    Global("EncodeDate", {pkValue, pkValue, pkValue}, [](TScriptArgs& a) {
        return RDate(EncodeDateValue(Int(a[0]), Int(a[1]), Int(a[2])));
    });
    Global("FormatDateTime", {pkValue, pkValue}, [](TScriptArgs& a) {
        return RStr(FormatDateTimeText(Str(a[0]), DateArgument(a[1])));
    });
    Global("StrToInt", {pkValue}, [](TScriptArgs& a) { return RInt(StrToIntText(Str(a[0]))); });
    Global("StrToFloat", {pkValue}, [](TScriptArgs& a) { return RReal(StrToFloatText(Str(a[0]))); });
    Global("FormatFloat", {pkValue, pkValue}, [](TScriptArgs& a) { return RStr(FormatFloatText(Str(a[0]), Real(a[1]))); });
}

} // namespace orvane
