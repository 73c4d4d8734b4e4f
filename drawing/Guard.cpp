#include "drawing/Guard.h"

#include "platform/Dialogs.h"

namespace orvane {

void ReportException(const std::string& message) noexcept
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    try {
        Dialogs().MessageBox(message, "Error", MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    showing = false;
}

} // namespace orvane
