#pragma once
// Raster pictures for image definitions, decoded by the program's picture
// readers (BMP by our own reader, the other formats by Qt's) within the
// pixel budget of the drawing's read. A converter loads them only when it
// is given a loader: LoadRasterPicture is the one the program gives.

#include "plugins/cadimport/Viewport.h"

#include <QImage>

#include <memory>
#include <string>

namespace orvane::cad {

class TImagePicture : public TRasterPicture {
public:
    explicit TImagePicture(QImage image) : Image(std::move(image)) {}
    bool Empty() const override { return Image.isNull(); }
    QImage Image;
};

// The picture in the file at Path; raises the picture readers' errors for
// a file that cannot be opened or read, or that needs more pixels than the
// read has left.
std::unique_ptr<TRasterPicture> LoadRasterPicture(const std::string& path);

} // namespace orvane::cad
