// The operators of script values: result kinds, conversions and errors.

#include "macro/ScriptOps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace {

using K = TScriptKind;

// These makers fix the kind through the argument's C++ type: I(1) is an Integer and D(1) a Double,
// which StrictEquals tells apart although the numbers are equal. Kinds with no maker here, such as
// Byte or Int64, are spelled out through the ScriptValue factories.
ScriptValue I(int32_t v) { return ScriptValue(v); }
ScriptValue D(double v) { return ScriptValue(v); }
ScriptValue S(const char* v) { return ScriptValue(v); }
ScriptValue B(bool v) { return ScriptValue(v); }

// Text for failure messages. AsString throws for some kinds, Null among them, and then the kind's
// name has to do; without the catch the exception would end the test in place of the message.
std::string Describe(const ScriptValue& v)
{
    try {
        return std::string(ScriptKindName(v.Kind())) + " " + v.AsString();
    } catch (...) {
        return ScriptKindName(v.Kind());
    }
}

// The expected value carries its kind, so each row checks the result kind as well as the number.
// Byte 200 + 100 gives Integer 300, INT32_MAX + 1 widens to Int64, and Int64 1 + 1 stays Int64
// although 2 would fit an Integer.
TEST(ScriptValue, OperatorTable)
{
    // Some rows fix less obvious rules. IntDiv truncates toward zero, so -7 by 2 gives -3 and Mod
    // leaves -7 + 6 = -1. Shr brings in zero bits: the 32 ones of -1 moved by 28 leave 15. "$10"
    // is read as hexadecimal 16, hence 17. Null divided by 0 is Null, so Null is settled before
    // the divisor is looked at.
    struct TCase {
        TScriptOp Op;
        ScriptValue A, B;
        ScriptValue Expected;
    } cases[] = {
        {TScriptOp::Add, I(2), I(3), I(5)},
        {TScriptOp::Add, ScriptValue::Int(K::Byte, 200), ScriptValue::Int(K::Byte, 100), I(300)},
        {TScriptOp::Add, I(INT32_MAX), I(1), ScriptValue::Int64(int64_t(INT32_MAX) + 1)},
        {TScriptOp::Add, ScriptValue::Int64(1), I(1), ScriptValue::Int64(2)},
        {TScriptOp::Mul, ScriptValue::Int(K::LongWord, 4000000000u), I(1), ScriptValue::Int64(4000000000)},
        {TScriptOp::Add, I(1), D(0.5), D(1.5)},
        {TScriptOp::Add, I(1), ScriptValue::CurrencyOf(0.25), D(1.25)},
        {TScriptOp::Add, ScriptValue::Date(10), I(2), ScriptValue::Date(12)},
        {TScriptOp::Sub, ScriptValue::Date(10), ScriptValue::Date(4), D(6)},
        {TScriptOp::Divide, I(7), I(2), D(3.5)},
        {TScriptOp::IntDiv, I(-7), I(2), I(-3)},
        {TScriptOp::Mod, I(-7), I(2), I(-1)},
        {TScriptOp::IntDiv, D(7.5), I(2), I(4)}, // 7.5 rounds to 8, ties to even
        {TScriptOp::Shl, I(1), I(4), I(16)},
        {TScriptOp::Shr, I(-1), I(28), I(15)},
        {TScriptOp::And, I(12), I(10), I(8)},
        {TScriptOp::Or, I(12), I(10), I(14)},
        {TScriptOp::Xor, I(12), I(10), I(6)},
        {TScriptOp::And, B(true), B(false), B(false)},
        {TScriptOp::Or, B(true), B(false), B(true)},
        {TScriptOp::Xor, B(true), B(true), B(false)},
        {TScriptOp::And, B(true), I(6), I(6)}, // True is -1 as a number
        {TScriptOp::Add, B(true), I(1), I(0)},
        {TScriptOp::Add, S("ab"), S("cd"), S("abcd")},
        {TScriptOp::Add, S("2"), I(3), I(5)},
        {TScriptOp::Add, S("$10"), I(1), I(17)},
        {TScriptOp::Mul, S("1.5"), I(2), D(3)},
        {TScriptOp::Sub, S("5"), S("2"), I(3)},
        {TScriptOp::Add, ScriptValue(), I(4), I(4)},
        {TScriptOp::Add, ScriptValue(), S("x"), S("x")},
        {TScriptOp::Add, ScriptValue::Null(), I(4), ScriptValue::Null()},
        {TScriptOp::Divide, ScriptValue::Null(), I(0), ScriptValue::Null()},
    };
    for (const TCase& c : cases) {
        const ScriptValue r = ScriptBinary(c.Op, c.A, c.B);
        EXPECT_TRUE(r.StrictEquals(c.Expected))
            << Describe(c.A) << " op " << int(c.Op) << " " << Describe(c.B) << " gave " << Describe(r);
    }
}

// Messages are compared whole, because macro users see them. Mod by 0.2 fails since the divisor is
// rounded to 0 first. INT64_MIN times or divided by -1 would be 2^63, one more than INT64_MAX. A
// conversion error names the other operand's kind as its target, but Double when two strings are
// subtracted.
TEST(ScriptValue, OperatorErrors)
{
    struct TCase {
        TScriptOp Op;
        ScriptValue A, B;
        const char* Message;
    } cases[] = {
        {TScriptOp::Divide, I(1), I(0), "Division by zero"},
        {TScriptOp::IntDiv, I(1), I(0), "Division by zero"},
        {TScriptOp::Mod, I(1), D(0.2), "Division by zero"},
        {TScriptOp::Add, ScriptValue::Int64(INT64_MAX), I(1), "Integer overflow"},
        {TScriptOp::Mul, ScriptValue::Int64(INT64_MIN), I(-1), "Integer overflow"},
        {TScriptOp::IntDiv, ScriptValue::Int64(INT64_MIN), I(-1), "Integer overflow"},
        {TScriptOp::Add, S("abc"), I(1), "Could not convert variant of type (String) into type (Integer)"},
        {TScriptOp::Mul, B(true), S("x"), "Could not convert variant of type (String) into type (Boolean)"},
        {TScriptOp::Sub, S("a"), S("b"), "Could not convert variant of type (String) into type (Double)"},
        {TScriptOp::Add, ScriptValue::NewArray(1), I(1), "Invalid variant operation"},
    };
    for (const TCase& c : cases) {
        try {
            ScriptBinary(c.Op, c.A, c.B);
            // Reached only when the operator returned a value, so a missing error fails the row
            // while the remaining rows still run.
            ADD_FAILURE() << c.Message;
        } catch (const EScriptValueError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(ScriptValue, UnaryOperators)
{
    EXPECT_TRUE(ScriptNot(B(true)).StrictEquals(B(false)));
    // On a number, Not flips the bits: 0 becomes all ones, which is -1. That is also the numeric
    // value of True.
    EXPECT_TRUE(ScriptNot(I(0)).StrictEquals(I(-1)));
    EXPECT_TRUE(ScriptNot(ScriptValue::Null()).IsNull());
    // 2147483648 does not fit an Integer, so the result widens. The expected value is cast before
    // it is negated, because negating INT32_MIN as an int overflows in C++.
    EXPECT_TRUE(ScriptNegate(I(INT32_MIN)).StrictEquals(ScriptValue::Int64(-int64_t(INT32_MIN))));
    EXPECT_TRUE(ScriptNegate(D(1.5)).StrictEquals(D(-1.5)));
    // The string is turned into a number first, and the kind follows its text: "4" gives an
    // Integer.
    EXPECT_TRUE(ScriptNegate(S("4")).StrictEquals(I(-4)));
    EXPECT_TRUE(ScriptNegate(ScriptValue::CurrencyOf(2)).StrictEquals(ScriptValue::CurrencyOf(-2)));
    // There is no wider integer kind to go to from Int64, so this is an error rather than a
    // wrapped value.
    EXPECT_THROW(ScriptNegate(ScriptValue::Int64(INT64_MIN)), EScriptValueError);
}

TEST(ScriptValue, Orderings)
{
    using R = TScriptRelation;
    EXPECT_TRUE(ScriptOrder(R::Less, I(1), D(1.5)));
    EXPECT_TRUE(ScriptOrder(R::LessEqual, ScriptValue::Int(K::Byte, 1), I(1)));
    EXPECT_TRUE(ScriptOrder(R::Less, S("B"), S("a")));            // bytes: capitals first
    EXPECT_TRUE(ScriptOrder(R::Less, S("z"), S("\xc3\xa9")));     // UTF-8 above ASCII
    // Compared as text, "10" would come before "9"; one numeric operand is enough to make the
    // comparison numeric.
    EXPECT_TRUE(ScriptOrder(R::Greater, S("10"), I(9)));          // the string read as a number
    EXPECT_TRUE(ScriptOrder(R::Less, ScriptValue(), S("a")));     // Empty as ''
    EXPECT_TRUE(ScriptOrder(R::Less, ScriptValue(), I(1)));       // Empty as 0
    EXPECT_TRUE(ScriptOrder(R::Less, B(true), I(0)));             // True is -1
    // An ordering with Null is false and not an error, even GreaterEqual of Null with itself, so a
    // false answer does not prove the opposite relation.
    EXPECT_FALSE(ScriptOrder(R::Less, ScriptValue::Null(), I(1)));
    EXPECT_FALSE(ScriptOrder(R::GreaterEqual, ScriptValue::Null(), ScriptValue::Null()));
    EXPECT_FALSE(ScriptOrder(R::Less, D(NAN), I(1)));
    // Unlike Null or NaN, a string that is no number has no quiet answer beside an Integer and
    // raises the conversion error.
    EXPECT_THROW(ScriptOrder(R::Less, S("x"), I(1)), EScriptValueError);
}

TEST(ScriptValue, EqualityIsKindStrict)
{
    EXPECT_FALSE(I(1).StrictEquals(D(1.0)));
    EXPECT_FALSE(ScriptValue::Int(K::Byte, 1).StrictEquals(I(1)));
    // Objects compare by the number they were made from, and only with other objects: the Integer
    // 7 on line with it is still another kind.
    EXPECT_TRUE(ScriptValue::Object(7).StrictEquals(ScriptValue::Object(7)));
    EXPECT_FALSE(ScriptValue::Object(7).StrictEquals(ScriptValue::Object(8)));
    EXPECT_FALSE(ScriptValue::Object(7).StrictEquals(I(7)));
    EXPECT_TRUE(ScriptValue::Null().StrictEquals(ScriptValue::Null()));
    EXPECT_TRUE(S("a").StrictEquals(S("a")));

    // What a hint reports: the same value in another kind.
    EXPECT_TRUE(ScriptLooseMatch(I(1), D(1.0)));
    EXPECT_TRUE(ScriptLooseMatch(ScriptValue::Int(K::Byte, 1), I(1)));
    EXPECT_TRUE(ScriptLooseMatch(ScriptValue::Object(7), I(7)));
    EXPECT_TRUE(ScriptLooseMatch(S("2"), I(2)));
    // False because kind and value both agree: a loose match means equal only after conversion, so
    // it never overlaps with StrictEquals here.
    EXPECT_FALSE(ScriptLooseMatch(I(1), I(1)));
    EXPECT_FALSE(ScriptLooseMatch(I(1), D(1.5)));
    // Text that cannot be converted counts as no match; the conversion error must not escape from
    // a mere hint.
    EXPECT_FALSE(ScriptLooseMatch(S("x"), I(2)));
    EXPECT_FALSE(ScriptLooseMatch(ScriptValue::Null(), I(0)));
}

TEST(ScriptValue, Conditions)
{
    EXPECT_TRUE(IsScriptFalse(B(false)));
    EXPECT_TRUE(IsScriptFalse(I(0)));
    EXPECT_TRUE(IsScriptFalse(ScriptValue()));
    EXPECT_TRUE(IsScriptFalse(S("false")));
    EXPECT_FALSE(IsScriptFalse(S("True")));
    // Rounded to an integer, 0.5 would be 0 and count as false, so the fraction has to be tested
    // as it is.
    EXPECT_FALSE(IsScriptFalse(D(0.5)));
    // Null is not false unless the second argument is true, which makes it an error instead.
    EXPECT_FALSE(IsScriptFalse(ScriptValue::Null()));
    EXPECT_THROW(IsScriptFalse(ScriptValue::Null(), true), EScriptValueError);
    EXPECT_THROW(IsScriptFalse(S("maybe")), EScriptValueError);
}

TEST(ScriptValue, Texts)
{
    EXPECT_EQ(D(0.1).AsString(), "0.1");
    EXPECT_EQ(D(1e20).AsString(), "1E20");
    EXPECT_EQ(D(-2.5e-7).AsString(), "-2.5E-7");
    EXPECT_EQ(ScriptValue::CurrencyOf(-12.5).AsString(), "-12.5");
    // Day 0 is 1899-12-30, so day 2 is 1900-01-01. A whole day prints without a time, while the .5
    // in the next check adds 12:00:00.
    EXPECT_EQ(ScriptValue::Date(2).AsString(), "1900-01-01");
    EXPECT_EQ(ScriptValue::Date(45000.5).AsString(), "2023-03-15 12:00:00");
    EXPECT_EQ(B(true).AsString(), "True");
    EXPECT_EQ(ScriptValue::Object(5).AsString(), "");
    EXPECT_EQ(S(" 42 ").AsInteger(), 42);
    // Ties go to the even neighbour: 2.5 gives 2, where rounding half up would give 3.
    EXPECT_EQ(D(2.5).AsInteger(), 2);
    EXPECT_THROW(ScriptValue::Null().AsString(), EScriptValueError);
}

TEST(ScriptValue, ArraysAreCopiedOnWriteAndNestBoundedly)
{
    // The argument is the highest index, not the count: NewArray(1) has elements 0 and 1, which is
    // why index 2 is refused below.
    ScriptValue a = ScriptValue::NewArray(1);
    a.SetElement(0, I(1));
    ScriptValue b = a;
    b.SetElement(0, I(2));
    EXPECT_EQ(a.Element(0).AsInteger(), 1);
    EXPECT_EQ(b.Element(0).AsInteger(), 2);
    EXPECT_THROW(a.SetElement(2, I(0)), EScriptValueError);
    EXPECT_THROW(a.Element(-1), EScriptValueError);
    EXPECT_THROW(I(1).Element(0), EScriptValueError);

    // An array put into itself goes in as it was.
    a.SetElement(1, a);
    EXPECT_EQ(a.Element(1).Element(0).AsInteger(), 1);
    // The inner array is the state before the store, when slot 1 was still Empty, so no cycle can
    // arise.
    EXPECT_TRUE(a.Element(1).Element(1).IsEmpty());

    // One array is one level, and each pass wraps it in another. After MaxArrayNesting - 1 passes
    // deep has exactly the permitted number of levels; with a limit of 3, two passes give 3.
    // Putting it into one more array must then throw.
    ScriptValue deep = ScriptValue::NewArray(0);
    for (int i = 1; i < MaxArrayNesting; ++i) {
        ScriptValue outer = ScriptValue::NewArray(0);
        outer.SetElement(0, deep);
        deep = outer;
    }
    ScriptValue tooDeep = ScriptValue::NewArray(0);
    EXPECT_THROW(tooDeep.SetElement(0, deep), EScriptValueError);
}

} // namespace
