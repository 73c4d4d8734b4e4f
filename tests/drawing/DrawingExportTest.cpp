// The drawing on other targets: the preview, the page as a BMP file,
// metafiles of extents with their corner at the origin, drawing onto other
// canvases, and the engine bound to the view again after each.

#include "DocumentFixture.h"

#include "drawing/QVDrawingExport.h"
#include "drawing/Quarvel.h"
#include "drawing/SmallPicture.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/LargeDrawingScene.h"
#include "tests/support/MetafileTestSupport.h"
#include "tests/support/NeedsOutside.h"
#include "tests/support/PeerPrograms.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <random>
#include <typeinfo>

namespace orvane::test {
namespace {

class DrawingExport : public DocumentTest {
protected:
    TRectangle* AddBox(double x1, double y1, double x2, double y2, TColor fill = clBlue)
    {
        auto box = TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, clBlack},
                                      {bsSolid, fill}, {doc->LayerAt(0), true, &doc->Model()});
        TRectangle* raw = box.get();
        doc->Model().AppendFigure(std::move(box));
        return raw;
    }

    // Where the view's engine puts a world point, and its canvas.
    struct Binding {
        TCanvas* Canvas;
        TDoublePoint Device;
        friend bool operator==(const Binding& a, const Binding& b)
        {
            return a.Canvas == b.Canvas && a.Device.X == b.Device.X && a.Device.Y == b.Device.Y;
        }
    };
    Binding ViewBinding()
    {
        TQVDrawEngine& e = doc->Engine();
        return {e.Canvas, e.ConvertedPoint(DoublePoint(12.5, 7.25))};
    }

    // The metafile played at its own size onto white.
    static TBitmap Played(const TMetafile& metafile)
    {
        TBitmap bitmap{metafile.Width(), metafile.Height()};
        bitmap.Fill(clWhite);
        PlayMetafile(bitmap.Canvas(), metafile, TRect{0, 0, metafile.Width(), metafile.Height()});
        return bitmap;
    }

    QTemporaryDir dir;
};

TEST_F(DrawingExport, PreviewFitsThePageInto85By100)
{
    auto& d = Make();
    const Binding before = ViewBinding();
    struct Case {
        TPageOrient orient;
        int width, height;
    };
    for (const Case& c : {Case{poPortrait, 71, 100}, Case{poLandscape, 85, 60}}) {
        d.SetPageLayout(plA4);
        d.SetPageOrient(c.orient);
        const auto preview = d.CreatePreviewBitmap();
        EXPECT_EQ(preview->Width(), c.width);
        EXPECT_EQ(preview->Height(), c.height);
        EXPECT_EQ(preview->Pixel(c.width / 2, c.height / 2), clWhite);
    }
    EXPECT_EQ(ViewBinding(), ViewBinding());
    EXPECT_EQ(ViewBinding().Canvas, before.Canvas);
}

// A save's preview draws the figures through the view's engine: the hit
// regions the view made for them stay theirs, so that a click inside a large
// filled figure right after a save still finds it, as before the save.
TEST_F(DrawingExport, AFilledFigureIsFoundInsideAfterASave)
{
    auto& d = Make();
    TRectangle* box = AddBox(20, 20, 150, 120);
    // A text too, whose region the view leaves to be made when a click asks.
    TFigure* text = d.TextOut(0, 30, 30, 0, 10, 0, "Found", "DejaVu Sans", 0, clBlack, false);
    d.Refresh();
    QApplication::processEvents();
    const TDoublePoint middle = DoublePoint((text->GetPointAt(1).X + text->GetPointAt(3).X) / 2,
                                            (text->GetPointAt(1).Y + text->GetPointAt(3).Y) / 2);
    ASSERT_NE(text->RegionOnRequest, rdNone);
    ASSERT_TRUE(box->HitTest(85, 70));
    d.SaveToFile(dir.filePath("box.qvd").toStdString());
    EXPECT_TRUE(box->HitTest(85, 70));
    EXPECT_TRUE(text->HitTest(middle.X, middle.Y));
}

// The preview stamps the figures of a pixel or so: the picture stays the one
// painting every figure in turn gives, over small figures of every kind and
// style (pens up to and past the widest stamped, filled and clear, the
// layer's colours, a grayed and a hidden layer, arrow heads, turned boxes,
// texts below and above the smallest drawn height) under and over large
// ones, on and off the page's edges; with a wide dashed pen among them too,
// with colours of its own for every figure, and with figures of a few pixels
// across (a drawing of millimetre-sized figures) up to and past the widest
// stamped.
TEST_F(DrawingExport, PreviewOfSmallFiguresIsTheOnePaintingEveryFigureGives)
{
    struct TCrowd {
        bool WideDashes, ColourEach, FewPixels;
    };
    for (const TCrowd crowd : {TCrowd{false, false, false}, TCrowd{true, false, false},
                               TCrowd{false, true, false}, TCrowd{false, true, true}}) {
        const bool wideDashes = crowd.WideDashes;
        SCOPED_TRACE(std::string(wideDashes ? "with wide dashed pens" : "without wide dashed pens")
                     + (crowd.ColourEach ? ", a colour each" : "")
                     + (crowd.FewPixels ? ", a few pixels each" : ""));
        auto& d = Make();
        d.SetPageLayout(plA4);
        d.NewLayer("grayed");
        d.NewLayer("hidden");
        d.LayerAt(1)->Mode = lmGrayed;
        d.LayerAt(2)->Mode = lmHidden;
        std::mt19937 rng(51);
        std::uniform_real_distribution<double> px(-4, 214), py(-4, 301), size(0.05, 9);
        std::uniform_int_distribution<int> pick(0, 1 << 20);
        const TColor colours[] = {clBlack, clRed, clBlue, 0x00FE01FD, 0x0002FD03, LayerDefaultColor, clYellow};
        auto add = [&](std::unique_ptr<TFigure> figure) { d.Model().AppendFigure(std::move(figure)); };
        for (int i = 0; i < 6000; ++i) {
            const double x = px(rng), y = py(rng);
            // Mostly below a pixel of the preview (a third of a millimetre), now and then large;
            // or mostly 1 to 10 pixels across.
            const double s = i % 97 == 0 ? size(rng) * 8 : crowd.FewPixels ? size(rng) * 3 : size(rng) / 3;
            const int r = pick(rng);
            TColor pen = colours[r % 7], brush = colours[(r / 7) % 7];
            if (crowd.ColourEach && r % 13 != 0) {
                pen = TColor(rng() & 0xFFFFFF);
                brush = r % 11 == 0 ? pen : TColor(rng() & 0xFFFFFF);
            }
            const int width = (r / 49) % 6 == 0 ? 2 + (r / 294) % 4 : 1; // mostly 1, else 2..5
            const int fill = (r / 980) % 3 == 0 ? 1 : 0;                 // a third clear
            TLayer* layer = d.LayerAt((r / 2940) % 40 == 0 ? 1 + (r / 2940) % 2 : 0);
            switch (i % 7) {
            case 0:
                add(TLine::CreateTwoPoint(width, x, y, x + s, y + s / 2, 0, pen,
                                          (r / 7000) % 9 == 0 ? rsRightSolid : 0, layer, true, &d.Model()));
                break;
            case 1:
            case 2: {
                const TDoublePointArr points = {DoublePoint(x, y), DoublePoint(x + s, y), DoublePoint(x + s, y + s),
                                                DoublePoint(x + s / 2, y + s * 1.5)};
                add(TPolyline::Create(points, width, 0, pen, fill, brush, 0, i % 7 == 2, layer, true,
                                      &d.Model()));
                break;
            }
            case 3:
                add(TRectangle::Create(DoublePoint(x, y), DoublePoint(x + s, y + s * 0.7), {width, 0, pen},
                                       {fill, brush}, {layer, true, &d.Model()}));
                break;
            case 4: add(TCircle::Create(width, x, y, s / 2, 0, pen, fill, brush, layer, true, &d.Model())); break;
            case 5: {
                // Dotted outlines: thin, or wide in the second drawing.
                const bool dotted = r % 5 == 0 && (wideDashes || width == 1);
                auto box =
                    TRectangle::Create(DoublePoint(x, y), DoublePoint(x + s, y + s * 0.7),
                                       {width, dotted ? 2 : 0, pen}, {bsSolid, brush}, {layer, true, &d.Model()});
                box->Rotate(DoublePoint(x, y), 0.4);
                add(std::move(box));
                break;
            }
            default:
                add(TText::Create("T" + std::to_string(i), DoublePoint(x, y),
                                  {i % 11 == 0 ? 14 : 1.5, 0, "DejaVu Sans", 0, pen}, {layer, true, &d.Model()}));
                break;
            }
        }

        // The picture painting every figure in turn gives.
        auto painted = [&d] {
            auto reference = d.CreatePreviewBitmap();
            reference->Fill(clWhite);
            TEngineBindingKeeper keep(d.Engine());
            d.UsePageMapping(reference->Canvas());
            d.InvalidateFigureRegions();
            d.DrawFigures();
            d.InvalidateFigureRegions();
            return reference;
        };
        const auto before = painted();
        // The view's own hit regions are there, as when a drawing on screen is saved.
        d.Refresh();
        const auto preview = d.CreatePreviewBitmap();
        const auto after = painted();
        ASSERT_EQ(preview->Width(), before->Width());
        ASSERT_EQ(preview->Height(), before->Height());
        int differing = 0, inked = 0;
        for (int y = 0; y < preview->Height(); ++y) {
            for (int x = 0; x < preview->Width(); ++x) {
                differing += preview->Pixel(x, y) != before->Pixel(x, y) || before->Pixel(x, y) != after->Pixel(x, y);
                inked += preview->Pixel(x, y) != clWhite;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, preview->Width() * preview->Height() / 2);
        EXPECT_EQ(TSmallPicturePainter::StampsExactly(d.Model().Figures()), !wideDashes);

        // Most figures are stamped or left out, not painted.
        auto bitmap = d.CreatePreviewBitmap();
        TEngineBindingKeeper keep(d.Engine());
        d.UsePageMapping(bitmap->Canvas());
        TSmallPicturePainter painter(d.Engine(), *bitmap);
        for (int i = 0; i < d.FigureCount(); ++i)
            if (d.FigureAt(i)->Layer == d.LayerAt(0))
                painter.Paint(*d.FigureAt(i), false);
        painter.Finish();
        EXPECT_GT(painter.Stamped(), 2000);
        EXPECT_GT(painter.LeftOut(), crowd.FewPixels ? 500 : 1000);
        EXPECT_GT(painter.Painted(), 50);
        // A shape is learnt once, whatever the colours of its figures.
        EXPECT_LT(painter.Learnt(), painter.Stamped() / 4);
        d.InvalidateFigureRegions();
    }
}

TEST_F(DrawingExport, MetafilesPutTheExtentCornerAtTheOriginForEveryZero)
{
    auto& d = Make();
    d.SetWorkWidth(100);
    d.SetWorkHeight(80);
    TRectangle* box = AddBox(20, 30, 32, 42); // 12 × 12 mm
    for (TVertZero vz : {vzBottom, vzTop}) {
        for (THorzZero hz : {hzLeft, hzRight}) {
            d.SetVerticalZero(vz);
            d.SetHorizontalZero(hz);
            const Binding before = ViewBinding();
            d.DeselectAll(0);
            d.SelectFigure(box);
            std::vector<std::unique_ptr<TMetafile>> made;
            made.push_back(d.DrawingToMetafile());
            made.push_back(d.SelectionToMetafile());
            made.push_back(d.FigureToMetafile(box, false));
            for (const auto& metafile : made) {
                ASSERT_EQ(metafile->Width(), 49) << int(vz) << int(hz);
                ASSERT_EQ(metafile->Height(), 49);
                // The box fills the picture: blue inside, its outline on the edges.
                const TBitmap picture = Played(*metafile);
                EXPECT_EQ(picture.Pixel(24, 24), clBlue) << int(vz) << int(hz);
                EXPECT_EQ(picture.Pixel(1, 1), clBlue);
                EXPECT_EQ(picture.Pixel(47, 47), clBlue);
                EXPECT_EQ(picture.Pixel(0, 24), clBlack);
                EXPECT_EQ(picture.Pixel(48, 24), clBlack);
            }
            EXPECT_EQ(ViewBinding(), before);
        }
    }
    d.DeselectAll(0);
    const auto empty = d.SelectionToMetafile();
    EXPECT_EQ(empty->Width(), 1);
    EXPECT_EQ(empty->Height(), 1);
}

// Dashed outlines over filled figures, and dashed lines drawn while the last
// figure's solid brush is still on the canvas: the page drawn into an EMF
// and played back is the page drawn directly, pixel for pixel (dash gaps
// included).
TEST_F(DrawingExport, DashedFiguresPlayBackAsDrawn)
{
    auto& d = Make();
    d.SetVerticalZero(vzTop);
    d.SetWorkWidth(100);
    d.SetWorkHeight(80);
    const int dash = psDash, dot = psDot, dashDot = psDashDot, dashDotDot = psDashDotDot;
    auto add = [&](std::unique_ptr<TFigure> figure) { doc->Model().AppendFigure(std::move(figure)); };
    add(TRectangle::Create(DoublePoint(2, 2), DoublePoint(40, 30), {1, dash, clNavy}, {bsSolid, clYellow},
                           {doc->LayerAt(0), true, &doc->Model()}));
    add(TLine::CreateTwoPoint(1, 2, 36, 90, 36, dot, clBlack, 0, doc->LayerAt(0), true, &doc->Model()));
    add(TCircle::Create(1, 70, 18, 14, dashDot, clMaroon, bsSolid, clAqua, doc->LayerAt(0), true, &doc->Model()));
    add(TLine::CreateTwoPoint(1, 50, 5, 95, 30, dashDotDot, clBlack, 0, doc->LayerAt(0), true, &doc->Model()));
    add(TRectangle::Create(DoublePoint(10, 45), DoublePoint(60, 75), {3, dash, clGreen}, {bsSolid, clRed},
                           {doc->LayerAt(0), true, &doc->Model()}));
    add(TLine::CreateTwoPoint(3, 5, 78, 95, 78, dash, clBlue, 0, doc->LayerAt(0), true, &doc->Model()));
    add(TRectangle::Create(DoublePoint(65, 45), DoublePoint(95, 70), {1, dot, clBlack},
                           {bsDiagCross, clGreen}, {doc->LayerAt(0), true, &doc->Model()}));

    // The page at 4 pixels per millimetre, drawn directly and into an EMF
    // whose reference device has that resolution; the EMF played back 1:1.
    const int side = 404;
    TBitmap direct{side, side};
    direct.Fill(clWhite);
    d.DrawToCanvas(direct.Canvas(), 0, 0, 1.0);
    const TMetafile metafile = RecordMetafile(side, [&](TCanvas& c) { d.DrawToCanvas(c, 0, 0, 1.0); });
    TBitmap played{side, side};
    played.Fill(clWhite);
    PlayMetafile(played.Canvas(), metafile, TRect{0, 0, side, side});

    int differ = 0, yellowGaps = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            differ += direct.Pixel(x, y) != played.Pixel(x, y);
    EXPECT_EQ(differ, 0);
    // Along the top edge of the yellow box the dash gaps are the box's brush.
    const int top = 2 * 4;
    for (int x = 12; x < 150; ++x)
        yellowGaps += played.Pixel(x, top) == clYellow;
    EXPECT_GT(yellowGaps, 10);
}

TEST_F(DrawingExport, DrawToDCPutsThePageCornerAtTheOrigin)
{
    auto& d = Make();
    d.SetVerticalZero(vzTop);
    d.SetWorkWidth(100);
    d.SetWorkHeight(100);
    AddBox(0, 0, 5, 5, clRed);
    const Binding before = ViewBinding();
    TBitmap target{100, 100};
    target.Fill(clWhite);
    const THandle handle = HandleRegistry::Add<TCanvas>(&target.Canvas());
    d.DrawToDC(handle, 0, 0, 1.0);
    // 5 mm at 4 pixels per millimetre.
    EXPECT_EQ(target.Pixel(10, 10), clRed);
    EXPECT_EQ(target.Pixel(0, 10), clBlack);
    EXPECT_EQ(target.Pixel(30, 30), clWhite);
    EXPECT_EQ(ViewBinding(), before);

    // At zoom 2, offset by (10, 20).
    target.Fill(clWhite);
    d.DrawToDC(handle, 10, 20, 2.0);
    EXPECT_EQ(target.Pixel(10 + 30, 20 + 30), clRed);
    EXPECT_EQ(target.Pixel(10 + 45, 20 + 45), clWhite);

    // The whole page stretched into a rectangle.
    AddBox(0, 0, 100, 100, clGreen);
    target.Fill(clWhite);
    d.StretchToDC(handle, 0, 0, 50, 50);
    EXPECT_EQ(target.Pixel(25, 25), clGreen);
    EXPECT_EQ(target.Pixel(60, 60), clWhite);
    EXPECT_EQ(ViewBinding(), before);
    HandleRegistry::Unregister(handle);
    // A stale handle draws nowhere.
    d.DrawToDC(handle, 0, 0, 1.0);
}

TEST_F(DrawingExport, PageBitmapFileReadsBackAtItsSize)
{
    auto& d = Make();
    d.SetVerticalZero(vzTop);
    d.SetWorkWidth(50);
    d.SetWorkHeight(30);
    AddBox(10, 10, 20, 20, clRed);
    const Binding before = ViewBinding();
    const std::string path = dir.filePath("page.bmp").toStdString();
    d.SaveAsBitmap(path);
    EXPECT_EQ(ViewBinding(), before);
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(200, 120));
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));

    // A page beyond the pixel budget is refused; the file stays as it was.
    d.SetWorkWidth(100000);
    d.SetWorkHeight(100000);
    EXPECT_THROW(d.SaveAsBitmap(path), EExportError);
    EXPECT_EQ(QImageReader(QString::fromStdString(path)).size(), QSize(200, 120));
}

TEST_F(DrawingExport, SelectionBitmapAtResolutionAndWithinTheBudget)
{
    auto& d = Make();
    TRectangle* box = AddBox(0, 0, 25.4, 50.8);
    d.SelectFigure(box);
    const auto at80 = d.SelectionToBitmap(80);
    EXPECT_EQ(at80->Width(), 81);
    EXPECT_EQ(at80->Height(), 161);
    // A selection at a world scale: scaled down, not gigapixels.
    TRectangle* huge = AddBox(0, 0, 200000, 100000);
    d.SelectFigure(huge);
    const int64_t budget = 200000;
    const auto big = d.SelectionToBitmap(300, budget);
    EXPECT_LE(int64_t(big->Width()) * big->Height(), budget);
    EXPECT_GT(int64_t(big->Width()) * big->Height(), budget * 9 / 10);
    EXPECT_NEAR(double(big->Width()) / big->Height(), 2.0, 0.01);
}

TEST_F(DrawingExport, HandedOverPicturesLiveUntilTheCallerReleasesThem)
{
    auto& d = Make();
    d.SetWorkWidth(100);
    d.SetWorkHeight(80);
    TRectangle* box = AddBox(20, 30, 32, 42);
    const size_t held = OwnedHandles::Count();
    const Binding before = ViewBinding();
    EXPECT_EQ(d.SelectionAsMetaFile(), 0u) << "nothing selected";
    EXPECT_EQ(d.FigureAsMetaFile(nullptr), 0u);
    d.SelectFigure(box);

    const std::vector<THandle> metafiles = {d.DrawingAsMetaFile(), d.SelectionAsMetaFile(),
                                            d.FigureAsMetaFile(box)};
    for (THandle h : metafiles) {
        const TMetafile* metafile = HandleRegistry::Find<TMetafile>(h);
        ASSERT_NE(metafile, nullptr) << h;
        EXPECT_EQ(metafile->Width(), 49);
        EXPECT_EQ(Played(*metafile).Pixel(24, 24), clBlue);
    }
    const THandle preview = d.CreatePreviewBitmapHandle();
    const THandle selection = d.SelectionAsBmpHandle(80);
    ASSERT_NE(HandleRegistry::Find<TBitmap>(preview), nullptr);
    ASSERT_NE(HandleRegistry::Find<TBitmap>(selection), nullptr);
    EXPECT_EQ(HandleRegistry::Find<TBitmap>(selection)->Width(), Round(12 * 80 / 25.4) + 1);
    EXPECT_EQ(OwnedHandles::Count(), held + 5);
    EXPECT_EQ(ViewBinding(), before);

    for (THandle h : metafiles)
        EXPECT_TRUE(OwnedHandles::Release(h));
    for (THandle h : {preview, selection})
        EXPECT_TRUE(OwnedHandles::Release(h));
    for (THandle h : metafiles)
        EXPECT_EQ(HandleRegistry::Find<TMetafile>(h), nullptr);
    EXPECT_EQ(HandleRegistry::Find<TBitmap>(preview), nullptr);
    EXPECT_FALSE(OwnedHandles::Release(preview));
    EXPECT_EQ(OwnedHandles::Count(), held);
}

TEST_F(DrawingExport, ExportedMetafileOpensElsewhere)
{
    auto& d = Make();
    AddBox(10, 10, 40, 30, clRed);
    const std::string path = dir.filePath("drawing.emf").toStdString();
    d.ExportAsWmf(path);
    const QString emf = QString::fromStdString(path);
    const TPeerRun run = RunPeerJobs({
        {{"inkscape"}, {emf, "--export-type=png", "--export-filename=" + dir.filePath("out.png")}, dir.filePath("out.png")},
        {{"soffice", "libreoffice"}, OfficeArguments(dir.path(), {"--convert-to", "png", "--outdir", dir.path(), emf}),
         dir.filePath("drawing.png")},
    });
    if (!run.Done)
        ORVANE_SKIP_MISSING() << "no program to turn an EMF into a PNG: " << run.Reason;
    const QImage image(QFileInfo::exists(dir.filePath("out.png")) ? dir.filePath("out.png") : dir.filePath("drawing.png"));
    ASSERT_FALSE(image.isNull());
    // The red box is in the picture the other program made.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 0);
}

namespace {

// A program of the system that turns an EMF into a PNG.
struct TPeer {
    std::string Name;
    QString Program;
    bool Office = false;
};

std::vector<TPeer> installedPeers()
{
    std::vector<TPeer> peers;
    const QString inkscape = QStandardPaths::findExecutable("inkscape");
    if (!inkscape.isEmpty())
        peers.push_back({"Inkscape", inkscape, false});
    QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        office = QStandardPaths::findExecutable("libreoffice");
    if (!office.isEmpty())
        peers.push_back({"LibreOffice", office, true});
    return peers;
}

// The peer's PNG of Emf, or a null image (Why says what went wrong).
QImage peerPicture(const TPeer& peer, const QTemporaryDir& dir, const QString& emf, std::string& why)
{
    const QString stem = QFileInfo(emf).completeBaseName();
    const QString png = dir.filePath(stem + ".png");
    QFile::remove(png);
    QProcess p;
    if (peer.Office)
        p.start(peer.Program, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                               "--convert-to", "png", "--outdir", dir.path(), emf});
    else
        p.start(peer.Program, {emf, "--export-type=png", "--export-background=white",
                               "--export-background-opacity=1", "--export-filename=" + png});
    if (!p.waitForFinished(180000)) {
        p.kill();
        why = "did not finish";
        return {};
    }
    QImage image(png);
    if (image.isNull())
        why = "made no picture: " + p.readAllStandardError().left(300).toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb p, QColor c, int tolerance = 70)
{
    return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) <= tolerance;
}

// The box of the pixels of colour C.
QRect boxOf(const QImage& image, QColor c)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), c))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A save paints the preview on a thread of its own while it writes the
// figures, where their painting changes nothing the writer reads: the file
// is byte for byte the one a save painting the preview first writes (as one
// with a handler told of each figure saved does). Over both mixes of a large
// drawing as shown; with texts never shown, whose boxes settle first, and a
// title large enough to draw its glyphs; and with an ellipse among them,
// which makes the save paint the preview first. (A process allowed on one
// processor paints every preview first.)
TEST(DrawingExportSave, APreviewPaintedAlongsideTheFiguresLeavesTheBytesOfOnePaintedFirst)
{
    using TScene = scenes::TLargeDrawingScene;
    struct TCase {
        const char* Name;
        bool Texts, Ellipse, Alongside;
    };
    const TCase cases[] = {
        {"as shown", false, false, true},
        {"texts to settle and a title", true, false, true},
        {"an ellipse", false, true, false},
    };
    QTemporaryDir dir;
    const std::string path = dir.filePath("saved.qvd").toStdString();
    auto readAll = [](const std::string& name) {
        QFile in(QString::fromStdString(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    for (const TScene::TMix mix : {TScene::TMix::SevenColours, TScene::TMix::ColourEach}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(mix == TScene::TMix::ColourEach ? "a colour each, " : "seven colours, ")
                         + c.Name);
            TScene scene(2000, mix);
            TQuarvel& d = scene.Drawing();
            if (c.Texts) {
                d.TextOut(0, 20, 30, 0, 40, 0, "Title", "DejaVu Sans", 0, clNavy, false);
                d.Refresh();
                QApplication::processEvents();
                d.SetAutoRefresh(false);
                for (int i = 0; i < 40; ++i)
                    d.TextOut(0, 10 + 4 * i, 250 - 3 * i, 0, 1 + (i % 4), 0, "new " + std::to_string(i),
                              "DejaVu Sans", 0, TColor(0x10203 * i), false);
            }
            if (c.Ellipse)
                d.Ellipse(0, 100, 100, 3, 2, 30, 1, 0, clRed, bsSolid, clGreen, false);
            // Alongside first: boxes it failed to settle before writing
            // would settle in the painting, and the second save write them
            // settled.
            QByteArray files[2];
            TBitmap previews[2]{TBitmap(1, 1), TBitmap(1, 1)};
            for (const bool paintedFirst : {false, true}) {
                if (paintedFirst)
                    d.OnObjectSaved = [](QObject*, TFigure*) {};
                const int64_t before = TDrawingExports::PreviewsPaintedAlongside();
                d.SaveToFile(path);
                const bool alongside = !paintedFirst && c.Alongside && TDrawingExports::SeveralProcessors();
                EXPECT_EQ(TDrawingExports::PreviewsPaintedAlongside() - before, alongside ? 1 : 0);
                files[paintedFirst] = readAll(path);
                ASSERT_GT(files[paintedFirst].size(), 2000 * 20);
                previews[paintedFirst] = *d.CreatePreviewBitmap();
            }
            EXPECT_EQ(files[0].size(), files[1].size());
            if (files[0] != files[1]) {
                qsizetype at = 0;
                while (at < std::min(files[0].size(), files[1].size()) && files[0][at] == files[1][at])
                    ++at;
                ADD_FAILURE() << "the files differ from byte " << at;
            }
            // The preview painted again afterwards is the one saved.
            EXPECT_EQ(previews[0].Image(), previews[1].Image());
        }
    }
}

// The preview painted alongside follows the writer figure by figure: a
// writing that fails part way leaves it waiting for no more figures. The
// save fails whole (nothing of it stays in the stream), and the next save
// paints its preview alongside again.
TEST(DrawingExportSave, AWritingThatFailsPartWayLeavesThePaintingAlongsideNothingToWaitFor)
{
    scenes::TLargeDrawingScene scene(2000, scenes::TLargeDrawingScene::TMix::ColourEach);
    TQuarvel& d = scene.Drawing();
    const TOwnedFigureList& figures = d.Model().Figures();
    // A line in the middle that claims more points than a record holds: its
    // record cannot be written.
    TFigure* line = nullptr;
    for (size_t i = figures.size() / 2; i < figures.size() && !line; ++i)
        if (typeid(*figures[i]) == typeid(TLine))
            line = figures[i].get();
    ASSERT_NE(line, nullptr);
    const int points = line->PointCount;
    line->PointCount = 1 << 28;
    TMemoryStream stream;
    EXPECT_THROW(d.SaveToStream(stream), EWriteError);
    EXPECT_EQ(stream.Size(), 0);
    line->PointCount = points;
    const int64_t before = TDrawingExports::PreviewsPaintedAlongside();
    d.SaveToStream(stream);
    EXPECT_GT(stream.Size(), 2000 * 20);
    EXPECT_EQ(TDrawingExports::PreviewsPaintedAlongside() - before,
              TDrawingExports::SeveralProcessors() ? 1 : 0);
}

// The box of the magenta pixels, thin lines blended into white included.
QRect magentaBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 180 && qBlue(p) > 180 && qGreen(p) < std::min(qRed(p), qBlue(p)) - 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// Our EMF and WMF in the programs of the system that read them: a hatch drawn
// through the clip of its rectangle stays inside it, lines whose pens
// change between them keep their colours, and a circle typed with the
// default (clear) brush stays clear inside. Each peer is first asked to
// convert a plain picture; one that cannot is left out with the reason
// (under CI, where both are installed, that fails).
TEST_F(DrawingExport, OurMetafileLooksTheSameInOtherPrograms)
{
    std::vector<TPeer> peers = installedPeers();
    if (peers.empty())
        ORVANE_SKIP_MISSING() << "neither Inkscape nor LibreOffice is installed";
    const QString probe = dir.filePath("probe.emf");
    RecordMetafile(40, [](TCanvas& c) {
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, 40, 40);
    }).SaveToFile(probe.toStdString());
    std::string skipped;
    std::vector<TPeer> able;
    for (const TPeer& peer : peers) {
        std::string why;
        const QImage image = peerPicture(peer, dir, probe, why);
        if (image.isNull() || boxOf(image, Qt::red).isEmpty())
            skipped += peer.Name + " cannot convert an EMF to PNG here (" + why + "); ";
        else
            able.push_back(peer);
    }
    if (able.empty())
        ORVANE_SKIP_MISSING() << skipped;
    // Under CI the setup installs both: each must take part.
    if (UnderCi() && !skipped.empty())
        ADD_FAILURE() << "must run under CI, but: " << skipped;
    if (UnderCi() && peers.size() < 2)
        ADD_FAILURE() << "must run under CI, but only " << peers[0].Name << " is installed";

    auto& d = Make();
    d.SetPageLayout(plA4);
    // Magenta hatch in a rectangle outlined in green.
    TFigure* box = d.Rectangle(0, 20, 20, 80, 60, 2, psSolid, clGreen, bsSolid, clWhite, true);
    ASSERT_TRUE(box);
    d.DeselectAll(0);
    d.SelectFigure(box);
    d.SetSelectionHatch(2, clFuchsia, clWhite, 3);
    d.DeselectAll(0);
    // Lines whose pens differ: red, then blue.
    AddLine(20, 70, 80, 70, 0, clRed, 3);
    AddLine(20, 80, 80, 80, 0, clBlue, 3);
    // A circle as the typed command makes it: the drawing's defaults (a clear brush).
    d.AddCircleFigure(0, 120, 40, 20, 2, psSolid, clNavy, d.DefaultBrushStyle(), d.DefaultBrushColor(), true);
    // The same picture as an enhanced and as a Windows metafile.
    const QString emf = dir.filePath("drawing.emf"), wmf = dir.filePath("drawing.wmf");
    d.ExportAsWmf(emf.toStdString());
    d.ExportAsWmf(wmf.toStdString());

    for (const TPeer& peer : able)
        for (const QString& file : {emf, wmf}) {
            SCOPED_TRACE(peer.Name + " " + QFileInfo(file).fileName().toStdString());
            std::string why;
            const QImage image = peerPicture(peer, dir, file, why);
            ASSERT_FALSE(image.isNull()) << why;
            const QRect frame = boxOf(image, QColor(0, 128, 0)), hatch = magentaBox(image);
            ASSERT_FALSE(frame.isEmpty()) << "no rectangle";
            ASSERT_FALSE(hatch.isEmpty()) << "no hatch";
            // Two millimetres of room for the outline's width and the rounding.
            const int room = std::max(2, frame.width() / 30);
            EXPECT_TRUE(frame.adjusted(-room, -room, room, room).contains(hatch))
                << "the hatch spills out of its rectangle";
            const QRect red = boxOf(image, Qt::red), blue = boxOf(image, Qt::blue);
            EXPECT_FALSE(red.isEmpty()) << "the red line is lost";
            EXPECT_FALSE(blue.isEmpty()) << "the blue line is lost";
            EXPECT_NEAR(red.width(), frame.width(), room * 2);
            const QRect circle = boxOf(image, QColor(0, 0, 128));
            ASSERT_FALSE(circle.isEmpty()) << "no circle";
            EXPECT_NEAR(circle.width(), circle.height(), room * 2);
            EXPECT_TRUE(near(image.pixel(circle.center()), Qt::white)) << "the circle is filled";
        }
    if (!skipped.empty())
        std::printf("left out: %s\n", skipped.c_str());
}

} // namespace
} // namespace orvane::test
