/* The file, export, print and clipboard functions, and the component's */
/* dialog-driven file commands (qvc...). Only the qvc functions show dialogs */
/* of their own. Metafile and bitmap handles given out are the caller's to */
/* release; dc is a canvas's registry id. */
/* Expanded by qv.h with QV_FUNC(result, name, (parameters)). */

/* ---- files and export ----------------------------------------------------------------------------- */
QV_FUNC(void, qvSaveToFile, (int32_t unused, const char* fileName))
QV_FUNC(void, qvLoadFromFile, (const char* fileName))
QV_FUNC(void, qvExportAsWmf, (const char* fileName))
QV_FUNC(void, qvExportAsDxf, (const char* fileName))
QV_FUNC(void, qvSaveAsBitmap, (const char* fileName))
QV_FUNC(int32_t, qvDrawingAsMetaFile, (void))
QV_FUNC(int32_t, qvSelectionAsMetaFile, (void))
QV_FUNC(int32_t, qvFigureAsMetaFile, (int32_t figure))
QV_FUNC(int32_t, qvSelectionAsBmpHandle, (int32_t dotsPerInch))
QV_FUNC(int32_t, qvCreatePreviewBitmapHandle, (void))
QV_FUNC(void, qvDrawToDC, (int32_t dc, int32_t x, int32_t y, double zoom))
QV_FUNC(void, qvStretchToDC, (int32_t dc, int32_t left, int32_t top, int32_t right, int32_t bottom))
QV_FUNC(void, qvClear, (int32_t layer))

/* ---- printing --------------------------------------------------------------------------------------- */
QV_FUNC(void, qvPrintDrawing, (const char* title))
QV_FUNC(void, qvPrintByTiling, (const char* title, double tileWidth, double tileHeight))
QV_FUNC(void, qvPrintDrawingAsWmf, (const char* title))
QV_FUNC(void, qvPrnStartJob, (const char* title))
QV_FUNC(void, qvPrnDoJob, (int32_t newSheet))
QV_FUNC(void, qvPrnEndJob, (void))
QV_FUNC(void, qvPrnAbortJob, (void))
QV_FUNC(void, qvPrintPreview, (void))

/* ---- clipboard -------------------------------------------------------------------------------------- */
QV_FUNC(void, qvCopyToClipBoard, (void))
QV_FUNC(void, qvCutToClipBoard, (void))
QV_FUNC(void, qvPasteFromClipBoard, (int32_t layer))

/* ---- the component's file commands, with their questions and dialogs ---------------------------------- */
QV_FUNC(int32_t, qvcNewDrawing, (void))
QV_FUNC(void, qvcOpenDrawing, (void))
QV_FUNC(void, qvcOpenDrawingFile, (const char* fileName))
QV_FUNC(void, qvcSaveDrawing, (void))
QV_FUNC(void, qvcSaveAsDrawing, (void))
QV_FUNC(void, qvcPrintDrawing, (void))
QV_FUNC(void, qvcPrintDrawingAsWmf, (void))
QV_FUNC(void, qvcTestPrinter, (void))
QV_FUNC(void, qvcExportAs, (void))
QV_FUNC(void, qvcImportDxf, (void))
