#pragma once
// What the macro fuzz targets run against: a few bound routines of every
// parameter kind, with no effect outside their arguments and result, one
// registered class with a property and an indexed property, and a named
// object of it. Runs are bounded in steps and in string length.

#include "macro/MacroRunner.h"

#include <cmath>

namespace orvane::fuzz {

struct TFuzzThing {
    int32_t Size = 3;
};

inline TFuzzThing& FuzzThing()
{
    static TFuzzThing thing;
    return thing;
}

inline THandle FuzzThingId()
{
    static const THandle id = HandleRegistry::Add(&FuzzThing());
    return id;
}

// The thing a call is made on; nil is an error, as in the bindings.
inline TFuzzThing& ThingOf(THandle self)
{
    TFuzzThing* thing = VariantToObject<TFuzzThing>(ObjectToVariant(self));
    if (!thing)
        throw EScriptValueError("Invalid object reference");
    return *thing;
}

inline void RegisterFuzzRoutines()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using A = TScriptArgs;
    using V = ScriptValue;
    RegisterFunction(
        "FuzzAbs", [](THandle, const std::string&, A& a, V& r) { r = V(std::fabs(a[0].AsDouble())); }, {pkValue});
    RegisterProcedure(
        "FuzzSwap",
        [](THandle, const std::string&, A& a, V&) {
            V t = a[0];
            a[0] = a[1];
            a[1] = t;
        },
        {pkVar, pkVar});
    RegisterFunction(
        "FuzzCount", [](THandle, const std::string&, A& a, V& r) { r = V(int32_t(ScriptArrayToConstArray(a[0]).size())); },
        {pkOpenArray});
    RegisterFunction(
        "FuzzText", [](THandle, const std::string&, A& a, V& r) { r = V(a[0].AsString() + a[1].AsString()); },
        {pkValue, pkValue});
    RegisterFunction("FuzzNothing", [](THandle, const std::string&, A&, V& r) { r = V(); }, {pkNone});
    RegisterClass("TFuzzThing", "TFuzzBase");
    RegisterProperty(
        "TFuzzBase.Size",
        [](THandle self, const std::string&, A&, V& r) { r = V(ThingOf(self).Size); },
        [](THandle self, const std::string&, A& a, V&) {
            ThingOf(self);
            (void)a[0].AsInteger();
        });
    RegisterIndexedProperty(
        "TFuzzBase.Items", 1,
        [](THandle self, const std::string&, A& a, V& r) {
            ThingOf(self);
            // Twice the index, wrapped to 32 bits: any index gives an answer.
            r = V(int32_t(uint32_t(a[0].AsInteger()) * 2u));
        },
        [](THandle, const std::string&, A& a, V&) { (void)a[1].AsString(); });
}

// Runs a loaded program from its start as the fuzz targets do.
inline void RunBounded(MacroProgram& program)
{
    program.StepLimit = 100000;
    program.MaxStringLength = 4096;
    try {
        program.Run();
    } catch (const EMacroError&) {
    }
}

} // namespace orvane::fuzz
