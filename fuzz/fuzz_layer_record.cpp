// Feeds arbitrary bytes to the layer record reader. Only tagged-stream errors
// may come out; a layer that reads back writes a record that reads back to
// the same layer and the same bytes.

#include "figures/Layer.h"
#include "geometry/TaggedStream.h"

#include <cstdlib>
#include <vector>

using namespace orvane;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<uint8_t> recordOf(TLayer& layer)
{
    TMemoryStream s;
    TLayer::WriteLayer(layer, s, nullptr);
    return {s.Bytes().begin(), s.Bytes().end()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream in(std::span<const uint8_t>(data, size));
    std::unique_ptr<TLayer> layer;
    try {
        layer = TLayer::ReadLayer(in, nullptr, nullptr);
    } catch (const ETaggedStreamError&) {
        return 0;
    }
    check(in.AtEnd());
    check(layer->Name.size() <= 4 * MaxLayerNameLength);

    const std::vector<uint8_t> first = recordOf(*layer);
    TMemoryStream again(first);
    auto back = TLayer::ReadLayer(again, nullptr, nullptr);
    check(back->Name == layer->Name && back->LayerText == layer->LayerText && back->Mode == layer->Mode &&
          back->LayerParam == layer->LayerParam && back->WorkWidth == layer->WorkWidth &&
          back->WorkHeight == layer->WorkHeight);
    check(recordOf(*back) == first);
    return 0;
}
