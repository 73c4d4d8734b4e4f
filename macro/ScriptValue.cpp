/*
 * Carries out the parts of ScriptValue too long for its header: makers, copying of strings and
 * arrays, conversions, element access, strict equality and the step from a value to an object id.
 * A conversion first tries the value's own kind and otherwise goes through ToNumber or
 * IsScriptFalse from the operators, so scripts and bindings read text and numbers alike. Arrays
 * sit in a store that copies of a value share; SetElement gives the value its own store before it
 * writes. Failures leave as EScriptValueError, mostly through the small Raise functions.
 */
#include "macro/ScriptValue.h"

#include "macro/ScriptOps.h"
#include "platform/Round.h"

#include <cmath>
#include <cstdio>

namespace orvane {

// The names are string literals, so the pointer stays valid for good. "Unknown" is reached only by
// a number outside the enumeration.
const char* ScriptKindName(TScriptKind kind) noexcept
{
    switch (kind) {
    case TScriptKind::Empty: return "Empty";
    case TScriptKind::Null: return "Null";
    case TScriptKind::ShortInt: return "ShortInt";
    case TScriptKind::SmallInt: return "SmallInt";
    case TScriptKind::Integer: return "Integer";
    case TScriptKind::Int64: return "Int64";
    case TScriptKind::Byte: return "Byte";
    case TScriptKind::Word: return "Word";
    case TScriptKind::LongWord: return "LongWord";
    case TScriptKind::Single: return "Single";
    case TScriptKind::Double: return "Double";
    case TScriptKind::Currency: return "Currency";
    case TScriptKind::Date: return "Date";
    case TScriptKind::String: return "String";
    case TScriptKind::Boolean: return "Boolean";
    case TScriptKind::Array: return "Array";
    case TScriptKind::Object: return "Object";
    }
    return "Unknown";
}

// AsString on Null, for example, gives "Could not convert variant of type (Null) into type
// (String)".
void RaiseConversionError(TScriptKind from, TScriptKind to)
{
    throw EScriptValueError(std::string("Could not convert variant of type (") + ScriptKindName(from) +
                            ") into type (" + ScriptKindName(to) + ")");
}

void RaiseInvalidOperation()
{
    throw EScriptValueError("Invalid variant operation");
}

void RaiseInvalidObject()
{
    throw EScriptValueError("Invalid object reference");
}

namespace {

[[noreturn]] void RaiseIndexError()
{
    throw EScriptValueError("Variant or safe array index out of bounds");
}

[[noreturn]] void RaiseNotArray()
{
    throw EScriptValueError("Variant is not an array");
}

} // namespace

// Cuts V to the width of the kind before it is widened again: a Byte of 300 becomes 44, a ShortInt
// of 200 becomes -56. A kind that is not an integer kind yields an Integer.
ScriptValue ScriptValue::Int(TScriptKind kind, int64_t v) noexcept
{
    switch (kind) {
    case TScriptKind::ShortInt: return Make(kind, int8_t(v));
    case TScriptKind::SmallInt: return Make(kind, int16_t(v));
    case TScriptKind::Byte: return Make(kind, uint8_t(v));
    case TScriptKind::Word: return Make(kind, uint16_t(v));
    case TScriptKind::LongWord: return Make(kind, uint32_t(v));
    case TScriptKind::Int64: return Make(kind, v);
    default: return Make(TScriptKind::Integer, int32_t(v));
    }
}

// A Single goes through float so that it holds only what a float can, though it is stored as a
// double. A kind other than Single or Date yields a Double, Currency included.
ScriptValue ScriptValue::Real(TScriptKind kind, double v) noexcept
{
    ScriptValue r;
    r.kind_ = kind == TScriptKind::Single || kind == TScriptKind::Date ? kind : TScriptKind::Double;
    r.d_ = kind == TScriptKind::Single ? double(float(v)) : v;
    return r;
}

// Scales to ten-thousandths, so 1.25 is stored as 12500.
ScriptValue ScriptValue::CurrencyOf(double v) noexcept
{
    return Currency(RoundTo<int64_t>(v * 10000.0));
}

// High is the last index, not the count: 3 gives four elements, and -1 or less gives an array with
// none.
ScriptValue ScriptValue::NewArray(int32_t high)
{
    ScriptValue r;
    r.kind_ = TScriptKind::Array;
    r.a_ = std::make_shared<TArrayStore>();
    r.a_->Items.resize(size_t(std::max(high, -1) + 1));
    return r;
}

// Two items a and b give the elements 2, a, b. Going through SetElement keeps the nesting depth
// right and raises when an item is already nested to the limit.
ScriptValue ScriptValue::ScriptArray(const TScriptArray& items)
{
    ScriptValue r = NewArray(int32_t(items.size()));
    r.SetElement(0, ScriptValue(int32_t(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        r.SetElement(int64_t(i + 1), items[i]);
    return r;
}

// Frees what the value holds beyond its bits unless it keeps that kind.
void ScriptValue::dropHeap(TScriptKind keep) noexcept
{
    // Clearing a string keeps its buffer; shrinking asks for the memory back, so a variable that
    // once held a long text does not hold on to it.
    if (keep != TScriptKind::String) {
        s_.clear();
        s_.shrink_to_fit();
    }
    if (keep != TScriptKind::Array)
        a_.reset();
}

// An array is copied by sharing its store, whatever its size; the elements are copied only when
// SetElement writes to one of the sharers.
ScriptValue& ScriptValue::assignSlow(const ScriptValue& other)
{
    if (this == &other)
        return *this;
    if (other.kind_ == TScriptKind::String)
        s_ = other.s_;
    else if (other.kind_ == TScriptKind::Array)
        a_ = other.a_;
    dropHeap(other.kind_);
    kind_ = other.kind_;
    i_ = other.i_;
    return *this;
}

// A moved-from array still has the kind Array but no store, so it must be given a new value before
// it is read as an array.
ScriptValue& ScriptValue::moveSlow(ScriptValue&& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.kind_ == TScriptKind::String)
        s_ = std::move(other.s_);
    else if (other.kind_ == TScriptKind::Array)
        a_ = std::move(other.a_);
    dropHeap(other.kind_);
    kind_ = other.kind_;
    i_ = other.i_;
    return *this;
}

// Empty and Boolean are not integers here, although arithmetic takes them as 0 and -1 or 0.
bool ScriptValue::IsInteger() const noexcept
{
    switch (kind_) {
    case TScriptKind::ShortInt:
    case TScriptKind::SmallInt:
    case TScriptKind::Integer:
    case TScriptKind::Int64:
    case TScriptKind::Byte:
    case TScriptKind::Word:
    case TScriptKind::LongWord: return true;
    default: return false;
    }
}

// Currency counts as real but keeps its payload in the integer bits, so a true result alone does
// not make RealBits valid.
bool ScriptValue::IsReal() const noexcept
{
    return kind_ == TScriptKind::Single || kind_ == TScriptKind::Double || kind_ == TScriptKind::Currency ||
           kind_ == TScriptKind::Date;
}

int64_t ScriptValue::AsInt64Converted() const
{
    TScriptNumber n = ToNumber(*this, TScriptKind::Int64);
    return n.IsReal ? Round64(n.Real) : n.Int;
}

// Outside 32 bits the kind decides: a LongWord of 4294967295 becomes -1, while an Int64 of the
// same value raises "Integer overflow".
int32_t ScriptValue::AsInteger() const
{
    // Arguments are mostly Integers already.
    if (kind_ == TScriptKind::Integer)
        return int32_t(i_);
    TScriptNumber n = ToNumber(*this, TScriptKind::Integer);
    if (n.IsReal)
        return Round(n.Real);
    if (n.Int < INT32_MIN || n.Int > INT32_MAX) {
        // A LongWord keeps its bits, as a cast to a 32-bit integer does.
        if (kind_ == TScriptKind::LongWord)
            return int32_t(uint32_t(n.Int));
        throw EScriptValueError("Integer overflow");
    }
    return int32_t(n.Int);
}

// Integers beyond 53 bits lose their low digits: 9007199254740993 becomes 9007199254740992.
double ScriptValue::AsDouble() const
{
    if (kind_ == TScriptKind::Double)
        return d_;
    if (kind_ == TScriptKind::Integer)
        return double(i_);
    TScriptNumber n = ToNumber(*this, TScriptKind::Double);
    return n.IsReal ? n.Real : double(n.Int);
}

// Asks strictly, so Null raises here instead of passing as true.
bool ScriptValue::AsBoolean() const
{
    if (kind_ == TScriptKind::Boolean)
        return i_ != 0;
    return !IsScriptFalse(*this, true);
}

std::string ScriptValue::AsString() const
{
    switch (kind_) {
    case TScriptKind::Empty:
    case TScriptKind::Object: return {};
    case TScriptKind::String: return s_;
    case TScriptKind::Boolean: return i_ ? "True" : "False";
    // Limiting the digits hides the binary remainder: a Single 0.1, held as 0.10000000149, prints
    // as 0.1, and so does a Double 0.1 + 0.2 as 0.3.
    case TScriptKind::Single: return FormatReal(d_, 7);
    case TScriptKind::Double: return FormatReal(d_, 15);
    case TScriptKind::Currency: return FormatCurrency(i_);
    case TScriptKind::Date: return FormatDate(d_);
    case TScriptKind::Null:
    case TScriptKind::Array: RaiseConversionError(kind_, TScriptKind::String);
    default: return std::to_string(i_);
    }
}

int32_t ScriptValue::ArrayLength() const
{
    if (kind_ != TScriptKind::Array)
        RaiseNotArray();
    return int32_t(a_->Items.size());
}

// The reference points into the shared store, so it must not be kept across a change to the array.
const ScriptValue& ScriptValue::Element(int64_t index) const
{
    if (kind_ != TScriptKind::Array)
        RaiseNotArray();
    if (index < 0 || uint64_t(index) >= a_->Items.size())
        RaiseIndexError();
    return a_->Items[size_t(index)];
}

void ScriptValue::SetElement(int64_t index, const ScriptValue& value)
{
    if (kind_ != TScriptKind::Array)
        RaiseNotArray();
    if (index < 0 || uint64_t(index) >= a_->Items.size())
        RaiseIndexError();
    // A flat array has depth 1, and an array holding it has depth 2. The check comes before any
    // change, so a refused element leaves the array as it was.
    const int32_t depth = value.kind_ == TScriptKind::Array ? value.a_->Depth + 1 : 1;
    if (depth > MaxArrayNesting)
        throw EScriptValueError("Variant arrays nested too deeply");
    // Held first: the value may be this array itself, which then goes in as
    // it was (a copy), never as a loop.
    const ScriptValue held = value;
    // Copies of this value share the elements until one of them changes.
    if (a_.use_count() > 1)
        a_ = std::make_shared<TArrayStore>(*a_);
    // When the value is this very array, the held copy raises the use count, which forces the
    // fresh store; the old one goes in as an element.
    a_->Items[size_t(index)] = held;
    // The depth only grows: replacing an inner array by a number does not lower it, so it is an
    // upper bound.
    a_->Depth = std::max(a_->Depth, depth);
}

bool ScriptValue::StrictEquals(const ScriptValue& other) const
{
    // Arrays may share their inner arrays many times over; the comparison
    // visits at most this many elements.
    int64_t budget = 1 << 20;
    return equalsWithin(other, budget);
}

bool ScriptValue::equalsWithin(const ScriptValue& other, int64_t& budget) const
{
    // Kinds are compared first, so an Integer 1 and a Double 1.0 differ.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case TScriptKind::Empty:
    case TScriptKind::Null: return true;
    case TScriptKind::Single:
    case TScriptKind::Double:
    case TScriptKind::Date: return d_ == other.d_;
    case TScriptKind::String: return s_ == other.s_;
    case TScriptKind::Array: {
        // Sharing one store settles equality without visiting the elements or spending budget.
        if (a_ == other.a_)
            return true;
        if (a_->Items.size() != other.a_->Items.size())
            return false;
        // The whole array is charged before its elements are visited, and nested calls draw on the
        // same budget. Two separate arrays of 1000 arrays of 1000 numbers cost 1000 + 1000000,
        // just within the limit of 1048576.
        budget -= int64_t(a_->Items.size());
        if (budget < 0)
            throw EScriptValueError("Variant arrays too large to compare");
        for (size_t i = 0; i < a_->Items.size(); ++i)
            if (!a_->Items[i].equalsWithin(other.a_->Items[i], budget))
                return false;
        return true;
    }
    default: return i_ == other.i_;
    }
}

THandle VariantToObjectId(const ScriptValue& value)
{
    switch (value.Kind()) {
    case TScriptKind::Empty: return 0;
    case TScriptKind::Object: return value.ObjectId();
    // Named objects reach a program as Integer constants of their id.
    case TScriptKind::Integer: return THandle(uint32_t(int32_t(value.IntBits())));
    default:
        // The other integer kinds must hold the id as it is, so an Int64 of -1 raises, while an
        // Integer of -1 is read above as the id 4294967295.
        if (value.IsInteger() && value.IntBits() >= 0 && value.IntBits() <= int64_t(UINT32_MAX))
            return THandle(value.IntBits());
        RaiseInvalidObject();
    }
}

// Elements past the count are ignored: 2, a, b, c gives a and b.
TScriptArray ScriptArrayToConstArray(const ScriptValue& scriptArray)
{
    const int32_t length = scriptArray.ArrayLength();
    if (length == 0)
        RaiseIndexError();
    const int64_t count = scriptArray.Element(0).AsInt64();
    // The items lie at 1..count, so the count must stay below the length; three elements can hold
    // at most two items.
    if (count < 0 || count >= length)
        RaiseIndexError();
    TScriptArray items;
    items.reserve(size_t(count));
    for (int64_t i = 1; i <= count; ++i)
        items.push_back(scriptArray.Element(i));
    return items;
}

} // namespace orvane
