// The renderers' forms with named settings: each hands its fields to the
// form that takes them one by one.

#include "render/DrawEngine.h"

#include "platform/Bitmap.h"

namespace orvane {

// Turns calls that carry grouped settings (stroke, fill, arrow heads, corner quads, arc shapes)
// into calls on the longer overloads that take each value separately. Every method makes one
// forwarding call and does no drawing or geometry of its own. Where the name is the same, the
// argument types select the other overload, so a changed signature must still resolve to the long
// form and not back to this one. Regions, arc ends and text sizes arrive as non-const references
// and are passed straight on.
void TQVDrawEngine::DrawArrowLineXY(const TDoublePoint& p1, const TDoublePoint& p2, const TStroke& pen,
                                    const TArrowHeads& heads)
{
    DrawArrowLineXY(pen.Color, pen.Width, p1.X, p1.Y, p2.X, p2.Y, pen.Style, heads.Style, heads.Length,
                    heads.HalfWidth, heads.Hollow);
}

void TQVDrawEngine::DrawCircle(const TDoublePoint& centre, double radius, const TStroke& pen,
                               const TShapeFill& fill, HRGN& region, bool hatched)
{
    // The long form has its own name here and takes the colour between centre and radius, unlike
    // the order of this signature.
    DrawCirclePoint(centre, pen.Color, radius, pen.Width, pen.Style, fill.Color, fill.Style, region, hatched);
}

void TQVDrawEngine::DrawEllipse(const TDoublePoint& centre, double rx, double ry, double rotation,
                                const TStroke& pen, const TShapeFill& fill, HRGN& region, bool open)
{
    DrawEllipse(pen.Color, pen.Width, centre.X, centre.Y, rx, ry, rotation, pen.Style, fill.Color, fill.Style,
                region, open);
}

void TQVDrawEngine::DrawEllipseArc(const TArcShape& arc, const TStroke& pen, const TShapeFill& fill,
                                   HRGN& region, TArcEnds& ends, bool open, int arrowStyle)
{
    // Both radii and the rotation are passed, so the arc may be a tilted ellipse. Arrows are
    // chosen by the bare arrowStyle number, with no head length or width.
    DrawEllipseArc(pen.Color, pen.Width, arc.Centre.X, arc.Centre.Y, arc.RadiusX, arc.RadiusY, arc.StartAngle,
                   arc.EndAngle, arc.Rotation, pen.Style, fill.Color, fill.Style, arc.Style, region,
                   ends.Start, ends.End, open, arrowStyle);
}

void TQVDrawEngine::DrawCircleArc(const TArcShape& arc, const TStroke& pen, const TShapeFill& fill,
                                  HRGN& region, TArcEnds& ends, bool open, const TArrowHeads& heads)
{
    // Only RadiusX is read as the radius: an arc with RadiusX 10 and RadiusY 6 is passed on with
    // 10. Rotation and heads.Hollow are not forwarded either.
    DrawCircleArc(pen.Color, pen.Width, arc.Centre.X, arc.Centre.Y, arc.RadiusX, arc.StartAngle, arc.EndAngle,
                  pen.Style, fill.Color, fill.Style, arc.Style, region, ends.Start, ends.End, open,
                  heads.Style, heads.Length, heads.HalfWidth);
}

void TQVDrawEngine::DrawPath(const TDoublePointArr& points, int count, const TStroke& pen,
                             const TShapeFill& fill, const TPathStyle& style, HRGN& region,
                             const TArrowHeads& heads)
{
    // The style fields are split up: Filled, Open and LinePattern go before the region,
    // PatternBitmap goes last. heads.Hollow has no effect on paths.
    DrawPath(points, count, pen.Color, pen.Width, pen.Style, fill.Color, fill.Style, style.Filled, style.Open,
             style.LinePattern, region, heads.Style, heads.Length, heads.HalfWidth, style.PatternBitmap);
}

void TQVDrawEngine::DrawBitmapObject(const TQuad& corners, const TStroke& frame, const TBitmapView& view,
                                     HRGN& region)
{
    // Local substitute for a view without a Cache. It lives only for this call, so anything stored
    // in it is freed on return and nothing carries over to the next draw.
    std::unique_ptr<TBitmap> noCache;
    bool unchanged = false;
    // Changed and Cache are optional and are tested before being dereferenced. With Cache set, the
    // conditional yields the caller's own unique_ptr, not a copy, so ownership stays with the
    // caller. The argument after the cache is fixed at 0 and cannot be set through this form.
    DrawBitmapObject(corners.P1, corners.P2, corners.P3, corners.P4, frame.Color, frame.Width, frame.Style,
                     view.Transparent, view.Changed ? *view.Changed : unchanged, view.Bitmap,
                     view.Cache ? *view.Cache : noCache, 0, view.Skew, region);
}

void TQVDrawEngine::DrawText(const TQuad& box, double angle, std::string_view text, const TFont& font,
                             const TTextSize& size, int& height, int& width)
{
    // Height goes before width, in the same order as this signature; both are int, so swapping
    // them would still compile.
    DrawText(box.P1, box.P2, box.P3, box.P4, angle, text, font, size.FontHeight, size.CharWidth, size.Spacing,
             height, width);
}

void TQVDrawEngine::DrawArcDimLine(const TDimArc& arc, const TDimLabelStyle& style, HRGN& region,
                                   TArcEnds& ends)
{
    DrawArcDimLine(arc.Centre, style.Text, arc.Radius, arc.StartAngle, arc.EndAngle, style.FontName,
                   style.FontStyle, style.LineColor, style.FontColor, style.FontHeight, arc.Extension,
                   arc.Position, region, ends.Start, ends.End);
}

void TQVDrawEngine::DrawMetafile(const TQuad& corners, const TStroke& frame, const TMetafile& metafile,
                                 bool stretch, HRGN& region)
{
    DrawMetafile(corners.P1, corners.P2, corners.P3, corners.P4, frame.Color, frame.Width, frame.Style,
                 metafile, stretch, region);
}

void TQVDrawEngine::DrawFunctionGraph(const TDoubleRect& box, const TStroke& pen, const TGraphSpec& graph)
{
    // The origin is split into X and Y and sits between the pen's colour and its width.
    DrawFunctionGraph(box, pen.Color, graph.Origin.X, graph.Origin.Y, pen.Width, pen.Style, graph.AxisColor,
                      graph.Scale, graph.Expression, graph.Ticks, graph.Labels, graph.PiUnits,
                      graph.LabelStep);
}

} // namespace orvane
