// A plug-in for the tests: it finds the host's functions by name in the
// process, as a plug-in library does, and rebuilds a small drawing through
// them alone: two layers, a line, a polyline, a circle, a text, a picture
// and a group, then saves it.

#include "hostapi/qv.h"

#include <dlfcn.h>

namespace {

template <class F>
F* hostFunction(const char* name)
{
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

#define HOST(name) hostFunction<decltype(::name)>(#name)

} // namespace

// 0 when the drawing was built and saved; else the number of the step that
// failed (a function not found counts as failing).
extern "C" __attribute__((visibility("default"))) int RebuildSampleDrawing(const char* bitmapFile,
                                                                             const char* saveTo)
{
    auto newLayer = HOST(qvNewLayer);
    auto line = HOST(qvLine);
    auto polyLine = HOST(qvPolyLine);
    auto circle = HOST(qvDrawCircle);
    auto textOut = HOST(qvTextOut);
    auto insertBitmap = HOST(qvInsertBitmap);
    auto deselectAll = HOST(qvDeselectAll);
    auto selectFigure = HOST(qvSelectFigure);
    auto groupSelection = HOST(qvGroupSelection);
    auto saveToFile = HOST(qvSaveToFile);
    if (!newLayer || !line || !polyLine || !circle || !textOut || !insertBitmap || !deselectAll || !selectFigure
        || !groupSelection || !saveToFile)
        return 1;

    const int32_t walls = newLayer("Walls");
    const int32_t notes = newLayer("Notes");
    if (walls != 1 || notes != 2)
        return 2;
    const int32_t a = line(walls, 10, 10, 110, 10, 2, 0, 0x0000FF, 0, 0);
    const double points[] = {10, 20, 60, 70, 110, 20};
    const int32_t b = polyLine(walls, points, 3, 1, 2, 0x008000, 0, 1, 0xFFFFFF, 1, 0);
    const int32_t c = circle(0, 150, 150, 25, 1, 0, 0, 0, 0x00FFFF, 0);
    const int32_t d = textOut(notes, 20, 200, 0, 6, 0, "Ground floor", "Arial", 0, 0x800000, 0);
    const int32_t e = insertBitmap(0, 120, 220, bitmapFile, 0, 0);
    if (!a || !b || b == -1 || !c || !d || !e)
        return 3;
    deselectAll(0);
    selectFigure(a);
    selectFigure(b);
    if (!groupSelection())
        return 4;
    saveToFile(0, saveTo);
    return 0;
}
