/*
 * Feeds short DXF texts and a few fixtures to TConverter and checks the entity tree, the values
 * and the error messages that come out. In most tests a text is loaded first, then the records are
 * reached through Entity, EntitiesSection or Root, in the order they stand in the text. Tests that
 * need a callback set beforehand, or the state left by a failed read, build the converter
 * themselves, set Text and call Load. Several cases fix what outlives a failure: layers still
 * referred to, the Loading flag and the shared nesting depth.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "platform/ReadBudget.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

namespace orvane::cad {
namespace {

// Record names are matched exactly: "line" in lower case and "LINE " with a trailing blank both
// fall back to the plain TEntity, as any unknown name must. The five end records share TSeqend, so
// a reader can test for one class to find the end of a list.
TEST(CadDxfReader, FactoryTable)
{
    struct Case {
        const char* name;
        const std::type_info& type;
    } cases[] = {
        {"SEQEND", typeid(TSeqend)},  {"ENDSEC", typeid(TSeqend)},   {"ENDTAB", typeid(TSeqend)},
        {"ENDBLK", typeid(TSeqend)},  {"EOF", typeid(TSeqend)},      {"VERTEX", typeid(TVertex)},
        {"LTYPE", typeid(TLineType)}, {"LAYER", typeid(TLayer)},     {"BLOCK_RECORD", typeid(TBlockRecord)},
        {"POLYLINE", typeid(TPolyline)}, {"TABLE", typeid(TTable)},  {"BLOCK", typeid(TBlock)},
        {"VPORT", typeid(TVport)},    {"SECTION", typeid(TSection)}, {"LAYOUT", typeid(TLayout)},
        {"STYLE", typeid(TStyle)},    {"line", typeid(TEntity)},     {"THUMBNAILIMAGE", typeid(TEntity)},
        {"LINE ", typeid(TEntity)},
    };
    // OnCreate has to fire once per call, also for names that give only a plain TEntity, which is
    // why the count is compared with the whole table.
    TConverterRef c(new TConverter);
    int created = 0;
    c->OnCreate = [&](TConverter&, TEntity&) { ++created; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TEntity* e = c->CreateEntity(k.name);
        // typeid of the dereferenced pointer gives the exact dynamic type; a dynamic_cast to
        // TEntity would accept every row and prove nothing for the fallback names.
        EXPECT_EQ(typeid(*e), k.type);
        // The entity was never added to a tree, so it still belongs to the caller and is freed
        // here.
        delete e;
    }
    EXPECT_EQ(created, int(std::size(cases)));
}

// Each record carries the same handle, hexadecimal A, which must read as 10. That the handles
// repeat must not drop or merge records: the names array and the section's children stay in step,
// index for index.
TEST(CadDxfReader, EveryRecordNameNamesItsEntity)
{
    const char* names[] = {"LINE",     "SOLID", "CIRCLE", "ARC",      "ELLIPSE", "DIMENSION", "LEADER",
                           "LWPOLYLINE", "SPLINE", "HATCH", "INSERT", "TEXT",    "MTEXT",     "ATTDEF",
                           "VIEWPORT", "3DFACE", "POINT",  "ATTRIB",  "IMAGE",   "IMAGEDEF",  "VERTEX"};
    std::string body;
    for (const char* n : names)
        body += std::string("0\n") + n + "\n5\nA\n";
    TConverterRef c = LoadDxf(Section("ENTITIES", body));
    // Fatal on purpose: the loop below indexes the section by the position in names, which is
    // valid only if no record was lost or swallowed by its neighbour.
    ASSERT_EQ(c->EntitiesSection()->GetCount(), int(std::size(names)));
    // Texts add their text (and attributes their tag) to the name.
    const std::map<std::string, std::string> textNames = {
        {"TEXT", "TEXT "}, {"MTEXT", "MTEXT  "}, {"ATTDEF", "ATTDEF  = "}, {"ATTRIB", "ATTRIB  = "}};
    for (int i = 0; i < int(std::size(names)); ++i) {
        const auto text = textNames.find(names[i]);
        // For the text kinds the expected name includes the separators even though text and tag
        // are empty here, so the trailing blanks in textNames matter.
        EXPECT_EQ(c->Entity(i)->GetEntityName(*c), text == textNames.end() ? names[i] : text->second);
        // A dimension reads no handle.
        EXPECT_EQ(c->Entity(i)->Handle, std::string(names[i]) == "DIMENSION" ? -1 : 10);
    }
}

// Layer "New" has no table entry, so group 8 makes the reader create the layer and its table on
// demand. Those objects come from no record and must not raise the event.
TEST(CadDxfReader, CreateEventForRecordsOnly)
{
    // The callback must be in place before Load, since the events are raised while the text is
    // read.
    TConverterRef c(new TConverter);
    std::vector<std::string> created;
    c->OnCreate = [&](TConverter& self, TEntity& e) { created.push_back(e.ClassRecordName()); (void)self; };
    c->Text = Section("ENTITIES", "0\nVERTEX\n8\nNew\n") + "0\nEOF\n";
    c->Load();
    // The section, the vertex, ENDSEC and the end of the text; not the layer
    // or its table.
    EXPECT_EQ(created, (std::vector<std::string>{"SECTION", "VERTEX", "SEQEND", "SEQEND"}));
}

// The first vertex sets each common group, the second shows the defaults. Group 5 is hexadecimal
// in either letter case, so 1fA reads as 0x1FA (506), and group 48 takes a comma as the decimal
// sign, so 2,5 reads as 2.5.
TEST(CadDxfReader, CommonProperties)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVERTEX\n5\n1fA\n8\nL\n48\n2,5\n60\n1\n67\n1\n"
                                                  "0\nVERTEX\n5\nxyz\n60\n0\n"));
    const TEntity* a = c->Entity(0);
    EXPECT_EQ(a->Handle, 0x1FA);
    EXPECT_EQ(a->LineTypeScale, 2.5f);
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(a->PaperSpace);
    EXPECT_EQ(a->Layer->Name, "L");
    // A handle that is no hexadecimal number reads as 0 and raises no error, unlike a bad number
    // in other groups. Without group 8 the layer stays null, so code that uses Layer must allow
    // for that.
    const TEntity* b = c->Entity(1);
    EXPECT_EQ(b->Handle, 0);
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(b->Layer, nullptr);
}

TEST(CadDxfReader, RecordOffsetsAndCounts)
{
    const std::string text = Section("HEADER", "9\n$ACADVER\n1\nAC1015\n") +
                             Section("ENTITIES", "0\nVERTEX\n10\n1\n0\nVERTEX\n10\n2\n") + "0\nEOF\n";
    TConverterRef c = LoadDxf(text, false);
    const TEntity* v = c->Entity(1);
    // TextStart and TextEnd bound a half-open range of the source text. It begins at the line of
    // the group code 0, not at the record name, and ends just before the next record's code, so
    // cutting it out gives the whole record again.
    EXPECT_EQ(text.substr(v->TextStart, v->TextEnd - v->TextStart), "0\nVERTEX\n10\n2\n");
    // Counting starts again inside the ENTITIES section: two vertices,
    // ENDSEC and the end of the text.
    EXPECT_EQ(c->ReadCount, 4);
    // Loading must be cleared when Load returns; LoadError below checks the same for a load that
    // throws.
    EXPECT_FALSE(c->Loading);
}

// One faulty text and the complete message expected for it; what only labels the case in the test
// output.
struct ErrorCase {
    const char* what;
    std::string text;
    std::string message;
};

// Loads the text and returns the message of the read error. A text that loads gives "no error",
// which matches no expected message, so a fault that goes unnoticed fails its case. Other
// exception types are not caught and fail the test.
std::string LoadError(const std::string& text)
{
    TConverterRef c(new TConverter);
    c->Text = text;
    try {
        c->Load();
    } catch (const EDxfReadError& e) {
        EXPECT_FALSE(c->Loading);
        return e.what();
    }
    return "no error";
}

TEST(CadDxfReader, ReadErrorTable)
{
    // The binary header is built with an explicit length of 22 because it ends in a zero byte,
    // which a plain C string would drop. Among the limits, 1e39 exceeds the largest
    // single-precision value (about 3.4e38) and 4294967296 is 2 to the power 32. The long value is
    // shortened to 80 characters in the first part of the message only; the reason quotes it
    // whole.
    const ErrorCase cases[] = {
        {"code with a trailing blank", "0\nSECTION\n2\nENTITIES\n0 \nLINE\n0\nEOF\n",
         "DXF read error on line 5: 0 \r\n'0 ' is not a valid integer value"},
        {"binary DXF fails on line 1", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22),
         "DXF read error on line 1: AutoCAD Binary DXF\r\n'AutoCAD Binary DXF' is not a valid integer value"},
        {"float no number", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n10\n1.5x\n0\nEOF\n",
         "DXF read error on line 8: 1.5x\r\n'1.5x' is not a valid floating point value"},
        {"float beyond single range", "0\nVERTEX\n10\n1e39\n0\nEOF\n",
         "DXF read error on line 4: 1e39\r\n'1e39' is not a valid floating point value"},
        {"nan", "0\nVERTEX\n20\nnan\n0\nEOF\n", "DXF read error on line 4: nan\r\n'nan' is not a valid floating point value"},
        {"inf", "0\nVERTEX\n20\ninf\n0\nEOF\n", "DXF read error on line 4: inf\r\n'inf' is not a valid floating point value"},
        {"integer beyond 32 bits", "0\nVERTEX\n70\n4294967296\n0\nEOF\n",
         "DXF read error on line 4: 4294967296\r\n'4294967296' is not a valid integer value"},
        {"code beyond 32 bits", "0\nVERTEX\n99999999999\n1\n0\nEOF\n",
         "DXF read error on line 3: 99999999999\r\n'99999999999' is not a valid integer value"},
        // Control bytes and bytes that are no UTF-8 are shown by number;
        // UTF-8 text stays as it is.
        {"raw bytes", "0\nVERTEX\n10\n\x01\xFF\xC3\xA4\x1B\n0\nEOF\n",
         "DXF read error on line 4: \\x01\\xFF\xC3\xA4\\x1B\r\n'\\x01\\xFF\xC3\xA4\\x1B' is not a valid floating point value"},
        {"long value", "0\nVERTEX\n10\n" + std::string(200, '7') + "x\n0\nEOF\n",
         "DXF read error on line 4: " + std::string(80, '7') + "...\r\n'" + std::string(200, '7') +
             "x' is not a valid floating point value"},
    };
    for (const ErrorCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(LoadError(k.text), k.message);
    }
}

// A file that ends before its end (a download or a copy cut short) is read
// as far as it goes and says so; one that ends after a whole section
// without its EOF record is complete.
TEST(CadDxfReader, TextCutShortIsReadAsFarAsItGoes)
{
    const std::string line1 = "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n";
    const std::string head = "0\nSECTION\n2\nENTITIES\n" + line1;
    // EndLine counts a last line with or without its line end, so the cuts after "20" and after
    // "20" plus line feed both give 19. A record that was begun is kept with the groups read so
    // far, hence two lines in these cases. A missing EOF alone does not set CutShort, but a
    // missing ENDSEC does.
    const struct {
        const char* What;
        std::string Text;
        int Lines;
        bool CutShort;
        int EndLine;
    } cases[] = {
        {"complete", head + "0\nENDSEC\n0\nEOF\n", 1, false, 18},
        {"without EOF after its last section", head + "0\nENDSEC\n", 1, false, 16},
        {"without line end after EOF", head + "0\nENDSEC\n0\nEOF", 1, false, 18},
        {"cut inside a record", head + "0\nLINE\n10\n5\n20", 2, true, 19},
        {"cut after a code", head + "0\nLINE\n10\n5\n20\n", 2, true, 19},
        {"cut inside the section name", head + "0\nENDS", 1, true, 16},
        {"cut inside a section", head, 1, true, 14},
    };
    // Load must not throw for a text cut short; the caller learns of it from Pairs.CutShort and
    // still gets the entities.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.What);
        TConverterRef c(new TConverter);
        c->Text = k.Text;
        ASSERT_NO_THROW(c->Load());
        int lines = 0;
        for (TEntity* e : c->EntitiesSection()->Children)
            lines += dynamic_cast<TLine*>(e) != nullptr;
        EXPECT_EQ(lines, k.Lines);
        EXPECT_EQ(c->Pairs.CutShort, k.CutShort);
        EXPECT_EQ(c->Pairs.EndLine, k.EndLine);
    }
}

// Damaged files end a section twice, write header variables after a
// section's end, or give a table's entries without the table's head (whose
// end then closes the section early): outside every section these ends end
// nothing, and the sections after them are read.
TEST(CadDxfReader, StrayEndsOutsideSectionsAreSteppedOver)
{
    // The BLOCK_RECORD stands outside a table, so the ENDTAB after it closes the TABLES section
    // and the ENDSEC that follows is a stray one. The second stray ENDSEC comes after the loose
    // $EXTMIN variable.
    const std::string line = "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n";
    TConverterRef c = LoadDxf("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nENDTAB\n"
                              "0\nBLOCK_RECORD\n2\n*Model_Space\n0\nENDTAB\n0\nENDSEC\n" +
                              Section("ENTITIES", line) + "9\n$EXTMIN\n10\n0\n0\nENDSEC\n" + Section("ENTITIES", line));
    int lines = 0;
    for (TEntity* e : c->EntitiesSection()->Children)
        lines += dynamic_cast<TLine*>(e) != nullptr;
    // One line from each of the two ENTITIES sections: EntitiesSection gives the records of both,
    // and a stray end taken for the end of the file would leave fewer.
    EXPECT_EQ(lines, 2);
    EXPECT_FALSE(c->Pairs.CutShort);
}

// The error strikes in the second vertex, after one section is complete and while another is still
// open, so both finished and half-read parts can be checked.
TEST(CadDxfReader, WhatAReadErrorLeaves)
{
    TConverterRef c(new TConverter);
    c->Text = Section("TABLES", Table("LAYER", "0\nLAYER\n2\nA\n")) +
              "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n8\nA\n0\nVERTEX\n10\nbad\n0\nVERTEX\n0\nENDSEC\n0\nEOF\n";
    EXPECT_THROW(c->Load(), EDxfReadError);
    // The complete TABLES section and the first vertex stay; the failed
    // vertex and everything after it are not in the tree.
    EXPECT_EQ(c->SectionCount(TConverter::siLayers), 1);
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 1);
    // The pointers are compared, not the names: the vertex must refer to the very layer of the
    // table, which therefore has to survive the error.
    EXPECT_EQ(c->Entity(0)->Layer, c->LayerAt(0));
    EXPECT_FALSE(c->Loading);
}

// The value x under the integer group 70 breaks the read inside the LAYER table. The table is
// discarded, so the converter's Layers pointer must go back to null or it would point at a deleted
// object.
TEST(CadDxfReader, FailedTableLeavesNoReferenceBehind)
{
    TConverterRef c(new TConverter);
    c->Text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n70\nx\n0\nENDTAB\n";
    EXPECT_THROW(c->Load(), EDxfReadError);
    EXPECT_EQ(c->Layers, nullptr);
    // A layer asked for afterwards gets a table of its own.
    EXPECT_EQ(c->GetLayer("A")->Name, "A");
}

TEST(CadDxfReader, RecordsLeftOutOfTheTreeStayAliveForTheirReferences)
{
    // A refused record holding a section with a LAYER table: the table is
    // the converter's LAYER table, and an entity read later names its layer.
    TConverterRef refused = LoadDxf("0\nFOO\n66\n1\n" + Section("X", Table("LAYER", "0\nLAYER\n2\nA\n62\n1\n")) +
                                    "0\nSEQEND\n" + Section("ENTITIES", "0\nLINE\n8\nA\n"));
    ASSERT_EQ(refused->Root->GetCount(), 2); // FOO and ENTITIES; FOO kept none of its children
    EXPECT_EQ(refused->Entity(0)->Layer->Name, "A");
    EXPECT_EQ(refused->Entity(0)->Layer->Pen.Color, ColorFromIndex(1));
    EXPECT_EQ(refused->SectionCount(TConverter::siLayers), 1);

    // A section that fails after its LAYER table and the ENTITIES section
    // inside it were read: the entities keep their layers.
    TConverterRef failed(new TConverter);
    // The inner ENTITIES section is already closed when the last LINE, a direct child of the still
    // open section X, fails on its group 10.
    failed->Text = "0\nSECTION\n2\nX\n" + Table("LAYER", "0\nLAYER\n2\nB\n") +
                   Section("ENTITIES", "0\nLINE\n8\nB\n") + "0\nLINE\n10\nbad\n0\nEOF\n";
    EXPECT_THROW(failed->Load(), EDxfReadError);
    // X never reaches the root, yet EntitiesSection still finds the section nested in it. Deleting
    // X together with its children would leave that section, the line and its layer as dangling
    // pointers.
    EXPECT_EQ(failed->Root->GetCount(), 0);
    ASSERT_EQ(failed->EntitiesSection()->GetCount(), 1);
    EXPECT_EQ(failed->Entity(0)->Layer->Name, "B");
    EXPECT_EQ(failed->SectionCount(TConverter::siLayers), 1);
}

// rootChildren counts the top-level records and entities the children of the ENTITIES section.
// Line ends may be LF, CR LF or CR, and blanks before a code are skipped, though a blank after one
// is an error (see ReadErrorTable).
TEST(CadDxfReader, FileStructures)
{
    struct Case {
        const char* what;
        std::string text;
        int rootChildren;
        int entities;
    } cases[] = {
        {"LF", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nENDSEC\n0\nEOF\n", 1, 1},
        {"CR LF", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nVERTEX\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", 1, 1},
        {"CR", "0\rSECTION\r2\rENTITIES\r0\rVERTEX\r0\rENDSEC\r0\rEOF\r", 1, 1},
        {"blank lines and indented codes", "\n\n  0\nSECTION\n\n  2\nENTITIES\n  0\nVERTEX\n  0\nENDSEC\n", 1, 1},
        {"EOF without a line end", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nENDSEC\n0\nEOF", 1, 1},
        // The last pair of the text reads as SEQEND.
        {"no ENDSEC and no EOF", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nVERTEX\n10\n1\n", 1, 2},
        {"the last record is lost to the end", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nVERTEX\n", 1, 1},
        {"EOF inside a section ends every level", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nEOF\n0\nVERTEX\n", 1, 1},
        {"unknown section", Section("THUMBNAILIMAGE", "0\nDATA\n90\n3\n") + Section("ENTITIES", "0\nVERTEX\n"), 2, 1},
        {"empty text", "", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(k.text, false);
        EXPECT_EQ(c->Root->GetCount(), k.rootChildren);
        // EntitiesSection can be called even when the text held no such section; the empty text
        // expects a count of 0 from it.
        EXPECT_EQ(c->EntitiesSection()->GetCount(), k.entities);
    }
    // An unknown section is kept under the name from its group 2, and its records become plain
    // TEntity objects, so unknown content costs no error.
    TConverterRef unknown = LoadDxf(Section("THUMBNAILIMAGE", "0\nDATA\n90\n3\n"));
    TEntity* section = unknown->Root->GetEntity(0);
    EXPECT_EQ(section->GetEntityName(*unknown), "THUMBNAILIMAGE");
    ASSERT_EQ(section->GetCount(), 1);
    EXPECT_EQ(typeid(*section->GetEntity(0)), typeid(TEntity));
}

// Comma and point are both decimal signs, even within one record. The values are exact in binary,
// so the points can be compared without a tolerance.
TEST(CadDxfReader, CommaFloats)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVERTEX\n10\n1,5\n20\n1.5\n30\n-0,25\n"));
    EXPECT_EQ(static_cast<TVertex*>(c->Entity(0))->Point, MakePoint(1.5f, 1.5f, -0.25f));
}

// A polyline collects the vertices that follow it even if group 66 does not announce them. The
// section therefore has two children: the polyline with its own two vertices, and the vertex after
// SEQEND.
TEST(CadDxfReader, PolylineReadsItsVerticesWithoutGroup66)
{
    TConverterRef c = LoadFixture("polyline_without_66.dxf");
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 2);
    auto* poly = dynamic_cast<TPolyline*>(c->Entity(0));
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->Closed);
    ASSERT_EQ(poly->VertexCount(), 2);
    EXPECT_EQ(poly->VertexPoint(1), MakePoint(2.5f, 1, 0));
    // The vertex after SEQEND belongs to the section, and the later section is read.
    EXPECT_EQ(typeid(*c->Entity(1)), typeid(TVertex));
    EXPECT_NE(c->FindBlockByName("LATER"), nullptr);
}

// The vertex list ends at SEQEND, which is consumed and not counted, or at the first record that
// is no vertex, which goes to the section. In "another record ends the list" the second VERTEX
// comes after the LINE, so the section holds the polyline, the line and that vertex: three.
TEST(CadDxfReader, PolylineVertexListsTable)
{
    struct Case {
        const char* what;
        std::string body;
        int vertices;
        int sectionChildren;
    } cases[] = {
        {"with group 66", "0\nPOLYLINE\n66\n1\n0\nVERTEX\n0\nVERTEX\n0\nSEQEND\n0\nVERTEX\n", 2, 2},
        {"no vertices, no SEQEND", "0\nPOLYLINE\n0\nVERTEX\n", 1, 1},
        {"another record ends the list", "0\nPOLYLINE\n0\nVERTEX\n0\nLINE\n0\nVERTEX\n", 1, 3},
        {"only SEQEND", "0\nPOLYLINE\n0\nSEQEND\n0\nLINE\n", 0, 2},
        {"a record right after", "0\nPOLYLINE\n0\nLINE\n", 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("ENTITIES", k.body));
        EXPECT_EQ(c->EntitiesSection()->GetCount(), k.sectionChildren);
        auto* poly = dynamic_cast<TPolyline*>(c->Entity(0));
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->VertexCount(), k.vertices);
    }
}

// The same codes mean different things by record: 71 and 72 are the mesh size on the polyline but
// the first two face indices on a vertex. FaceIndex counts from 0, so group 72 lands in
// FaceIndex[1], and a negative index keeps its sign.
TEST(CadDxfReader, VertexGroups)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOLYLINE\n71\n3\n72\n4\n43\n0.5\n40\n9\n"
                                                  "0\nVERTEX\n40\n1\n41\n2\n42\n-1\n70\n128\n71\n1\n72\n-2\n73\n3\n74\n4\n"
                                                  "0\nSEQEND\n"));
    auto* poly = static_cast<TPolyline*>(c->Entity(0));
    EXPECT_EQ(poly->MeshM, 3);
    EXPECT_EQ(poly->MeshN, 4);
    // The only vertex's width is the polyline's.
    EXPECT_EQ(poly->ConstantWidth, 1.0f);
    ASSERT_EQ(poly->VertexCount(), 1);
    const TVertexData v = poly->VertexInfo(0);
    EXPECT_EQ(v.StartWidth, 1.0f);
    EXPECT_EQ(v.EndWidth, 2.0f);
    EXPECT_EQ(v.Bulge, -1.0f);
    EXPECT_EQ(v.VertexFlags, 128);
    EXPECT_EQ(v.FaceIndex[1], -2);
    EXPECT_EQ(v.FaceIndex[3], 4);
}

// Depth is static and so shared by all loads. It must be back at 0 after the exception, or later
// reads would start with part of the allowance used up.
TEST(CadDxfReader, NestingIsCapped)
{
    TConverterRef c(new TConverter);
    c->Text = ReadFixture("deep_nesting.dxf");
    ASSERT_FALSE(c->Text.empty());
    try {
        c->Load();
        FAIL() << "no error";
    } catch (const EDxfReadError& e) {
        EXPECT_NE(std::string(e.what()).find(SReadNestedTooDeep), std::string::npos) << e.what();
    }
    EXPECT_EQ(TReadNesting::Depth(), 0);
    // Nesting within the cap reads.
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // Group 66 set to 1 makes each NEST record take the following ones as children, which gives 20
    // levels below the section. None is closed; the end of the text ends them all.
    for (int i = 0; i < 20; ++i)
        text += "0\nNEST\n66\n1\n";
    EXPECT_NO_THROW(LoadDxf(text));
}

// Blanks around the block name are trimmed, so " Door " is found as "Door", and the owner handle
// 1f is stored in capitals. The box encloses the only vertex at its own coordinates (3, 4); the
// base point (1, 2) is not subtracted.
TEST(CadDxfReader, BlocksAndPendingReferences)
{
    TConverterRef c = LoadDxf(Section("BLOCKS", "0\nBLOCK\n2\n Door \n10\n1\n20\n2\n70\n2\n330\n1f\n"
                                                "0\nVERTEX\n10\n3\n20\n4\n0\nENDBLK\n"
                                                "0\nBLOCK\n2\n*Paper_Space\n0\nENDBLK\n"));
    TBlock* door = c->FindBlockByName("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->BasePoint, MakePoint(1, 2, 0));
    EXPECT_EQ(door->BlockFlags, 2);
    EXPECT_EQ(door->OwnerName, "1F");
    EXPECT_TRUE(door->Complete);
    EXPECT_EQ(door->PendingCount, 0);
    EXPECT_EQ(door->Box, MakeBox(3, 4, 0, 3, 4, 0));
    EXPECT_EQ(door->GetEntityName(*c), "Door");
    EXPECT_EQ(door->AddedCount, 2); // the vertex and ENDBLK
    // Complete blocks take no more children.
    auto* late = new TVertex;
    // A refused entity stays with the caller, so it must be deleted here; had AddEntity taken it,
    // that delete would free it twice.
    EXPECT_FALSE(door->AddEntity(late));
    delete late;
    // An empty paper-space block is no paper block.
    EXPECT_FALSE(c->FindBlockByName("*Paper_Space")->IsPaperBlock);
}

} // namespace
} // namespace orvane::cad
