#pragma once
// One undo step of the drawing document. The document creates a step for each
// undoable change, fills its lists with what the change touched and keeps it in
// its undo list; what each kind and each entry means belongs to the document's
// undo and redo logic.
//
// The step owns its three lists, not what they refer to: destroying it frees
// the lists only, and the document decides whether the figures and record
// snapshots in them are freed (it frees them before the step).

#include <cstdint>
#include <variant>
#include <vector>

namespace orvane {

class TFigure;       // the figure model, a higher layer: only referred to here
class TMemoryStream; // a figure's record snapshot

enum TUndoKind : uint8_t {
    ukModify = 0,  // Items changed in place; Old: record before; New: record after (filled by the first undo)
    ukInsert = 1,  // Items added
    ukDelete = 2,  // Items removed
    ukReorder = 3, // Items moved in z-order; Old: z-index before; New: z-index after
    ukGroup = 4,   // Items: the new group
    ukUngroup = 5, // Items: the dissolved groups
    ukClip = 6,    // Items: the bitmap; Old: its clip figure
    ukUnclip = 7,  // Items: the bitmap; Old: its former clip figure
    ukReplace = 8, // Items: the new figures; Old: the replaced figures
};

// Values of TUndoAction::Chain.
enum TUndoChain : int32_t {
    ucNone = 0,
    ucUndoOlder = 1, // undoing this step also undoes the next older step
    ucRedoNewer = 2, // redoing this step also redoes the next newer step
};

// An entry of Old and New: a record snapshot, a z-index or a figure, by kind.
using TUndoEntry = std::variant<TMemoryStream*, int32_t, TFigure*>;

// A line end that a step glued anew: end End (1 the first, 2 the last) of
// Line was glued to Before before the step and to After after it (either
// may be nothing). Undoing the step glues each end back to Before, the last
// noted first; redoing it glues them to After again.
struct TUndoGlue {
    TFigure* Line = nullptr;
    uint8_t End = 1;
    TFigure* Before = nullptr;
    TFigure* After = nullptr;
};

class TUndoAction {
public:
    explicit TUndoAction(uint8_t kind);
    TUndoAction(const TUndoAction&) = delete;
    TUndoAction& operator=(const TUndoAction&) = delete;
    ~TUndoAction();

    uint8_t Kind = 0;      // 0..8 (TUndoKind); any other kind is kept but means nothing
    int32_t Direction = 0; // reorder steps: 1 when reverted in reverse order
    std::vector<TFigure*> Items;
    std::vector<TUndoEntry> Old;
    std::vector<TUndoEntry> New;
    int32_t Chain = ucNone; // TUndoChain
    // The line ends the step glued anew, in the order it glued them: those
    // glued to figures that left the drawing with the step, and those of
    // the figures that came, and left, with it.
    std::vector<TUndoGlue> Glue;
    // Modify steps of a move: an item whose Old record is empty, or that
    // comes after every entry of Old (a move lists the items it keeps so
    // after those with records), is undone by moving it back by the offset
    // and redone by moving it by the offset again (the move made sure that
    // both land exactly where it was). New pairs with Old alike.
    double OffsetX = 0;
    double OffsetY = 0;
};

} // namespace orvane
