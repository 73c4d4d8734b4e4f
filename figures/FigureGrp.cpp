/*
 * Draws, transforms, edits and stores a set of owned figures as if they were one figure. Moves,
 * turns, scaling and fill changes go to the base class and then down to the members, through
 * nested groups too, and the four corner points serve as a cached frame around them. A combined
 * outline turns the members into one path and one region, so two flags (CombinedOutline here,
 * Combined below) have to stay in step through the tree. Ungrouping hands the members to the
 * drawing and remembers them, so that Regroup can take the same figures back. Records nest each
 * member's whole record, and a block adds a name, axis directions and a map scale on top.
 */
#include "figures/FigureGrp.h"
#include "figures/FigureNaming.h"

#include "figures/Ellipse.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "figures/PropertyValues.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "geometry/TaggedStream.h"
#include "platform/Canvas.h"
#include "platform/Region.h"
#include "platform/Stream.h"
#include "render/DrawEngine.h"

#include <algorithm>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TFigureGrp)
ORVANE_DEFINE_FIGURE_CLASS(TBlock)

namespace {

// Class-section tags of a group record.
constexpr uint8_t TagMemberCount = 20;   // 4-byte count, for information only
constexpr uint8_t TagCombined = 90;      // one byte 1, only when combined
// The order of these blocks matters: a restore matches them to the existing members by position,
// not by name.
constexpr uint8_t TagMemberRecord = 150; // one block per member: its whole record
// Added by a block.
constexpr uint8_t TagBlockName = 180;
constexpr uint8_t TagSavedVerticalZero = 95;
constexpr uint8_t TagSavedHorizontalZero = 96;
constexpr uint8_t TagMapScale = 25;

constexpr TColor GroupHandleColor = 255;  // red
constexpr TColor DragCopyColor = 65280;   // green

// Popup items, counted from the group's first id.
constexpr int PopupCombined = 0;
constexpr int PopupUngroup = 1;
constexpr int PopupKeepRatio = 2;
constexpr int PopupIdsUsed = 4;

// A figure without a layer counts as neither hidden nor grayed.
bool layerHidden(const TFigure& figure)
{
    return figure.Layer && figure.Layer->Mode == lmHidden;
}

bool layerGrayed(const TFigure& figure)
{
    return figure.Layer && figure.Layer->Mode == lmGrayed;
}

// Gives the same top to figures at every depth: a member of a nested group links to the outermost
// group, not to the one that directly holds it.
void linkMembers(TFigureGrp& group, TFigure* top)
{
    for (auto& member : group.Members) {
        member->SetTopLevelLink(top);
        if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            linkMembers(*nested, top);
    }
}

} // namespace

// ---- life -------------------------------------------------------------------------------------

TFigureGrp::TFigureGrp(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

TFigureGrp::~TFigureGrp()
{
    FreeMembers();
}

std::unique_ptr<TFigureGrp> TFigureGrp::Create(TLayer* layer, TDrawingServices* drawing)
{
    return NewNamedByMaker<TFigureGrp>(layer, true, drawing);
}

void TFigureGrp::InitDefaults()
{
    TFigure::InitDefaults();
    // The frame is four corners, collapsed to the origin here. FrameValid is false, so the first
    // GetExtent measures the members instead of trusting these zeros.
    PointCount = 4;
    for (int i = 1; i <= 4; ++i) {
        SetPointAt(i, DoublePoint(0, 0));
        SetBasePoint(i, DoublePoint(0, 0));
    }
    CombinedOutline = false;
    Restoring = false;
    Ungrouped = false;
    UngroupLock = 0;
    FrameValid = false;
    RestoreIndex = 0;
    PenStyle = 0;
    PenWidth = 1;
    PenColor = 0;
    BrushColor = 0xFFFFFF;
    BrushStyle = 0;
}

// Takes ownership; a null figure is ignored. The member's Combined flag is not touched here, so
// callers that need it set it themselves, as SetStreamProperty does before the call and FillCopy
// does after it.
void TFigureGrp::AddFigure(std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return;
    TFigure* top = TopLevel();
    figure->SetTopLevelLink(top);
    if (auto* nested = dynamic_cast<TFigureGrp*>(figure.get()))
        linkMembers(*nested, top);
    Members.push_back(std::move(figure));
    FrameValid = false;
    // The group's own outline changes; the members' regions stay good (and
    // dropping them all on every addition would make filling a group
    // quadratic in its size).
    TFigure::InvalidateRegion();
}

void TFigureGrp::ClearMembers()
{
    // The figures live on elsewhere: the group lets go of them unfreed.
    for (auto& member : Members) {
        // The link goes first, because UpdateTopLevelLinks passes on the nested group's own
        // TopLevel(), which depends on it. In the other order its members would be linked to this
        // group again.
        member->SetTopLevelLink(nullptr);
        if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            nested->UpdateTopLevelLinks();
        (void)member.release();
    }
    Members.clear();
    HandedOver.clear();
    InvalidateRegion();
}

void TFigureGrp::ForEachOwnedFigure(const std::function<void(TFigure&)>& visit)
{
    for (auto& member : Members)
        if (member)
            visit(*member);
    TFigure::ForEachOwnedFigure(visit);
}

// The list is emptied before the first member is destroyed, so code reached from a destructor sees
// a group without members, not a half-freed list.
void TFigureGrp::FreeMembers()
{
    // A nested group frees its own members as it goes.
    TOwnedFigureList members;
    members.swap(Members);
    for (auto& member : members)
        member.reset();
}

void TFigureGrp::UpdateTopLevelLinks()
{
    linkMembers(*this, TopLevel());
}

// Passes ownership of the members to the drawing and keeps plain pointers in HandedOver for
// Regroup. Without a Drawing nothing changes.
void TFigureGrp::Ungroup()
{
    if (!Drawing)
        return;
    // Done while the members are still in the list: afterwards the call would no longer reach
    // them, and they would keep their Combined flag as free figures.
    SetCombinedOutline(false);
    Deselect();
    TOwnedFigureList members;
    members.swap(Members);
    HandedOver.clear();
    for (auto& member : members) {
        // The plain pointer is taken up front, since AppendFigure below receives the owning one.
        TFigure* figure = member.get();
        figure->SetTopLevelLink(nullptr);
        if (auto* nested = dynamic_cast<TFigureGrp*>(figure))
            nested->UpdateTopLevelLinks();
        figure->Select();
        HandedOver.push_back(figure);
        Drawing->AppendFigure(std::move(member));
    }
    Ungrouped = true;
    InvalidateRegion();
}

// Undoes Ungroup and does nothing unless one came before. A figure for which RemoveFigure returns
// nothing stays out of the group; the others come back in their former order.
void TFigureGrp::Regroup()
{
    if (!Drawing || !Ungrouped)
        return;
    TFigureList handed;
    handed.swap(HandedOver);
    for (TFigure* figure : handed) {
        figure->Deselect();
        if (auto owned = Drawing->RemoveFigure(figure))
            Members.push_back(std::move(owned));
    }
    UpdateTopLevelLinks();
    Ungrouped = false;
    FrameValid = false;
    InvalidateRegion();
}

// The index goes back to 0 on both switching on and off, so that each restore pairs the first
// member record with the first member. Nested groups reset theirs through the same call.
void TFigureGrp::SetRestoring(bool value)
{
    Restoring = value;
    RestoreIndex = 0;
    for (auto& member : Members)
        member->SetRestoring(value);
}

void TFigureGrp::SetCombinedOutline(bool value)
{
    CombinedOutline = value;
    for (auto& member : Members)
        member->SetCombined(value);
}

void TFigureGrp::SetCombined(bool value)
{
    // Combined means being part of an outer compound outline, CombinedOutline means forming one.
    // Clearing Combined later does not bring back a CombinedOutline that was dropped here.
    Combined = value;
    // Only the outermost combined group forms the compound outline.
    if (value && CombinedOutline)
        CombinedOutline = false;
    for (auto& member : Members)
        member->SetCombined(value);
}

// ---- frame and extent ----------------------------------------------------------------------------

void TFigureGrp::TMembersExtent::Take(const TFigure& member)
{
    double aX = 0, aY = 0, iX = 0, iY = 0;
    member.GetExtent(aX, aY, iX, iY);
    // The first member sets all four sides. Starting from zeros instead would stretch the extent
    // to the origin: for a single member from -5 to -3 the maximum would stay 0.
    if (Empty) {
        MaxX = aX;
        MaxY = aY;
        MinX = iX;
        MinY = iY;
        Empty = false;
        return;
    }
    if (aX > MaxX)
        MaxX = aX;
    if (aY > MaxY)
        MaxY = aY;
    if (iX < MinX)
        MinX = iX;
    if (iY < MinY)
        MinY = iY;
}

void TFigureGrp::MembersExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    TMembersExtent extent;
    for (const auto& member : Members)
        extent.Take(*member);
    maxX = extent.MaxX;
    maxY = extent.MaxY;
    minX = extent.MinX;
    minY = extent.MinY;
}

// The corners run round the frame, starting at the smallest X and Y. FrameValid is left alone, so
// callers decide whether the cache may be trusted.
void TFigureGrp::setFrame(double maxX, double maxY, double minX, double minY)
{
    PointCount = 4;
    SetPointAt(1, DoublePoint(minX, minY));
    SetPointAt(2, DoublePoint(maxX, minY));
    SetPointAt(3, DoublePoint(maxX, maxY));
    SetPointAt(4, DoublePoint(minX, maxY));
}

// Measures the members directly. Going through GetExtent could hand back the old corners when
// FrameValid is set and the group has more than four members.
void TFigureGrp::RecalcFrame()
{
    double maxX, maxY, minX, minY;
    MembersExtent(maxX, maxY, minX, minY);
    setFrame(maxX, maxY, minX, minY);
}

void TFigureGrp::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // The corner cache is used only above four members; with 4 or fewer they are measured on each
    // call, with 5 a valid frame answers at once. Code that changes a large group's members must
    // therefore clear FrameValid or recompute the frame.
    if (FrameValid && Members.size() > 4) {
        const TDoublePoint p = GetPointAt(1);
        maxX = minX = p.X;
        maxY = minY = p.Y;
        // Minimum and maximum are taken over all four points, so the result does not depend on the
        // order the corners are in.
        for (int i = 2; i <= 4; ++i) {
            const TDoublePoint q = GetPointAt(i);
            maxX = std::max(maxX, q.X);
            minX = std::min(minX, q.X);
            maxY = std::max(maxY, q.Y);
            minY = std::min(minY, q.Y);
        }
        return;
    }
    MembersExtent(maxX, maxY, minX, minY);
    // The frame is a cache of the members' extent: refreshing it changes
    // nothing that the group shows or stores.
    auto* self = const_cast<TFigureGrp*>(this);
    self->setFrame(maxX, maxY, minX, minY);
    self->FrameValid = true;
}

// ---- handles -------------------------------------------------------------------------------------

void TFigureGrp::BuildHandles(std::vector<TModPoint*>& list)
{
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    const double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    // Handles 1 to 8 run round the frame: odd numbers are corners, even ones side middles, with 1
    // at the smallest X and Y and 4 in the middle of the largest X side. ApplyHandleDrag picks the
    // moved sides by these numbers, so both must change together.
    const TDoublePoint positions[8] = {
        DoublePoint(minX, minY), DoublePoint(midX, minY), DoublePoint(maxX, minY), DoublePoint(maxX, midY),
        DoublePoint(maxX, maxY), DoublePoint(midX, maxY), DoublePoint(minX, maxY), DoublePoint(minX, midY),
    };
    for (int i = 0; i < 8; ++i)
        AddHandle(list, hkGroup, 0, GroupHandleColor, positions[i].X, positions[i].Y, i + 1);
    setFrame(maxX, maxY, minX, minY);
}

// The drag works on a plain rectangle over the group's extent; the members stay as they are until
// ApplyHandleDrag scales them once.
std::unique_ptr<TFigure> TFigureGrp::CreateDragCopy()
{
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    auto copy = TRectangle::Create(DoublePoint(minX, minY), DoublePoint(maxX, maxY), {1, 1, DragCopyColor},
                                   {1, 0xFFFFFF}, {});
    // The copy carries out the drag moves, so it needs the flag that the Keep Ratio popup item
    // toggles.
    copy->Diagonal = Diagonal;
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TFigureGrp::HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                                uint8_t flags)
{
    if (copy)
        copy->HandleDragMove(drawing, handle, copy, x, y, flags);
}

// Compares the dragged rectangle with the group's present extent and turns the difference into one
// Scale about the side or corner opposite the handle. Without a handle or a copy nothing happens.
void TFigureGrp::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure* copy, double, double, uint8_t)
{
    if (!handle || !copy)
        return;
    TDoubleRect r;
    GetExtentRect(r);
    TDoublePoint f = handle->Point;
    const int n = handle->Index;
    double dx = 0, dy = 0;
    // Handles on the right side hold the left side still, and the reverse. Handles 2 and 6 match
    // neither case, so dx stays 0 and the width is kept.
    if (n == 3 || n == 4 || n == 5) {
        dx = copy->GetPointAt(2).X - r.Right;
        f.X = r.Left;
    } else if (n == 1 || n == 7 || n == 8) {
        dx = r.Left - copy->GetPointAt(1).X;
        f.X = r.Right;
    }
    // The same choice for the other axis; a corner handle matches in both and so scales both ways.
    // Handles 4 and 8 leave dy at 0.
    if (n == 1 || n == 2 || n == 3) {
        dy = copy->GetPointAt(1).Y - r.Top;
        f.Y = r.Bottom;
    } else if (n == 5 || n == 6 || n == 7) {
        dy = r.Bottom - copy->GetPointAt(3).Y;
        f.Y = r.Top;
    }
    // A group without width or height keeps that size: its factor stays 1
    // instead of dividing by zero.
    const double width = r.Right - r.Left;
    // Taken as Top minus Bottom to match the sign of dy. With Top 0 and Bottom 10 the height is
    // -10; dragging the bottom to 15 gives dy = 10 - 15 = -5, and so a factor of 1 + (-5 / -10) =
    // 1.5.
    const double height = r.Top - r.Bottom;
    // With Left 0 and Right 10, dragging the right side to 15 gives dx 5 and a factor of 1.5 about
    // Left; dragging the left side to -5 gives the same factor about Right.
    const double sx = dx != 0 && width != 0 ? 1 + dx / width : 1.0;
    const double sy = dy != 0 && height != 0 ? 1 + dy / height : 1.0;
    if (dx != 0 || dy != 0)
        Scale(f, sx, sy);
    InvalidateRegion();
}

// ---- drawing -------------------------------------------------------------------------------------

void TFigureGrp::CopyStyleFromFirstMember()
{
    if (Members.empty())
        return;
    const TFigure& first = *Members.front();
    PenStyle = first.PenStyle;
    PenWidth = first.PenWidth;
    PenColor = first.PenColor;
    BrushStyle = first.BrushStyle;
    BrushColor = first.BrushColor;
}

void TFigureGrp::DrawMembers(TQVDrawEngine& engine)
{
    // A combined outline is one path of every member; otherwise members
    // the view cannot show are not drawn (a large imported group is mostly
    // off screen).
    const TDoubleRect* area = engine.VisibleArea && !CombinedOutline ? &*engine.VisibleArea : nullptr;
    for (auto& owned : Members) {
        TFigure& member = *owned;
        if (layerHidden(member) || !member.Visible)
            continue;
        if (area) {
            TDoubleRect e;
            member.GetExtentRect(e);
            // Only a member wholly outside the area is skipped; one that just touches the edge is
            // drawn. The minimum and maximum make the test hold whichever way round the member's
            // sides are.
            if (std::min(e.Left, e.Right) > area->Right || std::max(e.Left, e.Right) < area->Left
                || std::min(e.Top, e.Bottom) > area->Bottom || std::max(e.Top, e.Bottom) < area->Top)
                continue;
        }
        // Graying of a member comes from its own layer; the grayed argument of the group's Draw is
        // used for its fill, inside objects and combined pen.
        const bool grayed = layerGrayed(member);
        if (!CombinedOutline) {
            member.Draw(engine, grayed);
            continue;
        }
        // Members of a combined group add only their outlines.
        const int brushStyle = member.BrushStyle;
        member.BrushStyle = 1;
        // The member's real brush style is put back even when drawing throws; otherwise a failed
        // repaint would change the figure itself.
        try {
            member.Draw(engine, grayed);
        } catch (...) {
            member.BrushStyle = brushStyle;
            throw;
        }
        member.BrushStyle = brushStyle;
    }
}

void TFigureGrp::Draw(TQVDrawEngine& engine, bool grayed)
{
    double maxX, maxY, minX, minY;
    GetExtent(maxX, maxY, minX, minY);
    CopyStyleFromFirstMember();
    TCanvas& canvas = *engine.Canvas;
    // The region is built only when there is none yet. The members are recorded as a path and that
    // path becomes the region; they are recorded again further down for the stroke.
    if (CombinedOutline && !RgnHandle) {
        DrawMembers(engine);
        const TPolyFillMode mode = canvas.PolyFillMode();
        // With alternate filling, a spot enclosed by an even number of outlines is outside. A
        // small circle within a larger one therefore becomes a hole. The canvas's earlier mode is
        // put back once the region is made.
        canvas.SetPolyFillMode(ALTERNATE);
        canvas.BeginPath();
        DrawMembers(engine);
        canvas.EndPath();
        RgnHandle = canvas.PathToRegion();
        canvas.SetPolyFillMode(mode);
    }
    // The fill comes before the members, which would otherwise be painted over.
    DrawFill(engine, grayed);
    DrawInsideObjects(engine, grayed);
    if (CombinedOutline)
        canvas.BeginPath();
    DrawMembers(engine);
    if (!CombinedOutline)
        return;
    canvas.EndPath();
    // The stored styles are plain integers, so they are brought into the enum's range before the
    // cast: -1 becomes 0, and a too large pen style becomes psInsideFrame.
    canvas.Pen().Style = TPenStyle(std::clamp(PenStyle, 0, int(psInsideFrame)));
    canvas.Pen().Color = EffectivePenColor(grayed);
    canvas.Pen().SetWidth(PenWidth);
    canvas.Brush().Style = TBrushStyle(std::clamp(BrushStyle, 0, int(bsDiagCross)));
    canvas.Brush().Color = BrushColor;
    canvas.SetPolyFillMode(ALTERNATE);
    canvas.StrokePath();
}

void TFigureGrp::DrawChildren(TQVDrawEngine& engine, bool grayed)
{
    for (auto& member : Members)
        member->DrawChildren(engine, grayed);
}

void TFigureGrp::DrawDecorations(TQVDrawEngine& engine)
{
    TFigure::DrawDecorations(engine);
    if (CombinedOutline)
        return;
    for (auto& member : Members)
        if (!layerHidden(*member))
            member->DrawDecorations(engine);
}

bool TFigureGrp::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    // A combined group answers as one shape, through its region; its members are not asked one by
    // one.
    if (CombinedOutline)
        return HitTestRegion(x, y);
    for (auto& member : Members)
        if (member->HitTest(x, y))
            return true;
    return false;
}

// ---- transforms ----------------------------------------------------------------------------------

void TFigureGrp::Move(double dx, double dy)
{
    TFigure::Move(dx, dy);
    for (auto& member : Members)
        member->Move(dx, dy);
    InvalidateRegion();
}

void TFigureGrp::Rotate(const TDoublePoint& centre, double angle)
{
    TFigure::Rotate(centre, angle);
    Angle += angle;
    for (auto& member : Members)
        member->Rotate(centre, angle);
    // The upright extent of turned members cannot be derived from the old extent, so they are
    // measured again. Move needs no such step, since a shift only offsets the extent.
    RecalcFrame();
    InvalidateRegion();
}

void TFigureGrp::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    TFigure::Mirror(p1, p2);
    for (auto& member : Members)
        member->Mirror(p1, p2);
    RecalcFrame();
    InvalidateRegion();
}

void TFigureGrp::Scale(const TDoublePoint& centre, double sx, double sy)
{
    TFigure::Scale(centre, sx, sy);
    for (auto& owned : Members) {
        auto* circle = dynamic_cast<TCircle*>(owned.get());
        // With equal factors a circle stays a circle and scales itself. Without a Drawing it does
        // so too, as there would be nobody to take over the replaced figure.
        if (!circle || sx == sy || !Drawing) {
            owned->Scale(centre, sx, sy);
            continue;
        }
        // A circle cannot stay one: an ellipse takes its slot. The circle
        // goes aside, not away: the group's undo records from before the
        // scale name it, and undoing puts it back in this slot.
        const TDoublePoint c = circle->GetPointAt(1);
        auto ellipse = TEllipse::Create(DoublePoint(c.X, c.Y), circle->Radius, circle->Radius, 0,
                                        {circle->PenWidth, circle->PenStyle, circle->PenColor},
                                        {circle->BrushStyle, circle->BrushColor},
                                        {circle->Layer, true, circle->Drawing});
        // The ellipse starts with both radii equal to the circle's and is then scaled like any
        // other member, so position and shape come from the same step.
        ellipse->Scale(centre, sx, sy);
        ellipse->SetTopLevelLink(circle->TopLevelLink());
        ellipse->SetCombined(circle->Combined);
        circle->Deselect();
        // The old circle is held in a local until the slot is filled, because FigureReplaced needs
        // both figures alive. SetFigureAside takes the ownership last, and neither old nor circle
        // may be used after it.
        std::unique_ptr<TFigure> old = std::move(owned);
        owned = std::move(ellipse);
        old->SetTopLevelLink(nullptr);
        Drawing->FigureReplaced(*old, *owned);
        Drawing->SetFigureAside(std::move(old));
    }
    RecalcFrame();
    InvalidateRegion();
}

void TFigureGrp::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    for (auto& member : Members)
        member->FlipAxes(vertZero, horzZero);
    RecalcFrame();
}

// ---- style and fill --------------------------------------------------------------------------------

void TFigureGrp::SetStyleValue(uint8_t index, int value)
{
    TFigure::SetStyleValue(index, value);
    for (auto& member : Members)
        member->SetStyleValue(index, value);
    InvalidateRegion();
}

bool TFigureGrp::SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag)
{
    bool taken = false;
    // The call stands to the left of the || so that it runs for each member. The other way round,
    // the first member to accept the attribute would keep it from all that follow.
    for (auto& member : Members)
        taken = member->SetTextAttribute(code, text, x, value, flag) || taken;
    InvalidateRegion();
    return taken;
}

void TFigureGrp::ClearFill()
{
    TFigure::ClearFill();
    for (auto& member : Members)
        member->ClearFill();
}

void TFigureGrp::MarkChanged()
{
    TFigure::MarkChanged();
    for (auto& member : Members)
        member->MarkChanged();
}

void TFigureGrp::SetHatchFill(uint8_t hatchStyle, TColor color, TColor backColor, double spacing)
{
    TFigure::SetHatchFill(hatchStyle, color, backColor, spacing);
    for (auto& member : Members)
        member->SetHatchFill(hatchStyle, color, backColor, spacing);
}

void TFigureGrp::SetGradientFill(uint8_t gradientStyle, TColor color1, TColor color2)
{
    TFigure::SetGradientFill(gradientStyle, color1, color2);
    for (auto& member : Members)
        member->SetGradientFill(gradientStyle, color1, color2);
}

void TFigureGrp::SetPatternFill(uint8_t textureStyle, int scale)
{
    TFigure::SetPatternFill(textureStyle, scale);
    for (auto& member : Members)
        member->SetPatternFill(textureStyle, scale);
}

void TFigureGrp::InvalidateRegion()
{
    TFigure::InvalidateRegion();
    for (auto& member : Members)
        member->InvalidateRegion();
}

void TFigureGrp::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    for (const auto& member : Members)
        member->AddToVector(list, origin);
}

// ---- names, editing, popup ----------------------------------------------------------------------------

void TFigureGrp::GetTypeName(std::string& text) const { text = "FigureGrp"; }

// Assigns new names to the members but only returns the group's own, leaving it to the caller to
// store. A nested group names its members through the same virtual call.
std::string TFigureGrp::MakeDefaultName()
{
    std::string name = TFigure::MakeDefaultName();
    for (auto& member : Members)
        member->Name = member->MakeDefaultName();
    return name;
}

int TFigureGrp::Edit()
{
    SelectForRotation();
    return 1;
}

void TFigureGrp::AddPopupItems(TPopupItems& menu, int& id)
{
    // PopupItemClick subtracts this first id to find the item again, so it must be stored before
    // id moves on. With id 100 the items get 100 to 102 and the next figure's items start at 104.
    SetFirstPopupId(id);
    menu.push_back({"Combined", id + PopupCombined, CombinedOutline, 0});
    menu.push_back({"Ungroup", id + PopupUngroup, false, 0});
    menu.push_back({"Keep Ratio", id + PopupKeepRatio, Diagonal, 0});
    id += PopupIdsUsed;
}

void TFigureGrp::PopupItemClick(int id)
{
    switch (id - FirstPopupId()) {
    case PopupCombined:
        SetCombinedOutline(!CombinedOutline);
        break;
    case PopupUngroup: {
        TDrawingServices* drawing = Drawing;
        if (!drawing) {
            Ungroup();
            break;
        }
        // Listed before the split, while the group still has its members: FigureSplit is told of
        // them here, and Ungroup empties the list.
        std::vector<TFigure*> members;
        for (auto& member : Members)
            members.push_back(member.get());
        drawing->FigureSplit(*this, members);
        // Holding the returned pointer keeps this object alive while Ungroup runs on it. Removing
        // the group first also means the drawing no longer lists it when its members are appended.
        std::unique_ptr<TFigure> self = drawing->RemoveFigure(this);
        Ungroup();
        // The shell goes to the drawing, which frees it when the handler is
        // done with it; nothing of this group may be touched after.
        if (self)
            drawing->DiscardFigure(std::move(self));
        return;
    }
    case PopupKeepRatio:
        Diagonal = !Diagonal;
        break;
    default:
        break;
    }
}

// ---- texts and blocks inside ---------------------------------------------------------------------------

void TFigureGrp::CollectFigures(TFigureList& list)
{
    if (CombinedOutline) {
        list.push_back(this);
        return;
    }
    for (auto& member : Members) {
        if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            nested->CollectFigures(list);
        else
            list.push_back(member.get());
    }
}

int TFigureGrp::CountBlocks(const std::string& name) const
{
    int count = 0;
    for (const auto& member : Members) {
        // The block test has to come first, as a block is also a TFigureGrp. Blocks are matched by
        // name and not searched, so a block inside another block is not counted.
        if (auto* block = dynamic_cast<const TBlock*>(member.get())) {
            if (block->BlockName == name)
                ++count;
        } else if (auto* nested = dynamic_cast<const TFigureGrp*>(member.get())) {
            count += nested->CountBlocks(name);
        }
    }
    return count;
}

void TFigureGrp::ReplaceText(const std::string& oldText, const std::string& newText)
{
    for (auto& member : Members) {
        if (auto* text = dynamic_cast<TText*>(member.get()))
            text->ReplaceText(oldText, newText);
        else if (auto* panel = dynamic_cast<TTextPanel*>(member.get()))
            panel->ReplaceText(oldText, newText);
        else if (auto* nested = dynamic_cast<TFigureGrp*>(member.get()))
            nested->ReplaceText(oldText, newText);
    }
}

// ---- copies -----------------------------------------------------------------------------------------------

void TFigureGrp::FillCopy(TFigureGrp& dest, bool curves)
{
    for (auto& member : Members) {
        auto copy = curves ? member->ConvertToCurves() : member->Clone();
        // A member that gives no copy, such as a nested group where nothing converts to curves, is
        // left out.
        if (copy)
            dest.AddFigure(std::move(copy));
    }
    dest.Angle = Angle;
    // Set after the members are added, since it passes the flag on to those present. The frame
    // comes last, when all of them can be measured.
    dest.SetCombinedOutline(CombinedOutline);
    dest.RecalcFrame();
}

std::unique_ptr<TFigure> TFigureGrp::Clone()
{
    auto copy = Create(Layer, Drawing);
    FillCopy(*copy, false);
    return copy;
}

std::unique_ptr<TFigure> TFigureGrp::ConvertToCurves()
{
    auto copy = Create(Layer, Drawing);
    FillCopy(*copy, true);
    // Nothing converted, nothing to give.
    if (copy->Members.empty())
        return nullptr;
    return copy;
}

// ---- record ------------------------------------------------------------------------------------------------

void TFigureGrp::SaveGroupStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedInt(TagMemberCount, stream, int32_t(std::min<size_t>(Members.size(), INT32_MAX)));
    if (CombinedOutline)
        WriteTaggedByte(TagCombined, stream, 1);
    // Written in list order, which is the order a restore reads them back into the members.
    for (auto& member : Members) {
        const std::vector<uint8_t> bytes = FigureRecordBytes(*member);
        WriteTaggedBlock(TagMemberRecord, stream, bytes.data(), int64_t(bytes.size()));
    }
}

void TFigureGrp::SaveToStream(TStream& stream)
{
    SaveGroupStream(stream);
}

void TFigureGrp::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    // The frame can be measured only after the base class has read the record, members included.
    RecalcFrame();
}

void TFigureGrp::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (tag == TagCombined) {
        uint8_t value = 0;
        if (record::ReadByte(data, size, value))
            SetCombinedOutline(value == 1);
        return;
    }
    if (tag != TagMemberRecord || !data || size < 0)
        return;
    TMemoryStream memberStream(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size_t(size)));
    // A restore reloads the existing figures in place instead of making new ones, so pointers to
    // the members stay valid.
    if (Restoring) {
        // Past the last member, or a record of another class: nothing to
        // reload, and no member is added or lost.
        if (RestoreIndex < 0 || size_t(RestoreIndex) >= Members.size())
            return;
        TFigure& member = *Members[size_t(RestoreIndex)];
        // Advances before the class check, so a record that does not fit uses up its place. With
        // three members and a mismatch at the second, the third record still reaches the third
        // member.
        ++RestoreIndex;
        const int64_t start = memberStream.Position();
        if (ReadStreamString(memberStream) != member.ClassName())
            return;
        // The class name was read only to compare it; ReloadFigure needs the stream at the start
        // of the record.
        memberStream.SetPosition(start);
        ReloadFigure(member, memberStream);
        member.SetCombined(CombinedOutline);
        return;
    }
    // A member of a class that is not registered, or one that lies nowhere
    // (ReadFigure), is left out.
    auto member = ReadFigure(memberStream, Layer, Drawing, InDrawing);
    if (!member)
        return;
    member->SetCombined(CombinedOutline);
    AddFigure(std::move(member));
}

// ---- blocks ---------------------------------------------------------------------------------------------------

TBlock::TBlock(TLayer* layer, bool inDrawing, TDrawingServices* drawing) : TFigureGrp(layer, inDrawing, drawing) {}

std::unique_ptr<TBlock> TBlock::Create(TLayer* layer, TDrawingServices* drawing)
{
    return TFigure::New<TBlock>(layer, true, drawing);
}

void TBlock::InitDefaults()
{
    TFigureGrp::InitDefaults();
    // A block made without a drawing gets a map scale of 1.
    MapScale = Drawing ? Drawing->MapScale() : 1;
}

void TBlock::GetTypeName(std::string& text) const { text = "Block"; }

// Unlike a plain group, a block stores its new name itself. BlockName "Door" with user handle 12
// gives "Door12".
std::string TBlock::MakeDefaultName()
{
    TFigure::MakeDefaultName();
    Name = BlockName + std::to_string(UserHandle());
    for (auto& member : Members)
        member->Name = member->MakeDefaultName();
    return Name;
}

std::unique_ptr<TFigure> TBlock::Clone()
{
    auto copy = Create(Layer, Drawing);
    // Copies the members, angle, outline flag and frame; the fields a block adds have to be copied
    // one by one below.
    FillCopy(*copy, false);
    copy->SetInfo(Info());
    copy->SavedVerticalZero = SavedVerticalZero;
    copy->SavedHorizontalZero = SavedHorizontalZero;
    copy->BlockName = BlockName;
    copy->MapScale = MapScale;
    return copy;
}

void TBlock::SaveToStream(TStream& stream)
{
    SaveGroupStream(stream);
    WriteTaggedString(TagBlockName, stream, BlockName);
    WriteTaggedByte(TagSavedVerticalZero, stream, uint8_t(VertZero & 0xFF));
    WriteTaggedByte(TagSavedHorizontalZero, stream, uint8_t(HorzZero & 0xFF));
    WriteTaggedInt(TagMapScale, stream, MapScale);
}

void TBlock::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // The group's part acts only on the combined and member tags and ignores the others, so
    // passing each tag through both handlers applies it once.
    TFigureGrp::SetStreamProperty(tag, data, size);
    switch (tag) {
    case TagMapScale: record::ReadInt(data, size, MapScale); break;
    case TagSavedVerticalZero: record::ReadByte(data, size, SavedVerticalZero); break;
    case TagSavedHorizontalZero: record::ReadByte(data, size, SavedHorizontalZero); break;
    case TagBlockName: record::ReadString(data, BlockName); break;
    default:
        // The other strings (181 to 219) are read and dropped.
        break;
    }
}

// ---- texts to curves --------------------------------------------------------------------------------------------

void InstallTextCurvesGroup()
{
    SetTextCurvesMaker([](TText& text, TOwnedFigureList& polylines) -> std::unique_ptr<TFigure> {
        auto group = TFigureGrp::Create(text.Layer, text.Drawing);
        for (auto& polyline : polylines)
            group->AddFigure(std::move(polyline));
        // The moved-from entries are null by now; clearing them hands the caller an empty list, as
        // the group owns the polylines.
        polylines.clear();
        group->RecalcFrame();
        return group;
    });
}

} // namespace orvane
