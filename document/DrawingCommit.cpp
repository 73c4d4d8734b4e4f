// The drawing document's one commit point: TDrawingChange and the model's
// Commit* operations. The tools, menus, drags, readers and the model's own
// operations make their undo steps here only.

#include "document/DrawingChange.h"

#include "figures/FigureRegistry.h"
#include "figures/Layer.h"

#include <algorithm>

namespace orvane {

TDrawingChange::TDrawingChange(TDrawingModel& model, TUndoKind kind, bool record) : model_(model)
{
    if (record && model.RecordUndo())
        step_ = std::make_unique<TUndoAction>(kind);
}

TDrawingChange::~TDrawingChange()
{
    if (!step_)
        return;
    try {
        model_.FreeUndoAction(std::move(step_));
    } catch (...) {
        // Freeing a step raises nothing the caller could act on here.
    }
}

void TDrawingChange::Inserted(TFigure* figure)
{
    if (!step_ || !figure)
        return;
    step_->Items.push_back(figure);
    ++figure->UndoRefs;
}

bool TDrawingChange::Commit(TEmptyStep empty)
{
    if (!step_)
        return false;
    if (empty == esDrop && step_->Items.empty()) {
        model_.FreeUndoAction(std::move(step_));
        return false;
    }
    model_.AddUndoAction(std::move(step_));
    return true;
}

// ---- the model's commit operations ----------------------------------------------------------------

TFigureMaking TDrawingModel::ActiveMaking()
{
    TDrawingServices* services = Services();
    return MakingFor(services ? services : this, LayerAt(ActiveLayer()));
}

TFigure* TDrawingModel::CommitTracedFigure(const TFigureClass& figureClass, TFigure& tracer,
                                           const std::function<void(TFigure*, TInsertState&)>& beforeInsert)
{
    std::unique_ptr<TFigure> figure = figureClass.CreateFromTracer(ActiveMaking(), tracer);
    if (!figure)
        return nullptr;
    TInsertState state = isInsert;
    if (beforeInsert)
        beforeInsert(figure.get(), state);
    if (state == isDelete)
        return nullptr;
    if (state == isDontInsert) {
        // The handler took the figure.
        (void)figure.release();
        return nullptr;
    }
    TFigure* raw = figure.get();
    AppendFigure(std::move(figure));
    CommitInserted(raw, ucNone);
    return raw;
}

void TDrawingModel::CommitInserted(TFigure* figure, int32_t chainMark)
{
    if (!figure)
        return;
    // An insert that committed its own step (a block file's) is not
    // committed again by the tool that asked for it: a second step would
    // take one more undo that changes nothing.
    if (UndoIndex() == 0 && UndoStepCount() > 0) {
        const TUndoAction* newest = UndoStep(0);
        if (newest->Kind == ukInsert && newest->Items.size() == 1 && newest->Items[0] == figure)
            return;
    }
    TDrawingChange change(*this, ukInsert);
    if (change.Recording())
        change.Step()->Chain = chainMark;
    change.Inserted(figure);
    change.Commit();
}

void TDrawingModel::CommitListedFrom(int first)
{
    TDrawingChange change(*this, ukInsert);
    if (!change.Recording())
        return;
    for (int i = std::max(first, 0); i < FigureCount(); ++i)
        change.Inserted(FigureAt(i));
    change.Commit();
}

} // namespace orvane
