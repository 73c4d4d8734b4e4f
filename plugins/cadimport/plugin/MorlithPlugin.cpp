// The plug-in library Morlith: binds the host functions by name from the
// program's module and offers two verbs; the first opens the CAD import
// dialog on the program's window, the second has nothing to set yet.

#include "platform/Dialogs.h"
#include "plugins/cadimport/import/ImportDialog.h"
#include "plugins/hostbinding/HostBinding.h"

#include <QApplication>

#include <exception>

namespace qv = orvane::hostbinding;

namespace {

constexpr const char* SVerbs = "Import DXF/DWG/HPGL drawings\rOptions";

} // namespace

QV_PLUGIN_EXPORT void Init(void* hostModule)
{
    qv::BindHostFunctions(hostModule);
}

QV_PLUGIN_EXPORT const char* GetVerbs(void)
{
    return SVerbs;
}

QV_PLUGIN_EXPORT void DoVerb(int32_t verb)
{
    if (verb != 0)
        return;
    // Nothing escapes into the host: errors are shown here.
    try {
        orvane::cad::RunImportDialog(QApplication::activeWindow());
    } catch (const std::exception& e) {
        try {
            orvane::Dialogs().MessageBox(e.what(), "Error", orvane::MB_OK | orvane::MB_ICONERROR);
        } catch (...) {
        }
    } catch (...) {
    }
}
