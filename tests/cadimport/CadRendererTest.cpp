// The picture's drawing, read back from the pixels of an image canvas.

#include "platform/QtCanvas.h"
#include "plugins/cadimport/Picture.h"
#include "tests/cadimport/CadLoad.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orvane::cad {
namespace {

void LoadText(TImage& image, const std::string& text)
{
    TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    image.LoadFromStream(stream);
}

std::string Dxf(const std::string& entities, const std::string& tables = {}, const std::string& blocks = {})
{
    std::string text;
    if (!tables.empty())
        text += Section("TABLES", tables);
    if (!blocks.empty())
        text += Section("BLOCKS", blocks);
    return text + Section("ENTITIES", entities) + "0\nEOF\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& extra = "8\n0\n")
{
    return "0\nLINE\n" + extra + "10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
           std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}

std::string Square(double size)
{
    std::string s = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}})
        s += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    return s;
}

QImage Render(TImage& picture, int w, int h, int dotsPerMeter = 0, QRgb background = qRgb(255, 255, 255))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    if (dotsPerMeter) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    {
        TQtCanvas canvas(image);
        picture.Draw(canvas, Rect(0, 0, w, h));
        canvas.EndPaint();
    }
    return image;
}

bool IsWhite(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

// Whether a pixel within one of (X, Y) is not white.
bool InkNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && !IsWhite(image, x + dx, y + dy))
                return true;
    return false;
}

int CountColour(const QImage& image, int x, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
            ++n;
    return n;
}

TEST(CadRendererTest, StretchFillsTheRectangleAndOtherwiseTheSmallerScaleIsCentred)
{
    TImage picture;
    LoadText(picture, Dxf(Square(100)));
    // Extents 125 x 125 (margins of an eighth): the square's left edge lies
    // at x 20 stretched over 200 pixels, at x 60 at the smaller scale.
    const QImage stretched = Render(picture, 200, 100);
    EXPECT_TRUE(InkNear(stretched, 20, 50));
    EXPECT_TRUE(InkNear(stretched, 180, 50));
    EXPECT_TRUE(InkNear(stretched, 100, 10));
    EXPECT_TRUE(IsWhite(stretched, 60, 50));
    picture.Stretch = false;
    const QImage even = Render(picture, 200, 100);
    EXPECT_TRUE(InkNear(even, 60, 50));
    EXPECT_TRUE(InkNear(even, 140, 50));
    EXPECT_TRUE(InkNear(even, 100, 10));
    EXPECT_TRUE(IsWhite(even, 20, 50));
}

TEST(CadRendererTest, AFrozenLayerHidesItsEntitiesButNotAnInsertOnLayerZero)
{
    const std::string layers =
        Table("LAYER", "0\nLAYER\n2\n0\n70\n1\n62\n7\n0\nLAYER\n2\nF\n70\n1\n62\n7\n0\nLAYER\n2\nV\n70\n0\n62\n7\n");
    const std::string block = "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n" + Line(0, 0, 100, 0, "8\nV\n") + "0\nENDBLK\n";
    const std::string entities = "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n50\n" + Line(0, 100, 100, 100, "8\nV\n") +
                                 Line(0, 75, 100, 75, "8\nF\n");
    TImage picture;
    LoadText(picture, Dxf(entities, layers, block));
    // Extents 125 x 62.5 on 250 x 125 pixels: y 50 on row 112, 75 on 62, 100 on 12.
    const QImage image = Render(picture, 250, 125);
    EXPECT_TRUE(InkNear(image, 125, 12)) << "a line on a visible layer";
    EXPECT_TRUE(InkNear(image, 125, 112)) << "the line in the insert on the frozen layer 0";
    EXPECT_FALSE(InkNear(image, 125, 62)) << "the line on the frozen layer";
}

TEST(CadRendererTest, DrawModeTwoPaintsGreyButWhiteStaysWhite)
{
    TImage picture;
    LoadText(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n") + Line(0, 40, 100, 40, "8\n0\n62\n7\n")));
    picture.SetDefaultColor(clWhite);
    picture.SetDrawMode(dmGray);
    const QImage image = Render(picture, 250, 100, 0, qRgb(0, 0, 0));
    EXPECT_GT(CountColour(image, 125, qRgb(0x80, 0x80, 0x80)), 0) << "the red line is grey";
    EXPECT_GT(CountColour(image, 125, qRgb(255, 255, 255)), 0) << "the white line stays white";
    EXPECT_EQ(CountColour(image, 125, qRgb(255, 0, 0)), 0);
}

TEST(CadRendererTest, LineWeightsByColourSetThePenWidth)
{
    TImage picture;
    LoadText(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n") + Line(0, 40, 100, 40, "8\n0\n62\n3\n")));
    // 4000 dots per metre: a quarter of a millimetre per pixel.
    const QImage thin = Render(picture, 250, 100, 4000);
    EXPECT_EQ(CountColour(thin, 125, qRgb(255, 0, 0)), 1);
    picture.LineWeights = {"clRed = 0.5", "no width here", "123=9"};
    const QImage wide = Render(picture, 250, 100, 4000);
    EXPECT_EQ(CountColour(wide, 125, qRgb(255, 0, 0)), 2) << "0.5 mm at 0.25 mm per pixel";
    EXPECT_EQ(CountColour(wide, 125, qRgb(0, 255, 0)), 1) << "other colours keep their width";
    picture.ShowLineWeight = false;
    EXPECT_EQ(CountColour(Render(picture, 250, 100, 4000), 125, qRgb(255, 0, 0)), 1);
}

TEST(CadRendererTest, HugePenWidthsAndFarCoordinatesStayBounded)
{
    TImage picture;
    LoadText(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n370\n211\n") + Line(-1e30, 5, 1e30, 5, "8\n0\n")));
    picture.MillimetresPerPixel = 1e-30;
    picture.SetExtents(MakeBox(0, 10, 0, 100, -10, 0), false);
    const QImage image = Render(picture, 100, 50);
    EXPECT_FALSE(IsWhite(image, 50, 25));
}

TEST(CadRendererTest, TinyTextIsShownAsItsBox)
{
    const std::string text = "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + std::string(40, 'H') + "\n";
    TImage picture;
    LoadText(picture, Dxf(text + Line(0, -40, 40, 40)));
    // 100 units high on 50 pixels: the text would be under one pixel high.
    const QImage tiny = Render(picture, 50, 50);
    int ink = 0;
    for (int x = 12; x < 28; ++x)
        for (int y = 22; y < 27; ++y)
            ink += !IsWhite(tiny, x, y);
    EXPECT_GT(ink, 5) << "the box outline";
    // The same text large enough is drawn in its font.
    TImage big;
    LoadText(big, Dxf(text + Line(0, -4, 40, 4)));
    const QImage large = Render(big, 400, 100);
    int glyphs = 0;
    for (int y = 0; y < 100; ++y)
        glyphs += !IsWhite(large, 100, y);
    EXPECT_GT(glyphs, 3);
}

TEST(CadRendererTest, ASolidHatchIsFilled)
{
    std::string path = "92\n1\n93\n4\n";
    const std::pair<double, double> corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        path += "72\n1\n10\n" + std::to_string(a.first) + "\n20\n" + std::to_string(a.second) + "\n11\n" +
                std::to_string(b.first) + "\n21\n" + std::to_string(b.second) + "\n";
    }
    path += "97\n0\n";
    const std::string hatch = "0\nHATCH\n8\n0\n62\n5\n2\nSOLID\n70\n1\n91\n1\n" + path + "75\n0\n76\n1\n78\n0\n";
    TImage picture;
    LoadText(picture, Dxf(hatch));
    const QImage image = Render(picture, 125, 125);
    EXPECT_EQ(image.pixel(62, 62) & 0xFFFFFF, 0x0000FFu) << "filled in blue";
    EXPECT_TRUE(IsWhite(image, 5, 5)) << "outside the boundary";
}

TEST(CadRendererTest, AViewportClipsTheModelItShows)
{
    // Paper space: the overall viewport, and a view 40 x 40 at (100, 100)
    // showing the model round (50, 50) at twice its size. The model line
    // runs far beyond the view.
    const std::string entities =
        Line(0, 50, 100, 50) + Line(0, 0, 200, 0, "8\n0\n67\n1\n") +
        "0\nVIEWPORT\n5\n1\n67\n1\n10\n100\n20\n100\n40\n200\n41\n200\n69\n1\n"
        "0\nVIEWPORT\n5\n2\n67\n1\n10\n100\n20\n100\n40\n40\n41\n40\n45\n20\n12\n50\n22\n50\n69\n2\n";
    TImage picture;
    LoadText(picture, Dxf(entities));
    ASSERT_GE(picture.LayoutCount(), 2);
    picture.SetCurrentLayout(picture.Layouts(1));
    // Paper extents 250 x 150 (the paper line, the view and the margins):
    // one pixel a unit, paper (100, 100) on (125, 35).
    const QImage image = Render(picture, 250, 150);
    EXPECT_TRUE(InkNear(image, 125, 35)) << "the model line inside the view";
    EXPECT_TRUE(IsWhite(image, 90, 35)) << "clipped left of the view";
    EXPECT_TRUE(IsWhite(image, 160, 35)) << "clipped right of the view";
    EXPECT_TRUE(InkNear(image, 50, 135)) << "the paper line outside the view is not clipped";
}

TEST(CadRendererTest, DrawingLeavesTheCanvasAsItWas)
{
    TImage picture;
    LoadText(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n")));
    QImage image(50, 50, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    canvas.Pen().Color = clBlue;
    canvas.Brush().Color = clLime;
    canvas.Font().Name = "DejaVu Sans";
    picture.Draw(canvas, Rect(0, 0, 50, 50));
    EXPECT_EQ(canvas.Pen().Color, clBlue);
    EXPECT_EQ(canvas.Brush().Color, clLime);
    EXPECT_EQ(canvas.Font().Name, "DejaVu Sans");
    EXPECT_EQ(TImage::DrawingPicture(), nullptr);
}

} // namespace
} // namespace orvane::cad
