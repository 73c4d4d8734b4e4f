// Binding and identity of the host interface.

#include "hostapi/HostApi.h"

using namespace orvane;
using namespace orvane::hostapi;

// Runs without the guard: binding works whether anything is bound or not.
extern "C" QV_API int32_t qvSetControlForPlugins(int32_t component) noexcept
{
    BindPluginControlId(THandle(component));
    return component;
}

extern "C" QV_API int32_t qvGetVersion(void) noexcept
{
    return Guarded<int32_t>([](TQuarvel&) { return TQVDrawing::GetVersion(); });
}

extern "C" QV_API int32_t qvGetBuildNumber(void) noexcept
{
    return Guarded<int32_t>([](TQuarvel&) { return TQVDrawing::GetBuildNumber(); });
}
