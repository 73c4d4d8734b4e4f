#pragma once
// What the drawing document tells its owner: the published events of the
// widget TQVDrawing (QVDrawing.h), which is a TQVDrawingEvents, and the ids of
// its GUI notifiers. Sender is the widget. The model raises most of these
// through its own events, which BindModelEvents ties to the published ones.

#include "document/DrawingModel.h"
#include "drawing/ViewTypes.h"
#include "figures/CommandIds.h"

#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace orvane {

class TCanvas;
class TLayer;

class TQVDrawingEvents {
public:
    using TInsertEvent = std::function<void(QObject* sender, TInsertReason reason)>;
    using TBeforeInsertEvent = std::function<void(QObject* sender, TFigure* figure, TInsertState& state)>;
    using TMoveEvent = std::function<void(QObject* sender, TFigure* figure, double dx, double dy)>;
    using TFigureEvent = std::function<void(QObject* sender, TFigure* figure)>;
    using TFigureDeleteEvent = std::function<void(QObject* sender, TFigure* figure, bool& canDelete)>;
    using TCustomUndoEvent = std::function<void(QObject* sender, bool isRedo)>;
    using TFacesEvent = std::function<void(QObject* sender, TFigureList& faces)>;
    using TFigureFacesEvent = std::function<void(QObject* sender, TFigure* figure, TFigureList& faces)>;
    using TLayerEvent = std::function<void(QObject* sender, TLayer* layer)>;
    using TLayerDataEvent = std::function<void(QObject* sender, TLayer* layer, TMemoryStream& stream)>;
    // Figure is the figure's handle-registry id.
    using TUserDrawEvent = std::function<void(QObject* sender, const std::string& cname, TCanvas* canvas,
                                              THandle figure, bool grayed, bool& drawn)>;
    using TUserHitEvent = std::function<void(QObject* sender, const std::string& cname, THandle figure,
                                             double x, double y, bool& test, bool& tested)>;
    using TSnapEvent = std::function<bool(QObject* sender, TFigure* figure, double& x, double& y)>;
    using TMoveAllEvent = std::function<void(QObject* sender, double& dx, double& dy)>;
    using TAfterMoveAllEvent = std::function<void(QObject* sender, double dx, double dy)>;
    using TCalibrateEvent = std::function<void(QObject* sender, int layer, double distance, uint8_t unit)>;

    // The GUI notifiers of the document, by id.
    enum TNotifierId : int32_t {
        BrushStyleNotifier = evBrushStyle,
        PenStyleNotifier = evPenStyle,
        PenWidthNotifier = evPenWidth,
        RowStyleNotifier = evRowStyle,
        PenColorNotifier = evPenColor,
        BrushColorNotifier = evBrushColor,
        FontColorNotifier = evFontColor,
        FontNameNotifier = evFontName,
        TextSizeNotifier = evTextSize,
        CharsetNotifier = evCharset,
        BoldNotifier = evBold,
        ItalicNotifier = evItalic,
        UnderlineNotifier = evUnderline,
        StrikeOutNotifier = evStrikeOut,
        ToolNotifier = evTool,
        PolylineClosedNotifier = evPolylineClosed,
        ImageTransparentNotifier = evImageTransparent,
        ImageClippedNotifier = evImageClipped,
        ArcStyleNotifier = evArcStyle,
        LineBoundNotifier = evLineBound,
        ArcsSelectedNotifier = evArcsSelected,
        BitmapsSelectedNotifier = evBitmapsSelected,
        LinesSelectedNotifier = evLinesSelected,
        PolylinesSelectedNotifier = evPolylinesSelected,
        GroupsSelectedNotifier = evGroupsSelected,
        SelectionNotifier = evSelection,
        RulerModeNotifier = evRulerMode,
    };

    TNotifyEvent OnSelectionChange;
    TInsertEvent OnObjectInserted;
    TBeforeInsertEvent OnBeforeFigureInsert;
    TMoveEvent OnFigureMoved;
    TFigureEvent OnFigureModify;
    TFigureEvent OnFigureSelect;
    TFigureDeleteEvent OnBeforeDelete;
    TNotifyEvent OnAfterDelete;
    TNotifyEvent OnBeforeUndo;
    TNotifyEvent OnAfterUndo;
    TCustomUndoEvent OnCustomUndo;
    TNotifyEvent OnSurfacePaint;
    TNotifyEvent OnMapScaleChanged;
    TNotifyEvent OnBeforeClear;
    TFacesEvent OnCollectFaces;
    TFigureFacesEvent OnCollectFigureFaces;
    TLayerEvent OnLayerInitData;
    TLayerDataEvent OnLayerSaveData;
    TLayerDataEvent OnLayerLoadData;
    TSnapEvent OnSnapToFigure;
    TUserDrawEvent OnUserDraw;
    TUserHitEvent OnUserHitTest;
    TFigureEvent OnObjectSaved;
    TFigureEvent OnFigureEdit;
    TFigureEvent OnBeforeModify;
    TFigureEvent OnBeforeMove;
    TMoveAllEvent OnBeforeMoveAll;
    TAfterMoveAllEvent OnAfterMoveAll;
    TCalibrateEvent OnCalibrateLayer;
    TNotifyEvent OnCustomStreamUpdate;
    TNotifyEvent OnCustomStreamLoaded;

protected:
    // Only as the widget's part.
    ~TQVDrawingEvents() = default;
    // The model raises its events through the published ones, with Sender
    // as the sender; "assigned" asks the published event.
    void BindModelEvents(TDrawingModel& model, QObject* sender);
};

} // namespace orvane
