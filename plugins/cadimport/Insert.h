#pragma once
// Block references: inserts and dimensions (which draw as inserts of their
// anonymous blocks), and the colour and layer an entity takes through the
// inserts around it.

#include "plugins/cadimport/DrawParams.h"
#include "plugins/cadimport/TableEntries.h"

#include <string>
#include <vector>

namespace orvane::cad {

// Inserts expanded inside one another at most; a deeper insert is drawn as
// nothing, and its box is not taken into its block's.
inline constexpr int MaxInsertDepth = 64;

class TInsert : public TCustomVertex {
public:
    ~TInsert() override;
    void GetBox(TBox& box) override;
    int GetCount() const override { return int(Attribs.size()); }
    TEntity* GetEntity(int index) const override;
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool AddEntity(TEntity* entity) override;
    std::string GetEntityName(const TConverter& converter) const override;
    void SetColor(int32_t color) override { InsertColor = color; }
    const char* ClassRecordName() const override { return "INSERT"; }

    TBlock* FindBlock(TConverter& converter, std::string_view name);
    // Completes a reference to a block that was not read or not complete
    // when the insert was loaded.
    void ResolveBlock(TConverter& converter);
    void SetRotation(float degrees);
    // The first attribute with exactly that tag, or nil. While the insert is
    // being expanded Point receives the attribute's origin carried by the
    // draw matrix around the insert (attributes are in world coordinates).
    TEntity* FindAttrib(std::string_view tag, TPoint& point) const;

    float Rotation = 0;
    std::vector<TEntity*> Attribs; // owned
    TBlock* Block = nullptr;
    TBox Box = EmptyBox();
    int32_t InsertColor = clByLayer;
    double RotCos = 1;
    bool Expanding = false;
    TPoint ExtrusionDir{0, 0, 1};
    TMatrix Matrix = IdentityMatrix();
    std::string PendingName;
    TInsert* Parent = nullptr;
    const TDrawParams* SavedParams = nullptr;
    TPoint Scale{1, 1, 1};
    double RotSin = 0;
};

class TDimension : public TInsert {
public:
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "DIMENSION"; }
};

// The colour an entity is drawn in inside Insert (the innermost expanded
// insert, or none): by layer and by block resolved through the inserts.
int32_t EffectiveColor(const TEntity& entity, const TInsert* insert);
// The layer an entity counts on inside Insert.
TLayer* EffectiveLayer(const TEntity& entity, const TInsert* insert);

} // namespace orvane::cad
