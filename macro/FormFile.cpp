/*
 * Turns binary form files into a tree of TFormNode and writes the same format back. Reading goes
 * from ReadFormFile, which loads the bytes, to ReadFormResource, which takes off the resource
 * header, to ReadComponentStream, where a TFormReader descends through components, properties and
 * values. Malformed structure ends the read with EFormFileError, so no partial tree is returned.
 * TFormWriter appends to one buffer in call order: a component's names, its properties,
 * EndProperties, its children, EndComponent; Resource then puts the header in front.
 */
#include "macro/FormFile.h"

#include "macro/NameTables.h"
#include "macro/StringList.h"
#include "platform/CodePages.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstring>

namespace orvane {

namespace {

// Being noreturn, it lets the reader go on after a failed check without a fallback value.
[[noreturn]] void Damaged(const std::string& what)
{
    throw EFormFileError("Invalid form file: " + what);
}

// A cursor over bytes it does not own, so the buffer must outlive it. p_ stays at or before end_:
// reads go through Need, and places that peek at *p_ test Left() first.
class TFormReader {
public:
    TFormReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    TFormNode Root()
    {
        // The length test comes first and keeps memcmp inside the buffer.
        if (Left() < 4 || std::memcmp(p_, "TPF0", 4) != 0)
            Damaged("the component stream does not start with TPF0");
        p_ += 4;
        // Bytes after the root component are ignored.
        TFormNode root = Component(0);
        return root;
    }

    size_t Left() const { return size_t(end_ - p_); }

    uint8_t Byte()
    {
        Need(1);
        return *p_++;
    }

    // Low byte first: 34 12 gives 0x1234. The result is unsigned, so callers with signed values
    // cast it to the width they read.
    uint64_t Le(int bytes)
    {
        Need(size_t(bytes));
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(p_[i]) << (8 * i);
        p_ += bytes;
        return v;
    }

    std::string Bytes(size_t n)
    {
        Need(n);
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }

    // One length byte, then up to 255 bytes. An empty string doubles as the end mark of property
    // lists and sets.
    std::string ShortString() { return Bytes(Byte()); }

private:
    void Need(size_t n)
    {
        // Compares counts instead of forming p_ + n, which could point far outside the buffer.
        if (n > Left())
            Damaged("it ends before its end (" + std::to_string(n) + " more bytes wanted, " +
                    std::to_string(Left()) + " left)");
    }

    // A 32-bit length, checked against what is left (each unit Unit bytes).
    size_t Length(size_t unit)
    {
        const auto n = uint32_t(Le(4));
        // Dividing avoids an overflow in n * unit: with 9 bytes left and units of 2, a length of 4
        // passes and 5 fails. It is tested before the callers allocate, so a damaged length cannot
        // ask for gigabytes.
        if (n > Left() / unit)
            Damaged("a length of " + std::to_string(n) + " runs past the end");
        return n;
    }

    TFormNode Component(int32_t depth)
    {
        // Recursion follows the file's nesting, so this limit protects the call stack. components_
        // counts over the whole tree and bounds wide files as well.
        if (depth >= MaxFormNesting)
            Damaged("components nested more than " + std::to_string(MaxFormNesting) + " deep");
        if (++components_ > MaxFormComponents)
            Damaged("more than " + std::to_string(MaxFormComponents) + " components");
        TFormNode node;
        uint8_t first = Byte();
        // The first byte is either the class name's length or, from F0 up, a prefix with flags in
        // its low four bits. F2, for example, means flag 2: a position value follows, and then the
        // real length byte. Class names can therefore have at most 239 bytes here.
        if ((first & 0xF0) == 0xF0) {
            node.Flags = first & 0x0F;
            if (node.Flags & 2) { // the child position, an integer value
                // Read to get past it and to check it; the position itself is not kept.
                TFormValue position = Value(0);
                int64_t unused = 0;
                if (!FormValueToInt(position, unused))
                    Damaged("the child position is no integer");
            }
            first = Byte();
        }
        // The length byte is already consumed, so this is Bytes and not ShortString.
        node.ClassName = Bytes(first);
        if (node.ClassName.empty())
            Damaged("a component without class name");
        node.Name = ShortString();
        node.Properties = Properties(0);
        while (true) {
            if (Left() == 0)
                Damaged("it ends inside the children of " + node.ClassName);
            // A zero byte closes the children. It cannot be the start of a child, because an empty
            // class name is refused. Any other byte is left in place for Component to read.
            if (*p_ == 0) {
                ++p_;
                break;
            }
            node.Children.push_back(Component(depth + 1));
        }
        return node;
    }

    std::vector<TFormProperty> Properties(int32_t depth)
    {
        std::vector<TFormProperty> list;
        while (true) {
            // The empty name that ends the list is consumed here, so the cursor is then at
            // whatever follows the properties.
            std::string name = ShortString();
            if (name.empty())
                return list;
            TFormProperty property;
            property.Name = std::move(name);
            property.Value = Value(depth);
            list.push_back(std::move(property));
        }
    }

    // Reads a type byte and then the data that type calls for. Lists and collections come back
    // here with a greater depth; a component's own properties start again at 0.
    TFormValue Value(int32_t depth)
    {
        if (depth >= MaxFormValueNesting)
            Damaged("values nested more than " + std::to_string(MaxFormValueNesting) + " deep");
        TFormValue v;
        const uint8_t type = Byte();
        // Tested as a plain number before the cast; vaDouble is the highest type accepted.
        if (type > vaDouble)
            Damaged("an unknown value type " + std::to_string(type));
        v.Type = TFormValueType(type);
        switch (v.Type) {
        case vaNull:
        case vaNil: break;
        case vaFalse: v.Int = 0; break;
        case vaTrue: v.Int = 1; break;
        // The cast to the signed type has to come before the widening: byte FF becomes -1, not
        // 255.
        case vaInt8: v.Int = int8_t(Le(1)); break;
        case vaInt16: v.Int = int16_t(Le(2)); break;
        case vaInt32: v.Int = int32_t(Le(4)); break;
        case vaInt64: v.Int = int64_t(Le(8)); break;
        case vaSingle: {
            const auto bits = uint32_t(Le(4));
            float f;
            std::memcpy(&f, &bits, 4);
            v.Real = f;
            break;
        }
        case vaDouble:
        case vaDate: {
            const uint64_t bits = Le(8);
            std::memcpy(&v.Real, &bits, 8);
            break;
        }
        // Stored as a whole number of ten-thousandths: 12500 is 1.25.
        case vaCurrency: v.Real = double(int64_t(Le(8))) / 10000.0; break;
        // An 80-bit extended: a 64-bit mantissa with its integer bit at bit 63, then 15 bits of
        // exponent biased by 16383, and the sign. For 1.0 the mantissa is 2^63 and the exponent
        // 16383, so ldexp scales by -63 and gives 1. A double holds 53 bits of mantissa, so finer
        // digits are rounded.
        case vaExtended: {
            const uint64_t mantissa = Le(8);
            const auto exponentSign = uint16_t(Le(2));
            const int exponent = exponentSign & 0x7FFF;
            const double sign = (exponentSign & 0x8000) ? -1.0 : 1.0;
            // The exponent with all bits set marks infinity or NaN. The shift drops the integer
            // bit, so any fraction bit left means NaN.
            if (exponent == 0x7FFF)
                v.Real = mantissa << 1 ? std::nan("") : sign * INFINITY;
            else
                v.Real = sign * std::ldexp(double(mantissa), exponent - 16383 - 63);
            break;
        }
        // Short and long strings are converted from the source encoding, while vaUTF8String is
        // taken as it is and vaBinary keeps raw bytes in Text.
        case vaString: v.Text = SourceTextToUtf8(ShortString()); break;
        case vaIdent: v.Text = ShortString(); break;
        case vaLString: v.Text = SourceTextToUtf8(Bytes(Length(1))); break;
        case vaUTF8String: v.Text = Bytes(Length(1)); break;
        case vaBinary: v.Text = Bytes(Length(1)); break;
        case vaWString: {
            // Counts 16-bit units, not bytes or characters.
            const size_t n = Length(2);
            std::u16string units(n, u'\0');
            for (size_t i = 0; i < n; ++i)
                units[i] = char16_t(Le(2));
            v.Text = Utf16ToUtf8(units);
            break;
        }
        // Member names up to an empty one, each kept in List as a vaIdent value.
        case vaSet:
            while (true) {
                std::string member = ShortString();
                if (member.empty())
                    break;
                TFormValue m;
                m.Type = vaIdent;
                m.Text = std::move(member);
                v.List.push_back(std::move(m));
            }
            break;
        case vaList:
            while (true) {
                if (Left() == 0)
                    Damaged("it ends inside a list");
                // vaNull ends the list, so a null cannot be one of its elements.
                if (*p_ == vaNull) {
                    ++p_;
                    break;
                }
                v.List.push_back(Value(depth + 1));
            }
            break;
        case vaCollection:
            // An integer may come before the items and is kept in Int. It cannot be mistaken for
            // an item, since items start with vaList and the end is vaNull.
            if (Left() > 0 && (*p_ == vaInt8 || *p_ == vaInt16 || *p_ == vaInt32)) {
                const TFormValue order = Value(depth + 1);
                v.Int = order.Int;
            }
            while (true) {
                const uint8_t marker = Byte();
                if (marker == vaNull)
                    break;
                if (marker != vaList)
                    Damaged("a collection item does not start with a list");
                TFormValue::TItem item;
                // The item's properties end with their own empty name, so the next byte is again a
                // marker.
                item.Properties = Properties(depth + 1);
                v.Items.push_back(std::move(item));
            }
            break;
        }
        return v;
    }

    static std::string Utf16ToUtf8(const std::u16string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            uint32_t c = s[i];
            // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The second unit is skipped; a half without its partner becomes U+FFFD.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            AppendUtf8(out, c);
        }
        return out;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    int32_t components_ = 0;
};

} // namespace

TFormNode ReadComponentStream(const uint8_t* data, size_t size)
{
    TFormReader reader(data, size);
    return reader.Root();
}

TFormNode ReadFormResource(const uint8_t* data, size_t size)
{
    TFormReader header(data, size);
    // Byte FF, then the 16-bit type 10 (raw data).
    if (size < 3 || header.Byte() != 0xFF || header.Le(2) != 10)
        throw EFormFileError("Invalid stream format: no form resource header");
    int32_t nameLength = 0;
    // The name is skipped, not kept; up to 255 bytes are allowed before its zero.
    while (header.Byte() != 0)
        if (++nameLength > 255)
            Damaged("the resource name runs on");
    header.Le(2); // flags
    const uint64_t length = header.Le(4);
    if (length > header.Left())
        Damaged("the resource is longer than the file");
    // What the header took up. With a six-letter name that is 1 + 2 + 7 + 2 + 4 = 16 bytes.
    const size_t offset = size - header.Left();
    return ReadComponentStream(data + offset, size_t(length));
}

TFormNode ReadFormFile(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t size = file.Size();
    // Tested before the buffer is allocated.
    if (size > MaxFormFileSize)
        throw EFormFileError("The form file " + fileName + " is too large");
    std::string bytes(size_t(size), '\0');
    file.ReadBuffer(bytes.data(), size);
    return ReadFormResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Gives false and leaves result alone when the value has no integer meaning. Identifiers are
// looked up in the table below first and then among the macro constants, so the table wins for a
// name found in both.
bool FormValueToInt(const TFormValue& value, int64_t& result)
{
    switch (value.Type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaFalse:
    case vaTrue: result = value.Int; return true;
    case vaIdent: {
        // Keys must be upper case, as they are compared with the MacroUpper form of the name. In
        // int64_t the system colours stay positive: 0x8000000F is 2147483663.
        static const std::pair<const char*, int64_t> system[] = {
            {"CLBTNFACE", 0x8000000F}, {"CLWINDOW", 0x80000005}, {"CLWINDOWTEXT", 0x80000008},
            {"CLBTNTEXT", 0x80000012}, {"CLHIGHLIGHT", 0x8000000D}, {"CLINFOBK", 0x80000018},
            {"CLSILVER", 0xC0C0C0},    {"CLYELLOW", 0x00FFFF},     {"CLLIME", 0x00FF00},
            {"CLAQUA", 0xFFFF00},      {"CLFUCHSIA", 0xFF00FF},    {"CLTEAL", 0x808000},
            {"CLOLIVE", 0x008080},     {"CLPURPLE", 0x800080},     {"CLNONE", 0x1FFFFFFF},
            {"POSCREENCENTER", 4},     {"PODESIGNED", 0},          {"PODEFAULT", 1},
            {"TRUE", 1},               {"FALSE", 0}};
        const std::string key = MacroUpper(value.Text);
        for (const auto& [name, v] : system)
            if (key == name) {
                result = v;
                return true;
            }
        const int32_t position = FindConst(value.Text);
        const ScriptValue* constant = position >= 0 ? ConstAt(position) : nullptr;
        if (!constant)
            return false;
        // A constant that is not a number counts as no integer, so the macro error stops here.
        try {
            result = constant->AsInt64();
        } catch (const EMacroError&) {
            return false;
        }
        return true;
    }
    default: return false;
    }
}

// ---- writer --------------------------------------------------------------------------------

TFormWriter::TFormWriter() : out_("TPF0") {}

// Low byte first, as the reader's Le expects. Negative numbers arrive in two's complement: -2 in
// two bytes is FE FF.
void TFormWriter::Le(uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out_.push_back(char((v >> (8 * i)) & 0xFF));
}

void TFormWriter::ShortString(const std::string& s)
{
    // One byte holds the length, so anything past 255 bytes is cut off. String avoids this by
    // changing to the long form.
    const size_t n = std::min<size_t>(s.size(), 255);
    Byte(uint8_t(n));
    out_.append(s, 0, n);
}

void TFormWriter::BeginComponent(const std::string& className, const std::string& name)
{
    ShortString(className);
    ShortString(name);
}

// The zero is an empty property name here and the end of the children in EndComponent. A component
// without properties or children still needs both.
void TFormWriter::EndProperties() { Byte(0); }
void TFormWriter::EndComponent() { Byte(0); }

// Picks the narrowest type that holds the value: 127 goes out as vaInt8, 128 as vaInt16, 40000 as
// vaInt32.
void TFormWriter::Int(int64_t v)
{
    if (v >= -128 && v <= 127) {
        Byte(vaInt8);
        Le(uint64_t(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        Byte(vaInt16);
        Le(uint64_t(v), 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        Byte(vaInt32);
        Le(uint64_t(v), 4);
    } else {
        Byte(vaInt64);
        Le(uint64_t(v), 8);
    }
}

void TFormWriter::String(const std::string& v)
{
    if (v.size() <= 255) {
        Byte(vaString);
        ShortString(v);
    } else {
        Byte(vaLString);
        Le(v.size(), 4);
        out_ += v;
    }
}

void TFormWriter::Ident(const std::string& v)
{
    Byte(vaIdent);
    ShortString(v);
}

void TFormWriter::Bool(bool v) { Byte(v ? vaTrue : vaFalse); }

void TFormWriter::Double(double v)
{
    // As an 80-bit extended: sign and 15-bit exponent over a 64-bit mantissa
    // with its integer bit.
    Byte(vaExtended);
    // Zero has no leading one bit to normalize, so it is written with mantissa and exponent both
    // zero; signbit keeps the sign of -0.0, which v < 0 would miss.
    if (v == 0) {
        Le(0, 8);
        Le(std::signbit(v) ? 0x8000 : 0, 2);
        return;
    }
    int exponent = 0;
    // As m is below 1, m * 2^64 fits 64 bits, and as it is at least 0.5, the integer bit is set.
    // The exponent drops by one because the format counts from 1.0, not 0.5. For -2.5, m is 0.625
    // and exponent 2: the mantissa is A000000000000000 and the last two bytes hold 16384 | 0x8000
    // = C000.
    const double m = std::frexp(std::fabs(v), &exponent); // 0.5 <= m < 1
    Le(uint64_t(std::ldexp(m, 64)), 8);
    Le(uint64_t((exponent - 1 + 16383) | (v < 0 ? 0x8000 : 0)), 2);
}

void TFormWriter::Set(const std::vector<std::string>& members)
{
    Byte(vaSet);
    // An empty member would read back as the end of the set.
    for (const std::string& m : members)
        ShortString(m);
    Byte(0);
}

void TFormWriter::Strings(const std::vector<std::string>& lines)
{
    Byte(vaList);
    for (const std::string& l : lines)
        String(l);
    Byte(vaNull);
}

void TFormWriter::WString(const std::u16string& v)
{
    Byte(vaWString);
    // The count is in 16-bit units, matching Length(2) in the reader.
    Le(v.size(), 4);
    for (char16_t c : v)
        Le(c, 2);
}

void TFormWriter::Binary(const std::string& bytes)
{
    Byte(vaBinary);
    Le(bytes.size(), 4);
    out_ += bytes;
}

// Builds the header ReadFormResource takes apart: FF, type 10 in two bytes, the name with its
// zero, two flag bytes and the stream's length in four. The name must not contain a zero byte,
// which would end it early. The buffer itself is left unchanged.
std::string TFormWriter::Resource(const std::string& name) const
{
    std::string r;
    r.push_back(char(0xFF));
    r.push_back(char(10));
    r.push_back(char(0));
    r += name;
    r.push_back('\0');
    r.push_back(char(0x30));
    r.push_back(char(0x10));
    for (int i = 0; i < 4; ++i)
        r.push_back(char((out_.size() >> (8 * i)) & 0xFF));
    return r + out_;
}

} // namespace orvane
