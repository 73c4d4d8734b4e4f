// The native drawing file: what is written (sections, their order and
// bytes), what reads back, old files, joins by name, and damaged or hostile
// files that must leave the open drawing as it was.

#include "DocumentFixture.h"

#include "document/DrawingModel.h"
#include "drawing/Quarvel.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "geometry/TaggedStream.h"
#include "platform/SafeFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LargeDrawingScene.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WrappedStream.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {
namespace {

constexpr uint8_t kSignature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};

using Bytes = std::vector<uint8_t>;

struct Section {
    std::string Name;
    Bytes Body;
};

// The sections of a file this writer made (well formed).
std::vector<Section> SectionsOf(const Bytes& file)
{
    std::vector<Section> sections;
    TViewStream in(file);
    in.Seek(10, TSeekOrigin::soBeginning);
    const int count = in.ReadUInt8();
    for (int i = 0; i < count; ++i) {
        const int32_t length = in.ReadInt32();
        Section s;
        s.Name = ReadStreamString(in);
        s.Body.resize(size_t(length));
        in.ReadBuffer(s.Body.data(), length);
        sections.push_back(std::move(s));
    }
    EXPECT_EQ(in.Remaining(), 0);
    return sections;
}

// Builds a file by hand.
class FileBuilder {
public:
    explicit FileBuilder(int count = -1) : count_(count) {}
    FileBuilder& Add(const std::string& name, const Bytes& body)
    {
        sections_.push_back({name, body});
        return *this;
    }
    Bytes Build() const
    {
        TMemoryStream out;
        out.WriteBuffer(kSignature, 8);
        out.WriteUInt16(300);
        out.WriteUInt8(uint8_t(count_ < 0 ? int(sections_.size()) : count_));
        for (const auto& s : sections_) {
            out.WriteInt32(int32_t(s.Body.size()));
            WriteStreamString(out, s.Name);
            out.WriteBuffer(s.Body.data(), int64_t(s.Body.size()));
        }
        return {out.Bytes().begin(), out.Bytes().end()};
    }

private:
    int count_;
    std::vector<Section> sections_;
};

template <typename Fill>
Bytes Body(Fill&& fill)
{
    TMemoryStream s;
    fill(s);
    return {s.Bytes().begin(), s.Bytes().end()};
}

// A count and records, each with its 4-byte length.
Bytes Records(const std::vector<Bytes>& records)
{
    return Body([&](TStream& s) {
        s.WriteInt32(int32_t(records.size()));
        for (const auto& r : records) {
            s.WriteInt32(int32_t(r.size()));
            s.WriteBuffer(r.data(), int64_t(r.size()));
        }
    });
}

Bytes LayerRecord(const std::string& name)
{
    return Body([&](TStream& s) {
        TLayer layer(name);
        TLayer::WriteLayer(layer, s, nullptr);
    });
}

class DrawingFile : public DocumentTest {
protected:
    Bytes Save(TQVDrawing& d)
    {
        TMemoryStream out;
        d.SaveToStream(out);
        return {out.Bytes().begin(), out.Bytes().end()};
    }

    // A fresh drawing (not shown) for reading into.
    std::unique_ptr<TestDrawing> Fresh()
    {
        auto d = std::make_unique<TestDrawing>();
        d->SaveWithPreview = false;
        return d;
    }

    void Load(TQVDrawing& d, const Bytes& bytes)
    {
        TViewStream in(bytes);
        d.LoadFromStream(in);
    }

    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // A drawing with two layers, lines, a polyline glued at both ends,
    // guides and owner data; not shown.
    void Populate(TQVDrawing& d)
    {
        d.SaveWithPreview = false;
        d.NewLayer("Second");
        auto a = TRectangle::Create(DoublePoint(10, 10), DoublePoint(30, 40), {1, 0, clRed}, {1, clBlue},
                                    {d.LayerAt(0), true, &d.Model()});
        auto b = TRectangle::Create(DoublePoint(60, 10), DoublePoint(80, 40), {1, 0, clRed}, {1, clBlue},
                                    {d.LayerAt(1), true, &d.Model()});
        a->Name = "Box A";
        b->Name = "Box B";
        auto pl = TPolyline::Create({DoublePoint(30, 20), DoublePoint(45, 50), DoublePoint(60, 20)}, 2, 0,
                                    clGreen, 0, clWhite, 0, false, d.LayerAt(1), true, &d.Model());
        pl->Name = "Link";
        pl->SetJoin1(a.get());
        pl->SetJoin2(b.get());
        d.Model().AppendFigure(std::move(a));
        d.Model().AppendFigure(std::move(b));
        d.Model().AppendFigure(std::move(pl));
        d.Guides.push_back(std::make_unique<TGuideLine>(1, 12.5));
        d.Guides.push_back(std::make_unique<TGuideLine>(0, 99.25));
        d.SetPageColor(0x123456);
        d.SetGridStep(2.5);
        d.SetMapScale(20);
        const uint8_t owner[3] = {1, 2, 3};
        d.SetCustomStream(3, owner);
    }

    QTemporaryDir dir;
};

// ---- writing and reading back --------------------------------------------------------------

TEST_F(DrawingFile, RoundTripKeepsEverythingAndWritesTheSameBytesAgain)
{
    auto& d = Make();
    Populate(d);
    const Bytes first = Save(d);

    auto back = Fresh();
    Load(*back, first);
    ASSERT_EQ(back->LayerCount(), 2);
    EXPECT_EQ(back->GetLayerName(1), "Second");
    ASSERT_EQ(back->FigureCount(), 3);
    EXPECT_EQ(back->FigureAt(0)->Name, "Box A");
    EXPECT_EQ(back->FigureAt(1)->Layer, back->LayerAt(1));
    EXPECT_EQ(back->FigureAt(0)->Drawing, static_cast<TDrawingServices*>(&back->Model()));
    auto* link = dynamic_cast<TLine*>(back->FigureAt(2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Join1, back->FigureAt(0));
    EXPECT_EQ(link->Join2, back->FigureAt(1));
    // The doubled polyline entries glue each end once.
    EXPECT_EQ(back->FigureAt(0)->JoinedLines().size(), 1u);
    EXPECT_EQ(back->FigureAt(1)->JoinedLines().size(), 1u);
    ASSERT_EQ(back->Guides.size(), 2u);
    EXPECT_EQ(back->Guides[0]->Orientation, 1);
    EXPECT_DOUBLE_EQ(back->Guides[1]->Position, 99.25);
    EXPECT_EQ(back->PageColor(), TColor(0x123456));
    EXPECT_DOUBLE_EQ(back->GridStep(), 2.5);
    EXPECT_EQ(back->MapScale(), 20);
    EXPECT_EQ(back->GetCustomStream(), (Bytes{1, 2, 3}));
    EXPECT_FALSE(back->Updated);

    EXPECT_EQ(Save(*back), first);
}

// A record without an id gives its figure a fresh random one: numbered in
// order, two reads of one file save alike.
void NumberIds(TFigure& figure, int32_t& next)
{
    figure.Id = next++;
    for (auto& child : figure.Children)
        if (child)
            NumberIds(*child, next);
}

// A file reads to the same drawing whether it is opened from the disk, read
// from its bytes in memory or read from a stream that hands them over a few
// at a time, however its records and strings fall across the pieces.
TEST_F(DrawingFile, AFileReadsAlikeWhicheverPiecesItsBytesArriveIn)
{
    auto& made = Make();
    Populate(made);
    made.SaveWithPreview = true;
    const std::filesystem::path seeds = SourceRoot() / "fuzz" / "corpus" / "drawing_file";
    const struct {
        std::string Name;
        Bytes File;
    } files[] = {
        {"made here, with its preview", Save(made)},
        {"with_preview", ReadFile((seeds / "with_preview").string())},
        {"every_class", ReadFile((seeds / "every_class").string())},
        // A preview that holds the bytes of records and sections, and records
        // whose names and joins were changed.
        {"drawing_file-abort-trickle-reads-otherwise",
         ReadFile((seeds / "drawing_file-abort-trickle-reads-otherwise").string())},
    };
    const auto saved = [this](TQVDrawing& d) {
        int32_t next = 1;
        for (int i = 0; i < d.Model().FigureCount(); ++i)
            NumberIds(*d.Model().FigureAt(i), next);
        d.SaveWithPreview = false;
        return Save(d);
    };
    // A file refused would show its message here, unanswered: none may be.
    TDialogsOverride scripted(std::make_unique<TScriptedDialogs>());
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        ASSERT_GT(file.File.size(), 1000u);
        // Opened as the user opens a file.
        TQuarvel opened;
        const std::string path = WriteFile("read.qvd", file.File);
        opened.CmdOpenDrawingFile(path);
        ASSERT_EQ(opened.ActiveFile(), path);
        const Bytes expected = saved(opened);
        ASSERT_GT(opened.FigureCount(), 0);

        // Read from memory and from a trickle, each repainted as the open
        // repaints (texts settle in the painting).
        TQuarvel whole;
        Load(whole, file.File);
        whole.Refresh();
        EXPECT_EQ(saved(whole), expected) << "read from memory";
        for (const int64_t piece : {int64_t(1), int64_t(7), int64_t(4093), int64_t(16 * 1024 + 3)}) {
            SCOPED_TRACE(piece);
            TQuarvel trickled;
            WrappedStream in(file.File, piece);
            trickled.LoadFromStream(in);
            trickled.Refresh();
            EXPECT_EQ(in.Position(), int64_t(file.File.size()));
            EXPECT_EQ(saved(trickled), expected);
        }
    }
}

TEST_F(DrawingFile, SectionsFollowPreviewAndOwnerData)
{
    auto& d = Make();
    struct Case {
        bool preview;
        int custom; // 0 none, 1 present, 2 made while saving
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {false, 0, {"Document", "Layers", "Figures", "Joins"}},
        {true, 0, {"Preview", "Document", "Layers", "Figures", "Joins"}},
        {false, 1, {"Document", "Layers", "Figures", "Joins", "Custom Stream"}},
        {true, 2, {"Preview", "Document", "Layers", "Figures", "Joins", "Custom Stream"}},
        {false, 2, {"Document", "Layers", "Figures", "Joins", "Custom Stream"}},
    };
    for (const auto& c : cases) {
        d.SaveWithPreview = c.preview;
        d.SetCustomStream(0, nullptr);
        d.OnCustomStreamUpdate = nullptr;
        if (c.custom == 1) {
            const uint8_t data[2] = {7, 8};
            d.SetCustomStream(2, data);
        } else if (c.custom == 2) {
            d.OnCustomStreamUpdate = [&d](QObject*) {
                const uint8_t data[1] = {9};
                d.SetCustomStream(1, data);
            };
        }
        const Bytes file = Save(d);
        ASSERT_GT(file.size(), 11u);
        EXPECT_TRUE(std::equal(kSignature, kSignature + 8, file.begin()));
        EXPECT_EQ(file[8], 0x2C);
        EXPECT_EQ(file[9], 0x01);
        EXPECT_EQ(file[10], c.names.size());
        const auto sections = SectionsOf(file);
        std::vector<std::string> names;
        for (const auto& s : sections)
            names.push_back(s.Name);
        EXPECT_EQ(names, c.names) << c.preview << " " << c.custom;
        if (c.preview) {
            // The preview is a BMP file of the page fitted into 85 × 100.
            const QImage image =
                QImage::fromData(sections[0].Body.data(), int(sections[0].Body.size()), "BMP");
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(image.width(), 85);
            EXPECT_LE(image.height(), 100);
        }
        if (c.custom == 2) {
            EXPECT_EQ(sections.back().Body, Bytes{9});
        }
    }
}

TEST_F(DrawingFile, DocumentSectionBytes)
{
    auto& d = Make();
    d.SaveWithPreview = false;
    d.SetBackGround(0x010203);
    d.SetWorkWidth(200);
    d.SetWorkHeight(300);
    const auto sections = SectionsOf(Save(d));
    ASSERT_EQ(sections[0].Name, "Document");
    const Bytes expected = Body([&](TStream& s) {
        WriteTaggedInt(21, s, 0x010203);
        WriteTaggedInt(22, s, d.GridColor());
        WriteTaggedDouble(220, s, d.GridStep());
        WriteTaggedInt(24, s, d.GuideColor());
        WriteTaggedDouble(221, s, 200);
        WriteTaggedDouble(222, s, 300);
        WriteTaggedInt(27, s, d.ZoomScale());
        WriteTaggedInt(28, s, d.MapScale());
        WriteTaggedInt(29, s, d.PageColor());
        WriteTaggedByte(90, s, plCustom);
        WriteTaggedByte(91, s, poPortrait);
        WriteTaggedByte(92, s, d.VerticalZero());
        WriteTaggedByte(93, s, d.HorizontalZero());
        WriteTaggedByte(94, s, d.RulerSystem());
    });
    // No guides: no tag 151.
    EXPECT_EQ(sections[0].Body, expected);
    // An empty drawing: one layer record, no figures, no joins.
    EXPECT_EQ(sections[2].Body, (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(sections[3].Body.empty());
}

TEST_F(DrawingFile, OldTagsAreTenthsAndLayoutAfterSizeWins)
{
    auto& d = Make();
    const Bytes file =
        FileBuilder()
            .Add("Document", Body([](TStream& s) {
                     WriteTaggedInt(23, s, 25);   // grid 2.5 mm
                     WriteTaggedInt(25, s, 1234); // 123.4 mm
                     WriteTaggedInt(26, s, 567);
                     const uint8_t guides[10] = {1, 0x39, 0x30, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF};
                     WriteTaggedBlock(150, s, guides, 10); // 1234.5 and -1.0 mm
                 }))
            .Add("Layers", Records({LayerRecord("Base Layer")}))
            .Build();
    Load(d, file);
    EXPECT_DOUBLE_EQ(d.GridStep(), 2.5);
    EXPECT_DOUBLE_EQ(d.WorkWidth(), 123.4);
    EXPECT_DOUBLE_EQ(d.WorkHeight(), 56.7);
    ASSERT_EQ(d.Guides.size(), 2u);
    EXPECT_EQ(d.Guides[0]->Orientation, 1);
    EXPECT_DOUBLE_EQ(d.Guides[0]->Position, 1234.5);
    EXPECT_DOUBLE_EQ(d.Guides[1]->Position, -1.0);

    const Bytes layout = FileBuilder()
                             .Add("Document", Body([](TStream& s) {
                                      WriteTaggedDouble(221, s, 500);
                                      WriteTaggedDouble(222, s, 400);
                                      WriteTaggedByte(91, s, poPortrait);
                                      WriteTaggedByte(90, s, plA4);
                                  }))
                             .Build();
    Load(d, layout);
    EXPECT_EQ(d.PageLayout(), plA4);
    EXPECT_DOUBLE_EQ(d.WorkWidth(), 210);
    EXPECT_DOUBLE_EQ(d.WorkHeight(), 297);
}

TEST_F(DrawingFile, OutOfRangeSettingsAreLeftOut)
{
    auto& d = Make();
    d.SetWorkWidth(150);
    d.SetWorkHeight(100);
    d.SetGridStep(5);
    d.SetMapScale(10);
    const int zoom = d.ZoomScale();
    const TVertZero zero = d.VerticalZero();
    const Bytes file = FileBuilder()
                           .Add("Document", Body([](TStream& s) {
                                    WriteTaggedByte(90, s, 200); // no such layout
                                    WriteTaggedByte(91, s, 7);
                                    WriteTaggedByte(92, s, 2);
                                    WriteTaggedByte(94, s, 9);
                                    WriteTaggedDouble(221, s, std::numeric_limits<double>::quiet_NaN());
                                    WriteTaggedDouble(222, s, -5);
                                    WriteTaggedDouble(220, s, 0);
                                    WriteTaggedInt(27, s, 5000);
                                    WriteTaggedInt(28, s, -3);
                                }))
                           .Build();
    Load(d, file);
    EXPECT_DOUBLE_EQ(d.WorkWidth(), 150);
    EXPECT_DOUBLE_EQ(d.WorkHeight(), 100);
    EXPECT_DOUBLE_EQ(d.GridStep(), 5);
    EXPECT_EQ(d.MapScale(), 10);
    EXPECT_EQ(d.ZoomScale(), zoom);
    EXPECT_EQ(d.PageLayout(), plCustom);
    EXPECT_EQ(d.VerticalZero(), zero);
    EXPECT_EQ(d.RulerSystem(), rsMetric);
}

TEST_F(DrawingFile, FiguresFindALayerAndUnknownClassesAreSkipped)
{
    auto& d = Make();
    auto line = TLine::CreateTwoPoint(1, 0, 0, 10, 10, 0, clBlack, 0, nullptr, false, nullptr);
    line->Name = "L";
    Bytes lineRecord = FigureRecordBytes(*line);
    // The same record claiming layer 99 (tag 21 follows the six byte tags).
    Bytes onLayer99 = lineRecord;
    const size_t tag21 = 6 + 2 + 6 * 2; // "TLine\0L\0", then six byte tags
    ASSERT_EQ(onLayer99[tag21], 21);
    onLayer99[tag21 + 1] = 99;
    Bytes unknown = Body([](TStream& s) {
        WriteStreamString(s, "TNoSuchFigure");
        s.WriteInt32(12345);
    });
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(lineRecord.data())), "TLine");

    // No "Layers" section: the base layer is there all the same.
    const Bytes file = FileBuilder().Add("Figures", Records({lineRecord, unknown, onLayer99})).Build();
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason reason) {
        EXPECT_EQ(reason, irLoad);
        ++inserted;
    };
    Load(d, file);
    ASSERT_EQ(d.LayerCount(), 1);
    ASSERT_EQ(d.FigureCount(), 2);
    EXPECT_EQ(inserted, 2);
    for (TFigure* f : Figures())
        EXPECT_EQ(f->Layer, d.LayerAt(0));
}

TEST_F(DrawingFile, JoinsByNameDuplicatesAndCommas)
{
    auto& d = Make();
    auto make = [](const std::string& cls, const std::string& name) {
        return Body([&](TStream& s) {
            auto figure = FindFigureClass(cls)->Create(nullptr, false, nullptr);
            figure->InitDefaults();
            figure->Name = name;
            figure->SetPointAt(1, DoublePoint(0, 0));
            figure->SetPointAt(2, DoublePoint(5, 5));
            figure->SaveToStream(s);
        });
    };
    const Bytes file =
        FileBuilder()
            .Add("Figures", Records({make("TRectangle", "T"), make("TRectangle", "T"), make("TLine", "L"),
                                     make("TLine", "M,N"), make("TLine", "M")}))
            .Add("Joins", Body([](TStream& s) {
                     WriteTaggedString(180, s, "L,T");      // the lower "T" wins
                     WriteTaggedString(181, s, "M,N,T");    // not two names
                     WriteTaggedString(181, s, "M,Nobody"); // not found
                     WriteTaggedString(181, s, "L,L");      // not to itself
                 }))
            .Build();
    Load(d, file);
    ASSERT_EQ(d.FigureCount(), 5);
    auto* l = dynamic_cast<TLine*>(d.FigureAt(2));
    EXPECT_EQ(l->Join1, d.FigureAt(0));
    EXPECT_EQ(l->Join2, nullptr);
    EXPECT_EQ(dynamic_cast<TLine*>(d.FigureAt(3))->Join2, nullptr);
    EXPECT_EQ(dynamic_cast<TLine*>(d.FigureAt(4))->Join2, nullptr);

    // Saving gives joined figures with a shared or comma name names a join
    // can find again; the join to the upper "T" survives the round trip.
    l->SetJoin1(d.FigureAt(1));
    dynamic_cast<TLine*>(d.FigureAt(3))->SetJoin2(d.FigureAt(4));
    d.SaveWithPreview = false;
    const Bytes saved = Save(d);
    EXPECT_EQ(d.FigureAt(0)->Name, "T");
    EXPECT_NE(d.FigureAt(1)->Name, "T");
    EXPECT_EQ(d.FigureAt(3)->Name.find(','), std::string::npos);
    auto back = Fresh();
    Load(*back, saved);
    EXPECT_EQ(dynamic_cast<TLine*>(back->FigureAt(2))->Join1, back->FigureAt(1));
    EXPECT_EQ(dynamic_cast<TLine*>(back->FigureAt(3))->Join2, back->FigureAt(4));
}

TEST_F(DrawingFile, TheGridStepOfAnInchDrawingSurvivesTenOpensAndSaves)
{
    // Metric 5 mm becomes 4 (sixteenths) when the ruler goes to inches;
    // every open and save after that keeps 4, in a fresh drawing each time.
    auto& d = Make();
    d.SaveWithPreview = false;
    d.SetGridStep(5);
    d.SetRulerSystem(rsWhitworth);
    ASSERT_DOUBLE_EQ(d.GridStep(), 4);
    std::string path = dir.filePath("inch0.qvd").toStdString();
    d.SaveToFile(path);
    const Bytes first = ReadFile(path);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        auto opened = Fresh();
        ASSERT_EQ(opened->RulerSystem(), rsMetric);
        opened->LoadFromFile(path);
        EXPECT_EQ(opened->RulerSystem(), rsWhitworth);
        EXPECT_DOUBLE_EQ(opened->GridStep(), 4);
        path = dir.filePath(QString("inch%1.qvd").arg(i)).toStdString();
        opened->SaveToFile(path);
        EXPECT_EQ(ReadFile(path), first);
    }
    // Back to millimetres by hand still converts.
    auto opened = Fresh();
    opened->LoadFromFile(path);
    opened->SetRulerSystem(rsMetric);
    EXPECT_DOUBLE_EQ(opened->GridStep(), 5);
}

TEST_F(DrawingFile, JoinEntriesGoOutAsALinesEndsThenAsAPolylines)
{
    // Per figure in z-order: the line's ends (180, 181), then, for a
    // polyline, the same ends again as a polyline's (182, 183).
    auto& d = Make();
    Populate(d);
    auto line = TLine::CreateTwoPoint(1, 30, 40, 60, 40, 0, clBlack, 0, d.LayerAt(0), true, &d.Model());
    line->Name = "Rod";
    line->SetJoin2(d.FigureAt(1));
    d.Model().AppendFigure(std::move(line));
    std::vector<std::pair<int, std::string>> entries;
    for (const Section& s : SectionsOf(Save(d))) {
        if (s.Name != "Joins")
            continue;
        TViewStream in(s.Body);
        TTaggedProperty p;
        while (ReadTaggedProperty(in, p))
            entries.emplace_back(p.Tag, p.Text);
    }
    const std::vector<std::pair<int, std::string>> expected = {{180, "Link,Box A"},
                                                               {181, "Link,Box B"},
                                                               {182, "Link,Box A"},
                                                               {183, "Link,Box B"},
                                                               {181, "Rod,Box B"}};
    EXPECT_EQ(entries, expected);
}

TEST_F(DrawingFile, LoadEventsFireOnTheFilledDrawingInOrder)
{
    auto& d = Make();
    Populate(d);
    auto* keeper = new TLayerObject; // the owner's data on a layer
    d.LayerAt(1)->UserData.reset(keeper);
    d.OnLayerSaveData = [](QObject*, TLayer*, TMemoryStream& s) { s.WriteUInt8(42); };
    const Bytes file = Save(d);

    auto back = Fresh();
    std::vector<std::string> log;
    back->OnLayerInitData = [&](QObject*, TLayer* layer) {
        log.push_back("init " + std::to_string(back->Model().IndexOfLayer(layer)));
    };
    back->OnLayerLoadData = [&](QObject*, TLayer* layer, TMemoryStream& s) {
        log.push_back("data " + std::to_string(back->Model().IndexOfLayer(layer)) + " "
                      + std::to_string(s.ReadUInt8()));
    };
    back->OnObjectInserted = [&](QObject*, TInsertReason) {
        log.push_back("figure of " + std::to_string(back->FigureCount()));
    };
    back->OnCustomStreamLoaded = [&](QObject*) {
        log.push_back("custom " + std::to_string(back->GetCustomStream().size()));
    };
    Load(*back, file);
    EXPECT_EQ(log, (std::vector<std::string>{"init 0", "init 1", "data 1 42", "figure of 3", "figure of 3",
                                             "figure of 3", "custom 3"}));
}

// ---- damage ------------------------------------------------------------------------------------

class DrawingFileDamage : public DrawingFile {
protected:
    // Loads through the file entry; the open drawing must keep its bytes.
    void ExpectRefused(const Bytes& file, const std::string& message = {})
    {
        auto& d = *doc;
        const Bytes before = Save(d);
        const size_t undo = size_t(d.Model().UndoStepCount());
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->AnswerMessage(IDOK);
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride scripted(std::move(dialogs));
        EXPECT_FALSE(d.LoadFromFile(WriteFile("damaged.qvd", file)));
        ASSERT_EQ(script->Calls().size(), 1u);
        if (!message.empty()) {
            EXPECT_EQ(script->Calls()[0].Text, message);
        }
        EXPECT_EQ(size_t(d.Model().UndoStepCount()), undo);
        EXPECT_EQ(Save(d), before);
    }
};

TEST_F(DrawingFileDamage, RefusedFilesLeaveTheDrawingAsItWas)
{
    auto& d = Make();
    Populate(d);
    const Bytes good = Save(d);
    Bytes wrongSignature = good;
    wrongSignature[3] ^= 1;
    ExpectRefused(wrongSignature, "Not a Valid Stream Format");
    ExpectRefused({}, "Not a Valid Stream Format");

    const Bytes hugeLength = FileBuilder(1).Add("Document", {}).Build();
    Bytes forged = hugeLength;
    forged[11] = 0;
    forged[14] = 0x80; // 2^31 as a length: negative
    ExpectRefused(forged);
    forged[14] = 0x7F;
    ExpectRefused(forged);

    auto count = [](int32_t n) { return Body([&](TStream& s) { s.WriteInt32(n); }); };
    ExpectRefused(FileBuilder().Add("Figures", count(INT32_MIN)).Build());
    ExpectRefused(FileBuilder().Add("Figures", count(INT32_MAX)).Build());
    ExpectRefused(FileBuilder().Add("Layers", count(1 << 30)).Build());
    ExpectRefused(FileBuilder()
                      .Add("Document", Body([](TStream& s) {
                               const uint8_t ten[10] = {};
                               WriteTaggedBlock(151, s, ten, 10);
                           }))
                      .Build());
    ExpectRefused(FileBuilder()
                      .Add("Document", Body([](TStream& s) {
                               const uint8_t seven[7] = {};
                               WriteTaggedBlock(150, s, seven, 7);
                           }))
                      .Build());
    // A section count beyond the sections that follow.
    ExpectRefused(FileBuilder(3).Add("Document", {}).Build());
    // An unterminated join string.
    ExpectRefused(FileBuilder().Add("Joins", Bytes{180, 'A', ',', 'B'}).Build());
    // A figure whose attached picture is no bitmap: the picture reader's own
    // error is damage of the file too.
    const Bytes badPicture = Body([](TStream& s) {
        WriteStreamString(s, "TLine");
        WriteStreamString(s, "L");
        WriteTaggedBlock(154, s, "junk", 4);
        WriteTaggedString(180, s, "BaseEnd");
    });
    ExpectRefused(FileBuilder().Add("Figures", Records({badPicture})).Build());
}

TEST_F(DrawingFileDamage, TruncationAtEveryByteIsRefused)
{
    auto& d = Make();
    Populate(d);
    const Bytes good = Save(d);
    const Bytes before = good;
    for (size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + ptrdiff_t(size));
        TViewStream in(cut);
        EXPECT_THROW(d.LoadFromStream(in), EReadError) << size;
    }
    EXPECT_EQ(Save(d), before);
}

// ---- saving to a file ---------------------------------------------------------------------------

TEST_F(DrawingFile, SavingEmptiesTheUndoListOnlyOnceTheFileIsInPlace)
{
    auto& d = Make();
    Populate(d);
    d.RecordInsertUndo(d.FigureAt(0), 0);
    d.Updated = true;
    ASSERT_EQ(d.Model().UndoStepCount(), 1);

    const std::string nowhere = dir.filePath("no/such/folder/x.qvd").toStdString();
    EXPECT_THROW(d.SaveToFile(nowhere), EStreamError);
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_TRUE(d.Updated);

    const std::string path = dir.filePath("saved.qvd").toStdString();
    d.SaveToFile(path);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_FALSE(d.Updated);
    EXPECT_EQ(ReadFile(path), Save(d));
    // Only the file itself is left in the folder: no temporary beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    auto back = Fresh();
    back->Updated = true;
    EXPECT_TRUE(back->LoadFromFile(path));
    EXPECT_EQ(back->FigureCount(), 3);
    EXPECT_FALSE(back->Updated);
    EXPECT_THROW(back->LoadFromFile(dir.filePath("missing.qvd").toStdString()), EFOpenError);
}

// A file of several megabytes, written to the disk a buffer at a time with
// its lengths patched in behind, holds the bytes a memory stream or any
// other stream is given: over a figure of every class, the preview, the
// owner data and the joins.
TEST_F(DrawingFile, ALargeDrawingOfEveryClassGoesToTheDiskAsItIsStreamed)
{
    auto& d = Make();
    Populate(d);
    d.SaveWithPreview = true;
    // Classes that ask for a file or a value are refused theirs.
    TDialogsOverride scripted(std::make_unique<TScriptedDialogs>());
    d.SetAutoRefresh(false);
    int made = 0;
    std::set<std::string> classes;
    // Notes make the records long: a few rounds of figures fill megabytes.
    const std::string note(3000, 'n');
    for (int round = 0; round < 60; ++round) {
        for (int i = 0; i < FigureClassCount(); ++i) {
            const double x = 5 + (round * 7 + i * 13) % 190, y = 5 + (round * 11 + i * 3) % 280;
            std::unique_ptr<TFigure> figure;
            try {
                auto tracer = FigureClassAt(i)->CreateTracer(x, y);
                if (!tracer)
                    continue;
                for (int k = 2; k <= tracer->PointCount; ++k)
                    tracer->SetPointAt(k, DoublePoint(x + 4 * k, y + 3 * (k % 2)));
                figure = FigureClassAt(i)->CreateFromTracer(&d.Model(), d.LayerAt(round % 2), *tracer);
            } catch (const std::exception&) {
                continue;
            }
            if (!figure)
                continue;
            classes.insert(figure->ClassName());
            figure->SetInfo(note + std::to_string(made));
            d.Model().AppendFigure(std::move(figure));
            ++made;
        }
    }
    EXPECT_GE(classes.size(), 15u);
    const Bytes streamed = Save(d);
    ASSERT_GT(streamed.size(), 3 * TSafeFileStream::BufferSize) << made;

    const std::string path = dir.filePath("large.qvd").toStdString();
    d.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), streamed);
    // A stream that is neither: the bytes made whole, then copied over.
    const std::string copied = dir.filePath("copied.qvd").toStdString();
    {
        TFileStream out(copied, TFileStream::fmCreate);
        d.SaveToStream(out);
    }
    EXPECT_EQ(ReadFile(copied), streamed);
}

TEST_F(DrawingFile, AWriterKilledMidSaveLeavesTheOldFileIntact)
{
    auto& d = Make();
    Populate(d);
    const std::string path = dir.filePath("kept.qvd").toStdString();
    d.SaveToFile(path);
    const Bytes old = ReadFile(path);
    for (int i = 0; i < 2000; ++i)
        d.Model().AppendFigure(
            TLine::CreateTwoPoint(1, i, 0, i, 10, 0, clBlack, 0, d.LayerAt(0), true, &d.Model()));

    // The child dies (SIGXFSZ) once 4 KiB of the new bytes are written.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            d.SaveToFile(path);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFile(path), old);
}

// The benchmarks' large drawing, in either mix (seven colours, a colour for
// every figure), read back from the file and from its bytes in memory: the
// drawing read saves the very bytes it read.
TEST(LargeDrawingFile, EitherMixReadsBackIntoADrawingThatSavesTheBytesItRead)
{
    using TScene = scenes::TLargeDrawingScene;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("large.qvd").toStdString();
    for (const TScene::TMix mix : {TScene::TMix::SevenColours, TScene::TMix::ColourEach}) {
        SCOPED_TRACE(mix == TScene::TMix::ColourEach ? "a colour each" : "seven colours");
        TScene scene(3000, mix);
        TMemoryStream saved;
        scene.Drawing().Model().SaveToStream(saved);
        const auto bytes = saved.Bytes();
        ASSERT_GT(bytes.size(), size_t(3000 * 100));
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Read into drawings as the program opens a file: the model's host
        // is the drawing, which writes the page settings too.
        TQuarvel fromFile, fromMemory;
        ASSERT_TRUE(fromFile.LoadFromFile(path));
        TViewStream in(bytes);
        fromMemory.LoadFromStream(in);
        // Repainted as the open repaints (texts settle in the painting).
        fromMemory.Refresh();
        for (TQuarvel* drawing : {&fromFile, &fromMemory}) {
            ASSERT_EQ(drawing->FigureCount(), 3000);
            TMemoryStream again;
            drawing->Model().SaveToStream(again);
            const auto written = again.Bytes();
            const auto differ = std::mismatch(written.begin(), written.end(), bytes.begin(), bytes.end());
            EXPECT_TRUE(differ.first == written.end() && differ.second == bytes.end())
                << "the bytes differ from byte " << (differ.first - written.begin()) << " of "
                << written.size() << " (" << bytes.size() << " read)";
        }
    }
}

} // namespace
} // namespace orvane::test
