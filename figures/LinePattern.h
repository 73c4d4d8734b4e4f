#pragma once
// Line patterns: a small drawing, the motif, repeated along a polyline in
// place of its plain stroke (a zigzag, scallops, a sine wave, circles,
// squares).
//
// A pattern is a name, the length of one repetition (UnitLength), the free
// space between two repetitions (Gap) and the motif (TVector): a continuous
// pen stroke made of segments and a list of shape objects. Motif coordinates
// are millimetres relative to the start of one repetition: X runs along the
// line, Y across it (positive to the left of the direction of travel).
//
// Pattern records come from drawing files, the clipboard and undo copies and
// are read as hostile input: counts are checked per object kind and against
// the bytes left, sizes must be finite, and the figure an old record embeds is
// read with the figure reader's nesting limit. A damaged record raises
// EPatternError and leaves the pattern as it was.

#include "geometry/WorldTypes.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class EPatternError : public EReadError {
public:
    using EReadError::EReadError;
};

// The fixed messages of EPatternError.
inline constexpr const char* SPatternTruncated = "Line pattern record truncated";
inline constexpr const char* SPatternCountOutOfRange = "Line pattern count out of range";
inline constexpr const char* SPatternValueOutOfRange = "Line pattern size out of range";
inline constexpr const char* SPatternNestedTooDeep = "Line pattern figure nested too deeply";
inline constexpr const char* SPatternFigureDamaged = "Line pattern figure damaged";

// Version of the pattern record; anything else is read as the old record.
constexpr int32_t PatternRecordVersion = 100;
// The motif kinds of the old record: a vector motif, or a figure record
// whose outline is the motif.
enum TOldPatternMotif : uint8_t { omVectorMotif = 1, omFigureMotif = 2 };
// Limits of what a record may hold and of what one drawing of a path lays.
constexpr int32_t MaxPatternSegments = 100000;
constexpr int32_t MaxPatternObjects = 100000;
constexpr int32_t MaxPatternObjectPoints = 100000;
constexpr int MaxPatternRepetitions = 10000; // per straight piece of a path
// Motif elements (stroke segments and object points) placed along one straight
// piece at most: a large motif gets fewer, longer repetitions.
constexpr int64_t MaxPatternPiecePlacements = 1000000;
// Nesting depth beyond which an embedded figure record is not read.
constexpr int MaxPatternNesting = 32;

// One step of the motif's continuous stroke.
class TVectorSegment {
public:
    enum : uint8_t { skLine = 0, skCurve = 1 };

    uint8_t Kind = skLine;
    TDoublePoint EndPoint;
    TDoublePoint Control1; // kind 1 only
    TDoublePoint Control2; // kind 1 only

    static TVectorSegment CreatePoint(const TDoublePoint& p);
    static TVectorSegment CreateCurve(const TDoublePoint& endPoint, const TDoublePoint& control1,
                                      const TDoublePoint& control2);
    // Kind byte, end point, and the two controls for kind 1 (doubles).
    static TVectorSegment CreateFromStream(TStream& stream);
    // The same in tenths of millimetres as 4-byte integers.
    static TVectorSegment CreateFromOldStream(TStream& stream);
    TVectorSegment Clone() const { return *this; }
    void SaveToStream(TStream& stream) const;

    friend bool operator==(const TVectorSegment&, const TVectorSegment&) = default;
};

// One shape of the motif.
class TVectorObject {
public:
    enum : uint8_t {
        okLine = 0,     // start, end
        okBezier = 1,   // start, control, control, end
        okEllipse = 2,  // centre; (RX, RY)
        okCircle = 3,   // centre; (R, 0)
        okPolyline = 4, // n points, open
        okPolygon = 5,  // n points, closed and filled
        okPoint = 6,    // one point
    };

    uint8_t Kind = okPoint;
    TDoublePointArr Points;

    int32_t Count() const { return static_cast<int32_t>(Points.size()); }

    static TVectorObject CreateLine(const TDoublePoint& a, const TDoublePoint& b);
    static TVectorObject CreateBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                                      const TDoublePoint& p3);
    static TVectorObject CreateEllipse(const TDoublePoint& centre, double rx, double ry);
    static TVectorObject CreateCircle(const TDoublePoint& centre, double r);
    // The first Count points of Points (fewer when it holds fewer).
    static TVectorObject CreatePolyline(int count, const TDoublePointArr& points);
    static TVectorObject CreatePolygon(int count, const TDoublePointArr& points);
    static TVectorObject CreatePoint(const TDoublePoint& p);
    // Kind byte, count, count points. Raises EPatternError when the count does
    // not suit the kind or does not fit in what is left.
    static TVectorObject CreateFromStream(TStream& stream);
    TVectorObject Clone() const { return *this; }
    void SaveToStream(TStream& stream) const;

    // Whether Count suits Kind: 2 for lines, ellipses and circles, 4 for
    // Bezier curves, 1 for points, at least 1 for polylines and polygons;
    // other kinds draw nothing and may hold any number of points.
    static bool CountFitsKind(uint8_t kind, int64_t count);

    // The points placed for one repetition from Start turned by Angle and
    // stretched along the line by Scale. Ellipses and circles keep their
    // second point as sizes: only the radius along the line is scaled.
    void TransformPoints(TDoublePointArr& result, const TDoublePoint& start, double angle, double scale) const;

    friend bool operator==(const TVectorObject&, const TVectorObject&) = default;
};

// What a pattern draws on: the rendering engine's path steps and shapes,
// in world millimetres, with the current pen and brush.
class TPatternPainter {
public:
    virtual ~TPatternPainter() = default;
    virtual void MoveToPoint(const TDoublePoint& p) = 0;
    virtual void LineToPoint(const TDoublePoint& p) = 0;
    virtual void BezierTo(const TDoublePoint& control1, const TDoublePoint& control2,
                          const TDoublePoint& endPoint) = 0;
    virtual void DrawSegment(const TDoublePoint& a, const TDoublePoint& b) = 0;
    virtual void DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                            const TDoublePoint& p3) = 0;
    virtual void DrawRotatedEllipse(const TDoublePoint& centre, double rx, double ry, double angle) = 0;
    virtual void DrawCircleAt(const TDoublePoint& centre, double radius) = 0;
    virtual void DrawPoints(const TDoublePointArr& points, bool filled) = 0;
    virtual void DrawDot(const TDoublePoint& p) = 0;
};

// Places a motif point for one repetition from Start towards a target at
// Angle: stretched along X by Scale, turned by Angle, shifted by Start; Z is Start's.
TDoublePoint PlaceMotifPoint(const TDoublePoint& p, const TDoublePoint& start, double angle, double scale);

// The motif.
class TVector {
public:
    double StartOffset = 0; // added to the Y of the path's first point when the stroke starts
    std::vector<TVectorSegment> Segments;
    std::vector<TVectorObject> Objects;

    TVector() = default;
    explicit TVector(double startOffset) : StartOffset(startOffset) {}
    std::unique_ptr<TVector> Clone() const { return std::make_unique<TVector>(*this); }

    void AddPointSegment(const TDoublePoint& p);
    void AddCurveSegment(const TDoublePoint& endPoint, const TDoublePoint& control1, const TDoublePoint& control2);
    void AddObject(TVectorObject obj);

    // One repetition of the stroke from the current pen position, and of the objects.
    void DrawSegments(TPatternPainter& painter, const TDoublePoint& start, double scale,
                      const TDoublePoint& target) const;
    void DrawObjects(TPatternPainter& painter, const TDoublePoint& start, double scale,
                     const TDoublePoint& target) const;

    // Whether the counts are within what a vector record may hold.
    bool WithinRecordLimits() const;
    // StartOffset, segment count, segments, object count, objects. Objects
    // whose point count does not suit their kind (they draw nothing) are
    // left out; counts beyond the record's limits raise EWriteError: the
    // writer writes only what the reader reads.
    void SaveToStream(TStream& stream) const;
    // Replaces the contents with a vector record; raises EPatternError when damaged.
    void LoadFromStream(TStream& stream);
    // StartOffset and the segments in tenths of millimetres as 4-byte integers.
    void LoadOldFormat(TStream& stream);

    friend bool operator==(const TVector&, const TVector&) = default;
};

// A figure embedded in an old pattern record, as far as the pattern needs it.
class TPatternFigure {
public:
    virtual ~TPatternFigure() = default;
    // The figure's extent (Left <= Right, Top the lower Y).
    virtual TDoubleRect ExtentRect() const = 0;
    // The figure's axis origins: HorzZero is right, VertZero is top.
    virtual bool OriginRight() const = 0;
    virtual bool OriginTop() const = 0;
    // Appends the figure's outline as motif objects relative to Origin.
    virtual void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const = 0;
};

// Reads one figure record at the stream's position. Depth is the nesting
// depth of that record; the reader refuses records nested too deeply. It
// raises an EReadError when the record is damaged; other errors of the
// platform's readers (a damaged embedded bitmap) reach the pattern reader's
// caller as EPatternError.
using TPatternFigureReader = std::function<std::unique_ptr<TPatternFigure>(TStream& stream, int depth)>;
// Installs the reader of figures embedded in old pattern records (the figure
// model installs its record reader). Without one, such records give a pattern
// without motif. Returns the reader installed before.
TPatternFigureReader SetPatternFigureReader(TPatternFigureReader reader);

// One repetition laid along a piece of a path: the motif drawn from Start
// towards Target, stretched along the line by Scale.
struct TPatternRepetition {
    TDoublePoint Start;
    TDoublePoint Target;
    double Scale = 1;
};

class TPattern {
public:
    std::string Name;
    double Gap = 0;
    std::unique_ptr<TVector> Vector; // the motif; nil for a pattern without one
    double UnitLength = 0;

    TPattern() = default;
    // A deep copy of Vector (when given) and the two sizes; no name.
    TPattern(const TVector* vector, double unitLength, double gap);
    TPattern(const TPattern& other);
    TPattern& operator=(const TPattern& other);
    std::unique_ptr<TPattern> Clone() const { return std::make_unique<TPattern>(*this); }

    // The pattern record.
    void SaveToStream(TStream& stream) const;
    // Reads a pattern record (or an old one) from the stream's position.
    // Depth is the nesting depth of the figure record that holds the pattern.
    // Raises EPatternError (or the figure reader's error) when the record is
    // damaged; the pattern is then unchanged.
    void LoadFromStream(TStream& stream, int depth = 0);

    // ---- laying the pattern along a path ----------------------------------
    // The pattern draws its motif only when its unit length and its period
    // (unit length plus gap) are positive and it has a motif; otherwise
    // it draws the path as a plain solid line.
    bool DrawsSolid() const;
    bool HasSegments() const;
    bool HasObjects() const;
    // Stroke segments plus object points of the motif.
    int64_t MotifSize() const;

    // Starts one drawing of a path: the period becomes UnitLength + Gap.
    void BeginPath();
    // The period in force for this drawing; curved pieces may change it.
    double Period() const { return period_; }

    // Moves the pen to the path's first point, lifted by the motif's StartOffset.
    void BeginStroke(TPatternPainter& painter, const TDoublePoint& first) const;
    // One repetition of the stroke, or of the objects.
    void DrawAlongLine(TPatternPainter& painter, const TDoublePoint& start, double scale,
                       const TDoublePoint& target) const;
    void DrawObjectsAlongLine(TPatternPainter& painter, const TDoublePoint& start, double scale,
                              const TDoublePoint& target) const;

    // The repetitions along a straight piece from S to E with the current period.
    std::vector<TPatternRepetition> LayoutStraight(const TDoublePoint& s, const TDoublePoint& e) const;
    // The repetitions along the cubic Bezier P[0..3] walked in Samples steps;
    // may change the period for the rest of this drawing.
    std::vector<TPatternRepetition> LayoutCurve(const TDoublePoint* p, int samples);

    // Lays one piece of a path in the stroke pass (Objects false) or the
    // objects pass; a solid pattern draws the piece itself in the stroke pass.
    void LayStraight(TPatternPainter& painter, bool objects, const TDoublePoint& s, const TDoublePoint& e);
    void LayCurve(TPatternPainter& painter, bool objects, const TDoublePoint* p, int samples);

    // Lays the pattern along a Bezier chain (3n + 1 points, the first Count
    // used): both passes, each piece straight when its controls lie on its
    // ends, 500 samples per curved piece.
    void DrawAlongChain(TPatternPainter& painter, const TDoublePointArr& points, int count);

private:
    void readOld(TStream& stream, int64_t start, int depth);

    double period_ = 0;
};

// The painter on the rendering engine: world points through its conversions.
class TEnginePatternPainter : public TPatternPainter {
public:
    explicit TEnginePatternPainter(TQVDrawEngine& engine) : engine_(engine) {}
    void MoveToPoint(const TDoublePoint& p) override;
    void LineToPoint(const TDoublePoint& p) override;
    void BezierTo(const TDoublePoint& control1, const TDoublePoint& control2, const TDoublePoint& endPoint) override;
    void DrawSegment(const TDoublePoint& a, const TDoublePoint& b) override;
    void DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                    const TDoublePoint& p3) override;
    void DrawRotatedEllipse(const TDoublePoint& centre, double rx, double ry, double angle) override;
    void DrawCircleAt(const TDoublePoint& centre, double radius) override;
    void DrawPoints(const TDoublePointArr& points, bool filled) override;
    void DrawDot(const TDoublePoint& p) override;

private:
    TQVDrawEngine& engine_;
};

// A pattern as the rendering engine's path drawing takes it
// (TQVDrawEngine::DrawPath): the engine walks the path's pieces, the pattern
// lays its motif along each. A pattern that draws solid reports a unit of
// 1 mm and strokes only, so that the engine hands it every piece, and draws
// the pieces plainly.
class TEngineLinePattern : public TLinePattern {
public:
    explicit TEngineLinePattern(TPattern& pattern) : pattern_(pattern) {}

    double UnitLength() const override;
    double GapLength() const override;
    bool HasStrokes() const override;
    bool HasObjects() const override;
    void BeginStroke(TQVDrawEngine& engine, bool objects, const TDoublePoint& first) override;
    void LayStraight(TQVDrawEngine& engine, bool objects, const TDoublePoint& a, const TDoublePoint& b,
                     int samples) override;
    void LayCurve(TQVDrawEngine& engine, bool objects, const TDoublePoint* p, int samples) override;

private:
    // The pen goes to the first piece's start when the pass begins.
    void startPass(TQVDrawEngine& engine, const TDoublePoint& first);

    TPattern& pattern_;
    bool passStarting_ = false;
};

// The six standard pen patterns, in the order the drawing lists them:
// "Zig Zag", "Flower", "Sinus", "Buttons", "Square", "MiniSinus".
std::vector<std::unique_ptr<TPattern>> CreateStandardPenPatterns();

} // namespace orvane
