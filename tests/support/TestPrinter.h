#pragma once
// A printer for tests: reports the metrics it is given and keeps every sheet
// of every job, either as a recording canvas (calls) or as a white bitmap
// (pixels). Put one in force with TPrinterOverride.

#include "platform/Bitmap.h"
#include "platform/Printer.h"
#include "platform/RecordingCanvas.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class TTestPrinter : public TPrinter {
public:
    // A sheet of the metrics' page size (one pixel per device pixel when Images is set).
    struct TSheet {
        std::unique_ptr<TRecordingCanvas> Recording;
        std::unique_ptr<TBitmap> Image;
        TCanvas& Canvas() { return Recording ? static_cast<TCanvas&>(*Recording) : Image->Canvas(); }
    };
    struct TJob {
        std::string Title;
        std::vector<TSheet> Sheets;
        bool Ended = false;
        bool Aborted = false;
    };

    explicit TTestPrinter(TPrinterMetrics metrics, bool images = false) : metrics_(std::move(metrics)), images_(images)
    {
    }
    // A4 portrait at Dpi, with a 5-mm unprintable margin all round.
    static TPrinterMetrics A4(int dpi = 300)
    {
        TPrinterMetrics m;
        m.Name = "Test Printer";
        m.ResolutionX = m.ResolutionY = dpi;
        m.PhysicalWidth = int(210 / 25.4 * dpi + 0.5);
        m.PhysicalHeight = int(297 / 25.4 * dpi + 0.5);
        m.PhysicalOffsetX = m.PhysicalOffsetY = int(5 / 25.4 * dpi + 0.5);
        m.PageWidth = m.PhysicalWidth - 2 * m.PhysicalOffsetX;
        m.PageHeight = m.PhysicalHeight - 2 * m.PhysicalOffsetY;
        return m;
    }

    TPrinterMetrics Metrics() const override { return metrics_; }
    void SetMetrics(const TPrinterMetrics& metrics) { metrics_ = metrics; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void BeginDoc() override
    {
        if (current_)
            throw EPrinterError(SPrintingInProgress);
        if (FailNextJob) {
            FailNextJob = false;
            throw EPrinterError(SPrinterJobFailed);
        }
        Jobs.push_back(TJob{title_, {}, false, false});
        current_ = &Jobs.back();
        addSheet();
    }
    void NewPage() override
    {
        if (current_)
            addSheet();
    }
    void EndDoc() override
    {
        if (!current_)
            return;
        current_->Ended = true;
        current_ = nullptr;
    }
    void Abort() override
    {
        if (!current_)
            return;
        current_->Aborted = true;
        current_ = nullptr;
    }
    bool Printing() const override { return current_ != nullptr; }
    TCanvas& Canvas() override
    {
        if (!current_)
            throw EPrinterError("The printer is not printing");
        return current_->Sheets.back().Canvas();
    }

    // Jobs in the order they started.
    std::vector<TJob> Jobs;
    bool FailNextJob = false;
    TJob& LastJob() { return Jobs.back(); }

private:
    void addSheet()
    {
        TSheet sheet;
        if (images_) {
            sheet.Image = std::make_unique<TBitmap>(std::max(1, metrics_.PageWidth), std::max(1, metrics_.PageHeight));
            sheet.Image->Fill(clWhite);
        } else {
            sheet.Recording = std::make_unique<TRecordingCanvas>(TSize{metrics_.PageWidth, metrics_.PageHeight});
        }
        current_->Sheets.push_back(std::move(sheet));
    }

    TPrinterMetrics metrics_;
    bool images_;
    std::string title_;
    TJob* current_ = nullptr;
};

// Puts a printer in force for the life of this guard.
class TPrinterOverride {
public:
    explicit TPrinterOverride(std::unique_ptr<TPrinter> printer) : previous_(SetPrinter(std::move(printer))) {}
    ~TPrinterOverride() { SetPrinter(std::move(previous_)); }
    TPrinterOverride(const TPrinterOverride&) = delete;
    TPrinterOverride& operator=(const TPrinterOverride&) = delete;

private:
    std::unique_ptr<TPrinter> previous_;
};

} // namespace orvane::test
