#pragma once
// The drawing shared by the box figures whose content draws itself (rich
// text, embedded objects): the content is laid out afresh into a metafile
// sized from the box, four units a millimetre, which is then drawn into the
// box's four corners (turned or mirrored as they are) without a frame.

#include <functional>

namespace orvane {

class TCanvas;
class TFigure;
class TMetafile;
class TQVDrawEngine;

// Metafile units of the box side that measures Length millimetres: four a
// millimetre and one more; 0 for a length that is no finite number.
int BoxMetafileUnits(double length);

// Sizes Metafile (Width by Height units) from Figure's sides P1-P2 and
// P1-P4, lets Render draw into it, and draws it into Figure's corners,
// rebuilding Figure's hit region.
void DrawBoxThroughMetafile(TFigure& figure, TQVDrawEngine& engine, TMetafile& metafile,
                            const std::function<void(TCanvas& canvas, int width, int height)>& render);

} // namespace orvane
