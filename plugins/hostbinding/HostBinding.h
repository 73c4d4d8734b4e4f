#pragma once
// The plug-in side of the host interface: one function pointer per host
// function, typed as hostapi/qv.h declares it, filled by name from the
// program's module handle that the plug-in's Init receives.
//
//   #include "plugins/hostbinding/HostBinding.h"
//   namespace qv = orvane::hostbinding;
//
//   QV_PLUGIN_EXPORT void Init(void* hostModule) { qv::BindHostFunctions(hostModule); }
//   QV_PLUGIN_EXPORT void DoVerb(int32_t)
//   {
//       if (qv::qvLine)
//           qv::qvLine(0, 10, 10, 60, 40, 1, 0, 0, 0, 0);
//   }
//
// The pointers are made from the rows of hostapi/qvlists.h, so their names
// and types are the host's own. Two kinds of host function are not for
// plug-ins and have no pointer (a placeholder that cannot be called stands
// in their name): qvSetControlForPlugins and the qvSetEvent... setters. The
// program, not a plug-in, decides which drawing the functions act on and
// what its events do.
//
// Every pointer starts null and stays null when the host does not export
// that name; a plug-in tests a pointer before it relies on it. Binding again
// overwrites every pointer. Call it on the program's GUI thread, as Init is.

#include "hostapi/qv.h"
#include "hostapi/qvplugin.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::hostbinding {

// Whether a host function is bound for plug-ins.
constexpr bool IsBoundName(std::string_view name) noexcept
{
    return name != "qvSetControlForPlugins" && !name.starts_with("qvSetEvent");
}

// What stands in the name of a host function that plug-ins do not call:
// nothing that can be called.
struct THostOnly {};

template <bool Bound, class Function>
struct TSlot {
    using type = Function*;
};
template <class Function>
struct TSlot<false, Function> {
    using type = THostOnly;
};

#define QV_FUNC(result, name, params) extern TSlot<IsBoundName(#name), result params>::type name;
#include "hostapi/qvlists.h"
#undef QV_FUNC

// Looks every bound name up in HostModule (dlsym) and stores the answer,
// found or not, in its pointer. A null HostModule leaves every pointer null
// (it is no module, and dlsym would search the whole process with it).
void BindHostFunctions(void* hostModule) noexcept;

// The names bound, in the order of the host's lists.
std::span<const char* const> BoundNames() noexcept;
// The pointer of each name of BoundNames, in the same order (null: not
// found at the last binding, or never bound).
std::vector<void*> BoundAddresses();

} // namespace orvane::hostbinding
