/*
 * Turns cursor numbers into Qt cursors. Zero and negative numbers go through a fixed switch to
 * Qt's standard shapes, while positive ones are looked up in one map that RegisterCursor fills.
 * Until RegisterViewCursors has run, the view's own numbers give the arrow unless they were
 * registered by hand.
 */
#include "drawing/Cursors.h"

#include <QPixmap>

#include <map>

// Resources of a static library are brought in by name, outside any namespace.
static void initCursorResources()
{
    Q_INIT_RESOURCE(cursors);
}

namespace orvane {

namespace {

std::map<TCursor, QCursor>& table()
{
    // Built on first use, so a registration made during static initialisation already finds the
    // map.
    static std::map<TCursor, QCursor> cursors;
    return cursors;
}

Qt::CursorShape standardShape(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // Takes in crDefault, crArrow and numbers without a case, such as -5.
    default: return Qt::ArrowCursor;
    }
}

} // namespace

QCursor CursorOf(TCursor cursor)
{
    if (cursor > 0) {
        auto it = table().find(cursor);
        if (it != table().end())
            return it->second;
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(standardShape(cursor));
}

void RegisterCursor(TCursor cursor, const QCursor& shape)
{
    // Zero and negative numbers are ignored without a word, so a standard cursor cannot be
    // replaced.
    if (cursor > 0)
        table()[cursor] = shape;
}

bool IsCursorRegistered(TCursor cursor)
{
    return table().count(cursor) != 0;
}

void RegisterViewCursors()
{
    static const bool loaded = (initCursorResources(), true);
    (void)loaded;
    struct TImage {
        TCursor id;
        const char* file;
        int hotX, hotY;
    };
    static const TImage images[] = {
        {crZoom, ":/cursors/zoom.xpm", 12, 12},
        {crLocate, ":/cursors/locate.xpm", 16, 16},
        {crPan, ":/cursors/pan.xpm", 16, 16},
        {crDelete, ":/cursors/delete.xpm", 1, 1},
    };
    for (const TImage& image : images) {
        // A cursor already registered under the number wins over the built-in image, and repeated
        // calls load nothing twice.
        if (IsCursorRegistered(image.id))
            continue;
        QPixmap pixmap(QString::fromLatin1(image.file));
        // An image that fails to load leaves its number free: CursorOf then gives the arrow, and a
        // later call tries again.
        if (!pixmap.isNull())
            RegisterCursor(image.id, QCursor(pixmap, image.hotX, image.hotY));
    }
}

} // namespace orvane
