#pragma once
// A memory stream over a block of clipboard data: a picture reads a block it
// was given from the clipboard through it, and writes the block it puts on
// the clipboard into it.

#include "platform/Stream.h"

#include <cstdint>
#include <vector>

namespace orvane::cad {

class TClipboardStream : public TMemoryStream {
public:
    // A stream on ordinary memory, to be written.
    TClipboardStream() = default;
    // A stream on a block taken from the clipboard, to be read.
    explicit TClipboardStream(std::vector<uint8_t> block) : TMemoryStream(std::move(block)) {}
    // The written block, for the clipboard; the stream is left empty.
    std::vector<uint8_t> ReleaseBlock()
    {
        std::vector<uint8_t> block(Bytes().begin(), Bytes().end());
        Clear();
        return block;
    }
};

} // namespace orvane::cad
