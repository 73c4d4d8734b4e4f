// Any bytes as an enhanced or Windows metafile, converted into figures of a
// drawing that already holds one: a file that cannot be read raises
// EMetafileError and changes nothing; one that reads gives a group whose
// extent is finite, or nothing. The imported figures go again afterwards.
#include "drawing/QVDrawing.h"
#include "figures/Rectangle.h"
#include "formats/Formats.h"
#include "platform/Metafile.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace orvane;

namespace {
TQVDrawing* drawing = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    RegisterFileFormat(EmfFileFormat());
    static TQVDrawing open;
    open.SetRecordUndo(false);
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(0), true, &open.Model()});
    open.Model().AppendFigure(std::move(box));
    drawing = &open;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMetafile mf;
    try {
        mf.LoadFromBytes(data, size);
    } catch (const EMetafileError&) {
        return 0;
    }
    TFigure* group = drawing->ImportEnhMetafile(0, mf, 0, size % 2 ? -1 : 5, size % 2 ? -1 : 7);
    if (group) {
        TDoubleRect r;
        group->GetExtentRect(r);
        if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom)) {
            std::fprintf(stderr, "an imported group has no finite extent\n");
            std::abort();
        }
        drawing->Model().FreeFigure(group);
    }
    if (drawing->FigureCount() != 1) {
        std::fprintf(stderr, "figures left beside the group\n");
        std::abort();
    }
    return 0;
}
