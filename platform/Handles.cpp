#include "platform/Handles.h"

#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

// Ids are handed out in rising order, so the live ones sit in runs: the
// table is a list of pages of 1024 consecutive ids, each entry the object
// and its kind. A register is one store into the current page (no node to
// allocate, no hashing); a page goes once every id of it has been
// unregistered and the counter has moved past it. A page (16 KB) stays
// while any id of it lives.
constexpr unsigned PageBits = 10;
constexpr THandle PageSize = THandle(1) << PageBits;

struct Entry {
    void* object = nullptr; // null: no live object under this id
    std::type_index kind = typeid(void);
};

struct Page {
    std::array<Entry, PageSize> entries;
    uint32_t live = 0;
};

struct Table {
    std::vector<std::unique_ptr<Page>> pages; // indexed by id >> PageBits
    size_t live = 0;
    THandle next = 2; // 0 is none, 1 is reserved by the hit-region protocol

    Entry* find(THandle id) noexcept
    {
        const size_t p = id >> PageBits;
        if (p >= pages.size() || !pages[p])
            return nullptr;
        Entry& e = pages[p]->entries[id & (PageSize - 1)];
        return e.object ? &e : nullptr;
    }

    void dropIfEmpty(size_t p) noexcept
    {
        // The page the counter is in stays for the ids still to come.
        if (p < pages.size() && pages[p] && pages[p]->live == 0 && p != (next >> PageBits))
            pages[p].reset();
    }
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
            t.dropIfEmpty(p - 1);
        return id;
    }
}

void HandleRegistry::Unregister(THandle handle) noexcept
{
    Table& t = table();
    Entry* e = t.find(handle);
    if (!e)
        return;
    *e = Entry{};
    --t.live;
    const size_t p = handle >> PageBits;
    --t.pages[p]->live;
    t.dropIfEmpty(p);
}

void* HandleRegistry::Lookup(THandle handle, std::type_index kind) noexcept
{
    const Entry* e = table().find(handle);
    if (!e || e->kind != kind)
        return nullptr;
    return e->object;
}

bool HandleRegistry::IsLive(THandle handle) noexcept
{
    return table().find(handle) != nullptr;
}

size_t HandleRegistry::LiveCount() noexcept
{
    return table().live;
}

} // namespace orvane
