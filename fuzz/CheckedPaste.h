#pragma once
// The paste from the clipboard as the paste targets check it: a paste that
// fails (with an exception derived from std::exception) leaves the figures
// as they were; a paste that goes in is one undo step, and undoing it takes
// what came in away again. Every reference the drawing keeps is good after
// the paste, after its undo and once the undo list is cleared.

#include "drawing/QVDrawing.h"
#include "fuzz/CheckReferences.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orvane::fuzz {

inline void CheckedPaste(TQVDrawing& drawing, int position)
{
    const int figures = drawing.FigureCount(), steps = drawing.Model().UndoStepCount();
    bool pasted = true;
    try {
        drawing.PasteFromClipBoard(position);
    } catch (const std::exception&) {
        pasted = false;
    }
    if (!pasted && drawing.FigureCount() != figures) {
        std::fprintf(stderr, "a failed paste inserted figures\n");
        std::abort();
    }
    CheckReferences(drawing.Model(), pasted ? "the paste" : "a failed paste");
    if (drawing.FigureCount() != figures) {
        if (drawing.Model().UndoStepCount() != steps + 1) {
            std::fprintf(stderr, "a paste recorded no single step\n");
            std::abort();
        }
        drawing.UnDo();
        if (drawing.FigureCount() != figures) {
            std::fprintf(stderr, "undo left pasted figures behind\n");
            std::abort();
        }
        CheckReferences(drawing.Model(), "the paste's undo");
    }
    drawing.ClearUndoList();
    CheckReferences(drawing.Model(), "the undo list cleared after the paste");
}

} // namespace orvane::fuzz
