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

#include "drawing/DxfInterchange.h"
#include "dxf/DxfExportData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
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

class TDXFWriter : public TmqDXFExport {
public:
    TDXFWriter();
    ~TDXFWriter() override;
    TDXFWriter(const TDXFWriter&) = delete;
    TDXFWriter& operator=(const TDXFWriter&) = delete;

    // ---- the drawing's side ----
    void SetClipUnderFills(bool value) override { ClipUnderFills = value; }
    // Lengths are hundredths of the recording's units (so millimetres for a
    // drawing recorded at 100 units per millimetre), and lineweights are
    // taken from pen widths as they stand.
    void SetRawLineweight(bool value) override { Hundredths = value; }
    // The metafile canvas, made on first use after a FinishCanvas.
    TCanvas& GetCanvas() override;
    // Closes the recording and plays it into figures; the recording is
    // freed whatever happens.
    void FinishCanvas() override;
    // Writes the file beside the target and renames it over: a failure
    // leaves any file of that name as it was and raises the stream error.
    void SaveToFile(const std::string& fileName) override;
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

// The interchange the application registers: the writer above for export;
// import goes to the interchange registered before it, if any.
class TDXFWriterInterchange : public TDXFInterchange {
public:
    explicit TDXFWriterInterchange(std::unique_ptr<TDXFInterchange> importer = nullptr)
        : importer_(std::move(importer))
    {
    }
    std::unique_ptr<DXF_Object> CreateDXFObject(const std::string& fileName) override;
    void DXFObjectToDrawing(DXF_Object& object, TQVDrawing& drawing, bool perLayer, bool withPoints) override;
    std::unique_ptr<TmqDXFExport> CreateDXFExport() override;
    TDXFInterchange* Next() const override { return importer_.get(); }

private:
    std::unique_ptr<TDXFInterchange> importer_;
};

// Registers the DXF writer, keeping the import of whatever was registered;
// once: while a writer is anywhere in the chain, a second call changes nothing.
void RegisterDXFWriter();

} // namespace orvane::dxf
