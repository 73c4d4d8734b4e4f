// Feeds arbitrary bytes to the BMP reader: it must refuse what it cannot read
// with EBitmapFileError and never read outside the bytes or allocate past its limit.
#include "platform/BmpFile.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        // A smaller pixel limit keeps run-length pictures fast to fill.
        orvane::TBmpHeader header = orvane::ReadBmpHeader(data, size, int64_t(1) << 22);
        (void)header;
        QImage image = orvane::ReadBmpImage(data, size, int64_t(1) << 22);
        if (image.width() > 0) {
            std::vector<uint8_t> again = orvane::WriteBmpImage(image, 24);
            (void)orvane::ReadBmpImage(again);
        }
    } catch (const orvane::EBitmapFileError&) {
    }
    // The stream form: the header's size field decides how much is read.
    try {
        orvane::TMemoryStream stream(std::span<const uint8_t>(data, size));
        (void)orvane::ReadBmpImage(stream, int64_t(1) << 22);
    } catch (const orvane::EBitmapFileError&) {
    }
    return 0;
}
