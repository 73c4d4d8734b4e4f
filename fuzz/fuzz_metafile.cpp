// Any bytes as an enhanced or Windows metafile: they load or fail with
// EMetafileError; a loaded picture decodes record by record, plays onto a
// recording canvas (the metafile canvas, which keeps a device context's
// state), and the recording saves and loads again.
#include "fuzz/OffscreenGui.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void decodeAll(const orvane::TMetafile& mf)
{
    using namespace orvane;
    for (const TEmfRecord& r : mf.Records()) {
        try {
            switch (r.Type()) {
            case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
            case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
            case EMR_POLYLINETO16:
                DecodePoly(r);
                break;
            case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
                DecodePolyPoly(r);
                break;
            case EMR_POLYDRAW: case EMR_POLYDRAW16: DecodePolyDraw(r); break;
            case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE: DecodeArc(r); break;
            case EMR_ANGLEARC: DecodeAngleArc(r); break;
            case EMR_ROUNDRECT: DecodeRoundRect(r); break;
            case EMR_CREATEPEN: case EMR_EXTCREATEPEN: DecodePen(r); break;
            case EMR_CREATEBRUSHINDIRECT: DecodeBrush(r); break;
            case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: DecodePatternBrush(r); break;
            case EMR_EXTCREATEFONTINDIRECTW: DecodeFont(r); break;
            case EMR_EXTTEXTOUTW: case EMR_EXTTEXTOUTA: DecodeExtTextOut(r); break;
            case EMR_STRETCHDIBITS: case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_TRANSPARENTBLT:
            case EMR_ALPHABLEND: case EMR_SETDIBITSTODEVICE:
                DecodeBitmap(r);
                break;
            case EMR_EXTSELECTCLIPRGN: case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN:
                DecodeRegion(r);
                break;
            default: break;
            }
        } catch (const EMetafileError&) {
        }
    }
}

} // namespace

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
    decodeAll(mf);

    TMetafile out;
    {
        TMetafileCanvas canvas(out, 4, 4);
        // Turned and mirrored, with a clip already in force.
        XFORM turn;
        turn.eM11 = 0.8f, turn.eM12 = 0.6f, turn.eM21 = -0.6f, turn.eM22 = 0.8f;
        canvas.SetWorldTransform(turn);
        canvas.IntersectClipRect({0, 0, 300, 300});
        size_t seen = 0;
        PlayMetafile(canvas, mf, {200, 0, 0, 150}, [&](TEmfRecord& r, size_t) {
            if ((r.Type() == EMR_EXTTEXTOUTW || r.Type() == EMR_EXTTEXTOUTA) && r.Has(52, 4) && r.U32(52) == ETO_OPAQUE)
                r.SetU32(52, 0);
            return ++seen > 100000 ? raStop : raPlay;
        });
    }
    TMetafile back;
    back.LoadFromBytes(out.SaveToBytes());
    if (back.Records() != out.Records())
        abort();
    // Let the font cache's timer trim it, as the event loop does in the program.
    static unsigned runs = 0;
    if (++runs % 256 == 0)
        QCoreApplication::processEvents();
    return 0;
}
