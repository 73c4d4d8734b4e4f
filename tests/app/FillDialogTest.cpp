// The fill dialog on a real drawing component: it shows the fill of the
// first selected figure and applies its pages through clicks.

#include "app/FillDialog.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "platform/BmpFile.h"
#include "platform/CanvasPath.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {
namespace {

// The tests drive real widgets with mouse clicks, so both the drawing and the dialog must be
// exposed on screen before any cell or button is used. A test calls square() when it needs a
// selected figure, prepares fills and folders, then calls bind() and works through the page and
// click helpers.
class FillDialogTest : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs with an invalid
    // folder or an unexposed drawing.
    void SetUp() override
    {
        ASSERT_TRUE(textures.isValid());
        drawing = std::make_unique<TQuarvel>();
        drawing->SetPageLayout(plA4);
        drawing->resize(600, 500);
        drawing->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(drawing.get()));
    }
    // A closed figure, selected and drawn (so it has its hit region).
    TFigure* square()
    {
        // The tests don't delete the returned pointer, and they reach the same figure through
        // Selection().front().
        TFigure* figure = drawing->Rectangle(0, 20, 20, 60, 60, 1, 0, 0, 0, clWhite, true);
        drawing->Refresh();
        // Handling pending events lets a queued paint run before the figure is returned. The first
        // test asserts RgnHandle straight after this call.
        QApplication::processEvents();
        return figure;
    }
    // Call this after the fill, texture folder and budget are set, because the tests expect the
    // dialog to have read them by the time it returns. A failed assertion in this helper ends only
    // the helper, not the calling test.
    void bind()
    {
        dialog.SetCadControl(drawing.get());
        dialog.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Form()));
    }
    TfrmFill& form() { return *dialog.Form(); }
    // Cell indexes are the numbers the figure stores as its hatch, gradient or built-in texture
    // style, starting at 1. The click goes to the centre to stay clear of neighbouring cells.
    void clickCell(TCellGrid* grid, int index)
    {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(index).center());
    }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Pages are 0 for hatches, 1 for gradients and 2 for textures. Clicking the tab rather than
    // setting the index takes the path a user takes.
    void page(int index)
    {
        QTabBar* bar = form().PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(form().PageControl1->currentIndex(), index);
    }
    // Each picture has 64 x 64 = 4096 pixels of one colour, so a single sampled pixel is enough to
    // tell which file a cell shows.
    void writeBmp(const QString& name, QColor colour)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        SaveBmpImageFile(image, textures.filePath(name).toStdString());
    }

    // Members are destroyed in reverse order: the dialog goes first, while its drawing still
    // exists, then the drawing, and the folder last. Keep this order when adding members.
    QTemporaryDir textures;
    std::unique_ptr<TQuarvel> drawing;
    TQVFillDlg dialog;
};

TEST_F(FillDialogTest, OpensOnThePageAndCellOfTheFigure)
{
    TFigure* figure = square();
    ASSERT_TRUE(figure->RgnHandle);
    // The fill is set before bind() so that the opening state is tested, and the second colour is
    // the one expected in bColorG.
    drawing->SetSelectionGradient(5, clWhite, 0x00FF00);
    bind();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Quarvel Fill Dialog"));
    EXPECT_EQ(form().PageControl1->currentWidget(), form().GradientPage);
    // Column 4, row 0.
    EXPECT_EQ(form().GradGrid->Selected(), TCellGrid::IndexOf(4, 0));
    EXPECT_EQ(form().bColorG->Color(), 0x00FF00);
    EXPECT_FALSE(form().CheckBox1->isVisible());

    // The dialog follows the selection's fill.
    drawing->SetSelectionHatch(8, 0xFF0000, clWhite, 3.5);
    dialog.LoadFromSelection();
    EXPECT_EQ(form().PageControl1->currentWidget(), form().HatchPage);
    // The numbers fit rows of six counted from 1: kind 8 is column 1, row 1, as 1 * 6 + 1 + 1 = 8,
    // and gradient 5 above is column 4, row 0.
    EXPECT_EQ(form().HatchGrid->Selected(), TCellGrid::IndexOf(1, 1));
    EXPECT_EQ(form().Edit1->text(), QStringLiteral("3.5"));
    EXPECT_EQ(form().fColor->Color(), 0xFF0000);
    EXPECT_TRUE(form().CheckBox1->isVisible());
}

TEST_F(FillDialogTest, CellsOutsideTheKindsCannotBeSelected)
{
    square();
    bind();
    page(0);
    // There are 11 hatch kinds, so cell 12 is the blank end of the second row. Testing 12 and then
    // 11 pins the limit from both sides; gradients do the same with 24 and 23.
    clickCell(form().HatchGrid, 12);
    EXPECT_NE(form().HatchGrid->Selected(), 12);
    clickCell(form().HatchGrid, 11);
    EXPECT_EQ(form().HatchGrid->Selected(), 11);
    page(1);
    clickCell(form().GradGrid, 24);
    EXPECT_NE(form().GradGrid->Selected(), 24);
    clickCell(form().GradGrid, 23);
    EXPECT_EQ(form().GradGrid->Selected(), 23);
}

TEST_F(FillDialogTest, TexturesFolderAddsRowsAndSkipsUnreadableFiles)
{
    const QColor colours[7] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::darkRed};
    for (int i = 0; i < 7; ++i)
        writeBmp(QStringLiteral("t%1.bmp").arg(i), colours[i]);
    QFile bad(textures.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file has the right extension and first two letters but no usable bitmap behind them. It
    // sorts before t0.bmp, so it would shift the later cells if it took one.
    bad.write("BM not really a bitmap");
    bad.close();
    drawing->SetTextureFolder(textures.path().toStdString());
    square();
    bind();

    // 24 built-in textures and 7 readable files make 31, which needs six rows of six. Cells 32 to
    // 36 are blank.
    EXPECT_EQ(form().TextureCount(), 31);
    EXPECT_EQ(form().TextureGrid->RowCount(), 6);
    page(2);
    EXPECT_FALSE(form().Panel1->isVisible());
    clickCell(form().TextureGrid, 32);
    EXPECT_NE(form().TextureGrid->Selected(), 32);
    clickCell(form().TextureGrid, 31);
    EXPECT_EQ(form().TextureGrid->Selected(), 31);

    // Cell 25 shows the first file, cell 31 the last.
    const QImage image = form().TextureGrid->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(form().TextureGrid->CellRect(25).center())), QColor(Qt::red));
    // Cell 30 is 25 + 5, so it shows t5.bmp, the yellow one.
    EXPECT_EQ(QColor(image.pixel(form().TextureGrid->CellRect(30).center())), QColor(Qt::yellow));

    // Applying the custom texture gives the figure its file name and scale.
    click(form().rbTBig);
    click(form().Button3);
    TFigure* figure = drawing->Selection().front();
    EXPECT_EQ(figure->BrushStyle, 23);
    // The style is 25 for a custom texture even though cell 31 was clicked; the file name tells
    // which one it is, here t6.bmp because 31 - 25 = 6.
    EXPECT_EQ(figure->TextureStyle, 25);
    EXPECT_EQ(figure->PictureFile(), "t6.bmp");
    EXPECT_EQ(figure->TextureScale(), 3);
}

// The folder's pictures together stay within the budget: those past it are
// left out, with one message saying how many.
TEST_F(FillDialogTest, TexturesPastTheFolderBudgetAreLeftOutWithAMessage)
{
    for (int i = 0; i < 5; ++i)
        writeBmp(QStringLiteral("t%1.bmp").arg(i), QColor(Qt::red).darker(100 + 10 * i));
    drawing->SetTextureFolder(textures.path().toStdString());
    square();
    auto script = std::make_unique<TScriptedDialogs>();
    // The plain pointer is taken before ownership moves into the override, so the recorded calls
    // can still be read afterwards.
    TScriptedDialogs* dialogs = script.get();
    script->AnswerMessage(IDOK);
    TDialogsOverride over(std::move(script));
    // Room for three 64 x 64 pictures and a little.
    form().TextureFolderBudget = 3 * 64 * 64 + 100;
    bind();

    // 24 built-in textures plus the three that fit. The other two are counted in a single message,
    // so one scripted answer is enough.
    EXPECT_EQ(form().TextureCount(), 27);
    EXPECT_EQ(form().CustomTextureNames(), (std::vector<std::string>{"t0.bmp", "t1.bmp", "t2.bmp"}));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text,
              "2 pictures of the texture folder were left out: together they are more than the textures may take "
              "in memory.");
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(FillDialogTest, TextureNameInAnotherCaseIsFound)
{
    writeBmp(QStringLiteral("a.bmp"), Qt::red);
    writeBmp(QStringLiteral("wood.bmp"), Qt::darkYellow);
    drawing->SetTextureFolder(textures.path().toStdString());
    square();
    drawing->SetSelectionCustomTexture("WOOD.BMP", 1);
    bind();
    // a.bmp takes cell 25 and wood.bmp 26. The lookup ignores case and gives -1 for a name the
    // folder lacks.
    EXPECT_EQ(form().FindCustomTexture("Wood.Bmp"), 26);
    EXPECT_EQ(form().FindCustomTexture("pine.bmp"), -1);
    EXPECT_EQ(form().PageControl1->currentWidget(), form().TexturePage);
    EXPECT_EQ(form().TextureGrid->Selected(), 26);
    EXPECT_TRUE(form().rbTSmall->isChecked());
}

TEST_F(FillDialogTest, TransparentBackgroundApplied)
{
    square();
    drawing->SetSelectionHatch(3, 0, clWhite, 2.0);
    bind();
    page(0);
    clickCell(form().HatchGrid, 4);
    ASSERT_TRUE(form().CheckBox1->isVisible());
    EXPECT_FALSE(form().CheckBox1->isChecked());
    click(form().CheckBox1);
    EXPECT_TRUE(form().CheckBox1->isChecked());
    EXPECT_TRUE(form().bColor->Hollow());
    // Text that is no number must not stop the apply or spoil the spacing, which is still expected
    // to be the 2.0 set at the start.
    form().Edit1->setText(QStringLiteral("not a number"));
    click(form().Button3);
    TFigure* figure = drawing->Selection().front();
    EXPECT_EQ(figure->BrushStyle, 21);
    EXPECT_EQ(figure->HatchStyle, 4);
    EXPECT_EQ(figure->FillColor2(), TColor(0x1FFFFFFF));
    EXPECT_DOUBLE_EQ(figure->HatchSpacing(), 2.0);
    // The dialog read the fill back: still transparent.
    EXPECT_TRUE(form().CheckBox1->isChecked());
}

TEST_F(FillDialogTest, ChosenColoursApplyAtOnce)
{
    square();
    bind();
    page(1);
    clickCell(form().GradGrid, 3);
    TColor offered = 0;
    // Replacing ChooseColor avoids a modal colour picker. The callback receives the starting
    // colour, writes the chosen one back through the reference and returns true to accept.
    form().ChooseColor = [&](TColor& colour) {
        offered = colour;
        colour = 0x0000FF;
        return true;
    };
    // Fore colour: no OK needed.
    click(form().SpeedButton1);
    TFigure* figure = drawing->Selection().front();
    EXPECT_EQ(figure->BrushStyle, 22);
    // Choosing a colour applies the whole page, so the gradient cell clicked earlier reaches the
    // figure too.
    EXPECT_EQ(figure->GradientStyle, 3);
    EXPECT_EQ(figure->BrushColor, 0x0000FF);

    // Back colour on the gradient page starts from the gradient swatch.
    form().bColor->SetColor(0x123456);
    form().bColorG->SetColor(0x654321);
    form().ChooseColor = [&](TColor& colour) {
        offered = colour;
        colour = 0x00FF00;
        return true;
    };
    click(form().SpeedButton2);
    EXPECT_EQ(offered, 0x654321);
    EXPECT_EQ(figure->FillColor2(), 0x00FF00);

    // Cancelled: nothing applied.
    form().ChooseColor = [](TColor&) { return false; };
    click(form().SpeedButton1);
    EXPECT_EQ(figure->BrushColor, 0x0000FF);
}

TEST_F(FillDialogTest, OkAppliesAndHidesCancelOnlyHides)
{
    square();
    bind();
    page(0);
    clickCell(form().HatchGrid, 2);
    click(form().Button2);
    EXPECT_FALSE(dialog.Visible());
    // Button2 cancels. This check relies on the square not starting with a hatch fill, whose style
    // is 21.
    EXPECT_NE(drawing->Selection().front()->BrushStyle, 21);
    dialog.Show();
    page(0);
    clickCell(form().HatchGrid, 2);
    click(form().Button1);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(drawing->Selection().front()->BrushStyle, 21);
    EXPECT_EQ(drawing->Selection().front()->HatchStyle, 2);
}

TEST_F(FillDialogTest, WithoutDrawingItSaysSo)
{
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = script.get();
    // Two answers are queued because both showing the dialog and pressing Button3 without a
    // drawing bring up the message.
    script->AnswerMessage(IDOK);
    script->AnswerMessage(IDOK);
    TDialogsOverride over(std::move(script));
    dialog.Show();
    click(form().Button3);
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[0].Text, "The Fill Dialog is not related with any Quarvel control!");
    EXPECT_EQ(dialogs->Calls()[1].Text, "The Fill Dialog is not related with any Quarvel control!");

    // A drawing that goes away leaves the dialog without one, and no listener behind.
    bind();
    drawing.reset();
    EXPECT_EQ(dialog.CadControl(), nullptr);
}

TEST_F(FillDialogTest, HatchPreviewsAreDrawn)
{
    bind();
    page(0);
    const QImage image = form().HatchGrid->grab().toImage();
    // The first and last hatch kinds stand for the range.
    for (int index : {1, 11}) {
        // Trimming four pixels from each side keeps the cell's frame out of the count, so the dark
        // pixels come from the pattern itself. Widget and image coordinates agree here only at a
        // device pixel ratio of 1.
        const QRect cell = form().HatchGrid->CellRect(index).adjusted(4, 4, -4, -4);
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20) << index;
    }
}

} // namespace
} // namespace orvane::test
