// Feeds arbitrary bytes to the paint editor's JPEG reader: it must refuse
// what it cannot read with EJpegError (or EReadBudgetError past the read's
// pixel budget), never read outside the bytes, and never allocate a picture
// its data cannot describe.
#include "plugins/tintory/JpegFile.h"
#include "plugins/tintory/PaintLayers.h"

#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    try {
        TReadScope read;
        const QImage image = paint::ReadJpegImage(data, size);
        const int64_t pixels = int64_t(image.width()) * image.height();
        if (pixels > paint::MaxLayerPixels || !CompressedClaimPlausible(pixels, int64_t(size)))
            std::abort();
    } catch (const paint::EJpegError&) {
    } catch (const EReadBudgetError&) {
    }
    return 0;
}
