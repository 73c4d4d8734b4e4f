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

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "macro/NameTables.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace orvane::drawbind {

// The script target; "No drawing for the macro" when there is none.
TQuarvel& Target();
// A handle the calling program frees when it goes.
void KeepForProgram(int32_t handle);
// A 32-bit result as its result letter makes it.
ScriptValue ResultOf(int32_t value, char kind);

// The argument conversions of every binding unit.
inline int32_t Int(const ScriptValue& v) { return v.AsInteger(); }
inline bool Bool(const ScriptValue& v) { return v.AsBoolean(); }
inline std::string Str(const ScriptValue& v) { return v.AsString(); }
inline double Real(const ScriptValue& v) { return v.AsDouble(); }

template <class T>
struct THold;

struct THoldBase {
    size_t At = 0;
    char Letter = 'I';
    void Out(TScriptArgs&) {}
};

template <>
struct THold<int32_t> : THoldBase {
    static constexpr int Width = 1;
    int32_t V = 0;
    bool Var() const { return Letter == 'z'; }
    void In(TScriptArgs& a)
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
    void Out(TScriptArgs& a)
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
    void In(TScriptArgs& a) { V = Real(a[At]); }
    double Pass() const { return V; }
};

template <>
struct THold<const char*> : THoldBase {
    static constexpr int Width = 1;
    std::string V;
    bool Var() const { return false; }
    void In(TScriptArgs& a) { V = Str(a[At]); }
    const char* Pass() const { return V.c_str(); }
};

template <>
struct THold<const qvDoublePoint*> : THoldBase {
    static constexpr int Width = 2;
    qvDoublePoint V{};
    bool Var() const { return false; }
    void In(TScriptArgs& a) { V = {Real(a[At]), Real(a[At + 1]), 0}; }
    const qvDoublePoint* Pass() const { return &V; }
};

template <>
struct THold<const qvDoubleRect*> : THoldBase {
    static constexpr int Width = 4;
    qvDoubleRect V{};
    bool Var() const { return false; }
    void In(TScriptArgs& a)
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
    void In(TScriptArgs& a) { V = {Int(a[At]), Int(a[At + 1])}; }
    const qvPoint* Pass() const { return &V; }
};

template <>
struct THold<double*> : THoldBase {
    static constexpr int Width = 1;
    double V = 0;
    bool Var() const { return true; }
    void In(TScriptArgs& a) { V = Real(a[At]); }
    double* Pass() { return &V; }
    void Out(TScriptArgs& a) { a[At] = ScriptValue(V); }
};

template <>
struct THold<int32_t*> : THoldBase {
    static constexpr int Width = 1;
    int32_t V = 0;
    bool Var() const { return true; }
    void In(TScriptArgs& a) { V = Letter == 'b' ? (Bool(a[At]) ? 1 : 0) : Int(a[At]); }
    int32_t* Pass() { return &V; }
    void Out(TScriptArgs& a) { a[At] = Letter == 'b' ? ScriptValue(V != 0) : ScriptValue(V); }
};

// The parameters only the routines of the macro's own stand in for (the
// point list of qvPolyLine, the byte source of the stream writers): the
// plain rule never passes them.
template <>
struct THold<const double*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    void In(TScriptArgs&) {}
    const double* Pass() const { return nullptr; }
};
template <>
struct THold<const void*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    void In(TScriptArgs&) {}
    const void* Pass() const { return nullptr; }
};

// The event setters' callbacks: those setters are not bound.
template <>
struct THold<void*> : THoldBase {
    static constexpr int Width = 1;
    bool Var() const { return false; }
    void In(TScriptArgs&) {}
    void* Pass() const { return nullptr; }
};

// Out-records go through the split functions (TSplit), never this way.
template <class T>
struct TRecordHold : THoldBase {
    static constexpr int Width = 0;
    bool Var() const { return false; }
    void In(TScriptArgs&) {}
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
    static ScriptValue Field(const qvDoublePoint& p, int k) { return ScriptValue(k == 0 ? p.X : p.Y); }
};
template <>
struct TRecord<qvDoubleRect*> : std::true_type {
    static constexpr int Fields = 4;
    static ScriptValue Field(const qvDoubleRect& r, int k)
    {
        const double f[] = {r.Left, r.Top, r.Right, r.Bottom};
        return ScriptValue(f[k]);
    }
};
template <>
struct TRecord<qvPoint*> : std::true_type {
    static constexpr int Fields = 2;
    static ScriptValue Field(const qvPoint& p, int k) { return ScriptValue(k == 0 ? p.X : p.Y); }
};

// What the registration needs of one host function: its routine (with the
// parameter letters and the result letter), or, for a function that hands
// back a record, the routine for one field of it.
struct TMade {
    BoundRoutine Routine;
    std::vector<uint8_t> Kinds;
    bool Procedure = false;
};

template <auto F>
struct TExport;

template <class R, class... A, R (*F)(A...) noexcept>
struct TExport<F> {
    static constexpr size_t Params = sizeof...(A);

    // Letters: one per C parameter ("" for all default).
    static TMade Make(std::string letters, char result)
    {
        if (letters.empty())
            letters.assign(Params, '.');
        if (letters.size() != Params)
            throw std::logic_error("parameter letters do not fit");
        for (char& c : letters)
            if (c == '.')
                c = 'I';
        TMade made;
        made.Procedure = std::is_void_v<R>;
        {
            std::tuple<THold<std::remove_cv_t<A>>...> probe;
            size_t i = 0;
            std::apply(
                [&](auto&... h) {
                    (((h.Letter = letters[i++]),
                      made.Kinds.insert(made.Kinds.end(), size_t(h.Width), h.Var() ? uint8_t(pkVar) : uint8_t(pkValue))),
                     ...);
                },
                probe);
        }
        if (made.Kinds.empty())
            made.Kinds.push_back(pkNone);
        made.Routine = [letters, result](THandle, const std::string&, TScriptArgs& a, ScriptValue& out) {
            TQuarvel& q = Target();
            std::tuple<THold<std::remove_cv_t<A>>...> holds;
            size_t at = 0, i = 0;
            std::apply([&](auto&... h) { ((h.At = at, h.Letter = letters[i++], at += h.Width, h.In(a)), ...); }, holds);
            hostapi::TCallScope scope(&q);
            if constexpr (std::is_void_v<R>) {
                std::apply([](auto&... h) { F(h.Pass()...); }, holds);
                scope.Rethrow();
            } else {
                const R value = std::apply([](auto&... h) { return F(h.Pass()...); }, holds);
                scope.Rethrow();
                if constexpr (std::is_same_v<R, const char*>)
                    out = ScriptValue(std::string(value ? value : ""));
                else if constexpr (std::is_same_v<R, double>)
                    out = ScriptValue(value);
                else if constexpr (std::is_same_v<R, int32_t>)
                    out = ResultOf(value, result);
            }
            std::apply([&](auto&... h) { (h.Out(a), ...); }, holds);
        };
        return made;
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
                TQuarvel& q = Target();
                std::tuple<THold<std::remove_cv_t<A>>...> holds;
                size_t at = 0;
                std::apply([&](auto&... h) { ((h.At = at, at += h.Width, h.In(a)), ...); }, holds);
                std::remove_pointer_t<P> record{};
                hostapi::TCallScope scope(&q);
                std::apply([&](auto&... h) { F(&record, h.Pass()...); }, holds);
                scope.Rethrow();
                out = TRecord<P>::Field(record, field);
            };
        }
        return made;
    }
};

} // namespace orvane::drawbind
