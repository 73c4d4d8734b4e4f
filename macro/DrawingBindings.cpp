// The drawing bindings' machinery: the script target, the conversion of a
// host function's C parameters from and to macro values, and the
// registration that walks the host function table. The tables of what
// differs from the plain rule (Booleans, enumerations, handed-out handles,
// the routines of the macro's own) are in DrawingBindingTables.cpp.

#include "macro/DrawingBindings.h"
#include "macro/DrawingBindingsImpl.h"

#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "macro/MacroProgram.h"
#include "macro/FormContext.h"

#include <QPointer>

#include <charconv>
#include <stdexcept>

namespace orvane {

namespace {

TQuarvel* componentOfId(THandle id)
{
    return id ? dynamic_cast<TQuarvel*>(HandleRegistry::Find<TQVDrawing>(id)) : nullptr;
}

} // namespace

void SetScriptTarget(TQuarvel* component)
{
    drawbind::detail::Current = component;
}

TQuarvel* ScriptTarget() noexcept
{
    return drawbind::detail::Current.data();
}

TScriptTargetScope::TScriptTargetScope(TQuarvel* component)
    : previous_(ScriptTarget() ? ScriptTarget()->UserHandle() : 0)
{
    SetScriptTarget(component);
}

TScriptTargetScope::~TScriptTargetScope()
{
    // By id: a component that went during the run is not put back.
    SetScriptTarget(componentOfId(previous_));
}

void KeepScriptTargetInForms()
{
    SetScriptFormContext([]() -> TFormContextEnter {
        const THandle id = ScriptTarget() ? ScriptTarget()->UserHandle() : 0;
        return [id]() -> std::shared_ptr<void> { return std::make_shared<TScriptTargetScope>(componentOfId(id)); };
    });
}

void ParsePointText(const std::string& text, std::vector<TDoublePoint>& points)
{
    double x = 0;
    bool haveX = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; };
        if (!isNumberChar(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && isNumberChar(text[end]))
            ++end;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
        if (ec != std::errc() || ptr != text.data() + end)
            throw std::runtime_error("'" + text.substr(i, end - i) + "' is not a valid floating point value");
        i = end;
        if (!haveX) {
            x = value;
            haveX = true;
        } else {
            points.push_back({x, value, 0});
            haveX = false;
        }
    }
}

namespace drawbind {

void RaiseNoTarget()
{
    throw std::runtime_error("No drawing for the macro");
}

void KeepForProgram(int32_t handle)
{
    if (!handle)
        return;
    if (MacroProgram* program = MacroProgram::Calling())
        program->KeepHandle(THandle(uint32_t(handle)));
}

ScriptValue ResultOf(int32_t value, char kind)
{
    switch (kind) {
    case 'B':
        return ScriptValue(value != 0);
    case 'E':
        return ScriptValue::Int(TScriptKind::Byte, uint8_t(value));
    case 'H':
        KeepForProgram(value);
        return ScriptValue(value);
    default:
        return ScriptValue(value);
    }
}

} // namespace drawbind

} // namespace orvane
