// The drawing component's drags: moving the selection (a drag copy of one
// figure, a rectangle around several or a group), dragging or turning a
// handle with its live length and angle texts, and moving every figure.

#include "drawing/Quarvel.h"

#include "drawing/Cursors.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "platform/Round.h"

#include <QString>

#include <cmath>
#include <numbers>

namespace orvane {

// Builds the dashed, unfilled outline that stands in as tracer where no figure copy serves: for
// several figures, a group, a figure without a drag copy, or the whole drawing.
std::unique_ptr<TFigure> TQuarvel::rectangleTracer(const TDoubleRect& r) const
{
    return TRectangle::Create(DoublePoint(r.Left, r.Top), DoublePoint(r.Right, r.Bottom),
                              {1, psDash, TracerColor}, {bsClear, clWhite}, {});
}

// Resets the per-drag state, then builds the tracer that DragMove shifts and EndDrag frees.
// DragState picks it: 1 moves the selection, 2 drags a handle, 8 moves all figures. Each case
// erases the old trace before freeing the tracer.
void TQuarvel::DragStarted()
{
    TQVDrawing::DragStarted();
    firstDragMove_ = true;
    SetDragOffset({0, 0});
    switch (ViewDrag().DragState) {
    case 1: {
        SetCursor(crDrag);
        eraseTrace();
        FreeTracer();
        const TFigureList& selected = Selection();
        if (selected.size() == 1 && !IsGroupFigure(selected.front())) {
            TFigure* figure = selected.front();
            // A whole-figure drag has no active handle; case 2 sets one before it asks for the
            // copy.
            figure->SetActiveHandle(nullptr);
            tracer_ = figure->CreateDragCopy();
            if (!tracer_) {
                // A class without a copy of its own moves its frame.
                TDoubleRect extent;
                figure->GetExtentRect(extent);
                tracer_ = rectangleTracer(extent);
            }
        } else {
            TDoubleRect r;
            SelectionBounds(r);
            tracer_ = rectangleTracer(r);
        }
        break;
    }
    case 2: {
        SetCursor(crDrag);
        eraseTrace();
        FreeTracer();
        if (TModPoint* handle = ActiveHandle()) {
            handle->Figure->SetActiveHandle(handle);
            tracer_ = handle->Figure->CreateDragCopy();
        }
        break;
    }
    case 8: {
        eraseTrace();
        FreeTracer();
        TDoubleRect r;
        GetDrawingRect(r);
        tracer_ = rectangleTracer(r);
        break;
    }
    default: return;
    }
    // Still null in a handle drag when there is no active handle or its figure gives no copy.
    if (tracer_) {
        tracer_->VertZero = VerticalZero();
        tracer_->HorzZero = HorizontalZero();
    }
}

// Erases the trace, updates the tracer and shows it again. The point is stored at the end in every
// state, because the next move measures its step from it.
void TQuarvel::DragMove(double x, double y)
{
    UseViewSurfaceMapping();
    eraseTrace();
    firstDragMove_ = false;
    switch (ViewDrag().DragState) {
    case 1:
    case 8:
        if (tracer_) {
            // The step since the last move, not since the start: from (10, 10) to (13, 14) the
            // tracer shifts by 3 and 4.
            tracer_->Move(x - dragLastPoint_.X, y - dragLastPoint_.Y);
            showTrace();
        }
        break;
    case 2:
        handleDragMove(x, y);
        showTrace();
        break;
    default: break;
    }
    dragLastPoint_ = DoublePoint(x, y);
}

namespace {

int wholeDegrees(double radians)
{
    return Round(radians * 180 / std::numbers::pi);
}

} // namespace

// Previews a handle drag on the tracer; the change is committed to the figure later, in
// handleDragEnd. Without an active handle it returns before any status is sent.
void TQuarvel::handleDragMove(double x, double y)
{
    TModPoint* handle = ActiveHandle();
    if (!handle || !handle->Figure)
        return;
    TFigure* figure = handle->Figure;
    figure->SetActiveHandle(handle);
    const uint8_t shift = LastShiftState();
    if (handle->Kind != hkRotateCorner && handle->Kind != hkRotateCentre) {
        if (!tracer_)
            return;
        figure->HandleDragMove(&Model(), handle, tracer_.get(), x, y, shift);
        const bool segment = dynamic_cast<TCircle*>(tracer_.get()) || dynamic_cast<TLine*>(tracer_.get());
        if (segment) {
            const int index = handle->Index;
            const int count = tracer_->PointCount;
            // Points count from 1. The neighbour is the previous point, or the next one for the
            // first: of 3 points, index 3 gives 2 and index 1 gives 2. A lone point gives 0,
            // meaning no texts.
            const int neighbour = index >= 2 ? index - 1 : index + 1 <= count ? index + 1 : 0;
            if (neighbour > 0) {
                updateSegmentTexts(tracer_->GetPointAt(neighbour), x, y);
                // At least three points are needed so that the middle one has a point on both
                // sides. Of 4 points, dragging 1 measures at 2, dragging 4 at 3, and dragging 3 at
                // 3 itself.
                if (dynamic_cast<TPolyline*>(tracer_.get()) && count > 2) {
                    // The angle at the middle one of three points around the dragged one.
                    const int middle = index == 1 ? 2 : index == count ? count - 1 : index;
                    const TDoublePoint m = tracer_->GetPointAt(middle);
                    const double turn = std::fabs(LineAngle(m, tracer_->GetPointAt(middle - 1))
                                                  - LineAngle(m, tracer_->GetPointAt(middle + 1)));
                    setStatus(StatusMessageNotifier, statusMessageText_,
                              " <<: " + QString::number(wholeDegrees(turn)).toStdString() + "\u00B0");
                }
            }
        }
    } else {
        // Rotation receives the owning pointer itself and, unlike the branch above, may run while
        // it is null.
        figure->RotateByHandleOnCopy(&Model(), handle, tracer_, x, y, shift);
    }
    fireStatus();
}

void TQuarvel::EndDrag(double x, double y)
{
    Dragging = false;
    SetCursor(ToolIdx == toolMoveAll ? crLocate : ToolIdx == toolDelete ? crDelete : crDefault);
    // Snapping comes before the differences are taken, so the figures land by the snapped point.
    SnapPoint(x, y);
    eraseTrace();
    const T2DPoint correction = DragOffset();
    // The total shift since the drag began, plus the drag offset: start 10, end 25 and offset 2
    // give 17. The steps added up on the tracer are not used.
    const double dx = x - dragStartPoint_.X + correction.X;
    const double dy = y - dragStartPoint_.Y + correction.Y;
    switch (ViewDrag().DragState) {
    case 1: {
        const TFigureList& selected = Selection();
        // The handler gets the figure only when exactly one is selected, otherwise null, and runs
        // before anything moves.
        if (OnBeforeMove)
            OnBeforeMove(this, selected.size() == 1 ? selected.front() : nullptr);
        MoveSelectedFigures(dx, dy);
        Updated = true;
        FreeTracer();
        ToolInfo.clear();
        break;
    }
    case 2:
        handleDragEnd(x, y);
        ToolInfo.clear();
        break;
    case 8:
        MoveAllFigures(dx, dy);
        FreeTracer();
        Updated = true;
        ToolInfo.clear();
        break;
    default: break;
    }
    Refresh();
    ViewDrag().DragState = 0;
}

// Commits the handle drag to the figure. Both early returns free the tracer and leave Updated as
// it was.
void TQuarvel::handleDragEnd(double x, double y)
{
    TModPoint* handle = ActiveHandle();
    if (!handle || !handle->Figure || !tracer_) {
        // The handle went with its figure's selection: nothing changes.
        activeHandle_ = {};
        FreeTracer();
        ViewDrag().DragState = 0;
        return;
    }
    TFigure* figure = handle->Figure;
    // Taken before the handler runs, since the handler may delete the figure and the pointer could
    // then no longer be read.
    const THandle id = figure->UserHandle();
    if (OnBeforeModify)
        OnBeforeModify(this, figure);
    // Looks the figure up by its id and compares the handle only as a pointer, so nothing possibly
    // deleted is touched. Either mismatch drops the drag.
    if (!figureOf(id) || ActiveHandle() != handle) {
        FreeTracer();
        ViewDrag().DragState = 0;
        return;
    }
    const uint8_t shift = LastShiftState();
    // The change is made inside the callback handed to the model. It reads the tracer, which is
    // therefore freed only after the commit.
    Model().CommitModify(figure, [&] {
        if (handle->Kind != hkRotateCorner && handle->Kind != hkRotateCentre) {
            figure->ApplyHandleDrag(&Model(), handle, tracer_.get(), x, y, shift);
            figure->RefreshFill();
        } else {
            figure->RotateByHandle(&Model(), handle, tracer_.get(), x, y, shift);
        }
    });
    figure->Changed();
    SetLastShiftState(0);
    ViewDrag().DragState = 0;
    FreeTracer();
    Updated = true;
}

} // namespace orvane
