#pragma once
// The block of figure records that copy and paste put on the clipboard under
// the format "Quarvel Figure" (little-endian):
//
//   uint32 count N, then N times: uint32 length L, L bytes of one figure
//   record (TFigure::SaveToStream), in z-order, lowest first.
//
// Bytes after the last record are ignored (a clipboard may hand back more
// than was stored). The block may come from any process: the reader checks
// the count and every length against what is left.

#include "figures/Figure.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvane {

class TDrawingServices;
class TLayer;

// The block of Figures' records.
std::vector<uint8_t> WriteFigureBlock(const TFigureList& figures);

// Every figure of Block, read into a list of its own before anything else
// sees it. A record of a class the registry does not know is skipped; any
// other damage (a count or length past the end, a truncated or broken
// record) raises the reader's error (EReadError and its kinds, or the error
// of a picture inside a record; all derive from std::exception) and frees
// what was read. Figures whose record names no layer of Drawing get
// Layer.
TOwnedFigureList ReadFigureBlock(std::span<const uint8_t> block, TLayer* layer, TDrawingServices* drawing);

} // namespace orvane
