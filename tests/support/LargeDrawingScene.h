#pragma once
// A large drawing in the drawing component on screen (offscreen platform),
// driven by real key and mouse events as a user works on it: select all, an
// arrow move of everything, the undo of that move, clicks on an empty spot
// and on a figure, a full redraw at fit-to-page. Beside each, the same work
// done the simplest way on plain copies of the figures' data: a loop
// marking, offsetting or copying the same points and testing the same
// extents (scripts/bench puts them side by side).
//
// The figures are a mix of lines, polylines, rectangles, circles and texts,
// small, spread over the page but for an empty square round EmptySpot. The
// lowest figure in the z-order is a line across that square at FigureSpot,
// so a click there tests every figure above it first.

#include "geometry/WorldTypes.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace orvane {
class TQuarvel;
}

namespace orvane::scenes {

// Adds one figure of the mix: kind 0 to 4 is a line, a 4-node polyline, a
// filled rectangle, a circle or a text "T<label>", of size s at (x, y).
void AddMixFigure(TQuarvel& d, int kind, double x, double y, double s, TColor colour, int label);

class TLargeDrawingScene {
public:
    // The mix above in seven colours, or a user's kind of drawing: lines,
    // 5-node polylines, rectangles, filled circles and 3 mm labels of 1 to
    // 12 mm, each figure in a colour of its own.
    enum class TMix { SevenColours, ColourEach };
    explicit TLargeDrawingScene(int count, TMix mix = TMix::SevenColours);
    // The same figures in a drawing that Window holds and owns (the
    // program's main window, say): the window is shown at its size and the
    // keys go where its focus is, through the window system's way in, as a
    // user's keys come.
    TLargeDrawingScene(int count, TMix mix, TQuarvel& drawing, QWidget& window);
    ~TLargeDrawingScene();

    static constexpr double EmptyX = 105, EmptyY = 150, FigureY = 146;

    TQuarvel& Drawing() const { return *drawing_; }
    // The window the keys go to (the drawing itself when it is its own).
    QWidget& Window() const;
    int Count() const { return count_; }
    // Every seventh figure moved to a new layer shown grayed (gray handles).
    void GrayEverySeventh();

    // ---- the program, through its events ----
    void SelectAll();         // Ctrl+A
    void DeselectAll();       // untimed set-up
    void ArrowMove();         // an arrow key: the selection moves 1 mm (right, then left)
    void Undo();              // Ctrl+Z
    void ClickEmpty();        // press and release on the empty spot
    void ClickFigure();       // press and release on the lowest figure
    void Redraw();            // the full redraw (Refresh)
    // The same figures made again through the drawing's factories, as the
    // constructor made them: TakeFiguresOut empties the drawing (untimed),
    // MakeFigures calls the factories without drawing, ShowFigures repaints.
    void TakeFiguresOut();
    void MakeFigures();
    void ShowFigures();
    // ---- the baselines, on plain copies ----
    void RawMark();           // a flag set per figure
    void RawMove();           // every point offset by 1 mm
    void RawCopyRecords();    // the points copied back, as an undo restores them
    void RawClick();          // every extent tested against the clicked point
    // The bytes the plain copies above take.
    size_t PlainCopyBytes() const
    {
        return (points_.capacity() + saved_.capacity()) * sizeof(TDoublePoint)
               + extents_.capacity() * sizeof(TDoubleRect) + marks_.capacity();
    }
    // The hits of the last RawClick (figures whose extent holds the point).
    int RawHits() const { return rawHits_; }

private:
    void setUp();
    void addFigures();
    void key(int key, bool ctrl);
    void click(double x, double y);

    int count_;
    TMix mix_;
    std::unique_ptr<TQuarvel> owned_; // when the drawing is its own window
    TQuarvel* drawing_ = nullptr;
    QWidget* window_ = nullptr;
    std::vector<TDoublePoint> points_;
    std::vector<TDoublePoint> saved_;
    std::vector<TDoubleRect> extents_;
    std::vector<uint8_t> marks_;
    int rawHits_ = 0;
    bool rightNext_ = true;
};

} // namespace orvane::scenes
