// The drawing document's figure factories: one figure of a kind on a layer
// with explicit attributes, without the mouse, for the host API, the typed
// commands and the importers. They share one protocol (factoryInsert).

#include "drawing/QVDrawing.h"

#include "figures/BMPObject.h"
#include "figures/ElpArc.h"
#include "figures/Ellipse.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "platform/Bitmap.h"

#include <cmath>

namespace orvane {

TLayer* TQVDrawing::factoryLayer(int index) const
{
    if (index < 0 || index > LayerCount() - 1)
        index = 0;
    return LayerAt(index);
}

TFigure* TQVDrawing::factoryInsert(std::unique_ptr<TFigure> figure, bool select, bool recordUndo)
{
    if (!figure)
        return nullptr;
    TFigure* raw = figure.get();
    raw->InDrawing = true;
    raw->Drawing = this;
    model_->figures_.push_back(std::move(figure));
    if (select) {
        raw->Select();
        model_->selectionChangedMark_ = true;
    }
    if (recordUndo)
        RecordInsertUndo(raw, ucNone);
    if (OnObjectInserted)
        OnObjectInserted(this, irCreate);
    Updated = true;
    return raw;
}

TFigure* TQVDrawing::Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                          TColor penColor, int rowStyle, bool select)
{
    return factoryInsert(TLine::CreateTwoPoint(penWidth, x1, y1, x2, y2, penStyle, penColor, rowStyle,
                                               factoryLayer(layer), true, this),
                         select, true);
}

TFigure* TQVDrawing::Vertex(int layer, double x, double y, bool select)
{
    return factoryInsert(TVertex::CreateAt(factoryLayer(layer), true, this, x, y), select, false);
}

TFigure* TQVDrawing::AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                       TColor penColor, int rowStyle, int brushStyle, TColor brushColor,
                                       bool closed, bool select)
{
    if (points.size() < 2)
        return nullptr;
    return factoryInsert(TPolyline::Create(points, penWidth, penStyle, penColor, brushStyle, brushColor, rowStyle,
                                           closed, factoryLayer(layer), true, this),
                         select, false);
}

TFigure* TQVDrawing::PolyLine(int layer, const double* points, int count, int penWidth, int penStyle,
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

TFigure* TQVDrawing::AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                    TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return AddPolylineFigure(layer, points, penWidth, penStyle, penColor, 0, brushStyle, brushColor, true, select);
}

TFigure* TQVDrawing::Ellipse(int layer, double x, double y, double radiusX, double radiusY, double angle,
                             int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                             bool select)
{
    return factoryInsert(TEllipse::Create(penWidth, x, y, radiusX, radiusY, angle, penStyle, penColor, brushStyle,
                                          brushColor, factoryLayer(layer), true, this),
                         select, false);
}

TFigure* TQVDrawing::AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                     TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return factoryInsert(TCircle::Create(penWidth, x, y, radius, penStyle, penColor, brushStyle, brushColor,
                                         factoryLayer(layer), true, this),
                         select, false);
}

TFigure* TQVDrawing::Arc(int layer, double x, double y, double radius, double startAngle, double endAngle,
                         int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                         int arcStyle, bool select)
{
    const auto style = arcStyle >= asOpen && arcStyle <= asChord ? TArcStyle(arcStyle) : asOpen;
    return factoryInsert(TArc::Create(penWidth, x, y, radius, startAngle, endAngle, penStyle, penColor, brushStyle,
                                      brushColor, style, factoryLayer(layer), true, this),
                         select, false);
}

TFigure* TQVDrawing::ElpArc(int layer, double x, double y, double radiusX, double radiusY, double angle,
                            double startAngle, double endAngle, int penWidth, int penStyle, TColor penColor,
                            int brushStyle, TColor brushColor, int arcStyle, bool select)
{
    const auto style = arcStyle >= asOpen && arcStyle <= asChord ? TArcStyle(arcStyle) : asOpen;
    return factoryInsert(TElpArc::Create(penWidth, x, y, radiusX, radiusY, startAngle, endAngle, angle, penStyle,
                                         penColor, brushStyle, brushColor, style, factoryLayer(layer), true, this),
                         select, false);
}

TFigure* TQVDrawing::Rectangle(int layer, double x1, double y1, double x2, double y2, int penWidth,
                               int penStyle, TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return factoryInsert(TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2),
                                            {penWidth, penStyle, penColor}, {brushStyle, brushColor},
                                            {factoryLayer(layer), true, this}),
                         select, false);
}

TFigure* TQVDrawing::InsertBitmap(int layer, double x, double y, const std::string& fileName, bool transparent,
                                  bool select)
{
    auto picture = TBMPObject::CreateFromFile(fileName, x, y, factoryLayer(layer), true, this);
    if (!picture)
        return nullptr;
    picture->SetTransparent(transparent);
    TFigure* raw = factoryInsert(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TQVDrawing::InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent,
                                        bool select)
{
    // One picture per bitmap: a handle already taken over gives nothing.
    const TBitmap* source = HandleRegistry::Find<TBitmap>(bitmap);
    if (!source || takenBitmaps_.count(bitmap))
        return nullptr;
    auto picture = TBMPObject::CreateFromBitmap(*source, x, y, factoryLayer(layer), true, this);
    if (!picture)
        return nullptr;
    takenBitmaps_.insert(bitmap);
    picture->SetTransparent(transparent);
    TFigure* raw = factoryInsert(std::move(picture), select, false);
    Refresh();
    return raw;
}

TFigure* TQVDrawing::TextOut(int layer, double x, double y, double angle, double height, double ratio,
                             const std::string& text, const std::string& fontName, int charset, TColor color,
                             bool select)
{
    auto figure = TText::Create(text, DoublePoint(x, y), {height, ratio, fontName, charset, color},
                                {factoryLayer(layer), true, this});
    figure->PenColor = color;
    figure->Angle = angle;
    return factoryInsert(std::move(figure), select, false);
}

TFigure* TQVDrawing::AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select)
{
    if (!figure)
        return nullptr;
    TLayer* target = factoryLayer(layer);
    figure->Layer = target;
    figure->Drawing = this;
    TFigureList members;
    model_->groupMembers(figure.get(), members);
    for (TFigure* member : members) {
        member->Layer = target;
        member->Drawing = this;
    }
    return factoryInsert(std::move(figure), select, false);
}

} // namespace orvane
