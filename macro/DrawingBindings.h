#pragma once
// The drawing component's interface for macros: its constants, properties,
// procedures and functions, made from the host interface's function table
// (hostapi/qvlists.h). A macro routine is the host function of the same
// name less its "qv", called on the script target: records become separate
// numbers, out-values var parameters, and the getter/setter pairs
// properties. Unlike a plug-in's call, an error of the operation ends the
// macro run. Handles are the host interface's registry ids, checked the
// same way: stale, forged or another drawing's act as 0.

#include "geometry/WorldTypes.h"
#include "platform/Handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class TQuarvel;

// The component the routines work on; null outside a run. A component that
// goes resets it by itself (a guarded pointer): a routine then raises "No
// drawing for the macro", as without a target.
void SetScriptTarget(TQuarvel* component);
TQuarvel* ScriptTarget() noexcept;

// Sets the script target for its life and puts the previous one back, also
// when the run ends with an error.
class TScriptTargetScope {
public:
    explicit TScriptTargetScope(TQuarvel* component);
    ~TScriptTargetScope();
    TScriptTargetScope(const TScriptTargetScope&) = delete;
    TScriptTargetScope& operator=(const TScriptTargetScope&) = delete;

private:
    THandle previous_;
};

// Script forms opened by a macro act, in their handlers, on the drawing
// that macro acted on (by id: a drawing that went is not put back).
void KeepScriptTargetInForms();

// Registers every constant, property and routine (once; the binding units'
// start-up calls it). An entry that cannot be registered is a start-up
// error naming it.
void RegisterHostBindings();

// What the registration made, in its order: the macro name, the host
// function it stands on ("" for the macro's own), and its kind.
enum class TDrawingBindingKind { Constant, Property, Procedure, Function };
struct TDrawingBinding {
    std::string Name;
    std::string Export;
    TDrawingBindingKind Kind;
};
const std::vector<TDrawingBinding>& DrawingBindings();

// The points SetPointArray and FillPointArray gather for PolyLine; they
// stay from one run to the next.
const std::vector<TDoublePoint>& ScriptPointArray() noexcept;
// The largest index SetPointArray takes is one below this.
inline constexpr int32_t ScriptPointLimit = 10'000'000;
// The longest custom stream a macro may write.
inline constexpr int32_t CustomStreamLimit = 16 << 20;

// The points of FillPointArray's text: '.' is the decimal point whatever
// the locale, any other character than a digit, '.' or '-' separates (a run
// of them counts once), numbers pair up as X then Y, the number the text
// ends with counts, a lone last number makes no point. A malformed number
// ("1.2.3", "-") is a conversion error; the points before it are kept in
// Points.
void ParsePointText(const std::string& text, std::vector<TDoublePoint>& points);

// A block of bytes a custom-stream reader hands a macro, by registry id.
struct TMacroBlock : Registered<TMacroBlock> {
    std::vector<uint8_t> Bytes;
};

} // namespace orvane
