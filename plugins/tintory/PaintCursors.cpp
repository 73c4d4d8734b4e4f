// The editor's twelve cursors, drawn here: a magnifier with plus or minus,
// a pen, a brush, a bucket, a dropper, a hand, the move arrows (with a small
// marquee when the selection moves) and the selection cross with plus,
// minus or nothing.

#include "plugins/tintory/PaintEditor.h"
#include "plugins/tintory/Tools.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace orvane::paint {

namespace {

QCursor draw(int number)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    auto outlined = [&](auto shape) {
        p.setPen(QPen(Qt::white, 3));
        shape();
        p.setPen(QPen(Qt::black, 1));
        shape();
    };
    QPoint hot(0, 0);
    switch (number) {
    case crZoomIn:
    case crZoomOut:
        outlined([&] {
            p.drawEllipse(QRect(2, 2, 14, 14));
            p.drawLine(14, 14, 22, 22);
            p.drawLine(6, 9, 12, 9);
            if (number == crZoomIn)
                p.drawLine(9, 6, 9, 12);
        });
        hot = QPoint(9, 9);
        break;
    case crPen:
        outlined([&] { p.drawPolygon(QPolygon({QPoint(1, 22), QPoint(4, 14), QPoint(18, 0), QPoint(22, 4), QPoint(8, 18)})); });
        hot = QPoint(1, 22);
        break;
    case crBrush:
        outlined([&] {
            p.drawLine(20, 2, 8, 14);
            p.drawEllipse(QRect(1, 14, 8, 8));
        });
        hot = QPoint(2, 21);
        break;
    case crBucket:
        outlined([&] {
            p.drawPolygon(QPolygon({QPoint(10, 2), QPoint(20, 12), QPoint(12, 20), QPoint(2, 10)}));
            p.drawLine(20, 12, 21, 20);
        });
        hot = QPoint(21, 20);
        break;
    case crDropper:
        outlined([&] {
            p.drawLine(1, 22, 14, 9);
            p.drawEllipse(QRect(14, 2, 7, 7));
        });
        hot = QPoint(1, 22);
        break;
    case crPan:
        outlined([&] {
            p.drawRoundedRect(QRect(4, 8, 14, 14), 4, 4);
            for (int x = 5; x <= 17; x += 4)
                p.drawLine(x, 8, x, 2);
        });
        hot = QPoint(11, 12);
        break;
    case crMove:
    case crMoveSelection:
        outlined([&] {
            p.drawLine(11, 1, 11, 21);
            p.drawLine(1, 11, 21, 11);
            p.drawLine(11, 1, 8, 4), p.drawLine(11, 1, 14, 4);
            p.drawLine(11, 21, 8, 18), p.drawLine(11, 21, 14, 18);
            p.drawLine(1, 11, 4, 8), p.drawLine(1, 11, 4, 14);
            p.drawLine(21, 11, 18, 8), p.drawLine(21, 11, 18, 14);
            if (number == crMoveSelection)
                p.drawRect(QRect(20, 20, 9, 9));
        });
        hot = QPoint(11, 11);
        break;
    default: // the selection crosses
        outlined([&] {
            p.drawLine(11, 1, 11, 21);
            p.drawLine(1, 11, 21, 11);
            if (number == crCrossAdd || number == crCrossSubtract)
                p.drawLine(22, 26, 30, 26);
            if (number == crCrossAdd)
                p.drawLine(26, 22, 26, 30);
        });
        hot = QPoint(11, 11);
        break;
    }
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

} // namespace

QCursor PaintCursor(int number)
{
    static std::map<int, QCursor> table;
    auto it = table.find(number);
    if (it == table.end())
        it = table.emplace(number, draw(number)).first;
    return it->second;
}

} // namespace orvane::paint
