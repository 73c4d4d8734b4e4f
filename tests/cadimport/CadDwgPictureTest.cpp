// DWG pictures: a synthetic drawing read through the picture, and a file's
// stored preview standing in for the drawing while previews are asked for.

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"
#include "plugins/cadimport/Picture.h"
#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"
#include "tests/support/Dwg12FileWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace orvane::cad {
namespace {

// Leaves the preview switch as it was found.
struct TPreviewOnly {
    explicit TPreviewOnly(bool on) : saved(TDwgImage::PreviewOnly()) { TDwgImage::PreviewOnly() = on; }
    ~TPreviewOnly() { TDwgImage::PreviewOnly() = saved; }
    bool saved;
};

std::string DrawingWithPreview()
{
    test::DwgFileWriter w = DrawingWith(2);
    w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 100, 40, 0));
    w.PreviewDib = test::SmallDib(5, 3, 0x0000FF);
    return w.Build();
}

TEST(CadDwgPictureTest, ReadsTheDrawingAndDrawsIt)
{
    TPreviewOnly preview(false);
    TDwgImage picture;
    LoadPictureBytes(picture, DrawingWithPreview());
    EXPECT_FALSE(picture.GetEmpty());
    EXPECT_EQ(picture.GetWidth(), 126);
    EXPECT_EQ(picture.GetHeight(), 50);
    TBitmap bitmap;
    picture.AssignTo(bitmap);
    int ink = 0;
    for (int x = 0; x < bitmap.Width(); ++x)
        for (int y = 0; y < bitmap.Height(); ++y)
            ink += (bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 50);
    TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(saved.Size(), 0) << "a DWG drawing saves nothing";
}

TEST(CadDwgPictureTest, APreviewStandsInForTheDrawing)
{
    TPreviewOnly preview(true);
    TDwgImage picture;
    LoadPictureBytes(picture, DrawingWithPreview());
    EXPECT_FALSE(picture.GetEmpty());
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetHeight(), 3);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(image);
        picture.Draw(canvas, Rect(0, 0, 20, 20));
        canvas.EndPaint();
    }
    EXPECT_NE(image.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu) << "the bitmap stretched over the rectangle";
}

TEST(CadDwgPictureTest, ADamagedFileRaisesAndLeavesNoLoadRunning)
{
    TDwgImage picture;
    std::string bytes = DrawingWithPreview();
    bytes[5] = '9'; // AC1019: a version the readers do not know
    EXPECT_THROW(LoadPictureBytes(picture, bytes), EdwgError);
    EXPECT_EQ(TImage::LoadingPicture(), nullptr);
    EXPECT_THROW(LoadPictureBytes(picture, "AC10"), std::exception);
}

TEST(CadDwgPictureTest, LoadsByExtensionFromAFile)
{
    TPreviewOnly preview(false);
    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.dwg").toStdString();
    {
        std::ofstream(path, std::ios::binary) << DrawingWithPreview();
    }
    const std::unique_ptr<TImage> picture = CreatePictureForFile(path);
    picture->LoadFromFile(path);
    EXPECT_EQ(picture->GetWidth(), 126);
    EXPECT_EQ(picture->ClipboardFormat, DwgClipboardFormat());
}

// The picture the file dialog previews an R11/R12 drawing by shows what the
// drawing was saved showing. Its model holds a line and a circle 100 above
// the origin; its paper a viewport and a line along the origin. With the
// paper on the screen (TILEMODE 0) the paper's line is drawn at the bottom
// and the model where it lies, above it; with the model on the screen
// (TILEMODE 1) the picture is the model alone.
TEST(CadDwgPictureTest, R12PreviewShowsTheSpaceSavedOnTheScreen)
{
    using test::Dwg12Bytes;
    using test::Dwg12FileWriter;
    TPreviewOnly preview(true);
    for (int tileMode : {0, 1}) {
        SCOPED_TRACE(tileMode);
        Dwg12FileWriter w;
        w.TileMode = tileMode;
        w.AddLineType("CONTINUOUS", {});
        w.AddLayer("0", 7, 0);
        w.AddView("*ACTIVE", 0, 0, 1);
        w.AddEntity(Dwg12FileWriter::Record(1, 0x04, 0, 0, Dwg12Bytes().Point(0, 100).Point(200, 100).Bytes()));
        w.AddEntity(Dwg12FileWriter::Record(3, 0, 0, 0, Dwg12Bytes().Point(100, 100).Double(10).Bytes()));
        w.AddEntity(Dwg12FileWriter::PaperRecord(24, 0, 0, 0,
                                                  Dwg12Bytes().Point(100, 50, 0).Double(200).Double(100).Bytes()));
        w.AddEntity(Dwg12FileWriter::PaperRecord(1, 0x04, 0, 0, Dwg12Bytes().Point(0, 0).Point(200, 0).Bytes()));
        TDwgImage picture;
        LoadPictureBytes(picture, w.Build());
        TBitmap bitmap;
        picture.AssignTo(bitmap);
        const int h = bitmap.Height();
        auto inkInRows = [&](int from, int to) {
            int ink = 0;
            for (int y = std::max(0, from); y < std::min(h, to); ++y)
                for (int x = 0; x < bitmap.Width(); ++x)
                    ink += (bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            return ink;
        };
        if (tileMode == 0) {
            // 110 high (the paper's line to the circle's top), with margins.
            EXPECT_EQ(h, 138);
            EXPECT_GT(inkInRows(0, h / 5), 100) << "the model";
            EXPECT_GT(inkInRows(h - h / 5, h), 100) << "the paper";
        } else {
            // The circle's 20, with margins.
            EXPECT_EQ(h, 25);
            EXPECT_GT(inkInRows(0, h), 100);
        }
    }
}

} // namespace
} // namespace orvane::cad
