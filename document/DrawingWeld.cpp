// The drawing document's joining of figures into polylines: welding a chain
// of lines, polylines and arcs whose ends meet (arc and curve segments kept),
// and stringing straight lines together in selection order.

#include "document/DrawingChange.h"

#include "figures/ElpArc.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

namespace {

// Two operations each replace selected figures with one new polyline. The weld picks candidates in
// click order, walks from one to the next that touches it, settles which way each is run, and only
// then gathers points and copies segments. Its originals leave through a recorded change that is
// chained to the insertion. The other operation strings plain lines together without looking for
// contact and frees them. Both return null before the drawing is altered when there is nothing to
// join.
struct TChainMember {
    TFigure* Figure = nullptr;
    // True when the chain runs the figure from its end to its start. The false given while the
    // chain is collected is provisional until the directions are settled.
    bool Reversed = false;
};

TDoublePoint startOf(const TFigure* figure)
{
    TDoublePoint p;
    figure->GetStartPoint(p);
    return p;
}

TDoublePoint endOf(const TFigure* figure)
{
    TDoublePoint p;
    figure->GetEndPoint(p);
    return p;
}

// The end a member leaves the chain by.
TDoublePoint freeEnd(const TChainMember& m)
{
    return m.Reversed ? startOf(m.Figure) : endOf(m.Figure);
}

// The casts also accept classes derived from these three.
bool weldable(const TFigure* figure)
{
    return dynamic_cast<const TLine*>(figure) || dynamic_cast<const TArc*>(figure)
           || dynamic_cast<const TElpArc*>(figure);
}

} // namespace

TFigure* TDrawingModel::WeldIntoPolyline()
{
    TFigureList clicked;
    GetSelectionInClickOrder(clicked);
    // Elliptic arcs take part as their curve conversions, kept outside the
    // drawing for the length of the weld.
    TOwnedFigureList converted;
    // Leads from a temporary conversion back to the elliptic arc in the drawing, so that the
    // removal finds the real figure.
    std::unordered_map<TFigure*, TFigure*> sourceOf;
    TFigureList candidates;
    for (TFigure* figure : clicked) {
        if (!weldable(figure))
            continue;
        if (dynamic_cast<TElpArc*>(figure)) {
            std::unique_ptr<TFigure> curves = figure->ConvertToCurves();
            if (!curves || !dynamic_cast<TPolyline*>(curves.get()))
                continue;
            // The raw pointer stays good after the move below, because converted then owns the
            // same object until the function returns.
            candidates.push_back(curves.get());
            sourceOf[curves.get()] = figure;
            converted.push_back(std::move(curves));
            continue;
        }
        candidates.push_back(figure);
    }
    if (candidates.empty())
        return nullptr;

    // The start: the first candidate with a free end, else (a ring) the first.
    auto contactSum = [&candidates](TFigure* figure) {
        int sum = 0;
        for (TFigure* other : candidates)
            if (other != figure)
                sum += ArcEndsTouch(*figure, *other);
        return sum;
    };
    TFigure* start = nullptr;
    int startSum = 0;
    for (TFigure* figure : candidates) {
        const int sum = contactSum(figure);
        if (sum < 3) {
            start = figure;
            startSum = sum;
            break;
        }
    }
    if (!start) {
        start = candidates.front();
        startSum = contactSum(start);
    }
    // A start that touches no other candidate ends the weld, even when later candidates touch one
    // another.
    if (startSum == 0)
        return nullptr;

    // The chain, in the order the members touch.
    std::vector<TChainMember> chain{{start, false}};
    TFigureList remaining;
    for (TFigure* figure : candidates)
        if (figure != start)
            remaining.push_back(figure);
    // Each pass looks only at the last member and takes the first touching figure in click order,
    // without backtracking. A taken figure leaves remaining, so none is used twice and the loop
    // ends.
    for (;;) {
        TFigure* current = chain.back().Figure;
        auto next = std::find_if(remaining.begin(), remaining.end(),
                                 [current](TFigure* f) { return ArcEndsTouch(*current, *f) > 0; });
        if (next == remaining.end())
            break;
        chain.push_back({*next, false});
        remaining.erase(next);
    }
    if (chain.size() < 2)
        return nullptr;

    // Directions from the first two members, then each next member must
    // continue where the previous one leaves off.
    TChainMember& m0 = chain[0];
    // These references hold because the chain no longer grows.
    TChainMember& m1 = chain[1];
    const TDoublePoint s0 = startOf(m0.Figure), e0 = endOf(m0.Figure);
    const TDoublePoint s1 = startOf(m1.Figure), e1 = endOf(m1.Figure);
    TDoublePoint first;
    // The order matters when two members meet at both ends. For a line (0,0)-(10,0) and an arc
    // from (10,0) to (0,0), the second test wins: both are reversed, first is (10,0), and the
    // arc's free end is (10,0) again, so the result is closed. The last branch has no test of its
    // own and relies on the contact found earlier.
    if (SamePoint(s0, s1)) {
        m0.Reversed = true;
        m1.Reversed = false;
        first = e0;
    } else if (SamePoint(s0, e1)) {
        m0.Reversed = true;
        m1.Reversed = true;
        first = e0;
    } else if (SamePoint(e0, s1)) {
        m0.Reversed = false;
        m1.Reversed = false;
        first = s0;
    } else {
        m0.Reversed = false;
        m1.Reversed = true;
        first = s0;
    }
    // Touching the previous member is not enough: a figure that meets it at the end already used
    // by the chain fails both tests, and the weld is given up.
    for (size_t i = 2; i < chain.size(); ++i) {
        const TDoublePoint from = freeEnd(chain[i - 1]);
        if (SamePoint(from, startOf(chain[i].Figure)))
            chain[i].Reversed = false;
        else if (SamePoint(from, endOf(chain[i].Figure)))
            chain[i].Reversed = true;
        else
            return nullptr;
    }
    const bool closed = SamePoint(freeEnd(chain.back()), first);

    // The points beyond each junction.
    TDoublePointArr points{first};
    // A member's entry point is already in the list, so only what follows it is added. The last
    // member of a ring also omits its exit point, which equals first: a triangle of three lines
    // yields three points, the third line adding none.
    for (size_t i = 0; i < chain.size(); ++i) {
        const TChainMember& m = chain[i];
        const bool lastOfRing = closed && i + 1 == chain.size();
        if (auto* polyline = dynamic_cast<TPolyline*>(m.Figure)) {
            const int n = polyline->PointCount;
            if (!m.Reversed) {
                for (int k = 2; k <= (lastOfRing ? n - 1 : n); ++k)
                    points.push_back(polyline->GetPointAt(k));
            } else {
                // With four points, a reversed polyline adds 3, 2, 1, or just 3, 2 when it closes
                // the ring.
                for (int k = n - 1; k >= (lastOfRing ? 2 : 1); --k)
                    points.push_back(polyline->GetPointAt(k));
            }
        } else if (!lastOfRing) {
            // An arc's point 1 is its centre, so its ends are points 2 and 3, where other figures
            // here have 1 and 2.
            if (dynamic_cast<TArc*>(m.Figure))
                points.push_back(m.Figure->GetPointAt(m.Reversed ? 2 : 3));
            else
                points.push_back(m.Figure->GetPointAt(m.Reversed ? 1 : 2));
        }
    }
    if (points.size() < 2)
        return nullptr;

    auto result = TPolyline::Create(points, DefaultPenWidth(), DefaultPenStyle(), DefaultPenColor(),
                                    DefaultBrushStyle(), DefaultBrushColor(), DefaultRowStyle(), closed,
                                    chain.front().Figure->Layer, true, Services());

    // The segments, in chain order.
    int s = 1;
    for (const TChainMember& m : chain) {
        if (auto* polyline = dynamic_cast<TPolyline*>(m.Figure)) {
            const int count = polyline->SegmentCount() - 1;
            // The index s advances in the loop header, so a skipped segment still keeps later ones
            // aligned. With a count of 3, a reversed member reads segments 3, 2, 1.
            for (int j = 0; j < count; ++j, ++s) {
                const TPlSegment* source = polyline->Segment(m.Reversed ? count - j : j + 1);
                TPlSegment* target = result->Segment(s);
                if (!source || !target)
                    continue;
                target->SegmentType = source->SegmentType;
                target->Tangent = source->Tangent;
                target->Inverted = source->Inverted;
                // Running a curve backwards swaps its two control points.
                target->Control1 = m.Reversed ? source->Control2 : source->Control1;
                target->Control2 = m.Reversed ? source->Control1 : source->Control2;
                // Run backwards, an arc turns the other way round.
                if (m.Reversed && source->SegmentType == stArc)
                    target->Inverted = !source->Inverted;
            }
        } else {
            // A straight line uses up one segment too, which stays as Create made it.
            TPlSegment* target = result->Segment(s++);
            if (target && dynamic_cast<TArc*>(m.Figure)) {
                const TDoublePoint centre = m.Figure->GetPointAt(1);
                target->SegmentType = stArc;
                target->Control1 = centre;
                target->Control2 = centre;
                target->Inverted = m.Reversed;
            }
        }
    }
    result->MarkChanged();

    // Only the chain members go; the other selected figures stay, deselected.
    std::unordered_set<TFigure*> members;
    for (const TChainMember& m : chain)
        members.insert(sourceOf.count(m.Figure) ? sourceOf[m.Figure] : m.Figure);
    TDrawingChange removal(*this, ukDelete);
    const TFigureList selected = SelectedInListOrder();
    for (TFigure* figure : selected) {
        if (!members.count(figure) || findFigure(figure) < 0) {
            figure->Deselect();
            continue;
        }
        bool canDelete = true;
        if (OnBeforeDelete)
            OnBeforeDelete(figure, canDelete);
        // The handler may refuse or may itself have taken the figure out. A refused member stays
        // in the drawing, still selected, beside the new polyline.
        if (!canDelete || findFigure(figure) < 0)
            continue;
        figure->Deselect();
        if (removal.Recording())
            figure->ClearInsideObjects();
        removal.Remove(figure);
        if (OnAfterDelete)
            OnAfterDelete();
    }
    // The removal and the polyline that replaces it undo and redo together;
    // the polyline takes the glue of what it replaces.
    if (removal.Recording())
        removal.Step()->Chain = ucRedoNewer;
    TFigure* raw = AppendNew(std::move(result), nullptr, true);
    removal.Came(raw);
    removal.Commit(TDrawingChange::esKeep);

    // The removal was committed first and is the older step, so its mark points to the newer one
    // and this mark points back.
    CommitInserted(raw, ucUndoOlder);
    if (OnObjectInserted)
        OnObjectInserted(irCreate);
    selectionActive_ = true;
    Updated = true;
    Refresh();
    return raw;
}

// Lines are joined in selection order whether or not they meet, and none is turned round. A single
// line is enough and becomes a two-point polyline.
TFigure* TDrawingModel::MakeSelectedLinesPolyline()
{
    TFigureList lines;
    for (TFigure* figure : selection_)
        if (std::string_view(figure->ClassName()) == "TLine" && findFigure(figure) >= 0)
            lines.push_back(figure);
    if (lines.empty())
        return nullptr;
    TFigure* firstLine = lines.front();
    TDoublePointArr points{firstLine->GetPointAt(1), firstLine->GetPointAt(2)};
    for (size_t i = 1; i < lines.size(); ++i) {
        const TDoublePoint p1 = lines[i]->GetPointAt(1);
        // Only an exactly equal point is dropped. After (0,0)-(10,0), a line (10,0)-(10,5) adds
        // one point, while (12,0)-(12,5) adds two and so a joining segment from (10,0) to (12,0).
        if (!(p1.X == points.back().X && p1.Y == points.back().Y))
            points.push_back(p1);
        points.push_back(lines[i]->GetPointAt(2));
    }
    if (points.size() < 2)
        return nullptr;
    // Pen, row style and layer come from the first line, unlike the weld, which takes only the
    // layer from its first member.
    auto result = TPolyline::Create(points, firstLine->PenWidth, firstLine->PenStyle, firstLine->PenColor,
                                    DefaultBrushStyle(), DefaultBrushColor(), firstLine->RowStyle, false,
                                    firstLine->Layer, true, Services());
    // The polyline takes the lines' glue; the lines leave for good, through
    // the one path that lets every undo step go of them.
    TFigure* raw = AppendNew(std::move(result), nullptr, true);
    // The glue must be handed over while the lines still exist, hence before they are freed.
    HandGlueOver(lines, {raw}, nullptr);
    for (TFigure* line : lines)
        FreeFigure(line);
    if (OnObjectInserted)
        OnObjectInserted(irCreate);
    selectionActive_ = true;
    Updated = true;
    Refresh();
    return raw;
}

} // namespace orvane
