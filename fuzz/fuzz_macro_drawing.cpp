// The drawing's macro routines called with arguments made from the input,
// on a drawing on screen (offscreen): integers, Reals with NaN and the
// infinities, Booleans, texts, live, stale, forged and foreign figure and
// layer ids, the point array with any index. A routine may end with an
// error (a run error for the macro); nothing may crash, hang or grow
// without bound. Routines that reach files, the printer, the clipboard or
// dialogs are left out.
//
// The first byte the run takes (the input's last byte: FuzzedDataProvider
// takes integers from the end) binds the drawing as the macro's target
// (below 0xF8) or leaves the routines without one. Then each call: one byte
// picks the routine among the drawing bindings, then its arguments follow;
// properties are read or written the same way.
//
// One value of the first byte, 0x53 ('S'), binds the drawing and picks the
// structural mode instead (every value does with ORVANE_FUZZ_MODE=structural
// set): calls from the few dozen routines that change the
// drawing's structure (StructuralCalls below: figures drawn, selecting,
// grouping, undo and redo with recording on and off, layers made, deleted
// and merged, removing, copy and paste (inside a selected closed figure
// too), transforms, clipping a picture, clearing, and the tool-bar commands
// of these through ExecuteTBCommand), with arguments from a few values that
// name the drawing's own figures and layers (fuzz/DrawingStructure.h).
// The drawing's references are checked after every call, in either mode,
// and the drawing saved reads back once the calls are made.
#include "fuzz/DrawingScene.h"
#include "fuzz/DrawingStructure.h"
#include "macro/DrawingBindings.h"
#include "macro/NameTables.h"
#include "platform/Bitmap.h"
#include "platform/Handles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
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

// ---- the structural mode ------------------------------------------------------------------

using fuzz::TStructure;

// Calls the routine Name with Values, as a macro would: an error ends the
// call (a run error for the macro). None of the structural routines hands
// out a bitmap or metafile to release.
ScriptValue callRoutine(const char* name, std::initializer_list<ScriptValue> values)
{
    const int32_t index = FindBound(name);
    const TFunListItem* entry = index >= 0 ? BoundAt(index) : nullptr;
    if (!entry || size_t(entry->ArgCount) != values.size()) {
        std::fprintf(stderr, "the structural call %s does not fit its routine's arguments\n", name);
        std::abort();
    }
    TScriptArgs args;
    size_t k = 0;
    for (const ScriptValue& value : values)
        args[k++] = value;
    ScriptValue result;
    try {
        entry->Callback(0, entry->ShortName, args, result);
    } catch (const std::exception&) {
    }
    return result;
}

ScriptValue real(double value)
{
    return ScriptValue(value);
}

int32_t madeId(const ScriptValue& result)
{
    return result.Kind() == TScriptKind::Integer ? result.AsInteger() : 0;
}

// The calls of the structural mode, picked by their place: a new call goes
// at the end, so that the seeds keep what they do. Each argument is taken
// in a statement of its own, in order (the values of a braced list are made
// in order, but the clearer the better).
const fuzz::TStructuralCall StructuralCalls[] = {
    // Something to act on.
    {"Line",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto p1 = s.Point(), p2 = s.Point();
         const bool select = s.Flag();
         s.Made(madeId(callRoutine(
             "Line", {layer, real(p1.X), real(p1.Y), real(p2.X + 7), real(p2.Y + 3), 1, 0, 0, 0, select})));
     }},
    {"DrawCircle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto centre = s.Point();
         const double radius = s.Radius();
         const bool select = s.Flag();
         s.Made(madeId(callRoutine(
             "DrawCircle", {layer, real(centre.X), real(centre.Y), real(radius), 1, 0, 0, 1, 0, select})));
     }},
    {"Rectangle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto p1 = s.Point(), p2 = s.Point();
         const bool select = s.Flag();
         s.Made(madeId(callRoutine("Rectangle", {layer, real(p1.X), real(p1.Y), real(p2.X + 12),
                                                 real(p2.Y + 9), 1, 0, 0, 1, 0, select})));
     }},
    {"InsertBitmapHandle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto at = s.Point();
         const bool transparent = s.Flag(), select = s.Flag();
         // The drawing takes the bitmap over when the picture goes in.
         const THandle bitmap = OwnedHandles::Give(std::make_unique<TBitmap>(8, 6));
         s.Made(madeId(callRoutine("InsertBitmapHandle",
                                   {layer, real(at.X), real(at.Y), int32_t(bitmap), transparent, select})));
         OwnedHandles::Release(bitmap);
     }},
    // Selecting.
    {"SelectAll", [](TStructure& s) { callRoutine("SelectAll", {s.Layer()}); }},
    {"DeselectAll", [](TStructure& s) { callRoutine("DeselectAll", {s.Layer()}); }},
    {"InvertSelection", [](TStructure&) { callRoutine("InvertSelection", {}); }},
    {"SelectFigure", [](TStructure& s) { callRoutine("SelectFigure", {s.Figure()}); }},
    {"DeSelectFigure", [](TStructure& s) { callRoutine("DeSelectFigure", {s.Figure()}); }},
    // Groups.
    {"GroupSelection", [](TStructure& s) { s.Made(madeId(callRoutine("GroupSelection", {}))); }},
    {"UngroupSelection", [](TStructure&) { callRoutine("UngroupSelection", {}); }},
    {"FigureGrpUngroup", [](TStructure& s) { callRoutine("FigureGrpUngroup", {s.Figure()}); }},
    // Undo.
    {"UnDo", [](TStructure&) { callRoutine("UnDo", {}); }},
    {"ReDo", [](TStructure&) { callRoutine("ReDo", {}); }},
    {"RecordUndo_SET", [](TStructure& s) { callRoutine("RecordUndo_SET", {s.Flag()}); }},
    {"ClearUndoList", [](TStructure&) { callRoutine("ClearUndoList", {}); }},
    // Layers.
    {"NewLayer", [](TStructure& s) { callRoutine("NewLayer", {s.LayerName()}); }},
    {"DeleteLayer", [](TStructure& s) { callRoutine("DeleteLayer", {s.LayerName()}); }},
    {"DeleteLayerWithNbr", [](TStructure& s) { callRoutine("DeleteLayerWithNbr", {s.Layer()}); }},
    {"DeleteAllUserLayers", [](TStructure&) { callRoutine("DeleteAllUserLayers", {}); }},
    {"MergeAllLayers", [](TStructure&) { callRoutine("MergeAllLayers", {}); }},
    {"MergeVisibleLayers", [](TStructure&) { callRoutine("MergeVisibleLayers", {}); }},
    {"HideLayer", [](TStructure& s) { callRoutine("HideLayer", {s.Layer()}); }},
    // Removing.
    {"RemoveSelection", [](TStructure&) { callRoutine("RemoveSelection", {}); }},
    {"free one figure", [](TStructure& s) { s.FreeFigure(); }},
    // Copy and paste (inside the one selected closed figure).
    {"copy", [](TStructure& s) { s.Copy(); }},
    {"paste", [](TStructure& s) { s.Paste(); }},
    // Transforms.
    {"MoveSelection",
     [](TStructure& s) {
         const double dx = s.Distance(), dy = s.Distance();
         callRoutine("MoveSelection", {real(dx), real(dy)});
     }},
    {"RotateSelectionCenter", [](TStructure& s) { callRoutine("RotateSelectionCenter", {real(s.Angle())}); }},
    {"ScaleSelection",
     [](TStructure& s) {
         const double sx = s.Factor(), sy = s.Factor();
         const auto centre = s.Point();
         callRoutine("ScaleSelection", {real(sx), real(sy), real(centre.X), real(centre.Y)});
     }},
    {"MirrorSelection",
     [](TStructure& s) {
         const auto p1 = s.Point(), p2 = s.Point();
         const bool copy = s.Flag();
         callRoutine("MirrorSelection", {real(p1.X), real(p1.Y), real(p2.X), real(p2.Y), copy});
     }},
    {"FigureScale",
     [](TStructure& s) {
         const int32_t figure = s.Figure();
         const double sx = s.Factor(), sy = s.Factor();
         callRoutine("FigureScale", {figure, real(sx), real(sy)});
     }},
    // A picture clipped to a figure; clearing.
    {"ClipSelBitmapToSelFigure", [](TStructure&) { callRoutine("ClipSelBitmapToSelFigure", {}); }},
    {"UnClipSelBitmap", [](TStructure&) { callRoutine("UnClipSelBitmap", {}); }},
    {"Clear", [](TStructure& s) { callRoutine("Clear", {s.Layer()}); }},
    // The tool-bar commands of the above.
    {"ExecuteTBCommand",
     [](TStructure& s) {
         const auto [command, flag] = s.Command();
         callRoutine("CurrentFlag_SET", {flag});
         callRoutine("ExecuteTBCommand", {CommandNumber(command)});
     }},
};

// Calls of any routine, with any arguments.
void runPicked(FuzzedDataProvider& data, fuzz::TFuzzDrawing& scene)
{
    std::vector<int32_t> ids = scene.Ids;
    ids.push_back(0);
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

void run(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    {
        fuzz::TFuzzDrawing scene;
        FillPointArrayForRun();
        const uint8_t mode = data.ConsumeIntegral<uint8_t>();
        const bool structural = fuzz::IsStructural(mode);
        TScriptTargetScope target(structural || mode < 0xF8 ? &scene.Q : nullptr);
        if (structural)
            fuzz::RunStructural(data, scene, StructuralCalls);
        else
            runPicked(data, scene);
        scene.CheckReadsBack("the calls");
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
