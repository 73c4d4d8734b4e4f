#pragma once
// The drawing on targets other than the view: the preview bitmap, BMP files,
// enhanced metafiles, selection bitmaps, foreign canvases. The widget holds
// one TDrawingExports and publishes its operations under the component's
// names (QVDrawing.h); printing and block previews use its mappings too.

#include "render/DrawEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvane {

class TBitmap;
class TFigure;
class TMetafile;
class TQVDrawing;
class TWriteProgress;

// An export the drawing refuses (a bitmap beyond the pixel budget).
class EExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SExportTooLarge = "The picture would be too large to export";

// Keeps the engine's target, conversions and modes and puts them back when
// it goes (also when an exception leaves the scope): an export binds the
// engine to its own canvas, which it frees afterwards.
class TEngineBindingKeeper {
public:
    explicit TEngineBindingKeeper(TQVDrawEngine& engine);
    ~TEngineBindingKeeper();
    TEngineBindingKeeper(const TEngineBindingKeeper&) = delete;
    TEngineBindingKeeper& operator=(const TEngineBindingKeeper&) = delete;

private:
    TQVDrawEngine& engine_;
    TCanvas* canvas_;
    TQVDrawEngine::TPointConverter convertPoint_;
    TQVDrawEngine::TDimConverter convertDim_;
    TQVDrawEngine::TPointConverter deConvertPoint_;
    TQVDrawEngine::TDimConverter deConvertDim_;
    TBitmap* viewBitmap_;
    bool printing_;
    bool isometric_;
};

// The exports of one drawing, with the state of their two mappings. Every
// export puts the engine back on the view's target and mapping when it is
// done, so that conversions, hit tests and snap marks made afterwards still
// see the view.
class TDrawingExports {
public:
    // Pixels an exported bitmap may have: 64 megapixels.
    static constexpr int64_t PixelBudget = int64_t(64) * 1024 * 1024;

    explicit TDrawingExports(TQVDrawing& drawing) : drawing_(drawing) {}
    TDrawingExports(const TDrawingExports&) = delete;
    TDrawingExports& operator=(const TDrawingExports&) = delete;

    // The mappings' state (pixels per millimetre, pixels, millimetres): the
    // whole-page mapping takes PageScale, the tile origin and PageShiftY;
    // the offset mapping DrawScale and the draw offsets.
    double PageScale = 1;
    double DrawScale = 1;
    int32_t DrawOffsetX = 0, DrawOffsetY = 0;
    double TileOriginX = 0, TileOriginY = 0;
    double PageShiftY = 0;

    // Binds the engine to Canvas with the whole-page or the offset mapping.
    void UsePageMapping(TCanvas& canvas);
    void UseOffsetMapping(TCanvas& canvas);

    // The page fitted into 85 by 100 pixels, figures only, on white.
    std::unique_ptr<TBitmap> CreatePreviewBitmap();
    // That picture as the bytes of a BMP file, with Work run as if after it
    // was painted: Work is told the number of bytes first, and reads the
    // drawing without changing it (a save writing the figures). Where every
    // figure's painting leaves alone what Work reads (SmallPicture.h), the
    // picture is painted on a thread of its own while Work runs, each
    // figure once Work tells (Written) that it has written it.
    std::vector<uint8_t> PreviewBmpWhile(const std::function<void(size_t, TWriteProgress* written)>& work);
    // How many previews this process painted on a thread of their own.
    static int64_t PreviewsPaintedAlongside();
    // Whether this process may run on more than one processor; a preview
    // is painted alongside only then (on one, the second thread gains nothing).
    static bool SeveralProcessors();
    // The page at DotsPerMilOrig pixels per millimetre as a BMP file (figures
    // only, on white). A page of more than PixelBudget pixels is refused with
    // EExportError; a file that cannot be written raises EStreamError. The
    // file is written beside and renamed.
    void SaveAsBitmap(const std::string& fileName);
    // Every figure as an enhanced metafile, written to the file (a file
    // named .wmf gets it as a Windows metafile).
    void ExportAsWmf(const std::string& fileName);
    // Enhanced metafiles (the caller owns them) of every figure, of the
    // selected figures, of one figure; each sized to its extent at
    // DotsPerMilOrig pixels per millimetre with the extent's corner at the origin.
    std::unique_ptr<TMetafile> DrawingToMetafile();
    std::unique_ptr<TMetafile> SelectionToMetafile();
    std::unique_ptr<TMetafile> FigureToMetafile(TFigure* figure, bool grayed);
    // The selected figures at DotsPerInch, on white; scaled down to fit
    // PixelBudget when the extent would need more.
    std::unique_ptr<TBitmap> SelectionToBitmap(int dotsPerInch, int64_t pixelBudget = PixelBudget);
    // The same pictures handed over by handle: the table of given objects
    // (OwnedHandles) keeps each until the caller releases its handle. 0 when
    // nothing was made (SelectionAsMetaFile: nothing selected; no figure).
    THandle CreatePreviewBitmapHandle();
    THandle DrawingAsMetaFile();
    THandle SelectionAsMetaFile();
    THandle SelectionAsBmpHandle(int dotsPerInch);
    THandle FigureAsMetaFile(TFigure* figure);
    // Every figure on Canvas at DotsPerMilOrig × Zoom pixels per
    // millimetre, the page's top-left corner at (X, Y).
    void DrawToCanvas(TCanvas& canvas, int x, int y, double zoom);
    // The same on the canvas whose registry id is Canvas (nothing when none).
    void DrawToDC(THandle canvas, int x, int y, double zoom);
    // The page rendered at a tenth of DotsPerMilOrig and stretched into the
    // rectangle of the canvas whose registry id is Canvas.
    void StretchToDC(THandle canvas, int left, int top, int right, int bottom);
    // The union of the selected figures' extents; all zero without a selection.
    TDoubleRect SelectionExtent() const;

private:
    // The preview's size and scale (pixels per millimetre).
    struct TPreviewFrame {
        int Width, Height;
        double Scale;
    };
    TPreviewFrame previewFrame() const;
    // Paints the preview, the engine bound to it; Stale tells whether a
    // figure settled where it lies (the figure index is then out of date).
    // With Written, each figure is painted once that many are written.
    std::unique_ptr<TBitmap> paintPreview(const TPreviewFrame& frame, bool textsSettled, bool& stale,
                                          const TWriteProgress* written = nullptr);
    // Sets DrawOffsetX and DrawOffsetY so that the extent's corner lands at
    // the origin and gives the target's size (round(DrawScale × side) + 1).
    TSize placeExtent(const TDoubleRect& extent);
    std::unique_ptr<TMetafile> extentMetafile(const TDoubleRect& extent, const std::function<void()>& draw);

    TQVDrawing& drawing_;
};

} // namespace orvane
