/* The host interface of Orvane: the flat C functions through which a
 * library loaded into the program (a plug-in, or any code that finds the
 * functions with dlsym) drives the program's drawing component.
 *
 * Every function is listed once, in one of the list files that
 * hostapi/qvlists.h gathers, as QV_FUNC(result type, name, (parameters)).
 * Here each row becomes a declaration; the tests' list of names, the
 * plug-in side's binding and the fuzz harness expand the same rows with a
 * QV_FUNC of their own (define QV_FUNC, include hostapi/qvlists.h,
 * undefine it), so none of them can drift from this header.
 *
 * Conventions shared by every function:
 * - Integers, colours, counts, indices, handles, Booleans and enumerations
 *   are int32_t. A Boolean or enumeration argument counts by its low byte
 *   only (256 is False, 257 True); a Boolean result is 0 or 1.
 * - Doubles are double. World coordinates are millimetres.
 * - Texts are UTF-8, zero-terminated. A null text argument reads as the
 *   empty text; the function copies what it needs. A text result is never
 *   null and belongs to the program: text mirroring a string that the
 *   drawing keeps stays valid until that string changes, text built for
 *   the call until the next call of the same function.
 * - Figure and layer handles are 32-bit ids, never addresses; 0 is none.
 *   An id that is not a live object of the bound drawing acts as 0.
 * - Out-values are pointers; a null pointer is ignored, a record is written
 *   whole, and a call that fails before its result leaves them unchanged.
 * - Until a component is bound (qvSetControlForPlugins), and whenever the
 *   operation fails, a function does nothing and gives its zero result: 0,
 *   False, 0.0 or the empty text. No exception ever leaves a function.
 * - Call them on the program's GUI thread only.
 */
#ifndef ORVANE_HOSTAPI_QV_H
#define ORVANE_HOSTAPI_QV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A world point: millimetres; Z is 0 for plane figures. 24 bytes. */
typedef struct qvDoublePoint {
    double X, Y, Z;
} qvDoublePoint;

/* A world rectangle in millimetres. 32 bytes. */
typedef struct qvDoubleRect {
    double Left, Top, Right, Bottom;
} qvDoubleRect;

/* A device point in pixels. 8 bytes. */
typedef struct qvPoint {
    int32_t X, Y;
} qvPoint;

/* A device rectangle in pixels. 16 bytes. */
typedef struct qvRect {
    int32_t Left, Top, Right, Bottom;
} qvRect;

#if defined(__GNUC__) || defined(__clang__)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

#ifdef __cplusplus
#define QV_FUNC(result, name, params) QV_API result name params noexcept;
#else
#define QV_FUNC(result, name, params) QV_API result name params;
#endif
#include "hostapi/qvlists.h"
#undef QV_FUNC

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(qvDoublePoint) == 24, "qvDoublePoint is X, Y, Z as doubles");
static_assert(sizeof(qvDoubleRect) == 32, "qvDoubleRect is four doubles");
static_assert(sizeof(qvPoint) == 8, "qvPoint is two 32-bit integers");
static_assert(sizeof(qvRect) == 16, "qvRect is four 32-bit integers");
#endif

#endif /* ORVANE_HOSTAPI_QV_H */
