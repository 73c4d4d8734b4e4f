/*
 * Draws and edits a dimension that measures along one axis, horizontal or vertical, between points
 * 1 and 2. One class serves both directions: a constant TDimAxis table gives it the type name, the
 * popup choices, the renderer and the function that anchors point 3. Tracing and dragging move
 * points and, where the table asks for it, choose the labeling again through FitAxisLabeling. The
 * popup and record work goes to helpers shared with the other dimension lines.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "render/DrawEngine.h"

#include <cmath>
#include <span>
#include <vector>

namespace orvane {

using namespace dimline;

// What tells the horizontal and the vertical dimension apart.
struct TDimAxis {
    // Picks the coordinate that is measured: the difference in Y when true, in X when false.
    bool Vertical;
    const char* TypeName;
    // Labeling when the measured points are too close for the label inside.
    uint8_t SideLabeling;
    // Where point 3 stands.
    TDoublePoint (*Anchor)(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3);
    // The labeling is fitted again while point 3 is placed (after click 2),
    // not only while point 2 is.
    bool FitWhilePlacing;
    // The labeling is fitted again while a measured point's handle is dragged.
    bool FitWhileDragging;
    std::span<const char* const> Labelings;
    // The engine's renderer of the dimension.
    void (TQVDrawEngine::*Render)(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                  const TDimLabelStyle& style, HRGN& region);
};

namespace {

// Position 0 is the inside label, matching the 0 that FitAxisLabeling returns when there is room.
// The order is the order of the popup entries, so a new entry shifts those after it.
constexpr const char* HorizontalLabelings[] = {
    "Inside", "Left", "Right", "LeftTop", "LeftBottom", "RightTop", "RightBottom",
};
constexpr const char* VerticalLabelings[] = {
    "Inside", "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight",
};

} // namespace

constinit const TDimAxis HorizontalDimAxis{
    false,
    "HDimLine",
    2,
    OnVerticalMid,
    false,
    true,
    HorizontalLabelings,
    &TQVDrawEngine::DrawHDimLine,
};

constinit const TDimAxis VerticalDimAxis{
    true,
    "VDimLine",
    1,
    OnHorizontalMid,
    true,
    false,
    VerticalLabelings,
    &TQVDrawEngine::DrawVDimLine,
};

TAxisDimLine::TAxisDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing, const TDimAxis& axis)
    : TDimLine(layer, inDrawing, drawing), axis_(axis)
{
}

bool TAxisDimLine::Vertical() const { return axis_.Vertical; }

TDimLine::TPointThree TAxisDimLine::Anchor() const { return axis_.Anchor; }

// The points may come in either order, so the absolute difference is compared. A distance of
// exactly LabelingThreshold still gets 0, the inside label; anything shorter gets the axis's side
// labeling.
uint8_t TAxisDimLine::FitAxisLabeling(const TDimAxis& axis, const TDoublePoint& p1, const TDoublePoint& p2)
{
    const double apart = axis.Vertical ? p1.Y - p2.Y : p1.X - p2.X;
    return std::fabs(apart) >= LabelingThreshold ? 0 : axis.SideLabeling;
}

// The offset across the axis is ignored: a horizontal dimension from (2, 5) to (10, 40) measures
// 8, a vertical one between the same points 35.
double TAxisDimLine::MeasuredLength() const
{
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    return std::fabs(axis_.Vertical ? p1.Y - p2.Y : p1.X - p2.X);
}

void TAxisDimLine::GetTypeName(std::string& text) const { text = axis_.TypeName; }

void TAxisDimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // Point 3 counts across the axis only: along it, it stays between the measured points.
    PointsOrRegionExtent(maxX, maxY, minX, minY, axis_.Vertical, !axis_.Vertical);
}

// Turning and mirroring leave the points where they are, because the measured direction is tied to
// the page's X or Y axis.
void TAxisDimLine::Rotate(const TDoublePoint&, double) {}
void TAxisDimLine::Mirror(const TDoublePoint&, const TDoublePoint&) {}
bool TAxisDimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

// Point 3 goes through the anchor function before drawing, so the stored point need not be where
// the dimension stands. The region is passed by reference for the renderer to update.
void TAxisDimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    (engine.*axis_.Render)(p1, p2, axis_.Anchor(p1, p2, GetPointAt(3)), LabelStyle(color, style), RgnHandle);
}

// The base places the moving point first, since the fit reads points 1 and 2 afterwards. With
// clickIndex 2 the vertical dimension is fitted again, while the horizontal one keeps the labeling
// it had.
void TAxisDimLine::TraceMove(int clickIndex, double x, double y)
{
    TDimLine::TraceMove(clickIndex, x, y);
    if (clickIndex == 1 || (clickIndex == 2 && axis_.FitWhilePlacing))
        Labeling = FitAxisLabeling(axis_, GetPointAt(1), GetPointAt(2));
}

void TAxisDimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                  uint8_t)
{
    const int n = HandleIndex(handle);
    if (!n || !copy)
        return;
    // Labeling belongs to TDimLine, so fitting needs the cast to succeed. Without FitWhileDragging
    // a failed cast does no harm, as dim is not used then. Dragging point 3 leaves the labeling
    // alone.
    auto* dim = dynamic_cast<TDimLine*>(copy);
    if (axis_.FitWhileDragging && !dim)
        return;
    copy->SetPointAt(n, DoublePoint(x, y));
    if (axis_.FitWhileDragging && n != 3)
        dim->Labeling = FitAxisLabeling(axis_, dim->GetPointAt(1), dim->GetPointAt(2));
}

void TAxisDimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                   uint8_t)
{
    ApplyDimHandleDrag(handle, copy, x, y, axis_.Anchor);
}

void TAxisDimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {axis_.Labelings.begin(), axis_.Labelings.end()}, false, false);
}

void TAxisDimLine::PopupItemClick(int id)
{
    // Subtracting the first id turns the menu id into a position counted from 0 in Labelings.
    DimPopupItemClick(id - FirstPopupId(), int(axis_.Labelings.size()), nullptr);
}

void TAxisDimLine::SaveToStream(TStream& stream) { SaveDimStream(stream, nullptr); }

void TAxisDimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t other;
    SetDimStreamProperty(tag, data, size, nullptr, other);
}

} // namespace orvane
