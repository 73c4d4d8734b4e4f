// The compass the main window draws for user circles named "Compass", its
// hit test, and the snapping of the cursor onto circle outlines.

#include "FreshUser.h"

#include "app/Compass.h"
#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/UserFigures.h"
#include "platform/Region.h"
#include "platform/Round.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace orvane::test {
namespace {

class Compass : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.FormCreate();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The window opens on the page's corner: bring the figures' place into view.
        QApplication::processEvents();
        q()->CenterLocation(centre.X, centre.Y);
    }
    TFigure* circle(const std::string& name, double radius = 20, bool user = true)
    {
        std::unique_ptr<TFigure> figure;
        if (user)
            figure = TFigure::New<TUserCircle>(nullptr, true, &q()->Model());
        else
            figure = TFigure::New<TCircle>(nullptr, true, &q()->Model());
        figure->SetCName(name);
        figure->Radius = radius;
        figure->SetPointAt(1, centre);
        figure->PenColor = clRed;
        return q()->AddFigureOnLayer(1, std::move(figure), false);
    }
    TQuarvel* q() { return form.Quarvel1; }
    // The pixel of (X, Y) mm.
    TPoint px(double x, double y)
    {
        double z = 0;
        q()->ConvertXY(x, y, z);
        return Point(Round(x), Round(y));
    }
    bool inRegion(TFigure* f, double dx, double dy)
    {
        const TPoint p = px(centre.X + dx, centre.Y + dy);
        return PtInRegion(f->RgnHandle.Get(), p.X, p.Y);
    }
    bool hit(TFigure* f, double x, double y)
    {
        bool test = false, tested = false;
        q()->OnUserHitTest(q(), f->CName(), f->UserHandle(), x, y, test, tested);
        EXPECT_TRUE(tested);
        return test;
    }

    FreshUser user;
    TForm1 form;
    const TDoublePoint centre = DoublePoint(200, 150);
};

TEST_F(Compass, ARadiusOfTwentyHasItsTipsOnTheCircleAndItsInnerCornersAtThreePointSevenFive)
{
    TFigure* f = circle(CompassName);
    q()->Refresh();
    ASSERT_NE(f->RgnHandle.Get(), HRGN(0));
    // The tips, 20 mm out on the axes: the region spans them (less the
    // pixels a sharp tip does not cover).
    TRect box;
    GetRgnBox(f->RgnHandle.Get(), box);
    const TPoint w = px(centre.X - 20, centre.Y), e = px(centre.X + 20, centre.Y);
    const TPoint n = px(centre.X, centre.Y - 20), s = px(centre.X, centre.Y + 20);
    EXPECT_NEAR(box.Left, w.X, 3);
    EXPECT_NEAR(box.Right, e.X, 3);
    EXPECT_NEAR(box.Top, std::min(n.Y, s.Y), 3);
    EXPECT_NEAR(box.Bottom, std::max(n.Y, s.Y), 3);
    // The inner corners 3.75 mm from the centre in each direction.
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            EXPECT_TRUE(inRegion(f, sx * 3.4, sy * 3.4));
            EXPECT_FALSE(inRegion(f, sx * 4.3, sy * 4.3));
        }
    // Drawn in its pen: the tip of the star and the cross through it.
    const QImage image = q()->Surface()->grab().toImage();
    EXPECT_EQ(image.pixel(e.X - 2, e.Y), qRgb(255, 0, 0));
    EXPECT_TRUE(hit(f, centre.X + 10, centre.Y + 0.5));
    EXPECT_FALSE(hit(f, centre.X + 10, centre.Y + 10));
}

TEST_F(Compass, OtherNamesAreLeftToTheFigureAndAnUndrawnCompassMisses)
{
    bool drawn = false;
    TFigure* lower = circle("compass");
    q()->OnUserDraw(q(), "compass", nullptr, lower->UserHandle(), false, drawn);
    EXPECT_FALSE(drawn);
    bool test = false, tested = false;
    q()->OnUserHitTest(q(), "compass", lower->UserHandle(), centre.X, centre.Y, test, tested);
    EXPECT_FALSE(tested);
    // Never drawn: no region, a miss.
    TFigure* fresh = circle(CompassName);
    fresh->RgnHandle = HRGN(0);
    EXPECT_FALSE(hit(fresh, centre.X, centre.Y));
}

TEST_F(Compass, TheCursorSnapsOntoACircleFromNearerThanTwentyFourPixels)
{
    TFigure* plain = circle("", 20, false);
    const double perMm = 4.0; // zoom 100
    struct Case {
        double pixelsOff;
        bool snaps;
    };
    for (const Case& c : {Case{23, true}, Case{-23, true}, Case{24, false}, Case{30, false}}) {
        double x = centre.X + 20 + c.pixelsOff / perMm, y = centre.Y;
        const double before = x;
        EXPECT_EQ(q()->OnSnapToFigure(q(), plain, x, y), c.snaps) << c.pixelsOff;
        EXPECT_DOUBLE_EQ(x, c.snaps ? centre.X + 20 : before);
        EXPECT_DOUBLE_EQ(y, centre.Y);
    }
    // Along a diagonal too, and only circles snap.
    double x = centre.X + 16, y = centre.Y + 16;
    EXPECT_TRUE(q()->OnSnapToFigure(q(), plain, x, y));
    EXPECT_NEAR(std::hypot(x - centre.X, y - centre.Y), 20, 1e-9);
    EXPECT_FALSE(q()->OnSnapToFigure(q(), nullptr, x, y));
}

} // namespace
} // namespace orvane::test
