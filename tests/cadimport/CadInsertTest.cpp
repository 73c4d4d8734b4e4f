/*
 * Loads small DXF texts into a converter and checks how an insert places, colours, layers and
 * expands its block. A load links an insert to its block by name. If the block comes later in the
 * text, the link stays pending until a box is asked for. Box and matrix checks read the loaded
 * insert directly, while the walk tests go through IterateEntities, which keeps the current matrix
 * and insert in DrawParams for the callback. Colour and layer checks mostly build inserts by hand
 * and chain them outwards through Parent.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/TableEntries.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

void ExpectNear(const TPoint& got, const TPoint& want)
{
    EXPECT_NEAR(got.X, want.X, 1e-5);
    EXPECT_NEAR(got.Y, want.Y, 1e-5);
    EXPECT_NEAR(got.Z, want.Z, 1e-5);
}

// Gives null when the entity is of another class, so a test can tell a wrong type from a wrong
// value.
TInsert* InsertAt(TConverter& c, int index)
{
    return dynamic_cast<TInsert*>(c.Entity(index));
}

TEST(CadInsert, ScaleRotationAndBasePoint)
{
    // The order of the steps shows in the numbers: vertex (2,1) less base point (1,1) is (1,0),
    // scaled by 2 it is (2,0), turned by 90 degrees (0,2), and moved to (10,20) it lands on
    // (10,22).
    TConverterRef c = LoadDxf(
        Section("BLOCKS", "0\nBLOCK\n2\nB\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nENDBLK\n") +
        Section("ENTITIES", "0\nINSERT\n2\nB\n10\n10\n20\n20\n41\n2\n42\n2\n50\n90\n"));
    TInsert* ins = InsertAt(*c, 0);
    ASSERT_NE(ins, nullptr);
    ASSERT_EQ(ins->Block, c->FindBlockByName("B"));
    ExpectNear(TransformPoint({2, 1, 0}, ins->Matrix), {10, 22, 0});
    ExpectNear(TransformPoint({1, 1, 0}, ins->Matrix), {10, 20, 0});
    TBox box;
    ins->GetBox(box);
    // The block is a horizontal segment, so after the quarter turn the box has no width: both ends
    // lie at X 10.
    EXPECT_NEAR(box.Left, 10, 1e-5);
    EXPECT_NEAR(box.Right, 10, 1e-5);
    EXPECT_NEAR(box.Bottom, 20, 1e-5);
    EXPECT_NEAR(box.Top, 22, 1e-5);
    EXPECT_NEAR(ins->RotCos, 0, 1e-12);
    EXPECT_NEAR(ins->RotSin, 1, 1e-12);
    // An insert without a layer is on layer 0.
    ASSERT_NE(ins->Layer, nullptr);
    EXPECT_EQ(ins->Layer->Name, "0");
    EXPECT_EQ(ins->GetEntityName(*c), "INSERT B");
    // The converter is held only while the block is still to be found; a resolved insert has let
    // go of it.
    EXPECT_EQ(ins->Converter, nullptr);
}

TEST(CadInsert, ExtrusionCarriesTheInsertIntoItsPlane)
{
    // Neither a base point nor a scale is given and the insertion point is the origin, so the
    // extrusion alone decides the result.
    TConverterRef c = LoadDxf(Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nVERTEX\n10\n1\n0\nENDBLK\n") +
                              Section("ENTITIES", "0\nINSERT\n2\nB\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n-1\n"));
    // Seen from below, X runs the other way.
    ExpectNear(TransformPoint({1, 0, 0}, InsertAt(*c, 0)->Matrix), {-1, 0, 0});
}

TEST(CadInsert, ForwardBlockCompletesOnFirstBox)
{
    const std::string blocks =
        Section("BLOCKS", "0\nBLOCK\n2\nOUTER\n0\nVERTEX\n10\n0\n0\nINSERT\n2\nINNER\n10\n5\n20\n5\n0\nENDBLK\n"
                          "0\nBLOCK\n2\nINNER\n0\nVERTEX\n10\n1\n20\n1\n0\nENDBLK\n");
    // With no ENTITIES section nothing asks for a box, so the insert of INNER stays pending
    // although INNER has been read by the end of the load.
    TConverterRef b = LoadDxf(blocks);
    TBlock* outer = b->FindBlockByName("OUTER");
    EXPECT_EQ(outer->PendingCount, 1);
    EXPECT_FALSE(outer->Complete);
    auto* inner = dynamic_cast<TInsert*>(outer->GetEntity(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->PendingName, "INNER");
    EXPECT_NE(inner->Converter, nullptr);

    // The ENTITIES section takes the boxes of its children when it is
    // loaded: the first insert of OUTER completes it.
    TConverterRef c = LoadDxf(blocks + Section("ENTITIES", "0\nINSERT\n2\nOUTER\n0\nINSERT\n2\nNOWHERE\n"));
    outer = c->FindBlockByName("OUTER");
    EXPECT_EQ(outer->PendingCount, 0);
    TInsert* ins = InsertAt(*c, 0);
    EXPECT_EQ(ins->Converter, nullptr);
    TBox box;
    ins->GetBox(box);
    // The vertex of OUTER is at (0,0) and that of INNER at (1,1) moved by (5,5), that is (6,6).
    // MakeBox takes left, top, Z, right, bottom, Z.
    EXPECT_EQ(box, MakeBox(0, 6, 0, 6, 0, 0));
    // The insert of NOWHERE is in the section too, but its empty box must not widen the section's.
    EXPECT_EQ(c->EntitiesSection()->Box, box);
    // A block that does not exist: an empty box and no block.
    TInsert* missing = InsertAt(*c, 1);
    missing->GetBox(box);
    EXPECT_TRUE(IsBadBox(box));
    // The name is dropped even when the search fails, so a missing block is not left pending.
    EXPECT_EQ(missing->PendingName, "");
    EXPECT_EQ(missing->Block, nullptr);
}

TEST(CadInsert, DimensionInsertsItsBlockAtGroup12)
{
    // The first dimension has only groups 10 and 20, which must not move it: its point stays at
    // the origin. The second has groups 12 and 22 and goes to (3,4).
    TConverterRef c = LoadDxf(
        Section("BLOCKS", "0\nBLOCK\n2\n*D1\n0\nVERTEX\n10\n1\n20\n1\n0\nENDBLK\n") +
        Section("ENTITIES", "0\nDIMENSION\n2\n*D1\n5\n1A\n10\n50\n20\n50\n0\nDIMENSION\n2\n*D1\n12\n3\n22\n4\n54\n30\n"));
    auto* d0 = dynamic_cast<TDimension*>(c->Entity(0));
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->Point, MakePoint(0, 0, 0));
    EXPECT_EQ(d0->Handle, -1);
    EXPECT_EQ(d0->Rotation, 0.0f);
    ExpectNear(TransformPoint({1, 1, 0}, d0->Matrix), {1, 1, 0});
    auto* d1 = dynamic_cast<TDimension*>(c->Entity(1));
    EXPECT_EQ(d1->Point, MakePoint(3, 4, 0));
    EXPECT_EQ(d1->Rotation, 30.0f);
    EXPECT_EQ(d1->RotCos, 1.0); // group 54 sets the angle alone
}

TEST(CadInsert, ColourThroughInserts)
{
    // Three layers with three different colours, so that a wrong result tells which layer it was
    // taken from.
    TConverterRef c = LoadDxf(Section("TABLES", Table("LAYER", "0\nLAYER\n2\n0\n62\n2\n0\nLAYER\n2\nWALLS\n62\n1\n"
                                                               "0\nLAYER\n2\nDOORS\n62\n3\n")));
    TLayer* zero = c->GetLayer("0");
    TLayer* walls = c->GetLayer("WALLS");
    TLayer* doors = c->GetLayer("DOORS");
    auto entity = [&](TLayer* layer, int32_t color) {
        auto e = std::make_unique<TPenEntity>();
        e->Layer = layer;
        e->Pen.Color = color;
        return e;
    };
    auto insert = [&](TLayer* layer, int32_t color, TInsert* parent) {
        auto i = std::make_unique<TInsert>();
        i->Layer = layer;
        i->InsertColor = color;
        i->Parent = parent;
        return i;
    };
    auto byBlockIns = insert(walls, ColorFromIndex(0), nullptr);
    auto byLayerWalls = insert(walls, ColorFromIndex(256), nullptr);
    auto redOuter = insert(zero, ColorFromIndex(1), nullptr);
    // Parent is a plain pointer: redOuter has to stay alive as long as this insert is used.
    auto byBlockInRed = insert(zero, clByBlock, redOuter.get());
    auto byLayerZero = insert(zero, clByLayer, nullptr);
    // The table owns its entities but only borrows the inserts made above. An entity by block
    // takes the colour of its insert, and one by layer on layer 0 takes the insert's layer: on
    // WALLS both end at colour 1. On DOORS, by layer keeps colour 3 whatever the insert.
    struct Case {
        const char* what;
        std::unique_ptr<TPenEntity> e;
        const TInsert* ins;
        int32_t want;
    } cases[] = {
        {"by block in an insert by block", entity(doors, clByBlock), byBlockIns.get(), clDefaultColor},
        {"by block in an insert by layer on WALLS", entity(doors, clByBlock), byLayerWalls.get(), walls->Pen.Color},
        {"by layer on layer 0 in an insert on WALLS", entity(zero, clByLayer), byLayerWalls.get(), walls->Pen.Color},
        {"by layer on DOORS in an insert on WALLS", entity(doors, clByLayer), byLayerWalls.get(), doors->Pen.Color},
        {"by block takes the next insert outwards", entity(doors, clByBlock), byBlockInRed.get(), ColorFromIndex(1)},
        {"by layer on layer 0, outermost on layer 0", entity(zero, clByLayer), byLayerZero.get(), zero->Pen.Color},
        {"by block without an insert", entity(doors, clByBlock), nullptr, clDefaultColor},
        {"own colour", entity(doors, ColorFromIndex(5)), byLayerWalls.get(), ColorFromIndex(5)},
        {"switched-off colour", entity(doors, -3), nullptr, clDefaultColor},
        {"no layer keeps by layer", entity(nullptr, clByLayer), byLayerWalls.get(), clByLayer},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(EffectiveColor(*k.e, k.ins), k.want);
    }
    // An entity without a pen gets the default colour; the colour of its layer is not consulted.
    TEntity plain;
    plain.Layer = doors;
    EXPECT_EQ(EffectiveColor(plain, nullptr), clDefaultColor);
}

TEST(CadInsert, LayerThroughInserts)
{
    TConverterRef c(new TConverter);
    TLayer* zero = c->GetLayer("0");
    TLayer* walls = c->GetLayer("WALLS");
    TLayer* doors = c->GetLayer("DOORS");
    TInsert outer;
    outer.Layer = walls;
    TInsert inner;
    inner.Layer = zero;
    inner.Parent = &outer;
    TDimension dim;
    dim.Layer = walls;
    TEntity e;
    e.Layer = zero;
    // Layer 0 passes the question outwards: the entity and inner are both on 0, so outer decides
    // with WALLS.
    EXPECT_EQ(EffectiveLayer(e, &inner), walls);
    EXPECT_EQ(EffectiveLayer(e, nullptr), zero);
    e.Layer = doors;
    EXPECT_EQ(EffectiveLayer(e, &inner), doors);
    // A dimension imposes its own layer even on an entity that is not on layer 0, where the plain
    // insert above left DOORS alone.
    EXPECT_EQ(EffectiveLayer(e, &dim), walls);
    outer.Layer = zero;
    e.Layer = nullptr;
    EXPECT_EQ(EffectiveLayer(e, &inner), zero);
}

// What LogPoint gathers in a walk. The two lists run in step: inserts[i] is the insert being
// expanded when points[i] was seen.
struct TWalkLog {
    std::vector<TPoint> points;
    std::vector<const TInsert*> inserts;
    TConverter* c;
};

void LogPoint(void* data, TEntity& e)
{
    auto* log = static_cast<TWalkLog*>(data);
    // The second cast keeps unexpanded inserts out of the log, so only the vertices of blocks are
    // counted.
    if (auto* v = dynamic_cast<TCustomVertex*>(&e); v && !dynamic_cast<TInsert*>(&e)) {
        // DrawParams is valid here because the walk is running; its matrix already combines all
        // the inserts around the vertex.
        log->points.push_back(TransformPoint(v->Point, log->c->DrawParams->Matrix));
        log->inserts.push_back(log->c->DrawParams->Insert);
    }
}

TEST(CadInsert, WalkExpandsInsertsWhenAsked)
{
    TConverterRef c = LoadDxf(
        Section("BLOCKS", "0\nBLOCK\n2\nIN\n0\nVERTEX\n10\n1\n0\nENDBLK\n"
                          "0\nBLOCK\n2\nOUT\n0\nINSERT\n2\nIN\n10\n10\n0\nENDBLK\n") +
        Section("ENTITIES", "0\nINSERT\n2\nOUT\n20\n100\n62\n1\n"));
    TWalkLog log{{}, {}, c.get()};
    TDrawParams params;
    // Not reset between the two walks, so the 4 expected below is the total of both.
    int events = 0;
    c->OnInsert = [&](TConverter&, TEntity&) { ++events; };
    c->IterateEntities(params, LogPoint, &log);
    EXPECT_TRUE(log.points.empty()); // not expanded: the insert itself is reported
    c->ExpandInserts = true;
    c->IterateEntities(params, LogPoint, &log);
    ASSERT_EQ(log.points.size(), 1u);
    // The vertex at (1,0) is moved by (10,0) in OUT and by (0,100) in the drawing.
    ExpectNear(log.points[0], {11, 100, 0});
    TInsert* top = InsertAt(*c, 0);
    EXPECT_EQ(log.inserts[0]->Parent, top);
    EXPECT_EQ(events, 4);
    // Everything is put back.
    EXPECT_EQ(params.Insert, nullptr);
    EXPECT_EQ(params.Matrix, IdentityMatrix());
    EXPECT_FALSE(top->Expanding);
    EXPECT_EQ(top->SavedParams, nullptr);
}

TEST(CadInsert, BlocksInsertingThemselvesAreDrawnOnce)
{
    // Following such blocks without a stop would recurse for ever; the walk has to skip a block
    // that is already being expanded.
    TConverterRef c = LoadFixture("block_cycle.dxf");
    c->ExpandInserts = true;
    TWalkLog log{{}, {}, c.get()};
    TDrawParams params;
    c->IterateEntities(params, LogPoint, &log);
    // S: its vertex once; A: its vertex, B's vertex, and A's again is skipped.
    ASSERT_EQ(log.points.size(), 3u);
    ExpectNear(log.points[0], {1, 1, 0});
    ExpectNear(log.points[1], {2, 0, 0});
    ExpectNear(log.points[2], {3, 0, 0});
    TBox box;
    // Nothing is compared: the check is that both calls return although the blocks contain each
    // other.
    InsertAt(*c, 0)->GetBox(box);
    InsertAt(*c, 1)->GetBox(box);
}

TEST(CadInsert, ExpansionsPerWalkAreCapped)
{
    // Each block inserts the one before it twice: 2^20 expansions.
    std::string blocks = "0\nBLOCK\n2\nB0\n0\nVERTEX\n10\n1\n0\nENDBLK\n";
    for (int i = 1; i <= 20; ++i) {
        const std::string prev = "B" + std::to_string(i - 1);
        blocks += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nINSERT\n2\n" + prev + "\n0\nINSERT\n2\n" + prev +
                  "\n10\n1\n0\nENDBLK\n";
    }
    TConverterRef c = LoadDxf(Section("BLOCKS", blocks) + Section("ENTITIES", "0\nINSERT\n2\nB20\n"));
    c->ExpandInserts = true;
    // Has to be set before the walk, or all of the 1048576 vertices would be visited.
    c->MaxExpansions = 1000;
    int reported = 0;
    TDrawParams params;
    c->IterateEntities(params, [](void* n, TEntity&) { ++*static_cast<int*>(n); }, &reported);
    EXPECT_LE(reported, 1001);
    // The cap cuts the walk short; it must not suppress it altogether.
    EXPECT_GT(reported, 0);
}

TEST(CadInsert, TakesItsAttributesOnly)
{
    // An attribute definition among the attributes is refused; the record
    // after SEQEND belongs to the section.
    TConverterRef c = LoadDxf(Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nVERTEX\n0\nENDBLK\n") +
                              Section("ENTITIES", "0\nINSERT\n66\n1\n2\nB\n0\nATTRIB\n2\nT1\n1\nv\n0\nATTDEF\n2\nT2\n0\n"
                                                  "ATTRIB\n2\nT1\n1\nw\n0\nSEQEND\n0\nVERTEX\n"));
    // The insert and the vertex after SEQEND. If the insert read on past SEQEND, it would swallow
    // that vertex.
    EXPECT_EQ(c->EntitiesSection()->GetCount(), 2);
    auto* insert = EntityAs<TInsert>(*c, 0);
    ASSERT_EQ(insert->GetCount(), 2);
    // A value no lookup would produce, to show whether the call wrote to it.
    TPoint unused{7, 7, 7};
    // Both attributes have the tag T1, and the first one in file order wins.
    auto* first = dynamic_cast<TAttrib*>(insert->FindAttrib("T1", unused));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, "v");
    // Outside an expansion the point is left alone.
    EXPECT_EQ(unused, (TPoint{7, 7, 7}));
    // Tags are compared with case, unlike the names of layers and styles.
    EXPECT_EQ(insert->FindAttrib("t1", unused), nullptr);
}

} // namespace
} // namespace orvane::cad
