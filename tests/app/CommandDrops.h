#pragma once
// A command of the Customize dialog dragged onto the program's own bars and
// menu titles as the user drags it: the drag enters, moves over the target
// and is dropped there.

#include "app/CustomizeDialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

namespace orvane::test {

// A drag of the dialog's command row Row over Target at Pos, then dropped;
// whether the target took it.
inline bool DragAndDrop(TfrmCustom& dialog, int row, QWidget* target, QPoint pos)
{
    std::unique_ptr<QMimeData> data(dialog.CommandMimeData(row));
    if (!data)
        return false;
    QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

} // namespace orvane::test
