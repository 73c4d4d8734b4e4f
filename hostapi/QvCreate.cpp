// The figure creation, import and custom data functions: each forwards to
// one factory or operation of the bound drawing and gives the new figure's
// registry id (0 when nothing was made).

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include "drawing/Quarvel.h"
#include "platform/Canvas.h"
#include "platform/Handles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace orvane;
using namespace orvane::hostapi;

namespace {

// A factory that gives null and a guarded call that is unbound or throws look the same to the
// caller: 0. FigureOf turns such an id back into a figure, as long as the figure is still live in
// the bound drawing.
int32_t handleOf(const TFigure* figure)
{
    return figure ? int32_t(figure->UserHandle()) : 0;
}

// A block of custom data handed out: it lives in the function's own buffer
// until that function is called again. Empty data gives null.
const void* handOut(std::vector<uint8_t>& buffer, std::vector<uint8_t> bytes, int32_t* size)
{
    // This ends the life of the block handed out by the previous call with the same buffer; a
    // caller that needs the old bytes must have copied them by now.
    buffer = std::move(bytes);
    WriteOut(size, int32_t(buffer.size()));
    // An empty vector's data() may or may not be null, so the null for empty data is given
    // explicitly.
    return buffer.empty() ? nullptr : buffer.data();
}

} // namespace

// ---- figures ------------------------------------------------------------------------------------

extern "C" QV_API int32_t qvLine(int32_t layer, double x1, double y1, double x2, double y2, int32_t penWidth,
                                 int32_t penStyle, int32_t penColor, int32_t rowStyle, int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // Styles and the select flag count by their low byte, while width and colour go on whole:
        // a pen style of 257 (0x101) arrives as 1, and a select of 256 (0x100) counts as false.
        return handleOf(q.Line(layer, x1, y1, x2, y2, penWidth, LowByte(penStyle), TColor(penColor),
                               LowByte(rowStyle), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvVertex(int32_t layer, double x, double y, int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.Vertex(layer, x, y, AsBool(select))); });
}

extern "C" QV_API int32_t qvPolyLine(int32_t layer, const double* points, int32_t count, int32_t penWidth,
                                     int32_t penStyle, int32_t penColor, int32_t rowStyle, int32_t brushStyle,
                                     int32_t brushColor, int32_t closed, int32_t select) noexcept
{
    // Fewer than two points make no polyline: -1, which callers test for.
    return Guarded<int32_t>([&](TQuarvel& q) {
        // The count is tested before the pointer: null points with a count of 1 give -1, with a
        // count of 3 they give 0. Both tests sit inside the guard, so an unbound call gives 0 even
        // for a short count.
        if (count < 2)
            return int32_t(-1);
        if (!points)
            return int32_t(0);
        return handleOf(q.PolyLine(layer, points, count, penWidth, LowByte(penStyle), TColor(penColor),
                                   LowByte(rowStyle), LowByte(brushStyle), TColor(brushColor), AsBool(closed),
                                   AsBool(select)));
    });
}

extern "C" QV_API int32_t qvDrawCircle(int32_t layer, double x, double y, double radius, int32_t penWidth,
                                       int32_t penStyle, int32_t penColor, int32_t brushStyle, int32_t brushColor,
                                       int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        return handleOf(q.DrawCircle(layer, x, y, radius, penWidth, LowByte(penStyle), TColor(penColor),
                                     LowByte(brushStyle), TColor(brushColor), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvEllipse(int32_t layer, double x, double y, double a, double b, double angle,
                                    int32_t penWidth, int32_t penStyle, int32_t penColor, int32_t brushStyle,
                                    int32_t brushColor, int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // The angle is passed on unconverted, so its unit and direction are whatever
        // TQuarvel::Ellipse takes.
        return handleOf(q.Ellipse(layer, x, y, a, b, angle, penWidth, LowByte(penStyle), TColor(penColor),
                                  LowByte(brushStyle), TColor(brushColor), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvArc(int32_t layer, double x, double y, double radius, double startAngle,
                                double finishAngle, int32_t penWidth, int32_t penStyle, int32_t penColor,
                                int32_t brushStyle, int32_t brushColor, int32_t arcStyle, int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // Arc style is an enumeration like the pen and brush styles and is cut to its low byte
        // too; the two angles go on in the order given, neither swapped nor normalised here.
        return handleOf(q.Arc(layer, x, y, radius, startAngle, finishAngle, penWidth, LowByte(penStyle),
                              TColor(penColor), LowByte(brushStyle), TColor(brushColor), LowByte(arcStyle),
                              AsBool(select)));
    });
}

extern "C" QV_API int32_t qvElpArc(int32_t layer, double x, double y, double a, double b, double angle,
                                   double startAngle, double finishAngle, int32_t penWidth, int32_t penStyle,
                                   int32_t penColor, int32_t brushStyle, int32_t brushColor, int32_t arcStyle,
                                   int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // Seven doubles in a row: a swapped pair would still compile. After the two axes come the
        // angle of the ellipse, then the start and the finish of the arc.
        return handleOf(q.ElpArc(layer, x, y, a, b, angle, startAngle, finishAngle, penWidth, LowByte(penStyle),
                                 TColor(penColor), LowByte(brushStyle), TColor(brushColor), LowByte(arcStyle),
                                 AsBool(select)));
    });
}

extern "C" QV_API int32_t qvRectangle(int32_t layer, double x1, double y1, double x2, double y2, int32_t penWidth,
                                      int32_t penStyle, int32_t penColor, int32_t brushStyle, int32_t brushColor,
                                      int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // The corners go on as given; nothing here sorts them, so x1 may be greater than x2 when
        // Rectangle gets them.
        return handleOf(q.Rectangle(layer, x1, y1, x2, y2, penWidth, LowByte(penStyle), TColor(penColor),
                                    LowByte(brushStyle), TColor(brushColor), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvTextOut(int32_t layer, double x, double y, double angle, double height, double ratio,
                                    const char* text, const char* fontName, int32_t charset, int32_t color,
                                    int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // A null text or font name arrives as an empty string, so TextOut cannot tell the two
        // apart. Both strings are built inside the guard, where a failed allocation gives 0. The
        // charset counts by its low byte.
        return handleOf(q.TextOut(layer, x, y, angle, height, ratio, AsText(text), AsText(fontName),
                                  LowByte(charset), TColor(color), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvInsertBitmap(int32_t layer, double x, double y, const char* fileName,
                                         int32_t transparent, int32_t select) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) {
        // A host asks for a picture of a file: a name that is no readable
        // file makes nothing (the picture tool, by contrast, keeps an empty
        // picture that remembers the name).
        const std::string name = AsText(fileName);
        // The overload with an error code reports a missing or unreachable file as false and does
        // not throw for it. The code itself is not looked at, as a directory, an empty name and a
        // failed query all end in the same 0.
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error))
            return int32_t(0);
        return handleOf(q.InsertBitmap(layer, x, y, name, AsBool(transparent), AsBool(select)));
    });
}

extern "C" QV_API int32_t qvInsertBitmapHandle(int32_t layer, double x, double y, int32_t bitmap,
                                               int32_t transparent, int32_t select) noexcept
{
    // The drawing takes the bitmap over: once the picture holds its copy, a
    // bitmap the host gave out earlier is released here, as its caller
    // will not release it.
    return Guarded<int32_t>([&](TQuarvel& q) {
        // Going through uint32_t keeps the 32 bits of an id whose top bit is set: -1 becomes
        // 4294967295 and is not sign-extended, however wide THandle is.
        const THandle id = THandle(uint32_t(bitmap));
        TFigure* picture = q.InsertBitmapHandle(layer, x, y, id, AsBool(transparent), AsBool(select));
        // Release comes after the insertion because the bitmap must still exist while the picture
        // copies it. When no picture is made, or the insertion throws, the bitmap is not released
        // here and the caller can still use its id.
        if (picture)
            OwnedHandles::Release(id);
        return handleOf(picture);
    });
}

extern "C" QV_API int32_t qvInsertWMF(int32_t layer, double x, double y, const char* fileName,
                                      int32_t select) noexcept
{
    // Unlike qvInsertBitmap, this does not test the file first; a name that cannot be read is left
    // to InsertWMF, and a null or an exception from it gives 0.
    return Guarded<int32_t>(
        [&](TQuarvel& q) { return handleOf(q.InsertWMF(layer, x, y, AsText(fileName), AsBool(select))); });
}

// ---- imports --------------------------------------------------------------------------------------

extern "C" QV_API int32_t qvImportWMF(int32_t layer, const char* fileName, int32_t select) noexcept
{
    // There is no position to pass, in contrast to qvInsertWMF; the place of the result is up to
    // ImportWMF.
    return Guarded<int32_t>(
        [&](TQuarvel& q) { return handleOf(q.ImportWMF(layer, AsText(fileName), AsBool(select))); });
}

extern "C" QV_API int32_t qvImportDrawing(int32_t layer, double x, double y, const char* fileName,
                                          int32_t unused) noexcept
{
    // The group keeps the places its figures had; X, Y and the last value
    // are not used.
    (void)x, (void)y, (void)unused;
    // No select value is passed on either, so the caller has no say here in whether the new group
    // is selected.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.ImportDrawing(layer, AsText(fileName))); });
}

extern "C" QV_API void qvImportDXF(const char* fileName, int32_t layerPerDxfLayer, int32_t withPoints) noexcept
{
    // No message box: a caller may import a folder of files in a loop.
    Guarded<void>([&](TQuarvel& q) {
        // The function has no result, so a plug-in gets no sign of a failed import: an exception
        // stops in the guard. In a macro's call the scope keeps it for Rethrow.
        q.ImportDXF(AsText(fileName), AsBool(layerPerDxfLayer), AsBool(withPoints), false);
    });
}

extern "C" QV_API int32_t qvInsertBlockwithFileName(int32_t layer, const char* fileName, double x,
                                                    double y) noexcept
{
    // The file name comes before the position here, whereas qvInsertBitmap and qvInsertWMF take it
    // after.
    return Guarded<int32_t>(
        [&](TQuarvel& q) { return handleOf(q.InsertBlockwithFileName(layer, AsText(fileName), x, y)); });
}

// ---- blocks, names and fields ------------------------------------------------------------------------

extern "C" QV_API void qvMakeSelectionBlock(const char* fileName) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.MakeSelectionBlock(AsText(fileName)); });
}

extern "C" QV_API void qvSetBlockInfo(int32_t figure, const char* info) noexcept
{
    // FigureOf accepts a live figure of the bound drawing and nothing else. An id of 0, of a
    // deleted figure that undo steps still hold, or of another drawing's figure changes nothing
    // and is not reported.
    Guarded<void>([&](TQuarvel& q) {
        if (TFigure* f = FigureOf(q, figure))
            q.Model().CommitUnrecorded([&] { q.SetBlockInfo(f, AsText(info)); });
    });
}

extern "C" QV_API int32_t qvCountBlock(const char* blockName) noexcept
{
    // A count of 0 also stands for an unbound call or an exception, so it does not prove that the
    // drawing lacks the block.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.CountBlock(AsText(blockName))); });
}

extern "C" QV_API int32_t qvBlockAsMetafile(const char* fileName) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.BlockAsMetafile(AsText(fileName))); });
}

extern "C" QV_API int32_t qvFindFigureByName(const char* name) noexcept
{
    // The result is 0 when no figure is found. A null name is searched for as the empty text, not
    // rejected.
    return Guarded<int32_t>([&](TQuarvel& q) { return handleOf(q.FindFigureByName(AsText(name))); });
}

extern "C" QV_API void qvSetFieldText(const char* field, const char* text) noexcept
{
    // A null text reaches SetFieldText as an empty one, so null cannot be used to mean that the
    // field should stay as it is.
    Guarded<void>([&](TQuarvel& q) { q.SetFieldText(AsText(field), AsText(text)); });
}

// ---- custom data ----------------------------------------------------------------------------------

extern "C" QV_API const void* qvGetFigureCustomStream(int32_t figure, int32_t* size) noexcept
{
    // One buffer serves all figures: reading figure 9 invalidates the block handed out for figure
    // 7. qvGetCustomStream has a buffer of its own, so calling that leaves this block intact.
    static std::vector<uint8_t> buffer;
    // Unbound, handOut does not run: the result is null and the size variable keeps the caller's
    // value. A caller should therefore test the pointer before it reads the size.
    return Guarded<const void*>([&](TQuarvel& q) {
        const TFigure* f = FigureOf(q, figure);
        // An unknown figure is treated as one without data: both give null and write a size of 0.
        return handOut(buffer, f ? TQVDrawing::GetFigureCustomStream(f) : std::vector<uint8_t>{}, size);
    });
}

extern "C" QV_API void qvSetFigureCustomStream(int32_t figure, int32_t size, const void* data) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // Size and data go on unchecked to SetFigureCustomStream, which decides what a null or an
        // empty block means. As in qvSetBlockInfo, the write to the figure runs inside the model's
        // CommitUnrecorded.
        if (TFigure* f = FigureOf(q, figure))
            q.Model().CommitUnrecorded([&] { TQVDrawing::SetFigureCustomStream(f, size, data); });
    });
}

extern "C" QV_API const void* qvGetCustomStream(int32_t* size) noexcept
{
    static std::vector<uint8_t> buffer;
    return Guarded<const void*>([&](TQuarvel& q) { return handOut(buffer, q.GetCustomStream(), size); });
}

extern "C" QV_API void qvSetCustomStream(int32_t size, const void* data) noexcept
{
    // This sets the data of the component itself, so there is no figure to look up, and the call
    // is not wrapped in CommitUnrecorded as the figure setter's is.
    Guarded<void>([&](TQuarvel& q) { q.SetCustomStream(size, data); });
}

// ---- user-figure events -----------------------------------------------------------------------------

extern "C" QV_API int32_t qvDrawUserFigureEvent(const char* className, int32_t dc, int32_t figure,
                                                int32_t grayed) noexcept
{
    // The handler gets the canvas behind DC (null when there is none) and
    // the figure's id when it counts, else 0.
    return Guarded<int32_t>([&](TQuarvel& q) {
        // The dc value is looked up as the registry id of a TCanvas; it is not used as a device
        // context of the system.
        TCanvas* canvas = HandleRegistry::Find<TCanvas>(THandle(uint32_t(dc)));
        const THandle id = FigureOf(q, figure) ? THandle(uint32_t(figure)) : 0;
        // The event is raised even when the figure does not count; the handler then sees id 0.
        // Grayed is brought down to exactly 1 or 0: 5 gives 1, 256 gives 0.
        return int32_t(q.Model().DrawUserFigureEvent(AsText(className), canvas, AsBool(grayed) ? 1 : 0, id));
    });
}

extern "C" QV_API int32_t qvPointInUserFigureEvent(const char* className, int32_t figure, double x, double y,
                                                   int32_t* test) noexcept
{
    // Test goes in as its low byte and always comes back as 0 or 1, bound or not.
    bool flag = test && AsBool(*test);
    // The flag lives outside the body, so it still has a value when the body does not run.
    // Unbound, a test of 258 (0x102) has the low byte 2, which makes the flag true, and it comes
    // back as 1.
    const int32_t tested = Guarded<int32_t>([&](TQuarvel& q) {
        const THandle id = FigureOf(q, figure) ? THandle(uint32_t(figure)) : 0;
        // The id comes second here but last in DrawUserFigureEvent. As there, a figure that does
        // not count is passed as 0 and does not stop the event.
        return int32_t(q.Model().PointInUserFigureEvent(AsText(className), id, flag, x, y));
    });
    // This has to follow the guarded call, which hands the flag to the event. A null test is
    // allowed: the flag then starts as false and nothing is written back.
    WriteOut(test, int32_t(flag ? 1 : 0));
    return tested;
}
