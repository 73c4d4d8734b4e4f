#pragma once
// A canvas that records: every drawing call becomes enhanced metafile records
// (objects created, selected and deleted through an object table, states
// saved and restored, map mode, world transforms, paths and clipping), so that
// export code paints a drawing on it as on any canvas. The reference device
// has a given resolution in pixels per millimetre; text is measured with the
// font at that resolution. Closing (or destroying) the canvas completes the
// metafile: header with bounds and frame, records, EMR_EOF.
//
// It keeps the image canvas's rule that a changed brush sets the background
// when it is next used (see QtCanvas.h), and writes the background mode and
// colour that rule gives as records, so that the recording plays back as the
// same drawing made on an image (a player replays those records with the
// rule switched off).

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/MetafileMapping.h"

#include <QPainterPath>
#include <QRegion>

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

class TMetafileCanvas : public TCanvas {
public:
    // Records into Metafile (its records are replaced). The frame is the
    // metafile's MMWidth by MMHeight when they are set, else the bounds of
    // what was drawn. A resolution of 0 is the screen's (96 dpi).
    explicit TMetafileCanvas(TMetafile& metafile, double pixelsPerMMX = 0, double pixelsPerMMY = 0);
    ~TMetafileCanvas() override;

    // Completes the metafile; drawing afterwards is ignored.
    void Close();
    bool Closed() const { return closed_; }

    double PixelsPerMMX() const { return ppmmX_; }
    double PixelsPerMMY() const { return ppmmY_; }

    // Map mode, window and viewport (recorded).
    uint32_t MapMode() const { return state_.Mapping.Mode; }
    void SetMapMode(uint32_t mode);
    void SetWindowOrgEx(int32_t x, int32_t y);
    void SetWindowExtEx(int32_t cx, int32_t cy);
    void SetViewportOrgEx(int32_t x, int32_t y);
    void SetViewportExtEx(int32_t cx, int32_t cy);
    // A comment record carrying Data.
    void GdiComment(const std::vector<uint8_t>& data);
    // Off (the default): each clip region selected is followed by the clip
    // now in force as a clip path (its pixel outline), for players that pass
    // over region data. On: the clip path follows only a region made from a
    // shape (a figure's polygon, ellipse or path), and is that exact shape
    // (uncut, not rounded to pixels), so that a player turning the recording
    // into vector figures learns what a fill or a hatch inside it is cut to.
    void SetExactClipOutlines(bool value) { exactClipOutlines_ = value; }

    TSize Size() const override { return {0, 0}; }
    int DpiX() const override;
    int DpiY() const override;

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    TPoint PenPos() const override { return state_.Pos; }

    void Polyline(const TPoint* points, int count) override;
    void Polygon(const TPoint* points, int count) override;
    void PolyBezier(const TPoint* points, int count) override;
    void PolyBezierTo(const TPoint* points, int count) override;
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) override;
    void Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FillRect(const TRect& rect) override;
    void FillRgn(HRGN region) override;
    void SetPixel(int32_t x, int32_t y, TColor color) override;
    // A recording has no pixels to read: always CLR_INVALID (-1).
    TColor GetPixel(int32_t x, int32_t y) const override;

    TPolyFillMode PolyFillMode() const override { return state_.FillMode; }
    void SetPolyFillMode(TPolyFillMode mode) override;
    TArcDirection ArcDirection() const override { return state_.ArcDir; }
    void SetArcDirection(TArcDirection dir) override;

    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, std::string_view text,
                    const int32_t* dx) override;
    int DrawText(std::string_view text, TRect& rect, uint32_t flags) override;
    TSize TextExtent(std::string_view text) override;
    TTextMetric TextMetrics() override;
    int TextCharacterExtra() const override { return state_.CharExtra; }
    void SetTextCharacterExtra(int extra) override { state_.CharExtra = extra; }
    uint32_t TextAlign() const override { return state_.TextAlign; }
    void SetTextAlign(uint32_t align) override;
    TBkMode BkMode() const override;
    void SetBkMode(TBkMode mode) override;
    TColor BkColor() const override;
    void SetBkColor(TColor color) override;
    bool BrushSetsBackground() const override { return brushSetsBackground_; }
    void SetBrushSetsBackground(bool on) override { brushSetsBackground_ = on; }

    void BeginPath() override;
    void EndPath() override;
    void AbortPath() override;
    void CloseFigure() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;
    void FlattenPath() override;
    void WidenPath() override;
    bool GetPath(std::vector<TPoint>& points, std::vector<uint8_t>& types) override;
    HRGN PathToRegion() override;

    int SelectClipRgn(HRGN region) override;
    int ExtSelectClipRgn(HRGN region, TRegionCombine mode) override;
    int IntersectClipRect(const TRect& rect) override;
    int GetClipRgn(HRGN dest) override;
    int GetClipBox(TRect& box) override;

    int SaveDC() override;
    bool RestoreDC(int saved) override;

    XFORM WorldTransform() const override { return state_.World.ToXform(); }
    void SetWorldTransform(const XFORM& xf) override;
    void ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode) override;

    void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx, int32_t sy,
                    int32_t sw, int32_t sh, uint32_t rop = SRCCOPY) override;
    void TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx, int32_t sy,
                        int32_t sw, int32_t sh, TColor transparent) override;

private:
    // What the recorded device context holds, saved and restored with it.
    struct TDcState {
        TPageMapping Mapping;
        TAffine World;
        TPoint Pos;
        uint32_t TextAlign = 0;
        TBkMode BkMode = OPAQUE;
        TColor BkColor = clWhite;
        TPolyFillMode FillMode = ALTERNATE;
        TArcDirection ArcDir = AD_COUNTERCLOCKWISE;
        int CharExtra = 0;
        std::optional<QRegion> Clip; // device pixels
        // Objects selected in the recording and the values they were made from.
        uint32_t PenSlot = 0, BrushSlot = 0, FontSlot = 0;
        TPen RecPen;
        bool RecGeometric = false;
        TBrush RecBrush;
        TFont RecFont;
        TColor RecTextColor = clBlack;
        uint32_t RecRop2 = R2_COPYPEN;
        // The canvas's own pen, brush and font.
        TPen Pen;
        TBrush Brush;
        TFont Font;
        bool Geometric = false;
        // The brush whose background rule was applied last.
        TBrush BkBrush;
        bool BkBrushKnown = false;
    };

    bool drawing() const { return !closed_; }
    void put(TEmfRecord record) { records_.push_back(std::move(record)); }
    void emitValue(uint32_t type, uint32_t value);
    // While drawing, a changed FIELD takes VALUE and the record TYPE carries
    // RECORDED; an unchanged one writes nothing.
    template <typename T>
    void setRecorded(T& field, T value, uint32_t type, uint32_t recorded)
    {
        if (!drawing() || value == field)
            return;
        emitValue(type, recorded);
        field = value;
    }
    TAffine toDevice() const;
    void include(double x, double y, double pad);
    void includeLogical(const TPoint* points, size_t count, bool usePen);
    void includeBox(int32_t l, int32_t t, int32_t r, int32_t b, bool usePen);
    void emitPoly(uint32_t type32, uint32_t type16, const TPoint* points, int count);
    void emitBoxRecord(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b);
    void emitPathDrawing(uint32_t type, double pad);
    void emitArcRecord(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2);
    void emitBlt(uint32_t type, int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
    void emitClipRecord(const QRegion* region, TRegionCombine mode);
    void emitClipPath(const std::function<QPainterPath()>& shape);

    uint32_t allocSlot();
    void release(uint32_t slot);
    void selectSlot(uint32_t& current, uint32_t slot);
    // Applies the brush's background rule once the brush has changed,
    // recording the mode and colour it gives.
    void realizeBrushBackground();
    bool pendingBrushBackground() const;
    void usePen();
    void usePenAtPosition();
    void useBrush();
    void useFont();
    QFont qfont() const;

    // Path tracking (logical units).
    void pathArc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int closeKind);

    TMetafile& metafile_;
    double ppmmX_, ppmmY_;
    int presetMMWidth_, presetMMHeight_;
    bool closed_ = false;
    bool exactClipOutlines_ = false;
    bool brushSetsBackground_ = true;
    std::vector<TEmfRecord> records_;
    TDcState state_;
    std::vector<TDcState> saved_;
    std::vector<int> refs_;       // per object slot; index 0 unused
    std::vector<uint32_t> free_;  // released slots
    bool inPath_ = false;
    bool hasPath_ = false;
    QPainterPath path_;
    double minX_, minY_, maxX_, maxY_;
};

} // namespace orvane
