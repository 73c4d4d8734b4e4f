// The drawing document's lists: figures in z-order and the layers, clearing
// figures, the map scale, the extents of the drawing and where its figures
// lie (the click index).

#include "document/DrawingChange.h"

#include "figures/Layer.h"
#include "figures/Line.h"
#include "platform/Dialogs.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

// ---- figures ------------------------------------------------------------------------------

int TDrawingModel::findFigure(const TFigure* figure) const
{
    // A null pointer is refused before the search, because a slot whose figure has just been moved
    // out holds null too and would match it.
    if (!figure)
        return -1;
    for (size_t i = figures_.size(); i-- > 0;)
        if (figures_[i].get() == figure)
            return int(i);
    return -1;
}

TFigure* TDrawingModel::FigureAt(int index) const
{
    // An index outside the list gives null, so callers may probe with the -1 that findFigure
    // returns.
    return index >= 0 && index < FigureCount() ? figures_[size_t(index)].get() : nullptr;
}

int TDrawingModel::IndexOfFigure(const TFigure* figure) const
{
    return findFigure(figure);
}

void TDrawingModel::AppendFigure(std::unique_ptr<TFigure> figure)
{
    if (figure)
        figures_.push_back(std::move(figure));
}

void TDrawingModel::InsertFigure(int index, std::unique_ptr<TFigure> figure)
{
    if (!figure)
        return;
    // The upper bound is the count itself, so an index past the end appends: in a list of 5
    // figures, index 9 inserts at 5 and index -2 at 0.
    index = std::clamp(index, 0, FigureCount());
    figures_.insert(figures_.begin() + index, std::move(figure));
}

std::unique_ptr<TFigure> TDrawingModel::ReplaceFigure(int index, std::unique_ptr<TFigure> figure)
{
    // A refused replacement comes straight back, so the caller still owns what it passed in.
    // Refusing null keeps empty slots out of the list.
    if (index < 0 || index >= FigureCount() || !figure)
        return figure;
    // After the swap the parameter holds the old figure, which is why it is passed first to
    // FigureReplaced below and then returned to the caller. The list keeps its length, so the
    // removal counter, which the click index records beside the length, is what marks the change.
    std::swap(figures_[size_t(index)], figure);
    ++listRemovals_;
    FigureReplaced(*figure, *figures_[size_t(index)]);
    return figure;
}

void TDrawingModel::FigureReplaced(TFigure& old, TFigure& now)
{
    if (&old == &now)
        return;
    TDrawingLists::FigureReplaced(old, now);
    // The lines glued to Old are glued to Now, and so are Old's ends when
    // both are lines: the same figure in another form.
    const TFigureList lines = old.JoinedLines().vec();
    // The loop walks a copy of the joined lines, so gluing a line to another figure cannot disturb
    // it. Both ends are tested apart, since a line may be glued to the old figure at its start and
    // its end.
    for (TFigure* figure : lines)
        if (auto* line = dynamic_cast<TLine*>(figure)) {
            if (line->Join1 == &old)
                line->SetJoin1(&now);
            if (line->Join2 == &old)
                line->SetJoin2(&now);
        }
    if (auto* line = dynamic_cast<TLine*>(&old)) {
        // The ends are noted before Unjoin so that they can be handed on afterwards. An end that
        // was glued to the new figure becomes null, as a line must not be glued to itself.
        TFigure* const ends[] = {line->Join1, line->Join2};
        line->Unjoin();
        if (auto* into = dynamic_cast<TLine*>(&now)) {
            into->SetJoin1(ends[0] == &now ? nullptr : ends[0]);
            into->SetJoin2(ends[1] == &now ? nullptr : ends[1]);
        }
    }
    if (!old.IsInside)
        return;
    old.IsInside = false;
    // The old figure does not say which container lists it, so each figure the model holds is
    // searched, nested ones and those kept for undo included. The pointer is exchanged in its
    // slot, which keeps the order of the container's list.
    ForEachHeldFigure([&](TFigure& container, bool) {
        if (container.InsideObjects().empty())
            return;
        for (TFigure*& inside : container.EditInsideObjects())
            if (inside == &old) {
                inside = &now;
                now.IsInside = true;
            }
    });
}

bool TDrawingModel::TakeOutFigure(TFigure* figure)
{
    const int index = findFigure(figure);
    if (index < 0)
        return false;
    figure->Deselect();
    figure->Deleted = true;
    // This is the place before the removal, the one an undo passes back to PutBackFigure.
    // Ownership then moves to held_ under the figure's own address, so undo steps that name the
    // figure by pointer still reach it.
    figure->StoredIndex = index;
    held_.emplace(figure, std::move(figures_[size_t(index)]));
    eraseListed(figures_.begin() + index);
    return true;
}

bool TDrawingModel::PutBackFigure(TFigure* figure, int index)
{
    auto it = held_.find(figure);
    if (it == held_.end())
        return false;
    // The figure is moved out of the map entry before the entry is erased, or erasing would
    // destroy it. It comes back deselected; callers such as undoGroupStep select it themselves.
    std::unique_ptr<TFigure> owned = std::move(it->second);
    held_.erase(it);
    owned->Deleted = false;
    InsertFigure(index, std::move(owned));
    return true;
}

TFigureList TDrawingModel::TakeOutFigures(const TFigureList& figures)
{
    TFigureList taken;
    // Where each figure is listed, found in one pass.
    std::unordered_map<const TFigure*, size_t> wanted;
    wanted.reserve(figures.size());
    // SIZE_MAX stands for "not found in the list". A figure named twice makes the map smaller than
    // the request, which sends the whole request down the one-by-one path.
    for (const TFigure* figure : figures)
        wanted.emplace(figure, SIZE_MAX);
    bool inOrder = wanted.size() == figures.size();
    for (size_t i = 0; i < figures_.size() && inOrder; ++i)
        if (auto it = wanted.find(figures_[i].get()); it != wanted.end())
            it->second = i;
    // One pass needs them all listed, in z-order (each one's place is then
    // its place in the list less the figures taken before it).
    size_t last = 0;
    for (size_t k = 0; k < figures.size() && inOrder; ++k) {
        const size_t at = wanted[figures[k]];
        // The places must rise strictly, since the subtraction of K further down holds only when
        // the K figures before this one all lay below it.
        inOrder = at != SIZE_MAX && (k == 0 || at > last);
        last = at;
    }
    if (!inOrder) {
        // One by one, a figure that is not listed, or is named a second time, is skipped, so the
        // result may be shorter than the request.
        for (TFigure* figure : figures)
            if (TakeOutFigure(figure))
                taken.push_back(figure);
        return taken;
    }
    taken.reserve(figures.size());
    for (size_t k = 0; k < figures.size(); ++k) {
        TFigure* figure = figures[k];
        const size_t at = wanted[figure];
        figure->Deselect();
        figure->Deleted = true;
        // The stored place is the one that removal one at a time would have noted: figures at 2, 5
        // and 6 store 2, 4 and 4. PutBackFigures adds K again and arrives at 2, 5 and 6.
        figure->StoredIndex = int(at - k);
        held_.emplace(figure, std::move(figures_[at]));
        taken.push_back(figure);
    }
    // Until here the emptied slots stayed in the list, which kept the places found earlier valid.
    // Now they go in a single pass, and the removal counter is raised by hand because eraseListed
    // was not used.
    std::erase_if(figures_, [](const std::unique_ptr<TFigure>& f) { return !f; });
    ++listRemovals_;
    return taken;
}

void TDrawingModel::PutBackFigures(const TFigureList& figures, const std::function<void(TFigure*)>& put)
{
    // Putting back from the last to the first at non-decreasing places no
    // further than the list's end leaves figure K at its place plus K: one merge.
    bool merge = true;
    std::unordered_set<const TFigure*> seen;
    seen.reserve(figures.size());
    // IsHeldFigure stands first so that the places are read only for held figures. The set catches
    // a figure named twice, whose held entry would already be gone when the merge met it again.
    for (size_t k = 0; k < figures.size() && merge; ++k)
        merge = IsHeldFigure(figures[k]) && figures[k]->StoredIndex >= 0
            && figures[k]->StoredIndex <= FigureCount()
            && (k == 0 || figures[k]->StoredIndex >= figures[k - 1]->StoredIndex)
            && seen.insert(figures[k]).second;
    if (!merge) {
        for (size_t k = figures.size(); k-- > 0;)
            if (PutBackFigure(figures[k], figures[k]->StoredIndex) && put)
                put(figures[k]);
        return;
    }
    TOwnedFigureList merged;
    merged.reserve(figures_.size() + figures.size());
    size_t from = 0;
    for (size_t k = 0; k < figures.size(); ++k) {
        // With A B C D listed and X, Y, Z stored at 1, 1 and 4, the targets are 1, 2 and 6, giving
        // A X Y B C D Z. Since no stored place exceeds the list's length, the filling loop cannot
        // run past the old list.
        const size_t at = size_t(figures[k]->StoredIndex) + k;
        while (merged.size() < at)
            merged.push_back(std::move(figures_[from++]));
        auto it = held_.find(figures[k]);
        it->second->Deleted = false;
        merged.push_back(std::move(it->second));
        held_.erase(it);
    }
    while (from < figures_.size())
        merged.push_back(std::move(figures_[from++]));
    figures_ = std::move(merged);
    // The callbacks wait until the merged list is in place, so they can look figures up in it.
    // They run from the last figure to the first, as on the one-by-one path.
    if (put)
        for (size_t k = figures.size(); k-- > 0;)
            put(figures[k]);
}

bool TDrawingModel::MoveFigureTo(TFigure* figure, int index)
{
    const int from = findFigure(figure);
    if (from < 0)
        return false;
    std::unique_ptr<TFigure> owned = std::move(figures_[size_t(from)]);
    eraseListed(figures_.begin() + from);
    // The index is clamped after the figure has left, so it counts places in the list without it:
    // in a list of 5, index 5 becomes 4, which is the top.
    index = std::clamp(index, 0, FigureCount());
    figures_.insert(figures_.begin() + index, std::move(owned));
    return true;
}

void TDrawingModel::InvalidateFigureRegions()
{
    for (auto& figure : figures_)
        figure->InvalidateRegion();
}

// ---- layers -----------------------------------------------------------------------------------

TLayer* TDrawingModel::LayerAt(int index) const
{
    return index >= 0 && index < LayerCount() ? layers_[size_t(index)].get() : nullptr;
}

int TDrawingModel::IndexOfLayer(const TLayer* layer) const
{
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer)
            return int(i);
    return -1;
}

uint8_t TDrawingModel::layerModeOf(const TFigure* figure) const
{
    // The layer is compared by address and its mode read from the model's own list. A figure with
    // no layer, or with one that is not listed, therefore counts as visible.
    for (const auto& layer : layers_)
        if (layer.get() == figure->Layer)
            return layer->Mode;
    return lmVisible;
}

bool TDrawingModel::onHiddenLayer(const TFigure* figure) const
{
    return layerModeOf(figure) == lmHidden;
}

bool TDrawingModel::onLayer(const TFigure* figure, int layerIndex) const
{
    // Index 0 matches figures of every layer, not just those on the base layer; ClearFigures
    // relies on this to clear the whole drawing.
    return layerIndex == 0 || (figure->Layer && figure->Layer == LayerAt(layerIndex));
}

void TDrawingModel::afterLayerChange()
{
    Refresh();
    SettingsChanged();
    Updated = true;
    host_.LayersChanged();
}

int TDrawingModel::NewLayer(const std::string& name)
{
    auto layer = std::make_unique<TLayer>(name);
    layer->Engine = &Engine();
    layer->VertZero = VerticalZero();
    layer->HorzZero = HorizontalZero();
    // The plain pointer is taken before the move, which leaves the local owner empty. The layer is
    // appended, so existing layer indices stay good.
    TLayer* added = layer.get();
    layers_.push_back(std::move(layer));
    Updated = true;
    FireLayerInitData(added);
    SettingsChanged();
    host_.LayersChanged();
    return LayerCount() - 1;
}

int TDrawingModel::GetLayerNbr(const std::string& name) const
{
    // NewLayer does not check for a name already in use; among equal names the lowest index wins.
    // The comparison is exact, including upper and lower case.
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]->Name == name)
            return int(i);
    return -1;
}

void TDrawingModel::ForEachHeldFigure(const std::function<void(TFigure& figure, bool owned)>& visit)
{
    // A std::function is used because the lambda passes itself on to reach figures at any depth.
    // The flag is false for a figure held directly by the model and true for one owned by another
    // figure.
    const std::function<void(TFigure&)> within = [&](TFigure& figure) {
        visit(figure, true);
        figure.ForEachOwnedFigure(within);
    };
    const auto from = [&](TFigure& figure) {
        visit(figure, false);
        figure.ForEachOwnedFigure(within);
    };
    // The loops walk the model's own containers, so a visitor may change figures but must not add
    // to or remove from these lists.
    for (auto& figure : figures_)
        from(*figure);
    for (auto& [figure, owned] : held_)
        from(*owned);
    for (auto& [figure, owned] : aside_)
        from(*owned);
    for (auto& figure : discarded_)
        if (figure)
            from(*figure);
}

void TDrawingModel::forEachUndoSnapshot(const std::function<void(TUndoSnapshot& snapshot)>& visit)
{
    // Entries that hold something other than a stream, or a stream that is not a snapshot, are
    // passed over.
    for (auto& step : undoList_)
        for (auto* entries : {&step->Old, &step->New})
            for (TUndoEntry& entry : *entries)
                if (auto* const* stream = std::get_if<TMemoryStream*>(&entry))
                    if (auto* snapshot = dynamic_cast<TUndoSnapshot*>(*stream))
                        visit(*snapshot);
}

void TDrawingModel::destroyLayers(const std::vector<TLayer*>& gone, TLayer* target)
{
    // Every pointer to a departing layer is turned to the target before the layers are erased: in
    // figures at any depth, in those held for undo, and in the undo snapshots. Otherwise an undo
    // could bring back a figure pointing to a destroyed layer. The target must not be among the
    // departing layers.
    if (gone.empty())
        return;
    const std::unordered_set<const TLayer*> going(gone.begin(), gone.end());
    ForEachHeldFigure([&](TFigure& figure, bool) {
        if (figure.Layer && going.count(figure.Layer))
            figure.Layer = target;
    });
    forEachUndoSnapshot([&](TUndoSnapshot& snapshot) {
        if (snapshot.Layer && going.count(snapshot.Layer))
            snapshot.Layer = target;
        for (TLayer*& layer : snapshot.MemberLayers)
            if (layer && going.count(layer))
                layer = target;
    });
    std::erase_if(layers_, [&](const std::unique_ptr<TLayer>& layer) { return going.count(layer.get()) != 0; });
}

namespace {

// Keeps the current layer on the same layer object while layers go; the
// base layer when the current one went.
class TCurrentLayerKeeper {
public:
    explicit TCurrentLayerKeeper(TDrawingModel& drawing)
        : drawing_(drawing), layer_(drawing.LayerAt(drawing.ActiveLayer()))
    {
    }
    // Call this after the layers have gone. The remembered pointer is only compared, never
    // followed, so it does not matter that its layer may be destroyed. With layer 4 current,
    // deleting layer 2 gives 3; if the current layer itself went, the result is 0.
    int NewIndex() const
    {
        const int index = drawing_.IndexOfLayer(layer_);
        return index < 0 ? 0 : index;
    }

private:
    TDrawingModel& drawing_;
    TLayer* layer_;
};

} // namespace

bool TDrawingModel::DeleteLayerWithNbr(int n)
{
    // The base layer cannot be deleted: it takes over whatever still refers to a deleted layer.
    if (n <= 0 || n > LayerCount() - 1)
        return false;
    if (n == ActiveLayer())
        SetCurrentLayer(0);
    TCurrentLayerKeeper current(*this);
    TLayer* layer = LayerAt(n);
    for (int i = FigureCount() - 1; i >= 0; --i) {
        // Freeing a figure, or the OnAfterDelete handler, may shorten the list by more than one,
        // so the index is tested again on each round.
        if (i >= FigureCount())
            continue;
        TFigure* figure = figures_[size_t(i)].get();
        if (figure->Layer != layer)
            continue;
        FreeFigure(figure);
        if (OnAfterDelete)
            OnAfterDelete();
    }
    // Listed figures of this layer are gone by now; what moves to the base layer here are nested
    // figures and those kept for undo.
    destroyLayers({layer}, LayerAt(0));
    host_.SetActiveLayerIndex(current.NewIndex());
    afterLayerChange();
    return true;
}

bool TDrawingModel::DeleteLayer(const std::string& name)
{
    const int index = GetLayerNbr(name);
    if (index < 0)
        return false;
    const bool deleted = DeleteLayerWithNbr(index);
    SettingsChanged();
    Updated = true;
    return deleted;
}

void TDrawingModel::DeleteAllUserLayers()
{
    // Counting down leaves the lower indices unchanged as each deletion shortens the list.
    for (int i = LayerCount() - 1; i >= 1; --i)
        DeleteLayerWithNbr(i);
}

void TDrawingModel::ShowLayer(int n)
{
    if (TLayer* layer = LayerAt(n)) {
        layer->Mode = lmVisible;
        afterLayerChange();
    }
}

void TDrawingModel::ShowAllLayers()
{
    for (auto& layer : layers_)
        layer->Mode = lmVisible;
    afterLayerChange();
}

void TDrawingModel::HideLayer(int n)
{
    if (TLayer* layer = LayerAt(n)) {
        DeselectAll(n);
        layer->Mode = lmHidden;
        afterLayerChange();
    }
}

void TDrawingModel::HideAllLayers()
{
    DeselectAll(0);
    for (auto& layer : layers_)
        layer->Mode = lmHidden;
    afterLayerChange();
}

void TDrawingModel::GrayLayer(int n)
{
    if (TLayer* layer = LayerAt(n)) {
        // A hidden layer stays hidden; graying does not bring it into view.
        if (layer->Mode != lmHidden)
            layer->Mode = lmGrayed;
        afterLayerChange();
    }
}

void TDrawingModel::ExGrayLayer(int n)
{
    TLayer* target = LayerAt(n);
    if (!target)
        return;
    // Hidden layers are left hidden. The target is set after the loop, which would otherwise gray
    // it too, and it becomes visible even if it was hidden before.
    for (auto& layer : layers_)
        if (layer->Mode == lmVisible)
            layer->Mode = lmGrayed;
    target->Mode = lmVisible;
    afterLayerChange();
}

void TDrawingModel::ExHideLayer(int n)
{
    TLayer* target = LayerAt(n);
    if (!target)
        return;
    for (auto& layer : layers_)
        layer->Mode = lmHidden;
    target->Mode = lmVisible;
    afterLayerChange();
}

void TDrawingModel::MergeAllLayers()
{
    TCurrentLayerKeeper current(*this);
    TLayer* base = LayerAt(0);
    // This reaches only the figures in the list; destroyLayers moves nested figures, held ones and
    // undo snapshots.
    for (auto& figure : figures_)
        figure->Layer = base;
    std::vector<TLayer*> gone;
    for (int i = LayerCount() - 1; i >= 1; --i)
        gone.push_back(LayerAt(i));
    destroyLayers(gone, base);
    host_.SetActiveLayerIndex(current.NewIndex());
    afterLayerChange();
}

void TDrawingModel::MergeVisibleLayers()
{
    TLayer* target = nullptr;
    // The lowest layer that is not hidden receives the rest, and grayed layers take part. With
    // modes hidden, visible, grayed, visible, layer 1 is the target and layers 3 and 2 go, while
    // layer 0 stays.
    for (auto& layer : layers_)
        if (layer->Mode != lmHidden) {
            target = layer.get();
            break;
        }
    if (!target)
        return;
    TCurrentLayerKeeper current(*this);
    for (auto& figure : figures_)
        if (!onHiddenLayer(figure.get()))
            figure->Layer = target;
    std::vector<TLayer*> gone;
    for (int i = LayerCount() - 1; i >= 0; --i) {
        TLayer* layer = LayerAt(i);
        if (layer != target && layer->Mode != lmHidden)
            gone.push_back(layer);
    }
    destroyLayers(gone, target);
    host_.SetActiveLayerIndex(current.NewIndex());
    afterLayerChange();
}

TLayerInfo TDrawingModel::GetLayerInfo(int n) const
{
    TLayerInfo info;
    if (const TLayer* layer = LayerAt(n)) {
        info.Name = layer->Name;
        // A grayed layer is still shown, so it reports both Visible and Grayed.
        info.Visible = layer->Mode == lmVisible || layer->Mode == lmGrayed;
        info.Grayed = layer->Mode == lmGrayed;
    }
    return info;
}

std::string TDrawingModel::GetLayerName(int n) const
{
    const TLayer* layer = LayerAt(n);
    return layer ? layer->Name : std::string();
}

bool TDrawingModel::GetLayerVisible(int n) const
{
    const TLayer* layer = LayerAt(n);
    return layer && (layer->Mode == lmVisible || layer->Mode == lmGrayed);
}

bool TDrawingModel::GetLayerGrayed(int n) const
{
    const TLayer* layer = LayerAt(n);
    return layer && layer->Mode == lmGrayed;
}

// ---- clearing ------------------------------------------------------------------------------------

void TDrawingModel::ClearFigures(int layerIndex, bool record)
{
    if (OnBeforeClear)
        OnBeforeClear();
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return;
    TDrawingChange change(*this, ukDelete, record);
    // An unrecorded clearing cannot be undone, and older steps may name figures it destroys, so
    // the undo list goes first.
    if (!change.Recording())
        ClearUndoList();
    for (int i = FigureCount() - 1; i >= 0; --i) {
        if (i >= FigureCount())
            continue;
        TFigure* figure = figures_[size_t(i)].get();
        if (!onLayer(figure, layerIndex))
            continue;
        change.Remove(figure);
        if (OnAfterDelete)
            OnAfterDelete();
    }
    change.Commit(TDrawingChange::esKeep);
    host_.DeleteGuides();
    Refresh();
    Updated = true;
}

// ---- map scale and extents -------------------------------------------------------------------------

void TDrawingModel::SetMapScale(int value)
{
    // A scale below 1 (a negative one from a file or the host) would mirror
    // the ruler labels and, rescaling, the drawing.
    if (value < 1)
        value = 1;
    const int old = mapScale_;
    mapScale_ = value;
    host_.MapScaleChanged(mapScale_);
    if (OnMapScaleChanged)
        OnMapScaleChanged();
    if (!figures_.empty() && old != value) {
        // Going from scale 100 to 50 gives a factor of 2: the drawing doubles in world units and
        // so keeps its size on paper. An unchanged scale or an empty drawing never gets here, so
        // the user is not asked.
        const double factor = double(old) / double(value);
        bool scale = RescaleToMap == rsAlways;
        if (RescaleToMap == rsAskUser)
            scale = Dialogs().MessageBox("Quarvel will Rescale the drawing according to MapScale change.",
                                         "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (scale)
            ScaleDrawing(factor, factor);
    }
    Refresh();
    SettingsChanged();
    Updated = true;
}

void TDrawingModel::GetDrawingRect(TDoubleRect& rect)
{
    bool first = true;
    for (auto& figure : figures_) {
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtentWithChildren(maxX, maxY, minX, minY);
        if (first) {
            // The first figure sets the rectangle outright; starting from zeros would pull the
            // origin into every result. Top holds the smallest Y and Bottom the largest.
            rect = DoubleRect(minX, minY, maxX, maxY);
            first = false;
            continue;
        }
        rect.Left = std::min(rect.Left, minX);
        rect.Top = std::min(rect.Top, minY);
        rect.Right = std::max(rect.Right, maxX);
        rect.Bottom = std::max(rect.Bottom, maxY);
    }
    if (first)
        rect = DoubleRect(0, 0, 0, 0);
}

void TDrawingModel::ScaleDrawing(double sx, double sy)
{
    TDoubleRect r;
    GetDrawingRect(r);
    // The fixed point is a corner, not the middle: the smallest X and the largest Y of the drawing
    // stay where they are.
    const TDoublePoint centre = DoublePoint(r.Left, r.Bottom);
    CommitUnrecorded([&] {
        // A figure may put a replacement in its own place while it scales.
        for (int i = 0; i < FigureCount(); ++i)
            figures_[size_t(i)]->Scale(centre, sx, sy);
    });
    Refresh();
}

double TDrawingModel::GetRectElevation(double x1, double y1, double x2, double y2)
{
    const TDoubleRect r = DoubleRect(x1, y1, x2, y2);
    bool any = false;
    double low = 0, high = 0;
    for (auto& figure : figures_) {
        if (onHiddenLayer(figure.get()))
            continue;
        double value = 0;
        if (!figure->IntersectsRect(r, value))
            continue;
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
    }
    // The result is the midpoint of the lowest and highest values, not their average: 0, 2 and 10
    // give 5, not 4. With no figure in the rectangle it is 0.
    return any ? (low + high) / 2 : 0.0;
}

void TDrawingModel::GetFiguresExtent(double& minX, double& minY, double& maxX, double& maxY)
{
    // With no figures the four results keep whatever the caller put in them, unlike
    // GetDrawingRect, which returns a zero rectangle.
    bool first = true;
    for (auto& figure : figures_) {
        // The figure's extent: largest X and Y, smallest X and Y.
        double b1 = 0, b2 = 0, b3 = 0, b4 = 0;
        figure->GetExtent(b1, b2, b3, b4);
        if (first) {
            minX = b3;
            minY = b4;
            maxX = b1;
            maxY = b2;
            first = false;
            continue;
        }
        minX = std::min(minX, b3);
        minY = std::min(minY, b4);
        maxX = std::max(maxX, b1);
        maxY = std::max(maxY, b2);
    }
}

// ---- where the figures lie --------------------------------------------------------------------

void TDrawingModel::RebuildFigureIndex()
{
    index_.Build(figures_);
    indexFresh_ = true;
    // The list's length and removal count are stored with the index so that later changes to the
    // list can be told from them.
    indexedCount_ = figures_.size();
    indexedRemovals_ = listRemovals_;
}

void TDrawingModel::RefreshFigureIndex()
{
    if (!index_.Refit(figures_)) {
        RebuildFigureIndex();
        return;
    }
    indexFresh_ = true;
    indexedCount_ = figures_.size();
    indexedRemovals_ = listRemovals_;
}

const std::vector<TFigure*>& TDrawingModel::FiguresNear(const TDoubleRect& rect)
{
    // The result lives in near_, which the next call refills, so the returned reference is good
    // only until then.
    if (!figureIndexFresh())
        RebuildFigureIndex();
    // The orders are the places the figures had when indexed; a figure no
    // longer at its place (the list was reordered in a way the freshness
    // marks do not see) has the index built again, where every order is
    // its place.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            RebuildFigureIndex();
        index_.Query(rect, nearPlaces_);
        near_.clear();
        bool placed = true;
        for (uint32_t place : nearPlaces_) {
            TFigure* figure = index_.FigureOf(place);
            // The bounds test comes first, because the list may have become shorter than the place
            // the index remembers.
            if (place >= figures_.size() || figures_[place].get() != figure) {
                placed = false;
                break;
            }
            near_.push_back(figure);
        }
        if (placed)
            break;
    }
    return near_;
}

bool TDrawingModel::nearPointRect(double x, double y, TDoubleRect& rect)
{
    // The index's rectangles are in world units, the hit tests' tolerance
    // in device pixels: the square of pixels round the point, taken back to
    // the world. An isometric view has no such square.
    TQVDrawEngine& engine = Engine();
    if (engine.Isometric)
        return false;
    double px = x, py = y, pz = 0;
    engine.ConvertPoint(px, py, pz);
    // The hit tests' two pixels, the pen, and a pixel each for rounding.
    const double m = 4.0 + std::max(0, IndexedPenWidth());
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner number chooses the X side and bit 1 the Y side. All four corners are
        // converted, so the world rectangle encloses the pixel square even if the view mirrors or
        // turns it.
        double cx = px + (corner & 1 ? m : -m), cy = py + (corner & 2 ? m : -m), cz = 0;
        engine.DeConvertPoint(cx, cy, cz);
        if (!std::isfinite(cx) || !std::isfinite(cy))
            return false;
        left = corner ? std::min(left, cx) : cx;
        right = corner ? std::max(right, cx) : cx;
        top = corner ? std::min(top, cy) : cy;
        bottom = corner ? std::max(bottom, cy) : cy;
    }
    // The point itself is always included, so rounding in the conversions cannot leave it outside
    // its own rectangle.
    rect = DoubleRect(std::min(left, x), std::min(top, y), std::max(right, x), std::max(bottom, y));
    return true;
}

const std::vector<TFigure*>* TDrawingModel::FiguresNearPoint(double x, double y)
{
    const int pens = std::max(0, IndexedPenWidth());
    TDoubleRect rect;
    // Null means the search could not be narrowed, not that nothing is near; an empty list says
    // the latter.
    if (!nearPointRect(x, y, rect))
        return nullptr;
    const std::vector<TFigure*>* near = &FiguresNear(rect);
    // The pen widths the margin allowed for were those of the index as it
    // was before a rebuild: ask again when a rebuild found wider pens.
    if (std::max(0, IndexedPenWidth()) > pens)
        return FiguresNearPoint(x, y);
    return near;
}

void TDrawingModel::TNearLookups::forget(uint64_t version)
{
    // The answers and their running amount are reset together, and the version is noted so that
    // later answers belong to the new state.
    answers_.clear();
    held_ = 0;
    version_ = version;
}

} // namespace orvane
