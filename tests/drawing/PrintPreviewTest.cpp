// The print preview: where the sheet goes (a pure function of the box and
// the printer), the form's picture read back, its buttons by real clicks.

#include "DocumentFixture.h"

#include "drawing/PrintLayout.h"
#include "drawing/PrintPreviewForm.h"
#include "figures/Rectangle.h"
#include "tests/support/TestPrinter.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace orvane::test {
namespace {

TEST(PreviewLayout, SheetInTheBoxWithMarginsOfAtLeastThreePixels)
{
    TPrinterMetrics m = TTestPrinter::A4(300);
    // Five pixels stay free on each side, so the sheet has 459 × 499 to fit in. The height limits,
    // as 459 / 2480 is about 0.185.
    const TPreviewLayout l = ComputePreviewLayout(469, 509, m);
    // s = min(459 / 2480, 499 / 3508) = 0.14225...
    const double s = 499.0 / 3508;
    // The numbers are 353 × 499 pixels, which centres the sheet at Left = 58 and Top = 5.
    EXPECT_EQ(l.PageWidth, Round(2480 * s));
    EXPECT_EQ(l.PageHeight, Round(3508 * s));
    EXPECT_EQ(l.Left, (469 - l.PageWidth) / 2);
    EXPECT_EQ(l.Top, (509 - l.PageHeight) / 2);
    EXPECT_EQ(l.MarginX, Round(m.PhysicalOffsetX * s));
    // A tolerance is needed because PageWidth is already rounded to whole pixels.
    EXPECT_NEAR(l.PixelsPerMM, l.PageWidth / 210.0, 0.01);

    m.PhysicalOffsetX = m.PhysicalOffsetY = 0;
    const TPreviewLayout flush = ComputePreviewLayout(469, 509, m);
    // With no offset the scaled margin would be 0; it is raised to 3 so that the margin line stays
    // apart from the sheet's edge.
    EXPECT_EQ(flush.MarginX, 3);
    EXPECT_EQ(flush.MarginY, 3);
}

TEST(PreviewLayout, OrientationReproportionsAndEmptyMetricsGiveADefaultSheet)
{
    TPrinterMetrics portrait = TTestPrinter::A4(300);
    TPrinterMetrics landscape = portrait;
    std::swap(landscape.PhysicalWidth, landscape.PhysicalHeight);
    const TPreviewLayout p = ComputePreviewLayout(469, 509, portrait);
    const TPreviewLayout l = ComputePreviewLayout(469, 509, landscape);
    EXPECT_GT(p.PageHeight, p.PageWidth);
    EXPECT_GT(l.PageWidth, l.PageHeight);
    // 459 / 3508 is about 0.131 and 499 / 2480 about 0.201, so the smaller ratio now comes from
    // the width.
    EXPECT_EQ(l.PageWidth, 459); // the width now limits

    // Two kinds of unusable metrics: all defaults, and an A4 sheet with no horizontal resolution.
    // Both must give an upright sheet and a finite scale.
    for (TPrinterMetrics bad : {TPrinterMetrics{}, [] {
             TPrinterMetrics m = TTestPrinter::A4(300);
             m.ResolutionX = 0;
             return m;
         }()}) {
        const TPreviewLayout z = ComputePreviewLayout(469, 509, bad);
        EXPECT_GT(z.PageWidth, 0);
        EXPECT_GT(z.PageHeight, z.PageWidth);
        EXPECT_TRUE(std::isfinite(z.PixelsPerMM));
        EXPECT_GT(z.PixelsPerMM, 0);
    }
    // A box too small for any sheet: nothing, and nothing odd.
    const TPreviewLayout none = ComputePreviewLayout(5, 5, portrait);
    // Taking 10 from a box of 5 leaves less than nothing, so the size has to stop at 0 and not
    // turn negative.
    EXPECT_EQ(none.PageWidth, 0);
    EXPECT_EQ(none.PageHeight, 0);
}

// A drawing whose printer commands are recorded; command 8 turns the sheet.
class PreviewDrawing : public TestDrawing {
public:
    std::vector<int> Commands;
    // Not owned; while it is null, command 8 is recorded but turns nothing.
    TTestPrinter* Printer = nullptr;
    void ExecuteTBCommand(int32_t command) override
    {
        Commands.push_back(command);
        if (command == 8 && Printer) {
            // The metrics are copied, changed and set again. Sheet and printable area are swapped
            // together so that they keep matching.
            TPrinterMetrics m = Printer->Metrics();
            std::swap(m.PhysicalWidth, m.PhysicalHeight);
            std::swap(m.PageWidth, m.PageHeight);
            Printer->SetMetrics(m);
        }
    }
};

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto printer = std::make_unique<TTestPrinter>(TTestPrinter::A4(300));
        // Taken before the move, since the override owns the printer from the next line on.
        testPrinter = printer.get();
        printerInForce = std::make_unique<TPrinterOverride>(std::move(printer));
        drawing.Printer = testPrinter;
        drawing.SetPageLayout(plA4);
        // A blue box from (20, 20) to (190, 100) mm; the picture test samples a point inside it.
        auto box = TRectangle::Create(DoublePoint(20, 20), DoublePoint(190, 100), {1, 0, clBlack},
                                      {bsSolid, clBlue}, {drawing.LayerAt(0), true, &drawing.Model()});
        drawing.Model().AppendFigure(std::move(box));
    }

    TTestPrinter* testPrinter = nullptr;
    // Declared before drawing, so it is destroyed after it and the test printer stays in force for
    // the drawing's whole life.
    std::unique_ptr<TPrinterOverride> printerInForce;
    PreviewDrawing drawing;
};

TEST_F(PrintPreview, FormShowsTheSheetShadowFiguresAndMargins)
{
    TfrmPrv form;
    form.SetDrawing(&drawing);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "Print Preview");
    EXPECT_EQ(form.prnLabel->text(), "Selected Printer: Test Printer");
    const QImage image = form.RenderPreview();
    // To look at it: ORVANE_PREVIEW_PNG=<file>.
    if (const QByteArray file = qgetenv("ORVANE_PREVIEW_PNG"); !file.isEmpty())
        form.grab().save(QString::fromLocal8Bit(file));
    // The layout comes from the form, so the sample points follow the size the box really has.
    const TPreviewLayout l = form.Layout();
    // The mask drops the alpha byte and leaves 0xRRGGBB.
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    // The shadow beyond the sheet's right and bottom edges.
    EXPECT_EQ(at(l.Left + l.PageWidth + 2, l.Top + l.PageHeight / 2), 0x808080u);
    // The sheet, white inside the margins; the box at the printer's scale.
    EXPECT_EQ(at(l.Left + l.PageWidth / 2, l.Top + l.PageHeight - l.MarginY - 5), 0xFFFFFFu);
    const double p = l.PixelsPerMM;
    // The page point (100, 60) mm lies inside the blue box; multiplied by the pixels per
    // millimetre and moved by the sheet's corner, it becomes a picture pixel.
    EXPECT_EQ(at(l.Left + Round(100 * p), l.Top + Round(60 * p)), 0x0000FFu);
    // Red margin lines.
    EXPECT_EQ(at(l.Left + l.MarginX, l.Top + l.PageHeight / 2), 0xFF0000u);
    EXPECT_EQ(at(l.Left + l.PageWidth / 2, l.Top + l.PageHeight - l.MarginY), 0xFF0000u);
    // Grabbed from the screen too.
    const QImage grabbed = form.pbox->grab().toImage();
    EXPECT_EQ(grabbed.pixel(l.Left + Round(100 * p), l.Top + Round(60 * p)) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PrintPreview, SetupRereadsThePrinterAndPrintRunsTheCommand)
{
    TfrmPrv form;
    form.SetDrawing(&drawing);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const TPreviewLayout before = form.Layout();
    // This button runs command 8, which swaps the printer's sizes, so the next layout shows
    // whether the form read them again.
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    const TPreviewLayout after = form.Layout();
    EXPECT_GT(before.PageHeight, before.PageWidth);
    EXPECT_GT(after.PageWidth, after.PageHeight);
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    // Setup gave 8 and print gave 6, in the order of the clicks.
    EXPECT_EQ(drawing.Commands, (std::vector<int>{8, 6}));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PrintPreview, TheDocumentShowsTheFormModally)
{
    bool seen = false;
    // Queued before PrintPreview, which does not return until the form closes; the timer fires
    // inside the form's own event loop.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmPrv*>(QApplication::activeModalWidget());
        seen = form != nullptr;
        // Whatever modal window is up gets closed, so a wrong one fails the test and does not hang
        // it.
        if (form)
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        else if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    drawing.PrintPreview();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace orvane::test
