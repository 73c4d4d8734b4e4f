#pragma once
// The open and save dialogs for drawings: the file dialog with a panel on
// its right that shows the preview picture stored in the selected drawing
// file, only while the panel's "Preview" button is down. Only the bounded
// preview reader looks at the file.

#include "platform/Bitmap.h"

#include <QFileDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QFrame;
class QLabel;
class QToolButton;

namespace orvane {

class TQVOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    // Reads the preview of a drawing file: null when it holds none; raises
    // when the file cannot be read.
    using TPreviewReader = std::function<std::unique_ptr<TBitmap>(const std::string& fileName)>;

    // "Open Quarvel Drawing", filter "Quarvel Drawings|*.qvd".
    explicit TQVOpenDialog(QWidget* parent = nullptr);
    ~TQVOpenDialog() override;

    // Runs the dialog; true on OK.
    virtual bool Execute();
    // Replaces the reader (LoadDrawingPreview by default).
    void SetPreviewReader(TPreviewReader reader) { reader_ = std::move(reader); }

    // The picture shown (null when none).
    QImage Picture() const { return picture_; }
    bool PreviewDown() const;
    // Loads the preview of the current file into the picture.
    void LoadPreview();

    QFrame* PicturePanel = nullptr;
    QLabel* PictureLabel = nullptr;
    QToolButton* PreviewButton = nullptr;
    QFrame* PaintPanel = nullptr;
    QLabel* PaintBox = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged(const QString& path);
    void previewClicked(bool down);
    void showPicture(const QImage& image);
    // The picture into the paint box, as large as fits with its proportions.
    void fitPicture();

    TPreviewReader reader_;
    QString current_;
    QImage picture_;
};

class TQVSaveDialog : public TQVOpenDialog {
    Q_OBJECT
public:
    explicit TQVSaveDialog(QWidget* parent = nullptr);
    // "Save Quarvel Drawing"; the save form of the dialog.
    bool Execute() override;
};

} // namespace orvane
