// Any bytes as the raster file an image definition of a DXF drawing names,
// loaded through the program's picture readers: the drawing loads, and the
// image shows the picture or none, within the read's pixel budget.

#include "fuzz/OffscreenGui.h"
#include "fuzz/ScratchFile.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/RasterPicture.h"
#include "platform/BmpFile.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string>

using namespace orvane::cad;

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes under the names of several formats: the readers go by
    // the content, the definition by the name.
    for (const char* name : {"picture.png", "picture.bmp", "picture.jpg"}) {
        const std::string path = orvane::fuzz::WriteScratchFile(name, data, size);
        TConverterRef c(new TConverter);
        c->ImageLoader = LoadRasterPicture;
        c->Text = "0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2A\n1\n" + path +
                  "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nIMAGE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n"
                  "13\n4\n23\n3\n340\n2A\n0\nENDSEC\n0\nEOF\n";
        c->Load();
        if (c->ImageDefCount() != 1)
            std::abort();
        auto* image = dynamic_cast<TImageEnt*>(c->Entity(0));
        if (!image)
            std::abort();
        image->ResolvePicture(*c);
        if (image->Picture) {
            const QImage& pixels = static_cast<TImagePicture*>(image->Picture)->Image;
            if (pixels.isNull() || int64_t(pixels.width()) * pixels.height() > orvane::DefaultPictureMaxPixels)
                std::abort();
        }
    }
    return 0;
}
