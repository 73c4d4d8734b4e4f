// Any bytes loaded as an R2004 DWG file: the page container is unscrambled,
// its maps read and its pages decompressed before the objects are read.

#include "fuzz/DwgFuzz.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvane::cad::fuzz::LoadAndWalk(std::string(reinterpret_cast<const char*>(data), size), "AC1018",
                                   size > 7 && (data[7] & 1));
    return 0;
}
