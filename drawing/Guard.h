#pragma once
// Entry points from the event loop (paint, mouse, keys, resizes) run their
// work through Guarded: an exception that escapes is shown to the user in a
// message box (with the given title) and goes no further, so none crosses the
// event loop. While one such box is open, further failures are dropped rather
// than stacked.

#include <exception>
#include <string>

namespace orvane {

void ReportException(const std::string& message, const char* title = "Error") noexcept;

template <typename F>
void Guarded(F&& work, const char* title = "Error") noexcept
{
    try {
        work();
    } catch (const std::exception& e) {
        ReportException(e.what(), title);
    } catch (...) {
        ReportException("Unknown error", title);
    }
}

} // namespace orvane
