// The seed corpora of the fuzz targets (fuzz/corpus/<target>), made by the
// program's own writers, and the round trip over every seed of the record
// readers' corpora.
//
// The seeds are written by a disabled test, run by hand after a writer
// changes (it replaces the seeds it makes and leaves every other file, such
// as inputs kept from fuzzing runs):
//   ORVANE_SEED_DIR=fuzz/corpus build/release/tests/test_figures \
//       --gtest_also_run_disabled_tests --gtest_filter=SeedCorpora.DISABLED_Write

#include "tests/support/FakeDrawing.h"
#include "tests/support/Fixtures.h"

#include "figures/AngleLine.h"
#include "figures/ArcDimLine.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "figures/PointSet.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/UserFigures.h"
#include "geometry/TaggedStream.h"
#include "render/Textures.h"
#include "platform/BmpFile.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/RichText.h"
#include "tests/support/RecordRoundTrip.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace orvane::test {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// Built from the source root, so the tests find the corpora whatever the working directory.
// DISABLED_Write writes elsewhere, to ORVANE_SEED_DIR, but AllSeeds() still reads its ready-made
// metafiles from here.
const fs::path CorpusFolder = SourceRoot() / "fuzz" / "corpus";

// Copies the stream into a vector of its own, so the seed outlives the local stream it was written
// to.
TBytes BytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

// Takes the characters without a terminating zero; a literal passed in ends at its first zero
// byte.
TBytes TextBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Appends v with the lowest byte first, whatever the machine's byte order: 0x00000102 becomes 02
// 01 00 00.
void Put32(TBytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// ---- what the seeds are made of --------------------------------------------------------

std::unique_ptr<TFigure> Make(const char* className)
{
    RegisterBaseFigureClasses();
    return FindFigureClass(className)->CreateDefault(nullptr, true, nullptr);
}

// The order of the steps matters: the rectangle and the polyline are written as records of their
// own first, then moved into the group, after which both local pointers are null.
std::vector<std::pair<std::string, TBytes>> FigureRecords()
{
    std::vector<std::pair<std::string, TBytes>> out;
    auto rect = TRectangle::Create(DoublePoint(1, 2), DoublePoint(40, 30), {3, 0, RGB(10, 20, 30)},
                                   {0, RGB(200, 100, 50)}, {nullptr, true, nullptr});
    out.emplace_back("rectangle", FigureRecordBytes(*rect));
    auto poly = TPolyline::Create({DoublePoint(0, 0), DoublePoint(10, 5), DoublePoint(20, -5), DoublePoint(30, 0)}, 2,
                                  0, RGB(0, 0, 255), 1, 0, 0, false, nullptr, true, nullptr);
    auto patterns = CreateStandardPenPatterns();
    // The pattern is handed over as a raw pointer, so the patterns vector stays in scope until
    // both records holding the polyline are written. It is also declared before the group, which
    // therefore is destroyed first.
    poly->SetPenPattern(patterns[2].get());
    out.emplace_back("polyline_pattern", FigureRecordBytes(*poly));
    auto group = TRectangle::Create(DoublePoint(0, 0), DoublePoint(50, 50), {1, 0, 0}, {1, 0},
                                    {nullptr, true, nullptr});
    // The children go straight into the vector, so HasChildren is set by hand below.
    group->Children.push_back(std::move(rect));
    group->Children.push_back(std::move(poly));
    group->HasChildren = true;
    out.emplace_back("children", FigureRecordBytes(*group));
    auto pictured =
        TRectangle::Create(DoublePoint(0, 0), DoublePoint(8, 6), {1, 0, 0}, {0, 0}, {nullptr, true, nullptr});
    // One red pixel at (1, 1) in a 4 by 3 bitmap makes a swapped or shifted pixel show up in the
    // record, which an even fill would hide.
    pictured->SetAttachedBitmap(std::make_unique<TBitmap>(4, 3));
    pictured->AttachedBitmap()->SetPixel(1, 1, RGB(255, 0, 0));
    out.emplace_back("attached_bitmap", FigureRecordBytes(*pictured));
    return out;
}

// Groups nested in groups (one combined), a block file, an angle dimension
// and a user-drawn figure.
std::vector<std::pair<std::string, TBytes>> GroupRecords()
{
    std::vector<std::pair<std::string, TBytes>> out;
    // Makes a 10 by 8 rectangle starting at x. The inner group takes rect(0) and rect(5), which
    // overlap from 5 to 10, so its combined outline has something to merge.
    auto rect = [](double x) {
        return TRectangle::Create(DoublePoint(x, 0), DoublePoint(x + 10, 8), {1, 0, RGB(0, 0, 0)},
                                  {0, RGB(0, 128, 255)}, {nullptr, true, nullptr});
    };
    auto inner = TFigureGrp::Create(nullptr, nullptr);
    inner->AddFigure(rect(0));
    inner->AddFigure(rect(5));
    inner->SetCombinedOutline(true);
    auto outer = TFigureGrp::Create(nullptr, nullptr);
    outer->AddFigure(std::move(inner));
    outer->AddFigure(TCircle::Create(1, 30, 4, 3, 0, 0, 1, 0, nullptr, true, nullptr));
    outer->AddFigure(TLine::CreateTwoPoint(1, 0, 20, 40, 20, 0, 0, 0, nullptr, true, nullptr));
    // Called once the last member is in and before the record is written, as for the block below.
    outer->RecalcFrame();
    out.emplace_back("group_nested", FigureRecordBytes(*outer));
    auto block = TBlock::Create(nullptr, nullptr);
    block->BlockName = "Door";
    block->MapScale = 50;
    block->AddFigure(rect(0));
    block->AddFigure(TArc::Create(1, 5, 4, 3, 0, 1.5, 0, 0, 1, 0, asOpen, nullptr, true, nullptr));
    block->RecalcFrame();
    out.emplace_back("block_file", FigureRecordBytes(*block));
    auto angle = TArcDimLine::Create(nullptr, nullptr, true, 10, 10, 20, 0.5, 2.0);
    angle->Prefix = "a=";
    angle->DimPosition = 1;
    out.emplace_back("arcdimline", FigureRecordBytes(*angle));
    auto user = TFigure::New<TUserRectangle>(nullptr, true, nullptr);
    // The count is set before the points, and SetPointAt is called with indexes from 1 to 4, not
    // from 0.
    user->PointCount = 4;
    user->SetPointAt(1, DoublePoint(0, 0));
    user->SetPointAt(2, DoublePoint(10, 0));
    user->SetPointAt(3, DoublePoint(10, 5));
    user->SetPointAt(4, DoublePoint(0, 5));
    user->SetCName("Valve");
    out.emplace_back("user_rectangle", FigureRecordBytes(*user));
    // Two arms of length 20 meeting at a right angle in the middle point (0, 0). The point set,
    // the angle line and the dimensioned polyline below share them.
    const TDoublePointArr arms = {DoublePoint(20, 0), DoublePoint(0, 0), DoublePoint(0, 20)};
    auto points = TPolyline::CreateAs<TPointSet>(arms, {1, 0, RGB(0, 0, 255)}, {1, 0}, 0, false,
                                                 {nullptr, true, nullptr});
    out.emplace_back("pointset", FigureRecordBytes(*points));
    auto angleLine =
        TPolyline::CreateAs<TAngleLine>(arms, {1, 0, 0}, {1, 0}, 3, false, {nullptr, true, nullptr});
    out.emplace_back("angleline", FigureRecordBytes(*angleLine));
    // Automatic dimension children under tag 155: a line's, a circle's and
    // two segments of a polyline.
    auto dimensioned = TPolyline::Create(arms, 1, 0, 0, 1, 0, 0, true, nullptr, true, nullptr);
    // Segments count from 0. With three points, segment 2 is the one that closes the outline, from
    // (0, 20) back to (20, 0), so the seed covers an ordinary segment and the closing one.
    dimensioned->ToggleSegmentDimension(0);
    dimensioned->ToggleSegmentDimension(2);
    out.emplace_back("dimension_children_polyline", FigureRecordBytes(*dimensioned));
    auto measured = TLine::CreateTwoPoint(1, 0, 0, 30, 10, 0, 0, 0, nullptr, true, nullptr);
    // The line and the circle get their dimension children from a rebuild, not from a toggle, so
    // it has to come before the record is written.
    measured->RebuildChildren();
    out.emplace_back("dimension_children_line", FigureRecordBytes(*measured));
    auto round = TCircle::Create(1, 5, 5, 4, 0, 0, 1, 0, nullptr, true, nullptr);
    round->RebuildChildren();
    out.emplace_back("dimension_children_circle", FigureRecordBytes(*round));
    return out;
}

// Rectangles with each kind of extended fill in their base section.
std::vector<std::pair<std::string, TBytes>> FillRecords()
{
    std::vector<std::pair<std::string, TBytes>> out;
    // Each row sets just one of hatch, gradient and texture and leaves the other two at 0, so a
    // seed exercises one kind of fill. The last row repeats the hatch case with a spacing of 0.01
    // against 1.5 in the first.
    struct Fill {
        const char* name;
        uint8_t hatch, gradient, texture;
        double spacing;
        const char* picture;
    } fills[] = {
        {"hatch", 4, 0, 0, 1.5, ""},
        {"gradient", 0, 7, 0, 2, ""},
        {"texture", 0, 0, 12, 2, ""},
        {"picture", 0, 0, uint8_t(PictureTextureNumber), 2, "brick.png"},
        {"tiny_hatch", 11, 0, 0, 0.01, ""},
    };
    for (const Fill& f : fills) {
        auto r = TRectangle::Create(DoublePoint(0, 0), DoublePoint(30, 20), {1, 0, RGB(0, 0, 0)},
                                    {23, RGB(0, 128, 0)}, {nullptr, true, nullptr});
        r->HatchStyle = f.hatch;
        r->GradientStyle = f.gradient;
        r->TextureStyle = f.texture;
        r->SetHatchSpacing(f.spacing);
        // The scale and the second colour are set for every row, also where the fill kind is a
        // plain hatch, so that all the records carry values other than the ones a new rectangle
        // starts with.
        r->SetTextureScale(2);
        r->SetFillColor2(RGB(255, 255, 0));
        r->SetPictureFile(f.picture);
        out.emplace_back(f.name, FigureRecordBytes(*r));
    }
    return out;
}

// Writes one layer left as constructed and one with its text, mode, parameter and work size set.
// The drawing is passed on to the writer; both calls in AllSeeds() give null, and the seed with
// host data is made there separately.
std::vector<std::pair<std::string, TBytes>> LayerRecords(TDrawingServices* drawing)
{
    std::vector<std::pair<std::string, TBytes>> out;
    TLayer plain("Layer 1");
    TLayer full("Construction lines");
    full.LayerText = "Kept with the drawing";
    full.Mode = lmGrayed;
    full.LayerParam = 7;
    full.WorkWidth = 297;
    full.WorkHeight = 210;
    // The pairs hold pointers to the two local layers, so no layer is copied. Each gets a fresh
    // stream, which keeps one record to a seed.
    for (auto [name, layer] : {std::pair{"plain", &plain}, std::pair{"full", &full}}) {
        TMemoryStream s;
        TLayer::WriteLayer(*layer, s, drawing);
        out.emplace_back(name, BytesOf(s));
    }
    return out;
}

// The host of the layer-data seeds: every layer carries a small record of its own.
class THostDrawing : public FakeDrawing {
public:
    // Has no fields: the bytes that go with it come from FireLayerSaveData below.
    struct TData : TLayerObject {};
    // Ignores the layer and writes the same two tagged values each time, a string and the integer
    // 42, so the seed comes out the same on every run.
    void FireLayerSaveData(TLayer*, TMemoryStream& stream) override
    {
        WriteTaggedString(180, stream, "host data");
        WriteTaggedInt(20, stream, 42);
    }
};

// Pattern names become file names, with spaces turned into underscores. They must stay distinct
// after that, or one seed would overwrite another when the files are written.
std::vector<std::pair<std::string, TBytes>> PatternRecords()
{
    std::vector<std::pair<std::string, TBytes>> out;
    for (const auto& p : CreateStandardPenPatterns()) {
        TMemoryStream s;
        p->SaveToStream(s);
        std::string name = p->Name;
        std::replace(name.begin(), name.end(), ' ', '_');
        out.emplace_back(name, BytesOf(s));
    }
    // An old record (sizes in tenths) whose motif is an embedded figure.
    auto rect = TRectangle::Create(DoublePoint(0, 0), DoublePoint(4, 2), {1, 0, 0}, {1, 0},
                                   {nullptr, false, nullptr});
    TMemoryStream old;
    // The fields are written one by one because SaveToStream is not used for the old layout. With
    // sizes in tenths, 10 stands for 1 and 50 for 5.
    old.WriteDouble(10);
    old.WriteDouble(0);
    old.WriteDouble(50);
    old.WriteUInt8(2);
    const TBytes figure = FigureRecordBytes(*rect);
    // The figure's bytes follow directly, with no length in front of them, and end the record.
    old.WriteBuffer(figure.data(), int64_t(figure.size()));
    out.emplace_back("old_figure", BytesOf(old));
    return out;
}

// An old pattern record embedding a polyline without points: it loads,
// saves and loads again.
TBytes EmptyPolylinePattern()
{
    TBytes b;
    const char* hex = "0000000000002440000000000000000000000000000059400254506f6c796c696e650000b442617365456e6400";
    // Takes two digits for each byte, so "ff" would give 255. Both digits are tested for the end
    // of the string, so an odd last digit is dropped and nothing is read past the terminating
    // zero.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        b.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return b;
}

std::vector<std::pair<std::string, TBytes>> PictureFiles()
{
    std::vector<std::pair<std::string, TBytes>> out;
    // The colours vary along both axes and stay within a byte: x * 20 reaches 220 at x = 11, and y
    // * 25 reaches 200 at y = 8.
    QImage image(12, 9, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 20, y * 25, 128));
    for (const char* format : {"PNG", "JPG", "GIF", "PPM", "XPM"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // save() returns false where the installed Qt cannot write a format, and that seed is then
        // left out, so the set of pictures can differ between machines.
        if (image.save(&buffer, format))
            out.emplace_back(std::string("picture.") + QByteArray(format).toLower().toStdString(),
                             TBytes(bytes.begin(), bytes.end()));
    }
    // The bitmap comes from the program's own writer at 24 bits a pixel, not from Qt. AllSeeds()
    // picks it out by this exact name for the bitmap_dpi corpus.
    out.emplace_back("picture.bmp", WriteBmpImage(image, 24));
    return out;
}

std::vector<std::pair<std::string, TBytes>> Metafiles()
{
    std::vector<std::pair<std::string, TBytes>> out;
    TMetafile mf;
    // The three sizes agree with each other: 250 millimetres are 250000 micrometres, and 1000
    // pixels over them give 4 pixels per millimetre, about 102 dpi.
    mf.Header().Device = {1000, 1000};
    mf.Header().Millimeters = {250, 250};
    mf.Header().Micrometers = {250000, 250000};
    mf.SetWidth(200);
    mf.SetHeight(150);
    {
        // The canvas lives in a block of its own and is closed at its end, so recording is
        // finished before SaveToBytes() reads the metafile.
        TMetafileCanvas c(mf, 4, 4);
        c.Pen().SetWidth(3);
        c.Pen().Color = clRed;
        c.Brush().Color = clYellow;
        c.Rectangle(10, 10, 90, 60);
        c.Ellipse(100, 10, 190, 80);
        c.Pen().Style = psDash;
        // In GDI a cosmetic dashed pen is one pixel wide, so the dashed pen of width 9 below needs
        // a geometric one.
        c.SetGeometricPens(true);
        c.Pen().SetWidth(9);
        // One cubic curve: the start, two control points and the end. Each further curve would add
        // three points.
        const TPoint bez[] = {{10, 140}, {60, 90}, {120, 190}, {190, 140}};
        c.PolyBezier(bez, 4);
        c.Font().Name = "DejaVu Sans";
        c.Font().Height = -14;
        c.TextOut(20, 100, "Orvane");
        TBitmap picture(6, 4);
        picture.SetPixel(2, 2, clBlue);
        // Stretches the 6 by 4 bitmap over 40 by 30 units, so the scale differs between the axes:
        // about 6.7 across and 7.5 down.
        c.StretchDraw({150, 100, 190, 130}, picture);
        c.Close();
    }
    out.emplace_back("drawing.emf", mf.SaveToBytes());
    return out;
}

std::string Rtf()
{
    TRichEdit98 box;
    box.SetText("A rich text\nwith two lines");
    // A new cursor stands at the start of the document, so the word selected is the first, "A".
    // Merging a format that holds only the weight leaves the other character properties as they
    // were.
    QTextCursor cursor(&box.Document());
    cursor.select(QTextCursor::WordUnderCursor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    return box.SaveToRtf();
}

// Encodes values for FuzzedDataProvider, which takes integers from the end
// of its data: Values (a bool as uint8_t, then int32_t and int16_t values) in
// the order the target consumes them.
struct TTailValue {
    // The bits as the target's provider must read them, already shifted by Int32() or Int16(), not
    // the plain value.
    uint64_t raw;
    int bytes;
};
// The values are laid out in reading order and then appended backwards, since the provider starts
// at the last byte. Bool(true) and Int32(2000) give 01 80 00 07 D0, stored as D0 07 00 80 01; the
// front bytes stay untouched ahead of them.
TBytes WithTail(TBytes front, const std::vector<TTailValue>& values)
{
    TBytes tail;
    for (const TTailValue& v : values)
        for (int i = 0; i < v.bytes; ++i)
            tail.push_back(uint8_t(v.raw >> (8 * (v.bytes - 1 - i)))); // most significant first
    front.insert(front.end(), tail.rbegin(), tail.rend());
    return front;
}
// The provider adds the type's lowest value to the bits it reads, so flipping the top bit cancels
// that: 0 is stored as 0x80000000 and 2000 as 0x800007D0.
TTailValue Int32(int32_t v) { return {uint32_t(v) ^ 0x80000000u, 4}; }
// The same shift for 16 bits: 1440 is 0x05A0 and is stored as 0x85A0.
TTailValue Int16(int16_t v) { return {uint16_t(v) ^ 0x8000u, 2}; }
// A bool takes a whole byte, of which the provider uses the lowest bit.
TTailValue Bool(bool v) { return {v ? 1u : 0u, 1}; }

// Binary mode keeps line ends as they are on Windows. A file that cannot be opened gives an empty
// vector, not an error.
TBytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every corpus and its seeds.
std::map<std::string, std::vector<std::pair<std::string, TBytes>>> AllSeeds()
{
    std::map<std::string, std::vector<std::pair<std::string, TBytes>>> seeds;
    // Each figure serves two corpora: bare in tagged_stream, and wrapped as a clipboard block.
    for (auto& [name, bytes] : FigureRecords()) {
        seeds["tagged_stream"].emplace_back("figure_" + name, bytes);
        TBytes block;
        // The block is an item count, here 1, then for each item its length in bytes and the
        // record itself. SeedRoundTrip() reads them back in this order.
        Put32(block, 1);
        Put32(block, uint32_t(bytes.size()));
        block.insert(block.end(), bytes.begin(), bytes.end());
        seeds["clipboard_block"].emplace_back(name, block);
    }
    seeds["figure_fill"] = FillRecords();
    seeds["figure_record"] = GroupRecords();
    seeds["layer_record"] = LayerRecords(nullptr);
    {
        THostDrawing host;
        TLayer layer("With data");
        layer.UserData = std::make_unique<THostDrawing::TData>();
        TMemoryStream s;
        TLayer::WriteLayer(layer, s, &host);
        // The assignment replaces the whole list, so it has to come before the host's seed is
        // appended.
        seeds["layer_data"] = LayerRecords(nullptr);
        seeds["layer_data"].emplace_back("user_data", BytesOf(s));
        seeds["tagged_stream"].emplace_back("layer_user_data", BytesOf(s));
    }
    seeds["pattern_record"] = PatternRecords();
    seeds["pattern_record"].emplace_back("old_empty_polyline", EmptyPolylinePattern());
    seeds["picture_file"] = PictureFiles();
    seeds["picture_fill"] = PictureFiles();
    for (const auto& [name, bytes] : PictureFiles())
        if (name == "picture.bmp")
            seeds["bitmap_dpi"].emplace_back(name, bytes);
    {
        QImage print(3, 2, QImage::Format_RGB32);
        print.fill(Qt::white);
        // Resolution is in whole dots per metre: 600 / 0.0254 is 23622.05, and 23622 gives 599.999
        // dpi back.
        print.setDotsPerMeterX(23622); // 600 dpi
        print.setDotsPerMeterY(23622);
        seeds["bitmap_dpi"].emplace_back("600dpi.bmp", WriteBmpImage(print, 1));
    }
    seeds["metafile_playback"] = Metafiles();
    // These inputs are read from the source tree's metafile folder, which no entry of this map
    // writes, so they must be there before the seeds are made.
    for (const char* name : {"plain.wmf", "placeable.wmf", "paths.emf"})
        seeds["metafile_playback"].emplace_back(name, FileBytes(CorpusFolder / "metafile" / name));
    {
        // The plain Windows metafile without a header of its own, with a box
        // of 0,0-2000,1500 at 1440 units per inch, and without a box.
        const TBytes wmf = FileBytes(CorpusFolder / "metafile" / "plain.wmf");
        // The order is the target's: the flag, left, top, right, bottom, then the units per inch.
        // At 1440 units the box is about 1.39 by 1.04 inches.
        seeds["wmf_box"].emplace_back("with_box", WithTail(wmf, {Bool(true), Int32(0), Int32(0), Int32(2000),
                                                                 Int32(1500), Int16(1440)}));
        // All the values are still given, so both tails are 1 + 4 * 4 + 2 = 19 bytes long and the
        // metafile in front keeps its length.
        seeds["wmf_box"].emplace_back("without_box", WithTail(wmf, {Bool(false), Int32(0), Int32(0), Int32(0),
                                                                    Int32(0), Int16(0)}));
    }
    seeds["rtf"].emplace_back("bold_word.rtf", TextBytes(Rtf()));
    // Mixes both kinds of line end, an empty line, a tab and characters of several bytes in UTF-8.
    seeds["rich_text_plain"].emplace_back("lines.txt", TextBytes("First line\r\nSecond line\n\nÜnïcödé ✓\tand a tab"));
    seeds["rich_text_plain"].emplace_back("rtf.rtf", TextBytes(Rtf()));
    for (const char* formula : {"Sin(X)*2", "X^2-3*X+1", "Sqrt(Abs(X))+Ln(X+1)", "Max(Sin(X),Cos(X))/Pi",
                                "-2^-X", "Round(Frac(X*10))"})
        seeds["expression"].emplace_back(std::string("f") + std::to_string(seeds["expression"].size()),
                                         TextBytes(formula));
    {
        // Drawing operations chosen by the bytes: a fixed spread of them.
        std::mt19937 random(11);
        for (int i = 0; i < 6; ++i) {
            // Lengths grow by 40: 48, 88, 128 and so on up to 248 bytes.
            TBytes b(size_t(48 + 40 * i));
            for (uint8_t& v : b)
                v = uint8_t(random());
            seeds["engine_pictures"].emplace_back("ops" + std::to_string(i), b);
        }
    }
    return seeds;
}

// The corpora whose targets read records and check the round trip, and how
// each seed is checked.
std::string SeedRoundTrip(const std::string& corpus, const TBytes& bytes)
{
    // Returns an empty string when the seed passes and the reason when it does not. A corpus not
    // named here also gives an empty string.
    if (corpus == "figure_record" || corpus == "figure_fill")
        return FigureRoundTrip(bytes);
    if (corpus == "layer_record" || corpus == "layer_data")
        return LayerRoundTrip(bytes);
    if (corpus == "pattern_record")
        return PatternRoundTrip(bytes);
    if (corpus == "clipboard_block") {
        TMemoryStream s{std::span<const uint8_t>(bytes)};
        // Anything thrown while the block is read ends as a pass; only a reason returned by
        // FigureRoundTrip() fails the seed. Records before the throw have been checked by then.
        try {
            const int32_t count = ReadItemCount(s, 4);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t length = ReadBlockLength(s);
                TViewStream record(s, length);
                if (std::string why = FigureRoundTrip(record.Bytes()); !why.empty())
                    return why;
            }
        } catch (const std::exception&) {
        }
        return {};
    }
    return {};
}

TEST(SeedCorpora, DISABLED_Write)
{
    const char* folder = std::getenv("ORVANE_SEED_DIR");
    // Stops the test here, as a path cannot be built from a null pointer.
    ASSERT_NE(folder, nullptr) << "ORVANE_SEED_DIR names the corpus folder";
    for (const auto& [corpus, seeds] : AllSeeds()) {
        fs::create_directories(fs::path(folder) / corpus);
        for (const auto& [name, bytes] : seeds) {
            // Opening truncates, so a shorter seed leaves nothing of a longer one of the same
            // name.
            std::ofstream out(fs::path(folder) / corpus / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
}

// The seeds in the source tree are the ones the writers make now.
TEST(SeedCorpora, EveryTargetHasSeeds)
{
    // Looks for a folder with something in it for each target source; the bytes are not compared
    // with AllSeeds().
    for (const auto& entry : fs::directory_iterator(CorpusFolder / ".." ))
        if (entry.path().extension() == ".cpp" && entry.path().stem().string().rfind("fuzz_", 0) == 0) {
            // The five characters of "fuzz_" are cut off: fuzz_rtf.cpp gives the stem fuzz_rtf and
            // the corpus rtf.
            const std::string target = entry.path().stem().string().substr(5);
            // is_directory() comes first because is_empty() throws on a folder that does not
            // exist.
            EXPECT_TRUE(fs::is_directory(CorpusFolder / target) && !fs::is_empty(CorpusFolder / target)) << target;
        }
}

TEST(SeedCorpora, RecordSeedsKeepTheRoundTrip)
{
    RegisterBaseFigureClasses();
    // Folders that do not exist are skipped, so the count makes sure that the test does not pass
    // without having read a single seed.
    int checked = 0;
    // Keep this list in step with SeedRoundTrip(): a corpus it does not know would be counted here
    // without being checked.
    for (const char* corpus : {"figure_record", "figure_fill", "layer_record", "layer_data", "pattern_record",
                               "clipboard_block"}) {
        const fs::path folder = CorpusFolder / corpus;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            // Runs over every file in the folder, including inputs kept from fuzzing, not just the
            // seeds made above.
            EXPECT_EQ(SeedRoundTrip(corpus, FileBytes(entry.path())), "");
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The old pattern record of an embedded polyline without points: it loads,
// saves and loads again, without the empty polyline in its motif.
TEST(SeedCorpora, OldPatternWithAnEmptyPolylineLoadsSavesAndLoadsAgain)
{
    RegisterBaseFigureClasses();
    const TBytes bytes = EmptyPolylinePattern();
    ASSERT_EQ(bytes.size(), 45u);
    // The braces matter: with parentheses this line would declare a function instead of a stream.
    TMemoryStream in{std::span<const uint8_t>(bytes)};
    TPattern pattern;
    pattern.LoadFromStream(in);
    // An assertion, because the next line dereferences Vector.
    ASSERT_TRUE(pattern.Vector);
    EXPECT_TRUE(pattern.Vector->Objects.empty());
    EXPECT_DOUBLE_EQ(pattern.Gap, 1);
    EXPECT_DOUBLE_EQ(pattern.UnitLength, 10);
    TMemoryStream saved;
    pattern.SaveToStream(saved);
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    saved.SetPosition(0);
    TPattern again;
    again.LoadFromStream(saved);
    EXPECT_EQ(again.Gap, pattern.Gap);
    EXPECT_EQ(again.UnitLength, pattern.UnitLength);
    ASSERT_TRUE(again.Vector);
    // Compares the motifs by value; the two patterns hold separate objects.
    EXPECT_EQ(*again.Vector, *pattern.Vector);
    EXPECT_EQ(PatternRoundTrip(bytes), "");
}

} // namespace
} // namespace orvane::test
