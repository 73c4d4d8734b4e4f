#pragma once
// Process-wide registry of 32-bit handles. Wherever an object is passed as a
// 32-bit integer (figure and layer handles of the host API, region handles,
// macro values, plug-in records), the integer is an id from this registry,
// never an address: a stale or forged id looks up as nothing. 0 is no object.
// The ids 1 (the "no region" request of the hit-region protocol) is never issued.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <typeindex>
#include <type_traits>
#include <vector>

namespace orvane {

using THandle = uint32_t;

namespace handle_table {

// Ids are handed out in rising order, so the live ones sit in runs: the
// table is a list of pages of 1024 consecutive ids, each entry the object
// and its kind. A look-up is two indexed loads and a compare (no hashing,
// no lock: handles are used from the GUI thread only); it is inline, since
// host functions make one for every call. A register is one store into the
// current page; a page goes once every id of it has been unregistered and
// the counter has moved past it. A page (16 KB) stays while any id of it
// lives. Ids are not reused until the 32-bit space wraps, so a stale id
// finds an empty entry or no page.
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
        if (p >= pages.size()) [[unlikely]]
            return nullptr;
        Page* page = pages[p].get();
        if (!page) [[unlikely]]
            return nullptr;
        Entry& e = page->entries[id & (PageSize - 1)];
        return e.object ? &e : nullptr;
    }
};

// The one table of the process (constant-initialised: usable from any
// static constructor, gone after every static destructor has run).
extern constinit Table Ids;

} // namespace handle_table

class HandleRegistry {
public:
    // Registers Object under a new id. Kind tells lookups what the object is,
    // so an id of one kind never resolves as another.
    static THandle Register(void* object, std::type_index kind);
    static void Unregister(THandle handle) noexcept;
    static void* Lookup(THandle handle, std::type_index kind) noexcept;
    static bool IsLive(THandle handle) noexcept;
    static size_t LiveCount() noexcept;

    template <typename T>
    static THandle Add(T* object) { return Register(object, typeid(T)); }
    // The object behind Handle when it is a live T, else nullptr.
    template <typename T>
    static T* Find(THandle handle) noexcept;
};

// Base for objects that carry a registry id for their whole life.
// Kind is the class the handle resolves as (usually the root of a hierarchy).
// The registry keeps the address of this base, not of the Kind object, since
// the Kind object is not yet constructed when the base registers it; lookups
// convert back once the object is complete.
template <typename Kind>
class Registered {
public:
    Registered() : handle_(HandleRegistry::Register(this, typeid(Kind))) {}
    Registered(const Registered&) : Registered() {}
    Registered& operator=(const Registered&) { return *this; }
    ~Registered() { HandleRegistry::Unregister(handle_); }
    THandle Handle() const noexcept { return handle_; }

private:
    THandle handle_;
};

// Objects handed to a caller by handle alone ("the handle passes to the
// caller"): the table keeps each one alive under its registry id until the
// caller releases the handle, or takes the object back. An object that
// carries its own id (Registered) is given under that id; any other is
// registered for as long as it is given out. Releasing a handle twice, a
// handle never given out or a forged one does nothing.
class OwnedHandles {
public:
    // The handle of Object, now held by the table; 0 for no object.
    template <typename T>
    static THandle Give(std::unique_ptr<T> object);
    // Frees the object given under Handle; false when there is none.
    static bool Release(THandle handle) noexcept;
    // The object given under Handle, out of the table again, when it is a T;
    // null otherwise (and the table keeps it).
    template <typename T>
    static std::unique_ptr<T> Take(THandle handle);
    static bool Held(THandle handle) noexcept;
    static size_t Count() noexcept;

private:
    using TDestroy = void (*)(void*);
    // Enters the object; on failure (no memory) nothing is entered.
    static void keep(THandle handle, void* object, TDestroy destroy, bool registered);
    // Drops the entry without freeing the object; false when there is none.
    static bool forget(THandle handle) noexcept;
};

inline void* HandleRegistry::Lookup(THandle handle, std::type_index kind) noexcept
{
    const handle_table::Entry* e = handle_table::Ids.find(handle);
    return e && e->kind == kind ? e->object : nullptr;
}

inline bool HandleRegistry::IsLive(THandle handle) noexcept
{
    return handle_table::Ids.find(handle) != nullptr;
}

template <typename T>
T* HandleRegistry::Find(THandle handle) noexcept
{
    void* p = Lookup(handle, typeid(T));
    if constexpr (std::is_base_of_v<Registered<T>, T>)
        return p ? static_cast<T*>(static_cast<Registered<T>*>(p)) : nullptr;
    else
        return static_cast<T*>(p);
}

template <typename T>
THandle OwnedHandles::Give(std::unique_ptr<T> object)
{
    if (!object)
        return 0;
    T* raw = object.get();
    constexpr bool own = std::is_base_of_v<Registered<T>, T>;
    THandle handle = 0;
    if constexpr (own)
        handle = raw->Handle();
    else
        handle = HandleRegistry::Add<T>(raw);
    try {
        keep(handle, raw, [](void* p) { delete static_cast<T*>(p); }, !own);
    } catch (...) {
        if constexpr (!own)
            HandleRegistry::Unregister(handle);
        throw;
    }
    (void)object.release();
    return handle;
}

template <typename T>
std::unique_ptr<T> OwnedHandles::Take(THandle handle)
{
    T* object = HandleRegistry::Find<T>(handle);
    if (!object || !forget(handle))
        return nullptr;
    return std::unique_ptr<T>(object);
}

} // namespace orvane
