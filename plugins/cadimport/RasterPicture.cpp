/*
 * Loads picture files for image entities, handing the decoded image over as a raster picture.
 */
#include "plugins/cadimport/RasterPicture.h"

#include "platform/BmpFile.h"

namespace orvane::cad {

std::unique_ptr<TRasterPicture> LoadRasterPicture(const std::string& path)
{
    return std::make_unique<TImagePicture>(LoadPictureImageFile(path));
}

} // namespace orvane::cad
