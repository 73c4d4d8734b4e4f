// A large move, its undo and its redo on several threads against the same on
// the calling thread alone: the same doubles in every figure, the same undo
// step, the same click index and the same saved bytes, on a drawing that
// mixes figures moved on any thread with figures that must stay on the
// calling one (lines glued to a figure, groups, a figure drawn inside
// another, figures holding a hit region, move-locked ones).

#include "document/Stripes.h"
#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "platform/Region.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace orvane::test {
namespace {

constexpr int Count = 24000;

// Everything a move may change, figure by figure in list order, with the
// newest undo step (its figures by place in the list) and the index's
// answers for a grid of rectangles over the page.
struct TSnapshot {
    std::vector<double> Numbers;
    std::vector<int> Flags;
    std::vector<int> StepItems;
    // The step's Old entries, then its New ones (an item past the Old
    // entries is kept by the offset).
    size_t StepOld = 0;
    std::vector<std::vector<uint8_t>> StepRecords;
    std::vector<std::vector<uint32_t>> Near;
    std::vector<uint8_t> Saved;
};

void addPlace(const TFigure& f, TSnapshot& s)
{
    s.Numbers.push_back(f.PointCount);
    for (const TDoublePoint& p : f.Points)
        s.Numbers.insert(s.Numbers.end(), {p.X, p.Y});
    s.Flags.push_back(f.OwnBasePoints());
    for (int i = 1; i <= int(f.BasePointCount()); ++i) {
        const TDoublePoint b = f.GetBasePoint(i);
        s.Numbers.insert(s.Numbers.end(), {b.X, b.Y});
    }
    s.Numbers.insert(s.Numbers.end(), {f.RotationCentre.X, f.RotationCentre.Y});
    if (auto* polyline = dynamic_cast<const TPolyline*>(&f))
        for (const TPlSegment& segment : polyline->Segments)
            s.Numbers.insert(s.Numbers.end(), {segment.Control1.X, segment.Control1.Y, segment.Control2.X,
                                               segment.Control2.Y});
    if (auto* line = dynamic_cast<const TLine*>(&f))
        s.Flags.push_back(line->MovingWithSelection);
    s.Flags.push_back(f.RgnHandle.Get() != 0);
    if (auto* group = dynamic_cast<const TFigureGrp*>(&f))
        for (const auto& member : group->Members)
            addPlace(*member, s);
}

TSnapshot snapshot(TQVDrawing& d)
{
    TSnapshot s;
    for (int i = 0; i < d.FigureCount(); ++i)
        addPlace(*d.FigureAt(i), s);
    if (const TUndoAction* step = d.Model().UndoStep(0)) {
        for (TFigure* f : step->Items)
            s.StepItems.push_back(d.Model().IndexOfFigure(f));
        s.StepOld = step->Old.size();
        for (const auto* entries : {&step->Old, &step->New})
            for (const TUndoEntry& entry : *entries) {
                auto* const* record = std::get_if<TMemoryStream*>(&entry);
                if (!record || !*record)
                    s.StepRecords.push_back({});
                else
                    s.StepRecords.emplace_back((*record)->Bytes().begin(), (*record)->Bytes().end());
            }
    }
    d.Model().RefreshFigureIndex();
    for (double x = 0; x < 220; x += 20)
        for (double y = 0; y < 300; y += 25) {
            d.Model().FiguresNear(DoubleRect(x, y, x + 7, y + 9));
            s.Near.push_back(d.Model().NearPlaces());
        }
    TMemoryStream saved;
    d.SaveToStream(saved);
    s.Saved.assign(saved.Bytes().begin(), saved.Bytes().end());
    return s;
}

class StripedMove : public ::testing::Test {
protected:
    void TearDown() override { SetStripeThreads(0); }

    // The same drawing each time: plain figures at places a tenth of a
    // millimetre apart (an offset of 1.5 brings some of them back exactly,
    // others not), and among them the figures that move on the calling
    // thread.
    static void Build(TQVDrawing& d)
    {
        d.SetAutoRefresh(false);
        d.SaveWithPreview = false;
        d.SetRecordUndo(false);
        TFigure* lastBox = nullptr;
        for (int i = 0; i < Count; ++i) {
            const double x = 5 + (i * 37 % 2000) / 10.0, y = 5 + (i * 53 % 2800) / 10.0;
            const TColor colour = TColor(0x010203 * (i % 97));
            switch (i % 11) {
            case 0: d.Line(0, x, y, x + 1.5, y + 0.7, 1, 0, colour, 0, false); break;
            case 1: {
                const double p[8] = {x, y, x + 1, y + 2, x + 2, y, x + 2.5, y + 1.3};
                d.PolyLine(0, p, 4, 1, 0, colour, 0, bsClear, clWhite, i % 2 == 0, false);
                break;
            }
            case 2:
                lastBox = d.Rectangle(0, x, y, x + 2, y + 1, 1, 0, colour, bsSolid, clYellow, false);
                break;
            case 3: d.AddCircleFigure(0, x, y, 0.8, 1, 0, colour, bsSolid, colour, false); break;
            case 4: d.Ellipse(0, x, y, 1.2, 0.5, 0.4, 1, 0, colour, bsClear, clWhite, false); break;
            case 5:
                d.TextOut(0, x, y, 0, 3, 0, "t" + std::to_string(i), "DejaVu Sans", 0, colour, false);
                break;
            case 6: {
                // A line glued to the last box by one end, every other one
                // by both ends.
                auto* line = static_cast<TLine*>(d.Line(0, x, y, x + 3, y + 1, 1, 0, colour, 0, false));
                line->SetJoin1(lastBox);
                if (i % 2)
                    line->SetJoin2(lastBox);
                break;
            }
            case 7:
                if (i % 3 == 0) {
                    d.Line(0, x, y, x + 2, y, 1, 0, colour, 0, true);
                    d.AddCircleFigure(0, x, y + 1, 0.5, 1, 0, colour, bsClear, clWhite, true);
                    d.GroupSelection();
                    d.DeselectAll(0);
                } else {
                    d.Rectangle(0, x, y, x + 1, y + 1, 1, 0, colour, bsClear, clWhite, false)->LockMove =
                        true;
                }
                break;
            case 8: {
                // A circle drawn inside the last box.
                TFigure* inside = d.AddCircleFigure(0, x, y, 0.4, 1, 0, colour, bsClear, clWhite, false);
                if (lastBox && !lastBox->IsInside) {
                    lastBox->EditInsideObjects().push_back(inside);
                    inside->IsInside = true;
                }
                break;
            }
            case 9: {
                // A figure holding a hit region, as a painting may leave it.
                TFigure* f = d.Rectangle(0, x, y, x + 1.7, y + 0.9, 1, 0, colour, bsClear, clWhite, false);
                f->RgnHandle = CreateRectRgn(0, 0, 4, 4);
                break;
            }
            default: d.Line(0, x + 0.05, y, x + 0.35, y + 0.15, 1, 0, colour, 0, false); break;
            }
        }
        // Names and ids of their own: a default name counts the figures the
        // process made, an id is drawn at random, and the two drawings
        // compared are made one after the other.
        int named = 0;
        std::function<void(TFigure&)> name = [&](TFigure& f) {
            f.Id = 1000 + named;
            f.Name = "f" + std::to_string(named++);
            if (auto* group = dynamic_cast<TFigureGrp*>(&f))
                for (auto& member : group->Members)
                    name(*member);
        };
        for (int i = 0; i < d.FigureCount(); ++i)
            name(*d.FigureAt(i));
        d.SetRecordUndo(true);
        d.SelectAll(0);
        for (int i = 0; i < d.FigureCount(); i += 9)
            d.FigureAt(i)->Deselect();
        d.Model().RelistSelection();
    }

    // Snapshots after the move, its undo, its redo and a second undo.
    static std::vector<TSnapshot> MoveUndoRedo(TQVDrawing& d)
    {
        std::vector<TSnapshot> states;
        d.Model().RefreshFigureIndex();
        d.MoveSelection(1.5, -0.7);
        states.push_back(snapshot(d));
        d.UnDo();
        states.push_back(snapshot(d));
        d.ReDo();
        states.push_back(snapshot(d));
        d.UnDo();
        states.push_back(snapshot(d));
        return states;
    }

    // Where two lists first differ (their common length when one is the
    // start of the other), or -1 when they are equal.
    template <typename T>
    static long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (!(a[i] == b[i]))
                return long(i);
        return a.size() == b.size() ? -1 : long(n);
    }

    static void ExpectSame(const std::vector<TSnapshot>& one, const std::vector<TSnapshot>& several)
    {
        ASSERT_EQ(one.size(), several.size());
        const char* names[] = {"move", "undo", "redo", "undo again"};
        for (size_t k = 0; k < one.size(); ++k) {
            SCOPED_TRACE(names[k]);
            // Compared as bits: a NaN is as equal as any other number.
            std::vector<uint64_t> a(one[k].Numbers.size()), b(several[k].Numbers.size());
            std::memcpy(a.data(), one[k].Numbers.data(), a.size() * sizeof(double));
            std::memcpy(b.data(), several[k].Numbers.data(), b.size() * sizeof(double));
            EXPECT_EQ(firstDifference(a, b), -1) << "numbers";
            EXPECT_EQ(firstDifference(one[k].Flags, several[k].Flags), -1) << "flags";
            EXPECT_EQ(firstDifference(one[k].StepItems, several[k].StepItems), -1) << "step items";
            EXPECT_EQ(one[k].StepOld, several[k].StepOld) << "step entries";
            EXPECT_EQ(firstDifference(one[k].StepRecords, several[k].StepRecords), -1) << "step records";
            EXPECT_EQ(firstDifference(one[k].Near, several[k].Near), -1) << "index answers";
            EXPECT_EQ(firstDifference(one[k].Saved, several[k].Saved), -1) << "saved bytes";
        }
    }
};

TEST_F(StripedMove, SeveralThreadsMoveUndoAndRedoAsOneDoes)
{
    SetStripeThreads(1);
    TQVDrawing alone;
    Build(alone);
    ASSERT_GT(alone.Selection().size(), size_t(16384));
    const TSnapshot start = snapshot(alone);
    const std::vector<TSnapshot> one = MoveUndoRedo(alone);

    SetStripeThreads(4);
    ASSERT_GT(StripesFor(alone.Selection().size(), 16384), size_t(1));
    TQVDrawing striped;
    Build(striped);
    const std::vector<TSnapshot> several = MoveUndoRedo(striped);
    ExpectSame(one, several);

    // The move did move, some figures by their offset and some by records,
    // and the undo brought back the drawing as it was.
    EXPECT_NE(one[0].Saved, start.Saved);
    EXPECT_EQ(one[1].Saved, start.Saved);
    EXPECT_EQ(one[3].Saved, start.Saved);
    // Only the items with records take an entry: those kept by the offset
    // come after them.
    const TSnapshot& moved = one[0];
    ASSERT_LE(moved.StepOld, moved.StepItems.size());
    ASSERT_EQ(moved.StepRecords.size(), moved.StepOld);
    size_t byRecord = 0;
    for (size_t i = 0; i < moved.StepOld; ++i)
        byRecord += !moved.StepRecords[i].empty();
    EXPECT_EQ(byRecord, moved.StepOld);
    const size_t byOffset = moved.StepItems.size() - byRecord;
    EXPECT_GT(byOffset, size_t(1000));
    EXPECT_GT(byRecord, size_t(1000));
    // The first undo kept the state after the move for the redo, by the
    // same entries.
    EXPECT_EQ(one[1].StepRecords.size(), 2 * moved.StepOld);
    // The items kept by the offset come in list order.
    EXPECT_TRUE(std::is_sorted(moved.StepItems.begin() + long(moved.StepOld), moved.StepItems.end()));
}

// A line whose state cannot be kept: saving its record fails.
class UnsavableLine : public TLine {
public:
    using TLine::TLine;
    void SaveToStream(TStream& stream) override
    {
        if (Armed)
            throw std::runtime_error("cannot save");
        TLine::SaveToStream(stream);
    }
    bool Armed = false;
};

// A large move whose step cannot be kept fails as a whole: the figures that
// moved on the threads before the step was made go back to the very bits
// they had, and no step is added.
TEST_F(StripedMove, AMoveWhoseStepCannotBeKeptLeavesEveryFigureAsItWas)
{
    SetStripeThreads(4);
    TQVDrawing d;
    Build(d);
    auto line = TFigure::New<UnsavableLine>(d.LayerAt(0), true, &d.Model());
    for (int n : {1, 2})
        line->SetPointAt(n, DoublePoint(n == 1 ? 10.1 : 30.3, 20.7));
    UnsavableLine* raw = line.get();
    d.Model().AppendFigure(std::move(line));
    raw->Select();
    d.Model().RelistSelection();
    const TSnapshot before = snapshot(d);
    const int steps = d.Model().UndoStepCount();
    raw->Armed = true;
    EXPECT_THROW(d.MoveSelection(1.5, -0.7), std::runtime_error);
    raw->Armed = false;
    EXPECT_EQ(d.Model().UndoStepCount(), steps);
    const TSnapshot after = snapshot(d);
    std::vector<uint64_t> a(before.Numbers.size()), b(after.Numbers.size());
    std::memcpy(a.data(), before.Numbers.data(), a.size() * sizeof(double));
    std::memcpy(b.data(), after.Numbers.data(), b.size() * sizeof(double));
    EXPECT_EQ(firstDifference(a, b), -1) << "numbers";
    EXPECT_EQ(firstDifference(before.Saved, after.Saved), -1) << "saved bytes";
    // The drawing moves again once the line can be saved.
    d.MoveSelection(1.5, -0.7);
    EXPECT_EQ(d.Model().UndoStepCount(), steps + 1);
    EXPECT_NE(snapshot(d).Saved, before.Saved);
}

// The owner's move event sees every moving figure on the calling thread in
// list order, each right after its own move, as a one-thread move shows it.
TEST_F(StripedMove, TheOwnersMoveEventKeepsTheMoveOnTheCallingThread)
{
    struct TSeen {
        std::vector<int> Places;
        bool OtherThread = false;
    };
    auto watch = [](TQVDrawing& d, TSeen& seen) {
        const std::thread::id here = std::this_thread::get_id();
        d.OnFigureMoved = [&d, &seen, here](QObject*, TFigure* figure, double, double) {
            seen.Places.push_back(d.Model().IndexOfFigure(figure));
            if (std::this_thread::get_id() != here)
                seen.OtherThread = true;
        };
    };
    SetStripeThreads(1);
    TQVDrawing alone;
    Build(alone);
    TSeen aloneSeen;
    watch(alone, aloneSeen);
    const std::vector<TSnapshot> one = MoveUndoRedo(alone);

    SetStripeThreads(4);
    TQVDrawing striped;
    Build(striped);
    TSeen stripedSeen;
    watch(striped, stripedSeen);
    const std::vector<TSnapshot> several = MoveUndoRedo(striped);
    ExpectSame(one, several);

    EXPECT_FALSE(stripedSeen.OtherThread);
    EXPECT_EQ(stripedSeen.Places, aloneSeen.Places);
    ASSERT_FALSE(stripedSeen.Places.empty());
    EXPECT_TRUE(std::is_sorted(stripedSeen.Places.begin(), stripedSeen.Places.end()));
    size_t moving = 0;
    for (int i = 0; i < striped.FigureCount(); ++i)
        moving += striped.FigureAt(i)->Selected && !striped.FigureAt(i)->LockMove;
    EXPECT_EQ(stripedSeen.Places.size(), moving);
}

} // namespace
} // namespace orvane::test
