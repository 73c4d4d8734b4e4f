#pragma once
// Plays an enhanced metafile onto any canvas: the picture frame is mapped
// onto a destination rectangle (negative extents mirror), inside whatever
// world transform the canvas already has (a turned picture). A hook sees
// every record before it is played and can let it through, change it, skip
// it or stop the playback. Playback always ends at EMR_EOF.
//
// Records that cannot be read (too short, counts beyond the record, object
// indices outside the table, RESTOREDC beyond the saved depth) are passed
// over and counted, without an exception each; the playback goes on. Pen
// widths and font sizes from the picture are bounded, in device pixels, by
// what the destination can show (see TQtCanvas). A metafile states its
// background itself (its background mode and colour records), so a selected
// brush leaves the background mode and colour alone: the canvas's brush rule
// is off during playback, and the picture shows as its records say.

#include "platform/Canvas.h"
#include "platform/EmfRecords.h"
#include "platform/Metafile.h"
#include "platform/MetafileMapping.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

enum TRecordAction { raPlay, raSkip, raStop };

// Called with a copy of each record, which it may change before it is played.
using TRecordHook = std::function<TRecordAction(TEmfRecord& record, size_t index)>;

class TMetafilePlayer {
public:
    explicit TMetafilePlayer(TCanvas& canvas);
    ~TMetafilePlayer();

    // The whole picture into Dest.
    void Play(const TMetafile& metafile, const TRect& dest, const TRecordHook& hook = {});

    // Record by record: Begin, PlayRecord for each record while it returns
    // true (false after EMR_EOF), End. End restores the canvas as it was.
    void Begin(const TMetafile& metafile, const TRect& dest);
    bool PlayRecord(const TEmfRecord& record);
    void End();

    // Records passed over because they could not be read or applied.
    size_t SkippedRecords() const { return skipped_; }

    // Deepest SAVEDC nesting played; deeper saves are passed over.
    static constexpr int MaxSaveDepth = 1024;
    // Largest object index a metafile may use.
    static constexpr uint32_t MaxObjects = 65536;

private:
    struct TObject;
    struct TState {
        TPageMapping Mapping;
        TAffine World;
        int CanvasDepth = 0;
        bool InPath = false;
    };

    // Each returns false for a record whose values cannot be applied.
    bool apply(const TEmfRecord& r);
    void updateTransform();
    bool select(uint32_t index);
    bool store(uint32_t index, TObject object);
    bool selectClipRegion(const std::vector<TRect>& rects, uint32_t mode, bool empty);
    HRGN deviceRegion(const std::vector<TRect>& rects);
    QRect deviceBox() const;
    void textOut(TEmrExtTextOut text, bool eightBit);
    bool bitmap(const TEmfRecord& r);
    // A blit without a source: the raster operations that need only the brush or the destination.
    void sourcelessBlt(const TRect& rc, uint32_t rop);
    bool maskedBitmap(const TEmfRecord& r);
    bool polyDraw(const TEmfRecord& r);
    bool frameRegion(const TEmfRecord& r);
    // Runs Paint with the canvas clipped to Region (in its device pixels,
    // within the clip in force) and no transform; Box is the region's box.
    void paintInRegion(HRGN region, const std::function<void(const TRect& box)>& paint);
    void offsetClip(TPoint offset);

    TCanvas& canvas_;
    bool active_ = false;
    int startDepth_ = 0;
    bool startGeometric_ = false;
    bool startBrushRule_ = false;
    XFORM startTransform_;
    TAffine outer_;           // metafile device space to the canvas's device space
    double ppmmX_ = 1, ppmmY_ = 1;
    TState state_;
    std::vector<TState> saved_;
    std::vector<std::unique_ptr<TObject>> objects_;
    HRGN originalClip_ = 0;
    size_t skipped_ = 0;
};

// Plays Metafile into Dest on Canvas.
void PlayMetafile(TCanvas& canvas, const TMetafile& metafile, const TRect& dest, const TRecordHook& hook = {});

} // namespace orvane
