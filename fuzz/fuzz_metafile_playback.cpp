// Any bytes as an enhanced or Windows metafile, played onto the real QImage
// canvas the views draw on: into a small box, mirrored, turned, and onto a
// second canvas that is larger. Pen widths, text sizes and bitmaps from the
// file may cost no more than the destination can show; records that do not
// fit are passed over.
#include "fuzz/OffscreenGui.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

ORVANE_FUZZ_OFFSCREEN_GUI()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    TMetafile mf;
    try {
        mf.LoadFromBytes(data, size);
    } catch (const EMetafileError&) {
        return 0;
    }
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        PlayMetafile(canvas, mf, {10, 10, 150, 110});
        // Mirrored and turned, inside a clip.
        XFORM turn;
        turn.eM11 = 0.8f, turn.eM12 = 0.6f, turn.eM21 = -0.6f, turn.eM22 = 0.8f, turn.eDx = 40;
        canvas.SetWorldTransform(turn);
        canvas.IntersectClipRect({0, 0, 120, 90});
        PlayMetafile(canvas, mf, {150, 100, 0, 0});
        canvas.EndPaint();
    }
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        TMetafilePlayer player(canvas);
        player.Play(mf, {0, 0, 640, 480});
        canvas.EndPaint();
    }
    static unsigned runs = 0;
    if (++runs % 256 == 0)
        QCoreApplication::processEvents();
    return 0;
}
