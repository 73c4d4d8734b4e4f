// Files dropped on the component, the one published event that repeats
// every numbered notifier, and the status-message hook.

#include "drawing/Quarvel.h"

#include "drawing/Guard.h"
#include "drawing/PaintBoxExt.h"
#include "geometry/EventEngine.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

// The local files among the dropped URLs, in drop order.
std::vector<std::string> localFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    // No data or no URLs gives an empty list, which the drag events take as a reason to refuse.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(url.toLocalFile().toStdString());
    return files;
}

// The extension of the file's name, "." included, lower-cased; empty when none.
std::string lowerExtension(const std::string& file)
{
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/data.d/plan" has no extension, while
    // "/data.d/plan.DXF" gives ".dxf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = file.substr(dot);
    // The cast keeps bytes above 127, as in UTF-8 names, from reaching tolower as negative values,
    // which it does not allow.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

// ---- dropped files ------------------------------------------------------------------------------

void TQuarvel::SetAcceptFiles(TFileDropStyle value)
{
    // The style and the widget's drop flag change together: with dfsNone Qt delivers no drag
    // events here at all.
    acceptFiles_ = value;
    setAcceptDrops(value != dfsNone);
}

// Accepts the drag only when it carries at least one local file, so web links alone are refused.
void TQuarvel::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptFiles_ != dfsNone && !localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the test of dragEnterEvent, because Qt takes an answer for move events too.
void TQuarvel::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptFiles_ != dfsNone && !localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQuarvel::dropEvent(QDropEvent* event)
{
    if (acceptFiles_ == dfsNone) {
        event->ignore();
        return;
    }
    const std::vector<std::string> files = localFiles(event->mimeData());
    // The event position is relative to this widget, while DropFiles expects a point on the
    // drawing surface, so it is mapped when a surface exists.
    const QPoint at = Surface() ? Surface()->mapFrom(this, event->position().toPoint())
                                : event->position().toPoint();
    event->acceptProposedAction();
    DropFiles(files, Point(at.x(), at.y()));
}

// Takes the point in surface pixels; the world coordinates are worked out inside the guarded call.
void TQuarvel::DropFiles(const std::vector<std::string>& files, TPoint surfacePoint)
{
    Guarded([&] { runDropFiles(files, surfacePoint); });
}

// In manual mode with a handler, the handler gets all names and nothing is opened here. Otherwise,
// including manual mode without a handler, the first file's extension decides, and an unknown one
// does nothing.
void TQuarvel::runDropFiles(const std::vector<std::string>& files, TPoint surfacePoint)
{
    if (files.empty() || acceptFiles_ == dfsNone)
        return;
    double x = surfacePoint.X, y = surfacePoint.Y, z = 0;
    // Turns the surface point into world coordinates in place, for the handler and the block
    // insertion.
    DeConvertXY(x, y, z);
    if (acceptFiles_ == dfsManual && OnDropFiles) {
        // Every name ends in a line break, the last one too: two files give "a.qvd\r\nb.dxf\r\n".
        std::string list;
        for (const std::string& file : files)
            list += file + "\r\n";
        OnDropFiles(this, list, x, y);
        return;
    }
    // Only the first file counts.
    const std::string& file = files.front();
    const std::string ext = lowerExtension(file);
    std::string own = "." + FileExtension;
    for (char& c : own)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The drawing's own extension is tested first, so it wins if it equals one of the others. Only
    // a block uses the drop point.
    if (ext == own)
        OpenDroppedDrawing(file);
    else if (ext == ".qvb")
        InsertDroppedBlock(file, x, y);
    else if (ext == ".dxf")
        ImportFile(file);
}

// Goes through the open command, so unsaved changes are asked about first and a Cancel keeps the
// current drawing.
void TQuarvel::OpenDroppedDrawing(const std::string& fileName)
{
    CmdOpenDrawingFile(fileName);
}

void TQuarvel::InsertDroppedBlock(const std::string& fileName, double x, double y)
{
    InsertBlockwithFileName(ActiveLayer(), fileName, x, y);
}


// ---- the GUI event ---------------------------------------------------------------------------------

void TQuarvel::listenToGUIEvents()
{
    for (size_t i = 0; i < PropertyEngineCount(); ++i) {
        TEventEngine* engine = PropertyEngineAt(i);
        if (!engine)
            continue;
        TEventItem* item = engine->AddListener(
            this, [this](void* target, int32_t id, int32_t numVal, const std::string& strVal, double dblVal,
                         bool enabled) {
                // Changes meant for another target are dropped, as are those arriving while no
                // handler is set.
                if (target != this || !onGUIEvent_)
                    return;
                // The handler may replace itself.
                const TGUIEvent handler = onGUIEvent_;
                handler(this, id, numVal, strVal, dblVal, enabled);
            });
        guiListeners_.emplace_back(engine, item);
    }
}

// The handler is cleared before the listeners go, so nothing reaches it during the removal. The
// stored engine pointers must still be valid here.
void TQuarvel::stopListeningToGUIEvents()
{
    onGUIEvent_ = nullptr;
    for (auto& [engine, item] : guiListeners_)
        engine->RemoveListener(item);
    guiListeners_.clear();
}

// An empty handler just switches the event off. Otherwise the replay calls the passed handler, not
// the member, so a handler that replaces itself midway does not disturb the loop.
void TQuarvel::SetOnGUIEvent(TGUIEvent handler)
{
    onGUIEvent_ = handler;
    if (!handler)
        return;
    // A new listener learns the whole state at once.
    for (size_t i = 0; i < PropertyEngineCount(); ++i) {
        const TEventEngine* e = PropertyEngineAt(i);
        if (e)
            handler(this, e->Id(), e->IntValue(), e->Text(), e->FloatValue(), e->Enabled());
    }
}

// ---- status messages -------------------------------------------------------------------------------

void TQuarvel::PrintMessage(const std::string& text)
{
    // Stores the text first, then fireStatus sends it out, the same order as in a handle drag.
    setStatus(StatusMessageNotifier, statusMessageText_, text);
    fireStatus();
}

} // namespace orvane
