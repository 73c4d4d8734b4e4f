// Any bytes on the clipboard as another program's picture (an enhanced
// metafile, or a Windows metafile without its placeable header), pasted into
// a drawing that holds a figure: a picture that cannot be read fails with an
// exception derived from std::exception and leaves the drawing as it was; a
// paste that goes in is one undo step, and undoing it leaves the figure alone.

#include "drawing/QVDrawing.h"
#include "fuzz/CheckedPaste.h"
#include "figures/Rectangle.h"
#include "platform/Clipboard.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvane;

namespace {
TQVDrawing* drawing = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: taking Qt down at exit after the run is no part of the test.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    static TQVDrawing open;
    auto box = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                  {open.LayerAt(0), true, &open.Model()});
    open.Model().AppendFigure(std::move(box));
    drawing = &open;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the clipboard format; the rest is the picture.
    if (size < 1)
        return 0;
    const std::vector<uint8_t> picture(data + 1, data + size);
    TClipboard::Clear();
    TClipboard::SetData(data[0] & 1 ? CF_METAFILEPICT : CF_ENHMETAFILE, picture);
    drawing->DeselectAll(0);
    fuzz::CheckedPaste(*drawing, data[0] & 2 ? 1 : -1);
    return 0;
}
