// The drawing document's transforms of the selection and of the whole
// drawing: mirror, rotate, scale, move all, the knife and breaking at
// crossings, rectangular and polar arrays, duplicates (also as curves),
// conversion to curves, locks, dimension children, polyline simplification,
// page alignment and the extents other operations measure.

#include "document/DrawingChange.h"
#include "document/MadeBudget.h"
#include "document/NestingLimit.h"

#include "figures/FigureRecord.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "geometry/Intersections.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

namespace {

bool isStraightLine(const TFigure* figure)
{
    return dynamic_cast<const TLine*>(figure) && !dynamic_cast<const TPolyline*>(figure);
}

void unionInto(bool& first, double& maxX, double& maxY, double& minX, double& minY, double a, double b,
               double c, double d)
{
    if (first) {
        maxX = a;
        maxY = b;
        minX = c;
        minY = d;
        first = false;
        return;
    }
    maxX = std::max(maxX, a);
    maxY = std::max(maxY, b);
    minX = std::min(minX, c);
    minY = std::min(minY, d);
}

// Distance of P from the segment A-B.
double segmentDistance(const TDoublePoint& p, const TDoublePoint& a, const TDoublePoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

} // namespace

// ---- mirror, rotate, scale ------------------------------------------------------------------------

void TDrawingModel::MirrorSelection(const TDoublePoint& p1, const TDoublePoint& p2, bool copy)
{
    auto mirror = [&] {
        const TFigureList selected = SelectedInListOrder();
        for (TFigure* figure : selected)
            figure->Mirror(p1, p2);
    };
    if (copy) {
        // The copies' insert step undoes the mirror with them.
        DuplicateSelection(0, 0);
        CommitUnrecorded(mirror);
    } else {
        CommitModify(nullptr, mirror);
    }
    Refresh();
}

void TDrawingModel::RotateSelection(const TDoublePoint& centre, double angle)
{
    CommitModify(nullptr, [&] {
        const TFigureList selected = SelectedInListOrder();
        for (TFigure* figure : selected)
            figure->Rotate(centre, angle);
    });
    Refresh();
}

void TDrawingModel::ScaleSelection(double sx, double sy, const TDoublePoint& centre)
{
    // A figure may put a replacement in its own place while it scales.
    // The selection list may still name figures that have left the drawing
    // since it was made: only listed ones scale, found in one pass.
    const TFigureList list = selection_;
    std::unordered_set<const TFigure*> listed;
    listed.reserve(figures_.size());
    for (const auto& figure : figures_)
        listed.insert(figure.get());
    const uint64_t removals = listRemovals_;
    CommitUnrecorded([&] {
        for (TFigure* figure : list) {
            const bool isListed =
                removals == listRemovals_ ? listed.count(figure) > 0 : findFigure(figure) >= 0;
            if (isListed)
                figure->Scale(centre, sx, sy);
        }
    });
    Refresh();
}

// ---- moving everything ----------------------------------------------------------------------------------

void TDrawingModel::MoveAll(double dx, double dy)
{
    // Every figure moves, so the step keeps every figure.
    TDrawingChange change(*this, ukModify);
    if (change.Recording())
        for (auto& figure : figures_)
            change.Keep(figure.get());
    if (OnBeforeMoveAll)
        OnBeforeMoveAll(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    change.Commit();
    const TFigureList all = [this] {
        TFigureList list;
        for (auto& figure : figures_)
            list.push_back(figure.get());
        return list;
    }();
    moveListed(all, dx, dy, all.size());
    if (OnAfterMoveAll)
        OnAfterMoveAll(dx, dy);
    Updated = true;
}

void TDrawingModel::MoveAllSilent(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    CommitUnrecorded([&] {
        for (auto& figure : figures_)
            figure->Move(dx, dy);
    });
}

void TDrawingModel::AlignPageDown()
{
    TDoubleRect r;
    GetDrawingRect(r);
    MoveAllSilent(0, WorkHeight() - 10 - r.Bottom);
}

void TDrawingModel::AlignPageUp()
{
    TDoubleRect r;
    GetDrawingRect(r);
    MoveAllSilent(0, 5 - r.Top);
}

// ---- knife and breaking at crossings ----------------------------------------------------------------------

void TDrawingModel::KnifeSelection(const TDoublePoint& p1, const TDoublePoint& p2)
{
    // Every selected figure is cut first, from the top down; only when the
    // pieces stay within what a command may make do the figures cut leave
    // the drawing and the pieces come in.
    TMadeBudget budget("The knife");
    TFigureList cutFigures;
    TOwnedFigureList pieces;
    for (int i = FigureCount() - 1; i >= 0; --i) {
        TFigure* figure = figures_[size_t(i)].get();
        if (!figure->Selected)
            continue;
        TOwnedFigureList cut;
        if (!figure->CutByLine(p1, p2, cut) || cut.empty())
            continue;
        for (auto& piece : cut)
            if (piece) {
                budget.Take(*piece);
                pieces.push_back(std::move(piece));
            }
        cutFigures.push_back(figure);
        if (!budget.Holds()) {
            budget.Refuse();
            return;
        }
    }
    TDrawingChange change(*this, ukReplace);
    for (TFigure* figure : cutFigures) {
        figure->Deselect();
        change.Remove(figure);
    }
    for (auto& piece : pieces)
        change.Add(std::move(piece), true);
    change.Commit();
    Refresh();
    Updated = true;
}

void TDrawingModel::InterBreakSelection()
{
    TFigureList work;
    for (auto& figure : figures_)
        if (figure->Selected)
            work.push_back(figure.get());
    if (work.empty())
        return;
    // Every piece made on the way counts, also those cut again later: pieces
    // that keep cutting each other stop there, and the drawing stays as it was.
    TMadeBudget budget("InterBreak");

    // Pieces made on the way, owned here until they go into the drawing.
    std::unordered_map<TFigure*, std::unique_ptr<TFigure>> made;
    TFigureList madeOrder;
    std::unordered_set<TFigure*> marked;
    TFigureList removal;
    auto mark = [&](TFigure* figure) {
        if (marked.insert(figure).second)
            removal.push_back(figure);
    };
    auto keep = [&](std::unique_ptr<TFigure> piece) -> TFigure* {
        TFigure* raw = piece.get();
        budget.Take(*raw);
        made[raw] = std::move(piece);
        madeOrder.push_back(raw);
        return raw;
    };

    // Every line of the working set, and every piece of one, knows the line
    // it comes from: a line cuts with its whole length once, also when an
    // earlier cutter has cut it into pieces. A piece cutting on its own
    // would take a crossing up to the segment test's tolerance beyond its
    // end, where the piece that goes on lies, and split itself there,
    // doubling back; the crossings of the whole line each split the piece
    // they lie on, whatever order the lines cut in.
    std::unordered_map<TFigure*, TFigure*> lineOf;
    std::unordered_set<TFigure*> usedLines;
    for (TFigure* figure : work)
        if (isStraightLine(figure))
            lineOf[figure] = figure;
    auto lineOfFigure = [&lineOf](TFigure* figure) -> TFigure* {
        auto it = lineOf.find(figure);
        return it == lineOf.end() ? nullptr : it->second;
    };

    // Each round uses up one line, and every line is a selected line or a
    // piece made, so the budget bounds the rounds too.
    while (budget.Holds()) {
        auto it = std::find_if(work.begin(), work.end(), [&](TFigure* f) {
            TFigure* line = lineOfFigure(f);
            return line && !usedLines.count(line);
        });
        if (it == work.end())
            break;
        TFigure* line = lineOfFigure(*it);
        const TDoublePoint a = line->GetPointAt(1);
        const TDoublePoint b = line->GetPointAt(2);
        TFigureList fresh;
        TDoublePointArr crossings;
        std::unordered_set<TFigure*> gone;
        for (TFigure* other : work) {
            TFigure* otherLine = lineOfFigure(other);
            if (otherLine == line)
                continue;
            TOwnedFigureList pieces;
            if (!other->CutByLine(a, b, pieces) || pieces.empty())
                continue;
            TDoublePointArr points;
            other->IntersectSegment(a, b, points);
            // Where two figures cross the cutter at one point, it is split
            // there once.
            for (const TDoublePoint& p : points)
                AddCrossing(crossings, p);
            for (auto& piece : pieces)
                if (piece) {
                    TFigure* raw = keep(std::move(piece));
                    // The pieces of a line are that line's; a line cut off
                    // another figure is a line of its own.
                    if (isStraightLine(raw))
                        lineOf[raw] = otherLine ? otherLine : raw;
                    fresh.push_back(raw);
                }
            mark(other);
            gone.insert(other);
            if (!budget.Holds())
                break;
        }
        if (!crossings.empty() && budget.Holds()) {
            // The cutter as it is now: the line itself, or the pieces an
            // earlier cutter cut it into. Each crossing goes to the piece
            // nearest to it that takes it (the first of equals), and each
            // piece is split at its own crossings.
            TFigureList own;
            for (TFigure* f : work)
                if (lineOfFigure(f) == line && !gone.count(f))
                    own.push_back(f);
            std::vector<TDoublePointArr> at(own.size());
            if (own.size() == 1) {
                at[0] = crossings;
            } else {
                for (const TDoublePoint& p : crossings) {
                    size_t best = own.size();
                    double bestDistance = std::numeric_limits<double>::infinity();
                    for (size_t i = 0; i < own.size(); ++i) {
                        const double distance = own[i]->SplitDistance(p);
                        if (distance < bestDistance) {
                            best = i;
                            bestDistance = distance;
                        }
                    }
                    if (best < own.size())
                        at[best].push_back(p);
                }
            }
            for (size_t i = 0; i < own.size(); ++i) {
                TOwnedFigureList pieces;
                if (at[i].empty() || !own[i]->SplitAtPoints(at[i], pieces) || pieces.empty())
                    continue;
                mark(own[i]);
                gone.insert(own[i]);
                for (auto& piece : pieces)
                    if (piece) {
                        TFigure* raw = keep(std::move(piece));
                        lineOf[raw] = line;
                        fresh.push_back(raw);
                    }
            }
        }
        usedLines.insert(line);
        std::erase_if(work, [&gone](TFigure* f) { return gone.count(f) != 0; });
        work.insert(work.end(), fresh.begin(), fresh.end());
    }

    if (!budget.Holds()) {
        budget.Refuse();
        return;
    }

    // The removed figures, the last marked first; pieces that were cut
    // again never reach the drawing.
    TDrawingChange change(*this, ukReplace);
    for (size_t i = removal.size(); i-- > 0;) {
        TFigure* figure = removal[i];
        if (auto it = made.find(figure); it != made.end()) {
            made.erase(it);
            continue;
        }
        figure->Deselect();
        change.Remove(figure);
    }
    for (TFigure* piece : madeOrder) {
        auto it = made.find(piece);
        if (it == made.end())
            continue;
        change.Add(std::move(it->second), true);
        made.erase(it);
    }
    change.Commit();
    Refresh();
    Updated = true;
}

// ---- arrays and duplicates -----------------------------------------------------------------------------------

void TDrawingModel::ArrayRectSelection(int columns, int rows, double dx, double dy)
{
    // Columns × Rows cells, the selection itself in the first. A grid of
    // fewer than one column or row makes nothing; one of more copies than
    // a command may make is refused with its message.
    if (columns < 1 || rows < 1)
        return;
    const TFigureList selected = SelectedInListOrder();
    if (!copiesWithinBudget("Rectangular Array", selected, uint64_t(int64_t(columns) * rows - 1)))
        return;
    TDrawingChange change(*this, ukInsert);
    // Copies of nothing are no work: a grid of any size over an empty
    // selection passes at once.
    if (!selected.empty())
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (r == 0 && c == 0)
                    continue;
                for (TFigure* figure : selected) {
                    std::unique_ptr<TFigure> clone = figure->Clone();
                    if (!clone)
                        continue;
                    clone->Deselect();
                    clone->Move(c * dx, r * dy);
                    change.Add(std::move(clone), false);
                }
            }
    change.Commit();
    if (OnObjectInserted)
        OnObjectInserted(irCreate);
    Refresh();
    Updated = true;
}

void TDrawingModel::ArrayPolarSelection(const TDoublePoint& centre, double angle)
{
    // n = round(2π / |Angle|) cells, the selection itself in the first. A
    // zero angle asks for endless copies and one that is not a number for
    // no count at all: both are refused as too many copies are.
    const double turns = 2 * std::numbers::pi / std::fabs(angle);
    if (!std::isfinite(turns)) {
        TMadeBudget("Polar Array").Refuse();
        return;
    }
    const int n = Round(turns);
    const TFigureList selected = SelectedInListOrder();
    if (!copiesWithinBudget("Polar Array", selected, uint64_t(std::max(n - 1, 0))))
        return;
    TDrawingChange change(*this, ukInsert);
    if (!selected.empty())
        for (int k = 1; k < n; ++k)
            for (TFigure* figure : selected) {
                std::unique_ptr<TFigure> clone = figure->Clone();
                if (!clone)
                    continue;
                clone->Deselect();
                clone->Rotate(centre, k * angle);
                change.Add(std::move(clone), false);
            }
    if (n >= 2 && OnObjectInserted)
        OnObjectInserted(irCreate);
    change.Commit();
    Refresh();
    Updated = true;
}

bool TDrawingModel::copiesWithinBudget(const char* command, const TFigureList& figures, uint64_t copies)
{
    TMadeBudget budget(command);
    for (TFigure* figure : figures)
        budget.Take(*figure, copies);
    if (budget.Holds())
        return true;
    budget.Refuse();
    return false;
}

TFigureList TDrawingModel::SelectedInListOrder() const
{
    TFigureList selected;
    for (const auto& figure : figures_)
        if (figure->Selected)
            selected.push_back(figure.get());
    return selected;
}

void TDrawingModel::duplicateSelected(double dx, double dy,
                                   const std::function<TOwnedFigureList(TFigure&)>& copies)
{
    const TFigureList selected = SelectedInListOrder();
    if (selected.empty())
        return;
    DeselectAll(0);
    TDrawingChange change(*this, ukInsert);
    for (TFigure* figure : selected)
        for (auto& copy : copies(*figure)) {
            copy->Deselect();
            copy->Move(dx, dy);
            change.Add(std::move(copy), true);
            if (OnObjectInserted)
                OnObjectInserted(irCreate);
        }
    selectionChangedMark_ = true;
    change.Commit();
    Refresh();
    Updated = true;
}

void TDrawingModel::DuplicateSelection(double dx, double dy)
{
    duplicateSelected(dx, dy, [](TFigure& figure) {
        TOwnedFigureList copies;
        if (std::unique_ptr<TFigure> clone = figure.Clone())
            copies.push_back(std::move(clone));
        return copies;
    });
}

namespace {

// The levels the curves Figure converts to take in the drawing: a group
// that a figure which is none turns into (a text's outline) goes in as its
// members.
int curvesNesting(TFigure& figure)
{
    const std::unique_ptr<TFigure> curves = figure.ConvertToCurves();
    if (!curves)
        return 0;
    if (!TDrawingModel::IsGroupFigure(&figure) && TDrawingModel::IsGroupFigure(curves.get()))
        return RecordNesting(*curves) - 1;
    return RecordNesting(*curves);
}

// Whether the curves of Figures stay within the nesting limit; when they do
// not, the user is told that Command changed nothing. A conversion adds one
// level at most (a text inside a group becomes a group of its outlines), so
// only a figure already at the limit is converted to be measured.
bool curvesWithinLimit(const TFigureList& figures, const std::string& command)
{
    for (TFigure* figure : figures)
        if (RecordNesting(*figure) >= MaxFigureNesting && !NestingAllowed(curvesNesting(*figure), command))
            return false;
    return true;
}

} // namespace

// A group that a figure turns into when converted (a text's outline) is
// inserted as its members.
void TDrawingModel::DuplicateSelectionAsBezier(double dx, double dy)
{
    if (!curvesWithinLimit(SelectedInListOrder(), "Duplicate As Bezier"))
        return;
    duplicateSelected(dx, dy, [this](TFigure& figure) {
        TOwnedFigureList parts;
        std::unique_ptr<TFigure> copy = figure.ConvertToCurves();
        if (!copy)
            return parts;
        if (!IsGroupFigure(&figure) && IsGroupFigure(copy.get()))
            takeGroupMembers(*copy, parts);
        if (parts.empty())
            parts.push_back(std::move(copy));
        return parts;
    });
}

void TDrawingModel::ConvertSelectionToBezier()
{
    const TFigureList selected = SelectedInListOrder();
    if (selected.empty() || !curvesWithinLimit(selected, "Convert To Bezier"))
        return;
    TDrawingChange change(*this, ukReplace);
    for (TFigure* figure : selected) {
        std::unique_ptr<TFigure> result = figure->ConvertToCurves();
        if (!result)
            continue;
        figure->Deselect();
        TOwnedFigureList parts;
        if (!IsGroupFigure(figure) && IsGroupFigure(result.get()))
            takeGroupMembers(*result, parts);
        if (parts.empty())
            parts.push_back(std::move(result));
        for (auto& part : parts)
            change.Add(std::move(part), true);
        change.Remove(figure);
    }
    selectionChangedMark_ = true;
    change.Commit();
    Refresh();
    Updated = true;
}

// ---- locks, dimension children, simplification ----------------------------------------------------------------

void TDrawingModel::LockSelectionToMove(bool value)
{
    for (auto& figure : figures_)
        if (figure->Selected)
            figure->LockMove = value;
}

void TDrawingModel::LockSelectionToModify(bool value)
{
    for (auto& figure : figures_)
        if (figure->Selected)
            figure->LockModify = value;
}

// One undoable change to each selected figure's children, then a repaint.
template <class Change>
static void changeSelectedChildren(TDrawingModel& model, TOwnedFigureList& figures, Change change)
{
    model.CommitModify(nullptr, [&] {
        for (auto& figure : figures)
            if (figure->Selected)
                change(*figure);
    });
    model.Refresh();
    model.Updated = true;
}

void TDrawingModel::CreateDimLinesOfSelection()
{
    changeSelectedChildren(*this, figures_, [](TFigure& f) { f.RebuildChildren(); });
}

void TDrawingModel::ClearDimLinesOfSelection()
{
    changeSelectedChildren(*this, figures_, [](TFigure& f) { f.ClearChildren(); });
}

void TDrawingModel::SimplfySelectedPolyline()
{
    TDrawingChange change(*this, ukModify);
    const TFigureList list = selection_;
    for (TFigure* figure : list) {
        auto* polyline = dynamic_cast<TPolyline*>(figure);
        if (!polyline || findFigure(figure) < 0)
            continue;
        change.Keep(polyline);
        // Nodes at even positions, never the first or last, that lie within
        // 1 mm of the chord of their neighbours, all taken out in one pass.
        std::vector<int> nodes;
        const int n = polyline->PointCount;
        for (int k = 2; k < n; k += 2)
            if (segmentDistance(polyline->GetPointAt(k), polyline->GetPointAt(k - 1), polyline->GetPointAt(k + 1))
                <= 1.0)
                nodes.push_back(k);
        polyline->DeleteNodes(nodes);
        polyline->MarkChanged();
        Updated = true;
    }
    change.Commit();
    Refresh();
}

// ---- extents ------------------------------------------------------------------------------------------------

void TDrawingModel::GetSelectionRect(TDoubleRect& rect)
{
    bool first = true;
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    for (TFigure* figure : selection_) {
        double a = 0, b = 0, c = 0, d = 0;
        figure->GetExtentWithChildren(a, b, c, d);
        unionInto(first, maxX, maxY, minX, minY, a, b, c, d);
    }
    rect = DoubleRect(minX, minY, maxX, maxY);
}

void TDrawingModel::GetDrawingBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    bool first = true;
    maxX = maxY = minX = minY = 0;
    for (auto& figure : figures_) {
        double a = 0, b = 0, c = 0, d = 0;
        figure->GetExtent(a, b, c, d);
        unionInto(first, maxX, maxY, minX, minY, a, b, c, d);
    }
}

void TDrawingModel::GetSelectionBounds(double& maxX, double& maxY, double& minX, double& minY)
{
    bool first = true;
    maxX = maxY = minX = minY = 0;
    for (auto& figure : figures_) {
        if (!figure->Selected)
            continue;
        double a = 0, b = 0, c = 0, d = 0;
        figure->GetExtent(a, b, c, d);
        unionInto(first, maxX, maxY, minX, minY, a, b, c, d);
    }
}

void TDrawingModel::RotateSelectionCenter(double angle)
{
    TDoubleRect r;
    GetSelectionRect(r);
    RotateSelection(DoublePoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), angle);
}

void TDrawingModel::CenterPage()
{
    TDoubleRect r;
    GetDrawingRect(r);
    const double dx = WorkWidth() / 2 - (r.Left + r.Right) / 2;
    const double dy = WorkHeight() / 2 - (r.Top + r.Bottom) / 2;
    MoveAll(dx, dy);
}

} // namespace orvane
