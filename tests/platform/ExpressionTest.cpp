/*
 * Drives TParser from formula text to result, covering grammar, error reporting, size limits,
 * non-finite results and constant folding. SetExpression, or the constructor given text, compiles
 * a formula; Value then computes it from the public X, while Evaluate takes the sample as its
 * argument. Syntax errors surface when the text is set and numeric ones only on evaluation, both
 * as EExpressionError. The tables pair each formula with its expected value, or with its message
 * and position.
 */
#include "platform/Expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orvane;
namespace M = ExpressionMessages;

TEST(Expression, EvaluatesFormulasTheWayFunctionGraphsWriteThem)
{
    const double pi = 3.14159265358979323846;
    // Rows that fix less obvious rules: 2 ^ 3 ^ 2 groups from the right as 2 ^ 9 = 512, and -2 ^ 2
    // negates after the power, giving -4. Round takes halves to the even neighbour (2.5 to 2, 3.5
    // to 4), and Int cuts toward zero (-2.7 to -2).
    const struct {
        const char* text;
        double x;
        double value;
    } cases[] = {
        {"Sin(x)", pi / 2, 1.0},
        {"SIN(X)", pi / 6, 0.5},
        {"sin(x)", 0.0, 0.0},
        {"cos(x)*2", 0.0, 2.0},
        {"Tan(Pi/4)", 0.0, 1.0},
        {"ArcTan(1)*4", 0.0, pi},
        {"Sqr(x)", -3.0, 9.0},
        {"Sqrt(x)", 16.0, 4.0},
        {"Exp(x)", 1.0, std::exp(1.0)},
        {"Ln(Exp(2))", 0.0, 2.0},
        {"Log(1000)", 0.0, 3.0},
        {"Abs(x)", -2.5, 2.5},
        {"Int(x)", -2.7, -2.0},
        {"Int(x)", 2.7, 2.0},
        {"Frac(x)", -2.25, -0.25},
        {"Round(x)", 2.5, 2.0},
        {"Round(x)", 3.5, 4.0},
        {"Round(x)", -2.5, -2.0},
        {"Round(x)", 2.6, 3.0},
        {"Sign(x)", -7.0, -1.0},
        {"Sign(x)", 0.0, 0.0},
        {"Sign(x)", 0.1, 1.0},
        {"Min(x, 3)", 5.0, 3.0},
        {"Max(x,3)", 5.0, 5.0},
        {"mIn(-x, Max(1, 2))", 5.0, -5.0},
        {"1 + 2 * 3", 0.0, 7.0},
        {"(1 + 2) * 3", 0.0, 9.0},
        {"10 - 4 - 3", 0.0, 3.0},
        {"12 / 3 / 2", 0.0, 2.0},
        {"2 ^ 3 ^ 2", 0.0, 512.0},
        {"-2 ^ 2", 0.0, -4.0},
        {"(-2) ^ 2", 0.0, 4.0},
        {"2 ^ -1", 0.0, 0.5},
        {"x ^ 2 - 2*x + 1", 3.0, 4.0},
        {"x^3", -2.0, -8.0},
        {"x^-2", 4.0, 0.0625},
        {"x^0", 5.0, 1.0},
        {"x^16", 2.0, 65536.0},
        {"x^17", 2.0, 131072.0},
        {"x^0.5", 9.0, 3.0},
        {"x^(1+1)", 3.0, 9.0},
        {"--x", 4.0, 4.0},
        {"+x", 4.0, 4.0},
        {"-x*-x", 3.0, 9.0},
        {"3*-x", 2.0, -6.0},
        {" \t1.5e1 + .5 + 2. ", 0.0, 17.5},
        {"2E-1", 0.0, 0.2},
        {"pI", 0.0, pi},
        {"x", -1e300, -1e300},
        {"1/(1/(x-x))", 1.0, 0.0}, // an infinite step does not spoil a finite result
        {"1e-400", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        TParser p(c.text);
        p.X = c.x;
        // The tolerance is absolute up to magnitude 1 and relative above it: 1e-12 for 0.5, but
        // about 1.3e-7 for 131072.
        EXPECT_NEAR(p.Value(), c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
        // The source text comes back unchanged, with its letter case and surrounding blanks.
        EXPECT_EQ(p.Expression(), c.text);
    }
}

TEST(Expression, RejectsEverythingButArithmeticWithMessageAndPosition)
{
    // Positions are zero-based offsets into the text. In "(1 + 2 3)" the stray 3 is at 7; a
    // missing part is reported where the text ends, and a malformed number at its first character,
    // so "2e+" gives 0. A surplus argument is reported at the comma before it, a lacking one at
    // the closing bracket.
    const struct {
        const char* text;
        const char* message;
        size_t position;
    } cases[] = {
        {"", M::Empty, 0},
        {"   ", M::Empty, 3},
        {"1 +", M::UnexpectedEnd, 3},
        {"(1 + 2", M::MissingClose, 6},
        {"(1 + 2 3)", M::UnexpectedChar, 7},
        {"1 + 2)", M::UnexpectedChar, 5},
        {"y + 1", M::UnknownName, 0},
        {"1 + Foo(2)", M::UnknownName, 4},
        {"Sin x", M::MissingOpen, 4},
        {"Sin(1, 2)", M::ArgumentCount, 5},
        {"Min(1)", M::ArgumentCount, 5},
        {"Max(1, 2, 3)", M::ArgumentCount, 8},
        {"1 $ 2", M::UnexpectedChar, 2},
        {"x := 1", M::UnexpectedChar, 2},
        {"1..2", M::UnexpectedChar, 2},
        {".", M::BadNumber, 0},
        {"2e", M::BadNumber, 0},
        {"2e+", M::BadNumber, 0},
        {"1,5", M::UnexpectedChar, 1},
        {"\"x\"", M::UnexpectedChar, 0},
        {"Sin()", M::UnexpectedChar, 4},
        {"x ^", M::UnexpectedEnd, 3},
        {"* 2", M::UnexpectedChar, 0},
    };
    for (const auto& c : cases) {
        // Built empty and outside the try block, so the parser outlives the exception and its
        // state can be checked afterwards.
        TParser p;
        try {
            p.SetExpression(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EExpressionError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
            EXPECT_EQ(e.Position, c.position) << c.text;
        }
        EXPECT_FALSE(p.Valid()) << c.text;
        EXPECT_THROW(p.Value(), EExpressionError) << c.text;
    }
}

TEST(Expression, NestingAndLengthAreBounded)
{
    // Stays below half of MaxDepth, so this nesting has to be accepted.
    const int inside = TParser::MaxDepth / 2 - 2;
    std::string ok = std::string(inside, '(') + "x" + std::string(inside, ')');
    TParser p(ok);
    p.X = 3;
    EXPECT_EQ(p.Value(), 3.0);

    for (const std::string& deep : {std::string(100000, '(') + "x",
                                    std::string(100, '(') + "1" + std::string(100, ')'),
                                    std::string(200, '-') + "x",
                                    "x" + std::string(300, '^') /* no operand after ^ */}) {
        try {
            p.SetExpression(deep);
            ADD_FAILURE() << deep.substr(0, 20);
        } catch (const EExpressionError& e) {
            // Text over MaxLength may be refused for its length, and the run of ^ for its missing
            // operand, so for those any EExpressionError will do.
            if (deep.size() <= TParser::MaxLength && deep[1] != '^') {
                EXPECT_STREQ(e.what(), M::TooDeep);
            }
        }
    }
    // Since ^ groups from the right, each further power nests inside the one before, so a chain
    // without brackets also runs into a limit.
    std::string powers = "x";
    for (int i = 0; i < 100; ++i)
        powers += "^x";
    EXPECT_THROW(p.SetExpression(powers), EExpressionError);

    std::string longSum = "x";
    // Each pass adds two characters, so the loop ends one or two short of MaxLength; the four
    // added further down then go over it.
    while (longSum.size() < TParser::MaxLength - 2)
        longSum += "+1";
    p.SetExpression(longSum);
    p.X = 0;
    // After the leading x, each "+1" takes two characters: "x+1+1" has length 5 and gives (5 - 1)
    // / 2 = 2 at x = 0.
    EXPECT_EQ(p.Value(), double((longSum.size() - 1) / 2));
    try {
        p.SetExpression(longSum + "+1+1");
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        EXPECT_STREQ(e.what(), M::TooLong);
    }
}

TEST(Expression, NonFiniteResultsFailSoTheGraphKeepsItsLastValue)
{
    const struct {
        const char* text;
        double x;
    } cases[] = {
        {"1/x", 0.0}, {"Ln(x)", 0.0}, {"Ln(x)", -1.0}, {"Sqrt(x)", -4.0},
        {"Exp(x)", 1000.0}, {"x/x", 0.0}, {"Log(x)", -1.0},
    };
    for (const auto& c : cases) {
        // Construction sits outside the try block: these formulas are valid text and may fail only
        // when evaluated.
        TParser p(c.text);
        try {
            p.Evaluate(c.x);
            ADD_FAILURE() << c.text;
        } catch (const EExpressionError& e) {
            EXPECT_STREQ(e.what(), M::NotFinite) << c.text;
        }
        // The same parser goes on working for good samples.
        EXPECT_NO_THROW(p.Evaluate(2.0)) << c.text;
    }
    // The literal overflows to infinity yet still compiles; the error is due at evaluation.
    TParser huge("1e400 * x");
    EXPECT_THROW(huge.Evaluate(1), EExpressionError);
    EXPECT_THROW(huge.Evaluate(0), EExpressionError); // infinity times 0 is not a number
}

TEST(Expression, ConstantPartsAreFoldedOnce)
{
    // At x = 0 the product vanishes, leaving 4 - -1 = 5. Folding reduces 2 * Pi / 4, Sqrt(16) and
    // -1 to one constant each.
    TParser p("Sin(x) * (2 * Pi / 4) + Sqrt(16) - -1");
    // x, Sin, 2*Pi/4, Mul, 4, Add, -1, Sub
    EXPECT_EQ(p.CodeSize(), 8u);
    p.X = 0;
    EXPECT_NEAR(p.Value(), 5.0, 1e-12);
    // With no x in it the whole formula folds to a single constant, 3 ^ 2 = 9.
    TParser constant("Max(2, 3) ^ 2");
    EXPECT_EQ(constant.CodeSize(), 1u);
    EXPECT_EQ(constant.Value(), 9.0);
}

TEST(Expression, AFailedSetLeavesNoProgram)
{
    TParser p("x + 1");
    EXPECT_TRUE(p.Valid());
    EXPECT_THROW(p.SetExpression("x +"), EExpressionError);
    EXPECT_FALSE(p.Valid());
    // The rejected text is still reported, although the earlier program "x + 1" is gone.
    EXPECT_EQ(p.Expression(), "x +");
    p.SetExpression("x*2");
    EXPECT_EQ(p.Evaluate(4), 8.0);
    // Evaluate leaves its argument in X, so a later Value call would use 4.
    EXPECT_EQ(p.X, 4.0);
}
