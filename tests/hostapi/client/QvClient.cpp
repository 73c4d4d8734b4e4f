// The library side of the host-interface tests (see QvClient.h).

#include "client/QvClient.h"

#include <dlfcn.h>

namespace {

// Expanded from the same list as the lookups in QvClientBind, so one index means the same function
// in listNames and found.
const char* const listNames[] = {
#define QV_FUNC(result, name, params) #name,
#include "hostapi/qvlists.h"
#undef QV_FUNC
};

constexpr size_t listCount = sizeof listNames / sizeof listNames[0];
void* found[listCount] = {};

} // namespace

extern "C" __attribute__((visibility("default"))) const TQvTable* QvClientBind()
{
    static TQvTable table;
    // The program's own symbols: the handle of the main program.
    void* program = dlopen(nullptr, RTLD_NOW);
    size_t i = 0;
// Only the second statement advances i, so both use the same slot. A name that is not exported
// leaves null in found and in the table.
#define QV_FUNC(result, name, params) \
    found[i] = program ? dlsym(program, #name) : nullptr; \
    table.name = reinterpret_cast<decltype(table.name)>(found[i++]);
#include "hostapi/qvlists.h"
#undef QV_FUNC
    return &table;
}

extern "C" __attribute__((visibility("default"))) const char* const* QvClientNames(size_t* count)
{
    *count = listCount;
    return listNames;
}

extern "C" __attribute__((visibility("default"))) void* const* QvClientFound(size_t* count)
{
    // Fills found first, since its entries are null until a lookup has run.
    QvClientBind();
    *count = listCount;
    return found;
}
