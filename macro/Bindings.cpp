/*
 * Converts macro values to characters and enumeration ordinals, and starts the binding units in a
 * fixed order. Each unit has one slot in a shared table: the table's first use fills the slots
 * named here, and SetBindingUnit can fill an empty one later. StartMacroBindings walks the slots
 * in enum order and runs each operation once, while a waiting flag lets repeated calls return at
 * once.
 */
#include "macro/Bindings.h"
#include "macro/DrawingBindings.h"

#include <array>

namespace orvane::bind {

std::string Char(const ScriptValue& v)
{
    const std::string s = v.AsString();
    if (s.empty())
        return s;
    size_t n = 1;
    const auto c = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length of the sequence: 0xE2 gives 3 bytes. A text that ends early
    // shortens n, and a following byte that is no continuation byte cuts the result to the first
    // byte alone.
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    n = std::min(n, s.size());
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80)
            return s.substr(0, 1);
    return s.substr(0, n);
}

uint8_t Ordinal(const ScriptValue& v, int count, const char* typeName)
{
    const int32_t n = v.AsInteger();
    if (n < 0 || n >= count)
        throw EScriptValueError("Could not convert " + std::to_string(n) + " into type " + typeName + " (0.." +
                                std::to_string(count - 1) + ")");
    return uint8_t(n);
}

void RaiseInvalidCast()
{
    throw EScriptValueError("Invalid class typecast");
}

void RegisterClasses(std::initializer_list<TClassLink> classes)
{
    RegisterClass("TPersistent", "TObject");
    for (const TClassLink& link : classes)
        RegisterClass(link.Name, link.Parent);
}

namespace {

struct TUnits {
    std::array<void (*)(), size_t(TBindingUnit::Count)> Start{};
    std::array<bool, size_t(TBindingUnit::Count)> Started{};
};

TUnits& Units()
{
    // Built on first use, so a unit that registers during static initialisation already finds the
    // table filled.
    static TUnits units = [] {
        TUnits u;
        u.Start[size_t(TBindingUnit::Drawing)] = RegisterHostBindings;
        u.Start[size_t(TBindingUnit::Classes)] = RegisterClassBindings;
        u.Start[size_t(TBindingUnit::Controls)] = RegisterControlBindings;
        u.Start[size_t(TBindingUnit::Dialogs)] = RegisterDialogBindings;
        u.Start[size_t(TBindingUnit::ExtCtrls)] = RegisterExtCtrlBindings;
        u.Start[size_t(TBindingUnit::Forms)] = RegisterFormBindings;
        u.Start[size_t(TBindingUnit::StdCtrls)] = RegisterStdCtrlBindings;
        u.Start[size_t(TBindingUnit::System)] = RegisterSystemBindings;
        u.Start[size_t(TBindingUnit::SysUtils)] = RegisterSysUtilsBindings;
        return u;
    }();
    return units;
}

// A unit given its operation that has not started yet; cleared by the
// start, which every compile and run asks for.
bool unitsWaiting = true;

} // namespace

void SetBindingUnit(TBindingUnit unit, void (*start)())
{
    // The first operation given to a unit stays; a later one for the same unit is ignored.
    if (!Units().Start[size_t(unit)]) {
        Units().Start[size_t(unit)] = start;
        unitsWaiting = true;
    }
}

void StartMacroBindings()
{
    if (!unitsWaiting)
        return;
    // Cleared before the loop, so that a unit given by a running operation raises the flag again
    // and is not lost.
    unitsWaiting = false;
    TUnits& units = Units();
    for (size_t i = 0; i < units.Start.size(); ++i) {
        if (units.Started[i] || !units.Start[i])
            continue;
        // Marked before the call, so a nested start cannot run the same operation twice.
        units.Started[i] = true;
        units.Start[i]();
    }
}

} // namespace orvane::bind
