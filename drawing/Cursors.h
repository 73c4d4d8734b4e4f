#pragma once
// The cursor table: the standard cursors by their class-library numbers and
// the program's own cursors registered under positive numbers. Controls take
// their cursor by number, so a number can travel through events and the host
// interface.

#include "drawing/ViewTypes.h"

#include <QCursor>

namespace orvane {

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The drawing view's own cursors.
constexpr TCursor crZoom = 30;
constexpr TCursor crLocate = 31;
constexpr TCursor crPan = 32;
constexpr TCursor crDelete = 33;

// The cursor of a number; a number nobody registered gives the arrow.
QCursor CursorOf(TCursor cursor);
// Registers (or replaces) a cursor under a positive number.
void RegisterCursor(TCursor cursor, const QCursor& shape);
bool IsCursorRegistered(TCursor cursor);

// Registers the view's cursors 30 to 33 from the program's cursor images.
void RegisterViewCursors();

} // namespace orvane
