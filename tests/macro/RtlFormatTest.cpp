// The run-time library's formatting and conversion routines, as tables.
#include "macro/RtlFormat.h"
#include "platform/Settings.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace {

// Checks the script run-time library's text formatting and its conversions between text, numbers
// and dates against literal expected results. Much of it walks tables of cases in a loop and names
// the row in a trace or message, so that a failure can be told from its neighbours. Bad input is
// expected to throw EFormatError or EConvertError, except in ValText, which reports the failing
// position through an output code. The date tests share a fixture, because the short date format
// is state that both parsing and formatting read.
struct TFormatCase {
    const char* Format;
    std::vector<ScriptValue> Args;
    const char* Expected; // nullptr: a format error
};

TEST(RtlFormat, FormatTable)
{
    // Precision means different things by type: "%.3d" of 7 pads to three digits, "%.2s" cuts the
    // text to two characters, and "%.3e" counts significant digits, so -12345.0 gives -1.23E+004
    // with two decimals.
    const TFormatCase cases[] = {
        {"%s-%s", {"a", "b"}, "a-b"},
        {"%s", {}, nullptr},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {7}, "007"},
        {"%d", {-7}, "-7"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.0f", {2.5}, "3"},
        {"%f", {1}, "1.00"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%*d", {4, 7}, "   7"},
        {"%-*d|", {3, 7}, "7  |"},
        {"%e", {1.5}, "1.50000000000000E+000"},
        {"%.3e", {-12345.0}, "-1.23E+004"},
        {"%g", {0.5}, "0.5"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"100%%", {}, "100%"},
        {"%s", {12}, "12"},
        {"%.2s", {"abc"}, "ab"},
        {"%4s", {"\xC3\xA9"}, "   \xC3\xA9"}, // width counts characters
        {"%d", {"x"}, nullptr},
        {"%d", {1.5}, nullptr},
        {"%f", {"abc"}, nullptr},
        {"%q", {1}, nullptr},
        {"%", {}, nullptr},
        {"%5000d", {1}, nullptr},
        {"%.5000f", {1.0}, nullptr},
        {"%4096d", {1}, nullptr}, // checked below for its length
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Format);
        // The nullptr in this row does not mean an error: width 4096 is accepted where 5000 is
        // refused. The branch has to come before the nullptr test, which would demand a throw.
        if (std::string(c.Format) == "%4096d") {
            EXPECT_EQ(FormatText(c.Format, c.Args).size(), 4096u);
            continue;
        }
        if (!c.Expected) {
            EXPECT_THROW(FormatText(c.Format, c.Args), EFormatError);
            continue;
        }
        EXPECT_EQ(FormatText(c.Format, c.Args), c.Expected);
    }
}

TEST(RtlFormat, FormatFloatSections)
{
    // Semicolons separate the sections for positive, negative and zero values. The choice is made
    // after rounding: 0.001 under "0.00;;" rounds to zero and takes the third section, and -0.001
    // under "0.00" loses its minus. Halves round away from zero, 2.5 to 3 and -2.5 to -3.
    const struct {
        const char* Format;
        double Value;
        const char* Expected;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 12, "12"},
        {"#.##", 0.5, ".5"},
        {"0.###", 1.5, "1.5"},
        {"0.###", 2, "2"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", -0.001, "0.00"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;;\"zero\"", 0.001, "zero"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00123, "1.2E-3"},
        {"0.0E-0", 1230, "1.2E3"},
        {"\"$\"#,##0", 1234, "$1,234"},
        {"'x'0'y'", 5, "x5y"},
        {"0", 1e20, "100000000000000000000"},
        {"", 1.5, "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " of " + std::to_string(c.Value));
        EXPECT_EQ(FormatFloatText(c.Format, c.Value), c.Expected);
    }
    EXPECT_EQ(FormatFloatText("0.00", std::nan("")), "NAN");
    EXPECT_THROW(FormatFloatText("0." + std::string(5000, '0'), 1), EFormatError);
}

TEST(RtlFormat, FloatToStrAndStr)
{
    // Fifteen significant digits are kept: 123456789012345678 is cut after ...345 and, as 678
    // follows, rounded up to ...346. Small values turn to exponent form between 0.0001 and 1E-5.
    const std::pair<double, const char*> general[] = {
        {1.5, "1.5"},   {0.1, "0.1"},       {-2, "-2"},   {1e20, "1E20"},
        {1e-5, "1E-5"}, {0.0001, "0.0001"}, {1.0 / 3, "0.333333333333333"},
        {123456789012345678.0, "1.23456789012346E17"}, {0, "0"},
    };
    for (const auto& [value, text] : general)
        EXPECT_EQ(FloatToStrText(value), text) << value;

    // The first column is the sign's, blank for values that are not negative. The width of 23 is
    // sign, digit, point, fourteen decimals, E, exponent sign and four exponent digits.
    EXPECT_EQ(StrOfReal(5), " 5.00000000000000E+0000");
    EXPECT_EQ(StrOfReal(5).size(), 23u);
    EXPECT_EQ(StrOfReal(-1.5), "-1.50000000000000E+0000");
    EXPECT_EQ(StrOfReal(0), " 0.00000000000000E+0000");
    EXPECT_EQ(StrOfReal(12345.678), " 1.23456780000000E+0004");
    EXPECT_EQ(StrOfReal(1e-300), " 1.00000000000000E-0300");
}

TEST(RtlFormat, ValTable)
{
    // Code is 0 on success, else the 1-based position where reading stopped: "12x" gives 12 and 3.
    // Text that ends too early reports one past its end, so "" gives 1 and "1e" gives 3, the
    // latter with the value 0. The kind follows the value, not the spelling: "1e3" is an Integer.
    const struct {
        const char* Text;
        TScriptKind Kind;
        double Value;
        int32_t Code;
    } cases[] = {
        {"12", TScriptKind::Integer, 12, 0},
        {"1.5", TScriptKind::Double, 1.5, 0},
        {"12x", TScriptKind::Integer, 12, 3},
        {"99999999999", TScriptKind::Int64, 99999999999.0, 0}, // whole values past 32 bits stay whole
        {" 7", TScriptKind::Integer, 7, 0},
        {"-5", TScriptKind::Integer, -5, 0},
        {"1e3", TScriptKind::Integer, 1000, 0},
        {"", TScriptKind::Integer, 0, 1},
        {"x", TScriptKind::Integer, 0, 1},
        {"1.5 ", TScriptKind::Double, 1.5, 4},
        {"1e", TScriptKind::Integer, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ScriptValue v;
        // No row expects -1, so a ValText that left the code unset would fail even where 0 is due.
        int32_t code = -1;
        ValText(c.Text, v, code);
        EXPECT_EQ(code, c.Code);
        EXPECT_EQ(v.Kind(), c.Kind);
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.Value);
    }
}

TEST(RtlFormat, StrToIntAndStrToFloat)
{
    EXPECT_EQ(StrToIntText("$FF"), 255);
    EXPECT_EQ(StrToIntText("-2147483648"), INT32_MIN);
    // Hexadecimal digits fill the 32-bit pattern, so eight Fs are -1, while decimal 2147483648,
    // one past INT32_MAX, is refused below.
    EXPECT_EQ(StrToIntText("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToIntText(" 12"), 12);
    // "$" is the one hexadecimal form.
    for (const char* bad : {"", "x", "12x", "2147483648", "$", "1.5", "$100000000", "0x1F", "0X10", "-0x1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToIntText(bad), EConvertError);
    }
    // Blanks are accepted on both sides here, whereas ValText stops at a trailing one.
    EXPECT_DOUBLE_EQ(StrToFloatText(" 1.5e2 "), 150);
    EXPECT_THROW(StrToFloatText("1,5"), EConvertError);
    EXPECT_THROW(StrToFloatText(""), EConvertError);
    try {
        StrToIntText("abc");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(IntToHexText(255, 4), "00FF");
    // The digit count is a minimum: -1 needs eight digits and keeps them although two were asked
    // for.
    EXPECT_EQ(IntToHexText(-1, 2), "FFFFFFFF");
    EXPECT_THROW(IntToHexText(1, 5000), EFormatError);
}

class RtlDates : public ::testing::Test {
protected:
    void SetUp() override { SetShortDateFormat("yyyy-mm-dd"); }
    void TearDown() override { SetShortDateFormat({}); }
};

TEST_F(RtlDates, LeapDayBothWays)
{
    // Dates count days from 30 December 1899, which is day 0.
    EXPECT_EQ(EncodeDateValue(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDateValue(2000, 1, 1), 36526);
    const double leap = EncodeDateValue(2024, 2, 29);
    int y, m, d;
    DecodeDateValue(leap, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    EXPECT_EQ(StrToDateText("2024-02-29"), leap);
    EXPECT_EQ(DateToStrText(leap), "2024-02-29");
    EXPECT_THROW(EncodeDateValue(2023, 2, 29), EConvertError);
    EXPECT_THROW(StrToDateText("2023-02-29"), EConvertError);
    EXPECT_THROW(StrToDateText("29.02.x"), EConvertError);
    // The day is the whole part, -1, and the fraction is time of day. Rounding down to -2 would
    // give 28 December.
    DecodeDateValue(-1.25, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
}

TEST_F(RtlDates, ShortFormatOrder)
{
    SetShortDateFormat("dd/mm/yyyy");
    EXPECT_EQ(StrToDateText("29/02/2024"), EncodeDateValue(2024, 2, 29));
    // Parsing takes single digits and reads the year 24 as 2024; formatting pads to the format's
    // width.
    EXPECT_EQ(StrToDateText("1/2/24"), EncodeDateValue(2024, 2, 1));
    EXPECT_EQ(DateToStrText(EncodeDateValue(2024, 2, 1)), "01/02/2024");
    SetShortDateFormat("m/d/yy");
    EXPECT_EQ(DateToStrText(EncodeDateValue(2024, 2, 1)), "2/1/24");
}

TEST_F(RtlDates, FormatDateTimeTokens)
{
    // 2024-02-29 13:05:09.250, a Thursday.
    const double t = EncodeDateValue(2024, 2, 29) + (13 * 3600 + 5 * 60 + 9.25) / 86400.0;
    // The time is 47109.25 seconds over 86400, and the quarter second gives "zzz" its 250. An "m"
    // after "h" means minutes, elsewhere the month. An am/pm or a/p mark turns the hour to the
    // twelve-hour clock.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-mm-dd", "2024-02-29"},
        {"d/m/yy", "29-2-24"}, // "/" is the short format's separator
        {"hh:nn:ss", "13:05:09"},
        {"h:mm", "13:05"},
        {"dddd d mmmm yyyy", "Thursday 29 February 2024"},
        {"ddd mmm", "Thu Feb"},
        {"h:nn am/pm", "1:05 PM"},
        {"hh a/p", "01 P"},
        {"zzz", "250"},
        {"\"Day\" d", "Day 29"},
        {"'m' m", "m 2"},
        {"ddddd", "2024-02-29"},
        {"c", "2024-02-29 13:05:09"},
        {"t", "13:05"},
        {"tt", "13:05:09"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDateTimeText(format, t), expected) << format;
    // A value without a time part makes "c" show the date alone.
    EXPECT_EQ(FormatDateTimeText("c", EncodeDateValue(2024, 2, 29)), "2024-02-29");
    EXPECT_THROW(FormatDateTimeText("c", 1e300), EConvertError);
}

// Month and day names under a German locale: English unless the setting asks
// for the locale's, read from the settings file when names are first needed.
TEST_F(RtlDates, DateNamesFollowTheSettingNotTheLocale)
{
    QTemporaryDir dir;
    TSettings::SetSettingsFile(dir.filePath("settings.ini").toStdString());
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double tuesday = EncodeDateValue(2026, 12, 15) + 0.5;
    const char* const format = "dddd d mmmm yyyy, ddd mmm, dddddd";

    UseDateNameSetting();
    EXPECT_EQ(FormatDateTimeText(format, tuesday),
              "Tuesday 15 December 2026, Tue Dec, Tuesday, December 15, 2026");

    TSettings::WriteBool(SettingsKey, "LocaleDateNames", true);
    UseDateNameSetting();
    // Names of more than three letters and with non-ASCII letters come whole.
    EXPECT_EQ(FormatDateTimeText(format, tuesday),
              "Dienstag 15 Dezember 2026, Di. Dez., Dienstag, Dezember 15, 2026");
    EXPECT_EQ(FormatDateTimeText("mmmm", EncodeDateValue(2026, 3, 1)), "M\xC3\xA4rz");

    // The direct call wins over the stored setting, which is still true in the file.
    SetLocaleDateNames(false);
    EXPECT_EQ(FormatDateTimeText("mmmm dddd", tuesday), "December Tuesday");

    // UseDateNameSetting comes last, so that the names follow the settings file just put back.
    QLocale::setDefault(before);
    TSettings::SetSettingsFile({});
    UseDateNameSetting();
}

} // namespace

namespace {

TEST(RtlFormat, StarWidthsFromHugeArguments)
{
    // A "*" width far out of range is a format error, never an overflow.
    EXPECT_THROW(FormatText("%*d", {ScriptValue::Int64(INT64_MIN), 1}), EFormatError);
    EXPECT_THROW(FormatText("%*d", {ScriptValue::Int64(INT64_MAX), 1}), EFormatError);
    // A negative "*" width aligns left with its absolute value: -3 pads 7 with two blanks.
    // INT64_MIN is the hard case above, since its negation does not fit in 64 bits.
    EXPECT_EQ(FormatText("%*d|", {-3, 7}), "7  |");
}

} // namespace
