/*
 * Turns a path recorded on the engine's canvas into polylines, and a picture's magic-wand outline
 * into one. ConvertOutlineToCurves records a figure's drawing as a path and widens it,
 * ReadPathContours walks the path into contours, and ContourPolylines makes a polyline of each,
 * which end up in a group. The path has to stay on the canvas until it has been read, and the
 * engine needs a canvas throughout.
 */
#include "figures/PathConversion.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Polyline.h"
#include "render/DrawEngine.h"

namespace orvane {

// Clears the list first, so it stays empty when there is no canvas or no path. A move-to starts a
// contour, lines and curves extend it, and points before the first move-to are ignored.
void ReadPathContours(TQVDrawEngine& engine, std::vector<TPathContour>& contours)
{
    contours.clear();
    if (!engine.Canvas)
        return;
    std::vector<TPoint> points;
    std::vector<uint8_t> types;
    if (!engine.Canvas->GetPath(points, types))
        return;
    const size_t n = std::min(points.size(), types.size());

    TPathContour current;
    // Stays true after a close, so segments that follow without a new move-to extend the same
    // contour.
    bool started = false;
    // Position of the next curve point in its three (control, control, end).
    int k = 0;
    auto finish = [&] {
        // A lone move-to outlines nothing.
        if (current.Points.size() >= 2) {
            // One entry per segment between the nodes.
            current.Segments.resize(current.Points.size() - 1);
            // The resize above also drops a curve whose end point never came: its segment was
            // pushed with the first control, but no node followed.
            contours.push_back(std::move(current));
        }
        current = TPathContour();
        k = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        double x = points[i].X, y = points[i].Y, z = 0;
        // Path points are in device units; this turns them into world coordinates before they are
        // stored.
        engine.DeConvertPoint(x, y, z);
        const TDoublePoint p = DoublePoint(x, y);
        const uint8_t type = types[i];
        const bool closes = (type & PT_CLOSEFIGURE) != 0;
        switch (type & ~PT_CLOSEFIGURE) {
        case PT_MOVETO:
            if (started)
                finish();
            started = true;
            current = TPathContour();
            current.Points.push_back(p);
            k = 0;
            break;
        case PT_LINETO:
            if (!started)
                break;
            if (closes)
                current.Closed = true;
            current.Points.push_back(p);
            current.Segments.push_back({});
            k = 0;
            break;
        case PT_BEZIERTO:
            if (!started)
                break;
            ++k;
            if (k == 1) {
                // The first control fills both places; the next point of the three replaces
                // Control2.
                current.Segments.push_back({true, p, p});
            } else if (k == 2) {
                current.Segments.back().Control2 = p;
            } else {
                current.Points.push_back(p);
                k = 0;
            }
            if (closes) {
                current.Closed = true;
                // A curve cut short by the close ends at this point.
                if (k != 0) {
                    current.Points.push_back(p);
                    k = 0;
                }
            }
            break;
        default:
            break;
        }
    }
    if (started)
        finish();
}

void ContourPolylines(const TFigure& figure, const std::vector<TPathContour>& contours, TOwnedFigureList& list)
{
    for (const TPathContour& c : contours) {
        // Works on a copy of the nodes while the contour keeps its full segment list. For a closed
        // contour A, B, C, A the nodes become A, B, C and segment 3 is the closing one from C to
        // A. A two-point contour is left alone, so at least two nodes remain.
        TDoublePointArr nodes = c.Points;
        // A closed contour that returns to its start keeps that node once:
        // its last segment becomes the closing one.
        if (c.Closed && nodes.size() > 2 && nodes.back().X == nodes.front().X && nodes.back().Y == nodes.front().Y)
            nodes.pop_back();
        auto polyline = TPolyline::Create(nodes, TStroke{figure.PenWidth, psSolid, figure.PenColor},
                                          TFill{bsClear, figure.PenColor}, rsNone, c.Closed, BesideOf(figure));
        for (size_t i = 0; i < c.Segments.size(); ++i) {
            const TPathSegment& s = c.Segments[i];
            if (!s.Bezier || int(i) >= polyline->SegmentCount())
                continue;
            // The type comes first because SetSegmentType computes controls of its own, which the
            // contour's controls must then replace.
            polyline->SetSegmentType(int(i) + 1, stCurve);
            polyline->SetSegmentControls(int(i) + 1, s.Control1, s.Control2);
        }
        list.push_back(std::move(polyline));
    }
}

void PathToPolylines(const TFigure& figure, TQVDrawEngine& engine, TFigureGrp& group)
{
    std::vector<TPathContour> contours;
    ReadPathContours(engine, contours);
    TOwnedFigureList polylines;
    ContourPolylines(figure, contours, polylines);
    for (auto& polyline : polylines)
        group.AddFigure(std::move(polyline));
}

std::unique_ptr<TFigure> TFigure::ConvertOutlineToCurves()
{
    if (!Drawing)
        return nullptr;
    TQVDrawEngine& engine = Drawing->Engine();
    if (!engine.Canvas)
        return nullptr;
    TCanvas& canvas = *engine.Canvas;
    // While the path is open, drawing is recorded into it and not painted. The path must be ended
    // before it can be widened, and widening replaces each stroke by its outline.
    canvas.BeginPath();
    Draw(engine, false);
    canvas.EndPath();
    canvas.WidenPath();
    auto group = TFigureGrp::Create(Layer, Drawing);
    PathToPolylines(*this, engine, *group);
    // Drops the path once it has been read, so that later drawing on this canvas does not meet it.
    canvas.AbortPath();
    if (group->Members.empty())
        return nullptr;
    return group;
}

std::unique_ptr<TPolyline> PolylineFromHit(TFigure& figure, double x, double y)
{
    auto* picture = dynamic_cast<TBMPObject*>(&figure);
    if (!picture || !figure.HitTest(x, y))
        return nullptr;
    TDoublePointArr points;
    bool closed = false;
    picture->MagicWandOutline(points, closed, x, y, 0.3);
    // The wand can find no outline even when the point hits the picture.
    if (points.empty())
        return nullptr;
    return TPolyline::Create(points, TStroke{2, psSolid, 0}, TFill{bsClear, 0xFFFFFF}, rsNone, true,
                             BesideOf(figure));
}

} // namespace orvane
