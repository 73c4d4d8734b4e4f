#pragma once
// Two-colour gradient pictures for gradient fills: 23 styles, each a small
// fixed-size 24-bit picture that the fill stretches over its area.

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <QImage>

#include <array>
#include <memory>

namespace orvane {

constexpr int GradientStyleCount = 23;

struct TRampEntry {
    uint8_t R, G, B;
};
using TColorRamp = std::array<TRampEntry, 256>;

// Entry i is Color1 + (i * (Color2 - Color1)) div 255 per channel (the
// division cut towards zero); system colours are resolved first.
TColorRamp MakeColorRamp(TColor Color1, TColor Color2);

// Width and height of a style's picture; (0, 0) for styles outside 1..23.
QSize GradientSize(int Style);

// The ramp index of pixel (x, y) in a style's picture.
int GradientIndex(int Style, int x, int y);

// Draws the gradient of Style into Image, sized for the style. A null image
// becomes a new 24-bit (B, G, R) picture; an image that has a format keeps
// it. Style 0 and styles above 23 change nothing.
void MakeGradientImage(TColor Color1, TColor Color2, int Style, QImage& Image);

// The same on a bitmap; a null Bitmap becomes a new 24-bit bitmap owned by
// the caller.
inline void MakeGradientBitmap(TColor Color1, TColor Color2, int Style, std::unique_ptr<TBitmap>& Bitmap)
{
    if (Style < 1 || Style > GradientStyleCount) {
        if (!Bitmap)
            Bitmap = std::make_unique<TBitmap>();
        return;
    }
    QImage image = Bitmap ? Bitmap->Image() : QImage();
    MakeGradientImage(Color1, Color2, Style, image);
    if (Bitmap)
        *Bitmap = TBitmap(std::move(image));
    else
        Bitmap = std::make_unique<TBitmap>(std::move(image));
}

} // namespace orvane
