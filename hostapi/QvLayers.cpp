// The layer, undo and selection functions: each forwards to one operation
// of the bound drawing. Figure handles that are not live figures of the
// bound drawing make the function do nothing (or give its zero result); a
// null point or rectangle does the same.

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include "drawing/Quarvel.h"
#include "figures/Layer.h"

#include <string>

using namespace orvane;
using namespace orvane::hostapi;

namespace {

// A caller's point or rectangle; a null address refuses the call.
TDoublePoint pointIn(const qvDoublePoint* p)
{
    // The throw happens while the arguments are being built, so the drawing's operation never
    // starts. It must be caught inside Guarded, because the exported functions are noexcept and an
    // exception leaving one would end the program. Call this only inside a guarded lambda.
    if (!p)
        throw std::invalid_argument("no point");
    return ToPoint(*p);
}

// Works as pointIn does, for a rectangle, and has the same need to be called under the guard.
TDoubleRect rectIn(const qvDoubleRect* r)
{
    if (!r)
        throw std::invalid_argument("no rectangle");
    return ToRect(*r);
}

// Gives a figure out as its user handle, the number the caller can pass back to FigureOf. Null
// becomes 0, so operations that may find or make no figure can be wrapped without a test of their
// own.
int32_t handleOf(const TFigure* figure)
{
    return figure ? int32_t(figure->UserHandle()) : 0;
}

// The four extents in the order the callers get them.
void writeBounds(double maxX, double maxY, double minX, double minY, double* outMaxX, double* outMaxY,
                 double* outMinX, double* outMinY)
{
    // The maxima come before the minima, both in the values and in the addresses. All eight
    // arguments follow the same order, and since they are all doubles or double pointers, the
    // compiler would not notice a swap.
    WriteOut(outMaxX, maxX);
    WriteOut(outMaxY, maxY);
    WriteOut(outMinX, minX);
    WriteOut(outMinY, minY);
}

} // namespace

// ---- layers and undo ----------------------------------------------------------------------------

extern "C" QV_API int32_t qvNewLayer(const char* name) noexcept
{
    // The new layer's result is returned to the caller as int32_t.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.NewLayer(AsText(name))); });
}

extern "C" QV_API int32_t qvDeleteLayer(const char* name) noexcept
{
    // Deletes by name; qvDeleteLayerWithNbr below does it by number. Each calls its own operation,
    // without turning one key into the other here.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.DeleteLayer(AsText(name))); });
}

extern "C" QV_API int32_t qvDeleteLayerWithNbr(int32_t layer) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.DeleteLayerWithNbr(layer)); });
}

extern "C" QV_API void qvDeleteAllUserLayers(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DeleteAllUserLayers(); });
}

extern "C" QV_API int32_t qvGetLayerNbr(const char* name) noexcept
{
    // Turns a name into the number that the other layer functions take.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetLayerNbr(AsText(name))); });
}

extern "C" QV_API const char* qvGetLayerName(int32_t layer) noexcept
{
    // The name is built for the call and kept in this buffer. Asking for a second layer's name
    // overwrites the first, so a caller comparing two names must copy one.
    static std::string buffer;
    return Guarded<const char*>([&](TQuarvel& q) { return BuiltText(buffer, q.GetLayerName(layer)); });
}

extern "C" QV_API int32_t qvGetLayerHandle(int32_t layer) noexcept
{
    // Turns a layer number into the layer's handle. The two are not interchangeable: the functions
    // around this one take the number.
    return Guarded<int32_t>([&](TQuarvel& q) {
        const TLayer* found = q.GetLayerHandle(layer);
        // A number with no layer gives null, which is reported as 0 instead of being followed.
        return found ? int32_t(found->Handle()) : 0;
    });
}

extern "C" QV_API int32_t qvGetLayerVisible(int32_t layer) noexcept
{
    // The int32_t cast makes a bool answer 1 or 0. A call that fails also gives 0, so 0 alone does
    // not prove that the layer exists and is hidden.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetLayerVisible(layer)); });
}

extern "C" QV_API int32_t qvGetLayerGrayed(int32_t layer) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetLayerGrayed(layer)); });
}

extern "C" QV_API void qvShowLayer(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ShowLayer(layer); });
}

extern "C" QV_API void qvHideLayer(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.HideLayer(layer); });
}

extern "C" QV_API void qvGrayLayer(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.GrayLayer(layer); });
}

extern "C" QV_API void qvExHideLayer(int32_t layer) noexcept
{
    // A different operation from HideLayer, not the same one with another argument, so the two
    // calls cannot be swapped freely.
    Guarded<void>([&](TQuarvel& q) { q.ExHideLayer(layer); });
}

extern "C" QV_API void qvExGrayLayer(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ExGrayLayer(layer); });
}

extern "C" QV_API void qvShowAllLayers(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ShowAllLayers(); });
}

extern "C" QV_API void qvHideAllLayers(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.HideAllLayers(); });
}

extern "C" QV_API void qvMergeAllLayers(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.MergeAllLayers(); });
}

extern "C" QV_API void qvMergeVisibleLayers(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.MergeVisibleLayers(); });
}

extern "C" QV_API void qvCalibrateLayerScale(const qvDoublePoint* p1, const qvDoublePoint* p2,
                                             int32_t unit) noexcept
{
    // Either point being null stops the call before the scale is touched. The unit keeps only its
    // low 8 bits.
    Guarded<void>([&](TQuarvel& q) { q.CalibrateLayerScale(pointIn(p1), pointIn(p2), uint8_t(unit)); });
}

extern "C" QV_API void qvUnDo(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.UnDo(); });
}

extern "C" QV_API void qvReDo(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ReDo(); });
}

extern "C" QV_API void qvClearUndoList(void) noexcept
{
    // Empties the list that qvUnDo works from, so earlier steps can no longer be taken back.
    Guarded<void>([&](TQuarvel& q) { q.ClearUndoList(); });
}

// ---- selecting ----------------------------------------------------------------------------------------

extern "C" QV_API void qvSelectAll(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SelectAll(layer); });
}

extern "C" QV_API void qvDeselectAll(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DeselectAll(layer); });
}

extern "C" QV_API void qvInvertSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.InvertSelection(); });
}

extern "C" QV_API void qvSelectFigure(int32_t figure) noexcept
{
    // A handle that is not a live figure leaves the selection as it was, and the caller is not
    // told.
    Guarded<void>([&](TQuarvel& q) {
        if (TFigure* f = FigureOf(q, figure))
            q.SelectFigure(f);
    });
}

extern "C" QV_API void qvDeSelectFigure(int32_t figure) noexcept
{
    // Same test as in qvSelectFigure, so that null never reaches the drawing.
    Guarded<void>([&](TQuarvel& q) {
        if (TFigure* f = FigureOf(q, figure))
            q.DeSelectFigure(f);
    });
}

extern "C" QV_API int32_t qvSelectByPoint(int32_t layer, double x, double y, int32_t add) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.SelectByPoint(layer, x, y, AsBool(add))); });
}

extern "C" QV_API int32_t qvSelectByFigure(int32_t layer, int32_t figure, int32_t toggle) noexcept
{
    // The && keeps a null figure away from the drawing and also turns the result into exactly 0 or
    // 1. A 0 can mean either a handle that does not count or a selection that was not made.
    return Guarded<int32_t>([&](TQuarvel& q) {
        TFigure* f = FigureOf(q, figure);
        return int32_t(f && q.SelectByFigure(layer, f, AsBool(toggle)));
    });
}

extern "C" QV_API int32_t qvSelectWithInArea(int32_t layer, const qvDoubleRect* area, int32_t add) noexcept
{
    // A null area throws in rectIn before SelectWithInArea runs, so the old selection stays even
    // when add is 0, and the result is 0.
    return Guarded<int32_t>(
        [&](TQuarvel& q) { return int32_t(q.SelectWithInArea(layer, rectIn(area), AsBool(add))); });
}

extern "C" QV_API int32_t qvDoMagicWand(int32_t layer, double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.DoMagicWand(layer, x, y)); });
}

extern "C" QV_API int32_t qvGetSelectedHandle(int32_t index) noexcept
{
    // An index for which the drawing gives no figure comes back as 0, so a caller can stop a loop
    // on 0.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.GetSelectedHandle(index)); });
}

extern "C" QV_API int32_t qvIsTextSelected(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.IsTextSelected()); });
}

extern "C" QV_API void qvRefreshSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.RefreshSelection(); });
}

extern "C" QV_API void qvReselect(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.Reselect(); });
}

extern "C" QV_API void qvLockSelChange(void) noexcept
{
    // Sets a plain flag on the control and does not count. Two locks followed by one unlock leave
    // it unlocked, so nested users have to agree on who unlocks.
    Guarded<void>([&](TQuarvel& q) { q.LockSelChange = true; });
}

extern "C" QV_API void qvUnLockSelChange(void) noexcept
{
    // Clears the flag whoever set it; an unlock with no lock before it changes nothing.
    Guarded<void>([&](TQuarvel& q) { q.LockSelChange = false; });
}

extern "C" QV_API void qvGetSelectionBoundS(double* maxX, double* maxY, double* minX, double* minY) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // The zeros are what the caller gets if the operation leaves the values alone. Working on
        // locals also means the caller's variables are written only after the operation has
        // returned, never partly when it throws.
        double x2 = 0, y2 = 0, x1 = 0, y1 = 0;
        // The arguments go maxima first, so x2 and y2 hold the maxima and x1 and y1 the minima, in
        // the order writeBounds expects.
        q.GetSelectionBounds(x2, y2, x1, y1);
        writeBounds(x2, y2, x1, y1, maxX, maxY, minX, minY);
    });
}

extern "C" QV_API void qvGetDrawingBounds(double* maxX, double* maxY, double* minX, double* minY) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // Same pattern as for the selection: start from zeros, let the drawing fill the locals,
        // then write out, maxima first.
        double x2 = 0, y2 = 0, x1 = 0, y1 = 0;
        q.GetDrawingBounds(x2, y2, x1, y1);
        writeBounds(x2, y2, x1, y1, maxX, maxY, minX, minY);
    });
}

// ---- the common style of the selection --------------------------------------------------------------

extern "C" QV_API int32_t qvGetSlcPenStyle(void) noexcept
{
    // This getter and those below ask the drawing for one value for the whole selection. What a
    // mixed or empty selection gives is decided there, not here.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcPenStyle()); });
}

extern "C" QV_API int32_t qvGetSlcPenWidth(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcPenWidth()); });
}

extern "C" QV_API int32_t qvGetSlcPenColor(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcPenColor()); });
}

extern "C" QV_API int32_t qvGetSlcRowStyle(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcRowStyle()); });
}

extern "C" QV_API int32_t qvGetSlcBrushStyle(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcBrushStyle()); });
}

extern "C" QV_API int32_t qvGetSlcBrushColor(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcBrushColor()); });
}

extern "C" QV_API int32_t qvGetSlcFontColor(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcFontColor()); });
}

extern "C" QV_API const char* qvGetSlcFontName(void) noexcept
{
    // Not shared with qvGetLayerName, so a font name and a layer name can be held together. The
    // next call of this function replaces the text.
    static std::string buffer;
    return Guarded<const char*>([&](TQuarvel& q) { return BuiltText(buffer, q.GetSlcFontName()); });
}

extern "C" QV_API double qvGetSlcFontSize(void) noexcept
{
    // The size is already returned as a double, so no cast is needed as in the integer getters.
    return Guarded<double>([&](TQuarvel& q) { return q.GetSlcFontSize(); });
}

extern "C" QV_API int32_t qvGetSlcFontBold(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcFontBold()); });
}

extern "C" QV_API int32_t qvGetSlcFontItalic(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcFontItalic()); });
}

extern "C" QV_API int32_t qvGetSlcFontStrike(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcFontStrike()); });
}

extern "C" QV_API int32_t qvGetSlcPolylineClosed(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcPolylineClosed()); });
}

extern "C" QV_API int32_t qvGetSlcImageTransparent(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcImageTransparent()); });
}

extern "C" QV_API int32_t qvGetSlcImageClipped(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcImageClipped()); });
}

extern "C" QV_API int32_t qvGetSlcLineBounded(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcLineBounded()); });
}

extern "C" QV_API int32_t qvGetSlcArcStyle(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSlcArcStyle()); });
}

extern "C" QV_API void qvModifyFontName(const char* name) noexcept
{
    // This and the qvModify functions below change the selected figures; to change one figure by
    // handle, use the qvFigureSet functions.
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontName(AsText(name)); });
}

extern "C" QV_API void qvModifyFontBold(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontBold(AsBool(on)); });
}

extern "C" QV_API void qvModifyFontItalic(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontItalic(AsBool(on)); });
}

extern "C" QV_API void qvModifyFontUnderline(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontUnderline(AsBool(on)); });
}

extern "C" QV_API void qvModifyFontStrike(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontStrike(AsBool(on)); });
}

extern "C" QV_API void qvModifyFontSize(double height) noexcept
{
    // Handed on as given, with no range test or unit conversion here.
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontSize(height); });
}

extern "C" QV_API void qvModifyFontCharset(int32_t index) noexcept
{
    // The index into the charset table; one outside it changes nothing.
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontCharset(index); });
}

extern "C" QV_API void qvModifyFontColor(int32_t color) noexcept
{
    // The int32_t is converted to TColor with no check, so any number is accepted at this point.
    Guarded<void>([&](TQuarvel& q) { q.ModifyFontColor(TColor(color)); });
}

extern "C" QV_API void qvModifyPenColor(int32_t color) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyPenColor(TColor(color)); });
}

extern "C" QV_API void qvModifyBrushColor(int32_t color) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyBrushColor(TColor(color)); });
}

extern "C" QV_API void qvModifyPenWidth(int32_t width) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyPenWidth(width); });
}

extern "C" QV_API void qvModifyPenStyle(int32_t style) noexcept
{
    // Only the low 8 bits survive: 258 becomes 2 and -1 becomes 255. A number outside the range is
    // therefore not refused here but may turn into another style.
    Guarded<void>([&](TQuarvel& q) { q.ModifyPenStyle(uint8_t(style)); });
}

extern "C" QV_API void qvModifyBrushStyle(int32_t style) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyBrushStyle(uint8_t(style)); });
}

extern "C" QV_API void qvModifyRowStyle(int32_t style) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ModifyRowStyle(uint8_t(style)); });
}

extern "C" QV_API void qvSetSelectionHatch(int32_t kind, int32_t color, int32_t backColor, double distance) noexcept
{
    // The kind is cut to a byte and both colours become TColor, while the distance goes through
    // unchanged.
    Guarded<void>(
        [&](TQuarvel& q) { q.SetSelectionHatch(uint8_t(kind), TColor(color), TColor(backColor), distance); });
}

extern "C" QV_API void qvSetSelectionGradient(int32_t kind, int32_t color1, int32_t color2) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetSelectionGradient(uint8_t(kind), TColor(color1), TColor(color2)); });
}

extern "C" QV_API void qvSetSelectionTexture(int32_t texture, int32_t scale) noexcept
{
    // The texture number is cut to a byte, but the scale keeps its full 32 bits.
    Guarded<void>([&](TQuarvel& q) { q.SetSelectionTexture(uint8_t(texture), scale); });
}

extern "C" QV_API void qvSetSelectionCustomTexture(const char* fileName, int32_t scale) noexcept
{
    // Takes a file name in place of the texture number; the scale is passed as in
    // qvSetSelectionTexture.
    Guarded<void>([&](TQuarvel& q) { q.SetSelectionCustomTexture(AsText(fileName), scale); });
}

extern "C" QV_API void qvsetTransparentOfSelection(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetTransparentOfSelection(AsBool(on)); });
}

extern "C" QV_API void qvFlipImagesOfSelection(int32_t horizontal) noexcept
{
    // One flag covers both directions: 0 does not mean no flip, it picks the other axis.
    Guarded<void>([&](TQuarvel& q) { q.FlipImagesOfSelection(AsBool(horizontal)); });
}

extern "C" QV_API void qvArrangeArcStyleOfSelection(int32_t style) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ArrangeArcStyleOfSelection(uint8_t(style)); });
}

extern "C" QV_API void qvInvertArcsOfSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.InvertArcsOfSelection(); });
}

extern "C" QV_API void qvLockSelectionToMove(int32_t on) noexcept
{
    // Locks or releases according to the flag, unlike qvLockSelChange, which has a separate
    // function for unlocking.
    Guarded<void>([&](TQuarvel& q) { q.LockSelectionToMove(AsBool(on)); });
}

extern "C" QV_API void qvLockSelectionToModify(int32_t on) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.LockSelectionToModify(AsBool(on)); });
}

extern "C" QV_API void qvNameSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.NameSelection(); });
}

// ---- changing the selection -----------------------------------------------------------------------

extern "C" QV_API int32_t qvGroupSelection(void) noexcept
{
    // Returns the handle of the new group, or 0 when the drawing gives no group, for example for
    // the caller to pass to qvFigureGrpUngroup.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.GroupSelection()); });
}

extern "C" QV_API void qvUngroupSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.UngroupSelection(); });
}

extern "C" QV_API void qvOrderSelection(int32_t mode) noexcept
{
    // The mode is cut to its low 8 bits like the styles, so 256 acts as 0.
    Guarded<void>([&](TQuarvel& q) { q.OrderSelection(uint8_t(mode)); });
}

extern "C" QV_API void qvRemoveSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.RemoveSelection(); });
}

extern "C" QV_API void qvMoveSelection(double dx, double dy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.MoveSelection(dx, dy); });
}

extern "C" QV_API void qvMoveAll(double dx, double dy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.MoveAll(dx, dy); });
}

extern "C" QV_API void qvMoveAllSilent(double dx, double dy) noexcept
{
    // Takes the same arguments as qvMoveAll but calls a separate operation; choose between them by
    // what the drawing does in each.
    Guarded<void>([&](TQuarvel& q) { q.MoveAllSilent(dx, dy); });
}

extern "C" QV_API void qvRotateSelection(double angle, const qvDoublePoint* centre) noexcept
{
    // The drawing takes the centre first, the reverse of the exported order. A null centre turns
    // nothing; use qvRotateSelectionCenter to turn without giving a point.
    Guarded<void>([&](TQuarvel& q) { q.RotateSelection(pointIn(centre), angle); });
}

extern "C" QV_API void qvRotateSelectionCenter(double angle) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.RotateSelectionCenter(angle); });
}

extern "C" QV_API void qvMirrorSelection(const qvDoublePoint* p1, const qvDoublePoint* p2, int32_t copy) noexcept
{
    // Both ends of the axis are needed. If either is null, pointIn throws before MirrorSelection
    // starts, so no copy is made either.
    Guarded<void>([&](TQuarvel& q) { q.MirrorSelection(pointIn(p1), pointIn(p2), AsBool(copy)); });
}

extern "C" QV_API void qvScaleSelection(double sx, double sy, const qvDoublePoint* centre) noexcept
{
    // Here the centre stays last, unlike in the call made by qvFigureScaleByPoint.
    Guarded<void>([&](TQuarvel& q) { q.ScaleSelection(sx, sy, pointIn(centre)); });
}

extern "C" QV_API void qvScaleDrawing(double sx, double sy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ScaleDrawing(sx, sy); });
}

extern "C" QV_API void qvKnifeSelection(const qvDoublePoint* p1, const qvDoublePoint* p2) noexcept
{
    // Both ends of the cut are read before the operation starts, so a missing one leaves the
    // selection whole.
    Guarded<void>([&](TQuarvel& q) { q.KnifeSelection(pointIn(p1), pointIn(p2)); });
}

extern "C" QV_API void qvInterBreakSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.InterBreakSelection(); });
}

extern "C" QV_API void qvOffSetSelection(double distance) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.OffSetSelection(distance); });
}

extern "C" QV_API void qvDuplicateSelection(double dx, double dy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DuplicateSelection(dx, dy); });
}

extern "C" QV_API void qvDuplicateSelectionAsBezier(double dx, double dy) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DuplicateSelectionAsBezier(dx, dy); });
}

extern "C" QV_API void qvArrayRectSelection(double dx, double dy, int32_t columns, int32_t rows) noexcept
{
    // The exported order is steps and then counts, while the drawing wants counts first: dx 10, dy
    // 20, columns 3, rows 2 becomes ArrayRectSelection(3, 2, 10, 20). Numbers convert silently
    // between int and double, so the compiler would not report a mix-up.
    Guarded<void>([&](TQuarvel& q) { q.ArrayRectSelection(columns, rows, dx, dy); });
}

extern "C" QV_API void qvArrayPolarSelection(const qvDoublePoint* centre, double angle) noexcept
{
    // No number of copies is passed, only the centre and the angle. A null centre makes nothing.
    Guarded<void>([&](TQuarvel& q) { q.ArrayPolarSelection(pointIn(centre), angle); });
}

extern "C" QV_API void qvConvertSelectionToBezier(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ConvertSelectionToBezier(); });
}

extern "C" QV_API void qvCreateDimLinesOfSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CreateDimLinesOfSelection(); });
}

extern "C" QV_API void qvClearDimLinesOfSelection(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ClearDimLinesOfSelection(); });
}

extern "C" QV_API void qvCloseSelectedPolyline(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CloseSelectedPolyline(); });
}

extern "C" QV_API void qvOpenSelectedPolyline(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.OpenSelectedPolyline(); });
}

extern "C" QV_API void qvSimplfySelectedPolyline(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SimplfySelectedPolyline(); });
}

extern "C" QV_API void qvConvertPLToBezier(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ConvertPLToBezier(); });
}

extern "C" QV_API void qvConvertPLToPolyline(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ConvertPLToPolyline(); });
}

extern "C" QV_API int32_t qvMakeSelectedLinesPolyline(void) noexcept
{
    // Gives the handle of the resulting polyline, or 0 when no polyline was made.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.MakeSelectedLinesPolyline()); });
}

extern "C" QV_API int32_t qvWeldIntoPolyline(void) noexcept
{
    // Reports its result as qvMakeSelectedLinesPolyline does, with 0 for no figure.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.WeldIntoPolyline()); });
}

extern "C" QV_API void qvBoundSelectedLine(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.BoundSelectedLine(); });
}

extern "C" QV_API void qvBoundLineToFigures(int32_t line, int32_t figure1, int32_t figure2) noexcept
{
    // 0 for an end unjoins it; a handle that does not count does too.
    Guarded<void>([&](TQuarvel& q) {
        // Only the line has to be a live figure. The two ends are deliberately passed even when
        // FigureOf gives null, since null is how an end is unjoined: figure1 = 0 with a live
        // figure2 frees one end and joins the other.
        if (TFigure* l = FigureOf(q, line))
            q.BoundLineToFigures(l, FigureOf(q, figure1), FigureOf(q, figure2));
    });
}

extern "C" QV_API void qvBoundLinePoint(int32_t line, int32_t end, const qvDoublePoint* p) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // The point is looked at only once the line has been found. A null point then throws in
        // pointIn, so in both cases the line stays as it was. The end number goes on unchecked.
        if (TFigure* l = FigureOf(q, line))
            q.BoundLinePoint(l, end, pointIn(p));
    });
}

extern "C" QV_API void qvUnBoundLine(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.UnBoundLine(); });
}

extern "C" QV_API void qvClipSelBitmapToSelFigure(void) noexcept
{
    // Takes no handles: the bitmap and the figure to clip to must both be in the selection before
    // the call.
    Guarded<void>([&](TQuarvel& q) { q.ClipSelBitmapToSelFigure(); });
}

extern "C" QV_API void qvUnClipSelBitmap(void) noexcept
{
    // Also works on the selection, so the clipped bitmap has to be selected first.
    Guarded<void>([&](TQuarvel& q) { q.UnClipSelBitmap(); });
}
