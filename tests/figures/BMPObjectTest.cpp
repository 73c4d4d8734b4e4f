// The picture figure: its size from the file's resolution, the picture tool,
// drawing (clipped too), flips and the mirror, the clip figure and what
// EditTarget routes, skewed corners, the magic wand, copies and records.

#include "tests/support/FakeDrawing.h"

#include "figures/BMPObject.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "platform/PictureResolution.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace orvane::test {
namespace {

// A TColor keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// notation.
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor White = 0xFFFFFF;

// Compares X and Y and leaves Z out. A failure is reported at the lines in here, so tests that
// loop over cases add a SCOPED_TRACE to tell which case it was.
void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

// A 24-bit picture: the left Split columns in Left, the rest in Right.
TBitmap Picture(int width, int height, TColor left, TColor right, int split = -1)
{
    TBitmap bitmap(width, height);
    // Without a split the whole picture gets the left colour. A split of 0 is a real value and
    // makes the picture all Right.
    if (split < 0)
        split = width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, x < split ? left : right);
    return bitmap;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncating matters when DropResolution writes back fewer bytes than it read: no tail of the
    // old file may remain.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Takes the recorded resolution out of a BMP (the info header's pixels per
// metre) or a PNG file (its pHYs chunk): the writers always put one in.
void DropResolution(const std::string& path)
{
    std::vector<uint8_t> bytes = FileBytes(path);
    // The header's two four-byte resolution fields lie at offsets 38 and 42, so the size is
    // checked before bytes 38 to 45 are cleared. Zero there means that no resolution is given.
    if (bytes.size() > 46 && bytes[0] == 'B') {
        std::fill(bytes.begin() + 38, bytes.begin() + 46, 0);
    } else {
        // PNG chunks start after the 8-byte signature. A chunk has a four-byte length, highest
        // byte first, a four-byte type, the data and a four-byte checksum, so it takes length + 12
        // bytes. The loop condition makes sure that length and type can be read.
        for (size_t at = 8; at + 8 <= bytes.size();) {
            const size_t length = (size_t(bytes[at]) << 24) | (size_t(bytes[at + 1]) << 16) |
                                  (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
            if (std::equal(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8, "pHYs")) {
                // The checksum of a chunk covers that chunk alone, so it can be cut out whole and
                // the rest of the file stays valid. A pHYs chunk holds 9 data bytes, so 21 bytes
                // go.
                bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + length + 12));
                break;
            }
            at += length + 12;
        }
    }
    WriteFile(path, bytes);
}

// Every test gets its own drawing and its own temporary directory, which is deleted with its files
// afterwards, so file names may repeat between tests. If the directory cannot be made, the ASSERT
// in SetUp keeps the test body from running.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBaseFigureClasses();
        ASSERT_TRUE(dir.isValid());
    }

    FakeDrawing drawing;
    QTemporaryDir dir;

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // The point (x, y) becomes corner 1, the top left one. The box grows right and down from it at
    // 180 pixels to the inch, the density used when no resolution is known.
    TBMPObject* FromBitmap(const TBitmap& bitmap, double x, double y)
    {
        return drawing.Add(TBMPObject::CreateFromBitmap(bitmap, x, y, drawing.LayerAt(0), true, &drawing));
    }
    // Releases ownership, so the caller has to wrap the pointer in a unique_ptr at once, as the
    // callers here do when they attach it as a clip figure.
    TRectangle* Box(double x1, double y1, double x2, double y2)
    {
        return TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, 0}, {1, 0xFFFFFF},
                                  {drawing.LayerAt(0), true, &drawing})
            .release();
    }
    // A picture at (10, 60), 36 x 18 pixels (180 dpi: 5.08 x 2.54 mm), with a
    // rectangle clip figure attached.
    TBMPObject* Clipped(uint8_t editTarget)
    {
        // The picture covers x 10 to 15.08 and y 57.46 to 60, so the clip rectangle, x 11 to 12
        // and y 58 to 59, lies well inside it.
        auto* picture = FromBitmap(Picture(36, 18, Red, Red), 10, 60);
        picture->AttachClipFigure(std::unique_ptr<TFigure>(Box(11, 59, 12, 58)));
        picture->EditTarget = editTarget;
        return picture;
    }
    TDoublePoint Device(const TDoublePoint& p) const
    {
        TDoublePoint d = p;
        drawing.engine.ConvertPoint(d.X, d.Y, d.Z);
        return d;
    }
};

// ---- size from the file -----------------------------------------------------------------------

TEST_F(Pictures, FilesAreSizedByTheirResolution)
{
    auto saveBmp = [&](const char* name, int dotsPerMetre) {
        TBitmap bitmap = Picture(180, 90, Red, Blue);
        bitmap.SetPelsPerMeter(dotsPerMetre, dotsPerMetre);
        SaveBmpFile(bitmap, Path(name));
    };
    auto savePng = [&](const char* name, int dotsPerMetre) {
        QImage image(180, 90, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        ASSERT_TRUE(image.save(QString::fromStdString(Path(name)), "PNG"));
    };
    // The 3780 dots per metre, 96 dpi, are there only to be taken out again. If they stayed, the
    // picture would be 47.6 mm wide instead of 25.4.
    saveBmp("none.bmp", 3780);
    DropResolution(Path("none.bmp"));
    saveBmp("ninety.bmp", 3543); // 90 dpi
    savePng("seventytwo.png", 2835);
    savePng("none.png", 3780);
    DropResolution(Path("none.png"));
    // The width is 180 pixels / dpi * 25.4. The stored value is rounded to whole dpi first: 3543
    // dots per metre are 89.99 dpi, taken as 90, so the width is 50.8 mm; unrounded it would be
    // 50.804, outside the tolerance of 0.001.
    struct Case {
        const char* file;
        double width; // millimetres
    } cases[] = {{"none.bmp", 25.4}, {"ninety.bmp", 50.8}, {"seventytwo.png", 63.5}, {"none.png", 25.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto picture = TBMPObject::CreateFromFile(Path(c.file), 10, 50, drawing.LayerAt(0), true, &drawing);
        // The figure keeps the bare file name, although it was given the full path.
        EXPECT_EQ(picture->FileName, c.file);
        ASSERT_EQ(picture->Bitmap->Width(), 180);
        // The PNG files are saved from a 32-bit image, so loading has to convert them to 24 bits.
        EXPECT_EQ(picture->Bitmap->PixelFormat(), pf24bit);
        ExpectPoint(picture->GetPointAt(1), 10, 50);
        ExpectPoint(picture->GetPointAt(2), 10 + c.width, 50, 1e-3);
        ExpectPoint(picture->GetPointAt(3), 10 + c.width, 50 - c.width / 2, 1e-3);
        ExpectPoint(picture->GetPointAt(4), 10, 50 - c.width / 2, 1e-3);
        ExpectPoint(picture->GetBasePoint(3), 10 + c.width, 50 - c.width / 2, 1e-3);
        EXPECT_EQ(picture->PenWidth, 1);
        EXPECT_EQ(picture->PenColor, 0);
        EXPECT_TRUE(picture->Visible);
        EXPECT_NE(picture->Id, 0);
    }

    // Zeros on the right and at the top grow the box the other way.
    drawing.horizontalZero = hzRight;
    drawing.verticalZero = vzTop;
    auto flipped = TBMPObject::CreateFromFile(Path("none.bmp"), 10, 50, nullptr, true, &drawing);
    // The same 25.4 x 12.7 mm with both signs turned: corner 3 lands on (-15.4, 62.7) instead of
    // (35.4, 37.3).
    ExpectPoint(flipped->GetPointAt(3), 10 - 25.4, 50 + 12.7, 1e-3);
}

TEST_F(Pictures, MissingAndDamagedFiles)
{
    // A missing file is no error: the figure gets an empty bitmap and a box shrunk to the
    // insertion point. The message dialog is kept for a file that exists but cannot be read.
    auto missing = TBMPObject::CreateFromFile(Path("absent.png"), 5, 5, nullptr, true, &drawing);
    EXPECT_TRUE(missing->Bitmap->Empty());
    for (int i = 1; i <= 4; ++i)
        ExpectPoint(missing->GetPointAt(i), 5, 5);

    {
        // The inner block closes the stream, so the text is on disk before the figure tries to
        // load it.
        std::ofstream junk(Path("junk.png"), std::ios::binary);
        junk << "this is no picture at all";
    }
    // The override owns the dialogs object. The plain pointer is kept to queue answers and look at
    // the calls, and is valid only while scripted lives.
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride scripted{std::unique_ptr<TDialogs>(dialogs)};
    dialogs->AnswerMessage(IDOK);
    auto damaged = TBMPObject::CreateFromFile(Path("junk.png"), 5, 5, nullptr, true, &drawing);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Text, "Not a Valid Picture Format");
    EXPECT_EQ(damaged->Bitmap->Width(), 10);
    EXPECT_EQ(damaged->Bitmap->Height(), 10);
    // The figure falls back to a bitmap of 10 x 10 pixels, sized like any picture without a
    // resolution: 10 / 180 * 25.4 = 1.41 mm.
    ExpectPoint(damaged->GetPointAt(3), 5 + 10 / 180.0 * 25.4, 5 - 10 / 180.0 * 25.4);

    // A rubber band reads no file and owns no bitmap.
    auto band = TBMPObject::Class().CreateTracer(3, 4);
    auto* tracer = dynamic_cast<TBMPObject*>(band.get());
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->Bitmap, nullptr);
    // The first click already finishes the tracing, as the size comes from the file and not from a
    // second point.
    EXPECT_TRUE(tracer->TraceClick(1, 3, 4));
}

TEST_F(Pictures, ResolutionOfPictureFiles)
{
    // The resolution is stored per metre and read back as whole dpi: 11811 * 0.0254 = 299.9994,
    // which has to come out as 300.
    auto save = [&](const char* name, const char* format, int dotsPerMetre) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        EXPECT_TRUE(image.save(QString::fromStdString(Path(name)), format));
    };
    save("a.png", "PNG", 11811);  // 300 dpi
    save("b.jpg", "JPEG", 11811);
    save("c.png", "PNG", 3780);
    DropResolution(Path("c.png"));
    // A PNG signature followed by a pHYs chunk whose length field is 0xFFFFFFFF while the file
    // ends after the type. The length must not be believed; the answer is 0, as for a file without
    // a resolution. The temporary stream closes at the end of the statement, so the file is
    // complete when read.
    std::ofstream(Path("d.bin"), std::ios::binary) << "\x89PNG\r\n\x1a\n\xff\xff\xff\xffpHYs";
    // A JPEG that breaks off at its first APP0 segment, before a full segment length.
    std::ofstream(Path("e.jpg"), std::ios::binary) << "\xff\xd8\xff\xe0\x00";
    struct Case {
        const char* file;
        int dpi;
    } cases[] = {{"a.png", 300}, {"b.jpg", 300}, {"c.png", 0}, {"d.bin", 0}, {"e.jpg", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(PictureFileDpi(Path(c.file)), c.dpi);
    }
    // Unlike TBMPObject::CreateFromFile, which accepts a missing file, this function throws.
    EXPECT_THROW(PictureFileDpi(Path("absent")), EFOpenError);
}

// ---- the picture tool -------------------------------------------------------------------------

TEST_F(Pictures, PictureToolAsksForTheFile)
{
    SaveBmpFile(Picture(18, 18, Red, Red), Path("tool.bmp"));
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride scripted{std::unique_ptr<TDialogs>(dialogs)};
    // One tracer serves the four CreateFromTracer calls below, including the cancelled one, so
    // none of them may use it up. Its point (20, 30) becomes corner 1 of the picture.
    auto tracer = TBMPObject::Class().CreateTracer(20, 30);

    // Answers are queued before the call that opens the dialog. A cancelled dialog gives no figure
    // at all, not an empty one.
    dialogs->AnswerCancel(TScriptedDialogs::dkOpenPicture);
    EXPECT_EQ(TBMPObject::Class().CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer), nullptr);

    dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, Path("tool.bmp"));
    auto made = TBMPObject::Class().CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* picture = dynamic_cast<TBMPObject*>(made.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Diagonal);
    EXPECT_TRUE(picture->InDrawing);
    EXPECT_EQ(picture->Layer, drawing.LayerAt(1));
    ExpectPoint(picture->GetPointAt(1), 20, 30);
    EXPECT_EQ(picture->Bitmap->Width(), 18);

    // Metafiles go to the metafile figure's maker.
    std::string asked;
    // The maker is set through a free function and so outlives this test unless removed. It
    // catches asked by reference to show which path it was given.
    SetMetafileFigureMaker([&](const std::string& name, double x, double y, TLayer* layer, bool inDrawing,
                               TDrawingServices* owner) -> std::unique_ptr<TFigure> {
        asked = name;
        return TRectangle::Create(DoublePoint(x, y), DoublePoint(x + 1, y - 1), {1, 0, 0}, {1, 0},
                                  {layer, inDrawing, owner});
    });
    // The extension is recognised whatever its case. The file does not exist: the path is handed
    // to the maker unread.
    dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, "/some/where/Plan.Emf");
    auto metafile = TBMPObject::Class().CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    // Taken out before asked goes out of scope. It also sets up the last case, where a metafile
    // without a maker gives no figure.
    SetMetafileFigureMaker(nullptr);
    ASSERT_NE(metafile, nullptr);
    EXPECT_EQ(asked, "/some/where/Plan.Emf");
    EXPECT_TRUE(metafile->Diagonal);
    dialogs->AnswerText(TScriptedDialogs::dkOpenPicture, "/some/where/plan.wmf");
    EXPECT_EQ(TBMPObject::Class().CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer), nullptr);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// ---- drawing ----------------------------------------------------------------------------------

TEST_F(Pictures, DrawsItsPixelsIntoTheBoxAndClipsToItsFigure)
{
    // 180 x 90 pixels at 180 dpi: 25.4 x 12.7 mm from (10, 60).
    auto* picture = FromBitmap(Picture(180, 90, Red, Blue, 90), 10, 60);
    picture->Draw(drawing.engine, false);
    auto pixelAt = [&](double x, double y) {
        const TPoint d = FakeDrawing::Device(x, y);
        return drawing.Pixel(d.X, d.Y);
    };
    // The colours change at pixel 90, 12.7 mm into the picture, so at x = 22.7. The right edge is
    // at 35.4, which puts x = 40 on the blank background.
    EXPECT_EQ(pixelAt(14, 55), Red);
    EXPECT_EQ(pixelAt(32, 55), Blue);
    EXPECT_EQ(pixelAt(40, 55), White);
    // The figure remembers the scale its screen copy was made for; the zoom at the end of the test
    // relies on it.
    EXPECT_DOUBLE_EQ(picture->DrawScale, FakeDrawing::Scale);
    EXPECT_FALSE(picture->ShapeChanged);
    EXPECT_TRUE(picture->HitTest(14, 55)); // the picture's area is its region

    // Clipped to a rectangle over part of the left half.
    auto* clipped = FromBitmap(Picture(180, 90, Red, Blue, 90), 10, 40);
    clipped->AttachClipFigure(std::unique_ptr<TFigure>(Box(12, 38, 16, 34)));
    clipped->BrushColor = 0x00FF00;
    clipped->Draw(drawing.engine, false);
    EXPECT_EQ(pixelAt(14, 36), Red);
    // This point is in the red half of the picture but right of the clip rectangle, which ends at
    // x = 16, so nothing is painted there.
    EXPECT_EQ(pixelAt(20, 36), White);
    EXPECT_EQ(pixelAt(32, 36), White);
    EXPECT_NE(clipped->ClipRegion, HRGN(0));
    EXPECT_NE(clipped->ClipRegion, clipped->ClipFigure->RgnHandle); // a copy, never shared
    // With a clear brush the clip shape, not the picture's box, is hit.
    clipped->BrushStyle = 1;
    EXPECT_TRUE(clipped->HitTest(14, 36));
    // Inside the picture's box, which reaches to x = 35.4, but outside the clip rectangle.
    EXPECT_FALSE(clipped->HitTest(30, 36));

    // A new zoom asks for a new screen copy.
    InstallMapping(drawing.engine, 2 * FakeDrawing::Scale, FakeDrawing::ImageHeight);
    // Nothing but the mapping has changed since the first Draw, so the figure must itself notice
    // that its stored scale no longer fits.
    picture->Draw(drawing.engine, false);
    EXPECT_DOUBLE_EQ(picture->DrawScale, 2 * FakeDrawing::Scale);
}

TEST_F(Pictures, GrayedAndRubberBandPicturesDrawTheirBox)
{
    auto* picture = FromBitmap(Picture(180, 90, Red, Red), 10, 60);
    // With the second argument true the figure draws just the outline of its box, so the inside
    // keeps the white background.
    picture->Draw(drawing.engine, true);
    auto pixelAt = [&](double x, double y) {
        const TPoint d = FakeDrawing::Device(x, y);
        return drawing.Pixel(d.X, d.Y);
    };
    EXPECT_EQ(pixelAt(14, 55), White);          // no picture
    EXPECT_EQ(pixelAt(10, 55), TColor(0xC0C0C0)); // the side P4-P1 in silver
}

// ---- flips and the mirror ---------------------------------------------------------------------

TEST_F(Pictures, MirrorFlipsThePixelsAcrossTheNearerAxis)
{
    // A mirror line nearer the horizontal flips the pixels top to bottom, one nearer the vertical
    // flips them left to right. At exactly 45 degrees the vertical flip is taken.
    struct Case {
        const char* name;
        double degrees;
        bool horizontal;
    } cases[] = {{"30 degrees", 30, false}, {"60 degrees", 60, true}, {"vertical", 90, true},
                 {"45 degrees", 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* picture = FromBitmap(Picture(4, 2, Red, Blue, 2), 10, 60);
        // The two halves look the same upside down, so a single green pixel in the corner is
        // needed to show a vertical flip.
        picture->Bitmap->SetPixel(0, 0, 0x00FF00);
        // Five places, so that the corner numbers 1 to 4 can be used as indexes. The corners are
        // saved because Mirror changes the figure in place.
        TDoublePoint before[5];
        for (int i = 1; i <= 4; ++i)
            before[i] = picture->GetPointAt(i);
        const double a = c.degrees * std::numbers::pi / 180;
        const TDoublePoint p1 = DoublePoint(0, 0);
        const TDoublePoint p2 = DoublePoint(std::cos(a), std::sin(a));
        picture->Mirror(p1, p2);
        auto mirrored = [&](int i) {
            TDoublePoint r;
            MirrorPoint(before[i], p1, p2, r);
            return r;
        };
        EXPECT_EQ(picture->FlippedHorizontally, c.horizontal);
        EXPECT_EQ(picture->FlippedVertically, !c.horizontal);
        if (c.horizontal) {
            EXPECT_EQ(picture->Bitmap->Pixel(3, 0), 0x00FF00);
            EXPECT_EQ(picture->Bitmap->Pixel(0, 1), Blue);
            // After a horizontal flip the corners are renumbered in pairs, 1 with 2 and 3 with 4.
            // For the vertical line, old corner 2 at (10.56, 60) is mirrored to (-10.56, 60) and
            // becomes the new corner 1, so numbering still starts at the left.
            for (auto [n, from] : {std::pair{1, 2}, {2, 1}, {3, 4}, {4, 3}}) {
                ExpectPoint(picture->GetPointAt(n), mirrored(from).X, mirrored(from).Y, 1e-9);
                ExpectPoint(picture->GetBasePoint(n), mirrored(from).X, mirrored(from).Y, 1e-9);
            }
        } else {
            // After a vertical flip the corners keep their numbers, and the green pixel moves from
            // the first row to the second.
            EXPECT_EQ(picture->Bitmap->Pixel(0, 1), 0x00FF00);
            EXPECT_EQ(picture->Bitmap->Pixel(3, 0), Blue);
            for (int n = 1; n <= 4; ++n)
                ExpectPoint(picture->GetPointAt(n), mirrored(n).X, mirrored(n).Y, 1e-9);
        }
        EXPECT_TRUE(picture->ShapeChanged);
    }
}

TEST_F(Pictures, PopupItemsAndWhatTheyDo)
{
    auto* picture = FromBitmap(Picture(4, 2, Red, Blue, 2), 10, 60);
    TPopupItems menu;
    int id = 10;
    picture->AddPopupItems(menu, id);
    // Four items take the ids 10 to 13. Without a clip figure there are no entries for choosing
    // the edit target.
    EXPECT_EQ(id, 14);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].Caption, "Transparent");
    EXPECT_EQ(menu[3].Caption, "Skew Bitmap");
    picture->PopupItemClick(10);
    EXPECT_TRUE(picture->Transparent);
    picture->PopupItemClick(11);
    EXPECT_TRUE(picture->FlippedVertically);
    picture->PopupItemClick(12);
    EXPECT_TRUE(picture->FlippedHorizontally);
    // The columns were red, red, blue, blue. The horizontal flip brings blue to the left, and the
    // vertical flip before it leaves the columns as they are.
    EXPECT_EQ(picture->Bitmap->Pixel(0, 0), Blue);
    picture->PopupItemClick(13);
    EXPECT_TRUE(picture->Skewed);
    std::string name;
    picture->GetTypeName(name);
    EXPECT_EQ(name, "BMPObject");
}

// ---- the clip figure --------------------------------------------------------------------------

TEST_F(Pictures, EditTargetRoutesMovesScalesAndHandles)
{
    // EditTarget 1 edits the clip figure alone, 2 the picture and its clip figure together, and 0
    // the picture alone.
    struct Case {
        uint8_t target;
        bool pictureMoves, clipMoves;
    } cases[] = {{1, false, true}, {2, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.target));
        // A new picture for each case, so that earlier moves and selections do not carry over.
        auto* picture = Clipped(c.target);
        const TDoublePoint p = picture->GetPointAt(1);
        const TDoublePoint q = picture->ClipFigure->GetPointAt(1);
        picture->Move(5, -2);
        ExpectPoint(picture->GetPointAt(1), c.pictureMoves ? p.X + 5 : p.X, c.pictureMoves ? p.Y - 2 : p.Y);
        ExpectPoint(picture->ClipFigure->GetPointAt(1), c.clipMoves ? q.X + 5 : q.X, c.clipMoves ? q.Y - 2 : q.Y);

        picture->Select();
        const size_t expected = 8;
        EXPECT_EQ(picture->Handles.size(), expected);
        // The handle colour tells the user what is being edited: red for the group, blue for the
        // picture or the clip figure alone.
        EXPECT_EQ(picture->Handles[0]->Color, c.target == 2 ? Red : Blue);
        // The clip figure is selected and deselected along with the picture, whichever of them is
        // the target.
        EXPECT_TRUE(picture->ClipFigure->Selected);
        picture->Deselect();
        EXPECT_FALSE(picture->ClipFigure->Selected);

        // The first four items come back when the picture alone is edited.
        TPopupItems menu;
        int id = 0;
        picture->AddPopupItems(menu, id);
        EXPECT_EQ(menu.front().Caption, c.target == 0 ? "Transparent" : "Select Bitmap");
    }

    // Group handles stand on the clip figure's box; a corner drag scales both.
    auto* group = Clipped(2);
    group->Select();
    // The list counts from 0 and the handle indexes from 1, so place 4 holds index 5.
    TModPoint* corner = group->Handles[4]; // index 5: right-bottom
    ExpectPoint(corner->Point, 12, 59);
    auto copy = group->CreateDragCopy();
    // During the drag only the copy follows the pointer. ApplyHandleDrag then makes the change on
    // the real figures.
    group->HandleDragMove(&drawing, corner, copy.get(), 13, 61, 0);
    ExpectPoint(copy->GetPointAt(3), 13, 61);
    group->ApplyHandleDrag(&drawing, corner, copy.get(), 13, 61, 0);
    double maxX, maxY, minX, minY;
    group->ClipFigure->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(minX, 11, 1e-9);
    EXPECT_NEAR(maxX, 13, 1e-9);
    EXPECT_NEAR(minY, 58, 1e-9);
    EXPECT_NEAR(maxY, 61, 1e-9);
    // The corner opposite the dragged one, (11, 58), stays fixed. Going from (12, 59) to (13, 61)
    // scales x by 2 and y by 3, so corner 1 at (10, 60) goes to 11 - 1 * 2 = 9 and 58 + 2 * 3 =
    // 64.
    ExpectPoint(group->GetPointAt(1), 9, 64); // the picture scaled about the same corner
    group->Deselect();
}

TEST_F(Pictures, TextClipFigureOffersItsOwnItems)
{
    auto* picture = FromBitmap(Picture(36, 18, Red, Red), 10, 60);
    picture->AttachClipFigure(TText::Create("Clip", DoublePoint(11, 59), {5, 0, "DejaVu Sans", 0, 0},
                                            {drawing.LayerAt(0), true, &drawing}));
    auto* text = dynamic_cast<TText*>(picture->ClipFigure.get());
    ASSERT_NE(text, nullptr);
    // The text's own items appear only while the clip figure is being edited.
    picture->EditTarget = 1;
    TPopupItems menu;
    int id = 50;
    picture->AddPopupItems(menu, id);
    std::vector<std::string> captions;
    for (const auto& item : menu)
        captions.push_back(item.Caption);
    const std::vector<std::string> expected = {"Select Bitmap", "Select Clip Figure", "Select Group", "-",
                                               "Aspect Ratio", "Default Spacing", "Outlined"};
    EXPECT_EQ(captions, expected);
    EXPECT_TRUE(menu[1].Checked);
    // The picture's four own items are not shown, yet their ids 50 to 53 stay reserved. The target
    // choices take 54 to 56, the separator takes none, and the text's items get 57 to 59, so an id
    // means the same whatever the target.
    EXPECT_EQ(menu[4].Tag, 57);
    EXPECT_EQ(id, 60);
    ASSERT_FALSE(text->Outlined);
    // An id past the picture's own range is passed on to the text, here its third item,
    // "Outlined".
    picture->PopupItemClick(59);
    EXPECT_TRUE(text->Outlined);
    picture->PopupItemClick(54); // "Select Bitmap"
    EXPECT_EQ(picture->EditTarget, 0);
}

// ---- skew -------------------------------------------------------------------------------------

TEST_F(Pictures, SkewedCornersMoveOneByOne)
{
    auto* picture = FromBitmap(Picture(36, 18, Red, Red), 10, 60);
    picture->SetSkew();
    picture->Select();
    // A skewed picture has one node handle for each corner instead of the eight scaling handles.
    ASSERT_EQ(picture->Handles.size(), 4u);
    EXPECT_EQ(picture->Handles[1]->Kind, hkNode);
    EXPECT_EQ(picture->Handles[1]->Index, 2);
    TDoublePoint before[5];
    for (int i = 1; i <= 4; ++i)
        before[i] = picture->GetPointAt(i);
    auto copy = picture->CreateDragCopy();
    // The copy dragged about is a closed polyline through the corners, since the box may no longer
    // be a rectangle.
    auto* band = dynamic_cast<TPolyline*>(copy.get());
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->Closed);
    picture->HandleDragMove(&drawing, picture->Handles[1], copy.get(), 20, 65, 0);
    ExpectPoint(copy->GetPointAt(2), 20, 65);
    picture->ApplyHandleDrag(&drawing, picture->Handles[1], copy.get(), 20, 65, 0);
    ExpectPoint(picture->GetPointAt(2), 20, 65);
    // The other three corners must stay exactly where they were; that is what makes this a skew
    // and not a scaling.
    for (int i : {1, 3, 4})
        ExpectPoint(picture->GetPointAt(i), before[i].X, before[i].Y);
    picture->Deselect();
    picture->Draw(drawing.engine, false); // the skewed copy draws
    // Drawing a skewed picture fills CacheBitmap with the distorted copy.
    EXPECT_NE(picture->CacheBitmap, nullptr);
}

// ---- magic wand -------------------------------------------------------------------------------

TEST_F(Pictures, MagicWandOutlinesTheAreaOfOneColour)
{
    // 180 x 90 pixels: 25.4 x 12.7 mm from (10, 60); left half red.
    auto* picture = FromBitmap(Picture(180, 90, Red, Blue, 90), 10, 60);
    // The red half runs from x = 10 to 10 + 90 / 180 * 25.4 = 22.7, the blue half from there to
    // 35.4. Both span the full height, y 47.3 to 60.
    struct Case {
        const char* name;
        double scale; // device pixels per millimetre
        double x, y;  // the click
        double right; // the outline's right edge; 0 for no outline
    } cases[] = {
        {"whole width at 1:1", FakeDrawing::Scale, 14, 55, 22.7},
        {"blue half", FakeDrawing::Scale, 30, 55, 35.4},
        {"zoomed in past the picture's pixels", 60, 14, 55, 22.7},
        {"outside the box", FakeDrawing::Scale, 40, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own mapping, because the outline is found at the current zoom. The
        // click and the resulting points stay in millimetres.
        InstallMapping(drawing.engine, c.scale, 4000);
        TDoublePointArr points;
        bool closed = false;
        picture->MagicWandOutline(points, closed, c.x, c.y, 0.3);
        // A click outside the picture gives no points and leaves closed false, so there are no
        // edges to measure.
        if (c.right == 0) {
            EXPECT_TRUE(points.empty());
            EXPECT_FALSE(closed);
            continue;
        }
        ASSERT_FALSE(points.empty());
        EXPECT_TRUE(closed);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const TDoublePoint& p : points) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
            EXPECT_EQ(p.Z, 0);
        }
        // Within two of the outline's pixels of the area's edges.
        const double tol = 2 * std::max(1 / c.scale, 25.4 / 180);
        EXPECT_NEAR(maxX, c.right, tol);
        // An outline that ends at 22.7 belongs to the red half and starts at 10; the blue one
        // starts where the red ends.
        EXPECT_NEAR(minX, c.right == 22.7 ? 10 : 22.7, tol);
        EXPECT_NEAR(maxY, 60, tol);
        EXPECT_NEAR(minY, 60 - 12.7, tol);
    }
}

// ---- copies and records -----------------------------------------------------------------------

TEST_F(Pictures, BitmapPicturesAreVisibleAndClonesKeepEverything)
{
    auto* picture = FromBitmap(Picture(36, 18, Red, Blue, 18), 10, 60);
    EXPECT_TRUE(picture->Visible);
    // A picture made from a bitmap gets an id as well, though it has no file name.
    EXPECT_NE(picture->Id, 0);
    EXPECT_TRUE(picture->FileName.empty());
    ExpectPoint(picture->GetPointAt(3), 10 + 36 / 180.0 * 25.4, 60 - 18 / 180.0 * 25.4);

    picture->SetSkew();
    picture->PenColor = 0x123456;
    picture->PenWidth = 3;
    picture->PenStyle = 2;
    picture->BrushColor = 0x654321;
    picture->BrushStyle = 0;
    picture->SetTransparent(true);
    picture->FlipVertical();
    picture->AttachClipFigure(std::unique_ptr<TFigure>(Box(11, 59, 12, 58)));
    auto clone = picture->Clone();
    auto* copy = dynamic_cast<TBMPObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Skewed);
    EXPECT_TRUE(copy->Transparent);
    EXPECT_TRUE(copy->FlippedVertically);
    EXPECT_EQ(copy->PenColor, 0x123456);
    EXPECT_EQ(copy->PenWidth, 3);
    EXPECT_EQ(copy->PenStyle, 2);
    EXPECT_EQ(copy->BrushColor, 0x654321);
    EXPECT_EQ(copy->BrushStyle, 0);
    ASSERT_NE(copy->ClipFigure, nullptr);
    // The clip figure and the bitmap must be separate objects, so that editing or deleting one
    // picture leaves the other intact.
    EXPECT_NE(copy->ClipFigure.get(), picture->ClipFigure.get());
    ASSERT_NE(copy->Bitmap.get(), picture->Bitmap.get());
    // Column 20 lies in the right part, which starts at 18; the vertical flip does not move
    // columns.
    EXPECT_EQ(copy->Bitmap->Pixel(20, 0), Blue);
    for (int i = 1; i <= 4; ++i)
        ExpectPoint(copy->GetPointAt(i), picture->GetPointAt(i).X, picture->GetPointAt(i).Y);
}

TEST_F(Pictures, RecordsKeepThePictureAndItsClipFigure)
{
    // Seven pixels of 24 bits make 21 bytes, which a BMP row pads to 24, so an error in the row
    // length would show.
    auto* picture = FromBitmap(Picture(7, 3, Red, Blue, 2), 10, 60);
    picture->FileName = "scan.png";
    picture->SetTransparent(true);
    picture->FlipHorizontal();
    picture->ReservedFlag = true;
    picture->AttachClipFigure(std::unique_ptr<TFigure>(Box(11, 59, 12, 58)));
    const std::vector<uint8_t> bytes = FigureRecordBytes(*picture);
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    auto read = ReadFigure(stream, drawing.LayerAt(0), &drawing, true);
    auto* back = dynamic_cast<TBMPObject*>(read.get());
    ASSERT_NE(back, nullptr);
    // The picture read back must write the very same record, clip figure and reserved flag
    // included.
    EXPECT_EQ(FigureRecordBytes(*back), bytes);
    EXPECT_EQ(back->FileName, "scan.png");
    EXPECT_TRUE(back->Transparent);
    EXPECT_TRUE(back->FlippedHorizontally);
    EXPECT_FALSE(back->FlippedVertically);
    EXPECT_TRUE(back->ReservedFlag);
    // The record holds the pixels already flipped, together with the flag. Flipping them again on
    // reading would bring red back to column 0.
    EXPECT_EQ(back->Bitmap->Pixel(0, 0), Blue);
    ASSERT_NE(dynamic_cast<TRectangle*>(back->ClipFigure.get()), nullptr);
    // The clip figure is read as part of the picture and must get the same layer and drawing.
    EXPECT_EQ(back->ClipFigure->Layer, drawing.LayerAt(0));
    EXPECT_EQ(back->ClipFigure->Drawing, &drawing);

    // A picture's record read back without a picture (an empty block) and one
    // whose BMP is damaged.
    auto empty = TBMPObject::CreateFromFile({}, 0, 0, nullptr, true, nullptr);
    // The empty file name gives a figure without a picture. Its record must still be readable,
    // here with no layer and no drawing, and come out the same when written again.
    const std::vector<uint8_t> emptyBytes = FigureRecordBytes(*empty);
    TMemoryStream emptyStream{std::span<const uint8_t>(emptyBytes)};
    auto emptyBack = ReadFigure(emptyStream, nullptr, nullptr, true);
    ASSERT_NE(emptyBack, nullptr);
    EXPECT_EQ(FigureRecordBytes(*emptyBack), emptyBytes);

    TMemoryStream damaged;
    const std::vector<uint8_t> head(bytes.begin(), bytes.end());
    damaged.WriteBuffer(head.data(), int64_t(head.size()));
    // The BMP signature and a size field that claims 0x7FFFFFFF bytes in a block of six. It is put
    // behind a complete good record, and reading must throw instead of trusting the size.
    const uint8_t notABmp[6] = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F};
    WriteTaggedBlock(TBMPObject::tagBitmap, damaged, notABmp, 6);
    // Writing left the position at the end of the stream, and ReadFigure starts from the current
    // position.
    damaged.SetPosition(0);
    EXPECT_THROW(ReadFigure(damaged, nullptr, nullptr, true), std::exception);
}

TEST_F(Pictures, ClipFiguresNestedTooDeepAreRefused)
{
    std::unique_ptr<TFigure> inner(Box(1, 2, 3, 4));
    // Each round makes the figure so far the clip figure of a new picture, which then becomes the
    // figure for the next round. Both steps move ownership, so the outermost picture ends up
    // owning the whole chain.
    for (int i = 0; i < 40; ++i) {
        auto outer = TBMPObject::CreateFromBitmap(Picture(2, 2, Red, Red), 0, 0, nullptr, true, nullptr);
        outer->AttachClipFigure(std::move(inner));
        inner = std::move(outer);
    }
    // Writing has no trouble with 40 levels; the limit is enforced when the record is read.
    const std::vector<uint8_t> bytes = FigureRecordBytes(*inner);
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    // A try block instead of EXPECT_THROW, because the message matters too: some other record
    // error would also be an EFigureRecordError. An exception of another type is not caught here
    // and fails the test.
    try {
        ReadFigure(stream, nullptr, nullptr, true);
        ADD_FAILURE() << "a record nested 40 deep was read";
    } catch (const EFigureRecordError& e) {
        EXPECT_STREQ(e.what(), SFigureNestingTooDeep);
    }
}

} // namespace
} // namespace orvane::test
