#pragma once
// The drawing's file formats beside its own file: one table of formats by
// name and extension, each with what it imports into a drawing and what it
// exports of one. The formats live in a layer of their own, which knows the
// document and no view; the application registers them at start-up, and
// the view's File > Import and Export, drops, typed commands and the host
// functions find them here. A format that is not registered is unavailable.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class TCanvas;
class TDrawingModel;
class TFigure;
class TMetafile;

// A format asked for that is not registered.
class EDXFUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SDXFUnavailable = "DXF interchange is not available";
// What a DXF import that read the file but brought no figure in says.
inline constexpr const char* SDXFNothingImported =
    "Nothing was imported: the DXF file holds no entity the import reads";

// What an import is asked to do; each format reads what concerns it.
struct TImportRequest {
    // DXF: one new layer per layer of the file (else one layer "DXFLayer",
    // its figures grouped), and POINT entities as vertices.
    bool PerLayer = false;
    bool WithPoints = false;
    // Metafiles: the layer the group goes on, its corner at (X, Y) mm or
    // centred on the page when both are -1, the picture in memory to use
    // instead of the file, and the view's pixels per millimetre (the unit
    // of pen widths).
    int Layer = 0;
    double X = -1, Y = -1;
    const TMetafile* Metafile = nullptr;
    double DotsPerMil = 4;
};

// How an import went. The figures that came in are the drawing's newest,
// committed as one undo step.
struct TImportResult {
    // The reader took the file (it reports the faults it met itself).
    bool Read = false;
    // The one group made of what came in, where the format makes one.
    TFigure* Group = nullptr;
};

// The drawing paints itself on Canvas.
using TPaintDrawing = std::function<void(TCanvas& canvas)>;
using TFormatImport = std::function<TImportResult(TDrawingModel& drawing, const std::string& fileName,
                                                  const TImportRequest& request)>;
// Raises the platform's stream error when the file cannot be written.
using TFormatExport =
    std::function<void(TDrawingModel& drawing, const std::string& fileName, const TPaintDrawing& paint)>;

struct TFileFormat {
    // As the file dialogs name it ("AutoCad DXF File").
    std::string Name;
    // With its dot, in lower case (".dxf").
    std::string Extension;
    // Either may be empty: the format does not go that way.
    TFormatImport Import;
    TFormatExport Export;
};

// Enters Format under its extension, in place of the one registered for it
// before, which it returns.
std::optional<TFileFormat> RegisterFileFormat(TFileFormat format);
// Takes the format of the extension out of the table; returns it.
std::optional<TFileFormat> UnregisterFileFormat(const std::string& extension);
// The format registered for the extension (with its dot, in any case), or null.
const TFileFormat* FindFileFormat(const std::string& extension);
// Every registered format, in the order they were registered.
const std::vector<TFileFormat>& FileFormats();

} // namespace orvane
