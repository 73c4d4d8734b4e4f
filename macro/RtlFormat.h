#pragma once
// The run-time library's number, text and date routines that macros use,
// written from the class library's documented rules. Number text is
// locale-free ("." decimal); dates use the user's short date format.
// Widths, precisions and digit counts above 4096 are format errors.

#include "macro/ScriptValue.h"

#include <array>
#include <string>
#include <vector>

namespace orvane {

// A format text that does not fit its arguments: "Format '%d' invalid or
// incompatible with argument", "No argument for format '%s'".
class EFormatError : public EMacroError {
public:
    using EMacroError::EMacroError;
};
// A text that is no number or date, a date that does not exist.
class EConvertError : public EMacroError {
public:
    using EMacroError::EMacroError;
};

constexpr int MaxFormatWidth = 4096;

// %[index:][-][width][.precision]type with d u e f g n m p s x, "*" taking
// an Integer argument, "%%" a percent sign.
std::string FormatText(const std::string& format, const std::vector<ScriptValue>& args);
// Sections "positive;negative;zero" of 0 # . , E+ E- e+ e- and quoted literals.
std::string FormatFloatText(const std::string& format, double value);
// General format with 15 significant digits ("1.5", "1E20", "1E-5").
std::string FloatToStrText(double value);
// The text Str gives a real: scientific in a field of 23 (" 5.00000000000000E+0000").
std::string StrOfReal(double value);
// Hexadecimal digits of the 32-bit value, at least Digits of them.
std::string IntToHexText(int64_t value, int digits);

// Val: the number at the start of Text (blanks first allowed) and the
// 1-based position of the first character that is not part of it (0 when
// the whole text was read). Whole values give Integer, or Int64 beyond 32
// bits; others Double.
void ValText(const std::string& text, ScriptValue& value, int32_t& code);
// "'%s' is not a valid integer value" unless decimal or "$" hexadecimal.
int32_t StrToIntText(const std::string& text);
// "'%s' is not a valid floating point value".
double StrToFloatText(const std::string& text);

// Dates: days from 1899-12-30, the fraction the time of day.
bool TryEncodeDate(int year, int month, int day, double& date);
// "Invalid argument to date encode" for a day that does not exist.
double EncodeDateValue(int year, int month, int day);
void DecodeDateValue(double date, int& year, int& month, int& day);
// The user's short date format ("dd/mm/yyyy"); tests may set their own.
std::string ShortDateFormat();
void SetShortDateFormat(const std::string& format);
// "'%s' is not a valid date".
double StrToDateText(const std::string& text);
std::string DateToStrText(double date);
// The month and day names FormatDateTime writes: English, unless the
// setting "LocaleDateNames" (the program's settings key) is on, then the
// user's locale's. The setting is read when names are first needed;
// SetLocaleDateNames chooses from then on, UseDateNameSetting reads the
// setting again.
struct TDateNames {
    std::array<std::string, 12> LongMonths, ShortMonths;
    std::array<std::string, 7> LongDays, ShortDays; // Sunday first
};
const TDateNames& DateNames();
void SetLocaleDateNames(bool fromLocale);
void UseDateNameSetting();
// Tokens c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz t tt am/pm a/p ampm / : and quoted literals.
std::string FormatDateTimeText(const std::string& format, double dateTime);
// Now, today at 0:00, and the time of day, by the local clock.
double NowValue();

} // namespace orvane
