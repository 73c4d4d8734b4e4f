// Every host function with arguments made from the input, against a bound
// drawing on screen (offscreen): random integers, doubles with NaN and the
// infinities, random texts, live, stale and forged figure and layer ids,
// null and valid out-pointers. Whatever the arguments, no crash, no hang,
// no exception out of a function.
//
// The first byte the run takes (the input's last byte: FuzzedDataProvider
// takes integers from the end) picks the run: even, every function once in
// list order (the seeds cover every function); odd, calls of functions the
// input picks. The functions come from the lists (hostapi/qvlists.h), so
// every function added there is fuzzed, but those of Excluded below, and
// qvExecuteTBCommand runs every command but those of ModalCommands.
//
// One odd value, 0x53 ('S'), picks the structural mode instead (and every
// value does with ORVANE_FUZZ_MODE=structural set): calls from
// the few dozen functions that change the drawing's structure (StructuralCalls
// below: figures drawn, selecting, grouping, undo and redo with recording on
// and off, layers made, deleted and merged, removing, copy and paste (inside
// a selected closed figure too), transforms, clipping a picture, clearing,
// and the tool-bar commands of these), with arguments from a few values that
// name the drawing's own figures and layers. Sequences of four or five such
// calls, which a pick among all functions rarely strings together, come up
// often there. The drawing's references are checked after every call, in
// every mode, and the drawing saved reads back once the calls are made.
#include "drawing/DrawingDialogs.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "figures/Layer.h"
#include "fuzz/DrawingScene.h"
#include "fuzz/DrawingStructure.h"
#include "hostapi/HostApi.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Handles.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace orvane;

// Functions not fuzzed, each tested by hand instead: they end the program,
// or touch files, the printer or the clipboard, or show modal dialogs.
constexpr std::string_view Excluded[] = {
    "qvExitApplication", // closes the program's window
    // A name of its own lets the numbered save command write the drawing
    // under it (into the folder the fuzzer runs in).
    "qvSetPropActiveFile",
    // Files written where the caller says.
    "qvSaveToFile", "qvExportAsWmf", "qvExportAsDxf", "qvSaveAsBitmap", "qvMakeSelectionBlock",
    // The printer, and the print preview's modal form.
    "qvPrintDrawing", "qvPrintByTiling", "qvPrintDrawingAsWmf", "qvPrnStartJob", "qvPrnDoJob", "qvPrnEndJob",
    "qvPrnAbortJob", "qvPrintPreview",
    // The clipboard the whole desktop shares.
    "qvCopyToClipBoard", "qvCutToClipBoard", "qvPasteFromClipBoard",
    // The component's commands with their questions and dialogs.
    "qvcNewDrawing", "qvcOpenDrawing", "qvcOpenDrawingFile", "qvcSaveDrawing", "qvcSaveAsDrawing", "qvcPrintDrawing",
    "qvcPrintDrawingAsWmf", "qvcTestPrinter", "qvcExportAs", "qvcImportDxf",
};

// Tool-bar commands qvExecuteTBCommand does not run: those that open a
// modal form of their own, which nothing closes offscreen, as their
// functions above. The other commands' dialogs (open, save, export, import,
// print, printer setup, the input boxes) come through the quiet dialogs of
// the scene, which answer at once.
constexpr TCommandId ModalCommands[] = {
    TCommandId::cmPrintPreview, // the print preview's form (qvPrintPreview)
};

bool opensModalForm(int32_t command)
{
    return std::any_of(std::begin(ModalCommands), std::end(ModalCommands),
                       [command](TCommandId id) { return command == id; });
}

// What the arguments are made from, for one input.
class TArguments {
public:
    TArguments(FuzzedDataProvider& data, std::vector<int32_t> ids) : data_(data), ids_(std::move(ids)) {}

    template <class T>
    T Make();

    // A count and a block that holds that many items of Size bytes: null
    // with any count, or one of the buffers with a count that fits it.
    std::pair<int32_t, void*> Block(size_t itemSize)
    {
        void* block = data_.ConsumeBool() ? nullptr : buffer();
        const auto most = int32_t(block ? 4096 / itemSize : 1000000);
        return {data_.ConsumeIntegralInRange<int32_t>(-2, most), block};
    }
    // A handle a function gave out: later calls may pass it on; the run
    // releases it at its end (a handle taken back already is no matter).
    void Given(int32_t handle)
    {
        if (!handle)
            return;
        ids_.push_back(handle);
        given_.push_back(THandle(handle));
    }
    ~TArguments()
    {
        for (THandle handle : given_)
            OwnedHandles::Release(handle);
    }

private:
    std::vector<THandle> given_;
    FuzzedDataProvider& data_;
    // Live figure, layer, bitmap and component ids, stale ids, forged ones.
    std::vector<int32_t> ids_;
    // Out-values and records the functions write into (and read from): a
    // run's pointers point here. Kept apart per call so that nothing is
    // shared between a function's arguments.
    std::vector<std::unique_ptr<std::array<std::byte, 4096>>> buffers_;
    // A deque, as the texts handed out must stay where they are while the
    // next argument's text is added: a vector moved them, and a short text
    // lives inside its string.
    std::deque<std::string> texts_;

    void* buffer()
    {
        auto& b = buffers_.emplace_back(std::make_unique<std::array<std::byte, 4096>>());
        const auto fill = data_.ConsumeIntegral<uint8_t>();
        std::memset(b->data(), fill, b->size());
        return b->data();
    }
};

template <>
int32_t TArguments::Make<int32_t>()
{
    switch (data_.ConsumeIntegralInRange(0, 5)) {
    case 0: return data_.ConsumeIntegralInRange<int32_t>(-2, 12);
    case 1: return data_.ConsumeIntegral<int32_t>();
    case 2:
    case 3: return ids_.empty() ? 0 : ids_[data_.ConsumeIntegralInRange<size_t>(0, ids_.size() - 1)];
    case 4: return data_.ConsumeIntegralInRange<int32_t>(0, 300);
    default: return data_.PickValueInArray({0, 1, 256, 257, -1, std::numeric_limits<int32_t>::max(),
                                            std::numeric_limits<int32_t>::min()});
    }
}

template <>
double TArguments::Make<double>()
{
    switch (data_.ConsumeIntegralInRange(0, 3)) {
    case 0: return data_.ConsumeFloatingPointInRange(-500.0, 500.0);
    case 1: return data_.ConsumeFloatingPoint<double>();
    case 2: return data_.ConsumeIntegralInRange(-3, 3);
    default:
        return data_.PickValueInArray({std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(), 1e300, -1e-300, 0.0});
    }
}

template <>
const char* TArguments::Make<const char*>()
{
    switch (data_.ConsumeIntegralInRange(0, 3)) {
    case 0: return nullptr;
    case 1:
        return data_.PickValueInArray({"", "TLine", "TUserCircle>Compass", "TPolyline", "TBMPObject", "LINE 10 10 50 40",
                                       "CIRCLE 5 5 3", "Layer", "a,b,c", "Größe"});
    default: {
        // No path separator: a text taken as a file name names nothing
        // outside the folder the fuzzer runs in (no device, no absolute
        // path); what could write there is excluded above.
        std::string text = data_.ConsumeRandomLengthString(64);
        std::replace(text.begin(), text.end(), '/', '_');
        return texts_.emplace_back(std::move(text)).c_str();
    }
    }
}

template <>
void* TArguments::Make<void*>()
{
    // Callback addresses are stored, never called: any value will do.
    return reinterpret_cast<void*>(uintptr_t(data_.ConsumeIntegral<uint64_t>()));
}

// Every other pointer: null, or a buffer of 4096 bytes.
template <class T>
T TArguments::Make()
{
    static_assert(std::is_pointer_v<T>, "an argument kind without a maker");
    if (data_.ConsumeBool())
        return nullptr;
    return static_cast<T>(buffer());
}

template <class R, class... A>
void callWith(R (*function)(A...) noexcept, TArguments& arguments)
{
    // Each argument made in order (a braced list keeps the order).
    std::tuple<A...> made{arguments.Make<A>()...};
    std::apply(function, made);
}

struct TEntry {
    std::string_view Name;
    void (*Call)(TArguments&);
};

// A function whose result is a handle given to the caller.
template <class... A>
void callGiving(int32_t (*function)(A...) noexcept, TArguments& arguments)
{
    std::tuple<A...> made{arguments.Make<A>()...};
    arguments.Given(std::apply(function, made));
}

// Functions called in a form of their own: the tool-bar command, those
// that read a block of the count they are given (the count fits the block),
// and those that give handles out (released at the end of the run).
const TEntry Special[] = {
    // The command made as any other integer argument; one of
    // ModalCommands is not run.
    {"qvExecuteTBCommand",
     [](TArguments& a) {
         const int32_t command = a.Make<int32_t>();
         if (!opensModalForm(command))
             qvExecuteTBCommand(command);
     }},
    {"qvPolyLine",
     [](TArguments& a) {
         const int32_t layer = a.Make<int32_t>();
         const auto [count, points] = a.Block(2 * sizeof(double));
         qvPolyLine(layer, static_cast<const double*>(points), count, a.Make<int32_t>(), a.Make<int32_t>(),
                    a.Make<int32_t>(), a.Make<int32_t>(), a.Make<int32_t>(), a.Make<int32_t>(), a.Make<int32_t>(),
                    a.Make<int32_t>());
     }},
    {"qvSetFigureCustomStream",
     [](TArguments& a) {
         const int32_t figure = a.Make<int32_t>();
         const auto [size, block] = a.Block(1);
         qvSetFigureCustomStream(figure, size, block);
     }},
    {"qvSetCustomStream",
     [](TArguments& a) {
         const auto [size, block] = a.Block(1);
         qvSetCustomStream(size, block);
     }},
    {"qvDrawingAsMetaFile", [](TArguments& a) { callGiving(&qvDrawingAsMetaFile, a); }},
    {"qvSelectionAsMetaFile", [](TArguments& a) { callGiving(&qvSelectionAsMetaFile, a); }},
    {"qvFigureAsMetaFile", [](TArguments& a) { callGiving(&qvFigureAsMetaFile, a); }},
    {"qvSelectionAsBmpHandle", [](TArguments& a) { callGiving(&qvSelectionAsBmpHandle, a); }},
    {"qvCreatePreviewBitmapHandle", [](TArguments& a) { callGiving(&qvCreatePreviewBitmapHandle, a); }},
    {"qvBlockAsMetafile", [](TArguments& a) { callGiving(&qvBlockAsMetafile, a); }},
};

const std::vector<TEntry>& entries()
{
    static const std::vector<TEntry> all = [] {
        std::vector<TEntry> list = {
#define QV_FUNC(result, name, params) {#name, [](TArguments& a) { callWith(&name, a); }},
#include "hostapi/qvlists.h"
#undef QV_FUNC
        };
        std::erase_if(list, [](const TEntry& e) {
            return std::find(std::begin(Excluded), std::end(Excluded), e.Name) != std::end(Excluded);
        });
        for (TEntry& e : list)
            for (const TEntry& special : Special)
                if (e.Name == special.Name)
                    e.Call = special.Call;
        return list;
    }();
    return all;
}

// ---- the structural mode ------------------------------------------------------------------

using fuzz::TStructure;

qvDoublePoint hostPoint(TStructure::TPoint p)
{
    return {p.X, p.Y, 0};
}

// The calls of the structural mode, picked by their place: a new call goes
// at the end, so that the seeds keep what they do. Each argument is taken
// in a statement of its own, in order (a call's arguments are made in no
// fixed order).
const fuzz::TStructuralCall StructuralCalls[] = {
    // Something to act on.
    {"qvLine",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto p1 = s.Point(), p2 = s.Point();
         const bool select = s.Flag();
         s.Made(qvLine(layer, p1.X, p1.Y, p2.X + 7, p2.Y + 3, 1, 0, 0, 0, select));
     }},
    {"qvDrawCircle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto centre = s.Point();
         const double radius = s.Radius();
         const bool select = s.Flag();
         s.Made(qvDrawCircle(layer, centre.X, centre.Y, radius, 1, 0, 0, 1, 0, select));
     }},
    {"qvRectangle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto p1 = s.Point(), p2 = s.Point();
         const bool select = s.Flag();
         s.Made(qvRectangle(layer, p1.X, p1.Y, p2.X + 12, p2.Y + 9, 1, 0, 0, 1, 0, select));
     }},
    {"qvInsertBitmapHandle",
     [](TStructure& s) {
         const int32_t layer = s.Layer();
         const auto at = s.Point();
         const bool transparent = s.Flag(), select = s.Flag();
         // The drawing takes the bitmap over when the picture goes in.
         const THandle bitmap = OwnedHandles::Give(std::make_unique<TBitmap>(8, 6));
         s.Made(qvInsertBitmapHandle(layer, at.X, at.Y, int32_t(bitmap), transparent, select));
         OwnedHandles::Release(bitmap);
     }},
    // Selecting.
    {"qvSelectAll", [](TStructure& s) { qvSelectAll(s.Layer()); }},
    {"qvDeselectAll", [](TStructure& s) { qvDeselectAll(s.Layer()); }},
    {"qvInvertSelection", [](TStructure&) { qvInvertSelection(); }},
    {"qvSelectFigure", [](TStructure& s) { qvSelectFigure(s.Figure()); }},
    {"qvDeSelectFigure", [](TStructure& s) { qvDeSelectFigure(s.Figure()); }},
    // Groups.
    {"qvGroupSelection", [](TStructure& s) { s.Made(qvGroupSelection()); }},
    {"qvUngroupSelection", [](TStructure&) { qvUngroupSelection(); }},
    {"qvFigureGrpUngroup", [](TStructure& s) { qvFigureGrpUngroup(s.Figure()); }},
    // Undo.
    {"qvUnDo", [](TStructure&) { qvUnDo(); }},
    {"qvReDo", [](TStructure&) { qvReDo(); }},
    {"qvSetPropRecordUndo", [](TStructure& s) { qvSetPropRecordUndo(s.Flag()); }},
    {"qvClearUndoList", [](TStructure&) { qvClearUndoList(); }},
    // Layers.
    {"qvNewLayer", [](TStructure& s) { qvNewLayer(s.LayerName()); }},
    {"qvDeleteLayer", [](TStructure& s) { qvDeleteLayer(s.LayerName()); }},
    {"qvDeleteLayerWithNbr", [](TStructure& s) { qvDeleteLayerWithNbr(s.Layer()); }},
    {"qvDeleteAllUserLayers", [](TStructure&) { qvDeleteAllUserLayers(); }},
    {"qvMergeAllLayers", [](TStructure&) { qvMergeAllLayers(); }},
    {"qvMergeVisibleLayers", [](TStructure&) { qvMergeVisibleLayers(); }},
    {"qvHideLayer", [](TStructure& s) { qvHideLayer(s.Layer()); }},
    // Removing.
    {"qvRemoveSelection", [](TStructure&) { qvRemoveSelection(); }},
    {"free one figure", [](TStructure& s) { s.FreeFigure(); }},
    // Copy and paste (inside the one selected closed figure).
    {"copy", [](TStructure& s) { s.Copy(); }},
    {"paste", [](TStructure& s) { s.Paste(); }},
    // Transforms.
    {"qvMoveSelection",
     [](TStructure& s) {
         const double dx = s.Distance(), dy = s.Distance();
         qvMoveSelection(dx, dy);
     }},
    {"qvRotateSelectionCenter", [](TStructure& s) { qvRotateSelectionCenter(s.Angle()); }},
    {"qvScaleSelection",
     [](TStructure& s) {
         const double sx = s.Factor(), sy = s.Factor();
         const qvDoublePoint centre = hostPoint(s.Point());
         qvScaleSelection(sx, sy, &centre);
     }},
    {"qvMirrorSelection",
     [](TStructure& s) {
         const qvDoublePoint p1 = hostPoint(s.Point()), p2 = hostPoint(s.Point());
         const bool copy = s.Flag();
         qvMirrorSelection(&p1, &p2, copy);
     }},
    {"qvFigureScale",
     [](TStructure& s) {
         const int32_t figure = s.Figure();
         const double sx = s.Factor(), sy = s.Factor();
         qvFigureScale(figure, sx, sy);
     }},
    // A picture clipped to a figure; clearing.
    {"qvClipSelBitmapToSelFigure", [](TStructure&) { qvClipSelBitmapToSelFigure(); }},
    {"qvUnClipSelBitmap", [](TStructure&) { qvUnClipSelBitmap(); }},
    {"qvClear", [](TStructure& s) { qvClear(s.Layer()); }},
    // The tool-bar commands of the above.
    {"qvExecuteTBCommand",
     [](TStructure& s) {
         const auto [command, flag] = s.Command();
         qvSetPropCurrentFlag(flag);
         qvExecuteTBCommand(CommandNumber(command));
     }},
};

void run(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const uint8_t mode = data.ConsumeIntegral<uint8_t>();
    const bool sweep = mode % 2 == 0;
    {
        // Figures and layers to pass, one figure removed (its id stale), a
        // second drawing's figure and layer, a bitmap, forged ids.
        fuzz::TFuzzDrawing scene;
        TQuarvel& q = scene.Q;
        q.MetricMode = 0;
        const THandle bitmap = OwnedHandles::Give(std::make_unique<TBitmap>(4, 4));
        std::vector<int32_t> ids = scene.Ids;
        ids.insert(ids.begin() + 8, int32_t(bitmap));
        TArguments arguments(data, std::move(ids));
        // Bound again before each call (a call of qvSetControlForPlugins
        // may have bound something else), unless the input says not.
        const auto& all = entries();
        if (fuzz::IsStructural(mode)) {
            fuzz::RunStructural(data, scene, StructuralCalls,
                                  [](fuzz::TFuzzDrawing& s) { hostapi::BindPluginControl(&s.Q); });
        } else if (sweep) {
            for (const TEntry& e : all) {
                hostapi::BindPluginControl(&q);
                fuzz::Trace(e.Name);
                e.Call(arguments);
                fuzz::Trace("\n");
                scene.CheckReferences(e.Name);
            }
        } else {
            for (int calls = 0; calls < 64 && data.remaining_bytes() > 0; ++calls) {
                if (data.ConsumeIntegral<uint8_t>() < 0xF0)
                    hostapi::BindPluginControl(&q);
                const TEntry& e = all[data.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
                fuzz::Trace(e.Name);
                e.Call(arguments);
                fuzz::Trace("\n");
                scene.CheckReferences(e.Name);
            }
        }
        scene.CheckReadsBack("the calls");
        hostapi::BindPluginControl(nullptr);
        OwnedHandles::Release(bitmap);
    }
    // What went by deleteLater goes now, as the event loop would free it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    orvane::fuzz::StartQuietProgram(argc, argv);
    // Fonts and the platform's caches load once, here, not in a run.
    const uint8_t warm[] = {0, 1, 2, 3};
    run(warm, sizeof warm);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run(data, size);
    return 0;
}
