// Any text and values through the run-time library's formatting and
// conversion routines: Format, FormatFloat, FormatDateTime, StrToFloat,
// StrToDate, Val and a string list's comma text. Each ends with a result or
// its own error; the comma text of a list reads back as the same lines.
#include "macro/RtlFormat.h"
#include "macro/StringList.h"
#include "platform/Round.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace orvane;

// The first byte picks one of eight routines, and the rest is consumed front to back through one
// TInput cursor, so the order of reads decides what each byte means. Past the end, reads give
// zeros or empty text, so short input still reaches a routine. Most results are discarded; a bad
// Val position or a failed comma text round trip aborts.
struct TInput {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;

    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    double Real()
    {
        uint64_t bits = 0;
        // The first byte read ends up highest: 3F F0 and six zeros make 1.0. Any bit pattern can
        // come out, NaN and infinities included.
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | Byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Text up to the next zero byte (or the end).
    std::string Text()
    {
        std::string s;
        while (At < Size && Data[At] != 0)
            s += char(Data[At++]);
        // Steps over the zero byte so that the next read starts after it.
        if (At < Size)
            ++At;
        return s;
    }
};

ScriptValue Argument(TInput& in)
{
    switch (in.Byte() % 6) {
    case 0: return ScriptValue(int32_t(in.Byte() << 24 | in.Byte() << 16 | in.Byte() << 8 | in.Byte()));
    case 1: return ScriptValue(in.Real());
    case 2: return ScriptValue(in.Text());
    case 3: return ScriptValue::Int64(Round64(in.Real()));
    case 4: return ScriptValue(bool(in.Byte() & 1));
    default: return ScriptValue::Null();
    }
}

void CheckCommaText(const std::string& text)
{
    TStringList list;
    list.SetCommaText(text);
    TStringList back;
    // Compares parsed lists, not text, since differently written input may give the same lines.
    back.SetCommaText(list.CommaText());
    if (!back.Equals(list)) {
        std::fprintf(stderr, "comma text does not read back: %s\n", list.CommaText().c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TInput in{data, size};
    const uint8_t routine = in.Byte();
    try {
        switch (routine % 8) {
        case 0: {
            const std::string format = in.Text();
            std::vector<ScriptValue> args;
            // Zero to seven arguments, chosen independently of the format, so counts and types may
            // disagree with it.
            const int count = in.Byte() % 8;
            for (int i = 0; i < count; ++i)
                args.push_back(Argument(in));
            (void)FormatText(format, args);
            break;
        }
        case 1: {
            // Read in its own statement because the evaluation order of call arguments is
            // unspecified.
            const double v = in.Real();
            (void)FormatFloatText(in.Text(), v);
            break;
        }
        case 2: {
            const double v = in.Real();
            (void)FormatDateTimeText(in.Text(), v);
            break;
        }
        case 3: (void)StrToFloatText(in.Text()); break;
        case 4: {
            SetShortDateFormat(in.Byte() & 1 ? "dd/mm/yyyy" : "yyyy-mm-dd");
            (void)StrToDateText(in.Text());
            break;
        }
        case 5: {
            ScriptValue v;
            int32_t code = 0;
            const std::string text = in.Text();
            ValText(text, v, code);
            // For a text of three characters, codes 0 to 4 pass and 5 aborts.
            if (code < 0 || size_t(code) > text.size() + 1)
                std::abort();
            break;
        }
        case 6: CheckCommaText(in.Text()); break;
        default: (void)StrToIntText(in.Text()); break;
        }
    } catch (const EMacroError&) {
    } catch (const EClassError&) {
    }
    return 0;
}
