// The font-name picker: the refill on UseItemFont, the TrueType marker in
// the drop-down rows (not in the edit field), and UpdateAllForms.

#include "widgets/ToolButtons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvane {
namespace {

int scalableRow(const TFontCombo& fonts)
{
    for (int i = 0; i < fonts.count(); ++i)
        if (fonts.IsTrueTypeFont(i))
            return i;
    return -1;
}

TEST(FontPicker, UseItemFontRefillsUnderTheCurrentRule)
{
    TFontCombo fonts;
    ASSERT_GT(fonts.count(), 0);
    fonts.SetTTonly(true);
    const int scalable = fonts.count();
    // Something foreign in the list, and another choice.
    fonts.addItem("Not A Font");
    fonts.SetIndexQuietly(fonts.count() - 1);
    fonts.SetUseItemFont(true);
    EXPECT_TRUE(fonts.UseItemFont());
    EXPECT_EQ(fonts.count(), scalable);
    EXPECT_EQ(fonts.findText("Not A Font"), -1);
    EXPECT_EQ(fonts.findText("Default"), -1);
    EXPECT_EQ(fonts.currentIndex(), 0);
    for (int i = 0; i < fonts.count(); ++i)
        EXPECT_TRUE(fonts.IsTrueTypeFont(i)) << fonts.itemText(i).toStdString();
    EXPECT_FALSE(fonts.IsTrueTypeFont(-1));
    EXPECT_FALSE(fonts.IsTrueTypeFont(fonts.count()));
}

TEST(FontPicker, MarkerIsTwoTShapes)
{
    const QImage marker = TFontCombo::TrueTypeMarker(Qt::white);
    ASSERT_EQ(marker.size(), QSize(12, 12));
    struct Case {
        int X, Y;
        QColor Color;
    };
    const QColor grey(128, 128, 128);
    for (const Case c : {Case{0, 0, grey}, Case{7, 3, Qt::black}, Case{3, 8, grey}, Case{4, 3, Qt::black},
                         Case{11, 6, Qt::black}, Case{8, 11, Qt::black}, Case{5, 11, Qt::black},
                         Case{2, 5, Qt::white}, Case{11, 0, Qt::white}, Case{0, 11, Qt::white}})
        EXPECT_EQ(marker.pixelColor(c.X, c.Y), c.Color) << c.X << "," << c.Y;
    EXPECT_EQ(TFontCombo::TrueTypeMarker(Qt::yellow).pixelColor(2, 5), QColor(Qt::yellow));
}

TEST(FontPicker, ListRowsCarryTheMarkerTheEditFieldDoesNot)
{
    TFontCombo fonts;
    const int row = scalableRow(fonts);
    ASSERT_GE(row, 0) << "the installed fonts include scalable ones";
    QImage image(200, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        fonts.DrawListItem(p, row, image.rect(), false);
    }
    // The marker at (2, 2): its grey T starts the row, its black T 4, 3 further.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(6 + 7, 5), QColor(Qt::black));
    // The text begins past the marker and the two blanks.
    int firstInk = -1;
    for (int x = 15; x < 200 && firstInk < 0; ++x)
        for (int y = 0; y < 16; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    EXPECT_GT(firstInk, 16 + fonts.fontMetrics().horizontalAdvance(' '));

    // The edit field shows the plain name: nothing grey at the marker's place.
    fonts.SetIndexQuietly(row);
    fonts.resize(160, 22);
    const QImage field = fonts.grab().toImage();
    EXPECT_EQ(fonts.currentText(), fonts.itemText(row));
    int greyMarks = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            greyMarks += field.pixelColor(5 + x, 5 + y) == QColor(128, 128, 128);
    EXPECT_LT(greyMarks, 8);
}

TEST(FontPicker, UpdateAllFormsSetsTheFaceOnEveryWindowWhenTheUserPicks)
{
    QWidget other;
    other.setFont(QFont("Sans", 9));
    TFontCombo fonts;
    ASSERT_GE(fonts.count(), 2);
    const QString before = other.font().family();
    const int pick = fonts.itemText(0) == before ? 1 : 0;
    // The owner setting the box changes no window; off, no pick does either.
    fonts.SetUpdateAllForms(true);
    fonts.SetIndexQuietly(pick);
    EXPECT_EQ(other.font().family(), before);
    fonts.SetUpdateAllForms(false);
    fonts.SetIndexQuietly(-1);
    fonts.setCurrentIndex(pick);
    EXPECT_EQ(other.font().family(), before);
    // On, a pick reaches every window.
    fonts.SetUpdateAllForms(true);
    fonts.SetIndexQuietly(-1);
    fonts.show();
    fonts.setFocus();
    fonts.setCurrentIndex(pick);
    EXPECT_EQ(other.font().family(), fonts.itemText(pick));
    EXPECT_EQ(fonts.font().family(), fonts.itemText(pick));
}

} // namespace
} // namespace orvane
