#pragma once
// The font of a CAD text: a face turned by any angle, squeezed or stretched
// to a given character width, with its own weight, and narrow variants of a
// face. It is a plain value: what the canvas draws with comes from
// CanvasFont, and two fonts that differ in any value give different canvas
// fonts.

#include "platform/Canvas.h"

#include <cstdint>
#include <string>

namespace orvane::cad {

// Font styles as bit numbers of TFontStyles; the first four are the
// canvas's styles in the same order.
enum TFontStyle : uint8_t { fmBold, fmItalic, fmUnderline, fmStrikeOut, fmCondensed, fmUpward, fmDownward };
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyle(TFontStyle s) { return TFontStyles(1u << s); }
constexpr bool HasFontStyle(TFontStyles set, TFontStyle s) { return (set & FontStyle(s)) != 0; }

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// The description a font is made from.
struct TLogFont {
    int Height = 0;
    int Width = 0;
    int Escapement = 0;  // tenths of a degree, 0..3599
    int Orientation = 0; // tenths of a degree, 0..3599
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = DEFAULT_CHARSET;
    uint8_t PitchAndFamily = 0;
    std::string FaceName;
    friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

// The width of a condensed face at Height: two thirds of the face's
// average width-to-height ratio times the height, rounded; 0 when the face
// has no metrics.
int CondensedWidth(const std::string& face, int height);

class TExtFont {
public:
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    TFontStyles Style() const { return style_; }
    // Upward and downward exclude each other: of the two, the one newly
    // added wins; when both are new, neither is set.
    void SetStyle(TFontStyles value);

    // 0 means "not set" for the four numbers.
    uint16_t Width() const { return width_; }
    void SetWidth(uint16_t value) { width_ = value; }
    uint16_t Weight() const { return weight_; }
    void SetWeight(uint16_t value) { weight_ = value; }
    // Tenths of a degree; a magnitude of 3600 or more is reduced by whole
    // turns (the sign stays). Setting the escapement while the orientation
    // equals it sets both.
    int16_t Escapement() const { return escapement_; }
    void SetEscapement(int value);
    int16_t Orientation() const { return orientation_; }
    void SetOrientation(int value);

    // The description with the extra values in force.
    TLogFont GetLogFont() const;
    // The canvas font of that description.
    TFont CanvasFont() const;

    int Height = 0;
    uint8_t Charset = DEFAULT_CHARSET;
    TColor Color = clBlack;
    TFontPitch Pitch = fpDefault;

    friend bool operator==(const TExtFont&, const TExtFont&) = default;

private:
    std::string name_ = "Arial";
    TFontStyles style_ = 0;
    uint16_t width_ = 0;
    uint16_t weight_ = 0;
    int16_t escapement_ = 0;
    int16_t orientation_ = 0;
};

} // namespace orvane::cad
