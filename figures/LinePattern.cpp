/*
 * Repeats a small motif along the straight and curved pieces of a line, and loads and saves the
 * patterns that hold such motifs. A TPattern owns at most one TVector: its segments carry the pen
 * stroke on, its objects are separate shapes. Drawing runs in two passes, strokes before objects:
 * BeginPath sets period_, BeginStroke moves the pen, then LayStraight or LayCurve splits a piece
 * into repetitions that the TVector places and sends to a TPatternPainter. A curve may change
 * period_, and later pieces use the new value until the next BeginPath. Loading fills a temporary
 * first, so a failed read leaves the target unchanged.
 */
#include "figures/LinePattern.h"

#include "geometry/Bezier.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace orvane {

namespace {

// A static inside a function is built on first use, so a reader may be set during start-up of
// another unit whatever the initialisation order.
TPatternFigureReader& figureReader()
{
    static TPatternFigureReader reader;
    return reader;
}

// Exact reads that report a record cut short as a damaged pattern.
void readExact(TStream& stream, void* buffer, int64_t count)
{
    if (stream.Read(buffer, count) != count)
        throw EPatternError(SPatternTruncated);
}

uint8_t readByte(TStream& stream)
{
    uint8_t v;
    readExact(stream, &v, 1);
    return v;
}

int32_t readInt32(TStream& stream)
{
    uint8_t raw[4];
    readExact(stream, raw, 4);
    return LoadLE<int32_t>(raw);
}

double readDouble(TStream& stream)
{
    uint8_t raw[8];
    readExact(stream, raw, 8);
    return LoadLE<double>(raw);
}

// A size of the pattern (gap, unit length, offset) must be a number.
double checkedSize(double v)
{
    // Only infinities and NaN are refused. Zero and negative sizes pass, because DrawsSolid turns
    // a pattern without a positive unit length and period into a plain line.
    if (!std::isfinite(v))
        throw EPatternError(SPatternValueOutOfRange);
    return v;
}

// A count of items of at least MinItemSize bytes each, within Limit and what is left.
int32_t readCount(TStream& stream, int64_t minItemSize, int32_t limit)
{
    const int32_t count = readInt32(stream);
    // Callers reserve memory for the count, so it is held against the bytes left first. Dividing
    // instead of multiplying cannot overflow: with 100 bytes left and items of at least 17 bytes,
    // a count above 5 is refused.
    if (count < 0 || count > limit || count > stream.Remaining() / minItemSize)
        throw EPatternError(SPatternCountOutOfRange);
    return count;
}

TDoublePoint readPoint(TStream& stream)
{
    // X and Y are read in statements of their own: C++ does not fix the order in which arguments
    // are evaluated, so two reads inside the call could swap the coordinates.
    const double x = readDouble(stream);
    const double y = readDouble(stream);
    return DoublePoint(x, y);
}

TDoublePoint readOldPoint(TStream& stream)
{
    // Old records store coordinates as whole tenths, so a stored 25 becomes 2.5.
    const double x = readInt32(stream) / 10.0;
    const double y = readInt32(stream) / 10.0;
    return DoublePoint(x, y);
}

void writePoint(TStream& stream, const TDoublePoint& p)
{
    stream.WriteDouble(p.X);
    stream.WriteDouble(p.Y);
}

// A segment's kind, end point and, for a curve, its two control points, each
// point read by readPt.
TVectorSegment readSegment(TStream& stream, TDoublePoint (*readPt)(TStream&))
{
    TVectorSegment s;
    s.Kind = readByte(stream);
    s.EndPoint = readPt(stream);
    // The control points follow the end point and are present for curves alone. SaveToStream
    // writes the same order under the same condition; the two must change together.
    if (s.Kind == TVectorSegment::skCurve) {
        s.Control1 = readPt(stream);
        s.Control2 = readPt(stream);
    }
    return s;
}

} // namespace

// ---- TVectorSegment ---------------------------------------------------------

TVectorSegment TVectorSegment::CreatePoint(const TDoublePoint& p)
{
    TVectorSegment s;
    s.Kind = skLine;
    s.EndPoint = p;
    return s;
}

TVectorSegment TVectorSegment::CreateCurve(const TDoublePoint& endPoint, const TDoublePoint& control1,
                                           const TDoublePoint& control2)
{
    TVectorSegment s;
    s.Kind = skCurve;
    s.EndPoint = endPoint;
    s.Control1 = control1;
    s.Control2 = control2;
    return s;
}

TVectorSegment TVectorSegment::CreateFromStream(TStream& stream)
{
    return readSegment(stream, readPoint);
}

TVectorSegment TVectorSegment::CreateFromOldStream(TStream& stream)
{
    return readSegment(stream, readOldPoint);
}

void TVectorSegment::SaveToStream(TStream& stream) const
{
    stream.WriteUInt8(Kind);
    writePoint(stream, EndPoint);
    if (Kind == skCurve) {
        writePoint(stream, Control1);
        writePoint(stream, Control2);
    }
}

// ---- TVectorObject ----------------------------------------------------------

namespace {

TVectorObject makeObject(uint8_t kind, TDoublePointArr points)
{
    TVectorObject o;
    o.Kind = kind;
    o.Points = std::move(points);
    return o;
}

TDoublePointArr firstPoints(int count, const TDoublePointArr& points)
{
    // Count is brought into the range 0 to the number of points: -1 gives an empty list, and 4
    // with three points given yields those three.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), points.size());
    return TDoublePointArr(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

TVectorObject TVectorObject::CreateLine(const TDoublePoint& a, const TDoublePoint& b)
{
    return makeObject(okLine, {a, b});
}

TVectorObject TVectorObject::CreateBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                                          const TDoublePoint& p3)
{
    return makeObject(okBezier, {p0, p1, p2, p3});
}

TVectorObject TVectorObject::CreateEllipse(const TDoublePoint& centre, double rx, double ry)
{
    // The second entry is not a position but the two radii; a circle keeps its radius in X and 0
    // in Y. TransformPoints depends on this layout.
    return makeObject(okEllipse, {centre, DoublePoint(rx, ry)});
}

TVectorObject TVectorObject::CreateCircle(const TDoublePoint& centre, double r)
{
    return makeObject(okCircle, {centre, DoublePoint(r, 0)});
}

TVectorObject TVectorObject::CreatePolyline(int count, const TDoublePointArr& points)
{
    return makeObject(okPolyline, firstPoints(count, points));
}

TVectorObject TVectorObject::CreatePolygon(int count, const TDoublePointArr& points)
{
    return makeObject(okPolygon, firstPoints(count, points));
}

TVectorObject TVectorObject::CreatePoint(const TDoublePoint& p)
{
    return makeObject(okPoint, {p});
}

// Shared test for loading, saving and drawing, so that the fixed indexes used in DrawObjects
// exist. An unknown kind passes with whatever count it has: it is read and saved again, and
// DrawObjects skips it.
bool TVectorObject::CountFitsKind(uint8_t kind, int64_t count)
{
    switch (kind) {
    case okLine:
    case okEllipse:
    case okCircle: return count == 2;
    case okBezier: return count == 4;
    case okPoint: return count == 1;
    case okPolyline:
    case okPolygon: return count >= 1;
    default: return count >= 0;
    }
}

TVectorObject TVectorObject::CreateFromStream(TStream& stream)
{
    TVectorObject o;
    o.Kind = readByte(stream);
    // A point takes 16 bytes, two doubles. The limit is the one WithinRecordLimits applies before
    // saving.
    const int32_t count = readCount(stream, 16, MaxPatternObjectPoints);
    if (!CountFitsKind(o.Kind, count))
        throw EPatternError(SPatternCountOutOfRange);
    o.Points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        o.Points.push_back(readPoint(stream));
    return o;
}

void TVectorObject::SaveToStream(TStream& stream) const
{
    stream.WriteUInt8(Kind);
    stream.WriteInt32(Count());
    for (const TDoublePoint& p : Points)
        writePoint(stream, p);
}

// Motif coordinates are relative to the start of the repetition, X along the line and Y across it.
// Scaling acts on X alone, so stretching a unit to fit leaves its height as it was: with Start
// (10, 10) and scale 1.5, motif point (2, 2) goes to (13, 12) before the turn by Angle. Scaling
// must come before turning, or it would stretch along the page instead of along the line. Z is
// taken from Start.
TDoublePoint PlaceMotifPoint(const TDoublePoint& p, const TDoublePoint& start, double angle, double scale)
{
    TDoublePoint shifted = DoublePoint3(start.X + p.X, start.Y + p.Y, start.Z);
    ScalePoint(start, shifted, shifted, scale, 1);
    TDoublePoint r;
    RotatePoint(start, shifted, r, angle);
    r.Z = start.Z;
    return r;
}

void TVectorObject::TransformPoints(TDoublePointArr& result, const TDoublePoint& start, double angle,
                                    double scale) const
{
    result = Points;
    if ((Kind == okEllipse || Kind == okCircle) && Points.size() >= 2) {
        // The radii must not be moved or turned like a position. The X radius stretches with the
        // unit while the Y radius stays; a circle uses X alone and so remains a circle.
        result[1] = DoublePoint(Points[1].X * scale, Points[1].Y);
        result[0] = PlaceMotifPoint(Points[0], start, angle, scale);
        return;
    }
    for (size_t i = 0; i < Points.size(); ++i)
        result[i] = PlaceMotifPoint(Points[i], start, angle, scale);
}

// ---- TVector ------------------------------------------------------------------

void TVector::AddPointSegment(const TDoublePoint& p)
{
    Segments.push_back(TVectorSegment::CreatePoint(p));
}

void TVector::AddCurveSegment(const TDoublePoint& endPoint, const TDoublePoint& control1,
                              const TDoublePoint& control2)
{
    Segments.push_back(TVectorSegment::CreateCurve(endPoint, control1, control2));
}

void TVector::AddObject(TVectorObject obj)
{
    Objects.push_back(std::move(obj));
}

void TVector::DrawSegments(TPatternPainter& painter, const TDoublePoint& start, double scale,
                           const TDoublePoint& target) const
{
    // Target serves only to give the direction. How far the motif reaches is set by its own
    // coordinates and Scale, so Target may lie past the unit, beyond the gap.
    const double a = LineAngle(start, target);
    for (const TVectorSegment& s : Segments) {
        if (s.Kind == TVectorSegment::skLine) {
            painter.LineToPoint(PlaceMotifPoint(s.EndPoint, start, a, scale));
        } else {
            painter.BezierTo(PlaceMotifPoint(s.Control1, start, a, scale), PlaceMotifPoint(s.Control2, start, a, scale),
                             PlaceMotifPoint(s.EndPoint, start, a, scale));
        }
    }
}

void TVector::DrawObjects(TPatternPainter& painter, const TDoublePoint& start, double scale,
                          const TDoublePoint& target) const
{
    const double a = LineAngle(start, target);
    // One buffer serves all objects; TransformPoints overwrites it completely, including its size.
    TDoublePointArr r;
    for (const TVectorObject& o : Objects) {
        // Objects made in code may hold fewer points than their kind needs: they draw nothing.
        if (!TVectorObject::CountFitsKind(o.Kind, o.Count()))
            continue;
        o.TransformPoints(r, start, a, scale);
        switch (o.Kind) {
        case TVectorObject::okLine: painter.DrawSegment(r[0], r[1]); break;
        case TVectorObject::okBezier: painter.DrawBezier(r[0], r[1], r[2], r[3]); break;
        // The angle is handed over separately because TransformPoints places the centre but leaves
        // the radii unturned.
        case TVectorObject::okEllipse: painter.DrawRotatedEllipse(r[0], r[1].X, r[1].Y, a); break;
        case TVectorObject::okCircle: painter.DrawCircleAt(r[0], r[1].X); break;
        case TVectorObject::okPolyline: painter.DrawPoints(r, false); break;
        case TVectorObject::okPolygon: painter.DrawPoints(r, true); break;
        case TVectorObject::okPoint: painter.DrawDot(r[0]); break;
        default: break;
        }
    }
}

// Uses the same limits as the loading code. Checking them before writing keeps a motif built in
// code from producing a record that readCount would refuse.
bool TVector::WithinRecordLimits() const
{
    if (Segments.size() > size_t(MaxPatternSegments) || Objects.size() > size_t(MaxPatternObjects))
        return false;
    return std::all_of(Objects.begin(), Objects.end(),
                       [](const TVectorObject& o) { return o.Points.size() <= size_t(MaxPatternObjectPoints); });
}

void TVector::SaveToStream(TStream& stream) const
{
    if (!WithinRecordLimits())
        throw EWriteError(SPatternCountOutOfRange);
    stream.WriteDouble(StartOffset);
    stream.WriteInt32(static_cast<int32_t>(Segments.size()));
    for (const TVectorSegment& s : Segments)
        s.SaveToStream(stream);
    // Objects whose point count does not suit their kind draw nothing and
    // would make the record unreadable: they are not written.
    const auto readable = [](const TVectorObject& o) { return TVectorObject::CountFitsKind(o.Kind, o.Count()); };
    // The number written must match the objects the loop below writes. With three objects, one of
    // them a polyline without points, the record says 2 and holds two.
    stream.WriteInt32(static_cast<int32_t>(std::count_if(Objects.begin(), Objects.end(), readable)));
    for (const TVectorObject& o : Objects)
        if (readable(o))
            o.SaveToStream(stream);
}

void TVector::LoadFromStream(TStream& stream)
{
    TVector v(checkedSize(readDouble(stream)));
    // 17 bytes is the smallest segment, a kind byte and one point; a curve takes more. For objects
    // below it is 5, a kind byte and a point count of zero, which CountFitsKind accepts for
    // unknown kinds.
    const int32_t segments = readCount(stream, 17, MaxPatternSegments);
    v.Segments.reserve(static_cast<size_t>(segments));
    for (int32_t i = 0; i < segments; ++i)
        v.Segments.push_back(TVectorSegment::CreateFromStream(stream));
    const int32_t objects = readCount(stream, 5, MaxPatternObjects);
    v.Objects.reserve(static_cast<size_t>(objects));
    for (int32_t i = 0; i < objects; ++i)
        v.Objects.push_back(TVectorObject::CreateFromStream(stream));
    *this = std::move(v);
}

void TVector::LoadOldFormat(TStream& stream)
{
    // The old layout has whole tenths in place of doubles, hence 9 bytes for the smallest segment,
    // and no object list. Taking over the temporary therefore also clears objects held before.
    TVector v(readInt32(stream) / 10.0);
    const int32_t segments = readCount(stream, 9, MaxPatternSegments);
    v.Segments.reserve(static_cast<size_t>(segments));
    for (int32_t i = 0; i < segments; ++i)
        v.Segments.push_back(TVectorSegment::CreateFromOldStream(stream));
    *this = std::move(v);
}

// ---- TPattern -------------------------------------------------------------------

TPatternFigureReader SetPatternFigureReader(TPatternFigureReader reader)
{
    // The previous reader is returned, so a caller can put it back afterwards. An empty reader is
    // allowed; see readOld for its effect.
    return std::exchange(figureReader(), std::move(reader));
}

// The motif is cloned, so the caller keeps its own vector and may destroy it at once. A null
// vector gives a pattern that draws as a plain line.
TPattern::TPattern(const TVector* vector, double unitLength, double gap)
    : Gap(gap), Vector(vector ? vector->Clone() : nullptr), UnitLength(unitLength)
{
}

// The motif is copied deeply, so two patterns never share one. The running period_ goes along, and
// a copy made in the middle of a path continues with the same spacing.
TPattern::TPattern(const TPattern& other)
    : Name(other.Name), Gap(other.Gap), Vector(other.Vector ? other.Vector->Clone() : nullptr),
      UnitLength(other.UnitLength), period_(other.period_)
{
}

TPattern& TPattern::operator=(const TPattern& other)
{
    if (this != &other) {
        // Cloning the motif can fail for lack of memory. Doing it in a temporary first means the
        // members here change only after it has succeeded.
        TPattern copy(other);
        Name = std::move(copy.Name);
        Gap = copy.Gap;
        Vector = std::move(copy.Vector);
        UnitLength = copy.UnitLength;
        period_ = copy.period_;
    }
    return *this;
}

void TPattern::SaveToStream(TStream& stream) const
{
    stream.WriteInt32(PatternRecordVersion);
    stream.WriteDouble(Gap);
    stream.WriteDouble(UnitLength);
    WriteStreamString(stream, Name);
    // Nothing in the record tells whether a motif follows; LoadFromStream decides by whether bytes
    // remain. A pattern without motif must therefore end its stream, or the bytes after it would
    // be read as one.
    if (Vector)
        Vector->SaveToStream(stream);
}

void TPattern::LoadFromStream(TStream& stream, int depth)
{
    TReadScope read;
    if (depth > MaxPatternNesting)
        throw EPatternError(SPatternNestedTooDeep);
    // Old records have no version number. Their first four bytes are already part of the gap, so
    // readOld goes back to this position and reads them again.
    const int64_t start = stream.Position();
    TPattern p;
    if (readInt32(stream) == PatternRecordVersion) {
        p.Gap = checkedSize(readDouble(stream));
        p.UnitLength = checkedSize(readDouble(stream));
        try {
            p.Name = ReadStreamString(stream);
        } catch (const ETaggedStreamError&) {
            throw EPatternError(SPatternTruncated);
        }
        // A record that ends after its name belongs to a pattern without motif.
        if (stream.Remaining() > 0) {
            p.Vector = std::make_unique<TVector>();
            p.Vector->LoadFromStream(stream);
        }
    } else {
        p.readOld(stream, start, depth);
    }
    // Reached only after the whole read has succeeded. period_ is not taken over; BeginPath
    // computes it from the new sizes.
    Name = std::move(p.Name);
    Gap = p.Gap;
    UnitLength = p.UnitLength;
    Vector = std::move(p.Vector);
}

void TPattern::readOld(TStream& stream, int64_t start, int depth)
{
    // Sizes in tenths of millimetres.
    stream.SetPosition(start);
    Gap = checkedSize(readDouble(stream) / 10);
    // A second double lies between the gap and the unit length. It is read only to step over it.
    readDouble(stream);
    UnitLength = checkedSize(readDouble(stream) / 10);
    const uint8_t kind = readByte(stream);
    if (kind == omVectorMotif) {
        Vector = std::make_unique<TVector>();
        Vector->LoadOldFormat(stream);
    } else if (kind == omFigureMotif) {
        // The motif is the outline of an embedded figure, refused before it
        // is read when the read already nests too deeply.
        if (depth + 1 > MaxPatternNesting || TReadNesting::Full(MaxPatternNesting))
            throw EPatternError(SPatternNestedTooDeep);
        const TPatternFigureReader& reader = figureReader();
        // Without a reader the figure stays unread and the pattern has no motif, so it draws
        // solid. The stream is then left just after the kind byte.
        if (!reader)
            return;
        std::unique_ptr<TPatternFigure> figure;
        try {
            figure = reader(stream, depth + 1);
        } catch (const EReadError&) {
            // This clause must stay ahead of the general one, so that a read error keeps its type
            // while other runtime errors are reported as a damaged figure.
            throw;
        } catch (const std::runtime_error&) {
            throw EPatternError(SPatternFigureDamaged);
        }
        if (!figure)
            return;
        const TDoubleRect r = figure->ExtentRect();
        // A unit length of zero means the width of the figure. A figure without width, such as an
        // upright line, would still give zero and make the pattern solid, so 10 is used.
        if (UnitLength == 0) {
            UnitLength = std::fabs(r.Right - r.Left);
            if (UnitLength == 0)
                UnitLength = 10;
        }
        // Checked again because the value may now come from the figure's extent, which has not
        // been tested for infinities or NaN.
        UnitLength = checkedSize(UnitLength);
        const TDoublePoint origin = DoublePoint(figure->OriginRight() ? r.Right : r.Left,
                                                figure->OriginTop() ? r.Bottom : r.Top);
        Vector = std::make_unique<TVector>();
        figure->AddToVector(Vector->Objects, origin);
        // The pattern must save to a record that reads back: objects that
        // draw nothing (a polyline without points) are left out, and a motif
        // beyond the record's limits is refused now rather than on reading
        // the saved record.
        std::erase_if(Vector->Objects,
                      [](const TVectorObject& o) { return !TVectorObject::CountFitsKind(o.Kind, o.Count()); });
        if (!Vector->WithinRecordLimits())
            throw EPatternError(SPatternCountOutOfRange);
    }
}

bool TPattern::HasSegments() const
{
    return Vector && !Vector->Segments.empty();
}

bool TPattern::HasObjects() const
{
    return Vector && !Vector->Objects.empty();
}

// Measures the work of placing one repetition: one for each segment and one for each object point.
// Two segments and a four-point polygon give 6. LayoutStraight uses it to bound the number of
// repetitions.
int64_t TPattern::MotifSize() const
{
    if (!Vector)
        return 0;
    int64_t n = static_cast<int64_t>(Vector->Segments.size());
    for (const TVectorObject& o : Vector->Objects)
        n += o.Count();
    return n;
}

// The layout code divides by the unit length and the period, so both must be positive. The negated
// comparisons also catch NaN. A negative gap is fine while the period stays positive: unit 3 with
// gap -1 repeats every 2. A motif that is present but empty is not solid; it draws nothing.
bool TPattern::DrawsSolid() const
{
    const double period = UnitLength + Gap;
    return !Vector || !(UnitLength > 0) || !(period > 0) || !std::isfinite(period);
}

void TPattern::BeginPath()
{
    // Must run before the first piece of each path, otherwise the spacing evened out for the
    // curves of the previous path would carry over.
    period_ = UnitLength + Gap;
}

void TPattern::BeginStroke(TPatternPainter& painter, const TDoublePoint& first) const
{
    const double offset = Vector ? Vector->StartOffset : 0;
    painter.MoveToPoint(DoublePoint3(first.X, first.Y + offset, first.Z));
}

void TPattern::DrawAlongLine(TPatternPainter& painter, const TDoublePoint& start, double scale,
                             const TDoublePoint& target) const
{
    if (Vector)
        Vector->DrawSegments(painter, start, scale, target);
}

void TPattern::DrawObjectsAlongLine(TPatternPainter& painter, const TDoublePoint& start, double scale,
                                    const TDoublePoint& target) const
{
    if (Vector)
        Vector->DrawObjects(painter, start, scale, target);
}

std::vector<TPatternRepetition> TPattern::LayoutStraight(const TDoublePoint& s, const TDoublePoint& e) const
{
    std::vector<TPatternRepetition> reps;
    const double period = period_;
    const double length = PointDistance(s, e, true);
    // An empty result means nothing to lay. period_ is tested apart from DrawsSolid because it may
    // differ from UnitLength + Gap, either changed by a curve or not yet set by BeginPath.
    if (DrawsSolid() || !(period > 0) || !std::isfinite(period) || !std::isfinite(length))
        return reps;
    // As many units as fit with their gaps, stretched to fill the piece
    // exactly; at least one, shrunk to a piece shorter than a unit.
    int n = Trunc((length + Gap) / period);
    double unit;
    if (n < 1) {
        // Length 2 with unit 3 and gap 0.5 does not hold a full unit: one is drawn at scale 2/3.
        unit = length;
        n = 1;
    } else {
        // Bounds the total work on long pieces: the more points a motif has, the fewer repetitions
        // are allowed, but at least one. The units then grow longer, so the piece is still filled.
        const int64_t byWork = std::max<int64_t>(1, MaxPatternPiecePlacements / std::max<int64_t>(1, MotifSize()));
        n = static_cast<int>(std::min<int64_t>({n, MaxPatternRepetitions, byWork}));
        // Spreads what is left over evenly across the units and leaves the gaps as they are.
        // Length 12 with unit 3 and gap 0.5 fits three: 3 + (12 - 9 - 1) / 3 = 3.667, and three
        // such units with two gaps make 12 again.
        unit = UnitLength + (length - n * UnitLength - (n - 1) * Gap) / n;
    }
    const double scale = unit / UnitLength;
    reps.reserve(static_cast<size_t>(n));
    TDoublePoint current = s;
    double acc = 0;
    for (int i = 0; i < n; ++i) {
        TDoublePoint next = current;
        StepAlongSegment(s, e, acc, unit + Gap, current, next);
        reps.push_back({current, next, scale});
        current = next;
    }
    return reps;
}

// Walks the curve twice, first to count the repetitions and find the remainder, then to place them
// with an adjusted period. The number of steps is known only after the first walk.
std::vector<TPatternRepetition> TPattern::LayoutCurve(const TDoublePoint* p, int samples)
{
    std::vector<TPatternRepetition> reps;
    double period = period_;
    if (DrawsSolid() || !(period > 0) || !std::isfinite(period))
        return reps;
    samples = std::clamp(samples, 1, 10000);

    // Counting walk: pieces of at least one period, the last one the rest.
    int index = 0;
    int walks = 0;
    double rest = 0;
    TDoublePoint last, r;
    while (index < samples) {
        BezierWalk(p[0], p[1], p[2], p[3], period, index, last, r, false, samples);
        // Overwritten on each turn, so after the loop it holds the straight distance covered by
        // the last walk alone.
        rest = PointDistance(last, r, true);
        ++walks;
    }
    // A short rest is shared by the other walks; a longer one evens them all out.
    if (walks > 1 && rest < 0.9 * period) {
        // Period 10 with three walks and a rest of 4: the short walk is dropped and the other two
        // share the rest, giving 10 + 4 / 2 = 12.
        if (rest < period / 2) {
            --walks;
            period += Round(rest / walks);
        } else {
            // Period 10 with three walks and a rest of 8: all three are kept at (8 + 20) / 3 =
            // 9.33. The walks > 1 test above keeps both branches from handling a curve with a
            // single walk, where nothing could share the rest.
            period = (rest + period * (walks - 1)) / walks;
        }
    }
    // Kept for the following pieces of the path, so the spacing does not jump back where two
    // pieces meet.
    period_ = period;

    // Drawing walk: the last walk runs to the end of the curve.
    index = 0;
    reps.reserve(static_cast<size_t>(walks));
    for (int k = 1; k <= walks && index < samples; ++k) {
        // The last walk is told to run to the end, which takes up whatever rounding and the uneven
        // steps along the curve have left.
        BezierWalk(p[0], p[1], p[2], p[3], period, index, last, r, k == walks, samples);
        reps.push_back({last, r, PointDistance(last, r, true) / period});
    }
    return reps;
}

void TPattern::LayStraight(TPatternPainter& painter, bool objects, const TDoublePoint& s, const TDoublePoint& e)
{
    // A solid pattern is drawn wholly in the strokes pass. The objects pass must add nothing, or
    // the line would be drawn twice.
    if (DrawsSolid()) {
        if (!objects)
            painter.LineToPoint(e);
        return;
    }
    for (const TPatternRepetition& rep : LayoutStraight(s, e)) {
        if (objects)
            DrawObjectsAlongLine(painter, rep.Start, rep.Scale, rep.Target);
        else
            DrawAlongLine(painter, rep.Start, rep.Scale, rep.Target);
    }
}

void TPattern::LayCurve(TPatternPainter& painter, bool objects, const TDoublePoint* p, int samples)
{
    if (DrawsSolid()) {
        if (!objects)
            painter.BezierTo(p[1], p[2], p[3]);
        return;
    }
    for (const TPatternRepetition& rep : LayoutCurve(p, samples)) {
        if (objects)
            DrawObjectsAlongLine(painter, rep.Start, rep.Scale, rep.Target);
        else
            DrawAlongLine(painter, rep.Start, rep.Scale, rep.Target);
    }
}

// Points form a chain of cubic curves that share their ends: start, two controls, end, two
// controls, end. Seven points make two pieces; points after the last complete piece are ignored,
// and fewer than four draw nothing.
void TPattern::DrawAlongChain(TPatternPainter& painter, const TDoublePointArr& points, int count)
{
    count = std::clamp(count, 0, static_cast<int>(std::min<size_t>(points.size(), 0x7FFFFFFF)));
    if (count < 4)
        return;
    BeginPath();
    const bool solid = DrawsSolid();
    for (const bool objects : {false, true}) {
        // The strokes pass runs for a solid pattern or one with segments, the objects pass for a
        // pattern with objects that is not solid. BeginPath stays outside the loop, so the second
        // pass starts with the period the first one left.
        if (objects ? solid || !HasObjects() : !solid && !HasSegments())
            continue;
        BeginStroke(painter, points[0]);
        for (int i = 0; i + 3 < count; i += 3) {
            const TDoublePoint* seg = &points[static_cast<size_t>(i)];
            // Both control points lie on their own ends, which is how a straight piece appears in
            // the chain. LayoutStraight then fits the units exactly, without sampling a curve.
            const bool straight = seg[1].X == seg[0].X && seg[1].Y == seg[0].Y && seg[2].X == seg[3].X &&
                                  seg[2].Y == seg[3].Y;
            if (straight)
                LayStraight(painter, objects, seg[0], seg[3]);
            else
                LayCurve(painter, objects, seg, 500);
        }
    }
}

// ---- on the rendering engine ----------------------------------------------------------

void TEnginePatternPainter::MoveToPoint(const TDoublePoint& p)
{
    engine_.MoveToPoint(p);
}

void TEnginePatternPainter::LineToPoint(const TDoublePoint& p)
{
    engine_.LineToPoint(p);
}

void TEnginePatternPainter::BezierTo(const TDoublePoint& control1, const TDoublePoint& control2,
                                     const TDoublePoint& endPoint)
{
    // The engine call takes bare coordinates, so Z is dropped here, unlike in the calls that pass
    // whole points.
    engine_.BezierTo(control1.X, control1.Y, control2.X, control2.Y, endPoint.X, endPoint.Y);
}

void TEnginePatternPainter::DrawSegment(const TDoublePoint& a, const TDoublePoint& b)
{
    engine_.DrawSegment(a, b);
}

void TEnginePatternPainter::DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                                       const TDoublePoint& p3)
{
    engine_.DrawBezier(p0, p1, p2, p3);
}

void TEnginePatternPainter::DrawRotatedEllipse(const TDoublePoint& centre, double rx, double ry, double angle)
{
    engine_.DrawRotatedEllipse(centre, rx, ry, angle);
}

void TEnginePatternPainter::DrawCircleAt(const TDoublePoint& centre, double radius)
{
    engine_.DrawCircleAt(centre, radius);
}

void TEnginePatternPainter::DrawPoints(const TDoublePointArr& points, bool filled)
{
    engine_.DrawPoints(points, filled);
}

void TEnginePatternPainter::DrawDot(const TDoublePoint& p)
{
    engine_.DrawDot(p);
}

double TEngineLinePattern::UnitLength() const
{
    // A solid pattern may have a zero or negative unit length. Reporting unit 1 and gap 0 gives
    // the engine a positive period in that case too.
    return pattern_.DrawsSolid() ? 1 : pattern_.UnitLength;
}

double TEngineLinePattern::GapLength() const
{
    return pattern_.DrawsSolid() ? 0 : pattern_.Gap;
}

bool TEngineLinePattern::HasStrokes() const
{
    return pattern_.DrawsSolid() || pattern_.HasSegments();
}

bool TEngineLinePattern::HasObjects() const
{
    return !pattern_.DrawsSolid() && pattern_.HasObjects();
}

void TEngineLinePattern::BeginStroke(TQVDrawEngine& engine, bool objects, const TDoublePoint& first)
{
    // The strokes pass comes first; a drawing without one starts with the objects.
    if (!objects || !HasStrokes())
        pattern_.BeginPath();
    // Raised for each pass and lowered by startPass, so the pen is moved once and the pieces that
    // follow continue the stroke from where it stands.
    passStarting_ = true;
    startPass(engine, first);
}

void TEngineLinePattern::startPass(TQVDrawEngine& engine, const TDoublePoint& first)
{
    // The Lay methods call this as well. Once BeginStroke has run they return here; moving the pen
    // again would break the stroke between two pieces.
    if (!passStarting_)
        return;
    passStarting_ = false;
    TEnginePatternPainter painter(engine);
    pattern_.BeginStroke(painter, first);
}

void TEngineLinePattern::LayStraight(TQVDrawEngine& engine, bool objects, const TDoublePoint& a,
                                     const TDoublePoint& b, int)
{
    startPass(engine, a);
    TEnginePatternPainter painter(engine);
    pattern_.LayStraight(painter, objects, a, b);
}

void TEngineLinePattern::LayCurve(TQVDrawEngine& engine, bool objects, const TDoublePoint* p, int samples)
{
    startPass(engine, p[0]);
    TEnginePatternPainter painter(engine);
    pattern_.LayCurve(painter, objects, p, samples);
}

// ---- standard patterns --------------------------------------------------------------

std::vector<std::unique_ptr<TPattern>> CreateStandardPenPatterns()
{
    std::vector<std::unique_ptr<TPattern>> list;
    // The TPattern constructor clones the motif, so each local vector below may go out of scope
    // after the call.
    auto add = [&](const char* name, double unitLength, double gap, const TVector& v) {
        auto p = std::make_unique<TPattern>(&v, unitLength, gap);
        p->Name = name;
        list.push_back(std::move(p));
    };
    const auto P = DoublePoint;
    {
        TVector v(0);
        v.AddPointSegment(P(2, 2));
        // With no gap, the last segment has to end at X equal to the unit length and Y 0, where
        // the next unit starts. Otherwise the stroke would show a step at each repetition.
        v.AddPointSegment(P(4, 0));
        add("Zig Zag", 4, 0, v);
    }
    {
        TVector v(0);
        v.AddCurveSegment(P(3, 0), P(0, 2), P(3, 2));
        add("Flower", 3, 0, v);
    }
    {
        TVector v(0);
        // The end point comes first, then the two controls. The first arch bulges to positive Y
        // and the second to negative Y, and they meet on the line at X 3.
        v.AddCurveSegment(P(3, 0), P(0, 2), P(3, 2));
        v.AddCurveSegment(P(6, 0), P(3, -2), P(6, -2));
        add("Sinus", 6, 0, v);
    }
    {
        TVector v(0);
        // Centre and radius 1.5 make the circle span X from 0 to 3, exactly the unit length, so
        // neighbours stay 0.5 apart.
        v.AddObject(TVectorObject::CreateCircle(P(1.5, 0), 1.5));
        add("Buttons", 3, 0.5, v);
    }
    {
        TVector v(0);
        v.AddObject(TVectorObject::CreatePolygon(4, {P(0, 0), P(0, 3), P(3, 3), P(3, 0)}));
        add("Square", 3, 0.5, v);
    }
    {
        TVector v(0);
        // The Sinus motif at half size in both directions, hence the unit length of 3 instead of
        // 6.
        v.AddCurveSegment(P(1.5, 0), P(0, 1), P(1.5, 1));
        v.AddCurveSegment(P(3, 0), P(1.5, -1), P(3, -1));
        add("MiniSinus", 3, 0, v);
    }
    return list;
}

} // namespace orvane
