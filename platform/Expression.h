#pragma once
// Arithmetic formula evaluator for function graphs. A formula in the variable
// X is parsed once into a compact postfix program and then evaluated per
// sample. Names are case-insensitive.
//
// Syntax: numbers (12, 1.5, .5, 2e-3), X, Pi, + - * / ^ (power, right
// associative, binding tighter than unary minus: -2^2 = -4), parentheses and
// the functions Sin Cos Tan ArcTan Sqr (square) Sqrt Exp Ln Log (base 10) Abs
// Int (towards zero) Frac Round (nearest, ties to even) Sign, each of one
// argument, and Min, Max of two arguments separated by a comma.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A formula that cannot be parsed, or a value that cannot be computed.
// Position is the 0-based offset in the formula text where the fault was
// found (for evaluation faults, the text's length).
class EExpressionError : public std::runtime_error {
public:
    EExpressionError(const char* message, size_t position)
        : std::runtime_error(message), Position(position) {}
    size_t Position;
};

// The fixed messages.
namespace ExpressionMessages {
inline constexpr const char* Empty = "The formula is empty";
inline constexpr const char* TooLong = "The formula is too long";
inline constexpr const char* UnexpectedEnd = "Unexpected end of the formula";
inline constexpr const char* UnexpectedChar = "Unexpected character in the formula";
inline constexpr const char* BadNumber = "Invalid number in the formula";
inline constexpr const char* UnknownName = "Unknown name in the formula";
inline constexpr const char* MissingOpen = "Missing opening parenthesis after a function name";
inline constexpr const char* MissingClose = "Missing closing parenthesis";
inline constexpr const char* ArgumentCount = "Wrong number of function arguments";
inline constexpr const char* TooDeep = "The formula is nested too deeply";
inline constexpr const char* NotFinite = "The formula has no finite value here";
} // namespace ExpressionMessages

class TParser {
public:
    // Deepest nesting of parentheses, signs, powers and function calls.
    static constexpr int MaxDepth = 64;
    // Longest formula text accepted.
    static constexpr size_t MaxLength = 8192;

    TParser() = default;
    // Parses Text at once; throws EExpressionError when it is not a formula.
    explicit TParser(std::string_view text) { SetExpression(text); }

    // Replaces the formula; throws EExpressionError (and keeps no program)
    // when the text is not a formula.
    void SetExpression(std::string_view text);
    const std::string& Expression() const { return text_; }
    bool Valid() const { return !code_.empty(); }

    double X = 0.0;

    // Evaluates the formula for the current X. Throws EExpressionError when
    // there is no valid formula or the result is not a finite number.
    double Value() const;
    // The same for the given X, which also becomes the current X.
    double Evaluate(double x)
    {
        X = x;
        return Value();
    }

    // Program size, for tests: the number of postfix instructions.
    size_t CodeSize() const { return code_.size(); }

    enum class Op : uint8_t {
        Const, VarX, Neg, Add, Sub, Mul, Div, Pow,
        Sin, Cos, Tan, ArcTan, Sqr, Sqrt, Exp, Ln, Log, Abs, Int, Frac, Round, Sign,
        Min, Max,
        PowInt, // the top of the stack to the power of a small whole constant
    };

private:
    struct Instr {
        Op op;
        double value;
    };
    friend class TExpressionCompiler;

    std::string text_;
    std::vector<Instr> code_;
    int stackNeeded_ = 0;
};

} // namespace orvane
