#pragma once
// A full repaint of many figures on several threads, pixel for pixel what
// painting them one after another on one thread gives.
//
// The picture is cut into horizontal bands, one a thread, of about as many
// figures each. Every thread wraps the same pixels in a picture and canvas
// of its own, kept to its band (nothing else is moved: points, dashes and
// brush origins fall where they fall on the whole picture), and draws, in
// z-order, the figures whose device extent (with room for pens, arrow heads
// and glyphs) meets its band. So every pixel is drawn by one thread, with
// every figure that can reach it, in order.
//
// Only figures whose drawing writes nothing shared are drawn so: lines,
// polylines of straight legs, rectangles, circles, ellipses and texts (not
// outlined) of the drawing's own classes, with no children, nothing inside them and no
// wide dashed pen, filled with nothing, a solid fill or a platform brush.
// Before the threads start the calling thread makes what their drawing
// would make: the fills themselves, the ellipses' axis angles, the small
// texts settled, the texts whose box changed measured and their boxes
// settled. A fill clipped to its figure's hit region is clipped, on a
// band, to the same region made there and held by the band alone
// (TFillClip). After them the shapes' regions are left to be made when
// asked for (TFigure::HitRegion), or made at once where the view's window
// would cut them; a text's measured size is recorded by one band. One figure of another kind, or a view
// that maps, clips or prints otherwise, and the repaint stays on one
// thread.

#include "figures/Figure.h"

#include <cstddef>
#include <vector>

namespace orvane {

class TBitmap;
class TQVDrawEngine;

class TBandPainter {
public:
    struct TItem {
        TFigure* Figure;
        bool Grayed;
    };
    // How the repaint on one thread would treat the figures: texts below the
    // engine's smallest text height settled without drawing (a stamping
    // painter does so), and regions of shapes within the picture left to be
    // made on request.
    struct TOptions {
        bool SettleSmallTexts = true;
        bool RegionsOnRequest = true;
        // Small figures stamped (SmallPicture.h), a stamp cache per band.
        bool Stamp = true;
    };

    // Threads a full repaint may use: 0 (the default) as many as the
    // processors the process may run on, at most 8; 1 keeps every repaint
    // on one thread.
    static void SetThreads(int count);
    static int Threads();
    // The fewest figures a repaint draws on several threads.
    static void SetMinFigures(size_t count);
    static size_t MinFigures();
    // The threads the last full repaint drew its figures on (1: one).
    static int LastThreads();

    // Paints Items, in their order, onto Target through Engine (bound to
    // Target's canvas with the view's mapping) on several threads; false,
    // with nothing drawn or changed, when they are to be painted on one.
    static bool Paint(TQVDrawEngine& engine, TBitmap& target, const std::vector<TItem>& items,
                      const TOptions& options);
    // Records that the last full repaint stayed on one thread.
    static void PaintedOnOne();
};

} // namespace orvane
