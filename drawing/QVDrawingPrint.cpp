// Printing the page (QVDrawingPrint.h): the direct and the metafile page
// render, the tiles, the jobs a host runs; the widget's names for them and
// the print preview at the end.

#include "drawing/QVDrawingPrint.h"

#include "drawing/QVDrawing.h"

#include "drawing/PrintLayout.h"
#include "drawing/PrintPreviewForm.h"
#include "drawing/QVDrawingExport.h"
#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Printer.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvane {

namespace {

constexpr const char* SSheetTooSmall = "The printer's sheet is too small to print on";
constexpr const char* SPrintCaption = "Print";

// Puts the tile origins and the page shift back to 0 and the pen width
// factor to what it was, on every way out.
class TPrintStateKeeper {
public:
    explicit TPrintStateKeeper(TQVDrawing& drawing) : drawing_(drawing), factor_(PenWidthFactor) {}
    ~TPrintStateKeeper()
    {
        drawing_.TileOriginX = 0;
        drawing_.TileOriginY = 0;
        drawing_.PageShiftY = 0;
        PenWidthFactor = factor_;
    }
    TPrintStateKeeper(const TPrintStateKeeper&) = delete;
    TPrintStateKeeper& operator=(const TPrintStateKeeper&) = delete;

private:
    TQVDrawing& drawing_;
    double factor_;
};

// A job an operation runs itself: started with the title, ended by End,
// aborted when left otherwise.
class TOwnJob {
public:
    TOwnJob(TPrinter& printer, const std::string& title) : printer_(printer)
    {
        printer.SetTitle(title);
        printer.BeginDoc();
    }
    ~TOwnJob()
    {
        if (!ended_)
            printer_.Abort();
    }
    void End()
    {
        ended_ = true;
        printer_.EndDoc();
    }
    TOwnJob(const TOwnJob&) = delete;
    TOwnJob& operator=(const TOwnJob&) = delete;

private:
    TPrinter& printer_;
    bool ended_ = false;
};

void refuse(const char* text)
{
    Dialogs().MessageBox(text, SPrintCaption, MB_OK | MB_ICONERROR);
}

// The pen width factor for a device of Scale pixels per millimetre: pen
// widths are stated in screen pixels, 4 to the millimetre.
double screenPixelFactor(double scale)
{
    return scale * 0.25;
}

bool resolutionUsable(const TPrinterMetrics& m)
{
    return m.ResolutionX > 0 && m.ResolutionY > 0;
}

// The mode of the figure's layer; a figure on no layer of the drawing shows.
uint8_t layerMode(const TQVDrawing& drawing, const TFigure* figure)
{
    if (!figure->Layer || drawing.Model().IndexOfLayer(figure->Layer) < 0)
        return lmVisible;
    return figure->Layer->Mode;
}

void drawFigure(TFigure& figure, TQVDrawEngine& engine, bool grayed)
{
    figure.InvalidateRegion();
    figure.Draw(engine, grayed);
    figure.DrawChildren(engine, grayed);
}

// The figures in z-order with every group replaced by its leaves.
TFigureList flatFigures(const TQVDrawing& drawing)
{
    TFigureList flat;
    for (int i = 0; i < drawing.FigureCount(); ++i) {
        TFigure* figure = drawing.FigureAt(i);
        if (!figure->Visible || figure->IsInside)
            continue;
        if (TQVDrawing::IsGroupFigure(figure))
            static_cast<TFigureGrp*>(figure)->CollectFigures(flat);
        else
            flat.push_back(figure);
    }
    return flat;
}

// The tile mapping: the figure's extent rectangle at Scale pixels per
// millimetre, its corner at the origin, on Canvas.
void useTileMapping(TQVDrawing& drawing, TCanvas& canvas, const TDoubleRect& tile, double scale)
{
    TQVDrawEngine& engine = drawing.Engine();
    engine.SetCanvas(canvas);
    engine.Printing = false;
    engine.ViewBitmap = nullptr;
    engine.Isometric = false;
    const double left = std::min(tile.Left, tile.Right), top = std::min(tile.Top, tile.Bottom);
    const double width = std::fabs(tile.Right - tile.Left), height = std::fabs(tile.Bottom - tile.Top);
    TQVDrawing* d = &drawing;
    engine.OnConvertPoint = [d, left, top, width, height, scale](double& x, double& y, double&) {
        x -= left;
        y -= top;
        if (d->VerticalZero() == vzBottom)
            y = height - y;
        if (d->HorizontalZero() == hzRight)
            x = width - x;
        const TViewScale& g = d->ViewScale();
        x = x * scale * g.Magnification + g.OffsetX;
        y = y * scale * g.Magnification + g.OffsetY;
    };
    engine.OnConvertDim = [d, scale](double& v) { v = v * scale * d->ViewScale().Magnification; };
    engine.OnDeConvertDim = [d, scale](double& v) { v = v / (scale * d->ViewScale().Magnification); };
    engine.OnDeConvertPoint = nullptr;
}

// A transparent picture on the printer: what lies under it is drawn into a
// bitmap of the picture's size first, the picture is laid over that, and
// the result goes on the sheet opaquely (printers do not blend).
void printTransparentPicture(TQVDrawing& drawing, TCanvas& printer, const TFigureList& flat, size_t index,
                             bool grayed)
{
    TQVDrawEngine& engine = drawing.Engine();
    auto& picture = static_cast<TBMPObject&>(*flat[index]);
    // Once at the printer's scale, so that a turned picture is made at it.
    TBitmap scratch(5, 5);
    drawing.UsePageMapping(scratch.Canvas());
    engine.Printing = true;
    engine.ViewBitmap = &scratch;
    picture.InvalidateRegion();
    picture.Draw(engine, grayed);
    engine.ViewBitmap = nullptr;

    const TDoublePoint p1 = picture.GetPointAt(1), p2 = picture.GetPointAt(2);
    const TBitmap* match = p1.Y == p2.Y || !picture.CacheBitmap ? picture.Bitmap.get() : picture.CacheBitmap.get();
    TDoubleRect tile;
    picture.GetExtentRect(tile);
    const double scale = match ? match->Width() / std::fabs(tile.Right - tile.Left) : 0;
    if (!match || match->Empty() || !std::isfinite(scale) || scale <= 0) {
        drawing.UsePageMapping(printer);
        engine.Printing = true;
        drawFigure(picture, engine, grayed);
        return;
    }
    TBitmap background(match->Width(), match->Height());
    background.Fill(clWhite);
    useTileMapping(drawing, background.Canvas(), tile, scale);
    // Pens at the bitmap's own scale; the sheet's come back below.
    const double sheetFactor = PenWidthFactor;
    PenWidthFactor = screenPixelFactor(scale);
    for (size_t j = 0; j < index; ++j) {
        const uint8_t mode = layerMode(drawing, flat[j]);
        if (mode != lmHidden)
            drawFigure(*flat[j], engine, mode == lmGrayed);
    }
    drawFigure(picture, engine, grayed);
    PenWidthFactor = sheetFactor;

    // The composed picture into the device box of its extent on the sheet.
    drawing.UsePageMapping(printer);
    engine.Printing = true;
    const TDoublePoint a = engine.ConvertedPoint(DoublePoint(tile.Left, tile.Top));
    const TDoublePoint b = engine.ConvertedPoint(DoublePoint(tile.Right, tile.Bottom));
    const int left = Round(std::min(a.X, b.X)), top = Round(std::min(a.Y, b.Y));
    const int right = Round(std::max(a.X, b.X)), bottom = Round(std::max(a.Y, b.Y));
    printer.StretchBlt(left, top, right - left, bottom - top, background, 0, 0, background.Width(),
                       background.Height(), SRCCOPY);
    // Its region and handles belong to the sheet's mapping.
    picture.InvalidateRegion();
}

// Every figure drawn on the printer's canvas at its vertical resolution.
void printDirect(TQVDrawing& drawing, TCanvas& printer, const TPrinterMetrics& metrics)
{
    TQVDrawEngine& engine = drawing.Engine();
    TEngineBindingKeeper keep(engine);
    drawing.InvalidateFigureRegions();
    const TFigureList flat = flatFigures(drawing);
    drawing.PageScale = metrics.ResolutionY / 25.4;
    // Pen widths are screen pixels: a 4-pixel line is 1 mm on the sheet too,
    // not 4 printer dots.
    PenWidthFactor = screenPixelFactor(drawing.PageScale);
    for (size_t i = 0; i < flat.size(); ++i) {
        TFigure* figure = flat[i];
        const uint8_t mode = layerMode(drawing, figure);
        if (mode == lmHidden)
            continue;
        const bool grayed = mode == lmGrayed;
        auto* picture = dynamic_cast<TBMPObject*>(figure);
        if (picture && picture->Transparent) {
            printTransparentPicture(drawing, printer, flat, i, grayed);
            continue;
        }
        drawing.UsePageMapping(printer);
        engine.Printing = true;
        drawFigure(*figure, engine, grayed);
    }
    drawing.InvalidateFigureRegions();
}

// Corners given on the sheet as it lies (top-left origin) through a page
// mapping that turns the page for the drawing's zero settings: turned back
// first, so the picture comes out as recorded.
TDoublePoint sheetCorner(const TQVDrawing& drawing, TDoublePoint p)
{
    if (drawing.VerticalZero() == vzBottom)
        p.Y = drawing.WorkHeight() - p.Y;
    if (drawing.HorizontalZero() == hzRight)
        p.X = drawing.WorkWidth() - p.X;
    return p;
}

// The page recorded into a metafile at the printer's resolution and played
// onto the sheet (turned, shrunk or moved to fit); a turned page longer
// than the sheet goes on in further jobs, one sheet each.
void printThroughMetafile(TQVDrawing& drawing, TPrinter& printer, const TPrinterMetrics& metrics)
{
    TQVDrawEngine& engine = drawing.Engine();
    TEngineBindingKeeper keep(engine);
    drawing.InvalidateFigureRegions();
    drawing.PageScale = std::max(metrics.ResolutionX, metrics.ResolutionY) / 25.4;
    const double pw = metrics.PageWidth / drawing.PageScale, ph = metrics.PageHeight / drawing.PageScale;
    const double width = drawing.WorkWidth(), height = drawing.WorkHeight();

    TMetafile metafile;
    metafile.SetWidth(std::max(1, Round(drawing.PageScale * width)));
    metafile.SetHeight(std::max(1, Round(drawing.PageScale * height)));
    {
        TMetafileCanvas canvas(metafile);
        drawing.UsePageMapping(canvas);
        PenWidthFactor = screenPixelFactor(drawing.PageScale);
        drawing.PageShiftY = 0;
        drawing.DrawFigures();
        drawing.TileOriginY = 0;
        drawing.PageShiftY = 0;
        PenWidthFactor = 1.0;
        canvas.Close();
    }

    TMetafileCorners corners = ChooseMetafileCorners(pw, ph, width, height);
    for (int part = 0; part <= corners.ExtraParts; ++part) {
        if (part > 0) {
            // Each further part is a job of its own, under the same title.
            printer.EndDoc();
            printer.BeginDoc();
            for (TDoublePoint& c : corners.Corner)
                c.X -= ph;
        }
        drawing.UsePageMapping(printer.Canvas());
        engine.Printing = true;
        HRGN region = 0;
        engine.DrawMetafile(sheetCorner(drawing, corners.Corner[0]), sheetCorner(drawing, corners.Corner[1]),
                            sheetCorner(drawing, corners.Corner[2]), sheetCorner(drawing, corners.Corner[3]),
                            clWhite, 1, psClear, metafile, true, region);
        TRgnOwner drop(region);
    }
    drawing.InvalidateFigureRegions();
}

// The metafile render needs a printable area of more than 2 mm each way.
bool metafileSheetUsable(const TPrinterMetrics& m)
{
    if (!resolutionUsable(m))
        return false;
    const double scale = std::max(m.ResolutionX, m.ResolutionY) / 25.4;
    return m.PageWidth / scale > 2 && m.PageHeight / scale > 2;
}

void renderPage(TQVDrawing& drawing, TPrinter& printer, const TPrinterMetrics& metrics)
{
    if (drawing.WmfPrinting)
        printThroughMetafile(drawing, printer, metrics);
    else
        printDirect(drawing, printer.Canvas(), metrics);
}

bool renderable(const TQVDrawing& drawing, const TPrinterMetrics& metrics)
{
    if (!resolutionUsable(metrics) || (drawing.WmfPrinting && !metafileSheetUsable(metrics))) {
        refuse(SSheetTooSmall);
        return false;
    }
    return true;
}

} // namespace

void TDrawingPrinting::PrintDrawing(const std::string& title)
{
    drawing_.TileOriginX = drawing_.TileOriginY = drawing_.PageShiftY = 0;
    TPrinter& printer = Printer();
    const TPrinterMetrics metrics = printer.Metrics();
    if (!renderable(drawing_, metrics))
        return;
    if (drawing_.AutoTilePrint && !drawing_.WmfPrinting) {
        const double w = Round(metrics.PhysicalWidth / double(metrics.ResolutionX) * 25.4);
        const double h = Round(metrics.PhysicalHeight / double(metrics.ResolutionY) * 25.4);
        if (w + 2 < drawing_.WorkWidth() || h + 2 < drawing_.WorkHeight()) {
            PrintByTiling(title, w, h);
            return;
        }
    }
    TPrintStateKeeper keep(drawing_);
    TOwnJob job(printer, title);
    renderPage(drawing_, printer, metrics);
    job.End();
}

void TDrawingPrinting::PrintByTiling(const std::string& title, double pageWidth, double pageHeight)
{
    TPrinter& printer = Printer();
    const TPrinterMetrics metrics = printer.Metrics();
    TTiling tiling;
    if (!resolutionUsable(metrics)
        || !ComputeTiling(pageWidth, pageHeight, drawing_.WorkWidth(), drawing_.WorkHeight(), tiling)) {
        refuse(SSheetTooSmall);
        return;
    }
    if (!renderable(drawing_, metrics))
        return;
    TPrintStateKeeper keep(drawing_);
    drawing_.PageScale = metrics.ResolutionX / 25.4;
    TOwnJob job(printer, title);
    for (int r = 1; r <= tiling.Rows; ++r) {
        for (int c = 1; c <= tiling.Columns; ++c) {
            drawing_.TileOriginY = (r - 1) * tiling.StepY;
            drawing_.TileOriginX = (c - 1) * tiling.StepX;
            renderPage(drawing_, printer, metrics);
            if (r < tiling.Rows || c < tiling.Columns)
                printer.NewPage();
        }
    }
    job.End();
}

void TDrawingPrinting::PrintDrawingAsWmf(const std::string& title)
{
    drawing_.TileOriginX = drawing_.TileOriginY = drawing_.PageShiftY = 0;
    TPrinter& printer = Printer();
    const TPrinterMetrics metrics = printer.Metrics();
    if (!metafileSheetUsable(metrics)) {
        refuse(SSheetTooSmall);
        return;
    }
    TPrintStateKeeper keep(drawing_);
    TOwnJob job(printer, title);
    printThroughMetafile(drawing_, printer, metrics);
    job.End();
}

void TDrawingPrinting::StartJob(const std::string& title)
{
    TPrinter& printer = Printer();
    printer.SetTitle(title);
    printer.BeginDoc();
}

void TDrawingPrinting::DoJob(bool newPage)
{
    TPrinter& printer = Printer();
    if (!printer.Printing())
        return;
    const TPrinterMetrics metrics = printer.Metrics();
    if (!renderable(drawing_, metrics))
        return;
    if (newPage)
        printer.NewPage();
    // The tile origins stay as the host set them; the pen factor is put back.
    struct TFactorKeeper {
        double factor = PenWidthFactor;
        ~TFactorKeeper() { PenWidthFactor = factor; }
    } factorKeeper;
    renderPage(drawing_, printer, metrics);
}

void TDrawingPrinting::AbortJob()
{
    Printer().Abort();
}

void TDrawingPrinting::EndJob()
{
    Printer().EndDoc();
}

void TDrawingPrinting::PrintTestPage()
{
    TPrintStateKeeper keep(drawing_);
    drawing_.TileOriginX = drawing_.TileOriginY = drawing_.PageShiftY = 0;
    TPrinter& printer = Printer();
    const TPrinterMetrics metrics = printer.Metrics();
    TOwnJob job(printer, std::string());
    TCanvas& canvas = printer.Canvas();
    const int pw = metrics.PageWidth, ph = metrics.PageHeight;
    const TPoint points[5] = {{50, 100}, {50, ph - 600}, {pw - 650, ph - 600}, {pw - 650, 100}, {pw / 2, ph / 2}};
    for (const TPoint& p : points) {
        canvas.Ellipse(p.X - 2, p.Y - 2, p.X + 2, p.Y + 2);
        canvas.TextOut(p.X, p.Y, "C(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")");
    }
    job.End();
}

// ---- the widget's names --------------------------------------------------------------------

void TQVDrawing::PrintDrawing(const std::string& title)
{
    printing_->PrintDrawing(title);
}

void TQVDrawing::PrintByTiling(const std::string& title, double pageWidth, double pageHeight)
{
    printing_->PrintByTiling(title, pageWidth, pageHeight);
}

void TQVDrawing::PrintDrawingAsWmf(const std::string& title)
{
    printing_->PrintDrawingAsWmf(title);
}

void TQVDrawing::PrnStartJob(const std::string& title)
{
    printing_->StartJob(title);
}

void TQVDrawing::PrnDoJob(bool newPage)
{
    printing_->DoJob(newPage);
}

void TQVDrawing::PrnAbortJob()
{
    printing_->AbortJob();
}

void TQVDrawing::PrnEndJob()
{
    printing_->EndJob();
}

void TQVDrawing::PrintTestPage()
{
    printing_->PrintTestPage();
}

void TQVDrawing::PrintPreview()
{
    TfrmPrv form(this);
    form.ShowFor(this);
}

} // namespace orvane
