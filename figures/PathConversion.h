#pragma once
// Polylines read back from a platform path: the outline that a figure's
// widened drawing or a text's glyphs leave on the engine's canvas, walked
// into contours of straight and curved segments, and the magic-wand outline
// of a picture as a polyline.

#include "figures/Figure.h"

#include <memory>
#include <vector>

namespace orvane {

class TFigureGrp;
class TPolyline;
class TQVDrawEngine;

// One segment of a contour: straight, or a Bezier curve with its controls.
struct TPathSegment {
    bool Bezier = false;
    TDoublePoint Control1;
    TDoublePoint Control2;
};

// One figure of a path, in world millimetres: its points (the nodes) and
// one segment per gap between them.
struct TPathContour {
    TDoublePointArr Points;
    std::vector<TPathSegment> Segments;
    bool Closed = false;
};

// Walks the path of the engine's canvas (closed by EndPath, not yet
// dropped) into contours; every line or curve of the path is one segment,
// in order. A figure of a lone move-to outlines nothing and is left out.
void ReadPathContours(TQVDrawEngine& engine, std::vector<TPathContour>& contours);
// The contours as polylines beside Figure: its pen width and colour, solid,
// not filled, closed as the contour is; curved segments stay curves. A closed
// contour that returns to its start keeps that node once. Appends to List.
void ContourPolylines(const TFigure& figure, const std::vector<TPathContour>& contours, TOwnedFigureList& list);
// The canvas's path as polylines of Figure, added to Group.
void PathToPolylines(const TFigure& figure, TQVDrawEngine& engine, TFigureGrp& group);

// The magic-wand outline around the area of the picture figure under
// (X, Y): a closed black polyline of pen width 2, not filled. None when the
// point misses the figure, the figure is no picture or the outline is empty.
std::unique_ptr<TPolyline> PolylineFromHit(TFigure& figure, double x, double y);

} // namespace orvane
