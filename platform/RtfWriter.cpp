// RTF writer: the document's paragraphs and runs with the attributes the
// reader knows. ASCII is written as it is; every other character as \uN with
// "?" for readers without Unicode, so the stream is the same whatever the
// code page of its fonts.

#include "platform/RichText.h"
#include "platform/Round.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextList>

#include <string>
#include <vector>

namespace orvane {

namespace {

// Runs share a font table entry only when both fields match, so one family used with two charsets
// takes two \f numbers.
struct FontKey {
    QString family; // as the table writes it (RtfFontName)
    int charset = 0;
    bool operator==(const FontKey&) const = default;
};

// Only the first family of the format's list counts. A missing list or an empty first name falls
// back to the document's default font.
QString familyOf(const QTextCharFormat& f, const QTextDocument& d)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    return d.defaultFont().family();
}

void appendText(std::string& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            // The space ends the control word and is swallowed by the reader. Without it a letter
            // that follows in the text would be read as part of the word.
            out += "\\tab ";
        } else if (c == 0x2028) {
            out += "\\line ";
        } else if (c < 0x20 || c == 0x7F || c == 0x2029 || c == 0xFFFC || c == 0xFFFE || c == 0xFFFF) {
            // Characters the reader drops are not written either, so that
            // what is read back writes the same stream.
            continue;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // \u takes a signed 16-bit value.
            out += "\\u";
            out += std::to_string(c >= 0x8000 ? static_cast<int>(c) - 65536 : static_cast<int>(c));
            out += '?';
        }
    }
}

// 15 twips to the pixel is 1440 twips to the inch at 96 pixels per inch, so a margin of 24 pixels
// gives 360.
int twips(double pixels)
{
    return Round(pixels * 15.0);
}

// Letters count without a zero digit, which is why v is lowered before each division. For 28: v
// becomes 27, giving 'b' (27 % 26 = 1) and leaving 1; then v becomes 0, giving 'a' and leaving 0,
// so the result is "ab.". With letters, numbers below 1 are written as the first letter; Arabic
// numbers are written as they are.
QString numberText(int n, TNumbering kind)
{
    if (kind == nsArabic)
        return QString::number(n) + QLatin1Char('.');
    // a..z, aa..zz, ... as list numbering does.
    QString letters;
    int v = n < 1 ? 1 : n;
    while (v > 0) {
        --v;
        letters.prepend(QChar(static_cast<char16_t>((kind == nsUpperCase ? 'A' : 'a') + v % 26)));
        v /= 26;
    }
    return letters + QLatin1Char('.');
}

// Circle and square become the plain bullet, and a style with no case of its own, such as the
// Roman ones, becomes decimal.
TNumbering numberingOf(const QTextListFormat& f)
{
    switch (f.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return nsBullet;
    case QTextListFormat::ListLowerAlpha: return nsLowerCase;
    case QTextListFormat::ListUpperAlpha: return nsUpperCase;
    default: return nsArabic;
    }
}

// Makes one document's stream. The tables are filled as the formats are looked up and are not
// cleared, so each document needs a fresh object, and the document must outlive it.
class Writer {
public:
    explicit Writer(const QTextDocument& d) : doc_(d) {}

    std::string write()
    {
        // The default font has to be entry 0, because the header names it with \deff0.
        fonts_.push_back({RtfFontName(doc_.defaultFont().family()), 0});
        colors_.push_back(QColor()); // automatic
        // Fragments whose text is later left out are collected too, so a table can hold an entry
        // that no run uses.
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                collect(it.fragment().charFormat());

        std::string body;
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            paragraph(body, b);
            body += "\\par\n";
        }

        // The tables are written out only after the body has been made, so every index the body
        // uses is in them.
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\n{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil";
            if (fonts_[i].charset)
                out += "\\fcharset" + std::to_string(fonts_[i].charset);
            else
                out += "\\fcharset0";
            out += ' ';
            // Passing the name through appendText escapes braces and backslashes, which would
            // otherwise upset the group.
            appendText(out, fonts_[i].family);
            out += ";}";
        }
        // The semicolon right after the keyword is the empty entry 0, the automatic color; real
        // colors are therefore written and searched from index 1.
        out += "}\n{\\colortbl ;";
        for (size_t i = 1; i < colors_.size(); ++i) {
            out += "\\red" + std::to_string(colors_[i].red()) + "\\green"
                + std::to_string(colors_[i].green()) + "\\blue" + std::to_string(colors_[i].blue())
                + ';';
        }
        out += "}\n\\viewkind4\\uc1\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // A format without a charset counts as charset 0, so a run in the default family finds entry
    // 0.
    int fontIndex(const QTextCharFormat& f)
    {
        const int charset = f.hasProperty(rtpCharset) ? f.intProperty(rtpCharset) : 0;
        const FontKey key{RtfFontName(familyOf(f, doc_)), charset};
        for (size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i] == key)
                return static_cast<int>(i);
        fonts_.push_back(key);
        return static_cast<int>(fonts_.size() - 1);
    }

    // Converted to RGB first, so colors given in different models can match. The comparison
    // ignores alpha, which the color table cannot hold.
    int colorIndex(const QColor& c)
    {
        const QColor rgb = c.toRgb();
        for (size_t i = 1; i < colors_.size(); ++i)
            if (colors_[i].rgb() == rgb.rgb())
                return static_cast<int>(i);
        colors_.push_back(rgb);
        return static_cast<int>(colors_.size() - 1);
    }

    // The brush tests must match those in charCodes, so that both look up the same colors.
    void collect(const QTextCharFormat& f)
    {
        fontIndex(f);
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            colorIndex(f.background().color());
    }

    // Starting with \plain clears the attributes of the run before, so the string is complete by
    // itself and needs no codes to switch anything off.
    std::string charCodes(const QTextCharFormat& f)
    {
        std::string s = "\\plain\\f" + std::to_string(fontIndex(f));
        // A default font sized in pixels reports no positive point size; 12 is used then. \fs
        // counts half points, so 10.5 points is written as 21.
        const double points = f.hasProperty(QTextFormat::FontPointSize)
            ? f.fontPointSize()
            : (doc_.defaultFont().pointSizeF() > 0 ? doc_.defaultFont().pointSizeF() : 12.0);
        s += "\\fs" + std::to_string(Round(points * 2.0));
        if (f.fontWeight() >= QFont::DemiBold)
            s += "\\b";
        if (f.fontItalic())
            s += "\\i";
        if (f.fontUnderline())
            s += "\\ul";
        if (f.fontStrikeOut())
            s += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            s += "\\cf" + std::to_string(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            s += "\\highlight" + std::to_string(colorIndex(f.background().color()));
        if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            s += "\\sub";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            s += "\\super";
        if (f.hasProperty(rtpLanguage))
            s += "\\lang" + std::to_string(f.intProperty(rtpLanguage));
        // Ends the last control word; without it the text "7" after \fs24 would read as \fs247.
        s += ' ';
        return s;
    }

    // \pard resets the paragraph attributes, so left alignment and measures that round to zero
    // need no code.
    void paragraph(std::string& out, const QTextBlock& b)
    {
        const QTextBlockFormat f = b.blockFormat();
        out += "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        if (int v = twips(f.leftMargin()))
            out += "\\li" + std::to_string(v);
        if (int v = twips(f.rightMargin()))
            out += "\\ri" + std::to_string(v);
        if (int v = twips(f.textIndent()))
            out += "\\fi" + std::to_string(v);
        if (int v = twips(f.topMargin()))
            out += "\\sb" + std::to_string(v);
        if (int v = twips(f.bottomMargin()))
            out += "\\sa" + std::to_string(v);
        if (QTextList* list = b.textList()) {
            const QTextListFormat lf = list->format();
            const TNumbering kind = numberingOf(lf);
            const int start = lf.hasProperty(rtpListStart) ? lf.intProperty(rtpListStart) : 1;
            if (kind == nsBullet) {
                out += "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}";
            } else {
                out += "{\\pntext ";
                // itemNumber counts from 0: with a start of 3 the third item is 3 + 2 = 5, written
                // "5." or "e.".
                appendText(out, numberText(start + list->itemNumber(b), kind));
                out += "\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart" + std::to_string(start);
                out += kind == nsLowerCase ? "\\pnlcltr" : kind == nsUpperCase ? "\\pnucltr" : "\\pndec";
                out += "{\\pntxta.}}";
            }
        }
        // Codes of the run written last, so neighbors with equal codes do not repeat them. It
        // starts empty in each paragraph, so the first run written always states its codes.
        std::string last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            std::string text;
            appendText(text, frag.text());
            // A run of nothing but characters that are not written is not
            // written at all (its codes would come back as nothing).
            if (text.empty())
                continue;
            std::string codes = charCodes(frag.charFormat());
            if (codes != last) {
                out += codes;
                last = std::move(codes);
            }
            out += text;
        }
    }

    const QTextDocument& doc_;
    // An entry's position is the number the body refers to, so entries are only appended, never
    // moved or removed.
    std::vector<FontKey> fonts_;
    std::vector<QColor> colors_;
};

} // namespace

std::string WriteRtf(const QTextDocument& document)
{
    return Writer(document).write();
}

} // namespace orvane
