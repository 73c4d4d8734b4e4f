#pragma once
// The rendering engine: the one object through which figures, the drawing
// view and the block preview draw. Callers speak world millimetres (Y up);
// the engine converts through the four callbacks its owner installs, rounds
// to whole pixels and draws on the canvas it was given.

#include "geometry/WorldTypes.h"
#include "platform/Canvas.h"
#include "platform/Region.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class TBitmap;
class TEmfRecord;
class TMetafile;
class TMetafilePlayer;
class TMFSOle;
class TQVDrawEngine;
class TRichEdit98;

// The label and lines of a dimension, as the dimension renderers take them.
struct TDimLabelStyle {
    std::string Text; // the finished label; none draws the lines alone
    std::string FontName;
    uint8_t FontStyle = 0; // fsBold, fsItalic
    TColor LineColor = 0;
    TColor FontColor = 0;
    double FontHeight = 0;    // millimetres
    uint8_t Labeling = 0;     // where the label goes against the dimension line
    uint8_t TextPosition = 0; // 0 on the line, 1 above it, 2 below it
    uint8_t EndType = 0;      // 0 none, 1 arrows, 2 dots, 3 ticks
};

// Arrow styles of lines: Right is a head at the end point, Left at the start
// point, Solid a filled triangle, Light its two open sides.
enum TRowStyle : uint8_t {
    rsNone, rsRightSolid, rsLeftSolid, rsBothSolid, rsRightLight, rsLeftLight, rsBothLight
};

// The engine's own long dash (pen style code 7): 2 mm drawn, 0.75 mm gap.
constexpr int PenStyleLongDash = 7;
constexpr double LongDashLength = 2.0;
constexpr double LongDashGap = 0.75;

// Platform pen style of a figure's pen style code: 0..6 through the table;
// the long dash and any other code draw solid.
TPenStyle PenStyleOf(int code);

// A line pattern laid along a path. The figures' line patterns implement it
// (over their motif and repetition rule); the engine walks the path and
// hands each piece over.
class TLinePattern {
public:
    virtual ~TLinePattern() = default;
    // Length of one unit of the motif and the gap after it (mm).
    virtual double UnitLength() const = 0;
    virtual double GapLength() const = 0;
    // Whether the motif has pen-stroke segments, and shape objects.
    virtual bool HasStrokes() const = 0;
    virtual bool HasObjects() const = 0;
    // Called once per path before the passes.
    virtual void BeginPath() {}
    // Starts a pass (Objects false: the strokes, true: the shape objects)
    // at the path's first point.
    virtual void BeginStroke(TQVDrawEngine& engine, bool objects, const TDoublePoint& first) = 0;
    // Lays the motif along a straight piece from A to B, or along a Bezier
    // segment P[0..3], sampled Samples times.
    virtual void LayStraight(TQVDrawEngine& engine, bool objects, const TDoublePoint& a,
                             const TDoublePoint& b, int samples) = 0;
    virtual void LayCurve(TQVDrawEngine& engine, bool objects, const TDoublePoint* p, int samples) = 0;
};

// Font attributes of a canvas as the text panel set-up found them, given back
// with SetFont. The character extra travels with them, so the spacing a panel
// uses ends with the panel.
struct TSavedFont {
    TFont Font;
    int CharacterExtra = 0;
};

// The settings of the shape, line and text renderers in named fields, so
// that a call reads as names. Each renderer with many settings has a form
// that takes these; the form with the settings one by one draws the same.

// The pen of a figure: width in pixels at actual size, the figure's pen
// style code (PenStyleOf) and the colour.
struct TStroke {
    int Width = 1;
    int Style = 0;
    TColor Color = 0;
    friend bool operator==(const TStroke&, const TStroke&) = default;
};

// The brush a shape is filled with, as the canvas takes it.
struct TShapeFill {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsClear;
};

// Arrow heads at the ends of an open line, arc or path: a TRowStyle, the
// head's length and half width (mm), and open heads.
struct TArrowHeads {
    int Style = rsNone;
    double Length = 3.5;
    double HalfWidth = 1.2;
    bool Hollow = false;
};

// An arc of an ellipse turned by Rotation (radians) about its centre;
// circular arcs use RadiusX alone. Style closes it as a pie or a chord.
struct TArcShape {
    TDoublePoint Centre;
    double RadiusX = 0;
    double RadiusY = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    double Rotation = 0;
    TArcStyle Style = asOpen;
};

// An arc's first and last points (mm), which the arc renderers report; a
// renderer that draws nothing leaves them as they were.
struct TArcEnds {
    TDoublePoint Start;
    TDoublePoint End;
};

// How a path is drawn besides its pen and brush: filled at all, left open
// (no fill, no region), laid with a line pattern, filled with a picture.
struct TPathStyle {
    bool Filled = false;
    bool Open = false;
    TLinePattern* LinePattern = nullptr;
    const TBitmap* PatternBitmap = nullptr;
};

// The four corners of a box in their order (first, second, third, fourth).
struct TQuad {
    TDoublePoint P1;
    TDoublePoint P2;
    TDoublePoint P3;
    TDoublePoint P4;
};

// The size of a text line (mm): font height, character width (0 for the
// font's own) and extra spacing between characters.
struct TTextSize {
    double FontHeight = 0;
    double CharWidth = 0;
    double Spacing = 0;
};

// The arc of an angle dimension: centre, radius, the angles it spans, the
// extension of its guides and where its label stands.
struct TDimArc {
    TDoublePoint Centre;
    double Radius = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    double Extension = 0;
    uint8_t Position = 0;
};

// A function graph: the formula in X, the origin (mm), the length of one
// unit, the axes' colour, ticks, labels, labels in multiples of pi and the
// step between labels.
struct TGraphSpec {
    std::string_view Expression;
    TDoublePoint Origin;
    double Scale = 1;
    TColor AxisColor = 0;
    bool Ticks = false;
    bool Labels = false;
    bool PiUnits = false;
    double LabelStep = 1;
};

// A bitmap figure's picture as the engine draws it: the picture, drawn
// with its bottom-left colour left out (Transparent), skewed along its
// corners (Skew); the figure's cache of the turned copy and whether the
// cache must be made again (cleared once it is).
struct TBitmapView {
    const TBitmap* Bitmap = nullptr;
    bool Transparent = false;
    bool Skew = false;
    std::unique_ptr<TBitmap>* Cache = nullptr;
    bool* Changed = nullptr;
};

class TQVDrawEngine {
public:
    using TPointConverter = std::function<void(double& x, double& y, double& z)>;
    using TDimConverter = std::function<void(double& value)>;

    TQVDrawEngine();
    ~TQVDrawEngine();
    TQVDrawEngine(const TQVDrawEngine&) = delete;
    TQVDrawEngine& operator=(const TQVDrawEngine&) = delete;

    // ---- fields ------------------------------------------------------------
    // Target of every drawing call; the placeholder until SetCanvas.
    TCanvas* Canvas = nullptr;
    // Working surface for composing transparent pictures (owned).
    std::unique_ptr<TBitmap> ScratchBitmap;
    TPointConverter OnConvertPoint;
    TDimConverter OnConvertDim;
    TPointConverter OnDeConvertPoint;
    TDimConverter OnDeConvertDim;
    // The picture drawn so far when a printed page goes through a bitmap.
    TBitmap* ViewBitmap = nullptr;
    bool Printing = false;
    bool Isometric = false;
    // The region last selected with SetClipRegion (not owned).
    HRGN ClipRegion = 0;
    // Copy of the clip in force made by IntersectClip (owned).
    HRGN SavedClipRegion = 0;
    // While a view paints: the part of the drawing (millimetres, Left <=
    // Right, Top <= Bottom) its picture can show, with a margin. A group
    // leaves out its members that lie wholly outside it; none: all drawn.
    std::optional<TDoubleRect> VisibleArea;

    // ---- set-up ------------------------------------------------------------
    void SetCanvas(TCanvas& canvas);

    // ---- conversions (identity while no callback is installed) -------------
    void ConvertPoint(double& x, double& y, double& z) const;
    void ConvertDim(double& value) const;
    void DeConvertPoint(double& x, double& y, double& z) const;
    void DeConvertDim(double& value) const;
    // Conveniences: the converted copy.
    double ConvertedDim(double value) const;
    double DeConvertedDim(double value) const;
    TDoublePoint ConvertedPoint(const TDoublePoint& p, bool keepZ = true) const;
    TPoint DevicePoint(const TDoublePoint& p, bool keepZ = true) const;

    // ---- path steps and simple figures ----------------------------------------
    void MoveToPoint(const TDoublePoint& p);
    void LineToPoint(const TDoublePoint& p);
    void MoveToXY(double x, double y);
    void LineToXY(double x, double y);
    void BezierTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void EllipseXY(double left, double top, double right, double bottom);
    void RectangleXY(double left, double top, double right, double bottom);

    // ---- polygons, polylines and regions --------------------------------------
    HRGN CreatePolygonRegion(const TDoublePointArr& points) const;
    HRGN CreateQuadRegion(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                          const TDoublePoint& p4) const;
    void PolygonWithRegion(const TDoublePointArr& points, HRGN& region);
    // The hit regions PolygonWithRegion and DrawCircle make for these
    // points or this circle on the present canvas, drawing nothing.
    HRGN PolygonDrawnRegion(const TDoublePointArr& points) const;
    HRGN CircleDrawnRegion(const TDoublePoint& centre, double radius) const;
    // What those regions are made from (CreateShapeRgn), for a region of
    // the same pixels made without a handle; false for no region.
    bool PolygonDrawnShape(const TDoublePointArr& points, TRegionShape& shape) const;
    void CircleDrawnShape(const TDoublePoint& centre, double radius, TRegionShape& shape) const;
    // The device box DrawCircle draws a circle in.
    TRect CircleBox(const TDoublePoint& centre, double radius) const;
    // Converts Points in place (they hold device coordinates afterwards).
    void PolylinePoints(TDoublePointArr& points);
    void DrawPoints(const TDoublePointArr& points, bool filled);

    // ---- arrow lines ------------------------------------------------------------
    void DrawArrowLine(const TDoublePoint& p1, const TDoublePoint& p2, TColor color, int width,
                       int penStyle, int arrowStyle, double headLength, double headHalfWidth,
                       bool hollowHeads);
    void DrawArrowLineXY(TColor color, int width, double x1, double y1, double x2, double y2,
                         int penStyle, int arrowStyle, double headLength, double headHalfWidth,
                         bool hollowHeads);
    void DrawArrowLineXY(const TDoublePoint& p1, const TDoublePoint& p2, const TStroke& pen,
                         const TArrowHeads& heads);
    void DrawScreenArrowLine(int x1, int y1, int x2, int y2, TColor color, int width, int penStyle,
                             int arrowStyle);
    void DrawScreenArrowLineXY(TColor color, int width, double x1, double y1, double x2, double y2,
                               int penStyle, int arrowStyle);
    void DrawPolylineArrows(const TDoublePointArr& points, TColor color, int width, int penStyle,
                            int arrowStyle);
    void DrawArrowHead(bool filled, double x1, double y1, double x2, double y2, double headLength,
                       double headHalfWidth);
    void DrawScreenArrowHead(int x1, int y1, int x2, int y2, int headHalfWidth, int headLength,
                             bool filled);

    // ---- clipping ---------------------------------------------------------------
    void SetClipRegion(HRGN region);
    void IntersectClip(HRGN region);
    void RestoreClip();

    // ---- shapes -----------------------------------------------------------------
    void DrawFilledPolygon(const TDoublePointArr& points, TColor color, int width, int penStyle,
                           TColor brushColor, TBrushStyle brushStyle, HRGN& region,
                           const TBitmap* pattern);
    void DrawCircle(TColor penColor, int width, double x, double y, double radius, int penStyle,
                    TColor brushColor, TBrushStyle brushStyle, HRGN& region, int reserved,
                    bool hatched);
    void DrawCircle(const TDoublePoint& centre, double radius, const TStroke& pen, const TShapeFill& fill,
                    HRGN& region, bool hatched = false);
    void DrawCirclePoint(const TDoublePoint& center, TColor penColor, double radius, int width,
                         int penStyle, TColor brushColor, TBrushStyle brushStyle, HRGN& region,
                         bool hatched);
    void DrawCircleAt(const TDoublePoint& center, double radius);
    void DrawCross(const TDoublePoint& center, TColor color, int width, int penStyle, double halfSize,
                   bool turned);
    void DrawDot(const TDoublePoint& p);
    void DrawDotColored(const TDoublePoint& p, TColor color);
    void DrawScreenCircle(int x, int y, int radius, TColor color, int width, int penStyle,
                          TColor brushColor, TBrushStyle brushStyle, HRGN& region);
    void DrawEllipse(TColor color, int width, double cx, double cy, double rx, double ry,
                     double rotation, int penStyle, TColor brushColor, TBrushStyle brushStyle,
                     HRGN& region, bool open);
    void DrawEllipse(const TDoublePoint& centre, double rx, double ry, double rotation, const TStroke& pen,
                     const TShapeFill& fill, HRGN& region, bool open);
    void DrawEllipseArc(TColor color, int width, double cx, double cy, double rx, double ry,
                        double startAngle, double endAngle, double rotation, int penStyle,
                        TColor brushColor, TBrushStyle brushStyle, TArcStyle arcStyle, HRGN& region,
                        TDoublePoint& startPoint, TDoublePoint& endPoint, bool open, int arrowStyle);
    void DrawEllipseArc(const TArcShape& arc, const TStroke& pen, const TShapeFill& fill, HRGN& region,
                        TArcEnds& ends, bool open, int arrowStyle);
    void DrawCircleArc(TColor color, int width, double cx, double cy, double r, double startAngle,
                       double endAngle, int penStyle, TColor brushColor, TBrushStyle brushStyle,
                       TArcStyle arcStyle, HRGN& region, TDoublePoint& startPoint,
                       TDoublePoint& endPoint, bool open, int arrowStyle, double headLength,
                       double headHalfWidth);
    void DrawCircleArc(const TArcShape& arc, const TStroke& pen, const TShapeFill& fill, HRGN& region,
                       TArcEnds& ends, bool open, const TArrowHeads& heads);
    void DrawPath(const TDoublePointArr& points, int count, TColor color, int width, int penStyle,
                  TColor brushColor, TBrushStyle brushStyle, bool filled, bool open,
                  TLinePattern* linePattern, HRGN& region, int arrowStyle, double headLength,
                  double headHalfWidth, const TBitmap* patternBitmap);
    void DrawPath(const TDoublePointArr& points, int count, const TStroke& pen, const TShapeFill& fill,
                  const TPathStyle& style, HRGN& region, const TArrowHeads& heads);

    // ---- pictures -----------------------------------------------------------------
    // A transparent picture leaves out the pixels of its bottom-left pixel's colour.
    void DrawAlignedGraphic(const TDoubleRect& box, uint8_t vAlign, double offsetX, double offsetY,
                            uint8_t hAlign, const TBitmap& graphic, bool transparent = false);
    void DrawGraphic(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                     const TDoublePoint& p4, TColor color, int width, int penStyle, bool transparent,
                     const TBitmap& graphic);
    void DrawBitmapObject(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                          const TDoublePoint& p4, TColor color, int width, int penStyle,
                          bool transparent, bool& changed, const TBitmap* bitmap,
                          std::unique_ptr<TBitmap>& cache, int reserved, bool skew, HRGN& region);
    void DrawBitmapObject(const TQuad& corners, const TStroke& frame, const TBitmapView& view, HRGN& region);
    static bool CornersRotated(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d);

    // Turned and skewed copies of a bitmap (24 bits per pixel). Sources
    // narrower or lower than two pixels, boxes without width or height and
    // copies larger than MaxTurnedPixels give no picture (Output empty).
    static constexpr int64_t MaxTurnedPixels = int64_t(1) << 24;
    void SkewBitmap(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                    std::unique_ptr<TBitmap>& output, bool transparent);
    bool TurnBitmap(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                    std::unique_ptr<TBitmap>& output, bool transparent);
    void RotateBitmap(const TBitmap& source, std::unique_ptr<TBitmap>& output, double angle,
                      bool transparent);

    // ---- world primitives ---------------------------------------------------------
    void DrawSegment(const TDoublePoint& p1, const TDoublePoint& p2);
    void DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                    const TDoublePoint& p3);
    void DrawRotatedEllipse(const TDoublePoint& centre, double rx, double ry, double angle);
    void FillWorldRect(const TDoubleRect& r, TColor color, TBrushStyle brushStyle);

    // ---- text -------------------------------------------------------------------------
    void DrawText(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                  const TDoublePoint& p4, double angle, std::string_view text, const TFont& font,
                  double fontHeight, double charWidth, double spacing, int& height, int& width);
    void DrawText(const TQuad& box, double angle, std::string_view text, const TFont& font,
                  const TTextSize& size, int& height, int& width);
    // The height and width DrawText reports for a text at P1, with nothing
    // drawn and the canvas left as it was.
    void MeasureDrawnText(const TDoublePoint& p1, double angle, std::string_view text, const TFont& font,
                          const TTextSize& size, int& height, int& width);
    void FitTextToBox(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      const TDoublePoint& p4, std::string_view text, const TFont& font,
                      double spacing, double& charWidth, double& fontHeight);
    void MeasureText(double& width, double& height, std::string_view text, const TFont& font,
                     double fontHeight, double charWidth, double spacing);
    void DrawCenteredText(const TDoublePoint& p, TColor color, std::string_view text,
                          const std::string& fontName, double fontHeight);
    void DrawCalibrateLabel(const TDoublePoint& p, TColor color, std::string_view text,
                            const std::string& fontName, int size);
    TSavedFont MakeTextPanelFont(const std::string& fontName, uint8_t style, double fontHeight,
                                 double charWidth, double spacing, double angle, int charset,
                                 TColor color);
    void DrawTextPanel(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                       const TDoublePoint& p4, std::string_view text, uint8_t vertAlign,
                       uint8_t horzAlign);
    void SetFont(const TSavedFont& font);

    // ---- dimension annotations and markers ------------------------------------------
    // The label's and lines' settings in one style; the forms with the
    // settings one by one draw the same.
    void DrawHDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      const TDimLabelStyle& style, HRGN& region);
    void DrawVDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      const TDimLabelStyle& style, HRGN& region);
    void DrawADimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      const TDimLabelStyle& style, bool alwaysHorizontal, HRGN& region);
    void DrawCDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDimLabelStyle& style,
                      bool alwaysHorizontal, bool outerGuide, bool innerGuide, HRGN& region);
    void DrawHDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      std::string_view text, const std::string& fontName, uint8_t fontStyle,
                      TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                      uint8_t textPosition, uint8_t endType, HRGN& region);
    void DrawVDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      std::string_view text, const std::string& fontName, uint8_t fontStyle,
                      TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                      uint8_t textPosition, uint8_t endType, HRGN& region);
    void DrawADimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                      std::string_view text, const std::string& fontName, uint8_t fontStyle,
                      TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                      uint8_t textPosition, uint8_t endType, uint8_t alwaysHorizontal, HRGN& region);
    void DrawCDimLine(const TDoublePoint& p1, const TDoublePoint& p2, std::string_view text,
                      const std::string& fontName, uint8_t fontStyle, TColor lineColor,
                      TColor fontColor, double fontHeight, uint8_t labeling, uint8_t textPosition,
                      uint8_t endType, uint8_t alwaysHorizontal, uint8_t outerGuide,
                      uint8_t innerGuide, HRGN& region);
    void DrawArcDimLine(const TDoublePoint& centre, std::string_view text, double radius,
                        double startAngle, double endAngle, const std::string& fontName,
                        uint8_t fontStyle, TColor lineColor, TColor fontColor, double fontHeight,
                        double extension, uint8_t dimPosition, HRGN& region, TDoublePoint& arcStart,
                        TDoublePoint& arcEnd);
    void DrawArcDimLine(const TDimArc& arc, const TDimLabelStyle& style, HRGN& region, TArcEnds& ends);
    void DrawMarker(uint8_t shape, TColor color, const TDoublePoint& p, double size, bool xorMode);

    // ---- metafiles, function graphs, rich text and OLE objects ----------------------
    // The metafile stretched (or drawn at its own size) into the four corners;
    // corners given mirrored or turned draw the picture mirrored or turned.
    void DrawMetafile(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      const TDoublePoint& p4, TColor color, int width, int penStyle,
                      const TMetafile& metafile, bool stretch, HRGN& region);
    void DrawMetafile(const TQuad& corners, const TStroke& frame, const TMetafile& metafile, bool stretch,
                      HRGN& region);
    // Plots y = f(x) of Expression (in the variable X) inside Box, with ticks
    // and labels along the axes through the origin. A formula that does not
    // parse draws a flat line; nothing fails.
    void DrawFunctionGraph(const TDoubleRect& box, TColor color, double originX, double originY,
                           int width, int penStyle, TColor axisColor, double scale,
                           std::string_view expression, bool ticks, bool labels, bool piUnits,
                           double labelStep);
    void DrawFunctionGraph(const TDoubleRect& box, const TStroke& pen, const TGraphSpec& graph);
    // The whole rich text of Edit laid out into the rectangle (world when
    // Convert, else device pixels of Canvas) at Canvas's resolution.
    void DrawRichText(const TRichEdit98* edit, TCanvas& canvas, double x1, double y1, double x2,
                      double y2, bool convert);
    // The OLE object's last picture stretched into the rectangle, or a
    // labelled frame when it has none.
    void DrawOleObject(const TMFSOle* ole, TCanvas& canvas, double x1, double y1, double x2,
                       double y2, bool convert);

private:
    // DrawText, or its measure alone (Draw false: the canvas's brush and
    // pen position are left alone).
    void textAt(const TDoublePoint& p1, double angle, std::string_view text, const TFont& font,
                const TTextSize& size, bool draw, int& height, int& width);
    void layLongDash(const TDoublePoint& p1, const TDoublePoint& p2);
    void drawPathArrows(const TDoublePointArr& points, int count, int arrowStyle, double headLength,
                        double headHalfWidth);
    void layPattern(const TDoublePointArr& points, int count, TLinePattern& pattern);
    // Key is the transparent colour (clNone: the picture's bottom-left pixel).
    void drawPicture(const TRect& box, const TBitmap& picture, bool transparent, TColor key = clNone);
    // The device rectangle the canvas may still paint (clip box within the surface).
    bool visibleBox(TRect& box) const;
    // Regions of what is drawn, limited to a window round the canvas: hit
    // tests never look further, and the platform's regions grow with the
    // number of scan lines they span (a huge shape from a file would stall).
    HRGN boundedPolygonRegion(const TPoint* points, int count) const;
    HRGN boundedEllipticRegion(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
    // The label font of the dimension renderers; false for an empty label.
    bool dimLabelFont(std::string_view text, const std::string& fontName, uint8_t fontStyle,
                      TColor fontColor, double fontHeight, int escapement, double& labelWidth,
                      double& labelHeight);
    void dimLabelBackground(bool opaqueWhite);
    void dimEndMarksStraight(uint8_t endType, const TDoublePoint& a, const TDoublePoint& b,
                             TColor lineColor, bool vertical, double t1);
    struct TDimFrame;
    // The horizontal and the vertical dimension: one renderer along either axis.
    void drawAxisDim(bool vertical, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                     const TDimLabelStyle& style, HRGN& region);
    void drawTurnedDim(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                       const TDimLabelStyle& style, bool alwaysHorizontal, bool circle, bool outerGuide,
                       bool innerGuide, HRGN& region);

    // The part (device pixels) of the skewed copy of Source in the box of the
    // four corners; false and no Output when there is nothing to build.
    bool skewPart(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                  std::unique_ptr<TBitmap>& output, bool transparent, const TRect& part);
    // The metafile in four corners: DrawMetafile (Clip false) and
    // DrawMetafileClip (Clip true, played through PlayMetafileRecord).
    void drawMetafileCorners(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                             const TDoublePoint& p4, TColor color, int width, int penStyle,
                             const TMetafile& metafile, bool stretch, bool clip, HRGN& region);
    friend void DrawMetafileClip(TQVDrawEngine& engine, const TDoublePoint& p1,
                                 const TDoublePoint& p2, const TDoublePoint& p3,
                                 const TDoublePoint& p4, TColor color, int width, int penStyle,
                                 const TMetafile& metafile, HRGN& region);

    std::unique_ptr<TBitmap> placeholder_;
};

// The metafile played record by record into the four corners through
// PlayMetafileRecord (text records lose their opaque box), box not widened.
void DrawMetafileClip(TQVDrawEngine& engine, const TDoublePoint& p1, const TDoublePoint& p2,
                      const TDoublePoint& p3, const TDoublePoint& p4, TColor color, int width,
                      int penStyle, const TMetafile& metafile, HRGN& region);

// Plays one record on Player: a text record whose options are exactly
// ETO_OPAQUE is played without them (a record too short to hold them is
// played as it stands). 1 to go on, 0 after the end record.
int PlayMetafileRecord(TMetafilePlayer& player, TEmfRecord& record);

// The bitmap's pixels stretched into Rect with the raster operation Rop,
// through a device-independent copy (the printing path of the pictures).
void StretchBitmapBits(TCanvas& canvas, const TRect& rect, const TBitmap& bitmap, uint32_t rop);

} // namespace orvane
