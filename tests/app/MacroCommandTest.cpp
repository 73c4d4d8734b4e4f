// Macros as a new user meets them: a macro file in the user's macros
// folder becomes a command of the Macros category, Customize puts it on a
// tool bar, a click runs it on the drawing, and its figures and files are
// read back. A macro with a typo says where, and a runaway one is stopped
// from its window. A macro's script form draws from its buttons. The
// program runs offscreen with a fresh HOME.

#include "FreshUser.h"

#include "app/CadInterface.h"
#include "app/CustomizeDialog.h"
#include "app/MacroDialog.h"
#include "app/MainForm.h"
#include "drawing/DrawingDialogs.h"
#include "drawing/Quarvel.h"
#include "figures/FigureGrp.h"
#include "macro/DrawingBindings.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ListDrops.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace orvane::test {
namespace {

// The path is built from the test executable's own folder, so the result doesn't depend on the
// working directory. mkpath creates missing parents and also succeeds when the folder is already
// there.
QString artifactsFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../../test-artifacts";
    QDir().mkpath(folder);
    return folder;
}

// Scripted answers, with the real window of a long macro run (its Stop
// button is clicked by the test).
class TDialogsWithStopWindow : public TScriptedDialogs {
public:
    // Only this window is real: the count goes up, then the call is passed on to the Qt
    // implementation. The caller owns the returned window.
    std::unique_ptr<TMacroRunningWindow> ShowMacroRunning() override
    {
        ++runningWindows;
        return real_.ShowMacroRunning();
    }
    int runningWindows = 0;

private:
    TQtDialogs real_;
};

// A failed ASSERT leaves only this function, so a caller that must stop too has to wrap the call
// in ASSERT_NO_FATAL_FAILURE. An existing file is replaced, and the QFile destructor closes it, so
// the text is complete on return.
void writeFile(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), qint64(text.size()));
}

// The five-pointed star's ten corners, as FillPointArray reads them.
std::string starPoints()
{
    std::ostringstream out;
    for (int i = 0; i < 10; ++i) {
        // Even corners are tips at radius 40, odd ones notches at radius 16, one every 36 degrees.
        // Corner 0 is (100, 140); corner 1 is about (109.4, 112.9).
        const double r = i % 2 == 0 ? 40 : 16, a = i * 36 * M_PI / 180;
        out << (i ? "; " : "") << 100 + r * std::sin(a) << ", " << 100 + r * std::cos(a);
    }
    return out.str();
}

// The script form Shapes.dfm: two buttons whose clicks Shapes.pas beside it
// handles by drawing a rectangle and a circle.
void copyShapesForm(const QString& folder)
{
    // QFile::copy refuses to overwrite, so the target folder must not hold these files yet.
    for (const char* name : {"Shapes.dfm", "Shapes.pas"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("macros/")) + name, folder + "/" + name));
}

class MacroCommands : public ::testing::Test {
protected:
    // The macro file is written before the form is created, and the star test then finds its
    // command without asking for a sync. A test that adds a macro file later has to call
    // SyncMacroCommands before looking its command up.
    void SetUp() override
    {
        macros = user.DataFolder("macros");
        ASSERT_TRUE(QDir().mkpath(macros));
        // A file name prefix, not a folder: the macro's bitmap ends up as out-star.bmp in the
        // user's home.
        out = user.Home().toStdString() + "/out-";
        // The selected area spans 50 to 210 across and 50 to 145 along the other axis. The star
        // (about 62 to 138, 68 to 140) and the circle (155 to 205, 75 to 125) fit inside it, while
        // the text placed at 170 does not. That is why the group gets two members and the text
        // stays separate, to be put on the new layer.
        writeFile(macros + "/star.cmf",
                  "var Star, Circle, Txt, Group, Layer: Integer;\n"
                  "begin\n"
                  "  FillPointArray('" + starPoints() + "');\n"
                  "  Star := PolyLine(0, 1, psSolid, 255, rsNone, bsSolid, 65535, True, False);\n"
                  "  Circle := DrawCircle(0, 180, 100, 25, 2, psSolid, 16711680, bsClear, 0, False);\n"
                  "  Txt := TextOut(0, 60, 170, 0, 8, 1, 'Star', 'DejaVu Sans', ANSI_CHARSET, 0, False);\n"
                  "  SelectWithInArea(0, 50, 50, 210, 145, False);\n"
                  "  MoveSelection(10, 5);\n"
                  "  Group := GroupSelection;\n"
                  "  Layer := NewLayer('Notes');\n"
                  "  FigureSetLayerHandle(Txt, GetLayerHandle(Layer));\n"
                  "  SaveAsBitmap('" + out + "star.bmp');\n"
                  "  ExportAsWmf('" + out + "star.wmf');\n"
                  "  SaveToFile(0, '" + out + "star.qvd');\n"
                  "  ZoomArea(40, 40, 240, 190);\n"
                  "  Refresh;\n"
                  "end.\n");
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
    }
    // The form goes first, while the dialogs override and the user's home are still in place.
    void TearDown() override { form.reset(); }

    // Returns the first row whose text matches exactly, or -1 when there is none.
    static int rowOf(QListWidget* list, const std::string& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text)
                return i;
        return -1;
    }
    static void clickRow(QListWidget* list, int row) { ClickListRow(list, row); }
    static bool drop(QListWidget* list, QMimeData* data) { return DropOnList(list, data); }

    FreshUser user;
    QString macros;
    std::string out;
    // A non-owning view of the object handed to inForce. It must stay declared before inForce,
    // whose initializer assigns it; the other way round, the nullptr here would be applied last
    // and wipe the pointer.
    TDialogsWithStopWindow* dialogs = nullptr;
    TDialogsOverride inForce{std::unique_ptr<TDialogs>(dialogs = new TDialogsWithStopWindow)};
    std::unique_ptr<TForm1> form;
};

TEST_F(MacroCommands, StarMacroPutOnAToolBarDrawsExportsAndSaves)
{
    TCadInterface& gui = *form->CadInterface1;
    TQuarvel& q = *form->Quarvel1;
    const std::string bar = "File";
    auto barDef = [&]() -> TToolbarDef* {
        for (const auto& d : gui.Toolbars())
            if (d->Name == bar)
                return d.get();
        return nullptr;
    };
    // Named like the file, in the Macros category.
    ASSERT_TRUE(gui.FindCommand("star.cmf"));
    EXPECT_EQ(gui.FindCommand("star.cmf")->Category, 10);
    // Plays the user's part in Customize: choose the bar, choose the category, then drag the
    // command over. The category is clicked before the command list is read. A failed ASSERT in
    // here leaves only the lambda, so the outcome is checked again on the tool bar's definition
    // below.
    gui.CustomizeDialog = [&](TCadInterface& self) {
        TfrmCustom d(self);
        d.show();
        clickRow(d.ToolbarList(), rowOf(d.ToolbarList(), bar));
        clickRow(d.Categories(), rowOf(d.Categories(), "Macros"));
        int row = -1;
        // CommandAt can give null for a row, so it is tested before its name is read.
        for (int i = 0; i < d.CommandList()->count(); ++i)
            if (d.CommandAt(i) && d.CommandAt(i)->Name == "star.cmf")
                row = i;
        ASSERT_GE(row, 0) << "the macro's command is listed under Macros";
        EXPECT_TRUE(drop(d.ToolbarItems(), d.CommandMimeData(row)));
        d.close();
    };
    gui.Customize();
    // Looked up only after Customize has returned, so the items examined are those left by the
    // drop. The new command is expected as the last one.
    TToolbarDef* def = barDef();
    ASSERT_TRUE(def);
    ASSERT_FALSE(def->Items.empty());
    ASSERT_TRUE(def->Items.back()->Command);
    EXPECT_EQ(def->Items.back()->Command->Name, "star.cmf");
    QWidget* button = def->Items.back()->Control();
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    // The streamed text is evaluated only if the check fails, which is when the list has an entry,
    // so front() is never called on an empty list.
    EXPECT_EQ(dialogs->Calls().size(), 0u) << dialogs->Calls().front().Text;
    EXPECT_EQ(ScriptTarget(), nullptr);

    // The star and the circle, selected by area, moved and grouped; the text
    // on the new layer.
    ASSERT_EQ(q.FigureCount(), 2);
    ASSERT_EQ(q.LayerCount(), 2);
    auto* group = dynamic_cast<TFigureGrp*>(q.FigureAt(q.FigureCount() - 1));
    TFigure* text = q.FigureAt(0);
    // The order of the two figures is not part of the test: if the last one is not the group, the
    // roles are swapped.
    if (!group) {
        group = dynamic_cast<TFigureGrp*>(q.FigureAt(0));
        text = q.FigureAt(1);
    }
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Members.size(), 2u);
    EXPECT_STREQ(text->ClassName(), "TText");
    EXPECT_EQ(q.Model().IndexOfLayer(text->Layer), 1);
    // GetExtent takes the maxima first, then the minima; swapping them would still compile.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    group->GetExtent(maxX, maxY, minX, minY);
    // 40 * sin(72°) is about 38.04, so the tip moves from 61.96 to about 71.96.
    EXPECT_NEAR(minX, 100 - 40 * std::sin(72 * M_PI / 180) + 10, 0.5); // the star's left tip, moved by 10
    EXPECT_NEAR(maxX, 205 + 10, 2.0); // the circle's right edge, moved by 10

    // The bitmap and the metafile read back.
    QImageReader bmp(QString::fromStdString(out + "star.bmp"));
    const QImage image = bmp.read();
    ASSERT_FALSE(image.isNull()) << bmp.errorString().toStdString();
    EXPECT_EQ(QImageReader::imageFormat(QString::fromStdString(out + "star.bmp")), "bmp");
    EXPECT_GT(image.width(), 10);
    TMetafile wmf;
    ASSERT_NO_THROW(wmf.LoadFromFile(out + "star.wmf"));
    EXPECT_GT(wmf.Records().size(), 3u);

    // The saved drawing opens with what the macro made.
    TQuarvel again;
    // A second drawing, apart from the form's, so the counts come from the file and not from what
    // is still in memory.
    again.LoadFromFile(out + "star.qvd");
    EXPECT_EQ(again.FigureCount(), 2);
    EXPECT_EQ(again.LayerCount(), 2);

    form->grab().save(artifactsFolder() + "/macro-star.png");
}

TEST_F(MacroCommands, TypoOnLineThreeIsReportedAndChangesNothing)
{
    TQuarvel& q = *form->Quarvel1;
    writeFile(macros + "/typo.cmf", "begin\n  Line(0, 0, 0, 10, 10, 1, 0, 0, 0, False);\n  Lien(0, 0, 0, 5, 5, 1, 0, 0, 0, False);\nend.\n");
    // The answer is queued before the run because the message comes up inside RunMacroFile.
    dialogs->AnswerMessage(IDOK);
    ProgramShell().RunMacroFile((macros + "/typo.cmf").toStdString());
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a "begins with" check;
    // the wording after the line number is left open.
    EXPECT_EQ(dialogs->Calls()[0].Text.rfind("Syntax error in  (3): ", 0), 0u) << dialogs->Calls()[0].Text;
    EXPECT_EQ(q.FigureCount(), 0);
    EXPECT_FALSE(q.Updated);
    EXPECT_EQ(ScriptTarget(), nullptr);
}

// RunMacroFile doesn't return while the macro loops, so the Stop click has to come from a timer
// that fires during the run.
TEST_F(MacroCommands, RunawayMacroIsStoppedFromItsWindow)
{
    TQuarvel& q = *form->Quarvel1;
    writeFile(macros + "/loop.cmf", "var N: Integer;\nbegin\n  while True do N := N + 1;\nend.\n");
    // This setting belongs to no object of the test and would outlast it, so it is set again once
    // the run is over.
    SetMacroStopDelay(std::chrono::milliseconds(200));
    QTimer clicker;
    clicker.setInterval(20);
    bool clicked = false, stillOpen = false;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "MacroRunning" && w->isVisible()) {
                // Stopped first, so that closing and clicking happen only once even if events are
                // handled meanwhile.
                clicker.stop();
                clicked = true;
                // Closing the main window waits for the end of the run.
                form->close();
                // Sampled before Stop is clicked, while the macro is still running; checked after
                // the run.
                stillOpen = form->isVisible();
                QTest::mouseClick(w->findChild<QPushButton*>("StopButton"), Qt::LeftButton);
                return;
            }
    });
    clicker.start();
    dialogs->AnswerMessage(IDOK);
    ProgramShell().RunMacroFile((macros + "/loop.cmf").toStdString());
    SetMacroStopDelay(std::chrono::milliseconds(1000));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(dialogs->runningWindows, 1);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text.rfind("Macro stopped by the user", 0), 0u) << dialogs->Calls()[0].Text;
    EXPECT_EQ(ScriptTarget(), nullptr);
    EXPECT_EQ(q.FigureCount(), 0);
    EXPECT_TRUE(stillOpen);
    // Once the run has ended the window closes.
    QApplication::processEvents();
    // close() is not called a second time: the request made during the run is what takes effect
    // here.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MacroCommands, ScriptFormButtonsDrawOnTheDrawingTheMacroRanOn)
{
    TCadInterface& gui = *form->CadInterface1;
    TQuarvel& q = *form->Quarvel1;
    ASSERT_NO_FATAL_FAILURE(copyShapesForm(macros));
    writeFile(macros + "/shapes.cmf", "begin\n  RunForm('" + (macros + "/Shapes.dfm").toStdString() + "');\nend.\n");
    // shapes.cmf was written after SetUp had created the form, so the commands are brought up to
    // date before the lookup.
    gui.SyncMacroCommands();
    TQuarvCommand* command = gui.FindCommand("shapes.cmf");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Category, 10);
    command->Execute(nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(dialogs->Calls().empty()) << dialogs->Calls().front().Text;
    // The run has ended: only the form keeps the drawing.
    EXPECT_EQ(ScriptTarget(), nullptr);

    // QPointer turns null when the widget is destroyed, which is how the end of the test sees that
    // the form was freed.
    QPointer<QWidget> shapes;
    // The form is found by its title before any click, because the rectangle button changes that
    // title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Shapes")
            shapes = w;
    ASSERT_TRUE(shapes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shapes));
    auto buttonCaptioned = [&](const QString& caption) -> QPushButton* {
        for (auto* b : shapes->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    };
    QPushButton* rectangle = buttonCaptioned("Rectangle");
    QPushButton* circle = buttonCaptioned("Circle");
    ASSERT_TRUE(rectangle && circle);

    QTest::mouseClick(rectangle, Qt::LeftButton);
    EXPECT_EQ(shapes->windowTitle().toStdString(), "Rectangle drawn");
    // The drawing is the script target only while a click is being handled; it is checked after
    // each button.
    EXPECT_EQ(ScriptTarget(), nullptr);
    QTest::mouseClick(circle, Qt::LeftButton);
    EXPECT_EQ(ScriptTarget(), nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs->Calls().empty()) << dialogs->Calls().front().Text;

    ASSERT_EQ(q.FigureCount(), 2);
    // Minima come first here, unlike in GetExtent. The circle's box, 140 to 200 by 30 to 90, means
    // centre (170, 60) and radius 30.
    struct Expected {
        double MinX, MinY, MaxX, MaxY;
    } expected[] = {{20, 30, 120, 90}, {140, 30, 200, 90}};
    const char* classes[] = {"TRectangle", "TCircle"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(q.FigureAt(i)->ClassName(), classes[i]);
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        q.FigureAt(i)->GetExtent(maxX, maxY, minX, minY);
        EXPECT_NEAR(minX, expected[i].MinX, 1.5);
        EXPECT_NEAR(minY, expected[i].MinY, 1.5);
        EXPECT_NEAR(maxX, expected[i].MaxX, 1.5);
        EXPECT_NEAR(maxY, expected[i].MaxY, 1.5);
    }

    form->grab().save(artifactsFolder() + "/macro-form-drawing.png");
    // Taken before the form is closed, since closing it destroys the widget.
    shapes->grab().save(artifactsFolder() + "/macro-form-buttons.png");

    // Closing the form frees it; the figures stay.
    shapes->close();
    // processEvents alone does not deliver deferred deletes here, as no event loop is running, so
    // they are sent explicitly. The second round picks up deletions requested by the events
    // handled in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shapes.isNull());
    EXPECT_EQ(q.FigureCount(), 2);
}

} // namespace
} // namespace orvane::test
