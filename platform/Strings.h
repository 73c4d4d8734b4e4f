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

} // namespace orvane
