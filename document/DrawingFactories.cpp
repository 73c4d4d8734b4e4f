// The drawing document's figure factories: one figure of a kind on a layer
// with explicit attributes, without the mouse, for the host API, the typed
// commands and the importers. They share one protocol (InsertMadeFigure).

#include "document/DrawingModel.h"

#include "figures/BMPObject.h"
#include "figures/ElpArc.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "platform/Bitmap.h"

#include <cmath>

namespace orvane {

TLayer* TDrawingModel::LayerOrBase(int index) const
{
    if (index < 0 || index > LayerCount() - 1)
        index = 0;
    return LayerAt(index);
}

TFigure* TDrawingModel::InsertMadeFigure(std::unique_ptr<TFigure> figure, bool select, bool recordUndo)
{
    if (!figure)
        return nullptr;
    TFigure* raw = figure.get();
    raw->InDrawing = true;
    raw->Drawing = Services();
    figures_.push_back(std::move(figure));
    if (select) {
        // In the selection at once, as a click puts it there: listed and
        // counted before any repaint, so that the selection's counts, bounds
        // and fills see it.
        raw->Select();
        selectionChangedMark_ = true;
        selectionActive_ = true;
        RelistSelection();
    }
    if (recordUndo)
        CommitInserted(raw);
    if (select)
        host_.MadeFigureSelected(raw);
    if (OnObjectInserted)
        OnObjectInserted(irCreate);
    Updated = true;
    return raw;
}

TFigure* TDrawingModel::Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                          TColor penColor, int rowStyle, bool select)
{
    return InsertMadeFigure(TLine::CreateTwoPoint(penWidth, x1, y1, x2, y2, penStyle, penColor, rowStyle,
                                               LayerOrBase(layer), true, Services()),
                         select, true);
}

TFigure* TDrawingModel::Vertex(int layer, double x, double y, bool select)
{
    return InsertMadeFigure(TVertex::CreateAt(LayerOrBase(layer), true, Services(), x, y), select, false);
}

TFigure* TDrawingModel::AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                       TColor penColor, int rowStyle, int brushStyle, TColor brushColor,
                                       bool closed, bool select)
{
    if (points.size() < 2)
        return nullptr;
    return InsertMadeFigure(TPolyline::Create(points, penWidth, penStyle, penColor, brushStyle, brushColor, rowStyle,
                                           closed, LayerOrBase(layer), true, Services()),
                         select, false);
}

TFigure* TDrawingModel::PolyLine(int layer, const double* points, int count, int penWidth, int penStyle,
                              TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed,
                              bool select)
{
    TDoublePointArr array;
    if (points && count > 0) {
        array.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            array.push_back(DoublePoint(points[2 * i], points[2 * i + 1]));
    }
    return AddPolylineFigure(layer, array, penWidth, penStyle, penColor, rowStyle, brushStyle, brushColor, closed,
                             select);
}

TFigure* TDrawingModel::AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                    TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return AddPolylineFigure(layer, points, penWidth, penStyle, penColor, 0, brushStyle, brushColor, true, select);
}

TFigure* TDrawingModel::Ellipse(int layer, double x, double y, double radiusX, double radiusY, double angle,
                             int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                             bool select)
{
    return InsertMadeFigure(TEllipse::Create(penWidth, x, y, radiusX, radiusY, angle, penStyle, penColor, brushStyle,
                                          brushColor, LayerOrBase(layer), true, Services()),
                         select, false);
}

TFigure* TDrawingModel::AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                     TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return InsertMadeFigure(TCircle::Create(penWidth, x, y, radius, penStyle, penColor, brushStyle, brushColor,
                                         LayerOrBase(layer), true, Services()),
                         select, false);
}

TFigure* TDrawingModel::Arc(int layer, double x, double y, double radius, double startAngle, double endAngle,
                         int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                         int arcStyle, bool select)
{
    const auto style = arcStyle >= asOpen && arcStyle <= asChord ? TArcStyle(arcStyle) : asOpen;
    return InsertMadeFigure(TArc::Create(penWidth, x, y, radius, startAngle, endAngle, penStyle, penColor, brushStyle,
                                      brushColor, style, LayerOrBase(layer), true, Services()),
                         select, false);
}

TFigure* TDrawingModel::ElpArc(int layer, double x, double y, double radiusX, double radiusY, double angle,
                            double startAngle, double endAngle, int penWidth, int penStyle, TColor penColor,
                            int brushStyle, TColor brushColor, int arcStyle, bool select)
{
    const auto style = arcStyle >= asOpen && arcStyle <= asChord ? TArcStyle(arcStyle) : asOpen;
    return InsertMadeFigure(TElpArc::Create(penWidth, x, y, radiusX, radiusY, startAngle, endAngle, angle, penStyle,
                                         penColor, brushStyle, brushColor, style, LayerOrBase(layer), true, Services()),
                         select, false);
}

TFigure* TDrawingModel::Rectangle(int layer, double x1, double y1, double x2, double y2, int penWidth,
                               int penStyle, TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return InsertMadeFigure(TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2),
                                            {penWidth, penStyle, penColor}, {brushStyle, brushColor},
                                            {LayerOrBase(layer), true, Services()}),
                         select, false);
}

TFigure* TDrawingModel::InsertBitmap(int layer, double x, double y, const std::string& fileName, bool transparent,
                                  bool select)
{
    auto picture = TBMPObject::CreateFromFile(fileName, x, y, LayerOrBase(layer), true, Services());
    if (!picture)
        return nullptr;
    picture->SetTransparent(transparent);
    TFigure* raw = InsertMadeFigure(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TDrawingModel::InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent,
                                        bool select)
{
    // One picture per bitmap: a handle already taken over gives nothing.
    const TBitmap* source = HandleRegistry::Find<TBitmap>(bitmap);
    if (!source || takenBitmaps_.count(bitmap))
        return nullptr;
    auto picture = TBMPObject::CreateFromBitmap(*source, x, y, LayerOrBase(layer), true, Services());
    if (!picture)
        return nullptr;
    takenBitmaps_.insert(bitmap);
    picture->SetTransparent(transparent);
    TFigure* raw = InsertMadeFigure(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TDrawingModel::TextOut(int layer, double x, double y, double angle, double height, double ratio,
                             const std::string& text, const std::string& fontName, int charset, TColor color,
                             bool select)
{
    auto figure = TText::Create(text, DoublePoint(x, y), {height, ratio, fontName, charset, color},
                                {LayerOrBase(layer), true, Services()});
    figure->PenColor = color;
    figure->Angle = angle;
    return InsertMadeFigure(std::move(figure), select, false);
}

namespace {

// Every member of Figure, at any depth, on Target in Drawing: set as the
// walk meets it (a large imported group is walked once, with no list of
// its members made).
void placeMembers(TFigure& figure, TLayer* target, TDrawingServices* drawing)
{
    auto* group = dynamic_cast<TFigureGrp*>(&figure);
    if (!group)
        return;
    for (auto& member : group->Members) {
        member->Layer = target;
        member->Drawing = drawing;
        placeMembers(*member, target, drawing);
    }
}

} // namespace

TFigure* TDrawingModel::AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select)
{
    if (!figure)
        return nullptr;
    TLayer* target = LayerOrBase(layer);
    figure->Layer = target;
    figure->Drawing = Services();
    placeMembers(*figure, target, Services());
    return InsertMadeFigure(std::move(figure), select, false);
}

} // namespace orvane
