// Code pages of RTF streams: 1252 is built in; the others come from a
// decoder that the program installs at start-up, or else from Qt's codecs
// when it has the code page.

#include "platform/RichText.h"

#include <QStringDecoder>

#include <array>
#include <utility>

namespace orvane {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the page is Latin-1. The five
// unassigned bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

TCodePageDecoder& decoder()
{
    static TCodePageDecoder d;
    return d;
}

} // namespace

void SetRtfCodePageDecoder(TCodePageDecoder d)
{
    decoder() = std::move(d);
}

int CharsetToCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;   // ANSI
    case 1: return 0;      // default: the document's
    case 2: return 0;      // symbol
    case 77: return 10000; // Mac Roman
    case 128: return 932;  // Shift-JIS
    case 129: return 949;  // Hangul
    case 130: return 1361; // Johab
    case 134: return 936;  // GB2312
    case 136: return 950;  // Big5
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 163: return 1258; // Vietnamese
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 204: return 1251; // Cyrillic
    case 222: return 874;  // Thai
    case 238: return 1250; // Eastern Europe
    case 254: return 437;  // PC 437
    case 255: return 850;  // OEM
    default: return 0;
    }
}

// Decodes Bytes of CodePage into Out (appending).
void DecodeRtfBytes(int codePage, std::string_view bytes, QString& out)
{
    if (bytes.empty())
        return;
    if (codePage != 1252 && codePage != 0) {
        if (decoder() && decoder()(codePage, bytes, out))
            return;
        const QByteArray name = QByteArray("windows-") + QByteArray::number(codePage);
        QStringDecoder qt(name.constData());
        if (qt.isValid()) {
            QString text = qt.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
            if (!qt.hasError()) {
                out += text;
                return;
            }
        }
    }
    out.reserve(out.size() + static_cast<qsizetype>(bytes.size()));
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c < 0xA0)
            out += QChar(k1252High[c - 0x80]);
        else
            out += QChar(static_cast<char16_t>(c));
    }
}

QString RtfFontName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == 0x7F || c == ';' || c == 0x2028 || c == 0x2029 || c == 0xFFFC || c == 0xFFFE
            || c == 0xFFFF)
            continue;
        out += ch;
    }
    qsizetype b = 0;
    qsizetype e = out.size();
    while (b < e && out[b] == QLatin1Char(' '))
        ++b;
    while (e > b && out[e - 1] == QLatin1Char(' '))
        --e;
    return out.mid(b, e - b);
}

} // namespace orvane
