/*
 * Builds Qt's file dialog with a picture panel as an extra column and fills that panel through a
 * replaceable reader. The selected path is noted on each change, but the file is read only while
 * the Preview button is down; pressing the button reads the noted file, and releasing it clears
 * the picture. The save dialog inherits all of this and differs in its title and accept mode.
 */
#include "drawing/PreviewFileDialogs.h"

#include "platform/PictureFiles.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

TQVOpenDialog::TQVOpenDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Open Quarvel Drawing")), reader_(&LoadDrawingPreview)
{
    // A native dialog is not made of Qt widgets and would have no layout to put the panel into.
    setOption(QFileDialog::DontUseNativeDialog);
    // The callers ask about existing files themselves.
    setOption(QFileDialog::DontConfirmOverwrite);
    setNameFilter(QStringLiteral("Quarvel Drawings (*.qvd)"));

    PicturePanel = new QFrame(this);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    PicturePanel->setFixedWidth(169);
    auto* panelLayout = new QVBoxLayout(PicturePanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->setSpacing(0);

    auto* top = new QHBoxLayout;
    PictureLabel = new QLabel(PicturePanel);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setFixedHeight(23);
    PreviewButton = new QToolButton(PicturePanel);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PreviewButton->setText(QStringLiteral("Preview"));
    PreviewButton->setToolTip(QStringLiteral("Preview"));
    PreviewButton->setCheckable(true);
    PreviewButton->setChecked(false);
    top->addWidget(PictureLabel, 1);
    top->addWidget(PreviewButton);
    panelLayout->addLayout(top);

    PaintPanel = new QFrame(PicturePanel);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PaintPanel->setMinimumSize(157, 145);
    auto* paintLayout = new QVBoxLayout(PaintPanel);
    paintLayout->setContentsMargins(2, 2, 2, 2);
    PaintBox = new QLabel(PaintPanel);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    // The picture is fitted into the box keeping its proportions (a page's
    // circles stay round), again whenever the box changes size.
    PaintBox->setAlignment(Qt::AlignCenter);
    // Together with the Ignored policy this keeps the pixmap's size out of the layout. Otherwise
    // the label would ask for room for its own pixmap, and each fitting could change the size it
    // was fitted to.
    PaintBox->setMinimumSize(1, 1);
    PaintBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The dialog sees the label's resizes in eventFilter, which saves a label class of its own.
    PaintBox->installEventFilter(this);
    paintLayout->addWidget(PaintBox);
    panelLayout->addWidget(PaintPanel, 1);
    panelLayout->addStretch(0);

    // The panel to the right of the dialog's own controls.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(PicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);

    // Connected last, when the button and the label that the handlers use exist.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { selectionChanged(path); });
    connect(PreviewButton, &QToolButton::toggled, this, [this](bool down) { previewClicked(down); });
}

TQVOpenDialog::~TQVOpenDialog() = default;

bool TQVOpenDialog::Execute()
{
    setAcceptMode(QFileDialog::AcceptOpen);
    return exec() == QDialog::Accepted;
}

bool TQVOpenDialog::PreviewDown() const
{
    return PreviewButton->isChecked();
}

void TQVOpenDialog::selectionChanged(const QString& path)
{
    // Noted with the button up as well, so that a later press shows the file selected by then.
    current_ = path;
    if (PreviewDown())
        LoadPreview();
}

void TQVOpenDialog::previewClicked(bool down)
{
    if (down)
        LoadPreview();
    else
        showPicture(QImage());
}

void TQVOpenDialog::LoadPreview()
{
    const QFileInfo info(current_);
    // With no path, a folder or a missing file the reader is not called and the picture stays as
    // it was.
    if (current_.isEmpty() || !info.exists() || !info.isFile())
        return;
    try {
        // No reader, or a file without a preview, gives null and so clears the picture, unlike a
        // failed read.
        std::unique_ptr<TBitmap> preview = reader_ ? reader_(current_.toStdString()) : nullptr;
        showPicture(preview ? preview->Image() : QImage());
    } catch (...) {
        // A file that cannot be read leaves the picture as it was.
    }
}

void TQVOpenDialog::showPicture(const QImage& image)
{
    // Kept at its full size: each resize scales from this one, so shrinking and enlarging the box
    // loses no detail.
    picture_ = image;
    fitPicture();
}

void TQVOpenDialog::fitPicture()
{
    const QSize box = PaintBox->contentsRect().size();
    // There is nothing to scale, or no room yet; in the second case the next resize fits the kept
    // picture.
    if (picture_.isNull() || box.isEmpty()) {
        PaintBox->clear();
        return;
    }
    // The tighter side decides, and small pictures are enlarged too: 400 × 200 in a box of 150 ×
    // 140 becomes 150 × 75.
    PaintBox->setPixmap(QPixmap::fromImage(
        picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TQVOpenDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox && event->type() == QEvent::Resize)
        fitPicture();
    // The resize is passed on, not swallowed, so the label still handles it itself.
    return QFileDialog::eventFilter(watched, event);
}

TQVSaveDialog::TQVSaveDialog(QWidget* parent) : TQVOpenDialog(parent)
{
    // The base constructor has already set the title for opening.
    setWindowTitle(QStringLiteral("Save Quarvel Drawing"));
    setAcceptMode(QFileDialog::AcceptSave);
}

bool TQVSaveDialog::Execute()
{
    setWindowTitle(QStringLiteral("Save Quarvel Drawing"));
    // The inherited Execute is not called, because it would switch the dialog back to opening.
    setAcceptMode(QFileDialog::AcceptSave);
    return exec() == QDialog::Accepted;
}

} // namespace orvane
