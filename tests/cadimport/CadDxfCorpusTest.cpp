// Every DXF file of the real-file corpus (written by many programs and
// versions, damaged ones among them) through the plug-in's reader, as the
// import opens it: none crashes, each loads within bounds of time and memory
// and is walked and drawn, and per kind the model-space entities are those
// ezdxf reads from the same file, but for the differences the table below
// names and explains. Skipped when the corpus is not beside the checkout.

#include "platform/Bitmap.h"
#include "plugins/cadimport/FlatExport.h"
#include "tests/support/NeedsOutside.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

// The entity kinds the plug-in reads into a class of their own.
const std::set<std::string> ReadKinds = {"LINE",  "POINT",  "SOLID",  "3DFACE",     "CIRCLE", "ARC",
                                         "ELLIPSE", "POLYLINE", "LWPOLYLINE", "SPLINE", "LEADER", "HATCH",
                                         "INSERT", "DIMENSION", "TEXT", "MTEXT",      "ATTDEF", "IMAGE"};

struct TKnownDifference {
    const char* File;
    const char* Kind;
    int Ours;
    int Theirs;
    const char* Why;
};

// Where our reading differs from ezdxf's, and why.
constexpr const char* LinkedColumns =
    "R2000 to R2013 keep each further column of a multi-column MTEXT as an MTEXT record of its own, linked "
    "to the first; ezdxf folds the linked records into the first, we read and draw every record as the file "
    "holds it";
constexpr const char* RepeatedHandles =
    "the file repeats handles; records that repeat another's handle are partly lost in ezdxf's reading, and "
    "its audit deletes the DIMENSIONs, whose blocks are missing; we read every record of the ENTITIES section";
const TKnownDifference KnownDifferences[] = {
    {"examples_dxf_columns_R2007.dxf", "MTEXT", 39, 22, LinkedColumns},
    {"examples_dxf_mtext_columns_R2000.dxf", "MTEXT", 9, 3, LinkedColumns},
    {"examples_dxf_mtext_columns_R2007.dxf", "MTEXT", 9, 3, LinkedColumns},
    {"integration_tests_data_mtext_columns_R2007.dxf", "MTEXT", 9, 3, LinkedColumns},
    {"integration_tests_data_mtext_framed_columns.dxf", "MTEXT", 6, 2, LinkedColumns},
    {"integration_tests_data_mtext_framed_columns.dxf", "LWPOLYLINE", 6, 0,
     "the frames of the linked columns, LWPOLYLINE records that ezdxf folds into their MTEXT with the columns"},
    {"integration_tests_data_duplicate_handles.dxf", "LINE", 111, 109, RepeatedHandles},
    {"integration_tests_data_duplicate_handles.dxf", "TEXT", 19, 15, RepeatedHandles},
    {"integration_tests_data_duplicate_handles.dxf", "DIMENSION", 7, 0, RepeatedHandles},
};

// The kinds and counts of the model-space entities of the ENTITIES section,
// by their record names in the file.
std::map<std::string, int> ModelSpaceCounts(TConverter& c)
{
    std::map<std::string, int> counts;
    for (TEntity* e : c.EntitiesSection()->Children) {
        if (e->PaperSpace)
            continue;
        const std::string kind = e->TEntity::GetEntityName(c);
        if (ReadKinds.count(kind))
            ++counts[kind];
    }
    return counts;
}

// Text fit for a message: no byte below a blank but the line break
// between the line and the reason.
bool IsShownText(std::string text)
{
    if (const size_t at = text.find("\r\n"); at != std::string::npos)
        text.erase(at, 2);
    return std::none_of(text.begin(), text.end(), [](char ch) { return uint8_t(ch) < 0x20 || ch == 0x7F; });
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void Walk(const TCADEntityRecord&, void* count) { ++*static_cast<int*>(count); }

TEST(CadDxfCorpus, EveryFileReadsAsEzdxfReadsIt)
{
    const std::filesystem::path folder = test::CorpusFolder("dxf");
    if (folder.empty())
        ORVANE_SKIP_MISSING() << "the real-file corpus (../shared/corpus/dxf) is not beside the checkout";
    QFile readingFile(QString::fromStdString((folder / "ezdxf-reading.json").string()));
    ASSERT_TRUE(readingFile.open(QIODevice::ReadOnly)) << "ezdxf-reading.json is missing from the corpus";
    const QJsonObject reading = QJsonDocument::fromJson(readingFile.readAll()).object();
    ASSERT_FALSE(reading.isEmpty());

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".dxf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::set<std::pair<std::string, std::string>> differencesSeen;
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TCADImage> picture(CreateCADImage(path.string()));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A bound against a read that runs away, not a measure of speed.
        EXPECT_LT(seconds, 30);
        EXPECT_LT(PeakMegabytes(), 3072);

        const QJsonObject theirs = reading[QString::fromStdString(name)].toObject();
        if (!picture) {
            std::string error;
            GetCADLastError(&error);
            EXPECT_TRUE(IsShownText(error)) << error;
            // The files ezdxf cannot read either: the binary DXF files,
            // which the plug-in does not read, and the damaged ones.
            EXPECT_TRUE(theirs.contains("error")) << "refused: " << error;
            continue;
        }
        int walked = 0;
        EXPECT_EQ(EnumCADEntities(picture.get(), false, Walk, &walked), 1);
        TBitmap bitmap(160, 120);
        picture->Draw(bitmap.Canvas(), Rect(0, 0, 160, 120));
        if (!theirs.contains("entities"))
            continue;
        const std::map<std::string, int> ours = ModelSpaceCounts(picture->Converter());
        const QJsonObject counts = theirs["entities"].toObject();
        for (const std::string& kind : ReadKinds) {
            const int our = ours.count(kind) ? ours.at(kind) : 0;
            const int their = counts[QString::fromStdString(kind)].toInt();
            const auto known = std::find_if(std::begin(KnownDifferences), std::end(KnownDifferences), [&](auto& d) {
                return name == d.File && kind == d.Kind;
            });
            if (known != std::end(KnownDifferences)) {
                differencesSeen.insert({name, kind});
                EXPECT_EQ(our, known->Ours) << kind << ": " << known->Why;
                EXPECT_EQ(their, known->Theirs) << kind;
            } else {
                EXPECT_EQ(our, their) << kind;
            }
        }
    }
    for (const TKnownDifference& d : KnownDifferences)
        EXPECT_TRUE(differencesSeen.count({d.File, d.Kind})) << d.File << " " << d.Kind << " was not read";
}

} // namespace
} // namespace orvane::cad
