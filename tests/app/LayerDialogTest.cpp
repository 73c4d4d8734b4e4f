// The layer dialog on a real drawing component, driven by clicks in its grid
// and its menu; the marks are read back from the window's pixels. In the
// program's main window, its rows follow the drawing whatever changes its
// layers.

#include "FreshUser.h"
#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/LayerDialog.h"
#include "app/MainForm.h"
#include "drawing/DrawingDialogs.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "platform/CanvasPath.h"
#include "platform/Dialogs.h"
#include "platform/Round.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedDrawingDialogs.h"
#include "widgets/RollUp.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// A click in the middle of a cell of the dialog's grid.
void ClickCell(QTableWidget& grid, int row, int col)
{
    const QRect r = grid.visualRect(grid.model()->index(row, col));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
}

// The names the grid's rows show, top down.
std::vector<std::string> RowNames(const QTableWidget& grid)
{
    std::vector<std::string> names;
    for (int r = 0; r < grid.rowCount(); ++r)
        names.push_back(grid.item(r, 0) ? grid.item(r, 0)->text().mid(1).toStdString() : "<no item>");
    return names;
}

class LayerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawing = std::make_unique<TQuarvel>();
        drawing->NewLayer("walls");
        drawing->NewLayer("doors");
        drawing->NewLayer("notes");
        dialog.SetCadControl(drawing.get());
        dialog.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Form()));
    }
    QTableWidget& grid() { return *dialog.Form()->Grid; }
    void clickCell(int row, int col) { ClickCell(grid(), row, col); }
    // Pixels of the mark colour in the cell, as the window shows it.
    int markPixels(int row, int col, QRgb colour)
    {
        const QImage image = grid().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = grid().visualRect(grid().model()->index(row, col));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
    int eyePixels(int row) { return markPixels(row, 1, qRgb(0, 0, 160)); }
    int grayPixels(int row) { return markPixels(row, 2, qRgb(160, 160, 160)); }
    void menu(const char* caption)
    {
        TLayerD& form = *dialog.Form();
        QTest::mouseClick(form.But, Qt::LeftButton);
        ASSERT_TRUE(form.pMenu->isVisible());
        for (QAction* action : form.pMenu->actions())
            if (action->text() == QLatin1String(caption)) {
                QTest::mouseClick(form.pMenu, Qt::LeftButton, {}, form.pMenu->actionGeometry(action).center());
                return;
            }
        FAIL() << "no menu item " << caption;
    }

    std::unique_ptr<TQuarvel> drawing;
    TQVLayerDlg dialog;
};

TEST_F(LayerDialogTest, ShowsEveryLayerWithItsMarks)
{
    EXPECT_EQ(dialog.Form()->windowTitle(), QStringLiteral("Layer Dialog"));
    EXPECT_EQ(dialog.Form()->Client()->size(), QSize(152, 209));
    ASSERT_EQ(grid().rowCount(), 4);
    EXPECT_EQ(grid().item(2, 0)->text(), QStringLiteral(" doors"));
    EXPECT_EQ(grid().item(2, 1)->text(), QStringLiteral(" V"));
    EXPECT_EQ(grid().item(2, 2)->text(), QString());
    EXPECT_GT(eyePixels(2), 5);
    EXPECT_EQ(grayPixels(2), 0);
    EXPECT_EQ(grid().columnWidth(0), 76);
    EXPECT_EQ(grid().rowHeight(0), 20);
    EXPECT_TRUE(dialog.Visible());
    // The window carries an enabled roll-up button.
    ASSERT_NE(dialog.Form()->Roller, nullptr);
    EXPECT_TRUE(dialog.Form()->Roller->Enabled());
}

TEST_F(LayerDialogTest, ColumnZeroMakesTheLayerCurrent)
{
    clickCell(2, 0);
    EXPECT_EQ(drawing->ActiveLayer(), 2);
    EXPECT_EQ(dialog.Form()->ActiveLabel->text(), QStringLiteral("doors"));
}

TEST_F(LayerDialogTest, ColumnOneHidesAndShows)
{
    clickCell(1, 1);
    EXPECT_FALSE(drawing->GetLayerInfo(1).Visible);
    EXPECT_EQ(eyePixels(1), 0);
    clickCell(1, 1);
    EXPECT_TRUE(drawing->GetLayerInfo(1).Visible);
    EXPECT_GT(eyePixels(1), 5);
}

TEST_F(LayerDialogTest, ColumnTwoGraysOnlyVisibleLayers)
{
    // Hidden: nothing.
    drawing->HideLayer(3);
    dialog.Refresh();
    clickCell(3, 2);
    EXPECT_FALSE(drawing->GetLayerInfo(3).Visible);
    EXPECT_FALSE(drawing->GetLayerInfo(3).Grayed);
    // Normal: grayed; grayed: normal.
    clickCell(2, 2);
    EXPECT_TRUE(drawing->GetLayerInfo(2).Grayed);
    EXPECT_GT(grayPixels(2), 5);
    clickCell(2, 2);
    EXPECT_FALSE(drawing->GetLayerInfo(2).Grayed);
    EXPECT_TRUE(drawing->GetLayerInfo(2).Visible);
    EXPECT_EQ(grayPixels(2), 0);
}

TEST_F(LayerDialogTest, MenuOperations)
{
    // The base layer cannot go.
    ASSERT_EQ(drawing->ActiveLayer(), 0);
    menu("Delete Layer");
    EXPECT_EQ(drawing->LayerCount(), 4);
    EXPECT_EQ(grid().rowCount(), 4);

    clickCell(1, 0);
    menu("Flue All Inactives");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(drawing->GetLayerInfo(i).Grayed, i != 1) << i;
    EXPECT_EQ(grid().item(0, 2)->text(), QStringLiteral(" F"));

    menu("Show All");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(drawing->GetLayerInfo(i).Grayed) << i;

    menu("Delete Layer");
    EXPECT_EQ(drawing->LayerCount(), 3);
    EXPECT_EQ(grid().rowCount(), 3);

    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = script.get();
    script->AnswerText(TScriptedDialogs::dkInput, "roof");
    TDialogsOverride over(std::move(script));
    menu("New Layer");
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "New Layer");
    EXPECT_EQ(dialogs->Calls()[0].Text, "Enter Name for The layer");
    EXPECT_EQ(drawing->LayerCount(), 4);
    EXPECT_EQ(grid().item(3, 0)->text(), QStringLiteral(" roof"));
}

TEST_F(LayerDialogTest, RowsBeyondTheLayersDoNothing)
{
    dialog.Form()->GridSelectCell(0, 7);
    dialog.Form()->GridSelectCell(1, 7);
    dialog.Form()->GridSelectCell(2, 7);
    EXPECT_EQ(drawing->ActiveLayer(), 0);
    EXPECT_EQ(grid().rowCount(), 4);
}

TEST_F(LayerDialogTest, DrawingRemovedLeavesNoControl)
{
    drawing.reset();
    EXPECT_EQ(dialog.CadControl(), nullptr);
    // The open window still takes clicks, and they do nothing.
    clickCell(1, 1);
    dialog.Show();
    EXPECT_EQ(grid().rowCount(), 4);
}

TEST_F(LayerDialogTest, EachWindowServesItsOwnComponent)
{
    TQuarvel other;
    TQVLayerDlg second;
    second.SetCadControl(&other);
    // The first dialog's window still works on the first drawing.
    clickCell(3, 0);
    EXPECT_EQ(drawing->ActiveLayer(), 3);
    EXPECT_EQ(other.ActiveLayer(), 0);
}

// Lines grouped with Ctrl+G, then their layers merged or deleted from the
// dialog's menu: every member moves with its layer, at once and through a
// repaint, a new layer, the base layer hidden and shown, a save and reopen
// and Ctrl+Z of the grouping, and no figure is left on a layer the drawing
// no longer has.
TEST_F(LayerDialogTest, GroupMembersGoWithTheirLayersWhenLayersAreMergedOrDeleted)
{
    struct Case {
        const char* Menu;
        // The layer of each line, bottom first; the layers hidden once grouped
        // and the layer made current before the menu.
        std::vector<int> Lines;
        std::vector<int> Hidden;
        int Current;
        // The layers of the members afterwards, and how many layers are left.
        std::vector<std::string> After;
        int LayersLeft;
    };
    const std::vector<Case> cases = {
        {"Merge All", {1, 1}, {}, 1, {"Base Layer", "Base Layer"}, 1},
        // The group is on the base layer, its lowest member's; the member on a
        // hidden layer stays there.
        {"Merge Visible", {0, 1, 2}, {2}, 0, {"Base Layer", "Base Layer", "doors"}, 2},
        // The group stays; its member on the deleted layer goes to the base layer.
        {"Delete Layer", {0, 1}, {}, 1, {"Base Layer", "Base Layer"}, 3},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Menu);
        drawing = std::make_unique<TQuarvel>();
        drawing->NewLayer("walls");
        drawing->NewLayer("doors");
        drawing->NewLayer("notes");
        drawing->resize(480, 360);
        drawing->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(drawing.get()));
        dialog.SetCadControl(drawing.get());
        dialog.Refresh();
        for (size_t i = 0; i < c.Lines.size(); ++i)
            drawing->Line(c.Lines[i], 20, 20 + 10 * double(i), 120, 20 + 10 * double(i), 3, 0, clRed, 0, false);
        drawing->setFocus();
        QTest::keyClick(drawing.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(drawing.get(), Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(drawing->FigureCount(), 1);
        auto* group = dynamic_cast<TFigureGrp*>(drawing->FigureAt(0));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Members.size(), c.Lines.size());
        for (int layer : c.Hidden)
            clickCell(layer, 1);
        clickCell(c.Current, 0);
        menu(c.Menu);
        ASSERT_EQ(drawing->LayerCount(), c.LayersLeft);

        const auto layerName = [&](const TFigure& figure) {
            const int index = drawing->Model().IndexOfLayer(figure.Layer);
            return index < 0 ? std::string("a layer the drawing does not have") : drawing->GetLayerName(index);
        };
        const auto expectMembers = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(drawing->Model().CheckFigureReferences(), "");
            ASSERT_EQ(group->Members.size(), c.After.size());
            for (size_t i = 0; i < c.After.size(); ++i)
                EXPECT_EQ(layerName(*group->Members[i]), c.After[i]) << i;
        };
        const auto redPixels = [&] {
            drawing->RefreshNow();
            const QImage image = drawing->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
            return n;
        };
        expectMembers("merged or deleted");
        EXPECT_GT(redPixels(), 0);

        {
            auto script = std::make_unique<TScriptedDialogs>();
            script->AnswerText(TScriptedDialogs::dkInput, "roof");
            TDialogsOverride over(std::move(script));
            menu("New Layer");
        }
        ASSERT_EQ(drawing->LayerCount(), c.LayersLeft + 1);
        expectMembers("a new layer");

        // Every member drawn is on the base layer: hiding it hides them all.
        clickCell(0, 1);
        EXPECT_EQ(redPixels(), 0);
        clickCell(0, 1);
        EXPECT_GT(redPixels(), 0);
        expectMembers("the base layer hidden and shown");

        // Ctrl+Z of the grouping: the lines come back to the top level, each
        // on its member's layer; Ctrl+Y groups them again.
        drawing->setFocus();
        QTest::keyClick(drawing.get(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(drawing->FigureCount(), int(c.After.size()));
        EXPECT_EQ(drawing->Model().CheckFigureReferences(), "");
        for (int i = 0; i < drawing->FigureCount(); ++i)
            EXPECT_EQ(layerName(*drawing->FigureAt(i)), c.After[size_t(i)]) << i;
        EXPECT_GT(redPixels(), 0);
        QTest::keyClick(drawing.get(), Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(drawing->FigureCount(), 1);
        ASSERT_EQ(drawing->FigureAt(0), group);
        expectMembers("Ctrl+Z and Ctrl+Y of the grouping");

        const std::string file = folder.filePath(QStringLiteral("grouped.qvd")).toStdString();
        drawing->SaveToFile(file);
        TQuarvel reopened;
        ASSERT_TRUE(reopened.LoadFromFile(file));
        EXPECT_EQ(reopened.Model().CheckFigureReferences(), "");
        ASSERT_EQ(reopened.FigureCount(), 1);
        auto* read = dynamic_cast<TFigureGrp*>(reopened.FigureAt(0));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->Members.size(), c.After.size());
        for (size_t i = 0; i < c.After.size(); ++i)
            EXPECT_EQ(reopened.GetLayerName(reopened.Model().IndexOfLayer(read->Members[i]->Layer)), c.After[i]) << i;
        dialog.SetCadControl(nullptr);
    }
}

// The dialog as View > Show Layers Dialog opens it in the program's window,
// left open while the drawing's layers change by other roads: another
// drawing opened from File > Open or dropped on the view, File > New, a DXF
// file imported, and macros calling the layer functions. After each, at
// once, its rows name the drawing's layers and the label its current layer,
// and a click on a row acts on the layer that row names.
TEST(LayerDialogInTheProgram, RowsFollowTheLayersWhateverChangesThem)
{
    FreshUser user;
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride messages{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride files;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto path = [&](const char* name) {
        return folder.filePath(QString::fromLatin1(name)).toStdString();
    };

    // A drawing of four layers, a DXF plan of one line and two macros.
    const std::string plan = path("plan.qvd");
    {
        TQuarvel other;
        for (const char* name : {"L1", "L2", "L3"})
            other.NewLayer(name);
        other.SaveToFile(plan);
    }
    const std::string dxf = path("line.dxf");
    std::ofstream(dxf, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n50\n21\n20\n"
           "0\nENDSEC\n0\nEOF\n";
    const std::string deleteAll = path("deleteall.cmf");
    std::ofstream(deleteAll, std::ios::binary) << "begin\n  DeleteAllUserLayers;\nend.\n";
    const std::string twoLayers = path("twolayers.cmf");
    std::ofstream(twoLayers, std::ios::binary) << "var N: Integer;\nbegin\n  N := NewLayer('M1');\n"
                                                  "  N := NewLayer('M2');\n  ActiveLayer := N;\nend.\n";

    TForm1 form;
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TQuarvel& q = *form.Quarvel1;
    q.NewLayer("N1");
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(form, "View", "Show Layers Dialog"));
    auto* dialog = dynamic_cast<TQVLayerDlg*>(form.Dialogs.Layer);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->Form()));
    QTableWidget& grid = *dialog->Form()->Grid;
    ASSERT_EQ(RowNames(grid), (std::vector<std::string>{"Base Layer", "N1"}));

    const auto drop = [&](const std::string& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        const QPoint at = q.Surface()->mapTo(&q, q.Surface()->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&q, &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&q, &event);
    };
    struct Step {
        const char* Name;
        std::function<void()> Act;
        // The rows afterwards and the current layer's name.
        std::vector<std::string> Rows;
        std::string Current;
    };
    const std::vector<Step> steps = {
        {"File > Open",
         [&] {
             files->AnswerFile(TScriptedDrawingDialogs::ddOpen, plan);
             ChooseMenu(form, "File", "Open");
         },
         {"Base Layer", "L1", "L2", "L3"},
         "Base Layer"},
        {"File > New", [&] { ChooseMenu(form, "File", "New"); }, {"Base Layer"}, "Base Layer"},
        {"a drawing dropped", [&] { drop(plan); }, {"Base Layer", "L1", "L2", "L3"}, "Base Layer"},
        {"a macro's DeleteAllUserLayers",
         [&] { ProgramShell().RunMacroFile(deleteAll); },
         {"Base Layer"},
         "Base Layer"},
        {"File > Import of a DXF file",
         [&] {
             files->AnswerFile(TScriptedDrawingDialogs::ddOpen, dxf, 2);
             ChooseMenu(form, "File", "Import...");
         },
         {"Base Layer", "DXFLayer"},
         "Base Layer"},
        {"a macro's NewLayer and ActiveLayer",
         [&] { ProgramShell().RunMacroFile(twoLayers); },
         {"Base Layer", "DXFLayer", "M1", "M2"},
         "M2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        // Nothing to save: no question comes between.
        q.Updated = false;
        ASSERT_NO_FATAL_FAILURE(step.Act());
        ASSERT_EQ(q.LayerCount(), int(step.Rows.size()));
        EXPECT_EQ(RowNames(grid), step.Rows);
        EXPECT_EQ(dialog->Form()->ActiveLabel->text().toStdString(), step.Current);
        if (step.Rows.size() < 2)
            continue;
        // The second row: made current, then hidden and shown again.
        ClickCell(grid, 1, 0);
        EXPECT_EQ(q.ActiveLayer(), 1);
        EXPECT_EQ(dialog->Form()->ActiveLabel->text().toStdString(), step.Rows[1]);
        ClickCell(grid, 1, 1);
        for (int i = 0; i < q.LayerCount(); ++i)
            EXPECT_EQ(q.GetLayerInfo(i).Visible, i != 1) << q.GetLayerName(i);
        ClickCell(grid, 1, 1);
        EXPECT_TRUE(q.GetLayerInfo(1).Visible);
    }
    EXPECT_EQ(dialogs->Calls().size(), 0u) << dialogs->Calls().front().Text;
    EXPECT_EQ(files->Unexpected(), 0);
    EXPECT_EQ(files->Pending(), 0u);
    dialog->Form()->hide();
}

// The base layer hidden or grayed in the Layers dialog (by its own marks, or
// "Hide All Inactives" and "Flue All Inactives" with another layer
// current), then a new drawing by File > New, by the host function or by a
// macro: the new drawing's base layer is shown and not grayed, as after File
// > Open, and a rectangle drawn with the mouse shows in its own colour.
TEST(LayerDialogInTheProgram, ANewDrawingStartsWithItsBaseLayerShown)
{
    FreshUser user;
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride messages{std::unique_ptr<TDialogs>(dialogs)};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string macro = folder.filePath(QStringLiteral("new.cmf")).toStdString();
    std::ofstream(macro, std::ios::binary) << "var B: Boolean;\nbegin\n  B := cNewDrawing;\nend.\n";

    TForm1 form;
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TQuarvel& q = *form.Quarvel1;
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(form, "View", "Show Layers Dialog"));
    auto* dialog = dynamic_cast<TQVLayerDlg*>(form.Dialogs.Layer);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->Form()));
    QTableWidget& grid = *dialog->Form()->Grid;
    const auto layerMenu = [&](const char* caption) {
        TLayerD& layers = *dialog->Form();
        QTest::mouseClick(layers.But, Qt::LeftButton);
        for (QAction* action : layers.pMenu->actions())
            if (action->text() == QLatin1String(caption)) {
                QTest::mouseClick(layers.pMenu, Qt::LeftButton, {}, layers.pMenu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    };
    const auto hostNew = [&] {
        hostapi::BindPluginControl(&q);
        EXPECT_TRUE(qvcNewDrawing());
        hostapi::BindPluginControl(nullptr);
    };
    struct Case {
        const char* Name;
        std::function<void()> Leave, New;
        bool Hidden, Grayed;
    };
    const std::vector<Case> cases = {
        {"hidden by its mark, File > New", [&] { ClickCell(grid, 0, 1); }, [&] { ChooseMenu(form, "File", "New"); },
         true, false},
        {"grayed by its mark, File > New", [&] { ClickCell(grid, 0, 2); }, [&] { ChooseMenu(form, "File", "New"); },
         false, true},
        {"Hide All Inactives, File > New",
         [&] {
             ClickCell(grid, 1, 0);
             layerMenu("Hide All Inactives");
         },
         [&] { ChooseMenu(form, "File", "New"); }, true, false},
        {"Flue All Inactives, the host function",
         [&] {
             ClickCell(grid, 1, 0);
             layerMenu("Flue All Inactives");
         },
         hostNew, false, true},
        {"hidden by its mark, a macro", [&] { ClickCell(grid, 0, 1); },
         [&] { ProgramShell().RunMacroFile(macro); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        q.NewLayer("upper");
        dialog->Refresh();
        ASSERT_EQ(grid.rowCount(), 2);
        ASSERT_NO_FATAL_FAILURE(c.Leave());
        ASSERT_EQ(q.GetLayerInfo(0).Visible, !c.Hidden);
        ASSERT_EQ(q.GetLayerInfo(0).Grayed, c.Grayed);
        // Nothing to save: no question comes between.
        q.Updated = false;
        ASSERT_NO_FATAL_FAILURE(c.New());
        ASSERT_EQ(q.LayerCount(), 1);
        ASSERT_EQ(q.ActiveLayer(), 0);
        EXPECT_TRUE(q.GetLayerInfo(0).Visible);
        EXPECT_FALSE(q.GetLayerInfo(0).Grayed);
        EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral(" V"));
        EXPECT_EQ(grid.item(0, 2)->text(), QString());

        // A rectangle drawn with the mouse: the pixels it changes take its
        // pen's colour.
        const auto shot = [&] {
            q.RefreshNow();
            return q.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto at = [&](double x, double y) {
            double z = 0;
            q.ConvertXY(x, y, z);
            return QPoint(Round(x), Round(y));
        };
        const QImage before = shot();
        q.setFocus();
        q.SelectTool(4, "TRectangle");
        for (const QPoint p : {at(30, 20), at(90, 40)})
            for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent event(type, QPointF(p), q.Surface()->mapToGlobal(QPointF(p)), button,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(q.Surface(), &event);
            }
        q.SelectTool(0, "");
        ASSERT_EQ(q.FigureCount(), 1);
        EXPECT_EQ(q.Model().IndexOfLayer(q.FigureAt(0)->Layer), 0);
        const QRgb pen = ToQColor(ColorToRGB(q.FigureAt(0)->PenColor)).rgb() & 0xFFFFFF;
        const QImage after = shot();
        const QRect box = QRect(at(30, 20), at(90, 40)).normalized().adjusted(-2, -2, 2, 2);
        int drawn = 0;
        for (int py = box.top(); py <= box.bottom(); ++py)
            for (int px = box.left(); px <= box.right(); ++px)
                drawn += after.pixel(px, py) != before.pixel(px, py) && (after.pixel(px, py) & 0xFFFFFF) == pen;
        EXPECT_GT(drawn, 100) << "the rectangle shows in its pen's colour";
        q.Updated = false;
    }
    EXPECT_EQ(dialogs->Calls().size(), 0u) << dialogs->Calls().front().Text;
    dialog->Form()->hide();
}

// Delete Layer in the dialog of the program's window, on layers that hold
// figures drawn with the tools: the question names the layer and counts
// its figures; No leaves the layer, its figures (still shown) and the undo
// list as they were; Yes deletes them, adding no undo step (the steps that
// drew them go with them). An empty layer goes without a question.
class LayerDialogInTheWindow : public MainWindowFixture {
protected:
    void layerMenu(const char* caption)
    {
        TLayerD& layers = *dialog->Form();
        QTest::mouseClick(layers.But, Qt::LeftButton);
        for (QAction* action : layers.pMenu->actions())
            if (action->text() == QLatin1String(caption)) {
                QTest::mouseClick(layers.pMenu, Qt::LeftButton, {},
                                  layers.pMenu->actionGeometry(action).center());
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    }
    void newLayer(const char* name)
    {
        dialogs->AnswerText(TScriptedDialogs::dkInput, name);
        layerMenu("New Layer");
    }
    // The pixels darker than mid grey the drawing shows inside the box from
    // (X1, Y1) to (X2, Y2) mm.
    int inkBetween(double x1, double y1, double x2, double y2)
    {
        q->RefreshNow();
        const QImage image = q->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box = QRect(px(x1, y1), px(x2, y2)).normalized();
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    }

    TQVLayerDlg* dialog = nullptr;
};

TEST_F(LayerDialogInTheWindow, DeleteLayerAsksBeforeTakingTheLayersFigures)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // What the page shows where L2's figures go, before they are drawn.
    const int blank = inkBetween(15, 55, 85, 85);
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "View", "Show Layers Dialog"));
    dialog = dynamic_cast<TQVLayerDlg*>(form->Dialogs.Layer);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->Form()));
    QTableWidget& grid = *dialog->Form()->Grid;
    for (const char* name : {"L1", "L2", "L3"})
        newLayer(name);
    ASSERT_EQ(RowNames(grid), (std::vector<std::string>{"Base Layer", "L1", "L2", "L3"}));

    // A line on the base layer, one on L1, and two lines and a rectangle on
    // L2, each drawn with its tool on the current layer.
    use(4, "TLine", {DoublePoint(20, 20), DoublePoint(80, 20)});
    ClickCell(grid, 1, 0);
    use(4, "TLine", {DoublePoint(20, 40), DoublePoint(80, 40)});
    ClickCell(grid, 2, 0);
    use(4, "TLine", {DoublePoint(20, 60), DoublePoint(80, 60)});
    use(4, "TLine", {DoublePoint(20, 70), DoublePoint(80, 70)});
    use(4, "TRectangle", {DoublePoint(30, 62), DoublePoint(70, 80)});
    ASSERT_EQ(q->FigureCount(), 5);
    const std::vector<TFigure*> all = figures();
    ASSERT_EQ(q->Model().UndoStepCount(), 5);
    ASSERT_GT(inkBetween(15, 55, 85, 85), blank + 100);

    struct Case {
        const char* Name;
        int Row;
        // The question, or none; the answer.
        std::string Question;
        int Answer;
        // The layers and figures left.
        std::vector<std::string> Layers;
        std::vector<TFigure*> Figures;
    };
    const std::string cannot = " This cannot be undone.";
    const std::vector<Case> cases = {
        {"L2, No",
         2,
         "Delete layer \"L2\" and its 3 figures?" + cannot,
         IDNO,
         {"Base Layer", "L1", "L2", "L3"},
         all},
        {"L2, Yes",
         2,
         "Delete layer \"L2\" and its 3 figures?" + cannot,
         IDYES,
         {"Base Layer", "L1", "L3"},
         {all[0], all[1]}},
        {"L1, No",
         1,
         "Delete layer \"L1\" and its 1 figure?" + cannot,
         IDNO,
         {"Base Layer", "L1", "L3"},
         {all[0], all[1]}},
        {"L1, Yes",
         1,
         "Delete layer \"L1\" and its 1 figure?" + cannot,
         IDYES,
         {"Base Layer", "L3"},
         {all[0]}},
        {"L3, empty", 1, "", 0, {"Base Layer"}, {all[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClickCell(grid, c.Row, 0);
        ASSERT_EQ(dialog->Form()->ActiveLabel->text().toStdString(), RowNames(grid)[size_t(c.Row)]);
        const size_t asked = dialogs->Calls().size();
        if (!c.Question.empty())
            dialogs->AnswerMessage(c.Answer);
        layerMenu("Delete Layer");
        const std::vector<TScriptedDialogs::TCall> calls(dialogs->Calls().begin() + std::ptrdiff_t(asked),
                                                         dialogs->Calls().end());
        if (c.Question.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].Kind, TScriptedDialogs::dkMessage);
            EXPECT_EQ(calls[0].Text, c.Question);
            EXPECT_EQ(calls[0].Caption, "Confirm");
            EXPECT_EQ(calls[0].Flags & MB_TYPEMASK, uint32_t(MB_YESNO));
        }
        EXPECT_EQ(dialogs->Pending(), 0u);
        EXPECT_EQ(RowNames(grid), c.Layers);
        ASSERT_EQ(q->LayerCount(), int(c.Layers.size()));
        EXPECT_EQ(figures(), c.Figures);
        // No step is added; the steps of figures gone go with them (one
        // step drew each figure).
        EXPECT_EQ(q->Model().UndoStepCount(), int(c.Figures.size()));
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
        // L2's figures show until it goes.
        if (c.Layers.size() == 4)
            EXPECT_GT(inkBetween(15, 55, 85, 85), blank + 100);
        else
            EXPECT_EQ(inkBetween(15, 55, 85, 85), blank);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    dialog->Form()->hide();
}

// Opened the first time, the window lies centred on its owner's window;
// moved by the user, it comes back where it was left; a place given by
// SetPosition is kept.
TEST(LayerDialogPlace, CentredOnTheOwnerFirstThenWhereItWasLeft)
{
    QWidget owner;
    owner.setGeometry(300, 200, 640, 480);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    auto* dialog = new TQVLayerDlg(&owner);
    dialog->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->Form()));
    const QPoint centre = dialog->Form()->frameGeometry().center();
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_GT(dialog->Form()->y(), owner.y());
    dialog->Form()->hide();
    dialog->Form()->move(40, 50);
    dialog->Show();
    EXPECT_EQ(dialog->Form()->pos(), QPoint(40, 50));

    TQVLayerDlg placed(&owner);
    placed.SetPosition(70, 80);
    placed.Show();
    EXPECT_EQ(placed.Form()->pos(), QPoint(70, 80));
    placed.Form()->hide();
}

} // namespace
} // namespace orvane::test
