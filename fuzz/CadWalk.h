#pragma once
// What the CAD fuzz targets do with a model once a reader is done: walk it
// in both spaces, with and without expanding inserts, as a picture would.

#include "plugins/cadimport/Converter.h"

#include <cstdlib>

namespace orvane::cad::fuzz {

inline void CountEntity(void* data, TEntity& entity)
{
    TBox box;
    entity.GetBox(box);
    ++*static_cast<int*>(data);
}

inline void NoDraw(void*, TEntity&) {}

// Reads C's text as far as it goes (what was read before an error stays
// usable), which must leave the model out of its loading state, and
// measures what came in, drawing nothing.
inline void LoadAsFarAsItGoes(TConverter& c)
{
    try {
        c.Load();
    } catch (const EDxfReadError&) {
    }
    if (c.Loading)
        std::abort();
    for (int i = 0; i < c.SectionCount(TConverter::siEntities); ++i)
        c.Entity(i)->OnDraw = NoDraw;
    c.ComputeExtents();
}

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
