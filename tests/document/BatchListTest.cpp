// Taking many figures out of the figure list and putting them back in one
// pass gives each the place, and the list the order, that doing it figure by
// figure gives, whatever order the figures come in.

#include "ModelFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// Two models with the same twelve named lines: one is worked on figure by
// figure, the other in batches.
struct Twin {
    RecordingHost hostA, hostB;
    TDrawingModel a{hostA}, b{hostB};
    std::vector<TFigure*> inA, inB;

    Twin()
    {
        for (int i = 0; i < 12; ++i)
            for (auto [model, list] : {std::pair{&a, &inA}, std::pair{&b, &inB}}) {
                auto line = TFigure::New<TLine>(model->LayerAt(0), true, nullptr);
                line->SetPointAt(1, DoublePoint(i, 0));
                line->SetPointAt(2, DoublePoint(i, 5));
                line->Name = "L" + std::to_string(i);
                list->push_back(line.get());
                model->AppendFigure(std::move(line));
            }
    }
    static std::string Order(const TDrawingModel& m)
    {
        std::string s;
        for (int i = 0; i < m.FigureCount(); ++i)
            s += m.FigureAt(i)->Name + " ";
        return s;
    }
};

TEST(BatchList, TakeOutAndPutBackMatchFigureByFigure)
{
    const struct Case {
        const char* Name;
        std::vector<int> Picks; // -1: a figure of no list
    } cases[] = {
        {"in z-order", {1, 2, 5, 9, 11}},
        {"all in z-order", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"from the top down", {10, 7, 3, 0}},
        {"shuffled", {4, 0, 8, 2}},
        {"twice", {3, 3, 6}},
        {"one not listed", {2, -1, 7}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Twin t;
        auto stray = TFigure::New<TLine>(nullptr, true, nullptr);
        TFigureList pickA, pickB;
        for (int k : c.Picks) {
            pickA.push_back(k < 0 ? stray.get() : t.inA[size_t(k)]);
            pickB.push_back(k < 0 ? stray.get() : t.inB[size_t(k)]);
        }
        TFigureList takenA;
        for (TFigure* f : pickA)
            if (t.a.TakeOutFigure(f))
                takenA.push_back(f);
        const TFigureList takenB = t.b.TakeOutFigures(pickB);
        ASSERT_EQ(takenA.size(), takenB.size());
        for (size_t k = 0; k < takenA.size(); ++k) {
            EXPECT_EQ(takenA[k]->Name, takenB[k]->Name);
            EXPECT_EQ(takenA[k]->StoredIndex, takenB[k]->StoredIndex) << takenA[k]->Name;
            EXPECT_TRUE(takenB[k]->Deleted);
            EXPECT_TRUE(t.b.IsHeldFigure(takenB[k]));
        }
        EXPECT_EQ(Twin::Order(t.a), Twin::Order(t.b));

        std::string putA, putB;
        for (size_t k = takenA.size(); k-- > 0;)
            if (t.a.PutBackFigure(takenA[k], takenA[k]->StoredIndex))
                putA += takenA[k]->Name + " ";
        t.b.PutBackFigures(takenB, [&](TFigure* f) { putB += f->Name + " "; });
        EXPECT_EQ(putA, putB);
        EXPECT_EQ(Twin::Order(t.a), Twin::Order(t.b));
        EXPECT_EQ(t.b.HeldFigureCount(), 0u);
        for (TFigure* f : takenB)
            EXPECT_FALSE(f->Deleted);
    }
}

// Places that a later change of the list made stale (beyond its end, out
// of order) put the figures back as one by one would: clamped, in turn.
TEST(BatchList, StalePlacesPutBackAsOneByOne)
{
    const std::vector<std::vector<int>> placesOf = {{0, 0, 0}, {2, 1, 0}, {5, 40, 7}, {11, 11, 30}};
    for (const auto& places : placesOf) {
        Twin t;
        TFigureList a, b;
        for (int k : {1, 4, 9}) {
            a.push_back(t.inA[size_t(k)]);
            b.push_back(t.inB[size_t(k)]);
        }
        t.a.TakeOutFigures(a);
        t.b.TakeOutFigures(b);
        for (size_t k = 0; k < places.size(); ++k)
            a[k]->StoredIndex = b[k]->StoredIndex = places[k];
        for (size_t k = a.size(); k-- > 0;)
            t.a.PutBackFigure(a[k], a[k]->StoredIndex);
        t.b.PutBackFigures(b, nullptr);
        EXPECT_EQ(Twin::Order(t.a), Twin::Order(t.b));
    }
}

} // namespace
} // namespace orvane::test
