// Feeds arbitrary bytes to the paint editor's layer stream reader, as a
// figure's custom stream reaches it: it must refuse what it cannot read with
// a read error, never read outside the bytes, and keep every canvas and
// bitmap within its limits. What it reads composes, writes and reads back.
#include "plugins/tintory/LayerStream.h"

#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    using namespace orvane::paint;
    try {
        TMemoryStream stream(std::span<const uint8_t>(data, size));
        const auto layers = LoadLayers(stream);
        check(layers->Width() > 0 && layers->Height() > 0);
        check(int64_t(layers->Width()) * layers->Height() <= MaxLayerPixels);
        for (int i = 0; i < layers->Count(); ++i) {
            const TPaintLayer& l = layers->At(i);
            check(l.Opacity >= 0 && l.Opacity <= 100);
            check(int64_t(l.Bitmap.width()) * l.Bitmap.height() <= MaxLayerPixels);
        }
        // Composing walks every layer's pixels; keep the canvas small here.
        if (int64_t(layers->Width()) * layers->Height() <= 256 * 256)
            (void)layers->Compose(true);
        TMemoryStream again;
        SaveLayers(again, *layers);
        const auto back = LoadLayers(again);
        check(back->Count() == std::max(0, layers->Count()));
        for (int i = 0; i < back->Count(); ++i)
            check(back->At(i).Bitmap == layers->At(i).Bitmap && back->At(i).Left() == layers->At(i).Left());
    } catch (const ELayerStreamError&) {
    } catch (const EReadError&) {
    } catch (const EBitmapFileError&) {
    }
    return 0;
}
