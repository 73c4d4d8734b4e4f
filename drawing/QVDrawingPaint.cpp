// The drawing document's painting: the figures into the view's surface
// picture (and the detail window), the selection marks and the figure
// decorations on top of the clean copy, and the faces for other renderers.

#include "drawing/QVDrawing.h"
#include "drawing/LayerModes.h"
#include "drawing/SmallPicture.h"

#include "figures/HandleMarks.h"
#include "figures/Layer.h"
#include "geometry/Intersections.h"
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvane {

namespace {

TDoubleRect normalised(const TDoubleRect& r)
{
    return DoubleRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                      std::max(r.Top, r.Bottom));
}

} // namespace

void TQVDrawing::Draw()
{
    UseViewBitmapMapping();
    PaintFigures(rangeCheck_);
    if (DetailWindow()) {
        TCanvas& canvas = SurfaceBitmap().Canvas();
        BindEngine(canvas, 0, nullptr, TMapping::Detail);
        TQVDrawBox::Engine().Isometric = DetailStyle() == dsIsometry;
        ClipToDetailWindow(&canvas);
        PaintDetailFigures();
        ResetClip(&canvas);
        UseViewBitmapMapping();
    }
}

void TQVDrawing::PaintFigures(bool onlyVisible)
{
    TDoubleRect visible;
    GetVisibleRect(visible);
    visible = normalised(visible);
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    // Groups leave out members outside the surface; the margin (a quarter
    // of the view each side) keeps wide pens and text just outside it.
    const double marginX = (visible.Right - visible.Left) / 4, marginY = (visible.Bottom - visible.Top) / 4;
    struct TVisibleAreaScope {
        TQVDrawEngine& Engine;
        ~TVisibleAreaScope() { Engine.VisibleArea.reset(); }
    } scope{engine};
    if (std::isfinite(marginX) && std::isfinite(marginY))
        engine.VisibleArea = DoubleRect(visible.Left - marginX, visible.Top - marginY, visible.Right + marginX,
                                        visible.Bottom + marginY);
    // Figures of a pixel or so are stamped (SmallPicture.h): the same
    // pixels, hit regions and canvas as drawing each, at a fraction of the
    // work in a large drawing seen whole.
    // Other canvases (pictures, pages) have every figure drawn.
    std::optional<TSmallPicturePainter> painter;
    if (StampFigures && engine.Canvas == &SurfaceBitmap().Canvas()) {
        painter.emplace(engine, SurfaceBitmap(), TSmallPicturePainter::TTarget::View);
        if (painter->Stamping)
            painter->Stamping = TSmallPicturePainter::StampsExactly(model_->Figures());
        // The detail window draws the figures next on its own mapping: the
        // view's regions must be there first, as that drawing keeps them.
        painter->RegionsOnRequest = !DetailWindow();
    }
    for (size_t i = 0; i < model_->Figures().size(); ++i) {
        TFigure* figure = model_->Figures()[i].get();
        if (!figure->Visible || figure->IsInside)
            continue;
        const uint8_t mode = modes.Of(figure);
        if (mode == lmHidden)
            continue;
        if (onlyVisible) {
            TDoubleRect extent;
            figure->GetExtentRect(extent);
            if (!DoubleRectsIntersect(visible, extent))
                continue;
        }
        const bool grayed = mode == lmGrayed;
        if (painter) {
            painter->Paint(*figure, grayed);
        } else {
            figure->Draw(engine, grayed);
            figure->DrawChildren(engine, grayed);
        }
    }
    if (painter)
        painter->Finish();
    // A full repaint shows the figures as they are now, whatever changed
    // them (a text fits its box to the width it measures as it draws): the
    // index of where they lie is made again after it, so that clicks find
    // what the user sees. An index that already holds every figure where it
    // lies is kept.
    model_->RefreshFigureIndex();
}

void TQVDrawing::PaintDetailFigures()
{
    TDoubleRect visible;
    GetVisibleRect(visible);
    visible = normalised(visible);
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    for (size_t i = 0; i < model_->Figures().size(); ++i) {
        TFigure* figure = model_->Figures()[i].get();
        TDoubleRect extent;
        figure->GetExtentRect(extent);
        if (!DoubleRectsIntersect(visible, extent))
            continue;
        if (modes.Of(figure) == lmHidden && !IsGroupFigure(figure))
            continue;
        figure->DrawPlain(engine);
    }
}

void TQVDrawing::DrawSelectedFigures()
{
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    for (size_t i = 0; i < model_->Figures().size(); ++i) {
        TFigure* figure = model_->Figures()[i].get();
        if (!figure->Selected || figure->IsInside)
            continue;
        const uint8_t mode = modes.Of(figure);
        if (mode == lmHidden && !IsGroupFigure(figure))
            continue;
        const bool grayed = mode == lmGrayed;
        figure->InvalidateRegion();
        figure->Draw(engine, grayed);
        figure->DrawChildren(engine, grayed);
        figure->InvalidateRegion();
    }
}

void TQVDrawing::DrawSelectionPoints()
{
    const TFigureList selected = selectedInListOrder();
    drawSelectionPoints(selected);
}

void TQVDrawing::drawSelectionPoints(const TFigureList& selected)
{
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    TCanvas& canvas = SurfaceBitmap().Canvas();
    if (DetailWindow()) {
        BindEngine(canvas, 0, nullptr, TMapping::Detail);
        engine.Isometric = DetailStyle() == dsIsometry;
        ClipToDetailWindow(&canvas);
        {
            THandleMarks marks(engine);
            for (TFigure* figure : selected) {
                const uint8_t mode = modes.Of(figure);
                if (mode == lmHidden)
                    continue;
                figure->DetailMode = true;
                figure->DrawHandles(engine, mode == lmGrayed);
                figure->DetailMode = false;
            }
        }
        ResetClip(&canvas);
    }
    UsePlainBitmapMapping();
    ClipToDrawingArea(&canvas);
    {
        // Every handle of the selection in one pass.
        THandleMarks marks(engine);
        for (TFigure* figure : selected) {
            const uint8_t mode = modes.Of(figure);
            if (mode == lmHidden)
                continue;
            figure->DrawHandles(engine, mode == lmGrayed);
        }
    }
    ResetClip(&canvas);
}

void TQVDrawing::DrawFigureGuides()
{
    if (!figureGuides_)
        return;
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    TCanvas& canvas = SurfaceBitmap().Canvas();
    if (DetailWindow()) {
        BindEngine(canvas, 0, nullptr, TMapping::Detail);
        engine.Isometric = DetailStyle() == dsIsometry;
        ClipToDetailWindow(&canvas);
        {
            THandleMarks marks(engine);
            for (size_t i = 0; i < model_->Figures().size(); ++i) {
                TFigure* figure = model_->Figures()[i].get();
                if (modes.Of(figure) == lmHidden || figure->IsInside)
                    continue;
                figure->DrawDecorationsDetail(engine);
            }
        }
        ResetClip(&canvas);
    }
    UsePlainBitmapMapping();
    ClipToDrawingArea(&canvas);
    {
        // The marks of every figure (the centres of circles, glued ends) in one pass.
        THandleMarks marks(engine);
        for (size_t i = 0; i < model_->Figures().size(); ++i) {
            TFigure* figure = model_->Figures()[i].get();
            if (modes.Of(figure) == lmHidden)
                continue;
            figure->DrawDecorations(engine);
        }
    }
    ResetClip(&canvas);
}

void TQVDrawing::DrawSurfaceMarks()
{
    RefreshSelection();
    DrawFigureGuides();
}

void TQVDrawing::SurfacePainted()
{
    if (OnSurfacePaint)
        OnSurfacePaint(this);
}

void TQVDrawing::ReDrawSelection()
{
    DrawTraceCross(TraceErased, TraceErased);
    SurfaceBitmap() = CleanBitmap();
    RefreshSelection();
    DrawFigureGuides();
    CopySurfaceToScreen();
}

void TQVDrawing::ReDrawSelectionPoints()
{
    ReDrawSelection();
    SelectionChanged();
}

void TQVDrawing::Refresh()
{
    if (!AutoRefresh())
        return;
    RefreshSurface();
    SelectionChanged();
}

void TQVDrawing::CollectFaces()
{
    ClearFaces();
    const TLayerModes modes(*this);
    for (size_t i = 0; i < model_->Figures().size(); ++i) {
        TFigure* figure = model_->Figures()[i].get();
        if (figure->Layer && modes.Of(figure) == lmHidden && !IsGroupFigure(figure))
            continue;
        figure->CollectFaces(model_->CollectedFaces());
        if (OnCollectFigureFaces)
            OnCollectFigureFaces(this, figure, model_->CollectedFaces());
    }
    if (OnCollectFaces)
        OnCollectFaces(this, model_->CollectedFaces());
}

THandle TQVDrawing::GetSurfaceBitmapHandle()
{
    if (!surfaceBitmapHandle_)
        surfaceBitmapHandle_ = HandleRegistry::Add<TBitmap>(&SurfaceBitmap());
    return surfaceBitmapHandle_;
}

} // namespace orvane
