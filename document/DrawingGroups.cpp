// The drawing document's groups: grouping and ungrouping the selection,
// their undo and redo, and taking apart the groups that conversions to
// curves make. Members move between the figure list and their group
// directly: they stay alive in either, so the steps that name them stay good.
// A member that leaves the drawing while its group is ungrouped leaves the
// group's handed-out list as well; a group left with none goes, with the
// steps that would group it again.

#include "document/DrawingChange.h"
#include "document/NestingLimit.h"

#include "figures/FigureGrp.h"

#include <algorithm>

namespace orvane {

namespace {

void unlinkMember(TFigure& figure)
{
    figure.SetTopLevelLink(nullptr);
    if (auto* nested = dynamic_cast<TFigureGrp*>(&figure))
        nested->UpdateTopLevelLinks();
}

} // namespace

TFigure* TDrawingModel::GroupSelection()
{
    TFigureList selected;
    for (auto& figure : figures_)
        if (figure->Selected)
            selected.push_back(figure.get());
    if (selected.empty())
        return nullptr;
    // A group one level over the deepest figure it takes: one past the limit
    // is refused before anything changes.
    if (!NestingAllowed(NestingOver(selected), "Group Selection"))
        return nullptr;
    auto made = TFigureGrp::Create(LayerAt(0), Services());
    TFigureGrp* group = made.get();

    // From the top down: the topmost selected figure fixes the place.
    TOwnedFigureList collected;
    TFigure* anchor = nullptr;
    bool placed = false;
    for (int i = FigureCount() - 1; i >= 0; --i) {
        TFigure* figure = figures_[size_t(i)].get();
        if (!figure->Selected)
            continue;
        if (!placed) {
            anchor = i == FigureCount() - 1 ? nullptr : figures_[size_t(i) + 1].get();
            placed = true;
        }
        figure->Deselect();
        figure->StoredIndex = i;
        collected.push_back(std::move(figures_[size_t(i)]));
        eraseListed(figures_.begin() + i);
        group->Layer = figure->Layer;
    }
    std::erase(selection_, nullptr);
    for (auto& owned : collected)
        std::erase(selection_, owned.get());
    for (size_t k = collected.size(); k-- > 0;)
        group->AddFigure(std::move(collected[k]));
    group->Select();
    selectionActive_ = true;

    const int at = anchor ? findFigure(anchor) : -1;
    if (at >= 0)
        figures_.insert(figures_.begin() + at, std::move(made));
    else
        figures_.push_back(std::move(made));
    {
        TDrawingChange change(*this, ukGroup);
        // The lines glued to a member are glued to the group, which takes
        // the members' place in the list; the members' own glue stays.
        TFigureList members;
        for (auto& member : group->Members)
            members.push_back(member.get());
        HandGlueOver(members, {group}, change.Step(), false);
        if (change.Recording()) {
            // Old keeps the members' places, lowest member first: undoing the
            // group puts them back there.
            change.Step()->Items.push_back(group);
            for (auto& member : group->Members)
                change.Step()->Old.push_back(int32_t(member->StoredIndex));
            change.Commit();
        }
    }
    group->RecalcFrame();
    group->FrameValid = true;
    Refresh();
    Updated = true;
    return group;
}

void TDrawingModel::UngroupSelection()
{
    TDrawingChange change(*this, ukUngroup);
    TFigureList groups;
    for (int i = FigureCount() - 1; i >= 0; --i)
        if (auto* group = dynamic_cast<TFigureGrp*>(figures_[size_t(i)].get());
            group && group->Selected && group->UngroupLock == 0)
            groups.push_back(group);
    // The members take the place of their group, glue and all.
    TFigureList shells;
    for (TFigure* figure : groups) {
        auto* group = static_cast<TFigureGrp*>(figure);
        if (findFigure(group) < 0)
            continue;
        group->Ungroup();
        TakeOutFigure(group);
        change.Left(group);
        for (TFigure* member : group->HandedOver)
            change.Came(member);
        if (change.Recording())
            change.Step()->Items.push_back(group);
        else
            shells.push_back(group);
    }
    change.Commit();
    for (TFigure* group : shells)
        FreeFigure(group);
    Refresh();
    Updated = true;
}

void TDrawingModel::handMembersOut(TFigure* figure, const std::vector<TUndoEntry>* places)
{
    auto* group = dynamic_cast<TFigureGrp*>(figure);
    if (!group || group->Ungrouped)
        return;
    group->SetCombinedOutline(false);
    TOwnedFigureList members;
    members.swap(group->Members);
    group->HandedOver.clear();
    const bool toPlaces = places && places->size() == members.size();
    if (toPlaces) {
        for (size_t i = 0; i < members.size(); ++i)
            if (auto* index = std::get_if<int32_t>(&(*places)[i]))
                members[i]->StoredIndex = *index;
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a->StoredIndex < b->StoredIndex; });
    }
    for (auto& member : members) {
        TFigure* raw = member.get();
        unlinkMember(*raw);
        raw->Deleted = false;
        raw->Select();
        group->HandedOver.push_back(raw);
        if (toPlaces)
            InsertFigure(raw->StoredIndex, std::move(member));
        else
            figures_.push_back(std::move(member));
    }
    group->Ungrouped = true;
    group->InvalidateRegion();
    selectionActive_ = true;
}

bool TDrawingModel::takeMembersBack(TFigure* figure)
{
    auto* group = dynamic_cast<TFigureGrp*>(figure);
    if (!group || !group->Ungrouped)
        return false;
    // The members it handed out that are still in the list, at their
    // places before any of them goes, so that undoing puts them back there.
    // (A member that left the drawing left the list of handed-out ones too;
    // one that is in the list no more, grouped anew without an undo step,
    // stays where it is.)
    bool any = false;
    for (TFigure* member : group->HandedOver) {
        member->StoredIndex = findFigure(member);
        any = any || member->StoredIndex >= 0;
    }
    // A group with nothing to take back stays out of the drawing as it is:
    // it never comes back empty.
    if (!any)
        return false;
    // Nor does it come back deeper than the limit, which members changed
    // meanwhile without an undo step (a picture clipped) could take it to.
    TFigureList back;
    for (TFigure* member : group->HandedOver)
        if (member->StoredIndex >= 0)
            back.push_back(member);
    if (!NestingAllowed(NestingOver(back), "Putting the group together again"))
        return false;
    TFigureList handed;
    handed.swap(group->HandedOver);
    std::vector<std::unique_ptr<TFigure>> owned(handed.size());
    for (int i = FigureCount() - 1; i >= 0; --i) {
        auto it = std::find(handed.begin(), handed.end(), figures_[size_t(i)].get());
        if (it == handed.end())
            continue;
        owned[size_t(it - handed.begin())] = std::move(figures_[size_t(i)]);
        eraseListed(figures_.begin() + i);
    }
    for (auto& member : owned) {
        if (!member)
            continue;
        member->Deselect();
        std::erase(selection_, member.get());
        group->Members.push_back(std::move(member));
    }
    group->UpdateTopLevelLinks();
    group->Ungrouped = false;
    group->FrameValid = false;
    group->InvalidateRegion();
    return true;
}

void TDrawingModel::undoGroupStep(TUndoAction& step)
{
    for (TFigure* figure : step.Items) {
        if (step.Kind == ukGroup) {
            // The members go back to the places they had.
            if (TakeOutFigure(figure))
                handMembersOut(figure, &step.Old);
        } else {
            auto* group = dynamic_cast<TFigureGrp*>(figure);
            if (!group || !IsHeldFigure(group) || !takeMembersBack(group))
                continue;
            PutBackFigure(group, group->StoredIndex);
            group->Select();
            selectionActive_ = true;
        }
    }
}

void TDrawingModel::redoGroupStep(TUndoAction& step)
{
    for (TFigure* figure : step.Items) {
        auto* group = dynamic_cast<TFigureGrp*>(figure);
        if (!group)
            continue;
        if (step.Kind == ukGroup) {
            if (!IsHeldFigure(group) || !takeMembersBack(group))
                continue;
            step.Old.clear();
            for (auto& member : group->Members)
                step.Old.push_back(int32_t(member->StoredIndex));
            PutBackFigure(group, FigureCount());
            group->Select();
            selectionActive_ = true;
        } else {
            if (TakeOutFigure(group))
                handMembersOut(group, nullptr);
        }
    }
}

void TDrawingModel::takeGroupMembers(TFigure& figure, TOwnedFigureList& parts)
{
    auto* group = dynamic_cast<TFigureGrp*>(&figure);
    if (!group)
        return;
    for (auto& member : group->Members) {
        unlinkMember(*member);
        parts.push_back(std::move(member));
    }
    group->Members.clear();
}

void TDrawingModel::groupMembers(TFigure* figure, TFigureList& parts) const
{
    auto* group = dynamic_cast<TFigureGrp*>(figure);
    if (!group)
        return;
    for (auto& member : group->Members) {
        parts.push_back(member.get());
        groupMembers(member.get(), parts);
    }
}

bool TDrawingModel::IsGroupFigure(const TFigure* figure)
{
    // A block is a group too.
    return dynamic_cast<const TFigureGrp*>(figure) != nullptr;
}

} // namespace orvane
