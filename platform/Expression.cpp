/*
 * Turns a formula text into a postfix program and runs it on a small stack of doubles.
 * SetExpression() gives the text to a TExpressionCompiler, whose mutually recursive grammar
 * methods share one read position and append to one code vector through emit(); it then measures
 * the stack use of the finished code before installing it. Value() runs the installed code for the
 * current X, so a formula has to be set first. Syntax faults throw at once with their position,
 * while undefined or overflowing arithmetic travels on as NaN or infinity until Value() checks the
 * final result.
 */
#include "platform/Expression.h"

#include "platform/Round.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvane {

namespace {

using Op = TParser::Op;
namespace M = ExpressionMessages;

// The largest operand stack a program may need; the depth limit keeps real
// formulas far below it.
constexpr int kMaxStack = 256;

// The name must be in lower case and at most 16 characters long, because name() compares it with a
// lowered word of that length. An op with two arguments must also be listed in isBinary(), or the
// folding and the stack count go wrong.
struct FunctionName {
    const char* name;
    Op op;
    int arguments;
};

// The array size must equal the number of entries: a larger one leaves entries with a null name,
// which name() would compare with a string.
constexpr std::array<FunctionName, 16> kFunctions = {{
    {"sin", Op::Sin, 1}, {"cos", Op::Cos, 1}, {"tan", Op::Tan, 1},
    {"arctan", Op::ArcTan, 1}, {"sqr", Op::Sqr, 1}, {"sqrt", Op::Sqrt, 1},
    {"exp", Op::Exp, 1}, {"ln", Op::Ln, 1}, {"log", Op::Log, 1},
    {"abs", Op::Abs, 1}, {"int", Op::Int, 1}, {"frac", Op::Frac, 1},
    {"round", Op::Round, 1}, {"sign", Op::Sign, 1}, {"min", Op::Min, 2},
    {"max", Op::Max, 2},
}};

// Rounds to the nearest whole number, ties to the even one. 2.5 has floor 2, which is even, and
// stays 2; 3.5 has floor 3 and becomes 4; -2.5 has floor -3, whose fmod is -1, and becomes -2.
double roundHalfEven(double v)
{
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return f;
}

// Power by repeated squaring, one step per bit of the exponent. For n = 5 (binary 101) r takes a,
// then b runs through a^2 to a^4, and r becomes a^5. n = 0 gives 1 for any a, and a negative n
// inverts the positive power at the end, so a zero base then gives infinity.
double powInt(double a, int n)
{
    unsigned k = n < 0 ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
    double r = 1.0;
    double b = a;
    while (k) {
        if (k & 1u)
            r *= b;
        b *= b;
        k >>= 1;
    }
    return n < 0 ? 1.0 / r : r;
}

// Serves both the folding in emit() and the evaluation in Value(), so a constant argument gives
// the same result either way. Arguments outside a function's domain do not throw here: the square
// root of -1 is NaN and the logarithm of 0 is minus infinity.
double apply1(Op op, double a)
{
    switch (op) {
    case Op::Neg: return -a;
    case Op::Sin: return std::sin(a);
    case Op::Cos: return std::cos(a);
    case Op::Tan: return std::tan(a);
    case Op::ArcTan: return std::atan(a);
    case Op::Sqr: return a * a;
    case Op::Sqrt: return std::sqrt(a);
    case Op::Exp: return std::exp(a);
    case Op::Ln: return std::log(a);
    case Op::Log: return std::log10(a);
    case Op::Abs: return std::fabs(a);
    case Op::Int: return std::trunc(a);
    case Op::Frac: return a - std::trunc(a);
    case Op::Round: return roundHalfEven(a);
    case Op::Sign: return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
    default: return a;
    }
}

// The left operand is a and the right one b, which matters for Sub, Div and Pow. Comparisons with
// NaN are false, so Min and Max return a when either operand is NaN.
double apply2(Op op, double a, double b)
{
    switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    case Op::Pow: return std::pow(a, b);
    case Op::Min: return b < a ? b : a;
    case Op::Max: return b > a ? b : a;
    default: return a;
    }
}

// The ops that take two stack entries and leave one. PowInt is not among them because its exponent
// is held in the instruction, so it works on the top entry alone.
bool isBinary(Op op)
{
    switch (op) {
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow:
    case Op::Min: case Op::Max:
        return true;
    default:
        return false;
    }
}

// Plain ASCII tests, independent of the locale; a byte of a non-ASCII character is neither letter
// nor digit and ends up as an unexpected character.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Recursive descent over the text, emitting postfix code with constant
// sub-expressions folded as they are completed.
class TExpressionCompiler {
public:
    TExpressionCompiler(std::string_view text, std::vector<TParser::Instr>& code)
        : text_(text), code_(code) {}

    void compile()
    {
        skipSpace();
        if (pos_ >= text_.size())
            fail(M::Empty);
        expression();
        skipSpace();
        if (pos_ < text_.size())
            fail(M::UnexpectedChar);
    }

private:
    [[noreturn]] void fail(const char* message) { throw EExpressionError(message, pos_); }
    [[noreturn]] void fail(const char* message, size_t at) { throw EExpressionError(message, at); }

    void skipSpace()
    {
        while (pos_ < text_.size()
               && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'
                   || text_[pos_] == '\n'))
            ++pos_;
    }

    // Skips blanks even when C does not follow, so after a refusal pos_ stands on the offending
    // character or at the end of the text, where fail() reports it.
    bool accept(char c)
    {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    struct DepthGuard {
        explicit DepthGuard(TExpressionCompiler& c) : c_(c)
        {
            // Bounds the recursion, and with it the call stack. Levels are counted per guard, not
            // per parenthesis: each pair of parentheses passes through expression() and unary()
            // and costs two, so 31 nested pairs reach the limit of 64. A throw here skips the
            // destructor, which does not matter because the compiler is then abandoned.
            if (++c_.depth_ > TParser::MaxDepth)
                c_.fail(M::TooDeep);
        }
        ~DepthGuard() { --c_.depth_; }
        TExpressionCompiler& c_;
    };

    // Appends one operation whose operands are already in the code. An operand's code ends with
    // its outermost operation, so a Const at the end means the whole operand is that constant.
    // "2*3+x" thus becomes 6, X, Add, while "x+2+3" stays at five instructions because the first
    // sum ends in Add.
    void emit(Op op, double value = 0.0)
    {
        const size_t n = code_.size();
        if (op == Op::Const || op == Op::VarX) {
            code_.push_back({op, value});
            return;
        }
        if (isBinary(op)) {
            // A whole, small, constant exponent needs no general power.
            if (op == Op::Pow && n >= 2 && code_[n - 1].op == Op::Const
                && code_[n - 2].op != Op::Const) {
                const double e = code_[n - 1].value;
                // An infinite exponent fails the size test and a NaN one the comparison with
                // itself. The new instruction replaces the exponent's Const, so "x^2" takes two
                // instructions.
                if (e == std::trunc(e) && std::fabs(e) <= 16.0) {
                    code_.back() = {Op::PowInt, e};
                    return;
                }
            }
            if (n >= 2 && code_[n - 1].op == Op::Const && code_[n - 2].op == Op::Const) {
                const double r = apply2(op, code_[n - 2].value, code_[n - 1].value);
                code_.pop_back();
                code_.back().value = r;
                return;
            }
        } else if (n >= 1 && code_[n - 1].op == Op::Const) {
            code_.back().value = apply1(op, code_.back().value);
            return;
        }
        code_.push_back({op, 0.0});
    }

    // expression := term { ("+" | "-") term }
    void expression()
    {
        DepthGuard guard(*this);
        term();
        for (;;) {
            if (accept('+')) {
                term();
                emit(Op::Add);
            } else if (accept('-')) {
                term();
                emit(Op::Sub);
            } else {
                return;
            }
        }
    }

    // term := unary { ("*" | "/") unary }
    void term()
    {
        unary();
        for (;;) {
            if (accept('*')) {
                unary();
                emit(Op::Mul);
            } else if (accept('/')) {
                unary();
                emit(Op::Div);
            } else {
                return;
            }
        }
    }

    // unary := ("-" | "+") unary | power
    void unary()
    {
        DepthGuard guard(*this);
        if (accept('-')) {
            unary();
            emit(Op::Neg);
        } else if (accept('+')) {
            unary();
        } else {
            power();
        }
    }

    // power := primary [ "^" unary ]   (right associative)
    void power()
    {
        primary();
        if (accept('^')) {
            // The exponent is read by unary(), which allows "2^-1" and makes "2^3^2" equal 2^9 =
            // 512. Since unary() calls power() for its operand, a leading minus is applied after
            // the power.
            unary();
            emit(Op::Pow);
        }
    }

    void primary()
    {
        skipSpace();
        if (pos_ >= text_.size())
            fail(M::UnexpectedEnd);
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            expression();
            // The failed accept() has already skipped blanks, so "(1" reports a missing
            // parenthesis and "(1 2)" an unexpected character at the 2.
            if (!accept(')'))
                fail(pos_ >= text_.size() ? M::MissingClose : M::UnexpectedChar);
            return;
        }
        if (isDigit(c) || c == '.') {
            number();
            return;
        }
        if (isLetter(c)) {
            name();
            return;
        }
        fail(M::UnexpectedChar);
    }

    void number()
    {
        const size_t start = pos_;
        size_t p = pos_;
        while (p < text_.size() && isDigit(text_[p]))
            ++p;
        if (p < text_.size() && text_[p] == '.') {
            ++p;
            while (p < text_.size() && isDigit(text_[p]))
                ++p;
        }
        if (p - start == 1 && text_[start] == '.')
            fail(M::BadNumber, start);
        // An "e" right after the digits always belongs to the number, so "2exp(x)" is a bad number
        // and not a product. Products need an explicit "*" in any case.
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
                ++q;
            if (q < text_.size() && isDigit(text_[q])) {
                while (q < text_.size() && isDigit(text_[q]))
                    ++q;
                p = q;
            } else {
                fail(M::BadNumber, start);
            }
        }
        double value = 0.0;
        const char* first = text_.data() + start;
        const char* last = text_.data() + p;
        // Works on the bounded range of the view, which need not end in a null character, and
        // takes "." as the decimal point whatever the locale.
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large is infinite, too small (a large negative exponent) is zero.
            bool tiny = false;
            for (const char* s = first; s < last; ++s)
                if (*s == 'e' || *s == 'E')
                    tiny = s + 1 < last && s[1] == '-';
            // An infinite constant is no parse error; Value() refuses it only if the final result
            // is still not finite.
            value = tiny ? 0.0 : HUGE_VAL;
        } else if (result.ec != std::errc() || result.ptr != last) {
            fail(M::BadNumber, start);
        }
        pos_ = p;
        emit(Op::Const, value);
    }

    void name()
    {
        const size_t start = pos_;
        std::string word;
        // A word of more than 16 characters is restarted from "?", which no known name contains,
        // so it cannot match and the buffer stays short. Digits belong to the word: "x2" is one
        // unknown name.
        while (pos_ < text_.size() && (isLetter(text_[pos_]) || isDigit(text_[pos_]))) {
            if (word.size() < 16)
                word.push_back(lower(text_[pos_]));
            else
                word = "?";
            ++pos_;
        }
        if (word == "x") {
            emit(Op::VarX);
            return;
        }
        if (word == "pi") {
            emit(Op::Const, 3.14159265358979323846);
            return;
        }
        for (const auto& f : kFunctions) {
            if (word != f.name)
                continue;
            if (!accept('('))
                fail(M::MissingOpen);
            // Counted on top of the levels that expression() and unary() add, so a nested function
            // call costs three levels.
            DepthGuard guard(*this);
            expression();
            for (int i = 1; i < f.arguments; ++i) {
                if (!accept(','))
                    fail(M::ArgumentCount);
                expression();
            }
            // Checks for a surplus comma first, so that "sin(x, 1)" reports the argument count
            // instead of an unexpected character.
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',')
                fail(M::ArgumentCount);
            if (!accept(')'))
                fail(pos_ >= text_.size() ? M::MissingClose : M::UnexpectedChar);
            emit(f.op);
            return;
        }
        fail(M::UnknownName, start);
    }

    // A view of the caller's text, which must outlive the compiler.
    std::string_view text_;
    std::vector<TParser::Instr>& code_;
    size_t pos_ = 0;
    int depth_ = 0;
};

void TParser::SetExpression(std::string_view text)
{
    // The old program goes before anything can throw, so a failed call leaves the parser invalid.
    // The text is kept even then, and Expression() returns the refused formula.
    code_.clear();
    stackNeeded_ = 0;
    text_.assign(text.data(), text.size());
    if (text.size() > MaxLength)
        throw EExpressionError(M::TooLong, MaxLength);
    std::vector<Instr> code;
    TExpressionCompiler(text, code).compile();
    int depth = 0;
    int most = 0;
    // Replays only the stack heights: operands add one, binary operations remove one and the rest
    // leave the height alone. "x+2*x" goes 1, 2, 3, 2, 1 and needs three entries.
    for (const Instr& i : code) {
        if (i.op == Op::Const || i.op == Op::VarX)
            ++depth;
        else if (isBinary(i.op))
            --depth;
        if (depth > most)
            most = depth;
    }
    if (most > kMaxStack)
        throw EExpressionError(M::TooDeep, 0);
    code.shrink_to_fit();
    code_ = std::move(code);
    stackNeeded_ = most;
}

double TParser::Value() const
{
    // Text without a program means that the last SetExpression() failed.
    if (code_.empty())
        throw EExpressionError(text_.empty() ? M::Empty : M::UnexpectedEnd, text_.size());
    // Needs no bounds checks below, because SetExpression() refuses programs that need more
    // entries.
    double stack[kMaxStack];
    int top = -1;
    for (const Instr& i : code_) {
        switch (i.op) {
        case Op::Const: stack[++top] = i.value; break;
        case Op::VarX: stack[++top] = X; break;
        case Op::Neg: stack[top] = -stack[top]; break;
        case Op::Add: --top; stack[top] += stack[top + 1]; break;
        // After the decrement the left operand is at top and the right one just above it.
        case Op::Sub: --top; stack[top] -= stack[top + 1]; break;
        case Op::Mul: --top; stack[top] *= stack[top + 1]; break;
        case Op::Div: --top; stack[top] /= stack[top + 1]; break;
        case Op::Pow: case Op::Min: case Op::Max:
            --top;
            stack[top] = apply2(i.op, stack[top], stack[top + 1]);
            break;
        // The conversion loses nothing, as emit() creates PowInt only for whole exponents from -16
        // to 16.
        case Op::PowInt: stack[top] = powInt(stack[top], Trunc(i.value)); break;
        default: stack[top] = apply1(i.op, stack[top]); break;
        }
    }
    // A complete program leaves exactly one entry, at the bottom.
    const double result = stack[0];
    if (!std::isfinite(result))
        throw EExpressionError(M::NotFinite, text_.size());
    return result;
}

} // namespace orvane
