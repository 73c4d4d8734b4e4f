// The drawing document's painting: the figures into the view's surface
// picture (and the detail window), the selection marks and the figure
// decorations on top of the clean copy, and the faces for other renderers.

#include "drawing/BandPaint.h"
#include "drawing/LayerModes.h"
#include "drawing/QVDrawing.h"
#include "drawing/SmallPicture.h"

#include "document/Stripes.h"
#include "figures/ClassMemo.h"
#include "figures/Ellipse.h"
#include "figures/HandleMarks.h"
#include "geometry/BlockHeap.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "geometry/Intersections.h"
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>

namespace orvane {

namespace {

TDoubleRect normalised(const TDoubleRect& r)
{
    return DoubleRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                      std::max(r.Top, r.Bottom));
}

// Copies the pixels of the box from one picture to another of the same
// size and layout.
void copyBox(const QImage& from, QImage& to, const TRect& box)
{
    const int left = std::max(box.Left, 0), top = std::max(box.Top, 0);
    const int right = std::min<int64_t>(int64_t(box.Right) + 1, to.width());
    const int bottom = std::min<int64_t>(int64_t(box.Bottom) + 1, to.height());
    if (left >= right || top >= bottom)
        return;
    const int bytes = to.depth() / 8;
    for (int y = top; y < bottom; ++y)
        std::memcpy(to.scanLine(y) + size_t(left) * bytes, from.constScanLine(y) + size_t(left) * bytes,
                    size_t(right - left) * bytes);
}

bool boxesMeet(const TRect& a, const TRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// At most this many handle marks have their boxes copied one by one; a
// larger selection has the whole surface drawn again from the kept marks.
constexpr size_t kFewHandleMarks = 256;
// A larger selection has its handles drawn the plain way: asking a figure
// again when it draws more than marks would cost as much as the rest.
constexpr size_t kFewFigures = 64;

// A selection of at least this many figures has its handles' marks worked
// out on several threads.
constexpr size_t kManyFigures = 4096;

// The marks the handles of a large selection keep, worked out a stretch of
// the selection per thread (a handle's mark depends on its figure and the
// view's mapping alone): one pass over the selection keeps them in the
// order of the stretches, each in its order. False (Parts then mean
// nothing) when the selection is small, when a figure may draw more than
// markers and legs, or when one did.
bool keepHandlesOnThreads(TQVDrawEngine& engine, const TLayerModes& modes, const TFigureList& selected,
                          std::vector<THandleMarks::TMarkList>& parts)
{
    const size_t threads = THandleMarks::Threads();
    // The lists' room is kept for the next repaint of a large selection.
    for (auto& part : parts)
        part.clear();
    if (threads < 2 || selected.size() < kManyFigures || !engine.Canvas) {
        parts.clear();
        return false;
    }
    for (const TFigure* figure : selected)
        if (!THandleStore::PlainHandles(*figure) || figure->DetailMode)
            return false;
    parts.resize(threads);
    std::vector<char> whole(threads, 0);
    auto keep = [&](size_t part) {
        try {
            const size_t first = selected.size() * part / threads,
                         end = selected.size() * (part + 1) / threads;
            whole[part] = KeepHandleMarks(engine, modes, selected, first, end, parts[part]);
        } catch (...) {
            whole[part] = 0;
        }
    };
    // Stripes on the threads kept for large changes, the first on this one.
    RunStripes(threads, [&](size_t part, size_t) { keep(part); });
    return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

// The marks DrawFigureGuides would draw on the view's surface: the figures
// drew only these on the last full repaint, and none has changed since.
void drawKeptMarks(TQVDrawBox& view, const THandleMarks::TMarkList& marks)
{
    TCanvas& canvas = view.SurfaceBitmap().Canvas();
    view.UsePlainBitmapMapping();
    view.ClipToDrawingArea(&canvas);
    THandleMarks::Draw(canvas, marks.data(), marks.size(), RunStripes);
    view.ResetClip(&canvas);
}

// The surface made the clean picture with the kept marks over it, and kept
// as their picture.
template <class TKept>
void makeMarksPicture(TQVDrawBox& view, TKept& kept)
{
    view.SurfaceBitmap() = view.CleanBitmap();
    drawKeptMarks(view, kept.Marks);
    kept.Picture = view.SurfaceBitmap();
    kept.PictureMade = true;
}

} // namespace

struct TQVDrawing::TMarksPicture {
    // The clean picture with every figure's marks over it, once made: a
    // repaint that draws a large selection's handles has the marks drawn
    // after them, and makes this picture only when it is asked for.
    TBitmap Picture;
    bool PictureMade = false;
    // Those marks, in the order drawn.
    THandleMarks::TMarkList Marks;
    // The figure count the picture was made with.
    size_t Figures = 0;
    bool Ready = false;
    // The picture the handles are drawn on.
    TBitmap Scratch;
    // The marks of a large selection's handles, a list per thread.
    std::vector<THandleMarks::TMarkList> HandleParts;
    // The room of those marks when one thread works them out.
    THandleMarks::TMarkList HandleRoom;
};

std::vector<THandleMarks::TMarkList>& TQVDrawing::handleMarkParts()
{
    if (!marksPicture_)
        marksPicture_ = std::make_shared<TMarksPicture>();
    return marksPicture_->HandleParts;
}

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
        engine.VisibleArea = DoubleRect(visible.Left - marginX, visible.Top - marginY,
                                        visible.Right + marginX, visible.Bottom + marginY);
    // Whether the figure is drawn (and grayed): visible, not drawn inside
    // another, its layer shown, and in view when only the view is drawn.
    auto shown = [&](const TFigure& figure, bool& grayed) {
        if (!figure.Visible || figure.IsInside)
            return false;
        const uint8_t mode = modes.Of(&figure);
        if (mode == lmHidden)
            return false;
        if (onlyVisible) {
            TDoubleRect extent;
            figure.GetExtentRect(extent);
            if (!DoubleRectsIntersect(visible, extent))
                return false;
        }
        grayed = mode == lmGrayed;
        return true;
    };
    // Figures of a pixel or so are stamped (SmallPicture.h): the same
    // pixels, hit regions and canvas as drawing each, at a fraction of the
    // work in a large drawing seen whole.
    // Other canvases (pictures, pages) have every figure drawn.
    // Many figures are drawn on several threads, each its band of the
    // picture (BandPaint.h), where their kinds allow.
    if (!DetailWindow() && model_->Figures().size() >= TBandPainter::MinFigures()
        && TBandPainter::Threads() > 1) {
        std::vector<TBandPainter::TItem> items;
        items.reserve(model_->Figures().size());
        for (size_t i = 0; i < model_->Figures().size(); ++i) {
            TFigure* figure = model_->Figures()[i].get();
            bool grayed = false;
            if (shown(*figure, grayed))
                items.push_back({figure, grayed});
        }
        // Small texts and regions as the stamping painter below treats them.
        TBandPainter::TOptions options;
        options.SettleSmallTexts = StampFigures;
        options.Stamp = StampFigures;
        options.RegionsOnRequest = true;
        if (TBandPainter::Paint(engine, SurfaceBitmap(), items, options)) {
            model_->RefreshFigureIndex();
            return;
        }
    }
    TBandPainter::PaintedOnOne();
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
        bool grayed = false;
        if (!shown(*figure, grayed))
            continue;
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
    const TFigureList selected = model_->SelectedInListOrder();
    drawSelectionPoints(selected);
}

void TQVDrawing::drawSelectionPoints(const TFigureList& selected)
{
    // The marks kept as the handles were remade are those of these handles
    // only now.
    const bool keptOnRemake = std::exchange(handleMarksKept_, false);
    if (handlesOverMarks_) {
        if (selected.size() <= kFewFigures) {
            // The surface holds the figures' marks under the handles.
            if (!marksPicture_->PictureMade)
                makeMarksPicture(*this, *marksPicture_);
            if (drawHandlesOverMarks(selected))
                return;
        }
        // A large selection, or something other than marks: the plain way,
        // the caller draws the figures' marks after.
        handlesOverMarks_ = false;
        SurfaceBitmap() = CleanBitmap();
    }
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
    if (!marksPicture_)
        marksPicture_ = std::make_shared<TMarksPicture>();
    std::vector<THandleMarks::TMarkList>& parts = marksPicture_->HandleParts;
    if (keptOnRemake || keepHandlesOnThreads(engine, modes, selected, parts)) {
        // The marks the pass below would keep, drawn as it draws them (a
        // run of one colour and shape split in two draws the same pixels).
        std::vector<std::pair<const THandleMarks::TMark*, size_t>> lists;
        for (const auto& part : parts)
            lists.emplace_back(part.data(), part.size());
        THandleMarks::DrawLists(canvas, lists, RunStripes);
    } else {
        // Every handle of the selection in one pass.
        THandleMarks marks(engine);
        marks.UseRoomOf(&marksPicture_->HandleRoom);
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

bool TQVDrawing::keepMarksPicture()
{
    if (!marksPicture_)
        marksPicture_ = std::make_shared<TMarksPicture>();
    TMarksPicture& kept = *marksPicture_;
    kept.Ready = false;
    kept.Marks.clear();
    if (!figureGuides_ || DetailWindow())
        return false;
    // The surface is the clean picture: every figure's marks go over it and
    // are kept, as DrawFigureGuides draws them.
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    TCanvas& canvas = SurfaceBitmap().Canvas();
    UsePlainBitmapMapping();
    ClipToDrawingArea(&canvas);
    // A large selection's handles go on the clean picture and the marks over
    // them: the marks are only kept here, and drawn once, after the handles.
    const bool draw = size_t(SelectedCount()) <= kFewFigures;
    kept.PictureMade = false;
    bool other = false;
    {
        THandleMarks marks(engine);
        marks.KeepInto(&kept.Marks, draw);
        for (size_t i = 0; i < model_->Figures().size(); ++i) {
            TFigure* figure = model_->Figures()[i].get();
            if (modes.Of(figure) == lmHidden)
                continue;
            figure->DrawDecorations(engine);
        }
        other = marks.DrewOther();
    }
    ResetClip(&canvas);
    if (other) {
        // A figure drew more than marks (a picture, a label, a border): the
        // marks alone cannot make the picture again.
        THandleMarks::TMarkList().swap(kept.Marks);
        SurfaceBitmap() = CleanBitmap();
        return false;
    }
    if (draw) {
        kept.Picture = SurfaceBitmap();
        kept.PictureMade = true;
    }
    kept.Figures = model_->Figures().size();
    kept.Ready = true;
    return true;
}

bool TQVDrawing::drawHandlesOverMarks(const TFigureList& selected)
{
    TMarksPicture& kept = *marksPicture_;
    const TLayerModes modes(*this);
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    UsePlainBitmapMapping();
    // The handles' marks, kept and not drawn.
    THandleMarks::TMarkList handles;
    bool other = false;
    {
        THandleMarks marks(engine);
        marks.KeepInto(&handles, false);
        for (TFigure* figure : selected) {
            const uint8_t mode = modes.Of(figure);
            if (mode == lmHidden)
                continue;
            figure->DrawHandles(engine, mode == lmGrayed);
        }
        other = marks.DrewOther();
    }
    if (other)
        return false;
    if (handles.empty())
        return true;
    // Legs and triangles are drawn the plain way, over the whole picture.
    if (std::any_of(handles.begin(), handles.end(), [](const THandleMarks::TMark& m) {
            return m.Shape == THandleMarks::MarkLine || m.Shape == THandleMarks::MarkTriangle;
        }))
        return false;
    // On the clean picture: the handles, then the figures' marks over them,
    // as the plain way draws them.
    if (handles.size() > kFewHandleMarks) {
        // Every pixel may change: the surface itself is drawn again, with
        // every kept mark.
        SurfaceBitmap() = CleanBitmap();
        TCanvas& canvas = SurfaceBitmap().Canvas();
        ClipToDrawingArea(&canvas);
        THandleMarks::Draw(canvas, handles.data(), handles.size(), RunStripes);
        THandleMarks::Draw(canvas, kept.Marks.data(), kept.Marks.size(), RunStripes);
        ResetClip(&canvas);
        return true;
    }
    // Few handles: they and the kept marks that may touch them are drawn on
    // a picture of the clean one, and only the handles' boxes are taken
    // over. Only those boxes are read back, and a mark's pixels are each
    // drawn over the pixel alone: the boxes of the clean picture are enough.
    std::vector<TRect> boxes;
    for (const THandleMarks::TMark& mark : handles)
        boxes.push_back(THandleMarks::PixelBox(mark));
    const QImage& clean = CleanBitmap().Image();
    if (kept.Scratch.Width() == clean.width() && kept.Scratch.Height() == clean.height()
        && kept.Scratch.Image().format() == clean.format()) {
        QImage& scratch = kept.Scratch.Image();
        for (const TRect& box : boxes)
            copyBox(clean, scratch, box);
    } else {
        kept.Scratch = CleanBitmap();
    }
    TCanvas& canvas = kept.Scratch.Canvas();
    // The pen and brush the surface would draw them with.
    canvas.Pen() = SurfaceBitmap().Canvas().Pen();
    canvas.Brush() = SurfaceBitmap().Canvas().Brush();
    ClipToDrawingArea(&canvas);
    THandleMarks::Draw(canvas, handles.data(), handles.size());
    TRect all = boxes.front();
    for (const TRect& box : boxes)
        all = TRect{std::min(all.Left, box.Left), std::min(all.Top, box.Top), std::max(all.Right, box.Right),
                    std::max(all.Bottom, box.Bottom)};
    THandleMarks::TMarkList over;
    for (const THandleMarks::TMark& mark : kept.Marks) {
        const TRect box = THandleMarks::PixelBox(mark);
        if (!boxesMeet(box, all))
            continue;
        if (std::any_of(boxes.begin(), boxes.end(), [&](const TRect& b) { return boxesMeet(box, b); }))
            over.push_back(mark);
    }
    THandleMarks::Draw(canvas, over.data(), over.size());
    ResetClip(&canvas);
    const QImage& from = kept.Scratch.Image();
    QImage& to = SurfaceBitmap().Image();
    for (const TRect& box : boxes)
        copyBox(from, to, box);
    return true;
}

void TQVDrawing::DrawSurfaceMarks()
{
    if (keepMarksPicture()) {
        if (!redrawHandlesOverMarks())
            drawKeptMarks(*this, marksPicture_->Marks);
        return;
    }
    RefreshSelection();
    DrawFigureGuides();
}

bool TQVDrawing::redrawHandlesOverMarks()
{
    struct TScope {
        bool& Flag;
        ~TScope() { Flag = false; }
    } scope{handlesOverMarks_};
    handlesOverMarks_ = true;
    RefreshSelection();
    // Cleared when the handles were drawn the plain way.
    return handlesOverMarks_;
}

void TQVDrawing::SurfacePainted()
{
    if (OnSurfacePaint)
        OnSurfacePaint(this);
}

void TQVDrawing::ReDrawSelection()
{
    DrawTraceCross(TraceErased, TraceErased);
    // The figures' marks as the last full repaint drew them, while they
    // still hold; else every figure draws its marks again.
    TMarksPicture* kept = marksPicture_.get();
    const bool overMarks = kept && kept->Ready && figureGuides_ && !DetailWindow()
                           && kept->Figures == model_->Figures().size()
                           && (!kept->PictureMade
                               || (kept->Picture.Width() == CleanBitmap().Width()
                                   && kept->Picture.Height() == CleanBitmap().Height()));
    if (overMarks) {
        if (!kept->PictureMade)
            makeMarksPicture(*this, *kept);
        SurfaceBitmap() = kept->Picture;
        if (!redrawHandlesOverMarks())
            drawKeptMarks(*this, kept->Marks);
    } else {
        SurfaceBitmap() = CleanBitmap();
        RefreshSelection();
        DrawFigureGuides();
    }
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
