#pragma once
// Clicks and drops on a list widget as the user makes them: the row
// scrolled into view and clicked at its centre; a drag entering, moving
// over and dropped on the list's middle.

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::test {

inline void ClickListRow(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_GE(row, 0);
    ASSERT_LT(row, list->count());
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(list->item(row)).center());
}

// Drops Data (taken over and freed) on List; true when the drop was taken.
// A list that takes the drop also takes the move over it.
inline bool DropOnList(QListWidget* list, QMimeData* data)
{
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &move);
    const bool moveTaken = move.isAccepted();
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &dropped);
    delete data;
    EXPECT_EQ(moveTaken, dropped.isAccepted());
    return dropped.isAccepted();
}

} // namespace orvane::test
