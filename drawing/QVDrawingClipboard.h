#pragma once
// The drawing's figures on the platform clipboard: the model's block of
// figure records (document/FigureBlock.h) under "Quarvel Figure", with an
// enhanced metafile and a picture of the selection beside it for other
// programs. The widget holds one TDrawingClipboard and publishes its
// operations under the component's names (QVDrawing.h).

#include "platform/Clipboard.h"

#include <cstdint>
#include <memory>

namespace orvane {

class TMetafile;
class TQVDrawing;

class TDrawingClipboard {
public:
    // The picture beside the figures: this many dots per inch, scaled down
    // beyond the pixel budget.
    static constexpr int BitmapDpi = 80;
    static constexpr int64_t PixelBudget = int64_t(16) * 1024 * 1024;

    explicit TDrawingClipboard(TQVDrawing& drawing) : drawing_(drawing) {}
    TDrawingClipboard(const TDrawingClipboard&) = delete;
    TDrawingClipboard& operator=(const TDrawingClipboard&) = delete;

    // The format of the drawing's own figure block ("Quarvel Figure").
    static TClipFormat FigureFormat();
    // Copies the selection: its figure block, then an enhanced metafile and
    // a picture of it (nothing when nothing is selected).
    void Copy();
    // Copies, then removes the selection.
    void Cut();
    // Pastes onto layer LayerIndex; an index outside the layers keeps the
    // layer each pasted figure names. Pasted figures take fresh names where
    // theirs are taken and are selected; with one closed figure selected
    // they go inside it instead. Without the own format a metafile picture
    // becomes one metafile figure. One undo step removes what came in. A
    // damaged block raises the reader's error and inserts nothing.
    void Paste(int layerIndex);

private:
    // The metafile picture on the clipboard, or null.
    static std::unique_ptr<TMetafile> pictureOnClipboard();

    TQVDrawing& drawing_;
};

} // namespace orvane
