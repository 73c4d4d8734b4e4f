// Rendering engine: enhanced metafiles drawn into four world corners, mirrored
// and turned as the corners say, and the record filter of the clipped playback.

#include "render/DrawEngine.h"

#include "geometry/PointGeometry.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

// Corners closer than this (device pixels) count as level when deciding
// whether a picture is mirrored.
constexpr double MirrorTolerance = 0.0001;

} // namespace

void TQVDrawEngine::drawMetafileCorners(const TDoublePoint& p1, const TDoublePoint& p2,
                                        const TDoublePoint& p3, const TDoublePoint& p4,
                                        TColor color, int width, int penStyle,
                                        const TMetafile& metafile, bool stretch, bool clip,
                                        HRGN& region)
{
    TCanvas& cv = *Canvas;
    cv.Pen().Style = PenStyleOf(penStyle);
    cv.Pen().Mode = pmCopy;
    cv.Pen().SetWidth(width);
    cv.Pen().Color = color;
    cv.Brush().Style = bsClear;

    // Device corners, not rounded. A first corner right of the second means a
    // horizontally mirrored picture, one below the fourth a vertically
    // mirrored one; the corners are put back in upright order.
    TDoublePoint c[4] = {ConvertedPoint(p1, false), ConvertedPoint(p2, false),
                         ConvertedPoint(p3, false), ConvertedPoint(p4, false)};
    const double tolerance = clip ? 0.0 : MirrorTolerance;
    bool mirrorH = false;
    bool mirrorV = false;
    if (c[0].X - c[1].X > tolerance) {
        std::swap(c[0], c[1]);
        std::swap(c[3], c[2]);
        mirrorH = !clip;
    }
    if (c[0].Y - c[3].Y > tolerance) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
        mirrorV = !clip;
    }

    if (region == 0) {
        const TPoint pts[4] = {RoundPoint(c[0]), RoundPoint(c[1]), RoundPoint(c[2]), RoundPoint(c[3])};
        region = boundedPolygonRegion(pts, 4);
    }
    if (metafile.Empty())
        return;

    // A turned picture: the canvas turns by the angle of the top edge and
    // the corners turn back, so the box below is upright.
    const double angle = std::atan2(c[1].Y - c[0].Y, c[1].X - c[0].X);
    const XFORM previous = cv.WorldTransform();
    const bool turned = angle != 0 && std::isfinite(angle);
    if (turned) {
        SetRotateTransform(cv, angle);
        const double s = std::sin(angle);
        const double co = std::cos(angle);
        for (TDoublePoint& p : c) {
            const double x = p.X * co + p.Y * s;
            const double y = -p.X * s + p.Y * co;
            p.X = x;
            p.Y = y;
        }
    }

    double minX = c[0].X, maxX = c[0].X, minY = c[0].Y, maxY = c[0].Y;
    for (const TDoublePoint& p : c) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }

    if (clip) {
        TMetafilePlayer player(cv);
        player.Begin(metafile, {Round(minX), Round(minY), Round(maxX), Round(maxY)});
        for (const TEmfRecord& r : metafile.Records()) {
            TEmfRecord record = r;
            if (PlayMetafileRecord(player, record) == 0)
                break;
        }
        player.End();
    } else {
        // The far edges take two more pixels; a mirrored picture has its
        // edges exchanged, and is widened on the same (outer) sides.
        auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        TRect box = {Round(minX), Round(minY), clamp32(int64_t(Round(maxX)) + 2), clamp32(int64_t(Round(maxY)) + 2)};
        if (!stretch) {
            box.Right = clamp32(int64_t(box.Left) + metafile.Width());
            box.Bottom = clamp32(int64_t(box.Top) + metafile.Height());
        } else {
            if (mirrorH)
                std::swap(box.Left, box.Right);
            if (mirrorV)
                std::swap(box.Top, box.Bottom);
        }
        PlayMetafile(cv, metafile, box);
    }

    if (turned)
        cv.SetWorldTransform(previous);
}

void TQVDrawEngine::DrawMetafile(const TDoublePoint& p1, const TDoublePoint& p2,
                                 const TDoublePoint& p3, const TDoublePoint& p4, TColor color,
                                 int width, int penStyle, const TMetafile& metafile, bool stretch,
                                 HRGN& region)
{
    drawMetafileCorners(p1, p2, p3, p4, color, width, penStyle, metafile, stretch, false, region);
}

void DrawMetafileClip(TQVDrawEngine& engine, const TDoublePoint& p1, const TDoublePoint& p2,
                      const TDoublePoint& p3, const TDoublePoint& p4, TColor color, int width,
                      int penStyle, const TMetafile& metafile, HRGN& region)
{
    engine.drawMetafileCorners(p1, p2, p3, p4, color, width, penStyle, metafile, true, true, region);
}

int PlayMetafileRecord(TMetafilePlayer& player, TEmfRecord& record)
{
    const uint32_t type = record.Type();
    if ((type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW) &&
        record.Has(EMR_EXTTEXTOUT_OPTIONS_OFFSET, 4) &&
        record.U32(EMR_EXTTEXTOUT_OPTIONS_OFFSET) == ETO_OPAQUE)
        record.SetU32(EMR_EXTTEXTOUT_OPTIONS_OFFSET, 0);
    const bool more = player.PlayRecord(record);
    return more && type != EMR_EOF ? 1 : 0;
}

} // namespace orvane
