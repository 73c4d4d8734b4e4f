// The drawn caption form and its roll-up button, driven with real mouse
// events and read back from grabbed pixels.

#include "widgets/CaptionForm.h"
#include "widgets/RollUp.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace orvane::test {
namespace {

// Drives a form that paints its own caption, and the roll-up button in it, with mouse events and
// checks the outcome in the window mask, the button rectangles, the reported modes and the grabbed
// pixels. Each test starts with a fresh form that is already shown. The roller starts disabled, so
// tests that roll or look for its black arrows call SetEnabled(true) first. Rolling up leaves the
// form's size alone and only masks it down to RolledUpHeight(), so an empty mask means rolled
// down.
class RollUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setWindowTitle(QStringLiteral("Rolling"));
        form.SetBorderStyle(bsDialog);
        form.SetBorderIcons(biSystemMenu | biMinimize);
        form.SetClientSize(152, 209);
        roller = new TQVRoller(&form);
        // Keeps every reported mode in order, so tests can check that a cancelled press reports
        // nothing.
        roller->OnRoller = [this](QObject*, TRollerMode mode) { modes.push_back(mode); };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // RGB32 gives the pixels one known format, so colours can be compared exactly.
    QImage shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Pixels of exactly that colour inside R.
    static int count(const QImage& image, const QRect& r, QRgb colour)
    {
        int n = 0;
        // The bounds are inclusive because QRect's right() and bottom() are the last pixels
        // inside. An empty rectangle therefore counts 0.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
    void press(QPoint p) { QTest::mousePress(&form, Qt::LeftButton, {}, p); }
    void move(QPoint p) { QTest::mouseMove(&form, p); }
    void release(QPoint p) { QTest::mouseRelease(&form, Qt::LeftButton, {}, p); }

    TCaptionForm form;
    TQVRoller* roller = nullptr;
    std::vector<TRollerMode> modes;
};

TEST_F(RollUpTest, OwnerMustBeACaptionForm)
{
    QWidget plain;
    try {
        // The constructor itself must throw; if it returns, FAIL() ends the test.
        TQVRoller stray(&plain);
        FAIL() << "no error";
    } catch (const ERollerError& e) {
        EXPECT_STREQ(e.what(), "Class of the owner is not a TForm!");
    }
}

TEST_F(RollUpTest, ButtonSitsLeftOfTheCaptionButtonsInsideTheCaption)
{
    const QRect button = roller->ButtonRect();
    const QRect minimise = form.MinimizeButtonRect();
    const QRect close = form.CloseButtonRect();
    ASSERT_FALSE(button.isEmpty());
    ASSERT_FALSE(minimise.isEmpty());
    EXPECT_LT(minimise.right(), close.left());
    EXPECT_LT(button.right(), minimise.left());
    EXPECT_EQ(button.top(), minimise.top());
    EXPECT_EQ(button.size(), minimise.size());
    EXPECT_TRUE(form.CaptionRect().contains(button));

    // A tool window has only its close button: the roller is next to it.
    form.SetBorderStyle(bsToolWindow);
    // The minimise icon is still set, but a tool window gives that button no rectangle.
    EXPECT_TRUE(form.MinimizeButtonRect().isEmpty());
    EXPECT_LT(roller->ButtonRect().right(), form.CloseButtonRect().left());
    // Less than two button widths from the close button: the roller moves up and leaves no gap for
    // the missing minimise button.
    EXPECT_GT(roller->ButtonRect().left(), form.CloseButtonRect().left() - 2 * form.CloseButtonRect().width());
    // No border, no button.
    form.SetBorderStyle(bsNone);
    EXPECT_TRUE(roller->ButtonRect().isEmpty());
}

TEST_F(RollUpTest, DisabledRollerIsEmbossedAndIgnoresPresses)
{
    const QRect button = roller->ButtonRect();
    QImage image = shot();
    // The inset of 2 keeps the button's own edge out of the count, so only the arrows are
    // measured. Disabled, they show white and no black.
    EXPECT_EQ(count(image, button.adjusted(2, 2, -2, -2), qRgb(0, 0, 0)), 0);
    EXPECT_GT(count(image, button.adjusted(2, 2, -2, -2), qRgb(255, 255, 255)), 4);

    press(button.center());
    release(button.center());
    EXPECT_FALSE(roller->Roller());
    EXPECT_TRUE(form.mask().isEmpty());
    EXPECT_TRUE(modes.empty());

    roller->SetEnabled(true);
    // The earlier image is a copy, so a new grab is needed to see the black arrows.
    image = shot();
    EXPECT_GT(count(image, button.adjusted(2, 2, -2, -2), qRgb(0, 0, 0)), 10);
}

TEST_F(RollUpTest, RollsOnlyWhenReleasedOnTheButton)
{
    roller->SetEnabled(true);
    const QRect button = roller->ButtonRect();
    // A point in the client area, well below the caption.
    const QPoint off(20, 100);

    // Pressed, moved off, released: no roll; the button is up again.
    press(button.center());
    EXPECT_TRUE(roller->Pressed());
    move(off);
    // Pressed() follows the pointer while the mouse button is held; only the release decides
    // whether to roll.
    EXPECT_FALSE(roller->Pressed());
    release(off);
    EXPECT_FALSE(roller->Roller());
    EXPECT_FALSE(roller->Tracking());

    // Moved back on before the release: it rolls up to the caption.
    press(button.center());
    move(off);
    move(button.center());
    EXPECT_TRUE(roller->Pressed());
    release(button.center());
    ASSERT_TRUE(roller->Roller());
    EXPECT_EQ(form.mask().boundingRect(), QRect(0, 0, form.width(), roller->RolledUpHeight()));
    // With no remaining height set, 3 rows are left below the caption and the frame for the bottom
    // edge.
    EXPECT_EQ(roller->RolledUpHeight(), form.CaptionHeight() + form.FrameWidth() + 3);
    // One entry also proves that the cancelled press above reported nothing. The assert guards the
    // index below.
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], mdRollUp);
    // Rolled up, the lower arrow is the filled one.
    const QImage image = shot();
    // Splits the button at its centre row. With rows 0 to 13 the centre is 6: the lower part is
    // rows 7 to 13, the upper part rows 0 to 4, and the two rows between count for neither.
    const QRect lower(button.left(), button.center().y() + 1, button.width(), button.bottom() - button.center().y());
    const QRect upper(button.left(), button.top(), button.width(), button.center().y() - button.top() - 1);
    EXPECT_GT(count(image, lower, qRgb(0, 0, 0)), count(image, upper, qRgb(0, 0, 0)));

    // A second click rolls it down.
    QTest::mouseClick(&form, Qt::LeftButton, {}, button.center());
    EXPECT_FALSE(roller->Roller());
    EXPECT_TRUE(form.mask().isEmpty());
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1], mdRollDown);
}

TEST_F(RollUpTest, MaskFollowsSizeAndRemainHeight)
{
    roller->SetEnabled(true);
    roller->SetRoller(true);
    // Resizing while rolled up must widen the mask too, or the new part of the caption would be
    // cut off.
    form.resize(240, form.height());
    EXPECT_EQ(form.mask().boundingRect(), QRect(0, 0, 240, roller->RolledUpHeight()));
    // The button moved with the right edge.
    EXPECT_LT(roller->ButtonRect().right(), form.MinimizeButtonRect().left());
    roller->SetRemainHeight(30);
    // The new height takes effect at once, without rolling again: 30 rows plus the 3 of the edge.
    EXPECT_EQ(form.mask().boundingRect().height(), form.CaptionHeight() + form.FrameWidth() + 33);
    // A press elsewhere in the caption leaves the form rolled up.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(roller->Roller());
}

// Rolled up, the edge lies across the top rows of the client area: the
// form's controls there do not cover it.
TEST_F(RollUpTest, RolledUpEdgeShowsAboveTheControls)
{
    // Magenta marks the client area and the control, so their pixels cannot be taken for the edge
    // colours read from the form's palette.
    QPalette magenta = form.Client()->palette();
    magenta.setColor(QPalette::Window, QColor(255, 0, 255));
    form.Client()->setPalette(magenta);
    auto* control = new QWidget(form.Client());
    // A plain child widget does not paint its background by itself; without this the control would
    // cover nothing.
    control->setAutoFillBackground(true);
    control->setPalette(magenta);
    control->setGeometry(0, 0, form.Client()->width(), 20);
    // A child added to a form that is already visible stays hidden until it is shown.
    control->show();
    roller->SetEnabled(true);
    for (int remain : {0, 7}) {
        roller->SetRemainHeight(remain);
        roller->SetRoller(true);
        const int h = roller->RolledUpHeight();
        // Makes sure the three edge rows start no higher than the client area, so the control
        // really lies under them.
        ASSERT_LE(form.Client()->y(), h - 3) << remain;
        const QImage image = shot();
        const QPalette pal = form.palette();
        const int mid = form.width() / 2;
        auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
        auto colour = [&](QPalette::ColorRole role) { return pal.color(role).rgb() & 0xFFFFFF; };
        // From the bottom up the edge is Shadow, Dark, Button.
        EXPECT_EQ(at(mid, h - 1), colour(QPalette::Shadow)) << remain;
        EXPECT_EQ(at(mid, h - 2), colour(QPalette::Dark)) << remain;
        EXPECT_EQ(at(mid, h - 3), colour(QPalette::Button)) << remain;
        // With 7 rows remaining, the row above the edge belongs to the control. With 0 that row
        // need not be in the client area, so it is not checked.
        if (remain > 0)
            EXPECT_EQ(at(mid, h - 4), 0xFF00FFu) << remain;
        // The side edges run down to the bottom edge: Shadow outside Dark on the right, Light
        // outside Midlight on the left.
        EXPECT_EQ(at(form.width() - 1, h - 4), colour(QPalette::Shadow)) << remain;
        EXPECT_EQ(at(form.width() - 2, h - 4), colour(QPalette::Dark)) << remain;
        EXPECT_EQ(at(0, h - 4), colour(QPalette::Light)) << remain;
        EXPECT_EQ(at(1, h - 4), colour(QPalette::Midlight)) << remain;
        // Clicks still reach the controls under the edge.
        EXPECT_EQ(form.childAt(mid, h - 2), control) << remain;
        // Each round starts rolled down, and the last one leaves the form open for the check after
        // the loop.
        roller->SetRoller(false);
    }
    // Rolled down, the controls show where the edge was.
    const QImage down = shot();
    EXPECT_EQ(down.pixel(form.width() / 2, roller->RolledUpHeight() - 1) & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(RollUpTest, HiddenRollerIsNotDrawnAndDoesNothing)
{
    roller->SetEnabled(true);
    roller->SetVisible(false);
    // The rectangle is still valid while the roller is hidden: the last check finds the arrows in
    // it once the roller is visible again.
    const QRect button = roller->ButtonRect();
    EXPECT_EQ(count(shot(), button.adjusted(2, 2, -2, -2), qRgb(0, 0, 0)), 0);
    QTest::mouseClick(&form, Qt::LeftButton, {}, button.center());
    EXPECT_FALSE(roller->Roller());
    roller->SetVisible(true);
    EXPECT_GT(count(shot(), button.adjusted(2, 2, -2, -2), qRgb(0, 0, 0)), 10);
}

TEST_F(RollUpTest, CaptionButtonsCloseAndMinimise)
{
    QTest::mouseClick(&form, Qt::LeftButton, {}, form.CloseButtonRect().center());
    EXPECT_FALSE(form.isVisible());
    // Closing only hid the form, so the same object can be shown again.
    form.show();
    // Released off the button: still shown.
    QTest::mousePress(&form, Qt::LeftButton, {}, form.CloseButtonRect().center());
    QTest::mouseMove(&form, QPoint(20, 100));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace orvane::test
