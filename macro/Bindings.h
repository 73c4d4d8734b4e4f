#pragma once
// What every binding unit shares: the conversions of arguments, the kinds
// of results, the object in front of the dot, and one-line registration of
// members, global routines, constructors, constants and classes. A member
// is written as
//   Method<TStrings>("TSTRINGS.ADD", {pkValue}, [](TStrings& s, TScriptArgs& a) { return RInt(s.Add(Str(a[0]))); });
// (a lambda returning nothing registers a procedure). The units start in a
// fixed order, each once, before the first macro compiles.

#include "macro/Components.h"
#include "macro/NameTables.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane::bind {

// ---- arguments ---------------------------------------------------------------------------

inline int32_t Int(const ScriptValue& v) { return v.AsInteger(); }
// A 64-bit conversion of which the low 32 bits count.
inline uint32_t Card(const ScriptValue& v) { return uint32_t(uint64_t(v.AsInt64())); }
inline bool Bool(const ScriptValue& v) { return v.AsBoolean(); }
inline std::string Str(const ScriptValue& v) { return v.AsString(); }
inline double Real(const ScriptValue& v) { return v.AsDouble(); }
// The first character of the text (a whole UTF-8 sequence), '' for ''.
std::string Char(const ScriptValue& v);
// An ordinal of an enumeration with Count values; anything outside
// 0..Count-1 is a conversion error naming the value and the type.
uint8_t Ordinal(const ScriptValue& v, int count, const char* typeName);

// The live object a value names, of class T or a descendant: nullptr for
// nil; "Invalid object reference" for a stale or forged id, "Invalid class
// typecast" for an object of another class.
[[noreturn]] void RaiseInvalidCast();
template <class T>
T* Obj(const ScriptValue& v)
{
    TPersistent* object = ObjectOfId(VariantToObjectId(v));
    if (!object)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        RaiseInvalidCast();
    return typed;
}
// The id of the live object a value names (0 for nil), checked as Obj does.
inline THandle ObjId(const ScriptValue& v)
{
    const TPersistent* object = Obj<TPersistent>(v);
    return object ? object->Handle() : 0;
}
// The object in front of the dot; nil is "Invalid object reference".
template <class T>
T& Self(THandle instance)
{
    TPersistent* object = ObjectOfId(instance);
    if (!object)
        RaiseInvalidObject();
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        RaiseInvalidCast();
    return *typed;
}

// ---- results -----------------------------------------------------------------------------

inline ScriptValue RInt(int32_t v) { return ScriptValue(v); }
inline ScriptValue RByte(uint8_t v) { return ScriptValue::Int(TScriptKind::Byte, v); } // ordinals too
inline ScriptValue RSmall(int16_t v) { return ScriptValue::Int(TScriptKind::SmallInt, v); }
inline ScriptValue RWord(uint16_t v) { return ScriptValue::Int(TScriptKind::Word, v); }
inline ScriptValue RCard(uint32_t v) { return ScriptValue::Int(TScriptKind::LongWord, v); }
inline ScriptValue RBool(bool v) { return ScriptValue(v); }
inline ScriptValue RStr(std::string v) { return ScriptValue(std::move(v)); }
inline ScriptValue RReal(double v) { return ScriptValue(v); }
inline ScriptValue RDate(double days) { return ScriptValue::Date(days); }
inline ScriptValue RObj(const TPersistent* object) { return ObjectToVariant(object ? object->Handle() : 0); }
inline ScriptValue RObj(THandle id) { return ObjectToVariant(id); }

// ---- registration ------------------------------------------------------------------------

using TKinds = std::vector<uint8_t>;
inline const TKinds None{pkNone};

namespace detail {
template <class R, class Call>
void Store(ScriptValue& result, Call&& call)
{
    if constexpr (std::is_void_v<R>)
        call();
    else
        result = call();
}
} // namespace detail

// A member of T: F(T& self, TScriptArgs& args) returns the result, or
// nothing for a procedure.
template <class T, class F>
void Method(const std::string& name, TKinds kinds, F f)
{
    using R = std::invoke_result_t<F&, T&, TScriptArgs&>;
    BoundRoutine routine = [f](THandle instance, const std::string&, TScriptArgs& a, ScriptValue& result) {
        T& self = Self<T>(instance);
        detail::Store<R>(result, [&] { return f(self, a); });
    };
    if constexpr (std::is_void_v<R>)
        RegisterProcedure(name, std::move(routine), std::move(kinds));
    else
        RegisterFunction(name, std::move(routine), std::move(kinds));
}

// A global routine: F(TScriptArgs& args).
template <class F>
void Global(const std::string& name, TKinds kinds, F f)
{
    using R = std::invoke_result_t<F&, TScriptArgs&>;
    BoundRoutine routine = [f](THandle, const std::string&, TScriptArgs& a, ScriptValue& result) {
        detail::Store<R>(result, [&] { return f(a); });
    };
    if constexpr (std::is_void_v<R>)
        RegisterProcedure(name, std::move(routine), std::move(kinds));
    else
        RegisterFunction(name, std::move(routine), std::move(kinds));
}

// A property of T: Get(T&) gives the value, Set(T&, const ScriptValue&)
// assigns it; without Set the property is read-only.
template <class T, class G>
void Property(const std::string& name, G get)
{
    RegisterProperty(
        name, [get](THandle instance, const std::string&, TScriptArgs&, ScriptValue& result) { result = get(Self<T>(instance)); },
        nullptr);
}
template <class T, class G, class S>
void Property(const std::string& name, G get, S set)
{
    RegisterProperty(
        name, [get](THandle instance, const std::string&, TScriptArgs&, ScriptValue& result) { result = get(Self<T>(instance)); },
        [set](THandle instance, const std::string&, TScriptArgs& a, ScriptValue&) { set(Self<T>(instance), a[0]); });
}

// A property of T with one index: Get(T&, const ScriptValue& index), Set(T&,
// const ScriptValue& index, const ScriptValue& value).
template <class T, class G>
void Indexed(const std::string& name, G get)
{
    RegisterIndexedProperty(
        name, 1,
        [get](THandle instance, const std::string&, TScriptArgs& a, ScriptValue& result) { result = get(Self<T>(instance), a[0]); },
        nullptr);
}
template <class T, class G, class S>
void Indexed(const std::string& name, G get, S set)
{
    RegisterIndexedProperty(
        name, 1,
        [get](THandle instance, const std::string&, TScriptArgs& a, ScriptValue& result) { result = get(Self<T>(instance), a[0]); },
        [set](THandle instance, const std::string&, TScriptArgs& a, ScriptValue&) { set(Self<T>(instance), a[0], a[1]); });
}

// "TX.CREATE" taking the owner: a new T owned by it; with nil, an object the
// macro owns until it frees it. T is constructed from a TComponent*.
template <class T>
void OwnedConstructor(const std::string& name)
{
    Global(name, {pkValue}, [](TScriptArgs& a) {
        TComponent* owner = Obj<TComponent>(a[0]);
        if (owner)
            return RObj(new T(owner)); // the owner frees it
        return RObj(KeepMacroObject(std::make_unique<T>(nullptr)));
    });
}
// "TX.CREATE" without parameters: an object the macro owns until it frees it.
template <class T>
void PlainConstructor(const std::string& name)
{
    Global(name, None, [](TScriptArgs&) { return RObj(KeepMacroObject(std::make_unique<T>())); });
}

inline void Const(const std::string& name, const ScriptValue& value) { RegisterConst(name, value); }

// Puts classes into the class registry, each with its parent; a class's
// ancestors up to TPersistent come in with it (TPersistent's parent is
// TObject, which carries the members every object has but is no class a
// variable may take).
struct TClassLink {
    const char* Name;
    const char* Parent;
};
void RegisterClasses(std::initializer_list<TClassLink> classes);

// ---- start-up ----------------------------------------------------------------------------

// The binding units in their start-up order: a name two units register
// stays with the earlier unit.
enum class TBindingUnit { Drawing, Classes, Controls, Dialogs, ExtCtrls, Forms, StdCtrls, System, SysUtils, Count };

// Gives a unit its registration operation (before the start; the units of
// the macro folder give theirs themselves).
void SetBindingUnit(TBindingUnit unit, void (*start)());
// Starts every unit that has an operation, in order, each once; the units
// given later start at the next call.
void StartMacroBindings();

} // namespace orvane::bind

namespace orvane {
// The registration operations of the units in this folder.
void RegisterClassBindings();
void RegisterControlBindings();
void RegisterDialogBindings();
void RegisterExtCtrlBindings();
void RegisterFormBindings();
void RegisterStdCtrlBindings();
void RegisterSystemBindings();
void RegisterSysUtilsBindings();
} // namespace orvane
