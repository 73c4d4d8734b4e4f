#pragma once
// The handles of a selection, and the marks of a drawing's figures (the
// crosses at circles' centres and glued ends), drawn in one pass. While a
// THandleMarks is open on an engine, the squares, circles and crosses the
// engine's marker would draw for figures are kept (their device boxes and
// lines, worked out as the marker would) and drawn together, run by run of
// one colour and shape, when it closes, or earlier when a figure is about to
// draw something else over them (Flush). The pixels are those of drawing
// each mark on its own, in the same order.

#include "geometry/BlockHeap.h"
#include "geometry/WorldTypes.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orvane {

class TCanvas;
class TQVDrawEngine;

class THandleMarks {
public:
    explicit THandleMarks(TQVDrawEngine& engine);
    ~THandleMarks();
    THandleMarks(const THandleMarks&) = delete;
    THandleMarks& operator=(const THandleMarks&) = delete;

    // Draws the marks kept so far, when marks are open on Engine.
    static void Flush(TQVDrawEngine& engine);
    // Keeps the handle mark (the engine's marker of that shape, colour and
    // size at the world point) when marks are open on Engine; false when
    // the caller must draw it itself.
    static bool Add(TQVDrawEngine& engine, uint8_t shape, TColor color, const TDoublePoint& at, double size);
    // The engine's marker (not xor), kept when marks are open, else drawn.
    static void Marker(TQVDrawEngine& engine, uint8_t shape, TColor color, const TDoublePoint& at, double size);
    // The thin line from A to B in the colour and pen style (a style code),
    // as the engine's arrow line without heads draws it: kept when marks
    // are open, else drawn.
    static void Leg(TQVDrawEngine& engine, TColor color, int penStyle, const TDoublePoint& a,
                    const TDoublePoint& b);

    // The marker's square, circle, cross and triangle (shapes 0, 1, 2, 4),
    // and a leg.
    enum TShape : uint8_t { MarkSquare, MarkRound, MarkCross, MarkTriangle, MarkLine };
    struct TMark {
        // A cross: the ends of its upright and of its bar. A triangle: the
        // box of its upright side (left, top to bottom), its tip at Right,
        // Mid. A line: its ends.
        TRect Box;
        TColor Color;
        TShape Shape;
        uint8_t PenStyle = 0; // a line's style code
        int32_t Mid = 0;
    };
    // Marks of a large selection run to millions, kept at once: their
    // room comes in large pages.
    using TMarkList = std::vector<TMark, TLargePageAllocator<TMark>>;
    // Every mark kept is also appended to Kept; with draw false the marks
    // are only kept, never drawn. An empty Kept's room is used (the marks
    // of one repaint after another take no fresh memory).
    void KeepInto(TMarkList* kept, bool draw);
    // Every mark is kept into Kept and nothing is ever drawn, not even what
    // cannot be kept (which DrewOther then tells): figures may draw their
    // handles this way away from the thread that owns the canvas, as long
    // as they draw nothing but markers and legs.
    void KeepAside(TMarkList* kept);
    // The marks are kept in Room's storage while open (an empty Room), and
    // it goes back to Room, emptied, when they close: a repaint of a large
    // selection after another takes no fresh memory for its marks.
    void UseRoomOf(TMarkList* room);
    // Whether something other than a mark was drawn while these marks were
    // open (a figure flushed them to draw over them, or drew a marker of
    // another shape): the kept marks are then not the whole picture.
    bool DrewOther() const { return drewOther_; }
    // Runs Work(part, parts) for every part below Parts, side by side,
    // and returns once all are done (the drawing's threads kept for large
    // changes).
    using TRunParts = void (*)(size_t parts, const std::function<void(size_t part, size_t parts)>& work);
    // Draws marks as a pass draws them: run by run of one colour and shape.
    // A mark every pixel of which later squares and rounds fill is left
    // out (the pixels are the same). A long list is worked out in parts
    // through Run, or on threads started for the call when Run is null.
    static void Draw(TCanvas& canvas, const TMark* marks, size_t count, TRunParts run = nullptr);
    // The same for the lists, one after the other.
    static void DrawLists(TCanvas& canvas, const std::vector<std::pair<const TMark*, size_t>>& lists,
                          TRunParts run = nullptr);
    // The threads a large list of marks is worked out on: the processors
    // the process may use, at most 8.
    static size_t Threads();
    // The device pixels a mark may touch, edges included.
    static TRect PixelBox(const TMark& mark);

private:
    void flush();
    static void drawInOrder(TCanvas& canvas, const TMark* marks, size_t count);

    TQVDrawEngine& engine_;
    THandleMarks* outer_;
    TCanvas* canvas_ = nullptr;
    TMarkList marks_;
    TMarkList* kept_ = nullptr;
    TMarkList* room_ = nullptr;
    bool draw_ = true;
    bool aside_ = false;
    bool drewOther_ = false;
};

} // namespace orvane
