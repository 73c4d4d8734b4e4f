// A page as large as a CAD drawing makes it (kilometres across) in the main
// window, set as the CAD import sets its page, through the host functions:
// View > Fit To Page shows it whole, Zoom Out steps down to 10 per cent, the
// scroll bars' thumbs take the view to both ends of it, and File > New keeps
// the page the drawing had.

#include "FreshUser.h"

#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {
namespace {

class LargePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->resize(1200, 800);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        hostapi::BindPluginControl(form->Quarvel1);
    }
    void TearDown() override
    {
        hostapi::BindPluginControl(nullptr);
        form.reset();
    }
    // The page of a drawing the CAD import brought in, set as it sets it:
    // the automatic paper, then width and height where they grow, then the
    // orientation.
    static void importPage(double width, double height)
    {
        qvSetPropPageLayout(11);
        if (qvGetPropWorkWidth() < width)
            qvSetPropWorkWidth(width);
        if (qvGetPropWorkHeight() < height)
            qvSetPropWorkHeight(height);
        if (qvGetPropWorkHeight() >= qvGetPropWorkWidth())
            qvSetPropPageOrient(1);
    }
    void run(const std::string& caption)
    {
        TQuarvCommand* command = form->CadInterface1->FindCommand(caption);
        ASSERT_TRUE(command) << caption;
        command->Execute(nullptr);
        QApplication::processEvents();
    }

    QImage surfacePicture() const
    {
        QApplication::processEvents();
        return form->Quarvel1->Surface()->grab().toImage();
    }
    // The page's border (one line) on all four sides and its shadow right
    // and below (a line two pixels wide beside the border), all inside the
    // view: right of and below the rulers, clear of the scroll bars.
    void expectWholePageShown() const
    {
        TQuarvel& q = *form->Quarvel1;
        const TRect r = q.GetPageRect();
        const int side = TQVDrawBox::RulerSize;
        ASSERT_GT(r.Left, side);
        ASSERT_GT(r.Top, side);
        ASSERT_LT(r.Right + 2, q.SurfaceWidth());
        ASSERT_LT(r.Bottom + 2, q.SurfaceHeight());
        ASSERT_GT(r.Right - r.Left, 20);
        ASSERT_GT(r.Bottom - r.Top, 20);
        const QImage image = surfacePicture();
        const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
        expectNearEdge(image, QPoint(r.Left, midY), QPoint(-1, 0));
        expectNearEdge(image, QPoint(midX, r.Top), QPoint(0, -1));
        expectFarEdge(image, QPoint(r.Right, midY), QPoint(1, 0));
        expectFarEdge(image, QPoint(midX, r.Bottom), QPoint(0, 1));
    }
    // Scrolled to the start, then each bar's thumb dragged with the mouse
    // to the end of its track: the page's near edges show, then its far
    // edges with the shadow.
    void expectScrollsToBothEnds() const
    {
        TQuarvel& q = *form->Quarvel1;
        const int side = TQVDrawBox::RulerSize, bar = 15;
        q.SetHScrollPosition(0, true);
        q.SetVScrollPosition(0, true);
        TRect r = q.GetPageRect();
        ASSERT_GT(r.Left, side);
        ASSERT_GT(r.Top, side);
        QImage image = surfacePicture();
        const int x = (side + q.SurfaceWidth()) / 2, y = (side + q.SurfaceHeight()) / 2;
        expectNearEdge(image, QPoint(r.Left, y), QPoint(-1, 0));
        expectNearEdge(image, QPoint(x, r.Top), QPoint(0, -1));

        const int w = q.SurfaceWidth(), h = q.SurfaceHeight();
        dragThumb(QPoint(3, h - bar / 2), QPoint(w - bar - 2, h - bar / 2));
        dragThumb(QPoint(w - bar / 2, 3), QPoint(w - bar / 2, h - bar - 2));
        EXPECT_EQ(q.HPos, q.HRange - q.HPage);
        EXPECT_EQ(q.VPos, q.VRange - q.VPage);
        r = q.GetPageRect();
        ASSERT_LT(r.Right + 2, w - bar);
        ASSERT_LT(r.Bottom + 2, h - bar);
        image = surfacePicture();
        expectFarEdge(image, QPoint(r.Right, y), QPoint(1, 0));
        expectFarEdge(image, QPoint(x, r.Bottom), QPoint(0, 1));
    }
    // A press on a scroll bar's thumb at From, the pointer moved to To in
    // steps, released there.
    void dragThumb(QPoint from, QPoint to) const
    {
        QWidget* surface = form->Quarvel1->Surface();
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint at = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
        }
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    // The page's left or top edge at At: its border line there, the
    // background outside it (Out: the outward step).
    static void expectNearEdge(const QImage& image, QPoint at, QPoint out)
    {
        EXPECT_TRUE(dark(image, at)) << at.x() << "," << at.y();
        EXPECT_FALSE(dark(image, at + out) || dark(image, at + 2 * out)) << at.x() << "," << at.y();
    }
    // The page's right or bottom edge at At: the border and its shadow in
    // the three pixels from At outwards, the background beyond.
    static void expectFarEdge(const QImage& image, QPoint at, QPoint out)
    {
        EXPECT_TRUE(dark(image, at) || dark(image, at + out) || dark(image, at + 2 * out))
            << at.x() << "," << at.y();
        EXPECT_FALSE(dark(image, at + 3 * out) || dark(image, at + 4 * out)) << at.x() << "," << at.y();
    }
    static bool dark(const QImage& image, QPoint at)
    {
        return image.valid(at) && qGray(image.pixel(at)) < 96;
    }
    FreshUser user;
    std::unique_ptr<TForm1> form;
};

// Fit To Page on the page of a drawing holding one far-flung polyline (a
// DWG at the scale 1:1): the whole page with its border and shadow inside
// the view, no scroll bars; Zoom Out then keeps it there.
TEST_F(LargePage, FitToPageShowsTheWholePage)
{
    TQuarvel& q = *form->Quarvel1;
    importPage(3411857, 2549265);
    ASSERT_DOUBLE_EQ(q.WorkWidth(), 3411857);
    ASSERT_DOUBLE_EQ(q.WorkHeight(), 2549265);
    for (const char* command : {"Fit To Page", "Zoom Out"}) {
        SCOPED_TRACE(command);
        run(command);
        EXPECT_FALSE(q.HScrollVisible);
        EXPECT_FALSE(q.VScrollVisible);
        ASSERT_NO_FATAL_FAILURE(expectWholePageShown());
    }
}

// From 100 per cent, Zoom Out steps down by 10 per cent to 10, and at every
// zoom the scroll bars' ranges take the view to both ends of the page.
TEST_F(LargePage, ZoomOutStepsDownAndTheScrollBarsReachBothEnds)
{
    TQuarvel& q = *form->Quarvel1;
    importPage(3411857, 2549265);
    run("Actual Size");
    ASSERT_EQ(q.ZoomScale(), 100);
    for (int zoom = 90; zoom >= 10; zoom -= 10) {
        run("Zoom Out");
        ASSERT_EQ(q.ZoomScale(), zoom);
        ASSERT_TRUE(q.HScrollVisible && q.VScrollVisible) << zoom;
        EXPECT_GE(q.HRange, q.GetPageRect().Right - q.GetPageRect().Left) << zoom;
        EXPECT_GE(q.VRange, q.GetPageRect().Bottom - q.GetPageRect().Top) << zoom;
        ASSERT_NO_FATAL_FAILURE(expectScrollsToBothEnds());
    }
    run("Zoom Out");
    EXPECT_EQ(q.ZoomScale(), 10);
}

// File > New clears the drawing and keeps its page, as opening the program
// keeps the page its window sets up: after an import made the page 881 mm
// wide, the new drawing has that page, and Fit To Page shows it whole.
TEST_F(LargePage, FileNewKeepsThePageTheDrawingHad)
{
    TQuarvel& q = *form->Quarvel1;
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    importPage(881, 623);
    ASSERT_TRUE(q.Updated);
    dialogs->AnswerMessage(IDNO);
    run("New");
    EXPECT_TRUE(q.IsUnNamed());
    EXPECT_FALSE(q.Updated);
    EXPECT_DOUBLE_EQ(q.WorkWidth(), 881);
    EXPECT_DOUBLE_EQ(q.WorkHeight(), 623);
    EXPECT_EQ(q.PageLayout(), plCustom);
    run("Fit To Page");
    ASSERT_NO_FATAL_FAILURE(expectWholePageShown());
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::test
