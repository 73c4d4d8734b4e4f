/*
 * Shows the selected printer's sheet with the drawing on it, cut to the printable area and marked
 * with red margin lines. SetDrawing stores the drawing and reads the printer's metrics; from then
 * on each paint of the box calls RenderPreview, which lays the sheet out from those metrics and
 * renders it afresh. Setup and Print are handed to the drawing as commands, and the metrics are
 * read again after Setup.
 */
#include "drawing/PrintPreviewForm.h"

#include "drawing/QVDrawing.h"
#include "platform/Dialogs.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The paint box: shows what the form renders.
class TPreviewBox : public QWidget {
public:
    TPreviewBox(TfrmPrv* form, QWidget* parent) : QWidget(parent), form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Nothing is cached between paints, so an update() of the box is enough to show new
        // metrics.
        painter.drawImage(0, 0, form_->RenderPreview());
    }

private:
    TfrmPrv* form_;
};

} // namespace

TfrmPrv::TfrmPrv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrv"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // The offscreen bitmap is made once, for the scroll box's size below, so the dialog must not
    // change size.
    setFixedSize(493, 586);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    prnLabel = new QLabel(this);
    prnLabel->setObjectName(QStringLiteral("prnLabel"));
    prnLabel->setGeometry(8, 8, 473, 14);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 24, 473, 513);
    // The box then takes the size of the scroll box's inside, and Layout can fit the sheet to it.
    ScrollBox1->setWidgetResizable(true);
    pbox = new TPreviewBox(this, ScrollBox1);
    pbox->setObjectName(QStringLiteral("pbox"));
    ScrollBox1->setWidget(pbox);

    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(408, 552, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("Setup"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(8, 552, 75, 25);
    BitBtn3 = new QPushButton(QStringLiteral("Print"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(96, 552, 75, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    // The paint box fills the scroll box inside its frame.
    const int frame = ScrollBox1->frameWidth();
    // With a frame of 1 pixel this is 471 × 511. The bitmap shares the box's coordinates, so
    // RenderPreview copies it at 0, 0 without an offset.
    offscreen_ = std::make_unique<TBitmap>(std::max(1, 473 - 2 * frame), std::max(1, 513 - 2 * frame));
}

TfrmPrv::~TfrmPrv() = default;

void TfrmPrv::SetDrawing(TQVDrawing* drawing)
{
    drawing_ = drawing;
    ReadPrinter();
}

int TfrmPrv::ShowFor(TQVDrawing* drawing)
{
    SetDrawing(drawing);
    return exec();
}

void TfrmPrv::ReadPrinter()
{
    // Kept in a member so that painting need not ask the printer each time.
    metrics_ = Printer().Metrics();
    prnLabel->setText(QStringLiteral("Selected Printer: ") + QString::fromStdString(metrics_.Name));
}

TPreviewLayout TfrmPrv::Layout() const
{
    return ComputePreviewLayout(pbox->width(), pbox->height(), metrics_);
}

QImage TfrmPrv::RenderPreview()
{
    // At least one pixel each way, since a QPainter cannot open on an empty image.
    const int w = std::max(1, pbox->width()), h = std::max(1, pbox->height());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(pbox->palette().color(QPalette::Window));
    const TPreviewLayout l = Layout();
    QPainter painter(&image);
    // The shadow, then the sheet.
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(128, 128, 128));
    // An outlined rectangle comes out one pixel larger than the size given, hence the - 1 for a
    // sheet of exactly PageWidth × PageHeight.
    painter.drawRect(l.Left + 4, l.Top + 4, l.PageWidth - 1, l.PageHeight - 1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(l.Left, l.Top, l.PageWidth - 1, l.PageHeight - 1);

    if (drawing_) {
        // The bitmap is used again for each paint and still holds the picture before.
        offscreen_->Fill(clWhite);
        const double orig = drawing_->DotsPerMilOrig();
        // Pixels per millimetre wanted, over those the drawing has at zoom 1: 1.7 over 3.4 gives
        // 0.5. A drawing without a scale gets 0, and the sheet stays blank.
        const double zoom = orig > 0 ? l.PixelsPerMM / orig : 0;
        try {
            if (zoom > 0 && std::isfinite(zoom))
                drawing_->DrawToCanvas(offscreen_->Canvas(), l.Left, l.Top, zoom);
        } catch (const std::exception&) {
            // A figure that cannot draw leaves the sheet as far as it got.
        }
        // The clip is for the drawing alone; restoring lifts it before the margin lines, which run
        // into the margins.
        painter.save();
        // A QRect made from two points includes both, hence the - 1: with Left 50, a width of 354
        // and a margin of 8 the last column is 395, and the red line stands at 396.
        painter.setClipRect(QRect(QPoint(l.Left + l.MarginX, l.Top + l.MarginY),
                                  QPoint(l.Left + l.PageWidth - l.MarginX - 1, l.Top + l.PageHeight - l.MarginY - 1)));
        painter.drawImage(0, 0, offscreen_->Image());
        painter.restore();
    }

    // Drawn last, so that the drawing cannot cover the lines.
    painter.setPen(QColor(255, 0, 0));
    const int x1 = l.Left + l.MarginX, x2 = l.Left + l.PageWidth - l.MarginX;
    const int y1 = l.Top + l.MarginY, y2 = l.Top + l.PageHeight - l.MarginY;
    painter.drawLine(x1, l.Top, x1, l.Top + l.PageHeight - 1);
    painter.drawLine(x2, l.Top, x2, l.Top + l.PageHeight - 1);
    painter.drawLine(l.Left, y1, l.Left + l.PageWidth - 1, y1);
    painter.drawLine(l.Left, y2, l.Left + l.PageWidth - 1, y2);
    return image;
}

void TfrmPrv::BitBtn2Click()
{
    // Errors end in a message here, because an exception must not leave a slot and pass through
    // Qt's event loop.
    try {
        if (drawing_)
            drawing_->ExecuteTBCommand(CommandNumber(TCommandId::cmPrinterSetup));
    } catch (const std::exception& e) {
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
    }
    // Read again after a failure too, so the label and the sheet show whatever printer is now
    // selected.
    ReadPrinter();
    pbox->update();
}

void TfrmPrv::BitBtn3Click()
{
    // Nothing here closes the preview, so it stays open after printing or after an error message.
    try {
        if (drawing_)
            drawing_->ExecuteTBCommand(CommandNumber(TCommandId::cmPrint));
    } catch (const std::exception& e) {
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
    }
}

} // namespace orvane
