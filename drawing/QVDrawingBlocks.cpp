// Block files: writing the selection as a block, inserting block files,
// counting blocks, block previews.

#include "drawing/QVDrawing.h"

#include "platform/Metafile.h"

namespace orvane {

void TQVDrawing::MakeSelectionBlock(const std::string&) {}
TFigure* TQVDrawing::InsertBlockwithFileName(int, const std::string&, double, double)
{
    return nullptr;
}
void TQVDrawing::SetBlockInfo(TFigure*, const std::string&) {}
int TQVDrawing::CountBlock(const std::string&) const
{
    return 0;
}
std::unique_ptr<TMetafile> TQVDrawing::BlockFileToMetafile(const std::string&)
{
    return nullptr;
}

} // namespace orvane
