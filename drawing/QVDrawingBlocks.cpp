// Block previews: a metafile showing the block of a block file. Reading
// and writing block files is the model's (document/FigureBlock.h).

#include "drawing/QVDrawing.h"
#include "drawing/QVDrawingExport.h"

#include "document/FigureBlock.h"
#include "figures/FigureGrp.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane {

// ---- previews -------------------------------------------------------------------------------

std::unique_ptr<TMetafile> TQVDrawing::BlockFileToMetafile(const std::string& fileName)
{
    std::unique_ptr<TBlock> block;
    try {
        block = ReadBlockFile(ReadWholeFile(fileName), nullptr, nullptr);
    } catch (const EStreamError&) {
        // An EStreamError ends as null, the same answer a refused extent gets; other exceptions
        // pass on to the caller.
        return nullptr;
    }
    if (!block)
        return nullptr;

    // The block's own zero sides steer the mapping below, not the drawing's.
    const int vertZero = block->VertZero;
    const int horzZero = block->HorzZero;
    // The mapping lambdas read DrawScale at each conversion, so it is set before anything draws.
    DrawScale = DotsPerMilOrig();
    TDoubleRect r;
    block->GetExtentRect(r);
    const double left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const double top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    // A forged extent would make a picture no one can show (or overflow its size).
    const double spanX = DrawScale * std::fabs(r.Right - r.Left), spanY = DrawScale * std::fabs(r.Top - r.Bottom);
    // Negated "less than" also refuses NaN, which compares false either way. Testing the doubles
    // first keeps Round from getting a span too large for an int.
    if (!(spanX < double(ExportPixelBudget)) || !(spanY < double(ExportPixelBudget)))
        return nullptr;
    // The extra pixel holds both end points: a span of 10 covers 0 to 10, so 11 pixels, and a flat
    // line still gets 1.
    const int width = Round(spanX) + 1;
    const int height = Round(spanY) + 1;
    // Two sides that each pass alone may exceed the budget together; the product is taken in 64
    // bits so that it cannot wrap.
    if (width < 1 || height < 1 || int64_t(width) * int64_t(height) > ExportPixelBudget)
        return nullptr;

    TQVDrawEngine& engine = TQVDrawBox::Engine();
    // Made before the first bind, so the engine gets its former canvas and conversions back on
    // every way out, a throw from a figure's drawing included.
    TEngineBindingKeeper keep(engine);
    auto bind = [&](TCanvas& canvas) {
        engine.SetCanvas(canvas);
        engine.Printing = false;
        engine.ViewBitmap = nullptr;
        engine.Isometric = false;
        // Moves the block's extent to the origin, then scales. With top 20 and bottom 60, a y of
        // 25 becomes 5 for vzTop and 35 otherwise; with right 50, an x of 30 becomes 20 for
        // hzRight.
        engine.OnConvertPoint = [this, vertZero, horzZero, left, right, top, bottom](double& px, double& py, double&) {
            py = vertZero == vzTop ? py - top : bottom - py;
            px = horzZero == hzRight ? right - px : px - left;
            const TViewScale& g = ViewScale();
            px = px * DrawScale * g.Magnification + g.OffsetX;
            py = py * DrawScale * g.Magnification + g.OffsetY;
        };
        // A length has no origin, so it is only scaled, without offset or flip; OnDeConvertDim
        // divides by the same factor.
        engine.OnConvertDim = [this](double& d) { d = d * DrawScale * ViewScale().Magnification; };
        engine.OnDeConvertDim = [this](double& d) { d = d / (DrawScale * ViewScale().Magnification); };
        engine.OnDeConvertPoint = nullptr;
    };
    auto draw = [&] {
        block->Draw(engine, false);
        block->DrawChildren(engine, false);
    };

    // Once into a scratch picture, so that what the figures make on their
    // first drawing is made before the one that counts.
    {
        // The scratch size does not matter to the mapping, which takes its scale and origin from
        // the block alone.
        TMetafile scratch;
        scratch.SetWidth(100);
        scratch.SetHeight(100);
        TMetafileCanvas canvas(scratch);
        bind(canvas);
        draw();
        canvas.Close();
    }
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(width);
    metafile->SetHeight(height);
    {
        TMetafileCanvas canvas(*metafile);
        // Bound again because the engine still points at the scratch canvas, which is gone by now.
        bind(canvas);
        draw();
        canvas.Close();
    }
    return metafile;
}

// Passes ownership of the preview to OwnedHandles and returns the handle it gives.
THandle TQVDrawing::BlockAsMetafile(const std::string& fileName)
{
    return OwnedHandles::Give(BlockFileToMetafile(fileName));
}

} // namespace orvane
