// The CAD import plug-in in the running program, as a new user meets it:
// the library Morlith installed in the user's plugins folder and loaded by
// the plug-in manager; its first verb opens the import dialog, where "Open
// CAD file" brings up the file dialog. A DXF and then a DWG land each on a
// new layer named after the file, fitted to the paper; a damaged file shows
// its error and changes nothing; an HP-GL/2 plot comes in the same way.

#include "FreshUser.h"

#include "app/MainForm.h"
#include "app/PluginManager.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "support/Dwg12FileWriter.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace orvane::test {
namespace {


QWidget* Visible(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QFileDialog* VisibleFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class MorlithInTheProgram : public ::testing::Test {
protected:
    MorlithInTheProgram()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
        EXPECT_TRUE(user.InstallPlugin(MORLITH_PLUGIN, "Morlith.so"));
    }
    ~MorlithInTheProgram() override
    {
        hostapi::BindPluginControl(nullptr);
        form.reset();
    }
    void start()
    {
        form = std::make_unique<TForm1>(nullptr);
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The plug-in's message boxes are its own: each is recorded and closed.
        CloseMessageBoxes(form.get(), messages, 50);
    }
    // Runs "Import DXF/DWG/HPGL drawings" and in its dialog opens File
    // (unticking "Clear all before loading" unless Clear); the dialog is
    // closed afterwards if the import left it open.
    void importThroughTheDialog(const std::string& file, bool clear)
    {
        auto& manager = *static_cast<TPluginManager*>(form->Dialogs.Plugin);
        bool opened = false, chosen = false;
        Poll([&] {
            QWidget* dialog = Visible("fmImportCAD");
            if (!dialog)
                return false;
            opened = true;
            if (!clear)
                dialog->findChild<QCheckBox*>("chbBeforeClear")->setChecked(false);
            Poll([&] {
                QFileDialog* files = VisibleFileDialog();
                if (!files)
                    return false;
                chosen = true;
                // The user clicks the file in the list: its preview shows.
                const QFileInfo info(QString::fromStdString(file));
                // Its kind in the list of kinds, its folder, and the file.
                for (const QString& kind : files->nameFilters())
                    if (kind.contains("*." + info.suffix() + " ", Qt::CaseInsensitive)
                        || kind.contains("*." + info.suffix() + ")", Qt::CaseInsensitive))
                        files->selectNameFilter(kind);
                files->setDirectory(info.absolutePath());
                auto* list = files->findChild<QListView*>("listView");
                auto* preview = files->findChild<QLabel*>("cadPreview");
                if (list && preview) {
                    const auto listed = [&] {
                        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                            if (index.data().toString() == info.fileName())
                                return index;
                        }
                        return QModelIndex();
                    };
                    QTest::qWaitFor([&] { return listed().isValid(); }, 5000);
                    if (const QModelIndex index = listed(); index.isValid()) {
                        list->scrollTo(index);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                        QTest::qWaitFor([&] { return !preview->pixmap().isNull() || !preview->text().isEmpty(); },
                                        5000);
                        previews.push_back(!preview->pixmap().isNull());
                    }
                }
                // The click selected it; a file not clicked is typed in.
                const QStringList selected = files->selectedFiles();
                if (selected.size() != 1 || QFileInfo(selected[0]).fileName() != info.fileName())
                    files->selectFile(QString::fromStdString(file));
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                return true;
            });
            QTest::mouseClick(dialog->findChild<QAbstractButton*>("btnOpenFile"), Qt::LeftButton);
            if (const QByteArray shots = qgetenv("ORVANE_SCREENSHOTS"); !shots.isEmpty())
                dialog->grab().save(QString::fromLocal8Bit(shots) + "/morlith-dialog.png");
            if (dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QAbstractButton*>("btnClose"), Qt::LeftButton);
            return true;
        });
        manager.DoVerb(plugin(), 0);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(chosen);
        hostapi::BindPluginControl(form->Quarvel1);
    }
    int plugin()
    {
        auto& manager = *static_cast<TPluginManager*>(form->Dialogs.Plugin);
        const auto names = manager.Plugins();
        const auto it = std::find(names.begin(), names.end(), "Morlith.so");
        return it == names.end() ? -1 : int(it - names.begin());
    }
    // The box of a layer's figures: max X, max Y, min X, min Y.
    std::array<double, 4> layerBounds(int32_t layer)
    {
        std::array<double, 4> b{};
        qvDeselectAll(0);
        qvSelectAll(layer);
        qvGetSelectionBoundS(&b[0], &b[1], &b[2], &b[3]);
        qvDeselectAll(0);
        return b;
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    FreshUser user;
    std::unique_ptr<TDialogsOverride> override_;
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> messages;
    // Whether each file clicked in the file dialog showed a picture.
    std::vector<bool> previews;
};

TEST_F(MorlithInTheProgram, ImportADxfAndADwgThenADamagedFile)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto& manager = *static_cast<TPluginManager*>(form->Dialogs.Plugin);
    ASSERT_GE(plugin(), 0);
    EXPECT_EQ(manager.PluginVerbs(plugin()), (std::vector<std::string>{"Import DXF/DWG/HPGL drawings", "Options"}));

    // A DXF plan 2000 wide: too wide for any paper, fitted to the automatic page.
    const std::string dxf = write("plan.dxf", "0\nSECTION\n2\nENTITIES\n"
                                              "0\nLINE\n62\n1\n10\n0\n20\n0\n11\n2000\n21\n500\n"
                                              "0\nCIRCLE\n10\n1000\n20\n250\n40\n200\n0\nENDSEC\n0\nEOF\n");
    ASSERT_NO_FATAL_FAILURE(importThroughTheDialog(dxf, true));
    EXPECT_TRUE(messages.empty()) << messages.front();
    const int32_t planLayer = qvGetLayerNbr("plan_dxf");
    ASSERT_GT(planLayer, 0);
    EXPECT_EQ(form->Quarvel1->FigureCount(), 2);
    auto b = layerBounds(planLayer);
    EXPECT_NEAR(b[2], 0, 1e-6);
    EXPECT_NEAR(b[3], 0, 1e-6);
    EXPECT_NEAR(b[0], 1189, 0.5); // A0's long side
    EXPECT_NEAR(b[1], 1189.0 / 2000 * 500, 0.5);

    // A DWG of R12 with one line, beside it on a layer of its own.
    Dwg12FileWriter w;
    w.AddLineType("CONTINUOUS", {});
    w.AddLayer("0", 7, 0);
    Dwg12Bytes line;
    line.Point(0, 0).Point(100, 50);
    w.AddEntity(Dwg12FileWriter::Record(1, 0x04, 0, 0, line.Bytes()));
    const std::string dwg = write("part.dwg", w.Build());
    ASSERT_NO_FATAL_FAILURE(importThroughTheDialog(dwg, false));
    EXPECT_TRUE(messages.empty()) << messages.front();
    const int32_t partLayer = qvGetLayerNbr("part_dwg");
    ASSERT_GT(partLayer, planLayer);
    EXPECT_EQ(form->Quarvel1->FigureCount(), 3);
    b = layerBounds(partLayer);
    EXPECT_NEAR(b[0], 100, 1e-3);
    EXPECT_NEAR(b[1], 50, 1e-3);

    if (const QByteArray shots = qgetenv("ORVANE_SCREENSHOTS"); !shots.isEmpty())
        form->grab().save(QString::fromLocal8Bit(shots) + "/morlith-imported.png");

    // A damaged file: its error is shown and the drawing keeps what it has.
    const int32_t layers = qvGetPropLayerCount();
    const std::string broken = write("broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n99999999999\n0\nENDSEC\n0\nEOF\n");
    ASSERT_NO_FATAL_FAILURE(importThroughTheDialog(broken, true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("99999999999"), std::string::npos) << messages[0];
    EXPECT_EQ(qvGetPropLayerCount(), layers);
    EXPECT_EQ(form->Quarvel1->FigureCount(), 3);
    EXPECT_EQ(previews, (std::vector<bool>{true, true, false}));
}

// An HP-GL/2 plot: a frame 4000 by 2000 plotter units and a diagonal,
// drawn with pen 1. It previews, and lands on its own layer fitted to the
// automatic page as a drawing that wide does (a unit is a millimetre there).
TEST_F(MorlithInTheProgram, ImportAnHpglPlot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_GE(plugin(), 0);
    const std::string plot = write("frame.plt", "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU;PD4000,2000;PU;SP0;");
    ASSERT_NO_FATAL_FAILURE(importThroughTheDialog(plot, true));
    EXPECT_TRUE(messages.empty()) << messages.front();
    const int32_t layer = qvGetLayerNbr("frame_plt");
    ASSERT_GT(layer, 0);
    EXPECT_GE(form->Quarvel1->FigureCount(), 1);
    const auto b = layerBounds(layer);
    EXPECT_NEAR(b[2], 0, 1e-3);
    EXPECT_NEAR(b[3], 0, 1e-3);
    // The automatic page keeps a plot that fits at its size: 4000 by 2000
    // plotter units are 100 by 50 mm.
    EXPECT_NEAR(b[0], 100, 0.5);
    EXPECT_NEAR(b[1], 50, 0.5);
    EXPECT_EQ(previews, (std::vector<bool>{true}));
    if (const QByteArray shots = qgetenv("ORVANE_SCREENSHOTS"); !shots.isEmpty()) {
        qvFitToWindow();
        QApplication::processEvents();
        form->grab().save(QString::fromLocal8Bit(shots) + "/morlith-plot.png");
    }
}

// The plug-in, loaded through the file the manager opened, still finds the
// language file beside itself: the dialog's caption is translated.
TEST_F(MorlithInTheProgram, TheLanguageFileBesideThePluginTranslatesTheDialog)
{
    {
        std::ofstream lng((user.DataFolder("plugins") + "/CADPlugin.lng").toStdString(), std::ios::binary);
        lng << "Import CAD (DXF/DWG/HPGL) drawings=CAD einlesen\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_GE(plugin(), 0);
    QString title;
    Poll([&] {
        QWidget* dialog = Visible("fmImportCAD");
        if (!dialog)
            return false;
        title = dialog->windowTitle();
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("btnClose"), Qt::LeftButton);
        return true;
    });
    static_cast<TPluginManager*>(form->Dialogs.Plugin)->DoVerb(plugin(), 0);
    EXPECT_EQ(title.toStdString(), "CAD einlesen");
}

} // namespace
} // namespace orvane::test
