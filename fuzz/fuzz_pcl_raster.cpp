// Any bytes as the rows of one PCL raster in a plot file. The first byte
// picks the compression method, the second the configure-image-data bytes;
// then each row is a length byte and that many bytes (a length of 255 is a
// run of empty rows, 254 a row that claims more bytes than are left). Each
// row is also decoded on its own against the last one. Rows never outgrow
// their cut, and the raster becomes an image within the read's budget or
// none.

#include "platform/ReadBudget.h"
#include "platform/Stream.h"
#include "plugins/cadimport/HpglReader.h"
#include "plugins/cadimport/PclReader.h"
#include "plugins/cadimport/RasterPicture.h"

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace orvane::cad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int Modes[] = {0, 1, 2, 3, 10, 5, 3, 10};
    static const uint8_t Configs[][3] = {{0, 1, 1}, {0, 1, 4}, {0, 1, 8}, {2, 3, 5},
                                         {2, 3, 8}, {2, 3, 4}, {2, 3, 11}, {0, 0, 0}};
    const int mode = Modes[data[0] % 8];
    const uint8_t* cid = Configs[data[1] % 8];
    std::string file = "IN;\x1b*v6W";
    file += char(cid[0]);
    file += char(cid[1]);
    file += char(cid[2]);
    file += "\x08\x08\x08\x1b*r2A\x1b*b" + std::to_string(mode) + "M";
    std::vector<uint8_t> seed;
    size_t i = 2;
    while (i < size) {
        const size_t n = data[i++];
        if (n == 255) {
            file += "\x1b*b3Y";
            seed.clear();
            continue;
        }
        if (n == 254) {
            file += "\x1b*b100000W";
            file.append(reinterpret_cast<const char*>(data + i), size - i);
            break;
        }
        const size_t take = std::min(n, size - i);
        const std::span<const uint8_t> row(data + i, take);
        DecodePclRow(mode, row, seed);
        if (seed.size() > MaxPclRowBytes)
            std::abort();
        file += "\x1b*b" + std::to_string(take) + "W";
        file.append(reinterpret_cast<const char*>(data + i), take);
        i += take;
    }
    file += "\x1b*rC";
    TConverterRef c(new THPGLConverter);
    orvane::TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    LoadHPGL(*c, stream);
    for (int k = 0; k < c->SectionCount(TConverter::siEntities); ++k)
        if (auto* image = dynamic_cast<TImageEnt*>(c->Entity(k)); image && image->Picture) {
            const QImage& pixels = static_cast<TImagePicture*>(image->Picture)->Image;
            if (pixels.isNull() || int64_t(pixels.width()) * pixels.height() > orvane::DefaultReadPixelBudget)
                std::abort();
        }
    return 0;
}
