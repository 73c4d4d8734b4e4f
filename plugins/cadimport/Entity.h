#pragma once
// The CAD model's tree: the entity base class with its operations, and the
// containers the tree is built from (groups, tables, sections, layouts).
// A child belongs to exactly one parent, which frees it; every other link
// in the model (an entity's layer, an insert's block) is a plain reference
// into the tree.

#include "plugins/cadimport/CadTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::cad {

class TConverter;
class TEntity;
class TLayer;
class TBlock;

// What a walk hands each entity it reports, and each corner of a box.
using TEntityProc = void (*)(void* userData, TEntity& entity);
using TCornerProc = void (*)(void* userData, const TPoint& point);
// The drawing procedure a picture attaches to an entity.
using TDrawProc = void (*)(void* drawData, TEntity& sender);

inline constexpr size_t NoTextPos = size_t(-1);

class TEntity {
public:
    TEntity() = default;
    virtual ~TEntity() = default;
    TEntity(const TEntity&) = delete;
    TEntity& operator=(const TEntity&) = delete;

    virtual bool GetVisible() const;
    virtual void SetVisible(bool) {}
    virtual void GetBox(TBox& box);
    virtual int GetCount() const { return 0; }
    virtual TEntity* GetEntity(int) const { return nullptr; }
    virtual void Iterate(TConverter& converter, TEntityProc proc, void* userData);
    // Whether the entity's box, carried by the walk's matrix, meets the
    // converter's view box (always, when no view box is set).
    bool IsInView(TConverter& converter);
    // Finishes the geometry once the record and its children are read.
    virtual void Loaded(TConverter&) {}
    // Applies the converter's current pair.
    virtual void ReadProperty(TConverter& converter);
    // Offers a child: True when this entity took it (and now owns it).
    virtual bool AddEntity(TEntity*) { return false; }
    void DoDraw();
    // The record name as written in the file, else the class's own.
    virtual std::string GetEntityName(const TConverter& converter) const;
    // Reports the box corners (or the entity's own points); True when the
    // points are the entity's own.
    virtual bool EnumBoxCorners(bool all, TCornerProc proc, void* userData);
    virtual void SetColor(int32_t) {}
    // The entity's own colour, when it has one.
    virtual bool OwnColor(int32_t&) const { return false; }
    virtual void SetLineType(TEntity*) {}
    virtual void SetLineWeight(int) {}

    // The name of the class as a record name (LINE, LWPOLYLINE, ...).
    virtual const char* ClassRecordName() const { return "ENTITY"; }
    virtual bool IsSeqend() const { return false; }
    // Whether the record reads its child records after its own pairs.
    virtual bool ReadsChildren() const { return HasChildren; }
    // Hooks for the converter's passes over the tree.
    virtual bool SkipInExtents() const { return false; }
    virtual bool UsesCircleSegments() const { return false; }
    virtual bool UsesSplineSegments() const { return false; }

    // The reading protocol: one record with its children.
    void Read(TConverter& converter);
    void ReadProperties(TConverter& converter);
    virtual void ReadChildren(TConverter& converter);
    // Reads Child (which this call then owns), offers it to this entity and
    // loads it when taken, frees it otherwise. True when it closed the list.
    bool ReadChild(TConverter& converter, TEntity* child);

    bool HasChildren = false;
    bool PaperSpace = false;
    bool Visible = true;
    // Set on entities whose storage is held elsewhere: the three sections
    // the converter holds itself, and the vertices a curve samples into one
    // block of its own. A container that lists one of them does not free it.
    bool HeldByConverter = false;
    float LineTypeScale = 1.0f;
    int64_t Handle = -1;
    TConverter* Converter = nullptr;
    TLayer* Layer = nullptr;
    TDrawProc OnDraw = nullptr;
    void* OnDrawData = nullptr;
    // Offsets of the record in the converter's text; NoTextPos when the
    // entity was made by the model.
    size_t TextStart = NoTextPos;
    size_t TextEnd = NoTextPos;
};

// Frees an entity unless the converter holds it.
void DestroyEntity(TEntity* entity);

// Calls Visit with each entity of List in order, those appended during the
// walk included. A child may complete itself when asked for its box or
// loaded again (an insert resolving its block), and that can append to the
// very list being walked: a layer made on demand lands in the table that
// holds the insert, a table in the section that holds it. The walk goes by
// index, so it never reads storage the list has given up.
template <typename TVisit>
void ForEachEntity(const std::vector<TEntity*>& list, TVisit&& visit)
{
    for (size_t i = 0; i < list.size(); ++i)
        visit(list[i]);
}

// Every record that closes a list of children (SEQEND, ENDSEC, ENDTAB,
// ENDBLK, EOF).
class TSeqend : public TEntity {
public:
    const char* ClassRecordName() const override { return "SEQEND"; }
    bool IsSeqend() const override { return true; }
};

class TViewport;

class TGroup : public TEntity {
public:
    TGroup();
    ~TGroup() override;
    void GetBox(TBox& box) override { box = Box; }
    int GetCount() const override { return int(Children.size()); }
    TEntity* GetEntity(int index) const override;
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "GROUP"; }

    // The box of the visible children.
    void ComputeBox();
    // Frees the children (those the converter holds are only dropped).
    void ClearChildren();

    TBox Box;
    std::vector<TEntity*> Children;
    int ViewportCount = -1;
    TViewport* FirstViewport = nullptr;

protected:
    // Gives a viewport child the container's next number; the one with the
    // smallest handle ends up with number 0.
    void NumberViewport(TViewport* viewport);
    void Append(TEntity* child);
};

class TTable : public TGroup {
public:
    TTable();
    void ReadProperty(TConverter& converter) override;
    bool AddEntity(TEntity* entity) override;
    std::string GetEntityName(const TConverter& converter) const override;
    const char* ClassRecordName() const override { return "TABLE"; }

    // Hashed lookups over the children: table entries by their name in
    // lower case (the last one of a name answers, or the first), children
    // by handle and blocks by their name as written or upper-cased (the
    // first answers).
    enum class TKeyKind { LowerName, FirstLowerName, Handle, BlockName, UpperBlockName, Count };
    TEntity* Lookup(TKeyKind kind, std::string_view key);
    void ResetIndex();

    std::string Name;

private:
    struct TIndex {
        std::unordered_map<std::string, TEntity*> Map;
        size_t Indexed = 0;
    };
    TIndex FIndices[int(TKeyKind::Count)];
};

class TSection : public TTable {
public:
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "SECTION"; }
    // Takes every child of Other (which is left empty).
    void TakeChildren(TSection& other);
};

class TLayout : public TEntity {
public:
    explicit TLayout(bool isModel = true);
    void GetBox(TBox& box) override { box = Box; }
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "LAYOUT"; }

    TBox Box = EmptyBox();
    bool BoxIsBad = false;
    std::string LayoutName;
    TBlock* Block = nullptr;
    std::string BlockName;
    int64_t OwnerHandle = 0;
};

// ASCII lower case of Text (other bytes kept).
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
std::string_view TrimBlanks(std::string_view text);

} // namespace orvane::cad
