#pragma once
// What the structural modes of the host function and macro targets share:
// the first byte that picks the mode, the arguments of its calls, the
// tool-bar commands that change the drawing's structure, and the calls the
// target makes on the drawing itself: removing one figure, and copy and
// paste without the clipboard the desktop shares.
//
// Each argument is one byte's choice among a few values that name the
// drawing's own figures and layers, so that a short input says what it
// does and libFuzzer strings together the four or five calls a fault of
// the structure takes (group, undo, delete a layer, redo) often.

#include "document/DrawingChange.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "fuzz/DrawingScene.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane::fuzz {

// The value of the first byte a run takes that picks the structural mode.
inline constexpr uint8_t StructuralMode = 0x53;

// With ORVANE_FUZZ_MODE=structural every input runs in the structural mode,
// whatever its first byte: a campaign of that mode alone, which a mutation
// of the input's last byte does not take elsewhere.
inline bool StructuralOnly()
{
    static const bool only = [] {
        const char* mode = std::getenv("ORVANE_FUZZ_MODE");
        return mode && std::string_view(mode) == "structural";
    }();
    return only;
}

// Whether a run whose first byte is Mode is one of the structural mode.
inline bool IsStructural(uint8_t mode)
{
    return mode == StructuralMode || StructuralOnly();
}

class TStructure {
public:
    struct TPoint {
        double X, Y;
    };

    TStructure(FuzzedDataProvider& data, TFuzzDrawing& scene) : Q(scene.Q), data_(data), ids_(scene.Ids) {}

    TQuarvel& Q;

    // A layer by its number: the two the scene has, and two more.
    int32_t Layer() { return note("layer", data_.ConsumeIntegralInRange<int32_t>(0, 3)); }
    bool Flag() { return note("flag", data_.ConsumeBool()); }
    // A figure's id: mostly one the drawing lists now, by its place; else
    // one of the scene's ids (stale, foreign, forged) or one a call made
    // earlier in the run.
    int32_t Figure()
    {
        const auto pick = data_.ConsumeIntegral<uint8_t>();
        if (pick < 0x80 && Q.FigureCount() > 0)
            return int32_t(Q.FigureAt(note("figure at", int(pick % Q.FigureCount())))->UserHandle());
        return ids_[note("id number", pick % ids_.size())];
    }
    // Scale factors, the same for both axes or not, none and negative too.
    double Factor() { return note("factor", data_.PickValueInArray({2.0, 1.0, 0.0, 0.5, -1.0, 3.0})); }
    double Distance() { return note("by", data_.PickValueInArray({5.0, -5.0, 0.0, 20.0})); }
    double Angle() { return note("angle", data_.PickValueInArray({90.0, 45.0, 180.0, -30.0})); }
    double Radius() { return note("radius", data_.PickValueInArray({10.0, 4.0})); }
    // Points on and beside the scene's figures (its circle's centre first).
    TPoint Point()
    {
        static constexpr TPoint points[] = {{30, 30}, {10, 10}, {50, 40}, {0, 0}};
        const TPoint p = points[data_.ConsumeIntegralInRange<size_t>(0, std::size(points) - 1)];
        note("x", p.X), note("y", p.Y);
        return p;
    }
    // The scene's user layer's name, a new one, the base layer's, none.
    const char* LayerName()
    {
        const char* name = data_.PickValueInArray({"second", "new", "Layer", ""});
        Trace(std::string(" name \"") + name + "\"");
        return name;
    }
    // A tool-bar command that changes the structure, with the flag the clip
    // command reads (set: clip the selected picture, clear: unclip it).
    // Copy, cut and paste are left out: they go through the shared
    // clipboard; Copy and Paste below stand in for them.
    std::pair<TCommandId, bool> Command()
    {
        using enum TCommandId;
        static constexpr std::pair<TCommandId, bool> commands[] = {
            {cmUndo, false},      {cmRedo, false},        {cmDelete, false},          {cmClearAll, false},
            {cmSelectAll, false}, {cmDeselectAll, false}, {cmInvertSelection, false}, {cmGroup, false},
            {cmUngroup, false},   {cmClipImage, true},    {cmClipImage, false},
        };
        const auto command = commands[data_.ConsumeIntegralInRange<size_t>(0, std::size(commands) - 1)];
        note("command", CommandNumber(command.first)), note("flag", command.second);
        return command;
    }
    // A figure a call made: later calls may name it by its id.
    void Made(int32_t id)
    {
        if (id)
            ids_.push_back(id);
        note("made", id != 0);
    }

    // One listed figure, the input picks which, leaves through the one way
    // the drawing frees a figure (what a removal that records nothing does).
    void FreeFigure()
    {
        const auto pick = data_.ConsumeIntegral<uint8_t>();
        if (Q.FigureCount() == 0)
            return;
        Q.Model().FreeFigure(Q.FigureAt(note("figure at", int(pick % Q.FigureCount()))));
    }
    // The drawing's copy: the selection's block (nothing selected keeps
    // what was copied before).
    void Copy()
    {
        if (std::vector<uint8_t> block = Q.Model().SelectionBlock(); !block.empty())
            copied_ = std::move(block);
    }
    // The drawing's paste of what Copy kept: one insert step onto the
    // current layer, inside the one selected figure when it is closed. A
    // block the reader refuses is the paste's error, which the host
    // function and the macro routine give back to their caller: it
    // inserts nothing.
    void Paste()
    {
        if (copied_.empty())
            return;
        TDrawingModel& model = Q.Model();
        TFigure* container = model.PasteContainer();
        TDrawingChange change(model, ukInsert);
        const int figures = model.FigureCount();
        try {
            model.PasteFigureBlock(copied_, Q.ActiveLayer(), container, change.Step());
        } catch (const std::exception& e) {
            Trace(std::string(" refused: ") + e.what());
            if (model.FigureCount() != figures) {
                std::fprintf(stderr, "a refused paste inserted figures\n");
                std::abort();
            }
            return;
        }
        model.MarkSelectionActive();
        change.Commit();
        Q.Refresh();
    }

private:
    FuzzedDataProvider& data_;
    std::vector<int32_t> ids_;
    std::vector<uint8_t> copied_;

    // An argument, named in the trace.
    template <class T>
    static T note(const char* what, T value)
    {
        if (Tracing()) {
            char text[64];
            if constexpr (std::is_floating_point_v<T>)
                std::snprintf(text, sizeof text, " %s %g", what, value);
            else
                std::snprintf(text, sizeof text, " %s %lld", what, static_cast<long long>(value));
            Trace(text);
        }
        return value;
    }
};

// A call of the structural mode: its name in the trace, and the call.
struct TStructuralCall {
    std::string_view Name;
    void (*Call)(TStructure&);
};

// Up to 64 calls, each picked from Calls by its place, with the drawing's
// references checked after each. Before, if given, runs ahead of every call.
template <size_t N>
void RunStructural(FuzzedDataProvider& data, TFuzzDrawing& scene, const TStructuralCall (&calls)[N],
                   void (*before)(TFuzzDrawing&) = nullptr)
{
    TStructure structure(data, scene);
    for (int count = 0; count < 64 && data.remaining_bytes() > 0; ++count) {
        const TStructuralCall& c = calls[data.ConsumeIntegralInRange<size_t>(0, N - 1)];
        if (before)
            before(scene);
        Trace(c.Name);
        c.Call(structure);
        Trace("\n");
        scene.CheckReferences(c.Name);
    }
}

} // namespace orvane::fuzz
