#pragma once
// Figures painted onto a picture far smaller than the page (the preview saved
// with every drawing: 85 x 100 pixels for the whole page). There, most
// figures of a large drawing cover a pixel or two: painting each through the
// engine costs as much as on screen for next to nothing.
//
// A figure whose device geometry (the integer points the engine draws it
// with) spans at most a few pixels and whose pixels follow from that
// geometry and its colours alone, is stamped instead: the pixels it leaves
// are learnt once per shape (the same geometry relative to its corner, the
// same pen width and fill) by drawing it alone onto a small scratch picture,
// each pixel kept as "the pen's colour", "the brush's colour" or, where the
// two colours cannot tell its pixels apart, as the colour it is, and every
// later figure of that shape writes them, in its own colours, into a layer
// of pending pixels,
// where a later figure's pixel replaces an earlier one's. The pending pixels
// reach the picture before the next figure painted the usual way and at the
// end; the last figure stamped before it is drawn then after all, so that it
// finds the canvas's pen and brush as painting every figure would leave them.
// The picture is the same, pixel for pixel, as painting every figure in turn.
// A text whose cell is below the engine's smallest text height draws no
// glyph: it is settled as its drawing would, and left out.
//
// The view's repaint stamps the same way onto its large picture, with what
// the view keeps of a drawing: each stamped figure gets the hit region its
// drawing would make, a text left out its settled box and region, and the
// figure painted after stamped ones finds the canvas's pen, brush,
// background and position as their drawing would have left them. A shape is
// learnt on a small scratch picture, the mapping moved by an even number of
// pixels (which rounds every point the same way) so that the shape lies at
// its corner; so learning costs the stamp's own pixels, not the picture's.
// On the view the pending pixels go into the picture directly while the
// canvas keeps painting. Where the view clips to more than a rectangle, or maps
// isometrically, every figure is painted.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "figures/Figure.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace orvane {

class TText;
class TQVDrawEngine;

class TSmallPicturePainter {
public:
    // What the picture is: a small picture made and dropped (the preview),
    // whose hit regions go again when it is done, or the view's own, whose
    // regions the drawing keeps.
    enum class TTarget { Picture, View };
    // Engine is bound to Target's canvas with the picture's mapping; it must
    // stay so while this painter paints.
    TSmallPicturePainter(TQVDrawEngine& engine, TBitmap& target, TTarget kind = TTarget::Picture);
    ~TSmallPicturePainter();
    TSmallPicturePainter(const TSmallPicturePainter&) = delete;
    TSmallPicturePainter& operator=(const TSmallPicturePainter&) = delete;

    // Paints Figure (and its children) as the drawing's repaint would, in
    // z-order after those painted before.
    void Paint(TFigure& figure, bool grayed);
    // Writes the pending pixels into the picture, and drops the hit regions
    // its drawing made (the figures stamped or left out keep the view's).
    void Finish();

    // On the view: the hit regions of stamped figures, texts left out and
    // plain outlines are left to be made when a click or a caller asks for
    // them (TFigure::HitRegion) while this is set (it is by default); made
    // at once otherwise, as where another mapping draws the figures next.
    bool RegionsOnRequest = true;
    // Figures are stamped only while this is set (it is by default).
    bool Stamping = true;
    // Set, a painter that stamps looks at each figure as it comes instead of
    // the caller asking StampsExactly of them all first: at the first figure
    // with a wide dashed pen it stops (paints nothing more), and the caller
    // paints the figures again on a fresh picture without stamping.
    bool StopAtWideDashes = false;
    bool Stopped() const { return stopped_; }
    // Set, the painter leaves every figure as it finds it (a repaint on
    // several threads, BandPaint.h, draws one figure on each band it meets,
    // at once): no hit region given, held aside or made on request, no
    // shape stamped whose fill is clipped to its region, no small text
    // settled; and DrawInstead, when there is one, draws each figure
    // painted the usual way in place of its Draw. The caller settles the
    // figures before and after.
    bool LeaveFigures = false;
    std::function<void(TFigure&, bool grayed)> DrawInstead;
    // Whether stamping figures among these leaves the same pixels as painting
    // each. Not with a wide dashed pen among them: where its dashes fall
    // follows what the canvas stroked before it, not only what it strokes.
    static bool StampsExactly(const TOwnedFigureList& figures);

    // A picture of its own may be painted on another thread while the
    // drawing's file is written from the figures. Whether painting Figure
    // there changes nothing the file's writer reads, nor any word it shares
    // with what the writer reads (the figure's bit flags): true for the
    // plain kinds of figure (lines, polylines, rectangles and circles with a
    // plain fill, no children and nothing drawn inside them; texts whose box
    // is settled); what their painting writes is the hit region, which the
    // writer never reads, and a text's measured size. Engine is bound with
    // the picture's mapping. A text too small to show whose box is still to
    // settle is true with SettleFirst set: settled first (SettleUnshown),
    // on the writer's thread, before the painting starts.
    static bool PaintsAlongside(const TFigure& figure, const TQVDrawEngine& engine, bool& settleFirst);
    // Settles a text too small to show as painting a picture would, and
    // tells whether its box moved.
    static bool SettleUnshown(TText& text);
    // Set, the texts too small to show were settled before (SettleUnshown):
    // their painting here changes no box and no flag.
    bool TextsSettled = false;

    // How the figures went: painted through the engine, stamped, left out.
    int64_t Painted() const { return painted_; }
    int64_t Stamped() const { return stamped_; }
    int64_t LeftOut() const { return leftOut_; }
    // Shapes learnt (each drawn once alone).
    int64_t Learnt() const { return int64_t(stamps_.size()); }
    // Whether a text left out moved its box as it settled.
    bool BoxesSettled() const { return boxesSettled_; }

    // The largest span, in pixels, of the geometry of a stamped figure on
    // the view, and on a picture of its own (the preview): a shape drawn on
    // the view may be asked for its hit region, which only small ones leave
    // to be made later; a picture's shapes leave no region behind, and its
    // figures of a few millimetres are a handful of pixels across.
    static constexpr int MaxSpan = 3;
    static constexpr int MaxPictureSpan = 8;
    // Nodes of the longest polyline stamped.
    static constexpr int MaxNodes = 8;

private:
    // A shape: the kind, the geometry relative to its corner, the pen width
    // and fill, and the pen and brush colours where its pixels are not kept
    // by the colour they come from (ByRole clear in Style). Every byte is set
    // (no padding reaches the hash).
    struct TShapeKey {
        std::array<uint8_t, 4 + 2 * MaxNodes> Geometry{};
        TColor Pen = 0;
        TColor Brush = 0;
        int32_t Style = 0;
        friend bool operator==(const TShapeKey&, const TShapeKey&) = default;
    };
    struct TShapeHash {
        size_t operator()(const TShapeKey& key) const;
    };
    // Where a pixel's colour comes from: the figure's pen or brush, or the
    // colour kept.
    enum TColorRole : uint8_t { crKept, crPen, crBrush };
    // A figure's own colours, for the pixels of a stamp kept by role.
    struct TShapeColors {
        TColor Pen = 0;
        TColor Brush = 0;
        TColor Of(uint8_t role, TColor kept) const { return role == crPen ? Pen : role == crBrush ? Brush : kept; }
    };
    struct TStampPixel {
        int8_t Dx, Dy;
        uint8_t Role;
        TColor Color;
    };
    // The pixels a shape leaves, relative to its corner; Known false when
    // the shape cannot be stamped (it drew beyond the place it was learnt in).
    struct TStamp {
        bool Known = false;
        std::vector<TStampPixel> Pixels;
        // On the view: the canvas as the shape's drawing leaves it; the
        // background colour and the position only where it sets them (the
        // position relative to the corner).
        TPen EndPen;
        uint8_t EndPenRole = crKept, EndBrushRole = crKept, EndBkRole = crKept;
        TColor EndBrushColor = 0;
        TBrushStyle EndBrushStyle = bsSolid;
        TBkMode EndBkMode = TRANSPARENT;
        bool SetsBkColor = false;
        TColor EndBkColor = 0;
        bool SetsPenPos = false;
        TPoint EndPenPos{};
    };

    bool stampKey(TFigure& figure, TShapeKey& key, TPoint& corner, TShapeColors& colors, const TRect& bounds);
    TColor scratchFor(const TShapeColors& colors, int width, int height);
    const TStamp* learn(TFigure& figure, const TShapeKey& key, TPoint corner, const TShapeColors& colors);
    void keepPixels(const TShapeKey& key, TPoint corner, const TShapeColors& colors, int penWidth, TStamp& stamp);
    void giveRegion(TFigure& figure, uint8_t kind);
    void applyStampedState();
    void stamp(const TStamp& stamp, TPoint corner, const TShapeColors& colors);
    void drawFigure(TFigure& figure, bool grayed, bool children);
    uint8_t regionOnRequest(const TFigure& figure) const;
    bool textRegionOnRequest(const TFigure& figure) const;
    void paintAsUsual(TFigure& figure, bool grayed);
    void settleUnshown(TText& text);
    void flush();

    TQVDrawEngine& engine_;
    TBitmap& target_;
    bool view_;
    int width_, height_;
    // MaxSpan or MaxPictureSpan.
    int maxSpan_;
    // Whether the picture holds every colour as drawn (its pixels can be
    // kept by the colour they come from).
    bool trueColor_;
    // Where stamped figures may lie (the picture, or the view's clip).
    TRect bounds_{};
    // Device pixels a millimetre on the view (0: unknown).
    double worldScale_ = 0;
    std::vector<TPoint> flushPoints_;
    std::vector<TColor> flushColors_;
    std::unique_ptr<TBitmap> scratch_;
    TColor scratchColor_ = 0;
    std::array<uint8_t, 4> scratchBytes_{};
    // The shapes learnt, where they were put (a deque keeps their places),
    // and a table of their places by key: slots of place + 1 (0: empty),
    // a power of two of them, at least twice the shapes.
    std::deque<TStamp> stamps_;
    std::vector<TShapeKey> stampKeys_;
    std::vector<uint32_t> stampSlots_;
    const TStamp* findStamp(const TShapeKey& key) const;
    const TStamp* addStamp(const TShapeKey& key, TStamp stamp);
    // The first row the pending layer holds, and how many.
    int layerTop_ = 0, layerRows_ = 0;
    std::vector<TColor> pending_;
    std::vector<uint8_t> isPending_;
    std::vector<int32_t> pendingAt_;
    int64_t painted_ = 0, stamped_ = 0, leftOut_ = 0;
    bool boxesSettled_ = false;
    bool finished_ = false;
    bool stopped_ = false;
    struct TStamped {
        TFigure* Figure;
        const TStamp* Stamp;
        TPoint Corner;
        TShapeColors Colors;
    };
    std::vector<TStamped> sinceUsual_;
    // The figures drawn on a picture of its own, each with the hit region
    // it held before (the view's), put back when the painter is done; the
    // regions the picture's drawing made go then. Where the region's loss
    // reaches figures drawn inside it (Held unset), it is dropped as before.
    struct TDrawn {
        TFigure* Figure;
        HRGN Held;
        bool Kept;
    };
    std::vector<TDrawn> drawn_;
};

} // namespace orvane
