// Random edits (add, move, restyle, delete, reorder, replace), undos and
// redos from a seed. Recorded edits undone to the
// start give the starting records byte for byte; with unrecorded operations
// mixed in (deleting and merging layers, deleting without a step, a small
// step limit) no step ever reaches a freed figure (run under ASan too).
//
// ORVANE_RELIABILITY_OPS sets the number of operations of each run (10,000
// by default; 3,000 in a sanitizer build, where the full count is a run of
// its own) and ORVANE_RELIABILITY_SEED the seed.

#include "DocumentFixture.h"

#include <cstdlib>
#include <random>
#include <unordered_set>

namespace orvane::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultOperations = 3000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDefaultOperations = 3000;
#else
constexpr int kDefaultOperations = 10000;
#endif
#else
constexpr int kDefaultOperations = 10000;
#endif

int operationCount()
{
    const char* text = std::getenv("ORVANE_RELIABILITY_OPS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultOperations;
}

uint32_t seed()
{
    const char* text = std::getenv("ORVANE_RELIABILITY_SEED");
    return text ? uint32_t(std::strtoul(text, nullptr, 10)) : 20240518u;
}

class DocumentReliability : public DocumentTest {
protected:
    void SetUp() override
    {
        Make(400, 300);
        doc->SetAutoRefresh(false);
        doc->UndoCount = 0;
        doc->NewLayer("One");
        doc->NewLayer("Two");
        for (int i = 0; i < 20; ++i)
            AddLine(i, 2 * i, 50 - i, 3 * i, i % 3, TColor(i * 1000), 1 + i % 3);
        rng.seed(seed());
    }

    int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    double RandomMm() { return std::uniform_real_distribution<double>(-20, 20)(rng); }

    TFigure* AnyFigure()
    {
        return doc->FigureCount() ? doc->FigureAt(Random(0, doc->FigureCount() - 1)) : nullptr;
    }

    // ---- recorded edits ----
    void Add()
    {
        TLine* line = AddLine(RandomMm(), RandomMm(), RandomMm(), RandomMm(), Random(0, doc->LayerCount() - 1));
        doc->RecordInsertUndo(line, ucNone);
    }
    void Move()
    {
        if (TFigure* f = AnyFigure()) {
            doc->RecordModifyUndo(f);
            f->Move(RandomMm(), RandomMm());
        }
    }
    void Restyle()
    {
        if (TFigure* f = AnyFigure()) {
            doc->RecordModifyUndo(f);
            f->SetStyleValue(uint8_t(Random(0, 5)), Random(0, 7));
        }
    }
    void Delete()
    {
        std::unordered_set<TFigure*> chosen;
        for (int n = Random(1, 3); n > 0; --n)
            if (TFigure* f = AnyFigure())
                chosen.insert(f);
        if (chosen.empty())
            return;
        auto step = std::make_unique<TUndoAction>(ukDelete);
        for (int i = doc->FigureCount() - 1; i >= 0; --i) {
            TFigure* f = doc->FigureAt(i);
            if (!chosen.count(f))
                continue;
            doc->Model().TakeOutFigure(f);
            ++f->UndoRefs;
            step->Items.push_back(f);
        }
        doc->AddUndoAction(std::move(step));
    }
    void Reorder()
    {
        TFigure* f = AnyFigure();
        if (!f)
            return;
        const int from = doc->Model().IndexOfFigure(f);
        const int to = Random(0, doc->FigureCount() - 1);
        auto step = std::make_unique<TUndoAction>(ukReorder);
        step->Items.push_back(f);
        step->Old.push_back(int32_t(from));
        step->New.push_back(int32_t(to));
        doc->Model().MoveFigureTo(f, to);
        doc->AddUndoAction(std::move(step));
    }
    // A figure replaced by a new one on top (as an edit that rebuilds a figure does).
    void Replace()
    {
        TFigure* old = AnyFigure();
        if (!old)
            return;
        doc->Model().TakeOutFigure(old);
        ++old->UndoRefs;
        TLine* made =
            AddLine(RandomMm(), RandomMm(), RandomMm(), RandomMm(), doc->Model().IndexOfLayer(old->Layer));
        ++made->UndoRefs;
        auto step = std::make_unique<TUndoAction>(ukReplace);
        step->Items.push_back(made);
        step->Old.push_back(old);
        doc->AddUndoAction(std::move(step));
    }
    void RecordedStep()
    {
        switch (Random(0, 9)) {
        case 0:
        case 1: Add(); break;
        case 2: Move(); break;
        case 3: Restyle(); break;
        case 4: Delete(); break;
        case 5: Reorder(); break;
        case 6: Replace(); break;
        case 7:
        case 8: doc->UnDo(); break;
        default: doc->ReDo(); break;
        }
    }

    // ---- unrecorded operations ----
    void UnrecordedStep()
    {
        // Unrecorded additions keep the drawing from running dry.
        while (doc->FigureCount() < 15)
            AddLine(RandomMm(), RandomMm(), RandomMm(), RandomMm(), Random(0, doc->LayerCount() - 1));
        const int kind = Random(0, 19);
        if (kind == 0) {
            if (doc->LayerCount() > 1)
                doc->DeleteLayerWithNbr(Random(1, doc->LayerCount() - 1));
        } else if (kind == 1) {
            if (Random(0, 1))
                doc->HideLayer(Random(0, doc->LayerCount() - 1));
            doc->MergeVisibleLayers();
            doc->ShowAllLayers();
        } else if (kind == 2) {
            if (Random(0, 1))
                doc->MergeAllLayers();
            else
                doc->ClearFigures(Random(0, doc->LayerCount() - 1), Random(0, 1));
        } else if (kind <= 5) {
            if (TFigure* f = AnyFigure())
                doc->Model().FreeFigure(f);
        } else if (kind <= 8) {
            doc->UndoCount = Random(0, 3) ? Random(1, 40) : 0;
        } else if (kind <= 13) {
            if (TFigure* f = AnyFigure())
                doc->SelectFigure(f);
            else
                doc->DeselectAll(0);
        } else {
            doc->SetRecordUndo(Random(0, 3) != 0);
        }
        while (doc->LayerCount() < 3)
            doc->NewLayer("Again");
    }

    // Every figure a step names is in the drawing or held by it; every held
    // figure is marked deleted; the selection and the handles belong to
    // listed figures.
    void CheckInvariants()
    {
        std::unordered_set<TFigure*> listed;
        for (int i = 0; i < doc->FigureCount(); ++i)
            listed.insert(doc->FigureAt(i));
        auto known = [&](TFigure* f) { return f && (listed.count(f) || doc->Model().IsHeldFigure(f)); };
        for (int s = 0; s < doc->Model().UndoStepCount(); ++s) {
            const TUndoAction* step = doc->Model().UndoStep(s);
            // A replace step whose new figures went still puts the old ones back.
            ASSERT_FALSE(step->Items.empty() && (step->Kind != ukReplace || step->Old.empty()))
                << "empty step " << s;
            for (TFigure* f : step->Items)
                ASSERT_TRUE(known(f)) << "step " << s << " kind " << int(step->Kind);
            if (step->Kind == ukReplace) {
                for (const TUndoEntry& e : step->Old)
                    ASSERT_TRUE(known(std::get<TFigure*>(e)));
            }
        }
        for (int i = 0; i < doc->FigureCount(); ++i) {
            TFigure* f = doc->FigureAt(i);
            ASSERT_FALSE(f->Deleted);
            ASSERT_GE(doc->Model().IndexOfLayer(f->Layer), 0);
        }
        size_t handles = 0;
        for (TFigure* f : listed)
            handles += f->Handles.size();
        ASSERT_EQ(handles, doc->ModPointCount());
        for (TModPoint* h : doc->ModPoints())
            ASSERT_TRUE(listed.count(h->Figure));
        ASSERT_LE(doc->UndoIndex(), doc->Model().UndoStepCount());
    }

    std::mt19937 rng;
};

TEST_F(DocumentReliability, RecordedEditsUndoneGiveTheStartBack)
{
    const std::vector<uint8_t> start = RecordBytes();
    const int count = operationCount();
    for (int i = 0; i < count; ++i) {
        RecordedStep();
        if (i % 1000 == 999) {
            ASSERT_NO_FATAL_FAILURE(CheckInvariants());
        }
    }
    ASSERT_NO_FATAL_FAILURE(CheckInvariants());
    // Most edits are still there to undo (a third of the operations are undos and redos).
    EXPECT_GT(doc->Model().UndoStepCount() - doc->UndoIndex(), count / 10);
    EXPECT_NE(RecordBytes(), start);
    while (doc->UndoIndex() < doc->Model().UndoStepCount())
        doc->UnDo();
    EXPECT_EQ(RecordBytes(), start);
    // And every step redone, then all undone once more.
    while (doc->UndoIndex() > 0)
        doc->ReDo();
    while (doc->UndoIndex() < doc->Model().UndoStepCount())
        doc->UnDo();
    EXPECT_EQ(RecordBytes(), start);
}

TEST_F(DocumentReliability, UnrecordedOperationsNeverLeaveAStepOnAFreedFigure)
{
    const int count = operationCount();
    for (int i = 0; i < count; ++i) {
        if (Random(0, 4) == 0)
            UnrecordedStep();
        else
            RecordedStep();
        if (i % 500 == 499) {
            ASSERT_NO_FATAL_FAILURE(CheckInvariants());
        }
    }
    ASSERT_NO_FATAL_FAILURE(CheckInvariants());
    doc->SetRecordUndo(true);
    while (doc->UndoIndex() < doc->Model().UndoStepCount())
        doc->UnDo();
    ASSERT_NO_FATAL_FAILURE(CheckInvariants());
    while (doc->UndoIndex() > 0)
        doc->ReDo();
    ASSERT_NO_FATAL_FAILURE(CheckInvariants());
    doc->ClearUndoList();
    EXPECT_EQ(doc->Model().HeldFigureCount(), 0u);
}

} // namespace
} // namespace orvane::test
