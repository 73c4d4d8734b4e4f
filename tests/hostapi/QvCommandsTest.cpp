// The command, tool and event-setter functions through the exported
// interface: numbered commands with their arguments in the Current
// properties, unknown numbers, custom and typed commands, tools (the
// user-figure tool, the picture tool's bitmap given by id), the context
// menu, the exit question through the program's hook, and the event slots
// that store and never call.

#include "QvTestSupport.h"
#include "figures/Layer.h"
#include "hostapi/HostApi.h"
#include "platform/Bitmap.h"
#include "platform/Handles.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using namespace orvane::hostapi;

class QvCommandsTest : public QvBoundTest {};

TEST_F(QvCommandsTest, UnknownCommandNumbersDoNothing)
{
    int refreshes = 0;
    q.OnRefresh = [&](QObject*) { ++refreshes; };
    for (int32_t number : {0, 1000, -1, 65536}) {
        Qv().qvExecuteTBCommand(number);
        EXPECT_EQ(q.FigureCount(), 0);
        EXPECT_FALSE(q.Updated) << number;
    }
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(QvCommandsTest, NumberedCommandTakesItsArgumentFromTheCurrentProperties)
{
    Qv().qvSetPropCurrentColor(0x00FF00);
    Qv().qvExecuteTBCommand(CommandNumber(TCommandId::cmPenColor));
    EXPECT_EQ(Qv().qvGetPropDefaultPenColor(), 0x00FF00);
    const int32_t grids = Qv().qvGetPropGrids();
    Qv().qvSetPropCurrentFlag(!grids);
    Qv().qvExecuteTBCommand(CommandNumber(TCommandId::cmShowGrids));
    EXPECT_EQ(Qv().qvGetPropGrids(), !grids);
}

TEST_F(QvCommandsTest, CustomCommandRaisesItsEventWithTheName)
{
    // Without a handler: nothing.
    Qv().qvExecuteCustomCommand("Anything");
    std::vector<std::string> names;
    q.OnCustomCommand = [&](QObject*, const std::string& name) { names.push_back(name); };
    Qv().qvExecuteCustomCommand("Stamp");
    Qv().qvExecuteCustomCommand(nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"Stamp", ""}));
}

TEST_F(QvCommandsTest, TypedCommandDrawsOneLine)
{
    // In millimetres (the component types centimetres by default).
    Qv().qvSetPropMetricMode(0);
    Qv().qvExecuteVerbalCommand("LINE 10 10 50 40");
    ASSERT_EQ(q.FigureCount(), 1);
    TFigure* line = q.FigureAt(0);
    EXPECT_STREQ(line->ClassName(), "TLine");
    EXPECT_DOUBLE_EQ(line->GetPointAt(1).X, 10);
    EXPECT_DOUBLE_EQ(line->GetPointAt(1).Y, 10);
    EXPECT_DOUBLE_EQ(line->GetPointAt(2).X, 50);
    EXPECT_DOUBLE_EQ(line->GetPointAt(2).Y, 40);
    // Nothing typed: nothing done.
    Qv().qvExecuteVerbalCommand(nullptr);
    EXPECT_EQ(q.FigureCount(), 1);
}

TEST_F(QvCommandsTest, SetToolPicksTheUserFigureAndTellsTheToolChanged)
{
    int changed = 0;
    q.OnToolChanged = [&](QObject*) { ++changed; };
    Qv().qvSetTool(toolFigure + 256, "TUserCircle>Compass", 0);
    EXPECT_EQ(q.ToolIdx, toolFigure);
    EXPECT_EQ(q.ToolInfo, "TUserCircle");
    EXPECT_EQ(q.UserFigureName, "Compass");
    EXPECT_EQ(q.ToolData, nullptr);
    EXPECT_EQ(changed, 1);
}

TEST_F(QvCommandsTest, PictureToolKeepsItsOwnCopyOfTheCallersBitmap)
{
    auto bitmap = std::make_unique<TBitmap>(8, 6);
    bitmap->Fill(0x0000FF);
    const THandle id = OwnedHandles::Give(std::move(bitmap));
    Qv().qvSetTool(toolBitmap, nullptr, int32_t(id));
    ASSERT_NE(q.ToolData, nullptr);
    EXPECT_EQ(Qv().qvGetPropToolData(), int32_t(id));
    // The caller frees its bitmap; the tool still places pictures.
    ASSERT_TRUE(OwnedHandles::Release(id));
    q.SimulateDown(20, 20);
    q.SimulateUp(20, 20);
    ASSERT_EQ(q.FigureCount(), 1);
    EXPECT_STREQ(q.FigureAt(0)->ClassName(), "TBMPObject");
    // An id that is no bitmap (stale now, forged, a layer) gives no data.
    for (int32_t notBitmap : {int32_t(id), 987654, int32_t(q.LayerAt(0)->Handle())}) {
        Qv().qvSetTool(toolBitmap, nullptr, notBitmap);
        EXPECT_EQ(q.ToolData, nullptr);
        EXPECT_EQ(Qv().qvGetPropToolData(), 0);
    }
}

TEST_F(QvCommandsTest, PopUpShowsTheMenuAtThePoint)
{
    int shown = 0;
    q.PopupHook = [&](QMenu& menu, QPoint) {
        ++shown;
        EXPECT_FALSE(menu.actions().isEmpty());
    };
    Qv().qvDoPopUp(10, 10);
    EXPECT_EQ(shown, 1);
}

TEST_F(QvCommandsTest, ExitGoesThroughTheProgramsHookOrTheComponent)
{
    // No hook: the component asks (nothing changed: no question) and tells
    // the program's shell to end.
    TShellOverride shell;
    EXPECT_EQ(Qv().qvExitApplication(), 1);
    EXPECT_EQ(shell->Terminated, 1);
    // The program's hook decides, and the component is not asked.
    int asked = 0;
    bool answer = false;
    const TExitHook previous = SetExitHook([&] {
        ++asked;
        return answer;
    });
    EXPECT_EQ(Qv().qvExitApplication(), 0);
    answer = true;
    EXPECT_EQ(Qv().qvExitApplication(), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shell->Terminated, 1);
    SetExitHook(previous);
}

TEST_F(QvCommandsTest, UnNamedUntilTheDrawingHasANameOfItsOwn)
{
    EXPECT_EQ(Qv().qvIsUnNamed(), 1);
    Qv().qvSetPropActiveFile("/tmp/plan.qvd");
    EXPECT_EQ(Qv().qvIsUnNamed(), 0);
}

TEST(QvEventSetters, EachStoresInItsSlotBoundOrNotAndNothingCallsIt)
{
    Qv().qvSetControlForPlugins(0);
    const std::vector<std::string> names = QvListNames();
    const std::vector<void*> found = QvFound();
    std::vector<void (*)(void*)> setters;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].rfind("qvSetEvent", 0) == 0)
            setters.push_back(reinterpret_cast<void (*)(void*)>(found[i]));
    ASSERT_EQ(setters.size(), EventSlotCount);
    // An address that would crash if anything called it.
    auto* poison = reinterpret_cast<void*>(uintptr_t(0xDEAD0000));
    for (size_t slot = 0; slot < setters.size(); ++slot) {
        setters[slot](poison);
        EXPECT_EQ(EventSlots()[slot], poison) << names[slot];
    }
    for (size_t slot = 0; slot < setters.size(); ++slot) {
        setters[slot](reinterpret_cast<void*>(slot + 1));
        EXPECT_EQ(EventSlots()[slot], reinterpret_cast<void*>(slot + 1));
    }
    // Bound, the component's events stay as they were.
    TQuarvel q;
    Qv().qvSetControlForPlugins(int32_t(q.UserHandle()));
    Qv().qvSetEventZoomIn(poison);
    Qv().qvSetEventRefresh(poison);
    EXPECT_FALSE(q.OnZoomIn);
    EXPECT_FALSE(q.OnRefresh);
    q.ZoomIn();
    q.Refresh();
    Qv().qvSetControlForPlugins(0);
    for (size_t slot = 0; slot < setters.size(); ++slot)
        setters[slot](nullptr);
}

} // namespace
} // namespace orvane::test
