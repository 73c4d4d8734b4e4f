// Any text as a formula: it parses or fails with EExpressionError, and a
// parsed formula evaluates or fails the same way, for a few values of X.
#include "platform/Expression.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane;
    TParser parser;
    try {
        parser.SetExpression(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EExpressionError&) {
        return 0;
    }
    for (double x : {0.0, -1.5, 3.0, 1e308, -1e-308}) {
        try {
            parser.Evaluate(x);
        } catch (const EExpressionError&) {
        }
    }
    return 0;
}
