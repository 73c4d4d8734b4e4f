#pragma once
// The arithmetic of printing and of the print preview, apart from any
// device: where the page's metafile lands on a sheet, how the page is tiled,
// and where the preview draws the sheet.

#include "geometry/WorldTypes.h"
#include "platform/Printer.h"

namespace orvane {

// The four world corners (mm) that the page's metafile is played into, and
// how many further sheets carry the rest of a turned page.
struct TMetafileCorners {
    TDoublePoint Corner[4];
    int ExtraParts = 0;
};

// Pw, Ph: the printable area in mm; Width, Height: the page (WorkWidth,
// WorkHeight). A page taller than the sheet but narrower goes turned by a
// quarter; a much larger one is shrunk onto the sheet.
TMetafileCorners ChooseMetafileCorners(double pw, double ph, double width, double height);

// The rows and columns of tiles of Sheet mm (width, height) that cover the
// page; the tiles overlap by 2 mm, so the step is the sheet less 2 mm where
// more than one tile is needed. Step gives that step (the sheet itself for
// a single tile). Sheets of 2 mm or less have no tiling: false.
struct TTiling {
    int Rows = 1;
    int Columns = 1;
    double StepX = 0;
    double StepY = 0;
};
bool ComputeTiling(double sheetWidth, double sheetHeight, double workWidth, double workHeight, TTiling& tiling);

// Where the print preview draws the sheet in a paint box of Width × Height
// pixels, for a printer's metrics. Metrics that describe no sheet (zero or
// negative sizes or resolutions) stand for A4 at 300 dpi with 5-mm margins.
struct TPreviewLayout {
    // The sheet's rectangle and its unprintable margins, in paint-box pixels.
    int Left = 0, Top = 0, PageWidth = 0, PageHeight = 0;
    int MarginX = 0, MarginY = 0;
    // Screen pixels per millimetre of the sheet.
    double PixelsPerMM = 0;
};
TPreviewLayout ComputePreviewLayout(int width, int height, const TPrinterMetrics& metrics);
// The metrics the preview uses: Metrics, or the default sheet when they describe none.
TPrinterMetrics UsablePreviewMetrics(const TPrinterMetrics& metrics);

} // namespace orvane
