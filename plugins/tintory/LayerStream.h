#pragma once
// The layer stream the paint editor keeps in a bitmap figure's custom
// stream, little-endian: canvas width, height and layer count (signed
// 32-bit), then one record per layer, the bottom layer first: Transparent
// and Visible (one byte each, 1 or 0), opacity, left and top (signed
// 32-bit), the name in UTF-8 ended by a 0 byte, and the layer's bitmap as a
// whole BMP file.

#include "plugins/tintory/PaintLayers.h"

#include <stdexcept>

namespace orvane {
class TStream;
}

namespace orvane::paint {

class ELayerStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How far from the canvas a layer may lie, so that its corners and every
// distance between them stay well inside 32 bits.
constexpr int64_t MaxLayerPosition = int64_t(1) << 30;

// What the editor shows when a figure's layer stream cannot be read.
inline constexpr const char* SLayersDamaged =
    "The layers kept with this picture are damaged; it opens as a single layer.";

void SaveLayers(TStream& stream, const TLayerStack& layers);

// Reads the whole stream (from position 0) into a new stack: the layers
// with their names, places, opacity, visibility and transparency, the
// canvas size from the stream. A damaged stream raises ELayerStreamError (or
// the platform's read errors, all std::runtime_error) and builds nothing:
// every count and length is checked against the bytes left, sizes must be
// positive and the canvas and every bitmap are charged to one read budget.
std::unique_ptr<TLayerStack> LoadLayers(TStream& stream);

// The picture the editor opens: the layers of Stream when there is one and
// it reads (Bitmap is then not used); else Bitmap as the single layer
// "BackGround" at (0, 0) on a canvas of its size; else a white 500 x 500
// canvas whose single layer "BackGround" is ready to paint on. Damaged is set when a stream was there but could not be
// read.
std::unique_ptr<TLayerStack> OpenPicture(const QImage* bitmap, TStream* stream, bool& damaged);

} // namespace orvane::paint
