// The drawing document's operations on the selection as a whole: moving,
// z-order, deleting, glueing line ends, offset copies, the arc, polyline and
// picture operations and clipping a picture to a closed figure. Grouping is
// in QVDrawingGroups.cpp.

#include "document/DrawingChange.h"
#include "document/InsideShowing.h"
#include "document/MadeBudget.h"
#include "document/NestingLimit.h"
#include "document/Stripes.h"

#include "figures/BMPObject.h"
#include "figures/ClassMemo.h"
#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureFill.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// Runs Act on every figure of the selection list that it takes (Act answers
// whether it acted; it is called before the change with the change to keep
// the figure's state in). One modify step for them all, dropped when it
// stayed empty.
template <typename Act>
bool modifySelected(TDrawingModel& d, Act act)
{
    TDrawingChange change(d, ukModify);
    bool any = false;
    const TFigureList list = d.Selection();
    for (TFigure* figure : list) {
        if (!act(figure, change))
            continue;
        any = true;
        d.Updated = true;
    }
    change.Commit();
    d.Refresh();
    return any;
}

// The same for the selected figures of class C: each one's state is recorded
// before Change changes it.
template <typename C, typename Change>
bool modifySelectedOf(TDrawingModel& d, Change change)
{
    return modifySelected(d, [&](TFigure* figure, TDrawingChange& step) {
        auto* target = dynamic_cast<C*>(figure);
        if (!target)
            return false;
        step.Keep(target);
        change(*target);
        return true;
    });
}

} // namespace

bool TDrawingModel::IsClosedFigure(const TFigure* figure)
{
    if (dynamic_cast<const TBMPObject*>(figure) || dynamic_cast<const TVertex*>(figure))
        return false;
    if (auto* polyline = dynamic_cast<const TPolyline*>(figure))
        return polyline->Closed;
    if (dynamic_cast<const TLine*>(figure))
        return false;
    if (auto* arc = dynamic_cast<const TArc*>(figure))
        return arc->ArcStyle != asOpen;
    if (auto* arc = dynamic_cast<const TElpArc*>(figure))
        return arc->ArcStyle != asOpen;
    return true;
}

// ---- shared helpers ----------------------------------------------------------------------------

bool TDrawingModel::RemoveInto(TUndoAction* step, TFigure* figure)
{
    if (!step) {
        const bool listed = findFigure(figure) >= 0;
        FreeFigure(figure);
        return listed;
    }
    if (!TakeOutFigure(figure))
        return false;
    ++figure->UndoRefs;
    if (step->Kind == ukReplace)
        step->Old.push_back(figure);
    else
        step->Items.push_back(figure);
    return true;
}

TFigure* TDrawingModel::AppendNew(std::unique_ptr<TFigure> figure, TUndoAction* step, bool select)
{
    if (!figure)
        return nullptr;
    TFigure* raw = figure.get();
    raw->Deleted = false;
    figures_.push_back(std::move(figure));
    if (select) {
        raw->Select();
        selectionActive_ = true;
    }
    if (step) {
        step->Items.push_back(raw);
        ++raw->UndoRefs;
    }
    return raw;
}

// ---- moving -------------------------------------------------------------------------------------

namespace {

// What a move needs to know of each figure of the list.
enum : uint8_t {
    mvSelected = 1,
    // Selected and not move-locked.
    mvMoves = 2,
    // Its move touches nothing but the figure (MovesOnAnyThread).
    mvAlone = 4,
    // The offset brings it back exactly (MovesBackExactly).
    mvExact = 8,
    // It holds a hit region, which only the calling thread may free.
    mvRegion = 16,
    // A line or a polyline.
    mvLine = 32,
    // Moved already, as it was looked at.
    mvMovedFirst = 64,
};

// A selection at least this large is looked at and moved on several threads.
constexpr size_t kMoveOnThreads = 16384;

} // namespace

void TDrawingModel::MoveSelection(double dx, double dy)
{
    // Recording changes no figure: the index stays as fresh as it was, and
    // the move below keeps it so.
    const bool fresh = figureIndexFresh();
    // A figure that the offset alone brings back exactly is kept in the
    // step as the offset: listed among the step's items after those that
    // keep records, with no entry of its own (nothing per figure but its
    // place in the step); the others keep their records as a change in
    // place does. The owner's move event may change anything: then every
    // figure keeps its record, and every figure moves on this thread in
    // list order.
    const bool byOffset = !OnFigureMoved;
    TDrawingChange change(*this, ukModify);
    TUndoAction* step = change.Step();
    const size_t count = figures_.size();
    // Each moving figure's entry in the index follows it only for a small
    // selection; the moves of a large one may then run on several threads.
    const size_t selected = selection_.size();
    const size_t parts = byOffset && !followsChangeOf(selected) ? StripesFor(selected, kMoveOnThreads) : 1;

    // One look at every figure, a stretch of the list per thread: whether
    // it moves, whether its move may run beside the others, whether the
    // offset brings it back exactly. A figure that moves on any thread and
    // comes back exactly by the offset moves there and then: the step keeps
    // nothing of it but its place among the items, and nothing the step
    // keeps of the others reads it. Nothing else changes meanwhile.
    thread_local std::vector<uint8_t> looks;
    looks.resize(count);
    uint8_t* look = looks.data();
    const bool exactness = step && byOffset;
    // Room for every selected figure at once: a step of a large selection
    // grown entry by entry copies itself over and over. The threads touch
    // the room first, a stretch each: the first write to fresh memory
    // takes the pages in, which on this thread alone costs more than the
    // whole pass below.
    unsigned char* room = nullptr;
    size_t roomBytes = 0;
    if (step) {
        step->Items.reserve(step->Items.size() + selected);
        if (parts > 1 && step->Items.empty()) {
            room = reinterpret_cast<unsigned char*>(step->Items.data());
            roomBytes = step->Items.capacity() * sizeof(TFigure*);
        }
    }
    RunStripes(parts, [&](size_t part, size_t stripes) {
        if (room)
            std::memset(room + roomBytes * part / stripes, 0,
                        roomBytes * (part + 1) / stripes - roomBytes * part / stripes);
        TClassMemo<uint8_t> kinds;
        for (size_t i = count * part / stripes, end = count * (part + 1) / stripes; i < end; ++i) {
            TFigure& figure = *figures_[i];
            if (!figure.Selected) {
                look[i] = 0;
                continue;
            }
            uint8_t what = mvSelected;
            if (!figure.LockMove)
                what |= mvMoves;
            if (kinds.Of(figure,
                         [](const TFigure& f) { return uint8_t(dynamic_cast<const TLine*>(&f) != nullptr); }))
                what |= mvLine;
            if (MovesByItsPlace(figure)) {
                if (MovesOnAnyThread(figure))
                    what |= mvAlone;
                if (exactness && !figure.LockMove && comesBackExactly(figure, dx, dy))
                    what |= mvExact;
            }
            if (figure.RgnHandle.Get() > 1)
                what |= mvRegion;
            if (parts > 1
                && (what & (mvMoves | mvAlone | mvExact | mvRegion)) == (mvMoves | mvAlone | mvExact)) {
                figure.Move(dx, dy);
                what |= mvMovedFirst;
            }
            look[i] = what;
        }
    });

    // One pass in list order: the step's entries with records (each
    // selected figure not kept by the offset once, then the lines glued to
    // it and the figures drawn inside it or inside a figure it owns that are
    // neither selected nor taken already), and the figures that move here.
    // Lines that move with the selection leave their glued ends alone when
    // the figures they are glued to move too; a line that moves on another
    // thread is glued to nothing.
    std::unordered_set<TFigure*> joined;
    TFigureList here, owned;
    size_t moved = 0, movedLater = 0;
    try {
        if (step) {
            step->OffsetX = dx;
            step->OffsetY = dy;
            // Only the figures kept by records take an entry in Old.
            size_t byRecord = 0;
            for (size_t i = 0; i < count; ++i)
                byRecord += (look[i] & (mvSelected | mvExact)) == mvSelected;
            step->Old.reserve(step->Old.size() + byRecord);
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t what = look[i];
            if (!what)
                continue;
            TFigure* figure = figures_[i].get();
            if (step && !(what & mvExact)) {
                AddFigureState(*step, figure);
                for (TFigure* line : figure->JoinedLines())
                    if (line && !line->Selected && joined.insert(line).second)
                        AddFigureState(*step, line);
                // The figures drawn inside it move with it, and so do those
                // drawn inside a figure it owns (a member of a group, at any
                // depth): they come back with it only by their own records.
                owned.assign(1, figure);
                ownedParts(figure, owned);
                for (TFigure* part : owned)
                    for (TFigure* inside : part->InsideObjects())
                        if (inside && !inside->Selected && joined.insert(inside).second)
                            AddFigureState(*step, inside);
            }
            if (!(what & mvMoves))
                continue;
            ++moved;
            if (parts > 1 && (what & mvAlone)) {
                if (what & mvMovedFirst)
                    continue;
                // Its move drops the region: the registry's side of that stays here.
                if (what & mvRegion)
                    figure->RgnHandle.Reset();
                ++movedLater;
                continue;
            }
            here.push_back(figure);
            if (what & mvLine)
                static_cast<TLine*>(figure)->MovingWithSelection = true;
        }
        // The figures kept by the offset follow, in list order.
        if (step && exactness)
            for (size_t i = 0; i < count; ++i)
                if (look[i] & mvExact)
                    step->Items.push_back(figures_[i].get());
        indexFresh_ = fresh;
        change.Commit();
    } catch (...) {
        // No step: the figures moved already go back, exactly.
        if (parts > 1)
            for (size_t i = 0; i < count; ++i)
                if (look[i] & mvMovedFirst)
                    figures_[i]->Move(-dx, -dy);
        throw;
    }
    // The other figures whose move touches nothing else move side by side;
    // their moves and the others' change nothing of one another.
    if (movedLater > 0)
        RunStripes(parts, [&](size_t part, size_t stripes) {
            for (size_t i = count * part / stripes, end = count * (part + 1) / stripes; i < end; ++i)
                if ((look[i] & (mvMoves | mvAlone | mvMovedFirst)) == (mvMoves | mvAlone))
                    figures_[i]->Move(dx, dy);
        });
    moveListed(here, dx, dy, moved, parts == 1);
    Updated = true;
}

bool TDrawingModel::MovesByItsPlace(const TFigure& figure)
{
    // Classes whose move adds the offset to their points, base points and
    // turning centre (and a polyline's curve controls) and changes nothing
    // else.
    const int kind = ExactClassNumber(figure, {&typeid(TLine), &typeid(TPolyline), &typeid(TRectangle),
                                               &typeid(TCircle), &typeid(TEllipse), &typeid(TText)});
    if (kind == 0)
        return false;
    // Nothing moves with it but its fill.
    if (!figure.Children.empty() || !figure.JoinedLines().empty() || !figure.InsideObjects().empty())
        return false;
    if (kind <= 2) {
        const auto& asLine = static_cast<const TLine&>(figure);
        if (asLine.Join1 || asLine.Join2)
            return false;
    }
    return true;
}

bool TDrawingModel::MovesOnAnyThread(const TFigure& figure)
{
    // Its own points and fill extent, and its region dropped (the caller
    // frees a region it holds first); not drawn inside another figure,
    // whose move would move it too; no hatch figures in its fill.
    return MovesByItsPlace(figure) && !figure.IsInside && !(figure.Fill && figure.Fill->HatchGroup);
}

bool TDrawingModel::MovesBackExactly(const TFigure& figure, double dx, double dy)
{
    return MovesByItsPlace(figure) && comesBackExactly(figure, dx, dy);
}

bool TDrawingModel::comesBackExactly(const TFigure& figure, double dx, double dy)
{
    // A fill that comes back as exactly.
    if (figure.Fill && !figure.Fill->MovesBackExactly(dx, dy))
        return false;
    // Adding the offset loses no bit of any coordinate: taking it away
    // again gives the coordinate back.
    auto exact = [](double v, double d) {
        const double moved = v + d;
        return moved + -d == v;
    };
    auto point = [&](const TDoublePoint& p) { return exact(p.X, dx) && exact(p.Y, dy); };
    if (!point(figure.RotationCentre))
        return false;
    for (int i = 1; i <= figure.PointCount; ++i)
        if (!point(figure.GetPointAt(i)) || !point(figure.GetBasePoint(i)))
            return false;
    if (auto* polyline = dynamic_cast<const TPolyline*>(&figure))
        for (const TPlSegment& segment : polyline->Segments)
            if (!point(segment.Control1) || !point(segment.Control2))
                return false;
    return true;
}

void TDrawingModel::moveListed(const TFigureList& figures, double dx, double dy, size_t moving,
                               bool mayFollow)
{
    // The callers list figures of the list; OnFigureMoved may take some out.
    const uint64_t removals = listRemovals_;
    // Each figure's index entry follows it; lines glued to a figure move
    // with it, and the owner's event may change anything: the index is
    // rebuilt after those. Moving counts the figures of the whole move
    // (some may have moved already, on other threads: then MayFollow is
    // false, as their entries did not follow).
    const bool follow = mayFollow && followsChangeOf(moving);
    bool followed = follow;
    // Nothing a move does binds the owner's event.
    const bool tell = bool(OnFigureMoved);
    for (TFigure* figure : figures) {
        if (!stillListed(figure, removals))
            continue;
        TDoubleRect was;
        if (follow)
            figure->GetExtentRect(was);
        figure->Move(dx, dy);
        if (follow)
            index_.Moved(figure, was);
        if (!figure->JoinedLines().empty())
            followed = false;
        if (tell && OnFigureMoved) {
            followed = false;
            OnFigureMoved(figure, dx, dy);
        }
    }
    if (!followed)
        FigureIndexStale();
    // Every figure moved: the grid moves with them, and the repaint's refit
    // finds the few that rounding took across a cell's edge.
    if (!follow && moving == figures_.size())
        index_.Shift(dx, dy);
}

// ---- z-order ------------------------------------------------------------------------------------

void TDrawingModel::OrderSelection(int mode)
{
    if (!SelectionActive() || mode < 0 || mode > 3)
        return;
    TDrawingChange change(*this, ukReorder);
    TUndoAction* step = change.Step();
    if (step)
        step->Direction = (mode == 2 || mode == 3) ? 1 : 0;
    auto record = [step](TFigure* figure, int before, int after) {
        if (!step)
            return;
        step->Items.push_back(figure);
        step->Old.push_back(int32_t(before));
        step->New.push_back(int32_t(after));
    };
    const int count = FigureCount();
    switch (mode) {
    case 1: { // bring to front, lowest first
        TFigureList selected;
        std::vector<int> before;
        for (int i = 0; i < count; ++i)
            if (figures_[size_t(i)]->Selected) {
                selected.push_back(figures_[size_t(i)].get());
                before.push_back(i);
            }
        // The undo puts them back lowest first at their old places, so the
        // old places are those before the whole operation.
        for (size_t k = 0; k < selected.size(); ++k) {
            MoveFigureTo(selected[k], count - 1);
            record(selected[k], before[k], count - 1);
        }
        break;
    }
    case 0: { // send to back, topmost first
        TFigureList selected;
        std::vector<int> before;
        for (int i = count - 1; i >= 0; --i)
            if (figures_[size_t(i)]->Selected) {
                selected.push_back(figures_[size_t(i)].get());
                before.push_back(i);
            }
        for (size_t k = 0; k < selected.size(); ++k) {
            MoveFigureTo(selected[k], 0);
            record(selected[k], before[k], 0);
        }
        break;
    }
    case 3: // bring forward, topmost first
        for (int i = count - 1; i >= 0; --i) {
            TFigure* figure = figures_[size_t(i)].get();
            if (!figure->Selected)
                continue;
            const int after = i < count - 1 ? i + 1 : i;
            if (after != i)
                std::swap(figures_[size_t(i)], figures_[size_t(after)]);
            record(figure, i, after);
        }
        break;
    case 2: // send backwards, lowest first
        for (int i = 0; i < count; ++i) {
            TFigure* figure = figures_[size_t(i)].get();
            if (!figure->Selected)
                continue;
            const int after = i > 0 ? i - 1 : i;
            if (after != i)
                std::swap(figures_[size_t(i)], figures_[size_t(after)]);
            record(figure, i, after);
        }
        break;
    default: break;
    }
    change.Commit();
    Refresh();
    Updated = true;
}

// ---- deleting -------------------------------------------------------------------------------------

void TDrawingModel::RemoveSelection()
{
    if (!SelectionActive())
        return;
    TDrawingChange change(*this, ukDelete);
    const bool record = change.Recording();
    const TFigureList selected = SelectedInListOrder();
    // A figure and the figures it owns (a group's members, at any depth):
    // each may hold figures drawn inside it.
    TFigureList parts;
    const auto withParts = [&](TFigure* figure) -> const TFigureList& {
        parts.assign(1, figure);
        ownedParts(figure, parts);
        return parts;
    };
    if (record && !OnBeforeDelete && !OnAfterDelete) {
        // No event can intervene: the figures go in one pass over the list.
        for (TFigure* figure : selected) {
            figure->Deselect();
            for (TFigure* part : withParts(figure))
                part->ClearInsideObjects();
        }
        for (TFigure* figure : TakeOutFigures(selected)) {
            ++figure->UndoRefs;
            change.Step()->Items.push_back(figure);
            change.Left(figure);
        }
        change.Commit(TDrawingChange::esKeep);
        Refresh();
        Updated = true;
        return;
    }
    for (TFigure* figure : selected) {
        // An earlier deletion may have taken it with its container.
        if (findFigure(figure) < 0)
            continue;
        bool canDelete = true;
        if (OnBeforeDelete)
            OnBeforeDelete(figure, canDelete);
        if (!canDelete || findFigure(figure) < 0)
            continue;
        figure->Deselect();
        if (record) {
            // Its inside objects, and those of the figures it owns, stay
            // behind as free figures.
            for (TFigure* part : withParts(figure))
                part->ClearInsideObjects();
            change.Remove(figure);
        } else {
            // The inside objects go with their container.
            TFigureList inside;
            for (TFigure* part : withParts(figure))
                for (TFigure* object : part->InsideObjects())
                    if (std::find(parts.begin(), parts.end(), object) == parts.end())
                        inside.push_back(object);
            for (TFigure* object : inside)
                FreeFigure(object);
            FreeFigure(figure);
        }
        if (OnAfterDelete)
            OnAfterDelete();
    }
    change.Commit(TDrawingChange::esKeep);
    Refresh();
    Updated = true;
}

// ---- glued line ends --------------------------------------------------------------------------------

namespace {

// BoundLinePoint without its repaint; false when Line is no line or End is
// neither of its ends. Near, when given, keeps the candidates of one
// look-up for the next ones.
bool glueLineEnd(TDrawingModel& model, TFigure* line, int end, const TDoublePoint& p,
                 TDrawingModel::TNearLookups* near)
{
    auto* asLine = dynamic_cast<TLine*>(line);
    if (!asLine)
        return false;
    // A polyline's last end is its point count.
    const bool polyline = dynamic_cast<TPolyline*>(line) != nullptr;
    const int last = polyline ? line->PointCount : 2;
    if (end != 1 && end != last)
        return false;
    // Every figure hit is glued in turn from the top of the z-order down,
    // so the lowest one hit is the one that stays glued: it is looked for
    // from the bottom up, and glued alone.
    if (TFigure* figure = model.LowestFigureAt(p, line, near)) {
        if (end == 1)
            asLine->SetJoin1(figure);
        else
            asLine->SetJoin2(figure);
    }
    return true;
}

} // namespace

TFigure* TDrawingModel::LowestFigureAt(const TDoublePoint& p, const TFigure* except, TNearLookups* lookups)
{
    // A user figure's hit test asks its owner, who may change the list:
    // each figure is asked only while it is still listed, and answers only
    // while it still is. A figure drawn inside another takes the end only
    // where it shows, inside its container's outline.
    TInsideShowing showing(*this);
    const auto hits = [&](TFigure* figure, size_t place) {
        return figure != except && ListedAt(figure, place) && figure->HitTest(p.X, p.Y)
               && ListedAt(figure, place) && showing.At(*figure, p.X, p.Y);
    };
    const auto lowest = [&](const std::vector<TFigure*>& near,
                            const std::vector<uint32_t>& places) -> TFigure* {
        for (size_t i = 0; i < near.size(); ++i)
            if (hits(near[i], places[i]))
                return near[i];
        return nullptr;
    };
    // Only the figures the click index finds near P can be hit; several
    // look-ups in a row share the candidates of the cells they cover, in
    // the index as it is.
    if (lookups) {
        if (!figureIndexFresh())
            RebuildFigureIndex();
        if (lookups->version_ != index_.Version() || lookups->held_ > TNearLookups::MostHeld)
            lookups->forget(index_.Version());
        TDoubleRect rect;
        if (nearPointRect(p.X, p.Y, rect)) {
            if (auto known = lookups->answers_.find(index_.QueryKey(rect)); known != lookups->answers_.end())
                return lowest(known->second.first, known->second.second);
        }
    }
    if (const std::vector<TFigure*>* found = FiguresNearPoint(p.X, p.Y)) {
        TDoubleRect rect;
        if (!lookups || !nearPointRect(p.X, p.Y, rect)) {
            const std::vector<TFigure*> near = *found;
            const std::vector<uint32_t> places = NearPlaces();
            return lowest(near, places);
        }
        // Asking may have built the index anew: its cells are others then.
        if (lookups->version_ != index_.Version())
            lookups->forget(index_.Version());
        auto& answer = lookups->answers_[index_.QueryKey(rect)];
        answer.first = *found;
        answer.second = NearPlaces();
        lookups->held_ += answer.first.size();
        return lowest(answer.first, answer.second);
    }
    // No look-up by place (an isometric view): every figure, from the bottom up.
    for (size_t i = 0; i < figures_.size(); ++i)
        if (hits(figures_[i].get(), i))
            return figures_[i].get();
    return nullptr;
}

void TDrawingModel::BoundLinePoint(TFigure* line, int end, const TDoublePoint& p)
{
    if (!glueLineEnd(*this, line, end, p, nullptr))
        return;
    Refresh();
    Updated = true;
}

void TDrawingModel::BoundSelectedLine()
{
    // Every end first, then one repaint: a repaint per end made the command
    // cost a full drawing's paint for each end. Ends that meet at one place
    // share the look-up of the figures near it.
    const TFigureList list = selection_;
    TNearLookups near;
    bool glued = false;
    for (TFigure* figure : list) {
        if (!dynamic_cast<TLine*>(figure) || findFigure(figure) < 0)
            continue;
        const int last = std::max(2, figure->PointCount);
        glued |= glueLineEnd(*this, figure, 1, figure->GetPointAt(1), &near);
        glued |= glueLineEnd(*this, figure, last, figure->GetPointAt(last), &near);
    }
    if (!glued)
        return;
    Refresh();
    Updated = true;
}

void TDrawingModel::BoundLineToFigures(TFigure* line, TFigure* figure1, TFigure* figure2)
{
    auto* asLine = dynamic_cast<TLine*>(line);
    if (!asLine)
        return;
    asLine->SetJoin1(figure1);
    asLine->SetJoin2(figure2);
}

void TDrawingModel::UnBoundLine()
{
    for (auto& figure : figures_)
        if (figure->Selected)
            if (auto* line = dynamic_cast<TLine*>(figure.get()))
                line->Unjoin();
}

// ---- offset copies ------------------------------------------------------------------------------------

void TDrawingModel::OffSetSelection(double distance)
{
    if (VerticalZero() == vzBottom)
        distance = -distance;
    const TFigureList selected = SelectedInListOrder();
    if (selected.empty())
        return;
    // The copies are made first; only when they stay within what a command
    // may make do they replace the selection.
    TMadeBudget budget("Offset Selection");
    TOwnedFigureList copies;
    for (TFigure* figure : selected) {
        std::unique_ptr<TFigure> copy = figure->CreateOffsetCopy(distance);
        if (!copy)
            continue;
        if (!budget.Take(*copy)) {
            budget.Refuse();
            return;
        }
        copies.push_back(std::move(copy));
    }
    DeselectAll(0);
    TDrawingChange change(*this, ukInsert);
    for (auto& copy : copies) {
        change.Add(std::move(copy), true);
        if (OnObjectInserted)
            OnObjectInserted(irCreate);
    }
    selectionActive_ = true;
    change.Commit(TDrawingChange::esKeep);
    Refresh();
    Updated = true;
}

// ---- per-class operations ---------------------------------------------------------------------------------

void TDrawingModel::InvertArcsOfSelection()
{
    if (!SelectionActive())
        return;
    modifySelectedOf<TArc>(*this, [](TArc& arc) { arc.SwapAngles(); });
}

void TDrawingModel::ArrangeArcStyleOfSelection(int style)
{
    if (style < asOpen || style > asChord)
        return;
    const auto arcStyle = TArcStyle(style);
    const bool any = modifySelected(*this, [arcStyle](TFigure* figure, TDrawingChange& step) {
        auto* arc = dynamic_cast<TArc*>(figure);
        auto* elpArc = dynamic_cast<TElpArc*>(figure);
        if (!arc && !elpArc)
            return false;
        step.Keep(figure);
        if (arc)
            arc->SetArcStyle(arcStyle);
        else
            elpArc->SetArcStyle(arcStyle);
        return true;
    });
    if (!any)
        Defaults.Style.ArcStyle = style;
}

void TDrawingModel::SetDefaultArcStyle(int value)
{
    ArrangeArcStyleOfSelection(value);
}

void TDrawingModel::CloseSelectedPolyline()
{
    const bool any =
        modifySelectedOf<TPolyline>(*this, [](TPolyline& polyline) { polyline.SetClosed(true); });
    if (!any)
        Defaults.PLineClosed = true;
}

void TDrawingModel::OpenSelectedPolyline()
{
    const bool any =
        modifySelectedOf<TPolyline>(*this, [](TPolyline& polyline) { polyline.SetClosed(false); });
    if (!any)
        Defaults.PLineClosed = false;
}

void TDrawingModel::SetDefaultPLineClosed(bool value)
{
    if (value)
        CloseSelectedPolyline();
    else
        OpenSelectedPolyline();
}

void TDrawingModel::ConvertPLToBezier()
{
    modifySelectedOf<TPolyline>(*this, [](TPolyline& polyline) { polyline.ConvertToBezier(); });
}

void TDrawingModel::ConvertPLToPolyline()
{
    modifySelectedOf<TPolyline>(*this, [](TPolyline& polyline) { polyline.ConvertToPolyline(); });
}

void TDrawingModel::FlipImagesOfSelection(bool horizontal)
{
    if (!SelectionActive())
        return;
    modifySelectedOf<TBMPObject>(*this, [horizontal](TBMPObject& bitmap) {
        if (horizontal)
            bitmap.FlipHorizontal();
        else
            bitmap.FlipVertical();
    });
}

void TDrawingModel::SetTransparentOfSelection(bool on)
{
    if (!SelectionActive())
        return;
    modifySelectedOf<TBMPObject>(*this, [on](TBMPObject& bitmap) { bitmap.SetTransparent(on); });
}

// ---- clipping pictures ---------------------------------------------------------------------------------

void TDrawingModel::ClipSelBitmapToSelFigure()
{
    TBMPObject* bitmap = nullptr;
    TFigure* clip = nullptr;
    if (selection_.size() == 2) {
        for (TFigure* figure : selection_) {
            if (auto* b = dynamic_cast<TBMPObject*>(figure); b && !bitmap)
                bitmap = b;
            else
                clip = figure;
        }
    }
    if (!bitmap || !clip || !IsClosedFigure(clip) || findFigure(bitmap) < 0 || findFigure(clip) < 0
        || bitmap->ClipFigure) {
        Dialogs().MessageBox("Select a BitmapObj and a Closed Figure for Clipping", "Error",
                             MB_OK | MB_ICONERROR);
        return;
    }
    // The picture holds the clip figure a level down.
    if (!NestingAllowed(std::max(RecordNesting(*bitmap), NestingOver({clip})), "Clipping the picture"))
        return;
    if (TDrawingChange change(*this, ukClip); change.Recording()) {
        change.Step()->Items.push_back(bitmap);
        change.Step()->Old.push_back(clip);
        change.Commit();
    }
    clip->Deselect();
    const int index = findFigure(clip);
    std::unique_ptr<TFigure> owned = std::move(figures_[size_t(index)]);
    eraseListed(figures_.begin() + index);
    std::erase(selection_, clip);
    bitmap->AttachClipFigure(std::move(owned));
    Refresh();
    Updated = true;
}

void TDrawingModel::UnClipSelBitmap()
{
    const TFigureList list = selection_;
    for (TFigure* figure : list) {
        auto* bitmap = dynamic_cast<TBMPObject*>(figure);
        if (!bitmap || !bitmap->ClipFigure || findFigure(bitmap) < 0)
            continue;
        std::unique_ptr<TFigure> clip = bitmap->ReleaseClipFigure();
        TFigure* raw = clip.get();
        if (TDrawingChange change(*this, ukUnclip); change.Recording()) {
            change.Step()->Items.push_back(bitmap);
            change.Step()->Old.push_back(raw);
            change.Commit();
        }
        raw->Deleted = false;
        figures_.push_back(std::move(clip));
        raw->Select();
        selectionActive_ = true;
        Updated = true;
    }
    Refresh();
}

} // namespace orvane
