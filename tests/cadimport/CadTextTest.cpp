// Texts, attributes and multiline texts, measured with fixed advances: at
// the cell height 160 a character is 64 wide (width factor 1), so a text of
// height h and n characters is 0.64 n h wide and 1.6 h high.

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Text.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

// Absolute tolerance for values that went through several float steps. Floats near 100, about the
// largest coordinates compared with it, lie some 8e-6 apart, so 1e-4 leaves room for a few
// roundings.
constexpr float Eps = 1e-4f;

// The order is left, top, right, bottom, and Y grows upwards, so top is the larger of the two Y
// values. EXPECT rather than ASSERT lets one failure report every side that is off.
void ExpectBox(const TBox& box, float left, float top, float right, float bottom)
{
    EXPECT_NEAR(box.Left, left, Eps);
    EXPECT_NEAR(box.Top, top, Eps);
    EXPECT_NEAR(box.Right, right, Eps);
    EXPECT_NEAR(box.Bottom, bottom, Eps);
}

// The pairs are alternating lines of group code and value. They must end with a newline, because
// the next record or the end of the section is appended directly behind them.
std::string TextRecord(const std::string& pairs)
{
    return "0\nTEXT\n" + pairs;
}

// Returns the laid out pieces of a multiline text in the order of its block's children, which the
// tests index as reading order. The cast is unchecked, so this holds only while the block contains
// nothing but TText. The pointers are borrowed: keep the converter alive while using them.
std::vector<TText*> Runs(TMText& mtext)
{
    std::vector<TText*> runs;
    for (TEntity* e : mtext.Block->Children)
        runs.push_back(static_cast<TText*>(e));
    return runs;
}

TEST(CadText, SpecialCharacters)
{
    // Expected texts hold single bytes such as \xB0, not UTF-8. Some literals are split, as in
    // "\xB1" "1", because a hex escape would otherwise swallow the following digit or letter. In
    // "\\U+220525" the code point is the four digits 2205 and the 25 is ordinary text. In "%%%%dd"
    // the first pair of percent signs stays, the second forms the degree code with the first d,
    // and the last d is text.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"20%%d", "20\xB0"},      {"20%%D", "20\xB0"},       {"%%p1", "\xB1" "1"},   {"%%uab%%u", "\\Lab\\L"},
        {"%%127", "?"},           {"%%128", "\x88"},         {"%%176", "\xB0"},      {"%%179", "?"},
        {"%%220", "U"},           {"%%c25", "\\U+220525"},   {"%%C25", "\\U+220525"}, {"n", "\\U+2205"},
        {"N", "N"},               {"nn", "nn"},              {"%%%%dd", "%%\xB0" "d"}, {"50%", "50%"},
    };
    for (const auto& k : cases) {
        // A fresh text for each case, without a converter: SetText does the replacement by itself,
        // and nothing carries over from the case before.
        TText t;
        t.SetText(k.in);
        EXPECT_EQ(t.Text, k.out) << k.in;
    }
}

TEST(CadText, BoxAndOriginByAlignment)
{
    // "abc" of height 10: 19.2 wide, 16 high; the alignment point (50, 60)
    // is used once an alignment is given.
    const struct {
        // Values of groups 72 (horizontal) and 73 (vertical).
        int h, v;
        // Expected upper left corner. On the base line the box reaches 1.28 heights above the
        // point and 0.32 below it, so at height 10 the first row's top is 2 + 12.8 and its bottom
        // 2 - 3.2. The bottom, middle and top rows put the point 16, 8 and 0 below the top edge.
        float left, top;
    } cases[] = {
        {0, 0, 1, 2 + 12.8f},       // baseline, from the insertion point
        {1, 0, 50 - 9.6f, 60 + 12.8f}, // centre
        {2, 0, 50 - 19.2f, 72.8f},  // right
        {0, 1, 50, 76},             // bottom
        {0, 2, 50, 68},             // middle
        {0, 3, 50, 60},             // top
        {4, 0, 50 - 9.6f, 68},      // middle of the box
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.h << "/" << k.v);
        // Both points are always written, the insertion point (1, 2) and the alignment point (50,
        // 60), so a case that picks the wrong one misses by about 50 units.
        TConverterRef c = LoadDxf(Section(
            "ENTITIES", TextRecord("10\n1\n20\n2\n11\n50\n21\n60\n40\n10\n1\nabc\n72\n" + std::to_string(k.h) +
                                   "\n73\n" + std::to_string(k.v) + "\n")));
        auto* t = EntityAs<TText>(*c, 0);
        ASSERT_NE(t, nullptr);
        TBox box;
        t->GetBox(box);
        ExpectBox(box, k.left, k.top, k.left + 19.2f, k.top - 16);
        // Origin is the upper left corner of the unrotated box, not the insertion point.
        EXPECT_NEAR(t->Origin.X, k.left, Eps);
        EXPECT_NEAR(t->Origin.Y, k.top, Eps);
        // The record has no group 8, so the text must land on layer "0".
        EXPECT_EQ(t->Layer, c->GetLayer("0"));
    }
}

TEST(CadText, AlignmentWithoutPointIsDropped)
{
    // Groups 72 and 73 ask for an alignment, but 11 and 21 are absent. Loading resets both to 0
    // and places the text from its insertion point, which gives the top 2 + 12.8 = 14.8. Aligning
    // to a point that was never given would move the text away from (1, 2).
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("10\n1\n20\n2\n40\n10\n1\nabc\n72\n1\n73\n2\n")));
    auto* t = EntityAs<TText>(*c, 0);
    EXPECT_EQ(t->HAlign, 0);
    EXPECT_EQ(t->VAlign, 0);
    EXPECT_NEAR(t->Origin.X, 1, Eps);
    EXPECT_NEAR(t->Origin.Y, 14.8f, Eps);
}

TEST(CadText, AlignedAndFitStretchToTheirPoints)
{
    // One character of height 7.8125 measures 5; the points are 10 apart.
    for (const int h : {3, 5}) {
        // The points (0, 0) and (6, 8) are 10 apart and the text measures 0.64 * 7.8125 = 5, so
        // the stretch is 10 / 5 = 2.
        TConverterRef c = LoadDxf(Section(
            "ENTITIES", TextRecord("10\n0\n20\n0\n11\n6\n21\n8\n40\n7.8125\n1\na\n72\n" + std::to_string(h) + "\n")));
        auto* t = EntityAs<TText>(*c, 0);
        EXPECT_FLOAT_EQ(t->WidthFactor, 2);
        // Aligned (3) scales the height along with the width, 7.8125 * 2 = 15.625; fit (5) changes
        // the width factor alone.
        EXPECT_FLOAT_EQ(t->Height, h == 3 ? 15.625f : 7.8125f);
        TBox box;
        t->GetBox(box);
        EXPECT_NEAR(box.Right - box.Left, 10, Eps) << h;
    }
}

TEST(CadText, RotationTurnsBoxAboutItsBase)
{
    // 7290 is 20 full turns plus 90 degrees, so both records must give the same result.
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("10\n5\n20\n5\n40\n10\n50\n90\n1\nabc\n") +
                                                      TextRecord("10\n5\n20\n5\n40\n10\n50\n7290\n1\nabc\n")));
    for (int i = 0; i < 2; ++i) {
        auto* t = EntityAs<TText>(*c, i);
        TBox box;
        t->GetBox(box);
        // Relative to the base point the unrotated box spans X 0 to 19.2 and Y -3.2 to 12.8. A
        // quarter turn maps (x, y) to (-y, x), giving X -12.8 to 3.2 and Y 0 to 19.2, and then 5
        // is added to each.
        ExpectBox(box, 5 - 12.8f, 5 + 19.2f, 5 + 3.2f, 5);
        // The origin turns with the text: the upper left corner (0, 12.8) goes to (-12.8, 0),
        // which is now the lower left corner of the enclosing box.
        EXPECT_NEAR(t->Origin.X, 5 - 12.8f, Eps);
        EXPECT_NEAR(t->Origin.Y, 5, Eps);
    }
}

TEST(CadText, BackwardUpsideDownTurnsHalfRound)
{
    // Group 71 holds bits, 2 for backward and 4 for upside down. Both together (6) equal a half
    // turn, so loading adds 180 to the rotation and wraps at 360: 30 becomes 210, and 200 becomes
    // 380 - 360 = 20. Backward alone is a true mirror image, which no rotation can express, so the
    // flag stays and the angle is kept.
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("40\n1\n71\n6\n50\n30\n1\na\n") +
                                                      TextRecord("40\n1\n71\n6\n50\n200\n1\na\n") +
                                                      TextRecord("40\n1\n71\n2\n50\n30\n1\na\n")));
    EXPECT_FLOAT_EQ(EntityAs<TText>(*c, 0)->Rotation, 210);
    EXPECT_FLOAT_EQ(EntityAs<TText>(*c, 1)->Rotation, 20);
    EXPECT_FLOAT_EQ(EntityAs<TText>(*c, 2)->Rotation, 30);
    EXPECT_TRUE(EntityAs<TText>(*c, 2)->Backward);
}

TEST(CadText, BlankOrFlatTextHasNoBox)
{
    // The first text consists of blanks only, the second has the width factor 0. Both must leave a
    // bad box, so that they add nothing to an enclosing extent.
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("40\n1\n1\n   \n") + TextRecord("40\n1\n41\n0\n1\nab\n")));
    for (int i = 0; i < 2; ++i) {
        TBox box;
        EntityAs<TText>(*c, i)->GetBox(box);
        EXPECT_TRUE(IsBadBox(box)) << i;
    }
}

TEST(CadText, StyleGivesTheFace)
{
    // The text refers to the style as "rom" while the table says "ROM": style names are matched
    // without regard to case.
    const std::string tables = Section(
        "TABLES", Table("STYLE", "0\nSTYLE\n2\nROM\n3\nromans.shx\n0\nSTYLE\n2\nSTANDARD\n3\ntxt\n"));
    TConverterRef c = LoadDxf(tables + Section("ENTITIES", TextRecord("7\nrom\n40\n1\n1\na\n") + TextRecord("40\n1\n1\na\n")));
    auto* styled = EntityAs<TText>(*c, 0);
    // The font's name loses the file extension, while StyleFontName keeps the file name as the
    // style gives it.
    EXPECT_EQ(styled->Font.Name, "romans");
    EXPECT_EQ(styled->StyleFontName(), "romans.shx");
    EXPECT_EQ(EntityAs<TText>(*c, 1)->Font.Name, "Arial");
}

TEST(CadText, ColourIsTheFontsAndResolvesThroughLayers)
{
    const std::string tables = Section("TABLES", Table("LAYER", "0\nLAYER\n2\nWALLS\n62\n3\n"));
    // The first text has no group 62 and takes colour 3 from its layer; the second has its own
    // colour 1, which wins over the layer.
    TConverterRef c = LoadDxf(tables + Section("ENTITIES", TextRecord("8\nWALLS\n1\na\n") +
                                                              TextRecord("8\nWALLS\n62\n1\n1\na\n")));
    EXPECT_EQ(EffectiveColor(*c->Entity(0), nullptr), ColorFromIndex(3));
    EXPECT_EQ(EffectiveColor(*c->Entity(1), nullptr), ColorFromIndex(1));
}

TEST(CadText, CodePointsMakeTheTextWide)
{
    // Every digit of the code point counts, in texts and in multiline
    // texts; codes too near the end stay.
    TConverterRef c = LoadFixture("text_code_points.dxf");
    auto* wide = EntityAs<TText>(*c, 0);
    EXPECT_TRUE(wide->HasWideText);
    EXPECT_EQ(wide->WideText, U"a\u4E2Db");
    // The literal is split before b because b is a hex digit and would be read as part of \xAD.
    EXPECT_EQ(CodePointsToUtf8(wide->WideText), "a\xE4\xB8\xAD" "b");
    TBox box;
    wide->GetBox(box);
    // The width counts code points, not bytes: three characters give 1.92, whereas the five bytes
    // of the UTF-8 form would give 3.2.
    EXPECT_NEAR(box.Right - box.Left, 0.64f * 3, Eps);
    auto* plain = EntityAs<TText>(*c, 1);
    EXPECT_FALSE(plain->HasWideText);
    EXPECT_EQ(plain->Text, "ab\\U+41");
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 2));
    // In a multiline text each code point becomes a run of its own, so the plain t between the two
    // stands alone in the middle.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->WideText, U"\u00E9");
    EXPECT_EQ(runs[1]->Text, "t");
    EXPECT_EQ(runs[2]->WideText, U"\u4E2D");
}

TEST(CadText, DiameterGoesThroughAMultilineTextInItsOwnFont)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("10\n2\n20\n3\n40\n1\n1\n%%c25\n")));
    auto* t = EntityAs<TText>(*c, 0);
    // The %%c turns into the code \U+2205, and the text then hands its layout to an inner
    // multiline text. The entity itself stays a TText, and its GetBox answers with the box of that
    // inner layout.
    ASSERT_NE(t->MText, nullptr);
    const std::vector<TText*> runs = Runs(*t->MText);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->WideText, U"\u2205");
    EXPECT_EQ(runs[0]->Font.Name, "Arial");
    EXPECT_EQ(runs[1]->Text, "25");
    // Run positions are relative to the block: the second run starts after one character of height
    // 1.
    EXPECT_NEAR(runs[1]->Point.X, 0.64f, Eps);
    // Attachment 10: half the line and half the height above the
    // insertion point, near where a text's base line puts it.
    TBox box;
    t->GetBox(box);
    EXPECT_NEAR(box.Left, 2, Eps);
    EXPECT_NEAR(box.Right, 2 + 0.64f * 3, Eps);
    EXPECT_NEAR(box.Top, 3 + 1.3f, Eps);
}

TEST(CadText, ExtrusionGoesThroughAMultilineText)
{
    // An extrusion of (0, 0, -1) mirrors X, so the insertion point (2, 0) becomes (-2, 0) and the
    // text, 2 * 0.64 = 1.28 wide, runs towards smaller X.
    TConverterRef c = LoadDxf(Section("ENTITIES", TextRecord("10\n2\n20\n0\n40\n1\n1\nab\n230\n-1\n")));
    auto* t = EntityAs<TText>(*c, 0);
    ASSERT_NE(t->MText, nullptr);
    TBox box;
    t->GetBox(box);
    // Seen from below, the text runs to the left of X = -2.
    EXPECT_NEAR(box.Right, -2, Eps);
    EXPECT_NEAR(box.Left, -2 - 1.28f, Eps);
}

// Counterpart of TextRecord for multiline texts, with the same need for a closing newline.
// Contents come from any number of group 3 chunks followed by group 1.
std::string MTextRecord(const std::string& pairs)
{
    return "0\nMTEXT\n" + pairs;
}

TEST(CadMText, NewLineCode)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n2\n1\nab\\Pcd\n")));
    auto* m = EntityAs<TMText>(*c, 0);
    const std::vector<TText*> runs = Runs(*m);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->Text, "ab");
    EXPECT_EQ(runs[1]->Text, "cd");
    EXPECT_FLOAT_EQ(runs[1]->Point.X, 0);
    // Lines go down from 0 in block coordinates, one line height of 1.6 * 2 = 3.2 at a time.
    EXPECT_FLOAT_EQ(runs[1]->Point.Y, -3.2f);
}

TEST(CadMText, ContentsFromChunksAndBracesDropped)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n3\n{ab\n3\nc}\n1\nd\n")));
    auto* m = EntityAs<TMText>(*c, 0);
    // Contents keeps the braces; only the layout drops them. Nothing inside them changes the
    // format, so the whole text remains one run.
    EXPECT_EQ(m->Contents, "{abc}d");
    const std::vector<TText*> runs = Runs(*m);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->Text, "abcd");
}

TEST(CadMText, WrapsAtTheReferenceWidth)
{
    // The first word alone is 12.8 wide: it stays on the first line; the
    // next word starts the second.
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n41\n10\n1\naaaaaaaaaaaaaaaaaaaa bb\n")));
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 0));
    ASSERT_EQ(runs.size(), 2u);
    // The blank stays at the end of the line it closes, so the wrapped word starts exactly at X 0.
    EXPECT_EQ(runs[0]->Text, "aaaaaaaaaaaaaaaaaaaa ");
    EXPECT_EQ(runs[1]->Text, "bb");
    EXPECT_FLOAT_EQ(runs[1]->Point.X, 0);
    EXPECT_FLOAT_EQ(runs[1]->Point.Y, -1.6f);
}

TEST(CadMText, WordsFillTheLineBeforeWrapping)
{
    // Each word with its blank is 1.28 wide; three fit in 4.
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n41\n4\n1\na b c d e\n")));
    // Three words take 3.84, and a fourth would reach 5.12, beyond the width of 4. Two lines are
    // therefore enough for five words, and the last run must sit at -1.6. How the words are
    // divided into runs is left open.
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 0));
    std::vector<std::pair<std::string, float>> lines;
    for (TText* t : runs)
        lines.emplace_back(t->Text, t->Point.Y);
    ASSERT_GE(lines.size(), 2u);
    for (TText* t : runs)
        EXPECT_LE(t->TextBox.Right, 4 + Eps) << t->Text;
    EXPECT_FLOAT_EQ(runs.back()->Point.Y, -1.6f);
}

TEST(CadMText, AttachmentPlacesTheBlock)
{
    // "abcde" of height 2.5 is 8 x 4; attachment 5 (middle centre) with a
    // reference width of 20 centres the line in it: the block box is then
    // taken 20 wide and its base point is (10, -2).
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("10\n100\n20\n100\n40\n2.5\n41\n20\n71\n5\n1\nabcde\n")));
    auto* m = EntityAs<TMText>(*c, 0);
    EXPECT_FLOAT_EQ(m->Block->BasePoint.X, 10);
    EXPECT_FLOAT_EQ(m->Block->BasePoint.Y, -2);
    const std::vector<TText*> runs = Runs(*m);
    ASSERT_EQ(runs.size(), 1u);
    // Centred in the reference width: (20 - 8) / 2 = 6.
    EXPECT_NEAR(runs[0]->Point.X, 6, Eps);
    TBox box;
    m->GetBox(box);
    // The base point (10, -2) lands on the insertion point (100, 100), so the run's left edge is
    // at 100 - 10 + 6 = 96 and its top at 100 + 2 = 102. The box reported is that of the
    // characters, 8 wide, not the reference width.
    ExpectBox(box, 96, 102, 104, 98);
}

TEST(CadMText, AttachmentsSetTheBasePoint)
{
    // One line 0.64 x 1.6 of height 1, no reference width.
    const struct {
        int attachment;
        // Expected base point in block coordinates. The text hangs below 0, so Y is 0 for the top
        // row, -0.8 for the middle and -1.6 for the bottom. Attachment 10 gives half the line plus
        // half the height, 0.8 + 0.5 = 1.3.
        float x, y;
    } cases[] = {{1, 0, 0}, {2, 0.32f, 0}, {3, 0.64f, 0}, {4, 0, -0.8f}, {6, 0.64f, -0.8f},
                 {7, 0, -1.6f}, {9, 0.64f, -1.6f}, {10, 0, -1.3f}};
    for (const auto& k : cases) {
        TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n71\n" + std::to_string(k.attachment) + "\n1\na\n")));
        auto* m = EntityAs<TMText>(*c, 0);
        EXPECT_NEAR(m->Block->BasePoint.X, k.x, Eps) << k.attachment;
        EXPECT_NEAR(m->Block->BasePoint.Y, k.y, Eps) << k.attachment;
    }
}

TEST(CadMText, DirectionRotates)
{
    // The direction (0, 2) gives 90 degrees; its length has no influence. The line then runs
    // upwards for 1.28, and its height of 1.6, which hung below the insertion point, extends to
    // the right.
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n11\n0\n21\n2\n1\nab\n")));
    auto* m = EntityAs<TMText>(*c, 0);
    EXPECT_FLOAT_EQ(m->Rotation, 90);
    TBox box;
    m->GetBox(box);
    EXPECT_NEAR(box.Top, 1.28f, Eps);
    EXPECT_NEAR(box.Left, 0, Eps);
    EXPECT_NEAR(box.Right, 1.6f, Eps);
}

// Later releases append an embedded object (group 101) with the columns of
// the text, whose groups 10, 11, 40 ... reuse the text's numbers: they do
// not move, turn or resize the text.
TEST(CadMText, EmbeddedObjectKeepsItsGroupsToItself)
{
    // Each group that follows 101 would do visible harm if it were applied: 10 and 20 would move
    // the text to (1, 0), 40 would make it 920 high, 41 would clear the reference width, 71 would
    // change the attachment, and the direction (9544, 7248) would turn it by about 37 degrees.
    TConverterRef c = LoadDxf(Section(
        "ENTITIES", MTextRecord("10\n9544\n20\n7248\n40\n100\n41\n920\n71\n1\n1\nBlock with Wipeout\n"
                                "101\nEmbedded Object\n70\n1\n10\n1.0\n20\n0.0\n11\n9544\n21\n7248\n"
                                "40\n920\n41\n0.0\n42\n609\n43\n294\n71\n2\n72\n1\n44\n920\n")));
    auto* m = EntityAs<TMText>(*c, 0);
    EXPECT_FLOAT_EQ(m->Point.X, 9544);
    EXPECT_FLOAT_EQ(m->Point.Y, 7248);
    EXPECT_FLOAT_EQ(m->MTextHeight, 100);
    EXPECT_FLOAT_EQ(m->RefWidth, 920);
    EXPECT_EQ(m->Attachment, 1);
    EXPECT_FLOAT_EQ(m->Rotation, 0);
    const std::vector<TText*> runs = Runs(*m);
    ASSERT_FALSE(runs.empty());
    EXPECT_FLOAT_EQ(runs[0]->Height, 100);
}

TEST(CadMText, FormattingCodes)
{
    // Height relative to the previous run, colour, font with bold and
    // italic, stacking up, underline, two bytes by number, a width code.
    TConverterRef c = LoadDxf(Section(
        "ENTITIES", MTextRecord("40\n1\n1\na\\H2x;b\\C1;c\\Farial|b1|i1;d\\Ftxt.shx;e\\Sf\\Lg\\M+24142\\W2;h\\Hq;i\n")));
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 0));
    // The letters a to i give nine runs, and the two bytes of \M give the tenth, between g and h.
    ASSERT_EQ(runs.size(), 10u);
    EXPECT_EQ(runs[1]->Text, "b");
    EXPECT_FLOAT_EQ(runs[1]->Height, 2);
    EXPECT_FLOAT_EQ(runs[1]->Point.Y, 1); // top aligned: moved by the growth
    EXPECT_EQ(runs[2]->Font.Color, ColorFromIndex(1));
    // The TrueType name is taken as written, with bold and italic from the |b1|i1 part. The .shx
    // face after it ends up as Arial and is not marked as TrueType.
    EXPECT_EQ(runs[3]->Font.Name, "arial");
    EXPECT_TRUE(runs[3]->TrueTypeFont);
    EXPECT_TRUE(runs[3]->Font.Bold);
    EXPECT_TRUE(runs[3]->Font.Italic);
    EXPECT_EQ(runs[4]->Font.Name, "Arial");
    EXPECT_FALSE(runs[4]->TrueTypeFont);
    EXPECT_FLOAT_EQ(runs[5]->Point.Y, runs[4]->TextBox.Top + runs[5]->Height);
    EXPECT_TRUE(runs[6]->Font.Underline);
    // The two bytes start the run's characters; the width code goes.
    EXPECT_EQ(runs[7]->Text, "AB");
    EXPECT_EQ(runs[8]->Text, "h");
    // A height that is no number keeps the current one.
    EXPECT_EQ(runs[9]->Text, "i");
    EXPECT_FLOAT_EQ(runs[9]->Height, 1);
}

TEST(CadMText, AlignmentCodeAndLineFollowing)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n1\nab\\A1;c\\A2;d\\A0;e\\$f\n")));
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 0));
    ASSERT_EQ(runs.size(), 5u);
    // \A0, \A1 and \A2 are stored as the vertical alignments 3, 4 and 5, beyond the 0 to 3 range
    // of a text's own group 73 except for the shared 3.
    EXPECT_EQ(runs[1]->VAlign, 4);
    EXPECT_EQ(runs[2]->VAlign, 5);
    EXPECT_EQ(runs[3]->VAlign, 3);
    // \$: under the previous run, as high as it.
    EXPECT_FLOAT_EQ(runs[4]->Point.X, runs[3]->Point.X);
}

TEST(CadMText, RunMovedToANewLineWrapsOnce)
{
    // The last run follows the one before it (\$) back to the right each
    // time a new line is put in front of it; it is kept on its second try.
    const std::string text = ReadFixture("mtext_rewrap.dxf");
    // Stop here if the fixture could not be read, so that the later checks do not fail for a
    // misleading reason.
    ASSERT_FALSE(text.empty());
    TConverterRef c = LoadDxf(text, false);
    auto* m = EntityAs<TMText>(*c, 0);
    const std::vector<TText*> runs = Runs(*m);
    // Exactly three runs: the run that was tried twice is neither lost nor entered a second time.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2]->WideText, U"ABC");
}

TEST(CadMText, ManyWrappedWordsStayLinear)
{
    // Thousands of words each too wide for the reference width.
    std::string words;
    for (int i = 0; i < 20000; ++i)
        words += "word ";
    TConverterRef c = LoadDxf(Section("ENTITIES", MTextRecord("40\n1\n41\n0.1\n1\n" + words + "\n")));
    const std::vector<TText*> runs = Runs(*EntityAs<TMText>(*c, 0));
    // Each word is 3.2 wide against a width of 0.1. A word that is too wide even for an empty line
    // must still be placed there, or wrapping would never finish, so there is one run per word and
    // the final blank adds none.
    ASSERT_EQ(runs.size(), 20000u);
    EXPECT_EQ(runs.back()->Text, "word ");
    EXPECT_FLOAT_EQ(runs.back()->Point.X, 0);
}

TEST(CadAttrib, InvisibleAttributeKeepsPositionAndTag)
{
    // Group 66 announces attributes, which belong to the insert up to SEQEND. The first has flag 1
    // in group 70, invisible: its text is cleared, while its tag and position remain.
    TConverterRef c = LoadDxf(Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nPOINT\n0\nENDBLK\n") +
                              Section("ENTITIES", "0\nINSERT\n66\n1\n2\nB\n0\nATTRIB\n2\nNO\n1\nsecret\n70\n1\n10\n4\n20\n5\n"
                                                  "40\n1\n0\nATTRIB\n2\nNAME\n1\nJo\n10\n1\n20\n1\n40\n1\n0\nSEQEND\n"));
    auto* insert = EntityAs<TInsert>(*c, 0);
    ASSERT_EQ(insert->GetCount(), 2);
    auto* hidden = static_cast<TAttrib*>(insert->GetEntity(0));
    EXPECT_EQ(hidden->Tag, "NO");
    EXPECT_TRUE(hidden->Text.empty());
    EXPECT_FALSE(hidden->GetVisible());
    EXPECT_FLOAT_EQ(hidden->Point.X, 4);
    auto* shown = static_cast<TAttrib*>(insert->GetEntity(1));
    EXPECT_EQ(shown->GetEntityName(*c), "ATTRIB NAME = Jo");
    // The insert's box takes the visible attribute.
    TBox box;
    insert->GetBox(box);
    // "Jo" starts at X 1 and is 2 * 0.64 = 1.28 wide. The hidden attribute at X 4 would push the
    // right edge further if it counted.
    EXPECT_NEAR(box.Right, 1 + 1.28f, Eps);
}

TEST(CadAttrib, DefinitionInBlockAndValueFoundWhileExpanding)
{
    // Attribute definitions take their vertical alignment from group 74, where a text uses 73.
    // Groups 11 and 21 are present so that the alignment has a point to refer to.
    TConverterRef c = LoadDxf(
        Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nATTDEF\n2\nTAG\n1\ndef\n40\n1\n11\n0\n21\n0\n74\n2\n0\nATTDEF\n2\nHID\n70\n1\n1\nx\n0\nENDBLK\n") +
        Section("ENTITIES", "0\nINSERT\n66\n1\n2\nB\n10\n10\n20\n0\n0\nATTRIB\n2\nTAG\n1\nval\n10\n3\n20\n4\n40\n1\n0\nSEQEND\n"));
    TBlock* block = c->FindBlockByName("B");
    ASSERT_NE(block, nullptr);
    auto* def = dynamic_cast<TAttdef*>(block->GetEntity(0));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->VAlign, 2);
    EXPECT_EQ(def->Text, "def");
    EXPECT_EQ(def->GetEntityName(*c), "ATTDEF TAG = def");
    EXPECT_FALSE(block->GetEntity(1)->Visible);
    // Unlike an invisible attribute, an invisible definition keeps its text.
    EXPECT_EQ(static_cast<TAttdef*>(block->GetEntity(1))->Text, "x");

    // The callback captures nothing, so its state travels through the void pointer. The converter
    // pointer is borrowed from c.
    struct Seen {
        TConverter* c;
        std::vector<TPoint> points;
    } seen{c.get(), {}};
    // Makes the walk go into the insert's block, so that the definitions are visited while their
    // insert is current.
    c->ExpandInserts = true;
    TDrawParams params;
    c->IterateEntities(params, [](void* data, TEntity& e) {
        auto* s = static_cast<Seen*>(data);
        auto* d = dynamic_cast<TAttdef*>(&e);
        // DrawParams is read inside the callback because the current insert changes during the
        // walk; entities met outside an insert have none and are skipped below.
        const TInsert* insert = s->c->DrawParams->Insert;
        if (!d || !insert)
            return;
        TPoint p;
        if (insert->FindAttrib(d->Tag, p))
            s->points.push_back(p);
    }, &seen);
    // The insert carries an attribute for TAG only, so HID cannot add a point.
    ASSERT_EQ(seen.points.size(), 1u);
    // The attribute's origin is in world coordinates already.
    EXPECT_NEAR(seen.points[0].X, 3, Eps);
    // The origin is the top of the text, 1.28 above the base line at 4. The insert stands at X 10,
    // so applying its offset again would have given 13 instead of 3.
    EXPECT_NEAR(seen.points[0].Y, 4 + 1.28f, Eps);
}

TEST(CadText, MeasureIsTheConvertersOwn)
{
    // A measure with its own numbers: 100 per character and 200 high, whatever the font, while
    // recording each font asked for. The wide variant uses 10 per character, so a mix-up of the
    // two would show in the box. It is declared before the converter and therefore outlives it.
    struct TWide : TTextMeasure {
        TTextSize Extent(const TTextFont& font, std::string_view text) override
        {
            fonts.push_back(font);
            return {100.0 * double(text.size()), 200};
        }
        TTextSize WideExtent(const TTextFont&, std::u32string_view text) override { return {10.0 * double(text.size()), 200}; }
        std::vector<TTextFont> fonts;
    } measure;
    TConverterRef c(new TConverter);
    // Set before Load, since loading already measures the texts. This is why the converter is
    // filled by hand here instead of through LoadDxf.
    c->TextMeasure = &measure;
    c->Text = Section("ENTITIES", TextRecord("40\n1\n41\n0.5\n1\nab\n")) + "0\nEOF\n";
    c->Load();
    ASSERT_EQ(measure.fonts.size(), 1u);
    EXPECT_EQ(measure.fonts[0].Height, 160);
    // The width factor is applied to the font asked for: 64 * 0.5 = 32.
    EXPECT_EQ(measure.fonts[0].Width, 32);
    TBox box;
    c->Entity(0)->GetBox(box);
    // The cell height 160 stands for 1.6 text heights, so measured units are divided by 100: two
    // characters of 100 give 2. The factor 0.5 is not applied again, as the font's width already
    // contains it.
    EXPECT_NEAR(box.Right - box.Left, 2, Eps);
    EXPECT_NEAR(box.Top - box.Bottom, 2, Eps);
}

} // namespace
} // namespace orvane::cad
