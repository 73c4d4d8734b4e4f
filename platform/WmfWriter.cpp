// Writing a picture as a Windows metafile: a placeable header, the metafile
// header and 16-bit records, for the programs that take only that format.
// The enhanced records are played through a state of their own (world
// transform, window and viewport, saved states, path, clip region) into the
// picture's device units, which are scaled to a 16-bit logical grid at a
// whole number of units per inch. What the older format cannot say is said
// in its terms: Bezier curves and paths become polylines and polygons,
// shapes under a turning transform become polygons, the clip region is a
// region object, objects are numbered by the lowest free slot as the format
// counts them.

#include "platform/BlitGeometry.h"
#include "platform/CodePages.h"
#include "platform/EmfRecords.h"
#include "platform/Endian.h"
#include "platform/Metafile.h"
#include "platform/MetafileMapping.h"
#include "platform/Round.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace orvane {

namespace {

// Logical units per inch tried, finest first: the first at which the
// picture fits the 16-bit grid is taken.
constexpr int UnitsPerInch[] = {1440, 1200, 1000, 600, 400, 300, 200, 100, 50, 25, 10, 5, 2, 1};
// Room kept inside the 16-bit range for pens and text drawn past the bounds.
constexpr double GridLimit = 30000;

// Rounding goes to 64 bits and is clamped before the narrowing cast, so 40000.4 becomes 32767
// instead of wrapping round to a negative coordinate.
int16_t clamp16(double v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(Round64(v), INT16_MIN, INT16_MAX));
}

// One record of the older format: size in words, function, parameters.
class TWmfRecord {
public:
    // The parameters are gathered first because the size that heads the record is known only once
    // they are complete. AppendTo works it out then.
    explicit TWmfRecord(uint16_t function) : function_(function) {}
    TWmfRecord& W(int v)
    {
        // The low 16 bits are kept, so signed coordinates and unsigned counts share one call: -5
        // is stored as 0xFFFB.
        AppendLE(params_, static_cast<uint16_t>(v));
        return *this;
    }
    TWmfRecord& D(uint32_t v)
    {
        AppendLE(params_, v);
        return *this;
    }
    TWmfRecord& Bytes(const uint8_t* data, size_t size)
    {
        // Record sizes are counted in words, so an odd run of bytes gets one zero byte at its end.
        // Seven bytes take four words, and whatever is added next starts on a word boundary again.
        params_.insert(params_.end(), data, data + size);
        if (params_.size() % 2)
            params_.push_back(0);
        return *this;
    }
    void AppendTo(std::vector<uint8_t>& out) const
    {
        // The 3 words are the 32-bit size itself and the function number, both of which the format
        // counts. A record with one parameter word, such as a select, has size 4.
        AppendLE(out, static_cast<uint32_t>(3 + params_.size() / 2));
        AppendLE(out, function_);
        out.insert(out.end(), params_.begin(), params_.end());
    }
    // Must agree with the size written by AppendTo, since the largest value goes into the metafile
    // header.
    size_t Words() const { return 3 + params_.size() / 2; }

private:
    uint16_t function_;
    std::vector<uint8_t> params_;
};

// Plays the enhanced records in order and gathers the older ones in body_. Write() fixes the scale
// and the box, sends each record through apply(), and puts the headers in front at the end, when
// the sizes and the object count are known. Coordinates are turned into grid units as a record is
// read, so the transform and mapping records leave no trace in the output.
class TWmfWriter {
public:
    // Only a reference is kept: the metafile has to outlive the writer.
    explicit TWmfWriter(const TMetafile& metafile) : metafile_(metafile) {}

    // Meant for one call on a fresh writer. The body, the slots and the drawing state are filled
    // along the way and are not reset at the start.
    std::vector<uint8_t> Write();

private:
    // The part of the drawing state that EMR_SAVEDC copies and EMR_RESTOREDC brings back.
    struct TState {
        TAffine World;
        // Window and viewport origins, extents and the mapping mode, turned into a transform by
        // ToDevice when a point is mapped.
        TPageMapping Mapping;
        std::optional<QRegion> Clip; // device units
        TArcDirection ArcDir = AD_COUNTERCLOCKWISE;
    };

    // Device units of the enhanced picture to the 16-bit logical grid.
    QTransform toGrid() const
    {
        // The order matters: the world transform first, then window to viewport, then device units
        // to the grid. It is worked out anew for each call, so a change of transform or mapping
        // takes effect with the next point and there is no cached copy to refresh.
        const TAffine d = Then(s_.World, s_.Mapping.ToDevice(ppmmX_, ppmmY_));
        return QTransform(d.M11, d.M12, d.M21, d.M22, d.Dx, d.Dy) * deviceToGrid_;
    }
    bool upright() const
    {
        const QTransform t = toGrid();
        // With no cross terms a box stays a box with level sides, which the box records can
        // express. A mirrored axis still passes, a quarter turn does not.
        return t.m12() == 0 && t.m21() == 0;
    }
    QPointF map(double x, double y) const { return toGrid().map(QPointF(x, y)); }
    QPointF map(const TPoint& p) const { return map(p.X, p.Y); }
    // A length along X in grid units.
    double length(double v) const
    {
        // The square root of the determinant is the mean scale, untouched by rotation. With scales
        // of 2 and 8 on the axes the determinant is 16, so a length of 10 becomes 40. Pen widths,
        // font sizes and text advances go through here.
        const QTransform t = toGrid();
        return std::abs(v) * std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    }

    void put(const TWmfRecord& r)
    {
        // Records enter the body through here so that the largest record size in the header stays
        // right. Appending to body_ directly would leave it behind.
        r.AppendTo(body_);
        maxRecordWords_ = std::max(maxRecordWords_, r.Words());
    }
    // Single points are stored with Y before X, as the older format lists its parameters from last
    // to first.
    TWmfRecord& point(TWmfRecord& r, const QPointF& p) { return r.W(clamp16(p.y())).W(clamp16(p.x())); }

    // Objects: the older format gives each new object the lowest free slot.
    int newSlot()
    {
        // A reader of the format numbers objects by the same rule, so this table has to follow the
        // create and delete records exactly. With slots 0, 1 and 2 taken and 1 deleted, the next
        // object is 1 and the one after it 3. A create record must follow the call before any
        // other object is made.
        int slot = 0;
        while (slot < int(slots_.size()) && slots_[size_t(slot)])
            ++slot;
        if (slot == int(slots_.size()))
            slots_.push_back(false);
        slots_[size_t(slot)] = true;
        // The table does not shrink, so this is the largest number of slots ever needed, which the
        // metafile header has to state.
        objects_ = std::max(objects_, int(slots_.size()));
        return slot;
    }
    void deleteSlot(int slot)
    {
        // A slot of -1 or one that is already free is passed over, so callers can hand in the
        // result of a failed lookup. A second delete record for the same slot would put the
        // numbering out of step.
        if (slot < 0 || slot >= int(slots_.size()) || !slots_[size_t(slot)])
            return;
        put(TWmfRecord(META_DELETEOBJECT).W(slot));
        slots_[size_t(slot)] = false;
    }
    // Works on slot numbers and leaves pen_, brush_ and font_ alone, which lets the writer select
    // an object of its own for a moment without losing track of the picture's.
    void select(int slot) { put(TWmfRecord(META_SELECTOBJECT).W(slot)); }
    // A stock object of the enhanced format made once as an object of ours.
    int stock(uint32_t which);
    void selectObject(uint32_t index);
    int nullPen() { return stock(NULL_PEN); }

    // Lines, fills and brush rectangles, cut to the clip when there is one.
    void polyline(const std::vector<QPointF>& points);
    void polygon(const std::vector<QPointF>& points);
    void polyPolygon(const std::vector<std::vector<QPointF>>& polygons);
    void patternRect(const QRectF& rect);
    void emitPolyline(const std::vector<QPointF>& points);
    void emitPolygon(const std::vector<QPointF>& points);
    void emitPatternRect(const QRectF& rect);
    std::vector<QRectF> clipRects() const;
    std::vector<std::vector<QPointF>> clippedFill(const QPainterPath& shape) const;
    // A shape with an outline and an inside: the box record when the
    // transform keeps it upright, else the shape as a polygon.
    void boxShape(uint16_t function, const TRect& box, const QPainterPath& shape);
    void arcShape(const TEmfRecord& r);
    void text(const TEmfRecord& r);
    void picture(const TEmfRecord& r);
    void clip(const QRegion* region, uint32_t mode);
    void emitClip();
    void drawPath(uint32_t type);
    void apply(const TEmfRecord& r);

    std::vector<QPointF> mapped(const std::vector<TPoint>& points, size_t from, size_t count) const
    {
        // Points are mapped with the transform in force now. A range that runs past the end of the
        // list is cut short, so a count too large for the points gives a shorter figure.
        std::vector<QPointF> out;
        out.reserve(count);
        for (size_t i = from; i < from + count && i < points.size(); ++i)
            out.push_back(map(points[i]));
        return out;
    }
    // Cubic Bezier chains as straight pieces.
    static std::vector<QPointF> flatten(const QPointF& start, const std::vector<QPointF>& controls)
    {
        // Each curve takes three points, two controls and an end, and starts where the one before
        // ended. One or two points left over at the end are ignored.
        QPainterPath path(start);
        for (size_t i = 0; i + 2 < controls.size(); i += 3)
            path.cubicTo(controls[i], controls[i + 1], controls[i + 2]);
        // The points are in grid units already, so the curve is broken into pieces fine enough for
        // the output grid and not for the picture's own units.
        const QPolygonF poly = path.toFillPolygon();
        std::vector<QPointF> out(poly.begin(), poly.end());
        // toFillPolygon closes the polygon: the closing point is not a curve point.
        if (out.size() > 1 && !(controls.size() >= 3 && controls.back() == start))
            out.pop_back();
        return out;
    }

    const TMetafile& metafile_;
    // Pixels per millimetre of the reference device, set by Write() before any point is mapped.
    double ppmmX_ = 1, ppmmY_ = 1;
    // A pure scale with no offset. It also turns clip rectangles, which are kept in device units,
    // into grid units.
    QTransform deviceToGrid_;
    TState s_;
    // Kept in step with the save and restore records in the output.
    std::vector<TState> saved_;
    std::vector<uint8_t> body_;
    size_t maxRecordWords_ = 0;
    // True for a slot in use; the position is the object number in the output.
    std::vector<bool> slots_;
    int objects_ = 0;
    std::map<uint32_t, int> slotOf_;      // enhanced index -> our slot
    // Needed on selection, where the record gives a number and not the kind of object.
    std::map<uint32_t, bool> isPen_;      // enhanced index -> pen or not
    std::map<uint32_t, int> stock_;       // stock object -> our slot
    // Holds fonts only, so an entry here also marks an index as a font.
    std::map<uint32_t, uint8_t> charsetOf_;
    uint32_t pen_ = 0, brush_ = 0, font_ = 0; // selected enhanced indices (0: none yet)
    // The character set of the selected font, which decides the code page that text is written in.
    uint8_t charset_ = 0;
    // The current point in grid units. It was mapped when it was set, so a later change of
    // transform does not move it.
    QPointF current_;
    bool inPath_ = false;
    QPainterPath path_; // grid units
    // The picture's box in grid units, written both as the window and into the placeable header.
    int16_t left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
    int inch_ = 1440;
};

int TWmfWriter::stock(uint32_t which)
{
    // Each stock object is created at its first use and shared afterwards. Its slot is not given
    // back, so the number held in stock_ stays good for the rest of the picture.
    if (const auto it = stock_.find(which); it != stock_.end())
        return it->second;
    // The slot is taken right before its create record is written, which keeps the numbers equal
    // to those a reader will count.
    const int slot = newSlot();
    switch (which) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        put(TWmfRecord(META_CREATEPENINDIRECT)
                .W(which == NULL_PEN ? PS_NULL : PS_SOLID).W(0).W(0)
                .D(which == WHITE_PEN ? 0xFFFFFF : 0));
        break;
    default: {
        static const uint32_t grays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        // Brushes from white to black are numbered 0 to 4 and index the grays. Testing for
        // anything above black as well as for the null brush keeps the index inside that table.
        const bool hollow = which == NULL_BRUSH || which > BLACK_BRUSH;
        put(TWmfRecord(META_CREATEBRUSHINDIRECT)
                .W(hollow ? BS_NULL : BS_SOLID).D(hollow ? 0 : grays[which]).W(0));
        break;
    }
    }
    stock_[which] = slot;
    return slot;
}

// Turns a selection by enhanced index into one by slot and notes what is now selected, so that the
// path and region code can select something else and come back.
void TWmfWriter::selectObject(uint32_t index)
{
    // The high bit marks a stock object; the rest is its number.
    if (index & EMF_STOCK_OBJECT) {
        const uint32_t which = index & ~EMF_STOCK_OBJECT;
        // Stock brushes come first, then the pens from WHITE_PEN to NULL_PEN, so one comparison
        // separates these from the fonts and palettes.
        if (which > NULL_PEN)
            return; // fonts and palettes: the current ones stay
        // The index is remembered with its stock bit on. That keeps the white brush, whose number
        // is 0, apart from the 0 that means nothing is selected.
        select(stock(which));
        (which >= WHITE_PEN ? pen_ : brush_) = index;
        return;
    }
    const auto it = slotOf_.find(index);
    // An index that was never created or has been deleted leaves the selection as it is.
    if (it == slotOf_.end())
        return;
    select(it->second);
    // Fonts are tested first because isPen_ is false for them as well as for brushes. The pen and
    // brush cases of apply() erase the character set entry, so an index used again is not mistaken
    // for a font.
    if (const auto c = charsetOf_.find(index); c != charsetOf_.end()) {
        font_ = index;
        charset_ = c->second;
    } else if (isPen_[index]) {
        pen_ = index;
    } else {
        brush_ = index;
    }
}

// The clip's rectangles in grid units; empty when nothing is clipped.
std::vector<QRectF> TWmfWriter::clipRects() const
{
    std::vector<QRectF> rects;
    // A clip that lets nothing through gives an empty list too, so callers have to look at s_.Clip
    // first to tell it from no clip at all.
    if (s_.Clip)
        for (const QRect& r : *s_.Clip)
            rects.push_back(deviceToGrid_.mapRect(QRectF(r)));
    return rects;
}

// The pieces of the segment A-B inside the clip, as parameter intervals
// along it, joined where they touch.
static std::vector<std::pair<double, double>> insideParts(const QPointF& a, const QPointF& b,
                                                          const std::vector<QRectF>& rects)
{
    std::vector<std::pair<double, double>> parts;
    // A point on the segment is A + t * (B - A), with t from 0 to 1.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    for (const QRectF& r : rects) {
        // Liang-Barsky against one rectangle.
        double t0 = 0, t1 = 1;
        // For the left, right, top and bottom edge in turn, p is the speed across the edge and q
        // the distance of A inside it. From (0,0) to (10,0) against x 2 to 6 and y -1 to 1, p is
        // -10, 10, 0, 0 and q is -2, 6, 1, 1, which leaves t from 0.2 to 0.6.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i) {
            if (p[i] == 0) {
                // The segment runs along this edge: it is out altogether if it starts outside, and
                // otherwise the edge sets no limit. This also avoids a division by zero.
                inside = q[i] >= 0;
            } else {
                const double t = q[i] / p[i];
                // A negative p means the segment is entering across this edge, so the start moves
                // up; a positive one means it is leaving, so the end moves down.
                if (p[i] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                inside = t0 <= t1;
            }
        }
        if (inside)
            parts.push_back({t0, t1});
    }
    // Sorted by start, so a piece can only touch or overlap the last one joined.
    std::sort(parts.begin(), parts.end());
    std::vector<std::pair<double, double>> joined;
    for (const auto& part : parts) {
        // The small tolerance takes up rounding where two clip rectangles share an edge. Without
        // it a line crossing that edge would be broken in two there.
        if (!joined.empty() && part.first <= joined.back().second + 1e-9)
            joined.back().second = std::max(joined.back().second, part.second);
        else
            joined.push_back(part);
    }
    return joined;
}

void TWmfWriter::polyline(const std::vector<QPointF>& points)
{
    if (points.size() < 2)
        return;
    // Under a clip the line is cut to it here: readers of this format seldom
    // honour region clips.
    if (s_.Clip) {
        const std::vector<QRectF> rects = clipRects();
        // Gathers the visible points across segments, so a line that stays inside comes out as one
        // record and keeps its corners. For (0,0), (10,0), (10,10) with x 2 to 12 and y -1 to 5
        // visible, the run is (2,0), (10,0), (10,5).
        std::vector<QPointF> run;
        auto flush = [&] {
            if (run.size() >= 2)
                emitPolyline(run);
            run.clear();
        };
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const QPointF a = points[i], b = points[i + 1];
            const auto parts = insideParts(a, b, rects);
            // Nothing of this segment shows, so whatever was gathered before it ends here.
            if (parts.empty())
                flush();
            for (const auto& [t0, t1] : parts) {
                // A piece that starts where the run ended goes on with it.
                if (t0 > 1e-9 || run.empty())
                    flush(), run.push_back(a + (b - a) * t0);
                run.push_back(a + (b - a) * t1);
                // The line leaves the clip before the end of the segment, so a later piece must
                // not be connected to this one.
                if (t1 < 1 - 1e-9)
                    flush();
            }
        }
        flush();
        return;
    }
    emitPolyline(points);
}

void TWmfWriter::emitPolyline(const std::vector<QPointF>& points)
{
    TWmfRecord r(META_POLYLINE);
    r.W(int(points.size()));
    // In point lists X comes before Y, unlike the single points written by point().
    for (const QPointF& p : points)
        r.W(clamp16(p.x())).W(clamp16(p.y()));
    put(r);
}

// A filled shape (grid units) cut to the clip: the polygons that are left.
std::vector<std::vector<QPointF>> TWmfWriter::clippedFill(const QPainterPath& shape) const
{
    QPainterPath clip;
    // The rectangles of a region do not overlap. Joining them first removes the edges they share,
    // so a shape is not cut along those edges.
    for (const QRectF& r : clipRects())
        clip.addRect(r);
    std::vector<std::vector<QPointF>> out;
    for (const QPolygonF& poly : shape.intersected(clip.simplified()).toFillPolygons())
        out.emplace_back(poly.begin(), poly.end());
    return out;
}

void TWmfWriter::polygon(const std::vector<QPointF>& points)
{
    if (points.size() < 2)
        return;
    if (s_.Clip) {
        QPainterPath shape;
        // The shape is closed explicitly, since the intersection works on areas.
        shape.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        shape.closeSubpath();
        for (const auto& piece : clippedFill(shape))
            emitPolygon(piece);
        return;
    }
    emitPolygon(points);
}

void TWmfWriter::emitPolygon(const std::vector<QPointF>& points)
{
    if (points.size() < 2)
        return;
    TWmfRecord r(META_POLYGON);
    r.W(int(points.size()));
    for (const QPointF& p : points)
        r.W(clamp16(p.x())).W(clamp16(p.y()));
    put(r);
}

void TWmfWriter::polyPolygon(const std::vector<std::vector<QPointF>>& polygons)
{
    // Figures with fewer than two points are dropped before anything is counted, so the number of
    // polygons, their sizes and the points that follow agree.
    std::vector<const std::vector<QPointF>*> used;
    for (const auto& p : polygons)
        if (p.size() >= 2)
            used.push_back(&p);
    if (used.empty())
        return;
    if (used.size() == 1 || s_.Clip) {
        for (const auto* p : used)
            polygon(*p);
        return;
    }
    TWmfRecord r(META_POLYPOLYGON);
    r.W(int(used.size()));
    // The sizes of all polygons come first and then the points in one run, so two loops are
    // needed.
    for (const auto* p : used)
        r.W(int(p->size()));
    for (const auto* p : used)
        for (const QPointF& q : *p)
            r.W(clamp16(q.x())).W(clamp16(q.y()));
    put(r);
}

void TWmfWriter::patternRect(const QRectF& rect)
{
    if (s_.Clip) {
        for (const QRectF& r : clipRects()) {
            // An intersection needs ordered edges, hence the normalized rectangle. The rectangles
            // of a clip do not overlap, so no spot is painted twice.
            const QRectF part = r.intersected(rect.normalized());
            if (!part.isEmpty())
                emitPatternRect(part);
        }
        return;
    }
    emitPatternRect(rect);
}

void TWmfWriter::emitPatternRect(const QRectF& rect)
{
    // The edges are rounded and the size is taken from them, so rectangles that share an edge
    // still meet after rounding. Rounding a width by itself could leave a gap or an overlap of one
    // unit.
    const int16_t l = clamp16(rect.left()), t = clamp16(rect.top());
    const int16_t w = clamp16(rect.right()) - l, h = clamp16(rect.bottom()) - t;
    // A rectangle thinner than the grid can round to nothing, and then no record is written.
    if (w <= 0 || h <= 0)
        return;
    put(TWmfRecord(META_PATBLT).D(PATCOPY).W(h).W(w).W(t).W(l));
}

void TWmfWriter::boxShape(uint16_t function, const TRect& box, const QPainterPath& shape)
{
    // The box record is kept where it can say the same thing, as a reader then draws the true
    // shape. A clip forces the polygon route as well, because cutting is done on outlines.
    if (upright() && !s_.Clip) {
        const QPointF a = map(box.Left, box.Top), b = map(box.Right, box.Bottom);
        TWmfRecord r(function);
        // Bottom, right, top, left: last parameter first.
        r.W(clamp16(b.y())).W(clamp16(b.x())).W(clamp16(a.y())).W(clamp16(a.x()));
        put(r);
        return;
    }
    // The shape is in logical units and is mapped whole, so its curves turn with it before they
    // are broken into straight pieces.
    const QPolygonF poly = toGrid().map(shape).toFillPolygon();
    polygon(std::vector<QPointF>(poly.begin(), poly.end()));
}

void TWmfWriter::arcShape(const TEmfRecord& r)
{
    const TEmrArc a = DecodeArc(r);
    const uint16_t function = r.Type() == EMR_PIE ? META_PIE : r.Type() == EMR_CHORD ? META_CHORD : META_ARC;
    // The older format draws counter-clockwise only: a clockwise arc swaps its ends.
    TPoint start = a.Start, end = a.End;
    const QTransform t = toGrid();
    // A negative determinant means one axis is flipped, which reverses the sense in which an arc
    // runs on the grid.
    const bool mirrored = t.m11() * t.m22() - t.m12() * t.m21() < 0;
    // The ends are swapped for a clockwise arc or a mirrored one, but not for both together, since
    // two reversals cancel out.
    if ((s_.ArcDir == AD_CLOCKWISE) != mirrored)
        std::swap(start, end);
    if (upright() && !s_.Clip) {
        const QPointF p1 = map(a.Box.Left, a.Box.Top), p2 = map(a.Box.Right, a.Box.Bottom);
        TWmfRecord w(function);
        // The end goes before the start here, again because the parameters are listed last to
        // first.
        point(w, map(end));
        point(w, map(start));
        w.W(clamp16(p2.y())).W(clamp16(p2.x())).W(clamp16(p1.y())).W(clamp16(p1.x()));
        put(w);
        return;
    }
    // Under a turning transform: the arc's points in logical units, then mapped.
    const QRectF box = QRectF(QPointF(a.Box.Left, a.Box.Top), QPointF(a.Box.Right, a.Box.Bottom)).normalized();
    const QPointF c = box.center();
    // Dividing by the half axes turns the ellipse into a unit circle, which gives the angles Qt
    // expects for its arcs. Y is negated because Qt counts angles counter-clockwise while Y grows
    // downwards. A box without width or height gives 0 for that direction instead of a division by
    // zero.
    auto angle = [&](const TPoint& p) {
        const double nx = box.width() > 0 ? (p.X - c.x()) / (box.width() / 2) : 0;
        const double ny = box.height() > 0 ? (p.Y - c.y()) / (box.height() / 2) : 0;
        return std::atan2(-ny, nx) * 180 / 3.14159265358979323846;
    };
    // The unswapped ends are used: the direction goes into the sign of the sweep, and mapping the
    // finished path takes care of any mirroring.
    const double from = angle(a.Start);
    double sweep = angle(a.End) - from;
    if (s_.ArcDir == AD_COUNTERCLOCKWISE) {
        // From 350 to 10 degrees the difference is -340, and one turn makes it 20. Equal angles
        // give 360, the whole ellipse.
        while (sweep <= 0)
            sweep += 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
    }
    QPainterPath path;
    // A pie starts at the centre, so arcTo first draws the line out to the arc. The others start
    // on the arc itself, and a chord gets its straight side when the polygon is closed.
    if (function == META_PIE)
        path.moveTo(c);
    else
        path.arcMoveTo(box, from);
    path.arcTo(box, from, sweep);
    const QPolygonF poly = toGrid().map(path).toFillPolygon();
    std::vector<QPointF> points(poly.begin(), poly.end());
    if (function == META_ARC) {
        if (!points.empty())
            points.pop_back();
        polyline(points);
    } else {
        polygon(points);
    }
}

void TWmfWriter::text(const TEmfRecord& r)
{
    const TEmrExtTextOut t = DecodeExtTextOut(r);
    // Glyph numbers belong to one particular font and cannot be turned into characters here, so
    // such text is left out.
    if (t.Text.empty() || (t.Options & ETO_GLYPH_INDEX))
        return;
    // The bytes have to be in the code page of the selected font's character set, as that is how a
    // reader will take them. Where there is no such page, or it is UTF-8, Windows-1252 stands in.
    int codePage = CharsetCodePage(charset_);
    if (codePage == 0 || codePage == 65001)
        codePage = 1252;
    std::string bytes = WideToAnsiCP(Utf16ToUtf8(t.Text), codePage);
    if (bytes.empty())
        return;
    // Keeps the count well inside its 16-bit field.
    bytes.resize(std::min<size_t>(bytes.size(), 8000));
    const QPointF at = map(t.Reference);
    TWmfRecord w(META_EXTTEXTOUT);
    point(w, at);
    // The other options are dropped. Either of these two calls for a rectangle, which sits between
    // the options and the text, so the two have to appear or be absent together.
    const uint32_t options = t.Options & (ETO_OPAQUE | ETO_CLIPPED);
    w.W(int(bytes.size())).W(int(options));
    if (options) {
        const QRectF rect = toGrid().mapRect(QRectF(QPointF(t.Rect.Left, t.Rect.Top), QPointF(t.Rect.Right, t.Rect.Bottom)));
        w.W(clamp16(rect.left())).W(clamp16(rect.top())).W(clamp16(rect.right())).W(clamp16(rect.bottom()));
    }
    // Padded to a whole word, so the advances that may follow start on a word boundary.
    w.Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Advances only when each character kept its one byte.
    if (bytes.size() == t.Text.size() && t.Dx.size() >= t.Text.size() && !(t.Options & ETO_PDY)) {
        for (size_t i = 0; i < bytes.size(); ++i)
            w.W(clamp16(length(t.Dx[i])));
    }
    put(w);
}

void TWmfWriter::picture(const TEmfRecord& r)
{
    TEmrBitmap b;
    if (!ReadBitmapRecord(r, b))
        return;
    const QPointF p1 = map(b.XDest, b.YDest);
    const QPointF p2 = map(double(b.XDest) + b.CxDest, double(b.YDest) + b.CyDest);
    // Without an image the record is a plain fill with the current brush, and it is written when
    // the operation is PATCOPY.
    if (b.Image.isNull()) {
        if (b.Rop == PATCOPY)
            patternRect(QRectF(p1, p2).normalized());
        return;
    }
    QImage source = b.Image;
    const QRect part = SourceWithin(b.XSrc, b.YSrcTop, b.CxSrc, b.CySrc, source.size());
    // The part used is cut out first, so the record holds no pixels that are not shown and its
    // source rectangle can start at 0, 0.
    if (!part.isEmpty() && part != source.rect())
        source = source.copy(part);
    if (source.isNull())
        return;
    std::vector<uint8_t> bmi, bits;
    EncodeDib(source, bmi, bits);
    if (bmi.size() + bits.size() > 0x7FFF0000u)
        return;
    TWmfRecord w(META_STRETCHDIB);
    w.D(SRCCOPY).W(DIB_RGB_COLORS);
    w.W(source.height()).W(source.width()).W(0).W(0);
    // The size is the signed difference of the mapped corners. A flipped axis gives a negative
    // width or height, which the stretch record takes as a mirror image.
    w.W(clamp16(p2.y() - p1.y())).W(clamp16(p2.x() - p1.x())).W(clamp16(p1.y())).W(clamp16(p1.x()));
    // The header and colours come first and the pixels straight after, as one packed bitmap.
    w.Bytes(bmi.data(), bmi.size()).Bytes(bits.data(), bits.size());
    put(w);
}

void TWmfWriter::clip(const QRegion* region, uint32_t mode)
{
    constexpr int Huge = 1 << 28;
    // Stands for no clip when a region is combined with it. Excluding a rectangle, for instance,
    // has to leave everything else, which needs an area to subtract from. The limit leaves room
    // for the width to fit an int.
    const QRegion whole(-Huge, -Huge, 2 * Huge, 2 * Huge);
    // No region together with RGN_COPY takes the clip away. With any other mode the clip stays as
    // it was.
    if (!region) {
        if (mode == RGN_COPY)
            s_.Clip.reset();
    } else {
        const QRegion current = s_.Clip ? *s_.Clip : whole;
        switch (mode) {
        case RGN_AND: s_.Clip = current.intersected(*region); break;
        case RGN_OR: s_.Clip = current.united(*region); break;
        case RGN_XOR: s_.Clip = current.xored(*region); break;
        case RGN_DIFF: s_.Clip = current.subtracted(*region); break;
        default: s_.Clip = *region; break;
        }
    }
    emitClip();
}

// The clip region as a region object of the older format, selected and
// freed again (selecting copies it). No clip is a region over the whole grid.
void TWmfWriter::emitClip()
{
    QRegion grid;
    if (s_.Clip) {
        for (const QRect& r : *s_.Clip) {
            const QRectF g = deviceToGrid_.mapRect(QRectF(r));
            // The far edges are reduced by one because this QRect constructor takes the last pixel
            // inside: a right edge of 20 on the grid means a last column of 19.
            grid += QRect(QPoint(clamp16(g.left()), clamp16(g.top())), QPoint(clamp16(g.right()) - 1, clamp16(g.bottom()) - 1));
        }
    } else {
        grid = QRegion(INT16_MIN / 2, INT16_MIN / 2, INT16_MAX, INT16_MAX);
    }
    // Bands of rectangles with the same top and bottom: one scan each.
    struct TScan {
        int Top, Bottom;
        std::vector<std::pair<int, int>> Spans;
    };
    std::vector<TScan> scans;
    for (const QRect& r : grid) {
        const int top = r.top(), bottom = r.top() + r.height();
        // QRegion lists its rectangles from top to bottom and, within a band, from left to right.
        // Comparing with the last scan is therefore enough to group them.
        if (scans.empty() || scans.back().Top != top || scans.back().Bottom != bottom)
            scans.push_back({top, bottom, {}});
        // Spans are stored with an exclusive right end, so left 10 and width 5 give 10 and 15.
        scans.back().Spans.push_back({r.left(), r.left() + r.width()});
    }
    size_t maxScan = 0, words = 0;
    for (const TScan& s : scans) {
        maxScan = std::max(maxScan, s.Spans.size() * 2);
        // A scan has its count, top and bottom, two words for each span, and the count once more.
        words += 4 + 2 * s.Spans.size();
    }
    // The 11 words are the fixed part of the region object. The size field holds bytes in 16 bits,
    // so twice this sum must not go beyond 65535. One rectangle gives 11 + 6 words, or 34 bytes.
    if (11 + words > 0x7FFF)
        return; // a region too intricate for the format: the clip before it stays
    const QRect b = grid.boundingRect();
    TWmfRecord r(META_CREATEREGION);
    r.W(0).W(6).D(0).W(int(2 * (11 + words))).W(int(scans.size())).W(int(maxScan));
    r.W(b.left()).W(b.top()).W(b.left() + b.width()).W(b.top() + b.height());
    for (const TScan& s : scans) {
        r.W(int(s.Spans.size() * 2)).W(s.Top).W(s.Bottom);
        for (const auto& span : s.Spans)
            r.W(span.first).W(span.second);
        r.W(int(s.Spans.size() * 2));
    }
    // The slot is held just for these three records. It is free again afterwards, so changing the
    // clip many times does not use up object numbers.
    const int slot = newSlot();
    put(r);
    put(TWmfRecord(META_SELECTCLIPREGION).W(slot));
    deleteSlot(slot);
}

void TWmfWriter::drawPath(uint32_t type)
{
    // The figures are copied out and the path is emptied before drawing, since painting a path
    // uses it up.
    std::vector<std::vector<QPointF>> figures;
    std::vector<bool> closed;
    for (const QPolygonF& poly : path_.toSubpathPolygons()) {
        if (poly.size() < 2)
            continue;
        figures.emplace_back(poly.begin(), poly.end());
        // Whether a figure was closed decides later if its outline is drawn by the polygon record
        // or as a line of its own.
        closed.push_back(poly.isClosed());
    }
    path_ = QPainterPath();
    if (type == EMR_STROKEPATH) {
        for (const auto& f : figures)
            polyline(f);
        return;
    }
    if (type == EMR_FILLPATH) {
        // The null pen keeps the polygon records from drawing an outline. At its first use
        // nullPen() writes the create record, which happens before the select record is built.
        // pen_ still names the picture's own pen.
        select(nullPen());
        polyPolygon(figures);
        if (pen_)
            selectObject(pen_);
        return;
    }
    // Stroke and fill: the closed figures as polygons with both; the open
    // ones filled without an outline and stroked apart.
    std::vector<std::vector<QPointF>> shut, open;
    for (size_t i = 0; i < figures.size(); ++i)
        (closed[i] ? shut : open).push_back(figures[i]);
    // Closed figures go out together, so that the fill mode can make holes where they overlap.
    polyPolygon(shut);
    if (!open.empty()) {
        select(nullPen());
        polyPolygon(open);
        if (pen_)
            selectObject(pen_);
        // Stroked after the fill so that the lines lie on top of it, and not closed, since the
        // path did not close them.
        for (const auto& f : open)
            polyline(f);
    }
}

// Translates one enhanced record. The fields start at byte 8, after the type and the size. A
// record type with no case here is passed over.
void TWmfWriter::apply(const TEmfRecord& r)
{
    switch (r.Type()) {
    case EMR_MOVETOEX:
        // The point is kept here as well as written out, because paths, clipped lines and curves
        // need the starting point and cannot ask the output for it.
        current_ = map(r.PointL(8));
        if (inPath_)
            path_.moveTo(current_);
        else
            put(TWmfRecord(META_MOVETO).W(clamp16(current_.y())).W(clamp16(current_.x())));
        break;
    case EMR_LINETO: {
        const QPointF to = map(r.PointL(8));
        if (inPath_) {
            // A path that begins with a line starts at the current point, which may have been set
            // before the path was opened.
            if (path_.elementCount() == 0)
                path_.moveTo(current_);
            path_.lineTo(to);
        } else if (s_.Clip) {
            polyline({current_, to});
            // A polyline record does not move the current point in the reader, so it is moved here
            // for a later line that goes on from it.
            put(TWmfRecord(META_MOVETO).W(clamp16(to.y())).W(clamp16(to.x())));
        } else {
            put(TWmfRecord(META_LINETO).W(clamp16(to.y())).W(clamp16(to.x())));
        }
        current_ = to;
        break;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
        const TEmrPoly p = DecodePoly(r);
        std::vector<QPointF> points = mapped(p.Points, 0, p.Points.size());
        if (points.empty())
            break;
        const bool bezier = r.Type() == EMR_POLYBEZIER || r.Type() == EMR_POLYBEZIER16;
        const bool closed = r.Type() == EMR_POLYGON || r.Type() == EMR_POLYGON16;
        if (bezier) {
            const QPointF start = points.front();
            points = flatten(start, std::vector<QPointF>(points.begin() + 1, points.end()));
        }
        if (inPath_) {
            path_.moveTo(points.front());
            for (size_t i = 1; i < points.size(); ++i)
                path_.lineTo(points[i]);
            if (closed)
                path_.closeSubpath();
        } else if (closed) {
            polygon(points);
        } else {
            polyline(points);
        }
        break;
    }
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        const TEmrPoly p = DecodePoly(r);
        std::vector<QPointF> points = mapped(p.Points, 0, p.Points.size());
        if (points.empty())
            break;
        const bool bezier = r.Type() == EMR_POLYBEZIERTO || r.Type() == EMR_POLYBEZIERTO16;
        // The current point is put in front of the record's points, as these hold just the
        // continuation.
        std::vector<QPointF> line = bezier ? flatten(current_, points) : std::vector<QPointF>{current_};
        if (!bezier)
            line.insert(line.end(), points.begin(), points.end());
        if (inPath_) {
            if (path_.elementCount() == 0)
                path_.moveTo(current_);
            // Starts at 1 because the first point is where the path already stands.
            for (size_t i = 1; i < line.size(); ++i)
                path_.lineTo(line[i]);
        } else {
            polyline(line);
            // The next line goes on from the last point.
            put(TWmfRecord(META_MOVETO).W(clamp16(points.back().y())).W(clamp16(points.back().x())));
        }
        current_ = points.back();
        break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: {
        const TEmrPolyPoly p = DecodePolyPoly(r);
        const bool closed = r.Type() == EMR_POLYPOLYGON || r.Type() == EMR_POLYPOLYGON16;
        std::vector<std::vector<QPointF>> all;
        size_t at = 0;
        for (uint32_t n : p.Counts) {
            // The figures share one list of points. at is the start of the next figure and moves
            // on by the stated count.
            all.push_back(mapped(p.Points, at, n));
            at += n;
        }
        for (const auto& f : all) {
            if (f.empty())
                continue;
            if (inPath_) {
                path_.moveTo(f.front());
                for (size_t i = 1; i < f.size(); ++i)
                    path_.lineTo(f[i]);
                if (closed)
                    path_.closeSubpath();
            } else if (!closed) {
                polyline(f);
            }
        }
        // The polygons go out together after the loop, because their overlaps matter to the fill.
        // Polylines have no such tie and were written one by one.
        if (closed && !inPath_)
            polyPolygon(all);
        break;
    }
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT: {
        const TRect box = r.RectL(8);
        const QRectF logical = QRectF(QPointF(box.Left, box.Top), QPointF(box.Right, box.Bottom)).normalized();
        QPainterPath shape;
        if (r.Type() == EMR_ELLIPSE) {
            shape.addEllipse(logical);
        } else if (r.Type() == EMR_ROUNDRECT) {
            const TEmrRoundRect rr = DecodeRoundRect(r);
            shape.addRoundedRect(logical, std::abs(rr.Corner.cx) / 2.0, std::abs(rr.Corner.cy) / 2.0);
        } else {
            shape.addRect(logical);
        }
        if (inPath_) {
            // The shape is built in logical units and joins the path in grid units, like
            // everything else in it.
            path_.addPath(toGrid().map(shape));
            break;
        }
        if (r.Type() == EMR_ROUNDRECT && upright() && !s_.Clip) {
            const TEmrRoundRect rr = DecodeRoundRect(r);
            const QPointF a = map(box.Left, box.Top), b = map(box.Right, box.Bottom);
            const QTransform t = toGrid();
            // The corner sizes come first, height before width, scaled by the matching axis. The
            // absolute values keep them positive on a flipped axis.
            put(TWmfRecord(META_ROUNDRECT)
                    .W(clamp16(std::abs(rr.Corner.cy * t.m22())))
                    .W(clamp16(std::abs(rr.Corner.cx * t.m11())))
                    .W(clamp16(b.y())).W(clamp16(b.x())).W(clamp16(a.y())).W(clamp16(a.x())));
            break;
        }
        // A rounded rectangle gets here when it is turned or clipped. boxShape then uses the
        // outline and not the function, so naming the plain rectangle does no harm.
        boxShape(r.Type() == EMR_ELLIPSE ? META_ELLIPSE : META_RECTANGLE, box, shape);
        break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
        if (!inPath_)
            arcShape(r);
        break;
    case EMR_SETPIXELV: {
        const QPointF p = map(r.PointL(8));
        // The colour follows the 8 bytes of the point. Its top byte is masked off so that a plain
        // RGB value is written.
        put(TWmfRecord(META_SETPIXEL).D(r.U32(16) & 0xFFFFFF).W(clamp16(p.y())).W(clamp16(p.x())));
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE:
    case EMR_TRANSPARENTBLT:
    case EMR_ALPHABLEND: picture(r); break;
    case EMR_FILLRGN: {
        const TEmrRegion g = DecodeRegion(r);
        // Read before selectObject, which overwrites brush_.
        const uint32_t keep = brush_;
        selectObject(g.Brush);
        for (const TRect& rc : g.Rects)
            patternRect(deviceToGrid_.mapRect(QRectF(QPointF(rc.Left, rc.Top), QPointF(rc.Right, rc.Bottom))));
        if (keep && keep != g.Brush)
            selectObject(keep);
        break;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA:
        if (!inPath_)
            text(r);
        break;
    case EMR_SETBKMODE: put(TWmfRecord(META_SETBKMODE).W(int(r.U32(8)))); break;
    case EMR_SETPOLYFILLMODE: put(TWmfRecord(META_SETPOLYFILLMODE).W(int(r.U32(8)))); break;
    case EMR_SETROP2: put(TWmfRecord(META_SETROP2).W(int(r.U32(8)))); break;
    case EMR_SETTEXTALIGN: put(TWmfRecord(META_SETTEXTALIGN).W(int(r.U32(8) & 0xFFFF))); break;
    case EMR_SETTEXTCOLOR: put(TWmfRecord(META_SETTEXTCOLOR).D(r.U32(8) & 0xFFFFFF)); break;
    case EMR_SETBKCOLOR: put(TWmfRecord(META_SETBKCOLOR).D(r.U32(8) & 0xFFFFFF)); break;
    case EMR_SETARCDIRECTION: s_.ArcDir = r.U32(8) == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE; break;
    case EMR_SETMAPMODE: {
        const uint32_t mode = r.U32(8);
        if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) {
            s_.Mapping.Mode = mode;
            // The other modes have a fixed scale, so extents left over from a scalable mode are
            // cleared here.
            if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
                s_.Mapping.WindowExt = s_.Mapping.ViewportExt = {1, 1};
        }
        break;
    }
    case EMR_SETWINDOWORGEX: s_.Mapping.WindowOrg = r.PointL(8); break;
    case EMR_SETVIEWPORTORGEX: s_.Mapping.ViewportOrg = r.PointL(8); break;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
        const int32_t cx = r.I32(8), cy = r.I32(12);
        // Extents count in the two scalable modes only. A zero extent is refused because no scale
        // can be made from it.
        if (cx == 0 || cy == 0 || (s_.Mapping.Mode != MM_ISOTROPIC && s_.Mapping.Mode != MM_ANISOTROPIC))
            break;
        (r.Type() == EMR_SETWINDOWEXTEX ? s_.Mapping.WindowExt : s_.Mapping.ViewportExt) = {cx, cy};
        break;
    }
    case EMR_SETWORLDTRANSFORM: s_.World = TAffine::From(DecodeXform(r, 8)); break;
    case EMR_MODIFYWORLDTRANSFORM: {
        const TAffine x = TAffine::From(DecodeXform(r, 8));
        // The mode follows the six 4-byte numbers of the transform: 8 + 24 = 32.
        switch (r.U32(32)) {
        case MWT_IDENTITY: s_.World = TAffine(); break;
        // Then applies its first argument first. Left multiplication puts the new transform before
        // the present one, right multiplication after it.
        case MWT_LEFTMULTIPLY: s_.World = Then(x, s_.World); break;
        case MWT_RIGHTMULTIPLY: s_.World = Then(s_.World, x); break;
        default: break;
        }
        break;
    }
    case EMR_SAVEDC:
        put(TWmfRecord(META_SAVEDC));
        // The clip is saved with the state and the save record makes the reader keep its own, so
        // restoring needs no new region record.
        saved_.push_back(s_);
        break;
    case EMR_RESTOREDC: {
        const int64_t rel = r.I32(8);
        // Counts back from the latest save. With three states saved, -2 restores the second and
        // leaves one. A request beyond the saved states is skipped in the output too, so that both
        // sides keep the same depth.
        if (rel >= 0 || -rel > int64_t(saved_.size()))
            break;
        put(TWmfRecord(META_RESTOREDC).W(int(rel)));
        s_ = saved_[saved_.size() - size_t(-rel)];
        saved_.resize(saved_.size() - size_t(-rel));
        break;
    }
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
        const TEmrPen p = DecodePen(r);
        // An index may be used again without a delete record in between. The old object is deleted
        // first, and its slot can then be taken by the new one. An unknown index passes -1, which
        // does nothing.
        deleteSlot(slotOf_.count(p.Index) ? slotOf_[p.Index] : -1);
        const int slot = newSlot();
        uint32_t style = p.Style & PS_STYLE_MASK;
        // Styles above PS_INSIDEFRAME do not exist in the older format.
        if (style > PS_INSIDEFRAME)
            style = PS_SOLID;
        // Zero stays zero, the thinnest line at any scale. Another width becomes at least 1, so
        // that scaling down does not turn it into that special case.
        const int width = p.Width == 0 ? 0 : std::max<int>(1, clamp16(length(p.Width)));
        put(TWmfRecord(META_CREATEPENINDIRECT).W(int(style)).W(width).W(0).D(uint32_t(p.Color) & 0xFFFFFF));
        slotOf_[p.Index] = slot;
        isPen_[p.Index] = true;
        charsetOf_.erase(p.Index);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const TEmrBrush b = DecodeBrush(r);
        deleteSlot(slotOf_.count(b.Index) ? slotOf_[b.Index] : -1);
        const int slot = newSlot();
        uint32_t style = b.Style;
        // Solid, hollow and hatched brushes need no more than style, colour and hatch. Other
        // styles become solid in the same colour.
        if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
            style = BS_SOLID;
        put(TWmfRecord(META_CREATEBRUSHINDIRECT).W(int(style)).D(uint32_t(b.Color) & 0xFFFFFF).W(int(b.Hatch)));
        slotOf_[b.Index] = slot;
        isPen_[b.Index] = false;
        charsetOf_.erase(b.Index);
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        const TEmrPatternBrush b = DecodePatternBrush(r);
        deleteSlot(slotOf_.count(b.Index) ? slotOf_[b.Index] : -1);
        const int slot = newSlot();
        // Without a readable pattern a middle gray is used. The object still has to be created, as
        // its slot is already taken.
        if (b.Pattern.isNull()) {
            put(TWmfRecord(META_CREATEBRUSHINDIRECT).W(BS_SOLID).D(0x808080).W(0));
        } else {
            std::vector<uint8_t> bmi, bits;
            EncodeDib(b.Pattern, bmi, bits);
            put(TWmfRecord(META_DIBCREATEPATTERNBRUSH).W(BS_DIBPATTERNPT).W(DIB_RGB_COLORS)
                    .Bytes(bmi.data(), bmi.size()).Bytes(bits.data(), bits.size()));
        }
        slotOf_[b.Index] = slot;
        isPen_[b.Index] = false;
        charsetOf_.erase(b.Index);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const TEmrFont f = DecodeFont(r);
        deleteSlot(slotOf_.count(f.Index) ? slotOf_[f.Index] : -1);
        const int slot = newSlot();
        // The default set reads as the program's own page elsewhere: the text is written in Windows-1252.
        const uint8_t charset = f.Charset == 1 ? 0 : f.Charset;
        // The sign is kept apart from the scaling, since it says whether the height is that of the
        // characters or of the whole cell. length() drops signs, so a height of -12 at scale 15 is
        // scaled as 180 and written as -180. The minimum of 1 stops a tiny font from becoming 0,
        // which asks for a default height.
        const int height = f.Height < 0 ? -std::max<int>(1, clamp16(length(-f.Height)))
                                        : f.Height == 0 ? 0 : std::max<int>(1, clamp16(length(f.Height)));
        TWmfRecord w(META_CREATEFONTINDIRECT);
        w.W(height).W(clamp16(length(f.Width))).W(f.Escapement).W(f.Orientation).W(f.Weight);
        const uint8_t flags[8] = {f.Italic, f.Underline, f.StrikeOut, charset, f.OutPrecision, f.ClipPrecision,
                                  f.Quality, f.PitchAndFamily};
        w.Bytes(flags, 8);
        std::string face = WideToAnsiCP(f.FaceName, 1252);
        // The name field has a fixed 32 bytes: cut or filled with zeros to 31, then one more zero
        // so that it is terminated even when the name was too long.
        face.resize(31, '\0');
        face.push_back('\0');
        w.Bytes(reinterpret_cast<const uint8_t*>(face.data()), face.size());
        put(w);
        slotOf_[f.Index] = slot;
        isPen_[f.Index] = false;
        charsetOf_[f.Index] = charset;
        break;
    }
    case EMR_SELECTOBJECT: selectObject(r.U32(8)); break;
    case EMR_DELETEOBJECT: {
        const uint32_t index = r.U32(8);
        // Stock objects are not in slotOf_, so a request to delete one is ignored and the shared
        // copy stays usable.
        if (const auto it = slotOf_.find(index); it != slotOf_.end()) {
            deleteSlot(it->second);
            slotOf_.erase(it);
            charsetOf_.erase(index);
            // The remembered selection is cleared so that a later reselect does not look for an
            // object that is gone.
            if (pen_ == index)
                pen_ = 0;
            if (brush_ == index)
                brush_ = 0;
            if (font_ == index)
                font_ = 0;
        }
        break;
    }
    case EMR_BEGINPATH:
        inPath_ = true;
        path_ = QPainterPath();
        break;
    // The path is kept. A stroke, a fill or a clip record that comes later uses it and then
    // empties it.
    case EMR_ENDPATH: inPath_ = false; break;
    case EMR_ABORTPATH:
        inPath_ = false;
        path_ = QPainterPath();
        break;
    case EMR_CLOSEFIGURE:
        if (inPath_)
            path_.closeSubpath();
        break;
    case EMR_STROKEPATH:
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
        if (!inPath_)
            drawPath(r.Type());
        break;
    case EMR_SELECTCLIPPATH: {
        if (inPath_)
            break;
        // The path was collected in grid units while clips are kept in device units, so it is
        // mapped back first.
        const QTransform back = deviceToGrid_.inverted();
        const QRegion region(back.map(path_.toFillPolygon()).toPolygon(),
                             path_.fillRule() == Qt::WindingFill ? Qt::WindingFill : Qt::OddEvenFill);
        path_ = QPainterPath();
        clip(&region, r.U32(8));
        break;
    }
    case EMR_EXTSELECTCLIPRGN: {
        const TEmrRegion g = DecodeRegion(r);
        // A record without region data is passed on as a null region, which differs from a region
        // that holds no rectangles.
        if (g.Empty) {
            clip(nullptr, g.Mode);
            break;
        }
        QRegion region;
        // The rectangles exclude their right and bottom edges while QRect corners are included, so
        // 10 to 20 covers columns 10 to 19.
        for (const TRect& rc : g.Rects)
            region += QRect(QPoint(rc.Left, rc.Top), QPoint(rc.Right - 1, rc.Bottom - 1));
        clip(&region, g.Mode);
        break;
    }
    case EMR_INTERSECTCLIPRECT: {
        const TRect rc = r.RectL(8);
        const TAffine d = Then(s_.World, s_.Mapping.ToDevice(ppmmX_, ppmmY_));
        // The rectangle is in logical units and the clip in device units, so the grid scale is
        // left out. A polygon is used because a turned rectangle is no longer a rectangle.
        const QTransform t(d.M11, d.M12, d.M21, d.M22, d.Dx, d.Dy);
        const QRegion region(t.map(QPolygonF(QRectF(QPointF(rc.Left, rc.Top), QPointF(rc.Right, rc.Bottom)))).toPolygon());
        clip(&region, RGN_AND);
        break;
    }
    default: break;
    }
}

std::vector<uint8_t> TWmfWriter::Write()
{
    const TMetafileHeader& h = metafile_.Header();
    // Without a usable resolution 96 pixels per inch are assumed, about 3.78 per millimetre. The
    // vertical value falls back on the horizontal one.
    ppmmX_ = h.PixelsPerMMX() > 0 ? h.PixelsPerMMX() : 96 / 25.4;
    ppmmY_ = h.PixelsPerMMY() > 0 ? h.PixelsPerMMY() : ppmmX_;
    // The picture is its frame, in device units of the reference device (the
    // bounds of what was drawn when there is no frame).
    double left = h.FrameLeftPx(), right = h.FrameRightPx(), top = h.FrameTopPx(), bottom = h.FrameBottomPx();
    // Written as negated comparisons so that a frame with NaN in it also falls back on the bounds.
    if (!(right > left) || !(bottom > top) || !std::isfinite(right - left) || !std::isfinite(bottom - top)) {
        left = std::min(h.Bounds.Left, h.Bounds.Right);
        // Bounds include their last pixel, so one is added to get the far edge.
        right = std::max(h.Bounds.Left, h.Bounds.Right) + 1.0;
        top = std::min(h.Bounds.Top, h.Bounds.Bottom);
        bottom = std::max(h.Bounds.Top, h.Bounds.Bottom) + 1.0;
    }
    const double unitsPerMMX = ppmmX_, unitsPerMMY = ppmmY_;
    // The finest grid at which the picture fits 16 bits.
    const double spanMM = std::max({(right - left) / unitsPerMMX, (bottom - top) / unitsPerMMY, 1e-3,
                                    std::abs(left) / unitsPerMMX, std::abs(right) / unitsPerMMX,
                                    std::abs(top) / unitsPerMMY, std::abs(bottom) / unitsPerMMY});
    // The fallback when even one unit per inch is too fine. Coordinates outside the range are then
    // clamped.
    inch_ = 1;
    for (int u : UnitsPerInch) {
        // At 297 mm the finest step gives 297 / 25.4 * 1440, about 16838, and is taken. At 600 mm
        // it gives about 34016, which is too much, so 1200 is used with about 28346.
        if (spanMM / 25.4 * u <= GridLimit) {
            inch_ = u;
            break;
        }
    }
    // Grid units per device pixel. At 96 pixels and 1440 units per inch this is 15.
    const double sx = inch_ / 25.4 / unitsPerMMX, sy = inch_ / 25.4 / unitsPerMMY;
    deviceToGrid_ = QTransform::fromScale(std::isfinite(sx) && sx > 0 ? sx : 1, std::isfinite(sy) && sy > 0 ? sy : 1);
    left_ = clamp16(left * deviceToGrid_.m11());
    top_ = clamp16(top * deviceToGrid_.m22());
    right_ = clamp16(right * deviceToGrid_.m11());
    bottom_ = clamp16(bottom * deviceToGrid_.m22());
    // A box that rounds to nothing is given one unit, since a window without extent has no scale.
    if (right_ <= left_)
        right_ = int16_t(left_ + 1);
    if (bottom_ <= top_)
        bottom_ = int16_t(top_ + 1);

    // The logical grid is the device grid: window and viewport one to one.
    put(TWmfRecord(META_SETMAPMODE).W(MM_ANISOTROPIC));
    // Y before X, in the extent as well. These records come ahead of the picture's own, so
    // whatever is drawn is measured on this grid.
    put(TWmfRecord(META_SETWINDOWORG).W(top_).W(left_));
    put(TWmfRecord(META_SETWINDOWEXT).W(bottom_ - top_).W(right_ - left_));
    for (const TEmfRecord& r : metafile_.Records()) {
        if (r.Type() == EMR_EOF)
            break;
        // A record that fails this check is skipped before any field is read.
        if (!EmfRecordFits(r))
            continue;
        // In the cases that create objects the record is decoded before a slot is taken, so an
        // error while reading leaves the slot numbers in step with the output.
        try {
            apply(r);
        } catch (const EMetafileError&) {
            // A record whose fields cannot be read is left out.
        }
    }
    put(TWmfRecord(META_EOF));

    std::vector<uint8_t> out;
    // Placeable header: key, handle, box, units per inch, reserved, checksum.
    AppendLE(out, WMF_PLACEABLE_KEY);
    AppendLE(out, uint16_t(0));
    // The box uses the same corners as the window, and with the units per inch it tells a reader
    // the size on paper: 1440 units at 1440 per inch is one inch.
    AppendLE(out, left_);
    AppendLE(out, top_);
    AppendLE(out, right_);
    AppendLE(out, bottom_);
    AppendLE(out, uint16_t(inch_));
    AppendLE(out, uint32_t(0));
    uint16_t sum = 0;
    // The checksum is the exclusive or of the ten words before it: 4 bytes of key, 2 of handle, 8
    // of box, 2 of units and 4 reserved. It must be taken while out holds only these.
    for (size_t i = 0; i < 20; i += 2)
        sum ^= LoadLE<uint16_t>(out.data() + i);
    AppendLE(out, sum);
    // Metafile header: on disk, 9 words of header, version 3.0.
    const size_t totalWords = WMF_HEADER_SIZE / 2 + body_.size() / 2;
    // From here on sizes are counted in words and leave out the placeable header, which stands in
    // front of the metafile proper.
    AppendLE(out, uint16_t(1));
    AppendLE(out, uint16_t(WMF_HEADER_SIZE / 2));
    AppendLE(out, uint16_t(0x0300));
    AppendLE(out, uint32_t(totalWords));
    // The highest number of slots in use at one time, which a reader needs for its object table,
    // and not the number of objects created.
    AppendLE(out, uint16_t(std::max(objects_, 1)));
    AppendLE(out, uint32_t(maxRecordWords_));
    AppendLE(out, uint16_t(0));
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

} // namespace

std::vector<uint8_t> TMetafile::SaveToWmfBytes() const
{
    // A new writer for each call, so saving twice starts from the same empty state and leaves the
    // metafile unchanged.
    return TWmfWriter(*this).Write();
}

} // namespace orvane
