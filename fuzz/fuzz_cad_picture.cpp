// Any bytes loaded as a DXF picture and drawn: the load ends with the
// drawing or with its read error, and the picture then draws every layout
// it has onto a small image, stretched and not, with native arcs and in
// grey, without a crash and within the walk's limits.

#include "fuzz/OffscreenGui.h"
#include "platform/QtCanvas.h"
#include "plugins/cadimport/Picture.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <exception>

using namespace orvane;
using namespace orvane::cad;

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TImage picture;
    // A fuzzed drawing expands few inserts: each one is drawn several times.
    picture.Converter().MaxExpansions = 1 << 14;
    TMemoryStream stream(std::span<const uint8_t>(data, size));
    try {
        picture.LoadFromStream(stream);
    } catch (const std::exception&) {
        // What was read before the error is still drawn.
    }
    if (TImage::LoadingPicture())
        std::abort();
    if (picture.GetWidth() < 1 || picture.GetHeight() < 1 || picture.GetWidth() > 32768 || picture.GetHeight() > 32768)
        std::abort();
    QImage image(64, 48, QImage::Format_RGB32);
    for (int layout = 0; layout < std::min(picture.LayoutCount(), 4); ++layout) {
        picture.SetCurrentLayout(picture.Layouts(layout));
        for (int pass = 0; pass < 2; ++pass) {
            picture.Stretch = pass == 0;
            picture.SetUseArcs(pass == 1);
            picture.SetDrawMode(pass == 1 ? dmGray : dmNormal);
            image.fill(0xFFFFFFFF);
            TQtCanvas canvas(image);
            try {
                picture.Draw(canvas, Rect(0, 0, 64, 48));
            } catch (const std::exception&) {
                // A drawing may still fail while it is drawn (a dash pattern
                // it cannot cut): the canvas is given back all the same.
            }
            canvas.EndPaint();
            if (TImage::DrawingPicture())
                std::abort();
        }
    }
    return 0;
}
