#pragma once
// Where a figure drawn inside another shows. A figure pasted into a closed
// figure (its container) is painted by the container alone, clipped to the
// container's outline (its hit region), and only while the container is
// painted: a container drawn inside another is clipped by that one in turn,
// and a container that is a member of a group (or a picture's clip figure)
// shows only where the outermost figure holding it shows. Of such a figure
// nothing may show at all, though it lies on the page and its own hit test
// answers there.
//
// The click, the band and snapping ask here, so that a figure drawn inside
// another is found only where it shows, and a figure under it that shows is
// found instead. A figure drawn inside no other shows wherever it lies.

#include "figures/Figure.h"
#include "platform/Handles.h"

#include <cstddef>
#include <unordered_map>

namespace orvane {

class TDrawingModel;

// For one look-up (a click, a band, a snap). The containers are found by
// one walk over the drawing, the first time a figure drawn inside another
// is asked about, and kept by their registry ids: a hit test that asks the
// drawing's owner may change the drawing meanwhile, and a container gone
// since is then no container (a container found no longer holding the
// figure has the walk made once more).
class TInsideShowing {
public:
    explicit TInsideShowing(TDrawingModel& model) : model_(model) {}

    // Whether the point (X, Y) of the page (world) shows Figure: true for a
    // figure drawn inside no other; for one drawn inside a container, true
    // only where the container's hit region holds the point (through the
    // drawing engine's current mapping, the mapping of the hit tests), the
    // figure that holds the container at the top of the drawing is painted
    // (visible, on a layer that is not hidden) and, when that one is drawn
    // inside another, the point shows it too, up the chain. A figure whose
    // container the drawing does not paint, or that has no hit region,
    // shows nowhere.
    bool At(TFigure& figure, double x, double y);
    // Whether Figure shows anywhere: a point of it that its hit test finds
    // (the click's test) shows it by At. Its own points are tried first,
    // then the device pixels where it and its container's region meet,
    // every other pixel each way (the hit tests reach two pixels beyond a
    // line), fewer over a very large area.
    bool Somewhere(TFigure& figure);

private:
    struct TContainer {
        THandle Container = 0;
        // The listed figure that holds the container (itself, or the
        // outermost figure owning it) and its place in the figure list.
        THandle Top = 0;
        size_t Place = 0;
    };
    // The container of Inside and the listed figure that holds it; false
    // when no figure the drawing lists (or owns at any depth) holds it.
    bool containerOf(const TFigure& inside, TFigure*& container, TFigure*& top);
    bool resolve(const TFigure& inside, TFigure*& container, TFigure*& top) const;
    void findContainers();

    TDrawingModel& model_;
    // Inside figure's id -> its container.
    std::unordered_map<THandle, TContainer> containers_;
    bool found_ = false;
    bool foundAgain_ = false;
};

} // namespace orvane
