#pragma once
// What the CAD fuzz targets do with a model once a reader is done: walk it
// in both spaces, with and without expanding inserts, as a picture would.

#include "plugins/cadimport/Converter.h"

namespace orvane::cad::fuzz {

inline void CountEntity(void* data, TEntity& entity)
{
    TBox box;
    entity.GetBox(box);
    ++*static_cast<int*>(data);
}

inline void NoDraw(void*, TEntity&) {}

inline void WalkBothSpaces(TConverter& c)
{
    for (bool paper : {false, true}) {
        c.PaperSpace = paper;
        TDrawParams params;
        int reported = 0;
        c.IterateEntities(params, CountEntity, &reported);
        c.ExpandInserts = true;
        c.IterateEntities(params, CountEntity, &reported);
        c.ExpandInserts = false;
    }
}

} // namespace orvane::cad::fuzz
