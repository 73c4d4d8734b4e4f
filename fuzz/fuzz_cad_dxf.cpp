// Any bytes loaded as a DXF text into the CAD model. The load ends with the
// tree or with the DXF read error; the model then answers every question
// asked of a loaded drawing (extents, header values, the walk in both
// spaces) without a crash.

#include "fuzz/CadWalk.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/TableEntries.h"

#include <cstdlib>
#include <string>

using namespace orvane::cad;
using namespace orvane::cad::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TConverterRef c(new TConverter);
    c->Text.assign(reinterpret_cast<const char*>(data), size);
    LoadAsFarAsItGoes(*c);
    try {
        c->GetLTScale();
    } catch (const EConvertError&) {
    }
    c->PaperSpaceMode();
    WalkBothSpaces(*c);
    // The LAYER table may hold other records than layers.
    for (int i = 0; i < c->SectionCount(TConverter::siLayers); ++i)
        if (TLayer* layer = c->LayerAt(i))
            layer->GetEntityName(*c);
    for (int i = 0; i < c->SectionCount(TConverter::siEntities); ++i)
        c->Entity(i)->GetEntityName(*c);
    return 0;
}
