/*
 * Turns canvas calls into log entries while keeping enough device-context state to answer the
 * calls that read it back. A call normally logs first and changes state afterwards, so its entry
 * shows what was in force before it. Drawing calls also feed the path while one is open; the path
 * moves from None to Open to Closed, and the calls that consume it only work once it is Closed.
 * Clip, position, transform and modes live together in one state value, which SaveDC copies along
 * with the drawing objects and RestoreDC puts back.
 */
#include "platform/RecordingCanvas.h"

#include "platform/Bitmap.h"
#include "platform/CanvasState.h"
#include "platform/QtRegion.h"
#include "platform/Round.h"

#include <QPainterPathStroker>
#include <QPolygon>
#include <QString>
#include <QTransform>

namespace orvane {

namespace {

// Limits a 64-bit result to the 32-bit range instead of letting it wrap: 3,000,000,000 becomes
// 2,147,483,647.
int32_t saturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Counts Unicode code points, not bytes or UTF-16 units, so a two-byte "é" and a four-byte emoji
// each count as one character.
int charCount(std::string_view text)
{
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4().size());
}

// Keeps a copy of the points a call was given (none of a null or empty list).
void keepPoints(TCanvasCall& call, const TPoint* points, int count)
{
    if (points && count > 0)
        call.points.assign(points, points + count);
}

} // namespace

TRecordingCanvas::TRecordingCanvas(TSize size) : size_(size)
{
}

// The returned reference points into the calls_ vector and is valid only until the next entry is
// added or the log is cleared, so callers fill in text, points or matrix at once.
TCanvasCall& TRecordingCanvas::log(std::string op, std::vector<int> args)
{
    TCanvasCall& c = calls_.emplace_back();
    c.op = std::move(op);
    c.args = std::move(args);
    c.pen = pen_;
    c.brush = brush_;
    c.font = font_;
    c.transform = st_.xform;
    c.pos = st_.pos;
    c.bkMode = st_.bkMode;
    c.bkColor = st_.bkColor;
    c.textAlign = st_.textAlign;
    c.charExtra = st_.charExtra;
    c.geometricPens = geometricPens_;
    c.inPath = pathState_ == TPathState::Open;
    c.saveDepth = static_cast<int>(saved_.size());
    return c;
}

// Returns nullptr when query logging is off, so a caller that wants to add to the entry must test
// the result first.
TCanvasCall* TRecordingCanvas::query(std::string op, std::vector<int> args)
{
    return logQueries_ ? &log(std::move(op), std::move(args)) : nullptr;
}

size_t TRecordingCanvas::Count(std::string_view op) const
{
    size_t n = 0;
    for (const TCanvasCall& c : calls_)
        n += c.op == op;
    return n;
}

// The pointers refer to entries inside calls_; logging another call may move them and Clear
// destroys them, so use them before driving the canvas further.
std::vector<const TCanvasCall*> TRecordingCanvas::Find(std::string_view op) const
{
    std::vector<const TCanvasCall*> out;
    for (const TCanvasCall& c : calls_)
        if (c.op == op)
            out.push_back(&c);
    return out;
}

const TCanvasCall* TRecordingCanvas::Last(std::string_view op) const
{
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (op.empty() || it->op == op)
            return &*it;
    return nullptr;
}

std::string TRecordingCanvas::Ops() const
{
    std::string out;
    for (const TCanvasCall& c : calls_) {
        if (!out.empty())
            out += ' ';
        out += c.op;
    }
    return out;
}

// ---- drawing -------------------------------------------------------------------

void TRecordingCanvas::MoveTo(int32_t x, int32_t y)
{
    log("MoveTo", {x, y});
    if (pathState_ == TPathState::Open)
        path_.MoveTo(QPointF(x, y));
    // The position changes after logging: following MoveTo(3, 4), the entry of LineTo(10, 4) has
    // pos 3, 4 and PenPos then gives 10, 4.
    st_.pos = {x, y};
}

void TRecordingCanvas::LineTo(int32_t x, int32_t y)
{
    log("LineTo", {x, y});
    if (pathState_ == TPathState::Open)
        path_.LineTo(QPointF(x, y), QPointF(st_.pos.X, st_.pos.Y));
    st_.pos = {x, y};
}

void TRecordingCanvas::Polyline(const TPoint* points, int count)
{
    keepPoints(log("Polyline"), points, count);
    if (pathState_ == TPathState::Open)
        path_.AddPolyline(points, count);
}

void TRecordingCanvas::Polygon(const TPoint* points, int count)
{
    keepPoints(log("Polygon"), points, count);
    if (pathState_ == TPathState::Open)
        path_.AddPolygon(points, count);
}

void TRecordingCanvas::PolyBezier(const TPoint* points, int count)
{
    keepPoints(log("PolyBezier"), points, count);
    // A Bézier chain is a start point plus three points per curve, so 4, 7 or 10 points are
    // accepted. Other counts are logged with their points but add nothing to the path.
    if (pathState_ == TPathState::Open && points && count >= 4 && (count - 1) % 3 == 0) {
        path_.MoveTo(QPointF(points[0].X, points[0].Y));
        for (int i = 1; i + 2 < count; i += 3)
            path_.BezierTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                           QPointF(points[i + 2].X, points[i + 2].Y), {});
    }
}

// Here the current position is the start, so the count must be a multiple of three. With a bad
// count or null points the entry stays without points and the position does not move.
void TRecordingCanvas::PolyBezierTo(const TPoint* points, int count)
{
    TCanvasCall& c = log("PolyBezierTo");
    if (!points || count < 3 || count % 3 != 0)
        return;
    c.points.assign(points, points + count);
    if (pathState_ == TPathState::Open) {
        // Taken before st_.pos is overwritten below, because the curves begin where the previous
        // call ended.
        const QPointF from(st_.pos.X, st_.pos.Y);
        for (int i = 0; i + 2 < count; i += 3)
            path_.BezierTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                           QPointF(points[i + 2].X, points[i + 2].Y), from);
    }
    st_.pos = points[count - 1];
}

// Shared route of the closed shapes and arcs: logs the arguments, then lets the callback add the
// figure to an open path. The first four arguments must be the box l, t, r, b.
void TRecordingCanvas::shape(const char* op, std::vector<int> args,
                             const std::function<void(TGdiPath&, const QRectF&)>& add)
{
    // Read out before args is moved into the log, after which the vector no longer holds them.
    const int l = args[0], t = args[1], r = args[2], b = args[3];
    log(op, std::move(args));
    if (pathState_ == TPathState::Open)
        add(path_, ShapeBox(l, t, r, b));
}

void TRecordingCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    shape("Ellipse", {l, t, r, b}, [](TGdiPath& p, const QRectF& box) { AddEllipseFigure(p, box); });
}

void TRecordingCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    shape("Rectangle", {l, t, r, b}, [](TGdiPath& p, const QRectF& box) { AddRectangleFigure(p, box); });
}

void TRecordingCanvas::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    shape("RoundRect", {l, t, r, b, w, h},
          [w, h](TGdiPath& p, const QRectF& box) { AddRoundRectFigure(p, box, w, h); });
}

void TRecordingCanvas::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2)
{
    // The arc direction is not among the logged arguments; it is taken from the current state here
    // and passed on to the path figure.
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape("Arc", {l, t, r, b, x1, y1, x2, y2}, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akArc);
    });
}

void TRecordingCanvas::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2)
{
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape("Pie", {l, t, r, b, x1, y1, x2, y2}, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akPie);
    });
}

void TRecordingCanvas::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2)
{
    const bool cw = st_.arcDir == AD_CLOCKWISE;
    shape("Chord", {l, t, r, b, x1, y1, x2, y2}, [=](TGdiPath& p, const QRectF& box) {
        AddArcFigure(p, box, QPointF(x1, y1), QPointF(x2, y2), cw, akChord);
    });
}

void TRecordingCanvas::FillRect(const TRect& rect)
{
    log("FillRect", {rect.Left, rect.Top, rect.Right, rect.Bottom});
}

// Appends the region's box as it is at the time of the call, so the entry stays meaningful if the
// region is later changed or deleted. The handle alone tells 0 apart from a dead handle, as
// neither adds a box.
void TRecordingCanvas::regionArgs(std::vector<int>& args, HRGN region) const
{
    if (region == 0)
        return;
    TRect box;
    if (GetRgnBox(region, box) != RGN_ERROR)
        args.insert(args.end(), {box.Left, box.Top, box.Right, box.Bottom});
}

void TRecordingCanvas::FillRgn(HRGN region)
{
    std::vector<int> args{static_cast<int>(region)};
    regionArgs(args, region);
    log("FillRgn", std::move(args));
}

void TRecordingCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    log("SetPixel", {x, y, color});
}

TColor TRecordingCanvas::GetPixel(int32_t, int32_t) const
{
    return -1;
}

void TRecordingCanvas::SetPolyFillMode(TPolyFillMode mode)
{
    log("SetPolyFillMode", {mode});
    // An unknown mode is logged as given but leaves the mode in force unchanged.
    if (mode == ALTERNATE || mode == WINDING)
        st_.fillMode = mode;
}

void TRecordingCanvas::SetArcDirection(TArcDirection dir)
{
    log("SetArcDirection", {dir});
    if (dir == AD_COUNTERCLOCKWISE || dir == AD_CLOCKWISE)
        st_.arcDir = dir;
}

// ---- text ----------------------------------------------------------------------

int TRecordingCanvas::cellHeight() const
{
    if (font_.Height > 0)
        return font_.Height;
    if (font_.Height < 0)
        return Round(-1.25 * font_.Height);
    return 15;
}

// A Width of zero or less falls back to half the cell height. With Height 20, Width 0 and a
// character extra of 2, each character is 10 + 2 = 12 wide. The sum is made in 64 bits so that a
// huge extra cannot overflow.
int TRecordingCanvas::charWidth() const
{
    const int64_t w = int64_t(font_.Width > 0 ? font_.Width : Round(cellHeight() / 2.0)) + st_.charExtra;
    return static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

void TRecordingCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    log("TextOut", {x, y}).text = std::string(text);
    // Only TA_UPDATECP moves the position, and only horizontally: three characters 10 wide take X
    // from 5 to 35. The x argument plays no part in this.
    if (st_.textAlign & TA_UPDATECP)
        st_.pos.X = saturated(int64_t(st_.pos.X) + int64_t(charCount(text)) * charWidth());
}

void TRecordingCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, std::string_view text,
                                  const int32_t* dx)
{
    std::vector<int> args{x, y, static_cast<int>(options), rect ? 1 : 0};
    if (rect)
        args.insert(args.end(), {rect->Left, rect->Top, rect->Right, rect->Bottom});
    else
        args.insert(args.end(), {0, 0, 0, 0});
    const int n = charCount(text);
    int64_t width = 0;
    if (dx) {
        // dx must hold one advance per code point of the text. These advances replace the
        // synthetic width altogether, including the character extra.
        for (int i = 0; i < n; ++i) {
            args.push_back(dx[i]);
            width += dx[i];
        }
    } else {
        width = int64_t(n) * charWidth();
    }
    log("ExtTextOut", std::move(args)).text = std::string(text);
    if (st_.textAlign & TA_UPDATECP)
        st_.pos.X = saturated(st_.pos.X + width);
}

// Measures the text and returns its total height. The rectangle is logged as passed in and changed
// only under DT_CALCRECT. For "ab\ncde" with a cell height of 20 and characters 10 wide, there are
// two lines, the widest is 30, and the result is 40.
int TRecordingCanvas::DrawText(std::string_view text, TRect& rect, uint32_t flags)
{
    log("DrawText", {rect.Left, rect.Top, rect.Right, rect.Bottom, static_cast<int>(flags)}).text = std::string(text);
    // One line per paragraph; no wrapping in the synthetic metrics.
    int64_t lines = 1, widest = 0, current = 0;
    for (char32_t c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
        // Under DT_SINGLELINE a line feed falls through to the next branch and takes up width like
        // any character; a carriage return never does. Empty text still counts as one line.
        if (c == U'\n' && !(flags & DT_SINGLELINE)) {
            ++lines;
            current = 0;
        } else if (c != U'\r') {
            current += charWidth();
            widest = std::max(widest, current);
        }
    }
    const int total = saturated(lines * cellHeight());
    if (flags & DT_CALCRECT) {
        rect.Right = saturated(int64_t(rect.Left) + widest);
        rect.Bottom = saturated(int64_t(rect.Top) + total);
    }
    return total;
}

// Line breaks are not interpreted here: they count as characters, and the height is one cell.
TSize TRecordingCanvas::TextExtent(std::string_view text)
{
    if (TCanvasCall* c = query("TextExtent"))
        c->text = std::string(text);
    return {saturated(int64_t(charCount(text)) * charWidth()), cellHeight()};
}

TTextMetric TRecordingCanvas::TextMetrics()
{
    query("TextMetrics");
    TTextMetric m;
    m.Height = cellHeight();
    m.Ascent = Round(0.8 * m.Height);
    m.Descent = m.Height - m.Ascent;
    // A negative Height is the character height without leading, so the difference to the cell is
    // the leading: Height -12 gives a cell of 15 and a leading of 3.
    m.InternalLeading = font_.Height < 0 ? m.Height + font_.Height : Round(0.2 * m.Height);
    // charWidth includes the character extra, which is taken off again so that the metrics
    // describe the font alone.
    m.AveCharWidth = charWidth() - st_.charExtra;
    m.MaxCharWidth = 2 * m.AveCharWidth;
    return m;
}

void TRecordingCanvas::SetTextCharacterExtra(int extra)
{
    log("SetTextCharacterExtra", {extra});
    st_.charExtra = extra;
}

void TRecordingCanvas::SetTextAlign(uint32_t align)
{
    log("SetTextAlign", {static_cast<int>(align)});
    st_.textAlign = align;
}

void TRecordingCanvas::SetBkMode(TBkMode mode)
{
    log("SetBkMode", {mode});
    st_.bkMode = mode;
}

void TRecordingCanvas::SetBkColor(TColor color)
{
    log("SetBkColor", {color});
    st_.bkColor = color;
}

// ---- paths ---------------------------------------------------------------------

void TRecordingCanvas::BeginPath()
{
    log("BeginPath");
    // Starting a path discards an earlier one, whether it was still open or already closed.
    path_.Clear();
    pathState_ = TPathState::Open;
}

void TRecordingCanvas::EndPath()
{
    log("EndPath");
    if (pathState_ == TPathState::Open)
        pathState_ = TPathState::Closed;
}

// Clears the path whatever state it is in, so a later GetPath or PathToRegion fails until a new
// path has been begun and ended.
void TRecordingCanvas::dropPath(const char* op)
{
    log(op);
    path_.Clear();
    pathState_ = TPathState::None;
}

void TRecordingCanvas::AbortPath()
{
    dropPath("AbortPath");
}

void TRecordingCanvas::CloseFigure()
{
    log("CloseFigure");
    if (pathState_ == TPathState::Open)
        path_.CloseFigure();
}

void TRecordingCanvas::StrokePath()
{
    dropPath("StrokePath");
}

void TRecordingCanvas::FillPath()
{
    dropPath("FillPath");
}

void TRecordingCanvas::StrokeAndFillPath()
{
    dropPath("StrokeAndFillPath");
}

void TRecordingCanvas::FlattenPath()
{
    log("FlattenPath");
    if (pathState_ == TPathState::Closed)
        path_.Flatten();
}

// Replaces a closed path by the outline of its stroke with the current pen. The path stays Closed,
// so GetPath and PathToRegion can then read the outline.
void TRecordingCanvas::WidenPath()
{
    log("WidenPath");
    if (pathState_ != TPathState::Closed)
        return;
    QPainterPathStroker stroker;
    // A pen of width 0 still needs an outline with some area, so the width is at least 1.
    stroker.setWidth(std::max(1, pen_.Width()));
    // Simplifying merges the overlapping parts of the stroke; the result is closed and flattened
    // below, leaving straight segments.
    const QPainterPath outline = stroker.createStroke(path_.ToPainterPath(st_.fillMode)).simplified();
    path_.Clear();
    path_.AddPainterPath(outline);
    path_.CloseAll();
    path_.Flatten();
}

// Both lists are emptied even when the call fails, so no old content survives. The path is kept
// and can be read again, unlike with PathToRegion.
bool TRecordingCanvas::GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types)
{
    query("GetPath");
    points.clear();
    types.clear();
    if (pathState_ != TPathState::Closed)
        return false;
    for (const QPointF& p : path_.Points())
        points.push_back({Round(p.x()), Round(p.y())});
    types = path_.Types();
    return true;
}

// Uses up the path on success. Without a closed path it returns 0 and leaves an open path to
// continue.
HRGN TRecordingCanvas::PathToRegion()
{
    log("PathToRegion");
    if (pathState_ != TPathState::Closed)
        return 0;
    // The transform and fill mode used are those in force now, not those at the time the figures
    // were added.
    const HRGN region = RegionOfClosedPath(path_, XformToQt(st_.xform), st_.fillMode);
    path_.Clear();
    pathState_ = TPathState::None;
    return region;
}

// ---- clipping ------------------------------------------------------------------

QRegion TRecordingCanvas::surface() const
{
    if (size_.cx > 0 && size_.cy > 0)
        return QRegion(0, 0, size_.cx, size_.cy);
    // Stands for an unbounded surface, used as soon as either dimension is not positive. It runs
    // from -2^28 to 2^28, which leaves room in 32-bit coordinates for adding position and width.
    return QRegion(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
}

// No clip at all counts as a simple region, which differs from a clip that is present but empty.
int TRecordingCanvas::clipKind() const
{
    return st_.clip ? RegionKind(*st_.clip) : SIMPLEREGION;
}

// Handle 0 removes the clip. A dead handle is logged and reported as RGN_ERROR, and the old clip
// stays.
int TRecordingCanvas::SelectClipRgn(HRGN region)
{
    std::vector<int> args{static_cast<int>(region)};
    regionArgs(args, region);
    log("SelectClipRgn", std::move(args));
    if (region == 0) {
        st_.clip.reset();
        return SIMPLEREGION;
    }
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return RGN_ERROR;
    // Stores a copy of the region, so later changes to the handle's region do not alter the clip.
    st_.clip = r->Region();
    return clipKind();
}

int TRecordingCanvas::ExtSelectClipRgn(HRGN region, TRegionCombine mode)
{
    std::vector<int> args{static_cast<int>(region), mode};
    regionArgs(args, region);
    log("ExtSelectClipRgn", std::move(args));
    // Only RGN_COPY accepts handle 0, meaning no clip; the other modes need a live region to
    // combine with.
    if (mode == RGN_COPY) {
        if (region == 0) {
            st_.clip.reset();
            return SIMPLEREGION;
        }
        TRegion* r = RegionFromHandle(region);
        if (!r)
            return RGN_ERROR;
        st_.clip = r->Region();
        return clipKind();
    }
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return RGN_ERROR;
    QRegion combined;
    // Combining into a separate region keeps the old clip intact when the mode is refused. An
    // absent clip takes part as the whole surface.
    if (!CombineClip(st_.clip ? *st_.clip : surface(), r->Region(), mode, combined))
        return RGN_ERROR;
    st_.clip = std::move(combined);
    return clipKind();
}

int TRecordingCanvas::IntersectClipRect(const TRect& rect)
{
    log("IntersectClipRect", {rect.Left, rect.Top, rect.Right, rect.Bottom});
    QRegion area;
    // An empty rectangle leaves area empty, so the clip becomes empty rather than absent and
    // nothing is visible afterwards.
    if (!rect.IsEmpty()) {
        const QTransform t = XformToQt(st_.xform);
        // The clip is kept in device pixels, so the rectangle goes through the world transform
        // first: at scale 2, the edges 1, 1, 5, 5 become 2, 2, 10, 10. Under a rotation mapRect
        // yields the bounding box, so the clip is larger than the turned rectangle.
        const QRectF d = t.mapRect(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
        area = QRegion(EdgesToPixelRect(d));
    }
    const QRegion current = st_.clip ? *st_.clip : surface();
    st_.clip = current.intersected(area);
    return clipKind();
}

int TRecordingCanvas::GetClipRgn(HRGN dest)
{
    query("GetClipRgn", {static_cast<int>(dest)});
    return CopyClipTo(st_.clip, dest);
}

int TRecordingCanvas::GetClipBox(TRect& box)
{
    query("GetClipBox");
    // The transform is passed along because the clip is held in device pixels while the caller
    // expects logical coordinates.
    if (!LogicalClipBox(st_.clip ? *st_.clip : surface(), XformToQt(st_.xform), box))
        return NULLREGION;
    return clipKind();
}

// ---- states and transforms -----------------------------------------------------

int TRecordingCanvas::SaveDC()
{
    // Pushed before logging because the new depth is the logged argument; the entry's saveDepth
    // therefore already includes this save, and the first one shows 1 in both. The path is not
    // part of what is saved.
    saved_.push_back({st_, pen_, brush_, font_, geometricPens_});
    const int depth = static_cast<int>(saved_.size());
    log("SaveDC", {depth});
    return depth;
}

bool TRecordingCanvas::RestoreDC(int saved)
{
    log("RestoreDC", {saved});
    // When the argument matches no saved state, the call is only logged and the current state
    // stays. An open or closed path is unaffected by a restore.
    std::optional<TSaved> s = TakeSavedState(saved_, saved);
    if (!s)
        return false;
    st_ = std::move(s->state);
    pen_ = s->pen;
    brush_ = std::move(s->brush);
    font_ = std::move(s->font);
    geometricPens_ = s->geometric;
    return true;
}

void TRecordingCanvas::SetWorldTransform(const XFORM& xf)
{
    // The entry holds both matrices: transform is the one being replaced and arg the one passed
    // in.
    log("SetWorldTransform").arg = xf;
    st_.xform = xf;
}

void TRecordingCanvas::ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode)
{
    log("ModifyWorldTransform", {mode}).arg = xf;
    ModifyXform(st_.xform, xf, mode);
}

// ---- bitmaps -------------------------------------------------------------------

void TRecordingCanvas::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                                  int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    // Of the source only its size is logged, not its pixels, so the entry does not depend on the
    // bitmap after the call.
    log("StretchBlt", {x, y, w, h, sx, sy, sw, sh, static_cast<int>(rop), src.Width(), src.Height()});
}

void TRecordingCanvas::TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                                      int32_t sy, int32_t sw, int32_t sh, TColor transparent)
{
    log("TransparentBlt", {x, y, w, h, sx, sy, sw, sh, transparent, src.Width(), src.Height()});
}

} // namespace orvane
