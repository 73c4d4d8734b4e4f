/*
 * Ties the plot reader to the picture classes: the constructor gives the image its own plot
 * converter, ReadBytes runs LoadHPGL over the bytes and passes its progress on, and the format row
 * makes such images for plot file extensions.
 */
#include "plugins/cadimport/HpglImage.h"

#include "platform/Round.h"
#include "plugins/cadimport/HpglReader.h"

#include <algorithm>

namespace orvane::cad {

THPGLImage::THPGLImage() : TImage(TConverterRef(new THPGLConverter))
{
    ClipboardFormat = RegisterClipboardFormat(SHpglClipboardName);
}

bool THPGLImage::ReadBytes(std::string bytes)
{
    FProgressMessage.clear();
    TMemoryStream stream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    TConverter& c = Converter();
    LoadHPGL(c, stream, [this, &c](int stage, int64_t position, int64_t size) {
        // A cancelled load cuts the text short: the reader ends at its next
        // step and the picture reports the cancel.
        if (FCancelled) {
            c.AbortText();
            return;
        }
        // Multiplied in 64 bits before dividing, so 50 of 200 bytes gives 25; an empty file
        // reports 0 instead of dividing by zero.
        const int percent = size > 0 ? int(std::clamp<int64_t>(position * 100 / size, 0, 100)) : 0;
        Progress(TProgressStage(std::clamp(stage, 0, 2)), percent, std::string());
    });
    return true;
}

TPictureFormat HPGLPictureFormat()
{
    return {{"plt", "hgl", "hg", "hpg", "plo", "hp", "hp1", "hp2", "hpgl", "hpgl2", "gl2", "prn", "spl"},
            "HP-GL/2 plot file",
            SHpglClipboardName,
            [] { return std::make_unique<THPGLImage>(); }};
}

} // namespace orvane::cad
