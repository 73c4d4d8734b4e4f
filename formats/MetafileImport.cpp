// The metafile import: a Windows or enhanced metafile turned into editable
// figures of a drawing. The converter walks the enhanced records with a
// state of its own (pens, brushes, fonts, the mapping, the current path) and
// makes lines, polylines, Bezier polylines, ellipses, rectangles, arcs, texts
// and pictures aside; they go into the drawing together, are grouped and the
// group is placed.
//
// The metafile may come from any program: records that do not fit their
// sizes are skipped, the object table keeps the latest object per index
// without a limit, saved states are capped and a restore beyond them is
// ignored, and every division has a guard.

#include "formats/MetafileImport.h"

#include "document/DrawingChange.h"
#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureStyle.h"
#include "figures/Layer.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/WMFObject.h"
#include "platform/Bitmap.h"
#include "platform/BlitGeometry.h"
#include "platform/CodePages.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace orvane {

namespace {

// Saved states deeper than this are not kept; their restores are ignored.
constexpr size_t MaxSavedStates = 1024;
// Points closer than this (mm) are the same point when a path closes.
constexpr double SamePoint = 0.02;
// Charset of the texts made (the converter's own choice, kept).
constexpr int TextCharset = 162;

// Pens are held to this width (pixels at DotsPerMilOrig per millimetre).
constexpr int MaxPenWidth = 4096;

// The pen before the metafile selects one: no line.
constexpr TStroke NoPen{1, psClear, clBlack};

struct TFontState {
    std::string Name;
    double Height = 0; // logical units, as the record gives it
};

// One created object of the metafile.
struct TObjectEntry {
    enum TKind { okPen, okBrush, okFont } Kind = okPen;
    TStroke Pen = NoPen;
    TFill Brush;
    TFontState Font;
};

// What SAVEDC keeps and RESTOREDC gives back.
struct TDrawState {
    TStroke Pen = NoPen;
    TFill Brush; // clear, white
    TFontState Font;
    uint32_t MapMode = MM_TEXT;
    XFORM World;
    double WindowExtX = 1, WindowExtY = 1, ViewportExtX = 1, ViewportExtY = 1;
    double WindowOrgX = 0, WindowOrgY = 0, ViewportOrgX = 0, ViewportOrgY = 0;
};

int brushStyleOf(uint32_t style, uint32_t hatch)
{
    switch (style) {
    case BS_NULL: return bsClear;
    case BS_HATCHED: return hatch <= HS_DIAGCROSS ? bsHorizontal + int(hatch) : bsSolid;
    default: return bsSolid;
    }
}

bool samePoint(const TDoublePoint& a, const TDoublePoint& b)
{
    return std::abs(a.X - b.X) <= SamePoint && std::abs(a.Y - b.Y) <= SamePoint;
}

bool finite(const TDoublePoint& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Converts one metafile into figures made aside.
class TMetafileConverter {
public:
    TMetafileConverter(TDrawingModel& drawing, TLayer* layer, double q, double dotsPerMil)
        : drawing_(drawing), layer_(layer), q_(q), dotsPerMil_(dotsPerMil)
    {
    }

    void Run(const TMetafile& metafile)
    {
        EnumerateRecords(metafile, [this](const TEmfRecord& r, size_t) {
            if (r.Type() == EMR_EOF) {
                flushPath();
                return false;
            }
            if (!EmfRecordFits(r))
                return true;
            try {
                apply(r);
            } catch (const EMetafileError&) {
                // A record whose fields cannot be read is skipped.
            }
            return true;
        });
        // A file without its end-of-file record still ends its path.
        flushPath();
    }

    TOwnedFigureList& Figures() { return figures_; }

private:
    // ---- mapping ------------------------------------------------------------------------

    // Millimetres per logical unit on each axis, signed: positive when the
    // axis runs right or down on the device.
    double scaleX() const
    {
        switch (s_.MapMode) {
        case MM_LOMETRIC: return 0.1;
        case MM_HIMETRIC: return 0.01;
        case MM_LOENGLISH: return 0.254;
        case MM_HIENGLISH: return 0.0254;
        case MM_TWIPS: return 25.4 / 1440;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: return s_.ViewportExtX / s_.WindowExtX / q_;
        default: return 1 / q_;
        }
    }
    double scaleY() const
    {
        switch (s_.MapMode) {
        case MM_LOMETRIC:
        case MM_HIMETRIC:
        case MM_LOENGLISH:
        case MM_HIENGLISH:
        case MM_TWIPS: return -scaleX();
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: return s_.ViewportExtY / s_.WindowExtY / q_;
        default: return 1 / q_;
        }
    }

    // A logical point in the drawing's millimetres. The shear terms of the
    // world transform are not applied.
    TDoublePoint point(double x, double y) const
    {
        const double wx = x * s_.World.eM11 + s_.World.eDx;
        const double wy = y * s_.World.eM22 + s_.World.eDy;
        // Device millimetres: x to the right, y down.
        const double dx = (wx - s_.WindowOrgX) * scaleX() + s_.ViewportOrgX / q_;
        const double dy = (wy - s_.WindowOrgY) * scaleY() + s_.ViewportOrgY / q_;
        TDoublePoint p;
        p.X = drawing_.HorizontalZero() == hzRight ? drawing_.WorkWidth() - dx : dx;
        p.Y = drawing_.VerticalZero() == vzBottom ? drawing_.WorkHeight() - dy : dy;
        return p;
    }
    TDoublePoint point(const TPoint& p) const { return point(p.X, p.Y); }

    // A point in the metafile's device units (region data) in the drawing's millimetres.
    TDoublePoint devicePoint(double x, double y) const
    {
        TDoublePoint p;
        p.X = drawing_.HorizontalZero() == hzRight ? drawing_.WorkWidth() - x / q_ : x / q_;
        p.Y = drawing_.VerticalZero() == vzBottom ? drawing_.WorkHeight() - y / q_ : y / q_;
        return p;
    }

    double lengthY(double v) const { return std::abs(v * s_.World.eM22 * scaleY()); }

    // The current pen with its width, given in logical units, through the
    // mapping into the drawing's pen units (pixels at DotsPerMilOrig per
    // millimetre). A width that maps to within a tenth of itself stays as
    // written: the program's own metafiles are drawn at about that scale,
    // and their pens come back as they were.
    TStroke pen() const
    {
        TStroke stroke = s_.Pen;
        if (stroke.Width <= 0)
            return stroke;
        const double factor = std::abs(s_.World.eM11 * scaleX()) * dotsPerMil_;
        if (!std::isfinite(factor) || std::abs(factor - 1) <= 0.1)
            return stroke;
        stroke.Width = std::clamp(Round(stroke.Width * factor), 1, MaxPenWidth);
        return stroke;
    }

    // ---- making figures -------------------------------------------------------------------

    TCreation creation() const { return {layer_, true, drawing_.Services()}; }

    TFigure* add(std::unique_ptr<TFigure> figure)
    {
        if (!figure)
            return nullptr;
        TFigure* raw = figure.get();
        figures_.push_back(std::move(figure));
        return raw;
    }

    TPolyline* polyline(const TDoublePointArr& points, bool closed)
    {
        if (points.size() < 2 || !std::all_of(points.begin(), points.end(), finite))
            return nullptr;
        return static_cast<TPolyline*>(add(TPolyline::Create(points, pen(), s_.Brush, 0, closed, creation())));
    }

    // A Bezier polyline through the chain's nodes 0, 3, 6, ...; closed when
    // the first and last nodes are exactly equal; a segment whose controls
    // lie on its ends is straight.
    void bezier(const TDoublePointArr& chain)
    {
        if (chain.size() < 4 || chain.size() % 3 != 1 || !std::all_of(chain.begin(), chain.end(), finite))
            return;
        const bool closed = chain.front().X == chain.back().X && chain.front().Y == chain.back().Y;
        auto made = TPolyline::CreateFromBezierChain(chain, pen(), s_.Brush, 0, closed, creation());
        if (!made)
            return;
        const size_t segments = (chain.size() - 1) / 3;
        for (size_t k = 0; k < segments; ++k) {
            const TDoublePoint& a = chain[3 * k];
            const TDoublePoint& c1 = chain[3 * k + 1];
            const TDoublePoint& c2 = chain[3 * k + 2];
            const TDoublePoint& b = chain[3 * k + 3];
            if (c1.X == a.X && c1.Y == a.Y && c2.X == b.X && c2.Y == b.Y)
                made->SetSegmentType(int(k) + 1, stLine);
        }
        lastBezier_ = made.get();
        add(std::move(made));
    }

    // The path so far (MOVETO, LINETO, POLYLINETO, POLYBEZIERTO) as one
    // polyline, its curves kept: outline only unless a path record fills it,
    // fill only when the record does not stroke it (a fill of no area makes
    // nothing). It is closed when it ends where it started.
    void flushPath(bool filled = false, bool stroked = true)
    {
        const size_t nodes = path_.empty() ? 0 : (path_.size() - 1) / 3 + 1;
        if (nodes > 1 && std::all_of(path_.begin(), path_.end(), finite) && (stroked || nodes > 2 || curved_)) {
            TDoublePointArr chain = path_;
            const bool closed = samePoint(chain.front(), chain.back());
            const TStroke stroke = stroked ? pen() : TStroke{0, psClear, s_.Pen.Color};
            const TFill fill = filled ? s_.Brush : TFill{bsClear, clWhite};
            if (!curved_) {
                TDoublePointArr points;
                for (size_t i = 0; i < chain.size(); i += 3)
                    points.push_back(chain[i]);
                if (closed)
                    points.pop_back();
                if (points.size() >= 2)
                    add(TPolyline::Create(points, stroke, fill, 0, closed || filled, creation()));
            } else {
                if (closed)
                    chain.back() = chain.front();
                if (auto made = TPolyline::CreateFromBezierChain(chain, stroke, fill, 0, closed || filled, creation())) {
                    for (size_t k = 0; 3 * k + 3 < chain.size(); ++k)
                        if (straight_[k])
                            made->SetSegmentType(int(k) + 1, stLine);
                    add(std::move(made));
                }
            }
        }
        if (!path_.empty())
            path_.resize(1);
        straight_.clear();
        curved_ = false;
    }

    // The path goes on from the current position.
    void startPath()
    {
        if (path_.empty()) {
            path_.push_back(current_);
            straight_.clear();
            curved_ = false;
        }
    }
    // By value: the point may be one of the path's own (a figure closed back
    // to its start), which growing the path moves.
    void lineTo(const TDoublePoint p)
    {
        startPath();
        const TDoublePoint from = path_.back();
        path_.insert(path_.end(), {from, p, p});
        straight_.push_back(true);
        current_ = p;
    }
    void curveTo(const TDoublePoint c1, const TDoublePoint c2, const TDoublePoint p)
    {
        startPath();
        path_.insert(path_.end(), {c1, c2, p});
        straight_.push_back(false);
        curved_ = true;
        current_ = p;
    }

    void text(const TDoublePoint& at, const std::u16string& chars)
    {
        std::string s = Utf16ToUtf8(chars);
        const auto first = s.find_first_not_of(' ');
        if (first == std::string::npos)
            return;
        s = s.substr(first, s.find_last_not_of(' ') - first + 1);
        // Height 0 asks for the default size.
        const double height = s_.Font.Height != 0 ? lengthY(s_.Font.Height) : drawing_.DefaultTextHeight();
        if (!finite(at) || !std::isfinite(height))
            return;
        add(TText::Create(s, at, {height, 1.0, s_.Font.Name, TextCharset, clBlack}, creation()));
    }

    void picture(const TEmfRecord& r)
    {
        TEmrBitmap b;
        if (!ReadBitmapRecord(r, b))
            return;
        if (b.Image.isNull()) {
            // A blit of the brush alone: a filled box without outline.
            if (b.Rop != PATCOPY)
                return;
            const TDoublePoint p1 = point(b.XDest, b.YDest);
            const TDoublePoint p2 = point(double(b.XDest) + b.CxDest, double(b.YDest) + b.CyDest);
            if (finite(p1) && finite(p2))
                add(TRectangle::Create(p1, p2, {0, psClear, s_.Brush.Color}, s_.Brush, creation()));
            return;
        }
        picture(b.Image, SourceWithin(b.XSrc, b.YSrcTop, b.CxSrc, b.CySrc, b.Image.size()), point(b.XDest, b.YDest),
                point(double(b.XDest) + b.CxDest, double(b.YDest) + b.CyDest), r.Type() == EMR_TRANSPARENTBLT);
    }

    void maskedPicture(const TEmfRecord& r)
    {
        TEmrMaskedBitmap b;
        if (!ReadMaskedBitmapRecord(r, b) || b.Image.isNull())
            return;
        const QRect part = SourceWithin(b.XSrc, b.YSrc, b.CxSrc, b.CySrc, b.Image.size());
        if (r.Type() == EMR_MASKBLT) {
            picture(b.Image, part, point(b.XDest, b.YDest),
                    point(double(b.XDest) + b.CxDest, double(b.YDest) + b.CyDest), false);
            return;
        }
        // The parallelogram's box.
        const TPoint* c = b.Corners;
        const double xs[4] = {double(c[0].X), double(c[1].X), double(c[2].X), double(c[1].X) + c[2].X - c[0].X};
        const double ys[4] = {double(c[0].Y), double(c[1].Y), double(c[2].Y), double(c[1].Y) + c[2].Y - c[0].Y};
        picture(b.Image, part, point(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4)),
                point(*std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)), false);
    }

    // The part Part of Image (the whole when empty) as a picture filling
    // the box from P1 to P2.
    void picture(const QImage& image, const QRect& part, const TDoublePoint& p1, const TDoublePoint& p2,
                 bool transparent)
    {
        if (!finite(p1) || !finite(p2))
            return;
        QImage source = image;
        if (!part.isEmpty() && part != source.rect())
            source = source.copy(part);
        const TBitmap bitmap(source);
        auto made = TBMPObject::CreateFromBitmap(bitmap, std::min(p1.X, p2.X), std::max(p1.Y, p2.Y), layer_, true,
                                                 drawing_.Services());
        if (!made)
            return;
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        made->GetExtent(maxX, maxY, minX, minY);
        const double w = std::abs(p2.X - p1.X), h = std::abs(p2.Y - p1.Y);
        if (maxX - minX > 0 && maxY - minY > 0 && w > 0 && h > 0) {
            made->Scale(DoublePoint(minX, minY), w / (maxX - minX), h / (maxY - minY));
            made->GetExtent(maxX, maxY, minX, minY);
            made->Move(std::min(p1.X, p2.X) - minX, std::min(p1.Y, p2.Y) - minY);
        }
        if (transparent)
            made->SetTransparent(true);
        add(std::move(made));
    }

    // ---- records ---------------------------------------------------------------------------

    TDoublePointArr points(const std::vector<TPoint>& in, size_t from = 0, size_t count = SIZE_MAX) const
    {
        TDoublePointArr out;
        const size_t end = std::min(in.size(), count == SIZE_MAX ? in.size() : from + count);
        out.reserve(end > from ? end - from : 0);
        for (size_t i = from; i < end; ++i)
            out.push_back(point(in[i]));
        return out;
    }

    void arc(const TEmfRecord& r)
    {
        const TEmrArc a = DecodeArc(r);
        const TDoublePoint p1 = point(a.Box.Left, a.Box.Top), p2 = point(a.Box.Right, a.Box.Bottom);
        const TDoublePoint c = DoublePoint((p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2);
        const TDoublePoint s = point(a.Start), e = point(a.End);
        const double radius = std::abs(p2.X - p1.X) / 2;
        if (!finite(c) || !finite(s) || !finite(e) || !std::isfinite(radius))
            return;
        const TArcStyle style = r.Type() == EMR_PIE ? asPie : r.Type() == EMR_CHORD ? asChord : asOpen;
        add(TArc::Create(c, radius, std::atan2(s.Y - c.Y, s.X - c.X), std::atan2(e.Y - c.Y, e.X - c.X), style, pen(),
                         s_.Brush, creation()));
    }

    // Each rectangle of a region record as a rectangle figure: filled with
    // Brush, or outlined in it.
    void region(const TEmfRecord& r, const TFill& brush, bool outline)
    {
        const TEmrRegion g = DecodeRegion(r);
        for (const TRect& rc : g.Rects) {
            const TDoublePoint p1 = devicePoint(rc.Left, rc.Top), p2 = devicePoint(rc.Right, rc.Bottom);
            if (!finite(p1) || !finite(p2) || rc.IsEmpty())
                continue;
            if (outline)
                add(TRectangle::Create(p1, p2, {std::max(1, pen().Width), psSolid, brush.Color}, {bsClear, clWhite},
                                       creation()));
            else
                add(TRectangle::Create(p1, p2, {0, psClear, brush.Color}, brush, creation()));
        }
    }

    // The brush of a region record: an own brush object or a stock one.
    std::optional<TFill> regionBrush(uint32_t index) const
    {
        if (index & EMF_STOCK_OBJECT) {
            static const TColor stock[] = {clWhite, clSilver, clGray, RGB(0x40, 0x40, 0x40), clBlack};
            const uint32_t n = index & ~EMF_STOCK_OBJECT;
            if (n < 5)
                return TFill{bsSolid, stock[n]};
            if (n == NULL_BRUSH)
                return TFill{bsClear, clWhite};
            return std::nullopt;
        }
        const auto it = objects_.find(index);
        if (it == objects_.end() || it->second.Kind != TObjectEntry::okBrush)
            return std::nullopt;
        return it->second.Brush;
    }

    void select(uint32_t index)
    {
        const auto it = objects_.find(index);
        if (it == objects_.end())
            return; // stock objects and unknown indices change nothing
        switch (it->second.Kind) {
        case TObjectEntry::okPen: s_.Pen = it->second.Pen; break;
        case TObjectEntry::okBrush: s_.Brush = it->second.Brush; break;
        case TObjectEntry::okFont: s_.Font = it->second.Font; break;
        }
    }

    void setExtent(const TEmfRecord& r, double& x, double& y)
    {
        // A zero extent stands for 1: the mapping stays finite.
        const int32_t cx = r.I32(8), cy = r.I32(12);
        x = cx == 0 ? 1 : cx;
        y = cy == 0 ? 1 : cy;
    }

    void apply(const TEmfRecord& r)
    {
        switch (r.Type()) {
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16: bezier(points(DecodePoly(r).Points)); break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            // The curves go on the current path, so that a figure drawn as
            // curves and lines from one MOVETO (a circle in four quarters)
            // comes in as one polyline.
            const TEmrPoly p = DecodePoly(r);
            if (p.Points.empty() || p.Points.size() % 3 != 0)
                break;
            const TDoublePointArr rest = points(p.Points);
            for (size_t i = 0; i + 2 < rest.size(); i += 3)
                curveTo(rest[i], rest[i + 1], rest[i + 2]);
            break;
        }
        case EMR_POLYGON:
        case EMR_POLYGON16:
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            polyline(points(DecodePoly(r).Points), r.Type() == EMR_POLYGON || r.Type() == EMR_POLYGON16);
            break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
            for (const TDoublePoint& p : points(DecodePoly(r).Points))
                lineTo(p);
            break;
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16: {
            const TEmrPolyPoly p = DecodePolyPoly(r);
            const bool closed = r.Type() == EMR_POLYPOLYGON || r.Type() == EMR_POLYPOLYGON16;
            size_t at = 0;
            for (uint32_t n : p.Counts) {
                polyline(points(p.Points, at, n), closed);
                at += n;
            }
            break;
        }
        case EMR_MOVETOEX:
            flushPath();
            current_ = point(r.PointL(8));
            path_.assign(1, current_);
            straight_.clear();
            curved_ = false;
            break;
        case EMR_LINETO:
            // Without a MOVETO the line starts at the current position.
            lineTo(point(r.PointL(8)));
            break;
        case EMR_CLOSEFIGURE:
            // A path goes back to its start; without one, the last Bezier
            // polyline made closes.
            if (path_.size() > 1) {
                if (!samePoint(path_.front(), path_.back()))
                    lineTo(path_.front());
            } else if (lastBezier_) {
                lastBezier_->SetClosed(true);
            }
            break;
        case EMR_ELLIPSE: {
            const TRect box = r.RectL(8);
            const TDoublePoint p1 = point(box.Left, box.Top), p2 = point(box.Right, box.Bottom);
            if (!finite(p1) || !finite(p2))
                break;
            add(TEllipse::Create(DoublePoint((p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2), std::abs(p2.X - p1.X) / 2,
                                 std::abs(p2.Y - p1.Y) / 2, 0, pen(), s_.Brush, creation()));
            break;
        }
        case EMR_RECTANGLE:
        case EMR_ROUNDRECT: {
            const TRect box = r.RectL(8);
            const TDoublePoint p1 = point(box.Left, box.Top), p2 = point(box.Right, box.Bottom);
            if (!finite(p1) || !finite(p2))
                break;
            add(TRectangle::Create(p1, p2, pen(), s_.Brush, creation()));
            break;
        }
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_CHORD:
        case EMR_PIE: arc(r); break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            const TEmrFont f = DecodeFont(r);
            TObjectEntry e;
            e.Kind = TObjectEntry::okFont;
            e.Font.Name = f.FaceName;
            e.Font.Height = f.Height;
            objects_[f.Index] = e;
            break;
        }
        case EMR_EXTTEXTOUTW:
        case EMR_EXTTEXTOUTA: {
            const TEmrExtTextOut t = DecodeExtTextOut(r);
            if (t.Options & ETO_GLYPH_INDEX)
                break; // glyph numbers, no characters
            text(point(t.Reference), t.Text);
            break;
        }
        case EMR_POLYTEXTOUTW:
        case EMR_POLYTEXTOUTA:
            for (const TEmrExtTextOut& t : DecodePolyTextOut(r))
                if (!(t.Options & ETO_GLYPH_INDEX))
                    text(point(t.Reference), t.Text);
            break;
        case EMR_FILLRGN:
            if (const auto brush = regionBrush(DecodeRegion(r).Brush))
                region(r, *brush, false);
            break;
        case EMR_PAINTRGN: region(r, s_.Brush, false); break;
        case EMR_FRAMERGN:
            if (const auto brush = regionBrush(DecodeRegion(r).Brush))
                region(r, *brush, true);
            break;
        case EMR_FILLPATH: flushPath(true, false); break;
        case EMR_STROKEANDFILLPATH: flushPath(true); break;
        case EMR_STROKEPATH: flushPath(false); break;
        case EMR_MASKBLT:
        case EMR_PLGBLT: maskedPicture(r); break;
        case EMR_CREATEPEN:
        case EMR_EXTCREATEPEN: {
            const TEmrPen p = DecodePen(r);
            TObjectEntry e;
            e.Kind = TObjectEntry::okPen;
            e.Pen.Color = p.Color;
            e.Pen.Width = std::max(0, p.Width);
            e.Pen.Style = p.Extended ? psSolid : int(p.Style & PS_STYLE_MASK);
            if (e.Pen.Style > psInsideFrame)
                e.Pen.Style = psSolid;
            if (p.Width == 0 && !p.Extended)
                e.Pen.Style = psClear;
            objects_[p.Index] = e;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const TEmrBrush b = DecodeBrush(r);
            TObjectEntry e;
            e.Kind = TObjectEntry::okBrush;
            e.Brush.Style = brushStyleOf(b.Style, b.Hatch);
            e.Brush.Color = b.Color;
            objects_[b.Index] = e;
            break;
        }
        case EMR_SELECTOBJECT: select(r.U32(8)); break;
        case EMR_DELETEOBJECT: objects_.erase(r.U32(8)); break;
        case EMR_SAVEDC:
            if (saved_.size() < MaxSavedStates)
                saved_.push_back(s_);
            else
                ++lostSaves_;
            break;
        case EMR_RESTOREDC: {
            const int64_t rel = r.I32(8);
            // Only a step back to a state that was saved.
            if (rel >= 0 || -rel > int64_t(saved_.size() + lostSaves_))
                break;
            const int64_t back = -rel;
            if (back <= int64_t(lostSaves_)) {
                lostSaves_ -= size_t(back);
                break;
            }
            const size_t keep = saved_.size() - size_t(back - int64_t(lostSaves_));
            lostSaves_ = 0;
            s_ = saved_[keep];
            saved_.resize(keep);
            break;
        }
        case EMR_SETMAPMODE: {
            const uint32_t mode = r.U32(8);
            if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC)
                s_.MapMode = mode;
            break;
        }
        case EMR_SETWINDOWEXTEX: setExtent(r, s_.WindowExtX, s_.WindowExtY); break;
        case EMR_SETVIEWPORTEXTEX: setExtent(r, s_.ViewportExtX, s_.ViewportExtY); break;
        case EMR_SETWINDOWORGEX:
            s_.WindowOrgX = r.I32(8);
            s_.WindowOrgY = r.I32(12);
            break;
        case EMR_SETVIEWPORTORGEX:
            s_.ViewportOrgX = r.I32(8);
            s_.ViewportOrgY = r.I32(12);
            break;
        case EMR_SETWORLDTRANSFORM: s_.World = DecodeXform(r, 8); break;
        case EMR_MODIFYWORLDTRANSFORM: {
            const XFORM x = DecodeXform(r, 8);
            switch (r.U32(32)) {
            case MWT_IDENTITY: s_.World = XFORM(); break;
            case MWT_LEFTMULTIPLY: s_.World = multiply(x, s_.World); break;
            case MWT_RIGHTMULTIPLY: s_.World = multiply(s_.World, x); break;
            default: break;
            }
            break;
        }
        case EMR_STRETCHDIBITS:
        case EMR_SETDIBITSTODEVICE:
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_TRANSPARENTBLT:
        case EMR_ALPHABLEND: picture(r); break;
        default: break;
        }
    }

    // A then B (row vectors, as the metafile's transforms combine).
    static XFORM multiply(const XFORM& a, const XFORM& b)
    {
        XFORM m;
        m.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
        m.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
        m.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
        m.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
        m.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
        m.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
        return m;
    }

    TDrawingModel& drawing_;
    TLayer* layer_;
    const double q_;
    const double dotsPerMil_;
    TDrawState s_;
    std::map<uint32_t, TObjectEntry> objects_;
    std::vector<TDrawState> saved_;
    // Saves past the cap: their restores only count them down.
    size_t lostSaves_ = 0;
    TDoublePoint current_;
    // The current path as a Bezier chain: its start, then two controls and
    // an end per segment; which segments are straight; whether any is not.
    TDoublePointArr path_;
    std::vector<bool> straight_;
    bool curved_ = false;
    TPolyline* lastBezier_ = nullptr;
    TOwnedFigureList figures_;
};

// Device units of the metafile per millimetre: the bounds over the frame,
// else the reference device's resolution; 0 when neither is usable.
double deviceScale(const TMetafileHeader& h)
{
    const double bounds = std::abs(double(h.Bounds.Right) - h.Bounds.Left);
    const double frame = std::abs(double(h.Frame.Right) - h.Frame.Left) / 100;
    double q = frame > 0 ? bounds / frame : 0;
    if (!(q > 0) || !std::isfinite(q))
        q = h.PixelsPerMMX();
    return q > 0 && std::isfinite(q) ? q : 0;
}

} // namespace

TFigure* ImportMetafile(TDrawingModel& drawing, const TMetafile& metafile, const TImportRequest& request)
{
    TLayer* target = drawing.LayerOrBase(request.Layer);
    const double q = deviceScale(metafile.Header());
    drawing.DeselectAll(0);
    if (q <= 0 || !target)
        return nullptr;

    TMetafileConverter converter(drawing, target, q, request.DotsPerMil);
    converter.Run(metafile);
    TOwnedFigureList& made = converter.Figures();
    if (made.empty())
        return nullptr;
    // The figures go in as one group, placed before it joins the drawing.
    auto group = TFigureGrp::Create(target, drawing.Services());
    for (auto& figure : made) {
        figure->InDrawing = true;
        group->AddFigure(std::move(figure));
    }
    made.clear();
    group->RecalcFrame();
    group->FrameValid = true;
    group->Diagonal = true;
    TDoubleRect extent;
    group->GetExtentRect(extent);
    double dx, dy;
    if (request.X != -1 || request.Y != -1) {
        dx = request.X - extent.Left;
        dy = request.Y - extent.Top;
    } else {
        dx = drawing.WorkWidth() / 2 - (extent.Left + extent.Right) / 2;
        dy = drawing.WorkHeight() / 2 - (extent.Top + extent.Bottom) / 2;
    }
    if (std::isfinite(dx) && std::isfinite(dy))
        group->Move(dx, dy);

    TDrawingChange change(drawing, ukInsert);
    TFigure* placed = drawing.AddFigureOnLayer(request.Layer, std::move(group), true);
    change.Inserted(placed);
    change.Commit();
    drawing.SetSelectionChangedMark(true);
    return placed;
}

TImportResult ImportMetafileFile(TDrawingModel& drawing, const std::string& fileName, const TImportRequest& request)
{
    TImportResult result;
    if (request.Metafile) {
        result.Read = true;
        result.Group = ImportMetafile(drawing, *request.Metafile, request);
        return result;
    }
    TMetafile metafile;
    metafile.LoadFromFile(fileName);
    result.Read = true;
    result.Group = ImportMetafile(drawing, metafile, request);
    return result;
}

} // namespace orvane
