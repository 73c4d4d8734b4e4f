#pragma once
// The reader objects of an R13 to R2004 DWG file: one is made for each
// object read, reads the object's fields into a new model entity, names the
// owner that receives it and resolves the references it holds.

#include "plugins/cadimport/DwgReader.h"
#include "plugins/cadimport/Polyline.h"

#include <memory>
#include <string>

namespace orvane::cad {

class TdwgObject {
public:
    TdwgObject(TdwgReader& reader, TEntity* entity) : Reader(reader), Entity(entity) {}
    virtual ~TdwgObject() = default;
    TdwgObject(const TdwgObject&) = delete;
    TdwgObject& operator=(const TdwgObject&) = delete;

    // The container that takes the model entity (nil: none).
    virtual TEntity* GetOwner() = 0;
    virtual void ReadBody(TBitStream& s) = 0;
    virtual void ResolveReferences() {}
    // The bit range of one application's extended data.
    virtual void ReadExtendedData(TBitStream&, uint64_t) {}
    // Layouts are left unread while a block's owned range is read.
    virtual bool IsLayout() const { return false; }

    // A handle reference with this object's handle as the reference.
    uint32_t ReadHandle(TBitStream& s, int* code = nullptr) const;
    // The first and last handle this object owns: two handles before
    // R2004, the lowest and highest of OwnedCount handles from R2004 on.
    void ReadOwnedRange(TBitStream& s);

    TdwgReader& Reader;
    TEntity* Entity; // not owned: the object loop frees or attaches it
    uint32_t Handle = 0;
    int32_t OwnedCount = 0;
    int Version = 0;
    uint32_t FirstOwned = 0;
    uint32_t LastOwned = 0;
    size_t MapIndex = 0;
    // From R2000 on: the bit where the object's handles start, as its head
    // gives it (0: not given).
    uint64_t HandleStreamStart = 0;
    // The model entity belongs to a container (or the converter's lists).
    bool Attached = false;
};

class TdwgEntity : public TdwgObject {
public:
    using TdwgObject::TdwgObject;
    TEntity* GetOwner() override;
    void ReadBody(TBitStream& s) override;
    void ResolveReferences() override { ResolveEntityRefs(); }

    // The common data, the type's own fields (ReadData) between them.
    void ReadCommonEntity(TBitStream& s);
    void ResolveEntityRefs();
    virtual void ReadData(TBitStream&) {}
    // Handles of the type's own, after the common ones.
    virtual void ReadOwnHandles(TBitStream&) {}

    int EntityMode = 2;
    uint8_t LineWeight = 0;
    bool NoLineTypeHandle = false;
    uint32_t Color = ByLayerColorIndex;
    uint32_t OwnerHandle = 0;
    uint32_t LayerHandle = 0;
    uint32_t LineTypeHandle = 0;
    uint32_t NextHandle = 0;
};

// The model class of DWG polylines (2-D, 3-D, meshes and light-weight): a
// vertex at Z = 0 takes the polyline's elevation.
class TDwgPolyline : public TPolyline {
public:
    bool AddEntity(TEntity* entity) override;
};

// A viewport entity header: kept among the entities, drawing nothing.
class TDwgViewportEntHeader : public TEntity {
public:
    const char* ClassRecordName() const override { return "VP_ENT_HDR"; }
    bool SkipInExtents() const override { return true; }
    int Flags = 0;
};

// One item of extended entity data.
struct TDwgXDataItem {
    int Code = -1;
    std::string Text; // code 0
    uint32_t Handle = 0; // codes 3 and 5: the low four of the eight bytes
    double Point[3] = {0, 0, 0}; // codes 10 to 13
    double Real = 0; // code 40
    int Short = 0; // code 70
};
// Walks the items of one application's data up to End; Visit returns
// False to end the walk.
template <typename F>
void WalkXData(TBitStream& s, uint64_t end, F&& visit);
void ReadXDataItem(TBitStream& s, TDwgXDataItem& item);
template <typename F>
void WalkXData(TBitStream& s, uint64_t end, F&& visit)
{
    while (s.Cursor < end) {
        TDwgXDataItem item;
        ReadXDataItem(s, item);
        if (!visit(item))
            return;
    }
}

// Fails unless Count items of at least MinBits bits each can still be read.
void CheckCount(const TBitStream& s, int64_t count, uint64_t minBits);

// The readers of graphic objects, and of the other objects (nil when the
// type is stepped over).
std::unique_ptr<TdwgObject> CreateDwgEntity(TdwgReader& reader, int type);
std::unique_ptr<TdwgObject> CreateDwgTableObject(TdwgReader& reader, int type);

// The reader object and model entity for an object type (after the class
// map), or nil when objects of that type are stepped over.
std::unique_ptr<TdwgObject> CreateDwgObject(TdwgReader& reader, int type);

// DWG lineweight index to hundredths of a millimetre (0 past the table).
int DwgLineWeight(int index);

} // namespace orvane::cad
