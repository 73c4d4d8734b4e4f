/*
 * Checks helpers for files, settings, text, input state, ids, dialogs and the clipboard, mostly as
 * tables of inputs with expected results. The file tests share a fixture whose temporary folder
 * lasts for one test; they build bytes in memory, write them there and give the path to the code
 * under test. Damaged inputs start from a valid picture or drawing with a few bytes changed, so
 * each case isolates one reason for refusal. Some tests set process-wide state, such as the sync
 * observer, the settings file, the dialogs or the clipboard, and have to put it back before they
 * end.
 */
#include "platform/BmpFile.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/PictureFiles.h"
#include "platform/RandomId.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "platform/ShiftState.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "platform/VirtualKeys.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using namespace orvane;
using orvane::test::TScriptedDialogs;

namespace {

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller opens it by name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

void append32(std::vector<uint8_t>& v, uint32_t x)
{
    // Low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// The head of a native drawing file: signature, version 300, section count,
// then the first section's length, name and body.
std::vector<uint8_t> drawingFile(const std::string& firstSection, const std::vector<uint8_t>& body,
                                 int64_t lengthField = -1)
{
    // Version 300 is 0x012C, stored as 2C 01. The count says 5 although two sections are written
    // below; the preview test passes with such a file, so reading the preview must not depend on
    // the later sections.
    std::vector<uint8_t> v = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6, 0x2C, 0x01, 5};
    // A lengthField of zero or more replaces the true body size, so a test can make the length
    // disagree with the bytes that follow. The default of -1 writes the true size.
    append32(v, lengthField >= 0 ? uint32_t(lengthField) : uint32_t(body.size()));
    v.insert(v.end(), firstSection.begin(), firstSection.end());
    v.push_back(0);
    v.insert(v.end(), body.begin(), body.end());
    // The sections that follow the preview.
    const char document[] = "Document";
    // The length covers the two body bytes, 21 and 0, but not the name. sizeof counts the
    // terminating zero of "Document", so the name goes in as 9 bytes with its end mark.
    append32(v, 2);
    v.insert(v.end(), document, document + sizeof document);
    v.push_back(21);
    v.push_back(0);
    return v;
}

// GoogleTest makes a new fixture object for each test, so tests never see each other's files, and
// QTemporaryDir removes the folder when the object goes. A failed ASSERT in SetUp keeps the test
// body from running without a folder.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const char* name) const { return QDir(dir_.path()).filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

// The picture is chosen to expose layout mistakes. At 24 bits a row of 85 pixels is 255 bytes,
// which BMP pads to 256, so a reader that forgets the padding drifts by a byte a row. The red line
// is on row 30 of 60; flipped upside down it would land on row 29. Pure red also shows swapped red
// and blue.
QImage previewPicture()
{
    QImage image(85, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 10; x < 70; ++x)
        image.setPixel(x, 30, qRgb(255, 0, 0));
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

} // namespace

TEST_F(FilesTest, DrawingPreviewIsReadFromTheFirstSection)
{
    const std::vector<uint8_t> bmp = WriteBmpImage(previewPicture(), 24);
    writeFile(path("good.qvd"), drawingFile("Preview", bmp));
    QImage preview = ReadDrawingPreviewImage(path("good.qvd"));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(85, 60));
    // The mask drops the alpha byte, which carries no meaning in an RGB32 image.
    EXPECT_EQ(preview.pixel(40, 30) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(preview.pixel(40, 31) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(FilesTest, DrawingPreviewOfAnythingMalformedIsNull)
{
    const std::vector<uint8_t> bmp = WriteBmpImage(previewPicture(), 24);
    std::vector<uint8_t> lying = bmp;
    // A BMP header holds the width in bytes 18 to 21, low byte first. 85 becomes 0xFFFF, or 65535,
    // while the pixel data stays as it was.
    lying[18] = 0xFF; // width far beyond the pixels
    lying[19] = 0xFF;
    // Bytes 18 to 21 become 00 00 01 00 and so do the height's bytes 22 to 25. The pixel count is
    // then 2^32, which wraps to 0 in 32-bit arithmetic and would need 12 GiB at 24 bits, so a size
    // check has to be made in wider arithmetic and before memory is taken.
    std::vector<uint8_t> huge = bmp;
    huge[18] = 0;
    huge[19] = 0;
    huge[20] = 1; // 65536 × 65536 pixels
    huge[22] = 0;
    huge[23] = 0;
    huge[24] = 1;
    std::vector<uint8_t> badSignature = drawingFile("Preview", bmp);
    // One flipped bit in the last signature byte, so a comparison that stops early is caught.
    badSignature[7] ^= 1;
    std::vector<uint8_t> longName = drawingFile(std::string(20000, 'P'), bmp);
    // The head is complete and announces a section of 9 bytes, but the file ends inside the name
    // with no terminating zero. The search for the zero has to stop at the end of the file.
    std::vector<uint8_t> unterminated = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6, 0x2C, 0x01, 5,
                                         9, 0, 0, 0, 'P', 'r', 'e'};
    // The two length cases differ. "section cut short" has an honest length of 100 but too little
    // picture, as the whole bitmap takes 54 + 60 * 256 = 15414 bytes. "section length says less"
    // has the whole bitmap in the file, but the length of 60 allows just 6 bytes after the 54 of
    // headers, so the reader must keep to the section's limit.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"not a drawing", bmp},
        {"bad signature", badSignature},
        {"no preview first", drawingFile("Document", {21, 0, 0, 0, 0})},
        {"name case differs", drawingFile("preview", bmp)},
        {"long section name", longName},
        {"unterminated name", unterminated},
        {"preview not a bitmap", drawingFile("Preview", {'B', 'M', 1, 2, 3})},
        {"lying bitmap", drawingFile("Preview", lying)},
        {"huge bitmap", drawingFile("Preview", huge)},
        {"section cut short", drawingFile("Preview", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100))},
        {"section length says less", drawingFile("Preview", bmp, 60)},
        {"empty section", drawingFile("Preview", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("bad.qvd"), c.bytes);
        EXPECT_TRUE(ReadDrawingPreviewImage(path("bad.qvd")).isNull());
    }
    // A file that cannot be opened raises, unlike one with bad contents, which gives a null image.
    // Callers rely on the difference.
    EXPECT_THROW(ReadDrawingPreviewImage(path("missing.qvd")), EFOpenError);
    EXPECT_THROW(ReadDrawingPreviewImage(dir_.path().toStdString()), EFOpenError);
    // Shorter than the head of a drawing: nothing can be said of it, a read
    // error (the open dialog then keeps the picture it shows).
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{0x7B, 0x7D},
          std::vector<uint8_t>(unterminated.begin(), unterminated.begin() + 14)}) {
        // The longest of these has 14 bytes, one short of the 15 that hold the signature, version,
        // section count and first length. With all 15 present the result is a null image instead,
        // as the unterminated name shows above.
        SCOPED_TRACE(bytes.size());
        writeFile(path("short.qvd"), bytes);
        EXPECT_THROW(ReadDrawingPreviewImage(path("short.qvd")), EReadError);
    }
}

TEST_F(FilesTest, SafeSaveFlushesTheBytesBeforeTheRenameAndTheFolderAfter)
{
    const std::string target = path("safe.bin");
    writeFile(target, {'o', 'l', 'd'});
    QFile::setPermissions(QString::fromStdString(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Opens the file by name on each call. A stream kept open would go on showing the old file
    // after the rename.
    auto contents = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // What the name holds at each flush: still the old bytes when the new
    // ones are flushed, the new ones when the folder is.
    std::vector<std::pair<TSyncStep, std::string>> seen;
    // The observer runs inside SaveFileSafely, so contents() sees the folder as it is at that
    // moment. If the rename came before the data flush, the first entry would read "new bytes",
    // and a crash at that point could leave the name on a file whose data never reached the disk.
    SetSyncObserver([&](TSyncStep step, const std::string& name) {
        EXPECT_EQ(name, target);
        seen.emplace_back(step, contents());
    });
    SaveFileSafely(target, "new bytes", 9);
    // The observer holds references to seen, target and contents, which end with this test, so it
    // must be removed before any later save calls it.
    SetSyncObserver(nullptr);
    const std::vector<std::pair<TSyncStep, std::string>> expected = {{TSyncStep::FileData, "old"},
                                                                      {TSyncStep::Folder, "new bytes"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(contents(), "new bytes");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The new contents arrive in a new file, so the mode has to be carried over from the old one;
    // 0600 was set above to differ from the usual default.
    EXPECT_EQ(info.st_mode & 0777, 0600u); // the old file's permissions
    // Nothing beside it is left behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"safe.bin"});
    // A folder that is not there: an error, nothing made.
    EXPECT_THROW(SaveFileSafely(path("none/safe.bin"), "x", 1), EFOpenError);
    EXPECT_EQ(contents(), "new bytes");
}

// Written a piece at a time, with bytes written again behind (in the buffer
// and already on the disk) and a gap left by a seek past the end, the file
// holds what a memory stream given the same calls holds; uncommitted, the
// old file stays.
TEST_F(FilesTest, SafeFileStreamHoldsWhatAMemoryStreamIsGiven)
{
    const std::string target = path("pieces.bin");
    writeFile(target, {'o', 'l', 'd'});
    constexpr int64_t buffer = int64_t(TSafeFileStream::BufferSize);
    // Larger than the stream's buffer, so one step can write more than fits in it. Since 7 is odd,
    // any 256 neighbouring bytes of the pattern differ, and a slip of up to 255 bytes shows in the
    // comparison.
    std::vector<uint8_t> big(size_t(buffer) + 12345);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7 + 3);
    // Each step: seek to At (-1: stay), then write Count bytes of Big from From.
    struct Step {
        int64_t At;
        int64_t From, Count;
    };
    // The steps depend on their order. The second ends at 10 + buffer - 100 = buffer - 90, and the
    // third goes back to 2 and ends at 6, where the next 300 bytes are written. The seek to buffer
    // + 400 lies past everything written so far, so the bytes between must read as zeros. The
    // write at buffer - 2 covers 5 bytes and ends at buffer + 3, across a buffer boundary.
    const Step steps[] = {
        {-1, 0, 10},          {-1, 5, buffer - 100}, {2, 100, 4},   // inside the buffer
        {-1, 0, 300},         {buffer + 400, 9, 6},                   // across a flush, then a gap
        {-1, 0, int64_t(big.size())},                                 // larger than the buffer
        {1, 50, 8},           {buffer - 2, 60, 5},                   // over bytes on the disk, and across
        {3 * buffer, 70, 3},  {-1, 1, 2},
    };
    // Takes the base class, so the memory stream and the file stream get exactly the same calls
    // and the first can serve as the model for the second.
    auto run = [&](TStream& out) {
        for (const Step& step : steps) {
            if (step.At >= 0)
                out.SetPosition(step.At);
            out.WriteBuffer(big.data() + step.From, step.Count);
        }
    };
    TMemoryStream expected;
    run(expected);
    {
        // The scope ends without Commit, so the destructor has to drop the new bytes and its
        // working file. Size and Position are compared before that, while part of the data may
        // still be in the buffer.
        TSafeFileStream file(target);
        run(file);
        EXPECT_EQ(file.Size(), expected.Size());
        EXPECT_EQ(file.Position(), expected.Position());
        // Not committed: the old file is left, and nothing beside it.
    }
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pieces.bin"});
    {
        TSafeFileStream file(target);
        run(file);
        // The contents are read back after the scope has closed, when the stream is gone.
        file.Commit();
    }
    const auto bytes = expected.Bytes();
    EXPECT_EQ(ReadWholeFile(target), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A file's bytes read into memory not filled first: empty, small (from the
// heap), and large (pages of their own, odd sizes around a large page),
// each whole and nothing more; moved, they stay; a missing file or a
// folder raises.
TEST_F(FilesTest, FileBytesAreTheWholeFile)
{
    // Empty, one byte, just under 4 KiB, then one byte below 4 MiB, exactly 4 MiB, and an uneven
    // size above it.
    const size_t sizes[] = {0, 1, 4095, (size_t(4) << 20) - 1, size_t(4) << 20, (size_t(6) << 20) + 12345};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> expected(size);
        // i * 131 alone repeats every 256 bytes, so two 4096-byte pages would look alike. Adding i
        // >> 12 shifts the values from page to page, and a page read into the wrong place is
        // noticed.
        for (size_t i = 0; i < size; ++i)
            expected[i] = uint8_t(i * 131 + (i >> 12));
        SaveFileSafely(path("bytes.bin"), expected.data(), expected.size());
        TFileBytes read = ReadFileBytes(path("bytes.bin"));
        // Stops here on a wrong size, because std::equal below reads as many bytes from the result
        // as expected holds.
        ASSERT_EQ(read.size(), size);
        EXPECT_EQ(read.empty(), size == 0);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), read.Bytes().begin()));
        EXPECT_EQ(ReadWholeFile(path("bytes.bin")), expected);
        // The address is noted before the move. The same address afterwards shows that the memory
        // changed owner without being copied, so pointers into it stay good, and the source must
        // then report itself empty.
        const uint8_t* at = read.data();
        TFileBytes moved = std::move(read);
        EXPECT_EQ(moved.data(), at);
        EXPECT_EQ(moved.size(), size);
        EXPECT_TRUE(read.empty());
    }
    EXPECT_THROW(ReadFileBytes(path("missing.bin")), EFOpenError);
    EXPECT_THROW(ReadFileBytes(dir_.path().toStdString()), EFOpenError);
}

TEST_F(FilesTest, BitmapFileDpiReadsTheWholeResolutionField)
{
    // Dots per inch are pixels per metre * 0.0254, rounded: 11811 gives 299.9994, hence 300.
    // 0x12345 is 74565 and gives 1894, whereas its low 16 bits alone would give 229, so the upper
    // half of the field must be read too. A negative resolution gives 0.
    const struct {
        int ppm;
        int dpi;
    } cases[] = {{3780, 96}, {2835, 72}, {11811, 300}, {0x12345, 1894}, {0, 0}, {-3780, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppm);
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        std::vector<uint8_t> bytes = WriteBmpImage(image, 24);
        // Overwrites the horizontal resolution at bytes 38 to 41, low byte first. The cast makes
        // the shifts well defined for the negative case: -3780 is stored as 3C F1 FF FF.
        for (int i = 0; i < 4; ++i)
            bytes[38 + i] = uint8_t(uint32_t(c.ppm) >> (8 * i));
        writeFile(path("a.bmp"), bytes);
        EXPECT_EQ(GetBitmapFileDPI(path("a.bmp")), c.dpi);
        // Only the headers count: a file cut after them says the same.
        bytes.resize(54);
        writeFile(path("b.bmp"), bytes);
        EXPECT_EQ(GetBitmapFileDPI(path("b.bmp")), c.dpi);
    }
    std::vector<uint8_t> notBmp(64, 0);
    notBmp[38] = 0xC4; // 3780 without the signature
    notBmp[39] = 0x0E;
    writeFile(path("c.bmp"), notBmp);
    EXPECT_EQ(GetBitmapFileDPI(path("c.bmp")), 0);
    // The signature is right but the file ends long before the resolution field. That gives 0, not
    // an error.
    writeFile(path("d.bmp"), {'B', 'M', 0, 0});
    EXPECT_EQ(GetBitmapFileDPI(path("d.bmp")), 0);
    EXPECT_THROW(GetBitmapFileDPI(path("missing.bmp")), EFOpenError);
    EXPECT_THROW(GetBitmapFileDPI(dir_.path().toStdString()), EFOpenError);
}

TEST_F(FilesTest, RegistryStringsArePerUserSettings)
{
    // Points the process-wide settings at a file in the temporary folder, so the user's own
    // settings are neither read nor changed.
    TSettings::SetSettingsFile(path("settings.ini"));
    // A name that is not stored leaves the variable alone, so callers can put their default in it
    // before the call.
    std::string value = "unchanged";
    ReadRegistryString("PlgDir", value);
    EXPECT_EQ(value, "unchanged");
    WriteRegistryString("PlgDir", "/home/me/plugins");
    // Written under an explicit key but read back below without one, which pins the default key to
    // this path. MacroDir goes under another key, so the read without a key must not find it.
    WriteRegistryString("BlockDir", "/b", "\\Software\\Stelmark\\Quarvel\\Settings\\");
    WriteRegistryString("MacroDir", "/m", "\\Software\\Elsewhere\\");
    ReadRegistryString("PlgDir", value);
    EXPECT_EQ(value, "/home/me/plugins");
    ReadRegistryString("BlockDir", value);
    EXPECT_EQ(value, "/b");
    value = "x";
    ReadRegistryString("MacroDir", value);
    EXPECT_EQ(value, "x");
    ReadRegistryString("MacroDir", value, "\\Software\\Elsewhere\\");
    EXPECT_EQ(value, "/m");
    // settings.ini disappears with the fixture's folder, so later tests must not be left pointing
    // at it.
    TSettings::SetSettingsFile({});
}

TEST(Utilities, SplitStringCases)
{
    // A separator at the end gives a last empty item, yet an empty text gives no items at all. The
    // carriage return in "a\r\nb" comes back as a space with the line feed kept. sep is a set of
    // characters: "x;;y" splits at each ';' although the sequence ";," never occurs in it.
    const struct {
        const char* text;
        const char* sep;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b,", ",", {"a", "b", ""}}, {",", ",", {"", ""}}, {"", ",", {}}, {"1,2", ",", {"1", "2"}},
        {"a\r\nb;c", ";", {"a \nb", "c"}}, {"x;;y", ";,", {"x", "", "y"}}, {"abc", ",", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringArray items;
        EXPECT_EQ(SplitString(c.text, items, c.sep), int(c.items.size()));
        EXPECT_EQ(items, c.items);
    }
    // Items are added after those already there, and the result counts the new ones: 2, not 3.
    TStringArray items = {"kept"};
    EXPECT_EQ(SplitString("p,q", items, ","), 2);
    EXPECT_EQ(items, (TStringArray{"kept", "p", "q"}));
}

TEST(Utilities, SplitCommandCases)
{
    // The result is the number of items less one, that is, the number of arguments. Spaces and
    // commas both separate, so "1, 2" has an empty item between the two marks. An empty item at
    // the very end is dropped, as in "cmd a,b,", but one at the start is kept. "old" never
    // survives, so unlike SplitString this replaces the list.
    const struct {
        const char* text;
        int result;
        std::vector<std::string> items;
    } cases[] = {
        {"move 1, 2", 3, {"move", "1", "", "2"}}, {"word", 0, {"word"}}, {" lead", 1, {"", "lead"}},
        {"zoom 150", 1, {"zoom", "150"}}, {"cmd a,b,", 2, {"cmd", "a", "b"}}, {"cmd ", 0, {"cmd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringArray items = {"old"};
        EXPECT_EQ(SplitCommand(c.text, items), c.result);
        EXPECT_EQ(items, c.items);
    }
    TStringArray items = {"old"};
    // By the same count, no items at all gives -1, which tells an empty line from a command
    // without arguments.
    EXPECT_EQ(SplitCommand("", items), -1);
}

TEST(Utilities, AlphaNumOnlyAndNumbers)
{
    std::string out = "junk";
    // Ü and é are letters but not ASCII. Each takes two bytes in UTF-8, and both bytes must go, or
    // the result would hold broken text.
    AlphaNumOnly("a-b_c d9Ü9é", out);
    EXPECT_EQ(out, "abcd99");
    // 7.0 is the fallback and no valid text here yields it, so it marks a refusal. The whole text
    // must be a number apart from spaces around it: "1.2.3" and "1e" are refused rather than read
    // as far as they go. The C function strtod would accept "inf", "nan" and "0x10", and "1e999"
    // is too large for a double.
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"2.5", 2.5}, {" -3 ", -3.0}, {"1e3", 1000.0}, {"+.5", 0.5}, {"abc", 7.0},
                   {"", 7.0},    {"1.2.3", 7.0}, {"1e", 7.0},     {"inf", 7.0}, {"nan", 7.0},
                   {"0x10", 7.0}, {"1e999", 7.0}, {".", 7.0}};
    for (const auto& n : numbers)
        EXPECT_EQ(StrToFloatDefault(n.text, 7.0), n.value) << n.text;
    EXPECT_EQ(StrToFloatDefault("abc", 2.5), 2.5);
}

TEST(Utilities, FirstOccurrenceIsReplacedWhateverItsCase)
{
    // Case is ignored beyond ASCII too, as "ä" finds "Ä". Text outside the match keeps its own
    // case, and the second "hello" stays because one occurrence is replaced. An empty search text
    // counts as not found; otherwise it would match at the start and insert the replacement.
    const struct {
        const char* text;
        const char* old;
        const char* with;
        bool replaced;
        const char* result;
    } cases[] = {
        {"Hello hello", "HELLO", "bye", true, "bye hello"},
        {"Größe GRÖSSE", "größe", "Maß", true, "Maß GRÖSSE"},
        {"Ärger", "ä", "A", true, "Arger"},
        {"text", "none", "x", false, "text"},
        {"text", "", "x", false, "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(ReplaceFirstIgnoringCase(text, c.old, c.with), c.replaced);
        EXPECT_EQ(text, c.result);
    }
}

TEST(Utilities, ShiftStateMasksExchangeCtrlAndAlt)
{
    // In the integer mask Ctrl is 2 and Alt is 4, so Shift with Alt is 1 + 4 = 5.
    EXPECT_EQ(ShiftStateToInt(ssCtrl), 2);
    EXPECT_EQ(ShiftStateToInt(ssShift | ssAlt), 5);
    EXPECT_EQ(ShiftStateToInt(ssLeft), 8);
    EXPECT_EQ(IntToShiftState(4), ssAlt);
    // The state has seven flags; the eighth bit is dropped on the way in, so the round trip below
    // stops at 127.
    EXPECT_EQ(IntToShiftState(0xFF), 0x7F);
    for (int m = 0; m < 128; ++m)
        EXPECT_EQ(ShiftStateToInt(IntToShiftState(m)), m);
}

// Only documents reach the desktop's viewer: a help file name never runs a
// program. (Every case here is refused before anything is opened.)
TEST(Utilities, TheHelpViewerIsNotGivenProgramsOrMissingFiles)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, QFile::Permissions permissions) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(permissions);
        return path.toStdString();
    };
    const auto readable = QFile::ReadOwner | QFile::WriteOwner;
    TQtDialogs dialogs;
    EXPECT_FALSE(dialogs.ShowHelp("", ""));
    EXPECT_FALSE(dialogs.ShowHelp(dir.filePath("missing.html").toStdString(), "Topic"));
    EXPECT_FALSE(dialogs.ShowHelp(dir.path().toStdString(), ""));
    // Refused for its execute permission.
    EXPECT_FALSE(dialogs.ShowHelp(write("help.sh", readable | QFile::ExeOwner), ""));
    // Has no execute permission, so it must be refused for what it is: a .desktop file can
    // describe a program to launch.
    EXPECT_FALSE(dialogs.ShowHelp(write("help.desktop", readable), ""));
}

TEST(Utilities, ShiftStateOfAnInputEvent)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        bool dbl;
        TShiftState expected;
    };
    // Modifiers and buttons with no flag of their own, such as keypad, Meta and the back button,
    // are ignored without disturbing the others. A double click adds ssDouble to the button's flag
    // instead of replacing it.
    const Case cases[] = {
        {Qt::NoModifier, Qt::NoButton, false, 0},
        {Qt::ShiftModifier, Qt::NoButton, false, ssShift},
        {Qt::AltModifier | Qt::ControlModifier, Qt::NoButton, false, TShiftState(ssAlt | ssCtrl)},
        {Qt::KeypadModifier | Qt::MetaModifier, Qt::NoButton, false, 0},
        {Qt::NoModifier, Qt::LeftButton | Qt::RightButton, false, TShiftState(ssLeft | ssRight)},
        {Qt::NoModifier, Qt::MiddleButton | Qt::BackButton, false, ssMiddle},
        {Qt::ShiftModifier, Qt::LeftButton, true, TShiftState(ssShift | ssLeft | ssDouble)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftStateOf(c.modifiers, c.buttons, c.dbl), c.expected) << int(c.expected);
}

TEST(Utilities, NewRandomIdGivesDistinctPositiveIds)
{
    // A million ids, as a large drawing holds: all positive, none twice.
    constexpr int Count = 1'000'000;
    // Independent random draws would not pass: a million values out of 2^31 collide about 230
    // times on average. The generator therefore has to rule out repeats, not just make them
    // unlikely.
    std::vector<int> ids(Count);
    for (int& id : ids)
        id = NewRandomId();
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](int id) { return id > 0; }));
    // Not in the order they were made.
    EXPECT_FALSE(std::is_sorted(ids.begin(), ids.begin() + 100));
    std::sort(ids.begin(), ids.end());
    // Sorting puts equal ids side by side, so comparing neighbours is enough to find a repeat.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(Utilities, NewRandomIdsOfThreadsTakenTogetherAreDistinct)
{
    // Threads taking ids in turn with this one: none is given twice.
    constexpr int PerThread = 50'000;
    // One list for each thread, made before the threads start and never resized, so the references
    // they hold stay valid and the lists need no lock. The sharing is confined to NewRandomId
    // itself.
    std::vector<std::vector<int>> taken(4);
    std::vector<std::thread> threads;
    for (auto& ids : taken)
        threads.emplace_back([&ids] {
            for (int i = 0; i < PerThread; ++i)
                ids.push_back(NewRandomId());
        });
    std::vector<int> all;
    for (int i = 0; i < PerThread; ++i)
        all.push_back(NewRandomId());
    // The lists may be read only after the joins, when the threads have finished writing.
    for (auto& thread : threads)
        thread.join();
    for (const auto& ids : taken)
        all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // After the sort the first id is the smallest, so this one check covers all 250,000.
    EXPECT_GT(all.front(), 0);
}

TEST(Utilities, DialogWrappersGoThroughTheDialogs)
{
    auto fake = std::make_unique<TScriptedDialogs>();
    // Ownership passes to the override, so this plain pointer is kept for the checks at the end.
    // It may be used as long as the override lives.
    TScriptedDialogs* f = fake.get();
    TDialogsOverride use(std::move(fake));
    // Answers are queued before the calls that use them. The two for folders are taken in order:
    // first a path, then a cancel.
    f->AnswerText(TScriptedDialogs::dkFolder, "/data/blocks");
    f->AnswerCancel(TScriptedDialogs::dkFolder);
    f->AnswerFloat(2.25);
    f->AnswerCancel(TScriptedDialogs::dkInteger);
    f->AnswerText(TScriptedDialogs::dkMemo, "line 1\nline 2");

    std::string path = "stale";
    BrowseForFolder("Blocks folder", path);
    EXPECT_EQ(path, "/data/blocks");
    // A cancelled folder choice empties the path, whereas the cancelled integer below leaves its
    // variable at 5.
    BrowseForFolder("Blocks folder", path);
    EXPECT_EQ(path, "");
    double d = 0;
    EXPECT_TRUE(InputFloat("Scale", "Factor", d));
    EXPECT_EQ(d, 2.25);
    int i = 5;
    EXPECT_FALSE(InputInteger("Count", "How many", i));
    EXPECT_EQ(i, 5);
    std::string memo;
    EXPECT_TRUE(InputMemo("Notes", "Text", memo));
    EXPECT_EQ(memo, "line 1\nline 2");
    EXPECT_EQ(f->Unexpected(), 0);
    // Calls are recorded in order. The two folder dialogs are 0 and 1, so the float prompt is 2.
    EXPECT_EQ(f->Calls()[0].Caption, "Blocks folder");
    EXPECT_EQ(f->Calls()[2].Text, "Factor");
}

TEST(ClipboardTransfer, StreamRoundTripAndAbsentFormat)
{
    const TClipFormat format = RegisterClipboardFormat("Quarvel Figure");
    const TClipFormat absent = RegisterClipboardFormat("Orvane Never Put");
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
    StreamToClipboard(bytes, format);

    std::vector<uint8_t> empty;
    ClipboardToStream(empty, absent);
    EXPECT_TRUE(empty.empty());

    std::vector<uint8_t> back;
    ClipboardToStream(back, format);
    // Just the leading bytes are compared here, so the size must be checked first; the exact
    // length is pinned by the prefixed stream below.
    ASSERT_GE(back.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));

    // Appends to what the stream holds; more than the reader allows is left out.
    std::vector<uint8_t> prefixed = {9};
    ClipboardToStream(prefixed, format);
    EXPECT_EQ(prefixed.size(), 1 + bytes.size());
    // The data has 11 bytes and the limit is 4. Nothing is appended, not the first 4 bytes, so a
    // caller never gets part of a record.
    std::vector<uint8_t> capped;
    ClipboardToStream(capped, format, 4);
    EXPECT_TRUE(capped.empty());

    // A second put replaces the first.
    StreamToClipboard({7}, format);
    // ClipboardToStream appends, so the earlier contents would otherwise stay in front of the 7.
    back.clear();
    ClipboardToStream(back, format);
    EXPECT_EQ(back, std::vector<uint8_t>{7});
    // The clipboard outlives the test, so it is emptied for the ones that follow.
    TClipboard::Clear();
}

TEST(ClipboardTransfer, MemoryStreamsAreWrittenAtTheirPositionAndRewound)
{
    const TClipFormat format = RegisterClipboardFormat("Quarvel Figure");
    TMemoryStream out;
    out.WriteUInt32(2);
    out.WriteUInt32(0xDEADBEEF);
    // The stream stands at its end, position 8, after the two writes, and still both values must
    // reach the clipboard.
    StreamToClipboard(out, format);

    TMemoryStream in;
    ClipboardToStream(in, format);
    // Rewound after filling, so the caller can read at once.
    EXPECT_EQ(in.Position(), 0);
    ASSERT_GE(in.Size(), 8);
    EXPECT_EQ(in.ReadUInt32(), 2u);
    EXPECT_EQ(in.ReadUInt32(), 0xDEADBEEFu);

    TMemoryStream untouched;
    untouched.WriteUInt8(5);
    // With the format absent, the stream is not even rewound: its position stays at 1.
    ClipboardToStream(untouched, RegisterClipboardFormat("Orvane Never Put"));
    EXPECT_EQ(untouched.Position(), 1);
    EXPECT_EQ(untouched.Size(), 1);
    TClipboard::Clear();
}
