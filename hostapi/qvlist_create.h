/* The figure creation, import and custom data functions. A layer number */
/* outside the drawing's layers means layer 0. Style arguments are those of */
/* the figures (pen width in pixels, enumerations by their low byte); select */
/* selects the new figure: it is in the selection (its counts and bounds) at */
/* once, as after a click on it. The point list of qvPolyLine is Count (X, Y) */
/* pairs of doubles. Custom-stream blocks given out stay valid until the next */
/* call of the same function; the caller copies what it keeps. qvImportDXF */
/* shows no message box of its own (a file that is not there or cannot be */
/* read imports nothing): the drawing's figures and layers say what came in. */
/* Expanded by qv.h with QV_FUNC(result, name, (parameters)). */

/* ---- figures ------------------------------------------------------------------------------------ */
QV_FUNC(int32_t, qvLine, (int32_t layer, double x1, double y1, double x2, double y2, int32_t penWidth,
                          int32_t penStyle, int32_t penColor, int32_t rowStyle, int32_t select))
QV_FUNC(int32_t, qvVertex, (int32_t layer, double x, double y, int32_t select))
QV_FUNC(int32_t, qvPolyLine, (int32_t layer, const double* points, int32_t count, int32_t penWidth,
                              int32_t penStyle, int32_t penColor, int32_t rowStyle, int32_t brushStyle,
                              int32_t brushColor, int32_t closed, int32_t select))
QV_FUNC(int32_t, qvDrawCircle, (int32_t layer, double x, double y, double radius, int32_t penWidth,
                                int32_t penStyle, int32_t penColor, int32_t brushStyle, int32_t brushColor,
                                int32_t select))
QV_FUNC(int32_t, qvEllipse, (int32_t layer, double x, double y, double a, double b, double angle,
                             int32_t penWidth, int32_t penStyle, int32_t penColor, int32_t brushStyle,
                             int32_t brushColor, int32_t select))
QV_FUNC(int32_t, qvArc, (int32_t layer, double x, double y, double radius, double startAngle,
                         double finishAngle, int32_t penWidth, int32_t penStyle, int32_t penColor,
                         int32_t brushStyle, int32_t brushColor, int32_t arcStyle, int32_t select))
QV_FUNC(int32_t, qvElpArc, (int32_t layer, double x, double y, double a, double b, double angle,
                            double startAngle, double finishAngle, int32_t penWidth, int32_t penStyle,
                            int32_t penColor, int32_t brushStyle, int32_t brushColor, int32_t arcStyle,
                            int32_t select))
QV_FUNC(int32_t, qvRectangle, (int32_t layer, double x1, double y1, double x2, double y2, int32_t penWidth,
                               int32_t penStyle, int32_t penColor, int32_t brushStyle, int32_t brushColor,
                               int32_t select))
QV_FUNC(int32_t, qvTextOut, (int32_t layer, double x, double y, double angle, double height, double ratio,
                             const char* text, const char* fontName, int32_t charset, int32_t color,
                             int32_t select))
QV_FUNC(int32_t, qvInsertBitmap, (int32_t layer, double x, double y, const char* fileName,
                                  int32_t transparent, int32_t select))
QV_FUNC(int32_t, qvInsertBitmapHandle, (int32_t layer, double x, double y, int32_t bitmap,
                                        int32_t transparent, int32_t select))
QV_FUNC(int32_t, qvInsertWMF, (int32_t layer, double x, double y, const char* fileName, int32_t select))

/* ---- imports -------------------------------------------------------------------------------------- */
QV_FUNC(int32_t, qvImportWMF, (int32_t layer, const char* fileName, int32_t select))
QV_FUNC(int32_t, qvImportDrawing, (int32_t layer, double x, double y, const char* fileName, int32_t unused))
QV_FUNC(void, qvImportDXF, (const char* fileName, int32_t layerPerDxfLayer, int32_t withPoints))
QV_FUNC(int32_t, qvInsertBlockwithFileName, (int32_t layer, const char* fileName, double x, double y))

/* ---- blocks, names and fields ------------------------------------------------------------------------ */
QV_FUNC(void, qvMakeSelectionBlock, (const char* fileName))
QV_FUNC(void, qvSetBlockInfo, (int32_t figure, const char* info))
QV_FUNC(int32_t, qvCountBlock, (const char* blockName))
QV_FUNC(int32_t, qvBlockAsMetafile, (const char* fileName))
QV_FUNC(int32_t, qvFindFigureByName, (const char* name))
QV_FUNC(void, qvSetFieldText, (const char* field, const char* text))

/* ---- custom data ---------------------------------------------------------------------------------- */
QV_FUNC(const void*, qvGetFigureCustomStream, (int32_t figure, int32_t* size))
QV_FUNC(void, qvSetFigureCustomStream, (int32_t figure, int32_t size, const void* data))
QV_FUNC(const void*, qvGetCustomStream, (int32_t* size))
QV_FUNC(void, qvSetCustomStream, (int32_t size, const void* data))

/* ---- user-figure events (dc: a canvas's registry id) --------------------------------------------------- */
QV_FUNC(int32_t, qvDrawUserFigureEvent, (const char* className, int32_t dc, int32_t figure, int32_t grayed))
QV_FUNC(int32_t, qvPointInUserFigureEvent, (const char* className, int32_t figure, double x, double y,
                                            int32_t* test))
