#include "figures/ModPoint.h"

#include <gtest/gtest.h>

#include <climits>

using namespace orvane;

// ---- handles -----------------------------------------------------------------

TEST(ModPoint, CreateSetsFieldsAndDefaults)
{
    TModPoint h(nullptr, hkGroup, 2, 0x0000FF, 3.0, 10.5, -4, 7, 0.25);
    EXPECT_EQ(h.Point, DoublePoint3(10.5, -4, 0.25));
    EXPECT_EQ(h.Kind, 6);
    EXPECT_EQ(h.Shape, 2);
    EXPECT_EQ(h.Color, 0x0000FF);
    EXPECT_EQ(h.Size, 3.0);
    EXPECT_EQ(h.Index, 7);
    EXPECT_EQ(h.Figure, nullptr);
    EXPECT_EQ(h.DeviceX, 0);
    EXPECT_EQ(h.DeviceY, 0);
    EXPECT_EQ(h.DetailX, 0);
    EXPECT_EQ(h.DetailY, 0);
    EXPECT_FALSE(h.Hidden);
    EXPECT_FALSE(h.Blink);
    EXPECT_TRUE(h.Visible);
}

TEST(ModPoint, HandleKindsInUse)
{
    const struct {
        THandleKind Kind;
        int Value;
    } rows[] = {{hkPoint, 0},  {hkRadius, 1},        {hkLineEnd, 2},    {hkNode, 3},
                {hkBox, 4},    {hkGroup, 6},         {hkAxis, 8},       {hkCurveControl, 12},
                {hkArcMiddle, 14}, {hkRotateCorner, 15}, {hkRotateCentre, 16}};
    for (const auto& row : rows)
        EXPECT_EQ(static_cast<int>(row.Kind), row.Value);
}

TEST(ModPoint, BoxTestsIncludeTheEdges)
{
    TModPoint h(nullptr, hkNode, 0, 0, 3.0, 10, 20, 1, 0);
    h.DeviceX = 100;
    h.DeviceY = 200;
    h.DetailX = -5;
    h.DetailY = 5;
    const struct {
        double X, Y, Tol;
        bool Hit;
    } world[] = {
        {10, 20, 0, true},   {12, 22, 2, true},     {8, 18, 2, true},  {12.0001, 20, 2, false},
        {10, 17.99, 2, false}, {10, 20, -1, false},
    };
    for (const auto& r : world)
        EXPECT_EQ(h.HitTest(r.X, r.Y, r.Tol), r.Hit) << r.X << ", " << r.Y << " tol " << r.Tol;
    const struct {
        int X, Y, Tol;
        bool Hit;
    } device[] = {{103, 197, 3, true}, {104, 200, 3, false}, {100, 196, 3, false}, {100, 200, 0, true}};
    for (const auto& r : device) {
        EXPECT_EQ(h.HitTestDevice(r.X, r.Y, r.Tol), r.Hit) << r.X << ", " << r.Y;
        EXPECT_EQ(h.HitTestDetail(r.X - 105, r.Y - 195, r.Tol), r.Hit) << r.X << ", " << r.Y;
    }
    // Positions at the ends of the integer range do not wrap around.
    h.DeviceX = INT_MAX;
    h.DeviceY = INT_MIN;
    EXPECT_TRUE(h.HitTestDevice(INT_MAX, INT_MIN, 3));
    EXPECT_FALSE(h.HitTestDevice(INT_MIN, INT_MAX, 3));
    EXPECT_FALSE(h.HitTestDevice(0, 0, INT_MAX));
}

TEST(ModPoint, HiddenHandleIsFoundOnlyInTheDetailWindow)
{
    TModPoint h(nullptr, hkBox, 0, 0, 3.0, 1, 1, 1, 0);
    h.DeviceX = h.DetailX = 50;
    h.DeviceY = h.DetailY = 60;
    h.Hidden = true;
    EXPECT_FALSE(h.HitTest(1, 1, 3));
    EXPECT_FALSE(h.HitTestDevice(50, 60, 3));
    EXPECT_TRUE(h.HitTestDetail(50, 60, 3));
}
