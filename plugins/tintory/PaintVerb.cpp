#include "plugins/tintory/PaintVerb.h"

#include "plugins/tintory/LayerStream.h"
#include "plugins/tintory/PaintEditor.h"

#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <QTemporaryDir>

#include <climits>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orvane::paint {

namespace {

// The first selected figure, in selection order, whose class name begins
// with "TBMP" (any case); 0 for none.
int32_t findBitmapFigure(const THostCalls& host)
{
    if (!host.GetPropSelectedCount || !host.GetSelectedHandle || !host.FigureGetClass)
        return 0;
    const int32_t count = host.GetPropSelectedCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t handle = host.GetSelectedHandle(i);
        if (handle == 0)
            continue;
        const char* cls = host.FigureGetClass(handle);
        if (cls && strncasecmp(cls, "TBMP", 4) == 0)
            return handle;
    }
    return 0;
}

} // namespace

TEditResult RunPaintEditor(QImage& bitmap, TStream* stream)
{
    // Over the program's window, not at the screen's corner.
    TPaintEditor editor(DialogOwner());
    const bool accepted = editor.Edit(bitmap, stream);
    return EditResultOf(editor, accepted);
}

TEditResult EditResultOf(TPaintEditor& editor, bool accepted)
{
    TEditResult result;
    result.Accepted = accepted;
    result.LayerCount = editor.Layers().Count();
    if (result.Accepted && result.LayerCount > 1) {
        TMemoryStream out;
        SaveLayers(out, editor.Layers());
        result.LayerStream.assign(out.Bytes().begin(), out.Bytes().end());
    }
    return result;
}

void OpenPaintEditor(const THostCalls& host, const TEditorRun& run)
{
    // The picture goes between host and plug-in through a file of our own
    // folder: no other user can read or replace it, and it goes with the folder.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("Cannot make a temporary folder for the picture");
    const std::string file = folder.filePath("tnbmp.bmp").toStdString();

    const int32_t wasUpdated = host.GetPropUpdated ? host.GetPropUpdated() : 1;
    int32_t figure = findBitmapFigure(host);
    QImage bitmap;
    std::unique_ptr<TMemoryStream> layers;
    if (figure != 0) {
        if (host.FigureSaveBitmapToFile)
            host.FigureSaveBitmapToFile(figure, file.c_str());
        {
            TReadScope read;
            bitmap = LoadBmpImageFile(file, MaxLayerPixels);
        }
        int32_t size = 0;
        const void* block = host.GetFigureCustomStream ? host.GetFigureCustomStream(figure, &size) : nullptr;
        if (block && size > 0) {
            // The host's block is valid until its next call: copy it now.
            layers = std::make_unique<TMemoryStream>(
                std::span<const uint8_t>(static_cast<const uint8_t*>(block), size_t(size)));
        }
    }

    TEditResult result = run(bitmap, layers.get());
    if (!result.Accepted) {
        // Nothing was written back: the drawing is as it was.
        if (host.GetPropUpdated && host.SetPropUpdated)
            host.SetPropUpdated(wasUpdated);
        return;
    }
    if (result.LayerCount > 1 && result.LayerStream.size() > size_t(INT32_MAX))
        throw std::runtime_error("The layers are too large to keep with the picture");
    SaveBmpImageFile(bitmap, file, 24);
    if (figure != 0) {
        if (host.FigureLoadBitmapFromFile)
            host.FigureLoadBitmapFromFile(figure, file.c_str());
    } else if (host.InsertBitmap) {
        figure = host.InsertBitmap(0, 0.0, 0.0, file.c_str(), 0, 1);
    }
    if (figure == 0 || !host.SetFigureCustomStream)
        return;
    if (result.LayerCount > 1) {
        host.SetFigureCustomStream(figure, int32_t(result.LayerStream.size()), result.LayerStream.data());
    } else {
        // One layer is the bitmap itself: the figure keeps no layers.
        static const uint8_t zero = 0;
        host.SetFigureCustomStream(figure, 0, &zero);
    }
}

void DoPaintVerb(int32_t index, const THostCalls& host, const TEditorRun& run)
{
    if (index != 0)
        return;
    try {
        OpenPaintEditor(host, run);
    } catch (const std::exception& e) {
        Dialogs().MessageBox(e.what(), "Tintory", MB_OK | MB_ICONERROR);
    } catch (...) {
        Dialogs().MessageBox("Tintory stopped on an unknown error", "Tintory", MB_OK | MB_ICONERROR);
    }
}

} // namespace orvane::paint
