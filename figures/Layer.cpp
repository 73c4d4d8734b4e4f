/*
 * Keeps a layer's properties and turns them into a tagged record and back. On reading, each
 * property is sent by its payload kind to the integer setter, the text setter or the host data
 * loader, and each of these passes over tags it does not know. The constructor and the reader both
 * set the name through SetName, so the length limit holds for either.
 */
#include "figures/Layer.h"

#include "figures/DrawingServices.h"
#include "geometry/TaggedStream.h"
#include "platform/ReadBudget.h"

namespace orvane {

namespace {

// The first Count characters of Text; a UTF-8 sequence is never cut in two
// (a stray continuation byte counts as a character of its own).
std::string firstCharacters(std::string_view text, size_t count)
{
    // Here i counts bytes and chars counts characters: for the bytes 61 C3 A9 62 and a count of 2,
    // i goes 0, 1, 3, and three bytes are returned.
    size_t i = 0;
    for (size_t chars = 0; i < text.size() && chars < count; ++chars) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        size_t k = 1;
        // A sequence broken off early ends at the first byte that is no continuation, and still
        // counts as one character. Since k is at least 1, the outer loop always advances.
        while (k < len && i + k < text.size() && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80)
            ++k;
        i += k;
    }
    return std::string(text.substr(0, i));
}

} // namespace

TLayer::TLayer(std::string_view name)
{
    SetName(name);
}

void TLayer::SetName(std::string_view name)
{
    Name = firstCharacters(name, MaxLayerNameLength);
}

void TLayer::SetIntProperty(uint8_t tag, int32_t value)
{
    switch (tag) {
    case ltLayerParam: LayerParam = value; break;
    case ltWorkWidth: WorkWidth = value; break;
    case ltWorkHeight: WorkHeight = value; break;
    // ReadLayer widens byte properties to int so that they share this switch; the cast narrows the
    // mode again.
    case ltMode: Mode = static_cast<uint8_t>(value); break;
    default: break;
    }
}

void TLayer::SetTextProperty(uint8_t tag, std::string_view text)
{
    switch (tag) {
    case ltName: SetName(text); break;
    case ltLayerText: LayerText = std::string(text); break;
    default: break;
    }
}

void TLayer::WriteLayer(TLayer& layer, TStream& stream, TDrawingServices* drawing)
{
    WriteTaggedString(ltName, stream, layer.Name);
    WriteTaggedString(ltLayerText, stream, layer.LayerText);
    WriteTaggedByte(ltMode, stream, layer.Mode);
    // The integers can be left out when 0 because a newly made layer already holds 0 in them.
    if (layer.LayerParam != 0)
        WriteTaggedInt(ltLayerParam, stream, layer.LayerParam);
    if (layer.WorkWidth != 0)
        WriteTaggedInt(ltWorkWidth, stream, layer.WorkWidth);
    if (layer.WorkHeight != 0)
        WriteTaggedInt(ltWorkHeight, stream, layer.WorkHeight);
    if (layer.UserData && drawing) {
        // The host writes into a buffer first, so that an empty result leaves no block in the
        // record.
        TMemoryStream data;
        drawing->FireLayerSaveData(&layer, data);
        if (data.Size() > 0)
            WriteTaggedStream(ltUserData, stream, data);
    }
}

std::unique_ptr<TLayer> TLayer::ReadLayer(TStream& stream, TQVDrawEngine* engine, TDrawingServices* drawing)
{
    TReadScope read;
    auto layer = std::make_unique<TLayer>();
    layer->Engine = engine;
    // This must come before the properties are read, so that values in the record replace those
    // the host sets here.
    if (drawing)
        drawing->FireLayerInitData(layer.get());
    ReadTaggedProperties(stream, [&](const TTaggedProperty& p) {
        switch (p.Kind) {
        case TTagKind::tkInt: layer->SetIntProperty(p.Tag, p.IntValue); break;
        case TTagKind::tkByte: layer->SetIntProperty(p.Tag, p.ByteValue); break;
        case TTagKind::tkString: layer->SetTextProperty(p.Tag, p.Text); break;
        case TTagKind::tkBlock: {
            // The block's length was checked against what the stream holds.
            TMemoryStream data(p.Block.Span());
            LoadLayerData(*layer, p.Tag, data, drawing);
            break;
        }
        default: break; // 2-byte and double properties and tags without payload: stepped over
        }
    });
    return layer;
}

void TLayer::LoadLayerData(TLayer& layer, uint8_t tag, TMemoryStream& stream, TDrawingServices* drawing)
{
    if (tag != ltUserData || !drawing)
        return;
    // Rewound so that the host reads the block from its first byte, wherever the caller left the
    // position.
    stream.SetPosition(0);
    drawing->FireLayerLoadData(&layer, stream);
}

} // namespace orvane
