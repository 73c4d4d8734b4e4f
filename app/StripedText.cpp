/*
 * Draws a text whose letters are filled with horizontal lines a fixed step apart. Draw records the
 * letters as a path, turns it into the clip region and draws the rows from RowPositions across the
 * whole figure, so only the parts inside the letters appear. CreateFromTracer lets TText::Create
 * build a plain text and takes over its state through takeTextOf. Clone uses the same function, so
 * a text property that copies must keep belongs there.
 */
#include "app/StripedText.h"

#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"
#include "figures/Layer.h"
#include "figures/ShellServices.h"
#include "platform/Region.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TStripedText)

void TStripedText::InitDefaults()
{
    TText::InitDefaults();
    // Set after the base defaults so that they cannot undo it.
    Outlined = true;
}

void TStripedText::takeTextOf(const TText& source)
{
    Text = source.Text;
    Font = source.Font;
    Height = source.Height;
    CharWidth = source.CharWidth;
    Spacing = source.Spacing;
    MeasuredWidth = source.MeasuredWidth;
    MeasuredHeight = source.MeasuredHeight;
    NaturalWidthOnce = source.NaturalWidthOnce;
    ShapeChanged = source.ShapeChanged;
    // The four points are numbered from 1, and both the base points and the current ones are taken
    // over.
    for (int i = 1; i <= 4; ++i) {
        SetBasePoint(i, source.GetBasePoint(i));
        SetPointAt(i, source.GetPointAt(i));
    }
    Angle = source.Angle;
    RotationCentre = source.RotationCentre;
    SetRotationAngle(source.RotationAngle());
    PenColor = source.PenColor;
    PenWidth = source.PenWidth;
    PenStyle = source.PenStyle;
    BrushColor = source.BrushColor;
    BrushStyle = source.BrushStyle;
}

std::unique_ptr<TFigure> TStripedText::Clone()
{
    auto copy = TFigure::New<TStripedText>(Layer, InDrawing, Drawing);
    copy->takeTextOf(*this);
    // takeTextOf leaves out these two fields; without these lines the copy would keep a new
    // figure's values.
    copy->Outlined = Outlined;
    copy->NoFill = NoFill;
    return copy;
}

std::unique_ptr<TFigure> TStripedText::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    if (!making.Drawing)
        return nullptr;
    std::string value;
    if (!Shell().InputQuery("Striped Text Tool", "Enter Text", value))
        return nullptr;
    const TDoublePoint p = tracer.GetPointAt(1);
    const TFont& font = making.Options.Font;
    // This text serves only as the source for takeTextOf. It is given the font's name and
    // character set but not its style, which is why the style is set on the new figure after the
    // copying.
    auto plain =
        TText::Create(value, DoublePoint(p.X, p.Y),
                      {making.Options.TextHeight, 0, font.Name, font.Charset, making.Style.Pen.Color},
                      {making.Layer, true, making.Drawing});
    auto figure = TFigure::New<TStripedText>(making.Layer, true, making.Drawing);
    figure->takeTextOf(*plain);
    figure->Font.Style = font.Style;
    // The rows are the text's only fill.
    figure->NoFill = true;
    return figure;
}

std::vector<double> TStripedText::RowPositions(double low, double high, double clipLow, double clipHigh)
{
    std::vector<double> rows;
    // An infinite or NaN bound would leave no usable first row.
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(clipLow) || !std::isfinite(clipHigh))
        return rows;
    if (low > high)
        std::swap(low, high);
    if (clipLow > clipHigh)
        std::swap(clipLow, clipHigh);
    const double from = std::max(low, clipLow);
    const double to = std::min(high, clipHigh);
    if (from > to)
        return rows;
    // The rows keep their places on the figure: Low + k mm.
    double k = std::ceil((from - low) / RowStep);
    // MaxRows bounds the work for a huge extent.
    for (int64_t n = 0; n < MaxRows; ++n, k += 1) {
        const double y = low + k * RowStep;
        // Past the precision of a step the rows would fall on one another.
        if (y > to || (!rows.empty() && y <= rows.back()))
            break;
        // Rounding can put the first row just below the range, and it is then left out.
        if (y >= from)
            rows.push_back(y);
    }
    return rows;
}

void TStripedText::Draw(TQVDrawEngine& engine, bool grayed)
{
    if (!InDrawing) {
        // The rubber band is the plain text's.
        TText::Draw(engine, grayed);
        return;
    }
    TCanvas& canvas = *engine.Canvas;
    TColor penColour = PenColor;
    if (penColour == LayerDefaultColor && Layer)
        penColour = Layer->DefaultTextColor;
    // A grayed layer grays the letters' text colour; the stripes, which are
    // all that shows of them, keep the figure's pen.
    TFont font = Font;
    font.Color = grayed ? GrayedColor : penColour;
    canvas.Pen().Color = clBlack;

    // The matching RestoreDC brings back the clip as well as the pen and brush; without it, later
    // figures would be cut to these letters.
    const int saved = canvas.SaveDC();
    canvas.Pen().Mode = pmCopy;
    // Between these two calls the text output goes into the path and not onto the canvas.
    canvas.BeginPath();
    drawText(engine, font);
    canvas.EndPath();
    canvas.Pen().Color = penColour;
    canvas.Pen().SetWidth(std::max(1, PenWidth));
    canvas.Pen().Style = PenStyleOf(PenStyle);
    TColor brushColour = BrushColor;
    if (brushColour == LayerDefaultColor && Layer)
        brushColour = Layer->DefaultBrushColor;
    canvas.Brush().Color = brushColour;
    // A stored style outside the known range draws as clear.
    canvas.Brush().Style = BrushStyle >= bsSolid && BrushStyle <= bsDiagCross ? TBrushStyle(BrushStyle) : bsClear;

    TRgnOwner letters(canvas.PathToRegion());
    // RGN_AND keeps the clip already in force, so a partial repaint stays inside its area. A
    // result of NULLREGION or an error means nothing can show, and the rows are skipped.
    if (letters.Get() && canvas.ExtSelectClipRgn(letters.Get(), RGN_AND) > NULLREGION) {
        TRect box;
        canvas.GetClipBox(box);
        // The clip's rows in world units (either direction of the y axis).
        double x1 = box.Left, y1 = box.Top, z1 = 0;
        double x2 = box.Right, y2 = box.Bottom, z2 = 0;
        engine.DeConvertPoint(x1, y1, z1);
        engine.DeConvertPoint(x2, y2, z2);
        TDoubleRect extent;
        GetExtentRect(extent);
        for (double y : RowPositions(extent.Top, extent.Bottom, y1, y2))
            engine.DrawSegment(DoublePoint(extent.Left, y), DoublePoint(extent.Right, y));
    }
    canvas.RestoreDC(saved);
    settleBox(engine);
}

} // namespace orvane
