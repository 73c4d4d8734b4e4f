#pragma once
// The program's main window for a test, driven as a user drives it: a fresh
// user, dialogs that answer from a script, the window opened and the drawing
// focused, then clicks, drags and keys on the drawing at points of the page
// in millimetres.

#include "FreshUser.h"

#include "app/CadInterface.h"
#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "platform/Round.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
    }
    ~MainWindowFixture() override { form.reset(); }

    // The window opened, shown and the drawing focused (a fatal failure
    // when it does not show).
    void start()
    {
        form = std::make_unique<TForm1>(nullptr, nullptr);
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        q = form->Quarvel1;
        ASSERT_NE(q, nullptr);
        q->setFocus();
    }
    // The window closes, and the drawing with it.
    void close()
    {
        form.reset();
        q = nullptr;
    }

    // ---- the mouse and the keys on the drawing ----
    // The point of the drawing's surface at (X, Y) mm of the page.
    QPoint px(double x, double y)
    {
        double z = 0;
        q->ConvertXY(x, y, z);
        return QPoint(Round(x), Round(y));
    }
    void mouse(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF p = px(x, y);
        QMouseEvent event(type, p, q->Surface()->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(q->Surface(), &event);
    }
    // A click at (X, Y) mm, the pointer arriving there first.
    void click(double x, double y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton, modifiers);
        mouse(QEvent::MouseButtonPress, x, y, button, button, modifiers);
        mouse(QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, modifiers);
        QApplication::processEvents();
    }
    // A left click with these keys held (Shift adds to the selection).
    void click(double x, double y, Qt::KeyboardModifiers modifiers)
    {
        click(x, y, Qt::LeftButton, modifiers);
    }
    // The left button pressed at (X1, Y1), moved in four steps and let go
    // at (X2, Y2).
    void drag(double x1, double y1, double x2, double y2)
    {
        mouse(QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, x1, y1, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, Qt::NoButton,
                  Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, x2, y2, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // A key pressed on the drawing, with Ctrl unless told otherwise.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(q->Surface(), Qt::Key(k), modifiers);
        QApplication::processEvents();
    }
    // A figure drawn with a tool by two clicks; the select tool after it.
    void draw(const char* tool, double x1, double y1, double x2, double y2)
    {
        q->SelectTool(toolFigure, tool);
        click(x1, y1);
        click(x2, y2);
        q->SelectTool(toolSelect, "");
    }
    // A tool of Kind (4 a figure, 5 an edit tool) used with these clicks;
    // the select tool after it.
    void use(uint8_t kind, const char* tool, const std::vector<TDoublePoint>& clicks)
    {
        q->SelectTool(kind, tool);
        for (const TDoublePoint& p : clicks)
            click(p.X, p.Y);
        q->SelectTool(toolSelect, "");
    }

    // A red picture of Size x Size pixels written to File as a BMP.
    static void writeRedPicture(const QString& file, int size)
    {
        QImage red(size, size, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(file, "BMP"));
    }
    // The picture File put in by the command Insert Picture, at (X, Y) mm.
    void insertPicture(const QString& file, double x, double y)
    {
        TQuarvCommand* insert = form->CadInterface1->FindCommand("Insert Picture");
        ASSERT_NE(insert, nullptr);
        dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, file.toStdString());
        insert->Execute(nullptr);
        click(x, y);
    }

    // ---- what the drawing holds ----
    std::vector<TFigure*> figures() const
    {
        std::vector<TFigure*> list;
        for (int i = 0; i < q->FigureCount(); ++i)
            list.push_back(q->FigureAt(i));
        return list;
    }
    // How many listed figures are of this class.
    int count(const char* className) const
    {
        int n = 0;
        for (TFigure* f : figures())
            n += std::string(f->ClassName()) == className ? 1 : 0;
        return n;
    }

    FreshUser user;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
    std::unique_ptr<TForm1> form;
    TQuarvel* q = nullptr;
};

} // namespace orvane::test
