/*
 * Keeps the tool bar layout between runs by writing each named bar's state to a settings group and
 * applying it again later. Saving and loading walk the same bar list, identify a bar by its object
 * name and convert floating rectangles with the same frame, so the two must change together.
 * Loading holds back the docks' arranging until the bars have their places, then arranges each
 * dock and lets the interface react to the bottom one.
 */
#include "app/BarPositions.h"

#include "app/CadInterface.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <charconv>

namespace orvane {

// The fallback name keeps the key from starting with a bare "/GUI" when the application path
// yields no file name.
std::string ToolbarPositionsKey()
{
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty())
        program = QStringLiteral("orvane");
    return program.toStdString() + "/GUI";
}

int ReadDecimal(const std::string& text, int fallback)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading minus but no plus, so the plus is stepped over by hand: "+12"
    // reads as 12.
    if (begin != end && *begin == '+')
        ++begin;
    int value = 0;
    const auto result = std::from_chars(begin, end, value, 10);
    // The whole text must be used up: "12px" stops at the "p" and gives the fallback, as do empty
    // text and 2147483648, which overflows a 32-bit int.
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return fallback;
    return value;
}

namespace {

int readInt(const std::string& group, const char* name, int fallback)
{
    const std::optional<std::string> text = TSettings::ReadString(group, name);
    return text ? ReadDecimal(*text, fallback) : fallback;
}

TQVDock* dockNamed(const TCadInterface& gui, const std::string& name)
{
    for (TQVDock* dock : {gui.DockTop(), gui.DockBottom(), gui.DockLeft(), gui.DockRight()})
        if (dock && dock->objectName().toStdString() == name)
            return dock;
    return nullptr;
}

} // namespace

bool SaveToolbarPositions(const TCadInterface& gui, const std::string& key, std::string* error)
{
    TSettingsBatch batch;
    bool ok = true;
    const TFloatFrame frame = TQVOfficeBar::FloatFrame();
    for (const auto& definition : gui.Toolbars()) {
        TQVOfficeBar* bar = definition->ToolBar.data();
        if (!bar || bar->objectName().isEmpty())
            continue;
        const std::string group = key + "/" + bar->objectName().toStdString();
        // The write stands left of && so that it still runs after an earlier failure; the other
        // order would skip the remaining values.
        ok = TSettings::WriteString(group, "Visible", bar->isHidden() ? "0" : "1") && ok;
        TQVDock* dock = bar->DockedTo();
        TBarRect rect;
        std::string dockedTo;
        if (!dock) {
            // Floating: where it is (its own left while hidden), in client form.
            rect = WindowToClientRect(bar->BarBounds(), frame);
            dockedTo = "nil";
        } else {
            // A bar in a dock without dragging, or without a name, stores its visibility only.
            // With no "DockedTo" value the load leaves such a bar in its place.
            if (!dock->AllowDrag() || dock->objectName().isEmpty())
                continue;
            // An empty floating rectangle is stored unconverted, and the load passes it through
            // likewise, so frame offsets are not applied to a rectangle without area.
            rect = bar->FloatRect.Empty() ? bar->FloatRect : WindowToClientRect(bar->FloatRect, frame);
            dockedTo = dock->objectName().toStdString();
        }
        const std::pair<const char*, int> values[] = {
            {"DockRow", bar->DockRow},  {"DockPos", bar->DockPos},         {"FloatLeft", rect.Left},
            {"FloatTop", rect.Top},     {"FloatRight", rect.Right},        {"FloatBottom", rect.Bottom},
            {"FloatRightX", bar->FloatRightX}};
        ok = TSettings::WriteString(group, "DockedTo", dockedTo) && ok;
        for (const auto& [name, value] : values)
            ok = TSettings::WriteString(group, name, std::to_string(value)) && ok;
    }
    ok = batch.Commit() && ok;
    if (!ok && error)
        *error = "The tool bar positions could not be saved.";
    return ok;
}

void LoadToolbarPositions(TCadInterface& gui, const std::string& key)
{
    const TSettingsBatch batch;
    const TFloatFrame frame = TQVOfficeBar::FloatFrame();
    TQVDock* docks[] = {gui.DockTop(), gui.DockBottom(), gui.DockLeft(), gui.DockRight()};
    // The counter goes up by one here and down by one at the end, so a hold that a caller already
    // had stays in force.
    for (TQVDock* dock : docks)
        if (dock)
            ++dock->DisableArrange;
    for (const auto& definition : gui.Toolbars()) {
        TQVOfficeBar* bar = definition->ToolBar.data();
        if (!bar || bar->objectName().isEmpty())
            continue;
        const std::string group = key + "/" + bar->objectName().toStdString();
        // The present state is the default, so a bar with no stored entry stays shown or hidden as
        // it is.
        const bool visible = readInt(group, "Visible", bar->isHidden() ? 0 : 1) != 0;
        bar->setVisible(visible);
        const std::string dockedTo = TSettings::ReadString(group, "DockedTo").value_or(std::string());
        if (dockedTo.empty())
            continue;
        TQVDock* dock = dockedTo == "nil" ? nullptr : dockNamed(gui, dockedTo);
        if (dockedTo != "nil" && (!dock || !dock->AllowDrag() || (dock->Vertical() && !bar->CanDockLeftRight)))
            continue;
        bar->DockRow = std::max(0, readInt(group, "DockRow", bar->DockRow));
        bar->DockPos = readInt(group, "DockPos", bar->DockPos);
        TBarRect rect{readInt(group, "FloatLeft", 0), readInt(group, "FloatTop", 0), readInt(group, "FloatRight", 0),
                      readInt(group, "FloatBottom", 0)};
        // A negative wrap width would wrap every control: one line instead.
        bar->FloatRightX = std::max(0, readInt(group, "FloatRightX", 0));
        if (!dock) {
            bar->FloatRect = ClientToWindowRect(rect, frame);
            bar->SetDockedTo(nullptr);
            // Whatever the file says, the whole bar comes into the work area.
            bar->MoveOnScreen(false);
        } else {
            bar->FloatRect = rect.Empty() ? rect : ClientToWindowRect(rect, frame);
            bar->SetDockedTo(dock);
        }
    }
    // Each dock's own hold is released just before it is arranged. The bottom dock notice comes
    // last, when all docks have been arranged.
    for (int i = 3; i >= 0; --i)
        if (docks[i]) {
            --docks[i]->DisableArrange;
            docks[i]->ArrangeBars();
        }
    gui.BottomDockResized();
}

} // namespace orvane
