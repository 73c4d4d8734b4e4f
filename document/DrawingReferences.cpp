// The check of every reference the drawing keeps: the layers its figures
// and undo records are on, and every pointer from a figure, an undo step or
// the selection to a figure. The fuzz targets and the tests run it after
// each change; the program itself never needs it.

#include "document/DrawingModel.h"

#include "figures/FigureGrp.h"
#include "figures/Layer.h"
#include "figures/Line.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

namespace {

std::string describe(const TFigure& figure)
{
    return std::string(figure.ClassName()) + " \"" + figure.Name + "\"";
}

} // namespace

std::string TDrawingModel::CheckFigureReferences()
{
    std::unordered_set<const TLayer*> layers;
    for (auto& layer : layers_)
        layers.insert(layer.get());

    // Every figure the drawing holds, and where: the layer rule differs
    // for owned figures, and a fault names the place.
    std::unordered_set<const TFigure*> held;
    std::vector<std::pair<TFigure*, bool>> all;
    ForEachHeldFigure([&](TFigure& figure, bool owned) {
        if (held.insert(&figure).second)
            all.emplace_back(&figure, owned);
    });
    auto where = [this](const TFigure& figure, bool owned) {
        return IsHeldFigure(&figure)   ? "held by an undo step"
               : IsAsideFigure(&figure) ? "kept aside for an undo step"
               : owned                  ? "owned by another figure"
                                        : "listed";
    };

    // The layers.
    for (const auto& [figure, owned] : all)
        if (!layers.count(figure->Layer) && !(owned && !figure->Layer))
            return describe(*figure) + " (" + where(*figure, owned) + ") is on "
                   + (figure->Layer ? "a layer the drawing does not have" : "no layer");
    std::string fault;
    forEachUndoSnapshot([&](TUndoSnapshot& snapshot) {
        if (!fault.empty())
            return;
        if (snapshot.Layer && !layers.count(snapshot.Layer))
            fault = "an undo record names a layer the drawing does not have";
        for (TLayer* layer : snapshot.MemberLayers)
            if (fault.empty() && layer && !layers.count(layer))
                fault = "an undo record of a group names a layer the drawing does not have for a member";
    });
    if (!fault.empty())
        return fault;

    // A figure kept aside is out of the drawing and of every group.
    for (const auto& [figure, owned] : aside_)
        if (!figure->Deleted || figure->TopLevelLink())
            return describe(*figure) + " (kept aside for an undo step) is "
                   + (figure->Deleted ? "still linked to a group" : "not marked deleted");

    // What one figure names of another.
    auto names = [&](const TFigure& from, const TFigure* to, const char* what) -> bool {
        if (!to || held.count(to))
            return false;
        fault = describe(from) + " names as " + what + " a figure the drawing does not hold";
        return true;
    };
    std::unordered_map<const TFigure*, int> containers;
    for (const auto& [figure, owned] : all) {
        if (names(*figure, figure->TopLevelLink(), "its group"))
            return fault;
        for (TFigure* line : figure->JoinedLines())
            if (names(*figure, line, "a line glued to it"))
                return fault;
        for (TFigure* inside : figure->InsideObjects()) {
            if (names(*figure, inside, "a figure inside it"))
                return fault;
            if (inside)
                ++containers[inside];
        }
        if (auto* line = dynamic_cast<const TLine*>(figure)) {
            for (TFigure* end : {line->Join1, line->Join2}) {
                if (names(*figure, end, "the figure an end is glued to"))
                    return fault;
                // The figure keeps the line in its list, so that the line
                // lets go of it when it goes.
                if (!end)
                    continue;
                const auto& joined = end->JoinedLines();
                if (std::find(joined.begin(), joined.end(), figure) == joined.end())
                    return describe(*figure) + " is glued to " + describe(*end) + ", which does not list it";
            }
        }
        if (auto* group = dynamic_cast<const TFigureGrp*>(figure))
            for (TFigure* member : group->HandedOver)
                if (names(*figure, member, "a member it handed over"))
                    return fault;
    }
    for (const auto& [figure, owned] : all) {
        const auto it = containers.find(figure);
        const int count = it == containers.end() ? 0 : it->second;
        if (count > 1)
            return describe(*figure) + " is listed inside " + std::to_string(count) + " figures";
        if (figure->IsInside != (count == 1))
            return describe(*figure) + (figure->IsInside ? " is marked inside, but no figure lists it"
                                                         : " is listed inside a figure, but not marked inside");
    }

    // What the undo steps and the selection name.
    for (size_t n = 0; n < undoList_.size(); ++n) {
        const TUndoAction& step = *undoList_[n];
        for (const TFigure* figure : step.Items)
            if (figure && !held.count(figure))
                return "undo step " + std::to_string(n) + " names a figure the drawing does not hold";
        for (const auto* entries : {&step.Old, &step.New})
            for (const TUndoEntry& entry : *entries)
                if (auto* const* figure = std::get_if<TFigure*>(&entry); figure && *figure && !held.count(*figure))
                    return "undo step " + std::to_string(n) + " keeps a figure the drawing does not hold";
    }
    for (size_t n = 0; n < undoList_.size(); ++n)
        for (const TUndoGlue& glue : undoList_[n]->Glue)
            for (const TFigure* figure : {glue.Line, glue.Before, glue.After})
                if (figure && !held.count(figure))
                    return "undo step " + std::to_string(n) + " glues a figure the drawing does not hold";
    for (const TFigure* figure : selection_)
        if (figure && !held.count(figure))
            return "the selection lists a figure the drawing does not hold";

    // Glue between a figure of the drawing (listed, or owned by a listed
    // figure) and one out of it: the file would name a figure it does not
    // hold, and a move would take along a figure no one sees.
    std::unordered_set<const TFigure*> live;
    {
        const std::function<void(TFigure&)> add = [&](TFigure& figure) {
            live.insert(&figure);
            figure.ForEachOwnedFigure(add);
        };
        for (auto& figure : figures_)
            add(*figure);
    }
    for (const TFigure* figure : live) {
        for (const TFigure* line : figure->JoinedLines())
            if (line && !live.count(line))
                return describe(*figure) + " lists as glued to it " + describe(*line)
                       + ", which is out of the drawing";
        if (auto* line = dynamic_cast<const TLine*>(figure))
            for (const TFigure* end : {line->Join1, line->Join2})
                if (end && !live.count(end))
                    return describe(*figure) + " is glued to " + describe(*end)
                           + ", which is out of the drawing";
    }
    for (const TFigure* figure : faces_)
        if (figure && !held.count(figure))
            return "the faces list a figure the drawing does not hold";
    return {};
}

} // namespace orvane
