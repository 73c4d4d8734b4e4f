// Any bytes loaded as an R13, R14 or R2000 DWG file: the input's own
// version string is kept unless it names R11/R12 or R2004, which have
// targets of their own; the first byte's low bit asks for the preview only.

#include "fuzz/DwgFuzz.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 6, "AC1009") == 0 || bytes.compare(0, 6, "AC1018") == 0)
        return 0;
    orvane::cad::fuzz::LoadAndWalk(bytes, nullptr, size > 7 && (data[7] & 1));
    return 0;
}
