#pragma once
// A library that finds the host functions as a plug-in does: by name, with
// dlsym, in the program that loaded it. The tests load it with dlopen and
// call the functions through the table it fills, so each call crosses the
// exported C interface exactly as a plug-in's would.

#include "hostapi/qv.h"

#include <cstddef>

// One pointer per host function, named as the function.
struct TQvTable {
#define QV_FUNC(result, name, params) result(*name) params = nullptr;
#include "hostapi/qvlists.h"
#undef QV_FUNC
};

// What the library exports (looked up by the tests with dlsym).
extern "C" {
// The table, every entry looked up in the program: an entry stays null when
// the program does not export that name.
using TQvClientBind = const TQvTable* (*)();
// The names of the list, in list order, and how many there are.
using TQvClientNames = const char* const* (*)(size_t* count);
// What QvClientBind found under each name, in list order.
using TQvClientFound = void* const* (*)(size_t* count);
}
