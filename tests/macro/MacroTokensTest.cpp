// The tokenizer: comments, literals, words, numbers and the error frame.

#include "tests/macro/MacroTestSupport.h"

#include <chrono>
#include <thread>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace {

// Feeds short macro sources to the tokenizer and compares the token kinds and texts, or the
// message of the compile error, with what is expected. Tokens drains a MacroCompiler through
// GetToken until the end token and copies what it reads into comparable TTok values; TokenError
// runs the same loop just for the exception it may end in. The tests on peeking and on the stop
// hook drive the compiler directly, because there the moment of reading matters as well as the
// result.
struct TTok {
    int32_t Kind;
    std::string Text;
    bool operator==(const TTok&) const = default;
};

// Lets a failed EXPECT_EQ print readable tokens; it sits in the namespace of TTok so that
// GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const TTok& t)
{
    return os << "{" << t.Kind << ", \"" << t.Text << "\"}";
}

std::vector<TTok> Tokens(const std::string& source)
{
    MacroCompiler c(source);
    std::vector<TTok> out;
    for (;;) {
        const TToken t = c.GetToken();
        if (t.Kind == tkEnd)
            return out;
        // A kind below 256 is the character itself, so its text is left empty: "x := 1" gives X,
        // ':', '=' and 1, with text on the first and last alone.
        out.push_back({t.Kind, t.Kind < 256 ? std::string() : t.Text()});
    }
}

std::string TokenError(const std::string& source)
{
    try {
        Tokens(source);
    } catch (const ECompilerError& e) {
        return e.what();
    }
    // An empty result means the source was read to its end, so a missing error shows up as a
    // mismatch with the expected message.
    return {};
}

TEST(MacroTokens, CommentsAreSkipped)
{
    const std::vector<TTok> assignment = {{tkIdentifier, "X"}, {':', ""}, {'=', ""}, {tkNumber, "1"}};
    struct TCase {
        const char* Source;
        std::vector<TTok> Expected;
    } cases[] = {
        {"x := 1 -- the rest of the line\n", assignment},
        {"x := 1 // the rest\n", assignment},
        {"x (* a { brace *) := 1", assignment},
        {"x /* one */ := /*/ 1", assignment},
        {"x (*) := 1", assignment},
        {"x { } := 1", assignment},
        {"x := 1 -- to the end", assignment},
        {"a-b", {{tkIdentifier, "A"}, {'-', ""}, {tkIdentifier, "B"}}},
        {"a/b", {{tkIdentifier, "A"}, {'/', ""}, {tkIdentifier, "B"}}},
        {"a--b\nc", {{tkIdentifier, "A"}, {tkIdentifier, "C"}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Tokens(c.Source), c.Expected) << c.Source;
}

TEST(MacroTokens, UnclosedCommentOrStringIsAnError)
{
    EXPECT_EQ(TokenError("x (* open"), SyntaxMessage(1, "Unexpected EOF in comment block"));
    EXPECT_EQ(TokenError("x /* open"), SyntaxMessage(1, "Unexpected EOF in comment block"));
    EXPECT_EQ(TokenError("x { open"), SyntaxMessage(1, "Unexpected EOF in comment block"));
    EXPECT_EQ(TokenError("'open"), SyntaxMessage(1, "Unexpected EOF in string constant declaration"));
}

TEST(MacroTokens, StringLiteralsTakeEverythingUpToTheirDelimiter)
{
    EXPECT_EQ(Tokens("'say \"hi\"\nnow'"), (std::vector<TTok>{{tkString, "say \"hi\"\nnow"}}));
    EXPECT_EQ(Tokens("\"it's\""), (std::vector<TTok>{{tkString, "it's"}}));
    EXPECT_EQ(Tokens("''"), (std::vector<TTok>{{tkString, ""}}));
}

TEST(MacroTokens, WordsAndNumbers)
{
    // The digit and x in front of a hex word are dropped, so 1x2 gives 2 just as 0xff gives FF.
    // After $ the first character decides: 1a is a number, FF an identifier.
    struct TCase {
        const char* Source;
        std::vector<TTok> Expected;
    } cases[] = {
        {"begin BEGIN", {{kwBegin, "BEGIN"}, {kwBegin, "BEGIN"}}},
        {"x1 _a", {{tkIdentifier, "X1"}, {tkIdentifier, "_A"}}},
        {"1x2", {{tkHexWord, "2"}}},
        {"0xff", {{tkHexWord, "FF"}}},
        {"$1a", {{'$', ""}, {tkNumber, "1A"}}},
        {"$FF", {{'$', ""}, {tkIdentifier, "FF"}}},
        {"1.5", {{tkNumber, "1"}, {'.', ""}, {tkNumber, "5"}}},
        {"#13", {{'#', ""}, {tkNumber, "13"}}},
        {"a<>b", {{tkIdentifier, "A"}, {'<', ""}, {'>', ""}, {tkIdentifier, "B"}}},
        // Latin-1 letters in UTF-8, folded to capitals.
        {"\xc3\xa9t\xc3\xa9", {{tkIdentifier, "\xc3\x89T\xc3\x89"}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Tokens(c.Source), c.Expected) << c.Source;
}

TEST(MacroTokens, BadWords)
{
    EXPECT_EQ(TokenError("1a"), SyntaxMessage(1, "Bad identifier <1A>"));
    EXPECT_EQ(TokenError("a!b"), SyntaxMessage(1, "Bad identifier name <A!B>"));
    // The euro sign is not a Latin-1 letter, so it spoils the word; its bytes reach the message
    // unchanged.
    EXPECT_EQ(TokenError("caf\xe2\x82\xac"), SyntaxMessage(1, "Bad identifier name <CAF\xe2\x82\xac>"));
    EXPECT_EQ(TokenError("}"), SyntaxMessage(1, "Bad identifier <}>"));
}

TEST(MacroTokens, RegisteredConstantsAreTheirOwnKind)
{
    const std::vector<TTok> tokens = Tokens("mbLeft MBRIGHT");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].Kind, tkConst);
    // The token's text is the constant's index in decimal, not its name.
    EXPECT_EQ(tokens[0].Text, std::to_string(FindConst("mbLeft")));
    EXPECT_EQ(tokens[1].Kind, tkConst);
}

TEST(MacroTokens, ErrorsCarryTheLineOfTheLastCharacterRead)
{
    try {
        Tokens("a\nb\n  1a");
        FAIL() << "no error";
    } catch (const ECompilerError& e) {
        EXPECT_STREQ(e.what(), "Syntax error in  (3): \r\nBad identifier <1A>.");
        EXPECT_EQ(e.Line(), 3);
    }
}

TEST(MacroTokens, PeekReadsWithoutConsuming)
{
    MacroCompiler c("a\nb");
    EXPECT_EQ(c.PeekToken().Text(), "A");
    EXPECT_EQ(c.GetToken().Text(), "A");
    EXPECT_EQ(c.PeekToken().Text(), "B");
    EXPECT_EQ(c.CurrentLine(), 1);
    EXPECT_EQ(c.GetToken().Text(), "B");
    EXPECT_EQ(c.CurrentLine(), 2);
}

TEST(MacroTokens, TheStopHookIsAskedWhileReading)
{
    // Enough tokens for several clock reads.
    std::string source;
    for (int i = 0; i < 20 * MacroCompiler::TokensPerClockRead; ++i)
        source += "a ";
    MacroCompiler c(source);
    int asked = 0;
    // Answers true at the first question, so reading has to stop there and asked ends at 1.
    c.Stop.Hook = [&] { return ++asked > 0; };
    // A short compile is not interrupted: the host is asked once 20 ms have passed.
    EXPECT_NO_THROW(c.PeekToken());
    EXPECT_EQ(asked, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    int read = 0;
    try {
        // The bound is the number of tokens in the source, so the loop ends even if the hook is
        // not asked.
        while (read < 20 * MacroCompiler::TokensPerClockRead) {
            c.GetToken();
            ++read;
        }
    } catch (const EMacroStopped&) {
    }
    EXPECT_EQ(asked, 1);
    EXPECT_LE(read, MacroCompiler::TokensPerClockRead); // late by one stride at most
}

} // namespace
