/*
 * Holds a drawing path as two parallel arrays, one of points and one of type codes, and turns it
 * into Qt paths and regions. The building methods and the figure functions append to both arrays,
 * while the reshaping methods build new arrays and swap them in, so a point and its type must
 * always be added or removed together. A closed figure has no point for its last side: a flag on
 * its last point stands for it, and whatever walks the path has to supply that side. The
 * open-figure state decides whether the next line or curve continues the last figure or begins one
 * at the position the caller passes.
 */
#include "platform/CanvasPath.h"

#include "platform/QtRegion.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <numbers>

namespace orvane {

namespace {

constexpr double kPi = std::numbers::pi;
// Control distance of a quarter ellipse as a share of its radius.
constexpr double kQuarter = 0.55228474983079339840;

} // namespace

void TGdiPath::Clear()
{
    points_.clear();
    types_.clear();
    figureOpen_ = false;
}

// Begins a figure and marks it open, so that the lines and curves that follow attach to this point
// and ignore their Current argument.
void TGdiPath::MoveTo(QPointF p)
{
    // A move after a move replaces it, as a lone move draws nothing.
    if (!types_.empty() && types_.back() == PT_MOVETO) {
        points_.back() = p;
    } else {
        points_.push_back(p);
        types_.push_back(PT_MOVETO);
    }
    figureOpen_ = true;
}

void TGdiPath::LineTo(QPointF p, QPointF current)
{
    // Current counts only here, after a close or on an empty path, where the figure needs a
    // starting point of its own. Callers that have just called MoveTo can pass an empty point.
    if (!figureOpen_)
        MoveTo(current);
    points_.push_back(p);
    types_.push_back(PT_LINETO);
}

void TGdiPath::BezierTo(QPointF c1, QPointF c2, QPointF end, QPointF current)
{
    if (!figureOpen_)
        MoveTo(current);
    points_.push_back(c1);
    points_.push_back(c2);
    points_.push_back(end);
    // A curve is always three entries of the same type, and its start is the point before them.
    // The methods that step over curves by three rely on this.
    types_.insert(types_.end(), 3, PT_BEZIERTO);
}

void TGdiPath::CloseFigure()
{
    // The flag is or-ed onto the last point, so a line end of 2 becomes 3 and a curve end of 4
    // becomes 5. A lone move has no side to close and stays unmarked.
    if (figureOpen_ && !types_.empty() && types_.back() != PT_MOVETO)
        types_.back() |= PT_CLOSEFIGURE;
    figureOpen_ = false;
}

void TGdiPath::AddPolyline(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    MoveTo(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i)
        LineTo(QPointF(points[i].X, points[i].Y), {});
}

void TGdiPath::AddPolygon(const TPoint* points, int count)
{
    if (!points || count < 2)
        return;
    AddPolyline(points, count);
    CloseFigure();
}

// Copies a Qt path figure by figure. The elements come as one flat list, so a figure is known to
// be over only when the next move or the end of the list is reached.
void TGdiPath::AddPainterPath(const QPainterPath& p)
{
    const int n = p.elementCount();
    int start = -1;
    QPointF startPoint;
    auto finish = [&](int endIndex) {
        // Closes the figure begun at Start when its last point returns to it.
        if (start < 0 || endIndex <= start)
            return;
        // The close flag already stands for the last side, so a line back to the start is taken
        // out. A square given as a move and four lines ends up as four points, the last one
        // flagged.
        if (points_.back() == startPoint && types_.back() == PT_LINETO && points_.size() >= 2) {
            points_.pop_back();
            types_.pop_back();
        }
        if (points_.back() == startPoint || figureOpen_)
            CloseFigure();
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            finish(i);
            figureOpen_ = false;
            MoveTo(QPointF(e.x, e.y));
            start = i;
            startPoint = QPointF(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            LineTo(QPointF(e.x, e.y), QPointF(e.x, e.y));
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                const QPainterPath::Element c2 = p.elementAt(i + 1);
                const QPainterPath::Element end = p.elementAt(i + 2);
                BezierTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y), QPointF(e.x, e.y));
                // Qt stores a cubic as three elements, the first holding the first control point.
                // The other two are used up here and must not be read as elements of their own.
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    finish(n);
}

void TGdiPath::Append(const TGdiPath& other)
{
    points_.insert(points_.end(), other.points_.begin(), other.points_.end());
    types_.insert(types_.end(), other.types_.begin(), other.types_.end());
    // The state comes from the appended path, since its last figure is now the last one here: if
    // that figure is closed, the next line begins a new one.
    figureOpen_ = other.figureOpen_;
}

void TGdiPath::CloseAll()
{
    for (size_t i = 0; i < types_.size(); ++i) {
        // A figure ends where the next move begins or the path stops. The types move, line, line,
        // move, line (6, 2, 2, 6, 2) become 6, 2, 3, 6, 3.
        const bool lastOfFigure = i + 1 == types_.size() || types_[i + 1] == PT_MOVETO;
        if (lastOfFigure && types_[i] != PT_MOVETO)
            types_[i] |= PT_CLOSEFIGURE;
    }
    figureOpen_ = false;
}

// Replaces each curve by short lines and leaves the other points as they are. The figures keep
// their order and their close flags.
void TGdiPath::Flatten()
{
    std::vector<QPointF> pts;
    std::vector<uint8_t> types;
    pts.reserve(points_.size());
    types.reserve(types_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const uint8_t t = types_[i] & ~PT_CLOSEFIGURE;
        if (t == PT_BEZIERTO && i + 2 < points_.size() && !pts.empty()) {
            const QPointF p0 = pts.back();
            const QPointF c1 = points_[i], c2 = points_[i + 1], p3 = points_[i + 2];
            // Enough steps that no chord strays more than about a quarter pixel.
            const double len = std::hypot(c1.x() - p0.x(), c1.y() - p0.y())
                + std::hypot(c2.x() - c1.x(), c2.y() - c1.y())
                + std::hypot(p3.x() - c2.x(), p3.y() - c2.y());
            // The count grows with the square root of the control polygon's length, which is never
            // shorter than the curve: a length of 100 gives 10 * 1.5 + 1 = 16 lines, and from
            // 28900 on the limit of 256 holds. A length that is not finite cannot be cast to an
            // int, so such a curve becomes a single line.
            int steps = 1;
            if (std::isfinite(len))
                steps = std::clamp(static_cast<int>(std::sqrt(len) * 1.5) + 1, 1, 256);
            for (int s = 1; s <= steps; ++s) {
                const double u = static_cast<double>(s) / steps, v = 1 - u;
                const QPointF q = p0 * (v * v * v) + c1 * (3 * v * v * u) + c2 * (3 * v * u * u) + p3 * (u * u * u);
                // The last point is the stored end and not the computed one, so that rounding
                // error cannot open a gap to the next piece.
                pts.push_back(s == steps ? p3 : q);
                types.push_back(PT_LINETO);
            }
            // A curve carries its close flag on its third point, so the flag moves to the last of
            // the lines that replace it.
            if (types_[i + 2] & PT_CLOSEFIGURE)
                types.back() |= PT_CLOSEFIGURE;
            i += 2;
        } else {
            // A curve code without its full three points cannot be evaluated and is kept as a
            // plain line point.
            pts.push_back(points_[i]);
            types.push_back(types_[i] == PT_BEZIERTO ? static_cast<uint8_t>(PT_LINETO) : types_[i]);
        }
    }
    points_ = std::move(pts);
    types_ = std::move(types);
}

bool TGdiPath::HasClosedFigure() const
{
    for (uint8_t t : types_)
        if (t & PT_CLOSEFIGURE)
            return true;
    return false;
}

// Rounds all points and merges lines that shrink to nothing: after a point at (0.2, 0), a line to
// (0.4, 0) lands on the same pixel and is dropped. Curve points are never dropped, because a curve
// must keep its three entries.
void TGdiPath::RoundPoints()
{
    std::vector<QPointF> pts;
    std::vector<uint8_t> types;
    pts.reserve(points_.size());
    types.reserve(types_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const QPointF p(Round(points_[i].x()), Round(points_[i].y()));
        const uint8_t t = types_[i];
        if ((t & ~PT_CLOSEFIGURE) == PT_LINETO && !pts.empty() && pts.back() == p
            && (types.back() & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
            // The dropped point may have been the one that closed the figure, so its flag passes
            // to the point that stays.
            types.back() |= t & PT_CLOSEFIGURE;
            continue;
        }
        pts.push_back(p);
        types.push_back(t);
    }
    points_ = std::move(pts);
    types_ = std::move(types);
}

// Cuts the path into pieces (lines, curves and the closing sides), drops those that cannot touch
// Keep in device coordinates and rebuilds the rest as open runs. A closed figure that loses a
// piece comes back open, so the result suits stroking and not filling. Returns false with the path
// unchanged when nothing is dropped or the types do not form proper figures.
bool TGdiPath::DropPiecesOutside(const QRectF& keep, const QTransform& toDevice)
{
    const size_t n = points_.size();
    // A line or a curve from the point From through the points First to
    // Last, or a closed figure's line back to its start (First).
    struct TPiece {
        size_t from, first, last;
        bool back, shown;
    };
    struct TFigure {
        size_t move, end;  // its points
        size_t firstPiece; // its pieces run to the next figure's first
        bool closed;
    };
    // Whether the mapped points reach Keep on every side, that is, do not
    // all lie beyond one of its sides.
    const auto reaches = [&](std::initializer_list<QPointF> pts) {
        // A curve stays inside the hull of its control points, so the box of those points is a
        // sound test. It errs towards keeping: a diagonal that passes a corner of Keep still
        // counts as reaching it, and so does a piece with a point that does not map to a finite
        // position.
        double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
        for (const QPointF& p : pts) {
            const QPointF q = toDevice.map(p);
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                return true;
            l = std::min(l, q.x());
            r = std::max(r, q.x());
            t = std::min(t, q.y());
            b = std::max(b, q.y());
        }
        return r >= keep.left() && l <= keep.right() && b >= keep.top() && t <= keep.bottom();
    };
    // Most paths lie on the device as a whole.
    {
        double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
        for (const QPointF& p : points_) {
            const QPointF q = toDevice.map(p);
            l = std::min(l, q.x());
            r = std::max(r, q.x());
            t = std::min(t, q.y());
            b = std::max(b, q.y());
        }
        // An empty path leaves here too, since its box still holds the starting infinities.
        if (l >= keep.left() && r <= keep.right() && t >= keep.top() && b <= keep.bottom())
            return false;
    }
    std::vector<TPiece> pieces;
    std::vector<TFigure> figures;
    bool dropped = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t t = types_[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) {
            // RoundPoints can leave the close flag on a move when all the lines of a figure fall
            // onto its start. Such a path is left alone.
            if (types_[i] != PT_MOVETO)
                return false;
            if (!figures.empty())
                figures.back().end = i;
            // The end is set to the end of the path for now and corrected when the next move turns
            // up.
            figures.push_back({i, n, pieces.size(), false});
            continue;
        }
        // Lines before the first move, or after a close without a new move, belong to no figure.
        // Nothing has been changed yet, so giving up here is harmless.
        if (figures.empty() || figures.back().closed)
            return false;
        size_t last = i;
        if (t == PT_BEZIERTO) {
            if (i + 2 >= n || types_[i] != PT_BEZIERTO || types_[i + 1] != PT_BEZIERTO
                || (types_[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return false;
            last = i + 2;
        } else if (t != PT_LINETO) {
            return false;
        }
        const bool shown = last == i ? reaches({points_[i - 1], points_[i]})
                                     : reaches({points_[i - 1], points_[i], points_[i + 1], points_[i + 2]});
        pieces.push_back({i - 1, i, last, false, shown});
        dropped |= !shown;
        if (types_[last] & PT_CLOSEFIGURE) {
            TFigure& f = figures.back();
            // The closing side exists only as a flag, so it gets a piece of its own and can be
            // kept or dropped like the others.
            const bool back = reaches({points_[last], points_[f.move]});
            pieces.push_back({last, f.move, f.move, true, back});
            dropped |= !back;
            f.closed = true;
        }
        i = last;
    }
    if (!dropped)
        return false;

    std::vector<QPointF> pts;
    std::vector<uint8_t> types;
    bool inRun = false;
    // Writes one piece. A dropped piece ends the run, and the next shown one starts a new run with
    // a move to its own starting point. Close flags are stripped, and a closing side becomes an
    // ordinary line to the figure's start.
    const auto put = [&](const TPiece& p) {
        if (!p.shown) {
            inRun = false;
            return;
        }
        if (!inRun) {
            pts.push_back(points_[p.from]);
            types.push_back(PT_MOVETO);
            inRun = true;
        }
        if (p.back) {
            pts.push_back(points_[p.first]);
            types.push_back(PT_LINETO);
            return;
        }
        for (size_t k = p.first; k <= p.last; ++k) {
            pts.push_back(points_[k]);
            types.push_back(types_[k] & ~PT_CLOSEFIGURE);
        }
    };
    for (size_t f = 0; f < figures.size(); ++f) {
        const TFigure& fig = figures[f];
        const size_t from = fig.firstPiece;
        const size_t to = f + 1 < figures.size() ? figures[f + 1].firstPiece : pieces.size();
        // Finds the figure's first dropped piece; a value of To means that there is none. A lone
        // move has no pieces and so counts as whole.
        size_t lost = to;
        for (size_t k = from; k < to && lost == to; ++k)
            if (!pieces[k].shown)
                lost = k;
        if (lost == to) {
            // Whole: as it was.
            pts.insert(pts.end(), points_.begin() + fig.move, points_.begin() + fig.end);
            types.insert(types.end(), types_.begin() + fig.move, types_.begin() + fig.end);
            continue;
        }
        inRun = false;
        // Starting after a gap keeps the pieces on both sides of the figure's start in one run.
        // With four pieces and the second one lost, the order is third, fourth, first, second, so
        // the fourth and the first stay joined where the figure began.
        if (fig.closed) {
            // Round from the first lost piece.
            for (size_t k = 1; k <= to - from; ++k)
                put(pieces[from + (lost - from + k) % (to - from)]);
        } else {
            for (size_t k = from; k < to; ++k)
                put(pieces[k]);
        }
    }
    points_ = std::move(pts);
    types_ = std::move(types);
    figureOpen_ = false;
    return true;
}

// Halves the curves that run far off the device but may still cross it, until each part lies
// within Reach of Keep or wholly beyond one of its sides. The tests use device coordinates while
// the cuts are made in the path's own, and the drawn shape stays the same. Returns false with the
// path unchanged when no curve needs cutting.
bool TGdiPath::CutFarCurves(const QRectF& keep, double reach, const QTransform& toDevice)
{
    const QRectF nearby = keep.adjusted(-reach, -reach, reach, reach);
    const size_t n = points_.size();
    // The mapped control points' box of a curve.
    struct TBox {
        double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
        bool finite = true;
    };
    const auto boxOf = [&](const QPointF* c) {
        TBox box;
        for (int k = 0; k < 4; ++k) {
            const QPointF q = toDevice.map(c[k]);
            box.finite = box.finite && std::isfinite(q.x()) && std::isfinite(q.y());
            box.l = std::min(box.l, q.x());
            box.r = std::max(box.r, q.x());
            box.t = std::min(box.t, q.y());
            box.b = std::max(box.b, q.y());
        }
        return box;
    };
    const auto within = [](const TBox& box, const QRectF& r) {
        return box.l >= r.left() && box.r <= r.right() && box.t >= r.top() && box.b <= r.bottom();
    };
    const auto beyondASide = [](const TBox& box, const QRectF& r) {
        return box.r < r.left() || box.l > r.right() || box.b < r.top() || box.t > r.bottom();
    };
    // A whole curve: from the point before its three.
    const auto isCurve = [&](size_t i) {
        return i > 0 && i + 2 < n && types_[i] == PT_BEZIERTO && types_[i + 1] == PT_BEZIERTO
               && (types_[i + 2] & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
    };
    const auto needsCut = [&](size_t i) {
        const TBox box = boxOf(&points_[i - 1]);
        // Only a curve that is partly far away and not clearly off the device is worth cutting.
        // One with a control point that is not finite is left alone, as halving could not bring it
        // nearer.
        return box.finite && !within(box, nearby) && !beyondASide(box, keep);
    };
    size_t first = n;
    for (size_t i = 0; i < n && first == n; ++i)
        if (isCurve(i)) {
            if (needsCut(i))
                first = i;
            i += 2;
        }
    if (first == n)
        return false;

    std::vector<QPointF> pts(points_.begin(), points_.begin() + first);
    std::vector<uint8_t> types(types_.begin(), types_.begin() + first);
    // Halving stops this deep whatever is left: a curve of 2^32 pixels
    // comes within Reach of the device after some 20 halvings.
    constexpr int MaxDepth = 48;
    struct TPart {
        QPointF c[4];
        int depth;
    };
    std::vector<TPart> stack;
    for (size_t i = first; i < n; ++i) {
        if (!isCurve(i) || !needsCut(i)) {
            pts.push_back(points_[i]);
            types.push_back(types_[i]);
            continue;
        }
        // The flag belongs on the end of the whole curve. The parts are written without it, and it
        // is put back on the last of them.
        const uint8_t close = types_[i + 2] & PT_CLOSEFIGURE;
        stack.clear();
        stack.push_back({{points_[i - 1], points_[i], points_[i + 1], points_[i + 2]}, 0});
        while (!stack.empty()) {
            const TPart part = stack.back();
            stack.pop_back();
            const TBox box = boxOf(part.c);
            // Parts beyond a side are written like the others and not dropped, so that the figure
            // stays connected and can still be filled.
            if (part.depth >= MaxDepth || !box.finite || within(box, nearby) || beyondASide(box, keep)) {
                pts.insert(pts.end(), {part.c[1], part.c[2], part.c[3]});
                types.insert(types.end(), {PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO});
                continue;
            }
            // De Casteljau at the middle: the same curve in two halves.
            const QPointF* c = part.c;
            // In one dimension, the control values 0, 0, 8, 8 give a = 0, b = 4, d = 8, then ab =
            // 2, bd = 6 and m = 4. The halves are 0, 0, 2, 4 and 4, 6, 8, 8, which meet at m.
            const QPointF a = (c[0] + c[1]) / 2, b = (c[1] + c[2]) / 2, d = (c[2] + c[3]) / 2;
            const QPointF ab = (a + b) / 2, bd = (b + d) / 2, m = (ab + bd) / 2;
            // The second half goes on the stack first, so that the first half is taken next and
            // the parts are written in the order of the curve.
            stack.push_back({{m, bd, d, c[3]}, part.depth + 1});
            stack.push_back({{c[0], a, ab, m}, part.depth + 1});
        }
        types.back() |= close;
        i += 2;
    }
    points_ = std::move(pts);
    types_ = std::move(types);
    return true;
}

// Keeps the first of several identical figures and drops the later copies, leaving the order of
// the rest unchanged. This can alter an even-odd fill, where two equal figures cancel each other
// out.
bool TGdiPath::DropRepeatedFigures()
{
    const size_t n = points_.size();
    // The figures, each from its move to the next, by a hash of their points and types.
    std::unordered_multimap<uint64_t, std::pair<size_t, size_t>> seen;
    std::vector<std::pair<size_t, size_t>> kept;
    const auto hashOf = [&](size_t from, size_t to) {
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (size_t i = from; i < to; ++i) {
            uint64_t x = 0, y = 0;
            const double px = points_[i].x(), py = points_[i].y();
            // The bit patterns are hashed, so coordinates have to agree to the last bit to be
            // found as repeats; 0.0 and -0.0 count as different.
            std::memcpy(&x, &px, sizeof x);
            std::memcpy(&y, &py, sizeof y);
            mix(x);
            mix(y);
            mix(types_[i]);
        }
        return h;
    };
    const auto same = [&](std::pair<size_t, size_t> a, std::pair<size_t, size_t> b) {
        return a.second - a.first == b.second - b.first
               && std::equal(points_.begin() + a.first, points_.begin() + a.second, points_.begin() + b.first)
               && std::equal(types_.begin() + a.first, types_.begin() + a.second, types_.begin() + b.first);
    };
    bool dropped = false;
    for (size_t from = 0; from < n;) {
        size_t to = from + 1;
        while (to < n && types_[to] != PT_MOVETO)
            ++to;
        const std::pair<size_t, size_t> figure{from, to};
        const uint64_t h = hashOf(from, to);
        const auto [a, b] = seen.equal_range(h);
        // Different figures can share a hash, so a match is confirmed by comparing the points and
        // types themselves.
        const bool repeats = std::any_of(a, b, [&](const auto& e) { return same(e.second, figure); });
        if (repeats) {
            dropped = true;
        } else {
            seen.emplace(h, figure);
            kept.push_back(figure);
        }
        from = to;
    }
    if (!dropped)
        return false;
    std::vector<QPointF> pts;
    std::vector<uint8_t> types;
    for (const auto& [from, to] : kept) {
        pts.insert(pts.end(), points_.begin() + from, points_.begin() + to);
        types.insert(types.end(), types_.begin() + from, types_.begin() + to);
    }
    points_ = std::move(pts);
    types_ = std::move(types);
    figureOpen_ = false;
    return true;
}

// Lengthens every open figure by D at both ends, along the direction in which it leaves each end.
// With D = 2, the line from (0, 0) to (10, 0) becomes (-2, 0) to (12, 0). Closed figures and lone
// moves have no open ends and are skipped.
void TGdiPath::ExtendOpenEnds(double d)
{
    auto push = [d](QPointF& end, const QPointF& from) {
        const QPointF v = end - from;
        const double len = std::hypot(v.x(), v.y());
        // When all points of a figure coincide there is no direction, and dividing by the zero
        // length would spoil the point, so the end stays where it is.
        if (len > 0 && std::isfinite(len))
            end += v * (d / len);
    };
    size_t i = 0;
    while (i < points_.size()) {
        size_t j = i + 1;
        while (j < points_.size() && types_[j] != PT_MOVETO)
            ++j;
        const size_t last = j - 1;
        if (last > i && !(types_[last] & PT_CLOSEFIGURE)) {
            // The nearest points that differ from each end give the directions.
            size_t a = i + 1;
            while (a < last && points_[a] == points_[i])
                ++a;
            size_t b = last - 1;
            while (b > i && points_[b] == points_[last])
                --b;
            // Both are copied before either end moves, because in a figure of two points each end
            // is the other's reference.
            const QPointF firstFrom = points_[a], lastFrom = points_[b];
            push(points_[i], firstFrom);
            push(points_[last], lastFrom);
        }
        i = j;
    }
}

// Builds the Qt path with the fill rule of the given mode. The closing side is added either as a
// plain line to the figure's start or by Qt's own subpath close, as CloseByLine says.
QPainterPath TGdiPath::ToPainterPath(TPolyFillMode mode, bool closeByLine) const
{
    QPainterPath p;
    p.setFillRule(mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const size_t n = points_.size();
    QPointF start;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t t = types_[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) {
            p.moveTo(points_[i]);
            start = points_[i];
        } else if (t == PT_BEZIERTO && i + 2 < n) {
            p.cubicTo(points_[i], points_[i + 1], points_[i + 2]);
            i += 2;
        } else {
            p.lineTo(points_[i]);
        }
        if (types_[i] & PT_CLOSEFIGURE) {
            if (closeByLine)
                p.lineTo(start);
            else
                p.closeSubpath();
        }
    }
    return p;
}

// Turns a device rectangle into the box through its outermost pixels: edges may come in either
// order, and right and bottom are excluded. From 0 to 10 gives 0 to 9, and an inset of 1.5 makes
// that 1.5 to 7.5. The arithmetic is in doubles, so extreme coordinates cannot overflow.
QRectF ShapeBox(int32_t l, int32_t t, int32_t r, int32_t b, double inset)
{
    double x1 = l, y1 = t, x2 = r, y2 = b;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x2 -= 1;
    y2 -= 1;
    if (inset > 0) {
        x1 += inset;
        y1 += inset;
        x2 -= inset;
        y2 -= inset;
        // An inset larger than half the box would turn it inside out, so the box shrinks to its
        // middle: 0 to 2 with an inset of 2 becomes 1 to 1.
        if (x2 < x1)
            x1 = x2 = (x1 + x2) / 2;
        if (y2 < y1)
            y1 = y2 = (y1 + y2) / 2;
    }
    // Without an inset, equal edges still leave the far side one below the near one; the maximum
    // turns that into a width of zero.
    return QRectF(QPointF(x1, y1), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

namespace {

// Point of the ellipse at parametric angle A (counter-clockwise on the
// screen, y growing downwards).
QPointF ellipsePoint(const QPointF& c, double rx, double ry, double a)
{
    return QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
}

// Appends Bezier pieces of at most a quarter turn from angle A0 through Sweep.
void addEllipticArc(TGdiPath& path, const QPointF& c, double rx, double ry, double a0, double sweep)
{
    // The small subtraction absorbs rounding error, so that a full turn gives four pieces and not
    // five. A sweep of zero still gives one.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // The control distance for this step as a share of the radius, about 0.5523 for a quarter
    // turn. It has the sign of the step, so clockwise arcs get their control points on the correct
    // side without a separate case.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const QPointF p0 = ellipsePoint(c, rx, ry, a);
        const QPointF p3 = ellipsePoint(c, rx, ry, b);
        // Tangent of the parametric curve: (-rx sin a, -ry cos a).
        const QPointF c1(p0.x() - k * rx * std::sin(a), p0.y() - k * ry * std::cos(a));
        const QPointF c2(p3.x() + k * rx * std::sin(b), p3.y() + k * ry * std::cos(b));
        path.BezierTo(c1, c2, p3, p0);
        a = b;
    }
}

} // namespace

void AddEllipseFigure(TGdiPath& path, const QRectF& box)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // Starts at the rightmost point and runs counter-clockwise through four quarter curves, 13
    // points in all.
    path.MoveTo(ellipsePoint(c, rx, ry, 0));
    addEllipticArc(path, c, rx, ry, 0, 2 * kPi);
    path.CloseFigure();
}

void AddRectangleFigure(TGdiPath& path, const QRectF& box)
{
    path.MoveTo(box.topLeft());
    path.LineTo(box.topRight(), {});
    path.LineTo(box.bottomRight(), {});
    path.LineTo(box.bottomLeft(), {});
    path.CloseFigure();
}

void AddRoundRectFigure(TGdiPath& path, const QRectF& box, double w, double h)
{
    // W and H are the full axes of the corner ellipse, so half of each is the radius, limited to
    // half the box: in a box 10 wide, a W of 30 gives 5. The box must not have a negative size, as
    // clamp needs its lower bound below or equal to its upper one.
    const double rx = std::clamp(std::abs(w) / 2, 0.0, box.width() / 2);
    const double ry = std::clamp(std::abs(h) / 2, 0.0, box.height() / 2);
    if (rx <= 0 || ry <= 0) {
        AddRectangleFigure(path, box);
        return;
    }
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    const double kx = rx * kQuarter, ky = ry * kQuarter;
    // Runs clockwise from the right end of the top edge; the top edge itself is the side that the
    // close supplies.
    path.MoveTo(QPointF(r - rx, t));
    path.BezierTo(QPointF(r - rx + kx, t), QPointF(r, t + ry - ky), QPointF(r, t + ry), {});
    path.LineTo(QPointF(r, b - ry), {});
    path.BezierTo(QPointF(r, b - ry + ky), QPointF(r - rx + kx, b), QPointF(r - rx, b), {});
    path.LineTo(QPointF(l + rx, b), {});
    path.BezierTo(QPointF(l + rx - kx, b), QPointF(l, b - ry + ky), QPointF(l, b - ry), {});
    path.LineTo(QPointF(l, t + ry), {});
    path.BezierTo(QPointF(l, t + ry - ky), QPointF(l + rx - kx, t), QPointF(l + rx, t), {});
    path.CloseFigure();
}

void AddArcFigure(TGdiPath& path, const QRectF& box, QPointF p1, QPointF p2, bool clockwise, TArcKind kind)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // The parametric angle of the point where a radial meets the ellipse:
    // scale the radial by the other axis so no division by a zero radius occurs.
    auto angleOf = [&](QPointF p) {
        // This is the angle in the ellipse's own parameter, not the one seen on the screen. With
        // radii 20 and 10, a point 20 right of and 10 above the centre gives (200, 200) and so 45
        // degrees. A point on the centre has no direction and counts as angle 0.
        const double dx = (p.x() - c.x()) * ry, dy = -(p.y() - c.y()) * rx;
        return (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
    };
    const double a1 = angleOf(p1);
    const double a2 = angleOf(p2);
    // The plain difference may have the wrong sign for the direction. From 90 to 0 degrees it is
    // -90, which becomes 270 counter-clockwise and stays -90 clockwise. Equal angles give a full
    // turn, and the limits trim the tiny excess that the tolerance lets through.
    double sweep = a2 - a1;
    if (!clockwise) {
        while (sweep <= 1e-12)
            sweep += 2 * kPi;
        if (sweep > 2 * kPi)
            sweep = 2 * kPi;
    } else {
        while (sweep >= -1e-12)
            sweep -= 2 * kPi;
        if (sweep < -2 * kPi)
            sweep = -2 * kPi;
    }
    path.MoveTo(ellipsePoint(c, rx, ry, a1));
    addEllipticArc(path, c, rx, ry, a1, sweep);
    // A pie goes through the centre before closing and a chord closes straight across; any other
    // kind stays an open arc.
    if (kind == akPie) {
        path.LineTo(c, {});
        path.CloseFigure();
    } else if (kind == akChord) {
        path.CloseFigure();
    }
}

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(unsigned rgb)
{
    // Qt packs red above green above blue, so 0xFF102030 gives red 0x10, green 0x20 and blue 0x30.
    // The alpha byte is discarded.
    return RGB(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
               static_cast<uint8_t>(rgb & 0xFF));
}

// The pixels a fill of P covers, as a region: what the painter fills, by the
// regions' one rule (pixel centres inside). Curves are flattened first.
QRegion RegionOfPath(const QPainterPath& path)
{
    // Regions stay within ±65536 pixels: a region is a list of scan-line
    // bands, and a shape millions of pixels high would take that many.
    constexpr double kLimit = 65536;
    if (path.isEmpty())
        return QRegion();
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    // The path's own fill rule decides how overlaps count, so the mode given to ToPainterPath
    // carries over into the region. Anything outside the limit is cut off.
    return ScanPolygons(polygons, path.fillRule(), QRectF(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit));
}

// Lengths of dash and gap in turn, starting with a dash: 18 on and 6 off repeats every 24. Solid,
// clear and inside-frame pens all give an empty list, so the caller has to tell those apart by the
// style itself.
std::vector<double> CosmeticDashes(TPenStyle style)
{
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

} // namespace orvane
