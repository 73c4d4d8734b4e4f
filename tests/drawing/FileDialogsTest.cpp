// The open and save dialogs with the preview panel: previews are read only
// while the Preview button is down and only through the preview reader;
// files without a preview clear the picture, unreadable ones keep it.

#include "DocumentFixture.h"

#include "drawing/DrawingDialogs.h"
#include "drawing/PreviewFileDialogs.h"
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
        d.AppendFigure(TRectangle::Create(1, 10, 10, 200, 280, 0, clBlack, bsSolid, clRed, d.LayerAt(0), true, &d));
        withPreview = path("with.qvd");
        d.SaveToFile(withPreview);
        d.SaveWithPreview = false;
        withoutPreview = path("without.qvd");
        d.SaveToFile(withoutPreview);
        // Its reads fail (as a file the user may not read does).
        unreadable = path("locked.qvd");
        d.SaveToFile(unreadable);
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
    std::string withPreview, withoutPreview, unreadable;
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
    Select(*dialog, withoutPreview);
    EXPECT_TRUE(dialog->Picture().isNull());
    // A folder or a name that is gone is not read.
    Select(*dialog, dir.path().toStdString());
    Select(*dialog, path("gone.qvd"));
    EXPECT_EQ(reads, (std::vector<std::string>{withPreview, unreadable, withoutPreview}));
    EXPECT_TRUE(dialog->isVisible());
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
        EXPECT_EQ(title, "Title");
    }
}

} // namespace
} // namespace orvane::test
