// Operations that the component's tools and context menu run but that
// belong to other parts of the drawing: the operations on the selection,
// block files, the document services and the command entries. Until those
// parts are in, the simple ones are done here plainly (delete, move, move
// all, lock, bitmap inserts) and the rest do nothing; each is marked. When
// the document has the real operation, the body here becomes a call to it.

#include "drawing/Quarvel.h"

#include "figures/BMPObject.h"
#include "figures/Layer.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"

namespace orvane {

// Plain delete of the selection: one delete step (figures stay held by it).
void TQuarvel::RemoveSelectedFigures()
{
    TFigureList doomed;
    for (int i = 0; i < FigureCount(); ++i)
        if (FigureAt(i)->Selected)
            doomed.push_back(FigureAt(i));
    if (doomed.empty())
        return;
    auto step = std::make_unique<TUndoAction>(ukDelete);
    for (TFigure* figure : doomed) {
        bool canDelete = true;
        if (OnBeforeDelete)
            OnBeforeDelete(this, figure, canDelete);
        if (!canDelete || IndexOfFigure(figure) < 0)
            continue;
        if (RecordUndo()) {
            TakeOutFigure(figure);
            ++figure->UndoRefs;
            step->Items.push_back(figure);
        } else {
            FreeFigure(figure);
        }
    }
    if (!step->Items.empty())
        AddUndoAction(std::move(step));
    if (OnAfterDelete)
        OnAfterDelete(this);
    Updated = true;
}

// Plain move of the selection, one modify step.
void TQuarvel::MoveSelectedFigures(double dx, double dy)
{
    RecordModifyUndo(nullptr);
    for (int i = 0; i < FigureCount(); ++i) {
        TFigure* figure = FigureAt(i);
        if (!figure->Selected || figure->LockMove)
            continue;
        figure->Move(dx, dy);
        if (OnFigureMoved)
            OnFigureMoved(this, figure, dx, dy);
    }
}

// Plain move of every figure, one modify step holding them all.
void TQuarvel::MoveAllFigures(double dx, double dy)
{
    if (OnBeforeMoveAll)
        OnBeforeMoveAll(this, dx, dy);
    if (FigureCount() == 0)
        return;
    if (RecordUndo()) {
        auto step = std::make_unique<TUndoAction>(ukModify);
        for (int i = 0; i < FigureCount(); ++i)
            AddFigureState(*step, FigureAt(i));
        AddUndoAction(std::move(step));
    }
    for (int i = 0; i < FigureCount(); ++i)
        FigureAt(i)->Move(dx, dy);
    if (OnAfterMoveAll)
        OnAfterMoveAll(this, dx, dy);
}

// Not in the document yet: nothing.
void TQuarvel::OrderSelectedFigures(int) {}
void TQuarvel::GroupSelectedFigures() {}
void TQuarvel::WeldSelectedFigures() {}
void TQuarvel::DimensionLinesOfSelection(bool) {}
void TQuarvel::MagicWand(int, double, double) {}
TFigure* TQuarvel::InsertBlockFile(int, const std::string&, double, double)
{
    return nullptr;
}

void TQuarvel::LockSelectedFigures(bool lock)
{
    if (Selection().empty())
        return;
    RecordModifyUndo(nullptr);
    for (TFigure* figure : Selection()) {
        figure->LockMove = lock;
        figure->LockModify = lock;
    }
    Updated = true;
}

void TQuarvel::SelectionBounds(TDoubleRect& rect)
{
    bool first = true;
    for (TFigure* figure : Selection()) {
        TDoubleRect e;
        figure->GetExtentRect(e);
        if (first) {
            rect = e;
            first = false;
            continue;
        }
        rect.Left = std::min(rect.Left, e.Left);
        rect.Top = std::min(rect.Top, e.Top);
        rect.Right = std::max(rect.Right, e.Right);
        rect.Bottom = std::max(rect.Bottom, e.Bottom);
    }
    if (first)
        rect = DoubleRect(0, 0, 0, 0);
}

namespace {

TFigure* appendSelected(TQuarvel& drawing, std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return nullptr;
    TFigure* raw = figure.get();
    drawing.AppendFigure(std::move(figure));
    raw->Select();
    if (drawing.OnObjectInserted)
        drawing.OnObjectInserted(&drawing, irCreate);
    return raw;
}

} // namespace

TFigure* TQuarvel::InsertBitmapFile(int layer, double x, double y, const std::string& fileName)
{
    TLayer* target = LayerAt(layer);
    if (!target)
        return nullptr;
    return appendSelected(*this, TBMPObject::CreateFromFile(fileName, x, y, target, true, this));
}

TFigure* TQuarvel::InsertBitmapCopy(int layer, double x, double y, const TBitmap& bitmap)
{
    TLayer* target = LayerAt(layer);
    if (!target)
        return nullptr;
    return appendSelected(*this, TBMPObject::CreateFromBitmap(bitmap, x, y, target, true, this));
}

std::string TQuarvel::ChooseBlockFile()
{
    std::string folder;
    ReadRegistryString("BlockDir", folder);
    return Dialogs().OpenPicture("Open", folder, "Quarvel Blocks (*.qvb)|*.[qQ][vV][bB]");
}

// The command entries.
void TQuarvel::ExecuteCustomCommand(const std::string& name)
{
    if (OnCustomCommand)
        OnCustomCommand(this, name);
}

} // namespace orvane
