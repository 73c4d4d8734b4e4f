/*
 * Exercises the undo step record and the event engine that tells its listeners about value
 * changes. Recorder hands out callbacks that append each notification to one shared list under a
 * name, so a test can compare arguments and order across several listeners. Subscribing itself
 * triggers a call, so the tests clear their record after adding listeners and before the change
 * they observe. The later engine tests alter the listener list, or destroy the engine, from inside
 * a running callback.
 */
#include "geometry/EventEngine.h"
#include "geometry/UndoAction.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// Stands in for a figure: the step only keeps its address.
struct Probe {
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    ~Probe() { ++*destroyed; }
    // Points at a counter owned by the test, which must be declared before the probe so that it is
    // still there when the destructor writes to it.
    int* destroyed;
};

// The result may be stored and compared but not dereferenced, since no TFigure lives at that
// address.
TFigure* asFigure(Probe& p)
{
    return reinterpret_cast<TFigure*>(&p);
}

// One notification: the callback's arguments in their order, followed by the name of the listener
// that received it.
struct Call {
    void* target;
    int32_t id, intValue;
    std::string text;
    double floatValue;
    bool enabled;
    std::string who;
    // Compares member by member, the doubles exactly, so expected values must be ones the engine
    // passes on unchanged.
    bool operator==(const Call&) const = default;
};

// The callbacks hold a pointer to this object, so it must stay at its address and outlive every
// notification.
struct Recorder {
    std::vector<Call> calls;
    TPropertyCallback callback(std::string who)
    {
        // The name is captured by value because the parameter is gone once callback() returns.
        return [this, who](void* t, int32_t id, int32_t iv, const std::string& tx, double fv, bool en) {
            calls.push_back({t, id, iv, tx, fv, en, who});
        };
    }
    // Reduces the record to the listener names in call order, for tests where only the sequence
    // matters.
    std::vector<std::string> who() const
    {
        std::vector<std::string> w;
        for (const auto& c : calls)
            w.push_back(c.who);
        return w;
    }
};

} // namespace

TEST(UndoAction, CreatedEmptyWithItsKind)
{
    for (int kind = 0; kind <= 8; ++kind) {
        TUndoAction step(static_cast<uint8_t>(kind));
        EXPECT_EQ(step.Kind, kind);
        EXPECT_EQ(step.Direction, 0);
        EXPECT_EQ(step.Chain, ucNone);
        EXPECT_TRUE(step.Items.empty());
        EXPECT_TRUE(step.Old.empty());
        EXPECT_TRUE(step.New.empty());
    }
    TUndoAction odd(200); // kinds outside 0..8 are kept as given
    EXPECT_EQ(odd.Kind, 200);
}

TEST(UndoAction, FreesItsListsButNotTheirEntries)
{
    int destroyed = 0;
    Probe a(&destroyed), b(&destroyed);
    auto before = std::make_unique<TMemoryStream>();
    before->WriteInt32(1234);
    auto after = std::make_unique<TMemoryStream>();

    {
        // The inner block makes the steps end while the probes and streams still exist, so both
        // can be examined afterwards.
        auto modify = std::make_unique<TUndoAction>(ukModify);
        modify->Items = {asFigure(a), asFigure(b)};
        modify->Old = {before.get(), after.get()};
        modify->New.push_back(after.get());
        auto reorder = std::make_unique<TUndoAction>(ukReorder);
        reorder->Direction = 1;
        reorder->Items = {asFigure(a)};
        // The explicit int32_t selects the integer alternative of the variant; stream and figure
        // pointers are the other two used here.
        reorder->Old.push_back(int32_t{4});
        reorder->New.push_back(int32_t{0});
        auto replace = std::make_unique<TUndoAction>(ukReplace);
        replace->Items = {asFigure(b)};
        replace->Old.push_back(asFigure(a));
        replace->Chain = ucRedoNewer;

        EXPECT_EQ(std::get<TMemoryStream*>(modify->Old[0]), before.get());
        EXPECT_EQ(std::get<int32_t>(reorder->Old[0]), 4);
        EXPECT_EQ(std::get<TFigure*>(replace->Old[0]), asFigure(a));
        // Old[1] holds a stream, so asking for an integer throws instead of reinterpreting the
        // pointer.
        EXPECT_THROW((void)std::get<int32_t>(modify->Old[1]), std::bad_variant_access);
    } // the steps go here

    EXPECT_EQ(destroyed, 0);
    // The snapshots are still the document's to use (and to free).
    before->SetPosition(0);
    EXPECT_EQ(before->ReadInt32(), 1234);
    after->WriteInt32(5);
    // The stream was empty until now, so one 32-bit integer makes exactly 4 bytes.
    EXPECT_EQ(after->Size(), 4);
}

TEST(EventEngine, CreationNotifiesNobodyAndSubscriptionCallsAtOnce)
{
    TEventEngine engine(7, 3, "tool", 2.5);
    EXPECT_EQ(engine.Id(), 7);
    EXPECT_EQ(engine.IntValue(), 3);
    EXPECT_EQ(engine.Text(), "tool");
    EXPECT_EQ(engine.FloatValue(), 2.5);
    EXPECT_TRUE(engine.Enabled());
    EXPECT_EQ(engine.ListenerCount(), 0u);

    Recorder rec;
    int targetA = 0, targetB = 0;
    // An empty callback is refused: no item is returned and the count stays at 0.
    EXPECT_EQ(engine.AddListener(&targetA, nullptr), nullptr);
    EXPECT_EQ(engine.ListenerCount(), 0u);

    TEventItem* a = engine.AddListener(&targetA, rec.callback("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Target, &targetA);
    ASSERT_EQ(rec.calls.size(), 1u);
    // The only call so far came from AddListener itself, carrying the target and the engine's
    // current values.
    EXPECT_EQ(rec.calls[0], (Call{&targetA, 7, 3, "tool", 2.5, true, "a"}));

    // A disabled engine still reports Enabled true at subscription.
    engine.SetEnabled(false);
    // Drops what listener a heard from SetEnabled(false), so the single call counted below shows
    // that subscribing b does not call a again.
    rec.calls.clear();
    TEventItem* b = engine.AddListener(&targetB, rec.callback("b"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], (Call{&targetB, 7, 3, "tool", 2.5, true, "b"}));
    EXPECT_EQ(engine.Listeners(), (std::vector<TEventItem*>{a, b}));
}

TEST(EventEngine, EverySetterStoresAndNotifiesInOrder)
{
    // Each row starts from the values 5, "t" and 0.5 and lists what the engine holds after one
    // setter.
    const struct {
        const char* name;
        std::function<void(TEventEngine&)> apply;
        int32_t intValue;
        const char* text;
        double floatValue;
        bool enabledArg;   // what listeners are told
        bool enabledAfter; // what the engine holds
    } cases[] = {
        {"SetValues", [](TEventEngine& e) { e.SetValues(9, "nine", 9.5); }, 9, "nine", 9.5, true, false},
        {"SetChecked(true)", [](TEventEngine& e) { e.SetChecked(true); }, 1, "t", 0.5, true, false},
        {"SetChecked(false)", [](TEventEngine& e) { e.SetChecked(false); }, 0, "t", 0.5, true, false},
        {"SetValue", [](TEventEngine& e) { e.SetValue(-4); }, -4, "t", 0.5, true, false},
        {"SetValue same", [](TEventEngine& e) { e.SetValue(5); }, 5, "t", 0.5, true, false},
        {"SetFloat", [](TEventEngine& e) { e.SetFloat(-1e300); }, 5, "t", -1e300, true, false},
        {"SetText", [](TEventEngine& e) { e.SetText("\xC3\xA9t\xC3\xA9"); }, 5, "\xC3\xA9t\xC3\xA9", 0.5, true, false},
        {"SetEnabled(false)", [](TEventEngine& e) { e.SetEnabled(false); }, 5, "t", 0.5, false, false},
        {"SetEnabled(true)", [](TEventEngine& e) { e.SetEnabled(true); }, 5, "t", 0.5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A disabled engine: value setters still tell listeners Enabled true.
        TEventEngine engine(12, 5, "t", 0.5);
        // Starting disabled is what separates the two flags: SetValue(-4) reports true while the
        // engine stays false, and only SetEnabled(true) leaves both true.
        engine.SetEnabled(false);
        Recorder rec;
        int t1 = 0, t2 = 0, t3 = 0;
        engine.AddListener(&t1, rec.callback("1"));
        engine.AddListener(&t2, rec.callback("2"));
        engine.AddListener(&t3, rec.callback("3"));
        rec.calls.clear();
        c.apply(engine);
        EXPECT_EQ(engine.IntValue(), c.intValue);
        EXPECT_EQ(engine.Text(), c.text);
        EXPECT_EQ(engine.FloatValue(), c.floatValue);
        EXPECT_EQ(engine.Enabled(), c.enabledAfter);
        const std::vector<Call> expected = {
            {&t1, 12, c.intValue, c.text, c.floatValue, c.enabledArg, "1"},
            {&t2, 12, c.intValue, c.text, c.floatValue, c.enabledArg, "2"},
            {&t3, 12, c.intValue, c.text, c.floatValue, c.enabledArg, "3"},
        };
        // Comparing whole lists checks count, order and arguments together. The "SetValue same"
        // row sets 5 over 5 and still expects three calls, so equal values are not filtered out.
        EXPECT_EQ(rec.calls, expected);
    }
}

TEST(EventEngine, ListenersAddedOrRemovedMeanwhile)
{
    TEventEngine engine(1, 0, "", 0);
    Recorder rec;
    TEventItem* b = nullptr;
    TEventItem* late = nullptr;
    // Keeps the first listener passive during its own subscription call, when b is still null.
    bool armed = false;
    engine.AddListener(nullptr, [&](void*, int32_t, int32_t, const std::string&, double, bool) {
        rec.calls.push_back({nullptr, 0, 0, "", 0, true, "a"});
        if (armed) {
            // Disarming makes the change happen once, so SetValue(2) below runs with a stable
            // list.
            armed = false;
            engine.RemoveListener(b);
            // Subscribing calls the new listener at once, which is why "late" is recorded between
            // "a" and "c".
            late = engine.AddListener(nullptr, rec.callback("late"));
        }
    });
    b = engine.AddListener(nullptr, rec.callback("b"));
    engine.AddListener(nullptr, rec.callback("c"));
    rec.calls.clear();

    // B, removed by A before its turn, is not called; the listener added
    // meanwhile is called only at its subscription.
    armed = true;
    engine.SetValue(1);
    EXPECT_EQ(rec.who(), (std::vector<std::string>{"a", "late", "c"}));
    // Three listeners, less b, plus late.
    EXPECT_EQ(engine.ListenerCount(), 3u);

    rec.calls.clear();
    engine.SetValue(2);
    // The new item was appended, so from the next round on it comes last.
    EXPECT_EQ(rec.who(), (std::vector<std::string>{"a", "c", "late"}));

    // Removing what is not subscribed changes nothing.
    TEventItem stranger(nullptr, rec.callback("x"));
    engine.RemoveListener(&stranger);
    engine.RemoveListener(nullptr);
    engine.RemoveListener(late);
    // After the first removal this pointer may dangle, so the engine can look it up by address but
    // must not read through it.
    engine.RemoveListener(late);
    EXPECT_EQ(engine.ListenerCount(), 2u);
}

TEST(EventEngine, ListenerRemovingItselfStaysAliveForItsCall)
{
    TEventEngine engine(3, 0, "", 0);
    std::vector<std::string> log;
    // Still null during the item's own subscription call; that call passes 0, so the v == 1 test
    // keeps it from being used too early.
    TEventItem* self = nullptr;
    // The callback's own state (the captured string) is used after the removal:
    // freeing the item during the call would free it under the running callback.
    auto shared = std::make_shared<std::string>("self");
    engine.AddListener(nullptr, [&log](void*, int32_t, int32_t v, const std::string&, double, bool) {
        log.push_back("first " + std::to_string(v));
    });
    // The shared pointer is copied into the closure, unlike the rest, which is captured by
    // reference.
    self = engine.AddListener(nullptr, [&, shared](void*, int32_t, int32_t v, const std::string&, double, bool) {
        if (v == 1)
            engine.RemoveListener(self);
        log.push_back(*shared + " " + std::to_string(v));
    });
    engine.AddListener(nullptr, [&log](void*, int32_t, int32_t v, const std::string&, double, bool) {
        log.push_back("last " + std::to_string(v));
    });
    // Leaves the callback as the sole owner of the string, so its lifetime now depends on the
    // item's.
    shared.reset();
    log.clear();
    engine.SetValue(1);
    engine.SetValue(2);
    // The removal in round one does not cost "last" its turn, and round two runs without "self".
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "self 1", "last 1", "first 2", "last 2"}));

    // Removing itself already at subscription: the item is not handed out.
    log.clear();
    TEventItem* gone = engine.AddListener(nullptr, [&](void*, int32_t, int32_t, const std::string&, double, bool) {
        // The new item is already at the end of the list while its first call runs, so back()
        // finds it before AddListener has returned it.
        engine.RemoveListener(engine.Listeners().back());
        log.push_back("gone");
    });
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"gone"});
    EXPECT_EQ(engine.ListenerCount(), 2u);
}

TEST(EventEngine, ListenerDestroyingTheEngineEndsTheRound)
{
    auto engine = std::make_unique<TEventEngine>(4, 0, "", 0);
    std::vector<std::string> log;
    engine->AddListener(nullptr, [&](void*, int32_t, int32_t v, const std::string&, double, bool) {
        log.push_back("killer");
        // The subscription call passes 0 and must not destroy the engine; only SetValue(1) does.
        if (v == 1)
            engine.reset();
    });
    engine->AddListener(nullptr, [&](void*, int32_t, int32_t, const std::string&, double, bool) { log.push_back("after"); });
    log.clear();
    // The engine is gone when the first callback returns, so SetValue must not touch its members
    // or go on to the second listener.
    engine->SetValue(1);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"killer"});
}

TEST(EventEngine, NotificationsNestWithNewestValues)
{
    // A listener that changes the engine starts a nested round; later listeners
    // of the outer round see the newest values.
    TEventEngine engine(5, 0, "", 0);
    std::vector<int> seen;
    engine.AddListener(nullptr, [&](void*, int32_t, int32_t v, const std::string&, double, bool) {
        seen.push_back(v);
        // The condition ends the recursion: the nested round arrives with 2 and starts no further
        // one.
        if (v == 1)
            engine.SetValue(2);
    });
    engine.AddListener(nullptr, [&](void*, int32_t, int32_t v, const std::string&, double, bool) { seen.push_back(100 + v); });
    seen.clear();
    engine.SetValue(1);
    // The outer round gives 1 to the first listener; the nested round gives 2 and 102; back in the
    // outer round the second listener gets 102, not 101.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102, 102}));
}
