/*
 * Checks that RTF streams and QTextDocument convert into each other without loss, that unusual or
 * broken input is read or refused in a defined way, and that TRichEdit98 and the numbering
 * functions build correctly on this. Documents are built by hand or parsed from a stream,
 * flattened by blocksOf and runsOf into plain values and compared with what is expected. Several
 * tests also write a document that was read and compare the streams, which shows that reading and
 * writing agree on one form. A decoder installed with SetRtfCodePageDecoder stays in force after
 * the call, so the test that installs one removes it again.
 */
#include "platform/RichText.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/PeerPrograms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::Fixture;
using orvane::test::OfficeArguments;
using orvane::test::RunPeerJobs;
using orvane::test::TPeerRun;
namespace M = RichTextMessages;

namespace {

// A flat copy of one run's text and format that can be compared field by field. The defaults stand
// for "not set", so a test can tell a missing attribute from one set to an ordinary value.
struct RunInfo {
    QString text;
    QString family;
    double points = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    QColor color;      // invalid: automatic
    QColor background; // invalid: none
    int language = -1;
    // -1 and not 0 marks a missing character set, because \fcharset0 is a value that streams do
    // use.
    int charset = -1;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

RunInfo runInfo(const QTextFragment& f)
{
    const QTextCharFormat c = f.charFormat();
    RunInfo r;
    r.text = f.text();
    const QStringList fam = c.fontFamilies().toStringList();
    // Qt keeps a list of families per format; the first is the one compared.
    r.family = fam.isEmpty() ? QString() : fam.front();
    r.points = c.fontPointSize();
    // A threshold and not an exact weight, so any weight from DemiBold up counts as bold.
    r.bold = c.fontWeight() >= QFont::DemiBold;
    r.italic = c.fontItalic();
    r.underline = c.fontUnderline();
    r.strike = c.fontStrikeOut();
    // foreground() gives a black brush when nothing is set, so without this check automatic text
    // would look the same as text set to black.
    if (c.hasProperty(QTextFormat::ForegroundBrush))
        r.color = c.foreground().color();
    if (c.hasProperty(QTextFormat::BackgroundBrush))
        r.background = c.background().color();
    // intProperty gives 0 for a missing property, so its presence is asked first.
    r.language = c.hasProperty(rtpLanguage) ? c.intProperty(rtpLanguage) : -1;
    r.charset = c.hasProperty(rtpCharset) ? c.intProperty(rtpCharset) : -1;
    r.vertical = c.verticalAlignment();
    return r;
}

// Lists the block's fragments in order. A fragment is a stretch of text with one format, so
// neighbours inserted with equal formats come back as one run. An empty paragraph gives an empty
// list.
std::vector<RunInfo> runsOf(const QTextBlock& b)
{
    std::vector<RunInfo> runs;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        runs.push_back(runInfo(it.fragment()));
    return runs;
}

// A QTextDocument has at least one block, so the list is not empty even for an empty document. The
// blocks are handles into the document, which has to outlive them.
std::vector<QTextBlock> blocksOf(const QTextDocument& d)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    return blocks;
}

// Returned through a pointer because a QTextDocument cannot be copied. An exception from ReadRtf
// passes through to the caller and the document is freed.
std::unique_ptr<QTextDocument> read(const std::string& rtf)
{
    auto d = std::make_unique<QTextDocument>();
    ReadRtf(rtf, *d);
    return d;
}

// The paragraphs' texts joined by line feeds, with every character as read.
QString textOf(const std::string& rtf)
{
    // The blocks are joined by hand because toPlainText() would turn a line separator into a line
    // feed and a no-break space into a plain space, hiding what was read.
    QTextDocument d;
    ReadRtf(rtf, d);
    QString text;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        text += (b == d.begin() ? QString() : QStringLiteral("\n")) + b.text();
    return text;
}

// A document with every attribute the rich-text editor sets.
void buildSample(QTextDocument& d)
{
    QTextCursor c(&d);
    // Starts each run from a new format with the same font and size, so that an attribute set for
    // one run does not carry over to the next.
    auto run = [&](const QString& text, auto setup) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{QStringLiteral("Liberation Sans")});
        f.setFontPointSize(10);
        setup(f);
        c.insertText(text, f);
    };
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // RTF measures in twips, 1440 to the inch, and at 96 pixels to the inch a pixel is 15 of them.
    // 720 twips give 48 pixels. The values here are whole twips, so they come back without
    // rounding.
    centred.setLeftMargin(720 / 15.0);
    centred.setRightMargin(360 / 15.0);
    // A negative first-line indent makes a hanging paragraph and tests that the sign survives.
    centred.setTextIndent(-180 / 15.0);
    centred.setTopMargin(120 / 15.0);
    centred.setBottomMargin(60 / 15.0);
    c.setBlockFormat(centred);
    run("plain ", [](QTextCharFormat&) {});
    run("bold ", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    run("italic ", [](QTextCharFormat& f) { f.setFontItalic(true); });
    run("under ", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    run("strike ", [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    run("red ", [](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); });
    run("marked ", [](QTextCharFormat& f) { f.setBackground(QColor(255, 255, 0)); });
    run("sub", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    run("super", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    // RTF stores sizes in half-points, so 23.5 is written as 47 and is still exact.
    run(" big", [](QTextCharFormat& f) { f.setFontPointSize(23.5); });
    run(" serif", [](QTextCharFormat& f) { f.setFontFamilies(QStringList{"Liberation Serif"}); });
    run(QString::fromUtf8(" \xce\xb1\xce\xb2\xce\xb3"), [](QTextCharFormat& f) {
        f.setFontFamilies(QStringList{"DejaVu Sans"});
        // Character set and language have no standard Qt property, so they travel as custom ones.
        f.setProperty(rtpCharset, 161);
        f.setProperty(rtpLanguage, 0x0408);
    });
    run(QString::fromUtf8(" Gr\xc3\xbc\xc3\x9f" "e \\{x}\t\xe2\x82\xac\xf0\x9f\x98\x80"), [](QTextCharFormat& f) {
        f.setProperty(rtpLanguage, 0x0407);
    });
    // U+2028 breaks the line inside the paragraph, so no new block may come from it. The run
    // combines several attributes at once.
    run(QString(QChar(0x2028)) + "after break", [](QTextCharFormat& f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setForeground(QColor(0, 0, 128));
    });

    const struct {
        Qt::Alignment align;
        QTextListFormat::Style style;
        int start;
        int items;
    } paras[] = {
        {Qt::AlignRight, QTextListFormat::ListDisc, 1, 2},
        {Qt::AlignJustify, QTextListFormat::ListDecimal, 3, 3},
        {Qt::AlignLeft, QTextListFormat::ListLowerAlpha, 1, 2},
        {Qt::AlignLeft, QTextListFormat::ListUpperAlpha, 2, 2},
    };
    for (const auto& p : paras) {
        QTextList* list = nullptr;
        for (int i = 0; i < p.items; ++i) {
            QTextBlockFormat bf;
            bf.setAlignment(p.align);
            // A new block format belongs to no list, so the paragraph leaves the list of the
            // previous group before it joins its own.
            c.insertBlock(bf);
            run(QStringLiteral("item %1").arg(i + 1), [](QTextCharFormat&) {});
            if (!list) {
                QTextListFormat lf;
                lf.setStyle(p.style);
                lf.setIndent(1);
                // A start of 1 is left unset, because a missing property already means 1.
                if (p.start != 1)
                    lf.setProperty(rtpListStart, p.start);
                // createList puts the current block in a new list. The blocks that follow are
                // added to that same list, so they count on instead of each starting over.
                list = c.createList(lf);
            } else {
                list->add(c.block());
            }
        }
    }
    c.insertBlock(QTextBlockFormat());
    run("last", [](QTextCharFormat&) {});
    // A closing \par adds no paragraph when read, so an empty one at the end needs a mark of its
    // own in the stream. This tests that it is not lost.
    c.insertBlock(QTextBlockFormat()); // an empty last paragraph
}

} // namespace

TEST(RichText, EveryAttributeSurvivesARoundTrip)
{
    QTextDocument original;
    buildSample(original);
    // The stream is kept, because it is compared below with what the copy writes and is also
    // checked character by character.
    const std::string rtf = WriteRtf(original);
    QTextDocument copy;
    ReadRtf(rtf, copy);

    const auto a = blocksOf(original);
    const auto b = blocksOf(copy);
    ASSERT_EQ(a.size(), b.size()) << rtf;
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        const QTextBlockFormat fa = a[i].blockFormat(), fb = b[i].blockFormat();
        EXPECT_EQ(fa.alignment() & Qt::AlignHorizontal_Mask, fb.alignment() & Qt::AlignHorizontal_Mask);
        EXPECT_DOUBLE_EQ(fa.leftMargin(), fb.leftMargin());
        EXPECT_DOUBLE_EQ(fa.rightMargin(), fb.rightMargin());
        EXPECT_DOUBLE_EQ(fa.textIndent(), fb.textIndent());
        EXPECT_DOUBLE_EQ(fa.topMargin(), fb.topMargin());
        EXPECT_DOUBLE_EQ(fa.bottomMargin(), fb.bottomMargin());
        // Whether there is a list is settled first; a mismatch ends the test before a null pointer
        // could be used.
        ASSERT_EQ(a[i].textList() != nullptr, b[i].textList() != nullptr);
        if (a[i].textList()) {
            const QTextListFormat la = a[i].textList()->format(), lb = b[i].textList()->format();
            EXPECT_EQ(la.style(), lb.style());
            // Both sides give 0 when the start is not set. A reader that stored an explicit 1
            // would therefore fail here.
            EXPECT_EQ(la.intProperty(rtpListStart), lb.intProperty(rtpListStart));
            EXPECT_EQ(a[i].textList()->itemNumber(a[i]), b[i].textList()->itemNumber(b[i]));
            // Together with the item number, the count shows that the items came back as one list
            // and not as several lists of one.
            EXPECT_EQ(a[i].textList()->count(), b[i].textList()->count());
        }
        const auto ra = runsOf(a[i]), rb = runsOf(b[i]);
        // Equal counts also show that the reader does not cut a run into pieces with the same
        // format. The loop below relies on them for its index.
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t j = 0; j < ra.size(); ++j) {
            SCOPED_TRACE(ra[j].text.toStdString());
            EXPECT_EQ(ra[j].text, rb[j].text);
            EXPECT_EQ(ra[j].family, rb[j].family);
            EXPECT_DOUBLE_EQ(ra[j].points, rb[j].points);
            EXPECT_EQ(ra[j].bold, rb[j].bold);
            EXPECT_EQ(ra[j].italic, rb[j].italic);
            EXPECT_EQ(ra[j].underline, rb[j].underline);
            EXPECT_EQ(ra[j].strike, rb[j].strike);
            EXPECT_EQ(ra[j].color, rb[j].color);
            EXPECT_EQ(ra[j].background, rb[j].background);
            EXPECT_EQ(ra[j].language, rb[j].language);
            EXPECT_EQ(ra[j].charset, rb[j].charset);
            EXPECT_EQ(ra[j].vertical, rb[j].vertical);
        }
    }
    // Writing what was read gives the same stream.
    EXPECT_EQ(WriteRtf(copy), rtf);
    // The stream is 7-bit and balanced.
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(rtf[i]), 0x80u);
        if (rtf[i] == '\\') {
            // Steps over the character after a backslash, so that the escaped braces \{ and \} do
            // not count as groups. For a control word this skips its first letter, which does not
            // affect the depth.
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : (rtf[i] == '}' ? -1 : 0);
        // Checked at each step, because a stream that closes a group too early could still end at
        // 0.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(RichText, FontNamesBeyondTheCodePageSurviveARoundTrip)
{
    // Written with \u escapes, whose stand-ins are skipped on reading.
    const QString names[] = {QStringLiteral("MS \u30B4\u30B7\u30C3\u30AF"),
                             QStringLiteral("\u00C7al\u0131\u015Fma Sans"), QStringLiteral("\u203A\u00B5x")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument original;
        QTextCursor cursor(&original);
        QTextCharFormat f;
        f.setFontFamilies(QStringList{name});
        cursor.insertText(QStringLiteral("text"), f);
        const std::string rtf = WriteRtf(original);
        QTextDocument copy;
        ReadRtf(rtf, copy);
        QTextCursor c(&copy);
        // At position 1 the format reported is that of the first character.
        c.setPosition(1);
        EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), name);
        EXPECT_EQ(WriteRtf(copy), rtf);
    }
    // Hand-written: a name of code-page bytes with a \u character inside.
    QTextDocument doc;
    ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Caf\\'e9 \\u8364? Sans;}}\\f0 x\\par}", doc);
    QTextCursor c(&doc);
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Caf\u00E9 \u20AC Sans"));
}

// A font name with what a table cannot carry back (a control character
// hiding a trailing space, an escaped ';', a tab) reads as the name the
// table writes, so that reading what was written gives the same stream.
TEST(RichText, FontNamesReadAsTheyAreWritten)
{
    const struct {
        const char* table;
        QString name;
    } cases[] = {
        {"{\\f0\\fcharset0 Caf\\'e9 \\u8}{\\f1 x;}", QStringLiteral("Caf\u00E9")},
        {"{\\f0\\fcharset0  A\\u59?B ;}", QStringLiteral("AB")},
        {"{\\f0\\fcharset0 Tab\tbed\\tab  ;}", QStringLiteral("Tabbed")},
        {"{\\f0\\fcharset0 \\u8232?Mid\\u12? Line\\u8233?;}", QStringLiteral("Mid Line")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.table);
        QTextDocument doc;
        ReadRtf(std::string("{\\rtf1\\ansi{\\fonttbl") + k.table + "}\\f0 x\\par}", doc);
        QTextCursor c(&doc);
        c.setPosition(1);
        EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), k.name);
        // Reading may tidy the name, so the first stream written is compared with the next one and
        // not with the hand-written input.
        const std::string once = WriteRtf(doc);
        QTextDocument again;
        ReadRtf(once, again);
        EXPECT_EQ(WriteRtf(again), once);
    }
    // A name set in the editor is written as the table keeps it.
    QTextDocument original;
    QTextCursor cursor(&original);
    QTextCharFormat f;
    // Outer spaces, a semicolon and a control character are what the table cannot keep; "OddName"
    // is what remains after writing and reading.
    f.setFontFamilies(QStringList{QStringLiteral(" Odd;\u0001Name ")});
    cursor.insertText(QStringLiteral("text"), f);
    const std::string rtf = WriteRtf(original);
    QTextDocument copy;
    ReadRtf(rtf, copy);
    QTextCursor c(&copy);
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("OddName"));
    EXPECT_EQ(WriteRtf(copy), rtf);
}

TEST(RichText, ReadsCharactersOfEveryEscape)
{
    const struct {
        // \binN is followed by N raw bytes that are not parsed. In a\bin3 {}xb the three bytes
        // "{}x" are skipped, braces included, so "ab" remains and the groups still balance. A
        // count larger than the rest of the stream just ends it.
        std::string rtf;
        // Paragraphs are joined by line feeds as in textOf, while \line appears as U+2028. One
        // closing \par adds nothing, but a second leaves an empty paragraph, so one\par\par reads
        // as "one" and a line feed.
        const char* text; // UTF-8
    } cases[] = {
        {R"({\rtf1\ansi caf\'e9 \'80\'96\'85})", "caf\xc3\xa9 \xe2\x82\xac\xe2\x80\x93\xe2\x80\xa6"},
        {R"({\rtf1\ansi\ansicpg1252 x\'9fy})", "x\xc5\xb8y"},
        {R"({\rtf1 \u945?\u946?})", "\xce\xb1\xce\xb2"},
        {R"({\rtf1 \uc0\u945\u946 z})", "\xce\xb1\xce\xb2z"},
        {R"({\rtf1 \uc2\u945\'3f\'3fz})", "\xce\xb1z"},
        {R"({\rtf1 \uc2\u945 ab\u946 cdz})", "\xce\xb1\xce\xb2z"},
        {R"({\rtf1 \uc3\u945{b}c})", "\xce\xb1" "bc"}, // fallback ends at a group
        {R"({\rtf1 \u-4064?})", "\xef\x80\xa0"}, // negative values are 16-bit
        {R"({\rtf1 \u-10179?\u-8704?})", "\xf0\x9f\x98\x80"}, // a surrogate pair
        {R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
        {R"({\rtf1 a\tab b\line c})", "a\tb\xe2\x80\xa8" "c"},
        {R"({\rtf1 \lquote x\rquote \ldblquote y\rdblquote \emdash\endash\bullet\~})",
         "\xe2\x80\x98x\xe2\x80\x99\xe2\x80\x9cy\xe2\x80\x9d\xe2\x80\x94\xe2\x80\x93\xe2\x80\xa2\xc2\xa0"},
        {"{\\rtf1 a\r\nb\n\tc}", "abc"},
        {R"({\rtf1 one\par two\par})", "one\ntwo"},
        {R"({\rtf1 one\par\par})", "one\n"},
        {"{\\rtf1 one\\\ntwo}", "one\ntwo"},
        {R"({\rtf1 {\*\unknown hidden {nested}}{\*\generator Me;}shown})", "shown"},
        {R"({\rtf1 {\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}x})", "x"},
        {R"({\rtf1 a{\pict\wmetafile8 0123abcd}b{\object{\*\objdata 01}{\result r}}c})", "abc"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 7}}})", "7"},
        {R"({\rtf1 {\pntext\f1\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})", "item"},
        {R"({\rtf1 {\listtext 1.\tab}item})", "item"},
        {"{\\rtf1 a\\bin3 {}xb}", "ab"},
        {"{\\rtf1 a\\bin999999 }", "a"},
        {R"({\rtf1 a\b bold\b0  b\unknownword123 c\*d})", "abold bcd"},
        {R"({\rtf1 x}trailing)", "x"},
        {R"({\rtf1 unclosed {group)", "unclosed group"},
        {R"({\rtf1 \'4)", ""},
        {R"({\rtf1 a\'zzb})", "azzb"},
        {R"({\rtf1 a\)", "a"},
        {R"({\rtf1 \u99999999999999 ?x})", "x"},
        {R"({\rtf1 \'00\'0a\'0d\u0?ok})", "ok"},
        {"  {\\rtf1 lead}", "lead"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(c.rtf).toStdString(), c.text) << c.rtf;
}

TEST(RichText, DecodesEscapedBytesWithTheFontOrDocumentCodePage)
{
    // Code pages other than 1252 go through the installed decoder.
    SetRtfCodePageDecoder([](int cp, std::string_view bytes, QString& out) {
        // Returning false tells the reader that this page is not handled here, so it decodes the
        // bytes in another way.
        if (cp != 1253)
            return false;
        // Maps a byte range onto the Greek letters: 0xE1 gives 0x03B1, alpha, and 0xE2 gives beta.
        // Other bytes keep their value.
        for (unsigned char b : bytes)
            out += b >= 0xE1 && b <= 0xF9 ? QChar(char16_t(0x03B1 + b - 0xE1)) : QChar(char16_t(b));
        return true;
    });
    EXPECT_EQ(textOf(R"({\rtf1\ansi\ansicpg1253 \'e1\'e2})").toStdString(), "\xce\xb1\xce\xb2");
    // A font's character set decides over the document's code page.
    EXPECT_EQ(textOf(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset161 Arial Greek;}}\f1\'e1\f0\'e1})")
                  .toStdString(),
              "\xce\xb1\xc3\xa1");
    // Removed again, because the checks below and later tests need the reader without it.
    SetRtfCodePageDecoder({});
    // Without a decoder Qt's converters serve, double-byte pages too.
    if (QStringDecoder("windows-1251").isValid() && QStringDecoder("windows-932").isValid()) {
        // Which code pages Qt can convert depends on how it was built, hence the test for both
        // converters above.
        EXPECT_EQ(textOf(R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})").toStdString(), "\xd0\x90\xd0\xb1");
        // Two escaped bytes make one character here, so they must be collected before decoding;
        // taken one at a time they would give the wrong text. The x after them stays a character
        // of its own.
        EXPECT_EQ(textOf(R"({\rtf1\ansi\ansicpg932 \'82\'a0x})").toStdString(), "\xe3\x81\x82x");
        EXPECT_EQ(textOf(R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Gothic;}}\f0 \'82\'a0})").toStdString(),
                  "\xe3\x81\x82");
    }
    // An unknown code page falls back to 1252 and never fails.
    const QString t = textOf(R"({\rtf1\ansi\ansicpg99999 \'e9})");
    EXPECT_EQ(t.toStdString(), "\xc3\xa9");
}

TEST(RichText, ReadsFormattingOfHandWrittenStreams)
{
    const auto doc = read(
        R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss\fcharset0 Arial;})"
        R"({\f2\fnil\fcharset204{\*\panose 0}Courier New Cyr;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
        "\\pard\\qc\\li1440\\fs28 Centred {\\b\\i\\cf1 bold} {\\ul\\strike x}{\\ulnone y}"
        "{\\f2\\lang1049 z}{\\super 2}{\\sub 3}{\\highlight2 h}{\\up6 u}{\\dn4 d}{\\dn4\\dn0 n}\\par"
        "\\pard\\qr right\\par\\pard\\qj just\\plain{\\f0 t}}");
    const auto blocks = blocksOf(*doc);
    // The last paragraph has no closing \par but still counts.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \li1440 is one inch, and 1440 / 15 is 96 pixels.
    EXPECT_DOUBLE_EQ(blocks[0].blockFormat().leftMargin(), 96.0);
    EXPECT_EQ(blocks[1].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(blocks[2].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const auto r = runsOf(blocks[0]);
    // Makes the indexes up to 8 valid; the exact count is checked further down, before the last
    // three runs are read.
    ASSERT_GE(r.size(), 9u);
    EXPECT_EQ(r[0].text, "Centred ");
    EXPECT_EQ(r[0].family, "Arial"); // \deff1
    // \fs28 is in half-points, so the size is 14.
    EXPECT_DOUBLE_EQ(r[0].points, 14.0);
    EXPECT_TRUE(r[1].bold && r[1].italic);
    // The colour table opens with an empty entry for the automatic colour. That is index 0, so
    // \cf1 is the first colour written out, red, and \highlight2 the second, green.
    EXPECT_EQ(r[1].color, QColor(255, 0, 0));
    EXPECT_FALSE(r[2].bold); // the group ended
    EXPECT_TRUE(r[3].underline && r[3].strike);
    EXPECT_FALSE(r[4].underline);
    // The \panose group inside the font's entry is skipped and does not become part of the name.
    EXPECT_EQ(r[5].family, "Courier New Cyr");
    EXPECT_EQ(r[5].charset, 204);
    EXPECT_EQ(r[5].language, 1049);
    EXPECT_EQ(r[6].vertical, QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(r[7].vertical, QTextCharFormat::AlignSubScript);
    EXPECT_EQ(r[8].background, QColor(0, 128, 0));
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[9].vertical, QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(r[10].vertical, QTextCharFormat::AlignSubScript);
    EXPECT_EQ(r[11].vertical, QTextCharFormat::AlignNormal);
    const auto last = runsOf(blocks[2]);
    EXPECT_EQ(last.back().family, "Times New Roman");
    // \pard resets the paragraph but not the characters, so the 14 points would still hold here.
    // \plain brings back RTF's default of 24 half-points.
    EXPECT_DOUBLE_EQ(last.back().points, 12.0); // \plain
}

TEST(RichText, ReadsNumberingOfBothListSyntaxes)
{
    // The paragraph-numbering groups that rich-edit controls write, and the
    // list tables of word processors.
    const auto doc = read(
        R"({\rtf1{\*\listtable{\list\listtemplateid5{\listlevel\levelnfc4\levelstartat3{\leveltext\'02\'00.;}})"
        R"({\listlevel\levelnfc0}\listid77}{\list{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}}\listid78}})"
        R"({\*\listoverridetable{\listoverride\listid77\listoverridecount0\ls1}{\listoverride\listid78\ls2}})"
        R"({\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart5{\pntxta.}}one\par)"
        R"({\pntext 2.\tab}{\*\pn\pnlvlbody\pndec\pnstart5{\pntxta.}}two\par)"
        R"(\pard plain\par)"
        R"(\pard{\*\pn\pnlvlblt{\pntxtb\'b7}}dot\par)"
        R"(\pard{\*\pn\pnlvlbody\pnucltr}upper\par)"
        R"(\pard\ls1{\listtext c.\tab}lower\par)"
        R"(\pard\ls2 bullet\par\pard\ls9 unknown\par})");
    // \ls1 leads through the override table to list 77, whose first level gives lowercase letters
    // from 3; its second level plays no part. \ls2 leads to list 78, a bullet. \ls9 has no entry,
    // so that paragraph is read without a list.
    const auto b = blocksOf(*doc);
    ASSERT_EQ(b.size(), 8u);
    const struct {
        int block;
        QTextListFormat::Style style; // 0: no list
        int start;
        // Position within the list, counted from 0. The 1 for the second paragraph shows that it
        // joined the first one's list although it repeats the whole \pn group with its start of 5.
        int number;
    } expect[] = {
        {0, QTextListFormat::ListDecimal, 5, 0},
        {1, QTextListFormat::ListDecimal, 5, 1},
        {2, QTextListFormat::Style(0), 0, 0},
        {3, QTextListFormat::ListDisc, 1, 0},
        {4, QTextListFormat::ListUpperAlpha, 1, 0},
        {5, QTextListFormat::ListLowerAlpha, 3, 0},
        {6, QTextListFormat::ListDisc, 1, 0},
        {7, QTextListFormat::Style(0), 0, 0},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.block);
        QTextList* list = b[e.block].textList();
        // Style 0 marks the paragraphs that must have no list. They leave the loop here, before
        // the list is used.
        if (e.style == 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->format().style(), e.style);
        // A list without the property starts at 1.
        const int start = list->format().hasProperty(rtpListStart) ? list->format().intProperty(rtpListStart) : 1;
        EXPECT_EQ(start, e.start);
        EXPECT_EQ(list->itemNumber(b[e.block]), e.number);
    }
    // \pntext and \listtext hold the number as text for readers without lists. It must not end up
    // in the paragraph as well.
    EXPECT_EQ(b[0].text(), "one");
    EXPECT_EQ(b[5].text(), "lower");
}

TEST(RichText, RefusesWhatIsNotRtfAndBoundsNesting)
{
    QTextDocument d;
    // In turn: nothing at all, no RTF, a wrong control word, a missing opening brace, and a header
    // that sits one group too deep.
    for (const char* bad : {"", "plain text", "{\\rtx1 a}", "\\rtf1", "{{\\rtf1 a}}"}) {
        try {
            ReadRtf(bad, d);
            // Reached only when nothing was thrown; without it, accepting bad input would pass
            // unnoticed.
            ADD_FAILURE() << bad;
        } catch (const ERichTextError& e) {
            EXPECT_STREQ(e.what(), M::NotRtf);
        }
    }
    // 150 nested groups are accepted and the 300 below are refused, so the limit lies between the
    // two.
    const std::string ok = "{\\rtf1 " + std::string(150, '{') + "deep" + std::string(150, '}') + "}";
    EXPECT_EQ(textOf(ok), "deep");
    for (size_t n : {300u, 100000u}) {
        // The groups are not closed, so the refusal has to come on the way down. With 100000 of
        // them the depth must be bounded before the stack could run out.
        const std::string deep = "{\\rtf1 " + std::string(n, '{') + "x";
        try {
            ReadRtf(deep, d);
            ADD_FAILURE() << n;
        } catch (const ERichTextError& e) {
            EXPECT_STREQ(e.what(), M::TooDeep);
        }
    }
}

TEST(RichText, ControlLoadsRtfOrPlainTextAndKeepsItsDocumentOnFailure)
{
    TRichEdit98 edit;
    edit.LoadFromStream("{\\rtf1 {\\b first}\\par second}");
    EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"first", "second"}));
    // The error reaches the caller, and the next check shows that the lines loaded before are
    // still there.
    EXPECT_THROW(edit.LoadFromStream("{\\rtf1 " + std::string(1000, '{')), ERichTextError);
    EXPECT_EQ(edit.Text(), "first\nsecond");

    // Input without an RTF header is taken as UTF-8 text, and a carriage return with its line feed
    // counts as one break.
    edit.LoadFromStream("plain\r\ntext \xc3\xa9");
    EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"plain", "text \xc3\xa9"}));

    // The empty line in the middle must survive both the join in Text() and the way through RTF.
    edit.SetLines({"a", "", "b"});
    EXPECT_EQ(edit.Text(), "a\n\nb");
    TRichEdit98 other;
    other.LoadFromStream(edit.SaveToRtf());
    EXPECT_EQ(other.Lines(), edit.Lines());

    // Characters that RTF does not carry (controls, non-characters) are left
    // out of the stream, so that reading it back writes the same stream.
    edit.LoadFromStream("a\x01" "b\x7f" "c\xef\xbf\xbf" "d\xef\xbf\xbc" "e");
    const std::string written = edit.SaveToRtf();
    other.LoadFromStream(written);
    // The five letters remain and the characters between them are gone, with nothing put in their
    // place.
    EXPECT_EQ(other.Text(), "abcde");
    EXPECT_EQ(other.SaveToRtf(), written);
    // Also a paragraph of nothing but such characters.
    edit.LoadFromStream("a\n\x01\x7f");
    // The two streams are compared and not the texts, because the editor still holds the
    // characters that the stream leaves out.
    other.LoadFromStream(edit.SaveToRtf());
    EXPECT_EQ(other.SaveToRtf(), edit.SaveToRtf());

    edit.Clear();
    EXPECT_TRUE(edit.Lines().empty());
    TRichEdit98 empty;
    empty.LoadFromStream(edit.SaveToRtf());
    EXPECT_TRUE(empty.Lines().empty());
    // The document of an empty control still has its one block, although Lines() reports none.
    // Reading the stream of an empty document must not add a second.
    EXPECT_EQ(empty.Document().blockCount(), 1);
}

TEST(RichText, RendersIntoTheGivenRectangleOnly)
{
    // The text is far too wide and too long for the rectangle drawn into, so it has to wrap, and
    // the lines that do not fit have to be cut off.
    TRichEdit98 edit;
    edit.LoadFromStream("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs40 "
                        "WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW}");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter p(&image);
        edit.Render(p, QRectF(50, 40, 150, 60), 96.0);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Counting just the darker half leaves out the faint edges of smoothed letters.
            const bool dark = qGray(image.pixel(x, y)) < 128;
            // The rectangle starts at 50, 40 and measures 150 by 60, so it covers columns 50 to
            // 199 and rows 40 to 99.
            const bool in = x >= 50 && x < 200 && y >= 40 && y < 100;
            (in ? inside : outside) += dark ? 1 : 0;
        }
    // The rectangle has 9000 pixels; 300 dark ones show that text was drawn, without depending on
    // exact letter shapes.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

// RTF written by another program: LibreOffice Writer's export of this page.
// tests/fixtures/libreoffice-sample.rtf was made from it with Debian's
// LibreOffice 7.4; the second test makes it afresh when LibreOffice is here.
const char* const WordProcessorPage =
    "<html><body><p align=\"center\"><b>Bold</b> <i>italic</i> <u>under</u> "
    "<s>strike</s> <font color=\"#ff0000\">red</font> <span style=\"font-size:20pt\">big</span> "
    "<span lang=\"de-DE\">Deutsch</span> <sub>lo</sub><sup>hi</sup> caf\xc3\xa9 \xce\xb1</p>"
    "<ul><li>one</li><li>two</li></ul><ol start=\"3\" type=\"a\"><li>third</li><li>fourth</li></ol>"
    "<p align=\"right\">end</p></body></html>";

// Checks one page's attributes however the writing program arranged them. Runs and paragraphs are
// looked up by their text and not by number, because another program may add runs or split them
// differently.
static void ExpectWordProcessorAttributes(const QByteArray& rtf)
{
    QTextDocument d;
    ReadRtf(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())), d);
    const QString text = d.toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("caf\xc3\xa9 \xce\xb1"))) << text.toStdString();
    std::map<QString, RunInfo> runs;
    std::map<QString, QTextBlock> blocks;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        // A later block or run with the same text replaces the earlier one, so the lookups rely on
        // the page's words being distinct.
        blocks[b.text()] = b;
        for (const RunInfo& r : runsOf(b))
            runs[r.text.trimmed()] = r;
    }
    // Looking up a text that was not found creates an empty entry, so a missing run fails its
    // check with default values instead of crashing.
    EXPECT_TRUE(runs["Bold"].bold);
    EXPECT_TRUE(runs["italic"].italic);
    EXPECT_TRUE(runs["under"].underline);
    EXPECT_TRUE(runs["strike"].strike);
    EXPECT_EQ(runs["red"].color, QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(runs["big"].points, 20.0);
    EXPECT_EQ(runs["Deutsch"].language, 0x0407);
    EXPECT_EQ(runs["lo"].vertical, QTextCharFormat::AlignSubScript);
    EXPECT_EQ(runs["hi"].vertical, QTextCharFormat::AlignSuperScript);
    EXPECT_FALSE(runs["Bold"].family.isEmpty());
    // Made sure of before the blocks are used below, since an entry created by the lookup would be
    // an invalid block.
    for (const char* line : {"one", "two", "third", "fourth", "end"})
        ASSERT_EQ(blocks.count(line), 1u) << line << "\n" << text.toStdString();
    EXPECT_EQ(d.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blocks["end"].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QTextList* bullets = blocks["one"].textList();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    // The same pointer means the same list, so the second item continues the first one's list and
    // does not begin another.
    EXPECT_EQ(blocks["two"].textList(), bullets);
    QTextList* letters = blocks["third"].textList();
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(letters->format().intProperty(rtpListStart), 3);
    EXPECT_EQ(blocks["fourth"].textList(), letters);
    EXPECT_EQ(blocks["end"].textList(), nullptr);
    // Adds the whole stream to the report after a failed EXPECT, to show what was read. A failed
    // ASSERT above returns before this point.
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << rtf.constData();
}

TEST(RichText, ReadsAWordProcessorsRtf)
{
    QFile fixture(QString::fromStdString(Fixture("libreoffice-sample.rtf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ExpectWordProcessorAttributes(fixture.readAll());
}

TEST(RichText, ReadsRtfFromTheInstalledWordProcessor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile html(dir.filePath(QStringLiteral("sample.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(WordProcessorPage);
    // Closing flushes the page to disk; the other program must find the complete file.
    html.close();
    // LibreOffice writes RTF only with its word processor (Writer) installed.
    const TPeerRun run = RunPeerJobs({{{"soffice", "libreoffice"},
                                       OfficeArguments(dir.path(), {"--infilter=HTML (StarWriter)", "--convert-to",
                                                                    "rtf", "--outdir", dir.path(), html.fileName()}),
                                       dir.filePath(QStringLiteral("sample.rtf"))}});
    // A machine without a word processor skips the test with the reason and does not fail it.
    if (!run.Done)
        ORVANE_SKIP_MISSING() << "no word processor to write RTF: " << run.Reason;
    QFile rtfFile(dir.filePath(QStringLiteral("sample.rtf")));
    // LibreOffice without its word processor (a partial install) converts nothing.
    if (!rtfFile.open(QIODevice::ReadOnly))
        ORVANE_SKIP_MISSING() << "LibreOffice could not convert HTML to RTF here (is libreoffice-writer installed?)";
    ExpectWordProcessorAttributes(rtfFile.readAll());
}

TEST(RichText, EditorSetsNumberingStartAndLanguage)
{
    TRichEdit98 edit;
    edit.SetLines({"a", "b", "c", "d"});
    // This is the control's own document, so what the cursor changes appears in SaveToRtf.
    QTextDocument& d = edit.Document();
    QTextCursor c(&d);
    c.setPosition(d.findBlockByNumber(1).position());
    // The selection ends one character into the third paragraph, so the second and third are
    // covered and the first and last act as neighbours that must stay unchanged.
    c.setPosition(d.findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);

    const struct {
        TNumbering kind;
        QTextListFormat::Style style;
    } kinds[] = {
        {nsBullet, QTextListFormat::ListDisc},
        {nsArabic, QTextListFormat::ListDecimal},
        {nsLowerCase, QTextListFormat::ListLowerAlpha},
        {nsUpperCase, QTextListFormat::ListUpperAlpha},
    };
    // Each kind replaces the one before on the same paragraphs, without clearing the numbering in
    // between.
    for (const auto& k : kinds) {
        SetParagraphNumbering(c, k.kind);
        EXPECT_EQ(ParagraphNumbering(d.findBlockByNumber(0)), nsNone);
        EXPECT_EQ(ParagraphNumbering(d.findBlockByNumber(1)), k.kind);
        EXPECT_EQ(ParagraphNumbering(d.findBlockByNumber(2)), k.kind);
        EXPECT_EQ(ParagraphNumbering(d.findBlockByNumber(3)), nsNone);
        EXPECT_EQ(d.findBlockByNumber(1).textList()->format().style(), k.style);
        // Both paragraphs must share one list, or each would show the first number.
        EXPECT_EQ(d.findBlockByNumber(1).textList(), d.findBlockByNumber(2).textList());
    }
    SetNumberingStart(c, 7);
    EXPECT_EQ(NumberingStart(d.findBlockByNumber(1)), 7);
    SetParagraphNumbering(c, nsArabic); // a new kind keeps the start
    EXPECT_EQ(NumberingStart(d.findBlockByNumber(2)), 7);

    SetTextLanguage(c, 0x040C);
    const std::string rtf = edit.SaveToRtf();
    // \lang takes a decimal number, and 0x040C is 4 * 256 + 12 = 1036.
    EXPECT_NE(rtf.find("\\lang1036"), std::string::npos);
    EXPECT_NE(rtf.find("\\pnstart7"), std::string::npos);
    TRichEdit98 copy;
    copy.LoadFromStream(rtf);
    const QTextBlock b1 = copy.Document().findBlockByNumber(1);
    EXPECT_EQ(ParagraphNumbering(b1), nsArabic);
    EXPECT_EQ(NumberingStart(b1), 7);
    EXPECT_EQ(runInfo(b1.begin().fragment()).language, 0x040C);
    // Outside the selection no language may have been set, and none may be added by the writer or
    // the reader.
    EXPECT_EQ(runInfo(copy.Document().findBlockByNumber(0).begin().fragment()).language, -1);

    SetParagraphNumbering(c, nsNone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ParagraphNumbering(d.findBlockByNumber(i)), nsNone);
    // A paragraph without numbering reports 1, so the 7 does not linger once the list is gone.
    EXPECT_EQ(NumberingStart(d.findBlockByNumber(1)), 1);
    // Numbering is formatting, so after all these changes the text of the lines is the same as at
    // the start.
    EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
}
