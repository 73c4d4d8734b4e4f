#pragma once
// The value a macro computes with: a small tagged value with the kinds of the
// script language. Objects never travel as addresses: an Object value holds a
// 32-bit id from the process-wide handle registry (0 is nil), and a script
// sees it as kind Empty. Arrays have value semantics (copied on write).

#include "platform/Handles.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Every failure of the macro engine: compile errors, loader and machine
// errors, value errors. Line is the source line when known, else 0.
class EMacroError : public std::runtime_error {
public:
    explicit EMacroError(const std::string& message, int line = 0) : std::runtime_error(message), line_(line) {}
    int Line() const noexcept { return line_; }

private:
    int line_;
};

// A value operation that cannot be done: a conversion, a division by zero,
// an overflow or an operation the kinds do not support.
class EScriptValueError : public EMacroError {
public:
    using EMacroError::EMacroError;
};

enum class TScriptKind : uint8_t {
    Empty,
    Null,
    ShortInt,
    SmallInt,
    Integer,
    Int64,
    Byte,
    Word,
    LongWord,
    Single,
    Double,
    Currency, // 64-bit count of ten-thousandths
    Date,     // days from 1899-12-30, the fraction being the time of day
    String,   // UTF-8
    Boolean,
    Array,    // elements 0..n
    Object,   // a handle-registry id; scripts see it as Empty
};

// The kind's name as conversion errors and hints show it.
const char* ScriptKindName(TScriptKind kind) noexcept;

class ScriptValue;
using TScriptArray = std::vector<ScriptValue>;
// Arrays may hold arrays, at most this deep ("Variant arrays nested too deeply").
constexpr int32_t MaxArrayNesting = 16;

class ScriptValue {
public:
    ScriptValue() noexcept : kind_(TScriptKind::Empty), i_(0) {}
    ScriptValue(int32_t v) noexcept : kind_(TScriptKind::Integer), i_(v) {}
    ScriptValue(double v) noexcept : kind_(TScriptKind::Double), d_(v) {}
    ScriptValue(bool v) noexcept : kind_(TScriptKind::Boolean), i_(v ? 1 : 0) {}
    ScriptValue(std::string v) : kind_(TScriptKind::String), i_(0), s_(std::move(v)) {}
    ScriptValue(const char* v) : ScriptValue(std::string(v)) {}

    ScriptValue(const ScriptValue& other) : kind_(other.kind_), i_(other.i_)
    {
        if (kind_ == TScriptKind::String)
            s_ = other.s_;
        else if (kind_ == TScriptKind::Array)
            a_ = other.a_;
    }
    ScriptValue(ScriptValue&& other) noexcept : kind_(other.kind_), i_(other.i_)
    {
        if (kind_ == TScriptKind::String)
            s_ = std::move(other.s_);
        else if (kind_ == TScriptKind::Array)
            a_ = std::move(other.a_);
    }
    ScriptValue& operator=(const ScriptValue& other)
    {
        // Plain kinds copy their bits; strings and arrays go the long way.
        if (!other.IsHeap() && !IsHeap()) {
            kind_ = other.kind_;
            i_ = other.i_;
            return *this;
        }
        return assignSlow(other);
    }
    ScriptValue& operator=(ScriptValue&& other) noexcept
    {
        if (!other.IsHeap() && !IsHeap()) {
            kind_ = other.kind_;
            i_ = other.i_;
            return *this;
        }
        return moveSlow(std::move(other));
    }

    // Quick stores for the machine's common cases.
    void SetInteger(int32_t v)
    {
        if (IsHeap()) [[unlikely]] {
            *this = ScriptValue(v);
            return;
        }
        kind_ = TScriptKind::Integer;
        i_ = v;
    }
    void SetDouble(double v)
    {
        if (IsHeap()) [[unlikely]] {
            *this = ScriptValue(v);
            return;
        }
        kind_ = TScriptKind::Double;
        d_ = v;
    }
    void SetEmpty()
    {
        if (IsHeap()) [[unlikely]] {
            *this = ScriptValue();
            return;
        }
        kind_ = TScriptKind::Empty;
        i_ = 0;
    }
    void SetBoolean(bool v)
    {
        if (IsHeap())
            *this = ScriptValue(v);
        kind_ = TScriptKind::Boolean;
        i_ = v ? 1 : 0;
    }
    // Makes the value a String of Text, in the storage a String value has
    // already; Text may lie in that storage.
    void SetString(std::string_view text)
    {
        if (kind_ == TScriptKind::Array)
            a_.reset();
        s_.assign(text.data(), text.size());
        kind_ = TScriptKind::String;
        i_ = 0;
    }
    // Appends to a String value in place.
    void AppendString(const std::string& tail) { s_ += tail; }

    // Makers for every kind.
    static ScriptValue Null() noexcept { return Make(TScriptKind::Null, 0); }
    static ScriptValue Int(TScriptKind kind, int64_t v) noexcept; // an integer kind, value cut to its width
    static ScriptValue Int64(int64_t v) noexcept { return Make(TScriptKind::Int64, v); }
    static ScriptValue Real(TScriptKind kind, double v) noexcept; // Single, Double or Date
    static ScriptValue Currency(int64_t tenThousandths) noexcept { return Make(TScriptKind::Currency, tenThousandths); }
    static ScriptValue CurrencyOf(double v) noexcept;
    static ScriptValue Date(double days) noexcept { return Real(TScriptKind::Date, days); }
    static ScriptValue Object(THandle id) noexcept { return Make(TScriptKind::Object, id); }
    // An array with bounds 0..high, every element Empty.
    static ScriptValue NewArray(int32_t high);
    // A script array: element 0 the count, then the items.
    static ScriptValue ScriptArray(const TScriptArray& items);

    TScriptKind Kind() const noexcept { return kind_; }
    bool IsEmpty() const noexcept { return kind_ == TScriptKind::Empty; }
    bool IsNull() const noexcept { return kind_ == TScriptKind::Null; }
    bool IsInteger() const noexcept; // ShortInt .. LongWord, Int64
    bool IsReal() const noexcept;    // Single, Double, Currency, Date
    bool IsNumber() const noexcept { return IsInteger() || IsReal(); }

    // Raw payloads, valid for the matching kinds.
    int64_t IntBits() const noexcept { return i_; }
    double RealBits() const noexcept { return d_; }
    const std::string& StringRef() const noexcept { return s_; }
    THandle ObjectId() const noexcept { return kind_ == TScriptKind::Object ? THandle(i_) : 0; }

    // Conversions as the bindings use them; each raises the conversion error
    // naming both kinds when the value does not convert.
    int32_t AsInteger() const;
    int64_t AsInt64() const
    {
        // Results are mostly Integers already.
        if (kind_ == TScriptKind::Integer || kind_ == TScriptKind::Int64)
            return i_;
        return AsInt64Converted();
    }
    double AsDouble() const;
    bool AsBoolean() const;
    std::string AsString() const;

    // Arrays: the number of elements and checked element access ("Variant
    // or safe array index out of bounds", "Variant is not an array").
    int32_t ArrayLength() const;
    const ScriptValue& Element(int64_t index) const;
    void SetElement(int64_t index, const ScriptValue& value);

    // Same kind and same value (arrays element by element); two Objects when
    // they hold the same id. This is what the script's = does. Arrays that
    // would take over a million element visits raise instead.
    bool StrictEquals(const ScriptValue& other) const;

private:
    int64_t AsInt64Converted() const;
    static ScriptValue Make(TScriptKind kind, int64_t bits) noexcept
    {
        ScriptValue v;
        v.kind_ = kind;
        v.i_ = bits;
        return v;
    }
    bool IsHeap() const noexcept { return kind_ == TScriptKind::String || kind_ == TScriptKind::Array; }
    void dropHeap(TScriptKind keep) noexcept;
    ScriptValue& assignSlow(const ScriptValue& other);
    ScriptValue& moveSlow(ScriptValue&& other) noexcept;
    bool equalsWithin(const ScriptValue& other, int64_t& budget) const;

    TScriptKind kind_;
    union {
        int64_t i_;
        double d_;
    };
    std::string s_;
    struct TArrayStore {
        TScriptArray Items;
        int32_t Depth = 1; // this array and the arrays inside it, at most
    };
    std::shared_ptr<TArrayStore> a_;
};

// The conversion error: "Could not convert variant of type (From) into type (To)".
[[noreturn]] void RaiseConversionError(TScriptKind from, TScriptKind to);
// "Invalid variant operation".
[[noreturn]] void RaiseInvalidOperation();

// Objects in values. ObjectToVariant gives an Object value of the id (0 for
// none). VariantToObject gives the live T the value names, nullptr for nil
// (0 or Empty), and raises "Invalid object reference" for anything else: a
// number that names no live T, a string, a real.
inline ScriptValue ObjectToVariant(THandle id) noexcept { return ScriptValue::Object(id); }
// The id a value names as an object (Object kind, or an integer kind such as
// the named objects a compiled program loads); raises "Invalid object
// reference" for other kinds.
THandle VariantToObjectId(const ScriptValue& value);
[[noreturn]] void RaiseInvalidObject();

template <typename T>
T* VariantToObject(const ScriptValue& value)
{
    const THandle id = VariantToObjectId(value);
    if (id == 0)
        return nullptr;
    T* object = HandleRegistry::Find<T>(id);
    if (!object)
        RaiseInvalidObject();
    return object;
}

// The items of a script array (element 0 the count, elements 1..count the
// items) for a routine that takes a list. A count below 0 or beyond the
// array is "Variant or safe array index out of bounds".
TScriptArray ScriptArrayToConstArray(const ScriptValue& scriptArray);

} // namespace orvane
