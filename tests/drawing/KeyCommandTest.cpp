// The key commands with real key events: arrows move the selection, Ctrl
// letters and digits run their commands, the events and the switch that
// keep the table away, and the tracer's keys first.

#include "QuarvelFixture.h"

#include "platform/VirtualKeys.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>

namespace orvane::test {
namespace {

class KeyCommands : public QuarvelTest {
public:
    TestQuarvel& Start()
    {
        auto& d = Make();
        d.SetAutoRefresh(true);
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.setFocus();
        QApplication::processEvents();
        return d;
    }
    // A selected line from (10, 50) to (30, 50).
    TLine* SelectedLine()
    {
        TLine* line = AddLine(10, 50, 30, 50);
        doc->SelectFigure(line);
        doc->Refresh();
        return line;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(doc.get(), key, m); }
};

TEST_F(KeyCommands, ArrowsMoveTheSelection)
{
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        TVertZero Vertical;
        THorzZero Horizontal;
        double Dx, Dy;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Left, {}, vzBottom, hzLeft, -1, 0},
        {Qt::Key_Left, Qt::ControlModifier, vzBottom, hzLeft, -20, 0},
        {Qt::Key_Right, {}, vzBottom, hzLeft, 1, 0},
        {Qt::Key_Up, {}, vzBottom, hzLeft, 0, 1},
        {Qt::Key_Down, Qt::ControlModifier, vzBottom, hzLeft, 0, -20},
        // Y grows downwards: Up goes to smaller Y.
        {Qt::Key_Up, {}, vzTop, hzLeft, 0, -1},
        {Qt::Key_Down, {}, vzTop, hzLeft, 0, 1},
        // X grows leftwards: Right goes to smaller X.
        {Qt::Key_Right, {}, vzBottom, hzRight, -1, 0},
    };
    auto& d = Start();
    for (const Case& c : cases) {
        d.Clear(0);
        d.SetVerticalZero(c.Vertical);
        d.SetHorizontalZero(c.Horizontal);
        TLine* line = SelectedLine();
        Key(c.Key, c.Mods);
        const TDoublePoint p = line->GetPoints().front();
        EXPECT_DOUBLE_EQ(p.X, 10 + c.Dx) << c.Key;
        EXPECT_DOUBLE_EQ(p.Y, 50 + c.Dy) << c.Key;
    }
}

TEST_F(KeyCommands, AVetoedArrowStillRefreshes)
{
    auto& d = Start();
    TLine* line = SelectedLine();
    double askedX = 0, askedY = 0;
    d.OnMoveByArrows = [&](QObject*, double dx, double dy, bool& canMove) {
        askedX = dx;
        askedY = dy;
        canMove = false;
    };
    int refreshes = 0;
    d.OnRefresh = [&](QObject*) { ++refreshes; };
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(askedX, 20);
    EXPECT_EQ(askedY, 0);
    EXPECT_EQ(line->GetPoints().front().X, 10);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(KeyCommands, DeleteNeedsTheFocus)
{
    auto& d = Start();
    SelectedLine();
    // Focus elsewhere: the key is taken, nothing goes.
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(d.hasFocus());
    EXPECT_TRUE(d.KeyCommand(46, 0));
    EXPECT_EQ(d.FigureCount(), 1);
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.setFocus();
    ASSERT_TRUE(d.hasFocus());
    Key(Qt::Key_Delete);
    EXPECT_EQ(d.FigureCount(), 0);
}

TEST_F(KeyCommands, CtrlDigitsChooseTheGuideTrace)
{
    struct Case {
        Qt::Key Key;
        TGuideTraces Trace;
    };
    const std::vector<Case> cases = {
        {Qt::Key_3, gtThirty}, {Qt::Key_4, gtFortyFive}, {Qt::Key_6, gtSixty}, {Qt::Key_9, gtNinty}, {Qt::Key_0, gtNone},
    };
    auto& d = Start();
    for (const Case& c : cases) {
        d.SetGuideTrace(gtCustom);
        Key(c.Key, Qt::ControlModifier);
        EXPECT_EQ(d.GuideTrace(), c.Trace) << c.Key;
    }
    // Without Ctrl a listed digit is taken and does nothing; an unlisted
    // one is not taken.
    d.SetGuideTrace(gtCustom);
    EXPECT_TRUE(d.KeyCommand('3', 0));
    EXPECT_EQ(d.GuideTrace(), gtCustom);
    EXPECT_FALSE(d.KeyCommand('5', 2));
}

TEST_F(KeyCommands, CtrlLettersRunTheirCommands)
{
    auto& d = Start();
    TLine* a = AddLine(10, 10, 20, 10);
    TLine* b = AddLine(10, 20, 20, 20);
    d.DeselectAll(0);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(a->Selected && b->Selected);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(d.FigureCount(), 1);
    EXPECT_TRUE(TQVDrawing::IsGroupFigure(d.FigureAt(0)));
    d.SelectFigure(d.FigureAt(0));
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.FigureCount(), 2);
    // Undo and redo of the ungroup.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.FigureCount(), 1);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(d.FigureCount(), 2);
    // The code 32 higher is the same letter: 97 is Ctrl+A as well.
    d.DeselectAll(0);
    EXPECT_TRUE(d.KeyCommand(97, 2));
    EXPECT_EQ(d.SelectedCount(), 2);
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(d.DetailWindow());
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(d.DetailWindow());
}

// The component with the numbered commands it is asked for recorded.
class CommandQuarvel : public TestQuarvel {
public:
    std::vector<int32_t> Commands;
    void ExecuteTBCommand(int32_t command) override { Commands.push_back(command); }
};

TEST_F(KeyCommands, CtrlLettersReachTheirOperations)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    auto* d = new CommandQuarvel;
    doc.reset(d);
    d->resize(600, 400);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    d->SetAutoRefresh(true);
    TLine* a = AddLine(10, 10, 20, 10);
    TLine* b = AddLine(20, 10, 20, 30);
    d->DeselectAll(0);
    d->SelectFigure(a);
    d->Refresh();
    // Ctrl+F brings to the front, Ctrl+B sends to the back.
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(d->FigureAt(1), a);
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(d->FigureAt(0), a);
    // Offset and Bezier go through the numbered table.
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(d->Commands, (std::vector<int32_t>{189, 190}));
    // Ctrl+L renames the first selected figure.
    script->AnswerText(TScriptedDialogs::dkInput, "door");
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(a->Name, "door");
    EXPECT_EQ(script->Calls().back().Caption, "Edit Name");
    // Ctrl+W welds the two lines that meet into one polyline.
    d->SelectFigure(b);
    d->Refresh();
    Key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(d->FigureCount(), 1);
    EXPECT_STREQ(d->FigureAt(0)->ClassName(), "TPolyline");
}

TEST_F(KeyCommands, BareLettersAreTakenAndDoNothing)
{
    auto& d = Start();
    AddLine(10, 10, 20, 10);
    d.DeselectAll(0);
    EXPECT_TRUE(d.KeyCommand('A', 0));
    EXPECT_TRUE(d.KeyCommand('Z', 1));
    EXPECT_EQ(d.SelectedCount(), 0);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    // Letters the table does not list, and keys it does not know.
    EXPECT_FALSE(d.KeyCommand('E', 2));
    EXPECT_FALSE(d.KeyCommand('T', 0));
    EXPECT_FALSE(d.KeyCommand(13, 0));
    // Through the view: a bare "a" typed on the drawing.
    Key(Qt::Key_A);
    EXPECT_EQ(d.SelectedCount(), 0);
}

TEST_F(KeyCommands, KeyEventsAndTheSwitchKeepTheTableAway)
{
    auto& d = Start();
    TLine* line = SelectedLine();
    std::vector<std::pair<uint16_t, TShiftState>> seen;
    d.OnKeyStroke = [&](QObject*, uint16_t key, TShiftState shift, bool& canHandle) {
        seen.emplace_back(key, shift);
        canHandle = false;
    };
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(line->GetPoints().front().X, 10);
    // The Ctrl key itself comes first.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 37);
    EXPECT_EQ(seen.back().second, ssCtrl);
    // A handler that lets the key through: the table runs and the key is taken.
    int vbShift = -1;
    d.OnKeyStroke = nullptr;
    d.OnKeyStrokeVB = [&](QObject*, uint16_t, int32_t shift, bool&) { vbShift = shift; };
    EXPECT_TRUE(d.KeyCommand(37, 2));
    EXPECT_EQ(vbShift, 2);
    EXPECT_EQ(line->GetPoints().front().X, -10);
    // A handler assigned: the key counts as taken even when vetoed.
    d.OnKeyStrokeVB = [&](QObject*, uint16_t, int32_t, bool& canHandle) { canHandle = false; };
    EXPECT_TRUE(d.KeyCommand('E', 0));
    d.OnKeyStrokeVB = nullptr;

    d.KeyCommands = false;
    EXPECT_FALSE(d.KeyCommand(37, 0));
    EXPECT_EQ(line->GetPoints().front().X, -10);
}

TEST_F(KeyCommands, TheTracerHasTheKeysFirst)
{
    auto& d = Start();
    TLine* line = SelectedLine();
    d.SelectTool(4, "TPolyline");
    Click(50, 10);
    Move(70, 10);
    ASSERT_NE(d.Tracer(), nullptr);
    Key(Qt::Key_Right);
    EXPECT_EQ(line->GetPoints().front().X, 10) << "the selection stays";
    EXPECT_NE(d.Tracer(), nullptr);
    // Enter finishes the figure.
    const int before = d.FigureCount();
    Key(Qt::Key_Return);
    EXPECT_EQ(d.Tracer(), nullptr);
    EXPECT_EQ(d.FigureCount(), before + 1);
    EXPECT_STREQ(d.FigureAt(d.FigureCount() - 1)->ClassName(), "TPolyline");
}

TEST_F(KeyCommands, MakeBlockTakesOnlyAPlainName)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    Start();
    SelectedLine();
    for (const char* name : {"../x", "a/b", ""}) {
        script->AnswerText(TScriptedDialogs::dkInput, name);
        Key(Qt::Key_M, Qt::ControlModifier);
        ASSERT_FALSE(script->Calls().empty());
        EXPECT_EQ(script->Calls().back().Kind, TScriptedDialogs::dkMessage) << name;
    }
    script->AnswerCancel(TScriptedDialogs::dkInput);
    const size_t calls = script->Calls().size();
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(script->Calls().size(), calls + 1) << "a cancel asks nothing more";
    EXPECT_EQ(script->Calls().back().Caption, "Make Block");
    EXPECT_EQ(script->Calls().back().Text, "Block Name");
}

TEST(VirtualKeys, OneTableForEveryKey)
{
    struct Case {
        int Key;
        bool Keypad;
        uint16_t Code;
    };
    const std::vector<Case> cases = {
        {Qt::Key_A, false, 65},  {Qt::Key_Z, false, 90},   {Qt::Key_0, false, 48}, {Qt::Key_9, false, 57},
        {Qt::Key_F1, false, 112}, {Qt::Key_F12, false, 123}, {Qt::Key_F13, false, 0}, {Qt::Key_0, true, 96},
        {Qt::Key_9, true, 105},  {Qt::Key_Slash, true, 111}, {Qt::Key_Left, false, 37},
        {Qt::Key_Delete, false, 46}, {Qt::Key_Escape, false, 27},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.Key, c.Keypad), c.Code) << c.Key;
}

} // namespace
} // namespace orvane::test
