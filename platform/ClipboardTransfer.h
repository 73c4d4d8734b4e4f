#pragma once
// Moving the bytes of a memory stream to and from the clipboard under a
// registered format (the figure copy and paste use them).

#include "platform/Clipboard.h"
#include "platform/Stream.h"

#include <cstdint>
#include <vector>

namespace orvane {

// Empties the clipboard and puts all of Stream on it under Format.
void StreamToClipboard(const std::vector<uint8_t>& stream, TClipFormat format);
// Appends the clipboard's data of Format to Stream; leaves Stream unchanged
// when the format is absent or its data is larger than MaxBytes. The data
// may come from any program: whoever reads it checks every length in it.
void ClipboardToStream(std::vector<uint8_t>& stream, TClipFormat format,
                       size_t maxBytes = MaxClipboardBytes);

// The same on memory streams: the whole of Stream goes on the clipboard;
// the clipboard's data is written at Stream's position and Stream is rewound
// to 0 (left as it was when there is no data). A write error is swallowed.
void StreamToClipboard(const TMemoryStream& stream, TClipFormat format);
void ClipboardToStream(TMemoryStream& stream, TClipFormat format, size_t maxBytes = MaxClipboardBytes);

} // namespace orvane
