#pragma once
// What the host functions of qv.h stand on: the one bound drawing
// component, the guard every function runs its work in, the zero results,
// and the conversions of arguments and results between the C interface and
// the component.
//
// A host function is one Guarded call:
//
//   extern "C" QV_API int32_t qvGetPropZoomScale(void) noexcept
//   {
//       return Guarded<int32_t>([](TQuarvel& q) { return q.ZoomScale(); });
//   }
//
// Unbound, the body does not run and the function gives ZeroOf<R>(); an
// exception of any kind out of the body is swallowed and gives the same.

#include "drawing/Quarvel.h"
#include "hostapi/qv.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace orvane {

class TFigure;
class TLayer;

namespace hostapi {

// ---- the binding ----------------------------------------------------------------------------------

namespace detail {
// The bound component; a guarded pointer, so a component that goes
// unbinds itself (every host function reads it: one load, no lookup).
inline QPointer<TQuarvel> Bound;
} // namespace detail

// The bound component, or null: null until a component is bound, after
// binding null, and once the bound component is gone.
inline TQuarvel* PluginControl() noexcept
{
    return detail::Bound.data();
}
// Binds a live component (one registered with the handle registry, as
// every drawing is while it lives); anything else, null included, leaves
// the host functions unbound.
void BindPluginControl(TQuarvel* component) noexcept;
// The same by the component's registry id (qvSetControlForPlugins).
void BindPluginControlId(THandle component) noexcept;

namespace detail {
inline uint64_t UpdatedWrites = 0;
} // namespace detail
// How many times a caller has set the drawing's modified flag through
// qvSetPropUpdated: a plug-in verb that sets it itself has said whether it
// changed the drawing.
inline uint64_t UpdatedWrites() noexcept
{
    return detail::UpdatedWrites;
}

// ---- zero results and the guard -----------------------------------------------------------------

template <class R>
R ZeroOf() noexcept
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, const char*>)
        return "";
    else
        return R{};
}

// A call of a host function on behalf of a macro: the function works on
// Target instead of the bound component, and an error of the operation is
// kept in Error for the caller to raise, where a plug-in's call swallows
// it. Only the first host function entered while the scope lives takes it:
// host functions a plug-in calls from inside that operation work as
// plug-in calls again.
// Macros make such calls in tight loops: entering, leaving and the check
// for an error are inline.
struct TCallScope;
namespace detail {
inline TCallScope* Scope = nullptr;
} // namespace detail

struct TCallScope {
    explicit TCallScope(TQuarvel* target) noexcept : Target(target), Outer(detail::Scope)
    {
        detail::Scope = this;
    }
    ~TCallScope() { detail::Scope = Outer; }
    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;
    // Raises the error the call kept, if any.
    void Rethrow() const
    {
        if (Error) [[unlikely]]
            std::rethrow_exception(Error);
    }

    TQuarvel* Target;
    std::exception_ptr Error;
    TCallScope* Outer;
};

// Runs Body on the bound component and gives its result as R; unbound, or
// when Body throws anything at all, the zero result.
template <class R, class Body>
R Guarded(Body&& body) noexcept
{
    TCallScope* scope = std::exchange(detail::Scope, nullptr);
    TQuarvel* q = scope ? scope->Target : PluginControl();
    if (!q)
        return ZeroOf<R>();
    try {
        if constexpr (std::is_void_v<R>)
            body(*q);
        else
            return static_cast<R>(body(*q));
    } catch (...) {
        if (scope)
            scope->Error = std::current_exception();
    }
    return ZeroOf<R>();
}

// ---- arguments ------------------------------------------------------------------------------------

// A Boolean or enumeration counts by its low byte only.
inline bool AsBool(int32_t value) noexcept
{
    return (value & 0xFF) != 0;
}
inline uint8_t LowByte(int32_t value) noexcept
{
    return uint8_t(value & 0xFF);
}
// A null text is the empty text.
inline std::string AsText(const char* text)
{
    return text ? std::string(text) : std::string();
}

// ---- results --------------------------------------------------------------------------------------

// A text built for the call: kept in Buffer (one static buffer per
// function) until that function's next call.
inline const char* BuiltText(std::string& buffer, std::string value)
{
    buffer = std::move(value);
    return buffer.c_str();
}

// Writes a whole out-value; a null pointer is ignored.
template <class T>
void WriteOut(T* out, const T& value) noexcept
{
    if (out)
        *out = value;
}

// ---- records --------------------------------------------------------------------------------------

inline TDoublePoint ToPoint(const qvDoublePoint& p) noexcept
{
    return {p.X, p.Y, p.Z};
}
inline qvDoublePoint ToRecord(const TDoublePoint& p) noexcept
{
    return {p.X, p.Y, p.Z};
}
inline TDoubleRect ToRect(const qvDoubleRect& r) noexcept
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}
inline qvDoubleRect ToRecord(const TDoubleRect& r) noexcept
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}
inline TPoint ToPoint(const qvPoint& p) noexcept
{
    return {p.X, p.Y};
}
inline qvPoint ToRecord(const TPoint& p) noexcept
{
    return {p.X, p.Y};
}
inline TRect ToRect(const qvRect& r) noexcept
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}
inline qvRect ToRecord(const TRect& r) noexcept
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

// ---- handles --------------------------------------------------------------------------------------

// The live figure of the bound drawing under a handle (not one held only
// by undo steps), else null.
TFigure* FigureOf(TQuarvel& q, int32_t handle) noexcept;
// The live layer of the bound drawing under a handle, else null.
TLayer* LayerOf(TQuarvel& q, int32_t handle) noexcept;

// ---- tool data ------------------------------------------------------------------------------------

// The tool data a caller names by a bitmap's registry id (the picture tool
// places copies of it): the host keeps its own copy of the bitmap for the
// component, so the caller may free its bitmap at once; the copy stays
// until the component is given other tool data by the host, or is gone.
// Null for an id that is no live bitmap.
void* ToolDataFor(TQuarvel& q, int32_t bitmap);
// The id the current tool's data was given by, while the tool still uses
// that data; else 0.
int32_t ToolDataHandle(TQuarvel& q) noexcept;

// ---- closing the program --------------------------------------------------------------------------

// How qvExitApplication ends the program. The application installs one
// that closes its main window through the window's own close path (which
// asks to save changes); the result is true when the program is ending.
// Without a hook the component's ExitApplication runs.
using TExitHook = std::function<bool()>;
// Installs the hook (an empty one removes it); returns the one replaced.
TExitHook SetExitHook(TExitHook hook);
// What qvExitApplication runs on the bound component.
bool ExitThroughHook(TQuarvel& q);

// ---- event slots ----------------------------------------------------------------------------------

// The callback addresses the qvSetEvent functions store, in slot order.
// Nothing in the program reads them for a call: a stored address is never
// called and the component's own events do not change.
inline constexpr size_t EventSlotCount = 56;
std::array<void*, EventSlotCount>& EventSlots() noexcept;

} // namespace hostapi
} // namespace orvane
