// Plot files as pictures: made by their extensions, loaded, drawn, saved as
// read, and a cancelled load.

#include "platform/Bitmap.h"
#include "platform/Clipboard.h"
#include "platform/Stream.h"
#include "plugins/cadimport/HpglImage.h"
#include "plugins/cadimport/HpglReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace orvane::cad {
namespace {

// Puts plot files through the picture interface: the registry finds a format by file extension,
// the picture made for it loads a script, draws on a bitmap and writes its bytes back. LoadText
// feeds a script straight into a given picture, which the cancel test needs because its progress
// handler must be set before loading starts.
void LoadText(TImage& image, const std::string& text)
{
    TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    image.LoadFromStream(stream);
}

TEST(HpglImage, PlotFilesAreMadeByTheirExtensions)
{
    for (const char* ext : {"plt", "hgl", "hg", "hpg", "plo", "hp", "hp1", "hp2", "hpgl", "hpgl2", "gl2", "prn", "spl"}) {
        const TPictureFormat* row = FindPictureFormat(ext);
        ASSERT_NE(row, nullptr) << ext;
        EXPECT_EQ(row->Description, "HP-GL/2 plot file");
        EXPECT_EQ(ClipboardFormatName(row->ClipboardFormat), SHpglClipboardName);
        // The path need not exist: the extension alone decides which class is made.
        EXPECT_NE(dynamic_cast<THPGLImage*>(CreatePictureForFile(std::string("/x/plan.") + ext).get()), nullptr);
    }
    // Matches the 13 names in the loop, so an extension added to the format without a test here
    // fails.
    EXPECT_EQ(FindPictureFormat("plt")->Extensions.size(), 13u);
}

TEST(HpglImage, LoadsDrawsAndSavesAsRead)
{
    QTemporaryDir dir;
    // The upper-case extension also checks that the lookup ignores case.
    const std::string path = dir.filePath("plot.PLT").toStdString();
    const std::string plot = "IN;SP1;PW1;PU0,0;PD1000,0,1000,400,0,400,0,0;";
    std::ofstream(path, std::ios::binary) << plot;
    std::unique_ptr<TImage> picture = CreatePictureForFile(path);
    picture->LoadFromFile(path);
    ASSERT_FALSE(picture->GetEmpty());
    EXPECT_EQ(picture->ClipboardFormat, FindPictureFormat("plt")->ClipboardFormat);
    // The plot is 1000 by 400 units, so the picture must come out wider than high.
    EXPECT_GT(picture->GetWidth(), picture->GetHeight());

    TBitmap bitmap(200, 100);
    bitmap.Fill(clWhite);
    picture->Draw(bitmap.Canvas(), Rect(0, 0, 200, 100));
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ink += bitmap.Pixel(x, y) != clWhite;
    EXPECT_GT(ink, 100);
    // Nothing inside the rectangle's outline.
    EXPECT_EQ(bitmap.Pixel(100, 50), clWhite);

    TMemoryStream saved;
    picture->SaveToStream(saved);
    EXPECT_EQ(std::string(saved.Bytes().begin(), saved.Bytes().end()), plot);
}

TEST(HpglImage, CancelledLoadLeavesNothing)
{
    std::string plot = "IN;PU0,0;";
    for (int k = 0; k < 20000; ++k)
        plot += "PD" + std::to_string(k % 100) + "," + std::to_string(k % 37) + ";";
    THPGLImage picture;
    picture.OnProgress = [&](TImage& sender, TProgressStage stage, int, const std::string&) {
        // Cancelling at the first stage makes the load throw before it can leave entities behind.
        if (stage == psStarting)
            sender.CancelLoading();
    };
    EXPECT_THROW(LoadText(picture, plot), ELoadCancelled);
    EXPECT_EQ(picture.Converter().SectionCount(TConverter::siEntities), 0);
    // The current-picture pointer must be cleared on the way out of the exception too, not just
    // after a finished load.
    EXPECT_EQ(TImage::LoadingPicture(), nullptr);
}

} // namespace
} // namespace orvane::cad
