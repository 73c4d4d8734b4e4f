// Feeds arbitrary bytes to the embedded object container's stored-form
// reader: it must refuse a damaged form with EOleError (leaving the container
// as it was), keep another program's bytes verbatim, and write back what it read.
#include "platform/OleContainer.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvane::TMFSOle ole;
    try {
        ole.LoadFromBytes(data, size);
        const std::vector<uint8_t> again = ole.SaveToBytes();
        orvane::TMFSOle copy;
        copy.LoadFromBytes(again);
        if (copy.SaveToBytes() != again)
            std::abort();
        if (ole.IsForeign() && again != std::vector<uint8_t>(data, data + size))
            std::abort();
    } catch (const orvane::EOleError&) {
        if (ole.HasObject())
            std::abort();
    }
    try {
        orvane::TMemoryStream stream(std::span<const uint8_t>(data, size));
        orvane::TMFSOle fromStream;
        fromStream.LoadFromStream(stream);
    } catch (const orvane::EOleError&) {
    } catch (const orvane::EStreamError&) {
    }
    return 0;
}
