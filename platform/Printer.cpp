/*
 * Runs print jobs by painting through a TQtCanvas on a QPrinter, and keeps the one printer in
 * force. The canvas is also the job's state: BeginDoc makes it, EndDoc and Abort drop it, and a
 * null canvas means no job. Printer and SetPrinter share one slot, filled on demand.
 */
#include "platform/Printer.h"

#include "platform/QtCanvas.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPrinter>

namespace orvane {

TQtPrinter::TQtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TQtPrinter::~TQtPrinter()
{
    // A job left open ends with the printer (what was drawn is kept).
    EndDoc();
}

TPrinterMetrics TQtPrinter::Metrics() const
{
    TPrinterMetrics m;
    m.Name = printer_->printerName().toStdString();
    if (m.Name.empty())
        m.Name = printer_->outputFormat() == QPrinter::PdfFormat ? "PDF" : "Default";
    const int resolution = printer_->resolution();
    const QPageLayout layout = printer_->pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    m.PhysicalWidth = full.width();
    m.PhysicalHeight = full.height();
    m.PhysicalOffsetX = paint.left() - full.left();
    m.PhysicalOffsetY = paint.top() - full.top();
    m.PageWidth = paint.width();
    m.PageHeight = paint.height();
    m.ResolutionX = resolution;
    m.ResolutionY = resolution;
    return m;
}

void TQtPrinter::SetTitle(const std::string& title)
{
    if (!Printing())
        printer_->setDocName(QString::fromStdString(title));
}

void TQtPrinter::BeginDoc()
{
    if (Printing())
        throw EPrinterError(SPrintingInProgress);
    // Held locally until the painter is known to run: when the throw below drops it, canvas_ stays
    // null and BeginDoc can be tried again.
    auto canvas = std::make_unique<TQtCanvas>(*printer_);
    // The painter starts the job; a printer that refuses leaves it inactive.
    if (!canvas->Painter().isActive())
        throw EPrinterError(SPrinterJobFailed);
    canvas_ = std::move(canvas);
}

void TQtPrinter::NewPage()
{
    if (canvas_)
        canvas_->NewPage();
}

void TQtPrinter::EndDoc()
{
    if (!canvas_)
        return;
    canvas_->EndPaint();
    canvas_.reset();
}

void TQtPrinter::Abort()
{
    if (!canvas_)
        return;
    // Must come before the canvas goes, whose destructor ends the painter and would finish the job
    // normally.
    printer_->abort();
    canvas_.reset();
}

TCanvas& TQtPrinter::Canvas()
{
    if (!canvas_)
        throw EPrinterError("The printer is not printing");
    return *canvas_;
}

namespace {

std::unique_ptr<TPrinter>& printerInForce()
{
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

} // namespace

TPrinter& Printer()
{
    auto& printer = printerInForce();
    if (!printer) {
        // The Qt printer goes with the application, not after it.
        static const bool dropAtExit = [] {
            // Registered once, even when a default is made again after SetPrinter(nullptr); it
            // drops whatever printer is in the slot by then.
            qAddPostRoutine([] { printerInForce().reset(); });
            return true;
        }();
        (void)dropAtExit;
        printer = std::make_unique<TQtPrinter>();
    }
    return *printer;
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer)
{
    // The caller now owns the old printer, null if none was made yet; references got from
    // Printer() live only as long as it does.
    std::unique_ptr<TPrinter> previous = std::move(printerInForce());
    printerInForce() = std::move(printer);
    return previous;
}

} // namespace orvane
