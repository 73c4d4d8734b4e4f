/*
 * Works out how a page meets a sheet, with plain arithmetic and no device: the corners it is
 * played into, the tiles that cover it and the sheet's place in the preview. The first two work in
 * millimetres; the preview goes from printer dots to screen pixels, after replacing metrics it
 * could not divide by. No state is kept between calls.
 */
#include "drawing/PrintLayout.h"

#include "platform/Round.h"

#include <algorithm>
#include <cmath>

namespace orvane {

TMetafileCorners ChooseMetafileCorners(double pw, double ph, double width, double height)
{
    const double w = width, h = height;
    TMetafileCorners c;
    auto set = [&](TDoublePoint a, TDoublePoint b, TDoublePoint p3, TDoublePoint d) {
        c.Corner[0] = a;
        c.Corner[1] = b;
        c.Corner[2] = p3;
        c.Corner[3] = d;
    };
    // A quarter turn: the page's width W runs down the sheet and its height H across it, starting
    // from the corner (H, 0).
    const auto turned = [&] { set(DoublePoint(h, 0), DoublePoint(h, w), DoublePoint(0, w), DoublePoint(0, 0)); };
    if (pw < w && ph > h) {
        turned();
        // The turned page runs down the sheet for W mm: the rest of it goes
        // on further sheets, a sheet's height at a time.
        if (w - 50 > ph && ph > 0) {
            // The first sheet is not counted: W = 1000 on a height of 287 gives ceil(3.48) - 1 = 3
            // more. The clamp comes before the cast, since a double too large for an int has no
            // defined result.
            const double parts = std::ceil(w / ph) - 1;
            c.ExtraParts = std::isfinite(parts) ? int(std::clamp(parts, 0.0, 1000.0)) : 0;
        }
    } else if (pw > w && ph < h) {
        turned();
    } else if (pw < w - 10 && ph < h - 10) {
        set(DoublePoint(0, 0), DoublePoint(pw, 0), DoublePoint(pw, ph), DoublePoint(0, ph));
    } else if (pw > ph && w > h) {
        const double dx = ph - h - 10;
        set(DoublePoint(dx, 0), DoublePoint(w + dx, 0), DoublePoint(w + dx, h), DoublePoint(dx, h));
    } else {
        set(DoublePoint(0, 0), DoublePoint(w, 0), DoublePoint(w, h), DoublePoint(0, h));
    }
    return c;
}

bool ComputeTiling(double sheetWidth, double sheetHeight, double workWidth, double workHeight, TTiling& tiling)
{
    // Written as a negated test so that NaN, which fails every comparison, is turned away too.
    if (!(sheetWidth > 2 && sheetHeight > 2) || !std::isfinite(sheetWidth) || !std::isfinite(sheetHeight))
        return false;
    auto axis = [](double sheet, double work, int& count, double& step) {
        if (sheet >= work) {
            count = 1;
            step = sheet;
            return;
        }
        step = sheet - 2;
        // Rounds up: a sheet of 200 and a page of 500 give a step of 198 and 697 / 198 = 3.52, so
        // 3 tiles, which reach 3 × 198 + 2 = 596.
        count = std::max(1, Trunc((work + step - 1) / step));
    };
    axis(sheetHeight, workHeight, tiling.Rows, tiling.StepY);
    axis(sheetWidth, workWidth, tiling.Columns, tiling.StepX);
    return true;
}

TPrinterMetrics UsablePreviewMetrics(const TPrinterMetrics& metrics)
{
    const TPrinterMetrics& m = metrics;
    if (m.PhysicalWidth > 0 && m.PhysicalHeight > 0 && m.ResolutionX > 0 && m.ResolutionY > 0)
        return m;
    TPrinterMetrics a4;
    a4.Name = m.Name;
    a4.ResolutionX = a4.ResolutionY = 300;
    // 210 mm / 25.4 × 300 is 2480 dots; likewise 297 mm gives 3508 and the 5-mm margin 59.
    a4.PhysicalWidth = 2480;
    a4.PhysicalHeight = 3508;
    a4.PhysicalOffsetX = a4.PhysicalOffsetY = 59;
    a4.PageWidth = a4.PhysicalWidth - 2 * a4.PhysicalOffsetX;
    a4.PageHeight = a4.PhysicalHeight - 2 * a4.PhysicalOffsetY;
    return a4;
}

TPreviewLayout ComputePreviewLayout(int width, int height, const TPrinterMetrics& metrics)
{
    const TPrinterMetrics m = UsablePreviewMetrics(metrics);
    TPreviewLayout l;
    // The smaller ratio lets the whole sheet fit with 10 pixels to spare; a box under 10 pixels
    // gives 0, not a negative scale. A4 in 471 × 511 takes 501 / 3508 = 0.143, a sheet of 354 ×
    // 501.
    const double s = std::max(0.0, std::min((width - 10.0) / m.PhysicalWidth, (height - 10.0) / m.PhysicalHeight));
    l.PageWidth = Round(m.PhysicalWidth * s);
    l.PageHeight = Round(m.PhysicalHeight * s);
    l.MarginX = std::max(3, Round(m.PhysicalOffsetX * s));
    l.MarginY = std::max(3, Round(m.PhysicalOffsetY * s));
    l.Left = (width - l.PageWidth) / 2;
    l.Top = (height - l.PageHeight) / 2;
    // Taken from the rounded width, so the drawing's scale matches the sheet as painted: 354 × 300
    // / 2480 / 25.4 is about 1.69.
    l.PixelsPerMM = double(l.PageWidth) * m.ResolutionX / m.PhysicalWidth / 25.4;
    return l;
}

} // namespace orvane
