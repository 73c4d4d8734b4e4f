#pragma once
// The print preview: the drawing on a sheet of the current printer, in the
// printer's proportions with a drop shadow, clipped to the printable area,
// with red lines at the unprintable margins; buttons for the printer set-up
// and printing (the drawing's commands 8 and 6).

#include "drawing/PrintLayout.h"
#include "platform/Bitmap.h"
#include "platform/Printer.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace orvane {

class TQVDrawing;

class TfrmPrv : public QDialog {
    Q_OBJECT
public:
    // Client 493 × 586, "Print Preview".
    explicit TfrmPrv(QWidget* parent = nullptr);
    ~TfrmPrv() override;

    // Previews Drawing: reads the printer and shows the form modally.
    int ShowFor(TQVDrawing* drawing);
    // Sets the drawing and reads the printer without showing.
    void SetDrawing(TQVDrawing* drawing);
    // The current printer's metrics and name into the form.
    void ReadPrinter();
    const TPrinterMetrics& Metrics() const { return metrics_; }

    // What the paint box shows at its current size.
    QImage RenderPreview();
    TPreviewLayout Layout() const;

    QLabel* prnLabel = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* pbox = nullptr;
    QPushButton* BitBtn1 = nullptr; // Close
    QPushButton* BitBtn2 = nullptr; // Setup
    QPushButton* BitBtn3 = nullptr; // Print

private:
    void BitBtn2Click();
    void BitBtn3Click();

    TQVDrawing* drawing_ = nullptr;
    TPrinterMetrics metrics_;
    // The drawing is drawn here first; its size is the paint box's when the
    // form was made.
    std::unique_ptr<TBitmap> offscreen_;
};

} // namespace orvane
