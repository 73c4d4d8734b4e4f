#pragma once
// The compass: a user-drawn circle named "Compass" that the main window
// draws as a four-pointed star with its two diagonals, hit-tests by that
// star, and the snapping of the cursor onto circle outlines.

#include <string>

namespace orvane {

class TCanvas;
class TFigure;
class TQuarvel;

// The user name the window draws.
inline constexpr const char* CompassName = "Compass";
// The cursor snaps onto a circle's outline nearer than this (pixels).
inline constexpr double CircleSnapPixels = 24;

// Draws Figure (a circle) as a compass on Canvas in Drawing's view and makes
// the star its hit region.
void DrawCompass(TQuarvel& drawing, TFigure& figure, TCanvas& canvas);
// Whether (X, Y) mm lies in the star the compass was last drawn as; false
// when it was never drawn.
bool CompassContains(const TQuarvel& drawing, const TFigure& figure, double x, double y);
// When Figure is a circle whose outline lies nearer than CircleSnapPixels to
// (X, Y) mm at the view's zoom: (X, Y) := the nearest point of the outline,
// true. Otherwise false, X and Y unchanged.
bool SnapToCircle(const TQuarvel& drawing, const TFigure* figure, double& x, double& y);

} // namespace orvane
