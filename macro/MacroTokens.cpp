// The tokenizer of the macro compiler: it reads the source bytes in place,
// one token at a time, with one token of look-ahead (the token peeked at is
// kept for the read that follows).

#include "macro/MacroCompiler.h"

#include <array>

namespace orvane {

namespace {

// Characters that form a token by themselves and end a word before them. The underscore is absent
// because identifiers may hold it; quotes and braces are tested separately in IsWordEnd.
constexpr std::string_view SingleCharacters = "#$%&()*+,-./:;<=>[]^|~@";

// Every byte of every word is tested: a table of the 256 answers.
constexpr std::array<bool, 256> SingleCharacterTable = [] {
    std::array<bool, 256> table{};
    for (const char c : SingleCharacters)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool IsSingleCharacter(unsigned char c)
{
    return SingleCharacterTable[c];
}

// Zero is below 33 and so ends a word too, which is what stops a word at the end of the source,
// where ReadChar returns 0.
bool IsWordEnd(unsigned char c)
{
    return c <= 32 || c == '"' || c == '\'' || c == '{' || c == '}' || IsSingleCharacter(c);
}

// The letters an identifier may hold after upper-casing: A-Z, "_", digits
// (not first), and the Latin-1 capitals U+00C0..U+00DF in UTF-8.
bool IsIdentifier(const std::string& word)
{
    for (size_t i = 0; i < word.size(); ++i) {
        const unsigned char c = (unsigned char)word[i];
        if ((c >= 'A' && c <= 'Z') || c == '_')
            continue;
        if (c >= '0' && c <= '9' && i > 0)
            continue;
        if (c == 0xC3 && i + 1 < word.size() && (unsigned char)word[i + 1] >= 0x80 &&
            (unsigned char)word[i + 1] <= 0x9F) {
            // The second byte is taken together with the first: C3 89 counts as one letter, while
            // a C3 that ends the word has no partner and is refused.
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool IsIdentifierStart(const std::string& word)
{
    const unsigned char c = (unsigned char)word[0];
    return (c >= 'A' && c <= 'Z') || c == '_' ||
           (c == 0xC3 && word.size() > 1 && (unsigned char)word[1] >= 0x80 && (unsigned char)word[1] <= 0x9F);
}

bool IsNumberWord(const std::string& word, bool hex)
{
    for (unsigned char c : word) {
        if (c >= '0' && c <= '9')
            continue;
        if (hex && c >= 'A' && c <= 'F')
            continue;
        return false;
    }
    return true;
}

TToken Make(int32_t kind, ScriptValue value)
{
    TToken t;
    t.Kind = kind;
    t.Value = std::move(value);
    return t;
}

// For tokens whose kind says everything; the Byte 0 is only a filler value.
TToken Single(int32_t kind)
{
    return Make(kind, ScriptValue::Int(TScriptKind::Byte, 0));
}

} // namespace

// Gives an empty text for a value that cannot be read as a string, so callers need not catch the
// error.
std::string TToken::Text() const
{
    try {
        return Value.AsString();
    } catch (const EMacroError&) {
        return {};
    }
}

// The position moves on even past the end, where 0 is returned, so that one StepBack undoes one
// ReadChar there as well.
unsigned char MacroCompiler::ReadChar() noexcept
{
    const size_t at = pos_++;
    if (at >= source_.size())
        return 0;
    const unsigned char c = (unsigned char)source_[at];
    if (c == '\n')
        ++line_;
    return c;
}

// Undoes one ReadChar, its line count included: a newline read as look-ahead will be counted again
// when it is reread.
void MacroCompiler::StepBack() noexcept
{
    if (pos_ == 0)
        return;
    --pos_;
    if (pos_ < source_.size() && source_[pos_] == '\n')
        --line_;
}

void MacroCompiler::Error(const std::string& message) const
{
    throw ECompilerError("Syntax error in  (" + std::to_string(line_) + "): \r\n" + message + ".", line_);
}

TToken MacroCompiler::PeekToken()
{
    // The kept token is valid only for the position and line it was read from; after the compiler
    // moves elsewhere, the test fails and the source is read afresh.
    if (peeked_.From == pos_ && peeked_.FromLine == line_)
        return peeked_.Token;
    const size_t pos = pos_;
    const int32_t line = line_;
    TToken t = ReadToken();
    peeked_ = {pos, line, pos_, line_, dollar_, t};
    pos_ = pos;
    line_ = line;
    return t;
}

TToken MacroCompiler::GetToken()
{
    if (peeked_.From == pos_ && peeked_.FromLine == line_) {
        // This path skips ReadToken and its poll, so the stop hook is asked here instead.
        Stop.Poll(line_);
        pos_ = peeked_.To;
        line_ = peeked_.ToLine;
        dollar_ = peeked_.Dollar;
        // The token is moved out below, so the entry is voided first; otherwise a return to the
        // same position would hand out an emptied token.
        peeked_.From = size_t(-1);
        return std::move(peeked_.Token);
    }
    return ReadToken();
}

TToken MacroCompiler::ReadToken()
{
    Stop.Poll(line_);
    for (;;) {
        unsigned char c = ReadChar();
        while (c >= 1 && c <= 32)
            c = ReadChar();
        if (c == '/' || c == '-') {
            const unsigned char next = ReadChar();
            if (next == c) {
                // A line comment runs to the first control byte, which goes with it.
                unsigned char d = ReadChar();
                while (d >= 32)
                    d = ReadChar();
                if (d == 0)
                    return Single(tkEnd);
                continue;
            }
            if (c == '/' && next == '*') {
                // The closing star may be the opener's own: "/*/" is a whole comment.
                unsigned char previous = '*';
                for (;;) {
                    const unsigned char d = ReadChar();
                    if (d == 0)
                        Error("Unexpected EOF in comment block");
                    if (previous == '*' && d == '/')
                        break;
                    previous = d;
                }
                continue;
            }
            // Neither a comment opener nor part of this token: in "a-b" the "b" goes back and is
            // read as the next word.
            StepBack();
        } else if (c == '(') {
            const unsigned char next = ReadChar();
            if (next == '*') {
                unsigned char previous = '*';
                for (;;) {
                    const unsigned char d = ReadChar();
                    if (d == 0)
                        Error("Unexpected EOF in comment block");
                    if (previous == '*' && d == ')')
                        break;
                    previous = d;
                }
                continue;
            }
            StepBack();
        } else if (c == '{') {
            for (;;) {
                const unsigned char d = ReadChar();
                if (d == 0)
                    Error("Unexpected EOF in comment block");
                if (d == '}')
                    break;
            }
            continue;
        }

        if (IsSingleCharacter(c)) {
            // Remembers whether the latest single-character token was "$", which is what lets the
            // number word after it hold hex letters.
            dollar_ = c == '$';
            // The character's own code serves as the kind, so ";" gives 59, well below the keyword
            // kinds, which start at 1000.
            return Single(c);
        }
        if (c == 0)
            return Single(tkEnd);
        if (c == '"' || c == '\'') {
            // The text is taken as it stands, line breaks included, with no escapes. For 'ab' at
            // position 0, start is 1 and pos_ ends at 4, so the length is 4 - 1 - 1 = 2. A doubled
            // quote ends one string and opens the next.
            const size_t start = pos_;
            for (;;) {
                const unsigned char d = ReadChar();
                if (d == 0)
                    Error("Unexpected EOF in string constant declaration");
                if (d == c)
                    break;
            }
            return Make(tkString, ScriptValue(std::string(source_.substr(start, pos_ - 1 - start))));
        }

        // The first character belongs to the word whatever it is.
        const size_t start = pos_ - 1;
        unsigned char d = ReadChar();
        while (!IsWordEnd(d))
            d = ReadChar();
        // The byte that ended the word is a token or blank of its own and must be read again: in
        // "x:=1" the ":" goes back.
        StepBack();
        const std::string word = MacroUpper(source_.substr(start, std::min(pos_, source_.size()) - start));
        if (IsIdentifierStart(word)) {
            if (!IsIdentifier(word))
                Error("Bad identifier name <" + word + ">");
            // Keywords come first, then registered constants, and only what is left is an
            // identifier, so a script cannot use a registered constant's name as its own.
            if (const int32_t keyword = KeywordKind(word))
                return Make(keyword, ScriptValue(word));
            const int32_t constant = FindConst(word);
            // The value is the constant's position in the table, not what it stands for: mbLeft
            // gives position 3, though its value is 0.
            if (constant >= 0)
                return Make(tkConst, ScriptValue(constant));
            return Make(tkIdentifier, ScriptValue(word));
        }
        // The two-character prefix is cut off: "0x1F" was upper-cased to "0X1F" and yields "1F".
        // This test has to precede the number test, which would refuse the X.
        if (word.size() >= 2 && word[1] == 'X')
            return Make(tkHexWord, ScriptValue(word.substr(2)));
        // After "$" the word "1F" passes as a number; without it the F is an error.
        if (!IsNumberWord(word, dollar_))
            Error("Bad identifier <" + word + ">");
        return Make(tkNumber, ScriptValue(word));
    }
}

} // namespace orvane
