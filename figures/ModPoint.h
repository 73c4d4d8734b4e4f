#pragma once
// Handles (modification points) of selected figures: a world position with a
// kind and a number that tell the figure what dragging the handle means, and
// the device positions where it was last drawn, so that the drawing can find
// it under the mouse. The drawing creates them for its figures and keeps them
// in its handle list; each figure keeps the same objects in its Handles list.

#include "geometry/WorldTypes.h"
#include "platform/Types.h"

#include <cstdint>

namespace orvane {

class TFigure;

// What dragging a handle means; the class that builds the handle interprets it.
enum THandleKind : uint8_t {
    hkPoint = 0,         // a single point or centre mark (not draggable)
    hkRadius = 1,        // radius
    hkLineEnd = 2,       // end of a two-point figure
    hkNode = 3,          // polyline node or free corner
    hkBox = 4,           // box corner or side
    hkGroup = 6,         // corner or side of a group's box
    hkAxis = 8,          // axis and angle handles of ellipses and arcs
    hkCurveControl = 12, // curve control of a polyline
    hkArcMiddle = 14,    // middle of a polyline arc segment
    hkRotateCorner = 15, // rotation corner
    hkRotateCentre = 16, // rotation centre
};

class TModPoint {
public:
    TModPoint(TFigure* figure, uint8_t kind, uint8_t shape, TColor color, double size, double x, double y,
              int index, double z);

    // The fields run from the widest to the narrowest, so that a handle
    // takes no padding between them: a large selection makes millions.
    TDoublePoint Point; // world position (Z 0 for the handles of figures)
    TFigure* Figure = nullptr; // owner of the handle; not owned
    double Size = 3.0;  // marker half-size in pixels
    int Index = 0;      // point or handle number inside the figure
    TColor Color = 0;
    // Where the handle was last drawn in the main view and in the detail window (pixels).
    int DeviceX = 0;
    int DeviceY = 0;
    int DetailX = 0;
    int DetailY = 0;
    uint8_t Kind = hkPoint;
    uint8_t Shape = 0;  // marker shape of the rendering engine
    bool Hidden = false;  // neither drawn in nor found by the main view
    bool Blink = false;   // the drawing's blink timer toggles Visible
    bool Visible = true;

    // The box tests: within Tolerance of the handle in X and in Y, edges
    // included. World units; device pixels of the main view; pixels of the
    // detail window (also for hidden handles).
    bool HitTest(double x, double y, double tolerance) const;
    bool HitTestDevice(int x, int y, int tolerance) const;
    bool HitTestDetail(int x, int y, int tolerance) const;
};

} // namespace orvane
