/*
 * Builds and reads the stored text of an option, in which a caption, a number and a column mark
 * share one string. Both readers take the option's index and fall back to it when the text gives
 * no usable number.
 */
#include "widgets/OptionText.h"

#include <charconv>

namespace orvane {

namespace {

// A decimal integer with an optional sign, nothing else.
bool readInteger(const std::string& s, int32_t& value)
{
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Fails on an overflow as well as on left-over characters such as the "x" of "2x"; value is
    // then left untouched.
    if (ec != std::errc() || end != last)
        return false;
    value = v;
    return true;
}

void removeFirst(std::string& s, char c)
{
    const size_t at = s.find(c);
    if (at != std::string::npos)
        s.erase(at, 1);
}

} // namespace

std::string MakeOptionText(const std::string& caption, uint8_t number, bool newColumn)
{
    std::string text = caption;
    // 255 stands for no number of its own: "Pen" with 255 stays "Pen", with 3 it becomes "Pen|3".
    if (number < 255)
        text += "|" + std::to_string(number);
    if (newColumn)
        text += ">";
    return text;
}

int32_t OptionNumber(const std::string& text, int32_t index)
{
    const size_t bar = text.find('|');
    if (bar == std::string::npos)
        return index;
    std::string number = text.substr(bar + 1);
    removeFirst(number, '>');
    int32_t value = index;
    return readInteger(number, value) ? value : index;
}

TOptionEntry ParseOptionText(const std::string& text, int32_t index)
{
    TOptionEntry entry;
    entry.Value = index;
    std::string rest = text;
    // The mark has to go before the number is read: "Pen|3>" becomes "Pen|3", which gives the
    // value 3 and the caption "Pen".
    const size_t mark = rest.find('>');
    if (mark != std::string::npos) {
        entry.Break = true;
        rest.erase(mark, 1);
    }
    const size_t bar = rest.find('|');
    if (bar != std::string::npos) {
        int32_t value = index;
        entry.Value = readInteger(rest.substr(bar + 1), value) ? value : index;
        rest.erase(bar);
    }
    entry.Caption = rest;
    return entry;
}

} // namespace orvane
