#pragma once
// One change of the drawing and its undo step, committed in one place.
//
// Every operation that changes figures of the drawing goes through a
// TDrawingChange (several figures, any kind of step) or through one of the
// model's Commit* calls built on it (one figure made by a tool, figures a
// tool or reader already put in, a change in place). A change decides once,
// as it begins, whether it records (the model's RecordUndo); the figures it
// adds, removes or keeps the state of go into its one step; Commit hands the
// step to the undo list. A change left without Commit (an exception on the
// way) frees its step, and with it the figures only that step held.
//
// The glue of the figures a change takes out of the drawing goes with it as
// it commits: a line end glued to one of them is glued to the figure the
// change put in that the end lies on (the lowest), or let go; an end of one
// of them that was glued goes to a line the change put in whose end lies
// there. The step notes each end it glues anew, so that undo and redo put
// the glue back as it was. No line of the drawing stays glued to a figure
// out of it.

#include "document/DrawingModel.h"

#include <memory>

namespace orvane {

class TDrawingChange {
public:
    // What Commit does with a step that holds no figure.
    enum TEmptyStep : uint8_t { esDrop, esKeep };

    TDrawingChange(TDrawingModel& model, TUndoKind kind) : TDrawingChange(model, kind, true) {}
    // A change that records only when Record is set as well.
    TDrawingChange(TDrawingModel& model, TUndoKind kind, bool record);
    ~TDrawingChange();
    TDrawingChange(const TDrawingChange&) = delete;
    TDrawingChange& operator=(const TDrawingChange&) = delete;

    // Whether the change records a step (RecordUndo as it began).
    bool Recording() const { return step_ != nullptr; }
    // The step being filled; null when the change does not record.
    TUndoAction* Step() const { return step_.get(); }
    bool Empty() const { return !step_ || step_->Items.empty(); }

    // A new figure joins the drawing at the top (selected when Select is
    // set) and the step.
    TFigure* Add(std::unique_ptr<TFigure> figure, bool select)
    {
        TFigure* added = model_.AppendNew(std::move(figure), Step(), select);
        Came(added);
        return added;
    }
    // A listed figure leaves the drawing into the step; when the change
    // does not record, it is freed as the change commits (once its glue
    // went over to the figures that came).
    void Remove(TFigure* figure);
    // A figure already put in the drawing joins an insert step.
    void Inserted(TFigure* figure);
    // A figure the caller took out of the drawing itself (into the step)
    // or put in (a group's members handed out): its glue goes as that of
    // the figures Remove takes out and Add puts in.
    void Left(TFigure* figure)
    {
        if (figure)
            gone_.push_back(figure);
    }
    void Came(TFigure* figure)
    {
        if (figure)
            came_.push_back(figure);
    }
    // The state Figure has before it changes, for a modify step. Recording
    // or not, the click index looks at the figures again at its next look-up.
    void Keep(TFigure* figure)
    {
        model_.FigureIndexStale();
        if (step_)
            model_.AddFigureState(*step_, figure);
    }

    // The step goes into the undo list; one that holds no figure is freed
    // unless Empty says to keep it. Returns whether a step was recorded.
    bool Commit(TEmptyStep empty = esDrop);

private:
    // The glue of the figures gone goes over to those that came; those
    // the change took out without a step to keep them are freed.
    void settle();

    TDrawingModel& model_;
    std::unique_ptr<TUndoAction> step_;
    TFigureList gone_;
    TFigureList came_;
    TFigureList unkept_;
};

} // namespace orvane
