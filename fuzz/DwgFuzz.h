#pragma once
// What the DWG fuzz targets do with their input: load it as a DWG file (with
// the version string the target gives it), then walk the model in both
// spaces as a picture would. The load ends with the model or with a read
// error; nothing else may escape, and the model stays usable either way.

#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/DwgReader.h"

#include <string>

namespace orvane::cad::fuzz {

inline void CountEntity(void* data, TEntity& entity)
{
    TBox box;
    entity.GetBox(box);
    ++*static_cast<int*>(data);
}

inline void NoDraw(void*, TEntity&) {}

// Version: six characters put in front of the bytes' own, or empty to keep
// them.
inline void LoadAndWalk(std::string bytes, const char* version, bool previewOnly)
{
    if (version)
        bytes.replace(0, std::min<size_t>(6, bytes.size()), version);
    TConverterRef c(new TDwgConverter);
    c->OnCreate = [](TConverter&, TEntity& e) { e.OnDraw = NoDraw; };
    try {
        TDwgLoadOptions options;
        options.PreviewOnly = previewOnly;
        LoadDwg(static_cast<TDwgConverter&>(*c), bytes, options);
    } catch (const EReadError&) {
        // EdwgError among them: what was attached before stays usable.
    }
    c->ComputeExtents();
    for (bool paper : {false, true}) {
        c->PaperSpace = paper;
        TDrawParams params;
        int reported = 0;
        c->IterateEntities(params, CountEntity, &reported);
        c->ExpandInserts = true;
        c->IterateEntities(params, CountEntity, &reported);
        c->ExpandInserts = false;
    }
}

} // namespace orvane::cad::fuzz
