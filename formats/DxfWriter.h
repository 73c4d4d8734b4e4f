#pragma once
// The DXF writer: the drawing paints itself on the writer's metafile canvas;
// FinishCanvas plays the recording back into export figures (one per
// drawable record, DxfExportFigures.h) and SaveToFile writes them as the
// entities of an AC1015 file inside a fixed skeleton of tables, blocks and
// objects. The writer never walks the drawing's own figures.
//
// Numbers are written without regard to the user's locale: up to 15
// significant digits, no trailing zeros, whole values without a point, the
// scientific form (1E-7) below 0.00001 and from 1E15 up.

#include "document/FileFormats.h"
#include "formats/DxfExportData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class TCanvas;
class TMetafile;
class TMetafileCanvas;
class TStream;
} // namespace orvane

namespace orvane::dxf {

class TDXFExportFigure;
class TDXFMetafilePlayer;

// The value as the file prints it.
std::string FormatDXFFloat(double value);

// A layer of the file's LAYER table.
struct TDXFExportLayer {
    std::string Name;
    std::string LineType = "Continuous";
    int32_t Flags = 0;
    int32_t Colour = 7;
    int32_t LineWeight = -3;
};

using TDXFExportFigures = std::vector<std::unique_ptr<TDXFExportFigure>>;

class TDXFWriter {
public:
    TDXFWriter();
    ~TDXFWriter();
    TDXFWriter(const TDXFWriter&) = delete;
    TDXFWriter& operator=(const TDXFWriter&) = delete;

    // ---- the drawing's side ----
    // Earlier figures are clipped away under solid fills.
    void SetClipUnderFills(bool value) { ClipUnderFills = value; }
    // Lengths are hundredths of the recording's units (so millimetres for a
    // drawing recorded at 100 units per millimetre), and lineweights are
    // taken from pen widths as they stand.
    void SetRawLineweight(bool value) { Hundredths = value; }
    // An entity's lineweight is round(pen width × 100 × PenWidthScale) when
    // the scale is above 0.
    long double PenWidthScale = -1.0L;
    // The metafile canvas, made on first use after a FinishCanvas.
    TCanvas& GetCanvas();
    // Closes the recording and plays it into figures; the recording is
    // freed whatever happens.
    void FinishCanvas();
    // Writes the file beside the target and renames it over: a failure
    // leaves any file of that name as it was and raises the stream error.
    void SaveToFile(const std::string& fileName);
    void SaveToStream(TStream& stream);

    // Plays Metafile into figures (after Clear).
    void PlayMetafile(const TMetafile& metafile);
    // Empties the line lists and the defined line types and starts the
    // handles at 20 (hex) again; figures and limits stay.
    void Clear();

    // ---- figure operations (the player's side): each copies Data ----
    void AddPixel(const TDXFExportData& data);
    void AddLine(const TDXFExportData& data);
    void AddRectangle(const TDXFExportData& data);
    void AddHatch(const TDXFExportData& data);
    void AddPolyline(const TDXFExportData& data, int partIndex);
    void AddPolyBezier(const TDXFExportData& data, int partIndex);
    void AddCircle(const TDXFExportData& data);
    void AddEllipse(const TDXFExportData& data);
    void AddArc(const TDXFExportData& data);
    void AddMText(const TDXFExportData& data);
    // One LTYPE record of Elements (pattern lengths, gaps negative).
    void AddLineType(const std::string& name, const std::vector<double>& elements);

    // ---- group writers (the figures' side) ----
    void WriteGroupInt(int code, int64_t value);
    void WriteGroupText(int code, const std::string& text);
    void WriteGroupFloat(int code, double value);
    // X and Y through ScaleLength; a point written among the entities widens
    // the limits.
    void WriteGroupPoint(int code, const TDXFExportPoint& point);
    // The same and Z (unscaled) under Code + 20.
    void WriteGroupPoint3(int code, const TDXFExportPoint& point);
    void WriteEntityHeader(const std::string& name, const std::string& subclass);
    // The plane's normal, straight up the Z axis (210, 220, 230).
    void WriteExtrusion();
    void WriteHandle();
    void WriteColour(const TDXFExportData& data);
    void WritePenAttributes(const TDXFExportData& data);
    void WriteLWPolylineHeader(const TDXFExportData& data, int count);
    double ScaleLength(double value) const { return Hundredths ? value / 100 : value; }
    // The lineweight group 370 the pen attributes write for Data, or -1 for none.
    int LineWeightOf(const TDXFExportData& data) const;

    // ---- state ----
    std::vector<TDXFExportLayer> Layers;
    size_t CurrentLayer = 0;
    std::string CurrentLayerName;
    TDXFExportFigures Figures;
    std::vector<std::string> EntityLines, LineTypeLines;
    uint32_t HandleCounter = 0x20;
    TDXFExportPoint LimMin, LimMax;
    bool Hundredths = false;
    bool ClipUnderFills = false;
    float HatchUnit = 300.0f;
    // The player of the last playback (made on first use).
    TDXFMetafilePlayer* Player() const { return player_.get(); }

private:
    template <typename Figure, typename... Args>
    void add(const TDXFExportData& data, Args&&... args);
    void writeCode(int code);
    void writeLayer(const TDXFExportLayer& layer);

    std::vector<std::string>* output_;
    std::unique_ptr<TDXFMetafilePlayer> player_;
    std::unique_ptr<TMetafile> metafile_;
    std::unique_ptr<TMetafileCanvas> canvas_;
};

// The writer set up as the drawing's export makes it: clipped under fills,
// lengths in hundredths, lineweights at 0.3 of the pen widths.
void SetUpDrawingExport(TDXFWriter& writer);

// The DXF export of the table of formats: the drawing paints itself on the
// writer's canvas, and the file is written. Raises the
// platform's stream error when the file cannot be written.
void ExportDxfFile(TDrawingModel& drawing, const std::string& fileName, const TPaintDrawing& paint);

} // namespace orvane::dxf
