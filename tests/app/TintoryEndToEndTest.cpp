// The paint plug-in in the running program, as a new user meets it: the
// library Tintory installed in the user's plugins folder and loaded by the
// plug-in manager; a bitmap inserted and selected; "Open Tintory" run from
// the Tools menu; in the editor a new layer painted, set to half opacity and
// given an effect; OK puts the flattened picture into the figure. Saved,
// opened again and edited again, the figure brings every layer back.

#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/CadInterface.h"
#include "app/MainForm.h"
#include "app/PluginManager.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "platform/BmpFile.h"
#include "platform/Stream.h"
#include "plugins/tintory/LayerStream.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvane::test {
namespace {


QWidget* TopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Runs Steps on the editor window once it is shown (the verb waits in its
// modal loop meanwhile); the steps end by closing it.
void WhenEditorShows(std::function<void(QWidget&)> steps, bool& ran)
{
    Poll([steps = std::move(steps), &ran] {
        QWidget* editor = TopLevel("TintoryEditor");
        if (!editor || !QTest::qWaitForWindowExposed(editor))
            return false;
        ran = true;
        steps(*editor);
        return true;
    });
}

template <class W>
W* Child(QWidget& editor, const char* name)
{
    W* w = editor.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class TintoryInTheProgram : public ::testing::Test {
protected:
    TintoryInTheProgram()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
        EXPECT_TRUE(user.InstallPlugin(TINTORY_PLUGIN, "Tintory.so"));
    }
    ~TintoryInTheProgram() override
    {
        hostapi::BindPluginControl(nullptr);
        form.reset();
    }
    // A message box the plug-in shows would wait for a click for ever: it
    // is closed and its text recorded, which fails the test.
    void watchForMessages()
    {
        CloseMessageBoxes(form.get(), pluginMessages, 100);
    }
    void start()
    {
        form = std::make_unique<TForm1>(nullptr);
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        watchForMessages();
    }
    // The plug-in's list of verbs, put in the Tools menu as Customize would.
    void putVerbsInTheToolsMenu()
    {
        auto* list = dynamic_cast<TCommandList*>(form->CadInterface1->FindCommand("Tintory"));
        auto* tools = dynamic_cast<TCommandList*>(form->CadInterface1->FindCommand("Tools"));
        ASSERT_TRUE(list && tools);
        tools->AddCommand(list, true);
        form->CadInterface1->BuildUI();
    }
    // Tools > Tintory > Open Tintory, clicked.
    void openTintory()
    {
        QMenu* menu = OpenTopMenu(*form, "Tools");
        ASSERT_TRUE(menu);
        QAction* list = MenuEntry(menu, "Tintory");
        ASSERT_TRUE(list && list->menu());
        QMenu* sub = list->menu();
        sub->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
        QAction* entry = MenuEntry(sub, "Open Tintory");
        ASSERT_TRUE(entry);
        ClickEntry(sub, entry);
        menu->close();
    }
    // A grey picture of Width x Height inserted at (10, 10) and selected: its
    // handle (0 when it did not come in, recorded as a failure).
    int32_t insertGreyPicture(int width, int height)
    {
        QImage grey(width, height, QImage::Format_BGR888);
        grey.fill(QColor(100, 100, 100));
        const std::string picture = dir.filePath("grey.bmp").toStdString();
        SaveBmpImageFile(grey, picture);
        TFigure* inserted = form->Quarvel1->InsertBitmap(0, 10, 10, picture, false, true);
        EXPECT_TRUE(inserted);
        return inserted ? int32_t(inserted->UserHandle()) : 0;
    }
    // The figure's bitmap and layer stream, through the program's host functions.
    QImage figureBitmap(int32_t figure)
    {
        hostapi::BindPluginControl(form->Quarvel1);
        const std::string file = dir.filePath("figure.bmp").toStdString();
        qvFigureSaveBitmapToFile(figure, file.c_str());
        return LoadBmpImageFile(file);
    }
    std::vector<uint8_t> figureStream(int32_t figure)
    {
        hostapi::BindPluginControl(form->Quarvel1);
        int32_t size = 0;
        const auto* p = static_cast<const uint8_t*>(qvGetFigureCustomStream(figure, &size));
        return p && size > 0 ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
    }

    FreshUser user;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> pluginMessages;
};

TEST_F(TintoryInTheProgram, PaintLayersOnABitmapFigureAndGetThemBackAfterReopening)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto& manager = *static_cast<TPluginManager*>(form->Dialogs.Plugin);
    ASSERT_EQ(manager.Plugins(), std::vector<std::string>{"Tintory.so"});
    ASSERT_EQ(manager.PluginVerbs(0), std::vector<std::string>{"Open Tintory"});
    ASSERT_NO_FATAL_FAILURE(putVerbsInTheToolsMenu());

    // A grey picture of 120 x 80, inserted and selected.
    const int32_t figure = insertGreyPicture(120, 80);
    ASSERT_NE(figure, 0);

    bool ran = false;
    WhenEditorShows(
        [this](QWidget& editor) {
            // New layer: the editor asks for its name.
            Poll([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w);
                        d && d->isVisible() && d->windowTitle() == "New Layer Bitmap") {
                        if (auto* edit = d->findChild<QLineEdit*>())
                            edit->setText("Paint");
                        d->accept();
                        return true;
                    }
                return false;
            });
            QTest::mouseClick(Child<QAbstractButton>(editor, "newLayer"), Qt::LeftButton);
            EXPECT_EQ(Child<QLabel>(editor, "layerCaption")->text(), "Paint Options");
            // A stroke of the largest square brush, in red, across the top left.
            QTest::mouseClick(Child<QAbstractButton>(editor, "tool4"), Qt::LeftButton);
            QWidget* brushes = Child<QWidget>(editor, "brushGrid");
            QTest::mouseClick(brushes, Qt::LeftButton, {}, QPoint(7 * 22 + 11, 1 * 22 + 11));
            QWidget* box = Child<QWidget>(editor, "paintBox");
            QApplication::processEvents();
            box->repaint();
            // The canvas is centred in the paint box at 100 %.
            const QPoint origin((box->width() - 120) / 2, (box->height() - 80) / 2);
            QTest::mousePress(box, Qt::LeftButton, {}, origin + QPoint(20, 20));
            for (int x = 25; x <= 60; x += 5)
                QTest::mouseMove(box, origin + QPoint(x, 20));
            QTest::mouseRelease(box, Qt::LeftButton, {}, origin + QPoint(60, 20));
            Child<QSlider>(editor, "layerOpacity")->setValue(50);
            // Invert on the painted layer.
            QComboBox* effects = Child<QComboBox>(editor, "effectList");
            effects->setCurrentIndex(12);
            emit effects->activated(12);
            Child<QSlider>(editor, "amount")->setValue(1);
            QTest::mouseClick(Child<QAbstractButton>(editor, "applyButton"), Qt::LeftButton);
            box->repaint();
            if (const QByteArray shots = qgetenv("ORVANE_SCREENSHOTS"); !shots.isEmpty())
                editor.grab().save(QString::fromLocal8Bit(shots) + "/tintory-editor.png");
            QTest::mouseClick(Child<QAbstractButton>(editor, "okButton"), Qt::LeftButton);
        },
        ran);
    ASSERT_NO_FATAL_FAILURE(openTintory());
    ASSERT_TRUE(ran);
    EXPECT_TRUE(form->Quarvel1->Updated);

    // The figure shows the flattened picture: the new layer was white with a
    // red stroke, inverted to black with cyan, at half opacity over grey.
    const QImage flat = figureBitmap(figure);
    ASSERT_EQ(flat.size(), QSize(120, 80));
    auto at = [&](int x, int y) {
        const uint8_t* p = flat.constScanLine(y) + 3 * x;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(100, 70), (std::array<int, 3>{50, 50, 50}));       // black over grey
    EXPECT_EQ(at(40, 20), (std::array<int, 3>{177, 177, 50}));      // cyan over grey
    const std::vector<uint8_t> stream = figureStream(figure);
    ASSERT_FALSE(stream.empty());

    // Save, open again, select the figure and open Tintory on it.
    const std::string drawing = dir.filePath("painted.qvd").toStdString();
    form->Quarvel1->SaveToFile(drawing);
    ASSERT_TRUE(form->Quarvel1->LoadFromFile(drawing));
    ASSERT_EQ(form->Quarvel1->FigureCount(), 1);
    TFigure* reopened = form->Quarvel1->FigureAt(0);
    form->Quarvel1->SelectFigure(reopened);
    const int32_t again = int32_t(reopened->UserHandle());
    EXPECT_EQ(figureStream(again), stream);

    ran = false;
    WhenEditorShows(
        [](QWidget& editor) {
            EXPECT_EQ(Child<QLabel>(editor, "layerCaption")->text(), "Paint Options");
            EXPECT_EQ(Child<QSlider>(editor, "layerOpacity")->value(), 50);
            QTest::mouseClick(Child<QAbstractButton>(editor, "okButton"), Qt::LeftButton);
        },
        ran);
    ASSERT_NO_FATAL_FAILURE(openTintory());
    ASSERT_TRUE(ran);
    // Every layer came back as it was kept: the stream written anew is the same.
    EXPECT_EQ(figureStream(again), stream);
    TMemoryStream kept(stream);
    const auto layers = paint::LoadLayers(kept);
    ASSERT_EQ(layers->Count(), 2);
    EXPECT_EQ(layers->At(0).Name, "Paint");
    EXPECT_EQ(layers->At(0).Opacity, 50);
    EXPECT_TRUE(layers->At(0).Visible);
    EXPECT_FALSE(layers->At(0).Transparent);
    EXPECT_EQ(layers->At(1).Name, "BackGround");
    EXPECT_EQ(layers->At(1).Left(), 0);
    EXPECT_EQ(figureBitmap(again), flat);
    EXPECT_TRUE(pluginMessages.empty()) << pluginMessages.front();
}

TEST_F(TintoryInTheProgram, CancelChangesNothingAndANewCanvasHasALayerToPaintOn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(putVerbsInTheToolsMenu());
    const int32_t figure = insertGreyPicture(60, 40);
    ASSERT_NE(figure, 0);
    const QImage before = figureBitmap(figure);
    form->Quarvel1->Updated = false;

    // Painted on, then cancelled: the drawing is as it was, not even marked
    // as changed (File > New then asks nothing).
    bool ran = false;
    WhenEditorShows(
        [](QWidget& editor) {
            QTest::mouseClick(Child<QAbstractButton>(editor, "tool4"), Qt::LeftButton);
            QWidget* box = Child<QWidget>(editor, "paintBox");
            const QPoint origin((box->width() - 60) / 2, (box->height() - 40) / 2);
            QTest::mousePress(box, Qt::LeftButton, {}, origin + QPoint(10, 10));
            QTest::mouseMove(box, origin + QPoint(40, 10));
            QTest::mouseRelease(box, Qt::LeftButton, {}, origin + QPoint(40, 10));
            QTest::mouseClick(Child<QAbstractButton>(editor, "cancelButton"), Qt::LeftButton);
        },
        ran);
    ASSERT_NO_FATAL_FAILURE(openTintory());
    ASSERT_TRUE(ran);
    EXPECT_FALSE(form->Quarvel1->Updated);
    EXPECT_EQ(figureBitmap(figure), before);
    EXPECT_EQ(form->Quarvel1->FigureCount(), 1);

    // With nothing selected the new canvas has one white layer: a stroke on
    // it and OK give a new picture figure with the stroke.
    form->Quarvel1->DeselectAll(0);
    ran = false;
    WhenEditorShows(
        [](QWidget& editor) {
            EXPECT_EQ(Child<QLabel>(editor, "layerCaption")->text(), "BackGround Options");
            QTest::mouseClick(Child<QAbstractButton>(editor, "tool4"), Qt::LeftButton);
            QWidget* box = Child<QWidget>(editor, "paintBox");
            box->repaint();
            // One quick move across the middle of the canvas.
            const QPoint middle(box->width() / 2, box->height() / 2);
            QTest::mousePress(box, Qt::LeftButton, {}, middle - QPoint(50, 0));
            QTest::mouseMove(box, middle + QPoint(50, 0));
            QTest::mouseRelease(box, Qt::LeftButton, {}, middle + QPoint(50, 0));
            QTest::mouseClick(Child<QAbstractButton>(editor, "okButton"), Qt::LeftButton);
        },
        ran);
    ASSERT_NO_FATAL_FAILURE(openTintory());
    ASSERT_TRUE(ran);
    EXPECT_TRUE(form->Quarvel1->Updated);
    ASSERT_EQ(form->Quarvel1->FigureCount(), 2);
    const QImage painted = figureBitmap(int32_t(form->Quarvel1->FigureAt(1)->UserHandle()));
    ASSERT_EQ(painted.size(), QSize(500, 500));
    // A line of 100 pixels in the 3-pixel brush, not two dots.
    int painted_ = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            painted_ += painted.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GE(painted_, 300);
    EXPECT_LE(painted_, 320);
    EXPECT_TRUE(pluginMessages.empty()) << pluginMessages.front();
}

} // namespace
} // namespace orvane::test
