// Feeds arbitrary bytes to the BMP reader at its real limits: it must refuse
// what it cannot read with EBitmapFileError (or EReadBudgetError past the
// read's pixel budget), never read outside the bytes, and never allocate a
// picture its data cannot describe. What it reads writes and reads back.
#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    try {
        const TBmpHeader header = ReadBmpHeader(data, size);
        const QImage image = ReadBmpImage(data, size);
        const int64_t pixels = int64_t(image.width()) * image.height();
        check(image.width() == header.Width && image.height() == header.Height);
        check(pixels <= DefaultPictureMaxPixels);
        if (header.Compression == BI_RLE8 || header.Compression == BI_RLE4)
            check(CompressedClaimPlausible(pixels, int64_t(size)));
        else
            check(pixels <= int64_t(size) * 8);
        const std::vector<uint8_t> again = WriteBmpImage(image, 24);
        check(ReadBmpImage(again) == image);
    } catch (const EBitmapFileError&) {
    } catch (const EReadBudgetError&) {
    }
    // The stream form: the header's size field decides how much is read.
    try {
        TMemoryStream stream(std::span<const uint8_t>(data, size));
        (void)ReadBmpImage(stream);
    } catch (const EBitmapFileError&) {
    } catch (const EReadBudgetError&) {
    }
    return 0;
}
