#pragma once
// The class sections of the common figures (lines, polylines, rectangles,
// circles, texts) read in one go where they lie in memory, as this program
// writes them: the properties each class always writes, in its order.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane {

class TFigure;

// Reads the run of properties that opens the class section of Figure in
// Bytes when Figure is exactly one of the common classes and Bytes open
// with that run (as far as they hold it whole): each property goes to the
// class's own SetStreamProperty, in order, as the property-by-property
// reader would give it. The bytes read (0: none; the reader goes on from
// there).
size_t ReadClassRun(TFigure& figure, std::span<const uint8_t> bytes);

} // namespace orvane
