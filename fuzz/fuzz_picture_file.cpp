// Any bytes as a picture file of any format, through the loader that takes
// BMP files with our reader and every other format with Qt's image readers:
// a picture loads within the size and pixel limits, or fails with
// EBitmapFileError or EReadBudgetError; a loaded picture saves as BMP and
// reads back.
#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"

#include <QGuiApplication>

#include <cstdlib>

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    const std::string path = fuzz::WriteScratchFile("picture", data, size);
    QImage image;
    try {
        image = LoadPictureImageFile(path);
    } catch (const EBitmapFileError&) {
        return 0;
    } catch (const EReadBudgetError&) {
        return 0;
    }
    const int64_t pixels = int64_t(image.width()) * image.height();
    if (image.isNull() || pixels > DefaultPictureMaxPixels || image.width() > MaxPictureSide
        || image.height() > MaxPictureSide || !CompressedClaimPlausible(pixels, int64_t(size)))
        std::abort();
    // What loads, saves, and what is saved loads again.
    const std::vector<uint8_t> bmp = WriteBmpImage(image, 24);
    if (ReadBmpImage(bmp).size() != image.size())
        std::abort();
    return 0;
}
