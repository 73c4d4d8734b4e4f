/*
 * Checks how TMFSOle keeps an embedded object: a class name, its bytes and a picture, stored as
 * one byte form and read back. The tests save one container, load the result into another and
 * compare fields, bytes and drawn pixels. They also cover data from other programs, which is held
 * verbatim, damaged forms, which must throw and leave the target as it was, and the messages shown
 * when a user tries to open or insert an object. Small helpers build the pictures, draw a
 * container onto white and patch stored bytes.
 */
#include "platform/OleContainer.h"

#include "platform/Dialogs.h"
#include "platform/MetafileCanvas.h"
#include "platform/QtCanvas.h"
#include "platform/Stream.h"
#include "tests/support/ScriptedDialogs.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using orvane::test::TScriptedDialogs;

namespace {

// A 100 x 100 picture at 4 pixels per millimetre: red top-left quarter, blue bottom-right.
TMetafile quarters()
{
    TMetafile mf;
    mf.Header().Device = {4000, 4000};
    mf.Header().Millimeters = {1000, 1000};
    mf.Header().Micrometers = {1000000, 1000000};
    mf.SetWidth(100);
    mf.SetHeight(100);
    TMetafileCanvas canvas(mf, 4, 4);
    canvas.Pen().Style = psClear;
    canvas.Brush().Color = clRed;
    // With a clear pen a rectangle loses its last row and column, as in GDI, so 51 fills pixels 0
    // to 49 and the blue call fills 50 to 99. The quarters meet without overlapping.
    canvas.Rectangle(0, 0, 51, 51);
    canvas.Brush().Color = clBlue;
    canvas.Rectangle(50, 50, 101, 101);
    canvas.Close();
    return mf;
}

TBitmap stripes()
{
    TBitmap bmp(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            bmp.SetPixel(x, y, x < 4 ? RGB(10, 200, 30) : RGB(250, 240, 5));
    return bmp;
}

// Draws onto white so that untouched pixels can be told from painted ones. Painting is ended
// before the image is handed back.
QImage drawn(const TMFSOle& ole, int w = 200, int h = 100)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    ole.Draw(canvas, {0, 0, w, h});
    canvas.EndPaint();
    return image;
}

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

bool reddish(TColor c)
{
    return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
}

// Writes the low byte first: 100000, or 0x000186A0, becomes A0 86 01 00. There is no bounds check,
// so offset + 4 must not exceed the size of the vector.
void putU32(std::vector<uint8_t>& b, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(OleContainer, MetafileAndBitmapPicturesRoundTripWithTheObjectBytes)
{
    // Zeros in the middle and a 0xFF show that the bytes are kept by length and not cut at a
    // terminator.
    const std::vector<uint8_t> data = {0, 1, 2, 0xFF, 'x', 0, 7};

    TMFSOle a;
    int changes = 0;
    a.OnChange = [&](TMFSOle& sender) {
        EXPECT_EQ(&sender, &a);
        ++changes;
    };
    EXPECT_FALSE(a.HasObject());
    EXPECT_TRUE(a.SaveToBytes().empty());
    a.SetObject("Orvane.Sheet", data);
    a.SetPicture(quarters());
    EXPECT_EQ(changes, 2);

    const std::vector<uint8_t> stored = a.SaveToBytes();
    TMFSOle b;
    b.LoadFromBytes(stored);
    EXPECT_TRUE(b.HasObject());
    EXPECT_FALSE(b.IsForeign());
    EXPECT_EQ(b.ObjectClass(), "Orvane.Sheet");
    EXPECT_EQ(b.ObjectData(), data);
    ASSERT_EQ(b.PictureKind(), opMetafile);
    EXPECT_EQ(b.PictureMetafile()->Records(), a.PictureMetafile()->Records());
    EXPECT_EQ(b.SaveToBytes(), stored) << "saved again unchanged";

    // Drawn from the stored picture, stretched over the rectangle.
    const QImage image = drawn(b);
    // The 100 x 100 picture is doubled in width only: red covers x 0 to 99 and y 0 to 49, so x 90
    // is still red, while (150, 20) falls in the unpainted top-right quarter and stays white.
    EXPECT_TRUE(reddish(at(image, 10, 10)));
    EXPECT_TRUE(reddish(at(image, 90, 40)));
    EXPECT_EQ(at(image, 190, 90), clBlue);
    EXPECT_EQ(at(image, 150, 20), clWhite);
    EXPECT_EQ(image, drawn(a));

    // A bitmap picture replaces the metafile and survives the round trip too.
    b.SetPicture(stripes());
    TMFSOle c;
    c.LoadFromBytes(b.SaveToBytes());
    ASSERT_EQ(c.PictureKind(), opBitmap);
    EXPECT_EQ(c.PictureMetafile(), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.PictureBitmap()->Pixel(x, y), stripes().Pixel(x, y));
    // Each bitmap pixel becomes a 10 x 10 block, so the colours change at x 40; the samples are
    // taken from the middle of the first and last blocks.
    const QImage striped = drawn(c, 80, 40);
    EXPECT_EQ(at(striped, 5, 5), RGB(10, 200, 30));
    EXPECT_EQ(at(striped, 75, 35), RGB(250, 240, 5));

    // Assign copies object and picture; emptying draws nothing and saves nothing.
    TMFSOle d;
    d.Assign(c);
    EXPECT_EQ(d.SaveToBytes(), c.SaveToBytes());
    d.DestroyObject();
    EXPECT_FALSE(d.HasObject());
    EXPECT_TRUE(d.SaveToBytes().empty());
    QImage blank(20, 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(drawn(d, 20, 20), blank);
}

TEST(OleContainer, StreamsReadTheirOwnFormExactlyAndAnotherProgramsFormVerbatim)
{
    TMFSOle a;
    a.SetObject("Paint.Picture", {9, 8, 7});
    a.SetPicture(stripes());

    // Our form stops at its recorded size, leaving what follows.
    TMemoryStream stream;
    a.SaveToStream(stream);
    const int64_t formSize = stream.Size();
    // The marker after the form shows where reading stopped: had LoadFromStream taken the whole
    // stream, ReadUInt32 would not find it.
    stream.WriteUInt32(0xDEADBEEF);
    stream.SetPosition(0);
    TMFSOle b;
    b.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), formSize);
    EXPECT_EQ(stream.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(b.ObjectClass(), "Paint.Picture");

    // Another program's stored object: kept as it came, written back the same,
    // drawn as a labelled frame.
    std::vector<uint8_t> foreign = {'B', 'D', 'O', 'C', 1, 0, 0, 0, 0xD0, 0xCF, 0x11, 0xE0};
    // Since 37 is odd, the first 256 steps give every byte value once. With the 12 bytes above,
    // the object is 512 bytes long.
    for (int i = 0; i < 500; ++i)
        foreign.push_back(static_cast<uint8_t>(i * 37));
    TMemoryStream in(foreign);
    TMFSOle f;
    f.LoadFromStream(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(f.HasObject());
    EXPECT_TRUE(f.IsForeign());
    EXPECT_EQ(f.PictureKind(), opNone);
    EXPECT_EQ(f.FrameLabel(), "Embedded object");
    TMemoryStream out;
    f.SaveToStream(out);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), foreign);

    const QImage frame = drawn(f);
    EXPECT_EQ(at(frame, 0, 50), clGray);
    EXPECT_EQ(at(frame, 199, 50), clGray);
    EXPECT_EQ(at(frame, 100, 0), clGray);
    // Counts the pixels that are not white in an area well away from the border, so the result
    // depends on the text alone and not on exact glyph shapes.
    int text = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 20; x < 180; ++x)
            text += at(frame, x, y) != clWhite;
    EXPECT_GT(text, 30) << "the label is written inside the frame";

    TMFSOle named;
    named.SetObject("Word.Document", {});
    EXPECT_EQ(named.FrameLabel(), "Embedded object (Word.Document)");
}

TEST(OleContainer, DamagedStoredFormsFailClearlyAndChangeNothing)
{
    TMFSOle source;
    source.SetObject("Orvane.Sheet", {1, 2, 3, 4});
    source.SetPicture(quarters());
    const std::vector<uint8_t> good = source.SaveToBytes();
    // Offsets of the form: name length at 16, name at 20, data length at 32,
    // data at 36, picture kind at 40, picture length at 41.
    ASSERT_EQ(good[40], opMetafile);

    struct TCase {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
    };
    // The name Orvane.Sheet has 12 bytes, so it ends at 32, and the four data bytes end at 40. A
    // total of 40 therefore stops just before the picture kind. The lengths near the 32-bit limit
    // test overflow: 36 + 0xFFFFFFF0 wraps to 20 in 32 bits and would pass a plain check against
    // the size. The picture bytes start at 45.
    const TCase cases[] = {
        {"version", [](auto& b) { putU32(b, 8, 2); }},
        {"total past the end", [](auto& b) { putU32(b, 12, static_cast<uint32_t>(b.size() + 1)); }},
        {"total below the header", [](auto& b) { putU32(b, 12, 4); }},
        {"total short of the fields", [](auto& b) { putU32(b, 12, 40); }},
        {"total beyond the fields", [](auto& b) { b.push_back(0); putU32(b, 12, static_cast<uint32_t>(b.size())); }},
        {"name too long", [](auto& b) { putU32(b, 16, 100000); }},
        {"name past the end", [](auto& b) { putU32(b, 16, 250); }},
        {"data length huge", [](auto& b) { putU32(b, 32, 0xFFFFFFF0u); }},
        {"picture kind", [](auto& b) { b[40] = 7; }},
        {"no picture but bytes", [](auto& b) { b[40] = opNone; }},
        {"picture as bitmap", [](auto& b) { b[40] = opBitmap; }},
        {"picture length huge", [](auto& b) { putU32(b, 41, 0xFFFFFFFFu); }},
        {"picture bytes", [](auto& b) { b[45] ^= 0xFF; b[46] ^= 0xFF; }},
    };

    TMFSOle target;
    target.SetObject("Kept", {42});
    int changes = 0;
    // The handler is set only after the target has its content, so the count stays 0 as long as no
    // failed load reports a change.
    target.OnChange = [&](TMFSOle&) { ++changes; };
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(target.ObjectClass(), "Kept") << what;
        EXPECT_EQ(target.ObjectData(), std::vector<uint8_t>{42}) << what;
        EXPECT_EQ(changes, 0) << what;
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.Damage(bytes);
        EXPECT_THROW(target.LoadFromBytes(bytes), EOleError) << c.Name;
        unchanged(c.Name);
        TMemoryStream stream(bytes);
        EXPECT_THROW(target.LoadFromStream(stream), EOleError) << c.Name;
        // A failed load must leave the stream where it started, so the caller can still read the
        // same bytes.
        EXPECT_EQ(stream.Position(), 0) << c.Name;
        unchanged(c.Name);
    }
    // Every cut of our form fails (shorter than the signature it is just bytes).
    for (size_t cut = 8; cut < good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(target.LoadFromBytes(bytes), EOleError) << cut;
    }
    unchanged("cuts");
    // Empty input is an error too; it is not taken as a foreign object of no bytes.
    EXPECT_THROW(target.LoadFromBytes(nullptr, 0), EOleError);
    TMemoryStream empty;
    EXPECT_THROW(target.LoadFromStream(empty), EOleError);
    unchanged("empty");
}

TEST(OleContainer, ActivatingTellsTheUserItCannotBeEditedHere)
{
    auto script = std::make_unique<TScriptedDialogs>();
    // Moving the unique_ptr into the guard empties script but leaves the dialogs object at its
    // address, so this reference still reads the recorded calls.
    TScriptedDialogs& dialogs = *script;
    // One answer each for DoVerb and InsertObjectDialog; ObjectVerbs and UpdateObject must not ask
    // anything, which the count of two calls below confirms.
    dialogs.AnswerMessage(IDOK);
    dialogs.AnswerMessage(IDOK);
    TDialogsOverride guard(std::move(script));

    TMFSOle ole;
    ole.SetObject("Word.Document", {1, 2, 3});
    ole.SetPicture(quarters());
    const std::vector<uint8_t> before = ole.SaveToBytes();
    int changes = 0;
    ole.OnChange = [&](TMFSOle&) { ++changes; };

    EXPECT_TRUE(ole.ObjectVerbs().empty());
    EXPECT_FALSE(ole.DoVerb(0));
    EXPECT_FALSE(ole.InsertObjectDialog());
    ole.UpdateObject();

    ASSERT_EQ(dialogs.Calls().size(), 2u);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dialogs.Calls()[0].Kind, TScriptedDialogs::dkMessage);
    EXPECT_EQ(dialogs.Calls()[0].Caption, "Embedded Object");
    EXPECT_EQ(dialogs.Calls()[0].Text,
              "Embedded objects cannot be opened or edited on this system. "
              "The object is kept as it was saved and drawn from its last picture.");
    EXPECT_EQ(dialogs.Calls()[0].Flags, uint32_t(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(dialogs.Calls()[1].Text, "Embedded objects cannot be inserted on this system.");
    EXPECT_EQ(ole.SaveToBytes(), before);
    EXPECT_EQ(changes, 0);
}
