// The import dialog under real events, and the plug-in library's exports.

#include "FakeHost.h"

#include "hostapi/qvplugin.h"
#include "plugins/cadimport/Picture.h"
#include "plugins/cadimport/import/ImportDialog.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <stdexcept>

namespace orvane::cad {
namespace {

using test::TScriptedDialogs;

// Gives each test a fresh temporary folder and replaces the message dialogs with scripted ones, so
// that a message is recorded for the test to read instead of waiting for a user.
class ImportDialog : public ::testing::Test {
protected:
    ImportDialog()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        // The raw pointer is taken before the move gives the object away; tests read the recorded
        // messages through it.
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
    }
    std::string language(const std::string& text)
    {
        const std::string path = dir.filePath("CADPlugin.lng").toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a dialog opens it. Binary mode keeps the line ends exactly as the test
        // wrote them.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QTemporaryDir dir;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
};

TEST_F(ImportDialog, StartsInLayoutModeInEnglish)
{
    // No such file exists in the new folder, so the captions must fall back to the built-in
    // English.
    TfmImportCAD d(nullptr, dir.filePath("none.lng").toStdString());
    EXPECT_EQ(d.windowTitle(), "Import CAD (DXF/DWG/HPGL) drawings");
    EXPECT_EQ(d.size(), QSize(276, 191));
    EXPECT_TRUE(d.rbLayoutMode->isChecked());
    EXPECT_TRUE(d.cbLayoutMode->isEnabled());
    EXPECT_EQ(d.cbLayoutMode->count(), 12);
    EXPECT_EQ(d.cbLayoutMode->itemText(0), "A0 (1189x841)");
    EXPECT_EQ(d.cbLayoutMode->itemText(9), "L   (430x278)");
    EXPECT_EQ(d.cbLayoutMode->currentText(), "Automatically (recommended)");
    EXPECT_FALSE(d.cbScaleMode->isEnabled());
    // An index of -1 means that nothing is chosen: the list of the inactive mode is blank as well
    // as disabled.
    EXPECT_EQ(d.cbScaleMode->currentIndex(), -1);
    EXPECT_EQ(d.cbScaleMode->count(), 29);
    EXPECT_EQ(d.cbScaleMode->itemText(28), "    1:10000");
    EXPECT_TRUE(d.chbBeforeClear->isChecked());
    EXPECT_TRUE(d.lblStatus->text().isEmpty());
}

TEST_F(ImportDialog, LanguageFileTranslatesTheCaptions)
{
    // Mixes both kinds of line end and a key in lower case, and leaves out the scale mode's
    // caption, which must therefore stay English.
    TfmImportCAD d(nullptr, language("close=Fermer\r\nOpen CAD file=\nClear all before loading=Tout effacer "
                                     "\xC3\xA0 l'ouverture\nAutomatically (recommended)=Automatique\n"));
    EXPECT_EQ(d.btnClose->text(), "Fermer");
    // An empty value changes nothing.
    EXPECT_EQ(d.btnOpenFile->text(), "Open CAD file");
    EXPECT_EQ(d.chbBeforeClear->text(), QString::fromUtf8("Tout effacer \xC3\xA0 l'ouverture"));
    EXPECT_EQ(d.cbLayoutMode->currentText(), "Automatique");
    EXPECT_EQ(d.rbScaleMode->text(), "Scale mode:");
    // The key is matched without regard to case, and only the first equals sign separates it from
    // the value.
    EXPECT_EQ(LanguageValue({"a=b=c"}, "A"), "b=c");
}

TEST_F(ImportDialog, SwitchingModes)
{
    TfmImportCAD d(nullptr, "");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Clicks near the left edge, where the indicator is, since the middle of a wide button can lie
    // beyond the part that reacts.
    QTest::mouseClick(d.rbScaleMode, Qt::LeftButton, {}, QPoint(5, d.rbScaleMode->height() / 2));
    EXPECT_TRUE(d.rbScaleMode->isChecked());
    EXPECT_TRUE(d.cbScaleMode->isEnabled());
    // Switching selects a default in the list that becomes active and blanks the other one; going
    // back restores the automatic layout.
    EXPECT_EQ(d.cbScaleMode->currentText(), "    1:1");
    EXPECT_FALSE(d.cbLayoutMode->isEnabled());
    EXPECT_EQ(d.cbLayoutMode->currentIndex(), -1);
    QTest::mouseClick(d.rbLayoutMode, Qt::LeftButton, {}, QPoint(5, d.rbLayoutMode->height() / 2));
    EXPECT_TRUE(d.cbLayoutMode->isEnabled());
    EXPECT_EQ(d.cbLayoutMode->currentText(), "Automatically (recommended)");
    EXPECT_FALSE(d.cbScaleMode->isEnabled());
    EXPECT_EQ(d.cbScaleMode->currentIndex(), -1);
}

// Takes one dialog through four outcomes of an import in turn: layer exists, exception, cancelled,
// imported. Only the last may close it. Both the file choice and the import are replaced by
// lambdas, so no file is read.
TEST_F(ImportDialog, OpeningAFile)
{
    TfmImportCAD d(nullptr, "");
    std::vector<TImportRequest> asked;
    TImportResult answer = TImportResult::LayerExists;
    d.ChooseFile = [](QWidget*) { return std::string("/drawings/plan.dxf"); };
    d.Import = [&](const TImportRequest& r) {
        asked.push_back(r);
        return answer;
    };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.rbScaleMode->click();
    // The index is set after the mode switch, because switching makes its own choice in this list.
    d.cbScaleMode->setCurrentIndex(13);
    // The box starts checked, so one click clears it and the request must carry ClearBefore as
    // false.
    QTest::mouseClick(d.chbBeforeClear, Qt::LeftButton, {}, QPoint(5, d.chbBeforeClear->height() / 2));
    QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].ScaleMode);
    EXPECT_EQ(asked[0].Index, 13);
    EXPECT_FALSE(asked[0].ClearBefore);
    EXPECT_EQ(asked[0].FileName, "/drawings/plan.dxf");
    // A layer of the file's name is there: the dialog stays open.
    EXPECT_EQ(d.lblStatus->text(), "Error when opening: \"plan.dxf\".");
    EXPECT_TRUE(d.isVisible());

    // The exception must not leave the dialog: its text goes to a message box, the status keeps
    // the line written before the import began, and the override cursor is removed.
    d.Import = [](const TImportRequest&) -> TImportResult { throw std::runtime_error("DXF read error on line 3"); };
    QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
    EXPECT_EQ(dialogs->MessageTexts(), std::vector<std::string>{"DXF read error on line 3"});
    EXPECT_EQ(d.lblStatus->text(), "Opening \"plan.dxf\"...");
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());

    d.Import = [](const TImportRequest&) { return TImportResult::LoadCancelled; };
    QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
    EXPECT_EQ(d.lblStatus->text(), "Loading cancelled");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.isEnabled());

    d.Import = [](const TImportRequest&) { return TImportResult::Imported; };
    QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ImportDialog, CancellingTheFileDialogChangesNothing)
{
    // Supplies a host whose call log shows that cancelling cleared nothing and drew nothing.
    test::TFakeHost host;
    TfmImportCAD d(nullptr, "");
    bool previewOnly = false;
    d.ChooseFile = [&](QWidget*) {
        // Samples the flag while the file is being chosen. It must be on only for that time, so
        // the test checks it again after the click.
        previewOnly = TDwgImage::PreviewOnly();
        return std::string();
    };
    // Puts a text in place so that the later check for an empty status proves it was cleared.
    d.lblStatus->setText("earlier");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.btnOpenFile, Qt::LeftButton);
    EXPECT_TRUE(previewOnly);
    EXPECT_FALSE(TDwgImage::PreviewOnly());
    EXPECT_TRUE(d.lblStatus->text().isEmpty());
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.btnClose, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ImportDialog, FileDialogPreviewsTheFileUnderTheCursor)
{
    const std::string dxf = dir.filePath("plan.dxf").toStdString();
    // DXF is written as pairs of lines, a group code and then its value. This gives a line in
    // colour 1, red, from (0, 0) to (100, 50).
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n1\n10\n0\n20\n0\n11\n100\n21\n50\n"
                          "0\nENDSEC\n0\nEOF\n";
    const std::string broken = dir.filePath("broken.dxf").toStdString();
    // The colour value is too large for a 32-bit integer, which makes the entity unreadable and
    // must lead to the "No preview" text.
    std::ofstream(broken) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n99999999999\n0\nENDSEC\n0\nEOF\n";
    QImage shown;
    QString damaged;
    QStringList filters;
    // ChooseCadFile below blocks in the file dialog's own event loop, so the user's part is queued
    // first and runs inside that loop. The locals captured by reference remain valid, as the call
    // returns only after the dialog is closed.
    QTimer::singleShot(0, [&] {
        QFileDialog* files = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                files = d;
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        auto* preview = files->findChild<QLabel*>("cadPreview");
        ASSERT_NE(preview, nullptr);
        // The folder's files are listed once the dialog has read them.
        files->setDirectory(dir.path());
        // Qt gives its own file dialog's list this object name; a native system dialog has no such
        // child widget.
        auto* list = files->findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 2; }, 5000);
        // The user clicks the file in the list.
        const auto click = [&](const char* name) {
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                if (index.data().toString() == name) {
                    // Scrolling comes first because the click needs the item's rectangle inside
                    // the visible viewport.
                    list->scrollTo(index);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                    return;
                }
            }
            // Records a failure without leaving the outer lambda, so the code still reaches the
            // reject that ends the dialog.
            ADD_FAILURE() << name << " not listed";
        };
        click("plan.dxf");
        QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 5000);
        // Copies the picture now, since the next click replaces the label's content and the dialog
        // is gone by the time it is checked.
        shown = preview->pixmap().toImage();
        click("broken.dxf");
        QTest::qWaitFor([&] { return !preview->text().isEmpty(); }, 5000);
        damaged = preview->text();
        // Ends the blocking call, which then returns an empty name as for any cancelled choice.
        files->reject();
    });
    EXPECT_EQ(ChooseCadFile(nullptr), "");
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0], "AutoCad DXF (*.DXF *.dxf)");
    EXPECT_TRUE(filters[2].endsWith("(*.plt *.hgl *.hg *.hpg *.plo *.hp *.hp1 *.hp2 *.hpgl *.hpgl2 *.gl2 *.prn *.spl)"));
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), 200);
    EXPECT_LE(shown.height(), 150);
    // The red line is in the picture.
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Adds 1 for each pixel that is clearly red. The margins let in slightly blended
            // shades along the line, and the check below asks for more than 20 such pixels rather
            // than an exact count.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(damaged, "No preview");
}

TEST(MorlithLibrary, VerbsAndTheSecondVerb)
{
    // RTLD_NOW resolves all symbols at loading, so a missing one fails here with dlerror's text
    // instead of at a later call.
    void* library = dlopen(MORLITH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getVerbs = reinterpret_cast<TQvPluginGetVerbs>(dlsym(library, "GetVerbs"));
    auto doVerb = reinterpret_cast<TQvPluginDoVerb>(dlsym(library, "DoVerb"));
    auto init = reinterpret_cast<TQvPluginInit>(dlsym(library, "Init"));
    ASSERT_TRUE(getVerbs && doVerb && init);
    // The verbs are separated by a carriage return and numbered from 0 by position, which makes
    // "Options" verb 1.
    EXPECT_STREQ(getVerbs(), "Import DXF/DWG/HPGL drawings\rOptions");
    init(nullptr);
    // "Options" and verbs that do not exist return at once.
    doVerb(1);
    doVerb(7);
    doVerb(-1);
    // A verb that returned but left a window open would show up among the visible top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // Unloading comes last: the function pointers, and the string from getVerbs, may not be used
    // after it.
    dlclose(library);
}

} // namespace
} // namespace orvane::cad
