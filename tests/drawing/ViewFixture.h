#pragma once
// A drawing view on screen (offscreen platform) with a surface of a chosen
// size, and a view that counts its rebuilds and settings calls.

#include "drawing/PaintBoxExt.h"
#include "drawing/QVDrawBox.h"
#include "platform/Bitmap.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

class CountingView : public TQVDrawBox {
public:
    int Rebuilds = 0;
    int Settings = 0;
    int Refreshes = 0;
    void RefreshSurface() override
    {
        ++Rebuilds;
        TQVDrawBox::RefreshSurface();
    }
    void SettingsChanged() override { ++Settings; }
    void Refresh() override { ++Refreshes; }
};

class ViewTest : public ::testing::Test {
protected:
    // A view whose surface is Width × Height pixels (no bevel), shown, with
    // AutoRefresh on unless told otherwise.
    CountingView& Make(int width = 700, int height = 500, bool autoRefresh = true)
    {
        view = std::make_unique<CountingView>();
        view->SetBevelOuter(TQVPanel::bvNone);
        view->SetAutoRefresh(autoRefresh);
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
        return *view;
    }

    // Lets pending paint events run.
    void Settle()
    {
        view->Surface()->repaint();
        QApplication::processEvents();
    }

    TColor ScreenPixel(int x, int y) { return view->Screen()->Pixel(x, y); }

    std::unique_ptr<CountingView> view;
};

} // namespace orvane::test
