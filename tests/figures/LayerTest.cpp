/*
 * Checks how a layer is created, set, stored and read back as a tagged record, and how a handle
 * point answers hit tests. The layer tests push fields or hand-written bytes through
 * TLayer::WriteLayer or readLayer and compare the fields, the bytes and the event log.
 * LayerDrawing plays the host that the layer code calls on init, save and load; each test builds
 * its own, so no log carries over. The handle tests need neither stream nor drawing.
 */
#include "tests/support/FakeDrawing.h"

#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace orvane;

namespace {

// The test drawing, answering the layer events: it logs them, writes
// SaveData into the stream it is given and keeps the bytes it is handed on load.
class LayerDrawing : public test::FakeDrawing {
public:
    std::vector<std::string> Log;
    std::vector<uint8_t> SaveData;
    std::vector<std::vector<uint8_t>> Loaded;
    std::function<void(TLayer*)> OnInit;

    void FireLayerInitData(TLayer* layer) override
    {
        Log.push_back("Init");
        if (OnInit)
            OnInit(layer);
    }
    void FireLayerSaveData(TLayer*, TMemoryStream& stream) override
    {
        Log.push_back("Save");
        // With SaveData empty this writes no bytes, which is how a test plays a host that has
        // nothing to store.
        stream.WriteBuffer(SaveData.data(), static_cast<int64_t>(SaveData.size()));
    }
    void FireLayerLoadData(TLayer*, TMemoryStream& stream) override
    {
        Log.push_back("Load");
        // The host gets its block in a stream positioned at the first byte, not the layer's record
        // somewhere in the middle.
        EXPECT_EQ(stream.Position(), 0);
        // Takes the whole stream, so bytes of neighbouring tags would show up here.
        Loaded.emplace_back(stream.Bytes().begin(), stream.Bytes().end());
    }
};

struct HostData : TLayerObject {
    int Value = 0;
};

std::vector<uint8_t> bytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

// Bytes of a tagged record built by a writer.
std::vector<uint8_t> record(const std::function<void(TStream&)>& write)
{
    TMemoryStream s;
    write(s);
    return bytesOf(s);
}

// Also checks that the reader used up the whole record, so a tag skipped with the wrong size is
// noticed. That check is an EXPECT because the ASSERT macros need a function returning void.
std::unique_ptr<TLayer> readLayer(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr,
                                  TQVDrawEngine* engine = nullptr)
{
    TMemoryStream s(bytes);
    // ReadLayer takes the engine before the drawing, the reverse of this helper's parameters.
    auto layer = TLayer::ReadLayer(s, engine, drawing);
    EXPECT_TRUE(s.AtEnd());
    return layer;
}

} // namespace

// ---- layers ------------------------------------------------------------------

TEST(Layer, CreateGivesTheDefaults)
{
    TLayer layer("Walls");
    EXPECT_EQ(layer.Name, "Walls");
    EXPECT_TRUE(layer.Objects.empty());
    EXPECT_EQ(layer.Mode, 0);
    EXPECT_EQ(layer.Engine, nullptr);
    EXPECT_FALSE(layer.UserData);
    EXPECT_EQ(layer.DefaultPenColor, 0);
    EXPECT_EQ(layer.DefaultBrushColor, 255);
    EXPECT_EQ(layer.DefaultTextColor, 0);
    EXPECT_EQ(layer.LayerText, "");
    EXPECT_EQ(layer.LayerParam, 0);
    EXPECT_EQ(layer.WorkWidth, 0);
    EXPECT_EQ(layer.WorkHeight, 0);
    // A layer is found through its handle while it lives.
    const THandle h = layer.Handle();
    EXPECT_NE(h, 0u);
    EXPECT_EQ(HandleRegistry::Find<TLayer>(h), &layer);
}

// The limit has to hold on all three ways in: constructor, text setter and record reader. The long
// row has nineteen two-byte sequences and one of three bytes, so its twenty characters take 41
// bytes; a cut after 20 bytes would keep just ten.
TEST(Layer, NamesAreCutToTwentyCharacters)
{
    const struct {
        const char* Given;
        const char* Kept;
    } rows[] = {
        {"", ""},
        {"12345678901234567890", "12345678901234567890"},
        {"123456789012345678901", "12345678901234567890"},
        // Whole characters: twenty of them, however many bytes.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xE2\x82\xAC!",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xE2\x82\xAC"},
        // A sequence cut off by the end of the text stays as it is.
        {"abc\xE2\x82", "abc\xE2\x82"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TLayer(row.Given).Name, row.Kept);
        TLayer layer;
        layer.SetTextProperty(ltName, row.Given);
        EXPECT_EQ(layer.Name, row.Kept);
        // Reading cuts too.
        auto read = readLayer(record([&](TStream& s) { WriteTaggedString(180, s, row.Given); }));
        EXPECT_EQ(read->Name, row.Kept);
    }
}

// Pins the record: tag 180 with the name and a closing 0, tag 181 with the text, tag 90 with the
// mode, then tags 21, 22 and 23 as four bytes, lowest first. Name, text and mode are written even
// when empty or 0, the three integers only when they are not 0.
TEST(Layer, GoldenRecordBytes)
{
    struct Row {
        const char* Case;
        std::function<void(TLayer&)> Set;
        std::vector<uint8_t> Bytes;
    };
    // The width 297 is 0x129 and so appears as 0x29, 0x01, 0, 0; the parameter -2 is 0xFE followed
    // by three 0xFF.
    const std::vector<Row> rows = {
        {"new layer", [](TLayer&) {}, {180, 'L', '1', 0, 181, 0, 90, 0}},
        {"page width only", [](TLayer& l) { l.WorkWidth = 297; },
         {180, 'L', '1', 0, 181, 0, 90, 0, 22, 0x29, 0x01, 0, 0}},
        {"every field",
         [](TLayer& l) {
             l.LayerText = "t";
             l.Mode = 2;
             l.LayerParam = -2;
             l.WorkWidth = 420;
             l.WorkHeight = 297;
         },
         {180, 'L', '1', 0, 181, 't', 0, 90, 2, 21, 0xFE, 0xFF, 0xFF, 0xFF, 22, 0xA4, 0x01, 0, 0, 23, 0x29, 0x01, 0,
          0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        TLayer layer("L1");
        row.Set(layer);
        TMemoryStream s;
        TLayer::WriteLayer(layer, s, nullptr);
        EXPECT_EQ(bytesOf(s), row.Bytes);

        // And back.
        auto back = readLayer(row.Bytes);
        // Tags left out must come back as defaults: in the width-only row LayerParam and
        // WorkHeight are 0 with no tag 21 or 23 to say so.
        EXPECT_EQ(back->Name, layer.Name);
        EXPECT_EQ(back->LayerText, layer.LayerText);
        EXPECT_EQ(back->Mode, layer.Mode);
        EXPECT_EQ(back->LayerParam, layer.LayerParam);
        EXPECT_EQ(back->WorkWidth, layer.WorkWidth);
        EXPECT_EQ(back->WorkHeight, layer.WorkHeight);
    }
}

TEST(Layer, ReadingAGrayedLayerAndItsEngine)
{
    TQVDrawEngine engine;
    // The record holds nothing but the mode; a missing name is no error. The engine is not in the
    // record, the layer just keeps the pointer it is given.
    auto layer = readLayer({90, 2}, nullptr, &engine);
    EXPECT_EQ(layer->Mode, lmGrayed);
    EXPECT_EQ(layer->Engine, &engine);
    EXPECT_EQ(layer->Name, "");
}

// The reader must know the payload size even of tags it does not use, or it loses its place.
// Several payloads consist of known tag numbers: 0x5A5A5AB4 lies in the stream as 180, 90, 90, 90,
// and the block 180, 'x', 0 is a complete name. Skipping too little could therefore overwrite a
// field checked below.
TEST(Layer, UnknownTagsOfEverySizeAreSkipped)
{
    const struct {
        const char* Range;
        std::function<void(TStream&)> Write;
    } rows[] = {
        {"no payload, low", [](TStream& s) { WriteTaggedData(5, s, nullptr, 0); }},
        {"integer", [](TStream& s) { WriteTaggedInt(45, s, 0x5A5A5AB4); }},
        {"byte", [](TStream& s) { WriteTaggedByte(100, s, 180); }},
        {"two bytes", [](TStream& s) { WriteTaggedWord(125, s, 0xB4B4); }},
        {"two bytes, last", [](TStream& s) { WriteTaggedWord(149, s, 0x00B5); }},
        {"block", [](TStream& s) { const uint8_t b[] = {180, 'x', 0}; WriteTaggedBlock(170, s, b, 3); }},
        {"string", [](TStream& s) { WriteTaggedString(200, s, "\xB4zz"); }},
        {"double", [](TStream& s) { WriteTaggedDouble(230, s, -1.0 / 3); }},
        {"double, first", [](TStream& s) { WriteTaggedDouble(220, s, 1e300); }},
        {"no payload, high", [](TStream& s) { WriteTaggedData(250, s, nullptr, 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Range);
        LayerDrawing drawing;
        auto bytes = record([&](TStream& s) {
            WriteTaggedString(180, s, "Name");
            row.Write(s);
            WriteTaggedString(181, s, "after");
            WriteTaggedByte(90, s, 1);
            WriteTaggedInt(23, s, 99);
        });
        auto layer = readLayer(bytes, &drawing);
        EXPECT_EQ(layer->Name, "Name");
        EXPECT_EQ(layer->LayerText, "after");
        EXPECT_EQ(layer->Mode, lmHidden);
        EXPECT_EQ(layer->WorkHeight, 99);
        EXPECT_EQ(drawing.Log, std::vector<std::string>{"Init"});
    }
}

// The bad rows, in order: a block of 10 with 3 bytes left, one of 0x7FFFFFFF with 1 left, one of
// length -1, a length field cut short, a name without its closing 0, an integer of two bytes, and
// a double of seven.
TEST(Layer, UserDataBlockIsBounded)
{
    // A block that claims more than the record holds, or a negative length,
    // is refused; nothing reaches the host.
    const std::vector<std::vector<uint8_t>> bad = {
        {90, 1, 151, 10, 0, 0, 0, 1, 2, 3},
        {151, 0xFF, 0xFF, 0xFF, 0x7F, 1},
        {151, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2},
        {151, 3, 0},
        {180, 'a', 'b'},
        {22, 1, 2},
        {230, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& bytes : bad) {
        LayerDrawing drawing;
        TMemoryStream s(bytes);
        EXPECT_THROW(TLayer::ReadLayer(s, nullptr, &drawing), ETaggedStreamError);
        // The init event may have been logged before the error; only a load event is ruled out.
        for (const auto& e : drawing.Log)
            EXPECT_NE(e, "Load");
    }
    // A block that ends exactly with the record is handed over whole.
    LayerDrawing drawing;
    auto layer = readLayer({151, 3, 0, 0, 0, 7, 8, 9}, &drawing);
    ASSERT_EQ(drawing.Loaded.size(), 1u);
    EXPECT_EQ(drawing.Loaded[0], (std::vector<uint8_t>{7, 8, 9}));
}

TEST(Layer, EventsFireInOrderAndOnlyForTheirTags)
{
    LayerDrawing drawing;
    // The host attaches its object on Init, before any property is read.
    drawing.OnInit = [&](TLayer* layer) {
        EXPECT_EQ(layer->Name, "");
        layer->UserData = std::make_unique<HostData>();
    };
    auto bytes = record([](TStream& s) {
        WriteTaggedString(180, s, "Host");
        const uint8_t other[] = {1, 2};
        // Tags 150 and 152 are blocks too and enclose 151, so anything looser than an exact match
        // would give extra load events.
        WriteTaggedBlock(150, s, other, 2);
        const uint8_t mine[] = {4, 5, 6};
        WriteTaggedBlock(151, s, mine, 3);
        WriteTaggedBlock(152, s, other, 2);
        // A block of length 0 still counts: the host is called with an empty stream.
        WriteTaggedBlock(151, s, mine, 0);
    });
    auto layer = readLayer(bytes, &drawing);
    EXPECT_EQ(drawing.Log, (std::vector<std::string>{"Init", "Load", "Load"}));
    ASSERT_EQ(drawing.Loaded.size(), 2u);
    EXPECT_EQ(drawing.Loaded[0], (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_TRUE(drawing.Loaded[1].empty());
    EXPECT_TRUE(layer->UserData);

    // Without a drawing nothing fires and the blocks are skipped.
    auto plain = readLayer(bytes);
    EXPECT_EQ(plain->Name, "Host");
}

// A save event needs both a UserData and a drawing, and even then tag 151 appears only if the host
// wrote something: three bytes give 151, the length 3 in four bytes, then the data.
TEST(Layer, UserDataIsStoredOnlyWhenTheHostWritesSome)
{
    struct Row {
        const char* Case;
        bool WithUserData;
        bool WithDrawing;
        std::vector<uint8_t> HostWrites;
        std::vector<std::string> Log;
        std::vector<uint8_t> Tail; // after the mode
    };
    const std::vector<Row> rows = {
        {"host writes", true, true, {1, 2, 3}, {"Save"}, {151, 3, 0, 0, 0, 1, 2, 3}},
        {"host writes nothing", true, true, {}, {"Save"}, {}},
        {"no user data", false, true, {1}, {}, {}},
        {"no drawing", true, false, {1}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        LayerDrawing drawing;
        drawing.SaveData = row.HostWrites;
        TLayer layer("");
        if (row.WithUserData)
            layer.UserData = std::make_unique<HostData>();
        TMemoryStream s;
        TLayer::WriteLayer(layer, s, row.WithDrawing ? &drawing : nullptr);
        EXPECT_EQ(drawing.Log, row.Log);
        std::vector<uint8_t> expected = {180, 0, 181, 0, 90, 0};
        expected.insert(expected.end(), row.Tail.begin(), row.Tail.end());
        EXPECT_EQ(bytesOf(s), expected);
    }
}

TEST(Layer, IntegerAndTextSettersIgnoreOtherTags)
{
    TLayer layer("keep");
    // 20, 24, 89 and 91 are the direct neighbours of the known tags 21 to 23 and 90, where a range
    // one too wide would show.
    for (uint8_t tag : {20, 24, 89, 91, 119})
        layer.SetIntProperty(tag, 5);
    for (uint8_t tag : {182, 219})
        layer.SetTextProperty(tag, "x");
    EXPECT_EQ(layer.Name, "keep");
    EXPECT_EQ(layer.Mode, 0);
    EXPECT_EQ(layer.LayerParam, 0);
    EXPECT_EQ(layer.WorkWidth, 0);
    EXPECT_EQ(layer.WorkHeight, 0);
    EXPECT_EQ(layer.LayerText, "");
}

// ---- handles -----------------------------------------------------------------

TEST(ModPoint, CreateSetsFieldsAndDefaults)
{
    // The last four arguments are X, Y, the index and then Z, so 7 is the Index and 0.25 goes into
    // the Point.
    TModPoint h(nullptr, hkGroup, 2, 0x0000FF, 3.0, 10.5, -4, 7, 0.25);
    EXPECT_EQ(h.Point, DoublePoint3(10.5, -4, 0.25));
    EXPECT_EQ(h.Kind, 6);
    EXPECT_EQ(h.Shape, 2);
    EXPECT_EQ(h.Color, 0x0000FF);
    EXPECT_EQ(h.Size, 3.0);
    EXPECT_EQ(h.Index, 7);
    EXPECT_EQ(h.Figure, nullptr);
    EXPECT_EQ(h.DeviceX, 0);
    EXPECT_EQ(h.DeviceY, 0);
    EXPECT_EQ(h.DetailX, 0);
    EXPECT_EQ(h.DetailY, 0);
    EXPECT_FALSE(h.Hidden);
    EXPECT_FALSE(h.Blink);
    EXPECT_TRUE(h.Visible);
}

TEST(ModPoint, HandleKindsInUse)
{
    const struct {
        THandleKind Kind;
        int Value;
    } rows[] = {{hkPoint, 0},  {hkRadius, 1},        {hkLineEnd, 2},    {hkNode, 3},
                {hkBox, 4},    {hkGroup, 6},         {hkAxis, 8},       {hkCurveControl, 12},
                {hkArcMiddle, 14}, {hkRotateCorner, 15}, {hkRotateCentre, 16}};
    for (const auto& row : rows)
        EXPECT_EQ(static_cast<int>(row.Kind), row.Value);
}

TEST(ModPoint, BoxTestsIncludeTheEdges)
{
    TModPoint h(nullptr, hkNode, 0, 0, 3.0, 10, 20, 1, 0);
    h.DeviceX = 100;
    h.DeviceY = 200;
    h.DetailX = -5;
    h.DetailY = 5;
    const struct {
        double X, Y, Tol;
        bool Hit;
    } world[] = {
        {10, 20, 0, true},   {12, 22, 2, true},     {8, 18, 2, true},  {12.0001, 20, 2, false},
        {10, 17.99, 2, false}, {10, 20, -1, false},
    };
    for (const auto& r : world)
        EXPECT_EQ(h.HitTest(r.X, r.Y, r.Tol), r.Hit) << r.X << ", " << r.Y << " tol " << r.Tol;
    const struct {
        int X, Y, Tol;
        bool Hit;
    } device[] = {{103, 197, 3, true}, {104, 200, 3, false}, {100, 196, 3, false}, {100, 200, 0, true}};
    for (const auto& r : device) {
        EXPECT_EQ(h.HitTestDevice(r.X, r.Y, r.Tol), r.Hit) << r.X << ", " << r.Y;
        // The detail position is (-5, 5) against (100, 200) on the device, so a probe moved by
        // -105 and -195 must get the same answer.
        EXPECT_EQ(h.HitTestDetail(r.X - 105, r.Y - 195, r.Tol), r.Hit) << r.X << ", " << r.Y;
    }
    // Positions at the ends of the integer range do not wrap around.
    h.DeviceX = INT_MAX;
    h.DeviceY = INT_MIN;
    EXPECT_TRUE(h.HitTestDevice(INT_MAX, INT_MIN, 3));
    // The true distance is 4294967295 on each axis; wrapped to 32 bits it would shrink to 1 and
    // pass the tolerance of 3.
    EXPECT_FALSE(h.HitTestDevice(INT_MIN, INT_MAX, 3));
    // X is just in reach, but Y is 2147483648 away, one more than the largest tolerance and more
    // than an int can hold.
    EXPECT_FALSE(h.HitTestDevice(0, 0, INT_MAX));
}

TEST(ModPoint, HiddenHandleIsFoundOnlyInTheDetailWindow)
{
    TModPoint h(nullptr, hkBox, 0, 0, 3.0, 1, 1, 1, 0);
    h.DeviceX = h.DetailX = 50;
    h.DeviceY = h.DetailY = 60;
    h.Hidden = true;
    // Both probes lie right on the handle, so nothing but Hidden can explain the misses.
    EXPECT_FALSE(h.HitTest(1, 1, 3));
    EXPECT_FALSE(h.HitTestDevice(50, 60, 3));
    EXPECT_TRUE(h.HitTestDetail(50, 60, 3));
}
