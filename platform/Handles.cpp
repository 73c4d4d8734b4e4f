#include "platform/Handles.h"

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orvane {
namespace {

// The live ids in one open-addressing table (linear probing): a register
// stores a slot in place, with no node to allocate, and the table grows by
// doubling while it is at most half full. An object's kind is kept as its
// number in the short list of kinds seen so far.
struct Slot {
    THandle id = 0; // 0: empty
    uint32_t kind = 0;
    void* object = nullptr;
};

struct Table {
    std::vector<Slot> slots; // a power of two in size, or empty
    unsigned bits = 0;
    size_t live = 0;
    THandle next = 2; // 0 is none, 1 is reserved by the hit-region protocol
    std::vector<std::type_index> kinds;

    size_t home(THandle id) const noexcept
    {
        return size_t((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
    size_t mask() const noexcept { return slots.size() - 1; }

    Slot* find(THandle id) noexcept
    {
        if (slots.empty() || id == 0)
            return nullptr;
        for (size_t i = home(id);; i = (i + 1) & mask()) {
            if (slots[i].id == id)
                return &slots[i];
            if (slots[i].id == 0)
                return nullptr;
        }
    }

    uint32_t kindNumber(std::type_index kind)
    {
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == kind)
                return uint32_t(i);
        kinds.push_back(kind);
        return uint32_t(kinds.size() - 1);
    }

    void place(const Slot& slot) noexcept
    {
        size_t i = home(slot.id);
        while (slots[i].id != 0)
            i = (i + 1) & mask();
        slots[i] = slot;
    }

    void insert(THandle id, void* object, uint32_t kind)
    {
        if ((live + 1) * 2 > slots.size()) {
            // The bigger table is made before the old one is given up.
            const unsigned grown = slots.empty() ? 10 : bits + 1;
            std::vector<Slot> bigger(size_t(1) << grown);
            bigger.swap(slots);
            bits = grown;
            for (const Slot& s : bigger)
                if (s.id != 0)
                    place(s);
        }
        place(Slot{id, kind, object});
        ++live;
    }

    // Empties the slot and moves up the slots after it that would no longer
    // be found past the gap.
    void erase(Slot* slot) noexcept
    {
        size_t i = size_t(slot - slots.data());
        size_t j = i;
        for (;;) {
            j = (j + 1) & mask();
            if (slots[j].id == 0)
                break;
            const size_t k = home(slots[j].id);
            const bool move = i <= j ? (k <= i || k > j) : (k <= i && k > j);
            if (move) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = Slot{};
        --live;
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
        t.insert(id, object, t.kindNumber(kind));
        return id;
    }
}

void HandleRegistry::Unregister(THandle handle) noexcept
{
    Table& t = table();
    if (Slot* slot = t.find(handle))
        t.erase(slot);
}

void* HandleRegistry::Lookup(THandle handle, std::type_index kind) noexcept
{
    Table& t = table();
    const Slot* slot = t.find(handle);
    if (!slot || t.kinds[slot->kind] != kind)
        return nullptr;
    return slot->object;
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
