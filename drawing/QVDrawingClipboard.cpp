// Copying figures to the clipboard and pasting them back: the drawing's own
// block of figure records (document/FigureBlock.h) under "Quarvel Figure", with an
// enhanced metafile and a picture of the selection beside it for other
// programs. A paste without the own format takes a metafile picture whole.

#include "drawing/QVDrawing.h"
#include "document/FigureBlock.h"

#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "geometry/TaggedStream.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Endian.h"
#include "platform/Metafile.h"
#include "platform/ReadBudget.h"

namespace orvane {

// ---- copy and cut --------------------------------------------------------------------------------

TClipFormat TQVDrawing::FigureClipboardFormat()
{
    static const TClipFormat format = RegisterClipboardFormat("Quarvel Figure");
    return format;
}

void TQVDrawing::CopyToClipBoard()
{
    TFigureList selected;
    GetSelectionList(&selected);
    if (selected.empty())
        return;
    // The own format first: putting it there empties the clipboard.
    StreamToClipboard(WriteFigureBlock(selected), FigureClipboardFormat());
    if (auto metafile = SelectionToMetafile())
        TClipboard::SetData(CF_ENHMETAFILE, metafile->SaveToBytes());
    // Drawing into the metafile bound the engine elsewhere.
    RefreshSurface();
    if (auto bitmap = SelectionToBitmap(ClipboardBitmapDpi, ClipboardPixelBudget))
        TClipboard::SetImage(bitmap->Image());
}

void TQVDrawing::CutToClipBoard()
{
    CopyToClipBoard();
    RemoveSelection();
    Updated = true;
}

// ---- paste ---------------------------------------------------------------------------------------

TFigure* TQVDrawing::pasteContainer() const
{
    TFigure* only = nullptr;
    for (const auto& figure : model_->figures_) {
        if (!figure->Selected)
            continue;
        if (only)
            return nullptr;
        only = figure.get();
    }
    return only && IsClosedFigure(only) ? only : nullptr;
}

void TQVDrawing::PasteFromClipBoard(int layerIndex)
{
    TFigure* container = pasteContainer();
    const bool record = RecordUndo();
    auto step = std::make_unique<TUndoAction>(ukInsert);

    if (TClipboard::HasFormat(FigureClipboardFormat())) {
        TLayer* target = layerIndex >= 0 && layerIndex < LayerCount() ? LayerAt(layerIndex) : nullptr;
        std::vector<uint8_t> block;
        ClipboardToStream(block, FigureClipboardFormat());
        if (block.empty())
            return;
        // Everything is read before anything goes in: damage leaves the
        // drawing as it was and raises the reader's error.
        TOwnedFigureList pasted = ReadFigureBlock(block, target ? target : LayerAt(0), this);
        for (auto& figure : pasted) {
            TFigure* raw = figure.get();
            if (target) {
                raw->Layer = target;
                TFigureList members;
                model_->groupMembers(raw, members);
                for (TFigure* member : members)
                    member->Layer = target;
            }
            if (FindFigureByName(raw->Name))
                raw->Name = raw->MakeDefaultName();
            raw->InDrawing = true;
            raw->Drawing = this;
            if (container) {
                raw->Deselect();
                container->InsideObjects.push_back(raw);
                raw->IsInside = true;
            } else {
                raw->IsInside = false;
            }
            appendNew(std::move(figure), record ? step.get() : nullptr, !container);
            if (OnObjectInserted)
                OnObjectInserted(this, irPaste);
        }
        if (container)
            container->InvalidateRegion();
    } else if (auto metafile = clipboardMetafile()) {
        // Another program's picture: one metafile figure, undone with the paste.
        if (TFigure* figure = InsertMetafileFigure(0, *metafile, true, 0, 0); figure && record) {
            step->Items.push_back(figure);
            ++figure->UndoRefs;
        }
    }

    model_->selectionActive_ = true;
    model_->selectionChangedMark_ = true;
    if (record && !step->Items.empty())
        AddUndoAction(std::move(step));
    Refresh();
    Updated = true;
}

std::unique_ptr<TMetafile> TQVDrawing::clipboardMetafile()
{
    // A Windows metafile picture; the enhanced one stands in for it when it
    // is alone (a program here need not offer both).
    for (TClipFormat format : {CF_METAFILEPICT, CF_ENHMETAFILE}) {
        if (!TClipboard::HasFormat(format))
            continue;
        std::vector<uint8_t> bytes;
        ClipboardToStream(bytes, format);
        if (bytes.empty())
            continue;
        auto metafile = std::make_unique<TMetafile>();
        metafile->LoadFromBytes(bytes);
        return metafile;
    }
    return nullptr;
}

} // namespace orvane
