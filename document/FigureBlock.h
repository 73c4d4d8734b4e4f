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
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane {

class TBlock;
class TDrawingServices;
class TLayer;

// The block of Figures' records.
std::vector<uint8_t> WriteFigureBlock(const TFigureList& figures);

// Every figure of Block, read into a list of its own before anything else
// sees it. A record of a class the registry does not know is skipped, and so
// is one whose figure lies nowhere (ReadFigure, FigureRecord.h); any
// other damage (a count or length past the end, a truncated or broken
// record) raises the reader's error (EReadError and its kinds, or the error
// of a picture inside a record; all derive from std::exception) and frees
// what was read. Figures whose record names no layer of Drawing get
// Layer.
TOwnedFigureList ReadFigureBlock(std::span<const uint8_t> block, TLayer* layer, TDrawingServices* drawing);

// ---- block files -----------------------------------------------------------------------
// A block file is exactly one figure record of class TBlock: it starts with
// the class name "TBlock" and its zero, and has no framing of its own. It is
// outside input: the record is read with the checked record reader inside
// one read scope (one picture budget, one nesting limit), apart from any
// drawing.

// The block of a block file's bytes, its figures on Layer and of Drawing.
// Null when the bytes do not start as a block or the record turns out to be
// of another class (a forged or foreign file). Damage (a record cut short
// or broken, a picture inside it that is no picture) raises EReadError
// saying "Damaged block file".
std::unique_ptr<TBlock> ReadBlockFile(std::span<const uint8_t> data, TLayer* layer, TDrawingServices* drawing);

// A block's name from its file's name: without the folder and without a
// ".qvb" ending (any case).
std::string BlockNameOf(const std::string& fileName);

} // namespace orvane
