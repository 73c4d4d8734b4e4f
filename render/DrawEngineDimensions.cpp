// Rendering engine: the dimension renderers (horizontal, vertical, aligned,
// circle and arc dimensions) and the point markers.

#include "render/DrawEngine.h"

#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace orvane {

using std::numbers::pi;

namespace {

// Draws dimensions with their extension lines, stubs, end marks and labels, and draws point
// markers. Horizontal and vertical dimensions meet in drawAxisDim, which works along and across
// the line through TDimFrame; aligned and circle dimensions meet in drawTurnedDim, which computes
// in a frame turned level and rotates the results back. A dimension caller passes a zero region to
// ask for a hit region, which THitRegion gathers and hands over last. The label font goes onto the
// shared canvas, so these renderers save the old font first and put it back at the end. Straight
// dimensions measure the label before drawing lines, because stubs and leaders depend on its
// width.
constexpr double StubLength = 8;        // H8
// Applies only to labeling 2 of the horizontal dimension. Like the other lengths here it passes
// through ConvertedDim before device use, whereas the bare 4 and 6 in the label positions are
// device units and do not scale.
constexpr double RightLabelGap = 3.5;   // A35
constexpr double TickHalfSize = 1;      // T1
// Serves twice: as the gap between the measured point and its extension line, and as the overshoot
// past the dimension line.
constexpr double ExtensionOffset = 1;
constexpr double HeadLength = 3.5;
constexpr double HeadHalfWidth = 1.2;
constexpr double DotRadius = 1;
// How far an arc's extension line passes the arc; a negative extension turns it inwards.
constexpr double ArcOvershoot = 1.5;
constexpr double ArcLabelDistance = 3;
constexpr double ArcStubLength = 8;
constexpr double LabelWidthFactor = 0.9;

// Heads for etRow are drawn together with the lines. Dots and ticks are added afterwards as
// separate marks, and etClear adds nothing.
enum TEndType : uint8_t { etClear, etRow, etDot, etNick };

// The hit region of a renderer: built piece by piece only when the caller
// asked for one, handed over at the end.
class THitRegion {
public:
    explicit THitRegion(bool wanted)
        : wanted_(wanted)
    {
    }
    ~THitRegion()
    {
        // Frees a region that was never handed over, for instance when an exception leaves the
        // renderer early.
        if (region_ != 0)
            DeleteRgn(region_);
    }
    // Copying is barred because two owners would delete the same region handle.
    THitRegion(const THitRegion&) = delete;
    THitRegion& operator=(const THitRegion&) = delete;

    bool Wanted() const { return wanted_; }
    // Takes ownership of the piece: it either becomes the stored region or is merged and deleted,
    // so the caller must not use the handle afterwards. A zero handle is ignored.
    void Add(HRGN piece)
    {
        if (piece == 0)
            return;
        // The first piece serves as the accumulator, so there is no need to create an empty region
        // to combine into.
        if (region_ == 0) {
            region_ = piece;
            return;
        }
        CombineRgn(region_, region_, piece, RGN_OR);
        DeleteRgn(piece);
    }
    // A band of ±2 pixels around an axis-parallel device line.
    void AddAxisLine(double xa, double ya, double xb, double yb)
    {
        if (!wanted_)
            return;
        // The exact comparison picks the direction, so callers must pass identical Y values for a
        // level line. From (10, 50) to (90, 50) the rectangle is 10, 48, 90, 52. With differing Y
        // values only xa places the band and xb is not read.
        if (ya == yb)
            Add(CreateRectRgn(Round(std::min(xa, xb)), Round(ya - 2), Round(std::max(xa, xb)), Round(ya + 2)));
        else
            Add(CreateRectRgn(Round(xa - 2), Round(std::min(ya, yb)), Round(xa + 2), Round(std::max(ya, yb))));
    }
    void AddSegment(const TDoublePoint& a, const TDoublePoint& b)
    {
        if (wanted_)
            Add(SegmentHitRegion(a, b));
    }
    void AddRect(double l, double t, double r, double b)
    {
        // The corners may come in either order, since they are sorted before the rectangle is
        // made.
        if (wanted_)
            Add(CreateRectRgn(Round(std::min(l, r)), Round(std::min(t, b)), Round(std::max(l, r)),
                              Round(std::max(t, b))));
    }
    void AddTurnedRect(const TDoublePoint& origin, double w, double h, double angle)
    {
        if (wanted_)
            Add(RectHitRegion(origin, w, h, angle));
    }
    void HandOver(HRGN& region)
    {
        if (!wanted_)
            return;
        // A caller that asked gets an empty region when nothing was added, not a leftover zero. If
        // none was asked for, its variable stays untouched.
        region = region_ != 0 ? region_ : CreateRectRgn(0, 0, 0, 0);
        // Ownership passes to the caller; without this reset the destructor would delete the
        // region just handed out.
        region_ = 0;
    }

private:
    bool wanted_;
    HRGN region_ = 0;
};

// Top and bottom of a label beside a line at Y by the text position.
void LabelBand(uint8_t textPosition, double y, double q, double& top, double& bottom)
{
    // Device Y grows downwards, so position 1 puts the label above the line and 2 below; any other
    // value centres it. With y = 100 and q = 12 the bands are 88 to 100, 100 to 112 and 94 to 106.
    switch (textPosition) {
    case 1: top = y - q; bottom = y; break;
    case 2: top = y; bottom = y + q; break;
    default: top = y - q / 2; bottom = y + q / 2; break;
    }
}

// Offset of a label across its line by the text position.
double AcrossOffset(uint8_t textPosition, double q)
{
    // Gives the shift from the line to the label's top edge, matching LabelBand: for q = 12 it is
    // -12, 0 or -6.
    switch (textPosition) {
    case 1: return -q;
    case 2: return 0;
    default: return -q / 2;
    }
}

} // namespace

// Selects the label font on the canvas and measures the text in it. The font stays selected on
// return, so callers save the old one before and restore it after drawing.
bool TQVDrawEngine::dimLabelFont(std::string_view text, const std::string& fontName,
                                 uint8_t fontStyle, TColor fontColor, double fontHeight,
                                 int escapement, double& labelWidth, double& labelHeight)
{
    labelHeight = ConvertedDim(fontHeight);
    labelWidth = 0;
    // An empty text leaves the canvas font alone and reports width 0, so stubs are not lengthened
    // and callers skip the label. The height is already set by then.
    if (text.empty())
        return false;
    TFont& f = Canvas->Font();
    f.Name = fontName;
    f.Style = fontStyle & (fsBold | fsItalic);
    f.Color = fontColor;
    f.Height = Round(labelHeight);
    // Width 0 lets the font take its natural proportions for this height, so that the average
    // width read next is a true base for narrowing. A width left from an earlier font would
    // distort it.
    f.Width = 0;
    f.Escapement = escapement;
    f.Orientation = escapement;
    const TTextMetric tm = Canvas->TextMetrics();
    // Narrows the glyphs to nine tenths: an average width of 10 becomes 9. This has to precede the
    // measurement, or the label width would belong to the wider font.
    f.Width = Round(LabelWidthFactor * tm.AveCharWidth);
    // The width along the base line, whatever the escapement.
    const int saved = f.Escapement;
    f.Escapement = 0;
    f.Orientation = 0;
    labelWidth = Canvas->TextExtent(text).cx;
    f.Escapement = saved;
    f.Orientation = saved;
    return true;
}

void TQVDrawEngine::dimLabelBackground(bool opaqueWhite)
{
    // An opaque white background blanks the line behind a label that sits on it; labels beside
    // their line stay transparent.
    if (opaqueWhite) {
        Canvas->SetBkColor(clWhite);
        Canvas->SetBkMode(OPAQUE);
    } else {
        Canvas->SetBkMode(TRANSPARENT);
    }
}

void TQVDrawEngine::dimEndMarksStraight(uint8_t endType, const TDoublePoint& a,
                                        const TDoublePoint& b, TColor lineColor, bool vertical,
                                        double t1)
{
    // The two kinds expect different spaces: dots take world points and the unconverted DotRadius,
    // ticks take device points and a half size the caller has already converted. Other end types
    // add nothing here.
    if (endType == etDot) {
        for (const TDoublePoint& p : {a, b}) {
            // Nonzero, which by the convention of these renderers means that no hit region is
            // wanted.
            HRGN none = 1;
            DrawCircle(lineColor, 1, p.X, p.Y, DotRadius, psSolid, lineColor, bsSolid, none, 0, false);
        }
    } else if (endType == etNick) {
        // A and B are device points here: ticks lean the same way at both ends.
        (void)vertical;
        for (const TDoublePoint& p : {a, b})
            DrawScreenArrowLineXY(lineColor, 1, p.X + t1, p.Y - t1, p.X - t1, p.Y + t1, psSolid, rsNone);
    }
}

// A horizontal or vertical dimension in coordinates along its line and
// across it, so that both are drawn by the same steps.
struct TQVDrawEngine::TDimFrame {
    // The engine and the region are held by reference, so a frame must not outlive the renderer
    // call that made it.
    TQVDrawEngine& engine;
    THitRegion& hit;
    bool vertical;
    TColor lineColor;

    // The inverse of Along and Across: the vertical case merely swaps the two coordinates. It
    // serves world and device points alike, as long as both arguments come from the same space.
    TDoublePoint At(double along, double across) const
    {
        return vertical ? DoublePoint(across, along) : DoublePoint(along, across);
    }
    double Along(const TDoublePoint& p) const { return vertical ? p.Y : p.X; }
    double Across(const TDoublePoint& p) const { return vertical ? p.X : p.Y; }

    // Puts the world ends P1 and P2 in order along the line in device space;
    // their device coordinates along it.
    std::pair<double, double> OrderEnds(TDoublePoint& p1, TDoublePoint& p2) const
    {
        // The order is decided after conversion because it is the device order that tells which
        // stub goes on which side.
        double a1 = Along(engine.ConvertedPoint(p1, false));
        double a2 = Along(engine.ConvertedPoint(p2, false));
        // World points and device coordinates are swapped together so that p1 keeps belonging to
        // a1. Device ends 300 and 120 come back as 120 and 300 with p1 and p2 exchanged.
        if (a1 > a2) {
            std::swap(a1, a2);
            std::swap(p1, p2);
        }
        return {a1, a2};
    }

    void DeviceLine(const TDoublePoint& a, const TDoublePoint& b, int heads)
    {
        // Meant for lines parallel to an axis, since the hit band is built by AddAxisLine.
        engine.DrawScreenArrowLineXY(lineColor, 1, a.X, a.Y, b.X, b.Y, psSolid, heads);
        hit.AddAxisLine(a.X, a.Y, b.X, b.Y);
    }

    // The extension lines from the world points P1 and P2 to the anchor's
    // line, then, when the device ends A1 <= A2 are apart, the dimension line
    // at device C (stubs and leader by the labeling) and its end marks. False
    // when the ends meet.
    bool Lines(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor, double a1,
               double a2, double c, double labelWidth, uint8_t labeling, uint8_t endType)
    {
        for (const TDoublePoint& p : {p1, p2}) {
            // Shifts both ends of the extension line towards the anchor's side. A point at 10
            // across with the anchor at 30 gives a line from 11 to 31; with the anchor at 5 it
            // runs from 9 to 4.
            const double d = Across(anchor) > Across(p) ? ExtensionOffset : -ExtensionOffset;
            const TDoublePoint from = At(Along(p), Across(p) + d);
            const TDoublePoint to = At(Along(p), Across(anchor) + d);
            engine.DrawArrowLineXY(from, to, {1, 0, lineColor}, {rsNone, HeadLength, HeadHalfWidth});
            const TDoublePoint a = engine.ConvertedPoint(from, false);
            const TDoublePoint b = engine.ConvertedPoint(to, false);
            // One coordinate of the start is reused for the end, so the line is exactly
            // axis-parallel and AddAxisLine picks the right direction even if conversion gave
            // slightly different values.
            hit.AddAxisLine(a.X, a.Y, vertical ? b.X : a.X, vertical ? a.Y : b.Y);
        }
        // The extension lines are already drawn at this point. The result tells drawAxisDim that
        // no dimension line follows, which also decides whether a vertical dimension gets its
        // label.
        if (a1 == a2)
            return false;

        const double I = labelWidth;
        const double h8 = engine.ConvertedDim(StubLength);
        const double t1 = engine.ConvertedDim(TickHalfSize);
        const int headIn = endType == etRow ? rsRightSolid : rsNone;  // head at the stub's end
        const int headOut = endType == etRow ? rsLeftSolid : rsNone;  // head at the stub's start
        // The stub lies outside the measured span and ends at a1, its head pointing inwards. The
        // extra length carries the label: with a1 = 100, h8 = 20 and a label width of 40 it runs
        // from 40 to 100.
        auto firstStub = [&](double extra) { DeviceLine(At(a1 - h8 - extra, c), At(a1, c), headIn); };
        auto secondStub = [&](double extra) { DeviceLine(At(a2, c), At(a2 + h8 + extra, c), headOut); };
        auto leader = [&](double along, double across) {
            DeviceLine(At(along, c), At(along, across), rsNone);
        };
        // The world points of the ends on the anchor's line.
        const TDoublePoint w1 = At(Along(p1), Across(anchor));
        const TDoublePoint w2 = At(Along(p2), Across(anchor));
        // Labeling 0 draws one line between the ends. 1 and 2 draw stubs and lengthen the one
        // under the label. 3 to 6 add a leader at the outer end of the first stub (3, 4) or second
        // stub (5, 6), towards smaller (3, 5) or larger (4, 6) coordinates. With c = 200, h8 = 20
        // and a label width of 40 the leader ends at 150 or 250. Higher values draw neither line
        // nor stubs.
        switch (labeling) {
        case 0: {
            engine.DrawArrowLineXY(w1, w2, {1, 0, lineColor},
                                   {endType == etRow ? rsBothSolid : rsNone, HeadLength, HeadHalfWidth});
            // The line itself was drawn from world points, so its hit band is added separately
            // from the device ends.
            const TDoublePoint d1 = At(a1, c);
            const TDoublePoint d2 = At(a2, c);
            hit.AddAxisLine(d1.X, d1.Y, d2.X, d2.Y);
            break;
        }
        case 1: secondStub(0); firstStub(I); break;
        case 2: firstStub(0); secondStub(I); break;
        case 3: secondStub(0); firstStub(0); leader(a1 - h8, c - I - h8 / 2); break;
        case 4: secondStub(0); firstStub(0); leader(a1 - h8, c + I + h8 / 2); break;
        case 5: firstStub(0); secondStub(0); leader(a2 + h8, c - I - h8 / 2); break;
        case 6: firstStub(0); secondStub(0); leader(a2 + h8, c + I + h8 / 2); break;
        default: break;
        }
        // Dots get the world ends and ticks the device ends, as dimEndMarksStraight expects.
        if (endType == etDot)
            engine.dimEndMarksStraight(endType, w1, w2, lineColor, vertical, t1);
        else if (endType == etNick)
            engine.dimEndMarksStraight(endType, At(a1, c), At(a2, c), lineColor, vertical, t1);
        return true;
    }
};

// Orders the ends, measures the label, draws the lines through TDimFrame and then places the text
// over them. The label must come after the lines, because its opaque background is what opens the
// gap in the dimension line.
void TQVDrawEngine::drawAxisDim(bool vertical, const TDoublePoint& p1in, const TDoublePoint& p2in,
                                const TDoublePoint& anchor, const TDimLabelStyle& style, HRGN& region)
{
    TCanvas& c = *Canvas;
    THitRegion hit(region == 0);
    TDimFrame frame{*this, hit, vertical, style.LineColor};
    TDoublePoint p1 = p1in;
    TDoublePoint p2 = p2in;
    const std::string_view text = style.Text;
    const uint8_t labeling = style.Labeling;
    const uint8_t textPosition = style.TextPosition;
    const TDoublePoint da = ConvertedPoint(anchor, false);
    // The device ends along the axis, in order, and the dimension line across it.
    const auto [a1, a2] = frame.OrderEnds(p1, p2);
    const double line = frame.Across(da);
    const double h8 = ConvertedDim(StubLength);
    const double a35 = vertical ? 0 : ConvertedDim(RightLabelGap);

    // Taken before dimLabelFont changes the canvas font, and put back once the label is drawn.
    const TFont savedFont = c.Font();
    double I = 0;
    double q = 0;
    // The label reads upwards beside the vertical dimension line (labelings
    // 0 to 2) and on the leaders of the horizontal one (3 and above).
    const bool readsUp = vertical ? labeling <= 2 : labeling >= 3;
    // The escapement is in tenths of a degree, so 900 turns the text a quarter turn anticlockwise.
    // The width is needed by the stubs and leaders even before any text is drawn.
    const bool label = dimLabelFont(text, style.FontName, style.FontStyle, style.FontColor, style.FontHeight,
                                    readsUp ? 900 : 0, I, q);

    const bool apart = frame.Lines(p1, p2, anchor, a1, a2, line, I, labeling, style.EndType);
    // The horizontal dimension labels also ends that meet; the vertical one does not.
    if (label && labeling <= 6 && (apart || !vertical)) {
        // Only a label centred on its line needs to blank it out.
        dimLabelBackground(textPosition == 0);
        c.Font().Color = style.FontColor;
        if (!vertical) {
            const double x1 = a1, x2 = a2, y = line;
            double top = 0;
            double bottom = 0;
            LabelBand(textPosition, y, q, top, bottom);
            if (labeling <= 2) {
                double l = x1;
                double r = x2;
                uint32_t flags = DT_LEFT;
                if (labeling == 0) {
                    // The box spans the whole dimension and the text is centred in it, so the hit
                    // area also covers the full distance between the ends.
                    flags = DT_CENTER;
                } else if (labeling == 1) {
                    // With x1 = 100, h8 = 20 and a width of 40 the box runs from 44 to 100, over
                    // the lengthened stub that starts at 40.
                    l = x1 - h8 - I + 4;
                    r = x1;
                } else {
                    l = x2 + a35 + 4;
                    r = x2 + h8 + I;
                }
                TRect box = RoundToRect(l, top, r, bottom);
                c.DrawText(text, box, flags);
                hit.AddRect(l, top, r, bottom);
            } else {
                // The leader's position along the line, equal to the outer end of the stub it
                // hangs from in TDimFrame::Lines.
                const double base = labeling <= 4 ? x1 - h8 : x2 + h8;
                // Text turned upwards starts at its lower end. With y = 200, h8 = 20 and a width
                // of 40, labelings 3 and 5 start at 196 and cover 156 to 196 beside a leader from
                // 150 to 200; 4 and 6 start at 244 beside a leader from 200 to 250.
                const double ty = (labeling == 3 || labeling == 5) ? y - h8 / 2 + 6 : y + I + h8 / 2 - 6;
                const double tx = base + AcrossOffset(textPosition, q);
                c.TextOut(Round(tx), Round(ty), text);
                // The turned text extends upwards by its width and to the right by its height from
                // the output point, hence the exchanged extents.
                hit.AddRect(tx, ty - I, tx + q, ty);
            }
        } else {
            const double y1 = a1, y2 = a2, x = line;
            double tx = 0;
            double ty = 0;
            if (labeling <= 2) {
                tx = x + AcrossOffset(textPosition, q);
                // This label is centred on the anchor's Y, not midway between the ends as in the
                // horizontal case. It reads upwards, so it starts half its width lower.
                if (labeling == 0)
                    ty = double(Round(da.Y)) + Trunc(I / 2); // each saturated: their sum may pass the range
                else if (labeling == 1)
                    ty = y1 - h8 + 4;
                else
                    ty = y2 + h8 + I - 4;
                c.TextOut(Round(tx), Round(ty), text);
                hit.AddRect(tx, ty - I, tx + q, ty);
            } else {
                // Here the leaders are horizontal, so the text is upright and the text position
                // shifts it vertically about the leader.
                const double m = labeling <= 4 ? y1 - h8 : y2 + h8;
                ty = m + AcrossOffset(textPosition, q);
                // With x = 200, h8 = 20 and a width of 40 the text covers 154 to 194 or 204 to
                // 244, inside the leader that ends at 150 or 250.
                tx = (labeling == 3 || labeling == 5) ? x - I - h8 / 2 + 4 : x + 4;
                c.TextOut(Round(tx), Round(ty), text);
                hit.AddRect(tx, ty, tx + I, ty + q);
            }
        }
    }
    c.Font() = savedFont;
    hit.HandOver(region);
}

void TQVDrawEngine::DrawHDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 const TDimLabelStyle& style, HRGN& region)
{
    drawAxisDim(false, p1, p2, anchor, style, region);
}

void TQVDrawEngine::DrawVDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 const TDimLabelStyle& style, HRGN& region)
{
    drawAxisDim(true, p1, p2, anchor, style, region);
}

void TQVDrawEngine::DrawADimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 const TDimLabelStyle& style, bool alwaysHorizontal, HRGN& region)
{
    drawTurnedDim(p1, p2, anchor, style, alwaysHorizontal, false, false, false, region);
}

void TQVDrawEngine::DrawCDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDimLabelStyle& style,
                                 bool alwaysHorizontal, bool outerGuide, bool innerGuide, HRGN& region)
{
    // With the midpoint as anchor the dimension line runs through both points, which is why the
    // circle form draws no extension lines.
    drawTurnedDim(p1, p2, MidPoint(p1, p2), style, alwaysHorizontal, true, outerGuide, innerGuide, region);
}

namespace {

// Packs the loose arguments of the overloads below into one style, so that both forms of each call
// draw by the same code.
TDimLabelStyle labelStyle(std::string_view text, const std::string& fontName, uint8_t fontStyle,
                          TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                          uint8_t textPosition, uint8_t endType)
{
    TDimLabelStyle style;
    style.Text = text;
    style.FontName = fontName;
    style.FontStyle = fontStyle;
    style.LineColor = lineColor;
    style.FontColor = fontColor;
    style.FontHeight = fontHeight;
    style.Labeling = labeling;
    style.TextPosition = textPosition;
    style.EndType = endType;
    return style;
}

} // namespace

void TQVDrawEngine::DrawHDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 std::string_view text, const std::string& fontName, uint8_t fontStyle,
                                 TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                                 uint8_t textPosition, uint8_t endType, HRGN& region)
{
    DrawHDimLine(p1, p2, anchor,
                 labelStyle(text, fontName, fontStyle, lineColor, fontColor, fontHeight, labeling, textPosition,
                            endType),
                 region);
}

void TQVDrawEngine::DrawVDimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 std::string_view text, const std::string& fontName, uint8_t fontStyle,
                                 TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                                 uint8_t textPosition, uint8_t endType, HRGN& region)
{
    DrawVDimLine(p1, p2, anchor,
                 labelStyle(text, fontName, fontStyle, lineColor, fontColor, fontHeight, labeling, textPosition,
                            endType),
                 region);
}

// The byte flag counts as true for any nonzero value, as do the guide flags of the circle
// overload.
void TQVDrawEngine::DrawADimLine(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& anchor,
                                 std::string_view text, const std::string& fontName, uint8_t fontStyle,
                                 TColor lineColor, TColor fontColor, double fontHeight, uint8_t labeling,
                                 uint8_t textPosition, uint8_t endType, uint8_t alwaysHorizontal, HRGN& region)
{
    DrawADimLine(p1, p2, anchor,
                 labelStyle(text, fontName, fontStyle, lineColor, fontColor, fontHeight, labeling, textPosition,
                            endType),
                 alwaysHorizontal != 0, region);
}

void TQVDrawEngine::DrawCDimLine(const TDoublePoint& p1, const TDoublePoint& p2, std::string_view text,
                                 const std::string& fontName, uint8_t fontStyle, TColor lineColor,
                                 TColor fontColor, double fontHeight, uint8_t labeling, uint8_t textPosition,
                                 uint8_t endType, uint8_t alwaysHorizontal, uint8_t outerGuide,
                                 uint8_t innerGuide, HRGN& region)
{
    DrawCDimLine(p1, p2,
                 labelStyle(text, fontName, fontStyle, lineColor, fontColor, fontHeight, labeling, textPosition,
                            endType),
                 alwaysHorizontal != 0, outerGuide != 0, innerGuide != 0, region);
}

// Converts the points to device space and turns them about p1 until the dimension line is level.
// Positions are then worked out as plain X and Y values, and the back lambda turns each one into
// its real place before drawing.
void TQVDrawEngine::drawTurnedDim(const TDoublePoint& p1w, const TDoublePoint& p2w,
                                  const TDoublePoint& anchorw, const TDimLabelStyle& style,
                                  bool alwaysHorizontal, bool circle, bool outerGuide, bool innerGuide,
                                  HRGN& region)
{
    const std::string_view text = style.Text;
    const std::string& fontName = style.FontName;
    const uint8_t fontStyle = style.FontStyle;
    const TColor lineColor = style.LineColor;
    const TColor fontColor = style.FontColor;
    const double fontHeight = style.FontHeight;
    const uint8_t labeling = style.Labeling;
    const uint8_t textPosition = style.TextPosition;
    const uint8_t endType = style.EndType;
    TCanvas& c = *Canvas;
    THitRegion hit(region == 0);
    TDoublePoint p1 = ConvertedPoint(p1w, false);
    TDoublePoint p2 = ConvertedPoint(p2w, false);
    TDoublePoint an = ConvertedPoint(anchorw, false);
    // Going from left to right keeps a label along the line from standing on its head. Ends with
    // equal X keep the caller's order.
    if (p1.X > p2.X)
        std::swap(p1, p2);
    const double theta = LineAngle(p1, p2);
    // The angle in tenths of a degree, as the font wants it: pi / 6 gives 300. It is negated for
    // the font because device Y grows downwards while escapement counts anticlockwise.
    const int e = Round(theta * 1800 / pi);
    // p1 is the pivot and must stay unchanged, since the back lambda uses it again. For p1 (100,
    // 100) and p2 (130, 140) the distance is 50, so p2 turns to (150, 100) and the line spans 100
    // to 150.
    RotatePoint(p1, p2, p2, -theta);
    RotatePoint(p1, an, an, -theta);
    const double m = p1.X;
    const double o = p1.Y;
    const double t = p2.X;
    // The turned anchor supplies only the height of the dimension line; its position along the
    // line is not used.
    const double u = an.Y;
    auto back = [&](double fx, double fy) {
        TDoublePoint r;
        RotatePoint(p1, DoublePoint(fx, fy), r, theta);
        return r;
    };
    const bool upright = alwaysHorizontal != 0;
    const double h8 = ConvertedDim(StubLength);
    const double t1 = ConvertedDim(TickHalfSize);

    const TFont savedFont = c.Font();
    double I = 0;
    double q = 0;
    const bool label = dimLabelFont(text, fontName, fontStyle, fontColor, fontHeight,
                                    upright ? 0 : -e, I, q);

    // A line of the frame, turned back and drawn in device space.
    auto line = [&](double xa, double ya, double xb, double yb, int heads) {
        const TDoublePoint a = back(xa, ya);
        const TDoublePoint b = back(xb, yb);
        DrawScreenArrowLineXY(lineColor, 1, a.X, a.Y, b.X, b.Y, psSolid, heads);
        hit.AddSegment(a, b);
    };
    if (!circle) {
        // The sign moves the extension lines towards the anchor's side, leaving a gap at the
        // measured points and the same overshoot beyond the dimension line.
        const double d = ConvertedDim(ExtensionOffset) * (u > o ? 1 : -1);
        line(m, o + d, m, u + d, rsNone);
        line(t, o + d, t, u + d, rsNone);
    }
    // Ends that coincide get no line, marks or label, only the extension lines of the non-circle
    // form.
    if (m != t) {
        const bool rowEnds = endType == etRow;
        const bool inner = circle && innerGuide != 0;
        if (inner)
            line(m, u, t, u, rowEnds ? rsBothSolid : rsNone);
        // When the inner guide already carries heads at both ends the stubs go without, so that no
        // end has two.
        const bool stubHeads = rowEnds && !inner;
        // An upright label sits on its own level leader, so the stub need not be lengthened to
        // carry it.
        const double iStub = upright ? 0 : I;
        // A circle dimension shows only the stub on the labelled side unless the outer guide asks
        // for both. The two flags matter only for labelings 1 and 2.
        const bool firstStub = !circle || labeling == 1 || outerGuide != 0;
        const bool secondStub = !circle || labeling == 2 || outerGuide != 0;
        double across = AcrossOffset(textPosition, q);
        // Draws the text and marks its turned rectangle for hits; it does nothing without a label,
        // so callers need not check. The angle must match the escapement the font was set up with.
        auto drawLabelAt = [&](const TDoublePoint& origin, double angle) {
            if (!label)
                return;
            c.TextOut(Round(origin.X), Round(origin.Y), text);
            hit.AddTurnedRect(origin, I, q, angle);
        };
        // Runs level in device space from the outer end of the stub, whatever the slope of the
        // dimension. Going left from X = 100 with h8 = 20 and a width of 40, the leader ends at 50
        // and the text covers 54 to 94; going right it covers 104 to 144.
        auto leaderAndLabel = [&](const TDoublePoint& from, bool toLeft) {
            const double len = I + h8 / 2;
            const double xb = toLeft ? from.X - len : from.X + len;
            DrawScreenArrowLineXY(lineColor, 1, from.X, from.Y, xb, from.Y, psSolid, rsNone);
            hit.AddSegment(from, DoublePoint(xb, from.Y));
            const double lx = toLeft ? from.X - I - h8 / 2 + 4 : from.X + 4;
            drawLabelAt(DoublePoint(lx, from.Y + across), 0);
        };
        switch (labeling) {
        case 0:
            // With the inner guide this same line has already been drawn above.
            if (!inner)
                line(m, u, t, u, rowEnds ? rsBothSolid : rsNone);
            if (label) {
                // An upright label crosses a sloping line whatever its text position, so it blanks
                // the line as well.
                dimLabelBackground(textPosition == 0 || upright);
                c.Font().Color = fontColor;
                if (upright) {
                    TDoublePoint o2 = back((m + t) / 2, u - q / 2);
                    o2.X -= I / 2;
                    drawLabelAt(o2, 0);
                } else {
                    // Steps back half the width along the line so that the text, which grows from
                    // this point in the line's direction, is centred between the ends.
                    drawLabelAt(back((m + t) / 2 - I / 2, u + across), theta);
                }
            }
            break;
        case 1:
        case 2:
            if (labeling == 1) {
                if (firstStub)
                    line(m - h8 - iStub, u, m, u, stubHeads ? rsRightSolid : rsNone);
                if (secondStub)
                    line(t, u, t + h8, u, stubHeads ? rsLeftSolid : rsNone);
            } else {
                if (firstStub)
                    line(m - h8, u, m, u, stubHeads ? rsRightSolid : rsNone);
                if (secondStub)
                    line(t, u, t + h8 + iStub, u, stubHeads ? rsLeftSolid : rsNone);
            }
            if (label) {
                dimLabelBackground(textPosition == 0);
                c.Font().Color = fontColor;
                // The upright label leaves from the outer end of the labelled stub, away from the
                // circle or span. Turned text lies on the lengthened stub: with t = 150, h8 = 20
                // and a width of 40 it starts at 166 and ends at 206, just short of the stub's end
                // at 210.
                if (upright)
                    leaderAndLabel(back(labeling == 1 ? m - h8 : t + h8, u), labeling == 1);
                else if (labeling == 1)
                    drawLabelAt(back(m - I - h8 + 4, u + across), theta);
                else
                    drawLabelAt(back(t + h8 - 4, u + across), theta);
            }
            break;
        default:
            break;
        }
        if (endType == etDot) {
            // These dots are drawn directly in device space, so the radius has to be converted and
            // rounded here.
            const int r = Round(ConvertedDim(DotRadius));
            for (const double fx : {m, t}) {
                const TPoint pt = RoundPoint(back(fx, u));
                HRGN none = 1;
                DrawScreenCircle(pt.X, pt.Y, r, lineColor, 1, psSolid, lineColor, bsSolid, none);
            }
        } else if (endType == etNick) {
            // The tick is laid out in the level frame and turned back with the line, so it keeps
            // the same slant relative to the dimension at any angle.
            for (const double fx : {m, t})
                line(fx + t1, u - t1, fx - t1, u + t1, rsNone);
        }
    }
    c.Font() = savedFont;
    hit.HandOver(region);
}

// Draws the arc first, because the ends it reports are the points through which the extension
// lines are then drawn. The label follows last, outside the middle of the arc. With radius 0 the
// arc is skipped and arcStart and arcEnd keep the caller's values.
void TQVDrawEngine::DrawArcDimLine(const TDoublePoint& centre, std::string_view text, double radius,
                                   double startAngle, double endAngle, const std::string& fontName,
                                   uint8_t fontStyle, TColor lineColor, TColor fontColor,
                                   double fontHeight, double extension, uint8_t dimPosition,
                                   HRGN& region, TDoublePoint& arcStart, TDoublePoint& arcEnd)
{
    TCanvas& c = *Canvas;
    THitRegion hit(region == 0);
    if (radius != 0) {
        HRGN none = 1;
        const TStroke pen{1, 0, lineColor};
        const TShapeFill noFill{clNone, bsClear};
        auto arc = [&](double from, double to) { return TArcShape{centre, radius, radius, from, to}; };
        // Equal angles take this path whatever the position, since there is no span to put stubs
        // around.
        if (dimPosition == 0 || startAngle == endAngle) {
            TArcEnds ends{arcStart, arcEnd};
            DrawCircleArc(arc(startAngle, endAngle), pen, noFill, none, ends, true,
                          {rsBothSolid, HeadLength, HeadHalfWidth});
            arcStart = ends.Start;
            arcEnd = ends.End;
        } else {
            // Two stubs outside the angle, their heads pointing at its ends.
            const double a = ArcStubLength / radius;
            // The stub's length divided by the radius is its angle in radians: 8 at radius 40
            // gives 0.2. Only the end that touches the measured angle is of interest, so the outer
            // end of each stub is dropped.
            TArcEnds before{{}, arcStart};
            DrawCircleArc(arc(startAngle - a, startAngle), pen, noFill, none, before, true,
                          {rsRightSolid, HeadLength, HeadHalfWidth});
            TArcEnds after{arcEnd, {}};
            DrawCircleArc(arc(endAngle, endAngle + a), pen, noFill, none, after, true,
                          {rsLeftSolid, HeadLength, HeadHalfWidth});
            // The first stub ends where the angle starts, and the second starts where the angle
            // ends.
            arcStart = before.End;
            arcEnd = after.Start;
        }
    }
    if (startAngle != endAngle && extension != 0) {
        // The label is drawn even when these lines fail.
        try {
            for (const TDoublePoint& end : {arcStart, arcEnd}) {
                const double dist = PointDistance(centre, end, true);
                // Written as a negation so that a NaN distance is skipped too; a zero one would
                // divide by zero in the lambda below.
                if (!(dist > 0) || !std::isfinite(dist))
                    continue;
                auto along = [&](double d) {
                    const double f = d / dist;
                    return DoublePoint(centre.X + (end.X - centre.X) * f, centre.Y + (end.Y - centre.Y) * f);
                };
                // At radius 50 an extension of 20 draws from 30 to 51.5 from the centre, and one
                // of -20 from 70 to 48.5. An extension equal to the radius starts exactly at the
                // centre, free of rounding.
                const TDoublePoint from = extension == radius ? DoublePoint(centre.X, centre.Y)
                                                              : along(radius - extension);
                const TDoublePoint to = along(extension < 0 ? radius - ArcOvershoot : radius + ArcOvershoot);
                DrawArrowLineXY(from, to, {1, 0, lineColor}, {rsNone, HeadLength, HeadHalfWidth});
                // Radial lines can have any slope, so they need the segment region and not the
                // axis-parallel band.
                hit.AddSegment(ConvertedPoint(from, false), ConvertedPoint(to, false));
            }
        } catch (const std::exception&) {
        }
    }
    // The middle of the angle, where the label goes. An end smaller than the start is taken one
    // turn further: from 1.5 pi to 0.5 pi the middle is 2 pi, not pi on the opposite side. Equal
    // angles keep 0.
    double mid = 0;
    if (startAngle != endAngle)
        mid = endAngle >= startAngle ? (startAngle + endAngle) / 2
                                     : startAngle + (endAngle + 2 * pi - startAngle) / 2;
    const double labelRadius = radius + ArcLabelDistance;
    const TDoublePoint lc = DoublePoint(centre.X + labelRadius * std::cos(mid),
                                        centre.Y + labelRadius * std::sin(mid));
    const TFont savedFont = c.Font();
    double I = 0;
    double q = 0;
    if (dimLabelFont(text, fontName, fontStyle, fontColor, fontHeight, 0, I, q)) {
        // The label sits off the arc, like the other renderers' labels off
        // their lines: transparent, whatever background the arrowheads'
        // solid brush left on the canvas.
        dimLabelBackground(false);
        const TDoublePoint d = ConvertedPoint(lc, false);
        const TSize ext = c.TextExtent(text);
        const int w = ext.cx;
        const int h = ext.cy;
        // The output point is the text's top left corner, so half the measured size is taken off
        // to centre it.
        c.TextOut(Round(d.X - w / 2), Round(d.Y - h / 2), text);
        hit.AddRect(d.X - w / 2, d.Y - h / 2, d.X + w / 2, d.Y + h / 2);
    }
    c.Font() = savedFont;
    hit.HandOver(region);
}

// Only the centre is converted; the size is used as device units, so markers keep their size at
// any zoom. The pen and brush stay as set here after the call, including the pen mode.
void TQVDrawEngine::DrawMarker(uint8_t shape, TColor color, const TDoublePoint& p, double size,
                               bool xorMode)
{
    // A cross with an unfilled circle of half the size on top. Each part sets up the pen and brush
    // for itself, so the return comes before the settings below.
    if (shape == 8) {
        DrawMarker(2, color, p, size, xorMode);
        DrawMarker(6, color, p, size / 2, xorMode);
        return;
    }
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(1);
    c.Pen().Style = psSolid;
    // In XOR mode drawing the same marker a second time restores the pixels underneath, which lets
    // it be removed without a repaint.
    c.Pen().Mode = xorMode ? pmXor : pmCopy;
    c.Brush().Color = color;
    c.Brush().Style = bsSolid;
    const TDoublePoint d = ConvertedPoint(p);
    const double x = d.X;
    const double y = d.Y;
    const double s = size;
    // Widens the ellipse by the given amount on each side: size 5 with grow 1 spans 12.
    auto ellipse = [&](double grow) { EllipseXY(x - s - grow, y - s - grow, x + s + grow, y + s + grow); };
    switch (shape) {
    case 0:
        RectangleXY(x - s, y - s, x + s, y + s);
        break;
    case 1:
        ellipse(1);
        break;
    case 2:
        MoveToXY(x, y - s);
        LineToXY(x, y + s);
        MoveToXY(x - s, y);
        LineToXY(x + s, y);
        break;
    case 3:
        MoveToXY(x - s, y + s);
        LineToXY(x + s, y - s);
        MoveToXY(x + s, y + s);
        LineToXY(x - s, y - s);
        break;
    case 4: {
        // A triangle pointing right, moved 3 to the right. The first corner is repeated because a
        // polyline does not close itself; it is not filled either. At (100, 100) with size 5 the
        // corners are (98, 105), (98, 95) and (108, 100).
        const TPoint pts[4] = {RoundXY(x - s + 3, y + s), RoundXY(x - s + 3, y - s),
                               RoundXY(x + s + 3, y), RoundXY(x - s + 3, y + s)};
        c.Polyline(pts, 4);
        break;
    }
    case 5:
        // The outer ring needs a clear brush so that it stays hollow; the solid brush is then put
        // back for the dot inside it.
        c.Brush().Style = bsClear;
        ellipse(3);
        c.Brush().Color = color;
        c.Brush().Style = bsSolid;
        ellipse(0);
        break;
    case 6:
        // Left unfilled so that the cross of shape 8, drawn before it, stays visible.
        c.Brush().Style = bsClear;
        ellipse(1);
        break;
    default:
        break;
    }
}

} // namespace orvane
