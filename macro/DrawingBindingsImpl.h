#pragma once
// How one host function becomes a macro routine. Each C parameter takes
// its macro argument(s) through a holder chosen by its type; a letter per
// parameter says how a 32-bit integer is read where the C type cannot tell:
//   'I' Integer, 'B' Boolean (True gives 1), 'L' Integer64 (its low 32
//   bits), 'z' a var Real the routine passes through unchanged (the C
//   function takes an unused integer there), 'b' a var Boolean.
// Result letters: 'I' Integer, 'B' Boolean, 'E' enumeration (a Byte), 'H'
// a handle the macro's program owns from then on, 'R' Real, 'S' String,
// 'V' none.
//
// Macros call these routines in tight loops (a figure made and read back
// per step), so the per-call work is kept to what the call needs: each
// argument's place among the macro arguments is fixed when the routine is
// compiled, the arguments of their own kind convert inline, a routine of
// value parameters reads them where the machine holds them (no argument
// list is built; its result goes straight to its slot), and a split getter
// of at most MaxDirectArgs arguments is a direct routine the machine calls
// with its own values (it only reads the drawing and runs no macro).

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "macro/NameTables.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvane::drawbind {

namespace detail {
// The script target: a guarded pointer, so a component that goes resets
// it by itself (every routine reads it: one load, no lookup).
inline QPointer<TQuarvel> Current;
} // namespace detail

[[noreturn]] void RaiseNoTarget();
// The script target; "No drawing for the macro" when there is none.
inline TQuarvel& Target()
{
    TQuarvel* q = detail::Current.data();
    if (!q) [[unlikely]]
        RaiseNoTarget();
    return *q;
}
// A handle the calling program frees when it goes.
void KeepForProgram(int32_t handle);
// A 32-bit result as its result letter makes it.
ScriptValue ResultOf(int32_t value, char kind);

// The argument conversions of every binding unit: a value of the kind
// asked for is read in place, anything else takes the general conversion.
inline int32_t Int(const ScriptValue& v)
{
    return v.Kind() == TScriptKind::Integer ? int32_t(v.IntBits()) : v.AsInteger();
}
inline bool Bool(const ScriptValue& v)
{
    return v.Kind() == TScriptKind::Boolean ? v.IntBits() != 0 : v.AsBoolean();
}
inline std::string Str(const ScriptValue& v) { return v.AsString(); }
inline double Real(const ScriptValue& v)
{
    if (v.Kind() == TScriptKind::Double)
        return v.RealBits();
    if (v.Kind() == TScriptKind::Integer)
        return double(v.IntBits());
    return v.AsDouble();
}

// The macro arguments as a routine reads them: the argument array of a
// bound call, or the machine's own values of a direct call.
struct TDirectArgs {
    const ScriptValue* const* Values;
    const ScriptValue& operator[](size_t k) const { return *Values[k]; }
};

template <class T>
struct THold;

// A holder reads its argument(s) from the macro argument At on (In), hands
// the C function its parameter (Pass) and, for a var parameter, writes the
// value back (Out).
struct THoldBase {
    char Letter = 'I';
    void Out(TScriptArgs&, size_t) {}
};

template <>
struct THold<int32_t> : THoldBase {
    static constexpr int Width = 1;
    int32_t V = 0;
    bool Var() const { return Letter == 'z'; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        switch (Letter) {
        case 'B':
            V = Bool(a[At]) ? 1 : 0;
            break;
        case 'L':
            V = int32_t(uint32_t(uint64_t(a[At].AsInt64())));
            break;
        case 'z':
            V = 0;
            break;
        default:
            V = Int(a[At]);
        }
    }
    int32_t Pass() const { return V; }
    void Out(TScriptArgs& a, size_t At)
    {
        if (Letter == 'z')
            a[At] = ScriptValue(Real(a[At]));
    }
};

template <>
struct THold<double> : THoldBase {
    static constexpr int Width = 1;
    double V = 0;
    bool Var() const { return false; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = Real(a[At]);
    }
    double Pass() const { return V; }
};

template <>
struct THold<const char*> : THoldBase {
    static constexpr int Width = 1;
    std::string V;
    bool Var() const { return false; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = Str(a[At]);
    }
    const char* Pass() const { return V.c_str(); }
};

template <>
struct THold<const qvDoublePoint*> : THoldBase {
    static constexpr int Width = 2;
    qvDoublePoint V{};
    bool Var() const { return false; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = {Real(a[At]), Real(a[At + 1]), 0};
    }
    const qvDoublePoint* Pass() const { return &V; }
};

template <>
struct THold<const qvDoubleRect*> : THoldBase {
    static constexpr int Width = 4;
    qvDoubleRect V{};
    bool Var() const { return false; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = {Real(a[At]), Real(a[At + 1]), Real(a[At + 2]), Real(a[At + 3])};
    }
    const qvDoubleRect* Pass() const { return &V; }
};

template <>
struct THold<const qvPoint*> : THoldBase {
    static constexpr int Width = 2;
    qvPoint V{};
    bool Var() const { return false; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = {Int(a[At]), Int(a[At + 1])};
    }
    const qvPoint* Pass() const { return &V; }
};

template <>
struct THold<double*> : THoldBase {
    static constexpr int Width = 1;
    double V = 0;
    bool Var() const { return true; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = Real(a[At]);
    }
    double* Pass() { return &V; }
    void Out(TScriptArgs& a, size_t At) { a[At] = ScriptValue(V); }
};

template <>
struct THold<int32_t*> : THoldBase {
    static constexpr int Width = 1;
    int32_t V = 0;
    bool Var() const { return true; }
    template <class Args>
    [[gnu::always_inline]] void In(const Args& a, size_t At)
    {
        V = Letter == 'b' ? (Bool(a[At]) ? 1 : 0) : Int(a[At]);
    }
    int32_t* Pass() { return &V; }
    void Out(TScriptArgs& a, size_t At) { a[At] = Letter == 'b' ? ScriptValue(V != 0) : ScriptValue(V); }
};

// The parameters only the routines of the macro's own stand in for (the
// point list of qvPolyLine, the byte source of the stream writers): the
// plain rule never passes them.
template <>
struct THold<const double*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    template <class Args>
    void In(const Args&, size_t) {}
    const double* Pass() const { return nullptr; }
};
template <>
struct THold<const void*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    template <class Args>
    void In(const Args&, size_t) {}
    const void* Pass() const { return nullptr; }
};

// The event setters' callbacks: those setters are not bound.
template <>
struct THold<void*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    template <class Args>
    void In(const Args&, size_t) {}
    void* Pass() const { return nullptr; }
};

// Out-records go through the split functions (TSplit), never this way.
template <class T>
struct TRecordHold : THoldBase {
    static constexpr int Width = 0;
    bool Var() const { return false; }
    template <class Args>
    void In(const Args&, size_t) {}
    T Pass() const { return nullptr; }
};
template <>
struct THold<qvDoublePoint*> : TRecordHold<qvDoublePoint*> {};
template <>
struct THold<qvDoubleRect*> : TRecordHold<qvDoubleRect*> {};
template <>
struct THold<qvPoint*> : TRecordHold<qvPoint*> {};

// The out-record a split function reads one field of.
template <class T>
struct TRecord : std::false_type {};
template <>
struct TRecord<qvDoublePoint*> : std::true_type {
    static constexpr int Fields = 2;
    static void Field(const qvDoublePoint& p, int k, ScriptValue& out) { out.SetDouble(k == 0 ? p.X : p.Y); }
};
template <>
struct TRecord<qvDoubleRect*> : std::true_type {
    static constexpr int Fields = 4;
    static void Field(const qvDoubleRect& r, int k, ScriptValue& out)
    {
        const double f[] = {r.Left, r.Top, r.Right, r.Bottom};
        out.SetDouble(f[k]);
    }
};
template <>
struct TRecord<qvPoint*> : std::true_type {
    static constexpr int Fields = 2;
    static void Field(const qvPoint& p, int k, ScriptValue& out) { out.SetInteger(k == 0 ? p.X : p.Y); }
};

// Where each C parameter's macro argument(s) start: the widths of the
// parameters before it, added up.
template <class... A>
struct TLayout {
    static constexpr std::array<size_t, sizeof...(A)> At = [] {
        std::array<size_t, sizeof...(A)> at{};
        size_t next = 0, i = 0;
        (void)next;
        (void)i;
        ((at[i++] = next, next += size_t(THold<std::remove_cv_t<A>>::Width)), ...);
        return at;
    }();
};

// What the registration needs of one host function: its routine (with the
// parameter letters and the result letter), or, for a function that hands
// back a record, the routine for one field of it; Direct, when set, is the
// same routine as the machine calls it with its own values.
struct TMade {
    BoundRoutine Routine;
    std::vector<uint8_t> Kinds;
    bool Procedure = false;
    TDirectRoutine Direct = nullptr;
    // The same routine reading its arguments in place; unset when a
    // parameter is a var one.
    TInPlaceRoutine InPlace;
};

template <auto F>
struct TExport;

template <class R, class... A, R (*F)(A...) noexcept>
struct TExport<F> {
    static constexpr size_t Params = sizeof...(A);
    using Holds = std::tuple<THold<std::remove_cv_t<A>>...>;
    using Letters = std::array<char, Params>;

    // Letters: one per C parameter ("" for all default).
    static TMade Make(std::string letters, char result)
    {
        if (letters.empty())
            letters.assign(Params, '.');
        if (letters.size() != Params)
            throw std::logic_error("parameter letters do not fit");
        Letters fixed{};
        for (size_t i = 0; i < Params; ++i)
            fixed[i] = letters[i] == '.' ? 'I' : letters[i];
        TMade made;
        made.Procedure = std::is_void_v<R>;
        {
            Holds probe;
            size_t i = 0;
            std::apply(
                [&](auto&... h) {
                    (((h.Letter = fixed[i++]),
                      made.Kinds.insert(made.Kinds.end(), size_t(h.Width), h.Var() ? uint8_t(pkVar) : uint8_t(pkValue))),
                     ...);
                },
                probe);
        }
        if (made.Kinds.empty())
            made.Kinds.push_back(pkNone);
        made.Routine = [fixed, result](THandle, const std::string&, TScriptArgs& a, ScriptValue& out) {
            Call(fixed, result, a, out, std::index_sequence_for<A...>{});
        };
        if (std::none_of(made.Kinds.begin(), made.Kinds.end(), [](uint8_t k) { return k == pkVar; }))
            made.InPlace = [fixed, result](const ScriptValue* const* values, ScriptValue& out) {
                TDirectArgs a{values};
                Call(fixed, result, a, out, std::index_sequence_for<A...>{});
                if constexpr (std::is_void_v<R>)
                    out.SetEmpty();
            };
        return made;
    }

private:
    // Reads every argument before it writes Out (in place, Out may be one
    // of them); only the argument array takes var parameters back.
    template <class Args, size_t... I>
    static void Call(const Letters& letters, char result, Args& a, ScriptValue& out,
                     std::index_sequence<I...>)
    {
        TQuarvel& q = Target();
        Holds holds;
        ((std::get<I>(holds).Letter = letters[I], std::get<I>(holds).In(a, TLayout<A...>::At[I])), ...);
        hostapi::TCallScope scope(&q);
        if constexpr (std::is_void_v<R>) {
            F(std::get<I>(holds).Pass()...);
            scope.Rethrow();
        } else {
            const R value = F(std::get<I>(holds).Pass()...);
            scope.Rethrow();
            if constexpr (std::is_same_v<R, const char*>)
                out = ScriptValue(std::string(value ? value : ""));
            else if constexpr (std::is_same_v<R, double>)
                out.SetDouble(value);
            else if constexpr (std::is_same_v<R, int32_t>) {
                if (result == 'I')
                    out.SetInteger(value);
                else
                    out = ResultOf(value, result);
            }
        }
        if constexpr (std::is_same_v<Args, TScriptArgs>)
            (std::get<I>(holds).Out(a, TLayout<A...>::At[I]), ...);
    }
};

// A function whose first parameter receives a record: one macro function
// per field, each calling it once.
template <class Fn>
struct TSplitTrait : std::false_type {
    static constexpr int Fields = 0;
};
template <class P, class... A>
struct TSplitTrait<void (*)(P, A...) noexcept> : TRecord<P> {
    static constexpr int Fields = [] {
        if constexpr (TRecord<P>::value)
            return TRecord<P>::Fields;
        else
            return 0;
    }();
};

template <auto F>
struct TSplit;

template <class P, class... A, void (*F)(P, A...) noexcept>
struct TSplit<F> {
    static constexpr bool Splits = TRecord<P>::value;

    static TMade Make(int field)
    {
        TMade made;
        (void)std::initializer_list<int>{(made.Kinds.insert(made.Kinds.end(), size_t(THold<std::remove_cv_t<A>>::Width),
                                                            uint8_t(pkValue)),
                                          0)...};
        if (made.Kinds.empty())
            made.Kinds.push_back(pkNone);
        if constexpr (Splits) {
            made.Routine = [field](THandle, const std::string&, TScriptArgs& a, ScriptValue& out) {
                Call(a, field, out, std::index_sequence_for<A...>{});
            };
            made.Direct = DirectOf(field, std::make_index_sequence<size_t(TRecord<P>::Fields)>{});
        }
        return made;
    }

private:
    // Reads every argument before it writes Out (a direct routine's result
    // may be one of its arguments).
    template <class Args, size_t... I>
    static void Call(const Args& a, int field, ScriptValue& out, std::index_sequence<I...>)
    {
        TQuarvel& q = Target();
        std::tuple<THold<std::remove_cv_t<A>>...> holds;
        (std::get<I>(holds).In(a, TLayout<A...>::At[I]), ...);
        std::remove_pointer_t<P> record{};
        hostapi::TCallScope scope(&q);
        F(&record, std::get<I>(holds).Pass()...);
        scope.Rethrow();
        TRecord<P>::Field(record, field, out);
    }

    template <int Field>
    static void Direct(const ScriptValue* const* values, ScriptValue& out)
    {
        Call(TDirectArgs{values}, Field, out, std::index_sequence_for<A...>{});
    }

    template <size_t... K>
    static TDirectRoutine DirectOf(int field, std::index_sequence<K...>)
    {
        constexpr TDirectRoutine routines[] = {&Direct<int(K)>...};
        return field >= 0 && size_t(field) < sizeof...(K) ? routines[field] : nullptr;
    }
};

} // namespace orvane::drawbind
