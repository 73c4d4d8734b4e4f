/*
 * Checks how blocks that name other drawings get them loaded, measured and walked. Each test
 * writes or names drawing files, loads a host whose BLOCKS section refers to them, and looks at
 * the block's Xref and the nested converter in its Image. Three outcomes are kept apart: a loaded
 * drawing, a missing or circular one that leaves a null Xref and a text with its path, and a file
 * of another kind that leaves an Xref without an Image.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Lines.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Xref.h"

#include "CadLoad.h"
#include "tests/support/Fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

// The stream closes on return, so the text is on disk before a converter reads it. Binary mode
// keeps the line ends as given.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string XrefBlock(const std::string& name, const std::string& path, int flags = 4)
{
    return "0\nBLOCK\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n1\n" + path + "\n10\n0\n20\n0\n0\nENDBLK\n";
}

const std::string RefDrawing = Section("ENTITIES", "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n") + "0\nEOF\n";

struct TWalk {
    TConverter* c = nullptr;
    std::vector<std::string> names;
    std::vector<TMatrix> matrices;
};

// The handler has no captures, so it reaches the result through the data pointer. Each matrix is
// copied during the call, as the walk may change it for the next entity. ExpandInserts stays on in
// the converter afterwards.
TWalk Walk(TConverter& c)
{
    TWalk walk;
    walk.c = &c;
    c.ExpandInserts = true;
    TDrawParams params;
    c.IterateEntities(params, [](void* data, TEntity& e) {
        auto* w = static_cast<TWalk*>(data);
        w->names.push_back(e.ClassRecordName());
        w->matrices.push_back(w->c->DrawParams->Matrix);
    }, &walk);
    return walk;
}

// The name is set before Load because references are looked for beside it. The text is handed
// over, so the file itself need not exist.
TConverterRef LoadAt(const std::string& file, const std::string& text)
{
    TConverterRef c(new TConverter);
    c->FileName = file;
    c->Text = text;
    c->Load();
    return c;
}

TEST(CadXref, ExternalDrawingIsWalkedWhereItsBlockIsInserted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string ref = dir.filePath("ref.dxf").toStdString();
    WriteFile(ref, RefDrawing);
    for (const int flags : {4, 32}) {
        TConverterRef c = LoadDxf(Section("BLOCKS", XrefBlock("REF", ref, flags)) +
                                  Section("ENTITIES", "0\nINSERT\n2\nREF\n10\n5\n20\n6\n"));
        TBlock* block = c->FindBlockByName("REF");
        ASSERT_NE(block, nullptr);
        ASSERT_NE(block->Xref, nullptr);
        EXPECT_EQ(block->Xref->XrefName, "ref");
        ASSERT_EQ(c->Xrefs.size(), 1u);
        EXPECT_EQ(c->Xrefs[0], block->Xref);
        // The line runs from (1,2) to (3,4). The insert at (5,6) moves its box to 6 to 8 across
        // and 8 to 10 up, and its start to (6,8).
        EXPECT_EQ(block->Box, MakeBox(1, 4, 0, 3, 2, 0));
        TBox box;
        c->Entity(0)->GetBox(box);
        EXPECT_EQ(box, MakeBox(6, 10, 0, 8, 8, 0));

        const TWalk walk = Walk(*c);
        ASSERT_EQ(walk.names, std::vector<std::string>{"LINE"});
        const TPoint p = TransformPoint({1, 2, 0}, walk.matrices[0]);
        EXPECT_FLOAT_EQ(p.X, 6);
        EXPECT_FLOAT_EQ(p.Y, 8);
    }
}

TEST(CadXref, DrawingNamedTwiceLoadsOnce)
{
    QTemporaryDir dir;
    const std::string ref = dir.filePath("ref.dxf").toStdString();
    WriteFile(ref, RefDrawing);
    int loads = 0;
    TConverterRef c(new TConverter);
    c->XrefLoader = [&](const std::string& path, TConverter& host) {
        ++loads;
        return LoadDxfXref(path, host);
    };
    c->Text = Section("BLOCKS", XrefBlock("R1", ref) + XrefBlock("R2", ref)) + "0\nEOF\n";
    c->Load();
    EXPECT_EQ(loads, 1);
    TXref* first = c->FindBlockByName("R1")->Xref;
    TXref* second = c->FindBlockByName("R2")->Xref;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Image.get(), second->Image.get());
    EXPECT_EQ(first->Image->RefCount, 3);
    // Loading again starts afresh.
    c->Load();
    // One more load, not two: the drawing is read again, but both blocks still share it.
    EXPECT_EQ(loads, 2);
}

TEST(CadXref, MissingDrawingShowsItsPath)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("nowhere/gone.dxf").toStdString();
    TConverterRef c = LoadDxf(Section("BLOCKS", XrefBlock("REF", missing)));
    TBlock* block = c->FindBlockByName("REF");
    ASSERT_NE(block, nullptr);
    // With no drawing to show, the block itself receives a single text, so an insert of it still
    // draws something.
    EXPECT_EQ(block->Xref, nullptr);
    ASSERT_EQ(block->GetCount(), 1);
    auto* text = dynamic_cast<TText*>(block->GetEntity(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, missing);
    EXPECT_FLOAT_EQ(text->Height, 0.2f);
}

TEST(CadXref, NameIsLookedForBesideTheDrawing)
{
    // The path of another machine: the file of that name beside the drawing
    // that names it is loaded.
    QTemporaryDir dir;
    WriteFile(dir.filePath("ref.dxf").toStdString(), RefDrawing);
    const std::string host = dir.filePath("host.dxf").toStdString();
    // The first path has backslashes, which must split folders from the name on every platform.
    // The host file is never written; only its folder counts.
    for (const std::string& path : {std::string("C:\\plans\\ref.dxf"), std::string("/no/such/folder/ref.dxf")}) {
        TConverterRef c = LoadAt(host, Section("BLOCKS", XrefBlock("REF", path)) + "0\nEOF\n");
        TBlock* block = c->FindBlockByName("REF");
        ASSERT_NE(block->Xref, nullptr) << path;
        EXPECT_EQ(block->Xref->XrefPath, dir.filePath("ref.dxf").toStdString());
    }
}

TEST(CadXref, DrawingsReferringToEachOtherLoadOnce)
{
    // A refers to B, B back to A: B's reference to A shows its path.
    const std::string a = test::Fixture("cad/xref_cycle_a.dxf");
    // The text comes separately, so the file name is what tells the converter which drawing this
    // is and lets B's reference back be recognised.
    TConverterRef c = LoadAt(a, ReadFixture("xref_cycle_a.dxf"));
    TBlock* b = c->FindBlockByName("B");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Xref, nullptr);
    TConverter& image = *b->Xref->Image;
    TBlock* back = image.FindBlockByName("A");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Xref, nullptr);
    ASSERT_EQ(back->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TText*>(back->GetEntity(0)), nullptr);
    // A's own line and B's line; B's insert of A draws its path.
    const TWalk walk = Walk(*c);
    EXPECT_EQ(walk.names, (std::vector<std::string>{"TEXT", "LINE", "LINE"}));

    // A drawing naming itself.
    QTemporaryDir dir;
    const std::string self = dir.filePath("self.dxf").toStdString();
    const std::string text = Section("BLOCKS", XrefBlock("ME", self)) + "0\nEOF\n";
    // The file is really written, so the null Xref below comes from the drawing naming itself and
    // not from a missing file.
    WriteFile(self, text);
    TConverterRef s = LoadAt(self, text);
    EXPECT_EQ(s->FindBlockByName("ME")->Xref, nullptr);
}

TEST(CadXref, LoaderIsTheConvertersOwn)
{
    QTemporaryDir dir;
    const std::string dwg = dir.filePath("part.DWG").toStdString();
    const std::string other = dir.filePath("notes.txt").toStdString();
    WriteFile(dwg, "not read here");
    WriteFile(other, "x");
    std::vector<std::string> asked;
    TConverterRef c(new TConverter);
    // Builds the nested drawing from RefDrawing and ignores the file's content, so a DWG path can
    // be tested without a DWG reader. The nested converter is prepared from its host before it
    // loads.
    c->XrefLoader = [&](const std::string& path, TConverter& host) -> TConverterRef {
        asked.push_back(path);
        TConverterRef nested(new TConverter);
        PrepareNestedConverter(host, *nested, path);
        nested->Text = RefDrawing;
        nested->Load();
        return nested;
    };
    c->Text = Section("BLOCKS", XrefBlock("D", dwg) + XrefBlock("T", other)) + "0\nEOF\n";
    c->Load();
    EXPECT_EQ(asked, std::vector<std::string>{dwg});
    ASSERT_NE(c->FindBlockByName("D")->Xref, nullptr);
    EXPECT_EQ(c->FindBlockByName("D")->Xref->XrefName, "part");
    // Another kind of file loads nothing and shows nothing.
    TBlock* t = c->FindBlockByName("T");
    ASSERT_NE(t->Xref, nullptr);
    EXPECT_EQ(t->Xref->Image, nullptr);
    EXPECT_TRUE(IsBadBox(t->Xref->Box));
}

// The file exists but has a coordinate that is no number. Unlike a missing drawing, this is not
// replaced by a text: the nested error passes through the host's Load.
TEST(CadXref, NestedReadErrorEndsTheLoad)
{
    QTemporaryDir dir;
    const std::string bad = dir.filePath("bad.dxf").toStdString();
    WriteFile(bad, Section("ENTITIES", "0\nLINE\n10\nxyz\n") + "0\nEOF\n");
    EXPECT_THROW(LoadDxf(Section("BLOCKS", XrefBlock("REF", bad))), EDxfReadError);
}

} // namespace
} // namespace orvane::cad
