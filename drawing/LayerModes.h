#pragma once
// The modes of a drawing's layers, looked up per figure while painting.

#include "drawing/QVDrawing.h"
#include "figures/Layer.h"

#include <utility>
#include <vector>

namespace orvane {

class TLayerModes {
public:
    explicit TLayerModes(const TQVDrawing& drawing)
    {
        for (int i = 0; i < drawing.LayerCount(); ++i)
            modes_.push_back({drawing.LayerAt(i), drawing.LayerAt(i)->Mode});
    }
    // lmVisible for a layer that is not the document's.
    uint8_t Of(const TFigure* figure) const
    {
        for (const auto& [layer, mode] : modes_)
            if (layer == figure->Layer)
                return mode;
        return lmVisible;
    }

private:
    std::vector<std::pair<const TLayer*, uint8_t>> modes_;
};

} // namespace orvane
