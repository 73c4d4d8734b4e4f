/*
 * Pins down the bytes that SaveLayers writes and LoadLayers reads, through round trips, direct
 * looks at offsets, and patched or cut copies that must throw. MakeStack builds a stack from
 * specs, Saved turns a stack into bytes and Loaded reads bytes back. The last two tests cover
 * OpenPicture, which chooses between the stream, the plain bitmap and a blank canvas, and tells
 * through its flag whether the stream was damaged.
 */
#include "plugins/tintory/LayerStream.h"

#include "PaintImages.h"
#include "platform/BmpFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace orvane::paint {
namespace {

using namespace test;

// Both the input for one layer and the values expected after loading. The bitmap is not part of
// it: MakeStack gives each layer a solid 20 x 10 one in Colour.
struct TLayerSpec {
    std::string Name;
    int Left, Top, Opacity;
    bool Transparent, Visible;
    Bgr Colour;
};

// A stack from specs given top first.
TLayerStack MakeStack(int w, int h, const std::vector<TLayerSpec>& specs)
{
    TLayerStack s(w, h);
    // AddLayer puts the new layer on top, so the specs are walked from last to first; At(i) then
    // matches specs[i].
    for (auto it = specs.rbegin(); it != specs.rend(); ++it) {
        TPaintLayer& l = s.AddLayer(Solid(20, 10, it->Colour), it->Name, it->Left, it->Top);
        l.Opacity = it->Opacity;
        l.Transparent = it->Transparent;
        l.Visible = it->Visible;
    }
    return s;
}

std::vector<uint8_t> Saved(const TLayerStack& s)
{
    TMemoryStream m;
    SaveLayers(m, s);
    return std::vector<uint8_t>(m.Bytes().begin(), m.Bytes().end());
}

std::unique_ptr<TLayerStack> Loaded(const std::vector<uint8_t>& bytes)
{
    TMemoryStream m(bytes);
    return LoadLayers(m);
}

TEST(LayerStream, RoundTripKeepsEveryLayerFieldAndOrder)
{
    struct Case {
        const char* What;
        std::vector<TLayerSpec> Layers; // top first
    };
    const std::vector<Case> cases = {
        {"A over BackGround",
         {{"A", 30, 40, 50, true, true, {1, 2, 3}}, {"BackGround", 0, 0, 100, false, true, {9, 9, 9}}}},
        {"hidden layers",
         {{"top", 0, 0, 100, false, false, {5, 6, 7}}, {"mid", 3, 4, 70, false, true, {1, 1, 1}},
          {"bottom", -5, -6, 0, true, false, {2, 2, 2}}}},
        {"non-ASCII names", {{"Ebene \xc3\xbc\xc3\x9f \xe2\x82\xac", 1, 2, 100, false, true, {0, 0, 0}}}},
        {"empty name", {{"", 0, 0, 100, false, true, {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TLayerStack s = MakeStack(120, 80, c.Layers);
        const auto back = Loaded(Saved(s));
        ASSERT_EQ(back->Count(), int(c.Layers.size()));
        EXPECT_EQ(back->Width(), 120);
        EXPECT_EQ(back->Height(), 80);
        for (int i = 0; i < back->Count(); ++i) {
            const TPaintLayer& l = back->At(i);
            const TLayerSpec& e = c.Layers[size_t(i)];
            EXPECT_EQ(l.Name, e.Name);
            EXPECT_EQ(l.Left(), e.Left);
            EXPECT_EQ(l.Top(), e.Top);
            // Corner 2 is the bottom right one, left and top plus the 20 x 10 size: a layer at
            // (30, 40) gives (50, 50).
            EXPECT_EQ(l.Corners[2], QPoint(e.Left + 20, e.Top + 10));
            EXPECT_EQ(l.Opacity, e.Opacity);
            EXPECT_EQ(l.Transparent, e.Transparent);
            EXPECT_EQ(l.Visible, e.Visible);
            EXPECT_EQ(l.TransformMode, tmNone);
            // (19, 9) is the last pixel of the 20 x 10 bitmap, so lost or shifted rows would show
            // here.
            EXPECT_EQ(At(l.Bitmap, 19, 9), e.Colour);
            EXPECT_TRUE(SamePixels(l.Master, l.Bitmap));
        }
    }
}

TEST(LayerStream, LayoutIsBottomLayerFirstWithNameEndedByZero)
{
    const TLayerStack s = MakeStack(7, 9, {{"T", 30, 40, 50, true, true, {1, 2, 3}}, {"B", 0, 0, 100, false, false, {0, 0, 0}}});
    const std::vector<uint8_t> b = Saved(s);
    // Fields are packed without padding, so the opacity at 14 is not aligned for an int32_t;
    // memcpy can read it from there.
    auto i32 = [&](size_t at) { int32_t v; std::memcpy(&v, b.data() + at, 4); return v; };
    // Width, height and count fill bytes 0 to 11. The first stored layer follows with two flag
    // bytes at 12 and 13, opacity at 14, left at 18, top at 22 and the name at 26. The one-letter
    // name and its zero end at 27, so the BMP starts at 28.
    EXPECT_EQ(i32(0), 7);
    EXPECT_EQ(i32(4), 9);
    EXPECT_EQ(i32(8), 2);
    EXPECT_EQ(b[12], 0); // B: not transparent
    EXPECT_EQ(b[13], 0); // hidden
    EXPECT_EQ(i32(14), 100);
    EXPECT_EQ(b[26], 'B');
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(b[28], 'B');
    EXPECT_EQ(b[29], 'M');
}

TEST(LayerStream, NameWithZeroByteIsWrittenUpToIt)
{
    TLayerStack s = MakeStack(30, 30, {{"x", 0, 0, 100, false, true, {4, 5, 6}}});
    // The explicit length 5 keeps the zero byte and the letters after it in the string. If those
    // letters were written too, the reader would take them for the start of the BMP, which the
    // pixel check below would catch.
    s.At(0).Name = std::string("ab\0cd", 5);
    const auto back = Loaded(Saved(s));
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->At(0).Name, "ab");
    EXPECT_EQ(At(back->At(0).Bitmap, 0, 0), (Bgr{4, 5, 6}));
}

TEST(LayerStream, FlagBytesCountOnlyWhenOne)
{
    std::vector<uint8_t> b = Saved(MakeStack(30, 30, {{"x", 0, 0, 100, true, true, {0, 0, 0}}}));
    // Offsets 12 and 13 are the transparent and visible flags of the first stored layer. Both were
    // saved as true, so a reader that took any nonzero byte as true would fail here.
    b[12] = 2;
    b[13] = 0xFF;
    const auto back = Loaded(b);
    EXPECT_FALSE(back->At(0).Transparent);
    EXPECT_FALSE(back->At(0).Visible);
}

TEST(LayerStream, CountZeroOrLessGivesNoLayers)
{
    for (int32_t n : {0, -1, INT_MIN}) {
        std::vector<uint8_t> b = Saved(TLayerStack(10, 10));
        // The layer count sits at offset 8, after width and height.
        std::memcpy(b.data() + 8, &n, 4);
        EXPECT_EQ(Loaded(b)->Count(), 0);
    }
}

TEST(LayerStream, DamagedStreamsAreRefused)
{
    const std::vector<uint8_t> good =
        Saved(MakeStack(50, 40, {{"A", 30, 40, 50, true, true, {1, 2, 3}}, {"BackGround", 0, 0, 100, false, true, {9, 9, 9}}}));
    // Works on a fresh copy, so each case differs from the good stream in one field only.
    auto patched = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    // BackGround is the bottom layer and so is stored first: its left is at 18 and its top at 22.
    // Its ten letters and the zero take 26 to 36, so the BMP starts at 37 and its length field,
    // two bytes in, is at 39. A left of INT_MAX - 5 leaves no room in an int for the 20 pixels of
    // width.
    std::vector<Case> cases = {
        {"count 2^31 - 1", patched(8, INT_MAX)},
        {"count one more than there is", patched(8, 3)},
        {"width 0", patched(0, 0)},
        {"height -1", patched(4, -1)},
        {"width 2^20", patched(0, 1 << 20)},
        {"left near the end of the range", patched(18, INT_MAX - 5)},
        {"top at the start of the range", patched(22, INT_MIN)},
        {"BMP length past the end", patched(26 + 11 + 2, 1 << 30)},
        {"empty", {}},
    };
    // Each shorter prefix must be refused, whichever field the cut falls in.
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(n))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What + std::string(" ") + std::to_string(c.Bytes.size()));
        EXPECT_THROW(Loaded(c.Bytes), std::runtime_error);
    }
}

TEST(LayerStream, DamagedStreamOpensTheBitmapAsOneLayer)
{
    const QImage bitmap = Solid(64, 32, {10, 20, 30});
    std::vector<uint8_t> bytes = Saved(MakeStack(50, 40, {{"A", 0, 0, 100, false, true, {1, 2, 3}}}));
    // The cut falls in the pixels of the only layer. The name, width and colour checked below
    // therefore have to come from the bitmap, not from the 50 x 40 stack.
    bytes.resize(bytes.size() - 3);
    TMemoryStream stream(bytes);
    bool damaged = false;
    const auto stack = OpenPicture(&bitmap, &stream, damaged);
    EXPECT_TRUE(damaged);
    ASSERT_EQ(stack->Count(), 1);
    EXPECT_EQ(stack->At(0).Name, "BackGround");
    EXPECT_EQ(stack->Width(), 64);
    EXPECT_EQ(At(stack->At(0).Bitmap, 5, 5), (Bgr{10, 20, 30}));
    EXPECT_EQ(stream.Size(), int64_t(bytes.size())); // the stream is left as it was
}

TEST(LayerStream, OpenPictureWithoutStreamOrBitmap)
{
    // Starts as true to show that OpenPicture clears the flag when there is no stream.
    bool damaged = true;
    const QImage bitmap = Solid(64, 32, {10, 20, 30});
    auto fromBitmap = OpenPicture(&bitmap, nullptr, damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(fromBitmap->Count(), 1);
    // A new picture has one white layer to paint on.
    auto blank = OpenPicture(nullptr, nullptr, damaged);
    ASSERT_EQ(blank->Count(), 1);
    EXPECT_EQ(blank->At(0).Name, "BackGround");
    EXPECT_EQ(blank->At(0).Bitmap.size(), QSize(500, 500));
    EXPECT_EQ(blank->At(0).Bitmap.pixelColor(250, 250), QColor(Qt::white));
    EXPECT_EQ(blank->Width(), 500);
    EXPECT_EQ(blank->Height(), 500);
}

} // namespace
} // namespace orvane::paint
