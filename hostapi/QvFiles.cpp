// The file, export, print and clipboard functions and the component's
// dialog-driven file commands: each forwards to one operation of the bound
// drawing or component. A file that cannot be read or written leaves the
// drawing, the file on disk and the undo list as they were; the drawing's
// Updated flag and ActiveFile tell the caller what happened.

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include "drawing/Quarvel.h"

using namespace orvane;
using namespace orvane::hostapi;

// ---- files and export -----------------------------------------------------------------------------

extern "C" QV_API void qvSaveToFile(int32_t unused, const char* fileName) noexcept
{
    (void)unused;
    // The first argument is ignored but has to stay in the signature: callers pass two, and
    // without it the file name would be taken from the wrong one.
    Guarded<void>([&](TQuarvel& q) { q.SaveToFile(AsText(fileName)); });
}

extern "C" QV_API void qvLoadFromFile(const char* fileName) noexcept
{
    // Returns nothing, so a caller that must know the outcome has to ask for the drawing's state
    // afterwards.
    Guarded<void>([&](TQuarvel& q) { q.LoadFromFile(AsText(fileName)); });
}

extern "C" QV_API void qvExportAsWmf(const char* fileName) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ExportAsWmf(AsText(fileName)); });
}

extern "C" QV_API void qvExportAsDxf(const char* fileName) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ExportAsDxf(AsText(fileName)); });
}

extern "C" QV_API void qvSaveAsBitmap(const char* fileName) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SaveAsBitmap(AsText(fileName)); });
}

extern "C" QV_API int32_t qvDrawingAsMetaFile(void) noexcept
{
    // The metafile handle is cut to 32 bits for the interface.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.DrawingAsMetaFile()); });
}

extern "C" QV_API int32_t qvSelectionAsMetaFile(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.SelectionAsMetaFile()); });
}

extern "C" QV_API int32_t qvFigureAsMetaFile(int32_t figure) noexcept
{
    // The figure is looked up before anything is drawn. A handle that is not a live figure of the
    // drawing gives 0, the same value a caller must already treat as no metafile.
    return Guarded<int32_t>([&](TQuarvel& q) {
        TFigure* f = FigureOf(q, figure);
        return f ? int32_t(q.FigureAsMetaFile(f)) : 0;
    });
}

extern "C" QV_API int32_t qvSelectionAsBmpHandle(int32_t dotsPerInch) noexcept
{
    // The resolution goes on unchanged; no default is put in here for 0 or a negative number.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.SelectionAsBmpHandle(dotsPerInch)); });
}

extern "C" QV_API int32_t qvCreatePreviewBitmapHandle(void) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.CreatePreviewBitmapHandle()); });
}

extern "C" QV_API void qvDrawToDC(int32_t dc, int32_t x, int32_t y, double zoom) noexcept
{
    // Going through uint32_t first stops a negative int32_t from being sign-extended if THandle is
    // wider: -2 becomes 0xFFFFFFFE, with no higher bits set.
    Guarded<void>([&](TQuarvel& q) { q.DrawToDC(THandle(uint32_t(dc)), x, y, zoom); });
}

extern "C" QV_API void qvStretchToDC(int32_t dc, int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept
{
    // The device handle is widened without its sign, as in qvDrawToDC. The target is given by its
    // four edges and no zoom is passed.
    Guarded<void>([&](TQuarvel& q) { q.StretchToDC(THandle(uint32_t(dc)), left, top, right, bottom); });
}

extern "C" QV_API void qvClear(int32_t layer) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.Clear(layer); });
}

// ---- printing ---------------------------------------------------------------------------------------

extern "C" QV_API void qvPrintDrawing(const char* title) noexcept
{
    // Prints in one call, with no need for the job functions below.
    Guarded<void>([&](TQuarvel& q) { q.PrintDrawing(AsText(title)); });
}

extern "C" QV_API void qvPrintByTiling(const char* title, double tileWidth, double tileHeight) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.PrintByTiling(AsText(title), tileWidth, tileHeight); });
}

extern "C" QV_API void qvPrintDrawingAsWmf(const char* title) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.PrintDrawingAsWmf(AsText(title)); });
}

extern "C" QV_API void qvPrnStartJob(const char* title) noexcept
{
    // Starting, printing and ending a job are separate calls. No state is kept in these functions,
    // so the order of the calls is up to the caller.
    Guarded<void>([&](TQuarvel& q) { q.PrnStartJob(AsText(title)); });
}

extern "C" QV_API void qvPrnDoJob(int32_t newSheet) noexcept
{
    // The flag is handed to the component as a bool; the title was given once, at the start of the
    // job.
    Guarded<void>([&](TQuarvel& q) { q.PrnDoJob(AsBool(newSheet)); });
}

extern "C" QV_API void qvPrnEndJob(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.PrnEndJob(); });
}

extern "C" QV_API void qvPrnAbortJob(void) noexcept
{
    // The other way to finish a job, called in place of qvPrnEndJob.
    Guarded<void>([&](TQuarvel& q) { q.PrnAbortJob(); });
}

extern "C" QV_API void qvPrintPreview(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.PrintPreview(); });
}

// ---- clipboard --------------------------------------------------------------------------------------

extern "C" QV_API void qvCopyToClipBoard(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CopyToClipBoard(); });
}

extern "C" QV_API void qvCutToClipBoard(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CutToClipBoard(); });
}

extern "C" QV_API void qvPasteFromClipBoard(int32_t layer) noexcept
{
    // Only pasting takes a layer; copying and cutting work without one.
    Guarded<void>([&](TQuarvel& q) { q.PasteFromClipBoard(layer); });
}

// ---- the component's file commands --------------------------------------------------------------------

extern "C" QV_API int32_t qvcNewDrawing(void) noexcept
{
    // The only one of these commands that reports a result. The others return nothing.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.CmdNewDrawing()); });
}

extern "C" QV_API void qvcOpenDrawing(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdOpenDrawing(); });
}

extern "C" QV_API void qvcOpenDrawingFile(const char* fileName) noexcept
{
    // Takes its name from the caller but goes to the component's command, not to the LoadFromFile
    // that qvLoadFromFile uses, so the two need not behave alike.
    Guarded<void>([&](TQuarvel& q) { q.CmdOpenDrawingFile(AsText(fileName)); });
}

extern "C" QV_API void qvcSaveDrawing(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdSaveDrawing(); });
}

extern "C" QV_API void qvcSaveAsDrawing(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdSaveAsDrawing(); });
}

extern "C" QV_API void qvcPrintDrawing(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdPrintDrawing(); });
}

extern "C" QV_API void qvcPrintDrawingAsWmf(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdPrintDrawingAsWmf(); });
}

extern "C" QV_API void qvcTestPrinter(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdTestPrinter(); });
}

extern "C" QV_API void qvcExportAs(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdExportAs(); });
}

extern "C" QV_API void qvcImportDxf(void) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CmdImportDxf(); });
}
