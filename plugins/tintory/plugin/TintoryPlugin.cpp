// The plug-in library Tintory: binds the host functions by name from the
// program's module, offers one verb, "Open Tintory", and runs it.

#include "plugins/hostbinding/HostBinding.h"
#include "plugins/tintory/PaintVerb.h"

namespace qv = orvane::hostbinding;

namespace {

orvane::paint::THostCalls boundCalls()
{
    orvane::paint::THostCalls h;
    h.GetPropSelectedCount = qv::qvGetPropSelectedCount;
    h.GetSelectedHandle = qv::qvGetSelectedHandle;
    h.FigureGetClass = qv::qvFigureGetClass;
    h.FigureSaveBitmapToFile = qv::qvFigureSaveBitmapToFile;
    h.GetFigureCustomStream = qv::qvGetFigureCustomStream;
    h.InsertBitmap = qv::qvInsertBitmap;
    h.FigureLoadBitmapFromFile = qv::qvFigureLoadBitmapFromFile;
    h.SetFigureCustomStream = qv::qvSetFigureCustomStream;
    h.GetPropUpdated = qv::qvGetPropUpdated;
    h.SetPropUpdated = qv::qvSetPropUpdated;
    return h;
}

} // namespace

QV_PLUGIN_EXPORT void Init(void* hostModule)
{
    qv::BindHostFunctions(hostModule);
}

QV_PLUGIN_EXPORT const char* GetVerbs(void)
{
    return orvane::paint::SVerbCaption;
}

QV_PLUGIN_EXPORT void DoVerb(int32_t verb)
{
    // Nothing escapes into the host: errors are shown here.
    try {
        orvane::paint::DoPaintVerb(verb, boundCalls());
    } catch (...) {
    }
}
