// Rendering engine: single-line texts, fitting a text to its box, measured
// texts, centred labels, the calibration label and word-wrapped text panels.

#include "render/DrawEngine.h"
#include "render/TextHeight.h"

#include "geometry/PointGeometry.h"
#include "platform/Round.h"
#include "render/XorText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

using std::numbers::pi;

namespace {

// The widest character cell a fitted text may ask for, in pixels.
constexpr int MaxFitWidth = 8192;

// Turns radians into the tenths of a degree that a font's escapement is measured in: pi / 2 gives
// 900. The sign passes through, so each caller decides which way the text turns.
int EscapementOf(double angle)
{
    return Round(angle * 1800 / pi);
}

// Puts the character extra back as it was when the scope began.
class TCharacterExtraScope {
public:
    explicit TCharacterExtraScope(TCanvas& canvas)
        : canvas_(canvas)
        , saved_(canvas.TextCharacterExtra())
    {
    }
    ~TCharacterExtraScope() { canvas_.SetTextCharacterExtra(saved_); }
    TCharacterExtraScope(const TCharacterExtraScope&) = delete;
    TCharacterExtraScope& operator=(const TCharacterExtraScope&) = delete;

private:
    TCanvas& canvas_;
    int saved_;
};

} // namespace

// Only the first corner and the angle place the text; the other corners are ignored. The size
// reported back is in device pixels.
void TQVDrawEngine::DrawText(const TDoublePoint& p1, const TDoublePoint& /*p2*/,
                             const TDoublePoint& /*p3*/, const TDoublePoint& /*p4*/, double angle,
                             std::string_view text, const TFont& font, double fontHeight,
                             double charWidth, double spacing, int& height, int& width)
{
    textAt(p1, angle, text, font, {fontHeight, charWidth, spacing}, true, height, width);
}

void TQVDrawEngine::MeasureDrawnText(const TDoublePoint& p1, double angle, std::string_view text,
                                     const TFont& font, const TTextSize& size, int& height, int& width)
{
    textAt(p1, angle, text, font, size, false, height, width);
}

// Shared path of drawing and measuring, so both report the same size for the same font. The
// results are device pixels along the text's own baseline, and stay 0 when the text is too small
// to show.
void TQVDrawEngine::textAt(const TDoublePoint& p1, double angle, std::string_view text, const TFont& font,
                           const TTextSize& size, bool draw, int& height, int& width)
{
    width = 0;
    height = 0;
    const double h = ConvertedDim(size.FontHeight);
    // Written as a negated comparison so that a NaN height is turned away too.
    if (!(h >= MinTextHeight))
        return;
    TCanvas& c = *Canvas;
    const TFont saved = c.Font();
    TCharacterExtraScope extra(c);
    c.Font() = font;
    c.Font().Height = Round(h);
    const int e = EscapementOf(-angle);
    if (angle != 0)
        c.Font().Escapement = e;
    const double s = size.Spacing != 0 ? ConvertedDim(size.Spacing) : 0;
    if (draw) {
        c.Brush().Color = clNone;
        c.Brush().Style = bsClear;
        TDoublePoint o = ConvertedPoint(p1, false);
        // The metrics are read before the character width is set, so they describe the font at its
        // natural width.
        const TTextMetric tm = c.TextMetrics();
        if (size.CharWidth != 0)
            c.Font().Width = Round(ConvertedDim(size.CharWidth));
        // Turned text starts a third of the internal leading higher, an offset that has to turn
        // with the text: with a leading of 6, the point 2 pixels above the anchor is rotated about
        // the anchor.
        if (angle != 0) {
            TPoint turned;
            RotateDevicePoint(e, RoundXY(o.X, o.Y), RoundXY(o.X, o.Y - tm.InternalLeading / 3), turned);
            o = PointToDoublePoint(turned);
        }
        c.SetTextCharacterExtra(Round(s));
        c.TextOut(Round(o.X), Round(o.Y), text);
    } else {
        if (size.CharWidth != 0)
            c.Font().Width = Round(ConvertedDim(size.CharWidth));
        c.SetTextCharacterExtra(Round(s));
    }
    // The extent counts the extra after the last character as well, so one spacing is taken off
    // the width: three 10 pixel cells with an extra of 2 measure 36 and report 34.
    const TSize ext = c.TextExtent(text);
    height = ext.cy;
    // In doubles: a spacing from a file may be as wide as the integers go.
    width = Round(double(ext.cx) - Round(s));
    c.Font() = saved;
}

// Finds the largest character width, in whole pixels, at which the text is no longer than the side
// p1-p2; the side p1-p4 gives the font height. Both results go back in logical units. The
// character extra is restored on return, but the canvas keeps the fitted font and the clear brush.
void TQVDrawEngine::FitTextToBox(const TDoublePoint& p1, const TDoublePoint& p2,
                                 const TDoublePoint& /*p3*/, const TDoublePoint& p4,
                                 std::string_view text, const TFont& font, double spacing,
                                 double& charWidth, double& fontHeight)
{
    TCanvas& c = *Canvas;
    TCharacterExtraScope extra(c);
    c.Font() = font;
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    const double a = LineAngle(p1, p2);
    if (a != 0)
        c.Font().Escapement = EscapementOf(-a);
    fontHeight = std::fabs(PointDistance(p1, p4, true));
    c.Font().Height = Round(ConvertedDim(fontHeight));
    const double l = ConvertedDim(std::fabs(PointDistance(p1, p2, true)));
    const double s = ConvertedDim(spacing);
    if (text.empty()) {
        charWidth = 0;
        return;
    }
    // Characters, not bytes: continuation bytes of UTF-8 do not count.
    const auto chars = std::count_if(text.begin(), text.end(),
                                     [](char ch) { return (uint8_t(ch) & 0xC0) != 0x80; });
    // The first guess shares the box evenly, then goes one pixel wider: 100 pixels, 5 characters
    // and a spacing of 2 give 18, so the search starts at 19. The lower limit of 1 keeps a text
    // made up of continuation bytes from dividing by zero.
    const double start = l / double(std::max<std::ptrdiff_t>(chars, 1)) - Round(s);
    // In doubles: a box from a file may be wider than the integers go.
    const double first = double(Round(start)) + (std::isfinite(start) ? 1 : 0);
    int n = Round(std::clamp(first, 0.0, double(MaxFitWidth)));
    c.SetTextCharacterExtra(Round(s));
    // Each trial leaves its width in the canvas font, so the last one tried, which is the result,
    // stays selected.
    auto fits = [&](int w) {
        c.Font().Width = w;
        return !(c.TextExtent(text).cx > l);
    };
    if (!fits(n)) {
        // Narrow the width down one pixel at a time; a long way down (a huge
        // box from a file) is halved first so the work stays bounded.
        int lo = 0;
        // Here n is known to be too wide, and lo fits or is still 0. From 8192 it takes seven
        // halvings to bring them within 64.
        while (n - lo > 64) {
            const int mid = lo + (n - lo) / 2;
            if (fits(mid))
                lo = mid;
            else
                n = mid;
        }
        // Steps before testing, because n has already failed. Reaching 0 ends the search even if
        // the text is still too long.
        while (n > 0) {
            --n;
            if (fits(n))
                break;
        }
    }
    charWidth = DeConvertedDim(n);
}

// Measures unturned text in logical units. Below the minimum height it returns without touching
// width or height, so the caller's values remain.
void TQVDrawEngine::MeasureText(double& width, double& height, std::string_view text,
                                const TFont& font, double fontHeight, double charWidth,
                                double spacing)
{
    const double h = ConvertedDim(fontHeight);
    if (!(h >= MinTextHeight))
        return;
    TCanvas& c = *Canvas;
    const TFont saved = c.Font();
    TCharacterExtraScope extra(c);
    c.Font() = font;
    c.Font().Height = Round(h);
    if (charWidth != 0)
        c.Font().Width = Round(ConvertedDim(charWidth));
    const double s = spacing != 0 ? ConvertedDim(spacing) : 0;
    c.SetTextCharacterExtra(Round(s));
    const TSize ext = c.TextExtent(text);
    width = DeConvertedDim(double(ext.cx) - Round(s));
    height = DeConvertedDim(ext.cy);
    c.Font() = saved;
}

// Centres the text's extent on the point. The font name, height and colour set here stay on the
// canvas afterwards.
void TQVDrawEngine::DrawCenteredText(const TDoublePoint& p, TColor color, std::string_view text,
                                     const std::string& fontName, double fontHeight)
{
    const double h = ConvertedDim(fontHeight);
    if (!(h >= MinTextHeight))
        return;
    TCanvas& c = *Canvas;
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    c.Font().Name = fontName;
    const TDoublePoint d = ConvertedPoint(p, false);
    c.Font().Height = Round(h);
    c.Font().Color = color;
    // Measured after the name and height are set, since the extent depends on both.
    const TSize ext = c.TextExtent(text);
    // In doubles: a point far off the page is at the ends of the range.
    c.TextOut(Round(double(Round(d.X)) - ext.cx / 2), Round(double(Round(d.Y)) - ext.cy / 2), text);
}

// The size is handed on as given, without the zoom conversion that the other font heights go
// through.
void TQVDrawEngine::DrawCalibrateLabel(const TDoublePoint& p, TColor color, std::string_view text,
                                       const std::string& fontName, int size)
{
    const TPoint d = DevicePoint(p, false);
    DrawXorText(d.X, d.Y, color, text, fontName, size, *Canvas);
}

// Prepares the canvas font that DrawTextPanel then draws with, and returns the previous state for
// SetFont to put back. A zero angle, width or spacing leaves the canvas's current value in force.
TSavedFont TQVDrawEngine::MakeTextPanelFont(const std::string& fontName, uint8_t style,
                                            double fontHeight, double charWidth, double spacing,
                                            double angle, int charset, TColor color)
{
    TCanvas& c = *Canvas;
    const double h = ConvertedDim(fontHeight);
    TSavedFont saved{c.Font(), c.TextCharacterExtra()};
    c.Font().Name = fontName;
    c.Font().Style = style;
    c.Font().Color = color;
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    c.Font().Charset = uint8_t(std::clamp(charset, 0, 255));
    // The background mode is not part of the saved state, so SetFont leaves it transparent.
    c.SetBkMode(TRANSPARENT);
    c.Font().Height = Round(h);
    if (angle != 0)
        c.Font().Escapement = EscapementOf(angle);
    if (charWidth != 0)
        c.Font().Width = Round(ConvertedDim(charWidth));
    if (spacing != 0)
        c.SetTextCharacterExtra(Round(ConvertedDim(spacing)));
    return saved;
}

void TQVDrawEngine::SetFont(const TSavedFont& font)
{
    Canvas->Font() = font.Font;
    Canvas->SetTextCharacterExtra(font.CharacterExtra);
}

// Wraps the text inside the panel using the font already on the canvas. Alignment 0 is the middle
// and 2 the right or bottom; other values mean left or top.
void TQVDrawEngine::DrawTextPanel(const TDoublePoint& p1, const TDoublePoint& p2,
                                  const TDoublePoint& p3, const TDoublePoint& p4,
                                  std::string_view text, uint8_t vertAlign, uint8_t horzAlign)
{
    TCanvas& cv = *Canvas;
    // The text ends at its first zero character.
    text = text.substr(0, text.find('\0'));
    TDoublePoint d[4] = {ConvertedPoint(p1, false), ConvertedPoint(p2, false),
                         ConvertedPoint(p3, false), ConvertedPoint(p4, false)};
    const double c = LineAngle(d[0], d[1]);
    // For a turned panel the canvas is rotated and the corners are turned back by the same angle,
    // so the layout below can work with an upright rectangle.
    if (c != 0) {
        SetRotateTransform(cv, c);
        const TDoublePoint origin{};
        for (TDoublePoint& p : d)
            RotatePoint(origin, p, p, -c);
    }
    TRect r = RoundToRect(d[0].X, d[0].Y, d[2].X, d[2].Y);
    const uint32_t flag = horzAlign == 0 ? DT_CENTER : horzAlign == 2 ? DT_RIGHT : DT_LEFT;
    if (vertAlign == 0 || vertAlign == 2) {
        // DT_CALCRECT draws nothing and rewrites the rectangle to the text's size, hence the copy.
        // With a panel from 100 to 200 and text 40 high, the top moves to 130 for the middle and
        // 160 for the bottom.
        TRect m = r;
        cv.DrawText(text, m, flag | DT_WORDBREAK | DT_CALCRECT);
        // In doubles: a panel far off the page has its rectangle at the
        // ends of the integer range, where the sums would pass it.
        if (vertAlign == 0)
            r.Top = Round(double(r.Top) + Round((double(r.Bottom) - m.Bottom) / 2));
        else
            r.Top = Round(double(r.Bottom) - (double(m.Bottom) - m.Top));
    }
    // Text taller than the panel runs past its edges instead of being cut off.
    cv.DrawText(text, r, flag | DT_WORDBREAK | DT_NOCLIP);
    // Without this, later drawing on the canvas would be turned as well.
    if (c != 0)
        ResetTransform(cv);
}

} // namespace orvane
