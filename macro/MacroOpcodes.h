#pragma once
// The instructions of compiled macros. A program stream holds, little-endian
// and in this order: int32 N and N constants (a tag byte: 1 int32, 2 float64,
// 3 a length byte and that many bytes of text, 4 a Boolean byte); int32 M and
// M label targets (instruction indices); int32 K and K instruction records of
// three int32: a, b, opcode. The words after opCallBound (the argument
// slots, three a word), opGetHostVar, opSetHostVar and opPutElement are data.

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
};

struct TMacroInstruction {
    int32_t A = 0;
    int32_t B = 0;
    int32_t Op = 0;
};

// Slots 0..1000, the return stack's depth and the argument area are fixed.
constexpr int32_t MacroSlotCount = 1001;
constexpr int32_t MacroStackDepth = 1001;
// Constant tags of the stream. ctTyped keeps the kind of a value the other
// tags would change (a Byte constant, an object): the kind's byte, then the
// value's eight payload bytes.
enum TMacroConstTag : uint8_t { ctInteger = 1, ctDouble = 2, ctString = 3, ctBoolean = 4, ctTyped = 5 };

} // namespace orvane
