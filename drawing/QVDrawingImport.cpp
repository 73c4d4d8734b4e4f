// DXF import and export, and importing another drawing as a group.

#include "drawing/QVDrawing.h"

namespace orvane {

void TQVDrawing::ImportDXF(const std::string&, bool, bool) {}
void TQVDrawing::ExportAsDxf(const std::string&) {}
TFigure* TQVDrawing::ImportDrawing(int, const std::string&)
{
    return nullptr;
}

} // namespace orvane
