// The figure functions of the host interface: each forwards to the by-id
// operation of the same stem on the bound drawing (TFigureAdapter), which
// decides what counts as a figure and what a getter gives otherwise.

#include "hostapi/FigureAdapter.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Text.h"
#include "figures/WMFObject.h"
#include "platform/Handles.h"

#include <bit>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

using namespace orvane;
using namespace orvane::hostapi;

namespace {

// The by-id operations of the bound drawing.
TFigureAdapter Ops(TQuarvel& q)
{
    // A fresh adapter is built for each call and dies with the statement that uses it, so nothing
    // is carried from one call to the next. What a caller keeps, such as the figure pointer in
    // Kept, must belong to the drawing and not to the adapter.
    return TFigureAdapter(q.Model());
}

// Handles cross the C interface as int32_t and become THandle here, before they reach the adapter.
// Indexes and point numbers are not handles and do not go through this.
THandle Id(int32_t handle)
{
    return THandle(handle);
}

// A text the figure keeps: the caller reads the figure's own string, valid
// until it changes; "" when the figure does not count.
template <typename T, typename Member>
const char* Kept(TQuarvel& q, int32_t figure, Member member)
{
    // The dynamic_cast gives null both for a null figure and for a live figure of another class,
    // so the two cases share one answer. With T = TFigure the cast lets every live figure through.
    const T* f = dynamic_cast<const T*>(Ops(q).LiveFigure(Id(figure)));
    // std::invoke takes a pointer to a data member or to a member function alike. A member
    // function passed here must return a reference to a string the figure holds, because c_str()
    // of a returned temporary would dangle as soon as this line ends. The result is never null, so
    // callers may read its first character unchecked.
    return f ? std::invoke(member, *f).c_str() : "";
}

// A point the caller passes; a null one does nothing.
template <typename Use>
void WithPoint(const qvDoublePoint* point, Use use)
{
    // The callable runs before this returns, so lambdas that capture by reference can be passed.
    // The record is converted to a TDoublePoint first, and the callable works on that value
    // instead of the caller's memory.
    if (point)
        use(ToPoint(*point));
}

} // namespace

// One-line forms: a getter of one figure, a setter of one value, an action.
#define QV_FIGURE_GET(R, Name, Op, Convert)                                                                \
    extern "C" QV_API R Name(int32_t figure) noexcept                                                      \
    {                                                                                                      \
        return Guarded<R>([&](TQuarvel& q) { return R(Convert(Ops(q).Op(Id(figure)))); });                               \
    }
// Convert runs inside the guard, so a conversion that throws is handled like a failing operation.
// For example, qvFigureSetFontBold with AsBool becomes Ops(q).FigureSetFontBold(Id(figure),
// AsBool(value)). The function is void, so the caller has to read the value back to learn whether
// it was taken.
#define QV_FIGURE_SET(Name, Op, T, Convert)                                                                \
    extern "C" QV_API void Name(int32_t figure, T value) noexcept                                          \
    {                                                                                                      \
        Guarded<void>([&](TQuarvel& q) { Ops(q).Op(Id(figure), Convert(value)); });                                      \
    }
// Stands for an operation that needs the handle and nothing else. Any result of the operation is
// dropped.
#define QV_FIGURE_ACT(Name, Op)                                                                            \
    extern "C" QV_API void Name(int32_t figure) noexcept                                                   \
    {                                                                                                      \
        Guarded<void>([&](TQuarvel& q) { Ops(q).Op(Id(figure)); });                                                      \
    }

namespace {
// Passes a value through with its own type, so the macros can name a converter even where none is
// needed. In a getter the outer R(...) then does the conversion: a bool true comes out as int32_t
// 1. The converters need only be declared before the first use of a macro, not before its
// definition.
template <typename T>
T Same(T value)
{
    return value;
}
// Used for a count: the argument widens to 64 bits on the way in and is cut to the interface's 32
// bits in one visible place. Counts up to 2147483647 keep their value.
int32_t Whole(int64_t value)
{
    return int32_t(value);
}
// The result is a std::string, so the characters are copied out of the caller's buffer before the
// operation sees them, and the caller may reuse the buffer after the call. What a null address
// gives is settled in AsText.
std::string Text(const char* text)
{
    return AsText(text);
}
} // namespace

// ---- reading --------------------------------------------------------------------------------------

extern "C" QV_API int32_t qvFigureGetHandle(int32_t index) noexcept
{
    // The argument is a position and not a handle, so it skips Id. The handle that comes back is
    // what the other functions here take as their figure.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(Ops(q).FigureGetHandle(index)); });
}

// Written out instead of using the getter macro because the result points into the figure. A
// caller that wants the name after a rename has to copy it first.
extern "C" QV_API const char* qvFigureGetName(int32_t figure) noexcept
{
    return Guarded<const char*>([&](TQuarvel& q) { return Kept<TFigure>(q, figure, &TFigure::Name); });
}

// Kept hands out the c_str() of what ClassNameText gives, so that string has to outlive the call.
extern "C" QV_API const char* qvFigureGetClass(int32_t figure) noexcept
{
    return Guarded<const char*>([&](TQuarvel& q) { return Kept<TFigure>(q, figure, &TFigure::ClassNameText); });
}

// Expands to a function returning int32_t(Whole(Ops(q).FigureGetPointCount(Id(figure)))) under the
// guard. The count is also the highest n that the point functions can read, since points are
// numbered from 1.
QV_FIGURE_GET(int32_t, qvFigureGetPointCount, FigureGetPointCount, Whole)

namespace {

// The point read for any call: any handle, any number, a macro's call too.
[[gnu::noinline]] void figureGetPoint(qvDoublePoint* point, int32_t figure, int32_t n) noexcept
{
    // Being kept out of line leaves the guard and its lambda out of qvFigureGetPoint, whose short
    // route depends on needing no stack frame. A null point can arrive here, because the caller
    // sends such calls this way; it is passed on to WriteOut as it is.
    Guarded<void>([&](TQuarvel& q) { WriteOut(point, ToRecord(Ops(q).FigureGetPoint(Id(figure), n))); });
}

// For a plug-in's call (no macro call open), the figure under a handle
// when it is plainly a live figure of the bound drawing, found in a few
// loads with no call; else null, and the call takes the general way.
// The registry's entry counts as a figure's when its kind is the very
// type_info object of TFigure (the type_index holds nothing but its
// address); any other kind, a name compare included, is left to the
// general way, which gives the same for it.
inline const TFigure* plainFigure(int32_t handle) noexcept
{
    // This test comes first, so PluginControl is asked only when no macro call is open. With one
    // open, the general way finds the drawing.
    if (hostapi::detail::Scope)
        return nullptr;
    // With no control there is no model to compare the figure with, and the general way gives the
    // answer for an unbound call.
    const TQuarvel* q = PluginControl();
    if (!q)
        return nullptr;
    // The table has two levels: the high bits of a handle choose a page and the low bits an entry
    // in it. It is not tied to one drawing, which is why the owner is compared further down.
    const handle_table::Table& table = handle_table::Ids;
    // With pages of 256 entries and PageBits of 8, say, handle 515 would be page 515 >> 8 = 2,
    // entry 515 & 255 = 3. PageSize has to be 1 << PageBits for the shift and the mask below to
    // fit together.
    const size_t p = THandle(handle) >> handle_table::PageBits;
    if (p >= table.pages.size())
        return nullptr;
    // The range test above must come before this index, as operator[] checks nothing. A page
    // inside the range may still be null, so it has its own test.
    const handle_table::Page* page = table.pages[p].get();
    if (!page)
        return nullptr;
    // The mask keeps the index below PageSize, so no further range test is needed for the entry.
    const handle_table::Entry& e = page->entries[THandle(handle) & (handle_table::PageSize - 1)];
    // The bit_cast below reads the address held in a type_index. Should a library lay out
    // type_index in another way, the build stops here instead of the comparison going wrong at run
    // time.
    static_assert(sizeof(std::type_index) == sizeof(const std::type_info*)
                  && std::is_trivially_copyable_v<std::type_index>);
    // Comparing addresses avoids a call to type_info's own comparison, which may compare names.
    // Two type_info objects for the same type would differ here, and that costs only the slower
    // way. The test must come before the cast below, since static_cast checks nothing at run time.
    if (std::bit_cast<const std::type_info*>(e.kind) != &typeid(TFigure) || !e.object)
        return nullptr;
    const auto* f = static_cast<const TFigure*>(e.object);
    // An entry can still lead to a figure marked Deleted or to one in another drawing. Both are
    // turned away, so that a pointer from here means a live figure of this control's model.
    if (f->Deleted || f->Drawing != &q->Model())
        return nullptr;
    // The pointer is meant for the current call only, as nothing here keeps the figure alive.
    return f;
}

} // namespace

// Points are numbered from 1, so n = 1 reads points[0]. A null point makes f null without any
// table lookup. Any change to what the general read gives for a plain figure has to be made here
// too, or the two ways will disagree.
extern "C" QV_API void qvFigureGetPoint(qvDoublePoint* point, int32_t figure, int32_t n) noexcept
{
    // Plug-ins read the points of many figures a point at a time, so the
    // common call is answered here in a few loads, with no call and no
    // stack frame: a plug-in's call with a record to write, for a point in
    // range of a live figure of the bound drawing. It writes what the
    // general read writes for the same call; every other call goes there.
    if (const TFigure* f = point ? plainFigure(figure) : nullptr) [[likely]] {
        // Taken by reference, so the array is not copied. For a figure of 3 points, n = 3 passes
        // and reads points[2], while n = 4 and n = 0 fall through to the general read. The test n
        // >= 1 stands first so that a negative n is never converted to size_t.
        const TDoublePointArr& points = f->Points;
        // N within 1..size, compared in bytes (no division by the point's size).
        if (n >= 1 && size_t(n) * sizeof(TDoublePoint) <= points.size() * sizeof(TDoublePoint)) [[likely]] {
            *point = ToRecord(points[size_t(n) - 1]);
            // Leaves before the general read, which would otherwise look the figure up and write
            // the point a second time.
            return;
        }
    }
    // Reached for a null point, an open macro call, a handle that is not plainly a live figure, or
    // an n out of range. The adapter decides what is written in those cases.
    figureGetPoint(point, figure, n);
}

// Takes the same arguments as qvFigureGetPoint but has no short way: every call goes through the
// guard and the adapter.
extern "C" QV_API void qvFigureGetDCPoint(qvDoublePoint* point, int32_t figure, int32_t n) noexcept
{
    Guarded<void>([&](TQuarvel& q) { WriteOut(point, ToRecord(Ops(q).FigureGetDCPoint(Id(figure), n))); });
}

extern "C" QV_API void qvFigureGetCenter(qvDoublePoint* point, int32_t figure) noexcept
{
    // The centre is worked out before WriteOut is given the caller's address, so an operation that
    // throws leaves the caller's record untouched.
    Guarded<void>([&](TQuarvel& q) { WriteOut(point, ToRecord(Ops(q).FigureGetCenter(Id(figure)))); });
}

extern "C" QV_API void qvFigureGetRect(qvDoubleRect* rect, int32_t figure) noexcept
{
    // ToRecord turns the drawing's rectangle into the plain record of the C interface, and ToRect
    // goes the other way in qvFigureTestRect.
    Guarded<void>([&](TQuarvel& q) { WriteOut(rect, ToRecord(Ops(q).FigureGetRect(Id(figure)))); });
}

QV_FIGURE_GET(double, qvFigureGetRadius, FigureGetRadius, Same)

extern "C" QV_API const char* qvFigureGetFontName(int32_t figure) noexcept
{
    // The adapter gives this text as a value, so it needs a home that outlives the call. The next
    // call of this function reuses the buffer, so a caller holding two font names must copy the
    // first. The buffer belongs to this function alone, and other text getters do not disturb it.
    static std::string buffer;
    return Guarded<const char*>([&](TQuarvel& q) { return BuiltText(buffer, Ops(q).FigureGetFontName(Id(figure))); });
}

// These getters differ only in the operation called and the return type. The macro's cast brings
// flags, styles and colours alike to int32_t.
QV_FIGURE_GET(int32_t, qvFigureGetFontBold, FigureGetFontBold, Same)
QV_FIGURE_GET(int32_t, qvFigureGetFontItalic, FigureGetFontItalic, Same)
QV_FIGURE_GET(int32_t, qvFigureGetFontUnderline, FigureGetFontUnderline, Same)
QV_FIGURE_GET(int32_t, qvFigureGetFontStrike, FigureGetFontStrike, Same)
QV_FIGURE_GET(double, qvFigureGetFontSize, FigureGetFontSize, Same)
QV_FIGURE_GET(int32_t, qvFigureGetFontCharset, FigureGetFontCharset, Same)
QV_FIGURE_GET(int32_t, qvFigureGetFontColor, FigureGetFontColor, Same)
QV_FIGURE_GET(int32_t, qvFigureGetPenColor, FigureGetPenColor, Same)
QV_FIGURE_GET(int32_t, qvFigureGetBrushColor, FigureGetBrushColor, Same)
QV_FIGURE_GET(int32_t, qvFigureGetPenStyle, FigureGetPenStyle, Same)
QV_FIGURE_GET(int32_t, qvFigureGetBrushStyle, FigureGetBrushStyle, Same)
QV_FIGURE_GET(int32_t, qvFigureGetRowStyle, FigureGetRowStyle, Same)
QV_FIGURE_GET(int32_t, qvFigureGetPenWidth, FigureGetPenWidth, Same)

extern "C" QV_API const char* qvFigureGetInfo(int32_t figure) noexcept
{
    // Follows the rule of qvFigureGetName: the pointer is to the figure's own string, and
    // qvFigureSetInfo can make it stale.
    return Guarded<const char*>([&](TQuarvel& q) { return Kept<TFigure>(q, figure, &TFigure::Info); });
}

QV_FIGURE_GET(double, qvFigureGetAngle, FigureGetAngle, Same)
QV_FIGURE_GET(int32_t, qvFigureGetLayerHandle, FigureGetLayerHandle, Same)
QV_FIGURE_GET(int32_t, qvFigureGetDiagonal, FigureGetDiagonal, Same)
QV_FIGURE_GET(int32_t, qvFigureGetLockMove, FigureGetLockMove, Same)
QV_FIGURE_GET(int32_t, qvFigureGetLockModify, FigureGetLockModify, Same)
QV_FIGURE_GET(int32_t, qvFigureGetSelected, FigureGetSelected, Same)

extern "C" QV_API int32_t qvFigureTestPoint(int32_t figure, const qvDoublePoint* point) noexcept
{
    // A null point ends the && before the drawing is asked. The && also makes the result a bool,
    // so the caller gets exactly 0 or 1, and 0 does not tell a miss from a missing point.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(point && Ops(q).FigureTestPoint(Id(figure), ToPoint(*point))); });
}

extern "C" QV_API int32_t qvFigureTestRect(int32_t figure, const qvDoubleRect* rect) noexcept
{
    // As with the point test, a null rectangle gives 0 without a lookup, and the answer is 0 or 1.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(rect && Ops(q).FigureTestRect(Id(figure), ToRect(*rect))); });
}

// The handle goes out as an int32_t and comes back in through Id in qvFigureSetRgnHandle.
QV_FIGURE_GET(int32_t, qvFigureGetRgnHandle, FigureGetRgnHandle, Same)

// ---- acting on any figure -----------------------------------------------------------------------------

QV_FIGURE_ACT(qvFigureSelect, FigureSelect)
QV_FIGURE_ACT(qvFigureSelectAsRotate, FigureSelectAsRotate)
QV_FIGURE_ACT(qvFigureDeSelect, FigureDeSelect)
QV_FIGURE_ACT(qvFigureEdit, FigureEdit)

extern "C" QV_API void qvFigureMove(int32_t figure, double dx, double dy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureMove(Id(figure), dx, dy); });
}

extern "C" QV_API void qvFigureRotate(int32_t figure, double angle) noexcept
{
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureRotate(Id(figure), angle); });
}

extern "C" QV_API void qvFigureRotateByPoint(int32_t figure, double angle, const qvDoublePoint* centre) noexcept
{
    // The adapter takes the centre before the angle, the reverse of the exported order. A null
    // centre leaves the figure unturned; it does not fall back to the figure's own centre.
    Guarded<void>([&](TQuarvel& q) { WithPoint(centre, [&](TDoublePoint c) { Ops(q).FigureRotateByPoint(Id(figure), c, angle); }); });
}

extern "C" QV_API void qvFigureMirror(int32_t figure, const qvDoublePoint* p1, const qvDoublePoint* p2) noexcept
{
    // The axis needs two points, so both are checked together in place of WithPoint. With either
    // one null the figure stays as it is.
    Guarded<void>([&](TQuarvel& q) {
        if (p1 && p2)
            Ops(q).FigureMirror(Id(figure), ToPoint(*p1), ToPoint(*p2));
    });
}

extern "C" QV_API void qvFigureScale(int32_t figure, double sx, double sy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureScale(Id(figure), sx, sy); });
}

extern "C" QV_API void qvFigureScaleByPoint(int32_t figure, double sx, double sy,
                                            const qvDoublePoint* centre) noexcept
{
    // The centre comes last in the exported function but goes before the factors in the adapter's
    // call.
    Guarded<void>([&](TQuarvel& q) { WithPoint(centre, [&](TDoublePoint c) { Ops(q).FigureScaleByPoint(Id(figure), c, sx, sy); }); });
}

// ---- setting ----------------------------------------------------------------------------------------

QV_FIGURE_SET(qvFigureSetFontName, FigureSetFontName, const char*, Text)
QV_FIGURE_SET(qvFigureSetFontBold, FigureSetFontBold, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetFontItalic, FigureSetFontItalic, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetFontUnderline, FigureSetFontUnderline, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetFontStrike, FigureSetFontStrike, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetFontSize, FigureSetFontSize, double, Same)
QV_FIGURE_SET(qvFigureSetFontCharset, FigureSetFontCharset, int32_t, Same)
QV_FIGURE_SET(qvFigureSetFontColor, FigureSetFontColor, int32_t, Same)
QV_FIGURE_SET(qvFigureSetPenColor, FigureSetPenColor, int32_t, Same)
QV_FIGURE_SET(qvFigureSetBrushColor, FigureSetBrushColor, int32_t, Same)
QV_FIGURE_SET(qvFigureSetPenStyle, FigureSetPenStyle, int32_t, LowByte)
QV_FIGURE_SET(qvFigureSetBrushStyle, FigureSetBrushStyle, int32_t, LowByte)
QV_FIGURE_SET(qvFigureSetRowStyle, FigureSetRowStyle, int32_t, LowByte)
QV_FIGURE_SET(qvFigureSetPenWidth, FigureSetPenWidth, int32_t, Same)

extern "C" QV_API void qvFigureSetPoint(int32_t figure, int32_t n, const qvDoublePoint* point) noexcept
{
    // The point is read before the operation starts, and n is handed on unchanged.
    Guarded<void>([&](TQuarvel& q) { WithPoint(point, [&](TDoublePoint p) { Ops(q).FigureSetPoint(Id(figure), n, p); }); });
}

// Text values go through Text and flags through AsBool, while layer and region handles go through
// Id so that they arrive as THandle.
QV_FIGURE_SET(qvFigureSetInfo, FigureSetInfo, const char*, Text)
QV_FIGURE_SET(qvFigureSetAngle, FigureSetAngle, double, Same)
QV_FIGURE_SET(qvFigureSetLayerHandle, FigureSetLayerHandle, int32_t, Id)
QV_FIGURE_SET(qvFigureSetDiagonal, FigureSetDiagonal, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetLockMove, FigureSetLockMove, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetLockModify, FigureSetLockModify, int32_t, AsBool)
QV_FIGURE_SET(qvFigureSetRgnHandle, FigureSetRgnHandle, int32_t, Id)

// ---- device coordinates ----------------------------------------------------------------------------

extern "C" QV_API void qvGetDCPoint(qvDoublePoint* point, const qvDoublePoint* world) noexcept
{
    // No figure is involved. With a null world point the output record is not written at all, so
    // the caller's old contents stay. The input is converted to a value before the output is
    // written, so both addresses may be the same record.
    Guarded<void>([&](TQuarvel& q) { WithPoint(world, [&](TDoublePoint p) { WriteOut(point, ToRecord(Ops(q).GetDCPoint(p))); }); });
}

extern "C" QV_API int32_t qvGetDCLen(double length) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(Ops(q).GetDCLen(length)); });
}

// ---- groups and blocks ---------------------------------------------------------------------------

QV_FIGURE_GET(int32_t, qvFigureGrpGetFigureCount, FigureGrpGetFigureCount, Same)

extern "C" QV_API int32_t qvFigureGrpGetFigureHandle(int32_t figure, int32_t index) noexcept
{
    // The first argument is the group's handle and the second a position in it. The result is a
    // figure handle that can be passed to the other functions.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(Ops(q).FigureGrpGetFigureHandle(Id(figure), index)); });
}

QV_FIGURE_GET(int32_t, qvFigureGrpGetCombined, FigureGrpGetCombined, Same)
QV_FIGURE_SET(qvFigureGrpSetCombined, FigureGrpSetCombined, int32_t, AsBool)
QV_FIGURE_ACT(qvFigureGrpUngroup, FigureGrpUngroup)

extern "C" QV_API const char* qvFigureBlockGetBlockname(int32_t figure) noexcept
{
    // A live figure that is not a TBlock fails the cast in Kept and gives "", the same as a handle
    // that does not count.
    return Guarded<const char*>([&](TQuarvel& q) { return Kept<TBlock>(q, figure, &TBlock::BlockName); });
}

// ---- lines and polylines -------------------------------------------------------------------------

QV_FIGURE_GET(int32_t, qvFigureGetJoin1, FigureGetJoin1, Same)
QV_FIGURE_GET(int32_t, qvFigureGetJoin2, FigureGetJoin2, Same)
QV_FIGURE_SET(qvFigureSetJoin1, FigureSetJoin1, int32_t, Id)
QV_FIGURE_SET(qvFigureSetJoin2, FigureSetJoin2, int32_t, Id)
QV_FIGURE_GET(int32_t, qvFigureGetClosed, FigureGetClosed, Same)
QV_FIGURE_SET(qvFigureSetClosed, FigureSetClosed, int32_t, AsBool)

extern "C" QV_API void qvFigureGetControlPoint(qvDoublePoint* point, int32_t figure, int32_t n,
                                               int32_t second) noexcept
{
    // The last argument is a flag that becomes a bool, not a point number.
    Guarded<void>([&](TQuarvel& q) { WriteOut(point, ToRecord(Ops(q).FigureGetControlPoint(Id(figure), n, AsBool(second)))); });
}

extern "C" QV_API void qvFigureSetControlPoints(int32_t figure, int32_t n, const qvDoublePoint* p1,
                                                const qvDoublePoint* p2) noexcept
{
    // The two points are set in one operation, so one null address refuses both and the segment
    // never gets half of a pair.
    Guarded<void>([&](TQuarvel& q) {
        if (p1 && p2)
            Ops(q).FigureSetControlPoints(Id(figure), n, ToPoint(*p1), ToPoint(*p2));
    });
}

extern "C" QV_API int32_t qvFigureGetSegmentType(int32_t figure, int32_t n) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(Ops(q).FigureGetSegmentType(Id(figure), n)); });
}

extern "C" QV_API void qvFigureSetSegmentType(int32_t figure, int32_t n, int32_t kind) noexcept
{
    // The kind passes through LowByte, as the pen, brush and arc styles do in their setters.
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureSetSegmentType(Id(figure), n, LowByte(kind)); });
}

extern "C" QV_API void qvFigureInvertArcSegment(int32_t figure, int32_t n) noexcept
{
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureInvertArcSegment(Id(figure), n); });
}

QV_FIGURE_ACT(qvFigureConvertPLBezier, FigureConvertPLBezier)
QV_FIGURE_ACT(qvFigureConvertPLPolyline, FigureConvertPLPolyline)

// ---- ellipses and arcs ---------------------------------------------------------------------------

QV_FIGURE_GET(double, qvFigureGetElpALen, FigureGetElpALen, Same)
QV_FIGURE_GET(double, qvFigureGetElpBLen, FigureGetElpBLen, Same)
QV_FIGURE_GET(int32_t, qvFigureGetArcStyle, FigureGetArcStyle, Same)
QV_FIGURE_SET(qvFigureSetArcStyle, FigureSetArcStyle, int32_t, LowByte)
QV_FIGURE_ACT(qvFigureInvertArc, FigureInvertArc)
QV_FIGURE_GET(double, qvFigureGetArcSAngle, FigureGetArcSAngle, Same)
QV_FIGURE_GET(double, qvFigureGetArcFAngle, FigureGetArcFAngle, Same)

extern "C" QV_API void qvFigureSetArcAngles(int32_t figure, double start, double finish) noexcept
{
    // Both angles go in together, while they are read back by two separate getters.
    Guarded<void>([&](TQuarvel& q) { Ops(q).FigureSetArcAngles(Id(figure), start, finish); });
}

// ---- rich text, pictures, texts -----------------------------------------------------------------

extern "C" QV_API const char* qvFigureGetRichText(int32_t figure) noexcept
{
    // Separate from the buffer of qvFigureGetFontName, so a font name and a rich text can be held
    // at the same time. A second rich text replaces the first.
    static std::string buffer;
    return Guarded<const char*>([&](TQuarvel& q) { return BuiltText(buffer, Ops(q).FigureGetRichText(Id(figure))); });
}

QV_FIGURE_SET(qvFigureSetRichText, FigureSetRichText, const char*, Text)

extern "C" QV_API const char* qvFigureGetPictureName(int32_t figure) noexcept
{
    return Guarded<const char*>([&](TQuarvel& q) {
        // Tries the figure as a TBMPObject first. The result is "" when it is not one or has no
        // file name.
        const char* name = Kept<TBMPObject>(q, figure, &TBMPObject::FileName);
        // Reading *name needs no null test because Kept never returns null. A TWMFObject named
        // a.wmf gives "" from the first lookup and a.wmf from this one; a figure of neither class
        // gives "" twice.
        return *name ? name : Kept<TWMFObject>(q, figure, &TWMFObject::FileName);
    });
}

QV_FIGURE_GET(int32_t, qvFigureGetTransparent, FigureGetTransparent, Same)
QV_FIGURE_SET(qvFigureSetTransparent, FigureSetTransparent, int32_t, AsBool)
QV_FIGURE_ACT(qvFigureFlipHorz, FigureFlipHorz)
QV_FIGURE_ACT(qvFigureFlipVert, FigureFlipVert)
QV_FIGURE_ACT(qvFigureSkewBitmap, FigureSkewBitmap)
QV_FIGURE_SET(qvFigureSaveBitmapToFile, FigureSaveBitmapToFile, const char*, Text)
QV_FIGURE_SET(qvFigureLoadBitmapFromFile, FigureLoadBitmapFromFile, const char*, Text)

extern "C" QV_API const char* qvFigureGetText(int32_t figure) noexcept
{
    // TText::Text is the figure's member and has nothing to do with the converter Text above.
    return Guarded<const char*>([&](TQuarvel& q) { return Kept<TText>(q, figure, &TText::Text); });
}

// Here Text is the converter. Setting a new text can make a pointer obtained earlier from
// qvFigureGetText stale.
QV_FIGURE_SET(qvFigureSetText, FigureSetText, const char*, Text)
