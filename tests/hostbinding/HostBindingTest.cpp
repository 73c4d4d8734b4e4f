// The plug-in side's binding of the host functions: the names it binds, and
// what it finds in a host that exports only some of them.

#include "plugins/hostbinding/HostBinding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qv = orvane::hostbinding;

namespace {

// Including qvlists.h with QV_FUNC defined as the quoted name turns the host's own list into
// strings, in list order, so a function added there shows up here without an edit.
std::vector<std::string> AllListed()
{
    return {
#define QV_FUNC(result, name, params) #name,
#include "hostapi/qvlists.h"
#undef QV_FUNC
    };
}

TEST(HostBinding, BindsEveryHostFunctionButTheDrawingChoiceAndTheEventSetters)
{
    const auto names = qv::BoundNames();
    // The 539 bound names and the 57 left out below make 596 entries in all, so a function added
    // to the list must change one of the two counts.
    EXPECT_EQ(names.size(), 539u);
    const std::set<std::string> bound(names.begin(), names.end());
    EXPECT_EQ(bound.size(), names.size()) << "a name bound twice";

    std::vector<std::string> left;
    for (const std::string& name : AllListed())
        if (!bound.count(name))
            left.push_back(name);
    ASSERT_EQ(left.size(), 57u);
    EXPECT_EQ(std::count(left.begin(), left.end(), "qvSetControlForPlugins"), 1);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.starts_with("qvSetEvent"); }),
              56);
    // The list's order is the host's.
    std::vector<std::string> inOrder;
    for (const std::string& name : AllListed())
        if (bound.count(name))
            inOrder.push_back(name);
    // The four-iterator form compares lengths too: a bound name that the host's list lacks fails
    // here, as does one out of order.
    EXPECT_TRUE(std::equal(inOrder.begin(), inOrder.end(), names.begin(), names.end()));
}

class SubsetHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_LOCAL keeps the library's names out of the process-wide lookup, so they are found
        // only through this handle.
        host = dlopen(QV_SUBSET_HOST, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(host) << dlerror();
    }
    void TearDown() override
    {
        // The bound pointers outlive a test, so they are emptied before dlclose can leave them
        // pointing into an unloaded library.
        qv::BindHostFunctions(nullptr);
        // TearDown runs even when the assertion in SetUp failed, and then host is null.
        if (host)
            dlclose(host);
    }
    static size_t Found()
    {
        const std::vector<void*> addresses = qv::BoundAddresses();
        return size_t(std::count_if(addresses.begin(), addresses.end(), [](void* a) { return a != nullptr; }));
    }
    void* host = nullptr;
};

TEST_F(SubsetHost, FindsWhatTheHostExportsAndLeavesTheRestEmpty)
{
    qv::BindHostFunctions(host);
    EXPECT_EQ(Found(), 3u);
    // An assertion, since the lines below call through these pointers.
    ASSERT_TRUE(qv::qvGetPropLayerCount && qv::qvLine && qv::qvGetVersion);
    EXPECT_EQ(reinterpret_cast<void*>(qv::qvLine), dlsym(host, "qvLine"));
    EXPECT_EQ(qv::qvGetPropLayerCount(), 7);
    // The subset host returns 1000 + layer, so layer 5 gives 1005 and shows that the first
    // argument arrived.
    EXPECT_EQ(qv::qvLine(5, 0, 0, 1, 1, 1, 0, 0, 0, 0), 1005);
    EXPECT_EQ(qv::qvFigureSetInfo, nullptr);
    EXPECT_EQ(qv::qvSetPropDefaultPenColor, nullptr);

    // Binding again finds the same addresses.
    const std::vector<void*> first = qv::BoundAddresses();
    qv::BindHostFunctions(host);
    EXPECT_EQ(qv::BoundAddresses(), first);
}

TEST_F(SubsetHost, ANullModuleBindsNothingEvenWhenTheProcessHasTheNames)
{
    // The subset host's names visible to the whole process: dlsym with a
    // null handle would find them there.
    void* global = dlopen(QV_SUBSET_HOST, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    // RTLD_NOLOAD only hands back the library SetUp opened, while RTLD_GLOBAL makes its names
    // visible to the process.
    ASSERT_TRUE(global);
    ASSERT_TRUE(dlsym(RTLD_DEFAULT, "qvLine"));
    qv::BindHostFunctions(host);
    // Binding the three first shows that the null module clears old addresses, not merely that it
    // finds none.
    ASSERT_EQ(Found(), 3u);
    qv::BindHostFunctions(nullptr);
    EXPECT_EQ(Found(), 0u);
    EXPECT_EQ(qv::qvLine, nullptr);
    // Gives back only the extra reference; TearDown still closes its own.
    dlclose(global);
}

} // namespace
