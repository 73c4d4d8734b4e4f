// The document's smaller services that need the view or the user: snapping
// to figures, naming the selection, calibration and the current layer's own
// page size. Fills, field texts and the magic wand are the model's
// (document/DrawingFills.cpp).

#include "drawing/QVDrawing.h"

#include "document/InsideShowing.h"

#include "figures/Layer.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace orvane {

namespace {

constexpr double SnapReach = 10.0; // mm around a figure's extent

} // namespace

bool TQVDrawing::SnapToFigure(double& x, double& y)
{
    bool snapped = false;
    // A figure drawn inside another is snapped to only where it shows,
    // inside its container's outline: a point of it elsewhere is passed by.
    TInsideShowing showing(*model_);
    for (size_t i = 0; i < model_->Figures().size(); ++i) {
        TFigure* figure = model_->Figures()[i].get();
        if (model_->IsOnHiddenLayer(figure))
            continue;
        TDoubleRect r;
        figure->GetExtentRect(r);
        const double left = std::min(r.Left, r.Right) - SnapReach, right = std::max(r.Left, r.Right) + SnapReach;
        const double top = std::min(r.Top, r.Bottom) - SnapReach, bottom = std::max(r.Top, r.Bottom) + SnapReach;
        if (x < left || x > right || y < top || y > bottom)
            continue;
        if (!figure->IsInside) {
            if (!snapped && figure->SnapToPoint(x, y, DotsPerMil()))
                snapped = true;
            if (!snapped && OnSnapToFigure && OnSnapToFigure(this, figure, x, y))
                return true;
            continue;
        }
        double sx = x, sy = y;
        if (!snapped && figure->SnapToPoint(sx, sy, DotsPerMil()) && showing.At(*figure, sx, sy)) {
            x = sx;
            y = sy;
            snapped = true;
        }
        // The owner's handler may take the figure out (its answer then
        // stands, as for any figure).
        sx = x, sy = y;
        const THandle id = figure->UserHandle();
        if (!snapped && OnSnapToFigure && OnSnapToFigure(this, figure, sx, sy)
            && (HandleRegistry::Find<TFigure>(id) != figure || showing.At(*figure, sx, sy))) {
            x = sx;
            y = sy;
            return true;
        }
    }
    return snapped;
}

void TQVDrawing::NameSelection()
{
    if (model_->Selection().empty())
        return;
    TFigure* figure = model_->Selection().front();
    std::string name = figure->Name;
    if (Dialogs().InputQuery("Edit Name", "Enter the new name for the selected figure", name)) {
        figure->Name = name;
        Updated = true;
    }
}

void TQVDrawing::CalibrateLayerScale(const TDoublePoint& p1, const TDoublePoint& p2, uint8_t unit)
{
    if (OnCalibrateLayer)
        OnCalibrateLayer(this, ActiveLayer(), std::hypot(p2.X - p1.X, p2.Y - p1.Y), unit);
}

void TQVDrawing::SetCurrentLayer(int32_t index)
{
    TQVDrawBox::SetCurrentLayer(index);
    const TLayer* layer = LayerAt(ActiveLayer());
    if (!layer || ActiveLayer() != index)
        return;
    // Only a real size: a layer of 0 or less keeps the page as it is.
    if (layer->WorkWidth > 0)
        SetWorkWidth(layer->WorkWidth);
    if (layer->WorkHeight > 0)
        SetWorkHeight(layer->WorkHeight);
    Q_EMIT LayersChanged();
}

} // namespace orvane
