// The editor's twelve cursors: our own images (resources/cursors/tintory,
// drawn by its make_cursors.py), built into the library as Qt resources and
// loaded by name, each with its hot spot.

#include "plugins/tintory/PaintEditor.h"
#include "plugins/tintory/Tools.h"

#include <QCursor>
#include <QPixmap>

#include <map>

namespace orvane::paint {

namespace {

struct TCursorImage {
    int Number;
    const char* Name;
    int HotX, HotY;
};

constexpr TCursorImage CursorImages[] = {
    {crZoomIn, "CRZOOMP", 9, 9},      {crZoomOut, "CRZOOMM", 9, 9},       {crPen, "CRPEN", 1, 22},
    {crBrush, "CRBRUSH", 2, 21},      {crBucket, "CRBUCKET", 21, 20},     {crDropper, "CRDROPPER", 1, 22},
    {crPan, "CRPAN", 11, 12},         {crMove, "CRMOVE", 11, 11},         {crMoveSelection, "CRMOVES", 11, 11},
    {crCrossAdd, "CRCROSSP", 11, 11}, {crCrossSubtract, "CRCROSSM", 11, 11}, {crCrossNew, "CRCROSSN", 11, 11},
};

QCursor load(int number)
{
    for (const TCursorImage& c : CursorImages) {
        if (c.Number != number)
            continue;
        const QPixmap pixmap(QString(":/tintory/cursors/%1.xpm").arg(c.Name));
        if (!pixmap.isNull())
            return QCursor(pixmap, c.HotX, c.HotY);
    }
    return QCursor(Qt::CrossCursor);
}

} // namespace

QCursor PaintCursor(int number)
{
    static std::map<int, QCursor> table;
    auto it = table.find(number);
    if (it == table.end())
        it = table.emplace(number, load(number)).first;
    return it->second;
}

} // namespace orvane::paint
