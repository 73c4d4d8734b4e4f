// The component's names for the model's operations that take more than a
// line to forward.

#include "drawing/QVDrawing.h"

namespace orvane {

// Hands calls on the drawing component to its model with the arguments unchanged, and gives back
// what the model returns. Most go through model_, which must exist by then. The exceptions are
// DrawCircle, which takes the component's own circle factory, the custom-stream pair, which uses
// functions of the model's class, and SetBlockInfo, which talks to the figure itself. No state is
// kept here, so the rules on layers, selection and files are the model's.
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

void TQVDrawing::SetFieldText(const std::string& field, const std::string& text)
{
    model_->SetFieldText(field, text);
}

void TQVDrawing::SetSelectionHatch(uint8_t style, TColor color, TColor backColor, double spacing)
{
    model_->SetSelectionHatch(style, color, backColor, spacing);
}

void TQVDrawing::SetSelectionGradient(uint8_t style, TColor color1, TColor color2)
{
    model_->SetSelectionGradient(style, color1, color2);
}

void TQVDrawing::SetSelectionCustomTexture(const std::string& fileName, int scale)
{
    model_->SetSelectionCustomTexture(fileName, scale);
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

// The maxima come first here and in GetSelectionBounds, while GetFiguresExtent takes the minima
// first. All four are double references, so a call with the wrong order compiles and silently
// swaps the corners.
void TQVDrawing::GetDrawingBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    model_->GetDrawingBounds(maxX, maxY, minX, minY);
}

void TQVDrawing::GetSelectionBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    model_->GetSelectionBounds(maxX, maxY, minX, minY);
}

// Another name for AddCircleFigure, which packs the pen and brush into a making before the model
// is called, so both names give the same circle.
TFigure* TQVDrawing::DrawCircle(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    return AddCircleFigure(layer, x, y, radius, penWidth, penStyle, penColor, brushStyle, brushColor, select);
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

// The figure is moved into the model, so the caller's pointer is empty afterwards; the returned
// pointer is for access only and must not be deleted.
TFigure* TQVDrawing::AddFigureOnLayer(int layer, std::unique_ptr<TFigure> figure, bool select)
{
    return model_->AddFigureOnLayer(layer, std::move(figure), select);
}

// Called on the class, not through model_: the figure alone is passed, and nothing of this drawing
// takes part.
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
    // A null figure is ignored, so the result of a failed insertion can be passed straight on.
    if (figure)
        figure->SetInfo(info);
}

} // namespace orvane
