// The drawing on targets other than the view: the preview bitmap, and the
// two export mappings (the whole page, and an offset mapping for extents and
// foreign canvases); the widget's names for them at the end.

#include "drawing/QVDrawingExport.h"
#include "document/WriteProgress.h"
#include "drawing/LayerModes.h"
#include "drawing/QVDrawing.h"
#include "drawing/SmallPicture.h"
#include "figures/Text.h"

#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Processors.h"
#include "platform/Round.h"


#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <future>
#include <system_error>
#include <thread>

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

void TDrawingExports::UsePageMapping(TCanvas& canvas)
{
    TQVDrawEngine& engine = drawing_.Engine();
    engine.SetCanvas(canvas);
    engine.Printing = false;
    engine.ViewBitmap = nullptr;
    engine.Isometric = false;
    engine.OnConvertPoint = [this](double& x, double& y, double&) {
        if (drawing_.VerticalZero() == vzBottom)
            y = drawing_.WorkHeight() - y;
        if (drawing_.HorizontalZero() == hzRight)
            x = drawing_.WorkWidth() - x;
        const TViewScale& g = drawing_.ViewScale();
        x = (x - TileOriginX) * PageScale * g.Magnification + g.OffsetX;
        y = (y - TileOriginY) * PageScale * g.Magnification + g.OffsetY - PageShiftY;
    };
    engine.OnConvertDim = [this](double& d) { d = d * PageScale * drawing_.ViewScale().Magnification; };
    engine.OnDeConvertDim = [this](double& d) { d = d / (PageScale * drawing_.ViewScale().Magnification); };
    engine.OnDeConvertPoint = nullptr;
}

void TDrawingExports::UseOffsetMapping(TCanvas& canvas)
{
    TQVDrawEngine& engine = drawing_.Engine();
    engine.SetCanvas(canvas);
    engine.Printing = false;
    engine.ViewBitmap = nullptr;
    engine.Isometric = false;
    engine.OnConvertPoint = [this](double& x, double& y, double&) {
        if (drawing_.VerticalZero() == vzBottom)
            y = drawing_.WorkHeight() - y;
        if (drawing_.HorizontalZero() == hzRight)
            x = drawing_.WorkWidth() - x;
        const TViewScale& g = drawing_.ViewScale();
        x = x * DrawScale * g.Magnification + DrawOffsetX + g.OffsetX;
        y = y * DrawScale * g.Magnification + DrawOffsetY + g.OffsetY;
    };
    engine.OnConvertDim = [this](double& d) { d = d * DrawScale * drawing_.ViewScale().Magnification; };
    engine.OnDeConvertDim = [this](double& d) { d = d / (DrawScale * drawing_.ViewScale().Magnification); };
    engine.OnDeConvertPoint = nullptr;
}

TDrawingExports::TPreviewFrame TDrawingExports::previewFrame() const
{
    const double width = drawing_.WorkWidth(), height = drawing_.WorkHeight();
    double m = std::min(85.0 / width, 100.0 / height);
    if (!std::isfinite(m) || m <= 0)
        m = 1;
    return {std::clamp(Round(width * m), 1, 85), std::clamp(Round(height * m), 1, 100), m};
}

namespace {
// Figures the preview painted alongside a save lets the writer have ahead
// of it once it has caught up.
constexpr size_t FollowingLead = 4 * TWriteProgress::Step;
} // namespace

std::unique_ptr<TBitmap> TDrawingExports::paintPreview(const TPreviewFrame& frame, bool textsSettled,
                                                       bool& stale, const TWriteProgress* written)
{
    PageScale = frame.Scale;
    // The figures as the repaint draws them, those of a pixel or so stamped
    // (SmallPicture.h): the same pixels at a fraction of the work. A drawing
    // with a wide dashed pen is painted again without stamping once the
    // painter meets one (most have none: one walk over the figures).
    const TLayerModes modes(drawing_);
    stale = false;
    for (bool stamping = true;; stamping = false) {
        auto bitmap = std::make_unique<TBitmap>(frame.Width, frame.Height);
        bitmap->Fill(clWhite);
        UsePageMapping(bitmap->Canvas());
        TSmallPicturePainter painter(drawing_.Engine(), *bitmap);
        painter.Stamping = stamping;
        painter.StopAtWideDashes = stamping;
        painter.TextsSettled = textsSettled;
        const TOwnedFigureList& figures = drawing_.Model().Figures();
        const size_t count = figures.size();
        // Figures [0, Ready) may be painted. Once it has caught up, the
        // painting lets the writer go a little ahead before it follows.
        size_t ready = written ? 0 : count;
        for (size_t i = 0; i < count; ++i) {
            if (i >= ready)
                ready = written->WaitBeyond(std::min(i + FollowingLead, count - 1));
            TFigure* figure = figures[i].get();
            if (!figure->Visible || figure->IsInside)
                continue;
            const uint8_t mode = modes.Of(figure);
            if (mode != lmHidden)
                painter.Paint(*figure, mode == lmGrayed);
            if (painter.Stopped())
                break;
        }
        painter.Finish();
        // A figure drawn the usual way may have settled where it lies (a
        // text fits its box as it draws).
        stale = stale || painter.Painted() > 0 || painter.BoxesSettled();
        if (!painter.Stopped())
            return bitmap;
    }
}

std::unique_ptr<TBitmap> TDrawingExports::CreatePreviewBitmap()
{
    TEngineBindingKeeper keep(drawing_.Engine());
    bool stale = false;
    auto bitmap = paintPreview(previewFrame(), false, stale);
    if (stale)
        drawing_.Model().FigureIndexStale();
    return bitmap;
}

namespace {
std::atomic<int64_t> previewsAlongside{0};
} // namespace

int64_t TDrawingExports::PreviewsPaintedAlongside()
{
    return previewsAlongside.load();
}

namespace {

// Whether every figure of [From, To) that the preview paints may be painted
// while the figures are written (SmallPicture.h); the texts whose boxes
// settle first go to Settle. Most figures lie far apart in memory: those a
// little ahead are fetched while this one is looked at.
bool paintsAlongside(const TOwnedFigureList& figures, size_t from, size_t to, const TLayerModes& modes,
                     const TQVDrawEngine& engine, std::vector<TText*>& settle)
{
    constexpr size_t Ahead = 8;
    for (size_t i = from; i < to; ++i) {
        if (i + Ahead < to) {
            const TFigure* next = figures[i + Ahead].get();
            __builtin_prefetch(next);
            __builtin_prefetch(&next->Children);
            __builtin_prefetch(&next->BrushStyle);
            __builtin_prefetch(&next->TextureStyle);
        }
        TFigure* figure = figures[i].get();
        if (!figure->Visible || figure->IsInside || modes.Of(figure) == lmHidden)
            continue;
        bool settleFirst = false;
        if (!TSmallPicturePainter::PaintsAlongside(*figure, engine, settleFirst))
            return false;
        if (settleFirst)
            settle.push_back(static_cast<TText*>(figure));
    }
    return true;
}

} // namespace

bool TDrawingExports::SeveralProcessors()
{
    return UsableProcessors() > 1;
}

namespace {

// The thread that paints the preview: it looks at the second half of the
// figures, then waits to be told whether to paint. Told nothing, it is told
// not to and joined when it goes.
struct TPaintingThread {
    std::thread Thread;
    std::promise<void> Looked;
    std::promise<bool> Go;
    // What the thread waits on; it goes only after the thread is joined.
    std::future<bool> GoTold = Go.get_future();
    bool Told = false;
    void Tell(bool go)
    {
        if (!Told) {
            Told = true;
            Go.set_value(go);
        }
    }
    ~TPaintingThread()
    {
        Tell(false);
        if (Thread.joinable())
            Thread.join();
    }
};

} // namespace

std::vector<uint8_t>
TDrawingExports::PreviewBmpWhile(const std::function<void(size_t, TWriteProgress*)>& work)
{
    const TPreviewFrame frame = previewFrame();
    TEngineBindingKeeper keep(drawing_.Engine());
    bool stale = false;
    const auto paintFirst = [&] {
        std::vector<uint8_t> bytes = WriteBmp(*paintPreview(frame, false, stale));
        if (stale)
            drawing_.Model().FigureIndexStale();
        work(bytes.size(), nullptr);
        return bytes;
    };
    // A process allowed on one processor only gains nothing by a second
    // thread: the preview is painted first, as a save did before.
    if (!SeveralProcessors())
        return paintFirst();
    auto blank = std::make_unique<TBitmap>(frame.Width, frame.Height);
    blank->Fill(clWhite);
    PageScale = frame.Scale;
    UsePageMapping(blank->Canvas());
    // Every preview of the same size is as long: the blank one tells.
    const size_t size = WriteBmp(*blank).size();
    const TQVDrawEngine& engine = drawing_.Engine();
    const TLayerModes modes(drawing_);
    const TOwnedFigureList& figures = drawing_.Model().Figures();
    // Whether the preview may be painted while the figures are written: one
    // look at each figure, the two halves on two threads, the second on the
    // one that paints then.
    const size_t half = figures.size() / 2;
    std::vector<TText*> settle, settleSecond;
    bool secondAlongside = false;
    std::vector<uint8_t> bytes;
    std::exception_ptr failed;
    // The painting follows the writer: each figure is painted once it is
    // written, while the writing has brought it into the caches.
    TWriteProgress written;
    auto paint = [&] {
        try {
            bytes = WriteBmp(*paintPreview(frame, true, stale, &written));
        } catch (...) {
            failed = std::current_exception();
        }
    };
    // Joined before Written goes.
    TPaintingThread painting;
    try {
        painting.Thread = std::thread([&] {
            try {
                secondAlongside = paintsAlongside(figures, half, figures.size(), modes, engine, settleSecond);
            } catch (...) {
                secondAlongside = false;
            }
            painting.Looked.set_value();
            if (painting.GoTold.get())
                paint();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the second half is looked at here.
        secondAlongside = paintsAlongside(figures, half, figures.size(), modes, engine, settleSecond);
        painting.Looked.set_value();
    }
    const bool firstAlongside = paintsAlongside(figures, 0, half, modes, engine, settle);
    painting.Looked.get_future().wait();
    blank.reset();
    if (!firstAlongside || !secondAlongside || !painting.Thread.joinable()) {
        // Painted first, as a save did before.
        painting.Tell(false);
        if (painting.Thread.joinable())
            painting.Thread.join();
        return paintFirst();
    }
    settle.insert(settle.end(), settleSecond.begin(), settleSecond.end());
    bool settled = false;
    for (TText* text : settle)
        settled = TSmallPicturePainter::SettleUnshown(*text) || settled;
    painting.Tell(true);
    try {
        work(size, &written);
    } catch (...) {
        // The painting waits no longer; it is joined as Painting goes.
        written.End();
        throw;
    }
    written.End();
    painting.Thread.join();
    if (failed)
        std::rethrow_exception(failed);
    ++previewsAlongside;
    if (stale || settled)
        drawing_.Model().FigureIndexStale();
    return bytes;
}

// ---- extents --------------------------------------------------------------------------------

TDoubleRect TDrawingExports::SelectionExtent() const
{
    bool first = true;
    TDoubleRect rect = DoubleRect(0, 0, 0, 0);
    for (const auto& owned : drawing_.Model().Figures()) {
        const TFigure* figure = owned.get();
        if (!figure->Selected)
            continue;
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtentWithChildren(maxX, maxY, minX, minY);
        if (first) {
            rect = DoubleRect(minX, minY, maxX, maxY);
            first = false;
            continue;
        }
        rect.Left = std::min(rect.Left, minX);
        rect.Top = std::min(rect.Top, minY);
        rect.Right = std::max(rect.Right, maxX);
        rect.Bottom = std::max(rect.Bottom, maxY);
    }
    return rect;
}

TSize TDrawingExports::placeExtent(const TDoubleRect& extent)
{
    const double left = std::min(extent.Left, extent.Right), right = std::max(extent.Left, extent.Right);
    const double top = std::min(extent.Top, extent.Bottom), bottom = std::max(extent.Top, extent.Bottom);
    const double x0 = drawing_.HorizontalZero() == hzRight ? drawing_.WorkWidth() - right : left;
    const double y0 = drawing_.VerticalZero() == vzBottom ? drawing_.WorkHeight() - bottom : top;
    const double g = drawing_.ViewScale().Magnification;
    DrawOffsetX = Round(-x0 * DrawScale * g);
    DrawOffsetY = Round(-y0 * DrawScale * g);
    // Sides beyond what a size holds saturate (callers refuse or scale them down).
    auto side = [this](double span) {
        return static_cast<int32_t>(std::clamp<int64_t>(Round64(DrawScale * span), 0, INT32_MAX - 1) + 1);
    };
    return TSize{side(right - left), side(bottom - top)};
}

std::unique_ptr<TMetafile> TDrawingExports::extentMetafile(const TDoubleRect& extent,
                                                           const std::function<void()>& draw)
{
    DrawScale = drawing_.DotsPerMilOrig();
    const TSize size = placeExtent(extent);
    auto metafile = std::make_unique<TMetafile>();
    {
        metafile->SetWidth(size.cx);
        metafile->SetHeight(size.cy);
        TEngineBindingKeeper keep(drawing_.Engine());
        TMetafileCanvas canvas(*metafile);
        UseOffsetMapping(canvas);
        draw();
        canvas.Close();
    }
    return metafile;
}

// ---- metafiles ------------------------------------------------------------------------------

std::unique_ptr<TMetafile> TDrawingExports::DrawingToMetafile()
{
    TDoubleRect extent;
    drawing_.GetDrawingRect(extent);
    return extentMetafile(extent, [this] {
        drawing_.InvalidateFigureRegions();
        drawing_.DrawFigures();
        drawing_.InvalidateFigureRegions();
    });
}

std::unique_ptr<TMetafile> TDrawingExports::SelectionToMetafile()
{
    return extentMetafile(SelectionExtent(), [this] { drawing_.DrawSelectedFigures(); });
}

std::unique_ptr<TMetafile> TDrawingExports::FigureToMetafile(TFigure* figure, bool grayed)
{
    if (!figure)
        return nullptr;
    TDoubleRect extent;
    figure->GetExtentRect(extent);
    auto metafile = extentMetafile(extent, [&] {
        figure->InvalidateRegion();
        figure->Draw(drawing_.Engine(), grayed);
    });
    // Its region was made for the metafile's mapping.
    figure->InvalidateRegion();
    return metafile;
}

// ---- handed over by handle --------------------------------------------------------------------

THandle TDrawingExports::CreatePreviewBitmapHandle()
{
    return OwnedHandles::Give(CreatePreviewBitmap());
}

THandle TDrawingExports::DrawingAsMetaFile()
{
    return OwnedHandles::Give(DrawingToMetafile());
}

THandle TDrawingExports::SelectionAsMetaFile()
{
    const bool any = std::any_of(drawing_.Model().Figures().begin(), drawing_.Model().Figures().end(),
                                 [](const auto& f) { return f->Selected; });
    return any ? OwnedHandles::Give(SelectionToMetafile()) : 0;
}

THandle TDrawingExports::SelectionAsBmpHandle(int dotsPerInch)
{
    return OwnedHandles::Give(SelectionToBitmap(dotsPerInch));
}

THandle TDrawingExports::FigureAsMetaFile(TFigure* figure)
{
    return OwnedHandles::Give(FigureToMetafile(figure, false));
}

// The drawing's enhanced metafile; a file named .wmf gets the same picture as
// a Windows metafile, since other programs take a file by its name and refuse
// enhanced content under that one.
void TDrawingExports::ExportAsWmf(const std::string& fileName)
{
    const std::unique_ptr<TMetafile> metafile = DrawingToMetafile();
    const size_t dot = fileName.find_last_of("./");
    std::string extension = dot == std::string::npos || fileName[dot] != '.' ? std::string() : fileName.substr(dot);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".wmf")
        metafile->SaveToWmfFile(fileName);
    else
        metafile->SaveToFile(fileName);
}

// ---- bitmaps --------------------------------------------------------------------------------

std::unique_ptr<TBitmap> TDrawingExports::SelectionToBitmap(int dotsPerInch, int64_t pixelBudget)
{
    DrawScale = std::max(1, dotsPerInch) / 25.4;
    const TDoubleRect extent = SelectionExtent();
    TSize size = placeExtent(extent);
    const double pixels = double(size.cx) * double(size.cy);
    pixelBudget = std::max<int64_t>(pixelBudget, 1);
    if (pixels > double(pixelBudget)) {
        // A selection at a world scale far beyond the page: smaller, not refused.
        DrawScale *= std::sqrt(double(pixelBudget) / pixels);
        size = placeExtent(extent);
        // The extra pixel of each side and the rounding: a little more off.
        for (int i = 0; i < 64 && double(size.cx) * double(size.cy) > double(pixelBudget); ++i) {
            DrawScale *= 0.995;
            size = placeExtent(extent);
        }
        // An extent beyond any scale (a side of no finite size) fits no
        // budget: no bitmap then (the callers take null for nothing made).
        if (double(size.cx) * double(size.cy) > double(pixelBudget))
            return nullptr;
    }
    auto bitmap = std::make_unique<TBitmap>(std::max(1, size.cx), std::max(1, size.cy));
    bitmap->Fill(clWhite);
    TEngineBindingKeeper keep(drawing_.Engine());
    UseOffsetMapping(bitmap->Canvas());
    drawing_.DrawSelectedFigures();
    return bitmap;
}

void TDrawingExports::SaveAsBitmap(const std::string& fileName)
{
    PageScale = drawing_.DotsPerMilOrig();
    const int64_t width = Round64(PageScale * drawing_.WorkWidth()),
                  height = Round64(PageScale * drawing_.WorkHeight());
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX || width * height > PixelBudget)
        throw EExportError(SExportTooLarge);
    TBitmap bitmap{int(width), int(height)};
    bitmap.Fill(clWhite);
    {
        TEngineBindingKeeper keep(drawing_.Engine());
        UsePageMapping(bitmap.Canvas());
        drawing_.InvalidateFigureRegions();
        drawing_.DrawFigures();
        drawing_.InvalidateFigureRegions();
    }
    SaveBmpFile(bitmap, fileName);
}

// ---- foreign canvases -----------------------------------------------------------------------

void TDrawingExports::DrawToCanvas(TCanvas& canvas, int x, int y, double zoom)
{
    DrawScale = drawing_.DotsPerMilOrig() * zoom;
    DrawOffsetX = x;
    DrawOffsetY = y;
    TEngineBindingKeeper keep(drawing_.Engine());
    UseOffsetMapping(canvas);
    drawing_.InvalidateFigureRegions();
    drawing_.DrawFigures();
    drawing_.InvalidateFigureRegions();
}

void TDrawingExports::DrawToDC(THandle canvas, int x, int y, double zoom)
{
    if (TCanvas* target = HandleRegistry::Find<TCanvas>(canvas))
        DrawToCanvas(*target, x, y, zoom);
}

void TDrawingExports::StretchToDC(THandle canvas, int left, int top, int right, int bottom)
{
    TCanvas* target = HandleRegistry::Find<TCanvas>(canvas);
    if (!target)
        return;
    // A tenth of the page at DotsPerMilOrig, drawn at that tenth so the page fills it.
    PageScale = drawing_.DotsPerMilOrig() / 10;
    const int64_t width = Round64(drawing_.WorkWidth() / 10 * drawing_.DotsPerMilOrig());
    const int64_t height = Round64(drawing_.WorkHeight() / 10 * drawing_.DotsPerMilOrig());
    if (width < 1 || height < 1 || width * height > PixelBudget)
        throw EExportError(SExportTooLarge);
    TBitmap bitmap{int(width), int(height)};
    bitmap.Fill(clWhite);
    {
        TEngineBindingKeeper keep(drawing_.Engine());
        UsePageMapping(bitmap.Canvas());
        drawing_.InvalidateFigureRegions();
        drawing_.DrawFigures();
        drawing_.InvalidateFigureRegions();
    }
    target->StretchDraw(TRect{left, top, right, bottom}, bitmap);
}

// ---- the widget's names --------------------------------------------------------------------

std::unique_ptr<TBitmap> TQVDrawing::CreatePreviewBitmap()
{
    return exports_->CreatePreviewBitmap();
}

void TQVDrawing::UsePageMapping(TCanvas& canvas)
{
    exports_->UsePageMapping(canvas);
}

void TQVDrawing::UseOffsetMapping(TCanvas& canvas)
{
    exports_->UseOffsetMapping(canvas);
}

void TQVDrawing::SaveAsBitmap(const std::string& fileName)
{
    exports_->SaveAsBitmap(fileName);
}

void TQVDrawing::ExportAsWmf(const std::string& fileName)
{
    exports_->ExportAsWmf(fileName);
}

std::unique_ptr<TMetafile> TQVDrawing::DrawingToMetafile()
{
    return exports_->DrawingToMetafile();
}

std::unique_ptr<TMetafile> TQVDrawing::SelectionToMetafile()
{
    return exports_->SelectionToMetafile();
}

std::unique_ptr<TMetafile> TQVDrawing::FigureToMetafile(TFigure* figure, bool grayed)
{
    return exports_->FigureToMetafile(figure, grayed);
}

std::unique_ptr<TBitmap> TQVDrawing::SelectionToBitmap(int dotsPerInch, int64_t pixelBudget)
{
    return exports_->SelectionToBitmap(dotsPerInch, pixelBudget);
}

THandle TQVDrawing::CreatePreviewBitmapHandle()
{
    return exports_->CreatePreviewBitmapHandle();
}

THandle TQVDrawing::DrawingAsMetaFile()
{
    return exports_->DrawingAsMetaFile();
}

THandle TQVDrawing::SelectionAsMetaFile()
{
    return exports_->SelectionAsMetaFile();
}

THandle TQVDrawing::SelectionAsBmpHandle(int dotsPerInch)
{
    return exports_->SelectionAsBmpHandle(dotsPerInch);
}

THandle TQVDrawing::FigureAsMetaFile(TFigure* figure)
{
    return exports_->FigureAsMetaFile(figure);
}

void TQVDrawing::DrawToCanvas(TCanvas& canvas, int x, int y, double zoom)
{
    exports_->DrawToCanvas(canvas, x, y, zoom);
}

void TQVDrawing::DrawToDC(THandle canvas, int x, int y, double zoom)
{
    exports_->DrawToDC(canvas, x, y, zoom);
}

void TQVDrawing::StretchToDC(THandle canvas, int left, int top, int right, int bottom)
{
    exports_->StretchToDC(canvas, left, top, right, bottom);
}

TDoubleRect TQVDrawing::SelectionExtent() const
{
    return exports_->SelectionExtent();
}

} // namespace orvane
