#pragma once
// The pairs of an ASCII DXF text: a group-code line and a value line each.
// The text is read in place, one pass, without copying lines; numbers are
// read in the C locale whatever the process locale is.

#include "platform/Stream.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane::cad {

// A value that is not the number asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any failure while reading a DXF text, with the line it happened on.
class EDxfReadError : public EReadError {
public:
    using EReadError::EReadError;
};

// "DXF read error on line <line>: <value>\r\n<message>", both as ShownText.
std::string DxfReadErrorText(int line, std::string_view value, std::string_view message);

// Raw bytes of a file made fit to be shown in a message: UTF-8 text stays,
// control bytes and bytes that are no UTF-8 become "\xNN", and what is
// longer than Limit bytes is cut and ends in "...".
std::string ShownText(std::string_view raw, size_t limit = 80);

class TPairReader {
public:
    explicit TPairReader(std::string_view text = {}) { SetText(text); }
    void SetText(std::string_view text);

    // One line from ReadPos: up to CR, LF or CR LF (LF CR is two line ends),
    // which are skipped. Empty at the end of the text.
    std::string_view ReadLine();
    // The next pair into Code and Value. Blank lines before a code line are
    // skipped; the end of the text reads as the pair (0, "SEQEND").
    void NextPair();

    // Value as a 32-bit decimal integer (blanks around it allowed).
    int IntValue() const;
    // Value as a float in single range; "1,5" reads as 1.5.
    double FloatValue() const;
    // A handle: hexadecimal digits, at most 32 bits; 0 when it is none.
    static uint32_t HexValue(std::string_view text);

    // The read error for the current line, carrying Message.
    [[noreturn]] void RaiseReadError(std::string_view message) const;

    std::string_view Text;
    size_t ReadPos = 0;
    size_t PairStart = 0;
    size_t TextEnd = 0;
    int Code = 0;
    std::string_view Value;
    int LineNo = 0;
    // The end of the text was read; EndLine is its last line.
    bool EndReached = false;
    int EndLine = 0;
    // It came before the EOF record and inside a section, or in the middle
    // of a pair: the file was cut short.
    bool CutShort = false;

private:
    bool FLastPairCloses = false;
    int FLinesRead = 0;
};

} // namespace orvane::cad
