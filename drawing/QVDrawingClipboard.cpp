// Copying figures to the clipboard and pasting them back: the model's block
// of figure records (document/FigureBlock.h) under "Quarvel Figure", with an
// enhanced metafile and a picture of the selection beside it for other
// programs. A paste without the own format takes a metafile picture whole.

#include "drawing/QVDrawing.h"

#include "document/DrawingChange.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Metafile.h"

namespace orvane {

// ---- copy and cut --------------------------------------------------------------------------------

TClipFormat TQVDrawing::FigureClipboardFormat()
{
    static const TClipFormat format = RegisterClipboardFormat("Quarvel Figure");
    return format;
}

void TQVDrawing::CopyToClipBoard()
{
    const std::vector<uint8_t> block = model_->SelectionBlock();
    if (block.empty())
        return;
    // The own format first: putting it there empties the clipboard.
    StreamToClipboard(block, FigureClipboardFormat());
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

void TQVDrawing::PasteFromClipBoard(int layerIndex)
{
    TFigure* container = model_->PasteContainer();
    TDrawingChange change(*model_, ukInsert);

    if (TClipboard::HasFormat(FigureClipboardFormat())) {
        std::vector<uint8_t> block;
        ClipboardToStream(block, FigureClipboardFormat());
        if (block.empty())
            return;
        model_->PasteFigureBlock(block, layerIndex, container, change.Step());
    } else if (auto metafile = clipboardMetafile()) {
        // Another program's picture: one metafile figure, undone with the paste.
        change.Inserted(InsertMetafileFigure(0, *metafile, true, 0, 0));
    }

    model_->MarkSelectionActive();
    change.Commit();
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
