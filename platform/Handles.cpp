#include "platform/Handles.h"

#include <stdexcept>
#include <unordered_map>

namespace orvane {
namespace {

struct Entry {
    void* object;
    std::type_index kind;
};

struct Table {
    std::unordered_map<THandle, Entry> entries;
    THandle next = 2; // 0 is none, 1 is reserved by the hit-region protocol
};

Table& table()
{
    static Table t;
    return t;
}

struct OwnedEntry {
    void* object;
    void (*destroy)(void*);
    bool registered; // entered in the registry by the table (not an own id)
};

std::unordered_map<THandle, OwnedEntry>& owned()
{
    static std::unordered_map<THandle, OwnedEntry> entries;
    return entries;
}

} // namespace

void OwnedHandles::keep(THandle handle, void* object, TDestroy destroy, bool registered)
{
    owned().emplace(handle, OwnedEntry{object, destroy, registered});
}

bool OwnedHandles::forget(THandle handle) noexcept
{
    auto& entries = owned();
    auto it = entries.find(handle);
    if (it == entries.end())
        return false;
    const bool registered = it->second.registered;
    entries.erase(it);
    if (registered)
        HandleRegistry::Unregister(handle);
    return true;
}

bool OwnedHandles::Release(THandle handle) noexcept
{
    auto& entries = owned();
    auto it = entries.find(handle);
    if (it == entries.end())
        return false;
    const OwnedEntry entry = it->second;
    entries.erase(it);
    if (entry.registered)
        HandleRegistry::Unregister(handle);
    entry.destroy(entry.object);
    return true;
}

bool OwnedHandles::Held(THandle handle) noexcept
{
    return owned().contains(handle);
}

size_t OwnedHandles::Count() noexcept
{
    return owned().size();
}

THandle HandleRegistry::Register(void* object, std::type_index kind)
{
    Table& t = table();
    // Ids are not reused until the 32-bit space wraps, so a stale id stays dead.
    for (;;) {
        THandle id = t.next++;
        if (t.next < 2)
            t.next = 2;
        if (id >= 2 && !t.entries.contains(id)) {
            t.entries.emplace(id, Entry{object, kind});
            return id;
        }
        if (t.entries.size() >= 0xFFFFFFF0u)
            throw std::runtime_error("Out of object handles");
    }
}

void HandleRegistry::Unregister(THandle handle) noexcept
{
    table().entries.erase(handle);
}

void* HandleRegistry::Lookup(THandle handle, std::type_index kind) noexcept
{
    auto& e = table().entries;
    auto it = e.find(handle);
    if (it == e.end() || it->second.kind != kind)
        return nullptr;
    return it->second.object;
}

bool HandleRegistry::IsLive(THandle handle) noexcept
{
    return table().entries.contains(handle);
}

size_t HandleRegistry::LiveCount() noexcept
{
    return table().entries.size();
}

} // namespace orvane
