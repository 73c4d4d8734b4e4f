#pragma once
// A view on screen whose hooks write a log and whose Refresh rebuilds the
// surface (as the drawing's does), with helpers that send real mouse events
// to its surface.

#include "ViewFixture.h"

#include "drawing/Cursors.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QMouseEvent>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

class AidsView : public TQVDrawBox {
public:
    std::vector<std::string> log;
    // The world point of the last hook call.
    double hookX = 0, hookY = 0;
    TMouseButton hookButton = mbLeft;
    TShiftState hookShift = 0;
    int hookSource = -1;
    int rebuilds = 0;
    // What SnapToFigure answers (none: False).
    std::optional<TDoublePoint> figureSnap;
    // The figures' extent GetFiguresExtent reports (none: untouched).
    std::optional<TDoubleRect> figuresExtent;
    // Pick up guides at presses, as the component does with the select tool.
    bool pickGuides = false;
    std::vector<std::pair<uint16_t, int32_t>> keys;

    void Refresh() override
    {
        if (AutoRefresh())
            RefreshSurface();
    }
    void RefreshSurface() override
    {
        ++rebuilds;
        TQVDrawBox::RefreshSurface();
    }
    void SurfaceMouseDown(QObject*, TMouseButton button, TShiftState shift, double x, double y) override
    {
        note("down", x, y);
        hookButton = button;
        hookShift = shift;
        if (pickGuides)
            CheckGuideLine(x, y);
    }
    void SurfaceMouseMove(QObject*, TShiftState shift, double x, double y) override
    {
        note("move", x, y);
        hookShift = shift;
    }
    void SurfaceMouseUp(QObject*, TMouseButton button, TShiftState, double x, double y) override
    {
        note("up", x, y);
        hookButton = button;
    }
    void SurfaceDragDrop(QObject*, int sourceCode, double x, double y) override
    {
        note("drop", x, y);
        hookSource = sourceCode;
    }
    void SurfaceDragOver(QObject*, int sourceCode, double x, double y, TDragOverState, bool& accept) override
    {
        note("over", x, y);
        hookSource = sourceCode;
        accept = sourceCode == 4;
    }
    void SurfaceClick(QObject*) override { log.push_back("click"); }
    void SurfaceDblClick(QObject*) override { log.push_back("dblclick"); }
    void SurfaceLeave(QObject*) override { log.push_back("leave"); }
    bool SnapToFigure(double& x, double& y) override
    {
        if (!figureSnap)
            return false;
        x = figureSnap->X;
        y = figureSnap->Y;
        return true;
    }
    void GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY) override
    {
        if (!figuresExtent)
            return;
        minX = figuresExtent->Left;
        minY = figuresExtent->Top;
        maxX = figuresExtent->Right;
        maxY = figuresExtent->Bottom;
    }
    bool KeyCommand(uint16_t key, int32_t shift) override
    {
        keys.emplace_back(key, shift);
        return key == 'A';
    }
    using TQVDrawBox::DetailWheelZoom;

private:
    void note(const char* what, double x, double y)
    {
        log.push_back(what);
        hookX = x;
        hookY = y;
    }
};

class AidsTest : public ::testing::Test {
protected:
    // A 700 × 500 surface with a 100 × 100 mm page at 4 pixels per mm: the
    // page covers (165, 65)-(565, 465), world (0, 0) at its top-left.
    AidsView& Make(int width = 700, int height = 500)
    {
        ViewDrag() = TViewDrag{};
        view = std::make_unique<AidsView>();
        view->SetBevelOuter(TQVPanel::bvNone);
        view->SetAutoRefresh(true);
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
        view->RefreshSurface();
        return *view;
    }

    void TearDown() override
    {
        view.reset();
        ViewDrag() = TViewDrag{};
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    QWidget* surface() { return view->Surface(); }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(surface(), b, m, QPoint(x, y));
    }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(surface(), b, m, QPoint(x, y));
    }
    void move(int x, int y) { QTest::mouseMove(surface(), QPoint(x, y)); }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(surface(), &event);
    }

    TColor screen(int x, int y) { return view->Screen()->Pixel(x, y); }
    TColor clean(int x, int y) { return view->SurfaceBitmap().Pixel(x, y); }
    bool screenIsClean() { return view->Screen()->Image() == view->SurfaceBitmap().Image(); }
    // Saves the screen when ORVANE_GRAB_DIR names a folder (for looking at it).
    void grab(const char* name)
    {
        if (const char* dir = std::getenv("ORVANE_GRAB_DIR"))
            view->Screen()->Image().save(QString("%1/%2.png").arg(dir, name));
    }

    std::unique_ptr<AidsView> view;
};

} // namespace orvane::test
