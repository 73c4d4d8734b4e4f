#pragma once
// Texts whose character cell converts to fewer device pixels than this draw
// nothing: no face is legible there. The engine keeps to it when it draws or
// measures a text; a painter may leave such texts out beforehand.

namespace orvane {

inline constexpr double MinTextHeight = 4.0;

} // namespace orvane
