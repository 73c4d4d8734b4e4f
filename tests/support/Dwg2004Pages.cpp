/*
 * Codes page bytes as literal runs and back references in two passes: a greedy scan collects
 * tokens, literals first and then a match, and a second loop turns them into codes. Two passes are
 * needed because a match code also carries the one to three literals that follow it, so a token's
 * short literals go out with the match of the token before. The two piece coders can be called
 * alone and throw on pieces that have no code.
 */
#include "tests/support/Dwg2004Pages.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvane::test {

namespace {

// Base, then 0xFF for each zero byte, then a byte of 1..255 for the rest.
std::string LongLength(size_t count, size_t base)
{
    // Count must exceed base. The loop stops at 0xFF so that the last byte cannot be zero, which
    // would read as another 0xFF: 300 over base 0x12 leaves 282, giving 00 1B.
    std::string s;
    size_t rest = count - base;
    while (rest > 0xFF) {
        s.push_back('\0');
        rest -= 0xFF;
    }
    s.push_back(char(uint8_t(rest)));
    return s;
}

bool Fits(int form, size_t count, size_t distance)
{
    switch (form) {
    case 1: return count >= 3 && distance >= 0x4000 && distance <= 0x7FFF;
    case 2: return count >= 3 && distance >= 1 && distance <= 0x4000;
    // Count 14 is the limit because count + 1 has to fit the upper four bits of the first byte.
    case 3: return count >= 3 && count <= 14 && distance >= 1 && distance <= 1024;
    default: return false;
    }
}

// Literals, then a match (none for the last token).
struct Token {
    size_t LitStart = 0, LitLen = 0;
    size_t Count = 0, Distance = 0;
    int Form = 0;
};

} // namespace

std::string Dwg2004LiteralRun(std::string_view bytes)
{
    if (bytes.size() < 4)
        throw std::invalid_argument("a literal run holds four bytes or more");
    std::string s;
    if (bytes.size() <= 18)
        s.push_back(char(bytes.size() - 3));
    else
        s = '\0' + LongLength(bytes.size(), 0x12);
    s.append(bytes);
    return s;
}

std::string Dwg2004Match(int form, size_t count, size_t distance, std::string_view literals)
{
    if (!Fits(form, count, distance) || literals.size() > 3)
        throw std::invalid_argument("no such match");
    const uint32_t lits = uint32_t(literals.size());
    std::string s;
    if (form == 3) {
        // Distance 100 and count 5 without literals make v 0x18C and the bytes 6C 18.
        const uint32_t v = uint32_t(distance - 1) << 2 | lits;
        s.push_back(char(uint8_t((count + 1) << 4 | (v & 0x0F))));
        s.push_back(char(uint8_t(v >> 4)));
    } else {
        uint32_t word;
        if (form == 2) {
            // 33 is the largest count the five low bits can hold (0x3F); 34 becomes 0x20 and then
            // 1.
            if (count <= 33)
                s.push_back(char(0x20 | (count - 2)));
            else
                s = '\x20' + LongLength(count, 0x21);
            word = uint32_t(distance - 1) << 2 | lits;
        } else {
            if (count <= 17)
                s.push_back(char(0x10 | (count - 2)));
            else
                s = '\x10' + LongLength(count, 9);
            word = uint32_t(distance - 0x4000) << 2 | lits;
        }
        s.push_back(char(uint8_t(word)));
        s.push_back(char(uint8_t(word >> 8)));
    }
    s.append(literals);
    return s;
}

std::string CompressDwg2004(std::string_view data, Dwg2004Coding coding)
{
    if (!data.empty() && data.size() < 4)
        throw std::invalid_argument("a page of fewer than four bytes cannot be coded");
    // Greedy: the most recent earlier position with the same three bytes.
    std::unordered_map<uint32_t, size_t> last;
    auto key = [&](size_t i) {
        return uint32_t(uint8_t(data[i])) | uint32_t(uint8_t(data[i + 1])) << 8
               | uint32_t(uint8_t(data[i + 2])) << 16;
    };
    std::vector<Token> tokens;
    Token t;
    size_t i = 0;
    while (i < data.size()) {
        size_t count = 0, distance = 0;
        if (i + 3 <= data.size()) {
            const auto it = last.find(key(i));
            if (it != last.end()) {
                // A match may run on into the bytes it produces itself: eight equal bytes become
                // four literals and a match of 4 at distance 1.
                while (i + count < data.size() && data[it->second + count] == data[i + count])
                    ++count;
                distance = i - it->second;
            }
            last[key(i)] = i;
        }
        // One to three literals can only ride on a match before them.
        const bool literalsFit = t.LitLen == 0 || t.LitLen >= 4 || !tokens.empty();
        int form = 0;
        if (count >= 3 && literalsFit) {
            // Cuts a long match to what form 3 can hold; the scan then matches the rest anew.
            if (coding.PreferForm == 3 && distance <= 1024)
                count = std::min<size_t>(count, 14);
            if (Fits(coding.PreferForm, count, distance))
                form = coding.PreferForm;
            for (int f : {3, 2, 1})
                if (!form && Fits(f, count, distance))
                    form = f;
        }
        if (!form) {
            if (t.LitLen == 0)
                t.LitStart = i;
            ++t.LitLen;
            ++i;
            continue;
        }
        t.Count = count, t.Distance = distance, t.Form = form;
        tokens.push_back(t);
        t = Token{};
        // Position i is recorded already; the ones inside the match follow, so later lookups find
        // the nearest copy.
        for (size_t k = 1; k < count && i + k + 3 <= data.size(); ++k)
            last[key(i + k)] = i + k;
        i += count;
    }
    tokens.push_back(t);

    std::string out;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& cur = tokens[k];
        // Shorter literals of later tokens went out with the match before them.
        if (cur.LitLen >= 4 || (k == 0 && cur.LitLen > 0))
            out += Dwg2004LiteralRun(data.substr(cur.LitStart, cur.LitLen));
        if (!cur.Form)
            break;
        std::string_view carried;
        if (k + 1 < tokens.size() && tokens[k + 1].LitLen > 0 && tokens[k + 1].LitLen < 4)
            carried = data.substr(tokens[k + 1].LitStart, tokens[k + 1].LitLen);
        out += Dwg2004Match(cur.Form, cur.Count, cur.Distance, carried);
    }
    out += std::string("\x11\0\0", 3);
    return out;
}

} // namespace orvane::test
