// Fills of the selection, field texts and the magic wand: services on the
// figures that record no undo step.

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"

namespace orvane {

namespace {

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

// ---- fills of the selection -------------------------------------------------------------------

void TDrawingModel::SetSelectionHatch(uint8_t style, TColor color, TColor backColor, double spacing)
{
    CommitUnrecorded([&] {
        for (TFigure* figure : selection_)
            figure->SetHatchFill(style, color, backColor, spacing);
    });
    Refresh();
}

void TDrawingModel::SetSelectionGradient(uint8_t style, TColor color1, TColor color2)
{
    CommitUnrecorded([&] {
        for (TFigure* figure : selection_)
            figure->SetGradientFill(style, color1, color2);
    });
    Refresh();
}

void TDrawingModel::SetSelectionTexture(uint8_t texture, int scale)
{
    CommitUnrecorded([&] {
        for (TFigure* figure : selection_)
            figure->SetPatternFill(texture, scale);
    });
    Refresh();
}

void TDrawingModel::SetSelectionCustomTexture(const std::string& fileName, int scale)
{
    CommitUnrecorded([&] {
        for (TFigure* figure : selection_)
            figure->SetPictureFill(fileName, scale);
    });
    Refresh();
}

// ---- field texts --------------------------------------------------------------------------------

void TDrawingModel::SetFieldText(const std::string& field, const std::string& text)
{
    // A text that took a longer or shorter value lies over another area:
    // the click index looks again. The drawing does not count as changed.
    CommitUnrecorded([&] {
        for (auto& figure : figures_)
            replaceField(*figure, field, text);
        return false;
    });
}

// ---- the magic wand -------------------------------------------------------------------------------

THandle TDrawingModel::DoMagicWand(int layerIndex, double x, double y)
{
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return 0;
    TLayer* layer = LayerAt(layerIndex);
    std::vector<TBMPObject*> pictures;
    for (auto& figure : figures_)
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
        const TFigureStyle& style = Defaults.Style;
        auto outline = TPolyline::Create(points, style.Pen, {bsClear, style.Brush.Color}, style.RowStyle,
                                         closed, {layer, true, Services()});
        if (TFigure* added = AddFigureOnLayer(layerIndex, std::move(outline), true))
            last = added->UserHandle();
        Refresh();
    }
    return last;
}

} // namespace orvane
