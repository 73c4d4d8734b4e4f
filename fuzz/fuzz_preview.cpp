// Feeds arbitrary bytes to the drawing-file preview reader: anything that is
// not a well-formed preview must give a null picture, never a crash, an
// out-of-bounds read or an oversized allocation.
#include "platform/PictureFiles.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvane::TMemoryStream stream(std::span<const uint8_t>(data, size));
    QImage image = orvane::ReadDrawingPreviewImage(stream);
    if (!image.isNull() && int64_t(image.width()) * image.height() > orvane::MaxPreviewPixels)
        __builtin_trap();
    return 0;
}
