// Any bytes as a layer record read for a drawing whose host keeps data with
// its layers: the record's user data block goes to the host (which reads it
// as its own tagged record), and the layer with that data keeps the round
// trip (tests/support/RecordRoundTrip.h): a break of it aborts with a
// message. Only read errors may come out.
#include "fuzz/OffscreenGui.h"
#include "figures/Layer.h"
#include "geometry/TaggedStream.h"
#include "tests/support/FakeDrawing.h"
#include "tests/support/RecordRoundTrip.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvane;

namespace {

// What a host keeps with a layer: the properties of its data block.
struct THostData : TLayerObject {
    std::vector<uint8_t> bytes;
};

// A drawing whose host gives every layer an object and stores its bytes.
class THostDrawing : public test::FakeDrawing {
public:
    void FireLayerInitData(TLayer* layer) override { layer->UserData = std::make_unique<THostData>(); }
    void FireLayerSaveData(TLayer* layer, TMemoryStream& stream) override
    {
        auto* data = static_cast<THostData*>(layer->UserData.get());
        if (!data->bytes.empty())
            stream.WriteBuffer(data->bytes.data(), int64_t(data->bytes.size()));
    }
    void FireLayerLoadData(TLayer* layer, TMemoryStream& stream) override
    {
        // The host reads its data as a tagged record of its own and keeps
        // what read; a damaged block is its own business.
        auto* data = static_cast<THostData*>(layer->UserData.get());
        try {
            ReadTaggedProperties(stream, [](const TTaggedProperty&) {});
        } catch (const ETaggedStreamError&) {
        }
        data->bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
    }
};

} // namespace

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static THostDrawing drawing;
    TMemoryStream in(std::span<const uint8_t>(data, size));
    try {
        TLayer::ReadLayer(in, nullptr, &drawing);
    } catch (const ETaggedStreamError&) {
        return 0;
    }
    if (!in.AtEnd())
        std::abort();
    if (const std::string why = test::LayerRoundTrip({data, size}, &drawing); !why.empty()) {
        std::fprintf(stderr, "layer record round trip with user data: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
