// DWG pictures: a synthetic drawing read through the picture, and a file's
// stored preview standing in for the drawing while previews are asked for.

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"
#include "plugins/cadimport/Picture.h"
#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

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

} // namespace
} // namespace orvane::cad
