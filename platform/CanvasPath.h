#pragma once
// The path of a device context and the outlines of the GDI shapes, shared by
// the canvas backends. A path is a list of figures, each a run of points with
// their types (PT_MOVETO starts a figure; PT_LINETO and three PT_BEZIERTO
// points continue it; PT_CLOSEFIGURE is or-ed onto the last point of a closed
// figure). Coordinates are logical (before the world transform).

#include "platform/Canvas.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QColor;
class QRegion;
class QTransform;

namespace orvane {

class TGdiPath {
public:
    void Clear();
    bool Empty() const { return points_.empty(); }
    size_t Count() const { return points_.size(); }

    // Starts a new figure at P.
    void MoveTo(QPointF p);
    // Continue the current figure (a figure starts at Current when there is none).
    void LineTo(QPointF p, QPointF current);
    void BezierTo(QPointF c1, QPointF c2, QPointF end, QPointF current);
    void CloseFigure();

    void AddPolyline(const TPoint* points, int count);
    void AddPolygon(const TPoint* points, int count);
    // Appends every sub-path of P as figures (a sub-path that returns to its
    // start is closed).
    void AddPainterPath(const QPainterPath& p);
    void Append(const TGdiPath& other);

    // Closes every open figure (what filling does).
    void CloseAll();
    // Replaces the Bezier pieces by lines.
    void Flatten();
    // Rounds every point to whole pixels and drops points that repeat the
    // one before (what the device draws: integer polylines).
    void RoundPoints();
    // Drops the lines and curves that lie, once mapped by ToDevice, wholly
    // beyond one side of Keep (a curve by its control points): a stroke no
    // wider than Keep's margin around the device shows nothing of them on it.
    // What remains keeps its points; a figure that lost a piece runs as open
    // figures from one lost piece to the next (starting after a lost piece
    // when it was closed, the line back to its start drawn as a line). A
    // path with a piece made of other than a move, lines and whole curves
    // stays as it is. False when nothing was dropped; else the last figure
    // is ended.
    bool DropPiecesOutside(const QRectF& keep, const QTransform& toDevice);
    // Cuts each curve that, mapped by ToDevice, reaches Keep and further
    // than Reach beyond it into the pieces of the same curve (halved in
    // turn) that lie either wholly beyond one side of Keep, which
    // DropPiecesOutside then leaves out, or within Reach of it: a curve
    // reaching far past the device is flattened where it can show, not
    // along its whole length. Curves within Reach of Keep stay as they
    // are. False when no curve was cut.
    bool CutFarCurves(const QRectF& keep, double reach, const QTransform& toDevice);
    // Leaves out every figure that repeats one before it point for point
    // (a stroke covers its pixels once: a line pattern whose repetitions
    // far past the device all land on its clamped edges draws one of them).
    // False when none repeats; else the last figure is ended.
    bool DropRepeatedFigures();
    // Lengthens every open figure of a flattened path by D at both ends, along
    // its first and last segments (square ends for pens whose dashes end flat).
    void ExtendOpenEnds(double d);

    // CloseByLine ends closed figures with a line back to their start instead
    // of closing the sub-path (a thin pen then draws every pixel of the
    // outline, the start included, once).
    QPainterPath ToPainterPath(TPolyFillMode mode, bool closeByLine = false) const;
    bool HasClosedFigure() const;

    const std::vector<QPointF>& Points() const { return points_; }
    const std::vector<uint8_t>& Types() const { return types_; }

private:
    std::vector<QPointF> points_;
    std::vector<uint8_t> types_;
    bool figureOpen_ = false;
};

// The box a shape call (Ellipse, Rectangle, RoundRect, Arc, Pie, Chord)
// outlines: right and bottom edges excluded, so the outline of (0, 0, 10, 10)
// runs through the pixel centres 0 and 9. Inset moves every edge inwards
// (inside-frame pens).
QRectF ShapeBox(int32_t l, int32_t t, int32_t r, int32_t b, double inset = 0);

enum TArcKind { akArc, akPie, akChord };

void AddEllipseFigure(TGdiPath& path, const QRectF& box);
void AddRectangleFigure(TGdiPath& path, const QRectF& box);
// W and H are the width and height of the corner ellipse.
void AddRoundRectFigure(TGdiPath& path, const QRectF& box, double w, double h);
// The arc from the radial through P1 to the radial through P2 (counter-
// clockwise on the screen unless Clockwise); coinciding radials give the full
// ellipse. Pie closes through the centre, Chord by the chord.
void AddArcFigure(TGdiPath& path, const QRectF& box, QPointF p1, QPointF p2, bool clockwise, TArcKind kind);

// The colour value as a Qt colour (system colours resolved; opaque).
QColor ToQColor(TColor c);
// And back ($00BBGGRR).
TColor FromQRgb(unsigned rgb);

// The pixels a fill of P (device coordinates) covers, exactly as the painter
// fills them.
QRegion RegionOfPath(const QPainterPath& p);

// The cosmetic dash pattern of a pen style, in pixels (empty for solid).
std::vector<double> CosmeticDashes(TPenStyle style);

} // namespace orvane
