// Foreign content drawn by the engine: rich text into a rectangle (on an
// image and on a recorder), embedded objects from their stored picture, and
// the stretched device-independent copy.

#include "DrawEngineTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/OleContainer.h"
#include "platform/QtCanvas.h"
#include "platform/RichText.h"

#include <QImage>

#include <functional>

namespace orvane::test {
namespace {

struct TPage {
    QImage image{300, 200, QImage::Format_RGB32};
    TPage() { image.fill(Qt::white); }
    bool Inked(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
    // Inked pixels inside and outside the rectangle (l, t) - (r, b).
    std::pair<int, int> Count(int l, int t, int r, int b) const
    {
        int in = 0, out = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Inked(x, y))
                    (x >= l && x < r && y >= t && y < b ? in : out)++;
        return {in, out};
    }
};

std::unique_ptr<TRichEdit98> LongText()
{
    auto edit = std::make_unique<TRichEdit98>();
    edit->LoadFromStream("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs28 "
                         "Rich text wraps at the width of its rectangle and is cut at its bottom edge. "
                         "\\b Bold words\\b0 , \\i italic words\\i0  and \\cf1 more words follow, "
                         "line after line after line after line after line.\\par}");
    return edit;
}

TEST(DrawEngineRichText, DrawnIntoTheRectangleOnly)
{
    struct TCase {
        const char* name;
        double x1, y1, x2, y2;
        bool convert;
    };
    // The same device rectangle (50, 40) - (250, 120) four ways: in order,
    // corners exchanged, and in world millimetres (10 pixels each, Y up from
    // 200) both ways round.
    const TCase cases[] = {
        {"device", 50, 40, 250, 120, false},
        {"device, corners exchanged", 250, 120, 50, 40, false},
        {"world", 5, 16, 25, 8, true},
        {"world, corners exchanged", 25, 8, 5, 16, true},
    };
    const auto edit = LongText();
    for (const TCase& c : cases) {
        TPage page;
        {
            TQtCanvas canvas(page.image);
            TQVDrawEngine engine;
            engine.SetCanvas(canvas);
            InstallMapping(engine, 10, 200);
            engine.DrawRichText(edit.get(), canvas, c.x1, c.y1, c.x2, c.y2, c.convert);
            canvas.EndPaint();
        }
        const auto [in, out] = page.Count(50, 40, 250, 120);
        EXPECT_GT(in, 300) << c.name;
        EXPECT_EQ(out, 0) << c.name;
        // Text starts at the top-left corner and fills more than one line.
        EXPECT_GT(page.Count(50, 40, 250, 60).first, 0) << c.name;
        EXPECT_GT(page.Count(50, 80, 250, 120).first, 0) << c.name;
    }
}

TEST(DrawEngineRichText, NoEditOrEmptyRectangleDrawsNothing)
{
    const auto edit = LongText();
    TPage page;
    {
        TQtCanvas canvas(page.image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        engine.DrawRichText(nullptr, canvas, 50, 40, 250, 120, false);
        engine.DrawRichText(edit.get(), canvas, 50, 40, 50, 120, false);
        engine.DrawRichText(edit.get(), canvas, 50, 40, 250, 40, false);
        canvas.EndPaint();
    }
    EXPECT_EQ(page.Count(0, 0, 0, 0).second, 0);
}

TEST(DrawEngineRichText, OtherCanvasesGetTheVisiblePartAsAPicture)
{
    const auto edit = LongText();
    TRecordingCanvas canvas(TSize{200, 100});
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    // A rectangle far larger than the canvas: only the visible part is composed.
    engine.DrawRichText(edit.get(), canvas, -5000, -5000, 150, 80, false);
    const TCanvasCall* blit = nullptr;
    for (const TCanvasCall& c : canvas.Calls())
        if (c.op == "TransparentBlt")
            blit = &c;
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(std::vector<int>(blit->args.begin(), blit->args.begin() + 4), (std::vector<int>{0, 0, 150, 80}));
    EXPECT_EQ(blit->args[9], 150); // source width
    EXPECT_EQ(blit->args[10], 80);
}

TEST(DrawEngineRichText, APictureOfTheTextHasNoEdgesOfItsKeyColour)
{
    // Red text into a metafile, played back at its own size on white: every
    // pixel is the paper or the text, none a blend with the colour the
    // picture keys out, nor the key itself.
    TRichEdit98 edit;
    edit.LoadFromStream("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}{\\colortbl;\\red255\\green0\\blue0;}"
                        "\\f0\\fs22\\cf1 Smooth serif letters at a small size, "
                        "and {\\i some in italics}.\\par}");
    TMetafile picture;
    picture.SetMMWidth(7500);
    picture.SetMMHeight(2500);
    {
        TMetafileCanvas recorder(picture, 4, 4);
        TQVDrawEngine engine;
        engine.SetCanvas(recorder);
        engine.DrawRichText(&edit, recorder, 0, 0, 300, 100, false);
    }
    TPage page;
    {
        TQtCanvas canvas(page.image);
        PlayMetafile(canvas, picture, {0, 0, 300, 100});
        canvas.EndPaint();
    }
    int text = 0, other = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            const QRgb c = page.image.pixel(x, y) & 0xFFFFFF;
            if (c == 0xFF0000)
                ++text;
            else if (c != 0xFFFFFF)
                ++other;
        }
    }
    EXPECT_GT(text, 300);
    EXPECT_EQ(other, 0);
}

TEST(DrawEngineStretchBitmapBits, StretchesAnyFormatIntoTheRectangle)
{
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bmp(2, 2, format);
        bmp.SetPixel(0, 0, clRed);
        bmp.SetPixel(1, 0, clBlue);
        bmp.SetPixel(0, 1, clLime);
        bmp.SetPixel(1, 1, clBlack);
        TPage page;
        {
            TQtCanvas canvas(page.image);
            StretchBitmapBits(canvas, {100, 50, 140, 90}, bmp, SRCCOPY);
            canvas.EndPaint();
        }
        auto at = [&](int x, int y) { return FromQRgb(page.image.pixel(x, y)); };
        EXPECT_EQ(at(105, 55), clRed) << format;
        EXPECT_EQ(at(135, 55), clBlue) << format;
        EXPECT_EQ(at(105, 85), clLime) << format;
        EXPECT_EQ(at(135, 85), clBlack) << format;
        EXPECT_EQ(at(99, 55), clWhite) << format;
        EXPECT_EQ(at(140, 55), clWhite) << format;
    }
    // An empty bitmap and a hostile rectangle draw nothing and do not fail.
    TRecordingCanvas rec(TSize{10, 10});
    StretchBitmapBits(rec, {0, 0, 10, 10}, TBitmap(), SRCCOPY);
    EXPECT_TRUE(rec.Calls().empty());
    StretchBitmapBits(rec, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, TBitmap(1, 1), SRCCOPY);
}

// ---- embedded objects ---------------------------------------------------------------------

// A 100 × 100 pixel metafile: red left half, blue right half.
TMetafile HalvesPicture()
{
    TMetafile mf;
    mf.SetWidth(100);
    mf.SetHeight(100);
    TMetafileCanvas c(mf);
    c.Pen().Style = psClear;
    c.Brush().Color = clRed;
    c.Rectangle(0, 0, 51, 101);
    c.Brush().Color = clBlue;
    c.Rectangle(50, 0, 101, 101);
    c.Close();
    return mf;
}

TBitmap HalvesBitmap()
{
    TBitmap b(2, 1);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(1, 0, clBlue);
    return b;
}

TEST(DrawEngineOle, ObjectDrawnFromItsStoredPicture)
{
    struct TCase {
        const char* name;
        std::function<void(TMFSOle&)> picture;
    };
    const TCase cases[] = {
        {"metafile", [](TMFSOle& o) { o.SetPicture(HalvesPicture()); }},
        {"bitmap", [](TMFSOle& o) { o.SetPicture(HalvesBitmap()); }},
    };
    for (const TCase& c : cases) {
        // The object goes through its stored form, as a figure loaded from a file.
        TMFSOle original;
        original.SetObject("Paint.Picture", {1, 2, 3, 4});
        c.picture(original);
        TMFSOle loaded;
        loaded.LoadFromBytes(original.SaveToBytes());
        ASSERT_NE(loaded.PictureKind(), opNone) << c.name;

        TPage page;
        {
            TQtCanvas canvas(page.image);
            TQVDrawEngine engine;
            engine.SetCanvas(canvas);
            InstallMapping(engine, 10, 200);
            // World (5, 16) - (25, 8) mm is the device rectangle (50, 40) - (250, 120).
            engine.DrawOleObject(&loaded, canvas, 25, 8, 5, 16, true);
            canvas.EndPaint();
        }
        auto at = [&](int x, int y) { return FromQRgb(page.image.pixel(x, y)); };
        EXPECT_EQ(at(60, 50), clRed) << c.name;
        EXPECT_EQ(at(140, 110), clRed) << c.name;
        EXPECT_EQ(at(160, 50), clBlue) << c.name;
        EXPECT_EQ(at(240, 110), clBlue) << c.name;
        EXPECT_EQ(page.Count(50, 40, 250, 120).second, 0) << c.name;
    }
}

TEST(DrawEngineOle, ObjectWithoutPictureIsALabelledFrame)
{
    TMFSOle ole;
    ole.SetObject("Sheet.Document", {9, 9});
    TRecordingCanvas canvas(TSize{300, 200});
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    engine.DrawOleObject(&ole, canvas, 250, 120, 50, 40, false);
    engine.DrawOleObject(nullptr, canvas, 50, 40, 250, 120, false);
    std::vector<std::string> ops;
    for (const TCanvasCall& c : canvas.Calls()) {
        if (c.op == "Rectangle") {
            EXPECT_EQ(c.args, (std::vector<int>{50, 40, 250, 120}));
        }
        if (c.op == "DrawText") {
            EXPECT_NE(c.text.find("Sheet.Document"), std::string::npos);
        }
        if (c.op == "Rectangle" || c.op == "DrawText")
            ops.push_back(c.op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"Rectangle", "DrawText"}));
}

} // namespace
} // namespace orvane::test
