// Feeds arbitrary bytes to the layer record reader. Only tagged-stream errors
// may come out, and the record is read to its end; a layer that reads keeps
// the round trip (tests/support/RecordRoundTrip.h): a break of it aborts
// with a message.

#include "figures/Layer.h"
#include "geometry/TaggedStream.h"
#include "tests/support/RecordRoundTrip.h"

#include <cstdio>
#include <cstdlib>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream in(std::span<const uint8_t>(data, size));
    std::unique_ptr<TLayer> layer;
    try {
        layer = TLayer::ReadLayer(in, nullptr, nullptr);
    } catch (const ETaggedStreamError&) {
        return 0;
    }
    if (!in.AtEnd() || layer->Name.size() > 4 * MaxLayerNameLength)
        std::abort();
    if (const std::string why = test::LayerRoundTrip({data, size}); !why.empty()) {
        std::fprintf(stderr, "layer record round trip: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
