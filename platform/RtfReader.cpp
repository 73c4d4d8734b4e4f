// RTF reader: tokens to a paragraph model, then the model into a
// QTextDocument. The input is untrusted: the group stack is bounded, every
// table has a size limit, and the document is touched only after the whole
// stream was read.

#include "platform/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Turns an RTF byte stream into paragraphs of formatted runs and then fills a QTextDocument from
// them. ReadRtf drives it: Reader pulls tokens from Lexer, and its group stack decides by
// destination whether a token is text, table data or skipped. Opening a brace copies the
// formatting state and closing it restores the outer one. Text bytes are held raw and must be
// decoded before any change of group or formatting, because the current font picks their code
// page. Errors are thrown while reading, so a rejected stream leaves the document as it was.
void DecodeRtfBytes(int codePage, std::string_view bytes, QString& out);

namespace {

namespace M = RichTextMessages;

constexpr size_t kMaxDepth = 200;
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxColors = 4096;
constexpr size_t kMaxLists = 4096;
// Bounds both the raw bytes waiting in fontName_ and the decoded characters in fontNameText_.
constexpr size_t kMaxFontName = 256;
// A longer control word comes out of the lexer with an empty name, which Reader::word ignores.
constexpr size_t kMaxWord = 32;

// ---------------------------------------------------------------- tokens

struct Token {
    enum Kind { End, Open, Close, Word, Symbol, Text, Hex, Binary } kind = End;
    // A view into the lexer's input, valid only while that input lives.
    std::string_view text; // word name, or the run of text bytes
    bool hasParam = false;
    int32_t param = 0;
    char symbol = 0;
    uint8_t byte = 0;
};

// Splits the stream into tokens without judging them. At the end of the data next() returns End,
// however often it is called.
class Lexer {
public:
    explicit Lexer(std::string_view data) : data_(data) {}

    Token next()
    {
        Token t;
        for (;;) {
            if (pos_ >= data_.size())
                return t;
            const char c = data_[pos_];
            if (c == '{') {
                ++pos_;
                t.kind = Token::Open;
                return t;
            }
            if (c == '}') {
                ++pos_;
                t.kind = Token::Close;
                return t;
            }
            if (c == '\\')
                return control();
            // Plain text up to the next special byte; line ends and other
            // control bytes carry nothing in RTF.
            const size_t start = pos_;
            while (pos_ < data_.size()) {
                // Unsigned, so that bytes from 0x80 up count as text; as a signed char they would
                // compare below 0x20 and be dropped.
                const unsigned char b = static_cast<unsigned char>(data_[pos_]);
                if (b == '{' || b == '}' || b == '\\' || b < 0x20)
                    break;
                ++pos_;
            }
            if (pos_ > start) {
                t.kind = Token::Text;
                t.text = data_.substr(start, pos_ - start);
                return t;
            }
            ++pos_; // a control byte
        }
    }

    // Skips Count raw bytes after \binN.
    void skipBytes(int64_t count)
    {
        if (count <= 0)
            return;
        // The count is compared with what is left rather than added to pos_ first, so a huge count
        // stops at the end of the data instead of running past it.
        const size_t left = data_.size() - pos_;
        pos_ += static_cast<uint64_t>(count) < left ? static_cast<size_t>(count) : left;
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    Token control()
    {
        Token t;
        ++pos_; // the backslash
        if (pos_ >= data_.size())
            return t;
        const char c = data_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            if (c == '\'') {
                int hi = pos_ < data_.size() ? hexValue(data_[pos_]) : -1;
                int lo = pos_ + 1 < data_.size() ? hexValue(data_[pos_ + 1]) : -1;
                // The symbol 0 returned here has no effect in Reader::symbol. For \'4z the 4 is
                // dropped and z stays in the stream as text.
                if (hi < 0 || lo < 0) {
                    // A broken escape: skip what there is of it.
                    if (hi >= 0)
                        ++pos_;
                    t.kind = Token::Symbol;
                    t.symbol = 0;
                    return t;
                }
                pos_ += 2;
                t.kind = Token::Hex;
                // For example \'e9 gives 14 * 16 + 9 = 233.
                t.byte = static_cast<uint8_t>(hi * 16 + lo);
                return t;
            }
            t.kind = Token::Symbol;
            // A backslash before a line end acts as a paragraph break. With CR LF the CR is taken
            // here and the LF is later passed over as a control byte, so the pair makes one break.
            t.symbol = (c == '\r' || c == '\n') ? '\n' : c;
            return t;
        }
        const size_t start = pos_;
        while (pos_ < data_.size() && isLetter(data_[pos_]))
            ++pos_;
        t.kind = Token::Word;
        // The whole name is consumed even when it is too long, so its tail does not turn up as
        // text.
        t.text = pos_ - start <= kMaxWord ? data_.substr(start, pos_ - start) : std::string_view();
        bool negative = false;
        // A minus belongs to the word only when a digit follows; in \b-x the hyphen remains text.
        if (pos_ + 1 < data_.size() && data_[pos_] == '-' && isDigit(data_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < data_.size() && isDigit(data_[pos_])) {
            int64_t v = 0;
            while (pos_ < data_.size() && isDigit(data_[pos_])) {
                // Growth stops once v reaches ten digits and more, while the remaining digits are
                // still consumed. V stays below 10^11, far inside 64 bits, and is then clamped to
                // 32.
                if (v < 10000000000LL)
                    v = v * 10 + (data_[pos_] - '0');
                ++pos_;
            }
            if (negative)
                v = -v;
            if (v > INT32_MAX)
                v = INT32_MAX;
            if (v < INT32_MIN)
                v = INT32_MIN;
            t.hasParam = true;
            t.param = static_cast<int32_t>(v);
        }
        // One space ends the control word and is part of it; a second space would be text.
        if (pos_ < data_.size() && data_[pos_] == ' ')
            ++pos_;
        // The raw bytes must be jumped over here, before the next token is read, since they may
        // contain braces and backslashes that would upset the group structure.
        if (t.text == "bin" && t.hasParam) {
            t.kind = Token::Binary;
            skipBytes(t.param);
        }
        return t;
    }

    std::string_view data_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------- model

struct FontEntry {
    QString name;
    // -1 means that the font table gave no charset, so the document's code page applies.
    int charset = -1;
};

// Numbering of a list as its first level describes it; deeper levels are not kept.
struct ListDef {
    TNumbering kind = nsArabic;
    int start = 1;
};

struct Run {
    QString text;
    QTextCharFormat format;
};

// One finished paragraph. It owns its text, so it no longer depends on the input bytes or on the
// reader's tables.
struct Paragraph {
    QTextBlockFormat format;
    TNumbering numbering = nsNone;
    int start = 1;
    // The character format in force at the paragraph's end. It becomes the block's character
    // format, which gives even an empty paragraph its font and size.
    QTextCharFormat endFormat;
    std::vector<Run> runs;
};

enum Destination {
    dText,
    dSkip,
    dFontTable,
    dColorTable,
    dNumbering,  // \pn: writes the enclosing group's paragraph numbering
    dListTable,
    dList,
    dListLevel,
    dListOverrides,
    dListOverride,
};

// The defaults are what \plain returns to, including 24 half-points, which is 12 points.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0; // 0: automatic
    int background = 0;
    int language = -1;
    int vertical = 0; // 0 normal, 1 sub, 2 super
};

struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
    TNumbering numbering = nsNone;
    int start = 1;
    int listOverride = 0;
};

// Everything that a brace pair scopes. The opening brace pushes a copy and the closing one
// discards it, so a new member here is inherited by sub-groups and restored afterwards.
struct Group {
    Destination dest = dText;
    CharState chr;
    ParaState para;
    int skipAfterUnicode = 1; // \uc
    bool firstToken = true;
    bool star = false;
};

bool isWord(const Token& t, const char* name) { return t.text == name; }

class Reader {
public:
    explicit Reader(std::string_view data) : lexer_(data) {}

    // Returns at least one paragraph, an empty one for a document without text. Throws
    // ERichTextError when the stream does not open with {\rtf or nests too deeply.
    std::vector<Paragraph> read()
    {
        Token t = lexer_.next();
        if (t.kind != Token::Open)
            throw ERichTextError(M::NotRtf);
        Token w = lexer_.next();
        if (w.kind != Token::Word || !isWord(w, "rtf"))
            throw ERichTextError(M::NotRtf);
        stack_.push_back(Group{});
        stack_.back().firstToken = false;
        for (;;) {
            t = lexer_.next();
            if (t.kind == Token::End)
                break;
            if (skipCount_ > 0 && t.kind != Token::Open && t.kind != Token::Close) {
                skipFallback(t);
                continue;
            }
            skipCount_ = 0;
            if (t.kind == Token::Open) {
                // The waiting bytes belong to the outer group and are decoded with its font,
                // before the copy is pushed.
                flushBytes();
                if (stack_.size() >= kMaxDepth)
                    throw ERichTextError(M::TooDeep);
                Group g = stack_.back();
                g.firstToken = true;
                g.star = false;
                if (g.dest == dNumbering || g.dest == dListLevel)
                    g.dest = dSkip; // their sub-groups (\pntxtb, \leveltext) are not needed
                stack_.push_back(g);
                continue;
            }
            if (t.kind == Token::Close) {
                flushBytes();
                // Takes in a last font name that has no closing semicolon. If the name was
                // committed already, currentFont_ is -1 and nothing is stored.
                if (top().dest == dFontTable)
                    commitFont();
                // The outermost group is left on the stack, because flushBytes and endParagraph
                // after the loop still read top().
                if (stack_.size() == 1)
                    break; // the end of the document; what follows is ignored
                stack_.pop_back();
                continue;
            }
            // Kept in a member because firstToken is cleared before the token is handled, while
            // symbol() and destinationWord() need to know whether the token opened its group.
            atGroupStart_ = top().firstToken;
            top().firstToken = false;
            handle(t);
        }
        flushBytes();
        endParagraph(false);
        return std::move(paragraphs_);
    }

private:
    Group& top() { return stack_.back(); }

    // --- text

    int codePageFor(const CharState& c) const
    {
        // The font's charset wins over the document's code page: \fcharset204 gives 1251 whatever
        // \ansicpg says. Charsets that map to 0, such as 1 and 2, and unknown fonts fall back to
        // the document's page.
        auto it = fonts_.find(c.font < 0 ? defaultFont_ : c.font);
        if (it != fonts_.end() && it->second.charset >= 0) {
            const int cp = CharsetToCodePage(it->second.charset);
            if (cp != 0)
                return cp;
        }
        return codePage_;
    }

    void addBytes(std::string_view bytes)
    {
        const Destination d = top().dest;
        // A semicolon ends an entry of the font table, and of the colour table below. Name bytes
        // over the limit are dropped while the scan goes on, so the semicolon is still found.
        if (d == dFontTable) {
            for (char b : bytes) {
                if (b == ';')
                    commitFont();
                else if (fontName_.size() < kMaxFontName)
                    fontName_.push_back(b);
            }
            return;
        }
        if (d == dColorTable) {
            for (char b : bytes)
                if (b == ';')
                    commitColor();
            return;
        }
        if (d != dText)
            return;
        // Collected rather than decoded at once, since a character may span tokens: in code page
        // 932, \'82\'a0 is one character made of two Hex tokens.
        bytes_.append(bytes.data(), bytes.size());
    }

    // Must run before top() or its character state changes; otherwise the bytes would be decoded
    // and formatted with the new state instead of the one they were written under.
    void flushBytes()
    {
        if (bytes_.empty())
            return;
        QString decoded;
        DecodeRtfBytes(codePageFor(top().chr), bytes_, decoded);
        bytes_.clear();
        addText(decoded);
    }

    void addText(const QString& text)
    {
        if (top().dest != dText || text.isEmpty())
            return;
        QString clean;
        clean.reserve(text.size());
        // Drops characters that have a structural meaning in a QTextDocument, such as the
        // paragraph separator U+2029, which would split the block on insertion, and control
        // characters other than tab. U+2028 passes, as \line produces it.
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != '\t') || u == 0x2029 || u == 0xFFFC || u == 0xFFFF || u == 0xFFFE
                || u == 0x7F)
                continue;
            clean += c;
        }
        if (clean.isEmpty())
            return;
        const QTextCharFormat f = charFormat(top().chr);
        if (runs_.empty() || runs_.back().format != f)
            runs_.push_back(Run{QString(), f});
        runs_.back().text += clean;
    }

    QTextCharFormat charFormat(const CharState& c) const
    {
        QTextCharFormat f;
        auto it = fonts_.find(c.font < 0 ? defaultFont_ : c.font);
        if (it != fonts_.end()) {
            if (!it->second.name.isEmpty())
                f.setFontFamilies(QStringList{it->second.name});
            // Charset 0 is not recorded, so a missing property covers both ANSI and no charset at
            // all.
            if (it->second.charset > 0)
                f.setProperty(rtpCharset, it->second.charset);
        }
        // Half-points allow sizes such as 23, which is 11.5 points.
        f.setFontPointSize(c.halfPoints / 2.0);
        if (c.bold)
            f.setFontWeight(QFont::Bold);
        if (c.italic)
            f.setFontItalic(true);
        if (c.underline)
            f.setFontUnderline(true);
        if (c.strike)
            f.setFontStrikeOut(true);
        // Index 0, an index beyond the table and an entry without components all leave the colour
        // unset, so the text keeps the default one.
        if (c.color > 0 && static_cast<size_t>(c.color) < colors_.size() && colors_[c.color])
            f.setForeground(*colors_[c.color]);
        if (c.background > 0 && static_cast<size_t>(c.background) < colors_.size()
            && colors_[c.background])
            f.setBackground(*colors_[c.background]);
        if (c.language >= 0)
            f.setProperty(rtpLanguage, c.language);
        if (c.vertical == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (c.vertical == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        return f;
    }

    // Characters after \uN that stand in for it in older readers.
    void skipFallback(const Token& t)
    {
        if (t.kind == Token::Text) {
            const size_t n = static_cast<size_t>(skipCount_) < t.text.size()
                ? static_cast<size_t>(skipCount_) : t.text.size();
            skipCount_ -= static_cast<int>(n);
            if (n < t.text.size())
                addBytes(t.text.substr(n));
            return;
        }
        --skipCount_;
    }

    // --- paragraphs

    void endParagraph(bool more)
    {
        Paragraph p;
        const ParaState& s = top().para;
        // Indents are kept in layout pixels at 96 per inch (15 twips each).
        p.format.setAlignment(s.align == 1 ? Qt::AlignHCenter
                              : s.align == 2 ? Qt::AlignRight
                              : s.align == 3 ? Qt::AlignJustify : Qt::AlignLeft);
        // 720 twips, half an inch, become 48 pixels. Zero values are left unset.
        if (s.left)
            p.format.setLeftMargin(s.left / 15.0);
        if (s.right)
            p.format.setRightMargin(s.right / 15.0);
        if (s.first)
            p.format.setTextIndent(s.first / 15.0);
        if (s.before)
            p.format.setTopMargin(s.before / 15.0);
        if (s.after)
            p.format.setBottomMargin(s.after / 15.0);
        p.numbering = s.numbering;
        p.start = s.start;
        // A list override beats \pn numbering, but only when both steps resolve: the \ls number to
        // a list id, then the id to a definition. Otherwise the values set above stand.
        if (s.listOverride != 0) {
            auto o = overrides_.find(s.listOverride);
            if (o != overrides_.end()) {
                auto l = lists_.find(o->second);
                if (l != lists_.end()) {
                    p.numbering = l->second.kind;
                    p.start = l->second.start;
                }
            }
        }
        p.endFormat = charFormat(top().chr);
        p.runs = std::move(runs_);
        // A moved-from vector has no promised content, so it is emptied explicitly for the next
        // paragraph.
        runs_.clear();
        // An empty tail is kept only when there is no paragraph yet, which is how an empty
        // document still yields one.
        if (!more && p.runs.empty() && !paragraphs_.empty())
            return; // the last \par ends the last paragraph
        paragraphs_.push_back(std::move(p));
    }

    // --- tables

    // The bytes of the font name read so far, decoded in the font's code
    // page, go to the name's text.
    void takeFontNameBytes()
    {
        if (fontName_.empty())
            return;
        const int cp = currentCharset_ >= 0 ? CharsetToCodePage(currentCharset_) : 0;
        QString decoded;
        DecodeRtfBytes(cp ? cp : codePage_, fontName_, decoded);
        // The text never grows past the limit, so the count passed to left() is not negative; a
        // negative one would return the whole string.
        fontNameText_ += decoded.left(qsizetype(kMaxFontName) - fontNameText_.size());
        fontName_.clear();
    }

    void commitFont()
    {
        // Once the table is full, further entries are dropped, even those that would redefine a
        // known number. The pending state below is cleared either way, so nothing leaks into the
        // next font.
        if (currentFont_ >= 0 && fonts_.size() < kMaxFonts) {
            takeFontNameBytes();
            FontEntry& e = fonts_[currentFont_];
            e.charset = currentCharset_;
            e.name = RtfFontName(fontNameText_);
        }
        currentFont_ = -1;
        currentCharset_ = -1;
        fontName_.clear();
        fontNameText_.clear();
    }

    void commitColor()
    {
        if (colors_.size() < kMaxColors) {
            // An entry with no component is the automatic colour: in \colortbl;\red255; the first
            // semicolon stores an empty entry at index 0 and the second stores red at index 1.
            if (colorSet_)
                colors_.push_back(QColor(red_, green_, blue_));
            else
                colors_.push_back(std::nullopt);
        }
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }

    static int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

    // Maps the number format of a list level. 255 means no number, and formats without a kind of
    // their own become nsArabic.
    static TNumbering levelKind(int nfc)
    {
        switch (nfc) {
        case 3: return nsUpperCase;
        case 4: return nsLowerCase;
        case 23: return nsBullet;
        case 255: return nsNone;
        default: return nsArabic;
        }
    }

    // --- control words

    void handle(const Token& t)
    {
        // The lexer has already jumped over the data.
        if (t.kind == Token::Binary)
            return;
        if (t.kind == Token::Hex) {
            const char b = static_cast<char>(t.byte);
            addBytes(std::string_view(&b, 1));
            return;
        }
        if (t.kind == Token::Text) {
            addBytes(t.text);
            return;
        }
        // Symbols and words may change the font or add text directly, so earlier bytes go first.
        // Hex and text tokens return above without this, which keeps multi-byte characters whole.
        flushBytes();
        if (t.kind == Token::Symbol) {
            symbol(t.symbol);
            return;
        }
        word(t);
    }

    void symbol(char c)
    {
        switch (c) {
        case '*':
            // Elsewhere in a group \* is ignored. Here firstToken is set again, so that the word
            // after it still counts as the group's first.
            if (atGroupStart_) {
                top().star = true;
                top().firstToken = true; // the destination word follows
            }
            return;
        case '\\': case '{': case '}': {
            const char b = c;
            // Escaped characters take the byte path so that the destination decides: in a font
            // table they join the name, in a skipped group they vanish.
            addBytes(std::string_view(&b, 1));
            return;
        }
        case '~': addText(QString(QChar(0x00A0))); return;
        case '_': addText(QString(QChar(0x2011))); return;
        case '-': addText(QString(QChar(0x00AD))); return;
        case '\n': paragraphBreak(); return;
        default: return;
        }
    }

    void paragraphBreak()
    {
        // Breaks inside tables and skipped groups do not end the paragraph around them.
        if (top().dest == dText)
            endParagraph(true);
    }

    void startDestination(Destination d) { top().dest = d; }

    // Returns true when the word has been dealt with, either because it switched the group to
    // another destination or because the group is to be skipped. False leaves the word to the
    // current destination.
    bool destinationWord(const Token& t)
    {
        // Destinations whose content is not body text. They are matched only as the first word of
        // a group, so the same word later in a group does not silence the rest of it.
        static constexpr std::array<const char*, 56> skipped = {
            "info", "stylesheet", "pict", "object", "header", "headerl", "headerr", "headerf",
            "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "fldinst", "xe",
            "tc", "txe", "rxe", "filetbl", "revtbl", "template", "pntext", "listtext", "shp",
            "shpinst", "shppict", "nonshppict", "do", "objdata", "datastore", "themedata",
            "colorschememapping", "latentstyles", "rsidtbl", "generator", "xmlnstbl", "mmathPr",
            "background", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "author",
            "comment", "title", "subject", "keywords", "operator", "bkmkstart", "bkmkend",
            "fontemb", "fontfile", "pgdsctbl",
        };
        if (isWord(t, "fonttbl")) {
            startDestination(dFontTable);
            currentFont_ = -1;
            currentCharset_ = -1;
            fontName_.clear();
            fontNameText_.clear();
            return true;
        }
        if (isWord(t, "colortbl")) {
            startDestination(dColorTable);
            return true;
        }
        if (isWord(t, "pn")) {
            // Numbering of the enclosing paragraph: \pn groups hold it alone.
            if (stack_.size() >= 2 && stack_[stack_.size() - 2].dest == dText) {
                // An index rather than a pointer, because pushing sub-groups may reallocate the
                // stack.
                numberingTarget_ = stack_.size() - 2;
                stack_[numberingTarget_].para.numbering = nsArabic;
                stack_[numberingTarget_].para.start = 1;
                startDestination(dNumbering);
            } else {
                startDestination(dSkip);
            }
            return true;
        }
        if (isWord(t, "listtable")) {
            startDestination(dListTable);
            return true;
        }
        if (isWord(t, "listoverridetable")) {
            startDestination(dListOverrides);
            return true;
        }
        if (atGroupStart_) {
            for (const char* s : skipped)
                if (isWord(t, s)) {
                    startDestination(dSkip);
                    return true;
                }
            // Reached after the known words, so {\*\listtable is read while {\*\panose inside a
            // font entry is skipped and stays out of the font's name.
            if (top().star) {
                // An optional destination that this reader does not know.
                startDestination(dSkip);
                return true;
            }
        }
        return false;
    }

    void word(const Token& t)
    {
        if (t.text.empty())
            return;
        const Destination d = top().dest;
        if (d == dSkip)
            return;
        // Comes before the switch so that a destination nested in a table takes its own group out
        // of that table's rules.
        if (destinationWord(t))
            return;
        const int p = t.param;
        // A toggle such as \b is on without a parameter or with a non-zero one; \b0 turns it off.
        const bool on = !t.hasParam || p != 0;

        switch (d) {
        case dFontTable:
            if (isWord(t, "f")) {
                // A new \f also closes an entry whose semicolon is missing, provided that some
                // name was read for it.
                if (currentFont_ >= 0 && (!fontName_.empty() || !fontNameText_.isEmpty()))
                    commitFont();
                currentFont_ = t.hasParam && p >= 0 ? p : -1;
            } else if (isWord(t, "fcharset")) {
                currentCharset_ = t.hasParam ? clampByte(p) : -1;
            } else if (isWord(t, "u")) {
                // A character of the name beyond the font's code page; its
                // stand-in for older readers follows and is skipped.
                int code = p;
                if (code < 0)
                    code += 65536;
                // Bytes read before this character are decoded first, so that the name keeps its
                // order.
                takeFontNameBytes();
                if (code >= 0 && code <= 0xFFFF && fontNameText_.size() < qsizetype(kMaxFontName))
                    fontNameText_ += QChar(static_cast<char16_t>(code));
                skipCount_ = top().skipAfterUnicode;
            }
            return;
        case dColorTable:
            if (isWord(t, "red")) {
                red_ = clampByte(p);
                colorSet_ = true;
            } else if (isWord(t, "green")) {
                green_ = clampByte(p);
                colorSet_ = true;
            } else if (isWord(t, "blue")) {
                blue_ = clampByte(p);
                colorSet_ = true;
            }
            return;
        case dNumbering: {
            // Written to the enclosing group, as the \pn group's own state is discarded at its
            // closing brace.
            ParaState& s = stack_[numberingTarget_].para;
            if (isWord(t, "pnlvlblt"))
                s.numbering = nsBullet;
            else if (isWord(t, "pnlvlcont"))
                s.numbering = nsNone;
            else if (isWord(t, "pndec") || isWord(t, "pnucrm") || isWord(t, "pnlcrm"))
                s.numbering = nsArabic;
            else if (isWord(t, "pnlcltr"))
                s.numbering = nsLowerCase;
            else if (isWord(t, "pnucltr"))
                s.numbering = nsUpperCase;
            else if (isWord(t, "pnstart") && t.hasParam)
                s.start = p;
            return;
        }
        case dListTable:
            if (isWord(t, "list")) {
                startDestination(dList);
                currentList_ = ListDef{};
                currentListId_ = 0;
                listLevel_ = 0;
            }
            return;
        case dList:
            if (isWord(t, "listlevel")) {
                startDestination(dListLevel);
                ++listLevel_;
            } else if (isWord(t, "listid") && lists_.size() < kMaxLists) {
                // The id may come before or after the levels.
                currentListId_ = p;
                // Stores a copy of what is known so far. Levels that come later update it through
                // currentListId_.
                lists_[p] = currentList_;
            }
            return;
        case dListLevel:
            // Only the first level sets the kind and start of the list.
            if (listLevel_ != 1)
                return;
            if (isWord(t, "levelnfc") || isWord(t, "levelnfcn"))
                currentList_.kind = levelKind(p);
            else if (isWord(t, "levelstartat"))
                currentList_.start = p;
            // When \listid came before the levels, the list is in the table already and its copy
            // must follow the change.
            if (auto it = lists_.find(currentListId_); it != lists_.end())
                it->second = currentList_;
            return;
        case dListOverrides:
            if (isWord(t, "listoverride")) {
                startDestination(dListOverride);
                overrideListId_ = 0;
            }
            return;
        case dListOverride:
            // \ls records the id read so far, so \listid has to precede it within the override.
            if (isWord(t, "listid"))
                overrideListId_ = p;
            else if (isWord(t, "ls") && overrides_.size() < kMaxLists)
                overrides_[p] = overrideListId_;
            return;
        default:
            break;
        }
        // Only the dText destination gets here; the others have returned.
        textWord(t, p, on);
    }

    // Applies a word to the document or to the top group, so formatting lasts until that group
    // closes. \plain and \pard reset the character and paragraph state separately. The references
    // c and s stay valid because nothing here pushes or pops a group.
    void textWord(const Token& t, int p, bool on)
    {
        CharState& c = top().chr;
        ParaState& s = top().para;
        const std::string_view w = t.text;
        // Document.
        if (w == "ansi") codePage_ = 1252;
        else if (w == "mac") codePage_ = 10000;
        else if (w == "pc") codePage_ = 437;
        else if (w == "pca") codePage_ = 850;
        else if (w == "ansicpg") codePage_ = (t.hasParam && p > 0) ? p : 1252;
        else if (w == "deff") defaultFont_ = p;
        else if (w == "uc") top().skipAfterUnicode = p < 0 ? 0 : (p > 16 ? 16 : p);
        else if (w == "u") {
            int code = p;
            // The parameter is a signed 16-bit number, so codes from 0x8000 up come out negative:
            // -4064 + 65536 = 61472, which is 0xF020.
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                addText(QString(QChar(static_cast<char16_t>(code))));
            skipCount_ = top().skipAfterUnicode;
        }
        // Special characters.
        else if (w == "par" || w == "sect" || w == "page" || w == "row") paragraphBreak();
        else if (w == "line") addText(QString(QChar(0x2028)));
        else if (w == "tab" || w == "cell" || w == "nestcell") addText(QStringLiteral("\t"));
        else if (w == "emdash") addText(QString(QChar(0x2014)));
        else if (w == "endash") addText(QString(QChar(0x2013)));
        else if (w == "emspace") addText(QString(QChar(0x2003)));
        else if (w == "enspace") addText(QString(QChar(0x2002)));
        else if (w == "bullet") addText(QString(QChar(0x2022)));
        else if (w == "lquote") addText(QString(QChar(0x2018)));
        else if (w == "rquote") addText(QString(QChar(0x2019)));
        else if (w == "ldblquote") addText(QString(QChar(0x201C)));
        else if (w == "rdblquote") addText(QString(QChar(0x201D)));
        // Character formatting.
        else if (w == "plain") c = CharState{};
        else if (w == "f") c.font = t.hasParam ? p : -1;
        else if (w == "fs") c.halfPoints = (t.hasParam && p > 0) ? (p > 3276 ? 3276 : p) : 24;
        else if (w == "b") c.bold = on;
        else if (w == "i") c.italic = on;
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "uldash" || w == "uldashd"
                 || w == "uldashdd" || w == "ulth" || w == "ulw" || w == "ulwave"
                 || w == "ulhwave" || w == "ululdbwave" || w == "ulthd" || w == "ulthdash")
            c.underline = on;
        else if (w == "ulnone") c.underline = false;
        else if (w == "strike" || w == "striked") c.strike = on;
        else if (w == "cf") c.color = p;
        else if (w == "cb" || w == "highlight") c.background = p;
        else if (w == "lang") c.language = (t.hasParam && p >= 0 && p <= 0xFFFF) ? p : -1;
        else if (w == "sub") c.vertical = on ? 1 : 0;
        else if (w == "super") c.vertical = on ? 2 : 0;
        else if (w == "nosupersub") c.vertical = 0;
        // Raised and lowered text (by half-points) as sub- and superscript.
        else if (w == "up") c.vertical = (t.hasParam && p == 0) ? 0 : 2;
        else if (w == "dn") c.vertical = (t.hasParam && p == 0) ? 0 : 1;
        // Paragraph formatting.
        else if (w == "pard") s = ParaState{};
        else if (w == "ql") s.align = 0;
        else if (w == "qc") s.align = 1;
        else if (w == "qr") s.align = 2;
        else if (w == "qj") s.align = 3;
        else if (w == "li") s.left = clampTwips(p);
        else if (w == "ri") s.right = clampTwips(p);
        else if (w == "fi") s.first = clampTwips(p);
        else if (w == "sb") s.before = clampTwips(p);
        else if (w == "sa") s.after = clampTwips(p);
        else if (w == "ls") s.listOverride = p;
    }

    static int clampTwips(int v)
    {
        // The limit of 126720 twips comes to 8448 layout pixels, in either direction.
        constexpr int limit = 31680 * 4; // 88 inches
        return v < -limit ? -limit : (v > limit ? limit : v);
    }

    Lexer lexer_;
    std::vector<Group> stack_;
    std::vector<Paragraph> paragraphs_;
    // Runs of the paragraph being read; endParagraph moves them out.
    std::vector<Run> runs_;
    bool atGroupStart_ = false;
    // Undecoded text in the top group's current font.
    std::string bytes_;
    int skipCount_ = 0;
    int codePage_ = 1252;
    int defaultFont_ = 0;

    std::map<int, FontEntry> fonts_;
    int currentFont_ = -1;
    int currentCharset_ = -1;
    std::string fontName_;
    // The font name decoded so far (before the bytes in fontName_).
    QString fontNameText_;

    // Positions are the numbers used by \cf and \cb, so an automatic colour must hold a place too.
    std::vector<std::optional<QColor>> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    size_t numberingTarget_ = 0;

    std::map<int, ListDef> lists_;
    ListDef currentList_;
    int currentListId_ = 0;
    int listLevel_ = 0;
    // From the \ls number to the list id, which is then looked up in lists_.
    std::map<int, int> overrides_;
    int overrideListId_ = 0;
};

// ReadRtf skips paragraphs with nsNone before calling this, so the default stands for nsArabic.
QTextListFormat::Style listStyle(TNumbering n)
{
    switch (n) {
    case nsBullet: return QTextListFormat::ListDisc;
    case nsLowerCase: return QTextListFormat::ListLowerAlpha;
    case nsUpperCase: return QTextListFormat::ListUpperAlpha;
    default: return QTextListFormat::ListDecimal;
    }
}

} // namespace

void ReadRtf(std::string_view rtf, QTextDocument& document)
{
    size_t start = 0;
    // Reader expects the opening brace as its first token, and a leading space would arrive as
    // text and fail that check.
    while (start < rtf.size()
           && (rtf[start] == ' ' || rtf[start] == '\r' || rtf[start] == '\n' || rtf[start] == '\t'))
        ++start;
    std::vector<Paragraph> paragraphs = Reader(rtf.substr(start)).read();

    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    TNumbering listKind = nsNone;
    int listStart = 1;
    bool first = true;
    for (const Paragraph& p : paragraphs) {
        // A cleared document still has one empty block. The first paragraph takes it over;
        // inserting a block here would leave an empty line at the top.
        if (first) {
            cursor.setBlockFormat(p.format);
            cursor.setBlockCharFormat(p.endFormat);
            first = false;
        } else {
            cursor.insertBlock(p.format, p.endFormat);
        }
        for (const Run& r : p.runs)
            cursor.insertText(r.text, r.format);
        // An unnumbered paragraph ends the current list, so numbering after it begins a new one.
        if (p.numbering == nsNone) {
            list = nullptr;
            continue;
        }
        // Adjacent paragraphs of the same kind and start share one list and count on; a list for
        // each of them would give every paragraph the same number.
        if (list && listKind == p.numbering && listStart == p.start) {
            list->add(cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(listStyle(p.numbering));
            lf.setIndent(1);
            // Left out for 1, which is how NumberingStart reads a missing property.
            if (p.start != 1)
                lf.setProperty(rtpListStart, p.start);
            list = cursor.createList(lf);
            listKind = p.numbering;
            listStart = p.start;
        }
    }
    cursor.endEditBlock();
}

} // namespace orvane
