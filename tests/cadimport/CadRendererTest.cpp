// The picture's drawing, read back from the pixels of an image canvas.

#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"
#include "plugins/cadimport/Picture.h"
#include "tests/cadimport/CadLoad.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace orvane::cad {
namespace {

// Puts the sections in the order tables, blocks, entities, so layers, line types and blocks are
// known before an entity names them. A part left empty gets no section at all.
std::string Dxf(const std::string& entities, const std::string& tables = {}, const std::string& blocks = {})
{
    std::string text;
    if (!tables.empty())
        text += Section("TABLES", tables);
    if (!blocks.empty())
        text += Section("BLOCKS", blocks);
    return text + Section("ENTITIES", entities) + "0\nEOF\n";
}

// The extra groups replace the default layer group and are not added to it. A caller that passes a
// colour or line type has to repeat "8\n0\n", or the line is written without a layer.
std::string Line(double x1, double y1, double x2, double y2, const std::string& extra = "8\n0\n")
{
    return "0\nLINE\n" + extra + "10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
           std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}

// The corners run counter-clockwise from the origin, and flag 1 in group 70 closes the outline, so
// four vertices are enough for four sides.
std::string Square(double size)
{
    std::string s = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}})
        s += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    return s;
}

// Draws the picture over the whole of a fresh image. The resolution is set before the canvas is
// made, as line weights in millimetres depend on it; 0 leaves Qt's own value.
QImage Render(TImage& picture, int w, int h, int dotsPerMeter = 0, QRgb background = qRgb(255, 255, 255))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    if (dotsPerMeter) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    {
        // The canvas lives in a block of its own and ends painting there, so nothing is still
        // painting on the image when it is returned and read.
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
    // Rounding may put a line one pixel to either side, so the nine pixels round the spot are
    // searched. Those beyond the edge are skipped, because QImage must not be read outside its
    // bounds.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && !IsWhite(image, x + dx, y + dy))
                return true;
    return false;
}

// Counts along one column, which for a horizontal line gives its thickness in pixels. The match is
// exact apart from the alpha byte, so a blended edge pixel would not be counted.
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
    LoadPictureBytes(picture, Dxf(Square(100)));
    // Extents 125 x 125 (margins of an eighth): the square's left edge lies
    // at x 20 stretched over 200 pixels, at x 60 at the smaller scale.
    const QImage stretched = Render(picture, 200, 100);
    EXPECT_TRUE(InkNear(stretched, 20, 50));
    EXPECT_TRUE(InkNear(stretched, 180, 50));
    EXPECT_TRUE(InkNear(stretched, 100, 10));
    EXPECT_TRUE(IsWhite(stretched, 60, 50));
    // Without stretching, the smaller of 200 / 125 and 100 / 125 holds for both directions: 0.8.
    // The drawing is then 100 pixels wide with 50 free on either side, and its left edge lies at
    // 50 + 12.5 x 0.8 = 60.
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
    // The line inside the block is on the visible layer V while the insert itself is on the frozen
    // layer 0. Its own layer decides whether it shows, and the frozen layer of the insert must not
    // hide it.
    const std::string block = "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n" + Line(0, 0, 100, 0, "8\nV\n") + "0\nENDBLK\n";
    const std::string entities = "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n50\n" + Line(0, 100, 100, 100, "8\nV\n") +
                                 Line(0, 75, 100, 75, "8\nF\n");
    TImage picture;
    LoadPictureBytes(picture, Dxf(entities, layers, block));
    // Extents 125 x 62.5 on 250 x 125 pixels: y 50 on row 112, 75 on 62, 100 on 12.
    const QImage image = Render(picture, 250, 125);
    EXPECT_TRUE(InkNear(image, 125, 12)) << "a line on a visible layer";
    EXPECT_TRUE(InkNear(image, 125, 112)) << "the line in the insert on the frozen layer 0";
    EXPECT_FALSE(InkNear(image, 125, 62)) << "the line on the frozen layer";
}

TEST(CadRendererTest, DrawModeTwoPaintsGreyButWhiteStaysWhite)
{
    TImage picture;
    LoadPictureBytes(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n") + Line(0, 40, 100, 40, "8\n0\n62\n7\n")));
    // Colour 7 takes the picture's default colour, which is made white here. The background is
    // black for that reason: on a white one the line that has to stay white could not be seen.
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
    LoadPictureBytes(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n") + Line(0, 40, 100, 40, "8\n0\n62\n3\n")));
    // 4000 dots per metre: a quarter of a millimetre per pixel.
    const QImage thin = Render(picture, 250, 100, 4000);
    EXPECT_EQ(CountColour(thin, 125, qRgb(255, 0, 0)), 1);
    // An entry is a colour, an equals sign and a width in millimetres, and spaces round the sign
    // do no harm. The entry without a sign is passed over, and the one for colour 123 matches
    // neither line. Red gets 0.5 / 0.25 = 2 pixels.
    picture.LineWeights = {"clRed = 0.5", "no width here", "123=9"};
    const QImage wide = Render(picture, 250, 100, 4000);
    EXPECT_EQ(CountColour(wide, 125, qRgb(255, 0, 0)), 2) << "0.5 mm at 0.25 mm per pixel";
    EXPECT_EQ(CountColour(wide, 125, qRgb(0, 255, 0)), 1) << "other colours keep their width";
    // The list of widths is still in place; the switch alone brings the red line back to one
    // pixel.
    picture.ShowLineWeight = false;
    EXPECT_EQ(CountColour(Render(picture, 250, 100, 4000), 125, qRgb(255, 0, 0)), 1);
}

TEST(CadRendererTest, HugePenWidthsAndFarCoordinatesStayBounded)
{
    TImage picture;
    LoadPictureBytes(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n370\n211\n") + Line(-1e30, 5, 1e30, 5, "8\n0\n")));
    // A weight of 2.11 mm over 1e-30 mm a pixel asks for a pen about 2e30 pixels wide, far beyond
    // an int, so the width has to be limited before it is converted. The line ending at 1e30 puts
    // the same strain on the coordinates.
    picture.MillimetresPerPixel = 1e-30;
    // The extents are set by hand, since those of the far line would shrink the rest to nothing.
    // The box of 100 x 20 puts Y 0, and with it the heavy line, in the middle row.
    picture.SetExtents(MakeBox(0, 10, 0, 100, -10, 0), false);
    const QImage image = Render(picture, 100, 50);
    EXPECT_FALSE(IsWhite(image, 50, 25));
}

TEST(CadRendererTest, TinyTextIsShownAsItsBox)
{
    const std::string text = "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + std::string(40, 'H') + "\n";
    TImage picture;
    LoadPictureBytes(picture, Dxf(text + Line(0, -40, 40, 40)));
    // 100 units high on 50 pixels: the text would be under one pixel high.
    const QImage tiny = Render(picture, 50, 50);
    int ink = 0;
    for (int x = 12; x < 28; ++x)
        for (int y = 22; y < 27; ++y)
            ink += !IsWhite(tiny, x, y);
    EXPECT_GT(ink, 5) << "the box outline";
    // The same text large enough is drawn in its font.
    TImage big;
    LoadPictureBytes(big, Dxf(text + Line(0, -4, 40, 4)));
    // Now 50 x 10 units lie on 400 x 100 pixels, so the text is about ten pixels high. The
    // diagonal crosses column 100 once at most, and the rest of the count has to come from the
    // letters.
    const QImage large = Render(big, 400, 100);
    int glyphs = 0;
    for (int y = 0; y < 100; ++y)
        glyphs += !IsWhite(large, 100, y);
    EXPECT_GT(glyphs, 3);
}

TEST(CadRendererTest, ASolidHatchIsFilled)
{
    // The path is spelled out edge by edge: group 93 announces four edges, and type 1 in group 72
    // makes them straight lines with a start and an end. The index modulo 4 leads the last edge
    // back to the first corner, so the boundary is closed.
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
    LoadPictureBytes(picture, Dxf(hatch));
    const QImage image = Render(picture, 125, 125);
    // The margin is 12.5 pixels wide, so (62, 62) is the middle of the square and (5, 5) lies
    // outside it. The middle is far from the boundary, so its colour can only come from the fill.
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
    LoadPictureBytes(picture, Dxf(entities));
    ASSERT_GE(picture.LayoutCount(), 2);
    // Layout 1 is the paper, where the viewports stand; without this call the model would be drawn
    // directly. The overall viewport of 200 x 200 does not count in the extents: it would make
    // them 250 high, not 150.
    picture.SetCurrentLayout(picture.Layouts(1));
    // Paper extents 250 x 150 (the paper line, the view and the margins):
    // one pixel a unit, paper (100, 100) on (125, 35).
    const QImage image = Render(picture, 250, 150);
    EXPECT_TRUE(InkNear(image, 125, 35)) << "the model line inside the view";
    // The view is 40 high and shows 20 model units, so the scale is 2 and the model line from 0 to
    // 100 would reach from paper X 0 to 200. The view covers columns 105 to 145 only, so 90 and
    // 160 stay white just when the clipping works.
    EXPECT_TRUE(IsWhite(image, 90, 35)) << "clipped left of the view";
    EXPECT_TRUE(IsWhite(image, 160, 35)) << "clipped right of the view";
    EXPECT_TRUE(InkNear(image, 50, 135)) << "the paper line outside the view is not clipped";
}

TEST(CadRendererTest, AnExternalReferenceIsDrawnFromTheDrawingsFolder)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    {
        std::ofstream(folder + "/b.dxf", std::ios::binary) << Dxf(Line(1, 2, 3, 4));
    }
    // Flag 4 in group 70 makes the block an external reference, and group 1 names its file without
    // a folder. That name can be resolved only because the picture comes from a file, hence
    // LoadFromFile instead of loading the bytes.
    const std::string block = "0\nBLOCK\n2\nB\n70\n4\n1\nb.dxf\n10\n0\n20\n0\n0\nENDBLK\n";
    {
        std::ofstream(folder + "/a.dxf", std::ios::binary) << Dxf("0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n", {}, block);
    }
    TImage picture;
    picture.LoadFromFile(folder + "/a.dxf");
    const QImage image = Render(picture, 100, 100);
    EXPECT_TRUE(InkNear(image, 50, 50)) << "the referenced drawing's line";
}

// Counts in the columns from "from" up to but not including "to". Both must lie inside the image,
// as nothing is checked here.
int InkInRow(const QImage& image, int y, int from, int to)
{
    int n = 0;
    for (int x = from; x < to; ++x)
        n += !IsWhite(image, x, y);
    return n;
}

TEST(CadRendererTest, DashedLinesShowTheirGaps)
{
    // The pattern is a dash of 10 and a gap of 5. At one pixel a unit, two thirds of the 99
    // columns counted are inked, about 66, and the limits of 50 and 80 leave room for where the
    // pattern starts and for round-off.
    const std::string ltype = Table("LTYPE", "0\nLTYPE\n2\nDASHED\n70\n0\n3\n\n72\n65\n73\n2\n40\n15\n49\n10\n49\n-5\n");
    TImage picture;
    LoadPictureBytes(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n6\nDASHED\n") + Line(0, 40, 100, 40), ltype));
    // 125 x 50 units on 125 x 50 pixels: y 0 on row 45, y 40 on row 5.
    const QImage image = Render(picture, 125, 50);
    const int dashed = InkInRow(image, 45, 13, 112), solid = InkInRow(image, 5, 13, 112);
    EXPECT_GT(solid, 95);
    EXPECT_GT(dashed, 50);
    EXPECT_LT(dashed, 80) << "gaps of a third of the pattern";
}

TEST(CadRendererTest, ASplineOfFitPointsIsDrawnAsTheCurveThroughThem)
{
    TImage picture;
    // The spline has fit points only, no control points or knots, so the curve has to be worked
    // out. A natural cubic through the heights 0, 40, 0 is at 20 + 7.5 = 27.5 halfway up, which is
    // row 2 x (45 - 27.5) = 35.
    LoadPictureBytes(picture, Dxf("0\nSPLINE\n8\n0\n11\n0\n21\n0\n11\n40\n21\n40\n11\n80\n21\n0\n"));
    // Extents -10..90 by -5..45 on 200 x 100 pixels: X at 2 (X + 10), Y on
    // row 2 (45 - Y). Halfway to the top point the curve is at Y 27.5, the
    // straight segment at Y 20.
    const QImage image = Render(picture, 200, 100);
    EXPECT_TRUE(InkNear(image, 20, 90)) << "the first fit point";
    EXPECT_TRUE(InkNear(image, 100, 10)) << "the middle one";
    EXPECT_TRUE(InkNear(image, 60, 35)) << "the curve";
    EXPECT_FALSE(InkNear(image, 60, 50)) << "no straight segment";
    EXPECT_TRUE(InkNear(image, 140, 35));
    EXPECT_FALSE(InkNear(image, 140, 50));
}

TEST(CadRendererTest, CirclesDrawAsPolylinesOrNativeEllipses)
{
    // The same checks run for both ways of drawing, since the switch may change how the circle is
    // made but not where it lies. The empty centre shows that the native ellipse is not filled.
    for (const bool arcs : {false, true}) {
        TImage picture;
        LoadPictureBytes(picture, Dxf("0\nCIRCLE\n8\n0\n10\n50\n20\n50\n40\n50\n"));
        picture.SetUseArcs(arcs);
        // Extents 125 x 125: the centre on (62, 62), the radius 50 pixels.
        const QImage image = Render(picture, 125, 125);
        EXPECT_TRUE(InkNear(image, 112, 62)) << arcs;
        EXPECT_TRUE(InkNear(image, 62, 12)) << arcs;
        EXPECT_FALSE(InkNear(image, 62, 62)) << arcs;
    }
}

TEST(CadRendererTest, ArcsKeepTheirSweepAsPolylinesAndNativeArcs)
{
    for (const bool arcs : {false, true}) {
        TImage picture;
        // A quarter from 0 to 90 degrees, and a circle that sets the extents
        // round the whole of it.
        LoadPictureBytes(picture, Dxf("0\nARC\n8\n0\n10\n50\n20\n50\n40\n50\n50\n0\n51\n90\n" + Line(0, 0, 100, 100, "8\n0\n60\n1\n")));
        picture.SetUseArcs(arcs);
        // The margins have to be switched off before the extents are set, so that the box is taken
        // as it is and a unit is exactly one pixel. The arc at 45 degrees is then at 50 + 50 x
        // 0.707 = 85 in X, and on row 100 - 85 = 15.
        picture.SetWithoutMargins(true);
        picture.SetExtents(MakeBox(0, 100, 0, 100, 0, 0), false);
        // One pixel a unit, y up: 45 degrees at (85, 15), 225 at (15, 85).
        const QImage image = Render(picture, 100, 100);
        EXPECT_TRUE(InkNear(image, 85, 15)) << arcs;
        EXPECT_FALSE(InkNear(image, 15, 85)) << arcs;
        EXPECT_FALSE(InkNear(image, 15, 15)) << arcs;
    }
}

TEST(CadRendererTest, FaceEdgesAndWidePolylines)
{
    // Bit 1 of group 70 hides the edge from the first corner to the second, here the bottom one.
    // The other edges have to stay, and two of them are looked at.
    const std::string face = "0\n3DFACE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n12\n100\n22\n100\n13\n0\n23\n100\n70\n1\n";
    TImage picture;
    LoadPictureBytes(picture, Dxf(face));
    // 125 x 125 on as many pixels: x 100 on column 112, y 0 on row 112.
    const QImage image = Render(picture, 125, 125);
    EXPECT_FALSE(InkNear(image, 62, 112)) << "the first edge is hidden";
    EXPECT_TRUE(InkNear(image, 112, 62));
    EXPECT_TRUE(InkNear(image, 62, 12));

    TImage wide;
    // Group 43 gives the polyline one width of 10. The vertical line makes the drawing as high as
    // it is long, so a unit is a pixel and the band should be about ten rows thick; nine are asked
    // for to allow for rounding.
    LoadPictureBytes(wide, Dxf("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n43\n10\n10\n0\n20\n0\n10\n100\n20\n0\n" +
                       Line(0, -50, 0, 50)));
    const QImage thick = Render(wide, 125, 125);
    int rows = 0;
    for (int y = 0; y < 125; ++y)
        rows += !IsWhite(thick, 62, y);
    EXPECT_GE(rows, 9) << "ten units wide";
}

TEST(CadRendererTest, TextBytesReachTheCanvasAsUtf8)
{
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"Caf\xE9", "Caf\xC3\xA9"},             // Windows-1252
        {"Caf\x82 \x82\x82", "Caf\xC3\xA9 \xC3\xA9\xC3\xA9"}, // OEM 850: the drawing's bytes are OEM ones
        {"A  B", "A  B"},                          // a run of two spaces stays
        {"A    B", "A        B"},                  // each space past two adds two
    };
    for (const Case& c : cases) {
        TImage picture;
        LoadPictureBytes(picture, Dxf("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n50\n30\n1\n" + c.bytes + "\n" +
                              Line(0, -100, 100, 100)));
        // This canvas records the calls instead of painting, so the text and font can be checked
        // as they were passed, whatever fonts the machine has. Last gives null if no text was
        // drawn, and the test must stop there before using it.
        TRecordingCanvas canvas({200, 200});
        picture.Draw(canvas, Rect(0, 0, 200, 200));
        const TCanvasCall* text = canvas.Last("TextOut");
        ASSERT_NE(text, nullptr) << c.bytes;
        EXPECT_EQ(text->text, c.shown);
        // The file gives the rotation in degrees, 30, and the font takes tenths, 300. In the row
        // with four spaces, two past the first two add two apiece: 4 + 2 x 2 = 8.
        EXPECT_EQ(text->font.Escapement, 300) << "turned by the text's rotation";
        EXPECT_GE(text->font.Height, 2);
    }
}

TEST(CadRendererTest, AColourLeftByLayerWithoutALayerDrawsInTheDefaultColour)
{
    TImage picture;
    // No layer group: the colour stays "by layer" with nothing to take it from.
    LoadPictureBytes(picture, Dxf("0\nLINE\n10\n0\n20\n0\n11\n100\n21\n0\n" + Line(0, 40, 100, 40)));
    const QImage image = Render(picture, 125, 50);
    EXPECT_EQ(image.pixel(62, 45) & 0xFFFFFF, 0u) << "black, not the white the reserved value would give";
}

TEST(CadRendererTest, DrawingLeavesTheCanvasAsItWas)
{
    TImage picture;
    LoadPictureBytes(picture, Dxf(Line(0, 0, 100, 0, "8\n0\n62\n1\n")));
    QImage image(50, 50, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    // The pen, brush and font get unusual values first, so that a canvas merely reset to its
    // defaults would fail the checks after the drawing.
    canvas.Pen().Color = clBlue;
    canvas.Brush().Color = clLime;
    canvas.Font().Name = "DejaVu Sans";
    picture.Draw(canvas, Rect(0, 0, 50, 50));
    EXPECT_EQ(canvas.Pen().Color, clBlue);
    EXPECT_EQ(canvas.Brush().Color, clLime);
    EXPECT_EQ(canvas.Font().Name, "DejaVu Sans");
    // The picture being drawn is noted in one shared place, like the one being loaded, and the
    // note has to be cleared once Draw returns.
    EXPECT_EQ(TImage::DrawingPicture(), nullptr);
}

} // namespace
} // namespace orvane::cad
