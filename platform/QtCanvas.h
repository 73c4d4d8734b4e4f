#pragma once
// The canvas on Qt's painter, with the device context's semantics rather than
// Qt's: integer coordinates name pixels, right and bottom edges of shapes are
// left out, 1-pixel pens are cosmetic and leave out the last pixel of a line,
// the pen's raster operation applies to pens and brush fills (XOR works on
// 32- and 24-bit images), fonts are sized by cell or character height.
//
// Curves (ellipses, arcs, Beziers, rounded corners) are flattened into
// integer polylines before they are drawn or filled, as the device does.
// Thin pens on an image, with no world transform beyond a whole-pixel shift,
// are laid here pixel by pixel (each segment from its start up to, not
// including, its end; dash styles of 18-6, 3-3, 9-6-3-6 and 9-3-3-3-3-3
// pixels running on along a polyline; gaps in the background colour when it
// is opaque); they are written straight into 32- and 24-bit images unless a
// clip of more than one rectangle is in force. Everything else is stroked by
// the painter. Wide dashed geometric pens end their dashes flat, so that
// dots stay apart (square caps on every dash would join them), and the ends
// of their open lines square (half a width beyond the end points).
//
// Two devices: a QImage (views draw through a back buffer) and a QPrinter.
// The painter starts on the first drawing call and stays open until EndPaint
// (or destruction); state set meanwhile is re-applied when it starts again.
//
// A changed brush sets the background when it is next used (or the
// background is set or read): a solid brush makes the background opaque in
// the brush colour, any other brush transparent. The engine and the figures
// set brushes only: hatches stay see-through, and dashes and text after a
// solid fill have its colour behind them, without each caller managing the
// background. SetBkMode and SetBkColor after the change win until the brush
// changes again.

#include "platform/Canvas.h"
#include "platform/CanvasPath.h"
#include "platform/EllipseRaster.h"
#include "platform/TextWidthCache.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPrinter;
class QPaintDevice;

namespace orvane {

struct TBlitGeometry;

class TQtCanvas : public TCanvas {
public:
    // Draws on Image, which must outlive the canvas and keep its size and format.
    explicit TQtCanvas(QImage& image);
    // Draws on Printer's current page (device pixels at the printer's resolution).
    explicit TQtCanvas(QPrinter& printer);
    ~TQtCanvas() override;
    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

    // Ends the painter (a printer finishes its document). Drawing afterwards
    // starts it again with the canvas state.
    void EndPaint();
    // Keeps every drawing within Limit (device pixels), whatever clip is
    // selected: no clip then means Limit, and a clip is cut to it. Canvases
    // that share one picture's pixels each paint their own part so. Set
    // before the first drawing call.
    void LimitTo(const QRect& limit);
    // Printer only: starts a new page. False on other devices.
    bool NewPage();
    // The painter, started and set up with the current transform and clip
    // (pen, brush and font as last drawn).
    QPainter& Painter();

    TSize Size() const override;
    int DpiX() const override;
    int DpiY() const override;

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
    void Rectangles(const TRect* boxes, size_t count) override;
    // Each pair of points drawn as MoveTo and LineTo draw it, in order; the
    // pen position is left at the last end. Many short lines of a solid
    // copying pen (the crosses marking the centres of a drawing's circles)
    // are rasterised in one go, with the same pixels.
    void Lines(const TPoint* ends, size_t pairs);
    void Ellipses(const TRect* boxes, size_t count) override;
    // The pixels Ellipses fills for a box of W x H pixels, as row runs
    // (right and bottom edges not included) from the box's top left corner;
    // they may reach a pixel or two beyond it. Null for a box it draws as a
    // shape.
    static const std::vector<TRect>* EllipseRuns(int w, int h);
    void Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FillRect(const TRect& rect) override;
    void FillRgn(HRGN region) override;
    void SetPixel(int32_t x, int32_t y, TColor color) override;
    // CLR_INVALID (-1) outside the image, outside the clip or on a printer.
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
    void SetTextCharacterExtra(int extra) override { st_.charExtra = extra; }
    uint32_t TextAlign() const override { return st_.textAlign; }
    void SetTextAlign(uint32_t align) override { st_.textAlign = align; }
    TBkMode BkMode() const override;
    void SetBkMode(TBkMode mode) override;
    TColor BkColor() const override;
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
    // The clip in device pixels (none: the whole device, or the limit), and
    // the same cut to Region as ExtSelectClipRgn with RGN_AND cuts it to a
    // region's handle: a thread that may not touch the handle registry
    // clips to regions of its own so, and puts the clip back with SetClip.
    const std::optional<QRegion>& Clip() const { return st_.clip; }
    int IntersectClip(const QRegion& region);
    void SetClip(std::optional<QRegion> clip) { setClip(std::move(clip)); }

    int SaveDC() override;
    bool RestoreDC(int saved) override;

    XFORM WorldTransform() const override { return st_.xform; }
    void SetWorldTransform(const XFORM& xf) override;
    void ModifyWorldTransform(const XFORM& xf, TModifyWorldTransformMode mode) override;

    void StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop = SRCCOPY) override;
    void TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& src,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, TColor transparent) override;
    // The same from any image (the view's back buffer, a scratch image).
    void StretchImage(int32_t x, int32_t y, int32_t w, int32_t h, const QImage& src,
                      int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop = SRCCOPY);

    // The Qt font the canvas font resolves to (escapement not applied).
    QFont QtFont();
    // The key of that font on this device, by which the canvases of a thread
    // share what they know of it (TTextWidthCache).
    QString FontCacheKey();

    // The brush-sets-background rule above; on by default. A metafile
    // player that replays background records switches it off.
    bool BrushSetsBackground() const override { return brushSetsBackground_; }
    void SetBrushSetsBackground(bool on) override { brushSetsBackground_ = on; }

private:
    enum class TPathState { None, Open, Closed };
    // Everything SaveDC keeps besides pen, brush and font.
    struct TState {
        TPoint pos;
        std::optional<QRegion> clip; // device pixels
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
        TBrush bkBrush;
        bool bkBrushKnown;
    };
    enum class TUse { Stroke, Fill, StrokeFill };

    void begin();
    // Makes the painter's pen, brush and composition match the canvas for a
    // shape; false when nothing is to be drawn (pmNop, or neither pen nor brush).
    bool prepare(TUse use);
    // The painter's pen (brush) made the canvas's, for the painter to
    // stroke (fill) with after prepare.
    void painterPen();
    void painterBrush();
    // Draw with the canvas's brush and no pen; the painter's pen then as before.
    void fillOnly(const std::function<void()>& draw);
    bool ensure();
    void invalidate();
    void setComposition(QPainter::CompositionMode mode);
    QPen buildPen() const;
    // The largest pen width and text height, in logical units, that the
    // device can show under the current transform (see the .cpp).
    double deviceSizeLimit() const;
    double sizeLimitNow() const;
    QBrush buildBrush() const;
    void realizeBrushBackground();
    void applyTransform();
    void applyClip();
    QTransform qtTransform() const;
    // The part of Inside, a part of a transfer's source, that can reach the
    // device inside the clip (BlitGeometry.h: SeenSource).
    QRect seenSource(const TBlitGeometry& g, const QRect& inside) const;
    // Draws Part of Picture over Target (logical units) under the world
    // transform, mirrored as asked (see the .cpp).
    void drawPicture(const QRectF& target, const QImage& picture, const QRect& part, bool mirrorX, bool mirrorY);
    double insideFrameInset() const;
    void drawShape(const TGdiPath& shape, bool closed);
    void drawGdiPath(const TGdiPath& p, bool stroke, bool fill);
    // Leaves out of a path to be stroked the pieces that cannot show on the device.
    void dropUnseenPieces(TGdiPath& p);
    void strokeThin(const TGdiPath& p);
    void closedThinOutline(int count);
    void openThinLine(int count);
    bool pixelLines() const;
    bool geometricDashed() const;
    void rasterStart();
    void rasterSegment(QPoint a, QPoint b);
    void rasterFlush();
    // The image's pixels the canvas may write itself (a 32- or 24-bit
    // image of its own, clipped by one rectangle at most), and whether they
    // are 32-bit; false when the painter must draw.
    bool directArea(QRect& area, bool& wide) const;
    bool writePixels(const std::vector<QPoint>& pts, TColor color);
    // One-colour blocks of logical pixels (the small shapes of a selection's
    // handles): Bounds is the device a pixel wider on each side.
    void fillBlock(const int64_t bounds[4], int64_t x, int64_t y, int64_t w, int64_t h);
    bool writeBlock(const TRect& rect, TColor color);
    // Area (from directArea) cut to Rect, moved by the canvas's offset, filled with Color.
    void fillArea(QRect area, bool wide, const TRect& rect, TColor color);
    // An ellipse of a thin pen on the image's own pixels, outline and fill
    // from one raster (TEllipseRaster); false when it is drawn as a shape.
    bool pixelEllipse(int32_t l, int32_t t, int32_t r, int32_t b);
    // Rectangles and Ellipses: Round for the ellipses.
    void marks(const TRect* boxes, size_t count, bool round);
    void shape(int32_t l, int32_t t, int32_t r, int32_t b, const std::function<void(TGdiPath&, const QRectF&)>& add,
               bool closed);
    void drawPathNow(bool stroke, bool fill);
    QRegion surfaceRegion() const;
    int clipKind() const;
    void setClip(std::optional<QRegion> clip);
    const QFont& font();
    // The whole-pixel width of Text in font(): the one measured last, else
    // this thread's known width, else measured (and kept).
    int textWidth(const QString& text);
    // This thread's known widths of texts in font().
    TTextWidthCache::TFont& widths();
    // Text in UTF-16, converted once while the same text is drawn and measured.
    const QString& qtText(std::string_view text);
    // Metrics of font(), made once per font.
    const QFontMetrics& metrics();
    const QFontMetricsF& metricsF();
    // Metrics of font() at the height asked for, when the device's limit
    // made the drawn font smaller (else null): a text's measured size is the
    // text's own, whatever the device it is measured on.
    const QFontMetrics* unboundedMetrics();
    // Whether Text lays out as one run of the font's own glyphs on one line:
    // printable Latin-1 characters that the font holds, not ending in a space.
    bool plainLatinText(const QString& text);
    void rememberWidth(const QString& text, int width);
    // How far a laid-out line's width reaches past the advance of Text: the
    // overhang of its last glyph (found once per font and ending).
    double lastGlyphOverhang(const QString& text);
    void textRun(double x, double y, const QString& text, const int32_t* dx, uint32_t options, const TRect* rect,
                 bool useAlign);
    // A text with no box, no spacing array and glyphs the cache can hold,
    // under the painter's state kept across texts (M maps it to the device,
    // Base is the canvas's transform); Measured and Width say
    // whether its width is known (and it), and come back so.
    void plainRun(double x, double y, double ox, double baseline, const QTransform& m, const QTransform& base,
                  const QString& text, bool& measured, double& width);
    QPainterPath widenedOutline(const QPainterPath& p);

    QPaintDevice* device_ = nullptr;
    QImage* image_ = nullptr;
    QPrinter* printer_ = nullptr;
    QPainter painter_;
    bool started_ = false;
    bool beginFailed_ = false;

    TState st_;
    std::vector<TSaved> saved_;
    std::optional<QRect> bandLimit_;

    TGdiPath path_;
    TPathState pathState_ = TPathState::None;

    // What the painter holds now.
    bool penValid_ = false, brushValid_ = false;
    bool penNone_ = false; // the painter holds no pen for a fill
    TPen qtPenOf_;
    bool qtPenGeometric_ = false;
    double qtPenLimit_ = 0;
    TBrush qtBrushOf_;
    TPenMode qtModeOf_ = pmCopy;
    QPen qtPen_;
    QBrush qtBrush_;
    QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;
    bool bkApplied_ = false;
    TBkMode bkModeOf_ = OPAQUE;
    TColor bkColorOf_ = clWhite;
    bool brushSetsBackground_ = true;

    // The brush whose background rule was applied last.
    TBrush bkBrush_;
    bool bkBrushKnown_ = false;

    // The size limit under the transform it was found for (an image's only).
    mutable bool limitKnown_ = false;
    mutable XFORM limitXform_;
    mutable QSize limitSize_;
    mutable double limit_ = 0;

    TFont fontOf_;
    int fontExtraOf_ = 0;
    double fontLimitOf_ = 0;
    bool fontValid_ = false;
    QFont qtFont_;
    // Counts the fonts font() has made, so a measured width can tell which it was for.
    uint64_t fontMade_ = 0;

    // The width of the text measured last, in the font made then: a label is
    // laid out for its width when drawn, and its extent asked for right after.
    QString measuredText_;
    uint64_t measuredFont_ = 0;
    int measuredWidth_ = 0;

    // The widths of texts in the font made then, in the cache of the thread
    // that asked, while its generation stays.
    TTextWidthCache* widthsCache_ = nullptr;
    TTextWidthCache::TFont* widths_ = nullptr;
    uint64_t widthsFont_ = 0;
    uint64_t widthsGeneration_ = 0;
    // The text last converted, in UTF-8 and UTF-16.
    std::string textUtf8_;
    QString textQt_;

    std::optional<QFontMetrics> metrics_;
    int ascent_ = 0, descent_ = 0; // of metrics_
    double exactAscent_ = 0;        // of metricsF_
    std::optional<QFontMetricsF> metricsF_;
    uint64_t metricsFont_ = 0;
    // The character height font() was asked for, before the device's limit.
    int wantedPixels_ = 0;
    std::optional<QFontMetrics> unboundedMetrics_;
    uint64_t unboundedFont_ = 0;
    // Which Latin-1 characters the font holds: 0 not asked yet, 1 yes, 2 no.
    uint8_t latinInFont_[256] = {};
    uint64_t latinFont_ = 0;
    // The overhangs of the endings of texts in the font made last, shared
    // with the canvases drawing in the same font on this thread.
    std::shared_ptr<QHash<quint64, double>> overhangs_;
    uint64_t overhangFont_ = 0;
    // TextMetrics of the font made last.
    TTextMetric textMetric_;
    uint64_t textMetricFont_ = 0;
    // The font and text pen the painter holds for text (0 / false: unknown).
    uint64_t painterFont_ = 0;
    bool textPenSet_ = false;
    TColor textPenColor_ = 0;

    std::vector<QPoint> scratch_;
    // An ellipse's rows and fill blocks (pixelEllipse).
    std::vector<TEllipseRaster::TOutlineRow> ellipseRows_;
    std::vector<QRect> ellipseBlocks_;
    std::vector<QPoint> on_, off_;
    std::vector<int> dashes_;
    int64_t dashPeriod_ = 0;
    int64_t styleStep_ = 0;
    // Whether the pen's style draws the pixel Step pixels into its pattern.
    bool dashDrawnAt(int64_t step) const;
    int64_t rasterBounds_[4] = {};
};

} // namespace orvane
