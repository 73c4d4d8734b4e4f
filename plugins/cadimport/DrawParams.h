#pragma once
// What a walk over the CAD model carries from a container to its children:
// the current transform, the insert being expanded and its colour. Inserts
// and viewports save the whole record, change it for their children and put
// it back afterwards.

#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/ColorIndex.h"

#include <cstdint>

namespace orvane::cad {

class TInsert;

struct TDrawParams {
    TMatrix Matrix = IdentityMatrix();
    const TInsert* Insert = nullptr; // the innermost expanded insert
    int32_t InsertColor = clByLayer;
    // 0 until computed; whoever changes Matrix sets both back to 0.
    float ScaleX = 0;
    float ScaleY = 0;
    float Angle = 0; // degrees
    bool HasRotation = false;
};

// Fills ScaleX, ScaleY (negative X for a mirroring matrix) and Angle from the
// matrix when they are not computed yet.
void ComputeMatrixScale(TDrawParams& params);

} // namespace orvane::cad
