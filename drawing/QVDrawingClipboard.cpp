// Copying figures to the clipboard and pasting them back (the formats in
// QVDrawingClipboard.h); the widget's names for them at the end.

#include "drawing/QVDrawingClipboard.h"

#include "drawing/QVDrawing.h"

#include "document/DrawingChange.h"
#include "platform/Bitmap.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Metafile.h"

namespace orvane {

// ---- copy and cut --------------------------------------------------------------------------------

TClipFormat TDrawingClipboard::FigureFormat()
{
    static const TClipFormat format = RegisterClipboardFormat("Quarvel Figure");
    return format;
}

void TDrawingClipboard::Copy()
{
    const std::vector<uint8_t> block = drawing_.Model().SelectionBlock();
    if (block.empty())
        return;
    // The own format first: putting it there empties the clipboard.
    StreamToClipboard(block, FigureFormat());
    if (auto metafile = drawing_.SelectionToMetafile())
        TClipboard::SetData(CF_ENHMETAFILE, metafile->SaveToBytes());
    // Drawing into the metafile bound the engine elsewhere.
    drawing_.RefreshSurface();
    if (auto bitmap = drawing_.SelectionToBitmap(BitmapDpi, PixelBudget))
        TClipboard::SetImage(bitmap->Image());
}

void TDrawingClipboard::Cut()
{
    Copy();
    drawing_.RemoveSelection();
    drawing_.Updated = true;
}

// ---- paste ---------------------------------------------------------------------------------------

void TDrawingClipboard::Paste(int layerIndex)
{
    TDrawingModel& model = drawing_.Model();
    TFigure* container = model.PasteContainer();
    TDrawingChange change(model, ukInsert);

    if (TClipboard::HasFormat(FigureFormat())) {
        std::vector<uint8_t> block;
        ClipboardToStream(block, FigureFormat());
        if (block.empty())
            return;
        model.PasteFigureBlock(block, layerIndex, container, change.Step());
    } else if (auto metafile = pictureOnClipboard()) {
        // Another program's picture: one metafile figure, undone with the paste.
        change.Inserted(drawing_.InsertMetafileFigure(0, *metafile, true, 0, 0));
    }

    model.MarkSelectionActive();
    change.Commit();
    drawing_.Refresh();
    drawing_.Updated = true;
}

std::unique_ptr<TMetafile> TDrawingClipboard::pictureOnClipboard()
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

// ---- the widget's names --------------------------------------------------------------------

TClipFormat TQVDrawing::FigureClipboardFormat()
{
    return TDrawingClipboard::FigureFormat();
}

void TQVDrawing::CopyToClipBoard()
{
    clipboard_->Copy();
}

void TQVDrawing::CutToClipBoard()
{
    clipboard_->Cut();
}

void TQVDrawing::PasteFromClipBoard(int layerIndex)
{
    clipboard_->Paste(layerIndex);
}

} // namespace orvane
