// The open and save dialogs with the preview panel: previews are read only
// while the Preview button is down and only through the preview reader;
// files without a preview clear the picture, unreadable ones keep it.

#include "DocumentFixture.h"

#include "drawing/DrawingDialogs.h"
#include "drawing/PreviewFileDialogs.h"
#include "figures/Ellipse.h"
#include "figures/Rectangle.h"
#include "platform/PictureFiles.h"
#include "platform/Stream.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace orvane::test {
namespace {

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TQVDrawing d;
        d.SetPageLayout(plA4);
        d.Model().AppendFigure(TRectangle::Create(DoublePoint(10, 10), DoublePoint(200, 280), {1, 0, clBlack},
                                          {bsSolid, clRed}, {d.LayerAt(0), true, &d.Model()}));
        withPreview = path("with.qvd");
        d.SaveToFile(withPreview);
        d.SaveWithPreview = false;
        withoutPreview = path("without.qvd");
        d.SaveToFile(withoutPreview);
        // Its reads fail (as a file the user may not read does).
        unreadable = path("locked.qvd");
        d.SaveToFile(unreadable);
        shortFile = path("short.qvd");
    }
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // The dialog with a reader that counts the files it reads.
    std::unique_ptr<TQVOpenDialog> Make(bool save = false)
    {
        std::unique_ptr<TQVOpenDialog> dialog = save ? std::make_unique<TQVSaveDialog>() : std::make_unique<TQVOpenDialog>();
        dialog->SetPreviewReader([this](const std::string& file) {
            reads.push_back(file);
            if (file == unreadable)
                throw EFOpenError("Cannot open file \"" + file + "\"");
            return LoadDrawingPreview(file);
        });
        dialog->setDirectory(dir.path());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static void Select(TQVOpenDialog& dialog, const std::string& file)
    {
        emit dialog.currentChanged(QString::fromStdString(file));
    }

    QTemporaryDir dir;
    std::string withPreview, withoutPreview, unreadable, shortFile;
    std::vector<std::string> reads;
};

TEST_F(FileDialogs, ButtonUpReadsNothingAndDownShowsThePreview)
{
    auto dialog = Make();
    EXPECT_EQ(dialog->windowTitle(), "Open Quarvel Drawing");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_FALSE(dialog->PreviewDown());
    for (const std::string& file : {withPreview, withoutPreview, unreadable})
        Select(*dialog, file);
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(dialog->Picture().isNull());

    Select(*dialog, withPreview);
    QTest::mouseClick(dialog->PreviewButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->PreviewDown());
    EXPECT_EQ(reads, (std::vector<std::string>{withPreview}));
    ASSERT_FALSE(dialog->Picture().isNull());
    EXPECT_EQ(dialog->Picture().size(), QSize(71, 100));
    ASSERT_FALSE(dialog->PaintBox->pixmap().isNull());

    // Up again: the picture goes, nothing is read.
    QTest::mouseClick(dialog->PreviewButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->Picture().isNull());
    EXPECT_TRUE(dialog->PaintBox->pixmap().isNull());
    EXPECT_EQ(reads.size(), 1u);
}

TEST_F(FileDialogs, NoPreviewClearsAndAnUnreadableFileKeepsThePicture)
{
    auto dialog = Make();
    QTest::mouseClick(dialog->PreviewButton, Qt::LeftButton);
    Select(*dialog, withPreview);
    ASSERT_FALSE(dialog->Picture().isNull());
    const QImage shown = dialog->Picture();
    Select(*dialog, unreadable);
    EXPECT_EQ(dialog->Picture(), shown);
    // Too short to hold a drawing's head (one being written, say): kept too.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x7B\x7D\xD4\xEA\x4C\x41\xA9\xD6\x2C\x01", 10)}) {
        QFile file(QString::fromStdString(shortFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Select(*dialog, shortFile);
        EXPECT_EQ(dialog->Picture(), shown) << bytes.size();
    }
    Select(*dialog, withoutPreview);
    EXPECT_TRUE(dialog->Picture().isNull());
    // A folder or a name that is gone is not read.
    Select(*dialog, dir.path().toStdString());
    Select(*dialog, path("gone.qvd"));
    EXPECT_EQ(reads, (std::vector<std::string>{withPreview, unreadable, shortFile, shortFile, withoutPreview}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FileDialogs, ThePreviewKeepsThePagesProportions)
{
    // An A4 portrait page with a circle: in a box of other proportions the
    // picture keeps the page's, and the circle stays round.
    TQVDrawing d;
    d.SetPageLayout(plA4);
    d.Model().AppendFigure(
        TCircle::Create(3, 105, 148.5, 80, 0, clBlack, bsClear, clWhite, d.LayerAt(0), true, &d.Model()));
    const std::string round = path("round.qvd");
    d.SaveToFile(round);
    auto dialog = Make();
    QTest::mouseClick(dialog->PreviewButton, Qt::LeftButton);
    Select(*dialog, round);
    ASSERT_FALSE(dialog->Picture().isNull());
    QApplication::processEvents();
    const QImage box = dialog->PaintBox->grab().toImage();
    // The dark pixels' extent: the circle.
    int left = box.width(), right = -1, top = box.height(), bottom = -1;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (qGray(box.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    EXPECT_GT(right - left, 40);
    EXPECT_NEAR(right - left, bottom - top, 3);
    // As large as the box lets it be, with the page's proportions.
    const QPixmap shown = dialog->PaintBox->pixmap();
    const QSize room = dialog->PaintBox->contentsRect().size();
    EXPECT_NEAR(double(shown.width()) / shown.height(), 210.0 / 297.0, 0.03);
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height());
    EXPECT_TRUE(shown.width() <= room.width() && shown.height() <= room.height());
}

TEST_F(FileDialogs, PanelSitsRightOfTheDialogsControls)
{
    auto dialog = Make(true);
    EXPECT_EQ(dialog->windowTitle(), "Save Quarvel Drawing");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_TRUE(dialog->PicturePanel->isVisible());
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->indexOf(dialog->PicturePanel), 0);
    const QRect panel = dialog->PicturePanel->geometry();
    EXPECT_GT(panel.left(), dialog->width() / 2);
    EXPECT_EQ(dialog->PreviewButton->toolTip(), "Preview");
}

TEST_F(FileDialogs, TheDrawingDialogsOpenWithThePreviewPanel)
{
    for (bool save : {false, true}) {
        bool previewDialog = false;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TQVOpenDialog*>(QApplication::activeModalWidget());
            previewDialog = dialog != nullptr;
            if (dialog) {
                title = dialog->windowTitle();
                dialog->reject();
            } else if (QApplication::activeModalWidget()) {
                QApplication::activeModalWidget()->close();
            }
        });
        TFileDialogRequest request;
        request.Title = "Title";
        request.Filter = "Orvane File (*.qvd)|*.QVD";
        request.InitialDir = dir.path().toStdString();
        const bool ok = save ? DrawingDialogs().SaveDrawing(request) : DrawingDialogs().OpenDrawing(request);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(previewDialog) << save;
        // The save dialog's own Execute gives it its title.
        EXPECT_EQ(title, save ? "Save Quarvel Drawing" : "Title");
    }
}

} // namespace
} // namespace orvane::test
