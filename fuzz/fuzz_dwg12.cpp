// Any bytes loaded as an R11/R12 DWG file.

#include "fuzz/DwgFuzz.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvane::cad::fuzz::LoadAndWalk(std::string(reinterpret_cast<const char*>(data), size), "AC1009", false);
    return 0;
}
