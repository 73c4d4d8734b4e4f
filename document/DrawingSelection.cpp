// The drawing document's selection lists: the selected figures in z-order
// with their counts per class, and in the order they were selected.

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/DimLine.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Vertex.h"

#include <algorithm>

namespace orvane {

void TDrawingModel::fillClassCounts(const TFigure* figure)
{
    auto count = [&](TClassCount kind, bool is) {
        if (is)
            ++ClassCounts[kind];
    };
    count(ccBitmap, dynamic_cast<const TBMPObject*>(figure) != nullptr);
    count(ccLine, dynamic_cast<const TLine*>(figure) != nullptr);
    count(ccPolyline, dynamic_cast<const TPolyline*>(figure) != nullptr);
    count(ccArc, dynamic_cast<const TArc*>(figure) != nullptr);
    count(ccCircle, dynamic_cast<const TCircle*>(figure) != nullptr);
    count(ccEllipse, dynamic_cast<const TEllipse*>(figure) != nullptr);
    count(ccVertex, dynamic_cast<const TVertex*>(figure) != nullptr);
    count(ccGroup, IsGroupFigure(figure));
    count(ccRectangle, dynamic_cast<const TRectangle*>(figure) != nullptr);
    count(ccDimLine, dynamic_cast<const TDimLine*>(figure) != nullptr);
}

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

void TDrawingModel::GetSelectionInClickOrder(TFigureList& list)
{
    list.clear();
    for (auto& figure : figures_)
        if (figure->Selected)
            list.push_back(figure.get());
    std::stable_sort(list.begin(), list.end(),
                     [](const TFigure* a, const TFigure* b) { return a->SelectOrder < b->SelectOrder; });
}

void TDrawingModel::SelectFigure(TFigure* figure)
{
    if (findFigure(figure) < 0 || figure->LockSelect)
        return;
    figure->Select();
    selectionActive_ = true;
}

void TDrawingModel::SetSelectionList(TFigureList selected)
{
    ClassCounts.fill(0);
    for (TFigure* figure : selected)
        fillClassCounts(figure);
    selection_ = std::move(selected);
}

} // namespace orvane
