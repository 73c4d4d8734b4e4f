#pragma once
// The process-wide name tables that connect the macro language to native
// code: bound routines and properties, keywords, registered constants,
// variable providers, event types and the class registry, with the
// registration calls the binding units make at start-up. Names match
// without regard to case; every table keeps the first registration of a
// name. The tables live on the main thread and are not locked.

#include "macro/ScriptValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

// How a bound routine takes each parameter.
enum TParamKind : uint8_t {
    pkValue = 0,     // any expression, copied in
    pkVar = 1,       // a script variable, copied back after the call
    pkNone = 2,      // alone: no parameters, written without brackets
    pkOpenArray = 3, // an element list, passed as a script array
    pkAssigned = 4,  // the value after ":=" of an indexed property (setters)
};

constexpr int MaxBoundArgs = 100;
using TScriptArgs = std::array<ScriptValue, MaxBoundArgs + 1>;

// Instance: the object the call is made on (the machine's current object,
// a handle-registry id); Name: the entry's short name; Args: the arguments
// in 0..ArgCount-1; Result: what a function gives back.
using BoundRoutine =
    std::function<void(THandle instance, const std::string& name, TScriptArgs& args, ScriptValue& result)>;

// A function of value parameters only that the machine calls with its own
// values, without copying them into the argument array: the short string
// routines (Length, Copy, Pos) that macros call in tight loops. It reads
// every argument before it writes Result, which may be one of them, and it
// runs no macro (the machine calls it without bringing its state up to date).
constexpr int32_t MaxDirectArgs = 4;
using TDirectRoutine = void (*)(const ScriptValue* const* args, ScriptValue& result);

// A routine of value parameters only that reads its arguments where the
// machine holds them, without the argument array: the drawing routines that
// macros call once or more per loop pass. It reads every argument before it
// writes Result, which may be one of them; unlike a direct routine it may
// run macros (events of the drawing), so the machine brings its state up to
// date around the call. A procedure makes Result Empty, as the general form
// leaves it.
using TInPlaceRoutine = std::function<void(const ScriptValue* const* args, ScriptValue& result)>;

struct TFunListItem {
    std::string ShortName;
    BoundRoutine Callback;
    int32_t ArgCount = 0;
    bool IsProcedure = false;
    std::array<uint8_t, MaxBoundArgs + 1> Kinds{};
    bool IsProperty = false;
    bool IsSetter = false;
    // A var parameter is among the arguments (they go back after the call).
    bool HasVar = false;
    // Set for the functions registered as direct.
    TDirectRoutine Direct = nullptr;
    // Set for the routines registered with an in-place form (value
    // parameters only).
    TInPlaceRoutine InPlace;
};

// Upper case as names compare: ASCII letters, and the accented small letters
// of Latin-1 (U+00E0..U+00FE but the division sign) folded to their capitals
// in UTF-8. Other bytes stay.
std::string MacroUpper(std::string_view text);
// Whether MacroUpper would give Text back unchanged.
bool IsMacroUpper(std::string_view text) noexcept;

// Hashing for the name tables, which are looked up by views of names
// (without a copy of each).
struct TMacroNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TMacroNameMap = std::unordered_map<std::string, T, TMacroNameHash, std::equal_to<>>;

// ---- bound routines and properties -----------------------------------------------------

void RegisterProcedure(const std::string& name, BoundRoutine callback, std::vector<uint8_t> kinds);
void RegisterFunction(const std::string& name, BoundRoutine callback, std::vector<uint8_t> kinds);
// The same with the in-place form of the routine, which the machine calls
// when every parameter is a value parameter (else only Callback is kept).
void RegisterProcedure(const std::string& name, BoundRoutine callback, TInPlaceRoutine inPlace,
                       std::vector<uint8_t> kinds);
void RegisterFunction(const std::string& name, BoundRoutine callback, TInPlaceRoutine inPlace,
                      std::vector<uint8_t> kinds);
// A function of ArgCount (at most MaxDirectArgs) value parameters called
// directly (see TDirectRoutine).
void RegisterDirectFunction(const std::string& name, TDirectRoutine routine, int32_t argCount);
// The getter under Name (no parameters); the setter, when given, under
// Name + "_SET" with one parameter, the new value.
void RegisterProperty(const std::string& name, BoundRoutine getter, BoundRoutine setter);
// The getter under Name with IndexCount index parameters; the setter, when
// given, under Name + "_VET" with the indices and then the assigned value.
void RegisterIndexedProperty(const std::string& name, int indexCount, BoundRoutine getter, BoundRoutine setter);

// The position of the entry registered under Name, -1 when there is none.
// Positions never change once given, so compiled programs may keep them.
int32_t FindBound(std::string_view name);
const TFunListItem* BoundAt(int32_t position) noexcept;
// The whole table, which moves when routines register.
const std::vector<TFunListItem>& BoundTable() noexcept;
int32_t BoundCount() noexcept;

// ---- keywords -------------------------------------------------------------------------

// The keyword kind (1000 and above) of an upper-cased word, 0 when it is none.
int32_t KeywordKind(std::string_view upperWord);

// ---- registered constants ----------------------------------------------------------------

void RegisterConst(const std::string& name, const ScriptValue& value);
int32_t FindConst(std::string_view name);
// The constant at Position, nullptr when there is none.
const ScriptValue* ConstAt(int32_t position) noexcept;

// ---- variable providers ------------------------------------------------------------------

// A provider maps names to ids (-1: unknown) and reads and writes by id.
using TDynaVarNameTOId = std::function<int32_t(const std::string& name)>;
using TDynaSetVar = std::function<void(int32_t id, const ScriptValue& value)>;
using TDynaGetVar = std::function<ScriptValue(int32_t id)>;

struct TDynaVarItem {
    std::string Name; // upper case
    TDynaVarNameTOId NameToID;
    TDynaSetVar SetVar;
    TDynaGetVar GetVar;
    bool Private = false;
    const void* Owner = nullptr; // the script component whose compiles alone see a private provider
};

void RegisterVariableProvider(const std::string& name, TDynaGetVar getVar, TDynaSetVar setVar,
                              TDynaVarNameTOId nameToId);
void RegisterOwnedVariableProvider(const std::string& name, const void* owner, TDynaGetVar getVar,
                                   TDynaSetVar setVar, TDynaVarNameTOId nameToId);
// Removes the first provider of that name. Positions of the later ones move
// down: a program compiled before finds its provider gone or moved, and the
// machine checks the position on every access.
void UnregisterVariableProvider(const std::string& name);
// Walks the providers from the last registered to the first, skipping the
// private ones of other owners; the first that knows Name gives its
// position and the id.
bool FindVariable(const std::string& name, const void* owner, int32_t& position, int32_t& id);
const TDynaVarItem* ProviderAt(int32_t position) noexcept;

// The built-in variable "Result" that the main block of a macro sets and
// the runner reads back.
ScriptValue& MacroResult();

// ---- class registry ---------------------------------------------------------------------

// Makes an object of the class owned by Owner and gives its id (0: failed).
using TClassFactory = std::function<THandle(THandle owner)>;

// Registers a class by name with the name of its parent ("" for a root).
void RegisterClass(const std::string& name, const std::string& parent, TClassFactory factory = {});
bool IsClassRegistered(std::string_view name);
// The parent's name of a registered class, "" when the class is not
// registered or has no parent.
std::string ParentClassNameOf(std::string_view name);
// The factory of a registered class; empty when none.
TClassFactory ClassFactoryOf(std::string_view name);

// The bound entry for a member name ("TSTRINGLIST.ADD"), looked up first
// under the name itself and then under the name with each ancestor class in
// turn ("TSTRINGS.ADD"): -1 when no class on the way carries it.
int32_t FindBoundInClasses(const std::string& name);

// ---- event types ------------------------------------------------------------------------

struct TEventArg {
    std::string Name;
    TScriptKind Kind = TScriptKind::Integer; // Empty for an object
    bool WrittenBack = false;
};

// An event type a script form's handlers can be hooked to: its arguments
// after Sender, which of them the handler writes back, and the hook that
// issue-specific bridge code sets up.
struct TEventType {
    std::string Name;
    bool HasSender = true;
    std::vector<TEventArg> Args;
    bool ReturnsTrue = false; // the event function returns True after the handler
    std::function<void()> Bridge; // set by the event bridge when it exists
};

void RegisterEventType(const TEventType& type);
const TEventType* FindEventType(std::string_view name);
int32_t EventTypeCount() noexcept;

// ---- declared names of a compile ---------------------------------------------------------

struct TIdentListItem {
    int32_t Value = 0; // the slot of a variable, the entry label of a routine
    std::string TypeName;
    int32_t Kind = 0; // 0 variable, 1 routine
    int32_t ParamTotal = 0;
    std::array<uint8_t, MaxBoundArgs> ParamKinds{}; // 1 for a var parameter
    std::vector<std::string> ParamNames;           // upper case, in order
};

// Upper-case keys, each with its record; copying copies every record.
class TIdentList {
public:
    // Adds Key (upper-cased here); false, and nothing changed, when present.
    bool Add(const std::string& key, const TIdentListItem& item);
    const TIdentListItem* Find(std::string_view key) const;
    TIdentListItem* Find(std::string_view key);
    bool FindValue(std::string_view key, int32_t& value) const;
    size_t Count() const noexcept { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    TMacroNameMap<TIdentListItem> items_;
};

} // namespace orvane
