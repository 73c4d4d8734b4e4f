#pragma once
// The current printer: its sheet in device pixels, its resolution, and one
// job at a time with a canvas on the current sheet. The default one stands
// on QPrinter (the system's default printer, or a PDF file at A4 when there
// is none); the print dialogs work on its QPrinter. Tests put their own in
// place with SetPrinter.

#include <memory>
#include <stdexcept>
#include <string>

class QPrinter;

namespace orvane {

class TCanvas;
class TQtCanvas;

// A printer that cannot do what was asked (no printer, a job that cannot start).
class EPrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SPrinterJobFailed = "The print job could not be started";
inline constexpr const char* SPrintingInProgress = "Printing in progress";

// What the device reports about its sheet, in device pixels.
struct TPrinterMetrics {
    std::string Name;
    // The whole sheet.
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    // The corner of the printable area on the sheet.
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    // The printable area; the canvas's origin is its corner.
    int PageWidth = 0;
    int PageHeight = 0;
    // Pixels per inch.
    int ResolutionX = 0;
    int ResolutionY = 0;
};

class TPrinter {
public:
    virtual ~TPrinter() = default;

    virtual TPrinterMetrics Metrics() const = 0;
    // Names the next job.
    virtual void SetTitle(const std::string& title) = 0;
    // Starts a job on its first sheet; raises EPrinterError when it cannot.
    virtual void BeginDoc() = 0;
    // The next sheet of the job in progress (nothing without a job).
    virtual void NewPage() = 0;
    // Finishes the job in progress (nothing without a job).
    virtual void EndDoc() = 0;
    // Drops the job in progress (nothing without a job).
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;
    // The canvas on the current sheet; only while a job is in progress.
    virtual TCanvas& Canvas() = 0;
    // The Qt printer behind it, for the print and page set-up dialogs; null
    // when there is none.
    virtual QPrinter* QtPrinter() { return nullptr; }
};

class TQtPrinter : public TPrinter {
public:
    TQtPrinter();
    ~TQtPrinter() override;

    TPrinterMetrics Metrics() const override;
    void SetTitle(const std::string& title) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return canvas_ != nullptr; }
    TCanvas& Canvas() override;
    QPrinter* QtPrinter() override { return printer_.get(); }

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<TQtCanvas> canvas_;
};

// The printer in force (a TQtPrinter made on first use unless replaced).
TPrinter& Printer();
// Replaces the printer in force; returns the one replaced. Null restores a
// new default one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

} // namespace orvane
