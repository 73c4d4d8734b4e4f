#pragma once
// Straight-segment entities: the pen line that carries line type, weight,
// thickness and extrusion, and LINE, POINT, SOLID and 3DFACE.

#include "plugins/cadimport/TableEntries.h"

#include <vector>

namespace orvane::cad {

// Reads the current pair into P when its code is one of Base, Base + 10,
// Base + 20 (X, Y, Z: 10, 20, 30 or 210, 220, 230); False otherwise.
bool ReadCoordinate(TConverter& converter, int base, TPoint& p);

class TPenLine : public TPenEntity {
public:
    void GetBox(TBox& box) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    void SetLineType(TEntity* entry) override;
    void SetLineWeight(int weight) override;
    const char* ClassRecordName() const override { return "PENLINE"; }

    // Takes the layer's pattern, or the continuous one, when the entity has
    // none of its own.
    void ResolveLineType();
    void InflateByWeight(TBox& box) const;
    // Sets the pattern's scale for a cut: the drawing's scale times ours.
    void ScalePattern(TConverter& converter, float lineTypeScale) const;

    TPoint ExtrusionDir{0, 0, 1};
    TLines* Lines = nullptr;
    TPoint Point1;
    float LineWeight = 0;
    float Thickness = 0;
};

class TLine : public TPenLine {
public:
    void GetBox(TBox& box) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool EnumBoxCorners(bool all, TCornerProc proc, void* userData) override;
    const char* ClassRecordName() const override { return "LINE"; }

    // What is drawn: the two ends, or the dashes (consecutive pairs) when
    // the line is dashed.
    TDrawnPoints Points;
    TPoint Point2;
};

class TPointEntity : public TLine {
public:
    void Loaded(TConverter& converter) override;
    bool EnumBoxCorners(bool all, TCornerProc proc, void* userData) override;
    bool SkipInExtents() const override { return true; }
    const char* ClassRecordName() const override { return "POINT"; }
};

class TSolid : public TLine {
public:
    void GetBox(TBox& box) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    bool EnumBoxCorners(bool all, TCornerProc proc, void* userData) override;
    const char* ClassRecordName() const override { return "SOLID"; }

    TPoint Point3;
    TPoint Point4;
};

class T3dFace : public TSolid {
public:
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "3DFACE"; }
    int EdgeFlags = 0;
};

} // namespace orvane::cad
