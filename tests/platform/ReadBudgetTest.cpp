// One read's pixel budget and nesting depth, and the view stream nested
// records are read through.

#include "platform/BmpFile.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"
#include "tests/support/WrappedStream.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orvane {
namespace {

TEST(ReadBudget, ScopesInsideAReadShareItsBudget)
{
    EXPECT_FALSE(TReadScope::Open());
    EXPECT_EQ(TReadScope::PixelsLeft(), DefaultReadPixelBudget);
    {
        TReadScope read(100);
        EXPECT_TRUE(TReadScope::Open());
        ChargeReadPixels(30);
        {
            TReadScope inner; // joins, adds nothing
            EXPECT_EQ(TReadScope::PixelsLeft(), 70);
            ChargeReadPixels(50);
        }
        EXPECT_EQ(TReadScope::PixelsLeft(), 20);
        {
            // A narrower scope lends what it does not use back to the read.
            TReadScope narrow(5);
            EXPECT_EQ(TReadScope::PixelsLeft(), 5);
            ChargeReadPixels(4);
            EXPECT_THROW(ChargeReadPixels(2), EReadBudgetError);
        }
        EXPECT_EQ(TReadScope::PixelsLeft(), 16);
        try {
            ChargeReadPixels(17);
            FAIL();
        } catch (const EReadBudgetError& e) {
            EXPECT_STREQ(e.what(), SReadPixelBudgetExceeded);
        }
        EXPECT_THROW(ChargeReadPixels(-1), EReadBudgetError);
        EXPECT_EQ(TReadScope::PixelsLeft(), 16);
    }
    // A new read starts afresh; outside a read each charge stands alone.
    EXPECT_FALSE(TReadScope::Open());
    ChargeReadPixels(DefaultReadPixelBudget);
    EXPECT_EQ(TReadScope::PixelsLeft(), DefaultReadPixelBudget);
    EXPECT_THROW(ChargeReadPixels(DefaultReadPixelBudget + 1), EReadBudgetError);
}

TEST(ReadBudget, PicturesOfOneReadShareTheBudget)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::vector<uint8_t> bmp = WriteBmpImage(image, 24);
    TReadScope read(3 * 64 * 64);
    EXPECT_EQ(ReadBmpImage(bmp).size(), QSize(64, 64));
    EXPECT_EQ(ReadBmpImage(bmp).size(), QSize(64, 64));
    EXPECT_EQ(ReadBmpImage(bmp).size(), QSize(64, 64));
    EXPECT_THROW(ReadBmpImage(bmp), EReadBudgetError);
}

TEST(ReadBudget, NestingIsCountedPerReadAndRefusedPastItsDepth)
{
    EXPECT_EQ(TReadNesting::Depth(), 0);
    {
        TReadNesting a(2);
        EXPECT_EQ(TReadNesting::Depth(), 1);
        EXPECT_FALSE(TReadNesting::Full(2));
        TReadNesting b(2);
        EXPECT_TRUE(TReadNesting::Full(2));
        try {
            TReadNesting c(2);
            FAIL();
        } catch (const EReadBudgetError& e) {
            EXPECT_STREQ(e.what(), SReadNestedTooDeep);
        }
        EXPECT_EQ(TReadNesting::Depth(), 2);
    }
    EXPECT_EQ(TReadNesting::Depth(), 0);
    EXPECT_FALSE(TReadScope::Open());
}

TEST(ViewStream, ViewsMemoryAndCopiesOtherStreams)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6};
    TMemoryStream memory(bytes);
    memory.SetPosition(1);
    TViewStream view(memory, 3);
    EXPECT_EQ(view.Bytes().data(), memory.Memory() + 1); // nothing copied
    EXPECT_EQ(memory.Position(), 4);
    EXPECT_EQ(view.Size(), 3);
    EXPECT_EQ(view.ReadUInt8(), 2);
    EXPECT_EQ(view.InPlaceBytes().size(), 2u);
    view.Seek(0, TSeekOrigin::soEnd);
    EXPECT_TRUE(view.InPlaceBytes().empty());
    EXPECT_EQ(view.Read(nullptr, 5), 0);
    EXPECT_THROW(view.WriteUInt8(1), EWriteError);
    EXPECT_THROW(view.SetSize(0), EStreamError);
    // More than is left is refused, and nothing is read.
    EXPECT_THROW(TViewStream(memory, 3), EReadError);
    EXPECT_THROW(TViewStream(memory, -1), EReadError);
    EXPECT_EQ(memory.Position(), 4);

    // A view of a view is still the same memory.
    TViewStream outer{std::span<const uint8_t>(bytes)};
    outer.SetPosition(2);
    TViewStream inner(outer, 2);
    EXPECT_EQ(inner.Bytes().data(), bytes.data() + 2);

    // A stream that does not hold its bytes in memory is copied from.
    test::WrappedStream wrapped(bytes);
    wrapped.SetPosition(2);
    TViewStream copy(wrapped, 4);
    EXPECT_EQ(std::vector<uint8_t>(copy.Bytes().begin(), copy.Bytes().end()), (std::vector<uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(wrapped.Position(), 6);
}

} // namespace
} // namespace orvane
