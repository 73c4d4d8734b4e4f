/*
 * Draws a figure as an eight-point compass star and answers two pointer questions about figures.
 * DrawCompass builds the star in drawing coordinates, converts it for the canvas, paints it and
 * leaves its outline in the figure's RgnHandle. CompassContains tests against that region, so its
 * answer matches the last drawn position. SnapToCircle needs no region and works from the centre
 * and radius alone.
 */
#include "app/Compass.h"

#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/Layer.h"
#include "geometry/PointGeometry.h"
#include "platform/Region.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <cmath>

namespace orvane {

namespace {

// Styles 2 to 7 map in order from bsHorizontal, so 3 gives the one after it; 1 and negative values
// leave the star unfilled.
TBrushStyle compassBrush(int style)
{
    if (style == 0)
        return bsSolid;
    if (style >= 2 && style <= 7)
        return TBrushStyle(bsHorizontal + (style - 2));
    if (style >= 8)
        return bsCross;
    return bsClear;
}

} // namespace

void DrawCompass(TQuarvel& drawing, TFigure& figure, TCanvas& canvas)
{
    const double r = figure.Radius;
    const TDoublePoint c = figure.GetPointAt(1);
    // Tips west, south, east, north, and the inner corners between them,
    // 3/16 of the way from the centre to the corners of the square round
    // the circle.
    const TDoublePoint tips[4] = {DoublePoint(c.X - r, c.Y), DoublePoint(c.X, c.Y - r), DoublePoint(c.X + r, c.Y),
                                  DoublePoint(c.X, c.Y + r)};
    const TDoublePoint corners[4] = {DoublePoint(c.X - r, c.Y - r), DoublePoint(c.X + r, c.Y - r),
                                     DoublePoint(c.X + r, c.Y + r), DoublePoint(c.X - r, c.Y + r)};
    TPoint star[8];
    for (int i = 0; i < 4; ++i) {
        // With a radius of 16, the inner corner ends up 3 from the centre along each axis.
        TDoublePoint quarter, inner;
        ApproachPoint(c, corners[i], 2, quarter);
        ApproachPoint(quarter, c, 2, inner);
        TDoublePoint p[2] = {tips[i], inner};
        for (int k = 0; k < 2; ++k) {
            TDoublePoint turned;
            RotatePoint(c, p[k], turned, figure.Angle);
            double x = turned.X, y = turned.Y, z = 0;
            drawing.ConvertXY(x, y, z);
            // Tips take the even places and inner corners the odd ones, which keeps the outline in
            // order and puts opposite points four apart.
            star[2 * i + k] = Point(Round(x), Round(y));
        }
    }
    // Without a layer, LayerDefaultColor is passed on unchanged.
    TColor pen = figure.PenColor, brush = figure.BrushColor;
    if (pen == LayerDefaultColor && figure.Layer)
        pen = figure.Layer->DefaultPenColor;
    if (brush == LayerDefaultColor && figure.Layer)
        brush = figure.Layer->DefaultBrushColor;
    const int saved = canvas.SaveDC();
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().Color = pen;
    canvas.Pen().SetWidth(std::max(1, figure.PenWidth));
    canvas.Pen().Style = PenStyleOf(figure.PenStyle);
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Color = brush;
    canvas.Brush().Style = compassBrush(figure.BrushStyle);
    canvas.Polygon(star, 8);
    // W-E, S-N, SW'-NE', SE'-NW'.
    for (const auto& [a, b] : {std::pair{0, 4}, std::pair{2, 6}, std::pair{1, 5}, std::pair{3, 7}}) {
        canvas.MoveTo(star[a].X, star[a].Y);
        canvas.LineTo(star[b].X, star[b].Y);
    }
    canvas.RestoreDC(saved);
    figure.RgnHandle = CreatePolygonRgn(star, 8, WINDING);
}

// False while the figure has no region.
bool CompassContains(const TQuarvel& drawing, const TFigure& figure, double x, double y)
{
    if (!figure.RgnHandle.Get())
        return false;
    double z = 0;
    drawing.ConvertXY(x, y, z);
    return PtInRegion(figure.RgnHandle.Get(), Round(x), Round(y));
}

// Leaves x and y untouched when it returns false.
bool SnapToCircle(const TQuarvel& drawing, const TFigure* figure, double& x, double& y)
{
    if (!dynamic_cast<const TCircle*>(figure))
        return false;
    const TDoublePoint p = DoublePoint(x, y);
    const TDoublePoint c = figure->GetPointAt(1);
    // The distance is to the circle's line: at radius 10, points 7 and 13 from the centre both
    // give 3.
    double d = std::fabs(std::hypot(p.X - c.X, p.Y - c.Y) - figure->Radius);
    drawing.ConvertDim(d);
    // Written as a negation so that a NaN distance also fails.
    if (!(d < CircleSnapPixels))
        return false;
    TDoublePoint on;
    PointAtDistance(c, p, true, figure->Radius, on);
    x = on.X;
    y = on.Y;
    return true;
}

} // namespace orvane
