// The host interface's foundation: every listed function is found by name
// in the program, the binding (only a live component binds; binding 0 or a
// component that has gone leaves every function unbound), and the guard's
// zero results for each result kind.

#include "QvTestSupport.h"
#include "figures/Layer.h"
#include "hostapi/HostApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvane::test {
namespace {

using namespace orvane::hostapi;

// The two lists run in parallel: the pointer at an index belongs to the name at that index.
TEST(HostApiNames, EveryListedFunctionIsFoundByName)
{
    const std::vector<std::string> names = QvListNames();
    const std::vector<void*> found = QvFound();
    ASSERT_EQ(names.size(), found.size());
    ASSERT_FALSE(names.empty());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(found[i], nullptr) << names[i] << " is not exported";
}

TEST(HostApiBinding, VersionAndBuildNeedABoundComponent)
{
    // The binding is shared by the whole program, so the test sets its starting state and unbinds
    // again at the end.
    Qv().qvSetControlForPlugins(0);
    EXPECT_EQ(Qv().qvGetVersion(), 0);
    EXPECT_EQ(Qv().qvGetBuildNumber(), 0);
    TQuarvel q;
    const auto id = int32_t(q.UserHandle());
    EXPECT_EQ(Qv().qvSetControlForPlugins(id), id);
    EXPECT_EQ(Qv().qvGetVersion(), 300);
    EXPECT_EQ(Qv().qvGetBuildNumber(), 1000);
    EXPECT_EQ(PluginControl(), &q);
    EXPECT_EQ(Qv().qvSetControlForPlugins(0), 0);
    EXPECT_EQ(Qv().qvGetVersion(), 0);
    EXPECT_EQ(PluginControl(), nullptr);
}

TEST(HostApiBinding, OnlyALiveComponentBinds)
{
    auto q = std::make_unique<TQuarvel>();
    const auto id = int32_t(q->UserHandle());
    // Ids that are no component: none at all, a forged one, one of another
    // kind of object (a layer of the drawing).
    const int32_t layerId = int32_t(q->LayerAt(0)->Handle());
    // Each round binds the live component first, which shows that a wrong id clears the earlier
    // binding instead of leaving it in place.
    for (int32_t notComponent : {12345678, -1, layerId}) {
        Qv().qvSetControlForPlugins(id);
        // The id comes back even when nothing was bound, so the return value does not tell a host
        // whether binding worked.
        EXPECT_EQ(Qv().qvSetControlForPlugins(notComponent), notComponent);
        EXPECT_EQ(Qv().qvGetVersion(), 0) << notComponent;
    }
    // A component that has gone unbinds itself.
    Qv().qvSetControlForPlugins(id);
    EXPECT_EQ(Qv().qvGetVersion(), 300);
    // Without unbinding on destruction, the next call would go through a dangling pointer.
    q.reset();
    EXPECT_EQ(Qv().qvGetVersion(), 0);
    EXPECT_EQ(PluginControl(), nullptr);
    // The C++ form binds the same way.
    TQuarvel other;
    BindPluginControl(&other);
    EXPECT_EQ(Qv().qvGetVersion(), 300);
    BindPluginControl(nullptr);
    EXPECT_EQ(Qv().qvGetVersion(), 0);
}

TEST(HostApiGuard, ZeroResultsUnboundAndAfterAnyException)
{
    TQuarvel q;
    // Not derived from std::exception, so a guard that caught only that base would let it through.
    struct NotAnException {};
    int ran = 0;
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto throwStd = [&](TQuarvel&) -> int32_t { ++ran; throw std::runtime_error("no"); };
    auto throwOther = [&](TQuarvel&) -> double { ++ran; throw NotAnException{}; };
    auto text = [&](TQuarvel&) -> const char* { ++ran; throw 7; };
    auto nothing = [&](TQuarvel&) { ++ran; throw std::bad_alloc(); };

    BindPluginControl(nullptr);
    EXPECT_EQ(Guarded<int32_t>(throwStd), 0);
    EXPECT_EQ(ran, 0) << "unbound: the work does not run";

    BindPluginControl(&q);
    EXPECT_EQ(Guarded<int32_t>(throwStd), 0);
    EXPECT_EQ(Guarded<double>(throwOther), 0.0);
    const char* t = Guarded<const char*>(text);
    ASSERT_NE(t, nullptr);
    // The zero result for text is an empty string, not null, so a host can read it without a
    // check.
    EXPECT_STREQ(t, "");
    Guarded<void>(nothing);
    // One run for each of the four throwing functions while bound; the unbound call added none.
    EXPECT_EQ(ran, 4);
    // Without an exception the function's own result passes through unchanged.
    EXPECT_EQ(Guarded<int32_t>([](TQuarvel& c) { return c.ZoomScale(); }), 100);
    BindPluginControl(nullptr);
}

TEST(HostApiGuard, OutValuesAreWrittenWholeOrNotAtAll)
{
    qvDoublePoint p{1, 2, 3};
    WriteOut(&p, ToRecord(TDoublePoint{4, 5, 6}));
    EXPECT_EQ(p.X, 4);
    EXPECT_EQ(p.Z, 6);
    WriteOut<qvDoublePoint>(nullptr, p); // ignored
    // A failure before the write leaves the caller's record as it was.
    TQuarvel q;
    BindPluginControl(&q);
    Guarded<void>([&](TQuarvel&) {
        // The throw comes first, so the write after it is not reached and Y keeps the 5 written
        // above.
        throw std::runtime_error("before the write");
        WriteOut(&p, qvDoublePoint{});
    });
    EXPECT_EQ(p.Y, 5);
    BindPluginControl(nullptr);
}

TEST(HostApiArguments, BooleansByTheLowByteAndNullTexts)
{
    // 256 is 0x100 with a low byte of 0, hence false; 257 has a low byte of 1, and -1 one of 0xFF.
    EXPECT_FALSE(AsBool(256));
    EXPECT_TRUE(AsBool(257));
    EXPECT_TRUE(AsBool(-1));
    EXPECT_FALSE(AsBool(0));
    // 300 - 256 = 44.
    EXPECT_EQ(LowByte(300), 44);
    EXPECT_EQ(AsText(nullptr), "");
    EXPECT_EQ(AsText("Layer"), "Layer");
    std::string buffer;
    const char* built = BuiltText(buffer, "built");
    EXPECT_STREQ(built, "built");
    // The text lives in the caller's buffer, so the pointer holds only until that string is
    // changed or destroyed.
    EXPECT_EQ(built, buffer.c_str());
}

TEST(HostApiHandles, OnlyLiveObjectsOfTheBoundDrawingCount)
{
    TQuarvel q, other;
    TFigure* kept = q.Line(0, 0, 0, 10, 10, 1, 0, 0, 0, false);
    TFigure* removed = q.Line(0, 5, 0, 5, 10, 1, 0, 0, 0, false);
    TFigure* elsewhere = other.Line(0, 0, 0, 1, 1, 1, 0, 0, 0, false);
    const auto keptId = int32_t(kept->UserHandle());
    const auto removedId = int32_t(removed->UserHandle());
    // RemoveFigure hands over ownership, and reset() frees the figure at once, so the id saved
    // above now names nothing.
    q.Model().RemoveFigure(removed).reset();
    EXPECT_EQ(FigureOf(q, keptId), kept);
    // Covers ids that were never given out, a freed figure, a figure of another drawing, and live
    // objects that are not figures.
    for (int32_t id : {0, -1, 77777777, removedId, int32_t(elsewhere->UserHandle()),
                       int32_t(q.LayerAt(0)->Handle()), int32_t(q.UserHandle())})
        EXPECT_EQ(FigureOf(q, id), nullptr) << id;

    const int second = q.NewLayer("second");
    TLayer* layer = q.LayerAt(second);
    EXPECT_EQ(LayerOf(q, int32_t(layer->Handle())), layer);
    for (int32_t id : {0, 123456789, keptId, int32_t(other.LayerAt(0)->Handle())})
        EXPECT_EQ(LayerOf(q, id), nullptr) << id;
    // Read before the deletion, because the layer pointer must not be used afterwards.
    const auto layerId = int32_t(layer->Handle());
    q.DeleteLayerWithNbr(second);
    EXPECT_EQ(LayerOf(q, layerId), nullptr);
}

} // namespace
} // namespace orvane::test
