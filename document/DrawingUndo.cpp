// The drawing document's undo and redo, and the lifetime of its figures.
//
// Steps are kept newest first; UndoIndex counts the steps that are undone
// (indices below it), which ReDo re-applies. A step refers to figures, never
// owns them: the document owns every figure, in the figure list or held
// while steps keep it out of the list. UndoRefs counts the insert, delete
// and replace steps that hold a figure; when the last one goes and the
// figure is out of the list, it is freed. Every freeing runs through
// FreeFigure, which first takes the figure out of every step, so that no
// step ever reaches a freed figure. A member that a group replaced in its
// slot (a circle scaled unevenly) is kept aside while a step names it: the
// step puts it back in its slot, and the figure that took its place goes
// aside in turn.

#include "document/DrawingModel.h"
#include "document/NestingLimit.h"
#include "document/Stripes.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureFill.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

namespace orvane {

namespace {

// A move step of at least this many items is undone and redone on several
// threads.
constexpr size_t kUndoOnThreads = 16384;

TMemoryStream* streamOf(const TUndoEntry& entry)
{
    auto* const* stream = std::get_if<TMemoryStream*>(&entry);
    return stream ? *stream : nullptr;
}

TFigure* figureOf(const TUndoEntry& entry)
{
    auto* const* figure = std::get_if<TFigure*>(&entry);
    return figure ? *figure : nullptr;
}

int32_t indexOf(const TUndoEntry& entry)
{
    auto const* index = std::get_if<int32_t>(&entry);
    return index ? *index : 0;
}

// A group's members at any depth, owners first: the order in which a group
// reloads its members from its record.
template <class TVisit>
void forEachMember(TFigure& figure, TVisit&& visit)
{
    if (auto* group = dynamic_cast<TFigureGrp*>(&figure))
        for (auto& member : group->Members) {
            visit(*member);
            forEachMember(*member, visit);
        }
}

// The figures in the member slots of a figure at any depth, owners first:
// a group's members, and those of the group a picture is clipped to (the
// clip figure itself is no slot: nothing ever takes its place).
template <class TVisit>
void forEachSlot(TFigure& figure, TVisit&& visit)
{
    if (auto* group = dynamic_cast<TFigureGrp*>(&figure)) {
        for (auto& member : group->Members) {
            visit(*member);
            forEachSlot(*member, visit);
        }
    } else if (auto* bitmap = dynamic_cast<TBMPObject*>(&figure); bitmap && bitmap->ClipFigure) {
        forEachSlot(*bitmap->ClipFigure, visit);
    }
}

// What a user is told of a step that could not be applied any more.
constexpr const char* SUndoStepLost =
    "This action can no longer be undone: the figures it changed are gone. It was removed from the undo list.";
constexpr const char* SRedoStepLost =
    "This action can no longer be redone: the figures it changed are gone. It was removed from the undo list.";

// The record is written into a buffer that keeps its room from one
// snapshot to the next, then kept at its exact size: a step of a large
// selection holds one small block per figure.
template <typename TSnapshot>
std::unique_ptr<TSnapshot> recordOf(TFigure& figure)
{
    thread_local TMemoryStream scratch;
    scratch.SetSize(0);
    figure.SaveToStream(scratch);
    auto snapshot = std::make_unique<TSnapshot>(scratch.Bytes());
    snapshot->Layer = figure.Layer;
    forEachMember(figure, [&](TFigure& member) { snapshot->MemberLayers.push_back(member.Layer); });
    forEachSlot(figure, [&](TFigure& member) { snapshot->Members.push_back(member.UserHandle()); });
    return snapshot;
}

std::unique_ptr<TUndoSnapshot> snapshotOf(TFigure& figure)
{
    return recordOf<TUndoSnapshot>(figure);
}

// The record of a figure a move takes by an offset that loses bits, and
// beside it what the move changes: its points, base points, turning centre
// and curve controls. The undo puts those back as they were, bit for bit,
// and touches nothing else, as a move by the offset would (reloading the
// record would have a text measure and settle its box again).
class TUndoPlace : public TUndoSnapshot {
public:
    using TUndoSnapshot::TUndoSnapshot;

    void Take(const TFigure& figure)
    {
        place_.clear();
        // Room for exactly what it keeps: a step keeps one per figure.
        const auto* polyline =
            typeid(figure) == typeid(TPolyline) ? static_cast<const TPolyline*>(&figure) : nullptr;
        place_.reserve(2 * size_t(std::max(figure.PointCount, 0)) + 1
                       + (polyline ? 2 * polyline->Segments.size() : 0));
        for (int i = 1; i <= figure.PointCount; ++i) {
            place_.push_back(figure.GetPointAt(i));
            place_.push_back(figure.GetBasePoint(i));
        }
        place_.push_back(figure.RotationCentre);
        if (polyline)
            for (const TPlSegment& segment : polyline->Segments) {
                place_.push_back(segment.Control1);
                place_.push_back(segment.Control2);
            }
    }

    // False when the figure no longer has the points the place holds.
    bool PutBack(TFigure& figure) const
    {
        const size_t points = size_t(std::max(figure.PointCount, 0));
        auto* polyline = typeid(figure) == typeid(TPolyline) ? static_cast<TPolyline*>(&figure) : nullptr;
        const size_t controls = polyline ? polyline->Segments.size() : 0;
        if (place_.size() != 2 * points + 1 + 2 * controls)
            return false;
        const bool own = figure.OwnBasePoints();
        for (size_t i = 0; i < points; ++i) {
            const TDoublePoint& p = place_[2 * i];
            const TDoublePoint& b = place_[2 * i + 1];
            // Base points that are the points stay the points.
            figure.SetPointAt(int(i) + 1, p);
            if (own || !(p == b))
                figure.SetBasePoint(int(i) + 1, b);
        }
        figure.RotationCentre.X = place_[2 * points].X;
        figure.RotationCentre.Y = place_[2 * points].Y;
        if (polyline) {
            size_t at = 2 * points + 1;
            for (TPlSegment& segment : polyline->Segments) {
                segment.Control1 = place_[at++];
                segment.Control2 = place_[at++];
            }
        }
        figure.InvalidateRegion();
        return true;
    }

private:
    std::vector<TDoublePoint> place_;
};

// The same with the figure's place beside its record.
std::unique_ptr<TUndoSnapshot> placeOf(TFigure& figure)
{
    auto snapshot = recordOf<TUndoPlace>(figure);
    snapshot->Take(figure);
    return snapshot;
}

// Reloads Figure from a record a modify step keeps.
void restore(TFigure& figure, TMemoryStream& record)
{
    if (auto* place = dynamic_cast<TUndoPlace*>(&record); place && place->PutBack(figure))
        return;
    record.SetPosition(0);
    // A group reloads its own members from the record, a picture its own clip
    // figure, never new ones.
    auto* group = dynamic_cast<TFigureGrp*>(&figure);
    figure.SetRestoring(true);
    try {
        ReloadFigure(figure, record);
    } catch (...) {
        figure.SetRestoring(false);
        throw;
    }
    figure.SetRestoring(false);
    if (auto* snapshot = dynamic_cast<TUndoSnapshot*>(&record)) {
        if (snapshot->Layer)
            figure.Layer = snapshot->Layer;
        // The members' records name their layers by index, which deleting
        // layers changes: they go back to the layers they were on.
        if (group && !snapshot->MemberLayers.empty()) {
            TFigureList members;
            forEachMember(figure, [&](TFigure& member) { members.push_back(&member); });
            if (members.size() == snapshot->MemberLayers.size())
                for (size_t i = 0; i < members.size(); ++i)
                    members[i]->Layer = snapshot->MemberLayers[i];
        }
    }
    figure.MarkChanged();
    figure.RefreshFill();
}

bool isUngroupedShell(const TFigure* figure)
{
    auto* group = dynamic_cast<const TFigureGrp*>(figure);
    return group && group->Ungrouped;
}

// In the drawing: listed, or a member of a listed group.
bool inDrawing(const TFigure* figure)
{
    if (!figure || figure->Deleted)
        return false;
    const TFigure* group = figure->TopLevelLink();
    return !group || !group->Deleted;
}

bool stepIsEmpty(const TUndoAction& step)
{
    if (step.Kind == ukReplace || step.Kind == ukClip || step.Kind == ukUnclip)
        return step.Items.empty() && step.Old.empty();
    return step.Items.empty();
}

} // namespace

// ---- recording -------------------------------------------------------------------------------

void TDrawingModel::AddUndoAction(std::unique_ptr<TUndoAction> step)
{
    if (!step)
        return;
    undoList_.push_front(std::move(step));
    // The steps that had been undone can never be redone now: they go, so
    // that none is ever reverted twice.
    std::vector<std::unique_ptr<TUndoAction>> gone;
    for (int i = 0; i < undoIndex_ && undoList_.size() > 1; ++i) {
        gone.push_back(std::move(undoList_[1]));
        undoList_.erase(undoList_.begin() + 1);
    }
    undoIndex_ = 0;
    while (UndoCount > 0 && int(undoList_.size()) > UndoCount) {
        gone.push_back(std::move(undoList_.back()));
        undoList_.pop_back();
    }
    freeSteps(std::move(gone));
}

void TDrawingModel::RecordInsertUndo(TFigure* figure, int32_t chainMark)
{
    if (!RecordUndo() || !figure)
        return;
    auto step = std::make_unique<TUndoAction>(ukInsert);
    step->Items.push_back(figure);
    step->Chain = chainMark;
    ++figure->UndoRefs;
    AddUndoAction(std::move(step));
}

void TDrawingModel::AddFigureState(TUndoAction& step, TFigure* figure)
{
    if (!figure)
        return;
    // The recorded figure is about to change in ways the index does not follow.
    FigureIndexStale();
    // A selected figure a move takes by an offset that does not bring it
    // back exactly keeps its place as well, put back alone on undo.
    const bool moved = step.Kind == ukModify && (step.OffsetX != 0 || step.OffsetY != 0) && figure->Selected
                       && !figure->LockMove && !OnFigureMoved && MovesByItsPlace(*figure)
                       && (!figure->Fill || figure->Fill->MovedAlike());
    auto snapshot = moved ? placeOf(*figure) : snapshotOf(*figure);
    step.Items.push_back(figure);
    step.Old.push_back(static_cast<TMemoryStream*>(snapshot.release()));
}

void TDrawingModel::RecordModifyUndo(TFigure* figure)
{
    if (!RecordUndo())
        return;
    auto step = std::make_unique<TUndoAction>(ukModify);
    if (figure) {
        AddFigureState(*step, figure);
    } else {
        // Each selected figure once (the list holds each once), then the
        // lines glued to them that are neither selected nor taken already:
        // only those go through the set.
        std::unordered_set<TFigure*> joined;
        for (size_t i = 0; i < figures_.size(); ++i) {
            TFigure* selected = figures_[i].get();
            if (!selected->Selected)
                continue;
            AddFigureState(*step, selected);
            for (TFigure* line : selected->JoinedLines())
                if (line && !line->Selected && joined.insert(line).second)
                    AddFigureState(*step, line);
        }
    }
    if (step->Items.empty())
        return;
    AddUndoAction(std::move(step));
}

// ---- freeing steps ------------------------------------------------------------------------------

void TDrawingModel::freeStepContents(TUndoAction& step)
{
    if (step.Kind != ukModify)
        return;
    for (auto* entries : {&step.Old, &step.New})
        for (TUndoEntry& entry : *entries) {
            forgetRecord(streamOf(entry));
            entry = static_cast<TMemoryStream*>(nullptr);
        }
}

void TDrawingModel::forgetRecord(TMemoryStream* record)
{
    // A record of members may have been the last to name one kept aside.
    if (!aside_.empty())
        if (auto* snapshot = dynamic_cast<TUndoSnapshot*>(record); snapshot && !snapshot->Members.empty())
            asideSweepDue_ = true;
    delete record;
}

// Steps are freed in batches (one step, an undone tail, the whole list).
// The steps of a batch are out of the list; a figure that freeing one of
// them frees is remembered until the batch ends, so that the others, which
// may still name it, pass it by. Nothing is allocated meanwhile, so no new
// figure can take a remembered address.
struct TDrawingModel::TFreeBatch {
    explicit TFreeBatch(TDrawingModel& d) : drawing(d) { ++drawing.freeBatchDepth_; }
    ~TFreeBatch()
    {
        if (--drawing.freeBatchDepth_ == 0)
            drawing.batchFreed_.clear();
    }
    TDrawingModel& drawing;
};

void TDrawingModel::FreeUndoAction(std::unique_ptr<TUndoAction> step)
{
    if (!step)
        return;
    freeStep(std::move(step));
    // What the step kept aside goes with it when no other step names it.
    freeUnnamedAside();
}

void TDrawingModel::freeStep(std::unique_ptr<TUndoAction> step)
{
    TFreeBatch batch(*this);
    // A figure that only this step kept goes with it.
    auto release = [this](TFigure* figure) {
        if (!figure || batchFreed_.count(figure))
            return;
        --figure->UndoRefs;
        if (figure->UndoRefs <= 0 && figure->Deleted && IsHeldFigure(figure))
            FreeFigure(figure);
    };
    switch (step->Kind) {
    case ukModify: freeStepContents(*step); break;
    case ukInsert:
    case ukDelete:
        for (size_t i = 0; i < step->Items.size(); ++i)
            release(step->Items[i]);
        break;
    case ukReplace:
        for (size_t i = 0; i < step->Items.size(); ++i)
            release(step->Items[i]);
        for (size_t i = 0; i < step->Old.size(); ++i)
            release(figureOf(step->Old[i]));
        break;
    case ukGroup:
    case ukUngroup:
        // A group shell out of the drawing (its members handed over) goes
        // with the step that kept it; the members live on in the drawing.
        for (size_t i = 0; i < step->Items.size(); ++i) {
            TFigure* figure = step->Items[i];
            if (figure && !batchFreed_.count(figure) && figure->Deleted && figure->UndoRefs <= 0
                && IsHeldFigure(figure) && isUngroupedShell(figure))
                FreeFigure(figure);
        }
        break;
    default: break;
    }
}

void TDrawingModel::freeSteps(std::vector<std::unique_ptr<TUndoAction>> steps)
{
    {
        TFreeBatch batch(*this);
        for (auto& step : steps)
            if (step)
                freeStep(std::move(step));
    }
    freeUnnamedAside();
}

void TDrawingModel::ClearUndoList()
{
    std::vector<std::unique_ptr<TUndoAction>> gone;
    for (auto& step : undoList_)
        gone.push_back(std::move(step));
    undoList_.clear();
    undoIndex_ = 0;
    freeSteps(std::move(gone));
}

const TUndoAction* TDrawingModel::UndoStep(int n) const
{
    return n >= 0 && n < UndoStepCount() ? undoList_[size_t(n)].get() : nullptr;
}

// ---- undo and redo ------------------------------------------------------------------------------

// The clip figure of the step's picture goes back into the list, selected.
void TDrawingModel::releaseStepClip(TUndoAction& step)
{
    if (step.Items.empty() || step.Old.empty())
        return;
    auto* bitmap = dynamic_cast<TBMPObject*>(step.Items[0]);
    if (!bitmap || bitmap->ClipFigure.get() != figureOf(step.Old[0]))
        return;
    std::unique_ptr<TFigure> clip = bitmap->ReleaseClipFigure();
    TFigure* raw = clip.get();
    clip->Deleted = false;
    figures_.push_back(std::move(clip));
    raw->Select();
    selectionActive_ = true;
}

// The step's clip figure leaves the list for its picture again.
void TDrawingModel::attachStepClip(TUndoAction& step)
{
    if (step.Items.empty() || step.Old.empty())
        return;
    auto* bitmap = dynamic_cast<TBMPObject*>(step.Items[0]);
    TFigure* clip = figureOf(step.Old[0]);
    const int index = findFigure(clip);
    if (!bitmap || bitmap->ClipFigure || index < 0)
        return;
    // The clip figure may have come to nest deeper meanwhile, through a
    // change without an undo step.
    if (!NestingAllowed(std::max(RecordNesting(*bitmap), NestingOver({clip})), "Clipping the picture"))
        return;
    clip->Deselect();
    std::unique_ptr<TFigure> owned = std::move(figures_[size_t(index)]);
    eraseListed(figures_.begin() + index);
    bitmap->AttachClipFigure(std::move(owned));
}

void TDrawingModel::restoreModified(TUndoAction& step, const std::vector<TUndoEntry>& records, bool follow,
                                    double dx, double dy)
{
    // Items past the records are kept by the move's offset (none but for a move).
    const bool byOffset = dx != 0 || dy != 0;
    const size_t count = byOffset ? step.Items.size() : std::min(step.Items.size(), records.size());
    auto recordAt = [&records](size_t i) { return i < records.size() ? streamOf(records[i]) : nullptr; };
    // The items of a large move kept by the offset whose move touches
    // nothing but the figure move side by side first (none holding a
    // region, which only this thread may free); the rest in turn here.
    // Nothing of the others' restoring changes them, nor they the others.
    const size_t parts = byOffset && !follow ? StripesFor(count, kUndoOnThreads) : 1;
    thread_local std::vector<uint8_t> movedAlone;
    movedAlone.assign(parts > 1 ? count : 0, 0);
    if (parts > 1) {
        uint8_t* done = movedAlone.data();
        RunStripes(parts, [&](size_t part, size_t stripes) {
            for (size_t i = count * part / stripes, end = count * (part + 1) / stripes; i < end; ++i) {
                TFigure* figure = step.Items[i];
                if (recordAt(i) || figure->RgnHandle.Get() > 1 || !MovesOnAnyThread(*figure))
                    continue;
                figure->Move(dx, dy);
                done[i] = 1;
            }
        });
    }
    for (size_t i = 0; i < count; ++i) {
        if (parts > 1 && movedAlone[i])
            continue;
        TFigure* figure = step.Items[i];
        TMemoryStream* record = recordAt(i);
        // An item of a move without a record goes by the offset.
        const bool moved = !record && byOffset;
        if (!record && !moved)
            continue;
        TDoubleRect was;
        if (follow)
            figure->GetExtentRect(was);
        if (record)
            restore(*figure, *record);
        else
            figure->Move(dx, dy);
        if (follow)
            figureMoved(figure, was);
    }
}

void TDrawingModel::shiftIndexWith(const TUndoAction& step, bool follow, double dx, double dy)
{
    // A move of every figure: the grid moves with them (see moveListed).
    if (!follow && step.Items.size() == figures_.size() && (dx != 0 || dy != 0))
        index_.Shift(dx, dy);
}

bool TDrawingModel::putMembersBack(TFigure& figure, const TUndoSnapshot& snapshot, bool apply, bool& moves)
{
    const std::vector<THandle>& ids = snapshot.Members;
    size_t at = 0;
    auto asideWithId = [this](THandle id) -> TFigure* {
        for (const auto& [aside, owned] : aside_)
            if (aside->UserHandle() == id)
                return aside;
        return nullptr;
    };
    auto walk = [&](auto& self, TFigure& owner) -> bool {
        if (auto* bitmap = dynamic_cast<TBMPObject*>(&owner))
            return !bitmap->ClipFigure || self(self, *bitmap->ClipFigure);
        auto* group = dynamic_cast<TFigureGrp*>(&owner);
        if (!group)
            return true;
        for (auto& slot : group->Members) {
            if (at >= ids.size())
                return false;
            const THandle id = ids[at++];
            TFigure* want = slot.get();
            if (want->UserHandle() != id) {
                // Only a figure kept aside may come back into a slot.
                want = asideWithId(id);
                if (!want)
                    return false;
                moves = true;
                if (apply) {
                    auto it = aside_.find(want);
                    std::unique_ptr<TFigure> back = std::move(it->second);
                    aside_.erase(it);
                    std::unique_ptr<TFigure> out = std::move(slot);
                    back->Deleted = false;
                    back->SetTopLevelLink(out->TopLevelLink());
                    if (auto* nested = dynamic_cast<TFigureGrp*>(back.get()))
                        nested->UpdateTopLevelLinks();
                    back->SetCombined(out->Combined);
                    slot = std::move(back);
                    FigureReplaced(*out, *slot);
                    keepAside(std::move(out));
                    group->FrameValid = false;
                }
            }
            if (!self(self, *want))
                return false;
        }
        return true;
    };
    return walk(walk, figure) && at == ids.size();
}

bool TDrawingModel::membersReturn(TUndoAction& step, const std::vector<TUndoEntry>& records, bool apply,
                                  bool& moves)
{
    const size_t count = std::min(step.Items.size(), records.size());
    for (size_t i = 0; i < count; ++i) {
        auto* snapshot = dynamic_cast<TUndoSnapshot*>(streamOf(records[i]));
        if (snapshot && !snapshot->Members.empty() && !putMembersBack(*step.Items[i], *snapshot, apply, moves))
            return false;
    }
    return true;
}

bool TDrawingModel::undoStep(TUndoAction& step)
{
    // A group's record reloads the members it names, in their slots: one
    // that went aside comes back first; one gone for good leaves nothing
    // to reload, and the step is not applied at all.
    bool moves = false;
    if (step.Kind == ukModify && !membersReturn(step, step.Old, false, moves))
        return false;
    // A few figures restored are followed in the index; a large step leaves it
    // to be made again.
    const bool follow = followsChangeOf(step.Items.size());
    if (!follow)
        FigureIndexStale();
    switch (step.Kind) {
    case ukModify:
        // An item kept as the move's offset keeps none for the redo either:
        // New pairs with Old, and the items past both go by the offset.
        if (step.New.empty()) {
            const size_t kept = std::min(step.Old.size(), step.Items.size());
            step.New.reserve(kept);
            for (size_t i = 0; i < kept; ++i) {
                TMemoryStream* old = streamOf(step.Old[i]);
                step.New.push_back(!old ? static_cast<TMemoryStream*>(nullptr)
                                        : static_cast<TMemoryStream*>((dynamic_cast<TUndoPlace*>(old)
                                                                           ? placeOf(*step.Items[i])
                                                                           : snapshotOf(*step.Items[i]))
                                                                          .release()));
            }
        }
        if (moves)
            membersReturn(step, step.Old, true, moves);
        shiftIndexWith(step, follow, -step.OffsetX, -step.OffsetY);
        restoreModified(step, step.Old, follow, -step.OffsetX, -step.OffsetY);
        break;
    case ukInsert:
        for (TFigure* figure : step.Items) {
            if (!TakeOutFigure(figure)) {
                figure->Deselect();
                figure->Deleted = true;
            }
        }
        break;
    case ukDelete:
        PutBackFigures(step.Items, [this](TFigure* figure) {
            figure->Select();
            selectionActive_ = true;
        });
        break;
    case ukReorder: {
        const size_t count = std::min(step.Items.size(), step.Old.size());
        for (size_t i = 0; i < count; ++i) {
            const size_t j = step.Direction == 1 ? count - 1 - i : i;
            MoveFigureTo(step.Items[j], indexOf(step.Old[j]));
        }
        break;
    }
    case ukClip: releaseStepClip(step); break;
    case ukUnclip: attachStepClip(step); break;
    case ukReplace:
        for (TFigure* figure : step.Items)
            TakeOutFigure(figure);
        for (size_t i = step.Old.size(); i-- > 0;) {
            TFigure* figure = figureOf(step.Old[i]);
            if (figure && PutBackFigure(figure, figure->StoredIndex)) {
                figure->Select();
                selectionActive_ = true;
            }
        }
        break;
    case ukGroup:
    case ukUngroup: undoGroupStep(step); break;
    default: break;
    }
    settleStepGlue(step, true);
    return true;
}

bool TDrawingModel::redoStep(TUndoAction& step)
{
    bool moves = false;
    if (step.Kind == ukModify && !membersReturn(step, step.New, false, moves))
        return false;
    // A few figures restored are followed in the index; a large step leaves it
    // to be made again.
    const bool follow = followsChangeOf(step.Items.size());
    if (!follow)
        FigureIndexStale();
    switch (step.Kind) {
    case ukModify:
        if (moves)
            membersReturn(step, step.New, true, moves);
        shiftIndexWith(step, follow, step.OffsetX, step.OffsetY);
        restoreModified(step, step.New, follow, step.OffsetX, step.OffsetY);
        break;
    case ukInsert:
        // A figure pasted into another comes back inside it, unselected, as
        // the paste left it.
        for (TFigure* figure : step.Items)
            if (PutBackFigure(figure, FigureCount()) && !figure->IsInside) {
                figure->Select();
                selectionActive_ = true;
            }
        break;
    case ukDelete: TakeOutFigures(step.Items); break;
    case ukReorder: {
        const size_t count = std::min(step.Items.size(), step.New.size());
        for (size_t i = 0; i < count; ++i)
            MoveFigureTo(step.Items[i], indexOf(step.New[i]));
        break;
    }
    case ukClip: attachStepClip(step); break;
    case ukUnclip: releaseStepClip(step); break;
    case ukReplace:
        for (TFigure* figure : step.Items)
            if (PutBackFigure(figure, FigureCount())) {
                figure->Select();
                selectionActive_ = true;
            }
        for (size_t i = 0; i < step.Old.size(); ++i)
            if (TFigure* figure = figureOf(step.Old[i]))
                TakeOutFigure(figure);
        break;
    case ukGroup:
    case ukUngroup: redoGroupStep(step); break;
    default: break;
    }
    settleStepGlue(step, false);
    return true;
}

void TDrawingModel::settleStepGlue(TUndoAction& step, bool undoing)
{
    // The ends the step glued anew go back (undoing, the last first) or
    // are glued again. A figure glued to another of the drawing is one of
    // the drawing itself: the figures that came with a step and went again
    // are taken up below.
    const size_t count = step.Glue.size();
    for (size_t k = 0; k < count; ++k) {
        const TUndoGlue glue = step.Glue[undoing ? count - 1 - k : k];
        TFigure* to = undoing ? glue.Before : glue.After;
        if (to && inDrawing(glue.Line) != inDrawing(to))
            to = nullptr;
        GlueEnd(glue.Line, glue.End, to, nullptr);
    }
    if (step.Kind != ukInsert && step.Kind != ukDelete && step.Kind != ukReplace && step.Kind != ukGroup
        && step.Kind != ukUngroup)
        return;
    // The figures the step took out of the drawing now (with what they
    // own) let go of the figures that stay, and these of them: glue made
    // since the step, which the step notes now, so that the other way
    // glues them again.
    TFigureList parts;
    auto leftNow = [&](TFigure* figure) {
        if (!figure || !IsHeldFigure(figure))
            return;
        parts.push_back(figure);
        ownedParts(figure, parts);
    };
    for (TFigure* figure : step.Items)
        leftNow(figure);
    for (const TUndoEntry& entry : step.Old)
        leftNow(figureOf(entry));
    if (parts.empty())
        return;
    const std::unordered_set<TFigure*> out(parts.begin(), parts.end());
    const auto release = [&](TFigure* line, int end, TFigure* from) {
        GlueEnd(line, end, nullptr, nullptr);
        step.Glue.push_back(undoing ? TUndoGlue{line, uint8_t(end), nullptr, from}
                                    : TUndoGlue{line, uint8_t(end), from, nullptr});
    };
    for (TFigure* part : parts) {
        const TFigureList lines = part->JoinedLines().vec();
        for (TFigure* figure : lines) {
            auto* line = dynamic_cast<TLine*>(figure);
            if (!line || out.count(line) || !inDrawing(line))
                continue;
            if (line->Join1 == part)
                release(line, 1, part);
            if (line->Join2 == part)
                release(line, 2, part);
        }
        if (auto* line = dynamic_cast<TLine*>(part))
            for (int end = 1; end <= 2; ++end) {
                TFigure* to = end == 1 ? line->Join1 : line->Join2;
                if (to && !out.count(to) && inDrawing(to))
                    release(line, end, to);
            }
    }
}

void TDrawingModel::dropStep(size_t index, bool undoing)
{
    FreeUndoAction(takeStepAt(index));
    Dialogs().MessageBox(undoing ? SUndoStepLost : SRedoStepLost, "Error", MB_OK | MB_ICONERROR);
}

void TDrawingModel::UnDo()
{
    // A chained step undoes the next older one with it, each with its own
    // events, the inner ones finishing first.
    int pending = 0;
    for (;;) {
        // A step undone is repainted after it: the pending action is then
        // cancelled without a repaint of its own.
        if (!OnCustomUndo && !undoList_.empty() && undoIndex_ < UndoStepCount())
            host_.CancelActionsBeforeRepaint();
        else
            CancelActions();
        if (OnCustomUndo) {
            OnCustomUndo(false);
            break;
        }
        if (undoList_.empty() || undoIndex_ >= UndoStepCount())
            break;
        if (OnBeforeUndo)
            OnBeforeUndo();
        TUndoAction& step = *undoList_[size_t(undoIndex_)];
        ++pending;
        // A step that cannot be applied goes; the older ones stay for the
        // next undo.
        if (!undoStep(step)) {
            dropStep(size_t(undoIndex_), true);
            break;
        }
        ++undoIndex_;
        if (step.Chain != ucUndoOlder)
            break;
    }
    for (; pending > 0; --pending) {
        if (OnAfterUndo)
            OnAfterUndo();
        Refresh();
    }
}

void TDrawingModel::ReDo()
{
    int pending = 0;
    for (;;) {
        if (!OnCustomUndo && !undoList_.empty() && undoIndex_ > 0)
            host_.CancelActionsBeforeRepaint();
        else
            CancelActions();
        if (OnCustomUndo) {
            OnCustomUndo(true);
            break;
        }
        if (undoList_.empty() || undoIndex_ <= 0)
            break;
        --undoIndex_;
        TUndoAction& step = *undoList_[size_t(undoIndex_)];
        ++pending;
        // Dropped, the step leaves the next newer one at this index, still
        // undone, for the next redo.
        if (!redoStep(step)) {
            dropStep(size_t(undoIndex_), false);
            break;
        }
        if (step.Chain != ucRedoNewer)
            break;
    }
    for (; pending > 0; --pending)
        Refresh();
}

// ---- the lifetime of figures ---------------------------------------------------------------------

void TDrawingModel::ownedParts(TFigure* figure, TFigureList& parts) const
{
    // Members, children and a picture's clip figure, and what each of them
    // owns in turn: a group clipping a picture goes with the picture whole.
    const std::function<void(TFigure&)> add = [&](TFigure& part) {
        parts.push_back(&part);
        part.ForEachOwnedFigure(add);
    };
    figure->ForEachOwnedFigure(add);
}

std::unique_ptr<TUndoAction> TDrawingModel::takeStepAt(size_t index)
{
    TUndoAction& step = *undoList_[index];
    // A chain through this step joins nothing now.
    if (step.Chain == ucUndoOlder && index + 1 < undoList_.size()
        && undoList_[index + 1]->Chain == ucRedoNewer)
        undoList_[index + 1]->Chain = ucNone;
    if (step.Chain == ucRedoNewer && index > 0 && undoList_[index - 1]->Chain == ucUndoOlder)
        undoList_[index - 1]->Chain = ucNone;
    if (int(index) < undoIndex_)
        --undoIndex_;
    std::unique_ptr<TUndoAction> gone = std::move(undoList_[index]);
    undoList_.erase(undoList_.begin() + std::ptrdiff_t(index));
    return gone;
}

void TDrawingModel::removeStepAt(size_t index)
{
    std::unique_ptr<TUndoAction> gone = takeStepAt(index);
    freeStepContents(*gone);
}

void TDrawingModel::purgeFromSteps(TFigure* figure)
{
    if (freeBatchDepth_ > 0)
        batchFreed_.insert(figure);
    // The groups a step keeps ungrouped that this figure was the last
    // member of: nothing is left to group again.
    TFigureList emptied;
    auto purge = [this, figure, &emptied](TUndoAction& step) {
        // Items and, for modify and reorder steps, the entries at the same
        // positions of Old and New.
        const bool paired = step.Kind == ukModify || step.Kind == ukReorder;
        for (size_t i = step.Items.size(); i-- > 0;) {
            if (step.Items[i] != figure)
                continue;
            step.Items.erase(step.Items.begin() + std::ptrdiff_t(i));
            if (!paired)
                continue;
            for (auto* entries : {&step.Old, &step.New})
                if (i < entries->size()) {
                    if (step.Kind == ukModify)
                        forgetRecord(streamOf((*entries)[i]));
                    entries->erase(entries->begin() + std::ptrdiff_t(i));
                }
        }
        if (step.Kind == ukReplace || step.Kind == ukClip || step.Kind == ukUnclip)
            std::erase_if(step.Old, [figure](const TUndoEntry& e) { return figureOf(e) == figure; });
        // Its glue goes from the step: no end is glued to it again.
        std::erase_if(step.Glue, [figure](const TUndoGlue& g) { return g.Line == figure; });
        for (TUndoGlue& glue : step.Glue) {
            if (glue.Before == figure)
                glue.Before = nullptr;
            if (glue.After == figure)
                glue.After = nullptr;
        }
        // A clip step without its bitmap or clip figure means nothing.
        if ((step.Kind == ukClip || step.Kind == ukUnclip) && (step.Items.empty() || step.Old.empty())) {
            step.Items.clear();
            step.Old.clear();
        }
        // A group the step keeps ungrouped takes back only the members
        // still there when the step is undone or redone.
        if (step.Kind == ukGroup || step.Kind == ukUngroup)
            for (TFigure* item : step.Items)
                if (auto* group = dynamic_cast<TFigureGrp*>(item); group && group->Ungrouped) {
                    const size_t had = group->HandedOver.size();
                    std::erase(group->HandedOver, figure);
                    if (had > 0 && group->HandedOver.empty())
                        emptied.push_back(group);
                }
    };
    for (size_t i = undoList_.size(); i-- > 0;) {
        purge(*undoList_[i]);
        if (stepIsEmpty(*undoList_[i]))
            removeStepAt(i);
    }
    // Such a group goes, and with it every step that names it.
    for (TFigure* group : emptied)
        FreeFigure(group);
}

void TDrawingModel::unlinkFromView(TFigure* figure)
{
    std::erase(selection_, figure);
    std::erase(faces_, figure);
    host_.FigureLeaving(figure);
}

void TDrawingModel::letGo(TFigure* figure)
{
    figure->Deselect();
    TFigureList parts;
    ownedParts(figure, parts);
    // Those of them drawn inside another figure.
    TFigureList inside;
    auto leave = [&](TFigure* part) {
        part->Deselect();
        unlinkFromView(part);
        purgeFromSteps(part);
        // No line stays glued to it, nor it to a figure.
        const TFigureList lines = part->JoinedLines().vec();
        for (TFigure* figure : lines)
            if (auto* line = dynamic_cast<TLine*>(figure)) {
                if (line->Join1 == part)
                    line->SetJoin1(nullptr);
                if (line->Join2 == part)
                    line->SetJoin2(nullptr);
            }
        if (auto* line = dynamic_cast<TLine*>(part))
            line->Unjoin();
        // What it drew inside itself stands on its own again, and a group
        // ungrouped hands nothing back any more.
        part->ClearInsideObjects();
        if (auto* group = dynamic_cast<TFigureGrp*>(part))
            group->HandedOver.clear();
    };
    for (TFigure* part : parts)
        leave(part);
    leave(figure);
    // A part inside a figure that stays leaves that figure's list, wherever
    // the figure is held (read after every part let go of what it held).
    for (TFigure* part : parts)
        if (part->IsInside)
            inside.push_back(part);
    if (figure->IsInside)
        inside.push_back(figure);
    if (inside.empty())
        return;
    for (TFigure* part : inside)
        part->IsInside = false;
    ForEachHeldFigure([&](TFigure& other, bool) {
        if (other.InsideObjects().empty())
            return;
        for (TFigure* part : inside)
            other.ForgetInsideObject(part);
    });
}

void TDrawingModel::FreeFigure(TFigure* figure)
{
    // One held by steps is never listed: the list is searched last.
    if (!figure || (!IsHeldFigure(figure) && !IsAsideFigure(figure) && findFigure(figure) < 0))
        return;
    letGo(figure);
    std::unique_ptr<TFigure> owned;
    // Purging may have freed other figures: look the figure up again.
    if (auto it = held_.find(figure); it != held_.end()) {
        owned = std::move(it->second);
        held_.erase(it);
    } else if (auto aside = aside_.find(figure); aside != aside_.end()) {
        owned = std::move(aside->second);
        aside_.erase(aside);
    } else if (const int now = findFigure(figure); now >= 0) {
        owned = std::move(figures_[size_t(now)]);
        eraseListed(figures_.begin() + now);
    }
    owned.reset();
    // The steps purged of it may have been the last to name a figure kept aside.
    freeUnnamedAside();
}

std::unique_ptr<TFigure> TDrawingModel::RemoveFigure(TFigure* figure)
{
    if (findFigure(figure) < 0)
        return nullptr;
    letGo(figure);
    const int now = findFigure(figure);
    std::unique_ptr<TFigure> owned = std::move(figures_[size_t(now)]);
    eraseListed(figures_.begin() + now);
    return owned;
}

void TDrawingModel::DiscardFigure(std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return;
    letGo(figure.get());
    discarded_.push_back(std::move(figure));
    queueFlush();
}

void TDrawingModel::flushDiscarded()
{
    flushQueued_ = false;
    std::vector<std::unique_ptr<TFigure>> gone;
    gone.swap(discarded_);
    gone.clear();
    freeUnnamedAside();
}

void TDrawingModel::queueFlush()
{
    if (flushQueued_)
        return;
    flushQueued_ = true;
    host_.DeferFlush([this] { flushDiscarded(); });
}

void TDrawingModel::keepAside(std::unique_ptr<TFigure> figure)
{
    TFigure* raw = figure.get();
    // Out of the drawing as a figure an undo step took out is, and named by
    // no group: nothing reaches it but the steps.
    raw->Deselect();
    unlinkFromView(raw);
    raw->SetTopLevelLink(nullptr);
    if (auto* nested = dynamic_cast<TFigureGrp*>(raw))
        nested->UpdateTopLevelLinks();
    raw->Deleted = true;
    aside_.emplace(raw, std::move(figure));
    asideSweepDue_ = true;
}

void TDrawingModel::SetFigureAside(std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return;
    keepAside(std::move(figure));
    // The step that names it may be the one being recorded around the
    // change: whether any does is asked once the caller's code has returned.
    queueFlush();
}

void TDrawingModel::freeUnnamedAside()
{
    if (!asideSweepDue_ || aside_.empty() || sweepingAside_ || freeBatchDepth_ > 0)
        return;
    asideSweepDue_ = false;
    // Only a group's record brings a figure back from aside: one that no
    // record names goes, and with it the steps that name it otherwise
    // (the insert step of a circle that became an ellipse).
    std::unordered_set<THandle> ids;
    for (const auto& [figure, owned] : aside_)
        ids.insert(figure->UserHandle());
    std::unordered_set<THandle> named;
    for (const auto& step : undoList_)
        for (const auto* entries : {&step->Old, &step->New})
            for (const TUndoEntry& entry : *entries)
                if (auto* snapshot = dynamic_cast<const TUndoSnapshot*>(streamOf(entry)))
                    for (THandle id : snapshot->Members)
                        if (ids.count(id))
                            named.insert(id);
    TFigureList unnamed;
    for (const auto& [figure, owned] : aside_)
        if (!named.count(figure->UserHandle()))
            unnamed.push_back(figure);
    if (unnamed.empty())
        return;
    sweepingAside_ = true;
    try {
        for (TFigure* figure : unnamed)
            FreeFigure(figure);
    } catch (...) {
        sweepingAside_ = false;
        throw;
    }
    sweepingAside_ = false;
    // Records those took with them may have named others.
    freeUnnamedAside();
}

} // namespace orvane
