#pragma once
// The model a DXF file is read into: one class per entity kind, the
// per-layer lists that hold them, block definitions with their inserts, the
// vector and 4x4 matrix arithmetic that places every entity (the object
// coordinate system derived from the extrusion direction by the arbitrary
// axis rule, the insert transform, their combination down nested inserts),
// the colour table and the extents grown over the entities.
//
// Matrices are used with row vectors: P' = P x M, the translation in the
// fourth row; A x B applies A first. Combined matrices are values (never a
// shared scratch result), so nested inserts cannot overwrite each other's.

#include "geometry/WorldTypes.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane {

class TDXFConversion;

using TDxfMatrix = std::array<std::array<double, 4>, 4>;
// A matrix or none (none is the identity).
using TDxfOptMatrix = std::optional<TDxfMatrix>;

// ---- vectors and matrices ------------------------------------------------------------------
TDoublePoint DxfPoint(double x, double y, double z);
TDoublePoint DxfSub(const TDoublePoint& a, const TDoublePoint& b);
TDoublePoint DxfAdd(const TDoublePoint& a, const TDoublePoint& b);
TDoublePoint DxfCross(const TDoublePoint& a, const TDoublePoint& b);
// A over its length; (0, 0, 1) for a vector of no (or no finite) length.
TDoublePoint DxfNormalise(const TDoublePoint& a);
// Max and Min grown to take in P.
void DxfGrowBox(TDoublePoint& max, TDoublePoint& min, const TDoublePoint& p);

TDxfMatrix DxfIdentity();
TDxfMatrix DxfRotateZ(double radians);
TDxfMatrix DxfScale(const TDoublePoint& s);
TDxfMatrix DxfTranslate(const TDoublePoint& t);
// The matrix whose first three rows are the axes.
TDxfMatrix DxfAxes(const TDoublePoint& x, const TDoublePoint& y, const TDoublePoint& z);
TDxfMatrix DxfMultiply(const TDxfMatrix& a, const TDxfMatrix& b);
TDoublePoint DxfTransform(const TDoublePoint& p, const TDxfMatrix& m);
// Own when Outer is none, Outer when Own is none, else Own x Outer.
TDxfOptMatrix CombineMatrices(const TDxfMatrix* own, const TDxfOptMatrix& outer);
// The OCS axes of a unit extrusion N by the arbitrary axis rule.
void DxfArbitraryAxes(const TDoublePoint& n, TDoublePoint& ax, TDoublePoint& ay);

// ---- colours -------------------------------------------------------------------------------
// The display colour ($00BBGGRR) of a DXF colour number: the table entry of
// its absolute value modulo 13.
TColor DxfColour(int32_t number);

// ---- entities ------------------------------------------------------------------------------
class DXF_Entity {
public:
    virtual ~DXF_Entity() = default;

    TColor Colour = 0;
    int32_t ColourNumber = 0;
    // OCS to world (for inserts the whole insert transform); none: identity.
    std::unique_ptr<TDxfMatrix> Matrix;
    TDoublePoint Extrusion{0, 0, 1};

    // The class name the layer lists go by ("Line_", "Block_" ...).
    virtual const char* ClassName() const = 0;
    virtual void SetExtrusion(const TDoublePoint& extrusion);
    virtual void SetColourNumber(int32_t number);
    // Max raised and Min lowered over the entity's points as stored.
    virtual void GrowExtents(TDoublePoint& max, TDoublePoint& min) const = 0;
    // Adds the entity's figures to the conversion's drawing on Layer
    // (DxfImport.cpp).
    virtual void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const = 0;
    // The figures and points the entity adds, for the conversion's budget.
    virtual void CountOutput(int64_t& figures, int64_t& points) const
    {
        ++figures;
        ++points;
    }
};

class Point_ : public DXF_Entity {
public:
    Point_() = default;
    Point_(const TDoublePoint& extrusion, int32_t colourNumber, const TDoublePoint& point);
    const char* ClassName() const override { return "Point_"; }
    void GrowExtents(TDoublePoint& max, TDoublePoint& min) const override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;

    TDoublePoint Point;
};

class Text_ : public Point_ {
public:
    Text_() = default;
    Text_(const TDoublePoint& extrusion, int horizontalAlignment, int32_t colourNumber, double height,
          std::string text, const TDoublePoint& alignPoint, const TDoublePoint& insertionPoint);
    const char* ClassName() const override { return "Text_"; }
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;

    double Height = 0;
    std::string Text;
    TDoublePoint AlignPoint;
};

class Attrib_ : public Text_ {
public:
    Attrib_() = default;
    Attrib_(const TDoublePoint& extrusion, int32_t colourNumber, double height, int horizontalAlignment,
            int32_t flags, std::string value, std::string tag, const TDoublePoint& alignPoint,
            const TDoublePoint& insertionPoint);
    const char* ClassName() const override { return "Attrib_"; }
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;

    std::string Value;
    bool Visible = true;
};

class Attdef_ : public Attrib_ {
public:
    Attdef_(const TDoublePoint& extrusion, int32_t colourNumber, double height, int horizontalAlignment,
            int32_t flags, const std::string& prompt, std::string defaultValue, std::string tag,
            const TDoublePoint& alignPoint, const TDoublePoint& insertionPoint);
    const char* ClassName() const override { return "Attdef_"; }
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
};

class Block_;

class Insert_ : public Point_ {
public:
    static constexpr int MaxAttributes = 16;
    // Raises std::runtime_error "This version only handles 16 ATTRIBs" with
    // more attributes than that.
    Insert_(const TDoublePoint& extrusion, std::string blockName, std::vector<std::unique_ptr<Attrib_>> attributes,
            int32_t colourNumber, double rotationDegrees, const TDoublePoint& scale, const TDoublePoint& insertionPoint);
    const char* ClassName() const override { return "Insert_"; }
    // The insert transform: scale, rotation about Z, translation to the
    // insertion point, then the insert's OCS.
    void SetExtrusion(const TDoublePoint& extrusion) override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    void CountOutput(int64_t& figures, int64_t& points) const override;
    // Finds the block named BlockName in Blocks (which outlives the insert)
    // and resolves that block's inserts. Raises std::runtime_error
    // "Block reference <name> not found" when there is none, and a
    // std::runtime_error as well when blocks insert each other in a circle
    // or nest deeper than MaxBlockNesting.
    void ResolveBlocks(const std::unordered_map<std::string, Block_*>& blocks, int depth = 0);

    std::string BlockName;
    std::vector<std::unique_ptr<Attrib_>> Attributes;
    TDoublePoint Scale{1, 1, 1};
    double Rotation = 0; // radians
    Block_* Block = nullptr;
};

class Line_ : public Point_ {
public:
    Line_(const TDoublePoint& start, int32_t colourNumber, const TDoublePoint& end);
    const char* ClassName() const override { return "Line_"; }
    void GrowExtents(TDoublePoint& max, TDoublePoint& min) const override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    void CountOutput(int64_t& figures, int64_t& points) const override
    {
        ++figures;
        points += 2;
    }

    TDoublePoint EndPoint;
};

class Circle_ : public Point_ {
public:
    Circle_() = default;
    Circle_(const TDoublePoint& extrusion, int32_t colourNumber, double radius, const TDoublePoint& centre);
    const char* ClassName() const override { return "Circle_"; }
    void GrowExtents(TDoublePoint& max, TDoublePoint& min) const override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;

    double Radius = 0;
};

class Arc_ : public Circle_ {
public:
    Arc_(const TDoublePoint& extrusion, int32_t colourNumber, double radius, double startDegrees, double endDegrees,
         const TDoublePoint& centre);
    const char* ClassName() const override { return "Arc_"; }
    void GrowExtents(TDoublePoint& max, TDoublePoint& min) const override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;

    double StartAngle = 0; // radians
    double EndAngle = 0;
};

class Polyline_ : public DXF_Entity {
public:
    Polyline_() = default;
    // The last point is dropped and the polyline closed when it repeats the first.
    Polyline_(const TDoublePoint& extrusion, bool closed, int32_t colourNumber, TDoublePointArr points);
    const char* ClassName() const override { return "Polyline_"; }
    void GrowExtents(TDoublePoint& max, TDoublePoint& min) const override;
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    void CountOutput(int64_t& figures, int64_t& points) const override
    {
        ++figures;
        points += int64_t(Points.size());
    }

    bool Closed = false;
    TDoublePointArr Points;
};

class Face3D_ : public Polyline_ {
public:
    // A closed polyline of the first Count (3 or 4) corners, in world coordinates.
    Face3D_(int count, int32_t colourNumber, const std::array<TDoublePoint, 4>& corners);
    const char* ClassName() const override { return "Face3D_"; }
};

class Solid_ : public Face3D_ {
public:
    Solid_(const TDoublePoint& extrusion, int32_t colourNumber, const std::array<TDoublePoint, 4>& corners, int count);
    const char* ClassName() const override { return "Solid_"; }
};

class Polygon_mesh_ : public Polyline_ {
public:
    // Points: M x N vertices, row by row.
    Polygon_mesh_(int32_t colourNumber, int32_t flags, TDoublePointArr points, int n, int m);
    const char* ClassName() const override { return "Polygon_mesh_"; }
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    void CountOutput(int64_t& figures, int64_t& points) const override
    {
        figures += M + N;
        points += 2 * int64_t(Points.size());
    }

    int M = 0;
    int N = 0;
    bool ClosedM = false;
    bool ClosedN = false;
};

// Four zero-based vertex indices; -1 marks a corner without vertex.
using TDxfFace = std::array<int32_t, 4>;

class Polyface_mesh_ : public Polyline_ {
public:
    Polyface_mesh_(int32_t colourNumber, std::vector<TDxfFace> faces, TDoublePointArr points);
    const char* ClassName() const override { return "Polyface_mesh_"; }
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    void CountOutput(int64_t& figures, int64_t& points) const override
    {
        figures += int64_t(Faces.size());
        points += 4 * int64_t(Faces.size());
    }

    std::vector<TDxfFace> Faces;
};

class Block_ : public DXF_Entity {
public:
    Block_(std::string name, const TDoublePoint& basePoint);
    const char* ClassName() const override { return "Block_"; }
    void GrowExtents(TDoublePoint&, TDoublePoint&) const override {}
    void AddToDrawing(TDXFConversion& conversion, int layer, const TDxfOptMatrix& outer) const override;
    // The figures and points one insert of the block adds (counted once).
    void CountOutput(int64_t& figures, int64_t& points) const override;
    // Resolves the inserts among the entities; Depth is the nesting of this block.
    void ResolveBlocks(const std::unordered_map<std::string, Block_*>& blocks, int depth);

    std::string Name;
    TDoublePoint BasePoint;
    std::vector<std::unique_ptr<DXF_Entity>> Entities;

private:
    enum TState : uint8_t { bsOpen, bsResolving, bsResolved };
    TState state_ = bsOpen;
    // The deepest chain of blocks below this one, once resolved.
    int height_ = 0;
    mutable bool counted_ = false;
    mutable int64_t figures_ = 0;
    mutable int64_t points_ = 0;
};

// Blocks inside blocks deeper than this are refused.
inline constexpr int MaxBlockNesting = 64;

// ---- lists and layers ----------------------------------------------------------------------
class DXF_Layer;

class Entity_List {
public:
    std::string Name;
    DXF_Layer* Layer = nullptr;
    std::vector<std::unique_ptr<DXF_Entity>> Entities;
};

class DXF_Layer {
public:
    explicit DXF_Layer(std::string name) : Name(std::move(name)) {}

    std::string Name;
    int32_t ColourNumber = 0;
    // The lists in order of first appearance of their class on the layer.
    std::vector<std::unique_ptr<Entity_List>> Lists;

    // Appends the entity to the list of its class (made when missing); an
    // entity by block (0) or by layer (256) takes the layer's colour.
    DXF_Entity* AddEntity(std::unique_ptr<DXF_Entity> entity);
    // The list of that class name, or null.
    Entity_List* ListNamed(const std::string& name) const;
};

} // namespace orvane
