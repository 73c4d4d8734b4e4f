// The embedded object figure: a new empty box, the stored object written back
// byte for byte (our own form and another program's), editing that only
// says it cannot be done here, drawing the object's last picture into the box
// through a metafile, the dashed frame, copies and damaged stored objects.

#include "tests/support/FakeDrawing.h"

#include "figures/BoxMetafile.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/OLEObject.h"
#include "geometry/TaggedStream.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Metafile.h"
#include "platform/OleContainer.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::test {
namespace {

// A green bitmap picture.
TBitmap GreenPicture()
{
    // The colour is used by neither the pen nor the background in these tests, so a pixel of it in
    // the drawing can only come from this picture.
    TBitmap picture(16, 8);
    picture.Canvas().Brush().Color = clLime;
    picture.Canvas().FillRect({0, 0, 16, 8});
    return picture;
}

// Gives each test a fake drawing and the registered figure classes. The helpers place a box, cut
// the stored object out of a figure's record, and send a figure through its record and back.
class OLEObjectTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    // The brush is clear, so the rectangle itself paints nothing inside the box and whatever
    // appears there comes from the object's picture.
    TOLEObject* AddBox(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(TOLEObject::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, psSolid, 0},
                                              {bsClear, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing}));
    }

    // The bytes of the record's tag 150, or nothing.
    static std::optional<std::vector<uint8_t>> StoredObject(TOLEObject& figure)
    {
        TMemoryStream rectangle;
        // The qualified call writes only the rectangle's part of the record. The full record
        // begins with a part of the same size, so that size marks where the figure's own tagged
        // properties start.
        figure.TRectangle::SaveToStream(rectangle);
        const std::vector<uint8_t> whole = FigureRecordBytes(figure);
        TMemoryStream own{std::vector<uint8_t>(whole.begin() + rectangle.Size(), whole.end())};
        std::optional<std::vector<uint8_t>> found;
        TTaggedProperty property;
        // Reads to the end of the properties, so if the tag occurred twice the last block would
        // count. Having no such tag gives an empty optional, which is different from a tag with an
        // empty block.
        while (ReadTaggedProperty(own, property)) {
            if (property.Tag == TOLEObject::tagObject)
                found = std::vector<uint8_t>(property.Block.begin(), property.Block.end());
        }
        return found;
    }

    // The target drawing may be null, which reads the figure without any drawing behind it.
    std::unique_ptr<TFigure> ReadBack(TFigure& figure, TDrawingServices* into)
    {
        TMemoryStream stream;
        figure.SaveToStream(stream);
        stream.SetPosition(0);
        return ReadFigure(stream, nullptr, into, true);
    }
};

TEST_F(OLEObjectTest, NewBoxIsEmptyAndStoresNoObject)
{
    const TFigureClass& cls = TOLEObject::Class();
    EXPECT_EQ(cls.ShapeKind(), skBox);
    auto tracer = cls.CreateTracer(10, 60);
    ASSERT_NE(tracer, nullptr);
    // Sets the corner opposite the start (10, 60) directly, without a simulated mouse move.
    tracer->SetPointAt(3, DoublePoint(60, 20));
    auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    auto* box = dynamic_cast<TOLEObject*>(figure.get());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Container().HasObject());
    EXPECT_FALSE(box->Container().Visible);
    EXPECT_EQ(box->Container().Name, box->Name);
    EXPECT_EQ(box->PenColor, drawing.defaultPenColor);
    EXPECT_EQ(box->GetPointAt(3), DoublePoint(60, 20));
    std::string name;
    box->GetTypeName(name);
    EXPECT_EQ(name, "OLEObject");

    // An empty box leaves the tag out altogether instead of writing a block of length zero.
    EXPECT_FALSE(StoredObject(*box).has_value());
    auto back = ReadBack(*box, &drawing);
    ASSERT_NE(dynamic_cast<TOLEObject*>(back.get()), nullptr);
    EXPECT_FALSE(static_cast<TOLEObject&>(*back).Container().HasObject());
}

TEST_F(OLEObjectTest, StoredObjectsAreWrittenBackByteForByte)
{
    TMFSOle ours;
    ours.SetObject("Orvane.Sheet", {1, 2, 3, 4, 5});
    ours.SetPicture(GreenPicture());
    const std::vector<uint8_t> foreign = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1,
                                          0,    0,    0,    0,    7,    7,    7};
    // One block in our own form and one that only has to be kept as it is. Both go through the
    // same steps, so neither may be normalised or rewritten on the way.
    const std::vector<uint8_t> stored[] = {ours.SaveToBytes(), foreign};
    for (const std::vector<uint8_t>& bytes : stored) {
        SCOPED_TRACE(bytes.size());
        TOLEObject* box = AddBox(10, 60, 60, 20);
        box->Container().LoadFromBytes(bytes);
        // Compares an optional with the bytes, so a missing tag fails here just as changed bytes
        // do.
        EXPECT_EQ(StoredObject(*box), bytes);
        // Reading has to work with and without a drawing. The casts give both entries the same
        // pointer type, which the braced list needs.
        for (TDrawingServices* into :
             {static_cast<TDrawingServices*>(&drawing), static_cast<TDrawingServices*>(nullptr)}) {
            auto figure = ReadBack(*box, into);
            auto* back = dynamic_cast<TOLEObject*>(figure.get());
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(back->Container().HasObject());
            EXPECT_EQ(back->Container().SaveToBytes(), bytes);
            EXPECT_EQ(StoredObject(*back), bytes);
        }
        auto clone = box->Clone();
        EXPECT_EQ(static_cast<TOLEObject&>(*clone).Container().SaveToBytes(), bytes);
    }
}

TEST_F(OLEObjectTest, EditingSaysItCannotBeDoneHereAndChangesNothing)
{
    TOLEObject* empty = AddBox(10, 60, 60, 20);
    TOLEObject* full = AddBox(10, 60, 60, 20);
    full->Container().SetObject("Word.Document", {9, 9});
    const std::vector<uint8_t> before = full->Container().SaveToBytes();
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *script;
    // One answer for each of the two boxes that will ask. The box without a drawing further down
    // has none waiting, since it must not open a message.
    dialogs.AnswerMessage(IDOK);
    dialogs.AnswerMessage(IDOK);
    TDialogsOverride override(std::move(script));
    EXPECT_EQ(empty->Edit(), 0);
    EXPECT_EQ(full->Edit(), 0);
    EXPECT_FALSE(empty->Container().HasObject());
    EXPECT_EQ(full->Container().SaveToBytes(), before);
    ASSERT_EQ(dialogs.Calls().size(), 2u);
    // The empty box gets the message about inserting and the full one the message about
    // activating. The calls are recorded in the order of the two Edit calls.
    EXPECT_EQ(dialogs.Calls()[0].Text, TMFSOle::InsertMessage);
    EXPECT_EQ(dialogs.Calls()[1].Text, TMFSOle::ActivateMessage);

    // Without a drawing nothing is asked.
    auto loose = TOLEObject::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                    {nullptr, true, nullptr});
    EXPECT_EQ(loose->Edit(), 0);
    EXPECT_EQ(dialogs.Calls().size(), 2u);
}

TEST_F(OLEObjectTest, DrawsTheLastPictureIntoTheBoxWithADashedFrame)
{
    TOLEObject* box = AddBox(10, 60, 60, 20);
    box->Container().SetObject("Paint.Picture", {1});
    box->Container().SetPicture(GreenPicture());
    box->Draw(drawing.engine, false);
    // Columns 40..240, rows 60..220; the picture fills the box (less the
    // metafile's one-unit border).
    EXPECT_EQ(drawing.Pixel(140, 140), clLime);
    // Close to the upper left corner of the box. A picture of 16 by 8 pixels drawn unstretched in
    // the middle would not reach this far.
    EXPECT_EQ(drawing.Pixel(60, 80), clLime);
    // Ten pixels outside the left edge, and the next check ten outside the right one: the picture
    // must not spill over the box.
    EXPECT_EQ(drawing.Pixel(30, 140), clWhite);
    EXPECT_EQ(drawing.Pixel(250, 140), clWhite);
    // The box is 50 by 40, at four units each plus one: 50 * 4 + 1 = 201 and 40 * 4 + 1 = 161.
    EXPECT_NEAR(box->Metafile().Width(), 201, 1);
    EXPECT_NEAR(box->Metafile().Height(), 161, 1);
    EXPECT_TRUE(box->HitTest(35, 40));
    EXPECT_FALSE(box->HitTest(65, 40));

    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};
    // From here on the calls matter instead of the pixels, so the engine is switched to a recorder
    // only after the pixel checks.
    drawing.engine.SetCanvas(recorder);
    box->DrawDecorations(drawing.engine);
    const TCanvasCall* frame = recorder.Last("Polygon");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pen.Color, clRed);
    EXPECT_EQ(frame->pen.Style, psDash);
    EXPECT_EQ(frame->brush.Style, bsClear);

    // A rubber band is the rectangle's outline, in XOR.
    recorder.Clear();
    auto band = TOLEObject::Create(DoublePoint(10, 60), DoublePoint(60, 20), {1, psDash, TracerColor},
                                   {bsClear, 0xFFFFFF}, {nullptr, false, nullptr});
    band->Draw(drawing.engine, false);
    ASSERT_EQ(recorder.Count("Polygon"), 1u);
    // Drawing in XOR a second time at the same place restores the pixels, which lets a rubber band
    // be moved without repainting what lies under it.
    EXPECT_EQ(recorder.Last("Polygon")->pen.Mode, pmXor);
    recorder.Clear();
    // The dashed frame is left to figures placed in a drawing; the band already shows its outline.
    band->DrawDecorations(drawing.engine);
    EXPECT_EQ(recorder.Count("Polygon"), 0u);
}

TEST_F(OLEObjectTest, CloneKeepsTheObjectAndThePlacement)
{
    TOLEObject* box = AddBox(10, 60, 60, 20);
    box->Container().SetObject("Orvane.Sheet", {4, 5, 6});
    // Turning the box gives it an angle and a rotation centre, so the clone has more to carry over
    // than four upright corners.
    box->Rotate(DoublePoint(0, 0), 0.5);
    auto figure = box->Clone();
    auto* copy = dynamic_cast<TOLEObject*>(figure.get());
    ASSERT_NE(copy, nullptr);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(copy->GetPointAt(i), box->GetPointAt(i));
        EXPECT_EQ(copy->GetBasePoint(i), box->GetBasePoint(i));
    }
    EXPECT_EQ(copy->RotationAngle(), box->RotationAngle());
    EXPECT_EQ(copy->RotationCentre, box->RotationCentre);
    EXPECT_EQ(copy->Container().ObjectClass(), "Orvane.Sheet");
    EXPECT_EQ(copy->Container().ObjectData(), (std::vector<uint8_t>{4, 5, 6}));
    // The container has to be named after the copy that holds it, so it is compared with the
    // copy's own name.
    EXPECT_EQ(copy->Container().Name, copy->Name);
}

TEST_F(OLEObjectTest, DamagedStoredObjectsFailTheRecord)
{
    TMFSOle ours;
    ours.SetObject("Orvane.Sheet", {1, 2, 3, 4, 5});
    std::vector<uint8_t> damaged = ours.SaveToBytes();
    damaged[8] = 2; // an unknown version of our form
    // The box is empty, so its record has no object tag of its own. The damaged block appended
    // below is then the only one the reader meets.
    auto box = TOLEObject::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, &drawing});
    TMemoryStream stream;
    box->SaveToStream(stream);
    WriteTaggedBlock(TOLEObject::tagObject, stream, damaged.data(), int64_t(damaged.size()));
    stream.SetPosition(0);
    // An unreadable object has to stop the whole figure. Giving back an empty box instead would
    // lose the object unnoticed at the next save.
    EXPECT_THROW(ReadFigure(stream, nullptr, &drawing, true), EFigureRecordError);

    // An empty block is an empty box.
    TMemoryStream empty;
    box->SaveToStream(empty);
    WriteTaggedBlock(TOLEObject::tagObject, empty, nullptr, 0);
    empty.SetPosition(0);
    auto figure = ReadFigure(empty, nullptr, &drawing, true);
    ASSERT_NE(dynamic_cast<TOLEObject*>(figure.get()), nullptr);
    EXPECT_FALSE(static_cast<TOLEObject&>(*figure).Container().HasObject());
}

// The box metafile's side of a figure of any size: sides past the 32-bit
// range saturate (they once wrapped round to nothing), no number is 0.
TEST(BoxMetafile, SidesSaturateAtTheEndsOfTheRange)
{
    // The side is four units per length plus one, so 10 gives 41 and 0 gives 1. For 1e9 the result
    // of about 4e9 passes INT32_MAX, and 1e19 passes even the 64-bit range, so the limit has to be
    // applied before converting to an integer. A negative result gives 0, and so does infinity,
    // which is not treated as a very large length.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double length;
        int units;
    } cases[] = {
        {0, 1}, {10, 41}, {-5, 0}, {1e9, INT32_MAX}, {1e19, INT32_MAX}, {1e300, INT32_MAX},
        {inf, 0}, {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxMetafileUnits(c.length), c.units) << c.length;
}

} // namespace
} // namespace orvane::test
