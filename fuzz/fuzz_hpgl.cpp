// Any bytes as a plot file: HP-GL/2 with PJL lines and PCL escapes between
// the commands. The read ends with the model (a bad number ends it early,
// never an escaping error), within the read's pixel budget, and the model
// then answers a picture's questions (extents, the walk) without a crash.

#include "fuzz/CadWalk.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"
#include "plugins/cadimport/HpglReader.h"
#include "plugins/cadimport/RasterPicture.h"

#include <cstdlib>
#include <span>

using namespace orvane::cad;
using namespace orvane::cad::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TConverterRef c(new THPGLConverter);
    c->OnCreate = [](TConverter&, TEntity& e) { e.OnDraw = NoDraw; };
    orvane::TMemoryStream stream(std::span<const uint8_t>(data, size));
    LoadHPGL(*c, stream);
    if (c->Loading || c->Text.size() != size)
        std::abort();
    for (int i = 0; i < c->SectionCount(TConverter::siEntities); ++i) {
        TEntity* e = c->Entity(i);
        if (e->TextStart != NoTextPos && (e->TextStart > e->TextEnd || e->TextEnd > size))
            std::abort();
        if (auto* image = dynamic_cast<TImageEnt*>(e); image && image->Picture) {
            const QImage& pixels = static_cast<TImagePicture*>(image->Picture)->Image;
            if (int64_t(pixels.width()) * pixels.height() > orvane::DefaultReadPixelBudget)
                std::abort();
        }
    }
    WalkBothSpaces(*c);
    return 0;
}
