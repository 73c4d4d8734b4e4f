/*
 * Draws and edits a dimension line held by three points: the length is measured between points 1
 * and 2, and point 3 is passed to the engine along with them. Much of the work is left to the
 * dimline helpers, to which this class adds the AlwaysHorizontal option. Draw hands RgnHandle to
 * the engine, and the hit test works from the figure's region. Creation and the end of a handle
 * drag both pass OnBisector, so a new figure and an edited one follow the same rule for their
 * points.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "figures/FigureStyle.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TADimLine)

using namespace dimline;

// ---- TADimLine ----------------------------------------------------------------------------------

double TADimLine::MeasuredLength() const
{
    return PointDistance(GetPointAt(1), GetPointAt(2), true);
}

void TADimLine::GetTypeName(std::string& text) const { text = "ADimLine"; }

void TADimLine::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // The region's box; before the first drawing there is none, and the
    // three points stand in for it rather than leaving the extent unset.
    PointsOrRegionExtent(maxX, maxY, minX, minY, true, true);
}

bool TADimLine::HitTest(double x, double y) { return HitTestRegion(x, y); }

std::unique_ptr<TFigure> TADimLine::Clone()
{
    // CloneAs makes the copy; the option is then set by hand so that the copy draws as this figure
    // does.
    auto copy = CloneAs<TADimLine>();
    copy->AlwaysHorizontal = AlwaysHorizontal;
    return copy;
}

void TADimLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color;
    uint8_t style;
    PrepareDraw(engine, grayed, color, style);
    engine.DrawADimLine(GetPointAt(1), GetPointAt(2), GetPointAt(3), LabelStyle(color, style), AlwaysHorizontal,
                        RgnHandle);
}

std::unique_ptr<TFigure> TADimLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    return MakeFromTracer<TADimLine>(making.Drawing, making.Layer, tracer, OnBisector);
}

std::unique_ptr<TFigure> TADimLine::CreateTracer(double x, double y) const
{
    auto tracer = MakeTracer<TADimLine>(x, y);
    tracer->AlwaysHorizontal = false;
    return tracer;
}

std::unique_ptr<TFigure> TADimLine::CreateDragCopy() { return MakeDragCopy<TADimLine>(); }

void TADimLine::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                               uint8_t)
{
    // Index 0 stands for no point to move. The copy's point follows the pointer freely here;
    // OnBisector comes in when the drag is applied.
    const int n = HandleIndex(handle);
    if (n && copy)
        copy->SetPointAt(n, DoublePoint(x, y));
}

void TADimLine::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t)
{
    ApplyDimHandleDrag(handle, copy, x, y, OnBisector);
}

void TADimLine::AddPopupItems(TPopupItems& menu, int& id)
{
    AddDimPopupItems(menu, id, {"Inside", "Left", "Right"}, true, AlwaysHorizontal);
}

void TADimLine::PopupItemClick(int id)
{
    // The 3 is the number of position names given to AddDimPopupItems above; change the two
    // together.
    DimPopupItemClick(id - FirstPopupId(), 3, &AlwaysHorizontal);
}

void TADimLine::SaveToStream(TStream& stream) { SaveDimStream(stream, &AlwaysHorizontal); }

void TADimLine::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t other;
    SetDimStreamProperty(tag, data, size, &AlwaysHorizontal, other);
}

} // namespace orvane
