#pragma once
// TPolyline: N nodes joined by N segments, each a straight line, a cubic
// Bezier curve or a circular arc. Segment i runs from node i to node i + 1;
// segment N runs from node N back to node 1 and counts (drawing, hit test,
// extent, record) only while the polyline is closed. Every conversion of a
// shape to curves ends in a polyline built from a Bezier chain.
//
// Nodes and segments are numbered from 1. Around node i the incoming control
// is Control2 of segment i - 1 (segment N for node 1) and the outgoing control
// is Control1 of segment i; the Tangent flag of node i is segment i's.

#include "figures/Line.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace orvane {

class TBitmap;
class TPattern;

// Segment types.
enum TPlSegmentType : uint8_t { stLine = 0, stCurve = 1, stArc = 2 };

// An end point of a free-standing piece (see TPlSegment). A polyline's own
// segments never set it, so it takes one pointer until it is set; it reads
// as the origin until then.
class TPieceEnd {
public:
    TPieceEnd() = default;
    TPieceEnd(const TPieceEnd& other) { *this = other; }
    TPieceEnd(TPieceEnd&&) noexcept = default;
    TPieceEnd& operator=(const TPieceEnd& other)
    {
        if (this != &other)
            point_ = other.point_ ? std::make_unique<TDoublePoint>(*other.point_) : nullptr;
        return *this;
    }
    TPieceEnd& operator=(TPieceEnd&&) noexcept = default;
    TPieceEnd& operator=(const TDoublePoint& p)
    {
        Ref() = p;
        return *this;
    }
    TDoublePoint Get() const { return point_ ? *point_ : TDoublePoint{}; }
    operator TDoublePoint() const { return Get(); }
    // The point itself, to be written in place.
    TDoublePoint& Ref()
    {
        if (!point_)
            point_ = std::make_unique<TDoublePoint>();
        return *point_;
    }
    friend bool operator==(const TPieceEnd& a, const TDoublePoint& b) { return a.Get() == b; }

private:
    std::unique_ptr<TDoublePoint> point_;
};

// One segment of a polyline (or a free-standing piece of one: split results,
// parallel-copy pieces and path conversion fill StartPoint and EndPoint).
class TPlSegment {
public:
    TPlSegment() = default;
    // Tangent true, Inverted false, start and end points zero.
    TPlSegment(int index, uint8_t segmentType, const TDoublePoint& control1, const TDoublePoint& control2);

    // A free-standing piece made on its own lives in the figure heap beside
    // the figures (a polyline's own segments lie in its segment array).
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;

    // (The small members lie together ahead of the points: a polyline holds
    // one segment per node, and the segment carries no padding.)
    // Node count when the segment was appended; informational only.
    int32_t Index = 0;
    uint8_t SegmentType = stLine;
    // The node at which this segment starts keeps its two control legs collinear.
    bool Tangent = true;
    // Arc only: runs the other way round between its end nodes.
    bool Inverted = false;
    // The segment carries an automatic dimension child.
    bool DimensionLine = false;
    // Curve: the control next to the start node; arc: the centre.
    TDoublePoint Control1;
    // Curve: the control next to the end node; arc: a copy of the centre.
    TDoublePoint Control2;
    TPieceEnd StartPoint;
    TPieceEnd EndPoint;

    void Offset(double dx, double dy);
    void Rotate(const TDoublePoint& centre, double angle);
    // Mirrors both controls and toggles Inverted (whatever the type).
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2);
    void Scale(const TDoublePoint& base, double sx, double sy);
    // Same Index, type, controls, Tangent and Inverted; start and end zero,
    // DimensionLine false.
    TPlSegment Clone() const;
    // Everything but DimensionLine.
    void Assign(const TPlSegment& source);

    // Splits Segment, which runs from Start to End, at Point: First runs
    // from Start to the split point, Second from there to End. A line takes
    // a point within 4 mm, not beyond its ends; a curve a point within
    // 0.3 mm of it, cut at its nearest point (during a knife cut where it
    // crosses the knife line KnifeStart-KnifeEnd nearest the point); an arc
    // a point on its sweep, which it takes as it lies on the circle. False
    // (outputs untouched) when the point is not on the segment.
    static bool SplitAt(const TPlSegment& segment, const TDoublePoint& start, const TDoublePoint& end,
                        const TDoublePoint& point, bool knifeCut, const TDoublePoint& knifeStart,
                        const TDoublePoint& knifeEnd, std::unique_ptr<TPlSegment>& first,
                        std::unique_ptr<TPlSegment>& second);
};

// Free-standing pieces (split results, parallel-copy pieces), each made on
// its own.
using TPlSegmentList = std::vector<std::unique_ptr<TPlSegment>>;

// Room for a polyline's segment array: the figure heap, beside the figures
// (a drawing of a million polylines would otherwise ask the general heap for
// a million arrays).
void* AllocateSegmentArray(std::size_t bytes);
void FreeSegmentArray(void* place, std::size_t bytes) noexcept;

// A polyline's own segments, held by value side by side: one array per
// polyline rather than a heap object per node. An edit that adds or takes
// out a node may move the array, so a segment's address holds only until
// the next change of the node count.
using TPlSegmentArray = std::vector<TPlSegment, THeapAllocator<TPlSegment, AllocateSegmentArray, FreeSegmentArray>>;

class TPolyline : public TLine {
    ORVANE_FIGURE_CLASS(TPolyline)
public:
    TPolyline(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TPolyline() override;

    // Tags of the polyline's own record section (after the line's, whose
    // arrow sizes it does not read back).
    enum TRecordTag : uint8_t {
        tagBrushColor = 20,
        tagHatchEdge = 21,
        tagRowStyle = 90,
        tagBrushStyle = 91,
        tagClosed = 92,
        tagOldNodeFlags = 150, // older records: a flag byte per node
        tagSegments = 151,     // the curve and arc segments, by number
        tagPenPattern = 152,   // the pen's line pattern record
        tagEdgeHatchSpacing = 220,
    };

    // ---- construction ---------------------------------------------------------

    // A polyline through Points with these settings, defaults set.
    static std::unique_ptr<TPolyline> Create(const TDoublePointArr& points, const TStroke& stroke, const TFill& fill,
                                             int rowStyle, bool closed, const TCreation& creation);
    static std::unique_ptr<TPolyline> Create(const TDoublePointArr& points, int penWidth, int penStyle,
                                             TColor penColor, int brushStyle, TColor brushColor, int rowStyle,
                                             bool closed, TLayer* layer, bool inDrawing,
                                             TDrawingServices* drawing);
    // The same for a class T derived from TPolyline.
    template <typename T>
    static std::unique_ptr<T> CreateAs(const TDoublePointArr& points, const TStroke& stroke,
                                       const TFill& fill, int rowStyle, bool closed,
                                       const TCreation& creation)
    {
        auto polyline = TFigure::New<T>(creation.Layer, creation.InDrawing, creation.Drawing);
        polyline->Construct(points, stroke.Width, stroke.Style, stroke.Color, fill.Style, fill.Color,
                            rowStyle, closed);
        return polyline;
    }

    // A polyline from a Bezier chain of 3n + 1 points (start point, then
    // control, control, end per segment): the nodes are chain points 0, 3,
    // 6, ... (the last dropped when Closed and it is the first again), and
    // segment k carries the chain's controls. Every shape turns into curves
    // this way. A chain shorter than one segment gives the nodes it has;
    // points past the last whole segment are ignored.
    static std::unique_ptr<TPolyline> CreateFromBezierChain(const TDoublePointArr& chain,
                                                            const TStroke& stroke, const TFill& fill,
                                                            int rowStyle, bool closed,
                                                            const TCreation& creation);
    template <typename T>
    static std::unique_ptr<T> CreateFromBezierChainAs(const TDoublePointArr& chain, const TStroke& stroke,
                                                      const TFill& fill, int rowStyle, bool closed,
                                                      const TCreation& creation)
    {
        auto polyline = TFigure::New<T>(creation.Layer, creation.InDrawing, creation.Drawing);
        polyline->ConstructFromBezierChain(chain, stroke.Width, stroke.Style, stroke.Color, fill.Style,
                                           fill.Color, rowStyle, closed);
        return polyline;
    }

    // ---- fields -----------------------------------------------------------------

    // (Grouped by size, the small members last, so that a polyline carries
    // no padding between them.)
    // Exactly one per node.
    TPlSegmentArray Segments;
    // Cached edge hatch lines, two points per line (one pointer while none).
    TSparseVector<TDoublePoint> HatchLines;

private:
    // What most polylines never set, made when the first of it is set and
    // freed when the last returns to its default.
    struct TPolylineExtras {
        TDoublePoint KnifeStart;
        TDoublePoint KnifeEnd;
        std::unique_ptr<TPattern> PenPattern;
        std::shared_ptr<const TBitmap> BrushPattern;
        double EdgeHatchSpacing = 0;
        int32_t HatchEdge = -1;
    };
    std::unique_ptr<TPolylineExtras> extras_;
    TPolylineExtras& extras();
    void trimExtras();

public:
    // The knife line while a knife cut splits the polyline (reads as the
    // origin until set).
    TDoublePoint KnifeStart() const { return extras_ ? extras_->KnifeStart : TDoublePoint{}; }
    TDoublePoint KnifeEnd() const { return extras_ ? extras_->KnifeEnd : TDoublePoint{}; }
    void SetKnifeLine(const TDoublePoint& start, const TDoublePoint& end);
    // Owned copy of a line pattern drawn along the outline (null for none);
    // SetPenPattern below keeps a copy of one.
    TPattern* PenPattern() const { return extras_ ? extras_->PenPattern.get() : nullptr; }
    void TakePenPattern(std::unique_ptr<TPattern> pattern);
    // A pattern bitmap of the drawing's brush pattern list (shared).
    const TBitmap* BrushPattern() const { return extras_ ? extras_->BrushPattern.get() : nullptr; }
    void SetBrushPattern(std::shared_ptr<const TBitmap> pattern);
    double EdgeHatchSpacing() const { return extras_ ? extras_->EdgeHatchSpacing : 0.0; }
    void SetEdgeHatchSpacing(double spacing);
    // Node whose edge (to the next node) the hatch lines follow; -1 none.
    int32_t HatchEdge() const { return extras_ ? extras_->HatchEdge : -1; }
    void SetHatchEdge(int32_t node);
    // True while the polyline keeps a block for the fields above.
    bool KeepsExtras() const { return extras_ != nullptr; }
    // On the drag copy while a handle is dragged: the active node's control
    // legs are drawn.
    bool HandleDragging = false;
    bool Closed = false;
    bool KnifeCut = false;

    // ---- segments and nodes (1-based; out-of-range numbers do nothing) ------------

    int SegmentCount() const { return static_cast<int>(Segments.size()); }
    // Segment S, or null when there is none (valid until the node count
    // changes).
    TPlSegment* Segment(int s);
    const TPlSegment* Segment(int s) const;
    // The node after / before node K (wrapping round).
    int NextNode(int k) const;
    int PreviousNode(int k) const;
    // Number of segments that count: N when closed, N - 1 when open.
    int CountedSegments() const;

    void SetSegmentType(int segment, uint8_t type);
    uint8_t GetSegmentType(int segment) const;
    bool IsTangentNode(int node) const;
    void InvertArcSegment(int segment);
    void SetSegmentControls(int segment, const TDoublePoint& c1, const TDoublePoint& c2);
    void GetNodeControls(int node, TDoublePoint& incoming, TDoublePoint& outgoing) const;
    void SetNodeControls(int node, const TDoublePoint& incoming, const TDoublePoint& outgoing);
    void MoveNodeControls(int node, double dx, double dy);
    void SetClosed(bool value);
    void ConvertToBezier();
    void ConvertToPolyline();
    void SetTangentNode(int node);
    void SetBrokenNode(int node);
    void SetPenPattern(const TPattern* pattern);
    void ClearSegments();

    // The outline as one Bezier chain: start point, then (control, control,
    // end) per drawn segment; segments of zero length contribute nothing.
    void GetBezierChain(TDoublePointArr& chain) const;
    TDoublePointArr BuildBezierChain() const;

    // Node operations (Segment K must exist; anything else does nothing).
    // A node in the middle of segment K.
    void InsertNode(int k);
    // P as node N + 1, splitting segment N.
    void InsertNodeAt(int n, const TDoublePoint& p);
    // Removes node K and its segment (never below two nodes).
    void DeleteNode(int k);
    // Removes the nodes numbered in Nodes (ascending, each once) with their
    // segments in one pass over the arrays: the polyline that DeleteNode
    // gives for each of them, the last first.
    void DeleteNodes(const std::vector<int>& nodes);
    // Flips the dimension of the segment at 0-based position N and rebuilds
    // the children.
    void ToggleSegmentDimension(int n);
    // Deletes every even-numbered node that lies within 1 mm of the segment
    // between its neighbours (no two neighbouring nodes in one pass).
    void RemoveCollinearNodes();
    // The same under the name the drawing's host interface uses.
    void FindCollinearNodes() { RemoveCollinearNodes(); }
    // Parts - 1 nodes evenly spaced along segment N.
    void DivideSegment(int n, int parts);
    // Replaces the corner at node K by an arc that starts and ends Setback
    // from the corner along both edges.
    void RoundCorner(int k, double setback);

    // Hit test of one segment (counted or not).
    bool HitSegment(int segment, double x, double y) const;
    // Rebuilds the edge hatch lines along edge Edge.
    void BuildHatchLines(int edge, double spacing);

    // ---- virtual operations ----------------------------------------------------------

    void PointAdded() override;
    void GetTypeName(std::string& text) const override;
    void FlipAxes(uint8_t vertZero, uint8_t horzZero) override;
    bool RefreshOnReselect() const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Move(double dx, double dy) override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawDecorations(TQVDrawEngine& engine) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
    bool TraceKey(int& clickIndex, uint16_t& key, uint8_t shift, bool& finish) override;
    void BuildHandles(std::vector<TModPoint*>& list) override;
    void HandleActivated(TModPoint* handle) override;
    void HandleDeactivated(TModPoint* handle) override;
    void DrawHandles(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    void RecordLoaded() override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
    // The knife: the crossings with P1-P2 split the polyline into open
    // polylines (curves cut exactly where they cross the knife line).
    bool CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list) override;
    // Opens a closed polyline at P, or cuts an open one in two (the part
    // after P first). P splits the segment that lies nearest to it among
    // those that take it; at a node the cut falls on the node itself, and an
    // open polyline is never cut at an end node.
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    // The distance of P from the nearest segment that takes it.
    double SplitDistance(const TDoublePoint& p) override;
    // The crossings of P1-P2 with every counted segment, in segment order,
    // each once.
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    // The dimensions of the segments whose DimensionLine is set.
    void RebuildChildren() override;
    // The parallel polyline at Distance (to the left of the direction of
    // travel): a curve becomes the few curves that keep within 0.01 mm of
    // its parallel curve, arcs keep their centre, and neighbouring pieces
    // meet where they cross (a curve going on straight in its direction to
    // get there) or are joined by a straight piece. None when no segment
    // has a length.
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    // A polyline is already made of curves: none.
    std::unique_ptr<TFigure> ConvertToCurves() override;
    // The free-standing pieces of the parallel copy, one run per counted
    // segment, appended to List.
    void BuildOffsetSegments(TPlSegmentList& list, double distance) const;
    // Makes A's end meet B's start where their lines or circles cross; false
    // when they do not. A curve piece meets only where it ends already
    // (within SamePoint).
    static bool JoinOffsetSegments(TPlSegment& a, TPlSegment& b);
    double GetLength() override;
    double GetArea() override;

    void Unjoin() override;
    void JoinedFigureMoved(TFigure* figure, double dx, double dy) override;

protected:
    bool ReadsOldNodes() const override;

    // The body of Create on a fresh figure (InitDefaults done).
    void Construct(const TDoublePointArr& points, int penWidth, int penStyle, TColor penColor, int brushStyle,
                   TColor brushColor, int rowStyle, bool closed);
    void ConstructFromBezierChain(const TDoublePointArr& chain, int penWidth, int penStyle, TColor penColor,
                                  int brushStyle, TColor brushColor, int rowStyle, bool closed);
    // Copies the polyline's own state into a clone made by Create.
    void AssignPolyline(TPolyline& dest) const;
    // A new figure of this class in Drawing on Layer through Points, with the
    // drawing's default pen, brush and arrows; closed as asked.
    std::unique_ptr<TFigure> MakeFromTracerPoints(const TFigureMaking& making, const TDoublePointArr& points,
                                                  bool closed) const;
    // The node handles' markers only (no legs or lines), each handle's device
    // position taken anew: the handles of point sets and angle lines.
    void DrawNodeHandles(TQVDrawEngine& engine, bool grayed);

    // Seams of the figure fill: the platform brush style that fills the
    // closed outline, and the extended fill drawn after it. Without an
    // extended fill the codes above the platform's draw no brush.
    virtual TBrushStyle FillBrushStyle() const;
    virtual void DrawExtendedFill(TQVDrawEngine& engine, bool grayed);
    // True when the closed outline shows a fill (region hit test applies).
    bool ShowsFill() const;

    // Arc geometry of arc segment S: centre, radius and the angles of the
    // hit test (exchanged when Inverted).
    void ArcAngles(int segment, TDoublePoint& centre, double& radius, double& startAngle, double& endAngle) const;

private:
    // The segment that takes P and lies nearest to it (0 when none takes
    // it), with its distance and the two halves it splits into.
    int nearestSplit(const TDoublePoint& p, double& distance, std::unique_ptr<TPlSegment>& first,
                     std::unique_ptr<TPlSegment>& second) const;
    // Creation: (X, Y) snapped onto node 1 when near it (more than two nodes).
    void snapToFirstNode(double& x, double& y) const;
    // N grows by one with P as the new last node (and its segment).
    void appendNode(const TDoublePoint& p);
    TModPoint* addPolylineHandle(std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
                                 const TDoublePoint& p, int index);
    // Dragging Handle to (X, Y) on this polyline.
    void dragHandle(TModPoint& handle, double x, double y);
    void drawHatchLines(TQVDrawEngine& engine);
    void drawControlLegs(TQVDrawEngine& engine);
    void readSegmentRecords(const uint8_t* data, int64_t size);
    void readOldNodeFlags(const uint8_t* data, int64_t size);

    // Which optional blocks the record being read carried.
    bool segmentsRead_ = false;
    bool patternRead_ = false;
};

// Installs the closed polyline through all points as the drag copy of free
// quadrilaterals (shape kind 4).
void InstallPolylinePrimitive();

} // namespace orvane
