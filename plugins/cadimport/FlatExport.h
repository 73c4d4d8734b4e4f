#pragma once
// The flat walk over a loaded CAD drawing: one record per entity the walk
// reports, in drawing order, block inserts expanded and every point carried
// into world coordinates, for code that knows nothing of the CAD model (the
// import into the host drawing). In front of it a few picture functions:
// create by file extension, free, enumerate, last error.
//
// A record is filled afresh for every entity; what it points to (points,
// names, the image bytes) belongs to the walk and is valid only during the
// call. Texts are UTF-8, decoded from the drawing's Windows-1252 bytes (or
// OEM 850 when the drawing's texts look like it).

#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace orvane::cad {

// Kinds of a record (0: a class the walk does not describe).
enum TCadKind : uint16_t {
    ckNone = 0, ckTable = 1, ckBlock = 2, ckLineType = 3, ckLayer = 4, ckVertex = 5, ckLine = 6, ckSolid = 7,
    ckCircle = 8, ckArc = 9, ckPolyline = 10, ckLWPolyline = 11, ckSpline = 12, ckInsert = 13, ckDimension = 14,
    ckText = 15, ckMText = 16, ckAttdef = 17, ckEllipse = 18, ckPoint = 19, ck3dFace = 20, ckHatch = 21,
    ckImage = 22,
};

// Flags of a hatch record: its pattern family kind (0, or 2 to 5) plus this
// when it is filled solid.
inline constexpr uint8_t HatchSolidFlag = 16;

struct TCADEntityRecord {
    uint16_t Kind = ckNone;
    // Groups: child count; polylines: points in Data; splines: control
    // points; hatches: boundary paths.
    uint32_t Count = 0;
    uint32_t DashCount = 0;
    // Block flags, layer flags, polyline closed flag, hatch family kind
    // (+ HatchSolidFlag).
    uint8_t Flags = 0;
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; texts: 1 oblique.
    uint8_t PenStyle = 0;
    int32_t DimensionNo = 0;
    // What is drawn: dash segments, curve samples, hatch pattern segments.
    std::span<const TPoint> Points;
    int32_t Color = 0;
    std::span<const float> Dashes;
    std::span<const uint8_t> Image; // BMP file bytes (images)
    float LineWeight = 0;
    float Angle = 0; // degrees: text rotation, insert rotation
    const char* LayerName = nullptr;
    const char* Name = nullptr; // table, block, line type or layer name; text
    const char* FontName = nullptr;
    TPoint Point1, Point2, Point3, Point4;
    float Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0;
    // Polyline part vertices; spline control points; hatch boundary points
    // of every path in order.
    std::span<const TPoint> Data;
    std::span<const TPoint> FitPoints; // splines
    std::span<const float> Knots;      // splines
    // Splines: the curve as the model samples it, before any dashes.
    std::span<const TPoint> Curve;
    std::span<const uint32_t> PathCounts; // hatches: points of each path
    const TEntity* Block = nullptr;    // inserts without expansion
    uint8_t HAlign = 0;
    uint8_t VAlign = 0;
};

using TCadEntityProc = void (*)(const TCADEntityRecord& record, void* userData);

// A CAD drawing loaded from a file, ready for the walk.
using TCADImage = TImage;

// Last error codes, by what failed (a load's failure counts by its cause,
// nested in the read error that names the line): a file of no known kind or
// a value that does not convert 1001; a list index 1002; a file that cannot
// be opened 1003; a read past the data 1004; anything else (a hatch pattern
// that cannot be laid out, say) 1000. The text is the failure's message (a
// load's names the line and the value), "Invalid handle" for a file of no
// known kind.
inline constexpr int32_t CadErrorOther = 1000;
inline constexpr int32_t CadErrorInvalidHandle = 1001;
inline constexpr int32_t CadErrorListIndex = 1002;
inline constexpr int32_t CadErrorFileOpen = 1003;
inline constexpr int32_t CadErrorRead = 1004;
inline constexpr const char* SInvalidHandle = "Invalid handle";

// The drawing in FileName, read by the picture format its extension names
// (Picture.h), with the layout the drawing was saved in made current; null with
// the last error set when it cannot be read. The process's folder is left
// alone.
// Progress, when given, hears from the load (at most every 256 ms) and may
// cancel it through the picture.
TCADImage* CreateCADImage(const std::string& fileName, const TPictureProgress& progress = {});
// Whether the last failed creation was a load the user cancelled.
bool CADLoadWasCancelled();
// 1, or 0 with the last error set.
int32_t FreeCADImage(TCADImage* image);
// Walks the drawing, calling Proc once per reported record. 1 when the
// walk ran; 0 without a drawing, or with the last error set after an error.
int32_t EnumCADEntities(TCADImage* image, bool includeHidden, TCadEntityProc proc, void* userData);
// The last error's code; its text goes to Text when given.
int32_t GetCADLastError(std::string* text = nullptr);
// Throws a std::runtime_error with the last error's text (at most 255
// characters).
[[noreturn]] void RaiseCADLastError();

// Model text bytes as UTF-8: Windows-1252, or OEM 850 when Oem.
std::string CadTextToUtf8(std::string_view bytes, bool oem);

} // namespace orvane::cad
