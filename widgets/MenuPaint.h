#pragma once
// Painting helpers shared by the owner-drawn menu entries and pop-ups: the
// system colours they use, 3-D edges, the item font and its text widths, and
// the 16 × 16 glyph copies entries keep.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <string>

namespace orvane {

// System colours (resolve with ColorToRGB).
constexpr TColor clMenu = TColor(0x80000004);
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clBtnShadow = TColor(0x80000010);
constexpr TColor clBtnHighlight = TColor(0x80000014);
constexpr TColor cl3DDkShadow = TColor(0x80000015);
constexpr TColor cl3DLight = TColor(0x80000016);

// The light grey behind a checked entry.
constexpr TColor clCheckedItem = 0xE6E6E6;

enum class TEdge {
    RaisedInner, // highlight top and left, shadow bottom and right
    SunkenOuter, // shadow top and left, highlight bottom and right
    Sunken,      // sunken outer ring, then 3-D dark shadow / light inside it
};

// Fills L, T, R, B (right and bottom excluded) with Color.
void FillBox(TCanvas& canvas, const TRect& r, TColor color);
// Draws the edge on the border of R.
void DrawEdge(TCanvas& canvas, const TRect& r, TEdge edge);

// The entries' font: "Tahoma" 8 points (at 96 dots per inch), black, plain.
void SetItemFont(TCanvas& canvas, TColor color = clBlack, uint8_t style = 0);
// Width in pixels of Text in the entries' font.
int ItemTextWidth(const std::string& text);

// Text at (X, Y) in the entries' font on a clear background: enabled in
// black; disabled white one pixel lower right, then grey at (X, Y).
void DrawItemText(TCanvas& canvas, int x, int y, const std::string& text, bool enabled);

// Glyph drawn without transparency into a new 16 × 16 bitmap (white where
// Glyph does not reach; a larger glyph is cut).
TBitmap GlyphCell16(const TBitmap& glyph);
// Glyph drawn with its bottom-left pixel's colour left out (the way entries
// draw their glyphs): a transparent copy.
TBitmap TransparentGlyph(const TBitmap& glyph);

} // namespace orvane
