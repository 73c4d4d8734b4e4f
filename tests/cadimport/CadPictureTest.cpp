// The CAD text font, the CAD picture (sizes, clipboard, sharing, copying,
// loading) and the table of picture formats.

#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/Metafile.h"
#include "plugins/cadimport/CadFont.h"
#include "plugins/cadimport/ClipboardStream.h"
#include "plugins/cadimport/Picture.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Viewport.h"
#include "tests/cadimport/CadLoad.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace orvane::cad {
namespace {

// Writes the smallest text the loader takes for one line on layer 0. A header, when given, is
// already in group code and value pairs and goes before ENTITIES; an empty one leaves the HEADER
// section out altogether, which is how a drawing without $MEASUREMENT is made.
std::string LineDxf(double x1, double y1, double x2, double y2, const std::string& header = {})
{
    std::string text;
    if (!header.empty())
        text += Section("HEADER", header);
    text += Section("ENTITIES", "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
                                    "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n");
    return text + "0\nEOF\n";
}

void LoadText(TImage& image, const std::string& text)
{
    // The stream gets the characters without a terminating null, since size() does not count it.
    // The test that saves the text back relies on this: an extra byte would show up in its
    // comparison.
    TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    image.LoadFromStream(stream);
}

// ---- fonts ----

TEST(CadFontTest, UpwardAndDownwardExcludeEachOther)
{
    const TFontStyles up = FontStyle(fmUpward), down = FontStyle(fmDownward);
    // The style is set twice because the outcome depends on what the font had before. From up to
    // up|down only down is new, so down remains; from no style both are new and both are dropped.
    // The last row shows that bold beside one direction is left alone.
    struct Case {
        TFontStyles before, set, after;
    } cases[] = {
        {up, TFontStyles(up | down), down},                 // the newly added one wins
        {down, TFontStyles(up | down), up},
        {0, TFontStyles(up | down), 0},                     // both new: neither
        {0, TFontStyles(up | FontStyle(fmBold)), TFontStyles(up | FontStyle(fmBold))},
    };
    for (const Case& c : cases) {
        TExtFont font;
        font.SetStyle(c.before);
        font.SetStyle(c.set);
        EXPECT_EQ(font.Style(), c.after) << int(c.before) << " + " << int(c.set);
    }
}

TEST(CadFontTest, EscapementIsReducedByWholeTurnsAndMadePositiveForTheFont)
{
    TExtFont font;
    // Angles are in tenths of a degree: 4500 less one whole turn of 3600 is 900. A fresh font has
    // equal escapement and orientation, so this first call moves both.
    font.SetEscapement(4500);
    EXPECT_EQ(font.Escapement(), 900);
    EXPECT_EQ(font.Orientation(), 900) << "set together while equal";
    font.SetEscapement(-900);
    EXPECT_EQ(font.Escapement(), -900);
    // The property keeps its sign, but the font handed out does not: -900 + 3600 = 2700. Code that
    // compares Escapement() with the log font's value has to allow for that full turn.
    EXPECT_EQ(font.GetLogFont().Escapement, 2700);
    EXPECT_EQ(font.CanvasFont().Escapement, 2700);
    // Orientation now differs from the escapement of -900, and this breaks the link between them.
    // The next SetEscapement therefore changes the escapement alone.
    font.SetOrientation(100);
    font.SetEscapement(300);
    EXPECT_EQ(font.Orientation(), 100) << "an orientation of its own stays";
}

TEST(CadFontTest, StylesAndExtraValuesReachTheCanvasFont)
{
    TExtFont font;
    font.Height = 20;
    // No escapement is set by hand here; the direction style alone supplies 900 upward, or 2700
    // downward, in both the escapement and the orientation the test looks at.
    font.SetStyle(FontStyle(fmUpward));
    EXPECT_EQ(font.GetLogFont().Escapement, 900);
    font.SetStyle(FontStyle(fmDownward));
    EXPECT_EQ(font.GetLogFont().Orientation, 2700);
    font.SetWeight(700);
    EXPECT_TRUE(font.CanvasFont().Style & fsBold);
    font.SetStyle(FontStyle(fmCondensed));
    font.SetWidth(7);
    EXPECT_EQ(font.GetLogFont().Width, 7) << "an explicit width wins over the condensed one";
}

TEST(CadFontTest, FontsDifferingInWidthAreDifferentFontsOfOneFace)
{
    TExtFont a, b;
    a.SetName("Arial");
    b.SetName("Arial");
    // Only the width differs, so the canvas fonts can compare unequal only if the width takes part
    // in the comparison. Name() must still give the plain face name, with no trace of the width.
    a.SetWidth(10);
    b.SetWidth(12);
    EXPECT_NE(a.CanvasFont(), b.CanvasFont());
    EXPECT_EQ(a.Name(), "Arial");
    EXPECT_EQ(b.Name(), "Arial");
    const std::string longName(30, 'x');
    a.SetName(longName);
    EXPECT_EQ(a.Name(), longName) << "a face name is kept whole";
}

TEST(CadFontTest, ClipboardStreamHandsOverWhatWasWritten)
{
    TClipboardStream out;
    out.WriteBuffer("abc", 3);
    // Releasing the block moves the bytes out and leaves the writer empty, which the size of 0
    // confirms. The reader below is a second stream made from the block, and starts at its first
    // byte.
    const std::vector<uint8_t> block = out.ReleaseBlock();
    EXPECT_EQ(block, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(out.Size(), 0);
    TClipboardStream in(block);
    char got[3] = {};
    in.ReadBuffer(got, 3);
    EXPECT_EQ(std::string(got, 3), "abc");
}

// ---- sizes ----

TEST(CadPictureTest, SizeFollowsTheLayoutBoxWithItsMargins)
{
    // With margins of an eighth on both sides, 100 x 40 grows to 125 x 50, and 2 x 1 to 2.5 x
    // 1.25, or 25 x 12.5 pixels at ten a unit. The expected widths are 126 and 26, one above the
    // product, while 100 without margins stays 100. Other tests here use 126 x 50 as the sign of a
    // complete load.
    struct Case {
        double w, h;
        bool withoutMargins;
        int width, height;
    } cases[] = {
        {100, 40, false, 126, 50}, // extents 125 x 50, one pixel per unit
        {2, 1, false, 26, 13},     // extents 2.5 x 1.25, ten pixels per unit
        {100, 40, true, 100, 40},
    };
    for (const Case& c : cases) {
        TImage image;
        // The flag is set before the load, so the sizes read afterwards already leave the margins
        // out and no SetExtents call is needed.
        image.SetWithoutMargins(c.withoutMargins);
        LoadText(image, LineDxf(0, 0, c.w, c.h));
        EXPECT_EQ(image.GetWidth(), c.width) << c.w << " x " << c.h;
        EXPECT_EQ(image.GetHeight(), c.height) << c.w << " x " << c.h;
    }
}

TEST(CadPictureTest, AWideDrawingReportsAtMost32767Pixels)
{
    TImage image;
    LoadText(image, LineDxf(0, 0, 100000, 10));
    // The length of 100000 becomes 125000 with its margins. At one pixel a unit that would pass
    // the limit, so the factor drops to 32767 / 125000, about 0.26. The width is checked as a
    // range of two values because rounding may add one pixel.
    EXPECT_DOUBLE_EQ(image.SizeFactor(), 32767.0 / 125000);
    EXPECT_GE(image.GetWidth(), 32767);
    EXPECT_LE(image.GetWidth(), 32768);
}

TEST(CadPictureTest, ADrawingWithoutEntitiesIsTheUnitBox)
{
    TImage image;
    LoadText(image, Section("ENTITIES", "") + "0\nEOF\n");
    EXPECT_TRUE(image.GetEmpty());
    // A box of 1 x 1 at ten pixels a unit gives 10 x 10. Margins would have made it 1.25 wide, so
    // these numbers also show that none were added.
    EXPECT_EQ(image.SizeFactor(), 10);
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetHeight(), 10);
    // Passing an empty box by hand has to end in the same unit box as loading a drawing without
    // entities.
    image.SetExtents(EmptyBox(), false);
    EXPECT_EQ(image.Extents()[0] - image.Extents()[1], 1) << "no margins on the unit box";
}

TEST(CadPictureTest, MeasurementDecidesWhetherTheDrawingIsMetric)
{
    TImage imperial;
    // The header pair is the variable name under code 9 and its value under code 70; 0 stands for
    // imperial units. Without the variable the picture counts as metric, as the second half
    // checks.
    LoadText(imperial, LineDxf(0, 0, 1, 1, "9\n$MEASUREMENT\n70\n0\n"));
    EXPECT_FALSE(imperial.GetIsMetric());
    TImage unsaid;
    LoadText(unsaid, LineDxf(0, 0, 1, 1));
    EXPECT_TRUE(unsaid.GetIsMetric());
}

// ---- saving and the clipboard ----

TEST(CadPictureTest, SavesTheTextAsReadAndADwgPictureSavesNothing)
{
    const std::string text = LineDxf(0, 0, 10, 10);
    TImage image;
    LoadText(image, text);
    TMemoryStream out;
    image.SaveToStream(out);
    // The saved bytes are the text that was loaded, not a new text written from the entities, so a
    // change made to the entities would not reach the stream this way.
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), text);

    TDwgImage dwg;
    // The converter is given some text by hand, so the empty stream comes from the picture being a
    // DWG one and not from a lack of anything to write.
    dwg.Converter().Text = "AC1015 image of the file";
    TMemoryStream none;
    dwg.SaveToStream(none);
    EXPECT_EQ(none.Size(), 0);
}

TEST(CadPictureTest, SaveToFileReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.dxf").toStdString();
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before SaveToFile opens the same path.
        std::ofstream(path) << "old contents that are longer than the new ones by far, far, far";
    }
    TImage image;
    LoadText(image, LineDxf(0, 0, 1, 1));
    image.SaveToFile(path);
    EXPECT_EQ(ReadWholeFile(path).size(), image.Converter().Text.size());
}

TEST(CadPictureTest, CopiesAsTextWithAMarkerAndPastesBack)
{
    const std::string text = LineDxf(0, 0, 100, 40);
    TImage image;
    LoadText(image, text);
    // Two entries go on the clipboard: the drawing as CF_TEXT and a four-byte marker under the DXF
    // format. The marker tells a drawing from ordinary text, and the text carries the data.
    image.CopyToClipboard();
    const auto clipText = TClipboard::GetData(CF_TEXT);
    ASSERT_TRUE(clipText);
    EXPECT_EQ(std::string(clipText->begin(), clipText->end()), text);
    const auto marker = TClipboard::GetData(DxfClipboardFormat());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->size(), 4u);

    TImage pasted;
    // This depends on the copy above, as TClipboard is shared by the whole process. The size of
    // 126 x 50 shows that the pasted text went through a full load.
    pasted.PasteFromClipboard();
    EXPECT_EQ(pasted.GetWidth(), 126);
    EXPECT_EQ(pasted.GetHeight(), 50);
}

TEST(CadPictureTest, DataUnderAnotherFormatIsInvalid)
{
    TImage image;
    const std::vector<uint8_t> bytes(10, 'x');
    // Three ways to be refused: bytes under the DWG format, plain text that has no marker, and the
    // DXF format without data. They end in the same exception type and message.
    for (const auto& [format, data] : std::vector<std::pair<TClipFormat, std::optional<std::vector<uint8_t>>>>{
             {DwgClipboardFormat(), bytes}, {CF_TEXT, bytes}, {DxfClipboardFormat(), std::nullopt}}) {
        try {
            image.LoadFromClipboardFormat(format, data, std::nullopt);
            ADD_FAILURE() << "format " << format << " was taken";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Invalid DXF data");
        }
    }
    TImage empty;
    // The three output arguments start with values other than the expected ones, so the checks
    // prove that an empty picture resets them and does not merely leave them untouched.
    TClipFormat format = 1;
    std::vector<uint8_t> data{1};
    bool marker = true;
    empty.SaveToClipboardFormat(format, data, marker);
    EXPECT_EQ(format, 0u);
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(marker);
}

// ---- sharing and copying ----

TEST(CadPictureTest, AssignSharesTheDrawingBeyondTheSourcesLife)
{
    auto source = std::make_unique<TImage>();
    LoadText(*source, LineDxf(0, 0, 100, 40));
    source->SetDrawMode(dmGray);
    TImage copy;
    copy.Assign(*source);
    // Equal addresses mean that the converter is shared and not cloned, so a change made through
    // one picture is seen by the other. The draw mode is carried over as well.
    EXPECT_EQ(&copy.Converter(), &source->Converter());
    EXPECT_EQ(copy.DrawMode(), dmGray);
    // Once the source is gone, the copy alone keeps the converter alive. The size, the entities
    // and the Draw call below would reach freed memory if the source were its sole owner.
    source.reset();
    EXPECT_EQ(copy.GetWidth(), 126);
    EXPECT_FALSE(copy.GetEmpty());
    QImage target(126, 50, QImage::Format_RGB32);
    TBitmap bitmap(126, 50);
    copy.Draw(bitmap.Canvas(), Rect(0, 0, 126, 50));
}

// Counts the pixels that are anything but pure white, so a pale edge pixel counts too. The mask
// drops the top byte, which is not part of the colour.
int DarkPixels(const TBitmap& bitmap)
{
    int dark = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if ((bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++dark;
    return dark;
}

TEST(CadPictureTest, AssignToSizesTheBitmapAndDrawsOnIt)
{
    TImage image;
    LoadText(image, LineDxf(0, 0, 100, 40));
    TBitmap bitmap;
    // A bitmap without a size takes the picture's own, 126 x 50. The one of 252 x 100 further down
    // keeps its size and has the drawing stretched over it, hence the higher pixel count asked of
    // it.
    image.AssignTo(bitmap);
    EXPECT_EQ(bitmap.Width(), 126);
    EXPECT_EQ(bitmap.Height(), 50);
    EXPECT_GT(DarkPixels(bitmap), 50) << "the line is drawn";

    TBitmap sized(252, 100);
    image.AssignTo(sized);
    EXPECT_EQ(sized.Width(), 252);
    EXPECT_GT(DarkPixels(sized), 100);

    TMetafile metafile;
    image.AssignTo(metafile);
    EXPECT_FALSE(metafile.Empty());
    EXPECT_EQ(metafile.Width(), 126);

    TImage empty;
    TBitmap cleared(10, 10);
    // An empty picture does not leave the old contents standing: it empties even a bitmap that
    // already has a size.
    empty.AssignTo(cleared);
    EXPECT_TRUE(cleared.Empty());
}

// ---- loading ----

TEST(CadPictureTest, LoadFromFileKeepsTheCurrentFolderAndKnowsTheDrawingsFolder)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.dxf").toStdString();
    {
        std::ofstream(path, std::ios::binary) << LineDxf(0, 0, 100, 40);
    }
    const auto before = std::filesystem::current_path();
    const std::unique_ptr<TImage> image = CreatePictureForFile(path);
    image->LoadFromFile(path);
    EXPECT_EQ(std::filesystem::current_path(), before);
    // Only the folder is compared. It is what names inside the drawing are resolved against, so
    // loading has no need to change the process's current folder.
    EXPECT_EQ(std::filesystem::path(image->Converter().FileName).parent_path(),
              std::filesystem::path(path).parent_path());
    EXPECT_EQ(image->GetWidth(), 126);
}

TEST(CadPictureTest, RelativeNamesAreTakenFromTheDrawingsFolder)
{
    QTemporaryDir dir;
    const std::filesystem::path folder(dir.path().toStdString());
    std::filesystem::create_directories(folder / "sub");
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString((folder / "sub" / "picture.png").string())));
    const std::string objects = "0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2B\n1\nsub/picture.png\n0\nENDSEC\n";
    // The image refers to its definition through handle 2B in group 340. It starts at (0, 0) with
    // steps of one unit a pixel and 8 x 8 pixels, so it covers 8 x 8 units, or 10 x 10 with
    // margins. On 100 x 100 pixels it fills 10 to 90, and the pixel at (50, 50) must be blue.
    const std::string image = "0\nIMAGE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n8\n23\n8\n340\n2B\n";
    const std::string path = (folder / "plan.dxf").string();
    {
        std::ofstream(path, std::ios::binary) << objects + Section("ENTITIES", image) + "0\nEOF\n";
    }
    TImage picture;
    picture.LoadFromFile(path);
    ASSERT_EQ(picture.Converter().ImageDefCount(), 1);
    auto* def = dynamic_cast<TImageDef*>(picture.Converter().ImageDef(0));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(std::filesystem::path(def->FileName), folder / "sub" / "picture.png");
    EXPECT_NE(def->Picture, nullptr);
    // The picture is drawn where the image stands.
    TBitmap bitmap(100, 100);
    bitmap.Fill(clWhite);
    picture.Draw(bitmap.Canvas(), Rect(0, 0, 100, 100));
    EXPECT_EQ(bitmap.Pixel(50, 50), clBlue);
}

TEST(CadPictureTest, OneLoadAtATimeAndALoadCanBeCancelled)
{
    const std::string text = LineDxf(0, 0, 100, 40);
    TImage outer;
    bool busy = false;
    // The second load is started from inside the first one's progress call. ELoadBusy has to be
    // caught here: if it left the handler it would pass through the outer load, which is expected
    // to finish.
    outer.OnProgress = [&](TImage&, TProgressStage stage, int, const std::string&) {
        if (stage != psStarting)
            return;
        TImage inner;
        try {
            LoadText(inner, text);
        } catch (const ELoadBusy&) {
            busy = true;
        }
    };
    LoadText(outer, text);
    EXPECT_TRUE(busy);
    EXPECT_EQ(outer.GetWidth(), 126) << "the first load ran on";
    EXPECT_EQ(TImage::LoadingPicture(), nullptr);

    TImage cancelled;
    cancelled.OnProgress = [](TImage& sender, TProgressStage, int, const std::string&) { sender.CancelLoading(); };
    try {
        LoadText(cancelled, text);
        ADD_FAILURE() << "the load ran to its end";
    } catch (const ELoadCancelled& e) {
        EXPECT_STREQ(e.what(), "Loading cancelled");
    }
    EXPECT_TRUE(cancelled.GetEmpty());
    // The handler cancels whenever it is called, so it has to go before the next load. That load
    // then shows that the earlier request to cancel does not stick to the picture.
    cancelled.OnProgress = nullptr;
    LoadText(cancelled, text);
    EXPECT_FALSE(cancelled.GetEmpty()) << "a later load is not cancelled";
}

TEST(CadPictureTest, AReadErrorLeavesNoLoadRunning)
{
    TImage image;
    EXPECT_ANY_THROW(LoadText(image, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n0\nEOF\n"));
    // The running load is recorded in one place for all pictures. If an exception left it set,
    // later loads would be refused as busy.
    EXPECT_EQ(TImage::LoadingPicture(), nullptr);
}

// ---- the table of formats ----

TEST(CadPictureFormatsTest, PicturesAreMadeByExtension)
{
    ASSERT_NE(FindPictureFormat(".DXF"), nullptr);
    EXPECT_EQ(FindPictureFormat("dxf")->Description, "DXF drawing");
    EXPECT_EQ(FindPictureFormat("dwg")->Description, "DWG drawing");
    EXPECT_EQ(FindPictureFormat("dwg")->ClipboardFormat, DwgClipboardFormat());
    EXPECT_EQ(ClipboardFormatName(DxfClipboardFormat()), "Veltrane DXF Image");
    EXPECT_NE(ClipboardFormatMime(DxfClipboardFormat()).find("Veltrane DXF Image"), std::string::npos);
    // The file need not exist, as the extension alone picks the class, in either case. The
    // temporary pointer lives until the end of the whole expression, so the cast works on a live
    // picture.
    EXPECT_NE(dynamic_cast<TDwgImage*>(CreatePictureForFile("/x/plan.DWG").get()), nullptr);
    EXPECT_THROW(CreatePictureForFile("plan.txt"), EUnknownPictureFormat);
    EXPECT_THROW(CreatePictureForFile("plan"), EUnknownPictureFormat);
}

TEST(CadPictureFormatsTest, AReaderAddsItsRow)
{
    const TClipFormat format =
        RegisterPictureFormat({{"TST", "tst2"}, "Test drawing", "Test Picture Row", [] { return std::make_unique<TImage>(); }});
    EXPECT_NE(format, 0u);
    ASSERT_NE(FindPictureFormat("tst2"), nullptr);
    EXPECT_EQ(FindPictureFormat("tst")->ClipboardFormat, format);
    EXPECT_EQ(FindPictureFormatByClipboard(format)->Description, "Test drawing");
    const auto filters = PictureFileFilters();
    EXPECT_EQ(filters.front().second.find("*.dxf"), 0u);
    // The table outlives this test, so the row is taken out again by its clipboard name; otherwise
    // it would stay visible to tests that run later in the same process.
    UnregisterPictureFormat("Test Picture Row");
    EXPECT_EQ(FindPictureFormat("tst"), nullptr);
}

} // namespace
} // namespace orvane::cad
