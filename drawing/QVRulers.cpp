// The view's rulers and scroll bars, painted into the surface picture.

#include "drawing/QVDrawBox.h"

#include "drawing/ViewMath.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Round.h"
#include "platform/Strings.h"
#include "widgets/MenuPaint.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int kRuler = TQVDrawBox::RulerSize;
constexpr int kBar = TQVDrawBox::ScrollBarSize;
constexpr int kMajorTick = 20, kMidTick = 10, kMinorTick = 5;
// The label font: a sans face that is always installed, 7 points.
constexpr const char* kLabelFont = "DejaVu Sans";
constexpr int kLabelPoints = 7;

// What the ticks of one ruler level look like.
struct TRulerScheme {
    double spacing = 0;     // pixels between ticks
    int mid = 1;            // every mid-th tick is a mid tick
    int major = 1;          // every major-th tick is a major tick
    bool midLabels = false; // mid ticks are labelled too
    const char* unit = "";
    double multiplier = 1;
};

TRulerScheme rulerScheme(int level, TRulerSystem system, int32_t units, int32_t mapScale, double dotsPerMil)
{
    level = std::clamp(level, 0, 5);
    struct TRow {
        double length; // of one spacing, in mm or inches
        int mid, major;
        bool midLabels;
    };
    static constexpr TRow metric[6] = {
        {0.1, 10, 100, true}, {0.5, 2, 20, false}, {1, 5, 10, false},
        {5, 2, 20, true},     {10, 10, 100, true}, {100, 1, 10, true},
    };
    static constexpr TRow inch[6] = {
        {1.0 / 128, 8, 128, true}, {1.0 / 32, 2, 32, false}, {1.0 / 16, 8, 16, false},
        {0.5, 2, 20, true},        {1, 10, 100, true},       {10, 1, 10, true},
    };
    const bool metricSystem = system == rsMetric;
    const TRow& row = metricSystem ? metric[level] : inch[level];
    TRulerScheme s;
    s.spacing = row.length * (metricSystem ? dotsPerMil : dotsPerMil * 25.4);
    s.mid = row.mid;
    s.major = row.major;
    s.midLabels = row.midLabels;
    const double scale = mapScale;
    const bool world = units != rmPage;
    if (metricSystem) {
        if (!world) {
            s.unit = level == 0 ? "mm" : "cm";
            s.multiplier = level >= 4 ? 10 : 1;
        } else if (level == 0) {
            s.unit = scale < 500 ? "cm" : "M";
            s.multiplier = scale < 500 ? scale / 10 : scale / 1000;
        } else {
            s.unit = "M";
            s.multiplier = level >= 4 ? scale / 100 * 10 : scale / 100;
        }
    } else {
        static constexpr const char* pageUnits[6] = {"Inch/16", "Inch", "Inch", "inch", "inch", "inch"};
        if (!world) {
            s.unit = pageUnits[level];
            s.multiplier = level >= 4 ? 10 : 1;
        } else if (level == 0) {
            s.unit = scale < 500 ? "Inch" : "Feet";
            s.multiplier = scale < 500 ? scale / 16 : scale / 192;
        } else {
            s.unit = level <= 2 ? "Feet" : "feet";
            s.multiplier = level >= 4 ? scale / 12 * 10 : scale / 12;
        }
    }
    return s;
}

std::string labelText(double value)
{
    std::string text = QString::number(value, 'f', 1).toStdString();
    const char point = SystemDecimalSeparator();
    if (point != '.')
        std::replace(text.begin(), text.end(), '.', point);
    return text;
}

// Tick I (counted from the zero outwards): its length, whether it carries a
// label and which (the N-th labelled tick on its side).
struct TTick {
    int length;
    bool labelled;
    bool major;
    int64_t n;
};

TTick tickOf(const TRulerScheme& s, int64_t i)
{
    TTick t{kMinorTick, false, false, 0};
    if (i % s.major == 0) {
        t.length = kMajorTick;
        t.major = true;
    } else if (i % s.mid == 0) {
        t.length = kMidTick;
    }
    const int every = s.midLabels ? s.mid : s.major;
    t.labelled = i % every == 0;
    // The mid count divides the major count at every level, so the labelled
    // ticks are exactly the multiples of Every.
    t.n = i / every;
    return t;
}

// The tick numbers First .. Last of a run from the zero: Last as the ruler
// counts it, First the first whose position can be on the surface (earlier
// ticks would only count, and the count follows from the tick number).
struct TRun {
    int64_t first, last;
};

TRun run(double fromZeroToEnd, double skip, double spacing)
{
    TRun r;
    r.last = Round64(fromZeroToEnd / spacing) + 1;
    const double s = std::floor(skip / spacing);
    r.first = s > 1 ? (s < double(r.last) ? TruncTo<int64_t>(s) : r.last) : 1;
    return r;
}

void setLabelFont(TCanvas& canvas)
{
    TFont& f = canvas.Font();
    f.Name = kLabelFont;
    f.Height = -Round(kLabelPoints * canvas.DpiY() / 72.0);
    f.Width = 0;
    f.Escapement = 0;
    f.Orientation = 0;
    f.Style = 0;
    f.Color = clBlack;
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
}

// Windows-style raised or sunken edge inside the rectangle.
void drawEdge(TCanvas& canvas, int32_t l, int32_t t, int32_t r, int32_t b, bool sunken)
{
    if (r - l < 2 || b - t < 2)
        return;
    const TColor outerLight = sunken ? clBtnShadow : cl3DLight;
    const TColor outerDark = sunken ? clBtnHighlight : cl3DDkShadow;
    const TColor innerLight = sunken ? cl3DDkShadow : clBtnHighlight;
    const TColor innerDark = sunken ? cl3DLight : clBtnShadow;
    const auto frame = [&](int32_t l, int32_t t, int32_t r, int32_t b, TColor light, TColor dark) {
        canvas.Pen().Color = light;
        canvas.MoveTo(l, b - 1);
        canvas.LineTo(l, t);
        canvas.LineTo(r - 1, t);
        canvas.Pen().Color = dark;
        canvas.MoveTo(r - 1, t);
        canvas.LineTo(r - 1, b - 1);
        canvas.LineTo(l - 1, b - 1);
    };
    frame(l, t, r, b, outerLight, outerDark);
    if (r - l > 4 && b - t > 4)
        frame(l + 1, t + 1, r - 1, b - 1, innerLight, innerDark);
}

void setBarPen(TCanvas& canvas)
{
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().Style = psSolid;
    canvas.Pen().SetWidth(1);
}

// A track (its rectangle) with a thumb in it, both relative to the canvas origin.
void paintBar(TCanvas& canvas, const TRect& track, const TRect& thumb, bool sunken)
{
    setBarPen(canvas);
    canvas.Pen().Color = clGray;
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = clBtnFace;
    canvas.Rectangle(track.Left, track.Top, track.Right, track.Bottom);
    canvas.FillRect(thumb);
    drawEdge(canvas, thumb.Left, thumb.Top, thumb.Right, thumb.Bottom, sunken);
}

TRect offsetRect(const TRect& r, int32_t dx, int32_t dy)
{
    return Rect(AddSat(r.Left, dx), AddSat(r.Top, dy), AddSat(r.Right, dx), AddSat(r.Bottom, dy));
}

} // namespace

// ---- rulers ------------------------------------------------------------------------

void TQVDrawBox::PaintRulers(TCanvas& canvas)
{
    if (!RulerVisible())
        return;
    const TRulerScheme s = rulerScheme(RulerDetail(), rulerSystem_, RulerUnits, RulerMapScale, DotsPerMil());
    const int32_t w = SurfaceWidth(), h = SurfaceHeight();

    canvas.SaveDC();
    setLabelFont(canvas);
    setBarPen(canvas);
    canvas.Pen().Color = clBlack;
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = rulerColor_;

    // Horizontal ruler and the corner box with the unit.
    canvas.FillRect(Rect(0, 0, w, kRuler));
    canvas.SetBkMode(TRANSPARENT);
    canvas.MoveTo(kRuler, kRuler);
    canvas.LineTo(w, kRuler);
    canvas.TextOut(10, 2, s.unit);
    DeleteRgn(HRulerRegion);
    HRulerRegion = CreateRectRgn(kRuler, 0, w, kRuler);
    canvas.SelectClipRgn(HRulerRegion);

    // Ticks closer than this are not drawn at all.
    if (!(s.spacing >= 4)) {
        canvas.SelectClipRgn(0);
        canvas.RestoreDC(-1);
        return;
    }

    const auto label = [&](const TTick& t) { return labelText(double(t.n) * s.multiplier); };

    const int32_t x0 = ScreenOrigin().X;
    canvas.MoveTo(x0, kRuler);
    canvas.LineTo(x0, 10);
    canvas.TextOut(AddSat(x0, 2), 10, "0");
    const auto hTick = [&](int64_t i, double j0) {
        const int64_t j = Round64(j0);
        if (j <= kRuler || j > int64_t(w) + kRuler)
            return;
        const TTick t = tickOf(s, i);
        const int32_t x = int32_t(j);
        canvas.MoveTo(x, kRuler);
        canvas.LineTo(x, kRuler - t.length);
        if (t.labelled)
            canvas.TextOut(x + 2, kRuler - (t.major ? kMajorTick : 15), label(t));
    };
    {
        const TRun r = run(double(w) - x0, double(kRuler) - x0, s.spacing);
        for (int64_t i = r.first; i <= r.last; ++i)
            hTick(i, x0 + double(i) * s.spacing);
    }
    if (x0 > kRuler) {
        const TRun r = run(double(x0), double(x0) - w, s.spacing);
        for (int64_t i = r.first; i <= r.last; ++i)
            hTick(i, x0 - double(i) * s.spacing);
    }

    // Vertical ruler; its clip reaches one pixel beyond the band.
    DeleteRgn(VRulerRegion);
    VRulerRegion = CreateRectRgn(0, kRuler, kRuler + 1, h);
    canvas.SelectClipRgn(VRulerRegion);
    canvas.FillRect(Rect(0, kRuler, kRuler, h));
    canvas.SetBkMode(TRANSPARENT);
    canvas.MoveTo(kRuler, kRuler);
    canvas.LineTo(kRuler, h);
    canvas.TextOut(10, 2, s.unit);

    const int32_t y0 = ScreenOrigin().Y;
    canvas.MoveTo(kRuler, y0);
    canvas.LineTo(10, y0);
    canvas.TextOut(10, AddSat(y0, 2), "0");
    const auto vTick = [&](int64_t i, double j0) {
        const int64_t j = Round64(j0);
        if (j < -kRuler || j > int64_t(h) + kRuler)
            return;
        const TTick t = tickOf(s, i);
        const int32_t y = int32_t(j);
        canvas.MoveTo(kRuler, y);
        canvas.LineTo(kRuler - t.length, y);
        if (t.labelled)
            canvas.TextOut(kRuler - kMajorTick - 2, y + 2, label(t));
    };
    {
        const TRun r = run(double(y0), double(y0) - h, s.spacing);
        for (int64_t i = r.first; i <= r.last; ++i)
            vTick(i, y0 - double(i) * s.spacing);
    }
    if (y0 < h) {
        const TRun r = run(double(h) - y0, double(kRuler) - y0, s.spacing);
        for (int64_t i = r.first; i <= r.last; ++i)
            vTick(i, y0 + double(i) * s.spacing);
    }

    canvas.SelectClipRgn(0);
    canvas.RestoreDC(-1);
}

bool TQVDrawBox::PointInHRuler(double x, double y) const
{
    return RulerVisible() && PtInRegion(HRulerRegion, Round(x), Round(y));
}

bool TQVDrawBox::PointInVRuler(double x, double y) const
{
    return RulerVisible() && PtInRegion(VRulerRegion, Round(x), Round(y));
}

// ---- scroll bars ----------------------------------------------------------------------

namespace {

// The thumb of a bar whose track is Length pixels long: its length and
// start, and the pixels of track over which the positions are spread (the
// track length the drags use). The thumb's length is the page's share of
// the range; a page too small a share of a very long range (a page
// kilometres wide) keeps a thumb of MinThumb pixels that can still be
// grasped, and the positions spread over the track it leaves, so that the
// thumb at the end of the range lies at the end of the track.
int32_t thumbOnTrack(int32_t page, int32_t range, int32_t pos, int32_t length, int32_t& thumb, int32_t& start)
{
    constexpr int32_t MinThumb = 8;
    thumb = AddSat(Round(double(page) / range * length), -1);
    int32_t track = length;
    if (thumb < MinThumb && length > 2 * MinThumb) {
        track = AddSat(length, -int64_t(MinThumb - std::max(thumb, 0)));
        thumb = MinThumb;
    }
    start = Round(double(pos) / range * track);
    return track;
}

} // namespace

void TQVDrawBox::PaintScrollBars(TCanvas& canvas, bool viaBitmap, bool hThumbDown, bool vThumbDown)
{
    DeleteRgn(HThumbRegion);
    DeleteRgn(VThumbRegion);
    HThumbRegion = VThumbRegion = 0;
    const int32_t w = SurfaceWidth(), h = SurfaceHeight();

    // One bar: its track and thumb in surface pixels, painted at their
    // place or through a picture of the bar's size.
    const auto bar = [&](const TRect& track, const TRect& thumb, bool sunken) {
        if (!viaBitmap) {
            paintBar(canvas, track, thumb, sunken);
            return;
        }
        const int32_t bw = std::clamp(track.Width(), 1, 16384), bh = std::clamp(track.Height(), 1, 16384);
        TBitmap picture(bw, bh, pf32bit);
        const int32_t dx = -track.Left, dy = -track.Top;
        paintBar(picture.Canvas(), offsetRect(track, dx, dy), offsetRect(thumb, dx, dy), sunken);
        canvas.Draw(track.Left, track.Top, picture);
    };

    canvas.SaveDC();
    if (HScrollVisible && HRange > 0) {
        const int32_t length = VScrollVisible ? AddSat(w, -kBar + 1) : w;
        int32_t thumb = 0, start = 0;
        HTrackLength = thumbOnTrack(HPage, HRange, HPos, length, thumb, start);
        const TRect t = Rect(start, AddSat(h, -kBar), AddSat(start, thumb), h);
        bar(Rect(0, AddSat(h, -kBar), length, h), t, hThumbDown);
        HThumbRegion = CreateRectRgn(t.Left, t.Top, t.Right, t.Bottom);
    }
    if (VScrollVisible && VRange > 0) {
        const int32_t length = HScrollVisible ? AddSat(h, -kBar + 1) : h;
        int32_t thumb = 0, start = 0;
        VTrackLength = thumbOnTrack(VPage, VRange, VPos, length, thumb, start);
        const TRect t = Rect(AddSat(w, -kBar), start, w, AddSat(start, thumb));
        bar(Rect(AddSat(w, -kBar), 0, w, length), t, vThumbDown);
        VThumbRegion = CreateRectRgn(t.Left, t.Top, t.Right, t.Bottom);
    }
    if (HScrollVisible && VScrollVisible) {
        setBarPen(canvas);
        canvas.Pen().Color = clGray;
        canvas.Brush().Bitmap.reset();
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = clBtnFace;
        canvas.Rectangle(AddSat(w, -kBar), AddSat(h, -kBar), w, h);
    }
    canvas.RestoreDC(-1);
}

bool TQVDrawBox::PointInHScroll(double x, double y) const
{
    return HThumbRegion != 0 && PtInRegion(HThumbRegion, Round(x), Round(y));
}

bool TQVDrawBox::PointInVScroll(double x, double y) const
{
    return VThumbRegion != 0 && PtInRegion(VThumbRegion, Round(x), Round(y));
}

} // namespace orvane
