/* Commands, tools and event setters (QvCommands.cpp). Expanded through
 * hostapi/qvlists.h. */

/* Runs a numbered command (figures/CommandIds.h) with the arguments placed
 * in the CurrentColor, CurrentStyle, CurrentString, CurrentFlag,
 * CurrentValue and CurrentFileName properties first; a number that is no
 * command does nothing. */
QV_FUNC(void, qvExecuteTBCommand, (int32_t command))
/* Raises the component's custom-command event with the name. */
QV_FUNC(void, qvExecuteCustomCommand, (const char* name))
/* Runs one line of the typed command language ("LINE 10 10 50 40"). */
QV_FUNC(void, qvExecuteVerbalCommand, (const char* command))
/* Sets the current tool: kind (low byte), its text (for kind 4 a figure
 * class name, optionally followed by ">" and a user-figure name) and data:
 * the registry id of a bitmap for the picture tool (copied: the caller may
 * free its bitmap), else 0. */
QV_FUNC(void, qvSetTool, (int32_t kind, const char* text, int32_t data))
/* Shows the context menu at a world point. */
QV_FUNC(void, qvDoPopUp, (double x, double y))
/* Asks whether to save changes, as closing the program's window does, and
 * closes the program's window through its own close path when the answer
 * lets it: True when the program is ending. The process is not ended here:
 * it ends once control is back in the program's event loop. */
QV_FUNC(int32_t, qvExitApplication, (void))
/* True while the drawing has no file name of its own. */
QV_FUNC(int32_t, qvIsUnNamed, (void))

/* The event setters: each stores a callback address in its own slot,
 * bound or not, and does nothing else. The program never calls a stored
 * address, and the component's own events do not change: registering a
 * callback here has no effect on what happens. qvSetEventDrawFigureInfo
 * names an event the component does not have. */
QV_FUNC(void, qvSetEventZoomIn, (void* callback))
QV_FUNC(void, qvSetEventZoomOut, (void* callback))
QV_FUNC(void, qvSetEventZoomArea, (void* callback))
QV_FUNC(void, qvSetEventZoomActualSize, (void* callback))
QV_FUNC(void, qvSetEventZoomFitToWindow, (void* callback))
QV_FUNC(void, qvSetEventSurfaceMove, (void* callback))
QV_FUNC(void, qvSetEventSurfaceMouseDown, (void* callback))
QV_FUNC(void, qvSetEventSurfaceMouseUp, (void* callback))
QV_FUNC(void, qvSetEventSurfaceLeave, (void* callback))
QV_FUNC(void, qvSetEventSurfaceClick, (void* callback))
QV_FUNC(void, qvSetEventSurfaceDblClick, (void* callback))
QV_FUNC(void, qvSetEventSurfaceDragDrop, (void* callback))
QV_FUNC(void, qvSetEventSurfaceDragOver, (void* callback))
QV_FUNC(void, qvSetEventScaleChanged, (void* callback))
QV_FUNC(void, qvSetEventScrollValues, (void* callback))
QV_FUNC(void, qvSetEventCursorChange, (void* callback))
QV_FUNC(void, qvSetEventBeforePaint, (void* callback))
QV_FUNC(void, qvSetEventCustomGuideTraceVB, (void* callback))
QV_FUNC(void, qvSetEventSelectionChange, (void* callback))
QV_FUNC(void, qvSetEventObjectInserted, (void* callback))
QV_FUNC(void, qvSetEventBeforeFigureInsert, (void* callback))
QV_FUNC(void, qvSetEventFigureMoved, (void* callback))
QV_FUNC(void, qvSetEventFigureModify, (void* callback))
QV_FUNC(void, qvSetEventFigureSelect, (void* callback))
QV_FUNC(void, qvSetEventBeforeDelete, (void* callback))
QV_FUNC(void, qvSetEventAfterDelete, (void* callback))
QV_FUNC(void, qvSetEventBeforeUndo, (void* callback))
QV_FUNC(void, qvSetEventAfterUndo, (void* callback))
QV_FUNC(void, qvSetEventSurfacePaint, (void* callback))
QV_FUNC(void, qvSetEventMapScaleChanged, (void* callback))
QV_FUNC(void, qvSetEventUserDraw, (void* callback))
QV_FUNC(void, qvSetEventUserHitTest, (void* callback))
QV_FUNC(void, qvSetEventBeforeClear, (void* callback))
QV_FUNC(void, qvSetEventObjectSaved, (void* callback))
QV_FUNC(void, qvSetEventFigureEdit, (void* callback))
QV_FUNC(void, qvSetEventCustomUndo, (void* callback))
QV_FUNC(void, qvSetEventBeforeModify, (void* callback))
QV_FUNC(void, qvSetEventBeforeMove, (void* callback))
QV_FUNC(void, qvSetEventBeforeMoveAll, (void* callback))
QV_FUNC(void, qvSetEventAfterMoveAll, (void* callback))
QV_FUNC(void, qvSetEventCalibrateLayer, (void* callback))
QV_FUNC(void, qvSetEventCustomStreamUpdate, (void* callback))
QV_FUNC(void, qvSetEventCustomStreamLoaded, (void* callback))
QV_FUNC(void, qvSetEventDrawFigureInfo, (void* callback))
QV_FUNC(void, qvSetEventCustomCommand, (void* callback))
QV_FUNC(void, qvSetEventPopMenuClicked, (void* callback))
QV_FUNC(void, qvSetEventFigurePopMenuClicked, (void* callback))
QV_FUNC(void, qvSetEventFileNameChange, (void* callback))
QV_FUNC(void, qvSetEventStatusMessages, (void* callback))
QV_FUNC(void, qvSetEventGUIEvent, (void* callback))
QV_FUNC(void, qvSetEventRefresh, (void* callback))
QV_FUNC(void, qvSetEventTraceDraw, (void* callback))
QV_FUNC(void, qvSetEventToolChanged, (void* callback))
QV_FUNC(void, qvSetEventMoveByArrows, (void* callback))
QV_FUNC(void, qvSetEventKeyStrokeVB, (void* callback))
QV_FUNC(void, qvSetEventDropFiles, (void* callback))
