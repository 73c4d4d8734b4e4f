#pragma once
// Printing the page on the current printer: whole, tiled, through a
// metafile; jobs run page by page by a host; the test page. The widget
// holds one TDrawingPrinting and publishes its operations under the
// component's names (QVDrawing.h), with the print preview beside them.
//
// Every print operation leaves the tile origins, the page shift and the pen
// width factor as it found them (0, 0, 0 and normally 1), also when a figure
// or the printer throws; a job that an operation opened itself is aborted
// then. The engine goes back to the view's target and mapping afterwards.
// The page goes on the sheet through the exports' whole-page mapping
// (QVDrawingExport.h), directly or, with WmfPrinting, through a metafile.

#include <string>

namespace orvane {

class TQVDrawing;

class TDrawingPrinting {
public:
    explicit TDrawingPrinting(TQVDrawing& drawing) : drawing_(drawing) {}
    TDrawingPrinting(const TDrawingPrinting&) = delete;
    TDrawingPrinting& operator=(const TDrawingPrinting&) = delete;

    // On one sheet, or tiled when AutoTilePrint is on, the page is larger
    // than the sheet and WmfPrinting is off.
    void PrintDrawing(const std::string& title);
    // Tiles of PageWidth × PageHeight mm, overlapping by 2 mm.
    void PrintByTiling(const std::string& title, double pageWidth, double pageHeight);
    void PrintDrawingAsWmf(const std::string& title);
    // A job a host runs: started, the page printed (on a new sheet when
    // NewPage), aborted or ended.
    void StartJob(const std::string& title);
    void DoJob(bool newPage);
    void AbortJob();
    void EndJob();
    // The printer's coordinate system: five marked points.
    void PrintTestPage();

private:
    TQVDrawing& drawing_;
};

} // namespace orvane
