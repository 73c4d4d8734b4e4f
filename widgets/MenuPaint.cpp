/*
 * Fills boxes, draws one-pixel edges and writes captions on a TCanvas, and makes the glyph copies
 * that menu entries keep. Edges are built from rings, and rings from filled boxes, so colours get
 * resolved in one place. Measuring and drawing text share one font setup, which keeps measured
 * widths in step with what is painted. The helpers leave their brush and font set on the canvas,
 * so callers set what they need before drawing on.
 */
#include "widgets/MenuPaint.h"

#include "platform/QtCanvas.h"

#include <QImage>

namespace orvane {

void FillBox(TCanvas& canvas, const TRect& r, TColor color)
{
    if (r.IsEmpty())
        return;
    // Drops a pattern left in the brush, so that the fill comes out in the plain colour.
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = ColorToRGB(color);
    canvas.FillRect(r);
}

namespace {

void ring(TCanvas& canvas, const TRect& q, TColor topLeft, TColor bottomRight)
{
    if (q.Right - q.Left < 1 || q.Bottom - q.Top < 1)
        return;
    FillBox(canvas, {q.Left, q.Top, q.Right, q.Top + 1}, topLeft);
    FillBox(canvas, {q.Left, q.Top, q.Left + 1, q.Bottom}, topLeft);
    // Drawn after the top and left sides, so the top-right and bottom-left corner pixels take the
    // bottomRight colour: in a 10 by 10 box at the origin, (9, 0) and (0, 9).
    FillBox(canvas, {q.Left, q.Bottom - 1, q.Right, q.Bottom}, bottomRight);
    FillBox(canvas, {q.Right - 1, q.Top, q.Right, q.Bottom}, bottomRight);
}

} // namespace

void DrawEdge(TCanvas& canvas, const TRect& r, TEdge edge)
{
    switch (edge) {
    case TEdge::RaisedInner: ring(canvas, r, clBtnHighlight, clBtnShadow); break;
    case TEdge::SunkenOuter: ring(canvas, r, clBtnShadow, clBtnHighlight); break;
    case TEdge::Sunken:
        ring(canvas, r, clBtnShadow, clBtnHighlight);
        ring(canvas, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, cl3DDkShadow, cl3DLight);
        break;
    }
}

void SetItemFont(TCanvas& canvas, TColor color, uint8_t style)
{
    TFont& f = canvas.Font();
    f.Name = "Tahoma";
    f.Height = -11; // 8 points at 96 dots per inch
    f.Width = 0;
    f.Escapement = 0;
    f.Orientation = 0;
    f.Charset = DEFAULT_CHARSET;
    f.Style = style;
    f.Color = color;
}

int ItemTextWidth(const std::string& text)
{
    if (text.empty())
        return 0;
    // Measuring needs a canvas but paints nothing, so one pixel is enough and is kept between
    // calls.
    static QImage scratch(1, 1, QImage::Format_RGB32);
    TQtCanvas canvas(scratch);
    SetItemFont(canvas);
    return canvas.TextExtent(text).cx;
}

void DrawItemText(TCanvas& canvas, int x, int y, const std::string& text, bool enabled)
{
    canvas.Brush().Style = bsClear;
    canvas.SetBkMode(TRANSPARENT);
    if (enabled) {
        SetItemFont(canvas, clBlack);
        canvas.TextOut(x, y, text);
        return;
    }
    // The white copy goes first, so that the grey text covers it where the two overlap.
    SetItemFont(canvas, clWhite);
    canvas.TextOut(x + 1, y + 1, text);
    SetItemFont(canvas, clGray);
    canvas.TextOut(x, y, text);
}

TBitmap GlyphCell16(const TBitmap& glyph)
{
    TBitmap cell(16, 16);
    cell.Fill(clWhite);
    if (!glyph.Empty()) {
        TBitmap opaque = glyph;
        opaque.SetTransparent(false);
        cell.Canvas().Draw(0, 0, opaque);
        cell.FinishDrawing();
    }
    return cell;
}

TBitmap TransparentGlyph(const TBitmap& glyph)
{
    TBitmap copy = glyph;
    copy.SetTransparent(true);
    copy.SetTransparentColor(clNone);
    return copy;
}

} // namespace orvane
