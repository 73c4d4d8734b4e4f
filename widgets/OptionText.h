#pragma once
// The text of one option of an options strip, as it is stored: its caption,
// then "|" and its number when it has one of its own, then ">" when it
// starts a new column of the pop-up ("Horizontal Brush|2>").

#include <cstdint>
#include <string>

namespace orvane {

// The option text of Caption with Number (kept only below 255) and the
// column mark.
std::string MakeOptionText(const std::string& caption, uint8_t number, bool newColumn);

// The number of the option at Index: the text after its first "|" (with the
// first ">" taken out) read as a decimal integer; Index when that is not a
// number or the text has no "|".
int32_t OptionNumber(const std::string& text, int32_t index);

// How a pop-up shows the option at Index: a first ">" marks a new column and
// is taken out; then, with a "|", the value is the number after it (Index
// when not a number) and the caption the part before it; without one, the
// value is Index and the caption the whole (remaining) text.
struct TOptionEntry {
    std::string Caption;
    int32_t Value = 0;
    bool Break = false;
};
TOptionEntry ParseOptionText(const std::string& text, int32_t index);

} // namespace orvane
