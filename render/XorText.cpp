#include "render/XorText.h"

#include "platform/Bitmap.h"
#include "platform/Round.h"

#include <string>

namespace orvane {

namespace {

void setFont(TCanvas& c, std::string_view name, int points)
{
    c.Font().Name = std::string(name);
    // A size in points is a negative character height in pixels.
    c.Font().Height = -Round(points * c.DpiY() / 72.0);
    c.Font().Style = 0;
}

} // namespace

void DrawXorText(int X, int Y, TColor Color, std::string_view Text, std::string_view FontName,
                 int FontSize, TCanvas& Canvas)
{
    TBitmap bitmap(1, 1, pf24bit);
    TSize extent;
    {
        TCanvas& c = bitmap.Canvas();
        setFont(c, FontName, FontSize);
        extent = c.TextExtent(Text);
    }
    const int w = extent.cx + 10, h = extent.cy + 10;
    bitmap.SetSize(w, h);
    // The canvas is made afresh for the new size.
    TCanvas& c = bitmap.Canvas();
    setFont(c, FontName, FontSize);
    c.Brush().Color = clBlack;
    c.Brush().Style = bsSolid;
    c.FillRect(Rect(0, 0, w, h));
    c.Font().Color = Color;
    c.SetBkMode(TRANSPARENT);
    c.TextOut(0, 0, Text);
    Canvas.StretchBlt(X, Y, w, h, bitmap, 0, 0, w, h, SRCINVERT);
}

} // namespace orvane
