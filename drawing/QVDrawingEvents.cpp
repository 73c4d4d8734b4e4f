// The published events tied to the model's (QVDrawingEvents.h).

#include "drawing/QVDrawingEvents.h"

namespace orvane {

// Each Bind takes two callables: one raises the published event with the sender added, the other
// tells whether a handler is assigned. Both look at the published member when called, so a handler
// set, replaced or cleared after binding counts at once. They hold this and sender as plain
// pointers, so both must live as long as the model may raise events. Some published events, such
// as OnSelectionChange and OnSurfacePaint, are not tied here.
void TQVDrawingEvents::BindModelEvents(TDrawingModel& m, QObject* sender)
{
    // An empty std::function converts to false, and calling one throws std::bad_function_call; the
    // second callable lets the model ask first.
    m.OnAfterDelete.Bind([this, sender] { OnAfterDelete(sender); }, [this] { return bool(OnAfterDelete); });
    m.OnBeforeUndo.Bind([this, sender] { OnBeforeUndo(sender); }, [this] { return bool(OnBeforeUndo); });
    m.OnAfterUndo.Bind([this, sender] { OnAfterUndo(sender); }, [this] { return bool(OnAfterUndo); });
    m.OnCustomUndo.Bind([this, sender](bool isRedo) { OnCustomUndo(sender, isRedo); },
                        [this] { return bool(OnCustomUndo); });
    m.OnMapScaleChanged.Bind([this, sender] { OnMapScaleChanged(sender); },
                             [this] { return bool(OnMapScaleChanged); });
    m.OnBeforeClear.Bind([this, sender] { OnBeforeClear(sender); }, [this] { return bool(OnBeforeClear); });
    m.OnLayerInitData.Bind([this, sender](TLayer* layer) { OnLayerInitData(sender, layer); },
                           [this] { return bool(OnLayerInitData); });
    // The stream goes through by reference, so the handler works on the very object the model
    // passed, not on a copy.
    m.OnLayerSaveData.Bind(
        [this, sender](TLayer* layer, TMemoryStream& stream) { OnLayerSaveData(sender, layer, stream); },
        [this] { return bool(OnLayerSaveData); });
    m.OnLayerLoadData.Bind(
        [this, sender](TLayer* layer, TMemoryStream& stream) { OnLayerLoadData(sender, layer, stream); },
        [this] { return bool(OnLayerLoadData); });
    m.OnFigureModify.Bind([this, sender](TFigure* figure) { OnFigureModify(sender, figure); },
                          [this] { return bool(OnFigureModify); });
    // canDelete is a reference all the way: what the handler writes there is what the model reads
    // back.
    m.OnBeforeDelete.Bind(
        [this, sender](TFigure* figure, bool& canDelete) { OnBeforeDelete(sender, figure, canDelete); },
        [this] { return bool(OnBeforeDelete); });
    m.OnFigureMoved.Bind(
        [this, sender](TFigure* figure, double dx, double dy) { OnFigureMoved(sender, figure, dx, dy); },
        [this] { return bool(OnFigureMoved); });
    // Here dx and dy are references, so a handler can change the move itself, say from 10 to 5.
    m.OnBeforeMoveAll.Bind([this, sender](double& dx, double& dy) { OnBeforeMoveAll(sender, dx, dy); },
                           [this] { return bool(OnBeforeMoveAll); });
    // After the move the distances go by value: the handler is told them and cannot alter them.
    m.OnAfterMoveAll.Bind([this, sender](double dx, double dy) { OnAfterMoveAll(sender, dx, dy); },
                          [this] { return bool(OnAfterMoveAll); });
    m.OnObjectInserted.Bind([this, sender](TInsertReason reason) { OnObjectInserted(sender, reason); },
                            [this] { return bool(OnObjectInserted); });
    m.OnObjectSaved.Bind([this, sender](TFigure* figure) { OnObjectSaved(sender, figure); },
                         [this] { return bool(OnObjectSaved); });
    m.OnCustomStreamUpdate.Bind([this, sender] { OnCustomStreamUpdate(sender); },
                                [this] { return bool(OnCustomStreamUpdate); });
    // A new model event needs its own Bind here, or its published counterpart stays silent.
    m.OnCustomStreamLoaded.Bind([this, sender] { OnCustomStreamLoaded(sender); },
                                [this] { return bool(OnCustomStreamLoaded); });
}

} // namespace orvane
