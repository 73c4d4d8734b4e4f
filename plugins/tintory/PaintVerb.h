#pragma once
// The verb "Open Tintory": opens the first selected bitmap figure of the
// drawing (or a new canvas) in the paint editor and, when the user accepts,
// gives the figure the flattened picture and keeps the layers in its custom
// stream. It reaches the drawing only through the host functions it is given.

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {
class TStream;
}

namespace orvane::paint {

inline constexpr const char* SVerbCaption = "Open Tintory";

// The host functions the verb calls (a null one counts as answering 0 or nothing).
struct THostCalls {
    int32_t (*GetPropSelectedCount)() = nullptr;
    int32_t (*GetSelectedHandle)(int32_t index) = nullptr;
    const char* (*FigureGetClass)(int32_t figure) = nullptr;
    void (*FigureSaveBitmapToFile)(int32_t figure, const char* fileName) = nullptr;
    const void* (*GetFigureCustomStream)(int32_t figure, int32_t* size) = nullptr;
    int32_t (*InsertBitmap)(int32_t layer, double x, double y, const char* fileName, int32_t transparent,
                            int32_t select) = nullptr;
    void (*FigureLoadBitmapFromFile)(int32_t figure, const char* fileName) = nullptr;
    void (*SetFigureCustomStream)(int32_t figure, int32_t size, const void* data) = nullptr;
    // The drawing's modified flag: a cancelled edit puts it back as it was,
    // so that the host does not count the drawing as changed.
    int32_t (*GetPropUpdated)() = nullptr;
    void (*SetPropUpdated)(int32_t value) = nullptr;
};

// What the editor gave back: whether the user accepted (the picture then in
// Bitmap), the number of layers, and the layer stream when there are two or more.
struct TEditResult {
    bool Accepted = false;
    int LayerCount = 0;
    std::vector<uint8_t> LayerStream;
};

// Runs the editor on a bitmap (null: none) and a layer stream (null: none).
using TEditorRun = std::function<TEditResult(QImage& bitmap, TStream* stream)>;

class TPaintEditor;
// What an editor hands back once it is closed, accepted or not.
TEditResult EditResultOf(TPaintEditor& editor, bool accepted);

// The editor as the user sees it: modal, until OK or Cancel.
TEditResult RunPaintEditor(QImage& bitmap, TStream* stream);

// The verb. The exchange file lives in a private temporary folder (mode
// 0700) made for this run and removed when it ends, also on error. Errors
// are raised to the caller.
void OpenPaintEditor(const THostCalls& host, const TEditorRun& run = RunPaintEditor);

// The verb as the plug-in's DoVerb runs it: index 0 opens the editor, any
// other does nothing; every error is caught and shown.
void DoPaintVerb(int32_t index, const THostCalls& host, const TEditorRun& run = RunPaintEditor);

} // namespace orvane::paint
