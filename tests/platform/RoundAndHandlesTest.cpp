/*
 * Checks number rounding, object handles and pixel regions through their public calls. The handle
 * tests cover two layers: HandleRegistry turns a number into a live object of the asked kind, and
 * OwnedHandles keeps objects alive under such numbers until they are released or taken back. Both
 * keep static state, so counts are compared with a value read at the start of the test, not with
 * zero. The region tests create regions, probe them with points and bounding boxes, and then
 * delete them.
 */
#include "platform/Handles.h"
#include "platform/Region.h"
#include "platform/Round.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <limits>

using namespace orvane;

TEST(Round, NearestTiesToEvenNaNAndSaturation)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2, while 2.5001 is past the half
    // and gives 3. Values beyond the 32-bit range stop at its nearer end, and NaN becomes 0.
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
        {inf, INT32_MAX}, {-inf, INT32_MIN}, {std::nan(""), 0}, {2147483647.4, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.in), c.out) << c.in;
    // Cut towards zero; rounding down would give -2.
    EXPECT_EQ(Trunc(-1.9), -1);
    EXPECT_EQ(Trunc(std::nan("")), 0);
    EXPECT_EQ(Round64(4.5), 4);
    // Halves and fractions far from zero, whole values past 2^53, and the
    // ends of the 64-bit range.
    const struct {
        // 4503599627370495.5 is the last half a double can hold below 2^52. 0.49999999999999994 is
        // the largest double below 0.5: adding 0.5 and rounding down would wrongly give 1, because
        // the sum itself rounds up to 1.0.
        double in;
        int64_t out;
    } wide[] = {
        {2251799813685248.5, 2251799813685248},
        {2251799813685249.5, 2251799813685250},
        {-2251799813685248.5, -2251799813685248},
        {-2251799813685249.5, -2251799813685250},
        {4503599627370495.5, 4503599627370496},
        {-4503599627370495.5, -4503599627370496},
        {1125899906842624.75, 1125899906842625},
        {-1125899906842624.25, -1125899906842624},
        {18014398509481988.0, 18014398509481988},
        {-18014398509481988.0, -18014398509481988},
        {-0.49999999999999994, 0},
        {0.49999999999999994, 0},
        {-1e-300, 0},
        {-3.5, -4},
        {9223372036854774784.0, 9223372036854774784},
        {-9223372036854774784.0, -9223372036854774784},
        {9223372036854775808.0, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN},
        {inf, INT64_MAX},
        {-inf, INT64_MIN},
        {std::nan(""), 0},
    };
    // INT64_MAX has no exact double. The largest double below 2^63 is 9223372036854774784 and
    // passes unchanged, while 2^63 itself has to saturate.
    for (const auto& c : wide)
        EXPECT_EQ(Round64(c.in), c.out) << c.in;
    // Near the ends of the range the ties still go to even: 2147483646.5 goes down and
    // 2147483645.5 goes up, both to 2147483646. -2147483648.4 rounds to a value that still fits.
    EXPECT_EQ(Round(-2147483648.4), INT32_MIN);
    EXPECT_EQ(Round(-2147483647.5), -2147483648);
    EXPECT_EQ(Round(2147483646.5), 2147483646);
    EXPECT_EQ(Round(2147483645.5), 2147483646);
}

namespace {
// Two empty kinds that differ in type alone, so a lookup of a live handle as the other one can
// fail only because of its kind.
struct Thing : Registered<Thing> {};
struct Other : Registered<Other> {};
// A plain object that counts its destructions.
struct Counted {
    explicit Counted(int* gone) : Gone(gone) {}
    ~Counted() { ++*Gone; }
    // Not owned. The counter must outlive the object, because the destructor writes through it.
    int* Gone;
};
} // namespace

TEST(HandleRegistry, LiveStaleAndWrongKindHandles)
{
    // Declared outside the block so that the number outlives the object it named.
    THandle h;
    {
        Thing t;
        h = t.Handle();
        EXPECT_GE(h, 2u);
        EXPECT_EQ(HandleRegistry::Find<Thing>(h), &t);
        EXPECT_EQ(HandleRegistry::Find<Other>(h), nullptr);
        Thing copy = t; // a copy is another object with its own handle
        EXPECT_NE(copy.Handle(), h);
    }
    EXPECT_EQ(HandleRegistry::Find<Thing>(h), nullptr);
    EXPECT_EQ(HandleRegistry::Find<Thing>(0), nullptr);
    // If the number were given out again, a stale handle would find this unrelated object.
    Thing later;
    EXPECT_NE(later.Handle(), h) << "ids are not reused";
}

// Many objects going in scattered order, the table growing and closing its
// gaps: every live one is still found, every gone one is not.
TEST(HandleRegistry, ThousandsRegisteredAndDroppedInScatteredOrder)
{
    const size_t before = HandleRegistry::LiveCount();
    std::vector<std::unique_ptr<Thing>> things(20000);
    for (auto& t : things)
        t = std::make_unique<Thing>();
    EXPECT_EQ(HandleRegistry::LiveCount(), before + things.size());
    std::vector<THandle> gone;
    // The step depends on the index: 0, 1, 3, 7, 10, 11, 13, 17 and so on. Four of every ten
    // objects go, 8000 of the 20000, leaving gaps of uneven width.
    for (size_t i = 0; i < things.size(); i += 1 + i % 5) {
        // The handle has to be read before the reset destroys the object.
        gone.push_back(things[i]->Handle());
        things[i].reset();
    }
    for (const auto& t : things) {
        if (t) {
            ASSERT_EQ(HandleRegistry::Find<Thing>(t->Handle()), t.get());
        }
    }
    for (THandle h : gone)
        ASSERT_FALSE(HandleRegistry::IsLive(h)) << h;
    things.clear();
    EXPECT_EQ(HandleRegistry::LiveCount(), before);
}

// Ids whose whole page of the table has gone, ids past every page and the
// largest ids look up as nothing, of any kind.
TEST(HandleRegistry, IdsOfGonePagesAndPastTheTableAreNothing)
{
    std::vector<THandle> gone;
    {
        // The objects are registered in one run and all die at the end of this block, while their
        // numbers stay in the outer list.
        std::vector<std::unique_ptr<Thing>> run(5000);
        for (auto& t : run) {
            t = std::make_unique<Thing>();
            gone.push_back(t->Handle());
        }
    }
    // The last object registered here; the lookups of higher numbers below must not land on it.
    const Thing after;
    for (THandle h : gone) {
        ASSERT_FALSE(HandleRegistry::IsLive(h)) << h;
        ASSERT_EQ(HandleRegistry::Find<Thing>(h), nullptr) << h;
    }
    // The list needs a single element type, hence the casts of the two constants.
    for (THandle h : {after.Handle() + 1, after.Handle() + 100000, THandle(0x80000000u), THandle(0xFFFFFFFFu)}) {
        EXPECT_FALSE(HandleRegistry::IsLive(h)) << h;
        EXPECT_EQ(HandleRegistry::Find<Thing>(h), nullptr) << h;
        EXPECT_EQ(HandleRegistry::Find<Other>(h), nullptr) << h;
    }
    EXPECT_EQ(HandleRegistry::Find<Thing>(after.Handle()), &after);
}

TEST(OwnedHandles, GivenObjectsLiveUntilReleasedOrTakenBack)
{
    const size_t held = OwnedHandles::Count();
    // An empty pointer gets handle 0 and is not counted: the two objects given below bring the
    // count to exactly held + 2.
    EXPECT_EQ(OwnedHandles::Give(std::unique_ptr<Thing>()), 0u);

    // An object with its own id is given under that id.
    auto thing = std::make_unique<Thing>();
    // Read before the move, which leaves the local pointer empty.
    const THandle own = thing->Handle();
    EXPECT_EQ(OwnedHandles::Give(std::move(thing)), own);
    EXPECT_NE(HandleRegistry::Find<Thing>(own), nullptr);

    // A plain object is registered while it is given out.
    int gone = 0;
    const THandle plain = OwnedHandles::Give(std::make_unique<Counted>(&gone));
    ASSERT_NE(plain, 0u);
    EXPECT_NE(HandleRegistry::Find<Counted>(plain), nullptr);
    EXPECT_EQ(OwnedHandles::Count(), held + 2);

    // Releasing destroys the object, so the counter rises to 1 and the registry no longer finds
    // it.
    EXPECT_TRUE(OwnedHandles::Release(plain));
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(HandleRegistry::Find<Counted>(plain), nullptr);
    // A number already released and numbers under which nothing was given are refused; the counter
    // staying at 1 shows that nothing was destroyed twice.
    for (THandle bad : {plain, THandle(0), THandle(1), THandle(0x7FFFFFF1)})
        EXPECT_FALSE(OwnedHandles::Release(bad)) << bad;
    EXPECT_EQ(gone, 1);

    // Taken back only as what it is; the taker owns it then.
    EXPECT_EQ(OwnedHandles::Take<Other>(own), nullptr);
    // The failed Take of the wrong kind must leave the object held, or the next Take would find
    // nothing.
    EXPECT_TRUE(OwnedHandles::Held(own));
    std::unique_ptr<Thing> back = OwnedHandles::Take<Thing>(own);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Handle(), own);
    EXPECT_FALSE(OwnedHandles::Held(own));
    EXPECT_FALSE(OwnedHandles::Release(own));
    EXPECT_EQ(OwnedHandles::Count(), held);
    // A registered object that was never given out cannot be released.
    EXPECT_FALSE(OwnedHandles::Release(back->Handle()));
    // Still registered, because back keeps the object alive: its registration lasts as long as the
    // object, not as long as it is held.
    EXPECT_NE(HandleRegistry::Find<Thing>(own), nullptr);
}

TEST(Regions, PolygonEllipseCombineAndDelete)
{
    // The long side runs along x + y = 10, so (9, 9) lies inside the bounding box but outside the
    // triangle.
    const TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN a = CreatePolygonRgn(tri, 3, ALTERNATE);
    HRGN b = CreateRectRgn(5, 0, 20, 3);
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    EXPECT_TRUE(PtInRegion(a, 1, 1));
    EXPECT_FALSE(PtInRegion(a, 9, 9));
    EXPECT_NE(CombineRgn(dst, a, b, RGN_AND), RGN_ERROR);
    TRect box;
    GetRgnBox(dst, box);
    // The rectangle starts at x = 5 and ends at y = 3, and the triangle still reaches y = 5 at x =
    // 5, so the rectangle sets these three sides. The right side depends on the slanted edge and
    // is not checked.
    EXPECT_EQ(box.Left, 5);
    EXPECT_EQ(box.Top, 0);
    EXPECT_EQ(box.Bottom, 3);
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    for (HRGN r : {a, b, dst, e})
        EXPECT_TRUE(DeleteRgn(r));
    EXPECT_FALSE(DeleteRgn(a)) << "a deleted region is gone";
    EXPECT_FALSE(PtInRegion(a, 1, 1));
    EXPECT_EQ(CombineRgn(a, b, e, RGN_OR), RGN_ERROR);
}

TEST(Regions, HugeAndHostileShapesStayBoundedAndFast)
{
    // The platform's own ellipse regions crash near 60,000 pixels and
    // polygons vanish beyond 16-bit coordinates: both are cut to a window.
    HRGN e = CreateEllipticRgn(-100000, -100000, 100000, 100000);
    EXPECT_TRUE(PtInRegion(e, 0, 0));
    EXPECT_TRUE(PtInRegion(e, 16000, 0));
    TRect box;
    GetRgnBox(e, box);
    EXPECT_GE(box.Left, -int32_t(RegionLimit));
    EXPECT_LE(box.Right, int32_t(RegionLimit) + 1);
    // The corners fit in 32 bits but their differences, up to 4,000,000,000, do not fit in a
    // signed 32-bit number. At y = 0 the triangle spans about -1.0e9 to 1.03e9, so it covers the
    // origin.
    const TPoint far[] = {{-2000000000, -2000000000}, {2000000000, -1900000000}, {0, 2000000000}};
    HRGN p = CreatePolygonRgn(far, 3, WINDING);
    EXPECT_TRUE(PtInRegion(p, 0, 0)) << "a huge triangle covering the origin is not empty";
    for (HRGN r : {e, p})
        DeleteRgn(r);
}

TEST(Regions, WindowedShapesAreCutToTheirWindow)
{
    // A device of 100 x 50 pixels with a margin of 10.
    const TDeviceRectF window = DeviceRegionWindow(100, 50, 10);
    // The margin is added on each side: 0 - 10, 100 + 10 and 50 + 10.
    EXPECT_EQ(window.Left, -10);
    EXPECT_EQ(window.Top, -10);
    EXPECT_EQ(window.Right, 110);
    EXPECT_EQ(window.Bottom, 60);
    // A device without width gives an empty window, which the polygon call below takes as no
    // window at all.
    const TDeviceRectF none = DeviceRegionWindow(0, 50, 10);
    EXPECT_LE(none.Right, none.Left);

    const TDevicePointF slab[] = {{-1e6, 20.4}, {1e6, 20.4}, {1e6, 30.6}, {-1e6, 30.6}};
    HRGN cut = CreateWindowedPolygonRgn(slab, 4, ALTERNATE, window);
    TRect box;
    GetRgnBox(cut, box);
    EXPECT_GE(box.Left, -10);
    EXPECT_LE(box.Right, 110);
    EXPECT_TRUE(PtInRegion(cut, 50, 25));
    HRGN whole = CreateWindowedPolygonRgn(slab, 4, ALTERNATE, none);
    EXPECT_TRUE(PtInRegion(whole, 5000, 25)) << "no window: only the square limits it";

    // Winding and alternate differ on a doubly wound square.
    const TDevicePointF twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    HRGN alternate = CreateWindowedPolygonRgn(twice, 8, ALTERNATE, window);
    HRGN winding = CreateWindowedPolygonRgn(twice, 8, WINDING, window);
    EXPECT_TRUE(PtInRegion(winding, 5, 5));
    EXPECT_FALSE(PtInRegion(alternate, 5, 5));

    HRGN ellipse = CreateWindowedEllipticRgn({-1e5, -1e5, 1e5, 1e5}, window);
    GetRgnBox(ellipse, box);
    EXPECT_GE(box.Left, -10);
    EXPECT_LE(box.Bottom, 60);
    EXPECT_TRUE(PtInRegion(ellipse, 50, 25));
    for (HRGN r : {cut, whole, alternate, winding, ellipse})
        EXPECT_TRUE(DeleteRgn(r));
}
