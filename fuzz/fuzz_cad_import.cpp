// Any bytes as a CAD file imported into a drawing, as the plug-in's verb
// does it: the plug-in's import code calls the program's own host
// functions (bound here directly, as the plug-in binds them by name) on a
// drawing on screen (offscreen). The first byte picks the file's kind (DXF,
// DWG or HP-GL), the fitting (a paper format or a drawing scale) and
// whether the drawing is cleared first; the rest is the file. A file that
// cannot be read raises its error before the drawing changes: then the
// drawing keeps every layer and figure it had.

#include "fuzz/DrawingScene.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "plugins/cadimport/import/CadFileImport.h"
#include "plugins/hostbinding/HostBinding.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

namespace {

template <class Slot, class Function>
void Bind(Slot& slot, Function* function)
{
    if constexpr (std::is_pointer_v<Slot>)
        slot = function;
}

// Every bound name of the plug-in side points at this program's function.
void BindToThisProgram()
{
#define QV_FUNC(result, name, params) Bind(orvane::hostbinding::name, &::name);
#include "hostapi/qvlists.h"
#undef QV_FUNC
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    orvane::fuzz::StartQuietProgram(argc, argv);
    BindToThisProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    static const char* const names[] = {"in.dxf", "in.dwg", "in.plt", "in.dxf"};
    cad::TImportRequest request;
    request.FileName = fuzz::WriteScratchFile(names[choice & 3], data + 1, size - 1);
    request.ScaleMode = (choice & 4) != 0;
    request.Index = request.ScaleMode ? int32_t((choice >> 3) % cad::DrawingScales.size())
                                      : int32_t((choice >> 3) % (cad::AutomaticPaper + 1));
    request.ClearBefore = (choice & 0x80) != 0;

    TQuarvel drawing;
    drawing.resize(240, 180);
    drawing.Line(0, 10, 10, 50, 40, 1, 0, 0, 0, false);
    drawing.Updated = false;
    hostapi::BindPluginControl(&drawing);
    const int layers = drawing.LayerCount();
    const int figures = drawing.FigureCount();
    try {
        cad::ImportCADFile(request);
    } catch (const std::runtime_error&) {
        if (drawing.LayerCount() != layers || drawing.FigureCount() != figures) {
            std::fprintf(stderr, "a file that failed to import changed the drawing\n");
            std::abort();
        }
    }
    hostapi::BindPluginControl(nullptr);
    return 0;
}
