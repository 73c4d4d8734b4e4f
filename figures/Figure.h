#pragma once
// TFigure: the base of every object on a drawing (lines, shapes, texts,
// pictures, dimensions, groups and the edit tools). It holds what they all
// share: the points, pen, brush and arrow settings, layer and drawing, the
// selection with its handles, the attachments and the cached hit region.
// Every per-class behaviour is a virtual operation; the base gives the
// default, the classes override what they need.
//
// Point model: the current points (Points) are what is drawn, hit-tested and
// stored; the base points are the current points as they were when a
// rotation sequence started, so that repeated rotations about the same
// centre do not accumulate rounding. Point numbers start at 1. Until a
// figure is rotated (or given base points of their own that differ from its
// points) its base points are its points: nothing is kept for them.

#include "figures/DrawingServices.h"
#include "figures/ModPoint.h"
#include "figures/SparseString.h"
#include "figures/SparseVector.h"
#include "geometry/WorldTypes.h"
#include "platform/Bitmap.h"
#include "platform/Handles.h"
#include "platform/Region.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class TFigure;
class TFigureClass;
class TLayer;
class TQVDrawEngine;
class TStream;
class TMemoryStream;
class TBitmap;
class TVectorObject;
class TFigureFill;
struct TFigureMaking;

// One entry of a popup menu that a figure adds (AddPopupItems): the caption
// and the id the figure gave it.
struct TPopupItem {
    std::string Caption;
    int Tag = 0;
    bool Checked = false; // shown with a check mark
    // 0 on the figure's own level; 1 under the last item of level 0 before
    // it (a sub-menu). "-" is a separator.
    int Level = 0;
};
using TPopupItems = std::vector<TPopupItem>;

// Bits of the shift state passed with mouse events (Flags, TraceShift).
enum TShiftFlag : uint8_t {
    sfShift = 1, sfAlt = 2, sfCtrl = 4, sfLeft = 8, sfRight = 16
};

// Shape kinds of the base operations.
enum TShapeKind : uint8_t {
    skNone = 0,       // every shape-dependent operation is the class's own
    skTwoPoint = 1,   // points 1 and 2
    skBox = 2,        // four corners, points 1..4
    skCentreRadius = 3, // point 1 and Radius
    skFreeQuad = 4,   // only for drag copies: a closed polyline through all points
};

// Colours of the handles and the primitive figures.
constexpr TColor HandleColor = 0xFF0000;
constexpr TColor RotateHandleColor = 0x008000;
constexpr TColor RotateCentreColor = 0x0000FF;
constexpr TColor TracerColor = 0x00FF00;
constexpr TColor GrayedColor = 0xC0C0C0;
constexpr double HandleSize = 3.0;
// PenColor and BrushColor: take the layer's default colour.
constexpr TColor LayerDefaultColor = -255;

// The regions HitRegion makes on request, as the drawing of the shape
// makes them on the drawing's engine: the closed polygon through points 1
// to 4 or through every point, the circle of point 1 and Radius, the
// polygon of a text's box.
enum TDrawnRegion : uint8_t { rdNone = 0, rdFourCorners, rdPolygon, rdCircle, rdTextBox };

using TFigureList = std::vector<TFigure*>;
using TOwnedFigureList = std::vector<std::unique_ptr<TFigure>>;

// The name of a figure's class ("TLine"), kept as the class's own text:
// one pointer, never a copy. Reads as text wherever one is wanted.
class TClassNameText {
public:
    // Name must live as long as the figure (a class's name does).
    void assign(const char* name) { text_ = name; }
    const char* c_str() const { return text_ ? text_ : ""; }
    std::string str() const { return c_str(); }
    operator std::string() const { return str(); }
    operator std::string_view() const { return c_str(); }
    bool empty() const { return !text_ || !*text_; }
    friend bool operator==(const TClassNameText& a, std::string_view b) { return std::string_view(a.c_str()) == b; }
    friend std::ostream& operator<<(std::ostream& out, const TClassNameText& text) { return out << text.c_str(); }

private:
    const char* text_ = nullptr;
};

// A point in the plane of the drawing (no Z), kept where a full point would
// carry a Z nobody reads: it reads as a TDoublePoint with Z 0 and takes
// one, dropping its Z.
struct TPlanePoint {
    double X = 0;
    double Y = 0;
    TPlanePoint() = default;
    TPlanePoint(double x, double y) : X(x), Y(y) {}
    TPlanePoint(const TDoublePoint& p) : X(p.X), Y(p.Y) {}
    operator TDoublePoint() const { return {X, Y, 0}; }
    friend bool operator==(const TPlanePoint&, const TPlanePoint&) = default;
};

// Where a figure's attached picture is drawn: offsets (millimetres) and
// the vertical and horizontal alignment codes of DrawAlignedGraphic.
struct TBitmapPlacement {
    double OffsetX = 0;
    double OffsetY = 0;
    uint8_t AlignV = 0;
    uint8_t AlignH = 0;
};

class TFigure {
public:
    // Create: the defaults of every field. Creators call InitDefaults right
    // after (TFigureClass::Create does the default name; see also New).
    TFigure(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    virtual ~TFigure();
    TFigure(const TFigure&) = delete;
    TFigure& operator=(const TFigure&) = delete;
    // Figures live in blocks kept by size (figures/FigureHeap.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;

    // Constructs a figure of class T, names it and calls InitDefaults.
    template <typename T, typename... Args>
    static std::unique_ptr<T> New(Args&&... args)
    {
        auto figure = std::make_unique<T>(std::forward<Args>(args)...);
        figure->Name = figure->MakeDefaultName();
        figure->InitDefaults();
        return figure;
    }

    // The class name ("TLine") and the class object of the registry.
    virtual const char* ClassName() const { return "TFigure"; }
    virtual const TFigureClass* FigureClass() const { return nullptr; }
    // The figure's id in the handle registry: the value given out as the
    // figure's handle and passed to the user-draw and user-hit-test events.
    THandle UserHandle() const { return handle_; }

    // ---- fields ----------------------------------------------------------------
    // A drawing holds a great many figures, so the object is kept small:
    // - what a look-up by handle checks (Deleted, the drawing) and the current
    //   points lie together in the figure's first 48 bytes, so that reading a
    //   point by handle touches the same cache line as reading it directly;
    // - the rest is grouped by size (8-byte, 4-byte, 1-byte members), so that
    //   the object carries no padding between them;
    // - what most figures never set (see TRareFields) lives in a block of
    //   its own, read and written through accessors of the field's name;
    // - the flags nobody takes the address of are bits.

private:
    // Registered from the constructor's own body of code, so that the
    // registry never sees the figure as anything but a TFigure.
    THandle handle_ = 0;

public:
    int PointCount = 0;
    bool Deleted = false;
    bool Selected = false;
    bool InDrawing = false;
    bool ShapeChanged = true;
    uint8_t TraceShift = 0;
    uint8_t PopStyle = 2;
    uint8_t HatchStyle = 0;
    uint8_t GradientStyle = 0;
    TDrawingServices* Drawing = nullptr;
    TDoublePointArr Points;
    TLayer* Layer = nullptr;
    // While selected; created and freed through the drawing. One pointer
    // while there are none.
    TSparseVector<TModPoint*> Handles;
    std::string Name;
    // Groups and figures with dimension lines own children; one pointer
    // while there are none.
    TSparseVector<std::unique_ptr<TFigure>> Children;
    // The class name ("TLine"), as the figure's class gives it.
    TClassNameText ClassNameText;
    TPlanePoint RotationCentre;
    double Radius = 0;
    double Angle = 0;
    // The extended fill, made by the first DrawFill that needs it (owned).
    std::unique_ptr<TFigureFill> Fill;

private:
    // What most figures never set, made when the first of it is set and
    // freed when the last returns to its default: the texts, the custom
    // stream and the old nodes of a record, the figures glued to or drawn
    // inside this one, the rotation angle, the links of a handle drag and of
    // a group, the rarely used fill settings, the attached picture, the edit
    // point and base points of their own.
    struct TRareFields {
        TSparseString CName;
        TSparseString Info;
        TSparseString PictureFile;
        TSparseString PopItems;
        std::unique_ptr<TMemoryStream> CustomStream;
        TSparseVector<TPoint> OldNodes;
        TSparseVector<TFigure*> JoinedLines;
        TSparseVector<TFigure*> InsideObjects;
        double RotationAngle = 0;
        TModPoint* ActiveHandle = nullptr;
        TFigure* TopLevelLink = nullptr;
        double HatchSpacing = 2.0;
        int ActiveNode = 1;
        int FirstPopupId = 0;
        int32_t ReservedA = 0;
        int32_t ReservedB = 0;
        TColor FillColor2 = clNone;
        int TextureScale = 2;
        std::unique_ptr<TBitmap> Bitmap;
        TBitmapPlacement Placement;
        TDoublePoint EditPoint;
        // The base points, when the figure keeps its own.
        bool OwnBase = false;
        TDoublePointArr Base;
    };
    static const TRareFields& rareDefaults();
    const TRareFields& rareOrDefaults() const { return rare_ ? *rare_ : rareDefaults(); }
    std::unique_ptr<TRareFields> rare_;
    TRareFields& rare();

public:
    // The rarely set fields, read and written through these; each reads its
    // default while the figure keeps none of them.
    // The user class name, the note and the picture file (a record's size
    // depends on them: FigureRecordSizeHint reads them before a save).
    const std::string& CName() const { return rareOrDefaults().CName.str(); }
    void SetCName(std::string_view text);
    const std::string& Info() const { return rareOrDefaults().Info.str(); }
    void SetInfo(std::string_view text);
    const std::string& PictureFile() const { return rareOrDefaults().PictureFile.str(); }
    void SetPictureFile(std::string_view text);
    const std::string& PopItems() const { return rareOrDefaults().PopItems.str(); }
    void SetPopItems(std::string_view text);
    // The data block a host keeps with the figure (null for none).
    TMemoryStream* CustomStream() const { return rare_ ? rare_->CustomStream.get() : nullptr; }
    void SetCustomStream(std::unique_ptr<TMemoryStream> stream);
    // Nodes of an older record (empty on most figures).
    const TSparseVector<TPoint>& OldNodes() const { return rareOrDefaults().OldNodes; }
    void SetOldNodes(std::vector<TPoint> nodes);
    // Lines and polylines whose ends are glued to this figure (not owned).
    const TSparseVector<TFigure*>& JoinedLines() const { return rareOrDefaults().JoinedLines; }
    TSparseVector<TFigure*>& EditJoinedLines() { return rare().JoinedLines; }
    // Figures drawn clipped inside this one (not owned).
    const TSparseVector<TFigure*>& InsideObjects() const { return rareOrDefaults().InsideObjects; }
    TSparseVector<TFigure*>& EditInsideObjects() { return rare().InsideObjects; }
    // Takes Figure out of either list (every time it is listed); the block
    // goes when that empties it and nothing else is set.
    void ForgetJoinedLine(TFigure* line);
    void ForgetInsideObject(TFigure* figure);
    // The figures drawn inside this one are drawn inside Other instead
    // (Other itself is inside nothing then).
    void HandInsideObjectsTo(TFigure& other);
    double RotationAngle() const { return rare_ ? rare_->RotationAngle : 0.0; }
    void SetRotationAngle(double angle);
    // The handle being dragged (one of Handles), while a handle drag lasts;
    // cleared whenever the handles are dropped.
    TModPoint* ActiveHandle() const { return rare_ ? rare_->ActiveHandle : nullptr; }
    void SetActiveHandle(TModPoint* handle);
    // The outermost group that holds the figure; null while it stands on its
    // own. The group keeps it up to date for its members.
    TFigure* TopLevelLink() const { return rare_ ? rare_->TopLevelLink : nullptr; }
    void SetTopLevelLink(TFigure* group);
    double HatchSpacing() const { return rare_ ? rare_->HatchSpacing : 2.0; }
    void SetHatchSpacing(double spacing);
    int ActiveNode() const { return rare_ ? rare_->ActiveNode : 1; }
    void SetActiveNode(int node);
    int FirstPopupId() const { return rare_ ? rare_->FirstPopupId : 0; }
    void SetFirstPopupId(int id);
    int32_t ReservedA() const { return rare_ ? rare_->ReservedA : 0; }
    void SetReservedA(int32_t value);
    int32_t ReservedB() const { return rare_ ? rare_->ReservedB : 0; }
    void SetReservedB(int32_t value);
    TColor FillColor2() const { return rare_ ? rare_->FillColor2 : clNone; }
    void SetFillColor2(TColor color);
    int TextureScale() const { return rare_ ? rare_->TextureScale : 2; }
    void SetTextureScale(int scale);
    // Frees the block of rarely set fields when every one of them is back to
    // its default (after an edit of the lists above; the setters do it).
    void TrimRareFields();
    // True while the figure keeps that block.
    bool KeepsRareFields() const { return rare_ != nullptr; }

    int VertZero = 0;
    int HorzZero = 0;
    // How many insert, delete and replace undo steps of the drawing hold the figure.
    int UndoRefs = 0;
    // Its z-index when the drawing last took it out of its figure list, so
    // that undoing the removal puts it back there.
    int32_t StoredIndex = 0;
    int SelectOrder = 0;
    int32_t Id = 0;
    int PenWidth = -1;
    TColor PenColor = 0;
    int PenStyle = -1;
    int RowStyle = -1;
    TColor BrushColor = -1;
    int BrushStyle = -1;
    // The cached hit region (device pixels). Read it through HitRegion: a
    // figure the view painted the cheap way may not hold the region its
    // drawing would have made until something asks for it.
    TRgnOwner RgnHandle;

    uint8_t TextureStyle = 0;
    bool LockModify : 1 = false;
    bool LockMove : 1 = false;
    bool Diagonal : 1 = false;
    bool LockSelect : 1 = false;
    bool Combined : 1 = false;
    bool OldIntPoints : 1 = false;
    bool NotifyPointAdded : 1 = false;
    bool HasChildren : 1 = false;
    bool AlignAnchor : 1 = false;
    bool RotationHandles : 1 = false;
    bool DetailMode : 1 = false;
    bool Visible : 1 = true;
    bool NoFill : 1 = false;
    bool IsInside : 1 = false;
    bool RegionHitTest : 1 = false;
    bool ShowInfo : 1 = false;
    // How HitRegion makes the region the last drawing left out (a
    // TDrawnRegion); rdNone when there is none to make.
    uint8_t RegionOnRequest : 3 = 0;

    // Where a double click asked the figure to edit itself; set before Edit.
    TDoublePoint EditPoint() const;
    void SetEditPoint(const TDoublePoint& p);
    // A picture drawn with the figure (null for none), and where it goes.
    TBitmap* AttachedBitmap() const;
    void SetAttachedBitmap(std::unique_ptr<TBitmap> bitmap);
    TBitmapPlacement BitmapPlacement() const;
    void SetBitmapPlacement(const TBitmapPlacement& placement);


    // ---- virtual operations --------------------------------------------------------

    virtual void SetCombined(bool value);
    virtual void GetP1(TDoublePoint& p) const;
    virtual void GetP2(TDoublePoint& p) const;
    virtual void GetP3(TDoublePoint& p) const;
    virtual void GetP4(TDoublePoint& p) const;
    virtual void BuildRotateHandles(std::vector<TModPoint*>& list);
    virtual void PointAdded();
    virtual void ClearFill();
    virtual void Changed();
    virtual void ClearChildren();
    virtual void RebuildChildren();
    // Calls Visit for each figure this one owns directly: the children of a
    // dimensioned figure, a group's members, a picture's clip figure.
    virtual void ForEachOwnedFigure(const std::function<void(TFigure&)>& visit);
    // While set, a record read into the figure reloads the figures it owns
    // in place (a group's members, a picture's clip figure), never new ones,
    // so that whatever names them still does once an undo step has put the
    // figure's state back. Nothing for a figure that owns none.
    virtual void SetRestoring(bool value);
    virtual void BuildHandles(std::vector<TModPoint*>& list);
    virtual std::unique_ptr<TFigure> CreateOffsetCopy(double distance);
    virtual void GetTypeName(std::string& text) const;
    virtual void FlipAxes(uint8_t vertZero, uint8_t horzZero);
    // Class operations: they read no state of the figure.
    virtual uint8_t ShapeKind() const;
    virtual bool FinishOnFirstClick() const;
    virtual bool RefreshOnReselect() const;
    virtual void InitDefaults();
    virtual std::string MakeDefaultName();
    virtual int Edit();
    virtual void HandleActivated(TModPoint* handle);
    virtual void HandleDeactivated(TModPoint* handle);
    virtual bool SnapToPoint(double& x, double& y, double scale);
    virtual void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const;
    virtual void GetExtentWithChildren(double& maxX, double& maxY, double& minX, double& minY) const;
    virtual void UnionExtent(double& maxX, double& maxY, double& minX, double& minY) const;
    virtual void GetBounds(double& a, double& b, double& c, double& d) const;
    virtual void GetRegionExtent(double& maxX, double& maxY, double& minX, double& minY) const;
    virtual void GetExtentRect(TDoubleRect& r) const;
    virtual void Move(double dx, double dy);
    virtual void Rotate(const TDoublePoint& centre, double angle);
    virtual void Mirror(const TDoublePoint& p1, const TDoublePoint& p2);
    virtual void Scale(const TDoublePoint& centre, double sx, double sy);
    virtual void SetStyleValue(uint8_t index, int value);
    virtual bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag);
    virtual bool HitTest(double x, double y);
    virtual bool HitTestDevice(int x, int y);
    virtual std::unique_ptr<TFigure> Clone();
    virtual void AssignBase(TFigure& dest) const;
    virtual void Draw(TQVDrawEngine& engine, bool grayed);
    virtual void DrawChildren(TQVDrawEngine& engine, bool grayed);
    virtual void DrawPlain(TQVDrawEngine& engine);
    virtual void CollectFaces(TFigureList& list);
    virtual void InvalidateRegion();
    virtual void MarkChanged();
    virtual void Select();
    // What Select does before the handles: false when the figure was
    // selected already. The caller then makes the handles as Select does
    // and marks the drawing's selection changed.
    bool BeginSelect();
    virtual void Deselect();
    virtual void RefreshHandles();
    virtual void SelectForRotation();
    // The extended fill's kinds: the base sets BrushStyle 21, 22 or 23 (and
    // TextureStyle 25 for a picture); the figure fill keeps the details.
    virtual void SetHatchFill(uint8_t hatchStyle, TColor color, TColor backColor, double spacing);
    virtual void SetGradientFill(uint8_t gradientStyle, TColor color1, TColor color2);
    virtual void SetPatternFill(uint8_t textureStyle, int scale);
    virtual void SetPictureFill(const std::string& fileName, int scale);
    // The extended fill clipped to RgnHandle, and the inside objects clipped
    // to it (FigureFill.cpp). Closed figures call them after their outline.
    virtual void DrawFill(TQVDrawEngine& engine, bool grayed);
    virtual void DrawInsideObjects(TQVDrawEngine& engine, bool grayed);
    virtual void DrawHandles(TQVDrawEngine& engine, bool grayed);
    virtual void DrawDecorations(TQVDrawEngine& engine);
    virtual void DrawDecorationsDetail(TQVDrawEngine& engine);
    // Class operations of the creation protocol. CreateFromTracer makes the
    // figure a finished trace stands for, with the style, layer and drawing
    // the tool hands down (none for the edit tools, which act instead).
    virtual std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const;
    virtual std::unique_ptr<TFigure> CreateTracer(double x, double y) const;
    virtual bool TraceClick(int clickIndex, double x, double y);
    virtual void TraceMove(int clickIndex, double x, double y);
    virtual bool TraceKey(int& clickIndex, uint16_t& key, uint8_t shift, bool& finish);
    virtual std::unique_ptr<TFigure> CreateDragCopy();
    virtual void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x,
                                double y, uint8_t flags);
    virtual void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x,
                                 double y, uint8_t flags);
    virtual void RotateByHandleOnCopy(TDrawingServices* drawing, TModPoint* handle,
                                      std::unique_ptr<TFigure>& copy, double x, double y, uint8_t flags);
    virtual void RotateByHandle(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x,
                                double y, uint8_t flags);
    virtual void GetStartPoint(TDoublePoint& p) const;
    virtual void GetEndPoint(TDoublePoint& p) const;
    virtual void AddPopupItems(TPopupItems& menu, int& id);
    virtual void PopupItemClick(int id);
    // The figure record (FigureRecord.cpp).
    virtual void SaveToStream(TStream& stream);
    virtual void LoadProperties(TStream& stream);
    virtual void SetStreamProperty(uint8_t tag, const void* data, int64_t size);
    // Called once the whole record has been read (LoadBase), so that a class
    // can bring what the record gave it back to its invariants.
    virtual void RecordLoaded();
    // Appends the outline as motif objects of a line pattern, relative to Origin.
    virtual void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const;
    virtual std::unique_ptr<TFigure> ConvertToCurves();
    virtual std::unique_ptr<TFigure> ConvertOutlineToCurves();
    // The knife: the crossings with P1-P2 (IntersectSegment) split the figure
    // (SplitAtPoints). Appends the pieces to List; the figure is not changed.
    virtual bool CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list);
    // Splits the figure at every point in turn, and the pieces made so far at
    // the later points; List receives the final pieces only (the pieces split
    // again are freed here). True when any point split something. A point is
    // one place on the figure: of the pieces that take it, only the nearest
    // (SplitDistance) is split there.
    virtual bool SplitAtPoints(const TDoublePointArr& points, TOwnedFigureList& list);
    virtual bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list);
    // How far P lies from where SplitAt would cut the figure (mm); infinity
    // when it would not. The base answers 0: the first piece that takes it.
    virtual double SplitDistance(const TDoublePoint& p);
    virtual bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points);
    virtual bool IntersectsRect(const TDoubleRect& r, double& value);
    virtual double GetLength();
    virtual double GetArea();

    // ---- non-virtual operations -------------------------------------------------------

    // Point access. Numbers start at 1: a read past the end gives point 1, a
    // read from an empty array (0, 0); numbers below 1 read as point 1 and are
    // ignored by the setters.
    // Base points: while the figure keeps none of its own they read as its
    // points (a number past the last point reads (0, 0)); setting one to
    // anything else than its point makes the figure keep its own, a copy of
    // the points with that one changed.
    TDoublePoint GetBasePoint(int n) const;
    void SetBasePoint(int n, const TDoublePoint& p);
    // How many base points there are, and a copy of them.
    size_t BasePointCount() const;
    TDoublePointArr BasePointArray() const;
    // True when the figure keeps base points of its own.
    bool OwnBasePoints() const;
    // The base points become the points again (nothing kept).
    void ResetBasePoints();
    // Own base points cut or grown to Count (new ones Fill); none kept: nothing to do.
    void ResizeBasePoints(size_t count, const TDoublePoint& fill);
    // Own base point N (from 1) taken out; none kept: nothing to do.
    void EraseBasePoint(int n);
    // The base points of Source, given the points of this figure as they are now.
    void AssignBasePoints(const TFigure& source);
    // Inline: by-handle readers call it for every point.
    TDoublePoint GetPointAt(int n) const
    {
        const size_t count = Points.size();
        if (count == 0) [[unlikely]]
            return {};
        if (n < 1 || static_cast<size_t>(n) > count) [[unlikely]]
            return Points[0];
        return Points[size_t(n) - 1];
    }
    void SetPointAt(int n, const TDoublePoint& p);
    TDoublePoint GetPoint(int n) const { return GetPointAt(n); }
    void SetPoint(int n, const TDoublePoint& p) { SetPointAt(n, p); }
    // SetPoint for callers from outside the figure (the host interface): a
    // number past the last point grows the figure to it, PointCount
    // included, and the shape is marked changed. Nothing below 1.
    void SetPointCounted(int n, const TDoublePoint& p);
    TDoublePointArr GetPoints() const;
    TDoublePointArr GetPointsUpTo(int n) const;
    TDoublePointArr GetPointArray() const { return GetPoints(); }
    void ClearPoints();
    void FitPointArrays();
    TDoublePoint GetCenter() const;
    bool IsOnVisibleLayer() const;
    // The figure that stands for this one in the drawing: the outermost group
    // holding it, else itself.
    TFigure* TopLevel()
    {
        TFigure* group = TopLevelLink();
        return group ? group : this;
    }

    // The hit region: RgnHandle, made first when the view's last painting
    // left it to be made on request (RegionOnRequest).
    HRGN HitRegion();
    // Leaves the region of the drawing just done to be made when asked for:
    // Kind says how (the shapes whose region follows from their points and
    // the view's mapping alone). Any region held goes.
    void DeferRegion(uint8_t kind);

    // What the figures' mouse handling shares: drawing one handle, hit tests
    // against the region and a rectangle, drawing with the centre mark.
    void DrawHandle(TQVDrawEngine& engine, bool grayed, TModPoint* handle);
    bool HitTestRegion(double x, double y);
    bool IsInsideRect(const TDoubleRect& r) const;
    void DrawWithCentreMark(TQVDrawEngine& engine, bool grayed);

    // Record (FigureRecord.cpp): reads Name and the base section, then the
    // class section.
    void LoadBase(TStream& stream);
    // Replaces Children by the records of a children block.
    void LoadChildren(TStream& stream, TLayer* layer, TDrawingServices* drawing);

    // Fill support (FigureFill.cpp). The brush style a closed figure draws its
    // outline with: BrushStyle itself when the extended fill is off (codes
    // beyond the platform's 0..7 draw clear), bsClear when the fill object
    // paints the inside.
    TBrushStyle GetFillBrushStyle() const;
    // The extended fill is on: in a drawing without NativeFill, not NoFill.
    bool ExtendedFillOn() const;
    // True when the outline pass should make RgnHandle for the fill.
    bool NeedsFillRegion() const;
    // Rebuilds the fill object's pictures or hatch now.
    void RefreshFill();
    void MoveInsideObjects(double dx, double dy);
    void ClearInsideObjects();

    // The colour a pen of this figure draws in: PenColor, the layer's default
    // for -255, silver when grayed.
    TColor EffectivePenColor(bool grayed) const;
    // Frees the handles through the drawing.
    void RemoveHandles();

protected:
    // Point N and base point N (from 1) set together: base points that are
    // the points stay so when both get the same value.
    void setPointWithBase(int n, const TDoublePoint& p, const TDoublePoint& base);
    // Gives the copy the settings of tracers and drag copies: no layer and
    // drawing, XOR drawing, pen width 1, dashed, green, clear white brush.
    static void SetPrimitiveSettings(TFigure& figure);
    // Adds a handle through the drawing (null without one).
    TModPoint* AddHandle(std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
                         double x, double y, int index);
    // Converts a world point to device pixels through the drawing's engine;
    // unchanged without a drawing.
    TDoublePoint ToDevice(const TDoublePoint& p) const;
    // The shape kind that CreateDragCopy and ApplyHandleDrag follow (a
    // skewed picture drags as a free quadrilateral).
    virtual uint8_t DragKind() const;
    // Older records: tag 151 nodes are kept for classes that want them.
    virtual bool ReadsOldNodes() const { return false; }

    friend class TFigureClass;

private:
    // Name and ClassNameText after the class (what MakeDefaultName gives).
    void nameAfterClass();
    // Keeps base points of the figure's own, a copy of the points.
    void keepBasePoints();
};

// The primitive figures that the base uses as tracers and drag copies for
// shape kinds 2 (a TRectangle with four points), 3 (a TCircle of point 1 and
// Radius) and 4 (a closed TPolyline through the points). The classes install
// their maker when they are built; without one the base makes no copy.
using TPrimitiveMaker = std::function<std::unique_ptr<TFigure>(const TDoublePointArr& points, double radius)>;
void SetPrimitiveMaker(uint8_t shapeKind, TPrimitiveMaker maker);
const TPrimitiveMaker& PrimitiveMaker(uint8_t shapeKind);

// The turn from angle From to angle To (radians, as LineAngle gives them).
// Its size snaps back to 0, 90, 180, 270 or 360 degrees when it lies less
// than 5 degrees beyond one; the sign is kept.
double SnappedTurn(double from, double to);

// The global counter of selections; every Select takes the next value.
int NextSelectOrder();
// Starts the counter again: the next Select gets 1.
void ResetSelectCounter();

// True when the figure's extent lies inside R (normalised first; edges count
// as inside).
bool FigureInRect(const TFigure& figure, const TDoubleRect& r);
// Which ends of A meet an end of B (SamePoint): bit 0 A's start point
// (GetStartPoint), bit 1 A's end point; 0 to 3. The welding of lines into
// one polyline orders its pieces by it.
int EndPointContact(const TFigure& a, const TFigure& b);
// The same test under the name the drawing document uses.
int ArcEndsTouch(const TFigure& a, const TFigure& b);

} // namespace orvane
