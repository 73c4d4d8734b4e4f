// The DXF reader: sections, lines and pairs, tables, blocks, the entity
// kinds and what it does with damaged input.

#include "DxfFixture.h"

#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>

namespace orvane::test {
namespace {

// Extents from (10, 20) to (110, 220), far from what the short test lines would give, so a test
// can tell header values from grown ones.
const TPairs Header = {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, "10"}, {20, "20"}, {30, "0"},
                       {9, "$EXTMAX"},  {10, "110"},   {20, "220"},   {30, "0"}};

// ---- sections ------------------------------------------------------------------------------------

TEST_F(DxfTest, SectionsOfEveryKindAroundTheEntities)
{
    struct TCase {
        const char* name;
        std::string text;
        size_t lines;
    };
    // The same two lines appear in every case; the sections put before and after them must neither
    // add to that number nor take from it.
    const TPairs entities = Section("ENTITIES", Join({LinePairs(1, 2, 3, 4), LinePairs(5, 6, 7, 8)}));
    const TPairs classes = Section("CLASSES", {{0, "CLASS"}, {1, "ACDBDICTIONARYWDFLT"}, {2, "AcDbDictionary"}});
    const TPairs objects = Section("OBJECTS", {{0, "DICTIONARY"}, {5, "C"}});
    const TCase cases[] = {
        {"entities alone", File({entities}), 2},
        {"header, classes, entities", File({Section("HEADER", Header), classes, entities}), 2},
        {"with tables, blocks, objects and a thumbnail",
         File({Section("HEADER", Header), classes, Section("TABLES", {}), Section("BLOCKS", {}), entities, objects,
               Section("THUMBNAILIMAGE", {{90, "0"}})}),
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto dxf = Read(c.text);
        EXPECT_FALSE(dxf->Failed);
        EXPECT_EQ(All<Line_>(*dxf).size(), c.lines);
    }
    EXPECT_TRUE(Messages().empty());
}

// ---- what follows the ENTITIES section ------------------------------------------------------------

// The start of the warning that entities follow the end of the ENTITIES section.
constexpr const char* UnreadEntities = "The file goes on after its ENTITIES section, which ended at line ";

// Six pairs, twelve lines of text. The line numbers expected in the test of split ENTITIES
// sections count on this, so a pair more or less here moves them.
TPairs TextPairs(const std::string& text, double x, double y)
{
    return {{0, "TEXT"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {40, "2.5"}, {1, text}};
}

// The shape of a file a recovering writer left: an ENTITIES section, header
// pairs and a stray ENDSEC after it, then more ENTITIES sections (an empty
// one, one with two lines, one with a circle).
std::string SplitEntitiesFile()
{
    // Two texts come before the first ENDSEC, and two lines and a circle after it. That makes the
    // two entities kept and the three reported as unread.
    return File({Section("ENTITIES", Join({TextPairs("one", 1, 1), TextPairs("two", 5, 5)})),
                 {{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}, {0, "ENDSEC"}}, Section("ENTITIES", {}),
                 Section("ENTITIES", Join({LinePairs(0, 0, 9, 9), LinePairs(9, 0, 0, 9)})),
                 Section("ENTITIES", {{0, "CIRCLE"}, {8, "0"}, {10, "3"}, {20, "3"}, {40, "1"}})});
}

TEST_F(DxfTest, EntitiesPastTheEndOfTheEntitiesSectionAreSaidOnceAndWhatCameBeforeIsKept)
{
    const std::string text = SplitEntitiesFile();
    // The answer has to be queued before the reading starts, since the warning is shown in the
    // middle of it.
    dialogs->AnswerMessage(IDOK);
    auto dxf = Read(text);
    // The reader keeps what it read, and reads nothing of the later sections.
    EXPECT_FALSE(dxf->Failed);
    EXPECT_TRUE(dxf->HasEntities());
    EXPECT_EQ(All<Text_>(*dxf).size(), 2u);
    EXPECT_TRUE(All<Line_>(*dxf).empty());
    EXPECT_TRUE(All<Circle_>(*dxf).empty());
    // One warning for the whole file, in the form of the reader's others:
    // the line where the reading stopped, the count, the first line left.
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, SDxfWarningCaption);
    EXPECT_EQ(dialogs->Calls()[0].Flags, uint32_t(MB_OKCANCEL));
    // Lines: 4 (section) + 12 + 12 (texts) + 2 (ENDSEC) = 30; then 10
    // stray lines, 6 for the empty section, 6 to the first LINE's name (52).
    EXPECT_EQ(dialogs->Calls()[0].Text,
              std::string(UnreadEntities)
                  + "30, with 3 more entities: they were not read. OK imports what was read before, Cancel imports "
                    "nothing.\r\nError occured at or near line number 52");
    EXPECT_EQ(dialogs->Unexpected(), 0);

    // Cancel ends the reading as the reader's other warnings do: nothing
    // of the file is to be imported.
    dialogs->AnswerMessage(IDCANCEL);
    dialogs->AnswerMessage(IDOK);
    auto cancelled = Read(text);
    EXPECT_TRUE(cancelled->Failed);
    EXPECT_FALSE(cancelled->HasEntities());
    ASSERT_EQ(dialogs->Calls().size(), 3u);
    EXPECT_EQ(dialogs->Calls()[1].Caption, SDxfWarningCaption);
    EXPECT_EQ(dialogs->Calls()[2].Text, "User aborted");
    EXPECT_EQ(dialogs->Calls()[2].Caption, SDxfReadErrorCaption);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(DxfTest, WhatCountsAsEntitiesLeftUnread)
{
    struct TCase {
        const char* name;
        std::string text;
        int unread; // 0: no warning
    };
    const TPairs entities = Section("ENTITIES", LinePairs(1, 2, 3, 4));
    // The ATTRIB records and the SEQEND belong to their insert. Counted one by one, the case below
    // would report more than the insert and the line, 2.
    const TPairs insertWithAttributes = {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {66, "1"},
                                         {0, "ATTRIB"}, {8, "0"}, {1, "v"}, {2, "T"},  {0, "ATTRIB"}, {8, "0"},
                                         {1, "w"},      {2, "U"}, {0, "SEQEND"}};
    // Ends with its EOF pair, so whatever a case appends to it lies behind the end of the file.
    const std::string whole = File({entities});
    const TCase cases[] = {
        // Whole files: what follows holds no entity the reader would read.
        {"EOF and blank lines after it", whole + "\n\n   \n", 0},
        {"no EOF", DxfText(entities), 0},
        {"objects, thumbnail, data sections",
         File({entities, Section("OBJECTS", {{0, "DICTIONARY"}, {5, "C"}, {0, "LINE"}, {8, "0"}}),
               Section("THUMBNAILIMAGE", {{90, "4"}, {310, "0A0B"}}), Section("ACDSDATA", {{0, "ACDSRECORD"}})}),
         0},
        {"a late BLOCKS section", File({entities, Section("BLOCKS", Join({{{0, "BLOCK"}, {2, "B"}},
                                                                          LinePairs(0, 0, 1, 1),
                                                                          {{0, "ENDBLK"}}}))}),
         0},
        {"a late ENTITIES section of kinds the reader passes over",
         File({entities, Section("ENTITIES", {{0, "LWPOLYLINE"}, {90, "2"}, {0, "MTEXT"}, {1, "x"}})}), 0},
        {"empty late ENTITIES sections", File({entities, Section("ENTITIES", {}), Section("ENTITIES", {})}), 0},
        {"entities after EOF", whole + DxfText(Section("ENTITIES", LinePairs(0, 0, 1, 1))), 0},
        // Entities left unread.
        {"a second ENTITIES section", File({entities, Section("ENTITIES", LinePairs(0, 0, 1, 1))}), 1},
        {"after an OBJECTS section", File({entities, Section("OBJECTS", {{0, "DICTIONARY"}}),
                                           Section("ENTITIES", LinePairs(0, 0, 1, 1))}),
         1},
        {"stray records after the ENDSEC", File({entities, LinePairs(0, 0, 1, 1), TextPairs("t", 1, 1)}), 2},
        {"an insert with its attributes counts once",
         File({entities, Section("ENTITIES", Join({insertWithAttributes, LinePairs(0, 0, 1, 1)}))}), 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer is queued just for the cases that warn. Together with the check of Pending at
        // the end, this shows that each queued answer was used.
        if (c.unread > 0)
            dialogs->AnswerMessage(IDOK);
        const size_t before = dialogs->Calls().size();
        auto dxf = Read(c.text);
        EXPECT_FALSE(dxf->Failed);
        // One line in every case, whether there is a warning or not: lines in later sections or
        // behind the EOF are at most counted, not read into the object.
        EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
        if (c.unread == 0) {
            EXPECT_EQ(dialogs->Calls().size(), before);
            continue;
        }
        ASSERT_EQ(dialogs->Calls().size(), before + 1);
        EXPECT_EQ(dialogs->Calls().back().Caption, SDxfWarningCaption);
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // the beginning of the text. The line number that follows differs from case to case and is
        // left open.
        EXPECT_EQ(dialogs->Calls().back().Text.rfind(UnreadEntities, 0), 0u) << dialogs->Calls().back().Text;
        // The word is cut after "entit" so that it fits both the singular for a count of 1 and the
        // plural.
        EXPECT_NE(dialogs->Calls().back().Text.find(", with " + std::to_string(c.unread) + " more entit"),
                  std::string::npos)
            << dialogs->Calls().back().Text;
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(dialogs->Pending(), 0u);
}

TEST_F(DxfTest, ExtentsComeFromTheHeaderOrAreGrownFromTheOrigin)
{
    auto given = Read(File({Section("HEADER", Header), Section("ENTITIES", LinePairs(1, 2, 3, 4))}));
    EXPECT_EQ(given->ExtMin, (TDoublePoint{10, 20, 0}));
    EXPECT_EQ(given->ExtMax, (TDoublePoint{110, 220, 0}));

    // Missing, or exactly zero: grown over the entities from the origin.
    for (const TPairs& header : {TPairs{}, TPairs{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "0"},
                                              {20, "0"}}}) {
        // The line runs from (5, 6) to (30, 40), yet the minimum stays at (0, 0): the growing
        // starts at the origin and not at the first point.
        auto grown = Read(File({Section("HEADER", header), Section("ENTITIES", LinePairs(5, 6, 30, 40))}));
        EXPECT_EQ(grown->ExtMin, (TDoublePoint{0, 0, 0}));
        EXPECT_EQ(grown->ExtMax, (TDoublePoint{30, 40, 0}));
    }
    // One corner given and the other zero: both grown from what the header
    // said, over the entities outside blocks only; an entity the reader
    // could not take counts for nothing.
    {
        // Reaches from -500 to 900. If lines inside blocks counted, directly or through the insert
        // below, both expected corners would be far outside the values checked.
        const TPairs block = {{0, "BLOCK"}, {8, "0"},    {2, "B"}, {10, "0"}, {20, "0"},
                              {0, "LINE"},  {8, "0"},    {10, "-500"}, {20, "-500"}, {11, "900"},
                              {21, "900"},  {0, "ENDBLK"}};
        // The Y of -90 would pull the minimum down, but the bad X costs the circle its place
        // before that. The warning about it is what the queued OK answers.
        const TPairs damaged = {{0, "CIRCLE"}, {8, "0"}, {10, "x"}, {20, "-90"}, {40, "1"}};
        const TPairs insert = {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "7"}, {20, "8"}};
        dialogs->AnswerMessage(IDOK);
        auto half = Read(File({Section("HEADER", {{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"},
                                                  {10, "100"}, {20, "50"}}),
                               Section("BLOCKS", block),
                               Section("ENTITIES", Join({LinePairs(-5, 6, 30, 40), damaged, insert,
                                                         LinePairs(20, -3, 150, 10)}))}));
        EXPECT_FALSE(half->Failed);
        // From (0, 0) the lines pull the minimum to x = -5 and y = -3. From (100, 50) the maximum
        // grows to x = 150, while y keeps the header's 50, as no line goes above 40.
        EXPECT_EQ(half->ExtMin, (TDoublePoint{-5, -3, 0}));
        EXPECT_EQ(half->ExtMax, (TDoublePoint{150, 50, 0}));
    }
    // $EXTMIN with X and Y only keeps Z at 0.
    auto flat = Read(File({Section("HEADER", {{9, "$EXTMIN"}, {10, "1"}, {20, "2"}, {9, "$EXTMAX"}, {10, "3"},
                                              {20, "4"}, {30, "5"}}),
                           Section("ENTITIES", {})}));
    EXPECT_EQ(flat->ExtMin, (TDoublePoint{1, 2, 0}));
    // The 5 given as Z of $EXTMAX is not taken over.
    EXPECT_EQ(flat->ExtMax.Z, 0);
}

TEST_F(DxfTest, AFileWithoutEntitiesOrCutShortEndsInOneMessageAndGivesNothing)
{
    const std::string whole = File({Section("HEADER", Header), Section("ENTITIES", LinePairs(1, 2, 3, 4))});
    struct TCase {
        const char* name;
        std::string text;
    };
    // The ENDSEC and EOF pairs at the end are shorter than the 30 characters cut off, so the cut
    // falls within the line's own pairs. The binary case passes its length of 16 because its zero
    // bytes would otherwise end the string early.
    const TCase cases[] = {
        {"no entities section", File({Section("HEADER", Header)})},
        {"cut inside the entities", whole.substr(0, whole.size() - 30)},
        {"not a DXF file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"empty", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->AnswerMessage(IDOK);
        // The list of calls grows through all the cases, so each one compares with the count it
        // started from.
        const size_t before = dialogs->Calls().size();
        auto dxf = Read(c.text);
        EXPECT_TRUE(dxf->Failed);
        EXPECT_FALSE(dxf->HasEntities());
        ASSERT_EQ(dialogs->Calls().size(), before + 1);
        EXPECT_EQ(dialogs->Calls().back().Text, SDxfNoEntities);
        EXPECT_EQ(dialogs->Calls().back().Caption, SDxfReadErrorCaption);
        EXPECT_EQ(dialogs->Calls().back().Flags, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// ---- lines and values --------------------------------------------------------------------------------

TEST_F(DxfTest, LineEndsOfEveryKindReadTheSame)
{
    // The half in 1.5 makes the value easy to find in the text below, where a carriage return is
    // put into the middle of it.
    const TPairs pairs = Join({Section("ENTITIES", LinePairs(1.5, 2, 3, 4)), {{0, "EOF"}}});
    for (const char* eol : {"\n", "\r\n"}) {
        auto dxf = Read(DxfText(pairs, eol));
        ASSERT_EQ(All<Line_>(*dxf).size(), 1u) << eol;
        EXPECT_EQ(All<Line_>(*dxf)[0]->Point, (TDoublePoint{1.5, 2, 0}));
    }
    // A lone carriage return inside a line is dropped.
    std::string text = DxfText(pairs);
    text.replace(text.find("1.5"), 3, "1\r.5");
    auto dxf = Read(text);
    ASSERT_EQ(All<Line_>(*dxf).size(), 1u);
    EXPECT_EQ(All<Line_>(*dxf)[0]->Point.X, 1.5);

    // Values short and long, with either line end and with a carriage
    // return inside.
    for (size_t length : {1, 62, 63, 64, 65, 66, 200, 255}) {
        for (const char* eol : {"\n", "\r\n"}) {
            for (bool inner : {false, true}) {
                SCOPED_TRACE(std::to_string(length) + (eol[0] == '\r' ? " CRLF" : " LF") + (inner ? " inner" : ""));
                const std::string value(length, 'v');
                std::string stored = value;
                // For a length of 1 the position is 0, so the carriage return comes before the
                // value rather than inside it.
                if (inner)
                    stored.insert(length / 2, "\r");
                auto texts = Read(DxfText(Join({Section("ENTITIES", {{0, "TEXT"}, {10, "1"}, {20, "2"},
                                                                     {1, stored}, {0, "TEXT"}, {1, "next"}}),
                                                {{0, "EOF"}}}),
                                          eol));
                const auto read = All<Text_>(*texts);
                ASSERT_EQ(read.size(), 2u);
                // With 255 characters and a carriage return the stored line has 256, and still
                // nothing may be missing: the dropped character does not count towards the limit.
                // The text after it shows that the next pair begins at the right place.
                EXPECT_EQ(read[0]->Text, value);
                EXPECT_EQ(read[1]->Text, "next");
            }
        }
    }
}

TEST_F(DxfTest, AFileReadInBlocksGivesWhatTheSameBytesInMemoryGive)
{
    // Somewhat more than one block of the reader, shifted so that the block
    // ends inside a code, inside a value and just after a pair that an
    // entity hands back to the reader.
    TPairs body;
    // Coordinates, layer and colour change from line to line, so a line lost, doubled or put
    // together from two others shows up in the comparison.
    for (int i = 0; i < 14000; ++i) {
        const TPairs line = LinePairs(i + 0.25, i * 2 + 0.5, i * 3 + 0.75, i % 97, i % 2 ? "Walls" : "0");
        body.insert(body.end(), line.begin(), line.end());
    }
    const std::string text = File({Section("ENTITIES", body)});
    // Guards the premise of the test: with a text of 1 MiB or less, the end of a block might not
    // fall inside it at all.
    ASSERT_GT(text.size(), size_t(1) << 20);
    QTemporaryDir folder;
    for (size_t shift : {0, 1, 2, 3, 5, 8, 13}) {
        // A comment group at the start moves every later byte by Shift.
        const std::string shifted = "999\n" + std::string(shift, 'c') + "\n" + text;
        const std::string path = folder.filePath("blocks.dxf").toStdString();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is read below. Truncating matters because every shift writes to the
        // same path.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(shifted.data(), std::streamsize(shifted.size()));
        const auto inMemory = Read(shifted);
        const TDXFObject fromFile(path);
        const auto expected = All<Line_>(*inMemory), got = All<Line_>(fromFile);
        // The sizes have to be settled first, since the loop below uses one index for both lists.
        // It also stops at the first difference instead of reporting thousands.
        ASSERT_EQ(got.size(), 14000u) << shift;
        ASSERT_EQ(expected.size(), got.size()) << shift;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i]->Point, expected[i]->Point) << shift << " " << i;
            ASSERT_EQ(got[i]->EndPoint, expected[i]->EndPoint) << shift << " " << i;
        }
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(DxfTest, ValuesKeepTheirFirst255CharactersAndEmptyLinesBeforeACodeAreSkipped)
{
    const std::string long300(300, 'x');
    std::string text = File({Section("ENTITIES", {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"},
                                                  {1, long300}, {0, "TEXT"}, {1, ""}})});
    // Puts two empty lines directly before the code of the first TEXT. Read as a code, an empty
    // line would shift every following pair by one line.
    text.insert(text.find("0\nTEXT"), "\n\n");
    auto dxf = Read(text);
    const auto texts = All<Text_>(*dxf);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text, std::string(255, 'x'));
    EXPECT_EQ(texts[1]->Text, "");
    // The alignment point defaults to the insertion point.
    EXPECT_EQ(texts[0]->AlignPoint, (TDoublePoint{1, 2, 0}));
}

TEST_F(DxfTest, NumbersAreReadTheSameWhateverTheLocale)
{
    // A sign, an exponent, blanks on both sides and a missing digit before or after the point:
    // each is accepted, and the integer in group 62 may have leading blanks as well.
    auto dxf = Read(File({Section("ENTITIES", {{0, "CIRCLE"}, {10, " +1.25e1 "}, {20, "-.5"}, {40, "2."},
                                               {62, "  3"}})}));
    const auto circles = All<Circle_>(*dxf);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->Point, (TDoublePoint{12.5, -0.5, 0}));
    EXPECT_EQ(circles[0]->Radius, 2.0);
    EXPECT_EQ(circles[0]->ColourNumber, 3);
}

TEST_F(DxfTest, EveryFormOfANumberGivesTheCorrectlyRoundedValue)
{
    // Plain decimals and their neighbours: too many digits for a double to
    // hold the whole number exactly, fractions of more than 22 places,
    // exponents, signs, blanks, no digit before or after the point. Each
    // must come out as the correctly rounded value of its text.
    const char* const texts[] = {"123.456789", "-0.000001", "  42  ", "\t7.5\t", "+7.25", "-0", "0.0", "0.1",
                                 "0.30000000000000004", "1234567.8901234567", "9007199254740992",
                                 "9007199254740993", "900719925474099.3", "18014398509481985",
                                 "0.00000000000000000000001", "1.0000000000000000000000001",
                                 "0000000000000000000000000000123.4500", "1e3", "-2.5E-3", ".5", "5.", "-.75",
                                 "1.7976931348623157e308", "1234567890123456789012345678901234567890.5",
                                 "4.9406564584124654e-324", "2.2250738585072011e-308", "0.1234567890123456789"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // std::from_chars takes neither leading blanks nor a plus sign, so both are removed for
        // the expected value. The text handed to the reader keeps them.
        std::string_view plain(text);
        while (!plain.empty() && (plain.front() == ' ' || plain.front() == '\t'))
            plain.remove_prefix(1);
        while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t'))
            plain.remove_suffix(1);
        const bool negative = plain.front() == '-';
        if (plain.front() == '-' || plain.front() == '+')
            plain.remove_prefix(1);
        double expected = 0;
        ASSERT_EQ(std::from_chars(plain.data(), plain.data() + plain.size(), expected).ec, std::errc());
        // Applied to the number after parsing, so "-0" becomes a negative zero.
        if (negative)
            expected = -expected;
        auto dxf = Read(File({Section("ENTITIES", {{0, "CIRCLE"}, {10, text}, {20, "1"}, {40, text}})}));
        const auto circles = All<Circle_>(*dxf);
        ASSERT_EQ(circles.size(), 1u);
        // Comparing bits is stricter than comparing values: 0 and -0 are equal as numbers but
        // differ here. The text is read as a coordinate and as a radius, two separate groups.
        EXPECT_EQ(std::bit_cast<uint64_t>(circles[0]->Point.X), std::bit_cast<uint64_t>(expected));
        EXPECT_EQ(std::bit_cast<uint64_t>(circles[0]->Radius), std::bit_cast<uint64_t>(expected));
    }
    // Integers and group codes: blanks, signs, leading zeros, nine digits and more.
    struct TInteger {
        const char* text;
        int32_t value;
    };
    // The smallest value is written as a subtraction because 2147483648 does not fit an int, and
    // the minus sign would be applied only after that.
    const TInteger integers[] = {{"  3", 3},   {"3  ", 3},       {"+3", 3},  {"-3", -3},
                                 {"0007", 7}, {"123456789", 123456789}, {"2147483647", 2147483647},
                                 {"-2147483648", -2147483647 - 1}};
    for (const TInteger& i : integers) {
        SCOPED_TRACE(i.text);
        auto dxf = Read(File({Section("ENTITIES", {{0, "CIRCLE"}, {10, "1"}, {40, "1"}, {70, i.text}})}));
        ASSERT_EQ(All<Circle_>(*dxf).size(), 1u);
        EXPECT_TRUE(Messages().empty());
    }
    // Codes padded with blanks to a width of three, a common layout of DXF files, in place of the
    // bare codes the helpers write.
    const std::string spacedCodes = "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 10\n4.5\n 40\n2\n  0\nENDSEC\n  0\nEOF\n";
    auto spaced = Read(spacedCodes);
    const auto circles = All<Circle_>(*spaced);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->Point.X, 4.5);
    EXPECT_EQ(circles[0]->Radius, 2.0);
    // Too large for 32 bits: a bad number.
    dialogs->AnswerMessage(IDOK);
    // 2147483648 is 2^31, one more than the largest value accepted above. The circle is dropped
    // like any entity with a bad number.
    auto large = Read(File({Section("ENTITIES", {{0, "CIRCLE"}, {10, "1"}, {40, "1"}, {70, "2147483648"}})}));
    EXPECT_TRUE(All<Circle_>(*large).empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Invalid Integer conversion", 0), 0u);
}

TEST_F(DxfTest, ABadNumberCostsItsEntityOrWithCancelTheWholeFile)
{
    // Five entities, two of them damaged: a decimal comma in a coordinate and a word in place of a
    // colour number. The three whole lines stand before, between and after them, so the reader has
    // to find its way back twice.
    const std::string text = File({Section(
        "ENTITIES", Join({LinePairs(1, 2, 3, 4), {{0, "LINE"}, {10, "1,5"}}, LinePairs(5, 6, 7, 8),
                          {{0, "CIRCLE"}, {62, "red"}}, LinePairs(9, 9, 9, 9)}))});
    dialogs->AnswerMessage(IDOK);
    dialogs->AnswerMessage(IDOK);
    auto dxf = Read(text);
    EXPECT_FALSE(dxf->Failed);
    EXPECT_EQ(All<Line_>(*dxf).size(), 3u);
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, SDxfWarningCaption);
    EXPECT_EQ(dialogs->Calls()[0].Flags, uint32_t(MB_OKCANCEL));
    EXPECT_EQ(dialogs->Calls()[0].Text.rfind("Invalid Floating point conversion\r\nError occured at or near line number ",
                                             0),
              0u);
    EXPECT_EQ(dialogs->Calls()[1].Text.rfind("Invalid Integer conversion", 0), 0u);

    // Cancel at the first bad number ends the reading, so the second one is not reached. The OK is
    // for the closing error message.
    dialogs->AnswerMessage(IDCANCEL);
    dialogs->AnswerMessage(IDOK);
    auto aborted = Read(text);
    EXPECT_TRUE(aborted->Failed);
    EXPECT_EQ(dialogs->Calls().back().Text, "User aborted");
    EXPECT_EQ(dialogs->Calls().back().Caption, SDxfReadErrorCaption);
}

// ---- tables --------------------------------------------------------------------------------------

TEST_F(DxfTest, LayerTableEntriesGiveTheirColours)
{
    // The line type table holds an entry named LAYER with a colour. It must neither start the
    // layer table nor become a layer, so two layers are expected and not three.
    const TPairs tables = Join(
        {{{0, "TABLE"}, {2, "VPORT"}, {0, "VPORT"}, {2, "OTHER"}, {0, "ENDTAB"}},
         {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "LAYER"}, {62, "5"}, {0, "ENDTAB"}},
         {{0, "TABLE"},
          {2, "LAYER"},
          {0, "LAYER"},
          {2, "Walls"},
          {70, "0"},
          {62, "-7"},
          // Handles and subclass markers between the entry and its name.
          {0, "LAYER"},
          {5, "1F"},
          {100, "AcDbSymbolTableRecord"},
          {100, "AcDbLayerTableRecord"},
          {2, "Doors"},
          {62, "3"},
          {0, "ENDTAB"}}});
    // Colour 256 means by layer. The line is on Doors, whose colour 3 is green, and the lookup
    // needs the layer table to have been read first.
    auto dxf = Read(File({Section("TABLES", tables), Section("ENTITIES", LinePairs(0, 0, 1, 1, "Doors", 256))}));
    ASSERT_EQ(dxf->Layers.size(), 2u);
    EXPECT_EQ(dxf->Layers[0]->Name, "Walls");
    // The sign is kept as it stands in the file; a negative colour number marks a layer that is
    // switched off.
    EXPECT_EQ(dxf->Layers[0]->ColourNumber, -7);
    EXPECT_EQ(dxf->Layers[1]->Name, "Doors");
    EXPECT_EQ(dxf->Layers[1]->ColourNumber, 3);
    // By layer: the layer's colour.
    EXPECT_EQ(All<Line_>(*dxf)[0]->Colour, 0x00FF00);
}

// ---- entities -------------------------------------------------------------------------------------

TEST_F(DxfTest, OtherEntityKindsArePassedOverQuietly)
{
    // The ellipse has an unreadable number in group 40. As the kind is passed over, its values are
    // not converted, and so no warning appears.
    auto dxf = Read(File({Section("ENTITIES", Join({{{0, "ELLIPSE"}, {8, "0"}, {10, "1"}, {40, "x"}},
                                                    {{0, "LWPOLYLINE"}, {90, "2"}, {10, "1"}, {20, "1"}},
                                                    LinePairs(1, 2, 3, 4)}))}));
    EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfTest, PolylinesMeshesAndFaces)
{
    // The flags say what a VERTEX is: 0 a plain point, 64 a point of a mesh, 192 a point of a
    // polyface mesh, and 128 alone a face that lists point numbers.
    auto vertex = [](double x, double y, int flags = 0) {
        return TPairs{{0, "VERTEX"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)},
                      {70, std::to_string(flags)}};
    };
    const TPairs polyline =
        Join({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}}, vertex(0, 0), vertex(1, 0), vertex(0, 0),
              {{0, "SEQEND"}}});
    // Flag 16 makes the polyline a mesh of 2 by 3 points, which needs exactly the six vertices
    // added by the loop, row by row.
    TPairs mesh{{0, "POLYLINE"}, {8, "0"}, {70, "16"}, {71, "2"}, {72, "3"}};
    for (int i = 0; i < 6; ++i)
        mesh = Join({mesh, vertex(i % 3, i / 3, 64)});
    mesh.push_back({0, "SEQEND"});
    // Faces name their points from 1 upwards, and a minus sign hides the edge that starts there.
    // The record 1, -2, 3, 0 therefore becomes 0, 1, 2 and -1 for the unused corner.
    const TPairs face = Join({{{0, "POLYLINE"}, {8, "0"}, {70, "64"}}, vertex(0, 0, 192), vertex(1, 0, 192),
                              vertex(1, 1, 192),
                              {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {74, "0"}},
                              {{0, "SEQEND"}}});
    auto dxf = Read(File({Section("ENTITIES", Join({polyline, mesh, face}))}));
    const auto polylines = All<Polyline_>(*dxf);
    // All three entities are called POLYLINE in the file; the flags in group 70 decide which class
    // each becomes, so one plain polyline remains.
    ASSERT_EQ(polylines.size(), 1u);
    // The last vertex repeats the first: closed, one vertex less.
    EXPECT_TRUE(polylines[0]->Closed);
    EXPECT_EQ(polylines[0]->Points.size(), 2u);
    const auto meshes = All<Polygon_mesh_>(*dxf);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->M, 2);
    EXPECT_EQ(meshes[0]->N, 3);
    EXPECT_EQ(meshes[0]->Points.size(), 6u);
    const auto faces = All<Polyface_mesh_>(*dxf);
    ASSERT_EQ(faces.size(), 1u);
    // The face record is a VERTEX as well but must not be added to the points, or there would be
    // four.
    EXPECT_EQ(faces[0]->Points.size(), 3u);
    EXPECT_EQ(faces[0]->Faces.at(0), (TDxfFace{0, 1, 2, -1}));
}

TEST_F(DxfTest, VertexAndFaceLimits)
{
    // X is the running number, so the last vertex never repeats the first. If it did, the polyline
    // would be closed and one vertex dropped, and the count at the limit would be wrong.
    auto polyline = [](int vertices) {
        TPairs pairs{{0, "POLYLINE"}, {8, "0"}, {70, "0"}};
        for (int i = 0; i < vertices; ++i) {
            pairs.push_back({0, "VERTEX"});
            pairs.push_back({10, std::to_string(i)});
        }
        pairs.push_back({0, "SEQEND"});
        return pairs;
    };
    auto ok = Read(File({Section("ENTITIES", polyline(DXF_Reader::MaxVertices))}));
    ASSERT_EQ(All<Polyline_>(*ok).size(), 1u);
    EXPECT_EQ(All<Polyline_>(*ok)[0]->Points.size(), size_t(DXF_Reader::MaxVertices));
    EXPECT_TRUE(Messages().empty());

    TPairs faces{{0, "POLYLINE"}, {70, "64"}};
    // Runs up to and including the limit, which gives one face too many.
    for (int i = 0; i <= DXF_Reader::MaxFaces; ++i)
        faces.insert(faces.end(), {{0, "VERTEX"}, {70, "128"}, {71, "1"}});
    faces.push_back({0, "SEQEND"});
    dialogs->AnswerMessage(IDOK);
    dialogs->AnswerMessage(IDOK);
    // The line comes last on purpose of the check: after each oversized entity the reader has to
    // go past the vertices that are left and continue with what follows.
    auto over = Read(File({Section("ENTITIES", Join({polyline(DXF_Reader::MaxVertices + 1), faces,
                                                     LinePairs(1, 1, 2, 2)}))}));
    EXPECT_TRUE(All<Polyline_>(*over).empty());
    EXPECT_TRUE(All<Polyface_mesh_>(*over).empty());
    EXPECT_EQ(All<Line_>(*over).size(), 1u);
    ASSERT_EQ(Messages().size(), 2u);
    // The limits stand in these texts as plain numbers, so they have to follow when MaxVertices or
    // MaxFaces changes.
    EXPECT_EQ(Messages()[0].rfind("Polyline contained more than 8192 vertices", 0), 0u);
    EXPECT_EQ(Messages()[1].rfind("Polyface mesh contained more than 4096 faces", 0), 0u);
}

TEST_F(DxfTest, AMeshWhoseSizeDoesNotMatchItsVerticesIsReportedAndSkipped)
{
    // The product with 32768 columns is compared with four vertices. 3 rows give 98304, -2 rows a
    // negative size, and 65536 rows give 2^31, which no longer fits a signed 32-bit integer.
    for (const char* rows : {"3", "65536", "-2"}) {
        SCOPED_TRACE(rows);
        TPairs mesh{{0, "POLYLINE"}, {70, "16"}, {71, rows}, {72, "32768"}};
        for (int i = 0; i < 4; ++i)
            mesh = Join({mesh, {{0, "VERTEX"}, {70, "64"}}});
        mesh.push_back({0, "SEQEND"});
        dialogs->AnswerMessage(IDOK);
        const size_t before = dialogs->Calls().size();
        auto dxf = Read(File({Section("ENTITIES", Join({mesh, LinePairs(1, 1, 2, 2)}))}));
        EXPECT_TRUE(All<Polygon_mesh_>(*dxf).empty());
        EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
        ASSERT_EQ(dialogs->Calls().size(), before + 1);
        EXPECT_EQ(dialogs->Calls().back().Caption, SDxfWarningCaption);
    }
}

TEST_F(DxfTest, AZeroExtrusionIsTakenAsTheZAxis)
{
    auto dxf = Read(File({Section("ENTITIES", {{0, "CIRCLE"}, {10, "1"}, {40, "2"}, {210, "0"}, {220, "0"},
                                               {230, "0"}})}));
    ASSERT_EQ(All<Circle_>(*dxf).size(), 1u);
    // A direction of length zero cannot be made into axes, so it is replaced by (0, 0, 1). With
    // that the entity's coordinates are already world coordinates, and no matrix is made.
    EXPECT_EQ(All<Circle_>(*dxf)[0]->Extrusion, (TDoublePoint{0, 0, 1}));
    EXPECT_EQ(All<Circle_>(*dxf)[0]->Matrix, nullptr);
}

// ---- inserts and blocks ---------------------------------------------------------------------------

TPairs Block(const std::string& name, const TPairs& body, double baseX = 0)
{
    // The base point is the place in the block that comes to lie on the insertion point. Only its
    // X can be chosen here; Y is 0.
    return Join({{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(baseX)}, {20, "0"}}, body,
                 {{0, "ENDBLK"}, {8, "0"}}});
}

TPairs Insert(const std::string& name, double x, double y, const TPairs& more = {})
{
    // The additional pairs go to the end of the insert, still before any record that follows, so
    // this is the place for group 66, which announces attributes.
    return Join({{{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}}, more});
}

TEST_F(DxfTest, InsertsWithAndWithoutAttributes)
{
    // Group 1 is expected in Value and group 2, the tag, in Text.
    const TPairs attrib = {{0, "ATTRIB"}, {8, "0"}, {10, "5"}, {20, "6"}, {40, "2"}, {1, "42"}, {2, "TAG"},
                           {70, "0"}};
    // The first insert announces attributes but is followed at once by its SEQEND. That has to
    // give an empty list, and the SEQEND must be consumed so that the second insert is read as
    // usual.
    auto dxf = Read(File({Section("BLOCKS", Block("B", LinePairs(0, 0, 1, 0))),
                          Section("ENTITIES", Join({Insert("B", 1, 1, {{66, "1"}}), {{0, "SEQEND"}},
                                                    Insert("B", 2, 2, {{66, "1"}}), attrib, {{0, "SEQEND"}},
                                                    LinePairs(7, 7, 8, 8)}))}));
    const auto inserts = All<Insert_>(*dxf);
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_TRUE(inserts[0]->Attributes.empty());
    ASSERT_EQ(inserts[1]->Attributes.size(), 1u);
    EXPECT_EQ(inserts[1]->Attributes[0]->Value, "42");
    EXPECT_EQ(inserts[1]->Attributes[0]->Text, "TAG");
    ASSERT_NE(inserts[0]->Block, nullptr);
    EXPECT_EQ(inserts[0]->Block->Name, "B");
    // Scale factors of 0 (absent) are 1.
    EXPECT_EQ(inserts[0]->Scale, (TDoublePoint{1, 1, 1}));
    // The entity after the SEQEND is read normally.
    EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfTest, MoreThan16AttributesMakeNoInsert)
{
    TPairs attributes;
    // One more than the sixteen that are handled, so the case sits directly at the limit.
    for (int i = 0; i < 17; ++i)
        attributes = Join({attributes, {{0, "ATTRIB"}, {1, "v"}, {2, "t"}}});
    dialogs->AnswerMessage(IDOK);
    auto dxf = Read(File({Section("BLOCKS", Block("B", {})),
                          Section("ENTITIES", Join({Insert("B", 0, 0, {{66, "1"}}), attributes, {{0, "SEQEND"}},
                                                    LinePairs(1, 1, 2, 2)}))}));
    EXPECT_TRUE(All<Insert_>(*dxf).empty());
    // The attributes and the SEQEND of the dropped insert are read past, and the line behind them
    // is still found.
    EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
    EXPECT_EQ(Messages(), std::vector<std::string>{"This version only handles 16 ATTRIBs"});
}

TEST_F(DxfTest, AnInsertInABlockMayNameABlockDefinedLater)
{
    // Outer names Inner before the reader has seen it, so the name can be resolved only when the
    // blocks are all known. Resolving it while Outer is read would report a missing block.
    auto dxf = Read(File({Section("BLOCKS", Join({Block("Outer", Insert("Inner", 10, 0)),
                                                  Block("Inner", LinePairs(0, 0, 1, 0))})),
                          Section("ENTITIES", Insert("Outer", 100, 0))}));
    EXPECT_FALSE(dxf->Failed);
    const auto inserts = All<Insert_>(*dxf);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_NE(inserts[0]->Block, nullptr);
    // The insert inside the block is an entity of its own, and its link is the one under test; the
    // outer link would be set even if inner names were left unresolved.
    auto* inner = dynamic_cast<const Insert_*>(inserts[0]->Block->Entities.at(0).get());
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->Block, nullptr);
    EXPECT_EQ(inner->Block->Name, "Inner");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DxfTest, BadBlockReferencesCostTheirInsertWithAClearMessage)
{
    struct TCase {
        const char* name;
        TPairs blocks;
        const char* message;
    };
    // A chain in which each block inserts the next. The last one holds a line, so every name in
    // the chain is defined and the depth is the only thing wrong with it.
    TPairs deep;
    for (int i = 0; i < MaxBlockNesting + 2; ++i)
        deep = Join({deep, Block("D" + std::to_string(i), Insert("D" + std::to_string(i + 1), 1, 0))});
    deep = Join({deep, Block("D" + std::to_string(MaxBlockNesting + 2), LinePairs(0, 0, 1, 1))});
    const TCase cases[] = {
        {"undefined", Block("Other", {}), "Cannot reference an undefined BLOCK\r\n\r\n(File may not have been"},
        {"inserts itself", Block("B", Insert("B", 1, 0)), "Block B inserts itself"},
        {"through another", Join({Block("B", Insert("C", 1, 0)), Block("C", Insert("B", 1, 0))}),
         "Block B inserts itself"},
        {"missing inside", Block("B", Insert("Nowhere", 1, 0)), "Block reference Nowhere not found"},
        {"too deep", deep, "Blocks are nested more than 64 levels deep"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain starts at D0, the other cases at B. In the undefined case there is no B at
        // all, since the only block is called Other.
        const std::string first = c.blocks == deep ? "D0" : "B";
        dialogs->AnswerMessage(IDOK);
        const size_t before = dialogs->Calls().size();
        // The insert stands in front of a line: the insert is lost, the line has to remain, and
        // the file does not count as failed.
        auto dxf = Read(File({Section("BLOCKS", c.blocks),
                              Section("ENTITIES", Join({Insert(first, 0, 0), LinePairs(1, 1, 2, 2)}))}));
        EXPECT_FALSE(dxf->Failed);
        EXPECT_TRUE(All<Insert_>(*dxf).empty());
        EXPECT_EQ(All<Line_>(*dxf).size(), 1u);
        // One message for each case, also where a loop runs through two blocks and could be
        // noticed from either of them.
        ASSERT_EQ(dialogs->Calls().size(), before + 1);
        EXPECT_EQ(dialogs->Calls().back().Text.rfind(c.message, 0), 0u) << dialogs->Calls().back().Text;
    }
}

} // namespace
} // namespace orvane::test
