#include "hostapi/HostApi.h"

#include "figures/Layer.h"
#include "hostapi/FigureAdapter.h"
#include "platform/Handles.h"

namespace orvane::hostapi {
namespace {

// The binding is kept as the component's registry id beside its address:
// the address is used only while the registry still finds that very
// component under the id, so a component that has gone unbinds itself.
struct TBinding {
    THandle Id = 0;
    TQuarvel* Component = nullptr;
};

TBinding& binding() noexcept
{
    static TBinding b;
    return b;
}

TExitHook& exitHook()
{
    static TExitHook hook;
    return hook;
}

} // namespace

TQuarvel* PluginControl() noexcept
{
    const TBinding& b = binding();
    if (!b.Component || HandleRegistry::Find<TQVDrawing>(b.Id) != b.Component)
        return nullptr;
    return b.Component;
}

void BindPluginControlId(THandle component) noexcept
{
    TBinding& b = binding();
    TQVDrawing* drawing = component ? HandleRegistry::Find<TQVDrawing>(component) : nullptr;
    auto* q = dynamic_cast<TQuarvel*>(drawing);
    b.Id = q ? component : 0;
    b.Component = q;
}

void BindPluginControl(TQuarvel* component) noexcept
{
    // The id is read from the component itself: a caller of this form
    // holds a component it knows to be alive.
    BindPluginControlId(component ? component->UserHandle() : 0);
}

TFigure* FigureOf(TQuarvel& q, int32_t handle) noexcept
{
    return TFigureAdapter(q).LiveFigure(THandle(handle));
}

TLayer* LayerOf(TQuarvel& q, int32_t handle) noexcept
{
    TLayer* layer = handle ? HandleRegistry::Find<TLayer>(THandle(handle)) : nullptr;
    return layer && q.IndexOfLayer(layer) >= 0 ? layer : nullptr;
}

TExitHook SetExitHook(TExitHook hook)
{
    return std::exchange(exitHook(), std::move(hook));
}

bool ExitThroughHook(TQuarvel& q)
{
    // A copy: the hook may close the window that installed it.
    const TExitHook hook = exitHook();
    return hook ? hook() : q.ExitApplication();
}

std::array<void*, EventSlotCount>& EventSlots() noexcept
{
    static std::array<void*, EventSlotCount> stored{};
    return stored;
}

} // namespace orvane::hostapi
