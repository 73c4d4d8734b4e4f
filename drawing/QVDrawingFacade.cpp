// The component's names for the model's operations that take more than a
// line to forward.

#include "drawing/QVDrawing.h"

namespace orvane {

double TQVDrawing::GetRectElevation(double x1, double y1, double x2, double y2)
{
    return model_->GetRectElevation(x1, y1, x2, y2);
}

void TQVDrawing::GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY)
{
    model_->GetFiguresExtent(minX, minY, maxX, maxY);
}

void TQVDrawing::BoundLinePoint(TFigure* line, int end, const TDoublePoint& p)
{
    model_->BoundLinePoint(line, end, p);
}

void TQVDrawing::BoundLineToFigures(TFigure* line, TFigure* figure1, TFigure* figure2)
{
    model_->BoundLineToFigures(line, figure1, figure2);
}

void TQVDrawing::SetSelectionTextAttribute(uint8_t code, const std::string& text, double value, int styles,
                                           bool on)
{
    model_->SetSelectionTextAttribute(code, text, value, styles, on);
}

void TQVDrawing::MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy)
{
    model_->MirrorSelection(p1, p2, copy);
}

void TQVDrawing::ArrayRectSelection(int columns, int rows, double dx, double dy)
{
    model_->ArrayRectSelection(columns, rows, dx, dy);
}

void TQVDrawing::ArrayPolarSelection(const TDoublePoint& centre, double angle)
{
    model_->ArrayPolarSelection(centre, angle);
}

void TQVDrawing::GetDrawingBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    model_->GetDrawingBounds(maxX, maxY, minX, minY);
}

void TQVDrawing::GetSelectionBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    model_->GetSelectionBounds(maxX, maxY, minX, minY);
}

TFigure* TQVDrawing::Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                          TColor penColor, int rowStyle, bool select)
{
    return model_->Line(layer, x1, y1, x2, y2, penWidth, penStyle, penColor, rowStyle, select);
}

TFigure* TQVDrawing::AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                       TColor penColor, int rowStyle, int brushStyle, TColor brushColor,
                                       bool closed, bool select)
{
    return model_->AddPolylineFigure(layer, points, penWidth, penStyle, penColor, rowStyle, brushStyle,
                                     brushColor, closed, select);
}

TFigure* TQVDrawing::PolyLine(int layer, const double* points, int count, int penWidth, int penStyle,
                              TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed,
                              bool select)
{
    return model_->PolyLine(layer, points, count, penWidth, penStyle, penColor, rowStyle, brushStyle,
                            brushColor, closed, select);
}

TFigure* TQVDrawing::AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                    TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return model_->AddPolygonMesh(layer, points, penWidth, penStyle, penColor, brushStyle, brushColor,
                                  select);
}

TFigure* TQVDrawing::Ellipse(int layer, double x, double y, double radiusX, double radiusY, double angle,
                             int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                             bool select)
{
    return model_->Ellipse(layer, x, y, radiusX, radiusY, angle, penWidth, penStyle, penColor, brushStyle,
                           brushColor, select);
}

TFigure* TQVDrawing::AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                     TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return model_->AddCircleFigure(layer, x, y, radius, penWidth, penStyle, penColor, brushStyle, brushColor,
                                   select);
}

TFigure* TQVDrawing::DrawCircle(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return AddCircleFigure(layer, x, y, radius, penWidth, penStyle, penColor, brushStyle, brushColor, select);
}

TFigure* TQVDrawing::Arc(int layer, double x, double y, double radius, double startAngle, double endAngle,
                         int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                         int arcStyle, bool select)
{
    return model_->Arc(layer, x, y, radius, startAngle, endAngle, penWidth, penStyle, penColor, brushStyle,
                       brushColor, arcStyle, select);
}

TFigure* TQVDrawing::ElpArc(int layer, double x, double y, double radiusX, double radiusY, double angle,
                            double startAngle, double endAngle, int penWidth, int penStyle, TColor penColor,
                            int brushStyle, TColor brushColor, int arcStyle, bool select)
{
    return model_->ElpArc(layer, x, y, radiusX, radiusY, angle, startAngle, endAngle, penWidth, penStyle,
                          penColor, brushStyle, brushColor, arcStyle, select);
}

TFigure* TQVDrawing::Rectangle(int layer, double x1, double y1, double x2, double y2, int penWidth,
                               int penStyle, TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return model_->Rectangle(layer, x1, y1, x2, y2, penWidth, penStyle, penColor, brushStyle, brushColor,
                             select);
}

TFigure* TQVDrawing::InsertBitmap(int layer, double x, double y, const std::string& fileName,
                                  bool transparent, bool select)
{
    return model_->InsertBitmap(layer, x, y, fileName, transparent, select);
}

TFigure* TQVDrawing::InsertBitmapHandle(int layer, double x, double y, THandle bitmap, bool transparent,
                                        bool select)
{
    return model_->InsertBitmapHandle(layer, x, y, bitmap, transparent, select);
}

TFigure* TQVDrawing::TextOut(int layer, double x, double y, double angle, double height, double ratio,
                             const std::string& text, const std::string& fontName, int charset, TColor color,
                             bool select)
{
    return model_->TextOut(layer, x, y, angle, height, ratio, text, fontName, charset, color, select);
}

TFigure* TQVDrawing::AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select)
{
    return model_->AddFigureOnLayer(layer, std::move(figure), select);
}

std::vector<uint8_t> TQVDrawing::GetFigureCustomStream(const TFigure* figure)
{
    return TDrawingModel::GetFigureCustomStream(figure);
}

void TQVDrawing::SetFigureCustomStream(TFigure* figure, int64_t size, const void* buffer)
{
    TDrawingModel::SetFigureCustomStream(figure, size, buffer);
}

TFigure* TQVDrawing::InsertBlockwithFileName(int layer, const std::string& fileName, double x, double y)
{
    return model_->InsertBlockwithFileName(layer, fileName, x, y);
}

void TQVDrawing::SetBlockInfo(TFigure* figure, const std::string& info)
{
    if (figure)
        figure->Info = info;
}

} // namespace orvane
