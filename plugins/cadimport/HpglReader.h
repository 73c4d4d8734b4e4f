#pragma once
// Plot files: HP-GL/2 command streams, with PJL header lines and PCL escape
// sequences between the commands, read into the CAD model so that a plot
// becomes a drawing like a DXF file: one layer per page holding lines,
// polylines, arcs, circles, rectangles, filled polygons (hatches), labels
// (texts) and raster images.
//
// Every coordinate is kept in plotter units (1016 per inch, 0.025 mm): the
// model's drawing unit is the plotter unit.

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/PclReader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
class TStream;
}

namespace orvane::cad {

class TLayer;
class TPolyline;

// The model of a plot file: a DXF drawing's tree (tables LTYPE, LAYERS and
// STYLE; sections TABLES, BLOCKS and ENTITIES) from the start, as the reader
// adds layers and entities without reading any of them from a DXF text.
class THPGLConverter : public TConverter {
public:
    THPGLConverter();
    void CreateRoot() override;
};

struct THPGLPen {
    int32_t Color = clDefaultColor;
    float Width = 0.35f; // millimetres
};

// Stage 0 start, 1 running, 2 end; Position of Size bytes.
using THPGLProgress = std::function<void(int stage, int64_t position, int64_t size)>;

// Points that fill and edge commands may copy out of the polygon buffer in
// one read, together. A file that fills a large buffer over and over again
// would otherwise make copies without end from a few bytes each.
inline constexpr int64_t MaxPolygonCopyPoints = int64_t(1) << 20;

class THPGLReader {
public:
    static constexpr int MaxPen = 256;

    // Stream: the plot file, read whole from its position (none: Read does
    // nothing).
    THPGLReader(TConverter& converter, TStream* stream);
    ~THPGLReader();
    THPGLReader(const THPGLReader&) = delete;
    THPGLReader& operator=(const THPGLReader&) = delete;

    // Reads the file into the converter; what was read before a bad number
    // or an exhausted budget stays in the model.
    void Read();

    // Every field to its value at the start of a plot, but the page layer
    // and count; the polygon buffer is freed.
    void Reset();
    // The model point of a user point: P1 added, or turned by Rotation.
    TPoint Map(const TPoint& pair) const;
    // Moves the pen to Pair (by Pair when IsRelative) and maps it.
    TPoint MapPoint(bool isRelative, const TPoint& pair);
    // A model point back in the pen's user units.
    TPoint Unmap(const TPoint& point) const;
    // A vector turned by Rotation (no offset).
    TPoint Turn(const TPoint& vector) const;
    // Hands an entity to the page layer and the model (or the polygon
    // buffer in polygon mode), colours it with the current pen and finishes
    // it. The reader owns Entity until then.
    void AddEntity(std::unique_ptr<TEntity> entity);
    void NewPage();

    TConverter& Converter;
    THPGLProgress OnProgress;

    std::vector<float> Params;
    std::unique_ptr<TpclReader> Pcl;
    int CurrentPen = 1;
    std::string PictureName;
    bool ScalePending = false;
    bool Stop = false;
    char Terminator = '\x03';
    float PaperWidth = 8128;
    float PaperHeight = 10160;
    TPoint PenPos;
    bool PenDown = false;
    // Entities drawn in polygon mode; a null entry marks a subpolygon.
    std::vector<std::unique_ptr<TEntity>> PolygonBuffer;
    bool PolygonMode = false;
    bool Scaling = false;
    float UserScaleX = 0;
    float UserScaleY = 0;
    bool Relative = false;
    int Rotation = 0;
    int Resolution = 96;
    float UnitsPerDot = 1.0f;
    TPoint P1;
    TPoint P2;
    TPoint WindowMin;
    TPoint WindowMax;
    TLayer* PageLayer = nullptr;
    int PageCount = 0;
    float CharHeight = 162.28f;
    float LabelAngle = 0;
    std::array<THPGLPen, MaxPen + 1> Pens;

    // The text being read: the converter's, from Pos up to End.
    size_t Pos = 0;
    size_t End = 0;
    size_t CommandStart = 0;

    std::string_view Text() const { return Converter.Text; }
    // The end of the text, or of what is left of it once the converter cut
    // it short.
    bool AtEnd() const { return Pos >= End || Pos >= Converter.Pairs.TextEnd; }
    uint8_t Byte(size_t at) const { return uint8_t(Converter.Text[at]); }
    void Progress(int stage);
    // Moves Pos up to the first byte Stops takes (True) or to the end
    // (False); the progress hears of every 1024 bytes passed.
    template <typename F>
    bool SkipTo(F&& stops)
    {
        while (!AtEnd()) {
            if (stops(Byte(Pos)))
                return true;
            ++Pos;
            if ((Pos & 1023) == 0)
                Progress(1);
        }
        return false;
    }

private:
    void RunCommand(char a, char b);
    void ReadParams(bool scaled);
    void Plot();
    void Arc(bool relative);
    void Circle();
    void EdgeRectangle(bool relative);
    void FillRectangle();
    void Bezier(bool relative);
    void EncodedPolyline();
    void PolygonCommand();
    void FillPolygon();
    void EdgePolygon();
    void Label();
    void DefineTerminator();
    void PenColor();
    void PenWidth();
    void Rotate();
    void ScalingPoints();
    void Scale();
    void ComputeScale();
    void BeginPlot();
    void Escape();
    void PjlLine();
    void SkipCommand();
    // Pairs of the parameters from Index on as user points.
    TPoint Pair(size_t index) const { return {Params[index], Params[index + 1], 0}; }
    TPolyline* NewPolyline(std::unique_ptr<TEntity>& holder);
    bool ChargePolygonCopy(size_t points);
    // One number of an encoded polyline; False when a NUL or the end cuts
    // it short. A number beyond 32 bits raises EConvertError.
    bool ReadEncodedNumber(bool base32, int64_t& out);
    void ApplyPjl(std::string line);

    TStream* FStream = nullptr;
    int64_t FCopiedPoints = 0;
};

// Reads a plot file into Converter (which is cleared first) and computes its
// extents.
void LoadHPGL(TConverter& converter, TStream& stream, const THPGLProgress& progress = {});

} // namespace orvane::cad
