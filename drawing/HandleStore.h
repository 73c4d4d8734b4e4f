#pragma once
// The handles of a view's selection. The objects live in blocks that never
// move (each filled up to the room it was made with, the next one twice as
// large up to a limit): a selection of a million figures makes millions of
// handles on each repaint, which one allocation each, or one per few, would
// dominate. Removed objects wait for the next ones made; the blocks go once
// no handle is left.

#include "figures/DrawingServices.h"
#include "figures/Figure.h"
#include "figures/HandleMarks.h"
#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "geometry/BlockHeap.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace orvane {

class THandleBatch;

// Handle objects that never move, up to the room a block was made with.
using THandleBlock = std::vector<TModPoint, TLargePageAllocator<TModPoint>>;

class THandleStore {
public:
    // A handle of Figure with the values of Spec, listed last.
    TModPoint* Add(TFigure* figure, const THandleSpec& spec);
    // Takes the handle out of the list, its object kept for the next one
    // made; false when it is not listed here.
    bool Remove(TModPoint* handle);
    // Whether the list holds exactly the handles of Figures, figure by
    // figure, in their order.
    bool ListedAs(const TFigureList& figures) const;
    // Every listed handle goes (Given sees each first), its object kept for
    // the next ones made, the first of them used again first.
    void GiveAllBack(const std::function<void(TModPoint*)>& given);
    // With no handle listed, the objects and their blocks go.
    void ReleaseIfEmpty();
    // The handles in the order they were made.
    std::vector<TModPoint*> List() const;
    size_t Count() const { return count_; }
    // The handles the batches made, listed last, batch by batch in the
    // order made, their objects kept here from now on; the batches are left
    // empty.
    void Take(std::span<THandleBatch> batches);
    // The first listed handle for which Test holds, else null.
    template <class Test>
    TModPoint* Find(Test test) const
    {
        for (TModPoint* handle : slots_)
            if (handle && test(*handle))
                return handle;
        return nullptr;
    }
    void Clear();

    // Whether the figure's handles are markers and legs alone and are made
    // by its class's own BuildHandles (no class derived from one of ours:
    // its owner may draw or make anything).
    static bool PlainHandles(const TFigure& figure);

private:
    friend class THandleBatch;
    void compact();
    // A fresh object with the values of Spec, in the last block, or in a
    // new one twice as large (up to a limit) when that block is full.
    static TModPoint* makeIn(std::vector<THandleBlock>& blocks, TFigure* figure, const THandleSpec& spec);

    std::vector<THandleBlock> blocks_;
    // Handles in creation order; removed ones leave a null slot until compaction.
    std::vector<TModPoint*, TLargePageAllocator<TModPoint*>> slots_;
    // The slot after the handle removed last: the search for the next one
    // starts there.
    size_t cursor_ = 0;
    size_t count_ = 0;
    std::vector<TModPoint*> spare_;
};

// A figure's handles made again into the objects it had: while a refill is
// open on a thread, each handle the figure makes there takes its next
// object, in order, with the values it is made with (as a handle made anew
// has them). The handle list of the drawing is left as it is: it holds the
// same objects in the same order when the figure makes as many handles as
// it had. Nothing else is shared, so the figures of a large selection can
// be refilled on several threads.
class THandleRefill {
public:
    // Opens on the calling thread for Figure, whose handle list is emptied
    // (its objects kept here); a blinking handle takes the blink's phase.
    THandleRefill(TFigure* figure, bool blinkHidden);
    ~THandleRefill();
    THandleRefill(const THandleRefill&) = delete;
    THandleRefill& operator=(const THandleRefill&) = delete;

    // The refill open on the calling thread, or null.
    static THandleRefill* Open();
    // The figure's next object with the values of Spec; null (the refill
    // then failed) for another figure or when the figure had no more.
    TModPoint* Next(TFigure* figure, const THandleSpec& spec);
    // Whether the figure made its handles again into each object it had,
    // and asked for no more.
    bool Whole() const { return !failed_ && next_ == count_; }

private:
    TFigure* figure_;
    bool blinkHidden_;
    THandleRefill* outer_;
    size_t count_ = 0;
    size_t next_ = 0;
    bool failed_ = false;
};

// Room in List for the most marks the handles of the figures First to End
// can keep, taken at once by the thread that fills it: a first large
// selection's list does not grow, copying what it holds into fresh memory
// twice its size. A handle's marker keeps up to two marks (a cross is
// its upright and its bar), and a polyline's handle up to two legs besides;
// room past the marks kept is never touched.
void ReserveHandleMarks(THandleMarks::TMarkList& list, const TFigureList& figures, size_t first,
                        size_t end);

// Keeps in List the marks the handles of the figures First to End draw, in
// that order, each figure's in the mode of its layer (Modes.Of; none on a
// hidden layer), their room taken at once: what drawing them one after
// another would draw. False when a figure drew something besides marks.
template <class TModes>
bool KeepHandleMarks(TQVDrawEngine& engine, const TModes& modes, const TFigureList& figures, size_t first, size_t end,
                     THandleMarks::TMarkList& list)
{
    ReserveHandleMarks(list, figures, first, end);
    THandleMarks marks(engine);
    marks.KeepAside(&list);
    for (size_t i = first; i < end; ++i) {
        TFigure* figure = figures[i];
        const uint8_t mode = modes.Of(figure);
        if (mode != lmHidden)
            figure->DrawHandles(engine, mode == lmGrayed);
    }
    return !marks.DrewOther();
}

// Handles made on a thread into objects of their own: while a batch is open
// on a thread, each handle made there is a new object of the batch, in
// blocks that never move. A store takes the batch afterwards, so the
// figures of a large selection can have their first handles made on several
// threads, a batch each, the store taking the batches in the figures' order.
class THandleBatch {
public:
    // Room for about Expected handles in its first block.
    explicit THandleBatch(size_t expected) : expected_(expected) {}
    THandleBatch(const THandleBatch&) = delete;
    THandleBatch& operator=(const THandleBatch&) = delete;
    THandleBatch(THandleBatch&&) = default;
    THandleBatch& operator=(THandleBatch&&) = default;

    // The batch open on the calling thread while it lasts; a blinking
    // handle made there takes the blink's phase.
    class TOpen {
    public:
        TOpen(THandleBatch& batch, bool blinkHidden);
        ~TOpen();
        TOpen(const TOpen&) = delete;
        TOpen& operator=(const TOpen&) = delete;

    private:
        THandleBatch* outer_;
        bool outerBlinkHidden_;
    };

    // The batch open on the calling thread, or null.
    static THandleBatch* Open();
    // A new object of the batch with the values of Spec.
    TModPoint* Add(TFigure* figure, const THandleSpec& spec);
    size_t Count() const { return count_; }

private:
    friend class THandleStore;
    std::vector<THandleBlock> blocks_;
    size_t count_ = 0;
    size_t expected_ = 0;
};

} // namespace orvane
