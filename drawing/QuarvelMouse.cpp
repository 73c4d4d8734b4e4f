// The drawing component's surface operations: presses, moves and releases
// of every tool, figure creation through the classes' tracers, double
// clicks and blocks dropped on the surface.

#include "drawing/Quarvel.h"

#include "document/InsideShowing.h"
#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "platform/Round.h"

#include <QString>

#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// Adds the button of a press or release to the shift state, so later steps can read both from one
// value. Buttons other than left and right leave it unchanged.
TShiftState withButton(TShiftState shift, TMouseButton button)
{
    if (button == mbLeft)
        shift |= ssLeft;
    else if (button == mbRight)
        shift |= ssRight;
    return shift;
}

// Shift or Ctrl keeps the present selection, but only while MultiSelect is on; otherwise every
// press selects afresh.
bool extends(TShiftState shift, bool multiSelect)
{
    return (shift & (ssShift | ssCtrl)) != 0 && multiSelect;
}

// The figure that stands for a pressed one in the drawing: the outermost group.
TFigure* standIn(TFigure* figure)
{
    return figure ? figure->TopLevel() : nullptr;
}

} // namespace

// ---- presses -----------------------------------------------------------------------------------

void TQuarvel::startBand(double x, double y)
{
    eraseTrace();
    // Counts the press itself. The release raises it to 2, the value releaseSelect and releaseBand
    // look for before they use the band.
    clickCount_ = 1;
    bandStart_ = DoublePoint(x, y);
    FreeTracer();
    const TDoublePoint at = DoublePoint(x, y);
    // Both corners start at the pressed point, so the band has no size until the first move.
    tracer_ = TRectangle::Create(at, at, {1, psDash, TracerColor}, {bsClear, clWhite}, {});
    showTrace();
}

// Step of a press on a handle; true when the press ends there.
bool TQuarvel::pressHandle(TMouseButton button, double& x, double& y)
{
    TModPoint* handle = ActiveHandle();
    if (!handle)
        return false;
    // The caller's coordinates are moved onto the handle's exact point, so a drag starts from the
    // handle and not from the slightly different place pressed.
    x = handle->Point.X;
    y = handle->Point.Y;
    TFigure* figure = handle->Figure;
    if (!figure)
        return false;
    // The identifier and kind are copied now because the repaint below builds the handles again,
    // after which the old handle pointer must not be read.
    const THandle figureId = figure->UserHandle();
    const uint8_t kind = handle->Kind;
    ToolInfo = figure->ClassName();
    // Only this handle is active now; the repaint builds the handles again.
    for (TModPoint* other : std::vector<TModPoint*>(figure->Handles))
        figure->HandleDeactivated(other);
    figure->HandleActivated(handle);
    ReDrawSelectionPoints();
    // Whatever the repaint's handlers did, the figure has to be there still.
    figure = figureOf(figureId);
    // If the figure or the active handle is gone, the handle now at that point is made active and
    // the press goes on in the caller as one that was not used up.
    if (!figure || !ActiveHandle()) {
        setActiveHandle(ModPointAt(x, y));
        return false;
    }
    // Other buttons, and handles of kind hkPoint, activate the handle without starting a drag.
    if (button != mbLeft || kind == hkPoint)
        return false;
    // A locked figure still uses up the press, so no drag is armed and no other figure is picked.
    if (figure->LockModify)
        return true;
    dragStartPoint_ = dragLastPoint_ = DoublePoint(x, y);
    // The drag is only armed here; SurfaceMouseMove starts it once the pointer leaves the pressed
    // pixel.
    dragArmed_ = true;
    ViewDrag().DragState = 2;
    return true;
}

// A press is tried in turn on a handle, on a figure the view already found, on the figure at the
// point, and then on a guide line or a new band. Branches that do not return go on to the context
// menu and the area tools at the end.
void TQuarvel::SurfaceMouseDown(QObject*, TMouseButton button, TShiftState shift, double x, double y)
{
    ActivateSurface();
    if (!MouseCommands)
        return;
    shift = withButton(shift, button);
    SetLastShiftState(shift);
    SetPressPoint({x, y});
    // Set by SurfaceDblClick, so that the press after a double click neither selects nor arms a
    // drag. The shift state and press point have been recorded by then all the same.
    if (skipNextMouseDown_) {
        skipNextMouseDown_ = false;
        return;
    }
    UseViewSurfaceMapping();
    const bool toggle = extends(shift, MultiSelect);

    // With clicks already counted, a band or figure is in the making, and the press must not
    // change the selection under it.
    if ((ToolIdx == toolSelect || ToolIdx == toolDelete) && clickCount_ == 0) {
        // The view found the handle in an isometric view or the detail window.
        TModPoint* pressed = PressedHandle;
        // A handle left without a figure, or belonging to another drawing, is ignored, and the
        // point is searched instead.
        if (pressed && (!pressed->Figure || pressed->Figure->Drawing != &Model()))
            pressed = nullptr;
        setActiveHandle(pressed ? pressed : ModPointAt(x, y));
        if (activeHandle_.Figure) {
            if (pressHandle(button, x, y))
                return;
        } else if (TFigure* figure = standIn(PressedFigure)) {
            SelectByFigure(ActiveLayer(), figure, toggle);
            if (SelectedCount() == 1)
                ToolInfo = Selection().front()->ClassName();
        } else {
            TFigure* hit = FigureAtPoint(ActiveLayer(), x, y);
            // A figure locked against selection counts as empty ground, so a left press on it can
            // start a band.
            if (hit && hit->LockSelect)
                hit = nullptr;
            if (hit && ToolIdx == toolDelete && button == mbLeft) {
                // The delete tool takes the pressed figure alone, whatever
                // else was selected.
                DeselectAll(0);
                SelectByFigure(ActiveLayer(), standIn(hit), false);
                RemoveSelectedFigures();
                Refresh();
                return;
            }
            // The figure found above is the one at the point: the drawing is scanned once.
            SelectFoundAtPoint(ActiveLayer(), hit, toggle);
            if (hit) {
                if (button == mbLeft && ToolIdx == toolSelect) {
                    const TFigureList& selected = Selection();
                    // Only the first selected figure is asked whether it may move; its lock holds
                    // back the drag of the whole selection.
                    if (!selected.empty() && selected.front()->LockMove)
                        return;
                    // A press with Shift or Ctrl may just have deselected the last figure, which
                    // leaves nothing to drag.
                    if (selected.empty())
                        return;
                    dragStartPoint_ = dragLastPoint_ = DoublePoint(x, y);
                    dragArmed_ = true;
                    ViewDrag().DragState = 1;
                    if (selected.size() == 1)
                        ToolInfo = selected.front()->ClassName();
                    return;
                }
            } else if (!CheckGuideLine(x, y) && button == mbLeft) {
                // The delete tool starts no band: its release would never end it.
                if (ToolIdx == toolSelect)
                    startBand(x, y);
                return;
            }
        }
    } else if (ToolIdx == toolMoveAll) {
        // This tool needs no hit: a press anywhere arms the drag. DragState is 8 here, 1 for
        // figures and 2 for a handle.
        dragStartPoint_ = dragLastPoint_ = DoublePoint(x, y);
        dragArmed_ = true;
        ViewDrag().DragState = 8;
    }

    // Comes after the selection step, because BuildPopupMenu builds its items from the selection,
    // which now takes in the figure just pressed.
    if (button == mbRight && ToolIdx == toolSelect) {
        DoPopUp(x, y);
        return;
    }
    if (ToolIdx == toolZoomArea || ToolIdx == toolDetailArea)
        startBand(x, y);
}

// ---- moves -------------------------------------------------------------------------------------

void TQuarvel::orthogonal(double& x, double& y) const
{
    // Only segments being drawn: a rubber band held to a line could never
    // select (Ctrl is also the key that adds to the selection).
    if (!tracer_ || clickCount_ <= 0 || (ToolIdx != toolFigure && ToolIdx != toolModifier))
        return;
    // The fixed point that the segment being drawn starts from.
    const TDoublePoint p = tracer_->GetPointAt(clickCount_);
    // The larger distance wins, and a tie goes to the vertical. From (10, 10) a pointer at (13,
    // 18) is 3 across and 8 up, so x becomes 10 and the segment is vertical.
    if (std::fabs(y - p.Y) >= std::fabs(x - p.X))
        x = p.X;
    else
        y = p.Y;
}

// An armed or running drag takes the move for itself; only otherwise does the move reach the
// tracer and the status texts.
void TQuarvel::SurfaceMouseMove(QObject*, TShiftState shift, double x, double y)
{
    if (!MouseCommands)
        return;
    SetLastShiftState(shift);
    UseViewSurfaceMapping();
    if (dragArmed_) {
        // ConvertXY overwrites its arguments, so copies are converted and the drawing coordinates
        // stay intact for the rest of the method.
        double sx = dragStartPoint_.X, sy = dragStartPoint_.Y, sz = 0;
        double px = x, py = y, pz = 0;
        ConvertXY(sx, sy, sz);
        ConvertXY(px, py, pz);
        // Both points are compared as whole pixels, so tiny movements at a high zoom still count
        // as a click. Device positions 100.2 and 100.4 both round to 100 and start nothing.
        if (Round(px) != Round(sx) || Round(py) != Round(sy)) {
            dragArmed_ = false;
            DragStarted();
            return;
        }
    }
    if (Dragging) {
        DragMove(x, y);
        return;
    }
    if (shift & ssCtrl)
        orthogonal(x, y);
    if (tracer_ && clickCount_ != 0) {
        // The outline has to be erased while the tracer still holds its old shape, and is shown
        // again after the move.
        eraseTrace();
        tracer_->TraceShift = shift;
        tracer_->TraceMove(clickCount_, x, y);
        showTrace();
    }
    updateCursorText(x, y);
    if (tracer_ && clickCount_ > 0) {
        const TDoublePoint p = tracer_->GetPointAt(clickCount_);
        updateSegmentTexts(p, x, y);
        const std::string_view name = tracer_->ClassName();
        if (name == "TRotate" || name == "TArrayPol") {
            // The turn from the centre's first direction to its second.
            const TDoublePoint c = tracer_->GetPointAt(1);
            double turn = LineAngle(c, tracer_->GetPointAt(3)) - LineAngle(c, tracer_->GetPointAt(2));
            // Brings the turn into the range above -180 up to 180 degrees: a difference of 350
            // becomes -10, and -180 becomes 180.
            if (turn > std::numbers::pi)
                turn -= 2 * std::numbers::pi;
            else if (turn <= -std::numbers::pi)
                turn += 2 * std::numbers::pi;
            setStatus(StatusMessageNotifier, statusMessageText_,
                      " <: " + QString::number(Round(turn * 180 / std::numbers::pi)).toStdString() + "\u00B0");
        } else if (dynamic_cast<TPolyline*>(tracer_.get()) && clickCount_ > 1) {
            // The angle is measured at p, between the way back to the point before it and the way
            // to the pointer, so carrying straight on reads 180. Two clicks are needed for that
            // earlier point to exist.
            const TDoublePoint previous = tracer_->GetPointAt(clickCount_ - 1);
            const double turn =
                std::fabs(LineAngle(p, previous) - LineAngle(p, DoublePoint(x, y))) * 180 / std::numbers::pi;
            setStatus(StatusMessageNotifier, statusMessageText_,
                      " <<: " + QString::number(Round(turn)).toStdString() + "\u00B0");
        }
    }
    fireStatus();
}

// ---- releases ------------------------------------------------------------------------------------

void TQuarvel::SurfaceMouseUp(QObject*, TMouseButton button, TShiftState shift, double x, double y)
{
    if (!MouseCommands)
        return;
    shift = withButton(shift, button);
    // The lengths and angles a press or drag showed go; a figure the press
    // selected keeps its name there.
    setStatus(ObjectDimensionsNotifier, objectDimensionsText_, "");
    const auto& selection = Model().Selection();
    setStatus(StatusMessageNotifier, statusMessageText_,
              selection.size() == 1 ? std::string(selection.front()->ClassName()) + ">" + selection.front()->Name
                                    : std::string());
    fireStatus();
    // A drag ends here without counting a click, so the next press can select again.
    if (Dragging) {
        EndDrag(x, y);
        return;
    }
    // The button came up before the pointer left its pixel: the armed drag is dropped and the
    // release is treated as a click.
    dragArmed_ = false;
    Dragging = false;
    ViewDrag().DragState = 0;
    // Ctrl must hold the released point to the same line the moves showed. This comes before the
    // count goes up, because orthogonal uses it to find the last fixed point.
    if ((shift & ssCtrl) && clickCount_ > 0)
        orthogonal(x, y);
    // These tools finish their work in the press or the drag. A click counted here would make the
    // next press of the delete tool skip its hit test.
    if (ToolIdx == toolMoveAll || ToolIdx == toolDelete)
        return;
    ++clickCount_;
    switch (ToolIdx) {
    case toolSelect: releaseSelect(shift, x, y); break;
    case toolMagicWand:
        MagicWand(ActiveLayer(), x, y);
        clickCount_ = 0;
        break;
    case toolZoomArea:
    case toolDetailArea: releaseBand(x, y); break;
    case toolBlockDialog:
    case toolBlockFile:
    case toolBitmap: releaseInsert(button, shift, x, y); break;
    case toolFigure:
    case toolModifier: releaseCreate(button, shift, x, y); break;
    // Tools without a release step must not leave a count behind.
    default: clickCount_ = 0; break;
    }
}

namespace {

// Points 1 and 3 of the rectangle tracer are opposite corners, which is enough to describe the
// band.
TDoubleRect bandRect(const TFigure& tracer)
{
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint c = tracer.GetPointAt(3);
    return DoubleRect(a.X, a.Y, c.X, c.Y);
}

} // namespace

void TQuarvel::releaseSelect(TShiftState, double x, double y)
{
    if (tracer_ && clickCount_ == 2) {
        eraseTrace();
        // A band without width or without height encloses nothing, so it is dropped without
        // changing the selection.
        if (x != bandStart_.X && y != bandStart_.Y) {
            // The band's own corner follows the last move; the release is where it ends.
            tracer_->TraceMove(1, x, y);
            const TDoubleRect rect = bandRect(*tracer_);
            // Uses the shift state of the last move, which the tracer keeps, and must be read
            // before FreeTracer.
            const bool toggle = extends(tracer_->TraceShift, MultiSelect);
            FreeTracer();
            // The band is cleared away before the zoom or selection runs, so nothing they set off
            // finds it still pending.
            clickCount_ = 0;
            if (ZoomRect)
                ZoomArea(rect);
            else
                SelectWithInArea(ActiveLayer(), rect, toggle);
        }
    }
    // Also reached by a plain click and by a band without area, so that the next press starts from
    // zero.
    clickCount_ = 0;
    FreeTracer();
}

void TQuarvel::releaseBand(double x, double y)
{
    if (tracer_ && clickCount_ == 2) {
        eraseTrace();
        if (x != bandStart_.X && y != bandStart_.Y) {
            tracer_->TraceMove(1, x, y);
            const TDoubleRect rect = bandRect(*tracer_);
            FreeTracer();
            clickCount_ = 0;
            if (ToolIdx == toolZoomArea) {
                ZoomArea(rect);
            } else {
                // The detail window is switched on before its area is set. The tool stays chosen,
                // so another band can follow.
                detailWindow_ = true;
                ZoomDetailArea(rect);
            }
            Refresh();
        }
    }
    clickCount_ = 0;
    FreeTracer();
}

void TQuarvel::releaseInsert(TMouseButton button, TShiftState shift, double x, double y)
{
    // One click is a whole insertion for these tools, so the count never goes past this release.
    clickCount_ = 0;
    if (button == mbRight)
        return;
    if (!extends(shift, MultiSelect))
        DeselectAll(0);
    TFigure* figure = nullptr;
    bool confirmed = true;
    switch (ToolIdx) {
    case toolBlockDialog: {
        const std::string file = ChooseBlockFile();
        // An empty name means no file was chosen; nothing is then inserted, and Updated is left
        // alone.
        confirmed = !file.empty();
        if (confirmed)
            figure = InsertBlockFile(ActiveLayer(), file, x, y);
        break;
    }
    case toolBlockFile: figure = InsertBlockFile(ActiveLayer(), ToolInfo, x, y); break;
    case toolBitmap:
        // A file named in ToolInfo takes precedence over a bitmap handed over in ToolData, which
        // must then point to a TBitmap.
        if (!ToolInfo.empty())
            figure = InsertBitmapFile(ActiveLayer(), x, y, ToolInfo);
        else if (ToolData)
            // A copy each time: the tool keeps its bitmap for the next click.
            figure = InsertBitmapCopy(ActiveLayer(), x, y, *static_cast<const TBitmap*>(ToolData));
        break;
    default: break;
    }
    // Also reached with a null figure, as after a dialog without a choice, so CommitInserted has
    // to accept one.
    Model().CommitInserted(figure);
    if (confirmed)
        Updated = true;
    Refresh();
}

// ---- figure creation ------------------------------------------------------------------------------

const TFigureClass* TQuarvel::toolClass() const
{
    const QString wanted = QString::fromStdString(ToolInfo);
    const TFigureClass* found = nullptr;
    for (int i = 0; i < FigureClassCount(); ++i) {
        const TFigureClass* figureClass = FigureClassAt(i);
        // Case is ignored, and the search runs on to the end, so the last of several classes with
        // the same name is used. An unknown name gives null.
        if (figureClass && QString::fromStdString(figureClass->Name()).compare(wanted, Qt::CaseInsensitive) == 0)
            found = figureClass;
    }
    return found;
}

// The first release creates the tracer and each later one adds a point, until the class, the
// tracer or the right button says the figure is done.
void TQuarvel::releaseCreate(TMouseButton button, TShiftState shift, double x, double y)
{
    currentToolClass_ = toolClass();
    bool done = false;
    if (clickCount_ == 1) {
        eraseTrace();
        FreeTracer();
        if (currentToolClass_)
            tracer_ = currentToolClass_->CreateTracer(x, y);
        if (tracer_) {
            tracer_->VertZero = VerticalZero();
            tracer_->HorzZero = HorizontalZero();
            // A class that needs just one click is finished without passing that click to
            // TraceClick.
            done = currentToolClass_->FinishOnFirstClick();
        } else {
            // No tracer could be made, so the count goes back and the next release is again a
            // first click.
            clickCount_ = 0;
        }
    }
    if (!done && tracer_) {
        tracer_->TraceShift = shift;
        // On the first click nothing has been shown yet, so there is nothing to erase.
        if (clickCount_ > 1)
            eraseTrace();
        done = tracer_->TraceClick(clickCount_, x, y);
        showTrace();
    }
    // The right button ends a figure of any length, after its own point has been passed to
    // TraceClick.
    if (button == mbRight)
        done = true;
    if (done && tracer_)
        finishTracerFigure(shift);
}

// Reached from a release and also from runKeyCommand, when the tracer reports that a key has
// finished the figure.
void TQuarvel::finishTracerFigure(TShiftState shift)
{
    eraseTrace();
    TFigure* figure = nullptr;
    if (currentToolClass_) {
        // The figure takes the drawing's style on the active layer and goes
        // in with its undo step in one call.
        std::function<void(TFigure*, TInsertState&)> beforeInsert;
        // The function stays empty when the host has no handler, and the model is then given
        // nothing to call.
        if (OnBeforeFigureInsert)
            beforeInsert = [this](TFigure* made, TInsertState& state) {
                OnBeforeFigureInsert(this, made, state);
            };
        figure = Model().CommitTracedFigure(*currentToolClass_, *tracer_, beforeInsert);
    }
    // The tracer may only go after the commit, which builds the figure from it.
    FreeTracer();
    if (figure) {
        // The old selection is cleared before the new figure is selected; the other way round
        // would deselect the new figure too.
        if (!extends(shift, MultiSelect))
            DeselectAll(0);
        if (AutoSelect)
            figure->Select();
        if (OnObjectInserted)
            OnObjectInserted(this, irCreate);
        Updated = true;
    }
    clickCount_ = 0;
    // A modifier is used once and gives way to the select tool, while a figure tool stays ready
    // for the next figure.
    if (ToolIdx == toolModifier)
        SelectTool(toolSelect, "");
    Refresh();
}

// ---- double clicks ----------------------------------------------------------------------------------

void TQuarvel::SurfaceDblClick(QObject*)
{
    if (!MouseCommands)
        return;
    // Set before the search, so the following press is skipped even when no figure was hit.
    skipNextMouseDown_ = true;
    TFigure* figure = nullptr;
    TDoublePoint at;
    const T2DPoint press = PressPoint();
    // In the detail window the figures answer by where its mapping drew them.
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    // The flag belongs to the shared draw engine. It is saved here and put back after the loop,
    // before the host's handlers run, which is why a hit leaves by break and not by return.
    const bool isometric = engine.Isometric;
    if (DetailActive) {
        UseDetailBitmapMapping();
        engine.Isometric = DetailStyle() == dsIsometry;
    }
    // A figure drawn inside another answers only where it shows.
    TInsideShowing showing(Model());
    for (TFigure* selected : TFigureList(Selection())) {
        // In the detail window the device point alone decides. Elsewhere the figure must both be
        // hit and show at that point.
        if (DetailActive ? selected->HitTestDevice(DetailPressPoint.X, DetailPressPoint.Y)
                         : selected->HitTest(press.X, press.Y) && showing.At(*selected, press.X, press.Y)) {
            figure = selected;
            at = DetailActive ? DoublePoint(DetailPressPoint.X, DetailPressPoint.Y) : DoublePoint(press.X, press.Y);
            break;
        }
    }
    engine.Isometric = isometric;
    if (!figure)
        return;
    // The identifier outlives the figure, while the pointer may dangle once a handler has deleted
    // it.
    const THandle id = figure->UserHandle();
    figure->SetEditPoint(at);
    if (OnBeforeModify)
        OnBeforeModify(this, figure);
    bool changed = false;
    // A host handler takes the place of the figure's own Edit and always counts as a change.
    // Otherwise Edit runs only if the figure is still there after OnBeforeModify, and its result
    // decides.
    if (OnFigureEdit) {
        OnFigureEdit(this, figure);
        changed = true;
    } else if (figureOf(id)) {
        changed = figure->Edit() != 0;
    }
    // The handlers may have taken the figure out.
    figure = figureOf(id);
    if (changed && figure) {
        figure->InvalidateRegion();
        figure->RefreshFill();
        Refresh();
    }
}

// ---- blocks dropped on the surface ------------------------------------------------------------------

void TQuarvel::SurfaceDragOver(QObject*, int sourceCode, double, double, TDragOverState, bool& accept)
{
    // SurfaceDragDrop repeats both conditions, so a drop is held to the same rule as the hover
    // before it.
    accept = MouseCommands && sourceCode == 4;
}

void TQuarvel::SurfaceDragDrop(QObject*, int sourceCode, double x, double y)
{
    // BlockHint must name an existing file at the moment of the drop. If the insertion gives no
    // figure, nothing is committed or marked as updated.
    if (MouseCommands && sourceCode == 4 && IsExistingFile(BlockHint)) {
        if (TFigure* figure = InsertBlockFile(ActiveLayer(), BlockHint, x, y)) {
            Model().CommitInserted(figure);
            Updated = true;
            Refresh();
        }
    }
    // Reset on every path, including a refused drop, so no drag state is left over.
    ViewDrag().DragState = 0;
}

void TQuarvel::SurfaceEndDrag(QObject*, QObject*, double, double)
{
    // The end of a drag cancels pending actions just as the Escape key does in keyTable.
    CancelActions();
}

} // namespace orvane
