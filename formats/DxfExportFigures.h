#pragma once
// The export figures: one per drawable record of the recording, each with a
// copy of the record's data and its layer name, each writing itself as one
// DXF entity. Before the file is written the figures can be clipped under
// solid white rectangles (masks): what was drawn before a mask is cut back
// along its rectangle and the mask itself is not written, so that a white
// box drawn over lines hides them in the DXF as it does on the page.

#include "formats/DxfExportData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane::dxf {

class TDXFWriter;
class TDXFExportFigure;

using TDXFExportFigureList = std::vector<std::unique_ptr<TDXFExportFigure>>;

// An integer rectangle with Left <= Right and Top <= Bottom.
struct TDXFIntRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TDXFIntRect&, const TDXFIntRect&) = default;
};

// A coordinate as an integer: the nearest one; a value outside the 32-bit
// range raises EDXFRangeError.
int32_t DXFIntCoordinate(double value);
// The rectangle of two corners, ordered.
TDXFIntRect DXFIntRect(double x1, double y1, double x2, double y2);
// Whether A and B overlap in an area (a box of zero width or height never does).
bool DXFRectsIntersect(const TDXFIntRect& a, const TDXFIntRect& b);

struct TDXFSegment {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    friend bool operator==(const TDXFSegment&, const TDXFSegment&) = default;
};

// Appends to List the parts of Segment that lie outside Rect.
void SubtractRectFromSegment(const TDXFSegment& segment, const TDXFIntRect& rect, std::vector<TDXFSegment>& list);

class TDXFExportFigure {
public:
    explicit TDXFExportFigure(const TDXFExportData& data);
    virtual ~TDXFExportFigure() = default;

    // Straight lines that stand for this figure (appended).
    virtual void SplitIntoLines(TDXFExportFigureList& list) const;
    virtual bool IntersectsRect(const TDXFIntRect& rect) const;
    virtual void WriteTo(TDXFWriter& writer) const = 0;
    // The pieces of this figure left outside Mask, appended to Pieces; false
    // when the figure is not touched by the mask and stays as it is.
    virtual bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const;

    std::string LayerName = "0";
    TDXFExportData Data;

protected:
    // The lines of SplitIntoLines, each replaced by its parts outside Mask.
    bool clipByLines(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const;
};

class TDXFExportLine : public TDXFExportFigure {
public:
    using TDXFExportFigure::TDXFExportFigure;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;
};

class TDXFExportPixel : public TDXFExportFigure {
public:
    using TDXFExportFigure::TDXFExportFigure;
    void WriteTo(TDXFWriter& writer) const override;
};

class TDXFExportPolyline : public TDXFExportFigure {
public:
    // The points of part PartIndex of Data, when it has that part.
    TDXFExportPolyline(const TDXFExportData& data, int partIndex);
    void SplitIntoLines(TDXFExportFigureList& list) const override;
    bool IntersectsRect(const TDXFIntRect& rect) const override;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;

    TDXFExportPointList Points;
    // Bounding box of the points.
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

protected:
    void writePolyline(TDXFWriter& writer) const;
};

// A Bezier curve: a SPLINE when its points make whole cubic segments, else
// written through its control points as a polyline.
class TDXFExportPolyBezier : public TDXFExportPolyline {
public:
    using TDXFExportPolyline::TDXFExportPolyline;
    void WriteTo(TDXFWriter& writer) const override;
};

class TDXFExportRectangle : public TDXFExportFigure {
public:
    using TDXFExportFigure::TDXFExportFigure;
    void SplitIntoLines(TDXFExportFigureList& list) const override;
    bool IntersectsRect(const TDXFIntRect& rect) const override;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;
};

class TDXFExportEllipse : public TDXFExportFigure {
public:
    TDXFExportEllipse(const TDXFExportData& data, bool isEllipse) : TDXFExportFigure(data), IsEllipse(isEllipse) {}
    void SplitIntoLines(TDXFExportFigureList& list) const override;
    bool IntersectsRect(const TDXFIntRect& rect) const override;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;
    // The two radii (X, Y) of the shape.
    void Radii(double& rx, double& ry) const;

    bool IsEllipse;
};

class TDXFExportArc : public TDXFExportFigure {
public:
    explicit TDXFExportArc(const TDXFExportData& data) : TDXFExportFigure(data), ArcKind(data.Kind) {}
    void SplitIntoLines(TDXFExportFigureList& list) const override;
    bool IntersectsRect(const TDXFIntRect& rect) const override;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;

    uint8_t ArcKind;
};

class TDXFExportMText : public TDXFExportFigure {
public:
    using TDXFExportFigure::TDXFExportFigure;
    bool IntersectsRect(const TDXFIntRect& rect) const override;
    void WriteTo(TDXFWriter& writer) const override;
    bool ClipUnder(const TDXFIntRect& mask, TDXFExportFigureList& pieces) const override;
};

class TDXFExportHatch : public TDXFExportFigure {
public:
    explicit TDXFExportHatch(const TDXFExportData& data);
    void WriteTo(TDXFWriter& writer) const override;
    // A solid white fill of one four-point boundary that is an axis-aligned
    // rectangle; its rectangle in Rect.
    bool IsMask(TDXFIntRect& rect) const;

    uint8_t HatchStyle = 0;
    float PatternAngle = 0;
    float PatternScale = 1;
    uint8_t PatternType = 1;
    uint8_t HatchKind = 0;
    uint8_t BoundaryKind = 0;
    std::vector<TDXFExportPointList> Paths;
    int32_t PathCount = 0;
    std::string PatternName;
};

// The clipping pass over Figures, in list order: every mask clips the
// figures before it and is then removed.
void ClipUnderFills(TDXFExportFigureList& figures);

} // namespace orvane::dxf
