// Any bytes as a Windows metafile without a placeable header, as a clipboard
// picture hands it over: the caller gives the picture's box and its logical
// units per inch (taken from the first bytes here). The picture loads or
// fails with EMetafileError; a loaded one saves as EMF, loads back to the
// same records and plays onto a canvas.
#include "fuzz/OffscreenGui.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"

#include <QGuiApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    FuzzedDataProvider in(data, size);
    const bool withBox = in.ConsumeBool();
    const TRect box{in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                    in.ConsumeIntegral<int32_t>()};
    const int unitsPerInch = in.ConsumeIntegral<int16_t>();
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    TMetafile mf;
    try {
        mf.LoadFromWmfBytes(bytes.data(), bytes.size(), withBox ? &box : nullptr, unitsPerInch);
    } catch (const EMetafileError&) {
        return 0;
    }
    TMetafile back;
    back.LoadFromBytes(mf.SaveToBytes());
    if (back.Records() != mf.Records())
        std::abort();
    TMetafile out;
    TMetafileCanvas canvas(out, 4, 4);
    PlayMetafile(canvas, mf, {0, 0, 200, 150});
    return 0;
}
