// The component's figure creators: the style and options a caller gives
// one by one become one making, which the model's factory of the figure
// takes with the figure's geometry.

#include "drawing/QVDrawing.h"

namespace orvane {

// Turns flat argument lists into a TFigureMaking (services, layer, style and options) and gives it
// to the model's factory together with the geometry. MakingOn builds the making for most figures;
// Line fills one by hand, and polylines and texts adjust the options of their own copy before the
// model sees it. PolyLine and AddPolygonMesh only reshape their arguments and go on through
// AddPolylineFigure. The pointer returned is whatever the model's factory gives, passed on without
// a check.
TFigure* TQVDrawing::Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                          TColor penColor, int rowStyle, bool select)
{
    // A line takes its pen and arrow heads alone: the drawing's text and
    // polyline options would only be copied to be ignored, once per line of
    // a host's or macro's long run.
    const TFigureMaking making{.Drawing = model_->Services(),
                               .Layer = model_->LayerOrBase(layer),
                               .Style = {.Pen = {penWidth, penStyle, penColor}, .Brush = {}, .RowStyle = rowStyle},
                               .Options = {}};
    return model_->Line(making, DoublePoint(x1, y1), DoublePoint(x2, y2), select);
}

TFigure* TQVDrawing::AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                       TColor penColor, int rowStyle, int brushStyle, TColor brushColor,
                                       bool closed, bool select)
{
    // The making is not const, unlike those of the plainer figures, because one option is still to
    // be changed below.
    TFigureMaking making = model_->MakingOn(
        layer,
        {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}, .RowStyle = rowStyle});
    // The closed flag travels in the options, not in the style. Setting it here makes the argument
    // decide for this figure, whatever the making came with.
    making.Options.PLineClosed = closed;
    return model_->AddPolylineFigure(making, points, select);
}

TFigure* TQVDrawing::PolyLine(int layer, const double* points, int count, int penWidth, int penStyle,
                              TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed,
                              bool select)
{
    // Stays empty for a null pointer or a count of zero or less; the empty list still goes to
    // AddPolylineFigure, so the model decides what such a call creates.
    TDoublePointArr array;
    if (points && count > 0) {
        // Count is a number of points, not of doubles: the caller's array must hold 2 × count
        // values as x, y pairs. With count 3, the loop reads points[0] to points[5] and makes (0,
        // 1), (2, 3) and (4, 5) by index.
        array.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            array.push_back(DoublePoint(points[2 * i], points[2 * i + 1]));
    }
    return AddPolylineFigure(layer, array, penWidth, penStyle, penColor, rowStyle, brushStyle, brushColor,
                             closed, select);
}

TFigure* TQVDrawing::AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                    TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    // A mesh is a polyline with row style 0, so without a choice of arrow heads, and closed
    // regardless of the drawing's options.
    return AddPolylineFigure(layer, points, penWidth, penStyle, penColor, 0, brushStyle, brushColor, true,
                             select);
}

TFigure* TQVDrawing::Ellipse(int layer, double x, double y, double radiusX, double radiusY, double angle,
                             int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                             bool select)
{
    // The row and arc styles are not named in the initialiser, so they keep the defaults of the
    // style type.
    const TFigureMaking making =
        model_->MakingOn(layer, {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}});
    return model_->Ellipse(making, DoublePoint(x, y), radiusX, radiusY, angle, select);
}

TFigure* TQVDrawing::AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                     TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    const TFigureMaking making =
        model_->MakingOn(layer, {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}});
    return model_->AddCircleFigure(making, DoublePoint(x, y), radius, select);
}

TFigure* TQVDrawing::Arc(int layer, double x, double y, double radius, double startAngle, double endAngle,
                         int penWidth, int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                         int arcStyle, bool select)
{
    // The arc style is part of the style, beside pen and brush, whereas a polyline's closed flag
    // is an option.
    const TFigureMaking making = model_->MakingOn(
        layer,
        {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}, .ArcStyle = arcStyle});
    return model_->Arc(making, DoublePoint(x, y), radius, startAngle, endAngle, select);
}

TFigure* TQVDrawing::ElpArc(int layer, double x, double y, double radiusX, double radiusY, double angle,
                            double startAngle, double endAngle, int penWidth, int penStyle, TColor penColor,
                            int brushStyle, TColor brushColor, int arcStyle, bool select)
{
    const TFigureMaking making = model_->MakingOn(
        layer,
        {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}, .ArcStyle = arcStyle});
    // Three angles in a row: the ellipse's own angle comes first, then the start and end of the
    // arc. They are all doubles, so a mix-up would not be caught by the compiler.
    return model_->ElpArc(making, DoublePoint(x, y), radiusX, radiusY, angle, startAngle, endAngle, select);
}

TFigure* TQVDrawing::Rectangle(int layer, double x1, double y1, double x2, double y2, int penWidth,
                               int penStyle, TColor penColor, int brushStyle, TColor brushColor, bool select)
{
    const TFigureMaking making =
        model_->MakingOn(layer, {.Pen = {penWidth, penStyle, penColor}, .Brush = {brushStyle, brushColor}});
    return model_->Rectangle(making, DoublePoint(x1, y1), DoublePoint(x2, y2), select);
}

TFigure* TQVDrawing::TextOut(int layer, double x, double y, double angle, double height, double ratio,
                             const std::string& text, const std::string& fontName, int charset, TColor color,
                             bool select)
{
    // No style is passed: a text takes its look from the options filled in below.
    TFigureMaking making = model_->MakingOn(layer);
    TCreationOptions& options = making.Options;
    options.TextHeight = height;
    options.TextCharWidth = ratio;
    // Starts from a fresh font, so that nothing of the font in the making, such as bold or italic,
    // carries over into a text whose caller named only font, charset and colour.
    options.Font = TFont();
    options.Font.Name = fontName;
    // A charset outside 0 to 255 leaves the fresh font's own charset. Without the test the cast
    // would wrap: -1 would become 255 and 256 would become 0.
    if (charset >= 0 && charset <= 255)
        options.Font.Charset = uint8_t(charset);
    options.Font.Color = color;
    return model_->TextOut(making, text, DoublePoint(x, y), angle, select);
}

} // namespace orvane
