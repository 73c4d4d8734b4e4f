/*
 * Moves whole byte buffers between streams and the clipboard: the memory stream overload for
 * copying builds a vector and hands it to the vector overload, while the two reading overloads
 * each fetch through TClipboard::GetData and return early when it gives nothing.
 */
#include "platform/ClipboardTransfer.h"

namespace orvane {

void StreamToClipboard(const std::vector<uint8_t>& stream, TClipFormat format)
{
    // Clear comes first because SetData adds beside the formats this process put there earlier.
    TClipboard::Clear();
    TClipboard::SetData(format, stream);
}

void ClipboardToStream(std::vector<uint8_t>& stream, TClipFormat format, size_t maxBytes)
{
    std::optional<std::vector<uint8_t>> data = TClipboard::GetData(format, maxBytes);
    if (!data)
        return;
    try {
        stream.insert(stream.end(), data->begin(), data->end());
    } catch (const std::bad_alloc&) {
        // A write error leaves what was there.
    }
}

void StreamToClipboard(const TMemoryStream& stream, TClipFormat format)
{
    const auto bytes = stream.Bytes();
    StreamToClipboard(std::vector<uint8_t>(bytes.begin(), bytes.end()), format);
}

void ClipboardToStream(TMemoryStream& stream, TClipFormat format, size_t maxBytes)
{
    std::optional<std::vector<uint8_t>> data = TClipboard::GetData(format, maxBytes);
    if (!data)
        return;
    try {
        stream.WriteBuffer(data->data(), int64_t(data->size()));
    } catch (const std::exception&) {
    }
    stream.SetPosition(0);
}

} // namespace orvane
