// Printing on a test printer (sheets kept as recordings or pixels) and on
// the Qt printer into a PDF file: one sheet or tiles, the metafile render,
// transparent pictures, the test page, jobs run by a host, and what a
// failure leaves behind.

#include "DocumentFixture.h"

#include "drawing/PrintLayout.h"
#include "figures/BMPObject.h"
#include "figures/Rectangle.h"
#include "platform/Canvas.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestPrinter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orvane::test {
namespace {

constexpr int kDpi = 100;

// A line that throws while it is drawn.
class ThrowingLine : public TLine {
public:
    using TLine::TLine;
    void Draw(TQVDrawEngine& engine, bool grayed) override
    {
        if (engine.Printing || Armed)
            throw std::runtime_error("cannot draw");
        TLine::Draw(engine, grayed);
    }
    bool Armed = false;
};

class Printing : public DocumentTest {
protected:
    TTestPrinter& UsePrinter(TPrinterMetrics metrics = TTestPrinter::A4(kDpi), bool images = false)
    {
        auto printer = std::make_unique<TTestPrinter>(std::move(metrics), images);
        TTestPrinter* raw = printer.get();
        // The one in force goes first, so the default comes back in between.
        printerInForce.reset();
        printerInForce = std::make_unique<TPrinterOverride>(std::move(printer));
        return *raw;
    }
    // The page in mm (custom layout).
    TestDrawing& MakePage(double width, double height)
    {
        auto& d = Make();
        d.SetPageLayout(plCustom);
        d.SetWorkWidth(width);
        d.SetWorkHeight(height);
        return d;
    }
    TRectangle* AddBox(double x1, double y1, double x2, double y2, int brushStyle, TColor fill)
    {
        auto box = TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, clBlack},
                                      {brushStyle, fill}, {doc->LayerAt(0), true, &doc->Model()});
        TRectangle* raw = box.get();
        doc->Model().AppendFigure(std::move(box));
        return raw;
    }
    static double PxPerMM() { return kDpi / 25.4; }
    // The Qt printer writing Pdf at Dpi on a sheet of Size laid Orientation,
    // with no margins, put in force.
    TQtPrinter& UsePdfPrinter(const QString& pdf, int dpi, QPageSize::PageSizeId size,
                              QPageLayout::Orientation orientation)
    {
        auto printer = std::make_unique<TQtPrinter>();
        TQtPrinter* raw = printer.get();
        QPrinter& qt = *printer->QtPrinter();
        qt.setOutputFormat(QPrinter::PdfFormat);
        qt.setResolution(dpi);
        qt.setPageSize(QPageSize(size));
        qt.setPageOrientation(orientation);
        qt.setFullPage(false);
        qt.setPageMargins(QMarginsF(0, 0, 0, 0));
        qt.setOutputFileName(pdf);
        printerInForce.reset();
        printerInForce = std::make_unique<TPrinterOverride>(std::move(printer));
        return *raw;
    }

    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
    std::unique_ptr<TPrinterOverride> printerInForce;
};

TEST_F(Printing, OneSheetOrTilesByThePageAndThePrinter)
{
    struct Case {
        const char* name;
        double width, height;
        bool autoTile;
        int sheets;
    } cases[] = {
        {"A4 on A4", 210, 297, true, 1},
        {"A3 landscape on A4", 420, 297, true, 3},
        {"A3 landscape, no tiling", 420, 297, false, 1},
        {"taller than the sheet", 210, 600, true, 3}, // (600 + 294) / 295 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestPrinter& printer = UsePrinter();
        auto& d = MakePage(c.width, c.height);
        d.AutoTilePrint = c.autoTile;
        AddLine(0, 10, c.width, 10);
        d.PrintDrawing("Job");
        ASSERT_EQ(printer.Jobs.size(), 1u);
        EXPECT_EQ(printer.LastJob().Title, "Job");
        EXPECT_TRUE(printer.LastJob().Ended);
        EXPECT_EQ(int(printer.LastJob().Sheets.size()), c.sheets);
        EXPECT_EQ(d.TileOriginX, 0);
        EXPECT_EQ(d.TileOriginY, 0);
    }
}

TEST_F(Printing, TilesStartEvery208MillimetresAndThePageIsWholeAfterwards)
{
    TTestPrinter& printer = UsePrinter();
    auto& d = MakePage(420, 297);
    d.SaveWithPreview = false;
    AddLine(0, 10, 420, 10);
    const auto previewBefore = d.CreatePreviewBitmap();
    d.PrintDrawing("Tiles");
    auto& sheets = printer.LastJob().Sheets;
    ASSERT_EQ(sheets.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // The line starts at x = 0 of the page: on sheet k at −(k × 208) mm.
        const TCanvasCall* move = sheets[size_t(k)].Recording->Last("MoveTo");
        ASSERT_NE(move, nullptr) << k;
        EXPECT_EQ(move->args[0], Round(-208.0 * k * PxPerMM())) << k;
        EXPECT_EQ(move->args[1], Round(10 * PxPerMM())) << k;
    }
    const auto previewAfter = d.CreatePreviewBitmap();
    EXPECT_EQ(previewAfter->Image(), previewBefore->Image());
    // The page bitmap starts at the page's corner again.
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("page.bmp").toStdString();
    d.SaveAsBitmap(bmp);
    const QImage page(QString::fromStdString(bmp));
    ASSERT_FALSE(page.isNull());
    const int y = Round(10 * d.DotsPerMilOrig());
    EXPECT_NE(page.pixel(2, y) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Printing, TransparentPictureShowsTheHatchUnderIt)
{
    // Hatch alone, then hatch with a picture whose left half is its
    // transparent colour (the bottom-left pixel's). The printer is finer
    // than the picture (180 dpi), so no hatch line is lost in the stretch.
    constexpr int dpi = 200;
    const double px = dpi / 25.4;
    auto print = [&](bool picture) {
        TTestPrinter& printer = UsePrinter(TTestPrinter::A4(dpi), true);
        MakePage(210, 297);
        AddBox(10, 10, 90, 60, bsCross, clBlue);
        if (picture) {
            TBitmap bits(300, 200);
            bits.Fill(clRed);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 150; ++x)
                    bits.SetPixel(x, y, clLime);
            auto pic = TBMPObject::CreateFromBitmap(bits, 20, 20, doc->LayerAt(0), true, &doc->Model());
            pic->SetTransparent(true);
            doc->Model().AppendFigure(std::move(pic));
        }
        doc->PrintDrawing("Hatch");
        return TBitmap(*printer.LastJob().Sheets.at(0).Image);
    };
    const TBitmap hatch = print(false);
    const TBitmap both = print(true);
    if (const QByteArray file = qgetenv("ORVANE_PRINT_PNG"); !file.isEmpty())
        both.Image().save(QString::fromLocal8Bit(file));
    // The picture is 300 × 200 px at 180 dpi: 42.3 × 28.2 mm from (20, 20);
    // its left half is transparent. Every hatch pixel there has a hatch
    // pixel of the print within 2 pixels.
    const int x0 = Round(22 * px), x1 = Round(39 * px), y0 = Round(22 * px), y1 = Round(46 * px);
    int hatchPixels = 0, missing = 0, paper = 0;
    auto inked = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (both.Pixel(x + dx, y + dy) != clWhite)
                    return true;
        return false;
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (hatch.Pixel(x, y) == clWhite) {
                paper += both.Pixel(x, y) == clWhite;
                continue;
            }
            ++hatchPixels;
            missing += !inked(x, y);
        }
    }
    EXPECT_GT(hatchPixels, 200);
    EXPECT_LT(missing, hatchPixels / 20);
    EXPECT_GT(paper, (x1 - x0) * (y1 - y0) / 2); // not filled over
    // The opaque half is the picture's.
    EXPECT_EQ(both.Pixel(Round(55 * px), Round(30 * px)), clRed);
}

TEST_F(Printing, TransparentPictureGoesOnTheSheetOpaquely)
{
    TTestPrinter& printer = UsePrinter();
    MakePage(210, 297);
    AddBox(10, 10, 90, 60, bsCross, clBlue);
    TBitmap bits(30, 20);
    bits.Fill(clLime);
    auto pic = TBMPObject::CreateFromBitmap(bits, 20, 20, doc->LayerAt(0), true, &doc->Model());
    pic->SetTransparent(true);
    doc->Model().AppendFigure(std::move(pic));
    doc->PrintDrawing("");
    const auto& sheet = *printer.LastJob().Sheets.at(0).Recording;
    EXPECT_EQ(sheet.Count("TransparentBlt"), 0u);
    EXPECT_GE(sheet.Count("StretchBlt"), 1u);
    EXPECT_EQ(doc->Engine().ViewBitmap, nullptr);
}

TEST_F(Printing, TestPageMarksFivePointsOfThePrintableArea)
{
    TTestPrinter& printer = UsePrinter(TTestPrinter::A4(300));
    auto& d = Make();
    d.PrintTestPage();
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(printer.LastJob().Title, "");
    const auto& sheet = *printer.LastJob().Sheets.at(0).Recording;
    const int pw = TTestPrinter::A4(300).PageWidth, ph = TTestPrinter::A4(300).PageHeight;
    std::vector<std::string> labels;
    for (const TCanvasCall* call : sheet.Find("TextOut"))
        labels.push_back(call->text);
    const auto label = [](int x, int y) { return "C(" + std::to_string(x) + "," + std::to_string(y) + ")"; };
    EXPECT_EQ(labels, (std::vector<std::string>{"C(50,100)", label(50, ph - 600), label(pw - 650, ph - 600),
                                                label(pw - 650, 100), label(pw / 2, ph / 2)}));
    const auto circles = sheet.Find("Ellipse");
    ASSERT_EQ(circles.size(), 5u);
    EXPECT_EQ(circles[0]->args, (std::vector<int>{48, 98, 52, 102}));
}

TEST_F(Printing, SheetsTooSmallAreRefusedAndJobCallsWithoutAJobDoNothing)
{
    auto& d = MakePage(420, 297);
    AddLine(0, 10, 100, 10);
    TPrinterMetrics tiny = TTestPrinter::A4(kDpi);
    tiny.PhysicalWidth = tiny.PageWidth = 4; // 1 mm
    TPrinterMetrics noResolution = TTestPrinter::A4(kDpi);
    noResolution.ResolutionX = noResolution.ResolutionY = 0;
    for (const TPrinterMetrics& m : {tiny, noResolution}) {
        TTestPrinter& printer = UsePrinter(m);
        const size_t messages = dialogs->Calls().size();
        d.PrintDrawing("x");
        d.WmfPrinting = true;
        d.PrintDrawing("x");
        d.WmfPrinting = false;
        EXPECT_TRUE(printer.Jobs.empty());
        EXPECT_EQ(dialogs->Calls().size(), messages + 2);
    }
    TTestPrinter& printer = UsePrinter();
    d.PrintByTiling("x", 1, 297);
    EXPECT_TRUE(printer.Jobs.empty());
    EXPECT_EQ(dialogs->Calls().back().Text, "The printer's sheet is too small to print on");

    d.PrnDoJob(true);
    d.PrnEndJob();
    d.PrnAbortJob();
    EXPECT_TRUE(printer.Jobs.empty());

    // A host's job: two renders on two sheets.
    d.PrnStartJob("Host");
    d.PrnDoJob(false);
    d.PrnDoJob(true);
    d.PrnEndJob();
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(printer.LastJob().Title, "Host");
    ASSERT_EQ(printer.LastJob().Sheets.size(), 2u);
    EXPECT_GE(printer.LastJob().Sheets[1].Recording->Count("LineTo"), 1u);
}

TEST_F(Printing, AFailureLeavesTheScalesOriginsAndNoOpenJob)
{
    auto& d = MakePage(420, 297);
    auto line = TFigure::New<ThrowingLine>(d.LayerAt(0), true, &d.Model());
    for (int n : {1, 2}) {
        line->SetBasePoint(n, DoublePoint(n == 1 ? 10 : 300, 10));
        line->SetPointAt(n, DoublePoint(n == 1 ? 10 : 300, 10));
    }
    ThrowingLine* raw = line.get();
    d.Model().AppendFigure(std::move(line));
    for (bool wmf : {false, true}) {
        SCOPED_TRACE(wmf);
        TTestPrinter& printer = UsePrinter();
        d.WmfPrinting = wmf;
        raw->Armed = wmf; // the metafile is recorded outside print mode
        EXPECT_THROW(d.PrintDrawing("x"), std::runtime_error);
        EXPECT_EQ(PenWidthFactor, 1.0);
        EXPECT_EQ(d.TileOriginX, 0);
        EXPECT_EQ(d.TileOriginY, 0);
        EXPECT_EQ(d.PageShiftY, 0);
        EXPECT_FALSE(printer.Printing());
        ASSERT_EQ(printer.Jobs.size(), 1u);
        EXPECT_TRUE(printer.LastJob().Aborted);
    }
    raw->Armed = false;
    d.WmfPrinting = false;
    // A printer that cannot start a job: its error goes to the caller.
    TTestPrinter& printer = UsePrinter();
    printer.FailNextJob = true;
    EXPECT_THROW(d.PrintDrawingAsWmf("x"), EPrinterError);
}

TEST_F(Printing, MetafileRenderTurnsAPageLongerThanTheSheetIntoOneJobPerPart)
{
    // Printable 200 × 287 mm; a page 500 × 150 turns and runs over 2 parts,
    // each a job of one sheet under the title: from the print command and
    // from a job a host runs alike.
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "host job" : "print command");
        TTestPrinter& printer = UsePrinter();
        auto& d = MakePage(500, 150);
        AddLine(0, 10, 500, 10);
        d.WmfPrinting = true;
        if (host) {
            d.PrnStartJob("Wmf");
            d.PrnDoJob(false);
            d.PrnEndJob();
        } else {
            d.PrintDrawing("Wmf");
        }
        ASSERT_EQ(printer.Jobs.size(), 2u);
        EXPECT_EQ(PenWidthFactor, 1.0);
        for (auto& job : printer.Jobs) {
            EXPECT_EQ(job.Title, "Wmf");
            EXPECT_TRUE(job.Ended);
            ASSERT_EQ(job.Sheets.size(), 1u);
            // The metafile is played onto each part's sheet.
            EXPECT_GT(job.Sheets[0].Recording->Calls().size(), 0u);
        }
        EXPECT_FALSE(printer.Printing());
    }
}

TEST_F(Printing, PenWidthsAreScreenPixelsOnTheSheetAsThroughAMetafile)
{
    // A 4-pixel line (1 mm at 4 pixels to the millimetre) comes out 1 mm
    // wide on a 300-dpi sheet either way: about 12 printer dots, not 4.
    constexpr int dpi = 300;
    for (bool metafile : {false, true}) {
        SCOPED_TRACE(metafile ? "through a metafile" : "direct");
        TTestPrinter& printer = UsePrinter(TTestPrinter::A4(dpi));
        auto& d = MakePage(190, 270);
        d.WmfPrinting = metafile;
        AddLine(10, 100, 180, 100)->PenWidth = 4;
        d.PrintDrawing("Pens");
        ASSERT_EQ(printer.Jobs.size(), 1u);
        int widest = 0;
        for (const TCanvasCall& call : printer.LastJob().Sheets[0].Recording->Calls())
            widest = std::max(widest, call.pen.Width());
        EXPECT_EQ(widest, Round(4 * dpi / 25.4 * 0.25));
        EXPECT_EQ(PenWidthFactor, 1.0);
    }
}

// The height of the first run of darker-than-half pixels down column X of
// a grey picture; 0 when there is none.
int darkRunIn(const QImage& page, int x)
{
    auto dark = [&](int y) { return qGray(page.pixel(x, y)) < 128; };
    int y = 0;
    while (y < page.height() && !dark(y))
        ++y;
    int run = 0;
    while (y + run < page.height() && dark(y + run))
        ++run;
    return run;
}

TEST_F(Printing, AnA3DrawingPrintedToPdfShowsAFourPixelLineOneMillimetreWide)
{
    // The whole road: the Qt printer writing a PDF file, the page rendered
    // back by pdftoppm and the line measured.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        ORVANE_SKIP_MISSING() << "pdftoppm is not installed: the PDF page cannot be rendered to measure the line";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("a3.pdf");
    UsePdfPrinter(pdf, 600, QPageSize::A3, QPageLayout::Landscape);

    auto& d = Make();
    d.SetPageLayout(plA3);
    d.SetPageOrient(poLandscape);
    ASSERT_DOUBLE_EQ(d.WorkWidth(), 420);
    AddLine(20, 100, 400, 100)->PenWidth = 4;
    d.PrintDrawing("A3");

    // Rendered at 254 dpi: 10 pixels to the millimetre.
    QProcess render;
    render.start(pdftoppm, {"-r", "254", "-gray", "-f", "1", "-l", "1", "-png", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
        ORVANE_SKIP_MISSING() << "pdftoppm could not render the page: " << render.readAllStandardError().toStdString();
    const QStringList pages = QDir(dir.path()).entryList({"page*.png"});
    ASSERT_EQ(pages.size(), 1);
    const QImage page(dir.filePath(pages[0]));
    ASSERT_FALSE(page.isNull());
    ASSERT_NEAR(page.width(), 4200, 5);
    // The line, measured at three places along it.
    for (int x : {400, 2100, 3800}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(darkRunIn(page, x), 10, 1.5) << "1 mm at 10 pixels to the millimetre";
    }
}

TEST(MetafileCorners, FiveWaysOntoTheSheet)
{
    const auto pt = [](double x, double y) { return DoublePoint(x, y); };
    struct Case {
        const char* name;
        double pw, ph, w, h;
        TDoublePoint first, third;
        int extra;
    } cases[] = {
        {"narrower, taller sheet: turned, more sheets", 200, 287, 500, 150, pt(150, 0), pt(0, 500), 1},
        {"turned, fits", 200, 287, 250, 150, pt(150, 0), pt(0, 250), 0},
        {"wider, shorter sheet: turned", 300, 100, 200, 287, pt(287, 0), pt(0, 200), 0},
        {"much larger: shrunk", 200, 287, 420, 594, pt(0, 0), pt(200, 287), 0},
        {"landscape on a wider sheet: moved", 287, 200, 290, 205, pt(-15, 0), pt(275, 205), 0},
        {"fits: plain", 200, 287, 200, 287, pt(0, 0), pt(200, 287), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMetafileCorners corners = ChooseMetafileCorners(c.pw, c.ph, c.w, c.h);
        EXPECT_EQ(corners.Corner[0], c.first);
        EXPECT_EQ(corners.Corner[2], c.third);
        EXPECT_EQ(corners.ExtraParts, c.extra);
    }
    // No usable sheet height: no further sheets.
    EXPECT_EQ(ChooseMetafileCorners(200, 0, 500, -1).ExtraParts, 0);
}

TEST_F(Printing, QtPrinterWritesOnePdfPagePerSheet)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const TPrinterMetrics m = UsePdfPrinter(pdf, 150, QPageSize::A4, QPageLayout::Portrait).Metrics();
    EXPECT_EQ(m.ResolutionX, 150);
    EXPECT_EQ(Round(m.PhysicalWidth / 150.0 * 25.4), 210);

    for (const auto& [width, pages] : {std::pair{420.0, 3}, std::pair{210.0, 1}}) {
        auto& d = MakePage(width, 297);
        AddLine(0, 10, width, 10);
        d.PrintDrawing("Orvane");
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/")
                      + bytes.count("/Type /Page>>") + bytes.count("/Type /Page "),
                  pages)
            << width;
    }
}

} // namespace
} // namespace orvane::test
