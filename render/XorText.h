#pragma once
// Text stamped inverted onto a canvas: drawing the same text twice at the
// same place removes it again.

#include "platform/Canvas.h"

#include <string_view>

namespace orvane {

// Writes Text in Color, in the font FontName of FontSize points, onto a black
// bitmap as large as the text plus 10 pixels each way, and combines that with
// Canvas at (X, Y) by XOR of source and destination (black leaves the canvas
// as it is).
void DrawXorText(int X, int Y, TColor Color, std::string_view Text, std::string_view FontName,
                 int FontSize, TCanvas& Canvas);

} // namespace orvane
