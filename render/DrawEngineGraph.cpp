// Rendering engine: function graphs. The curve of y = f(x) is sampled once
// per visible device column; ticks and numeric labels (optionally in
// multiples of π) run along the axes through the origin.

#include "render/DrawEngine.h"

#include "platform/Expression.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

namespace orvane {

namespace {

// Character set of the label font (Greek: the π of the labels).
constexpr uint8_t GreekCharset = 161;
constexpr const char* PiSign = "\xCF\x80"; // π

// Column and row ranges further than this from the origin are not walked
// even on a device without bounds (a recording canvas).
constexpr int64_t MaxUnboundedSpan = int64_t(1) << 22;
constexpr double DeviceLimit = 1e12;

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void TQVDrawEngine::DrawFunctionGraph(const TDoubleRect& box, TColor color, double originX,
                                      double originY, int width, int penStyle, TColor axisColor,
                                      double scale, std::string_view expression, bool ticks,
                                      bool labels, bool piUnits, double labelStep)
{
    TCanvas& cv = *Canvas;
    cv.Pen().Color = color;
    cv.Pen().SetWidth(width);
    cv.Pen().Style = PenStyleOf(penStyle);

    const TDoublePoint a = ConvertedPoint(DoublePoint(box.Left, box.Top), false);
    const TDoublePoint b = ConvertedPoint(DoublePoint(box.Right, box.Bottom), false);
    const TDoublePoint o = ConvertedPoint(DoublePoint(originX, originY), false);
    const double s = ConvertedDim(scale);
    double left = a.X, right = b.X, top = a.Y, bottom = b.Y;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Device values beyond a million million pixels are held there, so that
    // the integer steps below cannot overflow.
    auto held = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -DeviceLimit, DeviceLimit); };
    left = held(left);
    right = held(right);
    top = held(top);
    bottom = held(bottom);
    const double ox = held(o.X);
    const double oy = held(o.Y);

    // A formula that does not parse keeps no program: every evaluation then
    // fails and the curve stays at y = 0.
    TParser parser;
    try {
        parser.SetExpression(expression);
    } catch (const EExpressionError&) {
    }

    if (right - left == 0)
        return;

    // The device area that can still be painted; columns and rows outside it
    // are not walked (one evaluation per visible column, whatever the zoom).
    TRect visible;
    const bool bounded = visibleBox(visible);
    const int64_t rox = Round64(ox);
    const int64_t roy = Round64(oy);
    int64_t visLeft, visRight, visTop, visBottom;
    if (bounded) {
        visLeft = visible.Left - 1;
        visRight = visible.Right + 1;
        visTop = visible.Top - 1;
        visBottom = visible.Bottom + 1;
    } else {
        visLeft = std::max<int64_t>(Round64(left), rox - MaxUnboundedSpan);
        visRight = std::min<int64_t>(Round64(right), rox + MaxUnboundedSpan);
        visTop = std::max<int64_t>(Round64(top), roy - MaxUnboundedSpan);
        visBottom = std::min<int64_t>(Round64(bottom), roy + MaxUnboundedSpan);
    }

    // The curve, inside the box.
    TRgnOwner clipRgn(CreateRectRgn(Clamp32(Round64(left)), Clamp32(Round64(top)), Clamp32(Round64(right)),
                                    Clamp32(Round64(bottom))));
    IntersectClip(clipRgn);

    const int64_t j0 = Round64(left - ox);
    const int64_t j1 = Round64(right - ox);
    const int64_t leftPx = Round64(left);
    // Device column of sample j is leftPx + (j - j0); keep those in view.
    const int64_t jFirst = std::max(j0, j0 + (visLeft - leftPx));
    const int64_t jLast = std::min(j1, j0 + (visRight - leftPx));
    if (jFirst <= jLast && s != 0 && std::isfinite(s)) {
        // Values far outside the box are held just beyond its visible edge:
        // each step is one column wide, so the visible part is unchanged.
        const double yLow = double(std::max<int64_t>(Round64(top), visTop)) - 1;
        const double yHigh = double(std::min<int64_t>(Round64(bottom), visBottom)) + 1;
        double y = 0;
        auto sample = [&](int64_t j) {
            try {
                y = parser.Evaluate(double(j) / s);
            } catch (const EExpressionError&) {
                // the previous value stands
            }
            const double dy = std::clamp(oy - double(Round64(y * s)), yLow, yHigh);
            return TPoint{Clamp32(leftPx + (j - j0)), Round(dy)};
        };
        const TPoint first = sample(jFirst);
        cv.MoveTo(first.X, first.Y);
        for (int64_t j = jFirst; j <= jLast; ++j) {
            const TPoint p = sample(j);
            cv.LineTo(p.X, p.Y);
        }
    }

    cv.Pen().Color = axisColor;

    std::optional<TFont> savedFont;
    const double h = ConvertedDim(4.0);
    if (labels) {
        savedFont = cv.Font();
        TFont f;
        f.Name = "Tahoma";
        f.Style = 0;
        f.Color = axisColor;
        f.Charset = GreekCharset;
        f.Height = Round(h);
        cv.Font() = f;
    }
    if (labelStep < 1.0 || std::isnan(labelStep))
        labelStep = 1.0;

    if (ticks || labels) {
        const int64_t S = Round64(s);
        const int64_t halfH = TruncTo<int64_t>(h / 2);
        auto tick = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
            cv.MoveTo(Clamp32(x1), Clamp32(y1));
            cv.LineTo(Clamp32(x2), Clamp32(y2));
        };
        auto label = [&](int64_t x, int64_t y, const std::string& text) {
            cv.TextOut(Clamp32(x), Clamp32(y), text);
        };
        // A step that rounds to no pixels marks nothing (there is nothing to
        // count the pixels by).
        auto every = [](int64_t r, int64_t step) { return step != 0 && r % step == 0; };

        // The y axis: rows above and below the origin, within the visible rows.
        const int64_t yStep = Round64(s * labelStep);
        const int64_t upEnd = std::min(Round64(oy - top), roy - visTop);
        for (int64_t r = std::max<int64_t>(0, roy - visBottom); r <= upEnd; ++r) {
            if (ticks && every(r, S))
                tick(rox - 2, roy - r, rox + 2, roy - r);
            if (labels && r != 0 && S != 0 && every(r, yStep))
                label(rox + 4, roy - r - halfH, std::to_string(r / S));
        }
        const int64_t downEnd = std::min(Round64(bottom - oy), visBottom - roy);
        for (int64_t r = std::max<int64_t>(0, visTop - roy); r <= downEnd; ++r) {
            if (ticks && every(r, S))
                tick(rox - 2, roy + r, rox + 2, roy + r);
            if (labels && r != 0 && S != 0 && every(r, yStep))
                label(rox + 4, roy + r - halfH, std::to_string(-(r / S)));
        }

        // The x axis, in units or in halves of π.
        double V = s;
        double xLabelStep = labelStep;
        if (piUnits) {
            V = double(Round64(s * std::numbers::pi / 2));
            xLabelStep *= 2;
        }
        const int64_t tickStep = Round64(V);
        const int64_t xStep = Round64(V * xLabelStep);
        const int64_t unit = piUnits ? Round64(2 * V) : tickStep;
        auto xText = [&](int64_t r, bool negative) {
            const int64_t n = r / unit;
            std::string t = std::to_string(negative ? -n : n);
            if (piUnits)
                t += PiSign;
            return t;
        };
        auto xLabel = [&](int64_t x, const std::string& text) {
            const int64_t w = cv.TextExtent(text).cx;
            label(x - w / 2, roy + 2, text);
        };
        const int64_t rightEnd = std::min(Round64(right - ox), visRight - rox);
        for (int64_t r = std::max<int64_t>(0, visLeft - rox); r <= rightEnd; ++r) {
            if (ticks && every(r, tickStep))
                tick(rox + r, roy - 2, rox + r, roy + 2);
            if (labels && r != 0 && unit != 0 && every(r, xStep))
                xLabel(rox + r, xText(r, false));
        }
        const int64_t leftEnd = std::min(Round64(ox - left), rox - visLeft);
        for (int64_t r = std::max<int64_t>(0, rox - visRight); r <= leftEnd; ++r) {
            if (ticks && every(r, tickStep))
                tick(rox - r, roy - 2, rox - r, roy + 2);
            if (labels && r != 0 && unit != 0 && every(r, xStep))
                xLabel(rox - r, xText(r, true));
        }
    }

    if (savedFont)
        cv.Font() = *savedFont;
    RestoreClip();
}

} // namespace orvane
