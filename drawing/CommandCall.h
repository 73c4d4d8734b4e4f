#pragma once
// One operation a numbered command ends in, by name with its arguments, as
// the component hands it to TQuarvel::RunCommandOperation. Owners (and
// tests) that override that hook see every operation the command table
// runs; the default runs it.

#include <string>
#include <type_traits>
#include <vector>

namespace orvane {

// A number or a text argument.
struct TCommandArg {
    template <typename T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    TCommandArg(T number) : Number(static_cast<double>(number))
    {
    }
    TCommandArg(std::string text) : Text(std::move(text)), IsText(true) {}

    double Number = 0;
    std::string Text;
    bool IsText = false;

    bool operator==(const TCommandArg& other) const
    {
        return IsText == other.IsText && (IsText ? Text == other.Text : Number == other.Number);
    }
};

struct TCommandCall {
    // The member called, as written in the component ("OrderSelection").
    std::string Operation;
    std::vector<TCommandArg> Args;

    bool operator==(const TCommandCall& other) const = default;
};

} // namespace orvane
