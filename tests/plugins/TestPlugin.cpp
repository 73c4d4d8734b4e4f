// A plug-in as a user installs one: the tests build it, copy it into a
// plugins folder under any name, and drive it through the program's plug-in
// manager. It reaches the drawing only through the host functions it binds
// by name.
//
// Its verbs carry its file name (without ending), so that copies of it
// under different names have verbs of their own:
//   0 "Draw Line <name>"  draws a line on the top layer, its information
//                         text set to <name> (which copy drew it)
//   1 "Red Pen <name>"    makes red the pen colour of new figures
//   2 "Fail <name>"       throws, as a faulty plug-in would
//   3 (not listed)        writes through a null pointer (SIGSEGV)
//   4 (not listed)        divides an integer by zero (SIGFPE)
// Built with QV_TEST_PLUGIN_INFO it also gives its information and its
// verbs; without it, it exports only Init and DoVerb (and has no verbs).

#include "plugins/hostbinding/HostBinding.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qv = orvane::hostbinding;

namespace {

int initCalls = 0;

// The faults of verbs 3 and 4, out of the optimiser's and the sanitizers'
// sight, so that the processor itself faults.
__attribute__((noinline)) void WriteThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int DivideByZero()
{
    volatile int one = 1, zero = 0;
    return one / zero;
}

// This library's file name without folder and ending.
std::string OwnName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnName), &info) || !info.dli_fname)
        return "unknown";
    // The program loads a plug-in under its file's real path, or, where a
    // folder on the way is open to others, through its open file
    // (/proc/PID/fd/N): realpath leads to the file's own name either way.
    std::string name = info.dli_fname;
    if (char* real = realpath(info.dli_fname, nullptr)) {
        name = real;
        std::free(real);
    }
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

} // namespace

QV_PLUGIN_EXPORT void Init(void* hostModule)
{
    qv::BindHostFunctions(hostModule);
    ++initCalls;
    // The tests follow the order of the copies' starts here, when they ask.
    if (const char* log = std::getenv("QV_TEST_PLUGIN_LOG"))
        setenv("QV_TEST_PLUGIN_LOG", (log + OwnName() + " ").c_str(), 1);
}

QV_PLUGIN_EXPORT void DoVerb(int32_t verb)
{
    // A host without a function this plug-in needs: say so, call nothing.
    if (!qv::qvGetPropLayerCount || !qv::qvLine || !qv::qvFigureSetInfo || !qv::qvSetPropDefaultPenColor)
        throw std::runtime_error("The test plug-in " + OwnName() + " needs a newer Orvane.");
    switch (verb) {
    case 0: {
        const int32_t top = qv::qvGetPropLayerCount() - 1;
        const int32_t line = qv::qvLine(top, 20, 20, 120, 80, 3, 0, 0x000000, 0, 0);
        qv::qvFigureSetInfo(line, OwnName().c_str());
        break;
    }
    case 1:
        qv::qvSetPropDefaultPenColor(0x0000FF);
        break;
    case 2:
        throw std::runtime_error("The test plug-in " + OwnName() + " cannot do this.");
    case 3:
        WriteThroughNull();
        break;
    case 4:
        qv::qvSetPropDefaultPenColor(DivideByZero());
        break;
    default:
        break;
    }
}

// What the tests ask of the library itself (through their own dlopen of it).
QV_PLUGIN_EXPORT int TestPluginInitCalls()
{
    return initCalls;
}
// How many host functions Init left unbound.
QV_PLUGIN_EXPORT int TestPluginUnbound()
{
    int unbound = 0;
    for (void* address : qv::BoundAddresses())
        unbound += address ? 0 : 1;
    return unbound;
}

#ifdef QV_TEST_PLUGIN_INFO
namespace {
std::string verbs;
}

QV_PLUGIN_EXPORT const char* GetVerbs()
{
    const std::string name = OwnName();
    verbs = "Draw Line " + name + "\r\nRed Pen " + name + "\nFail " + name;
    return verbs.c_str();
}

// Its information, one export a line.
#define TEST_PLUGIN_INFO(Export, Text) \
    QV_PLUGIN_EXPORT const char* Export() { return Text; }
TEST_PLUGIN_INFO(GetName, "Orvane test plug-in")
TEST_PLUGIN_INFO(GetDesc, "Draws a line \xE2\x80\x94 and fails on request")
TEST_PLUGIN_INFO(GetCompany, "Orvane")
TEST_PLUGIN_INFO(GetDate, "2026-12-15")
TEST_PLUGIN_INFO(GetVersion, "1.0")
TEST_PLUGIN_INFO(GetLicence, "Free to use")
#undef TEST_PLUGIN_INFO
#endif
