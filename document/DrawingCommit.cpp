// The drawing document's one commit point: TDrawingChange and the model's
// Commit* operations. The tools, menus, drags, readers and the model's own
// operations make their undo steps here only.

#include "document/DrawingChange.h"

#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/Line.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvane {

TDrawingChange::TDrawingChange(TDrawingModel& model, TUndoKind kind, bool record) : model_(model)
{
    if (record && model.RecordUndo())
        step_ = std::make_unique<TUndoAction>(kind);
}

TDrawingChange::~TDrawingChange()
{
    try {
        // Left without Commit: what it took out without a step goes, as
        // it would have gone at once.
        for (TFigure* figure : unkept_)
            model_.FreeFigure(figure);
        if (step_)
            model_.FreeUndoAction(std::move(step_));
    } catch (...) {
        // Freeing a step raises nothing the caller could act on here.
    }
}

void TDrawingChange::Remove(TFigure* figure)
{
    if (step_) {
        if (model_.RemoveInto(step_.get(), figure))
            gone_.push_back(figure);
        return;
    }
    // Out of the list now; freed once its glue went over.
    if (!model_.TakeOutFigure(figure))
        return;
    gone_.push_back(figure);
    unkept_.push_back(figure);
}

void TDrawingChange::Inserted(TFigure* figure)
{
    if (!figure)
        return;
    Came(figure);
    if (!step_)
        return;
    step_->Items.push_back(figure);
    ++figure->UndoRefs;
}

void TDrawingChange::settle()
{
    TFigureList gone, came, unkept;
    gone.swap(gone_);
    came.swap(came_);
    unkept.swap(unkept_);
    if (!gone.empty())
        model_.HandGlueOver(gone, came, step_.get());
    for (TFigure* figure : unkept)
        model_.FreeFigure(figure);
}

bool TDrawingChange::Commit(TEmptyStep empty)
{
    settle();
    if (!step_)
        return false;
    if (empty == esDrop && step_->Items.empty()) {
        model_.FreeUndoAction(std::move(step_));
        return false;
    }
    model_.AddUndoAction(std::move(step_));
    return true;
}

// ---- glue that goes with the figures a change takes out -----------------------------------------------

namespace {

TFigure* joinOf(const TLine& line, int end)
{
    return end == 1 ? line.Join1 : line.Join2;
}

// Where end End (1 the first, 2 the last) of a line or polyline lies.
TDoublePoint endOf(const TFigure& line, int end)
{
    return line.GetPointAt(end == 1 ? 1 : std::max(1, line.PointCount));
}

// An end of a line that came, for the look-up by place.
struct TCameEnd {
    double X, Y;
    TLine* Line;
    int End;
};

} // namespace

void TDrawingModel::GlueEnd(TFigure* line, int end, TFigure* figure, TUndoAction* step)
{
    auto* asLine = dynamic_cast<TLine*>(line);
    if (!asLine || (end != 1 && end != 2))
        return;
    TFigure* before = joinOf(*asLine, end);
    if (before == figure)
        return;
    if (end == 1)
        asLine->SetJoin1(figure);
    else
        asLine->SetJoin2(figure);
    if (step)
        step->Glue.push_back({line, uint8_t(end), before, figure});
}

void TDrawingModel::HandGlueOver(const TFigureList& gone, const TFigureList& came, TUndoAction* step,
                                 bool theirEnds)
{
    // What goes: the figures and what they own, but what comes.
    const std::unordered_set<TFigure*> coming(came.begin(), came.end());
    TFigureList parts;
    for (TFigure* figure : gone) {
        if (!figure || coming.count(figure))
            continue;
        parts.push_back(figure);
        ownedParts(figure, parts);
    }
    std::erase_if(parts, [&coming](TFigure* part) { return coming.count(part) != 0; });
    const auto glued = [](TFigure* part) {
        auto* line = dynamic_cast<TLine*>(part);
        return !part->JoinedLines().empty() || (line && (line->Join1 || line->Join2));
    };
    if (std::none_of(parts.begin(), parts.end(), glued))
        return;
    const std::unordered_set<TFigure*> out(parts.begin(), parts.end());

    // The lowest figure that came, but Except, that P lies on: found among
    // those near P when every one is listed, else asked in turn.
    const bool allListed = std::all_of(
        came.begin(), came.end(), [](const TFigure* f) { return f && !f->Deleted && !f->TopLevelLink(); });
    const auto lowestAt = [&](const TDoublePoint& p, const TFigure* except) -> TFigure* {
        if (came.empty())
            return nullptr;
        if (allListed && came.size() > 8) {
            if (const std::vector<TFigure*>* found = FiguresNearPoint(p.X, p.Y)) {
                const std::vector<TFigure*> near = *found;
                for (TFigure* figure : near)
                    if (figure != except && coming.count(figure) && figure->HitTest(p.X, p.Y))
                        return figure;
                return nullptr;
            }
        }
        for (TFigure* figure : came)
            if (figure && figure != except && figure->HitTest(p.X, p.Y))
                return figure;
        return nullptr;
    };

    // The lines of the drawing glued to a figure that goes: to the figure
    // that came where the end lies, or to nothing.
    for (TFigure* part : parts) {
        const TFigureList lines = part->JoinedLines().vec();
        for (TFigure* figure : lines) {
            auto* line = dynamic_cast<TLine*>(figure);
            if (!line || out.count(line))
                continue;
            for (int end = 1; end <= 2; ++end)
                if (joinOf(*line, end) == part)
                    GlueEnd(line, end, lowestAt(endOf(*line, end), line), step);
        }
    }

    if (!theirEnds)
        return;
    // The glued ends of the lines that go. Glued to a figure that stays,
    // the end lets go of it; glued to one that goes too, it keeps it (they
    // come back together). The ends of the lines that came that lie where
    // such an end lay take its glue: to the figure that stays, or to the
    // figure that came there for the one that went.
    std::vector<TCameEnd> cameEnds;
    for (TFigure* figure : came)
        if (auto* line = dynamic_cast<TLine*>(figure))
            for (int end = 1; end <= 2; ++end) {
                // An end at no number lies nowhere.
                const TDoublePoint p = endOf(*line, end);
                if (std::isfinite(p.X) && std::isfinite(p.Y))
                    cameEnds.push_back({p.X, p.Y, line, end});
            }
    std::sort(cameEnds.begin(), cameEnds.end(),
              [](const TCameEnd& a, const TCameEnd& b) { return a.X < b.X; });
    for (TFigure* part : parts) {
        auto* line = dynamic_cast<TLine*>(part);
        if (!line)
            continue;
        for (int end = 1; end <= 2; ++end) {
            TFigure* target = joinOf(*line, end);
            if (!target)
                continue;
            const bool stays = !out.count(target);
            if (stays)
                GlueEnd(line, end, nullptr, step);
            const TDoublePoint p = endOf(*line, end);
            auto at = std::lower_bound(cameEnds.begin(), cameEnds.end(), p.X - PointTolerance,
                                       [](const TCameEnd& e, double x) { return e.X < x; });
            for (; at != cameEnds.end() && at->X <= p.X + PointTolerance; ++at) {
                if (joinOf(*at->Line, at->End) || !SamePoint(DoublePoint(at->X, at->Y), p))
                    continue;
                TFigure* to = stays ? target : lowestAt(p, at->Line);
                if (to && to != at->Line)
                    GlueEnd(at->Line, at->End, to, step);
            }
        }
    }
}

// ---- the model's commit operations ----------------------------------------------------------------

TFigureMaking TDrawingModel::ActiveMaking()
{
    TDrawingServices* services = Services();
    return MakingFor(services ? services : this, LayerAt(ActiveLayer()));
}

TFigure* TDrawingModel::CommitTracedFigure(const TFigureClass& figureClass, TFigure& tracer,
                                           const std::function<void(TFigure*, TInsertState&)>& beforeInsert)
{
    std::unique_ptr<TFigure> figure = figureClass.CreateFromTracer(ActiveMaking(), tracer);
    if (!figure)
        return nullptr;
    TInsertState state = isInsert;
    if (beforeInsert)
        beforeInsert(figure.get(), state);
    if (state == isDelete)
        return nullptr;
    if (state == isDontInsert) {
        // The handler took the figure.
        (void)figure.release();
        return nullptr;
    }
    TFigure* raw = figure.get();
    AppendFigure(std::move(figure));
    CommitInserted(raw, ucNone);
    return raw;
}

void TDrawingModel::CommitInserted(TFigure* figure, int32_t chainMark)
{
    if (!figure)
        return;
    // An insert that committed its own step (a block file's) is not
    // committed again by the tool that asked for it: a second step would
    // take one more undo that changes nothing.
    if (UndoIndex() == 0 && UndoStepCount() > 0) {
        const TUndoAction* newest = UndoStep(0);
        if (newest->Kind == ukInsert && newest->Items.size() == 1 && newest->Items[0] == figure)
            return;
    }
    TDrawingChange change(*this, ukInsert);
    if (change.Recording())
        change.Step()->Chain = chainMark;
    change.Inserted(figure);
    change.Commit();
}

void TDrawingModel::CommitListedFrom(int first)
{
    TDrawingChange change(*this, ukInsert);
    if (!change.Recording())
        return;
    for (int i = std::max(first, 0); i < FigureCount(); ++i)
        change.Inserted(FigureAt(i));
    change.Commit();
}

} // namespace orvane
