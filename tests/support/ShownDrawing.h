#pragma once
// A drawing view shown on the (offscreen) screen the way the pixel and
// event tests want it: no bevel, no grid, so figures lie on a white page.

#include "drawing/QVDrawBox.h"

#include <QApplication>
#include <QTest>

namespace orvane::test {

// Shows View at Width × Height and lets its first paint happen; false when
// the window never became exposed.
inline bool ShowPlainDrawing(TQVDrawBox& view, int width = 700, int height = 500)
{
    view.SetBevelOuter(TQVPanel::bvNone);
    view.SetGrids(false);
    view.resize(width, height);
    view.show();
    const bool exposed = QTest::qWaitForWindowExposed(&view);
    QApplication::processEvents();
    return exposed;
}

} // namespace orvane::test
