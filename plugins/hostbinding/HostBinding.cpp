/*
 * Defines the host function pointers and fills them by name from the host's module. The list in
 * hostapi/qvlists.h is expanded twice, first into the pointers and then into a table of rows that
 * can store and load them; binding and both queries walk that table.
 */
#include "plugins/hostbinding/HostBinding.h"

#include <dlfcn.h>

#include <array>
#include <type_traits>

namespace orvane::hostbinding {

#define QV_FUNC(result, name, params) TSlot<IsBoundName(#name), result params>::type name{};
#include "hostapi/qvlists.h"
#undef QV_FUNC

namespace {

// Stores an address in a pointer; a placeholder takes nothing.
template <class Slot>
void Store(Slot& slot, void* address) noexcept
{
    // Instantiated for host-only rows as well, where the assignment would not compile; if
    // constexpr discards it.
    if constexpr (std::is_pointer_v<Slot>)
        slot = reinterpret_cast<Slot>(address);
}
template <class Slot>
void* Load(const Slot& slot) noexcept
{
    if constexpr (std::is_pointer_v<Slot>)
        return reinterpret_cast<void*>(slot);
    else
        return nullptr;
}

// Its two functions hide each pointer's own type, so that one table can hold them all.
struct TRow {
    const char* Name;
    bool Bound;
    void (*Store)(void* address) noexcept;
    void* (*Load)() noexcept;
};

constexpr TRow rows[] = {
#define QV_FUNC(result, name, params)                                   \
    {#name, IsBoundName(#name), [](void* a) noexcept { Store(name, a); }, \
     []() noexcept { return Load(name); }},
#include "hostapi/qvlists.h"
#undef QV_FUNC
};

// Counted at compile time because it sizes the array below.
constexpr size_t boundCount = [] {
    size_t n = 0;
    for (const TRow& row : rows)
        n += row.Bound ? 1 : 0;
    return n;
}();

constexpr std::array<const char*, boundCount> boundNames = [] {
    std::array<const char*, boundCount> names{};
    size_t n = 0;
    for (const TRow& row : rows)
        if (row.Bound)
            names[n++] = row.Name;
    return names;
}();

} // namespace

void BindHostFunctions(void* hostModule) noexcept
{
    for (const TRow& row : rows)
        if (row.Bound)
            row.Store(hostModule ? dlsym(hostModule, row.Name) : nullptr);
}

std::span<const char* const> BoundNames() noexcept
{
    return boundNames;
}

std::vector<void*> BoundAddresses()
{
    std::vector<void*> addresses;
    addresses.reserve(boundCount);
    // Same table and same test as boundNames, which keeps the two in step.
    for (const TRow& row : rows)
        if (row.Bound)
            addresses.push_back(row.Load());
    return addresses;
}

} // namespace orvane::hostbinding
