// The drawing document's selection lists: the selected figures in z-order
// with their counts per class, and in the order they were selected.

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/ClassMemo.h"
#include "figures/DimLine.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Vertex.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace orvane {

namespace {

// The classes a figure of one dynamic type belongs to, one bit per count.
uint32_t classMaskOf(const TFigure* figure)
{
    // Casts succeed for derived classes too, so one figure can set several bits: a class derived
    // from two of those tested is counted under both. Each ccXxx value is a bit position and has
    // to stay below 32 to fit the mask.
    uint32_t mask = 0;
    auto count = [&](TDrawingModel::TClassCount kind, bool is) {
        if (is)
            mask |= 1u << kind;
    };
    count(TDrawingModel::ccBitmap, dynamic_cast<const TBMPObject*>(figure) != nullptr);
    count(TDrawingModel::ccLine, dynamic_cast<const TLine*>(figure) != nullptr);
    count(TDrawingModel::ccPolyline, dynamic_cast<const TPolyline*>(figure) != nullptr);
    count(TDrawingModel::ccArc, dynamic_cast<const TArc*>(figure) != nullptr);
    count(TDrawingModel::ccCircle, dynamic_cast<const TCircle*>(figure) != nullptr);
    count(TDrawingModel::ccEllipse, dynamic_cast<const TEllipse*>(figure) != nullptr);
    count(TDrawingModel::ccVertex, dynamic_cast<const TVertex*>(figure) != nullptr);
    count(TDrawingModel::ccGroup, TDrawingModel::IsGroupFigure(figure));
    count(TDrawingModel::ccRectangle, dynamic_cast<const TRectangle*>(figure) != nullptr);
    count(TDrawingModel::ccDimLine, dynamic_cast<const TDimLine*>(figure) != nullptr);
    return mask;
}

} // namespace

// Only adds to ClassCounts, so the caller zeroes the array before the first figure. A null figure
// adds nothing.
void TDrawingModel::fillClassCounts(const TFigure* figure)
{
    thread_local TClassMemo<uint32_t> masks;
    if (!figure)
        return;
    const uint32_t mask = masks.Of(*figure, [](const TFigure& f) { return classMaskOf(&f); });
    for (int kind = 0; kind < ClassCountKinds; ++kind)
        if (mask & (1u << kind))
            ++ClassCounts[size_t(kind)];
}

// Appends to the caller's list without clearing it, while the counts restart from zero. A null
// list leaves the old counts as they were.
void TDrawingModel::GetSelectionList(TFigureList* list)
{
    if (!list)
        return;
    ClassCounts.fill(0);
    for (auto& figure : figures_) {
        if (!figure->Selected)
            continue;
        list->push_back(figure.get());
        fillClassCounts(figure.get());
    }
}

// Unlike GetSelectionList, this empties the list first and leaves ClassCounts alone.
void TDrawingModel::GetSelectionInClickOrder(TFigureList& list)
{
    list.clear();
    for (auto& figure : figures_)
        if (figure->Selected)
            list.push_back(figure.get());
    // Being stable, the sort keeps figures with equal SelectOrder in z-order: orders 3, 1, 1 come
    // out as second, third, first.
    std::stable_sort(list.begin(), list.end(),
                     [](const TFigure* a, const TFigure* b) { return a->SelectOrder < b->SelectOrder; });
}

void TDrawingModel::SelectFigure(TFigure* figure)
{
    // A figure that findFigure does not find, or one with LockSelect set, leaves the active flag
    // unchanged.
    if (findFigure(figure) < 0 || figure->LockSelect)
        return;
    figure->Select();
    selectionActive_ = true;
}

void TDrawingModel::SetSelectionList(TFigureList selected)
{
    ClassCounts.fill(0);
    // Counted by dynamic type first (a large selection is a few classes in
    // runs), then into each count the type belongs to.
    struct TOfType {
        const std::type_info* Type;
        const TFigure* Figure;
        int32_t Count;
    };
    // One entry per dynamic type. Line, line, null, rectangle, line gives two entries, with counts
    // 3 and 1.
    std::vector<TOfType> types;
    size_t last = 0;
    for (const TFigure* figure : selected) {
        if (!figure)
            continue;
        const std::type_info* type = &typeid(*figure);
        // The last index saves the search while a run of one type lasts. The empty test must come
        // first, since types[0] does not exist yet.
        if (types.empty() || types[last].Type != type) {
            last = size_t(
                std::find_if(types.begin(), types.end(), [&](const TOfType& t) { return t.Type == type; })
                - types.begin());
            if (last == types.size())
                types.push_back({type, figure, 0});
        }
        ++types[last].Count;
    }
    thread_local TClassMemo<uint32_t> masks;
    for (const TOfType& t : types) {
        // The first figure met of a type stands for all of them, because the mask depends on the
        // dynamic type alone.
        const uint32_t mask = masks.Of(*t.Figure, [](const TFigure& f) { return classMaskOf(&f); });
        for (int kind = 0; kind < ClassCountKinds; ++kind)
            if (mask & (1u << kind))
                ClassCounts[size_t(kind)] += t.Count;
    }
    // Moved only after the loops have read the list. Null entries were not counted but stay in
    // selection_.
    selection_ = std::move(selected);
}

} // namespace orvane
