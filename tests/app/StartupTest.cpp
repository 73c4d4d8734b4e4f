// Start-up and shut-down of the main window: each start-up step on its own,
// damaged or unsafe input the user's folders hold, closing, the pop-up
// items, and keys reaching the drawing's key command once.

#include "FreshUser.h"

#include "app/FormComponents.h"
#include "app/MainForm.h"
#include "app/StripedText.h"
#include "drawing/DrawingDialogs.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/FigureRegistry.h"
#include "macro/MacroEditor.h"
#include "platform/TrustedPath.h"
#include "support/ScriptedDialogs.h"
#include "widgets/ToolButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace orvane::test {
namespace {

// Counts the key commands the drawing is given.
class KeyCountingDrawing : public TQuarvel {
public:
    std::vector<std::pair<uint16_t, int32_t>> Keys;
    bool KeyCommand(uint16_t key, int32_t shift) override
    {
        Keys.emplace_back(key, shift);
        return TQuarvel::KeyCommand(key, shift);
    }
};

class Startup : public ::testing::Test {
protected:
    Startup()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
    }
    ~Startup() override { form.reset(); }
    void start(TQuarvel* drawing = nullptr, std::function<void(int)> beforeStep = {})
    {
        form = std::make_unique<TForm1>(nullptr, drawing);
        form->BeforeStep = std::move(beforeStep);
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::vector<std::string> messages() const { return dialogs->MessageTexts(); }
    bool laterStepsRan() const
    {
        const std::vector<int>& done = form->StepsDone();
        for (int step : {8, 9, 10, 11})
            if (std::find(done.begin(), done.end(), step) == done.end())
                return false;
        return FindFigureClass("TStripedText") == &TStripedText::Class()
               && form->Quarvel1->CustomPopItems == TForm1::PopItems && !form->Quarvel1->AutoTilePrint
               && !form->Quarvel1->Updated;
    }

    FreshUser user;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
    std::unique_ptr<TForm1> form;
};

TEST_F(Startup, ADamagedGuiFileIsReportedAndKeptAsideAndStartUpGoesOn)
{
    // Enabled and filled, then a list longer than the file.
    const QByteArray damaged("\x01\x01\xff\xff\xff\x7f" "cut short", 15);
    write(user.GuiFile(), damaged);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Normal.dat"), std::string::npos);
    EXPECT_TRUE(laterStepsRan());
    // The default interface is shown and written; the damaged file is kept.
    EXPECT_EQ(form->menuBar()->actions().size(), 8);
    EXPECT_TRUE(QFileInfo(user.GuiFile()).isFile());
    const QStringList aside = QDir(QFileInfo(user.GuiFile()).path()).entryList({"Normal.dat.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(user.GuiFile()).path() + "/" + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(Startup, AStepThatFailsIsReportedAloneAndTheLaterStepsRun)
{
    // A texture file that cannot be read makes the textures step fail.
    write(user.DataFolder("Textures") + "/bad.bmp", "BM\x01");
    ASSERT_NO_FATAL_FAILURE(start(nullptr, [](int step) {
        if (step == 6)
            throw std::runtime_error("bad.bmp is not a bitmap");
    }));
    ASSERT_EQ(messages(), std::vector<std::string>{"bad.bmp is not a bitmap"});
    const std::vector<int>& done = form->StepsDone();
    EXPECT_EQ(std::find(done.begin(), done.end(), 6), done.end());
    EXPECT_NE(std::find(done.begin(), done.end(), 7), done.end());
    EXPECT_TRUE(laterStepsRan());
    EXPECT_EQ(form->menuBar()->actions().size(), 8);
    // The striped text is registered even when the very first step fails.
    form.reset();
    ASSERT_NO_FATAL_FAILURE(start(nullptr, [](int step) {
        if (step == 1)
            throw std::runtime_error("no folders");
    }));
    EXPECT_TRUE(laterStepsRan());
}

TEST_F(Startup, ThePluginsFolderIsTheUsersOwnAndKeptInTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::string saved;
    ReadRegistryString("PlgDir", saved);
    EXPECT_EQ(saved, form->Places().Plugins);
    EXPECT_TRUE(IsTrustedCodePath(form->Places().Plugins));
    EXPECT_FALSE(IsTrustedCodePath(form->Places().Plugins + "/missing.so"));
    EXPECT_FALSE(IsTrustedCodePath(""));
}

// The macro manager opens the macro editor on the user's macro folder.
TEST_F(Startup, MacroManagerOpensTheEditorOnTheMacroFolder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TQuarvCommand* command = form->CadInterface1->FindCommand("Macro Manager");
    ASSERT_TRUE(command);
    command->Execute(nullptr);
    TMacroForm* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = dynamic_cast<TMacroForm*>(w); e && e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle().toStdString(), "Quarvel Macro Dialog");
    EXPECT_EQ(editor->MacroFolder(), form->Places().Macros + "/");
    editor->close();
}

TEST_F(Startup, ClosingWritesTheGuiFileFirstAndACancelKeepsTheProgramRunning)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QFile::remove(QString::fromStdString(form->Places().Gui.User));
    form->Quarvel1->Updated = true;
    dialogs->AnswerMessage(IDCANCEL);
    form->close();
    EXPECT_TRUE(QFileInfo(user.GuiFile()).isFile());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Startup, AGuiFileThatCannotBeWrittenIsReportedAndClosingGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A folder where the file should be: the file cannot replace it.
    QFile::remove(user.GuiFile());
    QDir().mkpath(user.GuiFile() + "/in-the-way");
    form->Quarvel1->Updated = false;
    form->close();
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages()[0].find("Normal.dat"), std::string::npos);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Startup, PopUpItemsDrawCompassesAndStripedTextsAndClearGuides)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TQuarvel& q = *form->Quarvel1;
    q.BuildPopupMenu();
    const auto run = [&](int item) { q.PopupItemClick(TQuarvel::CustomItemsFirst + item); };
    run(0);
    EXPECT_EQ(q.ToolIdx, 4);
    EXPECT_EQ(q.ToolInfo, "TUserCircle");
    EXPECT_EQ(q.UserFigureName, "Compass");
    run(1);
    EXPECT_EQ(q.ToolInfo, "TStripedText");
    for (int item : {2, 4}) {
        q.Guides.push_back(std::make_unique<TGuideLine>(1, 40.0));
        q.Guides.push_back(std::make_unique<TGuideLine>(0, 80.0));
        run(item);
        EXPECT_TRUE(q.Guides.empty()) << item;
    }
    dialogs->AnswerMessage(IDOK);
    run(5);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "About Orvane");
}

// Insert Picture places one picture, then the select tool is back: the
// next click selects instead of asking for a file again. A cancelled
// chooser keeps the tool for another try.
TEST_F(Startup, InsertPictureGoesBackToTheSelectToolAfterTheInsert)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TQuarvel& q = *form->Quarvel1;
    QTemporaryDir dir;
    const QString bmp = dir.filePath("dot.bmp");
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(bmp, "BMP"));
    TQuarvCommand* insert = form->CadInterface1->FindCommand("Insert Picture");
    ASSERT_TRUE(insert);
    const auto clickAt = [&](double x, double y) {
        double z = 0;
        q.ConvertXY(x, y, z);
        const QPoint p(int(std::lround(x)), int(std::lround(y)));
        QWidget* surface = q.Surface();
        QMouseEvent move(QEvent::MouseMove, p, surface->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QTest::mouseClick(surface, Qt::LeftButton, {}, p);
        QApplication::processEvents();
    };
    // The middle of what the view shows.
    TDoubleRect shown;
    q.GetVisibleRect(shown);
    const double x = (shown.Left + shown.Right) / 2, y = (shown.Top + shown.Bottom) / 2;

    dialogs->AnswerCancel(TScriptedDialogs::dkOpenPicture);
    insert->Execute(nullptr);
    clickAt(x, y);
    EXPECT_EQ(q.FigureCount(), 0);
    EXPECT_EQ(q.ToolIdx, 4);

    dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, bmp.toStdString());
    clickAt(x, y);
    EXPECT_EQ(q.FigureCount(), 1);
    EXPECT_EQ(q.ToolIdx, 0);
    const size_t asked = dialogs->Calls().size();
    clickAt(x + 10, y + 5);
    EXPECT_EQ(dialogs->Calls().size(), asked);
    EXPECT_EQ(q.FigureCount(), 1);

    // Other drawing tools stay picked after their figure.
    q.SelectTool(4, "TRectangle");
    clickAt(x - 25, y - 10);
    clickAt(x - 10, y - 3);
    EXPECT_EQ(q.FigureCount(), 2);
    EXPECT_EQ(q.ToolIdx, 4);
}

// The window opens on the page's top-left corner at the rulers' origin,
// as the page settings leave the view, whatever size the window is given
// before it shows; a later resize centres on the page again.
TEST_F(Startup, TheWindowOpensAtThePageCorner)
{
    for (const QSize size : {QSize(696, 512), QSize(1100, 800)}) {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->resize(size);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        TQuarvel& q = *form->Quarvel1;
        ASSERT_TRUE(q.HScrollVisible && q.VScrollVisible) << size.width();
        EXPECT_EQ(q.HSCBarPosition(), 0) << size.width();
        double x = 0, y = 0, z = 0;
        q.ConvertXY(x, y, z);
        EXPECT_EQ(QPointF(x, y), QPointF(35, 35)) << size.width();
        // Resized later: the view centres on the page, as every resize does.
        form->resize(size + QSize(40, 40));
        QApplication::processEvents();
        EXPECT_GT(q.HSCBarPosition(), 0) << size.width();
        form.reset();
    }
}

TEST_F(Startup, EveryKeyRunsTheKeyCommandOnceAndTextEntriesKeepTheirKeys)
{
    auto* drawing = new KeyCountingDrawing;
    ASSERT_NO_FATAL_FAILURE(start(drawing));
    const auto pressOn = [&](QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        drawing->Keys.clear();
        target->activateWindow();
        target->setFocus();
        QApplication::processEvents();
        QTest::keyClick(target, key, mods);
        return drawing->Keys;
    };
    using Keys = std::vector<std::pair<uint16_t, int32_t>>;
    // The drawing focused: its own hook; Ctrl+Z once with Ctrl as 2 (the
    // Ctrl key itself is a key too).
    EXPECT_EQ(pressOn(drawing, Qt::Key_Left), (Keys{{37, 0}}));
    EXPECT_EQ(pressOn(drawing, Qt::Key_Z, Qt::ControlModifier), (Keys{{17, 2}, {'Z', 2}}));
    // A tool bar button focused: the window's filter.
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->toolTip() == "Draw Line")
            button = b;
    ASSERT_TRUE(button);
    button->setFocusPolicy(Qt::StrongFocus);
    EXPECT_EQ(pressOn(button, Qt::Key_Left), (Keys{{37, 0}}));
    EXPECT_EQ(pressOn(button, Qt::Key_Up, Qt::AltModifier), (Keys{{18, 4}, {38, 4}}));
    // The command line and the font and size boxes keep their keys.
    auto* line = form->findChild<TCommandEdit*>();
    ASSERT_TRUE(line);
    EXPECT_TRUE(pressOn(line, Qt::Key_Up).empty());
    EXPECT_TRUE(pressOn(line, Qt::Key_V, Qt::ControlModifier).empty());
    drawing->Keys.clear();
    QTest::keyClicks(line, "zoom");
    EXPECT_TRUE(drawing->Keys.empty());
    EXPECT_EQ(line->text(), "zoom");
    for (QWidget* box : {static_cast<QWidget*>(form->findChild<TFontCombo*>()),
                         static_cast<QWidget*>(form->findChild<TTextSizeCombo*>())}) {
        ASSERT_TRUE(box);
        EXPECT_TRUE(pressOn(box, Qt::Key_Down).empty());
    }
    // Nothing focused: the window itself gets the key.
    drawing->Keys.clear();
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    QTest::keyClick(form.get(), Qt::Key_Delete);
    EXPECT_EQ(drawing->Keys, (Keys{{46, 0}}));
    EXPECT_TRUE(IsTextEntry(line));
    EXPECT_FALSE(IsTextEntry(button));
}

} // namespace
} // namespace orvane::test
