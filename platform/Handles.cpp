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

} // namespace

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
