// Printing the page: whole, tiled, through a metafile; the test page; the
// print preview.

#include "drawing/QVDrawing.h"

namespace orvane {

void TQVDrawing::PrintDrawing(const std::string&) {}
void TQVDrawing::PrintByTiling(const std::string&, double, double) {}
void TQVDrawing::PrintDrawingAsWmf(const std::string&) {}
void TQVDrawing::PrnStartJob(const std::string&) {}
void TQVDrawing::PrnDoJob(bool) {}
void TQVDrawing::PrnAbortJob() {}
void TQVDrawing::PrnEndJob() {}
void TQVDrawing::PrintTestPage() {}
void TQVDrawing::PrintPreview() {}

} // namespace orvane
