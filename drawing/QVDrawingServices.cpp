// The document's smaller services: snapping to figures, field texts,
// naming the selection, fills of the selection, the magic wand, calibration
// and the current layer's own page size.

#include "drawing/QVDrawing.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Polyline.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace orvane {

namespace {

constexpr double SnapReach = 10.0;         // mm around a figure's extent
constexpr double MagicWandTolerance = 0.3; // of the colour distance

void replaceField(TFigure& figure, const std::string& field, const std::string& text)
{
    if (auto* t = dynamic_cast<TText*>(&figure))
        t->ReplaceText(field, text);
    else if (auto* panel = dynamic_cast<TTextPanel*>(&figure))
        panel->ReplaceText(field, text);
    else if (auto* group = dynamic_cast<TFigureGrp*>(&figure))
        group->ReplaceText(field, text); // title blocks: texts inside groups and blocks, to any depth
    for (auto& child : figure.Children)
        replaceField(*child, field, text);
}

} // namespace

bool TQVDrawing::SnapToFigure(double& x, double& y)
{
    bool snapped = false;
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
        if (!snapped && figure->SnapToPoint(x, y, DotsPerMil()))
            snapped = true;
        if (!snapped && OnSnapToFigure && OnSnapToFigure(this, figure, x, y))
            return true;
    }
    return snapped;
}

void TQVDrawing::SetFieldText(const std::string& field, const std::string& text)
{
    for (auto& figure : model_->Figures())
        replaceField(*figure, field, text);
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

void TQVDrawing::SetSelectionHatch(uint8_t style, TColor color, TColor backColor, double spacing)
{
    for (TFigure* figure : model_->Selection())
        figure->SetHatchFill(style, color, backColor, spacing);
    Updated = true;
    Refresh();
}

void TQVDrawing::SetSelectionGradient(uint8_t style, TColor color1, TColor color2)
{
    for (TFigure* figure : model_->Selection())
        figure->SetGradientFill(style, color1, color2);
    Updated = true;
    Refresh();
}

void TQVDrawing::SetSelectionTexture(uint8_t texture, int scale)
{
    for (TFigure* figure : model_->Selection())
        figure->SetPatternFill(texture, scale);
    Updated = true;
    Refresh();
}

void TQVDrawing::SetSelectionCustomTexture(const std::string& fileName, int scale)
{
    for (TFigure* figure : model_->Selection())
        figure->SetPictureFill(fileName, scale);
    Updated = true;
    Refresh();
}

THandle TQVDrawing::DoMagicWand(int layerIndex, double x, double y)
{
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return 0;
    TLayer* layer = LayerAt(layerIndex);
    std::vector<TBMPObject*> pictures;
    for (auto& figure : model_->Figures())
        if (figure->Layer == layer)
            if (auto* picture = dynamic_cast<TBMPObject*>(figure.get()))
                pictures.push_back(picture);
    THandle last = 0;
    for (TBMPObject* picture : pictures) {
        TDoublePointArr points;
        bool closed = false;
        picture->MagicWandOutline(points, closed, x, y, MagicWandTolerance);
        if (points.size() < 2)
            continue;
        auto outline =
            TPolyline::Create(points, DefaultPenWidth(), DefaultPenStyle(), DefaultPenColor(), bsClear,
                              DefaultBrushColor(), DefaultRowStyle(), closed, layer, true, model_.get());
        if (TFigure* added = AddFigureOnLayer(layerIndex, std::move(outline), true))
            last = added->UserHandle();
        Refresh();
    }
    return last;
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
}

} // namespace orvane
