/*
 * Replaces the clipboard's content with a byte stream, or appends the clipboard's bytes in a given
 * format to one.
 */
#include "geometry/ClipboardTransfer.h"

namespace orvane {

void StreamToClipboard(const std::vector<uint8_t>& stream, TClipFormat format)
{
    TClipboard::Clear();
    TClipboard::SetData(format, stream);
}

void ClipboardToStream(std::vector<uint8_t>& stream, TClipFormat format, size_t maxBytes)
{
    std::optional<std::vector<uint8_t>> data = TClipboard::GetData(format, maxBytes);
    if (!data)
        return;
    try {
        // Bytes already in the stream stay in front.
        stream.insert(stream.end(), data->begin(), data->end());
    } catch (const std::bad_alloc&) {
        // A write error leaves what was there.
    }
}

} // namespace orvane
