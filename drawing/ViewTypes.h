#pragma once
// Types the drawing view, the document and the component share: the page and
// grid enumerations (their ordinals are stored in drawing files), mouse
// buttons, the event signatures of the view and the view scale.

#include "figures/DrawingServices.h"
#include "platform/ShiftState.h"
#include "platform/VirtualKeys.h"
#include "platform/Types.h"

#include <Qt>

#include <cstdint>
#include <functional>

class QObject;

namespace orvane {

enum TPageLayout : uint8_t {
    plA0,
    plA1,
    plA2,
    plA3,
    plA4,
    plA5,
    plA6,
    plB4,
    plB5,
    plTabloid,
    plLetter,
    plCustom
};
enum TPageOrient : uint8_t { poLandscape, poPortrait };
enum TGridType : uint8_t { grtLine, grtPoint, grtCross };
enum TGuideTraces : uint8_t { gtNone, gtNinty, gtThirty, gtFortyFive, gtSixty, gtCustom };
enum TDetailStyle : uint8_t { dsZoom, dsIsometry };
// Ruler labels: page millimetres, or world units at the drawing's map scale.
enum TRulerMode : int32_t { rmPage = 0, rmWorld = 1 };

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Where a drag is with respect to the control it passes over.
enum TDragOverState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

// A cursor of the cursor table (Cursors.h).
using TCursor = int16_t;

// Events. Sender is the control that raises the event.
using TNotifyEvent = std::function<void(QObject* sender)>;
using TKeyEvent = std::function<void(QObject* sender, uint16_t& key, TShiftState shift)>;

} // namespace orvane
