// The drawing on targets other than the view: the preview bitmap, and the
// two export mappings (the whole page, and an offset mapping for extents and
// foreign canvases). Every export puts the engine back on the view's target
// and mapping when it is done, so that conversions, hit tests and snap marks
// made afterwards still see the view.

#include "drawing/QVDrawing.h"
#include "drawing/QVDrawingExport.h"

#include "platform/Bitmap.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane {

TEngineBindingKeeper::TEngineBindingKeeper(TQVDrawEngine& engine)
    : engine_(engine), canvas_(engine.Canvas), convertPoint_(engine.OnConvertPoint),
      convertDim_(engine.OnConvertDim), deConvertPoint_(engine.OnDeConvertPoint),
      deConvertDim_(engine.OnDeConvertDim), viewBitmap_(engine.ViewBitmap), printing_(engine.Printing),
      isometric_(engine.Isometric)
{
}

TEngineBindingKeeper::~TEngineBindingKeeper()
{
    engine_.Canvas = canvas_;
    engine_.OnConvertPoint = std::move(convertPoint_);
    engine_.OnConvertDim = std::move(convertDim_);
    engine_.OnDeConvertPoint = std::move(deConvertPoint_);
    engine_.OnDeConvertDim = std::move(deConvertDim_);
    engine_.ViewBitmap = viewBitmap_;
    engine_.Printing = printing_;
    engine_.Isometric = isometric_;
}

void TQVDrawing::UsePageMapping(TCanvas& canvas)
{
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    engine.SetCanvas(canvas);
    engine.Printing = false;
    engine.ViewBitmap = nullptr;
    engine.Isometric = false;
    engine.OnConvertPoint = [this](double& x, double& y, double&) {
        if (VerticalZero() == vzBottom)
            y = WorkHeight() - y;
        if (HorizontalZero() == hzRight)
            x = WorkWidth() - x;
        const TViewScale& g = ViewScale();
        x = (x - TileOriginX) * PageScale * g.Magnification + g.OffsetX;
        y = (y - TileOriginY) * PageScale * g.Magnification + g.OffsetY - PageShiftY;
    };
    engine.OnConvertDim = [this](double& d) { d = d * PageScale * ViewScale().Magnification; };
    engine.OnDeConvertDim = [this](double& d) { d = d / (PageScale * ViewScale().Magnification); };
    engine.OnDeConvertPoint = nullptr;
}

void TQVDrawing::UseOffsetMapping(TCanvas& canvas)
{
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    engine.SetCanvas(canvas);
    engine.Printing = false;
    engine.ViewBitmap = nullptr;
    engine.Isometric = false;
    engine.OnConvertPoint = [this](double& x, double& y, double&) {
        if (VerticalZero() == vzBottom)
            y = WorkHeight() - y;
        if (HorizontalZero() == hzRight)
            x = WorkWidth() - x;
        const TViewScale& g = ViewScale();
        x = x * DrawScale * g.Magnification + DrawOffsetX + g.OffsetX;
        y = y * DrawScale * g.Magnification + DrawOffsetY + g.OffsetY;
    };
    engine.OnConvertDim = [this](double& d) { d = d * DrawScale * ViewScale().Magnification; };
    engine.OnDeConvertDim = [this](double& d) { d = d / (DrawScale * ViewScale().Magnification); };
    engine.OnDeConvertPoint = nullptr;
}

std::unique_ptr<TBitmap> TQVDrawing::CreatePreviewBitmap()
{
    const double width = WorkWidth(), height = WorkHeight();
    double m = std::min(85.0 / width, 100.0 / height);
    if (!std::isfinite(m) || m <= 0)
        m = 1;
    PageScale = m;
    auto bitmap = std::make_unique<TBitmap>(std::clamp(Round(width * m), 1, 85), std::clamp(Round(height * m), 1, 100));
    bitmap->Fill(clWhite);
    TEngineBindingKeeper keep(TQVDrawBox::Engine());
    UsePageMapping(bitmap->Canvas());
    InvalidateFigureRegions();
    DrawFigures();
    InvalidateFigureRegions();
    return bitmap;
}

} // namespace orvane
