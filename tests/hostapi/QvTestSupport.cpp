/*
 * Loads the client library once and reaches its exports by name for the host-interface tests. Qv,
 * QvListNames and QvFound all go through clientFunction, which gets the library handle from
 * client(), so whichever runs first triggers the load. A missing library or export ends the
 * program with a message on stderr, so callers need no null check.
 */
#include "QvTestSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace orvane::test {
namespace {

void* client()
{
    // The handle is not closed here, so pointers into the library outlive each call.
    static void* library = [] {
        void* handle = dlopen(QV_CLIENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", QV_CLIENT_LIBRARY, dlerror());
            std::abort();
        }
        return handle;
    }();
    return library;
}

template <class F>
F clientFunction(const char* name)
{
    auto f = reinterpret_cast<F>(dlsym(client(), name));
    if (!f) {
        std::fprintf(stderr, "%s does not export %s\n", QV_CLIENT_LIBRARY, name);
        std::abort();
    }
    return f;
}

} // namespace

const TQvTable& Qv()
{
    static const TQvTable* table = clientFunction<TQvClientBind>("QvClientBind")();
    return *table;
}

std::vector<std::string> QvListNames()
{
    size_t count = 0;
    const char* const* names = clientFunction<TQvClientNames>("QvClientNames")(&count);
    return {names, names + count};
}

std::vector<void*> QvFound()
{
    size_t count = 0;
    void* const* found = clientFunction<TQvClientFound>("QvClientFound")(&count);
    return {found, found + count};
}

} // namespace orvane::test
