#pragma once
// Polylines as read: the POLYLINE record with its VERTEX records.

#include "plugins/cadimport/TableEntries.h"

namespace orvane::cad {

class TVertex : public TCustomVertex {
public:
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "VERTEX"; }

    float Bulge = 0;
    float EndWidth = 0;
    int VertexFlags = 0;
    float StartWidth = 0;
    int FaceIndex[4] = {0, 0, 0, 0};
};

// Reads the VERTEX records that follow it, and the SEQEND after them,
// whether or not the file announces them with group 66: a polyline never
// hands its vertices to the enclosing section. A record other than VERTEX
// ends the list and is left to the enclosing container.
class TPolyline : public TGroup {
public:
    void ReadProperty(TConverter& converter) override;
    bool AddEntity(TEntity* entity) override;
    bool ReadsChildren() const override { return true; }
    void ReadChildren(TConverter& converter) override;
    const char* ClassRecordName() const override { return "POLYLINE"; }

    bool Closed = false;
    int PolyFlags = 0;
    int MeshM = 0;
    int MeshN = 0;
    float ConstantWidth = 0;
};

} // namespace orvane::cad
