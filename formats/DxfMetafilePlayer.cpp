/*
 * Turns the records of an enhanced metafile into DXF figures. Play sends each record up to the end
 * record through PlayRecord, which empties data_ and calls apply; apply either changes the drawing
 * state (transform, current position, selected objects, clip shape, saved states) or fills data_
 * and hands it to the writer. Coordinates go through the world transform first and are then taken
 * relative to the window origin with Y turned upwards. Figures drawn inside a path are taken back
 * out of the writer's list and return only when the path is drawn. Polygons met in a path can
 * become the clip shape, which cuts later lines and turns blits that cover it into fills.
 */
#include "formats/DxfMetafilePlayer.h"

#include "formats/DxfExportFigures.h"
#include "formats/DxfWriter.h"
#include "platform/Bitmap.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileMapping.h"
#include "platform/Round.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace orvane::dxf {

namespace {

constexpr double Pi = std::numbers::pi;

// The line types of the dashed pen styles 1 to 4.
struct TLineType {
    const char* Name;
    // Positive lengths are dashes and negative ones gaps, in the DXF manner: {8, -2} draws 8 and
    // skips 2.
    std::vector<double> Elements;
};
const TLineType& lineTypeOf(int style)
{
    // The table starts at style 1, hence the minus one below; the clamp keeps any style inside it,
    // so 0 gives _DASH and 9 gives _DASHDOTDOT.
    static const TLineType types[4] = {{"_DASH", {8, -2}},
                                       {"_DOT", {2, -2}},
                                       {"_DASHDOT", {8, -2, 2, -2}},
                                       {"_DASHDOTDOT", {8, -2, 2, -2, 2, -2}}};
    return types[std::clamp(style, 1, 4) - 1];
}

// Transforms are kept in float but combined in double through TAffine, so precision is lost once
// per stored result and not within the multiplication.
TDXFTransform fromAffine(const TAffine& a)
{
    return {float(a.M11), float(a.M12), float(a.M21), float(a.M22), float(a.Dx), float(a.Dy)};
}

TAffine toAffine(const TDXFTransform& t)
{
    return {t.M11, t.M12, t.M21, t.M22, t.Dx, t.Dy};
}

TAffine toAffine(const XFORM& x)
{
    return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

bool isPoly16(uint32_t type)
{
    // Relies on the five 16-bit poly types being numbered without gaps, from EMR_POLYBEZIER16 to
    // EMR_POLYLINETO16. The 16-bit poly-polygon types lie outside this range.
    return type >= EMR_POLYBEZIER16 && type <= EMR_POLYLINETO16;
}

// The mean colour of a picture ($00BBGGRR).
uint32_t meanColour(const QImage& image)
{
    // With 32 bits to the pixel, a scan line can be read as an array of QRgb whatever the
    // picture's own format was.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double r = 0, g = 0, b = 0;
    const int64_t count = int64_t(rgb.width()) * rgb.height();
    // A null or empty picture has no mean; white is returned, and the division by count below is
    // never reached.
    if (count <= 0)
        return 0xFFFFFF;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            r += qRed(line[x]);
            g += qGreen(line[x]);
            b += qBlue(line[x]);
        }
    }
    auto level = [count](double sum) {
        return uint32_t(std::clamp<int64_t>(Round64(sum / double(count)), 0, 255));
    };
    // Red goes into the low byte, the order of a metafile colour and not that of QRgb: a picture
    // of pure red gives 0x0000FF.
    return level(r) | (level(g) << 8) | (level(b) << 16);
}

} // namespace

TDXFMetafilePlayer::TDXFMetafilePlayer(TDXFWriter& writer)
    : writer_(writer), defaultPen_(std::make_shared<TDXFPenMirror>()),
      defaultBrush_(std::make_shared<TDXFBrushMirror>())
{
}

TDXFMetafilePlayer::~TDXFMetafilePlayer() = default;

// Plays the records in order and stops after EMR_EOF even if more follow. At the end only the path
// state and the parts are reset; the transform, the selected objects, the clip shape and the saved
// states stay as the last record left them.
void TDXFMetafilePlayer::Play(const TMetafile& metafile)
{
    for (const TEmfRecord& record : metafile.Records()) {
        PlayRecord(record);
        if (record.Type() == EMR_EOF)
            break;
    }
    // A path left open or never drawn draws nothing.
    if (inPath_ && pathStart_ < writer_.Figures.size())
        writer_.Figures.erase(writer_.Figures.begin() + std::ptrdiff_t(pathStart_), writer_.Figures.end());
    inPath_ = false;
    held_.clear();
    parts_.clear();
}

void TDXFMetafilePlayer::PlayRecord(const TEmfRecord& record)
{
    // Each record starts from default data, so a field set for one figure, such as a line type
    // name or an angle, can't leak into the next. Whatever must outlast a record belongs in a
    // member of its own.
    clearData();
    try {
        apply(record);
    } catch (const EMetafileError&) {
        // A record too short for its fields draws nothing; the next one is played.
    }
}

void TDXFMetafilePlayer::clearData()
{
    data_ = TDXFExportData{};
}

// Applies the world transform with the point as a row vector: X takes M11 and M21, Y takes M12 and
// M22. The range is checked before rounding so that the result fits a 32-bit coordinate;
// infinities, NaN and values beyond it throw EDXFRangeError.
TPoint TDXFMetafilePlayer::ToDevice(double x, double y) const
{
    const double dx = x * Transform.M11 + y * Transform.M21 + Transform.Dx;
    const double dy = x * Transform.M12 + y * Transform.M22 + Transform.Dy;
    auto fits = [](double v) { return std::isfinite(v) && v >= -2147483648.5 && v < 2147483647.5; };
    if (!fits(dx) || !fits(dy))
        throw EDXFRangeError(SDXFRangeError);
    return {Round(dx), Round(dy)};
}

// Moves a device point to the window origin and turns Y round, as device Y grows downwards and DXF
// Y upwards. With the origin at (10, 20), device point (15, 50) becomes (5, -30). The subtraction
// is done in 64 bits because two 32-bit coordinates can differ by more than 32 bits hold.
TDXFExportPoint TDXFMetafilePlayer::FigurePoint(TPoint device) const
{
    return {float(int64_t(device.X) - WindowOrigin.X), float(-(int64_t(device.Y) - WindowOrigin.Y)), 0};
}

// Copies the selected pen into data_ and makes sure its line type is known to the writer. Without
// a pen data_ keeps its defaults. Styles 0, 5 and 6 set colour and width but no line type.
void TDXFMetafilePlayer::applyPen()
{
    if (!pen_)
        return;
    data_.ColourNumber = pen_->ColourNumber;
    data_.PenWidth = float(pen_->Width);
    const int style = pen_->Style;
    if (style == 0 || style == 5 || style == 6)
        return;
    // Styles beyond the four dashed ones are drawn as dashes too but keep no
    // name; their line type is the dashed one, written once.
    const int key = style >= 7 ? 1 : style;
    // The insert succeeds only the first time a key is seen, which is what keeps a line type from
    // being added to the writer twice.
    if (DefinedLineTypes.insert(key).second)
        writer_.AddLineType(lineTypeOf(key).Name, lineTypeOf(key).Elements);
    if (style <= 4)
        data_.Text = lineTypeOf(style).Name;
}

// ---- objects ------------------------------------------------------------------------------------

void TDXFMetafilePlayer::store(uint32_t index, std::shared_ptr<TDXFGdiObject> object)
{
    // Index 0 is not a slot for created objects, as in a metafile it stands for the metafile
    // itself. The upper limit bounds how far one record can make the table grow.
    if (index == 0 || index >= MaxObjects)
        return;
    if (objects_.size() <= index)
        objects_.resize(size_t(index) + 1);
    // Storing into an occupied slot replaces its object; a replaced object that is still selected
    // or saved lives on through its shared pointer.
    objects_[index] = std::move(object);
}

// Stock objects are marked by a flag in the index and need no slot. An unknown stock object, an
// index past the table and an empty slot all leave the selection as it was.
void TDXFMetafilePlayer::selectObject(uint32_t index)
{
    if (index & EMF_STOCK_OBJECT) {
        switch (index & ~EMF_STOCK_OBJECT) {
        case WHITE_BRUSH: defaultBrush_->ColourNumber = 255, brush_ = defaultBrush_; break;
        case LTGRAY_BRUSH: defaultBrush_->ColourNumber = 254, brush_ = defaultBrush_; break;
        case GRAY_BRUSH: defaultBrush_->ColourNumber = 8, brush_ = defaultBrush_; break;
        case DKGRAY_BRUSH: defaultBrush_->ColourNumber = 251, brush_ = defaultBrush_; break;
        case BLACK_BRUSH: defaultBrush_->ColourNumber = DXFColourNumberOf(0), brush_ = defaultBrush_; break;
        // A null pointer is how "no brush" is kept: addFill then draws nothing. A created brush
        // with Null set is selected in the same way further down.
        case NULL_BRUSH: brush_.reset(); break;
        case WHITE_PEN: defaultPen_->ColourNumber = 255, pen_ = defaultPen_; break;
        case BLACK_PEN: defaultPen_->ColourNumber = 7, pen_ = defaultPen_; break;
        case NULL_PEN: pen_.reset(); break;
        default: break;
        }
        return;
    }
    if (index >= objects_.size() || !objects_[index])
        return;
    const std::shared_ptr<TDXFGdiObject>& object = objects_[index];
    // The slot doesn't tell what kind of object it holds, so the type is found by casting; the
    // object replaces only the selection of its own kind.
    if (auto pen = std::dynamic_pointer_cast<const TDXFPenMirror>(object))
        pen_ = std::move(pen);
    else if (auto brush = std::dynamic_pointer_cast<const TDXFBrushMirror>(object))
        brush_ = brush->Null ? nullptr : std::move(brush);
    else if (auto font = std::dynamic_pointer_cast<const TDXFFontMirror>(object))
        font_ = std::move(font);
}

// Compares addresses, not contents, so two pens with equal settings are still told apart.
bool TDXFMetafilePlayer::heldBySavedState(const TDXFGdiObject* object) const
{
    for (const TState& s : saved_)
        if (s.Pen.get() == object || s.Brush.get() == object || s.Font.get() == object)
            return true;
    return false;
}

void TDXFMetafilePlayer::deleteObject(uint32_t index)
{
    if (index >= objects_.size() || !objects_[index])
        return;
    const TDXFGdiObject* object = objects_[index].get();
    // An object that a saved state refers to stays in its slot and stays selected, so the delete
    // has no effect on it. Otherwise the object is deselected wherever it is current before its
    // slot is emptied.
    if (heldBySavedState(object))
        return;
    if (pen_.get() == object)
        pen_.reset();
    if (brush_.get() == object)
        brush_.reset();
    if (font_.get() == object)
        font_.reset();
    objects_[index].reset();
}

// ---- records ------------------------------------------------------------------------------------

void TDXFMetafilePlayer::apply(const TEmfRecord& r)
{
    switch (r.Type()) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: polyRecord(r); break;
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: polyPolyRecord(r); break;
    case EMR_SETWINDOWORGEX: {
        const TPoint origin = r.PointL(8);
        // The origin goes through the world transform too, since FigurePoint subtracts it from
        // coordinates that are already in device units.
        WindowOrigin = ToDevice(origin.X, origin.Y);
        break;
    }
    case EMR_SETPIXELV: {
        const TPoint p = r.PointL(8);
        data_.ColourNumber = DXFColourNumberOf(r.U32(16));
        data_.Point1 = FigurePoint(ToDevice(p.X, p.Y));
        writer_.AddPixel(data_);
        break;
    }
    case EMR_SETTEXTALIGN: TextAlign = r.U32(8); break;
    case EMR_SETTEXTCOLOR: TextColour = DXFColourNumberOf(r.U32(8)); break;
    case EMR_MOVETOEX: {
        const TPoint p = r.PointL(8);
        CurrentPos = ToDevice(p.X, p.Y);
        break;
    }
    case EMR_LINETO: {
        const TPoint p = r.PointL(8);
        const TPoint end = ToDevice(p.X, p.Y);
        // The line is drawn only with a visible pen, but the current position moves to its end
        // either way; a later line starts there.
        if (visiblePen()) {
            applyPen();
            data_.Point1 = FigurePoint(CurrentPos);
            data_.Point2 = FigurePoint(end);
            addClippedLine();
        }
        CurrentPos = end;
        break;
    }
    case EMR_SAVEDC:
        // States deeper than the limit are not kept; the drawing never nests
        // that deep, and a damaged recording cannot make the stack grow
        // without end.
        if (saved_.size() < MaxSavedStates)
            saved_.push_back({Transform, TextAlign, CurrentPos, WindowOrigin, pen_, brush_, font_, clip_});
        break;
    case EMR_RESTOREDC: {
        if (saved_.empty())
            break;
        // A negative level counts back from the newest state; any other
        // value restores the newest.
        const int32_t level = r.Has(8, 4) ? r.I32(8) : -1;
        // The level is widened before its sign is changed, because the lowest 32-bit value has no
        // positive counterpart. With three saved states, level -2 restores the second and leaves
        // only the first on the stack.
        size_t pop = level < 0 ? size_t(-int64_t(level)) : 1;
        // A level that reaches below the stack restores the oldest state. As saved_ is not empty
        // here, pop is at least 1 and the index below stays in range.
        pop = std::min(pop, saved_.size());
        // Taken as a copy, because the resize that follows destroys the state together with the
        // newer ones.
        const TState s = saved_[saved_.size() - pop];
        saved_.resize(saved_.size() - pop);
        Transform = s.Transform;
        TextAlign = s.TextAlign;
        CurrentPos = s.CurrentPos;
        WindowOrigin = s.WindowOrigin;
        pen_ = s.Pen;
        brush_ = s.Brush;
        font_ = s.Font;
        clip_ = s.Clip;
        break;
    }
    case EMR_SETWORLDTRANSFORM: {
        const XFORM x = DecodeXform(r, 8);
        Transform = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
        break;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        const XFORM x = DecodeXform(r, 8);
        // The mode follows the transform's six 4-byte floats: 8 + 24 = 32.
        const uint32_t mode = r.U32(32);
        // Points are row vectors here, so the left factor acts first: a left multiply puts the new
        // transform before the current one, a right multiply after it. A mode other than the three
        // named ones replaces the transform.
        if (mode == MWT_IDENTITY)
            Transform = {};
        else if (mode == MWT_LEFTMULTIPLY)
            Transform = fromAffine(Then(toAffine(x), toAffine(Transform)));
        else if (mode == MWT_RIGHTMULTIPLY)
            Transform = fromAffine(Then(toAffine(Transform), toAffine(x)));
        else
            Transform = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
        break;
    }
    case EMR_SELECTOBJECT: selectObject(r.U32(8)); break;
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
        const TEmrPen p = DecodePen(r);
        auto pen = std::make_shared<TDXFPenMirror>();
        pen->ColourNumber = DXFColourNumberOf(uint32_t(p.Color));
        pen->Width = p.Width;
        // Only the low byte holds the line style; in an extended pen the bits above it carry the
        // end cap, the join and the pen type.
        pen->Style = uint8_t(p.Style & 0xFF);
        store(p.Index, std::move(pen));
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const TEmrBrush b = DecodeBrush(r);
        auto brush = std::make_shared<TDXFBrushMirror>();
        brush->ColourNumber = DXFColourNumberOf(uint32_t(b.Color));
        // The six hatch styles 0 to 5 become 2 to 7, so HS_DIAGCROSS gives 7. The value 0 means a
        // solid fill, which outlineDrawn depends on, and a hatch index out of range falls back to
        // it.
        brush->Hatch = b.Style == BS_HATCHED && b.Hatch <= HS_DIAGCROSS ? uint8_t(2 + b.Hatch) : 0;
        brush->Null = b.Style == BS_NULL;
        store(b.Index, std::move(brush));
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        // A picture brush fills in the picture's mean colour.
        const TEmrPatternBrush b = DecodePatternBrush(r);
        auto brush = std::make_shared<TDXFBrushMirror>();
        // A picture that couldn't be had counts as colour 0, black, and not as the white that
        // meanColour gives for an empty one.
        brush->ColourNumber = DXFColourNumberOf(b.Pattern.isNull() ? 0 : meanColour(b.Pattern));
        store(b.Index, std::move(brush));
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const TEmrFont f = DecodeFont(r);
        auto font = std::make_shared<TDXFFontMirror>();
        font->FaceName = f.FaceName;
        font->Height = f.Height;
        font->Width = f.Width;
        font->Escapement = f.Escapement;
        font->Bold = f.Weight >= FW_BOLD;
        font->Italic = f.Italic != 0;
        font->Underline = f.Underline != 0;
        store(f.Index, std::move(font));
        break;
    }
    case EMR_DELETEOBJECT: deleteObject(r.U32(8)); break;
    case EMR_ANGLEARC: {
        const TEmrAngleArc a = DecodeAngleArc(r);
        if (!visiblePen())
            break;
        applyPen();
        // Centre, radius and both angles in degrees describe the arc; Kind 0 marks it as circular,
        // as in arcRecord. The end angle is the start plus the sweep, so 30 with a sweep of 90
        // ends at 120.
        data_.Point1 = FigurePoint(ToDevice(a.Center.X, a.Center.Y));
        data_.Radius = float(a.Radius);
        data_.StartAngle = a.StartAngle;
        data_.EndAngle = a.StartAngle + a.SweepAngle;
        data_.Kind = 0;
        writer_.AddArc(data_);
        break;
    }
    case EMR_ELLIPSE: ellipseRecord(r); break;
    case EMR_RECTANGLE: rectangleRecord(r); break;
    case EMR_ROUNDRECT: roundRectRecord(r); break;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: arcRecord(r); break;
    case EMR_EXTTEXTOUTW: textRecord(r); break;
    // The region in the record isn't read: any such record ends the clipping, because an empty
    // clip_ means that nothing is cut.
    case EMR_EXTSELECTCLIPRGN: clip_.clear(); break;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_TRANSPARENTBLT: blitRecord(r); break;
    case EMR_POLYPOLYGON:
        // Drawn 32-bit poly-polygons are passed over; inside a path one is
        // kept as a shape the path may be clipped to.
        if (inPath_) {
            const TEmrPolyPoly poly = DecodePolyPoly(r);
            // This index runs on through all the polygons, as their points lie in one list.
            // Checking it against the list's size keeps counts that add up to too much from
            // reading past the end.
            size_t at = 0;
            for (uint32_t count : poly.Counts) {
                TDXFExportPointList part;
                for (uint32_t i = 0; i < count && at < poly.Points.size(); ++i, ++at)
                    part.push_back(FigurePoint(ToDevice(poly.Points[at].X, poly.Points[at].Y)));
                // Fewer than three points enclose no area, so such a part would be useless as a
                // clip shape.
                if (part.size() >= 3)
                    pathPolygons_.push_back(std::move(part));
            }
        }
        break;
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_ABORTPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_FILLPATH:
    case EMR_SELECTCLIPPATH: pathRecord(r.Type()); break;
    default: break;
    }
}

// Moves figures between the writer's list and held_ as a path is opened, closed and used.
// pathStart_ is an index and not an iterator, so it stays valid while the list grows.
void TDXFMetafilePlayer::pathRecord(uint32_t type)
{
    // What is drawn between BEGINPATH and ENDPATH only defines a path: its
    // figures wait until the path is stroked or filled, and are dropped when
    // it never is (a path made for a hit region, a clip path, an aborted one).
    auto dropSincePathStart = [this] {
        if (pathStart_ < writer_.Figures.size())
            writer_.Figures.erase(writer_.Figures.begin() + std::ptrdiff_t(pathStart_), writer_.Figures.end());
    };
    switch (type) {
    case EMR_BEGINPATH:
        // A new path begun while one is open discards the open one, along with its figures.
        if (inPath_)
            dropSincePathStart();
        held_.clear();
        pathPolygons_.clear();
        inPath_ = true;
        pathStart_ = writer_.Figures.size();
        break;
    case EMR_ENDPATH:
        if (!inPath_)
            break;
        // The figures are moved to held_ and their emptied places then removed from the writer.
        // pathPolygons_ is kept, because a clip path is selected only after the path has ended;
        // the next BEGINPATH clears it.
        held_.clear();
        if (pathStart_ < writer_.Figures.size()) {
            std::move(writer_.Figures.begin() + std::ptrdiff_t(pathStart_), writer_.Figures.end(),
                      std::back_inserter(held_));
            dropSincePathStart();
        }
        inPath_ = false;
        break;
    case EMR_ABORTPATH:
        if (inPath_)
            dropSincePathStart();
        inPath_ = false;
        held_.clear();
        break;
    case EMR_SELECTCLIPPATH:
        // A path used for clipping isn't drawn, so its figures go. If it held no polygons, clip_
        // becomes empty and later lines are drawn whole.
        held_.clear();
        clip_ = pathPolygons_;
        break;
    default: // the path is drawn
        // The held figures go to the end of the list, after anything drawn since ENDPATH. Clearing
        // held_ afterwards means that a second stroke record without a new path adds nothing.
        for (auto& figure : held_)
            writer_.Figures.push_back(std::move(figure));
        held_.clear();
        break;
    }
}

// Writes the fill of the figure described in data_ with the selected brush. The boundary tells
// what encloses it: 0 the polygons in Parts, 1 a circle, 2 an ellipse. It overwrites ColourNumber
// and Kind, so an outline written afterwards needs its colour set again, which outlineDrawn does.
void TDXFMetafilePlayer::addFill(uint8_t boundary)
{
    if (!brush_)
        return;
    data_.ColourNumber = brush_->ColourNumber;
    data_.BrushHatch = brush_->Hatch;
    data_.Kind = boundary;
    writer_.AddHatch(data_);
}

// Tells whether an outline is to be written and, if so, puts the pen's colour back into data_,
// where addFill may have left the brush's. It is therefore called after the fill and right before
// the outline.
bool TDXFMetafilePlayer::outlineDrawn(bool filled)
{
    if (!visiblePen())
        return false;
    // A solid fill in the pen's own colour already shows the outline.
    if (filled && brush_ && brush_->Hatch == 0 && brush_->ColourNumber == pen_->ColourNumber)
        return false;
    data_.ColourNumber = pen_->ColourNumber;
    return true;
}

// Draws the ten single-poly records in one way: all points go into one part, then fill, then
// outline, so that the outline lies over the fill. Polygons and curves are written whole; only
// open polylines are cut to the clip shape.
void TDXFMetafilePlayer::polyRecord(const TEmfRecord& r)
{
    const TEmrPoly poly = DecodePoly(r);
    // The 16-bit types stand in the same order as the 32-bit ones, so shifting by the difference
    // of the first two maps each to its partner: EMR_POLYGON16 becomes EMR_POLYGON.
    const uint32_t type = isPoly16(r.Type()) ? r.Type() - EMR_POLYBEZIER16 + EMR_POLYBEZIER : r.Type();
    const bool closed = type == EMR_POLYGON;
    const bool to = type == EMR_POLYBEZIERTO || type == EMR_POLYLINETO;
    const bool bezier = type == EMR_POLYBEZIER || type == EMR_POLYBEZIERTO;

    parts_.clear();
    applyPen();
    TDXFExportPointList part;
    part.reserve(poly.Points.size() + 1);
    // The "to" forms start at the current position, which is not among the record's points and has
    // to be put in front. They are also the only ones that move it, to their last point.
    if (to)
        part.push_back(FigurePoint(CurrentPos));
    TPoint last = CurrentPos;
    for (const TPoint& p : poly.Points) {
        last = ToDevice(p.X, p.Y);
        part.push_back(FigurePoint(last));
    }
    parts_.push_back(std::move(part));
    // data_ holds a pointer to the member parts_, which must stay unchanged until the writer has
    // been called.
    data_.Parts = &parts_;
    data_.PartCount = 1;
    data_.Closed = closed ? 1 : 0;
    if (to && !poly.Points.empty())
        CurrentPos = last;
    if (closed && inPath_ && parts_[0].size() >= 3)
        pathPolygons_.push_back(parts_[0]);
    if (closed)
        addFill(0);
    if (!outlineDrawn(closed))
        return;
    if (bezier)
        writer_.AddPolyBezier(data_, 0);
    else if (closed)
        writer_.AddPolyline(data_, 0);
    else
        addClippedPolyline(0);
}

// Splits one list of points into parts by the record's counts, so counts of 3 and 4 take points 0
// to 2 and 3 to 6. All parts share a single fill, while outlines are written part by part.
void TDXFMetafilePlayer::polyPolyRecord(const TEmfRecord& r)
{
    const TEmrPolyPoly poly = DecodePolyPoly(r);
    const bool closed = r.Type() == EMR_POLYPOLYGON16;
    parts_.clear();
    applyPen();
    size_t at = 0;
    for (uint32_t count : poly.Counts) {
        TDXFExportPointList part;
        for (uint32_t i = 0; i < count && at < poly.Points.size(); ++i, ++at)
            part.push_back(FigurePoint(ToDevice(poly.Points[at].X, poly.Points[at].Y)));
        parts_.push_back(std::move(part));
    }
    data_.Parts = &parts_;
    // Limited before the cast, which would otherwise wrap: 65536 parts would become 0.
    data_.PartCount = uint16_t(std::min<size_t>(parts_.size(), UINT16_MAX));
    data_.Closed = closed ? 1 : 0;
    if (closed && inPath_)
        for (const TDXFExportPointList& part : parts_)
            if (part.size() >= 3)
                pathPolygons_.push_back(part);
    if (closed)
        addFill(0);
    if (!outlineDrawn(closed))
        return;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (closed)
            writer_.AddPolyline(data_, int(i));
        else
            addClippedPolyline(int(i));
    }
}

void TDXFMetafilePlayer::rectangleRecord(const TEmfRecord& r)
{
    const TRect box = r.RectL(8);
    parts_.clear();
    applyPen();
    data_.Point1 = FigurePoint(ToDevice(box.Left, box.Top));
    data_.Point2 = FigurePoint(ToDevice(box.Right, box.Bottom));
    if (brush_) {
        const TDXFExportPoint& a = data_.Point1;
        const TDXFExportPoint& b = data_.Point2;
        // The corners are listed round the box, not crosswise, so that the boundary doesn't cross
        // itself. The fill needs these four points, while AddRectangle works from Point1 and
        // Point2.
        parts_.push_back({a, {b.X, a.Y, 0}, b, {a.X, b.Y, 0}});
        data_.Parts = &parts_;
        data_.PartCount = 1;
        addFill(0);
    }
    if (outlineDrawn(true))
        writer_.AddRectangle(data_);
}

// Draws the rounded box as a polygon of eight points, with a straight line across each corner.
void TDXFMetafilePlayer::roundRectRecord(const TEmfRecord& r)
{
    const TEmrRoundRect rr = DecodeRoundRect(r);
    if (!visiblePen())
        return;
    const TPoint lt = ToDevice(rr.Box.Left, rr.Box.Top);
    const TPoint rb = ToDevice(rr.Box.Right, rr.Box.Bottom);
    const int64_t l = lt.X, t = lt.Y, rt = rb.X, b = rb.Y;
    // Half the corner's size, but at most half the box, so that opposite corners can't overlap. A
    // box of 100 by 40 with a corner of 20 by 60 gives dx = min(10, 50) = 10 and dy = min(30, 20)
    // = 20, and the upright sides shrink to points.
    const int64_t dx = std::min<int64_t>(rr.Corner.cx / 2, (rt - l) / 2);
    const int64_t dy = std::min<int64_t>(rr.Corner.cy / 2, (b - t) / 2);
    auto at = [&](int64_t x, int64_t y) {
        return FigurePoint({int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))});
    };
    parts_.clear();
    parts_.push_back({at(l + dx, t), at(rt - dx, t), at(rt, t + dy), at(rt, b - dy), at(rt - dx, b), at(l + dx, b),
                      at(l, b - dy), at(l, t + dy)});
    applyPen();
    data_.Parts = &parts_;
    data_.Closed = 1;
    data_.PartCount = 1;
    writer_.AddPolyline(data_, 0);
}

// ---- fills and clipping --------------------------------------------------------------------------

namespace {

// Even-odd: inside an odd number of the polygons' edges.
bool insideShape(const TDXFExportParts& shape, double x, double y)
{
    bool inside = false;
    for (const TDXFExportPointList& part : shape) {
        const size_t n = part.size();
        // j trails i by one and starts at the last point, which closes the polygon. For an empty
        // part n - 1 wraps round, but the loop then never runs.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = part[i].X, yi = part[i].Y, xj = part[j].X, yj = part[j].Y;
            // An edge counts when its ends lie on different sides of the height y and it crosses
            // that height to the right of x. The first test also keeps a level edge, with yj - yi
            // zero, from reaching the division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
    }
    return inside;
}

// Starts inside out, so the first point sets all four sides. Y grows upwards here, so Top is the
// largest value.
struct TShapeBox {
    double Left = INFINITY, Bottom = INFINITY, Right = -INFINITY, Top = -INFINITY;
};

TShapeBox boxOf(const TDXFExportParts& shape)
{
    TShapeBox box;
    for (const TDXFExportPointList& part : shape)
        for (const TDXFExportPoint& p : part) {
            box.Left = std::min(box.Left, double(p.X));
            box.Right = std::max(box.Right, double(p.X));
            box.Bottom = std::min(box.Bottom, double(p.Y));
            box.Top = std::max(box.Top, double(p.Y));
        }
    return box;
}

} // namespace

// Outside a clip shape a blit draws nothing. Inside one it stands for the fill of the figure that
// was made the clip: the shape is filled with the picture's mean colour, or with the brush for a
// pattern blit.
void TDXFMetafilePlayer::blitRecord(const TEmfRecord& r)
{
    if (clip_.empty())
        return;
    TEmrBitmap blit;
    if (!ReadBitmapRecord(r, blit))
        return;
    // The blit must cover the shape (a fill is laid over the figure's box);
    // a smaller picture inside the figure is a picture, not its fill.
    const TDXFExportPoint a = FigurePoint(ToDevice(blit.XDest, blit.YDest));
    const TDXFExportPoint b =
        FigurePoint(ToDevice(double(blit.XDest) + blit.CxDest, double(blit.YDest) + blit.CyDest));
    const TShapeBox shape = boxOf(clip_);
    // The blit may fall short of the shape by 2 units plus a hundredth of its longer side; a shape
    // of 100 by 50 allows 3 units at each edge.
    const double slack = 2 + 0.01 * std::max(shape.Right - shape.Left, shape.Top - shape.Bottom);
    if (std::min(a.X, b.X) > shape.Left + slack || std::max(a.X, b.X) < shape.Right - slack
        || std::min(a.Y, b.Y) > shape.Bottom + slack || std::max(a.Y, b.Y) < shape.Top - slack)
        return;
    if (blit.Image.isNull()) {
        // A pattern blit paints the brush.
        if (!brush_ || (blit.Rop != PATCOPY))
            return;
        data_.ColourNumber = brush_->ColourNumber;
        data_.BrushHatch = brush_->Hatch;
    } else {
        data_.ColourNumber = DXFColourNumberOf(meanColour(blit.Image));
        data_.BrushHatch = 0;
    }
    parts_ = clip_;
    data_.Parts = &parts_;
    data_.PartCount = uint16_t(std::min<size_t>(parts_.size(), UINT16_MAX));
    data_.Closed = 1;
    data_.Kind = 0;
    writer_.AddHatch(data_);
}

// Returns the stretches of the segment from a to b that lie inside the clip shape, as pairs of
// fractions from 0 at a to 1 at b, in rising order. A segment from (0, 0) to (10, 0) and a square
// from x = 2 to 6 around it give cuts at 0, 0.2, 0.6 and 1 and the single stretch 0.2 to 0.6.
std::vector<std::pair<double, double>> TDXFMetafilePlayer::insideClip(const TDXFExportPoint& a,
                                                                      const TDXFExportPoint& b) const
{
    if (clip_.empty())
        return {{0.0, 1.0}};
    // Where the segment crosses the shape's edges, then which stretches
    // between crossings lie inside.
    std::vector<double> cuts{0.0, 1.0};
    const double ax = a.X, ay = a.Y, dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    for (const TDXFExportPointList& part : clip_) {
        const size_t n = part.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double px = part[j].X, py = part[j].Y;
            const double ex = double(part[i].X) - px, ey = double(part[i].Y) - py;
            const double denominator = dx * ey - dy * ex;
            // The edge is parallel to the segment or has no length, so there is no single crossing
            // to find.
            if (denominator == 0)
                continue;
            const double t = ((px - ax) * ey - (py - ay) * ex) / denominator;
            const double u = ((px - ax) * dy - (py - ay) * dx) / denominator;
            // t is the place on the segment and u the place on the edge; the crossing counts only
            // if it lies on both. The ends 0 and 1 are in the list already.
            if (t > 0 && t < 1 && u >= 0 && u <= 1)
                cuts.push_back(t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> inside;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double t0 = cuts[k], t1 = cuts[k + 1];
        // Passing through a corner can cut the segment twice at the same place; the empty stretch
        // between those cuts is skipped.
        if (t1 - t0 <= 1e-9)
            continue;
        // No edge is crossed between two neighbouring cuts, so the middle point speaks for the
        // whole stretch.
        const double m = (t0 + t1) / 2;
        if (!insideShape(clip_, ax + m * dx, ay + m * dy))
            continue;
        // Neighbouring stretches that are both inside are joined, so a cut that doesn't leave the
        // shape doesn't break the line in two.
        if (!inside.empty() && std::abs(inside.back().second - t0) <= 1e-9)
            inside.back().second = t1;
        else
            inside.emplace_back(t0, t1);
    }
    return inside;
}

// Writes the line from Point1 to Point2 once for each stretch inside the clip shape, which can be
// several for a hollow shape or none. The two points are put back at the end, so the caller finds
// data_ as it was.
void TDXFMetafilePlayer::addClippedLine()
{
    if (clip_.empty()) {
        writer_.AddLine(data_);
        return;
    }
    const TDXFExportPoint a = data_.Point1, b = data_.Point2;
    auto at = [&](double t) {
        return TDXFExportPoint{float(a.X + t * (double(b.X) - a.X)), float(a.Y + t * (double(b.Y) - a.Y)), 0};
    };
    for (const auto& [t0, t1] : insideClip(a, b)) {
        data_.Point1 = at(t0);
        data_.Point2 = at(t1);
        writer_.AddLine(data_);
    }
    data_.Point1 = a;
    data_.Point2 = b;
}

void TDXFMetafilePlayer::addClippedPolyline(int partIndex)
{
    if (clip_.empty()) {
        writer_.AddPolyline(data_, partIndex);
        return;
    }
    // The pieces of the polyline inside the shape, each a polyline of its own.
    const TDXFExportPointList& points = parts_[size_t(partIndex)];
    TDXFExportParts pieces;
    TDXFExportPointList piece;
    auto flush = [&] {
        // A piece of one point isn't a line and is dropped.
        if (piece.size() >= 2)
            pieces.push_back(piece);
        piece.clear();
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TDXFExportPoint a = points[i], b = points[i + 1];
        auto at = [&](double t) {
            return TDXFExportPoint{float(a.X + t * (double(b.X) - a.X)), float(a.Y + t * (double(b.Y) - a.Y)),
                                   0};
        };
        for (const auto& [t0, t1] : insideClip(a, b)) {
            // A stretch that starts at 0 carries on the piece the segment before ended with; one
            // that starts later enters the shape anew and opens another piece. With a clip from x
            // = 2 to 6 and y = -2 to 5, the line (0, 0), (4, 0), (4, 8) gives one piece: (2, 0),
            // (4, 0), (4, 5).
            if (t0 > 0 || piece.empty()) {
                flush();
                piece.push_back(at(t0));
            }
            piece.push_back(at(t1));
            // The line leaves the shape before the segment's end, so the piece is finished here.
            if (t1 < 1)
                flush();
        }
    }
    flush();
    // A copy is used because the pieces are local: data_ itself must not be left pointing at them
    // after the return.
    TDXFExportData data = data_;
    data.Parts = &pieces;
    data.PartCount = uint16_t(std::min<size_t>(pieces.size(), UINT16_MAX));
    for (size_t i = 0; i < pieces.size(); ++i)
        writer_.AddPolyline(data, int(i));
}

// Puts the centre and radii of the ellipse in a device box into data_ and returns whether it
// passes for a circle. Radius takes the longer half-axis and Point2 both half-axes as fractions of
// it. The box (0, 0, 19, 9) gives half-axes 10 and 5, Radius 10 and Point2 (1, 0.5). Width and
// height less than 2 units apart make a circle.
bool TDXFMetafilePlayer::boxGeometry(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // The right and bottom edges count as part of the box. This also keeps both half-axes at 0.5
    // or more, so the division by the radius holds even for a box of a single point.
    const double right = double(r) + 1, bottom = double(b) + 1;
    const double cx = (l + right) / 2, cy = (t + bottom) / 2;
    data_.Point1 = {float(cx - WindowOrigin.X), float(-(cy - WindowOrigin.Y)), 0};
    const double hx = (right - l) / 2, hy = (bottom - t) / 2;
    const double radius = std::max(hx, hy);
    data_.Radius = float(radius);
    data_.Point2 = {float(hx / radius), float(hy / radius), 0};
    data_.StartAngle = 0;
    data_.EndAngle = 360;
    return std::abs((double(r) - l) - (double(b) - t)) < 2;
}

// Changes the values from boxGeometry into the form for an ellipse: Point2 becomes the end of the
// major axis relative to the centre, and Radius the ratio of the minor axis to it. Radius 10 with
// Point2 (1, 0.5) becomes Point2 (10, 0) and Radius 0.5. It must run once only, and after
// arcAngle, which needs the fractions it overwrites.
void TDXFMetafilePlayer::majorAxis()
{
    const float rx = data_.Point2.X, ry = data_.Point2.Y;
    if (rx > ry) {
        data_.Point2 = {data_.Radius, 0, 0};
        data_.Radius = ry;
    } else {
        data_.Point2 = {0, data_.Radius, 0};
        data_.Radius = rx;
    }
}

// Gives the direction of p from the centre, in degrees for a circle and in radians for an ellipse.
// The elliptic angle is the ellipse's parameter, counted from the major axis: in a wide ellipse a
// point straight to the right gives 0 and one straight above Pi / 2, while in a tall one the point
// straight above gives 0.
double TDXFMetafilePlayer::arcAngle(const TDXFExportPoint& p, bool elliptic) const
{
    const double rx = data_.Point2.X, ry = data_.Point2.Y;
    const double dx = double(p.X) - data_.Point1.X, dy = double(p.Y) - data_.Point1.Y;
    if (!elliptic)
        return std::atan2(dy * ry, dx * rx) * 180 / Pi;
    const double u = ry * dx, v = rx * dy;
    return rx >= ry ? Pi / 2 - std::atan2(u, v) : std::atan2(v, u) - Pi / 2;
}

void TDXFMetafilePlayer::ellipseRecord(const TEmfRecord& r)
{
    const TRect box = r.RectL(8);
    applyPen();
    const TPoint lt = ToDevice(box.Left, box.Top), rb = ToDevice(box.Right, box.Bottom);
    const bool circle = boxGeometry(lt.X, lt.Y, rb.X, rb.Y);
    if (!circle)
        majorAxis();
    if (visiblePen()) {
        if (circle)
            writer_.AddCircle(data_);
        else
            writer_.AddEllipse(data_);
    }
    // The fill comes after the outline here because addFill overwrites the colour and Kind in
    // data_; the centre, radius and axis are used by both.
    addFill(circle ? 1 : 2);
}

void TDXFMetafilePlayer::arcRecord(const TEmfRecord& r)
{
    const TEmrArc arc = DecodeArc(r);
    if (!visiblePen())
        return;
    applyPen();
    const TPoint lt = ToDevice(arc.Box.Left, arc.Box.Top), rb = ToDevice(arc.Box.Right, arc.Box.Bottom);
    const bool circle = boxGeometry(lt.X, lt.Y, rb.X, rb.Y);
    const TDXFExportPoint start = FigurePoint(ToDevice(arc.Start.X, arc.Start.Y));
    const TDXFExportPoint end = FigurePoint(ToDevice(arc.End.X, arc.End.Y));
    // Both angles are taken before majorAxis runs, as they need the axis fractions that are still
    // in Point2.
    data_.StartAngle = float(arcAngle(start, !circle));
    data_.EndAngle = float(arcAngle(end, !circle));
    if (circle) {
        data_.Kind = 0;
    } else {
        majorAxis();
        data_.Kind = 1;
    }
    writer_.AddArc(data_);
}

double TDXFMetafilePlayer::capHeight(const TDXFFontMirror& font)
{
    // A text's height in the file is the height of its capitals, as the
    // page shows them: the face's capital height at the font's size (a
    // positive size is the character cell, ascent and descent; a negative
    // one the character height). Faces that say nothing of their capitals
    // take 1 / 1.6 of the size.
    const double size = std::abs(double(font.Height));
    // Bold and italic are part of the key because each variant of a face has capitals of its own;
    // the bar parts them from the name.
    const std::string key = font.FaceName + (font.Bold ? "|b" : "|") + (font.Italic ? "i" : "");
    auto found = capRatios_.find(key);
    if (found == capRatios_.end()) {
        QFont face(QString::fromStdString(font.FaceName));
        face.setBold(font.Bold);
        face.setItalic(font.Italic);
        // At 100 pixels the metrics divided by 100 are shares of the font's size, which then serve
        // for any height.
        face.setPixelSize(100);
        const QFontMetricsF m(face);
        const double cap = m.capHeight() / 100, cell = (m.ascent() + m.descent()) / 100;
        // The fallback shares are 0.625 of the cell and 0.71875 of the character height, so a
        // height of 16 gives 10 and one of -16 gives 11.5.
        TCapRatios ratios{1 / 1.6, 1 / 1.6 * 1.15};
        if (cap > 0 && cell > 0 && std::isfinite(cap) && std::isfinite(cell))
            ratios = {cap / cell, cap};
        // The cache stops growing at 256 faces; further ones are measured anew each time, with the
        // same result.
        if (capRatios_.size() < 256)
            found = capRatios_.emplace(key, ratios).first;
        else
            return size * (font.Height < 0 ? ratios.OfEm : ratios.OfCell);
    }
    return size * (font.Height < 0 ? found->second.OfEm : found->second.OfCell);
}

// Measures a text's width in pixels on a bitmap of one pixel, which is made at the first call and
// kept only for its canvas. The font is reset each time so that nothing of the last call remains,
// and an empty face leaves the default one.
int TDXFMetafilePlayer::measureText(const std::string& text, int height, const std::string& face)
{
    if (!measure_)
        measure_ = std::make_unique<TBitmap>(1, 1);
    TCanvas& canvas = measure_->Canvas();
    canvas.Font() = TFont{};
    if (!face.empty())
        canvas.Font().Name = face;
    canvas.Font().Height = height;
    return canvas.TextExtent(text).cx;
}

// Writes one text as MTEXT: place, height and alignment go into data_, then the characters are
// converted and wrapped in format codes. With TA_UPDATECP the text starts at the current position,
// ignores the record's reference point and moves the position on. An empty text returns before
// that move.
void TDXFMetafilePlayer::textRecord(const TEmfRecord& r)
{
    const TEmrExtTextOut t = DecodeExtTextOut(r);
    const TPoint position = (TextAlign & TA_UPDATECP) ? CurrentPos : ToDevice(t.Reference.X, t.Reference.Y);
    data_.Point1 = FigurePoint(position);
    data_.ColourNumber = TextColour;
    data_.TextHeight = 11;
    const TDXFFontMirror* font = font_.get();
    if (font) {
        data_.TextHeight = float(capHeight(*font) * std::abs(double(Transform.M22)));
        // A font width of 8 at a text height of 12.5 gives 8 / 12.5 / 0.64 = 1.
        data_.WidthFactor = float(font->Width / double(data_.TextHeight) / 0.64);
        // The escapement is in tenths of a degree, so 900 becomes 90. For a text, Closed carries
        // the italic flag.
        data_.Angle = float(font->Escapement / 10.0);
        data_.Closed = font->Italic ? 1 : 0;
    }
    data_.Attachment = (TextAlign & (8 | 16)) ? 6 : 0;
    // TA_CENTER includes the bit of TA_RIGHT, so it has to be tested first and as a whole. A
    // centred text on the baseline gives 6 + 1 = 7.
    if ((TextAlign & TA_CENTER) == TA_CENTER)
        data_.Attachment += 1;
    else if (TextAlign & TA_RIGHT)
        data_.Attachment += 2;

    std::u16string chars = t.Text;
    // One closing null character counted into the text's length is taken off, so that it doesn't
    // reach the file.
    if (!chars.empty() && chars.back() == u'\0')
        chars.pop_back();
    const bool symbol = font && font->FaceName == "Symbol";
    std::string text;
    if (symbol) {
        // Symbol characters stand in the F0xx range; the low byte is the
        // symbol's code.
        for (char16_t c : chars) {
            // A character without a high byte ends a symbol text, and one from a range other than
            // F0xx is left out: U+F061 gives the code 0x61.
            if ((c >> 8) == 0)
                break;
            if ((c >> 8) == 0xF0)
                text += Utf16ToUtf8(std::u16string(1, char16_t(c & 0xFF)));
        }
    } else {
        text = Utf16ToUtf8(chars);
    }
    if (t.Text.empty() || text.empty())
        return;

    data_.TextWidth = font ? float(measureText(text, font->Height)) : float(Round(data_.TextHeight));
    if (TextAlign & TA_UPDATECP) {
        const int extent = font ? measureText(text, font->Height, font->FaceName) : Round(data_.TextHeight);
        const double e = (font ? font->Escapement : 0) / 10.0 * Pi / 180;
        // The position moves along the direction of the writing. Y is subtracted because device Y
        // grows downwards: an extent of 50 at 90 degrees moves it 50 up. Adding in 64 bits and
        // clamping keeps the sum from overflowing.
        CurrentPos.X = int32_t(std::clamp<int64_t>(int64_t(CurrentPos.X) + Round(std::cos(e) * extent), INT32_MIN,
                                                   INT32_MAX));
        CurrentPos.Y = int32_t(std::clamp<int64_t>(int64_t(CurrentPos.Y) - Round(std::sin(e) * extent), INT32_MIN,
                                                   INT32_MAX));
    }
    // The codes are put on from the inside out, so the statements run in the reverse of the order
    // read in the file. Bold underlined "Hello" in Arial becomes {\fArial|i0|b1;\LHello}; the
    // braces limit the font to this text, and c2 names the symbol character set.
    if (font) {
        if (font->Underline)
            text = "\\L" + text;
        if (symbol) {
            text = "|b0|i0|c2;" + text;
        } else {
            text = ";" + text;
            text = (font->Bold ? "|b1" : "|b0") + text;
            text = (font->Italic ? "|i1" : "|i0") + text;
        }
        text = "{\\f" + font->FaceName + text + "}";
    }
    data_.Text = text;
    writer_.AddMText(data_);
}

} // namespace orvane::dxf
