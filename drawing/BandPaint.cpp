#include "drawing/BandPaint.h"
#include "drawing/SmallPicture.h"

#include "figures/ClassMemo.h"
#include "figures/Ellipse.h"
#include "figures/FigureFill.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "platform/Bitmap.h"
#include "platform/Processors.h"
#include "platform/QtCanvas.h"
#include "platform/QtRegion.h"
#include "render/DrawEngine.h"
#include "render/TextHeight.h"

#include <QImage>


#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <typeinfo>

namespace orvane {

namespace {

std::atomic<int> threadsWanted{0};
std::atomic<size_t> minFigures{4096};
std::atomic<int> lastThreads{1};

constexpr int MaxThreads = 8;

// Threads kept between repaints, each waiting for its part of the next job.
class TWorkers {
public:
    static TWorkers& Get()
    {
        static TWorkers workers;
        return workers;
    }
    ~TWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // Parts that can run at once, up to Wanted (this thread one of them).
    size_t Ready(size_t wanted)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            while (threads_.size() + 1 < wanted) {
                const size_t index = threads_.size();
                threads_.emplace_back([this, index] { loop(index + 1); });
            }
        } catch (const std::system_error&) {
            // No more threads to be had: those there are do the work.
        }
        return std::min(wanted, threads_.size() + 1);
    }

    // Job(0) on this thread and Job(1) .. Job(Parts - 1) on the kept ones
    // (Parts no more than Ready gave); back when every part is done. The
    // first exception a part threw is thrown again here.
    void Run(size_t parts, const std::function<void(size_t)>& job)
    {
        std::exception_ptr failed;
        std::mutex failedMutex;
        const std::function<void(size_t)> guarded = [&](size_t part) {
            try {
                job(part);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failedMutex);
                if (!failed)
                    failed = std::current_exception();
            }
        };
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &guarded;
            parts_ = parts;
            running_ = parts - 1;
            ++generation_;
        }
        wake_.notify_all();
        guarded(0);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [this] { return running_ == 0; });
            job_ = nullptr;
        }
        if (failed)
            std::rethrow_exception(failed);
    }

private:
    TWorkers() = default;

    void loop(size_t part)
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
            if (part >= parts_ || !job_)
                continue;
            const std::function<void(size_t)>* job = job_;
            lock.unlock();
            (*job)(part);
            lock.lock();
            if (--running_ == 0)
                done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t parts_ = 0;
    size_t running_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

enum TKind : uint8_t { kOther, kLine, kPolyline, kRectangle, kCircle, kEllipse, kText };

// The figure's class among those drawn on threads (no class derived from
// them: its drawing may do anything).
TKind kindOf(const TFigure& figure)
{
    return TKind(ExactClassNumber(figure, {&typeid(TLine), &typeid(TPolyline), &typeid(TRectangle), &typeid(TCircle),
                                           &typeid(TEllipse), &typeid(TText)}));
}

// What the calling thread does for a figure around the threads.
struct TPlan {
    TKind Kind = kOther;
    // Not drawn: a text too small for a glyph, settled before.
    bool Skip = false;
    // The region the drawing would make, left to be made after (the
    // drawing holds the "no region" request meanwhile; a fill clipped to it
    // is clipped to a region the band makes of its own); rdNone: the
    // figure keeps what it has.
    uint8_t DeferAfter = rdNone;
    // The fill is set up before.
    bool SetUpFill = false;
    // A text whose box changed: measured and its box settled before, as
    // its drawing would; the bands then record no measure of it.
    bool SettleBefore = false;
};

bool smallText(const TText& text, const TQVDrawEngine& engine)
{
    return (!text.Outlined || text.Combined) && !(engine.ConvertedDim(text.Height) >= MinTextHeight);
}

// The plan for a closed shape's region and fill; false when its drawing
// cannot run on a thread.
bool planShape(const TFigure& figure, uint8_t regionKind, TPlan& plan)
{
    const bool extended = figure.ExtendedFillOn();
    if (extended && figure.BrushStyle != 0 && figure.BrushStyle != 1)
        return false;
    const bool filledIntoRegion = extended && figure.BrushStyle == 0;
    plan.SetUpFill = filledIntoRegion;
    // One holding the "no region" request has no region to fill into.
    if (filledIntoRegion && figure.RgnHandle == 1)
        return false;
    if (figure.RgnHandle != 0)
        return true;
    // An ellipse's region comes from a path only a canvas makes.
    if (regionKind == rdNone)
        return false;
    plan.DeferAfter = regionKind;
    return true;
}

// Whether the figure can be drawn on a thread, and how; no figure is changed.
bool planFigure(const TFigure& figure, const TQVDrawEngine& engine, const TBandPainter::TOptions& options,
                TPlan& plan)
{
    plan = TPlan{};
    plan.Kind = kindOf(figure);
    if (plan.Kind == kOther || !figure.InDrawing || !figure.Children.empty() || !figure.InsideObjects().empty()
        || figure.DetailMode)
        return false;
    // Where the dashes of a wide pen fall follows what the canvas stroked before.
    if (figure.PenWidth > 1 && figure.PenStyle >= 1 && figure.PenStyle <= 4)
        return false;
    switch (plan.Kind) {
    case kLine: return true;
    case kPolyline: {
        const auto& polyline = static_cast<const TPolyline&>(figure);
        if (polyline.PenPattern() || polyline.BrushPattern() || polyline.HatchEdge() >= 0
            || polyline.HandleDragging)
            return false;
        for (int s = 1; s <= polyline.SegmentCount(); ++s)
            if (const TPlSegment* segment = polyline.Segment(s); segment && segment->SegmentType != stLine)
                return false;
        if (!polyline.Closed)
            return true;
        return planShape(figure, rdPolygon, plan);
    }
    case kRectangle: return planShape(figure, rdFourCorners, plan);
    case kCircle:
        if (static_cast<const TCircle&>(figure).Hatched)
            return false;
        return planShape(figure, rdCircle, plan);
    case kEllipse: {
        // Its region comes from a path only a canvas makes: it must be there.
        const double angle = static_cast<const TEllipse&>(figure).AxisAngle();
        return figure.RgnHandle != 0 && std::isfinite(angle) && planShape(figure, rdNone, plan);
    }
    case kText: {
        const auto& text = static_cast<const TText&>(figure);
        // An outline is a path of the glyphs, which the canvas cuts to what
        // it can show: a band's differs from the whole picture's.
        if (text.Outlined && !text.Combined)
            return false;
        if (options.SettleSmallTexts && smallText(text, engine)) {
            plan.Skip = true;
            return true;
        }
        // Drawing settles a changed box after measuring it: done before, on
        // this thread (without a drawing nothing is settled).
        if (text.ShapeChanged) {
            if (!text.Drawing)
                return false;
            plan.SettleBefore = true;
        }
        return true;
    }
    default: return false;
    }
}

// The device rows a figure's drawing may reach: its extent with room for
// the pen, arrow heads and glyphs. Top > Bottom: none.
struct TRows {
    int32_t Top = 1, Bottom = 0;
    // The extent lies within the picture: no window round it cuts a region.
    bool Inside = false;
};

TRows rowsOf(const TFigure& figure, TKind kind, const TQVDrawEngine& engine)
{
    TDoubleRect extent;
    figure.GetExtentRect(extent);
    double x1 = extent.Left, y1 = extent.Top, z1 = 0, x2 = extent.Right, y2 = extent.Bottom, z2 = 0;
    engine.ConvertPoint(x1, y1, z1);
    engine.ConvertPoint(x2, y2, z2);
    double room = 4 + std::max(figure.PenWidth, 1);
    auto mm = [&](double length) { return std::fabs(engine.ConvertedDim(std::fabs(length))); };
    if (kind == kLine && figure.RowStyle != rsNone) {
        const auto& line = static_cast<const TLine&>(figure);
        room += mm(line.ArrowLength) + mm(line.ArrowHalfWidth) + mm(5);
    } else if (kind == kPolyline && figure.RowStyle != rsNone) {
        const auto& polyline = static_cast<const TPolyline&>(figure);
        room += mm(polyline.ArrowLength) + mm(polyline.ArrowHalfWidth) + mm(5);
    } else if (kind == kText) {
        room += mm(static_cast<const TText&>(figure).Height) / 4 + 2;
    }
    const double top = std::min(y1, y2) - room, bottom = std::max(y1, y2) + room;
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return {INT32_MIN, INT32_MAX, false};
    TRows rows;
    const TSize size = engine.Canvas->Size();
    rows.Inside =
        std::min(x1, x2) - room >= 0 && std::max(x1, x2) + room < size.cx && top >= 0 && bottom < size.cy;
    rows.Top = int32_t(std::clamp(std::floor(top), double(INT32_MIN), double(INT32_MAX)));
    rows.Bottom = int32_t(std::clamp(std::ceil(bottom), double(INT32_MIN), double(INT32_MAX)));
    return rows;
}

// What a canvas carries from one figure's drawing to the next.
struct TCanvasState {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TBkMode BkMode = OPAQUE;
    TColor BkColor = 0;
    TPoint PenPos{};
    uint32_t TextAlign = 0;
    int CharacterExtra = 0;
    TPolyFillMode FillMode = ALTERNATE;

    void Take(TCanvas& canvas)
    {
        Pen = canvas.Pen();
        Brush = canvas.Brush();
        Font = canvas.Font();
        BkMode = canvas.BkMode();
        BkColor = canvas.BkColor();
        PenPos = canvas.PenPos();
        TextAlign = canvas.TextAlign();
        CharacterExtra = canvas.TextCharacterExtra();
        FillMode = canvas.PolyFillMode();
    }
    void Give(TCanvas& canvas) const
    {
        canvas.Pen() = Pen;
        canvas.Brush() = Brush;
        canvas.Font() = Font;
        canvas.SetBkMode(BkMode);
        canvas.SetBkColor(BkColor);
        canvas.MoveTo(PenPos.X, PenPos.Y);
        canvas.SetTextAlign(TextAlign);
        canvas.SetTextCharacterExtra(CharacterExtra);
        canvas.SetPolyFillMode(FillMode);
    }
};

// An item a band draws, and whether it records the text's measure.
struct TDrawnItem {
    uint32_t Index;
    bool Owner;
};

// One thread's part of the picture.
struct TBand {
    int32_t Top = 0, Bottom = 0; // rows Top .. Bottom - 1
    std::unique_ptr<TBitmap> Picture;
    std::unique_ptr<TQVDrawEngine> Engine;
    // The last item drawn (-1: none) and the canvas as its drawing left it.
    ptrdiff_t LastDrawn = -1;
    TCanvasState End;
    std::vector<TDrawnItem> Drawn;
};

// The fills of figures holding the "no region" request clipped to the
// region their drawing would make, made on the band's thread and held by
// value (the handle registry is the GUI thread's alone): the same pixels.
class TBandFillClip final : public TFillClip {
public:
    bool Clip(TFigure& figure, TQVDrawEngine& engine) override
    {
        switch (kindOf(figure)) {
        case kRectangle:
            if (!engine.PolygonDrawnShape(
                    {figure.GetPointAt(1), figure.GetPointAt(2), figure.GetPointAt(3), figure.GetPointAt(4)},
                    shape_))
                return false;
            break;
        case kPolyline:
            if (!engine.PolygonDrawnShape(figure.GetPoints(), shape_))
                return false;
            break;
        case kCircle: engine.CircleDrawnShape(figure.GetPointAt(1), figure.Radius, shape_); break;
        default: return false;
        }
        auto& canvas = static_cast<TQtCanvas&>(*engine.Canvas);
        saved_ = canvas.Clip();
        canvas.IntersectClip(ShapeRegion(shape_));
        return true;
    }
    void Restore(TQVDrawEngine& engine) override
    {
        static_cast<TQtCanvas&>(*engine.Canvas).SetClip(std::move(saved_));
        saved_.reset();
    }

private:
    TRegionShape shape_;
    std::optional<QRegion> saved_;
};

} // namespace

void TBandPainter::SetThreads(int count)
{
    threadsWanted = std::max(count, 0);
}

int TBandPainter::Threads()
{
    const int wanted = threadsWanted;
    if (wanted > 0)
        return std::min(wanted, MaxThreads);
    // A process held to a few of the machine's processors gains nothing
    // from more threads than those: bands drawn in turn on one cost more
    // than the whole picture drawn once.
    return int(std::clamp<size_t>(UsableProcessors(), 1, MaxThreads));
}

void TBandPainter::SetMinFigures(size_t count)
{
    minFigures = count;
}

size_t TBandPainter::MinFigures()
{
    return minFigures;
}

int TBandPainter::LastThreads()
{
    return lastThreads;
}

void TBandPainter::PaintedOnOne()
{
    lastThreads = 1;
}

bool TBandPainter::Paint(TQVDrawEngine& engine, TBitmap& target, const std::vector<TItem>& items,
                         const TOptions& options)
{
    lastThreads = 1;
    const int wanted = Threads();
    if (wanted < 2 || items.size() < MinFigures() || items.size() > UINT32_MAX)
        return false;
    // The view's own picture, mapped plainly, clipped by nothing.
    QImage& image = target.Image();
    TCanvas& canvas = target.Canvas();
    const int width = image.width(), height = image.height();
    if (engine.Canvas != &canvas || engine.Isometric || engine.Printing || engine.ViewBitmap
        || engine.ClipRegion != 0 || !dynamic_cast<TQtCanvas*>(&canvas) || !image.isDetached() || width <= 0
        || height < wanted)
        return false;
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_BGR888)
        return false;
    TRect clip;
    if (canvas.GetClipBox(clip) != SIMPLEREGION || clip.Left > 0 || clip.Top > 0 || clip.Right < width
        || clip.Bottom < height)
        return false;

    // Every figure must be one the threads can draw; nothing changes yet.
    std::vector<TPlan> plans(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (!planFigure(*items[i].Figure, engine, options, plans[i]))
            return false;

    TWorkers& workers = TWorkers::Get();
    const size_t parts = workers.Ready(size_t(wanted));
    if (parts < 2)
        return false;

    // The axis its drawing settles first: the extent follows it.
    for (size_t i = 0; i < items.size(); ++i)
        if (plans[i].Kind == kEllipse)
            static_cast<TEllipse&>(*items[i].Figure).UpdateAxisAngle();

    // Each band's own picture of the same pixels.
    std::vector<TBand> bands(parts);
    uchar* bits = image.bits();
    for (TBand& band : bands) {
        band.Picture = std::make_unique<TBitmap>(QImage(bits, width, height, image.bytesPerLine(), format));
        if (band.Picture->Image().constBits() != bits)
            return false;
    }

    // What their drawing would make, made here.
    for (size_t i = 0; i < items.size(); ++i) {
        TFigure& figure = *items[i].Figure;
        const TPlan& plan = plans[i];
        if (plan.Skip) {
            static_cast<TText&>(figure).SettleUndrawn(engine, options.RegionsOnRequest);
            continue;
        }
        // Only the box moves: the text is drawn from its first corner, which stays.
        if (plan.SettleBefore)
            static_cast<TText&>(figure).SettleMeasured(engine);
        if (plan.SetUpFill)
            SetUpFill(figure);
        if (plan.DeferAfter != rdNone)
            figure.RgnHandle.Reset(1);
    }

    std::vector<TRows> rows(items.size());
    // Whatever a band throws, the figures get back what they hold and the
    // regions they are owed.
    struct TAfter {
        const std::vector<TItem>& Items;
        const std::vector<TPlan>& Plans;
        const std::vector<TRows>& Rows;
        const TOptions& Options;
        ~TAfter()
        {
            for (size_t i = 0; i < Items.size(); ++i) {
                TFigure& figure = *Items[i].Figure;
                const TPlan& plan = Plans[i];
                if (plan.Skip)
                    continue;
                if (plan.DeferAfter != rdNone) {
                    figure.RgnHandle.Release();
                    figure.DeferRegion(plan.DeferAfter);
                } else if (plan.Kind == kText) {
                    auto& text = static_cast<TText&>(figure);
                    text.NaturalWidthOnce = false;
                    text.InvalidateRegion();
                    text.DeferRegion(rdTextBox);
                } else {
                    continue;
                }
                // A shape's made now where the view's window would cut it.
                if (!Options.RegionsOnRequest || (plan.DeferAfter != rdNone && !Rows[i].Inside))
                    figure.HitRegion();
            }
        }
    };

    {
        TAfter after{items, plans, rows, options};
        // The rows each figure may reach, and the regions figures hold that
        // their fills are clipped to built (a region is built from its
        // recipe when first read, and two bands must not read one at once):
        // a stretch of the figures per thread.
        workers.Run(parts, [&](size_t part) {
            const size_t first = items.size() * part / parts, end = items.size() * (part + 1) / parts;
            TRect box;
            for (size_t i = first; i < end; ++i) {
                if (plans[i].Skip)
                    continue;
                TFigure& figure = *items[i].Figure;
                rows[i] = rowsOf(figure, plans[i].Kind, engine);
                if (plans[i].SetUpFill && figure.RgnHandle > 1)
                    GetRgnBox(figure.RgnHandle, box);
            }
        });

        // Bands of about as many figures each, by the rows of their middles.
        std::vector<int64_t> perRow(size_t(height) + 1, 0);
        int64_t counted = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (plans[i].Skip || rows[i].Top > rows[i].Bottom)
                continue;
            const int64_t middle = (int64_t(rows[i].Top) + rows[i].Bottom) / 2;
            ++perRow[size_t(std::clamp<int64_t>(middle, 0, height - 1))];
            ++counted;
        }
        {
            int64_t sum = 0;
            int32_t row = 0;
            for (size_t b = 0; b < parts; ++b) {
                bands[b].Top = row;
                const int64_t goal = counted * int64_t(b + 1) / int64_t(parts);
                // Each band keeps at least one row, and leaves one for each after it.
                const int32_t last = height - int32_t(parts - b - 1);
                int32_t end = row + 1;
                sum += perRow[size_t(row)];
                while (end < last && sum < goal)
                    sum += perRow[size_t(end++)];
                if (b + 1 == parts) {
                    end = height;
                }
                bands[b].Bottom = end;
                row = end;
            }
        }

        // Each band's canvas kept to its rows, as the view's is now, and an
        // engine with the view's mapping.
        TCanvasState start;
        start.Take(canvas);
        for (TBand& band : bands) {
            auto& bandCanvas = static_cast<TQtCanvas&>(band.Picture->Canvas());
            bandCanvas.LimitTo(QRect(0, band.Top, width, band.Bottom - band.Top));
            start.Give(bandCanvas);
            band.Engine = std::make_unique<TQVDrawEngine>();
            TQVDrawEngine& e = *band.Engine;
            e.SetCanvas(bandCanvas);
            e.OnConvertPoint = engine.OnConvertPoint;
            e.OnConvertDim = engine.OnConvertDim;
            e.OnDeConvertPoint = engine.OnDeConvertPoint;
            e.OnDeConvertDim = engine.OnDeConvertDim;
            e.VisibleArea = engine.VisibleArea;
        }

        workers.Run(parts, [&](size_t part) {
            TBand& band = bands[part];
            TQVDrawEngine& e = *band.Engine;
            const TFillsSetUp fills;
            TBandFillClip fillClip;
            const TFillClip::TScope clipFills(fillClip);
            // Whether this band records the measure of the text it draws now.
            bool owner = false;
            auto draw = [&](TFigure& figure, bool grayed) {
                if (kindOf(figure) == kText)
                    static_cast<TText&>(figure).DrawUnsettled(e, grayed, owner);
                else
                    figure.Draw(e, grayed);
            };
            std::optional<TSmallPicturePainter> painter;
            if (options.Stamp) {
                painter.emplace(e, *band.Picture, TSmallPicturePainter::TTarget::View);
                painter->LeaveFigures = true;
                painter->DrawInstead = draw;
            }
            // The items this band draws, in order, each with whether the
            // band records its measure: the rows of every item are read
            // in one pass, apart from the figures themselves.
            std::vector<TDrawnItem>& drawn = band.Drawn;
            drawn.clear();
            for (size_t i = 0; i < items.size(); ++i) {
                const TPlan& plan = plans[i];
                if (plan.Skip)
                    continue;
                const TRows r = rows[i];
                const bool meets = r.Top <= r.Bottom && r.Top < band.Bottom && r.Bottom >= band.Top;
                // One band records what a text measured: the first it meets
                // (the band holding the row of its top, the picture's first
                // or last row for a top beyond them).
                const int32_t topRow = std::clamp<int32_t>(r.Top, 0, height - 1);
                const bool owns =
                    plan.Kind == kText && !plan.SettleBefore && topRow >= band.Top && topRow < band.Bottom;
                if (meets || owns)
                    drawn.push_back({uint32_t(i), owns});
            }
            // The figures a few items ahead are fetched while one is drawn.
            constexpr size_t Ahead = 4;
            for (size_t k = 0; k < drawn.size(); ++k) {
                if (k + Ahead < drawn.size()) {
                    const TFigure* next = items[drawn[k + Ahead].Index].Figure;
                    __builtin_prefetch(next);
                    __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
                }
                const size_t i = drawn[k].Index;
                owner = drawn[k].Owner;
                if (painter)
                    painter->Paint(*items[i].Figure, items[i].Grayed);
                else
                    draw(*items[i].Figure, items[i].Grayed);
                band.LastDrawn = ptrdiff_t(i);
            }
            if (painter)
                painter->Finish();
            band.Picture->FinishDrawing();
            band.End.Take(*e.Canvas);
        });
    }

    // The view's canvas as the last figure's drawing leaves it.
    const TBand* last = nullptr;
    for (const TBand& band : bands)
        if (band.LastDrawn >= 0 && (!last || band.LastDrawn > last->LastDrawn))
            last = &band;
    if (last)
        last->End.Give(canvas);
    // Small texts after it leave the pen as their settling does.
    if (options.SettleSmallTexts && options.Stamp
        && std::any_of(plans.begin() + (last ? last->LastDrawn + 1 : 0), plans.end(),
                       [](const TPlan& plan) { return plan.Skip; })) {
        canvas.Pen().Color = clBlack;
        canvas.Pen().Mode = pmCopy;
    }
    lastThreads = int(parts);
    return true;
}

} // namespace orvane
