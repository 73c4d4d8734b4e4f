// Any bytes decompressed as one page of an R2004 DWG file. The first two
// bytes give the page's share (little-endian), the rest is the page. The
// page ends with its output or with the DWG error; it never writes outside
// its share, and the share is always appended whole.

#include "plugins/cadimport/Dwg2004.h"
#include "plugins/cadimport/DwgBits.h"

#include <cstdlib>
#include <string>

using namespace orvane::cad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t maxOut = size_t(data[0]) | size_t(data[1]) << 8;
    const size_t share = maxOut < PageShare2004 ? maxOut : PageShare2004;
    std::string out = "head";
    try {
        const size_t produced = Decompress2004(out, data + 2, size - 2, maxOut);
        if (produced > share || out.size() != 4 + share || out.compare(0, 4, "head") != 0)
            std::abort();
    } catch (const EdwgError&) {
    }
    return 0;
}
