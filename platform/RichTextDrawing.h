#pragma once
// Rich text drawn on a canvas. Kept apart from RichText.h so that code
// drawing a rich text needs no Qt header.

#include "platform/Canvas.h"
#include "platform/Types.h"

namespace orvane {

class TRichEdit98;

// Lays the whole document of Edit out into Rect of Canvas (device pixels),
// wrapped at the rectangle's width and clipped to it; point sizes are taken
// at the canvas's vertical resolution (96 when it has none). On a canvas
// over a painter the layout goes straight onto it, in the canvas's transform
// and clip; any other canvas (a recorder) gets the visible part as a
// picture, its background left out. An empty rectangle draws nothing.
void DrawRichTextOn(const TRichEdit98& edit, TCanvas& canvas, const TRect& rect);

} // namespace orvane
