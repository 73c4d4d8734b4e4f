// The drawing's macro routines called with arguments made from the input,
// on a drawing on screen (offscreen): integers, Reals with NaN and the
// infinities, Booleans, texts, live, stale, forged and foreign figure and
// layer ids, the point array with any index. A routine may end with an
// error (a run error for the macro); nothing may crash, hang or grow
// without bound. Routines that reach files, the printer, the clipboard or
// dialogs are left out.
//
// Each call: one byte picks the routine among the drawing bindings, then
// its arguments follow; properties are read or written the same way.
#include "fuzz/DrawingScene.h"
#include "macro/DrawingBindings.h"
#include "macro/NameTables.h"
#include "platform/Handles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvane;

// Left out: the program's end, files, the printer, the clipboard, the
// component's commands with their questions and dialogs.
constexpr std::string_view Excluded[] = {
    "ExitApplication", "ActiveFile", "SaveToFile", "LoadFromFile", "ExportAsWmf", "ExportAsDxf", "SaveAsBitmap",
    "MakeSelectionBlock", "BlockAsMetafile", "ImportDXF", "ImportWMF", "ImportDrawing", "InsertBitmap", "InsertWMF",
    "InsertBlockwithFileName", "FigureSaveBitmapToFile", "FigureLoadBitmapFromFile", "SetSelectionCustomTexture",
    "PrintDrawing", "PrintByTiling", "PrintDrawingAsWmf", "PrnStartJob", "PrnDoJob", "PrnEndJob", "PrnAbortJob",
    "PrintPreview", "CopyToClipBoard", "CutToClipBoard", "PasteFromClipBoard", "cNewDrawing", "cOpenDrawing",
    "cOpenDrawingFile", "cSaveDrawing", "cSaveAsDrawing", "cPrintDrawing", "cPrintDrawingAsWmf", "cTestPrinter",
    "cExportAs", "cImportDxf", "ExecuteTBCommand", "ExecuteVerbalCommand", "ExecuteCustomCommand",
    "DefaultPictureFolder", "TextureFolder",
};

// The routines and property readers and writers the input picks from.
const std::vector<int32_t>& routines()
{
    static const std::vector<int32_t> all = [] {
        std::vector<int32_t> list;
        for (const TDrawingBinding& b : DrawingBindings()) {
            if (b.Kind == TDrawingBindingKind::Constant)
                continue;
            if (std::find(std::begin(Excluded), std::end(Excluded), b.Name) != std::end(Excluded))
                continue;
            list.push_back(FindBound(b.Name));
            if (b.Kind == TDrawingBindingKind::Property)
                if (const int32_t set = FindBound(b.Name + "_SET"); set >= 0)
                    list.push_back(set);
        }
        return list;
    }();
    return all;
}

ScriptValue makeValue(FuzzedDataProvider& data, const std::vector<int32_t>& ids)
{
    switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0: return ScriptValue(data.ConsumeIntegralInRange<int32_t>(-2, 12));
    case 1: return ScriptValue(data.ConsumeIntegral<int32_t>());
    case 2:
    case 3: return ScriptValue(ids[data.ConsumeIntegralInRange<size_t>(0, ids.size() - 1)]);
    case 4: return ScriptValue(data.ConsumeFloatingPointInRange(-500.0, 500.0));
    case 5:
        return ScriptValue(data.PickValueInArray({std::numeric_limits<double>::quiet_NaN(),
                                                  std::numeric_limits<double>::infinity(), 1e300, -1e-300, 0.0}));
    case 6: return ScriptValue(data.ConsumeBool());
    default: {
        std::string text = data.ConsumeRandomLengthString(48);
        std::replace(text.begin(), text.end(), '/', '_');
        return ScriptValue(std::move(text));
    }
    }
}

// Each run starts with an empty point array.
void FillPointArrayForRun()
{
    TScriptArgs args;
    args[0] = ScriptValue(std::string());
    ScriptValue result;
    const TFunListItem* fill = BoundAt(FindBound("FillPointArray"));
    fill->Callback(0, fill->ShortName, args, result);
}

void run(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    {
        fuzz::TFuzzDrawing scene;
        TQuarvel& q = scene.Q;
        std::vector<int32_t> ids = scene.Ids;
        ids.push_back(0);
        FillPointArrayForRun();
        TScriptTargetScope target(data.ConsumeIntegral<uint8_t>() < 0xF8 ? &q : nullptr);
        const auto& all = routines();
        TScriptArgs args;
        // Bitmaps and metafiles the routines hand out: a macro's program
        // frees them when it ends, these calls run outside one.
        std::vector<THandle> handedOut;
        for (int calls = 0; calls < 64 && data.remaining_bytes() > 0; ++calls) {
            const TFunListItem* entry = BoundAt(all[data.ConsumeIntegralInRange<size_t>(0, all.size() - 1)]);
            for (int32_t k = 0; k < std::max<int32_t>(entry->ArgCount, 1); ++k)
                args[size_t(k)] = makeValue(data, ids);
            // A point array of millions of points is allowed (and tested by
            // hand); here it would only make the runs slow.
            if (entry->ShortName == "SetPointArray" && args[0].Kind() == TScriptKind::Integer &&
                args[0].AsInteger() > 4096)
                args[0] = ScriptValue(args[0].AsInteger() % 4096);
            ScriptValue result;
            fuzz::Trace(entry->ShortName);
            try {
                entry->Callback(0, entry->ShortName, args, result);
            } catch (const std::exception&) {
                // A run error for the macro.
            }
            fuzz::Trace("\n");
            scene.CheckReferences(entry->ShortName);
            if (result.Kind() == TScriptKind::Integer && result.AsInteger() != 0 &&
                OwnedHandles::Held(THandle(uint32_t(result.AsInteger()))))
                handedOut.push_back(THandle(uint32_t(result.AsInteger())));
        }
        for (THandle h : handedOut)
            OwnedHandles::Release(h);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    orvane::fuzz::StartQuietProgram(argc, argv);
    RegisterHostBindings();
    const uint8_t warm[] = {0, 1, 2, 3};
    run(warm, sizeof warm);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run(data, size);
    return 0;
}
