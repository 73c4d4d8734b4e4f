/*
 * Checks the converter's model as a whole: tables and their lookups, header variables, layouts,
 * viewports, extents, walks over the entities, and the bookkeeping of sections. The usual path is
 * to load a short DXF text and then look at the objects it left behind; a few tests build objects
 * by hand where a file would add nothing. Several results depend on order, because the converter
 * keeps answers once given and ComputeExtents can remove an empty paper layout. Many objects are
 * linked by plain pointers, so the tests also pin down who owns what and what survives when a
 * section or table is replaced.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Viewport.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::cad {
namespace {

TEST(CadModel, LayerTableMadeOnDemandInTables)
{
    // The text has no TABLES section, so both the section and its layer table have to be created
    // when the vertex names its layer.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVERTEX\n8\nWalls\n"));
    ASSERT_NE(c->Layers, nullptr);
    ASSERT_EQ(c->TablesSection()->GetCount(), 1);
    EXPECT_EQ(c->TablesSection()->GetEntity(0), c->Layers);
    ASSERT_EQ(c->SectionCount(TConverter::siLayers), 1);
    EXPECT_EQ(c->LayerAt(0)->Name, "Walls");
    EXPECT_TRUE(c->LayerAt(0)->Used);
    // Compared by address: a layer without a line type of its own shares one continuous pattern.
    EXPECT_EQ(c->LayerAt(0)->Lines, &ContinuousLines());
    EXPECT_EQ(c->Entity(0)->Layer, c->LayerAt(0));
}

TEST(CadModel, LayerNamesDifferingInCaseResolveToTheLastOne)
{
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYER\n2\nwalls\n0\nLAYER\n2\nWALLS\n")) +
                              Section("ENTITIES", "0\nVERTEX\n8\nWalls\n0\nVERTEX\n8\nwalls\n"));
    // Both entries stay in the table; only the lookup prefers the later one, even for "walls",
    // which matches the first exactly.
    ASSERT_EQ(c->SectionCount(TConverter::siLayers), 2);
    EXPECT_EQ(c->Entity(0)->Layer, c->LayerAt(1));
    EXPECT_EQ(c->Entity(1)->Layer, c->LayerAt(1));
}

TEST(CadModel, StylesMadeOnDemandAndLineTypesFirstMatch)
{
    TConverterRef c = LoadDxf(Section("TABLES", Table("LTYPE", "0\nLTYPE\n2\nDash\n49\n1\n49\n-0.5\n"
                                                               "0\nLTYPE\n2\nDASH\n49\n2\n49\n-1\n")));
    // Line types go the other way from layers: both entries match when case is ignored, and the
    // first is taken.
    TLineType* first = c->FindLineType("dash");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "Dash");
    EXPECT_EQ(first->Lines->TickCount(), 2);
    // A lookup of line type lines gives null for an unknown name, whereas GetStyle below makes the
    // missing style.
    EXPECT_EQ(c->LineTypeLines("nothing"), nullptr);
    TStyle* s = c->GetStyle("Notes");
    EXPECT_EQ(c->GetStyle("NOTES"), s);
    EXPECT_EQ(s->FontFile, "txt");
    // Asking twice in different case made one style, not two.
    EXPECT_EQ(c->SectionCount(TConverter::siStyles), 1);
    EXPECT_EQ(c->SectionCount(TConverter::siBlockRecords), 0);
    EXPECT_EQ(c->BlockRecordName(1), "");
}

TEST(CadModel, TileModeTable)
{
    // Paper space needs both tile mode 0 and a paper layout. In the last case ComputeExtents finds
    // the paper layout empty and removes it first, so the same header gives 0.
    struct Case {
        const char* what;
        std::string header;
        bool computeFirst;
        int want;
    } cases[] = {
        {"tile mode 0, model and paper layouts", "9\n$TILEMODE\n70\n0\n", false, 1},
        {"tile mode 1", "9\n$TILEMODE\n70\n1\n", false, 0},
        {"missing", "9\n$ACADVER\n1\nAC1015\n", false, 0},
        {"asked after the empty paper layout went", "9\n$TILEMODE\n70\n0\n", true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("HEADER", k.header));
        if (k.computeFirst)
            c->ComputeExtents();
        EXPECT_EQ(c->PaperSpaceMode(), k.want);
        // The answer is kept.
        c->Layouts.push_back(new TLayout(false));
        // The layout just added would turn the last case into 1 if the mode were worked out again.
        EXPECT_EQ(c->PaperSpaceMode(), k.want);
    }
}

// A missing or zero scale reads as 1, so line type patterns are never scaled down to nothing.
TEST(CadModel, LineTypeScaleTable)
{
    struct Case {
        const char* what;
        std::string header;
        long double want;
    } cases[] = {
        {"missing", "9\n$ACADVER\n1\nAC1015\n", 1.0L},
        {"zero", "9\n$LTSCALE\n40\n0\n", 1.0L},
        {"2.5", "9\n$LTSCALE\n40\n2.5\n", 2.5L},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("HEADER", k.header));
        EXPECT_DOUBLE_EQ(double(c->GetLTScale()), double(k.want));
    }
    // The text loads without complaint; the decimal comma fails only when the scale is asked for
    // and converted.
    TConverterRef comma = LoadDxf(Section("HEADER", "9\n$LTSCALE\n40\n2,5\n"));
    EXPECT_THROW(comma->GetLTScale(), EConvertError);
}

TEST(CadModel, HeaderLookup)
{
    // The name is searched in the whole text: a text value that holds it
    // comes first, and the pairs after it decide.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nTEXT\n1\nsee $DIMSCALE\n40\n7\n0\nLINE\n") +
                              Section("HEADER", "9\n$DIMSCALE\n40\n3\n9\n$TILEMODE\n70\n0\n"));
    EXPECT_EQ(c->FindHeaderVar("$DIMSCALE", 40), "7");
    EXPECT_EQ(c->FindHeaderVar("$TILEMODE", 70), "0");
    // The next variable ends the search.
    EXPECT_EQ(c->FindHeaderVar("$TILEMODE", 40), "");
    EXPECT_EQ(c->FindHeaderVar("$NOTTHERE", 70), "");
    // Answers, misses too, are kept until the next load.
    c->Text = "9\n$NOTTHERE\n70\n5\n";
    // The new text has the variable, but the miss found earlier is still the answer until Load
    // clears it.
    EXPECT_EQ(c->FindHeaderVar("$NOTTHERE", 70), "");
    c->Load();
    EXPECT_EQ(c->FindHeaderVar("$NOTTHERE", 70), "5");
}

TEST(CadModel, EntityNames)
{
    // Group codes may have leading blanks, and a record name keeps the case it has in the file, so
    // "line" comes back in lower case. SEQEND closes the polyline and is not an entity of its own.
    TConverterRef c = LoadDxf(Section("ENTITIES", "  0\nLWPOLYLINE\n8\nA\n0\nline\n0\nPOLYLINE\n66\n1\n0\nSEQEND\n"));
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 3);
    EXPECT_EQ(c->Entity(0)->GetEntityName(*c), "LWPOLYLINE");
    EXPECT_EQ(c->Entity(1)->GetEntityName(*c), "line");
    EXPECT_EQ(c->Entity(2)->GetEntityName(*c), "POLYLINE");
    // Made by the model: named after the class.
    TPolyline made;
    EXPECT_EQ(made.GetEntityName(*c), "POLYLINE");
    TEntity plain;
    EXPECT_EQ(plain.GetEntityName(*c), "ENTITY");
    TTable named;
    named.Name = "LAYER";
    EXPECT_EQ(named.GetEntityName(*c), "LAYER");
    EXPECT_EQ(c->EntitiesSection()->GetEntityName(*c), "ENTITIES");
}

// Reports its own destruction through a flag outside the object, which can still be read once the
// object is gone. The flag has to outlive the converter.
struct TDestroyWatch : TConverter {
    bool* destroyed;
    explicit TDestroyWatch(bool* flag) : destroyed(flag) {}
    ~TDestroyWatch() override { *destroyed = true; }
};

TEST(CadModel, ReleasingTheLastReferenceDuringALoadEndsIt)
{
    bool destroyed = false;
    // A plain pointer, because a TConverterRef would hold a reference of its own and the release
    // in the callback would not be the last.
    auto* c = new TDestroyWatch(&destroyed);
    c->Text = Section("ENTITIES", "0\nVERTEX\n0\nVERTEX\n0\nVERTEX\n0\nVERTEX\n");
    int progress = 0;
    c->OnProgress = [&](TConverter& self) {
        // Load is still running on this object, so destruction has to wait until the read has
        // unwound. After Load returns the pointer must not be used.
        if (++progress == 3)
            self.Release();
    };
    c->Load();
    EXPECT_TRUE(destroyed);
    // The read stopped at the next pair: two more records at most.
    EXPECT_LE(progress, 6);

    destroyed = false;
    auto* d = new TDestroyWatch(&destroyed);
    // A new converter starts with one reference: the count goes 1, 2, 1, 0, and only the last step
    // destroys it.
    d->AddRef();
    d->Release();
    EXPECT_FALSE(destroyed);
    d->Release();
    EXPECT_TRUE(destroyed);
}

TEST(CadModel, Layouts)
{
    TConverterRef c(new TConverter);
    // A new converter has a model and a paper layout before anything is loaded.
    ASSERT_EQ(c->LayoutCount(), 2);
    EXPECT_EQ(c->Layout(0)->LayoutName, "Model");
    EXPECT_EQ(c->Layout(1)->BlockName, "*PAPER_SPACE");
    EXPECT_EQ(c->Layout(2), nullptr);
    EXPECT_EQ(c->Layout(-1), nullptr);
    auto* extra = new TLayout(false);
    // A bad box is what marks a layout as empty.
    extra->BoxIsBad = true;
    c->AddLayout(extra);
    // With false one of the three layouts goes; with true the paper layout goes as well and only
    // Model is left.
    c->RemoveEmptyLayouts(false);
    EXPECT_EQ(c->LayoutCount(), 2);
    c->RemoveEmptyLayouts(true);
    ASSERT_EQ(c->LayoutCount(), 1);
    EXPECT_EQ(c->Layout(0)->LayoutName, "Model");
    // A paper layout on a list without one: the new layout goes to item 1.
    auto* paper = new TLayout(false);
    c->SetPaperLayout(paper);
    EXPECT_EQ(c->Layout(1), paper);
}

TEST(CadModel, LayoutRegistersByItsOwnerBlockRecord)
{
    // A layout finds its block in two steps: group 330 holds the handle of a block record, and the
    // record's name leads to the block. Handles are hexadecimal, so "1F" is looked up as 0x1F.
    const std::string text =
        Section("TABLES", Table("BLOCK_RECORD", "0\nBLOCK_RECORD\n5\n1F\n2\n*Paper_Space0\n"
                                               "0\nBLOCK_RECORD\n5\n20\n2\n*Model_Space\n")) +
        Section("BLOCKS", "0\nBLOCK\n2\n*Paper_Space0\n0\nVERTEX\n10\n4\n20\n5\n0\nENDBLK\n") +
        Section("OBJECTS", "0\nLAYOUT\n1\nSheet\n330\n1F\n0\nLAYOUT\n1\nMy model\n330\n20\n");
    TConverterRef c = LoadDxf(text);
    EXPECT_EQ(c->BlockRecordName(0x1F), "*PAPER_SPACE0");
    // The layout owned by *Model_Space takes over item 0 instead of adding one. *Paper_Space0 is
    // not the standard paper block, so its layout becomes a third item.
    ASSERT_EQ(c->LayoutCount(), 3);
    EXPECT_EQ(c->Layout(0)->LayoutName, "My model");
    TLayout* sheet = c->Layout(2);
    EXPECT_EQ(sheet->LayoutName, "Sheet");
    ASSERT_NE(sheet->Block, nullptr);
    EXPECT_TRUE(sheet->Block->IsPaperBlock);
    EXPECT_FALSE(sheet->BoxIsBad);
    // The box is that of the block's only vertex, and it is there after the load without a call to
    // ComputeExtents.
    EXPECT_EQ(sheet->Box, MakeBox(4, 5, 0, 4, 5, 0));
    // The OBJECTS section kept nothing of the layouts.
    EXPECT_EQ(c->Root->GetEntity(c->Root->GetCount() - 1)->GetCount(), 0);
}

TEST(CadModel, LayoutInsideATableIsOwnedOnce)
{
    // Layouts belong to the converter wherever they turn up. If the table or the block kept them
    // as well, two owners would free the same object. Neither names an owner record, so each takes
    // the paper place in turn and the later one remains.
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYOUT\n1\nStray\n")) +
                              Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nLAYOUT\n1\nStray2\n0\nENDBLK\n"));
    EXPECT_EQ(c->SectionCount(TConverter::siLayers), 0);
    EXPECT_EQ(c->LayoutCount(), 2);
    EXPECT_EQ(c->Layout(1)->LayoutName, "Stray2");
}

// Number 0 belongs to the smallest handle, but the rest are not sorted. A new viewport gets the
// next free number and changes places with number 0 if its handle is smaller. For 9, 12, 5: 9 has
// 0, 12 gets 1, then 5 would get 2 and swaps with 9, which gives 2, 1, 0.
TEST(CadModel, ViewportNumbersGoToTheSmallestHandleFirst)
{
    struct Case {
        std::vector<int64_t> handles;
        std::vector<int> numbers;
    } cases[] = {
        {{5}, {0}},
        {{5, 9, 12}, {0, 1, 2}},
        {{9, 5}, {1, 0}},
        {{9, 12, 5}, {2, 1, 0}},
        {{9, 5, 3, 12}, {1, 2, 0, 3}},
    };
    for (const Case& k : cases) {
        // Numbering is the same in a block and in a table; only a block enters itself as the
        // viewport's owner block.
        for (bool inBlock : {false, true}) {
            std::unique_ptr<TGroup> owner;
            if (inBlock)
                owner = std::make_unique<TBlock>();
            else
                owner = std::make_unique<TTable>();
            std::vector<TViewport*> vps;
            for (int64_t h : k.handles) {
                auto* v = new TViewport;
                v->Handle = h;
                ASSERT_TRUE(owner->AddEntity(v));
                // Borrowed: the owner took the viewport over in AddEntity, so the pointers are
                // good only while it lives.
                vps.push_back(v);
            }
            for (size_t i = 0; i < vps.size(); ++i) {
                EXPECT_EQ(vps[i]->Number, k.numbers[i]) << "viewport " << i;
                EXPECT_EQ(vps[i]->OwnerBlock, inBlock ? owner.get() : nullptr);
            }
        }
    }
}

// Appends to the caller's list, which therefore has to be cleared between calls.
void CollectCorners(void* data, const TPoint& p)
{
    static_cast<std::vector<TPoint>*>(data)->push_back(p);
}

TEST(CadModel, BoxCorners)
{
    TCustomVertex v;
    v.Point = {1, 2, 3};
    std::vector<TPoint> corners;
    // The return value does not say whether corners were reported: it is false here and the eight
    // corners still arrive, all in one point.
    EXPECT_FALSE(v.EnumBoxCorners(true, CollectCorners, &corners));
    EXPECT_EQ(corners.size(), 8u);
    TGroup g;
    g.Box = MakeBox(0, 4, -1, 2, 1, 5);
    corners.clear();
    g.EnumBoxCorners(true, CollectCorners, &corners);
    // The order is part of the contract: two opposite corners of the box come first, then the
    // other six.
    const std::vector<TPoint> want = {{0, 4, -1}, {2, 1, 5}, {0, 4, 5}, {0, 1, -1},
                                      {0, 1, 5},  {2, 4, -1}, {2, 4, 5}, {2, 1, -1}};
    EXPECT_EQ(corners, want);
    corners.clear();
    g.EnumBoxCorners(false, CollectCorners, &corners);
    EXPECT_EQ(corners.size(), 2u);
    corners.clear();
    // A plain entity has no box, so the callback is not called at all.
    TEntity none;
    none.EnumBoxCorners(true, CollectCorners, &corners);
    EXPECT_TRUE(corners.empty());
}

TEST(CadModel, InViewTable)
{
    TConverterRef c(new TConverter);
    TDrawParams params;
    // Maps (x, y) to (2x + 10, 2y). So (0,1) becomes (10,2) and lies in the view box from (10,0)
    // to (15,5), (3,1) becomes (16,2) and lies outside, and (0,0) lands on the corner (10,0),
    // which counts as inside.
    params.Matrix = ScaleTranslateMatrix({2, 2, 1}, {10, 0, 0});
    // The view test takes its matrix from DrawParams, which is normally set by a walk; here there
    // is none.
    c->DrawParams = &params;
    TCustomVertex v;
    struct Case {
        const char* what;
        TPoint at;
        bool boxSet;
        bool want;
    } cases[] = {
        {"no view box", {100, 100, 0}, false, true},
        {"inside after the matrix", {0, 1, 0}, true, true},
        {"outside after the matrix", {3, 1, 0}, true, false},
        {"on the edge", {0, 0, 0}, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        v.Point = k.at;
        c->ViewBoxSet = k.boxSet;
        // Filled in even for the case without a view box, to show that the flag decides and not
        // the box.
        c->ViewBox = MakeBox(10, 5, 0, 15, 0, 0);
        EXPECT_EQ(v.IsInView(*c), k.want);
    }
    TEntity boxless;
    c->ViewBoxSet = true;
    // Without a box there is nothing to compare, and the entity counts as out of view.
    EXPECT_FALSE(boxless.IsInView(*c));
}

void CollectEntities(void* data, TEntity& e)
{
    static_cast<std::vector<TEntity*>*>(data)->push_back(&e);
}

TEST(CadModel, WalkTakesTheConvertersSpace)
{
    // Group 67 puts the second vertex in paper space, so a walk sees either the first and third or
    // the second alone.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nVERTEX\n10\n1\n0\nVERTEX\n67\n1\n0\nVERTEX\n10\n3\n"));
    TDrawParams params;
    // Values that differ from the starting ones, to show that a walk resets the parameters it is
    // given.
    params.InsertColor = 5;
    params.ScaleX = 3;
    std::vector<TEntity*> seen;
    c->IterateEntities(params, CollectEntities, &seen);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], c->Entity(0));
    EXPECT_EQ(seen[1], c->Entity(2));
    EXPECT_EQ(params.InsertColor, clByLayer);
    EXPECT_EQ(params.ScaleX, 0);
    // The pointer remains after the walk, so the parameters must live as long as anything may
    // still read them.
    EXPECT_EQ(c->DrawParams, &params);
    c->PaperSpace = true;
    seen.clear();
    c->IterateEntities(params, CollectEntities, &seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c->Entity(1));

    // A block's children take the block's space for the walk and keep their own.
    TBlock block;
    auto* child = new TCustomVertex;
    child->PaperSpace = false;
    block.AddEntity(child);
    // Block and child now disagree. The converter is still in paper space from above, so the child
    // is reached only if it takes the block's space.
    block.PaperSpace = true;
    seen.clear();
    bool spaceDuringWalk = false;
    c->IterateContainer(block, [](void* data, TEntity& e) { *static_cast<bool*>(data) = e.PaperSpace; },
                        &spaceDuringWalk);
    EXPECT_TRUE(spaceDuringWalk);
    EXPECT_FALSE(child->PaperSpace);
    c->PaperSpace = false;
    spaceDuringWalk = false;
    // The converter is back in model space and the block is in paper space: the callback, which
    // would set the flag, must not run.
    c->IterateContainer(block, [](void* data, TEntity&) { *static_cast<bool*>(data) = true; }, &spaceDuringWalk);
    EXPECT_FALSE(spaceDuringWalk);
}

// Does nothing, but an entity needs a draw handler to count towards the extents.
void NoDraw(void*, TEntity&) {}

TEST(CadModel, ExtentsTakeDrawnEntitiesOnVisibleLayers)
{
    // Both layers are switched off by a negative colour. The vertex at 100 on Off is left out, but
    // the one at -4 on layer 0 still counts, since layer 0 is exempt. The paper vertex at (9,9)
    // goes to the other layout.
    TConverterRef c = LoadDxf(
        Section("TABLES", Table("LAYER", "0\nLAYER\n2\nOff\n62\n-3\n0\nLAYER\n2\n0\n62\n-3\n")) +
        Section("ENTITIES", "0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n5\n20\n-2\n0\nVERTEX\n8\nOff\n10\n100\n"
                            "0\nVERTEX\n8\n0\n10\n-4\n0\nVERTEX\n67\n1\n10\n9\n20\n9\n0\nVERTEX\n10\n50\n"));
    // Stops before the sixth vertex: without a handler it is not drawn, and its X of 50 must not
    // show up in the box.
    for (int i = 0; i < 5; ++i)
        c->Entity(i)->OnDraw = NoDraw;
    c->ComputeExtents();
    ASSERT_EQ(c->LayoutCount(), 2);
    EXPECT_EQ(c->Layout(0)->Box, MakeBox(-4, 1, 0, 5, -2, 0));
    EXPECT_EQ(c->Layout(1)->Box, MakeBox(9, 9, 0, 9, 9, 0));
    // Nothing in paper space: the paper layout goes.
    TConverterRef m = LoadDxf(Section("ENTITIES", "0\nVERTEX\n10\n1\n"));
    m->Entity(0)->OnDraw = NoDraw;
    m->ComputeExtents();
    // Computing the extents changes the layout list, so indexes taken before the call may no
    // longer hold.
    EXPECT_EQ(m->LayoutCount(), 1);
}

TEST(CadModel, ClearEmptiesTheModelForANewLoad)
{
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYER\n2\nA\n")) +
                              Section("ENTITIES", "0\nVERTEX\n8\nA\n") + Section("OBJECTS", "0\nX\n"));
    ASSERT_EQ(c->Root->GetCount(), 3);
    c->Text = Section("ENTITIES", "0\nVERTEX\n8\nB\n");
    c->Load();
    // Load empties the model first: neither the three old sections nor layer A may survive into
    // the new one.
    EXPECT_EQ(c->Root->GetCount(), 1);
    EXPECT_EQ(c->SectionCount(TConverter::siLayers), 1);
    EXPECT_EQ(c->LayerAt(0)->Name, "B");
    EXPECT_EQ(c->EntityCount, 2);
}

TEST(CadModel, GetSectionAndSetSection)
{
    TConverterRef c(new TConverter);
    // An index outside the range gives null or a count of 0 rather than an error.
    EXPECT_EQ(c->GetSection(7), nullptr);
    EXPECT_EQ(c->GetSection(-1), nullptr);
    EXPECT_EQ(c->SectionCount(3), 0);
    TTable table;
    // The place for the entities takes only an object of its own class, and a plain table is
    // refused with a bad cast.
    EXPECT_THROW(c->SetSection(TConverter::siEntities, &table), std::bad_cast);
    c->SetSection(TConverter::siLTypes, &table);
    EXPECT_EQ(c->GetSection(3), &table);
    // Storing at an index out of range is ignored.
    c->SetSection(9, &table);
    // The table is a local that goes before the converter does, so the converter must forget it
    // first.
    c->SetSection(TConverter::siLTypes, nullptr);
}

TEST(CadModel, TableEntries)
{
    TConverterRef c = LoadDxf(Section(
        "TABLES",
        Table("LTYPE", "0\nLTYPE\n2\nDots\n49\n0\n49\n-0.25\n") +
            Table("LAYER", "0\nLAYER\n2\nL1\n62\n-5\n6\nDots\n70\n0\n0\nLAYER\n2\nL2\n62\n3\n70\n1\n"
                           "0\nLAYER\n2\nL3\n62\n256\n") +
            Table("STYLE", "0\nSTYLE\n2\nS1\n3\nromans.shx\n40\n2\n0\nSTYLE\n2\nS2\n1000\n Courier \n"
                           "0\nSTYLE\n2\nS3\n") +
            Table("VPORT", "0\nVPORT\n2\n*Active\n16\n1\n26\n0\n36\n1\n51\n30\n"
                           "0\nVPORT\n2\n*ACTIVE\n16\n0\n26\n5\n")));
    const TLayer* l1 = c->LayerAt(0);
    // The sign of group 62 is the on/off switch and the rest is the colour: -5 gives colour 5 and
    // a hidden layer.
    EXPECT_EQ(l1->Pen.Color, ColorFromIndex(5));
    EXPECT_TRUE(l1->Hidden());
    EXPECT_FALSE(l1->GetVisible());
    EXPECT_EQ(l1->Lines, c->LineTypeLines("DOTS"));
    // L2 has a positive colour; here it is the flag in group 70 that hides it.
    EXPECT_TRUE(c->LayerAt(1)->Hidden());
    EXPECT_EQ(c->LayerAt(2)->Pen.Color, clByLayer);
    EXPECT_TRUE(c->LayerAt(2)->GetVisible());
    // The face name is the font file without its extension, else the trimmed text of group 1000,
    // else Arial.
    EXPECT_EQ(c->GetStyle("s1")->FaceName, "romans");
    EXPECT_EQ(c->GetStyle("s1")->FixedHeight, 2.0f);
    EXPECT_EQ(c->GetStyle("s2")->FaceName, "Courier");
    EXPECT_EQ(c->GetStyle("s3")->FaceName, "Arial");
    // Only the first entry of the table sets the view; the second *ACTIVE with direction (0,5) has
    // no effect.
    EXPECT_EQ(c->ViewDir, MakePoint(1, 0, 1));
    EXPECT_EQ(c->ViewTwist, 30.0f);
    EXPECT_TRUE(c->View3D);
    // A first entry other than the active view leaves the view alone.
    TConverterRef d = LoadDxf(Section("TABLES", Table("VPORT", "0\nVPORT\n2\nOther\n0\nVPORT\n2\n*ACTIVE\n16\n1\n")));
    EXPECT_EQ(d->ViewDir, MakePoint(0, 0, 1));
    EXPECT_FALSE(d->View3D);
    // An active view without a direction ends the load.
    TConverterRef z(new TConverter);
    z->Text = Section("TABLES", Table("VPORT", "0\nVPORT\n2\n*ACTIVE\n16\n0\n26\n0\n36\n0\n")) + "0\nEOF\n";
    // Caught by hand because the message matters: the text of the zero division has to survive
    // inside the read error.
    try {
        z->Load();
        FAIL() << "no error";
    } catch (const EDxfReadError& e) {
        EXPECT_NE(std::string(e.what()).find(SFloatZeroDivide), std::string::npos) << e.what();
    }
}

TEST(CadModel, HiddenLayerHidesItsEntities)
{
    // Each of the first two vertices is hidden for its own reason, one by its layer and one by its
    // own group 60. The third has neither.
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYER\n2\nF\n70\n1\n")) +
                              Section("ENTITIES", "0\nVERTEX\n8\nF\n0\nVERTEX\n60\n1\n0\nVERTEX\n"));
    EXPECT_FALSE(c->Entity(0)->GetVisible());
    EXPECT_FALSE(c->Entity(1)->GetVisible());
    EXPECT_TRUE(c->Entity(2)->GetVisible());
    // Showing the layer later does not show the entity: the file's flag decides.
    c->LayerAt(0)->SetVisible(true);
    EXPECT_FALSE(c->Entity(0)->GetVisible());
}

TEST(CadModel, TextBytesHint)
{
    TConverterRef c(new TConverter);
    c->CountTextBytes("\xC4\xF0\x80\xAF\xB0\x41");
    // Six bytes give 2 high and 2 low, so two of them count as neither.
    EXPECT_EQ(c->HighChars, 2);
    EXPECT_EQ(c->LowChars, 2);
    // A tie is not enough for OEM text. The counts add up over calls, and the single byte below
    // tips the balance.
    EXPECT_FALSE(c->IsOemText());
    c->CountTextBytes("\x81");
    EXPECT_TRUE(c->IsOemText());
    // With nothing loaded the total is 1 and not 0, so position divided by total is always defined
    // here.
    EXPECT_EQ(c->ProgressTotal(), 1);
    EXPECT_EQ(c->ProgressPosition(), 0);
}

// ---- faults of the section bookkeeping ----

TEST(CadModel, EntitiesBeforeTablesKeepTheirLayers)
{
    TConverterRef c = LoadFixture("entities_before_tables.dxf");
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 2);
    // The layers made for the entities moved with their table into TABLES.
    ASSERT_NE(c->Entity(0)->Layer, nullptr);
    EXPECT_EQ(c->Entity(0)->Layer->Name, "Walls");
    EXPECT_EQ(c->Entity(1)->Layer->Name, "Doors");
    // The table made on demand is kept beside the file's own, because the entities still point to
    // the layers in it.
    EXPECT_EQ(c->TablesSection()->GetCount(), 2);
    EXPECT_EQ(c->TablesSection()->GetEntity(0)->GetCount(), 2);
    // The file's own LAYER table came later and is the table now.
    EXPECT_EQ(c->LayerAt(0)->Pen.Color, ColorFromIndex(1));
    // Lookups now go to the file's table, while an entity read earlier keeps its layer from the
    // first one: same name, different objects.
    EXPECT_EQ(c->GetLayer("walls"), c->LayerAt(0));
}

TEST(CadModel, RepeatedSectionsKeepEverything)
{
    TConverterRef c = LoadFixture("repeated_sections.dxf");
    EXPECT_EQ(c->Root->GetCount(), 6);
    // The later section of each name holds the children of both.
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 2);
    // The children taken over from the earlier section come before those of the later one, so file
    // order is kept.
    EXPECT_EQ(c->Entity(0)->Layer->Name, "A");
    EXPECT_EQ(c->Entity(1)->Layer->Name, "C");
    ASSERT_EQ(c->BlocksSection()->GetCount(), 2);
    EXPECT_NE(c->FindBlockByName("B1"), nullptr);
    EXPECT_NE(c->FindBlockByName("B2"), nullptr);
    // Block names are matched with case, unlike layers and styles.
    EXPECT_EQ(c->FindBlockByName("b2"), nullptr);
    EXPECT_EQ(c->TablesSection()->GetCount(), 2);
    // The style is found in the merged table, not made anew.
    EXPECT_EQ(c->GetStyle("S"), c->GetSection(TConverter::siStyles)->GetEntity(0));
    // The earlier sections stay in the root, empty.
    EXPECT_EQ(c->Root->GetEntity(0)->GetCount(), 0);
    EXPECT_EQ(c->Root->GetEntity(3), c->TablesSection());
}

TEST(CadModel, SectionRefusedByItsParentIsStillReplacedCleanly)
{
    // FOO refuses the ENTITIES section it holds; the converter keeps it, and
    // the later ENTITIES section takes its vertex.
    TConverterRef c = LoadDxf("0\nFOO\n66\n1\n" + Section("ENTITIES", "0\nVERTEX\n10\n1\n") + "0\nSEQEND\n" +
                              Section("ENTITIES", "0\nVERTEX\n10\n2\n"));
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 2);
    // The vertex taken over comes first. The cast is unchecked and relies on both records being
    // vertices.
    EXPECT_EQ(static_cast<TCustomVertex*>(c->Entity(0))->Point.X, 1.0f);
    EXPECT_EQ(c->Root->GetCount(), 2); // FOO and the later section
}

TEST(CadModel, SectionNestedInItsNamesake)
{
    // The inner ENTITIES is read while the outer one still reads: the outer
    // one is not freed under its own read.
    TConverterRef c = LoadDxf("0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nSECTION\n2\nENTITIES\n0\nVERTEX\n"
                              "0\nENDSEC\n0\nVERTEX\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(c->Root->GetCount(), 1);
    TEntity* outer = c->Root->GetEntity(0);
    EXPECT_NE(outer, c->EntitiesSection());
    // The outer vertex that had been read when the inner section began, and the inner section's
    // own.
    EXPECT_EQ(c->EntitiesSection()->GetCount(), 2);
    EXPECT_EQ(outer->GetCount(), 2); // the later vertex and the inner section
}

} // namespace
} // namespace orvane::cad
