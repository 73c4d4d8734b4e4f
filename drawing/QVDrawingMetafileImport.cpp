// Metafiles entering the drawing: whole, as one metafile figure, or turned
// into editable figures by the metafile format of the registered file
// formats (one selected group, one undo step).

#include "drawing/QVDrawing.h"

#include "document/FileFormats.h"
#include "figures/WMFObject.h"
#include "platform/Metafile.h"

namespace orvane {

namespace {

// The registered import of Extension on the drawing; the metafile in memory
// when given, else the file. The group made, or null.
TFigure* importMetafile(TQVDrawing& drawing, const char* extension, const std::string& fileName,
                        const TMetafile* metafile, int layer, double x, double y)
{
    // Without the format nothing comes in.
    const TFileFormat* format = FindFileFormat(extension);
    if (!format || !format->Import)
        return nullptr;
    TImportRequest request;
    request.Layer = layer;
    request.X = x;
    request.Y = y;
    request.Metafile = metafile;
    request.DotsPerMil = drawing.DotsPerMilOrig();
    // The model tells of the group as it goes in (OnObjectInserted) and
    // marks the drawing changed.
    TFigure* group = format->Import(drawing.Model(), fileName, request).Group;
    drawing.Refresh();
    return group;
}

} // namespace

TFigure* TQVDrawing::InsertMetafileFigure(int layer, const TMetafile& metafile, bool select, double x, double y)
{
    auto figure = TWMFObject::CreateFromMetafile(metafile, x, y, model_->LayerOrBase(layer), true, model_.get());
    TFigure* raw = model_->InsertMadeFigure(std::move(figure), select, false);
    Refresh();
    return raw;
}

TFigure* TQVDrawing::InsertWMF(int layer, double x, double y, const std::string& fileName, bool select)
{
    auto figure = TWMFObject::CreateFromFile(fileName, x, y, model_->LayerOrBase(layer), true, model_.get());
    TFigure* raw = model_->InsertMadeFigure(std::move(figure), select, false);
    Refresh();
    return raw;
}

TFigure* TQVDrawing::ImportWMF(int layer, const std::string& fileName, bool select)
{
    (void)select; // every figure made is selected: the import makes one selected group
    TFigure* group = importMetafile(*this, ".wmf", fileName, nullptr, layer, -1, -1);
    Updated = true;
    return group;
}

TFigure* TQVDrawing::ImportEnhMetafile(int layer, const TMetafile& metafile, int flag, double x, double y)
{
    (void)flag; // every figure made is selected: the import makes one selected group
    return importMetafile(*this, ".emf", std::string(), &metafile, layer, x, y);
}

} // namespace orvane
