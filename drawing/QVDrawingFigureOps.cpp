// Operations on one figure given by its registry id, for callers that know
// no figure classes (the host interface, the macro bindings). An id counts
// only when the registry finds a live figure of this drawing that is not
// Deleted (held by an undo step); anything else acts as 0.

#include "drawing/QVDrawing.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "figures/WMFObject.h"
#include "platform/BmpFile.h"
#include "platform/Region.h"
#include "platform/RichText.h"
#include "platform/Round.h"

namespace orvane {

namespace {

// Lets callers read and change figures through numeric ids. A call resolves its id with
// LiveFigure, narrows the result with a checked cast where it needs a particular class, then reads
// a field or calls the figure's method. Both steps give null on failure, and null ends in a
// neutral answer (zero, empty text, a clear style) or in no action, so callers get no error and
// cannot tell a dead id from a figure that really holds that value. Group members and layers count
// from zero or by id, polyline segments from one. Regions are the delicate part, since their
// ownership moves with the call.
template <typename T>
T* as(TFigure* figure)
{
    return figure ? dynamic_cast<T*>(figure) : nullptr;
}

// Use on Figure as an A or else as a B (two classes with the same fields
// that share no base declaring them); Otherwise for any other figure.
template <typename A, typename B, typename R, typename Use>
R onEither(TFigure* figure, R otherwise, Use use)
{
    // A is tried first and B only when that fails. The result type R comes from the fallback
    // argument, not from Use: a fallback of 0.0 keeps a length of 2.5, while 0 would make R an int
    // and cut it to 2.
    if (A* a = as<A>(figure))
        return use(*a);
    if (B* b = as<B>(figure))
        return use(*b);
    return otherwise;
}

// Segments are numbered from 1 for callers: with four segments, n = 1 gives Segments[0], n = 4
// gives Segments[3], and 0 or 5 gives null. The polyline keeps ownership, so the pointer is for
// immediate use and must not outlive a change to the segment list.
TPlSegment* segmentOf(TFigure* figure, int n)
{
    auto* polyline = as<TPolyline>(figure);
    if (!polyline || n < 1 || n > polyline->SegmentCount())
        return nullptr;
    return polyline->Segments[size_t(n - 1)].get();
}

// Takes null so that callers can pass the result of the cast unchecked. Only the given bit
// changes: with a style of binary 101 and bit 100, switching off leaves 001. The text is marked
// changed even if the bit already had that value.
void setStyleBit(TText* text, int bit, bool value)
{
    if (!text)
        return;
    if (value)
        text->Font.Style |= bit;
    else
        text->Font.Style &= ~bit;
    text->MarkChanged();
}

// Searches the figure and, recursively, its children, stopping at the first match. Region must not
// be 0, or a figure without a region would count as its owner.
bool ownsRegion(const TFigure& figure, HRGN region)
{
    if (figure.RgnHandle == region)
        return true;
    for (const auto& child : figure.Children)
        if (ownsRegion(*child, region))
            return true;
    return false;
}

} // namespace

// The gate that the id-based calls pass first. An id of 0 skips the registry. A figure found must
// then be neither Deleted nor part of another drawing, so an id from a second open drawing is
// refused here.
TFigure* TQVDrawing::LiveFigure(THandle handle) const
{
    TFigure* figure = handle ? HandleRegistry::Find<TFigure>(handle) : nullptr;
    // Figures refer to their drawing through the TDrawingServices base; the cast makes both sides
    // of the comparison point to that same base part.
    if (!figure || figure->Deleted || figure->Drawing != static_cast<const TDrawingServices*>(this))
        return nullptr;
    return figure;
}

// Takes a position in the drawing, not an id, and yields the id the other calls expect. When
// FigureAt finds nothing, the answer is 0, which those calls in turn treat as no figure.
THandle TQVDrawing::FigureGetHandle(int index) const
{
    const TFigure* figure = FigureAt(index);
    return figure ? figure->UserHandle() : 0;
}

// ---- any figure: reading ---------------------------------------------------------------------

std::string TQVDrawing::FigureGetName(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->Name : std::string();
}

std::string TQVDrawing::FigureGetClass(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->ClassNameText : std::string();
}

int TQVDrawing::FigureGetPointCount(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->PointCount : 0;
}

// The point number is passed on unchecked; what an unknown number gives is up to GetPointAt.
TDoublePoint TQVDrawing::FigureGetPoint(THandle f, int n) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->GetPointAt(n) : TDoublePoint{};
}

TDoublePoint TQVDrawing::FigureGetDCPoint(THandle f, int n)
{
    const TFigure* figure = LiveFigure(f);
    // A dead id gives a plain zero point, not the converted origin, which may lie elsewhere on the
    // target.
    return figure ? GetDCPoint(figure->GetPointAt(n)) : TDoublePoint{};
}

TDoublePoint TQVDrawing::GetDCPoint(const TDoublePoint& p)
{
    // ConvertPoint overwrites its arguments, so it works on copies. The height goes in as 0 and
    // its converted value is dropped: the result carries the target's X and Y but the caller's own
    // Z.
    double x = p.X, y = p.Y, z = 0;
    TQVDrawBox::Engine().ConvertPoint(x, y, z);
    return TDoublePoint{x, y, p.Z};
}

int TQVDrawing::GetDCLen(double length)
{
    // Uses whatever conversion the shared engine holds at the moment, then rounds to a whole
    // number of target units.
    return Round(TQVDrawBox::Engine().ConvertedDim(length));
}

TDoublePoint TQVDrawing::FigureGetCenter(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->GetCenter() : TDoublePoint{};
}

TDoubleRect TQVDrawing::FigureGetRect(THandle f) const
{
    // Zeroed first, because the extent is filled in through a reference and a dead id leaves it
    // untouched.
    TDoubleRect r = DoubleRect(0, 0, 0, 0);
    if (const TFigure* figure = LiveFigure(f))
        figure->GetExtentRect(r);
    return r;
}

double TQVDrawing::FigureGetRadius(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->Radius : 0.0;
}

TColor TQVDrawing::FigureGetPenColor(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    // 0 is also a valid colour, so this answer alone does not show that the figure is missing.
    return figure ? figure->PenColor : 0;
}

TColor TQVDrawing::FigureGetBrushColor(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->BrushColor : 0;
}

int TQVDrawing::FigureGetPenStyle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    // A missing figure answers with the clear style, so a caller that draws by the answer draws no
    // line; the brush style does the same with bsClear.
    return figure ? figure->PenStyle : psClear;
}

int TQVDrawing::FigureGetBrushStyle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->BrushStyle : bsClear;
}

int TQVDrawing::FigureGetRowStyle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->RowStyle : 0;
}

int TQVDrawing::FigureGetPenWidth(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->PenWidth : 0;
}

std::string TQVDrawing::FigureGetInfo(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->Info : std::string();
}

double TQVDrawing::FigureGetAngle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure ? figure->Angle : 0.0;
}

THandle TQVDrawing::FigureGetLayerHandle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    // Two things can be absent, the figure or its layer, and both give 0. Layers give their id
    // through Handle, figures through UserHandle.
    return figure && figure->Layer ? figure->Layer->Handle() : 0;
}

bool TQVDrawing::FigureGetDiagonal(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && figure->Diagonal;
}

bool TQVDrawing::FigureGetLockMove(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && figure->LockMove;
}

bool TQVDrawing::FigureGetLockModify(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && figure->LockModify;
}

bool TQVDrawing::FigureGetSelected(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && figure->Selected;
}

bool TQVDrawing::FigureTestPoint(THandle f, const TDoublePoint& p)
{
    TFigure* figure = LiveFigure(f);
    return figure && figure->HitTest(p.X, p.Y);
}

bool TQVDrawing::FigureTestRect(THandle f, const TDoubleRect& r) const
{
    const TFigure* figure = LiveFigure(f);
    return figure && FigureInRect(*figure, r);
}

HRGN TQVDrawing::FigureGetRgnHandle(THandle f) const
{
    const TFigure* figure = LiveFigure(f);
    // The figure still owns the region handed out: the caller may use it but must not delete it,
    // since FigureSetRgnHandle deletes it when a new region replaces it.
    return figure ? figure->RgnHandle : 0;
}

// ---- any figure: acting ----------------------------------------------------------------------

void TQVDrawing::FigureSelect(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Select();
}

void TQVDrawing::FigureSelectAsRotate(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->SelectForRotation();
}

void TQVDrawing::FigureDeSelect(THandle f)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Deselect();
}

void TQVDrawing::FigureEdit(THandle f)
{
    // Edit answers whether anything came of it: only a result other than 0 invalidates the
    // figure's region.
    if (TFigure* figure = LiveFigure(f))
        if (figure->Edit() != 0)
            figure->InvalidateRegion();
}

void TQVDrawing::FigureMove(THandle f, double dx, double dy)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Move(dx, dy);
}

void TQVDrawing::FigureRotate(THandle f, double angle)
{
    // The centre is taken before the turn starts, so the figure turns in place;
    // FigureRotateByPoint is the form for a foreign centre.
    if (TFigure* figure = LiveFigure(f))
        figure->Rotate(figure->GetCenter(), angle);
}

void TQVDrawing::FigureRotateByPoint(THandle f, const TDoublePoint& centre, double angle)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Rotate(centre, angle);
}

void TQVDrawing::FigureMirror(THandle f, const TDoublePoint& p1, const TDoublePoint& p2)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Mirror(p1, p2);
}

void TQVDrawing::FigureScale(THandle f, double sx, double sy)
{
    // Scaling about the figure's own centre keeps that centre where it is while the extent grows
    // or shrinks around it.
    if (TFigure* figure = LiveFigure(f))
        figure->Scale(figure->GetCenter(), sx, sy);
}

void TQVDrawing::FigureScaleByPoint(THandle f, const TDoublePoint& centre, double sx, double sy)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Scale(centre, sx, sy);
}

void TQVDrawing::FigureSetPenColor(THandle f, TColor color)
{
    if (TFigure* figure = LiveFigure(f))
        figure->PenColor = color;
}

void TQVDrawing::FigureSetBrushColor(THandle f, TColor color)
{
    if (TFigure* figure = LiveFigure(f))
        figure->BrushColor = color;
}

void TQVDrawing::FigureSetPenStyle(THandle f, int style)
{
    // The number is stored as given, without a check against the known styles; the brush and row
    // style setters do the same.
    if (TFigure* figure = LiveFigure(f))
        figure->PenStyle = style;
}

void TQVDrawing::FigureSetBrushStyle(THandle f, int style)
{
    if (TFigure* figure = LiveFigure(f))
        figure->BrushStyle = style;
}

void TQVDrawing::FigureSetRowStyle(THandle f, int style)
{
    if (TFigure* figure = LiveFigure(f))
        figure->RowStyle = style;
}

void TQVDrawing::FigureSetPenWidth(THandle f, int width)
{
    if (TFigure* figure = LiveFigure(f))
        figure->PenWidth = width;
}

void TQVDrawing::FigureSetPoint(THandle f, int n, const TDoublePoint& p)
{
    TFigure* figure = LiveFigure(f);
    // The limit itself still passes and only a larger number is dropped. There is no lower bound
    // here, so zero and negative numbers reach SetPoint.
    if (!figure || n > MaxFigurePoints)
        return;
    figure->SetPoint(n, p);
}

void TQVDrawing::FigureSetInfo(THandle f, const std::string& text)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Info = text;
}

void TQVDrawing::FigureSetAngle(THandle f, double angle)
{
    // Sets the stored angle only. Turning the figure's points is the work of FigureRotate.
    if (TFigure* figure = LiveFigure(f))
        figure->Angle = angle;
}

void TQVDrawing::FigureSetLayerHandle(THandle f, THandle layer)
{
    TFigure* figure = LiveFigure(f);
    TLayer* target = HandleRegistry::Find<TLayer>(layer);
    // Finding a layer by id is not enough, as the registry is not tied to one drawing:
    // IndexOfLayer makes sure that the layer is in this one, so a figure never points to a layer
    // of another drawing.
    if (figure && target && IndexOfLayer(target) >= 0)
        figure->Layer = target;
}

void TQVDrawing::FigureSetDiagonal(THandle f, bool value)
{
    if (TFigure* figure = LiveFigure(f))
        figure->Diagonal = value;
}

void TQVDrawing::FigureSetLockMove(THandle f, bool value)
{
    if (TFigure* figure = LiveFigure(f))
        figure->LockMove = value;
}

void TQVDrawing::FigureSetLockModify(THandle f, bool value)
{
    if (TFigure* figure = LiveFigure(f))
        figure->LockModify = value;
}

void TQVDrawing::FigureSetRgnHandle(THandle f, HRGN region)
{
    TFigure* figure = LiveFigure(f);
    // Refusing 0 means this call can replace a region but not clear one. It also keeps the
    // ownership search below meaningful, since 0 would match any figure without a region.
    if (!figure || region == 0)
        return;
    // Needed only as the place for GetRgnBox to write to; the return value is what counts here.
    TRect box;
    // A region the platform does not know, or one a figure already owns
    // (it would be freed twice).
    if (GetRgnBox(region, box) == 0)
        return;
    // The figure itself is normally among those searched, so handing it its present region ends
    // here. Going on would delete that region and then store the dead handle.
    for (const auto& other : model_->figures_)
        if (ownsRegion(*other, region))
            return;
    // Figures in held_ are outside the drawing's list but still own their regions, so they have to
    // be searched too.
    for (const auto& [held, owned] : model_->held_)
        if (ownsRegion(*held, region))
            return;
    // The former region goes first, as its handle is lost once the field is overwritten.
    if (figure->RgnHandle)
        DeleteRgn(figure->RgnHandle);
    // From here the figure owns the region and the caller must not delete it. After any of the
    // early returns it is still the caller's, and nothing tells the caller which happened.
    figure->RgnHandle = region;
}

// ---- texts -----------------------------------------------------------------------------------

std::string TQVDrawing::FigureGetFontName(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text ? text->Font.Name : std::string();
}

bool TQVDrawing::FigureGetFontBold(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    // The style is a set of bits, so the test picks out one of them, and the result becomes true
    // for any value other than 0.
    return text && (text->Font.Style & fsBold);
}

bool TQVDrawing::FigureGetFontItalic(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text && (text->Font.Style & fsItalic);
}

bool TQVDrawing::FigureGetFontUnderline(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text && (text->Font.Style & fsUnderline);
}

bool TQVDrawing::FigureGetFontStrike(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text && (text->Font.Style & fsStrikeOut);
}

double TQVDrawing::FigureGetFontSize(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    // The size of a text is its Height, a double in the figure itself, not a field of the font.
    return text ? text->Height : 0.0;
}

int TQVDrawing::FigureGetFontCharset(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text ? int(text->Font.Charset) : 0;
}

TColor TQVDrawing::FigureGetFontColor(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    // Read from the pen colour, not from the font. FigureSetFontColor writes both, so after that
    // call the two agree.
    return text ? text->PenColor : 0;
}

void TQVDrawing::FigureSetFontName(THandle f, const std::string& name)
{
    if (TText* text = as<TText>(LiveFigure(f))) {
        text->Font.Name = name;
        // Comes after the assignment, as in the other text setters, so that whatever reacts to the
        // mark finds the new value.
        text->MarkChanged();
    }
}

void TQVDrawing::FigureSetFontBold(THandle f, bool value)
{
    // A figure that is no text reaches setStyleBit as null and is ignored there.
    setStyleBit(as<TText>(LiveFigure(f)), fsBold, value);
}

void TQVDrawing::FigureSetFontItalic(THandle f, bool value)
{
    setStyleBit(as<TText>(LiveFigure(f)), fsItalic, value);
}

void TQVDrawing::FigureSetFontUnderline(THandle f, bool value)
{
    setStyleBit(as<TText>(LiveFigure(f)), fsUnderline, value);
}

void TQVDrawing::FigureSetFontStrike(THandle f, bool value)
{
    setStyleBit(as<TText>(LiveFigure(f)), fsStrikeOut, value);
}

void TQVDrawing::FigureSetFontSize(THandle f, double size)
{
    if (TText* text = as<TText>(LiveFigure(f))) {
        text->Height = size;
        text->MarkChanged();
    }
}

void TQVDrawing::FigureSetFontCharset(THandle f, int charset)
{
    if (TText* text = as<TText>(LiveFigure(f))) {
        // Keeps the low byte, so 256 becomes 0 and 460 becomes 204. TextOut behaves differently:
        // there a charset outside 0 to 255 is passed over.
        text->Font.Charset = uint8_t(charset & 0xFF);
        text->MarkChanged();
    }
}

void TQVDrawing::FigureSetFontColor(THandle f, TColor color)
{
    if (TText* text = as<TText>(LiveFigure(f))) {
        // The colour is kept in two places, and FigureGetFontColor reads the second; changing only
        // the font's would leave the getter with the old colour.
        text->Font.Color = color;
        text->PenColor = color;
        text->MarkChanged();
    }
}

std::string TQVDrawing::FigureGetText(THandle f) const
{
    const TText* text = as<TText>(LiveFigure(f));
    return text ? text->Text : std::string();
}

void TQVDrawing::FigureSetText(THandle f, const std::string& value)
{
    if (TText* text = as<TText>(LiveFigure(f))) {
        text->Text = value;
        text->MarkChanged();
    }
}

// ---- groups, blocks and rich text ---------------------------------------------------------------

int TQVDrawing::FigureGrpGetFigureCount(THandle f) const
{
    const TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    return group ? int(group->Members.size()) : 0;
}

THandle TQVDrawing::FigureGrpGetFigureHandle(THandle f, int index) const
{
    const TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    // Members count from 0, unlike polyline segments. The negative test has to come before the
    // cast, which would turn -1 into a huge index.
    if (!group || index < 0 || size_t(index) >= group->Members.size())
        return 0;
    return group->Members[size_t(index)]->UserHandle();
}

bool TQVDrawing::FigureGrpGetCombined(THandle f) const
{
    const TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    return group && group->CombinedOutline;
}

void TQVDrawing::FigureGrpSetCombined(THandle f, bool value)
{
    if (TFigureGrp* group = as<TFigureGrp>(LiveFigure(f)))
        group->SetCombinedOutline(value);
}

void TQVDrawing::FigureGrpUngroup(THandle f)
{
    // The drawing's own list decides: findFigure gives a negative number for a group that is not
    // directly in it.
    TFigureGrp* group = as<TFigureGrp>(LiveFigure(f));
    // A nested group would hand its members out of the group that holds it.
    if (!group || model_->findFigure(group) < 0)
        return;
    // The shell leaves the list before the members join it, and goes the
    // way every figure leaves the drawing.
    std::unique_ptr<TFigure> shell = RemoveFigure(group);
    // The shell now owns the group, which keeps the plain pointer valid during this call. Once the
    // shell is handed on below, group must not be used again.
    group->Ungroup();
    DiscardFigure(std::move(shell));
}

std::string TQVDrawing::FigureBlockGetBlockname(THandle f) const
{
    const TBlock* block = as<TBlock>(LiveFigure(f));
    return block ? block->BlockName : std::string();
}

std::string TQVDrawing::FigureGetRichText(THandle f) const
{
    // Not a pointer to const, because the text is read through the figure's editor object. The
    // const of this method covers the drawing, not the figures it finds.
    TRichText* rich = as<TRichText>(LiveFigure(f));
    return rich ? rich->Editor().Text() : std::string();
}

void TQVDrawing::FigureSetRichText(THandle f, const std::string& text)
{
    if (TRichText* rich = as<TRichText>(LiveFigure(f)))
        rich->Editor().SetText(text);
}

// ---- lines and polylines -----------------------------------------------------------------------

THandle TQVDrawing::FigureGetJoin1(THandle f) const
{
    const TLine* line = as<TLine>(LiveFigure(f));
    // An end joined to nothing gives 0, the same as a figure that is no line.
    return line && line->Join1 ? line->Join1->UserHandle() : 0;
}

THandle TQVDrawing::FigureGetJoin2(THandle f) const
{
    const TLine* line = as<TLine>(LiveFigure(f));
    return line && line->Join2 ? line->Join2->UserHandle() : 0;
}

void TQVDrawing::FigureSetJoin1(THandle f, THandle target)
{
    TLine* line = as<TLine>(LiveFigure(f));
    // A target of 0 or a dead id becomes null and is still passed to SetJoin1, so a caller can
    // give a line no partner. Only joining a line to itself is refused.
    TFigure* to = LiveFigure(target);
    if (line && to != line)
        line->SetJoin1(to);
}

void TQVDrawing::FigureSetJoin2(THandle f, THandle target)
{
    TLine* line = as<TLine>(LiveFigure(f));
    TFigure* to = LiveFigure(target);
    if (line && to != line)
        line->SetJoin2(to);
}

bool TQVDrawing::FigureGetClosed(THandle f) const
{
    const TPolyline* polyline = as<TPolyline>(LiveFigure(f));
    // Figures other than polylines count as open.
    return polyline && polyline->Closed;
}

void TQVDrawing::FigureSetClosed(THandle f, bool value)
{
    if (TPolyline* polyline = as<TPolyline>(LiveFigure(f)))
        polyline->SetClosed(value);
}

TDoublePoint TQVDrawing::FigureGetControlPoint(THandle f, int segment, bool second) const
{
    const TPlSegment* s = segmentOf(LiveFigure(f), segment);
    // Second picks between the two control points of one segment; without such a segment the
    // answer is a zero point.
    return s ? (second ? s->Control2 : s->Control1) : TDoublePoint{};
}

void TQVDrawing::FigureSetControlPoints(THandle f, int segment, const TDoublePoint& p1, const TDoublePoint& p2)
{
    // The pointer leads into the polyline's own segment, so writing through it changes the figure
    // directly. Both points are replaced together; to keep one, read it first with
    // FigureGetControlPoint.
    if (TPlSegment* s = segmentOf(LiveFigure(f), segment)) {
        s->Control1 = p1;
        s->Control2 = p2;
    }
}

int TQVDrawing::FigureGetSegmentType(THandle f, int segment) const
{
    const TPlSegment* s = segmentOf(LiveFigure(f), segment);
    return s ? s->SegmentType : 0;
}

void TQVDrawing::FigureSetSegmentType(THandle f, int segment, uint8_t kind)
{
    TFigure* figure = LiveFigure(f);
    // Here segmentOf serves only as a test. A result other than null proves that the figure is a
    // polyline with that segment, so the cast after it cannot fail. The number is passed on as it
    // came, counted from 1.
    if (segmentOf(figure, segment))
        as<TPolyline>(figure)->SetSegmentType(segment, kind);
}

void TQVDrawing::FigureInvertArcSegment(THandle f, int segment)
{
    // A toggle, not a setting: a second call on the same segment brings back the first state.
    if (TPlSegment* s = segmentOf(LiveFigure(f), segment))
        s->Inverted = !s->Inverted;
}

void TQVDrawing::FigureConvertPLBezier(THandle f)
{
    if (TPolyline* polyline = as<TPolyline>(LiveFigure(f)))
        polyline->ConvertToBezier();
}

void TQVDrawing::FigureConvertPLPolyline(THandle f)
{
    if (TPolyline* polyline = as<TPolyline>(LiveFigure(f)))
        polyline->ConvertToPolyline();
}

// ---- ellipses and arcs -----------------------------------------------------------------------------

double TQVDrawing::FigureGetElpALen(THandle f) const
{
    // TEllipse and TElpArc each declare this field themselves, so the lambda takes its argument as
    // auto and is compiled once for each class.
    return onEither<TEllipse, TElpArc>(LiveFigure(f), 0.0, [](auto& e) { return e.ElpALen; });
}

double TQVDrawing::FigureGetElpBLen(THandle f) const
{
    return onEither<TEllipse, TElpArc>(LiveFigure(f), 0.0, [](auto& e) { return e.ElpBLen; });
}

int TQVDrawing::FigureGetArcStyle(THandle f) const
{
    // This pair is TArc and TElpArc, so a full ellipse gives the fallback 0. The cast makes both
    // branches return int, the type of that fallback.
    return onEither<TArc, TElpArc>(LiveFigure(f), 0, [](auto& a) { return int(a.ArcStyle); });
}

void TQVDrawing::FigureSetArcStyle(THandle f, int style)
{
    // The false here and the true below only give onEither a type to return; the result is not
    // used. The style number is cast to TArcStyle without a range check.
    onEither<TArc, TElpArc>(LiveFigure(f), false, [style](auto& a) {
        a.SetArcStyle(TArcStyle(style));
        return true;
    });
}

void TQVDrawing::FigureInvertArc(THandle f)
{
    onEither<TArc, TElpArc>(LiveFigure(f), false, [](auto& a) {
        a.SwapAngles();
        return true;
    });
}

double TQVDrawing::FigureGetArcSAngle(THandle f) const
{
    return onEither<TArc, TElpArc>(LiveFigure(f), 0.0, [](auto& a) { return a.ArcSAngle; });
}

double TQVDrawing::FigureGetArcFAngle(THandle f) const
{
    return onEither<TArc, TElpArc>(LiveFigure(f), 0.0, [](auto& a) { return a.ArcFAngle; });
}

void TQVDrawing::FigureSetArcAngles(THandle f, double start, double finish)
{
    // Both angles are written before the region is invalidated and the figure marked, so neither
    // call sees an arc with one new and one old angle.
    onEither<TArc, TElpArc>(LiveFigure(f), false, [&](auto& a) {
        a.ArcSAngle = start;
        a.ArcFAngle = finish;
        a.InvalidateRegion();
        a.MarkChanged();
        return true;
    });
}

// ---- pictures --------------------------------------------------------------------------------------

std::string TQVDrawing::FigureGetPictureName(THandle f) const
{
    // Looked up once and tried as both picture classes, since each declares its own FileName. Any
    // other figure gives an empty name.
    TFigure* figure = LiveFigure(f);
    if (const auto* b = as<TBMPObject>(figure))
        return b->FileName;
    if (const auto* w = as<TWMFObject>(figure))
        return w->FileName;
    return {};
}

bool TQVDrawing::FigureGetTransparent(THandle f) const
{
    const TBMPObject* b = as<TBMPObject>(LiveFigure(f));
    // Only bitmap figures have this setting; a metafile picture answers false.
    return b && b->Transparent;
}

void TQVDrawing::FigureSetTransparent(THandle f, bool value)
{
    if (TBMPObject* b = as<TBMPObject>(LiveFigure(f)))
        b->SetTransparent(value);
}

void TQVDrawing::FigureFlipHorz(THandle f)
{
    if (TBMPObject* b = as<TBMPObject>(LiveFigure(f)))
        b->FlipHorizontal();
}

void TQVDrawing::FigureFlipVert(THandle f)
{
    if (TBMPObject* b = as<TBMPObject>(LiveFigure(f)))
        b->FlipVertical();
}

void TQVDrawing::FigureSkewBitmap(THandle f)
{
    if (TBMPObject* b = as<TBMPObject>(LiveFigure(f)))
        b->SetSkew();
}

void TQVDrawing::FigureSaveBitmapToFile(THandle f, const std::string& fileName)
{
    TBMPObject* b = as<TBMPObject>(LiveFigure(f));
    // A bitmap figure may be without its picture; then no file is written, and the caller is not
    // told.
    if (b && b->Bitmap)
        SaveBmpFile(*b->Bitmap, fileName);
}

void TQVDrawing::FigureLoadBitmapFromFile(THandle f, const std::string& fileName)
{
    if (TBMPObject* b = as<TBMPObject>(LiveFigure(f))) {
        // The file is loaded before the assignment, so if loading throws, the figure keeps its
        // former bitmap and is not marked changed. On success the former bitmap is replaced as a
        // whole.
        b->Bitmap = LoadBmpFile(fileName);
        b->MarkChanged();
    }
}

} // namespace orvane
