// A text a plug-in makes through the host (qvTextOut) gets a box as high as
// the height it asked for: in the program's window, whatever the window's
// size and zoom, and in a drawing component that was never shown.

#include "FreshUser.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace orvane::test {
namespace {

// The height of the box of a text made (alone selected) at Height
// millimetres, in the component bound to the host functions now.
double BoxHeightOfText(double height)
{
    qvDeselectAll(0);
    const int32_t text = qvTextOut(0, 10, 10, 0, height, 0, "Heights", "Arial", 0, 0, 1);
    EXPECT_NE(text, 0);
    std::array<double, 4> b{};
    qvGetSelectionBoundS(&b[0], &b[1], &b[2], &b[3]);
    return b[1] - b[3];
}

void ExpectTextHeights(const char* where)
{
    SCOPED_TRACE(where);
    for (const double height : {50.0, 120.0, 400.0}) {
        SCOPED_TRACE(height);
        EXPECT_NEAR(BoxHeightOfText(height), height, std::max(1.0, height * 0.02));
    }
}

TEST(HostTextHeight, InTheProgramsWindowAsInABareComponent)
{
    {
        FreshUser user;
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        hostapi::BindPluginControl(form->Quarvel1);
        ExpectTextHeights("as the window opens");
        // The view's surface is made anew at each size.
        for (const QSize size : {QSize(1200, 900), QSize(420, 300)}) {
            form->resize(size);
            QApplication::processEvents();
            form->Quarvel1->repaint();
            QApplication::processEvents();
            ExpectTextHeights(size.width() > 1000 ? "in a larger window" : "in a smaller window");
        }
        hostapi::BindPluginControl(nullptr);
        form.reset();
    }
    TQuarvel bare;
    hostapi::BindPluginControl(&bare);
    ExpectTextHeights("in a component never shown");
    hostapi::BindPluginControl(nullptr);
}

} // namespace
} // namespace orvane::test
