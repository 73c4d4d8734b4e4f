#pragma once
// Plays the recording of a drawing into the DXF writer's figures: walks the
// enhanced metafile record by record, keeps its own mirror of the device
// context state the records change (object table, selected pen, brush and
// font, world transform, window origin, current position, text alignment and
// colour, saved states), maps every point into figure space (device units,
// Y upwards from the window origin), turns colours into DXF colour numbers
// and pen styles into line types, and hands each drawable record to the
// writer as one figure. Records it does not draw are passed over (bitmaps,
// region fills, clipping, the 32-bit poly-polygons); a record too short for
// its fields is passed over too. What is drawn inside a path bracket counts
// only once the path is stroked or filled.
//
// Fills. A recording made with exact clip outlines (the writer's canvas)
// follows the clip region of a figure's fill with the figure's shape as a
// clip path. While such a shape is the clip, a blit that covers it (the
// pattern blit of a solid or hatch background fill, the picture of a
// gradient or texture) becomes a solid hatch bounded by the shape, in the
// brush's colour or the picture's mean colour, and lines and open polylines
// are cut to the shape (the lines of a hatch fill stay inside their figure).

#include "formats/DxfExportData.h"
#include "platform/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
class TEmfRecord;
class TMetafile;
class TBitmap;
} // namespace orvane

namespace orvane::dxf {

class TDXFWriter;
class TDXFExportFigure;

// The DXF colour number of an RGB colour ($00BBGGRR).
int32_t DXFColourNumberOf(uint32_t colour);

// Mirrors of the objects the records create.
struct TDXFGdiObject {
    virtual ~TDXFGdiObject() = default;
};
struct TDXFPenMirror : TDXFGdiObject {
    int32_t ColourNumber = 7;
    int32_t Width = 0;
    uint8_t Style = 0;
};
struct TDXFBrushMirror : TDXFGdiObject {
    int32_t ColourNumber = 7;
    uint8_t Hatch = 0; // 0 solid, 2 to 7 the hatches
    bool Null = false; // fills nothing: selecting it deselects the brush
};
struct TDXFFontMirror : TDXFGdiObject {
    std::string FaceName;
    int32_t Height = 0, Width = 0, Escapement = 0;
    bool Bold = false, Italic = false, Underline = false;
};

// World transform: x' = x·M11 + y·M21 + Dx; y' = x·M12 + y·M22 + Dy.
struct TDXFTransform {
    float M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
    friend bool operator==(const TDXFTransform&, const TDXFTransform&) = default;
};

class TDXFMetafilePlayer {
public:
    explicit TDXFMetafilePlayer(TDXFWriter& writer);
    ~TDXFMetafilePlayer();
    TDXFMetafilePlayer(const TDXFMetafilePlayer&) = delete;
    TDXFMetafilePlayer& operator=(const TDXFMetafilePlayer&) = delete;

    void Play(const TMetafile& metafile);
    // One record (the state carries over to the next).
    void PlayRecord(const TEmfRecord& record);

    // Device point of a logical one; EDXFRangeError past 32 bits.
    TPoint ToDevice(double x, double y) const;
    // Figure point of a device one.
    TDXFExportPoint FigurePoint(TPoint device) const;

    // Saved states deeper than this are not kept (a RESTOREDC then finds
    // the deepest one kept).
    static constexpr size_t MaxSavedStates = 1024;
    // Object indices the table may grow to.
    static constexpr uint32_t MaxObjects = 65536;

    // Pen styles whose line type has been written in this playback.
    std::set<int> DefinedLineTypes;

    // The state, readable by tests.
    TDXFTransform Transform;
    TPoint WindowOrigin;
    TPoint CurrentPos;
    uint32_t TextAlign = 0;
    int32_t TextColour = 7;
    const TDXFPenMirror* Pen() const { return pen_.get(); }
    const TDXFBrushMirror* Brush() const { return brush_.get(); }
    const TDXFFontMirror* Font() const { return font_.get(); }
    size_t SavedDepth() const { return saved_.size(); }
    // The shape fills and lines are cut to now (empty: none).
    const TDXFExportParts& ClipShape() const { return clip_; }

private:
    struct TState {
        TDXFTransform Transform;
        uint32_t TextAlign = 0;
        TPoint CurrentPos, WindowOrigin;
        std::shared_ptr<const TDXFPenMirror> Pen;
        std::shared_ptr<const TDXFBrushMirror> Brush;
        std::shared_ptr<const TDXFFontMirror> Font;
        TDXFExportParts Clip;
    };

    void apply(const TEmfRecord& r);
    void applyPen();
    bool visiblePen() const { return pen_ && pen_->Style != 5; }
    void clearData();
    void store(uint32_t index, std::shared_ptr<TDXFGdiObject> object);
    void selectObject(uint32_t index);
    void deleteObject(uint32_t index);
    bool heldBySavedState(const TDXFGdiObject* object) const;
    void polyRecord(const TEmfRecord& r);
    void polyPolyRecord(const TEmfRecord& r);
    void rectangleRecord(const TEmfRecord& r);
    void roundRectRecord(const TEmfRecord& r);
    void ellipseRecord(const TEmfRecord& r);
    void arcRecord(const TEmfRecord& r);
    void textRecord(const TEmfRecord& r);
    void pathRecord(uint32_t type);
    // A blit: a solid hatch of the clip shape when it covers the shape.
    void blitRecord(const TEmfRecord& r);
    // Line and polyline pieces inside the clip shape (the whole when there
    // is none): the parameter intervals of the segment A-B that lie inside.
    std::vector<std::pair<double, double>> insideClip(const TDXFExportPoint& a,
                                                      const TDXFExportPoint& b) const;
    void addClippedLine();
    void addClippedPolyline(int partIndex);
    // With a brush: a hatch of the current data in the brush's colour, with
    // Boundary 0 polygons, 1 a circle, 2 an ellipse.
    void addFill(uint8_t boundary);
    // With a visible pen, unless a solid fill (when Filled) in the pen's
    // colour stands for the outline: the data takes the pen's colour.
    bool outlineDrawn(bool filled);
    // Centre, radius and axis ratios of a device box; true for a circle.
    bool boxGeometry(int32_t l, int32_t t, int32_t r, int32_t b);
    void majorAxis();
    double arcAngle(const TDXFExportPoint& p, bool elliptic) const;
    // The height of the font's capitals in device units (before the world
    // transform's scale).
    double capHeight(const TDXFFontMirror& font);
    // The text's width in the default face (or Face) at Height.
    int measureText(const std::string& text, int height, const std::string& face = {});

    TDXFWriter& writer_;
    // Selected and saved objects are shared with the table, so that a slot
    // emptied or filled again never leaves a selection pointing nowhere.
    std::vector<std::shared_ptr<TDXFGdiObject>> objects_;
    std::shared_ptr<const TDXFPenMirror> pen_;
    std::shared_ptr<const TDXFBrushMirror> brush_;
    std::shared_ptr<const TDXFFontMirror> font_;
    std::shared_ptr<TDXFPenMirror> defaultPen_;
    std::shared_ptr<TDXFBrushMirror> defaultBrush_;
    std::vector<TState> saved_;
    TDXFExportData data_;
    TDXFExportParts parts_;
    std::unique_ptr<TBitmap> measure_;
    // Capital height per unit of cell height and of character height, by
    // face, boldness and slant.
    struct TCapRatios {
        double OfCell = 0, OfEm = 0;
    };
    std::map<std::string, TCapRatios> capRatios_;
    // Path brackets: where the figures of the open path start in the
    // writer's list, and the figures of the last closed path, not yet drawn.
    bool inPath_ = false;
    size_t pathStart_ = 0;
    std::vector<std::unique_ptr<TDXFExportFigure>> held_;
    // The closed polygons of the path being made or last made, and the shape
    // selected as the clip from such a path (figure points; empty: none).
    TDXFExportParts pathPolygons_;
    TDXFExportParts clip_;
};

} // namespace orvane::dxf
