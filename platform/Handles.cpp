#include "platform/Handles.h"

#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvane {
constinit handle_table::Table handle_table::Ids;

namespace {

using handle_table::Entry;
using handle_table::Page;
using handle_table::PageBits;
using handle_table::PageSize;

handle_table::Table& table() noexcept
{
    return handle_table::Ids;
}

// Frees page P once nothing in it lives; the page the counter is in stays
// for the ids still to come.
void dropIfEmpty(handle_table::Table& t, size_t p) noexcept
{
    if (p < t.pages.size() && t.pages[p] && t.pages[p]->live == 0 && p != (t.next >> PageBits))
        t.pages[p].reset();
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
    handle_table::Table& t = table();
    if (t.live >= 0xFFFFFFF0u)
        throw std::runtime_error("Out of object handles");
    // Ids are not reused until the 32-bit space wraps, so a stale id stays dead.
    for (;;) {
        const THandle id = t.next++;
        if (t.next < 2)
            t.next = 2;
        if (id < 2 || t.find(id))
            continue;
        const size_t p = id >> PageBits;
        if (p >= t.pages.size())
            t.pages.resize(p + 1);
        if (!t.pages[p])
            t.pages[p] = std::make_unique<Page>();
        Page& page = *t.pages[p];
        page.entries[id & (PageSize - 1)] = Entry{object, kind};
        ++page.live;
        ++t.live;
        // The counter left the page before: it goes if nothing in it lives.
        if ((id & (PageSize - 1)) == 0 && p > 0)
            dropIfEmpty(t, p - 1);
        return id;
    }
}

void HandleRegistry::Unregister(THandle handle) noexcept
{
    handle_table::Table& t = table();
    Entry* e = t.find(handle);
    if (!e)
        return;
    *e = Entry{};
    --t.live;
    const size_t p = handle >> PageBits;
    --t.pages[p]->live;
    dropIfEmpty(t, p);
}

size_t HandleRegistry::LiveCount() noexcept
{
    return table().live;
}

} // namespace orvane
