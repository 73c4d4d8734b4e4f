// The widths of texts known from earlier draws: a text drawn again, on this
// canvas or another one on the same thread, lands on the same pixels and
// measures the same as the first time; the cache keeps fonts and devices
// apart and stays within its bounds.

#include "CanvasTestSupport.h"

#include "platform/TextWidthCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {


struct TDrawCase {
    const char* Name;
    const char* Font;
    int Height;
    uint8_t Style;
    int Extra;
    int Escapement;
    uint32_t Align;
    bool Opaque;
    std::string Text;
};

void setUp(TQtCanvas& c, const TDrawCase& t, TColor color)
{
    c.Font().Name = t.Font;
    c.Font().Height = t.Height;
    c.Font().Style = t.Style;
    c.Font().Escapement = t.Escapement;
    c.Font().Color = color;
    c.SetTextCharacterExtra(t.Extra);
    c.SetTextAlign(t.Align);
    c.Brush().Style = bsClear;
    c.SetBkMode(t.Opaque ? OPAQUE : TRANSPARENT);
    c.SetBkColor(0x80FFC0);
}

// The text as QPainter draws it at its point in Font and Color.
QImage drawnStraight(const TDrawCase& t, const QFont& font, QColor color, int x, int y, QSize size)
{
    return test::TextDrawnStraight({t.Text, t.Align, t.Escapement, t.Opaque, color, QTransform()}, font, x, y, size);
}

} // namespace

// Drawn twice, on two canvases, in two colours: the second draw finds the
// width the first one left and still gives QPainter's pixels and the font's width.
TEST(QtCanvasTextWidths, TextDrawnAgainKeepsItsPixelsAndWidth)
{
    const TDrawCase cases[] = {
        {"label", "DejaVu Sans", 12, 0, 0, 0, 0, false, "Label 1234"},
        {"ends in a ligature", "Liberation Sans", 21, 0, 0, 0, 0, false, "staff office fi"},
        {"ends overhanging", "DejaVu Sans", 23, fsItalic, 0, 0, 0, false, "Chef V"},
        {"letter spacing", "DejaVu Sans", 18, 0, 3, 0, 0, false, "spaced out"},
        {"negative spacing", "DejaVu Sans", 18, 0, -2, 0, 0, false, "tight"},
        {"turned", "DejaVu Sans", 18, fsUnderline, 0, 300, 0, false, "turned text"},
        {"centred on a ground", "DejaVu Serif", 18, 0, 0, 0, TA_CENTER, true, "centred"},
        {"greek", "DejaVu Sans", 16, 0, 0, 0, 0, false, "αβγ жзи"},
        {"ends in a space", "DejaVu Sans", 16, 0, 0, 0, 0, false, "space "},
    };
    const QSize size(360, 140);
    const int x = 150, y = 50;
    for (const TDrawCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TTextWidthCache::ForThread().Clear();
        TImageCanvas first(size.width(), size.height());
        setUp(*first, t, 0x2040A0);
        first->TextOut(x, y, t.Text);
        const TSize extent = first->TextExtent(t.Text);
        first->EndPaint();
        const QFont font = first->QtFont();
        const QString s = QString::fromStdString(t.Text);
        EXPECT_EQ(extent.cx, QFontMetrics(font, &first.image).horizontalAdvance(s));
        EXPECT_GE(TTextWidthCache::ForThread().Entries(), 1);

        TImageCanvas again(size.width(), size.height());
        setUp(*again, t, 0x00A020);
        again->TextOut(x, y, t.Text);
        EXPECT_EQ(again->TextExtent(t.Text), extent);
        again->EndPaint();
        EXPECT_EQ(test::PixelsDiffer(again.image, drawnStraight(t, font, QColor(0x20, 0xA0, 0x00), x, y, size)), 0);
    }
}

// A width the cache holds is what the canvas reports, without measuring the
// text again: a false width put in shows up, and the text is still drawn at
// its point. Once the cache is cleared, the text is measured again.
TEST(QtCanvasTextWidths, KnownWidthIsTakenWithoutMeasuring)
{
    TTextWidthCache& cache = TTextWidthCache::ForThread();
    cache.Clear();
    const TDrawCase t{"label", "DejaVu Sans", 14, 0, 0, 0, 0, false, "Label 7"};
    const QSize size(200, 60);
    TImageCanvas c(size.width(), size.height());
    setUp(*c, t, clBlack);
    const QFont font = c->QtFont();
    const int width = QFontMetrics(font, &c.image).horizontalAdvance(QString::fromStdString(t.Text));
    cache.Font(c->FontCacheKey()).Insert(QString::fromStdString(t.Text), width + 5);
    c->TextOut(10, 10, t.Text);
    EXPECT_EQ(c->TextExtent(t.Text).cx, width + 5);
    c->EndPaint();
    EXPECT_EQ(test::PixelsDiffer(c.image, drawnStraight(t, font, Qt::black, 10, 10, size)), 0);

    cache.Clear();
    TImageCanvas d(size.width(), size.height());
    setUp(*d, t, clBlack);
    d->TextOut(10, 10, t.Text);
    EXPECT_EQ(d->TextExtent(t.Text).cx, width);
    // Its font pushed out of the cache by others, the canvas (same font)
    // finds it anew and keeps the width there again.
    for (int i = 0; i < TTextWidthCache::MaxFonts; ++i)
        cache.Font(QString::number(i));
    d->TextOut(10, 30, t.Text);
    EXPECT_EQ(d->TextExtent(t.Text).cx, width);
    EXPECT_EQ(cache.Font(d->FontCacheKey()).Find(QString::fromStdString(t.Text)), width);
    cache.Clear();
    d->TextOut(10, 30, t.Text);
    EXPECT_EQ(d->TextExtent(t.Text).cx, width);
}

// The same text in different fonts, and on a printer, keeps a width of its own.
TEST(QtCanvasTextWidths, FontsAndDevicesKeepTheirOwnWidths)
{
    TTextWidthCache::ForThread().Clear();
    const std::string text = "Wide Label 42";
    struct TFontCase {
        const char* Name;
        int Height;
        uint8_t Style;
        int Width;
    } fonts[] = {{"DejaVu Sans", 12, 0, 0},       {"DejaVu Sans", 12, fsBold, 0}, {"DejaVu Sans", 20, 0, 0},
                 {"Liberation Serif", 20, 0, 0}, {"DejaVu Sans", 12, 0, 9}};
    TImageCanvas c(400, 200);
    c->Brush().Style = bsClear;
    c->SetBkMode(TRANSPARENT);
    std::vector<int> widths;
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(fonts); ++i) {
            SCOPED_TRACE(fonts[i].Name + std::to_string(i));
            c->Font().Name = fonts[i].Name;
            c->Font().Height = fonts[i].Height;
            c->Font().Style = fonts[i].Style;
            c->Font().Width = fonts[i].Width;
            c->TextOut(5, int(i) * 30, text);
            const int w = c->TextExtent(text).cx;
            EXPECT_EQ(w, QFontMetrics(c->QtFont(), &c.image).horizontalAdvance(QString::fromStdString(text)));
            if (round == 0)
                widths.push_back(w);
            else
                EXPECT_EQ(w, widths[i]);
        }
    }
    EXPECT_NE(widths[0], widths[1]);
    EXPECT_NE(widths[0], widths[2]);
    EXPECT_NE(widths[0], widths[4]);
    EXPECT_EQ(TTextWidthCache::ForThread().Fonts(), int(std::size(fonts)));

    // A printer measures in its own font engine, apart from the image's.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    TQtCanvas paper(printer);
    paper.Font().Name = "DejaVu Sans";
    paper.Font().Height = 12;
    EXPECT_EQ(paper.TextExtent(text).cx,
              QFontMetrics(paper.QtFont(), &printer).horizontalAdvance(QString::fromStdString(text)));
    EXPECT_EQ(TTextWidthCache::ForThread().Fonts(), int(std::size(fonts)) + 1);
}

// ---- the cache itself ----------------------------------------------------------

TEST(TextWidthCache, FindsWhatItKeptInAnyOrder)
{
    TTextWidthCache cache;
    TTextWidthCache::TFont& a = cache.Font("a");
    TTextWidthCache::TFont& b = cache.Font("b");
    EXPECT_EQ(a.Find(u"x"), -1);
    const int n = 5000; // enough for the table to grow several times
    for (int i = 0; i < n; ++i)
        a.Insert(QString::number(i), i);
    b.Insert(u"7", 1000);
    b.Insert(u"", 3);
    // In the order kept (each found next to the last), backwards and by stride.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(a.Find(QString::number(i)), i) << i;
    for (int i = n - 1; i >= 0; --i)
        ASSERT_EQ(a.Find(QString::number(i)), i) << i;
    for (int i = 0; i < n; i += 37)
        ASSERT_EQ(a.Find(QString::number(i)), i) << i;
    EXPECT_EQ(a.Find(u"-1"), -1);
    EXPECT_EQ(a.Find(u""), -1);
    EXPECT_EQ(b.Find(u"7"), 1000);
    EXPECT_EQ(b.Find(u""), 3);
    EXPECT_EQ(b.Find(u"70"), -1);
    // Kept again, a text takes its new width.
    a.Insert(u"12", 99);
    EXPECT_EQ(a.Find(u"12"), 99);
    EXPECT_EQ(cache.Entries(), n + 2);
    EXPECT_EQ(a.Entries(), n);
}

TEST(TextWidthCache, StaysWithinItsBounds)
{
    TTextWidthCache cache;
    TTextWidthCache::TFont& f = cache.Font("f");
    TTextWidthCache::TFont& g = cache.Font("g");
    // Too long a text is not kept.
    const QString longText(TTextWidthCache::MaxTextLength + 1, u'x');
    f.Insert(longText, 5);
    EXPECT_EQ(f.Find(longText), -1);
    EXPECT_EQ(cache.Entries(), 0);

    // Full of entries: the next text drops every font's texts and is kept alone.
    g.Insert(u"kept in g", 1);
    for (qsizetype i = 1; i < TTextWidthCache::MaxEntries; ++i)
        f.Insert(QString::number(i), int(i));
    EXPECT_EQ(cache.Entries(), TTextWidthCache::MaxEntries);
    EXPECT_EQ(g.Find(u"kept in g"), 1);
    f.Insert(u"one more", 7);
    EXPECT_EQ(cache.Entries(), 1);
    EXPECT_EQ(f.Find(u"one more"), 7);
    EXPECT_EQ(f.Find(u"1"), -1);
    EXPECT_EQ(g.Find(u"kept in g"), -1);

    // Full of characters: the same.
    cache.Clear();
    TTextWidthCache::TFont& h = cache.Font("h");
    // Texts of the longest length kept, numbered.
    auto longest = [](qsizetype i) {
        return QString::number(i).rightJustified(TTextWidthCache::MaxTextLength, u'a');
    };
    const qsizetype texts = TTextWidthCache::MaxCharacters / TTextWidthCache::MaxTextLength;
    for (qsizetype i = 0; i < texts; ++i)
        h.Insert(longest(i), int(i));
    EXPECT_EQ(cache.Characters(), TTextWidthCache::MaxCharacters);
    EXPECT_EQ(h.Find(longest(3)), 3);
    h.Insert(u"z", 1);
    EXPECT_EQ(cache.Characters(), 1);
    EXPECT_EQ(cache.Entries(), 1);
    EXPECT_EQ(h.Find(longest(3)), -1);
    EXPECT_EQ(h.Find(u"z"), 1);
}

TEST(TextWidthCache, FontUsedLongestAgoLeavesFirst)
{
    TTextWidthCache cache;
    for (int i = 0; i < TTextWidthCache::MaxFonts; ++i)
        cache.Font(QString::number(i)).Insert(u"t", i);
    EXPECT_EQ(cache.Entries(), TTextWidthCache::MaxFonts);
    const uint64_t generation = cache.Generation();
    cache.Font("0"); // used again: font "1" is now the oldest
    EXPECT_EQ(cache.Generation(), generation);
    cache.Font("new").Insert(u"t", 100);
    EXPECT_NE(cache.Generation(), generation);
    EXPECT_EQ(cache.Fonts(), TTextWidthCache::MaxFonts);
    EXPECT_EQ(cache.Entries(), TTextWidthCache::MaxFonts);
    EXPECT_EQ(cache.Characters(), TTextWidthCache::MaxFonts);
    EXPECT_EQ(cache.Font("0").Find(u"t"), 0);
    EXPECT_EQ(cache.Font("2").Find(u"t"), 2);
    EXPECT_EQ(cache.Font("new").Find(u"t"), 100);
    EXPECT_EQ(cache.Font("1").Find(u"t"), -1); // gone, made anew
}
