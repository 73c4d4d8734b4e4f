// The DXF writer on its own: numbers, group writers, lineweights, handles,
// line types and the fixed skeleton of the file.

#include "tests/support/DxfExportSupport.h"
#include "tests/support/Fixtures.h"

#include "formats/DxfImport.h"
#include "formats/DxfMetafilePlayer.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <sstream>
#include <tuple>

namespace orvane::test {
namespace {

using namespace orvane::dxf;

// Binary mode keeps the line ends as they are on disk, so the result can be compared byte for
// byte. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DxfNumbers, FormatLikeTheGeneralFormWithFifteenDigits)
{
    // The rows pin both switches to the exponent form: 123456789012345 is still written out but
    // 1E15 is not, and 0.00001 is still written out but 1E-7 is not. Sixteen nines round up to
    // 100000 at fifteen digits, and 0.1f shows the error of the float it was widened from.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-3, "-3"},
        {10, "10"},
        {0.5, "0.5"},
        {0.125, "0.125"},
        {-0.0725, "-0.0725"},
        {double(0.1f), "0.100000001490116"},
        {1E-7, "1E-7"},
        {1.5E-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {123456789012345.0, "123456789012345"},
        {1E15, "1E15"},
        {-2.5E20, "-2.5E20"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {99999.99999999999, "100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDXFFloat(c.value), c.text) << c.value;
}

TEST(DxfNumbers, AreTheSameUnderADecimalCommaLocale)
{
    // Whatever comma locale this machine has (maybe none: then Qt's default
    // locale alone is changed).
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The first comma locale that is installed wins. setlocale returns null for an unknown name
    // and leaves the locale as it was.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break;
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    TDXFWriter writer;
    // Hundredths divides points by 100, so 12.5 comes out as 0.125 and -7.25 as -0.0725. The plain
    // float of group 40 is not scaled and stays 1.5.
    writer.Hundredths = true;
    writer.WriteGroupPoint(10, P(12.5f, -7.25f));
    writer.WriteGroupFloat(40, 1.5);

    // Both locales belong to the whole process, so they are put back before anything is checked;
    // later tests would otherwise run with a decimal comma. The old name was copied into a string
    // because a later setlocale call may overwrite the buffer it returned.
    std::setlocale(LC_ALL, before.c_str());
    QLocale::setDefault(qtBefore);
    const std::vector<std::string> expected = {" 10", "0.125", " 20", "-0.0725", " 40", "1.5"};
    EXPECT_EQ(writer.EntityLines, expected);
}

TEST(DxfWriter, GroupLinesAreRightAlignedCodesAndValues)
{
    TDXFWriter writer;
    // Codes are padded to three characters, so 370 has no leading blank while 8 has two. The value
    // goes on a line of its own, unpadded.
    writer.WriteGroupInt(370, -3);
    writer.WriteGroupText(8, "layer");
    writer.WriteGroupPoint3(10, P(1, 2, 3));
    const std::vector<std::string> expected = {"370", "-3", "  8", "layer", " 10", "1", " 20", "2", " 30", "3"};
    EXPECT_EQ(writer.EntityLines, expected);
    // Points among the entities widen the limits (unscaled).
    EXPECT_EQ(writer.LimMax, P(1, 2, 0));
}

TEST(DxfWriter, LineweightsFollowTheStandardTable)
{
    // The weight is in hundredths of a millimetre. A scale of -1 takes the width itself, in
    // hundredths or, without Hundredths, in tenths of that: 250 gives 25. A positive scale
    // multiplies: 1.0 at 0.3 is 0.30 mm, so 30. The result goes down to a standard weight, not to
    // the nearest: 210 gives 200 although 211 is closer. Below 5 nothing is written, and above 211
    // it stays 211.
    struct Case {
        bool hundredths;
        long double scale;
        float width;
        int weight; // -1: none written
    } cases[] = {
        {true, -1, 25, 25},     {true, -1, 210, 200},  {true, -1, 300, 211}, {true, -1, 4, -1},
        {true, -1, 5, 5},       {true, -1, 54, 53},    {false, -1, 250, 25}, {false, -1, 49, -1},
        {true, 0.3L, 1.0f, 30}, {true, 0.3L, 0.1f, -1}, {true, 0.3L, 10, 211},
        // A width too large for any integer: the middle weight.
        {true, 0.3L, 3e38f, 100}, {true, -1, 3e38f, 100},
    };
    for (const Case& c : cases) {
        TDXFWriter writer;
        writer.Hundredths = c.hundredths;
        writer.PenWidthScale = c.scale;
        TDXFExportData data;
        data.PenWidth = c.width;
        EXPECT_EQ(writer.LineWeightOf(data), c.weight) << c.width << " at " << double(c.scale);
        writer.WritePenAttributes(data);
        const auto& lines = writer.EntityLines;
        if (c.weight < 0)
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_EQ(lines, (std::vector<std::string>{"370", std::to_string(c.weight)}));
    }
}

TEST(DxfWriter, ColourNumbersZeroAnd256WriteNoColour)
{
    for (int number : {0, 256, 7}) {
        TDXFWriter writer;
        TDXFExportData data;
        data.ColourNumber = number;
        writer.WriteColour(data);
        // A written colour is two lines, the group code and its value.
        EXPECT_EQ(writer.EntityLines.size(), number == 7 ? 2u : 0u) << number;
    }
}

TEST(DxfWriter, HandlesAreUpperCaseHexFrom20)
{
    TDXFWriter writer;
    std::vector<std::string> handles;
    // 0xE1 handles run from 0x20 to 0x100, just far enough to reach the first one with three
    // digits. Index 10 is the first with a letter, which shows the case.
    for (int i = 0; i < 0xE1; ++i) {
        writer.WriteHandle();
        handles.push_back(writer.EntityLines.back());
    }
    EXPECT_EQ(handles[0], "20");
    EXPECT_EQ(handles[10], "2A");
    EXPECT_EQ(handles[0xE0], "100");
}

TEST(DxfWriter, AnEmptyDrawingGivesTheFixedSkeleton)
{
    TDXFWriter writer;
    const std::string text = SavedText(writer);
    const std::string golden = readFile(Fixture("dxf/empty_export.dxf"));
    // A missing fixture reads as empty, so this stops the test before a pointless comparison.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(text, golden);
    const auto groups = DxfGroups(text);
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].Value == "$HANDSEED") {
            EXPECT_EQ(groups[i + 1].Value, "22");
        }
    }
    EXPECT_TRUE(DxfEntities(text).empty());
}

TEST(DxfWriter, TheFirstHandleGoesToTheDashLineTypeAndTheEntitiesFollow)
{
    TDXFWriter writer;
    TDXFMetafilePlayer player(writer);
    // A dashed pen's first use writes the line type.
    TDXFExportData data;
    data.Point2 = P(10, 0);
    // For a line, Text carries the name of its line type, which comes out as group 6 below.
    data.Text = "_DASH";
    // Positive lengths are dashes and negative ones gaps: 8 drawn, 2 left open.
    writer.AddLineType("_DASH", {8, -2});
    writer.AddLine(data);
    const std::string text = SavedText(writer);
    const auto groups = DxfGroups(text);
    // The record is checked only inside the loop, so without this flag a file with no such line
    // type would pass.
    bool seen = false;
    for (size_t i = 0; i + 3 < groups.size(); ++i) {
        if (groups[i].Code == 0 && groups[i].Value == "LTYPE" && groups[i + 1].Value == "20") {
            seen = true;
            // Group 73 counts the two elements and group 40 is the pattern's whole length, 8 + 2 =
            // 10, with the gap's sign dropped. Each element then follows as a 49 and 74 pair, the
            // gap keeping its minus.
            const std::vector<std::string> record = {"  2", "_DASH", "  3", "", " 70", "0", " 72", "65", " 73", "2",
                                                     " 40", "10", " 49", "8", " 74", "0", " 49", "-2", " 74", "0"};
            const auto lines = DxfLines(text);
            const auto at = std::search(lines.begin(), lines.end(), record.begin(), record.end());
            EXPECT_NE(at, lines.end());
        }
    }
    EXPECT_TRUE(seen);
    const auto entities = DxfEntities(text);
    ASSERT_EQ(entities.size(), 1u);
    // The line type took handle 20, so the line gets the next one, 21.
    EXPECT_EQ(entities[0].First(5), "21");
    EXPECT_EQ(entities[0].First(6), "_DASH");
    EXPECT_EQ(entities[0].First(8), "0");
}

TEST(DxfWriter, HundredthsScaleLengthsButNotRatios)
{
    TDXFWriter writer;
    writer.Hundredths = true;
    TDXFExportData data;
    data.Point1 = P(1000, -500);
    data.Point2 = P(300, 0);
    // For an ellipse, Radius holds the ratio of the minor to the major axis. It goes out as group
    // 40 and must stay 0.5, while the centre (1000, -500) becomes (10, -5).
    data.Radius = 0.5f;
    writer.AddEllipse(data);
    const auto entities = DxfEntities(SavedText(writer));
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].Type, "ELLIPSE");
    EXPECT_EQ(entities[0].Number(10), 10);
    EXPECT_EQ(entities[0].Number(20), -5);
    // The end of the major axis is given relative to the centre, hence 3 and not 13.
    EXPECT_EQ(entities[0].Number(11), 3);
    EXPECT_EQ(entities[0].Number(40), 0.5);
}

TEST(DxfWriter, SaveToFileReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.dxf").toStdString();
    TDXFWriter writer;
    writer.SaveToFile(path);
    // SavedText writes the same writer a second time, so saving must leave its contents unchanged.
    EXPECT_EQ(readFile(path), SavedText(writer));

    // A name taken by a folder cannot be written: the error is raised and
    // the folder stays.
    const std::string taken = dir.filePath("taken.dxf").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(taken)));
    EXPECT_THROW(writer.SaveToFile(taken), EStreamError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(taken)).isDir());
}

TEST(DxfWriter, AFileThatCannotBeReplacedIsKept)
{
    QTemporaryDir dir;
    TDXFWriter writer;
    // A target that cannot be written leaves the file that stands there.
    const std::string folder = dir.filePath("sub").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the permissions change.
        std::ofstream(folder + "/keep.dxf") << "old";
    }
    // Only the folder loses its write permission; keep.dxf itself stays writable. Nothing can be
    // created in the folder or renamed over the old file.
    QFile::setPermissions(QString::fromStdString(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // An administrator may write regardless of the permissions, and then the failure cannot be
    // provoked.
    if (QFile(QString::fromStdString(folder + "/probe")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(writer.SaveToFile(folder + "/keep.dxf"), EStreamError);
    EXPECT_EQ(readFile(folder + "/keep.dxf"), "old");
    // The temporary directory deletes its contents when it goes out of scope, which needs write
    // permission on the folder again.
    QFile::setPermissions(QString::fromStdString(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
}

TEST(DxfWriter, FinishCanvasPlaysTheRecordingAndStartsAFreshOneAfterwards)
{
    TDXFWriter writer;
    TCanvas& canvas = writer.GetCanvas();
    canvas.MoveTo(10, 20);
    canvas.LineTo(30, 40);
    writer.FinishCanvas();
    // The move only sets the start, so the pair of calls makes one figure.
    ASSERT_EQ(writer.Figures.size(), 1u);
    // A second recording adds to the figures.
    TCanvas& again = writer.GetCanvas();
    again.MoveTo(0, 0);
    again.LineTo(5, 5);
    writer.FinishCanvas();
    EXPECT_EQ(writer.Figures.size(), 2u);
    // Nothing recorded: nothing to finish.
    writer.FinishCanvas();
    EXPECT_EQ(writer.Figures.size(), 2u);
}

} // namespace
} // namespace orvane::test
