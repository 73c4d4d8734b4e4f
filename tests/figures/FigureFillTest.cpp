// The extended fill of closed figures: the fill kinds drawn clipped to the
// figure, the hatch, gradient, texture and picture fills, the lazy rebuild,
// inside objects, and hostile fill fields and picture names.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/Ellipse.h"
#include "figures/FigureFill.h"
#include "figures/FigureRecord.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "platform/BmpFile.h"
#include "platform/Stream.h"
#include "render/FillCodes.h"
#include "render/FillDrawing.h"
#include "render/Textures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace orvane::test {
namespace {

// Draws closed figures on a fake canvas and checks pixels, the kept fill object and its bitmaps or
// hatch figures against worked-out values. TClosed gives the test box and disc a Draw that
// outlines first, keeps the region the outline made, then fills and draws inside objects clipped
// to it; DrawFill draws nothing without that region. The fill object appears on drawing, not when
// a figure's fields are set, and its Dirty flag says whether the next draw must rebuild. Most
// tests share the fixture's drawing, while table tests that change drawing settings or need a
// blank canvas make their own.
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr TColor Yellow = 0x00FFFF;

// A closed figure's drawing the way the shape classes do it: the outline
// (pen black, width 1) with the brush style the fill support chooses, making
// the region when the fill needs it, then the fill and the inside objects.
template <typename Base>
class TClosed : public Base {
public:
    using Base::Base;
    // The order matters: the outline creates the region, DrawFill and DrawInsideObjects clip to
    // it. Filling before the handle is stored would draw nothing on the first call.
    void Draw(TQVDrawEngine& engine, bool grayed) override
    {
        engine.Canvas->Pen().Mode = this->InDrawing ? pmCopy : pmXor;
        // Handle 0 asks the outline call to make a region and return it through the reference; the
        // dummy value 1 says that none is wanted. A figure that already has a region also gets 1,
        // because NeedsFillRegion is then false.
        HRGN region = this->NeedsFillRegion() ? HRGN(0) : HRGN(1);
        outline(engine, grayed, region);
        // The figure keeps the new handle so that later draws reuse it. The dummy 1 must not be
        // stored, as it would be taken for a real region.
        if (!this->RgnHandle && region != HRGN(1))
            this->RgnHandle = region;
        this->DrawFill(engine, grayed);
        this->DrawInsideObjects(engine, grayed);
    }

private:
    // Declared here and specialised per base class, since a box is outlined as a polygon and a
    // disc as a circle. Both pass the region by reference.
    void outline(TQVDrawEngine& engine, bool grayed, HRGN& region);
};

using TFillBox = TClosed<TTestBox>;
using TFillDisc = TClosed<TTestDisc>;

template <>
void TFillBox::outline(TQVDrawEngine& engine, bool grayed, HRGN& region)
{
    // GetFillBrushStyle gives bsClear when the extended fill will paint the inside, so the
    // platform brush does not paint it as well. With native filling it gives the platform's own
    // brush.
    engine.DrawFilledPolygon(Points, EffectivePenColor(grayed), 1, 0, BrushColor, GetFillBrushStyle(), region,
                             nullptr);
}

template <>
void TFillDisc::outline(TQVDrawEngine& engine, bool grayed, HRGN& region)
{
    // Point 1 of a disc is its centre.
    const TDoublePoint c = GetPointAt(1);
    engine.DrawCircle(EffectivePenColor(grayed), 1, c.X, c.Y, Radius, 0, BrushColor, GetFillBrushStyle(), region,
                      0, false);
}

// A valid 24-bit BMP file of W x H pixels in one colour.
void WriteSolidBmp(const std::string& path, int w, int h, TColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    SaveBmpImageFile(image, path);
}

// Compares channel by channel, because the packed values of two close colours can differ by a
// large number: one step of blue is 0x10000.
bool Near(TColor a, TColor b, int tolerance)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance
           && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance
           && std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

// The device scale is 4 pixels per millimetre and world Y points up: x mm becomes 4x and y mm
// becomes 300 - 4y, so (10, 10) lands on (40, 260). The smaller world Y is therefore lower on the
// canvas.
class FigureFill : public ::testing::Test {
protected:
    PrimitiveGuard guard;
    FakeDrawing drawing;

    // Box (10, 10)-(40, 30) mm: device x 40..160, y 180..260.
    TFillBox* AddBox(double x1 = 10, double y1 = 10, double x2 = 40, double y2 = 30)
    {
        auto box = TFigure::New<TFillBox>(drawing.LayerAt(0), true, &drawing);
        box->SetBox(x1, y1, x2, y2);
        // Style 1 draws no fill, so a test that forgets to choose one sees white inside. The red
        // brush colour shows up as soon as a test picks style 0.
        box->BrushStyle = 1;
        box->BrushColor = Red;
        // The drawing takes ownership and the raw pointer stays usable until the figure is removed
        // or the fixture ends.
        return drawing.Add(std::move(box));
    }
    // Disc at (30, 30) mm, radius 20 mm: device centre (120, 180), radius 80.
    TFillDisc* AddDisc(double x = 30, double y = 30, double r = 20)
    {
        auto disc = TFigure::New<TFillDisc>(drawing.LayerAt(0), true, &drawing);
        disc->SetPointAt(1, DoublePoint(x, y));
        disc->Radius = r;
        disc->BrushStyle = 1;
        disc->BrushColor = Red;
        return drawing.Add(std::move(disc));
    }
    void Draw(TFigure& figure, bool grayed = false) { figure.Draw(drawing.engine, grayed); }
    // Pixel at world (X, Y) mm.
    TColor At(double x, double y)
    {
        const TPoint p = FakeDrawing::Device(x, y);
        return drawing.Pixel(p.X, p.Y);
    }
};

// ---- when the fill is drawn ----------------------------------------------------------

TEST_F(FigureFill, SolidFillCoversTheInsideClippedToTheOutline)
{
    auto* box = AddBox();
    box->BrushStyle = 0;
    Draw(*box);
    // Drawn from the figure's own fields: no fill object is kept for it.
    EXPECT_EQ(box->Fill, nullptr);
    // The box ends at x = 40, so (45, 20) lies 5 mm past its right edge.
    EXPECT_EQ(At(25, 20), Red);
    EXPECT_EQ(At(12, 12), Red);
    EXPECT_EQ(At(45, 20), White);

    // The disc's extent corners lie outside its outline: the fill stops there.
    auto* disc = AddDisc(80, 40, 15);
    disc->BrushStyle = 0;
    disc->BrushColor = Blue;
    Draw(*disc);
    EXPECT_EQ(At(80, 40), Blue);
    EXPECT_EQ(At(92, 40), Blue);
    // From the centre (80, 40) this point is 13 and 11 mm away, about 17.0 in a straight line,
    // beyond the radius of 15 though within the extent 65..95 by 25..55.
    EXPECT_EQ(At(67, 29), White); // inside the extent, outside the circle
    EXPECT_EQ(At(93, 52), White);
}

TEST_F(FigureFill, EveryKindStaysInsideARoundOutlineAfterOtherFills)
{
    // Each figure's fill sets and clears the clip; the next figure's must
    // still be clipped to its own outline, pictures as much as colours.
    auto* first = AddBox(2, 2, 8, 8);
    // A small fill far from the disc runs first, so that a clip left over from it would hide the
    // disc's fill.
    first->BrushStyle = 0;
    Draw(*first);
    struct Case {
        const char* name;
        std::function<void(TFigure&)> apply;
    };
    const Case cases[] = {
        {"solid", [](TFigure& f) { f.BrushStyle = 0; }},
        {"hatch", [](TFigure& f) { f.SetHatchFill(3, Blue, Yellow, 1); }},
        {"gradient", [](TFigure& f) { f.SetGradientFill(1, Blue, Yellow); }},
        {"texture", [](TFigure& f) { f.SetPatternFill(3, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probes at (37, 28) and (63, 52) are 13 and 12 mm from this centre, about 17.7 in a
        // straight line, so they lie outside the radius of 15 but within the square extent.
        auto* disc = AddDisc(50, 40, 15);
        c.apply(*disc);
        Draw(*disc);
        EXPECT_NE(At(50, 40), White);
        EXPECT_EQ(At(37, 28), White); // inside the extent, outside the circle
        EXPECT_EQ(At(63, 52), White);
        // RemoveFigure hands the ownership back and reset frees the disc at once, so that the next
        // kind starts with a new figure and no fill object from this one.
        drawing.RemoveFigure(disc).reset();
    }
}

TEST_F(FigureFill, NoFillWhereTheExtendedFillIsOff)
{
    struct Case {
        const char* name;
        std::function<void(FakeDrawing&, TFigure&)> setUp;
        TColor inside; // what the platform brush leaves inside
    };
    // Red means the platform brush filled the box while the outline was drawn; white means that
    // neither brush nor extended fill painted. Every case starts from a solid red box and changes
    // one thing.
    const Case cases[] = {
        {"brush style 1", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 1; }, White},
        {"NoFill", [](FakeDrawing&, TFigure& f) { f.NoFill = true; }, Red},
        {"NativeFill", [](FakeDrawing& d, TFigure&) { d.nativeFill = true; }, Red},
        {"code without a kind", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 8; }, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drawing per case keeps nativeFill and the painted pixels from leaking into the next
        // case.
        FakeDrawing local;
        auto box = TFigure::New<TFillBox>(local.LayerAt(0), true, &local);
        box->SetBox(10, 10, 40, 30);
        box->BrushStyle = 0;
        box->BrushColor = Red;
        c.setUp(local, *box);
        box->Draw(local.engine, false);
        const TPoint p = FakeDrawing::Device(25, 20);
        EXPECT_EQ(local.Pixel(p.X, p.Y), c.inside);
        // When the platform brush has filled the box no fill object may exist. For the white cases
        // an object of kind fkNone is as good as none, because it draws nothing.
        if (c.inside == Red) // the platform brush did it: no fill object
            EXPECT_EQ(box->Fill, nullptr);
        else
            EXPECT_TRUE(box->Fill == nullptr || box->Fill->Kind == fkNone);
    }
}

TEST_F(FigureFill, TracersAndFiguresWithoutRegionOrDrawingGetNoFill)
{
    // The second argument false makes this a tracer. It still gets a drawing, a hatch style and a
    // region over the whole canvas, so being a tracer is the one thing that can stop the fill.
    auto tracer = TFigure::New<TFillBox>(nullptr, false, &drawing);
    tracer->SetBox(10, 10, 40, 30);
    tracer->BrushStyle = 2; // a hatch (a solid fill keeps no fill object)
    tracer->RgnHandle = CreateRectRgn(0, 0, 400, 300);
    tracer->DrawFill(drawing.engine, false);
    EXPECT_EQ(tracer->Fill, nullptr);

    auto* box = AddBox();
    box->BrushStyle = 2;
    // DrawFill is called directly, past Draw, which would have made the region while outlining.
    box->DrawFill(drawing.engine, false); // no region yet
    EXPECT_EQ(box->Fill, nullptr);

    // A real figure with a region but no drawing: it must be passed over without following the
    // null drawing pointer.
    auto loose = TFigure::New<TFillBox>(nullptr, true, nullptr);
    loose->SetBox(10, 10, 40, 30);
    loose->BrushStyle = 2;
    loose->RgnHandle = CreateRectRgn(0, 0, 400, 300);
    loose->DrawFill(drawing.engine, false);
    EXPECT_EQ(loose->Fill, nullptr);
}

TEST_F(FigureFill, NeedsFillRegionAndOutlineBrush)
{
    struct Case {
        const char* name;
        std::function<void(FakeDrawing&, TFigure&)> setUp;
        bool needsRegion;
        TBrushStyle brush;
    };
    // A region is wanted when the extended fill or an inside object needs something to clip to and
    // none exists yet. The brush is bsClear in the extended cases, and also for native codes with
    // no platform brush, such as 21, 22, 200 and -1. Codes 4 and 6 show the native hatches passing
    // through.
    const Case cases[] = {
        {"solid", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 0; }, true, bsClear},
        {"gradient", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 22; }, true, bsClear},
        {"clear", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 1; }, false, bsClear},
        {"clear with an inside object",
         [](FakeDrawing& d, TFigure& f) {
             // Even with nothing to fill, the inside object has to be clipped to the outline, so
             // the region is needed.
             f.BrushStyle = 1;
             f.EditInsideObjects().push_back(d.FigureAt(0));
         },
         true, bsClear},
        {"has a region",
         [](FakeDrawing&, TFigure& f) {
             f.BrushStyle = 0;
             f.RgnHandle = CreateRectRgn(0, 0, 1, 1);
         },
         false, bsClear},
        {"NoFill", [](FakeDrawing&, TFigure& f) { f.BrushStyle = 6; f.NoFill = true; }, false, bsCross},
        {"native hatch", [](FakeDrawing& d, TFigure& f) { f.BrushStyle = 4; d.nativeFill = true; }, false,
         bsFDiagonal},
        {"native own hatch 5",
         [](FakeDrawing& d, TFigure& f) {
             f.BrushStyle = 21;
             f.HatchStyle = 5;
             d.nativeFill = true;
         },
         false, bsClear},
        {"native gradient", [](FakeDrawing& d, TFigure& f) { f.BrushStyle = 22; d.nativeFill = true; }, false,
         bsClear},
        {"native code without kind", [](FakeDrawing& d, TFigure& f) { f.BrushStyle = 200; d.nativeFill = true; },
         false, bsClear},
        {"native unset", [](FakeDrawing& d, TFigure& f) { f.BrushStyle = -1; d.nativeFill = true; }, false,
         bsClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrawing local;
        // Gives FigureAt(0) something to return for the inside object case. The box under test is
        // not added to the drawing.
        local.Add(TFigure::New<TTestBox>(local.LayerAt(0), true, &local));
        auto box = TFigure::New<TFillBox>(local.LayerAt(0), true, &local);
        c.setUp(local, *box);
        EXPECT_EQ(box->NeedsFillRegion(), c.needsRegion);
        EXPECT_EQ(box->GetFillBrushStyle(), c.brush);
        // The list holds plain pointers and the figure in it belongs to the drawing, so it is
        // emptied before the box is freed.
        box->EditInsideObjects().clear();
    }
    // A tracer never asks for a region; without a drawing the code is the brush.
    auto tracer = TFigure::New<TFillBox>(nullptr, false, nullptr);
    // Without a drawing there is no native switch to ask, and code 0 maps straight to bsSolid.
    tracer->BrushStyle = 0;
    EXPECT_FALSE(tracer->NeedsFillRegion());
    EXPECT_EQ(tracer->GetFillBrushStyle(), bsSolid);
}

// ---- kinds and sub-kinds ------------------------------------------------------------------

TEST_F(FigureFill, FillCodesChooseKindAndSubKind)
{
    struct Case {
        int brushStyle;
        uint8_t kind;
        uint8_t sub; // hatch, gradient or texture sub-kind
    };
    // Platform hatches 2..7 are hatch styles 1, 2, 5, 4, 3, 6.
    const Case cases[] = {
        {0, fkSolid, 0},     {2, fkHatch, 1},      {3, fkHatch, 2},      {4, fkHatch, 5},
        {5, fkHatch, 4},     {6, fkHatch, 3},      {7, fkHatch, 6},      {21, fkHatch, 9},
        {9, fkGradient, 10}, {11, fkGradient, 1},  {14, fkGradient, 23}, {22, fkGradient, 7},
        {15, fkTexture, 1},  {20, fkTexture, 24},  {23, fkTexture, 3},   {8, fkNone, 0},
        {24, fkNone, 0},     {255, fkNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brushStyle);
        auto* box = AddBox();
        box->BrushStyle = c.brushStyle;
        box->HatchStyle = 9;
        box->GradientStyle = 7;
        box->TextureStyle = 3;
        Draw(*box);
        // A solid fill is drawn from the figure's fields, so there is no object whose sub-kind
        // could be read.
        if (c.kind == fkSolid) {
            EXPECT_EQ(box->Fill, nullptr);
            continue;
        }
        ASSERT_NE(box->Fill, nullptr);
        EXPECT_EQ(box->Fill->Kind, c.kind);
        // The object has one field per kind, and the one that belongs to the current kind is the
        // one to compare.
        const uint8_t sub = c.kind == fkHatch      ? box->Fill->HatchStyle
                            : c.kind == fkGradient ? box->Fill->GradientStyle
                            : c.kind == fkTexture  ? box->Fill->TextureStyle
                                                   : 0;
        EXPECT_EQ(sub, c.sub);
        // Drawing has built the fill, even for fkNone, where there was nothing to build.
        EXPECT_FALSE(box->Fill->Dirty);
    }
}

TEST_F(FigureFill, SetFillKindsChangeOnlyTheFigureFields)
{
    auto* box = AddBox();
    box->SetHatchFill(7, Blue, Yellow, 3.5);
    EXPECT_EQ(box->BrushStyle, 21);
    EXPECT_EQ(box->HatchStyle, 7);
    EXPECT_EQ(box->BrushColor, Blue);
    EXPECT_EQ(box->FillColor2(), Yellow);
    EXPECT_EQ(box->HatchSpacing(), 3.5);
    // No draw has happened yet, so the setters must not have created the object. The same check at
    // the end covers the other three setters.
    EXPECT_EQ(box->Fill, nullptr);
    box->SetGradientFill(12, Green, Red);
    EXPECT_EQ(box->BrushStyle, 22);
    EXPECT_EQ(box->GradientStyle, 12);
    EXPECT_EQ(box->BrushColor, Green);
    EXPECT_EQ(box->FillColor2(), Red);
    box->SetPatternFill(5, 3);
    EXPECT_EQ(box->BrushStyle, 23);
    EXPECT_EQ(box->TextureStyle, 5);
    EXPECT_EQ(box->TextureScale(), 3);
    // A picture fill shares brush style 23 with the patterns and is told apart by texture style
    // 25, so both fields have to be set together.
    box->SetPictureFill("wood.bmp", 1);
    EXPECT_EQ(box->BrushStyle, 23);
    EXPECT_EQ(box->TextureStyle, 25);
    EXPECT_EQ(box->TextureScale(), 1);
    EXPECT_EQ(box->PictureFile(), "wood.bmp");
    EXPECT_EQ(box->Fill, nullptr);
}

// ---- hatches ------------------------------------------------------------------------------

TEST_F(FigureFill, HatchLinesEveryStepWithOrWithoutBackground)
{
    auto* box = AddBox();
    // Style 1 is the horizontal family. With clNone as second colour no background is painted. The
    // first line lies one step above the box's lower edge: 10 + 2 = 12.
    box->SetHatchFill(1, Blue, clNone, 2.0);
    Draw(*box);
    // Lines at y = 12, 14, ... mm; between them the paper shows.
    EXPECT_EQ(At(25, 12), Blue);
    EXPECT_EQ(At(25, 16), Blue);
    EXPECT_EQ(At(25, 13), White);
    EXPECT_EQ(At(45, 12), White); // clipped to the box

    // A background colour fills the extent first; changing it needs no rebuild.
    TFigure* group = box->Fill->HatchGroup.get();
    // The name marks this very group. A rebuild makes a new group without it, so finding the name
    // again proves that the old one was kept.
    group->Name = "built";
    // The background is painted at draw time and is not part of the hatch figures, so the change
    // shows without building them again.
    box->SetFillColor2(Yellow);
    Draw(*box);
    EXPECT_EQ(At(25, 13), Yellow);
    EXPECT_EQ(At(25, 14), Blue);
    EXPECT_EQ(box->Fill->HatchGroup->Name, "built");
}

TEST_F(FigureFill, HatchFamiliesEndPastTheWidenedArea)
{
    // Box 30 x 20 mm, spacing 2: the horizontal family runs to y > 34 + 4,
    // the vertical one to x > 44 + 4; style 3 ends when both have passed.
    struct Case {
        uint8_t style;
        int figures;
    };
    // The first line is at 12 in both directions. Rows stop at the first y above 38, which is 40:
    // (40 - 12) / 2 + 1 = 15. Columns stop at the first x above 48, which is 50: (50 - 12) / 2 + 1
    // = 20. Style 3 takes those 20 steps with two lines each, which gives 40. Unknown styles make
    // no figures.
    const Case cases[] = {{1, 15}, {2, 20}, {3, 40}, {0, 0}, {12, 0}, {255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        auto* box = AddBox();
        box->SetHatchFill(c.style, Blue, clNone, 2.0);
        Draw(*box);
        ASSERT_NE(box->Fill, nullptr);
        EXPECT_EQ(box->Fill->HatchFigureCount(), c.figures);
        // An unknown style leaves no group at all rather than an empty one, so code that uses
        // HatchGroup has to expect null.
        EXPECT_EQ(box->Fill->HatchGroup == nullptr, c.figures == 0);
    }
}

TEST_F(FigureFill, DiagonalHatchesCoverTheWholeFigure)
{
    // Every diagonal family (lines, checker squares, bricks) reaches every
    // corner of the box.
    for (uint8_t style : {4, 5, 6, 8, 11}) {
        SCOPED_TRACE(int(style));
        FakeDrawing local;
        auto box = TFigure::New<TFillBox>(local.LayerAt(0), true, &local);
        box->SetBox(10, 10, 40, 30);
        box->SetHatchFill(style, Blue, clNone, 1.0);
        box->Draw(local.engine, false);
        for (auto [x, y] : {std::pair{11.0, 11.0}, {39.0, 11.0}, {39.0, 29.0}, {11.0, 29.0}}) {
            int blue = 0;
            // Scans 17 pixels along the row, 2 mm to each side of the probe. At x = 11 the scan
            // starts at 9, outside the box, so part of it is clipped. With a spacing of 1 mm at
            // least two blue pixels must still turn up, whatever the phase of the lines.
            for (int dx = -8; dx <= 8; ++dx) {
                const TPoint p = FakeDrawing::Device(x, y);
                blue += local.Pixel(p.X + dx, p.Y) == Blue;
            }
            EXPECT_GE(blue, 2) << x << "," << y;
        }
    }
}

TEST_F(FigureFill, CheckerSquaresAlternate)
{
    auto* box = AddBox();
    box->SetHatchFill(7, Blue, Yellow, 2.0);
    Draw(*box);
    // Cells of 2 mm from the box's corner: filled when column + row is even.
    struct Cell {
        double x, y;
        TColor expected;
    };
    // Column and row are (x - 10) / 2 and (y - 10) / 2 rounded down. (23, 21) is column 6, row 5,
    // an odd sum, so the background shows; (39, 27) is column 14, row 8, an even sum, so the
    // square is filled.
    const Cell cells[] = {{11, 11, Blue},   {13, 11, Yellow}, {13, 13, Blue},   {11, 13, Yellow},
                          {21, 21, Blue},   {23, 21, Yellow}, {37, 27, Yellow}, {39, 27, Blue}};
    for (const Cell& c : cells)
        EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The squares are figures themselves. NoFill makes them use the plain solid brush, so drawing
    // a hatch does not start an extended fill for each square. They belong to no layer but know
    // the drawing.
    for (const auto& child : box->Fill->HatchGroup->Children) {
        EXPECT_TRUE(child->NoFill);
        EXPECT_EQ(child->PenStyle, 5);
        EXPECT_EQ(child->BrushStyle, 0);
        EXPECT_EQ(child->Layer, nullptr);
        EXPECT_EQ(child->Drawing, &drawing);
    }
}

TEST_F(FigureFill, BricksInHalfBond)
{
    auto* box = AddBox();
    box->SetHatchFill(9, Blue, clNone, 2.0);
    Draw(*box);
    // Row lines every 2 mm; joints 3.8 mm apart in the band 10..12 (at x = 10,
    // 13.8, 17.6 ...) and shifted by half a brick in the band 12..14.
    EXPECT_EQ(At(25, 12), Blue);
    EXPECT_EQ(At(13.8, 11), Blue);
    EXPECT_EQ(At(12.5, 11), White);
    EXPECT_EQ(At(11.9, 13), Blue);
    EXPECT_EQ(At(13.8, 13), White);
    const int lines = box->Fill->HatchFigureCount();
    // The plain horizontal family has 15 lines on this box with this spacing, so a higher count
    // shows that joints were added to the rows.
    EXPECT_GT(lines, 15);
}

TEST_F(FigureFill, GrayedHatchIsSilverAndLayerDefaultColourIsResolved)
{
    auto* box = AddBox();
    box->SetHatchFill(1, Blue, clNone, 2.0);
    Draw(*box, true);
    // Graying replaces the hatch colour while drawing.
    EXPECT_EQ(At(25, 12), GrayedColor);

    auto* other = AddBox(50, 10, 80, 30);
    // LayerDefaultColor is a marker, not a colour to paint with. It has to be replaced by the
    // layer's brush colour when the fill is drawn.
    drawing.LayerAt(0)->DefaultBrushColor = Green;
    other->BrushStyle = 0;
    other->BrushColor = LayerDefaultColor;
    Draw(*other);
    EXPECT_EQ(At(65, 20), Green);
}

// ---- gradients and textures ------------------------------------------------------------------

TEST_F(FigureFill, GradientStretchedOverTheExtent)
{
    // Style 10 runs from its first colour (FillColor2, white when none) in
    // row 0 to BrushColor; row 0 lies on the extent's Top (its smaller Y).
    struct Case {
        const char* name;
        int brushStyle;
        TColor color2;
        TColor nearTop; // at the smaller Y
    };
    // The last case reaches gradient style 10 through the fixed code 9, which must give the same
    // picture as the figure's own style 22. A missing second colour counts as white.
    const Case cases[] = {
        {"own style", 22, Blue, Blue},
        {"no second colour", 22, clNone, White},
        {"fixed code 9", 9, Blue, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrawing local;
        auto box = TFigure::New<TFillBox>(local.LayerAt(0), true, &local);
        box->SetBox(10, 10, 40, 30);
        box->SetGradientFill(10, Black, c.color2);
        // Has to come after SetGradientFill, which sets the brush style to 22 itself.
        box->BrushStyle = c.brushStyle;
        box->Draw(local.engine, false);
        ASSERT_NE(box->Fill->GradientBitmap, nullptr);
        EXPECT_EQ(box->Fill->GradientBitmap->Height(), 256);
        // The probe is 0.3 mm into a height of 20 mm, or 1.5 percent, which is about row 4 of 256.
        // The colour is then some 4 levels off the pure end colour, hence the tolerance of 16.
        // World Y points up, so this end is at the bottom of the canvas.
        const TPoint nearTop = FakeDrawing::Device(25, 10.3);
        const TPoint nearBottom = FakeDrawing::Device(25, 29.7);
        EXPECT_TRUE(Near(local.Pixel(nearTop.X, nearTop.Y), c.nearTop, 16))
            << std::hex << local.Pixel(nearTop.X, nearTop.Y);
        const TColor dark = local.Pixel(nearBottom.X, nearBottom.Y);
        // The limit is on the sum of the three channels: below 60, or less than 20 for each on
        // average, which counts as near black.
        EXPECT_LT(GetRValue(dark) + GetGValue(dark) + GetBValue(dark), 3 * 20);
    }
}

TEST_F(FigureFill, TextureBitmapAtScalePixelsPerMillimetre)
{
    // A 10 x 10 mm figure: scale 1 gives 60 px, 2 gives 40 px, 3 and more 30 px.
    struct Case {
        int scale;
        int pixels;
    };
    // The bitmap is 10 mm times 6, 4 or 3 pixels per millimetre for the scales 1, 2 and 3. Values
    // out of range act like the nearest valid scale: -5 gives 60 pixels like 1, and 1000 gives 30
    // like 3.
    const Case cases[] = {{-5, 60}, {1, 60}, {2, 40}, {3, 30}, {1000, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        auto* box = AddBox(10, 10, 20, 20);
        box->SetPatternFill(1, c.scale);
        Draw(*box);
        ASSERT_NE(box->Fill->TextureBitmap, nullptr);
        EXPECT_EQ(box->Fill->TextureBitmap->Width(), c.pixels);
        EXPECT_EQ(box->Fill->TextureBitmap->Height(), c.pixels);
        // The tile laid from the top-left corner, unscaled.
        QImage tile = GetTextureImage(1).Image();
        // The tile is a QImage and the fill a TBitmap, whose colours pack the channels in opposite
        // order, so the expected value is put together from red, green and blue.
        EXPECT_EQ(box->Fill->TextureBitmap->Pixel(7, 9), RGB(qRed(tile.pixel(7, 9)), qGreen(tile.pixel(7, 9)),
                                                             qBlue(tile.pixel(7, 9))));
    }
}

TEST_F(FigureFill, FixedTextureCodesKeepTheirTileWhateverTextureStyleHolds)
{
    auto* box = AddBox(10, 10, 20, 20);
    box->BrushStyle = 16; // texture 4
    // Style 25 and a file name would mean a picture fill under code 23. Under a fixed code both
    // must be ignored.
    box->TextureStyle = 25;
    box->SetPictureFile("any.bmp");
    Draw(*box);
    EXPECT_EQ(box->Fill->TextureStyle, 4);
    QImage tile = GetTextureImage(4).Image();
    EXPECT_EQ(box->Fill->TextureBitmap->Pixel(3, 3),
              RGB(qRed(tile.pixel(3, 3)), qGreen(tile.pixel(3, 3)), qBlue(tile.pixel(3, 3))));
}

// ---- picture fills -------------------------------------------------------------------------------

class PictureFill : public FigureFill {
protected:
    // The directory and everything the tests put in it are deleted when the fixture is destroyed.
    QTemporaryDir root;
    std::string folder;
    std::string outside;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath("Textures/sub");
        folder = (root.path() + "/Textures").toStdString();
        // The parent of the texture folder. Its blue picture must never show up in a fill, so a
        // blue pixel would give away a read from outside the folder.
        outside = root.path().toStdString();
        WriteSolidBmp(folder + "/tile.bmp", 8, 8, Green);
        WriteSolidBmp(folder + "/sub/deep.bmp", 8, 8, Yellow);
        WriteSolidBmp(outside + "/secret.bmp", 8, 8, Blue);
        drawing.textureFolder = folder;
    }

    // The colour at the texture bitmap's centre after drawing a picture fill.
    TColor PictureCentre(const std::string& name)
    {
        auto* box = AddBox(10, 10, 20, 20);
        // Scale 2 makes 40 pixels from 10 mm, so (20, 20) is the middle. It is also beyond a
        // single 8-pixel picture laid in the corner, so the picture has to repeat to reach it.
        box->SetPictureFill(name, 2);
        Draw(*box);
        // clNone stands for a fill that was not built, which no expected colour equals.
        if (!box->Fill || !box->Fill->TextureBitmap)
            return clNone;
        return box->Fill->TextureBitmap->Pixel(20, 20);
    }
};

TEST_F(PictureFill, PictureFileFromTheTextureFolder)
{
    EXPECT_EQ(PictureCentre("tile.bmp"), Green);
    // Backslashes count as folder separators too, so names written the Windows way find their file
    // here.
    EXPECT_EQ(PictureCentre("sub\\deep.bmp"), Yellow);
    EXPECT_EQ(PictureCentre("sub/./deep.bmp"), Yellow);
    // The other checks look at the fill's own bitmap; this one reads the canvas at the middle of
    // the box, to see that the bitmap was really drawn.
    EXPECT_EQ(At(15, 15), Yellow);
}

TEST_F(PictureFill, MissingUnreadableOrEscapingFilesShowTheCrossedPlaceholder)
{
    // Junk, a picture header claiming a huge size, a folder, and names that
    // would leave the texture folder.
    {
        std::ofstream junk(folder + "/junk.bmp", std::ios::binary);
        junk << "BM this is not a picture";
    }
    {
        QImage big(4, 4, QImage::Format_RGB32);
        big.fill(Qt::red);
        std::vector<uint8_t> bytes = WriteBmpImage(big);
        // Width and height fields of the info header: 100000 x 100000.
        for (int offset : {18, 22}) {
            const uint32_t v = 100000;
            // Copied bytewise, because offset 18 is not a multiple of 4.
            std::memcpy(bytes.data() + offset, &v, 4);
        }
        std::ofstream out(folder + "/huge.bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The name has no separator and no dots to object to, yet it leads out of the folder. Looking
    // at the text of the name is not enough to turn it away.
    std::filesystem::create_symlink(outside + "/secret.bmp", folder + "/link.bmp");
    const char* names[] = {"missing.bmp", "junk.bmp",      "huge.bmp",         "sub",
                           "",            "../secret.bmp", "..\\secret.bmp",   "sub/../../secret.bmp",
                           "link.bmp",    "C:secret.bmp",  "C:\\x\\secret.bmp"};
    const std::string absolute = outside + "/secret.bmp";
    std::vector<std::string> all(std::begin(names), std::end(names));
    all.push_back(absolute);
    // With a leading backslash before the absolute path, the name still starts with a separator
    // once backslashes are read as slashes.
    all.push_back("\\" + absolute);
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        auto* box = AddBox(10, 10, 20, 20);
        box->SetPictureFill(name, 2);
        EXPECT_NO_THROW(Draw(*box));
        // A failed picture still yields a bitmap, so the user sees the placeholder instead of an
        // empty figure.
        ASSERT_NE(box->Fill->TextureBitmap, nullptr);
        // The cross runs through the centre of the 128-pixel tile: (20, 20) is
        // on its diagonal, (30, 5) on the white.
        EXPECT_EQ(box->Fill->TextureBitmap->Pixel(20, 20), Black);
        // The bitmap shows the upper left 40 pixels of the tile. The tile's other diagonal, where
        // x + y is near 127, does not reach it, so (30, 5) is clear of both lines.
        EXPECT_EQ(box->Fill->TextureBitmap->Pixel(30, 5), White);
    }
}

TEST_F(PictureFill, PathsStayInsideTheFolder)
{
    struct Case {
        std::string folder, name, path;
    };
    // An empty result means that the name is refused. Any ".." part is refused, even in
    // x/../a.bmp, which would end up inside the folder again, while dots within a name such as
    // a..b.bmp are fine. Drive letters, leading separators and an empty folder are refused as
    // well.
    const Case cases[] = {
        {"/t", "a.bmp", "/t/a.bmp"},
        {"/t/", "a.bmp", "/t/a.bmp"},
        {"/t", "x\\y\\a.bmp", "/t/x/y/a.bmp"},
        {"/t", "./a.bmp", "/t/a.bmp"},
        {"/t", "a..b.bmp", "/t/a..b.bmp"},
        {"", "a.bmp", ""},
        {"/t", "", ""},
        {"/t", "/", ""},
        {"/t", ".", ""},
        {"/t", "..", ""},
        {"/t", "x/../../a.bmp", ""},
        {"/t", "x/../a.bmp", ""},
        {"/t", "/etc/passwd", ""},
        {"/t", "\\\\server\\share\\a.bmp", ""},
        {"/t", "D:a.bmp", ""},
        {"/t", std::string("a.bmp\0/../../x", 14), ""},
    };
    // The case with a zero byte gives its length of 14, as a plain literal would end after a.bmp
    // and test nothing. A system call would likewise stop at the zero byte and open another name
    // than the one checked.
    for (const Case& c : cases)
        EXPECT_EQ(PictureFillPath(c.folder, c.name), c.path) << c.folder << " | " << c.name;
    // A picture fill without a texture folder never looks at the current folder.
    drawing.textureFolder.clear();
    // Black is the placeholder's diagonal. The file does exist in the fixture's folder, so green
    // would mean that the cleared folder was still in use.
    EXPECT_EQ(PictureCentre("tile.bmp"), Black);
}

// ---- rebuilding ----------------------------------------------------------------------------------

TEST_F(FigureFill, ChangesInvalidateOnlyWhatTheyShape)
{
    struct Case {
        const char* name;
        uint8_t kind;
        std::function<void(TFigureFill&)> change;
        bool dirty;
    };
    // A change must set Dirty when it alters what was built for the current kind. Hatch colours
    // and line style are applied without a rebuild, while a gradient's colours are baked into its
    // bitmap. Fields of another kind, such as the texture scale of a hatch, leave the flag alone.
    const Case cases[] = {
        {"same kind and sub-kind", fkHatch, [](TFigureFill& f) { f.SetKind(fkHatch, 1); }, false},
        {"other sub-kind", fkHatch, [](TFigureFill& f) { f.SetKind(fkHatch, 2); }, true},
        {"other kind", fkHatch, [](TFigureFill& f) { f.SetKind(fkGradient, 1); }, true},
        {"solid sub-kind", fkSolid, [](TFigureFill& f) { f.SetKind(fkSolid, 7); }, false},
        {"hatch colour", fkHatch, [](TFigureFill& f) { f.SetColor(Green); }, false},
        {"gradient colour", fkGradient, [](TFigureFill& f) { f.SetColor(Green); }, true},
        {"hatch background", fkHatch, [](TFigureFill& f) { f.SetColor2(Green); }, false},
        {"gradient second colour", fkGradient, [](TFigureFill& f) { f.SetColor2(Green); }, true},
        {"hatch spacing", fkHatch, [](TFigureFill& f) { f.SetSpacing(3); }, true},
        {"texture spacing", fkTexture, [](TFigureFill& f) { f.SetSpacing(3); }, false},
        {"texture scale", fkTexture, [](TFigureFill& f) { f.SetTextureScale(3); }, true},
        {"hatch texture scale", fkHatch, [](TFigureFill& f) { f.SetTextureScale(3); }, false},
        {"picture", fkTexture, [](TFigureFill& f) { f.SetPictureFile("a.bmp"); }, true},
        {"line style", fkHatch, [](TFigureFill& f) { f.SetLineStyle(2, 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = AddBox();
        box->BrushStyle = c.kind == fkSolid ? 0 : c.kind == fkHatch ? 21 : c.kind == fkGradient ? 22 : 23;
        // Sub-kind 1, scale 2 and spacing 2 are the starting values, so setting a 3 below is a
        // real change and SetKind(fkHatch, 1) is none.
        box->HatchStyle = 1;
        box->GradientStyle = 1;
        box->TextureStyle = 1;
        box->SetTextureScale(2);
        box->SetHatchSpacing(2);
        Draw(*box);
        if (c.kind == fkSolid) { // drawn without one: the fill object on its own
            box->Fill = std::make_unique<TFigureFill>(box, 2, fkSolid, 0);
            // Clears Dirty, which the check below requires before the change is applied.
            box->Fill->Rebuild();
        }
        ASSERT_NE(box->Fill, nullptr);
        // Were the flag already set, the cases that expect a rebuild would pass without testing
        // anything.
        ASSERT_FALSE(box->Fill->Dirty);
        c.change(*box->Fill);
        EXPECT_EQ(box->Fill->Dirty, c.dirty);
    }
}

TEST_F(FigureFill, HatchFollowsChangesToItsChildren)
{
    auto* box = AddBox();
    box->SetHatchFill(1, Blue, clNone, 2.0);
    Draw(*box);
    TFigureFill& fill = *box->Fill;
    // Neither setter marks the hatch dirty, so both have to pass the new values on to the lines
    // that exist.
    fill.SetColor(Green);
    fill.SetLineStyle(1, 3);
    for (const auto& child : fill.HatchGroup->Children) {
        EXPECT_EQ(child->PenColor, Green);
        EXPECT_EQ(child->PenStyle, 1);
        EXPECT_EQ(child->PenWidth, 3);
    }
}

TEST_F(FigureFill, MovingMovesTheHatchAndAnotherExtentRebuildsIt)
{
    auto* box = AddBox();
    box->SetHatchFill(2, Blue, clNone, 2.0);
    Draw(*box);
    box->Fill->HatchGroup->Name = "built";
    // Taken by value, because Move changes the child's point in place.
    const TDoublePoint first = box->Fill->HatchGroup->Children.front()->GetPointAt(1);
    box->Move(30, 5);
    const TDoublePoint moved = box->Fill->HatchGroup->Children.front()->GetPointAt(1);
    EXPECT_DOUBLE_EQ(moved.X, first.X + 30);
    EXPECT_DOUBLE_EQ(moved.Y, first.Y + 5);
    // The stored region still has the outline of the old place. Without this call NeedsFillRegion
    // would stay false and the fill would be clipped to where the box was.
    box->InvalidateRegion();
    Draw(*box);
    EXPECT_EQ(box->Fill->HatchGroup->Name, "built");
    EXPECT_EQ(At(42, 20), Blue); // x = 10 + 2 + 30

    // A corner dragged out: the hatch is built over the larger box.
    box->SetPointAt(2, DoublePoint(95, 15));
    box->SetPointAt(3, DoublePoint(95, 35));
    box->InvalidateRegion();
    Draw(*box);
    EXPECT_NE(box->Fill->HatchGroup->Name, "built");
    EXPECT_EQ(At(92, 25), Blue); // x = 40 + 2 x 26

    // RefreshFill rebuilds at once.
    box->Fill->HatchGroup->Name = "again";
    // Unlike the changes above, this needs no Draw to take effect: the group is new and the flag
    // clear straight after the call.
    box->RefreshFill();
    EXPECT_NE(box->Fill->HatchGroup->Name, "again");
    EXPECT_FALSE(box->Fill->Dirty);
}

// ---- inside objects ------------------------------------------------------------------------------

TEST_F(FigureFill, InsideObjectsAreClippedToTheFigure)
{
    auto* box = AddBox();
    // The disc spans x = 32 to 48 and the box ends at 40, so (36, 20) is in both and (44, 20) in
    // the disc alone. The box has no fill of its own; its region is made for the sake of the
    // inside object.
    auto* disc = AddDisc(40, 20, 8); // half outside the box
    disc->BrushStyle = 0;
    disc->BrushColor = Blue;
    disc->IsInside = true;
    box->EditInsideObjects().push_back(disc);
    Draw(*box);
    EXPECT_EQ(At(36, 20), Blue);
    EXPECT_EQ(At(44, 20), White);

    // An object that left the drawing is passed over.
    auto stray = TFigure::New<TFillDisc>(drawing.LayerAt(0), true, &drawing);
    stray->SetPointAt(1, DoublePoint(15, 15));
    stray->Radius = 3;
    stray->BrushStyle = 0;
    stray->BrushColor = Green;
    // The stray figure was never added to the drawing. Its pointer is valid here, but the list may
    // hold figures that have left, so a figure must be looked up in the drawing before it is used.
    box->EditInsideObjects().push_back(stray.get());
    Draw(*box);
    EXPECT_EQ(At(15, 15), White);
    // The stray is freed at the end of this test while the box lives on until the fixture ends, so
    // the pointer has to go first.
    box->EditInsideObjects().pop_back();
}

TEST_F(FigureFill, InsideObjectsKeepTheClipInForce)
{
    auto* box = AddBox();
    auto* disc = AddDisc(25, 20, 5);
    disc->BrushStyle = 0;
    disc->BrushColor = Blue;
    box->EditInsideObjects().push_back(disc);
    box->BrushStyle = 0;
    // 100 device pixels are 25 mm, which cuts the disc, spanning 20 to 30 mm, down the middle.
    HRGN view = CreateRectRgn(0, 0, 100, 300); // x < 25 mm
    drawing.engine.SetClipRegion(view);
    Draw(*box);
    // GetClipRgn writes into an existing region, so an empty one is made for it. It returns 1 when
    // a clip is set.
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(drawing.canvas.GetClipRgn(after), 1);
    EXPECT_TRUE(EqualRgn(after, view));
    EXPECT_EQ(At(22, 20), Blue);  // the disc's fill, inside the view
    EXPECT_EQ(At(27, 20), White); // beyond the view's clip
    // The clip is taken off before its region is deleted.
    drawing.engine.SetClipRegion(0);
    DeleteRgn(after);
    DeleteRgn(view);
}

TEST_F(FigureFill, FiguresInsideThemselvesDoNotRecurse)
{
    auto* a = AddBox();
    auto* b = AddBox(15, 15, 35, 25);
    // The box holds itself and its partner, and the partner holds the box, so a plain walk through
    // the lists would never end.
    a->EditInsideObjects() = {a, b};
    b->EditInsideObjects() = {a};
    Draw(*a);
    a->Move(1, 1);
    // Moved once, from 10 to 11. A figure reached a second time through the cycle would stand at
    // 12.
    EXPECT_DOUBLE_EQ(a->GetPointAt(1).X, 11);
    EXPECT_DOUBLE_EQ(b->GetPointAt(1).X, 16);
    // Freeing a figure also reaches into its inside objects, as the next test checks, so the cycle
    // is undone before the drawing frees the two boxes.
    a->EditInsideObjects().clear();
    b->EditInsideObjects().clear();
}

TEST_F(FigureFill, ClearingAndFreeingReleaseInsideObjects)
{
    auto* box = AddBox();
    auto* disc = AddDisc();
    disc->IsInside = true;
    box->EditInsideObjects().push_back(disc);
    box->MoveInsideObjects(2, 3);
    // MoveInsideObjects shifts the objects without the box: 30 + 2 = 32.
    EXPECT_DOUBLE_EQ(disc->GetPointAt(1).X, 32);
    box->ClearInsideObjects();
    EXPECT_FALSE(disc->IsInside);
    EXPECT_TRUE(box->InsideObjects().empty());

    disc->IsInside = true;
    box->EditInsideObjects().push_back(disc);
    // A hatch is built as well, so the box is freed while it owns both a fill object and a list of
    // inside objects.
    box->BrushStyle = 21;
    box->HatchStyle = 3;
    Draw(*box);
    ASSERT_NE(box->Fill, nullptr);
    drawing.RemoveFigure(box).reset();
    // The disc belongs to the drawing and outlives the box. Freeing the box must clear the disc's
    // flag, or the disc would go on counting as inside a figure that is gone.
    EXPECT_FALSE(disc->IsInside);
}

// ---- polylines ---------------------------------------------------------------------------------

TEST_F(FigureFill, ClosedPolylinesDrawTheirFillInsideTheOutline)
{
    // A triangle (10, 10), (60, 10), (10, 60): its extent's far corner lies outside.
    const TDoublePointArr triangle = {DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(10, 60)};
    struct Case {
        const char* name;
        std::function<void(TFigure&)> apply;
        bool closed;
        TColor inside; // at (20, 15)
    };
    // The slanted side is x + y = 70, so (20, 15) lies inside and (55, 55) outside. The hatch
    // lines run at 14 and 16, so at y = 15 the background shows. A gradient from blue to blue has
    // the same colour in every row, so the expected value does not depend on the height.
    const Case cases[] = {
        {"solid", [](TFigure& f) { f.BrushStyle = 0; }, true, Red},
        {"hatch background", [](TFigure& f) { f.SetHatchFill(1, Blue, Yellow, 2); }, true, Yellow},
        {"gradient", [](TFigure& f) { f.SetGradientFill(10, Blue, Blue); }, true, Blue},
        {"open", [](TFigure& f) { f.BrushStyle = 0; }, false, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrawing local;
        auto* line = local.Add(TPolyline::Create(triangle, 1, 0, Black, 1, Red, 0, c.closed, local.LayerAt(0),
                                                 true, &local));
        c.apply(*line);
        line->Draw(local.engine, false);
        const TPoint in = FakeDrawing::Device(20, 15), out = FakeDrawing::Device(55, 55);
        EXPECT_EQ(local.Pixel(in.X, in.Y), c.inside);
        EXPECT_EQ(local.Pixel(out.X, out.Y), White);
        // A solid fill keeps no fill object.
        EXPECT_EQ(line->Fill != nullptr, c.closed && line->BrushStyle != 0);
    }
}

TEST_F(FigureFill, CirclesRectanglesAndEllipsesDrawTheirFillInsideTheOutline)
{
    // Each shape covers (20, 15) and leaves (55, 55) outside.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TFigure>(FakeDrawing&)> make;
    };
    // The point (20, 15) is about 7.1 mm from the circle's centre, under its radius of 12. For the
    // ellipse (5/15)² + (5/8)² is about 0.5, under 1. The lower edges are at 8, 10 and 12, so with
    // a spacing of 2 there is no hatch line at y = 15 in any of the shapes.
    const Case shapes[] = {
        {"circle",
         [](FakeDrawing& d) {
             return std::unique_ptr<TFigure>(TCircle::Create(1, 25, 20, 12, 0, Black, 1, Red, d.LayerAt(0), true, &d));
         }},
        {"rectangle",
         [](FakeDrawing& d) {
             return std::unique_ptr<TFigure>(TRectangle::Create(DoublePoint(10, 10), DoublePoint(40, 30),
                                                                {1, 0, Black}, {1, Red},
                                                                {d.LayerAt(0), true, &d}));
         }},
        {"ellipse",
         [](FakeDrawing& d) {
             return std::unique_ptr<TFigure>(TEllipse::Create(DoublePoint(25, 20), 15, 8, 0, {1, 0, Black},
                                                              {1, Red}, {d.LayerAt(0), true, &d}));
         }},
    };
    const struct {
        const char* name;
        std::function<void(TFigure&)> apply;
        TColor inside;
    } fills[] = {
        {"hatch background", [](TFigure& f) { f.SetHatchFill(1, Blue, Yellow, 2); }, Yellow},
        {"gradient", [](TFigure& f) { f.SetGradientFill(10, Blue, Blue); }, Blue},
    };
    for (const Case& shape : shapes)
        for (const auto& fill : fills) {
            SCOPED_TRACE(std::string(shape.name) + " " + fill.name);
            // A fresh drawing for each pair of shape and fill, since the pixels of the pair before
            // would otherwise hide a missing fill.
            FakeDrawing local;
            TFigure* figure = local.Add(shape.make(local));
            fill.apply(*figure);
            figure->Draw(local.engine, false);
            const TPoint in = FakeDrawing::Device(20, 15), out = FakeDrawing::Device(55, 55);
            EXPECT_EQ(local.Pixel(in.X, in.Y), fill.inside);
            EXPECT_EQ(local.Pixel(out.X, out.Y), White);
        }
}

// ---- hostile values ---------------------------------------------------------------------------------

TEST_F(FigureFill, HostileFillFieldsBuildNothingAndNeverHang)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(TFigure&)> setUp;
    };
    // Each case must leave nothing built. A spacing of 1e-9 would mean billions of lines. Gradient
    // styles stop at 23, so 0 and 24 test both sides of the range; for textures those are 0 and
    // 26.
    const Case cases[] = {
        {"zero spacing", [](TFigure& f) { f.SetHatchFill(3, Blue, clNone, 0); }},
        {"negative spacing", [](TFigure& f) { f.SetHatchFill(6, Blue, clNone, -2); }},
        {"NaN spacing", [nan](TFigure& f) { f.SetHatchFill(7, Blue, clNone, nan); }},
        {"infinite spacing", [inf](TFigure& f) { f.SetHatchFill(1, Blue, clNone, inf); }},
        {"tiny spacing", [](TFigure& f) { f.SetHatchFill(8, Blue, clNone, 1e-9); }},
        {"spacing lost in the coordinates",
         [](TFigure& f) {
             // Near 1e17 neighbouring doubles are 16 apart, so adding a spacing of 2 gives the
             // same number again. A loop that steps by adding would never reach its end.
             static_cast<TTestBox&>(f).SetBox(1e17, 10, 1e17 + 30, 30);
             f.SetHatchFill(2, Blue, clNone, 2);
         }},
        {"huge bricks area",
         [](TFigure& f) {
             // The box is 2e7 mm high, which makes ten million rows at a spacing of 2, before
             // counting joints. The hatch is then dropped as a whole, not cut short.
             static_cast<TTestBox&>(f).SetBox(-1e7, -1e7, 1e7, 1e7);
             f.SetHatchFill(11, Blue, clNone, 2);
         }},
        {"NaN first corner",
         [nan](TFigure& f) {
             f.SetPointAt(1, DoublePoint(nan, nan));
             f.SetHatchFill(3, Blue, clNone, 2);
         }},
        {"gradient style 0", [](TFigure& f) { f.SetGradientFill(0, Blue, Red); }},
        {"gradient style 24", [](TFigure& f) { f.SetGradientFill(24, Blue, Red); }},
        {"gradient style 255", [](TFigure& f) { f.SetGradientFill(255, Blue, Red); }},
        {"texture 0", [](TFigure& f) { f.SetPatternFill(0, 2); }},
        {"texture 26", [](TFigure& f) { f.SetPatternFill(26, 2); }},
        {"texture 255", [](TFigure& f) { f.SetPatternFill(255, INT32_MIN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrawing local;
        auto box = TFigure::New<TFillBox>(local.LayerAt(0), true, &local);
        box->SetBox(10, 10, 40, 30);
        c.setUp(*box);
        // A ready region over the whole canvas lets DrawFill run without outlining these extreme
        // coordinates, and no clipping can hide a fill drawn by mistake.
        box->RgnHandle = CreateRectRgn(0, 0, 400, 300);
        box->DrawFill(local.engine, false);
        ASSERT_NE(box->Fill, nullptr);
        EXPECT_LE(box->Fill->HatchFigureCount(), MaxHatchFigures);
        EXPECT_EQ(box->Fill->HatchGroup, nullptr);
        EXPECT_EQ(box->Fill->GradientBitmap, nullptr);
        EXPECT_EQ(box->Fill->TextureBitmap, nullptr);
        // The flag is cleared although nothing was built, so a figure with bad values does not
        // repeat the attempt at every draw.
        EXPECT_FALSE(box->Fill->Dirty);
        const TPoint p = FakeDrawing::Device(25, 20);
        EXPECT_EQ(local.Pixel(p.X, p.Y), White);
    }
}

TEST_F(FigureFill, HugeFiguresGetABoundedTexture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x1, y1, x2, y2;
        bool built;
    };
    // At 6 pixels per millimetre the first box would need 6e6 by 6e6 pixels, so its bitmap has to
    // be made coarser. From -1e308 to 1e308 the width overflows to infinity, and like NaN or an
    // empty extent that builds nothing.
    const Case cases[] = {
        {0, 0, 1e6, 1e6, true},
        {0, 0, 1e300, 1e-3, true},
        {-1e308, -1e308, 1e308, 1e308, false},
        {0, 0, nan, 10, false},
        {10, 10, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        auto* box = AddBox(c.x1, c.y1, c.x2, c.y2);
        box->SetPatternFill(2, 1);
        box->RgnHandle = CreateRectRgn(0, 0, 400, 300);
        EXPECT_NO_THROW(box->DrawFill(drawing.engine, false));
        const TBitmap* bitmap = box->Fill->TextureBitmap.get();
        EXPECT_EQ(bitmap != nullptr, c.built);
        if (bitmap) {
            // Widened before multiplying, so that the product of two large sides cannot overflow
            // an int and slip under the limit.
            EXPECT_LE(int64_t(bitmap->Width()) * bitmap->Height(), MaxTextureFillPixels);
        }
    }
}

TEST_F(FigureFill, HostileRecordFieldsRoundTripAndDrawSafely)
{
    auto* box = AddBox();
    box->SetHatchFill(200, Blue, Yellow, std::numeric_limits<double>::quiet_NaN());
    box->SetTextureScale(INT32_MIN);
    box->SetPictureFile("../../../../etc/passwd");
    box->GradientStyle = 99;
    box->TextureStyle = 25;
    // The record is written once with every odd value in it. Each copy reads the same bytes and
    // then picks by brush style which of the fields its fill uses.
    const std::vector<uint8_t> bytes = FigureRecordBytes(*box);

    for (int brushStyle : {21, 22, 23, 0, 255}) {
        SCOPED_TRACE(brushStyle);
        // The tiny box is a placeholder for the record's values. A 1 mm figure would have a
        // texture of at most 6 pixels, so reading pixel (20, 20) below relies on the record's
        // corners being loaded.
        auto* copy = AddBox(0, 0, 1, 1);
        TMemoryStream stream{std::span<const uint8_t>(bytes)};
        ReloadFigure(*copy, stream);
        EXPECT_EQ(copy->HatchStyle, 200);
        // NaN is not equal to itself, so a comparison with the written value would fail even after
        // a perfect round trip.
        EXPECT_TRUE(std::isnan(copy->HatchSpacing()));
        EXPECT_EQ(copy->PictureFile(), "../../../../etc/passwd");
        EXPECT_EQ(copy->FillColor2(), Yellow);
        copy->BrushStyle = brushStyle;
        // Style 21 meets hatch style 200, 22 meets gradient style 99, and 23 meets the picture
        // name together with the lowest possible scale.
        EXPECT_NO_THROW(Draw(*copy));
        if (brushStyle == 23) { // the escaping name shows the placeholder
            EXPECT_EQ(copy->Fill->TextureBitmap->Pixel(20, 20), Black);
        }
    }
}

} // namespace
} // namespace orvane::test
