// The figure record: golden bytes, older tags, unknown classes and tags,
// clones, the class registry and damaged records.

#include "TestFigures.h"
#include "tests/support/FakeDrawing.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/WrappedStream.h"

#include "figures/Ellipse.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "figures/MathGraph.h"
#include "figures/OLEObject.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "figures/Vertex.h"
#include "figures/WMFObject.h"
#include "geometry/TaggedStream.h"
#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/OleContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

// Pins the binary form of a saved figure from both sides: tests save figures and compare or reread
// their bytes, or hand ReadFigure bytes put together with RecordBuilder. A record is two
// zero-terminated strings, class name and figure name, then the tagged properties of the base
// section up to tag 180 with the text BaseEnd, then a class section in which tag numbers are used
// afresh. The FigureRecord fixture holds a guard for the length of one test, while the plain tests
// near the end register the classes they need themselves. The class registry outlives a single
// test, so a test that adds a class of its own removes it again before it ends.
std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    // Two digits make one byte, so "544c" gives 0x54 and 0x4c. The bound on i + 1 drops a lone
    // last digit instead of reading past the end.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Builds records by hand, as an older or a hostile writer would.
class RecordBuilder {
public:
    // Writes the two untagged strings that open a record. With no arguments the record is for
    // TTestRecorder, whose Seen list lets a test look at the class-section properties it was
    // handed.
    explicit RecordBuilder(std::string_view className = "TTestRecorder", std::string_view name = "R")
    {
        WriteStreamString(stream, className);
        WriteStreamString(stream, name);
    }
    // The tag's number tells the reader which kind of payload follows, so the caller must pair
    // each tag with the matching method: 21 to 40 are used here with integers, 90 to 110 with
    // single bytes. Returning the builder allows one chain per record.
    RecordBuilder& Int(uint8_t tag, int32_t v)
    {
        WriteTaggedInt(tag, stream, v);
        return *this;
    }
    RecordBuilder& Byte(uint8_t tag, uint8_t v)
    {
        WriteTaggedByte(tag, stream, v);
        return *this;
    }
    RecordBuilder& Word(uint8_t tag, uint16_t v)
    {
        WriteTaggedWord(tag, stream, v);
        return *this;
    }
    RecordBuilder& Double(uint8_t tag, double v)
    {
        WriteTaggedDouble(tag, stream, v);
        return *this;
    }
    RecordBuilder& Text(uint8_t tag, std::string_view v)
    {
        WriteTaggedString(tag, stream, v);
        return *this;
    }
    // Puts a four-byte length between the tag and the data. A reader relies on that length to step
    // over a block it has no use for.
    RecordBuilder& Block(uint8_t tag, const std::vector<uint8_t>& v)
    {
        WriteTaggedBlock(tag, stream, v.data(), int64_t(v.size()));
        return *this;
    }
    // For tags that carry no payload, such as 5 or 250. Under any other tag the reader would take
    // the bytes of the next property as the missing payload.
    RecordBuilder& Bare(uint8_t tag)
    {
        stream.WriteUInt8(tag);
        return *this;
    }
    // Goes round the tagged writers, so a test can state a length that does not match the data or
    // stop in the middle of a property.
    RecordBuilder& Raw(const std::vector<uint8_t>& v)
    {
        stream.WriteBuffer(v.data(), int64_t(v.size()));
        return *this;
    }
    // Closes the base section; whatever is added afterwards belongs to the class section. It is a
    // separate call so that a test can leave the marker out and get a record that never ends its
    // base section.
    RecordBuilder& End() { return Text(180, "BaseEnd"); }

    // Returns a copy, which has to outlive the builder: in most uses the builder is a temporary
    // that is gone at the end of the statement.
    std::vector<uint8_t> Bytes() const { return {stream.Bytes().begin(), stream.Bytes().end()}; }

private:
    TMemoryStream stream;
};

// Bare four-byte values with no tag, length or count, meant as the payload of a block. Ints({1,
// -5}) is eight bytes, which a children block reads as a count of 1 and a record length of -5.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    TMemoryStream s;
    for (int32_t v : values)
        s.WriteInt32(v);
    return {s.Bytes().begin(), s.Bytes().end()};
}

// The same for doubles, eight bytes each. Two of them make one point of a 152 block, so ten values
// are five points.
std::vector<uint8_t> Doubles(std::initializer_list<double> values)
{
    TMemoryStream s;
    for (double v : values)
        s.WriteDouble(v);
    return {s.Bytes().begin(), s.Bytes().end()};
}

// A children block: count, then each record with its length.
std::vector<uint8_t> ChildrenBlock(const std::vector<std::vector<uint8_t>>& records)
{
    TMemoryStream s;
    // An empty list still yields the four-byte count, which is the form a figure without children
    // saves.
    s.WriteInt32(int32_t(records.size()));
    for (const auto& r : records) {
        // The length ahead of each record is what lets a reader pass over a child it cannot make,
        // since a record has no length of its own.
        s.WriteInt32(int32_t(r.size()));
        s.WriteBuffer(r.data(), int64_t(r.size()));
    }
    return {s.Bytes().begin(), s.Bytes().end()};
}

// The same record with a tag of no payload and no meaning opening its class
// section at Section: its reader goes property by property.
std::vector<uint8_t> steppedRecord(std::vector<uint8_t> bytes, size_t section)
{
    // Section must be the offset just past the zero that ends the BaseEnd text; one byte earlier
    // would land inside the base section. Everything from there on moves up by one, which callers
    // that cut both forms have to allow for. The parameter is a copy, so the caller's record stays
    // as it was.
    bytes.insert(bytes.begin() + ptrdiff_t(section), uint8_t(255));
    return bytes;
}

// Reads one record from its first byte. Yields null for a class name nobody registered and lets
// the reader's exceptions through for a damaged record. Mind the order of the arguments: drawing
// comes before layer here, but layer before drawing in ReadFigure.
std::unique_ptr<TFigure> Read(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr,
                              TLayer* layer = nullptr)
{
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    return ReadFigure(stream, layer, drawing, true);
}

// Gives every base field a record stores a value other than its default.
void SetStoredFields(TFigure& f)
{
    f.Diagonal = true;
    f.HatchStyle = 4;
    f.GradientStyle = 5;
    f.TextureStyle = 25;
    // The fractions used here, such as 0.75, -0.5, 6.5 and 1.25, are exact in binary, so
    // ExpectStoredFields can compare with plain equality.
    f.SetRotationAngle(0.75);
    f.Angle = -0.5;
    f.Radius = 6.5;
    f.SetHatchSpacing(1.25);
    f.Id = -77;
    f.SetReservedA(11);
    f.SetReservedB(12);
    f.SetFillColor2(0x445566);
    f.SetTextureScale(9);
}

// The fields SetStoredFields gave, and those of a two-point line of pen
// width 3, colour 0x102030, style 4 and row style 3.
void ExpectStoredFields(const TFigure& f)
{
    EXPECT_TRUE(f.Diagonal);
    EXPECT_EQ(f.RowStyle, 3);
    EXPECT_EQ(f.HatchStyle, 4);
    EXPECT_EQ(f.GradientStyle, 5);
    EXPECT_EQ(f.TextureStyle, 25);
    EXPECT_EQ(f.RotationAngle(), 0.75);
    EXPECT_EQ(f.Angle, -0.5);
    EXPECT_EQ(f.Radius, 6.5);
    EXPECT_EQ(f.HatchSpacing(), 1.25);
    EXPECT_EQ(f.PointCount, 2);
    EXPECT_EQ(f.PenWidth, 3);
    EXPECT_EQ(f.PenColor, 0x102030);
    EXPECT_EQ(f.PenStyle, 4);
    EXPECT_EQ(f.Id, -77);
    EXPECT_EQ(f.ReservedA(), 11);
    EXPECT_EQ(f.ReservedB(), 12);
    EXPECT_EQ(f.FillColor2(), 0x445566);
    EXPECT_EQ(f.TextureScale(), 9);
}

class FigureRecord : public ::testing::Test {
protected:
    // Held only for its constructor and destructor. GoogleTest builds a new fixture object for
    // each test, so they run once around each test body.
    PrimitiveGuard guard;
};

// ---- writing ---------------------------------------------------------------------------------------

TEST_F(FigureRecord, LineGoldenBytes)
{
    // Arguments in order: pen width 1, the points (1, 2) and (3, 4), pen style 0, the colour, row
    // style 1, then layer, flag and drawing.
    auto line = TLine::CreateTwoPoint(1, 1, 2, 3, 4, 0, 0x0000FF, 1, nullptr, true, nullptr);
    line->Name = "L1";
    // Name and id are part of the record, so both are fixed to keep the bytes the same on each
    // run: 1234 is 0x04D2 and appears as 1d d2040000.
    line->Id = 1234;
    // After the two strings come tags 90 to 95 with a byte each, 21 with an integer, 220 to 223
    // with doubles, 24 and 26 to 33 with integers, 152 with length 0x20 and four doubles, 155 with
    // a child count of zero, three empty strings under 181 to 183, and 180 with BaseEnd. The class
    // section then uses 220 and 221 again, with 1.2 and 3.5. Any change of order, width or default
    // in the writer shows up here.
    const std::vector<uint8_t> expected =
        FromHex("544c696e65004c31005a005b015c005d005e005f001500000000dc0000000000"
                "000000dd0000000000000000de0000000000000000df00000000000000401802"
                "0000001a010000001bff0000001c000000001dd20400001e000000001f000000"
                "0020ffffff1f21020000009820000000000000000000f03f0000000000000040"
                "000000000000084000000000000010409b0400000000000000b500b600b700b4"
                "42617365456e6400dc333333333333f33fdd0000000000000c40");
    EXPECT_EQ(FigureRecordBytes(*line), expected);
}

TEST_F(FigureRecord, PointBlockLengthFollowsThePointCount)
{
    // A point is two doubles, 16 bytes, so three points need 48. With no points the block is still
    // expected, with length 0.
    struct Case {
        int count;
        int32_t blockLength;
    };
    for (Case c : {Case{3, 48}, Case{0, 0}, Case{1, 16}}) {
        auto figure = TFigure::New<TTestRecorder>(nullptr, true, nullptr);
        // Points are numbered from 1, not 0.
        for (int i = 1; i <= c.count; ++i)
            figure->SetPointAt(i, DoublePoint(i, i));
        figure->PointCount = c.count;
        auto bytes = FigureRecordBytes(*figure);
        // Find tag 152 after the two strings and the fixed part of the base section.
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        // The two strings carry no tag and have to be consumed first; otherwise the T of the class
        // name, 84, would be taken for one.
        ReadStreamString(s);
        ReadStreamString(s);
        TTaggedProperty p;
        bool found = false;
        // The loop also ends when there is nothing more to read, so a record without the tag
        // leaves found false and fails below instead of scanning on.
        while (ReadTaggedProperty(s, p)) {
            if (p.Tag == 152) {
                EXPECT_EQ(int32_t(p.Block.size()), c.blockLength);
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << c.count;
    }
}

TEST_F(FigureRecord, LayerIndexIsThePositionInTheDrawing)
{
    FakeDrawing drawing;
    // A layer that belongs to no drawing, to tell being on a layer apart from being on one of this
    // drawing's layers.
    TLayer stranger("elsewhere");
    struct Case {
        TDrawingServices* drawing;
        TLayer* layer;
        int32_t index;
    };
    // With a drawing, a layer that is not in it and no layer at all both save as -1. Without a
    // drawing there is no list to look in and the index is 0, even though the line has a layer.
    const Case cases[] = {
        {&drawing, drawing.LayerAt(1), 1}, {&drawing, drawing.LayerAt(0), 0}, {&drawing, &stranger, -1},
        {&drawing, nullptr, -1},           {nullptr, drawing.LayerAt(1), 0},
    };
    for (const Case& c : cases) {
        auto line = TLine::CreateTwoPoint(1, 0, 0, 1, 1, 0, 0, 0, c.layer, true, c.drawing);
        auto bytes = FigureRecordBytes(*line);
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        ReadStreamString(s);
        ReadStreamString(s);
        TTaggedProperty p;
        // The empty body is intended: the condition reads each property and stops with p holding
        // tag 21, which the check after the loop uses.
        while (ReadTaggedProperty(s, p) && p.Tag != 21) {
        }
        EXPECT_EQ(p.IntValue, c.index);
    }
}

// ---- reading back --------------------------------------------------------------------------------------

TEST_F(FigureRecord, RoundTripKeepsEveryStoredField)
{
    FakeDrawing drawing;
    auto line =
        TLine::CreateTwoPoint(3, 1.5, -2.25, 7, 8, 4, 0x102030, 3, drawing.LayerAt(1), true, &drawing);
    SetStoredFields(*line);
    line->SetInfo("a note");
    line->SetCName("user");
    line->SetPictureFile("tile.bmp");
    line->ArrowHalfWidth = 2.5;
    line->ArrowLength = 7.25;
    // The figure owns the stream. Writing through it leaves its position at 4, so the position of
    // 0 expected of the copy shows that a stream that has been read starts at its beginning.
    line->SetCustomStream(std::make_unique<TMemoryStream>());
    line->CustomStream()->WriteInt32(0x01020304);
    line->SetAttachedBitmap(std::make_unique<TBitmap>(3, 2));
    line->AttachedBitmap()->SetPixel(1, 1, 0x0000FF);
    // Appended straight to the list, without touching HasChildren; the copy is still expected to
    // have that flag true.
    line->Children.push_back(TVertex::CreateAt(nullptr, true, nullptr, 4, 5));

    auto bytes = FigureRecordBytes(*line);
    // The layer passed in is deliberately the other one. The line was on layer 1, so finding the
    // copy there proves that the index in the record beats the argument.
    auto read = Read(bytes, &drawing, drawing.LayerAt(0));
    ASSERT_NE(read, nullptr);
    // The class name in the record chose the class. The cast only looks at the object, which read
    // goes on owning.
    auto* copy = dynamic_cast<TLine*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name, line->Name);
    EXPECT_EQ(copy->Layer, drawing.LayerAt(1));
    ExpectStoredFields(*copy);
    EXPECT_EQ(copy->Info(), "a note");
    EXPECT_EQ(copy->CName(), "user");
    EXPECT_EQ(copy->PictureFile(), "tile.bmp");
    EXPECT_EQ(copy->ArrowHalfWidth, 2.5);
    EXPECT_EQ(copy->ArrowLength, 7.25);
    EXPECT_EQ(copy->GetPoints(), line->GetPoints());
    ASSERT_NE(copy->CustomStream(), nullptr);
    // Must come before ReadInt32, which starts at the current position and moves it.
    EXPECT_EQ(copy->CustomStream()->Position(), 0);
    EXPECT_EQ(copy->CustomStream()->ReadInt32(), 0x01020304);
    ASSERT_NE(copy->AttachedBitmap(), nullptr);
    EXPECT_EQ(copy->AttachedBitmap()->Width(), 3);
    EXPECT_EQ(copy->AttachedBitmap()->Pixel(1, 1), 0x0000FF);
    EXPECT_TRUE(copy->HasChildren);
    ASSERT_EQ(copy->Children.size(), 1u);
    EXPECT_NE(dynamic_cast<TVertex*>(copy->Children[0].get()), nullptr);
    EXPECT_EQ(copy->Children[0]->GetPointAt(1), DoublePoint(4, 5));
    // Writing the copy gives the same bytes.
    EXPECT_EQ(FigureRecordBytes(*copy), bytes);
}

// Each field a figure keeps out of line only once set: set alone it makes the
// block, reads back from a record as it was set (signed zeros and NaNs
// bit for bit, the record's bytes the same), and the block goes when the
// field returns to its default.
TEST_F(FigureRecord, RarelySetFieldsKeepTheirValueAndTheirBlockGoesWithTheLast)
{
    // One row per field: how to give it a value, how to recognise that value, and how to return it
    // to its default.
    struct Case {
        const char* name;
        std::function<void(TPolyline&)> set;
        std::function<bool(const TPolyline&)> isSet;
        std::function<void(TPolyline&)> unset;
        // False for fields that live only in memory, such as PopItems or ActiveNode; for these the
        // save and reread are left out.
        bool saved;
        // Picks the block that must appear: the polyline's own, asked through KeepsExtras, or that
        // of all figures, asked through KeepsRareFields.
        bool polylineExtra;
    };
    // Plain equality would take -0.0 for 0.0 and would find a NaN unequal to itself, so doubles
    // are compared as 64-bit patterns.
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    // A quiet NaN with 0x123 in its low bits. A reader or writer that put the usual NaN in its
    // place would lose those bits and fail the comparison.
    const double nan = std::bit_cast<double>(uint64_t(0x7FF8000000000123));
    FakeDrawing drawing;
    // The last function of each row sets the default, which is not always zero: 2.0 for
    // HatchSpacing, clNone for FillColor2, 2 for TextureScale, 1 for ActiveNode and -1 for
    // HatchEdge. Rows that need a pointer use the polyline itself and take it out again before it
    // is destroyed. A new field kept in one of the two blocks needs a row here.
    const Case cases[] = {
        {"Info", [](TPolyline& p) { p.SetInfo("note"); },
         [](const TPolyline& p) { return p.Info() == "note"; }, [](TPolyline& p) { p.SetInfo(""); }, true,
         false},
        {"CName", [](TPolyline& p) { p.SetCName("user"); },
         [](const TPolyline& p) { return p.CName() == "user"; }, [](TPolyline& p) { p.SetCName(""); }, true,
         false},
        {"PictureFile", [](TPolyline& p) { p.SetPictureFile("tile.bmp"); },
         [](const TPolyline& p) { return p.PictureFile() == "tile.bmp"; },
         [](TPolyline& p) { p.SetPictureFile(""); }, true, false},
        {"CustomStream",
         [](TPolyline& p) {
             p.SetCustomStream(std::make_unique<TMemoryStream>());
             p.CustomStream()->WriteInt32(7);
         },
         [](const TPolyline& p) { return p.CustomStream() && p.CustomStream()->Size() == 4; },
         [](TPolyline& p) { p.SetCustomStream(nullptr); }, true, false},
        {"RotationAngle -0", [](TPolyline& p) { p.SetRotationAngle(-0.0); },
         [&](const TPolyline& p) { return bits(p.RotationAngle()) == bits(-0.0); },
         [](TPolyline& p) { p.SetRotationAngle(0); }, true, false},
        {"HatchSpacing NaN", [&](TPolyline& p) { p.SetHatchSpacing(nan); },
         [&](const TPolyline& p) { return bits(p.HatchSpacing()) == bits(nan); },
         [](TPolyline& p) { p.SetHatchSpacing(2.0); }, true, false},
        {"ReservedA", [](TPolyline& p) { p.SetReservedA(-5); },
         [](const TPolyline& p) { return p.ReservedA() == -5; }, [](TPolyline& p) { p.SetReservedA(0); },
         true, false},
        {"ReservedB", [](TPolyline& p) { p.SetReservedB(6); },
         [](const TPolyline& p) { return p.ReservedB() == 6; }, [](TPolyline& p) { p.SetReservedB(0); }, true,
         false},
        {"FillColor2", [](TPolyline& p) { p.SetFillColor2(0x123456); },
         [](const TPolyline& p) { return p.FillColor2() == 0x123456; },
         [](TPolyline& p) { p.SetFillColor2(clNone); }, true, false},
        {"TextureScale", [](TPolyline& p) { p.SetTextureScale(3); },
         [](const TPolyline& p) { return p.TextureScale() == 3; }, [](TPolyline& p) { p.SetTextureScale(2); },
         true, false},
        {"PopItems", [](TPolyline& p) { p.SetPopItems("A,B"); },
         [](const TPolyline& p) { return p.PopItems() == "A,B"; }, [](TPolyline& p) { p.SetPopItems(""); },
         false, false},
        {"FirstPopupId", [](TPolyline& p) { p.SetFirstPopupId(40); },
         [](const TPolyline& p) { return p.FirstPopupId() == 40; },
         [](TPolyline& p) { p.SetFirstPopupId(0); }, false, false},
        {"ActiveNode", [](TPolyline& p) { p.SetActiveNode(2); },
         [](const TPolyline& p) { return p.ActiveNode() == 2; }, [](TPolyline& p) { p.SetActiveNode(1); },
         false, false},
        {"TopLevelLink", [&](TPolyline& p) { p.SetTopLevelLink(&p); },
         [](const TPolyline& p) { return p.TopLevelLink() == &p; },
         [](TPolyline& p) { p.SetTopLevelLink(nullptr); }, false, false},
        {"InsideObjects", [](TPolyline& p) { p.EditInsideObjects().push_back(&p); },
         [](const TPolyline& p) { return p.InsideObjects().size() == 1; },
         [](TPolyline& p) { p.ForgetInsideObject(&p); }, false, false},
        {"HatchEdge", [](TPolyline& p) { p.SetHatchEdge(1); },
         [](const TPolyline& p) { return p.HatchEdge() == 1; }, [](TPolyline& p) { p.SetHatchEdge(-1); },
         true, true},
        {"EdgeHatchSpacing -0", [](TPolyline& p) { p.SetEdgeHatchSpacing(-0.0); },
         [&](const TPolyline& p) { return bits(p.EdgeHatchSpacing()) == bits(-0.0); },
         [](TPolyline& p) { p.SetEdgeHatchSpacing(0); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new polyline for each row, so that a block left behind by one field cannot hide that
        // the next one failed to make its own.
        auto p = TPolyline::Create({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(5, 5)}, 1, 0, 0, 1,
                                   0xFFFFFF, 0, true, drawing.LayerAt(0), true, &drawing);
        // The record with all these fields at their defaults, kept to show first that a saved
        // field changes the bytes and later that unsetting it brings them back.
        const auto plain = FigureRecordBytes(*p);
        EXPECT_FALSE(p->KeepsRareFields());
        EXPECT_FALSE(p->KeepsExtras());
        c.set(*p);
        EXPECT_TRUE(c.isSet(*p));
        EXPECT_EQ(c.polylineExtra ? p->KeepsExtras() : p->KeepsRareFields(), true);
        if (c.saved) {
            const auto bytes = FigureRecordBytes(*p);
            // Without this a field missing from both the writer and the reader's result could
            // still pass the comparison of bytes further down.
            EXPECT_NE(bytes, plain);
            auto read = Read(bytes, &drawing, drawing.LayerAt(0));
            // A null result of the read stays null through the cast, so the one assertion after it
            // covers both no figure and the wrong class.
            auto* back = dynamic_cast<TPolyline*>(read.get());
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(c.isSet(*back));
            EXPECT_EQ(FigureRecordBytes(*back), bytes);
        }
        c.unset(*p);
        // Both blocks are checked whichever one the field uses: having been set once must leave
        // nothing allocated.
        EXPECT_FALSE(p->KeepsRareFields());
        EXPECT_FALSE(p->KeepsExtras());
        EXPECT_EQ(FigureRecordBytes(*p), plain);
    }
}

// The run of fixed-size properties a save opens every base section with is
// read in one go; the same properties in any other order, or cut short, go
// property by property. Both ways give the same figure.
TEST_F(FigureRecord, TheSavedOrderAndAnyOtherOrderReadAlike)
{
    FakeDrawing drawing;
    auto line =
        TLine::CreateTwoPoint(3, 1.5, -2.25, 7, 8, 4, 0x102030, 3, drawing.LayerAt(1), true, &drawing);
    line->Name = "L";
    SetStoredFields(*line);
    // FigureRecordBytes writes the properties in the saved order, so this read takes the path that
    // handles the run in one go.
    const auto saved = Read(FigureRecordBytes(*line), &drawing, drawing.LayerAt(0));

    // The same section written backwards.
    const auto reordered = RecordBuilder("TLine", "L")
                               .Int(33, 9)
                               .Int(32, 0x445566)
                               .Int(31, 12)
                               .Int(30, 11)
                               .Int(29, -77)
                               .Int(28, 4)
                               .Int(27, 0x102030)
                               .Int(26, 3)
                               .Int(24, 2)
                               .Double(223, 1.25)
                               .Double(222, 6.5)
                               .Double(221, -0.5)
                               .Double(220, 0.75)
                               .Int(21, 1)
                               .Byte(95, 25)
                               .Byte(94, 5)
                               .Byte(93, 4)
                               .Byte(92, 0)
                               .Byte(91, 3)
                               .Byte(90, 1)
                               .Block(152, Doubles({1.5, -2.25, 7, 8}))
                               .Block(155, Ints({0}))
                               .End()
                               .Bytes();
    const auto other = Read(reordered, &drawing, drawing.LayerAt(0));
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(other, nullptr);
    // Both figures are held against the same fixed values, not only against each other, so an
    // error common to both paths shows too.
    for (const TFigure* f : {saved.get(), other.get()}) {
        EXPECT_EQ(f->Layer, drawing.LayerAt(1));
        EXPECT_FALSE(f->HasChildren);
        ExpectStoredFields(*f);
        EXPECT_EQ(f->GetPoints(), line->GetPoints());
    }

    // Cut anywhere inside the run: an error, as for any cut property.
    auto bytes = FigureRecordBytes(*line);
    // The strings TLine and L take 8 bytes with their zeros and the run ends at 106. A cut at 9
    // leaves tag 90 without its byte, 20 falls exactly between tags 95 and 21, 60 takes the last
    // byte off the double of 223, and 100 the last byte off the integer of 32. The cut between two
    // properties must fail as well, because BaseEnd has not been reached.
    for (size_t cut : {size_t(9), size_t(20), size_t(60), size_t(100)}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), std::exception);
    }
}

// The class sections of the common figures are read in one go where they
// lie; a section that opens otherwise (here: with an empty property no
// class reads) goes property by property. Both read alike: the whole
// record, and the record cut anywhere in its class section (the same
// refusal, or the same figure).
TEST_F(FigureRecord, TheCommonClassSectionsReadAsTheirPropertiesOneByOne)
{
    FakeDrawing drawing;
    const TCreation creation{drawing.LayerAt(0), true, &drawing};
    const TStroke stroke{2, 3, 0x123456};
    std::vector<std::unique_ptr<TFigure>> figures;
    // One figure for each class section with a direct reader. The fields set after creation get
    // distinct values so that a field skipped or swapped by one path changes the bytes.
    figures.push_back(TLine::CreateTwoPoint(DoublePoint(1, 2), DoublePoint(3, 5), stroke, 2, creation));
    static_cast<TLine&>(*figures.back()).ArrowLength = 4.25;
    figures.push_back(
        TPolyline::Create({DoublePoint(0, 0), DoublePoint(4, 1), DoublePoint(2, 6), DoublePoint(-1, 3)},
                          stroke, {bsSolid, 0x00AA00}, 1, true, creation));
    static_cast<TPolyline&>(*figures.back()).SetEdgeHatchSpacing(0.75);
    figures.push_back(
        TRectangle::Create(DoublePoint(1, 1), DoublePoint(9, 4), stroke, {bsCross, 0x0000FF}, creation));
    static_cast<TRectangle&>(*figures.back()).DimSide23 = true;
    figures.push_back(TCircle::Create(DoublePoint(5, 5), 2.5, stroke, {bsSolid, 0x808080}, creation));
    figures.push_back(
        TText::Create("Label 7", DoublePoint(3, 4), {2.5, 1.25, "DejaVu Sans", -1, 0x405060}, creation));
    auto& text = static_cast<TText&>(*figures.back());
    text.Font.Style = 3;
    text.Spacing = 0.5;
    text.Angle = 0.25;
    // The end of the base section as it lies in the record: the tag byte, then the text. Searching
    // for both together avoids stopping at the same text stored under another tag.
    std::vector<uint8_t> marker{uint8_t(btBaseEnd)};
    // The + 1 takes in the text's closing zero, so that the offset found plus the marker's size is
    // the first byte of the class section.
    marker.insert(marker.end(), FigureBaseEnd, FigureBaseEnd + std::strlen(FigureBaseEnd) + 1);
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure->ClassName());
        figure->Name = "F";
        const auto bytes = FigureRecordBytes(*figure);
        const auto end = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        ASSERT_NE(end, bytes.end());
        const size_t section = size_t(end - bytes.begin()) + marker.size();
        // An empty class section would leave the loop over the cuts with nothing to do, and the
        // test would pass without testing.
        ASSERT_LT(section, bytes.size());
        const auto other = steppedRecord(bytes, section);

        const auto direct = Read(bytes, &drawing);
        const auto stepwise = Read(other, &drawing);
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(stepwise, nullptr);
        EXPECT_EQ(typeid(*direct), typeid(*figure));
        EXPECT_EQ(FigureRecordBytes(*direct), bytes);
        // Compared with the unaltered record: the extra tag 255 is not kept by the figure and so
        // is gone when it is saved again.
        EXPECT_EQ(FigureRecordBytes(*stepwise), bytes);

        // Starts with no class section at all and ends one byte short of the full record, so it
        // meets cuts between properties, inside numbers and inside strings.
        for (size_t cut = section; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(cut));
            // One byte longer than part because of the inserted tag, so that both lose exactly the
            // same tail.
            std::vector<uint8_t> otherPart(other.begin(), other.begin() + ptrdiff_t(cut) + 1);
            // An empty entry stands for a refusal. The two results then compare equal only if both
            // reads failed or both gave the same figure.
            std::vector<uint8_t> read[2];
            bool refused[2] = {false, false};
            for (int i = 0; i < 2; ++i) {
                try {
                    auto f = Read(i == 0 ? part : otherPart, &drawing);
                    ASSERT_NE(f, nullptr);
                    read[i] = FigureRecordBytes(*f);
                } catch (const std::exception&) {
                    refused[i] = true;
                }
            }
            EXPECT_EQ(refused[0], refused[1]);
            EXPECT_EQ(read[0], read[1]);
        }
    }
}

// A class section whose numbers are no numbers (a damaged or hostile file)
// reads alike in one go and property by property: each such value is
// refused and leaves its field as the base section left it (the radius and
// the angle are stored there too) or as the new figure has it.
TEST_F(FigureRecord, ValuesThatAreNoNumbersAreRefusedAlikeInTheCommonClassSections)
{
    FakeDrawing drawing;
    const TCreation creation{drawing.LayerAt(0), true, &drawing};
    const TStroke stroke{1, 0, 0x000000};
    std::vector<uint8_t> marker{uint8_t(btBaseEnd)};
    marker.insert(marker.end(), FigureBaseEnd, FigureBaseEnd + std::strlen(FigureBaseEnd) + 1);
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TFigure>()> Make;
        // The tag in the class section, not the one under which the base section may store the
        // same field.
        uint8_t Tag;
        double Value; // as made, unique in the record
        std::function<double(const TFigure&)> Field;
        double Kept; // the field once the value is refused
    };
    const auto text = [&] {
        // All values of the text are different and exact in binary, so the search for a tag
        // followed by its eight bytes finds the one property meant.
        auto t =
            TText::Create("Label", DoublePoint(3, 4), {2.75, 1.375, "DejaVu Sans", -1, 0x405060}, creation);
        t->Spacing = 0.625;
        t->Angle = 0.3125;
        return std::unique_ptr<TFigure>(std::move(t));
    };
    const auto asText = [](const TFigure& f) -> const TText& { return static_cast<const TText&>(f); };
    // Radius and angle keep their values, 2.875 and 0.3125, because the base section has delivered
    // them already. Height, spacing and character width are stored in the class section alone and
    // stay at the 0 of a new text.
    const TCase cases[] = {
        {"radius",
         [&] {
             return std::unique_ptr<TFigure>(TCircle::Create(DoublePoint(5, 5), 2.875, stroke, {}, creation));
         },
         TCircle::tagRadius, 2.875, [](const TFigure& f) { return f.Radius; }, 2.875},
        {"height", text, TText::tagHeight, 2.75, [&](const TFigure& f) { return asText(f).Height; }, 0},
        {"spacing", text, TText::tagSpacing, 0.625, [&](const TFigure& f) { return asText(f).Spacing; }, 0},
        {"character width", text, TText::tagCharWidth, 1.375,
         [&](const TFigure& f) { return asText(f).CharWidth; }, 0},
        {"angle", text, TText::tagAngle, 0.3125, [&](const TFigure& f) { return asText(f).Angle; }, 0.3125},
    };
    for (const TCase& c : cases) {
        for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(bad));
            auto figure = c.Make();
            figure->Name = "F";
            auto bytes = FigureRecordBytes(*figure);
            const auto end = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
            ASSERT_NE(end, bytes.end());
            const size_t section = size_t(end - bytes.begin()) + marker.size();
            // The property's payload in the class section, made a value that is no number.
            std::vector<uint8_t> property{c.Tag};
            // The value's bytes in the machine's own order, which have to match the order in the
            // record for the search to find them.
            const auto value = std::bit_cast<std::array<uint8_t, 8>>(c.Value);
            property.insert(property.end(), value.begin(), value.end());
            // The search begins at the class section. A hit in the base section would damage the
            // copy of the radius or angle that is supposed to survive.
            const auto at = std::search(bytes.begin() + ptrdiff_t(section), bytes.end(), property.begin(),
                                        property.end());
            ASSERT_NE(at, bytes.end());
            const auto badBytes = std::bit_cast<std::array<uint8_t, 8>>(bad);
            // Writes past the tag byte and over the eight bytes of the payload only, so the record
            // keeps its length and everything after it stays in step.
            std::copy(badBytes.begin(), badBytes.end(), at + 1);
            const auto other = steppedRecord(bytes, section);

            const auto direct = Read(bytes, &drawing);
            const auto stepwise = Read(other, &drawing);
            ASSERT_NE(direct, nullptr);
            ASSERT_NE(stepwise, nullptr);
            EXPECT_EQ(c.Field(*direct), c.Kept);
            EXPECT_EQ(c.Field(*stepwise), c.Kept);
            EXPECT_EQ(FigureRecordBytes(*direct), FigureRecordBytes(*stepwise));
        }
    }
}

// The room a save makes for many records: enough for them, and not far more,
// whether every figure is measured or a sample of a large drawing.
TEST_F(FigureRecord, RoomForManyRecordsHoldsThemWithoutMuchToSpare)
{
    // From a handful of figures up to far more than one would want to measure singly; of 20000
    // figures 4000 are polylines.
    for (int count : {10, 4096, 20000}) {
        SCOPED_TRACE(count);
        TOwnedFigureList figures;
        for (int i = 0; i < count; ++i) {
            // Each fifth figure is much larger: 40 points take 640 bytes against the 32 of a line.
            // An estimate that looked only at the small ones would come out too low.
            if (i % 5 == 4) {
                auto polyline = TPolyline::New<TPolyline>(nullptr, true, nullptr);
                for (int p = 1; p <= 40; ++p)
                    polyline->SetPointAt(p, DoublePoint(p, i));
                polyline->PointCount = 40;
                figures.push_back(std::move(polyline));
            } else {
                figures.push_back(TLine::CreateTwoPoint(1, i, 0, i, 5, 0, 0, 1, nullptr, true, nullptr));
            }
        }
        TMemoryStream out;
        for (const auto& figure : figures)
            WriteFigureRecord(*figure, out);
        const size_t room = FigureRecordsRoom(figures);
        // Too little room would force the stream to grow during a save; the second bound keeps the
        // estimate below twice the bytes really written.
        EXPECT_GE(room, size_t(out.Size()));
        EXPECT_LE(room, size_t(out.Size()) * 2);
    }
    EXPECT_EQ(FigureRecordsRoom({}), 0u);
}

TEST_F(FigureRecord, ManyChildrenSurviveTheRoundTrip)
{
    // Counts around 256, where a count kept in one byte would wrap, and one clearly beyond.
    for (int count : {255, 256, 300}) {
        SCOPED_TRACE(count);
        auto parent = TFigure::New<TTestRecorder>(nullptr, true, nullptr);
        for (int i = 0; i < count; ++i)
            parent->Children.push_back(TVertex::CreateAt(nullptr, true, nullptr, i, 0));
        auto read = Read(FigureRecordBytes(*parent));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->HasChildren);
        ASSERT_EQ(read->Children.size(), size_t(count));
        // Child i lies at X = i, so of 300 children the last must be at 299. This shows that order
        // as well as number is kept.
        EXPECT_EQ(read->Children.back()->GetPointAt(1).X, count - 1);
    }
}

TEST_F(FigureRecord, PointBlockSetsTheCountAndNotifiesAddedPoints)
{
    auto bytes =
        RecordBuilder().Int(24, 2).Block(152, Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})).End().Bytes();
    auto figure = Read(bytes);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->PointCount, 5);
    EXPECT_EQ(figure->GetPointAt(5), DoublePoint(9, 10));
    EXPECT_TRUE(figure->NotifyPointAdded);
    EXPECT_FALSE(figure->OwnBasePoints()); // the base points are the points read
}

TEST_F(FigureRecord, OlderTagsAreRead)
{
    using std::numbers::pi;
    // The older forms use whole tenths. In block 150, 105 is 10.5 and 33 is 3.3; in tags 22 and
    // 23, 900 is 90 degrees, or pi / 2, and -450 is -45 degrees, or -pi / 4. Tag 25 is the node
    // count that goes with block 151. The 220 stands after End, so it belongs to the class and
    // must leave the rotation angle alone.
    auto bytes = RecordBuilder()
                     .Int(24, 2)
                     .Block(150, Ints({105, -20, 0, 33}))
                     .Int(22, 900)
                     .Int(23, -450)
                     .Int(25, 2)
                     .Block(151, Ints({1, 2, 3, 4}))
                     .End()
                     .Double(220, 42)
                     .Bytes();
    auto figure = Read(bytes);
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->OldIntPoints);
    EXPECT_EQ(figure->PointCount, 2);
    // Dividing by ten or converting to radians need not give an exact double, hence the comparison
    // with a small tolerance.
    EXPECT_DOUBLE_EQ(figure->GetPointAt(1).X, 10.5);
    EXPECT_DOUBLE_EQ(figure->GetPointAt(1).Y, -2.0);
    EXPECT_DOUBLE_EQ(figure->GetPointAt(2).X, 0.0);
    EXPECT_DOUBLE_EQ(figure->GetPointAt(2).Y, 3.3);
    EXPECT_DOUBLE_EQ(figure->RotationAngle(), pi / 2);
    EXPECT_DOUBLE_EQ(figure->Angle, -pi / 4);
    // Tag 151 is for polylines: other classes skip the block by its length.
    EXPECT_TRUE(figure->OldNodes().empty());
    // Holds just the 220: the properties of the base section are not passed on to the class.
    auto& seen = static_cast<TTestRecorder&>(*figure).Seen;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Tag, 220);
}

TEST_F(FigureRecord, OlderIntegerPointsNeverReadPastTheirBlock)
{
    // The count claims 1000 points; the block holds two pairs and a stray byte.
    auto block = Ints({10, 20, 30, 40});
    // Makes the block 17 bytes, two pairs of 8 and one left over that must not become part of a
    // third point.
    block.push_back(0x7F);
    auto bytes = RecordBuilder().Int(24, 1000).Block(150, block).Int(26, 5).End().Bytes();
    auto figure = Read(bytes);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->PenWidth, 5); // the tag after the block is read in step
    EXPECT_EQ(figure->Points.size(), 2u);
    EXPECT_EQ(figure->PointCount, 2);
    EXPECT_EQ(figure->GetPointAt(2), DoublePoint(3, 4));
}

// The points block holds the figure's points: a count beside it, before or
// after, claiming more or fewer, gives way to it, so that the figure saves
// every point it shows and measures.
TEST_F(FigureRecord, TheCountIsThePointsTheBlockHolds)
{
    // Far too many, negative, none, and one too many, against a block of two points.
    for (int32_t claimed : {INT32_MAX, -5, 0, 3}) {
        for (bool countFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(claimed) + (countFirst ? ", count first" : ", count after"));
            // A named builder, because whether the count goes before or after the block is decided
            // at run time. Both orders matter: a count read last must not undo what the block set.
            RecordBuilder record;
            if (countFirst)
                record.Int(24, claimed);
            record.Block(152, Doubles({1, 2, 5, 6}));
            if (!countFirst)
                record.Int(24, claimed);
            const auto bytes = record.End().Bytes();
            auto figure = Read(bytes);
            ASSERT_NE(figure, nullptr);
            EXPECT_EQ(figure->PointCount, 2);
            EXPECT_EQ(test::FigureRoundTrip(bytes), "");
            // Moves (5, 6) to (6, 7). With a count larger than the list the walk would run past
            // the points.
            figure->Move(1, 1); // walks the points there are
            EXPECT_EQ(figure->Points.size(), 2u);
            EXPECT_EQ(figure->GetPointAt(2), DoublePoint(6, 7));
        }
    }
    // Without a points block, a claimed count is bounded by the points there are.
    auto figure = Read(RecordBuilder().Int(24, 1000).End().Bytes());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->PointCount, 0);
}

TEST_F(FigureRecord, UnknownTagsAreSkippedByTheirSize)
{
    // The first half puts one unknown tag of each payload kind into the base section. The 26 after
    // them is read correctly only if each was skipped by exactly its own size; one byte off and
    // PenWidth would not be 7.
    auto bytes = RecordBuilder()
                     .Bare(5)
                     .Int(40, 1)
                     .Byte(110, 2)
                     .Word(130, 3)
                     .Block(170, {1, 2, 3})
                     .Text(200, "x")
                     .Double(230, 4)
                     .Bare(250)
                     .Int(26, 7)
                     .End()
                     // Class section: every range is handed on except the empty ones.
                     .Int(40, 0x11223344)
                     .Bare(3)
                     .Byte(100, 9)
                     .Word(140, 0x0102)
                     .Block(160, {7, 8})
                     .Text(190, "text")
                     .Double(225, 1.5)
                     .Bare(245)
                     .Bytes();
    auto figure = Read(bytes);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->PenWidth, 7);
    auto& seen = static_cast<TTestRecorder&>(*figure).Seen;
    // Eight properties follow BaseEnd, but 3 and 245 carry nothing and are not handed on.
    ASSERT_EQ(seen.size(), 6u);
    struct Expect {
        uint8_t tag;
        int64_t size;
        std::vector<uint8_t> bytes;
    };
    // Numbers arrive as their bytes in the stream, lowest first: 0x11223344 is 44 33 22 11. A
    // string reports size 0 although its characters are there, so a class must take its length
    // from Bytes.
    const Expect expected[] = {
        {40, 4, {0x44, 0x33, 0x22, 0x11}},
        {100, 1, {9}},
        {140, 2, {0x02, 0x01}},
        {160, 2, {7, 8}},
        {190, 0, {'t', 'e', 'x', 't'}},
        {225, 8, Doubles({1.5})},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Tag, expected[i].tag);
        EXPECT_EQ(seen[i].Size, expected[i].size);
        EXPECT_EQ(seen[i].Bytes, expected[i].bytes);
    }
}

TEST_F(FigureRecord, UnknownClassConsumesOnlyTheClassName)
{
    auto bytes = RecordBuilder("TNoSuchFigure", "n").End().Bytes();
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    EXPECT_EQ(ReadFigure(stream, nullptr, nullptr, true), nullptr);
    // 13 letters and the zero, 14 bytes. The figure name and all that follows stay unread, so the
    // caller has to know the record's length to get past it.
    EXPECT_EQ(stream.Position(), int64_t(std::string("TNoSuchFigure").size() + 1));
}

TEST_F(FigureRecord, ChildOfAnUnknownClassIsSkippedByItsLength)
{
    auto unknown = RecordBuilder("TNoSuchFigure", "n").Int(24, 9).End().Double(220, 1).Bytes();
    auto known = FigureRecordBytes(*TVertex::CreateAt(nullptr, true, nullptr, 6, 7));
    // The unknown child comes first on purpose: the vertex behind it can only be found if the
    // whole of the first record, class section included, is stepped over.
    auto bytes = RecordBuilder().Byte(92, 2).Block(155, ChildrenBlock({unknown, known})).End().Bytes();
    auto figure = Read(bytes);
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(figure->Children.size(), 1u);
    EXPECT_EQ(figure->Children[0]->GetPointAt(1), DoublePoint(6, 7));
}

// A figure read from a record with a point that is no finite number, or
// whose extent is not finite, lies nowhere and is left out, itself or as a
// child, as one of an unknown class is; one far out whose extent is finite
// is read. A copy of a figure in memory is the figure as it is, such a point
// and such a child included.
TEST_F(FigureRecord, AFigureThatLiesNowhereIsLeftOutOfARecordReadButNotOfACopy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        TDoublePoint at;
        double radius;
        bool read;
    };
    // The extent counts as well as the point. -1.5e308 less a radius of 1e308 is below the lowest
    // double and becomes infinite, so the figure is left out; 1e308 plus 5e307 is 1.5e308, still
    // finite, and the figure is read.
    const Case cases[] = {
        {"x no number", DoublePoint(nan, 7), 1, false},
        {"y no number", DoublePoint(6, nan), 1, false},
        {"infinite", DoublePoint(6, -inf), 1, false},
        {"radius past the largest double", DoublePoint(-1.5e308, 7), 1e308, false},
        {"radius no number", DoublePoint(6, 7), nan, false},
        {"far out", DoublePoint(1e308, -1e308), 5e307, true},
        {"near", DoublePoint(6, 7), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vertex = TVertex::CreateAt<TCircleVertex>(nullptr, true, nullptr, 0, 0);
        vertex->SetPointAt(1, c.at);
        vertex->Radius = c.radius;
        // Taken now, since the vertex is moved into the box further down.
        const auto record = FigureRecordBytes(*vertex);
        // Left out means a null result, not an exception.
        EXPECT_EQ(Read(record) != nullptr, c.read);
        // As a child, beside one that lies somewhere.
        const auto near = FigureRecordBytes(*TVertex::CreateAt(nullptr, true, nullptr, 1, 2));
        auto parent =
            Read(RecordBuilder().Byte(92, 2).Block(155, ChildrenBlock({record, near})).End().Bytes());
        ASSERT_NE(parent, nullptr);
        // The child that lies somewhere must remain in both cases, so leaving one out does not
        // disturb the reading of the next.
        EXPECT_EQ(parent->Children.size(), c.read ? 2u : 1u);

        FakeDrawing drawing;
        auto box = TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing);
        box->SetBox(1, 2, 5, 7);
        // Puts the point into a figure that is then cloned, to show that the refusal belongs to
        // reading a record and not to copying.
        box->SetPointAt(3, c.at);
        box->Children.push_back(std::move(vertex));
        auto copy = box->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(FigureRecordBytes(*copy), FigureRecordBytes(*box));
        EXPECT_EQ(copy->Children.size(), 1u);
    }
}

// The id is the record's when it gives one (0 included, and a child's
// own); a figure whose record gives none, parent or child, gets a fresh one.
TEST_F(FigureRecord, AnIdComesFromTheRecordOrIsFreshWhenTheRecordGivesNone)
{
    auto saved = TLine::CreateTwoPoint(1, 1, 2, 3, 4, 0, 0x0000FF, 1, nullptr, true, nullptr);
    saved->Id = -77;
    const auto savedBytes = FigureRecordBytes(*saved);
    // Without tag 29 there is no id in the record, which is not the same as an id of 0, as
    // withZero has.
    const auto without = RecordBuilder().End().Bytes();
    const auto withZero = RecordBuilder().Int(29, 0).End().Bytes();
    const auto withId = RecordBuilder().Int(29, 4321).End().Bytes();
    const auto parentWithout = RecordBuilder().Byte(92, 1).Block(155, ChildrenBlock({withId})).End().Bytes();
    const auto childWithout =
        RecordBuilder().Int(29, 55).Byte(92, 1).Block(155, ChildrenBlock({without})).End().Bytes();

    EXPECT_EQ(Read(savedBytes)->Id, -77);
    EXPECT_EQ(Read(withZero)->Id, 0);
    EXPECT_EQ(Read(withId)->Id, 4321);
    // The same bytes are read twice; a fixed substitute id would pass the checks against 0 but not
    // the comparison of the two.
    auto first = Read(without);
    auto second = Read(without);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Id, 0);
    EXPECT_NE(second->Id, 0);
    EXPECT_NE(first->Id, second->Id);

    auto parent = Read(parentWithout);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->Children.size(), 1u);
    EXPECT_NE(parent->Id, 0);
    EXPECT_EQ(parent->Children[0]->Id, 4321);
    auto child = Read(childWithout);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Children.size(), 1u);
    EXPECT_EQ(child->Id, 55);
    EXPECT_NE(child->Children[0]->Id, 0);
    // A child's fresh id must not repeat one given to a figure read on its own before.
    EXPECT_NE(child->Children[0]->Id, first->Id);

    // A figure made new, not read, draws its id as it always did.
    auto made = TLine::CreateTwoPoint(1, 1, 2, 3, 4, 0, 0x0000FF, 1, nullptr, true, nullptr);
    made->InitDefaults();
    EXPECT_NE(made->Id, 0);
}

TEST_F(FigureRecord, LayerIndexOutOfRangeKeepsTheGivenLayer)
{
    FakeDrawing drawing;
    // The drawing has layers 0 and 1, so -1 and 2 lie just outside on either side. -1 is also what
    // a figure without a layer in its drawing saves.
    for (int32_t index : {-1, 2, 1000}) {
        auto bytes = RecordBuilder().Int(21, index).End().Bytes();
        auto figure = Read(bytes, &drawing, drawing.LayerAt(0));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->Layer, drawing.LayerAt(0)) << index;
    }
    auto bytes = RecordBuilder().Int(21, 1).End().Bytes();
    EXPECT_EQ(Read(bytes, &drawing, nullptr)->Layer, drawing.LayerAt(1));
    EXPECT_EQ(Read(bytes, nullptr, drawing.LayerAt(0))->Layer, drawing.LayerAt(0)); // no drawing
}

// ---- clones and the registry -------------------------------------------------------------------------

TEST_F(FigureRecord, CloneEqualsTheOriginal)
{
    FakeDrawing drawing;
    // Through the record: the same bytes, name and id included.
    auto box = TFigure::New<TTestBox>(drawing.LayerAt(1), true, &drawing);
    box->SetBox(1, 2, 5, 7);
    box->PenColor = 0x00AA00;
    box->SetInfo("box");
    auto boxClone = box->Clone();
    ASSERT_NE(boxClone, nullptr);
    EXPECT_NE(dynamic_cast<TTestBox*>(boxClone.get()), nullptr);
    EXPECT_EQ(FigureRecordBytes(*boxClone), FigureRecordBytes(*box));
    EXPECT_EQ(boxClone->Layer, box->Layer);
    EXPECT_EQ(boxClone->Drawing, box->Drawing);

    // Lines and vertices copy directly: equal but for the new name and id.
    struct Case {
        const char* name;
        std::unique_ptr<TFigure> figure;
    };
    auto line = TLine::CreateTwoPoint(2, 0, 0, 4, 3, 1, 0x0000FF, 2, drawing.LayerAt(0), true, &drawing);
    // Rotated so that the base points and the rotation centre differ from what a new line has;
    // otherwise a clone that forgot them would still match.
    line->Rotate(DoublePoint(1, 1), 0.3);
    line->ArrowLength = 9;
    line->ArrowHalfWidth = 4;
    auto circle = TVertex::CreateAt<TCircleVertex>(drawing.LayerAt(1), true, &drawing, 3, 4);
    circle->Radius = 7;
    Case cases[] = {
        {"line", std::move(line)},
        {"vertex", TVertex::CreateAt(drawing.LayerAt(1), true, &drawing, 8, 9)},
        {"circle vertex", std::move(circle)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clone = c.figure->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_STREQ(clone->ClassName(), c.figure->ClassName());
        // The new name is checked before the next lines overwrite it.
        EXPECT_NE(clone->Name, c.figure->Name);
        // Name and id are stored in the record, so they are made equal first; any difference left
        // in the bytes is then a field the clone missed.
        clone->Name = c.figure->Name;
        clone->Id = c.figure->Id;
        EXPECT_EQ(FigureRecordBytes(*clone), FigureRecordBytes(*c.figure));
        // Base points and rotation centre are compared directly as well, so that the test does not
        // lean on the record alone for them.
        EXPECT_EQ(clone->BasePointArray(), c.figure->BasePointArray());
        EXPECT_EQ(clone->RotationCentre, c.figure->RotationCentre);
        EXPECT_EQ(clone->Layer, c.figure->Layer);
    }
}

TEST_F(FigureRecord, TheClassRegisteredLastWins)
{
    // A second class under the name "TTestBox" that makes discs.
    TFigureClass impostor("TTestBox", [](TLayer* l, bool d, TDrawingServices* s) -> std::unique_ptr<TFigure> {
        return std::make_unique<TTestDisc>(l, d, s);
    });
    auto box = TFigure::New<TTestBox>(nullptr, true, nullptr);
    // Holds only the name of the class. The same bytes therefore give a box or a disc, depending
    // on what is registered at the time.
    auto bytes = FigureRecordBytes(*box);
    EXPECT_NE(dynamic_cast<TTestBox*>(Read(bytes).get()), nullptr);

    // Hides the class of the same name without removing it, which is why unregistering brings the
    // box back.
    RegisterFigureClass(impostor);
    int count = FigureClassCount();
    RegisterFigureClass(impostor); // no duplicates
    EXPECT_EQ(FigureClassCount(), count);
    EXPECT_EQ(FindFigureClass("TTestBox"), &impostor);
    EXPECT_NE(dynamic_cast<TTestDisc*>(Read(bytes).get()), nullptr);
    // Required before the test ends: the registry hands out the address of this local object,
    // which would dangle, and later reads of boxes would make discs.
    UnregisterFigureClass(impostor);
    EXPECT_EQ(FindFigureClass("TTestBox"), &TTestBox::Class());
    EXPECT_EQ(FindFigureClass("tline"), nullptr); // names are case-sensitive
}

// The class each factory of ClassNamesAreMatchedWhole made last.
int madeBy = -1;

// Each number gives a function of its own. All of them build the same box, so madeBy is the only
// way to tell which class name was matched.
template <int Made>
std::unique_ptr<TFigure> makeBoxOf(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
{
    madeBy = Made;
    return std::make_unique<TTestBox>(layer, inDrawing, drawing);
}

TEST_F(FigureRecord, ClassNamesAreMatchedWhole)
{
    // Names that end on either side of 8 and 16 bytes; a name one byte
    // shorter or longer than a class's names none.
    TFigureClass classes[] = {{"TQ", makeBoxOf<0>},
                              {"TQuadrant", makeBoxOf<1>},
                              {"TQuadrantQuad12", makeBoxOf<2>},
                              {"TQuadrantQuad123", makeBoxOf<3>},
                              {"TQuadrantQuad1234", makeBoxOf<4>}};
    // The registry keeps the addresses of these array elements, as FindRecordClass shows below, so
    // the array has to stay in place until they are unregistered.
    for (const auto& c : classes)
        RegisterFigureClass(c);
    struct Case {
        std::string className;
        int made; // -1: no class
    };
    // Numbers 0 to 4 are indexes into the array above. 5 marks TLine, which comes from the normal
    // registration and never sets madeBy, so it is recognised by its type.
    const Case cases[] = {
        {"TQ", 0},
        {"T", -1},
        {"TQu", -1},
        {"TQuadrant", 1},
        {"TQuadran", -1},
        {"TQuadrantQ", -1},
        {"TQuadrantQuad12", 2},
        {"TQuadrantQuad1", -1},
        {"TQuadrantQuad123", 3},
        {"TQuadrantQuad1234", 4},
        {"TQuadrantQuad12345", -1},
        {"TLine", 5},
        {"TLin", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // The figure's name after the class name's zero: bytes a search a
        // word at a time could take for another zero.
        const auto bytes = RecordBuilder(c.className, "\x01\x80\x01").End().Bytes();
        // Whole, and cut right after the class name (fewer than 16 bytes
        // ahead of it for the short names).
        for (size_t keep : {bytes.size(), c.className.size() + 1}) {
            const std::span<const uint8_t> record(bytes.data(), keep);
            // The same bytes through three kinds of stream: one in memory, a view, and a wrapper
            // used only as a general TStream. The name must be matched alike in each.
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(testing::Message() << c.className << " keep " << keep << " stream " << kind);
                TMemoryStream memory(record);
                TViewStream view(record);
                WrappedStream general(record);
                TStream& stream = kind == 0   ? static_cast<TStream&>(memory)
                                  : kind == 1 ? static_cast<TStream&>(view)
                                              : static_cast<TStream&>(general);
                // Cleared for each read, or a factory called in an earlier round would pass for
                // one called now.
                madeBy = -1;
                std::unique_ptr<TFigure> figure;
                bool unfinished = false;
                try {
                    // The view is passed with its own type and the others as TStream, so that an
                    // overload taking a view directly gets its turn.
                    figure = kind == 1 ? ReadFigure(view, nullptr, nullptr, true)
                                       : ReadFigure(stream, nullptr, nullptr, true);
                } catch (const ETaggedStreamError&) {
                    unfinished = true;
                }
                if (c.made < 0) {
                    EXPECT_FALSE(unfinished);
                    EXPECT_EQ(figure, nullptr);
                    // Holds for the cut record too: nothing beyond the name's zero is touched, so
                    // its absence raises no error.
                    EXPECT_EQ(stream.Position(), int64_t(c.className.size() + 1));
                } else if (c.made == 5) {
                    // The whole record must give a line. For the cut one the read throws, figure
                    // stays null, and both sides are false.
                    EXPECT_EQ(keep == bytes.size(), dynamic_cast<TLine*>(figure.get()) != nullptr);
                } else {
                    // Even with the base section missing the factory has run, since the class is
                    // chosen and the figure made before the first property is read.
                    EXPECT_EQ(madeBy, c.made);
                    // A record cut after its class name has no base section.
                    EXPECT_EQ(unfinished, keep != bytes.size());
                    if (!unfinished) {
                        EXPECT_EQ(figure->Name, "\x01\x80\x01");
                    }
                }
            }
        }
        if (c.made >= 0 && c.made < 5) {
            EXPECT_EQ(FindRecordClass(c.className), &classes[c.made]);
        }
    }
    // Must run before the array goes out of scope; the registry would otherwise keep pointers to
    // destroyed classes.
    for (const auto& c : classes)
        UnregisterFigureClass(c);
    EXPECT_EQ(FindFigureClass("TQuadrant"), nullptr);
}

TEST_F(FigureRecord, ReloadInPlaceRestoresTheState)
{
    auto line = TLine::CreateTwoPoint(1, 0, 0, 4, 3, 0, 0, 0, nullptr, true, nullptr);
    // Taken before the line is changed, so it describes the state to return to.
    auto bytes = FigureRecordBytes(*line);
    line->Move(10, 10);
    line->ArrowLength = 1;
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    // Fills the existing object instead of making a new one, so pointers to the line stay valid.
    ReloadFigure(*line, stream);
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(4, 3));
    // The arrow length a new line is saved with, 3.5, replaces the 1 set above.
    EXPECT_EQ(line->ArrowLength, 3.5);
}

// ---- damaged records ------------------------------------------------------------------------------------

std::vector<uint8_t> Nested(int depth)
{
    // A recorder figure holding one child, DEPTH levels deep.
    std::vector<uint8_t> record = RecordBuilder().End().Bytes();
    // Wraps from the inside out and runs depth - 1 times: Nested(1) is the bare innermost record,
    // Nested(3) that record inside two parents.
    for (int i = 1; i < depth; ++i)
        record = RecordBuilder().Byte(92, 1).Block(155, ChildrenBlock({record})).End().Bytes();
    return record;
}

TEST_F(FigureRecord, DamagedRecordsFailCleanly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each starts with a child count: one child of length -5, one of length 1000 with nothing
    // behind it, and a count of 2147483647 with no children at all.
    auto negativeLength = Ints({1, -5});
    auto oversizeLength = Ints({1, 1000});
    auto hugeCount = Ints({0x7FFFFFFF});
    // In the raw rows the four bytes after a block tag are its length: FF FF 00 00 claims 65535
    // with two bytes present, FE FF FF FF is -2, and 9 claims nine with one present. The rows
    // cover both sections, as a cut in the class section has to be noticed as well.
    Case cases[] = {
        {"no BaseEnd", RecordBuilder().Int(24, 1).Bytes()},
        {"class name only", RecordBuilder("TTestRecorder", "").Bytes()},
        {"name without terminator",
         {'T', 'T', 'e', 's', 't', 'R', 'e', 'c', 'o', 'r', 'd', 'e', 'r', 0, 'x'}},
        {"cut integer", RecordBuilder().Raw({24, 1, 0}).Bytes()},
        {"block longer than the record", RecordBuilder().Raw({152, 0xFF, 0xFF, 0, 0, 1, 2}).Bytes()},
        {"negative block length", RecordBuilder().Raw({152, 0xFE, 0xFF, 0xFF, 0xFF}).Bytes()},
        {"negative child length", RecordBuilder().Block(155, negativeLength).End().Bytes()},
        {"oversize child length", RecordBuilder().Block(155, oversizeLength).End().Bytes()},
        {"child count beyond the block", RecordBuilder().Block(155, hugeCount).End().Bytes()},
        {"class section block cut", RecordBuilder().End().Raw({170, 9, 0, 0, 0, 1}).Bytes()},
        {"class section string cut", RecordBuilder().End().Raw({190, 'a', 'b'}).Bytes()},
        {"nested too deeply", Nested(MaxFigureNesting + 1)},
        {"broken picture", RecordBuilder().Block(154, {'B', 'M', 1, 2, 3}).End().Bytes()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the common base is asked for, because the rows fail in different places and need
        // not throw the same class.
        EXPECT_THROW(Read(c.bytes), std::exception);
    }
    // Within the cap nesting reads fine.
    auto deep = Read(Nested(MaxFigureNesting));
    ASSERT_NE(deep, nullptr);
    // Counts the outermost figure, so the total can be compared with MaxFigureNesting itself. One
    // level more is among the failing rows above.
    int levels = 1;
    for (TFigure* f = deep.get(); !f->Children.empty(); f = f->Children[0].get())
        ++levels;
    EXPECT_EQ(levels, MaxFigureNesting);
}

TEST_F(FigureRecord, NestingErrorNamesTheProblem)
{
    try {
        Read(Nested(MaxFigureNesting + 5));
        // Reached only if the read does not throw. An exception of another type passes the catch
        // and fails the test as well.
        FAIL();
    } catch (const EFigureRecordError& e) {
        EXPECT_STREQ(e.what(), SFigureNestingTooDeep);
    }
    // The depth count recovers after the failure.
    EXPECT_NE(Read(Nested(3)), nullptr);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST(FigureRecordText, FieldsThatReadLikeTheMarkerSurviveTheRoundTrip)
{
    // This test does not use the fixture, so it must see to it itself that TLine can be found by
    // name.
    RegisterBaseFigureClasses();
    auto line = TLine::CreateTwoPoint(1, 0, 0, 1, 1, 0, 0, 0, nullptr, true, nullptr);
    // The same text as the end marker, but stored under another tag. A reader that went by the
    // text alone would end the base section too early and take the remaining base properties for
    // those of the class.
    line->SetInfo("BaseEnd");
    line->SetCName("BaseEnd");
    line->SetPictureFile("tile.bmp");
    // Lies in the class section, so it comes back right only if the base section ended at the true
    // marker.
    line->ArrowLength = 6;
    auto bytes = FigureRecordBytes(*line);
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    auto read = ReadFigure(stream, nullptr, nullptr, true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Info(), "BaseEnd");
    EXPECT_EQ(read->CName(), "BaseEnd");
    EXPECT_EQ(read->PictureFile(), "tile.bmp");
    EXPECT_EQ(static_cast<TLine&>(*read).ArrowLength, 6);
    EXPECT_EQ(FigureRecordBytes(*read), bytes);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// A class that keeps the integer nodes of the oldest records, as polylines do.
class TNodeKeeper : public TFigure {
    ORVANE_FIGURE_CLASS(TNodeKeeper)
public:
    using TFigure::TFigure;

protected:
    // Asks the base reader to keep block 151. Without it the block is skipped, as OlderTagsAreRead
    // shows for the recorder.
    bool ReadsOldNodes() const override { return true; }
};
ORVANE_DEFINE_FIGURE_CLASS(TNodeKeeper)

TEST(FigureRecordNodes, OldNodesAreReadForTheClassesThatKeepThemAndNeverPastTheBlock)
{
    // The class exists only in this test, so nothing else registers it, and it is taken out again
    // at the end.
    RegisterFigureClass(TNodeKeeper::Class());
    struct Case {
        int32_t claimed;
        std::vector<int32_t> block;
        std::vector<TPoint> nodes;
    };
    // The smaller of the count and the whole pairs in the block wins. A count of 1 takes only (1,
    // 2) from two pairs; 1000 gets the one full pair of 5, 6, 7 and drops the 7; a negative count
    // gives no nodes.
    const Case cases[] = {
        {2, {1, 2, 3, 4}, {Point(1, 2), Point(3, 4)}},
        {1, {1, 2, 3, 4}, {Point(1, 2)}},
        {1000, {5, 6, 7}, {Point(5, 6)}}, // the count claims more than the block holds
        {-3, {5, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        // Built by hand because Ints takes only a list written out in the code, not a vector.
        TMemoryStream block;
        for (int32_t v : c.block)
            block.WriteInt32(v);
        std::vector<uint8_t> bytes(block.Bytes().begin(), block.Bytes().end());
        auto record =
            RecordBuilder("TNodeKeeper", "n").Int(25, c.claimed).Block(151, bytes).Int(26, 4).End().Bytes();
        auto figure = Read(record);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->OldNodes(), c.nodes);
        // The tag behind the block is read correctly even where nodes were left unread, so the
        // reader goes on from the block's end and not from the last node used.
        EXPECT_EQ(figure->PenWidth, 4);
    }
    UnregisterFigureClass(TNodeKeeper::Class());
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// The object figures are registered by name, and what they write reads back
// and writes the same bytes again.
TEST(FigureRecordObjects, RegisteredAndStable)
{
    RegisterBaseFigureClasses();
    TOwnedFigureList figures;
    auto panel = TTextPanel::Create(DoublePoint(0, 10), DoublePoint(20, 0), nullptr, true, nullptr);
    panel->Text = "panel";
    figures.push_back(std::move(panel));
    auto rich = TRichText::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, nullptr});
    rich->LoadDocument("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\b rich\\par}");
    figures.push_back(std::move(rich));
    auto ole = TOLEObject::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, nullptr});
    ole->Container().SetObject("Orvane.Test", {1, 2, 3});
    figures.push_back(std::move(ole));
    // Recorded into by the canvas below, so it has to be declared outside the inner scope to
    // outlive it.
    TMetafile picture;
    {
        // The braces destroy the canvas before the picture is handed to CreateFromMetafile, so the
        // recording is finished by then.
        TMetafileCanvas canvas(picture, 4, 4);
        canvas.Rectangle(0, 0, 40, 20);
    }
    figures.push_back(TWMFObject::CreateFromMetafile(picture, 0, 0, nullptr, true, nullptr));
    figures.push_back(TMathGraph::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                         {nullptr, true, nullptr}));
    // Runs parallel to the order in which the figures were added; a new figure needs its name at
    // the same place.
    const char* const names[] = {"TTextPanel", "TRichText", "TOLEObject", "TWMFObject", "TMathGraph"};
    for (size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(names[i]);
        TFigure& figure = *figures[i];
        EXPECT_EQ(FindFigureClass(names[i]), figure.FigureClass());
        EXPECT_STREQ(figure.ClassName(), names[i]);
        const std::vector<uint8_t> first = FigureRecordBytes(figure);
        TMemoryStream one{std::span<const uint8_t>(first)};
        auto read = ReadFigure(one, nullptr, nullptr, true);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->ClassName(), names[i]);
        const std::vector<uint8_t> second = FigureRecordBytes(*read);
        TMemoryStream two{std::span<const uint8_t>(second)};
        auto again = ReadFigure(two, nullptr, nullptr, true);
        ASSERT_NE(again, nullptr);
        // The second save is compared with the third, so the check is that a figure which has been
        // through a read no longer changes from save to save.
        EXPECT_EQ(FigureRecordBytes(*again), second);
    }
}

} // namespace
} // namespace orvane::test
