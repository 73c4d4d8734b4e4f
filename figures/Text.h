#pragma once
// TText: one line of text in a font, with a height, a character width and a
// character spacing in world millimetres, turned by Angle, optionally drawn as
// glyph outlines stroked with the pen and filled with the brush. The figure
// keeps the four corners of the box the text occupies, so it is selected,
// moved, turned and stretched like a box; stretching the box changes the
// height, the character width or (through the red spacing handle) the spacing.
//
// Corners: point 1 is the text origin (top-left of the cell of an unturned
// text on a page whose y axis points up), point 2 the far end of the top
// edge, point 3 the far corner, point 4 the corner under point 1.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"
#include "figures/PathConversion.h"
#include "platform/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// How a new text looks: its height and character width (mm, 0 for the
// font's own width), font, character set (a byte; others keep the default)
// and colour.
struct TTextLook {
    double Height = 0;
    double CharWidth = 0;
    std::string FontName;
    int Charset = -1;
    TColor Colour = 0;
};

// One glyph contour read back from the outline path, in world units: its
// vertices, one entry per segment between consecutive vertices (a Bezier
// segment carries its two control points), and whether it closes.
using TTextContourSegment = TPathSegment;
using TTextContour = TPathContour;

class TText;

// The field replacement of texts and text panels: only when Old occurs in
// Text exactly, the first occurrence of Old found without regard to case is
// replaced by New. True when Text changed.
bool ReplaceTextOnce(std::string& text, const std::string& oldText, const std::string& newText);

// The text attribute codes of the drawing's font commands on the fields of a
// text or text panel: 6 the text, 7 the face name, 8 the height (mm, from
// X), 9 the charset, 10 the colour (font and pen), 11 the style mask, 12 to 15
// bold, italic, underline and strike-out on or off by Flag. True when the
// shape changed (every known code but 10).
struct TTextAttributeTarget {
    std::string& Text;
    TFont& Font;
    double& Height;
    TColor& PenColor;
};
bool ApplyTextAttribute(const TTextAttributeTarget& target, uint8_t code, const std::string& text, double x,
                        int value, bool flag);

// Collects the outline polylines of a text into the figure that
// ConvertToCurves returns (a group on the text's layer and drawing), taking
// them over. The group figure installs it; until one is installed
// ConvertToCurves gives nothing.
using TTextCurvesMaker = std::function<std::unique_ptr<TFigure>(TText& text, TOwnedFigureList& polylines)>;
void SetTextCurvesMaker(TTextCurvesMaker maker);
const TTextCurvesMaker& TextCurvesMaker();

class TText : public TFigure {
    ORVANE_FIGURE_CLASS(TText)
public:
    TText(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the text's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagOldHeight = 20, // older records: tenths of a millimetre
        tagPenColor = 21,
        tagBrushColor = 22,
        tagBold = 90, // the style tags are written (as 1) only when set
        tagItalic = 91,
        tagStrikeOut = 92,
        tagUnderline = 93,
        tagOutlined = 94,
        tagBrushStyle = 95,
        tagText = 180,
        tagFontName = 181,
        tagOldCharWidth = 220, // older records: a factor of the height, or (negative) a width
        tagHeight = 221,
        tagSpacing = 222,
        tagCharWidth = 223,
        tagAngle = 224,
    };
    ~TText() override;

    // A text at (X, Y) with these settings, defaults set. With a drawing the
    // text is measured through the drawing's engine and the corners placed
    // round it (unturned); without one all four corners lie on (X, Y).
    static std::unique_ptr<TText> Create(const std::string& text, const TDoublePoint& at,
                                         const TTextLook& look, const TCreation& creation);

    std::string Text;
    // Face name, charset, colour and style; its own height is never used.
    TFont Font;
    // Height of the character cell (mm).
    double Height = 0;
    // Average character width (mm); 0: the natural width of the face.
    double CharWidth = 0;
    // Extra space after every character (mm, may be negative).
    double Spacing = 0;
    // The extent as last drawn: device pixels right after drawing, world
    // units after RecalcBox.
    double MeasuredWidth = 0;
    double MeasuredHeight = 0;
    // (The flags lie together after the numbers: no padding between them.)
    // The next drawing passes character width 0, then clears the flag.
    bool NaturalWidthOnce = false;
    // Draw the glyph outlines as a path stroked with the pen and filled with
    // the brush.
    bool Outlined = false;

    // Only when Old occurs in Text exactly, the first occurrence of Old found
    // without regard to case is replaced by New.
    void ReplaceText(const std::string& oldText, const std::string& newText);
    // Recomputes the corners from the measured extents (nothing without a drawing).
    void RecalcBox();
    // What drawing on Engine leaves of a text whose cell is below the
    // engine's smallest text height (no glyph, nothing measured): the box
    // settled from the estimate when it changed, the hit region that box
    // (made when first asked for, with RegionOnRequest set).
    void SettleUndrawn(TQVDrawEngine& engine, bool regionOnRequest = false);
    // What drawing on Engine settles of a text whose box changed, drawing
    // nothing: the text measured as drawing measures it and the box settled
    // from that, its hit region left to the caller (NaturalWidthOnce too:
    // the width asked for once is measured but not cleared). Nothing for a
    // settled text or one without a drawing.
    void SettleMeasured(TQVDrawEngine& engine);
    // Draws the text as Draw does, leaving it as it was (a repaint on
    // several threads draws one text on each part of the picture it meets,
    // at once): the natural width asked for once is used and not cleared,
    // the box is not settled, no hit region is made. KeepMeasure: this
    // drawing alone records the size it measured. The text must be settled
    // (no changed shape, or SettleMeasured called before); the caller
    // clears NaturalWidthOnce and makes or defers the region after.
    void DrawUnsettled(TQVDrawEngine& engine, bool grayed, bool keepMeasure);
    // Angle := the direction from point 1 to point 2.
    void UpdateAngle();
    // Draws the text as a path on the drawing's engine and reads the path back
    // as contours in world units (empty without a drawing or when the text is
    // too small to draw). Stores the measured extents and clears
    // NaturalWidthOnce like a drawing; nothing else of the text changes.
    void TraceOutline(std::vector<TTextContour>& contours);
    // The traced contours as polylines on the text's layer and drawing:
    // outlined in the text's colour and pen width, solid, not filled, closed
    // as the contour is, curved segments as Beziers. Appends to List.
    void OutlinePolylines(TOwnedFigureList& list);

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    int Edit() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    std::unique_ptr<TFigure> ConvertToCurves() override;

    // Handle index of the spacing handle (middle of the side P2-P3).
    static constexpr int SpacingHandleIndex = 4;
    // The spacing handle's marker shape and colour.
    static constexpr uint8_t SpacingHandleShape = 4;
    static constexpr TColor SpacingHandleColor = 0x0000FF;

protected:
    // RecalcBox with the extents measured on Engine.
    void recalcBox(const TQVDrawEngine& engine);
    // After drawing: a changed text's box is measured again (once the
    // measure is known) and its hit region becomes that box.
    void settleBox(TQVDrawEngine& engine, bool regionOnRequest = false);
    // The changed box recomputed from the measure (in Engine's pixels).
    void settleMeasure(const TQVDrawEngine& engine);
    // Draws the text itself on Engine (the step shared by drawing and
    // outline tracing) and stores the measured extents.
    void drawText(TQVDrawEngine& engine, const TFont& font);

private:
    // The box fitting of a stretched box: Height and CharWidth from the
    // corners through the drawing's engine.
    void fitToBox();
    // Number of characters (not bytes) of Text.
    int64_t characterCount() const;
};

} // namespace orvane
