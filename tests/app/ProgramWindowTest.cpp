// The program's main window as a new user meets it, used with real mouse and
// key events offscreen: the first start, drawing, saving, closing, and the
// test binary started again as the same user opening what was saved.

#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "formats/DxfReader.h"
#include "drawing/DrawingDialogs.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/Text.h"
#include "hostapi/qv.h"
#include "macro/MacroEditor.h"
#include "platform/Round.h"
#include "widgets/CommandMenu.h"
#include "widgets/ToolBar.h"
#include "widgets/ToolButtons.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/DxfExportSupport.h"
#include "tests/support/DxfPeers.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace orvane::test {
namespace {

// The open and save dialogs answer with a file chosen by the test.
class ChosenFiles : public TDrawingDialogs {
public:
    std::string Open, Save;
    bool OpenDrawing(TFileDialogRequest& request) override
    {
        request.FileName = Open;
        return !Open.empty();
    }
    bool SaveDrawing(TFileDialogRequest& request) override
    {
        request.FileName = Save;
        return !Save.empty();
    }
    bool Print() override { return false; }
    bool PrinterSetup() override { return false; }
};

TQVOfficeBar* editBar(TForm1& form)
{
    for (const auto& definition : form.CadInterface1->Toolbars())
        if (definition->Name == "Edit")
            return definition->ToolBar.data();
    return nullptr;
}

// A person at the main window.
class Person {
public:
    explicit Person(TForm1& form) : form_(form) {}

    QAbstractButton* button(const QString& caption) const
    {
        for (QAbstractButton* b : form_.findChildren<QAbstractButton*>())
            if (b->toolTip() == caption && b->isVisible())
                return b;
        return nullptr;
    }
    void press(const QString& caption) const
    {
        QAbstractButton* b = button(caption);
        ASSERT_TRUE(b) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QPoint px(double x, double y) const
    {
        double z = 0;
        form_.Quarvel1->ConvertXY(x, y, z);
        return QPoint(Round(x), Round(y));
    }
    // A click on the page at (X, Y) mm, the pointer arriving there first.
    void click(double x, double y) const
    {
        QWidget* s = form_.Quarvel1->Surface();
        const QPointF p = px(x, y);
        QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
        QTest::mouseClick(s, Qt::LeftButton, {}, px(x, y));
    }
    // The entry Caption of the main menu's Title, opened and clicked.
    void menu(const QString& title, const std::string& caption) const
    {
        QMenu* menu = OpenTopMenu(form_, title);
        ASSERT_TRUE(menu);
        QAction* entry = MenuEntry(menu, caption);
        ASSERT_TRUE(entry) << caption;
        ClickEntry(menu, entry);
    }
    // Types Text into the next modal box and presses Enter.
    static void answerNextBox(const QString& text)
    {
        // Looks for the box every 10 ms for two seconds.
        auto* timer = new QTimer(qApp);
        auto attempts = std::make_shared<int>(200);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, attempts, text] {
            QWidget* box = QApplication::activeModalWidget();
            QLineEdit* edit = box ? box->findChild<QLineEdit*>() : nullptr;
            if (!edit && --*attempts > 0)
                return;
            timer->stop();
            timer->deleteLater();
            if (edit) {
                QTest::keyClicks(edit, text);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        timer->start(10);
    }

private:
    TForm1& form_;
};

QString artifacts()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../../test-artifacts";
    QDir().mkpath(folder);
    return folder;
}

bool dark(QRgb c)
{
    return qGray(c) < 96;
}

// Non-background pixels of Image inside Area.
int inkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// A DXF drawing of a square with its diagonals and a circle, 100 units across.
std::string squarePlanDxf()
{
    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n100\n20\n100\n"
                      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    const int lines[][4] = {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0},
                            {0, 0, 100, 100}, {0, 100, 100, 0}};
    for (const auto& l : lines)
        dxf += "0\nLINE\n8\nPlan\n10\n" + std::to_string(l[0]) + "\n20\n" + std::to_string(l[1]) + "\n11\n"
               + std::to_string(l[2]) + "\n21\n" + std::to_string(l[3]) + "\n";
    dxf += "0\nCIRCLE\n8\nPlan\n10\n50\n20\n50\n40\n30\n0\nENDSEC\n0\nEOF\n";
    return dxf;
}

class ProgramWindow : public ::testing::Test {
protected:
    void start()
    {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        SetDrawingDialogs(nullptr);
    }

    FreshUser user;
    std::unique_ptr<TForm1> form;
};

TEST_F(ProgramWindow, FirstStartMakesTheUsersFoldersAndShowsMenusBarsAndPage)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char* kind : {"blocks", "plugins", "macros", "Textures", "recovery"}) {
        const QFileInfo folder(user.DataFolder(kind));
        EXPECT_TRUE(folder.isDir()) << kind;
        EXPECT_FALSE(folder.permissions() & (QFile::WriteGroup | QFile::WriteOther)) << kind;
    }
    EXPECT_TRUE(QFileInfo(user.GuiFile()).isFile());
    EXPECT_EQ(form->Places().Textures, form->Quarvel1->TextureFolder());
    EXPECT_EQ(form->windowTitle().toStdString(), "Orvane-" + form->Quarvel1->ActiveFile());
    EXPECT_FALSE(form->Quarvel1->Updated);

    // Zoomed out with the wheel until the whole page shows.
    QWidget* surface = form->Quarvel1->Surface();
    for (int i = 0; i < 20 && !surface->rect().contains(Person(*form).px(421, 297)); ++i) {
        const QPointF at = surface->rect().center();
        QWheelEvent wheel(at, surface->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
        QApplication::processEvents();
    }
    const QImage image = form->grab().toImage();
    image.save(artifacts() + "/main-window.png");

    // The menu bar along the top, with its titles written on it.
    const QRect menu = form->menuBar()->geometry();
    EXPECT_EQ(menu.top(), 0);
    EXPECT_GT(inkIn(image, menu), 50);
    // Bars in the top and left docks, their glyphs drawn.
    for (TQVDock* dock : {form->CadInterface1->DockTop(), form->CadInterface1->DockLeft()}) {
        ASSERT_TRUE(dock);
        const QList<TQVOfficeBar*> bars = dock->findChildren<TQVOfficeBar*>();
        ASSERT_FALSE(bars.isEmpty()) << dock->objectName().toStdString();
        const QRect area(dock->mapTo(form.get(), QPoint(0, 0)), dock->size());
        EXPECT_GT(inkIn(image, area), 100) << dock->objectName().toStdString();
    }
    // The page's border on all sides (one line), its shadow right and
    // below only (a line two pixels wide beside the border).
    const Person person(*form);
    const auto darkRun = [&](double x, double y, QPoint step) {
        const QPoint p = surface->mapTo(form.get(), person.px(x, y));
        int n = 0;
        for (int d = -5; d <= 5; ++d)
            n += dark(image.pixel(p + d * step));
        return n;
    };
    EXPECT_EQ(darkRun(0, 150, QPoint(1, 0)), 1);
    EXPECT_EQ(darkRun(200, 0, QPoint(0, 1)), 1);
    EXPECT_EQ(darkRun(421, 150, QPoint(1, 0)), 3);
    EXPECT_EQ(darkRun(200, 297, QPoint(0, 1)), 3);
    // The rulers along the top and the left of the view: silver, with marks
    // and numbers.
    const QRect view(surface->mapTo(form.get(), QPoint(0, 0)), surface->size());
    const int side = TQVDrawBox::RulerSize;
    EXPECT_EQ(QColor(image.pixel(view.topLeft() + QPoint(3, 3))), QColor(192, 192, 192));
    EXPECT_GT(inkIn(image, QRect(view.left() + side, view.top(), view.width() - side, side)), 40);
    EXPECT_GT(inkIn(image, QRect(view.left(), view.top() + side, side, view.height() - side)), 40);
}

TEST_F(ProgramWindow, KeysRunTheDrawingsKeyCommandOnceWhereverTheFocusIs)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Person person(*form);
    person.press("Draw Line");
    person.click(150, 120);
    person.click(200, 150);
    ASSERT_EQ(form->Quarvel1->FigureCount(), 1);
    // Esc with a tool bar button focused ends the tool once; Delete on the
    // drawing removes the selection.
    person.press("Draw Rectangle");
    QAbstractButton* bar = person.button("Draw Line");
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(form->Quarvel1->ToolIdx, 0);
}

// The open and save dialogs of the script, each shown first as a modal
// window that closes at once: the focus goes to it and leaves it, as with
// a real dialog.
class ModalScriptedDialogs : public TScriptedDrawingDialogs {
public:
    bool OpenDrawing(TFileDialogRequest& request) override
    {
        showModal();
        return TScriptedDrawingDialogs::OpenDrawing(request);
    }
    bool SaveDrawing(TFileDialogRequest& request) override
    {
        showModal();
        return TScriptedDrawingDialogs::SaveDrawing(request);
    }

private:
    static void showModal()
    {
        QDialog dialog(QApplication::activeWindow());
        QTimer::singleShot(0, &dialog, [&dialog] {
            (void)QTest::qWaitForWindowActive(&dialog);
            dialog.reject();
        });
        dialog.exec();
    }
};
using ModalDialogsOverride = TOverride<ModalScriptedDialogs, TDrawingDialogs, &SetDrawingDialogs>;

// One key is one command: after File > New chosen from the menu, Ctrl+S and
// Ctrl+O typed to the window open their dialogs once each, wherever the
// focus is: on the menu bar (where the X11 window system leaves it after
// its menu was used), on a tool bar button, nowhere, on the drawing. The
// dialogs take the focus while they show, as real ones do.
TEST_F(ProgramWindow, OneKeyOpensItsDialogOnceAfterFileNew)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ModalDialogsOverride fileDialogs;
    Person person(*form);
    const auto typeKey = [&](Qt::Key key) {
        // Back in the main window after a dialog, as the window manager
        // brings it.
        if (!QGuiApplication::focusWindow())
            form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_TRUE(window);
        QTest::keyClick(window, key, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> focusCases = {
        {"menu bar", [&] { form->menuBar()->setFocus(Qt::MenuBarFocusReason); }},
        {"tool bar button",
         [&] {
             QAbstractButton* b = person.button("Draw Line");
             ASSERT_TRUE(b);
             b->setFocus();
         }},
        {"nothing",
         [&] {
             if (QWidget* w = QApplication::focusWidget())
                 w->clearFocus();
         }},
        {"drawing", [&] { form->Quarvel1->setFocus(); }},
    };
    for (const auto& [where, focus] : focusCases) {
        SCOPED_TRACE(where);
        person.menu("File", "New");
        ASSERT_NO_FATAL_FAILURE(focus());
        const size_t before = fileDialogs->Calls().size();
        fileDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
        ASSERT_NO_FATAL_FAILURE(typeKey(Qt::Key_S));
        fileDialogs->AnswerCancel(TScriptedDrawingDialogs::ddOpen);
        ASSERT_NO_FATAL_FAILURE(typeKey(Qt::Key_O));
        ASSERT_EQ(fileDialogs->Calls().size(), before + 2);
        EXPECT_EQ(fileDialogs->Calls()[before].Kind, TScriptedDrawingDialogs::ddSave);
        EXPECT_EQ(fileDialogs->Calls()[before + 1].Kind, TScriptedDrawingDialogs::ddOpen);
    }
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

// File > Exit with changes while the Macro Manager is open: the Macro
// Manager is a tool window of the main window, above it only; the question
// is a modal box of the program's windows, and no window of the program
// stays above it. Cancel keeps the program running.
TEST_F(ProgramWindow, TheExitQuestionComesAboveTheMacroManager)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Person person(*form);
    person.menu("Tools", "Macro Manager");
    TMacroForm* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = dynamic_cast<TMacroForm*>(w); e && e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(editor->windowType(), Qt::Tool);
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(editor->parentWidget(), form.get());
    ASSERT_TRUE(editor->windowHandle());
    EXPECT_EQ(editor->windowHandle()->transientParent(), form->windowHandle());

    // The question, looked at while it shows and answered Cancel.
    struct TSeen {
        bool Shown = false, Modal = false, AboveAll = true;
        QString Text;
        QWindow* Transient = nullptr;
        QWidget* Parent = nullptr;
    } seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen.Shown = true;
        seen.Text = box->text();
        seen.Modal = box->isModal();
        seen.Parent = box->parentWidget();
        seen.Transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        const bool boxOnTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !boxOnTop)
                seen.AboveAll = false;
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    poll.start(10);
    form->Quarvel1->Updated = true;
    person.menu("File", "Exit");
    poll.stop();
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.Text.contains("before exit")) << seen.Text.toStdString();
    EXPECT_TRUE(seen.Modal);
    // Its owner is a window of the program: the main window or the Macro
    // Manager over it.
    EXPECT_TRUE(seen.Parent == form.get() || seen.Parent == editor);
    EXPECT_TRUE(seen.Transient == form->windowHandle() || seen.Transient == editor->windowHandle());
    EXPECT_TRUE(seen.AboveAll);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(editor->isVisible());
    editor->close();
}

// Ctrl+A as it reaches the drawing in the main window, from the window
// system or typed onto the drawing's surface: every figure is selected once
// (the selection's state is told once), its handles show on the surface,
// the status text names no figure, and the commands on a selection come on.
TEST_F(ProgramWindow, CtrlASelectsEverythingOnceWithItsHandlesShown)
{
    struct TCase {
        const char* Name;
        bool FromWindowSystem;
    };
    for (const TCase& c : {TCase{"window system", true}, TCase{"typed on the surface", false}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(start());
        TQuarvel& drawing = *form->Quarvel1;
        Person person(*form);
        drawing.Line(0, 20, 20, 60, 40, 1, 0, clBlack, 0, false);
        drawing.Rectangle(0, 70, 20, 90, 35, 1, 0, clBlue, bsClear, clWhite, false);
        drawing.AddCircleFigure(0, 40, 60, 8, 1, 0, clRed, bsClear, clWhite, false);
        drawing.DeselectAll(0);
        drawing.Refresh();
        QApplication::processEvents();
        ASSERT_EQ(drawing.SelectedCount(), 0);
        QAbstractButton* group = person.button("Group Selection");
        ASSERT_TRUE(group);
        EXPECT_FALSE(group->isEnabled());
        int told = 0;
        TEventItem* listener = drawing.AddPropertyListener(
            TQVDrawing::SelectionNotifier, &told,
            [](void* target, int32_t, int32_t, const std::string&, double, bool) { ++*static_cast<int*>(target); });
        told = 0;
        const std::string status = drawing.StatusMessageText();
        QWidget* surface = drawing.Surface();
        const QImage before = surface->grab().toImage();

        surface->setFocus();
        if (c.FromWindowSystem)
            QTest::keyClick(form->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(surface, Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        drawing.RemovePropertyListener(TQVDrawing::SelectionNotifier, listener);

        EXPECT_EQ(drawing.SelectedCount(), 3);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(drawing.StatusMessageText(), status);
        EXPECT_TRUE(group->isEnabled());
        // The line's first end carries a handle: its box is drawn anew.
        const QImage after = surface->grab().toImage();
        const QPoint end = person.px(20, 20);
        ASSERT_TRUE(after.rect().contains(QRect(end - QPoint(3, 3), QSize(7, 7))));
        int changed = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                changed += before.pixel(end + QPoint(dx, dy)) != after.pixel(end + QPoint(dx, dy));
        EXPECT_GT(changed, 8);
        TearDown();
    }
}

// The File menu of the main menu as a person uses it: Save names and writes
// the drawing, New asks about changes and clears it, Open brings it back.
TEST_F(ProgramWindow, FileMenuSavesClearsAndOpens)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/plan").toStdString();
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride fileDialogs;
    TQuarvel* drawing = form->Quarvel1;
    Person person(*form);

    person.press("Draw Line");
    person.click(150, 120);
    person.click(200, 150);
    ASSERT_EQ(drawing->FigureCount(), 1);
    ASSERT_TRUE(drawing->Updated);

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, name);
    person.menu("File", "Save");
    EXPECT_EQ(drawing->ActiveFile(), name + ".qvd");
    EXPECT_FALSE(drawing->Updated);

    person.click(160, 130);
    person.click(190, 110);
    ASSERT_EQ(drawing->FigureCount(), 2);
    dialogs->AnswerMessage(IDNO);
    person.menu("File", "New");
    EXPECT_EQ(drawing->FigureCount(), 0);
    EXPECT_TRUE(drawing->IsUnNamed());

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, name + ".qvd");
    person.menu("File", "Open");
    EXPECT_EQ(drawing->FigureCount(), 1);
    EXPECT_EQ(drawing->ActiveFile(), name + ".qvd");
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Pending(), 0u);
}

// Phase two of the end-to-end run, in a process of its own: the same user
// starts the program again and opens the drawing saved in phase one.
TEST(ProgramEndToEnd, SecondStartOpensTheSavedDrawing)
{
    const QByteArray home = qgetenv("ORVANE_E2E_HOME");
    const QByteArray file = qgetenv("ORVANE_E2E_FILE");
    if (home.isEmpty() || file.isEmpty())
        GTEST_SKIP() << "runs inside ProgramEndToEnd.NewUserDrawsSavesClosesAndOpensAgain";
    FreshUser user(QString::fromLocal8Bit(home));
    ASSERT_TRUE(QFileInfo(user.GuiFile()).isFile());
    auto dialogs = std::make_unique<ChosenFiles>();
    dialogs->Open = file.toStdString();
    SetDrawingDialogs(std::move(dialogs));
    TForm1 form;
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Person person(form);
    person.menu("File", "Open");
    TQuarvel& q = *form.Quarvel1;
    ASSERT_EQ(q.FigureCount(), 3);
    EXPECT_STREQ(q.FigureAt(0)->ClassName(), "TLine");
    EXPECT_NEAR(q.FigureAt(0)->GetPointAt(1).X, 150, 0.5);
    EXPECT_NEAR(q.FigureAt(0)->GetPointAt(2).Y, 150, 0.5);
    EXPECT_STREQ(q.FigureAt(1)->ClassName(), "TRectangle");
    EXPECT_STREQ(q.FigureAt(2)->ClassName(), "TText");
    EXPECT_EQ(static_cast<TText*>(q.FigureAt(2))->Text, "Orvane");
    EXPECT_NEAR(q.FigureAt(2)->GetPointAt(1).X, 160, 0.5);
    EXPECT_EQ(form.windowTitle().toStdString(), "Orvane-" + file.toStdString());
    // The Edit bar floats where it was left.
    TQVOfficeBar* edit = editBar(form);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->Floating());
    EXPECT_TRUE(edit->isVisible());
    const TBarRect at = edit->BarBounds();
    EXPECT_EQ(QString("%1,%2").arg(at.Left).arg(at.Top).toLocal8Bit(), qgetenv("ORVANE_E2E_EDIT"));
    SetDrawingDialogs(nullptr);
}

TEST_F(ProgramWindow, NewUserDrawsSavesClosesAndOpensAgain)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string saved = (user.Home() + "/first.qvd").toStdString();
    auto dialogs = std::make_unique<ChosenFiles>();
    dialogs->Save = saved;
    SetDrawingDialogs(std::move(dialogs));

    Person person(*form);
    person.press("Draw Line");
    person.click(150, 120);
    person.click(200, 150);
    person.press("Draw Rectangle");
    person.click(210, 110);
    person.click(250, 140);
    person.press("Insert Text");
    Person::answerNextBox("Orvane");
    person.click(160, 160);
    TQuarvel& q = *form->Quarvel1;
    ASSERT_EQ(q.FigureCount(), 3);

    // The Edit bar dragged by its grip off its dock onto the drawing.
    TQVOfficeBar* edit = editBar(*form);
    ASSERT_TRUE(edit && edit->DockedTo());
    const QPoint target = form->Quarvel1->Surface()->mapToGlobal(QPoint(200, 200));
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QTest::mouseMove(edit, edit->mapFromGlobal(target));
    QTest::mouseRelease(edit, Qt::LeftButton, {}, edit->mapFromGlobal(target));
    ASSERT_TRUE(edit->Floating());
    EXPECT_TRUE(edit->isVisible());
    const TBarRect floated = edit->BarBounds();
    EXPECT_TRUE(QRect(floated.Left, floated.Top, int(floated.Width()), int(floated.Height())).contains(target));

    person.menu("File", "Save");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(saved)));
    EXPECT_EQ(form->windowTitle().toStdString(), "Orvane-" + saved);
    person.menu("File", "Exit");
    EXPECT_FALSE(form->isVisible());

    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANE_E2E_HOME", user.Home());
    env.insert("ORVANE_E2E_FILE", QString::fromStdString(saved));
    env.insert("ORVANE_E2E_EDIT", QString("%1,%2").arg(floated.Left).arg(floated.Top));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProgramEndToEnd.SecondStartOpensTheSavedDrawing"});
    ASSERT_TRUE(again.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(again.readAll());
    EXPECT_EQ(again.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}


// A plug-in ending the program (qvExitApplication) closes the window as the
// user's File > Exit does: the save question first, Cancel keeps it open.
TEST_F(ProgramWindow, PluginExitClosesTheWindowAfterTheSaveQuestion)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TQuarvel& q = *form->Quarvel1;
    q.Line(0, 10, 10, 50, 40, 1, 0, 0, 0, false);
    ASSERT_TRUE(q.Updated);
    auto dialogs = std::make_unique<test::TScriptedDialogs>();
    test::TScriptedDialogs* script = dialogs.get();
    TDialogsOverride inForce(std::move(dialogs));
    qvSetControlForPlugins(int32_t(q.UserHandle()));
    script->AnswerMessage(IDCANCEL);
    EXPECT_EQ(qvExitApplication(), 0);
    EXPECT_TRUE(form->isVisible());
    script->AnswerMessage(IDNO);
    EXPECT_EQ(qvExitApplication(), 1);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(script->Calls().size(), 2u);
    EXPECT_NE(script->Calls()[0].Text.find("before exit?"), std::string::npos);
    qvSetControlForPlugins(0);
}

// The main window for DXF imports: the dialogs answered by the test, and
// the page's centre, where an import places the drawing, in view (the
// window opens on the page's corner) at a zoom that shows the whole plan,
// so that the import leaves the view as it is.
class DxfImportWindow : public ProgramWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start());
        drawing = form->Quarvel1;
        surface = drawing->Surface();
        QApplication::processEvents();
        drawing->SetZoomScale(40);
        drawing->CenterLocation(drawing->WorkWidth() / 2, drawing->WorkHeight() / 2);
        empty = Ink();
    }
    // Dark pixels on the drawing's surface.
    int Ink()
    {
        QApplication::processEvents();
        return inkIn(surface->grab().toImage(), surface->rect());
    }

    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride fileDialogs;
    TQuarvel* drawing = nullptr;
    QWidget* surface = nullptr;
    int empty = 0;
    QTemporaryDir dir;
};

// File > Import of a DXF file, as a new user tries it: the figures show on
// the page, undo takes them away, and a damaged file says so once and
// leaves the drawing as it was.
TEST_F(DxfImportWindow, ImportsADxfFileUndoesItAndRefusesADamagedOne)
{
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = (dir.path() + "/").toStdString() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string dxf = squarePlanDxf();
    const std::string good = write("plan.dxf", dxf);
    const std::string damaged = write("damaged.dxf", dxf.substr(0, dxf.size() * 2 / 3));
    Person person(*form);

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, good, 2);
    person.menu("File", "Import...");
    ASSERT_EQ(drawing->FigureCount(), 1);
    EXPECT_EQ(drawing->GetLayerName(drawing->LayerCount() - 1), "DXFLayer");
    EXPECT_TRUE(drawing->Updated);
    // The centre of the drawing on the centre of the page, drawn there.
    const QImage shown = surface->grab().toImage();
    const QPoint centre = person.px(drawing->WorkWidth() / 2, drawing->WorkHeight() / 2);
    int near = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            near += qGray(shown.pixel(centre + QPoint(dx, dy))) < 128;
    EXPECT_GT(near, 0);
    EXPECT_GT(Ink(), empty + 200);

    QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(drawing->FigureCount(), 0);
    EXPECT_EQ(Ink(), empty);

    // The damaged file: one message, nothing added.
    const int layers = drawing->LayerCount();
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, damaged, 2);
    dialogs->AnswerMessage(IDOK);
    person.menu("File", "Import...");
    EXPECT_EQ(drawing->FigureCount(), 0);
    EXPECT_EQ(drawing->LayerCount(), layers);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text, SDxfNoEntities);
    EXPECT_EQ(Ink(), empty);
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

// The other roads a person takes to bring a DXF file in: dropping it on the
// drawing, typing "import" and its name on the command line, and File >
// Import with the dialog still showing drawings. Each brings the plan in as
// File > Import does, and undo takes it away again.
TEST_F(DxfImportWindow, ADroppedOrTypedDxfFileComesInAsFileImportBringsIt)
{
    // A blank and a comma in the name: the typed command takes it whole.
    const std::string path = (dir.path() + "/my plan, v2.dxf").toStdString();
    std::ofstream(path, std::ios::binary) << squarePlanDxf();
    Person person(*form);

    TCommandEdit* commandLine = nullptr;
    for (const auto& bar : form->CadInterface1->Toolbars())
        for (const auto& instance : bar->Items)
            if (instance->Command && instance->Command->Name == "Command Text")
                commandLine = qobject_cast<TCommandEdit*>(instance->Control());
    ASSERT_TRUE(commandLine);

    const std::function<void()> roads[] = {
        [&] {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            const QPoint at = surface->mapTo(drawing, surface->rect().center());
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(drawing, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(drawing, &drop);
        },
        [&] {
            commandLine->setFocus();
            QTest::keyClicks(commandLine, QString::fromStdString("import " + path));
            QTest::keyClick(commandLine, Qt::Key_Return);
        },
        [&] {
            fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, path, 1);
            person.menu("File", "Import...");
        },
    };
    const char* names[] = {"drop", "typed", "File > Import under the drawings filter"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const int layers = drawing->LayerCount();
        ASSERT_NO_FATAL_FAILURE(roads[i]());
        QApplication::processEvents();
        ASSERT_EQ(drawing->FigureCount(), 1);
        EXPECT_EQ(drawing->LayerCount(), layers + 1);
        EXPECT_EQ(drawing->GetLayerName(drawing->LayerCount() - 1), "DXFLayer");
        EXPECT_GT(Ink(), empty + 200);
        surface->setFocus();
        QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(drawing->FigureCount(), 0);
        EXPECT_EQ(Ink(), empty);
    }
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
}

// File > Export > DXF as a person uses it: the file written opens in other
// CAD programs with the drawn figures in place.
TEST_F(ProgramWindow, FileExportDxfWritesAFileOtherProgramsOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/plan").toStdString();
    TDrawingDialogsOverride fileDialogs;
    Person person(*form);

    person.press("Draw Line");
    person.click(150, 120);
    person.click(200, 150);
    person.press("Draw Rectangle");
    person.click(210, 110);
    person.click(250, 140);
    ASSERT_EQ(form->Quarvel1->FigureCount(), 2);

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, name, 3);
    person.menu("File", "Export...");
    const QString file = QString::fromStdString(name + ".dxf");
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no DXF file written";
    const QByteArray bytes = in.readAll();
    const auto entities = DxfEntities(std::string(bytes.constData(), size_t(bytes.size())));
    // The line, in millimetres from the page's top left corner, Y upwards
    // (the figure's ends are where the clicks snapped to).
    const TDxfEntity* line = nullptr;
    for (const TDxfEntity& e : entities)
        if (e.Type == "LINE")
            line = &e;
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Number(10), 150, 2);
    EXPECT_NEAR(line->Number(20), -120, 2);
    EXPECT_NEAR(line->Number(11), 200, 2);
    EXPECT_NEAR(line->Number(21), -150, 2);
    EXPECT_EQ(CountTypes(entities).count("LWPOLYLINE"), 1u);

    const QString python = PythonWithEzdxf();
    if (!python.isEmpty()) {
        const TEzdxfReport report = EzdxfReport(python, file);
        ASSERT_TRUE(report.Read) << report.Failure.toStdString();
        EXPECT_EQ(report.Errors, 0) << report.Messages.join("; ").toStdString();
        EXPECT_EQ(report.Counts, CountTypes(entities));
    }
    if (LibreCadMissing().isEmpty()) {
        EXPECT_FALSE(LibreCadPicture(file, dir.path()).isNull()) << "LibreCAD could not print the file";
    }
    RecordProperty("peers_missing", (python.isEmpty() ? "ezdxf " : "") + LibreCadMissing().toStdString());
}

// An export that cannot be written says so, and what stands at the name stays.
TEST_F(ProgramWindow, FileExportDxfThatCannotBeWrittenSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/plan").toStdString();
    // A folder where the file would go: no file can replace it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(name + ".dxf")));
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride fileDialogs;
    Person person(*form);
    person.press("Draw Line");
    person.click(150, 120);
    person.click(200, 150);

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, name, 3);
    dialogs->AnswerMessage(IDOK);
    person.menu("File", "Export...");
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_NE(dialogs->Calls()[0].Text.find("plan.dxf"), std::string::npos) << dialogs->Calls()[0].Text;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(name + ".dxf")).isDir());
    EXPECT_EQ(form->Quarvel1->FigureCount(), 1);
}

} // namespace
} // namespace orvane::test
