#pragma once
// A canvas that draws nothing and logs every call, for tests: one entry per
// call with its integer arguments, its points, its text and a snapshot of the
// drawing objects and device-context state at the time of the call. It keeps
// state like a real device context (position, clip, path, saved states,
// transform, modes), so code that reads back (clip box, path, position) sees
// what it asked for.
//
// Arguments (`args`) per operation, in order:
//   MoveTo, LineTo              x, y
//   Polyline, Polygon, PolyBezier, PolyBezierTo   (points only)
//   Ellipse, Rectangle          l, t, r, b
//   RoundRect                   l, t, r, b, w, h
//   Arc, Pie, Chord             l, t, r, b, x1, y1, x2, y2
//   FillRect                    l, t, r, b
//   FillRgn, SelectClipRgn      handle, then the region's box l, t, r, b (none for 0 or a dead handle)
//   ExtSelectClipRgn            handle, mode, box l, t, r, b
//   IntersectClipRect           l, t, r, b
//   SetPixel                    x, y, colour
//   TextOut                     x, y                     (text)
//   ExtTextOut                  x, y, options, has rect, l, t, r, b, dx...   (text)
//   DrawText                    l, t, r, b, flags        (text)
//   TextExtent, TextMetrics     (text for TextExtent)
//   SetPolyFillMode, SetArcDirection, SetTextCharacterExtra, SetTextAlign, SetBkMode, SetBkColor   value
//   BeginPath, EndPath, AbortPath, CloseFigure, StrokePath, FillPath, StrokeAndFillPath,
//   FlattenPath, WidenPath, GetPath, PathToRegion, GetClipBox, GetClipRgn   (none)
//   SaveDC                      the new depth
//   RestoreDC                   the argument
//   SetWorldTransform, ModifyWorldTransform   mode (ModifyWorldTransform); the matrix in `arg`
//   StretchBlt                  x, y, w, h, sx, sy, sw, sh, rop, source width, source height
//   TransparentBlt              x, y, w, h, sx, sy, sw, sh, transparent colour, source width, source height
//
// Text metrics are synthetic and fixed, so tests can compute them: cell height
// H = Height when positive, round(1.25 × −Height) when negative, 15 when 0;
// ascent round(0.8 H), descent H − ascent; every character is Width pixels
// wide (round(H / 2) when Width is 0) plus the character extra.

#include "platform/Canvas.h"
#include "platform/CanvasPath.h"

#include <QRegion>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct TCanvasCall {
    std::string op;
    std::vector<int> args;
    std::vector<TPoint> points;
    std::string text;
    // The state in force when the call was made.
    TPen pen;
    TBrush brush;
    TFont font;
    XFORM transform;
    XFORM arg; // the matrix argument of SetWorldTransform and ModifyWorldTransform
    TPoint pos; // current position before the call
    TBkMode bkMode = OPAQUE;
    TColor bkColor = clWhite;
    uint32_t textAlign = 0;
    int charExtra = 0;
    bool geometricPens = false;
    bool inPath = false; // made between BeginPath and EndPath
    int saveDepth = 0;
};

class TRecordingCanvas : public TCanvas {
public:
    // Size is what Size() reports and what an absent clip covers; 0 × 0 is
    // unbounded.
    explicit TRecordingCanvas(TSize size = {});

    const std::vector<TCanvasCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // Queries of the log.
    size_t Count(std::string_view op) const;
    std::vector<const TCanvasCall*> Find(std::string_view op) const;
    // The last call of that name (any call when Op is empty), or nullptr.
    const TCanvasCall* Last(std::string_view op = {}) const;
    // The names of the calls, space-separated ("MoveTo LineTo ...").
    std::string Ops() const;
    // Whether queries (TextExtent, TextMetrics, GetClipBox, GetClipRgn,
    // GetPath, GetPixel) are logged too; on by default.
    void SetLogQueries(bool on) { logQueries_ = on; }

    TSize Size() const override { return size_; }

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    TPoint PenPos() const override { return st_.pos; }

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
    TColor GetPixel(int32_t x, int32_t y) const override;

    TPolyFillMode PolyFillMode() const override { return st_.fillMode; }
    void SetPolyFillMode(TPolyFillMode mode) override;
    TArcDirection ArcDirection() const override { return st_.arcDir; }
    void SetArcDirection(TArcDirection dir) override;

    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                    std::string_view text, const int32_t* dx) override;
    int DrawText(std::string_view text, TRect& rect, uint32_t flags) override;
    TSize TextExtent(std::string_view text) override;
    TTextMetric TextMetrics() override;
    int TextCharacterExtra() const override { return st_.charExtra; }
    void SetTextCharacterExtra(int extra) override;
    uint32_t TextAlign() const override { return st_.textAlign; }
    void SetTextAlign(uint32_t align) override;
    TBkMode BkMode() const override { return st_.bkMode; }
    void SetBkMode(TBkMode mode) override;
    TColor BkColor() const override { return st_.bkColor; }
    void SetBkColor(TColor color) override;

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

    XFORM WorldTransform() const override { return st_.xform; }
    void SetWorldTransform(const XFORM& xf) override;
    void ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode) override;

    void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop = SRCCOPY) override;
    void TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, TColor transparent) override;

private:
    enum class TPathState { None, Open, Closed };
    struct TState {
        TPoint pos;
        std::optional<QRegion> clip;
        XFORM xform;
        TPolyFillMode fillMode = ALTERNATE;
        TArcDirection arcDir = AD_COUNTERCLOCKWISE;
        uint32_t textAlign = 0;
        TBkMode bkMode = OPAQUE;
        TColor bkColor = clWhite;
        int charExtra = 0;
    };
    struct TSaved {
        TState state;
        TPen pen;
        TBrush brush;
        TFont font;
        bool geometric;
    };

    TCanvasCall& log(std::string op, std::vector<int> args = {});
    TCanvasCall* query(std::string op, std::vector<int> args = {});
    // Logs OP and forgets the path: the path calls that end or abort it.
    void dropPath(const char* op);
    void shape(const char* op, std::vector<int> args, const std::function<void(TGdiPath&, const QRectF&)>& add);
    QRegion surface() const;
    int clipKind() const;
    int cellHeight() const;
    int charWidth() const;
    void regionArgs(std::vector<int>& args, HRGN region) const;

    TSize size_;
    std::vector<TCanvasCall> calls_;
    bool logQueries_ = true;
    TState st_;
    std::vector<TSaved> saved_;
    TGdiPath path_;
    TPathState pathState_ = TPathState::None;
};

} // namespace orvane
