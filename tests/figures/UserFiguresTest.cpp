// User-drawn figures: the owner draws or hit-tests them first, the ordinary
// figure steps in when it does not; copies and new figures stay of the user
// class with the user figure name; and the free-hand tracer.

#include "RecordingDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/UserFigures.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace orvane::test {
namespace {

// Exercises figures whose drawing and hit-testing go through handlers on the drawing that holds
// them. The tests swap onUserDraw and onUserHitTest on the recording drawing as they go; a
// handler's return value says whether it took the job, and on false the ordinary rectangle code
// runs. The class cases pass from tracer through CreateFromTracer to clone and record, comparing
// class objects by address. The free-hand test drives tracers alone and makes no figure from them.
class UserFigures : public ::testing::Test {
protected:
    // Runs before each test, so registration has to stand being repeated in one process.
    // ReadFigure needs the classes in place to turn a record into a figure.
    void SetUp() override { RegisterBaseFigureClasses(); }
    RecordingDrawing d;

    // Builds the 20 by 20 rectangle the first two tests share, red outline and blue fill. The
    // drawing takes ownership; the returned pointer is borrowed and is good while the drawing
    // keeps the figure.
    TUserRectangle* AddRectangle()
    {
        auto figure = TFigure::New<TUserRectangle>(d.LayerAt(0), true, &d);
        figure->PointCount = 4;
        figure->SetPointAt(1, DoublePoint(10, 10));
        figure->SetPointAt(2, DoublePoint(30, 10));
        figure->SetPointAt(3, DoublePoint(30, 30));
        figure->SetPointAt(4, DoublePoint(10, 30));
        figure->ResetBasePoints();
        figure->PenWidth = 1;
        figure->PenStyle = 0;
        figure->PenColor = RGB(255, 0, 0);
        figure->BrushStyle = 0;
        figure->BrushColor = RGB(0, 0, 255);
        figure->SetCName("Valve");
        return d.Add(std::move(figure));
    }
    TColor At(double x, double y)
    {
        const TPoint p = FakeDrawing::Device(x, y);
        return d.Pixel(p.X, p.Y);
    }
};

TEST_F(UserFigures, TheOwnerDrawsFirst)
{
    TUserRectangle* r = AddRectangle();
    // No handler: an ordinary rectangle.
    r->Draw(d.engine, false);
    EXPECT_EQ(At(20, 20), RGB(0, 0, 255));

    // Wiped so that blue left by the first draw cannot pass for the second one's.
    d.image.fill(Qt::white);
    std::string seenName;
    int seenMode = -1;
    THandle seenFigure = 0;
    d.onUserDraw = [&](const std::string& cname, int mode, THandle figure) {
        seenName = cname;
        seenMode = mode;
        seenFigure = figure;
        return true; // drawn
    };
    // Set to XOR first, so that the copy mode found afterwards is the work of Draw.
    d.engine.Canvas->Pen().Mode = pmXor;
    r->Draw(d.engine, true);
    EXPECT_EQ(At(20, 20), RGB(255, 255, 255)); // the base drawing skipped
    EXPECT_EQ(seenName, "Valve");
    EXPECT_EQ(seenMode, 1);
    EXPECT_EQ(seenFigure, r->UserHandle());
    EXPECT_EQ(d.engine.Canvas->Pen().Mode, pmCopy);

    // An owner that declines leaves the figure to draw itself.
    d.onUserDraw = [](const std::string&, int, THandle) { return false; };
    r->Draw(d.engine, false);
    EXPECT_EQ(At(20, 20), RGB(0, 0, 255));
}

TEST_F(UserFigures, TheOwnersHitTestVerdictHolds)
{
    TUserRectangle* r = AddRectangle();
    r->Draw(d.engine, false);
    EXPECT_TRUE(r->HitTest(20, 20));
    // "Tested" without "Test": a miss where the rectangle would be hit.
    d.onUserHitTest = [](const std::string&, THandle, bool& test, double, double) {
        test = false;
        return true;
    };
    EXPECT_FALSE(r->HitTest(20, 20));
    // The owner can also claim a hit outside the shape: 150 is above 100, so the point counts
    // although the rectangle ends at 30.
    d.onUserHitTest = [](const std::string&, THandle, bool& test, double x, double) {
        test = x > 100;
        return true;
    };
    EXPECT_TRUE(r->HitTest(150, 150));
    d.onUserHitTest = [](const std::string&, THandle, bool&, double, double) { return false; };
    EXPECT_TRUE(r->HitTest(20, 20));
}

TEST_F(UserFigures, CopiesAndNewFiguresStayOfTheUserClass)
{
    d.userFigureName = "Pump";
    // The first click opens the tracer and the rest are fed to it. The type text is compared
    // letter for letter, so the spelling UserVertext is part of what is checked.
    struct Case {
        const TFigureClass& cls;
        const char* type;
        std::vector<TDoublePoint> clicks;
    } cases[] = {
        {TUserLine::Class(), "UserLine", {DoublePoint(1, 1), DoublePoint(20, 5)}},
        {TUserVertex::Class(), "UserVertext", {DoublePoint(3, 4)}},
        {TUserRectangle::Class(), "UserRectangle", {DoublePoint(1, 1), DoublePoint(20, 15)}},
        {TUserCircle::Class(), "UserCircle", {DoublePoint(10, 10), DoublePoint(15, 10)}},
        {TUserArc::Class(), "UserArc", {DoublePoint(10, 10), DoublePoint(20, 10), DoublePoint(10, 20)}},
        {TUserEllipse::Class(), "UserEllipse", {DoublePoint(10, 10), DoublePoint(20, 10), DoublePoint(10, 15)}},
        {TUserPolyline::Class(), "UserPolyline",
         {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(10, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto tracer = c.cls.CreateTracer(c.clicks[0].X, c.clicks[0].Y);
        ASSERT_NE(tracer, nullptr);
        // Each later position is a move, then a click at the same place, numbered one higher: the
        // rectangle gets TraceMove(1, 20, 15), then TraceClick(2, 20, 15). The vertex has a single
        // click, so the loop does not run for it.
        for (size_t i = 1; i < c.clicks.size(); ++i) {
            tracer->TraceMove(int(i), c.clicks[i].X, c.clicks[i].Y);
            tracer->TraceClick(int(i) + 1, c.clicks[i].X, c.clicks[i].Y);
        }
        auto figure = c.cls.CreateFromTracer(&d, d.LayerAt(1), *tracer);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->FigureClass(), &c.cls);
        EXPECT_EQ(figure->CName(), "Pump");
        EXPECT_TRUE(figure->InDrawing);
        EXPECT_EQ(figure->Layer, d.LayerAt(1));
        std::string type;
        figure->GetTypeName(type);
        EXPECT_EQ(type, c.type);

        // Renamed and turned before copying, so that a clone built afresh, with the drawing's Pump
        // and unturned points, would fail.
        figure->SetCName("Valve");
        figure->Rotate(DoublePoint(0, 0), 0.3);
        auto copy = figure->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->FigureClass(), &c.cls);
        EXPECT_EQ(copy->CName(), "Valve");
        EXPECT_EQ(copy->PointCount, figure->PointCount);
        for (int i = 1; i <= figure->PointCount; ++i)
            EXPECT_EQ(copy->GetPointAt(i), figure->GetPointAt(i)) << i;
        EXPECT_EQ(copy->PenColor, figure->PenColor);
        EXPECT_DOUBLE_EQ(copy->Radius, figure->Radius);
        // Unlike CName, Name must differ between a figure and its copy.
        EXPECT_NE(copy->Name, figure->Name);

        // The record keeps the class and the name.
        const auto bytes = FigureRecordBytes(*figure);
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        // Read with no drawing given, so Valve can come from nowhere but the bytes.
        auto back = ReadFigure(s, nullptr, nullptr, true);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->FigureClass(), &c.cls);
        EXPECT_EQ(back->CName(), "Valve");
    }
}

TEST_F(UserFigures, FreeHandFollowsThePointerAndClosesOnItsStart)
{
    auto tracer = TFreeHand::Class().CreateTracer(10, 10);
    auto* f = dynamic_cast<TFreeHand*>(tracer.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PointCount, 1);
    EXPECT_FALSE(f->Closed);
    EXPECT_EQ(f->PenColor, TColor(0x00FF00));
    EXPECT_EQ(f->PenStyle, 1);
    EXPECT_FALSE(f->InDrawing);
    std::string type;
    f->GetTypeName(type);
    EXPECT_EQ(type, "FreeHand");

    // Out past 5 units, then back within 3: the path ends on its first point.
    for (const TDoublePoint& p : {DoublePoint(12, 10), DoublePoint(12, 10), DoublePoint(17, 12),
                                  DoublePoint(18, 18), DoublePoint(12, 12)})
        f->TraceMove(1, p.X, p.Y);
    EXPECT_EQ(f->PointCount, 5); // the repeated position added nothing
    // (12, 12) is 2 units off the start on both axes, so (10, 10) is stored in its place.
    EXPECT_EQ(f->GetPointAt(5), DoublePoint(10, 10));
    // The X is shown while the path is closed and goes once the second click has finished the
    // trace.
    EXPECT_EQ(f->Info(), "X");
    EXPECT_FALSE(f->TraceClick(1, 0, 0));
    EXPECT_TRUE(f->TraceClick(2, 0, 0));
    EXPECT_EQ(f->Info(), "");

    // Back and forth within 5 units never snaps.
    auto near = TFreeHand::Class().CreateTracer(10, 10);
    // (14.9, 14.9) lies about 6.93 from the start in a straight line but 4.9 along either axis, so
    // this case holds only if the 5 units are counted per axis. The return to (11, 11) is then
    // kept as it is.
    for (const TDoublePoint& p : {DoublePoint(14, 10), DoublePoint(14.9, 14.9), DoublePoint(11, 11)})
        near->TraceMove(1, p.X, p.Y);
    EXPECT_EQ(near->PointCount, 4);
    EXPECT_EQ(near->GetPointAt(4), DoublePoint(11, 11));
    EXPECT_EQ(near->Info(), "");
}

} // namespace
} // namespace orvane::test
