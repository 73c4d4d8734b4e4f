#pragma once
// The DXF import: a loaded file (TDXFObject, read by DXF_Reader) turned into
// figures of a drawing, placed so that the centre of the file's extents lands
// on the centre of the work area: all on one new layer "DXFLayer" made into
// one group, or on one new layer per DXF layer. Every coordinate reaches the
// drawing through TDXFObject::MapPoint.
//
// The conversion talks to the drawing through TDxfDrawing, so that it can
// run against a recording fake; TDxfDrawingOf puts it on a drawing document
// as one change.

#include "document/FileFormats.h"
#include "formats/DxfEntities.h"
#include "figures/DrawingServices.h"
#include "figures/FigureGrp.h"
#include "platform/Stream.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane {

class TDrawingChange;
class TDrawingModel;
class TFigure;
class TLayer;

// What the conversion asks of a drawing: its work area and zero corner,
// new layers, the figure factories (each adds one unselected figure on the
// layer with the given index) and, at the end of the one-layer import, the
// figures it made on that layer grouped.
class TDxfDrawing {
public:
    virtual ~TDxfDrawing() = default;
    virtual double WorkWidth() const = 0;
    virtual double WorkHeight() const = 0;
    virtual TVertZero VerticalZero() const = 0;
    virtual THorzZero HorizontalZero() const = 0;
    virtual int NewLayer(const std::string& name) = 0;
    virtual void Vertex(int layer, double x, double y) = 0;
    virtual void Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
                      TColor penColor, int rowStyle) = 0;
    virtual void TextOut(int layer, double x, double y, double angle, double height, double ratio,
                         const std::string& text, const std::string& fontName, int charset, TColor color) = 0;
    virtual void AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle,
                                 TColor penColor, int brushStyle, TColor brushColor) = 0;
    virtual void Arc(int layer, double x, double y, double radius, double startAngle, double endAngle, int penWidth,
                     int penStyle, TColor penColor, int brushStyle, TColor brushColor, int arcStyle) = 0;
    virtual void AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                   TColor penColor, int rowStyle, int brushStyle, TColor brushColor, bool closed) = 0;
    virtual void AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle,
                                TColor penColor, int brushStyle, TColor brushColor) = 0;
    // Said before any figure is made: the figures to come on Layer will
    // be grouped (GroupLayer), so they may be gathered into the group as
    // they come.
    virtual void WillGroupLayer(int layer) { (void)layer; }
    // The figures this conversion made on Layer become one selected group.
    virtual void GroupLayer(int layer) = 0;
    // The conversion is over.
    virtual void Finish() {}
};

// One import makes at most this many figures and points (blocks inserted
// into blocks multiply quickly); a file that would make more is refused
// before anything is made.
inline constexpr int64_t MaxImportFigures = 4'000'000;
inline constexpr int64_t MaxImportPoints = 32'000'000;

class TDXFObject {
public:
    // Reads the file; EFOpenError when it cannot be opened. Reading problems
    // are shown through the dialogs in force.
    explicit TDXFObject(const std::string& fileName);
    // Reads Stream from its position.
    explicit TDXFObject(TStream& stream);

    // The file's name without its folder.
    std::string FileName;
    std::vector<std::unique_ptr<DXF_Layer>> Layers;
    TDoublePoint ExtMax, ExtMin;
    // A problem ended the reading: nothing of the file is imported.
    bool Failed = false;
    double OffsetX = 0, OffsetY = 0;
    // 0: no mirroring; else the work height or width to mirror in.
    double MirrorHeight = 0, MirrorWidth = 0;

    TDoublePoint GetExtMax() const { return ExtMax; }
    TDoublePoint GetExtMin() const { return ExtMin; }
    // Point through Matrix, less the offsets, mirrored; false when the
    // result is not finite.
    bool MapPoint(const TDoublePoint& point, const TDxfOptMatrix& matrix, double& x, double& y) const;
    // Whether the file gave anything to import.
    bool HasEntities() const;
    // False when a problem ended the reading (and the reader has said so).
    bool ReadWhole() const { return !Failed; }
};

// What one conversion shares with the entities it converts.
class TDXFConversion {
public:
    TDXFConversion(TDXFObject& dxf, TDxfDrawing& drawing, bool withPoints);

    TDXFObject& Dxf;
    TDxfDrawing& Drawing;
    const bool WithPoints;
    const bool MirrorY;
    const bool MirrorX;

    // The mapped point; false (nothing to add) when it is not finite.
    bool Map(const TDoublePoint& point, const TDxfOptMatrix& matrix, double& x, double& y) const
    {
        return Dxf.MapPoint(point, matrix, x, y);
    }
    // Points mapped into Out; false when one is not finite.
    bool MapAll(const TDoublePointArr& points, const TDxfOptMatrix& matrix, TDoublePointArr& out) const;
    // Room for the mapped points of one entity at a time, kept between
    // entities so that a polyline's points need no allocation of their own.
    TDoublePointArr Scratch;
    // How lengths grow under Matrix (1 without one).
    static double LengthScale(const TDxfOptMatrix& matrix);
    // The arc's angles in the drawing: turned and mirrored with Matrix, then
    // mirrored with the drawing's zero corner.
    void ArcAngles(const Arc_& arc, const TDxfOptMatrix& matrix, double& start, double& end) const;
    // A text's angle and height in the drawing.
    void TextPlacement(const TDxfOptMatrix& matrix, double storedHeight, double& angle, double& height) const;
};

// Converts every entity of Dxf (blocks only through their inserts); the
// entities outside blocks are freed as they are converted, so a file is
// converted once. Raises std::runtime_error, before anything is made, when
// the file would make more than MaxImportFigures figures or
// MaxImportPoints points.
void DXFObjectToDrawing(TDXFObject& dxf, TDxfDrawing& drawing, bool perLayer, bool withPoints);

// TDxfDrawing on a drawing document. The figures are gathered and go into
// the drawing and Change when the conversion finishes (a conversion that
// fails adds none), the user's selection cleared first; those of the
// one-layer import as one group.
class TDxfDrawingOf : public TDxfDrawing {
public:
    TDxfDrawingOf(TDrawingModel& drawing, TDrawingChange& change);
    ~TDxfDrawingOf() override;

    double WorkWidth() const override;
    double WorkHeight() const override;
    TVertZero VerticalZero() const override;
    THorzZero HorizontalZero() const override;
    int NewLayer(const std::string& name) override;
    void Vertex(int layer, double x, double y) override;
    void Line(int layer, double x1, double y1, double x2, double y2, int penWidth, int penStyle, TColor penColor,
              int rowStyle) override;
    void TextOut(int layer, double x, double y, double angle, double height, double ratio, const std::string& text,
                 const std::string& fontName, int charset, TColor color) override;
    void AddCircleFigure(int layer, double x, double y, double radius, int penWidth, int penStyle, TColor penColor,
                         int brushStyle, TColor brushColor) override;
    void Arc(int layer, double x, double y, double radius, double startAngle, double endAngle, int penWidth,
             int penStyle, TColor penColor, int brushStyle, TColor brushColor, int arcStyle) override;
    void AddPolylineFigure(int layer, const TDoublePointArr& points, int penWidth, int penStyle, TColor penColor,
                           int rowStyle, int brushStyle, TColor brushColor, bool closed) override;
    void AddPolygonMesh(int layer, const TDoublePointArr& points, int penWidth, int penStyle, TColor penColor,
                        int brushStyle, TColor brushColor) override;
    void WillGroupLayer(int layer) override;
    void GroupLayer(int layer) override;
    void Finish() override;

private:
    struct TMade {
        int Layer;
        std::unique_ptr<TFigure> Figure;
        bool Selected = false;
    };
    TLayer* layerAt(int index) const;
    void add(int layer, std::unique_ptr<TFigure> figure);

    TDrawingModel& drawing_;
    TDrawingChange& change_;
    std::vector<TMade> made_;
    // The group that gathers the figures of groupLayer_ as they are made.
    std::unique_ptr<TFigureGrp> group_;
    int groupLayer_ = -1;
    // The extent of group_'s members, grown as each comes in (while it is
    // at hand) rather than over them all at the end.
    TFigureGrp::TMembersExtent groupExtent_;
};

// The DXF import of the table of formats: reads the file (EFOpenError when
// it cannot be opened; the reader shows what it finds wrong in it) and
// converts what it gave into Drawing as one change with one undo step. A
// file that gave nothing, or whose reading failed, leaves the drawing as it
// was; so does a conversion that raises (the layers it made stay).
TImportResult ImportDxfFile(TDrawingModel& drawing, const std::string& fileName, const TImportRequest& request);

} // namespace orvane
