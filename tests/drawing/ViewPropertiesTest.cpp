// The view's notifiers and the common pattern of its property setters.

#include "ViewFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using ViewProperties = ViewTest;

// Drives the drawing view through CountingView, whose overrides count calls to RefreshSurface,
// SettingsChanged and Refresh, so what a setter does shows as a difference between two counter
// readings. The readings start after Make, because showing and resizing the view can already raise
// the counters. The tests go from the view's initial state (its notifiers and defaults) to a table
// of setters with their expected effects, then to the two cases where a setter must not rebuild:
// AutoRefresh off, and a value that is already set.
TEST_F(ViewProperties, NotifiersInCreationOrderWithInitialValues)
{
    auto& v = Make();
    // Pairs of notifier id and integer value, compared by index with PropertyEngineAt, so the
    // order of the entries is part of the check.
    const std::pair<int32_t, int32_t> expected[] = {
        {135, 1}, {134, 1},        {186, 0},          {181, 0},        {136, 1},       {137, 0},
        {138, 0}, {139, 0},        {140, clSilver},   {141, clGreen},  {149, clWhite}, {170, clWhite},
        {142, 0}, {147, plCustom}, {148, poPortrait}, {143, rsMetric},
    };
    // Stops the test on a wrong count, so the loop never indexes past the notifiers that exist.
    ASSERT_EQ(v.PropertyEngineCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(v.PropertyEngineAt(i)->Id(), expected[i].first) << i;
        EXPECT_EQ(v.PropertyEngineAt(i)->IntValue(), expected[i].second) << i;
        EXPECT_TRUE(v.PropertyEngineAt(i)->Enabled());
    }
    // An id that is not in the list above gets no notifier back.
    EXPECT_EQ(v.AddPropertyListener(12345, nullptr,
                                    [](void*, int32_t, int32_t, const std::string&, double, bool) {}),
              nullptr);
}

TEST_F(ViewProperties, DefaultsOfTheView)
{
    auto& v = Make();
    EXPECT_EQ(v.ZoomScale(), 100);
    EXPECT_DOUBLE_EQ(v.DotsPerMilOrig(), 4.0);
    EXPECT_DOUBLE_EQ(v.GridStep(), 5.0);
    EXPECT_EQ(v.WorkWidth(), 100.0);
    EXPECT_EQ(v.WorkHeight(), 100.0);
    EXPECT_TRUE(v.ScrollBars());
    EXPECT_TRUE(v.DrawShadow());
    EXPECT_TRUE(v.DrawPageBorder());
    EXPECT_FALSE(v.PageGuide());
    EXPECT_EQ(v.RulerColor(), clSilver);
    EXPECT_EQ(v.DetailScale(), 0);
    EXPECT_EQ(v.DetailWidth(), 100);
    EXPECT_EQ(v.TraceX, TQVDrawBox::TraceErased); // the resize erased the (absent) feedback
    EXPECT_EQ(v.SnapMarkX, TQVDrawBox::NoMark);
    EXPECT_EQ(v.RulerUnits, rmPage);
    EXPECT_EQ(v.RulerMapScale, 1);
    // A quarter of pi, 45 degrees in radians.
    EXPECT_DOUBLE_EQ(TQVDrawBox::IsoAngle, 0.7853981633974483);
    // This view is never shown or resized and does not go through Make, so TraceX still has NoMark
    // where the shown view has TraceErased, and AutoRefresh is off until someone sets it.
    TQVDrawBox fresh;
    EXPECT_EQ(fresh.TraceX, TQVDrawBox::NoMark);
    EXPECT_EQ(fresh.GuideDragX, TQVDrawBox::NoGuideDrag);
    EXPECT_FALSE(fresh.AutoRefresh());
    EXPECT_FALSE(fresh.Updated);
    EXPECT_FALSE(fresh.Locked);
}

TEST_F(ViewProperties, SettersStoreRepaintNotifyAndMarkTheChange)
{
    // One setter call and its expected effects. With notifier 0 no listener is added and value is
    // ignored.
    struct Case {
        const char* name;
        std::function<void(TQVDrawBox&)> set;
        int32_t notifier; // 0: none
        int32_t value;
        bool repaints;
        bool marks;     // sets Updated and calls SettingsChanged
        bool refreshes; // calls the virtual Refresh
    };
    // All cases run in turn on one view, so earlier changes stay in force for later ones. A new
    // entry should set a value that differs from the current one, as GridStep does in going from
    // 5.0 to 2.5; SetScrollBars, for one, does nothing otherwise.
    const Case cases[] = {
        {"GuidesVisible", [](TQVDrawBox& v) { v.SetGuidesVisible(false); }, 136, 0, true, true, false},
        {"BackGround", [](TQVDrawBox& v) { v.SetBackGround(clRed); }, 149, clRed, true, true, false},
        {"PageColor", [](TQVDrawBox& v) { v.SetPageColor(clAqua); }, 170, clAqua, true, true, false},
        {"Grids", [](TQVDrawBox& v) { v.SetGrids(false); }, 134, 0, true, true, false},
        {"GridType", [](TQVDrawBox& v) { v.SetGridType(grtCross); }, 186, grtCross, true, true, false},
        {"CenterGuide", [](TQVDrawBox& v) { v.SetCenterGuide(true); }, 181, 1, true, true, false},
        {"GridColor", [](TQVDrawBox& v) { v.SetGridColor(clBlue); }, 140, clBlue, true, true, false},
        {"GuideColor", [](TQVDrawBox& v) { v.SetGuideColor(clLime); }, 141, clLime, true, true, false},
        {"GuideTrace", [](TQVDrawBox& v) { v.SetGuideTrace(gtSixty); }, 142, gtSixty, true, true, false},
        {"GridStep", [](TQVDrawBox& v) { v.SetGridStep(2.5); }, 0, 0, true, true, false},
        {"SnapToGuides", [](TQVDrawBox& v) { v.SetSnapToGuides(true); }, 138, 1, false, true, false},
        {"SnapToNearPoint", [](TQVDrawBox& v) { v.SetSnapToNearPoint(true); }, 139, 1, false, true, false},
        {"SnapToGrids", [](TQVDrawBox& v) { v.SetSnapToGrids(true); }, 137, 1, false, true, false},
        {"DrawShadow", [](TQVDrawBox& v) { v.SetDrawShadow(false); }, 0, 0, true, false, false},
        {"DrawPageBorder", [](TQVDrawBox& v) { v.SetDrawPageBorder(false); }, 0, 0, true, false, false},
        {"PageGuide", [](TQVDrawBox& v) { v.SetPageGuide(true); }, 0, 0, false, false, true},
        {"DrawInCursor", [](TQVDrawBox& v) { v.SetDrawInCursor(true); }, 0, 0, false, false, true},
        {"RulerColor", [](TQVDrawBox& v) { v.SetRulerColor(clYellow); }, 0, 0, false, false, true},
        {"Isometric", [](TQVDrawBox& v) { v.SetIsometric(true); }, 0, 0, false, false, true},
        {"ScrollBars", [](TQVDrawBox& v) { v.SetScrollBars(false); }, 0, 0, true, false, false},
    };
    auto& v = Make();
    for (const Case& c : cases) {
        // Cleared for each case, since an earlier setter may have left it true and the cases with
        // marks false expect it to stay false.
        v.Updated = false;
        const int rebuilds = v.Rebuilds, settings = v.Settings, refreshes = v.Refreshes;
        std::vector<int32_t> heard;
        if (c.notifier)
            v.AddPropertyListener(c.notifier, nullptr,
                                  [&](void*, int32_t, int32_t value, const std::string&, double, bool) {
                                      heard.push_back(value);
                                  });
        c.set(v);
        EXPECT_EQ(v.Rebuilds - rebuilds, c.repaints ? 1 : 0) << c.name;
        EXPECT_EQ(v.Updated, c.marks) << c.name;
        // CountingView's Refresh only counts and does not call the base class, so a case with
        // refreshes set expects no rebuild.
        EXPECT_EQ(v.Refreshes - refreshes, c.refreshes ? 1 : 0) << c.name;
        if (c.notifier) {
            // Two values must arrive between registering the listener and this point. Only the
            // second is compared, and it must be the new one; the size check has to come first
            // because heard[1] is read next.
            ASSERT_EQ(heard.size(), 2u) << c.name;
            EXPECT_EQ(heard[1], c.value) << c.name;
        }
        // ScrollBars is the odd one: it calls SettingsChanged but leaves Updated false. For the
        // other cases without marks the Settings count is not checked.
        if (c.marks || std::string(c.name) == "ScrollBars") {
            EXPECT_EQ(v.Settings - settings, 1) << c.name;
        }
    }
}

TEST_F(ViewProperties, WithoutAutoRefreshSettersDoNotRebuild)
{
    auto& v = Make(700, 500, false);
    // Read after Make, so only rebuilds caused by the four calls below would show.
    const int rebuilds = v.Rebuilds;
    v.SetBackGround(clRed);
    v.SetPageLayout(plA4);
    v.SetGrids(false);
    v.SetHScrollPosition(10, true);
    EXPECT_EQ(v.Rebuilds, rebuilds);
    // The notifier still takes the new value: storing and notifying do not depend on AutoRefresh.
    EXPECT_EQ(v.PropertyEngine(149)->IntValue(), clRed);
}

TEST_F(ViewProperties, ScrollBarsSetterActsOnlyOnAChange)
{
    auto& v = Make();
    const int rebuilds = v.Rebuilds, settings = v.Settings;
    // Scroll bars are on by default, so this changes nothing. Setting false in the table above
    // costs one rebuild and one SettingsChanged call.
    v.SetScrollBars(true);
    EXPECT_EQ(v.Rebuilds, rebuilds);
    EXPECT_EQ(v.Settings, settings);
}

} // namespace
} // namespace orvane::test
