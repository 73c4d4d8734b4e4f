// The record protocol of the ASCII DXF reader: each record becomes an entity
// of the class its name selects, reads its own pairs and, when it has them,
// its child records.

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"
#include "platform/ReadBudget.h"

#include <array>

namespace orvane::cad {

namespace {

template <typename T>
TEntity* Make()
{
    return new T;
}

struct TRecordClass {
    std::string_view Name;
    TEntity* (*Create)();
};

// Record names in the order they are searched; a record class that the model
// does not build yet reads as a plain entity, which keeps the record and its
// common properties.
const std::array<TRecordClass, 36> RecordClasses = {{
    {"SEQEND", Make<TSeqend>},       {"VERTEX", Make<TVertex>},        {"LINE", Make<TLine>},
    {"SOLID", Make<TSolid>},         {"CIRCLE", Make<TCircle>},        {"ARC", Make<TArc>},
    {"ELLIPSE", Make<TEllipse>},    {"DIMENSION", Make<TDimension>},    {"LEADER", Make<TLeader>},
    {"LTYPE", Make<TLineType>},      {"LAYER", Make<TLayer>},          {"BLOCK_RECORD", Make<TBlockRecord>},
    {"POLYLINE", Make<TPolyline>},   {"LWPOLYLINE", Make<TLWPolyline>}, {"SPLINE", Make<TSpline>},
    {"HATCH", Make<THatch>},         {"INSERT", Make<TInsert>},        {"TEXT", Make<TText>},
    {"MTEXT", Make<TMText>},        {"ATTDEF", Make<TAttdef>},        {"VIEWPORT", Make<TViewport>},
    {"TABLE", Make<TTable>},         {"BLOCK", Make<TBlock>},          {"VPORT", Make<TVport>},
    {"3DFACE", Make<T3dFace>},       {"POINT", Make<TPointEntity>},       {"ATTRIB", Make<TAttrib>},
    {"SECTION", Make<TSection>},     {"LAYOUT", Make<TLayout>},        {"ENDSEC", Make<TSeqend>},
    {"ENDTAB", Make<TSeqend>},       {"ENDBLK", Make<TSeqend>},        {"EOF", Make<TSeqend>},
    {"IMAGE", Make<TImageEnt>},      {"IMAGEDEF", Make<TImageDef>},    {"STYLE", Make<TStyle>},
}};

// Leaves a record whose read failed out of the tree.
class TChildGuard {
public:
    TChildGuard(TConverter& c, TEntity* child) : c_(c), child_(child) {}
    ~TChildGuard()
    {
        if (child_)
            c_.Detach(child_);
    }
    void Release() { child_ = nullptr; }

private:
    TConverter& c_;
    TEntity* child_;
};

} // namespace

TEntity* TConverter::CreateEntity(std::string_view recordName)
{
    TEntity* entity = nullptr;
    for (const TRecordClass& rc : RecordClasses) {
        if (rc.Name == recordName) {
            entity = rc.Create();
            break;
        }
    }
    if (!entity)
        entity = new TEntity;
    if (OnCreate) {
        TChildGuard guard(*this, entity);
        OnCreate(*this, *entity);
        guard.Release();
    }
    return entity;
}

void TEntity::Read(TConverter& c)
{
    TextStart = c.Pairs.PairStart;
    ReadProperties(c);
    TextEnd = c.Pairs.PairStart;
    if (c.OnProgress)
        c.OnProgress(c);
    if (ReadsChildren()) {
        // Every level of records costs one level of nesting, so a file of
        // records that each announce children cannot exhaust the stack.
        TReadNesting nesting(MaxDxfNesting);
        ReadChildren(c);
    }
}

void TEntity::ReadProperties(TConverter& c)
{
    ++c.ReadCount;
    for (;;) {
        c.Pairs.NextPair();
        if (c.Pairs.Code == 0)
            break;
        if (c.Pairs.Code == 66)
            HasChildren = c.IntValue() != 0;
        else
            ReadProperty(c);
    }
}

bool TEntity::ReadChild(TConverter& c, TEntity* child)
{
    TChildGuard guard(c, child);
    child->Read(c);
    const bool closes = child->IsSeqend();
    guard.Release();
    if (AddEntity(child))
        c.EntityLoaded(child);
    else
        c.Detach(child);
    return closes;
}

void TEntity::ReadChildren(TConverter& c)
{
    const bool root = this == c.Root.get();
    while (c.Value() != "EOF") {
        // Outside every section, the end of a section, table or block ends
        // nothing (damaged files close a section twice, or write header
        // variables after a section's end): it is stepped over and the
        // sections after it are read. EOF and the end of the text end the
        // file.
        if (root && (c.Value() == "ENDSEC" || c.Value() == "ENDTAB" || c.Value() == "ENDBLK")) {
            TEntity* stray = c.CreateEntity(c.Value());
            TChildGuard guard(c, stray);
            stray->Read(c);
            continue;
        }
        if (ReadChild(c, c.CreateEntity(c.Value())))
            break;
    }
}

} // namespace orvane::cad
