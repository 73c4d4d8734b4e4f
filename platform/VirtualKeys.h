#pragma once
// Key codes as the drawing's key commands, key events, the host interface
// and the macros' key events number them (the virtual-key numbering:
// letters and digits are their upper-case character codes, Esc 27, the
// arrows 37 to 40, Delete 46, F1 to F12 112 to 123, the keypad's digits and
// operators 96 to 111 ...). This is the one table from Qt keys to these
// codes, and the one place a Qt input event's modifiers and buttons become
// a shift state.

#include "platform/ShiftState.h"

#include <QtCore/qnamespace.h>

#include <cstdint>

namespace orvane {

// The code of a Qt key; Keypad marks keys of the numeric keypad. 0 for a key
// that has no code.
uint16_t VirtualKeyOf(int qtKey, bool keypad = false);

// The shift state of an input event: the modifier keys, the mouse buttons
// held, and ssDouble for the press of a double click.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick = false);

} // namespace orvane
