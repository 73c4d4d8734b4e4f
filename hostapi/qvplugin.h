/* The plug-in protocol of Orvane: what a plug-in library exports and how
 * the program calls it. Plug-in authors include this header (through
 * plugins/hostbinding/HostBinding.h, which also binds the host functions);
 * the program's plug-in manager includes it for the same signatures.
 *
 * A plug-in is a shared library whose file name ends in ".qve" or ".so",
 * placed in the user's plugins folder (~/.local/share/Orvane/Orvane/plugins)
 * or in a folder the user chooses in the Plugin Manager. The program loads
 * it with dlopen(RTLD_NOW | RTLD_LOCAL) and looks its exports up by name;
 * every export is optional, a missing one is simply not called.
 *
 *   void Init(void* hostModule)
 *       Called once, right after loading. hostModule is the program's own
 *       module handle (dlopen(NULL)): hand it to BindHostFunctions, which
 *       finds every qv function of hostapi/qv.h by name through it.
 *   const char* GetVerbs(void)
 *       The plug-in's verbs, one a line (lines end in CR LF, CR or LF),
 *       UTF-8, zero-terminated. The program copies the text at once; it must
 *       stay valid until the call returns.
 *   void DoVerb(int32_t verb)
 *       Runs the verb with that 0-based line number of the GetVerbs text.
 *       The host functions act on the program's current drawing while it
 *       runs; afterwards the program repaints the drawing and marks it
 *       changed. An exception thrown out of DoVerb is caught by the program,
 *       which shows its text and goes on.
 *   const char* GetName(void), GetDesc(void), GetCompany(void),
 *   GetDate(void), GetVersion(void), GetLicence(void)
 *       The lines of the plug-in's information in the Plugin Manager, UTF-8,
 *       zero-terminated, copied by the program at once. Without GetName the
 *       file name without its ending is shown; without the others, "N/A".
 *
 * All of them are called on the program's GUI thread.
 */
#ifndef ORVANE_HOSTAPI_QVPLUGIN_H
#define ORVANE_HOSTAPI_QVPLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TQvPluginInit)(void* hostModule);
typedef const char* (*TQvPluginGetVerbs)(void);
typedef void (*TQvPluginDoVerb)(int32_t verb);
/* GetName, GetDesc, GetCompany, GetDate, GetVersion and GetLicence. */
typedef const char* (*TQvPluginInfo)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* Marks a function as one of the plug-in's exports:
 *   QV_PLUGIN_EXPORT void Init(void* hostModule) { ... } */
#if defined(__GNUC__) || defined(__clang__)
#define QV_PLUGIN_VISIBLE __attribute__((visibility("default")))
#else
#define QV_PLUGIN_VISIBLE
#endif
#ifdef __cplusplus
#define QV_PLUGIN_EXPORT extern "C" QV_PLUGIN_VISIBLE
#else
#define QV_PLUGIN_EXPORT QV_PLUGIN_VISIBLE
#endif

#endif /* ORVANE_HOSTAPI_QVPLUGIN_H */
