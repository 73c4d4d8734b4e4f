#pragma once
// Polylines: POLYLINE with its VERTEX records (2-D and 3-D polylines,
// meshes, polyface meshes) and LWPOLYLINE. Widths, bulges and thickness are
// turned into outlines, arc points and mesh rows once, when loaded.

#include "plugins/cadimport/PenLines.h"

#include <memory>
#include <vector>

namespace orvane::cad {

// The arc a bulge makes from P to Q: its centre and radius, and the angles
// (radians) of P and Q on it, the end reached from the start in the
// bulge's direction.
struct TBulgeArc {
    double CX = 0;
    double CY = 0;
    double Radius = 0;
    double Start = 0;
    double End = 0;
};
TBulgeArc BulgeArc(const TPoint& p, const TPoint& q, double bulge);

// The pen line a polyline draws with, held inside the polyline rather than
// allocated apart (one allocation less for each of a drawing's polylines and
// curves), and used like the pointer it stands for.
class TPenLineHolder {
public:
    TPenLine* operator->() const { return &FPen; }
    TPenLine& operator*() const { return FPen; }
    TPenLine* get() const { return &FPen; }

private:
    mutable TPenLine FPen;
};

// What a polyline's vertex carries beside its point. Polylines keep it only
// when one of their vertices has any of it: sampled curves and plain outlines
// are points alone.
struct TVertexData {
    float Bulge = 0;
    float EndWidth = 0;
    int VertexFlags = 0;
    float StartWidth = 0;
    int FaceIndex[4] = {0, 0, 0, 0};
    // Set on a vertex record marked invisible: its point counts in no box.
    bool Hidden = false;

    bool IsPlain() const
    {
        return Bulge == 0 && EndWidth == 0 && VertexFlags == 0 && StartWidth == 0 && FaceIndex[0] == 0 &&
               FaceIndex[1] == 0 && FaceIndex[2] == 0 && FaceIndex[3] == 0 && !Hidden;
    }
};

// A VERTEX record as read. Inside a polyline its point and data are copied
// into the polyline's arrays; the record itself lives only until the next
// one is read. Outside a polyline it stays an entity of its own.
class TVertex : public TCustomVertex {
public:
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "VERTEX"; }
    TVertexData Data() const;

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
//
// The vertices are plain points (VertexPoints), with their data beside them
// (VertexData) only when some vertex has any: a drawing holds millions of
// vertices, most of them sampled from curves, and an entity object each
// would cost ten times their points. The polyline has no child entities.
class TPolyline : public TGroup {
public:
    TPolyline() = default;
    void GetBox(TBox& box) override { box = Box; }
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool AddEntity(TEntity* entity) override;
    bool ReadsChildren() const override { return true; }
    void ReadChildren(TConverter& converter) override;
    bool EnumBoxCorners(bool all, TCornerProc proc, void* userData) override;
    void SetColor(int32_t color) override { PenLine->SetColor(color); }
    void SetLineType(TEntity* entry) override { PenLine->SetLineType(entry); }
    void SetLineWeight(int weight) override { PenLine->SetLineWeight(weight); }
    bool OwnColor(int32_t& color) const override { return PenLine->OwnColor(color); }
    const char* ClassRecordName() const override { return "POLYLINE"; }

    TPoint GetExtrusion() const { return PenLine->ExtrusionDir; }
    TLines* GetLines() const { return PenLine->Lines; }
    bool IsMesh() const;
    bool IsPolyface() const;
    int VertexCount() const { return FSharedCount >= 0 ? FSharedCount : int(VertexPoints.size()); }
    const TPoint& VertexPoint(int index) const
    {
        return FSharedCount >= 0 ? PolyPointList()[size_t(index)] : VertexPoints[size_t(index)];
    }
    TPoint& VertexPoint(int index)
    {
        return FSharedCount >= 0 ? Points.Kept()[size_t(index)] : VertexPoints[size_t(index)];
    }
    // The data of a vertex (all zero when the polyline keeps none).
    TVertexData VertexInfo(int index) const
    {
        return VertexData.empty() ? TVertexData() : VertexData[size_t(index)];
    }
    // The data of a vertex to change: the polyline keeps data for every
    // vertex from then on.
    TVertexData& EditVertexInfo(int index);
    void AddVertex(const TPoint& point) { AddVertex(point, TVertexData()); }
    void AddVertex(const TPoint& point, const TVertexData& data);
    // The vertex polyline before dashing (the drawn points themselves when
    // the line is continuous): the points Points keeps either way.
    const std::vector<TPoint>& PolyPointList() const { return Points.Kept(); }

    // The vertices, unless they are shared (below).
    std::vector<TPoint> VertexPoints;
    // Empty, or one entry for each vertex.
    std::vector<TVertexData> VertexData;
    std::vector<float> WidthOutline; // X, Y, Z of four points per wide segment
    bool Closed = false;
    // What is drawn: the vertex polyline, or its dashes.
    TDrawnPoints Points;
    int PolyFlags = 0;
    int MeshM = 0;
    int MeshN = 0;
    TPenLineHolder PenLine;
    std::vector<int> FaceIndices;
    float ConstantWidth = 0;
    bool HasGeometry = false;
    int Segments = 0;

protected:
    // Whether the dashes follow the whole path as one curve.
    virtual bool DashesAsCurve() const { return false; }
    // Whether the vertices, when they carry no data, are kept only as the
    // start of the vertex polyline (as ShareVertices leaves them).
    virtual bool SharesVertices() const { return false; }

    // Frees VertexPoints when the vertex polyline (PolyPointList) begins
    // with them, as it does for sampled curves: their vertices are then
    // kept once. Loading again takes them back first.
    void ShareVertices();
    void UnshareVertices();

    // The vertex count while the vertices are shared, else -1.
    int FSharedCount = -1;

private:
    void ApplyWidths();
    void InsertBulges();
    void ApplyThickness();
    void BuildPointLists();

    // The vertex record last taken: callers finish it (count it as loaded)
    // after handing it over, so it is freed when the next one comes.
    std::unique_ptr<TEntity> FLastRecord;
};

class TLWPolyline : public TPolyline {
public:
    void ReadProperty(TConverter& converter) override;
    bool ReadsChildren() const override { return HasChildren; }
    const char* ClassRecordName() const override { return "LWPOLYLINE"; }
    // A new vertex at X (and the elevation).
    void AddVertexX(float x);

    float Elevation = 0;

protected:
    TVertexData& LastVertexInfo();
};

} // namespace orvane::cad
