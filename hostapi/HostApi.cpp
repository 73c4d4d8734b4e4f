#include "hostapi/HostApi.h"

#include "figures/Layer.h"
#include "hostapi/FigureAdapter.h"
#include "platform/Bitmap.h"
#include "platform/Handles.h"

#include <map>
#include <memory>

namespace orvane::hostapi {
namespace {

// The copy of the bitmap a caller gave a component as tool data, and the
// bitmap's id; by the component's registry id.
struct TToolData {
    std::unique_ptr<TBitmap> Copy;
    THandle Id = 0;
};

std::map<THandle, TToolData>& toolData()
{
    static std::map<THandle, TToolData> data;
    return data;
}

TExitHook& exitHook()
{
    static TExitHook hook;
    return hook;
}

} // namespace

void BindPluginControlId(THandle component) noexcept
{
    // Only a live component: the registry knows every drawing while it
    // lives, by an id that is never given again.
    TQVDrawing* drawing = component ? HandleRegistry::Find<TQVDrawing>(component) : nullptr;
    try {
        detail::Bound = dynamic_cast<TQuarvel*>(drawing);
    } catch (...) {
        // The guarded pointer could not be made (no memory): unbound.
        detail::Bound.clear();
    }
}

void BindPluginControl(TQuarvel* component) noexcept
{
    // The id is read from the component itself: a caller of this form
    // holds a component it knows to be alive.
    BindPluginControlId(component ? component->UserHandle() : 0);
}

TFigure* FigureOf(TQuarvel& q, int32_t handle) noexcept
{
    return TFigureAdapter(q.Model()).LiveFigure(THandle(handle));
}

TLayer* LayerOf(TQuarvel& q, int32_t handle) noexcept
{
    TLayer* layer = handle ? HandleRegistry::Find<TLayer>(THandle(handle)) : nullptr;
    return layer && q.Model().IndexOfLayer(layer) >= 0 ? layer : nullptr;
}

void* ToolDataFor(TQuarvel& q, int32_t bitmap)
{
    auto& all = toolData();
    // The copies of components that have gone go with them.
    std::erase_if(all, [](const auto& entry) { return !HandleRegistry::IsLive(entry.first); });
    // The component's previous copy goes: the data the component is being
    // given replaces it (the component lets go of it first).
    if (const auto it = all.find(q.UserHandle()); it != all.end()) {
        if (q.ToolData == it->second.Copy.get())
            q.ToolData = nullptr;
        all.erase(it);
    }
    const TBitmap* source = bitmap ? HandleRegistry::Find<TBitmap>(THandle(bitmap)) : nullptr;
    if (!source)
        return nullptr;
    TToolData& data = all[q.UserHandle()];
    data.Copy = std::make_unique<TBitmap>(*source);
    data.Id = THandle(bitmap);
    return data.Copy.get();
}

int32_t ToolDataHandle(TQuarvel& q) noexcept
{
    const auto& all = toolData();
    const auto it = all.find(q.UserHandle());
    if (it == all.end() || !q.ToolData || q.ToolData != it->second.Copy.get())
        return 0;
    return int32_t(it->second.Id);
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
