// The handles of a view's selection: making, removing and listing them.

#include "drawing/HandleStore.h"

#include "figures/ClassMemo.h"
#include "geometry/BlockHeap.h"

#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <algorithm>
#include <typeinfo>

namespace orvane {

TModPoint* THandleStore::Add(TFigure* figure, const THandleSpec& spec)
{
    // A repaint makes every handle of the selection again: the objects of
    // the ones it removed are used again.
    TModPoint* handle = nullptr;
    if (spare_.empty()) {
        handle = makeIn(blocks_, figure, spec);
    } else {
        handle = spare_.back();
        spare_.pop_back();
        *handle = TModPoint(figure, spec.Kind, spec.Shape, spec.Color, spec.Size, spec.At.X, spec.At.Y,
                            spec.Index, spec.At.Z);
        handle->Hidden = spec.Hidden;
        handle->Blink = spec.Blink;
    }
    slots_.push_back(handle);
    ++count_;
    return handle;
}

TModPoint* THandleStore::makeIn(std::vector<THandleBlock>& blocks, TFigure* figure, const THandleSpec& spec)
{
    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
        // Twice the room of the last block, up to whole large pages.
        constexpr size_t FirstBlock = 256, LargestBlock = 3 * (size_t(2) << 20) / sizeof(TModPoint);
        const size_t room = blocks.empty() ? FirstBlock : std::min(LargestBlock, 2 * blocks.back().capacity());
        blocks.emplace_back().reserve(room);
    }
    THandleBlock& block = blocks.back();
    // Within the block's room: the objects already made stay where they are.
    TModPoint& handle = block.emplace_back(figure, spec.Kind, spec.Shape, spec.Color, spec.Size, spec.At.X,
                                                   spec.At.Y, spec.Index, spec.At.Z);
    handle.Hidden = spec.Hidden;
    handle.Blink = spec.Blink;
    return &handle;
}

void THandleStore::Take(std::span<THandleBatch> batches)
{
    size_t count = 0;
    for (const THandleBatch& batch : batches)
        count += batch.count_;
    slots_.reserve(slots_.size() + count);
    for (THandleBatch& batch : batches) {
        for (THandleBlock& block : batch.blocks_) {
            for (TModPoint& handle : block)
                slots_.push_back(&handle);
            // The block's objects stay where they are.
            blocks_.push_back(std::move(block));
        }
        batch.blocks_.clear();
        batch.count_ = 0;
    }
    count_ += count;
}

bool THandleStore::Remove(TModPoint* handle)
{
    if (!handle)
        return false;
    // Outwards from the last one removed, a slot each way in turn: handles
    // mostly go in the order they came (a repaint makes them again figure
    // by figure), or figure by figure from the last (a drawing freeing its
    // figures), so the handle lies a few slots either side. Searching from
    // the start instead made freeing a large selection quadratic.
    const size_t size = slots_.size();
    size_t slot = size;
    size_t before = std::min(cursor_, size), after = before;
    while (before > 0 || after < size) {
        if (after < size && slots_[after] == handle) {
            slot = after;
            break;
        }
        if (before > 0 && slots_[before - 1] == handle) {
            slot = before - 1;
            break;
        }
        if (after < size)
            ++after;
        if (before > 0)
            --before;
    }
    if (slot == size)
        return false;
    slots_[slot] = nullptr;
    spare_.push_back(handle);
    cursor_ = slot + 1;
    --count_;
    if (count_ == 0) {
        // Nothing refers to the objects any more: their blocks go.
        Clear();
        return true;
    }
    // Freed slots are dropped once they outnumber the handles.
    if (slots_.size() > 64 && slots_.size() > 2 * count_)
        compact();
    return true;
}

void THandleStore::compact()
{
    // The cursor keeps its place among the handles left.
    const auto end = slots_.begin() + std::ptrdiff_t(std::min(cursor_, slots_.size()));
    const size_t before =
        size_t(std::count_if(slots_.begin(), end, [](const TModPoint* h) { return h != nullptr; }));
    std::erase_if(slots_, [](const TModPoint* h) { return !h; });
    cursor_ = before;
}

bool THandleStore::ListedAs(const TFigureList& figures) const
{
    size_t at = 0;
    for (TFigure* figure : figures)
        for (TModPoint* handle : figure->Handles) {
            while (at < slots_.size() && !slots_[at])
                ++at;
            if (at == slots_.size() || slots_[at] != handle)
                return false;
            ++at;
        }
    while (at < slots_.size() && !slots_[at])
        ++at;
    return at == slots_.size();
}

void THandleStore::GiveAllBack(const std::function<void(TModPoint*)>& given)
{
    // The first object is used again first.
    for (size_t i = slots_.size(); i-- > 0;)
        if (TModPoint* handle = slots_[i]) {
            given(handle);
            spare_.push_back(handle);
        }
    slots_.clear();
    count_ = 0;
    cursor_ = 0;
}

void THandleStore::ReleaseIfEmpty()
{
    if (count_ == 0 && !blocks_.empty())
        Clear();
}

std::vector<TModPoint*> THandleStore::List() const
{
    std::vector<TModPoint*> list;
    list.reserve(count_);
    for (TModPoint* handle : slots_)
        if (handle)
            list.push_back(handle);
    return list;
}

bool THandleStore::PlainHandles(const TFigure& figure)
{
    static thread_local TClassMemo<bool> plain;
    return plain.Of(figure, [](const TFigure& f) {
        const std::type_info& type = typeid(f);
        return type == typeid(TLine) || type == typeid(TPolyline) || type == typeid(TRectangle)
               || type == typeid(TCircle) || type == typeid(TEllipse) || type == typeid(TText);
    });
}

void ReserveHandleMarks(THandleMarks::TMarkList& list, const TFigureList& figures, size_t first,
                        size_t end)
{
    size_t marks = 0;
    for (size_t i = first; i < end; ++i) {
        const TFigure& figure = *figures[i];
        marks += figure.Handles.size() * (typeid(figure) == typeid(TPolyline) ? 4 : 2);
    }
    if (marks <= list.capacity())
        return;
    list.reserve(marks);
}

namespace {

// The refill open on the thread, and the objects its figure had.
thread_local THandleRefill* openRefill = nullptr;
thread_local std::vector<TModPoint*> refillObjects;

// The batch open on the thread, and the blink's phase its handles take.
thread_local THandleBatch* openBatch = nullptr;
thread_local bool batchBlinkHidden = false;

} // namespace

THandleBatch::TOpen::TOpen(THandleBatch& batch, bool blinkHidden)
    : outer_(openBatch), outerBlinkHidden_(batchBlinkHidden)
{
    openBatch = &batch;
    batchBlinkHidden = blinkHidden;
}

THandleBatch::TOpen::~TOpen()
{
    openBatch = outer_;
    batchBlinkHidden = outerBlinkHidden_;
}

THandleBatch* THandleBatch::Open()
{
    return openBatch;
}

TModPoint* THandleBatch::Add(TFigure* figure, const THandleSpec& spec)
{
    if (blocks_.empty() && expected_ > 0)
        blocks_.emplace_back().reserve(expected_);
    TModPoint* handle = THandleStore::makeIn(blocks_, figure, spec);
    handle->Visible = !(spec.Blink && batchBlinkHidden);
    ++count_;
    return handle;
}

THandleRefill::THandleRefill(TFigure* figure, bool blinkHidden)
    : figure_(figure), blinkHidden_(blinkHidden), outer_(openRefill)
{
    // One figure at a time on a thread: the objects are kept in one list.
    if (outer_)
        outer_->failed_ = true;
    refillObjects.assign(figure->Handles.begin(), figure->Handles.end());
    count_ = refillObjects.size();
    if (!figure->Handles.empty())
        figure->Handles.Items().clear();
    openRefill = this;
}

THandleRefill::~THandleRefill()
{
    openRefill = outer_;
}

THandleRefill* THandleRefill::Open()
{
    return openRefill;
}

TModPoint* THandleRefill::Next(TFigure* figure, const THandleSpec& spec)
{
    if (figure != figure_ || next_ == count_ || failed_) {
        failed_ = true;
        return nullptr;
    }
    TModPoint* handle = refillObjects[next_++];
    *handle = TModPoint(figure, spec.Kind, spec.Shape, spec.Color, spec.Size, spec.At.X, spec.At.Y,
                        spec.Index, spec.At.Z);
    handle->Hidden = spec.Hidden;
    handle->Blink = spec.Blink;
    handle->Visible = !(spec.Blink && blinkHidden_);
    return handle;
}

void THandleStore::Clear()
{
    slots_.clear();
    spare_.clear();
    blocks_.clear();
    cursor_ = 0;
    count_ = 0;
}

} // namespace orvane
