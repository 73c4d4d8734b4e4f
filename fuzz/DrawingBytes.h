#pragma once
// The bytes of a drawing as it saves itself: what the drawing fuzz targets
// compare before and after a hostile input, to see that nothing of the open
// drawing was lost.

#include "drawing/QVDrawing.h"
#include "platform/Stream.h"

#include <cstdint>
#include <vector>

namespace orvane::fuzz {

inline std::vector<uint8_t> SavedBytes(TQVDrawing& drawing)
{
    TMemoryStream out;
    drawing.SaveToStream(out);
    return {out.Bytes().begin(), out.Bytes().end()};
}

} // namespace orvane::fuzz
