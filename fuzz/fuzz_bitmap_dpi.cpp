// Any bytes as a BMP file whose resolution is asked for: the answer is 0 or a
// positive number of dots per inch, from the headers alone.
#include "fuzz/ScratchFile.h"
#include "platform/PictureFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = orvane::fuzz::WriteScratchFile("resolution.bmp", data, size);
    if (orvane::GetBitmapFileDPI(path) < 0)
        std::abort();
    return 0;
}
