/*
 * Writes a layer stack to a stream and builds it again, and chooses what the editor starts with.
 * SaveLayers and LoadLayers must handle the fields in the same order, since nothing in the stream
 * marks them. LoadLayers checks sizes and counts before it builds from them and leaves by
 * exception on damage; OpenPicture catches that and falls back to the bitmap, then to a blank
 * canvas.
 */
#include "plugins/tintory/LayerStream.h"

#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace orvane::paint {

namespace {

// The smallest layer record: two flags, three integers, the name's 0 byte
// and a BMP file header with the smallest (core) header.
constexpr int64_t MinRecordBytes = 2 + 12 + 1 + BmpFileHeaderSize + BmpCoreHeaderSize;

[[noreturn]] void damaged(const char* what)
{
    throw ELayerStreamError(std::string("Damaged layer stream: ") + what);
}

} // namespace

void SaveLayers(TStream& stream, const TLayerStack& layers)
{
    stream.WriteInt32(layers.Width());
    stream.WriteInt32(layers.Height());
    stream.WriteInt32(layers.Count());
    for (int i = layers.Count() - 1; i >= 0; --i) {
        const TPaintLayer& layer = layers.At(i);
        stream.WriteUInt8(layer.Transparent ? 1 : 0);
        stream.WriteUInt8(layer.Visible ? 1 : 0);
        stream.WriteInt32(layer.Opacity);
        stream.WriteInt32(layer.Left());
        stream.WriteInt32(layer.Top());
        // A name never holds a 0 byte on disk: it would end the name there
        // and the rest would be read as the bitmap.
        const std::string& name = layer.Name;
        // Without a 0 byte find returns npos, and the minimum turns that into the whole length.
        const size_t n = std::min(name.find('\0'), name.size());
        stream.WriteBuffer(name.data(), int64_t(n));
        stream.WriteUInt8(0);
        WriteBmpImage(stream, layer.Bitmap, 24);
    }
}

std::unique_ptr<TLayerStack> LoadLayers(TStream& stream)
{
    TReadScope read;
    stream.SetPosition(0);
    if (stream.Remaining() < 12)
        damaged("too short");
    const int32_t width = stream.ReadInt32();
    const int32_t height = stream.ReadInt32();
    const int32_t count = stream.ReadInt32();
    // The product is formed in 64 bits, where two large sides cannot overflow.
    if (width <= 0 || height <= 0 || width > MaxLayerSide || height > MaxLayerSide
        || int64_t(width) * height > MaxLayerPixels)
        damaged("canvas size");
    // The canvas and the view the editor makes of this size.
    ChargeReadPixels(2 * int64_t(width) * height);
    // Divides the bytes left instead of multiplying the count, so that a huge count cannot
    // overflow. Each record is checked again in the loop, since names and bitmaps take more than
    // the minimum.
    if (count > 0 && count > stream.Remaining() / MinRecordBytes)
        damaged("layer count");
    auto layers = std::make_unique<TLayerStack>(width, height);
    for (int32_t i = 0; i < count; ++i) {
        if (stream.Remaining() < MinRecordBytes)
            damaged("truncated layer");
        const bool transparent = stream.ReadUInt8() == 1;
        const bool visible = stream.ReadUInt8() == 1;
        const int32_t opacity = stream.ReadInt32();
        const int32_t left = stream.ReadInt32();
        const int32_t top = stream.ReadInt32();
        std::string name;
        for (;;) {
            if (stream.Remaining() <= 0)
                damaged("layer name");
            const char c = char(stream.ReadUInt8());
            if (c == '\0')
                break;
            name += c;
        }
        QImage bitmap = ReadBmpImage(stream, MaxLayerPixels);
        // Widened before abs, because the smallest 32-bit value has no positive counterpart in 32
        // bits.
        if (std::abs(int64_t(left)) > MaxLayerPosition || std::abs(int64_t(top)) > MaxLayerPosition)
            damaged("layer position");
        TPaintLayer& layer = layers->AddLayer(std::move(bitmap), name, left, top);
        layer.Transparent = transparent;
        // An opacity out of range is brought to the nearest end and does not count as damage.
        layer.Opacity = std::clamp(opacity, 0, 100);
        layer.Visible = visible;
    }
    return layers;
}

std::unique_ptr<TLayerStack> OpenPicture(const QImage* bitmap, TStream* stream, bool& damaged)
{
    damaged = false;
    if (stream) {
        try {
            return LoadLayers(*stream);
        } catch (const std::runtime_error&) {
            // Goes on to the bitmap below. Exceptions of other kinds, such as a failed allocation,
            // pass on to the caller.
            damaged = true;
        }
    }
    if (bitmap && !bitmap->isNull()) {
        auto layers = std::make_unique<TLayerStack>(bitmap->width(), bitmap->height());
        // The copy gives the layer pixels of its own, apart from the caller's bitmap.
        layers->AddLayer(ToPaintImage(*bitmap).copy(), "BackGround", 0, 0);
        return layers;
    }
    // A new picture: a white canvas of one layer, ready to paint on.
    auto layers = std::make_unique<TLayerStack>(500, 500);
    layers->AddLayer(NewPaintImage(500, 500), "BackGround", 0, 0);
    return layers;
}

} // namespace orvane::paint
