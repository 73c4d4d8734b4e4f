/* View, coordinate and surface functions (QvView.cpp). Expanded through
   hostapi/qvlists.h.

   They drive the bound drawing's view as its window would. "World" points
   are millimetres, the others surface pixels; the conversions work in
   place on the caller's doubles. Key and button flags: 1 Shift, 2 Ctrl,
   4 Alt, 8 left, 16 right, 32 middle button, 64 double click; buttons:
   0 left, 1 right, 2 middle. qvSetHScrollPosition and qvSetVScrollPosition
   hold the position to the scroll range, the zoom functions keep to the
   view's own limits. Input is routed as the surface's own mouse and keys
   are, so a tool draws the same figure either way.
   Bitmap, window and canvas handles are the program's handle ids: the
   surface bitmap stays the view's; qvSetCustomSurface takes a window and
   a canvas (0: the window's own picture) of this program, and a window of
   0 or one the program does not know detaches.
   qvHitTestModPointInt gives the number (from 1) of the first handle of the
   selection within 3 pixels of the world point, in the order the drawing
   lists its handles, 0 when there is none. */

/* Redraw and status. */
QV_FUNC(void, qvPrintMessage, (const char* text))
QV_FUNC(void, qvRefresh, (void))
QV_FUNC(void, qvDraw, (void))
QV_FUNC(void, qvDrawFigures, (void))
QV_FUNC(void, qvDrawSelectedFigures, (void))
QV_FUNC(void, qvDrawSelectionPoints, (void))
QV_FUNC(void, qvDrawFigureGuides, (void))
QV_FUNC(void, qvReDrawSelection, (void))
QV_FUNC(void, qvReDrawSelectionPoints, (void))
QV_FUNC(void, qvManualRefresh, (void))
QV_FUNC(int32_t, qvGetSurfaceBitmapHandle, (void))
QV_FUNC(void, qvDoResize, (void))
QV_FUNC(void, qvReLocate, (void))
QV_FUNC(void, qvSetSurfaceMargin, (int32_t margin))
QV_FUNC(int32_t, qvSurfaceWidth, (void))
QV_FUNC(int32_t, qvSurfaceHeight, (void))
QV_FUNC(void, qvSetCustomSurface, (int32_t window, int32_t canvas))
QV_FUNC(void, qvClientToScreen, (qvPoint* result, const qvPoint* point))
QV_FUNC(void, qvScreenToClient, (qvPoint* result, const qvPoint* point))

/* Coordinates. */
QV_FUNC(void, qvConvertXY, (double* x, double* y, int32_t unused))
QV_FUNC(void, qvDeConvertXY, (double* x, double* y, int32_t unused))
QV_FUNC(void, qvConvertDim, (double* length))
QV_FUNC(void, qvDeConvertDim, (double* length))
QV_FUNC(void, qvGetSelectionRect, (qvDoubleRect* rect))
QV_FUNC(void, qvGetDrawingRect, (qvDoubleRect* rect))
QV_FUNC(void, qvGetVisibleRect, (qvDoubleRect* rect))
QV_FUNC(void, qvGetPageRect, (int32_t* left, int32_t* top, int32_t* right, int32_t* bottom))
QV_FUNC(int32_t, qvPointInView, (double x, double y))
QV_FUNC(void, qvCenterLocation, (double x, double y))

/* Zoom and scrolling. */
QV_FUNC(void, qvZoomIn, (void))
QV_FUNC(void, qvZoomOut, (void))
QV_FUNC(void, qvActualSize, (void))
QV_FUNC(void, qvFitToWindow, (void))
QV_FUNC(void, qvZoomArea, (const qvDoubleRect* rect))
QV_FUNC(void, qvSaveScroll, (void))
QV_FUNC(void, qvRestoreScroll, (void))
QV_FUNC(void, qvSetScrollPositions, (int32_t horizontal, int32_t vertical))
QV_FUNC(void, qvSetHScrollPosition, (int32_t position, int32_t repaint))
QV_FUNC(void, qvSetVScrollPosition, (int32_t position, int32_t repaint))
QV_FUNC(void, qvSetHScrollDelta, (double delta, int32_t repaint))
QV_FUNC(void, qvSetVScrollDelta, (double delta, int32_t repaint))
QV_FUNC(int32_t, qvHSCBarPosition, (void))
QV_FUNC(int32_t, qvVSCBarPosition, (void))
QV_FUNC(int32_t, qvPointInHScroll, (double x, double y))
QV_FUNC(int32_t, qvPointInVScroll, (double x, double y))
QV_FUNC(int32_t, qvPointInHRuler, (double x, double y))
QV_FUNC(int32_t, qvPointInVRuler, (double x, double y))

/* Guides, cursors, the detail window, the page and blinking. */
QV_FUNC(void, qvClearGuides, (void))
QV_FUNC(void, qvBeginHRulerDrag, (void))
QV_FUNC(void, qvBeginVRulerDrag, (void))
QV_FUNC(int32_t, qvCheckForGuideDrop, (int32_t x, int32_t y))
QV_FUNC(int32_t, qvCheckGuideLine, (double x, double y))
QV_FUNC(void, qvSetCursor, (int32_t cursor))
QV_FUNC(void, qvSetDragCursor, (int32_t cursor))
QV_FUNC(void, qvZoomDetailPoint, (const qvDoublePoint* point))
QV_FUNC(int32_t, qvHitTestModPointInt, (double x, double y))
QV_FUNC(void, qvCenterPage, (void))
QV_FUNC(void, qvAlignPageDown, (void))
QV_FUNC(void, qvAlignPageUp, (void))
QV_FUNC(void, qvStartBlink, (void))
QV_FUNC(void, qvStopBlink, (void))
QV_FUNC(void, qvResumeBlink, (void))
QV_FUNC(int32_t, qvIsBlinking, (void))

/* Input. */
QV_FUNC(void, qvDoSurfaceMove, (int32_t flags, int32_t x, int32_t y))
QV_FUNC(void, qvDoSurfacePush, (int32_t button, int32_t flags, int32_t x, int32_t y))
QV_FUNC(void, qvDoSurfacePull, (int32_t button, int32_t flags, int32_t x, int32_t y))
QV_FUNC(void, qvDoSurfaceWheel, (int32_t flags, int32_t delta, int32_t x, int32_t y))
QV_FUNC(void, qvDoSurfaceClick, (void))
QV_FUNC(void, qvDoSurfaceDblClick, (void))
QV_FUNC(void, qvDoSurfaceLeave, (void))
QV_FUNC(void, qvDoSurfaceDragDrop, (int32_t source, int32_t x, int32_t y))
QV_FUNC(void, qvDragStarted, (void))
QV_FUNC(int32_t, qvDoKeyStroke, (int32_t key, int32_t flags))
QV_FUNC(void, qvSimulateDown, (double x, double y))
QV_FUNC(void, qvSimulateTrace, (double x, double y))
QV_FUNC(void, qvSimulateUp, (double x, double y))
QV_FUNC(void, qvSimulateRightClick, (double x, double y))
