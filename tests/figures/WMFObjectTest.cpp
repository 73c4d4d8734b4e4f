// The metafile figure: placing a picture from a file or from memory by its
// frame, the metafile tool, drawing (with and without frame), turning and
// mirroring, the popup item that imports the picture, copies and the record
// with the picture's bytes (enhanced and Windows metafiles, damaged bytes).

#include "tests/support/FakeDrawing.h"

#include "figures/BMPObject.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/WMFObject.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/EmfFormat.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/MetafileTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

namespace orvane::test {
namespace {

// A metafile whose frame is Width × Height hundredths of a millimetre,
// holding a filled red rectangle over the whole picture.
TMetafile FramedPicture(int width, int height)
{
    TMetafile picture;
    picture.SetMMWidth(width);
    picture.SetMMHeight(height);
    TMetafileCanvas canvas(picture, 4, 4);
    canvas.Brush().Color = clRed;
    canvas.Pen().Color = clRed;
    // The canvas works at 4 pixels a millimetre, so 5000 by 2500 hundredths (50 by 25 mm) becomes
    // a rectangle of 200 by 100 pixels. The integer division is exact for the sizes used here.
    canvas.Rectangle(0, 0, width * 4 / 100, height * 4 / 100);
    canvas.Close();
    return picture;
}

// A placeable Windows metafile of 2 × 1 inches holding one rectangle.
std::vector<uint8_t> SmallWmf()
{
    TBytes body;
    wmfRecord(body, META_SETMAPMODE, {MM_ANISOTROPIC});
    // Windows metafile parameters are stored last argument first, so the extent is written height,
    // then width: 2000 across, 1000 down.
    wmfRecord(body, META_SETWINDOWEXT, {1000, 2000});
    wmfRecord(body, META_RECTANGLE, {800, 1800, 200, 200}); // b, r, t, l
    wmfRecord(body, META_EOF, {});
    TBytes file;
    file.u32(WMF_PLACEABLE_KEY).u16(0).i16(0).i16(0).i16(2000).i16(1000).u16(1000).u32(0).u16(0);
    // The file size field counts 16-bit words: 9 for this header plus 4, 5, 7 and 3 for the four
    // records, 28 in all. The placeable header before it is not counted.
    file.u16(1).u16(9).u16(0x0300).u32(static_cast<uint32_t>(9 + body.b.size() / 2)).u16(0).u32(8).u16(0);
    file.b.insert(file.b.end(), body.b.begin(), body.b.end());
    return file.b;
}

// Fixture with a fake drawing on which a millimetre is 4 pixels, and a temporary folder that is
// removed with the test. Column is 4x and row is 300 - 4y while Y runs up, so the pixel checks
// below can be worked out by hand: (10, 50) is pixel (40, 100).
class WMFObjectTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;
    QTemporaryDir folder;

    std::string SavePicture(const TMetafile& picture, const std::string& name)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        picture.SaveToFile(path);
        return path;
    }

    std::unique_ptr<TFigure> ReadBack(TFigure& figure)
    {
        TMemoryStream stream;
        figure.SaveToStream(stream);
        // Saving and reading share one stream, which has to be wound back because writing leaves
        // the position at the end.
        stream.SetPosition(0);
        return ReadFigure(stream, nullptr, &drawing, true);
    }
};

TEST_F(WMFObjectTest, PictureFromAFileIsPlacedByItsFrame)
{
    const std::string path = SavePicture(FramedPicture(5000, 2500), "plan.emf");
    // p2 to p4 are the corners expected for a 50 by 25 mm picture put down at (10, 10). Point 1
    // stays at the click, point 2 is across, point 3 is opposite and point 4 is below on the page:
    // 10 + 50 = 60 and 10 - 25 = -15 with Y up.
    struct Case {
        const char* name;
        TVertZero vert;
        THorzZero horz;
        TDoublePoint p2, p3, p4;
    };
    const Case cases[] = {
        {"y up", vzBottom, hzLeft, DoublePoint(60, 10), DoublePoint(60, -15), DoublePoint(10, -15)},
        {"y down", vzTop, hzLeft, DoublePoint(60, 10), DoublePoint(60, 35), DoublePoint(10, 35)},
        {"x left", vzBottom, hzRight, DoublePoint(-40, 10), DoublePoint(-40, -15), DoublePoint(10, -15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the figure is made, because the corners are worked out from the drawing's
        // zero at creation. With the zero on the right, X runs left, so 10 - 50 = -40.
        drawing.verticalZero = c.vert;
        drawing.horizontalZero = c.horz;
        auto figure = TWMFObject::CreateFromFile(path, 10, 10, drawing.LayerAt(0), true, &drawing);
        EXPECT_EQ(figure->FileName, "plan.emf");
        EXPECT_EQ(figure->PointCount, 4);
        EXPECT_EQ(figure->GetPointAt(1), DoublePoint(10, 10));
        EXPECT_EQ(figure->GetPointAt(2), c.p2);
        EXPECT_EQ(figure->GetPointAt(3), c.p3);
        EXPECT_EQ(figure->GetPointAt(4), c.p4);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(figure->GetBasePoint(i), figure->GetPointAt(i));
        EXPECT_FALSE(figure->Metafile().Empty());
        // The defaults: no frame, no background, kept in proportion.
        EXPECT_TRUE(figure->Diagonal);
        EXPECT_EQ(figure->PenStyle, psClear);
        EXPECT_EQ(figure->BrushStyle, bsClear);
        EXPECT_EQ(figure->BrushColor, GrayedColor);
        EXPECT_EQ(figure->PenWidth, 1);
        EXPECT_EQ(figure->PenColor, 0);
    }

    // A picture in memory likewise, without a file name; outside a drawing
    // the box has no size.
    drawing.verticalZero = vzBottom;
    drawing.horizontalZero = hzLeft;
    const TMetafile picture = FramedPicture(1000, 2000);
    auto fromMemory = TWMFObject::CreateFromMetafile(picture, 0, 0, nullptr, true, &drawing);
    EXPECT_EQ(fromMemory->FileName, "");
    EXPECT_EQ(fromMemory->GetPointAt(3), DoublePoint(10, -20));
    EXPECT_EQ(fromMemory->Metafile().SaveToBytes(), picture.SaveToBytes());
    // Without a drawing the path is not loaded at all: the picture stays empty and the opposite
    // corner falls on the click.
    auto loose = TWMFObject::CreateFromFile(path, 5, 5, nullptr, false, nullptr);
    EXPECT_EQ(loose->GetPointAt(3), DoublePoint(5, 5));
    EXPECT_TRUE(loose->Metafile().Empty());
}

TEST_F(WMFObjectTest, FilesThatCannotBeReadGiveNoFigure)
{
    const std::string missing = folder.filePath(QStringLiteral("missing.emf")).toStdString();
    EXPECT_THROW(TWMFObject::CreateFromFile(missing, 0, 0, nullptr, true, &drawing), EMetafileError);
    const std::string garbage = folder.filePath(QStringLiteral("garbage.wmf")).toStdString();
    TMemoryStream bytes;
    // 21 is the length of the text without its closing zero. The .wmf ending does not help; the
    // content is refused with the same exception as a missing file.
    bytes.Write("not a metafile at all", 21);
    bytes.SaveToFile(garbage);
    EXPECT_THROW(TWMFObject::CreateFromFile(garbage, 0, 0, nullptr, true, &drawing), EMetafileError);
}

TEST_F(WMFObjectTest, TheToolAsksForAMetafileAndPlacesItAtTheClick)
{
    const TFigureClass& cls = TWMFObject::Class();
    // One click is enough to finish this tool, so the tracer below gets no further moves before
    // the figure is made.
    EXPECT_TRUE(cls.FinishOnFirstClick());
    EXPECT_EQ(cls.ShapeKind(), skBox);
    auto tracer = cls.CreateTracer(20, 30);
    ASSERT_NE(tracer, nullptr);
    drawing.pictureFolder = "/pictures";
    const std::string path = SavePicture(FramedPicture(2000, 1000), "logo.wmf.emf");
    {
        auto script = std::make_unique<TScriptedDialogs>();
        // Taken before the script is moved into the override, which keeps the object alive; the
        // reference is used up to the end of this block. The block also ends this override before
        // the next one is set up.
        TScriptedDialogs& dialogs = *script;
        dialogs.AnswerCancel(TScriptedDialogs::dkOpenPicture);
        TDialogsOverride override(std::move(script));
        EXPECT_EQ(cls.CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer), nullptr);
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Text, "Windows Metafiles (*.emf;*.wmf)|*.emf;*.wmf");
        EXPECT_EQ(dialogs.Calls()[0].Value, "/pictures");
    }
    auto script = std::make_unique<TScriptedDialogs>();
    script->AnswerText(TScriptedDialogs::dkOpenPicture, path);
    TDialogsOverride override(std::move(script));
    auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* picture = dynamic_cast<TWMFObject*>(figure.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FileName, "logo.wmf.emf");
    EXPECT_TRUE(picture->InDrawing);
    EXPECT_EQ(picture->Layer, drawing.LayerAt(1));
    EXPECT_EQ(picture->GetPointAt(1), DoublePoint(20, 30));
    EXPECT_EQ(picture->GetPointAt(3), DoublePoint(40, 20));
}

TEST_F(WMFObjectTest, ThePictureToolMakesMetafileFiguresOfMetafiles)
{
    // The capital ending and mixed-case name check that case neither hides a metafile from the
    // picture tool nor gets changed in FileName.
    const std::string path = SavePicture(FramedPicture(2000, 1000), "Logo.EMF");
    auto script = std::make_unique<TScriptedDialogs>();
    script->AnswerText(TScriptedDialogs::dkOpenPicture, path);
    TDialogsOverride override(std::move(script));
    auto tracer = TBMPObject::Class().CreateTracer(20, 30);
    ASSERT_NE(tracer, nullptr);
    auto figure = TBMPObject::Class().CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* picture = dynamic_cast<TWMFObject*>(figure.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FileName, "Logo.EMF");
    EXPECT_TRUE(picture->Diagonal);
    EXPECT_EQ(picture->Layer, drawing.LayerAt(1));
    EXPECT_EQ(picture->GetPointAt(3), DoublePoint(40, 20));
}

TEST_F(WMFObjectTest, FrameAndBackgroundOnlyWhenPenOrBrushShow)
{
    // Takes the place of the image as the engine's canvas, so the order and pen of the calls can
    // be read, which pixels would not show.
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};
    drawing.engine.SetCanvas(recorder);
    auto figure =
        TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, drawing.LayerAt(0), true, &drawing);
    figure->Draw(drawing.engine, false);
    EXPECT_EQ(recorder.Count("Polygon"), 0u);
    EXPECT_GT(recorder.Calls().size(), 0u);
    // Drawing without a frame still leaves a region behind for the figure.
    ASSERT_NE(figure->RgnHandle, 0u);

    // A style command gives it a pen: the polygon comes first, in the pen's
    // colour, then the picture.
    struct Case {
        const char* name;
        int penStyle;
        int brushStyle;
        TColor penColor;
        bool grayed;
        TColor expected;
    };
    // Taken up by the case whose pen colour is LayerDefaultColor; the grayed case overrides the
    // figure's own colour instead.
    drawing.LayerAt(0)->DefaultPenColor = 0x00AA00;
    // A brush alone is enough for the polygon, whose recorded pen keeps the figure's pen colour
    // although its style is clear.
    const Case cases[] = {
        {"pen", psSolid, bsClear, 0x123456, false, 0x123456},
        {"brush", psClear, bsSolid, 0x123456, false, 0x123456},
        {"layer's colour", psDot, bsClear, LayerDefaultColor, false, 0x00AA00},
        {"grayed", psSolid, bsClear, 0x123456, true, GrayedColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        figure->PenStyle = c.penStyle;
        figure->BrushStyle = c.brushStyle;
        figure->PenColor = c.penColor;
        figure->Draw(drawing.engine, c.grayed);
        ASSERT_FALSE(recorder.Calls().empty());
        // The number of calls stands for not found, so the ASSERT_LT below stops the test before
        // the index is used.
        size_t polygon = recorder.Calls().size();
        for (size_t i = 0; i < recorder.Calls().size(); ++i) {
            if (recorder.Calls()[i].op == "Polygon") {
                polygon = i;
                break;
            }
        }
        ASSERT_LT(polygon, recorder.Calls().size());
        const TCanvasCall& frame = recorder.Calls()[polygon];
        EXPECT_EQ(frame.pen.Color, c.expected);
        // (10, 50) to (30, 40) become (40, 100) to (120, 140), and the first corner is repeated at
        // the end to close the outline.
        EXPECT_EQ(frame.points,
                  (std::vector<TPoint>{{40, 100}, {120, 100}, {120, 140}, {40, 140}, {40, 100}}));
        // The picture's rectangle is played after it.
        bool pictureAfter = false;
        for (size_t i = polygon + 1; i < recorder.Calls().size(); ++i)
            pictureAfter = pictureAfter || recorder.Calls()[i].op == "Rectangle";
        EXPECT_TRUE(pictureAfter);
    }
}

TEST_F(WMFObjectTest, DrawsThePictureStretchedTurnedAndMirrored)
{
    auto figure =
        TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, drawing.LayerAt(0), true, &drawing);
    figure->Draw(drawing.engine, false);
    // 20 × 10 mm from (10, 50) down to (30, 40): columns 40..120, rows 100..140.
    EXPECT_EQ(drawing.Pixel(80, 120), clRed);
    EXPECT_EQ(drawing.Pixel(130, 120), clWhite);
    EXPECT_TRUE(figure->HitTest(20, 45));
    EXPECT_FALSE(figure->HitTest(35, 45));

    // Turned a quarter about (10, 50): it now runs up from there (columns
    // 40..80, rows 20..100).
    figure->Rotate(DoublePoint(10, 50), std::numbers::pi / 2);
    EXPECT_NEAR(figure->GetPointAt(2).X, 10, 1e-9);
    EXPECT_NEAR(figure->GetPointAt(2).Y, 70, 1e-9);
    drawing.image.fill(Qt::white);
    figure->Draw(drawing.engine, false);
    EXPECT_EQ(drawing.Pixel(60, 60), clRed);
    EXPECT_EQ(drawing.Pixel(80, 120), clWhite);

    // Mirrored across the vertical line x = 50.
    auto mirrored =
        TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, drawing.LayerAt(0), true, &drawing);
    // Across x = 50 an X becomes 100 - X: the corners at 10 and 30 go to 90 and 70, columns 280 to
    // 360, and the probe at column 320 is the middle.
    mirrored->Mirror(DoublePoint(50, 0), DoublePoint(50, 100));
    EXPECT_EQ(mirrored->GetPointAt(1), DoublePoint(90, 50));
    drawing.image.fill(Qt::white);
    mirrored->Draw(drawing.engine, false);
    EXPECT_EQ(drawing.Pixel(320, 120), clRed);
}

TEST_F(WMFObjectTest, CloneAsEditObjectsImportsThePicture)
{
    // The active layer differs from the figure's own, layer 0, so the import's layer shows which
    // of the two is used.
    drawing.activeLayer = 1;
    auto figure =
        TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, drawing.LayerAt(0), true, &drawing);
    TPopupItems menu;
    int id = 7;
    // The item takes the id it is given, 7, and leaves the next free one, 8, for the caller; a
    // click with 8 must therefore do nothing.
    figure->AddPopupItems(menu, id);
    EXPECT_EQ(id, 8);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].Caption, "Clone As Edit-Objects");
    EXPECT_EQ(menu[0].Tag, 7);
    figure->PopupItemClick(8);
    EXPECT_TRUE(drawing.imports.empty());
    figure->PopupItemClick(7);
    ASSERT_EQ(drawing.imports.size(), 1u);
    EXPECT_EQ(drawing.imports[0].Layer, 1);
    EXPECT_EQ(drawing.imports[0].Metafile, &figure->Metafile());
    EXPECT_EQ(drawing.imports[0].Flag, 1);
    EXPECT_EQ(drawing.imports[0].X, -1);
    EXPECT_EQ(drawing.imports[0].Y, -1);
}

TEST_F(WMFObjectTest, CloneKeepsThePictureThePlacementAndTheFrame)
{
    auto figure =
        TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, drawing.LayerAt(0), true, &drawing);
    figure->FileName = "a.emf";
    // Turning about the origin moves point 1 from (10, 50) to about (-2.68, 50.92), so a clone
    // placed afresh would show. The settings after it differ from the defaults for the same
    // reason.
    figure->Rotate(DoublePoint(0, 0), 0.25);
    figure->Angle = 0.25;
    figure->PenStyle = psDash;
    figure->PenWidth = 3;
    figure->PenColor = 0x0000FF;
    figure->BrushStyle = bsSolid;
    figure->BrushColor = 0x00FFFF;
    auto copy = figure->Clone();
    auto* picture = dynamic_cast<TWMFObject*>(copy.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FileName, "a.emf");
    EXPECT_EQ(picture->Angle, 0.25);
    EXPECT_EQ(picture->RotationAngle(), figure->RotationAngle());
    EXPECT_EQ(picture->RotationCentre, figure->RotationCentre);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(picture->GetPointAt(i), figure->GetPointAt(i));
        EXPECT_EQ(picture->GetBasePoint(i), figure->GetBasePoint(i));
    }
    EXPECT_EQ(picture->Metafile().SaveToBytes(), figure->Metafile().SaveToBytes());
    EXPECT_EQ(picture->PenStyle, psDash);
    EXPECT_EQ(picture->PenWidth, 3);
    EXPECT_EQ(picture->PenColor, 0x0000FF);
    EXPECT_EQ(picture->BrushStyle, bsSolid);
    EXPECT_EQ(picture->BrushColor, 0x00FFFF);
}

TEST_F(WMFObjectTest, RecordCarriesThePictureBytes)
{
    struct Case {
        const char* name;
        std::unique_ptr<TWMFObject> figure;
    };
    TMetafile wmf;
    wmf.LoadFromBytes(SmallWmf());
    // Makes sure the second case really covers the older format and not another enhanced one.
    ASSERT_FALSE(wmf.Enhanced());
    Case cases[] = {
        {"enhanced",
         TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, nullptr, true, &drawing)},
        {"from a Windows metafile", TWMFObject::CreateFromMetafile(wmf, 10, 50, nullptr, true, &drawing)},
        {"no picture", TWMFObject::CreateFromFile("", 10, 50, nullptr, false, nullptr)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.figure->FileName = "picture.wmf";
        c.figure->BrushStyle = bsCross;
        c.figure->BrushColor = 0x112233;
        auto figure = ReadBack(*c.figure);
        auto* back = dynamic_cast<TWMFObject*>(figure.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->FileName, "picture.wmf");
        EXPECT_EQ(back->BrushStyle, bsCross);
        EXPECT_EQ(back->BrushColor, 0x112233);
        EXPECT_EQ(back->Metafile().Empty(), c.figure->Metafile().Empty());
        EXPECT_EQ(back->Metafile().Records(), c.figure->Metafile().Records());
        // Recording the figure read back must give the same bytes, which catches losses the checks
        // above do not name.
        EXPECT_EQ(FigureRecordBytes(*back), FigureRecordBytes(*c.figure));
    }
}

TEST_F(WMFObjectTest, DamagedPicturesFailTheRecord)
{
    auto figure = TWMFObject::CreateFromMetafile(FramedPicture(2000, 1000), 10, 50, nullptr, true, &drawing);
    std::vector<uint8_t> emf = figure->Metafile().SaveToBytes();
    std::vector<uint8_t> cut(emf.begin(), emf.begin() + std::ptrdiff_t(emf.size() / 2));
    std::vector<uint8_t> wmf = SmallWmf();
    // The rectangle's record (14 bytes before the 6 of the end record)
    // claims a size past the end.
    wmf[wmf.size() - 20] = 0xFF;
    // With the byte before it this makes the size 0x7FFF words, 65534 bytes, where the rectangle's
    // record has 7 words.
    wmf[wmf.size() - 19] = 0x7F;
    const std::vector<uint8_t> blocks[] = {cut, {1, 2, 3}, wmf};
    for (const std::vector<uint8_t>& block : blocks) {
        SCOPED_TRACE(block.size());
        TMemoryStream stream;
        // The qualified call writes the base part alone; the tagged block that follows stands
        // where the figure's own picture would be.
        figure->TFigure::SaveToStream(stream);
        WriteTaggedBlock(TWMFObject::tagMetafile, stream, block.data(), int64_t(block.size()));
        stream.SetPosition(0);
        // Damage has to fail the whole record, with the record's exception, and not come back as a
        // figure with an empty picture, which is a valid record of its own.
        EXPECT_THROW(ReadFigure(stream, nullptr, &drawing, true), EFigureRecordError);
    }
}

} // namespace
} // namespace orvane::test
