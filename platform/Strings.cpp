/*
 * Cuts and filters text, reads numbers, and puts Qt's locale services behind functions that take
 * and return std::string. Splitting, filtering and number reading go byte by byte, so a separator
 * there is one byte; replacing, case conversion and comparison decode UTF-8 to QString first. The
 * number reader asks SystemDecimalSeparator for the separator on each call, so a changed system
 * locale needs no reset here. No function keeps state between calls.
 */
#include "platform/Strings.h"

#include <QLocale>
#include <QString>

#include <charconv>

namespace orvane {

// Items already in the array stay in front of the new ones, and the count covers only the new
// ones. An empty separator splits at NUL characters.
int SplitString(const std::string& text, TStringArray& items, const std::string& separator)
{
    try {
        const char sep = separator.empty() ? '\0' : separator[0];
        int count = 0;
        std::string current;
        for (char c : text) {
            // Done before the comparison, so with a blank as separator a carriage return splits
            // too.
            if (c == '\r')
                c = ' ';
            if (c == sep) {
                items.push_back(current);
                current.clear();
                ++count;
            } else {
                current += c;
            }
        }
        if (!current.empty()) {
            items.push_back(current);
            ++count;
        }
        // A separator at the very end stands for one more, empty item: "a," gives "a" and "",
        // count 2. The loop closed "a" and left nothing in current, so the step above added
        // nothing.
        if (!text.empty() && text.back() == sep) {
            items.emplace_back();
            ++count;
        }
        return count;
    } catch (...) {
        return 0;
    }
}

// Unlike SplitString this replaces the contents of items, except for an empty text, which leaves
// them as they were. Adjacent separators give empty arguments, but one at the end adds none: "cmd
// a,,b," gives "cmd", "a", "", "b" and returns 3.
int SplitCommand(const std::string& text, TStringArray& items)
{
    if (text.empty())
        return -1;
    const size_t blank = text.find(' ');
    items.assign(1, text.substr(0, blank));
    if (blank == std::string::npos)
        return 0;
    std::string current;
    for (size_t i = blank + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == ' ') {
            items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        items.push_back(current);
    return int(items.size()) - 1;
}

void AlphaNumOnly(const std::string& text, std::string& result)
{
    // Emptied before text is read, so result must not be the same string as text. Bytes of
    // non-ASCII UTF-8 characters fail the tests below and drop out.
    result.clear();
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            result += c;
}

bool ReplaceFirstIgnoringCase(std::string& text, const std::string& oldText, const std::string& newText)
{
    if (oldText.empty())
        return false;
    QString all = QString::fromStdString(text);
    const QString old = QString::fromStdString(oldText);
    // The index and old.size() both count UTF-16 units, so the replacement is made in the QString
    // and not in the UTF-8 bytes.
    const qsizetype at = all.indexOf(old, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    all.replace(at, old.size(), QString::fromStdString(newText));
    text = all.toStdString();
    return true;
}

char SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? char(point[0].unicode()) : '.';
}

// Rewrites the number into plain with '.' as separator, because std::from_chars ignores the
// locale. With ',' as separator " +1,5e3 " becomes "+1.5e3" and gives 1500, while "1.234,5" stops
// at the '.' and gives the default.
double StrToFloatDefault(const std::string& text, double defaultValue)
{
    const char decimal = SystemDecimalSeparator();
    // Blanks around the number are allowed; inside it: sign, digits, one
    // decimal separator, an exponent.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return defaultValue;
    std::string s = text.substr(b, e - b + 1);
    size_t i = 0;
    std::string plain;
    if (s[i] == '+' || s[i] == '-')
        plain += s[i++];
    // Counts digits on both sides of the separator, so ",5" and "5," pass but a lone "," does not.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        plain += s[i++], ++digits;
    if (i < s.size() && s[i] == decimal) {
        plain += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            plain += s[i++], ++digits;
    }
    if (digits == 0)
        return defaultValue;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            plain += s[i++], ++expDigits;
        if (expDigits == 0)
            return defaultValue;
    }
    // Something was left over that is no part of a number, such as a unit or a second separator.
    if (i != s.size())
        return defaultValue;
    // std::from_chars takes a leading '-' but no '+'.
    const char* first = plain.c_str();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, plain.c_str() + plain.size(), value);
    // A value out of double's range, such as 1e999, ends here too.
    if (ec != std::errc() || ptr != plain.c_str() + plain.size())
        return defaultValue;
    return value;
}

std::string LocaleUpperCase(const std::string& text)
{
    // Converts the text as a whole, since one character may become several ("ß" becomes "SS"); the
    // byte length can change.
    return QLocale::system().toUpper(QString::fromUtf8(text)).toStdString();
}

std::string LocaleLowerCase(const std::string& text)
{
    return QLocale::system().toLower(QString::fromUtf8(text)).toStdString();
}

int LocaleCompare(const std::string& a, const std::string& b, bool ignoreCase)
{
    QString x = QString::fromUtf8(a), y = QString::fromUtf8(b);
    if (ignoreCase) {
        // Folding first makes the result independent of how the locale ranks upper and lower case.
        x = x.toCaseFolded();
        y = y.toCaseFolded();
    }
    const int order = QString::localeAwareCompare(x, y);
    if (order != 0 || ignoreCase)
        return order;
    // Texts the locale counts as equal but that differ still order, by their code points.
    return x.compare(y);
}

// Walks Qt's format in runs of one repeated character, whose length picks the output. "ddd, d MMM
// yyyy" becomes ", d mm yyyy", and the trim at the end leaves "d mm yyyy".
std::string LocaleShortDateFormat()
{
    const QString qt = QLocale::system().dateFormat(QLocale::ShortFormat);
    std::string out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c)
            ++n;
        if (c == u'd' && n <= 2)
            out += n == 1 ? "d" : "dd";
        else if (c == u'M')
            out += n == 1 ? "m" : "mm";
        else if (c == u'y')
            out += n <= 2 ? "yy" : "yyyy";
        else if (c == u'd' || c == u'\'')
            ; // weekday names and quotes have no place in a short date
        else if (!c.isLetter())
            out += QString(qt.mid(i, n)).toStdString();
        // Steps over the whole run, including one that added nothing.
        i += n;
    }
    // Weekday names leave separators at the ends.
    const size_t first = out.find_first_of("dmy"), last = out.find_last_of("dmy");
    if (first == std::string::npos)
        return "dd/mm/yyyy";
    return out.substr(first, last - first + 1);
}

// QLocale() follows QLocale::setDefault, unlike the QLocale::system() used above. A month outside
// 1..12 gives an empty string.
std::string LocaleMonthName(int month, bool longName)
{
    return QLocale().monthName(month, longName ? QLocale::LongFormat : QLocale::ShortFormat).toStdString();
}

std::string LocaleDayName(int weekday, bool longName)
{
    return QLocale().dayName(weekday, longName ? QLocale::LongFormat : QLocale::ShortFormat).toStdString();
}

} // namespace orvane
