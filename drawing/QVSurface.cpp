// The view's double buffer: rebuilding the surface picture, the screen, the
// engine's mappings and the clips.

#include "drawing/QVDrawBox.h"

#include "drawing/ForeignWindow.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/ViewMath.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Round.h"

#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

// The largest picture the view allocates each way; a surface beyond it (a
// foreign window with an absurd margin) is painted in part.
constexpr int32_t kMaxPicture = 16384;

// Keeps a picture side between 1 and kMaxPicture: a surface side of 0 gives 1 pixel, one of 20000
// gives 16384. screenUpToDate compares with the same clamped value, otherwise an oversized surface
// would count as stale on every paint.
int32_t pictureSide(int32_t side)
{
    return std::clamp(side, 1, kMaxPicture);
}

} // namespace

// ---- rebuilding -------------------------------------------------------------------

void TQVDrawBox::RefreshSurface()
{
    if (Locked)
        return;
    // Later steps paint over earlier ones, so this order decides what covers what: view and page
    // first, then content, detail window, rulers and scroll bars.
    RebuildViewPart();
    DrawSurfaceContent();
    PaintDetailWindow();
    PaintRulers(surfaceBitmap_->Canvas());
    PaintScrollBars(surfaceBitmap_->Canvas(), false, false, false);
    *cleanBitmap_ = *surfaceBitmap_;
    // Runs after the copy into cleanBitmap_, so whatever is drawn here is missing from the clean
    // picture.
    DrawSurfaceMarks();
    CopySurfaceToScreen();
    GetSurfaceCanvas().Pen().Mode = pmCopy;
    // Comes last, once the new picture is on the screen: TQuarvel clears traceShown_ in its
    // override, which would be too early before the copy.
    SurfacePainted();
}

void TQVDrawBox::RebuildViewPart()
{
    if (Locked)
        return;
    // The page starts 5 pixels in from the surface edge or the ruler band. Without rulers, HPos
    // 100 gives PageLeft 5 - 100 = -95. A direction without a scroll bar keeps its present page
    // position.
    const int32_t margin = RulerVisible() ? RulerSize + 5 : 5;
    if (HScrollVisible)
        PageLeft = AddSat(margin, -int64_t(HPos));
    if (VScrollVisible)
        PageTop = AddSat(margin, -int64_t(VPos));
    // Needs the final PageLeft and PageTop. The origin is the page corner chosen by the two zero
    // settings, and the rulers count their ticks from it.
    SetScreenOrigin(Point(HorizontalZero() == hzRight ? AddSat(PageLeft, PageWidthPx) : PageLeft,
                          VerticalZero() == vzTop ? PageTop : AddSat(PageTop, PageHeightPx)));

    surfaceBitmap_->SetSize(pictureSide(SurfaceWidth()), pictureSide(SurfaceHeight()));
    TCanvas& canvas = surfaceBitmap_->Canvas();
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = backGround_;
    // Uses the bitmap's own size, because SetSize got clamped sides that can differ from the
    // surface's.
    canvas.FillRect(Rect(0, 0, surfaceBitmap_->Width(), surfaceBitmap_->Height()));

    DrawTraceCross(TraceErased, TraceErased);
    OldSnapMarkX = OldSnapMarkY = NoMark;

    // The page, grid and guides are painted with the plain mapping even in an isometric view.
    // Afterwards the engine is left on the view's mapping, which the content drawn next relies on.
    UsePlainBitmapMapping();
    PaintPage(canvas);
    UseViewBitmapMapping();
    if (isometric_)
        UpdateIsoCentring();
}

void TQVDrawBox::PaintPage(TCanvas& canvas)
{
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = pageColor_;
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().Style = psSolid;
    canvas.Pen().SetWidth(1);
    // A black background gets a white outline, as a black one would vanish in it.
    canvas.Pen().Color = backGround_ == clBlack ? clWhite : clBlack;

    const int32_t right = AddSat(PageLeft, PageWidthPx), bottom = AddSat(PageTop, PageHeightPx);
    // Fills the page with the page colour as well as outlining it, so with drawPageBorder_ off
    // neither is drawn here.
    if (drawPageBorder_)
        canvas.Rectangle(PageLeft, PageTop, right, bottom);
    // The handler runs between the page fill and the grid and guides, so what it paints into the
    // picture lies under them.
    if (OnBeforePaint)
        OnBeforePaint(this);
    // From here on shapes are outlined only; a solid brush would cover the page and what the
    // handler painted.
    canvas.Brush().Style = bsClear;

    if (drawShadow_) {
        // Along the right and bottom edges, from 2 mm in from the corners.
        canvas.Pen().SetWidth(2);
        // At 3.78 dots per mm this is Round(7.56) = 8 pixels.
        const int32_t inset = Round(2 * DotsPerMil());
        canvas.MoveTo(AddSat(right, 1), AddSat(PageTop, inset));
        canvas.LineTo(AddSat(right, 1), bottom);
        canvas.MoveTo(AddSat(PageLeft, inset), AddSat(bottom, 1));
        canvas.LineTo(right, AddSat(bottom, 1));
        canvas.Pen().SetWidth(1);
    }

    if (grids_)
        PaintGrid(canvas);
    if (guidesVisible_)
        PaintGuides();
    if (centerGuide_)
        PaintCenterGuide(canvas);
    if (pageGuide_)
        PaintPageGuides(canvas);
}

// ---- the screen ----------------------------------------------------------------------

TCanvas& TQVDrawBox::GetSurfaceCanvas()
{
    // A foreign window's canvas takes precedence; without one, drawing goes to the screen_
    // picture, created on first use. Either way surfaceBitmap_ is untouched, so feedback drawn
    // here lasts until the next CopySurfaceToScreen and needs UpdateSurface to be shown.
    if (TForeignWindow* f = Foreign())
        if (TCanvas* c = f->Canvas())
            return *c;
    if (!screen_)
        screen_ =
            std::make_unique<TBitmap>(pictureSide(SurfaceWidth()), pictureSide(SurfaceHeight()), pf32bit);
    return screen_->Canvas();
}

void TQVDrawBox::UpdateSurface()
{
    if (TForeignWindow* f = Foreign())
        f->Update();
    else if (surface_)
        surface_->update();
}

void TQVDrawBox::CopySurfaceToScreen()
{
    if (TForeignWindow* f = Foreign()) {
        if (TCanvas* c = f->Canvas()) {
            c->Draw(0, 0, *surfaceBitmap_);
            f->Update();
            return;
        }
    }
    // The size is only a placeholder, as the assignment below replaces the picture. A foreign
    // window without a canvas also ends up here.
    if (!screen_)
        screen_ = std::make_unique<TBitmap>(1, 1, pf32bit);
    *screen_ = *surfaceBitmap_;
    if (surface_)
        surface_->update();
}

// Compares sizes only, not content: a resize is noticed here, but a changed drawing needs its own
// RefreshSurface.
bool TQVDrawBox::screenUpToDate() const
{
    return screen_ && screen_->Width() == pictureSide(SurfaceWidth())
           && screen_->Height() == pictureSide(SurfaceHeight());
}

void TQVDrawBox::surfacePaint(QPainter& painter)
{
    // A resize is caught up with here, in the paint itself. The update() issued by the rebuild
    // queues one more paint, which finds the sizes equal and just draws. While Locked, the old
    // picture is drawn at its old size, or the plain background if there is none.
    if (!Foreign() && !screenUpToDate())
        RefreshSurface();
    if (screen_) {
        painter.drawImage(0, 0, screen_->Image());
    } else {
        const TColor c = ColorToRGB(backGround_);
        painter.fillRect(surface_->rect(), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
}

// ---- the engine's mappings ----------------------------------------------------------------

void TQVDrawBox::BindEngine(TCanvas& canvas, uint8_t mode, TBitmap* bitmap, TMapping mapping)
{
    engine_->SetCanvas(canvas);
    // Each case sets all four callbacks, so conversions of two mappings never mix. They capture
    // this, so the engine must not call them once the view is gone.
    switch (mapping) {
    case TMapping::Isometric:
        engine_->OnDeConvertDim = [this](double& v) { IsoDeConvertDim(v); };
        engine_->OnConvertDim = [this](double& v) { IsoConvertDim(v); };
        engine_->OnDeConvertPoint = [this](double& x, double& y, double& z) { IsoDeConvertXY(x, y, z); };
        engine_->OnConvertPoint = [this](double& x, double& y, double& z) { IsoConvertXY(x, y, z); };
        break;
    case TMapping::Detail:
        engine_->OnDeConvertDim = [this](double& v) { DetailDeConvertDim(v); };
        engine_->OnConvertDim = [this](double& v) { DetailConvertDim(v); };
        engine_->OnDeConvertPoint = [this](double& x, double& y, double& z) { DetailDeConvertXY(x, y, z); };
        engine_->OnConvertPoint = [this](double& x, double& y, double& z) { DetailConvertXY(x, y, z); };
        break;
    case TMapping::Plain:
    default:
        engine_->OnDeConvertDim = [this](double& v) { DeConvertDim(v); };
        engine_->OnConvertDim = [this](double& v) { ConvertDim(v); };
        engine_->OnDeConvertPoint = [this](double& x, double& y, double& z) { DeConvertXY(x, y, z); };
        engine_->OnConvertPoint = [this](double& x, double& y, double& z) { ConvertXY(x, y, z); };
        break;
    }
    engine_->Printing = mode != 0;
    engine_->ViewBitmap = bitmap;
    // Figures drawn in the detail window project themselves by its style.
    engine_->Isometric = mapping == TMapping::Detail ? detailStyle_ == dsIsometry : isometric_;
}

void TQVDrawBox::UsePlainBitmapMapping()
{
    BindEngine(surfaceBitmap_->Canvas(), 0, nullptr, TMapping::Plain);
}

void TQVDrawBox::UseViewBitmapMapping()
{
    BindEngine(surfaceBitmap_->Canvas(), 0, nullptr, isometric_ ? TMapping::Isometric : TMapping::Plain);
}

// The surface variants draw straight to the screen, for feedback that must not enter
// surfaceBitmap_; the bitmap variants draw into the picture being rebuilt.
void TQVDrawBox::UsePlainSurfaceMapping()
{
    BindEngine(GetSurfaceCanvas(), 0, nullptr, TMapping::Plain);
}

void TQVDrawBox::UseViewSurfaceMapping()
{
    BindEngine(GetSurfaceCanvas(), 0, nullptr, isometric_ ? TMapping::Isometric : TMapping::Plain);
}

void TQVDrawBox::UseDetailBitmapMapping()
{
    BindEngine(surfaceBitmap_->Canvas(), 0, nullptr, TMapping::Detail);
}

void TQVDrawBox::UseDetailSurfaceMapping()
{
    BindEngine(GetSurfaceCanvas(), 0, nullptr, TMapping::Detail);
}

// ---- clips ---------------------------------------------------------------------------------

int32_t TQVDrawBox::clipWidth() const
{
    // Tests the same condition as PaintScrollBars, so room is given up only for a bar that is
    // really painted.
    return AddSat(SurfaceWidth(), VScrollVisible && VRange > 0 ? -ScrollBarSize : 0);
}

int32_t TQVDrawBox::clipHeight() const
{
    return AddSat(SurfaceHeight(), HScrollVisible && HRange > 0 ? -ScrollBarSize : 0);
}

// Takes ownership of the region; callers must not delete it. The canvas lets go of the old region
// before that is deleted, and the engine is given the same handle, so both must change together. A
// null canvas means the surface canvas.
void TQVDrawBox::selectClip(TCanvas* canvas, HRGN region)
{
    TCanvas& c = canvas ? *canvas : GetSurfaceCanvas();
    c.SelectClipRgn(0);
    DeleteRgn(ClipRegion);
    ClipRegion = region;
    c.SelectClipRgn(region);
    engine_->ClipRegion = region;
}

void TQVDrawBox::ClipToDrawingArea(TCanvas* canvas)
{
    const int32_t origin = RulerVisible() ? RulerSize : 0;
    HRGN region = CreateRectRgn(origin, origin, clipWidth(), clipHeight());
    if (detailWindow_) {
        HRGN detail = CreateRectRgn(DetailLeft, DetailTop, AddSat(DetailLeft, detailWidth_),
                                    AddSat(DetailTop, detailHeight_));
        // Cuts the detail window out, so view drawing cannot run into it. The combine only reads
        // the second region, which is therefore deleted here, while the first passes to
        // selectClip.
        CombineRgn(region, region, detail, RGN_DIFF);
        DeleteRgn(detail);
    }
    selectClip(canvas, region);
}

// Unlike ClipToDrawingArea this leaves the ruler bands open, excluding only the corner square
// where they meet.
void TQVDrawBox::ClipToSurface(TCanvas* canvas)
{
    HRGN region = CreateRectRgn(0, 0, clipWidth(), clipHeight());
    HRGN corner = CreateRectRgn(0, 0, RulerSize, RulerSize);
    CombineRgn(region, region, corner, RGN_DIFF);
    DeleteRgn(corner);
    selectClip(canvas, region);
}

void TQVDrawBox::ClipToDetailWindow(TCanvas* canvas)
{
    selectClip(canvas, CreateRectRgn(DetailLeft, DetailTop, AddSat(DetailLeft, detailWidth_),
                                     AddSat(DetailTop, detailHeight_)));
}

// Pass the canvas that was clipped: only that one is released before the region is deleted. The
// engine's handle is zeroed too, or it would name a deleted region.
void TQVDrawBox::ResetClip(TCanvas* canvas)
{
    TCanvas& c = canvas ? *canvas : GetSurfaceCanvas();
    c.SelectClipRgn(0);
    DeleteRgn(ClipRegion);
    ClipRegion = 0;
    engine_->ClipRegion = 0;
}

} // namespace orvane
