#pragma once
// The operators of the script language on ScriptValue, and the number rules
// under them:
// - integer kinds (Empty as 0, Boolean True as -1) give Integer, or Int64
//   when an operand is Int64 or the result leaves 32 bits ("Integer overflow"
//   when it leaves 64);
// - a real or Currency operand gives Double, and so does "/"; Date plus or
//   minus a number stays a Date;
// - div, mod, shl, shr, and, or, xor and not work on integers (reals are
//   rounded), and/or/xor/not on two Booleans logically;
// - String + String concatenates; a String meeting a number is read as a
//   number ("." decimal, "$" or "0x" hex) or raises the conversion error;
// - Null in arithmetic gives Null and makes every ordering False;
// - strings order by their bytes; "=" is kind-strict (ScriptValue::StrictEquals).

#include "macro/ScriptValue.h"

#include <string>
#include <string_view>

namespace orvane {

enum class TScriptOp { Add, Sub, Mul, IntDiv, Mod, Divide, Shl, Shr, Or, Xor, And };
enum class TScriptRelation { Less, LessEqual, Greater, GreaterEqual };

ScriptValue ScriptBinary(TScriptOp op, const ScriptValue& a, const ScriptValue& b);
ScriptValue ScriptNot(const ScriptValue& a);
ScriptValue ScriptNegate(const ScriptValue& a);
bool ScriptOrder(TScriptRelation relation, const ScriptValue& a, const ScriptValue& b);
// True when A and B would compare equal but for their kinds: 1 and 1.0, a
// Byte 1 and an Integer 1, an Object and the Integer of its id. Never raises.
bool ScriptLooseMatch(const ScriptValue& a, const ScriptValue& b) noexcept;
// Whether V counts as False where a condition is tested: a False Boolean, a
// zero number, Empty, the text False or a zero number text. Null counts as
// not False, unless Strict, when it raises the conversion error as other
// kinds that do not convert do.
bool IsScriptFalse(const ScriptValue& v, bool strict = false);

// A value as a number for arithmetic; Target names the kind in the
// conversion error when it does not convert.
struct TScriptNumber {
    bool IsReal = false;
    bool Wide = false; // an Int64 operand: integer results stay Int64
    int64_t Int = 0;
    double Real = 0;
    TScriptKind Kind = TScriptKind::Integer; // the value's own kind
};
TScriptNumber ToNumber(const ScriptValue& v, TScriptKind target);
// Text as a number: optional blanks and sign, decimal digits with an
// optional "." fraction and exponent, or "$"/"0x" hex. False when it is not one.
bool ParseScriptNumber(std::string_view text, TScriptNumber& out);

// Texts of reals, Currency and Dates ("." decimal; up to Digits significant
// digits; a Date as yyyy-mm-dd with the time when it has one).
std::string FormatReal(double v, int digits);
std::string FormatCurrency(int64_t tenThousandths);
std::string FormatDate(double days);

} // namespace orvane
