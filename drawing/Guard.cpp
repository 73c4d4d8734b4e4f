/*
 * Shows a failure in a message box; reports arriving meanwhile are dropped, and exceptions from
 * the box are swallowed.
 */
#include "drawing/Guard.h"

#include "platform/Dialogs.h"

namespace orvane {

void ReportException(const std::string& message, const char* title) noexcept
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    try {
        Dialogs().MessageBox(message, title, MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    showing = false;
}

} // namespace orvane
