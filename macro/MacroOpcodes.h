#pragma once
// The instructions of compiled macros. A program stream holds, little-endian
// and in this order: int32 N and N constants (a tag byte: 1 int32, 2 float64,
// 3 a length byte and that many bytes of text, 4 a Boolean byte); int32 M and
// M label targets (instruction indices); int32 K and K instruction records of
// three int32: a, b, opcode. The words after opCallBound (the argument
// registers, three a word: a var parameter's is a slot, any other may name a
// constant), opGetHostVar, opSetHostVar and opPutElement are data.
//
// The two-operand instructions work on slots: a := a op b. The three-operand
// forms (opAdd3 ...) and the compare-and-branch forms read registers: a
// register below MacroSlotCount is that slot, one at or above it the
// constant (register - MacroSlotCount); two registers pack into one word, the left in
// the low 16 bits and the right in the high 16 bits (MacroPackRegisters).
// Results always go to slots.

#include <cstdint>

namespace orvane {

enum TMacroOpcode : int32_t {
    opAdd = 0,
    opSub = 1,
    opMul = 2,
    opIntDiv = 3,
    opMod = 4,
    opDivide = 5,
    opShl = 6,
    opShr = 7,
    opNot = 8,
    opOr = 9,
    opXor = 10,
    opAnd = 11,
    opGreaterEqual = 12,
    opEqual = 13,
    opLessEqual = 14,
    opNotEqual = 15,
    opGreater = 16,
    opLess = 17,
    opNegate = 18,
    opGoto = 19,
    opGotoIfFalse = 20,
    opLoadConst = 23,
    opStop = 26,
    opInc = 29,
    opDec = 30,
    opHostVarData = 34, // only in the data word of opGetHostVar / opSetHostVar
    opCallBound = 42,
    opSetObject = 44,
    opGetHostVar = 45,
    opSetHostVar = 46,
    opObjectOf = 47,
    opMove = 48,
    opCall = 49,
    opReturn = 50,
    opNewArray = 51,
    opPutElement = 52,
    // a := left op right (b: the packed registers).
    opAdd3 = 60,
    opSub3 = 61,
    opMul3 = 62,
    opIntDiv3 = 63,
    opMod3 = 64,
    opLess3 = 65,
    opLessEqual3 = 66,
    opGreater3 = 67,
    opGreaterEqual3 = 68,
    // Goes to label b unless left op right holds (a: the packed registers).
    opJumpIfNotLess = 70,
    opJumpIfNotLessEqual = 71,
    opJumpIfNotGreater = 72,
    opJumpIfNotGreaterEqual = 73,
    // Slot a counted up (down) by one, then on to label b: the end of a For loop.
    opIncGoto = 74,
    opDecGoto = 75,
};

struct TMacroInstruction {
    int32_t A = 0;
    int32_t B = 0;
    int32_t Op = 0;
};

// Slots 0..1000, the return stack's depth and the argument area are fixed.
constexpr int32_t MacroSlotCount = 1001;
constexpr int32_t MacroStackDepth = 1001;
// Registers that a packed word can name.
constexpr int32_t MacroRegisterLimit = 1 << 16;
constexpr int32_t MacroPackRegisters(int32_t left, int32_t right)
{
    return int32_t(uint32_t(left) | uint32_t(right) << 16);
}
constexpr int32_t MacroLeftRegister(int32_t packed)
{
    return int32_t(uint32_t(packed) & 0xFFFFu);
}
constexpr int32_t MacroRightRegister(int32_t packed)
{
    return int32_t(uint32_t(packed) >> 16);
}
// Constant tags of the stream. ctTyped keeps the kind of a value the other
// tags would change (a Byte constant, an object): the kind's byte, then the
// value's eight payload bytes.
enum TMacroConstTag : uint8_t { ctInteger = 1, ctDouble = 2, ctString = 3, ctBoolean = 4, ctTyped = 5 };

} // namespace orvane
