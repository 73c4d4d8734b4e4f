#pragma once
// Splitting and cleaning text, and reading numbers written with the
// system's decimal separator.

#include <string>
#include <vector>

namespace orvane {

using TStringArray = std::vector<std::string>;

// Appends the items of Text separated by the first character of Separator;
// carriage returns become blanks. Returns the number of items appended.
int SplitString(const std::string& text, TStringArray& items, const std::string& separator);
// Items[0] := the command word; then the arguments separated by "," or " ".
// Returns the number of arguments, -1 for an empty text.
int SplitCommand(const std::string& text, TStringArray& items);
// Text without every character other than 0-9, a-z and A-Z.
void AlphaNumOnly(const std::string& text, std::string& result);
// Replaces the first occurrence of Old in Text (UTF-8) by New, comparing
// without regard to case, character by character in UTF-16 units. False,
// and Text unchanged, when Old is empty or does not occur.
bool ReplaceFirstIgnoringCase(std::string& text, const std::string& oldText, const std::string& newText);

// The decimal separator of the system's locale; '.' when it is not a single
// ASCII character.
char SystemDecimalSeparator();
// The number in Text (with the locale's decimal separator), or Default.
double StrToFloatDefault(const std::string& text, double defaultValue);

// Upper and lower case of UTF-8 text by the user's locale.
std::string LocaleUpperCase(const std::string& text);
std::string LocaleLowerCase(const std::string& text);
// Comparison of UTF-8 texts by the user's locale: negative, 0 or positive.
// Texts that differ only in case compare equal when IgnoreCase.
int LocaleCompare(const std::string& a, const std::string& b, bool ignoreCase);
// The user's short date format written with d, m and y (d/dd, m/mm,
// yy/yyyy) and separators between them ("dd/mm/yyyy"); month names of the
// locale's format read as numbers.
std::string LocaleShortDateFormat();
// The name of a month (1..12) or a weekday (1 Monday .. 7 Sunday) in the
// default locale (the system's unless the program chose another), long
// ("December") or short ("Dec"), as UTF-8.
std::string LocaleMonthName(int month, bool longName);
std::string LocaleDayName(int weekday, bool longName);

} // namespace orvane
