// Operations that the component's tools and context menu run but that
// belong to other parts of the drawing: the operations on the selection,
// block files, the document services and the command entries. Each is a
// seam that owners and tests may override; the bodies here call the
// document's operations.

#include "drawing/Quarvel.h"

#include "figures/BMPObject.h"
#include "figures/Layer.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace orvane {

// The document's operations on the selection.
void TQuarvel::RemoveSelectedFigures()
{
    RemoveSelection();
}

void TQuarvel::MoveSelectedFigures(double dx, double dy)
{
    MoveSelection(dx, dy);
}

void TQuarvel::MoveAllFigures(double dx, double dy)
{
    MoveAll(dx, dy);
}

void TQuarvel::OrderSelectedFigures(int how)
{
    OrderSelection(how);
}

void TQuarvel::GroupSelectedFigures()
{
    GroupSelection();
}

void TQuarvel::WeldSelectedFigures()
{
    WeldIntoPolyline();
}

void TQuarvel::DimensionLinesOfSelection(bool create)
{
    if (create)
        CreateDimLinesOfSelection();
    else
        ClearDimLinesOfSelection();
}

void TQuarvel::MagicWand(int layer, double x, double y)
{
    DoMagicWand(layer, x, y);
}

TFigure* TQuarvel::InsertBlockFile(int layer, const std::string& fileName, double x, double y)
{
    return InsertBlockwithFileName(layer, fileName, x, y);
}

void TQuarvel::LockSelectedFigures(bool lock)
{
    LockSelectionToMove(lock);
    LockSelectionToModify(lock);
}

void TQuarvel::SelectionBounds(TDoubleRect& rect)
{
    rect = DoubleRect(0, 0, 0, 0);
    GetSelectionRect(rect);
}

namespace {

TFigure* appendSelected(TQuarvel& drawing, std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return nullptr;
    TFigure* raw = figure.get();
    drawing.Model().AppendFigure(std::move(figure));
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
    return appendSelected(*this, TBMPObject::CreateFromFile(fileName, x, y, target, true, &Model()));
}

TFigure* TQuarvel::InsertBitmapCopy(int layer, double x, double y, const TBitmap& bitmap)
{
    TLayer* target = LayerAt(layer);
    if (!target)
        return nullptr;
    return appendSelected(*this, TBMPObject::CreateFromBitmap(bitmap, x, y, target, true, &Model()));
}

std::string TQuarvel::ChooseBlockFile()
{
    return Dialogs().OpenPicture("Open", BlockDirectory(), "Quarvel Blocks (*.qvb)|*.[qQ][vV][bB]");
}

// The command entries.
void TQuarvel::ExecuteCustomCommand(const std::string& name)
{
    if (OnCustomCommand)
        OnCustomCommand(this, name);
}

} // namespace orvane
