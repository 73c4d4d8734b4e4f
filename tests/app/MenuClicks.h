#pragma once
// The main window's menus used as a person uses them: a top-level entry
// clicked open, an entry of the open menu clicked.

#include "widgets/CommandMenu.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvane::test {

// The entry of Menu with that caption, or null.
inline QAction* MenuEntry(const QMenu* menu, const std::string& caption)
{
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (auto* item = qobject_cast<TCommandMenuItem*>(a); item && item->Caption() == caption)
            entry = a;
    return entry;
}

// Clicks the top-level entry Title of Form's menu bar; its open menu, or
// null (recorded as a failure).
inline QMenu* OpenTopMenu(QMainWindow& form, const QString& title)
{
    QMenuBar* bar = form.menuBar();
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title)
            top = a;
    if (!top || !top->menu()) {
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    if (!QTest::qWaitForWindowExposed(top->menu())) {
        ADD_FAILURE() << "menu " << title.toStdString() << " not shown";
        return nullptr;
    }
    return top->menu();
}

// Clicks Entry of the open Menu.
inline void ClickEntry(QMenu* menu, QAction* entry)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QApplication::processEvents();
}

// Opens the menu Title and clicks its entry Caption (the entry's text
// without its & marks).
inline void ChooseMenu(QMainWindow& form, const QString& title, const QString& caption)
{
    QMenu* menu = OpenTopMenu(form, title);
    ASSERT_TRUE(menu);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove('&') == caption)
            entry = a;
    ASSERT_TRUE(entry) << caption.toStdString();
    ClickEntry(menu, entry);
}

} // namespace orvane::test
