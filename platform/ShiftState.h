#pragma once
// The state of the modifier keys and mouse buttons during an input event, as
// a set of bits (the shift state the components' events carry): Alt is bit 1
// and Ctrl bit 2 here, the other way round from the integer mask of the
// host-facing interfaces.

#include <cstdint>

namespace orvane {

enum TShiftStateBit : uint8_t {
    ssShift = 0x01, ssAlt = 0x02, ssCtrl = 0x04, ssLeft = 0x08, ssRight = 0x10, ssMiddle = 0x20,
    ssDouble = 0x40
};

using TShiftState = uint8_t;

// Shift state and the integer mask (1 Shift, 2 Ctrl, 4 Alt, 8 left, 16 right,
// 32 middle button, 64 double click): bits 1 and 2 exchanged.
constexpr int ShiftStateToInt(TShiftState shift)
{
    const int v = shift & 0x7F;
    return (v & ~0x06) | ((v & 0x02) << 1) | ((v & 0x04) >> 1);
}
constexpr TShiftState IntToShiftState(int mask)
{
    const int v = mask & 0x7F;
    return TShiftState((v & ~0x06) | ((v & 0x02) << 1) | ((v & 0x04) >> 1));
}

} // namespace orvane
